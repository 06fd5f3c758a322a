/*
 * Builds and runs the sign-in dialog: a user name field, a password field and a Login button, all
 * of which lead to login(), which hands the pair to the LoginOperation member and accepts the
 * dialog on success. done() is overridden so that every way of closing the dialog ends in one more
 * check of the fields, and the result comes from that check rather than from the requested code;
 * this covers accept(), reject() and the window's close button. showEvent clears the fields and
 * the m_signedIn flag on each showing, so a later showing never reuses an earlier sign-in. F3 in
 * either field opens the password change dialog given to the constructor.
 */
#include "flogin.h"

#include "dialogpanel.h"

#include "appinfo.h"
#include "fchangepassword.h"
#include "passwordfield.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace kiv {

Tf_Login::Tf_Login(DataModule &dm, Session &session, Prompter &prompter, Tf_ChangePassword *changePassword,
                   QWidget *parent)
    : QDialog(parent), m_op(dm, session, prompter), m_changePassword(changePassword)
{
    setObjectName(QStringLiteral("f_Login"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *hint = new QLabel(QStringLiteral("Press [F3] to change your current password."), this);
    hint->setObjectName(QStringLiteral("cxLabel3"));
    QFont hf = hint->font();
    hf.setItalic(true);
    hint->setFont(hf);

    edit_username = new QLineEdit(this);
    edit_username->setObjectName(QStringLiteral("edit_username"));
    // The name field is cut to the length LoginOperation reports, so nothing longer can be typed.
    edit_username->setMaxLength(LoginOperation::loginNameMaxLength());
    edit_password = new QLineEdit(this);
    edit_password->setObjectName(QStringLiteral("edit_password"));
    makePasswordField(edit_password);
    for (QLineEdit *e : {edit_username, edit_password}) {
        e->setMinimumWidth(200);
        // The filter lets eventFilter see F3 and Enter in both fields before the line edits handle
        // them.
        e->installEventFilter(this);
    }

    auto *userLabel = new QLabel(QStringLiteral("User name"), this);
    userLabel->setBuddy(edit_username);
    auto *passwordLabel = new QLabel(QStringLiteral("Password"), this);
    passwordLabel->setBuddy(edit_password);

    cxButtonSave = new QPushButton(QStringLiteral("&Login"), this);
    cxButtonSave->setObjectName(QStringLiteral("cxButtonSave"));
    // With auto-default off the button does not become the dialog's default, which leaves Enter to
    // keyPressEvent and eventFilter.
    cxButtonSave->setAutoDefault(false);
    cxButtonSave->setMinimumWidth(96);
    connect(cxButtonSave, &QPushButton::clicked, this, [this] { login(); });

    auto *footer = new QLabel(loginFooter(), this);
    footer->setObjectName(QStringLiteral("cxLabel4"));
    QFont ff = footer->font();
    ff.setPointSizeF(ff.pointSizeF() * 0.85);
    footer->setFont(ff);
    footer->setForegroundRole(QPalette::PlaceholderText);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    grid->addWidget(userLabel, 0, 0);
    grid->addWidget(edit_username, 0, 1);
    grid->addWidget(passwordLabel, 1, 0);
    grid->addWidget(edit_password, 1, 1);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(cxButtonSave);
    grid->addLayout(buttonRow, 2, 1);

    auto *footerRow = new QHBoxLayout;
    footerRow->addStretch();
    footerRow->addWidget(footer);

    auto *layout = addDialogPanel(this, QMargins(20, 14, 20, 8), 12, true);
    layout->addWidget(hint);
    layout->addLayout(grid);
    layout->addLayout(footerRow);

}

bool Tf_Login::login()
{
    if (!m_op.login(edit_username->text(), edit_password->text())) {
        edit_username->setFocus();
        return false;
    }
    // Set before accept(): accept() leads into done(), which takes this flag as the result instead
    // of checking the pair a second time.
    m_signedIn = true;
    accept();
    return true;
}

void Tf_Login::changePassword()
{
    // The typed pair must pass the owner check before a new password is asked for; otherwise
    // nothing more happens here.
    if (!m_op.checkPasswordOwner(edit_username->text(), edit_password->text()))
        return;
    m_changePassword->clearFields();
    m_changePassword->setWindowTitle(QStringLiteral("Change your password"));
    if (m_changePassword->exec() == QDialog::Accepted)
        m_op.changePassword(m_changePassword->newPassword());
}

void Tf_Login::done(int result)
{
    Q_UNUSED(result);
    // m_closing stops a nested done() from starting a second check while the one below is running.
    if (m_closing)
        return;
    m_closing = true;
    // Whatever closes the dialog, the fields decide: a valid pair signs in (once: a pair that
    // has just signed in is not checked again), anything else ends the program.
    const bool ok = m_signedIn || m_op.login(edit_username->text(), edit_password->text());
    m_closing = false;
    QDialog::done(ok ? QDialog::Accepted : QDialog::Rejected);
}

void Tf_Login::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    // Cleared on every showing, so a dialog shown again after a sign-in (as on log-off) checks the
    // fields afresh.
    m_signedIn = false;
    edit_username->clear();
    edit_password->clear();
    raise();
    activateWindow();
    edit_username->setFocus();
}

void Tf_Login::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        login();
        return;
    case Qt::Key_Escape:
        // No cancel here: leaving without signing in is closing the window.
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

bool Tf_Login::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == edit_username || watched == edit_password)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_F3) {
            changePassword();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter in the name field only moves on to the password field; Enter in the password
            // field signs in.
            if (watched == edit_username)
                edit_password->setFocus(Qt::TabFocusReason);
            else
                login();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kiv
