// The electronic CF4 of a month's claims: every posted summary discharged in the busiest month of
// the large demo database read, built, checked, validated against the DTD and written, beside a
// floor measured in the same run: the same rows read by bare queries (admission, summary, orders,
// drugs with their library rows) and nothing else. Reports files per second and the ratio; the goal
// is that the export is not the slow part of a month's claims (a few times the floor at most).
#include "benchsupport.h"

#include "ecf4.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kiv;

namespace {

DataModule *g_dm = nullptr;
QTemporaryDir *g_dir = nullptr;
QDate g_from, g_to;
QList<qint64> g_ids;

void BM_ExportMonth(benchmark::State &state)
{
    ecf4::Settings settings;
    settings.certificateId = QStringLiteral("BENCH-CERT");
    settings.today = g_to;
    int written = 0, blocked = 0;
    for (auto _ : state) {
        const Result r = ecf4::exportPeriod(*g_dm, g_from, g_to, g_dir->path(), settings, QString(), {}, {}, &written,
                                            &blocked);
        if (!r) {
            state.SkipWithError(qPrintable(r.message()));
            return;
        }
    }
    state.counters["files"] = written;
    state.counters["blocked"] = blocked;
    state.counters["files_per_second"] =
        benchmark::Counter(double(written + blocked), benchmark::Counter::kIsIterationInvariantRate);
}

// The floor: the rows the export reads, by bare queries, every value touched.
void BM_FloorBareQueries(benchmark::State &state)
{
    static const char *const statements[] = {
        "SELECT * FROM HIS_HOSPITALRECORD WHERE ID = ?",
        "SELECT * FROM HIS_PHICCF4 WHERE HOSPITALRECORDID = ? ORDER BY ID",
        "SELECT * FROM HIS_DOCTORSORDER WHERE HOSPITALRECNO = ? AND CANCELLED = 'N' AND VALIDATE = 'Y' ORDER BY DATEORDERED",
        "SELECT * FROM HIS_PHICDRUGS WHERE HOSPID = ? AND (CANCELLED = 'N' OR CANCELLED IS NULL) ORDER BY ID",
        "SELECT * FROM LIB_MEDICINE WHERE DRUGCODE IN (SELECT DRUGCODE FROM HIS_PHICDRUGS WHERE HOSPID = ?)",
    };
    qint64 values = 0;
    for (auto _ : state) {
        for (qint64 id : g_ids)
            for (const char *sql : statements) {
                QSqlQuery q(g_dm->db().handle());
                q.prepare(QLatin1String(sql));
                q.addBindValue(id);
                q.exec();
                while (q.next())
                    for (int i = 0; i < q.record().count(); ++i)
                        values += q.value(i).isNull() ? 0 : 1;
            }
    }
    state.counters["admissions"] = double(g_ids.size());
    benchmark::DoNotOptimize(values);
}

} // namespace

BENCHMARK(BM_ExportMonth)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FloorBareQueries)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString path = bench::largeDatabase();
    DataModule dm(QStringLiteral("bench_ecf4"));
    if (Result r = dm.db().openSqlite(path); !r) {
        std::fprintf(stderr, "%s\n", qPrintable(r.message()));
        return 1;
    }
    // The month with the most posted discharges.
    {
        QSqlQuery q(dm.db().handle());
        q.exec(QStringLiteral("SELECT H.DATETIMEDISCHARGED FROM HIS_HOSPITALRECORD H WHERE H.CANCELLED = 'N' AND "
                              "H.DATETIMEDISCHARGED IS NOT NULL AND H.ID IN (SELECT HOSPITALRECORDID FROM HIS_PHICCF4 "
                              "WHERE CF4POSTED = 'Y')"));
        QHash<QDate, int> months;
        while (q.next()) {
            const QDate d = q.value(0).toDateTime().date();
            ++months[QDate(d.year(), d.month(), 1)];
        }
        for (auto it = months.begin(); it != months.end(); ++it)
            if (!g_from.isValid() || it.value() > months.value(g_from))
                g_from = it.key();
    }
    if (!g_from.isValid()) {
        std::fprintf(stderr, "The benchmark database has no posted discharge.\n");
        return 1;
    }
    g_to = g_from.addMonths(1).addDays(-1);
    QList<ecf4::PeriodItem> items;
    if (Result r = ecf4::postedInPeriod(dm, g_from, g_to, &items); !r) {
        std::fprintf(stderr, "%s\n", qPrintable(r.message()));
        return 1;
    }
    for (const ecf4::PeriodItem &i : items)
        g_ids << i.id;
    std::fprintf(stderr, "Month %s: %d posted discharges\n", qPrintable(g_from.toString(QStringLiteral("yyyy-MM"))),
                 int(g_ids.size()));
    QTemporaryDir dir;
    g_dm = &dm;
    g_dir = &dir;
    benchmark::Initialize(&argc, argv);
    bench::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto floor = reporter.times.find("BM_FloorBareQueries"), month = reporter.times.find("BM_ExportMonth");
    if (floor != reporter.times.end() && month != reporter.times.end() && floor->second.real > 0 && month->second.real > 0)
        std::printf("%d files: %.1f files per second; export / bare queries = %.2f real, %.2f CPU\n", int(g_ids.size()),
                    g_ids.size() * 1000.0 / month->second.real, month->second.real / floor->second.real,
                    month->second.cpu / floor->second.cpu);
    return 0;
}
