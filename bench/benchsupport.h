#pragma once
// Shared set-up of the benchmarks: a large demo database, created once and kept between runs, and
// a reporter that keeps the times for a closing ratio.
#include "datamodule.h"
#include "demodata.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace kiv::bench {

// Keeps each benchmark's time per iteration for the closing ratio.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0) {
                const std::string name = r.benchmark_name();
                times[name.substr(0, name.find('/'))] = {r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()};
            }
        ConsoleReporter::ReportRuns(runs);
    }
    struct Time {
        double real = 0;
        double cpu = 0;
    };
    std::map<std::string, Time> times;
};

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
