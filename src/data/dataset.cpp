/*
 * Turns catalogue field specs and query results into in-memory datasets that cache edits and write
 * them back in a transaction. open() runs the dataset's SQL lines and maps the result columns onto
 * fields, adding undeclared ones. It settles each value into its field's type, packing canonical
 * date-time text into integers and pooling repeated texts. Browse queries keep their rows in a
 * RowStore; editable and memory datasets give each row its own vector. Editing goes through one
 * edit buffer, and post() marks changed rows Modified while keeping their originals; deleted rows
 * move to m_deleted. applyUpdates() writes deletions, inserts and updates inside a Transaction,
 * and the database's commit and rollback hooks settle the row statuses afterwards.
 */
#include "dataset.h"
#include "database.h"
#include "schema.h"

#include <QPointer>
#include <QSet>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstring>
#include <utility>

namespace kiv {

// ---------------------------------------------------------------- field lists

static bool parseType(const QString &t, FieldDef &def)
{
    // Matches a type with one width in parentheses: "varchar(40)" gives the base "varchar" and
    // size 40. A bare type keeps size 0.
    static const QRegularExpression sized(QStringLiteral("^(\\w+)\\((\\d+)\\)$"));
    QString base = t.toLower();
    int size = 0;
    const auto m = sized.match(base);
    if (m.hasMatch()) {
        base = m.captured(1);
        size = m.captured(2).toInt();
    }
    // Several spellings map to each field type. An unknown base returns false before the size is
    // set, and parseFields then stops the program.
    if (base == QLatin1String("char") || base == QLatin1String("fixedchar"))
        def.type = FieldType::FixedChar;
    else if (base == QLatin1String("varchar") || base == QLatin1String("string"))
        def.type = FieldType::String;
    else if (base == QLatin1String("memo") || base == QLatin1String("text"))
        def.type = FieldType::Memo;
    else if (base == QLatin1String("int") || base == QLatin1String("integer"))
        def.type = FieldType::Integer;
    else if (base == QLatin1String("int64") || base == QLatin1String("bigint") || base == QLatin1String("largeint"))
        def.type = FieldType::LargeInt;
    else if (base == QLatin1String("float") || base == QLatin1String("double") || base == QLatin1String("numeric"))
        def.type = FieldType::Float;
    else if (base == QLatin1String("currency") || base == QLatin1String("money") || base == QLatin1String("bcd"))
        def.type = FieldType::Currency;
    else if (base == QLatin1String("datetime") || base == QLatin1String("timestamp"))
        def.type = FieldType::DateTime;
    else if (base == QLatin1String("date"))
        def.type = FieldType::Date;
    else if (base == QLatin1String("bool") || base == QLatin1String("boolean"))
        def.type = FieldType::Boolean;
    else if (base == QLatin1String("blob"))
        def.type = FieldType::Blob;
    else
        return false;
    def.size = size;
    return true;
}

// Reads a comma-separated spec. A name without a colon gets size -1, so fillFieldsFromSchema
// supplies its type and width later. After a colon come a type and the optional flags ro and calc,
// e.g. "NAME: varchar(40) ro". Any unknown type or flag stops the program.
QList<FieldDef> parseFields(const QString &spec)
{
    QList<FieldDef> out;
    // Split on commas that are not inside parentheses.
    QStringList parts;
    // depth counts open parentheses, so a comma inside them stays part of the current entry
    // instead of splitting it.
    int depth = 0;
    QString cur;
    for (QChar c : spec) {
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        if (c == QLatin1Char(',') && depth == 0) {
            parts << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The text after the last comma is the final entry. Empty entries, from doubled or trailing
    // commas, are skipped below.
    parts << cur;
    for (const QString &raw : parts) {
        const QString p = raw.trimmed();
        if (p.isEmpty())
            continue;
        FieldDef def;
        const int colon = p.indexOf(QLatin1Char(':'));
        if (colon < 0) {
            def.name = p;
            def.size = -1; // type and width to be taken from the schema
        } else {
            def.name = p.left(colon).trimmed();
            // simplified() collapses runs of blanks so that split gives the type first and then
            // the flags: "int  ro calc" becomes ["int", "ro", "calc"].
            const QStringList words = p.mid(colon + 1).simplified().split(QLatin1Char(' '));
            if (!parseType(words.value(0), def))
                qFatal("Unknown field type in \"%s\"", qPrintable(p));
            for (int i = 1; i < words.size(); ++i) {
                if (words[i] == QLatin1String("ro"))
                    def.readOnly = true;
                else if (words[i] == QLatin1String("calc"))
                    def.calculated = true;
                else
                    qFatal("Unknown field flag in \"%s\"", qPrintable(p));
            }
        }
        out << def;
    }
    return out;
}

// Maps a schema column type to a field type; Float and Numeric both become Float. A value the
// switch does not list falls through to String.
static FieldType fieldTypeOf(ColType t)
{
    switch (t) {
    case ColType::Char: return FieldType::FixedChar;
    case ColType::VarChar: return FieldType::String;
    case ColType::Text: return FieldType::Memo;
    case ColType::Int: return FieldType::Integer;
    case ColType::BigInt: return FieldType::LargeInt;
    case ColType::Float:
    case ColType::Numeric: return FieldType::Float;
    case ColType::Money: return FieldType::Currency;
    case ColType::DateTime: return FieldType::DateTime;
    case ColType::Blob: return FieldType::Blob;
    }
    return FieldType::String;
}

// The Qt type that a field's values carry once converted. typedNull uses it to bind an empty value
// of the right type.
static QMetaType::Type metaTypeOf(FieldType t)
{
    switch (t) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo: return QMetaType::QString;
    case FieldType::Integer: return QMetaType::Int;
    case FieldType::LargeInt: return QMetaType::LongLong;
    case FieldType::Float:
    case FieldType::Currency: return QMetaType::Double;
    case FieldType::DateTime: return QMetaType::QDateTime;
    case FieldType::Date: return QMetaType::QDate;
    case FieldType::Boolean: return QMetaType::Bool;
    case FieldType::Blob: return QMetaType::QByteArray;
    }
    return QMetaType::QString;
}

static QDateTime unpack(qint64 p);

// Compares two values as a field would. Two nulls are equal, and a null never equals a value. If
// either side is a date-time, both are made QDateTime first: text is parsed by the dialect and a
// LongLong is unpacked as a packed date-time.
bool sameValue(const QVariant &a, const QVariant &b)
{
    const bool an = a.isNull(), bn = b.isNull();
    if (an || bn)
        return an && bn;
    if (a.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDateTime) {
        auto dt = [](const QVariant &v) {
            return v.typeId() == QMetaType::QString ? SqlDialect::parseDateTime(v.toString())
                 : v.typeId() == QMetaType::LongLong ? unpack(v.toLongLong())
                                                       : v.toDateTime();
        };
        return dt(a) == dt(b);
    }
    // Booleans count as numbers here, so true equals 1.
    auto numeric = [](const QVariant &v) {
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Bool:
            return true;
        default:
            return false;
        }
    };
    // Integers compare exactly as 64-bit values, so Int 3 equals LongLong 3. Once either side is
    // floating, both compare as doubles, so 3 equals 3.0.
    if (numeric(a) && numeric(b)) {
        if (a.typeId() != QMetaType::Double && b.typeId() != QMetaType::Double && a.typeId() != QMetaType::Float
            && b.typeId() != QMetaType::Float)
            return a.toLongLong() == b.toLongLong();
        return a.toDouble() == b.toDouble();
    }
    // A number against something else, e.g. Int 5 against the text "5", is equal only when the
    // other side converts to the same double. Text that does not convert never matches.
    if (numeric(a) || numeric(b)) {
        bool ok1 = false, ok2 = false;
        const double x = a.toDouble(&ok1), y = b.toDouble(&ok2);
        if (ok1 && ok2)
            return x == y;
        return false;
    }
    // Anything else compares by its text form.
    return a.toString() == b.toString();
}

// Date-times read as canonical text are kept packed into one integer, yyyyMMddHHmmsszzz, until
// somebody reads them: building a local date-time costs far more than reading the row, most values
// are never looked at, and an integer needs no allocation.
static inline bool isPacked(const QVariant &v)
{
    // In a DateTime field's storage, a LongLong is always a packed value. materialise uses the
    // field type to tell it apart from an integer field's value.
    return v.typeId() == QMetaType::LongLong;
}

static QDateTime unpack(qint64 p)
{
    // Takes digits from the right: three for the milliseconds, then two each for seconds, minutes,
    // hour, day and month, leaving the year. It reads the same digit layout that packCanonical and
    // packedDateTime build.
    const int ms = int(p % 1000);
    p /= 1000;
    const int s = int(p % 100);
    p /= 100;
    const int mi = int(p % 100);
    p /= 100;
    const int h = int(p % 100);
    p /= 100;
    const int d = int(p % 100);
    p /= 100;
    const int mo = int(p % 100);
    const int y = int(p / 100);
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// Packs the canonical text; 0 when it is not in that form.
static qint64 packCanonical(const QString &s)
{
    // Exactly four lengths are accepted: date only (10), date to the minute (16), date to the
    // second (19), and date with milliseconds (23).
    const qsizetype n = s.size();
    if (n != 10 && n != 16 && n != 19 && n != 23)
        return 0;
    const QChar *c = s.constData();
    // Each group of digits in turn; a separator out of place or a non-digit refuses the text.
    bool ok = true;
    // digits() reads a fixed run of decimal digits. A non-digit wraps around as unsigned to a
    // value above 9, which clears ok.
    auto digits = [&](int from, int count) {
        int v = 0;
        for (int i = from; i < from + count; ++i) {
            const unsigned d = unsigned(c[i].unicode()) - '0';
            ok &= d <= 9;
            v = v * 10 + int(d);
        }
        return v;
    };
    // is() checks that one separator character sits at its place.
    auto is = [&](int at, char ch) { ok &= c[at].unicode() == ushort(ch); };
    const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
    is(4, '-');
    is(7, '-');
    int hour = 0, minute = 0, second = 0, ms = 0;
    if (n >= 16) {
        // Date and time may be joined by a blank or by ISO's 'T'.
        ok &= c[10].unicode() == ' ' || c[10].unicode() == 'T';
        hour = digits(11, 2);
        is(13, ':');
        minute = digits(14, 2);
    }
    if (n >= 19) {
        is(16, ':');
        second = digits(17, 2);
    }
    if (n == 23) {
        is(19, '.');
        ms = digits(20, 3);
    }
    // Only the ranges of month and day are checked here. Because a valid month makes the packed
    // number non-zero, 0 can safely mean "not packed".
    if (!ok || month < 1 || month > 12 || day < 1 || day > 31)
        return 0;
    // Minutes are multiplied by 100000 to leave room for two digits of seconds and three of
    // milliseconds. This is the same layout that packedDateTime and unpack use.
    return ((((qint64(year) * 100 + month) * 100 + day) * 100 + hour) * 100 + minute) * 100000 + second * 1000 + ms;
}

// Gives the packed integer for a value in any stored form: already packed, canonical text, or
// QDateTime. It returns 0 for text it cannot pack and for an invalid date-time.
qint64 packedDateTime(const QVariant &stored)
{
    if (isPacked(stored))
        return stored.toLongLong();
    if (stored.typeId() == QMetaType::QString)
        return packCanonical(stored.toString());
    const QDateTime dt = stored.toDateTime();
    if (!dt.isValid())
        return 0;
    const QDate d = dt.date();
    const QTime t = dt.time();
    return ((((qint64(d.year()) * 100 + d.month()) * 100 + d.day()) * 100 + t.hour()) * 100 + t.minute()) * 100000
        + t.second() * 1000 + t.msec();
}

// A stored value as callers see it: date-times kept as canonical text become QDateTime.
static inline QVariant materialise(const QVariant &v, FieldType type)
{
    // Only DateTime fields are unpacked. A LongLong in an integer field is returned as it is.
    if (type == FieldType::DateTime && isPacked(v))
        return unpack(v.toLongLong());
    return v;
}

// ---------------------------------------------------------------- Record

const QVariant &Record::noValue()
{
    // One shared empty value, so a reference to "no value" stays valid after the call returns.
    static const QVariant none;
    return none;
}

// Finds the field by name, then uses slotOf to find its place among this record's values. That
// place can differ from the field index when a browse row holds only some fields. A field with no
// place, or a place beyond count, reads as empty.
QVariant Record::value(const QString &field) const
{
    const int f = m_ds.fieldIndex(field);
    Q_ASSERT_X(f >= 0, "Record::value", qPrintable(m_ds.name() + QLatin1Char('.') + field));
    const int i = slotOf(f);
    return i >= 0 && i < m_count ? materialise(m_values[i], m_ds.fields()[f].type) : QVariant();
}

// Like value(), but without unpacking, so a DateTime field may return its packed LongLong.
QVariant Record::raw(const QString &field) const
{
    const int f = m_ds.fieldIndex(field);
    Q_ASSERT_X(f >= 0, "Record::raw", qPrintable(m_ds.name() + QLatin1Char('.') + field));
    const int i = slotOf(f);
    return i >= 0 && i < m_count ? m_values[i] : QVariant();
}

// A field with no place in this record's values is not written, and the call gives no error.
void Record::set(const QString &field, const QVariant &value)
{
    const int f = m_ds.fieldIndex(field);
    Q_ASSERT_X(f >= 0, "Record::set", qPrintable(m_ds.name() + QLatin1Char('.') + field));
    const int i = slotOf(f);
    if (i >= 0 && i < m_count)
        m_values[i] = value;
}

// ---------------------------------------------------------------- Dataset

Dataset::Dataset(const QString &name, DatasetKind kind, const QStringList &sql, int slot,
                 const QList<FieldDef> &fields, QObject *parent)
    : QObject(parent), m_name(name), m_kind(kind), m_sql(sql), m_slot(slot)
{
    // Fields are added in order; addField drops any later field whose name is already present.
    setObjectName(name);
    for (const FieldDef &f : fields)
        addField(f);
}

int Dataset::fieldIndex(const QString &name) const
{
    // Field names in code are written in capitals; only other spellings pay for the conversion.
    const auto it = m_fieldIndex.constFind(name);
    if (it != m_fieldIndex.constEnd())
        return *it;
    // Names are stored in upper case, so "Name" misses the first look-up and is found as "NAME".
    // An unknown name gives -1.
    return m_fieldIndex.value(name.toUpper(), -1);
}

const FieldDef *Dataset::field(const QString &name) const
{
    const int i = fieldIndex(name);
    return i >= 0 ? &m_fields[i] : nullptr;
}

// Fields may be added only while the dataset is closed (asserted). A name already present, in any
// spelling of case, is ignored.
void Dataset::addField(const FieldDef &def)
{
    Q_ASSERT(!isOpen());
    if (m_fieldIndex.contains(def.name.toUpper()))
        return;
    m_fieldIndex.insert(def.name.toUpper(), m_fields.size());
    m_fields << def;
}

// Completes the fields declared by name only (size -1) from the schema table's column of that
// name. A field the table lacks, or a table the schema does not know, becomes String with size 0.
// Only Char and VarChar columns give a width, which checkLengths then enforces; identity columns
// become read-only.
void Dataset::fillFieldsFromSchema(const QString &table)
{
    const TableDef *t = Schema::table(table);
    for (FieldDef &f : m_fields) {
        if (f.size != -1)
            continue;
        const ColumnDef *c = t ? t->column(f.name) : nullptr;
        if (!c) {
            f.type = FieldType::String;
            f.size = 0;
            continue;
        }
        f.type = fieldTypeOf(c->type);
        f.size = (c->type == ColType::Char || c->type == ColType::VarChar) ? c->width : 0;
        if (c->identity)
            f.readOnly = true;
    }
}

// Replaces the filter line (m_slot) of the SQL and stores the values to bind to it. The number of
// '?' in the clause must equal the number of values, so "WHERE A = ? AND B = ?" needs two. open()
// binds them in order.
Result Dataset::setSlot(const QString &clause, const QVariantList &values)
{
    if (isOpen())
        return Result::failure(QStringLiteral("%1: the filter can only be set while the dataset is closed.").arg(m_name));
    if (m_slot < 0 || m_slot >= m_sql.size())
        return Result::failure(QStringLiteral("%1 has no filter line.").arg(m_name));
    if (clause.count(QLatin1Char('?')) != values.size())
        return Result::failure(QStringLiteral("%1: the filter has %2 placeholders for %3 values.")
                                   .arg(m_name).arg(clause.count(QLatin1Char('?'))).arg(values.size()));
    m_sql[m_slot] = clause;
    m_slotValues = values;
    return Result::success();
}

Result Dataset::setLine(int line, const QString &text)
{
    if (isOpen())
        return Result::failure(QStringLiteral("%1: the SQL can only be changed while the dataset is closed.").arg(m_name));
    if (line < 0 || line >= m_sql.size())
        return Result::failure(QStringLiteral("%1 has no SQL line %2.").arg(m_name).arg(line));
    // Replacing the filter line with plain text drops its bound values, since their placeholders
    // went with the old line.
    if (line == m_slot)
        m_slotValues.clear();
    m_sql[line] = text;
    return Result::success();
}

// A fixed-width text column that no field declares: SQL Server and PostgreSQL pad its values with
// blanks, which reading removes as for declared ones. The type is the driver's own number.
static bool isFixedCharColumn(const QSqlField &field, const QString &driver)
{
    if (driver == QLatin1String("QPSQL"))
        return field.typeID() == 1042; // bpchar
    if (driver == QLatin1String("QODBC"))
        return field.typeID() == 1 || field.typeID() == -8; // SQL_CHAR, SQL_WCHAR
    return false;
}

// Reduces a driver's column name to a key of m_fieldIndex. Brackets, parentheses and double quotes
// are removed, any prefix up to the last dot is cut, and the rest is trimmed and upper-cased, so
// "t.[Name]" becomes "NAME".
static QString normaliseColumnName(QString n)
{
    n.remove(QLatin1Char('(')).remove(QLatin1Char(')')).remove(QLatin1Char('"')).remove(QLatin1Char('['))
        .remove(QLatin1Char(']'));
    const int dot = n.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        n = n.mid(dot + 1);
    return n.trimmed().toUpper();
}

namespace {

// The text a QVariant holds, for changing it in place: a text held inline (the usual case) is
// written directly, a shared one is detached first.
inline QString &textIn(QVariant &v)
{
    // Writing through the returned reference changes the variant's own text directly, with no copy
    // taken out and put back.
    return *static_cast<QString *>(v.data_ptr().is_shared ? v.data() : const_cast<void *>(v.constData()));
}

inline bool holdsType(const QVariant &v, QMetaType t)
{
    // Reads the type from the variant's private data directly; settle() makes this check for each
    // value it reads.
    return v.data_ptr().type() == t;
}

// A fixed-width column's value without its padding, cut in place.
void cutTrailingBlanks(QString &s)
{
    // Text with no trailing blank returns before any write, so it is never detached. "AB  "
    // becomes "AB".
    qsizetype n = s.size();
    if (n == 0 || s.at(n - 1) != QLatin1Char(' '))
        return;
    const QChar *chars = s.constData();
    while (n > 0 && chars[n - 1] == QLatin1Char(' '))
        --n;
    s.truncate(n);
}

} // namespace

// Converts a value to the field's type. raw is taken by value so that text can be trimmed or
// handed on in place; a null becomes a plain empty QVariant.
QVariant Dataset::convert(QVariant raw, const FieldDef &def) const
{
    if (raw.isNull())
        return QVariant();
    switch (def.type) {
    case FieldType::FixedChar: {
        if (raw.typeId() == QMetaType::QString) {
            cutTrailingBlanks(textIn(raw));
            return raw;
        }
        QString s = raw.toString();
        cutTrailingBlanks(s);
        return s;
    }
    // A value already of the field's type is handed on as it is (moved, not copied).
    case FieldType::String:
    case FieldType::Memo:
        if (raw.typeId() == QMetaType::QString)
            return raw;
        return raw.toString();
    // An Integer field accepts a LongLong unconverted, so a value from a bigint column is not
    // narrowed.
    case FieldType::Integer: {
        const int id = raw.typeId();
        if (id == QMetaType::Int || id == QMetaType::LongLong)
            return raw;
        return raw.toInt();
    }
    case FieldType::LargeInt:
        if (raw.typeId() == QMetaType::LongLong)
            return raw;
        return raw.toLongLong();
    case FieldType::Float:
    case FieldType::Currency:
        if (raw.typeId() == QMetaType::Double)
            return raw;
        return raw.toDouble();
    // A QDate becomes midnight of that day, and canonical text becomes a packed integer. Other
    // text is parsed by the dialect, and text it cannot read becomes empty.
    case FieldType::DateTime: {
        if (raw.typeId() == QMetaType::QDateTime)
            return raw;
        if (raw.typeId() == QMetaType::QDate)
            return QDateTime(raw.toDate(), QTime(0, 0));
        if (raw.typeId() == QMetaType::QString) {
            if (const qint64 p = packCanonical(*static_cast<const QString *>(raw.constData())))
                return QVariant(p);
        }
        const QDateTime dt = SqlDialect::parseDateTime(raw.toString());
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case FieldType::Date: {
        if (raw.typeId() == QMetaType::QDate)
            return raw;
        if (raw.typeId() == QMetaType::QDateTime)
            return raw.toDateTime().date();
        const QDateTime dt = SqlDialect::parseDateTime(raw.toString());
        return dt.isValid() ? QVariant(dt.date()) : QVariant();
    }
    // Text is true only for Y, 1 or TRUE, in any case and with blanks trimmed. Any other text,
    // such as "N" or "yes", is false.
    case FieldType::Boolean:
        if (raw.typeId() == QMetaType::QString) {
            const QString s = raw.toString().trimmed().toUpper();
            return s == QLatin1String("Y") || s == QLatin1String("1") || s == QLatin1String("TRUE");
        }
        return raw.toBool();
    case FieldType::Blob:
        return raw.toByteArray();
    }
    return raw;
}

// Runs the calculation rules on one row's values. Calculated fields are emptied first, so a rule
// never sees an old result; then m_calc runs, then the deferred rule (except in browse datasets).
// slotMap gives each field's place in values when a row holds only some fields.
void Dataset::calculate(QVariant *values, int count, const int *slotMap)
{
    // Browse queries leave their deferred fields to the reading; the others compute them here.
    const bool deferredNow = m_deferRule && m_kind != DatasetKind::Browse;
    if (!m_calc && !deferredNow)
        return;
    for (int i = 0; i < m_fields.size(); ++i) {
        const int at = slotMap ? slotMap[i] : i;
        if (m_fields[i].calculated && at >= 0 && at < count)
            values[at] = QVariant();
    }
    Record r(*this, values, count, slotMap);
    if (m_calc)
        m_calc(r);
    if (deferredNow)
        m_deferRule(r);
}

// Marks which calculated fields the deferred rule fills. A name that is not a calculated field
// fails the assertion and is ignored. A rule that is empty clears the marks. The cache is dropped
// because values made by the old rule no longer hold.
void Dataset::setDeferredCalcRule(const QStringList &fields, CalcRule rule)
{
    Q_ASSERT(!isOpen());
    m_deferred = QVector<bool>(m_fields.size(), false);
    for (const QString &f : fields) {
        const int i = fieldIndex(f);
        Q_ASSERT_X(i >= 0 && m_fields[i].calculated, "Dataset::setDeferredCalcRule", qPrintable(m_name + QLatin1Char('.') + f));
        if (i >= 0 && m_fields[i].calculated)
            m_deferred[i] = true;
    }
    m_deferRule = std::move(rule);
    if (!m_deferRule)
        m_deferred.clear();
    dropDeferredCache();
}

// Returns a reference into the row's storage: a browse row's values live in m_store at row.stored,
// other rows hold their own values. When m_slotOf is set, a field with no slot reads as the shared
// empty value.
const QVariant &Dataset::cell(const Row &row, int field) const
{
    static const QVariant none;
    const int at = m_slotOf.isEmpty() ? field : m_slotOf[field];
    if (at < 0)
        return none;
    return row.stored >= 0 ? m_store.row(row.stored)[at] : row.values[at];
}

// Runs the deferred rule for one whole row and caches the result, keyed by row and m_generation.
// Several deferred fields of one row thus cost one run, and any open or close makes the cache
// stale. The returned reference holds only until another row is asked for.
const QVariant &Dataset::deferredValue(int row, int field) const
{
    DeferCache &c = m_deferCache;
    if (c.row != row || c.generation != m_generation) {
        const Row &stored = m_rows[row];
        const int n = m_fields.size();
        c.values.resize(n);
        for (int f = 0; f < n; ++f)
            c.values[f] = isDeferred(f) ? QVariant() : cell(stored, f);
        Record r(*this, c.values);
        m_deferRule(r);
        c.row = row;
        c.generation = m_generation;
    }
    return c.values[field];
}

// A new row: one null value per field, in field order.
QVector<QVariant> Dataset::emptyValues() const
{
    return QVector<QVariant>(m_fields.size());
}

// Short texts that repeat (sex, city, physician, diagnosis...) share one copy per value: a large
// list then holds far fewer strings. An open-addressing table on a cheap hash of the characters,
// as the look-up runs for most values of a long list. A column whose values hardly repeat stops
// being pooled after a sample.
class TextPool {
public:
    // open() sets this only for String and FixedChar columns. intern() turns it off once the
    // column shows too few repeats.
    bool active = false;

    // Replaces the text in `v` by an equal one seen before, or keeps it for the next.
    void intern(QVariant &v)
    {
        // Uses linear probing from the hash's place. A free place (hash 0) takes the new text. A
        // place with the same hash and equal characters hands its text to v. The table grows
        // before probing so that it stays at most half full, which leaves a free place for the
        // loop to end at.
        const QString &s = *static_cast<const QString *>(v.constData());
        const qsizetype n = s.size();
        const QChar *chars = s.constData();
        const quint32 h = hashOf(chars, n);
        if ((m_count + 1) * 2 > m_hashes.size())
            grow();
        const quint32 mask = quint32(m_hashes.size() - 1);
        quint32 *hashes = m_hashes.data();
        QVariant *texts = m_texts.data();
        for (quint32 i = h & mask;; i = (i + 1) & mask) {
            const quint32 held = hashes[i];
            if (held == 0) {
                hashes[i] = h;
                texts[i] = v;
                ++m_count;
                break;
            }
            if (held == h) {
                const QString &t = *static_cast<const QString *>(texts[i].constData());
                if (t.size() == n && std::memcmp(t.constData(), chars, size_t(n) * sizeof(QChar)) == 0) {
                    textIn(v) = t; // the text alone changes hands
                    ++m_hits;
                    break;
                }
            }
        }
        // After exactly 4096 look-ups, a column with more than 1024 misses stops pooling and frees
        // its table. Texts already shared stay shared. A column that passes this single check
        // keeps pooling for the rest of the read.
        if (++m_lookups == 4096 && m_lookups - m_hits > m_lookups / 4) {
            active = false;
            m_hashes = QVector<quint32>();
            m_texts = QVector<QVariant>();
        }
    }

private:
    // The length and at most the first and last eight characters, read as four words: enough to
    // tell the texts of a column apart; equal hashes are compared in full. Never 0 (a free place).
    static quint32 hashOf(const QChar *chars, qsizetype n)
    {
        auto mix = [](quint64 x) {
            x ^= x >> 33;
            x *= 0xff51afd7ed558ccdULL;
            x ^= x >> 33;
            return x;
        };
        // The seed depends on the length, so texts whose sampled characters are equal but whose
        // lengths differ still hash apart.
        quint64 h = 0x9e3779b97f4a7c15ULL * quint64(n + 1);
        // For eight or more characters, the first eight and the last eight are read as four 64-bit
        // words; they overlap below sixteen characters. A 10-character text reads characters 0 to
        // 7 and 2 to 9.
        if (n >= 8) {
            quint64 w[4];
            std::memcpy(w, chars, 16);
            std::memcpy(w + 2, chars + n - 8, 16);
            h = mix(h ^ w[0]) + mix(w[1] ^ 0x2545f4914f6cdd1dULL) + mix(w[2] + 0x632be59bd9b4e019ULL) + mix(w[3] ^ h);
        } else {
            // Shorter texts are folded in one character at a time.
            for (qsizetype i = 0; i < n; ++i)
                h = (h ^ chars[i].unicode()) * 0x100000001b3ULL;
        }
        h = mix(h);
        // Setting the low bit makes 0 impossible, and 0 marks a free place in the table.
        return quint32(h ^ (h >> 32)) | 1;
    }

    void grow()
    {
        // Doubles the table, to at least 64 places, and reinserts each held hash and text by
        // linear probing. Sizes stay powers of two, so masking with size-1 wraps the index.
        const QVector<quint32> hashes = std::exchange(m_hashes, QVector<quint32>(qMax(64, int(m_hashes.size()) * 2), 0));
        const QVector<QVariant> texts = std::exchange(m_texts, QVector<QVariant>(m_hashes.size()));
        const quint32 mask = quint32(m_hashes.size() - 1);
        for (int k = 0; k < hashes.size(); ++k) {
            if (hashes[k] == 0)
                continue;
            quint32 i = hashes[k] & mask;
            while (m_hashes[i] != 0)
                i = (i + 1) & mask;
            m_hashes[i] = hashes[k];
            m_texts[i] = texts[k];
        }
    }

    QVector<quint32> m_hashes;
    QVector<QVariant> m_texts;
    int m_count = 0;
    int m_lookups = 0;
    int m_hits = 0;
};

// ---------------------------------------------------------------- RowStore

void RowStore::reset(int width)
{
    // Drops all rows and sets how many values each following row holds.
    clear();
    m_width = width;
}

// Values are built in place in raw blocks, so their destructors run here by hand before the blocks
// are freed. An unshared value with no type, or holding a qlonglong, a double or an int, skips the
// destructor.
void RowStore::clear()
{
    // Numbers and empty values hold nothing to release.
    const QtPrivate::QMetaTypeInterface *const plain[] = {QMetaType::fromType<qlonglong>().iface(),
                                                         QMetaType::fromType<double>().iface(),
                                                         QMetaType::fromType<int>().iface()};
    for (int k = 0; k < m_count; ++k) {
        QVariant *values = row(k);
        for (int c = 0; c < m_width; ++c) {
            const QVariant::Private &d = values[c].data_ptr();
            if (!d.is_shared) {
                const QtPrivate::QMetaTypeInterface *type = d.typeInterface();
                if (!type || type == plain[0] || type == plain[1] || type == plain[2])
                    continue;
            }
            values[c].~QVariant();
        }
    }
    for (QVariant *block : m_blocks)
        ::operator delete(static_cast<void *>(block));
    m_blocks.clear();
    m_count = 0;
}

// Returns storage for the next row without building it: the caller must construct all m_width
// values in it before the row is read or cleared. A new block of RowsPerBlock rows is allocated
// when the last one is full. Width 0 still allocates one value per row.
QVariant *RowStore::appendUninitialised()
{
    if (size_t(m_count) == m_blocks.size() * RowsPerBlock)
        m_blocks.push_back(static_cast<QVariant *>(::operator new(sizeof(QVariant) * RowsPerBlock * size_t(qMax(m_width, 1)))));
    return row(m_count++);
}

void Dataset::setState(DatasetState s)
{
    // stateChanged is emitted only on a real change and only while controls are enabled;
    // enableControls() sends it later.
    if (m_state == s)
        return;
    m_state = s;
    if (!m_controlsDisabled)
        emit stateChanged();
}

// A value as read, made the field's: nulls become the empty value, a value already of the
// field's type stays as it is, fixed-width text loses its padding, date-times in canonical text
// are packed, anything else goes through convert(). Repeated texts are then pooled.
void Dataset::settle(QVariant &v, const FieldDef &def, TextPool &pool) const
{
    const QVariant::Private &d = v.data_ptr();
    // A null that still carries a type is replaced by a typeless QVariant. RowStore::clear() skips
    // destroying typeless values.
    if (d.is_null) {
        if (d.packedType)
            v = QVariant();
        return;
    }
    static const QMetaType text = QMetaType::fromType<QString>();
    switch (def.type) {
    case FieldType::String:
    case FieldType::Memo:
        // Text is kept as it came; only a value that is not text goes through convert().
        if (!holdsType(v, text))
            v = convert(std::move(v), def);
        break;
    case FieldType::FixedChar:
        if (holdsType(v, text))
            cutTrailingBlanks(textIn(v));
        else
            v = convert(std::move(v), def);
        break;
    case FieldType::LargeInt:
        if (!holdsType(v, QMetaType::fromType<qlonglong>()))
            v = convert(std::move(v), def);
        break;
    case FieldType::Integer:
        // An Integer field keeps a 64-bit value as read, as convert() does.
        if (!holdsType(v, QMetaType::fromType<qlonglong>()) && !holdsType(v, QMetaType::fromType<int>()))
            v = convert(std::move(v), def);
        break;
    case FieldType::Float:
    case FieldType::Currency:
        if (!holdsType(v, QMetaType::fromType<double>()))
            v = convert(std::move(v), def);
        break;
    case FieldType::DateTime:
        // Canonical date-time text is packed here at once. Other forms, including text that
        // packCanonical refuses, go through convert().
        if (holdsType(v, text)) {
            if (const qint64 p = packCanonical(*static_cast<const QString *>(v.constData()))) {
                v = QVariant(p);
                break;
            }
        }
        v = convert(std::move(v), def);
        break;
    default:
        v = convert(std::move(v), def);
    }
    // Pooling runs after conversion, so it sees the final trimmed text: "M   " from a padded
    // column and "M" share one copy.
    if (pool.active && holdsType(v, text))
        pool.intern(v);
}

// Loads all rows. It clears earlier state, runs the translated SQL with the filter's bound values,
// maps the result columns onto fields, and reads rows up to m_rowLimit (0 means no limit).
// Calculation rules run on each row as it is read. A memory dataset skips the query and opens with
// no rows; opening a dataset that is already open does nothing.
Result Dataset::open()
{
    if (isOpen())
        return Result::success();
    m_rows.clear();
    m_store.clear();
    m_deleted.clear();
    m_buffer.clear();
    m_current = -1;
    m_slotOf.clear();
    dropDeferredCache();

    if (m_kind != DatasetKind::Memory) {
        if (m_db) {
            // A connection marked lost by an earlier failure is opened again here; if that fails,
            // the failure is returned as it is.
            if (Result c = m_db->ensureConnected(); !c)
                return c;
        }
        if (!m_db || !m_db->isOpen())
            return Result::failure(QStringLiteral("The database is not connected."));
        QSqlQuery q(m_db->handle());
        // Qt's PostgreSQL driver streams a forward-only result row by row, and loses it when a
        // calculated field's rule runs a query of its own meanwhile: there the rows come at once.
        q.setForwardOnly(m_db->handle().driverName() != QLatin1String("QPSQL"));
        QStringList lines = m_sql;
        // When openKeeping() limits the fields, a first line of just "SELECT *" or "SELECT t.*" is
        // rewritten to name only the kept, non-calculated fields, e.g. "SELECT t.ID, t.NAME". Any
        // other first line is left as written.
        if (!m_keepOnly.isEmpty() && !lines.isEmpty()) {
            // A query of all columns asks for the kept ones alone.
            static const QRegularExpression star(QStringLiteral("^\\s*SELECT\\s+(?:([A-Za-z_][A-Za-z0-9_]*)\\.)?\\*\\s*$"),
                                                 QRegularExpression::CaseInsensitiveOption);
            const auto m = star.match(lines[0]);
            if (m.hasMatch()) {
                const QString alias = m.captured(1).isEmpty() ? QString() : m.captured(1) + QLatin1Char('.');
                QStringList columns;
                for (int f = 0; f < m_fields.size(); ++f)
                    if (m_keepOnly.contains(f) && !m_fields[f].calculated)
                        columns << alias + m_fields[f].name;
                if (!columns.isEmpty())
                    lines[0] = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "));
            }
        }
        // The SQL lines are joined with newlines and translated for the server's dialect. The
        // final text is kept in m_lastQuery.
        const QString text = m_db->dialect().translate(lines.join(QLatin1Char('\n')));
        m_lastQuery = text;
        if (!q.prepare(text))
            return m_db->failure(q.lastError(), m_name + QStringLiteral(": "));
        // These are the values given to setSlot(), converted for the dialect and bound in
        // placeholder order.
        for (const QVariant &v : m_slotValues)
            q.addBindValue(m_db->dialect().bindValue(v));
        if (!q.exec())
            return m_db->failure(q.lastError(), m_name + QStringLiteral(": "));

        // Map the result's columns onto the fields; undeclared columns become fields of their own.
        const QSqlRecord rec = q.record();
        const int ncols = rec.count();
        QVector<int> target(ncols, -1);
        for (int c = 0; c < ncols; ++c) {
            const QString n = normaliseColumnName(rec.fieldName(c));
            int idx = m_fieldIndex.value(n, -1);
            if (idx >= 0 && m_fields[idx].calculated)
                idx = -1;
            if (idx < 0) {
                // The same name twice (SELECT *, joins): the first wins, like the toolkit did.
                bool taken = false;
                for (int p = 0; p < c; ++p)
                    if (target[p] >= 0 && m_fields[target[p]].name.toUpper() == n)
                        taken = true;
                if (taken)
                    continue;
                // An undeclared column becomes a field typed from what the driver reports:
                // date-time, LargeInt for Int or LongLong, Float, Blob, FixedChar for a padded
                // server column, and String for anything else.
                FieldDef def;
                def.name = n;
                const int mt = rec.field(c).metaType().id();
                def.type = mt == QMetaType::QDateTime ? FieldType::DateTime
                         : (mt == QMetaType::Int || mt == QMetaType::LongLong) ? FieldType::LargeInt
                         : mt == QMetaType::Double ? FieldType::Float
                         : mt == QMetaType::QByteArray ? FieldType::Blob
                         : isFixedCharColumn(rec.field(c), m_db->handle().driverName()) ? FieldType::FixedChar
                                                       : FieldType::String;
                idx = m_fields.size();
                m_fieldIndex.insert(n, idx);
                m_fields << def;
            }
            target[c] = idx;
        }
        // Every declared field that is not calculated must appear in the result, except the fields
        // openKeeping() left out. A missing one fails the open and names the field.
        for (int f = 0; f < m_fields.size(); ++f) {
            if (m_fields[f].calculated || target.contains(f) || (!m_keepOnly.isEmpty() && !m_keepOnly.contains(f)))
                continue;
            return Result::failure(QStringLiteral("%1: the query returns no column %2.").arg(m_name, m_fields[f].name));
        }
        // Columns whose fields are not kept are then not read at all.
        if (!m_keepOnly.isEmpty())
            for (int c = 0; c < ncols; ++c)
                if (target[c] >= 0 && !m_keepOnly.contains(target[c]))
                    target[c] = -1;

        const int nfields = m_fields.size();
        const FieldDef *fieldsData = m_fields.constData();
        // A browse query holds in each row only what is read: the kept fields of openKeeping and
        // no deferred calculated field.
        int nstored = nfields;
        // Browse rows hold only the slots they need, and m_slotOf maps each field to its slot or
        // to -1. With fields A, B, C and only A and C kept, m_slotOf is [0, -1, 1], and B reads as
        // empty.
        if (m_kind == DatasetKind::Browse && (!m_keepOnly.isEmpty() || !m_deferred.isEmpty())) {
            m_slotOf = QVector<int>(nfields, -1);
            nstored = 0;
            for (int f = 0; f < nfields; ++f) {
                const bool held = fieldsData[f].calculated ? !isDeferred(f)
                                                           : m_keepOnly.isEmpty() || m_keepOnly.contains(f);
                if (held)
                    m_slotOf[f] = nstored++;
            }
        }
        const int *rowSlots = slotMap();
        // Each column's place in the row.
        QVector<int> place(ncols, -1);
        // place[c] is where column c's value lands in a row, or -1 when the column is not read.
        for (int c = 0; c < ncols; ++c)
            if (target[c] >= 0)
                place[c] = rowSlots ? rowSlots[target[c]] : target[c];
        // Repeated texts of a column share one copy (see TextPool).
        QVector<TextPool> pools(ncols);
        // Only String and FixedChar columns are pooled; Memo texts are not.
        for (int c = 0; c < ncols; ++c)
            if (target[c] >= 0)
                pools[c].active = fieldsData[target[c]].type == FieldType::FixedChar
                    || fieldsData[target[c]].type == FieldType::String;
        // Only the columns that are held, with their field and place.
        struct Column {
            int column;
            int at;
            const FieldDef *def;
            TextPool *pool;
        };
        QVector<Column> read;
        // A server's fixed-width column read into a text field loses its padding as a fixed-char
        // field's does (the field is read as one; `padded` holds those copies for the loop).
        QVector<FieldDef> padded;
        // The reserve is needed because read keeps pointers into padded. padded must never
        // reallocate while it fills, and ncols is the most it can hold.
        padded.reserve(ncols);
        const QString driver = m_db->handle().driverName();
        for (int c = 0; c < ncols; ++c)
            if (place[c] >= 0) {
                const FieldDef *def = fieldsData + target[c];
                if (def->type == FieldType::String && isFixedCharColumn(rec.field(c), driver)) {
                    padded.push_back(*def);
                    padded.back().type = FieldType::FixedChar;
                    def = &padded.back();
                }
                read.push_back({c, place[c], def, pools.data() + c});
            }
        if (m_kind == DatasetKind::Browse) {
            // Each row's values are built in place in the store, slot by slot: a column's value
            // straight from the query, an unread slot empty.
            QVector<const Column *> bySlot(nstored, nullptr);
            // bySlot gives, for each slot, the column that fills it. The row loop then walks the
            // slots in order and constructs each exactly once, as appendUninitialised() requires.
            for (const Column &col : read)
                bySlot[col.at] = &col;
            const Column *const *plan = bySlot.constData();
            m_store.reset(nstored);
            while ((m_rowLimit == 0 || m_rows.size() < m_rowLimit) && q.next()) {
                QVariant *out = m_store.appendUninitialised();
                for (int at = 0; at < nstored; ++at) {
                    const Column *col = plan[at];
                    if (!col) {
                        new (out + at) QVariant();
                        continue;
                    }
                    // The value is constructed in place from the query and then settled where it
                    // lies.
                    settle(*new (out + at) QVariant(q.value(col->column)), *col->def, *col->pool);
                }
                // Only m_calc runs here; deferred fields wait for deferredValue().
                if (m_calc) {
                    Record r(*this, out, nstored, rowSlots);
                    m_calc(r);
                }
                Row row;
                // A browse row records its index in the store instead of holding values.
                row.stored = m_store.size() - 1;
                m_rows.push_back(std::move(row));
            }
        } else {
            // Editable queries and memory tables compute their deferred fields as each row is read.
            const Column *readBegin = read.constData(), *readEnd = readBegin + read.size();
            const bool deferredNow = bool(m_deferRule);
            while ((m_rowLimit == 0 || m_rows.size() < m_rowLimit) && q.next()) {
                Row row;
                row.values.resize(nstored);
                QVariant *out = row.values.data();
                for (const Column *col = readBegin; col != readEnd; ++col)
                    settle(out[col->at] = q.value(col->column), *col->def, *col->pool);
                // The calculated fields of a new row are empty already.
                if (m_calc || deferredNow) {
                    Record r(*this, row.values, rowSlots);
                    if (m_calc)
                        m_calc(r);
                    if (deferredNow)
                        m_deferRule(r);
                }
                m_rows.push_back(std::move(row));
            }
        }
        // An error raised while fetching rows fails the open.
        if (q.lastError().isValid() && q.lastError().type() != QSqlError::NoError)
            return m_db->failure(q.lastError(), m_name + QStringLiteral(": "));
    }

    // An opened dataset starts at the first row, or at -1 when empty, with bof set. The new
    // m_generation makes any deferred values cached before stale.
    m_state = DatasetState::Browse;
    ++m_generation;
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.isEmpty();
    if (!m_indexFields.isEmpty())
        rebuildIndex();
    // While controls are disabled these signals are held back, and enableControls() sends them
    // later.
    if (!m_controlsDisabled) {
        emit opened();
        emit stateChanged();
        emit currentChanged(m_current);
    }
    return Result::success();
}

// Opens with only the named fields read; unknown names are ignored. m_keepOnly lasts only for this
// open, but the slot map it produced stays until the next close or open.
Result Dataset::openKeeping(const QStringList &fields)
{
    close();
    for (const QString &f : fields)
        if (fieldIndex(f) >= 0)
            m_keepOnly.insert(fieldIndex(f));
    Result r = open();
    m_keepOnly.clear();
    return r;
}

// Reopens with a new filter clause. setSlot's placeholder check applies, and if it fails the
// dataset stays closed.
Result Dataset::openEmpty(const QString &clause)
{
    close();
    Result r = setSlot(clause);
    if (!r)
        return r;
    return open();
}

void Dataset::close()
{
    // Rows, store, pending deletions and the edit buffer are all released, so any changes not
    // applied are lost. The new m_generation makes the deferred cache stale.
    if (!isOpen())
        return;
    m_rows.clear();
    m_store.clear();
    m_deleted.clear();
    m_buffer.clear();
    m_slotOf.clear();
    dropDeferredCache();
    m_current = -1;
    m_eof = m_bof = true;
    m_state = DatasetState::Inactive;
    ++m_generation;
    if (!m_controlsDisabled) {
        emit closed();
        emit stateChanged();
    }
}

void Dataset::enableControls()
{
    // Calls nest: only the call that brings the count back to zero sends the held-back signals
    // again, and calls beyond that are ignored.
    if (m_controlsDisabled > 0 && --m_controlsDisabled == 0) {
        emit isOpen() ? opened() : closed();
        emit stateChanged();
        emit currentChanged(m_current);
    }
}

// ---------------------------------------------------------------- navigation

bool Dataset::setCurrentRow(int row)
{
    // Moving away from a row being edited or inserted posts it first. If post() fails, for example
    // on text that is too long, the move is refused and the row stays current.
    if (row < 0 || row >= m_rows.size())
        return false;
    if (m_state == DatasetState::Edit || m_state == DatasetState::Insert) {
        if (row == m_current)
            return true;
        if (!post())
            return false;
    }
    m_current = row;
    m_eof = m_bof = false;
    if (!m_controlsDisabled)
        emit currentChanged(m_current);
    return true;
}

bool Dataset::first()
{
    if (m_rows.isEmpty()) {
        m_eof = m_bof = true;
        return false;
    }
    // first() and last() set bof or eof after the move, because setCurrentRow() clears both.
    const bool ok = setCurrentRow(0);
    m_bof = true;
    return ok;
}

bool Dataset::last()
{
    if (m_rows.isEmpty()) {
        m_eof = m_bof = true;
        return false;
    }
    const bool ok = setCurrentRow(m_rows.size() - 1);
    m_eof = true;
    return ok;
}

bool Dataset::next()
{
    // At the last row, next() leaves the current row where it is and sets eof. prior() likewise
    // sets bof at row 0.
    if (m_current + 1 < m_rows.size())
        return setCurrentRow(m_current + 1);
    m_eof = true;
    return false;
}

bool Dataset::prior()
{
    if (m_current > 0)
        return setCurrentRow(m_current - 1);
    m_bof = true;
    return false;
}

// Searches row by row for the first row whose named fields all equal the values under sameValue;
// packed date-times are unpacked before comparing. An unknown field name or no match gives -1. A
// value the list lacks counts as null.
int Dataset::find(const QStringList &fields, const QVariantList &values) const
{
    QVector<int> idx;
    for (const QString &f : fields) {
        const int i = fieldIndex(f);
        if (i < 0)
            return -1;
        idx << i;
    }
    for (int r = 0; r < m_rows.size(); ++r) {
        bool match = true;
        for (int k = 0; k < idx.size() && match; ++k)
            match = sameValue(materialise(heldValue(r, idx[k]), m_fields[idx[k]].type), values.value(k));
        if (match)
            return r;
    }
    return -1;
}

bool Dataset::locate(const QStringList &fields, const QVariantList &values)
{
    const int r = find(fields, values);
    if (r < 0)
        return false;
    // Like setCurrentRow(), this may post an edit in progress before moving.
    return setCurrentRow(r);
}

void Dataset::setIndexFields(const QStringList &fields)
{
    m_indexFields = fields;
    if (isOpen())
        rebuildIndex();
}

// Sorts the rows by the index fields in turn, with nulls first and equal rows kept in their
// earlier order. Unknown names are skipped, and nothing happens unless the dataset is browsing.
// Packed date-times compare as integers, which orders them by time. Afterwards the first row is
// current.
void Dataset::rebuildIndex()
{
    QVector<int> idx;
    for (const QString &f : m_indexFields)
        if (fieldIndex(f) >= 0)
            idx << fieldIndex(f);
    if (idx.isEmpty() || m_state != DatasetState::Browse)
        return;
    dropDeferredCache();
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const Row &a, const Row &b) {
        for (int i : idx) {
            const QVariant &x = cell(a, i), &y = cell(b, i);
            if (sameValue(x, y))
                continue;
            if (x.isNull())
                return true;
            if (y.isNull())
                return false;
            return QVariant::compare(x, y) == QPartialOrdering::Less;
        }
        return false;
    });
    m_current = m_rows.isEmpty() ? -1 : 0;
    if (!m_controlsDisabled) {
        emit opened();
        emit currentChanged(m_current);
    }
}

// ---------------------------------------------------------------- values

QVariant Dataset::value(int field) const
{
    // While editing, values come from the buffer; otherwise they come from the current row. Either
    // way, packed date-times become QDateTime again. A field out of range, or no current row,
    // gives an empty value.
    if (field < 0 || field >= m_fields.size())
        return QVariant();
    const FieldType type = m_fields[field].type;
    if ((m_state == DatasetState::Edit || m_state == DatasetState::Insert) && !m_buffer.isEmpty())
        return materialise(m_buffer.value(field), type);
    if (m_current < 0 || m_current >= m_rows.size())
        return QVariant();
    return materialise(heldValue(m_current, field), type);
}

QVariant Dataset::value(const QString &field) const
{
    const int i = fieldIndex(field);
    Q_ASSERT_X(i >= 0, "Dataset::value", qPrintable(m_name + QLatin1Char('.') + field));
    return value(i);
}

QString Dataset::asString(const QString &field) const
{
    const QVariant v = value(field);
    // Date-times are shown month first with a 12-hour clock and AM/PM; other values use their
    // plain text.
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("MM/dd/yyyy hh:mm:ss AP"));
    return v.toString();
}

