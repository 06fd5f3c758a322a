// Saving the clinical summary against what only a shared server shows: two workstations saving
// the same summary at the same moment, and the connection to the server lost during a save.
#include "datamodule.h"
#include "savepost.h"
#include "scriptedprompter.h"
#include "sectionchecks.h"
#include "testdb.h"

#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace kiv;
using kiv::test::ScriptedPrompter;
using kiv::test::TestDb;

namespace {

// Lets a fixed number of threads pass only together, as often as they meet.
class Rendezvous {
public:
    explicit Rendezvous(int parties) : m_parties(parties) {}
    void arriveAndWait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const int round = m_round;
        if (++m_arrived == m_parties) {
            m_arrived = 0;
            ++m_round;
            m_cv.notify_all();
            return;
        }
        m_cv.wait(lock, [&] { return m_round != round; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    const int m_parties;
    int m_arrived = 0;
    int m_round = 0;
};

// Opens the summary of an admission as the opening of the record leaves it: the stored row in edit
// state, or a new row appended.
Result openSummary(DataModule &dm, qint64 hospId)
{
    Dataset &rfa = dm.ds(QStringLiteral("qry_RFA"));
    rfa.close();
    Result r = rfa.setSlot(QStringLiteral("WHERE HOSPITALRECORDID = ?"), {hospId});
    if (r)
        r = rfa.open();
    if (r && !rfa.isEmpty())
        return rfa.edit();
    rfa.close();
    if (r)
        r = rfa.setSlot(QStringLiteral("WHERE ID = ?"), {0});
    if (r)
        r = rfa.open();
    if (r)
        r = rfa.append();
    if (r)
        r = rfa.setValue(QStringLiteral("OBAPPLICABLE"), QStringLiteral("Y"));
    return r;
}

// One workstation: its own connection, data module and save step, all on the thread that runs it.
struct Workstation {
    qint64 userId = 0;
    QString mark;                       // what this workstation types into the summary
    QList<SaveOutcome> outcomes;        // one per trial
    QString setupError;

    void run(const ConnectionSettings &settings, const QList<qint64> &admissions, Rendezvous &together)
    {
        DataModule dm(QStringLiteral("workstation-") + mark);
        ScriptedPrompter prompter;
        SectionChecks checks(dm, prompter);
        SummarySave op(dm, prompter, checks);
        op.user = [this] { return SummaryUser{userId, mark, false}; };
        op.workstationAddress = [this] { return mark; };
        op.currentPage = [] { return 0; };
        Result r = dm.db().open(settings);
        for (qint64 hospId : admissions) {
            if (r)
                r = openSummary(dm, hospId);
            if (r)
                r = dm.ds(QStringLiteral("qry_RFA")).setValue(QStringLiteral("HISTORYOFPRESENTILLNESS"), mark);
            if (!r && setupError.isEmpty())
                setupError = r.message();
            op.hospitalRecordId = hospId;
            // Both have loaded the summary as stored; both save at once.
            together.arriveAndWait();
            outcomes << (r ? op.SaveExecute() : SaveOutcome{});
            together.arriveAndWait();
        }
    }
};

const QString kStored = QStringLiteral("STORED BEFORE");

// A PostgreSQL server of this test's own, started by the project's cluster script, that the test
// may stop and start (the suite's shared server must stay up under the other tests).
class OwnServer {
public:
    ~OwnServer()
    {
        if (m_started)
            QProcess::execute(QStringLiteral(KIV_SOURCE_DIR "/scripts/pg-test-cluster.sh"), {"stop", m_dir.path()});
    }
    // Starts it; the KIV_PG_* variables then name it until restoreEnvironment().
    bool start(QString *error)
    {
        QProcess script;
        script.start(QStringLiteral(KIV_SOURCE_DIR "/scripts/pg-test-cluster.sh"), {"start", m_dir.path()});
        if (!script.waitForFinished(180000) || script.exitCode() != 0) {
            *error = QString::fromLocal8Bit(script.readAllStandardError());
            return false;
        }
        m_started = true;
        for (const QByteArray &line : script.readAllStandardOutput().split('\n')) {
            const int eq = line.indexOf('=');
            if (eq <= 0)
                continue;
            const QByteArray key = line.left(eq);
            m_saved << qMakePair(key, qgetenv(key.constData()));
            qputenv(key.constData(), line.mid(eq + 1));
            if (key == "KIV_PG_PORT")
                m_port = QString::fromLatin1(line.mid(eq + 1));
        }
        return !m_port.isEmpty();
    }
    void restoreEnvironment()
    {
        for (const auto &[key, value] : m_saved)
            value.isNull() ? qunsetenv(key.constData()) : qputenv(key.constData(), value);
        m_saved.clear();
    }
    // Makes the server's address its own settings, so that a start without the script's options
    // comes back on the same port (through the given superuser connection).
    bool keepAddress(Database &superuser)
    {
        // Not a statement PostgreSQL prepares: run as plain text (no value of the user's in it).
        QSqlQuery q(superuser.handle());
        return q.exec(QStringLiteral("ALTER SYSTEM SET port = %1").arg(m_port.toInt()))
            && q.exec(QStringLiteral("ALTER SYSTEM SET listen_addresses = '127.0.0.1'"))
            && q.exec(QStringLiteral("ALTER SYSTEM SET unix_socket_directories = '%1'").arg(m_dir.path()));
    }
    // pg_ctl stop (fast: the sessions are ended) or start, as the owner of the data folder.
    bool control(const QString &action)
    {
        const QString data = m_dir.filePath(QStringLiteral("data"));
        QFile opts(data + QStringLiteral("/postmaster.opts"));
        if (m_pgCtl.isEmpty() && opts.open(QIODevice::ReadOnly))
            m_pgCtl = QFileInfo(QString::fromLocal8Bit(opts.readAll().split(' ').value(0))).dir().filePath("pg_ctl");
        QStringList args{"-D", data, "-l", m_dir.filePath("server.log"), "-w", "-t", "60", "-m", "fast", action};
        QString program = m_pgCtl;
        if (geteuid() == 0) {
            args = QStringList{"-u", QFileInfo(data).owner(), "--", m_pgCtl} + args;
            program = QStringLiteral("runuser");
        }
        return QProcess::execute(program, args) == 0;
    }

private:
    QTemporaryDir m_dir;
    bool m_started = false;
    QString m_port;
    QString m_pgCtl;
    QList<QPair<QByteArray, QByteArray>> m_saved;
};

} // namespace

class TestSaveServer : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> t;
    qint64 ana = 0, ben = 0;

