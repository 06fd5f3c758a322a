/*
 * Builds and runs the clinical summary window: a header with patient, admission, posting box and
 * physician on duty, a column of document buttons, a tab control of pages and a bottom row of
 * buttons. Choosing a document shows only that document's tabs. Every page change goes through
 * changePage: it saves the CF4 and runs the leaving work, then the entering page state.
 * m_pageGuard keeps the tab control's own signals from re-entering that path. Saving and posting
 * are delegated to SummarySave through callbacks wired in the constructor, and conflicts return to
 * settle for the user's answer. applyLocks makes the editors follow the posted state and a
 * read-only opening, and closing asks about per-dataset entries before the record holder is
 * released.
 */
#include "frfa.h"

#include "cf4pages.h"
#include "datamodule.h"
#include "datetext.h"
#include "dbeditors.h"
#include "prompter.h"
#include "refusal.h"
#include "windowgeometry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScopedValueRollback>
#include <QKeyEvent>
#include <QScrollArea>
#include <QShowEvent>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kiv {

namespace {

const QString kRfa = QStringLiteral("qry_RFA");
const QString kHospRec = QStringLiteral("qry_HospRec");

// How the question texts write a date and time.
QString whenText(const QDateTime &when)
{
    return displayDateTime(when);
}

// True only for an open dataset with at least one record; the posted test and BP status read
// values only behind it.
bool hasRow(const Dataset &ds)
{
    return ds.isOpen() && ds.recordCount() > 0;
}

// Edit or Insert: the row holds entries not yet posted to the dataset.
bool editing(const Dataset &ds)
{
    return ds.state() == DatasetState::Edit || ds.state() == DatasetState::Insert;
}

// The documents whose pages the closing question covers beside the CF4: their dataset, how the
// question names them, and their document number.
struct DocumentEntries {
    const char *dataset;
    const char *caption;
    int document;
};
// Read in this order by unsavedEntries, saveEntriesBeforeClosing and dropEntriesBeforeClosing, so
// it also sets the order of names in the closing question and the order of the stores.
const DocumentEntries kDocumentEntries[] = {
    {"qry_DisSum", "the discharge summary", Tf_RFA::DischargeSummary},
    {"qry_OB", "the OB history and physical examination", Tf_RFA::ObHistory},
    {"qry_MedAbs", "the medical abstract", Tf_RFA::MedicalAbstract},
    {"qry_PCR", "the patient's clinical record", Tf_RFA::ClinicalRecord},
    {"qry_CF3", "the CF3", Tf_RFA::CF3},
    {"qry_refForm", "the referral form", Tf_RFA::ReferralForm},
    {"qry_refLetter", "the referral letter", Tf_RFA::ReferralLetter},
};

// The selected="true" rule only takes effect because markChoice re-polishes each button whose
// property changes.
const char *const kStyle = R"(
#pnlHeader { background: #eef3f8; border: 1px solid #c3d1de; border-radius: 4px; }
#pnlHeader QLabel { background: transparent; }
#cxLabel37 { color: #12385c; }
#lblReadOnly { color: #b00020; font-weight: bold; }
#Panel5 QPushButton { text-align: left; padding: 7px 10px; min-height: 22px; }
#Panel5 QPushButton[selected="true"] {
    background: #2f6ea5; color: white; font-weight: bold;
    border: 1px solid #245a87; border-radius: 3px;
}
QLabel#lblPlaceholder { color: #7a8794; }
)";

} // namespace

// ---------------------------------------------------------------- building

Tf_RFA::Tf_RFA(DataModule &dm, Session &session, Prompter &prompter, QWidget *parent)
    : QWidget(parent, Qt::Window), m_dm(dm), m_session(session), m_prompter(prompter),
      m_pages(std::make_unique<Cf4Pages>(dm, prompter)),
      m_checks(std::make_unique<SectionChecks>(dm, prompter)),
      m_save(std::make_unique<SummarySave>(dm, prompter, *m_checks))
{
    setObjectName(QStringLiteral("f_RFA"));
    setWindowTitle(QStringLiteral("Patient's Clinical Summary"));
    setStyleSheet(QLatin1String(kStyle));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addWidget(buildHeader());
    auto *middle = new QHBoxLayout;
    middle->setSpacing(6);
    middle->addWidget(buildDocumentColumn());
    middle->addWidget(buildPages(), 1);
    layout->addLayout(middle, 1);
    layout->addWidget(buildBottom());

    // What saving and posting need from the window and the program.
    SummarySave &s = *m_save;
    s.user = [this] { return user(); };
    s.workstationAddress = [this] { return workstationAddress ? workstationAddress() : QString(); };
    // m_savePage is set (0 or more) only while saveEntriesBeforeClosing saves a referral page;
    // otherwise the save works on the page shown.
    s.currentPage = [this] { return m_savePage >= 0 ? m_savePage : m_page; };
    s.updateMedicineRecord = [this] { return updateMedicineRecord ? updateMedicineRecord() : Result::success(); };
    s.composePastMedicalHistory = [this] { m_pages->checklists().PastMedsExecute(); };
    s.reloadReferrals = [this] {
        if (reloadReferrals)
            reloadReferrals();
    };
    // A read-only opening never stores the companion forms, whatever the save asks for.
    s.saveForms = [this](int document) {
        if (saveForms && !m_readOnly)
            saveForms(document);
    };
    s.setCurrentPage = [this](int page) { setCurrentPage(page); };
    s.runPageStates = [this] { runAllPageStates(); };

    // The page states the editors ask for, and the BP status rule.
    connect(m_pages.get(), &Cf4Pages::pageStateRequested, this, [this](int page) {
        // Page states requested by the editors, for pages 0 to 2 only; a request for any other
        // page is ignored.
        if (page == 0)
            runPageState0();
        else if (page == 1)
            UIROSExecute(m_dm, lookup());
        else if (page == 2)
            UIPEExecute(m_dm, lookup());
    });
    connect(m_pages.get(), &Cf4Pages::bpStatusClicked, this, &Tf_RFA::bpStatusClicked);

    // The posting box shows the record's CF4POSTED.
    Dataset &rfa = m_dm.ds(kRfa);
    // Any opening, closing, state change, move or row change of qry_RFA re-syncs the posting box
    // and, through it, the locks.
    for (auto signal : {&Dataset::opened, &Dataset::closed, &Dataset::stateChanged})
        connect(&rfa, signal, this, &Tf_RFA::syncPostBox);
    connect(&rfa, &Dataset::currentChanged, this, &Tf_RFA::syncPostBox);
    connect(&rfa, &Dataset::rowChanged, this, &Tf_RFA::syncPostBox);

    // Hidden until fillHeader finds a valid discharge date.
    setDischargeVisible(false);

    // Ctrl+PgDn / Ctrl+Tab and Ctrl+PgUp / Ctrl+Shift+Tab move between the pages shown, from
    // wherever the focus is in the window (editors would take the keys for themselves otherwise).
    qApp->installEventFilter(this);
}

// Returns +1, -1 or 0. Ctrl is needed and Alt rules the key out. For example, Ctrl+PgDn gives 1,
// Ctrl+Shift+Tab gives -1, and Ctrl+Alt+PgDn gives 0. Backtab is handled because Shift+Tab can
// arrive under that key.
int Tf_RFA::pageStepOf(const QKeyEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier) || (event->modifiers() & Qt::AltModifier))
        return 0;
    switch (event->key()) {
    case Qt::Key_PageDown: return 1;
    case Qt::Key_PageUp: return -1;
    case Qt::Key_Tab: return (event->modifiers() & Qt::ShiftModifier) ? -1 : 1;
    case Qt::Key_Backtab: return -1;
    }
    return 0;
}

