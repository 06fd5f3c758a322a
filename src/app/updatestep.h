#pragma once

#include <QString>
#include <functional>

namespace kiv {

class Prompter;

// The update step (`SysUpdate`): asks first; closes this copy's open work in order; starts the
// updater with the single parameter "2"; asks the user's other copies on this workstation to
// close; ends the program. When the updater cannot be started the user is told and the program
// keeps running.
class UpdateStep {
public:
    explicit UpdateStep(Prompter &prompter) : m_prompter(prompter) {}

    // The updater as config.txt names it ("updater:"); a relative path is taken from the folder
    // of the program's executable; empty: "Updater" (Windows "Updater.exe") in that folder.
    void setUpdater(const QString &configured) { m_updater = configured; }
    QString updaterPath() const;

    // Closes this copy's open work in order; false when the user chose to stay (Cancel).
    std::function<bool()> closeInOrder;
    // Asks the other copies to close (the local channel).
    std::function<void()> askOthersToClose;
    // Ends the program.
    std::function<void()> quit;

    // True when the program is ending.
    bool run();

    static QString confirmationText();
    static QString notStartedText(const QString &program, const QString &why);

private:
    Prompter &m_prompter;
    QString m_updater;
};

} // namespace kiv
