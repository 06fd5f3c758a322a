// The command line: its modes and their errors, and printing and exporting CF4s without the window
// through the real program.
#include "appinfo.h"
#include "cli.h"
#include "config.h"
#include "printing.h"
#include "testdb.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QtTest>

#include <sys/stat.h>

using namespace kiv;
using kiv::test::TestDb;

// Lets CommandLine::Mode be a QTest data column and be compared with QCOMPARE in parse().
Q_DECLARE_METATYPE(kiv::CommandLine::Mode)

namespace {

// Outcome of one run of the program. exitCode stays -1 on a timeout or an abnormal exit, so a
// crash never matches an expected code.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

// init() gives each test function a fresh database and temporary folder, and cleanup() drops them,
// so the files and rows of one test never reach another.
class TestCli : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> t;
    // The fixture's folder: working directory of each run by default, home of config.txt, xdg/ and
    // the PDFs written.
    std::unique_ptr<QTemporaryDir> work;
    // Ids of the admissions init() stores. posted and otherPosted have posted CF4s, draft has an
    // unposted one, and noSummary has no CF4 row at all.
    qint64 posted = 0, draft = 0, noSummary = 0, otherPosted = 0;

    // The program run in `cwd` (the fixture's folder by default); its user configuration folder is
    // the fixture's xdg/, so that no config.txt of the machine's user is read.
    Run kiv(const QStringList &args, const QString &cwd = QString())
    {
        QProcess p;
        p.setWorkingDirectory(cwd.isEmpty() ? work->path() : cwd);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the program start without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), work->filePath(QStringLiteral("xdg")));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KIV_EXECUTABLE), args);
        Run r;
        // Two minutes. A run still going then is taken as a window waiting for a user; it is
        // killed and reported with exitCode -1.
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            r.err = QStringLiteral("did not finish (a window was started?)");
            return r;
        }
        // A crash is not a NormalExit, so it becomes -1 instead of whatever exitCode() holds.
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    QString path(const QString &name) const { return work->filePath(name); }

    // Stores an inpatient admission discharged at 15:30 on the given day and admitted three days
    // before at 09:00, and returns its id. For example, discharged 2026-11-10 means admitted
    // 2026-11-07 09:00.
    qint64 admission(const QString &last, const QString &first, const QDate &discharged)
    {
        return t->insert("HIS_HOSPITALRECORD",
                         {{"LASTNAME", last}, {"FIRSTNAME", first}, {"MIDDLENAME", "S"}, {"ADMISSIONTYPE", "I"},
                          {"CANCELLED", "N"}, {"SEX", "F"}, {"ADMITINGDIAGNOSIS", "DENGUE FEVER"},
                          {"DATETIMEADMITTED", QDateTime(discharged.addDays(-3), QTime(9, 0))},
                          {"DATETIMEDISCHARGED", QDateTime(discharged, QTime(15, 30))}});
    }

    // Reads a PDF back through pdftotext -layout, writing to standard output. Returns an empty
    // string if the tool does not finish within 30 seconds, which makes every later contains()
    // check fail.
    static QString pdfText(const QString &file)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        if (!p.waitForFinished(30000))
            return QString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

