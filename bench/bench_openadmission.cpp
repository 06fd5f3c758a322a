// Opening an admission on the large database: every dataset of the opening, the medicine record,
// and the clinical summary window shown and bound — beside the floor of the same queries (the
// same SQL text and bound values) read with bare QSqlQuery loops. The whole should stay within
// twice the floor.
#include "benchsupport.h"

#include "frfa.h"
#include "prompter.h"
#include "session.h"
#include "viewpatient.h"

#include <QApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>

using namespace kiv;

namespace {

// Records messages instead of showing them.
class QuietPrompter : public Prompter {
public:
    // Every message is kept in last so that a failed opening can report it through SkipWithError.
    // confirm answers true and confirmCancel answers 1, so any question asked during an opening is
    // answered without a dialog.
    void information(const QString &t) override { last = t; }
    void warning(const QString &t) override { last = t; }
    void error(const QString &t) override { last = t; }
    bool confirm(const QString &t) override { last = t; return true; }
    int confirmCancel(const QString &t) override { last = t; return 1; }
    void sectionWarning(const QString &, const QString &t) override { last = t; }
    // Only the most recent message is kept; each call overwrites it.
    QString last;
};

DataModule *g_dm = nullptr;
Session *g_session = nullptr;
QuietPrompter *g_prompter = nullptr;
Tf_RFA *g_form = nullptr;
// The admission every benchmark opens, and the one ensureMedicineRecord fills.
qint64 g_admission = DemoHeavySalesAdmission;

// The datasets the opening reads.
const char *const kOpened[] = {"qry_RecordHolder", "qry_User", "brw_DR", "brw_KIV", "brw_RFA", "brw_Patient",
                               "qry_RoomRec", "brw_DocOrder", "brw_Frequency", "brw_Route", "brw_DrugCode",
                               "qry_HospRec", "qry_RFA", "qry_DisSum", "qry_OB", "qry_MedAbs", "qry_PCR",
                               "qry_CF3", "brw_ServerDateTime", "brw_Drugs", "brw_drugs_datelastgenerated"};

// A stored medicine record of a few hundred lines for the admission, so that loading it counts.
void ensureMedicineRecord(Database &db, qint64 id)
{
    QSqlQuery q(db.handle());
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM HIS_PHICDRUGS WHERE HOSPID = ?"));
    q.addBindValue(id);
    // If the admission already has medicine lines, nothing is added, so repeated runs do not pile
    // up rows. If the count query fails, the inserts run anyway.
    if (q.exec() && q.next() && q.value(0).toInt() > 0)
        return;
    Transaction tx(db);
    // 300 lines with varying values: for i = 10 the code is "BENCH-10", QTY is 1 + 10 % 9 = 2 and
    // COST is 2.5 + 10 % 7 = 5.5.
    for (int i = 0; i < 300; ++i) {
        QSqlQuery ins(db.handle());
        ins.prepare(QStringLiteral("INSERT INTO HIS_PHICDRUGS (HOSPID, DRUGCODE, DRUGDESCRIPTION, GENERIC, QTY, COST, "
                                   "FORM, DOSSAGE, FREQNAME, ROUTENAME, CANCELLED, GENERATEDBY, DATEGENERATED) "
                                   "VALUES (?, ?, ?, ?, ?, ?, 'TABLET', '500 MG', 'EVERY 8 HOURS', 'ORAL', 'N', 1, ?)"));
        ins.addBindValue(id);
        ins.addBindValue(QStringLiteral("BENCH-%1").arg(i));
        ins.addBindValue(QStringLiteral("BENCH MEDICINE %1").arg(i));
        ins.addBindValue(QStringLiteral("GENERIC %1").arg(i));
        ins.addBindValue(1 + i % 9);
        ins.addBindValue(2.5 + i % 7);
        ins.addBindValue(QStringLiteral("2026-06-01 10:00:00.000"));
        ins.exec();
    }
    (void)tx.commit();
}

void BM_OpenAdmission(benchmark::State &state)
{
    for (auto _ : state) {
        // A new ViewPatient for each iteration with the same form, session and prompter, so every
        // iteration is a full opening into a window that already exists.
        ViewPatient op(*g_dm, *g_session, *g_prompter, nullptr);
        const OpenedAdmission opened = openPatientRecord(op, *g_form, g_admission);
        if (!opened.ok) {
            state.SkipWithError(qPrintable(g_prompter->last));
            return;
        }
        // Pending events of the shown window are run inside the timing. Hiding the window
        // afterwards lets the next iteration show it again.
        QApplication::processEvents();
        g_form->hide();
    }
}

// The opening's datasets and the medicine record alone, without the window.
void BM_OpenDatasetsOnly(benchmark::State &state)
{
    for (auto _ : state) {
        ViewPatient op(*g_dm, *g_session, *g_prompter, nullptr);
        // The same opening without the form: only the datasets and the medicine record.
        if (!op.open(g_admission).ok) {
            state.SkipWithError(qPrintable(g_prompter->last));
            return;
        }
    }
}

void BM_BareQueries(benchmark::State &state)
{
    // The SQL and values of the last opening, read bare.
    struct Q {
        QString sql;
        QVariantList binds;
    };
    QList<Q> queries;
    // The floor takes its SQL and values from whichever of these datasets are open now. It depends
    // on the benchmarks registered before it having opened the admission; if it runs on its own,
    // no dataset may be open and the list is empty.
    for (const char *name : kOpened) {
        Dataset *d = g_dm->find(QString::fromLatin1(name));
        if (d && d->isOpen())
            queries << Q{g_dm->db().dialect().translate(d->sqlText()), d->slotValues()};
    }
    for (auto _ : state) {
        for (const Q &qq : queries) {
            QSqlQuery q(g_dm->db().handle());
            q.setForwardOnly(true);
            q.prepare(qq.sql);
            for (const QVariant &b : qq.binds)
                q.addBindValue(g_dm->db().dialect().bindValue(b));
            if (!q.exec()) {
                state.SkipWithError("query failed");
                return;
            }
            const int cols = q.record().count();
            while (q.next())
                for (int c = 0; c < cols; ++c)
                    benchmark::DoNotOptimize(q.value(c));
        }
    }
    // The number of queries actually read, which shows how many of the listed datasets were open.
    state.counters["queries"] = queries.size();
}

} // namespace

BENCHMARK(BM_OpenAdmission)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_OpenDatasetsOnly)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_BareQueries)->Unit(benchmark::kMillisecond)->MinTime(3);

int main(int argc, char **argv)
{
    // Without a display set, the offscreen platform lets QApplication build and show the window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString path = bench::largeDatabase();
    DataModule dm;
    if (Result r = dm.db().openSqlite(path); !r) {
        std::fprintf(stderr, "%s\n", qPrintable(r.message()));
        return 1;
    }
    // The medicine record is filled before any timing, so the insert cost stays out of every
    // benchmark.
    ensureMedicineRecord(dm.db(), g_admission);
    Session session;
    session.signIn(2, QStringLiteral("BENCH PHYSICIAN"), false, true, false);
    QuietPrompter prompter;
    // One form is built and reused by every opening; only BM_OpenAdmission shows it.
    Tf_RFA form(dm, session, prompter);
    g_dm = &dm;
    g_session = &session;
    g_prompter = &prompter;
    g_form = &form;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
