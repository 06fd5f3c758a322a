/*
 * Runs the dialog that takes a new password twice and allows it only when both entries match.
 * eventFilter watches both edits: Enter moves from the first field to the second or tries to
 * accept, and leaving a field reruns applyButtonRule. That rule enables the button only for equal,
 * non-empty text, and reports a mismatch only when the confirm field was left. accept repeats the
 * same check, so neither the keyboard nor a still-enabled button can close the dialog with unequal
 * entries, and newPassword is then read by the caller.
 */
#include "fchangepassword.h"

#include "dialogpanel.h"

#include "loginop.h"
#include "passwordfield.h"
#include "prompter.h"

#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace kiv {

Tf_ChangePassword::Tf_ChangePassword(Prompter &prompter, QWidget *parent) : QDialog(parent), m_prompter(prompter)
{
    setObjectName(QStringLiteral("f_ChangePassword"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    cxTextEdit1 = new QLineEdit(this);
    cxTextEdit1->setObjectName(QStringLiteral("cxTextEdit1"));
    cxTextEdit2 = new QLineEdit(this);
    cxTextEdit2->setObjectName(QStringLiteral("cxTextEdit2"));
    // Both fields get masking, the login's length limit, and the filter that handles Enter and
    // focus loss.
    for (QLineEdit *e : {cxTextEdit1, cxTextEdit2}) {
        makePasswordField(e);
        e->setMaxLength(LoginOperation::passwordMaxLength());
        e->setMinimumWidth(190);
        e->installEventFilter(this);
    }

    cxButton1 = new QPushButton(QStringLiteral("&Change Password"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    // Not auto-default; Enter in the fields is handled by eventFilter instead.
    cxButton1->setAutoDefault(false);
    connect(cxButton1, &QPushButton::clicked, this, &Tf_ChangePassword::accept);

    auto *hint = new QLabel(QStringLiteral("Be sure to remember your password"), this);
    hint->setObjectName(QStringLiteral("cxLabel3"));
    QFont f = hint->font();
    f.setItalic(true);
    hint->setFont(f);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    auto *l1 = new QLabel(QStringLiteral("New Password"), this);
    l1->setBuddy(cxTextEdit1);
    auto *l2 = new QLabel(QStringLiteral("Confirm Password"), this);
    l2->setBuddy(cxTextEdit2);
    grid->addWidget(l1, 0, 0);
    grid->addWidget(cxTextEdit1, 0, 1);
    grid->addWidget(l2, 1, 0);
    grid->addWidget(cxTextEdit2, 1, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(hint);
    bottom->addStretch();
    bottom->addWidget(cxButton1);

    auto *layout = addDialogPanel(this, QMargins(20, 16, 20, 14), 14, true);
    layout->addLayout(grid);
    layout->addLayout(bottom);

}

QString Tf_ChangePassword::mismatchText()
{
    return QStringLiteral("Confirm password does not match. Please enter again.");
}

void Tf_ChangePassword::clearFields()
{
    cxTextEdit1->clear();
    cxTextEdit2->clear();
}

QString Tf_ChangePassword::newPassword() const
{
    return cxTextEdit1->text();
}

void Tf_ChangePassword::applyButtonRule(Trigger trigger)
{
    const QString a = cxTextEdit1->text();
    const QString b = cxTextEdit2->text();
    // Both fields empty disables the button silently. Example: "abc" against "ab" disables it;
    // leaving the confirm field also shows the mismatch message, but leaving the new-password
    // field does not.
    if (a.isEmpty() && b.isEmpty()) {
        cxButton1->setEnabled(false);
    } else if (a != b) {
        cxButton1->setEnabled(false);
        if (trigger == Trigger::LeftConfirm)
            m_prompter.information(mismatchText());
    } else {
        cxButton1->setEnabled(true);
    }
}

void Tf_ChangePassword::accept()
{
    // Enter or a stale enabled button must not take a confirmation that no longer matches.
    const QString a = cxTextEdit1->text();
    // One empty field against a non-empty one is caught by the inequality, and two empty fields by
    // the first test. The rule then disables the button and, on a mismatch, shows the message.
    if ((a.isEmpty() && cxTextEdit2->text().isEmpty()) || a != cxTextEdit2->text()) {
        applyButtonRule(Trigger::LeftConfirm);
        return;
    }
    QDialog::accept();
}

void Tf_ChangePassword::showEvent(QShowEvent *event)
{
    // Centring, the rule and the focus run after the base showEvent, once the window has its
    // screen. With the fields cleared beforehand, the rule disables the button.
    QDialog::showEvent(event);
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    applyButtonRule(Trigger::Shown);
    cxTextEdit1->setFocus();
}

bool Tf_ChangePassword::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == cxTextEdit1 || watched == cxTextEdit2)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == cxTextEdit1)
                cxTextEdit2->setFocus(Qt::TabFocusReason);
            else
                accept();
            // Enter is consumed so the dialog's default-button handling never sees it.
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut && (watched == cxTextEdit1 || watched == cxTextEdit2)) {
        // Only a move to another control counts, not the window losing activation to a message.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // The mismatch message box takes activation, which would cause another focus-out and
        // another message. Those focus reasons are ignored, and so is focus lost while the dialog
        // is hidden.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && isVisible())
            applyButtonRule(watched == cxTextEdit2 ? Trigger::LeftConfirm : Trigger::LeftNewPassword);
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kiv
