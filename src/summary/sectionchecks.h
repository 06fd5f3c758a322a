#pragma once

#include "result.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

class QObject;

namespace kiv {

class DataModule;
class Dataset;
class Prompter;

// ---------------------------------------------------------------- section checks

// What one row of the check table is.
enum class CheckRowKind {
    Header,  // the text that opens a list of missing items; shown with the list when it is not empty
    Item,    // a missing item: `column` of `dataset` empty (only when `when` holds)
    System,  // a body system: complete when its "Others" column holds text or one of its boxes is 'Y'
    Notice,  // a message shown on its own
};

// One row of the section checks' table: every title, message and list item of the six checks.
struct CheckRow {
    int section;         // 0..5 = page of the CF4 document
    const char *list;    // the list (or notice) of the section this row belongs to
    CheckRowKind kind;
    const char *title;   // headers and notices: the warning's title
    const char *text;
    const char *dataset; // items and systems: where the column lives
    const char *column;  // items: the column that must hold a value; systems: the "Others" column
    const char *when;    // items: checked only when this holds: "" always, "COL" when COL is 'Y',
                         // "!COL" when COL is not 'Y'
    const char *boxes;   // systems: the columns of the system's boxes, blank-separated
    bool noLineBreak = false; // the item is not followed by a line break
};

// The table, in the order in which items are listed.
const QVector<CheckRow> &sectionCheckTable();
// The 36 review-of-systems boxes of page 1, in their fixed order.
const QStringList &reviewOfSystemsColumns();
// The 24 past-medical-history disease boxes of page 0.
const QStringList &pastMedicalHistoryColumns();

// Line break inside the checks' messages.
inline QString checkLineBreak() { return QStringLiteral("\r\n"); }

// The six section checks of the clinical summary (`manageui`): each shows its titled warnings
// through the prompter and tells whether its section is complete.
class SectionChecks {
public:
    SectionChecks(DataModule &dm, Prompter &prompter);

    // section 0..5 = page index; any other value passes without a check.
    bool manageui(int section);
    // Runs the checks 0 to 5 in order and stops at the first that fails; the failing section
    // or -1 when all pass.
    int firstIncompleteSection();

    // The list of missing items of one list of a section (each item followed by its line break),
    // or an empty text; for tests and for the window's own uses.
    QString missingItems(int section, const QString &list) const;

private:
    bool reasonForAdmission();
    bool signsAndSymptoms();
    bool physicalExamination(int section);
    bool doctorsOrders();
    bool drugsAndMedicines();
    // Shows header + two line breaks + the list when the list is not empty; true when shown.
    bool showList(int section, const QString &list);
    void showNotice(int section, const QString &key);

