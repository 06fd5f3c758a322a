#pragma once

#include "discharges.h"
#include "report.h"
#include "result.h"

#include <QDate>
#include <QString>
#include <functional>

namespace kiv {

class DataModule;
class Prompter;
class Tf_Report;

// The documents the Print button produces, by the clinical summary window's document number.
struct PrintDocument {
    int number;          // the window's `report`
    const char *key;     // command-line name: cf4, ds, medabs, pcr, ob, cf3, refform, refletter
    const char *title;   // how messages name it
    const char *templateName;
    bool available;      // its preparation and template exist in this build
};
const PrintDocument *printDocumentByNumber(int number);
// "Discharge summary": the document's title as it begins a sentence or a window's title.
QString printDocumentHeading(const PrintDocument &doc);
const PrintDocument *printDocumentByKey(const QString &key);
QStringList printDocumentKeys();

// Prepares a document of the admission whose datasets are loaded and lays it out. Every
// preparation step runs right before the layout; a failing step ends it with a message saying what
// failed, and nothing half-prepared is laid out.
class DocumentPrinter {
public:
    DocumentPrinter(DataModule &dm, Tf_Report &report);

    // Every sheet of a document printed from a clinical summary that is not posted says so at its foot.
    Result prepare(int document, qint64 refid, report::Report *out);

    // "CF4 — DELA CRUZ, JUAN — record 1234": the preview's window title and the PDF's title, from the
    // admission whose list row is current.
    static QString documentTitle(DataModule &dm, const PrintDocument &doc, qint64 refid);
    // The file "Save as PDF…" proposes: the name the batch export gives that document.
    static QString documentFileName(DataModule &dm, const PrintDocument &doc, qint64 refid);
    // One line per cut of a laid-out document: "CF4 III.1 history of present illness — 640 of 1,900
    // characters shown".
    static QStringList cutLines(const PrintDocument &doc, const report::Report &laidOut);
    static QString cutsWarning(const QStringList &lines);
    static QString draftNoteText();
    // The lines the discharge summary's course-in-the-ward editor shows for a text (its paging);
    // unset: counted for an editor of the usual width in the application's font.
    std::function<int(const QString &)> courseLineCount;

    static QString notAvailableText(const PrintDocument &doc);
    static QString failureText(const PrintDocument &doc, const QString &detail);

private:
    DataModule &m_dm;
    Tf_Report &m_report;
};

// The Print button: prepares the chosen document and shows it in the preview (through `preview`);
// a failure is told and nothing is shown.
class PrintAction {
public:
    PrintAction(DataModule &dm, Tf_Report &report, Prompter &prompter);
    // Shows a laid-out document: its title (the window's and the PDF's) and the file name to propose.
    std::function<void(const report::Report &, const QString &title, const QString &fileName)> preview;
    std::function<int(const QString &)> courseLineCount; // see DocumentPrinter
    void print(int document, qint64 refid);

private:
    DataModule &m_dm;
    Tf_Report &m_report;
    Prompter &m_prompter;
};

// Loads, without writing anything, what printing needs of one admission: its list row, its
// patient header, its hospital record and rooms, its clinical summary and companion documents,
// and its stored medicine record. An unknown or cancelled admission, or one without a clinical
// summary, is a failure saying so.
Result loadAdmissionForPrint(DataModule &dm, qint64 hospitalRecordId);

// Writes one document of one admission as a PDF file (loading the admission first). `cuts` (when
// given) hears one line per text cut to fit its box (DocumentPrinter::cutLines); with `strict` a
// document with any cut is a failure and no file is written.
Result writeDocumentPdf(DataModule &dm, Tf_Report &report, int document, qint64 hospitalRecordId,
                        const QString &path, QStringList *cuts = nullptr, bool strict = false);

// The batch export: one CF4 per posted discharge of the period into `folder`. `progress` hears
// (done, count, item) before each file; failure names the admission and stops; files already
// written stay whole. `written` counts the files written. `cuts` (when set) hears each file's cut
// lines; `withCuts` counts the documents that have any. With `strict` a cut is a failure.
Result exportPostedCf4s(DataModule &dm, Tf_Report &report, const QDate &from, const QDate &to,
                        const QString &folder, const std::function<void(int, int, const ExportItem &)> &progress,
                        int *written, const std::function<void(const ExportItem &, const QStringList &)> &cuts = {},
                        int *withCuts = nullptr, bool strict = false);

} // namespace kiv
