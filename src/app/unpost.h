#pragma once

#include <QString>
#include <functional>

namespace kiv {

class DataModule;
class Prompter;
class Session;

// Returns a posted clinical summary to draft: the summary row (qry_RFA) and the hospital record's
// posting copy (qry_PatRec) are written in one transaction, so that either both change or
// neither does. Only a user with the posting right (UNPOSTKIV) may do it; the operation checks
// that itself.
class UnpostOperation {
public:
    UnpostOperation(DataModule &dm, Session &session, Prompter &prompter);

    // Asks for the remarks under the given title. Returns true with the remarks when the user
    // chose "Unpost", false when the dialog was closed any other way.
    using RemarksAsker = std::function<bool(const QString &title, QString *remarks)>;
    void setRemarksAsker(RemarksAsker asker) { m_ask = std::move(asker); }
    // Runs after a successful unposting (the patient list re-reads itself there).
    void setAfterUnpost(std::function<void()> hook) { m_after = std::move(hook); }

    // Unposts the clinical summary of the admission with this hospital record ID. True when it
    // was unposted; otherwise the user has been told why (or closed the dialog) and nothing
    // in the database has changed.
    bool unpost(qint64 hospitalRecordId);

    // "(" + admission type + ") " + ID + "-" + last name + ", " + first name + " " + middle name.
    static QString remarksTitle(const QString &admissionType, qint64 id, const QString &lastName,
                                const QString &firstName, const QString &middleName);
    // Characters the remarks column holds.
    static int remarksMaxLength();

    static QString noRightText();
    static QString stillUnpostedText();
    static QString emptyRemarksText();
    static QString tooLongText(int actual);
    static QString unpostedText();
    static QString failedText(const QString &reason);

private:
    QString titleFor(qint64 hospitalRecordId);

    DataModule &m_dm;
    Session &m_session;
    Prompter &m_prompter;
    RemarksAsker m_ask;
    std::function<void()> m_after;
};

} // namespace kiv
