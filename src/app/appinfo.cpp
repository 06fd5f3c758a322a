/*
 * Supplies the fixed build stamp, the parsed build date and the window title texts. Only the login
 * and main titles carry buildStamp(), and mainTitle puts the given company name in front.
 */
#include "appinfo.h"

namespace kiv {

QString buildStamp()
{
    return QStringLiteral("0819202110000");
}

// In the file the build writes (src/app/builddate.cmake).
const char *buildDateText();

QDateTime buildDate()
{
    // This is parsed once, on the first call, and kept. If the generated text does not match the
    // format, every call returns the same invalid QDateTime.
    static const QDateTime date =
        QDateTime::fromString(QLatin1String(buildDateText()), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return date;
}

QString initialMainTitle()
{
    return QStringLiteral("KIV - CF4 V2.02");
}

QString loginTitle()
{
    return QStringLiteral("Sorwen CF4 Template V1.02 ") + buildStamp();
}

QString mainTitle(const QString &companyName)
{
    return companyName + QStringLiteral(" Sorwen CF4 Template V1.02 Build ") + buildStamp();
}

QString loginFooter()
{
    return QStringLiteral("Sorwen CF4 Template v1.0.1");
}

} // namespace kiv
