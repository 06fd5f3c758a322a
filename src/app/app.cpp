#include "app.h"

#include "cf3.h"
#include "cf3pages.h"
#include "companion.h"
#include "companionpages.h"
#include "datamodule.h"
#include "datetext.h"
#include "ecf4.h"
#include "ecf4findings.h"
#include "drugspage.h"
#include "fbrwicd.h"
#include "fchangelogs.h"
#include "fchangepassword.h"
#include "fdoctororder.h"
#include "fcharges.h"
#include "ffreq.h"
#include "flogin.h"
#include "fmain.h"
#include "fmeds.h"
#include "fprogress.h"
#include "freport.h"
#include "frfa.h"
#include "froute.h"
#include "funpostremarks.h"
#include "fusers.h"
#include "fusertemp.h"
#include "orderspage.h"
#include "preview.h"
#include "printing.h"
#include "prompter.h"
#include "referral.h"
#include "referralpages.h"
#include "sectionchecks.h"
#include "unpost.h"
#include "viewpatient.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QTimer>
#include "shells.h"

namespace kiv {

App::App(Prompter &prompter, const StartupPaths &paths) : m_dm(std::make_unique<DataModule>())
{
    Windows &w = m_windows;
    w.dm_1 = m_dm.get();
    // The main window comes first; the others belong to it and go with it.
    w.f_Main = new Tf_Main(*m_dm, prompter, paths);
    QWidget *owner = w.f_Main;
    w.f_ChangePassword = new Tf_ChangePassword(prompter, owner);
    w.f_Login = new Tf_Login(*m_dm, w.f_Main->session(), prompter, w.f_ChangePassword, owner);
    w.f_RFA = new Tf_RFA(*m_dm, w.f_Main->session(), prompter, owner);
    w.f_Progress = new Tf_Progress(owner);
    w.f_Report = new Tf_Report(*m_dm, owner);
    // The dialogs the clinical summary opens are its own: they stay in front of it and give it
    // the focus back, and the patient list never comes up between them.
    QWidget *summary = w.f_RFA;
    w.f_Meds = new Tf_Meds(*m_dm, prompter, summary);
    w.f_Freq = new Tf_Freq(*m_dm, w.f_Meds);
    w.f_Route = new Tf_Route(*m_dm, w.f_Meds);
    Session &session = w.f_Main->session();
    w.f_Users = new Tf_Users(*m_dm, session, prompter, owner);
    w.f_UserTemp = new Tf_UserTemp(*m_dm, session, prompter, owner);
    w.f_Users->setCredentialsDialog(w.f_UserTemp);
    w.f_Charges = new Tf_Charges(*m_dm, prompter, summary);
    w.f_ChangeLogs = new Tf_ChangeLogs(owner);
    w.f_UnpostRemarks = new Tf_UnpostRemarks(*m_dm, session, prompter, owner);
    w.f_brwICD = new Tf_brwICD(*m_dm, prompter, summary);
    w.f_Main->setWindows(&m_windows);
    wireSummaryWindow(prompter);

    // Double-clicking an admission opens it in the clinical summary window.
    w.f_Main->onViewPatient = [this, &prompter](qint64 id) {
        ViewPatient op(*m_dm, m_windows.f_Main->session(), prompter, m_windows.f_Progress);
        openPatientRecord(op, *m_windows.f_RFA, id);
    };

    // The list's "Unpost" entry: the remarks dialog, the two writes, the list read again.
    m_unpost = std::make_unique<UnpostOperation>(*m_dm, session, prompter);
    m_unpost->setRemarksAsker([this](const QString &title, QString *remarks) {
        return m_windows.f_UnpostRemarks->ask(title, remarks);
    });
    // The list read again keeps the unposted admission selected.
    auto unposted = std::make_shared<qint64>(0);
    m_unpost->setAfterUnpost([this, unposted] {
        m_windows.f_Main->searchKeeping(*unposted, m_windows.f_Main->cxButtonEdit2->text());
    });
    w.f_Main->onExportCf4s = [this, &prompter] { exportCf4s(prompter); };
    w.f_Main->onExportEcf4s = [this, &prompter] { exportEcf4s(prompter); };
    w.f_Main->onUnpost = [this, unposted] {
        Dataset &list = m_dm->ds(QStringLiteral("brw_IpdList"));
        if (list.isOpen() && !list.isEmpty() && list.currentRow() >= 0) {
            *unposted = list.asLargeInt(QStringLiteral("ID"));
            m_unpost->unpost(*unposted);
        }
    };
}

// The clinical summary window's hooks into the main window, the session and its pages.
void App::wireSummaryWindow(Prompter &prompter)
{
    Windows &w = m_windows;
    Tf_RFA &rfa = *w.f_RFA;
    Tf_Main *main = w.f_Main;
    DataModule *dm = m_dm.get();
    rfa.currentUser = [main] {
        return SummaryUser{main->userid(), main->username(), main->session().pharmacyAccess()};
    };
    rfa.workstationAddress = [] { return ViewPatient::GetIPAddress(); };
    rfa.showLogin = [main] { return main->showLogin(); };
    rfa.refreshPatientList = [main] {
        if (main->cxCheckBox1->isChecked())
            main->tmr_Refresh->start(); // as the box's change does
        else
            main->search(main->cxButtonEdit2->text().trimmed());
    };

    auto *orders = new OrdersPage(*dm, prompter);
    rfa.setOrdersPage(orders);
    w.f_DoctorOrder = orders->dialog();
    rfa.reloadOrders = [orders] { orders->reload(); };
    rfa.lockOrdersPage = [orders, dm](bool locked) {
        orders->setLocked(locked || summaryPosted(dm->ds(QStringLiteral("qry_RFA"))));
    };
    auto *drugs = new DrugsPage(*dm, prompter);
    drugs->setProgress(w.f_Progress);
    drugs->setDialogs(w.f_Meds, w.f_Freq, w.f_Route);
    rfa.setDrugsPage(drugs);
    // The summary's Save ends with its own message: one message per action.
    rfa.updateMedicineRecord = [drugs] { return drugs->UpdateExecute(false); };
    rfa.pageControls = [drugs](const QString &name) { return drugs->control(name); };
    rfa.showGenerationLabel = [drugs](const GenerationLabel &l) { drugs->setGenerationLabel(l); };
    rfa.lockDrugsPage = [drugs, dm](bool locked) {
        drugs->setPosted(locked || summaryPosted(dm->ds(QStringLiteral("qry_RFA"))));
    };
    Tf_Charges *charges = w.f_Charges;
    drugs->onShowCharges = [charges, &rfa](const DrugLine &line) {
        charges->showCharges(rfa.refid, line.invid, line.generic);
    };
    // Printing: the report window prepares the chosen document and the preview shows it.
    Tf_Report *reportWindow = w.f_Report;
    m_print = std::make_unique<PrintAction>(*dm, *reportWindow, prompter);
    m_print->preview = [&rfa](const report::Report &laidOut, const QString &title, const QString &fileName) {
        report::ReportPreview preview(laidOut, title, &rfa);
        preview.setPdfFileName(fileName);
        preview.exec();
    };
    // The companion documents: pages 6 to 10, their store steps, and what printing them needs.
    auto documents = std::make_shared<CompanionDocuments>(*dm, prompter);
    documents->userId = [main] { return qint64(main->userid()); };
    documents->currentAdmission = [&rfa] { return rfa.refid; };
    auto *companionPages = new CompanionPages(*dm, prompter, *documents, &rfa);
    // Posting locks the CF4's pages only: the documents stay editable and storable.
    companionPages->isLocked = [&rfa] { return rfa.isReadOnly(); };
    companionPages->isSummaryLocked = [dm] { return summaryPosted(dm->ds(QStringLiteral("qry_RFA"))); };
    for (int i = CompanionPages::FirstPage; i <= CompanionPages::LastPage; ++i)
        rfa.setPageContent(i, companionPages->page(i));
    m_print->courseLineCount = [companionPages](const QString &text) {
        const QWidget *editor = companionPages->page(6)->findChild<QWidget *>(QStringLiteral("cxDBMemo4"));
        return companion::displayedLineCount(text, editor ? editor->font() : QApplication::font());
    };
    // The CF3: pages 11 and 12 and its record.
    rfa.setPageContent(11, cf3pages::buildPrenatalPage(*dm));
    rfa.setPageContent(12, cf3pages::buildDeliveryPage(*dm));
    auto *cf3 = new Cf3Record(*dm, prompter, &rfa);
    // Each document's store step on its choice, and on leaving a page (SaveForms).
    rfa.storeDocument = [documents, cf3, &rfa, main](int document) {
        switch (document) {
        case Tf_RFA::CF3:
            if (!rfa.isReadOnly())
                (void)cf3->SaveCF3(true, rfa.refid, main->userid());
            break;
        case Tf_RFA::DischargeSummary:
        case Tf_RFA::MedicalAbstract:
        case Tf_RFA::ClinicalRecord:
        case Tf_RFA::ObHistory:
            (void)documents->storeDocument(document);
            break;
        default:
            break;
        }
    };
    rfa.saveForms = [documents, cf3, &rfa, main](int document) {
        switch (document) {
        case Tf_RFA::CF3:
            if (!rfa.isReadOnly())
                (void)cf3->SaveForms(rfa.refid, main->userid());
            break;
        case Tf_RFA::DischargeSummary:
        case Tf_RFA::MedicalAbstract:
        case Tf_RFA::ClinicalRecord:
        case Tf_RFA::ObHistory:
            (void)documents->SaveForms(document);
            break;
        default:
            break;
        }
    };
    // The closing question's "Yes" for a companion document or the CF3 typed into.
    rfa.storeEntries = [documents, cf3, &rfa, main](int document) {
        if (document == Tf_RFA::CF3)
            return cf3->SaveForms(rfa.refid, main->userid());
        return documents->storeDocument(document);
    };
    // An order or a medicine being written when a way out of the admission is taken.
    Tf_DoctorOrder *orderDialog = w.f_DoctorOrder;
    Tf_Meds *medsDialog = w.f_Meds;
    rfa.openDialogEntries = [orderDialog, medsDialog] {
        if (orderDialog && orderDialog->isVisible() && !orderDialog->cxDBMemo1->toPlainText().trimmed().isEmpty())
            return QStringLiteral("the doctor's order being written");
        if (medsDialog && medsDialog->isVisible() && !medsDialog->cxDBLookupComboBox1->currentText().trimmed().isEmpty())
            return QStringLiteral("the medicine being added");
        return QString();
    };
    rfa.settleOpenDialog = [orderDialog, medsDialog, &prompter](bool save) {
        if (orderDialog && orderDialog->isVisible()) {
            if (!save) {
                orderDialog->reject();
                return true;
            }
            orderDialog->manageui();
            if (!orderDialog->cxButton1->isEnabled()) {
                prompter.warning(QStringLiteral("The doctor's order cannot be saved yet.\n\n%1")
                                     .arg(orderDialog->lblSaveHint->text()));
                return false;
            }
            orderDialog->accept(); // the orders page stores it as the dialog returns
            return true;
        }
        if (medsDialog && medsDialog->isVisible()) {
            if (save) {
                const StoreOutcome out = medsDialog->entry().storeMedicine();
                if (out.status == StoreOutcome::Stored && medsDialog->onRecordReloaded)
                    medsDialog->onRecordReloaded(out.view);
                if (!out.result)
                    prompter.error(out.result.message());
                if (out.status != StoreOutcome::Stored)
                    return false;
            }
            medsDialog->reject();
        }
        return true;
    };
    // The referral documents: pages 13 and 14, the diagnosis list and the ICD browser.
    auto referrals = std::make_shared<Referrals>(*dm, prompter);
    referrals->currentAdmission = [&rfa] { return rfa.refid; };
    referrals->userId = [main] { return qint64(main->userid()); };
    referrals->physicianOnDuty = [&rfa] { return rfa.cxDBLookupComboBox1->currentText(); };
    Tf_brwICD *icdBrowser = w.f_brwICD;
    referrals->chooseIcd = [icdBrowser] {
        icdBrowser->setWindowTitle(QStringLiteral("Select ICD"));
        IcdChoice c;
        c.ok = icdBrowser->exec() == QDialog::Accepted;
        c.id = icdBrowser->selectedId();
        c.hasRow = !c.id.isNull();
        c.code = icdBrowser->selectedCode();
        c.description = icdBrowser->selectedDescription();
        return c;
    };
    auto *referralPages = new ReferralPages(*dm, *referrals, &rfa);
    referralPages->isLocked = [&rfa] { return rfa.isReadOnly(); };
    rfa.setPageContent(13, referralPages->page(13));
    rfa.setPageContent(14, referralPages->page(14));
    rfa.prepareReferral = [referrals](int document) {
        if (document == Tf_RFA::ReferralForm)
            referrals->fillForm();
        else if (document == Tf_RFA::ReferralLetter)
            referrals->fillLetter();
    };
    rfa.reloadReferrals = [referrals, &prompter] {
        const Result r = referrals->GETREFFERALRECORD();
        if (!r)
            prompter.error(r.message());
    };
    rfa.printDocument = [this, &rfa, documents, referrals, &prompter](int document) {
        const bool companionDocument = document >= Tf_RFA::DischargeSummary && document <= Tf_RFA::ObHistory;
        // A companion document prints what is stored: its entries are stored first; when that
        // fails (and says why), nothing prints. The referral letter likewise.
        if (companionDocument && !rfa.isReadOnly() && !documents->SaveForms(document))
            return;
        if (document == Tf_RFA::ReferralLetter && !rfa.isReadOnly() && !referrals->storeLetter())
            return;
        m_print->print(document, rfa.refid);
        if (document == Tf_RFA::DischargeSummary) {
            const Result r = documents->reopenRecord(document);
            if (!r)
                prompter.error(r.message());
        }
    };
    rfa.loadDocuments = [reportWindow, referrals] {
        (void)reportWindow->resetMedicine();
        referrals->load();
    };

    rfa.checkEcf4 = [this, &rfa, &prompter] { showEcf4Findings(rfa, *m_dm, prompter, false); };
    rfa.beforePosting = [this, &rfa, &prompter] { return showEcf4Findings(rfa, *m_dm, prompter, true); };
    rfa.admissionShown = [orders, drugs, main](qint64 id, bool discharged) {
        orders->setRefid(id);
        orders->setUser(main->userid(), main->username());
        drugs->setAdmission(id, discharged);
        drugs->setUser(main->userid(), main->username());
    };
}

namespace {

// The progress window of a batch export: shown at its first file, closed when the export ends.
class ExportProgress {
public:
    ExportProgress(Tf_Progress *window, QString title) : m_window(window), m_title(std::move(title))
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~ExportProgress() { done(); }
    void advance(int done, int count, const QString &patient)
    {
        if (!m_started) {
            m_window->start(m_title, count);
            m_started = true;
        }
        m_window->advance(QStringLiteral("%1 of %2: %3").arg(done + 1).arg(count).arg(patient));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    void done()
    {
        if (m_ended)
            return;
        m_ended = true;
        if (m_started)
            m_window->finish();
        QApplication::restoreOverrideCursor();
    }

private:
    Tf_Progress *m_window;
    QString m_title;
    bool m_started = false;
    bool m_ended = false;
};

} // namespace

// The CF4s of the listed period's posted discharges, one PDF each, into a folder the user picks.
// The export reads through a data module of its own, so the patient list and an open clinical
// summary keep their rows.
void App::exportCf4s(Prompter &prompter)
{
    Tf_Main *main = m_windows.f_Main;
    const QDate from = main->d1.date();
    const QDate to = main->d2.date();
    const QString folder = QFileDialog::getExistingDirectory(
        main, QStringLiteral("Export CF4s of patients discharged %1 to %2")
                  .arg(displayDate(from), displayDate(to)));
    if (folder.isEmpty())
        return;

    DataModule exportDm(QStringLiteral("kiv_export"));
    Result r = exportDm.db().open(m_dm->db().settings());
    if (!r) {
        prompter.error(QStringLiteral("The export could not reach the database.\n\n%1").arg(r.message()));
        return;
    }
    Tf_Report reportWindow(exportDm);
    reportWindow.setFormsFolder(m_windows.f_Report->formsFolder());
    ExportProgress progress(m_windows.f_Progress, QStringLiteral("Exporting CF4s"));
    int written = 0;
    r = exportPostedCf4s(
        exportDm, reportWindow, from, to, folder,
        [&](int done, int count, const ExportItem &item) { progress.advance(done, count, item.patient); }, &written);
    progress.done();
    exportDm.closeAll();
    if (!r) {
        prompter.error(QStringLiteral("The export stopped.\n\n%1\n\n%2 CF4 file(s) were written before.")
                           .arg(r.message())
                           .arg(written));
        return;
    }
    prompter.information(written == 0
                             ? QStringLiteral("No patient discharged in this period has a posted CF4.")
                             : QStringLiteral("%1 CF4 file(s) were written to %2.")
                                   .arg(written)
                                   .arg(QDir::toNativeSeparators(folder)));
}

// The electronic CF4s of the listed period's posted discharges, one XML file each, into a folder
// the user picks; read through a data module of its own, as the PDF export. A summary with
// blocking findings gets no file and is named at the end.
void App::exportEcf4s(Prompter &prompter)
{
    Tf_Main *main = m_windows.f_Main;
    const QDate from = main->d1.date();
    const QDate to = main->d2.date();
    const QString folder = QFileDialog::getExistingDirectory(
        main, QStringLiteral("Export eCF4 XML of patients discharged %1 to %2").arg(displayDate(from), displayDate(to)));
    if (folder.isEmpty())
        return;

    DataModule exportDm(QStringLiteral("kiv_export"));
    Result r = exportDm.db().open(m_dm->db().settings());
    if (!r) {
        prompter.error(QStringLiteral("The export could not reach the database.\n\n%1").arg(r.message()));
        return;
    }
    ecf4::Settings settings;
    ecf4::readConfig(QDir::currentPath(), &settings);
    settings.today = exportDm.serverNow().date();
    ExportProgress progress(m_windows.f_Progress, QStringLiteral("Exporting eCF4 XML"));
    int written = 0, blocked = 0;
    QStringList notWritten;
    r = ecf4::exportPeriod(
        exportDm, from, to, folder, settings, QString(),
        [&](int done, int count, const ecf4::PeriodItem &item) { progress.advance(done, count, item.patient); },
        [&](const ecf4::PeriodItem &item, const ecf4::ExportResult &result) {
            if (!result.written)
                notWritten << QStringLiteral("%1 (admission %2)").arg(item.patient).arg(item.id);
        },
        &written, &blocked);
    progress.done();
    exportDm.closeAll();
    if (!r) {
        prompter.error(QStringLiteral("The export stopped.\n\n%1\n\n%2 eCF4 file(s) were written before.")
                           .arg(r.message())
                           .arg(written));
        return;
    }
    QString text = written == 0 && blocked == 0
                       ? QStringLiteral("No patient discharged in this period has a posted clinical summary.")
                       : QStringLiteral("%1 eCF4 file(s) were written to %2.").arg(written).arg(QDir::toNativeSeparators(folder));
    if (blocked)
        text += QStringLiteral("\n\nNot written, for findings that PhilHealth would refuse (\"Check eCF4\" in the "
                               "clinical summary shows them):\n%1")
                    .arg(notWritten.mid(0, 20).join(QLatin1Char('\n')));
    prompter.information(text);
}

App::~App()
{
    // Windows first: they hold references into the data module.
    m_unpost.reset();
    m_print.reset();
    delete m_windows.f_Main;
    m_windows = Windows();
}

} // namespace kiv
