#include "appinfo.h"

namespace kiv {
QString buildStamp()
{
    return QStringLiteral("0819202110000");
}
} // namespace kiv
