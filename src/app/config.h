#pragma once

#include "database.h"
#include "result.h"

#include <QString>
#include <QStringList>

namespace kiv {

// The connection settings of the program, read from two files of "key: value" lines:
//  - the defaults file shipped beside the executable (kiv-defaults.conf): account, application
//    name and driver defaults of the installation;
//  - config.txt in the working directory, written by the hospital: server and database, and any
//    of the other keys to override a default.
//
// A key counts only at the first character of a line and is case-sensitive ("server:", not
// " server:" or "Server:"). The value is the text after the FIRST colon of the line, at most 100
// characters of it, with leading blanks removed and trailing blanks kept. A later line replaces an
// earlier one. Keys that no line supplies keep their previous value (empty, or the default).
struct AppConfig {
    QString server;      // "server:"
    QString db;          // "db:"  SQL Server database name, or the SQLite file path
    QString driver;      // "driver:" sqlite, mssql, postgres or postgres-odbc
    QString odbc;        // "odbc:" ODBC driver name
    QString port;        // "port:"
    QString user;        // "user:"
    QString password;    // "password:" never shown, printed or logged
    QString application; // "application:" application name reported to the server
    QString options;     // "options:" extra ODBC connection-string options
    QString update;      // "update:" base address of the version service (http://host[:port][/path])
    QString updater;     // "updater:" the updater program; relative to the executable's folder

    static constexpr int maxValueLength = 100;

    // Applies the lines of one file's text over the current values.
    void apply(const QString &text);
    // Applies a file if it exists; false when it does not exist or cannot be read.
    bool applyFile(const QString &path);

    // The values before any file: the driver SQL Server through the FreeTDS ODBC driver, so that
    // a config.txt with only "server:" and "db:" reaches the hospital's server as it always did.
    static AppConfig builtIn();
    // The keys a line can set, with their colons, for the manual page's test.
    static QStringList keyNames();

    // Connection settings for the database layer. An SQLite path is resolved against `workDir`;
    // the workstation name is the local host name. Fails on an unknown driver name.
    Result toConnection(const QString &workDir, ConnectionSettings *out) const;
};

// Where config.txt is sought: the working directory first, then the user's folder
// ($XDG_CONFIG_HOME/kiv, or ~/.config/kiv when that variable is unset or not an absolute path),
// then the installation's folder (/etc/kiv for the Debian package). The first folder that holds a
// config.txt is the one in use: the SQLite file it names is taken from that folder when its path is
// relative, and the hospital's form pictures (forms/) sit beside it.
struct ConfigLocations {
    QString workingDir;
    QString userDir;
    QString systemDir;

    // The folders for these values of the working directory, $XDG_CONFIG_HOME, the home folder and
    // the installation's folder.
    static ConfigLocations from(const QString &workingDir, const QString &xdgConfigHome, const QString &home,
                                const QString &systemDir);
    // The folders of this process.
    static ConfigLocations standard();

    QStringList folders() const; // in the order they are sought
    QString found() const;       // the first folder that holds config.txt; empty when none does
    // One line for --version and --help: which config.txt the program would read, or where it looked.
    QString description() const;
};

// The installation's folder of config.txt and kiv-defaults.conf (KIV_SYSTEM_CONFIG_DIR of the build).
QString systemConfigDir();

// Removes every occurrence of `secret` from `text` (messages built from driver errors).
QString withoutSecret(QString text, const QString &secret);

} // namespace kiv
