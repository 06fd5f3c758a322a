/*
 * Maps dialect names to kinds and adapts the single SQL Server-style catalogue text to each
 * database: it rewrites CURRENT_TIMESTAMP for SQLite, writes the column and identity-key DDL, and
 * builds INSERT statements that hand back the new key on SQL Server. Date-times are stored on
 * SQLite as fixed-width text made by canonicalDateTime. They are read back through parseDateTime,
 * whose fast path reads that same layout before falling back to Qt's ISO parser.
 */
#include "sqldialect.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

namespace kiv {

// Matching ignores case and surrounding blanks, so " ODBC " selects MsSql. An unrecognised name
// returns false and leaves *kind as the caller set it.
bool SqlDialect::fromName(const QString &name, Kind *kind)
{
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("sqlite") || n == QLatin1String("qsqlite")) {
        *kind = SQLite;
        return true;
    }
    if (n == QLatin1String("mssql") || n == QLatin1String("sqlserver") || n == QLatin1String("odbc")
        || n == QLatin1String("qodbc")) {
        *kind = MsSql;
        return true;
    }
    return false;
}

QString SqlDialect::translate(const QString &sql) const
{
    if (m_kind == MsSql)
        return sql;
    // The word boundaries keep a longer name such as CURRENT_TIMESTAMP_X from being rewritten,
    // because '_' is a word character. The static pattern is compiled only once.
    static const QRegularExpression clock(QStringLiteral("\\bCURRENT_TIMESTAMP\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (!sql.contains(clock))
        return sql;
    QString out = sql;
    // strftime's %f gives seconds with milliseconds, so the result has the same yyyy-MM-dd
    // HH:MM:SS.SSS layout that canonicalDateTime writes. Server-stamped and client-bound values
    // therefore compare as text.
    out.replace(clock, QStringLiteral("strftime('%Y-%m-%d %H:%M:%f','now','localtime')"));
    return out;
}

// width is read only for Char and VarChar. SQLite uses INTEGER for both Int and BigInt, and
// NUMERIC for both Numeric and Money. A value outside the enum falls through to an empty string.
QString SqlDialect::columnType(ColType type, int width) const
{
    const bool ms = m_kind == MsSql;
    switch (type) {
    case ColType::Char:
        return ms ? QStringLiteral("char(%1)").arg(width) : QStringLiteral("CHAR(%1)").arg(width);
    case ColType::VarChar:
        return ms ? QStringLiteral("varchar(%1)").arg(width) : QStringLiteral("VARCHAR(%1)").arg(width);
    case ColType::Text:
        return ms ? QStringLiteral("text") : QStringLiteral("TEXT");
    case ColType::Int:
        return ms ? QStringLiteral("int") : QStringLiteral("INTEGER");
    case ColType::BigInt:
        return ms ? QStringLiteral("bigint") : QStringLiteral("INTEGER");
    case ColType::Float:
        return ms ? QStringLiteral("float") : QStringLiteral("REAL");
    case ColType::Numeric:
        return ms ? QStringLiteral("numeric(18, 4)") : QStringLiteral("NUMERIC");
    case ColType::Money:
        return ms ? QStringLiteral("money") : QStringLiteral("NUMERIC");
    case ColType::DateTime:
        return ms ? QStringLiteral("datetime") : QStringLiteral("DATETIME");
    case ColType::Blob:
        return ms ? QStringLiteral("varbinary(max)") : QStringLiteral("BLOB");
    }
    return QString();
}

QString SqlDialect::identityColumn(const QString &name) const
{
    if (m_kind == MsSql)
        return QStringLiteral("%1 bigint IDENTITY(1,1) NOT NULL PRIMARY KEY").arg(name);
    // On SQLite an INTEGER PRIMARY KEY is the rowid itself, and AUTOINCREMENT keeps the keys of
    // deleted rows from being handed out again.
    return QStringLiteral("%1 INTEGER PRIMARY KEY AUTOINCREMENT").arg(name);
}

QString SqlDialect::canonicalDateTime(const QDateTime &dt)
{
    // The text is zero-padded and 23 characters wide, so text order matches time order.
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

static inline int digits(const QChar *p, int n, bool *ok)
{
    // Reads exactly n ASCII digits; any other character clears *ok and returns 0. Nothing sets ok
    // back to true, so one bad field sends the whole text to the fallback parser.
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const ushort c = p[i].unicode();
        if (c < '0' || c > '9') {
            *ok = false;
            return 0;
        }
        v = v * 10 + (c - '0');
    }
    return v;
}

QDateTime SqlDialect::parseDateTime(const QString &text)
{
    // Fast path for "yyyy-MM-dd[ HH:mm[:ss[.zzz]]]" (space or 'T' between date and time).
    const int n = text.size();
    const QChar *p = text.constData();
    bool ok = true;
    if (n >= 10 && p[4] == QLatin1Char('-') && p[7] == QLatin1Char('-')) {
        const int y = digits(p, 4, &ok), mo = digits(p + 5, 2, &ok), d = digits(p + 8, 2, &ok);
        int h = 0, mi = 0, s = 0, ms = 0;
        if (n >= 16 && (p[10] == QLatin1Char(' ') || p[10] == QLatin1Char('T')) && p[13] == QLatin1Char(':')) {
            h = digits(p + 11, 2, &ok);
            mi = digits(p + 14, 2, &ok);
            if (n >= 19 && p[16] == QLatin1Char(':'))
                s = digits(p + 17, 2, &ok);
            if (n >= 21 && p[19] == QLatin1Char('.')) {
                // A short fraction is scaled to milliseconds: ".5" gives 500 and ".12" gives 120.
                // Digits past the third are not read.
                int len = qMin(3, n - 20);
                int frac = digits(p + 20, len, &ok);
                for (int i = len; i < 3; ++i)
                    frac *= 10;
                ms = frac;
            }
        }
        if (ok) {
            QDate date(y, mo, d);
            QTime time(h, mi, s, ms);
            if (date.isValid() && time.isValid())
                return QDateTime(date, time);
        }
    }
    // Texts that miss the fixed layout, or that name an impossible date or time, land here. An
    // unparseable text yields an invalid QDateTime.
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    return dt;
}

QVariant SqlDialect::bindValue(const QVariant &value) const
{
    if (m_kind == MsSql || value.isNull())
        return value;
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return canonicalDateTime(value.toDateTime());
    case QMetaType::QDate:
        // A plain date binds as midnight in the canonical text, so it compares as text with the
        // stored date-times of the same day.
        return canonicalDateTime(QDateTime(value.toDate(), QTime(0, 0)));
    default:
        return value;
    }
}

QString SqlDialect::insertStatement(const QString &table, const QStringList &columns, const QString &key) const
{
    Q_UNUSED(key);
    QString insert;
    if (columns.isEmpty()) {
        insert = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
    } else {
        QStringList marks;
        marks.reserve(columns.size());
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    }
    // SET NOCOUNT ON keeps the insert's row count from coming back ahead of the SELECT, so the
    // first result is the NEWID row.
    if (m_kind == MsSql) {
        // SCOPE_IDENTITY rather than OUTPUT INSERTED: the hospital's tables may carry triggers,
        // which OUTPUT without INTO refuses.
        return QStringLiteral("SET NOCOUNT ON; %1; SELECT CAST(SCOPE_IDENTITY() AS bigint) AS NEWID").arg(insert);
    }
    return insert;
}

} // namespace kiv
