/*
 * Builds the clinical summary window's five companion pages, 6 to 10: the discharge summary, the
 * OB history and PE, the medical abstract, and the patient's clinical record over two pages. Each
 * page's editors are bound to the companion datasets or to the hospital record. Every editor and
 * every "Copy Info from CF4" button is registered as it is built, so setLocked can lock the
 * editors and disable the buttons together whenever qry_RFA signals a change or a page is shown. A
 * copy button asks its overwrite question and passes the answer to the matching CompanionDocuments
 * store step as its copy flag.
 */
#include "companionpages.h"

#include "companion.h"
#include "datamodule.h"
#include "dbeditors.h"
#include "pagewidgets.h"
#include "prompter.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kiv {

namespace {

// The datasets the pages bind to, by their data module names.
const char *const DisSum = "qry_DisSum";
const char *const Ob = "qry_OB";
const char *const MedAbs = "qry_MedAbs";
const char *const Pcr = "qry_PCR";
// Editors bound to the hospital record also lock while the summary is locked (see setLocked),
// which compares against this same name.
const char *const HospRec = "qry_HospRec";

// A memo whose typed and pasted letters become capitals.
class UpperMemo : public DbMemo {
public:
    using DbMemo::DbMemo;

protected:
    // A key whose text has lowercase letters is replayed as a copy with the uppercased text and
    // the same key, modifiers, repeat flag and count. Keys without text, such as arrows, or whose
    // text is already uppercase, pass through unchanged.
    void keyPressEvent(QKeyEvent *event) override
    {
        const QString typed = event->text();
        if (!typed.isEmpty() && typed != typed.toUpper()) {
            QKeyEvent upper(event->type(), event->key(), event->modifiers(), typed.toUpper(), event->isAutoRepeat(),
                            ushort(event->count()));
            DbMemo::keyPressEvent(&upper);
            return;
        }
        DbMemo::keyPressEvent(event);
    }
    // Pasted or dropped text is inserted uppercased as plain text. Data without text goes to the
    // base memo's handling.
    void insertFromMimeData(const QMimeData *source) override
    {
        if (source && source->hasText()) {
            insertPlainText(source->text().toUpper());
            return;
        }
        DbMemo::insertFromMimeData(source);
    }
};

// A fixed height for n lines of the widget's font plus 12 pixels for frame and margins. For
// example, a line spacing of 15 and n = 4 gives 72.
int lines(const QWidget *w, int n)
{
    return w->fontMetrics().lineSpacing() * n + 12;
}

} // namespace

CompanionPages::CompanionPages(DataModule &dm, Prompter &prompter, CompanionDocuments &documents, QObject *parent)
    : QObject(parent), m_dm(dm), m_prompter(prompter), m_documents(documents), m_pages(LastPage + 1)
{
    // The vector has LastPage + 1 slots so a page's number is its index. Slots below the first
    // page stay empty.
    m_pages[6] = buildDischargeSummary();
    m_pages[7] = buildObHistory();
    m_pages[8] = buildMedicalAbstract();
    m_pages[9] = buildClinicalRecord1();
    m_pages[10] = buildClinicalRecord2();
    // Every index from FirstPage to LastPage is dereferenced here, so each one must have been
    // built just above.
    for (int i = FirstPage; i <= LastPage; ++i)
        m_pages[i]->installEventFilter(this);

    // Posting and unposting the CF4 lock and unlock the pages.
    Dataset &rfa = m_dm.ds(QStringLiteral("qry_RFA"));
    // Any change to the CF4 record, whether it is opened, closed, changes state, moves or has a
    // row changed, re-evaluates the lock. Posting or unposting is seen through these signals.
    for (auto signal : {&Dataset::opened, &Dataset::closed, &Dataset::stateChanged})
        connect(&rfa, signal, this, &CompanionPages::refreshLocks);
    connect(&rfa, &Dataset::currentChanged, this, &CompanionPages::refreshLocks);
    connect(&rfa, &Dataset::rowChanged, this, &CompanionPages::refreshLocks);
}

