/*
 * Reads "key: value" text into an AppConfig, turns the result into connection settings for the
 * database layer, and works out which folder's config.txt is in use. A single table pairs each key
 * with the AppConfig member it fills, and both apply and keyNames walk that table. Each apply
 * overwrites only the members its lines name, so starting from builtIn and applying files in turn
 * lets each later file override the ones before it. ConfigLocations computes the three folders
 * once, and found and description both search them in folders() order.
 */
#include "config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTextStream>

namespace kiv {

namespace {

// One table entry: the text that must open a line, colon included, and the AppConfig member that
// the line's value replaces.
struct Key {
    const char *name; // with its colon
    QString AppConfig::*member;
};

// No name here is a prefix of another ("update:" and "updater:" differ at the seventh character),
// so a line matches at most one entry. keyNames returns the names in this order.
const Key keys[] = {
    {"server:", &AppConfig::server},   {"db:", &AppConfig::db},
    {"driver:", &AppConfig::driver},   {"odbc:", &AppConfig::odbc},
    {"port:", &AppConfig::port},       {"user:", &AppConfig::user},
    {"password:", &AppConfig::password}, {"application:", &AppConfig::application},
    {"options:", &AppConfig::options}, {"update:", &AppConfig::update},
    {"updater:", &AppConfig::updater},
};

QString valueOf(const QString &line)
{
    // In a matched line, the first colon belongs to the key, so the value starts right after it.
    // Only 100 characters are taken, and the leading blanks are stripped after that cut. Example:
    // "port:  1433" gives "  1433", then "1433".
    QString v = line.mid(line.indexOf(QLatin1Char(':')) + 1, AppConfig::maxValueLength);
    int i = 0;
    // Only spaces and tabs at the start are removed, and trailing blanks stay. A line holding only
    // the key yields an empty value, which still replaces the previous one.
    while (i < v.size() && (v.at(i) == QLatin1Char(' ') || v.at(i) == QLatin1Char('\t')))
        ++i;
    return v.mid(i);
}

} // namespace

void AppConfig::apply(const QString &text)
{
    QString content = text;
    QTextStream in(&content, QIODevice::ReadOnly);
    while (!in.atEnd()) {
        QString line = in.readLine();
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Every line is tried against every key, so a key given twice ends with the value from its
        // last line.
        for (const Key &k : keys)
            if (line.startsWith(QLatin1String(k.name)))
                this->*(k.member) = valueOf(line);
    }
}

bool AppConfig::applyFile(const QString &path)
{
    QFile f(path);
    // Only a failed open returns false. A readable file with no known key still returns true and
    // changes nothing.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&f);
    apply(in.readAll());
    return true;
}

AppConfig AppConfig::builtIn()
{
    AppConfig c;
    c.driver = QStringLiteral("mssql");
    c.odbc = QStringLiteral("FreeTDS");
    return c;
}

QStringList AppConfig::keyNames()
{
    QStringList names;
    for (const Key &k : keys)
        names << QLatin1String(k.name);
    return names;
}

Result AppConfig::toConnection(const QString &workDir, ConnectionSettings *out) const
{
    // An empty driver is never looked up, so the kind stays SQL Server.
    SqlDialect::Kind kind = SqlDialect::MsSql;
    // "postgres-odbc": PostgreSQL through its ODBC driver (named by "odbc:") instead of Qt's own.
    QString name = driver.trimmed();
    // The suffix is matched case-insensitively and cut off before the lookup: "postgres-odbc"
    // becomes "postgres" with viaOdbc set.
    const bool viaOdbc = name.endsWith(QLatin1String("-odbc"), Qt::CaseInsensitive);
    if (viaOdbc)
        name.chop(5);
    // This fails on a name that fromName rejects, or on "-odbc" after anything but PostgreSQL.
    // "mssql-odbc" fails, and so does "-odbc" alone, because its empty name keeps the SQL Server
    // kind. On failure, out is left untouched.
    if ((!name.isEmpty() && !SqlDialect::fromName(name, &kind)) || (viaOdbc && kind != SqlDialect::Postgres))
        return Result::failure(QStringLiteral("config.txt names an unknown database driver \"%1\"; "
                                              "use \"sqlite\", \"mssql\", \"postgres\" or \"postgres-odbc\".")
                                   .arg(driver.trimmed()));
    ConnectionSettings s;
    s.kind = kind;
    s.viaOdbc = viaOdbc;
    s.server = server;
    // Only an SQLite file name is resolved against workDir: an absolute path stays as given, and
    // an empty one stays empty. For the other drivers, db is the database name and passes through
    // unchanged.
    s.database = kind == SqlDialect::SQLite && !db.isEmpty() ? QDir(workDir).absoluteFilePath(db) : db;
    // The ODBC driver name and the port are trimmed. Server, user and password keep any trailing
    // blanks they were given.
    s.odbcDriver = odbc.trimmed();
    s.port = port.trimmed();
    s.user = user;
    s.password = password;
    s.applicationName = application;
    s.workstation = QSysInfo::machineHostName();
    s.extraOptions = options;
    *out = s;
    return Result::success();
}

ConfigLocations ConfigLocations::from(const QString &workingDir, const QString &xdgConfigHome, const QString &home,
                                      const QString &systemDir)
{
    ConfigLocations l;
    l.workingDir = QDir::cleanPath(workingDir);
    // A relative $XDG_CONFIG_HOME is to be ignored, as the base directory rules say.
    const QString base = !xdgConfigHome.isEmpty() && QDir::isAbsolutePath(xdgConfigHome)
                             ? xdgConfigHome
                             : QDir(home).filePath(QStringLiteral(".config"));
    // With $XDG_CONFIG_HOME empty and home "/h", the user folder is "/h/.config/kiv"; with it set
    // to "/x", the folder is "/x/kiv".
    l.userDir = QDir::cleanPath(QDir(base).filePath(QStringLiteral("kiv")));
    l.systemDir = QDir::cleanPath(systemDir);
    return l;
}

ConfigLocations ConfigLocations::standard()
{
    return from(QDir::currentPath(), qEnvironmentVariable("XDG_CONFIG_HOME"), QDir::homePath(), systemConfigDir());
}

QStringList ConfigLocations::folders() const
{
    return {workingDir, userDir, systemDir};
}

QString ConfigLocations::found() const
{
    // The working directory wins over the user's folder, which wins over the installation's. A
    // directory named config.txt does not count, because isFile is required.
    for (const QString &dir : folders())
        if (QFileInfo(QDir(dir).filePath(QStringLiteral("config.txt"))).isFile())
            return dir;
    return QString();
}

QString ConfigLocations::description() const
{
    // This uses found, so the line names exactly the file the program would read; when there is
    // none, it lists all three folders in search order.
    const QString dir = found();
    if (!dir.isEmpty())
        return QStringLiteral("config.txt: %1").arg(QDir::toNativeSeparators(QDir(dir).filePath(QStringLiteral("config.txt"))));
    QStringList where;
    for (const QString &d : folders())
        where << QDir::toNativeSeparators(d);
    return QStringLiteral("config.txt: none found (sought in %1)").arg(where.join(QStringLiteral(", ")));
}

QString systemConfigDir()
{
#ifdef KIV_SYSTEM_CONFIG_DIR
    return QStringLiteral(KIV_SYSTEM_CONFIG_DIR);
#else
    return QStringLiteral("/etc/kiv");
#endif
}

QString withoutSecret(QString text, const QString &secret)
{
    // An empty secret leaves the text unchanged. Otherwise each exact, case-sensitive occurrence
    // becomes "***".
    if (!secret.isEmpty())
        text.replace(secret, QStringLiteral("***"));
    return text;
}

} // namespace kiv
