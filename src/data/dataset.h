#pragma once

#include "result.h"
#include "sqldialect.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <vector>

namespace kiv {

class Database;
class Dataset;
class TextPool;

enum class FieldType {
    String,    // varying text
    FixedChar, // fixed-width text: trailing blanks removed when read
    Memo,      // long text
    Integer,
    LargeInt,
    Float,
    Currency,
    DateTime,
    Date,
    Boolean,
    Blob,
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;             // characters for text fields; 0 = no limit
    bool calculated = false;  // filled by the dataset's calculation rule
    bool readOnly = false;    // never written back (joined or computed columns, keys)
    QString caption;          // how the field is named in messages; the name when empty

    QString label() const { return caption.isEmpty() ? name : caption; }
};

// Parses a compact field list: "ID:int64 ro, NAME:char(60), NOTES:varchar(255), NOW:datetime,
// ISDOCTOR:bool calc". Types: char(n) varchar(n)/string(n) memo int int64 float currency datetime
// date bool blob. Flags: ro (read-only), calc (calculated).
QList<FieldDef> parseFields(const QString &spec);

enum class DatasetKind { Editable, Browse, Memory };
enum class DatasetState { Inactive, Browse, Edit, Insert };

// The values of one row, for calculation rules. A row read in compact form holds only some fields
// (see Dataset::openKeeping and Dataset::setDeferredCalcRule); `slotMap` then gives each field's
// position in `values` (-1: not held, reads as null, writes are dropped).
class Record {
public:
    Record(const Dataset &ds, QVector<QVariant> &values, const int *slotMap = nullptr)
        : Record(ds, values.data(), int(values.size()), slotMap)
    {
    }
    Record(const Dataset &ds, QVariant *values, int count, const int *slotMap = nullptr)
        : m_ds(ds), m_values(values), m_count(count), m_slots(slotMap)
    {
    }
    QVariant value(const QString &field) const;
    // The value as stored: date-times read as text are kept packed (see packedDateTime), which
    // rules that only format them can use without building a date-time.
    QVariant raw(const QString &field) const;
    QString str(const QString &field) const { return raw(field).toString(); }
    bool isNull(const QString &field) const { return value(field).isNull(); }
    void set(const QString &field, const QVariant &value);
    const Dataset &dataset() const { return m_ds; }
    // By field index (Dataset::fieldIndex), for rules that run over many rows.
    const QVariant &rawAt(int field) const
    {
        const int i = m_slots ? m_slots[field] : field;
        return i >= 0 ? m_values[i] : noValue();
    }
    void setAt(int field, const QVariant &value)
    {
        const int i = m_slots ? m_slots[field] : field;
        if (i >= 0)
            m_values[i] = value;
    }

private:
    static const QVariant &noValue();
    int slotOf(int field) const { return m_slots && field >= 0 ? m_slots[field] : field; }
    const Dataset &m_ds;
    QVariant *m_values;
    int m_count;
    const int *m_slots;
};

// The rows of a browse query: read once and never edited, so their values lie side by side in
// large blocks rather than in an allocation of their own per row.
class RowStore {
public:
    RowStore() = default;
    RowStore(const RowStore &) = delete;
    RowStore &operator=(const RowStore &) = delete;
    ~RowStore() { clear(); }

    // Drops every row; later rows hold `width` values each.
    void reset(int width);
    void clear();
    // Room for one more row. Its values are not yet constructed: the caller constructs each one
    // (placement new) before anything else reads or clears the store.
    QVariant *appendUninitialised();
    QVariant *row(int k) { return m_blocks[size_t(k) / RowsPerBlock] + (size_t(k) % RowsPerBlock) * size_t(m_width); }
    const QVariant *row(int k) const
    {
        return m_blocks[size_t(k) / RowsPerBlock] + (size_t(k) % RowsPerBlock) * size_t(m_width);
    }
    int size() const { return m_count; }
    int width() const { return m_width; }

private:
    static constexpr size_t RowsPerBlock = 1024;
    std::vector<QVariant *> m_blocks;
    int m_width = 0;
    int m_count = 0;
};

// One catalogued query (or memory table): its SQL as lines with a WHERE slot, its fields, its rows
// held in memory with a current row, and, for editable queries, cached updates written back in one
// transaction.
class Dataset : public QObject {
    Q_OBJECT
public:
    using CalcRule = std::function<void(Record &)>;

