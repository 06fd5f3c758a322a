/*
 * Fills the one-row print record tb_CF3 from the current row of qry_CF3 in the shape the printed
 * form's boxes take. cf3() reopens tb_CF3 and appends its row, then works through four groups in
 * turn. Y/N flags become "P" marks through marks(). Five dates are split into eight one-character
 * fields by dateDigits. The delivery time goes into an AM or a PM field through deliveryTimeText.
 * Visit dates 2 to 12 are split into month, day and two-digit year. Once one field fails, no later
 * field is set, and the row is posted only when every step succeeded.
 */
#include "cf3print.h"

#include "datamodule.h"
#include "report.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

namespace kiv {

namespace {

// The mark written into a ticked box. An unticked box gets an empty text, which set() in cf3()
// stores as null.
const QString P = QStringLiteral("P");

// The dates split into eight one-character boxes: CF3 column, print field prefix.
struct DateSplit {
    const char *source;
    const char *prefix;
};
// Each entry yields eight print fields named prefix plus M1, M2, D1, D2, Y1 to Y4, so DELIVERYDATE
// fills DATEDELM1 through DATEDELY4.
const DateSplit kDateSplits[] = {
    {"IPC", "IPC"},
    {"CLIN_C_LMP", "LMP"},
    {"EXPDATEOFDEL", "EDOD"},
    {"DELIVERYDATE", "DATEDEL"},
    {"FOLLOWUPCONS", "SCHED"},
};

// Accepts a column holding either a QDate or a date-time, whose time part is dropped. Null gives
// an invalid QDate, which cf3() reads as "no date". Any other type goes through toDateTime, so a
// value that does not convert also ends as an invalid date.
QDate dateOf(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    return v.toDateTime().date();
}

// Returns the value itself when it is already a QTime, else the time part of a date-time. Null, or
// a value that gives no valid date-time, yields an invalid QTime, and cf3() then leaves both
// delivery-time fields unset.
QTime timeOf(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QTime)
        return v.toTime();
    const QDateTime dt = v.toDateTime();
    return dt.isValid() ? dt.time() : QTime();
}

} // namespace

// Holds the data module by reference, so the module must outlive this object.
Cf3Print::Cf3Print(DataModule &dm) : m_dm(dm)
{
}

// Built on the first call by a static initialiser and then shared by every caller. The order of
// the list is the order in which cf3() sets the fields.
const QList<Cf3Print::MarkSource> &Cf3Print::marks()
{
    static const QList<MarkSource> list = [] {
        // The risk factors first, then the remaining marks of the print record in its order.
        static const char *const ob[] = {"OB_A", "OB_B", "OB_C", "OB_D", "OB_E", "OB_F", "OB_G", "OB_H", "OB_I"};
        // Medical risk columns map to differently named print fields (MEDRISK_A to MED_A), while
        // the OB risk columns keep the same name on both sides.
        static const char *const med[][2] = {
            {"MEDRISK_A", "MED_A"}, {"MEDRISK_B", "MED_B"}, {"MEDRISK_C", "MED_C"}, {"MEDRISK_D", "MED_D"},
            {"MEDRISK_E", "MED_E"}, {"MEDRISK_F", "MED_F"}, {"MEDRISK_G", "MED_G"}, {"MEDRISK_H", "MED_H"},
            {"MEDRISK_I", "MED_I"}, {"MEDRISK_J", "MED_J"}, {"MEDRISK_K", "MED_K"}};
        QList<MarkSource> l;
        for (const char *o : ob)
            l.append(MarkSource{o, o});
        for (const auto &m : med)
            l.append(MarkSource{m[0], m[1]});
        l.append(MarkSource{"CLIN_A", "VITAL_A"});
        l.append(MarkSource{"CLIN_B", "VITAL_B"});
        l.append(MarkSource{"PERINEALWOUNDCARE_DONE", "PERINEAL"});
        l.append(MarkSource{"SIGNSOFPOSTPARTUM_DONE", "SIGNS"});
        l.append(MarkSource{"BREASTFEEDING_DONE", "BREASTFEED"});
        l.append(MarkSource{"FAMPLANNING_DONE", "FAMPLANNING"});
        l.append(MarkSource{"PROVFAMPLANNING_DONE", "PROVIDED"});
        l.append(MarkSource{"REFERREDTOPHYSICIAN_DONE", "REFERRED"});
        l.append(MarkSource{"SCHEDOFFOLLOWUP_DONE", "SCHEDULE"});
        return l;
    }();
    return list;
}