// Reads any row by number. The current row under edit reads from the buffer, so unposted changes
// show.
QVariant Dataset::rowValue(int row, int field) const
{
    if (row < 0 || row >= m_rows.size() || field < 0 || field >= m_fields.size())
        return QVariant();
    if (row == m_current && (m_state == DatasetState::Edit || m_state == DatasetState::Insert))
        return materialise(m_buffer.value(field), m_fields[field].type);
    return materialise(heldValue(row, field), m_fields[field].type);
}

// Like rowValue(), but packed date-times stay packed.
QVariant Dataset::rawRowValue(int row, int field) const
{
    if (row < 0 || row >= m_rows.size() || field < 0 || field >= m_fields.size())
        return QVariant();
    if (row == m_current && (m_state == DatasetState::Edit || m_state == DatasetState::Insert))
        return m_buffer.value(field);
    return heldValue(row, field);
}

// Writes into the edit buffer, starting an edit from Browse when needed. Memory tables may write
// read-only fields. Nothing reaches the row until post().
Result Dataset::setValue(const QString &name, const QVariant &v)
{
    const int i = fieldIndex(name);
    if (i < 0)
        return Result::failure(QStringLiteral("%1 has no field %2.").arg(m_name, name));
    if (m_state == DatasetState::Inactive)
        return Result::failure(QStringLiteral("%1 is not open.").arg(m_name));
    if (m_fields[i].readOnly && m_kind != DatasetKind::Memory)
        return Result::failure(QStringLiteral("The field %1 of %2 is read-only.").arg(name, m_name));
    if (m_state == DatasetState::Browse) {
        Result r = edit();
        if (!r)
            return r;
    }
    QVariant val = v;
    if (!val.isNull()) {
        const FieldDef &def = m_fields[i];
        // Trailing blanks are cut as they are for values read, so post() sees "AB " and a stored
        // "AB" as the same value.
        if (def.type == FieldType::FixedChar && val.typeId() == QMetaType::QString) {
            QString s = val.toString();
            int n = s.size();
            while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
                --n;
            s.truncate(n);
            val = s;
        } else if (def.type != FieldType::String && def.type != FieldType::FixedChar && def.type != FieldType::Memo
                   && val.typeId() == QMetaType::QString && val.toString().isEmpty()) {
            val = QVariant(); // an empty text in a number or date field is no value
        } else {
            // Other values are converted to the field's type. A DateTime field given canonical
            // text may therefore hold a packed integer, which value() unpacks.
            val = convert(val, def);
        }
    } else {
        val = QVariant();
    }
    // This indexing relies on the buffer having full width, as edit() and append() make it.
    m_buffer[i] = val;
    if (!m_controlsDisabled)
        emit rowChanged(m_current);
    return Result::success();
}