    DataModule &m_dm;
    Prompter &m_prompter;
};

// ---------------------------------------------------------------- page states

// The state one control takes. Controls are named by the column a data-bound editor shows
// (CHIEFCOMPLAINT, SYSTOLIC, HEIGHT, OBAPPLICABLE ...) or, for controls bound to no column, by
// their objectName (cxButton3, cxButton7, DeleteMeds ...). Unset parts are left as they are.
struct ControlState {
    QString name;
    std::optional<bool> enabled;
    std::optional<bool> flagged; // the red border of an empty required editor
};
using PageState = QVector<ControlState>;

// Finds the control for a name (nullptr when the window has none): a widget, or an action for
// menu items. Controls get `enabled` through the Qt property of that name; the flag goes to a
// data-bound editor's setFlagged() (its red border) and, for any widget, to the dynamic property
// "flagged" (bool).
using ControlLookup = std::function<QObject *(const QString &name)>;
ControlLookup lookupIn(const QHash<QString, QObject *> &controls);
// Applies a page state; names without a control are skipped. Widgets are re-polished when their
// flag changes, so that a style sheet on [flagged="true"] takes effect.
void applyPageState(const PageState &state, const ControlLookup &lookup);
// The state of one control in a page state (the last entry for it), or nullptr.
const ControlState *findState(const PageState &state, const QString &name);

// Names of the controls the page states address.
namespace controls {
extern const char *const KivLookup;      // "KIVID", the physician-on-duty lookup
extern const char *const PostBox;        // "CF4POSTED"
extern const char *const DeleteMeds;     // "DeleteMeds", the medicines grid's menu item
extern const char *const AddOrder;       // "cxButton3"
extern const char *const Generate;       // "cxButton7"
extern const char *const SaveMeds;       // "cxButton10"
extern const char *const AddMedicine;    // "cxButton1"
extern const char *const PharmacyLabel;  // "lblPharmacyCharges"
extern const char *const ManualLabel;    // "lblManualDrugs"
extern const char *const NoMedsGroup;    // "grpNoMedicine"
extern const char *const BpStatus;       // "BPSTATUS", the "BP Status" group
} // namespace controls
// The seven OB/GYN editors of page 0, by column.
const QStringList &obColumns();
// The eight vital-sign editors of page 2, by column (the height, weight and saturation editors
// show HEIGHT, WEIGHT and AUTOSATURATION).
const QStringList &vitalSignColumns();
// The seven "Others" memos of the physical examination, by column.
const QStringList &examOthersColumns();
// Grid columns of the medicines list that are editable only while the summary is not posted;
// named "tb_Drugs.<field>" (the two button columns "tb_Drugs.ADDFREQ" and "tb_Drugs.ADDROUTE").
const QStringList &drugGridEditableColumns();

// Whether the summary in qry_RFA is posted (CF4POSTED 'Y').
bool summaryPosted(const Dataset &rfa);
// Whether a value counts as empty: no value, or text that is blank once trimmed.
bool isEmptyValue(const QVariant &value);

// Page 0 (`UIRFAExecute`): what the controls become for the record as it stands.
PageState reasonForAdmissionState(const Dataset &rfa, const Dataset *hospRec);
// Page 1 (`UIROSExecute`).
PageState signsAndSymptomsState(const Dataset &rfa);
// Page 2 flags of the vital signs (`UIPEExecute`).
PageState vitalSignsState(const Dataset &rfa);
// Arriving on page 2 or 3: the vital-sign editors, the BP status, the altered-sensorium text
// and the seven "Others" memos editable exactly when the summary is not posted.
PageState examEntryState(bool posted);
// Page 4 (`UIDRORDERExecute`).
PageState doctorsOrdersState(bool posted);
// Page 5 (`UIDRUGSExecute`): Generate only for a discharged admission.
PageState drugsState(bool posted, bool discharged);
// The BP status rule: 'W' editable, 'N' and 'P' locked.
PageState bpStatusState(const QString &status);

// The page states as operations on the data module's qry_RFA (and qry_HospRec).
// Page 0; when "NOT APPLICABLE" is 'Y' on an unposted record it also empties the seven OB
// columns. Fails only when that write fails.
Result UIRFAExecute(DataModule &dm, const ControlLookup &lookup);
void UIROSExecute(DataModule &dm, const ControlLookup &lookup);
void UIPEExecute(DataModule &dm, const ControlLookup &lookup);
void UIDRORDERExecute(DataModule &dm, const ControlLookup &lookup);
void UIDRUGSExecute(DataModule &dm, const ControlLookup &lookup, bool discharged);
// Arriving on page 2 or 3: applies examEntryState and, on page 2 of an unposted record, the
// vital-sign flags; returns whether the page is editable (the checklists' re-application of the
// systems comes next when it is).
bool examPageEntry(DataModule &dm, const ControlLookup &lookup, int page);
// The five page states of pages 0, 1, 2, 4 and 5, as posting runs them.
Result runPageStates(DataModule &dm, const ControlLookup &lookup, bool discharged);
// The BP status rule on a click of the group: writes BPSTATUS and the two BP columns
// ('W' empties them, 'N' sets both "1", 'P' both "2") and applies bpStatusState.
Result bpStatusRule(DataModule &dm, const QString &status, const ControlLookup &lookup);

} // namespace kiv
