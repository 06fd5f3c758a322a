#include "database.h"
#include "schema.h"

#include <algorithm>

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace kiv {

QString ConnectionSettings::odbcConnectionString(bool forDisplay) const
{
    QString s;
    s += QStringLiteral("DRIVER={%1};").arg(odbcDriver.isEmpty() ? QStringLiteral("FreeTDS") : odbcDriver);
    s += QStringLiteral("SERVER=%1;").arg(server);
    if (!port.isEmpty())
        s += QStringLiteral("PORT=%1;").arg(port);
    s += QStringLiteral("DATABASE=%1;").arg(database);
    s += QStringLiteral("UID=%1;").arg(user);
    // Braces let a password carry ';' or '='; a closing brace is doubled inside them.
    QString pwd = password;
    pwd.replace(QStringLiteral("}"), QStringLiteral("}}"));
    s += QStringLiteral("PWD={%1};").arg(forDisplay ? QStringLiteral("***") : pwd);
    if (!applicationName.isEmpty())
        s += QStringLiteral("APP=%1;").arg(applicationName);
    if (!workstation.isEmpty())
        s += QStringLiteral("WSID=%1;").arg(workstation);
    if (odbcDriver.contains(QStringLiteral("SQL Server"), Qt::CaseInsensitive))
        s += QStringLiteral("MARS_Connection=yes;");
    // FreeTDS left to find the protocol itself ("auto") falls back to Sybase's after a login that
    // timed out, and that attempt waits for a server that does not answer without end: the login
    // time-out bounds a connection only with a SQL Server protocol named.
    const bool freeTds = odbcDriver.isEmpty() || odbcDriver.contains(QStringLiteral("FreeTDS"), Qt::CaseInsensitive);
    if (freeTds && !extraOptions.contains(QStringLiteral("TDS_Version"), Qt::CaseInsensitive))
        s += QStringLiteral("TDS_Version=7.4;");
    s += extraOptions;
    return s;
}

Database::Database(const QString &connectionName)
    : m_name(connectionName + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

Database::~Database()
{
    close();
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase Database::handle() const
{
    return QSqlDatabase::database(m_name, false);
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(m_name) && handle().isOpen();
}

void Database::close()
{
    if (QSqlDatabase::contains(m_name)) {
        QSqlDatabase db = handle();
        if (db.isOpen())
            db.close();
    }
}

QString Database::errorText(const QSqlError &error)
{
    QString t = error.databaseText().trimmed();
    const QString d = error.driverText().trimmed();
    if (t.isEmpty())
        t = d;
    else if (!d.isEmpty() && !t.contains(d))
        t = d + QStringLiteral(": ") + t;
    return t.isEmpty() ? QStringLiteral("unknown database error") : t;
}

namespace {

// The codes of a driver's native error: ODBC may list several, separated by blanks or punctuation.
QStringList nativeCodes(const QSqlError &error)
{
    static const QRegularExpression separators(QStringLiteral("[;,\\s]+"));
    return error.nativeErrorCode().trimmed().split(separators, Qt::SkipEmptyParts);
}

// Whether a failure's message holds one of the drivers' own words (passed on as text).
template <size_t N>
bool mentions(const Result &result, const char *const (&texts)[N])
{
    for (const char *t : texts)
        if (result.message().contains(QLatin1String(t), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

bool Database::isBusyError(const QSqlError &error) const
{
    if (error.type() == QSqlError::NoError)
        return false;
    const QString native = error.nativeErrorCode().trimmed();
    if (m_dialect.kind() == SqlDialect::SQLite) {
        // The result code: SQLITE_BUSY (5) or SQLITE_LOCKED (6), possibly extended (BUSY_SNAPSHOT
        // and the like keep the primary code in the low byte).
        bool isNumber = false;
        const int code = native.toInt(&isNumber);
        if (isNumber && ((code & 0xff) == 5 || (code & 0xff) == 6))
            return true;
    } else {
        // SQL Server's error number (1205 deadlock victim, 1222 lock time-out) or the state 40001;
        // PostgreSQL's state (40P01 deadlock, 55P03 lock not available). ODBC may list several.
        static const char *const codes[] = {"1205", "1222", "40001", "40P01", "55P03"};
        for (const QString &part : nativeCodes(error))
            for (const char *code : codes)
                if (part == QLatin1String(code))
                    return true;
    }
    return isBusy(Result::failure(errorText(error)));
}

bool Database::isBusy(const Result &result)
{
    if (result.ok())
        return false;
    if (result.busy())
        return true;
    // The driver's own words, for failures that were passed on as text.
    static const char *const texts[] = {
        "database is locked",                    // SQLite, SQLITE_BUSY
        "database table is locked",              // SQLite, SQLITE_LOCKED
        "database schema is locked",             // SQLite, SQLITE_LOCKED_SHAREDCACHE
        "Lock request time out period exceeded", // SQL Server 1222
        "chosen as the deadlock victim",         // SQL Server 1205
        "deadlock detected",                     // PostgreSQL
        "could not obtain lock",                 // PostgreSQL
    };
    return mentions(result, texts);
}

Result Database::failure(const QSqlError &error, const QString &context) const
{
    const QString text = errorText(error);
    noteFailure(error);
    const Result::Kind kind = isConnectionLostError(error) ? Result::Kind::ConnectionLost
        : isBusyError(error)                            ? Result::Kind::Busy
                                                        : Result::Kind::Other;
    return Result::failure(context.isEmpty() ? text : context + text, kind);
}

bool Database::isConnectionLostError(const QSqlError &error) const
{
    if (error.type() == QSqlError::NoError || m_dialect.kind() == SqlDialect::SQLite)
        return false;
    if (error.type() == QSqlError::ConnectionError)
        return true;
    // PostgreSQL's states: class 08 (connection exception), 57P01 to 57P03 (the server shutting
    // down or starting); ODBC's 08S01 (communication link failure) where the driver reports it.
    for (const QString &part : nativeCodes(error))
        if ((part.size() == 5 && part.startsWith(QLatin1String("08"))) || part == QLatin1String("57P01")
            || part == QLatin1String("57P02") || part == QLatin1String("57P03"))
            return true;
    return isConnectionLost(Result::failure(errorText(error)));
}

bool Database::isConnectionLost(const Result &result)
{
    if (result.ok())
        return false;
    if (result.connectionLost())
        return true;
    // The drivers' own words (libpq, psqlODBC, FreeTDS, Microsoft's driver).
    static const char *const texts[] = {
        "server closed the connection unexpectedly",
        "terminating connection due to",
        "no connection to the server",
        "could not send data to server",
        "could not receive data from server",
        "connection to server was lost",
        "the database system is shutting down",
        "the database system is starting up",
        "Write to the server failed",
        "Read from the server failed",
        "Communication link failure",
        "TCP Provider: An existing connection was forcibly closed",
        "The connection is broken and recovery is not possible",
    };
    return mentions(result, texts);
}

void Database::noteFailure(const QSqlError &error) const
{
    if (!m_lost && isConnectionLostError(error))
        m_lost = true;
}

Result Database::ensureConnected()
{
    if (!m_lost || m_depth > 0)
        return Result::success();
    // The driver's handle is dead: close it and sign in again with the same settings. The datasets
    // hold their rows and pending changes in memory and reach the connection by name, so they
    // go on with the new one.
    const ConnectionSettings settings = m_settings;
    Result r = open(settings);
    if (!r)
        return Result::failure(QStringLiteral("The connection to the database server was lost and could not be made "
                                              "again.\n\n%1")
                                   .arg(r.message()),
                               Result::Kind::ConnectionLost);
    return Result::success();
}

Result Database::probe(const ConnectionSettings &settings)
{
    Database trial(QStringLiteral("kiv-probe"));
    Result r = trial.open(settings);
    trial.close();
    return r;
}

Result Database::setBusyTimeout(int milliseconds)
{
    m_busyTimeoutMs = std::max(0, milliseconds);
    if (!isOpen() || m_dialect.kind() != SqlDialect::SQLite)
        return Result::success();
    QSqlQuery q(handle());
    if (!q.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(m_busyTimeoutMs)))
        return failure(q.lastError());
    return Result::success();
}

Result Database::open(const ConnectionSettings &settings)
{
    m_settings = settings;
    if (settings.kind == SqlDialect::SQLite)
        return openSqlite(settings.database);

    close();
    const bool native = settings.kind == SqlDialect::Postgres && !settings.viaOdbc;
    const QString driver = native ? QStringLiteral("QPSQL") : QStringLiteral("QODBC");
    m_dialect = SqlDialect(settings.kind);
    if (!QSqlDatabase::isDriverAvailable(driver))
        return Result::failure(native ? QStringLiteral("The PostgreSQL database driver of Qt (QPSQL) is not installed.")
                                      : QStringLiteral("The ODBC database driver of Qt (QODBC) is not installed."));
    if (QSqlDatabase::contains(m_name) && handle().driverName() != driver)
        QSqlDatabase::removeDatabase(m_name);
    QSqlDatabase db = QSqlDatabase::contains(m_name) ? handle() : QSqlDatabase::addDatabase(driver, m_name);
    if (native) {
        db.setHostName(settings.server);
        db.setPort(settings.port.isEmpty() ? -1 : settings.port.toInt());
        db.setDatabaseName(settings.database);
        db.setUserName(settings.user);
        db.setPassword(settings.password);
        // libpq's own keywords, separated by ';' (e.g. "sslmode=require;options=-csearch_path=ward").
        QString options = QStringLiteral("connect_timeout=%1").arg(ConnectTimeoutSeconds);
        if (!settings.extraOptions.trimmed().isEmpty())
            options += QLatin1Char(';') + settings.extraOptions.trimmed();
        db.setConnectOptions(options);
    } else {
        db.setDatabaseName(settings.odbcConnectionString(false));
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(ConnectTimeoutSeconds));
    }
    if (!db.open())
        return Result::failure(QStringLiteral("Could not connect to the database \"%1\" on server \"%2\": %3")
                                   .arg(settings.database, settings.server, errorText(db.lastError())));
    m_lost = false;
    return Result::success();
}

Result Database::openSqlite(const QString &path)
{
    close();
    m_dialect = SqlDialect(SqlDialect::SQLite);
    m_settings.kind = SqlDialect::SQLite;
    m_settings.database = path;
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return Result::failure(QStringLiteral("The SQLite database driver of Qt (QSQLITE) is not installed."));
    if (QSqlDatabase::contains(m_name) && handle().driverName() != QLatin1String("QSQLITE"))
        QSqlDatabase::removeDatabase(m_name);
    QSqlDatabase db = QSqlDatabase::contains(m_name) ? handle() : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(path);
    if (!db.open())
        return Result::failure(QStringLiteral("Could not open the database file \"%1\": %2").arg(path, errorText(db.lastError())));
    m_lost = false;
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    // A second workstation's save waits for the first one's instead of failing at once.
    q.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(m_busyTimeoutMs));
    // A database created by the program has its tables; an empty file is no database of ours.
    return Result::success();
}

Result Database::exec(const QString &sql, const QVariantList &binds)
{
    if (Result c = ensureConnected(); !c)
        return c;
    if (!isOpen())
        return Result::failure(QStringLiteral("The database is not connected."));
    QSqlQuery q(handle());
    if (!q.prepare(m_dialect.translate(sql)))
        return failure(q.lastError());
    for (const QVariant &v : binds)
        q.addBindValue(m_dialect.bindValue(v));
    if (!q.exec())
        return failure(q.lastError());
    return Result::success();
}

Result Database::createSchema()
{
    Transaction tx(*this);
    if (!tx.status())
        return tx.status();
    for (const QString &stmt : Schema::createStatements(m_dialect)) {
        QSqlQuery q(handle());
        if (!q.exec(stmt))
            return Result::failure(QStringLiteral("%1\n%2").arg(errorText(q.lastError()), stmt));
    }
    return tx.commit();
}

QDateTime Database::serverNow(QString *error)
{
    if (Result c = ensureConnected(); !c) {
        if (error)
            *error = c.message();
        return {};
    }
    if (!isOpen()) {
        if (error)
            *error = QStringLiteral("The database is not connected.");
        return {};
    }
    QSqlQuery q(handle());
    if (!q.exec(m_dialect.translate(QStringLiteral("SELECT CURRENT_TIMESTAMP AS NOW"))) || !q.next()) {
        noteFailure(q.lastError());
        if (error)
            *error = errorText(q.lastError());
        return {};
    }
    const QVariant v = q.value(0);
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    return SqlDialect::parseDateTime(v.toString());
}

Result Database::begin()
{
    if (m_depth == 0) {
        if (Result c = ensureConnected(); !c)
            return c;
        if (!isOpen())
            return Result::failure(QStringLiteral("The database is not connected."));
        QSqlDatabase db = handle();
        const QString context = QStringLiteral("Could not start a transaction: ");
        if (m_dialect.kind() == SqlDialect::SQLite) {
            // Every transaction of the program writes. Taking the write lock at the start lets
            // SQLite wait (the busy timeout) for another connection's write to end; a deferred
            // transaction that has read first would fail at once on its first write instead.
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
                return failure(q.lastError(), context);
        } else if (!db.transaction()) {
            return failure(db.lastError(), context);
        }
        m_failed = false;
    }
    ++m_depth;
    return Result::success();
}

Result Database::commit()
{
    if (m_depth <= 0)
        return Result::failure(QStringLiteral("No transaction is open."));
    if (m_depth > 1) {
        --m_depth;
        return Result::success();
    }
    if (m_failed) {
        rollback();
        return Result::failure(QStringLiteral("The changes were not saved because an earlier step failed."));
    }
    QSqlDatabase db = handle();
    if (!db.commit()) {
        const Result failed = failure(db.lastError(), QStringLiteral("Could not commit the changes: "));
        rollback();
        return failed;
    }
    m_depth = 0;
    auto hooks = std::move(m_commitHooks);
    m_commitHooks.clear();
    m_rollbackHooks.clear();
    for (auto &fn : hooks)
        fn();
    return Result::success();
}

void Database::rollback()
{
    if (m_depth <= 0)
        return;
    if (m_depth > 1) {
        --m_depth;
        m_failed = true;
        return;
    }
    m_depth = 0;
    m_failed = false;
    if (isOpen())
        handle().rollback();
    auto hooks = std::move(m_rollbackHooks);
    m_rollbackHooks.clear();
    m_commitHooks.clear();
    for (auto &fn : hooks)
        fn();
}

Transaction::Transaction(Database &db) : m_db(db), m_begin(db.begin())
{
    if (!m_begin)
        m_done = true;
}

Transaction::~Transaction()
{
    if (!m_done)
        m_db.rollback();
}

Result Transaction::commit()
{
    if (m_done)
        return m_begin ? Result::failure(QStringLiteral("The transaction has already ended.")) : m_begin;
    m_done = true;
    return m_db.commit();
}

} // namespace kiv