bool Tf_RFA::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sits on the whole application, so only events for widgets inside this window are
    // considered; other windows keep their keys.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (const int step = pageStepOf(key)) {
            // Accepting the override stops any shortcut or editor from claiming the key; the key
            // press that follows reaches this filter and steps the page.
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept(); // the key press comes to this filter, not to a shortcut
                return true;
            }
            stepPage(step);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Walks round the tabs, skipping hidden ones, for at most PageCount steps; adding PageCount keeps
// the remainder non-negative, e.g. step -1 from page 0 gives PageCount - 1. If no other tab is
// visible, the walk ends on m_page and nothing changes.
void Tf_RFA::stepPage(int step)
{
    int page = m_page;
    for (int n = 0; n < PageCount; ++n) {
        page = (page + step + PageCount) % PageCount;
        if (cxPageControl1->isTabVisible(page))
            break;
    }
    if (page != m_page)
        setCurrentPage(page);
}

Tf_RFA::~Tf_RFA()
{
    // Nothing of the window's work may run while its widgets go: removing pages changes the
    // current one. The pages go before the object that owns their editors' rules.
    m_pageGuard = true;
    disconnect(cxPageControl1, nullptr, this, nullptr);
    // The signals of qry_RFA would otherwise call syncPostBox and applyLocks while the window's
    // members are being destroyed.
    disconnect(&m_dm.ds(kRfa), nullptr, this, nullptr);
    delete cxPageControl1;
    cxPageControl1 = nullptr;
}

QWidget *Tf_RFA::buildHeader()
{
    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("pnlHeader"));
    auto label = [header](const char *name, const QString &text) {
        auto *l = new QLabel(text, header);
        l->setObjectName(QLatin1String(name));
        l->setTextFormat(Qt::PlainText);
        return l;
    };
    QFont bold = font();
    bold.setBold(true);
    QFont patientFont = bold;
    // The patient line is bold at 1.3 times the font's point size.
    patientFont.setPointSizeF(bold.pointSizeF() * 1.3);

    QLabel *patientCaption = label("lblPatient", QStringLiteral("PATIENT :"));
    cxLabel37 = label("cxLabel37", QString());
    cxLabel37->setFont(patientFont);
    cxLabel37->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblAdmitted = label("lblAdmitted", QStringLiteral("ADMITTED"));
    lblAdmittedColon = label("lblAdmittedColon", QStringLiteral(":"));
    cxLabel101 = label("cxLabel101", QString());
    lblDischarged = label("lblDischarged", QStringLiteral("DISCHARGED"));
    lblDischargedColon = label("lblDischargedColon", QStringLiteral(":"));
    cxLabel102 = label("cxLabel102", QString());
    for (QLabel *l : {patientCaption, cxLabel101, cxLabel102})
        l->setFont(bold);
    patientCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    auto *who = new QGridLayout;
    who->setHorizontalSpacing(8);
    who->setVerticalSpacing(3);
    who->addWidget(patientCaption, 0, 0, 1, 2);
    who->addWidget(cxLabel37, 0, 2, 1, 5);
    who->addWidget(lblAdmitted, 1, 0);
    who->addWidget(lblAdmittedColon, 1, 1);
    who->addWidget(cxLabel101, 1, 2);
    who->addItem(new QSpacerItem(28, 1), 1, 3);
    who->addWidget(lblDischarged, 1, 4);
    who->addWidget(lblDischargedColon, 1, 5);
    who->addWidget(cxLabel102, 1, 6);
    who->setColumnStretch(7, 1);

    // Read-only opening: whose summary it is.
    auto *readOnly = label("lblReadOnly", QString());
    // Its text is set by confirmHolder and its visibility by applyLocks, which shows it only on a
    // read-only opening.
    readOnly->setVisible(false);
    who->addWidget(readOnly, 2, 0, 1, 8);

    // Posting box, physician on duty and its override.
    CF4POSTED = new QCheckBox(QStringLiteral("POST CLINICAL SUMMARY"), header);
    CF4POSTED->setObjectName(QStringLiteral("CF4POSTED"));
    CF4POSTED->setFont(bold);
    connect(CF4POSTED, &QCheckBox::clicked, this, &Tf_RFA::CF4POSTEDClick);

    QLabel *kivCaption = label("lblKIV", QStringLiteral("KIV"));
    kivCaption->setFont(bold);
    cxDBLookupComboBox1 = new DbLookupCombo(header);
    cxDBLookupComboBox1->setObjectName(QStringLiteral("cxDBLookupComboBox1"));
    cxDBLookupComboBox1->setMinimumWidth(240);
    cxDBLookupComboBox1->setToolTip(QStringLiteral("Physician on duty"));
    cxDBLookupComboBox1->setListSource(&m_dm.ds(QStringLiteral("brw_KIV")), QStringLiteral("ID"), QStringLiteral("NAME"));
    cxDBLookupComboBox1->bind(&m_dm.ds(kRfa), QStringLiteral("KIVID"));
    // Greyed until OverrideExecute enables it after a sign-in.
    cxDBLookupComboBox1->setEnabled(false);
    connect(cxDBLookupComboBox1, &DbLookupCombo::closedUp, this, &Tf_RFA::cxDBLookupComboBox1PropertiesCloseUp);

    Override = new QAction(QStringLiteral("Override"), this);
    Override->setObjectName(QStringLiteral("Override"));
    Override->setToolTip(QStringLiteral(
        "Override: sign in as the physician who takes over, then choose the physician on duty.\n"
        "Closing the sign-in without signing in ends the program; this summary is closed first "
        "(unsaved entries are asked about, the medicine record is kept, the record is released)."));
    connect(Override, &QAction::triggered, this, &Tf_RFA::OverrideExecute);
    cxButton13 = new QPushButton(QStringLiteral("Override"), header);
    cxButton13->setObjectName(QStringLiteral("cxButton13"));
    cxButton13->setToolTip(Override->toolTip());
    cxButton13->setAutoDefault(false);
    // The button only triggers the action, so both share OverrideExecute; applyLocks enables and
    // disables them together.
    connect(cxButton13, &QPushButton::clicked, Override, &QAction::trigger);

    auto *kivRow = new QHBoxLayout;
    kivRow->setSpacing(6);
    kivRow->addWidget(kivCaption);
    kivRow->addWidget(cxDBLookupComboBox1, 1);
    kivRow->addWidget(cxButton13);
    auto *right = new QVBoxLayout;
    right->setSpacing(4);
    right->addWidget(CF4POSTED, 0, Qt::AlignRight);
    right->addLayout(kivRow);

    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(10, 6, 10, 6);
    row->addLayout(who, 1);
    row->addSpacing(16);
    row->addLayout(right);
    return header;
}

