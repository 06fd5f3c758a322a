/*
 * Runs the patient-list search and supplies the parts of its grid. listCondition builds one WHERE
 * clause with bound values, and search() applies it twice: first to the status query brw_RFA, then
 * to the admission list brw_IpdList when the signed-in marker is present. The empty, draft and
 * posted counters on the data module are zeroed before the list is read and copied into the
 * outcome afterwards. setUpModel answers each cell from the row's raw stored values, reading the
 * CF4POSTED letter for colours, icons and tips. SortFilter sorts and filters on those raw values,
 * Header draws the sort arrow and the filter funnel, and Delegate paints the cells.
 */
#include "patientlist.h"

#include "datamodule.h"
#include "datasetmodel.h"
#include "schema.h"

#include <QApplication>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

#include <algorithm>
#include <cstdio>

namespace kiv {

// ---------------------------------------------------------------------------------------------
// Search

QStringList filterEntries()
{
    // The order matters: searchColumnForEntry maps by position, so index 0 must stay LASTNAME and
    // index 1 FIRSTNAME.
    return {QStringLiteral("LASTNAME"), QStringLiteral("FIRSTNAME"), QStringLiteral("HOSPNO")};
}

SearchColumn searchColumnForEntry(int entry)
{
    // An unmatched filter text gives -1 from filterEntryOf and lands in the default branch, so it
    // searches the record number.
    switch (entry) {
    case 0:
        return SearchColumn::LastName;
    case 1:
        return SearchColumn::FirstName;
    default:
        return SearchColumn::RecordNo;
    }
}

int filterEntryOf(const QString &text)
{
    const QStringList entries = filterEntries();
    // The typed text is trimmed and compared without case, so " lastname " gives 0.
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].compare(text.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int searchTextMaxLength()
{
    // The longest value of the searched columns: the names' width, or the digits of a record
    // number. A longer text can match nothing, and a very long one makes a pattern the database
    // refuses.
    int longest = 0;
    // ID is the record-number column. A number column counts as 20 characters, enough for any
    // signed 64-bit value with its sign.
    for (const char *column : {"LASTNAME", "FIRSTNAME", "ID"}) {
        const ColumnDef *c = Schema::column(QStringLiteral("HIS_HOSPITALRECORD"), QLatin1String(column));
        // A column missing from the schema is skipped. If all three are missing, the fallback of
        // 30 is returned.
        if (!c)
            continue;
        const bool number = c->type == ColType::BigInt || c->type == ColType::Int;
        longest = std::max(longest, number ? 20 : c->width);
    }
    return longest > 0 ? longest : 30;
}

ListCondition listCondition(const QString &prefix, ListMode mode, SearchColumn column, const QDate &from,
                            const QDate &to, const QString &text)
{
    const QString moment = mode == ListMode::Admitted ? QStringLiteral("DATETIMEADMITTED")
                                                      : QStringLiteral("DATETIMEDISCHARGED");
    const QString searched = column == SearchColumn::LastName    ? QStringLiteral("LASTNAME")
                             : column == SearchColumn::FirstName ? QStringLiteral("FIRSTNAME")
                                                                 : QStringLiteral("ID");
    const QString m = prefix + moment;
    ListCondition c;
    // The column names come only from the fixed literals above, and every user value goes through
    // a placeholder. With prefix "D.", Admitted and LastName this gives "WHERE (D.DATETIMEADMITTED
    // >= ? AND D.DATETIMEADMITTED < ?) AND D.CANCELLED = 'N' AND D.LASTNAME LIKE ?".
    c.clause = QStringLiteral("WHERE (%1 >= ? AND %1 < ?) AND %2CANCELLED = 'N' AND %2%3 LIKE ?")
                   .arg(m, prefix, searched);
    if (mode == ListMode::Admitted)
        c.clause += QStringLiteral(" AND %1DATETIMEDISCHARGED IS NULL").arg(prefix);
    // The values follow the order of the placeholders. For 2021-08-01 to 2021-08-31 and the text
    // "dela", they are 2021-08-01 00:00, 2021-09-01 00:00 and "%dela%". An empty text gives "%%".
    c.values << QDateTime(from, QTime(0, 0)) << QDateTime(to.addDays(1), QTime(0, 0))
             << QString(QLatin1Char('%') + text + QLatin1Char('%'));
    return c;
}

QStringList PatientListSearch::statusFields()
{
    // These names are passed to openKeeping, so the status query keeps only these three fields.
    return {QStringLiteral("ID"), QStringLiteral("HOSPITALRECORDID"), QStringLiteral("CF4POSTED")};
}

bool PatientListSearch::signedInMarker(DataModule &dm)
{
    const Dataset &marker = dm.ds(QStringLiteral("tb_TempID"));
    // A closed or empty tb_TempID counts as nobody signed in, whatever TYPE would hold.
    return marker.isOpen() && !marker.isEmpty() && marker.asString(QStringLiteral("TYPE")) == QLatin1String("D");
}

namespace {

// Controls bound to a dataset are told nothing while this lives.
class ControlsDisabled {
public:
    // Disables on construction and re-enables on destruction, so an early exit from the scope
    // still restores notifications.
    explicit ControlsDisabled(Dataset &ds) : m_ds(ds) { m_ds.disableControls(); }
    ~ControlsDisabled() { m_ds.enableControls(); }
    ControlsDisabled(const ControlsDisabled &) = delete;
    ControlsDisabled &operator=(const ControlsDisabled &) = delete;

private:
    Dataset &m_ds;
};

} // namespace

SearchOutcome PatientListSearch::search(const SearchRequest &request)
{
    SearchOutcome out;
    const SearchColumn column = searchColumnForEntry(request.filterEntry);
    const QDate from = request.d1.date(), to = request.d2.date();

    // The clinical summaries of the same period and filter, for the status of each listed row.
    Dataset &rfa = m_dm.ds(QStringLiteral("brw_RFA"));
    // Closed before the new condition is set, so the next open reads with the new period and
    // filter.
    rfa.close();
    const ListCondition rfaCond = listCondition(QStringLiteral("HOSP."), request.mode, column, from, to, request.text);
    out.result = rfa.setSlot(rfaCond.clause, rfaCond.values);
    if (out.result)
        // Only the classification's columns are fetched and kept: the summary table is wide, the
        // period long, and the list may be refreshed every 20 seconds on every workstation.
        out.result = rfa.openKeeping(statusFields());
    // When the status query fails, the list is not touched and the counts stay at their default of
    // zero.
    if (!out.result)
        return out;

    {
        // brw_RFA's controls stay quiet while the list is re-read. They are enabled again at the
        // closing brace, before the counters are copied.
        ControlsDisabled quiet(rfa);
        // The counters are reset here, so without a signed-in user the outcome reports zero for
        // every status.
        m_dm.posted = m_dm.draft = m_dm.empty = 0;
        if (signedInMarker(m_dm)) {
            Dataset &list = m_dm.ds(QStringLiteral("brw_IpdList"));
            list.close();
            const ListCondition c = listCondition(QStringLiteral("D."), request.mode, column, from, to, request.text);
            out.result = list.setSlot(c.clause, c.values);
            if (out.result)
                out.result = list.open();
            // This is set even when setSlot or open failed, so it means the list was attempted,
            // not that it succeeded.
            out.listRead = true;
        }
    }
    // The counters are copied before the result check, so a failed list read still reports what
    // was counted.
    out.empty = m_dm.empty;
    out.draft = m_dm.draft;
    out.posted = m_dm.posted;
    if (!out.result)
        return out;

    // A hospid of 0 skips repositioning. The list may still be open from an earlier read when
    // nobody is signed in now, which is why isOpen is checked rather than listRead.
    if (request.hospid > 0) {
        Dataset &list = m_dm.ds(QStringLiteral("brw_IpdList"));
        if (list.isOpen())
            list.locate(QStringLiteral("ID"), request.hospid);
    }
    return out;
}

QString PatientListSearch::countText(int n)
{
    // A fixed US English locale makes the separator a comma whatever the system locale, so 1234
    // becomes "1,234".
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(n);
}

QString PatientListSearch::legendText(const QString &label, int n)
{
    return label + QStringLiteral(" (") + countText(n) + QLatin1Char(')');
}

QString PatientListSearch::footerText(int rows)
{
    static const QString caption = QStringLiteral("No of Pat(s): ");
    // Zero or a negative count shows the caption alone.
    return rows > 0 ? caption + countText(rows) : caption;
}

// ---------------------------------------------------------------------------------------------
// Grid

namespace patientlist {

namespace {

QIcon drawnIcon(bool tick)
{
    QIcon icon;
    // One pixmap for each of three sizes, so the icon stays sharp at each size the view asks for.
    for (int size : {16, 24, 32}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // The shapes are drawn on a 16-unit grid and scaled. At 24 px, s is 1.5 and the pen is 3.9
        // px wide.
        const qreal s = size / 16.0;
        QPen pen(tick ? QColor(0x00, 0x99, 0x33) : QColor(0xD0, 0x10, 0x10), 2.6 * s, Qt::SolidLine, Qt::RoundCap,
                 Qt::RoundJoin);
        p.setPen(pen);
        if (tick) {
            QPainterPath path;
            path.moveTo(2.5 * s, 8.5 * s);
            path.lineTo(6.5 * s, 12.5 * s);
            path.lineTo(13.5 * s, 3.5 * s);
            p.drawPath(path);
        } else {
            p.drawLine(QPointF(3.5 * s, 3.5 * s), QPointF(12.5 * s, 12.5 * s));
            p.drawLine(QPointF(12.5 * s, 3.5 * s), QPointF(3.5 * s, 12.5 * s));
        }
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace

const QIcon &postedIcon()
{
    // Built once, on the first call. Painting on a QPixmap needs a QGuiApplication, so this must
    // not run before one exists.
    static const QIcon icon = drawnIcon(true);
    return icon;
}

const QIcon &unpostedIcon()
{
    static const QIcon icon = drawnIcon(false);
    return icon;
}

QString dateTimeText(const QVariant &value)
{
    // Straight from the stored digits: no date-time is built for a cell.
    const qint64 p = packedDateTime(value);
    // A value of zero or less, for example an empty time, gives an empty cell.
    if (p <= 0)
        return QString();
    // The packed value is YYYYMMDDhhmm followed by five lower digits. For 20210831235900000 the
    // year is 2021, month 08, day 31, hour 23 and minute 59, which reads "08/31/2021 11:59 PM".
    const int minute = int(p / 100000 % 100), hour = int(p / 10000000 % 100);
    const int day = int(p / 1000000000LL % 100), month = int(p / 100000000000LL % 100);
    const int year = int(p / 10000000000000LL);
    // Hour 0 shows as 12 AM and hour 12 as 12 PM.
    const int h12 = hour % 12 == 0 ? 12 : hour % 12;
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d %s", month, day, year, h12, minute,
                  hour < 12 ? "AM" : "PM");
    return QString::fromLatin1(text);
}

void setUpModel(DatasetModel &model, const QBrush &posted, const QBrush &draft)
{
    // The entries must stay in the order of the Column enum, because the hook below tests columns
    // by those enum values.
    model.setColumns({
        {QStringLiteral("ID"), QStringLiteral("HOSPREC NO."), {}},
        {QStringLiteral("CASENO"), QStringLiteral("CASE NO."), {}},
        {QStringLiteral("PATNAME"), QStringLiteral("PATIENT NAME"), {}},
        {QStringLiteral("ADMISSIONTYPE"), QStringLiteral("ADM. TYPE"), {}},
        {QStringLiteral("DATETIMEADMITTED"), QStringLiteral("DATETIME ADMITTED"), {}},
        {QStringLiteral("DATETIMEDISCHARGED"), QStringLiteral("DATETIME DISCHARGED"), {}},
        {QStringLiteral("ADMITINGDIAGNOSIS"), QStringLiteral("ADMITTING DIAGNOSIS"), {}},
        {QStringLiteral("ATNDGPHYSNAME"), QStringLiteral("ATTENDING PHYSICIAN"), {}},
        {QStringLiteral("DISPOSITION"), QStringLiteral("DISPOSITION"), {}},
        {QStringLiteral("CF4POSTED"), QStringLiteral("POSTED"), {}},
    });
    Dataset *ds = model.dataset();
    struct Fields {
        int id, admitted, discharged, posted;
    };
    // Field indices are looked up once and captured by value, so the hook does no name lookups per
    // cell.
    const Fields f{ds->fieldIndex(QStringLiteral("ID")), ds->fieldIndex(QStringLiteral("DATETIMEADMITTED")),
                   ds->fieldIndex(QStringLiteral("DATETIMEDISCHARGED")), ds->fieldIndex(QStringLiteral("CF4POSTED"))};
    // Every returned QVariant is built once here and copied out by the hook, so a cell call builds
    // at most its one text.
    const QVariant left = QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    const QVariant centre = QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    const QVariant postedBrush = posted, draftBrush = draft;
    const QVariant noText = QString();
    const QVariant onPosted = QBrush(Qt::white);
    const QVariant tick = postedIcon(), cross = unpostedIcon();
    const QVariant postedTip = QStringLiteral("Posted"), draftTip = QStringLiteral("Draft"),
                   emptyTip = QStringLiteral("Empty");

    // The status letter of a row, without copying the text.
    auto status = [ds, f](int row) -> QChar {
        const QVariant v = ds->rawRowValue(row, f.posted);
        // A null or non-text CF4POSTED gives a null QChar, which matches no status below.
        if (v.typeId() != QMetaType::QString)
            return QChar();
        // The cast is valid only because the type was checked just above. It reads the stored
        // string in place instead of copying it.
        const QString &s = *static_cast<const QString *>(v.constData());
        return s.isEmpty() ? QChar() : s.at(0);
    };

    model.setRoleHook([=](int row, int column, int role) -> QVariant {
        switch (role) {
        case Qt::DisplayRole:
            if (column == HospRecNo) // plain digits, never grouped by the locale
                return QString::number(ds->rawRowValue(row, f.id).toLongLong());
            if (column == Admitted)
                return dateTimeText(ds->rawRowValue(row, f.admitted));
            if (column == Discharged)
                return dateTimeText(ds->rawRowValue(row, f.discharged));
            // The POSTED cell has no text: its icon and tip carry the status.
            if (column == Posted)
                return noText;
            return {};
        case Qt::TextAlignmentRole:
            return column == AdmType || column == Posted ? centre : left;
        case Qt::BackgroundRole:
            // Only the name cell is coloured: Y takes the posted brush and N the draft brush. E
            // and no status keep the default background.
            if (column == PatientName) {
                const QChar s = status(row);
                if (s == QLatin1Char('Y'))
                    return postedBrush;
                if (s == QLatin1Char('N'))
                    return draftBrush;
            }
            return {};
        case Qt::ForegroundRole:
            // Light letters on the dark green of a posted name.
            return column == PatientName && status(row) == QLatin1Char('Y') ? onPosted : QVariant();
        case Qt::DecorationRole:
            if (column == Posted) {
                const QChar s = status(row);
                if (s == QLatin1Char('Y'))
                    return tick;
                // Draft and empty both show the cross. Any other letter shows no icon.
                if (s == QLatin1Char('N') || s == QLatin1Char('E'))
                    return cross;
            }
            return {};
        case Qt::ToolTipRole:
            if (column == Posted) {
                const QChar s = status(row);
                return s == QLatin1Char('Y') ? postedTip : s == QLatin1Char('N') ? draftTip
                                                      : s == QLatin1Char('E')   ? emptyTip
                                                                                : QVariant();
            }
            return {};
        // Only the record number and the posting status have a sort value. Other columns give a
        // null value.
        case SortRole:
            if (column == HospRecNo)
                return ds->rawRowValue(row, f.id).toLongLong();
            if (column == Posted)
                return ds->rawRowValue(row, f.posted);
            return {};
        default:
            return {};
        }
    });
}

// ---- SortFilter

SortFilter::SortFilter(QObject *parent) : QSortFilterProxyModel(parent)
{
    // Sorting and filtering then use the values from the hook's SortRole branch.
    setSortRole(SortRole);
}

void SortFilter::setStatusFilter(const QStringList &statuses)
{
    m_statuses = statuses;
    // Only the row filter is re-run; the dataset is not re-read.
    invalidateRowsFilter();
}

Dataset *SortFilter::dataset() const
{
    auto *model = qobject_cast<DatasetModel *>(sourceModel());
    Dataset *ds = model ? model->dataset() : nullptr;
    // The field indices are cached on the first call that finds a dataset. They are mutable
    // because lessThan and filterAcceptsRow are const.
    if (ds && m_idField < 0) {
        m_idField = ds->fieldIndex(QStringLiteral("ID"));
        m_postedField = ds->fieldIndex(QStringLiteral("CF4POSTED"));
    }
    return ds;
}

bool SortFilter::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    Dataset *ds = dataset();
    if (!ds)
        return QSortFilterProxyModel::lessThan(left, right);
    // Record numbers compare as integers, so 9 sorts before 10.
    if (left.column() == HospRecNo)
        return ds->rawRowValue(left.row(), m_idField).toLongLong()
               < ds->rawRowValue(right.row(), m_idField).toLongLong();
    // Every other column compares the CF4POSTED letters, so ascending order is empty ("") first,
    // then E, N and Y.
    return ds->rawRowValue(left.row(), m_postedField).toString()
           < ds->rawRowValue(right.row(), m_postedField).toString();
}

bool SortFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    Q_UNUSED(sourceParent);
    // An empty filter accepts every row, and so does a missing dataset. The filter {"Y"} keeps
    // only posted rows.
    if (m_statuses.isEmpty())
        return true;
    Dataset *ds = dataset();
    return !ds || m_statuses.contains(ds->rawRowValue(sourceRow, m_postedField).toString());
}

// ---- Header

Header::Header(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void Header::setFilterActive(bool active)
{
    m_filterActive = active;
    viewport()->update();
}

void Header::setSortState(int column, Qt::SortOrder order)
{
    m_sortColumn = column;
    m_sortOrder = order;
    viewport()->update();
}

QRect Header::buttonIn(const QRect &section)
{
    // A 16 px square, 2 px in from the section's right edge and centred vertically.
    const int b = 16;
    return QRect(section.right() - b - 2, section.top() + (section.height() - b) / 2, b, b);
}

QRect Header::filterButtonRect(int logicalIndex) const
{
    // Other sections and a hidden POSTED section give a null rect, which contains no point, so
    // clicks fall through to the base class.
    if (logicalIndex != Posted || isSectionHidden(logicalIndex))
        return {};
    // Uses the viewport position, so the rect follows horizontal scrolling.
    return buttonIn(QRect(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex), height()));
}

void Header::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->save();
    // The base painting is wrapped in save and restore, so its pen and brush do not affect the
    // arrow and funnel drawn below.
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    const QRect button = logicalIndex == Posted ? buttonIn(rect) : QRect();
    if (logicalIndex == m_sortColumn) {
        // The sort arrow at the right end, left of the filter button where there is one.
        const int right = button.isNull() ? rect.right() - 4 : button.left() - 2;
        const QRectF r(right - 9, rect.top() + (rect.height() - 6) / 2.0, 9, 6);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(palette().color(QPalette::ButtonText));
        QPolygonF arrow;
        // Ascending points up, with the base at the bottom. Descending points down.
        if (m_sortOrder == Qt::AscendingOrder)
            arrow << QPointF(r.left(), r.bottom()) << QPointF(r.right(), r.bottom())
                  << QPointF(r.center().x(), r.top());
        else
            arrow << QPointF(r.left(), r.top()) << QPointF(r.right(), r.top()) << QPointF(r.center().x(), r.bottom());
        painter->drawPolygon(arrow);
        painter->restore();
    }
    if (button.isNull())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // An active filter draws in blue on a faint blue rounded background with a filled funnel. An
    // inactive one draws an outline in the button-text colour.
    const QColor ink = m_filterActive ? QColor(0x1E, 0x5A, 0xC8) : palette().color(QPalette::ButtonText);
    if (m_filterActive) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0x1E, 0x5A, 0xC8, 40));
        painter->drawRoundedRect(button, 3, 3);
    }
    // A small funnel: the column can be filtered.
    const QPointF c = QRectF(button).center();
    QPainterPath funnel;
    funnel.moveTo(c.x() - 5, c.y() - 4);
    funnel.lineTo(c.x() + 5, c.y() - 4);
    funnel.lineTo(c.x() + 1, c.y() + 1);
    funnel.lineTo(c.x() + 1, c.y() + 5);
    funnel.lineTo(c.x() - 1, c.y() + 4);
    funnel.lineTo(c.x() - 1, c.y() + 1);
    funnel.closeSubpath();
    painter->setPen(QPen(ink, 1.2));
    painter->setBrush(m_filterActive ? QBrush(ink) : QBrush(Qt::NoBrush));
    painter->drawPath(funnel);
    painter->restore();
}

