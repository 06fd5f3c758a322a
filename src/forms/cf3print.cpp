#include "cf3print.h"

#include "datamodule.h"
#include "report.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>

namespace kiv {

namespace {

const QString P = QStringLiteral("P");

// The dates split into eight one-character boxes: CF3 column, print field prefix.
struct DateSplit {
    const char *source;
    const char *prefix;
};
const DateSplit kDateSplits[] = {
    {"IPC", "IPC"},
    {"CLIN_C_LMP", "LMP"},
    {"EXPDATEOFDEL", "EDOD"},
    {"DELIVERYDATE", "DATEDEL"},
    {"FOLLOWUPCONS", "SCHED"},
};

QDate dateOf(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    return v.toDateTime().date();
}

QTime timeOf(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QTime)
        return v.toTime();
    const QDateTime dt = v.toDateTime();
    return dt.isValid() ? dt.time() : QTime();
}

QString ordinal(int n)
{
    const char *suffix = n == 2 ? "nd" : n == 3 ? "rd" : "th";
    return QString::number(n) + QLatin1String(suffix);
}

// How the warning names a value box of frp_CF3, by the object's name.
QString fieldLabel(const QString &objectName)
{
    static const QHash<QString, QString> labels = {
        {QStringLiteral("memoPatientName"), QStringLiteral("Part I, 2. Name of Patient")},
        {QStringLiteral("memoChiefComplaint"), QStringLiteral("Part I, 3. Chief Complaint / Reason for Admission")},
        {QStringLiteral("memoHistory"), QStringLiteral("Part I, 6. Brief History of Present Illness / OB History")},
        {QStringLiteral("memoGenSurvey"), QStringLiteral("Part I, 7. General Survey")},
        {QStringLiteral("memoBp"), QStringLiteral("Part I, 7. Vital Signs: BP")},
        {QStringLiteral("memoCr"), QStringLiteral("Part I, 7. Vital Signs: CR")},
        {QStringLiteral("memoRr"), QStringLiteral("Part I, 7. Vital Signs: RR")},
        {QStringLiteral("memoTemp"), QStringLiteral("Part I, 7. Vital Signs: Temperature")},
        {QStringLiteral("memoHeent"), QStringLiteral("Part I, 7. HEENT")},
        {QStringLiteral("memoChest"), QStringLiteral("Part I, 7. Chest/Lungs")},
        {QStringLiteral("memoCvs"), QStringLiteral("Part I, 7. CVS")},
        {QStringLiteral("memoAbdomen"), QStringLiteral("Part I, 7. Abdomen")},
        {QStringLiteral("memoGu"), QStringLiteral("Part I, 7. GU (IE)")},
        {QStringLiteral("memoSkin"), QStringLiteral("Part I, 7. Skin/Extremities")},
        {QStringLiteral("memoNeuro"), QStringLiteral("Part I, 7. Neuro Examination")},
        {QStringLiteral("memoCourse"), QStringLiteral("Part I, 8. Course in the Wards")},
        {QStringLiteral("memoLabFindings"), QStringLiteral("Part I, 9. Pertinent Laboratory and Diagnostic Findings")},
        {QStringLiteral("memoAom"), QStringLiteral("Part II, 2.c Age of Menarche")},
        {QStringLiteral("memoGravida"), QStringLiteral("Part II, 2.d Gravidity")},
        {QStringLiteral("memoParity"), QStringLiteral("Part II, 2.d Parity")},
        {QStringLiteral("memoFullTerm"), QStringLiteral("Part II, 2.d Full Term")},
        {QStringLiteral("memoPremature"), QStringLiteral("Part II, 2.d Premature")},
        {QStringLiteral("memoAbortion"), QStringLiteral("Part II, 2.d Abortion")},
        {QStringLiteral("memoLiving"), QStringLiteral("Part II, 2.d Living")},
        {QStringLiteral("memoAdmittingDiagnosis"), QStringLiteral("Part II, 5. Admitting Diagnosis")},
        {QStringLiteral("memoObIndex"), QStringLiteral("Part II, 9. Obstetric Index")},
        {QStringLiteral("memoAogByLmp"), QStringLiteral("Part II, 9. AOG by LMP")},
        {QStringLiteral("memoMannerOfDelivery"), QStringLiteral("Part II, 9. Manner of Delivery")},
        {QStringLiteral("memoPresentation"), QStringLiteral("Part II, 9. Presentation")},
        {QStringLiteral("memoFetalOutcome"), QStringLiteral("Part II, 10. Fetal Outcome")},
        {QStringLiteral("memoSex"), QStringLiteral("Part II, 10. Sex")},
        {QStringLiteral("memoBirthWeight"), QStringLiteral("Part II, 10. Birth Weight")},
        {QStringLiteral("memoApgar"), QStringLiteral("Part II, 10. APGAR Score")},
        {QStringLiteral("memoPerinealRemarks"), QStringLiteral("Part II, 13. Perineal wound care: remarks")},
        {QStringLiteral("memoSignsRemarks"), QStringLiteral("Part II, 14. Signs of Maternal Postpartum Complications: remarks")},
        {QStringLiteral("memoBreastfeedingRemarks"), QStringLiteral("Part II, 15.a Breastfeeding and Nutrition: remarks")},
        {QStringLiteral("memoFamPlanningRemarks"), QStringLiteral("Part II, 15.b Family Planning: remarks")},
        {QStringLiteral("memoProvidedRemarks"), QStringLiteral("Part II, 16. Provided family planning service: remarks")},
        {QStringLiteral("memoReferredRemarks"), QStringLiteral("Part II, 17. Referred to partner physician: remarks")},
        {QStringLiteral("memoScheduleRemarks"), QStringLiteral("Part II, 18. Schedule the next postpartum follow-up: remarks")},
        {QStringLiteral("memoPhysician"), QStringLiteral("Part II, 19. Signature over printed name")},
    };
    const auto it = labels.constFind(objectName);
    if (it != labels.constEnd())
        return it.value();
    // the follow-up visits: memoWEIGHT_5 and the like
    static const QRegularExpression visit(QStringLiteral("^memo(AOG|WEIGHT|CARDIAC|RESPRATE|BP|TEMP)_(\\d+)$"));
    const QRegularExpressionMatch m = visit.match(objectName);
    if (m.hasMatch()) {
        static const QHash<QString, QString> rows = {
            {QStringLiteral("AOG"), QStringLiteral("7.c AOG in weeks")},
            {QStringLiteral("WEIGHT"), QStringLiteral("7.d.1 Weight")},
            {QStringLiteral("CARDIAC"), QStringLiteral("7.d.2 Cardiac Rate")},
            {QStringLiteral("RESPRATE"), QStringLiteral("7.d.3 Respiratory Rate")},
            {QStringLiteral("BP"), QStringLiteral("7.d.4 Blood Pressure")},
            {QStringLiteral("TEMP"), QStringLiteral("7.d.5 Temperature")},
        };
        return QStringLiteral("Part II, %1, %2 visit").arg(rows.value(m.captured(1)), ordinal(m.captured(2).toInt()));
    }
    return objectName;
}

} // namespace

