#pragma once

#include "medicinerecord.h"
#include "result.h"
#include "savepost.h"
#include "sectionchecks.h"

#include <QDateTime>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QKeyEvent;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;

namespace kiv {

class Cf4Pages;
class DataModule;
class DbLookupCombo;
class Prompter;
class Session;

// Another user's hold on the unposted summary being opened, as the opening found it.
struct SummaryHolder {
    qint64 holderId = 0;
    QString name;
    QString address; // the holder's workstation
    QDateTime since;
};

// The clinical summary window ("Patient's Clinical Summary"): the patient header with the posting
// box and the physician on duty, the column of documents, the fifteen pages, and Print, Close and
// Save. It works on the datasets the opening of an admission has loaded and is shown maximised
// without blocking the main window. The CF4 pages 0 to 3 come from Cf4Pages; the doctor's orders
// and the drugs pages are given by setOrdersPage() and setDrugsPage(); the companion documents'
// pages are given later by setPageContent().
//
// Saving and posting go through SummarySave. Every save that finds the summary changed by someone
// else since it was loaded asks the physician whether to reload it or to save over it.
class Tf_RFA : public QWidget {
    Q_OBJECT
public:
    static constexpr int PageCount = 15;
    // Document numbers (`report`).
    enum Document {
        CF4 = 1,
        DischargeSummary = 2,
        MedicalAbstract = 3,
        ClinicalRecord = 4,
        ObHistory = 5,
        CF3 = 6,
        ReferralForm = 7,
        ReferralLetter = 8,
    };

    Tf_RFA(DataModule &dm, Session &session, Prompter &prompter, QWidget *parent = nullptr);
    ~Tf_RFA() override;

    // ---- What the rest of the program plugs in. An unset hook does nothing.
    std::function<SummaryUser()> currentUser;     // the signed-in user
    std::function<QString()> workstationAddress;  // GetIPAddress
    // The login dialog, modal; false when nobody signed in (the program is ending then).
    std::function<bool()> showLogin;
    // The main window's patient list, after the window closed: as the "Auto-Refresh" box's change
    // does when it is ticked, else the list search with the trimmed search text.
    std::function<void()> refreshPatientList;
    // The drugs page's "save medicine record" (UpdateExecute); its messages follow the data
    // module's promptSaveDrugs; a failed write is returned, not shown.
    std::function<Result()> updateMedicineRecord;
    std::function<void()> reloadOrders;           // the doctor's orders page's search(1)
    // Read-only opening or posted summary: nothing on the page edits.
    std::function<void(bool locked)> lockOrdersPage;
    std::function<void(bool locked)> lockDrugsPage;
    // Controls of the orders and drugs pages that the page states address and that are not found
    // by objectName among the window's widgets and actions (the medicines grid's columns).
    ControlLookup pageControls;
    // Where the drugs page shows the label of the last generation itself; without it the window
    // shows the label above the page.
    std::function<void(const GenerationLabel &)> showGenerationLabel;
    // The header has been filled for an admission: the orders and drugs pages take the admission
    // (and whether it is discharged) from here.
    std::function<void(qint64 hospitalRecordId, bool discharged)> admissionShown;
    // Companion documents, referrals and printing (their pages and storage come later).
    std::function<void()> loadDocuments;               // on showing: tb_medicine, GETREFFERALRECORD, REFERRALUI, GETICDRECORD
    std::function<void(int document)> storeDocument;   // a document's choice: SaveToDS, SaveToMedAbstract, SaveToPCR, SaveToOB, SaveCF3
    std::function<void(int document)> saveForms;       // SaveForms(report)
    std::function<void(int document)> prepareReferral; // fill-in of the referral form (7) or letter (8) on its choice
    std::function<void()> reloadReferrals;             // GETREFFERALRECORD after a referral record was saved
    std::function<void(int document)> printDocument;   // the Print button
    // The electronic CF4: "Check eCF4" beside Print, and the step before posting (false: posting
    // does not go on, the user chose to mend an entry first).
    std::function<void()> checkEcf4;
    std::function<bool()> beforePosting;
    // Stores a companion document's or the CF4's entries (2 to 6) when the window closes with
    // "Yes"; false when the store did not go through (its own message said why).
    std::function<bool(int document)> storeEntries;
    // An order or medicine dialog open over the window: what is being written in it ("the doctor's
    // order being written"), empty when no such dialog is open or it holds no entries.
    std::function<QString()> openDialogEntries;
    // Settles that dialog as the physician answered: save (true) hands its entries to its own
    // store and closes it, false when they cannot be stored (it said why); otherwise they are
    // dropped and it closes.
    std::function<bool(bool save)> settleOpenDialog;

