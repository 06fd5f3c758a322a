#pragma once

// Files the program writes (PDFs, exports, notes) are written whole or not at all, and never
// through a link or onto something that is not a plain file: the content goes into a new
// temporary file in the target's own folder, which is then renamed over the target.
// A symbolic link, a folder, a device or another special file as the target is refused, as is a
// file the user has made read-only.

#include <QByteArray>
#include <QString>
#include <memory>

class QIODevice;
class QTemporaryFile;

namespace kiv {

// Why `path` may not be written: a sentence naming the file; empty when it may (nothing is there
// yet, or a plain file this user may write, in a folder that exists).
QString unsafeWriteTarget(const QString &path);

class SafeFile {
public:
    explicit SafeFile(const QString &path);
    ~SafeFile(); // a file never committed leaves nothing behind
    SafeFile(const SafeFile &) = delete;
    SafeFile &operator=(const SafeFile &) = delete;

    // Checks the target and opens the temporary file; false with errorString() set.
    bool open();
    // Where the content goes, once open.
    QIODevice *device() const;
    // Puts the content in place of the target; false (and the target as it was) on any failure.
    bool commit();
    // Drops what was written; the target stays as it was.
    void cancel();
    // One sentence naming the file.
    QString errorString() const { return m_error; }
    QString path() const { return m_path; }

private:
    QString m_path;
    QString m_error;
    std::unique_ptr<QTemporaryFile> m_temp;
};

// The whole content at once; empty on success, else the reason (one sentence).
QString writeFileSafely(const QString &path, const QByteArray &content);

} // namespace kiv
