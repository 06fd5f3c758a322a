#pragma once
// Every statement the program sends to its database, in one list, and a check of statements
// against the rules SQL Server enforces where SQLite lets things pass.
#include "sqldialect.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kiv {

class DataModule;

// One statement the program can send.
struct SqlStatement {
    enum Kind { Query, Insert, Update, Delete, Other };
    QString origin;  // where it comes from: "qry_RFA where WHERE ID = ?", "qry_RFA insert", a source file
    QString dataset; // the catalogued dataset, empty for statements sent directly
    QString table;   // for Insert/Update/Delete: the table written
    Kind kind = Query;
    QString sql;     // as sent, in the dialect asked for
};

// The WHERE clauses the program puts into each dataset's slot (an empty clause: opened unfiltered).
struct SlotUse {
    QString dataset;
    QString clause;
};
QList<SlotUse> slotUses();

// The statements sent outside the catalogue's datasets (look-ups, the record hold, the clock...),
// with `dialect`'s translation applied as the sending code applies it.
QList<SqlStatement> directStatements(const SqlDialect &dialect);

// Everything: each catalogued query unfiltered and with every clause of slotUses(), the insert,
// update and delete of every editable dataset (all writable columns), and directStatements().
QList<SqlStatement> programStatements(DataModule &dm, const SqlDialect &dialect);

// The dump printed by `kiv --dump-sql DIALECT`.
QString sqlDump(DataModule &dm, const SqlDialect &dialect);

// ---- Checking statements against SQL Server's rules

struct SqlToken {
    enum Type { Word, Bracketed, DoubleQuoted, Backtick, String, Number, Param, Op, Punct };
    Type type = Word;
    QString text; // words upper-cased; bracketed and quoted names without their quotes
    int pos = 0;
};
QList<SqlToken> tokenizeSql(const QString &sql);

// One rule broken by one statement.
struct SqlFinding {
    QString rule;   // "sqlite-only", "group-by", "text-distinct", "text-order", "text-compare",
                    // "text-function", "join-types", "unknown-table", "unknown-column"
    QString detail; // what and where, for a person
};

// Checks one statement text (several separated by ';' allowed) with column types from the schema.
QList<SqlFinding> checkForSqlServer(const QString &sql);

// Number of '?' placeholders in a statement text.
int placeholderCount(const QString &sql);

} // namespace kiv
