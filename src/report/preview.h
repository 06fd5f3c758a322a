#pragma once

// The preview window of a laid-out report: page through it, zoom, print it, save it as a PDF.
// It paints the sheets with the same paintPage() as the printer and the PDF.

#include "report.h"

#include <QDialog>

#include <functional>

class QAction;
class QLabel;
class QPrinter;
class QScrollArea;
class QToolBar;

namespace kiv::report {

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    // Modal; opens on the first sheet at 100 % zoom. `title` names the window and the PDF.
    explicit ReportPreview(Report report, const QString &title = {}, QWidget *parent = nullptr);
    ~ReportPreview() override;

    int pageCount() const;
    int currentPage() const; // 0-based
    void setCurrentPage(int index);
    double zoom() const;     // 1.0 = 100 %: the sheet at its real size on the screen
    void setZoom(double zoom);
    void zoomToFit();

    // What "Print…" and "Save as PDF…" ask the user, and how an error is shown; a test or the
    // program may replace them. The chooser returns an empty path when the user cancels; the
    // printer setup returns false when the user cancels.
    using PathChooser = std::function<QString(QWidget *parent, const QString &suggestedPath)>;
    using PrinterSetup = std::function<bool(QWidget *parent, QPrinter &printer)>;
    using ErrorReporter = std::function<void(QWidget *parent, const QString &message)>;
    void setPdfPathChooser(PathChooser chooser);
    void setPrinterSetup(PrinterSetup setup);
    void setErrorReporter(ErrorReporter reporter);

    // The file name "Save as PDF…" proposes (default: from the title).
    void setPdfFileName(const QString &fileName) { m_fileName = fileName; }

    void printReport();
    void savePdf();

private:
    class PageView;

    QAction *addAction(const QString &objectName, const QString &text, const QString &tip);
    void updateState();
    void reportError(const QString &message);

    Report m_report;
    QString m_title;
    QString m_fileName;
    int m_page = 0;
    double m_zoom = 1.0;
    QString m_lastFolder;

    PathChooser m_pathChooser;
    PrinterSetup m_printerSetup;
    ErrorReporter m_errorReporter;

    QToolBar *m_toolBar = nullptr;
    QScrollArea *m_scroll = nullptr;
    PageView *m_view = nullptr;
    QLabel *m_pageLabel = nullptr;
    QLabel *m_zoomLabel = nullptr;
    QAction *m_first = nullptr, *m_prev = nullptr, *m_next = nullptr, *m_last = nullptr;
    QAction *m_zoomIn = nullptr, *m_zoomOut = nullptr, *m_fit = nullptr;
    QAction *m_print = nullptr, *m_savePdf = nullptr, *m_close = nullptr;
};

} // namespace kiv::report
