#include "datetext.h"

#include <QLocale>

namespace kiv {

QString displayDate(const QDate &date)
{
    return date.isValid() ? QLocale::c().toString(date, QLatin1String(kDisplayDateFormat)) : QString();
}

QString displayDateTime(const QDateTime &when)
{
    return when.isValid() ? QLocale::c().toString(when, QLatin1String(kDisplayDateTimeFormat)) : QString();
}

QString displayValue(const QVariant &value, bool withTime)
{
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::QDate)
        return displayDate(value.toDate());
    const QDateTime when = value.toDateTime();
    return withTime ? displayDateTime(when) : displayDate(when.date());
}

} // namespace kiv
