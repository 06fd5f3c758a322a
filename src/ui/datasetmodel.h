#pragma once

#include "dataset.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <functional>

namespace kiv {

// Shows any dataset in a grid. Columns are fields chosen by name, each with a header caption.
// The model follows the dataset: opening, closing, edits and row moves.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString caption;
        // Optional text for the cell (dates, money); the field's value otherwise.
        std::function<QString(const QVariant &)> format;
    };

    explicit DatasetModel(Dataset *dataset, QObject *parent = nullptr);
    void setColumns(const QList<Column> &columns);
    const QList<Column> &columns() const { return m_columns; }
    Dataset *dataset() const { return m_ds; }

    // Extra roles per cell (colours, icons) supplied by the window.
    using RoleHook = std::function<QVariant(int row, int column, int role)>;
    void setRoleHook(RoleHook hook) { m_hook = std::move(hook); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void resetAll();
    QPointer<Dataset> m_ds;
    QList<Column> m_columns;
    QVector<int> m_fieldIdx;
    RoleHook m_hook;
    int m_rows = 0;
};

} // namespace kiv
