/*
 * Edits the account on the current row of the qry_User dataset in a modal credentials dialog. Each
 * editor's user-change signal writes its value straight into that row through write(), which does
 * nothing while loadFromRow() is filling the widgets. showEvent reloads every widget from the row
 * each time the dialog opens, then centres it on its screen. Save runs the optional validator
 * before accept() and Close calls reject(). Posting or dropping the row is left to the caller. The
 * stored password never enters a widget: when the password field is empty, the value saved at load
 * time is written back instead.
 */
#include "fusertemp.h"

#include "dialogpanel.h"

#include "datamodule.h"
#include "passwordfield.h"
#include "prompter.h"
#include "usersop.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

namespace kiv {

namespace {
// Name under which DataModule hands out the dataset whose current row this dialog reads and
// writes.
const QString kUsers = QStringLiteral("qry_User");

// Text typed into the field appears in capitals.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Rewrites the text in place and always answers Acceptable, so no keystroke is refused; only
    // the case changes, and the cursor position argument is left as it is.
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

// Draws the eye at 32×32 on a transparent pixmap. Two quadratic curves from (3,16) to (29,16),
// with control points at y=3 and y=29, make the lid outline, and a filled circle of radius 5 at
// the centre makes the pupil.
QIcon eyeIcon()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath lid;
    lid.moveTo(3, 16);
    lid.quadTo(16, 3, 29, 16);
    lid.quadTo(16, 29, 3, 16);
    p.setPen(QPen(QColor(0x44, 0x44, 0x44), 2.4));
    p.drawPath(lid);
    p.setBrush(QColor(0x44, 0x44, 0x44));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(16, 16), 5, 5);
    return QIcon(pm);
}
} // namespace

