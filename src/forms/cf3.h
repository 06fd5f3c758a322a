#pragma once

#include "recordguard.h"
#include "result.h"

#include <QDateTime>
#include <QObject>
#include <QVariant>

namespace kiv {

class DataModule;
class Prompter;

// Storing the admission's CF3 record (qry_CF3): SaveCF3 when the CF3 is chosen in the clinical
// summary window, SaveForms(6) from the Save button and on leaving a page.
//
// Each store is one write (one transaction). It is refused, naming the field, when a text is
// longer than its column; when it fails the physician is told why, nothing is written and the
// entries stay on the pages. A record that another workstation stored since it was loaded here is
// not overwritten silently: the physician chooses to reload it, to save over it, or not to save.
// Each store follows the rule of recordguard.h (locks, then the stamps; one record per admission;
// the reconnect; a store of a record that holds no change writes nothing).
class Cf3Record : public QObject {
    Q_OBJECT
public:
    Cf3Record(DataModule &dm, Prompter &prompter, QObject *parent = nullptr);

    // SaveCF3(copy): with copy, the obstetric history of the clinical summary (qry_RFA) replaces
    // the page's (the LMP only when the summary has one); then the record is stored, reopened for
    // the admission and left in edit mode. True when it was stored.
    bool SaveCF3(bool copy, qint64 refid, qint64 userId);
    // The copy SaveCF3 makes into the CF3 record being edited: the OB history and LMP of the
    // clinical summary, and the admission. Nothing is stored.
    static Result copyFromSummary(DataModule &dm, qint64 refid);
    // SaveForms(6): stores the record when it is being edited. True when stored (or nothing to do).
    bool SaveForms(qint64 refid, qint64 userId);

    // Reopens qry_CF3 for the admission in edit mode (a new row with DEVORIENTATION "N" when the
    // admission has none), and takes its stamps as loaded.
    Result reload(qint64 refid);

    static QString failureText(const QString &detail);
    static QString conflictQuestion(const QString &who, const QDateTime &when, bool createdMeanwhile);

private:
    bool store(qint64 refid, qint64 userId);
    QString userName(const QVariant &id);

    DataModule &m_dm;
    Prompter &m_prompter;
    // The record's stamps as read.
    RecordGuard m_guard{RecordTable{QStringLiteral("HIS_PHICCF3"), QStringLiteral("CREATEDBY"), QStringLiteral("UPDATEDBY")}};
};

} // namespace kiv
