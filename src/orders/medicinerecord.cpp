/*
 * Loads an admission's stored medicine rows onto the screen. load reopens the server clock, opens
 * brw_Drugs and brw_drugs_datelastgenerated for the admission and builds the generation label.
 * loadRows then empties tb_Drugs and appends one row per stored row, copying fields through the
 * copies table and adding TOTAL, NOGENERIC and the generator's name and time. viewDrugs wraps load
 * and closes tb_Drugs on any failure. userName reuses brw_user1 when it already stands on the same
 * ID, and ProgressShown keeps the progress window open only for the copy loop.
 */
#include "medicinerecord.h"

#include "calcrules.h"
#include "datamodule.h"
#include "datetext.h"
#include "progress.h"

namespace kiv {

namespace {

// Stored column of brw_Drugs -> field of tb_Drugs, copied as they are.
struct Copy {
    const char *from;
    const char *to;
};
// Each entry's value goes over unchanged. TOTAL, NOGENERIC, GENERATEDBY and DATEGENERATED are left
// out because loadRows derives them.
constexpr Copy copies[] = {
    {"HOSPID", "REFID"},
    {"QTY", "QTY"},
    {"UNIT", "UNITDESCRIPTION"},
    {"COST", "COST"},
    {"DRUGCODE", "DRUGCODE"},
    {"DRUGDESCRIPTION", "DRUGDESCRIPTION"},
    {"GENERIC", "GENERICDESCRIPTION"},
    {"STRENGTH", "STRENGTHDESCRIPTION"},
    {"FORM", "FORMDESCRIPTION"},
    {"PACKAGE", "PACKAGEDESCRIPTION"},
    {"FREQNAME", "FREQ"},
    {"ROUTENAME", "ROUTE"},
    {"FREQUENCYID", "FREQID"},
    {"ROUTEID", "ROUTEID"},
    {"ID", "ID"},
    {"DOSSAGE", "DOSAGE"},
    {"ISMANUAL", "ISMANUAL"},
    {"INVID", "INVID"},
};

// The progress window is closed however the loop ends.
class ProgressShown {
public:
    // A null reporter turns every member into a no-op, so loadRows needs no checks of its own.
    ProgressShown(ProgressReporter *p, int count) : m_p(p)
    {
        if (m_p)
            m_p->start(MedicineRecord::loadingCaption(), count);
    }
    // finish runs on every exit from loadRows, including the early return after a failed post.
    ~ProgressShown()
    {
        if (m_p)
            m_p->finish();
    }
    void advance(int n, int count)
    {
        if (m_p)
            m_p->advance(loadingRecordText(n, count));
    }
    ProgressShown(const ProgressShown &) = delete;
    ProgressShown &operator=(const ProgressShown &) = delete;

private:
    ProgressReporter *m_p;
};

} // namespace

MedicineRecord::MedicineRecord(DataModule &dm, ProgressReporter *progress) : m_dm(dm), m_progress(progress) {}

QString MedicineRecord::generationLabelText(const QDateTime &lastGenerated)
{
    return QStringLiteral("Last Date and Time of Generation: ") + calc::mdy(lastGenerated) + QLatin1Char(' ')
           + calc::time12(lastGenerated);
}

QString MedicineRecord::dateGeneratedText(const QDateTime &when)
{
    return displayDateTime(when);
}

DrugsView MedicineRecord::viewDrugs(qint64 hospitalRecordId)
{
    DrugsView out = load(hospitalRecordId);
    // rows and label are reset together with the close, so the caller never gets counts or a label
    // for a record that is not on screen.
    if (!out.result) {
        m_dm.ds(QStringLiteral("tb_Drugs")).close();
        out.rows = 0;
        out.label = GenerationLabel();
    }
    return out;
}

DrugsView MedicineRecord::load(qint64 hospitalRecordId)
{
    DrugsView out;

    // 1. A fresh server time for the operations that read the clock's last value.
    Dataset &clock = m_dm.ds(QStringLiteral("brw_ServerDateTime"));
    // A failure here stops the load before brw_Drugs is touched.
    out.result = clock.reopen();
    if (!out.result)
        return out;

    // 2. The admission's stored rows that are not cancelled.
    Dataset &drugs = m_dm.ds(QStringLiteral("brw_Drugs"));
    drugs.close();
    // The admission's ID is the slot's only parameter. The query is closed above so that it opens
    // with the new clause.
    out.result = drugs.setSlot(QStringLiteral("where HOSPID = ? and (CANCELLED ='N' or CANCELLED is null)"),
                               {hospitalRecordId});
    if (out.result)
        out.result = drugs.open();
    if (!out.result)
        return out;

    // 3. The earliest generation time of the admission's active rows.
    Dataset &last = m_dm.ds(QStringLiteral("brw_drugs_datelastgenerated"));
    last.close();
    out.result = last.setSlot(QStringLiteral("where HOSPID = ? AND CANCELLED ='N'"), {hospitalRecordId});
    if (out.result)
        out.result = last.open();
    if (!out.result)
        return out;
    // With no active row, or none with a generation time, the label keeps its empty text and stays
    // hidden.
    if (!last.isEmpty() && !last.isNull(QStringLiteral("lastgenerated"))) {
        out.label.text = generationLabelText(last.asDateTime(QStringLiteral("lastgenerated")));
        out.label.visible = true;
    }

    // 4 and 5. tb_Drugs refilled from the stored rows.
    out.result = loadRows(out.rows);
    return out;
}

Result MedicineRecord::loadRows(int &rows)
{
    Dataset &drugs = m_dm.ds(QStringLiteral("brw_Drugs"));
    Dataset &tb = m_dm.ds(QStringLiteral("tb_Drugs"));
    // Closing and reopening leaves tb_Drugs empty before the copy.
    tb.close();
    Result r = tb.open();
    if (!r)
        return r;
    rows = 0;
    const int count = drugs.recordCount();
    // With no stored rows the progress window never appears and rows stays 0.
    if (count == 0)
        return r;

    // Both guards, like progress, are held for the whole loop and released on any return.
    ControlsOff quietSource(drugs);
    ControlsOff quietTarget(tb);
    ProgressShown progress(m_progress, count);
    int n = 0;
    for (bool more = drugs.first(); more; more = drugs.next()) {
        r = tb.append();
        // The first failing write stops the copy. Every later step is skipped by its r check, and
        // the row is cancelled below.
        for (const Copy &c : copies) {
            if (!r)
                break;
            r = tb.setValue(QLatin1String(c.to), drugs.value(QLatin1String(c.from)));
        }
        if (r)
            r = tb.setValue(QStringLiteral("TOTAL"), drugs.asFloat(QStringLiteral("QTY")) * drugs.asFloat(QStringLiteral("COST")));
        if (r)
            r = tb.setValue(QStringLiteral("NOGENERIC"), QStringLiteral("N"));
        if (r && !drugs.isNull(QStringLiteral("GENERATEDBY"))) {
            QString name;
            // GENERATEDBY holds a user ID, and the user's name replaces it. An ID that matches no
            // user leaves the field null.
            r = userName(drugs.value(QStringLiteral("GENERATEDBY")), name);
            if (r)
                r = tb.setValue(QStringLiteral("GENERATEDBY"), name.isEmpty() ? QVariant() : QVariant(name));
        }
        if (r && !drugs.isNull(QStringLiteral("DATEGENERATED")))
            r = tb.setValue(QStringLiteral("DATEGENERATED"),
                            dateGeneratedText(drugs.asDateTime(QStringLiteral("DATEGENERATED"))));
        if (r)
            r = tb.post();
        // Cancelling drops the half-filled row, so tb_Drugs keeps only the rows that were posted
        // before the failure is returned.
        if (!r) {
            tb.cancel();
            return r;
        }
        ++n;
        progress.advance(n, count);
    }
    // The first row is made current, and rows reports what tb_Drugs actually holds.
    tb.first();
    rows = tb.recordCount();
    return Result::success();
}

Result MedicineRecord::userName(const QVariant &userId, QString &name)
{
    name.clear();
    Dataset &user = m_dm.ds(QStringLiteral("brw_user1"));
    const QString clause = QStringLiteral("WHERE ID = ?");
    // Consecutive rows of one generator need no second look-up: the query already stands on it.
    const bool same = user.isOpen() && user.sql().value(user.slot()) == clause && user.slotValues().size() == 1
                      && sameValue(user.slotValues().first(), userId);
    if (!same) {
        user.close();
        Result r = user.setSlot(clause, {userId});
        if (r)
            r = user.open();
        if (!r)
            return r;
    }
    // An unknown ID still succeeds, with name left empty.
    if (!user.isEmpty()) {
        user.first();
        name = user.asString(QStringLiteral("NAME"));
    }
    return Result::success();
}

} // namespace kiv
