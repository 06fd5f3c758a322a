#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace kiv {

// The one way the program shows a date or a date and time on screen: the claim form's own
// month/day/year with a 12-hour clock, e.g. 12/08/2026 11:13 AM. Printouts follow their forms.
inline constexpr const char kDisplayDateFormat[] = "MM/dd/yyyy";
inline constexpr const char kDisplayDateTimeFormat[] = "MM/dd/yyyy hh:mm AP";

// Empty for an invalid value. AM and PM are always in English, whatever the workstation's locale.
QString displayDate(const QDate &date);
QString displayDateTime(const QDateTime &when);
// A stored value of either kind (a date-time, a date, or a canonical date-time text); empty for null.
QString displayValue(const QVariant &value, bool withTime = true);

} // namespace kiv
