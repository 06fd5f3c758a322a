/*
 * Shows a laid-out report one sheet at a time in a modal dialog, and prints it or saves it as a
 * PDF. The toolbar actions change only two values, m_page and m_zoom, through setCurrentPage() and
 * setZoom(). Both then call updateState(), which rewrites the labels, enables or disables the
 * actions, and resizes and repaints the PageView. PageView reads the current sheet from the
 * owner's report and scales the painter by the zoom. Printing and saving hand the whole report to
 * print() or writePdf(); the injected callbacks, when set, take the place of the stock dialogs.
 */
#include "preview.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPageSize>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace kiv::report {

namespace {

const double kZoomSteps[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};
// This is lower than the smallest step so that zoomToFit can go below 0.25. Zoom out stops at
// kZoomSteps[0], not here.
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 4.0;

// Replaces every character that is not a letter, a digit, a space, '-' or '_' with '_'. For
// example, "Form 3/B" becomes "Form 3_B.pdf", and an empty or blank title gives "report.pdf".
QString fileNameFor(const QString &title)
{
    QString name = title.trimmed();
    for (QChar &c : name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('_')))
            c = QLatin1Char('_');
    return (name.isEmpty() ? QStringLiteral("report") : name) + QStringLiteral(".pdf");
}

} // namespace

