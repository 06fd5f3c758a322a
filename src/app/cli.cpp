/*
 * Turns the process arguments into a CommandLine and runs the modes that need no window. parse()
 * builds a fresh parser from Options and allows one mode option, with --help winning over any mix.
 * It refuses options that belong to another mode and checks each mode's values, returning Usage
 * with a message at the first failure. runCommandLine() then dispatches on the mode; the database
 * modes connect through StartupOp and report through StderrPrompter, which prints each message on
 * one line and answers no. Exit codes are 0 for success, 1 for failure, 2 for usage and 3 for
 * strict cuts.
 */
#include "cli.h"

#include "appinfo.h"
#include "config.h"
#include "datamodule.h"
#include "dbcheck.h"
#include "demodata.h"
#include "freport.h"
#include "printing.h"
#include "prompter.h"
#include "safefile.h"
#include "schema.h"
#include "sqlaudit.h"
#include "startup.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTextStream>

namespace kiv {

namespace {

// Messages of the command-line modes: one line each on standard error; questions are declined.
class StderrPrompter : public Prompter {
public:
    void information(const QString &text) override { say(text); }
    void warning(const QString &text) override { say(text); }
    void error(const QString &text) override { say(text); }
    // A yes/no question is printed and declined, so with no user to answer, a mode never goes past
    // a confirmation.
    bool confirm(const QString &text) override
    {
        say(text);
        return false;
    }
    // Every three-way question is printed and gets -1.
    int confirmCancel(const QString &text) override
    {
        say(text);
        return -1;
    }
    void sectionWarning(const QString &title, const QString &text) override { say(title + QStringLiteral(": ") + text); }

    // Removes the closing sentence meant for a window, turns each run of line breaks and their
    // surrounding blanks into one space, then trims. Example: "Cannot connect.\n\n  The program
    // will close." loses the sentence, giving "Cannot connect.\n\n  ". The break run becomes one
    // space and the trim leaves "Cannot connect.".
    static QString oneLine(QString text)
    {
        text.remove(QStringLiteral("The program will close."));
        text.replace(QRegularExpression(QStringLiteral("\\s*\\n+\\s*")), QStringLiteral(" "));
        return text.trimmed();
    }

private:
    // Uses the same "kiv: " prefix and one-line form as fail(), so prompter messages and direct
    // failures look alike.
    static void say(const QString &text) { QTextStream(stderr) << "kiv: " << oneLine(text) << '\n'; }
};

// Reports an error from code that has no prompter at hand.
void fail(const QString &text)
{
    QTextStream(stderr) << "kiv: " << StderrPrompter::oneLine(text) << '\n';
}

// Declares every option once. parse() and helpText() each build a fresh instance through
// setupParser, so the help lists exactly the options the parser accepts. A third constructor
// argument makes the option take a value and names it in the help.
struct Options {
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Show the version and build date.")};
    QCommandLineOption printSchema{QStringLiteral("print-schema"),
                                   QStringLiteral("Print the table definitions as a script (mssql, sqlite or postgres)."),
                                   QStringLiteral("mssql|sqlite|postgres")};
    QCommandLineOption createDemoDb{QStringLiteral("create-demo-db"),
                                    QStringLiteral("Create a demo database at PATH, or, when PATH is a config.txt, "
                                                   "fill the empty PostgreSQL database it names."),
                                    QStringLiteral("PATH")};
    QCommandLineOption scale{QStringLiteral("scale"),
                             QStringLiteral("With --create-demo-db: the number of admissions (default 2000)."),
                             QStringLiteral("N")};
    // The description is built from printDocumentKeys(), so the help names every document
    // printDocumentByKey accepts.
    QCommandLineOption print{QStringLiteral("print"),
                             QStringLiteral("Write a document of one admission as PDF: %1.")
                                 .arg(printDocumentKeys().join(QStringLiteral(", "))),
                             QStringLiteral("DOC")};
    QCommandLineOption admission{QStringLiteral("admission"),
                                 QStringLiteral("With --print: the admission's hospital record ID."),
                                 QStringLiteral("ID")};
    QCommandLineOption pdf{QStringLiteral("pdf"), QStringLiteral("With --print: the PDF file to write."),
                           QStringLiteral("FILE")};
    QCommandLineOption exportDoc{QStringLiteral("export"),
                                 QStringLiteral("Write the posted CF4 of every admission discharged in a period "
                                                "as one PDF each (DOC: cf4)."),
                                 QStringLiteral("DOC")};
    // Only FROM is this option's value; parse() reads TO as the single positional argument.
    QCommandLineOption discharged{QStringLiteral("discharged"),
                                  QStringLiteral("With --export: the period, first and last day as YYYY-MM-DD "
                                                 "(--discharged FROM TO)."),
                                  QStringLiteral("FROM")};
    QCommandLineOption dir{QStringLiteral("dir"), QStringLiteral("With --export: the folder to write into."),
                           QStringLiteral("DIR")};
    QCommandLineOption strict{QStringLiteral("strict"),
                              QStringLiteral("With --print or --export: an entry that does not fit its box on the form "
                                             "is an error (exit code 3); no file is kept for that document.")};
    QCommandLineOption dumpSql{QStringLiteral("dump-sql"),
                               QStringLiteral("Print every statement the program sends, in a database's dialect "
                                              "(mssql, sqlite, ...)."),
                               QStringLiteral("DIALECT")};
    QCommandLineOption checkDatabase{QStringLiteral("check-database"),
                                     QStringLiteral("Check the database named in config.txt: tables, columns, every "
                                                    "statement, inserts (rolled back) and the server clock. Writes "
                                                    "nothing; exits 1 on any problem.")};

