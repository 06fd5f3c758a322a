/*
 * Loads, fills, edits and prints an admission's referral form, referral letter and diagnosis list,
 * all through named datasets of the data module (qry_refForm, qry_refLetter, qry_icdrecord, read
 * alongside brw_IpdList and brw_syscompanylist). load() opens the records; the fill and copy steps
 * then change only a dataset already in edit or insert mode, and never store it. Diagnoses are
 * written and applied at once, and the list is read again afterwards. The letter is stored through
 * ReferralStore, and the static print steps copy the screen form, or the stored letter, into the
 * report window's datasets. An unset callback gives admission 0, user 0 or empty text.
 */
#include "referral.h"

#include "datamodule.h"
#include "dataset.h"
#include "datetext.h"
#include "freport.h"
#include "prompter.h"
#include "recordguard.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>

namespace kiv {

namespace referral {

// Built once on first call as a function-local static and handed out by reference. Each section
// gives its heading, the column of its normal box, its findings (column and printed label) and the
// column of its free Others text.
const QList<ExamSection> &letterExaminationTable()
{
    static const QList<ExamSection> table = {
        {"Heen: ", "HEENTEN",
         {{"HEENTICTERIC", "Icteric Sclerae,"},
          {"HEENABNORMALPR", "Abnormal puppilary reaction,"},
          {"HEENTPALE", "Pale Conjuctivae,"},
          {"HEENCERVICALLYMP", "Cervical lympadenopathy,"},
          {"HEENTSUNKENEB", "Sunken eyeballs,"},
          {"HEENDRYMUCUS", "Dry mucus membrane,"},
          {"HEENSUNKENFON", "Sunken fontalle,"}},
         "HEENOTH"},
        {"Chest/Lungs: ", "CHESTEN",
         {{"CHESTLUMPS", "Lumps or breast(s)"},
          {"CHESTASYM", "Assymetric chest expansion"},
          {"CHESTRALES", "Rales/crackles/rhonchi"},
          {"CHESTDECREASEDBS", "Decreased breath sounds"},
          {"CHESTINTER", "Intercostal rib retraction"},
          {"CHESTWHEEZING", "Wheezes"}},
         "CHESOTHERS"},
        {"CVS: ", "CVSEN",
         {{"CVSIRREG", "Irregular Rythm,"},
          {"CVSDISPLACED", "Displace apex beat,"},
          {"CVSMUFFLED", "Muffled heart sounds,"},
          {"CVSHEAVES", "Heaves and/or thrills,"},
          {"CVSMURMUR", "Murmur,"},
          {"CVSPERI", "Pericardial bulge,"}},
         "CVSOTHERS"},
        {"ABDOMEN: ", "ABDEN",
         {{"ABDMASS", "Palpable mass(es)"},
          {"ABDRIGIDITY", "Abdominal rigidity"},
          {"ABDLYMPANITIC", "Tympanitic/dull abdomen"},
          {"ABDTENDER", "Abdominal Terderness"},
          {"ABDUTERINE", "Uterine contraction"},
          {"ABDHYPERACTIVE", "Hyperactive bowel sounds"}},
         "ABDOTHERS"},
        {"GU(IE): ", "GUEN",
         {{"GUBLOOD", "Blood stained in examining finger,"},
          {"GUCERVICAL", "Cervical dilatation,"},
          {"GUDISCHARGE", "Presence of abnormal discharged,"}},
         "GUOTHERS"},
        {"SKIN/EXTREMITIES: ", "SKINEN",
         {{"SKINEDEMA", "Edima/swelling,"},
          {"SKINPETECHIAE", "Rashes/Petechiae,"},
          {"SKINCLUBBING", "Clubbing,"},
          {"SKINMUSCLES", "Decreased mobility,"},
          {"SKINWEAK", "Weak pulses,"},
          {"SKINCOLD", "Cold clammy,"},
          {"SKINPALE", "Pale nailbeds,"},
          {"SKINCYANOSIS", "Cyanosis/mottled skin,"},
          {"SKINPOOR", "Poor skin turgor,"}},
         "SKINOTHERS"},
        {"NEURO-EXAM: ", "NEUROEN",
         {{"NEUROREFLEXES", "Abnormal reflex(es)"},
          {"NEUROGAIT", "Abnormal gait rigidity"},
          {"NEUROPOORMEMORY", "Poor altered memory"},
          {"NEUROPOSITION", "Abnormal position sense"},
          {"NEUROPOORMUSCLE", "Poor muscle tone/strength"},
          {"NEUROSENSATION", "Abnormal/decreased sensation"},
          {"NEUROPOORCOORDINATION", "Poor coordination"}},
         "NEUROOTHERS"},
    };
    return table;
}

// Every section of the table gives one line, even one with nothing ticked ("Heen: "). Labels are
// appended with no separator of their own besides their trailing comma. Example: CVSIRREG = "Y",
// CVSMURMUR = "Y", CVSEN not "Y", CVSOTHERS = "grade 2" gives "CVS: Irregular Rythm,Murmur,grade
// 2".
QString physicalExaminationText(const Dataset &rfa)
{
    // A box counts as ticked only when its column exists in the dataset and its trimmed text is
    // exactly "Y". A missing column is read as unticked rather than failing.
    auto yes = [&rfa](const char *column) {
        return rfa.fieldIndex(QLatin1String(column)) >= 0 && rfa.asString(QLatin1String(column)).trimmed() == QLatin1String("Y");
    };
    QStringList sections;
    for (const ExamSection &s : letterExaminationTable()) {
        QString text = QLatin1String(s.heading);
        if (yes(s.normalColumn)) {
            text += QStringLiteral("Essentially Normal");
        } else {
            for (const ExamFinding &f : s.findings)
                if (yes(f.column))
                    text += QLatin1String(f.label);
            // The Others text is added untrimmed, and only when that column exists in the dataset.
            if (rfa.fieldIndex(QLatin1String(s.othersColumn)) >= 0) {
                const QString others = rfa.asString(QLatin1String(s.othersColumn));
                if (!others.isEmpty())
                    text += others;
            }
        }
        sections << text;
    }
    return sections.join(QStringLiteral("\r\n"));
}

// Pairs the two lists by index and stops at the shorter one, so extra entries are dropped.
// Example: codes ["A09", ""] with descriptions ["Diarrhoea", "Fever"] gives codes "\r\n A09\r\n "
// and lines "A09 — Diarrhoea\r\nFever". A diagnosis without a code prints its description alone.
DiagnosisColumns diagnosisColumns(const QStringList &codes, const QStringList &descriptions)
{
    DiagnosisColumns c;
    QStringList lines;
    for (int i = 0; i < codes.size() && i < descriptions.size(); ++i) {
        c.codes += QStringLiteral("\r\n ") + codes[i];
        lines << (codes[i].isEmpty() ? descriptions[i] : codes[i] + QStringLiteral(" \u2014 ") + descriptions[i]);
    }
    c.lines = lines.join(QStringLiteral("\r\n"));
    return c;
}

// Looks at every text item named DIAGNOSIS (in any case) on every page. Each non-empty source
// line, trimmed, that is not among that item's trimmed laid-out lines is reported. The line ending
// in "…" differs from its source, so it is reported too.
QStringList cutDiagnoses(const report::Report &laidOut)
{
    // Layout keeps the whole lines the block holds and ends the last one shown in "…": a diagnosis
    // is whole on the form when its line is among the lines shown, unchanged.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList cut;
    for (const report::LaidOutPage &page : laidOut.pages)
        for (const report::Item &item : page.items) {
            if (item.kind != report::Item::Text || item.objectName.compare(QStringLiteral("DIAGNOSIS"), Qt::CaseInsensitive) != 0)
                continue;
            QSet<QString> shown;
            for (const QString &line : item.lines)
                shown.insert(line.trimmed());
            for (const QString &line : item.text.split(lineBreak)) {
                const QString diagnosis = line.trimmed();
                if (!diagnosis.isEmpty() && !shown.contains(diagnosis))
                    cut << diagnosis;
            }
        }
    return cut;
}

// Each diagnosis goes on its own line after "- ", below the explanation and a blank line.
QString cutDiagnosesWarning(const QStringList &diagnoses)
{
    return QStringLiteral("These diagnoses do not fit the diagnosis block of the referral form, even in smaller "
                          "type, and print cut short or not at all (the diagnosis list keeps them whole):\n\n%1")
        .arg(QStringLiteral("- ") + diagnoses.join(QStringLiteral("\n- ")));
}

} // namespace referral

namespace {

const QDate kTimeDate(1899, 12, 30); // the date part a time of day is stored with

// The fill and copy steps use this to leave a browsing dataset untouched instead of switching it
// into edit.
bool editing(const Dataset &ds)
{
    return ds.state() == DatasetState::Edit || ds.state() == DatasetState::Insert;
}

// Opens `browse` on the admission's rows and `record` on the first of them, in edit mode (a new row
// when there is none).
Result openRecord(Dataset &browse, Dataset &record, qint64 admission)
{
    Result r = reopenWith(browse, QStringLiteral("WHERE HOSPRECID = ?"), {admission});
    if (!r)
        return r;
    // With no row for the admission, the record is opened on ID 0. The last step then appends a
    // new row when that comes back empty and edits the row otherwise.
    if (browse.isEmpty())
        r = reopenWith(record, QStringLiteral("WHERE ID = 0"));
    else
        r = reopenWith(record, QStringLiteral("WHERE ID = ?"), {browse.rowValue(0, QStringLiteral("ID"))});
    if (!r)
        return r;
    return record.isEmpty() ? record.append() : record.edit();
}

// Takes a QDate or anything convertible to a date-time. A null value or an invalid date gives
// empty text, so an unset field prints blank.
QString dateText(const QVariant &v)
{
    if (v.isNull())
        return QString();
    const QDate d = v.typeId() == QMetaType::QDate ? v.toDate() : v.toDateTime().date();
    return d.isValid() ? d.toString(QLatin1String(kDisplayDateFormat)) : QString();
}

// The AP marker makes "hh" a 12-hour field, so 14:05 prints as "02:05 PM". A null value or an
// invalid time gives empty text.
QString timeText(const QVariant &v)
{
    if (v.isNull())
        return QString();
    const QTime t = v.typeId() == QMetaType::QTime ? v.toTime() : v.toDateTime().time();
    return t.isValid() ? t.toString(QStringLiteral("hh:mm AP")) : QString();
}

} // namespace

// The store's reload callback reads both referral records again and tells any failure. The
// Reloaded outcome of storeLetter relies on this having already run.
Referrals::Referrals(DataModule &dm, Prompter &prompter) : m_dm(dm), m_prompter(prompter), m_store(dm, prompter)
{
    m_store.reload = [this] { return reportError(GETREFFERALRECORD()); };
}

// The injected clock, when set, takes precedence over the data module's server time.
QDateTime Referrals::now()
{
    if (serverNow)
        return serverNow();
    return m_dm.serverNow();
}

// A busy database gets the data module's busy text rather than the raw message. The result is
// returned unchanged so callers can pass it on.
Result Referrals::reportError(const Result &r)
{
    if (!r)
        m_prompter.error(Database::isBusy(r) ? Database::busyText() : r.message());
    return r;
}

// The letter is opened only when the form opened, so the first failure is the one returned.
Result loadReferralRecords(DataModule &dm, qint64 admission)
{
    Result r = openRecord(dm.ds(QStringLiteral("brw_refForm")), dm.ds(QStringLiteral("qry_refForm")), admission);
    if (r)
        r = openRecord(dm.ds(QStringLiteral("brw_refLetter")), dm.ds(QStringLiteral("qry_refLetter")), admission);
    return r;
}

// Cancelled rows are left out, and ordering by ID keeps the list in the order the rows were
// created.
Result loadDiagnoses(DataModule &dm, qint64 admission)
{
    return reopenWith(dm.ds(QStringLiteral("qry_icdrecord")),
                      QStringLiteral("WHERE HOSPITALRECORDID = ? AND CANCELLED = 'N' ORDER BY ID"), {admission});
}

Result Referrals::GETREFFERALRECORD()
{
    return loadReferralRecords(m_dm, currentAdmission ? currentAdmission() : 0);
}

// Each append, set and post runs only while every earlier step has succeeded. The first failure
// skips the remaining rows and the company list, and is returned.
Result Referrals::REFERRALUI()
{
    Dataset &gender = m_dm.ds(QStringLiteral("tb_gender"));
    gender.close();
    Result r = gender.open();
    for (const auto &[id, sex] : {std::pair{1, "Male"}, std::pair{2, "Female"}}) {
        if (r)
            r = gender.append();
        if (r)
            r = gender.setValue(QStringLiteral("ID"), id);
        if (r)
            r = gender.setValue(QStringLiteral("SEX"), QLatin1String(sex));
        if (r)
            r = gender.post();
    }
    if (r)
        r = reopenWith(m_dm.ds(QStringLiteral("brw_syscompanylist")), QStringLiteral("WHERE ID = 1"));
    return r;
}

Result Referrals::GETICDRECORD()
{
    return loadDiagnoses(m_dm, currentAdmission ? currentAdmission() : 0);
}

// The three loads run in this order and stop at the first failure, which is told once.
void Referrals::load()
{
    Result r = GETREFFERALRECORD();
    if (r)
        r = REFERRALUI();
    if (r)
        r = GETICDRECORD();
    (void)reportError(r);
}

// Overwrites the listed fields on every call from the current list row and the hospital's row. The
// referral date and time are set only while null, so stamps already present survive a second fill.
void Referrals::fillForm()
{
    Dataset &form = m_dm.ds(QStringLiteral("qry_refForm"));
    if (!editing(form))
        return;
    const Dataset &list = m_dm.ds(QStringLiteral("brw_IpdList"));
    const Dataset &hci = m_dm.ds(QStringLiteral("brw_syscompanylist"));
    auto company = [&hci](const char *field) {
        return hci.isOpen() && !hci.isEmpty() ? hci.asString(QLatin1String(field)).trimmed() : QString();
    };
    QStringList address;
    // Empty parts are kept, so a row with no barangay or province gives "12 Rizal St, , Cebu, ,
    // 6000".
    for (const char *part : {"NOSTREET", "BARANGAY", "CITY", "PROVINCE", "ZIPCODE"})
        address << company(part);
    // The clock is read only when a stamp is missing. An invalid value, whether from that case or
    // from a clock that could not be read, skips both stamp steps below.
    const QDateTime at = (form.isNull(QStringLiteral("RFDATE")) || form.isNull(QStringLiteral("RFTIME")))
        ? now() : QDateTime();
    const QList<std::pair<const char *, QVariant>> values = {
        {"HOSPRECID", currentAdmission ? currentAdmission() : 0},
        {"RFATNDNGPHYSICIAN", list.value(QStringLiteral("ATNDGPHYSNAME"))},
        {"PIPATIENTNAME", list.value(QStringLiteral("PATNAME"))},
        {"PIAGE", list.value(QStringLiteral("AGEYY"))},
        {"PIDOB", list.value(QStringLiteral("DOB"))},
        {"RFHCIADDRESS", address.join(QStringLiteral(", "))},
        {"RFHCI", company("NAME")},
        {"RFHCIPHICNO", company("PHICACCREDITATIONNO")},
        {"RHCIRECIEVINGPHYSCIAN", physicianOnDuty ? physicianOnDuty() : QString()},
    };
    Result r = Result::success();
    for (const auto &[field, value] : values)
        if (r)
            r = form.setValue(QLatin1String(field), value);
    if (r && at.isValid() && form.isNull(QStringLiteral("RFDATE")))
        r = form.setValue(QStringLiteral("RFDATE"), QDateTime(at.date(), QTime(0, 0)));
    if (r && at.isValid() && form.isNull(QStringLiteral("RFTIME")))
        r = form.setValue(QStringLiteral("RFTIME"), QDateTime(kTimeDate, QTime(at.time().hour(), at.time().minute())));
    (void)reportError(r);
}

// Like fillForm: listed fields are overwritten each time, the hospital number is the admission id
// as text, and the stamps are set only while null.
void Referrals::fillLetter()
{
    Dataset &letter = m_dm.ds(QStringLiteral("qry_refLetter"));
    if (!editing(letter))
        return;
    const Dataset &list = m_dm.ds(QStringLiteral("brw_IpdList"));
    const Dataset &hci = m_dm.ds(QStringLiteral("brw_syscompanylist"));
    const qint64 admission = currentAdmission ? currentAdmission() : 0;
    const QList<std::pair<const char *, QVariant>> values = {
        {"HOSPRECID", admission},
        {"PATIENTNAME", list.value(QStringLiteral("PATNAME"))},
        {"HOSPNO", QString::number(admission)},
        {"OCCUPATION", list.value(QStringLiteral("OCCUPATION"))},
        {"AGE", list.value(QStringLiteral("AGEYY"))},
        {"SEX", list.value(QStringLiteral("SEX"))},
        {"ADDRESS", list.value(QStringLiteral("ADRESS"))},
        {"MEDICALDIRECTOR", hci.isOpen() && !hci.isEmpty() ? hci.value(QStringLiteral("PHIC_REPRESENTATIVE")) : QVariant()},
    };
    Result r = Result::success();
    for (const auto &[field, value] : values)
        if (r)
            r = letter.setValue(QLatin1String(field), value);
    // The clock is read only when a stamp is missing. If it is invalid, neither stamp is written
    // and no failure is raised.
    if (r && (letter.isNull(QStringLiteral("REFFEREDDATE")) || letter.isNull(QStringLiteral("REFFEREDTIME")))) {
        const QDateTime at = now();
        if (at.isValid() && letter.isNull(QStringLiteral("REFFEREDDATE")))
            r = letter.setValue(QStringLiteral("REFFEREDDATE"), QDateTime(at.date(), QTime(0, 0)));
        if (r && at.isValid() && letter.isNull(QStringLiteral("REFFEREDTIME")))
            r = letter.setValue(QStringLiteral("REFFEREDTIME"),
                                QDateTime(kTimeDate, QTime(at.time().hour(), at.time().minute())));
    }
    (void)reportError(r);
}

// Codes are collected before the chooser opens, because the list is reopened on ID 0 for the new
// row. The duplicate check compares trimmed codes exactly, case included. Every path ends by
// reading the admission's list again, so the screen never stays on the empty ID 0 query.
void Referrals::btnAddClick()
{
    Dataset &icd = m_dm.ds(QStringLiteral("qry_icdrecord"));
    const qint64 admission = currentAdmission ? currentAdmission() : 0;
    // The codes listed now, before the list is reopened for the new row.
    QStringList listed;
    for (int row = 0; row < icd.recordCount(); ++row)
        listed << icd.rowValue(row, QStringLiteral("CODE")).toString().trimmed();

    // Without a chooser the default choice is not OK, so the step only reloads the list.
    const IcdChoice choice = chooseIcd ? chooseIcd() : IcdChoice();
    auto reload = [this] { (void)reportError(GETICDRECORD()); };
    if (!choice.ok || !choice.hasRow) {
        reload();
        return;
    }
    if (listed.contains(choice.code.trimmed())) {
        m_prompter.information(QStringLiteral("Diagnosis already exist"));
        reload();
        return;
    }
    // The clock is read before anything changes. An unreadable clock fails before the list is
    // reopened.
    const QDateTime at = now();
    Result r = at.isValid() ? reopenWith(icd, QStringLiteral("WHERE ID = 0"))
                            : Result::failure(QStringLiteral("The server clock could not be read."));
    if (r)
        r = icd.append();
    const QList<std::pair<const char *, QVariant>> values = {
        {"HOSPITALRECORDID", double(float(admission))},
        {"ICDID", choice.id},
        {"CODE", choice.code},
        {"DESCRIPTION", choice.description},
        {"CREATEDBY", userId ? userId() : 0},
        {"CREATEDDATETIME", at},
        {"CANCELLED", QStringLiteral("N")},
    };
    for (const auto &[field, value] : values)
        if (r)
            r = icd.setValue(QLatin1String(field), value);
    if (r)
        r = icd.post();
    if (r)
        r = icd.applyUpdates();
    // Both the open edit and the cached updates are dropped, so a failed post or apply leaves
    // nothing pending for a later apply.
    if (!r) {
        icd.cancel();
        icd.cancelUpdates();
        m_prompter.error(QStringLiteral("The diagnosis could not be added; nothing was written.\n\n%1").arg(r.message()));
    }
    reload();
}

// A null id does nothing. A row that is not found ends silently in the reload. The row is kept and
// only marked cancelled, with the user and server time.
void Referrals::btnDeleteClick(const QVariant &diagnosisId)
{
    if (diagnosisId.isNull())
        return;
    Dataset &icd = m_dm.ds(QStringLiteral("qry_icdrecord"));
    Result r = reopenWith(icd, QStringLiteral("WHERE ID = ?"), {diagnosisId});
    if (r && !icd.isEmpty())
        r = icd.edit();
    // The confirmation is asked only when the row was found and put into edit. If the user
    // declines, the edit is abandoned by the reload at the end.
    if (r && !icd.isEmpty() && m_prompter.confirm(QStringLiteral("Continue to delete this record?"))) {
        const QDateTime at = now();
        if (!at.isValid())
            r = Result::failure(QStringLiteral("The server clock could not be read."));
        if (r)
            r = icd.setValue(QStringLiteral("CANCELLED"), QStringLiteral("Y"));
        if (r)
            r = icd.setValue(QStringLiteral("CANCELLEDBY"), userId ? userId() : 0);
        if (r)
            r = icd.setValue(QStringLiteral("CANCELLEDDATETIME"), at);
        if (r)
            r = icd.post();
        if (r)
            r = icd.applyUpdates();
        if (!r) {
            icd.cancel();
            icd.cancelUpdates();
            m_prompter.error(QStringLiteral("The diagnosis could not be removed; nothing was written.\n\n%1").arg(r.message()));
        }
    } else if (!r) {
        (void)reportError(r);
    }
    (void)reportError(GETICDRECORD());
}

// The question is asked even when the letter is not being edited; SaveToREFLETTER then does
// nothing.
void Referrals::cxButton20Click()
{
    SaveToREFLETTER(m_prompter.confirm(QStringLiteral("Copy into from CF4?")));
}

// Fills the four sections in order, each only while the earlier ones succeeded, and overwrites
// what the letter held. The history is null when qry_RFA is closed or empty.
void Referrals::SaveToREFLETTER(bool copy)
{
    Dataset &letter = m_dm.ds(QStringLiteral("qry_refLetter"));
    if (!copy || !editing(letter))
        return;
    const qint64 admission = currentAdmission ? currentAdmission() : 0;
    const Dataset &rfa = m_dm.ds(QStringLiteral("qry_RFA"));
    const Dataset &list = m_dm.ds(QStringLiteral("brw_IpdList"));
    // 1. History and final diagnosis.
    Result r = letter.setValue(QStringLiteral("HISTORYOFPRESENTILLNESS"),
                               rfa.isOpen() && !rfa.isEmpty() ? rfa.value(QStringLiteral("HISTORYOFPRESENTILLNESS")) : QVariant());
    if (r)
        r = letter.setValue(QStringLiteral("FINALDIAGNOSIS"), list.value(QStringLiteral("PRINCIPALDIAGNOSIS")));
    // 2. Course in the ward: every order not cancelled.
    Dataset &orders = m_dm.ds(QStringLiteral("brw_docorders"));
    if (r)
        r = reopenWith(orders, QStringLiteral("WHERE HOSPITALRECNO = ? AND CANCELLED = 'N'"), {admission});
    // With no open orders the letter's existing course text is kept. Each order gives "<short
    // date>-" and the order text, each line ended by CRLF.
    if (r && !orders.isEmpty()) {
        QString course;
        const QLocale locale;
        for (int row = 0; row < orders.recordCount(); ++row) {
            const QDate d = orders.rowValue(row, QStringLiteral("DATEORDERED")).toDateTime().date();
            course += locale.toString(d, QLocale::ShortFormat) + QStringLiteral("-\r\n") +
                      orders.rowValue(row, QStringLiteral("DOCTORSORDER")).toString() + QStringLiteral("\r\n");
        }
        r = letter.setValue(QStringLiteral("COURSEINTHEWARD"), course);
    }
    // 3. Medicines from the drugs record on screen.
    if (r) {
        const Dataset &drugs = m_dm.ds(QStringLiteral("tb_Drugs"));
        QString meds;
        // A closed drugs dataset still writes an empty medicine text. Entries are joined with no
        // separator beyond their trailing comma: "Paracetamol 2 500mg, TID, PO,".
        for (int row = 0; drugs.isOpen() && row < drugs.recordCount(); ++row) {
            auto v = [&](const char *f) { return drugs.rowValue(row, QLatin1String(f)).toString().trimmed(); };
            const QVariant qty = drugs.rowValue(row, QStringLiteral("QTY"));
            // The C locale with up to 15 significant digits prints 2.0 as "2" and 0.5 as "0.5",
            // with no grouping; a null quantity leaves just the surrounding spaces.
            meds += v("GENERICDESCRIPTION") + QLatin1Char(' ') + (qty.isNull() ? QString() : QLocale::c().toString(qty.toDouble(), 'g', 15)) +
                    QLatin1Char(' ') + v("DOSAGE") + QStringLiteral(", ") + v("FREQ") + QStringLiteral(", ") + v("ROUTE") +
                    QLatin1Char(',');
        }
        r = letter.setValue(QStringLiteral("MEDICATIONGIVEN"), meds);
    }
    // 4. Physical examination from the stored clinical summary.
    Dataset &stored = m_dm.ds(QStringLiteral("brw_RFA"));
    if (r)
        r = reopenWith(stored, QStringLiteral("WHERE CF4.HOSPITALRECORDID = ?"), {admission});
    // No stored clinical summary leaves the letter's examination text as it was; otherwise the
    // first row found is used.
    if (r && !stored.isEmpty()) {
        stored.first();
        r = letter.setValue(QStringLiteral("PHYSICALEXAMINATION"), referral::physicalExaminationText(stored));
    }
    (void)reportError(r);
}

Result Referrals::storeLetter()
{
    Dataset &letter = m_dm.ds(QStringLiteral("qry_refLetter"));
    const qint64 admission = currentAdmission ? currentAdmission() : 0;
    Result r;
    // Nothing to store and an already-reloaded page count as success with no second read.
    // Declining fails without a message. A failed store shows its own text and returns the store's
    // result.
    switch (m_store.store(letter, admission, userId ? userId() : 0, &r)) {
    case ReferralStore::Outcome::NothingToStore:
    case ReferralStore::Outcome::Reloaded: // the page shows the letter as stored
        return Result::success();
    case ReferralStore::Outcome::Declined:
        return Result::failure(QStringLiteral("The referral letter was not stored."));
    case ReferralStore::Outcome::Failed:
        m_prompter.error(storeFailureText(
            r, QStringLiteral("The referral letter could not be saved; nothing was written.\n\n%1").arg(r.message())));
        return r;
    case ReferralStore::Outcome::Stored:
        break;
    }
    // Only after a real store are both records read again; the outcome of that read is what the
    // caller gets.
    return reportError(GETREFFERALRECORD());
}

// Reads the form as it is on screen, stored or not. A closed or empty form gives null values,
// which print blank. tb_refForm is closed and reopened so it holds just this one row.
Result Referrals::refForm(DataModule &dm, Tf_Report &report)
{
    const Dataset &form = dm.ds(QStringLiteral("qry_refForm"));
    const Dataset &icd = dm.ds(QStringLiteral("qry_icdrecord"));
    QStringList codes, descriptions;
    for (int row = 0; icd.isOpen() && row < icd.recordCount(); ++row) {
        codes << icd.rowValue(row, QStringLiteral("CODE")).toString().trimmed();
        descriptions << icd.rowValue(row, QStringLiteral("DESCRIPTION")).toString().trimmed();
    }
    const referral::DiagnosisColumns diagnoses = referral::diagnosisColumns(codes, descriptions);
    auto v = [&form](const char *f) { return form.isOpen() && !form.isEmpty() ? form.value(QLatin1String(f)) : QVariant(); };
    auto s = [&v](const char *f) { return v(f).toString(); };
    const QList<std::pair<const char *, QString>> values = {
        {"DATEOFREFFERAL", dateText(v("RFDATE"))},
        {"TIMEOFREFFERAL", timeText(v("RFTIME"))},
        {"HCINAME", s("RFHCI")},
        {"ACCREDITATIONNO", s("RFHCIPHICNO")},
        {"ADDRESSOFHCI", s("RFHCIADDRESS")},
        {"PATIENTNAME", s("PIPATIENTNAME")},
        {"DOB", dateText(v("PIDOB"))},
        {"AGE", s("PIAGE")},
        {"DIAGNOSIS", diagnoses.lines},
        {"ICD10CODE", diagnoses.codes},
        {"REASONFORREFFERAL", s("PIREFERRALREASON")},
        {"DATEOFRECEIPT", dateText(v("RHCIRECEIPTDATE"))},
        {"TIMEOFRECEIPT", timeText(v("RHCIRECEIPTTIME"))},
        {"RHCIHCI", s("RHCIHCI")},
        {"RHCIACCREDITATION", s("RHCIHCIPHICNO")},
        {"RHCIADDRESSOFHCI", s("RHCCIADDRESS")},
        {"RHCIRECEIVINGPHYSICIAN", s("RHCIRECIEVINGPHYSCIAN")},
        {"RHCINURSEONDUTY", s("RHCINURSE")},
        {"ATNDGPHYSICIAN", s("RFATNDNGPHYSICIAN")},
    };
    Dataset &tb = report.tb_refForm();
    tb.close();
    Result r = tb.open();
    if (r)
        r = tb.append();
    for (const auto &[field, value] : values)
        if (r)
            r = tb.setValue(QLatin1String(field), value);
    if (r)
        r = tb.post();
    // A failed step cancels the pending row, so it is not left half filled.
    if (!r)
        tb.cancel();
    return r;
}

// Reads the admission's stored rows rather than the page, so entries not yet stored do not print.
Result Referrals::refLetter(Tf_Report &report, qint64 admission)
{
    return reopenWith(report.brw_refLetter(), QStringLiteral("WHERE HOSPRECID = ?"), {admission});
}

} // namespace kiv
