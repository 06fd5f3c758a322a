#pragma once

#include "referralstore.h"
#include "result.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

namespace kiv {

class DataModule;
class Dataset;
class Prompter;
class SectionChecks;

// The signed-in user as saving and posting need it.
struct SummaryUser {
    qint64 id = 0;
    QString name;
    bool pharmacyAccess = false;
};

// Another workstation's write to the summary since this one loaded it.
struct ConcurrentChange {
    qint64 summaryId = 0;     // HIS_PHICCF4.ID of the row as it is stored now
    QVariant userId;          // who wrote it (UPDATEDBY, or CREATEDBY of a row created meanwhile)
    QString userName;         // that user's NAME, when the account exists
    QDateTime when;           // when (UPDATEDDATETIME, or CREATEDDATETIME)
    bool createdMeanwhile = false; // this window holds a new summary, and another one was stored
                                   // for the admission since it was opened
};

// What one save did.
struct SaveOutcome {
    enum Status {
        Saved,    // every write of the step is in the database
        Failed,   // nothing was written; the user has been told why; the edits are still pending
        Conflict, // another user changed the summary since it was loaded: nothing was written,
                  // nothing was said; the window offers reloadSummary() or overwriteSave()
    };
    Status status = Saved;
    QString message;          // Failed: what went wrong
    bool busy = false;        // Failed: the database was held by another workstation's write
    bool connectionLost = false; // Failed: the connection to the server broke (the next save connects again)
    ConcurrentChange change;  // Conflict: who changed it and when
    bool created = false;     // Saved: the summary row was inserted by this save
    bool ok() const { return status == Saved; }
};

// What posting did.
struct PostOutcome {
    enum Status {
        NotChecked,     // the box was unticked: posting does nothing (unposting is elsewhere)
        AlreadyPosted,  // the summary is posted already
        NotDischarged,  // warned; nothing run
        Refused,        // the posting copy or the medicine record could not be written; told
        Incomplete,     // a section check failed: its warning, then the general one
        Declined,       // the confirmation was not answered Yes: nothing written, edits kept
        Conflict,       // see SaveOutcome::Conflict; nothing written
        Failed,         // the save and posting writes failed; told; nothing written
        Posted,
    };
    Status status = NotChecked;
    int failedSection = -1;   // Incomplete: the section that failed
    QString message;          // Refused / Failed
    ConcurrentChange change;  // Conflict
    // Whether the posting box shows ticked afterwards (it is unticked and stays enabled otherwise).
    bool boxChecked() const { return status == Posted || status == AlreadyPosted; }
};

// Saving and posting the clinical summary of the admission in work: the save step with its
// stamps, copies and record holder, the Save button, posting, the hospital record's copy of the
// posting state, and releasing the record holder. Works on the data module's qry_RFA (the CF4
// row), qry_HospRec (the chief complaint), qry_PatRec (the posting copy), qry_RecordHolder and the
// referral records qry_refForm / qry_refLetter.
//
// Everything one save (or one posting) writes goes to the database in one transaction: when any
// write fails nothing is written, the edits stay pending in the datasets, and the user is told;
// the success message comes only after the commit.
//
// A posted summary is changed only by unposting: its save writes the record holder, the posting
// copy and the referral record, and leaves every other column of the summary (and the chief
// complaint) as stored, whatever the datasets hold. A save that finds the summary posted since it
// was loaded writes nothing and says so.
//
// A save that cannot get the database because another workstation is writing waits a few seconds
// for its turn; when it still cannot, the user is told in plain words (Database::busyText()).
//
// Before writing, a save locks the admission's row and the summary's, then compares the row's
// UPDATEDBY and UPDATEDDATETIME in the database with the values this window loaded; when another
// user has saved since, it writes nothing and returns Conflict, and the window offers
// reloadSummary() or overwriteSave(). The lock makes the comparison and the writes one step on a
// server: of two saves at the same moment the second waits, then finds the first one's stamps.
// The referral record of the current page is checked the same way under the same lock (the rule of
// recordguard.h): one another workstation stored since it was read here is asked about before
// anything is written, and the save runs again after the answer (or writes nothing). A summary
// or referral record that holds no change keeps its stamps.
//
// A save that loses the connection to the server writes nothing, keeps the entries and says so;
// the next save connects again.
class SummarySave {
public:
    SummarySave(DataModule &dm, Prompter &prompter, SectionChecks &checks);