    qint64 newAdmission(bool withSummary) { return newAdmission(*t, withSummary); }
    qint64 newAdmission(TestDb &db, bool withSummary)
    {
        const qint64 id = db.insert("HIS_HOSPITALRECORD", {{"LASTNAME", "DELA CRUZ"}, {"FIRSTNAME", "JUAN"},
                                                           {"CHIEFCOMPLAINT", "FEVER"}, {"CANCELLED", "N"}});
        if (withSummary)
            db.insert("HIS_PHICCF4", {{"HOSPITALRECORDID", id}, {"HISTORYOFPRESENTILLNESS", kStored},
                                      {"CREATEDBY", ana}, {"CREATEDDATETIME", QDateTime(QDate(2024, 3, 1), QTime(8, 0))}});
        return id;
    }
    QVariant cf4(qint64 hospId, const QString &column)
    {
        return t->scalar("SELECT " + column + " FROM HIS_PHICCF4 WHERE HOSPITALRECORDID = ? ORDER BY ID", {hospId});
    }

private slots:
    void fill(TestDb &db)
    {
        QVERIFY(db.insert("SYS_COMPANYLIST", {{"ID", 1}, {"NAME", "HOSPITAL"}}) == 1);
        ana = db.insert("USERADMIN", {{"LOGINNAME", "ANA"}, {"NAME", "DR. ANA REYES"}, {"CANCELLED", "N"}});
        ben = db.insert("USERADMIN", {{"LOGINNAME", "BEN"}, {"NAME", "DR. BEN CRUZ"}, {"CANCELLED", "N"}});
        QVERIFY(ana > 0 && ben > 0);
    }
    void init()
    {
        t = std::make_unique<TestDb>();
        fill(*t);
    }
    void cleanup() { t.reset(); }

