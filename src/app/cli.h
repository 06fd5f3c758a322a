#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace kiv {

struct StartupPaths;

// What the command line asks for.
struct CommandLine {
    enum Mode {
        Window,       // start the program
        Help,         // --help
        Version,      // --version
        PrintSchema,  // --print-schema mssql|sqlite
        CreateDemoDb, // --create-demo-db PATH [--scale N]
        Print,        // --print DOC --admission ID --pdf FILE
        Export,       // --export cf4 --discharged FROM TO --dir DIR
        DumpSql,      // --dump-sql DIALECT: every statement the program sends
        CheckDatabase, // --check-database: the database of config.txt proved without writing
        ExportEcf4,   // --export ecf4 --admission ID --xml FILE | --discharged FROM TO --dir DIR
        CheckEcf4,    // --check ecf4 --admission ID
        Usage,        // not understood: `error` says why; exit 2 after the usage
    } mode = Window;
    QString error;
    QString dialect;      // PrintSchema, DumpSql
    QString path;         // CreateDemoDb: the database; Print: the PDF; Export: the folder
    int scale = 0;        // CreateDemoDb; 0 = default
    QString document;     // Print, Export
    qint64 admission = 0; // Print
    QDate from, to;       // Export
    bool strict = false;  // Print, Export: a text cut to fit its box is an error (exit 3, no file)
    // The electronic CF4: what the claim supplies and the certificate to encrypt with (ecf4cli.cpp).
    struct Ecf4 {
        QString claimId, transmittalId, patientType, certificate;
    } ecf4;

    static CommandLine parse(const QStringList &arguments);
    static QString helpText();
    static QString versionText();
};

// Runs a mode without the window (every mode but Window); returns the process's exit code.
// Messages go to standard error on one line each.
int runCommandLine(const CommandLine &cmd, const StartupPaths &paths);
// The electronic CF4's modes (ecf4cli.cpp).
int runEcf4Export(const CommandLine &cmd, const StartupPaths &paths);
int runEcf4Check(const CommandLine &cmd, const StartupPaths &paths);

} // namespace kiv
