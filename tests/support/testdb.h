#pragma once

#include "datamodule.h"

#include <QTemporaryDir>
#include <memory>

namespace kiv::test {

// A fresh SQLite database with the full schema in a temporary folder, and a data module on it.
class TestDb {
public:
    TestDb();
    DataModule &dm() { return *m_dm; }
    Database &db() { return m_dm->db(); }
    QString path() const { return m_path; }
    // Runs a statement and fails the test (QVERIFY-style, returns false) on error.
    bool exec(const QString &sql, const QVariantList &binds = {});
    // Inserts a row; returns the new ID (or -1).
    qint64 insert(const QString &table, const QVariantMap &values);
    // Reads one value with a query (null on error or no row).
    QVariant scalar(const QString &sql, const QVariantList &binds = {});

private:
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<DataModule> m_dm;
};

} // namespace kiv::test
