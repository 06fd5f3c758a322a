#include "config.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTextStream>

namespace kiv {

namespace {

struct Key {
    const char *name; // with its colon
    QString AppConfig::*member;
};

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
    QString v = line.mid(line.indexOf(QLatin1Char(':')) + 1, AppConfig::maxValueLength);
    int i = 0;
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
        for (const Key &k : keys)
            if (line.startsWith(QLatin1String(k.name)))
                this->*(k.member) = valueOf(line);
    }
}

bool AppConfig::applyFile(const QString &path)
{
    QFile f(path);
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

Result AppConfig::toConnection(const QString &workDir, ConnectionSettings *out) const
{
    SqlDialect::Kind kind = SqlDialect::MsSql;
    // "postgres-odbc": PostgreSQL through its ODBC driver (named by "odbc:") instead of Qt's own.
    QString name = driver.trimmed();
    const bool viaOdbc = name.endsWith(QLatin1String("-odbc"), Qt::CaseInsensitive);
    if (viaOdbc)
        name.chop(5);
    if ((!name.isEmpty() && !SqlDialect::fromName(name, &kind)) || (viaOdbc && kind != SqlDialect::Postgres))
        return Result::failure(QStringLiteral("config.txt names an unknown database driver \"%1\"; "
                                              "use \"sqlite\", \"mssql\", \"postgres\" or \"postgres-odbc\".")
                                   .arg(driver.trimmed()));
    ConnectionSettings s;
    s.kind = kind;
    s.viaOdbc = viaOdbc;
    s.server = server;
    s.database = kind == SqlDialect::SQLite && !db.isEmpty() ? QDir(workDir).absoluteFilePath(db) : db;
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

QString withoutSecret(QString text, const QString &secret)
{
    if (!secret.isEmpty())
        text.replace(secret, QStringLiteral("***"));
    return text;
}

} // namespace kiv