// ---------------------------------------------------------------- editing

Result Dataset::append()
{
    // Adds an empty row at the end in Insert state, posting any edit first. The row's status is
    // already Inserted, but pendingCount() leaves it out until it is posted.
    if (m_state == DatasetState::Inactive)
        return Result::failure(QStringLiteral("%1 is not open.").arg(m_name));
    if (m_kind == DatasetKind::Browse)
        return Result::failure(QStringLiteral("%1 is read-only.").arg(m_name));
    if (m_state == DatasetState::Edit || m_state == DatasetState::Insert) {
        Result r = post();
        if (!r)
            return r;
    }
    Row row;
    row.values = emptyValues();
    row.status = RowStatus::Inserted;
    m_rows.push_back(row);
    m_current = m_rows.size() - 1;
    m_eof = m_bof = false;
    m_buffer = row.values;
    setState(DatasetState::Insert);
    if (!m_controlsDisabled) {
        emit rowInserted(m_current);
        emit currentChanged(m_current);
    }
    return Result::success();
}

Result Dataset::edit()
{
    if (m_state == DatasetState::Edit || m_state == DatasetState::Insert)
        return Result::success();
    if (m_state == DatasetState::Inactive)
        return Result::failure(QStringLiteral("%1 is not open.").arg(m_name));
    if (m_kind == DatasetKind::Browse)
        return Result::failure(QStringLiteral("%1 is read-only.").arg(m_name));
    if (m_current < 0 || m_current >= m_rows.size())
        return Result::failure(QStringLiteral("%1 has no current row to edit.").arg(m_name));
    // The buffer starts as a copy of the current row's values. Browse datasets were refused above,
    // so the rows edited here always hold their own value vector.
    m_buffer = m_rows[m_current].values;
    setState(DatasetState::Edit);
    return Result::success();
}

