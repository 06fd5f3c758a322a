/*
 * Runs the user administration window: a modeless grid of accounts over the qry_User dataset, with
 * Add, Edit, Close and a name search. The window only shows and selects. UsersOperation (m_op)
 * opens, searches, adds and edits, and calls back runCredentials for Add and Edit. runCredentials
 * runs the Tf_UserTemp dialog, whose validator is m_op.validate. The grid and the dataset keep
 * their current row in step both ways, and a footer under the login column shows the row count.
 */
#include "fusers.h"

#include "datamodule.h"
#include "datasetmodel.h"
#include "fusertemp.h"
#include "prompter.h"
#include "session.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace kiv {

namespace {
// The name under which both the model and the selection code fetch the accounts dataset from the
// data module.
const QString kUsers = QStringLiteral("qry_User");
// The order must match the setColumns list in the constructor: login, name, doctor flag, pharmacy
// access.
enum Column { ColLogin, ColName, ColDoctor, ColRx };

// A grid that says so when it has no rows.
class UsersGrid : public QTableView {
public:
    using QTableView::QTableView;
    // Painted over an empty grid; when it is empty itself, nothing is painted.
    QString emptyText;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QTableView::paintEvent(event);
        // Drawn after the normal paint so the message lies on top, centred across the viewport and
        // 16 pixels below its top edge.
        if (model() && model()->rowCount() == 0 && !emptyText.isEmpty()) {
            QPainter p(viewport());
            p.setPen(palette().color(QPalette::PlaceholderText));
            p.drawText(viewport()->rect().adjusted(0, 16, 0, 0), Qt::AlignHCenter | Qt::AlignTop, emptyText);
        }
    }
};

// Draws a cell's icon in the middle of the cell.
class CentredIconDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // Kept aside before opt is stripped, so the style draws only background, selection and
        // focus, and the icon is then placed by hand.
        const QIcon icon = opt.icon;
        // The cell (background, selection, focus) without its icon and text, then the icon.
        opt.icon = QIcon();
        opt.text.clear();
        opt.features &= ~(QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration);
        QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        const QSize size = opt.decorationSize;
        // For example, a cell at x 0..109 and y 0..23 with a 16x16 decoration has centre (54,11),
        // so the icon's target starts at (46,3).
        const QRect target(opt.rect.center() - QPoint(size.width() / 2, size.height() / 2), size);
        icon.paint(painter, target, Qt::AlignCenter,
                   (opt.state & QStyle::State_Selected) ? QIcon::Selected : QIcon::Normal);
    }
};

// Paints a green tick or a red cross with 5-pixel round-capped strokes on a transparent 32-pixel
// square. The grid scales it down to its 16-pixel icon size.
QIcon drawnIcon(bool tick)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(tick ? QColor(0x2e, 0x9d, 0x3a) : QColor(0xd0, 0x32, 0x2c), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    if (tick) {
        p.drawPolyline(QPolygonF({QPointF(6, 17), QPointF(13, 24), QPointF(26, 8)}));
    } else {
        p.drawLine(QPointF(8, 8), QPointF(24, 24));
        p.drawLine(QPointF(24, 8), QPointF(8, 24));
    }
    return QIcon(pm);
}

// A magnifier (a ring and a diagonal handle) for the search field's trailing button.
QIcon searchIcon()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x44, 0x44, 0x44), 3.2, Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(QPointF(13, 13), 8, 8);
    p.drawLine(QPointF(19, 19), QPointF(27, 27));
    return QIcon(pm);
}
} // namespace

QIcon Tf_Users::tickIcon()
{
    // Built on the first call only and reused by every cell that asks for it afterwards.
    static const QIcon icon = drawnIcon(true);
    return icon;
}

QIcon Tf_Users::crossIcon()
{
    static const QIcon icon = drawnIcon(false);
    return icon;
}

