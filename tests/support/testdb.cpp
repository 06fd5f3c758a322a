/*
 * Builds a throwaway database for a test: an SQLite file, or a fresh PostgreSQL schema reached
 * through a separate admin connection that lives as long as the fixture. The constructor opens the
 * data module's connection on it and creates the program's schema, aborting the run on any
 * failure. The destructor drops the server schema. exec, insert and scalar let tests write
 * SQLite-flavoured SQL on either backend: statements pass through the dialect, refusing triggers
 * are rewritten, identity sequences are advanced after explicit-key inserts, and server values are
 * reshaped to look like SQLite's.
 */
#include "testdb.h"
#include "schema.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QtTest>

namespace kiv::test {

namespace {

// A variable set to an empty value counts as unset and yields the fallback.
QString env(const char *name, const QString &fallback = {})
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? fallback : v;
}

} // namespace

QString TestDb::backend()
{
    // Trimmed and lower-cased, so " Postgres " selects the postgres backend.
    return env("KIV_TEST_DB", QStringLiteral("sqlite")).trimmed().toLower();
}

TestDb::TestDb() : m_dm(std::make_unique<DataModule>())
{
    const QString chosen = backend();
    Result r;
    // On a server no file is there: the folder serves the tests that write a config.txt beside it.
    m_path = m_dir.filePath(QStringLiteral("test.sqlite"));
    if (chosen == QLatin1String("sqlite")) {
        m_settings.kind = SqlDialect::SQLite;
        m_settings.database = m_path;
        r = m_dm->db().openSqlite(m_path);
    } else if (chosen == QLatin1String("postgres") || chosen == QLatin1String("postgres-odbc")) {
        m_settings.kind = SqlDialect::Postgres;
        m_settings.viaOdbc = chosen == QLatin1String("postgres-odbc");
        m_settings.server = env("KIV_PG_HOST", QStringLiteral("127.0.0.1"));
        m_settings.port = env("KIV_PG_PORT", QStringLiteral("5432"));
        m_settings.database = env("KIV_PG_DB", QStringLiteral("postgres"));
        m_settings.user = env("KIV_PG_USER", QStringLiteral("postgres"));
        m_settings.password = env("KIV_PG_PASSWORD");
        m_settings.odbcDriver = env("KIV_PG_ODBC_DRIVER", QStringLiteral("PostgreSQL Unicode"));

        // Each fixture in a schema of its own, so that tests may run side by side on one server.
        m_schema = QStringLiteral("kivt_") + QUuid::createUuid().toString(QUuid::Id128);
        // The admin connection's name carries the schema, so that fixtures alive at once in one
        // process do not replace each other's named connection. Id128 gives hex digits without
        // braces or dashes, which keeps the schema name usable unquoted.
        m_adminConnection = QStringLiteral("testdb-admin-") + m_schema;
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_adminConnection);
        admin.setHostName(m_settings.server);
        admin.setPort(m_settings.port.toInt());
        admin.setDatabaseName(m_settings.database);
        admin.setUserName(m_settings.user);
        admin.setPassword(m_settings.password);
        if (!admin.open())
            qFatal("test database: cannot reach the PostgreSQL server %s:%s: %s", qPrintable(m_settings.server),
                   qPrintable(m_settings.port), qPrintable(admin.lastError().text()));
        QSqlQuery q(admin);
        // Its result is not checked: it only quiets the server's notices.
        q.exec(QStringLiteral("SET client_min_messages = warning"));
        if (!q.exec(QStringLiteral("CREATE SCHEMA %1").arg(m_schema)))
            qFatal("test database: %s", qPrintable(q.lastError().text()));
        // Makes the data module's connection resolve unqualified table names in the new schema, so
        // createSchema below builds its tables there: ODBC through a statement run at connect,
        // Qt's PostgreSQL driver through a libpq option.
        m_settings.extraOptions = m_settings.viaOdbc
            ? QStringLiteral("ConnSettings={SET search_path TO %1};").arg(m_schema)
            : QStringLiteral("options=-csearch_path=%1").arg(m_schema);
        r = m_dm->db().open(m_settings);
    } else {
        qFatal("KIV_TEST_DB names an unknown backend \"%s\"; use sqlite, postgres or postgres-odbc.",
               qPrintable(chosen));
    }
    // createSchema runs only after a successful open; either failure is fatal.
    if (r)
        r = m_dm->db().createSchema();
    if (!r)
        qFatal("test database: %s", qPrintable(r.message()));
}