    // The electronic CF4.
    QCommandLineOption check{QStringLiteral("check"),
                             QStringLiteral("Check an admission's electronic CF4 against PhilHealth's rules (DOC: ecf4); "
                                            "exits 1 with blocking findings."),
                             QStringLiteral("DOC")};
    QCommandLineOption xml{QStringLiteral("xml"), QStringLiteral("With --export ecf4 --admission: the XML file to write."),
                           QStringLiteral("FILE")};
    QCommandLineOption claimId{QStringLiteral("claim-id"), QStringLiteral("With --export ecf4: the eClaims claim number."),
                               QStringLiteral("ID")};
    QCommandLineOption transmittalId{QStringLiteral("transmittal-id"),
                                     QStringLiteral("With --export ecf4: the eClaims transmittal number."),
                                     QStringLiteral("ID")};
    QCommandLineOption patientType{QStringLiteral("patient-type"),
                                   QStringLiteral("With --export ecf4: MM member, DD dependent, NM non-member."),
                                   QStringLiteral("TYPE")};
    QCommandLineOption encrypt{QStringLiteral("encrypt"),
                               QStringLiteral("With --export ecf4: also write NAME.xml.enc for the claim, encrypted with "
                                              "PhilHealth's certificate."),
                               QStringLiteral("CERT.pem")};

