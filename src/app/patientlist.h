#pragma once

#include "result.h"

#include <QDateTime>
#include <QIcon>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QHeaderView>
#include <QStringList>
#include <QVariantList>

namespace kiv {

class DataModule;
class Dataset;
class DatasetModel;

// ---------------------------------------------------------------------------------------------
// The search of the patient list, without any window.

// Which admissions the list shows: admitted in the period and still in the ward, or discharged
// in the period.
enum class ListMode { Admitted, Discharged };

// The column the search text is looked for in.
enum class SearchColumn { LastName, FirstName, RecordNo };

// The entries of the filter list, in order.
QStringList filterEntries();
// The filter entry's column: the first entry is the last name, the second the first name,
// anything else (the third entry, or a typed text that matches none: -1) the record number.
SearchColumn searchColumnForEntry(int entry);
// The entry a filter-list text stands for (-1 when it is none of them; capitals do not matter).
int filterEntryOf(const QString &text);

// The most characters the search box takes: the width of the longest column searched.
int searchTextMaxLength();

// A WHERE clause with its bound values.
struct ListCondition {
    QString clause;
    QVariantList values;
};

// The condition of both list queries; `prefix` is the table alias with its dot ("HOSP." for the
// clinical summary status query, "D." for the admission list). The period runs from `from` at
// 00:00 up to, not including, the midnight after `to`, so the whole last day is in it whatever
// the precision of the stored times. The search text is bound inside a LIKE pattern: a '%' or
// '_' in it still acts as a wildcard, a quote is an ordinary character.
ListCondition listCondition(const QString &prefix, ListMode mode, SearchColumn column, const QDate &from,
                            const QDate &to, const QString &text);

// What a search needs from the window.
struct SearchRequest {
    QDateTime d1;   // the remembered period
    QDateTime d2;
    ListMode mode = ListMode::Admitted;
    int filterEntry = 0; // see searchColumnForEntry
    QString text;
    qint64 hospid = 0;   // admission to make current again (0: none)
};

struct SearchOutcome {
    Result result;         // a failed query (the connection lost, for example)
    bool listRead = false; // the admission list was re-read (someone is signed in)
    int empty = 0;
    int draft = 0;
    int posted = 0;
};

// Re-reads the clinical summary status query and, when a user is signed in, the admission list
// for a period, mode, filter column and text; counts the rows per posting status on the data
// module and makes the admission last opened the current row again.
class PatientListSearch {
public:
    explicit PatientListSearch(DataModule &dm) : m_dm(dm) {}

    SearchOutcome search(const SearchRequest &request);

    // The signed-in marker: the row of tb_TempID with TYPE "D".
    static bool signedInMarker(DataModule &dm);
    // The fields of the status query that the classification reads: the only ones fetched.
    static QStringList statusFields();

    // A count with thousands separators ("1,234").
    static QString countText(int n);
    // "Empty (1,234)" and the like.
    static QString legendText(const QString &label, int n);
    // The grid's footer: "No of Pat(s): 1,234"; no number for no rows.
    static QString footerText(int rows);

private:
    DataModule &m_dm;
};

// ---------------------------------------------------------------------------------------------
// The grid of the patient list.

namespace patientlist {

// Grid columns, in order.
enum Column { HospRecNo, CaseNo, PatientName, AdmType, Admitted, Discharged, Diagnosis, Physician, Disposition,
              Posted, ColumnCount };

// Role that gives a cell's value for sorting and filtering (the record number as a number, the
// posting status as its letter).
constexpr int SortRole = Qt::UserRole + 1;

// Installs the columns, captions, texts, status colours and icons on a model over brw_IpdList.
// Every cell is answered from the row's stored values without building more than its one text.
void setUpModel(DatasetModel &model, const QBrush &posted, const QBrush &draft);

// The icons of the POSTED column.
const QIcon &postedIcon();   // green tick
const QIcon &unpostedIcon(); // red cross

// Date-time text of the list ("08/31/2021 11:59 PM").
QString dateTimeText(const QVariant &value);

// Sorting (record number, posting status) and the posting-status filter over the list.
class SortFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit SortFilter(QObject *parent = nullptr);
    // The statuses shown ("Y", "N", "E"); empty shows every row.
    void setStatusFilter(const QStringList &statuses);
    const QStringList &statusFilter() const { return m_statuses; }

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    Dataset *dataset() const;
    QStringList m_statuses;
    mutable int m_idField = -1;
    mutable int m_postedField = -1;
};

// The header of the grid: the posting-status column carries a small drop-down button that opens
// its filter; only the record-number and posting-status columns react to clicks by sorting.
class Header : public QHeaderView {
    Q_OBJECT
public:
    explicit Header(QWidget *parent = nullptr);
    void setFilterActive(bool active);
    // The sorted column (-1: the query's order) and its direction, shown by an arrow.
    void setSortState(int column, Qt::SortOrder order);
    // The drop-down button of a section (the posting-status column only).
    QRect filterButtonRect(int logicalIndex) const;
    // The width the caption of a section needs (with its sort arrow and button).
    int captionWidth(int logicalIndex) const { return sectionSizeFromContents(logicalIndex).width(); }

signals:
    void filterButtonClicked(const QPoint &globalPos);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    static QRect buttonIn(const QRect &section);
    bool m_filterActive = false;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

// Cells: vertical grid lines only, the status colour of the name cell kept on the selected row,
// centred icons.
class Delegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

} // namespace patientlist

} // namespace kiv
