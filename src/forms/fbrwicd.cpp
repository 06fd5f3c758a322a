/*
 * A modal ICD code picker. The column choice and filter text reopen the brw_icdcode dataset, and a
 * grid shows its CODE and DESCRIPTION columns through a DatasetModel. The dataset's current row
 * follows the grid's current row, so selectedId, selectedCode and selectedDescription read the
 * picked record. Each showing centres the dialog, searches with the text left from before, then
 * resets the choice to Code and clears the box. OK, a double click and Enter on the grid accept;
 * Cancel rejects.
 */
#include "fbrwicd.h"

#include "datamodule.h"
#include "datasetmodel.h"
#include "dialogpanel.h"
#include "prompter.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace kiv {

namespace {

// Typed and pasted letters become capitals.
class UpperValidator : public QValidator {
public:
    using QValidator::QValidator;
    // The input is upper-cased in place and always accepted, so every typed or pasted text passes.
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace

Tf_brwICD::Tf_brwICD(DataModule &dm, Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_prompter(prompter), m_codes(dm.ds(QStringLiteral("brw_icdcode")))
{
    setObjectName(QStringLiteral("f_brwICD"));
    setWindowTitle(QStringLiteral("Select ICD"));
    setModal(true);
    resize(720, 480);

    auto *top = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("Filter"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    cxComboBox1 = new QComboBox(this);
    cxComboBox1->setObjectName(QStringLiteral("cxComboBox1"));
    cxComboBox1->addItems({QStringLiteral("Code"), QStringLiteral("Description")});
    // With no column chosen, search returns without querying. On the first showing, FormShow's
    // search therefore does nothing, because the choice is set to Code only afterwards.
    cxComboBox1->setCurrentIndex(-1);
    cxTextEdit1 = new QLineEdit(this);
    cxTextEdit1->setObjectName(QStringLiteral("cxTextEdit1"));
    cxTextEdit1->setValidator(new UpperValidator(cxTextEdit1));
    cxTextEdit1->setMaxLength(255);
    // The filter routes F3 and Enter in this box to search.
    cxTextEdit1->installEventFilter(this);
    cxButton1 = new QPushButton(QStringLiteral("Search"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    // Enter must not press a button here. The event filter handles Enter for the box and the grid
    // instead.
    cxButton1->setAutoDefault(false);
    cxButton1->setToolTip(QStringLiteral("Search (F3)"));
    top->addWidget(Label1);
    top->addWidget(cxComboBox1);
    top->addWidget(cxTextEdit1, 1);
    top->addWidget(cxButton1);

    cxGrid1 = new QTableView(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    m_model = new DatasetModel(&m_codes, this);
    m_model->setColumns({{QStringLiteral("CODE"), QStringLiteral("CODE"), {}},
                         {QStringLiteral("DESCRIPTION"), QStringLiteral("DESCRIPTION"), {}}});
    cxGrid1->setModel(m_model);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->setSortingEnabled(false);
    cxGrid1->verticalHeader()->hide();
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    cxGrid1->setColumnWidth(0, 110);

    auto *buttons = new QVBoxLayout;
    cxButton2 = new QPushButton(QStringLiteral("OK"), this);
    cxButton2->setObjectName(QStringLiteral("cxButton2"));
    cxButton3 = new QPushButton(QStringLiteral("Cancel"), this);
    cxButton3->setObjectName(QStringLiteral("cxButton3"));
    cxButton2->setAutoDefault(false);
    cxButton3->setAutoDefault(false);
    buttons->addWidget(cxButton2);
    buttons->addWidget(cxButton3);
    buttons->addStretch();

    auto *middle = new QHBoxLayout;
    middle->addWidget(cxGrid1, 1);
    middle->addLayout(buttons);
    // A bordered panel, so the dialog stands out from the page behind it even without a window frame.
    QVBoxLayout *all = addDialogPanel(this, QMargins(10, 10, 10, 10), 8, false);
    all->addLayout(top);
    all->addLayout(middle, 1);

    connect(cxButton1, &QPushButton::clicked, this, [this] { search(cxTextEdit1->text()); });
    connect(cxButton2, &QPushButton::clicked, this, &QDialog::accept);
    connect(cxButton3, &QPushButton::clicked, this, &QDialog::reject);
    // Copying the grid's current row into the dataset is what lets the selected* getters read the
    // picked record.
    connect(cxGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { syncCurrentRow(); });
    // A double click or Enter on a code picks it.
    connect(cxGrid1, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            accept();
    });
    cxGrid1->installEventFilter(this);
    // After a new query resets the model, the row matching the dataset's current row (or the first
    // row) is selected. That selection feeds back through currentRowChanged.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        if (m_model->rowCount() > 0)
            cxGrid1->selectRow(m_codes.currentRow() >= 0 ? m_codes.currentRow() : 0);
    });
}

void Tf_brwICD::search(const QString &filter)
{
    const int choice = cxComboBox1->currentIndex();
    if (choice < 0)
        return;
    const QString column = choice == 0 ? QStringLiteral("CODE") : QStringLiteral("DESCRIPTION");
    // For example, "j18" becomes "%J18%", which matches any value containing J18. Because the
    // column is wrapped in UPPER, case does not matter. The column name comes from one of two
    // fixed names, and the user's text goes in only as the bound parameter.
    const QString pattern = QLatin1Char('%') + filter.toUpper() + QLatin1Char('%');
    const Result r = reopenWith(m_codes,
                                QStringLiteral("WHERE UPPER(%1) LIKE ? AND CANCELLED = 'N' ORDER BY %1").arg(column),
                                {pattern});
    // When the query fails, the error is shown and the cursor is not moved to the first row.
    if (!r) {
        m_prompter.error(r.message());
        return;
    }
    m_codes.first();
}

void Tf_brwICD::syncCurrentRow()
{
    const QModelIndex current = cxGrid1->selectionModel()->currentIndex();
    if (current.isValid() && m_codes.isOpen())
        m_codes.setCurrentRow(current.row());
}

QVariant Tf_brwICD::selectedId() const
{
    // An invalid QVariant is returned when the dataset is closed, empty or has no current row.
    // selectedCode and selectedDescription test for it and then return empty strings.
    if (!m_codes.isOpen() || m_codes.isEmpty() || m_codes.currentRow() < 0)
        return QVariant();
    return m_codes.value(QStringLiteral("ID"));
}

QString Tf_brwICD::selectedCode() const
{
    return selectedId().isNull() ? QString() : m_codes.asString(QStringLiteral("CODE")).trimmed();
}

QString Tf_brwICD::selectedDescription() const
{
    return selectedId().isNull() ? QString() : m_codes.asString(QStringLiteral("DESCRIPTION")).trimmed();
}

void Tf_brwICD::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only shows the program asks for run FormShow. Spontaneous show events, which come from the
    // window system, do not repeat the search and reset.
    if (!event->spontaneous())
        FormShow();
}

void Tf_brwICD::FormShow()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The text and the choice left from the previous showing search first.
    search(cxTextEdit1->text());
    cxComboBox1->setCurrentIndex(0);
    cxTextEdit1->clear();
    cxTextEdit1->setFocus();
}

bool Tf_brwICD::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cxTextEdit1) {
        // F3 or Enter in the search box searches (Enter does not close the dialog).
        const int key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent *>(event)->key() : 0;
        if (key == Qt::Key_F3 || key == Qt::Key_Return || key == Qt::Key_Enter) {
            search(cxTextEdit1->text());
            // Consuming Enter keeps it from reaching the dialog, which would otherwise accept or
            // close.
            return true;
        }
        // selectAll runs on a zero-delay timer so that it takes effect after the line edit
        // finishes its own handling of the focus or click, which would otherwise clear the
        // selection.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonRelease)
            QTimer::singleShot(0, cxTextEdit1, &QLineEdit::selectAll);
    }
    if (watched == cxGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter accepts only when the grid has a current row; otherwise it is passed on.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && cxGrid1->currentIndex().isValid()) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kiv