    Dataset(const QString &name, DatasetKind kind, const QStringList &sql = {}, int slot = -1,
            const QList<FieldDef> &fields = {}, QObject *parent = nullptr);

    // --- Declaration
    const QString &name() const { return m_name; }
    DatasetKind kind() const { return m_kind; }
    void setDatabase(Database *db) { m_db = db; }
    Database *database() const { return m_db; }
    void setUpdateTable(const QString &table) { m_updateTable = table; }
    const QString &updateTable() const { return m_updateTable; }
    void setKeyField(const QString &key) { m_keyField = key; }
    const QString &keyField() const { return m_keyField; }
    void setCalcRule(CalcRule rule) { m_calc = std::move(rule); }
    bool hasCalcRule() const { return bool(m_calc); }
    // Calculated fields that a browse query computes when they are read rather than keeping them
    // for every row: `rule` fills them from the row's other values (it sees the row with all its
    // stored fields, these ones empty). Other kinds of dataset run it with the main rule as each
    // row is read or posted. Texts shown for a few rows of a long list cost nothing for the rest.
    void setDeferredCalcRule(const QStringList &fields, CalcRule rule);
    const QList<FieldDef> &fields() const { return m_fields; }
    int fieldIndex(const QString &name) const;
    const FieldDef *field(const QString &name) const;
    void addField(const FieldDef &def);
    // Takes type and width of every declared field that lacks them from the update table's columns.
    void fillFieldsFromSchema(const QString &table);

    // --- SQL and the WHERE slot
    const QStringList &sql() const { return m_sql; }
    int slot() const { return m_slot; }
    QString sqlText() const { return m_sql.join(QLatin1Char('\n')); }
    const QVariantList &slotValues() const { return m_slotValues; }
    // Replaces the slot line with `clause` whose '?' placeholders take `values` in order.
    // Only while closed; the clause and values stay until the next replacement.
    Result setSlot(const QString &clause, const QVariantList &values = {});
    // Replaces any SQL line (with no bound values), as an operation may do with a fixed text.
    Result setLine(int line, const QString &text);

    // --- Open and close
    Result open();
    void close();
    Result reopen() { close(); return open(); }
    // Opens keeping only the named fields' values (the others read as null): for a look-up over
    // many rows of a wide query that needs a few of its columns. A query that selects all columns
    // ("SELECT *" or "SELECT alias.*" as its first line) then asks the database for those columns
    // alone; a browse query keeps only them in each row. A later open keeps all again.
    Result openKeeping(const QStringList &fields);
    // Reads at most `rows` rows at every open (0, the default: all of them): for a query whose
    // first row alone is used, which may match many.
    void setRowLimit(int rows) { m_rowLimit = qMax(0, rows); }
    int rowLimit() const { return m_rowLimit; }
    // The SQL text last sent to the database by open (as the dialect translated it).
    const QString &lastQueryText() const { return m_lastQuery; }
    // Empty-open: a filter that matches no row ("WHERE ID = 0"), ready for append.
    Result openEmpty(const QString &clause = QStringLiteral("WHERE ID = 0"));
    bool isOpen() const { return m_state != DatasetState::Inactive; }
    // Changes each time the dataset opens or closes: lets look-up indexes over it know when to rebuild.
    quint64 generation() const { return m_generation; }
    DatasetState state() const { return m_state; }

