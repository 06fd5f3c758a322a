#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

namespace kiv {

// The local channel between the copies of the program that one user runs on one workstation.
// Each copy listens on a local socket that only its user may open, and notes the socket's name
// in a folder of that user's own on this workstation (the runtime folder). Asking the others to
// close writes "close" to each noted socket; every copy then closes in order as its own user
// answers (unsaved entries are asked about, record holders are released). No copy is killed,
// and another user's copies are never reached: they note theirs in their own folder.
class InstanceChannel : public QObject {
    Q_OBJECT
public:
    // `registryDir` empty: the user's runtime folder.
    explicit InstanceChannel(const QString &registryDir = QString(), QObject *parent = nullptr);
    ~InstanceChannel() override;

    // Starts listening and notes this copy; false (and a log line) when that fails.
    bool listen();
    bool isListening() const;
    QString serverName() const;

    // A close request from another copy; runs from the event loop.
    std::function<void()> onCloseRequest;

    // Asks every other listening copy to close; returns how many were asked. Notes of copies that
    // no longer listen are removed. Each connection waits at most `waitMs`.
    int askOthersToClose(int waitMs = 1000);

    static QString standardRegistryDir();

private:
    QString notePath() const;

    QString m_dir;
    QLocalServer *m_server = nullptr;
};

} // namespace kiv
