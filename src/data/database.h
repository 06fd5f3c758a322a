#pragma once

#include "result.h"
#include "sqldialect.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <vector>

namespace kiv {

// How to reach the database. Server and database come from config.txt; the account and the
// driver details have defaults from the settings file shipped beside the program.
struct ConnectionSettings {
    SqlDialect::Kind kind = SqlDialect::MsSql;
    QString server;
    QString database;     // SQL Server database name, or the SQLite file path
    QString odbcDriver;   // ODBC driver name, e.g. "FreeTDS" or "ODBC Driver 18 for SQL Server"
    QString port;
    QString user;
    QString password;
    QString applicationName;
    QString workstation;
    QString extraOptions; // appended to the ODBC connection string as is (e.g. "TDS_Version=7.4;")

    // The ODBC connection string; the password is replaced by "***" when `forDisplay`.
    QString odbcConnectionString(bool forDisplay = false) const;
};

// The program's one connection to the hospital database.
class Database {
public:
    explicit Database(const QString &connectionName = QStringLiteral("kiv"));
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    Result open(const ConnectionSettings &settings);
    // Opens (creating if needed) an SQLite file; for tests and the demo database.
    Result openSqlite(const QString &path);
    void close();
    bool isOpen() const;

    const SqlDialect &dialect() const { return m_dialect; }
    QSqlDatabase handle() const;
    const ConnectionSettings &settings() const { return m_settings; }

    // Runs one statement with bound values (no result rows expected).
    Result exec(const QString &sql, const QVariantList &binds = {});
    // Creates every table of the schema.
    Result createSchema();

    // The database server's local time; an invalid QDateTime when it cannot be read.
    QDateTime serverNow(QString *error = nullptr);

    // Transactions. Nested scopes join the outermost one; only the outermost commits.
    // Work registered with onCommit/onRollback runs when the outermost scope ends.
    Result begin();
    Result commit();
    void rollback();
    bool inTransaction() const { return m_depth > 0; }
    void onCommit(std::function<void()> fn) { m_commitHooks.push_back(std::move(fn)); }
    void onRollback(std::function<void()> fn) { m_rollbackHooks.push_back(std::move(fn)); }

    // Text for the user from a failed query, without connection secrets.
    static QString errorText(const class QSqlError &error);

private:
    QString m_name;
    SqlDialect m_dialect;
    ConnectionSettings m_settings;
    int m_depth = 0;
    bool m_failed = false; // an inner scope rolled back: the outer commit must not happen
    std::vector<std::function<void()>> m_commitHooks;
    std::vector<std::function<void()>> m_rollbackHooks;
};

// RAII transaction scope: rolls back unless commit() succeeded.
class Transaction {
public:
    explicit Transaction(Database &db);
    ~Transaction();
    Result status() const { return m_begin; }
    Result commit();

private:
    Database &m_db;
    Result m_begin;
    bool m_done = false;
};

} // namespace kiv
