// Saving the clinical summary and the documents stored beside it against what only a shared server
// shows: two workstations storing the same document at the same moment, and the connection to the
// server lost before or during a store.
#include "cf3.h"
#include "companion.h"
#include "datamodule.h"
#include "referral.h"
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

// Every store step of an admission's documents: the table its record goes to, the text typed into
// it, and its stamp columns.
struct Step {
    const char *name;
    const char *table;
    const char *admissionColumn;
    const char *field;
    const char *creator;
    const char *updater;
};
enum StepId { Summary, DischargeSummary, MedicalAbstract, ClinicalRecord, ObHistory, Cf3, ReferralForm, ReferralLetter };
const Step kSteps[] = {
    {"clinical summary", "HIS_PHICCF4", "HOSPITALRECORDID", "HISTORYOFPRESENTILLNESS", "CREATEDBY", "UPDATEDBY"},
    {"discharge summary", "HIS_PHICDISCHARGESUMMARY", "HOSPRECID", "PERTINENTLABFINDINGS", "CREATEDBYID", "UPDATEDBYID"},
    {"medical abstract", "HIS_PHICMEDABSTRACT", "HOSPRECID", "RECOMMENDATION", "CREATEDBYID", "UPDATEDBYID"},
    {"clinical record", "HIS_PHICPCR", "HOSPRECID", "FAMHISTORY", "CREATEDBY", "UPDATEDBY"},
    {"OB history", "HIS_PHICOB", "HOSPRECID", "EDC", "CREATEDBYID", "UPDATEDBYID"},
    {"CF3", "HIS_PHICCF3", "HOSPRECID", "OBINDEX", "CREATEDBY", "UPDATEDBY"},
    {"referral form", "HIS_REFFERALFORM", "HOSPRECID", "PIREFERRALREASON", "CREATEDBY", "UPDATEDBY"},
    {"referral letter", "HIS_REFFERALLETTER", "HOSPRECID", "PLANS", "CREATEDBY", "UPDATEDBY"},
};
const char *const kDatasets[] = {"qry_RFA", "qry_DisSum", "qry_MedAbs", "qry_PCR", "qry_OB", "qry_CF3", "qry_refForm", "qry_refLetter"};

// What one store did, as the user saw it.
struct StoreResult {
    bool stored = false;   // the step reported success
    bool asked = false;    // another workstation's record was found: a question (or the summary's Conflict)
    bool busy = false;     // told the database was busy
    bool lost = false;     // told the connection was lost, in the program's sentence
    QString error;         // any other failure, as told
};

// One workstation's program at one store step: a data module, the step's operation and a scripted
// prompter that answers every question Cancel (No where there is no Cancel): nothing is stored over
// another workstation's record.
class Desk {
public:
    Desk(StepId step, DataModule &dm, qint64 userId, const QString &userName)
        : m_step(step), m_dm(dm), m_userId(userId), m_save(dm, m_prompter, m_checks), m_docs(dm, m_prompter),
          m_cf3(dm, m_prompter), m_referrals(dm, m_prompter)
    {
        m_save.user = [=] { return SummaryUser{userId, userName, false}; };
        m_save.workstationAddress = [=] { return userName; };
        m_save.currentPage = [this] { return m_step == ReferralForm ? 13 : 0; };
        m_docs.userId = [=] { return userId; };
        m_referrals.userId = [=] { return userId; };
        m_referrals.currentAdmission = [this] { return m_admission; };
    }
    ScriptedPrompter &prompter() { return m_prompter; }
    Dataset &record() { return m_dm.ds(QLatin1String(kDatasets[m_step])); }

    // Opens the admission's record of the step as the window does (in edit mode, a new row when
    // there is none).
    Result load(qint64 admission)
    {
        m_admission = admission;
        m_save.hospitalRecordId = admission;
        m_docs.setAdmission(admission);
        switch (m_step) {
        case Summary:
            return openSummary(m_dm, admission);
        case Cf3:
            return m_cf3.reload(admission);
        case ReferralForm:
            if (Result r = openSummary(m_dm, admission); !r)
                return r;
            return loadReferralRecords(m_dm, admission);
        case ReferralLetter:
            return loadReferralRecords(m_dm, admission);
        default: {
            Dataset &ds = record();
            Result r = reopenWith(ds, QStringLiteral("WHERE HOSPRECID = ?"), {admission});
            if (r)
                r = ds.isEmpty() ? ds.append() : (ds.first(), ds.edit());
            return r;
        }
        }
    }
    Result type(const QString &text) { return record().setValue(QLatin1String(kSteps[m_step].field), text); }

