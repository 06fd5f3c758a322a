// The clinical summary window driven through the program's real windows: the ways out of an open
// admission (each asks about the unsaved entries of every page and of an open order dialog in one
// question; Yes stores them, No drops them, Cancel keeps everything), the documents a posting
// leaves editable, the dialogs that stay in front of it, its keys and its refusals.
#include "app.h"
#include "datamodule.h"
#include "dbeditors.h"
#include "fbrwicd.h"
#include "fdoctororder.h"
#include "flogin.h"
#include "fmain.h"
#include "funpostremarks.h"
#include "patientlist.h"
#include "frfa.h"
#include "cf4pages.h"
#include "instancechannel.h"
#include "prompter.h"
#include "scriptedprompter.h"
#include "signin.h"
#include "testdb.h"

#include <QAction>
#include <QDialog>
#include <QMainWindow>
#include <QWindow>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using namespace kiv;
using kiv::test::ScriptedPrompter;
using kiv::test::TestDb;
using kiv::test::answerLogin;

namespace {

// The ways out of an open admission; the order has to match wayNames, which the data rows index by
// these values to build their names.
enum Way { CloseButton, WindowClose, AnotherAdmission, LogOff, OverrideEnding, CloseRequest, MainWindowClose };
const char *const wayNames[] = {"Close", "window's close button", "another admission", "log off",
                                "override's ending", "close request", "main window's close button"};

// A page with entries: the document chosen in the side column, its dataset and table, and what
// the closing question calls it.
struct Page {
    // Used in the data row names.
    const char *name;
    // The Tf_RFA document value that the tests switch on to choose which button or action opens
    // the document.
    int document;
    // The tab index currentPage() must report once the document is chosen; indices below 4 are CF4
    // pages taken from cf4Pages(), the rest from pageContent().
    int page;
    // Dataset name an editor has to be bound to for textEditorOn to pick it.
    const char *dataset;
    // Table and key column stored() reads from; HIS_PHICCF4 is keyed by HOSPITALRECORDID, the
    // others by HOSPRECID.
    const char *table;
    const char *key;
    // The text the closing question has to use, compared through Tf_RFA::unsavedEditsQuestion.
    const char *caption;
};
// postingLeavesTheDocumentsEditable indexes this array by 1 to 5, so those rows must stay
// discharge summary, OB history, medical abstract, clinical record and CF3 in that order.
const Page pages[] = {
    {"CF4", Tf_RFA::CF4, 0, "qry_RFA", "HIS_PHICCF4", "HOSPITALRECORDID", "the clinical summary (CF4)"},
    {"discharge summary", Tf_RFA::DischargeSummary, 6, "qry_DisSum", "HIS_PHICDISCHARGESUMMARY", "HOSPRECID",
     "the discharge summary"},
    {"OB history", Tf_RFA::ObHistory, 7, "qry_OB", "HIS_PHICOB", "HOSPRECID", "the OB history and physical examination"},
    {"medical abstract", Tf_RFA::MedicalAbstract, 8, "qry_MedAbs", "HIS_PHICMEDABSTRACT", "HOSPRECID",
     "the medical abstract"},
    {"clinical record", Tf_RFA::ClinicalRecord, 9, "qry_PCR", "HIS_PHICPCR", "HOSPRECID", "the patient's clinical record"},
    {"CF3", Tf_RFA::CF3, 11, "qry_CF3", "HIS_PHICCF3", "HOSPRECID", "the CF3"},
    {"referral form", Tf_RFA::ReferralForm, 13, "qry_refForm", "HIS_REFFERALFORM", "HOSPRECID", "the referral form"},
    {"referral letter", Tf_RFA::ReferralLetter, 14, "qry_refLetter", "HIS_REFFERALLETTER", "HOSPRECID",
     "the referral letter"},
};

// The first editable text editor (one line or memo) of a page bound to a text field of `dataset`.
QWidget *textEditorOn(QWidget *page, const QString &dataset)
{
    for (QWidget *w : page->findChildren<QWidget *>()) {
        // dbEditor gives null for widgets not bound to a field, and such widgets fail the checks
        // below.
        DbEditor *e = dbEditor(w);
        const bool text = qobject_cast<DbMemo *>(w) || qobject_cast<DbTextEdit *>(w);
        const FieldDef *f = e ? e->link()->fieldDef() : nullptr;
        // A widget qualifies if it is a memo or text edit on the given dataset, not locked, not
        // readOnly, and on a String or Memo field whose size is 0 or at least 17, so the
        // 17-character "TYPED ON THE WARD" fits whole.
        if (text && f && e->dataset()->name() == dataset && !e->isLocked() && !w->property("readOnly").toBool()
            && (f->type == FieldType::String || f->type == FieldType::Memo) && (f->size == 0 || f->size >= 17))
            return w;
    }
    // Null when the page has no such editor; every caller QVERIFYs the result.
    return nullptr;
}
QString textOf(QWidget *w)
{
    // Anything that is not a QPlainTextEdit is cast to QLineEdit unchecked, so callers may only
    // pass editors of one of those two kinds.
    if (auto *m = qobject_cast<QPlainTextEdit *>(w))
        return m->toPlainText();
    return static_cast<QLineEdit *>(w)->text();
}
void typeInto(QWidget *w, const QString &text)
{
    w->setFocus();
    // Selecting everything first makes the typing replace what the editor held rather than add to
    // it, so textOf can compare the whole text.
    if (auto *m = qobject_cast<QPlainTextEdit *>(w))
        m->selectAll();
    else
        static_cast<QLineEdit *>(w)->selectAll();
    QTest::keyClicks(w, text);
}

} // namespace

