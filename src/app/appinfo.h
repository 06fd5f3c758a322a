#pragma once

#include <QDateTime>
#include <QString>

namespace kiv {

// The program's build identity.
QString buildStamp();
// The build date compared with the version server's date by the update notifier, in local time
// to the second. It comes from the build (KIV_BUILD_DATE in src/app/CMakeLists.txt): the moment
// the program's sources were last built, or the date a release publishes on the version service.
QDateTime buildDate();

// Window titles.
QString initialMainTitle();                       // before any data is read
QString loginTitle();                             // the login dialog, with the build stamp
QString mainTitle(const QString &companyName);    // the main window once the hospital is known
QString loginFooter();                            // small text at the bottom of the login dialog

} // namespace kiv
