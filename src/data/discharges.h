#pragma once

// The admissions the batch exports write (the posted clinical summaries of a discharge period), and
// the names of the files they write: one rule for the CF4 as PDF and as PhilHealth's XML.

#include "result.h"

#include <QDate>
#include <QList>
#include <QString>

namespace kiv {

class DataModule;

struct ExportItem {
    qint64 id = 0;
    QString fileName;   // exportFileName() of the CF4
    QString patient;    // "LAST, FIRST", for messages
};

// "CF4-<ID>-<LASTNAME>-<FIRSTNAME>.pdf": the name parts in safe characters (accents dropped,
// anything but letters and digits as "_", at most 40 characters each).
QString exportFileName(const QString &document, qint64 id, const QString &lastName, const QString &firstName,
                       const QString &extension = QStringLiteral("pdf"));

// The admissions discharged within [from, to] (whole days) whose clinical summary is posted, in
// discharge order, each with the name of its CF4 file with that extension.
Result postedDischarges(DataModule &dm, const QDate &from, const QDate &to, QList<ExportItem> *out,
                        const QString &extension = QStringLiteral("pdf"));

// What a batch export of a period writes into `folder`: the folder must exist and be writable and
// the period run forwards; then postedDischarges(). A failure says which.
Result exportItems(DataModule &dm, const QDate &from, const QDate &to, const QString &folder, QList<ExportItem> *out,
                   const QString &extension = QStringLiteral("pdf"));

} // namespace kiv
