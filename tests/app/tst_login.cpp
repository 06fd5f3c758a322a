// Signing in and changing one's password: the operation over a real database, and the two
// dialogs driven through their widgets.
#include "datamodule.h"
#include "fchangepassword.h"
#include "flogin.h"
#include "loginop.h"
#include "scriptedprompter.h"
#include "session.h"
#include "testdb.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace kiv;
using kiv::test::ScriptedPrompter;
using kiv::test::TestDb;

// Fixture for sign-in and password changes over a TestDb. init gives each test function, and each
// data row, a fresh database, session, prompter and LoginOperation seeded with the same accounts.
class TestLogin : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> t;
    std::unique_ptr<Session> session;
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<LoginOperation> op;
    // Maps each login to the row id its insert returned, so tests compare session and marker ids
    // against it.
    QHash<QString, qint64> ids;

    // The three right flags are QVariant so rows can hold "Y", "N", an empty string or null; the
    // account is active unless cancelled is given.
    void addUser(const QString &login, const QString &password, const QString &name, const QVariant &admin,
                 const QVariant &unpost, const QVariant &pharmacy, const QString &cancelled = QStringLiteral("N"))
    {
        ids[login] = t->insert(QStringLiteral("USERADMIN"),
                               {{"LOGINNAME", login}, {"LOGINPASSWORD", password}, {"NAME", name},
                                {"ADMINISTRATOR", admin}, {"UNPOSTKIV", unpost}, {"PHARMACYACCESS", pharmacy},
                                {"CANCELLED", cancelled}});
    }
    DataModule &dm() { return t->dm(); }
    QString storedPassword(const QString &login)
    {
        // Reads the stored password of one account by its id through a bound parameter, trimmed of
        // surrounding blanks before comparison.
        return t->scalar("SELECT LOGINPASSWORD FROM USERADMIN WHERE ID = ?", {ids.value(login)}).toString().trimmed();
    }
    // The signed-in marker: the rows of tb_TempID as "TYPE:ID".
    QStringList marker()
    {
        Dataset &m = dm().ds("tb_TempID");
        QStringList out;
        // A closed tb_TempID means no marker, so the result is an empty list rather than a read of
        // a closed dataset.
        if (!m.isOpen())
            return out;
        for (int r = 0; r < m.recordCount(); ++r)
            out << m.rowValue(r, "TYPE").toString() + ':' + m.rowValue(r, "ID").toString();
        return out;
    }

