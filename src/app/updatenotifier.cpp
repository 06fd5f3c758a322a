/*
 * Checks a web service for a newer build and announces one in the notification area. A check is a
 * chain of up to three GETs: the date comes first, and only a date newer than the running build
 * leads on to the bug-fix notes and then the what's-new notes. Each request has a transfer
 * time-out, a whole-request deadline timer and a byte cap. abortReply cuts a reply short, and
 * replied turns each ending into the next request, a failure or an outcome. finish passes the
 * outcome to every caller that joined the check.
 */
#include "updatenotifier.h"

#include "datetext.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>

namespace kiv {

Q_LOGGING_CATEGORY(lcUpdate, "kiv.update")

namespace {

// Step values follow declaration order: Date is 0, BugFixes is 1 and WhatsNew is 2, which falls to
// the default path.
const char *pathOf(int step)
{
    switch (step) {
    case 0:
        return "/KIV/index.php?id=2";
    case 1:
        return "/KIV/bugsfix.php?id=2";
    default:
        return "/KIV/updates.php?id=2";
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------

TrayBalloon::TrayBalloon(QObject *parent) : QObject(parent), TrayIcon1(new QSystemTrayIcon(this))
{
    TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));
    QIcon icon = QApplication::windowIcon();
    // Without an application icon, a standard style icon is used so the tray icon is not blank.
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(QStyle::SP_BrowserReload);
    TrayIcon1->setIcon(icon);
    TrayIcon1->setToolTip(UpdateNotifier::balloonTitle());
    // The icon stays hidden until showBalloon first shows it.
    TrayIcon1->hide();
    connect(TrayIcon1, &QSystemTrayIcon::messageClicked, this, [this] {
        if (clicked)
            clicked();
    });
    // A click on the icon itself leads to the same notes as the balloon.
    connect(TrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger && clicked)
            clicked();
    });
}

void TrayBalloon::showBalloon(const QString &title, const QString &text)
{
    // With no notification area, the text goes to the log only and the icon stays hidden.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        qCInfo(lcUpdate) << "no notification area on this desktop; not shown:" << text;
        return;
    }
    TrayIcon1->show();
    TrayIcon1->showMessage(title, text, QSystemTrayIcon::Information);
}

// ---------------------------------------------------------------------------------------------

UpdateNotifier::UpdateNotifier(const UpdateNotes &notes, QObject *parent)
    : QObject(parent), m_notes(notes), m_net(new QNetworkAccessManager(this)), m_deadline(new QTimer(this))
{
    // One deadline per request; request() restarts it and replied() stops it.
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this] {
        abortReply(QStringLiteral("no complete answer within %1 ms").arg(m_deadlineMs));
    });
}

void UpdateNotifier::setServiceUrl(const QString &base)
{
    QString b = base.trimmed();
    // Trailing slashes are dropped because each path starts with one, so a base ending in "//"
    // loses both.
    while (b.endsWith(QLatin1Char('/')))
        b.chop(1);
    m_base = b.isEmpty() ? QUrl() : QUrl(b, QUrl::StrictMode);
    // An invalid address, one with no host, or a scheme other than http or https leaves m_base
    // empty, so configured() is false.
    if (!b.isEmpty() && (!m_base.isValid() || m_base.host().isEmpty()
                         || (m_base.scheme() != QLatin1String("http") && m_base.scheme() != QLatin1String("https")))) {
        qCWarning(lcUpdate).noquote() << "config.txt: \"update:\" is not an http address; no version checks:"
                                      << m_base.toDisplayString(QUrl::RemoveUserInfo);
        m_base = QUrl();
    }
    // Removing the user info from the stored address also means requests are sent without it.
    m_base.setUserInfo(QString()); // the log never shows a name or password given there
}

QString UpdateNotifier::balloonTitle()
{
    return QStringLiteral("KIV CF4 Template");
}

QString UpdateNotifier::balloonText(const QDateTime &exactDate)
{
    return QStringLiteral("New Update is Available as of ")
           + displayDateTime(exactDate);
}

