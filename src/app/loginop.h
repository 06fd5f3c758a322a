#pragma once

#include <QString>

namespace kiv {

class DataModule;
class Prompter;
class Session;

// Signing in against USERADMIN and changing one's own password. Every value reaches SQL bound.
class LoginOperation {
public:
    LoginOperation(DataModule &dm, Session &session, Prompter &prompter);

    // Signs in with an active account (CANCELLED 'N'). On success fills the session, the data
    // module's pharmacyLoc and postCF4 flags and the signed-in marker in tb_TempID. pharmacyLoc is
    // false after every attempt that does not succeed. On failure the user has been told why.
    bool login(const QString &userName, const QString &password);

    // The check before a password change: the pair matches a USERADMIN row, cancelled or not.
    // Leaves qry_User on that row. Tells the user when it does not match.
    bool checkPasswordOwner(const QString &userName, const QString &password);

    // Writes a new password to the row found by checkPasswordOwner and reports the outcome; the
    // success message comes only after the write succeeded. A password longer than the column
    // is refused and nothing is written.
    bool changePassword(const QString &newPassword);

    // Width of the password column (and of the login name).
    static int passwordMaxLength();
    static int loginNameMaxLength();

    static QString signInFailedText();
    static QString ownerNotValidText();
    static QString passwordChangedText();

private:
    DataModule &m_dm;
    Session &m_session;
    Prompter &m_prompter;
    bool m_ownerChecked = false;
};

} // namespace kiv