// The fixed US English locale makes the AP marker come out as "AM" or "PM" whatever the system
// locale is. With AP in the format, hh is the 12-hour hour, so 13:40 gives "01:40 PM" and sets *pm
// to true. pm may be null when only the text is wanted.
QString Cf3Print::deliveryTimeText(const QTime &time, bool *pm)
{
    if (pm)
        *pm = time.hour() >= 12;
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(time, QStringLiteral("hh:mm AP"));
}

// An invalid date yields an empty string, and cf3() takes that to mean all eight boxes of that
// date stay unset.
QString Cf3Print::dateDigits(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("MMddyyyy")) : QString();
}

// tb_CF3 is closed and reopened, so any row from an earlier print is gone. Its single row is
// appended before qry_CF3 is read. A failure to open or append is returned as it is, without the
// wrapping message used at the end.
Result Cf3Print::cf3()
{
    Dataset &out = m_dm.ds(QStringLiteral("tb_CF3"));
    const Dataset &src = m_dm.ds(QStringLiteral("qry_CF3"));
    out.close();
    Result r = out.open();
    if (r)
        r = out.append();
    if (!r)
        return r;
    // With qry_CF3 closed or on no row, every value() is null. Then all marks are cleared, no date
    // or time field is set, and only ORIENT_NO is marked.
    const bool hasRow = src.isOpen() && src.currentRow() >= 0;
    auto value = [&](const char *field) { return hasRow ? src.value(QLatin1String(field)) : QVariant(); };
    // Every assignment is skipped once an earlier one has failed, so r keeps the first failure. An
    // empty text is stored as null rather than as an empty string.
    auto set = [&](const QString &field, const QString &text) {
        if (r)
            r = out.setValue(field, text.isEmpty() ? QVariant() : QVariant(text));
    };

    // Only a trimmed "Y" counts as ticked; "N", blank and null all clear the mark.
    for (const MarkSource &m : marks())
        set(QLatin1String(m.mark), value(m.source).toString().trimmed() == QLatin1String("Y") ? P : QString());

    static const char *const parts[] = {"M1", "M2", "D1", "D2", "Y1", "Y2", "Y3", "Y4"};
    for (const DateSplit &d : kDateSplits) {
        const QString digits = dateDigits(dateOf(value(d.source)));
        if (digits.isEmpty())
            continue;
        // Character i of the mmddyyyy string goes to the field prefix plus parts[i]. For a date in
        // March, DATEDELM1 gets "0" and DATEDELM2 gets "3".
        for (int i = 0; i < 8; ++i)
            set(QLatin1String(d.prefix) + QLatin1String(parts[i]), digits.mid(i, 1));
    }

    // Only one of DATEDELTIMEAM and DATEDELTIMEPM is set. The other one keeps whatever the fresh
    // row holds.
    const QTime delivered = timeOf(value("DELIVERYTIME"));
    if (delivered.isValid()) {
        bool pm = false;
        const QString text = deliveryTimeText(delivered, &pm);
        set(pm ? QStringLiteral("DATEDELTIMEPM") : QStringLiteral("DATEDELTIMEAM"), text);
    }

    // Visits 2 to 12 only. Each visit with a date fills three fields (two-digit month, day and
    // year), for example DOV5M, DOV5D and DOV5Y.
    for (int v = 2; v <= 12; ++v) {
        // value() takes a const char*, so the column name is built as Latin-1 bytes. The temporary
        // QByteArray lasts to the end of the full expression, which keeps the pointer valid for
        // the call.
        const QDate visit = dateOf(value(QStringLiteral("DOV_%1").arg(v).toLatin1().constData()));
        if (!visit.isValid())
            continue;
        set(QStringLiteral("DOV%1M").arg(v), visit.toString(QStringLiteral("MM")));
        set(QStringLiteral("DOV%1D").arg(v), visit.toString(QStringLiteral("dd")));
        set(QStringLiteral("DOV%1Y").arg(v), visit.toString(QStringLiteral("yy")));
    }

    // Exactly one of YES and NO: anything but "Y" (empty included) is NO.
    const bool oriented = value("DEVORIENTATION").toString().trimmed() == QLatin1String("Y");
    set(QStringLiteral("ORIENT_YES"), oriented ? P : QString());
    set(QStringLiteral("ORIENT_NO"), oriented ? QString() : P);

    // The row is posted only when every field was set. Any failure, whether from a field or from
    // the post, comes back wrapped in one message carrying the first error's text.
    if (r)
        r = out.post();
    if (!r)
        return Result::failure(QStringLiteral("The CF3 print record could not be filled: %1").arg(r.message()));
    return Result::success();
}

} // namespace kiv
