// Saving and posting the clinical summary: the first save of a new summary, failing writes that
// leave the database as it was and the edits pending, concurrent edits from another workstation,
// posting with its refusals, the Save button, and releasing the record holder.
#include "datamodule.h"
#include "savepost.h"
#include "scriptedprompter.h"
#include "sectionchecks.h"
#include "testdb.h"

#include <QtTest>

using namespace kiv;
using kiv::test::ScriptedPrompter;
using kiv::test::TestDb;

namespace {

// Records, with each information message, what the database held at that moment.
class WitnessPrompter : public ScriptedPrompter {
public:
    // Optional snapshot of database state taken when an information message is raised. When it is
    // unset, messages are only logged by the base class.
    std::function<QString()> witness;
    // Entries of the form "text @ snapshot". For example, "Created successfully @ 1" proves the
    // summary row already existed when the success message was shown.
    QStringList seen;
    void information(const QString &text) override
    {
        // The snapshot is taken before delegating, so it reflects the database at the moment the
        // message is raised.
        if (witness)
            seen << text + QStringLiteral(" @ ") + witness();
        // Delegating keeps log(), texts() and last() complete for the checks that read them.
        ScriptedPrompter::information(text);
    }
};

// Returned through op->workstationAddress; the first save must store it as RECORDHOLDERIP.
const QString kAddress = QStringLiteral("10.1.2.3");

} // namespace

// init() gives every test function a fresh database, fresh operation objects and reset fixture
// state, so no test depends on another's rows or prompts.
class TestSavePost : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> t;
    // Constructed in init() in the order prompter, checks, op, because SectionChecks and
    // SummarySave are built from references to the objects before them.
    std::unique_ptr<WitnessPrompter> prompter;
    std::unique_ptr<SectionChecks> checks;
    std::unique_ptr<SummarySave> op;
    // The admission inserted by init(); cf4() and hospital() read only rows that belong to it.
    qint64 hospId = 0;
    // USERADMIN ids: ana is the user this workstation signs in as; ben writes from the other
    // workstation.
    qint64 ana = 0, ben = 0;
    // Read every time op->user is called, so a test can change it after init(); postingSucceeds
    // uses it to choose the expected page.
    bool anaPharmacy = false;
    int page = 0;
    // Each page op->setCurrentPage asked for, in order; an empty list means posting never moved
    // the window.
    QList<int> pagesSet;
    int pageStateRuns = 0;

    DataModule &dm() { return t->dm(); }
    // The summary row as the window holds it.
    Dataset &rfa() { return dm().ds("qry_RFA"); }
    // The admission row as the window holds it.
    Dataset &hosp() { return dm().ds("qry_HospRec"); }

    QVariant cf4(const QString &column)
    {
        // Ordered by ID, so the row that is read does not depend on storage order if a test ever
        // leaves more than one row.
        return t->scalar("SELECT " + column + " FROM HIS_PHICCF4 WHERE HOSPITALRECORDID = ? ORDER BY ID", {hospId});
    }
    QVariant hospital(const QString &column)
    {
        // The admission row is looked up by its primary key, so at most one row matches.
        return t->scalar("SELECT " + column + " FROM HIS_HOSPITALRECORD WHERE ID = ?", {hospId});
    }
    // Counts every summary row in the table, not only hospId's, so an inserted duplicate would
    // show.
    int cf4Rows() { return t->scalar("SELECT COUNT(*) FROM HIS_PHICCF4").toInt(); }
    QStringList kinds() const
    {
        QStringList out;
        for (const auto &m : prompter->log())
            out << m.kind;
        return out;
    }

    // What the opening of the admission leaves: the summary in edit state, or a new row appended.
    void openSummary()
    {
        // Closing first lets setSlot rebind the query, so this can run again after the stored row
        // changes, as saveButton does.
        rfa().close();
        // A null ID means no summary is stored yet; the new-record branch follows.
        const QVariant id = cf4("ID");
        if (!id.isNull()) {
            QVERIFY(rfa().setSlot("WHERE ID = ?", {id}));
            QVERIFY(rfa().open());
            QVERIFY(rfa().edit());
        } else {
            // ID 0 matches no row, so the dataset opens empty before a row is appended.
            QVERIFY(rfa().setSlot("WHERE ID = ?", {0}));
            QVERIFY(rfa().open());
            QVERIFY(rfa().append());
            QVERIFY(rfa().setValue("OBAPPLICABLE", "Y"));
        }
        hosp().close();
        // The CANCELLED filter matches the way the window loads the admission; the edit state lets
        // a save write CHIEFCOMPLAINT and the posting fields.
        QVERIFY(hosp().setSlot("WHERE H.ID = ? AND H.CANCELLED = 'N'", {hospId}));
        QVERIFY(hosp().open());
        QVERIFY(hosp().edit());
    }
    // A stored summary that passes every section check (orders and medicines are not loaded).
    void storeCompleteSummary()
    {
        // The values are chosen so that each section check passes. VITALRR 20 is the baseline that
        // tests compare edits against, and "3 DAYS FEVER" is the text that the busy test expects
        // to survive.
        QVariantMap row{{"HOSPITALRECORDID", hospId}, {"HISTORYOFPRESENTILLNESS", "3 DAYS FEVER"},
                        {"PERTINENTMEDHISTORY", "ASTHMA; "}, {"OBAPPLICABLE", "Y"}, {"FEVER", "Y"},
                        {"GENAWAKE", "Y"}, {"SYSTOLIC", "120"}, {"DIALOTIC", "80"}, {"VITALHR", "80"},
                        {"VITALRR", "20"}, {"VITALTEMP", "36.5"}, {"HEIGHT", 160.0}, {"WEIGHT", 60.0},
                        {"CREATEDBY", ana}, {"CREATEDDATETIME", QDateTime(QDate(2024, 3, 1), QTime(8, 0))}};
        // Marks each of the seven examination sections as normal.
        for (const char *normal : {"HEENTEN", "CHESTEN", "CVSEN", "ABDEN", "GUEN", "SKINEN", "NEUROEN"})
            row.insert(normal, "Y");
        QVERIFY(t->insert("HIS_PHICCF4", row) > 0);
    }
    // Another workstation's save of the stored summary.
    void otherUserSaves(const QString &history, const QTime &at = QTime(10, 15))
    {
        // The update bypasses the window and stamps UPDATEDBY and UPDATEDDATETIME, which is what
        // conflict detection compares. The default time is the one concurrentChange expects to
        // find in out.change.when.
        QVERIFY(t->exec("UPDATE HIS_PHICCF4 SET HISTORYOFPRESENTILLNESS = ?, UPDATEDBY = ?, UPDATEDDATETIME = ? "
                        "WHERE HOSPITALRECORDID = ?",
                        {history, ben, QDateTime(QDate(2024, 3, 2), at), hospId}));
    }

