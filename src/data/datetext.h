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

// Reading a date typed by hand, month/day/year as the program shows it: with "/" or "-" between
// the parts (03/05/2026, 3/5/2026, 3-5-2026) or without separators (03052026). A two-digit year
// (3/5/26, 030526) is read only where `shortYear` allows it, as the year of that century that is
// at most twenty years after `today`'s. Anything else, or a day the month does not have, reads as
// an invalid date: typed text is never turned into another date.
QDate parseTypedDate(const QString &text, bool shortYear, const QDate &today = QDate::currentDate());
// How to type a date, for the editor's tool tip and messages (and how to leave it empty).
QString typedDateHint(bool mayBeEmpty = true);

} // namespace kiv
