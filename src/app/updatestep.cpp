/*
 * Runs the program update: after the user confirms and the open work closes, it starts the updater
 * found next to the executable and then ends the program. If the updater cannot be started, it
 * warns in the log and tells the user, and the program keeps running. The three callbacks are
 * optional and are called in a fixed order: closeInOrder first, then askOthersToClose and quit,
 * the last two only once the updater has started.
 */
#include "updatestep.h"

#include "prompter.h"
#include "updatenotifier.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace kiv {

QString UpdateStep::confirmationText()
{
    return QStringLiteral("Note: Application will be terminated and will automatically run after a short while. "
                          "Do you want to continue?");
}

QString UpdateStep::notStartedText(const QString &program, const QString &why)
{
    return QStringLiteral("The updater %1 could not be started (%2). The program keeps running; please tell "
                          "the system administrator.")
        .arg(QDir::toNativeSeparators(program), why);
}

QString UpdateStep::updaterPath() const
{
    const QDir exeDir(QCoreApplication::applicationDirPath());
    // A blank or all-space setting means the default name. A relative setting resolves against the
    // executable's folder, an absolute one stays as it is, and cleanPath removes any "." and "..".
    if (m_updater.trimmed().isEmpty()) {
#ifdef Q_OS_WIN
        return exeDir.filePath(QStringLiteral("Updater.exe"));
#else
        return exeDir.filePath(QStringLiteral("Updater"));
#endif
    }
    return QDir::cleanPath(exeDir.absoluteFilePath(m_updater.trimmed()));
}

bool UpdateStep::run()
{
    if (!m_prompter.confirm(confirmationText()))
        return false;
    // An unset callback skips this step, so nothing stops the update here.
    if (closeInOrder && !closeInOrder())
        return false;

    const QString program = updaterPath();
    QString why;
    bool started = false;
    const QFileInfo info(program);
    // These checks run before the start is tried, so the user sees a specific reason rather than
    // QProcess's generic error text.
    if (!info.isFile())
        why = QStringLiteral("there is no such file");
    else if (!info.isExecutable())
        why = QStringLiteral("the file is not a program");
    else {
        QProcess p;
        p.setProgram(program);
        p.setArguments({QStringLiteral("2")});
        started = p.startDetached();
        if (!started)
            why = p.errorString();
    }
    if (!started) {
        qCWarning(lcUpdate).noquote() << "the updater" << program << "was not started:" << why;
        m_prompter.error(notStartedText(program, why));
        return false;
    }
    qCInfo(lcUpdate).noquote() << "the updater" << program << "started; the program ends for the update";
    // Other copies are asked to close only after the updater really started, never on failure.
    if (askOthersToClose)
        askOthersToClose();
    if (quit)
        quit();
    return true;
}

} // namespace kiv
