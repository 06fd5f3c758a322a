/*
 * Builds the four clinical-summary pages as scrolling widgets: reason for admission, signs and
 * symptoms, and two physical-examination pages. Their editors are bound to fields of the qry_RFA
 * and qry_HospRec datasets. Fixed editors come from the EditorSpec table and are made by build(),
 * which binds each one, installs its key filter, connects its change signal and registers it by
 * page, field and object name. Checklist boxes come from the checklist tables through checkBox().
 * The constructor builds the pages in index order and only then calls wire(), because wire() finds
 * editors by field and controls by name in the maps that building fills.
 */
#include "cf4pages.h"

#include "datamodule.h"
#include "dbeditors.h"
#include "inputfilters.h"
#include "pagewidgets.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kiv {

using namespace checklist;

namespace {

// Selects the widget that build() creates: Text makes a DbTextEdit; Memo and Composed make a
// DbMemo, with Composed also read-only; Check makes a captioned DbCheckBox; Date makes a
// DbDateEdit; Radio makes a DbRadioGroup with three items.
enum class Kind {
    Text,     // one line
    Memo,     // several lines
    Composed, // several lines, written by the program only
    Check,
    Date,
    Radio,
};

// What a user action on an editor starts.
enum class Trigger {
    // No signal is connected for this editor.
    None,
    Page0State,   // leaving the editor (change, for boxes): the page 0 state
    Page1State,   // the page 1 state
    VitalFlags,   // the vital-sign flags of page 2
    Composition,  // the past-medical-history composition
};

// Dataset names resolved through DataModule::ds(); every checklist box is bound to the Rfa one.
const char *const Rfa = "qry_RFA";
const char *const HospRec = "qry_HospRec";

// Widths of the editors that take short values, in average characters.
constexpr int ShortTextChars = 8;
constexpr int VitalTextChars = 6;

// Average character width times the count, plus 16 pixels for the frame; with a 7-pixel average
// and 12 characters this gives 7*12+16 = 100.
int charsWidth(const QWidget *w, int chars)
{
    return w->fontMetrics().averageCharWidth() * chars + 16;
}

// A sunken horizontal separator used between groups of boxes.
QFrame *line(QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

// Fills a grid with widgets column by column.
void fillColumns(QGridLayout *grid, const QList<QWidget *> &widgets, int columns)
{
    // Rows are rounded up and the grid is filled down each column first. For example, 10 widgets
    // in 3 columns give 4 rows, so widget 9 lands in row 9%4 = 1, column 9/4 = 2, and the last
    // column is shorter. An empty list gives 0 rows and the loop never divides by it.
    const int rows = (int(widgets.size()) + columns - 1) / columns;
    for (int i = 0; i < widgets.size(); ++i)
        grid->addWidget(widgets[i], i % rows, i / rows);
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c, 1);
}

} // namespace

// One row of the editor table. page chooses the list that the editor is registered in, trigger
// chooses the signal build() connects, and upperCase is read only for Kind::Text.
struct Cf4Pages::EditorSpec {
    int page;
    Kind kind;
    const char *name;    // control name
    const char *field;   // column
    const char *caption; // label, box caption or group title
    const char *dataset;
    Trigger trigger;
    bool upperCase;
};

