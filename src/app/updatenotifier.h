#pragma once

#include <QDateTime>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QTimer;

class QSystemTrayIcon;

namespace kiv {

Q_DECLARE_LOGGING_CATEGORY(lcUpdate)

// Where the notifier announces a new build: the notification-area icon `TrayIcon1` and its
// balloon. Tests put a recorder in its place (there is no notification area under offscreen).
class UpdateBalloon {
public:
    virtual ~UpdateBalloon() = default;
    // Makes the icon visible and shows the balloon (information kind).
    virtual void showBalloon(const QString &title, const QString &text) = 0;
    // Run on a click on the balloon (set by the owner).
    std::function<void()> clicked;
};

// The notification-area icon of the program: hidden until the first announcement, then visible
// until the program ends. Where the desktop has no notification area, the announcement is
// written to the log and the notes stay reachable through "System Update".
class TrayBalloon : public QObject, public UpdateBalloon {
    Q_OBJECT
public:
    explicit TrayBalloon(QObject *parent = nullptr);
    void showBalloon(const QString &title, const QString &text) override;
    QSystemTrayIcon *TrayIcon1;
};

// The notes the check fills (the main window's members of the same names).
struct UpdateNotes {
    QDateTime *dateUpdated; // the build date of the running program
    QDateTime *exactDate;   // the version service's date; invalid until a check reads one
    QString *bugsfixed;
    QString *updatelogs;
};

// The version check. The service answers three plain-text GET requests under its base address:
//   /KIV/index.php?id=2    the date of the newest build, "yyyy-MM-dd HH:mm:ss" (or without the
//                          seconds), local time of the hospital, blanks around it ignored
//   /KIV/bugsfix.php?id=2  the bug-fix notes
//   /KIV/updates.php?id=2  the what's-new notes
// The requests run asynchronously: the windows keep working while they wait. Each request gives
// up after `timeoutMs` without data, and after `deadlineMs` in all however slowly data trickles
// in. An answer longer than its cap (a date line is short; the notes at most about a megabyte) is
// cut off and the check fails; a redirect is never followed; a date more than a year ahead of this
// workstation's clock is refused. Every failure ends the check silently for the user and is
// written to the log (category kiv.update) with its reason.
class UpdateNotifier : public QObject {
    Q_OBJECT
public:
    enum Outcome { NotConfigured, Failed, NoUpdate, UpdateFound };
    static constexpr int defaultTimeoutMs = 15000;
    static constexpr int defaultDeadlineMs = 15000;
    static constexpr qint64 maxDateBytes = 64;
    static constexpr qint64 maxNotesBytes = 1024 * 1024;

    UpdateNotifier(const UpdateNotes &notes, QObject *parent = nullptr);

    // The service's base address; empty: no service (the check does nothing).
    void setServiceUrl(const QString &base);
    bool configured() const { return m_base.isValid() && !m_base.isEmpty(); }
    void setTimeout(int ms) { m_timeoutMs = ms; }
    int timeout() const { return m_timeoutMs; }
    // The most one request may take in all (ms).
    void setDeadline(int ms) { m_deadlineMs = ms; }
    int deadline() const { return m_deadlineMs; }
    void setBalloon(UpdateBalloon *balloon) { m_balloon = balloon; }

    // Starts a check (`tmr_UpdateTimer`); while one runs, a second request joins it. `done` is
    // called once the check has ended, with its outcome.
    void check(std::function<void(Outcome)> done = {});
    bool isChecking() const { return m_reply != nullptr; }
    // Why the last check ended without an answer (for the log and tests; no secrets).
    const QString &lastFailure() const { return m_lastFailure; }

    // Texts of the announcement.
    static QString balloonTitle();
    static QString balloonText(const QDateTime &exactDate);
    // The service's date as the agreed format reads it; invalid otherwise.
    static QDateTime parseServerDate(const QString &text);

private:
    enum Step { Date, BugFixes, WhatsNew };
    void request(Step step);
    void replied();
    void abortReply(const QString &reason);
    void finish(Outcome outcome);
    void fail(const QString &reason);

    UpdateNotes m_notes;
    QUrl m_base;
    int m_timeoutMs = defaultTimeoutMs;
    int m_deadlineMs = defaultDeadlineMs;
    QNetworkAccessManager *m_net;
    QTimer *m_deadline;
    QString m_abortReason; // why the reply under way was cut off
    UpdateBalloon *m_balloon = nullptr;
    QPointer<QNetworkReply> m_reply;
    Step m_step = Date;
    QString m_lastFailure;
    QList<std::function<void(Outcome)>> m_waiting;
};

} // namespace kiv
