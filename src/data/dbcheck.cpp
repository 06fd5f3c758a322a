/*
 * Checks a live database against the program's schema and catalogued statements and reports the
 * findings as text lines, leaving the data as it was. run() calls integrity, columns, statements,
 * inserts and clock in turn; each appends lines to the report and adds to its failure count.
 * Queries are run with a false WHERE test, and updates, deletes and insert probes run inside
 * transactions that are rolled back.
 */
#include "dbcheck.h"

#include "database.h"
#include "datamodule.h"
#include "schema.h"
#include "sqlaudit.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace kiv {

namespace {

struct DbColumn {
    QString name;
    // A QMetaType id as the driver reports it; kindOf folds it into the families compatible()
    // compares.
    int type = QMetaType::UnknownType;
    int length = -1; // characters; -1 when the driver does not say
};

// The columns of a table as the database describes them, by upper-case name; empty when the
// table does not exist.
QHash<QString, DbColumn> describe(Database &db, const QString &table)
{
    QHash<QString, DbColumn> out;
    QSqlRecord rec = db.handle().record(table);
    if (rec.isEmpty()) // PostgreSQL keeps unquoted names in lower case, and its drivers look them up as given
        rec = db.handle().record(table.toLower());
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField f = rec.field(i);
        // Keys are upper-cased so schema names match in whatever case the database reports them; a
        // length of zero or less is stored as -1, not reported.
        out.insert(f.name().toUpper(), {f.name(), f.metaType().id(), f.length() > 0 ? f.length() : -1});
    }
    if (!out.isEmpty() && db.dialect().kind() == SqlDialect::SQLite) {
        // SQLite's driver reports no widths; its declared types carry them ("VARCHAR(50)").
        QSqlQuery q(db.handle());
        static const QRegularExpression width(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
        // Rows of table_info hold the column name at index 1 and its declared type at index 2. The
        // pattern needs digits right before ")", so "NUMERIC(10,2)" yields no width.
        if (q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table))) {
            while (q.next()) {
                auto it = out.find(q.value(1).toString().toUpper());
                const auto m = width.match(q.value(2).toString());
                if (it != out.end() && m.hasMatch())
                    it->length = m.captured(1).toInt();
            }
        }
    }
    return out;
}

// Meta types outside these cases, such as Bool, fall into Other, which matches no schema type.
enum class Kind { String, Number, DateTime, Binary, Other };

Kind kindOf(int metaType)
{
    switch (metaType) {
    case QMetaType::QString:
    case QMetaType::QChar:
        return Kind::String;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Number;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return Kind::DateTime;
    case QMetaType::QByteArray:
        return Kind::Binary;
    default:
        return Kind::Other;
    }
}

// Example: a Money column reported as QString passes on a server dialect but fails on SQLite; an
// Int or BigInt reported as QString always fails.
bool compatible(ColType want, int got, SqlDialect::Kind dialect)
{
    const Kind k = kindOf(got);
    switch (want) {
    case ColType::Char:
    case ColType::VarChar:
    case ColType::Text:
        return k == Kind::String;
    case ColType::Int:
    case ColType::BigInt:
    case ColType::Float:
    case ColType::Numeric:
    case ColType::Money:
        // Exact numerics arrive as text through some drivers.
        return k == Kind::Number || (k == Kind::String && want != ColType::Int && want != ColType::BigInt
                                     && dialect != SqlDialect::SQLite);
    case ColType::DateTime:
        // SQLite keeps date-times as text.
        return k == Kind::DateTime || (k == Kind::String && dialect == SqlDialect::SQLite);
    case ColType::Blob:
        return k == Kind::Binary || (k == Kind::String && dialect == SqlDialect::SQLite);
    }
    return false;
}

QString typeText(const ColumnDef &c)
{
    // Types in the report are always spelled in the MsSql dialect's form, whatever database is
    // checked.
    SqlDialect ms(SqlDialect::MsSql);
    return ms.columnType(c.type, c.width);
}

// Each placeholder gets a null of its column's type; Char, VarChar and Text take the string
// default.
QVariant typedNull(ColType type)
{
    switch (type) {
    case ColType::Int: return QVariant(QMetaType(QMetaType::Int));
    case ColType::BigInt: return QVariant(QMetaType(QMetaType::LongLong));
    case ColType::Float:
    case ColType::Numeric:
    case ColType::Money: return QVariant(QMetaType(QMetaType::Double));
    case ColType::DateTime: return QVariant(QMetaType(QMetaType::QDateTime));
    case ColType::Blob: return QVariant(QMetaType(QMetaType::QByteArray));
    default: return QVariant(QMetaType(QMetaType::QString));
    }
}

} // namespace