    // The help lists options in this order. An option left out here is unknown to the parser, and
    // parse() fails on it.
    void addTo(QCommandLineParser &p) const
    {
        for (const QCommandLineOption *o : {&help, &version, &printSchema, &createDemoDb, &scale, &print,
                                            &admission, &pdf, &exportDoc, &discharged, &dir, &strict, &dumpSql,
                                            &checkDatabase, &check, &xml, &claimId, &transmittalId, &patientType, &encrypt})
            p.addOption(*o);
    }
};

void setupParser(QCommandLineParser &p, const Options &o)
{
    p.setApplicationDescription(
        QStringLiteral("The ward physicians' CF4 program. Without options it starts the program with the database "
                       "named in config.txt: that of the working directory, else $XDG_CONFIG_HOME/kiv/config.txt "
                       "(~/.config/kiv), else the installation's (%1).")
            .arg(systemConfigDir()));
    // A single-dash word such as -print is read as --print instead of as a cluster of one-letter
    // options.
    p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    o.addTo(p);
}

// runCommandLine prints this error, then the full help, and exits with 2.
CommandLine usage(const QString &error)
{
    CommandLine c;
    c.mode = CommandLine::Usage;
    c.error = error;
    return c;
}

// The pattern demands four, two and two digits, so a month or day written with one digit is
// refused. QDate::fromString then yields an invalid date for a day that does not exist.
QDate isoDate(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!shape.match(text).hasMatch())
        return QDate();
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// A fresh parser gives the help without any prior parse. The examples and the list of places where
// config.txt is sought are added after it.
QString CommandLine::helpText()
{
    QCommandLineParser p;
    Options o;
    setupParser(p, o);
    return p.helpText() + QStringLiteral("\nExamples:\n"
                                         "  kiv --print cf4 --admission 1234 --pdf cf4.pdf\n"
                                         "  kiv --export cf4 --discharged 2026-11-01 2026-11-30 --dir claims\n"
                                         "  kiv --export ecf4 --admission 1234 --xml cf4.xml --claim-id 202611300001\n"
                                         "  kiv --check ecf4 --admission 1234\n")
           + QLatin1Char('\n') + ConfigLocations::standard().description() + QLatin1Char('\n');
}

// Falls back to the compile-time KIV_VERSION when the application object carries no version.
QString CommandLine::versionText()
{
    const QString version = QCoreApplication::applicationVersion().isEmpty()
                                ? QStringLiteral(KIV_VERSION)
                                : QCoreApplication::applicationVersion();
    return QStringLiteral("kiv %1 (build %2, %3)\n%4\n")
        .arg(version, buildStamp(), buildDate().toString(QStringLiteral("yyyy-MM-dd HH:mm")),
             ConfigLocations::standard().description());
}

// Checks run in a fixed order: parser errors, the mode count, help, version, then each mode's
// stray options, positional arguments and values. The first failing check decides the message.
// With no mode option the result is Window, provided no mode-only option and no positional
// argument was given.
CommandLine CommandLine::parse(const QStringList &arguments)
{
    QCommandLineParser p;
    Options o;
    setupParser(p, o);
    if (!p.parse(arguments))
        return usage(p.errorText());

    CommandLine c;
    const QStringList positional = p.positionalArguments();
    auto noPositional = [&](int allowed) { return positional.size() <= allowed; };

    // Counts the mode options. Any mix that includes --help is allowed and ends as Help. Two other
    // modes, such as --print with --export, or --version with anything, are a usage error.
    int modes = 0;
    for (const QCommandLineOption *m : {&o.help, &o.version, &o.printSchema, &o.createDemoDb, &o.print, &o.exportDoc,
                                        &o.dumpSql, &o.checkDatabase, &o.check})
        modes += p.isSet(*m) ? 1 : 0;
    if (modes > 1 && !p.isSet(o.help))
        return usage(QStringLiteral("Give one of --print-schema, --create-demo-db, --print, --export, --dump-sql, "
                                    "--check-database."));

    if (p.isSet(o.help)) {
        c.mode = Help;
        return c;
    }
    if (p.isSet(o.version)) {
        c.mode = Version;
        return c;
    }
    // Options that belong to a mode are refused without it.
    auto stray = [&](std::initializer_list<const QCommandLineOption *> allowed) -> QString {
        // Walks the mode-only options that were set and returns a message for the first one
        // missing from allowed, named by its last name. Example: --pdf with --create-demo-db gives
        // "--pdf does not go with this mode.". An empty result means nothing stray.
        for (const QCommandLineOption *opt : {&o.scale, &o.admission, &o.pdf, &o.discharged, &o.dir, &o.strict, &o.xml,
                                              &o.claimId, &o.transmittalId, &o.patientType, &o.encrypt}) {
            if (!p.isSet(*opt))
                continue;
            bool ok = false;
            for (const QCommandLineOption *a : allowed)
                ok = ok || a == opt;
            if (!ok)
                return QStringLiteral("--%1 does not go with this mode.").arg(opt->names().constLast());
        }
        return QString();
    };

    if (p.isSet(o.printSchema)) {
        if (const QString e = stray({}); !e.isEmpty())
            return usage(e);
        if (!noPositional(0))
            return usage(QStringLiteral("Unexpected argument: %1").arg(positional.first()));
        // The name is lowered first, so any case of the three dialect names is accepted and stored
        // in lower case.
        const QString d = p.value(o.printSchema).toLower();
        if (d != QLatin1String("mssql") && d != QLatin1String("sqlite") && d != QLatin1String("postgres"))
            return usage(QStringLiteral("--print-schema takes mssql, sqlite or postgres."));
        c.mode = PrintSchema;
        c.dialect = d;
        return c;
    }
    if (p.isSet(o.dumpSql) || p.isSet(o.checkDatabase)) {
        if (const QString e = stray({}); !e.isEmpty())
            return usage(e);
        if (!noPositional(0))
            return usage(QStringLiteral("Unexpected argument: %1").arg(positional.first()));
        // Both options can be set together only alongside --help, which has already returned, so
        // exactly one of the two branches applies.
        if (p.isSet(o.checkDatabase)) {
            c.mode = CheckDatabase;
            return c;
        }
        SqlDialect::Kind kind;
        c.dialect = p.value(o.dumpSql).toLower();
        // Only the validity of the name matters here; the kind is worked out again in dumpSql().
        if (!SqlDialect::fromName(c.dialect, &kind))
            return usage(QStringLiteral("--dump-sql takes a database dialect such as mssql or sqlite, not \"%1\".")
                             .arg(c.dialect));
        c.mode = DumpSql;
        return c;
    }
    if (p.isSet(o.createDemoDb)) {
        if (const QString e = stray({&o.scale}); !e.isEmpty())
            return usage(e);
        if (!noPositional(0))
            return usage(QStringLiteral("Unexpected argument: %1").arg(positional.first()));
        c.mode = CreateDemoDb;
        c.path = p.value(o.createDemoDb);
        // A given --scale must parse as an int of at least 1. Without it, scale stays 0, which
        // createDemoDb() treats as "use the default".
        if (p.isSet(o.scale)) {
            bool ok = false;
            c.scale = p.value(o.scale).toInt(&ok);
            if (!ok || c.scale < 1)
                return usage(QStringLiteral("--scale needs a positive number of admissions."));
        }
        return c;
    }
    // The order of checks decides the message. Example: "--print xyz" with no --admission reports
    // the unknown document, not the missing options.
    if (p.isSet(o.print)) {
        if (const QString e = stray({&o.admission, &o.pdf, &o.strict}); !e.isEmpty())
            return usage(e);
        c.strict = p.isSet(o.strict);
        if (!noPositional(0))
            return usage(QStringLiteral("Unexpected argument: %1").arg(positional.first()));
        c.mode = Print;
        c.document = p.value(o.print).toLower();
        if (!printDocumentByKey(c.document))
            return usage(QStringLiteral("Unknown document \"%1\"; one of: %2.")
                             .arg(c.document, printDocumentKeys().join(QStringLiteral(", "))));
        if (!p.isSet(o.admission) || !p.isSet(o.pdf))
            return usage(QStringLiteral("--print needs --admission ID and --pdf FILE."));
        bool ok = false;
        c.admission = p.value(o.admission).toLongLong(&ok);
        // toLongLong fails on text that is not a number, and zero or negatives are refused, so a
        // returned admission is always at least 1.
        if (!ok || c.admission < 1)
            return usage(QStringLiteral("--admission needs a hospital record ID (a positive number), not \"%1\".")
                             .arg(p.value(o.admission)));
        c.path = p.value(o.pdf);
        return c;
    }
    // --export ecf4 is taken here, ahead of the generic --export branch below, which accepts only
    // cf4.
    if (p.isSet(o.check) || (p.isSet(o.exportDoc) && p.value(o.exportDoc).toLower() == QLatin1String("ecf4"))) {
        // The electronic CF4: one admission (--admission, with --xml when exporting) or a period.
        const bool checking = p.isSet(o.check);
        if (checking && p.value(o.check).toLower() != QLatin1String("ecf4"))
            return usage(QStringLiteral("--check checks the electronic CF4 only: --check ecf4."));
        // A period applies only to exporting. With --check, --discharged is stray and is refused
        // by the first stray list.
        const bool period = !checking && p.isSet(o.discharged);
        if (const QString e = checking ? stray({&o.admission, &o.claimId, &o.transmittalId, &o.patientType})
                              : period ? stray({&o.discharged, &o.dir, &o.claimId, &o.transmittalId, &o.patientType, &o.encrypt})
                                       : stray({&o.admission, &o.xml, &o.claimId, &o.transmittalId, &o.patientType, &o.encrypt});
            !e.isEmpty())
            return usage(e);
        c.mode = checking ? CheckEcf4 : ExportEcf4;
        c.document = QStringLiteral("ecf4");
        // All four claim values are stored, empty or not. The patient type is uppercased, so "mm"
        // passes as MM.
        c.ecf4 = {p.value(o.claimId), p.value(o.transmittalId), p.value(o.patientType).toUpper(), p.value(o.encrypt)};
        // An empty patient type is allowed; only a given value must be one of the three codes.
        if (!c.ecf4.patientType.isEmpty() && !QStringList({"MM", "DD", "NM"}).contains(c.ecf4.patientType))
            return usage(QStringLiteral("--patient-type takes MM, DD or NM."));
        if (period) {
            // The period form needs --dir and exactly one positional argument, the TO date. Unlike
            // the cf4 export, a malformed date and a reversed period share one message here.
            if (!p.isSet(o.dir) || positional.size() != 1)
                return usage(QStringLiteral("--export ecf4 needs --admission ID --xml FILE, or --discharged FROM TO --dir DIR."));
            c.from = isoDate(p.value(o.discharged));
            c.to = isoDate(positional.first());
            if (!c.from.isValid() || !c.to.isValid() || c.to < c.from)
                return usage(QStringLiteral("The period is not valid (dates YYYY-MM-DD, the first not after the last): "
                                            "%1 %2.")
                                 .arg(p.value(o.discharged), positional.first()));
            c.path = p.value(o.dir);
            return c;
        }
        if (!noPositional(0))
            return usage(QStringLiteral("Unexpected argument: %1").arg(positional.first()));
        // --xml is required only when exporting. A check writes no XML, so c.path stays empty for
        // CheckEcf4.
        if (!p.isSet(o.admission) || (!checking && !p.isSet(o.xml)))
            return usage(checking ? QStringLiteral("--check ecf4 needs --admission ID.")
                                  : QStringLiteral("--export ecf4 needs --admission ID --xml FILE, or --discharged "
                                                   "FROM TO --dir DIR."));
        bool ok = false;
        c.admission = p.value(o.admission).toLongLong(&ok);
        if (!ok || c.admission < 1)
            return usage(QStringLiteral("--admission needs a hospital record ID (a positive number), not \"%1\".")
                             .arg(p.value(o.admission)));
        c.path = p.value(o.xml);
        return c;
    }
    if (p.isSet(o.exportDoc)) {
        // Only --strict, --discharged and --dir may accompany a cf4 export; --admission and --pdf
        // are refused.
        if (const QString e = stray({&o.discharged, &o.dir, &o.strict}); !e.isEmpty())
            return usage(e);
        c.strict = p.isSet(o.strict);
        c.mode = Export;
        c.document = p.value(o.exportDoc).toLower();
        if (c.document != QLatin1String("cf4"))
            return usage(QStringLiteral("--export writes CF4s: --export cf4, or --export ecf4."));
        // --discharged gives FROM as its value, and TO must be the only positional argument. A
        // missing TO leaves no positional argument and fails here.
        if (!p.isSet(o.discharged) || !p.isSet(o.dir) || positional.size() != 1)
            return usage(QStringLiteral("--export needs --discharged FROM TO and --dir DIR."));
        c.from = isoDate(p.value(o.discharged));
        c.to = isoDate(positional.first());
        // Malformed or nonexistent dates are reported apart from a reversed period; the two
        // messages differ.
        if (!c.from.isValid() || !c.to.isValid())
            return usage(QStringLiteral("Dates are written YYYY-MM-DD and must exist: %1 %2.")
                             .arg(p.value(o.discharged), positional.first()));
        if (c.to < c.from)
            return usage(QStringLiteral("The period ends before it begins: %1 to %2.")
                             .arg(p.value(o.discharged), positional.first()));
        c.path = p.value(o.dir);
        return c;
    }
    // No mode was named. Any mode-only option or positional argument is refused; otherwise the
    // default Window mode is returned.
    if (const QString e = stray({}); !e.isEmpty())
        return usage(e);
    if (!positional.isEmpty())
        return usage(QStringLiteral("Unexpected argument: %1").arg(positional.first()));
    return c; // the window
}

namespace {

int printSchema(const CommandLine &c)
{
    // parse() has already validated the dialect, so the MsSql default applies only if fromName
    // refuses it.
    SqlDialect::Kind kind = SqlDialect::MsSql;
    SqlDialect::fromName(c.dialect, &kind);
    QTextStream(stdout) << Schema::script(SqlDialect(kind));
    return 0;
}

// --create-demo-db config.txt: the demo data goes into the empty server database the file names
// (with the installation's defaults beside the executable under it, as at start-up).
int fillServerDemo(const CommandLine &c, const DemoOptions &options)
{
    // Settings are applied in this order: built-in, the installation's defaults file, then the
    // named file. Only a failure to read the named file stops the mode.
    AppConfig config = AppConfig::builtIn();
    config.applyFile(StartupPaths::standard().defaultsFile);
    if (!config.applyFile(c.path)) {
        fail(QStringLiteral("Could not read %1.").arg(c.path));
        return 1;
    }
    ConnectionSettings settings;
    // The named file's own folder is passed in as the base for turning it into connection
    // settings.
    Result r = config.toConnection(QFileInfo(c.path).absolutePath(), &settings);
    // Only a PostgreSQL target is filled this way; any other driver in the file ends the mode with
    // a pointer to the file form.
    if (r && settings.kind != SqlDialect::Postgres)
        r = Result::failure(QStringLiteral("%1 names no PostgreSQL database (driver: postgres); an SQLite demo "
                                           "database is created with --create-demo-db FILE.sqlite.")
                                .arg(c.path));
    Database db(QStringLiteral("demo-target"));
    if (r)
        r = db.open(settings);
    if (r) {
        // The tables are made when the database has none; rows already there are never touched.
        QSqlQuery q(db.handle());
        // A failing COUNT on USERADMIN is taken to mean there are no tables, so the schema is
        // created. A count above zero refuses the database. A zero count fills the existing tables
        // as they are.
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM USERADMIN")))
            r = db.createSchema();
        else if (q.next() && q.value(0).toLongLong() > 0)
            r = Result::failure(QStringLiteral("the database \"%1\" has data already; the demo data goes only into "
                                               "an empty one.")
                                    .arg(settings.database));
    }
    if (r)
        r = fillDemoDatabase(db, options);
    if (!r) {
        // The password is removed from the message before it is printed.
        fail(QStringLiteral("The demo database was not created: ") + withoutSecret(r.message(), settings.password));
        return 1;
    }
    QTextStream(stdout) << "Filled the demo database " << settings.database << " on " << settings.server << '\n';
    return 0;
}

int createDemoDb(const CommandLine &c)
{
    DemoOptions options;
    // With scale 0, DemoOptions keeps its own default.
    if (c.scale > 0)
        options.scale = c.scale;
    // A file named config.txt, in any case, targets a server database. Any other path is passed to
    // createDemoDatabase as a new database file.
    if (QFileInfo(c.path).fileName().compare(QLatin1String("config.txt"), Qt::CaseInsensitive) == 0)
        return fillServerDemo(c, options);
    const Result r = createDemoDatabase(c.path, options);
    if (!r) {
        fail(QStringLiteral("The demo database was not created: ") + r.message());
        return 1;
    }
    QTextStream(stdout) << "Created the demo database " << c.path << '\n';
    return 0;
}

// The data module connected as config.txt says, and the report window on the same database.
struct Headless {
    StderrPrompter prompter;
    DataModule dm;
    // report is built from dm, and members are constructed in declaration order. dm must therefore
    // stay declared above report.
    Tf_Report report{dm};