Tf_Users::Tf_Users(DataModule &dm, Session &session, Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_session(session), m_prompter(prompter), m_op(dm, session, prompter)
{
    setObjectName(QStringLiteral("f_Users"));
    setWindowTitle(QStringLiteral("Users"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);
    setFixedSize(720, 480);

    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->setMinimumWidth(84);
        return b;
    };
    cxButton3 = button("cxButton3", QStringLiteral("&Add"));
    cxButton1 = button("cxButton1", QStringLiteral("&Edit"));
    cxButton2 = button("cxButton2", QStringLiteral("&Close"));
    connect(cxButton3, &QPushButton::clicked, this, &Tf_Users::cxButton3Click);
    connect(cxButton1, &QPushButton::clicked, this, &Tf_Users::cxButton1Click);
    connect(cxButton2, &QPushButton::clicked, this, &Tf_Users::cxButton2Click);

    cxButtonEdit1 = new QLineEdit(this);
    cxButtonEdit1->setObjectName(QStringLiteral("cxButtonEdit1"));
    cxButtonEdit1->setMinimumWidth(240);
    cxButtonEdit1->setPlaceholderText(QStringLiteral("Name"));
    cxButtonEdit1->setMaxLength(UsersOperation::nameMaxLength()); // the column searched
    cxButtonEdit1->installEventFilter(this);
    cxButtonEdit1Button = cxButtonEdit1->addAction(searchIcon(), QLineEdit::TrailingPosition);
    cxButtonEdit1Button->setObjectName(QStringLiteral("cxButtonEdit1Button"));
    cxButtonEdit1Button->setToolTip(QStringLiteral("Search"));
    connect(cxButtonEdit1Button, &QAction::triggered, this, &Tf_Users::search);
    auto *searchLabel = new QLabel(QStringLiteral("Search:"), this);
    searchLabel->setBuddy(cxButtonEdit1);

    Dataset &users = dm.ds(kUsers);
    m_model = new DatasetModel(&users, this);
    m_model->setColumns({{QStringLiteral("LOGINNAME"), QStringLiteral("USER NAME"), {}},
                         {QStringLiteral("NAME"), QStringLiteral("NAME"), {}},
                         {QStringLiteral("ISDOCTOR"), QStringLiteral("DOCTOR"), {}},
                         {QStringLiteral("PHARMACYACCESS"), QStringLiteral("RX ACCESS"), {}}});
    // For the two flag columns the cell shows no text, a tick or cross icon, and Yes or No as its
    // tip and accessible text. ISDOCTOR is read as a boolean, while PHARMACYACCESS counts as yes
    // only when it is exactly the string Y.
    m_model->setRoleHook([this](int row, int column, int role) -> QVariant {
        if (column != ColDoctor && column != ColRx)
            return {};
        Dataset *ds = m_model->dataset();
        const bool yes = column == ColDoctor
            ? ds->rowValue(row, QStringLiteral("ISDOCTOR")).toBool()
            : ds->rowValue(row, QStringLiteral("PHARMACYACCESS")).toString() == QLatin1String("Y");
        switch (role) {
        case Qt::DisplayRole:
            return QString();
        case Qt::DecorationRole:
            return yes ? tickIcon() : crossIcon();
        case Qt::AccessibleTextRole:
        case Qt::ToolTipRole:
            return yes ? QStringLiteral("Yes") : QStringLiteral("No");
        default:
            return {};
        }
    });

    auto *grid = new UsersGrid(this);
    grid->emptyText = QStringLiteral("No Display To Display");
    cxGrid1 = grid;
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(m_model);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->setAlternatingRowColors(true);
    cxGrid1->verticalHeader()->hide();
    // The row height is the font height plus 10 pixels; for example, 16 + 10 = 26.
    cxGrid1->verticalHeader()->setDefaultSectionSize(cxGrid1->fontMetrics().height() + 10);
    // The columns share the grid's width; the display name takes what the others leave.
    QHeaderView *header = cxGrid1->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionResizeMode(ColName, QHeaderView::Stretch);
    // The other columns get fixed widths of 150, 110 and 110 pixels, and the stretched name column
    // takes the rest of the grid's width.
    header->resizeSection(ColLogin, 150);
    header->resizeSection(ColDoctor, 110);
    header->resizeSection(ColRx, 110);
    cxGrid1->horizontalHeader()->setHighlightSections(false);
    cxGrid1->setIconSize(QSize(16, 16));
    auto *iconDelegate = new CentredIconDelegate(cxGrid1);
    cxGrid1->setItemDelegateForColumn(ColDoctor, iconDelegate);
    cxGrid1->setItemDelegateForColumn(ColRx, iconDelegate);
    // A double-click on any cell starts the same edit as the Edit button.
    connect(cxGrid1, &QTableView::doubleClicked, this, [this](const QModelIndex &) { cxButton1Click(); });
    connect(cxGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                Dataset &u = m_dm.ds(kUsers);
                // The grid moves the dataset only while the dataset is browsing, so a click never
                // shifts its row during an insert or edit. The row comparison stops the echo that
                // syncSelection's own moves would cause.
                if (current.isValid() && current.row() != u.currentRow() && u.state() == DatasetState::Browse)
                    u.setCurrentRow(current.row());
            });
    // The other direction: when the dataset moves, for example after a search, add or edit, its
    // row becomes selected in the grid.
    connect(&users, &Dataset::currentChanged, this, &Tf_Users::syncSelection);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        syncSelection();
        updateFooter();
    });
    // Insertions and removals change the count as well as resets.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &Tf_Users::updateFooter);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &Tf_Users::updateFooter);

    // Footer: the number of accounts, under the first column.
    auto *footer = new QFrame(this);
    footer->setObjectName(QStringLiteral("footer"));
    footer->setFrameShape(QFrame::StyledPanel);
    auto *footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(0, 2, 0, 2);
    footerCount = new QLabel(footer);
    footerCount->setObjectName(QStringLiteral("footerCount"));
    footerCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    footerCount->setContentsMargins(0, 0, 6, 0);
    QFont ff = footerCount->font();
    ff.setBold(true);
    footerCount->setFont(ff);
    footerLayout->addWidget(footerCount);
    footerLayout->addStretch();
    connect(cxGrid1->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) {
                // Keeps the count exactly as wide as the login column whenever that column is
                // resized.
                if (section == ColLogin)
                    footerCount->setFixedWidth(size);
            });

    auto *top = new QHBoxLayout;
    top->addWidget(cxButton3);
    top->addWidget(cxButton1);
    top->addWidget(cxButton2);
    top->addStretch();
    top->addWidget(searchLabel);
    top->addWidget(cxButtonEdit1);

    auto *gridBox = new QVBoxLayout;
    gridBox->setSpacing(0);
    gridBox->addWidget(cxGrid1, 1);
    gridBox->addWidget(footer);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    layout->addLayout(top);
    layout->addLayout(gridBox, 1);

    // A user who is no administrator (after a log off) has no business with the open window.
    connect(&m_session, &Session::changed, this, [this] {
        // The window is only hidden, not closed, so it can be shown again for the next
        // administrator.
        if (!m_session.administrator())
            hide();
    });
    // Sets the footer for the rows already present, before any reset signal arrives.
    updateFooter();
}

