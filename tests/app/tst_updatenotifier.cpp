// The update notifier against a version service on the loopback address: the check's outcomes,
// the follow-up and the change-log viewer, the update step with a stand-in updater, and the local
// channel that asks the user's other copies to close.
#include "app.h"
#include "appinfo.h"
#include "fchangelogs.h"
#include "fmain.h"
#include "instancechannel.h"
#include "scriptedprompter.h"
#include "testdb.h"
#include "updatenotifier.h"
#include "updatestep.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

using namespace kiv;
using kiv::test::ScriptedPrompter;
using kiv::test::TestDb;

namespace {

// A version service on 127.0.0.1: each path answers with a status and a body, or never answers.
class VersionService : public QObject {
public:
    // One canned reply per request path. Tests fill it positionally in field order (status, body,
    // silent, dripMs, location, noLength), so the order of these members matters. silent sends
    // nothing and holds the connection open, so the client only ever sees a timeout. noLength
    // makes the client read until the connection closes.
    struct Answer {
        int status = 200;
        QByteArray body;
        bool silent = false;
        int dripMs = 0;        // > 0: the body one byte at a time, this often
        QByteArray location{}; // a redirect's target
        bool noLength = false; // no Content-Length: the body ends when the connection does
    };
    // Keyed by the full request target including the query, e.g. "/KIV/index.php?id=2". serve
    // answers any path missing here with 404 and "not here".
    QHash<QByteArray, Answer> answers;
    // Every path whose request head arrived, in arrival order, silent ones included. Tests read it
    // to prove which requests were made, for example that a redirect's target was never fetched.
    QList<QByteArray> requested;

    // Listens on a free loopback port picked by the system. If listen fails, QVERIFY records the
    // failure and returns from the constructor, leaving nothing to connect to.
    VersionService()
    {
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Drains every queued connection on each signal, because several can be pending before
            // the slot runs.
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                // readyRead can fire several times for one request, so serve accumulates bytes per
                // socket before answering.
                connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
            }
        });
    }
    // The port is the one listen picked; the URL ends in a slash.
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()); }

private:
    // Answers once the blank line ending the request head has arrived; any request body is
    // ignored. The path is the second space-separated token of the request line, so "GET
    // /KIV/index.php?id=2 HTTP/1.1" yields "/KIV/index.php?id=2".
    void serve(QTcpSocket *s)
    {
        QByteArray &buf = m_buffers[s];
        buf += s->readAll();
        // Head incomplete: wait for the next readyRead, which appends to the same buffer.
        if (!buf.contains("\r\n\r\n"))
            return;
        const QByteArray path = buf.split(' ').value(1);
        requested << path;
        // Unknown paths fall back to a 404 answer.
        const Answer a = answers.value(path, Answer{404, "not here"});
        // The path is still recorded, but no reply is written and the socket stays open until the
        // client gives up.
        if (a.silent)
            return;
        // The head is built line by line with CRLF endings; only the numeric status varies.
        QByteArray head = "HTTP/1.1 " + QByteArray::number(a.status) + " X\r\nContent-Type: text/plain\r\n";
        // With noLength the body's end is known only from the disconnect that follows the last
        // byte.
        if (!a.noLength)
            head += "Content-Length: " + QByteArray::number(a.body.size()) + "\r\n";
        if (!a.location.isEmpty())
            head += "Location: " + a.location + "\r\n";
        // Connection: close plus the blank line ends the head.
        head += "Connection: close\r\n\r\n";
        // Plain answers are written in one go. disconnectFromHost waits for pending writes, so the
        // body is sent before the close.
        if (a.dripMs <= 0) {
            s->write(head + a.body);
            s->disconnectFromHost();
            return;
        }
        s->write(head);
        // Parented to the socket, so the timer dies with it when the disconnect triggers
        // deleteLater.
        auto *drip = new QTimer(s);
        // The lambda's copy of the counter is const, so the position is kept behind a shared
        // pointer. Example: a 56-byte body at 100 ms a byte takes about 5.6 s to arrive.
        auto sent = std::make_shared<qsizetype>(0);
        connect(drip, &QTimer::timeout, s, [s, drip, sent, body = a.body] {
            // After the last byte the timer stops and the connection closes, which ends a body
            // sent without a length.
            if (*sent >= body.size()) {
                drip->stop();
                s->disconnectFromHost();
                return;
            }
            s->write(body.mid((*sent)++, 1));
        });
        drip->start(a.dripMs);
    }
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// Records each balloon in call order, titles and texts in parallel lists. Tests can then assert
// that nothing was shown, or exactly one message.
struct BalloonRecorder : UpdateBalloon {
    QStringList titles, texts;
    void showBalloon(const QString &title, const QString &text) override
    {
        titles << title;
        texts << text;
    }
};