    // ---- Opening an admission
    // Before showing: when another user holds the summary, tells the physician who, from which
    // workstation and since when, and asks whether to take it over (normal work, the first save
    // makes this user the holder), to open it read-only (nothing is saved, every editor locked,
    // no posting), or not to open it. False: do not show the window. Without a holder the window
    // opens normally.
    bool confirmHolder(const std::optional<SummaryHolder> &holder);
    bool isReadOnly() const { return m_readOnly; }
    // An admission is open here: shown, and its closing steps not yet run.
    bool isOpen() const { return m_open; }
    // Before another admission is loaded: closes the one open here in order (unsaved entries are
    // asked about, the medicine record is saved, the record holder released), hides the window
    // and leaves the patient list's refresh to the opening. False when the physician chose to
    // stay with the open admission (Cancel); true when nothing was open.
    bool closeForNextAdmission();
    // A close request that may come while a dialog of the window is open (the same user's other
    // copy asks this one to close): the unsaved entries of the pages and of the open dialog are
    // asked about in one question; the dialog is settled as answered and, once it has returned,
    // the window closes in order with that answer. `done(true)` once the window closed, false
    // when the physician stayed (Cancel, or entries that could not be stored).
    void closeOnRequest(const std::function<void(bool closed)> &done);
    // What has entries not saved yet, as the closing question names it: the CF4, the companion
    // documents, the CF3 and the referral documents (an open dialog is not included).
    QStringList unsavedEntries();

    // Shows the window for the admission in `refid` (maximised, not modal); a window that is
    // already visible gets the new admission's header and comes to the front.
    void showRecord();
    // The showing steps (header, CF4 document, rights, first save).
    void FormShow();
    // Patient, admission and discharge labels from the admission list's row of `refid`
    // (brw_IpdList), or from the patient header query (brw_Patient) when the list does not hold it.
    void fillHeader();
    // The drugs page's label of the last generation, as loading the medicine record left it.
    void setGenerationLabel(const GenerationLabel &label);

    // When the program ends in order: releases the record holder as closing the window does
    // (only while an admission is open here). A failure is reported and returned.
    Result releaseOnExit();

    // ---- Pages
    // Puts a widget into page 4 ("Doctors Order") or 5 ("Drugs and Medicine") in place of what
    // it held; the window takes ownership.
    void setOrdersPage(QWidget *page);
    void setDrugsPage(QWidget *page);
    // Same for any page from 4 to 14.
    void setPageContent(int index, QWidget *content);
    QWidget *pageContent(int index) const;
    Cf4Pages &cf4Pages() { return *m_pages; }
    static QString pageCaption(int index);
    // The pages a document shows (the first is made current); none for other numbers.
    static QList<int> pagesOfDocument(int document);
    static QString printCaption(int document);

    // Makes a page current as a change by the user does: the work of leaving the current page,
    // then of arriving on the new one.
    void setCurrentPage(int index);
    // Makes a page current and puts the focus on its editor (by objectName).
    void goToEditor(int page, const QString &editor);
    // The next (1) or previous (-1) page shown, as Ctrl+PgDn and Ctrl+PgUp move.
    void stepPage(int step);
    // The page step a key asks for: 1 (Ctrl+PgDn, Ctrl+Tab), -1 (Ctrl+PgUp, Ctrl+Shift+Tab), else 0.
    static int pageStepOf(const QKeyEvent *event);
    int currentPage() const { return m_page; }

    // ---- Operations
    void manageui2(int document);
    void cxButton15Click(); // CF4
    void cxButton16Click(); // Discharge Summary
    void cxButton17Click(); // Medical Abstract
    void cxButton18Click(); // Patient's Clinical Record
    void cxButton19Click(); // OB History and PE
    void cxButton12Click(); // CF3
    void REFFERALFORM1Click();
    void REFFERALLETTER1Click();
    void cxButton8Click();  // Print
    void btnSaveClick();
    // A click on the posting box (`checked`: the box as the click left it).
    void CF4POSTEDClick(bool checked);
    void OverrideExecute();
    void cxDBLookupComboBox1PropertiesCloseUp();
    // The page-state refresh on arriving on a page of the CF4 (pages 0 to 5).
    void cxPageControl1Change();
    // The work of leaving a page.
    void cxPageControl1PageChanging(int leaving);

    // ---- Window state
    int report() const;
    bool prompt() const;
    bool saved() const { return m_saved; }
    bool isShowing() const { return m_isShow; }

    // ---- Texts of this window's own questions
    static QString patientText(const QString &admissionType, qint64 id, const QString &lastName,
                               const QString &firstName, const QString &middleName);
    static QString dateTimeText(const QDateTime &dt);
    static QString holderQuestion(const SummaryHolder &holder);
    static QString conflictQuestion(const ConcurrentChange &change);
    static QString unsavedEditsQuestion(const QStringList &entries);
    // Why the posting box and Print are greyed.
    static QString noPostingRightText();
    static QString noPrintingRightText();

