#pragma once
// Shared set-up of the benchmarks: a large demo database, created once and kept between runs.
#include "datamodule.h"
#include "demodata.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>

namespace kiv::bench {

// Path of the large benchmark database: $KIV_BENCH_DB, or a file in the temporary folder.
// Created with the demo generator at the given scale when missing.
inline QString largeDatabase(int scale = 100000)
{
    QString path = QString::fromLocal8Bit(qgetenv("KIV_BENCH_DB"));
    if (path.isEmpty())
        path = QDir::temp().filePath(QStringLiteral("kiv-bench-%1.sqlite").arg(scale));
    if (!QFile::exists(path)) {
        std::fprintf(stderr, "Creating the benchmark database %s (scale %d)...\n", qPrintable(path), scale);
        DemoOptions o;
        o.scale = scale;
        Result r = createDemoDatabase(path, o);
        if (!r) {
            std::fprintf(stderr, "%s\n", qPrintable(r.message()));
            QFile::remove(path);
            std::exit(1);
        }
    }
    return path;
}

} // namespace kiv::bench
