// Start-up from the first showing of the main window to a signed-in user, its failures, and the
// main window's menus.
#include "app.h"
#include "appinfo.h"
#include "datamodule.h"
#include "fchangepassword.h"
#include "fbrwicd.h"
#include "fdoctororder.h"
#include "flogin.h"
#include "fmain.h"
#include "frfa.h"
#include "scriptedprompter.h"
#include "signin.h"
#include "shells.h"
#include "startup.h"
#include "testdb.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using namespace kiv;
using kiv::test::ScriptedPrompter;
using kiv::test::TestDb;
using kiv::test::answerLogin;
using kiv::test::writeFile;

// Each test function gets a fresh TestDb and ScriptedPrompter from init(), so rows inserted or
// answers scripted in one test never reach the next.
class TestMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> t;
    // Replies to the App's questions in the order scripted with answer(), and keeps each message
    // shown; the tests read log(), texts() and last() to see what a user would have seen.
    std::unique_ptr<ScriptedPrompter> prompter;
    // Filled by pointAt in init() so that both the App and StartupOp find the test database;
    // startUpFailures replaces the config file it names.
    StartupPaths paths;

    // A fresh App on the test database whose quitting is recorded instead of done.
    std::unique_ptr<App> makeApp(QList<int> *quits)
    {
        // The App takes the test's own prompter and paths, so answers scripted after construction
        // still reach it.
        auto app = std::make_unique<App>(*prompter, paths);
        // The hook captures the list's address; each test declares quits before app, so the list
        // outlives the App that writes to it.
        app->windows().f_Main->setQuitHook([quits](int code) { *quits << code; });
        return app;
    }

