// Start-up against a database server that accepts connections and never answers: the wait is
// bounded on both drivers (Qt's PostgreSQL driver, and FreeTDS through ODBC as for SQL Server),
// the "Connecting to SERVER…" window shows and keeps the event loop running meanwhile, and Cancel
// ends the wait at once.
#include "datamodule.h"
#include "fconnecting.h"
#include "scriptedprompter.h"
#include "startup.h"

#include <QPushButton>
#include <QLabel>
#include <QSqlDatabase>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <atomic>

using namespace kiv;
using kiv::test::ScriptedPrompter;

namespace {

// A loopback listener on a thread of its own that accepts every connection and never sends a byte.
class SilentServer : public QThread {
public:
    SilentServer()
    {
        start();
        m_ready.acquire();
    }
    ~SilentServer() override
    {
        quit();
        wait();
    }
    quint16 port() const { return m_port; }
    int accepted() const { return m_accepted; }

protected:
    void run() override
    {
        QTcpServer server;
        QList<QTcpSocket *> held;
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                held << s;
                ++m_accepted;
            }
        });
        server.listen(QHostAddress::LocalHost, 0);
        m_port = server.serverPort();
        m_ready.release();
        exec();
        qDeleteAll(held);
    }

private:
    QSemaphore m_ready;
    std::atomic<quint16> m_port{0};
    std::atomic<int> m_accepted{0};
};

ConnectionSettings silentSettings(const QString &driver, quint16 port)
{
    ConnectionSettings s;
    s.kind = driver == QLatin1String("QPSQL") ? SqlDialect::Postgres : SqlDialect::MsSql;
    s.odbcDriver = QStringLiteral("FreeTDS");
    s.server = QStringLiteral("127.0.0.1");
    s.port = QString::number(port);
    s.database = QStringLiteral("HOSPITALDB");
    s.user = QStringLiteral("kiv");
    s.password = QStringLiteral("s3cret");
    return s;
}

} // namespace

class TestConnecting : public QObject {
    Q_OBJECT

private slots:
    // The trial connection gives up within the driver's login time-out; meanwhile the window is on
    // screen and the event loop runs (a timer keeps firing).
    void silentServerIsGivenUp_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::newRow("PostgreSQL driver") << "QPSQL";
        QTest::newRow("FreeTDS through ODBC") << "QODBC";
    }
    void silentServerIsGivenUp()
    {
        QFETCH(QString, driver);
        if (!QSqlDatabase::isDriverAvailable(driver))
            QSKIP(qPrintable(driver + QStringLiteral(" is not installed (scripts/install-deps.sh installs it)")));
        SilentServer server;
        QVERIFY(server.port() > 0);

        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(50);
        QString caption;
        bool visible = false;
        const ServerReach reach = reachServer(silentSettings(driver, server.port()), nullptr, [&](Tf_Connecting &w) {
            visible = w.isVisible();
            caption = w.lblConnecting->text();
        });
        ticker.stop();

        QCOMPARE(reach.status, ServerReach::Failed);
        QVERIFY2(reach.why.message().contains(QLatin1String("timeout"), Qt::CaseInsensitive), qPrintable(reach.why.message()));
        QVERIFY(!reach.why.message().contains(QLatin1String("s3cret")));
        QVERIFY(server.accepted() >= 1);
        QVERIFY(visible);
        QCOMPARE(caption, QStringLiteral("Connecting to 127.0.0.1\u2026"));
        QVERIFY(ticks > 0);
        QVERIFY2(reach.elapsedMs < 60000, qPrintable(QString::number(reach.elapsedMs)));
        qInfo("%s: gave up after %lld ms (connect time-out %d s)", qPrintable(driver), reach.elapsedMs,
              Database::ConnectTimeoutSeconds);
    }

    // Start-up with config.txt naming a server: a server that refuses is told, naming it, without
    // the password; Cancel in the window ends start-up without a further message.
    void startupEndsInOrder_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("refused") << false;
        QTest::newRow("cancelled") << true;
    }
    void startupEndsInOrder()
    {
        QFETCH(bool, cancel);
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
            QSKIP("QPSQL is not installed (scripts/install-deps.sh installs it)");
        SilentServer silent;
        quint16 port = silent.port();
        if (!cancel) {
            // A port where nothing listens.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        QTemporaryDir dir;
        QFile config(dir.filePath("config.txt"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(QStringLiteral("driver: postgres\nserver: 127.0.0.1\nport: %1\ndb: HOSPITALDB\nuser: kiv\n"
                                    "password: s3cret\n")
                         .arg(port)
                         .toUtf8());
        config.close();

        DataModule dm;
        ScriptedPrompter prompter;
        StartupOp startup(dm, prompter);
        bool cancelPressed = false;
        startup.reachServer = [&](const ConnectionSettings &settings) {
            return reachServer(settings, nullptr, [&](Tf_Connecting &w) {
                if (cancel) {
                    QTest::mouseClick(w.btnCancel, Qt::LeftButton);
                    cancelPressed = true;
                }
            });
        };
        StartupPaths paths;
        paths.workDir = dir.path();
        paths.defaultsFile = dir.filePath("none.conf");
        QVERIFY(!startup.connect(paths));
        QVERIFY(!dm.db().isOpen());
        if (cancel) {
            QVERIFY(cancelPressed);
            QVERIFY(prompter.log().isEmpty());
            return;
        }
        QCOMPARE(prompter.log().size(), 1);
        QCOMPARE(prompter.log().first().kind, QStringLiteral("error"));
        const QString text = prompter.last();
        QVERIFY2(text.startsWith(QStringLiteral("The program could not reach its database server.")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Server: 127.0.0.1")));
        QVERIFY(text.endsWith(QStringLiteral("The program will close.")));
        QVERIFY(!text.contains(QStringLiteral("s3cret")));
    }
};

QTEST_MAIN(TestConnecting)
#include "tst_connecting.moc"
