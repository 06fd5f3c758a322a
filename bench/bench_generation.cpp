// Generating the medicine record of an admission with a very large pharmacy history (several
// thousand sales lines over a few hundred items, with returns), against the floor of its four
// sales and return queries read bare with QSqlQuery. Generation should stay within 1.5 times
// that floor.
#include "benchsupport.h"
#include "generation.h"
#include "prompter.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>

using namespace kiv;

namespace {

DataModule *g_dm = nullptr;
const char *const sources[] = {"brw_Items", "brw_ReturnItems", "brw_RetNoGeneric", "brw_NoGeneric"};

class SilentPrompter : public Prompter {
public:
    void information(const QString &) override {}
    void warning(const QString &) override {}
    void error(const QString &) override {}
    bool confirm(const QString &) override { return true; }
    int confirmCancel(const QString &) override { return 1; }
    void sectionWarning(const QString &, const QString &) override {}
};

DrugsRecord generation(Prompter &prompter)
{
    DrugsRecord op(*g_dm, prompter);
    op.hospitalRecordId = DemoHeavySalesAdmission;
    op.user = {1, QStringLiteral("ADMIN")};
    return op;
}

// The first generation of the admission: an empty record on screen.
void BM_Generation(benchmark::State &state)
{
    SilentPrompter prompter;
    Dataset &tb = g_dm->ds(QStringLiteral("tb_Drugs"));
    int rows = 0;
    for (auto _ : state) {
        tb.close();
        const GenerationOutcome g = generation(prompter).GenerateExecute();
        if (!g.result) {
            state.SkipWithError(qPrintable(g.result.message()));
            return;
        }
        rows = tb.recordCount();
    }
    state.counters["rows"] = rows;
    state.counters["sales rows"] = g_dm->ds(QStringLiteral("brw_Items")).recordCount()
                                   + g_dm->ds(QStringLiteral("brw_NoGeneric")).recordCount();
}

// Generation again over the record it made: every item found and refreshed.
void BM_GenerationAgain(benchmark::State &state)
{
    SilentPrompter prompter;
    Dataset &tb = g_dm->ds(QStringLiteral("tb_Drugs"));
    tb.close();
    (void)generation(prompter).GenerateExecute();
    for (auto _ : state) {
        const GenerationOutcome g = generation(prompter).GenerateExecute();
        if (!g.result) {
            state.SkipWithError(qPrintable(g.result.message()));
            return;
        }
    }
    state.counters["rows"] = tb.recordCount();
}

// The floor: the same four queries, with the same filters, read bare.
void BM_FourQueriesBare(benchmark::State &state)
{
    struct Query {
        QString sql;
        QVariantList binds;
    };
    QVector<Query> queries;
    for (const char *name : sources) {
        const Dataset &ds = g_dm->ds(QString::fromLatin1(name));
        Query q{g_dm->db().dialect().translate(ds.sqlText()), {}};
        for (const QVariant &v : ds.slotValues())
            q.binds << g_dm->db().dialect().bindValue(v);
        queries << q;
    }
    int rows = 0;
    for (auto _ : state) {
        rows = 0;
        for (const Query &query : queries) {
            QSqlQuery q(g_dm->db().handle());
            q.setForwardOnly(true);
            q.prepare(query.sql);
            for (const QVariant &b : query.binds)
                q.addBindValue(b);
            if (!q.exec()) {
                state.SkipWithError("query failed");
                return;
            }
            const int cols = q.record().count();
            while (q.next()) {
                for (int c = 0; c < cols; ++c)
                    benchmark::DoNotOptimize(q.value(c));
                ++rows;
            }
        }
    }
    state.counters["rows"] = rows;
}

} // namespace

BENCHMARK(BM_FourQueriesBare)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_Generation)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_GenerationAgain)->Unit(benchmark::kMillisecond)->MinTime(3);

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
    // One generation first: it puts the filters into the four queries that the floor reads.
    SilentPrompter prompter;
    const GenerationOutcome first = generation(prompter).GenerateExecute();
    if (!first.result) {
        std::fprintf(stderr, "%s\n", qPrintable(first.result.message()));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