// The editors of the pages other than the checklist boxes and the "Others" memos, which come from
// the checklist tables.
const QVector<Cf4Pages::EditorSpec> &Cf4Pages::editorTable()
{
    using K = Kind;
    using T = Trigger;
    // Built once, on the first call, as a function-local static. Names must be unique, because
    // spec() returns the first match. The oxygen-saturation caption here is not shown, because
    // page 2 makes its own rich-text label for that row.
    static const QVector<EditorSpec> table = {
        // Page 0, reason for admission.
        {0, K::Memo, "cxDBMemo22", "CHIEFCOMPLAINT", "Chief Complaint", HospRec, T::Page0State, false},
        {0, K::Memo, "cxDBMemo23", "HISTORYOFPRESENTILLNESS", "History of Present Illness", Rfa, T::Page0State, false},
        {0, K::Text, "PMH_OTHERSTEXT", "PMH_OTHERSTEXT", "", Rfa, T::Composition, false},
        {0, K::Composed, "PERTINENTMEDHISTORY", "PERTINENTMEDHISTORY", "", Rfa, T::None, false},
        {0, K::Check, "cxDBCheckBox55", "OBAPPLICABLE", "NOT APPLICABLE", Rfa, T::Page0State, false},
        {0, K::Text, "cxDBTextEdit15", "GRAVIDITY", "GRAVIDITY", Rfa, T::Page0State, false},
        {0, K::Text, "cxDBTextEdit16", "PARITY", "PARITY", Rfa, T::Page0State, false},
        {0, K::Text, "cxDBTextEdit17", "FULLTERM", "FULL TERM", Rfa, T::Page0State, false},
        {0, K::Text, "cxDBTextEdit18", "PREMATURE", "PREMATURE", Rfa, T::Page0State, false},
        {0, K::Text, "cxDBTextEdit20", "ABORTION", "ABORTION", Rfa, T::Page0State, false},
        {0, K::Text, "cxDBTextEdit23", "LIVING", "LIVING", Rfa, T::Page0State, false},
        {0, K::Date, "cxDBDateEdit1", "LMP", "LAST MENSTRUATION PERIOD", Rfa, T::Page0State, false},
        // Page 1, the texts of "Pain" and "Others".
        {1, K::Text, "PAIN_SITE", "PAIN_SITE", "(site)", Rfa, T::Page1State, false},
        {1, K::Text, "PERTINENT_OTHERS_STATE", "PERTINENT_OTHERS_STATE", "", Rfa, T::Page1State, false},
        // Page 2, vital signs and the altered-sensorium text.
        {2, K::Text, "SYSTOLIC", "SYSTOLIC", "BP:", Rfa, T::VitalFlags, true},
        {2, K::Text, "DIALOTIC", "DIALOTIC", "/", Rfa, T::VitalFlags, true},
        {2, K::Text, "VITALHR", "VITALHR", "HR:", Rfa, T::VitalFlags, true},
        {2, K::Text, "VITALRR", "VITALRR", "RR:", Rfa, T::VitalFlags, true},
        {2, K::Text, "VITALTEMP", "VITALTEMP", "Temp:", Rfa, T::VitalFlags, true},
        {2, K::Text, "VITALHEIGHT", "HEIGHT", "HEIGHT(cm):", Rfa, T::VitalFlags, true},
        {2, K::Text, "VITALWEIGHT", "WEIGHT", "WEIGHT(kg):", Rfa, T::VitalFlags, true},
        {2, K::Text, "OXYGENSATURATION", "AUTOSATURATION", "0  Saturation(%):", Rfa, T::VitalFlags, true},
        {2, K::Radio, "cxDBRadioGroup2", "BPSTATUS", "BP Status", Rfa, T::None, false},
        {2, K::Text, "cxdbTextEdit400", "GENALTEREDSENSORIUMTXT", "", Rfa, T::None, true},
    };
    return table;
}

// Linear search by control name. A name not found in the table stops the program through qFatal,
// so a misspelt name fails while the pages are being constructed.
const Cf4Pages::EditorSpec &Cf4Pages::spec(const char *name)
{
    for (const EditorSpec &s : editorTable())
        if (qstrcmp(s.name, name) == 0)
            return s;
    qFatal("No editor %s on the clinical summary pages", name);
}

QWidget *Cf4Pages::build(const char *name, QWidget *parent)
{
    return build(spec(name), parent);
}

// m_pages and m_pageEditors are sized to PageCount before any build call, because registerEditor()
// indexes m_pageEditors[page] without a check.
Cf4Pages::Cf4Pages(DataModule &dm, Prompter &prompter, QObject *parent)
    : QObject(parent), m_dm(dm), m_prompter(prompter), m_checklists(dm), m_pages(PageCount),
      m_pageEditors(PageCount)
{
    m_pages[0] = buildReasonPage();
    m_pages[1] = buildSymptomsPage();
    m_pages[2] = buildExamPage(2);
    m_pages[3] = buildExamPage(3);
    wire();
}

