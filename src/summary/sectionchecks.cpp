/*
 * Holds the completeness checks run before posting and the page states that enable and flag the
 * summary's controls. A static table of check rows drives the checks. missingItems collects the
 * texts of a section's empty required fields, showList and showNotice turn them into warnings
 * through the prompter, and manageui routes a section index to its check. The page-state builders
 * read qry_RFA (and qry_HospRec) into lists of control states, and applyPageState pushes them onto
 * the controls that a lookup resolves by name, in list order. The UI…Execute wrappers and
 * runPageStates tie builders and lookup together.
 */
#include "sectionchecks.h"
#include "checklists.h"

#include "datamodule.h"
#include "dbeditors.h"
#include "prompter.h"

#include <QAction>
#include <QStyle>
#include <QWidget>

namespace kiv {

namespace {

using K = CheckRowKind;

// Dataset names as the table's rows and the lookups below give them to DataModule::find and ds().
const char *const RFA = "qry_RFA";
const char *const HOSP = "qry_HospRec";

// Warning titles for the table's header and notice rows; T23 is shared by sections 2 and 3, so
// both examination pages warn under the same title.
const char *const T0 = "REASON FOR ADMISSON";
const char *const T1 = "PERTINENT SIGNS AND SYMPTOMS";
const char *const T23 = "PHYSICAL EXAMINATION";
const char *const T2V = "PHYSICAL EXAMINATION (A)";
const char *const T4 = "COURSE IN THE WARD";
const char *const T5 = "DRUGS AND MEDICINES";

} // namespace

// Built once, on the first call. In each row a Header gives the warning's title and lead text, an
// Item names one column that must not be empty, a System names an "others" text plus
// space-separated boxes of which the text or one ticked box is enough, and a Notice is a single
// message keyed by its list. An item's `when` limits it: the OB/GYN items apply only while
// OBAPPLICABLE is not 'Y', PAIN_SITE only while PAIN is. The LMP row, last of its list, takes no
// line break after it.
const QVector<CheckRow> &sectionCheckTable()
{
    static const QVector<CheckRow> table = {
        // Section 0, reason for admission.
        {0, "required", K::Header, T0, "The following fields are required: ", "", "", "", ""},
        {0, "required", K::Item, "", "*CHIEF COMPLAINT", HOSP, "CHIEFCOMPLAINT", "", ""},
        {0, "required", K::Item, "", "*HISTORY OF PRESENT ILLNESS", RFA, "HISTORYOFPRESENTILLNESS", "", ""},
        {0, "required", K::Item, "", "*PERTINENT PAST MEDICAL HISTORY", RFA, "PERTINENTMEDHISTORY", "", ""},
        {0, "required", K::Item, "", "*GRAVIDITY", RFA, "GRAVIDITY", "!OBAPPLICABLE", ""},
        {0, "required", K::Item, "", "*PARITY", RFA, "PARITY", "!OBAPPLICABLE", ""},
        {0, "required", K::Item, "", "*FULL TERM", RFA, "FULLTERM", "!OBAPPLICABLE", ""},
        {0, "required", K::Item, "", "*ABORTION", RFA, "ABORTION", "!OBAPPLICABLE", ""},
        {0, "required", K::Item, "", "*LIVING", RFA, "LIVING", "!OBAPPLICABLE", ""},
        {0, "required", K::Item, "", "*LAST MENSTRUATION PERIOD", RFA, "LMP", "!OBAPPLICABLE", "", true},

        // Section 1, signs and symptoms.
        {1, "none", K::Notice, T1, "Required to check atleast one signs/symptoms", "", "", "", ""},
        {1, "required", K::Header, T1, "Please input required fields: ", "", "", "", ""},
        {1, "required", K::Item, "", "*PAIN", RFA, "PAIN_SITE", "PAIN", ""},
        {1, "required", K::Item, "", "*OTHERS", RFA, "PERTINENT_OTHERS_STATE", "PERTINENT_OTHERS", ""},

        // Section 2, physical examination A: systems, then the vital signs.
        {2, "systems", K::Header, T23,
         "The ff. systems are required and need to have at least one field to be checked:", "", "", "", ""},
        {2, "systems", K::System, "", "*GENERAL SURVEY", RFA, "GENALTEREDSENSORIUMTXT", "", "GENAWAKE GENALTEREDSENSORIUM"},
        {2, "systems", K::System, "", "*HEENT", RFA, "HEENOTH", "",
         "HEENTEN HEENABNORMALPR HEENCERVICALLYMP HEENDRYMUCUS HEENSUNKENFON HEENTICTERIC HEENTPALE HEENTSUNKENEB"},
        {2, "systems", K::System, "", "*CHEST/LUNGS", RFA, "CHESOTHERS", "",
         "CHESTEN CHESTASYM CHESTDECREASEDBS CHESTINTER CHESTLUMPS CHESTRALES CHESTWHEEZING"},
        {2, "systems", K::System, "", "*CVS", RFA, "CVSOTHERS", "",
         "CVSEN CVSDISPLACED CVSHEAVES CVSIRREG CVSMUFFLED CVSMURMUR CVSPERI"},
        {2, "vitals", K::Header, T2V, "Vital Signs have no data for the ff. required fields: ", "", "", "", ""},
        {2, "vitals", K::Item, "", "*BP SYSTOLIC", RFA, "SYSTOLIC", "", ""},
        {2, "vitals", K::Item, "", "*BP DIATOLIC", RFA, "DIALOTIC", "", ""},
        {2, "vitals", K::Item, "", "*HEART RATE", RFA, "VITALHR", "", ""},
        {2, "vitals", K::Item, "", "*RESPIRATORY RATE", RFA, "VITALRR", "", ""},
        {2, "vitals", K::Item, "", "*TEMPERATURE", RFA, "VITALTEMP", "", ""},
        {2, "vitals", K::Item, "", "*HEIGHT", RFA, "HEIGHT", "", ""},
        {2, "vitals", K::Item, "", "*WEIGHT", RFA, "WEIGHT", "", ""},

        // Section 3, physical examination B.
        {3, "systems", K::Header, T23,
         "The ff. systems are required and need to have at least one field to be checked:", "", "", "", ""},
        {3, "systems", K::System, "", "*ABDOMEN", RFA, "ABDOTHERS", "",
         "ABDEN ABDHYPERACTIVE ABDLYMPANITIC ABDMASS ABDRIGIDITY ABDTENDER ABDUTERINE"},
        {3, "systems", K::System, "", "*GU (IE)", RFA, "GUOTHERS", "", "GUEN GUBLOOD GUCERVICAL GUDISCHARGE"},
        {3, "systems", K::System, "", "*SKIN/EXTREMITIES", RFA, "SKINOTHERS", "",
         "SKINEN SKINCLUBBING SKINCOLD SKINCYANOSIS SKINEDEMA SKINMUSCLES SKINPALE SKINPETECHIAE SKINPOOR SKINWEAK"},
        {3, "systems", K::System, "", "*NEURO-EXAM", RFA, "NEUROOTHERS", "",
         "NEUROEN NEUROGAIT NEUROPOORCOORDINATION NEUROPOORMEMORY NEUROPOORMUSCLE NEUROPOSITION NEUROREFLEXES "
         "NEUROSENSATION"},

        // Section 4, doctor's orders.
        {4, "none", K::Notice, T4, "No data provided for Doctor's order!", "", "", "", ""},
        {4, "invalidated", K::Notice, T4,
         "There is/are still invalidated Dr's order found! Pls. validate all orders.", "", "", "", ""},

        // Section 5, drugs and medicines.
        {5, "incomplete", K::Notice, T5, "Dosage, Frequency and Route must not be empty!", "", "", "", ""},
        {5, "none", K::Notice, T5, "No medicine has been generated!", "", "", "", ""},
    };
    return table;
}

// The checklists' own tables name the boxes; the checks and page states walk the same lists.
const QStringList &reviewOfSystemsColumns()
{
    // Built once, in the order checklist::symptomBoxes() lists the boxes; signsAndSymptoms counts
    // ticks over this list and signsAndSymptomsState enables it.
    static const QStringList cols = [] {
        QStringList c;
        for (const SymptomBox &box : checklist::symptomBoxes())
            c << QString::fromLatin1(box.column);
        return c;
    }();
    return cols;
}

const QStringList &pastMedicalHistoryColumns()
{
    // The disease boxes: every past-history box but "Others", which adds its free text instead.
    static const QStringList cols = [] {
        // A box whose historyText is null or empty is left out, so the list holds only the boxes
        // that carry a history text.
        QStringList c;
        for (const PastHistoryBox &box : checklist::pastHistoryBoxes())
            if (box.historyText && *box.historyText)
                c << QString::fromLatin1(box.column);
        return c;
    }();
    return cols;
}

namespace {

// The table and control names are Latin-1 C strings; this turns them into QString for lookups and
// comparisons.
QString S(const char *s) { return QString::fromLatin1(s); }

bool isYes(const Dataset &ds, const QString &column)
{
    // A closed or empty dataset reads as not ticked. The value is trimmed, so " Y" counts, but a
    // lowercase "y" does not.
    return ds.isOpen() && ds.recordCount() > 0 && ds.value(column).toString().trimmed() == QLatin1String("Y");
}

// `when` of an item: "" always, "COL" when COL is 'Y', "!COL" when COL is not 'Y'.
bool conditionHolds(const Dataset &rfa, const QString &when)
{
    // With a closed or empty qry_RFA every "!COL" condition holds and every "COL" one fails,
    // because isYes then answers false.
    if (when.isEmpty())
        return true;
    if (when.startsWith(QLatin1Char('!')))
        return !isYes(rfa, when.mid(1));
    return isYes(rfa, when);
}

} // namespace

bool isEmptyValue(const QVariant &value)
{
    // Only null, invalid and whitespace-only strings count as empty: a number, including 0, is a
    // value, so a vital sign of 0 passes the checks.
    if (value.isNull() || !value.isValid())
        return true;
    if (value.typeId() == QMetaType::QString)
        return value.toString().trimmed().isEmpty();
    return false;
}

bool summaryPosted(const Dataset &rfa)
{
    return isYes(rfa, QStringLiteral("CF4POSTED"));
}

// ---------------------------------------------------------------- SectionChecks

SectionChecks::SectionChecks(DataModule &dm, Prompter &prompter) : m_dm(dm), m_prompter(prompter) {}

// Walks every Item and System row of the section and list, in table order, and appends each
// missing row's text followed by checkLineBreak() unless the row says otherwise; an empty result
// means the list is complete. Conditions are always read from qry_RFA, while the value comes from
// the row's own dataset.
QString SectionChecks::missingItems(int section, const QString &list) const
{
    const Dataset &rfa = m_dm.ds(S(RFA));
    QString out;
    for (const CheckRow &row : sectionCheckTable()) {
        if (row.section != section || S(row.list) != list)
            continue;
        if (row.kind != K::Item && row.kind != K::System)
            continue;
        const Dataset *ds = m_dm.find(S(row.dataset));
        const bool readable = ds && ds->isOpen() && ds->recordCount() > 0;
        bool missing = false;
        if (row.kind == K::Item) {
            if (!conditionHolds(rfa, S(row.when)))
                continue;
            // A dataset that is missing, closed or empty makes the item missing; the `!readable`
            // test also keeps the null pointer from being read.
            missing = !readable || isEmptyValue(ds->value(S(row.column)));
        } else {
            bool complete = readable && !isEmptyValue(ds->value(S(row.column)));
            // Example: HEENOTH empty but HEENTPALE 'Y' makes *HEENT complete; with the text empty
            // and no box ticked it is listed as missing.
            if (!complete && readable) {
                const QStringList boxes = S(row.boxes).split(QLatin1Char(' '), Qt::SkipEmptyParts);
                for (const QString &box : boxes)
                    if (isYes(*ds, box)) {
                        complete = true;
                        break;
                    }
            }
            missing = !complete;
        }
        if (missing) {
            out += S(row.text);
            if (!row.noLineBreak)
                out += checkLineBreak();
        }
    }
    return out;
}

// Returns true when anything is missing. The warning takes the title and lead text of the first
// Header row of the same section and list, then two line breaks and the missing texts; with no
// such header it still returns true but shows nothing.
bool SectionChecks::showList(int section, const QString &list)
{
    const QString items = missingItems(section, list);
    if (items.isEmpty())
        return false;
    for (const CheckRow &row : sectionCheckTable()) {
        if (row.section == section && S(row.list) == list && row.kind == K::Header) {
            m_prompter.sectionWarning(S(row.title), S(row.text) + checkLineBreak() + checkLineBreak() + items);
            return true;
        }
    }
    return true;
}

// The `list` field doubles as the notice key here; only the first matching notice is shown, and an
// unknown key shows nothing.
void SectionChecks::showNotice(int section, const QString &key)
{
    for (const CheckRow &row : sectionCheckTable())
        if (row.section == section && row.kind == K::Notice && S(row.list) == key) {
            m_prompter.sectionWarning(S(row.title), S(row.text));
            return;
        }
}

// True means the section passes; a failing section has already shown its warnings. Any index
// outside 0 to 5 passes without a check.
bool SectionChecks::manageui(int section)
{
    switch (section) {
    case 0:
        return reasonForAdmission();
    case 1:
        return signsAndSymptoms();
    case 2:
    case 3:
        return physicalExamination(section);
    case 4:
        return doctorsOrders();
    case 5:
        return drugsAndMedicines();
    default:
        return true;
    }
}

int SectionChecks::firstIncompleteSection()
{
    // Sections run in order and the loop stops at the first failure, so the user sees that
    // section's warnings only and later sections are not checked; -1 means every section passed.
    for (int s = 0; s <= 5; ++s)
        if (!manageui(s))
            return s;
    return -1;
}

bool SectionChecks::reasonForAdmission()
{
    return !showList(0, QStringLiteral("required"));
}

// Needs at least one review-of-systems box ticked and the texts of ticked PAIN and
// PERTINENT_OTHERS filled.
bool SectionChecks::signsAndSymptoms()
{
    const Dataset &rfa = m_dm.ds(S(RFA));
    int ticked = 0;
    for (const QString &col : reviewOfSystemsColumns())
        if (isYes(rfa, col))
            ++ticked;
    bool ok = true;
    if (ticked == 0) {
        showNotice(1, QStringLiteral("none"));
        ok = false;
    }
    // The list runs even after the notice has failed the section, so the user can get both
    // warnings at once.
    if (showList(1, QStringLiteral("required")))
        ok = false;
    return ok;
}

// Section 2 checks its systems and then its vital signs, showing both warnings when both fail;
// section 3 checks systems only.
bool SectionChecks::physicalExamination(int section)
{
    bool ok = !showList(section, QStringLiteral("systems"));
    if (section == 2 && showList(2, QStringLiteral("vitals")))
        ok = false;
    return ok;
}

bool SectionChecks::doctorsOrders()
{
    // The order list as the page last reloaded it; before any reload, the admission's active
    // orders as the opening loaded them.
    Dataset *orders = m_dm.find(QStringLiteral("qry_DocOrder"));
    // When neither order dataset is open there is nothing to check, and the section passes.
    if (!orders || !orders->isOpen())
        orders = m_dm.find(QStringLiteral("brw_DocOrder"));
    if (!orders || !orders->isOpen())
        return true;
    bool ok = true;
    // An empty order list shows the "none" notice and fails; the loop then finds no rows, so no
    // second notice follows.
    if (orders->isEmpty()) {
        showNotice(4, QStringLiteral("none"));
        ok = false;
    }
    orders->first();
    const int validate = orders->fieldIndex(QStringLiteral("VALIDATE"));
    for (int r = 0; r < orders->recordCount(); ++r) {
        // One order with VALIDATE "N" is enough: the notice is shown once and the scan stops.
        if (orders->rowValue(r, validate).toString().trimmed() == QLatin1String("N")) {
            showNotice(4, QStringLiteral("invalidated"));
            ok = false;
            break;
        }
    }
    // Leaves the dataset on its first record.
    orders->first();
    return ok;
}

bool SectionChecks::drugsAndMedicines()
{
    Dataset *drugs = m_dm.find(QStringLiteral("tb_Drugs"));
    // A drug table that is missing or closed lets the section pass.
    if (!drugs || !drugs->isOpen())
        return true;
    if (!drugs->isEmpty()) {
        drugs->first();
        bool ok = true;
        // Any row with an empty FREQ, ROUTE or DOSAGE fails the section: the inner break leaves
        // the column loop and `&& ok` ends the row loop.
        for (int r = 0; r < drugs->recordCount() && ok; ++r)
            for (const char *col : {"FREQ", "ROUTE", "DOSAGE"})
                if (isEmptyValue(drugs->rowValue(r, S(col)))) {
                    ok = false;
                    break;
                }
        if (!ok)
            showNotice(5, QStringLiteral("incomplete"));
        drugs->first();
        return ok;
    }
    // With no drug rows the "none" notice is shown, and the section passes only when OPD, NB or WB
    // is ticked in qry_RFA.
    const Dataset &rfa = m_dm.ds(S(RFA));
    const bool noMedicineCategory =
        isYes(rfa, QStringLiteral("OPD")) || isYes(rfa, QStringLiteral("NB")) || isYes(rfa, QStringLiteral("WB"));
    showNotice(5, QStringLiteral("none"));
    return noMedicineCategory;
}

// ---------------------------------------------------------------- page states

namespace controls {
// Object names of the controls the page states address; the lookup resolves each one to the
// control it stands for.
const char *const KivLookup = "KIVID";
const char *const PostBox = "CF4POSTED";
const char *const DeleteMeds = "DeleteMeds";
const char *const AddOrder = "cxButton3";
const char *const Generate = "cxButton7";
const char *const SaveMeds = "cxButton10";
const char *const AddMedicine = "cxButton1";
const char *const PharmacyLabel = "lblPharmacyCharges";
const char *const ManualLabel = "lblManualDrugs";
const char *const NoMedsGroup = "grpNoMedicine";
const char *const BpStatus = "BPSTATUS";
} // namespace controls

const QStringList &obColumns()
{
    // Seven columns, one more than the check table requires: PREMATURE is enabled and flagged with
    // the others but never checked.
    static const QStringList cols{QStringLiteral("GRAVIDITY"), QStringLiteral("PARITY"), QStringLiteral("FULLTERM"),
                                  QStringLiteral("PREMATURE"), QStringLiteral("ABORTION"), QStringLiteral("LIVING"),
                                  QStringLiteral("LMP")};
    return cols;
}

const QStringList &vitalSignColumns()
{
    // Also holds AUTOSATURATION, which the page flags when empty though the vitals check does not
    // require it.
    static const QStringList cols{QStringLiteral("SYSTOLIC"), QStringLiteral("DIALOTIC"), QStringLiteral("VITALHR"),
                                  QStringLiteral("VITALRR"),  QStringLiteral("VITALTEMP"), QStringLiteral("HEIGHT"),
                                  QStringLiteral("WEIGHT"),   QStringLiteral("AUTOSATURATION")};
    return cols;
}

const QStringList &examOthersColumns()
{
    static const QStringList cols{QStringLiteral("HEENOTH"),   QStringLiteral("CHESOTHERS"), QStringLiteral("CVSOTHERS"),
                                  QStringLiteral("ABDOTHERS"), QStringLiteral("GUOTHERS"),   QStringLiteral("SKINOTHERS"),
                                  QStringLiteral("NEUROOTHERS")};
    return cols;
}

const QStringList &drugGridEditableColumns()
{
    // The grid's columns are named with the dataset prefix, so the lookup must know them under
    // these names.
    static const QStringList cols{QStringLiteral("tb_Drugs.QTY"),  QStringLiteral("tb_Drugs.DOSAGE"),
                                  QStringLiteral("tb_Drugs.FREQ"), QStringLiteral("tb_Drugs.ROUTE"),
                                  QStringLiteral("tb_Drugs.ADDFREQ"), QStringLiteral("tb_Drugs.ADDROUTE")};
    return cols;
}

ControlLookup lookupIn(const QHash<QString, QObject *> &controls)
{
    // The lambda captures the hash by value; a name it does not hold yields nullptr, which
    // applyPageState skips.
    return [controls](const QString &name) -> QObject * { return controls.value(name, nullptr); };
}

void applyPageState(const PageState &state, const ControlLookup &lookup)
{
    // Without a lookup nothing is applied.
    if (!lookup)
        return;
    // Entries are applied in list order, so a later entry for the same control overrides an
    // earlier one's field.
    for (const ControlState &c : state) {
        QObject *o = lookup(c.name);
        if (!o)
            continue;
        if (c.enabled)
            o->setProperty("enabled", *c.enabled);
        // A data-bound editor gets the flag directly; the dynamic "flagged" property is set as
        // well for style sheets.
        if (c.flagged) {
            auto *w = qobject_cast<QWidget *>(o);
            if (DbEditor *editor = w ? dbEditor(w) : nullptr)
                editor->setFlagged(*c.flagged); // the data-bound editors draw their own border
            const bool was = o->property("flagged").toBool();
            o->setProperty("flagged", *c.flagged);
            // Style sheets keyed on a dynamic property are re-evaluated only after an unpolish and
            // polish, so this is done only when the flag actually changes.
            if (w && was != *c.flagged) {
                w->style()->unpolish(w);
                w->style()->polish(w);
                w->update();
            }
        }
    }
}

const ControlState *findState(const PageState &state, const QString &name)
{
    // Searches from the end, so it returns the entry applied last for that name; a field that
    // entry leaves unset may still hold an earlier entry's value.
    for (int i = state.size() - 1; i >= 0; --i)
        if (state.at(i).name == name)
            return &state.at(i);
    return nullptr;
}

namespace {

// Each helper sets one field and leaves the other nullopt, so applying it leaves that side of the
// control as it is.
ControlState enable(const QString &name, bool on) { return ControlState{name, on, std::nullopt}; }
ControlState flag(const QString &name, bool on) { return ControlState{name, std::nullopt, on}; }

bool emptyIn(const Dataset *ds, const QString &column)
{
    // A missing, closed or empty dataset reads as empty, so its control is flagged.
    return !ds || !ds->isOpen() || ds->recordCount() == 0 || isEmptyValue(ds->value(column));
}

} // namespace

// The lookup control is always disabled. On an unposted summary the entry controls are enabled and
// the required ones are flagged when empty. A posted summary only disables them, so the flags keep
// whatever they last showed.
PageState reasonForAdmissionState(const Dataset &rfa, const Dataset *hospRec)
{
    PageState st;
    const bool posted = summaryPosted(rfa);
    st << enable(S(controls::KivLookup), false);
    const QStringList locked{S(controls::DeleteMeds), S(controls::PostBox), QStringLiteral("CHIEFCOMPLAINT"),
                             QStringLiteral("HISTORYOFPRESENTILLNESS"), QStringLiteral("OBAPPLICABLE"),
                             QStringLiteral("PMH_OTHERS")};
    if (!posted) {
        for (const QString &name : locked)
            st << enable(name, true);
        st << flag(QStringLiteral("CHIEFCOMPLAINT"), emptyIn(hospRec, QStringLiteral("CHIEFCOMPLAINT")));
        st << flag(QStringLiteral("HISTORYOFPRESENTILLNESS"), emptyIn(&rfa, QStringLiteral("HISTORYOFPRESENTILLNESS")));
        const bool othersTicked = isYes(rfa, QStringLiteral("PMH_OTHERS"));
        const bool othersEmpty = emptyIn(&rfa, QStringLiteral("PMH_OTHERSTEXT"));
        // The others text is enabled only while PMH_OTHERS is ticked, and is flagged when ticked
        // and empty.
        st << ControlState{QStringLiteral("PMH_OTHERSTEXT"), othersTicked, othersTicked && othersEmpty};
        // OB columns are editable, and flagged when empty, only while the not-applicable box is
        // unticked.
        const bool applicable = !isYes(rfa, QStringLiteral("OBAPPLICABLE"));
        for (const QString &col : obColumns())
            st << ControlState{col, applicable, applicable && emptyIn(&rfa, col)};
    } else {
        for (const QString &name : locked)
            st << enable(name, false);
        for (const QString &col : obColumns())
            st << enable(col, false);
        st << enable(QStringLiteral("PMH_OTHERSTEXT"), false);
    }
    for (const QString &col : pastMedicalHistoryColumns())
        st << enable(col, !posted);
    return st;
}

// Each text is first given flag false, then its real flag; because entries apply in order, the
// second entry decides.
PageState signsAndSymptomsState(const Dataset &rfa)
{
    PageState st;
    const bool posted = summaryPosted(rfa);
    const QPair<QString, QString> texts[] = {{QStringLiteral("PAIN"), QStringLiteral("PAIN_SITE")},
                                             {QStringLiteral("PERTINENT_OTHERS"), QStringLiteral("PERTINENT_OTHERS_STATE")}};
    for (const auto &t : texts)
        st << flag(t.second, false);
    // The two texts follow their boxes, and are locked with the rest of the page once posted.
    for (const auto &t : texts) {
        const bool ticked = isYes(rfa, t.first);
        // Example: PAIN 'Y' with PAIN_SITE empty on an unposted summary makes PAIN_SITE enabled
        // and flagged. Once posted it stays flagged but is disabled.
        st << ControlState{t.second, ticked && !posted, ticked && emptyIn(&rfa, t.second)};
    }
    for (const QString &col : reviewOfSystemsColumns())
        st << enable(col, !posted);
    return st;
}

PageState vitalSignsState(const Dataset &rfa)
{
    PageState st;
    // The same clear-then-set pattern as signsAndSymptomsState; each column is flagged when
    // qry_RFA holds no value for it.
    for (const QString &col : vitalSignColumns())
        st << flag(col, false);
    for (const QString &col : vitalSignColumns())
        st << flag(col, emptyIn(&rfa, col));
    return st;
}

// Enables the examination entries only while the summary is unposted; the BP status does not limit
// SYSTOLIC and DIALOTIC here.
PageState examEntryState(bool posted)
{
    PageState st;
    const bool editable = !posted;
    for (const QString &col : vitalSignColumns())
        st << enable(col, editable);
    st << enable(S(controls::BpStatus), editable);
    st << enable(QStringLiteral("GENALTEREDSENSORIUMTXT"), editable);
    for (const QString &col : examOthersColumns())
        st << enable(col, editable);
    return st;
}

PageState doctorsOrdersState(bool posted)
{
    return {enable(S(controls::AddOrder), !posted)};
}

PageState drugsState(bool posted, bool discharged)
{
    PageState st;
    // Generating medicines also needs a discharged admission; the other drug controls follow only
    // the posting state.
    st << enable(S(controls::Generate), !posted && discharged);
    for (const char *name : {controls::SaveMeds, controls::AddMedicine, controls::PharmacyLabel, controls::ManualLabel,
                             controls::NoMedsGroup})
        st << enable(S(name), !posted);
    for (const char *col : {"OPD", "NB", "WB"})
        st << enable(S(col), !posted);
    for (const QString &col : drugGridEditableColumns())
        st << enable(col, !posted);
    return st;
}

PageState bpStatusState(const QString &status)
{
    // Only status "W" enables the two BP fields; any other status, including an empty one,
    // disables them.
    const bool withBp = status.trimmed() == QLatin1String("W");
    return {enable(QStringLiteral("SYSTOLIC"), withBp), enable(QStringLiteral("DIALOTIC"), withBp)};
}

Result UIRFAExecute(DataModule &dm, const ControlLookup &lookup)
{
    Dataset &rfa = dm.ds(S(RFA));
    // The state is built from the values before the OB columns are cleared. With OBAPPLICABLE
    // ticked those columns get no flag anyway.
    const PageState st = reasonForAdmissionState(rfa, dm.find(S(HOSP)));
    Result written;
    // "NOT APPLICABLE" empties the OB/GYN history of an unposted record.
    if (rfa.isOpen() && rfa.recordCount() > 0 && !summaryPosted(rfa) && isYes(rfa, QStringLiteral("OBAPPLICABLE"))) {
        // Only non-null columns are cleared, so a record already empty is not edited again. Every
        // column is tried; once one clear has failed and been recorded, later failures do not
        // replace it.
        for (const QString &col : obColumns()) {
            if (rfa.isNull(col))
                continue;
            Result r = rfa.clearValue(col);
            if (!r && written)
                written = r;
        }
    }
    // Applied whether or not a clear failed.
    applyPageState(st, lookup);
    return written;
}

void UIROSExecute(DataModule &dm, const ControlLookup &lookup)
{
    // Re-enables and re-flags the signs-and-symptoms page from qry_RFA's current values.
    applyPageState(signsAndSymptomsState(dm.ds(S(RFA))), lookup);
}

void UIPEExecute(DataModule &dm, const ControlLookup &lookup)
{
    // Only flags the vital signs; enabling them is left to examPageEntry.
    applyPageState(vitalSignsState(dm.ds(S(RFA))), lookup);
}

void UIDRORDERExecute(DataModule &dm, const ControlLookup &lookup)
{
    applyPageState(doctorsOrdersState(summaryPosted(dm.ds(S(RFA)))), lookup);
}

void UIDRUGSExecute(DataModule &dm, const ControlLookup &lookup, bool discharged)
{
    applyPageState(drugsState(summaryPosted(dm.ds(S(RFA))), discharged), lookup);
}

// Enables or disables the examination entries. On page 2 of an unposted summary it also flags the
// empty vital signs, and it returns whether the entries are editable.
bool examPageEntry(DataModule &dm, const ControlLookup &lookup, int page)
{
    const bool posted = summaryPosted(dm.ds(S(RFA)));
    applyPageState(examEntryState(posted), lookup);
    if (!posted && page == 2)
        UIPEExecute(dm, lookup);
    return !posted;
}

// Runs all five page states, the reason for admission first. Only that step writes into qry_RFA,
// so its result is the one returned.
Result runPageStates(DataModule &dm, const ControlLookup &lookup, bool discharged)
{
    Result r = UIRFAExecute(dm, lookup);
    UIROSExecute(dm, lookup);
    UIPEExecute(dm, lookup);
    UIDRORDERExecute(dm, lookup);
    UIDRUGSExecute(dm, lookup, discharged);
    return r;
}

Result bpStatusRule(DataModule &dm, const QString &status, const ControlLookup &lookup)
{
    Dataset &rfa = dm.ds(S(RFA));
    const QString s = status.trimmed();
    // "N" writes "1" and "P" writes "2" into both fields; any other status writes a null value.
    QVariant bp; // "W/ BP": both emptied
    if (s == QLatin1String("N"))
        bp = QStringLiteral("1");
    else if (s == QLatin1String("P"))
        bp = QStringLiteral("2");
    // With qry_RFA closed or empty nothing is written; only the enabled states are applied, and
    // the result is success.
    if (rfa.isOpen() && rfa.recordCount() > 0) {
        // BPSTATUS is written only when its trimmed value differs, so reapplying the same status
        // does not edit it. Both BP fields are written every time.
        if (rfa.value(QStringLiteral("BPSTATUS")).toString().trimmed() != s) {
            Result r = rfa.setValue(QStringLiteral("BPSTATUS"), s);
            // The first failed write returns at once, leaving the later fields unwritten and the
            // page state unapplied.
            if (!r)
                return r;
        }
        for (const char *col : {"SYSTOLIC", "DIALOTIC"}) {
            Result r = rfa.setValue(S(col), bp);
            if (!r)
                return r;
        }
    }
    applyPageState(bpStatusState(s), lookup);
    return Result::success();
}

} // namespace kiv
