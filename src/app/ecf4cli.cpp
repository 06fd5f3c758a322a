// The electronic CF4 on the command line: one admission's file, the files of a discharge period,
// and the check of one admission. Messages go to standard error on one line each; the findings of
// a check go to standard output.
#include "cli.h"

#include "datamodule.h"
#include "ecf4.h"
#include "frfa.h"
#include "prompter.h"
#include "startup.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

namespace kiv {

namespace {

// Fits a message on one line. The start-up closing phrase is cut first, then each run of line
// breaks, together with the blanks around it, becomes one space. Example: "No server.\n\nThe
// program will close." becomes "No server.\n\n", then "No server. ", then "No server.".
QString oneLine(QString text)
{
    text.remove(QStringLiteral("The program will close."));
    text.replace(QRegularExpression(QStringLiteral("\\s*\\n+\\s*")), QStringLiteral(" "));
    return text.trimmed();
}

void fail(const QString &text)
{
    // Each message goes to standard error as one line with the "kiv: " prefix.
    QTextStream(stderr) << "kiv: " << oneLine(text) << '\n';
}

// Stands in for dialogs when the program runs from the command line. Each message becomes one
// error line, and since nobody can answer, confirm returns false and confirmCancel returns -1.
class LinePrompter : public Prompter {
public:
    void information(const QString &text) override { fail(text); }
    void warning(const QString &text) override { fail(text); }
    void error(const QString &text) override { fail(text); }
    bool confirm(const QString &text) override
    {
        fail(text);
        return false;
    }
    int confirmCancel(const QString &text) override
    {
        fail(text);
        return -1;
    }
    void sectionWarning(const QString &title, const QString &text) override { fail(title + QStringLiteral(": ") + text); }
};

// A finding on one line, with where the window mends it.
QString findingLine(const ecf4::Finding &f)
{
    // A finding tied to a page (page 0 or above) gets that page's caption, with its & marks
    // removed, and the editor in brackets.
    QString line = f.text();
    if (f.page >= 0)
        line += QStringLiteral(" [%1: %2]").arg(Tf_RFA::pageCaption(f.page).remove(QLatin1Char('&')), f.editor);
    return oneLine(line);
}

bool connect(DataModule &dm, LinePrompter &prompter, const StartupPaths &paths)
{
    // Checked before StartupOp runs so that the message can also name the working directory where
    // config.txt was expected.
    if (!QFileInfo(paths.configFile()).isFile()) {
        fail(QStringLiteral("%1 The program reads config.txt in its working directory (%2).")
                 .arg(StartupOp::configMissingText(), QDir::toNativeSeparators(paths.workDir)));
        return false;
    }
    StartupOp startup(dm, prompter);
    // The tables are checked only after the connection succeeds. Either failure returns false
    // after its message has gone through the prompter.
    return startup.connect(paths) && startup.checkTables();
}

ecf4::Settings settingsFor(const CommandLine &c, const StartupPaths &paths, DataModule &dm)
{
    ecf4::Settings s;
    // The eCF4 config is read first so that the command line's claim, transmittal and patient type
    // override it. Today is taken from the server's clock, not this computer's.
    ecf4::readConfig(paths.workDir, &s);
    s.claimId = c.ecf4.claimId;
    s.transmittalId = c.ecf4.transmittalId;
    s.patientType = c.ecf4.patientType;
    s.today = dm.serverNow().date();
    return s;
}

} // namespace

int runEcf4Check(const CommandLine &c, const StartupPaths &paths)
{
    LinePrompter prompter;
    DataModule dm;
    // Exit code 1 covers a failed connection, a failed load and blocking findings. Exit code 0
    // means the file could be written, whether or not there were non-blocking findings.
    if (!connect(dm, prompter, paths))
        return 1;
    ecf4::Input input;
    const Result r = ecf4::load(dm, c.admission, &input);
    if (!r) {
        fail(r.message());
        return 1;
    }
    const ecf4::Built built = ecf4::build(input, settingsFor(c, paths, dm));
    QTextStream out(stdout);
    // Findings go to standard output, one per line, followed by one summary line.
    for (const ecf4::Finding &f : built.findings)
        out << findingLine(f) << '\n';
    const bool blocking = ecf4::hasBlocking(built.findings);
    out << (blocking ? "Blocking findings: the file would not be written.\n"
                     : built.findings.isEmpty() ? "No findings.\n" : "No blocking finding.\n");
    return blocking ? 1 : 0;
}

int runEcf4Export(const CommandLine &c, const StartupPaths &paths)
{
    // The certificate and the target are checked before connecting, so a wrong argument fails
    // without opening the database.
    if (!c.ecf4.certificate.isEmpty() && !QFileInfo(c.ecf4.certificate).isReadable()) {
        fail(QStringLiteral("The certificate %1 cannot be read.").arg(QDir::toNativeSeparators(c.ecf4.certificate)));
        return 1;
    }
    // A valid start date means a discharge period, and the target must then be an existing,
    // writable folder. For one admission the target is a file path, and only its folder must
    // exist.
    const bool period = c.from.isValid();
    const QFileInfo target(c.path);
    if (period ? (!target.isDir() || !target.isWritable()) : !target.absoluteDir().exists()) {
        fail(period ? QStringLiteral("The folder %1 does not exist or cannot be written to.")
                          .arg(QDir::toNativeSeparators(target.absoluteFilePath()))
                    : QStringLiteral("The folder %1 does not exist.").arg(QDir::toNativeSeparators(target.absolutePath())));
        return 1;
    }
    LinePrompter prompter;
    DataModule dm;
    if (!connect(dm, prompter, paths))
        return 1;
    const ecf4::Settings settings = settingsFor(c, paths, dm);
    QTextStream err(stderr);
    // Prints one export's findings, each prefixed by who (empty for one admission, "name: " within
    // a period). It then prints either the written path, plus the encrypted file's path when there
    // is one, or the not-written line.
    auto report = [&err](const QString &who, const ecf4::ExportResult &result) {
        for (const ecf4::Finding &f : result.findings)
            err << "kiv: " << who << findingLine(f) << '\n';
        if (result.written)
            err << "kiv: wrote " << QDir::toNativeSeparators(result.path)
                << (result.encryptedPath.isEmpty() ? QString() : QStringLiteral(" and ") + QDir::toNativeSeparators(result.encryptedPath))
                << '\n';
        else
            err << "kiv: " << who << "not written: blocking findings.\n";
        // Flushed after each export so that its lines come before the next progress line.
        err.flush();
    };

    if (!period) {
        ecf4::ExportResult result;
        const Result r = ecf4::exportAdmission(dm, c.admission, settings, target.absoluteFilePath(),
                                               c.ecf4.certificate, &result);
        if (!r) {
            fail(r.message());
            return 1;
        }
        report(QString(), result);
        // An admission that exported but was not written because of blocking findings still exits
        // with 1.
        return result.written ? 0 : 1;
    }

    int written = 0, blocked = 0;
    const Result r = ecf4::exportPeriod(
        dm, c.from, c.to, target.absoluteFilePath(), settings, c.ecf4.certificate,
        [&err](int done, int count, const ecf4::PeriodItem &item) {
            // done counts finished items from zero, so the first of five items shows as [1/5].
            err << "[" << (done + 1) << "/" << count << "] " << item.fileName << '\n';
            err.flush();
        },
        [&report](const ecf4::PeriodItem &item, const ecf4::ExportResult &result) {
            report(QStringLiteral("%1: ").arg(item.fileName), result);
        },
        &written, &blocked);
    if (!r) {
        fail(r.message());
        // written still holds the count reached before the failure.
        err << "kiv: " << written << " eCF4 file(s) were written before the failure.\n";
        return 1;
    }
    err << "kiv: exported " << written << " eCF4 file(s) to " << QDir::toNativeSeparators(target.absoluteFilePath());
    if (blocked)
        err << "; " << blocked << " not written for blocking findings";
    err << '\n';
    // Exits with 1 when any admission in the period was blocked, even if the others were written.
    return blocked ? 1 : 0;
}

} // namespace kiv