    StoreResult store()
    {
        const int before = m_prompter.log().size();
        m_prompter.answer(-1);
        StoreResult out;
        switch (m_step) {
        case Summary:
        case ReferralForm: {
            const SaveOutcome o = m_save.SaveExecute();
            out.stored = o.ok();
            out.asked = o.status == SaveOutcome::Conflict;
            break;
        }
        case Cf3:
            out.stored = m_cf3.SaveForms(m_admission, m_userId);
            break;
        case ReferralLetter:
            out.stored = m_referrals.storeLetter().ok();
            break;
        default:
            out.stored = m_docs.storeDocument(int(m_step) + 1);
            break;
        }
        for (int i = before; i < m_prompter.log().size(); ++i) {
            const ScriptedPrompter::Message &m = m_prompter.log().at(i);
            if (m.kind == QLatin1String("confirm") || m.kind == QLatin1String("confirmCancel"))
                out.asked = true;
            else if (m.kind == QLatin1String("error") && m.text == Database::busyText())
                out.busy = true;
            else if (m.kind == QLatin1String("error") && m.text.startsWith(Database::connectionLostText()))
                out.lost = true;
            else if (m.kind == QLatin1String("error"))
                out.error = m.text;
        }
        return out;
    }

private:
    StepId m_step;
    DataModule &m_dm;
    qint64 m_userId;
    qint64 m_admission = 0;
    ScriptedPrompter m_prompter;
    SectionChecks m_checks{m_dm, m_prompter};
    SummarySave m_save;
    CompanionDocuments m_docs;
    Cf3Record m_cf3;
    Referrals m_referrals;
};

// One workstation racing at one store step: its own connection, data module and desk, all on the
// thread that runs it.
struct Racer {
    qint64 userId = 0;
    QString mark;                  // what this workstation types
    QList<StoreResult> outcomes;   // one per trial
    QString setupError;

    void run(StepId step, const ConnectionSettings &settings, const QList<qint64> &admissions, Rendezvous &together)
    {
        DataModule dm(QStringLiteral("racer-") + mark);
        Result r = dm.db().open(settings);
        Desk desk(step, dm, userId, QStringLiteral("DR. ") + mark);
        for (qint64 hospId : admissions) {
            if (r)
                r = desk.load(hospId);
            if (r)
                r = desk.type(mark);
            if (!r && setupError.isEmpty())
                setupError = r.message();
            // Both have read the record as stored; both store at once.
            together.arriveAndWait();
            outcomes << (r ? desk.store() : StoreResult{});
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

    // An admission for a trial of a step: with the step's record stored when `stored` (and the
    // clinical summary the referral form's save goes with).
    qint64 admissionFor(TestDb &db, StepId step, bool stored)
    {
        const qint64 id = newAdmission(db, (step == Summary && stored) || step == ReferralForm);
        if (stored && step != Summary) {
            const Step &st = kSteps[step];
            db.insert(QLatin1String(st.table), {{QLatin1String(st.admissionColumn), id}, {QLatin1String(st.field), kStored},
                                                {QLatin1String(st.creator), ana},
                                                {"CREATEDDATETIME", QDateTime(QDate(2024, 3, 1), QTime(8, 0))}});
        }
        return id;
    }
    QVariant storedValue(TestDb &db, StepId step, qint64 hospId, const QString &column)
    {
        const Step &st = kSteps[step];
        return db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY ID")
                             .arg(column, QLatin1String(st.table), QLatin1String(st.admissionColumn)),
                         {hospId});
    }
    int storedRows(TestDb &db, StepId step, qint64 hospId)
    {
        const Step &st = kSteps[step];
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                             .arg(QLatin1String(st.table), QLatin1String(st.admissionColumn)),
                         {hospId})
            .toInt();
    }