    // Follows the start-up steps in order: connect, check tables, load the company. It stops at
    // the first step that fails. The report then gets workDir/forms as its forms folder and opens
    // its own connection with the data module's settings.
    bool connect(const StartupPaths &paths)
    {
        // A missing config.txt is reported together with every place that was searched, before any
        // connection is tried.
        if (!QFileInfo(paths.configFile()).isFile()) {
            fail(QStringLiteral("%1 The program reads the first config.txt of: %2.")
                     .arg(StartupOp::configMissingText(), paths.soughtText()));
            return false;
        }
        StartupOp startup(dm, prompter);
        if (!startup.connect(paths) || !startup.checkTables() || !startup.loadCompany())
            return false;
        report.setFormsFolder(QDir(paths.workDir).filePath(QStringLiteral("forms")));
        const Result r = report.openConnection(dm.db().settings());
        if (!r) {
            fail(r.message());
            return false;
        }
        return true;
    }
};

int printDocument(const CommandLine &c, const StartupPaths &paths)
{
    // parse() accepted only keys that printDocumentByKey knows, so doc is not null here.
    const PrintDocument *doc = printDocumentByKey(c.document);
    const QFileInfo target(c.path);
    // A link, a device or a folder is refused before anything is read.
    if (const QString unsafe = unsafeWriteTarget(target.absoluteFilePath()); !unsafe.isEmpty()) {
        fail(unsafe);
        return 1;
    }
    Headless h;
    if (!h.connect(paths))
        return 1;
    // Collects entries cut to fit their boxes. They are printed before the outcome, so they appear
    // on success and on failure.
    QStringList cuts;
    const Result r = writeDocumentPdf(h.dm, h.report, doc->number, c.admission, target.absoluteFilePath(), &cuts,
                                      c.strict);
    QTextStream err(stderr);
    for (const QString &cut : std::as_const(cuts))
        err << "cut: " << cut << '\n';
    err.flush();
    if (!r) {
        fail(r.message());
        // Exit code 3 is used only when strict mode failed and cuts were recorded; every other
        // failure gives 1.
        return c.strict && !cuts.isEmpty() ? 3 : 1;
    }
    QTextStream(stderr) << "kiv: wrote " << QDir::toNativeSeparators(target.absoluteFilePath()) << '\n';
    return 0;
}

int exportDocuments(const CommandLine &c, const StartupPaths &paths)
{
    const QFileInfo dir(c.path);
    // The folder is checked before any connection, so an unwritable target costs no database work.
    if (!dir.isDir() || !dir.isWritable()) {
        fail(QStringLiteral("The folder %1 does not exist or cannot be written to.")
                 .arg(QDir::toNativeSeparators(dir.absoluteFilePath())));
        return 1;
    }
    Headless h;
    if (!h.connect(paths))
        return 1;
    QTextStream err(stderr);
    int written = 0, withCuts = 0;
    const Result r = exportPostedCf4s(
        h.dm, h.report, c.from, c.to, dir.absoluteFilePath(),
        [&err](int done, int count, const ExportItem &item) {
            err << "[" << (done + 1) << "/" << count << "] " << item.fileName << '\n';
            err.flush();
        },
        &written,
        [&err](const ExportItem &item, const QStringList &cuts) {
            for (const QString &cut : cuts)
                err << "cut: " << item.fileName << ": " << cut << '\n';
        },
        &withCuts, c.strict);
    if (!r) {
        fail(r.message());
        err << "kiv: " << written << " CF4 file(s) were written before the failure.\n";
        // The number written so far is printed even on failure. Strict mode with at least one cut
        // document gives 3; anything else gives 1.
        return c.strict && withCuts > 0 ? 3 : 1;
    }
    err << "kiv: exported " << written << " CF4 file(s) to " << QDir::toNativeSeparators(dir.absoluteFilePath())
        << "; " << withCuts << " of them with entries cut to fit their boxes\n";
    return 0;
}

// No connection is opened; sqlDump receives a data module that was never connected.
int dumpSql(const CommandLine &c)
{
    SqlDialect::Kind kind = SqlDialect::MsSql;
    SqlDialect::fromName(c.dialect, &kind);
    DataModule dm;
    QTextStream(stdout) << sqlDump(dm, SqlDialect(kind));
    return 0;
}

// Unlike Headless, this connects only. The table check and company load of start-up are not run,
// so the database check's report is produced after a successful connection.
int checkDatabase(const StartupPaths &paths)
{
    if (!QFileInfo(paths.configFile()).isFile()) {
        fail(QStringLiteral("%1 The program reads the first config.txt of: %2.")
                 .arg(StartupOp::configMissingText(), paths.soughtText()));
        return 1;
    }
    StderrPrompter prompter;
    DataModule dm;
    StartupOp startup(dm, prompter);
    if (!startup.connect(paths))
        return 1;
    const DatabaseCheckReport report = DatabaseCheck(dm).run();
    QTextStream(stdout) << report.text();
    // The report goes to standard output whatever its result; only the exit code tells success
    // from problems.
    return report.ok() ? 0 : 1;
}

} // namespace

// Each mode maps to one function, and its return value becomes the exit code.
int runCommandLine(const CommandLine &c, const StartupPaths &paths)
{
    switch (c.mode) {
    case CommandLine::Usage:
        // The usage error goes first, then the whole help, both on standard error; exit code 2
        // sets it apart from a failed run.
        QTextStream(stderr) << "kiv: " << c.error << "\n\n" << CommandLine::helpText();
        return 2;
    case CommandLine::Help:
        QTextStream(stdout) << CommandLine::helpText();
        return 0;
    case CommandLine::Version:
        QTextStream(stdout) << CommandLine::versionText();
        return 0;
    case CommandLine::PrintSchema:
        return printSchema(c);
    case CommandLine::CreateDemoDb:
        return createDemoDb(c);
    case CommandLine::Print:
        return printDocument(c, paths);
    case CommandLine::Export:
        return exportDocuments(c, paths);
    case CommandLine::DumpSql:
        return dumpSql(c);
    case CommandLine::CheckDatabase:
        return checkDatabase(paths);
    case CommandLine::ExportEcf4:
        return runEcf4Export(c, paths);
    case CommandLine::CheckEcf4:
        return runEcf4Check(c, paths);
    // Window does nothing here and falls through to 0; this function never opens the window.
    case CommandLine::Window:
        break;
    }
    return 0;
}

} // namespace kiv
