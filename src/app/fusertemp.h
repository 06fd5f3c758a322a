#pragma once

#include <QDialog>
#include <QVariant>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;
class QPushButton;

namespace kiv {

class DataModule;
class Dataset;
class Prompter;
class Session;

// "Credentials": the account on the current row of qry_User. Every editor writes to that row as
// it is changed; the caller decides whether the row is written (Save) or dropped (Close).
// The stored password is never shown: the password field starts empty, and only what is typed
// there replaces the password; the show/hide button reveals only that typed text.
class Tf_UserTemp : public QDialog {
    Q_OBJECT
public:
    Tf_UserTemp(DataModule &dm, Session &session, Prompter &prompter, QWidget *parent = nullptr);

    // Run by "&Save" before the dialog closes; when it returns false the dialog stays open with
    // everything as typed (it has told the user why).
    void setValidator(std::function<bool()> validator) { m_validator = std::move(validator); }

    // Fills the editors from the current row (done each time the dialog is shown).
    void loadFromRow();
    bool passwordRevealed() const;

    QLineEdit *cxDBTextEdit1;         // Username (LOGINNAME)
    QLineEdit *cxDBTextEdit2;         // Password (LOGINPASSWORD)
    QLineEdit *cxDBTextEdit3;         // Name (NAME)
    QComboBox *cxDBLookupComboBox1;   // Physician (PFID)
    QCheckBox *cxDBCheckBox2;         // Post Record (UNPOSTKIV)
    QCheckBox *cxDBCheckBox1;         // Pharmacy Access (PHARMACYACCESS)
    QToolButton *cxButton1;           // show or hide the password being typed
    QPushButton *cxButton2;           // &Close
    QPushButton *cxButton3;           // &Save

    void cxButton1Click();
    void cxButton2Click();
    void cxButton3Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Dataset &row() const;
    void write(const QString &field, const QVariant &value);

    DataModule &m_dm;
    Prompter &m_prompter;
    std::function<bool()> m_validator;
    QVariant m_passwordBefore; // restored when the typed password is erased again
    bool m_loading = false;
};

} // namespace kiv
