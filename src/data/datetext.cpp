/*
 * Turns dates and date-times into the program's fixed month/day/year screen text through the C
 * locale, and reads hand-typed dates back into a QDate. parseTypedDate accepts a separated or a
 * run-together form, widens a two-digit year only when asked, and returns an invalid date for
 * anything else rather than adjusting it.
 */
#include "datetext.h"

#include <QLocale>
#include <QRegularExpression>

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
    // Anything that is not a QDate goes through toDateTime, so canonical date-time text is read
    // here as well; without the time only its date part is shown.
    const QDateTime when = value.toDateTime();
    return withTime ? displayDateTime(when) : displayDate(when.date());
}

QDate parseTypedDate(const QString &text, bool shortYear, const QDate &today)
{
    // The backreference \2 makes the second separator repeat the first, so 3/5-2026 is refused.
    static const QRegularExpression separated(QStringLiteral("^(\\d{1,2})([/-])(\\d{1,2})\\2(\\d{4}|\\d{2})$"));
    static const QRegularExpression joined(QStringLiteral("^(\\d{2})(\\d{2})(\\d{4}|\\d{2})$"));
    const QString t = text.trimmed();
    QRegularExpressionMatch m = separated.match(t);
    QString month, day, year;
    if (m.hasMatch()) {
        month = m.captured(1);
        day = m.captured(3);
        year = m.captured(4);
    } else if (m = joined.match(t); m.hasMatch()) {
        month = m.captured(1);
        day = m.captured(2);
        year = m.captured(3);
    } else {
        return QDate();
    }
    int y = year.toInt();
    if (year.size() == 2) {
        if (!shortYear)
            return QDate();
        // Example: today in 2026 gives century 2000; "26" becomes 2026, while "47" becomes 2047,
        // past 2046, and drops to 1947.
        const int century = today.year() / 100 * 100;
        y += century;
        if (y > today.year() + 20)
            y -= 100;
    }
    // A four-digit year below 1900, such as 0325, is refused.
    if (y < 1900)
        return QDate();
    return QDate(y, month.toInt(), day.toInt()); // invalid for a day the month does not have
}

QString typedDateHint(bool mayBeEmpty)
{
    const QString how = QStringLiteral("Type the date as month/day/year, e.g. 03/05/2026, 3/5/2026 or 03052026");
    return mayBeEmpty ? how + QStringLiteral("; clear the box to leave the date empty.") : how + QLatin1Char('.');
}

} // namespace kiv
