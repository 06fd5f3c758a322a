/*
 * Builds the "Drugs and Medicines" dialog, which adds lines to a medicine record and, when needed,
 * new medicines to the library. The bound editors all write to the qry_Drugs entry row. Preparing,
 * picking, storing and naming are done by m_entry, while the dialog fills lists, reports each
 * Result through the Prompter and enables controls. AddMedsExecute prepares the entry, fills the
 * five read-only code lists from their brw_ datasets, shows the codes of the current pick and runs
 * the dialog modally. The new-medicine panel switches between choosing a drug and typing a
 * description, and Close, Escape or the window's closing all drop the entry through reject.
 */
#include "fmeds.h"

#include "datamodule.h"
#include "dbeditors.h"
#include "ffreq.h"
#include "froute.h"
#include "prompter.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kiv {

namespace {

// Turns Latin-1 literals into QString; every text passed to it in this file is plain ASCII.
QString S(const char *text)
{
    return QString::fromLatin1(text);
}

// A whole-number spinner bound to a field.
class DbSpinEdit : public QSpinBox, public DbEditor {
public:
    explicit DbSpinEdit(QWidget *parent) : QSpinBox(parent), DbEditor(this)
    {
        // Each value change is written to the field unless the link is itself reading the field
        // into the spinner, which would otherwise write the read value straight back.
        connect(this, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
            if (!link()->isReading())
                (void)link()->write(v);
        });
    }

protected:
    void readField() override
    {
        const QVariant v = link()->value();
        // A null field shows the minimum, 1 with the range set below; a stored 2.6 is rounded to
        // 3.
        const int n = v.isNull() ? minimum() : qRound(v.toDouble());
        // setValue only on a real change, so reading the same number emits no valueChanged.
        if (n != value())
            setValue(n);
    }
    void applyLocked(bool locked) override { setReadOnly(locked); }
};

