// The electronic CF4 through the real program's command line: checking, exporting one admission
// (also encrypted) and a discharge period, and the errors as one line with a non-zero exit.
#include "datamodule.h"
#include "demodata.h"
#include "ecf4.h"
#include "encrypt.h"
#include "ecf4/keypair.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace kiv;

namespace {

// Fixed clock for the demo generator, so the admissions, discharge dates and posting states it
// creates come out the same on every run, and the IDs picked in initTestCase stay stable.
const QDateTime kNow(QDate(2026, 3, 15), QTime(14, 30));

// What one run of the program left behind. exitCode stays -1 when the run timed out or crashed, so
// any test expecting 0, 1 or 2 fails instead of reading a meaningless code.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

class TestEcf4Cli : public QObject {
    Q_OBJECT

    QTemporaryDir work;
    // Admission IDs chosen once in initTestCase and shared by every test: the lowest posted
    // summary and the lowest draft whose history reads 'N/A'. Both stay 0 until then.
    qint64 posted = 0, draft = 0;
    // Date part of the posted admission's discharge; the period export asks for exactly this one
    // day.
    QDate discharged;

    // Runs the program under test with the temporary directory as its working directory, so
    // relative names such as config.txt, demo.sqlite, one.xml and claims resolve inside it. It
    // waits up to 120000 ms, that is two minutes.
    Run kiv(const QStringList &args)
    {
        QProcess p;
        p.setWorkingDirectory(work.path());
        p.start(QStringLiteral(KIV_EXECUTABLE), args);
        Run r;
        if (!p.waitForFinished(120000)) {
            // On timeout the process is killed and reaped before returning, so no child outlives
            // the test; the Run keeps exitCode -1 and empty output.
            p.kill();
            p.waitForFinished();
            return r;
        }
        // After a crash exitCode() carries no meaning, so a crash is folded into -1 like a
        // timeout.
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        // Both streams are read only after the process has finished and are decoded whole as
        // UTF-8.
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    QString path(const QString &name) const { return work.filePath(name); }

private slots:
    // Runs once before all tests. The order matters: the database must exist before the config
    // points at it, and before the fixture queries pick the admissions the tests use.
    void initTestCase()
    {
        DemoOptions o;
        o.scale = 120;
        o.now = kNow;
        Result r = createDemoDatabase(path(QStringLiteral("demo.sqlite")), o);
        QVERIFY2(r.ok(), qPrintable(r.message()));
        QFile config(path(QStringLiteral("config.txt")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        // The program finds the database by the relative name demo.sqlite, which resolves in the
        // working directory kiv() sets. The certificate value reappears in exports as
        // pCertificationId.
        config.write("driver: sqlite\nserver: localhost\ndb: demo.sqlite\neclaims-certificate: CERT-0001\n");
        config.close();

        // Opened under its own connection name only to read the fixture IDs; it is destroyed at
        // the end of this function.
        Database db(QStringLiteral("cli-fixture"));
        QVERIFY(db.openSqlite(path(QStringLiteral("demo.sqlite"))).ok());
        {
            QSqlQuery q(db.handle());
            // The join supplies the discharge time. ORDER BY makes the first row the lowest posted
            // ID, and the QVERIFY on next() fails if the demo data holds no posted summary.
            QVERIFY(q.exec(QStringLiteral("SELECT C.HOSPITALRECORDID, H.DATETIMEDISCHARGED FROM HIS_PHICCF4 C JOIN "
                                          "HIS_HOSPITALRECORD H ON H.ID = C.HOSPITALRECORDID WHERE C.CF4POSTED = 'Y' "
                                          "ORDER BY C.HOSPITALRECORDID")));
            QVERIFY(q.next());
            posted = q.value(0).toLongLong();
            discharged = q.value(1).toDateTime().date();
            // A draft whose history of present illness is 'N/A'; the check must report this as
            // blocking.
            QVERIFY(q.exec(QStringLiteral("SELECT HOSPITALRECORDID FROM HIS_PHICCF4 WHERE CF4POSTED = 'N' AND "
                                          "HISTORYOFPRESENTILLNESS = 'N/A' ORDER BY HOSPITALRECORDID")));
            QVERIFY(q.next());
            draft = q.value(0).toLongLong();
        }
    }

    // With every claim value supplied, a posted summary passes with exit 0; the draft fails with
    // exit 1 and lists its findings.
    void checkPrintsTheFindings()
    {
        Run r = kiv({"--check", "ecf4", "--admission", QString::number(posted), "--claim-id", "C1",
                     "--transmittal-id", "T1", "--patient-type", "MM"});
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        // Either wording counts as a clean result.
        QVERIFY(r.out.contains(QLatin1String("No blocking finding")) || r.out.contains(QLatin1String("No findings")));
        QVERIFY(!r.out.contains(QLatin1String("BLOCKING")));

        // No claim values are given here, so the output must also warn that the eClaims claim ID
        // is not supplied.
        r = kiv({"--check", "ecf4", "--admission", QString::number(draft)});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.out.contains(QLatin1String("BLOCKING III.1 History of present illness: \"N/A\" is not accepted")),
                 qPrintable(r.out));
        // Each finding says where the window mends it.
        QVERIFY(r.out.contains(QLatin1String("cxDBMemo23]")));
        // What the claim supplies is asked for.
        QVERIFY(r.out.contains(QLatin1String("WARNING eClaims claim ID (pEClaimId): Not supplied")));
    }

    // Generates a key pair and writes the certificate into the working directory. --encrypt then
    // writes one.xml.enc beside one.xml, and decrypting it with the private key must give back the
    // XML byte for byte.
    void exportWritesTheFileAndItsEnvelope()
    {
        QByteArray privateKey, certificate;
        QVERIFY(test::makeKeyPair(&privateKey, &certificate));
        QFile cert(path(QStringLiteral("philhealth.pem")));
        QVERIFY(cert.open(QIODevice::WriteOnly));
        cert.write(certificate);
        cert.close();

        // The patient type is given in lower case, "mm"; the XML is expected to carry it as "MM".
        const Run r = kiv({"--export", "ecf4", "--admission", QString::number(posted), "--xml", "one.xml",
                           "--claim-id", "202603150001", "--transmittal-id", "TR1", "--patient-type", "mm",
                           "--encrypt", "philhealth.pem"});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QFile xml(path(QStringLiteral("one.xml")));
        QVERIFY(xml.open(QIODevice::ReadOnly));
        const QByteArray bytes = xml.readAll();
        // validate returns the list of problems, so an empty list means the export passed.
        QVERIFY(ecf4::validate(bytes).isEmpty());
        QVERIFY(bytes.contains("pEClaimId=\"202603150001\""));
        // This value comes from the config file, not from the command line.
        QVERIFY(bytes.contains("pCertificationId=\"CERT-0001\""));
        QVERIFY(bytes.contains("pPatientType=\"MM\""));
        QFile enc(path(QStringLiteral("one.xml.enc")));
        QVERIFY(enc.open(QIODevice::ReadOnly));
        QByteArray back;
        const Result d = ecf4::decryptAttachment(enc.readAll(), privateKey, &back);
        QVERIFY2(d.ok(), qPrintable(d.message()));
        QCOMPARE(back, bytes);
    }

    // The same date is given as both ends of the discharge range. Each posted summary discharged
    // that day must produce one file whose name contains "CF4-<admission id>-".
    void periodExportWritesThePostedSummaries()
    {
        // mkdir fails if the folder already exists, so this test relies on running once against
        // the fresh temporary directory.
        QVERIFY(QDir(work.path()).mkdir(QStringLiteral("claims")));
        const QString day = discharged.toString(Qt::ISODate);
        const Run r = kiv({"--export", "ecf4", "--discharged", day, day, "--dir", "claims"});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QStringList files = QDir(path(QStringLiteral("claims"))).entryList({QStringLiteral("*.xml")});
        QVERIFY(!files.isEmpty());
        QVERIFY2(files.join(' ').contains(QStringLiteral("CF4-%1-").arg(posted)), qPrintable(files.join(' ')));
        // Posted summaries only: a draft discharged the same day gets no file.
        Database db(QStringLiteral("cli-period"));
        QVERIFY(db.openSqlite(path(QStringLiteral("demo.sqlite"))).ok());
        QSqlQuery q(db.handle());
        // substr(…, 1, 10) compares the stored text's date part against the ISO yyyy-MM-dd string
        // bound below. Cancelled admissions are left out of the count.
        q.prepare(QStringLiteral("SELECT C.CF4POSTED, COUNT(*) FROM HIS_PHICCF4 C JOIN HIS_HOSPITALRECORD H ON "
                                 "H.ID = C.HOSPITALRECORDID WHERE H.CANCELLED = 'N' AND substr(H.DATETIMEDISCHARGED, 1, 10) = ? "
                                 "GROUP BY C.CF4POSTED"));
        q.addBindValue(discharged.toString(Qt::ISODate));
        QVERIFY(q.exec());
        QHash<QString, int> counts;
        while (q.next())
            counts.insert(q.value(0).toString(), q.value(1).toInt());
        // counts.value gives 0 when no posted row came back; the earlier non-empty check keeps
        // this comparison from passing on two zeros.
        QCOMPARE(files.size(), counts.value(QStringLiteral("Y")));
        // The count of exported files is reported on standard error, not on standard output.
        QVERIFY(r.err.contains(QStringLiteral("exported %1 eCF4 file(s)").arg(files.size())));
    }

    // Errors: one line on standard error and a non-zero exit; usage errors exit 2.
    void errorsAreOneLine_data()
    {
        // Each row gives the arguments, the expected exit code and a fragment that the error
        // message must contain.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("says");
        QTest::newRow("unknown admission") << QStringList{"--check", "ecf4", "--admission", "999999"} << 1
                                           << QStringLiteral("There is no admission 999999");
        // "DRAFT" is a placeholder that errorsAreOneLine replaces with the draft admission's ID.
        QTest::newRow("draft exported") << QStringList{"--export", "ecf4", "--admission", "DRAFT", "--xml", "d.xml"} << 1
                                        << QStringLiteral("is not posted");
        // The "missing" folder is never created, so the export cannot write there.
        QTest::newRow("unwritable folder") << QStringList{"--export", "ecf4", "--discharged", "2026-01-01", "2026-01-31",
                                                          "--dir", "missing"}
                                           << 1 << QStringLiteral("cannot be written to");
        QTest::newRow("unreadable certificate") << QStringList{"--export", "ecf4", "--admission", "1", "--xml", "x.xml",
                                                               "--encrypt", "none.pem"}
                                                << 1 << QStringLiteral("cannot be read");
        QTest::newRow("no file named") << QStringList{"--export", "ecf4", "--admission", "1"} << 2
                                       << QStringLiteral("--export ecf4 needs");
        QTest::newRow("bad patient type") << QStringList{"--check", "ecf4", "--admission", "1", "--patient-type", "XY"}
                                          << 2 << QStringLiteral("--patient-type takes");
        QTest::newRow("check of another document") << QStringList{"--check", "cf4", "--admission", "1"} << 2
                                                   << QStringLiteral("--check checks the electronic CF4 only");
    }
    void errorsAreOneLine()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, says);
        // Replaces the placeholder only in rows that carry it; every other row passes through
        // unchanged.
        args.replaceInStrings(QStringLiteral("DRAFT"), QString::number(draft));
        const Run r = kiv(args);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.err.contains(says), qPrintable(r.err));
        // Only runtime errors (exit 1) are held to a single line; usage errors (exit 2) are
        // checked just for their text.
        if (exitCode == 1)
            QCOMPARE(r.err.trimmed().count(QLatin1Char('\n')), 0);
        // Checked on every row. The refused draft export names d.xml and must leave no file
        // behind.
        QVERIFY(!QFile::exists(path(QStringLiteral("d.xml"))));
    }
};

// Uses the GUI-less main, since these tests only drive a separate process and a database.
QTEST_GUILESS_MAIN(TestEcf4Cli)
#include "tst_ecf4cli.moc"
