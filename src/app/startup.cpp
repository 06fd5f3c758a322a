/*
 * Carries out the database side of start-up: locating config.txt and the defaults file, reading
 * them over built-in settings, opening the connection, checking the schema and reading the
 * hospital's record. StartupPaths supplies the folders, and StartupOp keeps what the caller needs
 * later: the connection label, the company name and the update settings. Each StartupOp step
 * reports a failure through the Prompter and returns false. checkTables and loadCompany both read
 * through the connection that connect opens.
 */
#include "startup.h"

#include "config.h"
#include "datamodule.h"
#include "dbcheck.h"
#include "prompter.h"
#include "schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace kiv {

namespace {
// Appended to each error message in this file, so the user learns that the program ends after it.
const QString kClosing = QStringLiteral("\n\nThe program will close.");
}

StartupPaths StartupPaths::standard()
{
    StartupPaths p;
    const ConfigLocations where = ConfigLocations::standard();
    const QString found = where.found();
    // When found() is empty, the working directory is used, so configFile() still names a path and
    // connect can report config.txt missing there.
    p.workDir = found.isEmpty() ? where.workingDir : found;
    p.sought = where.folders();
    // Beside the executable in a build folder; the installed program has it in the system folder.
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kiv-defaults.conf"));
    // The copy beside the executable wins when it exists as a file; otherwise the system folder's
    // path is used, even if nothing is there.
    p.defaultsFile = QFileInfo(beside).isFile() ? beside
                                                : QDir(systemConfigDir()).filePath(QStringLiteral("kiv-defaults.conf"));
    return p;
}

QString StartupPaths::soughtText() const
{
    QStringList where;
    // With no sought list, workDir alone is named; two folders come out as "first, second" in
    // native separators.
    for (const QString &dir : sought.isEmpty() ? QStringList{workDir} : sought)
        where << QDir::toNativeSeparators(dir);
    return where.join(QStringLiteral(", "));
}

QString StartupPaths::configFile() const
{
    return QDir(workDir).filePath(QStringLiteral("config.txt"));
}

Period defaultPeriod(const QDateTime &now)
{
    // 2160 hours is 90 days. From mid-May this lands in mid-February, so the period runs from 1
    // February 00:00 to 31 May 23:59:59.999.
    const QDate back = now.addSecs(-2160LL * 3600).date();
    const QDate today = now.date();
    Period p;
    p.start = QDateTime(QDate(back.year(), back.month(), 1), QTime(0, 0));
    // daysInMonth picks the real last day, such as 30 for April or 29 for a leap February.
    p.end = QDateTime(QDate(today.year(), today.month(), today.daysInMonth()), QTime(23, 59, 59, 999));
    return p;
}

StartupOp::StartupOp(DataModule &dm, Prompter &prompter) : m_dm(dm), m_prompter(prompter) {}

QString StartupOp::configMissingText()
{
    return QStringLiteral("Config.txt not found. Please create a config textfile.");
}

QString StartupOp::whereText() const
{
    const ConnectionSettings &s = m_dm.db().settings();
    if (s.kind == SqlDialect::SQLite)
        return QStringLiteral("Database file: %1").arg(s.database);
    return QStringLiteral("Server: %1\nDatabase: %2").arg(s.server, s.database);
}

