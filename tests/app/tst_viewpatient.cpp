// Opening an admission: the datasets it loads, the clinical summary and companion rows it
// positions on or starts, the record holder it reports, its failures, and the window it shows.
#include "cf4pages.h"
#include "datamodule.h"
#include "datetext.h"
#include "fmain.h"
#include "instancechannel.h"
#include "fprogress.h"
#include "frfa.h"
#include "progress.h"
#include "scriptedprompter.h"
#include "session.h"
#include "testdb.h"
#include "viewpatient.h"
#include "windows.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QProgressBar>
#include <QtNetwork/QHostAddress>
#include <QtTest>

using namespace kiv;
using kiv::test::ScriptedPrompter;
using kiv::test::TestDb;

namespace {

// The five companion documents of a clinical summary. The tests check the state and row count of
// each dataset, and they seed one row per table through companions().
const char *const companionDatasets[] = {"qry_DisSum", "qry_OB", "qry_MedAbs", "qry_PCR", "qry_CF3"};
const char *const companionTables[] = {"HIS_PHICDISCHARGESUMMARY", "HIS_PHICOB", "HIS_PHICMEDABSTRACT", "HIS_PHICPCR",
                                       "HIS_PHICCF3"};
// The summary, the hospital record and the companion datasets. nothingPending() and the failure
// tests walk this list to require that no opening leaves rows waiting for a save, or that none of
// these datasets stays open.
const char *const editableDatasets[] = {"qry_HospRec", "qry_RFA", "qry_DisSum", "qry_OB", "qry_MedAbs", "qry_PCR",
                                        "qry_CF3"};
// Tables the opening reads and must never change.
const char *const watchedTables[] = {"HIS_PHICCF4",  "HIS_PHICDISCHARGESUMMARY", "HIS_PHICOB", "HIS_PHICMEDABSTRACT",
                                     "HIS_PHICPCR",  "HIS_PHICCF3",              "HIS_PHICDRUGS", "HIS_HOSPITALRECORD"};

// The main window and the clinical summary window, wired to each other as the program wires
// them: a double-click in the list opens the admission in the summary window.
struct Ward {
    Tf_Main main;
    Tf_RFA form;
    Windows windows;
    // Counts calls to the form's updateMedicineRecord hook, so a test can tell whether closing an
    // admission saved its medicine record.
    int medicineSaves = 0;

    // main is built with empty StartupPaths. The form's hooks are replaced with a fixed user and
    // workstation address, a counting medicine save and a list refresh, so no outside service is
    // reached.
    Ward(DataModule &dm, Session &session, ScriptedPrompter &prompter, qint64 userId)
        : main(dm, prompter, StartupPaths{}), form(dm, session, prompter)
    {
        // Both window pointers are filled before setWindows hands the set to the main window.
        windows.f_Main = &main;
        windows.f_RFA = &form;
        main.setWindows(&windows);
        form.currentUser = [userId] { return SummaryUser{userId, QStringLiteral("DR ME"), false}; };
        form.workstationAddress = [] { return QStringLiteral("10.0.0.5"); };
        form.updateMedicineRecord = [this] {
            ++medicineSaves;
            return Result::success();
        };
        // With the auto-refresh box ticked this starts the refresh timer; otherwise it re-runs the
        // search with the trimmed search text. The failed-opening test reads
        // tmr_Refresh->isActive() to tell which branch ran.
        form.refreshPatientList = [this] {
            if (main.cxCheckBox1->isChecked())
                main.tmr_Refresh->start();
            else
                main.search(main.cxButtonEdit2->text().trimmed());
        };
        // Each double-click builds a fresh ViewPatient without a progress reporter but reuses the
        // one form. Whatever the form holds from an earlier admission is therefore still there
        // when the next one opens.
        main.onViewPatient = [this, &dm, &session, &prompter](qint64 id) {
            ViewPatient op(dm, session, prompter);
            openPatientRecord(op, form, id);
        };
    }
    // A double-click on the admission's row.
    void open(Dataset &list, qint64 id)
    {
        // ViewPatExecute takes no id, so the list has to be positioned on the row first. If locate
        // fails, QVERIFY records the failure and returns before the double-click runs.
        QVERIFY(list.locate(QStringLiteral("ID"), id));
        main.ViewPatExecute();
    }
};

// Records the maximum passed to each start and counts advances and finishes. The medicine-record
// test expects one start at the row count, one advance per row and one finish.
class CountingProgress : public ProgressReporter {
public:
    void start(const QString &, int maximum) override { starts << maximum; }
    void advance(const QString &) override { ++steps; }
    void finish() override { ++finishes; }
    QList<int> starts;
    int steps = 0;
    int finishes = 0;
};

} // namespace

