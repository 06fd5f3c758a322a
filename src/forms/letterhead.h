#pragma once

#include <QString>

namespace kiv {

class DataModule;

// The hospital's letterhead as the documents print it when the hospital has no picture of its
// own: its name, address and telephone from its record (SYS_COMPANYLIST, the row with ID 1),
// centred, over a rule. The drawing is an SVG made in memory and handed to the report engine as a
// data: address; it is never written to a file.
class Letterhead {
public:
    // The drawing for the hospital's record as it is now (a data: address the report engine draws).
    static QString drawing(DataModule &dm);
    // The SVG text itself (185.9 x 30 mm).
    static QString svg(const QString &name, const QString &address, const QString &phone);
};

} // namespace kiv
