/*
 * Manages the doctor's orders of one admission over the qry_DocOrder dataset: reloading the list,
 * starting, editing and cancelling orders through an OrderDialog, and the rules that decide
 * whether the dialog may save and who may validate. Every write goes through store, which stamps
 * the audit columns with the user and the server clock, posts the row and applies the cached
 * updates inside a transaction. A failure is shown through the prompter and followed by
 * dropAndReload, so the list matches the database again. setRefid has to come before reload for
 * the queries to select the right admission, and add and edit need a dialog set.
 */
#include "doctororders.h"

#include "datamodule.h"
#include "prompter.h"

namespace kiv {

namespace {

const QString kOrders = QStringLiteral("qry_DocOrder");
const QString Y = QStringLiteral("Y");
const QString N = QStringLiteral("N");

// Flags are compared after trimming, so padding around 'Y' or 'N' does not change the result.
QString flag(const Dataset &ds, const QString &field)
{
    return ds.asString(field).trimmed();
}

} // namespace

DoctorOrders::DoctorOrders(DataModule &dm, Prompter &prompter, qint64 userid, const QString &username)
    : m_dm(dm), m_prompter(prompter), m_userid(userid), m_username(username)
{
}

void DoctorOrders::setUser(qint64 userid, const QString &username)
{
    m_userid = userid;
    m_username = username;
}

Dataset &DoctorOrders::orders() const
{
    return m_dm.ds(kOrders);
}

QString DoctorOrders::orderTypeName(const QString &type)
{
    // Any code other than "P" or "D" gives an empty name.
    if (type == QLatin1String("P"))
        return QStringLiteral("PHONE ORDER");
    if (type == QLatin1String("D"))
        return QStringLiteral("DOCTOR'S ORDER");
    return QString();
}

// ---------------------------------------------------------------- the list

Result DoctorOrders::reload()
{
    // Only orders not cancelled are listed, so an order marked removed drops out on the next
    // reload; the users query runs only when the orders loaded.
    Result r = reopenWith(orders(), QStringLiteral("where CANCELLED = 'N' and HOSPITALRECNO = ?"),
                          {QVariant(double(m_refid))});
    if (!r)
        return r;
    return reopenWith(m_dm.ds(QStringLiteral("brw_docordersUsers")), QStringLiteral("WHERE CANCELLED ='N'"), {});
}

bool DoctorOrders::search(int which)
{
    // Any other value does nothing and counts as success.
    if (which != 1)
        return true;
    const Result r = reload();
    if (!r)
        reportFailure(QStringLiteral("The doctor's orders could not be read."), r);
    return bool(r);
}

Result DoctorOrders::loadPhysicians()
{
    return reopenWith(m_dm.ds(QStringLiteral("brw_PFList")), QStringLiteral("where HOSPITALRECORDID = ?"),
                      {QVariant(m_refid)});
}

Result DoctorOrders::physicianLink(bool &linked)
{
    linked = false;
    Dataset &user = m_dm.ds(QStringLiteral("brw_user1"));
    // When no user row comes back, linked stays false and the call still succeeds.
    Result r = reopenWith(user, QStringLiteral("where ID = ?"), {QVariant(m_userid)});
    if (!r)
        return r;
    // An empty PFID, 0 or a negative value: the account is not a physician's.
    if (user.first())
        linked = user.asLargeInt(QStringLiteral("PFID")) > 0;
    return Result::success();
}

Result DoctorOrders::serverNow(QDateTime &now)
{
    Dataset &st = m_dm.ds(QStringLiteral("brw_ST"));
    // Closed and reopened on every call so NOW is read afresh from the server; no row or a null
    // NOW is a failure, and now is left unchanged then.
    st.close();
    Result r = st.open();
    if (!r)
        return Result::failure(QStringLiteral("The server clock could not be read. %1").arg(r.message()));
    if (!st.first() || st.isNull(QStringLiteral("NOW")))
        return Result::failure(QStringLiteral("The server clock could not be read."));
    now = st.asDateTime(QStringLiteral("NOW"));
    return Result::success();
}

void DoctorOrders::reportFailure(const QString &what, const Result &r)
{
    m_prompter.error(what + QStringLiteral("\n\n") + r.message());
}

void DoctorOrders::dropAndReload()
{
    Dataset &q = orders();
    // Drops the cached changes not yet applied before the list is re-read.
    q.cancelUpdates();
    // The list shows what the database holds; a second failure here adds nothing to tell.
    (void)reload();
}

Result DoctorOrders::store(const QString &whoField, const QString &whenField)
{
    // Expects the current row of qry_DocOrder in insert or edit state. The who and when fields are
    // set first, then ORDERVALIDATEBY, then the row is posted and the cached updates applied;
    // commit is reached only when applyUpdates succeeded, and the first failure at any step is
    // returned.
    Dataset &q = orders();
    QDateTime now;
    Result r = serverNow(now);
    if (!r)
        return r;
    const QList<std::pair<QString, QVariant>> audit{
        {whoField, m_userid},
        {whenField, now},
    };
    for (const auto &[field, value] : audit) {
        r = q.setValue(field, value);
        if (!r)
            return r;
    }
    // A validated order records the saving user as its validator on every save that goes through
    // here, not only the first.
    if (flag(q, QStringLiteral("VALIDATE")) == Y) {
        r = q.setValue(QStringLiteral("ORDERVALIDATEBY"), m_userid);
        if (!r)
            return r;
    }
    r = q.post();
    if (!r)
        return r;
    Transaction tx(m_dm.db());
    if (!tx.status())
        return tx.status();
    r = q.applyUpdates();
    if (!r)
        return r;
    return tx.commit();
}

// ---------------------------------------------------------------- add, edit, remove

bool DoctorOrders::AddOrderExecute()
{
    // Nothing starts without a dialog or on a read-only record.
    if (!m_dialog || m_viewOnly)
        return false;
    Result r = loadPhysicians();
    if (!r) {
        reportFailure(QStringLiteral("The physicians of this admission could not be read."), r);
        return false;
    }
    Dataset &q = orders();
    // The list is loaded first when it is not open yet, so the new row has a dataset to go into.
    if (!q.isOpen() && !search(1))
        return false;

    bool physician = false;
    r = physicianLink(physician);
    if (!r) {
        reportFailure(QStringLiteral("Your account could not be read; no order was started."), r);
        return false;
    }
    // The order's dates start at the server's present date and time.
    QDateTime now;
    r = serverNow(now);
    if (!r) {
        reportFailure(QStringLiteral("No order was started."), r);
        return false;
    }

    // The fields below are set only after a successful append. A physician's account starts a
    // doctor's order ("D") with VALIDATE 'N', any other account a phone order ("P") with VALIDATE
    // 'Y'; both dates take the same server time.
    r = q.append();
    const QList<std::pair<QString, QVariant>> start{
        {QStringLiteral("ORDERTYPE"), physician ? QStringLiteral("D") : QStringLiteral("P")},
        {QStringLiteral("VALIDATE"), physician ? N : Y},
        {QStringLiteral("DATEORDERED"), now},
        {QStringLiteral("ORDERVALIDATEDDATETIME"), now},
        {QStringLiteral("STATUS"), QStringLiteral("SAVED")},
        {QStringLiteral("EXCLUDE"), N},
    };
    for (auto it = start.begin(); r && it != start.end(); ++it)
        r = q.setValue(it->first, it->second);
    if (!r) {
        // A failed field leaves the insert cancelled, so no half-filled row stays in the list.
        q.cancel();
        reportFailure(QStringLiteral("No order was started."), r);
        return false;
    }

    // Save is offered only when the rule allows it; an answer given around it changes nothing.
    if (!m_dialog->execute(newCaption()) || !canSave()) {
        // Cancel, or a rule that still blocks saving, discards the new row; nothing has been
        // written.
        q.cancel();
        return false;
    }

    // The admission key and CANCELLED 'N' are set only after the dialog, just before the write.
    const QList<std::pair<QString, QVariant>> keys{
        {QStringLiteral("HOSPITALRECNO"), double(m_refid)},
        {QStringLiteral("CANCELLED"), N},
    };
    for (auto it = keys.begin(); r && it != keys.end(); ++it)
        r = q.setValue(it->first, it->second);
    if (r)
        r = store(QStringLiteral("CREATEDBY"), QStringLiteral("CREATEDDATETIME"));
    if (!r) {
        reportFailure(QStringLiteral("The doctor's order could not be saved; nothing was written."), r);
        dropAndReload();
        return false;
    }
    // After a save the list is re-read and put on its first row; true is returned even if that
    // re-read fails, since the order is already written.
    if (search(1))
        q.first();
    return true;
}

bool DoctorOrders::editOrderExecute()
{
    if (!m_dialog)
        return false;
    Result r = loadPhysicians();
    if (!r) {
        reportFailure(QStringLiteral("The physicians of this admission could not be read."), r);
        return false;
    }
    Dataset &q = orders();
    // Editing needs an open list with a current row.
    if (!q.isOpen() || q.isEmpty() || q.currentRow() < 0)
        return false;
    r = q.edit();
    if (!r) {
        reportFailure(QStringLiteral("The doctor's order could not be opened for editing."), r);
        return false;
    }
    if (!m_dialog->execute(updateCaption()) || !canSave()) {
        q.cancel();
        return false;
    }
    // The ID is kept before storing so the same order can be found again after the list is
    // re-read, on success and on failure alike.
    const QVariant id = q.value(QStringLiteral("ID"));
    r = store(QStringLiteral("UPDATEDBY"), QStringLiteral("UPDATEDATETIME"));
    if (!r) {
        reportFailure(QStringLiteral("The doctor's order could not be saved; nothing was written."), r);
        dropAndReload();
        if (q.isOpen())
            q.locate(QStringLiteral("ID"), id);
        return false;
    }
    if (search(1))
        q.locate(QStringLiteral("ID"), id);
    return true;
}

bool DoctorOrders::DelOrderExecute()
{
    Dataset &q = orders();
    if (m_viewOnly || !q.isOpen() || q.isEmpty() || q.currentRow() < 0)
        return false;
    // Only an order that is explicitly not validated may go; an empty VALIDATE counts as validated.
    if (flag(q, QStringLiteral("VALIDATE")) != N) {
        m_prompter.information(cannotDeleteValidatedText());
        return false;
    }
    bool removed = false;
    // Removal is a soft delete: CANCELLED becomes 'Y' with CANCELLEDBY and the time through store,
    // and the reload then filters the order out.
    if (m_prompter.confirm(confirmDeleteText())) {
        Result r = q.edit();
        if (r)
            r = q.setValue(QStringLiteral("CANCELLED"), Y);
        if (r)
            r = store(QStringLiteral("CANCELLEDBY"), QStringLiteral("CANCELLEDDATETIME"));
        if (!r) {
            reportFailure(QStringLiteral("The doctor's order could not be removed; it is still in the list."), r);
            dropAndReload();
            return false;
        }
        removed = true;
    }
    // The list is re-read whether or not the user confirmed.
    search(1);
    return removed;
}

// ---------------------------------------------------------------- dialog rules

bool DoctorOrders::posted() const
{
    // A missing or closed qry_RFA, or one without a current row, counts as not posted.
    const Dataset *rfa = m_dm.find(QStringLiteral("qry_RFA"));
    return rfa && rfa->isOpen() && rfa->currentRow() >= 0 && flag(*rfa, QStringLiteral("CF4POSTED")) == Y;
}

QStringList DoctorOrders::missingForSave() const
{
    QStringList missing;
    // Read-only and posted each return a single marker that saveHint recognises; otherwise every
    // missing field is listed, in the dialog's order.
    if (m_viewOnly)
        return {QStringLiteral("read-only")};
    if (posted())
        return {QStringLiteral("posted")};
    const Dataset &q = orders();
    if (!q.isOpen() || q.currentRow() < 0)
        return {QStringLiteral("DOCTORS ORDER")};
    if (q.asString(QStringLiteral("DOCTORSORDER")).trimmed().isEmpty())
        missing << QStringLiteral("DOCTORS ORDER");
    // A requester of 0 or below counts as missing.
    if (q.asLargeInt(QStringLiteral("ORDERREQUESTEDBY")) <= 0)
        missing << QStringLiteral("REQUESTED BY");
    if (q.isNull(QStringLiteral("DATEORDERED")))
        missing << QStringLiteral("DATE ORDERED");
    if (q.isNull(QStringLiteral("ORDERVALIDATEDDATETIME")))
        missing << QStringLiteral("VALIDATION DATE");
    return missing;
}

QString DoctorOrders::saveHint() const
{
    const QStringList missing = missingForSave();
    if (missing.isEmpty())
        return QString();
    if (missing == QStringList{QStringLiteral("read-only")})
        return QStringLiteral("The record is open read-only; its orders can only be viewed.");
    if (missing == QStringList{QStringLiteral("posted")})
        return QStringLiteral("The clinical summary is posted; its orders can only be viewed.");
    // Example: an empty DOCTORSORDER and ORDERREQUESTEDBY 0 give "To save, fill in: DOCTORS ORDER,
    // REQUESTED BY."
    return QStringLiteral("To save, fill in: ") + missing.join(QStringLiteral(", ")) + QLatin1Char('.');
}

void DoctorOrders::validateClicked()
{
    Dataset &q = orders();
    // Acts only when VALIDATE is now 'Y', so unticking returns here with nothing changed.
    if (!q.isOpen() || q.currentRow() < 0 || flag(q, QStringLiteral("VALIDATE")) != Y)
        return;
    bool physician = false;
    Result r = physicianLink(physician);
    // A failed account read skips this branch and ends in the failure branch below, which also
    // puts VALIDATE back to 'N'.
    if (r && !physician) {
        m_prompter.information(notAllowedToValidateText());
        (void)q.setValue(QStringLiteral("VALIDATE"), N);
        return;
    }
    QDateTime now;
    // A physician's validation takes the server time as its validation date.
    if (r)
        r = serverNow(now);
    if (r)
        r = q.setValue(QStringLiteral("ORDERVALIDATEDDATETIME"), now);
    if (!r) {
        reportFailure(QStringLiteral("The order could not be validated."), r);
        (void)q.setValue(QStringLiteral("VALIDATE"), N);
    }
}

Result DoctorOrders::rebuildOrderTypes()
{
    // Each step runs only if the previous one succeeded; the rows are added "P" then "D", each
    // with its display name, and the first failure is returned.
    Dataset &types = m_dm.ds(QStringLiteral("tb_OrderType"));
    types.close();
    Result r = types.open();
    for (const char *code : {"P", "D"}) {
        if (r)
            r = types.append();
        if (r)
            r = types.setValue(QStringLiteral("ORDER"), orderTypeName(QLatin1String(code)));
        if (r)
            r = types.setValue(QStringLiteral("TYPE"), QLatin1String(code));
        if (r)
            r = types.post();
    }
    return r;
}

} // namespace kiv
