#pragma once

// The two referral documents of an admission and its diagnosis list: the referral form
// (qry_refForm, HIS_REFFERALFORM), the referral letter (qry_refLetter, HIS_REFFERALLETTER) and the
// admission's diagnoses as ICD records (qry_icdrecord, HIS_ICDRECORD). One record per admission and
// document: the first row found for the admission is the one worked on.
//
// Diagnoses are written at once by the add and remove steps (rows are marked cancelled, never
// deleted). The form and the letter are stored by the clinical summary's Save button; printing the
// letter stores it first (storeLetter), so what prints is what the page shows.

#include "referralstore.h"
#include "report.h"
#include "result.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace kiv {

class DataModule;
class Dataset;
class Prompter;
class Tf_Report;

namespace referral {

// One section of the letter's examination table.
struct ExamFinding {
    const char *column;
    const char *label;
};
struct ExamSection {
    const char *heading;
    const char *normalColumn;
    QList<ExamFinding> findings;
    const char *othersColumn;
};
const QList<ExamSection> &letterExaminationTable();
// The letter's physical examination composed from a stored clinical summary row: one line per
// section, "Essentially Normal" when its normal box is ticked (its Others text is then left out).
QString physicalExaminationText(const Dataset &rfa);

// The print texts of the diagnosis list: the codes, a line break and a blank before each (the print
// record's code column), and the lines the form prints, one per diagnosis, "CODE — DESCRIPTION":
// a code stays on the line of its diagnosis whatever size the form's block sets them in.
struct DiagnosisColumns {
    QString codes;
    QString lines;
};
DiagnosisColumns diagnosisColumns(const QStringList &codes, const QStringList &descriptions);

// The diagnoses of a laid-out referral form that do not print whole: those below the lines the
// block holds (even in smaller type) and the one cut short with "…". Empty when all fit.
QStringList cutDiagnoses(const report::Report &laidOut);
QString cutDiagnosesWarning(const QStringList &diagnoses);

} // namespace referral

// A catalogue row chosen in the ICD browser.
struct IcdChoice {
    bool ok = false;     // the browser closed with OK
    bool hasRow = false; // ... and a catalogue row was selected
    QVariant id;
    QString code;
    QString description;
};

// The admission's referral form and letter (GETREFFERALRECORD) and its diagnosis list
// (GETICDRECORD), as printing without the window needs them.
Result loadReferralRecords(DataModule &dm, qint64 admission);
Result loadDiagnoses(DataModule &dm, qint64 admission);

class Referrals {
public:
    Referrals(DataModule &dm, Prompter &prompter);

    // What the rest of the program supplies.
    std::function<qint64()> currentAdmission;        // refid
    std::function<qint64()> userId;                  // userid
    std::function<QString()> physicianOnDuty;        // text of the header's physician-on-duty lookup
    std::function<IcdChoice()> chooseIcd;            // the ICD browser, captioned "Select ICD", modal
    std::function<QDateTime()> serverNow;            // the server time (the data module's when unset)

    // GETREFFERALRECORD: the admission's referral form and letter, each in edit mode (a new, not yet
    // stored row when the admission has none).
    Result GETREFFERALRECORD();
    // REFERRALUI: tb_gender, the hospital's own row.
    Result REFERRALUI();
    // GETICDRECORD: the admission's diagnoses that are not cancelled.
    Result GETICDRECORD();
    // All three, as the clinical summary window does on showing; a failure is told.
    void load();

    // The automatic fields of the form (REFFERALFORM1Click) and of the letter (REFFERALLETTER1Click).
    // Nothing is stored.
    void fillForm();
    void fillLetter();

    // btnAddClick: the browser, the duplicate check, the new row written at once.
    void btnAddClick();
    // btnDeleteClick: the diagnosis with that ID marked cancelled after the confirmation.
    void btnDeleteClick(const QVariant &diagnosisId);

    // cxButton20Click: asks "Copy into from CF4?" and copies on Yes.
    void cxButton20Click();
    // SaveToREFLETTER: fills the letter's clinical sections from the stored clinical summary, the
    // doctor's orders and the drugs record on screen. Nothing is stored.
    void SaveToREFLETTER(bool copy);

    // Stores the letter on the page when it is being edited (stamps, one transaction, under the
    // admission's lock, after comparing the stored stamps: a letter another workstation changed or
    // created meanwhile is asked about, never overwritten or doubled; a letter without a change is
    // not written) and reads both records again. A failure is told and the entries stay on the page;
    // a failure is also returned when the user chose not to store.
    Result storeLetter();

    // Print preparations: tb_refForm from the form on screen and the diagnosis list; the report
    // window's brw_refLetter with the admission's stored letter.
    static Result refForm(DataModule &dm, Tf_Report &report);
    static Result refLetter(Tf_Report &report, qint64 admission);

private:
    QDateTime now();
    Result reportError(const Result &r);

    DataModule &m_dm;
    Prompter &m_prompter;
    ReferralStore m_store; // the letter's store (the rule of recordguard.h)
};

} // namespace kiv