// An address on the loopback where nothing listens.
QString deadAddress()
{
    // Binds a free port and closes it at once, so nothing listens there afterwards and a
    // connection is refused quickly. Returns an empty string if binding fails. The URL has no
    // trailing slash.
    QTcpServer s;
    if (!s.listen(QHostAddress::LocalHost))
        return {};
    const quint16 port = s.serverPort();
    s.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

// Build time of the copy under test. makeApp assigns it as the main window's dateUpdated, and the
// direct tests use it as built. A server date later than this is an update.
const QDateTime kBuild(QDate(2021, 8, 19), QTime(11, 0));

} // namespace

// init gives each test a fresh test database and prompter.
class TestUpdateNotifier : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> t;
    // Scripted answers are queued with answer(). texts() and log() list every message shown, in
    // order.
    std::unique_ptr<ScriptedPrompter> prompter;

    // The work directory is the folder holding the test database. The quit hook records exit codes
    // instead of ending the test process. The caller's list must outlive the app, because the hook
    // keeps a pointer to it.
    std::unique_ptr<App> makeApp(QList<int> *quits)
    {
        StartupPaths paths;
        paths.workDir = QFileInfo(t->path()).absolutePath();
        auto app = std::make_unique<App>(*prompter, paths);
        app->windows().f_Main->setQuitHook([quits](int code) { *quits << code; });
        app->windows().f_Main->dateUpdated = kBuild;
        return app;
    }