CompanionPages::~CompanionPages()
{
    // Only pages that were never given a parent are deleted here. Pages placed in a window belong
    // to it, and the QPointer skips pages already destroyed.
    for (const QPointer<QWidget> &p : std::as_const(m_pages))
        if (p && !p->parent())
            delete p.data();
}

QWidget *CompanionPages::page(int index) const
{
    // Indexes outside FirstPage to LastPage give null instead of reading past the vector.
    return index >= FirstPage && index <= LastPage ? m_pages[index].data() : nullptr;
}

bool CompanionPages::eventFilter(QObject *watched, QEvent *event)
{
    // Showing a page re-reads the lock state, so a page that was hidden while the CF4 changed
    // shows the current state. The event is not consumed.
    if (event->type() == QEvent::Show)
        refreshLocks();
    return QObject::eventFilter(watched, event);
}

void CompanionPages::refreshLocks()
{
    // With no isLocked callback set, the pages are unlocked.
    setLocked(isLocked ? isLocked() : false);
}

void CompanionPages::setLocked(bool locked)
{
    m_locked = locked;
    // The summary lock adds to the CF4 lock only for editors bound to qry_HospRec, that is the
    // chief complaint on page 6. Companion records stay editable while the summary alone is
    // locked.
    const bool summaryLocked = isSummaryLocked && isSummaryLocked();
    for (const QPointer<QWidget> &w : std::as_const(m_editors))
        if (DbEditor *e = w ? dbEditor(w) : nullptr)
            e->setLocked(locked
                         || (summaryLocked && e->dataset() && e->dataset()->name() == QLatin1String("qry_HospRec")));
    // Copy buttons follow only the CF4 lock: they are disabled exactly while the editors are
    // locked by it.
    for (const QPointer<QPushButton> &b : std::as_const(m_buttons))
        if (b)
            b->setEnabled(!locked);
}

QString CompanionPages::copyQuestion(int page)
{
    // Only pages 6 to 9 have a copy button. Any other page gets an empty question.
    switch (page) {
    case 6: return QStringLiteral("Overwrite Brief Clinical History and Course in the Ward?");
    case 7:
        return QStringLiteral(
            "Overwrite Physical Examination, Vital Signs, OB/GYN History, and History of Present Illness.?");
    case 8: return QStringLiteral("Overwrite Physical Assessment and Brief History?");
    case 9: return QStringLiteral("Overwrite Past Medical History, Neuro Examination and Vital Signs?");
    }
    return QString();
}

void CompanionPages::copy(int page)
{
    // Nothing is asked or stored while the CF4 lock holds, even if a click slips through.
    if (m_locked)
        return;
    // The answer only chooses whether the CF4 entries are copied first. Answering no still runs
    // the store step with copy = false, so the record is stored without the copy.
    const bool yes = m_prompter.confirm(copyQuestion(page));
    switch (page) {
    case 6: (void)m_documents.SaveToDS(yes); break;
    case 7: (void)m_documents.SaveToOB(yes); break;
    case 8: (void)m_documents.SaveToMedAbstract(yes); break;
    case 9: (void)m_documents.SaveToPCR(yes); break;
    }
}

void CompanionPages::cxButton6Click() { copy(6); }
void CompanionPages::cxButton11Click() { copy(7); }
void CompanionPages::cxButton5Click() { copy(8); }
void CompanionPages::cxButton9Click() { copy(9); }

// ---------------------------------------------------------------- editors

QWidget *CompanionPages::memo(const char *dataset, const char *field, QWidget *parent, bool upper)
{
    // Uppercase memos use UpperMemo, so typing and pasting both give capitals.
    DbMemo *m = upper ? new UpperMemo(parent) : new DbMemo(parent);
    m->setObjectName(QLatin1String(field));
    m->bind(&m_dm.ds(QLatin1String(dataset)), QLatin1String(field));
    // Registering every editor lets setLocked lock them all. An editor removed from this list
    // keeps whatever read-only state it was given.
    m_editors << m;
    return m;
}