// Only String and FixedChar fields with a known width are checked. For example, 41 characters in a
// varchar(40) field fail with the field's label.
Result Dataset::checkLengths(const QVector<QVariant> &values) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        const FieldDef &f = m_fields[i];
        if (f.calculated || f.size <= 0 || values[i].isNull())
            continue;
        if (f.type != FieldType::String && f.type != FieldType::FixedChar)
            continue;
        const int len = values[i].toString().size();
        if (len > f.size)
            return Result::failure(QStringLiteral("%1 is too long: %2 characters, but at most %3 fit.")
                                       .arg(f.label()).arg(len).arg(f.size));
    }
    return Result::success();
}

// Moves the buffer into the row. It checks lengths for editable datasets and recomputes calculated
// fields. An unchanged row becomes Modified only if a value that is not calculated really differs,
// and its values from before the edit are kept in original for the UPDATE and for cancelUpdates().
// Rows already Inserted or Modified keep their status and their first original.
Result Dataset::post()
{
    if (m_state != DatasetState::Edit && m_state != DatasetState::Insert)
        return Result::success();
    if (m_kind == DatasetKind::Editable) {
        Result r = checkLengths(m_buffer);
        if (!r)
            return r;
    }
    // The buffer holds a full-width row, so no slot map is passed.
    calculate(m_buffer.data(), int(m_buffer.size()));
    Row &row = m_rows[m_current];
    if (m_state == DatasetState::Edit && row.status == RowStatus::Unchanged) {
        bool changed = false;
        for (int i = 0; i < m_fields.size() && !changed; ++i)
            if (!m_fields[i].calculated && !sameValue(row.values[i], m_buffer[i]))
                changed = true;
        if (changed) {
            row.original = row.values;
            row.status = RowStatus::Modified;
        }
    }
    row.values = m_buffer;
    m_buffer.clear();
    setState(DatasetState::Browse);
    if (!m_controlsDisabled)
        emit rowChanged(m_current);
    return Result::success();
}

