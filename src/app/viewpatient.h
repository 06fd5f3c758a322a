#pragma once

#include "medicinerecord.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class QHostAddress;

namespace kiv {

class DataModule;
class Prompter;
class ProgressReporter;
class Session;
class Tf_RFA;

// Another user's hold on the admission's unposted clinical summary, as the record-holder columns
// of HIS_PHICCF4 tell it.
struct RecordHolder {
    qint64 summaryId = 0;  // HIS_PHICCF4.ID
    qint64 holderId = 0;   // USERADMIN.ID of the holder
    QString name;
    QString address;       // the holder's workstation address
    QDateTime since;
};

// What the opening leaves for the clinical summary window.
struct OpenedAdmission {
    bool ok = false;
    qint64 hospitalRecordId = 0;
    bool newSummary = false;            // no clinical summary yet: qry_RFA holds a new, unsaved row
    qint64 summaryId = 0;               // the stored summary opened (0 for a new one)
    std::optional<RecordHolder> holder; // set when another user holds the unposted summary
    GenerationLabel generationLabel;    // the drugs page's label of the last generation
    int drugRows = 0;
};

// Opening an admission: loads every dataset the clinical summary window works on for one
// hospital record, positions on its clinical summary and companion documents (or starts new,
// unsaved ones), and loads its medicine record. Nothing is written to the database.
// The main window's part (remembered period, refresh timer, hospid) and the showing of the
// window are its callers'.
class ViewPatient {
public:
    // `progress` shows the loading of the medicine record; may be null.
    ViewPatient(DataModule &dm, Session &session, Prompter &prompter, ProgressReporter *progress = nullptr);

    // On failure the user has been told which query failed, and the editable datasets of the
    // opening and tb_Drugs are closed, so that no later save can write a half-opened record.
    OpenedAdmission open(qint64 hospitalRecordId);

    // The workstation's IPv4 address in dotted form (the last one the host name resolves to),
    // or an empty text when the name cannot be resolved.
    static QString GetIPAddress();
    // The last IPv4 address of a list, or an empty text.
    static QString lastIPv4(const QList<QHostAddress> &addresses);

    static QString failureText(const QString &detail);

    // Drops what an opening loaded: the editable datasets and tb_Drugs are closed, so that no
    // later save can write them (a failed opening, or one the physician declined).
    void abandon();

private:
    Result loadAdmission(qint64 id, OpenedAdmission &out);
    Result findRecordHolder(qint64 id);
    Result openSummary(qint64 id, OpenedAdmission &out);

    DataModule &m_dm;
    Session &m_session;
    Prompter &m_prompter;
    ProgressReporter *m_progress;
};

// The whole opening as the main window runs it after its own part. An admission still open in
// the clinical summary window is closed first, in order (its unsaved entries asked about, its
// medicine record saved, its record holder released); when the physician chooses to stay with
// it (Cancel), nothing else happens and ok is false. Then the admission is opened, handed to the
// window (refid, generation label) and the window is shown without blocking. When the opening
// fails or the physician declines another user's hold (ok false), what it loaded is dropped and
// the window stays closed; the main window then restores its list's refresh.
OpenedAdmission openPatientRecord(ViewPatient &op, Tf_RFA &form, qint64 hospitalRecordId);

} // namespace kiv
