#pragma once

// Storing an admission's referral form (qry_refForm, HIS_REFFERALFORM) or referral letter
// (qry_refLetter, HIS_REFFERALLETTER) by the rule of recordguard.h: the Save button stores the one
// of the current page with the clinical summary (in the summary's transaction) or on its own (a
// posted summary), and printing the letter stores it first.

#include "recordguard.h"
#include "result.h"

#include <QDateTime>
#include <functional>

namespace kiv {

class DataModule;
class Dataset;
class Prompter;

class ReferralStore {
public:
    ReferralStore(DataModule &dm, Prompter &prompter);

    // Reads the admission's referral records again (GETREFFERALRECORD): after the user chose to see
    // a record as stored now.
    std::function<Result()> reload;

    static QString titleOf(const Dataset &ds); // "referral form" or "referral letter"

    // ---- Steps of a store inside a transaction of the caller's
    // Locks the admission's row and the record's, and compares the record as stored now with the
    // stamps read here.
    Result check(Dataset &ds, qint64 admission, RecordGuard::Check *check, StoredRecord *stored);
    // Writes the record with its stamps when it is new or holds a change (`wrote` then); a stored
    // record without a change is left as stored. The row stays in edit mode when nothing is written.
    Result write(Dataset &ds, qint64 admission, qint64 userId, const QDateTime &now, bool *wrote);

    // After a check found another workstation's record, with the transaction ended: asks what to
    // do. Retry: store again (over the record as now shown); Reloaded: the records were read again;
    // Declined: nothing stored, the entries stay.
    enum class Answer { Retry, Reloaded, Declined };
    Answer ask(Dataset &ds, RecordGuard::Check check, const StoredRecord &stored);

    // ---- A store on its own: the reconnect, one transaction with the lock and the check, the
    // question, the write. Failures are returned, not told.
    enum class Outcome { Stored, NothingToStore, Reloaded, Declined, Failed };
    Outcome store(Dataset &ds, qint64 admission, qint64 userId, Result *failure);

    static QString changedText(const QString &title, const QString &who, const QDateTime &when);
    static QString createdText(const QString &title, const QString &who, const QDateTime &when);

private:
    RecordGuard &guardOf(const Dataset &ds);
    QString userName(const QVariant &id);

    DataModule &m_dm;
    Prompter &m_prompter;
    RecordGuard m_form;
    RecordGuard m_letter;
};

} // namespace kiv
