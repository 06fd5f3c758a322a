// The ICD browser's search over a hospital-sized catalogue: a copy of the large benchmark database
// with 40,000 extra ICD codes (as a real hospital's catalogue holds), searched by code and by
// description the way Tf_brwICD::search does (bound LIKE pattern over the upper-cased column, active
// codes only), through the dataset layer, for a short, a typical and an unmatched filter.
#include "benchsupport.h"
#include "database.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kiv;

namespace {

DataModule *g_dm = nullptr;

// The column goes into both the filter and the ORDER BY: for "CODE" and "J1" the clause is "WHERE
// UPPER(CODE) LIKE ? AND CANCELLED = 'N' ORDER BY CODE" and the bound pattern is "%J1%". Filters
// are matched against upper-cased text, so they are given in upper case.
void search(benchmark::State &state, const char *column, const char *filter)
{
    Dataset &codes = g_dm->ds(QStringLiteral("brw_icdcode"));
    const QString clause = QStringLiteral("WHERE UPPER(%1) LIKE ? AND CANCELLED = 'N' ORDER BY %1").arg(QLatin1String(column));
    // An empty filter gives "%%", which matches every non-null value, so description_empty reads
    // the whole active catalogue.
    const QString pattern = QLatin1Char('%') + QLatin1String(filter) + QLatin1Char('%');
    int rows = 0;
    for (auto _ : state) {
        const Result r = reopenWith(codes, clause, {pattern});
        if (!r)
            state.SkipWithError(qPrintable(r.message()));
        rows = codes.recordCount();
    }
    state.counters["rows"] = rows;
}

} // namespace

BENCHMARK_CAPTURE(search, code_J1, "CODE", "J1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, description_PNEU, "DESCRIPTION", "PNEU")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, description_empty, "DESCRIPTION", "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, description_none, "DESCRIPTION", "QQQXZ")->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString large = bench::largeDatabase();
    QTemporaryDir dir;
    // The inserts go into a copy in a temporary directory, so the shared large database is left
    // unchanged; the copy is removed when dir is destroyed.
    const QString path = dir.filePath(QStringLiteral("icd.sqlite"));
    if (!QFile::copy(large, path)) {
        std::fprintf(stderr, "Cannot copy %s\n", qPrintable(large));
        return 1;
    }
    DataModule dm(QStringLiteral("bench_icd"));
    Result r = dm.db().openSqlite(path);
    if (!r) {
        std::fprintf(stderr, "%s\n", qPrintable(r.message()));
        return 1;
    }
    {
        // A single transaction around the 40,000 inserts keeps SQLite from committing each row on
        // its own.
        Transaction tx(dm.db());
        QSqlQuery q(dm.db().handle());
        q.prepare(QStringLiteral("INSERT INTO HIS_ICDCODE (CODE, DESCRIPTION, CANCELLED) VALUES (?, ?, 'N')"));
        static const char *const words[] = {"ACUTE", "CHRONIC", "PNEUMONIA", "FRACTURE", "INFECTION", "OF", "LEFT",
                                            "RIGHT", "UNSPECIFIED", "DISEASE", "SYNDROME", "NEOPLASM", "INJURY"};
        for (int i = 0; i < 40000; ++i) {
            // Codes are a letter, two digits and one more digit: i = 27 gives 'B', 01 and 7, so
            // "B01.7".
            q.addBindValue(QStringLiteral("%1%2.%3").arg(QChar(u'A' + i % 26)).arg(i / 26 % 100, 2, 10, QLatin1Char('0')).arg(i % 10));
            QString d;
            for (int w = 0; w < 5; ++w)
                d += QLatin1String(words[(i * 7 + w * 3 + i / 13) % 13]) + QLatin1Char(' ');
            q.addBindValue(d.trimmed() + QStringLiteral(" %1").arg(i));
            if (!q.exec()) {
                std::fprintf(stderr, "insert failed\n");
                return 1;
            }
        }
        if (!tx.commit()) {
            std::fprintf(stderr, "commit failed\n");
            return 1;
        }
    }
    g_dm = &dm;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_dm = nullptr;
    return 0;
}
