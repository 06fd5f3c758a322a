#pragma once

#include "fconnecting.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace kiv {

class DataModule;
class Prompter;

// Where start-up looks for its files.
struct StartupPaths {
    QString workDir;      // config.txt lives here; relative SQLite paths and forms/ are taken from it
    QString defaultsFile; // the installation's defaults
    QStringList sought;   // where config.txt was sought (empty: workDir alone)

    // The folder of the first config.txt found (ConfigLocations; the current directory when there is
    // none), and kiv-defaults.conf beside the executable, or else in the installation's folder.
    static StartupPaths standard();
    QString configFile() const;
    // The folders config.txt is sought in, for messages.
    QString soughtText() const;
};

// The patient list's remembered period.
struct Period {
    QDateTime start;
    QDateTime end;
};

// The default period for a given moment: from the first day of the month that contains the
// moment 2160 hours (90 days) earlier, to the last moment (23:59:59.999) of the current month.
Period defaultPeriod(const QDateTime &now);

// The start-up steps that touch the database: configuration, connection, the hospital's record.
// Each step tells the user what went wrong (never showing the database password) and returns
// false; the program then ends.
class StartupOp {
public:
    StartupOp(DataModule &dm, Prompter &prompter);

    // Finds out whether a database server answers before the connection is opened on this thread
    // (the window shows "Connecting to SERVER…" meanwhile). Unset, the connection is opened
    // directly (bounded by the connect time-out all the same).
    std::function<ServerReach(const ConnectionSettings &)> reachServer;

    // Reads the defaults file and config.txt and opens the data module's connection. A server that
    // cannot be reached is told and ends the program; a wait cancelled by the user ends it quietly.
    bool connect(const StartupPaths &paths);
    // Loads the hospital's own record (SYS_COMPANYLIST, ID 1) into brw_CompanyInfo. A missing
    // row is no error: the name stays empty.
    bool loadCompany();
    // The quick form of kiv --check-database: every table and column the program uses exists.
    // A database that lacks one is named in one message, and the program ends.
    bool checkTables();

    const QString &companyName() const { return m_companyName; }
    // What the status bar shows about the connection (no secrets).
    const QString &connectionLabel() const { return m_connectionLabel; }

    // The update notifier's settings as config.txt gave them (empty when it names none).
    const QString &updateService() const { return m_updateService; }
    const QString &updater() const { return m_updater; }

    static QString configMissingText();

private:
    QString whereText() const;

    DataModule &m_dm;
    Prompter &m_prompter;
    QString m_companyName;
    QString m_connectionLabel;
    QString m_updateService;
    QString m_updater;
};

} // namespace kiv