TestDb::~TestDb()
{
    // The data module goes before the schema it works in is dropped.
    m_dm.reset();
    // SQLite fixtures have no admin connection; the temporary folder takes the file with it.
    if (m_adminConnection.isEmpty())
        return;
    {
        QSqlDatabase admin = QSqlDatabase::database(m_adminConnection, false);
        QSqlQuery q(admin);
        // A connection a test left open may still hold a lock: do not wait for it forever.
        q.exec(QStringLiteral("SET lock_timeout = '20s'"));
        // A failed drop only warns and leaves the schema on the server.
        if (!q.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(m_schema)))
            qWarning("test database: schema %s not dropped: %s", qPrintable(m_schema), qPrintable(q.lastError().text()));
        admin.close();
    }
    // The inner block ends the QSqlDatabase and QSqlQuery handles first, because Qt warns when a
    // connection still in use is removed.
    QSqlDatabase::removeDatabase(m_adminConnection);
}

QString TestDb::configText() const
{
    // The SQLite form names the file by its full path.
    if (!onServer())
        return QStringLiteral("driver: sqlite\ndb: %1\n").arg(m_path);
    QString text = QStringLiteral("driver: %1\nserver: %2\nport: %3\ndb: %4\nuser: %5\npassword: %6\noptions: %7\n")
                       .arg(m_settings.viaOdbc ? QStringLiteral("postgres-odbc") : QStringLiteral("postgres"),
                            m_settings.server, m_settings.port, m_settings.database, m_settings.user,
                            m_settings.password, m_settings.extraOptions);
    if (m_settings.viaOdbc)
        text += QStringLiteral("odbc: %1\n").arg(m_settings.odbcDriver);
    return text;
}

void TestDb::syncIdentity(const QString &table)
{
    // Does nothing on SQLite or for a table the schema does not define.
    if (!onServer())
        return;
    const TableDef *t = Schema::table(table);
    if (!t)
        return;
    for (const ColumnDef &c : t->columns) {
        if (!c.identity)
            continue;
        QSqlQuery q(db().handle());
        // setval with false makes the next nextval return exactly that value: keys 1 to 7 give 8
        // next, an empty table gives 1. Names are lower-cased because PostgreSQL folds unquoted
        // identifiers.
        if (!q.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), "
                                   "COALESCE((SELECT MAX(%2) FROM %1), 0) + 1, false)")
                        .arg(t->name.toLower(), c.name.toLower())))
            qWarning("identity of %s not moved: %s", qPrintable(table), qPrintable(q.lastError().text()));
    }
}

