// User administration: the operation over a real database (add, edit, close, refusals, search,
// rights) and the users window with its credentials dialog driven through their widgets.
#include "datamodule.h"
#include "datasetmodel.h"
#include "fusers.h"
#include "fusertemp.h"
#include "scriptedprompter.h"
#include "session.h"
#include "testdb.h"
#include "usersop.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace kiv;
using kiv::test::ScriptedPrompter;
using kiv::test::TestDb;

// init gives every test the same seeded database, signed-in session and opened operation.
class TestUsers : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> t;
    // Signed in as ADMIN with the first flag set. The rights tests show that a session without it
    // is refused.
    std::unique_ptr<Session> session;
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<UsersOperation> op;
    // Login to row id, filled by addUser and cleared in init.
    QHash<QString, qint64> ids;
    qint64 drCruz = 0, drReyes = 0;

    DataModule &dm() { return t->dm(); }
    // The dataset the operation lists, edits and searches; tests read its rows and current record
    // directly.
    Dataset &users() { return dm().ds("qry_User"); }

    // Defaults first, then any override from more. The password is "pw-" plus the login, and the
    // created fields use a fixed creator 1 and a fixed time, so a test can see whether an edit
    // touches them. Returns the new id and stores it under the login.
    qint64 addUser(const QString &login, const QString &name, const QVariantMap &more = {})
    {
        QVariantMap v{{"LOGINNAME", login}, {"LOGINPASSWORD", "pw-" + login}, {"NAME", name}, {"CANCELLED", "N"},
                      {"CREATEDBY", 1}, {"CREATEDDATETIME", QDateTime(QDate(2023, 1, 2), QTime(8, 0))}};
        for (auto it = more.begin(); it != more.end(); ++it)
            v[it.key()] = it.value();
        return ids[login] = t->insert("USERADMIN", v);
    }
    // Every column of one USERADMIN row, to see that nothing changed.
    QVariantList snapshot(qint64 id)
    {
        // Values in table column order. An empty list if the row is gone, so a before/after
        // comparison catches any column that changed.
        QSqlQuery q(t->db().handle());
        q.prepare("SELECT * FROM USERADMIN WHERE ID = ?");
        q.addBindValue(id);
        QVariantList out;
        if (q.exec() && q.next())
            for (int i = 0; i < q.record().count(); ++i)
                out << q.value(i);
        return out;
    }
    QVariant column(const QString &col, qint64 id)
    {
        // The column name is pasted into the SQL; only fixed names from these tests are passed.
        return t->scalar("SELECT " + col + " FROM USERADMIN WHERE ID = ?", {id});
    }
    // Counts cancelled rows too, so any insert or delete changes it.
    int accountCount() { return t->scalar("SELECT COUNT(*) FROM USERADMIN").toInt(); }
    // The editor of the windowless tests: writes the given fields to the row, then saves.
    UsersOperation::Editor typing(const QVariantMap &fields, bool save = true)
    {
        return [this, fields, save] {
            for (auto it = fields.begin(); it != fields.end(); ++it)
                if (!users().setValue(it.key(), it.value()))
                    return false;
            return save;
        };
    }
    // A dialog that a failing step left open would block the test for ever.
    static void closeIfOpen(QDialog *d)
    {
        if (d->isVisible())
            d->reject();
    }
    // Moves the current row to that login's id. Returns false when the row is not listed, as for
    // the cancelled OLD.
    bool locateUser(const QString &login) { return users().locate("ID", ids.value(login)); }
    QStringList listedLogins()
    {
        QStringList out;
        for (int r = 0; r < users().recordCount(); ++r)
            out << users().rowValue(r, "LOGINNAME").toString();
        return out;
    }