    qint64 refid = 0; // hospital record ID of the admission in work

    // Header.
    QLabel *cxLabel37;          // patient
    QLabel *lblAdmitted;        // "ADMITTED"
    QLabel *lblAdmittedColon;
    QLabel *cxLabel101;         // admission date and time
    QLabel *lblDischarged;      // "DISCHARGED"
    QLabel *lblDischargedColon;
    QLabel *cxLabel102;         // discharge date and time
    QCheckBox *CF4POSTED;       // "POST CLINICAL SUMMARY"
    DbLookupCombo *cxDBLookupComboBox1; // physician on duty (qry_RFA.KIVID)
    QAction *Override;
    QPushButton *cxButton13;    // the Override button
    // Document column (Panel5).
    QPushButton *cxButton15;    // "CF4"
    QPushButton *cxButton16;    // "Discharge Summary"
    QPushButton *cxButton17;    // "Medical Abstract "
    QPushButton *cxButton18;    // "Patient's Clinical Record"
    QPushButton *cxButton19;    // "OB History and PE"
    QPushButton *cxButton12;    // "CF3"
    QPushButton *cxButton14;    // "Refferal"
    QMenu *PopupMenu2;
    QAction *REFFERALLETTER1;
    QAction *REFFERALFORM1;
    // Pages and bottom strip.
    QTabWidget *cxPageControl1;
    QLabel *cxLabel180;         // last generation of the medicine record (drugs page)
    QPushButton *cxButton8;     // "Print"
    QPushButton *btnCheckEcf4;  // "Check eCF4"
    QPushButton *cxButton2;     // "&Close"
    QPushButton *btnSave;       // "&Save"

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class SaveResult { Saved, Reloaded, NotSaved };

    QWidget *buildHeader();
    QWidget *buildDocumentColumn();
    QWidget *buildPages();
    QWidget *buildBottom();
    void setDischargeVisible(bool visible);
    void markChoice(int position);
    void onTabChanged(int index);
    void changePage(int to);
    // A companion document's choice: silent save, its record stored, its pages shown.
    void chooseCompanion(int document);
    void setPageContentWidget(int index, QWidget *content);

    // The save step with its conflict question; nothing in read-only mode.
    SaveResult runSave();
    SaveResult settle(SaveOutcome outcome);
    // Leaves the summary as stored now after the physician chose to reload it.
    void afterReload();
    // The closing steps; false when the physician chose to stay.
    bool FormClose();
    bool askToSaveBeforeClosing();
    bool saveEntriesBeforeClosing(const QStringList &documents);
    void dropEntriesBeforeClosing();
    // Entries typed on the pages of a document since its record was last read or stored.
    void watchEntries(QWidget *content);
    bool documentHasUnsavedEntries(const QString &dataset) const;
    void releaseHolder();

    // Page states.
    QObject *findControl(const QString &name) const;
    ControlLookup lookup() const;
    void runPageState0();
    void runAllPageStates();
    void bpStatusClicked();
    void selectFirstBpStatus();
    void syncPostBox();
    // Locks the editors that may not change: every editor of a read-only opening, and every
    // editor of the CF4's pages (and the physician on duty) while the summary is posted.
    void applyLocks();
    void reopenUser();
    SummaryUser user() const;

    DataModule &m_dm;
    Session &m_session; // the signed-in user comes through currentUser
    Prompter &m_prompter;
    std::unique_ptr<Cf4Pages> m_pages;
    std::unique_ptr<SectionChecks> m_checks;
    std::unique_ptr<SummarySave> m_save;
    QWidget *m_pageHolders[PageCount] = {};   // the container of each page
    QWidget *m_pageContent[PageCount] = {};   // what each container shows
    QList<QPointer<QWidget>> m_lockedEditors; // editors locked by applyLocks()

    int m_page = 0;          // the page the window has current
    bool m_pageGuard = false;
    bool m_saved = false;
    bool m_isShow = false;
    bool m_open = false;     // an admission is open here (shown and not yet closed)
    bool m_readOnly = false;
    bool m_lockedPosted = false;   // applyLocks() found the summary posted
    bool m_refreshOnClose = true;  // the closing steps end with the patient list's refresh
    bool m_discharged = false;
    int m_closeAnswer = 2;         // an answer already given to the closing question (2: none yet)
    int m_savePage = -1;           // the referral page a closing save stores (-1: the current page)
    QSet<QString> m_typedInto;     // datasets of the documents' pages typed into since last read
    QSet<const Dataset *> m_watchedDatasets;
};

} // namespace kiv