    // ---- What the window and the rest of the program provide
    qint64 hospitalRecordId = 0;   // `refid`: the admission in work
    bool prompt = false;           // the save step announces its outcome
    int report = 1;                // document in work (1 = CF4)
    std::function<SummaryUser()> user;              // the signed-in user
    std::function<QString()> workstationAddress;    // GetIPAddress
    std::function<int()> currentPage;               // index of the current page
    // The medicine-record update (UpdateExecute); it reads the data module's promptSaveDrugs for
    // its own messages and returns a failed write without showing it.
    std::function<Result()> updateMedicineRecord;
    std::function<void()> composePastMedicalHistory; // PastMedsExecute
    std::function<void()> reloadReferrals;           // GETREFFERALRECORD, after referral records were saved
    std::function<void(int)> saveForms;              // SaveForms(report), the companion save
    std::function<void(int)> setCurrentPage;         // after posting
    std::function<void()> runPageStates;             // after posting: the five page states

    // ---- Operations
    // The save step. Announces "Created successfully" / "Updated successfully" when `prompt` is
    // set, and only once everything is written.
    SaveOutcome SaveExecute();
    // The Save button.
    SaveOutcome btnSaveClick();
    // Posting, started by a click on the posting box (`checked`: the box as the click left it;
    // the box itself writes nothing into the record).
    PostOutcome PostExecute(bool checked);
    // The hospital record's copy of the posting state (qry_PatRec). Joins an open transaction.
    Result UpdatePatPosting();
    // Empties the four record-holder columns of the admission's summary rows that the signed-in
    // user holds (the window's close and the program's exit). Reports nothing itself.
    Result releaseRecordHolder(qint64 hospitalRecordId);

    // After a Conflict: reopen the summary as stored now, dropping this window's unsaved edits
    // of qry_RFA and qry_HospRec (the user has agreed to lose them).
    Result reloadSummary();
    // After a Conflict: save this window's version of the summary over the other user's, once
    // (the creation and posting columns stay as stored; a summary posted meanwhile is refused).
    // For a summary another user created meanwhile, this window's entries go into that row
    // instead of a second one, and that row keeps its entries where this window has none.
    SaveOutcome overwriteSave();

    // Whether qry_RFA or qry_HospRec holds edits that no save has written.
    bool hasUnsavedEdits();

    // The last conflict, for the window's question.
    const ConcurrentChange &lastConflict() const { return m_conflict; }

    // ---- Texts
    static QString createdText() { return QStringLiteral("Created successfully"); }
    static QString updatedText() { return QStringLiteral("Updated successfully"); }
    static QString savedText() { return QStringLiteral("Saved successfully"); }
    static QString notDischargedText() { return QStringLiteral("Patient is not yet discharged! Cannot post CF4 at the moment."); }
    static QString incompleteText() { return QStringLiteral("Pls. fill in all required fields! Cannot post CF4 at the moment."); }
    static QString confirmPostText() { return QStringLiteral("Note: No changes can be made after posting. Do you want to continue?"); }
    static QString postedText() { return QStringLiteral("Patient Clinical Summary has been posted successfully!"); }
    static QString saveFailedText(const QString &detail);
    static QString postFailedText(const QString &detail);
    // What a failed save (or posting) tells the user: Database::busyText() when the database was
    // held by another workstation, else the failed text with the detail.
    static QString failureText(bool posting, const Result &why);
    static QString postedMeanwhileText();
    // "The clinical summary was changed by ... on ... after you opened it." and the like.
    static QString conflictText(const ConcurrentChange &change);

private:
    struct SaveOptions {
        bool skipConflictCheck = false;
        bool post = false;      // also set the posting columns (posting, after the confirmation)
        bool announce = false;  // "Created successfully" / "Updated successfully"
    };
    SaveOutcome save(const SaveOptions &options);
    // Inside the save's transaction: locks the admission's row and the summary's (not yet stored
    // when `isNew`) until the transaction ends.
    Result lockRows(bool isNew);
    // Inside the save's transaction: whether another user wrote the row since it was loaded.
    Result checkConcurrentChange(bool isNew, bool *changed);
    // Whether the summary row is posted as stored now.
    Result storedPostingState(const QVariant &summaryId, bool *posted);
    void rememberLoadedStamps();
    void failed(SaveOutcome &out, const QString &detail);
    QString userName(const QVariant &userId);
    Result admissionDischarged(bool *discharged);
    SummaryUser currentUser() const;

    DataModule &m_dm;
    Prompter &m_prompter;
    SectionChecks &m_checks;

    // The stamps of qry_RFA as this window loaded them, for the concurrent-change check; taken
    // again whenever qry_RFA has been reopened.
    struct Loaded {
        bool valid = false;
        quint64 generation = 0;
        QVariant id;
        QVariant updatedBy;
        QVariant updatedAt;
    } m_loaded;
    ConcurrentChange m_conflict;
    bool m_hasConflict = false;
    ReferralStore m_referrals; // the referral record of the current page
};

} // namespace kiv
