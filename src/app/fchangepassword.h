#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kiv {

class Prompter;

// Asks for a new password twice. "&Change Password" closes with the OK result and is enabled only
// while both fields hold the same text; closing by the frame gives the cancel result.
class Tf_ChangePassword : public QDialog {
    Q_OBJECT
public:
    explicit Tf_ChangePassword(Prompter &prompter, QWidget *parent = nullptr);

    // Empties both fields (before each showing).
    void clearFields();
    QString newPassword() const;

    // Why the button rule runs: the dialog is shown, or the focus left one of the fields.
    enum class Trigger { Shown, LeftNewPassword, LeftConfirm };
    void applyButtonRule(Trigger trigger);

    static QString mismatchText();

    QLineEdit *cxTextEdit1; // New Password
    QLineEdit *cxTextEdit2; // Confirm Password
    QPushButton *cxButton1; // &Change Password

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Prompter &m_prompter;
};

} // namespace kiv