private slots:
    void init()
    {
        t = std::make_unique<TestDb>();
        prompter = std::make_unique<ScriptedPrompter>();
        // The company row's returned id is checked, because the main title and the company browse
        // both read this name.
        QVERIFY(t->insert("SYS_COMPANYLIST", {{"ID", 1}, {"NAME", "SAN ROQUE GENERAL HOSPITAL"}}) == 1);
        // The administrator user holds every right the menus depend on: administration, unposting
        // and pharmacy access.
        t->insert("USERADMIN", {{"LOGINNAME", "ann"}, {"LOGINPASSWORD", "pw-ann"}, {"NAME", "ANN ADMIN"},
                                {"ADMINISTRATOR", "Y"}, {"UNPOSTKIV", "Y"}, {"PHARMACYACCESS", "Y"}, {"CANCELLED", "N"}});
        // The plain user's UNPOSTKIV is empty rather than N; the test later shows the unpost entry
        // disabled for this user, so an empty flag grants nothing.
        t->insert("USERADMIN", {{"LOGINNAME", "bob"}, {"LOGINPASSWORD", "pw-bob"}, {"NAME", "BOB PLAIN"},
                                {"ADMINISTRATOR", "N"}, {"UNPOSTKIV", ""}, {"PHARMACYACCESS", "N"}, {"CANCELLED", "N"}});
        // Writes the start-up paths that lead to this test database; every later App and StartupOp
        // relies on it.
        QVERIFY(kiv::test::pointAt(*t, &paths));
    }
    void cleanup()
    {
        // Released in reverse order of creation: the prompter first, then the database.
        prompter.reset();
        t.reset();
    }

    // Constructing the App alone, without showing the main window, must create every window
    // hidden, and the main window's top-level children in a fixed order.
    void windowsAreCreatedOnceHiddenInOrder()
    {
        QList<int> quits;
        auto app = makeApp(&quits);
        const Windows &w = app->windows();
        QCOMPARE(w.dm_1, &app->dm());
        QCOMPARE(w.f_Main->objectName(), QStringLiteral("f_Main"));
        QCOMPARE(w.f_Main->windowTitle(), QStringLiteral("KIV - CF4 V2.02"));
        QStringList order;
        // children() keeps insertion order; only widgets that are windows are counted, so menus
        // and panels are skipped.
        for (QObject *child : w.f_Main->children())
            if (auto *d = qobject_cast<QWidget *>(child); d && d->isWindow()) {
                order << d->objectName();
                QVERIFY(!d->isVisible());
            }
        // The doctor's order dialog belongs to the orders page of the clinical summary window.
        QCOMPARE(w.f_DoctorOrder->objectName(), QStringLiteral("f_DoctorOrder"));
        QCOMPARE(order, (QStringList{"f_ChangePassword", "f_Login", "f_RFA", "f_Progress", "f_Report", "f_Users",
                                     "f_UserTemp", "f_ChangeLogs", "f_UnpostRemarks"}));
        // The dialogs the clinical summary opens belong to it.
        QStringList summaryDialogs;
        // The clinical summary's own dialogs are parented to it, not to the main window, which is
        // why they are missing from the list above.
        for (QObject *child : w.f_RFA->children())
            if (auto *d = qobject_cast<QWidget *>(child); d && d->isWindow())
                summaryDialogs << d->objectName();
        QCOMPARE(summaryDialogs, (QStringList{"f_Meds", "f_Charges", "f_brwICD"}));
        QCOMPARE(w.f_Login->objectName(), QStringLiteral("f_Login"));
        QCOMPARE(static_cast<QWidget *>(w.f_brwICD)->windowTitle(), QStringLiteral("Select ICD"));
        // Before anyone signs in, the main window is hidden and the rights-bound menu entries
        // start disabled.
        QVERIFY(!w.f_Main->isVisible());
        QVERIFY(!w.f_Main->Users1->isEnabled());
        QVERIFY(!w.f_Main->Unpost1->isEnabled());
        QVERIFY(!w.f_Main->ExportCF41->isEnabled());
        QVERIFY(!w.f_Main->ExportECF41->isEnabled());
    }

    void startUpSignsInAndSetsTheTitlesAndPeriod()
    {
        QList<int> quits;
        auto app = makeApp(&quits);
        Tf_Main *main = app->windows().f_Main;
        // QTRY_COMPARE below spins the event loop until started has been emitted once, since
        // start-up runs after the window is shown.
        QSignalSpy started(main, &Tf_Main::started);
        QString loginTitleSeen;
        // The login answer is scripted before show(), because showing the window starts the
        // sign-in that opens the dialog.
        answerLogin(app->windows().f_Login, "ann", "pw-ann");
        // The dialog's title is read the moment it finishes.
        connect(app->windows().f_Login, &QDialog::finished, this,
                [&] { loginTitleSeen = app->windows().f_Login->windowTitle(); });
        main->show();
        QTRY_COMPARE(started.count(), 1);

        QVERIFY(quits.isEmpty());
        // A clean start shows no message at all.
        QVERIFY(prompter->log().isEmpty());
        QCOMPARE(loginTitleSeen, QStringLiteral("Sorwen CF4 Template V1.02 0819202110000"));
        QCOMPARE(main->windowTitle(),
                 QStringLiteral("SAN ROQUE GENERAL HOSPITAL Sorwen CF4 Template V1.02 Build 0819202110000"));
        QCOMPARE(main->buildStamp, QStringLiteral("0819202110000"));
        QVERIFY(buildDate().isValid()); // from the build
        QCOMPARE(main->dateUpdated, buildDate());
        QVERIFY(main->tmr_Update->isActive());
        QCOMPARE(main->tmr_Update->interval(), 1000000);
        QCOMPARE(main->statusPanel2->text(), QStringLiteral("User : ANN ADMIN"));
        QVERIFY(main->Users1->isEnabled());
        QVERIFY(main->Unpost1->isEnabled());
        QVERIFY(main->ExportCF41->isEnabled()); // the export of posted CF4s goes with the posting right
        QVERIFY(main->ExportECF41->isEnabled()); // so does the electronic CF4's
        QCOMPARE(main->username(), QStringLiteral("ANN ADMIN"));
        QVERIFY(main->userid() > 0);
        QVERIFY(app->dm().pharmacyLoc);
        const Period expected = defaultPeriod(QDateTime::currentDateTime());
        QCOMPARE(main->d1, expected.start);
        QCOMPARE(main->d2, expected.end);
        QCOMPARE(app->dm().ds("brw_CompanyInfo").asString("NAME"), QStringLiteral("SAN ROQUE GENERAL HOSPITAL"));

        // Exit asks first; No keeps the program.
        prompter->answer(0);
        main->ExitApplication1->trigger();
        QCOMPARE(prompter->texts(), QStringList{"Do you want to exit application?"});
        QVERIFY(quits.isEmpty());

        // Log off and sign in as someone with fewer rights.
        answerLogin(app->windows().f_Login, "bob", "pw-bob");
        main->Logoff1->trigger();
        QVERIFY(quits.isEmpty());
        QCOMPARE(main->statusPanel2->text(), QStringLiteral("User : BOB PLAIN"));
        QVERIFY(!main->Users1->isEnabled());
        QVERIFY(!main->Unpost1->isEnabled());
        QVERIFY(!main->ExportCF41->isEnabled());
        QVERIFY(!main->ExportECF41->isEnabled());
        // The plain user has no posting right, so the data module's postCF4 is off as well.
        QVERIFY(!app->dm().postCF4);

        // Log off, then close the dialog without a valid pair: the program ends, bob stays.
        prompter->clear();
        answerLogin(app->windows().f_Login, "bob", "nope", true);
        main->Logoff1->trigger();
        // A login dialog closed without a valid pair ends the program with code 0, not 1, after
        // one retry message, and the earlier signed-in name is left in place.
        QCOMPARE(quits, QList<int>{0});
        QCOMPARE(prompter->texts(), QStringList{"Please try again. User Name and Password are case sensitive."});
        QCOMPARE(main->username(), QStringLiteral("BOB PLAIN"));
    }

    void exitConfirmedEndsTheProgram()
    {
        QList<int> quits;
        auto app = makeApp(&quits);
        // answer(1) confirms the exit; the App need not have started for Exit to reach the quit
        // hook with code 0.
        prompter->answer(1);
        app->windows().f_Main->ExitApplication1->trigger();
        QCOMPARE(quits, QList<int>{0});
    }

    void missingCompanyRowLeavesTheNameEmpty()
    {
        QVERIFY(t->exec("DELETE FROM SYS_COMPANYLIST"));
        // StartupOp is driven without any window: connect first, then loadCompany.
        StartupOp op(t->dm(), *prompter);
        QVERIFY(op.connect(paths));
        QVERIFY(op.loadCompany());
        // A missing company row is no error: the name is empty and no message is shown.
        QCOMPARE(op.companyName(), QString());
        // mainTitle keeps its separating space, so with an empty name the title starts with a
        // blank.
        QCOMPARE(mainTitle(op.companyName()), QStringLiteral(" Sorwen CF4 Template V1.02 Build 0819202110000"));
        QVERIFY(prompter->log().isEmpty());
    }

    // Every way start-up can fail ends the program with code 1 after a message, and never with
    // the database password in it.
    void startUpFailures_data()
    {
        QTest::addColumn<QByteArray>("config"); // empty: no config.txt at all
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<QStringList>("mentions");
        // Without config.txt a warning comes before the error, so two messages are expected.
        QTest::newRow("no config.txt") << QByteArray() << QStringList{"warning", "error"}
                                       << QStringList{"Config.txt not found. Please create a config textfile."};
        QTest::newRow("missing database file")
            << QByteArray("driver: sqlite\ndb: nothing-here.sqlite\npassword: Secr3t-pw\n") << QStringList{"error"}
            << QStringList{"nothing-here.sqlite"};
        QTest::newRow("unknown driver") << QByteArray("driver: oracle\ndb: x\n") << QStringList{"error"}
                                        << QStringList{"oracle"};
        // Port 1 on the loopback address gets no server; the message must name both server and
        // database.
        QTest::newRow("server not reachable")
            << QByteArray("server: 127.0.0.1\nport: 1\ndb: HISDB\nuser: sa\npassword: Secr3t-pw\n")
            << QStringList{"error"} << QStringList{"127.0.0.1", "HISDB"};
        // empty.sqlite is the zero-byte file the test writes below, so it exists but holds none of
        // the program's tables.
        QTest::newRow("not a database of ours")
            << QByteArray("driver: sqlite\ndb: empty.sqlite\npassword: Secr3t-pw\n") << QStringList{"error"}
            << QStringList{"hospital", "empty.sqlite"};
    }
    void startUpFailures()
    {
        QFETCH(QByteArray, config);
        QFETCH(QStringList, kinds);
        QFETCH(QStringList, mentions);
        // The config written by pointAt is removed first, so an empty row means no config.txt at
        // all.
        QFile::remove(paths.configFile());
        if (!config.isEmpty())
            QVERIFY(writeFile(paths.configFile(), config));
        // Written for every row; only the row that names it uses it.
        QVERIFY(writeFile(paths.workDir + "/empty.sqlite", QByteArray()));

        QList<int> quits;
        auto app = makeApp(&quits);
        bool loginShown = false;
        // loginShown records whether start-up got as far as the login dialog; none of these
        // failures may.
        connect(app->windows().f_Login, &QDialog::finished, this, [&] { loginShown = true; });
        app->windows().f_Main->show();
        // Code 1 marks a failed start-up; QTRY waits because start-up runs after show().
        QTRY_COMPARE(quits, QList<int>{1});
        QVERIFY(!loginShown);
        QStringList seen;
        for (const auto &m : prompter->log())
            seen << m.kind;
        QCOMPARE(seen, kinds);
        const QString all = prompter->texts().join("\n");
        for (const QString &m : mentions)
            QVERIFY2(all.contains(m), qPrintable(all));
        // No message may echo the password given in config.txt.
        QVERIFY(!all.contains("Secr3t-pw"));
        QVERIFY(prompter->last().contains("The program will close."));
        // With KIV_SHOW_MESSAGES set the messages are printed for reading; nothing checked depends
        // on it.
        if (qEnvironmentVariableIsSet("KIV_SHOW_MESSAGES"))
            qInfo().noquote() << all;
    }
};

// QTEST_MAIN creates a QApplication, which the widgets under test need.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