// An insert is undone by removing its row; the current row becomes the one that took its place, or
// the new last row. An edit just drops the buffer.
void Dataset::cancel()
{
    if (m_state == DatasetState::Insert) {
        const int r = m_current;
        m_rows.remove(r);
        m_buffer.clear();
        m_current = qMin(r, m_rows.size() - 1);
        m_eof = m_rows.isEmpty();
        setState(DatasetState::Browse);
        if (!m_controlsDisabled) {
            emit rowRemoved(r);
            emit currentChanged(m_current);
        }
    } else if (m_state == DatasetState::Edit) {
        m_buffer.clear();
        setState(DatasetState::Browse);
        if (!m_controlsDisabled)
            emit rowChanged(m_current);
    }
}

// An editable row that exists in the database is kept in m_deleted with its values as loaded, so
// the DELETE binds its original key. A row never saved, or a row of a memory table, is simply
// removed.
Result Dataset::deleteRow()
{
    if (m_state == DatasetState::Inactive)
        return Result::failure(QStringLiteral("%1 is not open.").arg(m_name));
    if (m_kind == DatasetKind::Browse)
        return Result::failure(QStringLiteral("%1 is read-only.").arg(m_name));
    if (m_state == DatasetState::Insert) {
        cancel();
        return Result::success();
    }
    if (m_state == DatasetState::Edit)
        cancel();
    if (m_current < 0 || m_current >= m_rows.size())
        return Result::failure(QStringLiteral("%1 has no current row to delete.").arg(m_name));
    const int r = m_current;
    if (m_kind == DatasetKind::Editable && m_rows[r].status != RowStatus::Inserted) {
        Row gone = m_rows[r];
        if (gone.status == RowStatus::Modified)
            gone.values = gone.original;
        m_deleted.push_back(gone);
    }
    m_rows.remove(r);
    m_current = qMin(r, m_rows.size() - 1);
    m_eof = m_rows.isEmpty();
    if (!m_controlsDisabled) {
        emit rowRemoved(r);
        emit currentChanged(m_current);
    }
    return Result::success();
}

