/*
 * Builds the doctors' orders page: two buttons and a grid bound to the order list's dataset
 * through DatasetModel, with a Delete action in the grid's menu. Clicks, double clicks and the
 * action are forwarded to the order list, and Add and Remove are refused while isLocked holds. The
 * grid's selected row and the dataset's current row follow each other, and m_syncing stops either
 * change from echoing back. Model resets and row inserts or removals refresh the footer's count.
 */
#include "orderspage.h"

#include "datamodule.h"
#include "datasetmodel.h"
#include "datetext.h"
#include "fcharges.h"
#include "fdoctororder.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace kiv {

namespace {

// The marks of the "VALIDATED" column: a green tick for a validated order, a red cross for one
// that is not (or whose VALIDATE is empty).
QPixmap validationMark(bool validated, int size)
{
    // The mark is drawn on a transparent square of the given side, with a pen one seventh as wide
    // (2 px for a 14 px mark). All points are fractions of the side, so the mark scales with the
    // font.
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(validated ? QColor(0x1e, 0x8e, 0x3e) : QColor(0xd0, 0x1f, 0x1f));
    pen.setWidthF(size / 7.0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    const qreal s = size;
    if (validated) {
        QPainterPath path;
        path.moveTo(0.18 * s, 0.55 * s);
        path.lineTo(0.42 * s, 0.78 * s);
        path.lineTo(0.84 * s, 0.25 * s);
        p.drawPath(path);
    } else {
        p.drawLine(QPointF(0.25 * s, 0.25 * s), QPointF(0.75 * s, 0.75 * s));
        p.drawLine(QPointF(0.75 * s, 0.25 * s), QPointF(0.25 * s, 0.75 * s));
    }
    return pm;
}

// Cells with some air above and below their text.
class PaddedDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Only the height grows, by 8 pixels; the width is the style's own.
        return QStyledItemDelegate::sizeHint(option, index) + QSize(0, 8);
    }
};

// Paints the cell's mark centred, over the normal cell background (selection included).
class MarkDelegate : public PaddedDelegate {
public:
    using PaddedDelegate::PaddedDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Text and icon are cleared so that the style paints only the background and the
        // selection. The DecorationRole pixmap is then drawn over it, unscaled.
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.text.clear();
        opt.icon = QIcon();
        opt.features &= ~QStyleOptionViewItem::HasDecoration;
        const QWidget *w = opt.widget;
        QStyle *style = w ? w->style() : nullptr;
        if (style)
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
        const QVariant mark = index.data(Qt::DecorationRole);
        if (mark.canConvert<QPixmap>()) {
            const QPixmap pm = mark.value<QPixmap>();
            QRect r(QPoint(), pm.size());
            // Centred on the cell: a 14 px mark in a 90x30 cell at the origin has its top-left at
            // (38, 8).
            r.moveCenter(option.rect.center());
            painter->drawPixmap(r.topLeft(), pm);
        }
    }
};

} // namespace