// The current sheet drawn at the zoom, on a white page.
class ReportPreview::PageView : public QWidget {
public:
    // paintEvent fills the whole rect white before drawing, so Qt need not clear the background
    // first.
    explicit PageView(ReportPreview *owner) : QWidget(owner), m_owner(owner)
    {
        setObjectName(QStringLiteral("pageView"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // Converts the sheet's paper size from millimetres to pixels at the widget's logical dpi. For
    // example, 210 mm at 96 dpi and zoom 1 is 210 / 25.4 * 96 = 793.7, rounded to 794. The result
    // is 0 x 0 when there is no current sheet.
    QSize pageSize(double zoom) const
    {
        const LaidOutPage *page = current();
        if (!page)
            return QSize(0, 0);
        return QSize(qRound(page->paper.width() / 25.4 * logicalDpiX() * zoom),
                     qRound(page->paper.height() / 25.4 * logicalDpiY() * zoom));
    }

    // The scroll area does not resize its widget (widgetResizable is false), so the view's own
    // size sets the scroll range and must follow every page or zoom change.
    void refresh()
    {
        resize(pageSize(m_owner->m_zoom));
        update();
    }

protected:
    // The zoom is applied as a painter scale, so paintPage draws the sheet in the same coordinates
    // at every zoom.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        if (const LaidOutPage *page = current()) {
            painter.scale(m_owner->m_zoom, m_owner->m_zoom);
            paintPage(painter, *page);
        }
    }

    // Without Ctrl the event is ignored so that it passes on to the scroll area and scrolls. With
    // Ctrl it goes through the zoom actions, which keeps the step logic in one place. A zero
    // vertical delta changes nothing but is still accepted.
    void wheelEvent(QWheelEvent *event) override
    {
        if (!(event->modifiers() & Qt::ControlModifier)) {
            event->ignore();
            return;
        }
        if (event->angleDelta().y() > 0)
            m_owner->m_zoomIn->trigger();
        else if (event->angleDelta().y() < 0)
            m_owner->m_zoomOut->trigger();
        event->accept();
    }

private:
    // Returns null when m_page is out of range, which is always the case for a report with no
    // sheets.
    const LaidOutPage *current() const
    {
        const auto &pages = m_owner->m_report.pages;
        return m_owner->m_page >= 0 && m_owner->m_page < pages.size() ? &pages.at(m_owner->m_page) : nullptr;
    }

    ReportPreview *m_owner;
};

// registerFonts() runs before any sheet is painted. Actions are created through addAction() in
// toolbar order, so the order of these calls is the order of the buttons.
ReportPreview::ReportPreview(Report report, const QString &title, QWidget *parent)
    : QDialog(parent), m_report(std::move(report)), m_title(title)
{
    setObjectName(QStringLiteral("ReportPreview"));
    setModal(true);
    setWindowTitle(title.isEmpty() ? QStringLiteral("Preview") : title);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    registerFonts();

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_toolBar->setIconSize(QSize(20, 20));

    m_print = addAction(QStringLiteral("actPrint"), QStringLiteral("Print…"), QStringLiteral("Print the report"));
    m_print->setShortcut(QKeySequence::Print);
    m_savePdf = addAction(QStringLiteral("actSavePdf"), QStringLiteral("Save as PDF…"),
                          QStringLiteral("Save the report as a PDF file"));
    m_savePdf->setShortcut(QKeySequence::Save);
    m_toolBar->addSeparator();
    m_first = addAction(QStringLiteral("actFirst"), QStringLiteral("|<"), QStringLiteral("First page"));
    m_first->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Home));
    m_prev = addAction(QStringLiteral("actPrev"), QStringLiteral("<"), QStringLiteral("Previous page"));
    m_prev->setShortcut(QKeySequence(Qt::Key_PageUp));
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("lblPage"));
    m_pageLabel->setContentsMargins(6, 0, 6, 0);
    m_toolBar->addWidget(m_pageLabel);
    m_next = addAction(QStringLiteral("actNext"), QStringLiteral(">"), QStringLiteral("Next page"));
    m_next->setShortcut(QKeySequence(Qt::Key_PageDown));
    m_last = addAction(QStringLiteral("actLast"), QStringLiteral(">|"), QStringLiteral("Last page"));
    m_last->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_End));
    m_toolBar->addSeparator();
    m_zoomOut = addAction(QStringLiteral("actZoomOut"), QStringLiteral("−"), QStringLiteral("Zoom out"));
    m_zoomOut->setShortcut(QKeySequence::ZoomOut);
    m_zoomLabel = new QLabel(this);
    m_zoomLabel->setObjectName(QStringLiteral("lblZoom"));
    m_zoomLabel->setContentsMargins(6, 0, 6, 0);
    m_toolBar->addWidget(m_zoomLabel);
    m_zoomIn = addAction(QStringLiteral("actZoomIn"), QStringLiteral("+"), QStringLiteral("Zoom in"));
    m_zoomIn->setShortcut(QKeySequence::ZoomIn);
    m_fit = addAction(QStringLiteral("actZoomFit"), QStringLiteral("Fit"), QStringLiteral("Fit the page in the window"));
    m_toolBar->addSeparator();
    m_close = addAction(QStringLiteral("actClose"), QStringLiteral("Close"), QStringLiteral("Close the preview"));

    m_view = new PageView(this);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrollArea"));
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setWidget(m_view);
    m_scroll->setWidgetResizable(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_scroll, 1);

    // These lambdas pass unclamped indices such as -1 or pageCount(); setCurrentPage() clamps
    // them.
    connect(m_first, &QAction::triggered, this, [this] { setCurrentPage(0); });
    connect(m_prev, &QAction::triggered, this, [this] { setCurrentPage(m_page - 1); });
    connect(m_next, &QAction::triggered, this, [this] { setCurrentPage(m_page + 1); });
    connect(m_last, &QAction::triggered, this, [this] { setCurrentPage(pageCount() - 1); });
    // The 1e-3 tolerance keeps a zoom already on a step from matching that same step through
    // rounding, so a zoom of 1.0 moves to 1.25.
    connect(m_zoomIn, &QAction::triggered, this, [this] {
        for (double z : kZoomSteps)
            if (z > m_zoom + 1e-3) {
                setZoom(z);
                return;
            }
    });
    connect(m_zoomOut, &QAction::triggered, this, [this] {
        for (int i = int(std::size(kZoomSteps)) - 1; i >= 0; --i)
            if (kZoomSteps[i] < m_zoom - 1e-3) {
                setZoom(kZoomSteps[i]);
                return;
            }
    });
    connect(m_fit, &QAction::triggered, this, &ReportPreview::zoomToFit);
    connect(m_print, &QAction::triggered, this, &ReportPreview::printReport);
    connect(m_savePdf, &QAction::triggered, this, &ReportPreview::savePdf);
    connect(m_close, &QAction::triggered, this, &QDialog::reject);

    // wide enough for the page at 100 %, within the screen
    const QSize page = m_view->pageSize(1.0);
    // The size is the first sheet at 100 % plus room for the toolbar and margins, capped at 90 %
    // of the primary screen and never smaller than 480 x 360.
    QSize want(page.width() + 60, page.height() + m_toolBar->sizeHint().height() + 40);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QSize avail = screen->availableGeometry().size() * 0.9;
        want = want.boundedTo(avail);
    }
    resize(want.expandedTo(QSize(480, 360)));
    // Sets the labels, the enabled states and the view's first size.
    updateState();
}

ReportPreview::~ReportPreview() = default;

QAction *ReportPreview::addAction(const QString &objectName, const QString &text, const QString &tip)
{
    auto *action = new QAction(text, this);
    action->setObjectName(objectName);
    action->setToolTip(tip);
    m_toolBar->addAction(action);
    return action;
}

int ReportPreview::pageCount() const
{
    return int(m_report.pages.size());
}

int ReportPreview::currentPage() const
{
    return m_page;
}

void ReportPreview::setCurrentPage(int index)
{
    // With no sheets the bound is 0, so every index clamps to 0.
    const int clamped = qBound(0, index, qMax(0, pageCount() - 1));
    // Asking for the current sheet returns here and keeps the scroll position; a different sheet
    // starts at the top.
    if (clamped == m_page)
        return;
    m_page = clamped;
    m_scroll->verticalScrollBar()->setValue(0);
    updateState();
}

double ReportPreview::zoom() const
{
    return m_zoom;
}

