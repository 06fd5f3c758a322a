// The patient-list search over a large database: the whole search (status query, admission list
// with its calculated fields and counts, the grid's model ready to show) against the floor of the
// same two queries read with bare QSqlQuery loops (same SQL text as the search sends, same bound
// values). Goal: the search within 1.2 times the floor. Also reported: the status query of all
// columns read bare (what each refresh used to fetch), and the values and bytes each refresh of
// the list reads from the database.
#include "benchsupport.h"
#include "datasetmodel.h"
#include "patientlist.h"

#include <QApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <map>
#include <string>

using namespace kiv;

namespace {

DataModule *g_dm = nullptr;
SearchRequest g_request;
QString g_statusSql; // the status query as the search sends it

long peakRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The SQL and values each query of the search runs with.
struct Statement {
    QString sql;
    QVariantList values;
};

Statement statementOf(const char *dataset, const QString &prefix)
{
    Dataset &ds = g_dm->ds(QString::fromLatin1(dataset));
    const ListCondition c = listCondition(prefix, g_request.mode, searchColumnForEntry(g_request.filterEntry),
                                          g_request.d1.date(), g_request.d2.date(), g_request.text);
    QStringList lines = ds.sql();
    lines[ds.slot()] = c.clause;
    Statement s;
    s.sql = g_dm->db().dialect().translate(lines.join(QLatin1Char('\n')));
    for (const QVariant &v : c.values)
        s.values << g_dm->db().dialect().bindValue(v);
    return s;
}

// The status query as the search sends it: the SQL text its last open ran.
Statement statusStatement()
{
    Statement s = statementOf("brw_RFA", QStringLiteral("HOSP."));
    s.sql = g_statusSql;
    return s;
}

// Runs the statement forward-only with its values.
bool execute(QSqlQuery &q, const Statement &s)
{
    q.setForwardOnly(true);
    q.prepare(s.sql);
    for (const QVariant &v : s.values)
        q.addBindValue(v);
    return q.exec();
}

int readAll(const Statement &s)
{
    QSqlQuery q(g_dm->db().handle());
    if (!execute(q, s))
        return -1;
    const int cols = q.record().count();
    int rows = 0;
    while (q.next()) {
        for (int c = 0; c < cols; ++c)
            benchmark::DoNotOptimize(q.value(c));
        ++rows;
    }
    return rows;
}

void BM_BareQueries(benchmark::State &state)
{
    const Statement rfa = statusStatement();
    const Statement list = statementOf("brw_IpdList", QStringLiteral("D."));
    int rows = 0, summaries = 0;
    for (auto _ : state) {
        summaries = readAll(rfa);
        rows = readAll(list);
        if (rows < 0 || summaries < 0) {
            state.SkipWithError("query failed");
            return;
        }
    }
    state.counters["rows"] = rows;
    state.counters["summaries"] = summaries;
}

// The parts: the clinical summary status query alone, dataset against bare loop; and the same
// query with all the columns of the summary table, as it was sent before.
void BM_StatusQueryBare(benchmark::State &state)
{
    const Statement rfa = statusStatement();
    int rows = 0;
    for (auto _ : state)
        rows = readAll(rfa);
    state.counters["rows"] = rows;
}

void BM_StatusQueryAllColumnsBare(benchmark::State &state)
{
    const Statement rfa = statementOf("brw_RFA", QStringLiteral("HOSP."));
    int rows = 0;
    for (auto _ : state)
        rows = readAll(rfa);
    state.counters["rows"] = rows;
}

void BM_StatusQueryDataset(benchmark::State &state)
{
    Dataset &rfa = g_dm->ds(QStringLiteral("brw_RFA"));
    const ListCondition c = listCondition(QStringLiteral("HOSP."), g_request.mode,
                                          searchColumnForEntry(g_request.filterEntry), g_request.d1.date(),
                                          g_request.d2.date(), g_request.text);
    for (auto _ : state) {
        rfa.close();
        if (!rfa.setSlot(c.clause, c.values) || !rfa.openKeeping(PatientListSearch::statusFields())) {
            state.SkipWithError("brw_RFA did not open");
            return;
        }
    }
    state.counters["rows"] = rfa.recordCount();
    rfa.close();
}

void BM_Search(benchmark::State &state)
{
    // The grid's model and its sort/filter layer, as the main window keeps them.
    DatasetModel model(&g_dm->ds(QStringLiteral("brw_IpdList")));
    patientlist::setUpModel(model, QBrush(QColor(0, 0x80, 0)), QBrush(Qt::yellow));
    patientlist::SortFilter view;
    view.setSourceModel(&model);
    PatientListSearch op(*g_dm);
    SearchOutcome out;
    for (auto _ : state) {
        out = op.search(g_request);
        if (!out.result) {
            state.SkipWithError(qPrintable(out.result.message()));
            return;
        }
        // Ready to show: the first screenful of cells.
        const int rows = view.rowCount();
        for (int r = 0; r < std::min(rows, 40); ++r)
            for (int c = 0; c < view.columnCount(); ++c) {
                benchmark::DoNotOptimize(view.index(r, c).data(Qt::DisplayRole));
                benchmark::DoNotOptimize(view.index(r, c).data(Qt::BackgroundRole));
                benchmark::DoNotOptimize(view.index(r, c).data(Qt::DecorationRole));
            }
    }
    state.counters["rows"] = view.rowCount();
    state.counters["empty"] = out.empty;
    state.counters["draft"] = out.draft;
    state.counters["posted"] = out.posted;
    state.counters["peak_rss_MB"] = double(peakRssKb()) / 1024.0;
}

// What one reading of a query takes from the database: rows, values, and bytes of the values
// (texts in UTF-8, numbers 8, nulls nothing).
struct Traffic {
    qint64 rows = 0, values = 0, bytes = 0;
};

Traffic trafficOf(const Statement &s)
{
    Traffic t;
    QSqlQuery q(g_dm->db().handle());
    if (!execute(q, s))
        return t;
    const int cols = q.record().count();
    while (q.next()) {
        ++t.rows;
        for (int c = 0; c < cols; ++c) {
            const QVariant v = q.value(c);
            ++t.values;
            if (v.isNull())
                continue;
            switch (v.typeId()) {
            case QMetaType::QString:
                t.bytes += v.toString().toUtf8().size();
                break;
            case QMetaType::QByteArray:
                t.bytes += v.toByteArray().size();
                break;
            default:
                t.bytes += 8;
            }
        }
    }
    return t;
}

} // namespace