// Empty until columns() has run. Any word or bracketed token equal to a missing table's stored
// name counts, wherever it stands in the statement.
bool DatabaseCheck::touchesMissingTable(const QString &sql) const
{
    if (m_missingTables.isEmpty())
        return false;
    for (const SqlToken &t : tokenizeSql(sql))
        if ((t.type == SqlToken::Word || t.type == SqlToken::Bracketed) && m_missingTables.contains(t.text))
            return true;
    return false;
}

// Adds a false test so a query runs without returning rows. Only tokens at parenthesis depth zero
// count, so a WHERE inside a subquery is left alone. Example: "SELECT A FROM T WHERE X = ? ORDER
// BY A" becomes "SELECT A FROM T WHERE 1 = 0 AND X = ? ORDER BY A".
QString withNoRows(const QString &sql)
{
    const QList<SqlToken> t = tokenizeSql(sql);
    int depth = 0;
    int before = -1;
    for (const SqlToken &k : t) {
        if (k.type == SqlToken::Punct && k.text == QLatin1String("("))
            ++depth;
        else if (k.type == SqlToken::Punct && k.text == QLatin1String(")"))
            --depth;
        if (depth != 0)
            continue;
        if (k.type == SqlToken::Word && k.text == QLatin1String("WHERE")) {
            // Five characters past the token's start is just after the keyword.
            const int at = k.pos + 5;
            return sql.left(at) + QStringLiteral(" 1 = 0 AND") + sql.mid(at);
        }
        const bool tail = (k.type == SqlToken::Word
                           && (k.text == QLatin1String("GROUP") || k.text == QLatin1String("ORDER")
                               || k.text == QLatin1String("HAVING")))
                          || (k.type == SqlToken::Punct && k.text == QLatin1String(";"));
        // Only the first top-level GROUP, ORDER, HAVING or ";" is kept, so a new WHERE goes before
        // every trailing clause; example: "SELECT A FROM T ORDER BY A" becomes "SELECT A FROM T
        // WHERE 1 = 0" then a newline and "ORDER BY A".
        if (tail && before < 0)
            before = k.pos;
    }
    if (before >= 0)
        return sql.left(before) + QStringLiteral("WHERE 1 = 0\n") + sql.mid(before);
    // With no trailing clause either, the test is appended on a line of its own.
    return sql + QStringLiteral("\nWHERE 1 = 0");
}

// Reports only absent tables and columns, not types or widths, and leaves m_missingTables
// untouched.
QStringList DatabaseCheck::missingColumns(Database &db)
{
    QStringList out;
    for (const TableDef &table : Schema::tables()) {
        const QHash<QString, DbColumn> have = describe(db, table.name);
        if (have.isEmpty()) {
            out << QStringLiteral("table %1 is missing").arg(table.name);
            continue;
        }
        for (const ColumnDef &c : table.columns)
            if (!have.contains(c.name.toUpper()))
                out << QStringLiteral("column %1.%2 is missing").arg(table.name, c.name);
    }
    return out;
}

DatabaseCheckReport DatabaseCheck::run()
{
    DatabaseCheckReport r;
    const ConnectionSettings &s = m_dm.db().settings();
    r.lines << (s.kind == SqlDialect::SQLite ? QStringLiteral("Database check of %1").arg(s.database)
                                             : QStringLiteral("Database check of %1 on %2 (%3)")
                                                   .arg(s.database, s.server, m_dm.db().dialect().name()));
    // columns() fills m_missingTables, which statements() and inserts() read to skip or fail work
    // on those tables, so it has to run before them.
    integrity(r);
    columns(r);
    statements(r);
    inserts(r);
    clock(r);
    r.lines << (r.ok() ? QStringLiteral("Result: OK, nothing was written.")
                       : QStringLiteral("Result: %1 problem(s) found; nothing was written.").arg(r.failures));
    return r;
}

