#pragma once

#include <QString>

namespace kiv {
// The program's build identity.
QString buildStamp();
} // namespace kiv
