#pragma once

#include "database.h"
#include "result.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

namespace kiv {

// The "Connecting to SERVER…" window: shown while start-up finds out whether the database server
// answers, with a Cancel button that ends the wait.
class Tf_Connecting : public QDialog {
    Q_OBJECT
public:
    explicit Tf_Connecting(const QString &server, QWidget *parent = nullptr);

    static QString captionText(const QString &server)
    {
        return QStringLiteral("Connecting to %1\u2026").arg(server);
    }

    QLabel *lblConnecting = nullptr;
    QPushButton *btnCancel = nullptr;
};

// Whether the server of a connection can be reached, found out off the user-interface thread.
struct ServerReach {
    enum Status {
        Reached,   // the server answered and took the sign-in
        Failed,    // it refused, or did not answer within the connect time-out
        Cancelled, // the user pressed Cancel first
    };
    Status status = Failed;
    Result why;          // Failed: the driver's reason
    qint64 elapsedMs = 0;
};

// Opens a trial connection with `settings` on a worker thread (Database::probe, bounded by
// Database::ConnectTimeoutSeconds) while Tf_Connecting shows, application-modal, over `parent`;
// the user-interface thread keeps running its event loop meanwhile, so every window paints. Returns
// when the trial ends or Cancel is pressed; a cancelled trial finishes on its own in the background
// (within the time-out; the program's end waits for it). `shown`, when given, is called once the
// window is on screen (tests).
ServerReach reachServer(const ConnectionSettings &settings, QWidget *parent,
                        const std::function<void(Tf_Connecting &)> &shown = {});

// Trials still running (a cancelled one), waited for before the program ends.
void waitForServerTrials();

} // namespace kiv
