// Loading a large admissions query: the dataset layer against a bare QSqlQuery loop over the
// same SQL. The dataset should stay within 1.3 times the bare loop.
#include "benchsupport.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>

#include <map>
#include <string>

using namespace kiv;

namespace {

DataModule *g_dm = nullptr;

// Leaves the dataset closed with one filter clause and its single bound value, so each benchmark
// below reads the same non-cancelled admissions; the bare loop binds the same value itself.
void prepare(Dataset &ds)
{
    ds.close();
    // Every admission that is not cancelled: on the large database about 100,000 rows.
    (void)ds.setSlot(QStringLiteral("WHERE D.CANCELLED = ?"), {QStringLiteral("N")});
}

void BM_DatasetLoad(benchmark::State &state)
{
    // All three benchmarks share this one dataset from the module, so settings one of them changes
    // (slot, calculated-field rule) carry into the benchmarks that run after it.
    Dataset &ds = g_dm->ds(QStringLiteral("brw_IpdList"));
    prepare(ds);
    int rows = 0;
    for (auto _ : state) {
        // Closing first puts a full open, with its reading of every row, into each timed
        // iteration.
        ds.close();
        Result r = ds.open();
        if (!r) {
            // The benchmark library needs the body to leave the loop after SkipWithError, hence
            // the return.
            state.SkipWithError(qPrintable(r.message()));
            return;
        }
        rows = ds.recordCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
}

// The dataset layer alone: the same query without the list's calculated fields.
void BM_DatasetLoadNoCalc(benchmark::State &state)
{
    Dataset &ds = g_dm->ds(QStringLiteral("brw_IpdList"));
    prepare(ds);
    // Clearing the rule leaves the dataset layer's own loading cost; installCalcRules at the end
    // restores the rules on the module for the benchmarks that run afterwards.
    ds.setCalcRule(nullptr);
    int rows = 0;
    for (auto _ : state) {
        ds.close();
        Result r = ds.open();
        if (!r) {
            state.SkipWithError(qPrintable(r.message()));
            return;
        }
        rows = ds.recordCount();
    }
    installCalcRules(*g_dm);
    state.counters["rows"] = rows;
}

void BM_BareQueryLoop(benchmark::State &state)
{
    Dataset &ds = g_dm->ds(QStringLiteral("brw_IpdList"));
    prepare(ds);
    // The same SQL text the dataset sends, translated by the dialect, so the only difference left
    // is the dataset layer.
    const QString sql = g_dm->db().dialect().translate(ds.sqlText());
    int rows = 0;
    for (auto _ : state) {
        QSqlQuery q(g_dm->db().handle());
        // Forward-only reading lets the driver skip keeping rows for backward moves.
        q.setForwardOnly(true);
        q.prepare(sql);
        q.addBindValue(QStringLiteral("N"));
        if (!q.exec()) {
            state.SkipWithError("query failed");
            return;
        }
        const int cols = q.record().count();
        rows = 0;
        while (q.next()) {
            for (int c = 0; c < cols; ++c)
                benchmark::DoNotOptimize(q.value(c));
            ++rows;
        }
    }
    state.counters["rows"] = rows;
}

} // namespace

BENCHMARK(BM_BareQueryLoop)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_DatasetLoad)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_DatasetLoadNoCalc)->Unit(benchmark::kMillisecond)->MinTime(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString path = bench::largeDatabase();
    DataModule dm;
    Result r = dm.db().openSqlite(path);
    if (!r) {
        std::fprintf(stderr, "%s\n", qPrintable(r.message()));
        return 1;
    }
    g_dm = &dm;
    benchmark::Initialize(&argc, argv);
    bench::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Times are looked up by benchmark name; with 130 ms for the load and 100 ms for the bare loop
    // the ratio printed is 1.30, just at the goal. If either benchmark was filtered out, or a bare
    // time is zero, nothing is printed.
    const auto bare = reporter.times.find("BM_BareQueryLoop"), load = reporter.times.find("BM_DatasetLoad");
    if (bare != reporter.times.end() && load != reporter.times.end() && bare->second.real > 0 && bare->second.cpu > 0)
        std::printf("dataset load / bare loop = %.2f real, %.2f CPU (goal: at most 1.3)\n",
                    load->second.real / bare->second.real, load->second.cpu / bare->second.cpu);
    return 0;
}
