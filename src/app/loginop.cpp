/*
 * Checks user names and passwords against the USERADMIN data and changes a password. login() reads
 * at most one matching account that is not cancelled, records its ID in tb_TempID, and then hands
 * the account's name and flags to Session and DataModule. checkPasswordOwner() must succeed before
 * changePassword(): it leaves the matching row current in qry_User and sets m_ownerChecked, which
 * a successful change clears again. Every failure or refusal is reported through the Prompter and
 * returns false.
 */
#include "loginop.h"

#include "datamodule.h"
#include "prompter.h"
#include "schema.h"
#include "session.h"

namespace kiv {

namespace {
// The placeholders take the user name, then the password, in the order passed to setSlot.
const QString kSignInClause = QStringLiteral(
    "where USERADMIN.LOGINNAME = ? and USERADMIN.LOGINPASSWORD = ? and USERADMIN.Cancelled = 'N'");
// Unlike the sign-in clause, this one does not filter on Cancelled.
const QString kOwnerClause = QStringLiteral("where LOGINNAME=? and LOGINPASSWORD=?");

// Uses the schema's width for the column when the column is known and its width is positive;
// otherwise the fallback is used, 10 for both the name and the password.
int columnWidth(const char *column, int fallback)
{
    const ColumnDef *c = Schema::column(QStringLiteral("USERADMIN"), QLatin1String(column));
    return c && c->width > 0 ? c->width : fallback;
}

// Only an exact "Y" is true. An empty or null field counts as false.
bool isY(const Dataset &ds, const char *field)
{
    return ds.asString(QLatin1String(field)) == QLatin1String("Y");
}
} // namespace

LoginOperation::LoginOperation(DataModule &dm, Session &session, Prompter &prompter)
    : m_dm(dm), m_session(session), m_prompter(prompter)
{
}

QString LoginOperation::signInFailedText()
{
    return QStringLiteral("Please try again. User Name and Password are case sensitive.");
}

QString LoginOperation::ownerNotValidText()
{
    return QStringLiteral("User and password not valid.");
}

QString LoginOperation::passwordChangedText()
{
    return QStringLiteral("You have successfully changed your password.");
}

int LoginOperation::passwordMaxLength()
{
    return columnWidth("LOGINPASSWORD", 10);
}

int LoginOperation::loginNameMaxLength()
{
    return columnWidth("LOGINNAME", 10);
}

bool LoginOperation::login(const QString &userName, const QString &password)
{
    Dataset &user = m_dm.ds(QStringLiteral("brw_User"));
    user.close();
    // A physician's account comes once for every fee record of theirs (thousands in a busy
    // hospital); the first row is the one used, so it alone is read.
    user.setRowLimit(1);
    Result r = user.setSlot(kSignInClause, {userName, password});
    if (r)
        r = user.open();
    // Reset before any result is checked, so every failed sign-in leaves pharmacyLoc false.
    m_dm.pharmacyLoc = false;
    if (!r) {
        m_prompter.error(QStringLiteral("The user name and password could not be checked.\n\n%1").arg(r.message()));
        return false;
    }
    if (user.isEmpty()) {
        m_prompter.information(signInFailedText());
        return false;
    }
    user.first();
    const qint64 id = user.asLargeInt(QStringLiteral("ID"));

    // Each step runs only if the previous one succeeded. The first failure skips the rest, and the
    // user is not signed in.
    Dataset &marker = m_dm.ds(QStringLiteral("tb_TempID"));
    marker.close();
    r = marker.open();
    if (r)
        r = marker.append();
    if (r)
        r = marker.setValue(QStringLiteral("ID"), id);
    if (r)
        r = marker.setValue(QStringLiteral("TYPE"), QStringLiteral("D"));
    if (r)
        r = marker.post();
    if (!r) {
        m_prompter.error(QStringLiteral("The sign-in could not be recorded.\n\n%1").arg(r.message()));
        return false;
    }

    // The flags are read only after the sign-in row is posted. UNPOSTKIV sets both postCF4 and the
    // session's flag.
    const bool pharmacy = isY(user, "PHARMACYACCESS");
    const bool unpost = isY(user, "UNPOSTKIV");
    m_dm.pharmacyLoc = pharmacy;
    m_dm.postCF4 = unpost;
    m_session.signIn(id, user.asString(QStringLiteral("NAME")), isY(user, "ADMINISTRATOR"), unpost, pharmacy);
    return true;
}

bool LoginOperation::checkPasswordOwner(const QString &userName, const QString &password)
{
    // Cleared first, so a failed or errored check leaves changePassword refusing.
    m_ownerChecked = false;
    Dataset &user = m_dm.ds(QStringLiteral("qry_User"));
    user.close();
    Result r = user.setSlot(kOwnerClause, {userName, password});
    if (r)
        r = user.open();
    if (!r) {
        m_prompter.error(QStringLiteral("The user name and password could not be checked.\n\n%1").arg(r.message()));
        return false;
    }
    if (user.isEmpty()) {
        m_prompter.information(ownerNotValidText());
        return false;
    }
    user.first();
    m_ownerChecked = true;
    return true;
}

bool LoginOperation::changePassword(const QString &newPassword)
{
    Dataset &user = m_dm.ds(QStringLiteral("qry_User"));
    // Refused unless a check has succeeded and its row is still open and present.
    if (!m_ownerChecked || !user.isOpen() || user.isEmpty()) {
        m_prompter.warning(QStringLiteral("Your password was not changed: the account was not checked first."));
        return false;
    }
    const int max = passwordMaxLength();
    // The length is counted in characters against the schema width. With a width of 10, an
    // 11-character password is refused before the row is touched.
    if (newPassword.size() > max) {
        m_prompter.warning(QStringLiteral("The New Password may have at most %1 characters. "
                                          "Your password was not changed.")
                               .arg(max));
        return false;
    }
    Result r = user.edit();
    if (r)
        r = user.setValue(QStringLiteral("LOGINPASSWORD"), newPassword);
    if (r)
        r = user.post();
    if (r)
        r = user.applyUpdates();
    if (!r) {
        // Both the pending edit and the cached updates are undone, so qry_User does not keep the
        // new password after a failure at any step.
        user.cancel();
        user.cancelUpdates();
        m_prompter.error(QStringLiteral("Your password was not changed.\n\n%1").arg(r.message()));
        return false;
    }
    // Cleared so that a further change needs a new owner check.
    m_ownerChecked = false;
    m_prompter.information(passwordChangedText());
    return true;
}

} // namespace kiv
