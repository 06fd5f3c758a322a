#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kiv {

class DataModule;
class Prompter;
class Session;

// "Remarks to Unpost": asks why a posted clinical summary is returned to draft. "Unpost" closes
// with the OK result, "Close" (or the frame) with the cancel result. Remarks longer than the
// column are refused with a message and stay in the field to be shortened.
class Tf_UnpostRemarks : public QDialog {
    Q_OBJECT
public:
    Tf_UnpostRemarks(DataModule &dm, Session &session, Prompter &prompter, QWidget *parent = nullptr);

    // Shows the dialog modally under `title` with empty remarks; true with the remarks as typed
    // when the user chose "Unpost". Fits UnpostOperation::setRemarksAsker.
    bool ask(const QString &title, QString *remarks);

    QString remarks() const;

    QLabel *cxLabel1;        // "Remarks to Unpost"
    QPlainTextEdit *cxMemo1; // the remarks
    QPushButton *cxButton1;  // "Unpost"
    QPushButton *cxButton2;  // "Close"

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    Prompter &m_prompter;
};

} // namespace kiv
