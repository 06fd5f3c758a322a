/*
 * Carries out the store-time guard for an admission's documents. storeClock reads the server clock
 * and reconnects at most once. Row locks are then taken in a fixed order, and the stored record's
 * stamps are compared with those read earlier. RecordGuard::remember captures the stamps once per
 * dataset generation, accept replaces them after the user agrees to overwrite, and lockAndCheck
 * locks and classifies the current record inside the store's transaction. storeFailureText turns a
 * failed Result into the message shown.
 */
#include "recordguard.h"
#include "stamps.h"

#include "database.h"
#include "datamodule.h"
#include "dataset.h"

#include <QSqlError>
#include <QSqlQuery>

namespace kiv {

namespace {

// A null on either side never matches, so a record without a key never equals a stored ID. Values
// are compared as 64-bit integers whatever their variant type.
bool sameId(const QVariant &a, const QVariant &b)
{
    return !a.isNull() && !b.isNull() && a.toLongLong() == b.toLongLong();
}

} // namespace

Result lockAdmission(Database &db, qint64 admission)
{
    QSqlQuery q(db.handle());
    const SqlDialect &d = db.dialect();
    if (!q.prepare(d.translate(d.selectForUpdate(QStringLiteral("HIS_HOSPITALRECORD"), QStringLiteral("ID"),
                                                 QStringLiteral("ID = ?")))))
        return db.failure(q.lastError());
    q.addBindValue(admission);
    if (!q.exec())
        return db.failure(q.lastError());
    // Rows are stepped through and discarded, since only the lock matters. An admission with no
    // row still succeeds.
    while (q.next()) {
    }
    return Result::success();
}

// The value *now points to is overwritten on every call. The retry happens once, and only when the
// first read gave an invalid time and the database reports a lost connection.
Result storeClock(DataModule &dm, QDateTime *now)
{
    QString error;
    *now = dm.serverNow(&error);
    // A connection the server dropped while the window stood idle shows at this first read, before
    // anything is written: it is made again at once.
    if (!now->isValid() && dm.db().connectionLost())
        *now = dm.serverNow(&error);
    if (now->isValid())
        return Result::success();
    // A failure without a message from the server gets a fixed text. The kind of failure is taken
    // from the connection state after the retry.
    return Result::failure(error.isEmpty() ? QStringLiteral("The server clock could not be read.") : error,
                           dm.db().connectionLost() ? Result::Kind::ConnectionLost : Result::Kind::Other);
}

// Connection loss is checked before busy, so a result that is both shows the connection text.
QString storeFailureText(const Result &why, const QString &otherwise)
{
    if (Database::isConnectionLost(why))
        return Database::connectionLostText() + QStringLiteral("\n\n") + why.message();
    if (Database::isBusy(why))
        return Database::busyText();
    return otherwise;
}

void RecordGuard::remember(const Dataset &ds)
{
    if (m_valid && m_generation == ds.generation())
        return;
    m_valid = true;
    m_generation = ds.generation();
    // A row in insert state, or no current row, counts as not stored: every stamp becomes null, so
    // loadedNew is true.
    const bool row = ds.isOpen() && ds.currentRow() >= 0 && ds.state() != DatasetState::Insert;
    m_id = row ? ds.value(QStringLiteral("ID")) : QVariant();
    m_updatedBy = row && !m_id.isNull() ? ds.value(m_table.updater) : QVariant();
    m_updatedAt = row && !m_id.isNull() ? stampDateTime(ds.value(QStringLiteral("UPDATEDDATETIME"))) : QDateTime();
}

void RecordGuard::accept(const StoredRecord &stored)
{
    m_id = stored.id;
    m_updatedBy = stored.updatedBy;
    m_updatedAt = stored.updatedAt;
}

Result RecordGuard::lockAndCheck(Database &db, qint64 admission, Check *check, StoredRecord *stored) const
{
    *check = Unchanged;
    *stored = StoredRecord();
    // The admission's row first, then the records': every store takes them in this order.
    Result r = lockAdmission(db, admission);
    if (!r)
        return r;
    QSqlQuery q(db.handle());
    const SqlDialect &d = db.dialect();
    const QString columns = QStringLiteral("ID, %1, CREATEDDATETIME, %2, UPDATEDDATETIME").arg(m_table.creator, m_table.updater);
    if (!q.prepare(d.translate(d.selectForUpdate(m_table.table, columns,
                                                 m_table.admission + QStringLiteral(" = ? ORDER BY ID")))))
        return db.failure(q.lastError());
    q.addBindValue(admission);
    if (!q.exec())
        return db.failure(q.lastError());
    // The record is the one read here; for a record read as new, the first one of the admission.
    const bool readNew = loadedNew();
    // Rows arrive in ID order, so a record read as new takes the lowest ID of the admission. A
    // record read as stored matches only its remembered ID.
    while (q.next()) {
        if (stored->exists)
            continue; // the rest are read to take their locks
        if (!readNew && !sameId(q.value(0), m_id))
            continue;
        stored->exists = true;
        stored->id = q.value(0);
        stored->updatedBy = q.value(3);
        stored->updatedAt = stampDateTime(q.value(4));
        // Either update stamp being set counts as updated. Otherwise the creator and the creation
        // time stand as the last writer.
        const bool updated = !q.value(3).isNull() || !q.value(4).isNull();
        stored->userId = updated ? q.value(3) : q.value(1);
        stored->when = updated ? stored->updatedAt : stampDateTime(q.value(2));
    }
    q.finish();
    // Example: a record read as stored with one updater and time, now found with a time that
    // differs, gives Changed. The stamps seen by the caller are the ones returned in stored.
    if (readNew)
        *check = stored->exists ? CreatedMeanwhile : Unchanged;
    else if (!stored->exists)
        *check = Missing;
    else if (!sameStampUser(stored->updatedBy, m_updatedBy) || stored->updatedAt != m_updatedAt)
        *check = Changed;
    return Result::success();
}

} // namespace kiv
