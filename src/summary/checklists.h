#pragma once

// The findings checklists of the clinical summary as data: the past-medical-history boxes with
// their texts, the review-of-systems boxes, and the eight physical-examination systems with their
// slot tables. One class, Checklists, walks these tables to apply the rules: the composed past
// medical history, the normal-box rule, the "Others" rule, the re-application on entering the
// examination pages, and the print copy tb_RFA.
//
// Every box is bound to the one-character column of the CF4 record (qry_RFA) of the same name:
// 'Y' checked, 'N' unchecked, empty shows unchecked. The box widget carries that name as its
// objectName.

#include "result.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVector>
#include <array>

namespace kiv {

class DataModule;
class Dataset;

// A past-medical-history box: its column, caption and the words it adds to the composed history
// (empty for "Others", which adds the free text).
struct PastHistoryBox {
    const char *column;
    const char *caption;
    const char *historyText;
};

// A review-of-systems box.
struct SymptomBox {
    const char *column;
    const char *caption;
};

// One slot of an examination system: a column and the caption of its box. A slot with a column
// but no caption names a column that has no box on the form (the "Others" text, findings the form
// no longer shows); an empty slot has neither.
struct ExamSlot {
    const char *column = nullptr;
    const char *caption = nullptr;

    bool isEmpty() const { return column == nullptr; }
    bool hasBox() const { return column != nullptr && caption != nullptr; }
};

// A physical-examination system: number, heading, page (2 or 3), its "Others" editor and column
// (the general survey has no memo: its "Others" column is the altered-sensorium text), and 13
// slots of which slot 0 is the normal box.
struct ExamSystem {
    static constexpr int SlotCount = 13;
    int number;
    const char *heading;
    int page;
    const char *othersEditor; // null for the general survey
    const char *othersColumn;
    std::array<ExamSlot, SlotCount> table; // the slots, by slot number
};

namespace checklist {

constexpr int SystemCount = 8;
constexpr int Abdomen = 0;
constexpr int ChestLungs = 1;
constexpr int Cvs = 2;
constexpr int GeneralSurvey = 3;
constexpr int Gu = 4;
constexpr int Heent = 5;
constexpr int Neuro = 6;
constexpr int SkinExtremities = 7;

extern const char *const PastHistoryOthers;     // "PMH_OTHERS"
extern const char *const PastHistoryOthersText; // "PMH_OTHERSTEXT"
extern const char *const PastHistoryComposed;   // "PERTINENTMEDHISTORY"
extern const char *const AwakeAndAlert;         // "GENAWAKE"
extern const char *const AlteredSensorium;      // "GENALTEREDSENSORIUM"
extern const char *const AlteredSensoriumText;  // the editor "cxdbTextEdit400"
extern const char *const AlteredSensoriumColumn; // "GENALTEREDSENSORIUMTXT"

// The 25 past-medical-history boxes: 24 diseases in composition order, then "Others".
const QVector<PastHistoryBox> &pastHistoryBoxes();
// The 36 review-of-systems boxes in their fixed order.
const QVector<SymptomBox> &symptomBoxes();
// The eight systems, indexed by number.
const std::array<ExamSystem, SystemCount> &examSystems();
// The systems of an examination page in the order they are handled and shown: page 2 general
// survey, HEENT, chest/lungs, CVS; page 3 abdomen, GU, skin, neuro. Empty for other pages.
QVector<int> systemsOfPage(int page);
// The columns of the 53 examination boxes (systems in number order, slots in order).
QStringList examBoxColumns();
// The system and slot of an examination box; false when the column is no examination box.
bool findExamBox(const QString &column, int *system, int *slot);

} // namespace checklist

// The rules over the CF4 record qry_RFA. The enabled state of the controls the rules govern (the
// 53 examination boxes, the seven "Others" memos and the altered-sensorium text, by objectName) is
// kept here and announced through enabledChanged(); the pages apply it to their widgets.
class Checklists : public QObject {
    Q_OBJECT
public:
    explicit Checklists(DataModule &dm, QObject *parent = nullptr);

    Dataset &record() const;
    // The record's CF4POSTED is 'Y'.
    bool isPosted() const;

    // Enabled state of a control as the rules last set it (true until a rule says otherwise).
    bool isEnabled(const QString &control) const;
    // Records and announces a state (announced every time, so a widget that something else has
    // changed in between follows again).
    void setControlEnabled(const QString &control, bool enabled);

    // Composes PERTINENTMEDHISTORY from the past-medical-history boxes (after asking for the page 0
    // state); does nothing unless the record is being edited or inserted.
    void PastMedsExecute();
    // The text the boxes of the current record compose.
    static QString composePastHistory(const Dataset &record);

    // A click on an examination box (after the box wrote its column): the normal-box rule for
    // its system and role. Other columns are ignored.
    void examBoxClicked(const QString &box);
    // The normal-box rule: lastSlot 12 for a normal box, 0 for a finding box; enable is true when
    // the clicked box became unchecked.
    void ManagePE(int system, int lastSlot, bool enable);
    // The "Others" rule: enables or disables the system's "Others" editor; disabling empties its
    // column.
    void EnableMemo(int system, bool enable);
    // Re-applies the rules from the stored record on entering examination page 2 or 3.
    void enterExamPage(int page);
    // Fills the one-row print copy tb_RFA from the record.
    static Result manageCheckBox(DataModule &dm);

signals:
    void enabledChanged(const QString &control, bool enabled);
    // The page state of page 0 is due (the start of every past-medical-history composition).
    void pageStateRequested(int page);

private:
    bool isSet(const QString &column) const;
    void setColumn(const QString &column, const QVariant &value);
    void updateAlteredSensoriumText();

    DataModule &m_dm;
    QHash<QString, bool> m_enabled;
};

} // namespace kiv
