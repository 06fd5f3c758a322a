#pragma once

#include "session.h"
#include "startup.h"

#include <QBrush>
#include <QDateTime>
#include <QMainWindow>
#include <functional>

class QAction;
class QLabel;
class QTimer;

namespace kiv {

class DataModule;
class Prompter;
struct Windows;

// The main window. Its first showing runs the start-up (configuration, connection, hospital
// record, titles, sign-in, default period); its menus lead to log off, exit, user administration
// and the system update. The centre belongs to the patient list.
class Tf_Main : public QMainWindow {
    Q_OBJECT
public:
    Tf_Main(DataModule &dm, Prompter &prompter, const StartupPaths &paths, QWidget *parent = nullptr);

    // The other single instances, once they exist.
    void setWindows(const Windows *windows) { m_windows = windows; }

    // How the program ends (exit code); QCoreApplication::exit unless a test replaces it.
    using QuitHook = std::function<void(int)>;
    void setQuitHook(QuitHook hook) { m_quit = std::move(hook); }

    Session &session() { return m_session; }
    QString username() const { return m_session.username(); }
    qint64 userid() const { return m_session.userid(); }

    // Start-up on first showing; runs once. Ends the program when the database cannot be used
    // or nobody signs in.
    void FormShow();
    // Shows the login dialog modally; false when it closed without a sign-in (the program is
    // ending then).
    bool showLogin();

    // Menu handlers.
    void Logoff1Click();
    void ExitApplication1Click();
    void Users1Click();
    void SystemUpdate1Click();

    // Members the other parts of the program read and write.
    QBrush AGreenStyle;   // posted rows
    QBrush AYellowStyle;  // draft rows
    int hospid = 0;       // hospital record ID of the admission last opened
    QDateTime dateUpdated;
    QString buildStamp;
    QString bugsfixed;
    QString updatelogs;
    QDateTime exactDate;
    QDateTime d1;         // the remembered period of the patient list
    QDateTime d2;

    QAction *Logoff1;
    QAction *ExitApplication1;
    QAction *Users1;
    QAction *SystemUpdate1;
    QAction *Unpost1;     // for the patient list's context menu
    QLabel *statusPanel1; // the database in use
    QLabel *statusPanel2; // "User : " and the signed-in user's name
    QTimer *tmr_Update;
    QWidget *patientListArea; // the patient list goes here

signals:
    // Start-up is complete: a user is signed in and the default period is set. The patient list
    // selects its first filter entry and "Admitted" and runs its first search from here.
    void started();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showSignedInUser();
    void quit(int code);

    DataModule &m_dm;
    Prompter &m_prompter;
    StartupPaths m_paths;
    Session m_session;
    const Windows *m_windows = nullptr;
    QuitHook m_quit;
    bool m_formShown = false;
    bool m_ending = false;
};

} // namespace kiv
