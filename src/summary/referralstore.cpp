/*
 * Stores one referral record of an admission, the form or the letter dataset (told apart by the
 * dataset's name), while guarding against a store from another workstation. Each dataset has its
 * own RecordGuard, which guardOf chooses. check remembers the stamps as read, then locks and
 * compares them with the stored record. write posts the entries and stamps the creator or updater,
 * and ask turns a found change into a Retry, Reloaded or Declined answer. store runs these in a
 * loop: each pass reads the clock, opens a transaction, checks and writes, and asks the user only
 * after the transaction has ended.
 */
#include "referralstore.h"
#include "datetext.h"

#include "datamodule.h"
#include "prompter.h"

#include <QSqlQuery>
#include <optional>

namespace kiv {

namespace {

// True while a row is being edited or inserted; store uses it to decide whether there is anything
// to store and whether a failed store must reopen edit mode.
bool editing(const Dataset &ds)
{
    return ds.state() == DatasetState::Edit || ds.state() == DatasetState::Insert;
}

} // namespace

ReferralStore::ReferralStore(DataModule &dm, Prompter &prompter)
    : m_dm(dm), m_prompter(prompter),
      m_form(RecordTable{QStringLiteral("HIS_REFFERALFORM"), QStringLiteral("CREATEDBY"), QStringLiteral("UPDATEDBY")}),
      m_letter(RecordTable{QStringLiteral("HIS_REFFERALLETTER"), QStringLiteral("CREATEDBY"), QStringLiteral("UPDATEDBY")})
{
}

// Any dataset not named qry_refForm counts as the letter, so the wording goes by the name alone.
QString ReferralStore::titleOf(const Dataset &ds)
{
    return ds.name() == QLatin1String("qry_refForm") ? QStringLiteral("referral form") : QStringLiteral("referral letter");
}

QString ReferralStore::changedText(const QString &title, const QString &who, const QDateTime &when)
{
    // An empty name, as userName returns for a null id or a failed lookup, reads as "another
    // user".
    return QStringLiteral("The %1 of this admission was changed by %2 on %3 since you opened it.\n\n"
                          "Yes: reload it as it is stored now (your entries on its page are dropped).\n"
                          "No: store your entries over it.\n"
                          "Cancel: do not store now (your entries stay on the page).")
        .arg(title, who.isEmpty() ? QStringLiteral("another user") : who, displayDateTime(when));
}

QString ReferralStore::createdText(const QString &title, const QString &who, const QDateTime &when)
{
    // Offers only Yes or No: unlike changedText there is no storing over the record, since the
    // admission gets no second record.
    return QStringLiteral("The %1 of this admission was stored by %2 on %3 from another workstation since you "
                          "opened it.\n\n"
                          "Yes: show it as it is stored now (your entries on its page are dropped).\n"
                          "No: do not store now (your entries stay on the page).")
        .arg(title, who.isEmpty() ? QStringLiteral("another user") : who, displayDateTime(when));
}

// Uses the same name test as titleOf, so the title shown and the guard used always agree.
RecordGuard &ReferralStore::guardOf(const Dataset &ds)
{
    return ds.name() == QLatin1String("qry_refForm") ? m_form : m_letter;
}

// Returns an empty string for a null id, a failed query or no matching user, so a failed lookup
// changes only the wording of a question and never stops a store.
QString ReferralStore::userName(const QVariant &id)
{
    if (id.isNull())
        return {};
    QSqlQuery q(m_dm.db().handle());
    q.prepare(QStringLiteral("SELECT NAME FROM USERADMIN WHERE ID = ?"));
    q.addBindValue(id.toLongLong());
    if (!q.exec() || !q.next())
        return {};
    return q.value(0).toString().trimmed();
}

Result ReferralStore::check(Dataset &ds, qint64 admission, RecordGuard::Check *check, StoredRecord *stored)
{
    RecordGuard &guard = guardOf(ds);
    // The stamps as read: a store writes new ones only after this check.
    guard.remember(ds);
    return guard.lockAndCheck(m_dm.db(), admission, check, stored);
}

Result ReferralStore::write(Dataset &ds, qint64 admission, qint64 userId, const QDateTime &now, bool *wrote)
{
    *wrote = false;
    // A row counts as new while being inserted or while it has no ID; this picks the CREATED or
    // the UPDATED stamp pair below.
    const bool isNew = ds.state() == DatasetState::Insert || ds.isNull(QStringLiteral("ID"));
    // The record is the admission's: the lock and the check find it by that.
    Result r = ds.isNull(QStringLiteral("HOSPRECID")) ? ds.setValue(QStringLiteral("HOSPRECID"), admission) : Result::success();
    if (r)
        r = ds.post(); // text longer than its column is refused here, naming the field
    if (!r)
        return r;
    if (!isNew && !ds.hasPendingUpdates())
        return ds.edit(); // nothing changed: nothing written, not even the stamps
    // The stamps go in a second edit and post, after the entries, so the change test above sees
    // only the user's entries and never the stamps.
    r = ds.edit();
    if (r)
        r = ds.setValue(isNew ? QStringLiteral("CREATEDBY") : QStringLiteral("UPDATEDBY"), userId);
    if (r)
        r = ds.setValue(isNew ? QStringLiteral("CREATEDDATETIME") : QStringLiteral("UPDATEDDATETIME"), now);
    if (r)
        r = ds.post();
    *wrote = true;
    // Nothing reaches the database before applyUpdates; the caller's transaction decides whether
    // it stays.
    if (r)
        r = ds.applyUpdates();
    return r;
}

// Missing only informs. CreatedMeanwhile lets the user reload or decline. Any other result gets
// the three-way question, where confirmCancel's 1 reloads, 0 stores over the record and any other
// value declines.
ReferralStore::Answer ReferralStore::ask(Dataset &ds, RecordGuard::Check check, const StoredRecord &stored)
{
    const QString title = titleOf(ds);
    // Drops the edit and the pending updates before reading again; a failed reload is told, yet
    // the answer stays Reloaded because the entries are gone either way.
    auto reloadNow = [&] {
        ds.cancel();
        ds.cancelUpdates();
        const Result r = reload ? reload() : Result::success();
        if (!r)
            m_prompter.error(QStringLiteral("The %1 could not be read again.\n\n%2").arg(title, r.message()));
        return Answer::Reloaded;
    };
    if (check == RecordGuard::Missing) {
        m_prompter.error(QStringLiteral("The %1 was not stored: the record is no longer in the database. Your entries "
                                        "are still on the page.")
                             .arg(title));
        return Answer::Declined;
    }
    if (check == RecordGuard::CreatedMeanwhile) {
        // Never a second record of the admission.
        if (m_prompter.confirm(createdText(title, userName(stored.userId), stored.when)))
            return reloadNow();
        return Answer::Declined;
    }
    const int answer = m_prompter.confirmCancel(changedText(title, userName(stored.userId), stored.when));
    if (answer == 1)
        return reloadNow();
    if (answer != 0)
        return Answer::Declined;
    // Over the record as it was just shown; asked again should it change once more.
    guardOf(ds).accept(stored);
    return Answer::Retry;
}

ReferralStore::Outcome ReferralStore::store(Dataset &ds, qint64 admission, qint64 userId, Result *failure)
{
    *failure = Result::success();
    // A closed dataset, or one not being edited, returns before any clock read or transaction.
    if (!ds.isOpen() || !editing(ds))
        return Outcome::NothingToStore;
    for (;;) {
        QDateTime now;
        // The clock is read again on each pass, before the transaction; a failure here ends as
        // Failed with no transaction made.
        Result r = storeClock(m_dm, &now);
        RecordGuard::Check found = RecordGuard::Unchanged;
        StoredRecord stored;
        bool wrote = false;
        {
            // Optional so that the transaction is made only after a good clock read and is
            // destroyed at the closing brace below.
            std::optional<Transaction> tx;
            if (r) {
                tx.emplace(m_dm.db());
                r = tx->status();
            }
            if (r)
                r = check(ds, admission, &found, &stored);
            if (r && found == RecordGuard::Unchanged) {
                r = write(ds, admission, userId, now, &wrote);
                if (r)
                    r = tx->commit();
            }
        } // a transaction not committed is rolled back here, before any question
        if (!r) {
            if (!editing(ds) && ds.currentRow() >= 0)
                (void)ds.edit(); // the entries stay, editable
            *failure = r;
            return Outcome::Failed;
        }
        // wrote is false when a stored record held no change, so a passed check can still report
        // NothingToStore.
        if (found == RecordGuard::Unchanged)
            return wrote ? Outcome::Stored : Outcome::NothingToStore;
        // On Retry the guard has accepted the shown stamps, so the next pass stores unless the
        // record changed yet again.
        switch (ask(ds, found, stored)) {
        case Answer::Retry:
            continue;
        case Answer::Reloaded:
            return Outcome::Reloaded;
        case Answer::Declined:
            return Outcome::Declined;
        }
    }
}

} // namespace kiv
