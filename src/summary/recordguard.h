#pragma once

// The rule every store of an admission's document follows (the clinical summary, the companion
// documents, the CF3, the referral form and letter), so that two workstations storing the same
// document at the same moment never both succeed, never make two records, and never overwrite each
// other unasked:
//
//  1. the server clock is read first; a connection the server dropped while the window stood idle
//     shows there, before anything is written, and is made again at once (storeClock);
//  2. inside the store's transaction the admission's row is locked, then the document's rows of the
//     admission (lockAdmission, RecordGuard::lockAndCheck): a second store of the same admission
//     waits here until the first one has ended;
//  3. still under the lock, the record as stored now is compared with the stamps this workstation
//     read (who wrote it last and when): a record changed or created meanwhile is asked about
//     (the transaction ended first), never overwritten, and a record that does not exist yet is
//     created under the lock, so one admission never gets two;
//  4. a store whose record holds no change writes nothing.
//
// A lost connection is told with Database::connectionLostText() (storeFailureText).

#include "result.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace kiv {

class DataModule;
class Database;
class Dataset;

// A table with one record per admission.
struct RecordTable {
    QString table;                                  // e.g. HIS_PHICCF3
    QString creator;                                // who created it (CREATEDBY or CREATEDBYID)
    QString updater;                                // who wrote it last (UPDATEDBY or UPDATEDBYID)
    QString admission = QStringLiteral("HOSPRECID"); // the admission's column
};

// The record of an admission as it is stored now.
struct StoredRecord {
    bool exists = false;
    QVariant id;
    QVariant userId;   // who wrote it last: the updater, or the creator of a record never updated
    QDateTime when;    // when (UPDATEDDATETIME, or CREATEDDATETIME)
    QVariant updatedBy;
    QDateTime updatedAt;
};

// Locks the admission's row (HIS_HOSPITALRECORD) until the open transaction ends: every store of a
// document of the admission takes this lock first, so stores of one admission take turns.
Result lockAdmission(Database &db, qint64 admission);

// The server's time for a store, with the same reconnect as the clinical summary's save: when the
// first read finds the connection lost, the connection is made again and the clock read once more.
// A failure is of the kind ConnectionLost when the connection is gone.
Result storeClock(DataModule &dm, QDateTime *now);

// What a failed store tells the user: the program's one sentence for a lost connection (with the
// detail after it), the busy text for a database held by another workstation, else `otherwise`.
QString storeFailureText(const Result &why, const QString &otherwise);

// The stamps of one document record as this workstation read it, and the check of step 3.
class RecordGuard {
public:
    explicit RecordGuard(RecordTable table) : m_table(std::move(table)) {}
    const RecordTable &table() const { return m_table; }

    // Takes the stamps of `ds`'s current row as read, once per opening of the dataset (a store
    // writes the stamps only after its check, so until then the row holds them as read). A row
    // without a key has not been stored.
    void remember(const Dataset &ds);
    // Takes them again at the next remember().
    void forget() { m_valid = false; }
    // The user chose to store over the record as `stored` holds it: those become the stamps
    // expected (a record changed once more since then is asked about again).
    void accept(const StoredRecord &stored);
    // Whether the record was new (not stored) when it was read.
    bool loadedNew() const { return !m_valid || m_id.isNull(); }

    enum Check {
        Unchanged,        // as read (or still not stored): the store may write
        Changed,          // another workstation wrote the record since it was read
        CreatedMeanwhile, // read as new, and a record of the admission has been stored since
        Missing,          // read as stored, and it is no longer in the database
    };
    // Inside the store's transaction: locks the admission's row and the admission's records of the
    // table, then reads the record as stored now and compares it with the stamps read.
    Result lockAndCheck(Database &db, qint64 admission, Check *check, StoredRecord *stored) const;

private:
    RecordTable m_table;
    bool m_valid = false;
    quint64 m_generation = 0;
    QVariant m_id;
    QVariant m_updatedBy;
    QDateTime m_updatedAt;
};

} // namespace kiv