BENCHMARK(BM_BareQueries)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_StatusQueryBare)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_StatusQueryDataset)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_StatusQueryAllColumnsBare)->Unit(benchmark::kMillisecond)->MinTime(2);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString path = bench::largeDatabase();
    DataModule dm;
    Result r = dm.db().openSqlite(path);
    if (!r) {
        std::fprintf(stderr, "%s\n", qPrintable(r.message()));
        return 1;
    }
    g_dm = &dm;

    // Somebody is signed in.
    Dataset &marker = dm.ds(QStringLiteral("tb_TempID"));
    if (!marker.open() || !marker.append() || !marker.setValue(QStringLiteral("ID"), 1)
        || !marker.setValue(QStringLiteral("TYPE"), QStringLiteral("D")) || !marker.post()) {
        std::fprintf(stderr, "cannot set the signed-in marker\n");
        return 1;
    }

    // "Discharged" over the whole span of the database: tens of thousands of admissions.
    QSqlQuery span(dm.db().handle());
    if (!span.exec(QStringLiteral("SELECT MIN(DATETIMEADMITTED), MAX(DATETIMEADMITTED) FROM HIS_HOSPITALRECORD"))
        || !span.next()) {
        std::fprintf(stderr, "cannot read the span of the admissions\n");
        return 1;
    }
    g_request.d1 = QDateTime(SqlDialect::parseDateTime(span.value(0).toString()).date(), QTime(0, 0));
    g_request.d2 = QDateTime(SqlDialect::parseDateTime(span.value(1).toString()).date(), QTime(23, 59, 59, 999));
    g_request.mode = ListMode::Discharged;
    g_request.filterEntry = 0;
    std::fprintf(stderr, "Period %s to %s, discharged, all names\n", qPrintable(g_request.d1.toString(Qt::ISODate)),
                 qPrintable(g_request.d2.toString(Qt::ISODate)));

    // One search first: the status query's SQL as the search sends it is the floor's.
    {
        PatientListSearch op(dm);
        const SearchOutcome out = op.search(g_request);
        if (!out.result) {
            std::fprintf(stderr, "%s\n", qPrintable(out.result.message()));
            return 1;
        }
        g_statusSql = dm.ds(QStringLiteral("brw_RFA")).lastQueryText();
        std::fprintf(stderr, "Status query: %s\n", qPrintable(g_statusSql.simplified()));
        dm.ds(QStringLiteral("brw_RFA")).close();
        dm.ds(QStringLiteral("brw_IpdList")).close();
    }

    benchmark::Initialize(&argc, argv);
    bench::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto floor = reporter.times.find("BM_BareQueries"), search = reporter.times.find("BM_Search");
    const auto end = reporter.times.end();
    if (floor != end && search != end && floor->second.real > 0 && floor->second.cpu > 0)
        std::printf("search / floor = %.2f real, %.2f CPU (goal: at most 1.2); peak RSS %.1f MB\n",
                    search->second.real / floor->second.real, search->second.cpu / floor->second.cpu,
                    double(peakRssKb()) / 1024.0);
    const auto bare = reporter.times.find("BM_StatusQueryBare"), ds = reporter.times.find("BM_StatusQueryDataset");
    if (bare != end && ds != end && bare->second.real > 0 && bare->second.cpu > 0)
        std::printf("status query: dataset / bare = %.2f real, %.2f CPU\n", ds->second.real / bare->second.real,
                    ds->second.cpu / bare->second.cpu);
    // Read from the database per refresh of the list (once every 20 seconds with Auto-Refresh).
    const Traffic all = trafficOf(statementOf("brw_RFA", QStringLiteral("HOSP.")));
    const Traffic status = trafficOf(statusStatement());
    const Traffic list = trafficOf(statementOf("brw_IpdList", QStringLiteral("D.")));
    auto mb = [](qint64 b) { return double(b) / (1024.0 * 1024.0); };
    std::printf("per refresh: status query of all columns %lld rows, %lld values, %.1f MB; as sent now %lld values, "
                "%.1f MB; list query %lld rows, %lld values, %.1f MB\n",
                all.rows, all.values, mb(all.bytes), status.values, mb(status.bytes), list.rows, list.values,
                mb(list.bytes));
    std::printf("per refresh in all: %lld values, %.1f MB with all columns; %lld values, %.1f MB now\n",
                all.values + list.values, mb(all.bytes + list.bytes), status.values + list.values,
                mb(status.bytes + list.bytes));
    return 0;
}
