#include "testdb.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace kiv::test {

TestDb::TestDb() : m_dm(std::make_unique<DataModule>())
{
    m_path = m_dir.filePath(QStringLiteral("test.sqlite"));
    Result r = m_dm->db().openSqlite(m_path);
    if (r)
        r = m_dm->db().createSchema();
    if (!r)
        qFatal("test database: %s", qPrintable(r.message()));
}

bool TestDb::exec(const QString &sql, const QVariantList &binds)
{
    Result r = db().exec(sql, binds);
    if (!r)
        qWarning("exec failed: %s\n%s", qPrintable(r.message()), qPrintable(sql));
    return r.ok();
}

qint64 TestDb::insert(const QString &table, const QVariantMap &values)
{
    QStringList cols, marks;
    QVariantList binds;
    for (auto it = values.begin(); it != values.end(); ++it) {
        cols << it.key();
        marks << QStringLiteral("?");
        binds << db().dialect().bindValue(it.value());
    }
    QSqlQuery q(db().handle());
    q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(','), marks.join(',')));
    for (const QVariant &b : binds)
        q.addBindValue(b);
    if (!q.exec()) {
        qWarning("insert into %s failed: %s", qPrintable(table), qPrintable(q.lastError().text()));
        return -1;
    }
    return q.lastInsertId().toLongLong();
}

QVariant TestDb::scalar(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q(db().handle());
    q.prepare(db().dialect().translate(sql));
    for (const QVariant &b : binds)
        q.addBindValue(db().dialect().bindValue(b));
    if (!q.exec() || !q.next())
        return {};
    return q.value(0);
}

} // namespace kiv::test