QWidget *Tf_RFA::buildDocumentColumn()
{
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel5"));
    panel->setFixedWidth(185);
    auto *col = new QVBoxLayout(panel);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    auto button = [&](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, panel);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->setProperty("selected", false);
        col->addWidget(b);
        return b;
    };
    cxButton15 = button("cxButton15", QStringLiteral("CF4"));
    cxButton16 = button("cxButton16", QStringLiteral("Discharge Summary"));
    cxButton17 = button("cxButton17", QStringLiteral("Medical Abstract "));
    cxButton18 = button("cxButton18", QStringLiteral("Patient's Clinical Record"));
    cxButton19 = button("cxButton19", QStringLiteral("OB History and PE"));
    cxButton12 = button("cxButton12", QStringLiteral("CF3"));
    cxButton14 = button("cxButton14", QStringLiteral("Refferal"));
    col->addStretch(1);

    // The referral button opens this menu rather than a document of its own; each action picks one
    // of the two referral documents.
    PopupMenu2 = new QMenu(cxButton14);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    REFFERALLETTER1 = PopupMenu2->addAction(QStringLiteral("Refferal Letter"));
    REFFERALLETTER1->setObjectName(QStringLiteral("REFFERALLETTER1"));
    REFFERALFORM1 = PopupMenu2->addAction(QStringLiteral("Refferal Form"));
    REFFERALFORM1->setObjectName(QStringLiteral("REFFERALFORM1"));
    cxButton14->setMenu(PopupMenu2);

    connect(cxButton15, &QPushButton::clicked, this, &Tf_RFA::cxButton15Click);
    connect(cxButton16, &QPushButton::clicked, this, &Tf_RFA::cxButton16Click);
    connect(cxButton17, &QPushButton::clicked, this, &Tf_RFA::cxButton17Click);
    connect(cxButton18, &QPushButton::clicked, this, &Tf_RFA::cxButton18Click);
    connect(cxButton19, &QPushButton::clicked, this, &Tf_RFA::cxButton19Click);
    connect(cxButton12, &QPushButton::clicked, this, &Tf_RFA::cxButton12Click);
    connect(REFFERALLETTER1, &QAction::triggered, this, &Tf_RFA::REFFERALLETTER1Click);
    connect(REFFERALFORM1, &QAction::triggered, this, &Tf_RFA::REFFERALFORM1Click);
    return panel;
}

QWidget *Tf_RFA::buildPages()
{
    cxPageControl1 = new QTabWidget(this);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    cxPageControl1->setDocumentMode(false);
    cxPageControl1->setUsesScrollButtons(true);
    for (int i = 0; i < PageCount; ++i) {
        QWidget *holder;
        // Pages below Cf4Pages::PageCount come from Cf4Pages and count as their own content; the
        // rest get an empty holder with a vertical layout that setPageContentWidget fills.
        if (i < Cf4Pages::PageCount) {
            holder = m_pages->page(i);
            m_pageContent[i] = holder;
        } else {
            holder = new QWidget;
            holder->setObjectName(QStringLiteral("tabPage%1").arg(i));
            auto *l = new QVBoxLayout(holder);
            l->setContentsMargins(0, 0, 0, 0);
            l->setSpacing(4);
        }
        m_pageHolders[i] = holder;
        // A page that does not scroll by itself scrolls in the tab, so that a small screen
        // (1024 x 768) reaches all of it and the window never grows past the screen.
        QWidget *tab = holder;
        // A page that is already a scroll area goes into the tab as it is; any other page is
        // wrapped.
        if (!qobject_cast<QAbstractScrollArea *>(holder)) {
            auto *scroll = new QScrollArea;
            scroll->setObjectName(QStringLiteral("tabScroll%1").arg(i));
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setWidgetResizable(true);
            scroll->setWidget(holder);
            tab = scroll;
        }
        cxPageControl1->addTab(tab, pageCaption(i));
    }
    // The label of the last generation heads the drugs page.
    cxLabel180 = new QLabel(m_pageHolders[5]);
    cxLabel180->setObjectName(QStringLiteral("cxLabel180"));
    cxLabel180->setContentsMargins(6, 4, 6, 0);
    cxLabel180->setVisible(false);
    static_cast<QVBoxLayout *>(m_pageHolders[5]->layout())->addWidget(cxLabel180);

    for (int i = Cf4Pages::PageCount; i < PageCount; ++i) {
        // "&&" writes one ampersand in a tab caption, but a QLabel shows it as typed, so it is
        // turned back into a single "&" here.
        const QString caption = pageCaption(i).replace(QStringLiteral("&&"), QStringLiteral("&"));
        auto *placeholder = new QLabel(
            QStringLiteral("%1\n\nThis page is not available in this version of the program.").arg(caption));
        placeholder->setObjectName(QStringLiteral("lblPlaceholder"));
        placeholder->setAlignment(Qt::AlignCenter);
        // The placeholder stays until setPageContent puts real content on that page.
        setPageContentWidget(i, placeholder);
    }
    connect(cxPageControl1, &QTabWidget::currentChanged, this, &Tf_RFA::onTabChanged);
    return cxPageControl1;
}

QWidget *Tf_RFA::buildBottom()
{
    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("pnlBottom"));
    auto *row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 0, 0, 0);
    auto button = [bottom](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, bottom);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->setMinimumWidth(110);
        return b;
    };
    // The caption changes to the chosen document's print caption with each document choice.
    cxButton8 = button("cxButton8", QStringLiteral("Print"));
    cxButton8->setMinimumWidth(190);
    cxButton2 = button("cxButton2", QStringLiteral("&Close"));
    btnSave = button("btnSave", QStringLiteral("&Save"));
    btnCheckEcf4 = button("btnCheckEcf4", QStringLiteral("Check eCF4"));
    btnCheckEcf4->setToolTip(QStringLiteral("Checks the electronic CF4 of this summary against PhilHealth's rules"));
    row->addWidget(cxButton8);
    row->addWidget(btnCheckEcf4);
    row->addStretch(1);
    row->addWidget(cxButton2);
    row->addWidget(btnSave);
    connect(cxButton8, &QPushButton::clicked, this, &Tf_RFA::cxButton8Click);
    connect(btnCheckEcf4, &QPushButton::clicked, this, [this] {
        if (checkEcf4)
            checkEcf4();
    });
    connect(cxButton2, &QPushButton::clicked, this, &QWidget::close);
    connect(btnSave, &QPushButton::clicked, this, &Tf_RFA::btnSaveClick);
    return bottom;
}

// ---------------------------------------------------------------- texts

QString Tf_RFA::pageCaption(int index)
{
    // Two ampersands show a single "&" in the tab; an index outside 0 to PageCount-1 gives an
    // empty caption.
    static const char *const captions[PageCount] = {
        "Reason for Admission",
        "Pertinent Signs and Symptoms / ROS",
        "Physical Examination A",
        "Physical Examination B",
        "Doctors Order",
        "Drugs and Medicine",
        "Discharge Summary",
        "OB History and Physical Examination",
        "Medical Abstract",
        "Patient's Clinical Record I",
        "Patient's Clinical Record II",
        "Prenatal Consultation",
        "Delivery Outcome && Postpartum Care",
        "Refferal Form",
        "Refferal Letter",
    };
    return index >= 0 && index < PageCount ? QLatin1String(captions[index]) : QString();
}

// Tab indexes of each document; an unknown document gives none, and manageui2 then shows no tab
// and does not change the page.
QList<int> Tf_RFA::pagesOfDocument(int document)
{
    switch (document) {
    case CF4: return {0, 1, 2, 3, 4, 5};
    case DischargeSummary: return {6};
    case MedicalAbstract: return {8};
    case ClinicalRecord: return {9, 10};
    case ObHistory: return {7};
    case CF3: return {11, 12};
    case ReferralForm: return {13};
    case ReferralLetter: return {14};
    }
    return {};
}

QString Tf_RFA::printCaption(int document)
{
    switch (document) {
    case CF4: return QStringLiteral("Print CF4");
    case DischargeSummary: return QStringLiteral("Print Discharge Summary");
    case MedicalAbstract: return QStringLiteral("Print Medical Abstract");
    case ClinicalRecord: return QStringLiteral("Print PCR");
    case ObHistory: return QStringLiteral("Print OB History && PE");
    case CF3: return QStringLiteral("Print CF3");
    case ReferralForm: return QStringLiteral("Print Refferal Form");
    case ReferralLetter: return QStringLiteral("Print Refferal Letter");
    }
    return QStringLiteral("Print");
}

