/*
 * Keeps report data sources by name, compared without case, and a simple in-memory table source;
 * names keep their first spelling and adding order, while field names and row keys are upper-cased
 * so lookups ignore case.
 */
#include "report.h"

namespace kiv::report {

void DataSources::add(const QString &name, DataSource *source)
{
    const QString key = name.toUpper();
    // Adding a name again replaces its source but keeps its first spelling and place in names().
    if (!m_sources.contains(key))
        m_names.append(name);
    m_sources.insert(key, source);
}

DataSource *DataSources::find(const QString &name) const
{
    return m_sources.value(name.toUpper(), nullptr);
}

QStringList DataSources::names() const
{
    return m_names;
}

TableSource::TableSource(QStringList fields) : m_fields(std::move(fields))
{
    for (const QString &f : std::as_const(m_fields))
        m_known.insert(f.toUpper());
}

void TableSource::addRow(const QHash<QString, QString> &values)
{
    QHash<QString, QString> row;
    row.reserve(values.size());
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QString key = it.key().toUpper();
        row.insert(key, it.value());
        // Fields seen only in rows still count for hasField.
        m_known.insert(key);
    }
    m_rows.append(std::move(row));
}

bool TableSource::hasField(const QString &field) const
{
    return m_known.contains(field.toUpper());
}

QString TableSource::text(int row, const QString &field) const
{
    // A row out of range, like an unknown field, gives empty text.
    if (row < 0 || row >= m_rows.size())
        return {};
    return m_rows.at(row).value(field.toUpper());
}

} // namespace kiv::report
