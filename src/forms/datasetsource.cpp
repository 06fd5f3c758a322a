/*
 * Presents a Dataset to the report engine as a DataSource. A closed dataset reports no rows and
 * row 0 as current. An optional list of field names, upper-cased at construction, limits which
 * fields templates can see. Each value passes through displayText to become the printed string.
 */
#include "datasetsource.h"

#include "dataset.h"
#include "datetext.h"

#include <QDateTime>

namespace kiv {

DatasetSource::DatasetSource(const Dataset &dataset, QStringList fields) : m_ds(dataset)
{
    // Names are upper-cased here so that hasField can match them against field.toUpper() without
    // regard to case.
    for (const QString &f : fields)
        m_fields << f.toUpper();
}

int DatasetSource::rowCount() const
{
    return m_ds.isOpen() ? m_ds.recordCount() : 0;
}

int DatasetSource::currentRow() const
{
    // A dataset with no current row (a negative row) is reported as row 0.
    return m_ds.isOpen() ? qMax(0, m_ds.currentRow()) : 0;
}

bool DatasetSource::hasField(const QString &field) const
{
    // The allowed-name check runs first. A listed name that the dataset does not have still
    // returns false from the field lookup.
    if (!m_fields.isEmpty() && !m_fields.contains(field.toUpper()))
        return false;
    return m_ds.fieldIndex(field) >= 0;
}

QString DatasetSource::text(int row, const QString &field) const
{
    if (!m_ds.isOpen() || !hasField(field))
        return QString();
    return displayText(m_ds.rowValue(row, m_ds.fieldIndex(field)));
}

QString DatasetSource::displayText(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A time of exactly midnight prints only the date. A value at 14:30 prints its date
        // followed by "02:30 PM".
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QLatin1String(kDisplayDateFormat));
        return dt.toString(QStringLiteral("MM/dd/yyyy hh:mm AP"));
    }
    case QMetaType::QDate:
        return value.toDate().toString(QLatin1String(kDisplayDateFormat));
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits in 'g' form drop trailing zeros: 2.50 prints "2.5" and 3.0
        // prints "3".
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

} // namespace kiv