void Dataset::recalculate()
{
    // Does nothing without an m_calc rule. Otherwise it reruns the calculation on every row, in
    // the layout each row is stored in.
    if (!m_calc)
        return;
    dropDeferredCache();
    for (Row &row : m_rows)
        calculate(valuesOf(row), widthOf(row), slotMap());
    if (!m_controlsDisabled)
        emit opened();
}

// ---------------------------------------------------------------- cached updates

bool Dataset::hasPendingUpdates() const
{
    return pendingCount() > 0;
}

// Counts the deleted rows plus every row that is not Unchanged. A row in Insert state already has
// status Inserted but is not posted yet, so it is taken off the count.
int Dataset::pendingCount() const
{
    int n = m_deleted.size();
    for (const Row &r : m_rows)
        if (r.status != RowStatus::Unchanged)
            ++n;
    if (m_state == DatasetState::Insert)
        --n; // the row being inserted is not posted yet
    return qMax(0, n);
}

// Returns to the rows as loaded. Inserted rows are removed, walking backwards so the indexes stay
// valid, and modified rows get their originals back. Deleted rows are appended at the end, not put
// back in their old places.
void Dataset::cancelUpdates()
{
    if (m_state == DatasetState::Edit || m_state == DatasetState::Insert)
        cancel();
    for (int i = m_rows.size() - 1; i >= 0; --i) {
        Row &r = m_rows[i];
        if (r.status == RowStatus::Inserted) {
            m_rows.remove(i);
        } else if (r.status == RowStatus::Modified) {
            r.values = r.original;
            r.original.clear();
            r.status = RowStatus::Unchanged;
        }
    }
    for (const Row &d : m_deleted)
        m_rows.push_back(d);
    m_deleted.clear();
    m_current = m_rows.isEmpty() ? -1 : qBound(0, m_current, m_rows.size() - 1);
    if (!m_controlsDisabled) {
        emit opened();
        emit currentChanged(m_current);
    }
}