private slots:
    void init()
    {
        t = std::make_unique<TestDb>();
        session = std::make_unique<Session>();
        prompter = std::make_unique<ScriptedPrompter>();
        op = std::make_unique<LoginOperation>(dm(), *session, *prompter);
        ids.clear();
        // Accounts cover every right set to Y, to N, to empty and to null, a cancelled account,
        // and quotes in both login and password.
        addUser("ann", "pw-ann", "ANN ADMIN", "Y", "Y", "Y");
        addUser("bob", "pw-bob", "BOB PLAIN", "N", "N", "N");
        addUser("cy", "pw-cy", "CY EMPTY", "", "", "");
        addUser("dee", "pw-dee", "DEE NULL", QVariant(), QVariant(), QVariant());
        addUser("old", "pw-old", "OLD GONE", "Y", "Y", "Y", "Y");
        addUser("o'neil", "pa'ss", "O'NEIL", "N", "Y", "N");
    }
    void cleanup()
    {
        // The operation goes first, before the session and prompter it was built with, and the
        // database goes last because dm() belongs to it.
        op.reset();
        prompter.reset();
        session.reset();
        t.reset();
    }

    void signInFillsTheState_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("unpost");
        QTest::addColumn<bool>("pharmacy");
        // Only "Y" reads as a granted right; "N", empty and null all read as false, as the last
        // column shows for each row.
        QTest::newRow("all Y") << "ann" << "pw-ann" << "ANN ADMIN" << true << true << true;
        QTest::newRow("all N") << "bob" << "pw-bob" << "BOB PLAIN" << false << false << false;
        QTest::newRow("all empty") << "cy" << "pw-cy" << "CY EMPTY" << false << false << false;
        QTest::newRow("all null") << "dee" << "pw-dee" << "DEE NULL" << false << false << false;
        QTest::newRow("quote in name and password") << "o'neil" << "pa'ss" << "O'NEIL" << false << true << false;
    }
    void signInFillsTheState()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        // Someone else first, with every right: the new sign-in replaces all of it.
        QVERIFY(op->login("ann", "pw-ann"));
        // The first sign-in grants every right, so each false expected below proves the second
        // sign-in reset it rather than left it.
        QVERIFY(op->login(login, password));
        QVERIFY(prompter->log().isEmpty());
        QVERIFY(session->signedIn());
        QCOMPARE(session->userid(), ids.value(login));
        QTEST(session->username(), "name");
        QTEST(session->administrator(), "admin");
        QTEST(session->unpostKiv(), "unpost");
        // postCF4 on the data module follows the unpost right, and pharmacyLoc follows pharmacy
        // access.
        QTEST(dm().postCF4, "unpost");
        QTEST(session->pharmacyAccess(), "pharmacy");
        QTEST(dm().pharmacyLoc, "pharmacy");
        // The marker holds exactly one row, D followed by the signed-in account's id.
        QCOMPARE(marker(), QStringList{"D:" + QString::number(ids.value(login))});
    }

    // A physician's account is joined with each of the physician's fee records: the sign-in uses
    // the first row and reads no more than it.
    void physicianWithManyFeeRecordsSignsInFromOneRow()
    {
        // One physician with three fee records: the join yields three rows for this account, yet
        // brw_User must hold one, with the job title taken from a fee record.
        const qint64 doc = t->insert("HIS_PHYSICIANSLIST", {{"NAME", "DR MANY"}, {"CANCELLED", "N"}});
        const qint64 id = t->insert("USERADMIN", {{"LOGINNAME", "many"}, {"LOGINPASSWORD", "pw"}, {"NAME", "DR MANY"},
                                                  {"PFID", doc}, {"UNPOSTKIV", "Y"}, {"CANCELLED", "N"}});
        for (int k = 0; k < 3; ++k)
            QVERIFY(t->insert("HIS_PFRECORD", {{"PHYSICIANSLISTID", doc}, {"DRNAME", "DR MANY"}, {"JOBTITLEID", 7}}) > 0);
        QVERIFY(op->login("many", "pw"));
        QVERIFY(prompter->log().isEmpty());
        QCOMPARE(session->userid(), id);
        QVERIFY(session->unpostKiv());
        const Dataset &user = dm().ds("brw_User");
        QCOMPARE(user.recordCount(), 1);
        QCOMPARE(user.value("JOBTITLEID").toInt(), 7);
    }

    void failedSignInKeepsTheUserButClearsPharmacyAccess_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        // Login names are matched in their exact case, a cancelled account is refused, and quotes
        // in the input match literally instead of widening the query.
        QTest::newRow("wrong password") << "ann" << "pw-bob";
        QTest::newRow("name in other case") << "ANN" << "pw-ann";
        QTest::newRow("unknown user") << "zed" << "pw-ann";
        QTest::newRow("empty fields") << "" << "";
        QTest::newRow("cancelled account") << "old" << "pw-old";
        QTest::newRow("quote injection") << "x' or '1'='1" << "x' or '1'='1";
    }
    void failedSignInKeepsTheUserButClearsPharmacyAccess()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        // A successful sign-in first, so the checks after the failure show what it keeps and what
        // it clears.
        QVERIFY(op->login("ann", "pw-ann"));
        QVERIFY(dm().pharmacyLoc);
        // Counts Session::changed from here on; zero afterwards means the failed attempt left the
        // session untouched.
        QSignalSpy changed(session.get(), &Session::changed);

        QVERIFY(!op->login(login, password));
        QCOMPARE(prompter->log().size(), 1);
        QCOMPARE(prompter->log().first().kind, QStringLiteral("information"));
        QCOMPARE(prompter->last(), QStringLiteral("Please try again. User Name and Password are case sensitive."));
        // The failure clears pharmacyLoc, while the name, postCF4 and the marker still belong to
        // the earlier user.
        QVERIFY(!dm().pharmacyLoc);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(session->username(), QStringLiteral("ANN ADMIN"));
        QVERIFY(dm().postCF4);
        QCOMPARE(marker(), QStringList{"D:" + QString::number(ids.value("ann"))});
    }

    // A cancelled account cannot sign in, but the password check before a change does not look
    // at CANCELLED, so its owner can still change the password.
    void cancelledAccountCanChangeItsPassword()
    {
        QVERIFY(!op->login("old", "pw-old"));
        // Cleared so the checks below see only the messages of the password change.
        prompter->clear();
        QVERIFY(op->checkPasswordOwner("old", "pw-old"));
        QVERIFY(prompter->log().isEmpty());
        // changePassword writes to the account accepted by the last checkPasswordOwner; the other
        // account's password is untouched.
        QVERIFY(op->changePassword("new-old"));
        QCOMPARE(prompter->texts(), QStringList{"You have successfully changed your password."});
        QCOMPARE(storedPassword("old"), QStringLiteral("new-old"));
        QCOMPARE(storedPassword("ann"), QStringLiteral("pw-ann"));
    }

    void passwordCheckRefusesAWrongPair_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong password") << "bob" << "pw-ann";
        QTest::newRow("quote injection") << "x' or '1'='1" << "x' or '1'='1";
    }
    void passwordCheckRefusesAWrongPair()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        // A wrong pair, including one made of quotes, gives one information message.
        QVERIFY(!op->checkPasswordOwner(login, password));
        QCOMPARE(prompter->texts(), QStringList{"User and password not valid."});
        QCOMPARE(prompter->log().first().kind, QStringLiteral("information"));
        // Nothing to change without a successful check.
        prompter->clear();
        // Without a successful check, changePassword fails and reports no success.
        QVERIFY(!op->changePassword("whatever"));
        QVERIFY(!prompter->texts().contains("You have successfully changed your password."));
        QCOMPARE(storedPassword("bob"), QStringLiteral("pw-bob"));
    }

    void quotedNameChangesItsPassword()
    {
        // Quotes in the login, old and new passwords are stored and matched literally, and the new
        // password then signs in.
        QVERIFY(op->checkPasswordOwner("o'neil", "pa'ss"));
        QVERIFY(op->changePassword("n'ew"));
        QCOMPARE(storedPassword("o'neil"), QStringLiteral("n'ew"));
        QVERIFY(op->login("o'neil", "n'ew"));
    }

    void overlongPasswordIsRefused()
    {
        QCOMPARE(LoginOperation::passwordMaxLength(), 10);
        QVERIFY(op->checkPasswordOwner("bob", "pw-bob"));
        // Eleven characters, one over the limit of 10: one warning naming the limit, no pending
        // update left in qry_User, and the stored password kept.
        QVERIFY(!op->changePassword("12345678901"));
        QCOMPARE(prompter->log().size(), 1);
        QCOMPARE(prompter->log().first().kind, QStringLiteral("warning"));
        QVERIFY(prompter->last().contains("10 characters"));
        QVERIFY(!dm().ds("qry_User").hasPendingUpdates());
        QCOMPARE(storedPassword("bob"), QStringLiteral("pw-bob"));
        // Ten characters fit.
        QVERIFY(op->changePassword("1234567890"));
        QCOMPARE(storedPassword("bob"), QStringLiteral("1234567890"));
    }

    void failedWriteIsReportedAndNotCalledASuccess()
    {
        // A SQLite trigger aborts any update of LOGINPASSWORD, so the write fails inside the
        // database after the check has passed.
        QVERIFY(t->exec("CREATE TRIGGER no_password_change BEFORE UPDATE OF LOGINPASSWORD ON USERADMIN "
                        "BEGIN SELECT RAISE(ABORT, 'passwords are locked'); END"));
        QVERIFY(op->checkPasswordOwner("bob", "pw-bob"));
        QVERIFY(!op->changePassword("new-bob"));
        QCOMPARE(prompter->log().size(), 1);
        QCOMPARE(prompter->log().first().kind, QStringLiteral("error"));
        // The error text carries the database's own message but never the new password, and the
        // pending update is discarded.
        QVERIFY(prompter->last().contains("not changed"));
        QVERIFY(prompter->last().contains("passwords are locked"));
        QVERIFY(!prompter->last().contains("new-bob"));
        QCOMPARE(storedPassword("bob"), QStringLiteral("pw-bob"));
        QVERIFY(!dm().ds("qry_User").hasPendingUpdates());
    }

    // --- The dialogs

    void loginDialogKeys()
    {
        Tf_ChangePassword change(*prompter);
        // The login dialog is given the change dialog it opens on F3.
        Tf_Login dlg(dm(), *session, *prompter, &change);
        dlg.setWindowTitle("login");
        auto *user = dlg.findChild<QLineEdit *>("edit_username");
        auto *password = dlg.findChild<QLineEdit *>("edit_password");
        auto *button = dlg.findChild<QPushButton *>("cxButtonSave");
        QVERIFY(user && password && button);
        QCOMPARE(button->text(), QStringLiteral("&Login"));
        QCOMPARE(user->maxLength(), 10);

        dlg.show();
        // Waits until the window is active so the focus checks below reflect real keyboard focus.
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QVERIFY(user->hasFocus());
        QTest::keyClicks(user, "bob");
        // Enter in the user name with an empty password only moves on.
        QTest::keyClick(user, Qt::Key_Return);
        QVERIFY(password->hasFocus());
        QVERIFY(dlg.isVisible());
        QVERIFY(prompter->log().isEmpty());
        QVERIFY(!session->signedIn());

        QTest::keyClicks(password, "pw-bob");
        // Six characters typed show as six bullets, U+2022.
        QCOMPARE(password->displayText(), QString(6, QChar(0x2022)));
        // A wrong password keeps the dialog open and goes back to the user name.
        QTest::keyClicks(password, "x");
        QTest::keyClick(password, Qt::Key_Return);
        QVERIFY(dlg.isVisible());
        QCOMPARE(prompter->last(), QStringLiteral("Please try again. User Name and Password are case sensitive."));
        QVERIFY(user->hasFocus());

        // Backspace removes the extra x, leaving the right password, and Enter then signs in,
        // accepts and hides the dialog.
        QTest::keyClick(password, Qt::Key_Backspace);
        QTest::keyClick(password, Qt::Key_Return);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(session->username(), QStringLiteral("BOB PLAIN"));
    }

    // Closing by the frame signs in with a valid pair and ends in Rejected (the program ends)
    // with anything else; every showing starts empty.
    void closingTheLoginDialogSignsInOrFails()
    {
        Tf_ChangePassword change(*prompter);
        Tf_Login dlg(dm(), *session, *prompter, &change);
        auto *user = dlg.findChild<QLineEdit *>("edit_username");
        auto *password = dlg.findChild<QLineEdit *>("edit_password");
        dlg.show();
        user->setText("cy");
        password->setText("pw-cy");
        // Closing by the frame with a valid pair signs in and ends Accepted with no message.
        QVERIFY(dlg.close());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(session->username(), QStringLiteral("CY EMPTY"));
        QVERIFY(prompter->log().isEmpty());

        dlg.show();
        // Each new showing starts with both fields empty.
        QVERIFY(user->text().isEmpty() && password->text().isEmpty());
        user->setText("cy");
        password->setText("wrong");
        QVERIFY(dlg.close());
        // An invalid pair on close ends Rejected after one message, and the session keeps the user
        // signed in before.
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(prompter->texts(), QStringList{"Please try again. User Name and Password are case sensitive."});
        QCOMPARE(session->username(), QStringLiteral("CY EMPTY"));
    }

    // F3 in the password field: check, the change dialog (answered while it is modal), the write.
    void f3ChangesThePassword()
    {
        Tf_ChangePassword change(*prompter);
        Tf_Login dlg(dm(), *session, *prompter, &change);
        auto *user = dlg.findChild<QLineEdit *>("edit_username");
        auto *password = dlg.findChild<QLineEdit *>("edit_password");
        dlg.show();
        user->setText("bob");
        password->setText("pw-bob");
        QString title;
        // F3 opens the change dialog modally, so keyClick does not return until it closes; a
        // zero-delay timer runs inside that dialog's event loop, fills both fields with the same
        // new password and presses Enter.
        QTimer::singleShot(0, &change, [&] {
            title = change.windowTitle();
            change.findChild<QLineEdit *>("cxTextEdit1")->setText("new-bob");
            auto *confirm = change.findChild<QLineEdit *>("cxTextEdit2");
            confirm->setText("new-bob");
            QTest::keyClick(confirm, Qt::Key_Return);
        });
        QTest::keyClick(password, Qt::Key_F3);
        QCOMPARE(title, QStringLiteral("Change your password"));
        QCOMPARE(prompter->texts(), QStringList{"You have successfully changed your password."});
        QCOMPARE(storedPassword("bob"), QStringLiteral("new-bob"));
        // After the change the login dialog stays open, keeps the user name, and nobody is signed
        // in.
        QVERIFY(dlg.isVisible());
        QCOMPARE(user->text(), QStringLiteral("bob"));
        QVERIFY(!session->signedIn());
    }

    // The button is enabled only when both fields hold the same non-empty text; a mismatch is
    // reported only when focus leaves the confirmation field.
    void changePasswordButtonRule()
    {
        Tf_ChangePassword dlg(*prompter);
        auto *first = dlg.findChild<QLineEdit *>("cxTextEdit1");
        auto *confirm = dlg.findChild<QLineEdit *>("cxTextEdit2");
        auto *button = dlg.findChild<QPushButton *>("cxButton1");
        QVERIFY(first && confirm && button);
        QCOMPARE(button->text(), QStringLiteral("&Change Password"));
        QCOMPARE(first->maxLength(), 10);
        QCOMPARE(confirm->maxLength(), 10);
        QCOMPARE(first->echoMode(), QLineEdit::Password);
        QCOMPARE(confirm->echoMode(), QLineEdit::Password);

        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QVERIFY(!button->isEnabled());
        QTest::keyClicks(first, "abc");
        // setFocus with TabFocusReason stands in for tabbing out of the field, which is when the
        // rule is checked.
        confirm->setFocus(Qt::TabFocusReason);
        QVERIFY(!button->isEnabled());
        QVERIFY(prompter->log().isEmpty());
        QTest::keyClicks(confirm, "abc");
        first->setFocus(Qt::TabFocusReason);
        QVERIFY(button->isEnabled());
        QVERIFY(prompter->log().isEmpty());

        // Changing the first field and leaving it: disabled, no message.
        QTest::keyClick(first, Qt::Key_Backspace);
        QTest::keyClicks(first, "d");
        confirm->setFocus(Qt::TabFocusReason);
        // Leaving the first field after a change disables the button without a message.
        QVERIFY(!button->isEnabled());
        QVERIFY(prompter->log().isEmpty());

        // Leaving the confirmation with a mismatch: the message.
        first->setFocus(Qt::TabFocusReason);
        QCOMPARE(prompter->texts(), QStringList{"Confirm password does not match. Please enter again."});
        QVERIFY(!button->isEnabled());

        // Enter with a mismatch does not close the dialog either.
        QTest::keyClick(confirm, Qt::Key_Return);
        QVERIFY(dlg.isVisible());
        // The Enter with a mismatch adds a second message and the dialog stays open.
        QCOMPARE(prompter->log().size(), 2);
    }
};

// A full application object is needed here because the dialogs are shown and given focus.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