// Registers DatasetState as a metatype so it can serve as a QTest data column and be read back
// with QFETCH.
Q_DECLARE_METATYPE(kiv::DatasetState)

class TestViewPatient : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> t;
    // Rebuilt by init() for every test function and data row, so no session, prompt script or
    // progress count carries over between cases.
    std::unique_ptr<Session> session;
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<CountingProgress> progress;
    // USERADMIN ids of the signed-in physician and of a second physician who can hold a summary.
    qint64 me = 0, other = 0;
    // HIS_HOSPITALRECORD ids. admitted has no discharge time; discharged has one and an empty
    // middle name.
    qint64 admitted = 0, discharged = 0;

    DataModule &dm() { return t->dm(); }
    Dataset &ds(const char *name) { return dm().ds(QLatin1String(name)); }

    // Each call builds a new ViewPatient on the same DataModule, so datasets left open by one call
    // are still open at the next. The failure test relies on this.
    OpenedAdmission open(qint64 id)
    {
        ViewPatient op(dm(), *session, *prompter, progress.get());
        return op.open(id);
    }
    // Inserts a summary row for hosp that starts as unposted ("N"). Keys in extra override or add
    // columns; for example, {{"ID", 50}} stores the row under id 50. Returns the inserted id.
    qint64 summary(qint64 hosp, const QVariantMap &extra = {})
    {
        QVariantMap v{{"HOSPITALRECORDID", hosp}, {"CF4POSTED", "N"}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            v[it.key()] = it.value();
        return t->insert("HIS_PHICCF4", v);
    }
    // Adds one row with HOSPRECID = hosp to each companion table. A failed insert records a test
    // failure and ends the loop.
    void companions(qint64 hosp)
    {
        for (const char *table : companionTables)
            QVERIFY(t->insert(QLatin1String(table), {{"HOSPRECID", hosp}}) > 0);
    }
    // Row counts of the watched tables, in a fixed order, so that two snapshots compare as lists
    // and any inserted or deleted row shows as a difference.
    QList<qint64> tableCounts()
    {
        QList<qint64> out;
        for (const char *table : watchedTables)
            out << t->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toLongLong();
        return out;
    }
    qint64 holderOf(qint64 hosp)
    {
        // A NULL holder converts to 0 through toLongLong, so 0 here means nobody holds the
        // summary.
        return t->scalar("SELECT RECORDHOLDERID FROM HIS_PHICCF4 WHERE HOSPITALRECORDID = ?", {hosp}).toLongLong();
    }
    // Nothing of the opening is waiting to be written.
    bool nothingPending()
    {
        // Closed datasets are skipped. The result is false as soon as an open one has any pending
        // change.
        for (const char *name : editableDatasets)
            if (ds(name).isOpen() && ds(name).pendingCount() > 0)
                return false;
        return true;
    }

private slots:
    // Sets up a fresh database per case. Of the four users, three are uncancelled and two of those
    // have a nonzero PFID; the lists test expects 3 rows in qry_User and 2 in brw_KIV from this
    // mix.
    void init()
    {
        t = std::make_unique<TestDb>();
        session = std::make_unique<Session>();
        prompter = std::make_unique<ScriptedPrompter>();
        progress = std::make_unique<CountingProgress>();
        t->insert("SYS_COMPANYLIST", {{"ID", 1}, {"NAME", "HOSPITAL"}});
        me = t->insert("USERADMIN", {{"NAME", "DR ME"}, {"PFID", 1}, {"CANCELLED", "N"}});
        other = t->insert("USERADMIN", {{"NAME", "DR OTHER"}, {"PFID", 2}, {"CANCELLED", "N"}});
        t->insert("USERADMIN", {{"NAME", "CLERK"}, {"PFID", 0}, {"CANCELLED", "N"}});
        t->insert("USERADMIN", {{"NAME", "DR GONE"}, {"PFID", 3}, {"CANCELLED", "Y"}});
        // The session belongs to me, the user the Ward's hook also reports, so holds taken by an
        // opening carry me's id.
        session->signIn(me, "DR ME", false, true, false);
        admitted = t->insert("HIS_HOSPITALRECORD",
                             {{"LASTNAME", "DELA CRUZ"}, {"FIRSTNAME", "JUAN"}, {"MIDDLENAME", "PEREZ"},
                              {"ADMISSIONTYPE", "I"}, {"CANCELLED", "N"},
                              {"DATETIMEADMITTED", QDateTime(QDate(2024, 5, 1), QTime(8, 30))}});
        discharged = t->insert("HIS_HOSPITALRECORD",
                               {{"LASTNAME", "SANTOS"}, {"FIRSTNAME", "MARIA"}, {"MIDDLENAME", ""},
                                {"ADMISSIONTYPE", "E"}, {"CANCELLED", "N"},
                                {"DATETIMEADMITTED", QDateTime(QDate(2024, 4, 2), QTime(22, 0))},
                                {"DATETIMEDISCHARGED", QDateTime(QDate(2024, 4, 6), QTime(9, 15))}});
    }
    // Destroys the fixtures in the reverse order of init(), the database last.
    void cleanup()
    {
        progress.reset();
        prompter.reset();
        session.reset();
        t.reset();
    }

    // Companion datasets end in Edit only when both the summary and its documents are stored. In
    // every other case they hold inserted rows, and companionRows counts the rows each dataset
    // holds after opening.
    void opensSummaryAndCompanions_data()
    {
        QTest::addColumn<bool>("storedSummary");
        QTest::addColumn<bool>("storedCompanions");
        QTest::addColumn<DatasetState>("companionState");
        QTest::addColumn<int>("companionRows");

        QTest::newRow("stored summary and documents") << true << true << DatasetState::Edit << 1;
        QTest::newRow("stored summary, documents never stored") << true << false << DatasetState::Insert << 1;
        QTest::newRow("new summary") << false << false << DatasetState::Insert << 1;
        // A new summary starts new documents without looking for stored ones.
        QTest::newRow("new summary beside stored documents") << false << true << DatasetState::Insert << 2;
    }
    void opensSummaryAndCompanions()
    {
        QFETCH(bool, storedSummary);
        QFETCH(bool, storedCompanions);
        QFETCH(DatasetState, companionState);
        QFETCH(int, companionRows);
        // A second admission with its own summary and companions. Any query not filtered to the
        // opened admission would load its rows and change the counts or the HOSPRECID checked
        // below.
        const qint64 otherAdmission = t->insert("HIS_HOSPITALRECORD", {{"LASTNAME", "X"}, {"CANCELLED", "N"}});
        summary(otherAdmission);
        companions(otherAdmission);
        // The stored row sets OBAPPLICABLE to "N" so it can be told from the "Y" a new summary row
        // gets. stored stays 0 when no summary exists, which must equal o.summaryId for a new
        // summary.
        const qint64 stored = storedSummary ? summary(admitted, {{"OBAPPLICABLE", "N"}}) : 0;
        if (storedCompanions)
            companions(admitted);
        const QList<qint64> before = tableCounts();

        const OpenedAdmission o = open(admitted);
        // On failure the message shows every prompt text the opening produced.
        QVERIFY2(o.ok, qPrintable(prompter->texts().join('\n')));
        // A clean opening shows no prompt at all.
        QVERIFY(prompter->log().isEmpty());
        QCOMPARE(o.newSummary, !storedSummary);
        QCOMPARE(o.summaryId, stored);

        Dataset &rfa = ds("qry_RFA");
        QCOMPARE(rfa.recordCount(), 1);
        QCOMPARE(rfa.state(), storedSummary ? DatasetState::Edit : DatasetState::Insert);
        // Worked case: with a stored summary the value "N" comes from the row; with a new summary
        // it is "Y", the value the opening puts in the fresh row.
        QCOMPARE(rfa.value("OBAPPLICABLE").toString(), storedSummary ? QString("N") : QString("Y"));
        if (storedSummary)
            QCOMPARE(rfa.value("ID").toLongLong(), stored);
        for (const char *name : companionDatasets) {
            Dataset &doc = ds(name);
            QCOMPARE(doc.state(), companionState);
            QCOMPARE(doc.recordCount(), companionRows);
            // A row in edit must belong to this admission, not to otherAdmission.
            if (companionState == DatasetState::Edit)
                QCOMPARE(doc.value("HOSPRECID").toLongLong(), admitted);
        }
        // Only a new summary's CF3 row starts without orientation.
        QCOMPARE(ds("qry_CF3").value("DEVORIENTATION").toString(), QString(storedSummary ? "" : "N"));
        QCOMPARE(ds("qry_HospRec").state(), DatasetState::Edit);
        QCOMPARE(ds("qry_HospRec").value("ID").toLongLong(), admitted);

        // Nothing is written, and nothing but the open rows waits for a save.
        QCOMPARE(tableCounts(), before);
        QVERIFY(nothingPending());
    }

    // Each lookup is seeded with rows its filter must drop: a cancelled physician, cancelled,
    // blank and NULL names in frequency and route, a cancelled order, another admission's order
    // and another admission's room.
    void loadsTheAdmissionsLists()
    {
        t->insert("HIS_PHYSICIANSLIST", {{"NAME", "DR A"}, {"CANCELLED", "N"}});
        t->insert("HIS_PHYSICIANSLIST", {{"NAME", "DR B"}, {"CANCELLED", "Y"}});
        for (const char *table : {"INV_FREQUENCY", "INV_ROUTE"}) {
            t->insert(QLatin1String(table), {{"NAME", "ONCE"}, {"CANCELLED", "N"}});
            t->insert(QLatin1String(table), {{"NAME", ""}, {"CANCELLED", "N"}});
            t->insert(QLatin1String(table), {{"NAME", QVariant()}, {"CANCELLED", "N"}});
            t->insert(QLatin1String(table), {{"NAME", "GONE"}, {"CANCELLED", "Y"}});
        }
        t->insert("HIS_DOCTORSORDER", {{"HOSPITALRECNO", admitted}, {"CANCELLED", "N"}, {"DOCTORSORDER", "A"}});
        t->insert("HIS_DOCTORSORDER", {{"HOSPITALRECNO", admitted}, {"CANCELLED", "Y"}, {"DOCTORSORDER", "B"}});
        t->insert("HIS_DOCTORSORDER", {{"HOSPITALRECNO", discharged}, {"CANCELLED", "N"}, {"DOCTORSORDER", "C"}});
        t->insert("HIS_ROOMLIST", {{"ID", 1}, {"NAME", "WARD 1"}});
        t->insert("HIS_ROOMLIST", {{"ID", 2}, {"NAME", "WARD 2"}});
        t->insert("HIS_ROOMRECORD", {{"ROOMLISTID", 1}, {"HOSPITALRECORDID", admitted}});
        t->insert("HIS_ROOMRECORD", {{"ROOMLISTID", 2}, {"HOSPITALRECORDID", admitted}});
        t->insert("HIS_ROOMRECORD", {{"ROOMLISTID", 1}, {"HOSPITALRECORDID", discharged}});

        QVERIFY(open(admitted).ok);
        const struct {
            const char *dataset;
            int rows;
        } expected[] = {{"qry_User", 3}, {"brw_DR", 1},       {"brw_KIV", 2},   {"brw_Patient", 1}, {"qry_RoomRec", 2},
                        {"brw_DocOrder", 1}, {"brw_Frequency", 1}, {"brw_Route", 1}, {"brw_RFA", 0}};
        // The message names the dataset and its actual row count.
        for (const auto &e : expected)
            QVERIFY2(ds(e.dataset).recordCount() == e.rows,
                     qPrintable(QStringLiteral("%1: %2 rows").arg(e.dataset).arg(ds(e.dataset).recordCount())));
        QVERIFY(ds("brw_DrugCode").isOpen());
        // ROOM carries the room list's NAME for ROOMLISTID 2.
        QCOMPARE(ds("qry_RoomRec").value("ROOM").toString(), QString("WARD 2")); // latest room first
        // Of the two users with a nonzero PFID, DR ME is the first row.
        QCOMPARE(ds("brw_KIV").value("NAME").toString(), QString("DR ME"));
    }

    void twoSummariesOpenTheLowerId()
    {
        // The higher id is inserted first, so the test shows that the lower id wins, not the order
        // of insertion.
        summary(admitted, {{"ID", 50}});
        summary(admitted, {{"ID", 20}});
        const OpenedAdmission o = open(admitted);
        QVERIFY(o.ok);
        QCOMPARE(o.summaryId, 20);
        QCOMPARE(ds("qry_RFA").value("ID").toLongLong(), 20);
        QCOMPARE(ds("qry_RFA").state(), DatasetState::Edit);
    }

    // Only another user's hold on a summary that is not posted is reported. A NULL CF4POSTED
    // counts as not posted.
    void recordHolder_data()
    {
        QTest::addColumn<QString>("holder"); // "me", "other" or "" (nobody)
        QTest::addColumn<QVariant>("posted");
        QTest::addColumn<bool>("reported");
        QTest::newRow("another user, draft") << "other" << QVariant("N") << true;
        QTest::newRow("another user, posting never set") << "other" << QVariant() << true;
        QTest::newRow("another user, posted") << "other" << QVariant("Y") << false;
        QTest::newRow("oneself") << "me" << QVariant("N") << false;
        QTest::newRow("nobody") << "" << QVariant("N") << false;
    }
    void recordHolder()
    {
        QFETCH(QString, holder);
        QFETCH(QVariant, posted);
        QFETCH(bool, reported);
        const QDateTime since(QDate(2024, 5, 2), QTime(10, 11, 12));
        // 0 stands for nobody and is stored as NULL.
        const qint64 holderId = holder == "me" ? me : holder == "other" ? other : 0;
        const qint64 id = summary(admitted, {{"CF4POSTED", posted},
                                             {"RECORDHOLDERID", holderId ? QVariant(holderId) : QVariant()},
                                             {"RECORDHOLDERNAME", holder.toUpper()},
                                             {"RECORDHOLDERIP", "10.1.2.3"},
                                             {"RECORDHOLDERTIME", since}});
        const OpenedAdmission o = open(admitted);
        QVERIFY(o.ok);
        QCOMPARE(o.holder.has_value(), reported);
        if (reported) {
            QCOMPARE(o.holder->summaryId, id);
            QCOMPARE(o.holder->holderId, other);
            QCOMPARE(o.holder->name, QString("OTHER"));
            QCOMPARE(o.holder->address, QString("10.1.2.3"));
            QCOMPARE(o.holder->since, since);
        }
        // The opening only reads the hold.
        QCOMPARE(t->scalar("SELECT RECORDHOLDERID FROM HIS_PHICCF4 WHERE ID = ?", {id}).toLongLong(), holderId);
    }

    // Drops one table per row: one read early, one companion read after new rows have been
    // started, and the medicine record. The error must name the dataset that failed.
    void failingQueryStopsTheOpening_data()
    {
        QTest::addColumn<QString>("dropped");
        QTest::addColumn<QString>("dataset"); // named in the message
        QTest::newRow("early list") << "HIS_PHYSICIANSLIST" << "brw_DR";
        QTest::newRow("companion after new rows") << "HIS_PHICOB" << "qry_OB";
        QTest::newRow("medicine record") << "HIS_PHICDRUGS" << "brw_Drugs";
    }
    void failingQueryStopsTheOpening()
    {
        QFETCH(QString, dropped);
        QFETCH(QString, dataset);
        // An admission opened before: its rows must not be left for a later save either.
        t->insert("HIS_PHICDRUGS", {{"HOSPID", discharged}, {"CANCELLED", "N"}, {"QTY", 1.0}, {"COST", 1.0}});
        QVERIFY(open(discharged).ok);
        // With the table gone, the dataset reading it fails on its next open.
        QVERIFY(t->exec("DROP TABLE " + dropped));

        const OpenedAdmission o = open(admitted);
        QVERIFY(!o.ok);
        // The failure produces exactly one prompt, an error.
        QCOMPARE(prompter->log().size(), 1);
        QCOMPARE(prompter->log().first().kind, QString("error"));
        // failureText with an empty name gives the fixed start of the message; the full text must
        // also contain the dataset name.
        QVERIFY2(prompter->last().startsWith(ViewPatient::failureText(QString())) && prompter->last().contains(dataset),
                 qPrintable(prompter->last()));
        // The datasets opened for discharged must be closed too, not only those of the failed
        // opening.
        for (const char *name : editableDatasets)
            QVERIFY2(!ds(name).isOpen(), name);
        QVERIFY(!ds("tb_Drugs").isOpen());
    }

    void medicineRecordIsLoadedWithProgress()
    {
        // Three rows generated at 09:00, 09:01 and 09:02 on 3 May 2024.
        for (int i = 0; i < 3; ++i)
            t->insert("HIS_PHICDRUGS", {{"HOSPID", admitted}, {"CANCELLED", "N"}, {"QTY", 1.0}, {"COST", 2.0},
                                        {"DATEGENERATED", QDateTime(QDate(2024, 5, 3), QTime(9, i))}});
        const OpenedAdmission o = open(admitted);
        QVERIFY(o.ok);
        QCOMPARE(o.drugRows, 3);
        QCOMPARE(ds("tb_Drugs").recordCount(), 3);
        // One progress run whose maximum equals the three rows loaded.
        QCOMPARE(progress->starts, QList<int>{3});
        QCOMPARE(progress->steps, 3);
        QCOMPARE(progress->finishes, 1);
        QVERIFY(o.generationLabel.visible);
        // The label shows the 09:00 row's time in month/day/year, 12-hour form.
        QCOMPARE(o.generationLabel.text, QString("Last Date and Time of Generation: 05/03/2024 09:00 AM"));
    }

    void lastIPv4_data()
    {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QString>("expected");
        // Both IPv4 addresses are present; the later one in list order is returned, and IPv6
        // entries are skipped.
        QTest::newRow("last IPv4 of several") << QStringList{"fe80::1", "10.0.0.7", "192.168.1.20", "::1"} << "192.168.1.20";
        // With no IPv4 address in the list, the result is an empty string.
        QTest::newRow("only IPv6") << QStringList{"::1", "fe80::2"} << "";
        QTest::newRow("none") << QStringList{} << "";
    }
    void lastIPv4()
    {
        QFETCH(QStringList, addresses);
        QFETCH(QString, expected);
        QList<QHostAddress> list;
        for (const QString &a : addresses)
            list << QHostAddress(a);
        QCOMPARE(ViewPatient::lastIPv4(list), expected);
    }
    void workstationAddressIsDottedIPv4OrEmpty()
    {
        // The result depends on the machine running the test, so only its form is checked: either
        // empty or parsable as IPv4.
        const QString ip = ViewPatient::GetIPAddress();
        if (!ip.isEmpty())
            QCOMPARE(QHostAddress(ip).protocol(), QAbstractSocket::IPv4Protocol);
    }

    void openingShowsTheSummaryWindow_data()
    {
        QTest::addColumn<bool>("isDischarged");
        QTest::addColumn<QString>("patient");
        // The label reads (admission type) id-LAST, FIRST MIDDLE, with %1 filled by the admission
        // id below.
        QTest::newRow("admitted") << false << "(I) %1-DELA CRUZ, JUAN PEREZ";
        // An empty middle name still leaves the space after the first name.
        QTest::newRow("discharged, no middle name") << true << "(E) %1-SANTOS, MARIA ";
    }
    void openingShowsTheSummaryWindow()
    {
        QFETCH(bool, isDischarged);
        QFETCH(QString, patient);
        const qint64 id = isDischarged ? discharged : admitted;
        Dataset &list = ds("brw_IpdList");
        // Restricts the list query to the two admissions, and open() loads them.
        QVERIFY(list.setSlot("WHERE D.ID IN (?, ?)", {admitted, discharged}).ok());
        QVERIFY(list.open().ok());

        // The form and the operation are built directly, without a main window, so
        // openPatientRecord is exercised on its own.
        Tf_RFA form(dm(), *session, *prompter);
        ViewPatient op(dm(), *session, *prompter, progress.get());
        const OpenedAdmission o = openPatientRecord(op, form, id);
        QVERIFY(o.ok);
        QVERIFY(form.isVisible());
        QVERIFY(!form.isModal());
        QCOMPARE(form.objectName(), QString("f_RFA"));
        QCOMPARE(form.windowTitle(), QString("Patient's Clinical Summary"));
        QCOMPARE(form.refid, id);
        QCOMPARE(form.cxLabel37->text(), patient.arg(id));
        const QDateTime admittedAt = isDischarged ? QDateTime(QDate(2024, 4, 2), QTime(22, 0))
                                                  : QDateTime(QDate(2024, 5, 1), QTime(8, 30));
        QCOMPARE(form.cxLabel101->text(), displayDateTime(admittedAt)); // the program's one date format
        // The discharge labels show only when DATETIMEDISCHARGED is set.
        QCOMPARE(form.cxLabel102->isVisible(), isDischarged);
        QCOMPARE(form.lblDischarged->isVisible(), isDischarged);
        QVERIFY(!form.cxLabel180->isVisible()); // no medicine record yet

        // A failing opening hides the window instead of leaving it on datasets that are gone.
        QVERIFY(t->exec("DROP TABLE HIS_PHICCF3"));
        // The same form and operation are reused; the second opening fails on the dropped table
        // and the window is hidden.
        QVERIFY(!openPatientRecord(op, form, id).ok);
        QVERIFY(!form.isVisible());
    }

    // Another copy's request to close for an update (the update step's close in this copy runs
    // the same way): the open summary asks about its unsaved entries; Cancel keeps the program
    // and the summary open, Yes and No close it in order, release its holder and end.
    void closeRequestForUpdateClosesTheSummaryInOrder_data()
    {
        // Passed to prompter->answer: 1 means Yes, 0 means No, -1 means Cancel.
        QTest::addColumn<int>("answer");
        QTest::newRow("Yes: saved, program ends") << 1;
        QTest::newRow("No: dropped, program ends") << 0;
        QTest::newRow("Cancel: nothing closes") << -1;
    }
    void closeRequestForUpdateClosesTheSummaryInOrder()
    {
        QFETCH(int, answer);
        // The stored history reads FEVER and the editor will hold COUGH. The value stored
        // afterwards shows which answer ran: Yes writes COUGH, No keeps FEVER.
        summary(admitted, {{"HISTORYOFPRESENTILLNESS", "FEVER"}});
        Dataset &list = ds("brw_IpdList");
        QVERIFY(list.setSlot("WHERE D.ID IN (?)", {admitted}).ok());
        QVERIFY(list.open().ok());
        Ward ward(dm(), *session, *prompter, me);
        QList<int> quits;
        // The hook collects exit codes, so ending the program does not end the test process.
        ward.main.setQuitHook([&quits](int code) { quits << code; });
        ward.open(list, admitted);
        QVERIFY(ward.form.isOpen());
        auto *hpi = qobject_cast<QPlainTextEdit *>(ward.form.cf4Pages().editor("HISTORYOFPRESENTILLNESS"));
        QVERIFY(hpi);
        hpi->setPlainText("COUGH"); // typed, not saved
        // Clears the prompts from the opening so that entry 0 of the log is the close-request
        // question.
        prompter->clear();
        prompter->answer(answer);

        // The main window must have set the handler; calling it directly stands in for a request
        // arriving from another copy.
        QVERIFY(ward.main.instanceChannel()->onCloseRequest);
        ward.main.instanceChannel()->onCloseRequest();

        QCOMPARE(prompter->log().value(0).text, Tf_RFA::unsavedEditsQuestion({"the clinical summary (CF4)"}));
        if (answer < 0) {
            QVERIFY(quits.isEmpty());
            QVERIFY(ward.form.isOpen());
            QCOMPARE(hpi->toPlainText(), QString("COUGH"));
            QCOMPARE(holderOf(admitted), me);
            return;
        }
        // Yes and No each end the program once with code 0, after the summary has closed and its
        // holder has been released to NULL.
        QCOMPARE(quits, QList<int>{0});
        QVERIFY(!ward.form.isOpen());
        QCOMPARE(holderOf(admitted), 0);
        QCOMPARE(t->scalar("SELECT HISTORYOFPRESENTILLNESS FROM HIS_PHICCF4 WHERE HOSPITALRECORDID = ?", {admitted})
                     .toString(),
                 QString(answer == 1 ? "COUGH" : "FEVER"));
    }

    // Opening another admission while one is open in the summary window closes the first in
    // order before the second loads: its unsaved entries asked about (Cancel keeps it open), its
    // medicine record saved, its record holder released.
    void openingAnotherAdmissionClosesTheFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("Yes: saved, then the second") << 1;
        QTest::newRow("No: dropped, then the second") << 0;
        QTest::newRow("Cancel: the first stays open") << -1;
    }
    void openingAnotherAdmissionClosesTheFirst()
    {
        QFETCH(int, answer);
        summary(admitted, {{"HISTORYOFPRESENTILLNESS", "FEVER"}});
        summary(discharged);
        Dataset &list = ds("brw_IpdList");
        QVERIFY(list.setSlot("WHERE D.ID IN (?, ?)", {admitted, discharged}).ok());
        QVERIFY(list.open().ok());
        Ward ward(dm(), *session, *prompter, me);
        // Opening through the ward takes the hold for me, as the check on the next line requires.
        ward.open(list, admitted);
        QVERIFY(ward.form.isVisible());
        QCOMPARE(holderOf(admitted), me);
        auto *hpi = qobject_cast<QPlainTextEdit *>(ward.form.cf4Pages().editor("HISTORYOFPRESENTILLNESS"));
        QVERIFY(hpi);
        hpi->setPlainText("COUGH"); // typed, not saved
        // Clears the first opening's prompts, so the unsaved-entries question is entry 0.
        prompter->clear();
        prompter->answer(answer);

        ward.open(list, discharged);

        // The question offers Cancel, which is the path that keeps the first admission open.
        QCOMPARE(prompter->log().value(0).kind, QString("confirmCancel"));
        QCOMPARE(prompter->log().value(0).text, Tf_RFA::unsavedEditsQuestion({"the clinical summary (CF4)"}));
        // The window stays visible either way; on Cancel it still shows the first admission,
        // otherwise the second.
        QVERIFY(ward.form.isVisible());
        if (answer < 0) {
            QCOMPARE(ward.form.refid, admitted);
            QCOMPARE(ward.main.hospid, admitted);
            QCOMPARE(ds("qry_RFA").value("HOSPITALRECORDID").toLongLong(), admitted);
            QCOMPARE(hpi->toPlainText(), QString("COUGH")); // still there to be saved
            QCOMPARE(holderOf(admitted), me);
            QCOMPARE(holderOf(discharged), 0);
            QCOMPARE(ward.medicineSaves, 0);
            return;
        }
        // Only one prompt appears, because nobody holds the second admission's summary.
        QCOMPARE(prompter->log().size(), 1);
        QCOMPARE(t->scalar("SELECT HISTORYOFPRESENTILLNESS FROM HIS_PHICCF4 WHERE HOSPITALRECORDID = ?", {admitted})
                     .toString(),
                 QString(answer == 1 ? "COUGH" : "FEVER"));
        QCOMPARE(ward.medicineSaves, 1);  // the first one's, on its closing
        QCOMPARE(holderOf(admitted), 0);  // released
        QCOMPARE(holderOf(discharged), me);
        QCOMPARE(ward.form.refid, discharged);
        QCOMPARE(ward.main.hospid, discharged);
        QCOMPARE(ward.form.cxLabel37->text(), QString("(E) %1-SANTOS, MARIA ").arg(discharged));
        QCOMPARE(ds("qry_RFA").value("HOSPITALRECORDID").toLongLong(), discharged);
        // The refresh timer stays stopped after a successful switch.
        QVERIFY(!ward.main.tmr_Refresh->isActive());
    }

    // An opening that fails, or that the physician declines at another user's hold, leaves no
    // admission open: the one open before has gone through its closing steps, nothing of the new
    // one is left for a later save, and the list refreshes itself again as its box says.
    void failedOrDeclinedOpeningLeavesNothingHeld_data()
    {
        QTest::addColumn<bool>("queryFails");
        QTest::addColumn<bool>("autoRefresh");
        QTest::newRow("a query fails, auto-refresh ticked") << true << true;
        QTest::newRow("declined at the holder, auto-refresh ticked") << false << true;
        QTest::newRow("declined at the holder, auto-refresh unticked") << false << false;
    }
    void failedOrDeclinedOpeningLeavesNothingHeld()
    {
        QFETCH(bool, queryFails);
        QFETCH(bool, autoRefresh);
        summary(admitted);
        // CF4POSTED stays "N", so the other user's hold is reported and the opening asks whether
        // to go on.
        summary(discharged, {{"RECORDHOLDERID", other}, {"RECORDHOLDERNAME", "DR OTHER"}});
        Dataset &list = ds("brw_IpdList");
        QVERIFY(list.setSlot("WHERE D.ID IN (?, ?)", {admitted, discharged}).ok());
        QVERIFY(list.open().ok());
        Ward ward(dm(), *session, *prompter, me);
        // The box decides which branch of refreshPatientList runs once the new opening has failed
        // or been declined.
        ward.main.cxCheckBox1->setChecked(autoRefresh);
        ward.open(list, admitted);
        QVERIFY(ward.form.isVisible());
        // The first, successful opening leaves the refresh timer stopped in every row, whatever
        // the box says.
        QVERIFY(!ward.main.tmr_Refresh->isActive());
        QCOMPARE(holderOf(admitted), me);
        prompter->clear();
        if (queryFails)
            QVERIFY(t->exec("DROP TABLE HIS_PHICCF3"));
        else
            prompter->answer(-1); // "Cancel: do not open it"

        ward.open(list, discharged);

        // The kind of the first prompt shows which path ran: a query error or the question about
        // the hold.
        QCOMPARE(prompter->log().value(0).kind, QString(queryFails ? "error" : "confirmCancel"));
        QVERIFY(!ward.form.isVisible());
        QVERIFY(!ward.form.isOpen());
        QCOMPARE(holderOf(admitted), 0);       // the first one's closing steps ran
        QCOMPARE(ward.medicineSaves, 1);
        QCOMPARE(holderOf(discharged), other); // the other user's hold is untouched
        for (const char *name : editableDatasets)
            QVERIFY2(!ds(name).isOpen(), name);
        // A running timer means the ticked branch of refreshPatientList ran; with the box
        // unticked, the search ran instead.
        QCOMPARE(ward.main.tmr_Refresh->isActive(), autoRefresh);
    }

    void progressWindowFollowsTheOperation()
    {
        // The window starts hidden and reuses its bar and label across runs.
        Tf_Progress w;
        QCOMPARE(w.objectName(), QString("f_Progress"));
        // start shows the window without making it modal, takes the title, sets the bar's maximum
        // and resets its value to zero.
        w.start("Loading Medicine Record", 3);
        QVERIFY(w.isVisible());
        QVERIFY(!w.isModal());
        QCOMPARE(w.windowTitle(), QString("Loading Medicine Record"));
        QCOMPARE(w.cxProgressBar1->maximum(), 3);
        QCOMPARE(w.cxProgressBar1->value(), 0);
        // Each advance moves the bar on by one and puts the given text in the centred label;
        // loadingRecordText(2, 3) yields "Loading Record of 2 of 3".
        w.advance(loadingRecordText(1, 3));
        w.advance(loadingRecordText(2, 3));
        QCOMPARE(w.cxProgressBar1->value(), 2);
        QCOMPARE(w.cxLabel1->text(), QString("Loading Record of 2 of 3"));
        QVERIFY(w.cxLabel1->alignment() & Qt::AlignHCenter);
        // finish hides the window without destroying it, so the same window can run again.
        w.finish();
        QVERIFY(!w.isVisible());
        // The next run starts from an empty bar.
        w.start("Generating", 5);
        QCOMPARE(w.cxProgressBar1->value(), 0);
        QVERIFY(w.cxLabel1->text().isEmpty());
    }
};

// Creates the application object and runs each private slot as a test, each data row separately;
// the moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestViewPatient)
#include "tst_viewpatient.moc"
