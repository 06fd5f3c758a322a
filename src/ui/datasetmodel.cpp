/*
 * Presents a Dataset as a flat Qt table model. Its rows are the dataset's records, and its columns
 * are fields picked by name and resolved once to field indexes. The constructor wires the
 * dataset's signals: opening or closing resets the whole model, a changed row repaints its cells,
 * and inserted or removed rows are announced with the matching begin/end calls. data() asks the
 * window's role hook first, then reads the value by cached field index and applies the column's
 * formatter for display.
 */
#include "datasetmodel.h"

namespace kiv {

DatasetModel::DatasetModel(Dataset *dataset, QObject *parent) : QAbstractTableModel(parent), m_ds(dataset)
{
    connect(dataset, &Dataset::opened, this, &DatasetModel::resetAll);
    connect(dataset, &Dataset::closed, this, &DatasetModel::resetAll);
    connect(dataset, &Dataset::rowChanged, this, [this](int row) {
        // Rows at or past the cached count are ignored, since views have not been told they exist.
        if (row >= 0 && row < m_rows)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(dataset, &Dataset::rowInserted, this, [this](int row) {
        // m_rows is refreshed between the begin and end calls, so views see the new count only
        // once the insert is announced; removal below works the same way.
        beginInsertRows({}, row, row);
        m_rows = m_ds->recordCount();
        endInsertRows();
    });
    connect(dataset, &Dataset::rowRemoved, this, [this](int row) {
        beginRemoveRows({}, row, row);
        m_rows = m_ds->recordCount();
        endRemoveRows();
    });
    m_rows = dataset->recordCount();
}

void DatasetModel::setColumns(const QList<Column> &columns)
{
    beginResetModel();
    m_columns = columns;
    // The field of each column is looked up again, so the cached indexes always match the current
    // column list.
    m_fieldIdx.clear();
    for (const Column &c : m_columns)
        m_fieldIdx << m_ds->fieldIndex(c.field);
    endResetModel();
}

void DatasetModel::resetAll()
{
    beginResetModel();
    // m_ds is a QPointer, so it becomes null if the dataset is destroyed; the model then shows no
    // rows and every column's index is -1.
    m_rows = m_ds ? m_ds->recordCount() : 0;
    m_fieldIdx.clear();
    for (const Column &c : m_columns)
        m_fieldIdx << (m_ds ? m_ds->fieldIndex(c.field) : -1);
    endResetModel();
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns.size();
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    if (!m_ds || !index.isValid() || index.row() >= m_rows || index.column() >= m_columns.size())
        return {};
    if (m_hook) {
        const QVariant v = m_hook(index.row(), index.column(), role);
        if (v.isValid())
            return v;
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    // value() with a default of -1 covers a column whose index was never cached.
    const QVariant v = m_ds->rowValue(index.row(), m_fieldIdx.value(index.column(), -1));
    if (role == Qt::DisplayRole && m_columns[index.column()].format)
        return m_columns[index.column()].format(v);
    return v;
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_columns.size())
        return m_columns[section].caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace kiv