// The pages are held by QPointer, so a page already destroyed reads as null. Only pages that are
// still alive and were never reparented are deleted; a page placed into a host widget is left to
// that parent.
Cf4Pages::~Cf4Pages()
{
    for (const QPointer<QWidget> &p : m_pages)
        if (p && !p->parent())
            delete p.data();
}

// Titles for pages 0 to 3; any other index gives an empty string.
QString Cf4Pages::caption(int page)
{
    switch (page) {
    case 0: return QStringLiteral("Reason for Admission");
    case 1: return QStringLiteral("Pertinent Signs and Symptoms / ROS");
    case 2: return QStringLiteral("Physical Examination A");
    case 3: return QStringLiteral("Physical Examination B");
    }
    return QString();
}

// Out-of-range indexes give nullptr, and so does a page that has already been deleted.
QWidget *Cf4Pages::page(int index) const
{
    return index >= 0 && index < PageCount ? m_pages[index].data() : nullptr;
}

// Returns the last editor registered for the field, since QHash::insert replaces an earlier entry;
// returns null when the field has no editor.
QWidget *Cf4Pages::editor(const QString &field) const
{
    return m_byField.value(field);
}

DbEditor *Cf4Pages::dbEditorFor(const QString &field) const
{
    return dbEditor(editor(field));
}

QWidget *Cf4Pages::control(const QString &name) const
{
    return m_byName.value(name);
}

// A copy of the page's editors in the order they were built; out-of-range pages give an empty
// list.
QList<QWidget *> Cf4Pages::editors(int page) const
{
    return page >= 0 && page < PageCount ? m_pageEditors[page] : QList<QWidget *>();
}

// ---------------------------------------------------------------- building editors

void Cf4Pages::registerEditor(int page, QWidget *editor, const QString &field)
{
    // Fills the three indexes. A field or object name that is registered twice keeps only its
    // latest widget in the hashes, but both widgets stay in the page list.
    m_pageEditors[page] << editor;
    m_byField.insert(field, editor);
    m_byName.insert(editor->objectName(), editor);
}

