/*
 * Builds the admission's on-screen medicine list, tb_Drugs, from its pharmacy sales and returns,
 * then saves it, cancels rows or clears the no-medicine boxes. GenerateExecute opens the four
 * sales sources and merges library items first, then items outside the library. Each item's rows
 * are summed per INVID by sumSales into an ItemSales, whose net quantity, amount and unit cost
 * fill one screen row per item and kind. UpdateExecute writes library rows that have a drug code
 * into qry_Drugs in one transaction, reloads the record through MedicineRecord and copies this
 * session's generation date and user back onto it. DeleteMedsClick marks a stored row cancelled
 * before removing it from the screen, and NOMEDSClick runs generation and clears the boxes when
 * rows result.
 */
#include "generation.h"

#include "calcrules.h"
#include "datamodule.h"
#include "progress.h"
#include "prompter.h"

#include <QHash>
#include <cmath>

namespace kiv {

namespace {

// Short form for turning the fixed ASCII texts of this file into QString.
QString S(const char *text)
{
    return QString::fromLatin1(text);
}

// The filters of the four sales sources; the admission's ID is their one bound value. Medicine
// sales are the lines of the patient's pharmacy statement of account (SOAID 4) on charge
// documents (transaction types 1 and 2) that are not cancelled and have a quantity.
const char *const itemsClause =
    "where INV_DESCRIPTION.MEDICINECODE IS NOT NULL AND  HIS_SALES.REFID = ? AND HIS_SALES.CANCELLED = 'N' AND "
    "HIS_SALESDETAIL.SOAID = 4 AND HIS_SALESDETAIL.QTY > 0 AND HIS_SALES.TRANSTYPEID IN (1,2)";
// Returns are not limited to a positive quantity or to charge transaction types the way sales are;
// only the admission, cancellation and SOAID 4 filter them.
const char *const returnItemsClause =
    "WHERE HIS_SALESRETURN.REFID = ? AND INV_DESCRIPTION.MEDICINECODE IS NOT NULL AND HIS_SALESRETURN.CANCELLED = 'N' "
    "AND HIS_SALESRETURNDETAIL.SOAID = 4";
const char *const returnOtherClause =
    "WHERE HIS_SALESRETURN.REFID = ? AND INV_DESCRIPTION.MEDICINECODE IS NULL AND HIS_SALESRETURN.CANCELLED = 'N' AND "
    "HIS_SALESRETURNDETAIL.SOAID = 4";
// Same filter as itemsClause, but for lines whose description has no medicine code, the items
// outside the library.
const char *const otherClause =
    "where INV_DESCRIPTION.MEDICINECODE IS NULL AND  HIS_SALES.REFID = ? AND HIS_SALES.CANCELLED = 'N' AND "
    "HIS_SALESDETAIL.SOAID = 4 AND HIS_SALESDETAIL.QTY > 0 AND HIS_SALES.TRANSTYPEID IN (1,2)";

// Rounds to two decimals, half away from zero through std::round; for example 3.456 becomes
// round(345.6) = 346, then 3.46.
double cents(double value)
{
    return std::round(value * 100.0) / 100.0;
}

// A null value or one that is only blanks counts as no text, so a generic name of spaces falls
// back to the drug description.
bool hasText(const QVariant &v)
{
    return !v.isNull() && !v.toString().trimmed().isEmpty();
}

// How a stored column of the medicine record is named in messages.
QString storedName(const char *column)
{
    // Built once on first use and shared by every later call.
    static const QHash<QString, QString> names{
        {S("GENERIC"), S("the generic name")},   {S("DOSSAGE"), S("the dosage")},
        {S("FREQNAME"), S("the frequency")},     {S("ROUTENAME"), S("the route")},
        {S("DRUGCODE"), S("the drug code")},     {S("DRUGDESCRIPTION"), S("the drug description")},
        {S("UNIT"), S("the unit")},              {S("STRENGTH"), S("the strength")},
        {S("FORM"), S("the form")},              {S("PACKAGE"), S("the package")}};
    // A column not in the table is named by its own column text.
    return names.value(S(column), S(column));
}

// The progress window, closed however generation ends.
class ProgressScope {
public:
    // A null reporter is allowed; start and the destructor then only track state.
    explicit ProgressScope(ProgressReporter *p) : m_p(p) {}
    ~ProgressScope()
    {
        // finish is sent only if start ran at least once, so an early return before the first
        // start leaves the progress window untouched.
        if (m_p && m_started)
            m_p->finish();
    }
    // Called once per merge pass; the second call restarts the same window with a new caption and
    // count without finishing it in between.
    void start(const QString &caption, int count)
    {
        m_started = true;
        if (m_p)
            m_p->start(caption, count);
    }
    ProgressScope(const ProgressScope &) = delete;
    ProgressScope &operator=(const ProgressScope &) = delete;

private:
    ProgressReporter *m_p;
    bool m_started = false;
};

// One row of tb_Drugs per item and kind: (INVID, outside the library).
using ItemKey = QPair<qint64, bool>;

// Maps each (INVID, outside-library) pair to its screen row so the merges can update a row instead
// of appending a duplicate.
QHash<ItemKey, int> indexRows(const Dataset &tb)
{
    QHash<ItemKey, int> out;
    const int inv = tb.fieldIndex(S("INVID"));
    const int kind = tb.fieldIndex(S("NOGENERIC"));
    for (int r = 0; r < tb.recordCount(); ++r) {
        const QVariant id = tb.rowValue(r, inv);
        // Rows without an INVID, such as hand-entered ones, are never matched by generation.
        if (id.isNull())
            continue;
        // NOGENERIC "Y" marks a row outside the library; any other value, including null, is a
        // library row.
        const ItemKey key(id.toLongLong(), tb.rowValue(r, kind).toString() == QLatin1String("Y"));
        // With duplicate keys, the first row in dataset order wins.
        if (!out.contains(key))
            out.insert(key, r);
    }
    return out;
}

// Sales groups and returns of one query pair, per item.
QHash<qint64, ItemSales> sumSales(const Dataset &sales, const Dataset &returns)
{
    // Keyed by INVID; a null INVID becomes key 0 through toLongLong.
    QHash<qint64, ItemSales> out;
    const int fInv = sales.fieldIndex(S("INVID"));
    const int fQty = sales.fieldIndex(S("QTY"));
    const int fTotal = sales.fieldIndex(S("TOTAL"));
    const int fCost = sales.fieldIndex(S("COST"));
    out.reserve(sales.recordCount());
    for (int r = 0; r < sales.recordCount(); ++r) {
        // operator[] creates a default ItemSales on the first row of an item, which is why
        // firstRow < 0 marks the first sight.
        ItemSales &s = out[sales.rowValue(r, fInv).toLongLong()];
        const double price = sales.rowValue(r, fCost).toDouble();
        // The first row's price is the reference; the merges act only on the row whose index
        // matches firstRow.
        if (s.firstRow < 0) {
            s.firstRow = r;
            s.firstPrice = price;
        } else if (std::abs(price - s.firstPrice) >= 0.005) {
            s.onePrice = false;
        }
        s.soldQty += sales.rowValue(r, fQty).toDouble();
        s.soldAmount += sales.rowValue(r, fTotal).toDouble();
    }
    const int rInv = returns.fieldIndex(S("INVID"));
    const int rQty = returns.fieldIndex(S("QTY"));
    const int rAmount = returns.fieldIndex(S("AMOUNT"));
    for (int r = 0; r < returns.recordCount(); ++r) {
        // Returns for items with no sale in this query pair are ignored.
        const auto it = out.find(returns.rowValue(r, rInv).toLongLong());
        if (it == out.end())
            continue;
        it->returnedQty += returns.rowValue(r, rQty).toDouble();
        const QVariant amount = returns.rowValue(r, rAmount);
        // One null return amount makes the whole returned amount unknown, so netAmount prices
        // every returned unit instead of using the partial sum.
        if (amount.isNull())
            it->returnedAmountKnown = false;
        else
            it->returnedAmount += amount.toDouble();
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------- ItemSales

double ItemSales::netQty() const
{
    // Each side is rounded half-to-even before subtracting; for example sold 2.5 and returned 0.5
    // give 2 minus 0 = 2.
    return DrugsRecord::roundQty(soldQty) - DrugsRecord::roundQty(returnedQty);
}

double ItemSales::netAmount() const
{
    // Example: 10 units sold at 5.00 for 50.00, 2 returned with no amount: returned = 2 × 5.00 =
    // 10.00, net 40.00.
    double returned = returnedAmount;
    if (!returnedAmountKnown) {
        // With mixed prices the average applies: 4 at 10 and 6 at 15 give 130 / 10 = 13, so 2
        // returned remove 26, leaving 104.00.
        const double price = onePrice ? firstPrice : (soldQty > 0 ? soldAmount / soldQty : 0.0);
        returned = DrugsRecord::roundQty(returnedQty) * price;
    }
    return cents(soldAmount - returned);
}

double ItemSales::unitCost() const
{
    // For a single price the sold price is the unit cost whatever was returned; otherwise, as in
    // the mixed example, 104.00 / 8 = 13.
    if (onePrice)
        return firstPrice;
    // Not rounded here, so that quantity times unit cost is the total on screen; the stored
    // record keeps it to the centavo.
    const double qty = netQty();
    return qty > 0 ? netAmount() / qty : firstPrice;
}

// ---------------------------------------------------------------- DrugsRecord

DrugsRecord::DrugsRecord(DataModule &dm, Prompter &prompter, ProgressReporter *progress)
    : m_dm(dm), m_prompter(prompter), m_progress(progress)
{
}

// Example: "A&B's" becomes "A AND B s"; every '<', '"' and apostrophe turns into a space.
QString DrugsRecord::cleanName(const QString &name)
{
    QString s = name;
    s.replace(QLatin1Char('&'), S(" AND "));
    s.replace(QLatin1Char('<'), QLatin1Char(' '));
    s.replace(QLatin1Char('"'), QLatin1Char(' '));
    s.replace(QLatin1Char('\''), QLatin1Char(' '));
    return s;
}

double DrugsRecord::roundQty(double qty)
{
    // Halves go to the even neighbour.
    const double down = std::floor(qty);
    const double frac = qty - down;
    if (frac > 0.5)
        return down + 1;
    if (frac < 0.5)
        return down;
    // Exact halves: 2.5 gives 2, 3.5 gives 4; 2.7 gives 3 and 2.2 gives 2.
    return std::fmod(down, 2.0) == 0.0 ? down : down + 1;
}

// The five reopenings run in order and stop at the first failure, whose Result is returned.
Result DrugsRecord::openSources()
{
    const QVariantList id{hospitalRecordId};
    Result r = reopenWith(m_dm.ds(S("brw_Items")), S(itemsClause), id);
    if (r)
        r = reopenWith(m_dm.ds(S("brw_ReturnItems")), S(returnItemsClause), id);
    if (r)
        r = reopenWith(m_dm.ds(S("brw_RetNoGeneric")), S(returnOtherClause), id);
    if (r)
        r = reopenWith(m_dm.ds(S("brw_NoGeneric")), S(otherClause), id);
    // The signed-in user's row, read later for the GENERATEDBY name.
    if (r)
        r = reopenWith(m_dm.ds(S("brw_user1")), S("where ID = ? AND CANCELLED ='N'"), {user.id});
    return r;
}

// Status stays at its default only on success; Failed carries the failing Result, and NoCharges is
// set when neither sales query has rows.
GenerationOutcome DrugsRecord::GenerateExecute()
{
    GenerationOutcome out;
    out.result = openSources();
    if (!out.result) {
        out.status = GenerationOutcome::Failed;
        return out;
    }
    // Returns alone do not count as charges; only the two sales queries are checked.
    if (m_dm.ds(S("brw_Items")).isEmpty() && m_dm.ds(S("brw_NoGeneric")).isEmpty()) {
        out.status = GenerationOutcome::NoCharges;
        m_prompter.information(noChargesText());
        return out;
    }

    Dataset &tb = m_dm.ds(S("tb_Drugs"));
    if (!tb.isOpen())
        out.result = tb.open();
    if (out.result)
        out.result = tb.post(); // an edit left open in the grid
    if (!out.result) {
        out.status = GenerationOutcome::Failed;
        return out;
    }
    {
        // quietTarget and progress live only for this block, so both end before the final message
        // is shown.
        ControlsOff quietTarget(tb);
        ProgressScope progress(m_progress);
        progress.start(libraryCaption(), m_dm.ds(S("brw_Items")).recordCount());
        out.result = mergeLibraryItems(out);
        if (out.result) {
            progress.start(otherCaption(), m_dm.ds(S("brw_NoGeneric")).recordCount());
            out.result = mergeOtherItems(out);
        }
        // A merge that failed mid-row can leave tb in edit or insert; cancelling drops that
        // unfinished row before returning to the first row.
        if (tb.state() != DatasetState::Browse)
            tb.cancel();
        tb.first();
    }
    if (!out.result) {
        out.status = GenerationOutcome::Failed;
        return out;
    }
    m_prompter.information(generatedText());
    return out;
}

// Adds or updates one library row per item with a positive net quantity, counting updates and
// additions in out; the first failing dataset call ends the pass.
Result DrugsRecord::mergeLibraryItems(GenerationOutcome &out)
{
    Dataset &items = m_dm.ds(S("brw_Items"));
    Dataset &tb = m_dm.ds(S("tb_Drugs"));
    ControlsOff quietSource(items);
    const QHash<qint64, ItemSales> sales = sumSales(items, m_dm.ds(S("brw_ReturnItems")));
    QHash<ItemKey, int> onScreen = indexRows(tb);

    // Generation data of the admission's stored rows, by item, for items that get a new row
    // (an item with a stored row is normally on screen already). Rows without generation data
    // would give the same as no row.
    Dataset &stored = m_dm.ds(S("brw_phicdrugs"));
    QHash<qint64, int> storedRow;
    bool appending = false;
    // Stops scanning at the first item that has a positive net quantity and no library row on
    // screen.
    for (auto it = sales.cbegin(); it != sales.cend() && !appending; ++it)
        appending = it->netQty() > 0 && !onScreen.contains(ItemKey(it.key(), false));
    // brw_phicdrugs is reopened only when a row will be appended, which avoids a query when every
    // item is already shown.
    if (appending) {
        const QString clause = S("where HIS_PHICDRUGS.HOSPID = ? AND HIS_PHICDRUGS.CANCELLED='N' AND "
                                 "HIS_PHICDRUGS.INVID IS NOT NULL AND (HIS_PHICDRUGS.DATEGENERATED IS NOT NULL OR "
                                 "HIS_PHICDRUGS.GENERATEDBY IS NOT NULL)");
        Result r = reopenWith(stored, clause, {hospitalRecordId});
        if (!r)
            return r;
        const int sInv = stored.fieldIndex(S("INVID"));
        for (int row = 0; row < stored.recordCount(); ++row) {
            const qint64 inv = stored.rowValue(row, sInv).toLongLong();
            // The first stored row per INVID is used.
            if (!storedRow.contains(inv))
                storedRow.insert(inv, row);
        }
    }
    // The signed-in user's name, and the server time as it was read last.
    const Dataset &me = m_dm.ds(S("brw_user1"));
    // Falls back to user.name when brw_user1 returned no row.
    const QString myName = me.isEmpty() ? user.name : me.rowValue(0, S("NAME")).toString();
    Dataset &clock = m_dm.ds(S("brw_ServerDateTime"));
    // A cached server time is used when present; otherwise serverNow is asked, and failure there
    // fails the whole pass with its error text.
    QDateTime now = clock.isOpen() && !clock.isEmpty() ? clock.rowValue(0, S("NOW")).toDateTime() : QDateTime();
    if (!now.isValid()) {
        QString error;
        now = m_dm.serverNow(&error);
        if (!now.isValid())
            return Result::failure(error);
    }
    const QString nowText = MedicineRecord::dateGeneratedText(now);

    // Field positions of the sales query.
    const int fInv = items.fieldIndex(S("INVID"));
    const int fGeneric = items.fieldIndex(S("GENERICDESCRIPTION"));
    const int fDrug = items.fieldIndex(S("DRUGDESCRIPTION"));
    const int fStrength = items.fieldIndex(S("STRENGTHDESCRIPTION"));
    const int fForm = items.fieldIndex(S("FORMDESCRIPTION"));
    const int fUnit = items.fieldIndex(S("ITEMUNIT"));
    // Copied as they are into a new row.
    const struct {
        const char *from, *to;
    } copies[] = {{"FREQ", "FREQ"},
                  {"ROUTE", "ROUTE"},
                  {"FREQID", "FREQID"},
                  {"ROUTEID", "ROUTEID"},
                  {"DRUGCODE", "DRUGCODE"},
                  {"DRUGDESCRIPTION", "DRUGDESCRIPTION"},
                  {"ISMANUAL", "ISMANUAL"},
                  {"STRENGTHDESCRIPTION", "STRENGTHDESCRIPTION"},
                  {"FORMDESCRIPTION", "FORMDESCRIPTION"},
                  {"UNITDESCRIPTION", "UNITDESCRIPTION"},
                  {"PACKAGEDESCRIPTION", "PACKAGEDESCRIPTION"}};

    // The progress window advances once per sales row, not once per item, so its count matches the
    // recordCount given to start.
    const int count = items.recordCount();
    for (int r = 0; r < count; ++r) {
        const qint64 inv = items.rowValue(r, fInv).toLongLong();
        const ItemSales &s = sales[inv];
        const double net = s.netQty();
        // Only the item's first sales row acts, since sales already sums all its rows; items with
        // net zero or less, fully returned ones included, are skipped and any existing row keeps
        // its values.
        if (s.firstRow == r && net > 0) {
            const ItemKey key(inv, false);
            const int row = onScreen.value(key, -1);
            Result w;
            // An existing row keeps its names, dosage and generation data; only the fields set
            // after this branch change.
            if (row >= 0) {
                tb.setCurrentRow(row);
                w = tb.edit();
            } else {
                w = tb.append();
                for (const auto &c : copies)
                    if (w)
                        w = tb.setValue(S(c.to), items.rowValue(r, S(c.from)));
                const QVariant generic = items.rowValue(r, fGeneric);
                const QString name =
                    cleanName(hasText(generic) ? generic.toString() : items.rowValue(r, fDrug).toString());
                // With a generic name, the dosage is strength and form, such as "500MG TABLET(s)";
                // without one, it is the net quantity as calc::generalNumber writes it, then the
                // unit, then "(s)".
                const QString dosage = hasText(generic)
                    ? items.rowValue(r, fStrength).toString() + S(" ") + items.rowValue(r, fForm).toString() + S("(s)")
                    : calc::generalNumber(net) + S(" ") + items.rowValue(r, fUnit).toString() + S("(s)");
                QString when = nowText;
                QString by = myName;
                // An earlier stored row of the same item supplies its own generation date and,
                // when GENERATEDBY is set, that row's NAME in place of this session's values.
                const int st = storedRow.value(inv, -1);
                if (st >= 0) {
                    const QVariant date = stored.rowValue(st, S("DATEGENERATED"));
                    if (!date.isNull())
                        when = MedicineRecord::dateGeneratedText(date.toDateTime());
                    if (!stored.rowValue(st, S("GENERATEDBY")).isNull())
                        by = stored.rowValue(st, S("NAME")).toString();
                }
                if (w)
                    w = tb.setValue(S("GENERICDESCRIPTION"), name);
                if (w)
                    w = tb.setValue(S("DOSAGE"), dosage);
                if (w)
                    w = tb.setValue(S("DATEGENERATED"), when);
                if (w)
                    w = tb.setValue(S("GENERATEDBY"), by.isEmpty() ? QVariant() : QVariant(by));
            }
            // Set on both paths, so an updated row also takes the new quantity, cost and total.
            if (w)
                w = tb.setValue(S("NOGENERIC"), S("N"));
            if (w)
                w = tb.setValue(S("QTY"), net);
            if (w)
                w = tb.setValue(S("COST"), s.unitCost());
            if (w)
                w = tb.setValue(S("TOTAL"), s.netAmount());
            if (w)
                w = tb.setValue(S("INVID"), inv);
            if (w)
                w = tb.post();
            if (!w)
                return w;
            // tb.currentRow after post is taken as the new row's position for later lookups in
            // this pass.
            if (row >= 0) {
                ++out.updated;
            } else {
                onScreen.insert(key, tb.currentRow());
                ++out.added;
            }
        }
        if (m_progress)
            m_progress->advance(loadingRecordText(r + 1, count));
    }
    return Result::success();
}

// Same pass as mergeLibraryItems, over brw_NoGeneric and its returns, keyed with the
// outside-library flag so the two kinds never share a row.
Result DrugsRecord::mergeOtherItems(GenerationOutcome &out)
{
    Dataset &other = m_dm.ds(S("brw_NoGeneric"));
    Dataset &tb = m_dm.ds(S("tb_Drugs"));
    ControlsOff quietSource(other);
    const QHash<qint64, ItemSales> sales = sumSales(other, m_dm.ds(S("brw_RetNoGeneric")));
    QHash<ItemKey, int> onScreen = indexRows(tb);
    const int fInv = other.fieldIndex(S("INVID"));
    const int fName = other.fieldIndex(S("NAME"));
    const int fUnit = other.fieldIndex(S("FORMDESCRIPTION"));

    const int count = other.recordCount();
    for (int r = 0; r < count; ++r) {
        const qint64 inv = other.rowValue(r, fInv).toLongLong();
        const ItemSales &s = sales[inv];
        const double net = s.netQty();
        // Same first-row and positive-net rule as the library pass.
        if (s.firstRow == r && net > 0) {
            const ItemKey key(inv, true);
            const int row = onScreen.value(key, -1);
            Result w;
            // For an existing row, the name is cleaned again from its screen text and the dosage
            // is rebuilt from the new quantity and the row's own form.
            if (row >= 0) {
                tb.setCurrentRow(row);
                w = tb.edit();
                if (w)
                    w = tb.setValue(S("GENERICDESCRIPTION"), cleanName(tb.asString(S("GENERICDESCRIPTION"))));
                if (w)
                    w = tb.setValue(S("QTY"), net);
                // An item outside the library shown again: its quantity and unit, without "(s)".
                if (w)
                    w = tb.setValue(S("DOSAGE"), calc::generalNumber(net) + S(" ") + tb.asString(S("FORMDESCRIPTION")));
            } else {
                const QString unit = other.rowValue(r, fUnit).toString();
                w = tb.append();
                for (const char *f : {"FREQ", "ROUTE", "FREQID", "ROUTEID"})
                    if (w)
                        w = tb.setValue(S(f), other.rowValue(r, S(f)));
                if (w)
                    w = tb.setValue(S("GENERICDESCRIPTION"), S("*") + cleanName(other.rowValue(r, fName).toString()));
                if (w)
                    w = tb.setValue(S("FORMDESCRIPTION"), unit);
                // A drug code of "0" is not blank, but saveRows still skips the row because
                // NOGENERIC is "Y".
                if (w)
                    w = tb.setValue(S("DRUGCODE"), S("0"));
                if (w)
                    w = tb.setValue(S("QTY"), net);
                if (w)
                    w = tb.setValue(S("DOSAGE"), calc::generalNumber(net) + S(" ") + unit + S("(s)"));
            }
            // Cost, total, kind and INVID are written on both paths.
            if (w)
                w = tb.setValue(S("COST"), s.unitCost());
            if (w)
                w = tb.setValue(S("TOTAL"), s.netAmount());
            if (w)
                w = tb.setValue(S("NOGENERIC"), S("Y"));
            if (w)
                w = tb.setValue(S("INVID"), inv);
            if (w)
                w = tb.post();
            if (!w)
                return w;
            if (row >= 0) {
                ++out.updated;
            } else {
                onScreen.insert(key, tb.currentRow());
                ++out.added;
            }
        }
        if (m_progress)
            m_progress->advance(loadingRecordText(r + 1, count));
    }
    return Result::success();
}

// ---------------------------------------------------------------- saving

Result DrugsRecord::UpdateExecute()
{
    // Cleared first so that a failure before the reload leaves m_reloaded false; it becomes true
    // once viewDrugs has run, even if the reload failed.
    m_reloaded = false;
    const bool prompt = m_dm.promptSaveDrugs;
    Dataset &tb = m_dm.ds(S("tb_Drugs"));
    if (tb.isOpen()) {
        Result r = tb.post(); // an edit left open in the grid
        if (!r)
            return r;
    }
    // Nothing to save is a success; the warning appears only when both promptSaveDrugs and
    // reportsOutcome are set.
    if (!tb.isOpen() || tb.isEmpty()) {
        if (prompt && reportsOutcome)
            m_prompter.warning(nothingToSaveText());
        return Result::success();
    }
    // Warns, without stopping, that at least one row is outside the library; saveRows does not
    // store such rows.
    if (prompt && tb.find({S("NOGENERIC")}, {S("Y")}) >= 0)
        m_prompter.warning(noGenericText());

    // The stored rows do not keep when and by whom a line was generated; what this session's
    // generation put on screen stays there after the reload.
    const QHash<qint64, QPair<QVariant, QVariant>> generated = generationTexts(tb);
    // A save failure returns before the reload, so the screen keeps the unsaved rows.
    Result r = saveRows();
    if (!r)
        return Result::failure(S("The medicine record was not saved: %1").arg(r.message()));
    if (prompt && reportsOutcome)
        m_prompter.information(updatedText());

    // The reload replaces m_view; callers read it together with m_reloaded.
    MedicineRecord record(m_dm, m_progress);
    m_view = record.viewDrugs(hospitalRecordId);
    m_reloaded = true;
    if (!m_view.result)
        return Result::failure(S("The medicine record was saved, but could not be shown again: %1")
                                   .arg(m_view.result.message()));
    // Runs only after a successful reload, since the texts are put back on the reloaded rows.
    return restoreGenerationTexts(tb, generated);
}

// Collects date and user per INVID from library rows that have a date text; with duplicate INVIDs
// the last row wins.
QHash<qint64, QPair<QVariant, QVariant>> DrugsRecord::generationTexts(const Dataset &tb)
{
    QHash<qint64, QPair<QVariant, QVariant>> out;
    const int fInv = tb.fieldIndex(S("INVID")), fDate = tb.fieldIndex(S("DATEGENERATED")),
              fBy = tb.fieldIndex(S("GENERATEDBY")), fKind = tb.fieldIndex(S("NOGENERIC"));
    for (int r = 0; r < tb.recordCount(); ++r) {
        const QVariant inv = tb.rowValue(r, fInv), date = tb.rowValue(r, fDate);
        if (!inv.isNull() && !date.toString().isEmpty() && tb.rowValue(r, fKind).toString() != S("Y"))
            out.insert(inv.toLongLong(), {date, tb.rowValue(r, fBy)});
    }
    return out;
}

Result DrugsRecord::restoreGenerationTexts(Dataset &tb, const QHash<qint64, QPair<QVariant, QVariant>> &texts)
{
    if (texts.isEmpty() || !tb.isOpen())
        return Result::success();
    const int current = tb.currentRow();
    const int fInv = tb.fieldIndex(S("INVID")), fDate = tb.fieldIndex(S("DATEGENERATED"));
    for (int r = 0; r < tb.recordCount(); ++r) {
        const QVariant inv = tb.rowValue(r, fInv);
        const auto it = inv.isNull() ? texts.end() : texts.find(inv.toLongLong());
        // A row that already has a date from the reload keeps it; only empty ones are filled.
        if (it == texts.end() || !tb.rowValue(r, fDate).toString().isEmpty())
            continue;
        tb.setCurrentRow(r);
        Result w = tb.edit();
        if (w)
            w = tb.setValue(S("DATEGENERATED"), it->first);
        if (w)
            w = tb.setValue(S("GENERATEDBY"), it->second);
        if (w)
            w = tb.post();
        // A failed write cancels that row's edit and stops; rows restored before it keep their
        // values.
        if (!w) {
            tb.cancel();
            return Result::failure(S("The medicine record was saved, but could not be shown again: %1")
                                       .arg(w.message()));
        }
    }
    // Puts the cursor back on the row that was current before the loop moved it.
    tb.setCurrentRow(current);
    return Result::success();
}

// Writes every savable screen row into qry_Drugs, editing the matching stored row by ID or
// appending one, and commits only if all rows post and applyUpdates succeeds.
Result DrugsRecord::saveRows()
{
    Dataset &tb = m_dm.ds(S("tb_Drugs"));
    Dataset &qry = m_dm.ds(S("qry_Drugs"));
    Transaction tx(m_dm.db());
    if (!tx.status())
        return tx.status();
    // The admission's stored rows: the rows on screen that carry an ID are among them.
    Result r = reopenWith(qry, S("WHERE HOSPID = ?"), {hospitalRecordId});
    if (!r)
        return r;

    // Every failure after the reopen drops qry's pending updates and closes it before returning
    // the reason.
    auto fail = [&qry](const Result &why) {
        qry.cancelUpdates();
        qry.close();
        return why;
    };
    const struct {
        const char *to, *from;
    } copies[] = {{"GENERIC", "GENERICDESCRIPTION"},
                  {"QTY", "QTY"},
                  {"UNIT", "UNITDESCRIPTION"},
                  {"DOSSAGE", "DOSAGE"},
                  {"FREQUENCYID", "FREQID"},
                  {"ROUTEID", "ROUTEID"},
                  {"FREQNAME", "FREQ"},
                  {"ROUTENAME", "ROUTE"},
                  {"DRUGCODE", "DRUGCODE"},
                  {"DRUGDESCRIPTION", "DRUGDESCRIPTION"},
                  {"STRENGTH", "STRENGTHDESCRIPTION"},
                  {"FORM", "FORMDESCRIPTION"},
                  {"PACKAGE", "PACKAGEDESCRIPTION"},
                  {"INVID", "INVID"}};

    // Savable rows have a non-blank drug code and are not marked outside the library, so
    // hand-typed rows without a code are left out.
    auto stored = [&tb](int row) {
        return !tb.rowValue(row, S("DRUGCODE")).toString().trimmed().isEmpty()
               && tb.rowValue(row, S("NOGENERIC")).toString() != QLatin1String("Y");
    };
    // Texts longer than the stored columns hold are refused all together, before anything is
    // written, so that the user can shorten every one of them at once.
    QStringList overlong;
    for (int row = 0; row < tb.recordCount(); ++row) {
        if (!stored(row))
            continue;
        for (const auto &c : copies) {
            const FieldDef *def = qry.field(S(c.to));
            const QString text = tb.rowValue(row, S(c.from)).toString();
            // Only string and fixed-char columns with a declared size are checked; a row produces
            // one line per long field, for example "X: the dosage has 60 characters, at most 50
            // fit".
            if (def && def->size > 0 && (def->type == FieldType::String || def->type == FieldType::FixedChar)
                && text.size() > def->size)
                overlong << S("%1: %2 has %3 characters, at most %4 fit")
                                .arg(tb.rowValue(row, S("GENERICDESCRIPTION")).toString(), storedName(c.to))
                                .arg(text.size())
                                .arg(def->size);
        }
    }
    // Nothing has been written yet when this returns, since the check runs over all rows before
    // the first edit.
    if (!overlong.isEmpty())
        return fail(Result::failure(S("some entries are too long.\r\n") + overlong.join(S("\r\n"))));

    for (int row = 0; row < tb.recordCount(); ++row) {
        if (!stored(row))
            continue;
        const QVariant id = tb.rowValue(row, S("ID"));
        // A row without an ID, or whose ID is no longer among the admission's stored rows, is
        // appended.
        const int at = id.isNull() ? -1 : qry.find({S("ID")}, {id});
        if (at >= 0) {
            qry.setCurrentRow(at);
            r = qry.edit();
        } else {
            // A new row, or a stored row that is no longer there: stored anew.
            r = qry.append();
        }
        for (const auto &c : copies)
            if (r)
                r = qry.setValue(S(c.to), tb.rowValue(row, S(c.from)));
        // HOSPID is set as a double, not as the qint64 key.
        if (r)
            r = qry.setValue(S("HOSPID"), double(hospitalRecordId));
        if (r) {
            // A null cost stays null; any other cost is rounded to the centavo with cents.
            const QVariant cost = tb.rowValue(row, S("COST"));
            r = qry.setValue(S("COST"), cost.isNull() ? QVariant() : QVariant(cents(cost.toDouble())));
        }
        if (r)
            r = qry.setValue(S("CANCELLED"), S("N"));
        if (r)
            r = qry.post();
        // The failing row's generic name is appended to the message so the user can find it.
        if (!r)
            return fail(Result::failure(
                S("%1 (%2)").arg(r.message(), tb.rowValue(row, S("GENERICDESCRIPTION")).toString())));
    }
    // Cached row changes go to the database first, and the transaction commits only if they
    // succeed.
    r = qry.applyUpdates();
    if (r)
        r = tx.commit();
    if (!r)
        return fail(r);
    qry.close();
    return Result::success();
}

// ---------------------------------------------------------------- removal

Result DrugsRecord::DeleteMedsClick()
{
    // Does nothing when tb is closed or has no current row.
    Dataset &tb = m_dm.ds(S("tb_Drugs"));
    if (!tb.isOpen() || tb.currentRow() < 0)
        return Result::success();
    // An unposted new row is cancelled rather than saved; an open edit is posted first so the
    // row's values are final.
    if (tb.state() == DatasetState::Insert)
        tb.cancel();
    if (tb.state() == DatasetState::Edit) {
        Result r = tb.post();
        if (!r)
            return r;
    }
    // A row with an ID exists in storage and is cancelled there in a transaction; a row without
    // one is only removed from the screen.
    const QVariant id = tb.value(S("ID"));
    if (!id.isNull()) {
        Dataset &qry = m_dm.ds(S("qry_Drugs"));
        auto fail = [&qry](const Result &why) {
            qry.cancelUpdates();
            qry.close();
            return Result::failure(S("The medicine was not removed: %1").arg(why.message()));
        };
        Transaction tx(m_dm.db());
        if (!tx.status())
            return fail(tx.status());
        Result r = reopenWith(qry, S("WHERE ID = ?"), {id});
        if (!r)
            return fail(r);
        // If the stored row is gone, nothing is written and the empty transaction is committed.
        if (!qry.isEmpty()) {
            QString error;
            const QDateTime now = m_dm.serverNow(&error);
            if (!now.isValid())
                return fail(Result::failure(error));
            // The row is marked cancelled, with the user and server time, rather than deleted.
            r = qry.setValue(S("CANCELLED"), S("Y"));
            if (r)
                r = qry.setValue(S("CANCELLEDBY"), user.id);
            if (r)
                r = qry.setValue(S("CANCELLEDDATETIME"), now);
            if (r)
                r = qry.post();
            if (r)
                r = qry.applyUpdates();
        }
        if (r)
            r = tx.commit();
        if (!r)
            return fail(r);
        qry.close();
    }
    // Reached only when the stored side succeeded or the row had no ID.
    return tb.deleteRow();
}

// ---------------------------------------------------------------- no-medicine boxes

Result DrugsRecord::NOMEDSClick()
{
    // Acts only when the current qry_RFA row has at least one of the OPD, NB or WB boxes set to
    // "Y".
    Dataset &rfa = m_dm.ds(S("qry_RFA"));
    if (!rfa.isOpen() || rfa.currentRow() < 0)
        return Result::success();
    const char *const boxes[] = {"OPD", "NB", "WB"};
    bool ticked = false;
    for (const char *b : boxes)
        ticked = ticked || rfa.asString(S(b)).trimmed() == QLatin1String("Y");
    if (!ticked)
        return Result::success();

    // A NoCharges result continues on; since generation then adds nothing, tb is usually empty and
    // the boxes stay as they are.
    const GenerationOutcome g = GenerateExecute();
    if (g.status == GenerationOutcome::Failed)
        return g.result;
    const Dataset &tb = m_dm.ds(S("tb_Drugs"));
    // The boxes are cleared only when the list has rows after generation.
    if (!tb.isOpen() || tb.isEmpty())
        return Result::success();
    m_prompter.information(hasMedicinesText());
    Result r;
    // All three boxes are set to "N"; the first failing setValue stops the rest and its Result is
    // returned.
    for (const char *b : boxes)
        if (r)
            r = rfa.setValue(S(b), S("N"));
    return r;
}

} // namespace kiv
