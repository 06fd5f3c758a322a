/*
 * Builds the two referral pages and forwards their buttons to Referrals: a form bound to
 * qry_refForm, with a diagnosis table over qry_icdrecord, and a letter bound to qry_refLetter.
 * Both pages are built in the constructor and held through QPointer, so page() can hand them out
 * at any time. The destructor deletes only the pages that are still without a parent. Each page's
 * Show event re-reads isLocked and passes the result to every bound editor and to the tracked
 * buttons. The delete button sends the ID found at the table's current row number in
 * qry_icdrecord.
 */
#include "referralpages.h"

#include "datamodule.h"
#include "datasetmodel.h"
#include "dbeditors.h"
#include "pagewidgets.h"
#include "cf3pages.h"
#include "referral.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace kiv {

namespace {

QLabel *heading(const QString &text, QWidget *parent)
{
    // label() builds the base label; a heading only changes its font to bold and two points above
    // the inherited size.
    QLabel *l = label(text, parent);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() + 2);
    l->setFont(f);
    return l;
}

// Works for any editor type with a parent constructor and a bind(Dataset *, QString) method; the
// field name becomes the objectName, so the editor can be found by its column's name.
template <typename Editor>
Editor *bound(Dataset &ds, const char *field, QWidget *parent)
{
    auto *e = new Editor(parent);
    e->setObjectName(QLatin1String(field));
    e->bind(&ds, QLatin1String(field));
    return e;
}

DbMemo *memo(Dataset &ds, const char *field, QWidget *parent, int lines)
{
    DbMemo *m = bound<DbMemo>(ds, field, parent);
    // The height is `lines` text lines plus 12 pixels, e.g. 3 lines at a line spacing of 16 give
    // 60 pixels.
    m->setFixedHeight(m->fontMetrics().lineSpacing() * lines + 12);
    return m;
}

} // namespace

ReferralPages::ReferralPages(DataModule &dm, Referrals &referrals, QObject *parent)
    : QObject(parent), m_dm(dm), m_referrals(referrals)
{
    // Both pages are built at once, so page(), diagnosisList() and setLocked work right after
    // construction; the filters let eventFilter see each page's Show event.
    m_form = buildForm();
    m_letter = buildLetter();
    m_form->installEventFilter(this);
    m_letter->installEventFilter(this);
}

bool ReferralPages::eventFilter(QObject *watched, QEvent *event)
{
    // Each show reads the lock state again, so pages built earlier follow a summary reopened
    // read-only; with no isLocked set, the pages are unlocked.
    if (event->type() == QEvent::Show)
        setLocked(isLocked ? isLocked() : false);
    // The base call returns false, so the Show event still reaches the page.
    return QObject::eventFilter(watched, event);
}

void ReferralPages::setLocked(bool locked)
{
    for (QWidget *page : {m_form.data(), m_letter.data()}) {
        if (!page)
            continue;
        // Every descendant is checked, including widgets inside the scroll area and the group box;
        // only those that dbEditor turns into a DbEditor are locked.
        for (QWidget *w : page->findChildren<QWidget *>())
            if (DbEditor *e = dbEditor(w))
                e->setLocked(locked);
    }
    // The buttons are not editors, so add, delete and copy are disabled here; a destroyed button
    // reads as null and is skipped.
    for (const QPointer<QWidget> &b : std::as_const(m_buttons))
        if (b)
            b->setEnabled(!locked);
}

ReferralPages::~ReferralPages()
{
    // A page that a caller took and reparented belongs to its new parent and is left alone; a
    // parentless page is deleted, and one already destroyed reads as null.
    for (const QPointer<QWidget> &p : {m_form, m_letter})
        if (p && !p->parent())
            delete p.data();
}

QWidget *ReferralPages::page(int index) const
{
    // Any index other than 13 or 14 gives null.
    return index == 13 ? m_form.data() : index == 14 ? m_letter.data() : nullptr;
}

QVariant ReferralPages::selectedDiagnosis() const
{
    const QModelIndex current = m_list->selectionModel()->currentIndex();
    Dataset &icd = m_dm.ds(QStringLiteral("qry_icdrecord"));
    // The view's row number is used as the dataset row; no current row, a closed dataset or a row
    // past recordCount gives a null QVariant.
    if (!current.isValid() || !icd.isOpen() || current.row() >= icd.recordCount())
        return QVariant();
    return icd.rowValue(current.row(), QStringLiteral("ID"));
}

void ReferralPages::btnAddClick()
{
    m_referrals.btnAddClick();
}