QWidget *CompanionPages::edit(const char *dataset, const char *field, QWidget *parent, bool upper)
{
    auto *e = new DbTextEdit(parent);
    e->setObjectName(QLatin1String(field));
    // The uppercase flag here goes to the text edit's own setting, unlike memos, which switch to
    // UpperMemo.
    e->setUpperCase(upper);
    e->bind(&m_dm.ds(QLatin1String(dataset)), QLatin1String(field));
    m_editors << e;
    return e;
}

QPushButton *CompanionPages::copyButton(const char *name, QWidget *parent)
{
    auto *b = new QPushButton(QStringLiteral("Copy Info from CF4"), parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    // Registered so the button is disabled while the CF4 lock holds.
    m_buttons << b;
    return b;
}

// ---------------------------------------------------------------- page 6

QWidget *CompanionPages::buildDischargeSummary()
{
    QWidget *content = nullptr;
    // The page scrolls. Its editors go into `content`, which scrollingPage returns through the out
    // parameter.
    QWidget *page = scrollingPage(QStringLiteral("companion"), 6, &content);
    QPushButton *copy = copyButton("cxButton6", content);
    connect(copy, &QPushButton::clicked, this, &CompanionPages::cxButton6Click);

    // Puts the editor alone into a vertical layout of the group box and returns the box.
    auto boxWith = [&](const QString &title, QWidget *editor, QWidget *parentBox) {
        auto *l = new QVBoxLayout(parentBox);
        l->addWidget(editor);
        return parentBox;
    };
    QGroupBox *g1 = group(QStringLiteral("1. CHIEF COMPLAINT(S)"), content);
    // The chief complaint belongs to the hospital record, not to qry_DisSum. That is why the
    // summary lock reaches it.
    QWidget *complaint = memo(HospRec, "CHIEFCOMPLAINT", g1, true);
    complaint->setObjectName(QStringLiteral("cxDBMemo1"));
    complaint->setFixedHeight(lines(complaint, 4));
    boxWith(QString(), complaint, g1);

    QGroupBox *g2 = group(QStringLiteral("2. BRIEF CLINICAL HISTORY && PERTINENT P.E."), content);
    QWidget *history = memo(DisSum, "BRIEFCLINICALHISTORY", g2, true);
    history->setObjectName(QStringLiteral("cxDBMemo2"));
    boxWith(QString(), history, g2);

    QGroupBox *g3 = group(QStringLiteral("3. PERTINENT LAB FINDINGS (X-RAY, ECG, AND OTHER DIAGNOSTIC PROCEDURE)"), content);
    QWidget *lab = memo(DisSum, "PERTINENTLABFINDINGS", g3, true);
    lab->setObjectName(QStringLiteral("cxDBMemo3"));
    lab->setFixedHeight(lines(lab, 5));
    boxWith(QString(), lab, g3);

    QGroupBox *g4 = group(QStringLiteral("4. COURSE IN THE WARD"), content);
    QWidget *course = memo(DisSum, "COURSEINTHEWARD", g4, true);
    course->setObjectName(QStringLiteral("cxDBMemo4"));
    // The course in the ward is fixed at CourseEditorWidth so its wrapping matches what
    // displayedLineCount measures with CourseEditorTextWidth. That count decides whether the
    // course goes to page 2 of the printout.
    course->setFixedSize(companion::CourseEditorWidth, 131);
    auto *cl = new QVBoxLayout(g4);
    // Aligned left and top with a stretch below, so the fixed-size editor does not float when the
    // group box grows.
    cl->addWidget(course, 0, Qt::AlignLeft | Qt::AlignTop);
    cl->addStretch(1);

    auto *left = new QVBoxLayout;
    left->addWidget(g1);
    left->addWidget(g2, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(g3);
    right->addWidget(g4, 1);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);

    auto *top = new QHBoxLayout;
    top->addWidget(copy);
    top->addStretch(1);
    auto *layout = new QVBoxLayout(content);
    layout->addLayout(top);
    layout->addLayout(columns, 1);
    // normalFonts runs after all widgets exist so it reaches each of them.
    normalFonts(content);
    return page;
}

// ---------------------------------------------------------------- page 7

QWidget *CompanionPages::buildObHistory()
{
    QWidget *content = nullptr;
    QWidget *page = scrollingPage(QStringLiteral("companion"), 7, &content);
    QPushButton *copy = copyButton("cxButton11", content);
    connect(copy, &QPushButton::clicked, this, &CompanionPages::cxButton11Click);

    // One width for short entries, about 14 average characters plus 16 pixels. With an average
    // character of 7 pixels this gives 114.
    const int shortWidth = content->fontMetrics().averageCharWidth() * 14 + 16;

    // Left column: LMP, EDC, AOG; the obstetric score; the vital signs.
    auto *dates = new QGridLayout;
    const std::pair<const char *, const char *> dateEdits[] = {{"LMP:", "LMP"}, {"EDC:", "EDC"}, {"AOG:", "AOG"}};
    int row = 0;
    for (const auto &d : dateEdits) {
        dates->addWidget(label(QLatin1String(d.first), content), row, 0);
        QWidget *e = edit(Ob, d.second, content, true);
        e->setFixedWidth(shortWidth);
        dates->addWidget(e, row++, 1, Qt::AlignLeft);
    }

    QGroupBox *score = group(QStringLiteral("OB SCORE"), content);
    score->setObjectName(QStringLiteral("grpObScore"));
    auto *sg = new QGridLayout(score);
    sg->setVerticalSpacing(3);
    const std::pair<const char *, const char *> scores[] = {
        {"G (GRAVIDA)", "GRAVIDA"},     {"P (PARAGRAVIDA)", "PARAGRAVIDA"}, {"F (FULL TERM)", "FULLTERM"},
        {"P (PREMATURE)", "PREMATURE"}, {"A (ABORTION)", "ABORTION"},       {"L (CHILDREN ALIVE)", "LIVING"}};
    row = 0;
    for (const auto &s : scores) {
        QWidget *e = edit(Ob, s.second, score, true);
        // Score entries are half the short width plus 8 pixels: 65 with the example above.
        e->setFixedWidth(shortWidth / 2 + 8);
        sg->addWidget(e, row, 0);
        sg->addWidget(label(QLatin1String(s.first), score), row++, 1);
    }

    QGroupBox *vitals = group(QStringLiteral("VITAL SIGNS"), content);
    auto *vg = new QGridLayout(vitals);
    vg->setVerticalSpacing(3);
    const std::pair<const char *, const char *> vitalEdits[] = {
        {"BP:", "BP"}, {"HR:", "HR"}, {"RR:", "RR"}, {"TEMP:", "TEMP"}, {"WEIGHT:", "PATWEIGHT"}};
    row = 0;
    for (const auto &v : vitalEdits) {
        vg->addWidget(label(QLatin1String(v.first), vitals), row, 0);
        // Vital signs keep their case: they are the only OB entries built without uppercase.
        QWidget *e = edit(Ob, v.second, vitals, false);
        e->setFixedWidth(shortWidth);
        vg->addWidget(e, row++, 1, Qt::AlignLeft);
    }

    auto *left = new QVBoxLayout;
    left->addWidget(copy, 0, Qt::AlignLeft);
    left->addLayout(dates);
    left->addWidget(score);
    left->addWidget(vitals);
    left->addStretch(1);

    // Middle: the histories and the pregnancies.
    QGroupBox *hpi = group(QStringLiteral("HISTORY OF PRESENT ILLNESS"), content);
    auto *hl = new QVBoxLayout(hpi);
    QWidget *hpiMemo = memo(Ob, "HISTORYOFPRESENTILLNESS", hpi, false);
    hpiMemo->setFixedHeight(lines(hpiMemo, 4));
    hl->addWidget(hpiMemo);
    QGroupBox *prenatal = group(QStringLiteral("PRENATAL HISTORY"), content);
    auto *pl = new QVBoxLayout(prenatal);
    QWidget *prenatalMemo = memo(Ob, "PRENATALHISTORY", prenatal, false);
    prenatalMemo->setFixedHeight(lines(prenatalMemo, 3));
    pl->addWidget(prenatalMemo);

    QGroupBox *history = group(QStringLiteral("OB/HISTORY:"), content);
    history->setObjectName(QStringLiteral("grpObHistory"));
    auto *grid = new QGridLayout(history);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);
    // Header row: "GRAVIDA" sits over the G1 to G5 labels, and the six titles after it sit over
    // the six entry columns.
    const char *titles[] = {"GRAVIDA", "YEAR", "PLACE OF CONFINEMENT", "AOG", "MANNER OF DELIVERY", "PRESENTATION",
                            "COMPLICATIONS"};
    for (int c = 0; c < 7; ++c) {
        QLabel *t = label(QLatin1String(titles[c]), history);
        t->setWordWrap(true);
        t->setAlignment(Qt::AlignCenter);
        grid->addWidget(t, 0, c);
    }
    const char *series[] = {"YEAR", "PLACEOFCONF", "AOG", "MANNEROFDEL", "PRESENTATION", "COMPLICATIONS"};
    // Field names are built at run time and passed on as raw char pointers. Keeping them in a
    // static vector keeps those pointers valid after this function returns.
    static QVector<QByteArray> names; // the column names live as long as the program
    for (int g = 1; g <= 5; ++g) {
        grid->addWidget(label(QStringLiteral("G%1").arg(g), history), g, 0, Qt::AlignCenter);
        for (int c = 0; c < 6; ++c) {
            // The name is the series plus the pregnancy number. For example, column 1 of row 3
            // becomes "PLACEOFCONF3".
            names.append(QByteArray(series[c]) + QByteArray::number(g));
            // The year, c == 0, is not uppercased. Every other column is.
            QWidget *e = edit(Ob, names.last().constData(), history, c != 0);
            e->setMinimumWidth(40);
            if (c == 0) {
                // The year takes digits only, 0 to 9999, in a narrow entry.
                static_cast<QLineEdit *>(e)->setValidator(new QIntValidator(0, 9999, e));
                e->setMaximumWidth(shortWidth / 2 + 8);
            }
            grid->addWidget(e, g, c + 1);
        }
    }
    // Extra width goes mostly to place of confinement and complications (3 each), then manner of
    // delivery and presentation (2 each). The other columns keep their minimum.
    grid->setColumnStretch(2, 3);
    grid->setColumnStretch(4, 2);
    grid->setColumnStretch(5, 2);
    grid->setColumnStretch(6, 3);

    auto *middle = new QVBoxLayout;
    middle->addWidget(hpi);
    middle->addWidget(prenatal);
    middle->addWidget(history);
    middle->addStretch(1);

    // Right: the findings per system.
    QGroupBox *exam = group(QStringLiteral("PHYSICAL EXAMINATION"), content);
    auto *eg = new QGridLayout(exam);
    eg->setVerticalSpacing(3);
    const std::pair<const char *, const char *> findings[] = {
        {"SKIN:", "SKIN"},         {"HEENT:", "HEENT"},     {"CHEST/LUNGS:", "CHEST"},
        {"CARDIOVASCULAR:", "CVS"}, {"ABDOMEN:", "ABDOMEN"}, {"GENITOURINARY:", "GENITOURINARY"},
        {"EXTREMITIES:", "EXTRMITIES"}};
    row = 0;
    for (const auto &f : findings) {
        eg->addWidget(label(QLatin1String(f.first), exam), row, 0, Qt::AlignTop);
        QWidget *m = memo(Ob, f.second, exam, true);
        // Each finding gets two lines plus 4 pixels.
        m->setFixedHeight(lines(m, 2) + 4);
        eg->addWidget(m, row++, 1);
    }
    eg->setColumnStretch(1, 1);
    // The stretch row under the last finding keeps the memos at their fixed heights at the top.
    eg->setRowStretch(row, 1);

    auto *layout = new QHBoxLayout(content);
    // The left column keeps its natural width. The middle and the examination share the rest 5 to
    // 4.
    layout->addLayout(left, 0);
    layout->addLayout(middle, 5);
    layout->addWidget(exam, 4);
    normalFonts(content);
    return page;
}

