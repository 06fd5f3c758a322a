#pragma once

#include "result.h"

#include <QString>
#include <QVariant>

namespace kiv {

class DataModule;
class Dataset;

// The footer of the charges view: quantities and amounts of the sales less those of the returns.
struct ChargesTotals {
    double qty = 0;
    double amount = 0;
};

// Where the net quantity of one medicine line comes from: every pharmacy sales line of the item
// charged to the admission, then every return of it, in tb_Charges (returns with the quantity
// negated and ORDER "B"). Reads only.
class Charges {
public:
    explicit Charges(DataModule &dm);

    // Fills tb_Charges for the item `invId` (INV_DESCRIPTION.ID; null for a hand-entered medicine,
    // which has no lines) of the admission `hospitalRecordId`: the sales lines of documents that
    // are not cancelled, in document order, then the returns likewise. `shown` tells whether there
    // is anything to show: false when the item has no sales line, even if returns exist.
    Result ChargesExecute(qint64 hospitalRecordId, const QVariant &invId, bool &shown);

    // The footer of the rows now in a charges table: returns count against both totals.
    static ChargesTotals totals(const Dataset &charges);
    // The footer texts: "###,###,###0" and "###,###,##0.00".
    static QString qtyText(double qty);
    static QString moneyText(double amount);

    static bool isReturn(const Dataset &charges, int row);

private:
    DataModule &m_dm;
};

} // namespace kiv
