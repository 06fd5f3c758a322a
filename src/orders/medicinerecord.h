#pragma once

#include "result.h"

#include <QDateTime>
#include <QString>

namespace kiv {

class DataModule;
class ProgressReporter;

// The label of the drugs page that tells when the record was first generated.
struct GenerationLabel {
    QString text;
    bool visible = false;
};

// What loading the medicine record gives back to the window that shows it.
struct DrugsView {
    Result result;          // failure: the message says which query failed
    GenerationLabel label;  // meaningful only on success
    int rows = 0;           // rows now in tb_Drugs
};

// The admission's stored medicine record (HIS_PHICDRUGS) brought onto the screen (tb_Drugs).
// Used by the opening of an admission, after every save of the record and after each
// hand-entered medicine.
class MedicineRecord {
public:
    // `progress` may be null (nothing is shown then).
    explicit MedicineRecord(DataModule &dm, ProgressReporter *progress = nullptr);

    // Reopens the server clock, reads the admission's rows that are not cancelled (CANCELLED 'N'
    // or null) into tb_Drugs in their stored order with the first row current, and works out the
    // generation label from the earliest DATEGENERATED. The progress window is shown only when
    // there are rows. On failure tb_Drugs is left closed, so that nothing half-loaded can be
    // saved back.
    DrugsView viewDrugs(qint64 hospitalRecordId);

    // "Last Date and Time of Generation: 05/03/2021 02:05 PM".
    static QString generationLabelText(const QDateTime &lastGenerated);
    // How a generation time is written into tb_Drugs.DATEGENERATED: "05/03/2021 02:05:09 PM".
    static QString dateGeneratedText(const QDateTime &when);

    static QString loadingCaption() { return QStringLiteral("Loading Medicine Record"); }

private:
    // The loading itself; viewDrugs closes tb_Drugs when it fails.
    DrugsView load(qint64 hospitalRecordId);
    // tb_Drugs emptied and filled from the open brw_Drugs.
    Result loadRows(int &rows);
    // NAME of the user with that ID through brw_user1, or an empty text when there is none.
    Result userName(const QVariant &userId, QString &name);

    DataModule &m_dm;
    ProgressReporter *m_progress;
};

} // namespace kiv
