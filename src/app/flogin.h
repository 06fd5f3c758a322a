#pragma once

#include "loginop.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kiv {

class DataModule;
class Prompter;
class Session;
class Tf_ChangePassword;

// The sign-in dialog. Modal, with two outcomes: Accepted (a user signed in) or Rejected (it was
// closed without a valid sign-in, and the program ends). Whatever closes it runs the sign-in once
// more with the fields as they are.
class Tf_Login : public QDialog {
    Q_OBJECT
public:
    Tf_Login(DataModule &dm, Session &session, Prompter &prompter, Tf_ChangePassword *changePassword,
             QWidget *parent = nullptr);

    // Signs in with the fields' contents; on success the dialog closes.
    bool login();
    // F3: checks the typed name and password, asks for a new password and writes it.
    void changePassword();

    QLineEdit *edit_username;
    QLineEdit *edit_password;
    QPushButton *cxButtonSave;

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    LoginOperation m_op;
    Tf_ChangePassword *m_changePassword;
    bool m_signedIn = false; // the fields' pair has just signed in
    bool m_closing = false;
};

} // namespace kiv
