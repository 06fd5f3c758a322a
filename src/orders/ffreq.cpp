/*
 * Builds the small naming dialog used to add one entry to a list, and the frequency dialog derived
 * from it. NameEntryDialog binds one text editor to the NAME field of the dataset it is given by
 * name, lays out Save and Cancel, and fixes its own size to that layout. Each showing centres it
 * on the primary screen and gives the field the focus. Tf_Freq only chooses the qry_Freq dataset,
 * the title and a length limit.
 */
#include "ffreq.h"

#include "datamodule.h"
#include "dbeditors.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace kiv {

NameEntryDialog::NameEntryDialog(DataModule &dm, const QString &dataset, const QString &objectName,
                                 const QString &title, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(title);
    setModal(true);
    // A title bar without the system buttons; together with the fixed size constraint below, the
    // dialog cannot be resized.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);

    auto *label = new QLabel(QStringLiteral("Description:"), this);
    cxDBTextEdit1 = new DbTextEdit(&dm.ds(dataset), QStringLiteral("NAME"), this);
    cxDBTextEdit1->setObjectName(QStringLiteral("cxDBTextEdit1"));
    cxDBTextEdit1->setMinimumWidth(280);
    label->setBuddy(cxDBTextEdit1);

    cxButton1 = new QPushButton(QStringLiteral("&Save"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton1->setDefault(true);
    cxButton2 = new QPushButton(QStringLiteral("&Cancel"), this);
    cxButton2->setObjectName(QStringLiteral("cxButton2"));
    // Save and Cancel only set the dialog's result; nothing in this class writes or cancels the
    // bound row.
    connect(cxButton1, &QPushButton::clicked, this, &QDialog::accept);
    connect(cxButton2, &QPushButton::clicked, this, &QDialog::reject);

    auto *field = new QHBoxLayout;
    field->addWidget(label);
    field->addWidget(cxDBTextEdit1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cxButton1);
    buttons->addWidget(cxButton2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(field);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // SetFixedSize pins the dialog to its layout's size hint.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void NameEntryDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // The frame geometry is read after the base showEvent, so the centring includes the window
        // frame.
        QRect r = frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
    cxDBTextEdit1->setFocus(Qt::OtherFocusReason);
}

Tf_Freq::Tf_Freq(DataModule &dm, QWidget *parent)
    : NameEntryDialog(dm, QStringLiteral("qry_Freq"), QStringLiteral("f_Freq"), QStringLiteral("Add Frequency"), parent)
{
    cxDBTextEdit1->setLimit(30); // a frequency's description is short, though the column holds more
}

} // namespace kiv
