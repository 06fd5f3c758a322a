#pragma once

// The four companion documents of an admission that the clinical summary window keeps beside the
// CF4: the discharge summary (qry_DisSum), the OB history and physical examination (qry_OB), the
// medical abstract (qry_MedAbs) and the patient's clinical record (qry_PCR). Each is one row of
// its table, stored by the store steps below, which can first copy what the CF4 already holds.
//
// Every store is checked: a failure is told with a clear message, the entries stay on the page
// (the row keeps them, in edit mode) and nothing says "stored". A record that another workstation
// changed since this one read it is not overwritten without asking. Each store follows the rule of
// recordguard.h: the admission's row and the record's are locked inside its transaction before the
// stamps are compared, a record not stored yet is created under that lock (one per admission), a lost
// connection is made again or told in the program's one sentence, and a store of a record that holds
// no change writes nothing.

#include "recordguard.h"
#include "result.h"

#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <map>

namespace kiv {

class DataModule;
class Dataset;
class Prompter;

namespace companion {

// One finding of the finding label table: a clinical summary column and the words it adds
// (empty: the column adds its separator only).
struct Finding {
    const char *column;
    const char *label;
};

// A section of the finding label table: the heading of the medical abstract, the OB record's
// column, and the findings in their order.
struct Section {
    const char *heading;
    const char *obColumn;
    QVector<Finding> findings;
};

// The finding label table: eight sections in the order they are written.
const QVector<Section> &findingLabelTable();

// Walks the table over the clinical summary record `rfa`: `visit(section, finding, first)` for
// every finding whose column holds exactly "Y", `first` for the first one of its section.
void walkFindings(const Dataset &rfa, const std::function<void(const Section &, const Finding &, bool first)> &visit);

// The OB record's finding texts composed from the findings (each label followed by ";"), by OB
// column; every section's column is present, empty when nothing counts.
QHash<QString, QString> obFindingTexts(const Dataset &rfa);
// The medical abstract's physical assessment: per section with a counting finding, the heading,
// each label followed by ";", and a line break (CR LF).
QString physicalAssessmentText(const Dataset &rfa);

// One doctor's order for the course in the ward.
struct Order {
    QDateTime ordered;
    QString text;
};
// "mm/dd/yyyy - " CR LF order text CR LF, per order.
QString courseInTheWardText(const QList<Order> &orders);

// The editor of the course in the ward on the discharge summary page is 530 pixels wide; its text
// wraps inside its frame and margins.
constexpr int CourseEditorWidth = 530;
constexpr int CourseEditorTextWidth = CourseEditorWidth - 2 * 1 - 2 * 4 - 2 * 2; // frame, margins
// The lines a text shows in an editor whose text is `width` pixels wide (wrapped lines count).
int displayedLineCount(const QString &text, const QFont &font, int width = CourseEditorTextWidth);
// More than four displayed lines: the course in the ward goes to page 2 of the discharge summary.
constexpr int CourseLinesOnPageOne = 4;

// "systolic/diastolic" as the forms print a blood pressure; nothing when neither was taken (a lone
// "/" on a form reads as a value).
QString bloodPressureText(const QString &systolic, const QString &diastolic);

// The seven rows of the medical abstract printout: (TITLE, column of qry_MedAbs).
struct AbstractRow {
    const char *title;
    const char *column;
};
const QVector<AbstractRow> &abstractRows();
// Empties tb_MedAbs and appends the seven rows from qry_MedAbs's current row.
Result fillAbstractRows(DataModule &dm);

// What choosing a document fills into its record being edited, besides any copy: the medical
// abstract's impression and final diagnosis from the admission's diagnoses (3), the clinical
// record's chief complaint from the hospital record (4); nothing for the others. Nothing is stored.
Result fillOnChoice(DataModule &dm, int document, qint64 refid);

} // namespace companion

// The store steps. Document numbers are the clinical summary window's (`report`): 2 discharge
// summary, 3 medical abstract, 4 patient's clinical record, 5 OB history and PE.
class CompanionDocuments {
public:
    CompanionDocuments(DataModule &dm, Prompter &prompter);

    // The signed-in user's id for the stamps.
    std::function<qint64()> userId;
    // The admission in work.
    void setAdmission(qint64 hospitalRecordId) { m_refid = hospitalRecordId; }
    // When set, asked for the admission in work at each store (the window's `refid`).
    std::function<qint64()> currentAdmission;
    qint64 admission() const { return m_refid; }

    // Each returns true when the record was stored; on false the user has been told why.
    bool SaveToDS(bool copy);
    bool SaveToOB(bool copy);
    bool SaveToMedAbstract(bool copy);
    bool SaveToPCR(bool copy);
    // Stores the document's record when it has been stored before (a record never stored is left
    // alone). Documents other than 2 to 5 do nothing here.
    bool SaveForms(int document);
    // The store step of a document's choice in the side column (copy = false).
    bool storeDocument(int document);
    // Reads a document's stored record again, in edit mode (after the discharge summary's
    // preview). A record never stored keeps its entries: nothing is read then.
    Result reopenRecord(int document);
    // Fills tb_MedAbs, the medical abstract's print rows.
    Result MedAbs();

    // The dataset of a document (2 to 5); empty for others.
    static QString datasetOf(int document);
    static QString titleOf(int document);

    static QString notOpenText(const QString &title);
    static QString failedText(const QString &title, const QString &detail);
    static QString changedElsewhereText(const QString &title, const QString &who, const QDateTime &when);
    static QString createdElsewhereText(const QString &title, const QString &who, const QDateTime &when);
    // Tooltips of the medical abstract's two diagnosis editors.
    static QString impressionTip();
    static QString finalDiagnosisTip();

private:
    struct Doc;
    static const Doc *doc(int document);
    // The common store: checks, `fill` (the copy), stamps, one transaction (with `alsoApply`),
    // reopen in edit mode.
    bool store(const Doc &d, const std::function<Result(Dataset &)> &fill, bool onlyIfStored = false);
    // The stamps of a document's record as read here.
    RecordGuard &guard(const Doc &d);
    Result reopen(Dataset &ds);
    QString userName(const QVariant &id);

    DataModule &m_dm;
    Prompter &m_prompter;
    qint64 m_refid = 0;
    // Stamps of each record as read (by document), taken at the first store after an opening.
    std::map<int, RecordGuard> m_guards;
};

} // namespace kiv
