// Unposting a clinical summary: the operation over a real database (refusals, the two writes in
// one transaction, a failing second write) and the remarks dialog driven through its widgets.
#include "datamodule.h"
#include "funpostremarks.h"
#include "scriptedprompter.h"
#include "session.h"
#include "testdb.h"
#include "unpost.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace kiv;
using kiv::test::ScriptedPrompter;
using kiv::test::TestDb;

// Test fixture that init rebuilds for every test function and cleanup tears down. The remarks
// dialog is replaced by a lambda that records each title it is asked with and returns the answers
// the test set. The real dialog is used only in the last two tests.
class TestUnpost : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> t;
    std::unique_ptr<Session> session;
    std::unique_ptr<ScriptedPrompter> prompter;
    // Built from the database's data module, the session and the prompter; cleanup resets it
    // before any of them.
    std::unique_ptr<UnpostOperation> op;
    // Three admissions from init: both flags "Y", a summary still "N", and no summary with a null
    // hospital flag.
    qint64 posted = 0, draft = 0, bare = 0; // hospital record IDs
    // A fixed time written into every posting column, so that state() snapshots compare against a
    // known value.
    const QDateTime postedAt{QDate(2024, 3, 4), QTime(10, 30)};
    // What the remarks dialog answers, and what it was asked.
    bool answerUnpost = true;
    QString answerRemarks;
    // Gets one entry per dialog request, so its size shows whether the operation got as far as
    // asking.
    QStringList askedTitles;
    // Counts calls of the after-unpost callback; a successful unposting must raise it by exactly
    // one and a refusal must leave it at zero.
    int refreshes = 0;

    // Only a "Y" flag gets poster 5 and postedAt, so the draft and bare records keep null poster
    // columns.
    qint64 addAdmission(const QString &last, const QVariant &postedFlag)
    {
        QVariantMap v{{"LASTNAME", last}, {"FIRSTNAME", "JUAN"}, {"MIDDLENAME", "SANTOS"}, {"ADMISSIONTYPE", "IPD"},
                      {"CF4POSTED", postedFlag}};
        if (postedFlag == QVariant("Y")) {
            v["CF4POSTEDBY"] = 5;
            v["CF4POSTEDDATETIME"] = postedAt;
        }
        return t->insert("HIS_HOSPITALRECORD", v);
    }
    // Every summary row carries poster 5, postedAt and "earlier remarks", even a draft, so a
    // refusal can be seen to leave the old remarks in place.
    void addSummary(qint64 hospitalRecordId, const QString &postedFlag)
    {
        QVERIFY(t->insert("HIS_PHICCF4", {{"HOSPITALRECORDID", hospitalRecordId}, {"CF4POSTED", postedFlag},
                                         {"CF4POSTEDBY", 5}, {"CF4POSTEDDATETIME", postedAt},
                                         {"UNPOSTREMARKS", "earlier remarks"}})
                > 0);
    }
    // The posting state of an admission in both tables: summary flag, remarks, summary poster,
    // hospital flag, hospital poster, hospital posting time.
    QVariantList state(qint64 id)
    {
        // Turns any null result into an invalid QVariant, so a null column of any type compares
        // equal to the QVariant() entries in the expected lists.
        auto read = [&](const QString &sql) {
            const QVariant v = t->scalar(sql, {id});
            return v.isNull() ? QVariant() : v;
        };
        auto cf4 = [&](const char *col) {
            return read(QStringLiteral("SELECT %1 FROM HIS_PHICCF4 WHERE HOSPITALRECORDID = ?").arg(col));
        };
        auto hosp = [&](const char *col) {
            return read(QStringLiteral("SELECT %1 FROM HIS_HOSPITALRECORD WHERE ID = ?").arg(col));
        };
        // The order is fixed by the tests: value(1) is the remarks and value(3) is the hospital
        // flag.
        return {cf4("CF4POSTED"), cf4("UNPOSTREMARKS"), cf4("CF4POSTEDBY"), hosp("CF4POSTED"), hosp("CF4POSTEDBY"),
                hosp("CF4POSTEDDATETIME")};
    }

