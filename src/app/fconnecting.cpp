/*
 * Shows the Connecting window while a worker thread tries the database connection. Meanwhile the
 * user-interface thread waits in a local event loop until the trial ends or Cancel is pressed. The
 * worker hands back its result by posting a function to the application object; that function
 * fills the shared Trial and quits the loop. Each worker thread is kept in a global list under a
 * mutex and joined when the application object is destroyed, so a cancelled trial can outlive
 * reachServer but not the program.
 */
#include "fconnecting.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kiv {

Tf_Connecting::Tf_Connecting(const QString &server, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tf_Connecting"));
    setWindowTitle(QStringLiteral("KIV"));
    setWindowModality(Qt::ApplicationModal);
    lblConnecting = new QLabel(captionText(server), this);
    lblConnecting->setObjectName(QStringLiteral("lblConnecting"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblConnecting);
    layout->addLayout(buttons);
    setMinimumWidth(320);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

namespace {

// What a trial and the window share. The window's side is touched only on the user-interface
// thread: the trial hands its result over through the event loop.
struct Trial {
    // Cleared once the loop has returned, so a result arriving after Cancel finds no loop to quit.
    QEventLoop *loop = nullptr;
    bool done = false;
    Result why;
};

std::mutex trialsMutex;
std::vector<std::thread> trials;

} // namespace

void waitForServerTrials()
{
    std::vector<std::thread> running;
    {
        std::lock_guard<std::mutex> lock(trialsMutex);
        // Threads are taken out under the lock and joined outside it, so no join holds the mutex.
        running.swap(trials);
    }
    for (std::thread &t : running)
        if (t.joinable())
            t.join();
}

ServerReach reachServer(const ConnectionSettings &settings, QWidget *parent,
                        const std::function<void(Tf_Connecting &)> &shown)
{
    // Registered once, on the first call.
    static const bool registered = [] {
        qAddPostRoutine(waitForServerTrials);
        return true;
    }();
    Q_UNUSED(registered);

    ServerReach out;
    QElapsedTimer clock;
    clock.start();
    // Shared with the worker's functions, so the Trial outlives this call when a cancelled trial
    // reports late.
    auto trial = std::make_shared<Trial>();
    QEventLoop loop;
    trial->loop = &loop;

    Tf_Connecting window(settings.server, parent);
    bool cancelled = false;
    QObject::connect(&window, &QDialog::rejected, &loop, [&] {
        cancelled = true;
        loop.quit();
    });
    {
        std::lock_guard<std::mutex> lock(trialsMutex);
        // The lambda holds its own copy of the settings, since the worker may run after the
        // caller's settings are gone.
        trials.emplace_back([trial, settings] {
            const Result r = Database::probe(settings);
            QCoreApplication *app = QCoreApplication::instance();
            // Once the application is gone, there is no event loop to report to.
            if (!app)
                return;
            QMetaObject::invokeMethod(
                app,
                [trial, r] {
                    trial->done = true;
                    trial->why = r;
                    if (trial->loop)
                        trial->loop->quit();
                },
                Qt::QueuedConnection);
        });
    }
    window.show();
    if (shown)
        QMetaObject::invokeMethod(&window, [&] { shown(window); }, Qt::QueuedConnection);
    loop.exec();
    trial->loop = nullptr;
    window.hide();

    out.elapsedMs = clock.elapsed();
    // A result that arrived before Cancel was handled is still used.
    if (cancelled && !trial->done) {
        out.status = ServerReach::Cancelled;
        return out;
    }
    out.why = trial->why;
    out.status = trial->why ? ServerReach::Reached : ServerReach::Failed;
    return out;
}

} // namespace kiv
