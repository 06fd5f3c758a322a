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
    QString database;     // the server's database name, or the SQLite file path
    QString odbcDriver;   // ODBC driver name, e.g. "FreeTDS" or "ODBC Driver 18 for SQL Server"
    QString port;
    QString user;
    QString password;
    QString applicationName;
    QString workstation;
    QString extraOptions; // appended to the ODBC connection string as is (e.g. "TDS_Version=7.4;");
                          // for PostgreSQL through Qt's driver, libpq keywords separated by ';'
    bool viaOdbc = false; // PostgreSQL reached through its ODBC driver instead of Qt's own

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
    // A failed query of this connection as a Result; a lock that did not come free (SQLite's busy
    // or locked, SQL Server's lock time-out or deadlock) is of the kind Busy.
    Result failure(const class QSqlError &error, const QString &context = QString()) const;
    bool isBusyError(const class QSqlError &error) const;
    // Whether a failure is the database being held by another connection: its kind, or, for
    // failures that carry only the driver's text, that text.
    static bool isBusy(const Result &result);
    // What the user is told when a save cannot get the database.
    static QString busyText()
    {
        return QStringLiteral("The database is busy; your entries are kept. Try Save again.");
    }

    // A failure that means the connection to the server is gone (the server stopped, the network
    // broke, the session was ended on the server): its kind, or the driver's words for it.
    static bool isConnectionLost(const Result &result);
    bool isConnectionLostError(const class QSqlError &error) const;
    // What the user is told when a save lost the connection to the server.
    static QString connectionLostText()
    {
        return QStringLiteral("The connection to the database server was lost; nothing was written and your "
                              "entries are kept. Try Save again when the server is back.");
    }
    // Notes a failed statement of this connection; a lost connection is opened again, with the same
    // settings, before the next statement that runs outside a transaction (ensureConnected()).
    void noteFailure(const class QSqlError &error) const;
    // Opens the connection again when a failure showed it lost; does nothing inside a transaction
    // (the transaction went with the connection: it must end first) or when the connection is fine.
    Result ensureConnected();
    bool connectionLost() const { return m_lost; }

    // How long opening a connection to a server may take before it is given up: the driver's login
    // time-out (libpq's connect_timeout, ODBC's SQL_ATTR_LOGIN_TIMEOUT).
    static constexpr int ConnectTimeoutSeconds = 15;
    // Opens a connection with these settings on the calling thread and closes it again: whether the
    // server answers and takes the sign-in, within the connect time-out. Safe on any thread.
    static Result probe(const ConnectionSettings &settings);

    // How long a statement waits for another connection's lock before it gives up (SQLite; the
    // default is a few seconds, so that two saves at the same moment take turns).
    static constexpr int DefaultBusyTimeoutMs = 5000;
    Result setBusyTimeout(int milliseconds);
    int busyTimeout() const { return m_busyTimeoutMs; }

private:
    QString m_name;
    SqlDialect m_dialect;
    ConnectionSettings m_settings;
    int m_depth = 0;
    int m_busyTimeoutMs = DefaultBusyTimeoutMs;
    bool m_failed = false; // an inner scope rolled back: the outer commit must not happen
    mutable bool m_lost = false; // a failure showed the connection to the server gone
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
