/*
 * Lists the posted clinical summaries of a discharge period and names the file each one's CF4 is
 * exported to. exportItems checks the target folder and the period, then hands over to
 * postedDischarges. postedDischarges reopens the brw_IpdList dataset with a period filter, builds
 * one ExportItem per row and sorts them. exportFileName and its helper safePart turn a patient's
 * names into file-name parts.
 */
#include "discharges.h"

#include "datamodule.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace kiv {

namespace {

// Example: "Dela Cruz-Ñ." becomes "DELA CRUZ-N." after the ASCII filter and upper-casing. The
// replacement turns that into "DELA_CRUZ_N_", and dropping the edge underscores leaves
// "DELA_CRUZ_N". A name with nothing left gives an empty string.
QString safePart(const QString &text)
{
    // Letters with accents lose them (Ñ becomes N); anything but letters and digits becomes '_'.
    QString plain;
    // Compatibility decomposition splits an accented letter into its base letter and a combining
    // mark above 127, which the filter drops. A character with no ASCII part at all disappears
    // rather than becoming '_'.
    for (const QChar c : text.normalized(QString::NormalizationForm_KD))
        if (c.unicode() < 128)
            plain += c;
    plain = plain.trimmed().toUpper();
    plain.replace(QRegularExpression(QStringLiteral("[^A-Z0-9]+")), QStringLiteral("_"));
    plain.remove(QRegularExpression(QStringLiteral("^_+|_+$")));
    return plain.left(40);
}

} // namespace

QString exportFileName(const QString &document, qint64 id, const QString &lastName, const QString &firstName,
                       const QString &extension)
{
    // Empty name parts are left out, so document CF4, id 17, last name "Dela Cruz" and an empty
    // first name give "CF4-17-DELA_CRUZ.pdf". The document name is only upper-cased, not passed
    // through safePart.
    QStringList parts{document.toUpper(), QString::number(id)};
    for (const QString &p : {safePart(lastName), safePart(firstName)})
        if (!p.isEmpty())
            parts << p;
    return parts.join(QLatin1Char('-')) + QLatin1Char('.') + extension;
}

Result postedDischarges(DataModule &dm, const QDate &from, const QDate &to, QList<ExportItem> *out,
                        const QString &extension)
{
    // Cleared first, so a failed query leaves the caller with an empty list.
    out->clear();
    Dataset &list = dm.ds(QStringLiteral("brw_IpdList"));
    // The period is half-open, from midnight of `from` to midnight of the day after `to`. Equal
    // dates therefore cover that one whole day, and the midnight that ends `to` is excluded.
    Result r = reopenWith(list,
                          QStringLiteral("WHERE D.DATETIMEDISCHARGED >= ? AND D.DATETIMEDISCHARGED < ? "
                                         "AND D.CANCELLED = 'N' AND D.ID IN (SELECT HOSPITALRECORDID FROM "
                                         "HIS_PHICCF4 WHERE CF4POSTED = 'Y')"),
                          {QDateTime(from, QTime(0, 0)), QDateTime(to.addDays(1), QTime(0, 0))});
    if (!r)
        return r;
    QList<std::pair<QDateTime, ExportItem>> rows;
    for (int row = 0; row < list.recordCount(); ++row) {
        ExportItem item;
        item.id = list.rowValue(row, QStringLiteral("ID")).toLongLong();
        const QString last = list.rowValue(row, QStringLiteral("LASTNAME")).toString();
        const QString first = list.rowValue(row, QStringLiteral("FIRSTNAME")).toString();
        item.fileName = exportFileName(QStringLiteral("CF4"), item.id, last, first, extension);
        item.patient = QStringLiteral("%1, %2").arg(last.trimmed(), first.trimmed());
        rows.append({list.rowValue(row, QStringLiteral("DATETIMEDISCHARGED")).toDateTime(), item});
    }
    // Ties on discharge time fall back to the admission id, so the order does not depend on the
    // order the query returned.
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first < b.first : a.second.id < b.second.id;
    });
    for (const auto &p : rows)
        out->append(p.second);
    return Result::success();
}

Result exportItems(DataModule &dm, const QDate &from, const QDate &to, const QString &folder, QList<ExportItem> *out,
                   const QString &extension)
{
    out->clear();
    const QFileInfo dir(folder);
    if (!dir.isDir() || !dir.isWritable())
        return Result::failure(QStringLiteral("The folder %1 does not exist or cannot be written to.")
                                   .arg(QDir::toNativeSeparators(folder)));
    if (!from.isValid() || !to.isValid() || to < from)
        return Result::failure(QStringLiteral("The period is not valid: the first day must not be after the last."));
    return postedDischarges(dm, from, to, out, extension);
}

} // namespace kiv
