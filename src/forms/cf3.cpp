/*
 * Stores the admission's CF3 record, held in the qry_CF3 dataset, as one transaction guarded
 * against stores from other workstations. SaveCF3 and SaveForms bring the row into edit mode and
 * take its stamps into m_guard. store then posts the edit to the dataset's pending updates and, in
 * a loop, reads the store clock, opens a transaction, has the guard lock and compare, stamps the
 * creator or the updater, applies the updates and commits. A conflict is settled by a question
 * whose answer reloads the record, saves over it or leaves the entries. m_guard is the shared
 * state: each remember or accept sets the stamps the next check compares against.
 */
#include "cf3.h"
#include "datetext.h"
#include "stamps.h"

#include "database.h"
#include "datamodule.h"
#include "prompter.h"
#include "recordguard.h"
#include "sqldialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <optional>

namespace kiv {

namespace {

// Every method here works on this one dataset of the DataModule, and the CF3 pages bind to the
// same name.
const QString kCf3 = QStringLiteral("qry_CF3");

// Edit or Insert means the current row holds entries not yet posted to the dataset.
bool editing(const Dataset &ds)
{
    return ds.state() == DatasetState::Edit || ds.state() == DatasetState::Insert;
}

// The obstetric history the CF3 takes from the clinical summary.
const char *const kCopied[][2] = {
    {"GRAVIDITY", "CLIN_GRAVIDA"}, {"PARITY", "CLIN_PARITY"},     {"FULLTERM", "CLIN_FULLTERM"},
    {"PREMATURE", "CLIN_PREMATURE"}, {"ABORTION", "CLIN_ABORTION"}, {"LIVING", "CLIN_LIVING"},
};

} // namespace

Cf3Record::Cf3Record(DataModule &dm, Prompter &prompter, QObject *parent)
    : QObject(parent), m_dm(dm), m_prompter(prompter)
{
}

QString Cf3Record::failureText(const QString &detail)
{
    return QStringLiteral("The CF3 could not be saved. Your entries are still on the pages; nothing was written.\n\n%1")
        .arg(detail);
}

QString Cf3Record::conflictQuestion(const QString &who, const QDateTime &when, bool createdMeanwhile)
{
    // The time is left out when `when` is invalid, giving for example "This CF3 was changed by
    // user 12 after you opened it."
    const QString at = when.isValid() ? QStringLiteral(" on ") + displayDateTime(when)
                                      : QString();
    const QString what = createdMeanwhile
        ? QStringLiteral("A CF3 for this admission was stored by %1%2 after you opened it.").arg(who, at)
        : QStringLiteral("This CF3 was changed by %1%2 after you opened it.").arg(who, at);
    return what + QStringLiteral("\n\nYes: reload the CF3 as it is stored now (your unsaved entries are dropped).\n"
                                 "No: save your entries over it.\n"
                                 "Cancel: do not save now (your entries stay on the pages).");
}

QString Cf3Record::userName(const QVariant &id)
{
    // A null or empty id gives "another user". An unknown id or a failed query gives "user <id>",
    // so some name always comes back.
    if (id.isNull() || id.toString().isEmpty())
        return QStringLiteral("another user");
    QSqlQuery q(m_dm.db().handle());
    q.prepare(QStringLiteral("SELECT NAME FROM USERADMIN WHERE ID = ?"));
    q.addBindValue(id.toLongLong());
    if (q.exec() && q.next())
        return q.value(0).toString().trimmed();
    return QStringLiteral("user %1").arg(id.toString());
}

Result Cf3Record::reload(qint64 refid)
{
    Dataset &cf3 = m_dm.ds(kCf3);
    // cancel drops the unposted entries and cancelUpdates the posted but unapplied ones, so the
    // reopened rows are only what the database holds.
    cf3.cancel();
    cf3.cancelUpdates();
    Result r = reopenWith(cf3, QStringLiteral("WHERE HOSPRECID = ?"), {refid});
    // An admission without a CF3 gets a new, unstored row with DEVORIENTATION "N". Otherwise the
    // first row with that HOSPRECID is put in edit mode.
    if (r && cf3.isEmpty()) {
        r = cf3.append();
        if (r)
            r = cf3.setValue(QStringLiteral("DEVORIENTATION"), QStringLiteral("N"));
    } else if (r) {
        cf3.first();
        r = cf3.edit();
    }
    // The old stamps are dropped and those of the rows as reopened are taken.
    m_guard.forget();
    m_guard.remember(cf3);
    return r;
}

bool Cf3Record::SaveCF3(bool copy, qint64 refid, qint64 userId)
{
    Dataset &cf3 = m_dm.ds(kCf3);
    // The clock first: a connection the server dropped while the window stood idle is made again
    // here, before anything is read.
    QDateTime now;
    if (const Result c = storeClock(m_dm, &now); !c) {
        m_prompter.error(storeFailureText(c, failureText(c.message())));
        return false;
    }
    // A closed dataset is first reopened for the admission; reload also takes the stamps.
    if (!cf3.isOpen()) {
        const Result r = reload(refid);
        if (!r) {
            m_prompter.error(storeFailureText(r, failureText(r.message())));
            return false;
        }
    }
    m_guard.remember(cf3); // the stamps as read, before this store writes new ones
    if (!editing(cf3)) {
        // An empty dataset gets a new row; otherwise the current row is put in edit mode.
        const Result r = cf3.isEmpty() ? cf3.append() : cf3.edit();
        if (!r) {
            m_prompter.error(failureText(r.message()));
            return false;
        }
    }
    // The summary's values replace the page's before the store, so they are written together with
    // the physician's other entries.
    if (copy) {
        const Result r = copyFromSummary(m_dm, refid);
        if (!r) {
            m_prompter.error(failureText(r.message()));
            return false;
        }
    }
    return store(refid, userId);
}

Result Cf3Record::copyFromSummary(DataModule &dm, qint64 refid)
{
    Dataset &cf3 = dm.ds(kCf3);
    const Dataset &rfa = dm.ds(QStringLiteral("qry_RFA"));
    Result r = Result::success();
    // Nothing is copied when qry_RFA is closed or has no current row, but HOSPRECID is still set.
    if (rfa.isOpen() && rfa.currentRow() >= 0) {
        const QVariant lmp = rfa.value(QStringLiteral("LMP"));
        // A null or empty LMP leaves the page's date. The six history fields are always replaced
        // with the summary's text.
        if (!lmp.isNull() && !lmp.toString().isEmpty())
            r = cf3.setValue(QStringLiteral("CLIN_C_LMP"), lmp);
        // Each set runs only while the previous one succeeded, so the first failure is what
        // returns.
        for (const auto &c : kCopied)
            if (r)
                r = cf3.setValue(QLatin1String(c[1]), rfa.asString(QLatin1String(c[0])));
    }
    if (r)
        r = cf3.setValue(QStringLiteral("HOSPRECID"), refid);
    return r;
}

bool Cf3Record::SaveForms(qint64 refid, qint64 userId)
{
    Dataset &cf3 = m_dm.ds(kCf3);
    // A closed dataset, or one not being edited, has nothing to store and counts as success.
    if (!cf3.isOpen() || !editing(cf3))
        return true;
    m_guard.remember(cf3);
    return store(refid, userId);
}

bool Cf3Record::store(qint64 refid, qint64 userId)
{
    Dataset &cf3 = m_dm.ds(kCf3);
    // A row counts as inserted when it is in Insert state or its ID is still null. This decides
    // between the CREATED and the UPDATED stamps.
    const bool inserting = cf3.state() == DatasetState::Insert || cf3.isNull(QStringLiteral("ID"));
    Result r = Result::success();
    if (cf3.isNull(QStringLiteral("HOSPRECID")))
        r = cf3.setValue(QStringLiteral("HOSPRECID"), refid);
    if (r)
        r = cf3.post(); // refuses text longer than its column, naming the field
    // After a failed post the row goes back into edit mode, so the entries stay editable.
    if (!r) {
        (void)cf3.edit();
        m_prompter.error(failureText(r.message()));
        return false;
    }
    // A stored record that holds no change: nothing is written (not even its stamps).
    if (!inserting && !cf3.hasPendingUpdates()) {
        (void)cf3.edit();
        return true;
    }

    // The loop runs again only when the physician chose to save over a changed record. Every other
    // outcome returns or breaks.
    for (;;) {
        QDateTime now;
        // The clock is read again on each pass, so the stamp time is that of the pass whose write
        // succeeds.
        r = storeClock(m_dm, &now);
        RecordGuard::Check check = RecordGuard::Unchanged;
        StoredRecord stored;
        {
            // The Transaction sits in an optional so it is begun only after the clock succeeded.
            // Leaving the block destroys it.
            std::optional<Transaction> tx;
            if (r) {
                tx.emplace(m_dm.db());
                r = tx->status();
            }
            // Under the admission's lock: the record as stored now against the stamps read here.
            if (r)
                r = m_guard.lockAndCheck(m_dm.db(), refid, &check, &stored);
            // Stamps are set only after an Unchanged check, so on a conflict nothing is written
            // and the row keeps no new stamps.
            if (r && check == RecordGuard::Unchanged) {
                r = cf3.edit();
                if (r)
                    r = cf3.setValue(inserting ? QStringLiteral("CREATEDBY") : QStringLiteral("UPDATEDBY"), userId);
                if (r)
                    r = cf3.setValue(inserting ? QStringLiteral("CREATEDDATETIME") : QStringLiteral("UPDATEDDATETIME"), now);
                if (r)
                    r = cf3.applyUpdates();
                if (r)
                    r = tx->commit();
            }
        } // a transaction not committed is rolled back here, before any question
        if (!r) {
            (void)cf3.edit(); // the entries stay, editable
            m_prompter.error(storeFailureText(r, failureText(r.message())));
            return false;
        }
        if (check == RecordGuard::Unchanged)
            break;
        // Missing means the stored record is gone, and it is reported without asking.
        if (check == RecordGuard::Missing) {
            (void)cf3.edit();
            m_prompter.error(failureText(QStringLiteral("The CF3 record is no longer in the database.")));
            return false;
        }
        const bool created = check == RecordGuard::CreatedMeanwhile;
        // The stored record's user and time name who changed it. Answer 1 is the question's Yes
        // (reload), 0 its No (save over), and any other value Cancel.
        const int answer = m_prompter.confirmCancel(conflictQuestion(userName(stored.userId), stored.when, created));
        if (answer == 1) {
            // Yes drops the entries by re-reading the record, and returns false because nothing of
            // this store was written.
            r = reload(refid);
            if (!r)
                m_prompter.error(QStringLiteral("The CF3 could not be reloaded.\n\n%1").arg(r.message()));
            return false;
        }
        (void)cf3.edit();
        // Cancel keeps the entries, editable, and writes nothing.
        if (answer != 0)
            return false;
        // No does not help when the other record was created meanwhile, since saving would add a
        // second record for the admission.
        if (created) {
            // Never a second record for the admission.
            m_prompter.error(failureText(
                QStringLiteral("Another CF3 record of this admission exists now; reload it to continue.")));
            return false;
        }
        // Over the record as it was just shown; asked again should it change once more.
        m_guard.accept(stored);
    }
    // After the commit the record is read back, which puts it in edit mode again and gives the
    // guard the stamps just written.
    r = reload(refid);
    if (!r) {
        m_prompter.error(QStringLiteral("The CF3 was saved, but it could not be read back.\n\n%1").arg(r.message()));
        return false;
    }
    return true;
}

} // namespace kiv