// ---------------------------------------------------------------- page 8

QWidget *CompanionPages::buildMedicalAbstract()
{
    QWidget *content = nullptr;
    QWidget *page = scrollingPage(QStringLiteral("companion"), 8, &content);
    QPushButton *copy = copyButton("cxButton5", content);
    connect(copy, &QPushButton::clicked, this, &CompanionPages::cxButton5Click);
    QLabel *order = label(QStringLiteral("ORDER OF RECORDING"), content);
    order->setObjectName(QStringLiteral("lblOrderOfRecording"));
    QFont bold = order->font();
    bold.setBold(true);
    order->setFont(bold);

    // Builds one group box titled by the row with its qry_MedAbs memo. Both are returned so the
    // diagnosis rows can be adjusted below.
    auto section = [&](const char *title, const char *field) {
        QGroupBox *g = group(QLatin1String(title), content);
        auto *l = new QVBoxLayout(g);
        QWidget *m = memo(MedAbs, field, g, false);
        l->addWidget(m);
        return std::make_pair(g, m);
    };
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    // The pages follow the same rows, in the same order, as the medical abstract printout.
    for (const companion::AbstractRow &r : companion::abstractRows()) {
        auto [box, m] = section(r.title, r.column);
        const QString column = QLatin1String(r.column);
        if (column == QLatin1String("IMPRESSION") || column == QLatin1String("FINALDIAGNOSIS")) {
            // Filled from the admission at every store: shown, not typed in.
            auto *mm = static_cast<DbMemo *>(m);
            mm->setReadOnly(true);
            QPalette p = mm->palette();
            // The editor's base takes the window colour so read-only fields look different from
            // fields that can be typed in.
            p.setColor(QPalette::Base, p.color(QPalette::Window));
            mm->setPalette(p);
            const QString tip = column == QLatin1String("IMPRESSION") ? CompanionDocuments::impressionTip()
                                                                      : CompanionDocuments::finalDiagnosisTip();
            mm->setToolTip(tip);
            box->setToolTip(tip);
            m_editors.removeAll(QPointer<QWidget>(m)); // never unlocked
        }
        (r.title[0] <= '4' ? left : right)->addWidget(box, 1);
    }
    right->addStretch(1);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);

    auto *top = new QHBoxLayout;
    top->addWidget(copy);
    top->addSpacing(20);
    top->addWidget(order);
    top->addStretch(1);
    auto *layout = new QVBoxLayout(content);
    layout->addLayout(top);
    layout->addLayout(columns, 1);
    normalFonts(content);
    // normalFonts resets the label's font, so bold is applied again after it.
    order->setFont(bold);
    return page;
}