void ReferralPages::btnDeleteClick()
{
    // The selection is read at click time, so a null ID is sent when nothing is selected.
    m_referrals.btnDeleteClick(selectedDiagnosis());
}

void ReferralPages::cxButton20Click()
{
    m_referrals.cxButton20Click();
}

// ---------------------------------------------------------------- page 13

QWidget *ReferralPages::buildForm()
{
    QWidget *content = nullptr;
    // scrollingPage returns the outer page and sets `content`, which parents every editor and
    // layout built below.
    QWidget *page = scrollingPage(QStringLiteral("referral"), 13, &content);
    Dataset &ds = m_dm.ds(QStringLiteral("qry_refForm"));

    auto *grid = new QGridLayout;
    // Column 1 holds the editors and takes all spare width; the captions keep their own width.
    grid->setColumnStretch(1, 1);
    int row = 0;
    // `row` is captured by reference and advanced on each call, so rows stack in call order. With
    // a second widget, both keep their size hints and a trailing stretch packs them left; a single
    // widget takes stretch 1 and fills the column.
    auto addRow = [&](const QString &caption, QWidget *a, QWidget *b = nullptr) {
        grid->addWidget(label(caption, content), row, 0, Qt::AlignLeft | Qt::AlignTop);
        auto *h = new QHBoxLayout;
        h->addWidget(a, b ? 0 : 1);
        if (b)
            h->addWidget(b);
        if (b)
            h->addStretch(1);
        grid->addLayout(h, row++, 1);
    };
    auto *rfDate = bound<DbDateEdit>(ds, "RFDATE", content);
    auto *rfTime = bound<DbTimeEdit>(ds, "RFTIME", content);
    addRow(QStringLiteral("Date and Time of Reffered "), rfDate, rfTime);
    addRow(QStringLiteral("Date and Time of Receipt"), bound<DbDateEdit>(ds, "RHCIRECEIPTDATE", content),
           bound<DbTimeEdit>(ds, "RHCIRECEIPTTIME", content));
    addRow(QStringLiteral("PhilHealth Accreditation No of HCI"), bound<DbTextEdit>(ds, "RHCIHCIPHICNO", content));
    addRow(QStringLiteral("Name of Health Care Institution"), memo(ds, "RHCIHCI", content, 2));
    addRow(QStringLiteral("Address of HCI"), memo(ds, "RHCCIADDRESS", content, 3));
    addRow(QStringLiteral("Name of Receiving Physician"), bound<DbTextEdit>(ds, "RHCIRECIEVINGPHYSCIAN", content));
    addRow(QStringLiteral("Name of Nurse on Duty"), bound<DbTextEdit>(ds, "RHCINURSE", content));
    addRow(QStringLiteral("Reason for referral"), memo(ds, "PIREFERRALREASON", content, 3));

    // The diagnosis list with its add and remove buttons.
    auto *diagnoses = new QGroupBox(QStringLiteral("Diagnosis / ICD 10 Code"), content);
    diagnoses->setObjectName(QStringLiteral("grpDiagnosis"));
    m_list = new QTableView(diagnoses);
    m_list->setObjectName(QStringLiteral("grdDiagnosis"));
    // The model belongs to this object rather than the page and shows the CODE and DESCRIPTION
    // columns.
    m_model = new DatasetModel(&m_dm.ds(QStringLiteral("qry_icdrecord")), this);
    m_model->setColumns({{QStringLiteral("CODE"), QStringLiteral("CODE"), {}},
                         {QStringLiteral("DESCRIPTION"), QStringLiteral("DESCRIPTION"), {}}});
    m_list->setModel(m_model);
    // Read-only, whole-row, single selection, so selectedDiagnosis sees exactly one row or none.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);
    // CODE is held at 90 pixels, while DESCRIPTION, the last section, stretches over the rest.
    m_list->setColumnWidth(0, 90);
    auto *btnAdd = new QPushButton(diagnoses);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnAdd->setIcon(btnAdd->style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    btnAdd->setToolTip(QStringLiteral("Add a diagnosis"));
    // With autoDefault off, these buttons do not become the default button that Enter presses.
    btnAdd->setAutoDefault(false);
    auto *btnDelete = new QPushButton(diagnoses);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnDelete->setIcon(btnDelete->style()->standardIcon(QStyle::SP_TrashIcon));
    btnDelete->setToolTip(QStringLiteral("Remove the selected diagnosis"));
    btnDelete->setAutoDefault(false);
    for (QPushButton *b : {btnAdd, btnDelete})
        b->setFixedSize(28, 26);
    // Tracked so that setLocked can disable them.
    m_buttons << btnAdd << btnDelete;
    connect(btnAdd, &QPushButton::clicked, this, &ReferralPages::btnAddClick);
    connect(btnDelete, &QPushButton::clicked, this, &ReferralPages::btnDeleteClick);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnDelete);
    buttons->addStretch(1);
    auto *dl = new QVBoxLayout(diagnoses);
    dl->addLayout(buttons);
    dl->addWidget(m_list, 1);

    auto *left = new QVBoxLayout;
    left->addWidget(heading(QStringLiteral("REFFERAL HEALTH CARE INSTITUTION"), content));
    left->addLayout(grid);
    left->addStretch(1);
    // Giving content as the parent installs this layout; the editor grid and the diagnosis box
    // split the width equally.
    auto *columns = new QHBoxLayout(content);
    columns->addLayout(left, 1);
    columns->addWidget(diagnoses, 1);
    return page;
}

