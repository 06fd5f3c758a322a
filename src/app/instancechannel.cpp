/*
 * Lets the copies of the program run by one user on one host ask each other to close. listen()
 * opens a local server under a fresh random name and writes that name into a note file in the
 * registry folder. askOthersToClose() reads every other note for this host, connects to each name
 * and sends one "close" line. On receiving it, a copy runs onCloseRequest later from its event
 * loop. A listening copy deletes its note in its destructor. Notes whose socket no longer connects
 * are deleted by the copy that asks.
 */
#include "instancechannel.h"
#include "safefile.h"

#include "updatenotifier.h" // the log category

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUuid>

namespace kiv {

namespace {

// Matched against the whole line read, newline included, since readLine keeps the newline.
const QByteArray kClose = QByteArrayLiteral("close\n");

// Anything other than letters, digits, "_", "." or "-" becomes "_", so the name is usable both in
// a file name and in the entry-list pattern. For example, "ward 3" becomes "ward_3", and an empty
// host name becomes "host".
QString hostTag()
{
    QString host = QSysInfo::machineHostName();
    host.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    return host.isEmpty() ? QStringLiteral("host") : host;
}

} // namespace

InstanceChannel::InstanceChannel(const QString &registryDir, QObject *parent)
    : QObject(parent), m_dir(registryDir)
{
}

InstanceChannel::~InstanceChannel()
{
    if (isListening())
        QFile::remove(notePath());
}

QString InstanceChannel::standardRegistryDir()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
        .filePath(QStringLiteral("kiv-instances"));
}

// The note is named host, process id, then this object's address in hex, for example
// "ward_3-4120-55d0c8a2b0". The address keeps two channels in one process apart.
QString InstanceChannel::notePath() const
{
    return QDir(m_dir).filePath(hostTag() + QLatin1Char('-') + QString::number(QCoreApplication::applicationPid())
                                + QLatin1Char('-') + QString::number(quintptr(this), 16));
}

bool InstanceChannel::isListening() const
{
    return m_server && m_server->isListening();
}

QString InstanceChannel::serverName() const
{
    return m_server ? m_server->serverName() : QString();
}

// Calling listen() again once listening does nothing more.
bool InstanceChannel::listen()
{
    if (isListening())
        return true;
    if (m_dir.isEmpty())
        m_dir = standardRegistryDir();
    if (!QDir().mkpath(m_dir)) {
        qCWarning(lcUpdate).noquote() << "the folder" << m_dir << "cannot be made; other copies cannot ask this one to close";
        return false;
    }
    // The socket's name says whose it is (hashed) and is new for each copy.
    const QByteArray who = QCryptographicHash::hash(m_dir.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    const QString name = QStringLiteral("kiv-%1-%2").arg(QString::fromLatin1(who),
                                                          QUuid::createUuid().toString(QUuid::Id128).left(16));
    m_server = new QLocalServer(this);
    // UserAccessOption limits the socket to the user who created it.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name)) {
        qCWarning(lcUpdate).noquote() << "the local channel cannot listen:" << m_server->errorString();
        // The failed server is deleted and the pointer reset, so isListening() stays false and a
        // later listen() can try again.
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // Takes every pending connection, not just one, since one newConnection signal can stand
        // for several.
        while (QLocalSocket *s = m_server->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                // A partial line stays buffered until a later readyRead completes it. Only the
                // first line of each connection is read before it is dropped.
                if (!s->canReadLine())
                    return;
                const QByteArray line = s->readLine();
                s->disconnectFromServer();
                if (line == kClose && onCloseRequest) {
                    qCInfo(lcUpdate) << "another copy of the program asks this one to close for the update";
                    // Queued, so the handler runs after this socket slot has returned.
                    // onCloseRequest is checked again because it may have been cleared in the
                    // meantime.
                    QMetaObject::invokeMethod(this, [this] {
                        if (onCloseRequest)
                            onCloseRequest();
                    }, Qt::QueuedConnection);
                }
            });
        }
    });
    // The note holds the server's full name, which is what connectToServer needs. An error text
    // that is not empty means the write failed.
    if (const QString error = writeFileSafely(notePath(), m_server->fullServerName().toUtf8()); !error.isEmpty()) {
        qCWarning(lcUpdate).noquote() << error;
        return false;
    }
    QFile::setPermissions(notePath(), QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

int InstanceChannel::askOthersToClose(int waitMs)
{
    // Works without listen(). The folder is resolved the same way, so both sides look in the same
    // place.
    if (m_dir.isEmpty())
        m_dir = standardRegistryDir();
    const QDir dir(m_dir);
    const QString own = QFileInfo(notePath()).fileName();
    int asked = 0;
    // Only notes that start with this host's tag are considered, and this object's own note is
    // skipped by its file name.
    for (const QString &entry : dir.entryList({hostTag() + QStringLiteral("-*")}, QDir::Files)) {
        if (entry == own)
            continue;
        QFile note(dir.filePath(entry));
        // A note that cannot be opened is skipped and left in place.
        if (!note.open(QIODevice::ReadOnly))
            continue;
        const QString name = QString::fromUtf8(note.readAll()).trimmed();
        note.close();
        QLocalSocket socket;
        socket.connectToServer(name);
        if (!socket.waitForConnected(waitMs)) {
            // That copy has ended without removing its note.
            QFile::remove(note.fileName());
            continue;
        }
        socket.write(kClose);
        // A copy is counted once its "close" line is written within waitMs. Whether that copy then
        // closes is not checked.
        if (socket.waitForBytesWritten(waitMs)) {
            ++asked;
        } else {
            qCWarning(lcUpdate).noquote() << "a copy of the program could not be asked to close:" << socket.errorString();
        }
        socket.disconnectFromServer();
    }
    qCInfo(lcUpdate) << asked << "other copies of the program asked to close";
    return asked;
}

} // namespace kiv
