/*
 * Shows the "Medicine Charges" dialog for one medicine line: Tf_Charges asks Charges to fill
 * tb_Charges, presents it through a DatasetModel in a FooterGrid and keeps the quantity and amount
 * totals in the grid's footer strip. FooterGrid combines a table that draws a placeholder text
 * when it has no rows, a strip whose texts sit under their columns, and a fitter that spreads
 * design widths over the viewport. The footer is recomputed from the dataset on each model reset,
 * insertion, removal or data change, and the columns are refitted on every viewport resize.
 */
#include "fcharges.h"

#include "charges.h"
#include "datamodule.h"
#include "datasetmodel.h"
#include "datetext.h"
#include "prompter.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace kiv {

// ---------------------------------------------------------------- FooterGrid

// The table itself: says so when it has no rows.
class FooterGrid::Table : public QTableView {
public:
    explicit Table(FooterGrid *grid) : QTableView(grid), m_grid(grid) {}

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The placeholder is drawn over the normal paint, 12 pixels below the viewport top, only
        // when a model exists, it has no rows and a text was set.
        QTableView::paintEvent(event);
        const QString &text = m_grid->m_emptyText;
        if (model() && model()->rowCount() == 0 && !text.isEmpty()) {
            QPainter p(viewport());
            p.setPen(palette().color(QPalette::PlaceholderText));
            p.drawText(viewport()->rect().adjusted(0, 12, 0, 0), Qt::AlignHCenter | Qt::AlignTop, text);
        }
    }

private:
    FooterGrid *m_grid;
};

// The strip under the rows, its texts placed under their columns.
class FooterGrid::Footer : public QWidget {
public:
    explicit Footer(FooterGrid *grid) : QWidget(grid), m_grid(grid)
    {
        setObjectName(QStringLiteral("footer"));
        setAutoFillBackground(true);
        QPalette pal = palette();
        // The strip takes the button colour as its background and is one line of text tall plus 10
        // pixels.
        pal.setColor(QPalette::Window, pal.color(QPalette::Button));
        setPalette(pal);
        setFixedHeight(fontMetrics().height() + 10);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        QFont f = font();
        f.setBold(true);
        p.setFont(f);
        p.setPen(palette().color(QPalette::WindowText));
        const QTableView *view = m_grid->m_view;
        const QHeaderView *h = view->horizontalHeader();
        // Converts viewport positions into strip coordinates: the viewport origin in grid
        // coordinates less the strip's own x, so sectionViewportPosition, which already follows
        // horizontal scrolling, lands under the right column.
        const int offset = view->viewport()->mapTo(m_grid, QPoint(0, 0)).x() - x();
        for (auto it = m_grid->m_footer.cbegin(); it != m_grid->m_footer.cend(); ++it) {
            const int col = it.key();
            if (it->text.isEmpty() || view->isColumnHidden(col))
                continue;
            // Each text gets its column's width less 4 pixels of padding on either side.
            QRect room(offset + h->sectionViewportPosition(col) + 4, 1, h->sectionSize(col) - 8, height() - 1);
            // A text wider than its column runs on to the right, as far as the strip allows.
            const int need = p.fontMetrics().horizontalAdvance(it->text);
            // Only left-aligned texts may overflow; their room grows to the text's width but stops
            // 4 pixels short of the strip's right edge.
            if (need > room.width() && (it->align & Qt::AlignLeft))
                room.setWidth(qMin(need, width() - room.left() - 4));
            p.drawText(room, int(it->align), it->text);
        }
    }

private:
    FooterGrid *m_grid;
};

FooterGrid::FooterGrid(QWidget *parent) : QFrame(parent), m_view(new Table(this)), m_footerStrip(new Footer(this))
{
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    // The table takes all spare height; the strip keeps its fixed height beneath it.
    layout->addWidget(m_footerStrip);

    QTableView *v = m_view;
    v->setFrameShape(QFrame::NoFrame);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSortingEnabled(false);
    v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->horizontalHeader()->setSectionsMovable(false);
    v->horizontalHeader()->setSectionsClickable(false);
    v->horizontalHeader()->setHighlightSections(false);
    v->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    v->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    v->verticalHeader()->hide();
    v->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    // Viewport resizes trigger fitColumns through eventFilter, and resized header sections repaint
    // the strip so its texts follow the columns; horizontal scrolling is off because the columns
    // are fitted to the width.
    v->viewport()->installEventFilter(this);
    connect(v->horizontalHeader(), &QHeaderView::sectionResized, m_footerStrip, qOverload<>(&QWidget::update));
}

