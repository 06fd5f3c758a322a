// Writing one admission's file, and the files of a discharge period.

#include "ecf4.h"
#include "encrypt.h"

#include "datamodule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kiv::ecf4 {

namespace {

// Through a temporary file in the target's folder; a symlink or anything but a plain file as the
// target is refused.
Result writeFile(const QString &path, const QByteArray &data)
{
    // isSymLink is checked on its own because exists() and isFile() follow a link to its target,
    // so a link to a plain file would pass them. Refusing a folder or any other non-file keeps
    // QSaveFile from replacing it.
    const QFileInfo target(path);
    if (target.isSymLink() || (target.exists() && !target.isFile()))
        return Result::failure(QStringLiteral("%1 is not a plain file; nothing was written.")
                                   .arg(QDir::toNativeSeparators(path)));
    // QSaveFile does not create the folder, so a missing one is reported here, with its path, and
    // not as a failed open.
    if (!target.absoluteDir().exists())
        return Result::failure(QStringLiteral("The folder %1 does not exist.")
                                   .arg(QDir::toNativeSeparators(target.absolutePath())));
    // QSaveFile writes to a temporary file and renames it over the target only on commit(), so a
    // failed open, a short write or a failed commit leaves an earlier file at the path as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit())
        return Result::failure(QStringLiteral("%1 could not be written: %2").arg(QDir::toNativeSeparators(path), f.errorString()));
    return Result::success();
}

} // namespace

Result exportAdmission(DataModule &dm, qint64 id, const Settings &settings, const QString &path,
                       const QString &certificatePem, ExportResult *out)
{
    *out = ExportResult();
    // The certificate is read before the admission is loaded, so an unreadable certificate path
    // fails before any other work. An empty path means no envelope is made.
    QByteArray certificate;
    if (!certificatePem.isEmpty()) {
        QFile f(certificatePem);
        if (!f.open(QIODevice::ReadOnly))
            return Result::failure(QStringLiteral("The certificate %1 cannot be read.").arg(QDir::toNativeSeparators(certificatePem)));
        certificate = f.readAll();
    }
    Input input;
    Result r = load(dm, id, &input);
    if (!r)
        return r;
    // Only a posted summary leaves for the claim: a draft can still change (its check shows what it lacks).
    if (input.cf4("CF4POSTED") != QLatin1String("Y"))
        return Result::failure(QStringLiteral("The clinical summary of admission %1 is not posted; only posted summaries "
                                              "are exported (kiv --check ecf4 --admission %1 shows what it lacks).")
                                   .arg(id));
    // Blocking findings end the export as a success with out->written still false. The caller
    // learns why from out->findings, and exportPeriod counts such an admission as blocked.
    const Built built = build(input, settings);
    out->findings = built.findings;
    if (hasBlocking(built.findings))
        return Result::success(); // nothing written; the findings say why
    const QByteArray xml = toXml(built.root);
    const QStringList invalid = validate(xml);
    // Only the first DTD message goes into the failure text, even when validate returns several.
    if (!invalid.isEmpty())
        return Result::failure(QStringLiteral("Admission %1: the file would not follow PhilHealth's CF4 DTD and was not "
                                              "written: %2")
                                   .arg(id)
                                   .arg(invalid.first()));
    // The envelope is built before either file is written, so a failing encryption leaves neither
    // the XML nor the .enc on disk.
    QByteArray envelope;
    if (!certificate.isEmpty()) {
        r = encryptAttachment(xml, certificate, EnvelopeMimeType, &envelope);
        if (!r)
            return r;
    }
    r = writeFile(path, xml);
    if (!r)
        return r;
    // written and path are set as soon as the XML is on disk, before the envelope is written. A
    // failing .enc write therefore still reports the plain file.
    out->written = true;
    out->path = path;
    if (!envelope.isEmpty()) {
        // ".enc" is added to the full name, so admission.xml gets admission.xml.enc beside it.
        r = writeFile(path + QStringLiteral(".enc"), envelope);
        if (!r)
            return r;
        out->encryptedPath = path + QStringLiteral(".enc");
    }
    return Result::success();
}

Result postedInPeriod(DataModule &dm, const QDate &from, const QDate &to, QList<PeriodItem> *out)
{
    return postedDischarges(dm, from, to, out, QStringLiteral("xml"));
}

Result exportPeriod(DataModule &dm, const QDate &from, const QDate &to, const QString &folder, const Settings &settings,
                    const QString &certificatePem, const std::function<void(int, int, const PeriodItem &)> &progress,
                    const std::function<void(const PeriodItem &, const ExportResult &)> &done, int *written,
                    int *blocked)
{
    *written = 0;
    *blocked = 0;
    QList<PeriodItem> items;
    Result r = exportItems(dm, from, to, folder, &items, QStringLiteral("xml"));
    if (!r)
        return r;
    for (int i = 0; i < items.size(); ++i) {
        const PeriodItem &item = items[i];
        // progress runs before each admission with its zero-based index and the total: for three
        // items it gets (0, 3), (1, 3) and (2, 3).
        if (progress)
            progress(i, int(items.size()), item);
        ExportResult result;
        r = exportAdmission(dm, item.id, settings, QDir(folder).filePath(item.fileName), certificatePem, &result);
        // The first failing admission ends the whole period, with its id and patient put before
        // the message. Admissions already written stay on disk and are counted in *written.
        if (!r)
            return Result::failure(QStringLiteral("Admission %1 (%2): %3").arg(item.id).arg(item.patient, r.message()));
        // An admission that is not written, without a failure, is one held back by blocking
        // findings.
        if (result.written)
            ++*written;
        else
            ++*blocked;
        if (done)
            done(item, result);
    }
    return Result::success();
}

} // namespace kiv::ecf4
