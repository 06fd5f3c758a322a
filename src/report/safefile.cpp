/*
 * Writes files whole or not at all. unsafeWriteTarget uses lstat to accept only a missing target
 * or a writable plain file in a writable folder. SafeFile::open then creates an exclusive hidden
 * temporary file beside the target. commit flushes it, sets its permissions, syncs it, checks the
 * target again and renames the temporary over it. Callers call open, write to device(), then call
 * commit or cancel; the destructor cancels, and QTemporaryFile's auto-removal deletes any
 * temporary file that was never renamed. writeFileSafely runs that whole sequence for one byte
 * array.
 */
#include "safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace kiv {

namespace {

// The absolute path with the platform's separators, as every error sentence names the file.
QString shown(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// What stands at `path` now, without following a link: empty when it may be replaced.
QString targetProblem(const QString &path)
{
    // lstat looks at the link itself rather than what it points to, so a symbolic link is caught
    // here instead of being followed.
    const QByteArray native = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    struct stat st;
    if (::lstat(native.constData(), &st) != 0) {
        // Nothing at the path yet is fine: the rename will create it.
        if (errno == ENOENT)
            return {};
        return QStringLiteral("The file %1 cannot be written: %2.")
            .arg(shown(path), QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("The file %1 cannot be written: it is a symbolic link; choose a plain file.")
            .arg(shown(path));
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("The file %1 cannot be written: it is a folder.").arg(shown(path));
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("The file %1 cannot be written: it is not a plain file (a device or other special "
                              "file).")
            .arg(shown(path));
    // Marked read-only (no write permission for anyone) is respected by the superuser too.
    if ((st.st_mode & 0222) == 0 || ::access(native.constData(), W_OK) != 0)
        return QStringLiteral("The file %1 cannot be written: it is read-only.").arg(shown(path));
    return {};
}

} // namespace

// The target is checked before its folder, so a link or folder at the path is reported as such
// even when the folder is also unusable.
QString unsafeWriteTarget(const QString &path)
{
    if (path.isEmpty())
        return QStringLiteral("No file was named to write.");
    const QFileInfo info(path);
    if (const QString problem = targetProblem(path); !problem.isEmpty())
        return problem;
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("The file %1 cannot be written: its folder %2 does not exist.")
            .arg(shown(path), QDir::toNativeSeparators(folder));
    // The folder needs write and search permission to create the temporary file and to rename it;
    // a folder with no write bit for anyone is refused even for the superuser, as files are.
    struct stat dir;
    const QByteArray nativeFolder = QFile::encodeName(folder);
    if (::stat(nativeFolder.constData(), &dir) != 0 || (dir.st_mode & 0222) == 0
        || ::access(nativeFolder.constData(), W_OK | X_OK) != 0)
        return QStringLiteral("The file %1 cannot be written: its folder %2 is read-only.")
            .arg(shown(path), QDir::toNativeSeparators(folder));
    return {};
}

// Made absolute once, so a later change of the working directory does not move the target or the
// temporary file's folder.
SafeFile::SafeFile(const QString &path) : m_path(QFileInfo(path).absoluteFilePath())
{
}

SafeFile::~SafeFile()
{
    cancel();
}

bool SafeFile::open()
{
    // Any temporary file from an earlier open is removed first, so calling open again starts over.
    cancel();
    m_error = unsafeWriteTarget(m_path);
    if (!m_error.isEmpty())
        return false;
    const QFileInfo info(m_path);
    // A hidden name beside the target, unique and created exclusively (never an existing file).
    m_temp = std::make_unique<QTemporaryFile>(info.absoluteDir().filePath(QLatin1Char('.') + info.fileName()
                                                                          + QStringLiteral(".XXXXXX")));
    // While auto-removal is on, destroying the temporary file (cancel, the destructor, a failure)
    // deletes it from the folder.
    m_temp->setAutoRemove(true);
    if (!m_temp->open()) {
        m_error = QStringLiteral("The file %1 cannot be written: %2.").arg(shown(m_path), m_temp->errorString());
        // Resetting leaves device() null, and commit then reports this error rather than trying to
        // write.
        m_temp.reset();
        return false;
    }
    return true;
}

QIODevice *SafeFile::device() const
{
    return m_temp.get();
}

bool SafeFile::commit()
{
    // commit without a successful open keeps open's own error if there is one.
    if (!m_temp) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("The file %1 was not opened for writing.").arg(shown(m_path));
        return false;
    }
    // Every failure after this point records the reason and drops the temporary file, so the
    // target is never touched.
    auto failed = [this](const QString &why) {
        m_error = QStringLiteral("The file %1 cannot be written: %2.").arg(shown(m_path), why);
        cancel();
        return false;
    };
    if (!m_temp->flush())
        return failed(m_temp->errorString());
    // The permissions a new file gets from this user's umask, or those of the file replaced.
    const QByteArray target = QFile::encodeName(m_path);
    mode_t mode = 0;
    struct stat st;
    // Example: replacing a plain file with mode 0640 keeps 0640; a new file under a umask of 022
    // gets 0666 & ~022 = 0644.
    if (::lstat(target.constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        mode = st.st_mode & 07777;
    } else {
        // The umask can only be read by setting it, so it is set to 0 and restored at once.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // The content is synced to disk before the name points to it, so the renamed file is complete
    // after a crash.
    if (::fchmod(m_temp->handle(), mode) != 0 || ::fsync(m_temp->handle()) != 0)
        return failed(QString::fromLocal8Bit(std::strerror(errno)));
    // Checked again right before the rename: what was planted meanwhile is refused too. The rename
    // itself never follows a link: it replaces the name in the folder.
    if (const QString problem = targetProblem(m_path); !problem.isEmpty()) {
        m_error = problem;
        cancel();
        return false;
    }
    const QByteArray temp = QFile::encodeName(m_temp->fileName());
    if (::rename(temp.constData(), target.constData()) != 0)
        return failed(QString::fromLocal8Bit(std::strerror(errno)));
    // After the rename the temporary name is gone; auto-removal is turned off so destroying the
    // object deletes nothing under that name.
    m_temp->setAutoRemove(false);
    m_temp.reset();
    m_error.clear();
    return true;
}

void SafeFile::cancel()
{
    m_temp.reset(); // removes the temporary file
}

QString writeFileSafely(const QString &path, const QByteArray &content)
{
    SafeFile file(path);
    if (!file.open())
        return file.errorString();
    // A short write counts as a failure, and the temporary file is dropped before the error is
    // returned.
    if (file.device()->write(content) != content.size()) {
        const QString why = file.device()->errorString();
        file.cancel();
        return QStringLiteral("The file %1 cannot be written: %2.").arg(shown(path), why);
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

} // namespace kiv
