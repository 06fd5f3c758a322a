#pragma once

#include "startup.h"
#include "windows.h"

#include <memory>

namespace kiv {

class DataModule;
class Prompter;
class PrintAction;
class UnpostOperation;

// The program's objects: the data module and every window, created once, hidden, in the fixed
// order, and reachable through windows().
class App {
public:
    App(Prompter &prompter, const StartupPaths &paths);
    ~App();
    App(const App &) = delete;
    App &operator=(const App &) = delete;

    const Windows &windows() const { return m_windows; }
    DataModule &dm() { return *m_dm; }

private:
    void wireSummaryWindow(Prompter &prompter);
    void exportCf4s(Prompter &prompter);
    void exportEcf4s(Prompter &prompter);

    std::unique_ptr<DataModule> m_dm;
    Windows m_windows;
    std::unique_ptr<UnpostOperation> m_unpost;
    std::unique_ptr<PrintAction> m_print;
};

} // namespace kiv
