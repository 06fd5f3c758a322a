// The database check: an intact database passes and keeps every row count; a dropped table, a
// dropped, narrower or retyped column is named on a line of its own, at start-up too; the real
// program exits 0 or 1 accordingly, and its usage errors exit 2.
#include "dbcheck.h"
#include "schema.h"
#include "scriptedprompter.h"
#include "startup.h"
#include "testdb.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace kiv;
using kiv::test::ScriptedPrompter;
using kiv::test::TestDb;

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run runKiv(const QString &workDir, const QStringList &args)
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KIV_EXECUTABLE), args);
    Run r;
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("did not finish");
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace

class TestDbCheck : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> t;

    // Rows in every table of the program.
    QMap<QString, qint64> rowCounts()
    {
        QMap<QString, qint64> out;
        for (const TableDef &table : Schema::tables())
            out[table.name] = t->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table.name)).toLongLong();
        return out;
    }

    // A config.txt for the test database in a folder of its own.
    bool writeConfig(QTemporaryDir &dir)
    {
        QFile f(dir.filePath(QStringLiteral("config.txt")));
        return dir.isValid() && f.open(QIODevice::WriteOnly) && f.write(t->configText().toUtf8()) > 0;
    }

private slots:
    void init()
    {
        t = std::make_unique<TestDb>();
        // A little of everything the program writes, so that a stray write would change a count.
        const qint64 admission = t->insert(QStringLiteral("HIS_HOSPITALRECORD"),
                                           {{"LASTNAME", "DELA CRUZ"}, {"FIRSTNAME", "JUAN"}, {"CANCELLED", "N"}});
        QVERIFY(admission > 0);
        QVERIFY(t->insert(QStringLiteral("HIS_PHICCF4"), {{"HOSPITALRECORDID", admission}, {"CF4POSTED", "N"}}) > 0);
        QVERIFY(t->insert(QStringLiteral("USERADMIN"), {{"NAME", "DR. SANTOS"}, {"CANCELLED", "N"}}) > 0);
    }
    void cleanup() { t.reset(); }

    void intactDatabasePassesAndNothingIsWritten()
    {
        const QMap<QString, qint64> before = rowCounts();
        const DatabaseCheckReport report = DatabaseCheck(t->dm()).run();
        QVERIFY2(report.ok(), qPrintable(report.text()));
        QCOMPARE(report.failures, 0);
        QVERIFY(report.text().contains(QLatin1String("Result: OK")));
        // Every table the program adds rows to handed back a key, and the clock was read.
        QVERIFY2(report.text().contains(QLatin1String("ok HIS_PHICCF4: new key")), qPrintable(report.text()));
        QVERIFY2(report.text().contains(QLatin1String("Server clock: 20")), qPrintable(report.text()));
        QCOMPARE(rowCounts(), before);
        QVERIFY(DatabaseCheck::missingColumns(t->db()).isEmpty());
        // The keys the check took were rolled back with their rows: the next insert is not disturbed.
        QVERIFY(t->insert(QStringLiteral("HIS_PHICCF4"), {{"CF4POSTED", "N"}}) > 0);
        QCOMPARE(rowCounts().value(QStringLiteral("HIS_PHICCF4")), before.value(QStringLiteral("HIS_PHICCF4")) + 1);
    }

    void faultsAreNamed_data()
    {
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QStringList>("reportLines"); // in the full report
        QTest::addColumn<QString>("startupLine"); // in the start-up check; empty: it passes

        QTest::newRow("column dropped") << QStringList{"ALTER TABLE HIS_PHICCF4 DROP COLUMN RECORDHOLDERIP"}
                                        << QStringList{"MISSING column HIS_PHICCF4.RECORDHOLDERIP"}
                                        << "column HIS_PHICCF4.RECORDHOLDERIP is missing";
        // The table's statements are not run (the missing table is the one problem to mend); its
        // insert fails.
        QTest::newRow("table dropped")
            << QStringList{"DROP TABLE HIS_ICDRECORD"}
            << QStringList{"MISSING table HIS_ICDRECORD", "statement(s) over the missing tables were not run",
                           "FAILED HIS_ICDRECORD: the table is missing"}
            << "table HIS_ICDRECORD is missing";
        // A column the program reads in a join: the query fails, named by the dataset and clause.
        QTest::newRow("statement fails")
            << QStringList{"ALTER TABLE LIB_UNIT DROP COLUMN UNITDESCRIPTION"}
            << QStringList{"MISSING column LIB_UNIT.UNITDESCRIPTION", "FAILED [brw_Items]"}
            << "column LIB_UNIT.UNITDESCRIPTION is missing";
        QTest::newRow("column narrower")
            << QStringList{"ALTER TABLE HIS_DOCTORSORDER DROP COLUMN DOCTORSORDER",
                           "ALTER TABLE HIS_DOCTORSORDER ADD COLUMN DOCTORSORDER VARCHAR(100)"}
            << QStringList{"NARROWER HIS_DOCTORSORDER.DOCTORSORDER holds 100 characters; the program needs varchar(2000)"}
            << "";
        QTest::newRow("number where text is needed")
            << QStringList{"ALTER TABLE HIS_DOCTORSORDER DROP COLUMN ORDERTYPE",
                           "ALTER TABLE HIS_DOCTORSORDER ADD COLUMN ORDERTYPE INTEGER"}
            << QStringList{"TYPE HIS_DOCTORSORDER.ORDERTYPE is"} << "";
    }

    void faultsAreNamed()
    {
        QFETCH(QStringList, changes);
        QFETCH(QStringList, reportLines);
        QFETCH(QString, startupLine);
        for (const QString &sql : changes)
            QVERIFY(t->exec(sql));
        const QMap<QString, qint64> before = rowCounts();

        const DatabaseCheckReport report = DatabaseCheck(t->dm()).run();
        QVERIFY(!report.ok());
        QVERIFY(report.failures >= 1);
        for (const QString &line : reportLines)
            QVERIFY2(report.text().contains(line), qPrintable(line + QStringLiteral(" in\n") + report.text()));
        QVERIFY(report.text().contains(QLatin1String("problem(s) found; nothing was written")));
        QCOMPARE(rowCounts(), before);

        // Start-up names what is missing in one message and goes no further; a narrower or
        // retyped column is left to the full check.
        ScriptedPrompter prompter;
        StartupOp startup(t->dm(), prompter);
        const bool started = startup.checkTables();
        if (startupLine.isEmpty()) {
            QVERIFY(started);
            QVERIFY(prompter.texts().isEmpty());
        } else {
            QVERIFY(!started);
            QCOMPARE(prompter.texts().size(), 1);
            QVERIFY2(prompter.texts().first().contains(startupLine), qPrintable(prompter.texts().first()));
            QVERIFY(prompter.texts().first().contains(QLatin1String("kiv --check-database")));
        }
    }

    // A database with none of the tables (config.txt names the wrong one) is told so in one line,
    // not with a list of every table.
    void startUpOnAnEmptyDatabase()
    {
        QTemporaryDir dir;
        DataModule dm(QStringLiteral("empty"));
        QVERIFY(dm.db().openSqlite(dir.filePath(QStringLiteral("empty.sqlite"))));
        ScriptedPrompter prompter;
        StartupOp startup(dm, prompter);
        QVERIFY(!startup.checkTables());
        QCOMPARE(prompter.texts().size(), 1);
        QVERIFY2(prompter.texts().first().contains(QLatin1String("none of the hospital information system's tables")),
                 qPrintable(prompter.texts().first()));
        QVERIFY(!prompter.texts().first().contains(QLatin1String("USERADMIN")));
    }

    void programExitCodes()
    {
        QTemporaryDir dir;
        QVERIFY(writeConfig(dir));
        const QMap<QString, qint64> before = rowCounts();

        Run ok = runKiv(dir.path(), {QStringLiteral("--check-database")});
        QVERIFY2(ok.exitCode == 0, qPrintable(ok.out + ok.err));
        QVERIFY(ok.out.contains(QLatin1String("Result: OK")));

        QVERIFY(t->exec(QStringLiteral("ALTER TABLE HIS_PHICCF4 DROP COLUMN RECORDHOLDERIP")));
        Run bad = runKiv(dir.path(), {QStringLiteral("--check-database")});
        QCOMPARE(bad.exitCode, 1);
        QVERIFY2(bad.out.contains(QLatin1String("MISSING column HIS_PHICCF4.RECORDHOLDERIP")), qPrintable(bad.out));
        QCOMPARE(rowCounts(), before);

        // Without config.txt: one line, exit 1.
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("config.txt"))));
        Run none = runKiv(dir.path(), {QStringLiteral("--check-database")});
        QCOMPARE(none.exitCode, 1);
        QCOMPARE(none.err.trimmed().count(QLatin1Char('\n')), 0);
    }

    // A damaged SQLite file opens and answers most queries; SQLite's own check finds it, and the
    // program's check reports it and exits 1. The intact file says its integrity is whole.
    void damagedSqliteFileIsReported()
    {
        if (t->onServer())
            QSKIP("a file of SQLite's own");
        for (int i = 0; i < 60; ++i)
            QVERIFY(t->insert(QStringLiteral("HIS_PHICCF4"),
                              {{"CF4POSTED", "N"}, {"HISTORYOFPRESENTILLNESS", QString(200, QLatin1Char('A' + i % 26))}})
                    > 0);
        const qint64 pageSize = t->scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
        const qint64 root =
            t->scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE type = 'table' AND name = 'HIS_PHICCF4'"))
                .toLongLong();
        QVERIFY(pageSize > 0 && root > 1);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString copy = dir.filePath(QStringLiteral("copy.sqlite"));
        QVERIFY(QFile::copy(t->path(), copy));
        QFile config(dir.filePath(QStringLiteral("config.txt")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(QStringLiteral("driver: sqlite\ndb: %1\n").arg(copy).toUtf8());
        config.close();

        const Run intact = runKiv(dir.path(), {QStringLiteral("--check-database")});
        QVERIFY2(intact.exitCode == 0, qPrintable(intact.out + intact.err));
        QVERIFY2(intact.out.contains(QLatin1String("Integrity: ok")), qPrintable(intact.out));

        // The table's first page overwritten, as a failing disk or a copy cut short leaves it.
        QFile f(copy);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek((root - 1) * pageSize));
        QCOMPARE(f.write(QByteArray(int(pageSize), char(0x5a))), pageSize);
        f.close();

        const Run damaged = runKiv(dir.path(), {QStringLiteral("--check-database")});
        QCOMPARE(damaged.exitCode, 1);
        QVERIFY2(damaged.out.contains(QLatin1String("Integrity: FAILED")), qPrintable(damaged.out));
        QVERIFY2(damaged.out.contains(QLatin1String("DAMAGED:")), qPrintable(damaged.out));
        QVERIFY2(!damaged.out.contains(QLatin1String("Result: OK")), qPrintable(damaged.out));
    }

    void dumpAndUsage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output"); // on standard output (exit 0) or error

        QTest::newRow("mssql dump") << QStringList{"--dump-sql", "mssql"} << 0 << "SCOPE_IDENTITY()";
        QTest::newRow("sqlite dump") << QStringList{"--dump-sql", "sqlite"} << 0 << "strftime(";
        QTest::newRow("no dialect") << QStringList{"--dump-sql"} << 2 << "--dump-sql";
        QTest::newRow("unknown dialect") << QStringList{"--dump-sql", "oracle"} << 2 << "oracle";
        QTest::newRow("two modes") << QStringList{"--dump-sql", "mssql", "--check-database"} << 2 << "--check-database";
        QTest::newRow("stray argument") << QStringList{"--check-database", "now"} << 2 << "Unexpected argument: now";
        QTest::newRow("stray option") << QStringList{"--check-database", "--dir", "x"} << 2 << "--dir";
    }

    void dumpAndUsage()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QTemporaryDir dir;
        const Run r = runKiv(dir.path(), args);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2((exitCode == 0 ? r.out : r.err).contains(output), qPrintable(r.out + r.err));
    }
};

QTEST_GUILESS_MAIN(TestDbCheck)
#include "tst_dbcheck.moc"