// Joins the parts without checking for empties: type "A", id 42, "L", "F", "M" gives "(A) 42-L, F
// M"; with no type it starts "() 42-".
QString Tf_RFA::patientText(const QString &admissionType, qint64 id, const QString &lastName, const QString &firstName,
                            const QString &middleName)
{
    return QStringLiteral("(") + admissionType + QStringLiteral(") ") + QString::number(id) + QStringLiteral("-")
           + lastName + QStringLiteral(", ") + firstName + QStringLiteral(" ") + middleName;
}

QString Tf_RFA::dateTimeText(const QDateTime &dt)
{
    return displayDateTime(dt);
}

// A blank name reads "Another user"; the workstation and the time are added only when present.
QString Tf_RFA::holderQuestion(const SummaryHolder &h)
{
    const QString who = h.name.trimmed().isEmpty() ? QStringLiteral("Another user") : h.name.trimmed();
    QString text = who + QStringLiteral(" has this clinical summary open");
    if (!h.address.trimmed().isEmpty())
        text += QStringLiteral(" on workstation ") + h.address.trimmed();
    if (h.since.isValid())
        text += QStringLiteral(" since ") + whenText(h.since);
    text += QStringLiteral(".\n\nTake over the summary?\n\n"
                           "Yes: take it over (your saves replace theirs).\n"
                           "No: open it read-only (nothing you enter is saved).\n"
                           "Cancel: do not open it.");
    return text;
}

// The answers match settle: Yes (1) reloads, No (0) overwrites, anything else leaves the entries
// unsaved.
QString Tf_RFA::conflictQuestion(const ConcurrentChange &change)
{
    return SummarySave::conflictText(change)
           + QStringLiteral("\n\nYes: reload the summary as it is stored now (your unsaved entries are dropped).\n"
                            "No: save your entries over it.\n"
                            "Cancel: do not save now (your entries stay on the screen).");
}

QString Tf_RFA::noPostingRightText()
{
    return QStringLiteral("Posting the clinical summary needs the posting right.");
}

QString Tf_RFA::noPrintingRightText()
{
    return QStringLiteral("Printing needs the posting right.");
}

QString Tf_RFA::unsavedEditsQuestion(const QStringList &entries)
{
    QString text = QStringLiteral("These entries are not saved yet:\n");
    for (const QString &e : entries)
        text += QStringLiteral("\n    - ") + e;
    text += QStringLiteral("\n\nSave them before closing?\n\n"
                           "Yes: save them and close.\n"
                           "No: close without saving them.\n"
                           "Cancel: stay in the summary (nothing is lost).");
    return text;
}

// ---------------------------------------------------------------- state

int Tf_RFA::report() const
{
    // The document number is kept in SummarySave, which saves according to it.
    return m_save->report;
}

bool Tf_RFA::prompt() const
{
    return m_save->prompt;
}

SummaryUser Tf_RFA::user() const
{
    // Without the callback, an empty user is returned, and reopenUser then reads with an empty id.
    return currentUser ? currentUser() : SummaryUser{};
}

// ---------------------------------------------------------------- header

void Tf_RFA::setDischargeVisible(bool visible)
{
    lblDischarged->setVisible(visible);
    lblDischargedColon->setVisible(visible);
    cxLabel102->setVisible(visible);
}

void Tf_RFA::fillHeader()
{
    QString type, last, first, middle;
    QDateTime admitted, discharged;
    const Dataset &list = m_dm.ds(QStringLiteral("brw_IpdList"));
    const Dataset &patient = m_dm.ds(QStringLiteral("brw_Patient"));
    // The admission is looked up by refid in brw_IpdList first, then in brw_Patient; if neither
    // finds it, the header shows the id with blank names and an empty admission date.
    const int row = list.isOpen() ? list.find({QStringLiteral("ID")}, {refid}) : -1;
    if (row >= 0) {
        auto v = [&](const char *f) { return list.rowValue(row, QLatin1String(f)); };
        type = v("ADMISSIONTYPE").toString();
        last = v("LASTNAME").toString();
        first = v("FIRSTNAME").toString();
        middle = v("MIDDLENAME").toString();
        admitted = v("DATETIMEADMITTED").toDateTime();
        discharged = v("DATETIMEDISCHARGED").toDateTime();
    } else if (const int p = patient.isOpen() ? patient.find({QStringLiteral("ID")}, {refid}) : -1; p >= 0) {
        // The header query has no admission type.
        auto v = [&](const char *f) { return patient.rowValue(p, QLatin1String(f)); };
        last = v("LASTNAME").toString();
        first = v("FIRSTNAME").toString();
        middle = v("MIDDLENAME").toString();
        admitted = v("DATETIMEADMITTED").toDateTime();
        discharged = v("DATETIMEDISCHARGED").toDateTime();
    }
    cxLabel37->setText(patientText(type, refid, last, first, middle));
    cxLabel101->setText(dateTimeText(admitted));
    DbDateEdit::setCalendarStart(this, admitted.date()); // an empty date's calendar opens on the admission
    // m_discharged later drives the drugs page state and runPageStates.
    m_discharged = discharged.isValid();
    // Hidden first and shown again only for a valid discharge, so a previous admission's discharge
    // never lingers.
    setDischargeVisible(false);
    if (discharged.isValid()) {
        cxLabel102->setText(dateTimeText(discharged));
        setDischargeVisible(true);
    } else {
        cxLabel102->clear();
    }
    if (admissionShown)
        admissionShown(refid, m_discharged);
}

void Tf_RFA::setGenerationLabel(const GenerationLabel &label)
{
    // Another display takes the label over; the window's own label is hidden so only one shows.
    if (showGenerationLabel) {
        cxLabel180->setVisible(false);
        showGenerationLabel(label);
        return;
    }
    cxLabel180->setText(label.text);
    cxLabel180->setVisible(label.visible);
}

// ---------------------------------------------------------------- pages

void Tf_RFA::setPageContentWidget(int index, QWidget *content)
{
    QWidget *holder = m_pageHolders[index];
    auto *layout = static_cast<QVBoxLayout *>(holder->layout());
    // The old content is removed from the layout and deleted once control returns to the event
    // loop.
    if (QWidget *old = m_pageContent[index]) {
        layout->removeWidget(old);
        old->deleteLater();
    }
    m_pageContent[index] = content;
    // A null content leaves the page empty.
    if (!content)
        return;
    content->setParent(holder);
    layout->addWidget(content, 1);
    content->show();
    // Its editors now mark their datasets as typed into, for the closing question.
    watchEntries(content);
    if (m_readOnly || m_lockedPosted)
        applyLocks(); // the new page's editors are locked too
}

void Tf_RFA::setPageContent(int index, QWidget *content)
{
    // Pages that Cf4Pages supplies, and indexes out of range, are never replaced.
    if (index < Cf4Pages::PageCount || index >= PageCount)
        return;
    setPageContentWidget(index, content);
}

QWidget *Tf_RFA::pageContent(int index) const
{
    return index >= 0 && index < PageCount ? m_pageContent[index] : nullptr;
}

void Tf_RFA::setOrdersPage(QWidget *page)
{
    setPageContent(4, page);
}

void Tf_RFA::setDrugsPage(QWidget *page)
{
    setPageContent(5, page);
}

void Tf_RFA::markChoice(int position)
{
    // Position i+1 selects the i-th button in this order; 0, or any other value, clears them all.
    QPushButton *buttons[] = {cxButton15, cxButton16, cxButton17, cxButton18, cxButton19, cxButton12, cxButton14};
    for (int i = 0; i < 7; ++i) {
        QPushButton *b = buttons[i];
        const bool selected = position == i + 1;
        b->setFlat(selected);
        if (b->property("selected").toBool() != selected) {
            b->setProperty("selected", selected);
            // A changed dynamic property does not restyle a widget by itself; un-polishing and
            // re-polishing applies the [selected="true"] rule.
            b->style()->unpolish(b);
            b->style()->polish(b);
            b->update();
        }
    }
}