// ---------------------------------------------------------------- pages 9 and 10

QWidget *CompanionPages::buildClinicalRecord1()
{
    QWidget *content = nullptr;
    QWidget *page = scrollingPage(QStringLiteral("companion"), 9, &content);
    QPushButton *copy = copyButton("cxButton9", content);
    connect(copy, &QPushButton::clicked, this, &CompanionPages::cxButton9Click);

    const std::pair<const char *, const char *> memos[] = {
        {"Past Medical History", "PASTMEDHISTORY"},
        {"Family History", "FAMHISTORY"},
        {"OB-Gyne/Pediatric/Surgical History", "OBSHISTORY"},
        {"Nutritional Status", "NUTSTATUS"},
        {"Immunizations", "IMMUNIZATIONS"},
        {"Chief Complaint", "CHIEFCOMP"}};
    auto *grid = new QGridLayout;
    int i = 0;
    for (const auto &m : memos) {
        QGroupBox *g = group(QLatin1String(m.first), content);
        auto *l = new QVBoxLayout(g);
        l->addWidget(memo(Pcr, m.second, g, true));
        // Six boxes in two columns, filled row by row. For example, i = 5 (Chief Complaint) lands
        // in row 2, column 1.
        grid->addWidget(g, i / 2, i % 2);
        ++i;
    }
    // The three rows share the height equally.
    for (int r = 0; r < 3; ++r)
        grid->setRowStretch(r, 1);

    auto *top = new QHBoxLayout;
    top->addWidget(copy);
    top->addStretch(1);
    auto *layout = new QVBoxLayout(content);
    layout->addLayout(top);
    layout->addLayout(grid, 1);
    normalFonts(content);
    return page;
}