void DatabaseCheck::integrity(DatabaseCheckReport &r)
{
    Database &db = m_dm.db();
    if (db.dialect().kind() != SqlDialect::SQLite)
        return; // a server keeps its own files whole; its administrator checks them with its tools
    // SQLite reads a damaged page only when a query reaches it: a file with overwritten pages opens
    // and answers most queries. Its own check reads every page and index.
    constexpr int kMostShown = 20;
    QSqlQuery q(db.handle());
    q.setForwardOnly(true);
    QStringList found;
    // SQLite stops after this many findings; at most kMostShown of them are listed below.
    const bool ran = q.exec(QStringLiteral("PRAGMA integrity_check(%1)").arg(kMostShown + 1));
    while (ran && q.next()) {
        // A row may hold several findings, one a line, under a "*** in database main ***" heading.
        for (const QString &line : q.value(0).toString().split(QLatin1Char('\n'))) {
            const QString finding = line.simplified();
            if (!finding.isEmpty() && !finding.startsWith(QLatin1String("***")))
                found << finding;
        }
    }
    // On a badly damaged file the check itself stops with an error after what it found so far.
    const bool stopped = !ran || q.lastError().isValid();
    // Passes only when the single finding is "ok" and the check ended without an error.
    if (!stopped && found == QStringList{QStringLiteral("ok")}) {
        r.lines << QStringLiteral("Integrity: ok (SQLite's check read every page and index of the file)");
        return;
    }
    // A leftover "ok" line is removed so it is not counted as damage.
    found.removeAll(QStringLiteral("ok"));
    if (found.size() > kMostShown)
        found = found.mid(0, kMostShown);
    if (stopped)
        found << QStringLiteral("SQLite's check stopped: %1").arg(Database::errorText(q.lastError()).simplified());
    // A check that returned nothing useful still yields one failure line.
    if (found.isEmpty())
        found << QStringLiteral("SQLite's check gave no answer");
    r.lines << QStringLiteral("Integrity: FAILED: the database file is damaged (%1 finding(s) of SQLite's check); "
                              "restore it from a backup before the program writes to it")
                   .arg(found.size());
    for (const QString &finding : found)
        r.lines << QStringLiteral("  DAMAGED: %1").arg(finding);
    // Every listed finding, the stopped note included, adds one failure.
    r.failures += int(found.size());
}

void DatabaseCheck::columns(DatabaseCheckReport &r)
{
    Database &db = m_dm.db();
    int tables = 0, checked = 0;
    QStringList problems, notes;
    for (const TableDef &table : Schema::tables()) {
        ++tables;
        const QHash<QString, DbColumn> have = describe(db, table.name);
        if (have.isEmpty()) {
            problems << QStringLiteral("  MISSING table %1").arg(table.name);
            m_missingTables << table.name.toUpper();
            continue;
        }
        // Text columns whose width the driver did not give; they become a note, not a failure.
        int unreported = 0;
        for (const ColumnDef &c : table.columns) {
            ++checked;
            const QString name = table.name + QLatin1Char('.') + c.name;
            const auto it = have.constFind(c.name.toUpper());
            if (it == have.cend()) {
                problems << QStringLiteral("  MISSING column %1 %2").arg(name, typeText(c));
                continue;
            }
            // On a type mismatch the width test for that column is skipped.
            if (!compatible(c.type, it->type, db.dialect().kind())) {
                problems << QStringLiteral("  TYPE %1 is %2 in the database; the program needs %3")
                                .arg(name, QString::fromLatin1(QMetaType(it->type).name()), typeText(c));
                continue;
            }
            // Only Char and VarChar have a width to compare; Text and the other types stop here.
            if (c.type != ColType::Char && c.type != ColType::VarChar)
                continue;
            if (it->length < 0)
                ++unreported;
            else if (it->length < c.width)
                problems << QStringLiteral("  NARROWER %1 holds %2 characters; the program needs %3")
                                .arg(name)
                                .arg(it->length)
                                .arg(typeText(c));
        }
        if (unreported > 0)
            notes << QStringLiteral("  note: %1: width not reported for %2 text column(s)").arg(table.name).arg(unreported);
    }
    r.lines << QStringLiteral("Tables and columns: %1 tables, %2 columns, %3 problem(s)")
                   .arg(tables)
                   .arg(checked)
                   .arg(problems.size());
    // Notes come after the problems, and only problems add to the failure count.
    r.lines << problems << notes;
    r.failures += problems.size();
}

