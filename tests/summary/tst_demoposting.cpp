// The demo database's posted clinical summaries as the program itself sees them: each one, opened
// as the main window opens an admission, passes posting (the discharge check, the medicine-record
// save and the six section checks) up to its confirmation; and each stored medicine record is
// what "Generate Medicine Record" makes of the admission's pharmacy sales.
#include "datamodule.h"
#include "demodata.h"
#include "generation.h"
#include "savepost.h"
#include "scriptedprompter.h"
#include "sectionchecks.h"
#include "session.h"
#include "testdb.h"
#include "viewpatient.h"

#include <QSqlQuery>
#include <QtTest>

#include <cmath>

using namespace kiv;
using kiv::test::ScriptedPrompter;
using kiv::test::TestDb;

namespace {

const QDateTime kNow(QDate(2026, 3, 15), QTime(14, 30));
const qint64 kPoster = 2; // DRSANTOS, a physician with the posting right
const QString kPosterName = QStringLiteral("JOSE M. SANTOS, MD");

} // namespace

class TestDemoPosting : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> t;
    Session session;
    ScriptedPrompter prompter;

    DataModule &dm() { return t->dm(); }
    Dataset &ds(const char *name) { return dm().ds(QLatin1String(name)); }

    QList<qint64> ids(const QString &sql)
    {
        QList<qint64> out;
        QSqlQuery q(t->db().handle());
        if (!q.exec(sql))
            return out;
        while (q.next())
            out << q.value(0).toLongLong();
        return out;
    }

    QString open(qint64 id)
    {
        ViewPatient op(dm(), session, prompter);
        prompter.clear();
        return op.open(id).ok ? QString() : prompter.last();
    }

    // The medicine record on screen, by inventory item: the rows stored after `afterId`, with
    // every field the drugs page, posting and the CF4 show.
    QMap<qint64, QStringList> storedRows(qint64 afterId = 0)
    {
        QMap<qint64, QStringList> out;
        const Dataset &tb = ds("tb_Drugs");
        for (int r = 0; r < tb.recordCount(); ++r) {
            if (tb.rowValue(r, QStringLiteral("ID")).toLongLong() <= afterId)
                continue;
            QStringList row;
            for (const char *f : {"DRUGCODE", "DRUGDESCRIPTION", "GENERICDESCRIPTION", "STRENGTHDESCRIPTION",
                                  "FORMDESCRIPTION", "UNITDESCRIPTION", "PACKAGEDESCRIPTION", "QTY", "COST", "TOTAL",
                                  "DOSAGE", "FREQ", "ROUTE", "FREQID", "ROUTEID", "NOGENERIC", "ISMANUAL",
                                  "DATEGENERATED", "GENERATEDBY", "DQTY", "DOSAGEDESC", "TOTALCOST", "TOTALMEDS"})
                row << QLatin1String(f) + QLatin1Char('=') + tb.rowValue(r, QLatin1String(f)).toString();
            out.insert(tb.rowValue(r, QStringLiteral("INVID")).toLongLong(), row);
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        t = std::make_unique<TestDb>();
        DemoOptions o;
        o.scale = 300;
        o.now = kNow;
        const Result r = fillDemoDatabase(t->db(), o);
        QVERIFY2(r.ok(), qPrintable(r.message()));
        session.signIn(kPoster, kPosterName, false, true, false);
    }

    void everyPostedSummaryPassesThePostingChecks()
    {
        const QList<qint64> posted = ids(QStringLiteral(
            "SELECT HOSPITALRECORDID FROM HIS_PHICCF4 WHERE CF4POSTED = 'Y' ORDER BY HOSPITALRECORDID"));
        QVERIFY(posted.size() >= 50);
        QStringList failures;
        for (qint64 id : posted) {
            const QString notOpened = open(id);
            if (!notOpened.isEmpty()) {
                failures << QStringLiteral("%1: not opened: %2").arg(id).arg(notOpened);
                continue;
            }
            // Posting runs on an unposted summary: the window's copy is taken back to unposted
            // (nothing of it is written: the confirmation is answered No).
            Dataset &rfa = ds("qry_RFA");
            QVERIFY(rfa.setValue(QStringLiteral("CF4POSTED"), QStringLiteral("N")).ok());

            SectionChecks checks(dm(), prompter);
            SummarySave save(dm(), prompter, checks);
            save.hospitalRecordId = id;
            save.user = [] { return SummaryUser{kPoster, kPosterName, false}; };
            DrugsRecord drugs(dm(), prompter);
            drugs.hospitalRecordId = id;
            drugs.user = {kPoster, kPosterName};
            save.updateMedicineRecord = [&drugs] { return drugs.UpdateExecute(); };
            prompter.clear();
            prompter.answer(0);
            const PostOutcome out = save.PostExecute(true);
            if (out.status != PostOutcome::Declined)
                failures << QStringLiteral("%1: status %2, section %3: %4")
                                .arg(id)
                                .arg(int(out.status))
                                .arg(out.failedSection)
                                .arg(prompter.texts().join(QStringLiteral(" | ")));
            else if (prompter.texts().last() != SummarySave::confirmPostText())
                failures << QStringLiteral("%1: asked %2").arg(id).arg(prompter.texts().join(QStringLiteral(" | ")));
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
        // Nothing of the checks' runs was posted again or unposted.
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM HIS_PHICCF4 WHERE CF4POSTED = 'Y'")).toInt(),
                 int(posted.size()));
    }

    void storedMedicineRecordsAreWhatGenerationMakes()
    {
        const QList<qint64> stored = ids(QStringLiteral("SELECT DISTINCT HOSPID FROM HIS_PHICDRUGS ORDER BY HOSPID"));
        QVERIFY(stored.size() >= 50);
        dm().promptSaveDrugs = false;
        for (qint64 id : stored) {
            QCOMPARE(open(id), QString());
            const QMap<qint64, QStringList> demo = storedRows();
            QVERIFY(!demo.isEmpty());

            // The same admission generated afresh and saved, then compared as the reload shows it.
            const qint64 lastId = t->scalar(QStringLiteral("SELECT MAX(ID) FROM HIS_PHICDRUGS")).toLongLong();
            ds("tb_Drugs").close();
            DrugsRecord drugs(dm(), prompter);
            drugs.hospitalRecordId = id;
            drugs.user = {kPoster, kPosterName};
            const GenerationOutcome g = drugs.GenerateExecute();
            QVERIFY2(g.result.ok(), qPrintable(g.result.message()));
            const Result saved = drugs.UpdateExecute();
            QVERIFY2(saved.ok(), qPrintable(saved.message()));
            // As stored: the screen keeps this session's generation date and user, the rows do not.
            QVERIFY(MedicineRecord(dm()).viewDrugs(id).result.ok());
            const QMap<qint64, QStringList> generated = storedRows(lastId);
            QVERIFY(t->exec(QStringLiteral("DELETE FROM HIS_PHICDRUGS WHERE ID > ?"), {lastId}));

            QCOMPARE(demo.keys(), generated.keys());
            for (auto it = demo.constBegin(); it != demo.constEnd(); ++it)
                QCOMPARE(it.value(), generated.value(it.key()));
        }
    }
};

QTEST_MAIN(TestDemoPosting)
#include "tst_demoposting.moc"