    // Two workstations save the same summary at the same moment, many times over: at most one
    // succeeds, the other is told of the other's change (or that the database was busy), and the
    // stored row is exactly the winner's.
    void racingSaves_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("stored summary") << true;
        QTest::newRow("first save of a new summary") << false;
    }
    void racingSaves()
    {
        QFETCH(bool, stored);
        const int trials = 50;
        QList<qint64> admissions;
        for (int i = 0; i < trials; ++i)
            admissions << newAdmission(stored);

        Workstation a, b;
        a.userId = ana;
        a.mark = QStringLiteral("A");
        b.userId = ben;
        b.mark = QStringLiteral("B");
        Rendezvous together(2);
        const ConnectionSettings settings = t->settings();
        std::thread first([&] { a.run(settings, admissions, together); });
        std::thread second([&] { b.run(settings, admissions, together); });
        first.join();
        second.join();
        QVERIFY2(a.setupError.isEmpty(), qPrintable(a.setupError));
        QVERIFY2(b.setupError.isEmpty(), qPrintable(b.setupError));
        QCOMPARE(a.outcomes.size(), trials);
        QCOMPARE(b.outcomes.size(), trials);

        int successes = 0, conflicts = 0, busy = 0, failures = 0;
        for (int i = 0; i < trials; ++i) {
            const qint64 hospId = admissions.at(i);
            const SaveOutcome *winner = nullptr;
            const Workstation *winnerSide = nullptr;
            for (const auto &[side, out] : {std::pair{&a, &a.outcomes.at(i)}, std::pair{&b, &b.outcomes.at(i)}}) {
                if (out->status == SaveOutcome::Saved) {
                    ++successes;
                    QVERIFY2(!winner, qPrintable(QStringLiteral("trial %1: both saves succeeded").arg(i)));
                    winner = out;
                    winnerSide = side;
                } else if (out->status == SaveOutcome::Conflict) {
                    ++conflicts;
                } else if (out->busy) {
                    ++busy;
                } else {
                    ++failures;
                    QFAIL(qPrintable(QStringLiteral("trial %1: %2").arg(i).arg(out->message)));
                }
            }
            const int rows = t->scalar("SELECT COUNT(*) FROM HIS_PHICCF4 WHERE HOSPITALRECORDID = ?", {hospId}).toInt();
            if (!winner) {
                // Neither got through: the summary is as it was.
                QCOMPARE(rows, stored ? 1 : 0);
                if (stored)
                    QCOMPARE(cf4(hospId, "HISTORYOFPRESENTILLNESS").toString(), kStored);
                continue;
            }
            QCOMPARE(rows, 1);
            QCOMPARE(cf4(hospId, "HISTORYOFPRESENTILLNESS").toString(), winnerSide->mark);
            QCOMPARE(cf4(hospId, stored ? "UPDATEDBY" : "CREATEDBY").toLongLong(), winnerSide->userId);
            QCOMPARE(cf4(hospId, "RECORDHOLDERID").toLongLong(), winnerSide->userId);
        }
        qInfo("%s on %s: %d trials, %d successes, %d conflicts, %d busy, %d failures", QTest::currentDataTag(),
              qPrintable(TestDb::backend()), trials, successes, conflicts, busy, failures);
    }