private slots:
    // Runs before each test function: a new database, a new temporary folder, four admissions and
    // a config.txt pointing at the database.
    void init()
    {
        t = std::make_unique<TestDb>();
        work = std::make_unique<QTemporaryDir>();
        QVERIFY(work->isValid());
        // The hospital name the printed CF4 is expected to show.
        t->insert("SYS_COMPANYLIST", {{"ID", 1}, {"NAME", "RIVERSIDE MEDICAL CENTER"}});
        // All four discharges (10, 12, 14 and 20 November 2026) fall in the export period
        // 2026-11-01 to 2026-11-30, so only the CF4 rows and their posted flags set them apart.
        posted = admission(QStringLiteral("BAUTISTA"), QStringLiteral("ROSARIO"), QDate(2026, 11, 10));
        // The Ñ is expected to become N in the export file name (see exportsPostedCf4s).
        otherPosted = admission(QStringLiteral("PEÑA"), QStringLiteral("LUIS"), QDate(2026, 11, 20));
        draft = admission(QStringLiteral("GARCIA"), QStringLiteral("ANA"), QDate(2026, 11, 12));
        noSummary = admission(QStringLiteral("REYES"), QStringLiteral("PEDRO"), QDate(2026, 11, 14));
        // Only posted's CF4 has a history of present illness; the CF4 and referral letter tests
        // look for it.
        t->insert("HIS_PHICCF4", {{"HOSPITALRECORDID", posted}, {"CF4POSTED", "Y"},
                                  {"HISTORYOFPRESENTILLNESS", "HIGH GRADE FEVER FOR 4 DAYS"}});
        t->insert("HIS_PHICCF4", {{"HOSPITALRECORDID", otherPosted}, {"CF4POSTED", "Y"}});
        t->insert("HIS_PHICCF4", {{"HOSPITALRECORDID", draft}, {"CF4POSTED", "N"}});
        // Ordered on 2026-11-07, which the CF4 is expected to print as 11/07/2026, month first.
        t->insert("HIS_DOCTORSORDER", {{"HOSPITALRECNO", posted}, {"DATEORDERED", QDateTime(QDate(2026, 11, 7), QTime(9, 30))},
                                       {"DOCTORSORDER", "CBC WITH PLATELET COUNT DAILY"}, {"VALIDATE", "Y"},
                                       {"CANCELLED", "N"}});
        t->insert("HIS_PHICDRUGS", {{"HOSPID", posted}, {"GENERIC", "PARACETAMOL"}, {"QTY", 12}, {"COST", 3.5},
                                    {"DOSSAGE", "500 MG"}, {"FREQNAME", "Q4H"}, {"ROUTENAME", "ORAL"},
                                    {"CANCELLED", "N"}});
        // The config.txt in the working directory points the program at the test database. Tests
        // that need the other search places move or remove it.
        QFile config(path(QStringLiteral("config.txt")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(t->configText().toUtf8());
    }
    void cleanup()
    {
        // Removes the folder, and every file a run left in it, before the database.
        work.reset();
        t.reset();
    }

    // Parsing only, without running the program: each row pairs arguments with the mode
    // CommandLine::parse() must choose. Every malformed line, including an option of another mode
    // or two modes at once, must give Usage.
    void parse_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<CommandLine::Mode>("mode");
        QTest::newRow("nothing") << QStringList{} << CommandLine::Window;
        QTest::newRow("help") << QStringList{"--help"} << CommandLine::Help;
        QTest::newRow("version") << QStringList{"--version"} << CommandLine::Version;
        QTest::newRow("schema") << QStringList{"--print-schema", "sqlite"} << CommandLine::PrintSchema;
        // sqlite is accepted but oracle is refused, so the dialect is checked while parsing.
        QTest::newRow("schema, other dialect") << QStringList{"--print-schema", "oracle"} << CommandLine::Usage;
        QTest::newRow("demo") << QStringList{"--create-demo-db", "x.sqlite", "--scale", "50"} << CommandLine::CreateDemoDb;
        QTest::newRow("demo, bad scale") << QStringList{"--create-demo-db", "x.sqlite", "--scale", "-3"} << CommandLine::Usage;
        QTest::newRow("print") << QStringList{"--print", "cf4", "--admission", "12", "--pdf", "a.pdf"} << CommandLine::Print;
        QTest::newRow("print, no pdf") << QStringList{"--print", "cf4", "--admission", "12"} << CommandLine::Usage;
        QTest::newRow("print, unknown document") << QStringList{"--print", "cf9", "--admission", "1", "--pdf", "a.pdf"} << CommandLine::Usage;
        QTest::newRow("print, admission not a number") << QStringList{"--print", "cf4", "--admission", "12a", "--pdf", "a.pdf"} << CommandLine::Usage;
        QTest::newRow("export") << QStringList{"--export", "cf4", "--discharged", "2026-11-01", "2026-11-30", "--dir", "out"} << CommandLine::Export;
        QTest::newRow("export, one date") << QStringList{"--export", "cf4", "--discharged", "2026-11-01", "--dir", "out"} << CommandLine::Usage;
        // A well-formed date that names no day (30 February) is refused.
        QTest::newRow("export, no such day") << QStringList{"--export", "cf4", "--discharged", "2026-02-30", "2026-03-01", "--dir", "out"} << CommandLine::Usage;
        QTest::newRow("export, other format") << QStringList{"--export", "cf4", "--discharged", "11/01/2026", "2026-11-30", "--dir", "out"} << CommandLine::Usage;
        // An end date before the start is refused at parse time, not at export time.
        QTest::newRow("export, reversed period") << QStringList{"--export", "cf4", "--discharged", "2026-11-30", "2026-11-01", "--dir", "out"} << CommandLine::Usage;
        QTest::newRow("unknown option") << QStringList{"--frobnicate"} << CommandLine::Usage;
        QTest::newRow("missing value") << QStringList{"--print-schema"} << CommandLine::Usage;
        QTest::newRow("stray argument") << QStringList{"extra"} << CommandLine::Usage;
        QTest::newRow("option of another mode") << QStringList{"--print-schema", "mssql", "--dir", "x"} << CommandLine::Usage;
        QTest::newRow("two modes") << QStringList{"--print-schema", "mssql", "--create-demo-db", "x"} << CommandLine::Usage;
    }
    void parse()
    {
        QFETCH(QStringList, args);
        QFETCH(CommandLine::Mode, mode);
        // The program name is put in front as argv[0], so parse() sees the arguments as main()
        // receives them.
        const CommandLine c = CommandLine::parse(QStringList{"kiv"} + args);
        QCOMPARE(c.mode, mode);
        // A Usage result must carry an error message, and every other mode must carry none.
        QCOMPARE(c.error.isEmpty(), mode != CommandLine::Usage);
    }

    void helpAndVersion()
    {
        const Run help = kiv({"--help"});
        QCOMPARE(help.exitCode, 0);
        // Help must name the option of each mode.
        for (const char *opt : {"--print-schema", "--create-demo-db", "--print", "--export", "--version"})
            QVERIFY2(help.out.contains(QLatin1String(opt)), opt);
        const Run version = kiv({"--version"});
        QCOMPARE(version.exitCode, 0);
        QVERIFY(version.out.startsWith(QStringLiteral("kiv ")));
        QVERIFY(buildDate().isValid()); // the build's date, not a fixed one
        // The build time appears in --version to the minute.
        QVERIFY(version.out.contains(buildDate().toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
    }

    // Run from a folder without config.txt, the program reads the user's ($XDG_CONFIG_HOME/kiv), says
    // so in --version, and prints with the form pictures of the forms/ folder beside it.
    void configAndFormsFromTheUserFolder()
    {
        // pdftotext reads the PDF back; without it the test is skipped rather than failed.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        // XDG_CONFIG_HOME is the fixture's xdg/, so xdg/kiv is the user configuration folder the
        // program searches.
        const QString userDir = path(QStringLiteral("xdg/kiv"));
        QVERIFY(QDir().mkpath(userDir + QStringLiteral("/forms")));
        QVERIFY(QFile::rename(path(QStringLiteral("config.txt")), userDir + QStringLiteral("/config.txt")));
        // An SVG page holding a word found nowhere else. Seeing that word in the PDF proves the
        // forms/ folder beside the user's config.txt was used.
        QFile scan(userDir + QStringLiteral("/forms/cf4-page1.svg"));
        QVERIFY(scan.open(QIODevice::WriteOnly));
        scan.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"196mm\" height=\"310mm\" viewBox=\"0 0 196 310\">"
                   "<text x=\"20\" y=\"20\" font-family=\"Arial\" font-size=\"5\">HOSPITALOWNSCAN</text></svg>");
        scan.close();
        QVERIFY(QDir(work->path()).mkdir(QStringLiteral("elsewhere")));
        const QString elsewhere = path(QStringLiteral("elsewhere"));

        // Runs from a folder with no config.txt, so the user's copy must be the one reported.
        const Run version = kiv({"--version"}, elsewhere);
        QCOMPARE(version.exitCode, 0);
        QVERIFY2(version.out.contains(QStringLiteral("config.txt: ") + userDir + QStringLiteral("/config.txt")),
                 qPrintable(version.out));

        const QString pdf = path(QStringLiteral("elsewhere/cf4.pdf"));
        // The relative --pdf name resolves against the working directory elsewhere/.
        const Run r = kiv({"--print", "cf4", "--admission", QString::number(posted), "--pdf", "cf4.pdf"}, elsewhere);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QString text = pdfText(pdf);
        QVERIFY(text.contains(QLatin1String("BAUTISTA")));
        QVERIFY2(text.contains(QLatin1String("HOSPITALOWNSCAN")), "the forms/ folder beside config.txt was not used");

        // A config.txt in the working directory comes first; none anywhere names every folder sought.
        QVERIFY(QFile::copy(userDir + QStringLiteral("/config.txt"), path(QStringLiteral("elsewhere/config.txt"))));
        // With a copy in both places, the working directory's copy is the one named.
        QVERIFY(kiv({"--version"}, elsewhere).out.contains(QStringLiteral("config.txt: ") + elsewhere + QStringLiteral("/config.txt")));
        QVERIFY(QFile::remove(path(QStringLiteral("elsewhere/config.txt"))));
        QVERIFY(QFile::remove(userDir + QStringLiteral("/config.txt")));
        // With no config.txt in the working directory or in the user folder, the error must list
        // the working, user and installation folders.
        const Run none = kiv({"--check-database"}, elsewhere);
        // A config.txt in the installation's folder would be found, so the missing-config result
        // cannot be checked on that machine.
        if (QFileInfo::exists(systemConfigDir() + QStringLiteral("/config.txt")))
            QSKIP("this machine has a config.txt in the installation's folder");
        QCOMPARE(none.exitCode, 1);
        QVERIFY2(none.err.contains(elsewhere) && none.err.contains(userDir) && none.err.contains(systemConfigDir()),
                 qPrintable(none.err));
    }

    // A command line the program does not understand prints the usage and ends with 2; no window.
    void usageErrorsNeverStartTheWindow()
    {
        // Covers an unknown option and a final option with its value missing. Both must end with 2
        // and the usage on standard error; the timeout in kiv() catches a window that opens
        // instead.
        for (const QStringList &args : {QStringList{"--frobnicate"}, QStringList{"--print", "cf4", "--admission"}}) {
            const Run r = kiv(args);
            QCOMPARE(r.exitCode, 2);
            QVERIFY2(r.err.contains(QStringLiteral("Usage:")), qPrintable(r.err));
        }
    }

    // The CF4 of a posted admission as PDF, through the same preparation as the Print button.
    void printsCf4AsPdf()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        const QString pdf = path(QStringLiteral("cf4.pdf"));
        // An absolute --pdf path, written into the fixture folder.
        const Run r = kiv({"--print", "cf4", "--admission", QString::number(posted), "--pdf", pdf});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QString text = pdfText(pdf);
        // 11/07/2026 is the date of the doctor's order from init().
        for (const char *expected : {"BAUTISTA", "ROSARIO", "RIVERSIDE MEDICAL CENTER", "HIGH GRADE FEVER FOR 4 DAYS",
                                     "CBC WITH PLATELET COUNT DAILY", "11/07/2026", "PARACETAMOL"})
            QVERIFY2(text.contains(QLatin1String(expected)), expected);
        // Nothing but the PDF itself is left in the folder.
        QCOMPARE(QDir(work->path()).entryList({QStringLiteral("*.pdf*")}, QDir::Files), QStringList{"cf4.pdf"});
    }

    // The CF3 of an admission as PDF: two legal pages, the stored CF3 values over the drawings.
    void printsCf3AsPdf()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        // DELIVERYTIME carries only a time, kept on day 1899-12-30. 13:05 must print as 01:05 PM.
        t->insert("HIS_PHICCF3", {{"HOSPRECID", posted}, {"OBINDEX", "G2P2 (2002)"}, {"DEVORIENTATION", "Y"},
                                  {"DELIVERYTIME", QDateTime(QDate(1899, 12, 30), QTime(13, 5))},
                                  {"PRESENTATION", "CEPHALIC"}});
        const QString pdf = path(QStringLiteral("cf3.pdf"));
        const Run r = kiv({"--print", "cf3", "--admission", QString::number(posted), "--pdf", pdf});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QString text = pdfText(pdf);
        for (const char *expected : {"BAUTISTA", "G2P2 (2002)", "CEPHALIC", "01:05 PM", "MATERNITY CARE PACKAGE",
                                     "PATIENT'S CLINICAL RECORD"})
            QVERIFY2(text.contains(QLatin1String(expected)), expected);
        // pdftotext ends each page with a form feed, so two form feeds mean two pages.
        QCOMPARE(text.count(QLatin1Char('\f')), 2); // two pages
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY(info.waitForFinished(30000));
        // 612 x 1008 points is 8.5 x 14 inches, legal size.
        QVERIFY2(QString::fromUtf8(info.readAllStandardOutput()).contains(QStringLiteral("612 x 1008 pts")),
                 "not legal paper");
    }

    // The referral form and letter as PDF: the stored records and the listed diagnoses.
    void printsReferralsAsPdf_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QStringList>("expected");
        // The form is expected to list both live diagnoses, codes and descriptions. The letter is
        // expected to show the stored history and reason.
        QTest::newRow("refform") << "refform"
                                 << QStringList{"MARIANO GENERAL HOSPITAL", "J18.9", "PNEUMONIA, UNSPECIFIED", "A90",
                                                "DENGUE FEVER", "NEEDS ICU", "Patient Information"};
        QTest::newRow("refletter") << "refletter"
                                   << QStringList{"REFFERAL LETTER", "MARIANO GENERAL HOSPITAL", "NEEDS ICU",
                                                  "HIGH GRADE FEVER FOR 4 DAYS", "NOTED BY:"};
    }
    void printsReferralsAsPdf()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        QFETCH(QString, document);
        QFETCH(QStringList, expected);
        // Both tables are filled for each row, so each document reads only its own record.
        t->insert("HIS_REFFERALFORM", {{"HOSPRECID", posted}, {"RHCIHCI", "MARIANO GENERAL HOSPITAL"},
                                       {"PIREFERRALREASON", "NEEDS ICU"}});
        t->insert("HIS_REFFERALLETTER", {{"HOSPRECID", posted}, {"REFFEREDTO", "MARIANO GENERAL HOSPITAL"},
                                         {"REASONFORREFFERAL", "NEEDS ICU"},
                                         {"HISTORYOFPRESENTILLNESS", "HIGH GRADE FEVER FOR 4 DAYS"}});
        t->insert("HIS_ICDRECORD", {{"HOSPITALRECORDID", posted}, {"CODE", "J18.9"},
                                    {"DESCRIPTION", "PNEUMONIA, UNSPECIFIED"}, {"CANCELLED", "N"}});
        t->insert("HIS_ICDRECORD", {{"HOSPITALRECORDID", posted}, {"CODE", "A90"}, {"DESCRIPTION", "DENGUE FEVER"},
                                    {"CANCELLED", "N"}});
        // A cancelled diagnosis. Its description must not appear in either document.
        t->insert("HIS_ICDRECORD", {{"HOSPITALRECORDID", posted}, {"CODE", "Z99.9"}, {"DESCRIPTION", "REMOVED ONE"},
                                    {"CANCELLED", "Y"}});
        const QString pdf = path(document + QStringLiteral(".pdf"));
        const Run r = kiv({"--print", document, "--admission", QString::number(posted), "--pdf", pdf});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QString text = pdfText(pdf);
        for (const QString &e : expected)
            QVERIFY2(text.contains(e), qPrintable(e));
        QVERIFY(!text.contains(QStringLiteral("REMOVED ONE")));
        // One form feed means one page.
        QCOMPARE(text.count(QLatin1Char('\f')), 1); // one page
    }

    // A text cut to fit its box is told on one line each and the PDF is still written; with
    // --strict it is an error: exit 3 and no file.
    void cutsAreToldAndStrictRefuses_data()
    {
        QTest::addColumn<bool>("strict");
        QTest::newRow("told") << false;
        QTest::newRow("strict") << true;
    }
    void cutsAreToldAndStrictRefuses()
    {
        QFETCH(bool, strict);
        // A 57-character pain site, longer than the CF4 box holds, so printing must cut it.
        QVERIFY(t->exec("UPDATE HIS_PHICCF4 SET PAIN = 'Y', PAIN_SITE = ? WHERE HOSPITALRECORDID = ?",
                        {QStringLiteral("RIGHT UPPER QUADRANT, EPIGASTRIC AREA AND THE RIGHT FLANK"), posted}));
        const QString pdf = path(QStringLiteral("cf4.pdf"));
        QStringList args{"--print", "cf4", "--admission", QString::number(posted), "--pdf", pdf};
        if (strict)
            args << "--strict";
        const Run r = kiv(args);
        QCOMPARE(r.exitCode, strict ? 3 : 0);
        // The cut line names the section and field, then how many of the 57 characters were
        // printed. The count must lie between 1 and 56: some shown, not all.
        static const QRegularExpression line(QStringLiteral("^cut: CF4 III\\.4 pain site \\x{2014} (\\d+) of 57 characters shown$"),
                                             QRegularExpression::MultilineOption);
        const auto m = line.match(r.err);
        QVERIFY2(m.hasMatch(), qPrintable(r.err));
        QVERIFY(m.captured(1).toInt() > 0 && m.captured(1).toInt() < 57);
        // Strict mode ends with 3 and no file. Otherwise the run ends with 0 and the cut PDF is
        // written.
        QCOMPARE(QFile::exists(pdf), !strict);
    }

    // A document whose record was never stored is composed as choosing it in the window composes
    // it, and nothing is stored: the referral form and letter with the patient and the hospital, the
    // medical abstract with the admission's diagnosis.
    void unstoredDocumentsAreComposedAsChosen_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("expected");
        // No row exists in the document's table for posted, so the expected text can only come
        // from composing the document.
        QTest::newRow("referral form") << "refform" << "HIS_REFFERALFORM" << QStringList{"BAUTISTA", "RIVERSIDE MEDICAL CENTER"};
        QTest::newRow("referral letter") << "refletter" << "HIS_REFFERALLETTER" << QStringList{"BAUTISTA, ROSARIO"};
        QTest::newRow("medical abstract") << "medabs" << "HIS_PHICMEDABSTRACT" << QStringList{"DENGUE FEVER"};
    }
    void unstoredDocumentsAreComposedAsChosen()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        QFETCH(QString, document);
        QFETCH(QString, table);
        QFETCH(QStringList, expected);
        const QString pdf = path(document + QStringLiteral(".pdf"));
        const Run r = kiv({"--print", document, "--admission", QString::number(posted), "--pdf", pdf});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // simplified() folds the layout's runs of spaces and line breaks, so a phrase such as
        // BAUTISTA, ROSARIO still matches.
        const QString text = pdfText(pdf).simplified();
        for (const QString &e : expected)
            QVERIFY2(text.contains(e), qPrintable(e + QStringLiteral(" in ") + text));
        // The table is still empty after printing: composing stores nothing.
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 0);
    }

    void printErrors_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("message");
        // 987654 matches none of the admissions init() stores.
        QTest::newRow("unknown admission") << "unknown" << "There is no admission";
        QTest::newRow("no clinical summary") << "nosummary" << "has no clinical summary";
        QTest::newRow("folder missing") << "nofolder" << "does not exist";
        QTest::newRow("no config.txt") << "noconfig" << "config";
        QTest::newRow("form picture of zero bytes") << "emptyform" << "cf4-page1.png cannot be read";
    }
    void printErrors()
    {
        QFETCH(QString, which);
        QFETCH(QString, message);
        // Each row changes one thing from a printable posted CF4: the admission, the output
        // folder, the configuration or the form picture.
        qint64 id = posted;
        QString pdf = path(QStringLiteral("out.pdf"));
        if (which == QLatin1String("unknown"))
            id = 987654;
        else if (which == QLatin1String("nosummary"))
            id = noSummary;
        else if (which == QLatin1String("nofolder"))
            pdf = path(QStringLiteral("missing/out.pdf"));
        else if (which == QLatin1String("noconfig"))
            QVERIFY(QFile::remove(path(QStringLiteral("config.txt"))));
        else if (which == QLatin1String("emptyform")) {
            // A zero-byte picture in forms/ beside the working directory's config.txt must stop
            // printing, not be drawn as blank.
            QVERIFY(QDir(work->path()).mkdir(QStringLiteral("forms")));
            QFile empty(path(QStringLiteral("forms/cf4-page1.png")));
            QVERIFY(empty.open(QIODevice::WriteOnly));
        }
        const Run r = kiv({"--print", "cf4", "--admission", QString::number(id), "--pdf", pdf});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(message, Qt::CaseInsensitive), qPrintable(r.err));
        // After trimming, no newline remains: the error is a single line.
        QCOMPARE(r.err.trimmed().count(QLatin1Char('\n')), 0); // one line
        QVERIFY(!QFile::exists(pdf));
        // No file with .pdf in its name is left in the folder.
        QCOMPARE(QDir(work->path()).entryList({QStringLiteral("*.pdf*")}, QDir::Files), QStringList{});
    }

    // --pdf never writes through a link or onto a folder, device or pipe: one line, exit 1, and
    // the thing named stays as it was, as does what a link points at.
    void printRefusesUnsafeTargets_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("reason");
        QTest::newRow("link to a file elsewhere") << "link" << "symbolic link";
        QTest::newRow("a folder") << "folder" << "is a folder";
        QTest::newRow("named pipe") << "fifo" << "not a plain file";
    }
    void printRefusesUnsafeTargets()
    {
        QFETCH(QString, target);
        QFETCH(QString, reason);
        QTemporaryDir elsewhere;
        // A file outside the fixture folder; its contents must stay "kept".
        const QString outside = elsewhere.filePath(QStringLiteral("victim.txt"));
        {
            QFile f(outside);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("kept");
        }
        const QString pdf = path(QStringLiteral("out.pdf"));
        if (target == QLatin1String("link"))
            QVERIFY(QFile::link(outside, pdf));
        else if (target == QLatin1String("folder"))
            QVERIFY(QDir(work->path()).mkdir(QStringLiteral("out.pdf")));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(pdf).constData(), 0600), 0);
        const Run r = kiv({"--print", "cf4", "--admission", QString::number(posted), "--pdf", pdf});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(reason), qPrintable(r.err));
        QCOMPARE(r.err.trimmed().count(QLatin1Char('\n')), 0); // one line
        QFile victim(outside);
        QVERIFY(victim.open(QIODevice::ReadOnly));
        // The file behind the link was not written through.
        QCOMPARE(victim.readAll(), QByteArray("kept"));
        const QFileInfo after(pdf);
        // The target itself is unchanged: still a link, or still a folder, where it was one.
        QCOMPARE(after.isSymLink(), target == QLatin1String("link"));
        QCOMPARE(after.isDir(), target == QLatin1String("folder"));
        // No hidden file whose name starts with .out.pdf is left beside the target.
        QCOMPARE(QDir(work->path()).entryList({QStringLiteral(".out.pdf*")}, QDir::Files | QDir::Hidden), QStringList{});
    }

    // The demo database is never created through a link (one pointing at nothing yet included).
    void demoDatabaseNeverFollowsALink()
    {
        QTemporaryDir elsewhere;
        const QString planted = elsewhere.filePath(QStringLiteral("planted.sqlite"));
        // The link points at a path that does not exist yet; following it would create
        // planted.sqlite outside the fixture.
        QVERIFY(QFile::link(planted, path(QStringLiteral("demo.sqlite"))));
        const Run r = kiv({"--create-demo-db", path(QStringLiteral("demo.sqlite")), "--scale", "1"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QLatin1String("symbolic link")), qPrintable(r.err));
        // Nothing was created at the link's destination.
        QVERIFY(!QFileInfo::exists(planted));
    }

    // A link planted in the export folder under the name of a CF4 to come is refused: the export
    // stops with exit 1 and the file it points at is untouched.
    void exportRefusesAPlantedLink()
    {
        QVERIFY(QDir(work->path()).mkdir(QStringLiteral("claims")));
        QTemporaryDir elsewhere;
        const QString outside = elsewhere.filePath(QStringLiteral("victim.txt"));
        {
            QFile f(outside);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("kept");
        }
        // The same exportFileName() the program uses gives the name of posted's CF4, so the link
        // sits exactly where the export will write.
        const QString planted =
            path(QStringLiteral("claims/") + exportFileName(QStringLiteral("CF4"), posted, QStringLiteral("BAUTISTA"),
                                                            QStringLiteral("ROSARIO")));
        QVERIFY(QFile::link(outside, planted));
        const Run r = kiv({"--export", "cf4", "--discharged", "2026-11-01", "2026-11-30", "--dir", path("claims")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QLatin1String("symbolic link")), qPrintable(r.err));
        QFile victim(outside);
        QVERIFY(victim.open(QIODevice::ReadOnly));
        QCOMPARE(victim.readAll(), QByteArray("kept"));
        // The link itself is still in place, not replaced by a PDF.
        QVERIFY(QFileInfo(planted).isSymLink());
    }

    // One PDF per posted discharge of the period, named for the clerk; drafts and others left out.
    void exportsPostedCf4s()
    {
        QVERIFY(QDir(work->path()).mkdir(QStringLiteral("claims")));
        const Run r = kiv({"--export", "cf4", "--discharged", "2026-11-01", "2026-11-30", "--dir", path("claims")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QStringList files = QDir(path(QStringLiteral("claims"))).entryList(QDir::Files, QDir::Name);
        // Files are sorted by name; each name holds the admission id, last name and first name.
        // draft and noSummary give no file, and PEÑA is written as PENA.
        QCOMPARE(files, (QStringList{QStringLiteral("CF4-%1-BAUTISTA-ROSARIO.pdf").arg(posted),
                                     QStringLiteral("CF4-%1-PENA-LUIS.pdf").arg(otherPosted)}));
        // Progress goes to standard error as [n/total], followed by a closing count.
        QVERIFY(r.err.contains(QStringLiteral("[1/2]")));
        QVERIFY(r.err.contains(QStringLiteral("exported 2 CF4")));

        // A period that holds only the first one.
        QVERIFY(QDir(path(QStringLiteral("claims"))).removeRecursively());
        QVERIFY(QDir(work->path()).mkdir(QStringLiteral("claims")));
        // A one-day period on 2026-11-10 still includes posted's discharge at 15:30 that day, so
        // the end day counts whole.
        const Run narrow = kiv({"--export", "cf4", "--discharged", "2026-11-10", "2026-11-10", "--dir", path("claims")});
        QCOMPARE(narrow.exitCode, 0);
        QCOMPARE(QDir(path(QStringLiteral("claims"))).entryList(QDir::Files).size(), 1);
    }

    void exportErrors()
    {
        // A missing --dir folder is a runtime error (exit 1). The month-13 date below is a usage
        // error (exit 2) whose message shows the expected format.
        const Run missing = kiv({"--export", "cf4", "--discharged", "2026-11-01", "2026-11-30", "--dir", path("nowhere")});
        QCOMPARE(missing.exitCode, 1);
        QVERIFY(missing.err.contains(QStringLiteral("does not exist or cannot be written")));
        const Run badDate = kiv({"--export", "cf4", "--discharged", "2026-13-01", "2026-11-30", "--dir", work->path()});
        QCOMPARE(badDate.exitCode, 2);
        QVERIFY(badDate.err.contains(QStringLiteral("YYYY-MM-DD")));

        // A form picture that cannot be read stops the export before its first file: exit 1.
        QVERIFY(QDir(work->path()).mkpath(QStringLiteral("forms")));
        QVERIFY(QDir(work->path()).mkpath(QStringLiteral("claims")));
        // Text saved under a .jpg name that cannot be decoded as a picture.
        QFile garbage(path(QStringLiteral("forms/cf4-page1.jpg")));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("not a scan");
        garbage.close();
        const Run badForm = kiv({"--export", "cf4", "--discharged", "2026-11-01", "2026-11-30", "--dir", path("claims")});
        QCOMPARE(badForm.exitCode, 1);
        QVERIFY2(badForm.err.contains(QStringLiteral("cf4-page1.jpg cannot be read")), qPrintable(badForm.err));
        // Hidden files are counted too: the export wrote nothing at all into claims/.
        QCOMPARE(QDir(path(QStringLiteral("claims"))).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
};

QTEST_MAIN(TestCli)
#include "tst_cli.moc"