void FooterGrid::setEmptyText(const QString &text)
{
    m_emptyText = text;
    m_view->viewport()->update();
}

bool FooterGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    return QFrame::eventFilter(watched, event);
}

void FooterGrid::setDesignWidths(const QList<int> &widths, int stretchColumn)
{
    m_widths = widths;
    m_stretch = stretchColumn;
    fitColumns();
}

void FooterGrid::setRowsFitText(bool fit)
{
    m_fitRows = fit;
    m_view->setWordWrap(fit);
    m_view->setTextElideMode(fit ? Qt::ElideNone : Qt::ElideRight);
    m_view->verticalHeader()->setSectionResizeMode(fit ? QHeaderView::ResizeToContents : QHeaderView::Interactive);
}

void FooterGrid::setFooterText(int column, const QString &text, Qt::Alignment align)
{
    m_footer[column] = Cell{text, align};
    m_footerStrip->update();
}

void FooterGrid::fitColumns()
{
    QAbstractItemModel *m = m_view->model();
    // m_fitting stops a nested call while widths are being set; with no model or no design widths
    // nothing is fitted.
    if (m_fitting || !m || m_widths.isEmpty())
        return;
    m_fitting = true;
    int design = 0;
    QList<int> visible;
    for (int c = 0; c < m->columnCount(); ++c) {
        // Hidden columns and columns beyond the design list take no share of the room.
        if (m_view->isColumnHidden(c) || c >= m_widths.size())
            continue;
        visible << c;
        design += m_widths[c];
    }
    const int room = m_view->viewport()->width();
    if (design > 0 && room > 0) {
        // The stretch column takes the slack only when it is visible and the room holds every
        // design width; otherwise all visible columns shrink in proportion. Example: widths 100,
        // 200 and 300 with 200 stretching: room 800 keeps 100 and 300 and gives 400 to the stretch
        // column; room 300 gives 50, 100 and 150.
        const bool stretchOne = visible.contains(m_stretch) && room >= design;
        int used = 0;
        for (int c : visible) {
            if (c == m_stretch && stretchOne)
                continue;
            const int w = stretchOne ? m_widths[c] : m_widths[c] * room / design;
            // No column is set narrower than 20 pixels.
            m_view->setColumnWidth(c, qMax(w, 20));
            used += w;
        }
        // What is left goes to the stretch column, or else (rounding) to the last one.
        const int rest = room - used;
        // In the proportional case the integer division leaves a remainder: room 301 over widths
        // 100, 200 and 300 sets 50, 100 and 150, and the 1 left over makes the last column 151.
        if (stretchOne)
            m_view->setColumnWidth(m_stretch, qMax(rest, 20));
        else
            m_view->setColumnWidth(visible.last(), qMax(m_view->columnWidth(visible.last()) + rest, 20));
    }
    // Row heights are refitted because the height of wrapped text depends on the new widths.
    if (m_fitRows)
        m_view->resizeRowsToContents();
    m_footerStrip->update();
    m_fitting = false;
}

// ---------------------------------------------------------------- Tf_Charges

namespace {

QString money(const QVariant &v)
{
    // Null cells show nothing instead of 0.00.
    return v.isNull() ? QString() : Charges::moneyText(v.toDouble());
}

QString quantity(const QVariant &v)
{
    if (v.isNull())
        return QString();
    // Up to 12 significant digits without trailing zeros: 2 shows as "2" and 2.5 as "2.5".
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(v.toDouble(), 'g', 12);
}

} // namespace