void DatabaseCheck::statements(DatabaseCheckReport &r)
{
    Database &db = m_dm.db();
    const SqlDialect &dialect = db.dialect();
    QSet<QString> seen;
    int run = 0, writes = 0, skipped = 0;
    QStringList problems;
    for (const SqlStatement &s : programStatements(m_dm, dialect)) {
        // Inserts are left to inserts(), Other statements are not run, and a text already run is
        // not run again.
        if (s.kind == SqlStatement::Insert || s.kind == SqlStatement::Other || seen.contains(s.sql))
            continue;
        seen.insert(s.sql);
        if (touchesMissingTable(s.sql)) {
            ++skipped; // its table is reported missing above
            continue;
        }
        const bool write = s.kind != SqlStatement::Query;
        QVariantList binds;
        // For an update from a dataset, the first binds follow writableFields() in order with each
        // column's schema type, VarChar when the schema does not know it; the key and any other
        // remaining placeholders are padded below.
        if (s.kind == SqlStatement::Update && !s.dataset.isEmpty()) {
            // The dataset's columns with nulls of their own types, then the key.
            const Dataset &ds = m_dm.ds(s.dataset);
            for (const QString &f : ds.writableFields()) {
                const ColumnDef *c = Schema::column(s.table, f);
                binds << typedNull(c ? c->type : ColType::VarChar);
            }
        }
        const int marks = placeholderCount(s.sql);
        // Padding: writes get null LongLong values so the key matches no row; queries get null
        // strings.
        while (binds.size() < marks)
            binds << (write ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(QMetaType(QMetaType::QString)));
        // Writes run with null keys (they match no row) inside a transaction that is rolled back.
        if (write) {
            const Result b = db.begin();
            // When no transaction can be begun the statement is reported and not run or counted.
            if (!b) {
                problems << QStringLiteral("  FAILED [%1]: %2").arg(s.origin, b.message());
                continue;
            }
        }
        QString error;
        {
            // The query lives only in this block, so it is destroyed before the rollback below.
            QSqlQuery q(db.handle());
            q.setForwardOnly(true);
            // Writes run as written since null keys already match nothing; queries take the WHERE
            // 1 = 0 form from withNoRows.
            const QString text = write ? s.sql : withNoRows(s.sql);
            if (!q.prepare(text)) {
                error = Database::errorText(q.lastError());
            } else {
                for (const QVariant &v : binds)
                    q.addBindValue(v);
                if (!q.exec())
                    error = Database::errorText(q.lastError());
                else if (write && q.numRowsAffected() > 0)
                    error = QStringLiteral("it changed %1 row(s) (rolled back)").arg(q.numRowsAffected());
            }
        }
        if (write) {
            // Rolled back whether the statement failed or not; a failed prepare is rolled back
            // too.
            db.rollback();
            ++writes;
        } else {
            ++run;
        }
        if (!error.isEmpty())
            problems << QStringLiteral("  FAILED [%1]: %2").arg(s.origin, error.simplified());
    }
    r.lines << QStringLiteral("Statements: %1 queries and %2 updates and deletes (rolled back) run, %3 failed")
                   .arg(run)
                   .arg(writes)
                   .arg(problems.size());
    if (skipped > 0)
        r.lines << QStringLiteral("  note: %1 statement(s) over the missing tables were not run").arg(skipped);
    r.lines << problems;
    r.failures += problems.size();
}

void DatabaseCheck::inserts(DatabaseCheckReport &r)
{
    Database &db = m_dm.db();
    const SqlDialect &dialect = db.dialect();
    QSet<QString> tables;
    QStringList lines;
    int problems = 0;
    for (const QString &name : m_dm.datasetNames()) {
        const Dataset &ds = m_dm.ds(name);
        // Only editable datasets with an update table and a database-assigned key are probed, and
        // each table only once.
        if (ds.kind() != DatasetKind::Editable || ds.updateTable().isEmpty() || !ds.keyAssignedByDatabase()
            || tables.contains(ds.updateTable()))
            continue;
        tables.insert(ds.updateTable());
        // m_missingTables holds upper-case names, hence the upper-cased look-up.
        if (m_missingTables.contains(ds.updateTable().toUpper())) {
            ++problems;
            lines << QStringLiteral("  FAILED %1: the table is missing").arg(ds.updateTable());
            continue;
        }
        QString outcome;
        bool failed = false;
        const Result b = db.begin();
        if (!b) {
            outcome = b.message();
            failed = true;
        } else {
            {
                QSqlQuery q(db.handle());
                QVariant id;
                // The insert is built with an empty column list and sent without bound values.
                if (!q.exec(ds.insertStatement(dialect, {}))) {
                    outcome = Database::errorText(q.lastError()).simplified();
                    failed = true;
                } else {
                    // Dialects that hand back the new key as a result row are read with next();
                    // the others through lastInsertId().
                    if (dialect.insertReturnsKeyAsRow()) {
                        if (q.next())
                            id = q.value(0);
                    } else {
                        id = q.lastInsertId();
                    }
                    // A null key fails the probe even when the insert itself succeeded.
                    failed = id.isNull();
                    outcome = failed ? QStringLiteral("the database returned no new key")
                                     : QStringLiteral("new key %1").arg(id.toString());
                }
            }
            // Every probe that began a transaction ends with this rollback, so no row stays
            // behind.
            db.rollback();
        }
        if (failed)
            ++problems;
        lines << QStringLiteral("  %1 %2: %3").arg(failed ? QStringLiteral("FAILED") : QStringLiteral("ok"),
                                                   ds.updateTable(), outcome);
    }
    // The table count includes tables reported missing.
    r.lines << QStringLiteral("Inserts (each rolled back): %1 tables, %2 failed").arg(tables.size()).arg(problems);
    r.lines << lines;
    r.failures += problems;
}

void DatabaseCheck::clock(DatabaseCheckReport &r)
{
    QString error;
    const QDateTime now = m_dm.db().serverNow(&error);
    // An invalid time counts as one failure, reported with the text serverNow left in error.
    if (now.isValid()) {
        r.lines << QStringLiteral("Server clock: %1").arg(now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    } else {
        r.lines << QStringLiteral("Server clock: FAILED: %1").arg(error.simplified());
        ++r.failures;
    }
}

} // namespace kiv
