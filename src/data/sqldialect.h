#pragma once

#include <QString>
#include <QVariant>

namespace kiv {

// The column types of the tables the program reads and writes.
enum class ColType {
    Char,      // fixed char(n): blank padded on SQL Server, read back without trailing blanks
    VarChar,   // varchar(n)
    Text,      // long text (memo)
    Int,       // 32-bit integer
    BigInt,    // 64-bit integer
    Float,     // floating point
    Numeric,   // numeric(18,2) style, read as floating point
    Money,     // currency
    DateTime,  // date and time of day
    Blob,      // binary large object
};

// What differs between the embedded SQLite database, the hospital's SQL Server and PostgreSQL.
// The catalogue SQL stays one text (written for SQL Server); the dialect adapts the few pieces
// that differ.
class SqlDialect {
public:
    enum Kind { SQLite, MsSql, Postgres };

    explicit SqlDialect(Kind kind = SQLite) : m_kind(kind) {}
    Kind kind() const { return m_kind; }
    QString name() const;
    static bool fromName(const QString &name, Kind *kind);

    // Adapts catalogue SQL to this dialect.
    //  - SQLite: CURRENT_TIMESTAMP becomes the local server time in the canonical date-time text
    //    (SQLite's own CURRENT_TIMESTAMP is UTC).
    //  - PostgreSQL: CURRENT_TIMESTAMP becomes LOCALTIMESTAMP (no time zone, like SQL Server's
    //    datetime); `x LIKE` becomes `CAST(x AS text) ILIKE`, because SQL Server's usual collation
    //    compares without case and converts a number to text for LIKE, which the searches rely on.
    QString translate(const QString &sql) const;

    // DDL type for a column.
    QString columnType(ColType type, int width) const;
    // DDL for an identity key column named `name`.
    QString identityColumn(const QString &name) const;

    // A value ready to bind as a parameter: date-times become the canonical text on SQLite,
    // so that stored values compare and sort as text; SQL Server gets typed values. PostgreSQL
    // gets the canonical text too: Qt's PostgreSQL driver sends a date-time as a UTC instant, which
    // the server turns back into wall-clock time in the session's time zone, so a workstation in
    // another zone than the server would shift every stored time; the text is the wall-clock time
    // itself, which the server reads as a timestamp wherever a column or comparison gives the type.
    QVariant bindValue(const QVariant &value) const;

    // INSERT statement that hands back the database-assigned key (SQL Server: SCOPE_IDENTITY;
    // PostgreSQL: RETURNING).
    QString insertStatement(const QString &table, const QStringList &columns, const QString &key) const;
    bool insertReturnsKeyAsRow() const { return m_kind != SQLite; }

    // A SELECT of `columns` from `table` WHERE `condition` that also locks the rows it reads against
    // other connections' writes and locks until the transaction ends, so that what it reads stays
    // true until the transaction's own writes: SQL Server's UPDLOCK hint, PostgreSQL's FOR UPDATE.
    // SQLite has no row locks; there the write transaction (BEGIN IMMEDIATE) holds the whole
    // database from its start.
    QString selectForUpdate(const QString &table, const QString &columns, const QString &condition) const;

    // The canonical date-time text stored by SQLite: "yyyy-MM-dd HH:mm:ss.zzz".
    static QString canonicalDateTime(const QDateTime &dt);
    // Parses the canonical form (and the shorter forms SQLite's own functions produce).
    static QDateTime parseDateTime(const QString &text);

private:
    Kind m_kind;
};

} // namespace kiv
