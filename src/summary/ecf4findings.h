#pragma once

// The electronic CF4's findings in the clinical summary window: "Check eCF4" beside Print shows
// them in a list, and posting shows the same list first when there are any (it informs; posting's
// own rules decide). Choosing a finding goes to its page and editor.

#include "ecf4.h"

#include <QDialog>

class QListWidget;
class QPushButton;

namespace kiv {

class DataModule;
class Prompter;
class Tf_RFA;

// The findings of the open admission's summary as its file would carry them: the stored admission
// read through a data module of its own (the window's rows stay where they are), with the entries
// on screen (qry_RFA and the chief complaint of qry_HospRec) laid over it. What the records office
// supplies at export (claim and transmittal numbers, patient type, certificate ID) is left out.
Result checkOpenSummary(DataModule &dm, qint64 hospitalRecordId, QList<ecf4::Finding> *out);

class Ecf4FindingsDialog : public QDialog {
    Q_OBJECT
public:
    enum Purpose { Check, Posting };
    Ecf4FindingsDialog(const QList<ecf4::Finding> &findings, Purpose purpose, QWidget *parent = nullptr);

    // The finding the user chose to mend (its index in the list), or -1.
    int chosen() const { return m_chosen; }

    QListWidget *lstFindings;
    QPushButton *btnGoTo;     // "Go to the entry"
    QPushButton *btnContinue; // "Continue posting" (posting) or "Close"

private:
    void choose();
    int m_chosen = -1;
};

// The Check eCF4 button (`posting` false) and the step before posting (`posting` true): finds,
// shows and, on a choice, goes to the page and editor. Returns whether posting goes on: true
// without findings or on "Continue posting"; false when the user chose a finding or closed the list.
bool showEcf4Findings(Tf_RFA &window, DataModule &dm, Prompter &prompter, bool posting);

} // namespace kiv
