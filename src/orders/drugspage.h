#pragma once

#include "generation.h"
#include "medicinerecord.h"

#include <QVariant>
#include <QWidget>
#include <functional>

class QAction;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableView;

namespace kiv {

class DataModule;
class DbCheckBox;
class DrugsGridModel;
class DrugsFooter;
class Prompter;
class ProgressReporter;
class Tf_Freq;
class Tf_Meds;
class Tf_Route;

// The line of the medicine grid that was double-clicked, for the charges behind it.
struct DrugLine {
    int row = -1;                // row of tb_Drugs (now its current row)
    QVariant invid;              // the inventory item; null for a hand-entered medicine
    bool outsideLibrary = false; // NOGENERIC 'Y'
    QString generic;             // GENERICDESCRIPTION, the charges window's title
};

// The page "Drugs and Medicine" of the clinical summary: the admission's medicine record
// (tb_Drugs) in a banded grid with its total, the generation from pharmacy sales, saving, hand
// entry, and the "NO MEDICINE CATEGORY" boxes of the summary (qry_RFA). Meant to be page 5 of the
// clinical summary window, which gives it the admission, the user and the posted state.
//
// Controls carry the names the summary's page states use: cxButton7 (generate), cxButton10
// (save), cxButton1 (add medicine), lblPharmacyCharges, lblManualDrugs, grpNoMedicine, the boxes
// OPD, NB and WB, the grid menu's action DeleteMeds, and the grid columns tb_Drugs.QTY,
// tb_Drugs.DOSAGE, tb_Drugs.FREQ, tb_Drugs.ROUTE, tb_Drugs.ADDFREQ, tb_Drugs.ADDROUTE (objects
// with an `enabled` property). control() finds any of them.
class DrugsPage : public QWidget {
    Q_OBJECT
public:
    DrugsPage(DataModule &dm, Prompter &prompter, QWidget *parent = nullptr);

    // ---- What the clinical summary gives the page
    void setAdmission(qint64 hospitalRecordId, bool discharged);
    void setUser(qint64 userId, const QString &userName);
    void setProgress(ProgressReporter *progress);
    // The program's single dialogs; without them the page makes its own.
    void setDialogs(Tf_Meds *meds, Tf_Freq *freq, Tf_Route *route);
    // The label of the last generation (cxLabel180), as loading the record left it.
    void setGenerationLabel(const GenerationLabel &label);

    // The page state (`UIDRUGSExecute`): nothing can change the record while the summary is
    // posted; "&Generate Medicine Record" needs a discharged admission besides.
    void setPosted(bool posted);
    bool isPosted() const { return m_posted; }
    // The control of that name (widget, menu action or grid column), or null.
    QObject *control(const QString &name) const;

    // ---- Operations
    // The medicine-record update as the summary's Save, posting and closing run it: its messages
    // follow dm.promptSaveDrugs; a failure is returned, not shown. Run by the summary's Save,
    // whose own message tells the outcome, it tells only what is not stored (reportsOutcome off).
    Result UpdateExecute(bool reportsOutcome = true);
    // The page's own buttons and menu; failures are shown.
    void GenerateExecute();
    void cxButton10Click();
    void DeleteMedsClick();
    void NOMEDSClick();
    void AddMedsExecute();
    // The grid's add buttons, for the line `row` of tb_Drugs.
    void AddFreqExecute(int row);
    void AddRouteExecute(int row);
    void cxGrid2DBBandedTableView1DblClick(int row);

    // A double-click on a line: the charges behind it.
    std::function<void(const DrugLine &)> onShowCharges;
    // The generation label changed (after a save or a hand entry reloaded the record).
    std::function<void(const GenerationLabel &)> onGenerationLabel;

    // The sum of TOTAL over the record, as the grid's footer shows it.
    double totalCost() const;
    DrugsGridModel *gridModel() const { return m_model; }

    QLabel *lblPharmacyCharges;
    QPushButton *cxButton7;  // "&Generate Medicine Record"
    QPushButton *cxButton10; // "&Save Medicine Record"
    QLabel *lblManualDrugs;
    QPushButton *cxButton1;  // "Add Medicine"
    QLabel *lblNote;
    QLabel *cxLabel180;      // last generation
    QGroupBox *grpNoMedicine;
    DbCheckBox *OPD, *NB, *WB;
    QTableView *cxGrid2DBBandedTableView1;
    DrugsFooter *footer;
    QAction *DeleteMeds;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DrugsRecord operations();
    void applyState();
    void syncViewToRecord();
    Tf_Freq *freqDialog();
    Tf_Route *routeDialog();
    void addName(int row, bool frequency);
    void scheduleColumnFit();
    void fitColumns();

    DataModule &m_dm;
    Prompter &m_prompter;
    ProgressReporter *m_progress = nullptr;
    DrugsGridModel *m_model;
    bool m_columnFitPending = false;
    Tf_Meds *m_meds = nullptr;
    Tf_Freq *m_freq = nullptr;
    Tf_Route *m_route = nullptr;
    qint64 m_hospitalRecordId = 0;
    bool m_discharged = false;
    bool m_posted = false;
    DrugsUser m_user;
    bool m_syncing = false;
};

} // namespace kiv