QDateTime UpdateNotifier::parseServerDate(const QString &text)
{
    const QString t = text.trimmed();
    // The form with seconds is tried first; a date without seconds parses with the second form.
    for (const QString &format : {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd HH:mm")}) {
        const QDateTime d = QDateTime::fromString(t, format);
        if (d.isValid())
            return d;
    }
    return QDateTime();
}

void UpdateNotifier::check(std::function<void(Outcome)> done)
{
    // The callback is queued before the busy test, so a caller arriving mid-check is told the same
    // outcome.
    if (done)
        m_waiting << std::move(done);
    if (m_reply)
        return; // joins the check under way
    if (!configured()) {
        qCDebug(lcUpdate) << "no version service configured; no check";
        // Unconfigured, the waiting callbacks run at once, inside this call.
        finish(NotConfigured);
        return;
    }
    m_lastFailure.clear();
    request(Date);
}

void UpdateNotifier::request(Step step)
{
    m_step = step;
    // Plain concatenation works because setServiceUrl removed the base's trailing slashes.
    QUrl url(m_base.toString() + QLatin1String(pathOf(step)));
    QNetworkRequest req(url);
    req.setRawHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    // If no data arrives for m_timeoutMs the transfer is aborted, which replied() reports as a
    // time-out.
    req.setTransferTimeout(m_timeoutMs);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // A redirect ends the check: the program talks only to the address config.txt names.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Cleared for each request, so abortReply can act again on this one.
    m_abortReason.clear();
    m_reply = m_net->get(req);
    // The answer is held in memory only up to its cap (and one network read beyond).
    const qint64 cap = step == Date ? maxDateBytes : maxNotesBytes;
    connect(m_reply, &QNetworkReply::finished, this, &UpdateNotifier::replied);
    auto tooLong = [this, cap](qint64 bytes) {
        if (bytes > cap)
            abortReply(QStringLiteral("the answer is longer than %1 bytes").arg(cap));
    };
    // The declared length is checked as soon as headers arrive; a missing header reads as 0 and
    // passes.
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this, tooLong] {
        if (m_reply)
            tooLong(m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    // Nothing is read before the reply finishes, so bytesAvailable is the whole body so far. For
    // the date, a 65th buffered byte aborts.
    connect(m_reply, &QNetworkReply::readyRead, this, [this, tooLong] {
        if (m_reply)
            tooLong(m_reply->bytesAvailable());
    });
    // Restarted for each request, so each of the three gets its own full deadline.
    m_deadline->start(m_deadlineMs);
}

void UpdateNotifier::abortReply(const QString &reason)
{
    // Only the first reason counts, so a deadline firing after a size abort changes nothing.
    if (!m_reply || !m_abortReason.isEmpty())
        return;
    m_abortReason = reason;
    m_reply->abort(); // finishes the reply: replied() tells the reason
}

void UpdateNotifier::replied()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    // Deleted later because this runs inside the reply's own signal. m_reply is cleared first, so
    // request() can start the next step.
    reply->deleteLater();
    m_reply = nullptr;
    m_deadline->stop();
    const QString where = QString::fromLatin1(pathOf(m_step));
    // An abort of ours takes precedence, since the abort itself also sets an error on the reply.
    if (!m_abortReason.isEmpty()) {
        fail(QStringLiteral("%1: %2").arg(where, m_abortReason));
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Manual redirect policy leaves 3xx replies here. The target is resolved against the request
    // URL and shown without user info or query.
    if (status >= 300 && status <= 399) {
        const QUrl to = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        fail(QStringLiteral("%1: the service sends the request elsewhere (HTTP status %2 to %3); redirects are "
                            "not followed")
                 .arg(where)
                 .arg(status)
                 .arg(reply->url().resolved(to).toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)));
        return;
    }
    // Status 0 means no HTTP answer at all; the error check below handles that case.
    if (status != 0 && (status < 200 || status > 299)) {
        fail(QStringLiteral("%1: HTTP status %2").arg(where).arg(status));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        // OperationCanceledError counts as a time-out because our own aborts were already handled
        // above.
        const bool timedOut = reply->error() == QNetworkReply::OperationCanceledError
                              || reply->error() == QNetworkReply::TimeoutError;
        fail(timedOut ? QStringLiteral("%1: no answer within %2 ms").arg(where).arg(m_timeoutMs)
                      : QStringLiteral("%1: %2").arg(where, reply->errorString()));
        return;
    }
    const qint64 cap = m_step == Date ? maxDateBytes : maxNotesBytes;
    // Reading one byte past the cap shows an over-long body: a 65-byte date answer gives size 65,
    // which is more than 64.
    const QByteArray body = reply->read(cap + 1);
    if (body.size() > cap || reply->bytesAvailable() > 0) {
        fail(QStringLiteral("%1: the answer is longer than %2 bytes").arg(where).arg(cap));
        return;
    }
    const QString text = QString::fromUtf8(body);
    switch (m_step) {
    case Date: {
        const QDateTime date = parseServerDate(text);
        if (!date.isValid()) {
            // Only 40 characters of the answer are quoted, whitespace collapsed.
            fail(QStringLiteral("%1: the answer is not a date in the form yyyy-MM-dd HH:mm:ss: \"%2\"")
                     .arg(where, text.left(40).simplified()));
            return;
        }
        // A build date far ahead is a fault of the service (or a trap), never a build to announce.
        const QDateTime latest = QDateTime::currentDateTime().addYears(1);
        if (date > latest) {
            fail(QStringLiteral("%1: the date %2 is more than a year ahead of this workstation's clock; refused")
                     .arg(where, date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
            return;
        }
        *m_notes.exactDate = date;
        // A date equal to the running build's is no update.
        if (!(date > *m_notes.dateUpdated)) {
            qCDebug(lcUpdate) << "no newer build; the service's date is" << date;
            finish(NoUpdate);
            return;
        }
        request(BugFixes);
        return;
    }
    case BugFixes:
        *m_notes.bugsfixed = text;
        request(WhatsNew);
        return;
    case WhatsNew:
        *m_notes.updatelogs = text;
        if (m_balloon)
            m_balloon->showBalloon(balloonTitle(), balloonText(*m_notes.exactDate));
        qCInfo(lcUpdate) << "a newer build is available:" << *m_notes.exactDate;
        finish(UpdateFound);
        return;
    }
}

void UpdateNotifier::fail(const QString &reason)
{
    m_lastFailure = reason;
    qCWarning(lcUpdate).noquote() << "version check failed:" << reason;
    finish(Failed);
}

void UpdateNotifier::finish(Outcome outcome)
{
    // The list is emptied before the calls, so a callback that starts a new check is not called
    // again for this outcome.
    const auto waiting = std::exchange(m_waiting, {});
    for (const auto &done : waiting)
        done(outcome);
}

} // namespace kiv