// ---------------------------------------------------------------- page 14

QWidget *ReferralPages::buildLetter()
{
    QWidget *content = nullptr;
    QWidget *page = scrollingPage(QStringLiteral("referral"), 14, &content);
    Dataset &ds = m_dm.ds(QStringLiteral("qry_refLetter"));

    auto *copy = new QPushButton(QStringLiteral("Copy Info from CF4"), content);
    copy->setObjectName(QStringLiteral("cxButton20"));
    copy->setAutoDefault(false);
    connect(copy, &QPushButton::clicked, this, &ReferralPages::cxButton20Click);
    // The copy button is locked together with the editors through m_buttons.
    m_buttons << copy;

    auto section = [&](QVBoxLayout *column, const QString &caption, QWidget *editor) {
        column->addWidget(label(caption, content));
        column->addWidget(editor);
    };
    auto *left = new QVBoxLayout;
    section(left, QStringLiteral("Reffered To"), memo(ds, "REFFEREDTO", content, 2));
    // Captions go in row 0 and editors in row 1; column 0 stretches so the address memo takes
    // spare width, and the date is aligned to the top of the memo's row.
    auto *addressRow = new QGridLayout;
    addressRow->addWidget(label(QStringLiteral("Address"), content), 0, 0);
    addressRow->addWidget(label(QStringLiteral("Reffered Date"), content), 0, 1);
    addressRow->addWidget(memo(ds, "REFFEREDADDRESS", content, 2), 1, 0);
    addressRow->addWidget(bound<DbDateEdit>(ds, "REFFEREDDATE", content), 1, 1, Qt::AlignTop);
    addressRow->setColumnStretch(0, 1);
    left->addLayout(addressRow);
    section(left, QStringLiteral("Physical Examination"), memo(ds, "PHYSICALEXAMINATION", content, 5));
    section(left, QStringLiteral("History of Present Illness"), memo(ds, "HISTORYOFPRESENTILLNESS", content, 4));
    section(left, QStringLiteral("Course in the ward"), memo(ds, "COURSEINTHEWARD", content, 4));
    section(left, QStringLiteral("Medicines Given"), memo(ds, "MEDICATIONGIVEN", content, 4));
    left->addStretch(1);

    auto *right = new QVBoxLayout;
    section(right, QStringLiteral("Laboratory Physical Examination"), memo(ds, "LABORATORYEXAMINATION", content, 4));
    section(right, QStringLiteral("Final Diagnosis"), memo(ds, "FINALDIAGNOSIS", content, 3));
    section(right, QStringLiteral("Latest Physical Examination"), memo(ds, "LATESTPHYSICALEXAMINATION", content, 4));
    section(right, QStringLiteral("Plans"), memo(ds, "PLANS", content, 3));
    section(right, QStringLiteral("Reason for Refferal"), memo(ds, "REASONFORREFFERAL", content, 3));
    section(right, QStringLiteral("Reffered By"), bound<DbTextEdit>(ds, "REFFEREDBY", content));
    right->addStretch(1);

    auto *top = new QHBoxLayout;
    top->addWidget(heading(QStringLiteral("REFFERAL LETTER"), content));
    // The stretch pushes the copy button to the right edge of the heading row.
    top->addStretch(1);
    top->addWidget(copy);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    auto *all = new QVBoxLayout(content);
    all->addLayout(top);
    // Only the columns stretch vertically; the heading row keeps its height.
    all->addLayout(columns, 1);
    return page;
}

} // namespace kiv
