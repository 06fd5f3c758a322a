#pragma once

#include <QColor>
#include <QDialog>
#include <QFrame>
#include <QHash>
#include <QTableView>
#include <QVariant>

class QLabel;

namespace kiv {

class DataModule;
class DatasetModel;
class Prompter;

// A read-only grid of the orders windows: a table whose columns share the width in proportion to
// their design widths, with a footer strip under the rows that holds a text per column, and a
// note in the empty table.
class FooterGrid : public QFrame {
    Q_OBJECT
public:
    explicit FooterGrid(QWidget *parent = nullptr);

    QTableView *view() const { return m_view; }
    void setModel(QAbstractItemModel *model) { m_view->setModel(model); }
    QAbstractItemModel *model() const { return m_view->model(); }
    void setColumnHidden(int column, bool hide) { m_view->setColumnHidden(column, hide); }
    bool isColumnHidden(int column) const { return m_view->isColumnHidden(column); }

    // Design widths per column. The columns fill the width: the stretch column takes what is
    // left over the design widths (without one, all grow in proportion); when the room is short
    // of the design, all shrink in proportion.
    void setDesignWidths(const QList<int> &widths, int stretchColumn = -1);
    // Rows as high as their wrapped text.
    void setRowsFitText(bool fit);
    // The footer text under a column (an empty text for none).
    void setFooterText(int column, const QString &text, Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter);
    QString footerText(int column) const { return m_footer.value(column).text; }
    void setEmptyText(const QString &text);
    const QString &emptyText() const { return m_emptyText; }
    // Re-fits the columns (and the row heights) to the present width.
    void fitColumns();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Cell {
        QString text;
        Qt::Alignment align;
    };
    class Table;
    class Footer;
    friend class Table;
    friend class Footer;

    QTableView *m_view;
    QString m_emptyText;
    Footer *m_footerStrip;
    QList<int> m_widths;
    int m_stretch = -1;
    QHash<int, Cell> m_footer;
    bool m_fitRows = false;
    bool m_fitting = false;
};

// "Medicine Charges": the pharmacy sales and returns behind one line of the medicine record,
// with the generic name above and the totals below. Returns are marked by a red "REF NO." cell.
class Tf_Charges : public QDialog {
    Q_OBJECT
public:
    Tf_Charges(DataModule &dm, Prompter &prompter, QWidget *parent = nullptr);

    // The charges of the item `invId` (inventory item of the medicine line; null for a
    // hand-entered medicine) for the admission, shown modally under the title `genericName`.
    // Nothing opens when the item has no sales line. True when the window was shown.
    bool showCharges(qint64 admissionId, const QVariant &invId, const QString &genericName);
    // The same for the current line of the medicine record (tb_Drugs: INVID, GENERICDESCRIPTION).
    bool showChargesForCurrentDrug(qint64 admissionId);

    // Fills tb_Charges and titles the window without showing it; false when there is nothing to
    // show (or the reading failed, which has been reported).
    bool prepare(qint64 admissionId, const QVariant &invId, const QString &genericName);
    // Recomputes the footer from the rows of tb_Charges.
    void updateFooter();

    // The background of the "REF NO." cell of a return row.
    static QColor ARedStyle() { return QColor(255, 0, 0); }

    QLabel *cxLabel1;           // the generic name
    FooterGrid *cxGrid1;        // over tb_Charges
    DatasetModel *model() const { return m_model; }

    enum Column { ColRefNo, ColDate, ColDescription, ColQty, ColPrice, ColAmount, ColOrder };

private:
    DataModule &m_dm;
    Prompter &m_prompter;
    DatasetModel *m_model;
};

} // namespace kiv