// The session argument is not kept; only the data module and the prompter are used later.
Tf_UserTemp::Tf_UserTemp(DataModule &dm, Session &, Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_prompter(prompter)
{
    setObjectName(QStringLiteral("f_UserTemp"));
    setWindowTitle(QStringLiteral("Credentials"));
    // Only the title and close-button hints are given, so the window has no minimise or maximise
    // buttons.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    // The maximum length comes from UsersOperation's column limits. The upper-case validator is
    // parented to its editor, so it is deleted with it.
    auto edit = [this](const char *name, int maxLength, bool capitals) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(maxLength);
        if (capitals)
            e->setValidator(new UpperCaseValidator(e));
        return e;
    };
    cxDBTextEdit1 = edit("cxDBTextEdit1", UsersOperation::loginNameMaxLength(), true);
    cxDBTextEdit2 = edit("cxDBTextEdit2", UsersOperation::passwordMaxLength(), false);
    cxDBTextEdit3 = edit("cxDBTextEdit3", UsersOperation::nameMaxLength(), true);
    makePasswordField(cxDBTextEdit2);
    cxDBTextEdit1->setMinimumWidth(150);
    cxDBTextEdit3->setMinimumWidth(300);

    cxButton1 = new QToolButton(this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton1->setIcon(eyeIcon());
    cxButton1->setCheckable(true);
    cxButton1->setToolTip(QStringLiteral("Show or hide the password you are typing"));
    // Clicking the eye leaves keyboard focus in the password editor, and Tab skips the button.
    cxButton1->setFocusPolicy(Qt::NoFocus);

    cxDBLookupComboBox1 = new QComboBox(this);
    cxDBLookupComboBox1->setObjectName(QStringLiteral("cxDBLookupComboBox1"));
    cxDBLookupComboBox1->setMinimumWidth(300);
    cxDBLookupComboBox1->setMaxVisibleItems(15);

    cxDBCheckBox2 = new QCheckBox(QStringLiteral("Post Record"), this);
    cxDBCheckBox2->setObjectName(QStringLiteral("cxDBCheckBox2"));
    cxDBCheckBox1 = new QCheckBox(QStringLiteral("Pharmacy Access"), this);
    cxDBCheckBox1->setObjectName(QStringLiteral("cxDBCheckBox1"));

    cxButton2 = new QPushButton(QStringLiteral("&Close"), this);
    cxButton2->setObjectName(QStringLiteral("cxButton2"));
    cxButton3 = new QPushButton(QStringLiteral("&Save"), this);
    cxButton3->setObjectName(QStringLiteral("cxButton3"));
    // With auto-default off on both buttons, and no default set, pressing Enter in an editor
    // clicks neither Save nor Close.
    for (QPushButton *b : {cxButton2, cxButton3}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
    }

    // Each editor writes to the row as the user changes it.
    connect(cxDBTextEdit1, &QLineEdit::textEdited, this,
            [this](const QString &t) { write(QStringLiteral("LOGINNAME"), t); });
    connect(cxDBTextEdit3, &QLineEdit::textEdited, this, [this](const QString &t) { write(QStringLiteral("NAME"), t); });
    // textEdited fires only on typing, not on setText. Erasing everything that was typed writes
    // back the password read at load time, so an empty field never stores an empty password.
    connect(cxDBTextEdit2, &QLineEdit::textEdited, this, [this](const QString &t) {
        write(QStringLiteral("LOGINPASSWORD"), t.isEmpty() ? m_passwordBefore : QVariant(t));
    });
    // activated fires only on a user's choice, not on setCurrentIndex. The blank first entry
    // writes a null value, and any other entry writes its physician ID.
    connect(cxDBLookupComboBox1, &QComboBox::activated, this,
            [this](int index) { write(QStringLiteral("PFID"), cxDBLookupComboBox1->itemData(index)); });
    // clicked, unlike toggled, is not emitted by setChecked in loadFromRow. The flag is stored as
    // "Y" or "N".
    connect(cxDBCheckBox2, &QCheckBox::clicked, this,
            [this](bool on) { write(QStringLiteral("UNPOSTKIV"), on ? QStringLiteral("Y") : QStringLiteral("N")); });
    connect(cxDBCheckBox1, &QCheckBox::clicked, this, [this](bool on) {
        write(QStringLiteral("PHARMACYACCESS"), on ? QStringLiteral("Y") : QStringLiteral("N"));
    });
    connect(cxButton1, &QToolButton::clicked, this, &Tf_UserTemp::cxButton1Click);
    connect(cxButton2, &QPushButton::clicked, this, &Tf_UserTemp::cxButton2Click);
    connect(cxButton3, &QPushButton::clicked, this, &Tf_UserTemp::cxButton3Click);

    auto label = [this](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    grid->addWidget(label(QStringLiteral("Username :"), cxDBTextEdit1), 0, 0);
    grid->addWidget(cxDBTextEdit1, 0, 1, Qt::AlignLeft);
    grid->addWidget(label(QStringLiteral("Password  :"), cxDBTextEdit2), 1, 0);
    auto *passwordRow = new QHBoxLayout;
    passwordRow->setSpacing(4);
    passwordRow->addWidget(cxDBTextEdit2);
    passwordRow->addWidget(cxButton1);
    passwordRow->addStretch();
    // The password field, the 4-pixel spacing and the eye button together take 150 pixels, the
    // fixed width of the username field. With a button 26 pixels wide, for example, the field gets
    // 120.
    cxDBTextEdit2->setFixedWidth(150 - 4 - cxButton1->sizeHint().width());
    grid->addLayout(passwordRow, 1, 1);
    grid->addWidget(label(QStringLiteral("Name        :"), cxDBTextEdit3), 2, 0);
    grid->addWidget(cxDBTextEdit3, 2, 1);
    grid->addWidget(label(QStringLiteral("Physician :"), cxDBLookupComboBox1), 3, 0);
    grid->addWidget(cxDBLookupComboBox1, 3, 1);
    auto *rights = new QHBoxLayout;
    rights->setSpacing(24);
    rights->addWidget(cxDBCheckBox2);
    rights->addWidget(cxDBCheckBox1);
    rights->addStretch();
    grid->addLayout(rights, 4, 1);
    cxDBTextEdit1->setFixedWidth(150);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cxButton3);
    buttons->addWidget(cxButton2);

    auto *layout = addDialogPanel(this, QMargins(20, 16, 20, 14), 16, true);
    layout->addLayout(grid);
    layout->addLayout(buttons);

}

// The dataset is looked up through DataModule on each call rather than held by the dialog.
Dataset &Tf_UserTemp::row() const
{
    return m_dm.ds(kUsers);
}

// A value that setValue rejects is reported through the prompter. The widget still shows what was
// typed.
void Tf_UserTemp::write(const QString &field, const QVariant &value)
{
    if (m_loading)
        return;
    Result r = row().setValue(field, value);
    if (!r)
        m_prompter.error(r.message());
}

// The password field's echo mode is the only record of whether the typed text is visible.
bool Tf_UserTemp::passwordRevealed() const
{
    return cxDBTextEdit2->echoMode() == QLineEdit::Normal;
}

// The m_loading flag blocks write() until every widget is filled. A row in the Insert state counts
// as a new account.
void Tf_UserTemp::loadFromRow()
{
    m_loading = true;
    Dataset &u = row();
    const bool adding = u.state() == DatasetState::Insert;
    cxDBTextEdit1->setText(u.asString(QStringLiteral("LOGINNAME")).toUpper());
    cxDBTextEdit3->setText(u.asString(QStringLiteral("NAME")).toUpper());
    // The stored password stays out of every widget.
    m_passwordBefore = u.value(QStringLiteral("LOGINPASSWORD"));
    cxDBTextEdit2->clear();
    // An existing account gets the "(unchanged)" hint and tooltip. A new one has no stored
    // password to keep, so both stay empty.
    cxDBTextEdit2->setPlaceholderText(adding ? QString() : QStringLiteral("(unchanged)"));
    cxDBTextEdit2->setToolTip(adding ? QString()
                                     : QStringLiteral("Leave empty to keep the current password; type to replace it."));
    makePasswordField(cxDBTextEdit2);
    // Each showing starts with the eye button unchecked.
    cxButton1->setChecked(false);

    // The list is rebuilt on every load. Its first entry is blank, with null data, and stands for
    // no physician.
    cxDBLookupComboBox1->clear();
    cxDBLookupComboBox1->addItem(QString(), QVariant());
    Dataset &doctors = m_dm.ds(QStringLiteral("brw_Physicians"));
    // When brw_Physicians is not open, only the blank entry is offered.
    if (doctors.isOpen())
        for (int i = 0; i < doctors.recordCount(); ++i)
            cxDBLookupComboBox1->addItem(doctors.rowValue(i, QStringLiteral("NAME")).toString().toUpper(),
                                         doctors.rowValue(i, QStringLiteral("ID")));
    const QVariant pfid = u.value(QStringLiteral("PFID"));
    // A null PFID and a PFID of 0 both select the blank entry.
    if (pfid.isNull() || pfid.toLongLong() == 0) {
        cxDBLookupComboBox1->setCurrentIndex(0);
    } else {
        // The search starts at 1 to skip the blank entry. If nothing matches, found stays -1, and
        // setCurrentIndex(-1) leaves the combo with no selection.
        int found = -1;
        for (int i = 1; i < cxDBLookupComboBox1->count() && found < 0; ++i)
            if (cxDBLookupComboBox1->itemData(i).toLongLong() == pfid.toLongLong())
                found = i;
        cxDBLookupComboBox1->setCurrentIndex(found); // a physician not in the list shows blank
    }

    // Only an exact "Y" checks a box. An empty or null value leaves it unchecked.
    cxDBCheckBox2->setChecked(u.asString(QStringLiteral("UNPOSTKIV")) == QLatin1String("Y"));
    cxDBCheckBox1->setChecked(u.asString(QStringLiteral("PHARMACYACCESS")) == QLatin1String("Y"));
    m_loading = false;
}

// The echo mode flips first, and the button's checked state is then set from the new mode. For
// example, after a click that reveals the password, the mode is Normal, so the button ends up
// checked, whatever its own toggle did.
void Tf_UserTemp::cxButton1Click()
{
    cxDBTextEdit2->setEchoMode(passwordRevealed() ? QLineEdit::Password : QLineEdit::Normal);
    cxButton1->setChecked(passwordRevealed());
}

void Tf_UserTemp::cxButton2Click()
{
    reject();
}

void Tf_UserTemp::cxButton3Click()
{
    // Without a validator, Save accepts at once. When the validator returns false, the dialog
    // stays open with every widget as it was.
    if (m_validator && !m_validator())
        return;
    accept();
}

void Tf_UserTemp::showEvent(QShowEvent *event)
{
    // The widgets are filled before the base show, so the first paint already shows the row's
    // values. Centring comes after the show, because the dialog's screen and size are settled by
    // then.
    loadFromRow();
    QDialog::showEvent(event);
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    cxDBTextEdit1->setFocus();
}

} // namespace kiv
