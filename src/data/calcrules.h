#pragma once

#include <QDateTime>
#include <QString>

namespace kiv::calc {

// Text forms shared by the calculated fields and the printouts.
QString mdy(const QDateTime &dt);            // "mm/dd/yyyy"
QString mdy(const QVariant &stored);         // the same from a stored value (date-time or its canonical text)
QString time12(const QDateTime &dt);         // "hh:nn AM" / "hh:nn PM"
QString money(double value);                 // two decimals with thousands separators, e.g. "1,234.50"
QString generalNumber(double value);         // 5, 2.5
QString dispositionText(int dispositionId);  // the list's disposition text for 1..9, else empty
// Upper-case address from the non-blank parts: "STREET, BARANGAY, CITY, PROVINCE".
QString address(const QString &street, const QString &barangay, const QString &city, const QString &province);

} // namespace kiv::calc
