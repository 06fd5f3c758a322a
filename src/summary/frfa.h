#pragma once

#include "medicinerecord.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace kiv {

class DataModule;
class Prompter;
class Session;

// The clinical summary window ("Patient's Clinical Summary"). For now its frame: the patient
// header and the label of the last medicine generation; the pages come later. It works on the
// datasets the opening of an admission has loaded and is shown without blocking the main window.
class Tf_RFA : public QWidget {
    Q_OBJECT
public:
    Tf_RFA(DataModule &dm, Session &session, Prompter &prompter, QWidget *parent = nullptr);

    // Shows the window for the admission in `refid` (maximised, not modal); a window that is
    // already visible gets the new admission's header and comes to the front.
    void showRecord();

    // The showing steps that exist so far: the patient header.
    void FormShow();
    // Patient, admission and discharge labels from the admission list's row of `refid`
    // (brw_IpdList), or from the patient header query (brw_Patient) when the list does not hold it.
    void fillHeader();
    // The drugs page's label of the last generation, as loading the medicine record left it.
    void setGenerationLabel(const GenerationLabel &label);

    // Texts of the header, for the window and its tests.
    static QString patientText(const QString &admissionType, qint64 id, const QString &lastName,
                               const QString &firstName, const QString &middleName);
    static QString dateTimeText(const QDateTime &dt);

    qint64 refid = 0; // hospital record ID of the admission in work

    QLabel *cxLabel37;   // patient
    QLabel *lblAdmitted; // "ADMITTED"
    QLabel *lblAdmittedColon;
    QLabel *cxLabel101;  // admission date and time
    QLabel *lblDischarged; // "DISCHARGED"
    QLabel *lblDischargedColon;
    QLabel *cxLabel102;  // discharge date and time
    QLabel *cxLabel180;  // last generation of the medicine record
    QPushButton *cxButton2; // "&Close"

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setDischargeVisible(bool visible);

    DataModule &m_dm;
    Session &m_session;
    Prompter &m_prompter;
};

} // namespace kiv
