/*
 * Asks for the remarks that go with an unposting, in a fixed-size modal dialog. ask clears the
 * memo, runs the dialog and hands back the text only when the dialog closed accepted. The Unpost
 * button reaches accept, which warns through the prompter and keeps the dialog open when the text
 * is longer than UnpostOperation::remarksMaxLength. Close rejects. Every showing centres the
 * dialog on its screen and puts the cursor in the memo.
 */
#include "funpostremarks.h"

#include "dialogpanel.h"

#include "prompter.h"
#include "unpost.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace kiv {

Tf_UnpostRemarks::Tf_UnpostRemarks(DataModule &, Session &, Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_prompter(prompter)
{
    setObjectName(QStringLiteral("f_UnpostRemarks"));
    setWindowTitle(QStringLiteral("Remarks to Unpost"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(460, 300);

    cxLabel1 = new QLabel(QStringLiteral("Remarks to Unpost"), this);
    cxLabel1->setObjectName(QStringLiteral("cxLabel1"));
    QFont hf = cxLabel1->font();
    hf.setBold(true);
    // The heading is 15% larger than the dialog font; for example, 10 pt becomes 11.5 pt.
    hf.setPointSizeF(hf.pointSizeF() * 1.15);
    cxLabel1->setFont(hf);

    cxMemo1 = new QPlainTextEdit(this);
    cxMemo1->setObjectName(QStringLiteral("cxMemo1"));
    // Tab moves focus on to the buttons instead of typing a tab character into the remarks.
    cxMemo1->setTabChangesFocus(true);

    cxButton1 = new QPushButton(QStringLiteral("Unpost"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton2 = new QPushButton(QStringLiteral("Close"), this);
    cxButton2->setObjectName(QStringLiteral("cxButton2"));
    for (QPushButton *b : {cxButton1, cxButton2}) {
        // Focus does not make either button the dialog's default, so Enter does not press Unpost
        // or Close.
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
    }
    connect(cxButton1, &QPushButton::clicked, this, &Tf_UnpostRemarks::accept);
    connect(cxButton2, &QPushButton::clicked, this, &Tf_UnpostRemarks::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cxButton1);
    buttons->addWidget(cxButton2);

    auto *layout = addDialogPanel(this, QMargins(16, 12, 16, 12), 10, false);
    layout->addWidget(cxLabel1);
    // The memo takes all spare height between the heading and the buttons.
    layout->addWidget(cxMemo1, 1);
    layout->addLayout(buttons);

}

QString Tf_UnpostRemarks::remarks() const
{
    return cxMemo1->toPlainText();
}

bool Tf_UnpostRemarks::ask(const QString &title, QString *remarks)
{
    setWindowTitle(title);
    // Cleared on each call, so remarks from an earlier unposting never carry over.
    cxMemo1->clear();
    if (exec() != QDialog::Accepted)
        return false;
    // A null pointer is allowed when the caller only needs the yes or no.
    if (remarks)
        *remarks = cxMemo1->toPlainText();
    return true;
}

void Tf_UnpostRemarks::accept()
{
    // The length is counted in QString units, which are UTF-16 code units of the plain text.
    const int len = cxMemo1->toPlainText().size();
    // For example, if the limit were 500 and 520 characters were typed, the message names both
    // numbers and the dialog stays open with the text kept, so it can be trimmed.
    if (len > UnpostOperation::remarksMaxLength()) {
        m_prompter.warning(QStringLiteral("The remarks may have at most %1 characters (%2 were entered). "
                                          "Please shorten them.")
                               .arg(UnpostOperation::remarksMaxLength())
                               .arg(len));
        cxMemo1->setFocus();
        return;
    }
    QDialog::accept();
}

void Tf_UnpostRemarks::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    cxMemo1->setFocus();
}

} // namespace kiv