QWidget *Cf4Pages::build(const EditorSpec &spec, QWidget *parent)
{
    // The dataset is looked up by the spec's name and then bound together with the field at the
    // end of this method.
    Dataset *ds = &m_dm.ds(QLatin1String(spec.dataset));
    const QString field = QLatin1String(spec.field);
    DbEditor *e = nullptr;
    switch (spec.kind) {
    case Kind::Text: {
        auto *t = new DbTextEdit(parent);
        t->setUpperCase(spec.upperCase);
        e = t;
        break;
    }
    case Kind::Memo:
    case Kind::Composed: {
        // A Composed memo gets no focus, so Tab passes over it. Its base is painted in the window
        // colour so it looks uneditable.
        auto *m = new DbMemo(parent);
        if (spec.kind == Kind::Composed) {
            m->setReadOnly(true);
            m->setFocusPolicy(Qt::NoFocus);
            QPalette p = m->palette();
            p.setColor(QPalette::Base, p.color(QPalette::Window));
            m->setPalette(p);
        }
        e = m;
        break;
    }
    case Kind::Check:
        e = new DbCheckBox(QLatin1String(spec.caption), parent);
        break;
    case Kind::Date:
        e = new DbDateEdit(parent);
        break;
    case Kind::Radio: {
        auto *r = new DbRadioGroup(QLatin1String(spec.caption), parent);
        r->setObjectName(QLatin1String(spec.name));
        r->setItems({{QStringLiteral("W/ BP"), QStringLiteral("W")},
                     {QStringLiteral("N/A"), QStringLiteral("N")},
                     {QStringLiteral("Palpatory"), QStringLiteral("P")}},
                    3);
        e = r;
        break;
    }
    }
    // The object name must be set before registerEditor(), because m_byName is keyed by
    // objectName() and wire() finds controls there.
    QWidget *w = e->widget();
    w->setObjectName(QLatin1String(spec.name));
    e->bind(ds, field);

    // Key filters of the typed characters (and their length limits): the one place where they
    // are installed on the editors of these pages, the "Others" memos included.
    if (spec.kind == Kind::Text || spec.kind == Kind::Memo)
        installInputFilter(w, field, m_prompter);

    switch (spec.trigger) {
    case Trigger::None:
        break;
    case Trigger::Composition:
        connect(e->link(), &FieldLink::editingFinished, &m_checklists, &Checklists::PastMedsExecute);
        break;
    default: {
        // Maps the three state triggers to pages: Page0State gives 0, Page1State gives 1, and
        // VitalFlags gives 2. The None and Composition cases are handled above.
        const int page = spec.trigger == Trigger::Page0State ? 0 : spec.trigger == Trigger::Page1State ? 1 : 2;
        auto request = [this, page] { emit pageStateRequested(page); };
        // Boxes ask for the page state on every edit. The other editors ask only when editing
        // finishes.
        if (spec.kind == Kind::Check)
            connect(e->link(), &FieldLink::edited, this, request);
        else
            connect(e->link(), &FieldLink::editingFinished, this, request);
    }
    }
    // The BP-status group reports each edit to bpStatusClicked, apart from its table trigger,
    // which is None.
    if (spec.kind == Kind::Radio)
        connect(e->link(), &FieldLink::edited, this, &Cf4Pages::bpStatusClicked);

    // The editor is registered under spec.page, whatever page its parent widget sits on.
    registerEditor(spec.page, w, field);
    return w;
}

// Builds a checklist box whose object name and field are both the column, bound to Rfa. No change
// signal is connected here; each caller connects the one it needs.
QWidget *Cf4Pages::checkBox(int page, const char *column, const char *caption, QWidget *parent)
{
    auto *box = new DbCheckBox(QLatin1String(caption), parent);
    box->setObjectName(QLatin1String(column));
    box->bind(&m_dm.ds(QLatin1String(Rfa)), QLatin1String(column));
    registerEditor(page, box, QLatin1String(column));
    return box;
}

QWidget *Cf4Pages::newPage(int index)
{
    QWidget *content = nullptr;
    // The content pointer is not used here; callers reach the content through
    // QScrollArea::widget() on the returned page.
    return scrollingPage(QStringLiteral("cf4"), index, &content);
}

// ---------------------------------------------------------------- page 0

