#pragma once

#include "datamodule.h"

#include <QHash>
#include <QTemporaryDir>
#include <memory>

namespace kiv::test {

// A fresh database with the full schema and a data module on it.
//
// The environment variable KIV_TEST_DB chooses where it lives:
//  - unset or "sqlite": an SQLite file in a temporary folder;
//  - "postgres": a schema of its own on a PostgreSQL server, through Qt's PostgreSQL driver;
//  - "postgres-odbc": the same through Qt's ODBC driver and the PostgreSQL ODBC driver.
// The server is named by KIV_PG_HOST (default 127.0.0.1), KIV_PG_PORT (default 5432), KIV_PG_DB
// (default postgres), KIV_PG_USER (default postgres), KIV_PG_PASSWORD and, for ODBC,
// KIV_PG_ODBC_DRIVER (default "PostgreSQL Unicode"). The schema is dropped when the TestDb ends.
class TestDb {
public:
    TestDb();
    ~TestDb();
    TestDb(const TestDb &) = delete;
    TestDb &operator=(const TestDb &) = delete;

    DataModule &dm() { return *m_dm; }
    Database &db() { return m_dm->db(); }
    // The SQLite file; on a server a path in the fixture's own temporary folder, where no file is.
    QString path() const { return m_path; }
    // The settings that reach this database: a second connection opened with them sees the same
    // tables (another workstation).
    const ConnectionSettings &settings() const { return m_settings; }
    // Opens `other` on this database.
    Result openOther(Database &other) const { return other.open(m_settings); }
    // The lines of a config.txt that names this database.
    QString configText() const;
    bool onServer() const { return m_settings.kind != SqlDialect::SQLite; }

    // Runs a statement and fails the test (QVERIFY-style, returns false) on error.
    bool exec(const QString &sql, const QVariantList &binds = {});
    // Inserts a row; returns the new ID (or -1).
    qint64 insert(const QString &table, const QVariantMap &values);
    // Reads one value with a query (null on error or no row).
    QVariant scalar(const QString &sql, const QVariantList &binds = {});

    // The backend chosen by KIV_TEST_DB: "sqlite", "postgres" or "postgres-odbc".
    static QString backend();

private:
    // On a server, an identity column given explicit values does not move its sequence; SQLite's
    // does. Moves it past the largest key so the program's own inserts get new keys.
    void syncIdentity(const QString &table);
    // SQLite's CREATE TRIGGER / DROP TRIGGER of a refusing trigger as the server's statements;
    // empty when `sql` is neither.
    QStringList serverTrigger(const QString &sql);

    QTemporaryDir m_dir;
    QString m_path;
    QString m_schema;
    ConnectionSettings m_settings;
    QString m_adminConnection;
    QHash<QString, QString> m_triggers; // a refusing trigger's name -> its table (server only)
    std::unique_ptr<DataModule> m_dm;
};

} // namespace kiv::test
