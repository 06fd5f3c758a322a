// Reading config.txt and the defaults file, and the default period of the patient list.
#include "config.h"
#include "startup.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace kiv;

// Qt Test fixture: each private slot is a test function, and a slot ending in _data supplies the
// rows that QFETCH and QTEST read in the slot of the same name without the suffix.
class TestConfig : public QObject {
    Q_OBJECT

    static bool write(const QString &path, const QByteArray &text)
    {
        QFile f(path);
        // True only when the file opens and every byte is written, so a short write fails the
        // QVERIFY around it instead of leaving a truncated file for the test to read.
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    }

private slots:
    // Rows trace the line rule of apply: a key counts only at the very start of a line and in
    // lower case, the value is everything after the first colon, it is cut to 100 characters, and
    // only then are leading blanks and tabs removed while trailing blanks stay.
    void serverAndDbLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("db");
        // One hundred characters is the cut width the last two rows measure against.
        const QString hundred(100, QLatin1Char('x'));
        QTest::newRow("both") << "server:HOST\ndb:HISDB\n" << "HOST" << "HISDB";
        // "server: HOST " loses the blank after the colon but keeps the one after HOST, giving
        // "HOST ".
        QTest::newRow("leading blank removed, trailing kept") << "server: HOST \n" << "HOST " << "";
        QTest::newRow("several leading blanks and a tab") << "db: \t HISDB\n" << "" << "HISDB";
        QTest::newRow("blank before the key") << " server:HOST\n db:HISDB\n" << "" << "";
        QTest::newRow("capital key") << "Server:HOST\nDB:HISDB\n" << "" << "";
        QTest::newRow("only the first colon separates") << "server: HOST:1433\n" << "HOST:1433" << "";
        // The value is 102 characters, hundred plus "yz"; the cut keeps the first 100, so exactly
        // hundred remains.
        QTest::newRow("cut to 100 characters") << QString("db:" + hundred + "yz\n") << "" << hundred;
        // The cut comes first: the value is two blanks plus 100 x, the first 100 characters are
        // two blanks plus 98 x, and removing the blanks leaves 98 x.
        QTest::newRow("cut before the blanks go") << QString("db:  " + hundred + "\n") << "" << hundred.left(98);
        // Lines are applied in order, so a repeated key ends with its last value.
        QTest::newRow("later line wins") << "db:FIRST\nserver:H\ndb:SECOND\n" << "H" << "SECOND";
        QTest::newRow("missing lines stay empty") << "# a comment\nport: 1433\n" << "" << "";
        // "server:" gives an empty value, and the last line is still read without a closing line
        // end.
        QTest::newRow("empty value, no final line end") << "server:\ndb:HISDB" << "" << "HISDB";
        // Unlike the trailing blank above, the carriage return is not kept in the value.
        QTest::newRow("CRLF line ends") << "server: HOST\r\ndb: HISDB\r\n" << "HOST" << "HISDB";
    }
    // A default-constructed AppConfig is used, so a key that the text does not set compares equal
    // to the empty expected string.
    void serverAndDbLines()
    {
        QFETCH(QString, text);
        AppConfig c;
        c.apply(text);
        QTEST(c.server, "server");
        QTEST(c.db, "db");
    }

    // builtIn already sets the driver and the ODBC name before any text is applied; the later keys
    // follow the same rule as server and db.
    void extraKeysFollowTheSameRule()
    {
        AppConfig c = AppConfig::builtIn();
        QCOMPARE(c.driver, QStringLiteral("mssql"));
        QCOMPARE(c.odbc, QStringLiteral("FreeTDS"));
        c.apply(QStringLiteral("driver: sqlite\nodbc: ODBC Driver 18 for SQL Server\nport: 1433\nuser: ward\n"
                               "password:  se:cret \napplication: KIV test\noptions: TDS_Version=7.4;Encrypt=no;\n"
                               " user: ignored\nPassword: ignored\n"));
        QCOMPARE(c.driver, QStringLiteral("sqlite"));
        QCOMPARE(c.odbc, QStringLiteral("ODBC Driver 18 for SQL Server"));
        QCOMPARE(c.port, QStringLiteral("1433"));
        QCOMPARE(c.user, QStringLiteral("ward"));
        // "  se:cret " keeps its inner colon and its trailing blank, while the blank-prefixed user
        // line and the capitalised Password line change nothing.
        QCOMPARE(c.password, QStringLiteral("se:cret "));
        QCOMPARE(c.application, QStringLiteral("KIV test"));
        QCOMPARE(c.options, QStringLiteral("TDS_Version=7.4;Encrypt=no;"));
    }

    // The update notifier's two keys: "updater:" does not count as "update:" and the other way round.
    void updateKeys()
    {
        AppConfig c;
        c.apply(QStringLiteral("updater: tools/Updater.exe\n"));
        QCOMPARE(c.updater, QStringLiteral("tools/Updater.exe"));
        QCOMPARE(c.update, QString());
        // apply only touches the keys present in its text, so the updater value from the first
        // call survives the second.
        c.apply(QStringLiteral("update: http://versions.hospital.local:8080/\n"));
        QCOMPARE(c.update, QStringLiteral("http://versions.hospital.local:8080/"));
        QCOMPARE(c.updater, QStringLiteral("tools/Updater.exe"));
    }

    // The installation's defaults come from the file beside the program; config.txt overrides
    // them key by key, and one with only server: and db: still means SQL Server.
    void defaultsFileThenConfigTxt()
    {
        // The order is builtIn, then the defaults file, then config.txt; each later source
        // overrides only the keys it names, so the password ends as pw2 while user and application
        // come from the defaults.
        QTemporaryDir dir;
        const QString defaults = dir.filePath("kiv-defaults.conf");
        const QString config = dir.filePath("config.txt");
        QVERIFY(write(defaults, "driver: mssql\nodbc: FreeTDS\nuser: acct\npassword: pw1\napplication: AppName\n"));
        QVERIFY(write(config, "server: HISSERVER\ndb: HISDB\npassword: pw2\n"));

        AppConfig c = AppConfig::builtIn();
        QVERIFY(c.applyFile(defaults));
        QVERIFY(c.applyFile(config));
        // A missing file reports false and leaves the values already applied as they were, as the
        // checks after it show.
        QVERIFY(!c.applyFile(dir.filePath("absent.txt")));
        ConnectionSettings s;
        // The folder passed in is the working directory; with driver mssql the kind is MsSql and
        // the workstation is filled with this machine's host name.
        QVERIFY(c.toConnection(dir.path(), &s));
        QCOMPARE(s.kind, SqlDialect::MsSql);
        QCOMPARE(s.server, QStringLiteral("HISSERVER"));
        QCOMPARE(s.database, QStringLiteral("HISDB"));
        QCOMPARE(s.user, QStringLiteral("acct"));
        QCOMPARE(s.password, QStringLiteral("pw2"));
        QCOMPARE(s.applicationName, QStringLiteral("AppName"));
        QCOMPARE(s.odbcDriver, QStringLiteral("FreeTDS"));
        QCOMPARE(s.workstation, QSysInfo::machineHostName());
        // The connection string built with true must not carry the password text.
        QVERIFY(!s.odbcConnectionString(true).contains("pw2"));

        // Without the defaults file nothing of an account is invented.
        AppConfig bare = AppConfig::builtIn();
        QVERIFY(bare.applyFile(config));
        QVERIFY(bare.user.isEmpty());
        QVERIFY(bare.application.isEmpty());
    }

    // The file shipped beside the program carries the installation's account and name.
    void shippedDefaultsFile()
    {
        // QFINDTESTDATA returns an empty string when the file is not found, which the next check
        // turns into a failure.
        const QString shipped = QFINDTESTDATA("../../resources/kiv-defaults.conf");
        QVERIFY(!shipped.isEmpty());
        AppConfig c = AppConfig::builtIn();
        QVERIFY(c.applyFile(shipped));
        QCOMPARE(c.driver, QStringLiteral("mssql"));
        QCOMPARE(c.user, QStringLiteral("sa"));
        QCOMPARE(c.application, QStringLiteral("Orvanta"));
        QVERIFY(!c.password.isEmpty());
        // The shipped defaults leave server and db to config.txt.
        QVERIFY(c.server.isEmpty() && c.db.isEmpty());
    }

    // A relative SQLite path is joined to the working directory given to toConnection, and an
    // absolute one is kept. The driver name matches regardless of case, since "SQLite" selects
    // SqlDialect::SQLite.
    void sqlitePathIsResolvedAgainstTheWorkingDirectory()
    {
        AppConfig c = AppConfig::builtIn();
        c.apply(QStringLiteral("driver: SQLite\ndb: data/demo.sqlite\n"));
        ConnectionSettings s;
        QVERIFY(c.toConnection(QStringLiteral("/srv/ward"), &s));
        QCOMPARE(s.kind, SqlDialect::SQLite);
        QCOMPARE(s.database, QStringLiteral("/srv/ward/data/demo.sqlite"));

        // Only db changes here; the driver stays SQLite from the first apply.
        c.apply(QStringLiteral("db: /abs/x.sqlite\n"));
        QVERIFY(c.toConnection(QStringLiteral("/srv/ward"), &s));
        QCOMPARE(s.database, QStringLiteral("/abs/x.sqlite"));

        // An unknown driver makes toConnection return a false Result whose message names the
        // driver.
        c.apply(QStringLiteral("driver: oracle\n"));
        const Result r = c.toConnection(QStringLiteral("/srv/ward"), &s);
        QVERIFY(!r);
        QVERIFY(r.message().contains("oracle"));
    }

    // The user's folder follows $XDG_CONFIG_HOME when it is an absolute path, ~/.config otherwise.
    void configFolders_data()
    {
        // ConnectionSettings::from takes the working directory, XDG_CONFIG_HOME, the home folder
        // and the system folder. folders() lists working, user and system in that order, with the
        // user folder "/srv/conf/" reduced to "/srv/conf/kiv", and an empty or relative value
        // falling back to home/.config/kiv.
        QTest::addColumn<QString>("xdg");
        QTest::addColumn<QString>("userDir");
        QTest::newRow("set") << "/srv/conf" << "/srv/conf/kiv";
        QTest::newRow("set, with a trailing slash") << "/srv/conf/" << "/srv/conf/kiv";
        QTest::newRow("unset") << "" << "/home/ward/.config/kiv";
        QTest::newRow("relative: ignored") << "conf" << "/home/ward/.config/kiv";
    }
    void configFolders()
    {
        QFETCH(QString, xdg);
        QFETCH(QString, userDir);
        const ConfigLocations l = ConfigLocations::from("/srv/ward", xdg, "/home/ward", "/etc/kiv");
        QCOMPARE(l.folders(), (QStringList{"/srv/ward", userDir, "/etc/kiv"}));
    }

    // The first folder that holds a config.txt is the one in use, whatever the later ones hold.
    void firstConfigFound_data()
    {
        // Each row names which of the three folders get a config.txt and which folder found() must
        // return.
        QTest::addColumn<QStringList>("holding"); // of "work", "user", "system"
        QTest::addColumn<QString>("found");
        QTest::newRow("none") << QStringList{} << "";
        QTest::newRow("system only") << QStringList{"system"} << "system";
        QTest::newRow("user before system") << QStringList{"user", "system"} << "user";
        QTest::newRow("working directory first") << QStringList{"work", "user", "system"} << "work";
        QTest::newRow("working directory and system") << QStringList{"work", "system"} << "work";
    }
    void firstConfigFound()
    {
        QFETCH(QStringList, holding);
        QFETCH(QString, found);
        QTemporaryDir root;
        // xdg/kiv is the user folder because the XDG value passed is absolute; home is never
        // created since it is not consulted then.
        for (const char *d : {"work", "xdg/kiv", "system"})
            QVERIFY(QDir(root.path()).mkpath(d));
        const ConfigLocations l =
            ConfigLocations::from(root.filePath("work"), root.filePath("xdg"), root.filePath("home"), root.filePath("system"));
        // A folder named config.txt is no config.txt.
        QVERIFY(QDir(l.workingDir).mkdir("config.txt") || holding.contains("work"));
        for (const QString &h : holding) {
            const QString dir = h == "work" ? l.workingDir : h == "user" ? l.userDir : l.systemDir;
            // Removes the placeholder directory so the file can be written; in the user and system
            // folders there is none, rmdir fails and the result is ignored.
            QDir(dir).rmdir("config.txt");
            QVERIFY(write(QDir(dir).filePath("config.txt"), "server: H\n"));
        }
        const QString expected = found.isEmpty() ? QString()
                                 : found == "work" ? l.workingDir
                                 : found == "user" ? l.userDir
                                                   : l.systemDir;
        QCOMPARE(l.found(), expected);
        // With nothing found, the description must name every folder searched and say "none
        // found"; otherwise it is exactly "config.txt: " followed by the file's path.
        if (expected.isEmpty()) {
            for (const QString &dir : l.folders())
                QVERIFY2(l.description().contains(dir), qPrintable(l.description()));
            QVERIFY(l.description().contains("none found"));
        } else {
            QCOMPARE(l.description(), "config.txt: " + QDir(expected).filePath("config.txt"));
        }
    }

    // Start-up takes its folder (SQLite file, forms/) from the config.txt found, and keeps the
    // working directory when there is none, naming every folder it looked in.
    void startupPathsFollowTheConfigFound()
    {
        // Changes the process's current directory and XDG_CONFIG_HOME, takes one snapshot with no
        // config.txt and one with a user config.txt, then restores both before any comparison, so
        // a failing QCOMPARE cannot leave the process altered.
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath("work") && QDir(root.path()).mkpath("xdg/kiv"));
        const QString before = QDir::currentPath();
        const QByteArray xdgBefore = qgetenv("XDG_CONFIG_HOME");
        QVERIFY(QDir::setCurrent(root.filePath("work")));
        qputenv("XDG_CONFIG_HOME", root.filePath("xdg").toLocal8Bit());
        const StartupPaths none = StartupPaths::standard();
        QVERIFY(write(root.filePath("xdg/kiv/config.txt"), "driver: sqlite\ndb: ward.sqlite\n"));
        const StartupPaths user = StartupPaths::standard();
        QDir::setCurrent(before);
        // isNull tells an unset variable from one set to empty, so an unset one is unset again
        // rather than set to an empty value.
        xdgBefore.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", xdgBefore);

        // A real config.txt in the system folder would be found by the first snapshot, so the
        // comparisons would not hold.
        if (QFileInfo::exists(systemConfigDir() + "/config.txt"))
            QSKIP("this machine has a config.txt in the installation's folder");
        // Compared through canonicalPath because the temporary path may pass through symbolic
        // links that the current directory reports resolved.
        const QString work = QDir(root.filePath("work")).canonicalPath();
        QCOMPARE(QDir(none.workDir).canonicalPath(), work);
        // All three folders are listed as searched even though none held a config.txt.
        QCOMPARE(none.sought.size(), 3);
        QCOMPARE(none.sought.at(1), QDir::cleanPath(root.filePath("xdg/kiv")));
        QCOMPARE(none.sought.at(2), systemConfigDir());
        // Once config.txt is found, its folder becomes workDir, so the relative "ward.sqlite"
        // resolves to xdg/kiv/ward.sqlite.
        QCOMPARE(user.workDir, QDir::cleanPath(root.filePath("xdg/kiv")));
        QCOMPARE(user.configFile(), root.filePath("xdg/kiv/config.txt"));
        AppConfig c = AppConfig::builtIn();
        QVERIFY(c.applyFile(user.configFile()));
        ConnectionSettings s;
        QVERIFY(c.toConnection(user.workDir, &s));
        QCOMPARE(s.database, root.filePath("xdg/kiv/ward.sqlite"));
    }

    void secretsAreRemovedFromMessages()
    {
        // Every occurrence of the secret is replaced by ***, and an empty secret leaves the text
        // unchanged.
        QCOMPARE(withoutSecret(QStringLiteral("login pw9 failed for pw9"), QStringLiteral("pw9")),
                 QStringLiteral("login *** failed for ***"));
        QCOMPARE(withoutSecret(QStringLiteral("no secret"), QString()), QStringLiteral("no secret"));
    }

    void defaultPeriod_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        // Times are in UTC at h:30, with the hour adjustable for the midnight row.
        auto at = [](int y, int m, int d, int h = 10) { return QDateTime(QDate(y, m, d), QTime(h, 30), Qt::UTC); };
        // Expected periods match 90 days back from now, then the first of that month, up to the
        // last day of the current month. 15 May 2021 minus 90 days is 14 Feb, giving 1 Feb to 31
        // May. 31 Mar 2020 in a leap year gives 1 Jan, 31 Mar 2021 gives 31 Dec and so 1 Dec 2020,
        // and 10 Feb 2024 gives 12 Nov 2023 with an end of 29 Feb.
        QTest::newRow("15 May: 14 Feb is in February") << at(2021, 5, 15) << QDate(2021, 2, 1) << QDate(2021, 5, 31);
        QTest::newRow("31 March, leap year: 1 January") << at(2020, 3, 31) << QDate(2020, 1, 1) << QDate(2020, 3, 31);
        QTest::newRow("31 March, leap year, midnight") << at(2020, 3, 31, 0) << QDate(2020, 1, 1) << QDate(2020, 3, 31);
        QTest::newRow("31 March, other year: December before") << at(2021, 3, 31) << QDate(2020, 12, 1) << QDate(2021, 3, 31);
        QTest::newRow("February of a leap year ends on the 29th") << at(2024, 2, 10) << QDate(2023, 11, 1) << QDate(2024, 2, 29);
    }
    void defaultPeriod()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        // Qualified with kiv:: because the test slot has the same name and would otherwise be
        // found first.
        const Period p = kiv::defaultPeriod(now);
        QCOMPARE(p.start.date(), start);
        QCOMPARE(p.start.time(), QTime(0, 0));
        // The end covers the whole last day, down to its final millisecond.
        QCOMPARE(p.end.date(), end);
        QCOMPARE(p.end.time(), QTime(23, 59, 59, 999));
    }
};

// Runs without a GUI application, since no widget is created here.
QTEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