private slots:
    void init()
    {
        t = std::make_unique<TestDb>();
        prompter = std::make_unique<ScriptedPrompter>();
    }
    // Tears down in reverse order of init.
    void cleanup()
    {
        prompter.reset();
        t.reset();
    }

    // ---- the check

    void check_data()
    {
        QTest::addColumn<QByteArray>("date");
        QTest::addColumn<int>("dateStatus");
        QTest::addColumn<int>("bugStatus");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QDateTime>("exactDate");
        QTest::addColumn<QString>("balloon");
        QTest::addColumn<QString>("failure");

        // The value exact holds before each check. Rows expecting it prove that a failed check
        // left it untouched.
        const QDateTime before(QDate(2000, 1, 1), QTime(0, 0)); // what exactDate held before
        QTest::newRow("equal: nothing") << QByteArray("2021-08-19 11:00:00") << 200 << 200 << false
                                        << int(UpdateNotifier::NoUpdate) << kBuild << QString() << QString();
        // Seconds may be omitted. exact still takes the server time (kBuild minus 60 s) even
        // though no update is reported.
        QTest::newRow("earlier: nothing") << QByteArray("2021-08-19 10:59") << 200 << 200 << false
                                          << int(UpdateNotifier::NoUpdate) << kBuild.addSecs(-60) << QString()
                                          << QString();
        // Trailing CRLF is trimmed. 60 s past kBuild is already an update, and the balloon uses a
        // 12-hour clock.
        QTest::newRow("one minute later") << QByteArray("2021-08-19 11:01:00\r\n") << 200 << 200 << false
                                          << int(UpdateNotifier::UpdateFound) << kBuild.addSecs(60)
                                          << "New Update is Available as of 08/19/2021 11:01 AM" << QString();
        // Leading blanks are trimmed; 15:45 appears as 03:45 PM.
        QTest::newRow("afternoon") << QByteArray("  2021-09-02 15:45") << 200 << 200 << false
                                   << int(UpdateNotifier::UpdateFound)
                                   << QDateTime(QDate(2021, 9, 2), QTime(15, 45))
                                   << "New Update is Available as of 09/02/2021 03:45 PM" << QString();
        QTest::newRow("not a date") << QByteArray("09/02/2021 3:45 PM") << 200 << 200 << false
                                    << int(UpdateNotifier::Failed) << before << QString() << "not a date";
        QTest::newRow("HTTP 500") << QByteArray("2021-09-02 15:45") << 500 << 200 << false
                                  << int(UpdateNotifier::Failed) << before << QString() << "HTTP status 500";
        // The notes fail after the date was accepted: exact already holds the new date, but the
        // outcome is Failed and no balloon or notes appear.
        QTest::newRow("bug fixes fail: the date stays") << QByteArray("2021-09-02 15:45") << 200 << 503 << false
                                                       << int(UpdateNotifier::Failed)
                                                       << QDateTime(QDate(2021, 9, 2), QTime(15, 45)) << QString()
                                                       << "bugsfix.php?id=2: HTTP status 503";
        // The empty body is never sent; the 300 ms timeout set in check ends it.
        QTest::newRow("never answers") << QByteArray() << 200 << 200 << true << int(UpdateNotifier::Failed)
                                       << before << QString() << "no answer within 300 ms";
    }
    void check()
    {
        QFETCH(QByteArray, date);
        QFETCH(int, dateStatus);
        QFETCH(int, bugStatus);
        QFETCH(bool, silent);
        QFETCH(int, outcome);
        QFETCH(QDateTime, exactDate);
        QFETCH(QString, balloon);
        QFETCH(QString, failure);

        VersionService service;
        // Aggregate order: status, body, silent.
        service.answers["/KIV/index.php?id=2"] = {dateStatus, date, silent};
        service.answers["/KIV/bugsfix.php?id=2"] = {bugStatus, "Fixed the vital signs page."};
        service.answers["/KIV/updates.php?id=2"] = {200, "Referral letters print."};

        // The notifier gets the addresses of these four locals and writes results through them, so
        // they must outlive it. exact starts at the sentinel that failed rows expect to find
        // unchanged.
        QDateTime built = kBuild, exact(QDate(2000, 1, 1), QTime(0, 0));
        QString bugs = "old bugs", logs = "old news";
        UpdateNotifier notifier({&built, &exact, &bugs, &logs});
        BalloonRecorder recorder;
        notifier.setBalloon(&recorder);
        notifier.setServiceUrl(service.url());
        notifier.setTimeout(300);

        int got = -1;
        notifier.check([&](UpdateNotifier::Outcome o) { got = o; });
        // The check runs in the background: the call returns at once, and the event loop goes on.
        QCOMPARE(got, -1);
        QVERIFY(notifier.isChecking());
        bool ticked = false;
        // A zero-delay timer only fires if the event loop ran while the check was pending. ticked
        // therefore proves that check did not block.
        QTimer::singleShot(0, this, [&] { ticked = true; });
        QTRY_VERIFY_WITH_TIMEOUT(got != -1, 5000);
        QVERIFY(ticked);

        QCOMPARE(got, outcome);
        QCOMPARE(exact, exactDate);
        QCOMPARE(recorder.texts, balloon.isEmpty() ? QStringList() : QStringList{balloon});
        if (!balloon.isEmpty()) {
            QCOMPARE(recorder.titles, QStringList{"KIV CF4 Template"});
            QCOMPARE(bugs, QStringLiteral("Fixed the vital signs page."));
            QCOMPARE(logs, QStringLiteral("Referral letters print."));
        } else {
            // Notes are replaced only by a check that finds an update.
            QCOMPARE(bugs, QStringLiteral("old bugs"));
            QCOMPARE(logs, QStringLiteral("old news"));
        }
        // Success rows require an empty lastFailure. Failure rows only need the expected text
        // inside it; the message is printed if the check fails.
        QVERIFY2(failure.isEmpty() ? notifier.lastFailure().isEmpty() : notifier.lastFailure().contains(failure),
                 qPrintable(notifier.lastFailure()));
        // When the date is not newer, the notes are never fetched: exactly one request reaches the
        // service.
        if (outcome == UpdateNotifier::NoUpdate)
            QCOMPARE(service.requested, QList<QByteArray>{"/KIV/index.php?id=2"});
    }

    // Answers that must not hold the check, fill the memory, lead elsewhere or announce a build
    // from the far future: each ends the check as a failure, written to the log, and changes
    // nothing the user sees.
    void hostileAnswers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("failure");
        QTest::newRow("drip: a byte at a time") << "drip" << "index.php?id=2: no complete answer within 600 ms";
        QTest::newRow("a date line far too long") << "long-date" << "index.php?id=2: the answer is longer than 64 bytes";
        QTest::newRow("huge notes, no length given") << "huge-notes"
                                                     << "bugsfix.php?id=2: the answer is longer than 1048576 bytes";
        QTest::newRow("redirect to elsewhere") << "redirect" << "redirects are not followed";
        QTest::newRow("a date in the far future") << "far-future" << "more than a year ahead";
    }
    void hostileAnswers()
    {
        QFETCH(QString, kind);
        QFETCH(QString, failure);
        VersionService service;
        // Newer than kBuild, so without the hostile change the check would find an update.
        const QByteArray newer = "2021-09-02 15:45";
        service.answers["/KIV/index.php?id=2"] = {200, newer};
        service.answers["/KIV/bugsfix.php?id=2"] = {200, "Fixed the vital signs page."};
        service.answers["/KIV/updates.php?id=2"] = {200, "Referral letters print."};
        // Would also report an update if a redirect were followed; the later check on requested
        // proves it was not.
        service.answers["/elsewhere"] = {200, newer};
        if (kind == QLatin1String("drip"))
            service.answers["/KIV/index.php?id=2"] = {200, newer + QByteArray(40, ' '), false, 100};
        else if (kind == QLatin1String("long-date"))
            service.answers["/KIV/index.php?id=2"] = {200, newer + QByteArray(200, ' ')};
        else if (kind == QLatin1String("huge-notes"))
            service.answers["/KIV/bugsfix.php?id=2"] = {200, QByteArray(3 * 1024 * 1024, 'x'), false, 0, {}, true};
        else if (kind == QLatin1String("redirect"))
            service.answers["/KIV/index.php?id=2"] = {302, "moved", false, 0, service.url().toUtf8() + "elsewhere"};
        else if (kind == QLatin1String("far-future"))
            service.answers["/KIV/index.php?id=2"] = {200, "9999-12-31 23:59:59"};

        QDateTime built = kBuild, exact(QDate(2000, 1, 1), QTime(0, 0));
        QString bugs = "old bugs", logs = "old news";
        UpdateNotifier notifier({&built, &exact, &bugs, &logs});
        BalloonRecorder recorder;
        notifier.setBalloon(&recorder);
        notifier.setServiceUrl(service.url());
        // A byte every 100 ms keeps resetting an inactivity timeout. setDeadline bounds the whole
        // check to 600 ms instead.
        QCOMPARE(notifier.timeout(), UpdateNotifier::defaultTimeoutMs); // a trickle never looks idle
        notifier.setDeadline(600);
        // QTest fails the test if this warning is not logged, so the failure must go to the log as
        // well as to lastFailure.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("version check failed: .*")
                                                + QRegularExpression::escape(failure)));
        int got = -1;
        notifier.check([&](UpdateNotifier::Outcome o) { got = o; });
        QTRY_VERIFY_WITH_TIMEOUT(got != -1, 10000);
        QCOMPARE(got, int(UpdateNotifier::Failed));
        QVERIFY2(notifier.lastFailure().contains(failure), qPrintable(notifier.lastFailure()));
        QVERIFY(recorder.texts.isEmpty());
        QCOMPARE(bugs, QStringLiteral("old bugs"));
        QCOMPARE(logs, QStringLiteral("old news"));
        // The huge notes fail after the date was parsed, so exact has changed there; every other
        // kind fails before the date is accepted.
        if (kind != QLatin1String("huge-notes"))
            QCOMPARE(exact, QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
        QVERIFY(!service.requested.contains("/elsewhere"));
        QVERIFY(!notifier.isChecking());
    }

    // System Update clicked while a check runs says so (each time), and the check's end leads
    // on to the update once.
    void systemUpdateDuringACheckSaysSo()
    {
        VersionService service;
        // The date request is never answered, so the check stays running until the 800 ms
        // deadline.
        service.answers["/KIV/index.php?id=2"] = {200, {}, true}; // never answers
        QList<int> quits;
        auto app = makeApp(&quits);
        Tf_Main *main = app->windows().f_Main;
        BalloonRecorder recorder;
        main->setUpdateBalloon(&recorder);
        main->updateNotifier()->setServiceUrl(service.url());
        main->updateNotifier()->setDeadline(800);
        // No to the confirmation, so the update step goes no further and the hook records no quit.
        prompter->answer(0);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("version check failed: .*within 800 ms")));
        // Calling the timer slot directly starts the periodic check without waiting for the timer.
        main->tmr_UpdateTimer(); // the periodic check
        QVERIFY(main->updateNotifier()->isChecking());
        // Each click while the check runs shows the running notice at once.
        main->SystemUpdate1->trigger();
        main->SystemUpdate1->trigger();
        QCOMPARE(prompter->texts(), (QStringList{Tf_Main::checkRunningText(), Tf_Main::checkRunningText()}));
        // After the deadline fails the check, the held update request goes on to the confirmation
        // as the third message.
        QTRY_COMPARE_WITH_TIMEOUT(prompter->texts().size(), 3, 10000);
        QCOMPARE(prompter->texts().last(), UpdateStep::confirmationText());
        // Gives a second queued request time to show a duplicate confirmation if there were one.
        QTest::qWait(100);
        QCOMPARE(prompter->texts().size(), 3); // one confirmation, never two
        QVERIFY(quits.isEmpty());
    }

    void withoutServiceNothingIsAsked()
    {
        // exact is invalid; it must stay invalid because nothing is asked.
        QDateTime built = kBuild, exact;
        QString bugs, logs;
        UpdateNotifier notifier({&built, &exact, &bugs, &logs});
        // A blank address counts as not configured. check then calls back at once with
        // NotConfigured instead of running in the background.
        notifier.setServiceUrl(QStringLiteral("  "));
        QVERIFY(!notifier.configured());
        int got = -1;
        notifier.check([&](UpdateNotifier::Outcome o) { got = o; });
        QCOMPARE(got, int(UpdateNotifier::NotConfigured));
        QVERIFY(!exact.isValid());
        // A non-HTTP scheme is not configured either.
        notifier.setServiceUrl(QStringLiteral("ftp://versions.example/"));
        QVERIFY(!notifier.configured());

        // "System Update" says so in one sentence and goes no further.
        QList<int> quits;
        // No service address is set on this app's notifier, so System Update shows only the
        // notice.
        auto app = makeApp(&quits);
        app->windows().f_Main->SystemUpdate1->trigger();
        QCOMPARE(prompter->texts(), QStringList{Tf_Main::noUpdateServiceText()});
        QVERIFY(quits.isEmpty());
    }

    // ---- the follow-up and the viewer

    void viewerShowsTheNotes_data()
    {
        QTest::addColumn<QByteArray>("bugs");
        QTest::addColumn<QByteArray>("news");
        // 420 when both sections have text, 245 when only one does.
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("first");
        QTest::addColumn<bool>("second");
        QTest::newRow("both") << QByteArray("Fixed A") << QByteArray("New B") << 420 << "Bug Fixes" << "Fixed A" << true;
        QTest::newRow("bug fixes only") << QByteArray("Fixed A") << QByteArray() << 245 << "Bug Fixes" << "Fixed A"
                                        << false;
        QTest::newRow("what's new only") << QByteArray() << QByteArray("New B") << 245 << "What's New" << "New B"
                                         << false;
    }
    void viewerShowsTheNotes()
    {
        QFETCH(QByteArray, bugs);
        QFETCH(QByteArray, news);
        QFETCH(int, height);
        QFETCH(QString, heading);
        QFETCH(QString, first);
        QFETCH(bool, second);

        VersionService service;
        // Newer than kBuild, so System Update's check finds an update and opens the viewer.
        service.answers["/KIV/index.php?id=2"] = {200, "2021-09-02 15:45:00"};
        service.answers["/KIV/bugsfix.php?id=2"] = {200, bugs};
        service.answers["/KIV/updates.php?id=2"] = {200, news};
        QList<int> quits;
        auto app = makeApp(&quits);
        Tf_Main *main = app->windows().f_Main;
        Tf_ChangeLogs *viewer = app->windows().f_ChangeLogs;
        BalloonRecorder recorder;
        main->setUpdateBalloon(&recorder);
        main->updateNotifier()->setServiceUrl(service.url());

        // Counts each time a viewer closes; one count proves only one viewer opened.
        QSignalSpy finished(viewer, &QDialog::finished);
        struct Seen {
            bool shown = false, modal = false, secondVisible = false, secondClickReturned = false;
            int height = 0;
            QString title, date, heading, first, second;
        } seen;
        // The viewer runs its own modal loop, inside which this timer still fires. That loop is
        // where the viewer is inspected and driven.
        auto *poll = new QTimer(this);
        poll->setInterval(10);
        connect(poll, &QTimer::timeout, this, [&] {
            if (!viewer->isVisible())
                return;
            poll->stop();
            seen.shown = true;
            seen.modal = viewer->isModal();
            seen.height = viewer->height();
            seen.title = viewer->windowTitle();
            seen.date = viewer->cxLabel2->text();
            seen.heading = viewer->cxLabel3->text();
            seen.first = viewer->cxMemo1->toPlainText();
            seen.secondVisible = viewer->secondSection->isVisible();
            // A click on the balloon while the viewer is open does nothing.
            QTimer::singleShot(3000, viewer, &QDialog::reject); // would end a second viewer
            // Must return while the viewer is open; seen.secondClickReturned records that it did.
            main->TrayIcon1BalloonClick();
            seen.secondClickReturned = true;
            // "UPDATE" asks first; No leaves the viewer open.
            prompter->answer(0);
            QTest::mouseClick(viewer->cxButton1, Qt::LeftButton);
            QVERIFY(viewer->isVisible());
            // Ends the modal loop, letting SystemUpdate1's trigger return.
            viewer->reject();
        });
        poll->start();
        main->SystemUpdate1->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(seen.shown && !viewer->isVisible(), 5000);
        // The poll is not needed once the viewer has closed.
        delete poll;

        QCOMPARE(recorder.texts, QStringList{"New Update is Available as of 09/02/2021 03:45 PM"});
        QVERIFY(seen.modal);
        QCOMPARE(seen.title, QStringLiteral("Update Logs"));
        QCOMPARE(seen.date, QStringLiteral("September 02, 2021 03:45 PM"));
        QCOMPARE(seen.height, height);
        QCOMPARE(seen.heading, heading);
        QCOMPARE(seen.first, first);
        QCOMPARE(seen.secondVisible, second);
        // The second section shows the what's-new text as sent.
        if (second)
            QCOMPARE(viewer->cxMemo2->toPlainText(), QString::fromUtf8(news));
        QVERIFY(seen.secondClickReturned);
        QCOMPARE(finished.count(), 1); // one viewer, never two
        QCOMPARE(prompter->texts(), QStringList{UpdateStep::confirmationText()});
        QVERIFY(quits.isEmpty());
        QVERIFY(viewer->cxMemo1->isReadOnly());
        QCOMPARE(viewer->cxMemo1->focusPolicy(), Qt::NoFocus);
    }

    void systemUpdateWithServerDownGoesToTheConfirmation()
    {
        QList<int> quits;
        auto app = makeApp(&quits);
        Tf_Main *main = app->windows().f_Main;
        BalloonRecorder recorder;
        main->setUpdateBalloon(&recorder);
        // The refused connection fails the check quickly. System Update still goes on to the
        // confirmation, with no balloon and no viewer.
        main->updateNotifier()->setServiceUrl(deadAddress());
        prompter->answer(0);
        main->SystemUpdate1->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(prompter->texts(), QStringList{UpdateStep::confirmationText()}, 5000);
        QVERIFY(!main->updateNotifier()->lastFailure().isEmpty());
        QVERIFY(recorder.texts.isEmpty());
        QVERIFY(!app->windows().f_ChangeLogs->isVisible());
        QVERIFY(quits.isEmpty());
    }

    // ---- the update step

    void updateStep_data()
    {
        QTest::addColumn<int>("answer");      // to the confirmation
        QTest::addColumn<bool>("closes");     // this copy's open work closes (false: Cancel)
        QTest::addColumn<bool>("installed");  // the updater exists
        QTest::addColumn<bool>("ends");
        QTest::newRow("yes: updater started with 2, others asked, program ends") << 1 << true << true << true;
        QTest::newRow("no: nothing happens") << 0 << true << true << false;
        QTest::newRow("unsaved entries, Cancel: no update") << 1 << false << true << false;
        QTest::newRow("updater missing: told, program keeps running") << 1 << true << false << false;
    }
    void updateStep()
    {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(bool, installed);
        QFETCH(bool, ends);

        // The script writes its arguments, each followed by '|', to a temporary name and then
        // renames it. The test therefore never reads a half-written record: a single argument "2"
        // gives "2|".
        QTemporaryDir dir;
        const QString record = dir.filePath("argument.txt");
        const QString updater = dir.filePath("updater.sh");
        if (installed) {
            QFile f(updater);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\nprintf '%s|' \"$@\" > \"" + record.toUtf8() + ".tmp\"\nmv \"" + record.toUtf8()
                    + ".tmp\" \"" + record.toUtf8() + "\"\n");
            f.close();
            // The updater must be executable by the owner to start. When not installed, the path
            // names no file at all.
            QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        // The step's window and process actions are replaced by counters, so no real window closes
        // and no program ends.
        UpdateStep step(*prompter);
        step.setUpdater(updater);
        int closed = 0, asked = 0, quits = 0;
        // closes false stands for Cancel on unsaved entries.
        step.closeInOrder = [&] { ++closed; return closes; };
        step.askOthersToClose = [&] { ++asked; };
        step.quit = [&] { ++quits; };
        prompter->answer(answer);

        // run returns true only when the program ends.
        QCOMPARE(step.run(), ends);
        // The confirmation is always the first message, whatever is answered.
        QCOMPARE(prompter->log().first().text, UpdateStep::confirmationText());
        // Open work is closed only after Yes.
        QCOMPARE(closed, answer == 1 ? 1 : 0);
        // Other copies are asked to close, and this copy quits, only after the updater started:
        // once each.
        QCOMPARE(asked, ends ? 1 : 0);
        QCOMPARE(quits, ends ? 1 : 0);
        if (ends) {
            // The updater runs as a separate process, so its record appears some time after run
            // returns.
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 5000);
            QFile f(record);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("2|"));
            // A successful update shows nothing after the confirmation.
            QCOMPARE(prompter->log().size(), 1);
        } else {
            QVERIFY(!QFile::exists(record));
        }
        // With Yes and work closed but no updater, the message names the path and the reason.
        if (answer == 1 && closes && !installed)
            QCOMPARE(prompter->last(), UpdateStep::notStartedText(updater, "there is no such file"));
    }

    // ---- the local channel

    void otherCopiesOfTheUserAreAskedToClose()
    {
        // a and b share one folder; c stands for another user's copies in a separate folder.
        QTemporaryDir mine, otherUser;
        InstanceChannel a(mine.path()), b(mine.path()), c(otherUser.path());
        QVERIFY(a.listen());
        QVERIFY(b.listen());
        QVERIFY(c.listen());
        int aAsked = 0, bAsked = 0, cAsked = 0;
        a.onCloseRequest = [&] { ++aAsked; };
        b.onCloseRequest = [&] { ++bAsked; };
        c.onCloseRequest = [&] { ++cAsked; };
        // A copy that ended without removing its note.
        QFile stale(QDir(mine.path()).filePath(QFileInfo(QDir(mine.path()).entryList(QDir::Files).first())
                                                   .fileName()
                                                   .section('-', 0, -3)
                                               + "-99999999-dead"));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("kiv-nobody-listens-here");
        stale.close();

        // Only b is reached, so the count is 1: a skips itself, c is in another folder, and the
        // stale note fails to connect and is removed.
        QCOMPARE(a.askOthersToClose(500), 1);
        QTRY_COMPARE_WITH_TIMEOUT(bAsked, 1, 5000);
        // Gives a late request to a or c time to arrive before the counts are checked.
        QTest::qWait(50);
        QCOMPARE(aAsked, 0);
        QCOMPARE(cAsked, 0);
        QVERIFY(!stale.exists());
    }

    // A close request reaches the main window's orderly close: with nothing open it ends.
    void closeRequestEndsTheMainWindowInOrder()
    {
        QList<int> quits;
        auto app = makeApp(&quits);
        QTemporaryDir dir;
        InstanceChannel other(dir.path());
        QVERIFY(other.listen());
        Tf_Main *main = app->windows().f_Main;
        // The main window's own channel, noted in the same folder as the test's.
        InstanceChannel *own = main->instanceChannel();
        QVERIFY(own);
        InstanceChannel mainSide(dir.path());
        mainSide.onCloseRequest = own->onCloseRequest;
        QVERIFY(mainSide.listen());
        // Only mainSide listens in this folder. The orderly close with nothing open ends with code
        // 0, which the hook records.
        QCOMPARE(other.askOthersToClose(500), 1);
        QTRY_COMPARE_WITH_TIMEOUT(quits, QList<int>{0}, 5000);
    }
};

// The Q_OBJECT class lives in this .cpp, so its moc output is included here.
QTEST_MAIN(TestUpdateNotifier)
#include "tst_updatenotifier.moc"
