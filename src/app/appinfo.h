#pragma once

#include <QDateTime>
#include <QString>

namespace kiv {

// The program's build identity.
QString buildStamp();
// The build date compared with the version server's date by the update notifier: 19 August 2021,
// 11:00 (the stamp's digits read 10:00; the build date is one hour later).
QDateTime buildDate();

// Window titles.
QString initialMainTitle();                       // before any data is read
QString loginTitle();                             // the login dialog, with the build stamp
QString mainTitle(const QString &companyName);    // the main window once the hospital is known
QString loginFooter();                            // small text at the bottom of the login dialog

} // namespace kiv
