/*
 * Runs the electronic CF4 check for the summary open in the window and shows what it finds.
 * checkOpenSummary loads the stored admission through a second data module opened with the same
 * settings. It lays the on-screen summary row and chief complaint over that admission and builds
 * findings with settings read from the working directory and the server's date. It then drops the
 * rules filled in at export. showEcf4Findings sorts the findings blocking-first and shows them in
 * Ecf4FindingsDialog. When a row is chosen, it sends the window to that finding's page and editor.
 * The dialog keeps the chosen index and closes rejected, so the caller can tell a choice apart
 * from Continue.
 */
#include "ecf4findings.h"

#include "datamodule.h"
#include "frfa.h"
#include "prompter.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kiv {

namespace {

// Supplied at export, not mended in the window.
bool suppliedAtExport(const ecf4::Finding &f)
{
    static const QStringList rules{QStringLiteral("certificate"), QStringLiteral("claim-id"),
                                   QStringLiteral("transmittal-id"), QStringLiteral("patient-type")};
    // A finding whose rule is one of these four strings is dropped by checkOpenSummary; every
    // other rule, an empty one included, is kept.
    return rules.contains(f.rule);
}

} // namespace

Result checkOpenSummary(DataModule &dm, qint64 id, QList<ecf4::Finding> *out)
{
    // Cleared first, so a failed read leaves the caller an empty list.
    out->clear();
    // A data module of its own, opened on the window's database settings, so loading the stored
    // admission does not move or reopen the window's datasets; it is closed right after loading,
    // whether loading worked or not.
    DataModule reader(QStringLiteral("kiv_ecf4check"));
    Result r = reader.db().open(dm.db().settings());
    if (!r)
        return r;
    ecf4::Input input;
    r = ecf4::load(reader, id, &input);
    reader.closeAll();
    if (!r)
        return r;
    // Unsaved entries are checked too: each non-calculated field of the current qry_RFA row is
    // inserted under its upper-cased name, replacing the stored value load put there. With the
    // dataset closed or without a current row, the stored values stand.
    const Dataset &rfa = dm.ds(QStringLiteral("qry_RFA"));
    if (rfa.isOpen() && rfa.currentRow() >= 0)
        for (const FieldDef &f : rfa.fields())
            if (!f.calculated)
                input.summary.insert(f.name.toUpper(), rfa.value(f.name));
    const Dataset &hosp = dm.ds(QStringLiteral("qry_HospRec"));
    if (hosp.isOpen() && hosp.currentRow() >= 0)
        input.admission.insert(QStringLiteral("CHIEFCOMPLAINT"), hosp.value(QStringLiteral("CHIEFCOMPLAINT")));
    ecf4::Settings settings;
    ecf4::readConfig(QDir::currentPath(), &settings);
    // The check's today comes from the server's clock, not the workstation's.
    settings.today = dm.serverNow().date();
    for (const ecf4::Finding &f : ecf4::build(input, settings).findings)
        if (!suppliedAtExport(f))
            out->append(f);
    return Result::success();
}

