/*
 * Prepares the data sets that the CF4 print template reads. cf4() runs its steps in a fixed order:
 * it reads the hospital's row into brw_HCI, builds the findings' print copy, selects the
 * admission's validated and uncancelled orders, empties three print tables, then copies orders and
 * medicines into them. It stops at the first failure and names the step in the message.
 * choosePagePair and setNotice are separate calls: the first shows one pair of pages by diagnosis
 * length, the second writes or clears the no-medicine notice in the report's tb_medicine.
 */
#include "cf4print.h"

#include "checklists.h"
#include "datamodule.h"
#include "datetext.h"
#include "freport.h"

#include <QLocale>

namespace kiv {

namespace {

// Puts a step's description before the underlying error text, as in "The doctor's orders could not
// be read: " followed by the message.
QString failed(const QString &what, const Result &r)
{
    return QStringLiteral("%1: %2").arg(what, r.message());
}

// True only when the data set is open, on a row, and the trimmed field is exactly "Y". A closed
// set or a set with no current row reads as unticked.
bool flag(const Dataset &ds, const char *field)
{
    return ds.isOpen() && ds.currentRow() >= 0 && ds.asString(QLatin1String(field)).trimmed() == QLatin1String("Y");
}

} // namespace

Cf4Print::Cf4Print(DataModule &dm, Tf_Report &report) : m_dm(dm), m_report(report)
{
}

// The fixed US English locale gives comma grouping and a dot for decimals whatever the system
// locale, always with two places, so 1234567.5 becomes "1,234,567.50".
QString Cf4Print::amountText(double amount)
{
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(amount, 'f', 2);
}

// Either diagnosis alone decides. Blanks at both ends are trimmed before counting, so padding
// never makes a diagnosis long.
bool Cf4Print::isLongDiagnosis(const QString &admitting, const QString &principal)
{
    return admitting.trimmed().size() > 108 || principal.trimmed().size() > 108;
}

// refid is bound as the HOSPITALRECNO parameter of the orders query. Each failing step returns at
// once, so later data sets keep their earlier contents.
Result Cf4Print::cf4(qint64 refid)
{
    // The hospital's own record.
    Result r = reopenWith(m_dm.ds(QStringLiteral("brw_HCI")), QStringLiteral("WHERE ID = 1"));
    if (!r)
        return Result::failure(failed(QStringLiteral("The hospital's record could not be read"), r));
    // The print copy of the findings.
    r = Checklists::manageCheckBox(m_dm);
    if (!r)
        return Result::failure(failed(QStringLiteral("The findings could not be prepared"), r));
    // Validated orders that are not cancelled, by order date.
    r = reopenWith(m_dm.ds(QStringLiteral("brw_DocOrder")),
                   QStringLiteral("where CANCELLED = 'N' and HOSPITALRECNO = ? AND VALIDATE = 'Y'"), {refid});
    if (!r)
        return Result::failure(failed(QStringLiteral("The doctor's orders could not be read"), r));
    // Each print table is closed and reopened, so rows from an earlier print are dropped. A
    // failure here is returned unwrapped, unlike the other steps.
    for (const char *name : {"tb_DocOrders", "tb_DocOrdersCont", "tb_Meds"}) {
        Dataset &t = m_dm.ds(QLatin1String(name));
        t.close();
        r = t.open();
        if (!r)
            return r;
    }
    // Medicines are copied only after the orders succeed, and a failure in either is reported
    // under the same message.
    r = fillOrders();
    if (r)
        r = fillMedicines();
    if (!r)
        return Result::failure(failed(QStringLiteral("The print tables could not be filled"), r));
    return Result::success();
}

// Copies every row of brw_DocOrder in the order it was read, with the order date turned into
// display text by kDisplayDateFormat. Field indexes are looked up once, outside the loop.
Result Cf4Print::fillOrders()
{
    const Dataset &orders = m_dm.ds(QStringLiteral("brw_DocOrder"));
    Dataset &out = m_dm.ds(QStringLiteral("tb_DocOrders"));
    const int date = orders.fieldIndex(QStringLiteral("DATEORDERED"));
    const int text = orders.fieldIndex(QStringLiteral("DOCTORSORDER"));
    // A scoped object, so it stays in force for the whole copy and ends on every return path,
    // including the early return on failure.
    ControlsOff quiet(out);
    for (int row = 0; row < orders.recordCount(); ++row) {
        Result r = out.append();
        if (r)
            r = out.setValue(QStringLiteral("DATETIME"),
                             orders.rowValue(row, date).toDateTime().toString(QLatin1String(kDisplayDateFormat)));
        if (r)
            r = out.setValue(QStringLiteral("DESCRIPTION"), orders.rowValue(row, text));
        if (r)
            r = out.post();
        if (!r)
            return r;
    }
    // Leaves the print table on its first row once all rows are in.
    out.first();
    return Result::success();
}

// A closed or empty tb_Drugs is not an error. tb_Meds then stays as empty as cf4() reopened it.
Result Cf4Print::fillMedicines()
{
    Dataset &drugs = m_dm.ds(QStringLiteral("tb_Drugs"));
    if (!drugs.isOpen() || drugs.isEmpty())
        return Result::success();
    Dataset &out = m_dm.ds(QStringLiteral("tb_Meds"));
    const int generic = drugs.fieldIndex(QStringLiteral("GENERICDESCRIPTION"));
    const int dosage = drugs.fieldIndex(QStringLiteral("DOSAGEDESC"));
    const int cost = drugs.fieldIndex(QStringLiteral("COST"));
    const int total = drugs.fieldIndex(QStringLiteral("TOTAL"));
    const int totalMeds = drugs.fieldIndex(QStringLiteral("TOTALMEDS"));
    ControlsOff quiet(out);
    for (int row = 0; row < drugs.recordCount(); ++row) {
        Result r = out.append();
        // Defined inside the loop, so it captures this row's r. The first failed field skips the
        // remaining fields and the post for that row.
        auto set = [&](const char *field, const QVariant &v) {
            if (r)
                r = out.setValue(QLatin1String(field), v);
        };
        set("GENERIC", drugs.rowValue(row, generic));
        set("MEDICINE", drugs.rowValue(row, dosage));
        set("COST", amountText(drugs.rowValue(row, cost).toDouble()));
        set("TOTAL", amountText(drugs.rowValue(row, total).toDouble()));
        set("TOTALCOST", drugs.rowValue(row, totalMeds).toString());
        if (r)
            r = out.post();
        if (!r)
            return r;
    }
    // Both tables are left on their first row once the copy is done.
    out.first();
    drugs.first();
    return Result::success();
}

// Every page is made visible first. This undoes any earlier choice, and pages after the fourth
// always stay shown. Then only one of the first two pairs remains visible.
void Cf4Print::choosePagePair(report::Template &t)
{
    for (int i = 0; i < t.pageCount(); ++i)
        t.setPageVisible(i, true);
    const Dataset &patient = m_dm.ds(QStringLiteral("brw_Patient"));
    QString admitting, principal;
    // With no current patient row both texts stay empty, which selects the normal pair.
    if (patient.isOpen() && patient.currentRow() >= 0) {
        admitting = patient.asString(QStringLiteral("ADMITINGDIAGNOSIS"));
        principal = patient.asString(QStringLiteral("PRINCIPALDIAGNOSIS"));
    }
    // For the long pair, pages 0 and 1 are hidden and pages 2 and 3 are shown; otherwise it is the
    // reverse. In a template with fewer than four pages, only the existing pages are touched.
    const bool longPair = isLongDiagnosis(admitting, principal);
    // Pages 1 and 2 are the normal pair, 3 and 4 the long one.
    for (int i = 0; i < t.pageCount() && i < 4; ++i)
        t.setPageVisible(i, longPair ? i >= 2 : i < 2);
}

// The notice text is written when any of the OPD, WB or NB boxes of qry_RFA is ticked; otherwise
// NOTICE is cleared.
Result Cf4Print::setNotice()
{
    const Dataset &rfa = m_dm.ds(QStringLiteral("qry_RFA"));
    const bool noMedicine = flag(rfa, "OPD") || flag(rfa, "WB") || flag(rfa, "NB");
    Dataset &medicine = m_report.tb_medicine();
    Result r = Result::success();
    // A closed or empty tb_medicine is first reset through the report, so there is a row to write
    // NOTICE into. The write and the post are skipped once a step has failed.
    if (!medicine.isOpen() || medicine.isEmpty())
        r = m_report.resetMedicine();
    if (r)
        r = medicine.setValue(QStringLiteral("NOTICE"), noMedicine ? noticeText() : QString());
    if (r)
        r = medicine.post();
    return r;
}

} // namespace kiv