QWidget *Cf4Pages::buildReasonPage()
{
    QWidget *page = newPage(0);
    QWidget *content = static_cast<QScrollArea *>(page)->widget();

    // Left: chief complaint, history of present illness, OB/GYN history.
    QGroupBox *complaint = group(QStringLiteral("Chief Complaint"), content);
    auto *cl = new QVBoxLayout(complaint);
    QWidget *cc = build("cxDBMemo22", complaint);
    // Four text lines plus 12 pixels for the frame.
    cc->setFixedHeight(cc->fontMetrics().lineSpacing() * 4 + 12);
    cl->addWidget(cc);

    QGroupBox *illness = group(QStringLiteral("History of Present Illness"), content);
    auto *il = new QVBoxLayout(illness);
    QWidget *hpi = build("cxDBMemo23", illness);
    hpi->setMinimumHeight(120);
    il->addWidget(hpi);

    QGroupBox *ob = group(QStringLiteral("OB/GYN History"), content);
    auto *og = new QGridLayout(ob);
    og->setHorizontalSpacing(10);
    // The NOT APPLICABLE box spans all four columns of row 0.
    og->addWidget(build("cxDBCheckBox55", ob), 0, 0, 1, 4);
    const char *obTexts[] = {"cxDBTextEdit15", "cxDBTextEdit16", "cxDBTextEdit17",
                             "cxDBTextEdit18", "cxDBTextEdit20", "cxDBTextEdit23"};
    for (int i = 0; i < 6; ++i) {
        QWidget *e = build(obTexts[i], ob);
        e->setFixedWidth(charsWidth(e, ShortTextChars + 4));
        // The six OB texts are laid out in pairs. For example, i = 3 gives row 2 with its label in
        // column 2 and its editor in column 3, so the texts fill rows 1 to 3.
        const int row = 1 + i / 2, col = (i % 2) * 2;
        og->addWidget(label(QLatin1String(spec(obTexts[i]).caption), ob), row, col);
        og->addWidget(e, row, col + 1, Qt::AlignLeft);
    }
    // The last-menstruation-period row is row 4: its label spans columns 0 to 2 and its date
    // editor sits in column 3.
    og->addWidget(label(QLatin1String(spec("cxDBDateEdit1").caption), ob), 4, 0, 1, 3);
    QWidget *lmp = build("cxDBDateEdit1", ob);
    lmp->setFixedWidth(charsWidth(lmp, 14));
    og->addWidget(lmp, 4, 3, Qt::AlignLeft);
    og->setColumnStretch(1, 1);
    og->setColumnStretch(3, 1);

    auto *left = new QVBoxLayout;
    left->addWidget(complaint);
    left->addWidget(illness, 1);
    left->addWidget(ob);

    // Right: the past-medical-history boxes, "Others" with its text, and the composed history.
    QGroupBox *pmh = group(QStringLiteral("Pertinent Past Medical History"), content);
    auto *pl = new QVBoxLayout(pmh);
    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(4);
    QList<QWidget *> diseases;
    QWidget *others = nullptr;
    // The "Others" box is kept apart from the disease boxes so that it can sit on one row with its
    // text editor.
    for (const PastHistoryBox &b : pastHistoryBoxes()) {
        QWidget *box = checkBox(0, b.column, b.caption, pmh);
        if (qstrcmp(b.column, PastHistoryOthers) == 0)
            others = box;
        else
            diseases << box;
    }
    // The disease boxes are spread over three columns, filled down each column first.
    fillColumns(grid, diseases, 3);
    pl->addLayout(grid);
    auto *otherRow = new QHBoxLayout;
    otherRow->addWidget(others);
    otherRow->addWidget(build("PMH_OTHERSTEXT", pmh), 1);
    pl->addLayout(otherRow);
    pl->addWidget(line(pmh));
    QWidget *composed = build("PERTINENTMEDHISTORY", pmh);
    // The composed history is fixed at five lines plus 12 pixels.
    composed->setFixedHeight(composed->fontMetrics().lineSpacing() * 5 + 12);
    pl->addWidget(composed);

    auto *right = new QVBoxLayout;
    right->addWidget(pmh);
    right->addStretch(1);

    auto *layout = new QHBoxLayout(content);
    // The left and right columns share the width in a 5:6 ratio.
    layout->addLayout(left, 5);
    layout->addLayout(right, 6);
    normalFonts(content);
    return page;
}

// ---------------------------------------------------------------- page 1