// The tests make a write fail with SQLite's trigger:
//   CREATE TRIGGER name BEFORE INSERT|UPDATE [OF column]|DELETE ON table [WHEN condition]
//   BEGIN SELECT RAISE(ABORT, 'message'); END
// On PostgreSQL the same refusal is a trigger function and a row trigger. Empty when `sql` is
// no such trigger. DROP TRIGGER name drops the trigger and its function.
QStringList TestDb::serverTrigger(const QString &sql)
{
    // Prefix and lower-casing match the names the CREATE branch makes. A trigger not created
    // through this fixture has no recorded table, so the DROP names a table that does not exist
    // and fails.
    static const QRegularExpression drop(QStringLiteral("^\\s*DROP\\s+TRIGGER\\s+(\\w+)\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch d = drop.match(sql);
    if (d.hasMatch()) {
        const QString name = QStringLiteral("kivtrg_") + d.captured(1).toLower();
        return {QStringLiteral("DROP TRIGGER %1 ON %2").arg(name, m_triggers.value(name, QStringLiteral("unknown_table"))),
                QStringLiteral("DROP FUNCTION %1()").arg(name)};
    }
    // Captures the name, event, optional " OF column", table, optional WHEN condition and the
    // message; the message may not contain a quote.
    static const QRegularExpression shape(
        QStringLiteral("^\\s*CREATE\\s+TRIGGER\\s+(\\w+)\\s+BEFORE\\s+(INSERT|UPDATE|DELETE)(\\s+OF\\s+\\w+)?\\s+ON\\s+(\\w+)"
                       "(?:\\s+WHEN\\s+(.*?))?\\s+BEGIN\\s+SELECT\\s+RAISE\\s*\\(\\s*ABORT\\s*,\\s*'([^']*)'\\s*\\)\\s*;\\s*END\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = shape.match(sql);
    if (!m.hasMatch())
        return {};
    const QString name = QStringLiteral("kivtrg_") + m.captured(1).toLower();
    const QString event = m.captured(2).toUpper();
    const QString when = m.captured(5).trimmed();
    // For "CREATE TRIGGER t1 BEFORE UPDATE OF x ON cases WHEN NEW.x > 1 BEGIN SELECT RAISE(ABORT,
    // 'no'); END" this gives a function kivtrg_t1 raising 'no' and "CREATE TRIGGER kivtrg_t1
    // BEFORE UPDATE OF x ON cases FOR EACH ROW WHEN (NEW.x > 1) EXECUTE FUNCTION kivtrg_t1()".
    m_triggers.insert(name, m.captured(4));
    return {
        QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                       "RAISE EXCEPTION '%2'; END $$")
            .arg(name, m.captured(6)),
        QStringLiteral("CREATE TRIGGER %1 BEFORE %2%3 ON %4 FOR EACH ROW %5EXECUTE FUNCTION %1()")
            .arg(name, event, m.captured(3), m.captured(4),
                 when.isEmpty() ? QString() : QStringLiteral("WHEN (%1) ").arg(when)),
    };
}

bool TestDb::exec(const QString &sql, const QVariantList &binds)
{
    Result r;
    // Trigger statements run in order and stop at the first failure. Statements with values, and
    // all statements on SQLite, go through the database's own exec.
    if (onServer() && binds.isEmpty()) {
        // Statements without values run as they are: the server does not prepare DDL.
        QStringList statements = serverTrigger(sql);
        if (statements.isEmpty())
            statements << db().dialect().translate(sql);
        for (const QString &s : statements) {
            QSqlQuery q(db().handle());
            if (!q.exec(s)) {
                r = db().failure(q.lastError());
                break;
            }
        }
    } else {
        r = db().exec(sql, binds);
    }
    if (!r) {
        qWarning("exec failed: %s\n%s", qPrintable(r.message()), qPrintable(sql));
        return false;
    }
    // Only on a server and only after success: the first word after INSERT INTO is taken as the
    // table whose sequence is moved.
    static const QRegularExpression insertInto(QStringLiteral("^\\s*INSERT\\s+INTO\\s+(\\w+)"),
                                               QRegularExpression::CaseInsensitiveOption);
    if (onServer()) {
        const QRegularExpressionMatch m = insertInto.match(sql);
        if (m.hasMatch())
            syncIdentity(m.captured(1));
    }
    return true;
}

qint64 TestDb::insert(const QString &table, const QVariantMap &values)
{
    QStringList cols, marks;
    QVariantList binds;
    // QVariantMap iterates in key order, so columns, marks and values stay aligned.
    for (auto it = values.begin(); it != values.end(); ++it) {
        cols << it.key();
        marks << QStringLiteral("?");
        binds << db().dialect().bindValue(it.value());
    }
    QString key;
    // With several identity columns the last one is the key.
    if (const TableDef *t = Schema::table(table))
        for (const ColumnDef &c : t->columns)
            if (c.identity)
                key = c.name;
    QSqlQuery q(db().handle());
    // On a server with a key, the dialect's statement is used; its first result column is read as
    // the new ID below.
    const QString sql = onServer() && !key.isEmpty()
        ? db().dialect().insertStatement(table, cols, key)
        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(','), marks.join(','));
    q.prepare(sql);
    for (const QVariant &b : binds)
        q.addBindValue(b);
    if (!q.exec()) {
        qWarning("insert into %s failed: %s", qPrintable(table), qPrintable(q.lastError().text()));
        return -1;
    }
    // SQLite reports the ID through lastInsertId instead.
    if (!onServer())
        return q.lastInsertId().toLongLong();
    qint64 id = -1;
    if (!key.isEmpty() && q.next())
        id = q.value(0).toLongLong();
    // Releases the result before syncIdentity runs another query on the same connection.
    q.finish();
    // The sequence moves only when the caller gave the key explicitly, matched case-insensitively.
    if (!key.isEmpty()) {
        for (auto it = values.begin(); it != values.end(); ++it)
            if (it.key().compare(key, Qt::CaseInsensitive) == 0)
                syncIdentity(table);
    }
    return id;
}

QVariant TestDb::scalar(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q(db().handle());
    q.prepare(db().dialect().translate(sql));
    for (const QVariant &b : binds)
        q.addBindValue(db().dialect().bindValue(b));
    // Failure and an empty result both give a null QVariant, the same as a NULL value.
    if (!q.exec() || !q.next())
        return {};
    const QVariant v = q.value(0);
    if (!onServer() || v.isNull())
        return v;
    // What SQLite would give: date-times in the canonical text, fixed-char text without the
    // blanks a server pads it with.
    if (v.typeId() == QMetaType::QDateTime)
        return SqlDialect::canonicalDateTime(v.toDateTime());
    // Trailing blanks go from every text value, including varchar text that really ends in spaces.
    if (v.typeId() == QMetaType::QString) {
        QString text = v.toString();
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        return text;
    }
    return v;
}

} // namespace kiv::test