QWidget *CompanionPages::buildClinicalRecord2()
{
    QWidget *content = nullptr;
    // This second clinical record page has no copy button: cxButton9 on page 9 copies for the
    // whole qry_PCR record.
    QWidget *page = scrollingPage(QStringLiteral("companion"), 10, &content);

    QGroupBox *noi = group(QStringLiteral("Brief History of Present Illness/Medico Legal Case"), content);
    auto *nl = new QVBoxLayout(noi);
    nl->addWidget(memo(Pcr, "NOI", noi, true));

    QGroupBox *vitals = group(QStringLiteral("Vital Signs"), content);
    auto *vl = new QHBoxLayout(vitals);
    // Vital sign entries are about 10 average characters plus 16 pixels wide: 86 with a 7-pixel
    // average.
    const int width = content->fontMetrics().averageCharWidth() * 10 + 16;
    const std::pair<const char *, const char *> edits[] = {
        {"BP", "BP"}, {"HR", "HR"}, {"RR", "RR"}, {"TEMP", "TEMP"}, {"WT", "WT"}, {"HT", "HT"}};
    for (const auto &e : edits) {
        vl->addWidget(label(QLatin1String(e.first), vitals));
        QWidget *w = edit(Pcr, e.second, vitals, true);
        w->setFixedWidth(width);
        vl->addWidget(w);
        vl->addSpacing(8);
    }
    // "0  Saturation(%)" with a small "2" set into the gap: O2 saturation.
    auto *caption = new QWidget(vitals);
    caption->setObjectName(QStringLiteral("pnlSaturation"));
    QLabel *o = label(QStringLiteral("0  Saturation(%)"), caption);
    o->setObjectName(QStringLiteral("lblSaturation"));
    QLabel *two = label(QStringLiteral("2"), caption);
    two->setObjectName(QStringLiteral("lblSaturation2"));
    QFont small = o->font();
    // The subscript uses 70% of the caption's point size.
    small.setPointSizeF(o->font().pointSizeF() * 0.7);
    two->setFont(small);
    const QFontMetrics fm(o->font());
    o->adjustSize();
    two->adjustSize();
    o->move(0, 0);
    // The "2" starts one pixel past the advance of "0". Its top is set to the large ascent minus
    // the small ascent plus 4, which drops it below the baseline. For example, ascents of 13 and 9
    // give y = 8.
    two->move(fm.horizontalAdvance(QStringLiteral("0")) + 1, fm.ascent() - QFontMetrics(small).ascent() + 4);
    // The caption is sized by hand because both labels are placed absolutely. Its height covers
    // whichever reaches lower, the caption label or the lowered "2".
    caption->setFixedSize(o->sizeHint().width() + 2, qMax(o->sizeHint().height(), two->y() + two->sizeHint().height()));
    vl->addWidget(caption);
    QWidget *sat = edit(Pcr, "AUTOSATURATION", vitals, true);
    sat->setFixedWidth(width);
    vl->addWidget(sat);
    vl->addStretch(1);

    QGroupBox *pain = group(QStringLiteral("Pain Assessment (if applicable)"), content);
    auto *pl = new QVBoxLayout(pain);
    pl->addWidget(memo(Pcr, "PAINASSESS", pain, true));
    QGroupBox *neuro = group(QStringLiteral("Neurologic Exam (if applicable)"), content);
    auto *rl = new QVBoxLayout(neuro);
    rl->addWidget(memo(Pcr, "NEUROEXAM", neuro, true));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(pain, 1);
    bottom->addWidget(neuro, 1);

    auto *layout = new QVBoxLayout(content);
    layout->addWidget(noi, 1);
    layout->addWidget(vitals);
    layout->addLayout(bottom, 1);
    normalFonts(content);
    // normalFonts has just reset every font, so the reduced size is applied again, not bold.
    small.setBold(false);
    two->setFont(small);
    return page;
}

} // namespace kiv
