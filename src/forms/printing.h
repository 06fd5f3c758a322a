#pragma once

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
const PrintDocument *printDocumentByKey(const QString &key);
QStringList printDocumentKeys();

// Prepares a document of the admission whose datasets are loaded and lays it out. Every
// preparation step runs right before the layout; a failing step ends it with a message saying what
// failed, and nothing half-prepared is laid out.
class DocumentPrinter {
public:
    DocumentPrinter(DataModule &dm, Tf_Report &report);

    Result prepare(int document, qint64 refid, report::Report *out);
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
    std::function<void(const report::Report &, const QString &title)> preview;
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

// The admissions discharged within [from, to] (whole days) whose clinical summary is posted,
// as (ID, file name) in discharge order.
struct ExportItem {
    qint64 id = 0;
    QString fileName;   // "CF4-<ID>-<LASTNAME>-<FIRSTNAME>.pdf" in safe characters
    QString patient;    // for messages
};
Result postedDischarges(DataModule &dm, const QDate &from, const QDate &to, QList<ExportItem> *out);
QString exportFileName(const QString &document, qint64 id, const QString &lastName, const QString &firstName);

// Writes one document of one admission as a PDF file (loading the admission first).
Result writeDocumentPdf(DataModule &dm, Tf_Report &report, int document, qint64 hospitalRecordId,
                        const QString &path);

// The batch export: one CF4 per posted discharge of the period into `folder`. `progress` hears
// (done, count, item) before each file; failure names the admission and stops; files already
// written stay whole. `written` counts the files written.
Result exportPostedCf4s(DataModule &dm, Tf_Report &report, const QDate &from, const QDate &to,
                        const QString &folder, const std::function<void(int, int, const ExportItem &)> &progress,
                        int *written);

} // namespace kiv