// init creates the physician doc and two admissions, each with an unposted CF4 row; startApp signs
// doc in, and every test opens one of these admissions.
class TestSummaryWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> t;
    std::unique_ptr<ScriptedPrompter> prompter;
    StartupPaths paths;
    // admitted was admitted two days ago and second one day ago; doc is the physician's user id,
    // which the tests expect in RECORDHOLDERID while admitted is open.
    qint64 admitted = 0, second = 0, doc = 0;

    // The program started and signed in as the physician.
    std::unique_ptr<App> startApp(QList<int> *quits)
    {
        auto app = std::make_unique<App>(*prompter, paths);
        Tf_Main *main = app->windows().f_Main;
        // The hook keeps a pointer to the caller's list; callers declare quits before the app, so
        // the app is destroyed first and the pointer is never left dangling.
        main->setQuitHook([quits](int code) { *quits << code; });
        QSignalSpy started(main, &Tf_Main::started);
        answerLogin(app->windows().f_Login, "doc", "pw-doc");
        main->show();
        // wait() returns false when started was already emitted before waiting began, so nullptr
        // is returned only if started never arrived at all.
        if (!started.wait(5000) && started.isEmpty())
            return nullptr;
        return app;
    }
    QString stored(const Page &p, const QString &field, qint64 admission)
    {
        return t->scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(field, QLatin1String(p.table),
                                                                             QLatin1String(p.key)),
                         {admission})
            .toString();
    }
    int questions() const
    {
        // Only confirmCancel entries are counted, the kind of entry the closing question is logged
        // as.
        int n = 0;
        for (const auto &m : prompter->log())
            n += m.kind == QLatin1String("confirmCancel");
        return n;
    }
    QString question() const
    {
        // Text of the first confirmCancel entry, or an empty string when none was asked.
        for (const auto &m : prompter->log())
            if (m.kind == QLatin1String("confirmCancel"))
                return m.text;
        return {};
    }