void Tf_RFA::manageui2(int document)
{
    {
        // Hiding tabs can move the current tab; the guard keeps those changes from running the
        // leaving and entering work.
        QScopedValueRollback<bool> guard(m_pageGuard, true);
        for (int i = 0; i < PageCount; ++i)
            cxPageControl1->setTabVisible(i, false);
    }
    // In the pharmacy only the drugs page shows, renamed for Rx access, with no document button
    // marked.
    if (m_dm.pharmacyLoc) {
        {
            QScopedValueRollback<bool> guard(m_pageGuard, true);
            cxPageControl1->setTabVisible(5, true);
            cxPageControl1->setTabText(5, QStringLiteral("Drugs and Medicine (Rx Access)"));
        }
        markChoice(0);
        changePage(5);
        return;
    }
    // Both referral documents mark the referral button.
    markChoice(document == ReferralLetter ? ReferralForm : document);
    const QList<int> pages = pagesOfDocument(document);
    {
        QScopedValueRollback<bool> guard(m_pageGuard, true);
        // The drugs caption is restored in case pharmacy mode renamed it earlier.
        cxPageControl1->setTabText(5, pageCaption(5));
        for (int p : pages)
            cxPageControl1->setTabVisible(p, true);
    }
    if (!pages.isEmpty())
        changePage(pages.first());
}

void Tf_RFA::setCurrentPage(int index)
{
    if (index < 0 || index >= PageCount)
        return;
    changePage(index);
}

void Tf_RFA::onTabChanged(int index)
{
    // Only a tab change made by the user gets here. The guard filters out the window's own
    // changes, and a repeat of the current page is ignored.
    if (m_pageGuard || index < 0 || index == m_page)
        return;
    // The page being left stays on the screen while the work of leaving it runs.
    if (cxPageControl1->isTabVisible(m_page)) {
        QScopedValueRollback<bool> guard(m_pageGuard, true);
        cxPageControl1->setCurrentIndex(m_page);
    }
    changePage(index);
}

// Order matters: the leaving work runs while m_page is still the page being left, then the page
// changes under the guard, then the entering state runs; moving to the page already current only
// re-sets the tab.
void Tf_RFA::changePage(int to)
{
    const int from = m_page;
    if (to != from)
        cxPageControl1PageChanging(from);
    m_page = to;
    {
        QScopedValueRollback<bool> guard(m_pageGuard, true);
        cxPageControl1->setCurrentIndex(to);
    }
    if (to != from)
        cxPageControl1Change();
}

void Tf_RFA::cxPageControl1PageChanging(int leaving)
{
    // Skipped while FormShow moves to the first page, which runs its own first save.
    if (m_isShow)
        return;
    if (report() == CF4) {
        // Leaving a CF4 page saves without prompting, unless the window is read-only or the
        // summary is posted.
        if (!m_readOnly && !summaryPosted(m_dm.ds(kRfa))) {
            m_save->prompt = false;
            runSave();
            // Its warnings appear; the change goes ahead whatever it finds.
            (void)m_checks->manageui(leaving);
        }
        if (reloadOrders)
            reloadOrders();
    }
    // Companion forms are stored once after each document choice, since each choice sets m_saved
    // back to false.
    if (!m_saved) {
        if (saveForms && !m_readOnly)
            saveForms(report());
        m_saved = true;
    }
    // The user's account is read again on every page change.
    reopenUser();
}

void Tf_RFA::cxPageControl1Change()
{
    // Page states run only for the CF4's pages.
    if (report() != CF4)
        return;
    switch (m_page) {
    case 0:
        runPageState0();
        break;
    case 1:
        UIROSExecute(m_dm, lookup());
        break;
    case 2:
    case 3:
        (void)examPageEntry(m_dm, lookup(), m_page);
        m_pages->enterExamPage(m_page);
        break;
    case 4:
        UIDRORDERExecute(m_dm, lookup());
        break;
    case 5:
        UIDRUGSExecute(m_dm, lookup(), m_discharged);
        break;
    default:
        break;
    }
}

void Tf_RFA::reopenUser()
{
    Dataset &u = m_dm.ds(QStringLiteral("brw_user1"));
    u.close();
    // The account is read by the signed-in user's id; a failed filter or open is reported.
    Result r = u.setSlot(QStringLiteral("WHERE ID = ?"), {user().id});
    if (r)
        r = u.open();
    if (!r)
        m_prompter.error(QStringLiteral("The signed-in user's account could not be read.\n\n%1").arg(r.message()));
}

// ---------------------------------------------------------------- page states

QObject *Tf_RFA::findControl(const QString &name) const
{
    // Candidates are tried in this order and the first match wins, so a named editor of the CF4
    // pages hides a widget of the same object name elsewhere.
    QObject *found = nullptr;
    if (name == QLatin1String(controls::KivLookup))
        found = cxDBLookupComboBox1;
    else if (name == QLatin1String(controls::PostBox))
        found = m_dm.postCF4 ? CF4POSTED : nullptr; // without the right it stays greyed
    else if (QWidget *w = m_pages->editor(name))
        found = w;
    else if (QWidget *c = m_pages->control(name))
        found = c;
    else if (QObject *p = pageControls ? pageControls(name) : nullptr)
        found = p;
    else if (QWidget *byName = findChild<QWidget *>(name))
        found = byName;
    else if (QAction *action = findChild<QAction *>(name))
        found = action;
    else {
        // An editor of another page bound to that column of the summary.
        for (QWidget *w : findChildren<QWidget *>()) {
            const DbEditor *e = dbEditor(w);
            if (e && e->fieldName() == name && e->dataset() && e->dataset()->name() == kRfa) {
                found = w;
                break;
            }
        }
    }
    // Read-only: the page states reach only the data-bound editors, which stay locked; buttons,
    // menu items, grid columns and the posting box stay as the opening left them.
    if (m_readOnly && found) {
        auto *w = qobject_cast<QWidget *>(found);
        if (!w || !dbEditor(w))
            return nullptr;
    }
    return found;
}

ControlLookup Tf_RFA::lookup() const
{
    // The lookup captures this and is valid only while the window lives.
    return [this](const QString &name) { return findControl(name); };
}

void Tf_RFA::runPageState0()
{
    const Result r = UIRFAExecute(m_dm, lookup());
    if (!r)
        m_prompter.error(r.message());
}

void Tf_RFA::runAllPageStates()
{
    const Result r = runPageStates(m_dm, lookup(), m_discharged);
    if (!r)
        m_prompter.error(r.message());
}

void Tf_RFA::bpStatusClicked()
{
    const Dataset &rfa = m_dm.ds(kRfa);
    const QString status = hasRow(rfa) ? rfa.value(QStringLiteral("BPSTATUS")).toString() : QString();
    const Result r = bpStatusRule(m_dm, status, lookup());
    if (!r)
        m_prompter.error(r.message());
}

void Tf_RFA::selectFirstBpStatus()
{
    // "W/ BP" for a summary that has no BP status yet; a stored "N/A" or "Palpatory" stays, with
    // its BP values.
    Dataset &rfa = m_dm.ds(kRfa);
    // Only an editable, unposted row that is being edited gets the default.
    if (m_readOnly || !hasRow(rfa) || !editing(rfa) || summaryPosted(rfa))
        return;
    if (!rfa.value(QStringLiteral("BPSTATUS")).toString().trimmed().isEmpty())
        return;
    const Result r = rfa.setValue(QStringLiteral("BPSTATUS"), QStringLiteral("W"));
    if (!r)
        m_prompter.error(r.message());
}

