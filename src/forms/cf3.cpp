#include "cf3.h"
#include "datetext.h"
#include "stamps.h"

#include "database.h"
#include "datamodule.h"
#include "prompter.h"
#include "sqldialect.h"

#include <QSqlError>
#include <QSqlQuery>

namespace kiv {

namespace {

const QString kCf3 = QStringLiteral("qry_CF3");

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
    const QString at = when.isValid() ? QStringLiteral(" on ") + displayDateTime(when)
                                      : QString();
    const QString what = createdMeanwhile
        ? QStringLiteral("A CF3 for this admission was stored by %1%2 after you opened it.").arg(who, at)
        : QStringLiteral("This CF3 was changed by %1%2 after you opened it.").arg(who, at);
    return what + QStringLiteral("\n\nYes: reload the CF3 as it is stored now (your unsaved entries are dropped).\n"
                                 "No: save your entries over it.\n"
                                 "Cancel: do not save now (your entries stay on the pages).");
}

void Cf3Record::rememberLoadedStamps()
{
    const Dataset &cf3 = m_dm.ds(kCf3);
    if (m_loaded.valid && m_loaded.generation == cf3.generation())
        return;
    // Only a store writes the stamps, so until the first store of a load the buffer holds them as
    // they were loaded.
    m_loaded.valid = true;
    m_loaded.generation = cf3.generation();
    const bool row = cf3.isOpen() && cf3.currentRow() >= 0 && cf3.state() != DatasetState::Insert;
    m_loaded.id = row ? cf3.value(QStringLiteral("ID")) : QVariant();
    m_loaded.updatedBy = row ? cf3.value(QStringLiteral("UPDATEDBY")) : QVariant();
    m_loaded.updatedAt = row ? stampDateTime(cf3.value(QStringLiteral("UPDATEDDATETIME"))) : QDateTime();
}

QString Cf3Record::userName(const QVariant &id)
{
    if (id.isNull() || id.toString().isEmpty())
        return QStringLiteral("another user");
    QSqlQuery q(m_dm.db().handle());
    q.prepare(QStringLiteral("SELECT NAME FROM USERADMIN WHERE ID = ?"));
    q.addBindValue(id.toLongLong());
    if (q.exec() && q.next())
        return q.value(0).toString().trimmed();
    return QStringLiteral("user %1").arg(id.toString());
}

Cf3Record::Check Cf3Record::checkConcurrentChange(qint64 refid, QString *who, QDateTime *when, bool *created,
                                                   QString *error)
{
    QSqlQuery q(m_dm.db().handle());
    *created = m_loaded.id.isNull();
    if (*created) {
        q.prepare(QStringLiteral("SELECT CREATEDBY, CREATEDDATETIME FROM HIS_PHICCF3 WHERE HOSPRECID = ? ORDER BY ID"));
        q.addBindValue(refid);
    } else {
        q.prepare(QStringLiteral("SELECT UPDATEDBY, UPDATEDDATETIME FROM HIS_PHICCF3 WHERE ID = ?"));
        q.addBindValue(m_loaded.id.toLongLong());
    }
    if (!q.exec()) {
        *error = m_dm.db().failure(q.lastError()).message();
        return Check::Failed;
    }
    if (!q.next()) {
        if (*created)
            return Check::Unchanged;
        *error = QStringLiteral("The CF3 record is no longer in the database.");
        return Check::Failed;
    }
    const QVariant by = q.value(0);
    const QDateTime at = stampDateTime(q.value(1));
    q.finish();
    if (!*created && sameStampUser(by, m_loaded.updatedBy) && at == m_loaded.updatedAt)
        return Check::Unchanged;
    *who = userName(by);
    *when = at;
    return Check::Changed;
}

Result Cf3Record::reload(qint64 refid)
{
    Dataset &cf3 = m_dm.ds(kCf3);
    cf3.cancel();
    cf3.cancelUpdates();
    Result r = reopenWith(cf3, QStringLiteral("WHERE HOSPRECID = ?"), {refid});
    if (r && cf3.isEmpty()) {
        r = cf3.append();
        if (r)
            r = cf3.setValue(QStringLiteral("DEVORIENTATION"), QStringLiteral("N"));
    } else if (r) {
        cf3.first();
        r = cf3.edit();
    }
    m_loaded.valid = false;
    rememberLoadedStamps();
    return r;
}

bool Cf3Record::SaveCF3(bool copy, qint64 refid, qint64 userId)
{
    Dataset &cf3 = m_dm.ds(kCf3);
    if (!cf3.isOpen()) {
        const Result r = reload(refid);
        if (!r) {
            m_prompter.error(failureText(r.message()));
            return false;
        }
    }
    rememberLoadedStamps();
    if (!editing(cf3)) {
        const Result r = cf3.isEmpty() ? cf3.append() : cf3.edit();
        if (!r) {
            m_prompter.error(failureText(r.message()));
            return false;
        }
    }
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
    if (rfa.isOpen() && rfa.currentRow() >= 0) {
        const QVariant lmp = rfa.value(QStringLiteral("LMP"));
        if (!lmp.isNull() && !lmp.toString().isEmpty())
            r = cf3.setValue(QStringLiteral("CLIN_C_LMP"), lmp);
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
    if (!cf3.isOpen() || !editing(cf3))
        return true;
    rememberLoadedStamps();
    return store(refid, userId);
}

bool Cf3Record::store(qint64 refid, qint64 userId)
{
    Dataset &cf3 = m_dm.ds(kCf3);
    QString who, error;
    QDateTime when;
    bool created = false;
    switch (checkConcurrentChange(refid, &who, &when, &created, &error)) {
    case Check::Failed:
        m_prompter.error(failureText(error));
        return false;
    case Check::Changed: {
        const int answer = m_prompter.confirmCancel(conflictQuestion(who, when, created));
        if (answer == 1) {
            const Result r = reload(refid);
            if (!r)
                m_prompter.error(QStringLiteral("The CF3 could not be reloaded.\n\n%1").arg(r.message()));
            return false;
        }
        if (answer != 0)
            return false;
        if (created) {
            // Saving over a record created meanwhile: this row's values go into that one.
            m_prompter.error(failureText(
                QStringLiteral("Another CF3 record of this admission exists now; reload it to continue.")));
            return false;
        }
        break;
    }
    case Check::Unchanged:
        break;
    }

    QString clockError;
    const QDateTime now = m_dm.serverNow(&clockError);
    if (!now.isValid()) {
        m_prompter.error(failureText(clockError.isEmpty() ? QStringLiteral("The server's clock could not be read.")
                                                          : clockError));
        return false;
    }
    const bool inserting = cf3.state() == DatasetState::Insert;
    Result r = cf3.setValue(inserting ? QStringLiteral("CREATEDBY") : QStringLiteral("UPDATEDBY"), userId);
    if (r)
        r = cf3.setValue(inserting ? QStringLiteral("CREATEDDATETIME") : QStringLiteral("UPDATEDDATETIME"), now);
    if (r && cf3.isNull(QStringLiteral("HOSPRECID")))
        r = cf3.setValue(QStringLiteral("HOSPRECID"), refid);
    if (r)
        r = cf3.post(); // refuses text longer than its column, naming the field
    if (r) {
        r = cf3.applyUpdates(); // one transaction; on failure nothing is written
        if (!r) {
            // The entries go back into the edit buffer, as they were.
            (void)cf3.edit();
        }
    }
    if (!r) {
        m_prompter.error(failureText(r.message()));
        return false;
    }
    r = reload(refid);
    if (!r) {
        m_prompter.error(QStringLiteral("The CF3 was saved, but it could not be read back.\n\n%1").arg(r.message()));
        return false;
    }
    return true;
}

} // namespace kiv
