#pragma once

#include "catalogueentry.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace kiv {

class DataModule;
class DbLookupCombo;
class DbTextEdit;
class Prompter;
class ProgressReporter;
class Tf_Freq;
class Tf_Route;

// "Drugs and Medicines": a medicine entered by hand into the admission's record. The medicine is
// picked from the library (or made new from a typed description), given quantity, frequency,
// route and cost, and stored at once; the dialog then stays open for the next one.
class Tf_Meds : public QDialog {
    Q_OBJECT
public:
    Tf_Meds(DataModule &dm, Prompter &prompter, QWidget *parent = nullptr);

    // The admission, the user and the progress window of the reload; the name dialogs of the two
    // add buttons (made by the dialog itself when not given).
    void setContext(qint64 hospitalRecordId, qint64 userId, ProgressReporter *progress = nullptr);
    void setNameDialogs(Tf_Freq *freq, Tf_Route *route);
    CatalogueEntry &entry() { return m_entry; }

    // "Add Medicine": prepares the entry and shows the dialog modally. A failure to prepare is
    // shown and the dialog stays hidden.
    void AddMedsExecute();

    // Called after each stored medicine with the record as it was reloaded.
    std::function<void(const DrugsView &)> onRecordReloaded;

    // Handlers, as the buttons and the drug drop-down run them.
    void cxDBLookupComboBox1PropertiesCloseUp();
    void btnAddClick();
    void btnSaveGenericClick();
    void cxButton5Click();
    void cxButton1Click();
    void cxButton2Click();
    void AddFreqExecute();
    void AddRouteExecute();

    DbLookupCombo *cxDBLookupComboBox1; // "Drug Description :"
    DbLookupCombo *cxDBLookupComboBox4; // "Generic:"
    QComboBox *cbSalt, *cbStrength, *cbForm, *cbUnit, *cbPackage;
    QSpinBox *cxDBSpinEdit1;            // "Qty. :"
    DbLookupCombo *cxDBLookupComboBox2; // frequency
    DbLookupCombo *cxDBLookupComboBox3; // route
    QPushButton *btnAddFreq, *btnAddRoute;
    DbTextEdit *cxDBTextEdit1;          // "Cost: (Php)"
    QLineEdit *cxTextEdit1;             // description of a new library medicine
    // "&Add", "&Save Generic", "&Cancel" of the new library medicine, shown as "&New Library
    // Medicine", "Save to &Library" and "&Discard" (the last two only while a description is typed)
    QPushButton *btnAdd, *btnSaveGeneric, *cxButton5;
    QPushButton *cxButton1, *cxButton2; // "&Save" (shown "&Save to Medicine Record"), "&Close"
    QLabel *lblStored;                  // what the last "Save to Medicine Record" did

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void newMedicinePanel(bool adding);
    void showCodes();
    void fillList(QComboBox *combo, const char *dataset, const char *codeField, const char *textField);

    DataModule &m_dm;
    Prompter &m_prompter;
    CatalogueEntry m_entry;
    Tf_Freq *m_freq = nullptr;
    Tf_Route *m_route = nullptr;
};

} // namespace kiv