    // --- Navigation (rows are 0-based here; recNo() is 1-based)
    int recordCount() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    int currentRow() const { return m_current; }
    int recNo() const { return m_current + 1; }
    bool first();
    bool last();
    bool next();  // false at the end (eof() then true)
    bool prior();
    bool eof() const { return m_eof || m_rows.isEmpty(); }
    bool bof() const { return m_bof || m_rows.isEmpty(); }
    bool setCurrentRow(int row);
    // Exact match on one or more fields; on success the row becomes current.
    bool locate(const QStringList &fields, const QVariantList &values);
    bool locate(const QString &field, const QVariant &value) { return locate(QStringList{field}, QVariantList{value}); }
    // Same without moving: the row index or -1.
    int find(const QStringList &fields, const QVariantList &values) const;
    // Sorts the rows of a memory table (or any open dataset) by fields, ascending.
    void setIndexFields(const QStringList &fields);

    // --- Field access on the current row (the edit buffer while editing)
    QVariant value(const QString &field) const;
    QVariant value(int field) const;
    QString asString(const QString &field) const;
    int asInt(const QString &field) const { return value(field).toInt(); }
    qint64 asLargeInt(const QString &field) const { return value(field).toLongLong(); }
    double asFloat(const QString &field) const { return value(field).toDouble(); }
    QDateTime asDateTime(const QString &field) const { return value(field).toDateTime(); }
    bool isNull(const QString &field) const { return value(field).isNull(); }
    // Writes a field; needs the edit or insert state (memory tables enter edit by themselves).
    Result setValue(const QString &field, const QVariant &value);
    Result clearValue(const QString &field) { return setValue(field, QVariant()); }

    // Any row, for grids and loops that do not move the current row.
    QVariant rowValue(int row, int field) const;
    QVariant rowValue(int row, const QString &field) const { return rowValue(row, fieldIndex(field)); }
    // The stored form (see Record::raw).
    QVariant rawRowValue(int row, int field) const;

    // --- Editing
    Result append();
    Result edit();
    // Ends the insert or edit: text longer than its field is refused, naming the field; the row
    // stays in the edit state so that nothing typed is lost.
    Result post();
    void cancel();
    // Memory tables: removes the current row. Editable queries: marks it for deletion.
    Result deleteRow();

    // --- Cached updates (editable queries)
    bool hasPendingUpdates() const;
    int pendingCount() const;
    // Writes every pending change inside one transaction (joining an outer one if open).
    // On failure nothing is written and the changes stay pending.
    Result applyUpdates();
    // Drops pending changes without writing them.
    void cancelUpdates();

    // --- The statements applyUpdates() sends (the statement dump lists them too)
    // Whether the key is assigned by the database (identity, read back after insert).
    bool keyAssignedByDatabase() const;
    // The fields an insert or update may name: not calculated, not read-only, not an assigned key.
    QStringList writableFields() const;
    QString insertStatement(const SqlDialect &dialect, const QStringList &columns) const;
    QString updateStatement(const QStringList &columns) const;
    QString deleteStatement() const;

    // Re-runs the calculation rule over every row (for example after a look-up table changed).
    void recalculate();

    // Long loops: attached grids and editors are told nothing until controls are enabled again,
    // then they re-read everything once.
    void disableControls() { ++m_controlsDisabled; }
    void enableControls();
    bool controlsDisabled() const { return m_controlsDisabled > 0; }

signals:
    void opened();
    void closed();
    void currentChanged(int row);
    void rowChanged(int row);
    void rowInserted(int row);
    void rowRemoved(int row);
    void stateChanged();

private:
    enum class RowStatus : quint8 { Unchanged, Modified, Inserted };
    struct Row {
        QVector<QVariant> values;   // editable queries and memory tables
        QVector<QVariant> original; // values as read (Modified rows)
        RowStatus status = RowStatus::Unchanged;
        bool applying = false;
        int stored = -1;            // a browse query's row: its place in m_store
    };

