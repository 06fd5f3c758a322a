#pragma once

#include <QString>
#include <functional>

namespace kiv {

class DataModule;
class Dataset;
class Prompter;
class Session;

// User administration over qry_User: listing and searching the active accounts, adding and
// editing one through the credentials dialog. Every action checks the signed-in user's
// administrator right itself, whatever enabled the menu entry that led here.
class UsersOperation {
public:
    UsersOperation(DataModule &dm, Session &session, Prompter &prompter);

    // True when the signed-in user may administer accounts; otherwise tells the user so.
    bool mayAdminister();

    // Opening the users window: every active account (first row current) and the physicians
    // for the look-up. False when refused or when a query fails (the user has been told).
    bool open();

    // Re-reads the active accounts whose NAME contains `text`; a '%' or '_' typed acts as a
    // wildcard. The text is bound, never part of the SQL.
    bool search(const QString &text);
    static QString likePattern(const QString &text);

    // Shows the credentials of the current row of qry_User (insert or edit state) and returns
    // true when the user saved, false when the dialog was closed otherwise.
    using Editor = std::function<bool()>;

    // Appends an account, lets `editor` fill it, and writes it with its creator and the server's
    // time; then re-runs the search for `searchText` and makes the new account current. A
    // refused or closed dialog writes nothing. True when the account was written.
    bool add(const Editor &editor, const QString &searchText = QString());
    // Same for the current account, stamped with its last editor and the server's time.
    bool edit(const Editor &editor, const QString &searchText = QString());

    // Checks the account being added or edited before it is written: text that does not fit its
    // column, an empty sign-in name, an empty password of a new account, and a sign-in name that
    // another active account already has. Tells the user what is wrong, naming the field; the
    // row stays as typed.
    bool validate();

    // Widths of the columns the credentials dialog edits.
    static int loginNameMaxLength();
    static int passwordMaxLength();
    static int nameMaxLength();

    static QString notAdministratorText();
    static QString duplicateLoginText(const QString &loginName);
    static QString tooLongText(const QString &label, int max, int actual);
    static QString emptyFieldText(const QString &label);

private:
    bool finish(bool adding, const QString &searchText);
    bool loginNameTaken(const QString &loginName, const QVariant &ownId, bool *ok);
    Dataset &users();

    DataModule &m_dm;
    Session &m_session;
    Prompter &m_prompter;
    QString m_loginBefore;      // sign-in name of the account being edited, as it was read
    bool m_knowLoginBefore = false;
};

} // namespace kiv
