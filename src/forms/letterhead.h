#pragma once

#include <QString>

namespace kiv {

class DataModule;

// The hospital's letterhead as the documents print it when the hospital has no picture of its
// own: its name, address and telephone from its record (SYS_COMPANYLIST, the row with ID 1),
// centred, over a rule. The drawing is an SVG written to a file of this process.
class Letterhead {
public:
    // The path of the drawing for the hospital's record as it is now.
    static QString drawing(DataModule &dm);
    // The SVG text itself (185.9 x 30 mm).
    static QString svg(const QString &name, const QString &address, const QString &phone);
};

} // namespace kiv