private slots:
    void init()
    {
        t = std::make_unique<TestDb>();
        prompter = std::make_unique<WitnessPrompter>();
        checks = std::make_unique<SectionChecks>(dm(), *prompter);
        // The insert helper returns the new row ID, so this company row must receive ID 1.
        QVERIFY(t->insert("SYS_COMPANYLIST", {{"ID", 1}, {"NAME", "HOSPITAL"}}) == 1);
        ana = t->insert("USERADMIN", {{"LOGINNAME", "ANA"}, {"NAME", "DR. ANA REYES"}, {"CANCELLED", "N"}});
        ben = t->insert("USERADMIN", {{"LOGINNAME", "BEN"}, {"NAME", "DR. BEN CRUZ"}, {"CANCELLED", "N"}});
        // The admission is discharged, so posting passes the discharge check; postingRefused
        // clears DATETIMEDISCHARGED for its undischarged case. Its CHIEFCOMPLAINT satisfies the
        // reason-for-admission section, which the incomplete case empties.
        hospId = t->insert("HIS_HOSPITALRECORD",
                           {{"LASTNAME", "DELA CRUZ"}, {"FIRSTNAME", "JUAN"}, {"CHIEFCOMPLAINT", "FEVER"},
                            {"CANCELLED", "N"}, {"DATETIMEADMITTED", QDateTime(QDate(2024, 2, 28), QTime(9, 0))},
                            {"DATETIMEDISCHARGED", QDateTime(QDate(2024, 3, 3), QTime(11, 0))}});
        QVERIFY(hospId > 0);
        // The test object outlives each test function, so these values must be reset here.
        anaPharmacy = false;
        page = 0;
        pagesSet.clear();
        pageStateRuns = 0;

        op = std::make_unique<SummarySave>(dm(), *prompter, *checks);
        op->hospitalRecordId = hospId;
        // Captures this rather than the flag's value, so changes to anaPharmacy take effect on the
        // next call.
        op->user = [this] { return SummaryUser{ana, "DR. ANA REYES", anaPharmacy}; };
        op->workstationAddress = [] { return kAddress; };
        // These callbacks stand in for the window's page control; the fields above record what
        // SummarySave asked of them.
        op->currentPage = [this] { return page; };
        op->setCurrentPage = [this](int p) { pagesSet << p; };
        op->runPageStates = [this] { ++pageStateRuns; };
    }

    void firstSaveInsertsTheNewSummary()
    {
        openSummary();
        // A freshly appended row counts as unsaved even before any field is set.
        QVERIFY(op->hasUnsavedEdits());
        // The snapshot is the row count, so the success message can be tied to the insert having
        // happened.
        prompter->witness = [this] { return QString::number(cf4Rows()); };
        // With prompt set, the save announces its outcome through the prompter.
        op->prompt = true;
        QVERIFY(rfa().setValue("SYSTOLIC", "120"));
        QVERIFY(rfa().setValue("PAIN_SITE", "KNEE"));
        QVERIFY(rfa().setValue("SKINMUSCLES", "Y"));

        const SaveOutcome out = op->SaveExecute();
        QVERIFY(out.ok());
        // created separates the insert path from the update path.
        QVERIFY(out.created);
        QCOMPARE(cf4Rows(), 1);
        QCOMPARE(cf4("HOSPITALRECORDID").toLongLong(), hospId);
        QCOMPARE(cf4("CREATEDBY").toLongLong(), ana);
        QVERIFY(!cf4("CREATEDDATETIME").isNull());
        // An insert stamps only the creator; UPDATEDBY stays empty until the next save.
        QVERIFY(cf4("UPDATEDBY").isNull());
        QCOMPARE(cf4("OBAPPLICABLE").toString(), QStringLiteral("Y"));
        // The first save also claims the record for this user and workstation, stamped with the
        // creation time.
        QCOMPARE(cf4("RECORDHOLDERID").toLongLong(), ana);
        QCOMPARE(cf4("RECORDHOLDERNAME").toString(), QStringLiteral("DR. ANA REYES"));
        QCOMPARE(cf4("RECORDHOLDERIP").toString(), kAddress);
        QCOMPARE(cf4("RECORDHOLDERTIME"), cf4("CREATEDDATETIME"));
        // Window fields land in differently named columns: SYSTOLIC goes to SYSTOLICBP, PAIN_SITE
        // to PAINOTH and SKINMUSCLES to SKINDECMO.
        QCOMPARE(cf4("SYSTOLICBP").toString(), QStringLiteral("120"));
        QCOMPARE(cf4("PAINOTH").toString(), QStringLiteral("KNEE"));
        QCOMPARE(cf4("SKINDECMO").toString(), QStringLiteral("Y"));
        // Announced once the row was in the database.
        QCOMPARE(prompter->seen, QStringList{"Created successfully @ 1"});

        // From here it is an existing record: the next save updates the same row.
        QCOMPARE(rfa().state(), DatasetState::Edit);
        // After the insert, the dataset stays in Edit, but nothing is pending.
        QVERIFY(!op->hasUnsavedEdits());
        QVERIFY(rfa().setValue("DIALOTIC", "80"));
        QVERIFY(op->SaveExecute().ok());
        // The second save updates the same row, so the table still has exactly one row.
        QCOMPARE(cf4Rows(), 1);
        QCOMPARE(cf4("UPDATEDBY").toLongLong(), ana);
        QCOMPARE(cf4("DIASTOLICBP").toString(), QStringLiteral("80"));
        QCOMPARE(prompter->texts().last(), QStringLiteral("Updated successfully"));
    }

    void failingWriteChangesNothing_data()
    {
        // Each row installs a trigger that aborts one kind of write with the text "disk is full".
        // In the hospital-record case, the summary write made by the same save must be undone as
        // well.
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("insert of the summary")
            << false << "CREATE TRIGGER fail BEFORE INSERT ON HIS_PHICCF4 BEGIN SELECT RAISE(ABORT, 'disk is full'); END";
        QTest::newRow("update of the summary")
            << true << "CREATE TRIGGER fail BEFORE UPDATE ON HIS_PHICCF4 BEGIN SELECT RAISE(ABORT, 'disk is full'); END";
        QTest::newRow("update of the hospital record")
            << true
            << "CREATE TRIGGER fail BEFORE UPDATE ON HIS_HOSPITALRECORD BEGIN SELECT RAISE(ABORT, 'disk is full'); END";
    }

    void failingWriteChangesNothing()
    {
        QFETCH(bool, existing);
        QFETCH(QString, trigger);
        if (existing)
            QVERIFY(t->insert("HIS_PHICCF4", {{"HOSPITALRECORDID", hospId}, {"HISTORYOFPRESENTILLNESS", "OLD"}}) > 0);
        openSummary();
        QVERIFY(t->exec(trigger));
        QVERIFY(rfa().setValue("HISTORYOFPRESENTILLNESS", "NEW"));
        // Editing both datasets makes one save write to both tables.
        QVERIFY(hosp().setValue("CHIEFCOMPLAINT", "COUGH"));
        op->prompt = true;

        const SaveOutcome out = op->SaveExecute();
        QCOMPARE(out.status, SaveOutcome::Failed);
        // Exactly one prompt is logged, an error, and no success message appears.
        QCOMPARE(kinds(), QStringList{"error"});
        QVERIFY(prompter->last().startsWith("The clinical summary could not be saved; nothing was written"));
        // The database's own abort text is carried into the message shown to the user.
        QVERIFY2(prompter->last().contains("disk is full"), qPrintable(prompter->last()));

        // Nothing half-written.
        QCOMPARE(cf4Rows(), existing ? 1 : 0);
        if (existing) {
            QCOMPARE(cf4("HISTORYOFPRESENTILLNESS").toString(), QStringLiteral("OLD"));
            // The update stamp and the record holder are written with the summary, so they roll
            // back with it.
            QVERIFY(cf4("UPDATEDBY").isNull());
            QVERIFY(cf4("RECORDHOLDERID").isNull());
        }
        QCOMPARE(hospital("CHIEFCOMPLAINT").toString().trimmed(), QStringLiteral("FEVER"));
        // A failed save never touches the posting fields.
        QVERIFY(hospital("CF4POSTEDBY").isNull());

        // The edits are still there, pending.
        QCOMPARE(rfa().value("HISTORYOFPRESENTILLNESS").toString(), QStringLiteral("NEW"));
        QCOMPARE(hosp().value("CHIEFCOMPLAINT").toString(), QStringLiteral("COUGH"));
        QCOMPARE(rfa().state(), existing ? DatasetState::Edit : rfa().state());
        // The failed save left the edits pending, so a retry still has something to write.
        QVERIFY(op->hasUnsavedEdits());

        // Once the database takes writes again, the same save goes through, as one row.
        QVERIFY(t->exec("DROP TRIGGER fail"));
        prompter->clear();
        const SaveOutcome retry = op->SaveExecute();
        QVERIFY2(retry.ok(), qPrintable(retry.message));
        // A single message, matching whichever path the retry took.
        QCOMPARE(prompter->texts(), QStringList{existing ? "Updated successfully" : "Created successfully"});
        // The failed insert left no row behind, and the retry adds exactly one.
        QCOMPARE(cf4Rows(), 1);
        QCOMPARE(cf4("HISTORYOFPRESENTILLNESS").toString(), QStringLiteral("NEW"));
        QCOMPARE(hospital("CHIEFCOMPLAINT").toString().trimmed(), QStringLiteral("COUGH"));
        QVERIFY(!op->hasUnsavedEdits());
    }

    // Another workstation is writing when this one saves or posts: the save waits its turn a
    // moment, then tells the physician in plain words, writes nothing and keeps the entries.
    void busyDatabaseIsToldPlainly_data()
    {
        QTest::addColumn<bool>("posting");
        QTest::newRow("save") << false;
        QTest::newRow("post") << true;
    }
    void busyDatabaseIsToldPlainly()
    {
        QFETCH(bool, posting);
        // A server database locks rows rather than the whole file, so this scenario only applies
        // to SQLite.
        if (t->onServer())
            QSKIP("SQLite's lock of the whole file; a server's row locks are tested with racing saves");
        storeCompleteSummary();
        openSummary();
        QVERIFY(rfa().setValue("HISTORYOFPRESENTILLNESS", "MINE"));
        // A second connection, under its own name, to the same SQLite file stands in for another
        // workstation.
        Database other(QStringLiteral("other-workstation"));
        QVERIFY(other.openSqlite(t->path()));
        // The open transaction with a write holds SQLite's write lock until the rollback below.
        QVERIFY(other.begin());
        QVERIFY(other.exec("UPDATE USERADMIN SET NAME = 'DR. BEN CRUZ, MD' WHERE ID = ?", {ben}));
        // With a 100 ms busy timeout, the save gives up quickly instead of waiting for the lock.
        QVERIFY(t->db().setBusyTimeout(100));

        // Posting reports the busy database as Failed; saving reports it through the busy flag.
        if (posting)
            QCOMPARE(op->PostExecute(true).status, PostOutcome::Failed);
        else
            QVERIFY(op->SaveExecute().busy);
        QCOMPARE(prompter->log().last().kind, QStringLiteral("error"));
        QCOMPARE(prompter->last(), QStringLiteral("The database is busy; your entries are kept. Try Save again."));
        other.rollback();
        // The stored text is still the value written by storeCompleteSummary, the row is not
        // posted, and the window still holds the local edit.
        QCOMPARE(cf4("HISTORYOFPRESENTILLNESS").toString(), QStringLiteral("3 DAYS FEVER"));
        QVERIFY(cf4("CF4POSTED").toString() != QStringLiteral("Y"));
        QCOMPARE(rfa().value("HISTORYOFPRESENTILLNESS").toString(), QStringLiteral("MINE"));

        // The other write is over: saving again goes through.
        const SaveOutcome again = op->SaveExecute();
        // Once the lock is released, the same pending edit saves.
        QVERIFY2(again.ok(), qPrintable(again.message));
        QCOMPARE(cf4("HISTORYOFPRESENTILLNESS").toString(), QStringLiteral("MINE"));
    }

    void concurrentChange_data()
    {
        QTest::addColumn<bool>("overwrite");
        QTest::newRow("reload") << false;
        QTest::newRow("overwrite") << true;
    }

    void concurrentChange()
    {
        QFETCH(bool, overwrite);
        storeCompleteSummary();
        openSummary();
        // This save sets this workstation's baseline stamps, so the other user's later update is
        // seen as newer.
        QVERIFY(op->SaveExecute().ok()); // the opening's save, before the other user's
        otherUserSaves("BEN'S HISTORY");
        QVERIFY(rfa().setValue("HISTORYOFPRESENTILLNESS", "ANA'S HISTORY"));
        QVERIFY(rfa().setValue("VITALRR", "22"));
        op->prompt = true;

        const SaveOutcome out = op->SaveExecute();
        QCOMPARE(out.status, SaveOutcome::Conflict);
        // The conflict reports who changed the row and when, taken from the stored stamps; the
        // name is resolved through USERADMIN.
        QCOMPARE(out.change.userId.toLongLong(), ben);
        QCOMPARE(out.change.userName, QStringLiteral("DR. BEN CRUZ"));
        QCOMPARE(out.change.when, QDateTime(QDate(2024, 3, 2), QTime(10, 15)));
        // The row existed when the window opened it, so this is a change, not a creation.
        QVERIFY(!out.change.createdMeanwhile);
        QVERIFY(SummarySave::conflictText(out.change).contains("DR. BEN CRUZ"));
        // SaveExecute raises no prompt of its own here; the conflict is left to the caller.
        QVERIFY(prompter->log().isEmpty()); // the window asks what to do
        QCOMPARE(cf4("HISTORYOFPRESENTILLNESS").toString(), QStringLiteral("BEN'S HISTORY"));
        // Neither of this user's edits reached the row.
        QCOMPARE(cf4("VITALRR").toString(), QStringLiteral("20"));
        QCOMPARE(rfa().value("HISTORYOFPRESENTILLNESS").toString(), QStringLiteral("ANA'S HISTORY"));
        QVERIFY(op->hasUnsavedEdits());

        if (overwrite) {
            // Writes the window's values over the other user's change and stamps this user as the
            // updater.
            const SaveOutcome w = op->overwriteSave();
            QVERIFY(w.ok());
            QCOMPARE(prompter->texts(), QStringList{"Updated successfully"});
            QCOMPARE(cf4("HISTORYOFPRESENTILLNESS").toString(), QStringLiteral("ANA'S HISTORY"));
            QCOMPARE(cf4("VITALRR").toString(), QStringLiteral("22"));
            QCOMPARE(cf4("UPDATEDBY").toLongLong(), ana);
        } else {
            // Discards the local edits and loads the stored row, leaving it in edit state.
            QVERIFY(op->reloadSummary());
            QCOMPARE(rfa().value("HISTORYOFPRESENTILLNESS").toString(), QStringLiteral("BEN'S HISTORY"));
            QCOMPARE(rfa().value("VITALRR").toString(), QStringLiteral("20"));
            QCOMPARE(rfa().state(), DatasetState::Edit);
            QVERIFY(!op->hasUnsavedEdits());
            QVERIFY(op->SaveExecute().ok()); // the reloaded record saves without a conflict
            QCOMPARE(cf4("HISTORYOFPRESENTILLNESS").toString(), QStringLiteral("BEN'S HISTORY"));
        }
        // Overwriting is once: the other user's next save is detected again.
        // (later than the first: a save that changes nothing leaves the stamps as Ben left them)
        otherUserSaves("BEN AGAIN", QTime(10, 45));
        QVERIFY(rfa().setValue("VITALRR", "24"));
        // A real edit is needed to trigger a save that can meet the conflict again.
        QCOMPARE(op->SaveExecute().status, SaveOutcome::Conflict);
    }

    void summaryCreatedMeanwhileIsNotDuplicated()
    {
        openSummary(); // new, not yet saved
        // Another workstation creates the summary while this window still holds an unsaved new row
        // for the same admission.
        QVERIFY(t->insert("HIS_PHICCF4", {{"HOSPITALRECORDID", hospId}, {"CREATEDBY", ben},
                                          {"CREATEDDATETIME", QDateTime(QDate(2024, 3, 2), QTime(9, 30))},
                                          {"FEVER", "Y"}}) > 0);
        QVERIFY(rfa().setValue("HISTORYOFPRESENTILLNESS", "ANA'S HISTORY"));
        const SaveOutcome out = op->SaveExecute();
        QCOMPARE(out.status, SaveOutcome::Conflict);
        QVERIFY(out.change.createdMeanwhile);
        QCOMPARE(out.change.userName, QStringLiteral("DR. BEN CRUZ"));
        // The conflicting save inserted nothing, so no duplicate row exists.
        QCOMPARE(cf4Rows(), 1);

        // Overwriting updates the existing row instead of inserting one. A field the window never
        // set, FEVER, keeps its stored value, and the other user remains the creator.
        QVERIFY(op->overwriteSave().ok());
        QCOMPARE(cf4Rows(), 1);
        QCOMPARE(cf4("HISTORYOFPRESENTILLNESS").toString(), QStringLiteral("ANA'S HISTORY"));
        QCOMPARE(cf4("FEVER").toString(), QStringLiteral("Y"));
        QCOMPARE(cf4("CREATEDBY").toLongLong(), ben);
        QCOMPARE(cf4("UPDATEDBY").toLongLong(), ana);
    }

    void postingRefused_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<int>("status");
        // The title is empty for warnings and confirmations; the section prompt carries the
        // section's name.
        QTest::addColumn<QStringList>("messages"); // kind|title|text
        QTest::newRow("undischarged")
            << "undischarged" << int(PostOutcome::NotDischarged)
            << QStringList{"warning||Patient is not yet discharged! Cannot post CF4 at the moment."};
        QTest::newRow("incomplete section")
            << "incomplete" << int(PostOutcome::Incomplete)
            << QStringList{"section|REASON FOR ADMISSON|The following fields are required: \r\n\r\n*CHIEF COMPLAINT\r\n",
                           "warning||Pls. fill in all required fields! Cannot post CF4 at the moment."};
        QTest::newRow("declined")
            << "declined" << int(PostOutcome::Declined)
            << QStringList{"confirm||Note: No changes can be made after posting. Do you want to continue?"};
    }

    void postingRefused()
    {
        QFETCH(QString, refusal);
        QFETCH(int, status);
        QFETCH(QStringList, messages);
        storeCompleteSummary();
        openSummary();
        if (refusal == "undischarged")
            QVERIFY(t->exec("UPDATE HIS_HOSPITALRECORD SET DATETIMEDISCHARGED = NULL"));
        if (refusal == "incomplete") {
            QVERIFY(hosp().setValue("CHIEFCOMPLAINT", ""));
            QVERIFY(rfa().setValue("FEVER", "N")); // section 1 would fail too, but is never reached
        }
        if (refusal == "declined")
            prompter->answer(0);
        // This pending edit shows that a refused post saves nothing.
        QVERIFY(rfa().setValue("VITALRR", "24"));

        const PostOutcome out = op->PostExecute(true);
        QCOMPARE(int(out.status), status);
        // Every refusal reports the post box as unticked.
        QVERIFY(!out.boxChecked());
        QStringList log;
        for (const auto &m : prompter->log())
            log << m.kind + '|' + m.title + '|' + m.text;
        QCOMPARE(log, messages);
        // Nothing reached the database, and the edit is still there.
        QVERIFY(cf4("CF4POSTED").isNull());
        QVERIFY(cf4("UPDATEDBY").isNull());
        QCOMPARE(cf4("VITALRR").toString(), QStringLiteral("20"));
        QVERIFY(hospital("CF4POSTED").isNull());
        QCOMPARE(rfa().value("VITALRR").toString(), QStringLiteral("24"));
        QVERIFY(rfa().value("CF4POSTED").toString() != "Y");
        // A refusal never moves the window to another page.
        QVERIFY(pagesSet.isEmpty());
        // An unticked box does nothing at all.
        prompter->clear();
        // With the box unticked, posting returns at once without prompting.
        QCOMPARE(op->PostExecute(false).status, PostOutcome::NotChecked);
        QVERIFY(prompter->log().isEmpty());
    }

    void postingSucceeds_data()
    {
        QTest::addColumn<bool>("pharmacy");
        QTest::addColumn<int>("page");
        QTest::newRow("physician") << false << 0;
        // After posting, the window moves to page 5 for a user with pharmacy access and to page 0
        // otherwise.
        QTest::newRow("pharmacy access") << true << 5;
    }

    void postingSucceeds()
    {
        QFETCH(bool, pharmacy);
        QFETCH(int, page);
        anaPharmacy = pharmacy;
        storeCompleteSummary();
        openSummary();
        QVERIFY(rfa().setValue("VITALRR", "24"));
        // The snapshot is the stored CF4POSTED, so the success message can be tied to the posted
        // row.
        prompter->witness = [this] { return cf4("CF4POSTED").toString(); };

        const PostOutcome out = op->PostExecute(true);
        QCOMPARE(out.status, PostOutcome::Posted);
        QVERIFY(out.boxChecked());
        // A complete summary passes the section checks without any prompt, leaving only the
        // confirmation and the success message.
        QCOMPARE(kinds(), (QStringList{"confirm", "information"}));
        QCOMPARE(prompter->seen, QStringList{"Patient Clinical Summary has been posted successfully! @ Y"});
        QCOMPARE(cf4("CF4POSTED").toString(), QStringLiteral("Y"));
        QCOMPARE(cf4("CF4POSTEDBY").toLongLong(), ana);
        QVERIFY(!cf4("CF4POSTEDDATETIME").isNull());
        // Posting also writes the pending edit and the update stamp.
        QCOMPARE(cf4("VITALRR").toString(), QStringLiteral("24"));
        QCOMPARE(cf4("UPDATEDBY").toLongLong(), ana);
        // The hospital record carries the same three values at once.
        QCOMPARE(hospital("CF4POSTED").toString(), QStringLiteral("Y"));
        QCOMPARE(hospital("CF4POSTEDBY").toLongLong(), ana);
        // The hospital record and the summary share one posting time.
        QCOMPARE(hospital("CF4POSTEDDATETIME"), cf4("CF4POSTEDDATETIME"));
        QCOMPARE(pagesSet, QList<int>{page});
        // The page states are refreshed once after a successful post.
        QCOMPARE(pageStateRuns, 1);
        QVERIFY(summaryPosted(rfa()));
        // Posting again is refused, because the window's copy is already posted.
        QCOMPARE(op->PostExecute(true).status, PostOutcome::AlreadyPosted);
    }

    void postingWriteFailureLeavesItUnposted()
    {
        storeCompleteSummary();
        openSummary();
        // The trigger makes the hospital record's update fail after the confirmation has been
        // answered.
        QVERIFY(t->exec("CREATE TRIGGER fail BEFORE UPDATE ON HIS_HOSPITALRECORD "
                        "BEGIN SELECT RAISE(ABORT, 'no space'); END"));
        const PostOutcome out = op->PostExecute(true);
        QCOMPARE(out.status, PostOutcome::Failed);
        QCOMPARE(kinds(), (QStringList{"confirm", "error"}));
        QVERIFY(prompter->last().startsWith("The clinical summary could not be posted"));
        // The summary row is unchanged too, so the two tables' posting writes succeed or fail
        // together.
        QVERIFY(cf4("CF4POSTED").isNull());
        QVERIFY(cf4("UPDATEDBY").isNull());
        // The record in the window is not posted either, so no later save can post it unasked.
        QVERIFY(!summaryPosted(rfa()));
        QVERIFY(rfa().value("CF4POSTEDBY").isNull());
        QVERIFY(pagesSet.isEmpty());
        QVERIFY(t->exec("DROP TRIGGER fail"));
        // The later save writes the summary but leaves it unposted, as the assertion below
        // confirms.
        QVERIFY(op->SaveExecute().ok());
        QVERIFY(cf4("CF4POSTED").isNull());
    }

    void saveButton()
    {
        storeCompleteSummary();
        openSummary();
        QStringList calls;
        // The stub records the promptSaveDrugs flag seen at call time and raises its own message,
        // so the order of calls and messages can be checked.
        op->updateMedicineRecord = [&] {
            calls << QStringLiteral("medicines %1").arg(dm().promptSaveDrugs);
            prompter->information("Updating medicine record complete.");
            return Result::success();
        };
        // The stub records the report argument passed to saveForms.
        op->saveForms = [&](int report) { calls << QStringLiteral("forms %1").arg(report); };

        // Unposted: the medicine record with its messages, then the summary.
        op->prompt = false;
        QVERIFY(op->btnSaveClick().ok());
        // btnSaveClick leaves prompt set, although the test cleared it before the click.
        QVERIFY(op->prompt);
        // For an unposted summary, the medicine record is saved with its prompt flag on, and the
        // forms after it.
        QCOMPARE(calls, (QStringList{"medicines 1", "forms 1"}));
        // The flag is off again once the button's save is done.
        QVERIFY(!dm().promptSaveDrugs);
        QCOMPARE(prompter->texts(), (QStringList{"Updating medicine record complete.", "Updated successfully"}));
        // Kept so the posted save can be shown not to touch the summary row.
        const QVariant updatedAt = cf4("UPDATEDDATETIME");
        QVERIFY(!updatedAt.isNull());

        // Posted: only the referral record of the current page, and "Saved successfully".
        QVERIFY(t->exec("UPDATE HIS_PHICCF4 SET CF4POSTED = 'Y'"));
        openSummary();
        // An unsaved referral row for this admission, which the posted save must write.
        Dataset &form = dm().ds("qry_refForm");
        QVERIFY(form.setSlot("WHERE HOSPRECID = ?", {hospId}));
        QVERIFY(form.open());
        QVERIFY(form.append());
        QVERIFY(form.setValue("HOSPRECID", hospId));
        page = 13;
        int referralReloads = 0;
        op->reloadReferrals = [&] { ++referralReloads; };
        prompter->clear();
        calls.clear();
        QTest::qWait(5); // a later server time would show in UPDATEDDATETIME
        QVERIFY(op->btnSaveClick().ok());
        // A posted summary skips the medicine record and saves only the forms.
        QCOMPARE(calls, QStringList{"forms 1"});
        QCOMPARE(prompter->texts(), QStringList{"Saved successfully"});
        // The summary row keeps its earlier update time, so it was not written.
        QCOMPARE(cf4("UPDATEDDATETIME"), updatedAt);
        QCOMPARE(t->scalar("SELECT CREATEDBY FROM HIS_REFFERALFORM WHERE HOSPRECID = ?", {hospId}).toLongLong(), ana);
        // The referrals are reloaded once, after their row was inserted.
        QCOMPARE(referralReloads, 1);
    }

    void releaseRecordHolder()
    {
        openSummary();
        // This save claims the record for this user.
        QVERIFY(op->SaveExecute().ok());
        QCOMPARE(cf4("RECORDHOLDERID").toLongLong(), ana);
        // Another admission's summary that Ben holds stays held.
        const qint64 other = t->insert("HIS_HOSPITALRECORD", {{"LASTNAME", "SANTOS"}, {"CANCELLED", "N"}});
        QVERIFY(t->insert("HIS_PHICCF4", {{"HOSPITALRECORDID", other}, {"RECORDHOLDERID", ben},
                                          {"RECORDHOLDERNAME", "DR. BEN CRUZ"}}) > 0);

        QVERIFY(op->releaseRecordHolder(hospId));
        // All four holder columns are cleared.
        for (const char *col : {"RECORDHOLDERID", "RECORDHOLDERNAME", "RECORDHOLDERIP", "RECORDHOLDERTIME"})
            QVERIFY2(cf4(col).isNull(), col);
        QCOMPARE(t->scalar("SELECT RECORDHOLDERID FROM HIS_PHICCF4 WHERE HOSPITALRECORDID = ?", {other}).toLongLong(),
                 ben);
        QVERIFY(!cf4("CREATEDBY").isNull()); // nothing else touched

        // A failed write is reported to the caller.
        QVERIFY(op->SaveExecute().ok());
        QVERIFY(t->exec("CREATE TRIGGER fail BEFORE UPDATE ON HIS_PHICCF4 BEGIN SELECT RAISE(ABORT, 'locked'); END"));
        // The write error is returned to the caller with the database's text.
        const Result r = op->releaseRecordHolder(hospId);
        QVERIFY(!r.ok());
        QVERIFY(r.message().contains("locked"));
        // The failed release left the holder as it was.
        QCOMPARE(cf4("RECORDHOLDERID").toLongLong(), ana);
    }
};

// Runs each private slot in order, with init() before each one.
QTEST_MAIN(TestSavePost)
#include "tst_savepost.moc"