void Tf_Users::setCredentialsDialog(Tf_UserTemp *dialog)
{
    m_userTemp = dialog;
    // Whichever dialog is set gets m_op.validate as its validator. A null dialog leaves the next
    // credentialsDialog call to build one.
    if (m_userTemp)
        m_userTemp->setValidator([this] { return m_op.validate(); });
}

Tf_UserTemp *Tf_Users::credentialsDialog()
{
    // Created on the first Add or Edit and parented to this window, so it is deleted with the
    // window.
    if (!m_userTemp)
        setCredentialsDialog(new Tf_UserTemp(m_dm, m_session, m_prompter, this));
    return m_userTemp;
}

bool Tf_Users::prepareAndShow()
{
    // When m_op.open fails, nothing is shown and the caller gets false.
    if (!m_op.open())
        return false;
    setWindowTitle(QStringLiteral("Users"));
    show();
    raise();
    activateWindow();
    return true;
}

void Tf_Users::search()
{
    // The typed name goes to m_op exactly as entered, including when it is empty.
    m_op.search(cxButtonEdit1->text());
}

bool Tf_Users::runCredentials()
{
    // This is the credentials step handed to m_op's add and edit. It is true only when the dialog
    // closed accepted.
    return credentialsDialog()->exec() == QDialog::Accepted;
}

void Tf_Users::cxButton3Click()
{
    // The current search text goes to m_op along with the credentials step.
    m_op.add([this] { return runCredentials(); }, cxButtonEdit1->text());
}

void Tf_Users::cxButton1Click()
{
    m_op.edit([this] { return runCredentials(); }, cxButtonEdit1->text());
}

void Tf_Users::cxButton2Click()
{
    close();
}

void Tf_Users::syncSelection()
{
    const Dataset &u = m_dm.ds(kUsers);
    const int row = u.currentRow();
    // When the dataset has no current row (-1), or a row past the model's rows, the grid's
    // selection is cleared rather than pointed at a missing row.
    if (row < 0 || row >= m_model->rowCount()) {
        cxGrid1->clearSelection();
        return;
    }
    // The grid is moved only when the rows differ, which keeps the currentRowChanged handler from
    // setting the dataset row again.
    if (cxGrid1->currentIndex().row() != row) {
        cxGrid1->setCurrentIndex(m_model->index(row, 0));
        cxGrid1->selectRow(row);
    }
}

void Tf_Users::updateFooter()
{
    footerCount->setText(QString::number(m_model->rowCount()));
    // The width is applied here as well as on resize, so the count lines up even when no resize
    // signal has come.
    footerCount->setFixedWidth(cxGrid1->columnWidth(ColLogin));
}

void Tf_Users::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on its screen at each showing.
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    // Synced again on each showing, because the dataset may have moved while the window was
    // hidden.
    syncSelection();
    updateFooter();
}

bool Tf_Users::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the search box does not search; only its button does.
    if (watched == cxButtonEdit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Returning true consumes the key, so it reaches neither the line edit nor the dialog's
        // own Enter handling.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kiv