private slots:
    void init()
    {
        t = std::make_unique<TestDb>();
        posted = addAdmission("DELA CRUZ", "Y");
        addSummary(posted, "Y");
        draft = addAdmission("DRAFTED", "N");
        addSummary(draft, "N");
        bare = addAdmission("NOSUMMARY", QVariant());
        session = std::make_unique<Session>();
        // The default session is the one the tests treat as holding the posting right;
        // refusalsChangeNothing signs in a different user to take that right away.
        session->signIn(5, "JOSE SANTOS", false, true, false);
        prompter = std::make_unique<ScriptedPrompter>();
        op = std::make_unique<UnpostOperation>(t->dm(), *session, *prompter);
        answerUnpost = true;
        answerRemarks = "wrong discharge date";
        askedTitles.clear();
        refreshes = 0;
        // Tests change answerUnpost and answerRemarks before calling unpost, which steers the
        // dialog outcome without showing any window.
        op->setRemarksAsker([this](const QString &title, QString *remarks) {
            askedTitles << title;
            *remarks = answerRemarks;
            return answerUnpost;
        });
        op->setAfterUnpost([this] { ++refreshes; });
    }
    // The operation goes first, before the session, prompter and database it was built from.
    void cleanup()
    {
        op.reset();
        prompter.reset();
        session.reset();
        t.reset();
    }

    // Both rows must be stored exactly as typed: blanks and a trailing newline are not trimmed,
    // and 500 characters is accepted while 501 is refused in refusalsChangeNothing.
    void unpostsBothRows_data()
    {
        QTest::addColumn<QString>("remarks");
        QTest::newRow("blanks and line breaks kept") << "  re-check the vitals\n";
        QTest::newRow("exactly the column's width") << QString(500, 'r');
    }
    void unpostsBothRows()
    {
        QFETCH(QString, remarks);
        answerRemarks = remarks;
        QVERIFY(op->unpost(posted));
        // The title is "(IPD) <id>-LAST, FIRST MIDDLE", for example "(IPD) 1-DELA CRUZ, JUAN
        // SANTOS" when the record's ID is 1.
        QCOMPARE(askedTitles, QStringList{"(IPD) " + QString::number(posted) + "-DELA CRUZ, JUAN SANTOS"});
        QCOMPARE(prompter->log().size(), 1);
        QCOMPARE(prompter->log().first().kind, QStringLiteral("information"));
        QCOMPARE(prompter->last(), QStringLiteral("Record has been unposted successfully!"));
        QCOMPARE(refreshes, 1);
        // The remarks replace the earlier ones, as typed; the summary keeps its poster; the
        // hospital record's posting columns are emptied.
        QCOMPARE(state(posted), QVariantList({"N", remarks, 5, "N", QVariant(), QVariant()}));
        // After the commit, neither dataset that the two writes went through may keep pending
        // updates.
        QVERIFY(!t->dm().ds("qry_RFA").hasPendingUpdates());
        QVERIFY(!t->dm().ds("qry_PatRec").hasPendingUpdates());

        // A second unposting finds nothing posted.
        prompter->clear();
        // The summary flag is now "N", so the operation refuses before asking and does not call
        // the callback.
        QVERIFY(!op->unpost(posted));
        QCOMPARE(prompter->texts(), QStringList{"Record is still unposted!"});
        QCOMPARE(refreshes, 1);
    }

    // The "asked" column shows where each check sits: the flag and the right are checked before
    // the dialog, while the answer, blank remarks and length are checked after it.
    void refusalsChangeNothing_data()
    {
        QTest::addColumn<QString>("which");   // posted, draft or bare
        QTest::addColumn<bool>("right");      // the user's posting right
        QTest::addColumn<bool>("unpost");     // the dialog's answer
        QTest::addColumn<QString>("remarks");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message"); // empty: no message at all
        QTest::newRow("draft summary") << "draft" << true << true << "x" << false << "information"
                                       << "Record is still unposted!";
        QTest::newRow("no summary") << "bare" << true << true << "x" << false << "information"
                                    << "Record is still unposted!";
        QTest::newRow("no posting right") << "posted" << false << true << "x" << false << "warning"
                                          << UnpostOperation::noRightText();
        // An empty kind and message mean the prompter must get no message at all.
        QTest::newRow("dialog closed") << "posted" << true << false << "x" << true << "" << "";
        // Remarks made only of spaces, tabs and newlines count as blank, although blanks around
        // real text are kept.
        QTest::newRow("blank remarks") << "posted" << true << true << " \n\t  \n" << true << "warning"
                                       << "Remarks cannot be empty!";
        QTest::newRow("remarks too long") << "posted" << true << true << QString(501, 'r') << true << "warning"
                                          << UnpostOperation::tooLongText(501);
    }
    void refusalsChangeNothing()
    {
        QFETCH(QString, which);
        QFETCH(bool, right);
        QFETCH(bool, unpost);
        QFETCH(QString, remarks);
        QFETCH(bool, asked);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        const qint64 id = which == "posted" ? posted : which == "draft" ? draft : bare;
        // Signing in as user 6 replaces the session user and removes the posting right.
        if (!right)
            session->signIn(6, "NURSE", true, false, true);
        answerUnpost = unpost;
        answerRemarks = remarks;
        const QVariantList before = state(id);

        QVERIFY(!op->unpost(id));
        QCOMPARE(askedTitles.size(), asked ? 1 : 0);
        if (message.isEmpty()) {
            QVERIFY(prompter->log().isEmpty());
        } else {
            QCOMPARE(prompter->texts(), QStringList{message});
            QCOMPARE(prompter->log().first().kind, kind);
        }
        QCOMPARE(state(id), before);
        QCOMPARE(refreshes, 0);
        QVERIFY(!t->dm().ds("qry_RFA").hasPendingUpdates());
        // A refusal must not leave the dataset stuck in Edit state, where a later operation would
        // find it mid-edit.
        QVERIFY(t->dm().ds("qry_RFA").state() != DatasetState::Edit);
    }

    // The hospital record's copy cannot be written: the summary stays posted with its earlier
    // remarks, the user is told, and nothing claims success.
    void failingSecondWriteLeavesEverythingPosted()
    {
        // This SQLite trigger aborts every update of the hospital table, so the summary write can
        // succeed but the second write fails. The summary then still reading "Y" shows that the
        // first write was rolled back with it.
        QVERIFY(t->exec("CREATE TRIGGER hospital_record_locked BEFORE UPDATE ON HIS_HOSPITALRECORD "
                        "BEGIN SELECT RAISE(ABORT, 'hospital record is locked'); END"));
        const QVariantList before = state(posted);
        QVERIFY(!op->unpost(posted));
        QCOMPARE(prompter->log().size(), 1);
        QCOMPARE(prompter->log().first().kind, QStringLiteral("error"));
        // The error text starts with a fixed sentence and then carries the database's own message.
        QVERIFY(prompter->last().startsWith("The record could not be unposted; it is still posted."));
        QVERIFY(prompter->last().contains("hospital record is locked"));
        QVERIFY(!prompter->texts().contains("Record has been unposted successfully!"));
        QCOMPARE(refreshes, 0);
        QCOMPARE(state(posted), before);
        QCOMPARE(before.first(), QVariant("Y"));
        QVERIFY(!t->dm().ds("qry_RFA").hasPendingUpdates());
        QVERIFY(!t->dm().ds("qry_PatRec").hasPendingUpdates());

        // Once the record can be written again, the same unposting goes through.
        QVERIFY(t->exec("DROP TRIGGER hospital_record_locked"));
        prompter->clear();
        QVERIFY(op->unpost(posted));
        QCOMPARE(state(posted).value(3), QVariant("N"));
    }

    void summaryWithoutHospitalRecordStillUnposts()
    {
        // No hospital record has ID 9999, so only the summary is unposted and the title falls back
        // to the bare ID.
        addSummary(9999, "Y");
        QVERIFY(op->unpost(9999));
        QCOMPARE(prompter->texts(), QStringList{"Record has been unposted successfully!"});
        QCOMPARE(t->scalar("SELECT CF4POSTED FROM HIS_PHICCF4 WHERE HOSPITALRECORDID = 9999"), QVariant("N"));
        QCOMPARE(askedTitles, QStringList{"9999"});
    }

    // ---- The real dialog

    void remarksDialogAsksAndRefusesOverlongText()
    {
        // The asker is pointed at the real dialog, built from the same data module, session and
        // prompter.
        Tf_UnpostRemarks dialog(t->dm(), *session, *prompter);
        op->setRemarksAsker([&dialog](const QString &title, QString *remarks) { return dialog.ask(title, remarks); });
        auto *memo = dialog.findChild<QPlainTextEdit *>("cxMemo1");
        // Text left in the memo beforehand must be cleared by ask, which is why shownText is
        // expected to be empty.
        memo->setPlainText("left over from last time");
        QString shownTitle, shownText;
        bool stayedOpen = false;
        // A zero-delay timer fires on the next pass of an event loop; the test relies on the
        // dialog being open by then, so the lambda drives the shown dialog.
        QTimer::singleShot(0, &dialog, [&] {
            shownTitle = dialog.windowTitle();
            shownText = memo->toPlainText();
            // 501 characters, one over the 500 limit: clicking OK must warn and keep the dialog
            // open.
            memo->setPlainText(QString(501, 'x'));
            QTest::mouseClick(dialog.findChild<QPushButton *>("cxButton1"), Qt::LeftButton);
            stayedOpen = dialog.isVisible();
            memo->setPlainText(QString());
            memo->setFocus();
            // Typed through key events, so the leading space reaches the stored remarks unchanged.
            QTest::keyClicks(memo, " typed reason");
            QTest::mouseClick(dialog.findChild<QPushButton *>("cxButton1"), Qt::LeftButton);
            // Rejecting whatever is still open keeps a dialog that failed to close from blocking
            // the test.
            if (dialog.isVisible())
                dialog.reject();
        });
        QVERIFY(op->unpost(posted));
        QCOMPARE(shownTitle, "(IPD) " + QString::number(posted) + "-DELA CRUZ, JUAN SANTOS");
        QCOMPARE(shownText, QString());
        QVERIFY(stayedOpen);
        QCOMPARE(prompter->log().first().kind, QStringLiteral("warning"));
        QVERIFY(prompter->log().first().text.contains("500"));
        QCOMPARE(prompter->last(), QStringLiteral("Record has been unposted successfully!"));
        QCOMPARE(state(posted).value(1), QVariant(" typed reason"));
    }

    void remarksDialogCloseButtonCancels()
    {
        // The close button must cancel even after text was typed: no message and no change to
        // either table.
        Tf_UnpostRemarks dialog(t->dm(), *session, *prompter);
        op->setRemarksAsker([&dialog](const QString &title, QString *remarks) { return dialog.ask(title, remarks); });
        const QVariantList before = state(posted);
        QTimer::singleShot(0, &dialog, [&] {
            QTest::keyClicks(dialog.findChild<QPlainTextEdit *>("cxMemo1"), "never mind");
            QTest::mouseClick(dialog.findChild<QPushButton *>("cxButton2"), Qt::LeftButton);
            if (dialog.isVisible())
                dialog.reject();
        });
        QVERIFY(!op->unpost(posted));
        QVERIFY(prompter->log().isEmpty());
        QCOMPARE(state(posted), before);
    }
};

// Generates the main function that runs the test slots in declaration order, with init and cleanup
// around each one.
QTEST_MAIN(TestUnpost)
#include "tst_unpost.moc"
