/*
 * Lists the printable documents by number and key, and prints them for an admission either on
 * screen or to PDF files. DocumentPrinter::prepare loads the template, fills the data sets each
 * document reads, and asks Tf_Report to lay it out, marked as a draft unless the clinical summary
 * is posted. PrintAction wraps that with the cut-text warnings and a preview callback. Without a
 * window, writeDocumentPdf loads the admission into the data module's datasets, composes the
 * document as the clinical summary window would, then prepares and writes it; exportPostedCf4s
 * repeats this for each CF4 in a date range.
 */
#include "printing.h"

#include "cf3.h"
#include "cf3print.h"
#include "companion.h"
#include "cf4print.h"
#include "companionprint.h"
#include "datamodule.h"
#include "freport.h"
#include "medicinerecord.h"
#include "prompter.h"
#include "referral.h"
#include "sectionchecks.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

namespace kiv {

namespace {

// Each row holds the number callers pass, the key, the title used in messages, the template
// resource name, and whether the document can be printed.
const PrintDocument kDocuments[] = {
    {1, "cf4", "CF4", "frp_CF4", true},
    {2, "ds", "discharge summary", "frp_DS", true},
    {3, "medabs", "medical abstract", "frp_MedAbs", true},
    {4, "pcr", "patient's clinical record", "frp_PCR", true},
    {5, "ob", "OB history and PE", "frp_OB", true},
    {6, "cf3", "CF3", "frp_CF3", true},
    {7, "refform", "referral form", "frp_RefForm", true},
    {8, "refletter", "referral letter", "frp_RefLetter", true},
};

// The companion documents of an admission, one row each.
const char *const kCompanions[] = {"qry_DisSum", "qry_OB", "qry_MedAbs", "qry_PCR", "qry_CF3"};

} // namespace

const PrintDocument *printDocumentByNumber(int number)
{
    for (const PrintDocument &d : kDocuments)
        if (d.number == number)
            return &d;
    return nullptr;
}

const PrintDocument *printDocumentByKey(const QString &key)
{
    // Keys match in any case, so "CF4" finds the same document as "cf4".
    for (const PrintDocument &d : kDocuments)
        if (key.compare(QLatin1String(d.key), Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

QString printDocumentHeading(const PrintDocument &doc)
{
    QString heading = QLatin1String(doc.title);
    // Only the first letter is raised: "discharge summary" becomes "Discharge summary", while
    // "CF4" stays as it is.
    if (!heading.isEmpty())
        heading[0] = heading.at(0).toUpper();
    return heading;
}

QStringList printDocumentKeys()
{
    QStringList keys;
    for (const PrintDocument &d : kDocuments)
        keys << QLatin1String(d.key);
    return keys;
}

// ---------------------------------------------------------------- DocumentPrinter

DocumentPrinter::DocumentPrinter(DataModule &dm, Tf_Report &report) : m_dm(dm), m_report(report)
{
}

QString DocumentPrinter::notAvailableText(const PrintDocument &doc)
{
    return QStringLiteral("Printing the %1 is not yet available in this version.").arg(QLatin1String(doc.title));
}

QString DocumentPrinter::failureText(const PrintDocument &doc, const QString &detail)
{
    return QStringLiteral("The %1 could not be prepared for printing.\n\n%2").arg(QLatin1String(doc.title), detail);
}

Result DocumentPrinter::prepare(int document, qint64 refid, report::Report *out)
{
    const PrintDocument *doc = printDocumentByNumber(document);
    if (!doc)
        return Result::failure(QStringLiteral("There is no document number %1.").arg(document));
    if (!doc->available)
        return Result::failure(notAvailableText(*doc));

    QString error;
    // The template is loaded before any dataset is filled, so a missing template fails without
    // changing any data.
    report::Template *t = m_report.templ(QLatin1String(doc->templateName), &error);
    if (!t)
        return Result::failure(failureText(*doc, error));

    Result r = Result::success();
    switch (document) {
    case 1: {
        Cf4Print cf4(m_dm, m_report);
        r = cf4.cf4(refid);
        if (r) {
            // choosePagePair reads the loaded template, so it runs only after the CF4 data has
            // loaded.
            cf4.choosePagePair(*t);
            r = cf4.setNotice();
        }
        break;
    }
    case 6: {
        // The hospital's record prints from the row it holds; when nothing has opened it yet, it is
        // opened with the query it has.
        Dataset &hci = m_dm.ds(QStringLiteral("brw_HCI"));
        if (!hci.isOpen())
            r = hci.open();
        if (r)
            r = Cf3Print(m_dm).cf3();
        break;
    }
    case 2:
        r = companionprint::dischargeSummary(m_dm, *t, courseLineCount);
        break;
    case 3:
        r = companionprint::medicalAbstract(m_dm);
        break;
    case 4:
        r = companionprint::clinicalRecord(m_dm);
        break;
    case 7:
        r = Referrals::refForm(m_dm, m_report);
        break;
    case 8:
        r = Referrals::refLetter(m_report, refid);
        break;
    // A document with no case here, such as number 5 (the OB history), prints from whatever its
    // datasets already hold.
    default:
        break;
    }
    const Dataset &rfa = m_dm.ds(QStringLiteral("qry_RFA"));
    // The draft note is used unless qry_RFA is open, is on a row, and summaryPosted says that row
    // is posted; a closed or empty qry_RFA therefore prints as a draft.
    const bool draft = !(rfa.isOpen() && rfa.currentRow() >= 0 && summaryPosted(rfa));
    if (r)
        r = m_report.prepare(QLatin1String(doc->templateName), out, draft ? draftNoteText() : QString());
    // Every failure, whether from filling or from layout, comes back wrapped in failureText with
    // the document's title.
    if (!r)
        return Result::failure(failureText(*doc, r.message()));
    return r;
}

QString DocumentPrinter::draftNoteText()
{
    return QStringLiteral("DRAFT \u2014 NOT POSTED");
}

namespace {

// The admission's name: from its patient header (brw_Patient), else its row of the patient list.
std::pair<QString, QString> patientName(DataModule &dm, qint64 refid)
{
    for (const char *name : {"brw_Patient", "brw_IpdList"}) {
        const Dataset &ds = dm.ds(QLatin1String(name));
        if (!ds.isOpen())
            continue;
        // The current row is used when it already holds this admission, which saves a search;
        // otherwise find looks the ID up. The first dataset that has the ID wins.
        int row = ds.currentRow();
        if (row < 0 || ds.rowValue(row, QStringLiteral("ID")).toLongLong() != refid)
            row = ds.find({QStringLiteral("ID")}, {refid});
        if (row >= 0)
            return {ds.rowValue(row, QStringLiteral("LASTNAME")).toString().trimmed(),
                    ds.rowValue(row, QStringLiteral("FIRSTNAME")).toString().trimmed()};
    }
    return {};
}

} // namespace

QString DocumentPrinter::documentTitle(DataModule &dm, const PrintDocument &doc, qint64 refid)
{
    // The names are upper-cased and joined. Both names give "LAST, FIRST", one alone gives just
    // that one, and none gives only the heading and "record 42". The parts are joined with em
    // dashes.
    const auto [lastName, firstName] = patientName(dm, refid);
    const QString last = lastName.toUpper();
    const QString first = firstName.toUpper();
    QStringList parts{printDocumentHeading(doc)};
    if (!last.isEmpty() || !first.isEmpty())
        parts << (first.isEmpty() ? last : last.isEmpty() ? first : last + QStringLiteral(", ") + first);
    parts << QStringLiteral("record %1").arg(refid);
    return parts.join(QStringLiteral(" \u2014 "));
}

QString DocumentPrinter::documentFileName(DataModule &dm, const PrintDocument &doc, qint64 refid)
{
    const auto [last, first] = patientName(dm, refid);
    return exportFileName(QLatin1String(doc.key), refid, last, first);
}

QStringList DocumentPrinter::cutLines(const PrintDocument &doc, const report::Report &laidOut)
{
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    QStringList lines;
    // The CF4 and CF3 keep their titles as written; the other documents use the capitalised
    // heading.
    const QString heading = doc.number == 1 || doc.number == 6 ? QLatin1String(doc.title) : printDocumentHeading(doc);
    for (const report::Cut &cut : laidOut.cuts) {
        QString what = cut.label;
        // With no label, the last dotted part of the field is used in lower case, so X.REMARKS
        // gives "remarks"; with no field either, the object's name is used.
        if (what.isEmpty())
            what = cut.field.isEmpty() ? cut.object : cut.field.section(QLatin1Char('.'), -1).toLower();
        // The counts are formatted in US English, so 1500 prints as "1,500".
        lines << QStringLiteral("%1 %2 \u2014 %3 of %4 characters shown")
                     .arg(heading, what, english.toString(cut.shown), english.toString(cut.held));
    }
    return lines;
}

QString DocumentPrinter::cutsWarning(const QStringList &lines)
{
    // Each cut line becomes a "- " bullet on a line of its own.
    return QStringLiteral("These entries do not fit their boxes on the printed form, even in smaller type, and "
                          "print shortened (the full text stays saved):\n\n%1\n\nShorten them if the printed form "
                          "must show them whole.")
        .arg(QStringLiteral("- ") + lines.join(QStringLiteral("\n- ")));
}

// ---------------------------------------------------------------- PrintAction

PrintAction::PrintAction(DataModule &dm, Tf_Report &report, Prompter &prompter)
    : m_dm(dm), m_report(report), m_prompter(prompter)
{
}

void PrintAction::print(int document, qint64 refid)
{
    const PrintDocument *doc = printDocumentByNumber(document);
    if (!doc)
        return; // no document chosen: nothing happens
    if (!doc->available) {
        m_prompter.information(DocumentPrinter::notAvailableText(*doc));
        return;
    }
    report::Report laidOut;
    DocumentPrinter printer(m_dm, m_report);
    // The course line count set on the action is handed to the printer, which passes it on to the
    // discharge summary.
    printer.courseLineCount = courseLineCount;
    const Result r = printer.prepare(document, refid, &laidOut);
    if (!r) {
        m_prompter.error(r.message());
        return;
    }
    // Everything cut to fit its box is told before the preview (it stays stored whole); the referral
    // form names the diagnoses that do not fit its diagnosis block.
    QStringList told;
    const QStringList cut = DocumentPrinter::cutLines(*doc, laidOut);
    if (!cut.isEmpty())
        told << DocumentPrinter::cutsWarning(cut);
    // Only the referral form (number 7) gets the extra check of its diagnosis block.
    if (document == 7) {
        const QStringList diagnoses = referral::cutDiagnoses(laidOut);
        if (!diagnoses.isEmpty())
            told << referral::cutDiagnosesWarning(diagnoses);
    }
    // All warnings are shown in one message, separated by a blank line, before the preview opens.
    if (!told.isEmpty())
        m_prompter.warning(told.join(QStringLiteral("\n\n")));
    // preview is optional; without it the document is laid out and checked, but nothing is shown.
    if (preview)
        preview(laidOut, DocumentPrinter::documentTitle(m_dm, *doc, refid),
                DocumentPrinter::documentFileName(m_dm, *doc, refid));
}

// ---------------------------------------------------------------- headless

Result loadAdmissionForPrint(DataModule &dm, qint64 id)
{
    Dataset &list = dm.ds(QStringLiteral("brw_IpdList"));
    // The query filters out cancelled admissions, so a cancelled one fails the same way as an ID
    // that does not exist.
    Result r = reopenWith(list, QStringLiteral("WHERE D.ID = ? AND D.CANCELLED = 'N'"), {id});
    if (!r)
        return r;
    if (list.isEmpty())
        return Result::failure(QStringLiteral("There is no admission %1 (or it is cancelled).").arg(id));
    // The list is moved to its single row, so data sets that read brw_IpdList see this admission.
    list.first();

    struct Load {
        const char *dataset;
        const char *clause;
    };
    static const Load loads[] = {
        {"brw_Patient", "WHERE D.ID = ?"},
        {"qry_HospRec", "WHERE H.ID = ? AND H.CANCELLED = 'N'"},
        {"qry_RoomRec", "WHERE HIS_ROOMRECORD.HOSPITALRECORDID = ?"},
        {"brw_RFA", "WHERE HOSP.ID = ?"},
    };
    // Each dataset is reopened, filtered on the admission ID; the first failure stops the load.
    for (const Load &l : loads) {
        r = reopenWith(dm.ds(QLatin1String(l.dataset)), QLatin1String(l.clause), {id});
        if (!r)
            return r;
    }
    const Dataset &summaries = dm.ds(QStringLiteral("brw_RFA"));
    if (summaries.isEmpty())
        return Result::failure(QStringLiteral("Admission %1 has no clinical summary yet.").arg(id));
    // qry_RFA is opened on the ID in the first row of brw_RFA, which is the admission's clinical
    // summary.
    r = reopenWith(dm.ds(QStringLiteral("qry_RFA")), QStringLiteral("WHERE ID = ?"),
                   {summaries.rowValue(0, QStringLiteral("ID"))});
    // r is tested at the top of each pass, so a failure of qry_RFA or of any companion stops
    // before the next one; the last companion's result is tested after the loop.
    for (const char *name : kCompanions) {
        if (!r)
            return r;
        r = reopenWith(dm.ds(QLatin1String(name)), QStringLiteral("WHERE HOSPRECID = ?"), {id});
    }
    if (r)
        r = loadReferralRecords(dm, id);
    if (r)
        r = loadDiagnoses(dm, id);
    if (!r)
        return r;
    // MedicineRecord is given a null window; its drug view is the last load, and its result is
    // what the call returns.
    MedicineRecord meds(dm, nullptr);
    return meds.viewDrugs(id).result;
}

namespace {

// Messages of a step run without a window, kept to be told as the step's failure.
class CollectingPrompter : public Prompter {
public:
    // Questions are answered no (confirm gives false, confirmCancel gives -1), information is
    // dropped, and warnings, errors and section warnings are kept for the caller.
    QStringList errors;
    void information(const QString &) override {}
    void warning(const QString &text) override { errors << text; }
    void error(const QString &text) override { errors << text; }
    bool confirm(const QString &) override { return false; }
    int confirmCancel(const QString &) override { return -1; }
    void sectionWarning(const QString &title, const QString &text) override { errors << title + QStringLiteral(": ") + text; }
};

Result editRecord(Dataset &ds)
{
    // A record that is already being edited or inserted is left as it is; an empty dataset gets a
    // new row; otherwise the first row is put into edit.
    if (ds.state() == DatasetState::Edit || ds.state() == DatasetState::Insert)
        return Result::success();
    if (ds.isEmpty())
        return ds.append();
    ds.first();
    return ds.edit();
}

// Without the window, a document is composed as choosing it in the clinical summary window
// composes it, stored or not: the medical abstract's diagnoses, the clinical record's chief
// complaint, the CF3's copy of the OB history, the referral form's and letter's hospital and
// patient details. Nothing is stored.
Result composeAsChosen(DataModule &dm, Tf_Report &report, int document, qint64 id)
{
    Result r = Result::success();
    switch (document) {
    case 3:
    case 4: {
        Dataset &ds = dm.ds(CompanionDocuments::datasetOf(document));
        r = editRecord(ds);
        if (r)
            r = companion::fillOnChoice(dm, document, id);
        if (r)
            r = ds.post();
        return r;
    }
    case 6: {
        Dataset &cf3 = dm.ds(QStringLiteral("qry_CF3"));
        // Whether the CF3 was empty is read before editRecord appends a row, so DEVORIENTATION is
        // set to "N" only on a new CF3.
        const bool isNew = cf3.isEmpty();
        r = editRecord(cf3);
        if (r && isNew)
            r = cf3.setValue(QStringLiteral("DEVORIENTATION"), QStringLiteral("N"));
        if (r)
            r = Cf3Record::copyFromSummary(dm, id);
        if (r)
            r = cf3.post();
        return r;
    }
    case 7:
    case 8: {
        CollectingPrompter prompter;
        Referrals referrals(dm, prompter);
        // The referral code asks for the admission through this function, which always returns the
        // ID being printed.
        referrals.currentAdmission = [id] { return id; };
        r = referrals.REFERRALUI();
        if (!r)
            return r;
        if (document == 7)
            referrals.fillForm();
        else
            referrals.fillLetter();
        // Any warning or error collected while filling makes the step fail, with the messages
        // joined by spaces.
        if (!prompter.errors.isEmpty())
            return Result::failure(prompter.errors.join(QLatin1Char(' ')));
        // The letter is posted to qry_refLetter and then handed to the report, so it prints from
        // this composed record and not from the stored letters of brw_refLetter.
        if (document == 8) {
            Dataset &letter = dm.ds(QStringLiteral("qry_refLetter"));
            r = letter.post();
            if (r)
                report.printLetterFrom(letter);
        }
        return r;
    }
    default:
        return r;
    }
}

} // namespace

Result writeDocumentPdf(DataModule &dm, Tf_Report &report, int document, qint64 id, const QString &path,
                        QStringList *cuts, bool strict)
{
    const PrintDocument *doc = printDocumentByNumber(document);
    if (!doc)
        return Result::failure(QStringLiteral("There is no document number %1.").arg(document));
    if (!doc->available)
        return Result::failure(DocumentPrinter::notAvailableText(*doc));
    // The order matters: the admission is loaded before composing, and composing comes before
    // prepare, which reads what both steps left in the datasets.
    Result r = loadAdmissionForPrint(dm, id);
    if (r)
        r = composeAsChosen(dm, report, document, id);
    if (!r)
        return r;
    report::Report laidOut;
    r = DocumentPrinter(dm, report).prepare(document, id, &laidOut);
    if (!r)
        return r;
    const QStringList cut = DocumentPrinter::cutLines(*doc, laidOut);
    QStringList diagnoses;
    if (document == 7)
        for (const QString &d : referral::cutDiagnoses(laidOut))
            diagnoses << QStringLiteral("Referral form diagnosis \"%1\" does not fit the diagnosis block").arg(d);
    // cuts is filled before the strict test, so the caller learns what was cut even when no file
    // is written.
    if (cuts)
        *cuts = cut + diagnoses;
    // In strict mode, any cut entry or any diagnosis that does not fit fails the call before
    // writePdf runs.
    if (strict && !(cut.isEmpty() && diagnoses.isEmpty()))
        return Result::failure(QStringLiteral("The %1 has entries that do not fit their boxes; no file was written.")
                                   .arg(QLatin1String(doc->title)));
    // writePdf reports a failure as a non-empty message; an empty message means the file was
    // written.
    const QString error = report::writePdf(laidOut, path, DocumentPrinter::documentTitle(dm, *doc, id));
    if (!error.isEmpty())
        return Result::failure(error);
    return Result::success();
}

Result exportPostedCf4s(DataModule &dm, Tf_Report &report, const QDate &from, const QDate &to,
                        const QString &folder, const std::function<void(int, int, const ExportItem &)> &progress,
                        int *written, const std::function<void(const ExportItem &, const QStringList &)> &cuts,
                        int *withCuts, bool strict)
{
    *written = 0;
    // withCuts is optional, while written is always set, starting from zero.
    if (withCuts)
        *withCuts = 0;
    QList<ExportItem> items;
    Result r = exportItems(dm, from, to, folder, &items);
    if (!r)
        return r;
    // progress gets the zero-based index and the total before each admission is written, for
    // example (0, 12, item) for the first of twelve.
    for (int i = 0; i < items.size(); ++i) {
        const ExportItem &item = items[i];
        if (progress)
            progress(i, items.size(), item);
        QStringList cut;
        r = writeDocumentPdf(dm, report, 1, item.id, QDir(folder).filePath(item.fileName), &cut, strict);
        // An admission counts toward withCuts whenever something was cut, even if its write then
        // failed, as it does in strict mode.
        if (!cut.isEmpty()) {
            if (cuts)
                cuts(item, cut);
            if (withCuts)
                ++*withCuts;
        }
        // The first failure ends the export; files already written stay in place, and written
        // holds their count.
        if (!r)
            return Result::failure(
                QStringLiteral("Admission %1 (%2): %3").arg(item.id).arg(item.patient, r.message()));
        ++*written;
    }
    return Result::success();
}

} // namespace kiv