private slots:
    void init()
    {
        t = std::make_unique<TestDb>();
        prompter = std::make_unique<ScriptedPrompter>();
        t->insert("SYS_COMPANYLIST", {{"ID", 1}, {"NAME", "SAN ROQUE GENERAL HOSPITAL"}});
        // doc may unpost (UNPOSTKIV Y) and has PFID 1, but is not an administrator.
        doc = t->insert("USERADMIN", {{"LOGINNAME", "doc"}, {"LOGINPASSWORD", "pw-doc"}, {"NAME", "DR DOC"},
                                      {"ADMINISTRATOR", "N"}, {"UNPOSTKIV", "Y"}, {"PHARMACYACCESS", "N"},
                                      {"PFID", 1}, {"CANCELLED", "N"}});
        const QDateTime now = QDateTime::currentDateTime();
        admitted = t->insert("HIS_HOSPITALRECORD", {{"LASTNAME", "DELA CRUZ"}, {"FIRSTNAME", "JUAN"},
                                                    {"ADMISSIONTYPE", "I"}, {"CANCELLED", "N"},
                                                    {"DATETIMEADMITTED", now.addDays(-2)}});
        second = t->insert("HIS_HOSPITALRECORD", {{"LASTNAME", "SANTOS"}, {"FIRSTNAME", "MARIA"},
                                                  {"ADMISSIONTYPE", "I"}, {"CANCELLED", "N"},
                                                  {"DATETIMEADMITTED", now.addDays(-1)}});
        // Both admissions get an unposted CF4 row with no holder, so either one can be opened, and
        // the posting updates below reach both.
        for (qint64 id : {admitted, second})
            t->insert("HIS_PHICCF4", {{"HOSPITALRECORDID", id}, {"CF4POSTED", "N"}, {"BPSTATUS", "W"}});
        QVERIFY(kiv::test::pointAt(*t, &paths));
    }
    void cleanup()
    {
        prompter.reset();
        t.reset();
    }

    // Every way out × every page typed into; the answers turn over Yes, No and Cancel.
    void everyWayOutAsksAboutEveryPage_data()
    {
        QTest::addColumn<int>("way");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("answer");
        int n = 0;
        // n counts rows across all ways and pages, 7 × 8 = 56 in all, and the answer cycles Yes,
        // No, Cancel with it. Because 8 pages leave remainder 2 modulo 3, each way starts on a
        // different answer: CF4 gets Yes with Close (n 0), Cancel with the window's close button
        // (n 8) and No with another admission (n 16).
        for (int way = CloseButton; way <= MainWindowClose; ++way)
            for (int page = 0; page < int(std::size(pages)); ++page, ++n) {
                // 1, 0 and -1 are the values prompter->answer takes for Yes, No and Cancel.
                const int answer = n % 3 == 0 ? 1 : n % 3 == 1 ? 0 : -1;
                QTest::addRow("%s, %s, %s", wayNames[way], pages[page].name,
                              answer == 1 ? "Yes" : answer == 0 ? "No" : "Cancel")
                    << way << page << answer;
            }
    }
    void everyWayOutAsksAboutEveryPage()
    {
        QFETCH(int, way);
        QFETCH(int, page);
        QFETCH(int, answer);
        const Page &p = pages[page];
        QList<int> quits;
        auto app = startApp(&quits);
        QVERIFY(app);
        const Windows &w = app->windows();
        Tf_RFA *form = w.f_RFA;
        w.f_Main->onViewPatient(admitted);
        QVERIFY(form->isOpen());

        // The document chosen as the physician does, then typed into.
        switch (p.document) {
        // No click for the CF4: opening the admission already has to show page 0, which the
        // QCOMPARE below checks.
        case Tf_RFA::CF4: break;
        case Tf_RFA::DischargeSummary: form->cxButton16->click(); break;
        case Tf_RFA::MedicalAbstract: form->cxButton17->click(); break;
        case Tf_RFA::ClinicalRecord: form->cxButton18->click(); break;
        case Tf_RFA::ObHistory: form->cxButton19->click(); break;
        case Tf_RFA::CF3: form->cxButton12->click(); break;
        case Tf_RFA::ReferralForm: form->REFFERALFORM1->trigger(); break;
        case Tf_RFA::ReferralLetter: form->REFFERALLETTER1->trigger(); break;
        }
        QCOMPARE(form->currentPage(), p.page);
        QWidget *content = p.page < 4 ? form->cf4Pages().page(p.page) : form->pageContent(p.page);
        // On the CF4 the history editor is named directly; on other pages the first qualifying
        // text editor is searched for.
        QWidget *editor = p.page == 0 ? form->cf4Pages().editor("HISTORYOFPRESENTILLNESS")
                                      : textEditorOn(content, QLatin1String(p.dataset));
        QVERIFY(editor);
        const QString field = dbEditor(editor)->fieldName();
        // Read before typing, so the No and Cancel outcomes can be checked against the value
        // already stored.
        const QString before = stored(p, field, admitted);
        typeInto(editor, "TYPED ON THE WARD");
        QCOMPARE(textOf(editor), QString("TYPED ON THE WARD"));
        // The log is cleared and the answer scripted only after typing, so questions() counts just
        // the question the way out asks.
        prompter->clear();
        prompter->answer(answer);

        switch (way) {
        case CloseButton:
            form->cxButton2->click();
            break;
        case WindowClose:
            form->close();
            break;
        case AnotherAdmission:
            w.f_Main->onViewPatient(second);
            break;
        case LogOff:
            // The sign-in asked for after logging off is answered with doc's credentials ahead of
            // the trigger.
            answerLogin(w.f_Login, "doc", "pw-doc");
            w.f_Main->Logoff1->trigger();
            break;
        case OverrideEnding:
            // An empty sign-in with the extra flag is scripted before Override (cxButton13), whose
            // tooltip says it ends the program.
            answerLogin(w.f_Login, QString(), QString(), true);
            form->cxButton13->click();
            break;
        case CloseRequest:
            // The instance channel's close-request handler is called directly.
            w.f_Main->instanceChannel()->onCloseRequest();
            break;
        case MainWindowClose:
            w.f_Main->close();
            break;
        }

        // Whatever the way, exactly one question is asked, naming only the page that was typed
        // into.
        QCOMPARE(questions(), 1);
        QCOMPARE(question(), Tf_RFA::unsavedEditsQuestion({QLatin1String(p.caption)}));
        // These three ways end the program, so unless Cancel is chosen they leave exit code 0 in
        // quits.
        const bool ends = way == OverrideEnding || way == CloseRequest || way == MainWindowClose;
        // With Cancel nothing changes: the form stays open on admitted, the typed text remains,
        // the stored value is untouched, no exit happens and doc still holds the CF4 row.
        if (answer < 0) {
            QVERIFY(form->isOpen());
            QCOMPARE(form->refid, admitted);
            QCOMPARE(textOf(editor), QString("TYPED ON THE WARD"));
            QCOMPARE(stored(p, field, admitted), before);
            QVERIFY(quits.isEmpty());
            QCOMPARE(t->scalar("SELECT RECORDHOLDERID FROM HIS_PHICCF4 WHERE HOSPITALRECORDID = ?", {admitted})
                         .toLongLong(),
                     doc);
            return;
        }
        // Yes stores the typed text and No keeps the earlier value; either way RECORDHOLDERID
        // drops to 0, releasing the admission.
        QCOMPARE(stored(p, field, admitted), answer == 1 ? QString("TYPED ON THE WARD") : before);
        QCOMPARE(t->scalar("SELECT RECORDHOLDERID FROM HIS_PHICCF4 WHERE HOSPITALRECORDID = ?", {admitted}).toLongLong(),
                 qint64(0));
        // Opening another admission keeps the form open but on second; every other way closes it.
        if (way == AnotherAdmission) {
            QVERIFY(form->isOpen());
            QCOMPARE(form->refid, second);
        } else {
            QVERIFY(!form->isOpen());
        }
        QCOMPARE(quits, ends ? QList<int>{0} : QList<int>{});
    }

    // Posting locks the CF4's pages only: on a posted summary the companion documents and the CF3
    // stay editable, their copy buttons work, and Save stores what was typed.
    void postingLeavesTheDocumentsEditable_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("copyButton");
        QTest::newRow("discharge summary") << 1 << "cxButton6";
        QTest::newRow("OB history") << 2 << "cxButton11";
        QTest::newRow("medical abstract") << 3 << "cxButton5";
        QTest::newRow("clinical record") << 4 << "cxButton9";
        QTest::newRow("CF3") << 5 << QString();
    }
    void postingLeavesTheDocumentsEditable()
    {
        QFETCH(int, page);
        QFETCH(QString, copyButton);
        const Page &p = pages[page];
        // Every CF4 row is posted with history 'FEVER', so the last check shows Save left the
        // locked CF4 untouched.
        QVERIFY(t->exec("UPDATE HIS_PHICCF4 SET CF4POSTED = 'Y', CF4POSTEDBY = 1, HISTORYOFPRESENTILLNESS = 'FEVER'"));
        QList<int> quits;
        auto app = startApp(&quits);
        QVERIFY(app);
        Tf_RFA *form = app->windows().f_RFA;
        app->windows().f_Main->onViewPatient(admitted);
        QVERIFY(form->isOpen());
        QVERIFY(form->CF4POSTED->isChecked());
        QVERIFY(dbEditor(form->cf4Pages().editor("HISTORYOFPRESENTILLNESS"))->isLocked()); // the CF4 stays locked

        // The data rows only reach CF3, discharge summary, medical abstract, clinical record and
        // OB history, so OB history falls to the last branch.
        QPushButton *choice = p.document == Tf_RFA::CF3 ? form->cxButton12
                              : p.document == Tf_RFA::DischargeSummary ? form->cxButton16
                              : p.document == Tf_RFA::MedicalAbstract  ? form->cxButton17
                              : p.document == Tf_RFA::ClinicalRecord   ? form->cxButton18
                                                                       : form->cxButton19;
        choice->click();
        QCOMPARE(form->currentPage(), p.page);
        QWidget *editor = textEditorOn(form->pageContent(p.page), QLatin1String(p.dataset));
        QVERIFY2(editor, "an editable text editor on the document's page");
        // The CF3 row has no copy button to check.
        if (!copyButton.isEmpty()) {
            auto *copy = form->pageContent(p.page)->findChild<QPushButton *>(copyButton);
            QVERIFY(copy);
            QVERIFY(copy->isEnabled());
        }
        typeInto(editor, "WRITTEN AFTER POSTING");
        prompter->clear();
        form->btnSave->click();
        // Save stored the companion document's field while the CF4 history kept 'FEVER'.
        QCOMPARE(stored(p, dbEditor(editor)->fieldName(), admitted), QString("WRITTEN AFTER POSTING"));
        QCOMPARE(t->scalar("SELECT HISTORYOFPRESENTILLNESS FROM HIS_PHICCF4 WHERE HOSPITALRECORDID = ?", {admitted})
                     .toString(),
                 QString("FEVER"));
    }

    // The dialogs the summary opens belong to it: shown, they stand over the summary window
    // (their transient parent), never over the patient list, whose window would come up with them.
    void summaryDialogsStandOverIt_data()
    {
        QTest::addColumn<QString>("dialog");
        // Each name is looked up as a QDialog child of the summary window.
        for (const char *name : {"f_Meds", "f_Freq", "f_Route", "f_Charges", "f_brwICD", "f_DoctorOrder"})
            QTest::newRow(name) << QString(name);
    }
    void summaryDialogsStandOverIt()
    {
        QFETCH(QString, dialog);
        QList<int> quits;
        auto app = startApp(&quits);
        QVERIFY(app);
        Tf_RFA *form = app->windows().f_RFA;
        app->windows().f_Main->onViewPatient(admitted);
        QVERIFY(form->isVisible());
        auto *dlg = form->findChild<QDialog *>(dialog);
        QVERIFY2(dlg, "the dialog is the summary window's");
        QWidget *owner = dlg->parentWidget();
        // Parents that are windows themselves are climbed until the summary, so a dialog opened
        // from another dialog is traced back to it.
        while (owner && owner->isWindow() && owner != form)
            owner = owner->parentWidget(); // a name dialog of Add Medicine belongs to it
        QCOMPARE(owner ? owner->window() : nullptr, static_cast<QWidget *>(form));
        // The transient parent is checked only for a dialog whose direct parent lies in the
        // summary window.
        if (dlg->parentWidget()->window() == form) {
            dlg->show();
            QVERIFY(dlg->windowHandle());
            QCOMPARE(dlg->windowHandle()->transientParent(), form->windowHandle());
            dlg->hide();
        }
    }

    // Messages go over the window they came from and give it the focus back; a message that
    // follows another while no window is active goes over the same window, not the patient list.
    void messagesStandOverTheSummary()
    {
        // Two plain widgets: list as the main window and summary as a separate top-level window
        // owned by it; QtPrompter gets list as its parent.
        QMainWindow list;
        QWidget summary(&list, Qt::Window);
        list.show();
        summary.show();
        QVERIFY(QTest::qWaitForWindowExposed(&summary));
        summary.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&summary));
        QtPrompter real(&list);
        QList<QWidget *> parents;
        auto answerNext = [&] {
            // The zero timer runs inside the message's modal loop, records the box's parent,
            // clears the active window and accepts the box.
            QTimer::singleShot(0, &summary, [&] {
                QTRY_VERIFY(QApplication::activeModalWidget());
                QWidget *box = QApplication::activeModalWidget();
                parents << box->parentWidget();
                QApplication::setActiveWindow(nullptr); // the window manager has not given the focus back yet
                static_cast<QDialog *>(box)->accept();
            });
        };
        answerNext();
        real.information("Saved.");
        // After the first message the focus has to be back on summary; it is then cleared again,
        // so the second message is asked with no active window.
        QTRY_COMPARE(QApplication::activeWindow(), &summary);
        QApplication::setActiveWindow(nullptr);
        answerNext();
        real.warning("A second message.");
        // Both boxes went over summary although the prompter's parent is list.
        QCOMPARE(parents, (QList<QWidget *>{&summary, &summary}));
        QTRY_COMPARE(QApplication::activeWindow(), &summary);
    }

    // After an unposting the list, read again, keeps the unposted admission selected, not the
    // admission opened last.
    void unpostingKeepsTheAdmissionSelected()
    {
        // Both the CF4 and the hospital record rows are posted, so Unpost applies to second.
        QVERIFY(t->exec("UPDATE HIS_PHICCF4 SET CF4POSTED = 'Y', CF4POSTEDBY = 1"));
        QVERIFY(t->exec("UPDATE HIS_HOSPITALRECORD SET CF4POSTED = 'Y', CF4POSTEDBY = 1"));
        QList<int> quits;
        auto app = startApp(&quits);
        QVERIFY(app);
        Tf_Main *main = app->windows().f_Main;
        Dataset &list = app->dm().ds("brw_IpdList");
        QTRY_COMPARE(list.recordCount(), 2);
        QVERIFY(list.locate("ID", admitted));
        // The list's current row, admitted, is opened and closed; hospid still holds it
        // afterwards, giving the selection something to drift back to.
        main->ViewPatExecute(); // the admission opened last
        QVERIFY(app->windows().f_RFA->isOpen());
        QVERIFY(app->windows().f_RFA->close());
        QCOMPARE(main->hospid, admitted);

        QVERIFY(list.locate("ID", second));
        auto *remarks = app->windows().f_UnpostRemarks;
        // The remarks dialog is filled and accepted from a zero timer, which runs inside the
        // dialog's loop while Unpost1's trigger waits.
        QTimer::singleShot(0, remarks, [remarks] {
            QTRY_VERIFY(remarks->isVisible());
            remarks->findChild<QPlainTextEdit *>("cxMemo1")->setPlainText("WRONG DIAGNOSIS");
            remarks->accept();
        });
        main->Unpost1->trigger();

        QCOMPARE(t->scalar("SELECT CF4POSTED FROM HIS_PHICCF4 WHERE HOSPITALRECORDID = ?", {second}).toString(),
                 QString("N"));
        // The re-read list still has both rows, with second as the dataset's current record and as
        // the grid's current row; the grid shows listView's rows, so the index is mapped to the
        // source before ID is read.
        QCOMPARE(list.recordCount(), 2);
        QCOMPARE(list.asLargeInt("ID"), second);
        const QModelIndex current = main->cxGrid1->currentIndex();
        QVERIFY(current.isValid());
        QCOMPARE(list.rowValue(main->listView->mapToSource(current).row(), "ID").toLongLong(), second);
    }

    // The keyboard's main paths: Enter on a selected admission opens it; Ctrl+PgDn, Ctrl+PgUp,
    // Ctrl+Tab and Ctrl+Shift+Tab move between the summary's pages, also from inside an editor.
    void keysOpenAdmissionsAndMoveBetweenPages_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        const int ctrl = int(Qt::ControlModifier), ctrlShift = int(Qt::ControlModifier | Qt::ShiftModifier);
        QTest::newRow("Ctrl+PgDn") << int(Qt::Key_PageDown) << ctrl << 0 << 1;
        QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << ctrl << 1 << 2;
        QTest::newRow("Ctrl+PgUp") << int(Qt::Key_PageUp) << ctrl << 2 << 1;
        // Shift with Tab arrives as Key_Backtab, so that row sends Backtab together with both
        // modifiers.
        QTest::newRow("Ctrl+Shift+Tab") << int(Qt::Key_Backtab) << ctrlShift << 1 << 0;
        // From page 5, Ctrl+PgDn wraps round to page 0.
        QTest::newRow("Ctrl+PgDn on the last CF4 page wraps") << int(Qt::Key_PageDown) << ctrl << 5 << 0;
    }
    void keysOpenAdmissionsAndMoveBetweenPages()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, from);
        QFETCH(int, to);
        QList<int> quits;
        auto app = startApp(&quits);
        QVERIFY(app);
        Tf_Main *main = app->windows().f_Main;
        Tf_RFA *form = app->windows().f_RFA;
        Dataset &list = app->dm().ds("brw_IpdList");
        QTRY_COMPARE(list.recordCount(), 2);
        QVERIFY(list.locate("ID", second));
        main->cxGrid1->setFocus();
        // Enter on the grid opens the selected row, second.
        QTest::keyClick(main->cxGrid1, Qt::Key_Return);
        QVERIFY(form->isOpen());
        QCOMPARE(form->refid, second);

        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        form->setCurrentPage(from);
        // From page 0 the keys start inside the CF4 history editor, otherwise on the tab bar, so
        // paths from an editor and from the tabs are both covered.
        QWidget *focus = from == 0 ? form->cf4Pages().editor("HISTORYOFPRESENTILLNESS") : form->cxPageControl1->tabBar();
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(form->currentPage(), to);
        // currentPage() and the tab widget's index have to agree.
        QCOMPARE(form->cxPageControl1->currentIndex(), to);
    }

    // In the ICD browser Enter in the search box searches (the dialog stays); Enter or a double
    // click on a code picks it.
    void icdBrowserKeys_data()
    {
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("Enter on the code") << false;
        QTest::newRow("double click on the code") << true;
    }
    void icdBrowserKeys()
    {
        QFETCH(bool, doubleClick);
        // Two of the three codes start with J, so searching "J" leaves 2 rows.
        t->insert("HIS_ICDCODE", {{"CODE", "A09"}, {"DESCRIPTION", "DIARRHOEA"}, {"CANCELLED", "N"}});
        t->insert("HIS_ICDCODE", {{"CODE", "J18.9"}, {"DESCRIPTION", "PNEUMONIA"}, {"CANCELLED", "N"}});
        t->insert("HIS_ICDCODE", {{"CODE", "J45"}, {"DESCRIPTION", "ASTHMA"}, {"CANCELLED", "N"}});
        QList<int> quits;
        auto app = startApp(&quits);
        QVERIFY(app);
        Tf_brwICD *icd = app->windows().f_brwICD;
        int rowsAfterEnter = -1;
        bool stayedOpen = false;
        // The lambda runs inside exec()'s loop; rejecting a dialog that is still open lets exec()
        // return, so a failed pick shows up in result instead of hanging.
        QTimer::singleShot(0, icd, [&] {
            QTRY_VERIFY(icd->isVisible());
            auto *box = icd->findChild<QLineEdit *>("cxTextEdit1");
            auto *grid = icd->findChild<QTableView *>("cxGrid1");
            QTest::keyClicks(box, "J");
            QTest::keyClick(box, Qt::Key_Return);
            rowsAfterEnter = grid->model()->rowCount();
            stayedOpen = icd->isVisible();
            grid->setFocus();
            grid->setCurrentIndex(grid->model()->index(1, 0)); // J45
            if (doubleClick) {
                const QRect cell = grid->visualRect(grid->currentIndex());
                // A real double click: press, release, then the double click's own event.
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
                QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, cell.center());
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            } else {
                QTest::keyClick(grid, Qt::Key_Enter);
            }
            if (icd->isVisible())
                icd->reject();
        });
        const int result = icd->exec();
        QCOMPARE(rowsAfterEnter, 2);
        QVERIFY(stayedOpen);
        QCOMPARE(result, int(QDialog::Accepted));
        // The code picked is the one on row 1 after the search.
        QCOMPARE(icd->selectedCode(), QString("J45"));
    }

    // Esc cancels every dialog of the program (the sign-in excepted: closing it unanswered ends
    // the program).
    void escapeCancelsEveryDialog_data()
    {
        QTest::addColumn<QString>("dialog");
        for (const char *name : {"f_ChangePassword", "f_Meds", "f_Freq", "f_Route", "f_Charges", "f_Users",
                                 "f_UserTemp", "f_ChangeLogs", "f_UnpostRemarks", "f_brwICD", "f_DoctorOrder"})
            QTest::newRow(name) << QString(name);
    }
    void escapeCancelsEveryDialog()
    {
        QFETCH(QString, dialog);
        QList<int> quits;
        auto app = startApp(&quits);
        QVERIFY(app);
        app->windows().f_Main->onViewPatient(admitted);
        auto *dlg = app->windows().f_Main->findChild<QDialog *>(dialog);
        QVERIFY(dlg);
        QTimer::singleShot(0, dlg, [dlg] {
            QTRY_VERIFY(dlg->isVisible());
            // Esc goes to the focused widget if there is one, as a real key press would.
            QWidget *target = dlg->focusWidget() ? dlg->focusWidget() : dlg;
            QTest::keyClick(target, Qt::Key_Escape);
            if (dlg->isVisible()) {
                QWARN("Esc left the dialog open");
                // Accepting a dialog Esc failed to close lets exec() return, and the comparison
                // below then fails on Accepted instead of waiting.
                dlg->done(QDialog::Accepted);
            }
        });
        QCOMPARE(dlg->exec(), int(QDialog::Rejected));
        QVERIFY(!dlg->isVisible());
        QVERIFY(quits.isEmpty());
    }

    // A greyed action says why in its tooltip; the Override button says what it does.
    void greyedActionsSayWhy_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("posted");
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("tip");
        QTest::newRow("Export CF4s without the posting right")
            << "nurse" << false << "ExportCF41" << false << Tf_Main::noExportRightText();
        QTest::newRow("Unpost without the unposting right")
            << "nurse" << true << "Unpost1" << false << Tf_Main::noUnpostRightText();
        QTest::newRow("Unpost of a summary not posted") << "doc" << false << "Unpost1" << false << Tf_Main::notPostedText();
        QTest::newRow("Unpost of a posted summary") << "doc" << true << "Unpost1" << true << Tf_Main::unpostTip();
        QTest::newRow("Generate Medicine Record before discharge")
            << "doc" << false << "cxButton7" << false << "not yet discharged";
        QTest::newRow("posting box without the posting right")
            << "nurse" << false << "CF4POSTED" << false << Tf_RFA::noPostingRightText();
        QTest::newRow("Print without the posting right")
            << "nurse" << false << "cxButton8" << false << Tf_RFA::noPrintingRightText();
        QTest::newRow("Override") << "doc" << false << "cxButton13" << true << "ends the program";
    }
    void greyedActionsSayWhy()
    {
        QFETCH(QString, user);
        QFETCH(bool, posted);
        QFETCH(QString, control);
        QFETCH(bool, enabled);
        QFETCH(QString, tip);
        // nurse has PFID 0 and UNPOSTKIV N; the rows expect greyed posting, printing, export and
        // unposting controls for her.
        t->insert("USERADMIN", {{"LOGINNAME", "nurse"}, {"LOGINPASSWORD", "pw-nurse"}, {"NAME", "NURSE ON DUTY"},
                                {"ADMINISTRATOR", "N"}, {"UNPOSTKIV", "N"}, {"PHARMACYACCESS", "N"}, {"PFID", 0},
                                {"CANCELLED", "N"}});
        if (posted) {
            QVERIFY(t->exec("UPDATE HIS_PHICCF4 SET CF4POSTED = 'Y', CF4POSTEDBY = 1"));
            QVERIFY(t->exec("UPDATE HIS_HOSPITALRECORD SET CF4POSTED = 'Y', CF4POSTEDBY = 1"));
        }
        QList<int> quits;
        // Built here rather than through startApp because the signed-in user changes from row to
        // row.
        auto app = std::make_unique<App>(*prompter, paths);
        Tf_Main *main = app->windows().f_Main;
        main->setQuitHook([&quits](int code) { quits << code; });
        QSignalSpy started(main, &Tf_Main::started);
        answerLogin(app->windows().f_Login, user, "pw-" + user);
        main->show();
        // The same allowance as startApp for a started signal emitted before waiting began.
        QVERIFY(started.wait(5000) || !started.isEmpty());
        Tf_RFA *form = app->windows().f_RFA;
        Dataset &list = app->dm().ds("brw_IpdList");
        QTRY_COMPARE(list.recordCount(), 2);
        QVERIFY(list.locate("ID", admitted));

        QObject *found = nullptr;
        // Export and Unpost are actions of the main window; the other controls are widgets of the
        // opened summary.
        if (control == "ExportCF41" || control == "Unpost1") {
            main->explainUnpost(); // as the list's context menu does when it opens
            found = main->findChild<QAction *>(control);
        } else {
            main->onViewPatient(admitted);
            QVERIFY(form->isOpen());
            found = form->findChild<QWidget *>(control);
        }
        QVERIFY(found);
        // Read through properties so QAction and QWidget are handled alike; the tooltip only has
        // to contain the expected text.
        QCOMPARE(found->property("enabled").toBool(), enabled);
        QVERIFY2(found->property("toolTip").toString().contains(tip), qPrintable(found->property("toolTip").toString()));
    }

    // A close request while the doctor's order dialog is open and typed into: the order is part
    // of the one question; Yes stores it before the program ends, No drops it, Cancel leaves the
    // dialog open with its text.
    void closeRequestAsksAboutAnOpenOrder_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("Yes") << 1;
        QTest::newRow("No") << 0;
        QTest::newRow("Cancel") << -1;
    }
    void closeRequestAsksAboutAnOpenOrder()
    {
        QFETCH(int, answer);
        QList<int> quits;
        auto app = startApp(&quits);
        QVERIFY(app);
        const Windows &w = app->windows();
        Tf_RFA *form = w.f_RFA;
        w.f_Main->onViewPatient(admitted);
        QVERIFY(form->isOpen());
        // Page 4 holds the Add Doctors Order button looked up below.
        form->setCurrentPage(4);
        auto *dialog = w.f_DoctorOrder;
        QVERIFY(dialog);
        auto *newOrder = form->pageContent(4)->findChild<QPushButton *>("cxButton3"); // "Add Doctors Order"
        QVERIFY(newOrder);
        prompter->clear();
        prompter->answer(answer);
        bool textStayed = false;
        // Runs inside the order dialog's modal loop: types the order, sets ORDERREQUESTEDBY to doc
        // through the dataset, then sends the close request while the dialog is still open.
        QTimer::singleShot(0, dialog, [&] {
            QTRY_VERIFY(dialog->isVisible());
            dialog->cxDBMemo1->setFocus();
            QTest::keyClicks(dialog->cxDBMemo1, "PARACETAMOL 500 MG");
            QVERIFY(app->dm().ds("qry_DocOrder").setValue("ORDERREQUESTEDBY", doc).ok());
            w.f_Main->instanceChannel()->onCloseRequest();
            // With Cancel the dialog has to still be showing its text; it is then rejected so the
            // click below can return.
            if (answer < 0) {
                textStayed = dialog->isVisible() && dialog->cxDBMemo1->toPlainText() == "PARACETAMOL 500 MG";
                dialog->reject();
            }
        });
        newOrder->click(); // runs the dialog modally until the timer above settled it

        QCOMPARE(questions(), 1);
        QCOMPARE(question(), Tf_RFA::unsavedEditsQuestion({"the doctor's order being written"}));
        const QString orders = "SELECT COUNT(*) FROM HIS_DOCTORSORDER WHERE DOCTORSORDER = 'PARACETAMOL 500 MG'";
        if (answer < 0) {
            QVERIFY(textStayed);
            QVERIFY(form->isOpen());
            QVERIFY(quits.isEmpty());
            return;
        }
        // Polled, since the exit may only be recorded after the click has returned.
        QTRY_COMPARE(quits, QList<int>{0});
        QVERIFY(!form->isOpen());
        // With Yes exactly one matching order row was stored; with No none.
        QCOMPARE(t->scalar(orders).toInt(), answer == 1 ? 1 : 0);
    }
};

// QTEST_MAIN creates the application object and runs each private slot, with its _data rows,
// between init and cleanup.
QTEST_MAIN(TestSummaryWindow)
#include "tst_summarywindow.moc"
