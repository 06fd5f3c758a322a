#pragma once

#include "dbeditors.h"
#include "doctororders.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace kiv {

class DataModule;
class Prompter;

// The order text: typed letters become capitals, and the characters " & ' < are refused with a
// warning (also when pasted, where they are left out).
class OrderMemo : public DbMemo {
    Q_OBJECT
public:
    explicit OrderMemo(Prompter &prompter, QWidget *parent = nullptr);

    static bool isRefused(QChar c);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    Prompter &m_prompter;
};

// The doctor's order dialog: one order of qry_DocOrder (the current row, in insert or edit state)
// with its date, requesting physician, validation, type and text. "&Save" closes it with "OK"
// and is enabled only while the order may be saved; "&Cancel" closes it with "Cancel".
class Tf_DoctorOrder : public QDialog, public OrderDialog {
    Q_OBJECT
public:
    Tf_DoctorOrder(DataModule &dm, DoctorOrders &orders, Prompter &prompter, QWidget *parent = nullptr);

    // Shows the dialog modally, centred on the desktop; true for "OK".
    bool execute(const QString &caption) override;

    // Showing: order types rebuilt, editors enabled unless the summary is posted, Save rule run,
    // focus in the order text.
    void FormShow();
    // The Save button rule.
    void manageui();
    // After a click of "VALIDATE".
    void cxDBCheckBox3Click();
    // Leaving the order text: red border while empty, then the Save rule.
    void cxDBMemo1Exit();

    DbDateEdit *cxDBDateEdit1;           // "DATE ORDERED"
    DbLookupCombo *cxDBLookupComboBox1;  // "REQUESTED BY"
    DbCheckBox *cxDBCheckBox3;           // "VALIDATE"
    DbDateEdit *cxDBDateEdit2;           // validation date
    DbLookupCombo *cxDBLookupComboBox2;  // "ORDER TYPE"
    OrderMemo *cxDBMemo1;                // "DOCTORS ORDER :"
    QPushButton *cxButton1;              // "&Save"
    QPushButton *cxButton2;              // "&Cancel"
    QLabel *lblSaveHint;                 // why Save is not available

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateMemoBorder();

    DataModule &m_dm;
    DoctorOrders &m_orders;
    Prompter &m_prompter;
};

} // namespace kiv