QWidget *Cf4Pages::buildSymptomsPage()
{
    QWidget *page = newPage(1);
    QWidget *content = static_cast<QScrollArea *>(page)->widget();
    QGroupBox *ros = group(QStringLiteral("Pertinent Signs and Symptoms /  Review of Systems"), content);
    auto *rl = new QVBoxLayout(ros);
    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(6);

    // The boxes with a text of their own get a row each below the others.
    auto textOf = [](const char *column) -> const char * {
        if (qstrcmp(column, "PAIN") == 0)
            return "PAIN_SITE";
        if (qstrcmp(column, "PERTINENT_OTHERS") == 0)
            return "PERTINENT_OTHERS_STATE";
        return nullptr;
    };
    QList<QWidget *> plain;
    QList<QPair<QWidget *, const char *>> withText;
    for (const SymptomBox &b : symptomBoxes()) {
        QWidget *box = checkBox(1, b.column, b.caption, ros);
        if (const char *text = textOf(b.column)) {
            withText << qMakePair(box, text);
            // Boxes that have a text ask for the page 1 state on each edit, matching their text
            // editors, whose trigger is Page1State.
            connect(dbEditor(box)->link(), &FieldLink::edited, this, [this] { emit pageStateRequested(1); });
        } else {
            plain << box;
        }
    }
    // The boxes without a text are placed in four columns.
    fillColumns(grid, plain, 4);
    rl->addLayout(grid);
    rl->addWidget(line(ros));

    auto *texts = new QGridLayout;
    texts->setHorizontalSpacing(10);
    // Each row holds the box, the caption from the text's spec and the text editor, which is
    // stretched to fill the row.
    for (int i = 0; i < withText.size(); ++i) {
        const EditorSpec &s = spec(withText[i].second);
        texts->addWidget(withText[i].first, i, 0);
        texts->addWidget(label(QLatin1String(s.caption), ros), i, 1);
        texts->addWidget(build(s, ros), i, 2);
    }
    texts->setColumnStretch(2, 1);
    rl->addLayout(texts);

    auto *layout = new QVBoxLayout(content);
    layout->addWidget(ros);
    layout->addStretch(1);
    normalFonts(content);
    return page;
}

// ---------------------------------------------------------------- pages 2 and 3

QWidget *Cf4Pages::examGroup(int page, int system, QWidget *parent)
{
    // The system index selects an entry of examSystems(). Table slots that have no box are
    // skipped.
    const ExamSystem &s = examSystems()[system];
    QGroupBox *g = group(QLatin1String(s.heading), parent);
    g->setObjectName(QStringLiteral("grpSystem%1").arg(system));
    auto *l = new QVBoxLayout(g);
    l->setSpacing(5);
    for (int i = 0; i < ExamSystem::SlotCount; ++i) {
        const ExamSlot &slot = s.table[i];
        if (!slot.hasBox())
            continue;
        QWidget *box = checkBox(page, slot.column, slot.caption, g);
        // Each edit passes the box's column to Checklists::examBoxClicked. Using m_checklists as
        // the context drops the lambda if m_checklists is destroyed.
        connect(dbEditor(box)->link(), &FieldLink::edited, &m_checklists,
                [this, column = QLatin1String(slot.column)] { m_checklists.examBoxClicked(column); });
        l->addWidget(box);
        // The separator follows slot 0 only when that slot has a box.
        if (i == 0)
            l->addWidget(line(g)); // the normal box stands apart from the findings
        if (qstrcmp(slot.column, AlteredSensorium) == 0) {
            // The altered-sensorium text sits under its box.
            auto *row = new QHBoxLayout;
            row->addSpacing(22);
            // The text editor is built from its table row, so it is registered on that row's page,
            // which is 2, whatever page this group belongs to.
            row->addWidget(build(AlteredSensoriumText, g), 1);
            l->addLayout(row);
        }
    }
    l->addStretch(1);
    if (s.othersEditor) {
        l->addSpacing(6);
        l->addWidget(label(QStringLiteral("Others:"), g));
        // The "Others" memo gets a spec made on the spot. As a Memo it receives a key filter, it
        // has no trigger, and it is registered on this group's page.
        const EditorSpec others{page, Kind::Memo, s.othersEditor, s.othersColumn, "", Rfa, Trigger::None, false};
        QWidget *memo = build(others, g);
        memo->setFixedHeight(memo->fontMetrics().lineSpacing() * 5 + 12);
        l->addWidget(memo);
    }
    return g;
}

