/*
 * Unposts a clinical summary. The session's right is checked first, then the posted summary row is
 * opened for editing and the user is asked for remarks. The summary and the hospital record's
 * posting copy then change together in one transaction. The caller supplies the remarks asker and
 * the after-unpost hook; without an asker nothing is unposted. Each failure cancels the pending
 * edits and is reported through the Prompter, and static helpers build the messages and the
 * dialog's title.
 */
#include "unpost.h"

#include "datamodule.h"
#include "prompter.h"
#include "schema.h"
#include "session.h"

#include <QSqlError>
#include <QSqlQuery>

namespace kiv {

namespace {
// Dataset names in the data module: the summary row and the hospital record's posting copy.
const QString kSummary = QStringLiteral("qry_RFA");
const QString kPostingCopy = QStringLiteral("qry_PatRec");

// Strips trailing whitespace only, so "ABC  " becomes "ABC" while leading blanks stay.
QString trimmedRight(QString s)
{
    int n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    s.truncate(n);
    return s;
}
} // namespace

UnpostOperation::UnpostOperation(DataModule &dm, Session &session, Prompter &prompter)
    : m_dm(dm), m_session(session), m_prompter(prompter)
{
}

QString UnpostOperation::noRightText()
{
    return QStringLiteral("You do not have the right to unpost clinical summaries.");
}

QString UnpostOperation::stillUnpostedText() { return QStringLiteral("Record is still unposted!"); }
QString UnpostOperation::emptyRemarksText() { return QStringLiteral("Remarks cannot be empty!"); }
QString UnpostOperation::unpostedText() { return QStringLiteral("Record has been unposted successfully!"); }

QString UnpostOperation::tooLongText(int actual)
{
    return QStringLiteral("The remarks may have at most %1 characters (%2 were entered). "
                          "The record was not unposted.")
        .arg(remarksMaxLength())
        .arg(actual);
}

QString UnpostOperation::failedText(const QString &reason)
{
    return QStringLiteral("The record could not be unposted; it is still posted.\n\n%1").arg(reason);
}

int UnpostOperation::remarksMaxLength()
{
    const ColumnDef *c = Schema::column(QStringLiteral("HIS_PHICCF4"), QStringLiteral("UNPOSTREMARKS"));
    // Uses the width of UNPOSTREMARKS from the schema; an unknown column or a width of zero or
    // less falls back to 500.
    return c && c->width > 0 ? c->width : 500;
}

QString UnpostOperation::remarksTitle(const QString &admissionType, qint64 id, const QString &lastName,
                                      const QString &firstName, const QString &middleName)
{
    // Type "I", ID 42 and names L, F, M give "(I) 42-L, F M".
    return QLatin1Char('(') + admissionType + QStringLiteral(") ") + QString::number(id) + QLatin1Char('-') + lastName
        + QStringLiteral(", ") + firstName + QLatin1Char(' ') + middleName;
}

QString UnpostOperation::titleFor(qint64 hospitalRecordId)
{
    Database &db = m_dm.db();
    QSqlQuery q(db.handle());
    q.prepare(QStringLiteral("SELECT ADMISSIONTYPE, LASTNAME, FIRSTNAME, MIDDLENAME FROM HIS_HOSPITALRECORD WHERE ID = ?"));
    q.addBindValue(hospitalRecordId);
    // When the query fails or finds no row, the bare ID becomes the title, so the dialog still
    // opens.
    if (!q.exec() || !q.next())
        return QString::number(hospitalRecordId);
    return remarksTitle(trimmedRight(q.value(0).toString()), hospitalRecordId, trimmedRight(q.value(1).toString()),
                        trimmedRight(q.value(2).toString()), trimmedRight(q.value(3).toString()));
}

bool UnpostOperation::unpost(qint64 hospitalRecordId)
{
    // Checked here as well as by any caller: a signed-out user, or one without the right, gets a
    // warning before anything is read.
    if (!m_session.signedIn() || !m_session.unpostKiv()) {
        m_prompter.warning(noRightText());
        return false;
    }

    Dataset &summary = m_dm.ds(kSummary);
    summary.close();
    // Only a posted summary is loaded, so an empty result means the record is already unposted.
    Result r = summary.setSlot(QStringLiteral("WHERE HOSPITALRECORDID = ? AND CF4POSTED = 'Y'"), {hospitalRecordId});
    if (r)
        r = summary.open();
    if (!r) {
        m_prompter.error(failedText(r.message()));
        return false;
    }
    if (summary.isEmpty()) {
        m_prompter.information(stillUnpostedText());
        return false;
    }
    summary.first();
    // Edit mode starts before the remarks are asked for, so an edit failure stops before the user
    // types anything; each exit after this cancels the edit.
    r = summary.edit();
    if (!r) {
        m_prompter.error(failedText(r.message()));
        return false;
    }

    QString remarks;
    // With no asker set, or the dialog dismissed, the operation cancels quietly.
    if (!m_ask || !m_ask(titleFor(hospitalRecordId), &remarks)) {
        summary.cancel();
        return false;
    }
    if (remarks.trimmed().isEmpty()) {
        summary.cancel();
        m_prompter.warning(emptyRemarksText());
        return false;
    }
    // The length is measured on the remarks as typed, blanks included.
    if (remarks.size() > remarksMaxLength()) {
        summary.cancel();
        m_prompter.warning(tooLongText(remarks.size()));
        return false;
    }

    // Both rows or neither: the summary stays posted unless the hospital record's copy is
    // emptied in the same transaction.
    Dataset &copy = m_dm.ds(kPostingCopy);
    {
        // Each step runs only if all earlier ones succeeded. r therefore holds the first failure,
        // and commit is reached only when every write went through.
        Transaction tx(m_dm.db());
        r = tx.status();
        if (r)
            r = summary.setValue(QStringLiteral("CF4POSTED"), QStringLiteral("N"));
        if (r)
            r = summary.setValue(QStringLiteral("UNPOSTREMARKS"), remarks);
        if (r)
            r = summary.post();
        if (r)
            r = summary.applyUpdates();
        if (r) {
            copy.close();
            // The copy is the hospital record row itself, selected by the same ID.
            r = copy.setSlot(QStringLiteral("WHERE ID = ?"), {hospitalRecordId});
            if (r)
                r = copy.open();
        }
        // A hospital record that cannot be found has no copy to empty; the summary alone changes.
        if (r && !copy.isEmpty()) {
            copy.first();
            // The copy loses its posting marks: the flag becomes N, and the poster and posting
            // time are cleared.
            r = copy.setValue(QStringLiteral("CF4POSTED"), QStringLiteral("N"));
            if (r)
                r = copy.clearValue(QStringLiteral("CF4POSTEDBY"));
            if (r)
                r = copy.clearValue(QStringLiteral("CF4POSTEDDATETIME"));
            if (r)
                r = copy.post();
            if (r)
                r = copy.applyUpdates();
        }
        if (r)
            r = tx.commit();
    }
    if (!r) {
        // The transaction has rolled back; the datasets go back to what the database holds.
        summary.cancel();
        // Pending updates are discarded too. The copy's are discarded only when it is open,
        // because opening it may be the step that failed.
        summary.cancelUpdates();
        copy.cancel();
        if (copy.isOpen())
            copy.cancelUpdates();
        m_prompter.error(failedText(r.message()));
        return false;
    }

    m_prompter.information(unpostedText());
    // The hook runs only after success, once the user has seen the confirmation.
    if (m_after)
        m_after();
    return true;
}

} // namespace kiv