void Tf_RFA::syncPostBox()
{
    const Dataset &rfa = m_dm.ds(kRfa);
    const bool posted = hasRow(rfa) && summaryPosted(rfa);
    if (CF4POSTED->isChecked() != posted) {
        // Blocked so the box taking the record's state is not mistaken for the user's change.
        const QSignalBlocker block(CF4POSTED);
        CF4POSTED->setChecked(posted);
    }
    // Posting and unposting lock and unlock the editors.
    if (posted != m_lockedPosted)
        applyLocks();
}

void Tf_RFA::applyLocks()
{
    const Dataset &rfa = m_dm.ds(kRfa);
    const bool posted = hasRow(rfa) && summaryPosted(rfa);
    m_lockedPosted = posted;
    // What an earlier run locked is unlocked, then locked again for the record as it stands.
    for (const QPointer<QWidget> &w : std::as_const(m_lockedEditors))
        if (DbEditor *e = w ? dbEditor(w) : nullptr)
            e->setLocked(false);
    m_lockedEditors.clear();
    if (m_readOnly || posted) {
        // Posted: the CF4's pages (0 to 5), the physician on duty, and the CF4's own records
        // wherever they are shown; the companion documents, the CF3 and the referral documents
        // stay editable and storable.
        auto onCf4 = [this](QWidget *w) {
            if (w == cxDBLookupComboBox1)
                return true;
            for (int i = 0; i <= 5; ++i)
                if (m_pageHolders[i] && m_pageHolders[i]->isAncestorOf(w))
                    return true;
            const DbEditor *e = dbEditor(w);
            const Dataset *ds = e ? e->dataset() : nullptr;
            return ds && (ds->name() == kRfa || ds->name() == kHospRec);
        };
        for (QWidget *w : findChildren<QWidget *>()) {
            DbEditor *e = dbEditor(w);
            // Editors locked elsewhere are never recorded, so a later run does not unlock them.
            if (!e || e->isLocked() || w->property("readOnly").toBool())
                continue; // already locked, or shown only (the composed history)
            // Read-only locks every editor; posted locks only those onCf4 picks.
            if (!m_readOnly && !onCf4(w))
                continue;
            e->setLocked(true);
            m_lockedEditors << w;
        }
    }
    if (m_readOnly) {
        CF4POSTED->setEnabled(false);
        cxDBLookupComboBox1->setEnabled(false);
    }
    // The override and Save follow the lock state on every run, so unposting enables them again.
    Override->setEnabled(!m_readOnly && !posted);
    cxButton13->setEnabled(!m_readOnly && !posted);
    btnSave->setEnabled(!m_readOnly);
    if (lockOrdersPage)
        lockOrdersPage(m_readOnly || posted);
    if (lockDrugsPage)
        lockDrugsPage(m_readOnly || posted);
    if (auto *l = findChild<QLabel *>(QStringLiteral("lblReadOnly")))
        l->setVisible(m_readOnly);
}

// ---------------------------------------------------------------- opening and showing

bool Tf_RFA::confirmHolder(const std::optional<SummaryHolder> &holder)
{
    bool readOnly = false;
    if (holder) {
        const int answer = m_prompter.confirmCancel(holderQuestion(*holder));
        if (answer < 0)
            return false;
        readOnly = answer == 0;
    }
    m_readOnly = readOnly;
    if (auto *l = findChild<QLabel *>(QStringLiteral("lblReadOnly"))) {
        const QString who = holder && !holder->name.trimmed().isEmpty() ? holder->name.trimmed()
                                                                         : QStringLiteral("another user");
        l->setText(QStringLiteral("READ-ONLY: %1 has this summary open; nothing you enter here is saved.").arg(who));
    }
    applyLocks();
    return true;
}

void Tf_RFA::showRecord()
{
    m_save->hospitalRecordId = refid;
    // A window already shown keeps its pages and entries; only the header changes to the new
    // admission.
    if (isVisible()) {
        // A second admission while the window is open: new header, no showing steps.
        fillHeader();
        raise();
        activateWindow();
        return;
    }
    // Showing sends a non-spontaneous show event, which runs FormShow.
    showRemembered(this);
}

void Tf_RFA::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, e.g. restoring a minimised window, and
    // do not run the opening steps again.
    if (!event->spontaneous())
        FormShow();
}

void Tf_RFA::FormShow()
{
    m_open = true;
    m_save->hospitalRecordId = refid;
    // 1. The companion documents and referral records.
    if (loadDocuments)
        loadDocuments();
    // 2.
    raise();
    activateWindow();
    // 3. The BP status.
    selectFirstBpStatus();
    // 4, 5. Patient, admission and discharge.
    fillHeader();
    // 6. Page 0 and the CF4 document, without the work of leaving a page.
    m_isShow = true;
    changePage(0);
    cxButton15Click();
    m_isShow = false;
    // 7, 8. What the user's rights show.
    const bool pharmacy = m_dm.pharmacyLoc;
    // A pharmacy user sees only the CF4 button.
    for (QPushButton *b : {cxButton16, cxButton17, cxButton18, cxButton19, cxButton12, cxButton14})
        b->setVisible(!pharmacy);
    // Without the posting right the posting box and Print are greyed and say why.
    if (!m_dm.postCF4) {
        allowOrExplain(CF4POSTED, false, QString(), noPostingRightText());
        allowOrExplain(cxButton8, false, QString(), noPrintingRightText());
    } else {
        CF4POSTED->setToolTip(QString());
        cxButton8->setToolTip(QString());
        cxButton8->setEnabled(true);
    }
    // 9. The first save: the record holder, and for a new summary its row.
    m_dm.promptSaveDrugs = true;
    // This save marks the user as the record holder and creates the row of a new summary; the
    // locks and the posting box are then set from the record it leaves.
    runSave();
    applyLocks();
    syncPostBox();
    cxPageControl1Change();
}

// ---------------------------------------------------------------- saving

Tf_RFA::SaveResult Tf_RFA::runSave()
{
    // A read-only window never saves, and SummarySave is not called.
    if (m_readOnly)
        return SaveResult::NotSaved;
    m_save->hospitalRecordId = refid;
    return settle(m_save->SaveExecute());
}

Tf_RFA::SaveResult Tf_RFA::settle(SaveOutcome outcome)
{
    // Loops because an overwrite can meet a newer change again. Yes (1) reloads and ends the loop.
    // No (0) overwrites and checks again. Cancel returns NotSaved with the entries still on
    // screen. For example, No then Yes gives one overwrite, then a reload.
    while (outcome.status == SaveOutcome::Conflict) {
        const int answer = m_prompter.confirmCancel(conflictQuestion(outcome.change));
        if (answer == 1) {
            const Result r = m_save->reloadSummary();
            if (!r) {
                m_prompter.error(QStringLiteral("The clinical summary could not be reloaded.\n\n%1").arg(r.message()));
                return SaveResult::NotSaved;
            }
            // The reloaded row may carry another posted state and other values, so the box, the
            // locks and the page state are set again.
            afterReload();
            return SaveResult::Reloaded;
        }
        if (answer != 0)
            return SaveResult::NotSaved;
        outcome = m_save->overwriteSave();
    }
    return outcome.ok() ? SaveResult::Saved : SaveResult::NotSaved;
}

void Tf_RFA::afterReload()
{
    syncPostBox();
    cxPageControl1Change();
}

