/*
 * Serves the program's table definitions and turns them into DDL. The definitions from
 * buildTableDefs are built once into a static list, and table() finds one by name through a
 * case-insensitive index of positions in that list. createStatements and script render the tables
 * and then the indexes for a given SqlDialect.
 */
#include "schema.h"

#include <QHash>

namespace kiv {

const ColumnDef *TableDef::column(const QString &colName) const
{
    for (const ColumnDef &c : columns)
        if (c.name.compare(colName, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const QList<TableDef> &Schema::tables()
{
    // Built on first use and kept for the program's life, so the TableDef and ColumnDef pointers
    // handed out by table() and column() stay valid.
    static const QList<TableDef> defs = buildTableDefs();
    return defs;
}

const TableDef *Schema::table(const QString &name)
{
    // Keys are upper-cased names mapped to positions in tables(). A lookup upper-cases too, so
    // "his_phiccf4" finds HIS_PHICCF4.
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        const QList<TableDef> &t = tables();
        for (int i = 0; i < t.size(); ++i)
            h.insert(t[i].name.toUpper(), i);
        return h;
    }();
    const auto it = index.constFind(name.toUpper());
    return it == index.constEnd() ? nullptr : &tables()[*it];
}

const ColumnDef *Schema::column(const QString &tableName, const QString &columnName)
{
    const TableDef *t = table(tableName);
    return t ? t->column(columnName) : nullptr;
}

QStringList Schema::createStatements(const SqlDialect &dialect)
{
    QStringList out;
    for (const TableDef &t : tables()) {
        QStringList lines;
        for (const ColumnDef &c : t.columns) {
            // Identity columns take their whole definition from the dialect; every other column is
            // declared NULL.
            if (c.identity)
                lines << QStringLiteral("    ") + dialect.identityColumn(c.name);
            else
                lines << QStringLiteral("    %1 %2 NULL").arg(c.name, dialect.columnType(c.type, c.width));
        }
        out << QStringLiteral("CREATE TABLE %1 (\n%2\n)").arg(t.name, lines.join(QStringLiteral(",\n")));
    }
    // Indexes are numbered in buildIndexDefs order from IX_KIV_1 upwards, so inserting an index
    // earlier in that list renames every one after it.
    int n = 0;
    for (const auto &ix : buildIndexDefs()) {
        QString cols = ix.second;
        out << QStringLiteral("CREATE INDEX IX_KIV_%1 ON %2 (%3)").arg(++n).arg(ix.first, cols);
    }
    return out;
}

QString Schema::script(const SqlDialect &dialect)
{
    QString s;
    const bool ms = dialect.kind() == SqlDialect::MsSql;
    s += QStringLiteral("-- Tables read and written by the ward physicians' CF4 program (%1).\n")
             .arg(ms ? QStringLiteral("Microsoft SQL Server")
                     : dialect.kind() == SqlDialect::Postgres ? QStringLiteral("PostgreSQL")
                                                              : QStringLiteral("SQLite"));
    s += QStringLiteral("-- Tables of the hospital information system are listed with the columns this program uses only.\n\n");
    const QStringList stmts = createStatements(dialect);
    const QList<TableDef> &t = tables();
    for (int i = 0; i < stmts.size(); ++i) {
        // Table statements come first in the list, so the bound on i keeps table notes off the
        // index statements.
        if (i < t.size() && !t[i].note.isEmpty())
            s += QStringLiteral("-- %1: %2\n").arg(t[i].name, t[i].note);
        s += stmts[i];
        s += ms ? QStringLiteral("\nGO\n\n") : QStringLiteral(";\n\n");
    }
    return s;
}

} // namespace kiv
