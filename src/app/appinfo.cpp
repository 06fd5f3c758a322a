#include "appinfo.h"

namespace kiv {

QString buildStamp()
{
    return QStringLiteral("0819202110000");
}

QDateTime buildDate()
{
    return QDateTime(QDate(2021, 8, 19), QTime(11, 0, 0, 0));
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