Tf_Charges::Tf_Charges(DataModule &dm, Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_prompter(prompter)
{
    setObjectName(QStringLiteral("f_Charges"));
    setWindowTitle(QStringLiteral("Medicine Charges"));
    setSizeGripEnabled(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *top = new QFrame(this);
    top->setObjectName(QStringLiteral("Panel1"));
    top->setFixedHeight(41);
    top->setFrameShape(QFrame::NoFrame);
    auto *topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(10, 0, 10, 0);
    cxLabel1 = new QLabel(QStringLiteral("GENERIC NAME"), top);
    cxLabel1->setObjectName(QStringLiteral("cxLabel1"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(15);
    f.setBold(true);
    cxLabel1->setFont(f);
    cxLabel1->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0); background: transparent;"));
    cxLabel1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    topLayout->addWidget(cxLabel1);
    layout->addWidget(top);

    // The model reads tb_Charges directly, the same dataset Charges fills and totals.
    Dataset &view = dm.ds(QStringLiteral("tb_Charges"));
    m_model = new DatasetModel(&view, this);
    m_model->setColumns({
        {QStringLiteral("ID"), QStringLiteral("REF NO."), {}},
        {QStringLiteral("SALESDATE"), QStringLiteral("DATE"),
         [](const QVariant &v) { return displayValue(v, false); }},
        {QStringLiteral("DESCRIPTION"), QStringLiteral("ITEM DESCRIPTION"), {}},
        {QStringLiteral("QTY"), QStringLiteral("QTY"), quantity},
        {QStringLiteral("PRICE"), QStringLiteral("PRICE"), money},
        {QStringLiteral("AMOUNT"), QStringLiteral("AMOUNT"), money},
        {QStringLiteral("ORDER"), QStringLiteral("ORDER"), {}},
    });
    Dataset *viewPtr = &view;
    // The REF NO. cell of a return row gets the ARedStyle brush; reference and date are centred,
    // the numbers right-aligned and the rest left-aligned.
    m_model->setRoleHook([viewPtr](int row, int column, int role) -> QVariant {
        if (role == Qt::BackgroundRole && column == ColRefNo && Charges::isReturn(*viewPtr, row))
            return QBrush(ARedStyle());
        if (role == Qt::TextAlignmentRole) {
            switch (column) {
            case ColRefNo:
            case ColDate:
                return int(Qt::AlignCenter);
            case ColQty:
            case ColPrice:
            case ColAmount:
                return int(Qt::AlignRight | Qt::AlignVCenter);
            default:
                return int(Qt::AlignLeft | Qt::AlignVCenter);
            }
        }
        return {};
    });

    cxGrid1 = new FooterGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(m_model);
    // ORDER stays in the model, since the return colouring and the totals read it, but is not
    // shown.
    cxGrid1->setColumnHidden(ColOrder, true);
    cxGrid1->setEmptyText(QStringLiteral("No Data to Display"));
    // Design widths follow the model's column order, and the description column takes the slack.
    cxGrid1->setDesignWidths({78, 88, 256, 36, 81, 126, 0}, ColDescription);
    layout->addWidget(cxGrid1, 1);

    connect(m_model, &QAbstractItemModel::modelReset, this, &Tf_Charges::updateFooter);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &Tf_Charges::updateFooter);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &Tf_Charges::updateFooter);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &Tf_Charges::updateFooter);

    // Wide enough for a whole item description and a dozen lines; the window can be resized.
    resize(800, 400);
    // Fills the footer at once from whatever tb_Charges holds now.
    updateFooter();
}

void Tf_Charges::updateFooter()
{
    // A closed tb_Charges gives zero totals.
    const ChargesTotals t = Charges::totals(m_dm.ds(QStringLiteral("tb_Charges")));
    cxGrid1->setFooterText(ColQty, Charges::qtyText(t.qty));
    cxGrid1->setFooterText(ColAmount, Charges::moneyText(t.amount));
}

bool Tf_Charges::prepare(qint64 admissionId, const QVariant &invId, const QString &genericName)
{
    Charges op(m_dm);
    bool shown = false;
    const Result r = op.ChargesExecute(admissionId, invId, shown);
    // Only a failed read is reported; an item with nothing to show returns false silently.
    if (!r) {
        m_prompter.error(QStringLiteral("The charges of this medicine could not be read.\n\n") + r.message());
        return false;
    }
    if (!shown)
        return false;
    setWindowTitle(QStringLiteral("Medicine Charges"));
    cxLabel1->setText(genericName);
    updateFooter();
    // The columns are refitted, the new rows selected from the first, since the dataset was
    // refilled while the window may already be laid out.
    cxGrid1->fitColumns();
    if (m_model->rowCount() > 0)
        cxGrid1->view()->selectRow(0);
    return true;
}

bool Tf_Charges::showCharges(qint64 admissionId, const QVariant &invId, const QString &genericName)
{
    if (!prepare(admissionId, invId, genericName))
        return false;
    // Centred on the primary screen's available area, then shown modally; true is returned after
    // it closes, whichever way it was closed.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    exec();
    return true;
}

bool Tf_Charges::showChargesForCurrentDrug(qint64 admissionId)
{
    Dataset &drugs = m_dm.ds(QStringLiteral("tb_Drugs"));
    // Needs an open tb_Drugs with a current row; that row's INVID and GENERICDESCRIPTION select
    // the charges and the title.
    if (!drugs.isOpen() || drugs.currentRow() < 0)
        return false;
    return showCharges(admissionId, drugs.value(QStringLiteral("INVID")),
                       drugs.asString(QStringLiteral("GENERICDESCRIPTION")));
}

} // namespace kiv