Cf3Print::Cf3Print(DataModule &dm) : m_dm(dm)
{
}

const QList<Cf3Print::MarkSource> &Cf3Print::marks()
{
    static const QList<MarkSource> list = [] {
        // The risk factors first, then the remaining marks of the print record in its order.
        static const char *const ob[] = {"OB_A", "OB_B", "OB_C", "OB_D", "OB_E", "OB_F", "OB_G", "OB_H", "OB_I"};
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

QString Cf3Print::deliveryTimeText(const QTime &time, bool *pm)
{
    if (pm)
        *pm = time.hour() >= 12;
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(time, QStringLiteral("hh:mm AP"));
}

QString Cf3Print::dateDigits(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("MMddyyyy")) : QString();
}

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
    const bool hasRow = src.isOpen() && src.currentRow() >= 0;
    auto value = [&](const char *field) { return hasRow ? src.value(QLatin1String(field)) : QVariant(); };
    auto set = [&](const QString &field, const QString &text) {
        if (r)
            r = out.setValue(field, text.isEmpty() ? QVariant() : QVariant(text));
    };

    for (const MarkSource &m : marks())
        set(QLatin1String(m.mark), value(m.source).toString().trimmed() == QLatin1String("Y") ? P : QString());

    static const char *const parts[] = {"M1", "M2", "D1", "D2", "Y1", "Y2", "Y3", "Y4"};
    for (const DateSplit &d : kDateSplits) {
        const QString digits = dateDigits(dateOf(value(d.source)));
        if (digits.isEmpty())
            continue;
        for (int i = 0; i < 8; ++i)
            set(QLatin1String(d.prefix) + QLatin1String(parts[i]), digits.mid(i, 1));
    }

    const QTime delivered = timeOf(value("DELIVERYTIME"));
    if (delivered.isValid()) {
        bool pm = false;
        const QString text = deliveryTimeText(delivered, &pm);
        set(pm ? QStringLiteral("DATEDELTIMEPM") : QStringLiteral("DATEDELTIMEAM"), text);
    }

    for (int v = 2; v <= 12; ++v) {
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

    if (r)
        r = out.post();
    if (!r)
        return Result::failure(QStringLiteral("The CF3 print record could not be filled: %1").arg(r.message()));
    return Result::success();
}

QStringList Cf3Print::cutFields(const report::Report &laidOut)
{
    QStringList fields;
    for (const report::LaidOutPage &page : laidOut.pages)
        for (const report::Item &item : page.items)
            if (item.kind == report::Item::Text && report::isTextCut(item)) {
                const QString label = fieldLabel(item.objectName);
                if (!fields.contains(label))
                    fields << label;
            }
    return fields;
}

QString Cf3Print::cutFieldsWarning(const QStringList &fields)
{
    return QStringLiteral("These entries are longer than their boxes on the CF3 and print cut off at the box's "
                          "edge (the full text stays saved):\n\n%1\n\nShorten them if the printed form must show "
                          "them whole.")
        .arg(QStringLiteral("- ") + fields.join(QStringLiteral("\n- ")));
}

} // namespace kiv