bool StartupOp::connect(const StartupPaths &paths)
{
    // Built-in values come first, then the installation's defaults, then config.txt. The defaults
    // file's result is not checked, so its absence is no error; a missing config.txt ends
    // start-up.
    AppConfig config = AppConfig::builtIn();
    config.applyFile(paths.defaultsFile);
    if (!config.applyFile(paths.configFile())) {
        m_prompter.warning(configMissingText());
        m_prompter.error(QStringLiteral("The program cannot reach its database without config.txt in %1.")
                             .arg(paths.sought.isEmpty() ? QDir::toNativeSeparators(paths.workDir)
                                                         : QStringLiteral("any of ") + paths.soughtText())
                         + kClosing);
        return false;
    }

    // Trimmed, so a value of blanks alone counts as none for the update notifier.
    m_updateService = config.update.trimmed();
    m_updater = config.updater.trimmed();

    ConnectionSettings settings;
    Result r = config.toConnection(paths.workDir, &settings);
    if (!r) {
        m_prompter.error(r.message() + kClosing);
        return false;
    }
    // The label is set before the existence check, so it names the file even when the check fails.
    if (settings.kind == SqlDialect::SQLite) {
        m_connectionLabel = QStringLiteral("Database: %1").arg(QDir::toNativeSeparators(settings.database));
        // Opening a missing file would create an empty one; refuse instead.
        if (settings.database.isEmpty() || !QFileInfo(settings.database).isFile()) {
            m_prompter.error(QStringLiteral("The database file \"%1\" named in config.txt does not exist.")
                                 .arg(QDir::toNativeSeparators(settings.database))
                             + kClosing);
            return false;
        }
    } else {
        m_connectionLabel = QStringLiteral("Server: %1   Database: %2").arg(settings.server, settings.database);
    }

    // SQLite needs no server probe, and a server is probed only when reachServer was set. A
    // cancelled probe returns false without any message.
    if (settings.kind != SqlDialect::SQLite && reachServer) {
        const ServerReach reach = reachServer(settings);
        if (reach.status == ServerReach::Cancelled)
            return false;
        if (reach.status == ServerReach::Failed) {
            // The probe's message passes through withoutSecret with the password, so the dialog
            // does not repeat it.
            m_prompter.error(QStringLiteral("The program could not reach its database server.\n\n%1\n\n%2")
                                 .arg(QStringLiteral("Server: %1\nDatabase: %2").arg(settings.server, settings.database),
                                      withoutSecret(reach.why.message(), settings.password))
                             + kClosing);
            return false;
        }
    }
    // A driver error may quote connection details, so its message is scrubbed of the password as
    // well.
    r = m_dm.db().open(settings);
    if (!r) {
        m_prompter.error(QStringLiteral("The program could not connect to its database.\n\n%1\n\n%2")
                             .arg(whereText(), withoutSecret(r.message(), settings.password))
                         + kClosing);
        return false;
    }
    return true;
}

bool StartupOp::checkTables()
{
    const QStringList missing = DatabaseCheck::missingColumns(m_dm.db());
    if (missing.isEmpty())
        return true;
    // When every missing entry is a whole table and there are as many as the schema lists, this is
    // the wrong database rather than an old one. For a schema of 40 tables, 40 "table …" entries
    // give this message instead of a list.
    if (missing.size() == Schema::tables().size()
        && std::all_of(missing.cbegin(), missing.cend(), [](const QString &m) { return m.startsWith(QLatin1String("table ")); })) {
        m_prompter.error(QStringLiteral("The database has none of the hospital information system's tables; config.txt "
                                        "does not name the hospital's database.\n\n%1")
                             .arg(whereText())
                         + kClosing);
        return false;
    }
    // With 15 entries missing, the message lists the first 12 and then "and 3 more".
    const int shown = 12;
    QStringList lines = missing.mid(0, shown);
    if (missing.size() > shown)
        lines << QStringLiteral("and %1 more").arg(missing.size() - shown);
    m_prompter.error(QStringLiteral("The database lacks what the program needs:\n%1\n\n%2\n\nAsk the administrator to "
                                    "run kiv --check-database for the full report.")
                         .arg(lines.join(QLatin1Char('\n')), whereText())
                     + kClosing);
    return false;
}

bool StartupOp::loadCompany()
{
    Dataset &company = m_dm.ds(QStringLiteral("brw_CompanyInfo"));
    company.close();
    // The bound ID of 1 limits the dataset to that row, and open runs only if the filter was
    // accepted.
    Result r = company.setSlot(QStringLiteral("where ID = ?"), {1});
    if (r)
        r = company.open();
    if (!r) {
        m_prompter.error(QStringLiteral("The hospital's record could not be read from the database.\n\n%1\n\n%2")
                             .arg(whereText(), withoutSecret(r.message(), m_dm.db().settings().password))
                         + kClosing);
        return false;
    }
    // An empty dataset, meaning there is no row 1, leaves the name empty and still counts as
    // success.
    m_companyName = company.isEmpty() ? QString() : company.asString(QStringLiteral("NAME"));
    return true;
}

} // namespace kiv