    QVariant convert(QVariant raw, const FieldDef &def) const;
    void settle(QVariant &value, const FieldDef &def, TextPool &pool) const;
    void calculate(QVariant *values, int count, const int *slotMap = nullptr);
    QVariant *valuesOf(Row &row) { return row.stored >= 0 ? m_store.row(row.stored) : row.values.data(); }
    int widthOf(const Row &row) const { return row.stored >= 0 ? m_store.width() : int(row.values.size()); }
    // Position of each field in a stored row; null while every field is held at its own index.
    const int *slotMap() const { return m_slotOf.isEmpty() ? nullptr : m_slotOf.constData(); }
    const QVariant &cell(const Row &row, int field) const;
    bool isDeferred(int field) const
    {
        return field < m_deferred.size() && m_deferred[field] && m_kind == DatasetKind::Browse;
    }
    const QVariant &deferredValue(int row, int field) const;
    // A stored or deferred value of a row as held (not materialised).
    const QVariant &heldValue(int row, int field) const
    {
        return isDeferred(field) ? deferredValue(row, field) : cell(m_rows[row], field);
    }
    void dropDeferredCache() const { m_deferCache.row = -1; }
    Result checkLengths(const QVector<QVariant> &values) const;
    void setState(DatasetState s);
    QVector<QVariant> emptyValues() const;
    void rebuildIndex();

    QString m_name;
    DatasetKind m_kind;
    QStringList m_sql;
    int m_slot;
    QVariantList m_slotValues;
    QList<FieldDef> m_fields;
    QHash<QString, int> m_fieldIndex;
    QString m_updateTable;
    QString m_keyField = QStringLiteral("ID");
    CalcRule m_calc;
    Database *m_db = nullptr;

    QVector<Row> m_rows;
    RowStore m_store; // the values of a browse query's rows
    QVector<Row> m_deleted;
    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;
    DatasetState m_state = DatasetState::Inactive;
    QVector<QVariant> m_buffer; // edit buffer while editing or inserting
    QStringList m_indexFields;
    int m_controlsDisabled = 0;
    quint64 m_generation = 0;
    QSet<int> m_keepOnly; // while openKeeping() opens: the fields whose values are kept
    QVector<int> m_slotOf; // field → position in a stored row (-1: not held); empty: all at their own index
    QVector<bool> m_deferred; // per field: computed on reading by m_deferRule
    CalcRule m_deferRule;
    struct DeferCache {
        int row = -1;
        quint64 generation = 0;
        QVector<QVariant> values; // the whole row with its deferred fields computed
    };
    mutable DeferCache m_deferCache; // the row whose deferred fields were read last
    QString m_lastQuery;
    int m_rowLimit = 0;
};

// Closes the dataset, fills its WHERE slot with `clause` and `values`, and opens it again.
inline Result reopenWith(Dataset &ds, const QString &clause, const QVariantList &values = {})
{
    ds.close();
    Result r = ds.setSlot(clause, values);
    return r ? ds.open() : r;
}

// While it lives, grids and editors bound to the dataset hear nothing; they re-read it once at
// the end (for long loops over the rows).
class ControlsOff {
public:
    explicit ControlsOff(Dataset &ds) : m_ds(ds) { m_ds.disableControls(); }
    ~ControlsOff() { m_ds.enableControls(); }
    ControlsOff(const ControlsOff &) = delete;
    ControlsOff &operator=(const ControlsOff &) = delete;

private:
    Dataset &m_ds;
};

// A stored date-time (QDateTime, canonical text or the packed form datasets keep) as the integer
// yyyyMMddHHmmsszzz; 0 for no value.
qint64 packedDateTime(const QVariant &stored);

// Equality as locate sees it: numbers by value, date-times by instant, text exactly.
bool sameValue(const QVariant &a, const QVariant &b);

} // namespace kiv