private slots:
    // Three physicians, one cancelled. Four accounts: ADMIN with physician 0 meaning none, bob
    // with a physician and both flags, oneil whose name holds a quote, and OLD cancelled.
    void init()
    {
        t = std::make_unique<TestDb>();
        QVERIFY(t->insert("SYS_COMPANYLIST", {{"NAME", "TEST HOSPITAL"}}) > 0);
        drCruz = t->insert("HIS_PHYSICIANSLIST", {{"NAME", "Dela Cruz, Ana"}, {"CANCELLED", "N"}});
        drReyes = t->insert("HIS_PHYSICIANSLIST", {{"NAME", "Reyes, Ben"}, {"CANCELLED", "N"}});
        t->insert("HIS_PHYSICIANSLIST", {{"NAME", "Gone, Doc"}, {"CANCELLED", "Y"}});
        ids.clear();
        addUser("ADMIN", "ANN ADMIN", {{"ADMINISTRATOR", "Y"}, {"PFID", 0}});
        addUser("bob", "BOB PLAIN", {{"PHARMACYACCESS", "Y"}, {"PFID", drCruz}, {"UNPOSTKIV", "Y"}});
        addUser("oneil", "O'NEIL, PAT");
        addUser("OLD", "OLD GONE", {{"CANCELLED", "Y"}});
        session = std::make_unique<Session>();
        session->signIn(ids["ADMIN"], "ANN ADMIN", true, false, false);
        prompter = std::make_unique<ScriptedPrompter>();
        op = std::make_unique<UsersOperation>(dm(), *session, *prompter);
        // Opening runs the first listing, which the test below checks.
        QVERIFY(op->open());
    }
    void cleanup()
    {
        // The operation goes first because it holds references to the session, prompter and
        // database.
        op.reset();
        prompter.reset();
        session.reset();
        t.reset();
    }

    void openingListsActiveAccountsAndPhysicians()
    {
        // Ordered by NAME, so ADMIN's name sorts first. Only the two active physicians are listed.
        QCOMPARE(listedLogins(), QStringList({"ADMIN", "bob", "oneil"})); // by NAME; OLD is cancelled
        QCOMPARE(users().currentRow(), 0);
        QCOMPARE(dm().ds("brw_Physicians").recordCount(), 2);
    }

    void addWritesTheAccountWithItsCreator()
    {
        // 2 s of slack on each side covers clock granularity in the stored time.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
        const int n = accountCount();
        // The second argument is the text searched after saving; "DOC" matches only the new
        // account's name, as the list check below shows.
        QVERIFY(op->add(typing({{"LOGINNAME", "NEWDOC"}, {"LOGINPASSWORD", "s3cret"}, {"NAME", "NEW DOCTOR"},
                                {"PFID", drReyes}, {"UNPOSTKIV", "Y"}, {"PHARMACYACCESS", "N"}}),
                        "DOC"));
        QVERIFY(prompter->log().isEmpty());
        QCOMPARE(accountCount(), n + 1);
        const qint64 id = t->scalar("SELECT ID FROM USERADMIN WHERE LOGINNAME = 'NEWDOC'").toLongLong();
        QCOMPARE(column("LOGINPASSWORD", id).toString(), QStringLiteral("s3cret"));
        QCOMPARE(column("PFID", id).toLongLong(), drReyes);
        QCOMPARE(column("CANCELLED", id).toString(), QStringLiteral("N"));
        // The creator is the signed-in administrator, not the 1 that addUser's defaults use.
        QCOMPARE(column("CREATEDBY", id).toLongLong(), ids["ADMIN"]);
        const QDateTime created = SqlDialect::parseDateTime(column("CREATEDDATETIME", id).toString());
        QVERIFY2(created >= before && created <= QDateTime::currentDateTime().addSecs(2), qPrintable(created.toString()));
        // A new account has no updater or update time.
        QVERIFY(column("UPDATEDBY", id).isNull());
        QVERIFY(column("UPDATEDDATETIME", id).isNull());
        // Listed at once by the search that follows, and current.
        QCOMPARE(listedLogins(), QStringList{"NEWDOC"});
        QCOMPARE(users().asString("LOGINNAME"), QStringLiteral("NEWDOC"));
        // ISDOCTOR follows from the chosen physician.
        QVERIFY(users().value("ISDOCTOR").toBool());
    }

    void editStampsTheEditorAndKeepsWhatWasNotTyped()
    {
        const qint64 bob = ids["bob"];
        QVERIFY(locateUser("bob"));
        // Only NAME is typed; every other column must keep its stored value.
        QVERIFY(op->edit(typing({{"NAME", "ROBERT PLAIN"}})));
        QVERIFY(prompter->log().isEmpty());
        QCOMPARE(column("NAME", bob).toString(), QStringLiteral("ROBERT PLAIN"));
        QCOMPARE(column("LOGINPASSWORD", bob).toString(), QStringLiteral("pw-bob"));
        QCOMPARE(column("UPDATEDBY", bob).toLongLong(), ids["ADMIN"]);
        QVERIFY(SqlDialect::parseDateTime(column("UPDATEDDATETIME", bob).toString()).isValid());
        // The created fields keep addUser's values: an edit stamps only the updated ones.
        QCOMPARE(column("CREATEDBY", bob).toLongLong(), 1);
        QCOMPARE(SqlDialect::parseDateTime(column("CREATEDDATETIME", bob).toString()),
                 QDateTime(QDate(2023, 1, 2), QTime(8, 0)));
    }

    void closingTheDialogChangesNothing()
    {
        const qint64 bob = ids["bob"];
        const QVariantList before = snapshot(bob);
        const int n = accountCount();
        const QVariantMap typed{{"LOGINNAME", "ZED"}, {"LOGINPASSWORD", "x"}, {"NAME", "ZED"}, {"PFID", drReyes},
                                {"PHARMACYACCESS", "N"}};
        QVERIFY(locateUser("bob"));
        // Both report false when the dialog closes without saving, and no message is shown.
        QVERIFY(!op->edit(typing(typed, false)));
        QVERIFY(!op->add(typing(typed, false)));
        QVERIFY(prompter->log().isEmpty());
        QCOMPARE(snapshot(bob), before);
        QCOMPARE(accountCount(), n);
        // The dataset is back in Browse with no pending changes, so nothing half-edited can be
        // saved later.
        QCOMPARE(users().state(), DatasetState::Browse);
        QVERIFY(!users().hasPendingUpdates());
        QCOMPARE(listedLogins(), QStringList({"ADMIN", "bob", "oneil"}));
    }

    void refusedEntriesWriteNothing_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message"); // empty: accepted
        // eleven is one over the 10-character cap on login and password; sixtyOne is one over the
        // 60-character cap on name.
        const QString eleven(11, 'X');
        const QString sixtyOne(61, 'N');
        // The duplicate check ignores case and counts only active accounts, so BOB clashes with
        // bob.
        QTest::newRow("add: login of another active account, other case")
            << true << "LOGINNAME" << "BOB" << UsersOperation::duplicateLoginText("BOB");
        QTest::newRow("edit: login of another active account")
            << false << "LOGINNAME" << "oneil" << UsersOperation::duplicateLoginText("oneil");
        // A cancelled account's login may be reused.
        QTest::newRow("add: login of a cancelled account") << true << "LOGINNAME" << "OLD" << "";
        // The edited row itself is left out of the duplicate check.
        QTest::newRow("edit: own login, other case") << false << "LOGINNAME" << "BOB" << "";
        // The message carries the label, the cap and the typed length: 10 allowed, 11 typed.
        QTest::newRow("add: login too long") << true << "LOGINNAME" << eleven
                                             << UsersOperation::tooLongText("Username", 10, 11);
        QTest::newRow("edit: password too long") << false << "LOGINPASSWORD" << eleven
                                                 << UsersOperation::tooLongText("Password", 10, 11);
        QTest::newRow("edit: name too long") << false << "NAME" << sixtyOne
                                             << UsersOperation::tooLongText("Name", 60, 61);
        QTest::newRow("edit: name just fits") << false << "NAME" << QString(60, 'N') << "";
        // An account nobody could sign in with.
        QTest::newRow("add: no user name") << true << "LOGINNAME" << ""
                                           << UsersOperation::emptyFieldText("Username");
        // Blanks count as empty.
        QTest::newRow("add: user name of blanks") << true << "LOGINNAME" << "   "
                                                  << UsersOperation::emptyFieldText("Username");
        QTest::newRow("edit: user name emptied") << false << "LOGINNAME" << ""
                                                 << UsersOperation::emptyFieldText("Username");
        QTest::newRow("add: no password") << true << "LOGINPASSWORD" << ""
                                          << UsersOperation::emptyFieldText("Password");
    }
    void refusedEntriesWriteNothing()
    {
        QFETCH(bool, adding);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        const QVariantList bobBefore = snapshot(ids["bob"]);
        const int n = accountCount();
        // When adding, the login and password not under test are filled with valid values, so only
        // this row's field can cause a refusal.
        QVariantMap typed{{field, value}};
        if (adding && field != "LOGINNAME")
            typed["LOGINNAME"] = "FRESH";
        if (adding && field != "LOGINPASSWORD")
            typed["LOGINPASSWORD"] = "pw";
        bool ok;
        if (adding) {
            ok = op->add(typing(typed));
        } else {
            QVERIFY(locateUser("bob"));
            ok = op->edit(typing(typed));
        }
        if (message.isEmpty()) {
            // On an unexpected refusal, the shown messages are printed.
            QVERIFY2(ok, qPrintable(prompter->texts().join('|')));
            QVERIFY(prompter->log().isEmpty());
            return;
        }
        QVERIFY(!ok);
        // Exactly one message, and it is a warning.
        QCOMPARE(prompter->texts(), QStringList{message});
        QCOMPARE(prompter->log().first().kind, QStringLiteral("warning"));
        QCOMPARE(accountCount(), n);
        // bob's row stays unchanged in add rows too, so a refused add touches no other row.
        QCOMPARE(snapshot(ids["bob"]), bobBefore);
        QVERIFY(!users().hasPendingUpdates());
    }

    void failedWriteIsReportedAndNotListedAsDone()
    {
        // The trigger aborts every insert with its own text, which must reach the error message.
        QVERIFY(t->exec("CREATE TRIGGER no_new_accounts BEFORE INSERT ON USERADMIN "
                        "BEGIN SELECT RAISE(ABORT, 'accounts are locked'); END"));
        const int n = accountCount();
        QVERIFY(!op->add(typing({{"LOGINNAME", "NEWDOC"}, {"LOGINPASSWORD", "pw"}, {"NAME", "NEW DOCTOR"}})));
        // One error message: a fixed first sentence followed by the database's reason.
        QCOMPARE(prompter->log().size(), 1);
        QCOMPARE(prompter->log().first().kind, QStringLiteral("error"));
        QVERIFY(prompter->last().startsWith("The account was not saved."));
        QVERIFY(prompter->last().contains("accounts are locked"));
        QCOMPARE(accountCount(), n);
        QVERIFY(!users().hasPendingUpdates());
        // The refused account never appears in the list.
        QVERIFY(!listedLogins().contains("NEWDOC"));
    }

    void searchBindsTheText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("logins");
        QTest::newRow("empty lists every active account") << "" << QStringList({"ADMIN", "bob", "oneil"});
        // The quote in oneil's name matches; the text is bound, not pasted into the SQL.
        QTest::newRow("quote") << "'" << QStringList{"oneil"};
        // Matched literally, and no name contains it, so the list is empty.
        QTest::newRow("quote injection") << "' OR '1'='1" << QStringList();
        // The percent sign stays a LIKE wildcard: "%N%L%" needs an N followed later by an L. Only
        // oneil's name has that; bob's has L before N.
        QTest::newRow("percent is a wildcard") << "N%L" << QStringList{"oneil"};
        // The bound "%%%" matches every active account.
        QTest::newRow("percent alone") << "%" << QStringList({"ADMIN", "bob", "oneil"});
        QTest::newRow("cancelled account never") << "OLD" << QStringList();
    }
    void searchBindsTheText()
    {
        QFETCH(QString, text);
        QVERIFY(op->search(text));
        QTEST(listedLogins(), "logins");
        // The only bound value is the text wrapped in percent signs.
        QCOMPARE(users().slotValues(), QVariantList{"%" + text + "%"});
        QVERIFY(users().sqlText().contains("WHERE NAME LIKE ? AND CANCELLED = 'N'"));
    }

    void doctorAndPharmacyIcons_data()
    {
        // Raw column values. Only a positive physician id makes a doctor, and only "Y" gives
        // pharmacy access; null, empty, 0, negative and "N" all count as no.
        QTest::addColumn<QVariant>("pfid");
        QTest::addColumn<QVariant>("pharmacy");
        QTest::addColumn<bool>("doctor");
        QTest::addColumn<bool>("rx");
        QTest::newRow("no physician, flags null") << QVariant() << QVariant() << false << false;
        QTest::newRow("physician 0, flag empty") << QVariant(0) << QVariant("") << false << false;
        QTest::newRow("negative physician, flag N") << QVariant(-4) << QVariant("N") << false << false;
        QTest::newRow("physician chosen, flag Y") << QVariant(7) << QVariant("Y") << true << true;
    }
    void doctorAndPharmacyIcons()
    {
        QFETCH(QVariant, pfid);
        QFETCH(QVariant, pharmacy);
        QFETCH(bool, doctor);
        QFETCH(bool, rx);
        // Written straight to the table, so values the dialog would never store can be tested.
        QVERIFY(t->exec("UPDATE USERADMIN SET PFID = ?, PHARMACYACCESS = ? WHERE ID = ?", {pfid, pharmacy, ids["bob"]}));
        // The window shares the dataset; the search that follows refreshes what its model shows.
        Tf_Users w(dm(), *session, *prompter);
        QVERIFY(op->search("BOB"));
        QCOMPARE(w.model()->rowCount(), 1);
        QCOMPARE(users().value("ISDOCTOR").toBool(), doctor);
        // Icons are compared by cacheKey, so the cell must hold the window's own tick or cross
        // icon object.
        const auto icon = [&](int col) { return w.model()->data(w.model()->index(0, col), Qt::DecorationRole).value<QIcon>(); };
        // Screen readers get Yes or No, while the cell shows no text.
        const auto said = [&](int col) { return w.model()->data(w.model()->index(0, col), Qt::AccessibleTextRole).toString(); };
        QCOMPARE(icon(2).cacheKey(), (doctor ? Tf_Users::tickIcon() : Tf_Users::crossIcon()).cacheKey());
        QCOMPARE(icon(3).cacheKey(), (rx ? Tf_Users::tickIcon() : Tf_Users::crossIcon()).cacheKey());
        QCOMPARE(said(2), doctor ? QStringLiteral("Yes") : QStringLiteral("No"));
        QCOMPARE(said(3), rx ? QStringLiteral("Yes") : QStringLiteral("No"));
        QVERIFY(w.model()->data(w.model()->index(0, 2), Qt::DisplayRole).toString().isEmpty());
    }

    void actionsNeedTheAdministratorRight_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("not an administrator") << true;
        QTest::newRow("nobody signed in") << false;
    }
    void actionsNeedTheAdministratorRight()
    {
        QFETCH(bool, signedIn);
        Session plain;
        if (signedIn)
            plain.signIn(ids["bob"], "BOB PLAIN", false, true, true);
        UsersOperation refused(dm(), plain, *prompter);
        // Closed first, so the refused open and search can be seen not to open it.
        users().close();
        bool editorRan = false;
        auto editor = [&] { editorRan = true; return true; };
        QVERIFY(!refused.open());
        QVERIFY(!users().isOpen());
        QVERIFY(!refused.search(""));
        QVERIFY(!users().isOpen());
        // Reopened through the administrator's operation, so add and edit have a current row to
        // work on.
        QVERIFY(op->open());
        const QVariantList bobBefore = snapshot(ids["bob"]);
        const int n = accountCount();
        QVERIFY(locateUser("bob"));
        QVERIFY(!refused.add(editor));
        QVERIFY(!refused.edit(editor));
        QVERIFY(!editorRan);
        // Four refusals (open, search, add and edit), each with the same message.
        QCOMPARE(prompter->texts(), QStringList(4, UsersOperation::notAdministratorText()));
        QCOMPARE(snapshot(ids["bob"]), bobBefore);
        QCOMPARE(accountCount(), n);

        // The window refuses to open the same way.
        Tf_Users w(dm(), plain, *prompter);
        QVERIFY(!w.prepareAndShow());
        QVERIFY(!w.isVisible());
    }

    // ---- The real windows

    // Editing through the dialog: the stored password is never in any widget, names come out in
    // capitals, and Save without a typed password keeps it.
    void credentialsDialogEditsWithoutShowingThePassword()
    {
        // The dialog object exists before it is shown; buttons in the window open it modally.
        Tf_Users w(dm(), *session, *prompter);
        QVERIFY(w.prepareAndShow());
        QVERIFY(locateUser("bob"));
        Tf_UserTemp *d = w.credentialsDialog();
        QString seenPassword = "not looked at";
        QLineEdit::EchoMode revealedMode = QLineEdit::Password;
        QString seenPhysician;
        bool checks[2] = {};
        // Queued on the dialog, this runs inside the dialog's modal loop once the button below
        // opens it.
        QTimer::singleShot(0, d, [&] {
            auto *password = d->findChild<QLineEdit *>("cxDBTextEdit2");
            auto *reveal = d->findChild<QToolButton *>("cxButton1");
            // Reveal switches the echo mode to Normal. The field is still empty because the stored
            // password is never loaded.
            QTest::mouseClick(reveal, Qt::LeftButton);
            revealedMode = password->echoMode();
            seenPassword = password->text() + password->displayText();
            seenPhysician = d->findChild<QComboBox *>("cxDBLookupComboBox1")->currentText();
            // cxDBCheckBox2 holds UNPOSTKIV, as the adding test shows; both of bob's flags are
            // ticked.
            checks[0] = d->findChild<QCheckBox *>("cxDBCheckBox2")->isChecked();
            checks[1] = d->findChild<QCheckBox *>("cxDBCheckBox1")->isChecked();
            auto *name = d->findChild<QLineEdit *>("cxDBTextEdit3");
            name->selectAll();
            // Typed in lower case, stored in capitals.
            QTest::keyClicks(name, "robert b.");
            QTest::mouseClick(d->findChild<QPushButton *>("cxButton3"), Qt::LeftButton);
            closeIfOpen(d);
        });
        // cxButton1 edits the current row, cxButton3 adds; click returns only after the dialog
        // closes.
        w.findChild<QPushButton *>("cxButton1")->click();
        QVERIFY(!d->isVisible());
        QCOMPARE(revealedMode, QLineEdit::Normal);
        QCOMPARE(seenPassword, QString());
        QCOMPARE(seenPhysician, QStringLiteral("DELA CRUZ, ANA"));
        QVERIFY(checks[0] && checks[1]);
        QCOMPARE(column("NAME", ids["bob"]).toString(), QStringLiteral("ROBERT B."));
        QCOMPARE(column("LOGINPASSWORD", ids["bob"]).toString(), QStringLiteral("pw-bob"));
        QCOMPARE(column("UPDATEDBY", ids["bob"]).toLongLong(), ids["ADMIN"]);
        // The footer still counts three accounts.
        QCOMPARE(w.footerCount->text(), QStringLiteral("3"));
    }

    // Adding through the dialog: typing is capped at the column widths, the reveal button shows
    // what is typed, a taken name keeps the dialog open, and the physician and rights are stored.
    void credentialsDialogAddsAnAccount()
    {
        Tf_Users w(dm(), *session, *prompter);
        QVERIFY(w.prepareAndShow());
        Tf_UserTemp *d = w.credentialsDialog();
        QString revealed, typedName;
        bool stayedOpen = false;
        QList<int> widths;
        int doctors = 0;
        QTimer::singleShot(0, d, [&] {
            auto *login = d->findChild<QLineEdit *>("cxDBTextEdit1");
            auto *password = d->findChild<QLineEdit *>("cxDBTextEdit2");
            auto *name = d->findChild<QLineEdit *>("cxDBTextEdit3");
            // The caps match the column widths: 10, 10 and 60.
            widths = {login->maxLength(), password->maxLength(), name->maxLength()};
            QTest::keyClicks(login, "oneil");
            // 20 characters typed, 10 kept.
            QTest::keyClicks(password, "secret-word-too-long");
            QTest::mouseClick(d->findChild<QToolButton *>("cxButton1"), Qt::LeftButton);
            revealed = password->displayText();
            // 70 typed, 60 kept, already in capitals in the widget.
            QTest::keyClicks(name, QString(70, 'n'));
            typedName = name->text();
            auto *doctor = d->findChild<QComboBox *>("cxDBLookupComboBox1");
            doctors = doctor->count();
            doctor->setFocus();
            // Down from the empty entry picks the first physician, drCruz.
            QTest::keyClick(doctor, Qt::Key_Down);
            // Ticks UNPOSTKIV only; pharmacy stays unticked.
            QTest::mouseClick(d->findChild<QCheckBox *>("cxDBCheckBox2"), Qt::LeftButton);
            // "ONEIL" is taken (in other case): Save keeps the dialog open.
            QTest::mouseClick(d->findChild<QPushButton *>("cxButton3"), Qt::LeftButton);
            stayedOpen = d->isVisible();
            login->selectAll();
            // 12 characters typed, 10 kept: NEWBIE-123.
            QTest::keyClicks(login, "newbie-12345");
            QTest::mouseClick(d->findChild<QPushButton *>("cxButton3"), Qt::LeftButton);
            closeIfOpen(d);
        });
        w.findChild<QPushButton *>("cxButton3")->click();
        QCOMPARE(widths, QList<int>({10, 10, 60}));
        QCOMPARE(typedName, QString(60, 'N'));
        // The empty entry plus the two active physicians; the cancelled one is left out.
        QCOMPARE(doctors, 3); // none, and the two active physicians
        QVERIFY(stayedOpen);
        QCOMPARE(prompter->texts(), QStringList{UsersOperation::duplicateLoginText("ONEIL")});
        QCOMPARE(revealed, QStringLiteral("secret-wor"));
        const qint64 id = t->scalar("SELECT ID FROM USERADMIN WHERE LOGINNAME = 'NEWBIE-123'").toLongLong();
        QVERIFY(id > 0);
        QCOMPARE(column("LOGINPASSWORD", id).toString(), QStringLiteral("secret-wor"));
        QCOMPARE(column("NAME", id).toString(), QString(60, 'N'));
        QCOMPARE(column("PFID", id).toLongLong(), drCruz);
        QCOMPARE(column("UNPOSTKIV", id).toString(), QStringLiteral("Y"));
        QCOMPARE(column("PHARMACYACCESS", id).toString(), QStringLiteral("N")); // left unticked
        QCOMPARE(column("CREATEDBY", id).toLongLong(), ids["ADMIN"]);
        QCOMPARE(users().asString("LOGINNAME"), QStringLiteral("NEWBIE-123"));
    }

    // Save on an empty credentials dialog keeps it open and names what is missing; nothing is
    // stored until there is a user name and a password.
    void credentialsDialogRefusesAnAccountWithoutNameOrPassword()
    {
        Tf_Users w(dm(), *session, *prompter);
        QVERIFY(w.prepareAndShow());
        Tf_UserTemp *d = w.credentialsDialog();
        const int n = accountCount();
        QList<bool> stayedOpen;
        QTimer::singleShot(0, d, [&] {
            auto *save = d->findChild<QPushButton *>("cxButton3");
            // The first Save has no user name, the second no password; only the third can be
            // stored.
            QTest::mouseClick(save, Qt::LeftButton); // nothing typed
            stayedOpen << d->isVisible();
            QTest::keyClicks(d->findChild<QLineEdit *>("cxDBTextEdit1"), "nurse2");
            QTest::keyClicks(d->findChild<QLineEdit *>("cxDBTextEdit3"), "ana lim");
            QTest::mouseClick(save, Qt::LeftButton); // no password
            stayedOpen << d->isVisible();
            QTest::keyClicks(d->findChild<QLineEdit *>("cxDBTextEdit2"), "lim123");
            QTest::mouseClick(save, Qt::LeftButton);
            stayedOpen << d->isVisible();
            closeIfOpen(d);
        });
        w.findChild<QPushButton *>("cxButton3")->click();
        QCOMPARE(stayedOpen, QList<bool>({true, true, false}));
        QCOMPARE(prompter->texts(), QStringList({UsersOperation::emptyFieldText("Username"),
                                                 UsersOperation::emptyFieldText("Password")}));
        // Exactly one account is added, by the third Save.
        QCOMPARE(accountCount(), n + 1);
        const qint64 id = t->scalar("SELECT ID FROM USERADMIN WHERE LOGINNAME = 'NURSE2'").toLongLong();
        QCOMPARE(column("LOGINPASSWORD", id).toString(), QStringLiteral("lim123"));
        QCOMPARE(column("NAME", id).toString(), QStringLiteral("ANA LIM"));
    }

    void closeButtonOfTheDialogLeavesTheRow()
    {
        Tf_Users w(dm(), *session, *prompter);
        QVERIFY(w.prepareAndShow());
        QVERIFY(locateUser("bob"));
        const QVariantList before = snapshot(ids["bob"]);
        Tf_UserTemp *d = w.credentialsDialog();
        QTimer::singleShot(0, d, [&] {
            // Typed changes to the password, name and a flag, all of which cxButton2 must discard.
            QTest::keyClicks(d->findChild<QLineEdit *>("cxDBTextEdit2"), "changed");
            QTest::keyClicks(d->findChild<QLineEdit *>("cxDBTextEdit3"), "X");
            QTest::mouseClick(d->findChild<QCheckBox *>("cxDBCheckBox1"), Qt::LeftButton);
            QTest::mouseClick(d->findChild<QPushButton *>("cxButton2"), Qt::LeftButton);
            closeIfOpen(d);
        });
        w.findChild<QPushButton *>("cxButton1")->click();
        QCOMPARE(snapshot(ids["bob"]), before);
        // The in-memory row is reverted as well as the table.
        QCOMPARE(users().asString("NAME"), QStringLiteral("BOB PLAIN"));
        QVERIFY(!users().hasPendingUpdates());
    }

    void onlyTheSearchButtonSearches()
    {
        Tf_Users w(dm(), *session, *prompter);
        QVERIFY(w.prepareAndShow());
        auto *box = w.findChild<QLineEdit *>("cxButtonEdit1");
        QTest::keyClicks(box, "bob");
        // Return in the box does not search, so all three accounts stay listed.
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(w.model()->rowCount(), 3);
        // The box's button action searches; "bob" matches one name, and the footer follows.
        w.findChild<QAction *>("cxButtonEdit1Button")->trigger();
        QCOMPARE(w.model()->rowCount(), 1);
        QCOMPARE(w.footerCount->text(), QStringLiteral("1"));
        QVERIFY(prompter->log().isEmpty());
    }
};

// Q_OBJECT in this .cpp requires the moc include.
QTEST_MAIN(TestUsers)
#include "tst_users.moc"
