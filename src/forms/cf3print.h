#pragma once

#include "result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

namespace kiv {

class DataModule;

// Preparing the CF3 for print: the one-row print record tb_CF3 from the CF3 record the window
// holds now (qry_CF3, typed values not yet stored included). Dates are split into the digits the
// form's boxes take, flags become check marks, the time of delivery goes into its AM or PM box.
class Cf3Print {
public:
    explicit Cf3Print(DataModule &dm);

    // cf3(): empties tb_CF3 and fills its one row. Nothing is stored.
    Result cf3();

    // A mark of the print record and the CF3 column it comes from.
    struct MarkSource {
        const char *source; // column of qry_CF3
        const char *mark;   // field of tb_CF3
    };
    // Every mark but the orientation pair, in the order they are set.
    static const QList<MarkSource> &marks();

    // "hh:mm AM" / "hh:mm PM" on the 12-hour clock (00:30 is "12:30 AM", 12:05 "12:05 PM");
    // `pm` tells which box it belongs in.
    static QString deliveryTimeText(const QTime &time, bool *pm);
    // The eight characters of the form's date boxes: "mmddyyyy".
    static QString dateDigits(const QDate &date);

private:
    DataModule &m_dm;
};

} // namespace kiv