OrdersPage::OrdersPage(DataModule &dm, Prompter &prompter, qint64 userid, const QString &username, QWidget *parent)
    : QWidget(parent), m_dm(dm), m_orders(dm, prompter, userid, username)
{
    setObjectName(QStringLiteral("pageDoctorsOrder"));
    m_dialog = new Tf_DoctorOrder(dm, m_orders, prompter, this);
    // The dialog is handed to the order list before any button or action is connected.
    m_orders.setDialog(m_dialog);

    cxButton3 = new QPushButton(QStringLiteral("&Add Doctors Order"), this);
    cxButton3->setObjectName(QStringLiteral("cxButton3"));
    cxButton4 = new QPushButton(QStringLiteral("&Edit Doctors Order"), this);
    cxButton4->setObjectName(QStringLiteral("cxButton4"));
    for (QPushButton *b : {cxButton3, cxButton4}) {
        b->setMinimumWidth(170);
        b->setAutoDefault(false);
    }

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(cxButton3);
    top->addWidget(cxButton4);
    top->addStretch(1);

    Dataset &q = m_orders.orders();
    m_model = new DatasetModel(&q, this);
    // The column order must match the Col constants used below (ColId, ColDate, ColOrder,
    // ColValidated). VALIDATED returns empty text so that only its mark shows. ORDERED BY and
    // CREATEDBY show names looked up by ID.
    m_model->setColumns({
        {QStringLiteral("ID"), QStringLiteral("ID"), {}},
        {QStringLiteral("DATEORDERED"), QStringLiteral("DATE"),
         [](const QVariant &v) { return displayValue(v, false); }},
        {QStringLiteral("DOCTORSORDER"), QStringLiteral("DOCTORS ORDER"), {}},
        {QStringLiteral("ORDERREQUESTEDBY"), QStringLiteral("ORDERED BY"),
         [this](const QVariant &v) { return nameOf(QStringLiteral("brw_DR"), v); }},
        {QStringLiteral("CREATEDBY"), QStringLiteral("CREATEDBY"),
         [this](const QVariant &v) { return nameOf(QStringLiteral("brw_docordersUsers"), v); }},
        {QStringLiteral("VALIDATE"), QStringLiteral("VALIDATED"), [](const QVariant &) { return QString(); }},
    });
    // The mark's side follows the font's line height. Both pixmaps are drawn once and shared by
    // every row.
    const int markSize = fontMetrics().height();
    const QPixmap tick = validationMark(true, markSize);
    const QPixmap cross = validationMark(false, markSize);
    Dataset *qp = &q;
    // The hook reads VALIDATE straight from the dataset row. Trimmed "Y" gives the tick, and
    // anything else, including null, gives the cross. The date column is centred, and every other
    // column is left-aligned and vertically centred.
    m_model->setRoleHook([qp, tick, cross](int row, int column, int role) -> QVariant {
        if (column == ColValidated && role == Qt::DecorationRole)
            return qp->rowValue(row, QStringLiteral("VALIDATE")).toString().trimmed() == QLatin1String("Y") ? tick
                                                                                                           : cross;
        if (role == Qt::TextAlignmentRole)
            return column == ColDate ? int(Qt::AlignCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
        return {};
    });

    grid = new FooterGrid(this);
    grid->setObjectName(QStringLiteral("cxGridDocOrders"));
    grid->setModel(m_model);
    // ID stays in the model but is never shown.
    grid->setColumnHidden(ColId, true);
    grid->view()->setItemDelegate(new PaddedDelegate(grid));
    grid->view()->setItemDelegateForColumn(ColValidated, new MarkDelegate(grid));
    grid->view()->setShowGrid(true);
    grid->setRowsFitText(true);
    grid->setDesignWidths({0, 95, 480, 220, 200, 90}, ColOrder);
    grid->view()->setContextMenuPolicy(Qt::ActionsContextMenu);

    actRemoveOrder = new QAction(QStringLiteral("&Remove Doctors Order"), grid->view());
    actRemoveOrder->setObjectName(QStringLiteral("actRemoveOrder"));
    // Delete fires only while the grid view has focus. Through ActionsContextMenu the same action
    // also appears in the grid's right-click menu.
    actRemoveOrder->setShortcut(QKeySequence::Delete);
    actRemoveOrder->setShortcutContext(Qt::WidgetShortcut);
    grid->view()->addAction(actRemoveOrder);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    layout->addLayout(top);
    layout->addWidget(grid, 1);

    connect(cxButton3, &QPushButton::clicked, this, &OrdersPage::AddOrderExecute);
    connect(cxButton4, &QPushButton::clicked, this, &OrdersPage::editOrderExecute);
    connect(grid->view(), &QAbstractItemView::doubleClicked, this, &OrdersPage::editOrderExecute);
    connect(actRemoveOrder, &QAction::triggered, this, &OrdersPage::DelOrderExecute);

    // The grid's selected row is the list's current order, both ways.
    connect(grid->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // m_syncing is set while showCurrent selects a row, so that selection does not
                // write back. The dataset is moved only in Browse state, so an order being edited
                // or inserted is not left.
                if (m_syncing || !current.isValid())
                    return;
                Dataset &ds = m_orders.orders();
                if (ds.state() == DatasetState::Browse && current.row() != ds.currentRow()) {
                    m_syncing = true;
                    ds.setCurrentRow(current.row());
                    m_syncing = false;
                }
            });
    connect(&q, &Dataset::currentChanged, this, &OrdersPage::showCurrent);
    // A reset drops the selection and may change the row count, so the current row is reselected,
    // the footer recounted and the columns refitted.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        showCurrent();
        updateFooter();
        grid->fitColumns();
    });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &OrdersPage::updateFooter);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &OrdersPage::updateFooter);
    // Rows fit their text, so changed data can change their height.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { grid->view()->resizeRowsToContents(); });
    updateFooter();
}