void ReportPreview::setZoom(double zoom)
{
    // Clamps but does not snap to a step, and calls updateState() even when the value is
    // unchanged.
    m_zoom = qBound(kMinZoom, zoom, kMaxZoom);
    updateState();
}

void ReportPreview::zoomToFit()
{
    // Fits the sheet at 100 % into the viewport less 8 pixels each way. For example, with a 800 x
    // 600 viewport and a 794 x 1123 sheet: min(792/794, 592/1123) = 0.527. A missing sheet leaves
    // the zoom unchanged.
    const QSize page = m_view->pageSize(1.0);
    if (page.isEmpty())
        return;
    const QSize room = m_scroll->viewport()->size() - QSize(8, 8);
    setZoom(qMin(double(room.width()) / page.width(), double(room.height()) / page.height()));
}

void ReportPreview::updateState()
{
    const int n = pageCount();
    m_pageLabel->setText(n == 0 ? QStringLiteral("No pages") : QStringLiteral("Page %1 of %2").arg(m_page + 1).arg(n));
    m_zoomLabel->setText(QStringLiteral("%1 %").arg(qRound(m_zoom * 100)));
    m_first->setEnabled(m_page > 0);
    m_prev->setEnabled(m_page > 0);
    m_next->setEnabled(m_page + 1 < n);
    m_last->setEnabled(m_page + 1 < n);
    // Zoom out is enabled only above the first step, not above kMinZoom, so a fitted zoom below
    // 0.25 cannot be lowered further.
    m_zoomIn->setEnabled(m_zoom < kMaxZoom - 1e-3);
    m_zoomOut->setEnabled(m_zoom > kZoomSteps[0] + 1e-3);
    m_print->setEnabled(n > 0);
    m_savePdf->setEnabled(n > 0);
    // refresh() must come after m_page and m_zoom are set, since it reads both for the view's new
    // size.
    m_view->refresh();
}

void ReportPreview::setPdfPathChooser(PathChooser chooser)
{
    m_pathChooser = std::move(chooser);
}

void ReportPreview::setPrinterSetup(PrinterSetup setup)
{
    m_printerSetup = std::move(setup);
}

void ReportPreview::setErrorReporter(ErrorReporter reporter)
{
    m_errorReporter = std::move(reporter);
}

void ReportPreview::reportError(const QString &message)
{
    // A reporter set with setErrorReporter() replaces the message box entirely.
    if (m_errorReporter)
        m_errorReporter(this, message);
    else
        QMessageBox::warning(this, windowTitle(), message);
}

void ReportPreview::printReport()
{
    if (pageCount() == 0)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_title.isEmpty() ? windowTitle() : m_title);
    // the dialog starts with the document's own paper and orientation
    const QSizeF paper = m_report.pages.first().paper;
    const bool landscape = paper.width() > paper.height();
    // The page size is always given in portrait order, with the orientation set separately. For
    // example, paper of 297 x 210 mm becomes a 210 x 297 mm size in landscape. A fuzzy match lets
    // a size close to a standard one take that standard's name.
    printer.setPageSize(QPageSize(landscape ? paper.transposed() : paper, QPageSize::Millimeter, QString(),
                                  QPageSize::FuzzyOrientationMatch));
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setFromTo(1, pageCount());
    bool accepted = false;
    if (m_printerSetup) {
        accepted = m_printerSetup(this, printer);
    } else {
        QPrintDialog dialog(&printer, this);
        dialog.setMinMax(1, pageCount());
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
        accepted = dialog.exec() == QDialog::Accepted;
    }
    if (!accepted)
        return;
    // "Current page" is turned into a one-sheet page range because print() is given only the
    // printer. m_page is 0-based and the range is 1-based.
    if (printer.printRange() == QPrinter::CurrentPage) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(m_page + 1, m_page + 1);
    }
    const QString error = print(m_report, printer);
    if (!error.isEmpty())
        reportError(error);
}

void ReportPreview::savePdf()
{
    if (pageCount() == 0)
        return;
    // The folder starts at the home directory until a save path has been chosen once.
    const QString folder = m_lastFolder.isEmpty() ? QDir::homePath() : m_lastFolder;
    const QString suggested = QDir(folder).filePath(m_fileName.isEmpty() ? fileNameFor(m_title) : m_fileName);
    QString path;
    if (m_pathChooser) {
        // A custom chooser receives only the suggested full path, not the folder separately.
        path = m_pathChooser(this, suggested);
    } else {
        QFileDialog dialog(this, QStringLiteral("Save as PDF"), folder, QStringLiteral("PDF files (*.pdf)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("pdf"));
        dialog.selectFile(suggested);
        if (dialog.exec() == QDialog::Accepted)
            path = dialog.selectedFiles().value(0);
    }
    if (path.isEmpty())
        return;
    // The folder is remembered as soon as a path is chosen, even if writePdf() then fails.
    m_lastFolder = QFileInfo(path).absolutePath();
    const QString error = writePdf(m_report, path, m_title);
    if (!error.isEmpty())
        reportError(error);
}

} // namespace kiv::report
