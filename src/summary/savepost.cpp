/*
 * Saves and posts an admission's clinical summary (the qry_RFA dataset) in one transaction with
 * the chief complaint on the hospital record, the posting copy on the patient record and, on the
 * referral pages, a referral record. save is the core: it reads the clock and locks the
 * admission's and the summary's rows. It compares the summary's update stamps with those
 * remembered at load and refuses a summary posted meanwhile. It then writes entries, stamps and
 * record holder, commits, and reopens the rows as stored. A conflict is handed back to the caller,
 * who may call reloadSummary or overwriteSave; PostExecute runs its checks and then saves with
 * posting set.
 */
#include "savepost.h"
#include "datetext.h"
#include "stamps.h"

#include "datamodule.h"
#include "prompter.h"
#include "schema.h"
#include "sectionchecks.h"
#include "recordguard.h"

#include <QSqlError>
#include <QSqlQuery>
#include <optional>

namespace kiv {

namespace {

// Dataset names looked up in the data module, and the summary's table, which fitted also uses for
// column widths.
const QString kRfa = QStringLiteral("qry_RFA");
const QString kHospRec = QStringLiteral("qry_HospRec");
const QString kPatRec = QStringLiteral("qry_PatRec");
const QString kHolder = QStringLiteral("qry_RecordHolder");
const QString kSummaryTable = QStringLiteral("HIS_PHICCF4");

bool editing(const Dataset &ds)
{
    return ds.state() == DatasetState::Edit || ds.state() == DatasetState::Insert;
}

// A null pointer, a closed dataset and an empty one all count as no row, so the result of find can
// be passed straight in.
bool hasRow(const Dataset *ds)
{
    return ds && ds->isOpen() && ds->recordCount() > 0;
}

// A text cut to its column's width: the record-holder columns only inform, so a long user name
// must not stop a save.
QString fitted(const QString &column, const QString &text)
{
    // A column the schema does not know, or one with no positive width, keeps the text whole; with
    // a width of 20, a 30-character name keeps its first 20 characters.
    const ColumnDef *c = Schema::column(kSummaryTable, column);
    return c && c->width > 0 ? text.left(c->width) : text;
}


} // namespace

SummarySave::SummarySave(DataModule &dm, Prompter &prompter, SectionChecks &checks)
    : m_dm(dm), m_prompter(prompter), m_checks(checks), m_referrals(dm, prompter)
{
    // The referral store's reload always reports success; nothing reloadReferrals does is checked
    // here.
    m_referrals.reload = [this] {
        if (reloadReferrals)
            reloadReferrals();
        return Result::success();
    };
}

QString SummarySave::saveFailedText(const QString &detail)
{
    return QStringLiteral("The clinical summary could not be saved; nothing was written and your entries are still "
                          "on the form.\n\n%1")
        .arg(detail);
}

QString SummarySave::postFailedText(const QString &detail)
{
    return QStringLiteral("The clinical summary could not be posted; it is still unposted and your entries are still "
                          "on the form.\n\n%1")
        .arg(detail);
}

// A lost connection shows the connection text plus the detail, a busy database only the busy text,
// and any other failure is wrapped by whether a post or a save failed.
QString SummarySave::failureText(bool posting, const Result &why)
{
    if (Database::isConnectionLost(why))
        return Database::connectionLostText() + QStringLiteral("\n\n") + why.message();
    if (Database::isBusy(why))
        return Database::busyText();
    return posting ? postFailedText(why.message()) : saveFailedText(why.message());
}

QString SummarySave::postedMeanwhileText()
{
    return QStringLiteral("The clinical summary has been posted since you opened it; it can no longer be changed. "
                          "Close it and open it again to see it as posted.");
}

// Reads the flag as stored now, not from the dataset; a missing row leaves posted false and is no
// error.
Result SummarySave::storedPostingState(const QVariant &summaryId, bool *posted)
{
    *posted = false;
    QSqlQuery q(m_dm.db().handle());
    q.prepare(QStringLiteral("SELECT CF4POSTED FROM HIS_PHICCF4 WHERE ID = ?"));
    q.addBindValue(summaryId.toLongLong());
    if (!q.exec())
        return m_dm.db().failure(q.lastError());
    // Only a trimmed "Y" counts as posted.
    if (q.next())
        *posted = q.value(0).toString().trimmed() == QLatin1String("Y");
    return Result::success();
}

// Names the user by stored name, else as "user N" by id, else as "another user", and drops the
// time part when no valid time was found; userId 7 with no name and no time reads "changed by user
// 7 after you opened it".
QString SummarySave::conflictText(const ConcurrentChange &change)
{
    const QString who = !change.userName.isEmpty() ? change.userName
        : change.userId.isNull()                   ? QStringLiteral("another user")
                                                   : QStringLiteral("user %1").arg(change.userId.toString());
    const QString when = change.when.isValid()
        ? QStringLiteral(" on ") + displayDateTime(change.when)
        : QString();
    if (change.createdMeanwhile)
        return QStringLiteral("A clinical summary for this admission was stored by %1%2 after you opened it.")
            .arg(who, when);
    return QStringLiteral("This clinical summary was changed by %1%2 after you opened it.").arg(who, when);
}

SummaryUser SummarySave::currentUser() const
{
    return user ? user() : SummaryUser{};
}

// Empty for a null id, a failed query or an unknown id, so conflictText falls back to the id.
QString SummarySave::userName(const QVariant &userId)
{
    if (userId.isNull())
        return {};
    QSqlQuery q(m_dm.db().handle());
    q.prepare(QStringLiteral("SELECT NAME FROM USERADMIN WHERE ID = ?"));
    q.addBindValue(userId.toLongLong());
    if (!q.exec() || !q.next())
        return {};
    return q.value(0).toString().trimmed();
}

// Keeps the first values read for each dataset generation; checkConcurrentChange later compares
// the row as stored now with them.
void SummarySave::rememberLoadedStamps()
{
    const Dataset &rfa = m_dm.ds(kRfa);
    if (m_loaded.valid && m_loaded.generation == rfa.generation())
        return;
    // Only the save step writes these two columns, so between a load and the first save of it
    // the row holds them as they were loaded.
    m_loaded.valid = true;
    m_loaded.generation = rfa.generation();
    m_loaded.id = rfa.value(QStringLiteral("ID"));
    m_loaded.updatedBy = rfa.value(QStringLiteral("UPDATEDBY"));
    m_loaded.updatedAt = rfa.value(QStringLiteral("UPDATEDDATETIME"));
}

Result SummarySave::lockRows(bool isNew)
{
    // The admission's row first, then the summary's: every save takes them in this order. Locking
    // the admission also makes two first saves of a new summary for it take turns, so the second
    // one finds the row the first one stored.
    Database &db = m_dm.db();
    auto lock = [&](const QString &table, const QVariant &id) {
        QSqlQuery q(db.handle());
        if (!q.prepare(db.dialect().translate(db.dialect().selectForUpdate(table, QStringLiteral("ID"), QStringLiteral("ID = ?")))))
            return db.failure(q.lastError());
        q.addBindValue(id.toLongLong());
        if (!q.exec())
            return db.failure(q.lastError());
        // The rows are read to the end and dropped: only the lock the query takes is wanted.
        while (q.next()) {
        }
        return Result::success();
    };
    // A new summary has no row to lock yet, so only the admission is locked then.
    Result r = lockAdmission(db, hospitalRecordId);
    if (r && !isNew)
        r = lock(kSummaryTable, m_dm.ds(kRfa).value(QStringLiteral("ID")));
    return r;
}

Result SummarySave::checkConcurrentChange(bool isNew, bool *changed)
{
    *changed = false;
    QSqlQuery q(m_dm.db().handle());
    if (isNew) {
        // The opening found no summary for the admission; one stored since then is another user's.
        q.prepare(QStringLiteral("SELECT ID, CREATEDBY, CREATEDDATETIME, UPDATEDBY, UPDATEDDATETIME FROM HIS_PHICCF4 "
                                 "WHERE HOSPITALRECORDID = ? ORDER BY ID"));
        q.addBindValue(hospitalRecordId);
        if (!q.exec())
            return m_dm.db().failure(q.lastError());
        // No row means nobody stored one meanwhile: no conflict.
        if (!q.next())
            return Result::success();
        ConcurrentChange c;
        c.createdMeanwhile = true;
        c.summaryId = q.value(0).toLongLong();
        // An update stamp, when set, is the latest, so its user and time are reported; otherwise
        // the creation stamp's. CREATEDBY 3 with a null UPDATEDBY reports user 3 at
        // CREATEDDATETIME.
        const bool updated = !q.value(3).isNull();
        c.userId = updated ? q.value(3) : q.value(1);
        c.when = stampDateTime(updated ? q.value(4) : q.value(2));
        // The result is released before userName runs a second query on the same connection.
        q.finish();
        c.userName = userName(c.userId);
        m_conflict = c;
        m_hasConflict = true;
        *changed = true;
        return Result::success();
    }
    q.prepare(QStringLiteral("SELECT UPDATEDBY, UPDATEDDATETIME FROM HIS_PHICCF4 WHERE ID = ?"));
    q.addBindValue(m_loaded.id.toLongLong());
    if (!q.exec())
        return m_dm.db().failure(q.lastError());
    // The row read at load is gone: that is a failure, not a conflict.
    if (!q.next())
        return Result::failure(QStringLiteral("The clinical summary is no longer in the database."));
    const QVariant by = q.value(0);
    const QDateTime at = stampDateTime(q.value(1));
    q.finish();
    // Unchanged only when both the updater and the update time equal those remembered; otherwise
    // the id and the new stamps go to m_conflict for the caller.
    if (sameStampUser(by, m_loaded.updatedBy) && at == stampDateTime(m_loaded.updatedAt))
        return Result::success();
    ConcurrentChange c;
    c.summaryId = m_loaded.id.toLongLong();
    c.userId = by;
    c.userName = userName(by);
    c.when = at;
    m_conflict = c;
    m_hasConflict = true;
    *changed = true;
    return Result::success();
}

// Announces success only when prompt is set, as btnSaveClick does.
SaveOutcome SummarySave::SaveExecute()
{
    SaveOptions o;
    o.announce = prompt;
    return save(o);
}

SaveOutcome SummarySave::save(const SaveOptions &options)
{
    SaveOutcome out;
    // Marks the outcome failed, flags busy and lost-connection failures, and tells the user; exits
    // before the transaction exists go through it directly.
    auto report = [&](const Result &why) {
        out.status = SaveOutcome::Failed;
        out.message = why.message();
        out.busy = Database::isBusy(why);
        out.connectionLost = Database::isConnectionLost(why);
        m_prompter.error(failureText(options.post, why));
        return out;
    };

    Dataset &rfa = m_dm.ds(kRfa);
    Dataset *hosp = m_dm.find(kHospRec);
    if (!hasRow(&rfa))
        return report(Result::failure(QStringLiteral("No clinical summary is open.")));
    if (hospitalRecordId <= 0)
        return report(Result::failure(QStringLiteral("No admission is open.")));
    rememberLoadedStamps();

    // A connection the server dropped while the window stood idle shows at this first read, before
    // anything is written: it is made again at once.
    QDateTime now;
    if (Result clock = storeClock(m_dm, &now); !clock)
        return report(clock);

    const SummaryUser u = currentUser();
    const bool isNew = rfa.state() == DatasetState::Insert || rfa.isNull(QStringLiteral("ID"));
    // A posted summary is changed only by unposting: its save keeps the record holder, the
    // hospital record's posting copy and the referral record, and writes nothing of the summary.
    const bool posted = !isNew && summaryPosted(rfa);
    const QStringList postingColumns{QStringLiteral("CF4POSTED"), QStringLiteral("CF4POSTEDBY"),
                                     QStringLiteral("CF4POSTEDDATETIME")};
    // The posting columns as loaded, so undo can put them back when a post is given up.
    QVariantList postingBefore;
    for (const QString &c : postingColumns)
        postingBefore << rfa.value(c);
    Dataset *referral = nullptr; // the referral record of the current page, stored with the summary

    // Optional so that reset rolls back at a chosen point, as undo and the conflict exit do.
    std::optional<Transaction> tx;
    tx.emplace(m_dm.db());
    if (!tx->status())
        return report(tx->status());

    // Ends the transaction without writing and leaves every dataset as the user had it.
    auto undo = [&] {
        tx.reset(); // rolls back; the datasets keep their changes pending
        // A post had set the posting columns; each is restored in its own edit, so a refused edit
        // skips only that column.
        if (options.post) {
            for (int i = 0; i < postingColumns.size(); ++i) {
                const Result e = rfa.edit();
                if (e)
                    (void)rfa.setValue(postingColumns.at(i), postingBefore.at(i));
            }
        }
        // Each dataset goes back to edit mode so the user can go on typing and save again.
        if (hasRow(&rfa))
            (void)rfa.edit();
        if (hasRow(hosp))
            (void)hosp->edit();
        if (referral && hasRow(referral))
            (void)referral->edit();
    };
    // Rolls back and restores the datasets first, so the message appears with the transaction
    // already ended.
    auto abandon = [&](const Result &why) {
        undo();
        return report(why);
    };

    // What the checks below read stays true until the commit: the rows are locked against other
    // workstations' saves (which wait here for this one to end).
    if (Result locked = lockRows(isNew); !locked)
        return abandon(locked);

    // overwriteSave skips the check, having already carried this window's entries onto the row as
    // stored.
    if (!options.skipConflictCheck) {
        bool changed = false;
        Result r = checkConcurrentChange(isNew, &changed);
        if (!r)
            return abandon(r);
        if (changed) {
            // A conflict is returned without a message, for the caller to resolve; nothing has
            // been written to the datasets yet, so they need no restoring.
            tx.reset();
            out.status = SaveOutcome::Conflict;
            out.change = m_conflict;
            return out;
        }
    }

    // The summary as stored now: one posted since this window loaded it is nobody's to change.
    Result r;
    if (!isNew) {
        bool storedPosted = false;
        r = storedPostingState(rfa.value(QStringLiteral("ID")), &storedPosted);
        if (!r)
            return abandon(r);
        // Stored as posted but loaded as unposted means someone posted meanwhile; stored as posted
        // while a post is asked means it is posted already.
        if (storedPosted && !posted)
            return abandon(Result::failure(postedMeanwhileText()));
        if (storedPosted && options.post)
            return abandon(Result::failure(QStringLiteral("The clinical summary is posted already.")));
    }

    // Both holder texts are cut to their columns, so a long name or address cannot make the update
    // below fail.
    const QString holderName = fitted(QStringLiteral("RECORDHOLDERNAME"), u.name);
    const QString holderAddress =
        fitted(QStringLiteral("RECORDHOLDERIP"), workstationAddress ? workstationAddress() : QString());
    if (!posted) {
        // Stamps, copies within the record, and the record holder.
        r = rfa.edit();
        // Each set runs only while r holds, so the first failure skips the rest and stays in r.
        auto set = [&](const QString &field, const QVariant &value) {
            if (r)
                r = rfa.setValue(field, value);
        };
        set(QStringLiteral("SYSTOLICBP"), rfa.value(QStringLiteral("SYSTOLIC")));
        set(QStringLiteral("DIASTOLICBP"), rfa.value(QStringLiteral("DIALOTIC")));
        set(QStringLiteral("PAINOTH"), rfa.value(QStringLiteral("PAIN_SITE")));
        set(QStringLiteral("SKINDECMO"), rfa.value(QStringLiteral("SKINMUSCLES")));
        set(QStringLiteral("HOSPITALRECORDID"), hospitalRecordId);
        // The callback runs inside the open edit; its own outcome is not seen here.
        if (r && composePastMedicalHistory)
            composePastMedicalHistory();
        // The flag, the poster and the time are set in the same write as the entries.
        if (r && options.post) {
            set(QStringLiteral("CF4POSTED"), QStringLiteral("Y"));
            set(QStringLiteral("CF4POSTEDBY"), u.id);
            set(QStringLiteral("CF4POSTEDDATETIME"), now);
        }
        // A stored summary that holds no change keeps its stamps: only the hold below is written.
        if (r)
            r = rfa.post();
        // The first post leaves the entries pending; a stored summary with none pending counts as
        // unchanged and gets no stamps, so opening and saving without typing writes only the
        // record holder.
        const bool changed = isNew || rfa.hasPendingUpdates();
        if (r)
            r = rfa.edit();
        if (changed && isNew) {
            set(QStringLiteral("CREATEDBY"), u.id);
            set(QStringLiteral("CREATEDDATETIME"), now);
        } else if (changed) {
            set(QStringLiteral("UPDATEDBY"), u.id);
            set(QStringLiteral("UPDATEDDATETIME"), now);
        }
        // (The hold is written by itself below: it is no change of the summary.)
        if (r)
            r = rfa.post();
        // The summary row is sent within the transaction; only the commit below makes it stay.
        if (r)
            r = rfa.applyUpdates();
    }
    // The hold is written even where the row as loaded already named this user (the dataset
    // writes only what differs from what it read): it may have been released since. Of a posted
    // summary it is the only thing written.
    if (r) {
        QSqlQuery q(m_dm.db().handle());
        q.prepare(QStringLiteral("UPDATE HIS_PHICCF4 SET RECORDHOLDERID = ?, RECORDHOLDERNAME = ?, RECORDHOLDERIP = ?, "
                                 "RECORDHOLDERTIME = ? WHERE ID = ?"));
        const SqlDialect &d = m_dm.db().dialect();
        q.addBindValue(d.bindValue(u.id));
        q.addBindValue(d.bindValue(holderName));
        q.addBindValue(d.bindValue(holderAddress));
        q.addBindValue(d.bindValue(now));
        q.addBindValue(rfa.value(QStringLiteral("ID")).toLongLong());
        if (!q.exec())
            r = m_dm.db().failure(q.lastError());
    }
    if (!r)
        return abandon(r);

    // The chief complaint on the hospital record (part of the summary's first page: not written
    // for a posted summary).
    if (hasRow(hosp) && !posted) {
        // The hospital record is written only for an unposted summary, in the same transaction as
        // the summary.
        r = hosp->post();
        if (r)
            r = hosp->applyUpdates();
        if (!r)
            return abandon(r);
    }

    // The hospital record's copy of the posting state.
    r = UpdatePatPosting();
    if (!r)
        return abandon(r);

    // The referral record of the current page, under the same lock: one another workstation
    // stored since it was read here is asked about, and nothing of this save is written then.
    {
        // Page 13 picks qry_refForm and page 14 qry_refLetter; any other page, or no currentPage
        // callback, saves no referral.
        const int page = currentPage ? currentPage() : -1;
        referral = page == 13 ? m_dm.find(QStringLiteral("qry_refForm"))
            : page == 14      ? m_dm.find(QStringLiteral("qry_refLetter"))
                              : nullptr;
        // A referral that is not open, or not being edited, has nothing to store and is left out.
        if (referral && (!referral->isOpen() || !editing(*referral)))
            referral = nullptr;
    }
    bool wroteReferral = false;
    if (referral) {
        RecordGuard::Check found = RecordGuard::Unchanged;
        StoredRecord stored;
        r = m_referrals.check(*referral, hospitalRecordId, &found, &stored);
        if (!r)
            return abandon(r);
        // undo rolls back the writes made so far before the question, so no lock is held while the
        // user decides.
        if (found != RecordGuard::Unchanged) {
            undo();
            // Retry and Reloaded both run the whole save again, and each pass checks the referral
            // anew, so a further change is asked about again.
            if (m_referrals.ask(*referral, found, stored) != ReferralStore::Answer::Declined)
                return save(options); // over the record now shown, or with it read again
            out.status = SaveOutcome::Failed;
            out.message = QStringLiteral("Not saved: the %1 was changed on another workstation.")
                              .arg(ReferralStore::titleOf(*referral));
            return out;
        }
        r = m_referrals.write(*referral, hospitalRecordId, u.id, now, &wroteReferral);
        if (!r)
            return abandon(r);
    }

    // Read before the commit because the reread below closes rfa.
    const QVariant savedId = rfa.value(QStringLiteral("ID"));
    r = tx->commit();
    tx.reset();
    if (!r)
        return abandon(r); // the failed commit has rolled back already
    out.created = isNew;
    m_hasConflict = false;

    // From here the record is an existing one: both rows are read back as stored.
    Result reread;
    // Reopens the hospital record and the summary by ID, each back in edit mode, so the form shows
    // the rows as stored; the first failure stops the rest.
    if (hosp) {
        hosp->close();
        reread = hosp->setSlot(QStringLiteral("WHERE H.ID = ?"), {hospitalRecordId});
        if (reread)
            reread = hosp->open();
        if (reread && hasRow(hosp))
            reread = hosp->edit();
    }
    if (reread) {
        rfa.close();
        reread = rfa.setSlot(QStringLiteral("WHERE ID = ?"), {savedId});
        if (reread)
            reread = rfa.open();
        if (reread && hasRow(&rfa))
            reread = rfa.edit();
    }
    // The referral records are read again only when one was written.
    if (wroteReferral && reloadReferrals)
        reloadReferrals();
    // A failed reread does not change the outcome's status: the data is stored and only the
    // display may be stale, as the message says.
    if (!reread) {
        out.message = reread.message();
        m_prompter.error(QStringLiteral("The clinical summary was saved, but it could not be read back.\n\n%1")
                             .arg(reread.message()));
        return out;
    }
    if (options.announce)
        m_prompter.information(isNew ? createdText() : updatedText());
    return out;
}

// Copies the summary's posting columns onto the admission's qry_PatRec row; every save runs it,
// posted or not, and a failure drops the pending change.
Result SummarySave::UpdatePatPosting()
{
    Dataset &rfa = m_dm.ds(kRfa);
    if (!hasRow(&rfa))
        return Result::success();
    Dataset &pat = m_dm.ds(kPatRec);
    pat.close();
    Result r = pat.setSlot(QStringLiteral("WHERE ID = ?"), {hospitalRecordId});
    if (r)
        r = pat.open();
    if (!r)
        return r;
    if (pat.isEmpty())
        return Result::success(); // no hospital record: nothing to copy to
    r = pat.edit();
    if (r)
        r = pat.setValue(QStringLiteral("CF4POSTED"), rfa.value(QStringLiteral("CF4POSTED")));
    if (r) {
        const QVariant by = rfa.value(QStringLiteral("CF4POSTEDBY"));
        // A null poster is written as 0.
        r = pat.setValue(QStringLiteral("CF4POSTEDBY"), by.isNull() ? 0 : by.toInt());
    }
    const QVariant at = rfa.value(QStringLiteral("CF4POSTEDDATETIME"));
    // A null posting time leaves the stored one as it is.
    if (r && !at.isNull())
        r = pat.setValue(QStringLiteral("CF4POSTEDDATETIME"), at);
    if (r)
        r = pat.post();
    if (r)
        r = pat.applyUpdates();
    if (!r)
        pat.cancelUpdates();
    return r;
}

// Sets prompt so that SaveExecute announces the result.
SaveOutcome SummarySave::btnSaveClick()
{
    prompt = true;
    SaveOutcome out;
    const Dataset &rfa = m_dm.ds(kRfa);
    if (!summaryPosted(rfa)) {
        // The medicine record is stored first with promptSaveDrugs raised for the call; its
        // failure is shown but does not stop the summary save.
        if (report == 1 && updateMedicineRecord) {
            m_dm.promptSaveDrugs = true;
            Result r = updateMedicineRecord();
            m_dm.promptSaveDrugs = false;
            if (!r)
                m_prompter.error(Database::isConnectionLost(r) ? Database::connectionLostText() + QStringLiteral("\n\n") + r.message()
                                 : Database::isBusy(r)         ? Database::busyText()
                                                               : r.message());
        }
        out = SaveExecute();
    } else {
        // A posted summary: only the referral record of the current page is saved, on its own.
        const int page = currentPage ? currentPage() : -1;
        Dataset *ref = page == 13 ? m_dm.find(QStringLiteral("qry_refForm"))
            : page == 14          ? m_dm.find(QStringLiteral("qry_refLetter"))
                                  : nullptr;
        Result r;
        const ReferralStore::Outcome stored =
            ref ? m_referrals.store(*ref, hospitalRecordId, currentUser().id, &r) : ReferralStore::Outcome::NothingToStore;
        if (stored == ReferralStore::Outcome::Failed) {
            out.status = SaveOutcome::Failed;
            out.message = r.message();
            out.busy = Database::isBusy(r);
            out.connectionLost = Database::isConnectionLost(r);
            m_prompter.error(storeFailureText(
                r, QStringLiteral("The referral record could not be saved; nothing was written.\n\n%1").arg(r.message())));
        } else if (stored == ReferralStore::Outcome::Declined || stored == ReferralStore::Outcome::Reloaded) {
            out.status = SaveOutcome::Failed;
            out.message = QStringLiteral("Not saved: the referral record was changed on another workstation.");
        } else {
            if (stored == ReferralStore::Outcome::Stored && reloadReferrals)
                reloadReferrals();
            m_prompter.information(savedText());
        }
    }
    // Runs on every path, failed or not, with the same report value.
    if (saveForms)
        saveForms(report);
    return out;
}

// Any non-blank DATETIMEDISCHARGED counts as discharged; a missing row leaves it false.
Result SummarySave::admissionDischarged(bool *discharged)
{
    *discharged = false;
    QSqlQuery q(m_dm.db().handle());
    q.prepare(QStringLiteral("SELECT DATETIMEDISCHARGED FROM HIS_HOSPITALRECORD WHERE ID = ?"));
    q.addBindValue(hospitalRecordId);
    if (!q.exec())
        return m_dm.db().failure(q.lastError());
    if (q.next()) {
        const QVariant v = q.value(0);
        *discharged = !v.isNull() && !v.toString().trimmed().isEmpty();
    }
    return Result::success();
}

// Unchecked returns the default outcome at once. Otherwise, in this order: a summary must be open
// and unposted, the admission discharged, the medicine record stored, every section complete and
// the user agreeing before save runs with post set.
PostOutcome SummarySave::PostExecute(bool checked)
{
    PostOutcome out;
    if (!checked)
        return out;
    Dataset &rfa = m_dm.ds(kRfa);
    if (!hasRow(&rfa)) {
        out.status = PostOutcome::Refused;
        out.message = QStringLiteral("No clinical summary is open.");
        m_prompter.error(postFailedText(out.message));
        return out;
    }
    if (summaryPosted(rfa)) {
        out.status = PostOutcome::AlreadyPosted;
        return out;
    }

    bool discharged = false;
    Result r = admissionDischarged(&discharged);
    if (!r) {
        out.status = PostOutcome::Refused;
        out.message = r.message();
        m_prompter.error(failureText(true, r));
        return out;
    }
    if (!discharged) {
        out.status = PostOutcome::NotDischarged;
        m_prompter.warning(notDischargedText());
        return out;
    }

    // Unlike btnSaveClick, the flag is lowered here before the medicine record is stored.
    m_dm.promptSaveDrugs = false;
    if (updateMedicineRecord) {
        r = updateMedicineRecord();
        if (!r) {
            out.status = PostOutcome::Refused;
            out.message = r.message();
            m_prompter.error(failureText(true, r));
            return out;
        }
    }

    // A negative value means all sections are complete; otherwise the index goes back to the
    // caller.
    const int incomplete = m_checks.firstIncompleteSection();
    if (incomplete >= 0) {
        out.status = PostOutcome::Incomplete;
        out.failedSection = incomplete;
        m_prompter.warning(incompleteText());
        return out;
    }

    // Nothing is written before the answer: the save and the posting go in together.
    if (!m_prompter.confirm(confirmPostText())) {
        out.status = PostOutcome::Declined;
        return out;
    }

    SaveOptions o;
    o.post = true;
    const SaveOutcome saved = save(o);
    if (saved.status == SaveOutcome::Conflict) {
        out.status = PostOutcome::Conflict;
        out.change = saved.change;
        return out;
    }
    if (saved.status == SaveOutcome::Failed) {
        out.status = PostOutcome::Failed;
        out.message = saved.message;
        return out;
    }
    out.status = PostOutcome::Posted;
    m_prompter.information(postedText());
    // The page chosen depends on the current user's pharmacyAccess.
    if (setCurrentPage)
        setCurrentPage(currentUser().pharmacyAccess ? 5 : 0);
    if (runPageStates)
        runPageStates();
    return out;
}

// Clears the four holder columns on each summary row of the admission held by the current user;
// the first failure ends the loop and drops all pending changes.
Result SummarySave::releaseRecordHolder(qint64 recordId)
{
    const SummaryUser u = currentUser();
    Dataset &holder = m_dm.ds(kHolder);
    holder.close();
    Result r = holder.setSlot(QStringLiteral("WHERE HOSPITALRECORDID = ? AND RECORDHOLDERID = ?"), {recordId, u.id});
    if (r)
        r = holder.open();
    if (!r)
        return r;
    for (int row = 0; row < holder.recordCount() && r; ++row) {
        holder.setCurrentRow(row);
        for (const char *col : {"RECORDHOLDERID", "RECORDHOLDERNAME", "RECORDHOLDERIP", "RECORDHOLDERTIME"})
            if (r)
                r = holder.clearValue(QString::fromLatin1(col));
        if (r)
            r = holder.post();
    }
    if (r)
        r = holder.applyUpdates();
    if (!r)
        holder.cancelUpdates();
    return r;
}

Result SummarySave::reloadSummary()
{
    Dataset &rfa = m_dm.ds(kRfa);
    // After a conflict this opens the summary the check found (for one created meanwhile, the
    // other user's row); otherwise the current ID. Entries not saved are dropped.
    QVariant id = m_hasConflict ? QVariant(m_conflict.summaryId) : rfa.value(QStringLiteral("ID"));
    if (id.isNull())
        return Result::failure(QStringLiteral("The clinical summary has not been stored yet."));
    rfa.cancelUpdates();
    rfa.close();
    Result r = rfa.setSlot(QStringLiteral("WHERE ID = ?"), {id});
    if (r)
        r = rfa.open();
    if (r && rfa.isEmpty())
        r = Result::failure(QStringLiteral("The clinical summary is no longer in the database."));
    if (r)
        r = rfa.edit();
    if (!r)
        return r;
    if (Dataset *hosp = m_dm.find(kHospRec)) {
        hosp->cancelUpdates();
        hosp->close();
        r = hosp->setSlot(QStringLiteral("WHERE H.ID = ?"), {hospitalRecordId});
        if (r)
            r = hosp->open();
        if (r && hasRow(hosp))
            r = hosp->edit();
    }
    // The conflict is cleared only when both datasets have reopened.
    if (r)
        m_hasConflict = false;
    return r;
}

SaveOutcome SummarySave::overwriteSave()
{
    auto refuse = [&](const Result &why) {
        SaveOutcome out;
        out.status = SaveOutcome::Failed;
        out.message = why.message();
        out.busy = Database::isBusy(why);
        m_prompter.error(failureText(false, why));
        return out;
    };
    // Without a recorded conflict this is a plain save with the check skipped.
    if (m_hasConflict) {
        // A summary posted meanwhile is not changed by anyone.
        QSqlQuery q(m_dm.db().handle());
        q.prepare(QStringLiteral("SELECT CF4POSTED FROM HIS_PHICCF4 WHERE ID = ?"));
        q.addBindValue(m_conflict.summaryId);
        if (!q.exec())
            return refuse(m_dm.db().failure(q.lastError()));
        if (!q.next())
            return refuse(Result::failure(QStringLiteral("The clinical summary is no longer in the database.")));
        if (q.value(0).toString().trimmed() == QLatin1String("Y"))
            return refuse(Result::failure(QStringLiteral("The clinical summary has been posted since you opened it; reload it.")));
        q.finish();

        // This window's version of the record goes onto the row as stored now. The creation and
        // posting columns stay as the row has them; a summary created meanwhile keeps its own
        // entries where this window has none.
        Dataset &rfa = m_dm.ds(kRfa);
        const QStringList keep{QStringLiteral("CREATEDBY"), QStringLiteral("CREATEDDATETIME"),
                               QStringLiteral("CF4POSTED"), QStringLiteral("CF4POSTEDBY"),
                               QStringLiteral("CF4POSTEDDATETIME"), QStringLiteral("UNPOSTREMARKS")};
        QList<QPair<QString, QVariant>> entries;
        if (hasRow(&rfa)) {
            for (const FieldDef &f : rfa.fields()) {
                // Calculated, read-only, key and kept columns are never carried over.
                if (f.calculated || f.readOnly || f.name == rfa.keyField() || keep.contains(f.name))
                    continue;
                const QVariant v = rfa.value(f.name);
                // For a summary created meanwhile only non-null entries are carried over, so the
                // other user's values survive where this window left a field empty; over a changed
                // summary every field is carried, null or not.
                if (!v.isNull() || !m_conflict.createdMeanwhile)
                    entries << qMakePair(f.name, v);
            }
        }
        rfa.cancelUpdates();
        rfa.close();
        Result r = rfa.setSlot(QStringLiteral("WHERE ID = ?"), {m_conflict.summaryId});
        if (r)
            r = rfa.open();
        if (r && rfa.isEmpty())
            r = Result::failure(QStringLiteral("The clinical summary is no longer in the database."));
        if (r)
            r = rfa.edit();
        for (const auto &e : entries)
            if (r)
                r = rfa.setValue(e.first, e.second);
        if (!r)
            return refuse(r);
    }
    m_hasConflict = false;
    SaveOptions o;
    o.skipConflictCheck = true;
    o.announce = prompt;
    return save(o);
}

// An insert always counts; an edit is posted to learn whether it changed anything, then reopened
// for editing.
bool SummarySave::hasUnsavedEdits()
{
    for (const QString &name : {kRfa, kHospRec}) {
        Dataset *ds = m_dm.find(name);
        if (!ds || !ds->isOpen())
            continue;
        if (ds->state() == DatasetState::Insert)
            return true;
        if (ds->state() == DatasetState::Edit) {
            // A failed post leaves the dataset in its edit state.
            if (!ds->post())
                return true; // an entry the record cannot take is still an unsaved entry
            const bool pending = ds->hasPendingUpdates();
            (void)ds->edit();
            if (pending)
                return true;
        } else if (ds->hasPendingUpdates()) {
            return true;
        }
    }
    return false;
}

} // namespace kiv
