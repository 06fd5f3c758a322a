/*
 * Builds the "Update Logs" dialog. It has a title with a date line and an UPDATE button, a first
 * notes area under a heading the caller can change, and a second section with its own notes area.
 * The caller's height decides whether the second section shows: setHeight sets the fixed size,
 * then placeSections hides the section below fullHeight, and resizeEvent repeats that check. The
 * date line and the update action come from two caller-supplied functions, read each time the
 * dialog is shown or the button is pressed.
 */
#include "fchangelogs.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace kiv {

namespace {

// The notes are for display only: they cannot be edited, focused or selected, so keyboard focus
// never lands in them.
QPlainTextEdit *notesArea(const char *name, QWidget *parent)
{
    auto *memo = new QPlainTextEdit(parent);
    memo->setObjectName(QLatin1String(name));
    memo->setReadOnly(true);
    memo->setFocusPolicy(Qt::NoFocus);
    memo->setTextInteractionFlags(Qt::NoTextInteraction);
    return memo;
}

// A decorative icon and a bold heading.
QWidget *heading(QLabel *label, QStyle::StandardPixmap icon, QWidget *parent)
{
    // addWidget reparents the label into the row. The label takes the spare width, while the
    // 16-pixel icon keeps its size.
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto *pic = new QLabel(row);
    pic->setPixmap(QApplication::style()->standardIcon(icon).pixmap(16, 16));
    h->addWidget(pic);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    h->addWidget(label, 1);
    return row;
}

} // namespace

Tf_ChangeLogs::Tf_ChangeLogs(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_ChangeLogs"));
    setWindowTitle(QStringLiteral("Update Logs"));
    setModal(true);

    cxLabel1 = new QLabel(QStringLiteral("KIV CF4 Template V1.02"), this);
    cxLabel1->setObjectName(QStringLiteral("cxLabel1"));
    QFont big = cxLabel1->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    cxLabel1->setFont(big);
    cxLabel2 = new QLabel(this);
    cxLabel2->setObjectName(QStringLiteral("cxLabel2"));
    cxButton1 = new QPushButton(QStringLiteral("UPDATE"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    // Not auto-default, so pressing Enter in the dialog does not start an update.
    cxButton1->setAutoDefault(false);

    auto *titles = new QVBoxLayout;
    titles->addWidget(cxLabel1);
    titles->addWidget(cxLabel2);
    auto *top = new QHBoxLayout;
    top->addLayout(titles, 1);
    top->addWidget(cxButton1, 0, Qt::AlignTop | Qt::AlignRight);

    cxLabel3 = new QLabel(QStringLiteral("Bug Fixes"), this);
    cxLabel3->setObjectName(QStringLiteral("cxLabel3"));
    cxMemo1 = notesArea("cxMemo1", this);

    secondSection = new QWidget(this);
    secondSection->setObjectName(QStringLiteral("secondSection"));
    auto *second = new QVBoxLayout(secondSection);
    second->setContentsMargins(0, 0, 0, 0);
    auto *whatsNew = new QLabel(QStringLiteral("What's New"), secondSection);
    whatsNew->setObjectName(QStringLiteral("cxLabel4"));
    second->addWidget(heading(whatsNew, QStyle::SP_FileDialogInfoView, secondSection));
    cxMemo2 = notesArea("cxMemo2", secondSection);
    second->addWidget(cxMemo2, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(heading(cxLabel3, QStyle::SP_MessageBoxInformation, this));
    layout->addWidget(cxMemo1, 1);
    layout->addWidget(secondSection, 1);

    // The dialog closes only when onUpdate is set and returns true. A false result, or no function
    // at all, leaves it open.
    connect(cxButton1, &QPushButton::clicked, this, [this] {
        if (onUpdate && onUpdate())
            accept();
    });
    // Called after secondSection exists, because placeSections reads it. The dialog starts at full
    // height with both sections.
    setHeight(fullHeight);
}

void Tf_ChangeLogs::setHeight(int height)
{
    setFixedSize(fixedWidth, height);
    // Called here as well as from resizeEvent, so the section's visibility is right before the
    // first showing. smallHeight, 245, is below 420, so the second section hides.
    placeSections();
}

void Tf_ChangeLogs::setFirstHeading(const QString &text)
{
    cxLabel3->setText(text);
}

void Tf_ChangeLogs::setTexts(const QString &first, const QString &second)
{
    cxMemo1->setPlainText(first);
    cxMemo2->setPlainText(second);
}

QString Tf_ChangeLogs::dateLineText(const QDateTime &date)
{
    // The English locale keeps month names and AM/PM in English whatever the system locale is. AP
    // makes hh a 12-hour value, so 14:07 shows as 02:07 PM.
    return QLocale(QLocale::English).toString(date, QStringLiteral("MMMM dd, yyyy hh:mm AP"));
}

void Tf_ChangeLogs::placeSections()
{
    // The second section has room only at the full height.
    secondSection->setVisible(height() >= fullHeight);
}

void Tf_ChangeLogs::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    placeSections();
}

void Tf_ChangeLogs::showEvent(QShowEvent *event)
{
    setWindowTitle(QStringLiteral("Update Logs"));
    // The date is asked for again on every showing. Without exactDate, an invalid date is
    // formatted.
    cxLabel2->setText(dateLineText(exactDate ? exactDate() : QDateTime()));
    // Centred on the desktop.
    if (QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

} // namespace kiv