void Header::mousePressEvent(QMouseEvent *event)
{
    const int section = logicalIndexAt(event->position().toPoint());
    // A left click inside the button emits the global position for placing the filter popup. It is
    // accepted and returned, so the base class does not also sort on it.
    if (event->button() == Qt::LeftButton && filterButtonRect(section).contains(event->position().toPoint())) {
        emit filterButtonClicked(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    QHeaderView::mousePressEvent(event);
}

QSize Header::sectionSizeFromContents(int logicalIndex) const
{
    QSize s = QHeaderView::sectionSizeFromContents(logicalIndex);
    // Room for the sort arrow and, in the posting-status column, the filter button.
    if (logicalIndex == HospRecNo || logicalIndex == Posted)
        s.rwidth() += 12;
    if (logicalIndex == Posted)
        s.rwidth() += 18;
    return s;
}

// ---- Delegate

void Delegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Only the diagnosis column wraps; every other cell stays on one line.
    if (index.column() != Diagnosis)
        option->features &= ~QStyleOptionViewItem::WrapText;
    // The status colour of the name stays visible on the selected row.
    if (index.column() == PatientName && option->backgroundBrush.style() != Qt::NoBrush
        && (option->state & QStyle::State_Selected)) {
        option->state &= ~QStyle::State_Selected;
        option->font.setBold(true);
    }
}

void Delegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.column() == Posted) {
        // The icon alone, centred in the cell.
        QStyleOptionViewItem opt = option;
        // The icon is taken from the style option, then cleared together with the text. The style
        // draws only the background and selection, and the icon is painted by hand.
        initStyleOption(&opt, index);
        const QIcon icon = opt.icon;
        opt.icon = QIcon();
        opt.features &= ~QStyleOptionViewItem::HasDecoration;
        opt.text.clear();
        const QWidget *w = opt.widget;
        QStyle *style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
        if (!icon.isNull()) {
            const QSize sz(16, 16);
            // A fixed 16 px icon centred in the cell, shifted by one pixel right and down.
            const QRect r(opt.rect.center().x() - sz.width() / 2 + 1, opt.rect.center().y() - sz.height() / 2 + 1,
                          sz.width(), sz.height());
            icon.paint(painter, r);
        }
    } else {
        QStyledItemDelegate::paint(painter, option, index);
    }
    // Vertical grid lines only.
    const QWidget *w = option.widget;
    QStyle *style = w ? w->style() : QApplication::style();
    // The line colour comes from the style's grid-line hint. When that colour is not valid, the
    // palette's Mid colour is used instead.
    const QColor grid =
        QColor::fromRgba(static_cast<QRgb>(style->styleHint(QStyle::SH_Table_GridLineColor, &option, w)));
    painter->save();
    painter->setPen(grid.isValid() ? grid : option.palette.color(QPalette::Mid));
    // Only the right edge of each cell is drawn, which gives vertical lines without horizontal
    // ones.
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    painter->restore();
}

} // namespace patientlist

} // namespace kiv