QWidget *Cf4Pages::buildExamPage(int pageIndex)
{
    QWidget *page = newPage(pageIndex);
    QWidget *content = static_cast<QScrollArea *>(page)->widget();
    auto *layout = new QVBoxLayout(content);

    // Only page 2 has the vital-signs block.
    if (pageIndex == 2) {
        QGroupBox *vitals = group(QStringLiteral("VITAL SIGNS"), content);
        auto *vl = new QHBoxLayout(vitals);
        auto *grid = new QGridLayout;
        grid->setHorizontalSpacing(8);
        // Each vital-sign editor is fixed at eight average characters wide.
        auto vital = [&](const char *name, QWidget *parent) {
            QWidget *e = build(name, parent);
            e->setFixedWidth(charsWidth(e, VitalTextChars + 2));
            return e;
        };
        // Row 0: BP systolic / diastolic, HR, RR, Temp. Row 1: height, weight, saturation.
        grid->addWidget(label(QLatin1String(spec("SYSTOLIC").caption), vitals), 0, 0, Qt::AlignRight);
        auto *bp = new QHBoxLayout;
        bp->setSpacing(4);
        bp->addWidget(vital("SYSTOLIC", vitals));
        bp->addWidget(label(QLatin1String(spec("DIALOTIC").caption), vitals));
        bp->addWidget(vital("DIALOTIC", vitals));
        bp->addStretch(1);
        grid->addLayout(bp, 0, 1);
        const char *row0[] = {"VITALHR", "VITALRR", "VITALTEMP"};
        const char *row1[] = {"VITALHEIGHT", "VITALWEIGHT", "OXYGENSATURATION"};
        for (int i = 0; i < 3; ++i) {
            grid->addWidget(label(QLatin1String(spec(row0[i]).caption), vitals), 0, 2 + 2 * i, Qt::AlignRight);
            grid->addWidget(vital(row0[i], vitals), 0, 3 + 2 * i, Qt::AlignLeft);
        }
        for (int i = 0; i < 3; ++i) {
            QLabel *caption;
            if (qstrcmp(row1[i], "OXYGENSATURATION") == 0) {
                // The zero with a small 2 reads as the oxygen symbol.
                caption = new QLabel(QStringLiteral("0<sub>2</sub> Saturation(%):"), vitals);
                caption->setTextFormat(Qt::RichText);
            } else {
                caption = label(QLatin1String(spec(row1[i]).caption), vitals);
            }
            // Row 1 uses columns 0, 2 and 4 for its labels, so height sits under BP, weight under
            // HR and saturation under RR.
            const int col = i == 0 ? 0 : 2 * i;
            grid->addWidget(caption, 1, col, Qt::AlignRight);
            grid->addWidget(vital(row1[i], vitals), 1, col + 1, Qt::AlignLeft);
        }
        // The Temp editor's column, 7, takes up any extra width.
        grid->setColumnStretch(7, 1);
        vl->addLayout(grid, 1);
        // The BP-status radio group sits to the right of the grid, centred vertically.
        vl->addWidget(build("cxDBRadioGroup2", vitals), 0, Qt::AlignVCenter);
        layout->addWidget(vitals);
    }

    auto *systems = new QHBoxLayout;
    systems->setSpacing(8);
    // Each exam system of the page gets a group of equal stretch, placed side by side.
    for (int system : systemsOfPage(pageIndex))
        systems->addWidget(examGroup(pageIndex, system, content), 1);
    layout->addLayout(systems);
    layout->addStretch(1);
    normalFonts(content);
    return page;
}

// ---------------------------------------------------------------- wiring

void Cf4Pages::wire()
{
    // The composition runs on every change of a past-medical-history box.
    for (const PastHistoryBox &b : pastHistoryBoxes())
        if (DbEditor *e = dbEditorFor(QLatin1String(b.column)))
            connect(e->link(), &FieldLink::edited, &m_checklists, &Checklists::PastMedsExecute);
    // Page-state requests from Checklists are forwarded unchanged as this object's own signal.
    connect(&m_checklists, &Checklists::pageStateRequested, this, &Cf4Pages::pageStateRequested);
    // The rules' enabled states go to the controls of the same name.
    connect(&m_checklists, &Checklists::enabledChanged, this, [this](const QString &name, bool enabled) {
        if (QWidget *w = control(name))
            w->setEnabled(enabled);
    });
}

} // namespace kiv