    // The server ends the session (or stops, or restarts): while the window stood idle (the next
    // save connects again and goes through), or in the middle of a save, after its first writes
    // (nothing of it stays, the user is told, the entries stay on the form, a save while the server
    // is down says the same, and the next save once it is back connects again and writes them).
    void connectionLost_data()
    {
        QTest::addColumn<bool>("duringSave");
        QTest::addColumn<QString>("fault");
        QTest::newRow("session ended while idle") << false << "end session";
        QTest::newRow("session ended during the save") << true << "end session";
        QTest::newRow("server restarted during the save") << true << "restart";
        QTest::newRow("server stopped during the save") << true << "stop";
    }
    void connectionLost()
    {
        QFETCH(bool, duringSave);
        QFETCH(QString, fault);
        if (!t->onServer() || TestDb::backend() != QLatin1String("postgres"))
            QSKIP("a connection the server ends needs a PostgreSQL server: run with KIV_TEST_DB=postgres");
        OwnServer own;
        std::unique_ptr<TestDb> ownDb;
        if (fault != QLatin1String("end session")) {
            QString error;
            const bool started = own.start(&error);
            if (started) {
                ownDb = std::make_unique<TestDb>();
                fill(*ownDb);
            }
            own.restoreEnvironment();
            QVERIFY2(started, qPrintable(error));
            QVERIFY(own.keepAddress(ownDb->db()));
        }
        TestDb &db = ownDb ? *ownDb : *t;
        const qint64 hospId = newAdmission(db, true);
        DataModule &dm = db.dm();
        ScriptedPrompter prompter;
        SectionChecks checks(dm, prompter);
        SummarySave op(dm, prompter, checks);
        op.hospitalRecordId = hospId;
        op.user = [this] { return SummaryUser{ana, QStringLiteral("DR. ANA REYES"), false}; };
        op.workstationAddress = [] { return QStringLiteral("10.1.2.3"); };

        // The server's side: ends this workstation's session on demand, from a connection of its own.
        Database admin(QStringLiteral("server-side"));
        QVERIFY(db.openOther(admin));
        const QVariant backend = db.scalar("SELECT pg_backend_pid()");
        QVERIFY(!backend.isNull());
        // What the database holds, read by the server's side (this workstation's connection may be gone).
        auto stored = [&](const QString &sql) {
            for (int attempt = 0; attempt < 2; ++attempt) {
                QSqlQuery q(admin.handle());
                q.prepare(sql);
                q.addBindValue(hospId);
                if (q.exec() && q.next())
                    return q.value(0);
                (void)db.openOther(admin); // after a restart
            }
            return QVariant();
        };
        auto summary = [&](const QString &column) {
            return stored("SELECT " + column + " FROM HIS_PHICCF4 WHERE HOSPITALRECORDID = ?");
        };
        auto complaint = [&] { return stored("SELECT CHIEFCOMPLAINT FROM HIS_HOSPITALRECORD WHERE ID = ?").toString().trimmed(); };
        auto endSession = [&] {
            if (fault != QLatin1String("end session"))
                return own.control(fault);
            QSqlQuery q(admin.handle());
            q.prepare(QStringLiteral("SELECT pg_terminate_backend(CAST(? AS integer), 10000)"));
            q.addBindValue(backend);
            return q.exec() && q.next() && q.value(0).toBool();
        };
        bool ended = false;
        op.currentPage = [&] {
            // Reached after the summary, the hold and the hospital record were written.
            if (duringSave && dm.db().inTransaction() && !ended)
                ended = endSession();
            return 0;
        };

        QVERIFY(openSummary(dm, hospId));
        Dataset &hosp = dm.ds("qry_HospRec");
        hosp.close();
        QVERIFY(hosp.setSlot("WHERE H.ID = ?", {hospId}));
        QVERIFY(hosp.open());
        QVERIFY(hosp.edit());
        QVERIFY(dm.ds("qry_RFA").setValue("HISTORYOFPRESENTILLNESS", "TYPED"));
        QVERIFY(hosp.setValue("CHIEFCOMPLAINT", "COUGH"));
        if (!duringSave) {
            ended = endSession();
            QVERIFY(ended);
        }

        QElapsedTimer clock;
        clock.start();
        SaveOutcome out = op.SaveExecute();
        const qint64 firstMs = clock.elapsed();
        QVERIFY(ended);
        if (duringSave) {
            QCOMPARE(out.status, SaveOutcome::Failed);
            QVERIFY(out.connectionLost);
            QCOMPARE(prompter.log().last().kind, QStringLiteral("error"));
            QVERIFY2(prompter.last().startsWith(Database::connectionLostText()), qPrintable(prompter.last()));
            if (fault == QLatin1String("stop")) {
                // Saving again while the server is down: told the same way, nothing lost.
                const SaveOutcome down = op.SaveExecute();
                QCOMPARE(down.status, SaveOutcome::Failed);
                QVERIFY(down.connectionLost);
                QVERIFY2(prompter.last().startsWith(Database::connectionLostText()), qPrintable(prompter.last()));
                QVERIFY(own.control(QStringLiteral("start")));
            }
            // Nothing half written, and the entries are still there to save.
            QCOMPARE(summary("HISTORYOFPRESENTILLNESS").toString(), kStored);
            QVERIFY(summary("RECORDHOLDERID").isNull());
            QCOMPARE(complaint(),
                     QStringLiteral("FEVER"));
            QCOMPARE(dm.ds("qry_RFA").value("HISTORYOFPRESENTILLNESS").toString(), QStringLiteral("TYPED"));
            QCOMPARE(hosp.value("CHIEFCOMPLAINT").toString(), QStringLiteral("COUGH"));
            QVERIFY(op.hasUnsavedEdits());
            clock.restart();
            out = op.SaveExecute();
        }
        const qint64 againMs = clock.elapsed();
        QVERIFY2(out.ok(), qPrintable(out.message));
        QCOMPARE(summary("HISTORYOFPRESENTILLNESS").toString(), QStringLiteral("TYPED"));
        QCOMPARE(summary("UPDATEDBY").toLongLong(), ana);
        QCOMPARE(complaint(),
                 QStringLiteral("COUGH"));
        QVERIFY(!op.hasUnsavedEdits());
        qInfo("%s: first save %lld ms, the next one saved in %lld ms", QTest::currentDataTag(), firstMs, againMs);
    }
};

QTEST_MAIN(TestSaveServer)
#include "tst_saveserver.moc"
