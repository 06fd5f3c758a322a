/*
 * Builds the doctor's order dialog over the current row of the orders dataset and keeps its Save
 * button in step with the DoctorOrders rules. OrderMemo filters the order text as it is typed or
 * pasted: refused characters raise a balloon through the Prompter, and lower-case letters are
 * inserted as capitals. Tf_DoctorOrder binds each editor to a field of the orders dataset, then
 * wires every edit and every editor exit to manageui, which asks DoctorOrders whether the order
 * may be saved and why not. Each showing rebuilds the order types and sets which editors are
 * enabled before the rule first runs, and accept checks the rule again so Enter cannot get past
 * it.
 */
#include "fdoctororder.h"

#include "datamodule.h"
#include "prompter.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace kiv {

namespace {

// Shared by keyPressEvent and insertFromMimeData, so typed and pasted text give the same warning.
QString refusedCharactersText()
{
    return QStringLiteral("System cannot allow these special characters! [&&,<,") + QLatin1Char('"')
        + QStringLiteral(",']");
}

// Bold caption for the grid and the memo heading; the font is copied from the label, so only the
// weight changes.
QLabel *caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

// ---------------------------------------------------------------- OrderMemo

OrderMemo::OrderMemo(Prompter &prompter, QWidget *parent) : DbMemo(parent), m_prompter(prompter) {}

// The one set of refused characters, tested by both the typed path and the pasted path.
bool OrderMemo::isRefused(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('&') || c == QLatin1Char('\'') || c == QLatin1Char('<');
}

void OrderMemo::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    // Only a single printable character without Control or Meta counts as typed text, so
    // shortcuts, navigation keys and Enter fall through to DbMemo unchanged.
    const bool character = typed.size() == 1 && typed.at(0).isPrint()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
    // A read-only memo skips both filters, and the base class handles the key as usual.
    if (character && !isReadOnly()) {
        if (isRefused(typed.at(0))) {
            // Told beside the editor, not in a dialog that would take the physician's next key.
            m_prompter.balloon(this, refusedCharactersText());
            // Accepting and returning keeps the refused character out of the text entirely.
            event->accept();
            return;
        }
        // Compares the character with its capital form: 'a' differs from 'A', so 'A' is inserted
        // instead, while digits, punctuation and capitals match and go to the base editor.
        if (typed != typed.toUpper()) {
            insertPlainText(typed.toUpper());
            event->accept();
            return;
        }
    }
    DbMemo::keyPressEvent(event);
}

void OrderMemo::insertFromMimeData(const QMimeData *source)
{
    // A drop or paste without a text form, or into a read-only memo, inserts nothing.
    if (!source || !source->hasText() || isReadOnly())
        return;
    // Capitals are applied before filtering, so pasting 'a&b' inserts 'AB' and raises one warning.
    QString text = source->text().toUpper();
    bool refused = false;
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text) {
        if (isRefused(c))
            refused = true;
        else
            kept += c;
    }
    // One warning per paste, however many characters were removed; the remaining text is still
    // inserted.
    if (refused)
        m_prompter.balloon(this, refusedCharactersText());
    insertPlainText(kept);
}

// ---------------------------------------------------------------- Tf_DoctorOrder