OrdersPage::~OrdersPage() = default;

void OrdersPage::setUser(qint64 userid, const QString &username)
{
    m_orders.setUser(userid, username);
}

void OrdersPage::setRefid(qint64 refid)
{
    m_orders.setRefid(refid);
}

bool OrdersPage::reload()
{
    return m_orders.search(1);
}

void OrdersPage::UIDRORDERExecute()
{
    // The lock follows whether the order list reports its orders as posted.
    setLocked(m_orders.posted());
}

void OrdersPage::setLocked(bool posted)
{
    m_locked = posted;
    applyLock();
}

void OrdersPage::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    m_orders.setViewOnly(readOnly);
    applyLock();
}

void OrdersPage::applyLock()
{
    // Only adding and removing are locked. Edit stays enabled, and editOrderExecute does no lock
    // check.
    cxButton3->setEnabled(!isLocked());
    actRemoveOrder->setEnabled(!isLocked());
}

QString OrdersPage::countText(int rows)
{
    return QStringLiteral("Number of Patients: ") + QString::number(rows);
}

QString OrdersPage::footerText() const
{
    return grid->footerText(ColOrder);
}

void OrdersPage::updateFooter()
{
    // The count is the model's row count: three orders give "Number of Patients: 3".
    grid->setFooterText(ColOrder, countText(m_model->rowCount()), Qt::AlignLeft | Qt::AlignVCenter);
}

void OrdersPage::showCurrent()
{
    if (m_syncing)
        return;
    const int row = m_orders.orders().currentRow();
    m_syncing = true;
    // A row outside the model, such as -1 on an empty dataset, clears the selection instead.
    if (row >= 0 && row < m_model->rowCount())
        grid->view()->selectRow(row);
    else
        grid->view()->clearSelection();
    m_syncing = false;
}

QString OrdersPage::nameOf(const QString &dataset, const QVariant &id) const
{
    // A null ID, a missing or closed dataset, or no row with that ID all give empty text. A found
    // name is trimmed.
    if (id.isNull())
        return QString();
    const Dataset *ds = m_dm.find(dataset);
    if (!ds || !ds->isOpen())
        return QString();
    const int row = ds->find({QStringLiteral("ID")}, {id});
    return row < 0 ? QString() : ds->rowValue(row, QStringLiteral("NAME")).toString().trimmed();
}

void OrdersPage::AddOrderExecute()
{
    // The lock is checked here too, not only through the disabled button.
    if (isLocked())
        return;
    m_orders.AddOrderExecute();
}

void OrdersPage::editOrderExecute()
{
    m_orders.editOrderExecute();
}

void OrdersPage::DelOrderExecute()
{
    // The same lock check as AddOrderExecute, for the shortcut and the menu entry.
    if (isLocked())
        return;
    m_orders.DelOrderExecute();
}

} // namespace kiv