Ecf4FindingsDialog::Ecf4FindingsDialog(const QList<ecf4::Finding> &findings, Purpose purpose, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEcf4Findings"));
    setWindowTitle(QStringLiteral("eCF4 check"));
    // Counted for the heading, and to choose between its two texts.
    int blocking = 0;
    for (const ecf4::Finding &f : findings)
        blocking += f.blocking() ? 1 : 0;
    auto *heading = new QLabel(this);
    heading->setObjectName(QStringLiteral("lblEcf4Summary"));
    heading->setWordWrap(true);
    QString text = QStringLiteral("%1 finding(s), %2 blocking: PhilHealth would refuse the electronic CF4 until the "
                                  "blocking ones are mended.")
                       .arg(findings.size())
                       .arg(blocking);
    // With no blocking findings the heading only counts warnings, e.g. 3 findings, 0 blocking
    // gives "3 warning(s); nothing blocks the electronic CF4."
    if (blocking == 0)
        text = QStringLiteral("%1 warning(s); nothing blocks the electronic CF4.").arg(findings.size());
    if (purpose == Posting)
        text += QStringLiteral("\nA posted summary can no longer be changed. Choose a finding to mend it first, or "
                               "continue posting.");
    heading->setText(text);

    lstFindings = new QListWidget(this);
    lstFindings->setObjectName(QStringLiteral("lstEcf4Findings"));
    lstFindings->setWordWrap(true);
    lstFindings->setSpacing(3);
    lstFindings->setMinimumSize(640, 280);
    for (const ecf4::Finding &f : findings) {
        auto *item = new QListWidgetItem(
            QStringLiteral("%1  %2\n%3 %4").arg(f.blocking() ? QStringLiteral("BLOCKING") : QStringLiteral("WARNING"),
                                                 f.item, f.problem, f.action),
            lstFindings);
        item->setForeground(f.blocking() ? QColor(0xB0, 0, 0) : QColor(0x80, 0x60, 0));
        // A negative page means the finding has no page to go to; goesSomewhere keeps Go to the
        // entry greyed for it.
        if (f.page < 0)
            item->setToolTip(QStringLiteral("Mended outside this window."));
    }
    if (!findings.isEmpty())
        lstFindings->setCurrentRow(0);

    btnGoTo = new QPushButton(QStringLiteral("&Go to the entry"), this);
    btnGoTo->setObjectName(QStringLiteral("btnGoTo"));
    btnContinue = new QPushButton(purpose == Posting ? QStringLiteral("&Continue posting") : QStringLiteral("&Close"), this);
    btnContinue->setObjectName(QStringLiteral("btnContinue"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnGoTo);
    buttons->addWidget(btnContinue);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(lstFindings, 1);
    layout->addLayout(buttons);

    // List rows are added in the order of findings, so the current row indexes the captured copy
    // directly; row -1 (nothing current) or a negative page disables the button.
    auto goesSomewhere = [this, findings] {
        const int row = lstFindings->currentRow();
        btnGoTo->setEnabled(row >= 0 && findings.value(row).page >= 0);
    };
    goesSomewhere();
    connect(lstFindings, &QListWidget::currentRowChanged, this, goesSomewhere);
    // Activating a row acts as Go to the entry, but only when that button is enabled.
    connect(lstFindings, &QListWidget::itemActivated, this, [this] {
        if (btnGoTo->isEnabled())
            choose();
    });
    connect(btnGoTo, &QPushButton::clicked, this, &Ecf4FindingsDialog::choose);
    connect(btnContinue, &QPushButton::clicked, this, &QDialog::accept);
}

void Ecf4FindingsDialog::choose()
{
    m_chosen = lstFindings->currentRow();
    // Closing as Rejected keeps Accepted for Continue alone; the caller reads the choice from
    // chosen().
    done(QDialog::Rejected);
}

bool showEcf4Findings(Tf_RFA &window, DataModule &dm, Prompter &prompter, bool posting)
{
    QList<ecf4::Finding> findings;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Result r = checkOpenSummary(dm, window.refid, &findings);
    QApplication::restoreOverrideCursor();
    if (!r) {
        prompter.error(QStringLiteral("The eCF4 check could not read the admission.\n\n%1").arg(r.message()));
        // A failed read is reported and then treated like a clean check.
        return true; // the check informs; posting goes on by its own rules
    }
    // Blocking findings first, each group in the form's order.
    std::stable_sort(findings.begin(), findings.end(),
                     [](const ecf4::Finding &a, const ecf4::Finding &b) { return a.blocking() && !b.blocking(); });
    // Check mode tells the user there is nothing to mend; posting goes on silently.
    if (findings.isEmpty()) {
        if (!posting)
            prompter.information(QStringLiteral("The eCF4 check found nothing to mend."));
        return true;
    }
    Ecf4FindingsDialog dialog(findings, posting ? Ecf4FindingsDialog::Posting : Ecf4FindingsDialog::Check, &window);
    const bool goOn = dialog.exec() == QDialog::Accepted;
    const int chosen = dialog.chosen();
    // The index is into the sorted list, the same order the dialog was given.
    if (chosen >= 0)
        window.goToEditor(findings[chosen].page, findings[chosen].editor);
    // Check mode always returns false. Posting returns true only on Continue posting. Choosing a
    // finding or closing the dialog rejects it, so posting stops.
    return posting && goOn;
}

} // namespace kiv
