/*
 * Builds the charges view tb_Charges for one medicine line of an admission by copying rows from
 * two datasets, brw_Charges for pharmacy sales and brw_Return for returns, and computes the footer
 * totals and their texts. ChargesExecute reopens both sources with the admission and item as
 * parameters, reopens the view and appends the sales and then the returns through appendLine,
 * which tags each row with an ORDER code. totals and isReturn read that code back, so both depend
 * on appendLine having stored it.
 */
#include "charges.h"

#include "datamodule.h"

#include <QLocale>

namespace kiv {

namespace {

// ORDER codes: "A" sorts before "B", so the index on ITEMID and ORDER puts an item's sales ahead
// of its returns.
const QString kSale = QStringLiteral("A");
const QString kReturn = QStringLiteral("B");

// One line of brw_Charges or brw_Return appended to tb_Charges.
Result appendLine(Dataset &to, const Dataset &from, const QString &dateField, const QString &order)
{
    const bool isReturn = order == kReturn;
    const FieldDef *descDef = to.field(QStringLiteral("DESCRIPTION"));
    QString description = from.asString(QStringLiteral("DESCRIPTION"));
    if (descDef && descDef->size > 0)
        description.truncate(descDef->size); // inventory descriptions are longer than the view's column
    // A return's quantity is stored negated: a return of 3 is written as -3, so summing QTY gives
    // the net quantity.
    const double qty = from.asFloat(QStringLiteral("QTY"));
    const QList<std::pair<QString, QVariant>> values{
        {QStringLiteral("ITEMID"), from.value(QStringLiteral("ITEMID"))},
        {QStringLiteral("DESCRIPTION"), description},
        {QStringLiteral("ID"), from.value(QStringLiteral("ID"))},
        {QStringLiteral("SALESDATE"), from.value(dateField)},
        {QStringLiteral("QTY"), isReturn ? -qty : qty},
        {QStringLiteral("PRICE"), from.value(QStringLiteral("PRICE"))},
        {QStringLiteral("AMOUNT"), from.value(QStringLiteral("AMOUNT"))},
        {QStringLiteral("ORDER"), order},
    };
    // Each step runs only while the previous one succeeded, the row is posted only when every
    // field was set, and the first failure is returned.
    Result r = to.append();
    for (auto it = values.begin(); r && it != values.end(); ++it)
        r = to.setValue(it->first, it->second);
    return r ? to.post() : r;
}

} // namespace

Charges::Charges(DataModule &dm) : m_dm(dm) {}

Result Charges::ChargesExecute(qint64 hospitalRecordId, const QVariant &invId, bool &shown)
{
    shown = false;
    // A null item stays null, and an SQL comparison with null matches no row, so both sources come
    // back empty for a hand-entered medicine.
    const QVariant item = invId.isNull() ? QVariant() : QVariant(invId.toLongLong());
    const QVariant refid = QVariant(double(hospitalRecordId));

    Dataset &sales = m_dm.ds(QStringLiteral("brw_Charges"));
    Result r = reopenWith(sales,
                          QStringLiteral("WHERE HIS_SALES.REFID = ? AND HIS_SALES.CANCELLED = 'N' AND INV_DESCRIPTION.ID = ?"),
                          {refid, item});
    if (!r)
        return r;
    Dataset &returns = m_dm.ds(QStringLiteral("brw_Return"));
    r = reopenWith(returns,
                   QStringLiteral("WHERE HIS_SALESRETURN.REFID = ? AND HIS_SALESRETURN.CANCELLED = 'N' AND "
                                  "INV_DESCRIPTION.ID = ?"),
                   {refid, item});
    if (!r)
        return r;

    Dataset &view = m_dm.ds(QStringLiteral("tb_Charges"));
    view.close();
    r = view.open();
    if (!r)
        return r;
    // With no sales the view is left open and empty and shown stays false, even when returns were
    // found.
    if (sales.isEmpty())
        return Result::success();

    // The controls are disabled for the bulk append and re-enabled below on both the success and
    // the failure path.
    view.disableControls();
    for (bool more = sales.first(); r && more; more = sales.next())
        r = appendLine(view, sales, QStringLiteral("SALESDATE"), kSale);
    for (bool more = returns.first(); r && more; more = returns.next())
        r = appendLine(view, returns, QStringLiteral("RETURNDATE"), kReturn);
    if (r) {
        // One item throughout: the sales first, then the returns, each in the order appended.
        view.setIndexFields({QStringLiteral("ITEMID"), QStringLiteral("ORDER")});
        view.first();
    }
    view.enableControls();
    if (!r) {
        // A failed fill closes the view, so partly appended rows are not shown.
        view.close();
        return r;
    }
    shown = true;
    return Result::success();
}

bool Charges::isReturn(const Dataset &charges, int row)
{
    // The code is trimmed, so padding around the stored value does not stop the match.
    return charges.rowValue(row, QStringLiteral("ORDER")).toString().trimmed() == kReturn;
}

ChargesTotals Charges::totals(const Dataset &charges)
{
    ChargesTotals t;
    if (!charges.isOpen())
        return t;
    const int qty = charges.fieldIndex(QStringLiteral("QTY"));
    const int amount = charges.fieldIndex(QStringLiteral("AMOUNT"));
    // A sale of 5 for 50 and a return stored as -2 for 20 give qty 5 + (-2) = 3 and amount 50 - 20
    // = 30.
    for (int r = 0; r < charges.recordCount(); ++r) {
        // Quantities of returns are stored negated already; their amounts are stored as they were
        // charged and are deducted here.
        t.qty += charges.rowValue(r, qty).toDouble();
        const double a = charges.rowValue(r, amount).toDouble();
        t.amount += isReturn(charges, r) ? -a : a;
    }
    return t;
}

QString Charges::qtyText(double qty)
{
    // Rounds to a whole number, then formats with US grouping: 1234.6 becomes "1,235".
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(qRound64(qty));
}

QString Charges::moneyText(double amount)
{
    // Two decimals with US grouping: 1234.5 becomes "1,234.50".
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(amount, 'f', 2);
}

} // namespace kiv
