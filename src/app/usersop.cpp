/*
 * Manages user accounts over the qry_User dataset that DataModule holds. Every public action first
 * checks through Session that the user is a signed-in administrator. Listing and searching close
 * the dataset, set a filter clause and reopen it. Adding and editing put the current row into
 * insert or edit state, let the caller's editor fill it, and run validate. finish then stamps
 * audit columns with the server's time, posts the row, applies the updates and re-runs the search
 * to show the saved row. edit records the sign-in name as read in m_loginBefore and
 * m_knowLoginBefore, so that validate can skip the duplicate check when the name is unchanged.
 */
#include "usersop.h"

#include "datamodule.h"
#include "prompter.h"
#include "schema.h"
#include "session.h"

#include <QSqlError>
#include <QSqlQuery>

namespace kiv {

namespace {
// The dataset names and filter clauses given to setSlot; the "?" in kSearch is filled from the
// bound LIKE pattern.
const QString kUsers = QStringLiteral("qry_User");
const QString kPhysicians = QStringLiteral("brw_Physicians");
const QString kActive = QStringLiteral("WHERE CANCELLED = 'N'");
const QString kSearch = QStringLiteral("WHERE NAME LIKE ? AND CANCELLED = 'N'");
// Sign-in names compare as the hospital's server compares them: without trailing blanks and
// without regard to case.
const QString kLoginTaken =
    QStringLiteral("SELECT COUNT(*) FROM USERADMIN WHERE UPPER(RTRIM(LOGINNAME)) = ? AND CANCELLED = 'N'");
// The edited account's own ID is excluded, so it does not count as its own duplicate. The bind
// order, name then ID, must match the addBindValue calls.
const QString kLoginTakenByOther = kLoginTaken + QStringLiteral(" AND ID <> ?");

// Reads the USERADMIN column width from Schema; the fallback is used when the column is unknown or
// its width is zero or negative.
int columnWidth(const char *column, int fallback)
{
    const ColumnDef *c = Schema::column(QStringLiteral("USERADMIN"), QLatin1String(column));
    return c && c->width > 0 ? c->width : fallback;
}
} // namespace

UsersOperation::UsersOperation(DataModule &dm, Session &session, Prompter &prompter)
    : m_dm(dm), m_session(session), m_prompter(prompter)
{
}

Dataset &UsersOperation::users()
{
    return m_dm.ds(kUsers);
}

// Fallbacks are 10 for the sign-in name and password and 60 for the full name.
int UsersOperation::loginNameMaxLength() { return columnWidth("LOGINNAME", 10); }
int UsersOperation::passwordMaxLength() { return columnWidth("LOGINPASSWORD", 10); }
int UsersOperation::nameMaxLength() { return columnWidth("NAME", 60); }

QString UsersOperation::notAdministratorText()
{
    return QStringLiteral("Only an administrator may manage user accounts.");
}

QString UsersOperation::duplicateLoginText(const QString &loginName)
{
    return QStringLiteral("The user name \"%1\" is already used by another account. Please choose another user name.")
        .arg(loginName);
}

QString UsersOperation::tooLongText(const QString &label, int max, int actual)
{
    return QStringLiteral("%1 may have at most %2 characters (%3 were entered).").arg(label).arg(max).arg(actual);
}

QString UsersOperation::emptyFieldText(const QString &label)
{
    return QStringLiteral("%1 may not be empty. Please enter it before saving the account.").arg(label);
}

// Wraps the text for a contains match: "ab" becomes "%ab%". An empty text gives "%%", which
// matches every non-null name.
QString UsersOperation::likePattern(const QString &text)
{
    return QLatin1Char('%') + text + QLatin1Char('%');
}

bool UsersOperation::mayAdminister()
{
    // Both conditions must hold; a signed-in user who is not an administrator gets the same
    // warning as someone not signed in.
    if (m_session.signedIn() && m_session.administrator())
        return true;
    m_prompter.warning(notAdministratorText());
    return false;
}

bool UsersOperation::open()
{
    if (!mayAdminister())
        return false;
    Dataset &u = users();
    u.close();
    // Each Result step runs only while the previous one succeeded, so the message shown is that of
    // the first failure.
    Result r = u.setSlot(kActive);
    if (r)
        r = u.open();
    if (r) {
        // Makes the first account current before the physicians list is reloaded.
        u.first();
        Dataset &p = m_dm.ds(kPhysicians);
        p.close();
        r = p.setSlot(kActive);
        if (r)
            r = p.open();
    }
    if (!r) {
        m_prompter.error(QStringLiteral("The user accounts could not be read.\n\n%1").arg(r.message()));
        return false;
    }
    return true;
}

bool UsersOperation::search(const QString &text)
{
    if (!mayAdminister())
        return false;
    Dataset &u = users();
    u.close();
    Result r = u.setSlot(kSearch, {likePattern(text)});
    if (r)
        r = u.open();
    if (!r) {
        m_prompter.error(QStringLiteral("The user accounts could not be read.\n\n%1").arg(r.message()));
        return false;
    }
    return true;
}

// *ok tells a failed query apart from a free name; the return value means "taken" only when *ok is
// true, and the user has already been told of any failure.
bool UsersOperation::loginNameTaken(const QString &loginName, const QVariant &ownId, bool *ok)
{
    Database &db = m_dm.db();
    QSqlQuery q(db.handle());
    const bool other = !ownId.isNull();
    *ok = q.prepare(db.dialect().translate(other ? kLoginTakenByOther : kLoginTaken));
    if (*ok) {
        // Upper-cased here because the SQL compares UPPER(RTRIM(LOGINNAME)); the caller passes the
        // name already trimmed.
        q.addBindValue(loginName.toUpper());
        if (other)
            q.addBindValue(ownId);
        *ok = q.exec() && q.next();
    }
    if (!*ok) {
        m_prompter.error(QStringLiteral("The user name could not be checked.\n\n%1").arg(Database::errorText(q.lastError())));
        return false;
    }
    // Any count above zero, even from several active rows, means the name is taken.
    return q.value(0).toLongLong() > 0;
}

bool UsersOperation::validate()
{
    Dataset &u = users();
    // Outside insert or edit there is no pending row, so nothing is checked.
    if (u.state() != DatasetState::Insert && u.state() != DatasetState::Edit)
        return true;

    struct Limit {
        const char *column;
        const char *label;
        int max;
    };
    // Checked in this order and only the first field that is too long is reported. Example: a
    // 12-character user name with a width of 10 gives "at most 10 characters (12 were entered)".
    const Limit limits[] = {{"LOGINNAME", "Username", loginNameMaxLength()},
                            {"LOGINPASSWORD", "Password", passwordMaxLength()},
                            {"NAME", "Name", nameMaxLength()}};
    for (const Limit &l : limits) {
        // The length counts untrimmed text, so trailing blanks count towards the limit.
        const int len = u.asString(QLatin1String(l.column)).size();
        if (len > l.max) {
            m_prompter.warning(tooLongText(QLatin1String(l.label), l.max, len));
            return false;
        }
    }

    // Nobody could sign in with an account without a name, nor with a new one without a password
    // (an account being edited keeps its password when none is typed).
    const bool adding = u.state() == DatasetState::Insert;
    const QString login = u.asString(QStringLiteral("LOGINNAME")).trimmed();
    if (login.isEmpty()) {
        m_prompter.warning(emptyFieldText(QStringLiteral("Username")));
        return false;
    }
    if (adding && u.asString(QStringLiteral("LOGINPASSWORD")).trimmed().isEmpty()) {
        m_prompter.warning(emptyFieldText(QStringLiteral("Password")));
        return false;
    }

    // A name that is new, or changed, must not be another active account's: the sign-in would
    // take whichever of the two comes first.
    if (!adding && m_knowLoginBefore && login.compare(m_loginBefore.trimmed(), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    // A new account passes a null ID and uses the plain query; an edited one passes its own ID to
    // exclude itself.
    const bool taken = loginNameTaken(login, adding ? QVariant() : u.value(QStringLiteral("ID")), &ok);
    if (!ok)
        return false;
    if (taken) {
        m_prompter.warning(duplicateLoginText(login));
        return false;
    }
    return true;
}

bool UsersOperation::add(const Editor &editor, const QString &searchText)
{
    if (!mayAdminister())
        return false;
    Dataset &u = users();
    // When the list is not open, it is opened through the search, so the new row is appended to a
    // filtered list.
    if (!u.isOpen() && !search(searchText))
        return false;
    Result r = u.append();
    if (!r) {
        m_prompter.error(QStringLiteral("A new account could not be started.\n\n%1").arg(r.message()));
        return false;
    }
    // No previous name exists for a new account, so validate always runs the duplicate query.
    m_knowLoginBefore = false;
    // When the dialog is closed or the check fails, cancel drops the appended row and nothing is
    // written.
    if (!editor() || !validate()) {
        u.cancel();
        return false;
    }
    return finish(true, searchText);
}

bool UsersOperation::edit(const Editor &editor, const QString &searchText)
{
    if (!mayAdminister())
        return false;
    Dataset &u = users();
    if (!u.isOpen() || u.isEmpty() || u.currentRow() < 0) {
        m_prompter.information(QStringLiteral("Please choose an account to edit."));
        return false;
    }
    // Read before edit() so validate can compare against the stored name. Example: stored "Admin "
    // and typed "admin" compare equal after trimming and ignoring case, so the query is skipped.
    m_loginBefore = u.asString(QStringLiteral("LOGINNAME"));
    m_knowLoginBefore = true;
    Result r = u.edit();
    if (!r) {
        m_prompter.error(QStringLiteral("The account could not be edited.\n\n%1").arg(r.message()));
        return false;
    }
    const bool saved = editor() && validate();
    // Cleared whatever the outcome, so a later add or validate cannot use this account's old name.
    m_knowLoginBefore = false;
    if (!saved) {
        u.cancel();
        return false;
    }
    return finish(false, searchText);
}

bool UsersOperation::finish(bool adding, const QString &searchText)
{
    Dataset &u = users();
    QString clockError;
    // The server's clock is used, not the workstation's; an invalid time fails before any column
    // is set.
    const QDateTime now = m_dm.serverNow(&clockError);
    Result r = now.isValid()
        ? Result::success()
        : Result::failure(QStringLiteral("The server's clock could not be read. %1").arg(clockError));
    if (r && adding) {
        r = u.setValue(QStringLiteral("CREATEDBY"), m_session.userid());
        if (r)
            r = u.setValue(QStringLiteral("CREATEDDATETIME"), now);
        if (r)
            r = u.setValue(QStringLiteral("CANCELLED"), QStringLiteral("N"));
        // A right left unticked is stored as "N", as a box ticked off would be.
        for (const QString &right : {QStringLiteral("UNPOSTKIV"), QStringLiteral("PHARMACYACCESS")})
            if (r && u.asString(right).isEmpty())
                r = u.setValue(right, QStringLiteral("N"));
    } else if (r) {
        r = u.setValue(QStringLiteral("UPDATEDBY"), m_session.userid());
        if (r)
            r = u.setValue(QStringLiteral("UPDATEDDATETIME"), now);
    }
    if (r)
        r = u.post();
    if (r)
        r = u.applyUpdates();
    if (!r) {
        // Nothing was written: the list goes back to what the database holds.
        u.cancel();
        // Drops updates cached but not applied as well as the unposted row.
        u.cancelUpdates();
        m_prompter.error(QStringLiteral("The account was not saved.\n\n%1").arg(r.message()));
        return false;
    }
    // The ID is read before search closes and reopens the dataset. After the search, locate makes
    // the saved account current again. True is returned even if the search fails, because the
    // account was already written.
    const QVariant id = u.value(QStringLiteral("ID"));
    if (search(searchText))
        u.locate(QStringLiteral("ID"), id);
    return true;
}

} // namespace kiv