void Tf_RFA::btnSaveClick()
{
    if (m_readOnly)
        return;
    m_save->hospitalRecordId = refid;
    const SaveOutcome out = m_save->btnSaveClick();
    // Only a conflict needs an answer here.
    if (out.status == SaveOutcome::Conflict)
        settle(out);
}

void Tf_RFA::CF4POSTEDClick(bool checked)
{
    if (!m_readOnly) {
        // The eCF4 findings come first; the physician may go and mend an entry instead of posting.
        if (checked && beforePosting && !beforePosting()) {
            // The box goes back to the record's state, unticked, when the user goes to mend a
            // finding instead.
            syncPostBox();
            return;
        }
        m_save->hospitalRecordId = refid;
        const PostOutcome out = m_save->PostExecute(checked);
        if (out.status == PostOutcome::Conflict) {
            // A posting conflict is wrapped as a save conflict so that settle asks the same
            // question.
            SaveOutcome conflict;
            conflict.status = SaveOutcome::Conflict;
            conflict.change = out.change;
            settle(conflict);
        }
    }
    // The box shows the record: ticked only once the summary is posted.
    syncPostBox();
}

void Tf_RFA::goToEditor(int page, const QString &editor)
{
    // A page out of range does nothing; an editor not found on the page leaves the focus where it
    // was.
    if (page < 0 || page >= PageCount)
        return;
    setCurrentPage(page);
    QWidget *holder = cxPageControl1->widget(page);
    QWidget *w = holder && !editor.isEmpty() ? holder->findChild<QWidget *>(editor) : nullptr;
    if (!w)
        return;
    // Only a scroll area inside the page, below the tab's widget, is scrolled to bring the editor
    // into view.
    for (QWidget *p = w->parentWidget(); p && p != holder; p = p->parentWidget())
        if (auto *scroll = qobject_cast<QScrollArea *>(p)) {
            scroll->ensureWidgetVisible(w);
            break;
        }
    w->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- document choices

void Tf_RFA::cxButton15Click()
{
    m_save->prompt = false;
    // No save during FormShow, whose step 9 saves; otherwise the CF4 is saved silently before the
    // switch.
    if (!m_isShow)
        runSave();
    m_save->report = CF4;
    // The next page change stores the forms once more.
    m_saved = false;
    manageui2(CF4);
    cxButton8->setText(printCaption(CF4));
}

void Tf_RFA::chooseCompanion(int document)
{
    m_save->prompt = false;
    // The CF4 is saved before the companion document is stored and shown.
    runSave();
    if (storeDocument && !m_readOnly)
        storeDocument(document);
    m_save->report = document;
    m_saved = false;
    manageui2(document);
    cxButton8->setText(printCaption(document));
}

void Tf_RFA::cxButton16Click()
{
    chooseCompanion(DischargeSummary);
}

void Tf_RFA::cxButton17Click()
{
    chooseCompanion(MedicalAbstract);
}

void Tf_RFA::cxButton18Click()
{
    chooseCompanion(ClinicalRecord);
}

void Tf_RFA::cxButton19Click()
{
    chooseCompanion(ObHistory);
}

void Tf_RFA::cxButton12Click()
{
    m_save->prompt = false;
    runSave();
    if (storeDocument && !m_readOnly)
        storeDocument(CF3);
    // The pages change before the document number does.
    manageui2(CF3);
    m_save->report = CF3;
    m_saved = false;
    cxButton8->setText(printCaption(CF3));
}

void Tf_RFA::REFFERALFORM1Click()
{
    // Unlike the other choices, the referral documents switch without saving the CF4 first.
    m_save->report = ReferralForm;
    manageui2(ReferralForm);
    cxButton8->setText(printCaption(ReferralForm));
    if (prepareReferral)
        prepareReferral(ReferralForm);
}

void Tf_RFA::REFFERALLETTER1Click()
{
    m_save->report = ReferralLetter;
    manageui2(ReferralLetter);
    cxButton8->setText(printCaption(ReferralLetter));
    if (prepareReferral)
        prepareReferral(ReferralLetter);
}

void Tf_RFA::cxButton8Click()
{
    // The CF4 prints what is stored: edits that no save has written yet are saved first, silently,
    // with the save's own checks and messages. When that save does not go through, nothing prints.
    if (report() == CF4 && !m_readOnly && m_save->hasUnsavedEdits()) {
        m_save->prompt = false;
        if (runSave() == SaveResult::NotSaved)
            return;
    }
    if (printDocument)
        printDocument(report());
}

// ---------------------------------------------------------------- physician on duty

void Tf_RFA::OverrideExecute()
{
    // A posted summary keeps its physician on duty; only unposting opens it again.
    if (m_readOnly || summaryPosted(m_dm.ds(kRfa)))
        return;
    // Without the callback the combo is enabled straight away.
    if (showLogin && !showLogin())
        return; // nobody signed in: the program is ending
    cxDBLookupComboBox1->setEnabled(true);
}

void Tf_RFA::cxDBLookupComboBox1PropertiesCloseUp()
{
    Dataset &rfa = m_dm.ds(kRfa);
    if (m_readOnly || summaryPosted(rfa))
        return;
    const Dataset &kiv = m_dm.ds(QStringLiteral("brw_KIV"));
    if (!hasRow(rfa) || !kiv.isOpen())
        return;
    const QVariant id = rfa.value(QStringLiteral("KIVID"));
    // A null KIVID, or an id not in brw_KIV, leaves KIVNAME as it is.
    const int row = id.isNull() ? -1 : kiv.find({QStringLiteral("ID")}, {id});
    if (row < 0)
        return;
    Result r = rfa.setValue(QStringLiteral("KIVNAME"), kiv.rowValue(row, QStringLiteral("NAME")));
    // A summary not stored yet takes the physician with its first save.
    if (r && rfa.state() == DatasetState::Insert)
        return;
    if (r)
        r = rfa.post();
    if (r)
        r = rfa.applyUpdates();
    // The row is put back into edit mode whether the store worked or not, so typing can go on; a
    // store failure is reported before any failure to re-edit.
    const Result back = rfa.edit();
    if (!r)
        m_prompter.error(
            QStringLiteral("The physician on duty could not be saved; your choice is still on the form.\n\n%1")
                .arg(r.message()));
    else if (!back)
        m_prompter.error(back.message());
}

// ---------------------------------------------------------------- closing

void Tf_RFA::watchEntries(QWidget *content)
{
    QList<QWidget *> widgets = content->findChildren<QWidget *>();
    widgets.prepend(content);
    for (QWidget *w : std::as_const(widgets)) {
        DbEditor *e = dbEditor(w);
        Dataset *ds = e ? e->dataset() : nullptr;
        if (!ds)
            continue;
        const QString name = ds->name();
        // Every edit in a data-bound editor marks its dataset by name; a dataset without a
        // name-bound editor is never asked about at closing.
        connect(e->link(), &FieldLink::edited, this, [this, name] { m_typedInto.insert(name); });
        // Read again (after a store, or for another admission): nothing typed is pending.
        if (m_watchedDatasets.contains(ds))
            continue;
        m_watchedDatasets.insert(ds);
        connect(ds, &Dataset::opened, this, [this, name] { m_typedInto.remove(name); });
        connect(ds, &Dataset::closed, this, [this, name] { m_typedInto.remove(name); });
    }
}

bool Tf_RFA::documentHasUnsavedEntries(const QString &dataset) const
{
    // A dataset is unsaved only if something was typed into it and it is still being edited or
    // holds pending updates; typed entries that were stored no longer count.
    if (!m_typedInto.contains(dataset))
        return false;
    const Dataset *ds = m_dm.find(dataset);
    return ds && ds->isOpen() && (editing(*ds) || ds->hasPendingUpdates());
}

QStringList Tf_RFA::unsavedEntries()
{
    QStringList out;
    if (m_readOnly)
        return out;
    const Dataset &rfa = m_dm.ds(kRfa);
    // The CF4 is named only for an unposted row with unsaved edits; a posted summary's entries are
    // not asked about.
    if (hasRow(rfa) && !summaryPosted(rfa) && m_save->hasUnsavedEdits())
        out << QStringLiteral("the clinical summary (CF4)");
    for (const DocumentEntries &d : kDocumentEntries)
        if (documentHasUnsavedEntries(QLatin1String(d.dataset)))
            out << QLatin1String(d.caption);
    return out;
}

bool Tf_RFA::askToSaveBeforeClosing()
{
    if (m_readOnly)
        return true;
    const QStringList entries = unsavedEntries();
    if (entries.isEmpty())
        return true;
    // Any value other than 2 in m_closeAnswer is an answer already given, by closeOnRequest; 2
    // asks the user. 1 saves, 0 drops, anything else keeps the window open.
    const int answer = m_closeAnswer != 2 ? m_closeAnswer : m_prompter.confirmCancel(unsavedEditsQuestion(entries));
    switch (answer) {
    case 1:
        return saveEntriesBeforeClosing(entries);
    case 0:
        dropEntriesBeforeClosing();
        return true;
    default:
        return false;
    }
}

bool Tf_RFA::saveEntriesBeforeClosing(const QStringList &entries)
{
    // The clinical summary's save stores the CF4 and the referral record of the page it is told.
    m_save->prompt = false;
    // The referral pages to save are collected first; each runSave with that page also stores the
    // CF4.
    QList<int> referralPages;
    for (const DocumentEntries &d : kDocumentEntries)
        if ((d.document == ReferralForm || d.document == ReferralLetter)
            && documentHasUnsavedEntries(QLatin1String(d.dataset)))
            referralPages << pagesOfDocument(d.document).value(0);
    const bool cf4 = entries.contains(QStringLiteral("the clinical summary (CF4)"));
    // The CF4 gets a save of its own only when no referral save will carry it; any save that does
    // not go through keeps the window open.
    if (cf4 && referralPages.isEmpty() && runSave() == SaveResult::NotSaved)
        return false;
    for (int page : std::as_const(referralPages)) {
        // m_savePage points the save at the referral page for this one call and is restored
        // afterwards; for the letter this is pagesOfDocument(ReferralLetter)'s first page.
        QScopedValueRollback<int> savePage(m_savePage, page);
        if (runSave() == SaveResult::NotSaved)
            return false;
    }
    // The companion documents and the CF3 through their own stores.
    for (const DocumentEntries &d : kDocumentEntries) {
        if (d.document == ReferralForm || d.document == ReferralLetter
            || !documentHasUnsavedEntries(QLatin1String(d.dataset)))
            continue;
        // Without storeEntries, or when a store fails, closing stops.
        if (!storeEntries || !storeEntries(d.document))
            return false;
    }
    return true;
}

void Tf_RFA::dropEntriesBeforeClosing()
{
    // The summary and hospital record are always dropped; the companion datasets are dropped only
    // when typed into.
    QStringList names{kRfa, kHospRec};
    for (const DocumentEntries &d : kDocumentEntries)
        if (m_typedInto.contains(QLatin1String(d.dataset)))
            names << QLatin1String(d.dataset);
    for (const QString &name : std::as_const(names)) {
        if (Dataset *ds = m_dm.find(name)) {
            ds->cancel();
            ds->cancelUpdates();
        }
    }
    m_typedInto.clear();
}

void Tf_RFA::closeOnRequest(const std::function<void(bool closed)> &done)
{
    // Entries in an open dialog are asked about only when the window is open and not read-only.
    const QString inDialog = m_open && !m_readOnly && openDialogEntries ? openDialogEntries() : QString();
    if (inDialog.isEmpty()) {
        // A window that is not open counts as closed without calling close.
        done(!m_open || close());
        return;
    }
    const QStringList entries = unsavedEntries() << inDialog;
    const int answer = m_prompter.confirmCancel(unsavedEditsQuestion(entries));
    // Only Yes (1) or No (0) with a dialog that settles lets the close go on; a cancel or a
    // refusal reports not closed.
    if (answer < 0 || answer > 1 || !settleOpenDialog || !settleOpenDialog(answer == 1)) {
        done(false);
        return;
    }
    // The dialog's own caller stores its entries once the dialog has returned; the window closes
    // after that, with the answer already given.
    auto *wait = new QTimer(this);
    wait->setInterval(20);
    connect(wait, &QTimer::timeout, this, [this, wait, answer, done] {
        if (QApplication::activeModalWidget())
            return; // the dialog, or a message of its store, is still up
        wait->stop();
        wait->deleteLater();
        // The answer given is put in m_closeAnswer for this close only, so askToSaveBeforeClosing
        // does not ask again.
        QScopedValueRollback<int> given(m_closeAnswer, answer);
        done(!m_open || close());
    });
    wait->start();
}

void Tf_RFA::releaseHolder()
{
    const Result r = m_save->releaseRecordHolder(refid);
    if (!r)
        m_prompter.error(QStringLiteral("Other users will still see this clinical summary as open by you: the record "
                                        "holder could not be cleared.\n\n%1")
                             .arg(r.message()));
}

bool Tf_RFA::FormClose()
{
    // Cancelling the question keeps the window open and the summary held.
    if (!askToSaveBeforeClosing())
        return false;
    m_open = false;
    m_save->hospitalRecordId = refid;
    if (!m_readOnly) {
        // 1. The medicine record, silently.
        m_dm.promptSaveDrugs = false;
        if (updateMedicineRecord) {
            const Result r = updateMedicineRecord();
            if (!r)
                m_prompter.error(QStringLiteral("The medicine record could not be saved.\n\n%1").arg(r.message()));
        }
        // 2. Nobody holds the summary any more.
        releaseHolder();
        // 3. The hospital record's copy of the posting state.
        m_dm.promptSaveDrugs = true;
        const Result r = m_save->UpdatePatPosting();
        if (!r)
            m_prompter.error(
                QStringLiteral("The posting state could not be copied to the hospital record.\n\n%1").arg(r.message()));
    } else {
        m_dm.promptSaveDrugs = true;
    }
    // 4. (Not when another admission is being opened: the opening looks after the list.)
    if (refreshPatientList && m_refreshOnClose)
        refreshPatientList();
    return true;
}

bool Tf_RFA::closeForNextAdmission()
{
    // A window not open has nothing to close, so the next admission can open.
    if (!m_open)
        return true;
    QScopedValueRollback<bool> noRefresh(m_refreshOnClose, false);
    return close();
}

void Tf_RFA::closeEvent(QCloseEvent *event)
{
    // An ignored close keeps the window open; the geometry is remembered only when closing goes
    // ahead.
    if (m_open && !FormClose()) {
        event->ignore();
        return;
    }
    rememberGeometry(this);
    QWidget::closeEvent(event);
}

Result Tf_RFA::releaseOnExit()
{
    // Used when the program ends without closing the window. Nothing is released when the window
    // is not open, is read-only, or has no record id.
    if (!m_open || m_readOnly || refid <= 0)
        return Result::success();
    m_save->hospitalRecordId = refid;
    const Result r = m_save->releaseRecordHolder(refid);
    if (!r)
        m_prompter.error(QStringLiteral("Other users will still see this clinical summary as open by you: the record "
                                        "holder could not be cleared.\n\n%1")
                             .arg(r.message()));
    else
        m_open = false;
    return r;
}

} // namespace kiv