Tf_DoctorOrder::Tf_DoctorOrder(DataModule &dm, DoctorOrders &orders, Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_orders(orders), m_prompter(prompter)
{
    setObjectName(QStringLiteral("f_DoctorOrder"));
    // The starting title; execute replaces it with the caption it is given.
    setWindowTitle(DoctorOrders::newCaption());
    // Every bound editor below edits this one dataset, so they all follow its current row.
    Dataset *q = &orders.orders();

    cxDBDateEdit1 = new DbDateEdit(this);
    cxDBDateEdit1->setObjectName(QStringLiteral("cxDBDateEdit1"));
    cxDBDateEdit1->bind(q, QStringLiteral("DATEORDERED"));
    cxDBDateEdit1->setMinimumWidth(130);

    cxDBLookupComboBox1 = new DbLookupCombo(this);
    cxDBLookupComboBox1->setObjectName(QStringLiteral("cxDBLookupComboBox1"));
    // The physician is chosen from brw_PFList by DRNAME and stored as its PHYSICIANSLISTID in
    // ORDERREQUESTEDBY.
    cxDBLookupComboBox1->setListSource(&dm.ds(QStringLiteral("brw_PFList")), QStringLiteral("PHYSICIANSLISTID"),
                                       QStringLiteral("DRNAME"));
    cxDBLookupComboBox1->bind(q, QStringLiteral("ORDERREQUESTEDBY"));

    cxDBCheckBox3 = new DbCheckBox(QStringLiteral("VALIDATE"), this);
    cxDBCheckBox3->setObjectName(QStringLiteral("cxDBCheckBox3"));
    cxDBCheckBox3->bind(q, QStringLiteral("VALIDATE"));
    QFont bold = cxDBCheckBox3->font();
    bold.setBold(true);
    cxDBCheckBox3->setFont(bold);

    cxDBDateEdit2 = new DbDateEdit(this);
    cxDBDateEdit2->setObjectName(QStringLiteral("cxDBDateEdit2"));
    cxDBDateEdit2->bind(q, QStringLiteral("ORDERVALIDATEDDATETIME"));
    cxDBDateEdit2->setMinimumWidth(130);

    cxDBLookupComboBox2 = new DbLookupCombo(this);
    cxDBLookupComboBox2->setObjectName(QStringLiteral("cxDBLookupComboBox2"));
    cxDBLookupComboBox2->setListSource(&dm.ds(QStringLiteral("tb_OrderType")), QStringLiteral("TYPE"),
                                       QStringLiteral("ORDER"));
    cxDBLookupComboBox2->bind(q, QStringLiteral("ORDERTYPE"));
    // The order type is only shown here; FormShow keeps it disabled while it enables the other
    // editors.
    cxDBLookupComboBox2->setEnabled(false);

    cxDBMemo1 = new OrderMemo(prompter, this);
    cxDBMemo1->setObjectName(QStringLiteral("cxDBMemo1"));
    cxDBMemo1->bind(q, QStringLiteral("DOCTORSORDER"));
    cxDBMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves the focus on to the next control instead of putting a tab character into the
    // order.
    cxDBMemo1->setTabChangesFocus(true);

    cxButton1 = new QPushButton(QStringLiteral("&Save"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    // As the default button, Save is also pressed by Enter, which reaches the overridden accept
    // and its rule check.
    cxButton1->setDefault(true);
    cxButton2 = new QPushButton(QStringLiteral("&Cancel"), this);
    cxButton2->setObjectName(QStringLiteral("cxButton2"));
    for (QPushButton *b : {cxButton1, cxButton2})
        b->setMinimumWidth(96);

    lblSaveHint = new QLabel(this);
    lblSaveHint->setObjectName(QStringLiteral("lblSaveHint"));
    lblSaveHint->setWordWrap(true);
    QPalette hintPal = lblSaveHint->palette();
    hintPal.setColor(QPalette::WindowText, QColor(0x8a, 0x1f, 0x11));
    lblSaveHint->setPalette(hintPal);

    // Layout: the order's facts in a grid, the text below, the buttons at the foot.
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    grid->addWidget(caption(QStringLiteral("DATE ORDERED"), this), 0, 0);
    grid->addWidget(cxDBDateEdit1, 0, 1);
    grid->addWidget(caption(QStringLiteral("ORDER TYPE"), this), 0, 3, Qt::AlignRight);
    grid->addWidget(cxDBLookupComboBox2, 0, 4);
    grid->addWidget(caption(QStringLiteral("REQUESTED BY"), this), 1, 0);
    // REQUESTED BY spans columns 1 to 4, giving the physician names the full width.
    grid->addWidget(cxDBLookupComboBox1, 1, 1, 1, 4);
    grid->addWidget(cxDBCheckBox3, 2, 0);
    grid->addWidget(cxDBDateEdit2, 2, 1);
    // Column 2 is an empty spacer that takes the extra width, pushing the ORDER TYPE caption and
    // combo to the right.
    grid->setColumnStretch(2, 1);
    grid->setColumnMinimumWidth(4, 170);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lblSaveHint, 1);
    buttons->addSpacing(12);
    buttons->addWidget(cxButton1);
    buttons->addWidget(cxButton2);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 12);
    layout->setSpacing(8);
    layout->addLayout(grid);
    layout->addSpacing(4);
    layout->addWidget(caption(QStringLiteral("DOCTORS ORDER :"), this));
    layout->addWidget(cxDBMemo1, 1);
    layout->addLayout(buttons);

    // Save goes to the overridden accept, which checks the rule; Cancel goes straight to
    // QDialog::reject.
    connect(cxButton1, &QPushButton::clicked, this, &Tf_DoctorOrder::accept);
    connect(cxButton2, &QPushButton::clicked, this, &QDialog::reject);

    // The Save rule follows every edit, and runs again when an editor is left.
    connect(cxDBMemo1->link(), &FieldLink::editingFinished, this, &Tf_DoctorOrder::cxDBMemo1Exit);
    // The memo's edits also refresh the empty-text border on every keystroke, not only when the
    // memo is left.
    connect(cxDBMemo1->link(), &FieldLink::edited, this, [this] {
        updateMemoBorder();
        manageui();
    });
    // The memo is left out of this loop because its own handlers also update the border.
    for (DbEditor *e : std::initializer_list<DbEditor *>{cxDBDateEdit1, cxDBDateEdit2, cxDBLookupComboBox1}) {
        connect(e->link(), &FieldLink::editingFinished, this, &Tf_DoctorOrder::manageui);
        connect(e->link(), &FieldLink::edited, this, &Tf_DoctorOrder::manageui);
    }
    connect(cxDBLookupComboBox1, &DbLookupCombo::closedUp, this, &Tf_DoctorOrder::manageui);
    // A change of VALIDATE is passed to DoctorOrders first, then the rule is read again.
    connect(cxDBCheckBox3->link(), &FieldLink::edited, this, &Tf_DoctorOrder::cxDBCheckBox3Click);

    resize(620, 440);
}

bool Tf_DoctorOrder::execute(const QString &caption)
{
    setWindowTitle(caption);
    // Centres the dialog on the primary screen's available area before exec; without a primary
    // screen the window keeps its position.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // True only after accept, which itself requires canSave.
    return exec() == QDialog::Accepted;
}

void Tf_DoctorOrder::showEvent(QShowEvent *event)
{
    // FormShow runs on every showing, so a reused dialog reads the editable state and the order
    // types again.
    QDialog::showEvent(event);
    FormShow();
}

void Tf_DoctorOrder::FormShow()
{
    raise();
    activateWindow();
    const Result r = m_orders.rebuildOrderTypes();
    // A failure to list the order types is reported, but the dialog still shows.
    if (!r)
        m_prompter.error(QStringLiteral("The order types could not be listed.\n\n") + r.message());
    // When the order is not editable, the date, physician, validation and Save controls are
    // disabled and the memo is locked, leaving Cancel as the way out.
    const bool editable = m_orders.editable();
    for (QWidget *w : std::initializer_list<QWidget *>{cxDBLookupComboBox1, cxDBCheckBox3, cxDBDateEdit1,
                                                       cxDBDateEdit2, cxButton1})
        w->setEnabled(editable);
    cxDBMemo1->setLocked(!editable);
    cxDBLookupComboBox2->setEnabled(false);
    updateMemoBorder();
    manageui();
    cxDBMemo1->setFocus();
}

void Tf_DoctorOrder::updateMemoBorder()
{
    // Whitespace alone counts as empty: a memo holding only spaces or line breaks stays flagged.
    cxDBMemo1->setFlagged(cxDBMemo1->toPlainText().trimmed().isEmpty());
}

void Tf_DoctorOrder::cxDBMemo1Exit()
{
    updateMemoBorder();
    manageui();
}

void Tf_DoctorOrder::manageui()
{
    // The enabled state and the hint both come from DoctorOrders; the dialog keeps no Save rule of
    // its own.
    cxButton1->setEnabled(m_orders.canSave());
    lblSaveHint->setText(m_orders.saveHint());
}

void Tf_DoctorOrder::cxDBCheckBox3Click()
{
    // validateClicked runs before the rule is read, so whatever it changes in the order counts.
    m_orders.validateClicked();
    manageui();
}

void Tf_DoctorOrder::accept()
{
    // Enter on the dialog, like the Save button, needs the rule to allow it.
    if (!m_orders.canSave()) {
        // Refreshes the button and the hint so the reason Save is refused is on screen.
        manageui();
        return;
    }
    QDialog::accept();
}

} // namespace kiv
