/*
 * Holds the checklist tables and the rules that act on the CF4 record qry_RFA. Each table is a
 * function-local static built on first use, and the lookup helpers walk it. Checklists reads flags
 * through flagSet, where 'Y' after trimming counts as ticked, and writes through setColumn. It
 * keeps the enabled state of each governed control in m_enabled and emits enabledChanged on every
 * change. A click reaches examBoxClicked, which maps the column to its system and slot for
 * ManagePE; ManagePE then drives EnableMemo and the altered-sensorium text. The static
 * manageCheckBox builds the print copy tb_RFA from the record without using any instance state.
 */
#include "checklists.h"

#include "datamodule.h"

namespace kiv {

namespace checklist {

// Column and editor names shared by the tables below and by the rules; the header repeats their
// values in its comments.
const char *const PastHistoryOthers = "PMH_OTHERS";
const char *const PastHistoryOthersText = "PMH_OTHERSTEXT";
const char *const PastHistoryComposed = "PERTINENTMEDHISTORY";
const char *const AwakeAndAlert = "GENAWAKE";
const char *const AlteredSensorium = "GENALTEREDSENSORIUM";
const char *const AlteredSensoriumText = "cxdbTextEdit400";
const char *const AlteredSensoriumColumn = "GENALTEREDSENSORIUMTXT";

const QVector<PastHistoryBox> &pastHistoryBoxes()
{
    // The order here is the order of composePastHistory's text; "Others" comes last with an empty
    // historyText because it adds the free text instead.
    static const QVector<PastHistoryBox> boxes = {
        {"PMH_ASTHMA", "Asthma", "ASTHMA"},
        {"PMH_CANCERTUMOR", "Cancer/Tumors", "CANCER/TUMORS"},
        {"PMH_CHRONICCOUGH", "Chronic Cough", "CHRONIC COUGH"},
        {"PMH_DIABETES", "Diabetes Mellitus", "DIABETES"},
        {"PMH_ENDOCRINE", "Endocrine Disorders", "ENDOCRINE DISORDERS"},
        {"PMH_EYEPROBLEMS", "Eye Problems", "EYE PROBLEMS"},
        {"PMH_FAINTINGSPELLS", "Fainting Spells", "FAINTING SPELLS"},
        {"PMH_FREQHEADACHES", "Frequent Headaches", "FREQUENT HEADACHES"},
        {"PMH_HEARTPROBLEMS", "Heart Problems", "HEART PROBLEMS"},
        {"PMH_HERNIA", "Hernia", "HERNIA"},
        {"PMH_HIGHCHOLES", "High Cholesterol", "HIGH CHOLESTEROL"},
        {"PMH_HIGHBLOOD", "High Blood Pressure", "HIGH BLOOD PRESSURE"},
        {"PMH_JOINTPAINS", "Joint Pains", "JOINT PAINS"},
        {"PMH_KIDNEYPROBLEMS", "Kidney Problems", "KIDNEY PROBLEMS"},
        {"PMH_MALARIA", "Malaria", "MALARIA"},
        {"PMH_MENTALDISORDER", "Mental Disorders", "MENTAL DISORDERS"},
        {"PMH_NOSETHROAT", "Nose/Throat Problems", "NOSE/THROAT PROB."},
        {"PMH_OPERATIONS", "Operations (Prev.)", "OPERATIONS (PREV.)"},
        {"PMH_OTHERLUND", "Other Lund Diseases", "OTHER LUND DISEASES"},
        {"PMH_STOMACHPAINS", "Stomach Pains", "STOMACH PAINS"},
        {"PMH_RHEUMATIC", "Rheumatic Fever", "RHEUMATIC FEVER"},
        {"PMH_SEXUALLYTRANS", "Sexually Trans. D.", "SEXUALLY TRANS. D."},
        {"PMH_TUBERCULOSIS", "Tuberculosis", "TUBERCULOSIS"},
        {"PMH_TYPHOIDFEVER", "Typhoid Fever", "TYPHOID FEVER"},
        {PastHistoryOthers, "Others", ""},
    };
    return boxes;
}

const QVector<SymptomBox> &symptomBoxes()
{
    // manageCheckBox walks this list to write one print-copy mark per column, in this order.
    static const QVector<SymptomBox> boxes = {
        {"ALTEREDMENTALSENSORIUM", "Altered Mental Sensorium"},
        {"ABDOMINALCRAMP", "Abdominal cramp/pain"},
        {"ANOREXIA", "Anorexia"},
        {"BLEEDINGGUMS", "Bleeding gums"},
        {"BODYWEAKNESS", "Body weakness"},
        {"BLURREDVISION", "Blurring of vision"},
        {"CHESTPAIN", "Chest pain/discomfort"},
        {"CONSTIPATION", "Constipation"},
        {"COUGH", "Cough"},
        {"DIARRHEA", "Diarrhea"},
        {"DIZZINESS", "Dizziness"},
        {"DYSPHAGIA", "Dysphagia"},
        {"DYSPNEA", "Dyspnea"},
        {"DYSURIA", "Dysuria"},
        {"EPISTAXIS", "Epistaxis"},
        {"FEVER", "Fever"},
        {"FREQOFURINATION", "Frequency of urination"},
        {"HEADACHE", "Headache"},
        {"HEMATURIA", "Hematuria"},
        {"HEMATEMESIS", "Hematemesis"},
        {"HEMOPTYSIS", "Hemoptysis"},
        {"IRRITABILITY", "Irritability"},
        {"JAUNDICE", "Jaundice"},
        {"LOWEREXTREMITYEDEMA", "Lower extremity edema"},
        {"MYALGIA", "Myalgia"},
        {"ORTHOPNEA", "Orthopnea"},
        {"PALPITATIONS", "Palpitations"},
        {"SEIZURES", "Seizures"},
        {"SKINRASHES", "Skin rashes"},
        {"STOOLBLOODY", "Stool, bloody/black tarry/mucoid"},
        {"SWEATS", "Sweating"},
        {"URGENCYOFURINATION", "Urgency"},
        {"VOMITING", "Vomiting"},
        {"WEIGHTLOSS", "Weight loss"},
        {"PAIN", "Pain"},
        {"PERTINENT_OTHERS", "Others"},
    };
    return boxes;
}

namespace {

// Builds a slot table from (slot number, column, caption) entries; a null caption is a column
// without a box.
struct SlotEntry {
    int slot;
    const char *column;
    const char *caption;
};

// Slots that no entry names stay value-initialised (null column and caption), so isEmpty() is true
// for them; for example, abdomen slots 5 and 12. Each slot number must be in 0..12, because
// std::array's operator[] does not check the range.
std::array<ExamSlot, ExamSystem::SlotCount> slotTable(std::initializer_list<SlotEntry> entries)
{
    std::array<ExamSlot, ExamSystem::SlotCount> table{};
    for (const SlotEntry &e : entries)
        table[e.slot] = ExamSlot{e.column, e.caption};
    return table;
}

// A column kept in a slot without a box: hasBox() is false but isEmpty() is false too, so
// enterExamPage still counts it.
constexpr const char *NoBox = nullptr;

} // namespace

const std::array<ExamSystem, SystemCount> &examSystems()
{
    // Entries must stay in the order of the constants Abdomen (0) to SkinExtremities (7), because
    // the rules index this array by system number. The general survey's Others column is the
    // altered-sensorium text, so EnableMemo(GeneralSurvey, false) empties that text while touching
    // no editor.
    static const std::array<ExamSystem, SystemCount> systems = {{
        {Abdomen, "ABDOMEN", 3, "cxDBMemo103", "ABDOTHERS",
         slotTable({{0, "ABDEN", "Essentially normal"},
                    {1, "ABDHYPERACTIVE", "Hyperactive bowel sounds"},
                    {2, "ABDLYMPANITIC", "Tympanitic/dull abdomen"},
                    {3, "ABDMASS", "Palpable mass(es)"},
                    {4, "ABDOMINALBLOATING", NoBox},
                    {6, "ABDOMINALDISTENTION", NoBox},
                    {7, "ABDOMINALPAIN", NoBox},
                    {8, "ABDOTHERS", NoBox},
                    {9, "ABDRIGIDITY", "Abdominal rigidity"},
                    {10, "ABDTENDER", "Abdominal tenderness"},
                    {11, "ABDUTERINE", "Uterine contraction"}})},
        {ChestLungs, "CHEST/LUNGS", 2, "cxDBMemo101", "CHESOTHERS",
         slotTable({{0, "CHESTEN", "Essentially normal"},
                    {1, "CHESOTHERS", NoBox},
                    {2, "CHESTASYM", "Asymmetrical chest expansion"},
                    {3, "CHESTDECREASEDBS", "Decreased breath sounds"},
                    {4, "CHESTINTER", "Intercostal rib retraction"},
                    {5, "CHESTLUMPS", "Lumps over breast(s)"},
                    {7, "CHESTRALES", "Rales/crackles/rhonchi"},
                    {8, "CHESTWHEEZING", "Wheezes"}})},
        {Cvs, "CVS", 2, "cxDBMemo102", "CVSOTHERS",
         slotTable({{0, "CVSEN", "Essentially normal"},
                    {1, "CVSBRAD", NoBox},
                    {2, "CVSDISPLACED", "Displaced apex beat"},
                    {3, "CVSHEAVES", "Heaves and/or thrills"},
                    {4, "CVSIRREG", "Irregular rhythm"},
                    {5, "CVSMUFFLED", "Muffled heart sounds"},
                    {6, "CVSMURMUR", "Murmur"},
                    {7, "CVSOTHERS", NoBox},
                    {8, "CVSPERI", "Pericardial bulge"},
                    {9, "CVSTACHY", NoBox},
                    {10, "CVSTHRILLS", NoBox}})},
        {GeneralSurvey, "GENERAL SURVEY", 2, nullptr, AlteredSensoriumColumn,
         slotTable({{0, AwakeAndAlert, "Awake and alert"},
                    {1, AlteredSensorium, "Altered sensorium"},
                    {2, AlteredSensoriumColumn, NoBox}})},
        {Gu, "GU (IE)", 3, "cxDBMemo104", "GUOTHERS",
         slotTable({{0, "GUEN", "Essentially normal"},
                    {1, "GUBLOOD", "Blood stained in examining finger"},
                    {2, "GUCERVICAL", "Cervical dilatation"},
                    {3, "GUDISCHARGE", "Presence of abnormal discharge"},
                    {4, "GUOTHERS", NoBox}})},
        {Heent, "HEENT", 2, "cxDBMemo100", "HEENOTH",
         slotTable({{0, "HEENTEN", "Essentially normal"},
                    {1, "HEENABNORMALPR", "Abnormal pupillary reaction"},
                    {2, "HEENCERVICALLYMP", "Cervical lympadenopathy"},
                    {3, "HEENCOUGHDRY", NoBox},
                    {4, "HEENDRYMUCUS", "Dry mucus membrane"},
                    {5, "HEENOTH", NoBox},
                    {6, "HEENSUNKENFON", "Sunken fontanelle"},
                    {7, "HEENTICTERIC", "Icteric sclerae"},
                    {8, "HEENTPALE", "Pale conjunctivae"},
                    {9, "HEENTSUNKENEB", "Sunken eyeballs"}})},
        {Neuro, "NEURO-EXAM", 3, "cxDBMemo106", "NEUROOTHERS",
         slotTable({{0, "NEUROEN", "Essentially normal"},
                    {1, "NEUROGAIT", "Abnormal gait"},
                    {2, "NEUROOTHERS", NoBox},
                    {3, "NEUROPOORCOORDINATION", "Poor coordination"},
                    {4, "NEUROPOORMEMORY", "Poor altered memory"},
                    {5, "NEUROPOORMUSCLE", "Poor muscle tone/strength"},
                    {6, "NEUROPOSITION", "Abnormal position sense"},
                    {7, "NEUROREFLEXES", "Abnormal reflex(es)"},
                    {8, "NEUROSENSATION", "Abnormal/decreased sensation"}})},
        {SkinExtremities, "SKIN/EXTREMITIES", 3, "cxDBMemo105", "SKINOTHERS",
         slotTable({{0, "SKINEN", "Essentially normal"},
                    {1, "SKINCLUBBING", "Clubbing"},
                    {2, "SKINCOLD", "Cold clammy"},
                    {3, "SKINCYANOSIS", "Cyanosis/mottled skin"},
                    {4, "SKINEDEMA", "Edema/swelling"},
                    {5, "SKINMUSCLES", "Decreased mobility"},
                    {6, "SKINOTHERS", NoBox},
                    {7, "SKINPALE", "Pale nailbeds"},
                    {8, "SKINPETECHIAE", "Rashes/Petechiae"},
                    {9, "SKINPOOR", "Poor skin turgor"},
                    {11, "SKINSWELLING", NoBox},
                    {12, "SKINWEAK", "Weak pulses"}})},
    }};
    return systems;
}

// Any page other than 2 or 3 gets an empty list, so enterExamPage does nothing for it unless the
// record is posted.
QVector<int> systemsOfPage(int page)
{
    if (page == 2)
        return {GeneralSurvey, Heent, ChestLungs, Cvs};
    if (page == 3)
        return {Abdomen, Gu, SkinExtremities, Neuro};
    return {};
}

// Only slots with a caption are listed: 7 abdomen, 7 chest, 7 CVS, 2 general survey, 4 GU, 8
// HEENT, 8 neuro and 10 skin boxes, which makes 53. NoBox columns such as ABDOTHERS are left out.
QStringList examBoxColumns()
{
    QStringList out;
    for (const ExamSystem &s : examSystems())
        for (const ExamSlot &slot : s.table)
            if (slot.hasBox())
                out << QLatin1String(slot.column);
    return out;
}

// Either out-pointer may be null. For example, "CVSMURMUR" gives system 2, slot 6. A NoBox column
// such as "CVSTACHY" returns false and leaves both outputs unchanged.
bool findExamBox(const QString &column, int *system, int *slot)
{
    for (const ExamSystem &s : examSystems())
        for (int i = 0; i < ExamSystem::SlotCount; ++i)
            if (s.table[i].hasBox() && column == QLatin1String(s.table[i].column)) {
                if (system)
                    *system = s.number;
                if (slot)
                    *slot = i;
                return true;
            }
    return false;
}

} // namespace checklist

using namespace checklist;

namespace {

const QString yes = QStringLiteral("Y");

// False when the dataset is closed or has no such column. The value is trimmed, so "Y " counts,
// but a lowercase "y" does not.
bool flagSet(const Dataset &ds, const QString &column)
{
    return ds.isOpen() && ds.fieldIndex(column) >= 0 && ds.value(column).toString().trimmed() == yes;
}

// Columns of the print copy taken over as they are.
const char *const printCopyTexts[] = {"PAIN_SITE",  "PERTINENT_OTHERS_STATE", "GENALTEREDSENSORIUMTXT",
                                      "VITALHR",    "VITALRR",                "VITALTEMP",
                                      "HEENOTH",    "CHESOTHERS",             "CVSOTHERS",
                                      "ABDOTHERS",  "GUOTHERS",               "SKINOTHERS",
                                      "NEUROOTHERS"};

} // namespace

// Keeps a reference only, so the DataModule must outlive this object.
Checklists::Checklists(DataModule &dm, QObject *parent) : QObject(parent), m_dm(dm)
{
}

Dataset &Checklists::record() const
{
    // Looked up by name on every call rather than cached.
    return m_dm.ds(QStringLiteral("qry_RFA"));
}

bool Checklists::isPosted() const
{
    return flagSet(record(), QStringLiteral("CF4POSTED"));
}

bool Checklists::isSet(const QString &column) const
{
    return flagSet(record(), column);
}

// Does nothing without an open dataset and a current row. Q_ASSERT_X checks only in debug builds;
// the void cast keeps r used when the assert is compiled out.
void Checklists::setColumn(const QString &column, const QVariant &value)
{
    Dataset &rfa = record();
    if (!rfa.isOpen() || rfa.currentRow() < 0)
        return;
    Result r = rfa.setValue(column, value);
    Q_ASSERT_X(r.ok(), "Checklists::setColumn", qPrintable(r.message()));
    (void)r;
}

bool Checklists::isEnabled(const QString &control) const
{
    // Controls that no rule has set yet report enabled.
    return m_enabled.value(control, true);
}

void Checklists::setControlEnabled(const QString &control, bool enabled)
{
    m_enabled.insert(control, enabled);
    emit enabledChanged(control, enabled);
}

// ---------------------------------------------------------------- past medical history

QString Checklists::composePastHistory(const Dataset &record)
{
    // Example: with ASTHMA, DIABETES and Others ticked and an Others text of " thyroid ", the
    // result is "ASTHMA; DIABETES; thyroid". The Others text gets no separator, and since it is
    // last it ends the text.
    QString text;
    for (const PastHistoryBox &box : pastHistoryBoxes()) {
        const QString column = QLatin1String(box.column);
        if (!flagSet(record, column))
            continue;
        if (column == QLatin1String(PastHistoryOthers))
            text += record.value(QLatin1String(PastHistoryOthersText)).toString().trimmed();
        else
            text += QLatin1String(box.historyText) + QStringLiteral("; ");
    }
    return text;
}

void Checklists::PastMedsExecute()
{
    // Emitted before the state check, so page 0 state is requested even when nothing gets
    // composed.
    emit pageStateRequested(0);
    Dataset &rfa = record();
    if (rfa.state() != DatasetState::Edit && rfa.state() != DatasetState::Insert)
        return;
    const QString text = composePastHistory(rfa);
    // An empty composition stores null rather than an empty string, which clears the column.
    setColumn(QLatin1String(PastHistoryComposed), text.isEmpty() ? QVariant() : QVariant(text));
}

// ---------------------------------------------------------------- examination systems

void Checklists::examBoxClicked(const QString &box)
{
    // The box has already written its column, so a box that is now unchecked gives enable true.
    // Slot 0, the normal box, passes lastSlot 12 to cover every slot; a finding passes 0, which
    // covers only the normal box.
    int system = -1, slot = -1;
    if (!findExamBox(box, &system, &slot))
        return;
    ManagePE(system, slot == 0 ? 12 : 0, !isSet(box));
}

void Checklists::ManagePE(int system, int lastSlot, bool enable)
{
    // Once CF4POSTED is 'Y', no click changes the boxes or the memo.
    if (system < 0 || system >= SystemCount || isPosted())
        return;
    const ExamSystem &s = examSystems()[system];
    // Normal-box role: slots 1..12 are affected. Finding role: only slot 0.
    const bool normalBox = lastSlot == 12;
    const int first = normalBox ? 1 : 0;

    // Ticking a finding (enable false) always disables the normal box and sets it to "N". For
    // example, with wheezes and rales ticked, unticking rales leaves clear false because wheezes
    // is still 'Y'.
    bool clear = true;
    if (enable && !normalBox) {
        // Unticking a finding re-opens the normal box only when no box of the system is ticked.
        for (const ExamSlot &slot : s.table)
            if (slot.hasBox() && isSet(QLatin1String(slot.column)))
                clear = false;
    }
    if (clear) {
        for (int i = first; i <= lastSlot && i < ExamSystem::SlotCount; ++i) {
            const ExamSlot &slot = s.table[i];
            if (!slot.hasBox())
                continue;
            setControlEnabled(QLatin1String(slot.column), enable);
            // "N" is written whether enabling or disabling, so a disabled box never keeps 'Y'.
            // Unticking the normal box re-enables its findings all unchecked.
            setColumn(QLatin1String(slot.column), QStringLiteral("N"));
        }
    }
    // Only the normal box toggles the Others memo. Ticking it disables the memo and empties its
    // column.
    if (normalBox)
        EnableMemo(system, enable);
    // Runs after every call because the general survey's two boxes also pass through here. Ticking
    // "Awake and alert" (its slot 0) sets GENALTEREDSENSORIUM to "N", which disables the text
    // editor.
    updateAlteredSensoriumText();
}

void Checklists::updateAlteredSensoriumText()
{
    // The text editor is enabled only when the record is not awake-and-alert but has altered
    // sensorium.
    const bool enabled = !isSet(QLatin1String(AwakeAndAlert)) && isSet(QLatin1String(AlteredSensorium));
    setControlEnabled(QLatin1String(AlteredSensoriumText), enabled);
}

void Checklists::EnableMemo(int system, bool enable)
{
    if (system < 0 || system >= SystemCount)
        return;
    const ExamSystem &s = examSystems()[system];
    // Null for the general survey, so only its column is cleared there.
    if (s.othersEditor)
        setControlEnabled(QLatin1String(s.othersEditor), enable);
    // Enabling leaves any existing text in the column.
    if (!enable)
        setColumn(QLatin1String(s.othersColumn), QVariant());
}

void Checklists::enterExamPage(int page)
{
    // A posted record disables all 53 boxes of both pages, whichever page was entered, and leaves
    // the memos as they were.
    if (isPosted()) {
        for (const QString &box : examBoxColumns())
            setControlEnabled(box, false);
        return;
    }
    for (int system : systemsOfPage(page)) {
        const ExamSystem &s = examSystems()[system];
        // Slot 0 is the normal box. When it is 'Y', the memo and every finding box are disabled.
        const bool normal = isSet(QLatin1String(s.table[0].column));
        EnableMemo(system, !normal);
        const bool findingsEnabled = !normal;
        // Every non-empty slot holding 'Y' counts, including NoBox columns.
        int ticked = 0;
        for (int i = 1; i < ExamSystem::SlotCount; ++i) {
            const ExamSlot &slot = s.table[i];
            if (slot.isEmpty())
                continue;
            if (isSet(QLatin1String(slot.column)))
                ++ticked; // columns without a box count too
            if (slot.hasBox())
                setControlEnabled(QLatin1String(slot.column), findingsEnabled);
        }
        // The normal box is enabled only when no other slot is 'Y'. For example, HEENCOUGHDRY =
        // 'Y' keeps the HEENT normal box disabled even though no visible box is ticked.
        setControlEnabled(QLatin1String(s.table[0].column), ticked == 0);
    }
}

// ---------------------------------------------------------------- print copy

Result Checklists::manageCheckBox(DataModule &dm)
{
    const Dataset &rfa = dm.ds(QStringLiteral("qry_RFA"));
    Dataset &copy = dm.ds(QStringLiteral("tb_RFA"));
    // tb_RFA is closed and reopened before a row is appended. A failure of open or append is
    // returned as is.
    copy.close();
    Result r = copy.open();
    if (r)
        r = copy.append();
    if (!r)
        return r;

    // Once a write fails, later writes are skipped, so r keeps the first error and the row is not
    // posted.
    auto set = [&copy, &r](const QString &field, const QVariant &value) {
        if (r)
            r = copy.setValue(field, value);
    };
    // A closed qry_RFA yields null for every column.
    auto value = [&rfa](const char *column) {
        return rfa.isOpen() ? rfa.value(QLatin1String(column)) : QVariant();
    };

    // The 36 symptom columns plus the 53 examination columns, which makes 89 marks. Each becomes
    // "P" when ticked and null otherwise.
    QStringList marks;
    for (const SymptomBox &box : symptomBoxes())
        marks << QLatin1String(box.column);
    marks << examBoxColumns();
    for (const QString &column : marks)
        set(column, flagSet(rfa, column) ? QVariant(QStringLiteral("P")) : QVariant());

    // The columns in printCopyTexts are copied unchanged under the same name.
    for (const char *column : printCopyTexts)
        set(QLatin1String(column), value(column));

    // no blood pressure taken prints nothing (a lone "/" would read as a value)
    const QString systolic = value("SYSTOLIC").toString().trimmed(), diastolic = value("DIALOTIC").toString().trimmed();
    set(QStringLiteral("VITALBP"), systolic.isEmpty() && diastolic.isEmpty() ? QVariant()
                                                                            : QVariant(systolic + QLatin1Char('/') + diastolic));
    set(QStringLiteral("HEIGHT"), value("HEIGHT"));
    set(QStringLiteral("WEIGHT"), value("WEIGHT"));
    set(QStringLiteral("SATURATION"), value("AUTOSATURATION"));
    if (!r)
        return r;
    // Posting happens only when every write succeeded; its Result is what the caller receives.
    return copy.post();
}

} // namespace kiv