static QVariant typedNull(FieldType t)
{
    // An empty value that carries the field's type, e.g. a null QDateTime. An UPDATE binds it when
    // a field is set to empty.
    return QVariant(QMetaType(metaTypeOf(t)));
}

bool Dataset::keyAssignedByDatabase() const
{
    const ColumnDef *keyColumn = Schema::column(m_updateTable, m_keyField);
    // The key counts as assigned by the database when the schema marks its column as identity, and
    // also when the schema knows no such table or column.
    return !keyColumn || keyColumn->identity;
}

// The columns an insert or update may write: fields that are not calculated, not read-only, and
// not a key the database assigns.
QStringList Dataset::writableFields() const
{
    const bool assignedKey = keyAssignedByDatabase();
    QStringList out;
    for (const FieldDef &f : m_fields)
        if ((f.name != m_keyField || !assignedKey) && !f.calculated && !f.readOnly)
            out << f.name;
    return out;
}

// For a key the database assigns, the dialect builds the insert and decides how the new key comes
// back. Otherwise this is a plain INSERT with one '?' per column, so two columns give "VALUES (?,
// ?)".
QString Dataset::insertStatement(const SqlDialect &dialect, const QStringList &columns) const
{
    if (keyAssignedByDatabase())
        return dialect.insertStatement(m_updateTable, columns, m_keyField);
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(m_updateTable, columns.join(QStringLiteral(", ")),
             QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
}

QString Dataset::updateStatement(const QStringList &columns) const
{
    // Joining with " = ?, " puts a placeholder after each column: columns A and B give "UPDATE t
    // SET A = ?, B = ? WHERE K = ?". The key is bound last.
    return QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
        .arg(m_updateTable, columns.join(QStringLiteral(" = ?, ")), m_keyField);
}

QString Dataset::deleteStatement() const
{
    return QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(m_updateTable, m_keyField);
}

// Writes all pending changes inside one transaction scope. Rows being written carry applying;
// their statuses change only in the onCommit hook. If any statement fails, the early return ends
// tx, which rolls back, and the onRollback hook clears applying and empties database-assigned keys
// given to new rows.
Result Dataset::applyUpdates()
{
    if (m_kind != DatasetKind::Editable)
        return Result::failure(QStringLiteral("%1 cannot write to the database.").arg(m_name));
    if (m_state == DatasetState::Edit || m_state == DatasetState::Insert) {
        Result r = post();
        if (!r)
            return r;
    }
    if (!hasPendingUpdates())
        return Result::success();
    if (m_db) {
        if (Result c = m_db->ensureConnected(); !c)
            return c;
    }
    if (!m_db || !m_db->isOpen())
        return Result::failure(QStringLiteral("The database is not connected; nothing was saved."));
    if (m_updateTable.isEmpty())
        return Result::failure(QStringLiteral("%1 names no table to write to.").arg(m_name));

    const SqlDialect &dialect = m_db->dialect();
    const int key = fieldIndex(m_keyField);
    if (key < 0)
        return Result::failure(QStringLiteral("%1 has no key field %2.").arg(m_name, m_keyField));
    auto failed = [&](const QString &detail) {
        return Result::failure(QStringLiteral("The changes could not be saved to %1: %2").arg(m_updateTable, detail));
    };
    // A failed statement; one that lost the connection says so, and the connection is made again
    // before the next statement.
    auto failedQuery = [&](const QSqlError &error) {
        return m_db->failure(error, QStringLiteral("The changes could not be saved to %1: ").arg(m_updateTable));
    };
    // A key the database assigns (identity) is read back after insert; any other key is written.
    const bool assignedKey = keyAssignedByDatabase();
    auto writable = [&](int i) {
        return (i != key || !assignedKey) && !m_fields[i].calculated && !m_fields[i].readOnly;
    };

    // If an outer transaction is open, this scope joins it, and the hooks run only when that outer
    // transaction ends.
    Transaction tx(*m_db);
    if (!tx.status())
        return tx.status();

    // Registered first, so that a failure part-way (the scope rolls back) restores the rows too.
    QPointer<Dataset> self(this);
    // QPointer guards the hooks, which may run after this dataset has been destroyed.
    m_db->onCommit([self] {
        if (!self)
            return;
        for (Row &row : self->m_rows) {
            if (row.applying) {
                row.applying = false;
                row.status = RowStatus::Unchanged;
                row.original.clear();
            }
        }
        QVector<Row> keep;
        for (const Row &d : self->m_deleted)
            if (!d.applying)
                keep << d;
        // Deleted rows that were written are forgotten; the others stay pending.
        self->m_deleted = keep;
    });
    m_db->onRollback([self, key, assignedKey] {
        if (!self)
            return;
        for (Row &row : self->m_rows) {
            if (assignedKey && row.applying && row.status == RowStatus::Inserted)
                row.values[key] = QVariant(); // the key never came to exist
            row.applying = false;
        }
        for (Row &d : self->m_deleted)
            d.applying = false;
        if (!self->m_controlsDisabled)
            emit self->opened();
    });

    // Deletions first, then inserts and updates in row order.
    for (Row &d : m_deleted) {
        QSqlQuery q(m_db->handle());
        q.prepare(deleteStatement());
        q.addBindValue(dialect.bindValue(d.values[key]));
        if (!q.exec())
            return failedQuery(q.lastError());
        // A deleted row is marked only after its DELETE succeeds, so the commit hook drops only
        // rows actually deleted.
        d.applying = true;
    }

    for (int r = 0; r < m_rows.size(); ++r) {
        Row &row = m_rows[r];
        if (row.status == RowStatus::Inserted && !(m_state == DatasetState::Insert && r == m_current)) {
            QStringList cols;
            QVariantList vals;
            for (int i = 0; i < m_fields.size(); ++i) {
                // Null values are left out of the INSERT, so those columns take the table's
                // default.
                if (!writable(i) || row.values[i].isNull())
                    continue;
                cols << m_fields[i].name;
                vals << dialect.bindValue(materialise(row.values[i], m_fields[i].type));
            }
            // A key the database does not assign must already be filled in by the caller.
            if (!assignedKey && row.values[key].isNull())
                return failed(QStringLiteral("the new row has no %1.").arg(m_fields[key].label()));
            QSqlQuery q(m_db->handle());
            const QString insert = insertStatement(dialect, cols);
            if (!q.prepare(insert))
                return failedQuery(q.lastError());
            for (const QVariant &v : vals)
                q.addBindValue(v);
            if (!q.exec())
                return failedQuery(q.lastError());
            // With a written key nothing comes back, so the row is done.
            if (!assignedKey) {
                row.applying = true;
                continue;
            }
            QVariant id;
            // Depending on the dialect, the new key comes back as a result row of the insert or as
            // the driver's last insert id.
            if (dialect.insertReturnsKeyAsRow()) {
                if (q.next())
                    id = q.value(0);
            } else {
                id = q.lastInsertId();
            }
            if (id.isNull())
                return failed(QStringLiteral("the database did not return the new row's %1.").arg(m_keyField));
            // The new key goes into the row now; the rollback hook empties it again if the
            // transaction does not commit.
            row.values[key] = convert(id, m_fields[key]);
            row.applying = true;
        } else if (row.status == RowStatus::Modified) {
            QStringList sets;
            QVariantList vals;
            for (int i = 0; i < m_fields.size(); ++i) {
                // Only writable fields that changed are set, so an edit that touched one field
                // updates one column. A Modified row with no such change is still marked applying
                // and becomes Unchanged at commit.
                if (!writable(i) || sameValue(row.values[i], row.original[i]))
                    continue;
                sets << m_fields[i].name;
                vals << (row.values[i].isNull() ? typedNull(m_fields[i].type)
                                                : dialect.bindValue(materialise(row.values[i], m_fields[i].type)));
            }
            row.applying = true;
            if (sets.isEmpty())
                continue;
            QSqlQuery q(m_db->handle());
            if (!q.prepare(updateStatement(sets)))
                return failedQuery(q.lastError());
            for (const QVariant &v : vals)
                q.addBindValue(v);
            // The WHERE binds the key as loaded, so a row whose key value was edited is still
            // found.
            q.addBindValue(row.original[key]);
            if (!q.exec())
                return failedQuery(q.lastError());
        }
    }

    // Inside an outer transaction this only ends the scope; the outer commit is what runs the
    // hooks.
    Result c = tx.commit();
    if (!c)
        return c;
    // Views are told to refresh here only when no outer transaction is still open.
    if (!m_db->inTransaction() && !m_controlsDisabled)
        emit opened();
    return Result::success();
}

} // namespace kiv