    // Two workstations store the same document of an admission at the same moment, many times over,
    // at every store step: in every trial exactly one succeeds, the other is asked about the other's
    // record (never told "stored"), the admission has one record, and it is exactly the winner's.
    void racingSaves_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("stored");
        for (int step = Summary; step <= ReferralLetter; ++step) {
            QTest::addRow("%s, stored record", kSteps[step].name) << step << true;
            QTest::addRow("%s, new record", kSteps[step].name) << step << false;
        }
    }
    void racingSaves()
    {
        QFETCH(int, step);
        QFETCH(bool, stored);
        const StepId id = StepId(step);
        const int trials = 50;
        QList<qint64> admissions;
        for (int i = 0; i < trials; ++i)
            admissions << admissionFor(*t, id, stored);

        Racer a, b;
        a.userId = ana;
        a.mark = QStringLiteral("A");
        b.userId = ben;
        b.mark = QStringLiteral("B");
        Rendezvous together(2);
        const ConnectionSettings settings = t->settings();
        std::thread first([&] { a.run(id, settings, admissions, together); });
        std::thread second([&] { b.run(id, settings, admissions, together); });
        first.join();
        second.join();
        QVERIFY2(a.setupError.isEmpty(), qPrintable(a.setupError));
        QVERIFY2(b.setupError.isEmpty(), qPrintable(b.setupError));
        QCOMPARE(a.outcomes.size(), trials);
        QCOMPARE(b.outcomes.size(), trials);

        const char *creatorOrUpdater = stored ? kSteps[id].updater : kSteps[id].creator;
        int asked = 0;
        for (int i = 0; i < trials; ++i) {
            const qint64 hospId = admissions.at(i);
            const Racer *winner = nullptr;
            for (const auto &[side, out] : {std::pair{&a, &a.outcomes.at(i)}, std::pair{&b, &b.outcomes.at(i)}}) {
                QVERIFY2(out->error.isEmpty() && !out->lost && !out->busy,
                         qPrintable(QStringLiteral("trial %1, %2: %3").arg(i).arg(side->mark, out->busy ? Database::busyText() : out->error)));
                if (out->stored) {
                    QVERIFY2(!winner, qPrintable(QStringLiteral("trial %1: both stores succeeded").arg(i)));
                    winner = side;
                } else {
                    QVERIFY2(out->asked, qPrintable(QStringLiteral("trial %1: %2 was neither stored nor asked").arg(i).arg(side->mark)));
                    ++asked;
                }
            }
            QVERIFY2(winner, qPrintable(QStringLiteral("trial %1: neither store succeeded").arg(i)));
            QCOMPARE(storedRows(*t, id, hospId), 1);
            QCOMPARE(storedValue(*t, id, hospId, QLatin1String(kSteps[id].field)).toString(), winner->mark);
            QCOMPARE(storedValue(*t, id, hospId, QLatin1String(creatorOrUpdater)).toLongLong(), winner->userId);
            if (id == Summary)
                QCOMPARE(storedValue(*t, id, hospId, "RECORDHOLDERID").toLongLong(), winner->userId);
        }
        QCOMPARE(asked, trials);
        qInfo("%s on %s: %d trials, one store and one question each", QTest::currentDataTag(),
              qPrintable(TestDb::backend()), trials);
    }

    // A store of a stored record that holds no change writes nothing, at every store step: the
    // record's table refuses every write meanwhile, and the store still goes through without a
    // word; the clinical summary's save (which writes its record holder) leaves the summary's stamps
    // as they were.
    void unchangedStoreWritesNothing_data()
    {
        QTest::addColumn<int>("step");
        for (int step = Summary; step <= ReferralLetter; ++step)
            QTest::addRow("%s", kSteps[step].name) << step;
    }
    void unchangedStoreWritesNothing()
    {
        QFETCH(int, step);
        const StepId id = StepId(step);
        const Step &st = kSteps[id];
        const qint64 hospId = admissionFor(*t, id, true);
        Desk desk(id, t->dm(), ben, QStringLiteral("DR. BEN CRUZ"));
        QVERIFY(desk.load(hospId));
        if (id != Summary) {
            for (const char *what : {"INSERT", "UPDATE"})
                QVERIFY(t->exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, "
                                               "'written'); END")
                                    .arg(QLatin1String(what), QLatin1String(st.table))));
        }
        for (int again = 0; again < 2; ++again) {
            const StoreResult out = desk.store();
            QVERIFY2(out.stored && out.error.isEmpty() && !out.asked, qPrintable(desk.prompter().texts().join('\n')));
        }
        QCOMPARE(storedRows(*t, id, hospId), 1);
        QCOMPARE(storedValue(*t, id, hospId, QLatin1String(st.field)).toString(), kStored);
        QVERIFY(storedValue(*t, id, hospId, QLatin1String(st.updater)).isNull());
        QVERIFY(storedValue(*t, id, hospId, "UPDATEDDATETIME").isNull());
        // A change is written, with the updater's stamps.
        QVERIFY(desk.type(QStringLiteral("CHANGED")));
        if (id != Summary) {
            for (const char *what : {"INSERT", "UPDATE"})
                QVERIFY(t->exec(QStringLiteral("DROP TRIGGER refuse_%1").arg(QLatin1String(what))));
        }
        QVERIFY(desk.store().stored);
        QCOMPARE(storedValue(*t, id, hospId, QLatin1String(st.field)).toString(), QStringLiteral("CHANGED"));
        QCOMPARE(storedValue(*t, id, hospId, QLatin1String(st.updater)).toLongLong(), ben);
    }

    // The server ends this workstation's session while the window stands idle, or in the middle of
    // a store (the server's side cuts it off at the record's first write), at every store step:
    // idle, the store connects again and goes through; cut off, nothing of it stays, the user is
    // told in the program's one sentence, the entries stay, and the next store connects again and
    // writes them.
    void storeOutage_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("duringStore");
        for (int step = Summary; step <= ReferralLetter; ++step) {
            QTest::addRow("%s, session ended while idle", kSteps[step].name) << step << true << false;
            QTest::addRow("%s, stored record, cut off during the store", kSteps[step].name) << step << true << true;
            QTest::addRow("%s, new record, cut off during the store", kSteps[step].name) << step << false << true;
        }
    }
    void storeOutage()
    {
        QFETCH(int, step);
        QFETCH(bool, stored);
        QFETCH(bool, duringStore);
        if (!t->onServer() || TestDb::backend() != QLatin1String("postgres"))
            QSKIP("a connection the server ends needs a PostgreSQL server: run with KIV_TEST_DB=postgres");
        const StepId id = StepId(step);
        const Step &st = kSteps[id];
        const qint64 hospId = admissionFor(*t, id, stored);

        // The workstation, on a connection of its own; the server's side on another.
        DataModule dm(QStringLiteral("outage-workstation"));
        QVERIFY(dm.db().open(t->settings()));
        Desk desk(id, dm, ben, QStringLiteral("DR. BEN CRUZ"));
        Database admin(QStringLiteral("server-side"));
        QVERIFY(t->openOther(admin));
        auto serverSide = [&](const QString &sql) {
            QSqlQuery q(admin.handle());
            return q.exec(sql);
        };
        auto storedNow = [&](const QString &column) {
            QSqlQuery q(admin.handle());
            q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY ID").arg(column, QLatin1String(st.table), QLatin1String(st.admissionColumn)));
            q.addBindValue(hospId);
            return q.exec() && q.next() ? q.value(0) : QVariant();
        };
        auto rowsNow = [&] {
            QSqlQuery q(admin.handle());
            q.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(QLatin1String(st.table), QLatin1String(st.admissionColumn)));
            q.addBindValue(hospId);
            return q.exec() && q.next() ? q.value(0).toInt() : -1;
        };

        QVERIFY(desk.load(hospId));
        QVERIFY(desk.type(QStringLiteral("TYPED")));
        if (!duringStore) {
            QSqlQuery q(dm.db().handle());
            QVERIFY(q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next());
            const QVariant backend = q.value(0);
            q.finish();
            QSqlQuery end(admin.handle());
            end.prepare(QStringLiteral("SELECT pg_terminate_backend(CAST(? AS integer), 10000)"));
            end.addBindValue(backend);
            QVERIFY(end.exec() && end.next() && end.value(0).toBool());
        } else {
            // The record's first write ends the session that makes it, inside the store's transaction.
            QVERIFY(serverSide(QStringLiteral("CREATE FUNCTION kiv_cut_off() RETURNS trigger LANGUAGE plpgsql AS "
                                              "'BEGIN PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NEW; END'")));
            QVERIFY(serverSide(QStringLiteral("CREATE TRIGGER kiv_cut_off BEFORE INSERT OR UPDATE ON %1 "
                                              "FOR EACH ROW EXECUTE FUNCTION kiv_cut_off()").arg(QLatin1String(st.table))));
            const StoreResult cut = desk.store();
            QVERIFY2(!cut.stored, "a store cut off was reported stored");
            QVERIFY2(cut.lost, qPrintable(QStringLiteral("not told in the program's sentence: %1").arg(desk.prompter().last())));
            QVERIFY(desk.prompter().last().startsWith(Database::connectionLostText()));
            QCOMPARE(rowsNow(), stored ? 1 : 0);
            if (stored)
                QCOMPARE(storedNow(QLatin1String(st.field)).toString(), kStored);
            QCOMPARE(desk.record().value(QLatin1String(st.field)).toString(), QStringLiteral("TYPED"));
            QVERIFY(serverSide(QStringLiteral("DROP TRIGGER kiv_cut_off ON %1").arg(QLatin1String(st.table))));
            QVERIFY(serverSide(QStringLiteral("DROP FUNCTION kiv_cut_off()")));
        }
        const StoreResult again = desk.store();
        QVERIFY2(again.stored, qPrintable(desk.prompter().texts().join(QLatin1Char('\n'))));
        QCOMPARE(rowsNow(), 1);
        QCOMPARE(storedNow(QLatin1String(st.field)).toString(), QStringLiteral("TYPED"));
        QCOMPARE(storedNow(QLatin1String(stored ? st.updater : st.creator)).toLongLong(), ben);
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