// The key filter of the new medicine's description: a double quote, "&", "'" and "<" are refused
// with a balloon at the editor; pasted text holding them is refused as a whole.
class DisallowKeys : public QObject {
public:
    // Parented to the editor, so the filter lives as long as it does; the validator covers text
    // that arrives without key presses, such as a paste.
    DisallowKeys(QLineEdit *editor, Prompter &prompter) : QObject(editor), m_prompter(prompter)
    {
        editor->installEventFilter(this);
        editor->setValidator(new Validator(editor));
    }
    static bool refused(QChar c)
    {
        return c == QLatin1Char('"') || c == QLatin1Char('&') || c == QLatin1Char('\'') || c == QLatin1Char('<');
    }
    static QString warningText() { return S("System cannot allow these special characters! [&&,<,\",']"); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const QString text = static_cast<QKeyEvent *>(event)->text();
            // Only single-character key texts are checked; returning true consumes the event, so
            // the character never reaches the editor.
            if (text.size() == 1 && refused(text.at(0))) {
                // Told beside the editor, not in a dialog that would take the next key.
                m_prompter.balloon(qobject_cast<QWidget *>(watched), warningText());
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    class Validator : public QValidator {
    public:
        using QValidator::QValidator;
        // Any refused character anywhere makes the whole input Invalid, so QLineEdit rejects the
        // change and keeps its previous text: pasting 'A&B' inserts nothing.
        State validate(QString &input, int &) const override
        {
            for (QChar c : input)
                if (refused(c))
                    return Invalid;
            return Acceptable;
        }
    };
    Prompter &m_prompter;
};

// Right-aligned caption for the left column of the form.
QLabel *caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QPushButton *plusButton(const char *name, const QString &tip, QWidget *parent)
{
    auto *b = new QPushButton(S("+"), parent);
    b->setObjectName(S(name));
    b->setToolTip(tip);
    b->setFixedWidth(28);
    // With autoDefault off, a focused plus button does not become the target of Enter.
    b->setAutoDefault(false);
    return b;
}

} // namespace

Tf_Meds::Tf_Meds(DataModule &dm, Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_prompter(prompter), m_entry(dm, prompter)
{
    setObjectName(S("f_Meds"));
    setWindowTitle(S("Drugs and Medicines"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    // Every bound editor below writes to this entry row.
    Dataset *entry = &dm.ds(S("qry_Drugs"));

    cxDBLookupComboBox1 = new DbLookupCombo(this);
    cxDBLookupComboBox1->setObjectName(S("cxDBLookupComboBox1"));
    cxDBLookupComboBox1->setListSource(&dm.ds(S("brw_Medicine")), S("DRUGCODE"), S("DRUGDESCRIPTION"));
    cxDBLookupComboBox1->bind(entry, S("DRUGCODE"));
    cxDBLookupComboBox1->setFlagged(true);
    // The pop-up list is wider than the combo, so long drug descriptions can be read.
    cxDBLookupComboBox1->view()->setMinimumWidth(700);
    cxDBLookupComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cxDBLookupComboBox1->setMinimumContentsLength(40);
    connect(cxDBLookupComboBox1, &DbLookupCombo::closedUp, this, &Tf_Meds::cxDBLookupComboBox1PropertiesCloseUp);

    cxDBLookupComboBox4 = new DbLookupCombo(this);
    cxDBLookupComboBox4->setObjectName(S("cxDBLookupComboBox4"));
    // GENERICDESCRIPTION is both key and text, so GENERIC stores the description itself; the combo
    // is disabled and only shows the value.
    cxDBLookupComboBox4->setListSource(&dm.ds(S("brw_Generic")), S("GENERICDESCRIPTION"), S("GENERICDESCRIPTION"));
    cxDBLookupComboBox4->bind(entry, S("GENERIC"));
    cxDBLookupComboBox4->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cxDBLookupComboBox4->setEnabled(false);

    // The five code lists are plain, disabled combos: showCodes sets them from the entry's library
    // codes, and they are not edited here.
    auto list = [this](const char *name) {
        auto *c = new QComboBox(this);
        c->setObjectName(S(name));
        c->setEnabled(false);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(8);
        return c;
    };
    cbSalt = list("cbSalt");
    cbStrength = list("cbStrength");
    cbForm = list("cbForm");
    cbUnit = list("cbUnit");
    cbPackage = list("cbPackage");

    auto *spin = new DbSpinEdit(this);
    // The range starts at 1, so a null QTY reads as 1.
    spin->setRange(1, 99999);
    spin->bind(entry, S("QTY"));
    spin->setFlagged(true);
    cxDBSpinEdit1 = spin;
    cxDBSpinEdit1->setObjectName(S("cxDBSpinEdit1"));
    cxDBSpinEdit1->setMinimumWidth(90);

    // Frequency and route pick a NAME from their list and store that NAME in the entry field.
    auto names = [this, entry](const char *name, const char *listName, const char *field) {
        auto *c = new DbLookupCombo(this);
        c->setObjectName(S(name));
        c->setListSource(&m_dm.ds(S(listName)), S("NAME"), S("NAME"));
        c->bind(entry, S(field));
        c->setFlagged(true);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(14);
        return c;
    };
    cxDBLookupComboBox2 = names("cxDBLookupComboBox2", "brw_Frequency", "FREQNAME");
    cxDBLookupComboBox3 = names("cxDBLookupComboBox3", "brw_Route", "ROUTENAME");
    btnAddFreq = plusButton("btnAddFreq", S("Add Frequency"), this);
    btnAddRoute = plusButton("btnAddRoute", S("Add Route"), this);
    connect(btnAddFreq, &QPushButton::clicked, this, &Tf_Meds::AddFreqExecute);
    connect(btnAddRoute, &QPushButton::clicked, this, &Tf_Meds::AddRouteExecute);

    cxDBTextEdit1 = new DbTextEdit(entry, S("COST"), this);
    cxDBTextEdit1->setObjectName(S("cxDBTextEdit1"));
    // Cost takes 0 to 999999999 with at most 2 decimals, in the C locale so the decimal separator
    // is a point whatever the system locale.
    auto *money = new QDoubleValidator(0, 999999999, 2, cxDBTextEdit1);
    money->setNotation(QDoubleValidator::StandardNotation);
    money->setLocale(QLocale::c());
    cxDBTextEdit1->setValidator(money);
    cxDBTextEdit1->setFlagged(true);
    cxDBTextEdit1->setMaximumWidth(140);

    // The new library medicine.
    cxTextEdit1 = new QLineEdit(this);
    cxTextEdit1->setObjectName(S("cxTextEdit1"));
    cxTextEdit1->setToolTip(
        S("Description should be encoded in the ff. order: Generic/Salt/Strength/Form/Unit/Package"));
    cxTextEdit1->setPlaceholderText(S("Generic/Salt/Strength/Form/Unit/Package"));
    cxTextEdit1->setMaxLength(255);
    cxTextEdit1->setStyleSheet(S("QLineEdit { border: 2px solid #d40000; padding: 1px; }"));
    // The filter is owned by the editor, so no pointer to it is kept.
    new DisallowKeys(cxTextEdit1, m_prompter);
    // Captions that say what each button saves; "&Close" is the one way out of the dialog (the
    // new-medicine entry is discarded with its own button, shown only while it is open).
    btnAdd = new QPushButton(S("&New Library Medicine"), this);
    btnAdd->setObjectName(S("btnAdd"));
    btnSaveGeneric = new QPushButton(S("Save to &Library"), this);
    btnSaveGeneric->setObjectName(S("btnSaveGeneric"));
    cxButton5 = new QPushButton(S("&Discard"), this);
    cxButton5->setObjectName(S("cxButton5"));
    // None of the panel buttons is autoDefault, so Enter in an editor does not press them; the
    // record buttons below are set the same way.
    for (QPushButton *b : {btnAdd, btnSaveGeneric, cxButton5})
        b->setAutoDefault(false);
    connect(btnAdd, &QPushButton::clicked, this, &Tf_Meds::btnAddClick);
    connect(btnSaveGeneric, &QPushButton::clicked, this, &Tf_Meds::btnSaveGenericClick);
    connect(cxButton5, &QPushButton::clicked, this, &Tf_Meds::cxButton5Click);

    cxButton1 = new QPushButton(S("&Save to Medicine Record"), this);
    cxButton1->setObjectName(S("cxButton1"));
    cxButton2 = new QPushButton(S("&Close"), this);
    cxButton2->setObjectName(S("cxButton2"));
    for (QPushButton *b : {cxButton1, cxButton2}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
    }
    connect(cxButton1, &QPushButton::clicked, this, &Tf_Meds::cxButton1Click);
    connect(cxButton2, &QPushButton::clicked, this, &Tf_Meds::cxButton2Click);

    // Layout: captions on the left, editors on the right.
    auto *form = new QGridLayout;
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(6);
    int row = 0;
    // Each call adds one caption and one row of widgets; stretch gives each widget's factor,
    // defaulting to 1, so {1,0,1,0} lets the two combos share the width while the plus buttons
    // keep their fixed size.
    auto line = [&](const QString &text, const QList<QWidget *> &widgets, const QList<int> &stretch = {}) {
        form->addWidget(caption(text, this), row, 0);
        auto *h = new QHBoxLayout;
        h->setSpacing(6);
        for (int i = 0; i < widgets.size(); ++i)
            h->addWidget(widgets[i], stretch.value(i, 1));
        form->addLayout(h, row, 1);
        ++row;
    };
    line(S("Drug Description :"), {cxDBLookupComboBox1});
    line(S("Generic:"), {cxDBLookupComboBox4});
    line(S("Salt | Strength | Form:"), {cbSalt, cbStrength, cbForm});
    line(S("Unit | Package:"), {cbUnit, cbPackage});
    // The spinner is wrapped with a trailing stretch so it keeps its width instead of filling the
    // row; the cost editor below is wrapped the same way.
    auto *qtyLine = new QWidget(this);
    {
        auto *h = new QHBoxLayout(qtyLine);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(cxDBSpinEdit1);
        h->addStretch(1);
    }
    line(S("Qty. :"), {qtyLine});
    line(S("Frequency | Route"), {cxDBLookupComboBox2, btnAddFreq, cxDBLookupComboBox3, btnAddRoute}, {1, 0, 1, 0});
    auto *costLine = new QWidget(this);
    {
        auto *h = new QHBoxLayout(costLine);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(cxDBTextEdit1);
        h->addStretch(1);
    }
    line(S("Cost: (Php)"), {costLine});
    form->setColumnStretch(1, 1);

    auto *panel = new QGroupBox(S("New medicine (not in the library)"), this);
    panel->setObjectName(S("grpNewMedicine"));
    auto *p = new QHBoxLayout(panel);
    p->addWidget(cxTextEdit1, 1);
    p->addWidget(btnAdd);
    p->addWidget(btnSaveGeneric);
    p->addWidget(cxButton5);

    lblStored = new QLabel(this);
    lblStored->setObjectName(S("lblStored"));
    lblStored->setWordWrap(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lblStored, 1);
    buttons->addWidget(cxButton1);
    buttons->addWidget(cxButton2);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addSpacing(4);
    layout->addWidget(panel);
    layout->addSpacing(4);
    layout->addLayout(buttons);
    setMinimumWidth(640);
    // The panel starts closed: description and Save to Library disabled, Save to Library and
    // Discard hidden.
    newMedicinePanel(false);
}

void Tf_Meds::setContext(qint64 hospitalRecordId, qint64 userId, ProgressReporter *progress)
{
    // Passes the record, the user and the progress reporter on to m_entry; the dialog keeps none
    // of them itself.
    m_entry.setProgress(progress);
    m_entry.hospitalRecordId = hospitalRecordId;
    m_entry.userId = userId;
}

void Tf_Meds::setNameDialogs(Tf_Freq *freq, Tf_Route *route)
{
    // Optional shared dialogs; when left null, AddFreqExecute and AddRouteExecute create their own
    // on first use.
    m_freq = freq;
    m_route = route;
}

void Tf_Meds::fillList(QComboBox *combo, const char *dataset, const char *codeField, const char *textField)
{
    combo->clear();
    const Dataset &list = m_dm.ds(S(dataset));
    // The combo is cleared first, so a closed dataset leaves it empty.
    if (!list.isOpen())
        return;
    const int code = list.fieldIndex(S(codeField));
    const int text = list.fieldIndex(S(textField));
    for (int r = 0; r < list.recordCount(); ++r)
        combo->addItem(list.rowValue(r, text).toString().trimmed(), list.rowValue(r, code).toString().trimmed());
    // No item is selected until showCodes picks one.
    combo->setCurrentIndex(-1);
}

void Tf_Meds::showCodes()
{
    const LibraryCodes &c = m_entry.codes();
    const struct {
        QComboBox *combo;
        QVariant code;
    } shown[] = {{cbSalt, c.salt},   {cbStrength, c.strength}, {cbForm, c.form},
                 {cbUnit, c.unit},   {cbPackage, c.package}};
    for (const auto &s : shown)
        s.combo->setCurrentIndex(s.code.isNull() ? -1 : s.combo->findData(s.code.toString()));
}

void Tf_Meds::AddMedsExecute()
{
    Result r = m_entry.prepare();
    // A failed prepare is reported and the dialog is not shown.
    if (!r) {
        m_prompter.error(r.message());
        return;
    }
    fillList(cbSalt, "brw_Salt", "SALTCODE", "SALTDESCRIPTION");
    fillList(cbStrength, "brw_Strength", "STRENGTHCODE", "STRENGTHDESCRIPTION");
    fillList(cbForm, "brw_Form", "FORMCODE", "FORMDESCRIPTION");
    fillList(cbUnit, "brw_Unit", "UNITCODE", "UNITDESCRIPTION");
    fillList(cbPackage, "brw_Package", "PACKAGECODE", "PACKAGEDESCRIPTION");
    showCodes();
    // Reset so a reopened dialog starts without the new-medicine panel or the previous stored
    // message.
    newMedicinePanel(false);
    lblStored->clear();
    exec();
}

void Tf_Meds::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Set on each showing; closeEvent sets it back to false.
    m_dm.meds = true;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
    cxDBLookupComboBox1->setFocus(Qt::OtherFocusReason);
}

void Tf_Meds::closeEvent(QCloseEvent *event)
{
    m_dm.meds = false;
    QDialog::closeEvent(event);
}

void Tf_Meds::reject()
{
    // "&Close", Escape or the window's own closing: the entry in progress is dropped.
    m_entry.closeEntry();
    QDialog::reject();
}

void Tf_Meds::newMedicinePanel(bool adding)
{
    // adding true opens the typing panel and locks the drug picker; false reverses this and hides
    // Save to Library and Discard.
    cxTextEdit1->setEnabled(adding);
    btnSaveGeneric->setEnabled(adding);
    btnSaveGeneric->setVisible(adding);
    cxButton5->setVisible(adding);
    btnAdd->setEnabled(!adding);
    cxDBLookupComboBox1->setEnabled(!adding);
}

void Tf_Meds::cxDBLookupComboBox1PropertiesCloseUp()
{
    // The codes are shown even when picking fails, so the lists reflect whatever m_entry now
    // holds.
    Result r = m_entry.pickMedicine();
    if (!r)
        m_prompter.error(r.message());
    showCodes();
}

void Tf_Meds::btnAddClick()
{
    cxTextEdit1->clear();
    newMedicinePanel(true);
    cxTextEdit1->setFocus(Qt::OtherFocusReason);
}

void Tf_Meds::cxButton5Click()
{
    cxTextEdit1->clear();
    newMedicinePanel(false);
}

void Tf_Meds::btnSaveGenericClick()
{
    QString code;
    // The description is cleared only when saving succeeded and returned a code; after an error
    // the text stays for correction. Either way the panel closes.
    Result r = m_entry.saveGeneric(cxTextEdit1->text(), &code);
    if (!r)
        m_prompter.error(r.message());
    else if (!code.isEmpty())
        cxTextEdit1->clear();
    newMedicinePanel(false);
}

void Tf_Meds::cxButton1Click()
{
    const StoreOutcome out = m_entry.storeMedicine();
    // The callback, when set, gets the reloaded view before any error of the same outcome is
    // reported, so a stored line reaches the caller even if the result also carries a failure.
    if (out.status == StoreOutcome::Stored && onRecordReloaded)
        onRecordReloaded(out.view);
    if (!out.result)
        m_prompter.error(out.result.message());
    if (out.status == StoreOutcome::Stored) {
        // Nothing of the stored medicine stays in the dialog: the bound editors show the fresh
        // entry, the library texts are cleared here.
        showCodes();
        cxTextEdit1->clear();
        lblStored->setText(S("Stored in the medicine record: %1.").arg(out.stored));
        cxDBLookupComboBox1->setFocus(Qt::OtherFocusReason);
    } else {
        // Failed shows "Not stored."; any other status that did not store clears the label.
        lblStored->setText(out.status == StoreOutcome::Failed ? S("Not stored.") : QString());
    }
}

void Tf_Meds::cxButton2Click()
{
    // Closing goes through reject, so the entry in progress is dropped the same way as with
    // Escape.
    reject();
}

void Tf_Meds::AddFreqExecute()
{
    // Created on first use with this dialog as parent, then kept for later clicks.
    if (!m_freq)
        m_freq = new Tf_Freq(m_dm, this);
    // addName is given a callback that runs the naming dialog modally and returns whether Save was
    // pressed.
    Result r = m_entry.addName(NameList::Frequency, [this] { return m_freq->exec() == QDialog::Accepted; });
    if (!r)
        m_prompter.error(r.message());
}

void Tf_Meds::AddRouteExecute()
{
    if (!m_route)
        m_route = new Tf_Route(m_dm, this);
    // The same pattern with the route dialog and NameList::Route.
    Result r = m_entry.addName(NameList::Route, [this] { return m_route->exec() == QDialog::Accepted; });
    if (!r)
        m_prompter.error(r.message());
}

} // namespace kiv
