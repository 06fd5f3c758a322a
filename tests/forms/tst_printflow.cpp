// The Print button of the clinical summary window, through the program's own wiring: the CF4 right
// after opening, edits saved before they print, a save or a preparation that fails prints nothing,
// and the documents whose printouts come later say so.
#include "datamodule.h"
#include "freport.h"
#include "frfa.h"
#include "printing.h"
#include "scriptedprompter.h"
#include "session.h"
#include "testdb.h"
#include "viewpatient.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace kiv;
using kiv::test::ScriptedPrompter;
using kiv::test::TestDb;

// init and cleanup rebuild the database, session, prompter and form around each test function, so
// no test sees another's edits or triggers.
class TestPrintFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> t;
    std::unique_ptr<Session> session;
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<Tf_Report> reportWindow;
    std::unique_ptr<PrintAction> print;
    std::unique_ptr<Tf_RFA> form;
    // Filled by the preview hook in place of showing a window: one entry per preview, kept in step
    // with titles and fileNames.
    QList<report::Report> previews;
    QStringList titles;
    QStringList fileNames;
    qint64 me = 0, adm = 0;

    DataModule &dm() { return t->dm(); }

    // The inpatient list is reopened on this one id and the admission is opened through
    // ViewPatient. Only after both succeed does the form show the record; a failure in either step
    // returns false.
    bool openForm(qint64 id)
    {
        if (!reopenWith(dm().ds("brw_IpdList"), "WHERE D.ID = ?", {id}))
            return false;
        ViewPatient op(dm(), *session, *prompter);
        const OpenedAdmission o = op.open(id);
        if (!o.ok)
            return false;
        form->refid = id;
        form->showRecord();
        return true;
    }
    // Looks for an item whose text equals the given text exactly; a substring of a longer item
    // does not count.
    static bool contains(const report::Report &r, const QString &text)
    {
        for (const report::LaidOutPage &p : r.pages)
            for (const report::Item &i : p.items)
                if (i.text == text)
                    return true;
        return false;
    }

private slots:
    void init()
    {
        t = std::make_unique<TestDb>();
        session = std::make_unique<Session>();
        prompter = std::make_unique<ScriptedPrompter>();
        t->insert("SYS_COMPANYLIST", {{"ID", 1}, {"NAME", "NORTHERN GENERAL HOSPITAL"}});
        me = t->insert("USERADMIN", {{"NAME", "DR ME"}, {"PFID", 1}, {"CANCELLED", "N"}});
        // Signs in the user inserted above, whose id the form's currentUser also returns.
        session->signIn(me, "DR ME", false, true, false);
        adm = t->insert("HIS_HOSPITALRECORD",
                        {{"LASTNAME", "VILLANUEVA"}, {"FIRSTNAME", "CARMEN"}, {"ADMISSIONTYPE", "I"},
                         {"CANCELLED", "N"}, {"DATETIMEADMITTED", QDateTime(QDate(2026, 11, 1), QTime(8, 30))}});
        // An unposted CF4 whose stored history is "STORED HISTORY", which the first test expects
        // to see printed.
        t->insert("HIS_PHICCF4", {{"HOSPITALRECORDID", adm}, {"CF4POSTED", "N"}, {"OBAPPLICABLE", "Y"},
                                  {"BPSTATUS", "W"}, {"HISTORYOFPRESENTILLNESS", "STORED HISTORY"}});
        dm().postCF4 = true;

        reportWindow = std::make_unique<Tf_Report>(dm());
        print = std::make_unique<PrintAction>(dm(), *reportWindow, *prompter);
        previews.clear();
        titles.clear();
        fileNames.clear();
        // Previews are recorded rather than shown, so a test can inspect exactly what would have
        // appeared and under which title and file name.
        print->preview = [this](const report::Report &r, const QString &title, const QString &fileName) {
            previews << r;
            titles << title;
            fileNames << fileName;
        };
        form = std::make_unique<Tf_RFA>(dm(), *session, *prompter);
        form->currentUser = [this] { return SummaryUser{me, QStringLiteral("DR ME"), false}; };
        form->workstationAddress = [] { return QStringLiteral("10.0.0.7"); };
        // The Print button goes through the real PrintAction for the form's current record, as it
        // does in the program.
        form->printDocument = [this](int document) { print->print(document, form->refid); };
        form->loadDocuments = [this] { (void)reportWindow->resetMedicine(); };
    }
    void cleanup()
    {
        // Objects are released in the reverse order of their creation in init.
        form.reset();
        print.reset();
        reportWindow.reset();
        prompter.reset();
        session.reset();
        t.reset();
    }

    // Opening the window and pressing Print at once gives the CF4.
    void printRightAfterOpening()
    {
        QVERIFY(openForm(adm));
        // Messages from opening the form are cleared, so only those caused by the click are
        // checked.
        prompter->clear();
        QCOMPARE(form->cxButton8->text(), QStringLiteral("Print CF4"));
        QTest::mouseClick(form->cxButton8, Qt::LeftButton);
        QVERIFY2(prompter->log().isEmpty(), qPrintable(prompter->texts().join('\n')));
        // named for the document and the patient, as the batch export names the file
        QCOMPARE(titles, QStringList{QStringLiteral("CF4 \u2014 VILLANUEVA, CARMEN \u2014 record %1").arg(adm)});
        QCOMPARE(fileNames, QStringList{QStringLiteral("CF4-%1-VILLANUEVA-CARMEN.pdf").arg(adm)});
        // The CF4 preview has two pages.
        QCOMPARE(previews.first().pages.size(), 2);
        QVERIFY(contains(previews.first(), "NORTHERN GENERAL HOSPITAL"));
        QVERIFY(contains(previews.first(), "STORED HISTORY"));
    }

    // What prints is what is stored: edits are saved first, silently.
    void editsAreSavedBeforePrinting()
    {
        QVERIFY(openForm(adm));
        prompter->clear();
        // The edit is made only in the form's dataset; the database still holds "STORED HISTORY"
        // until Print saves it.
        QVERIFY(dm().ds("qry_RFA").setValue("HISTORYOFPRESENTILLNESS", "TYPED JUST NOW"));
        QTest::mouseClick(form->cxButton8, Qt::LeftButton);
        QCOMPARE(previews.size(), 1);
        QVERIFY(contains(previews.first(), "TYPED JUST NOW"));
        QCOMPARE(t->scalar("SELECT HISTORYOFPRESENTILLNESS FROM HIS_PHICCF4 WHERE HOSPITALRECORDID = ?", {adm}).toString(),
                 QStringLiteral("TYPED JUST NOW"));
        for (const auto &m : prompter->log())
            QVERIFY2(m.kind != "information", qPrintable(m.text)); // no "Updated successfully"
    }

    // A save that fails says so, keeps the edit, and nothing is previewed.
    void failedSavePrintsNothing()
    {
        QVERIFY(openForm(adm));
        prompter->clear();
        // This trigger makes every update of HIS_PHICCF4 abort, so the save that Print attempts
        // must fail.
        QVERIFY(t->exec("CREATE TRIGGER refuse BEFORE UPDATE ON HIS_PHICCF4 BEGIN "
                        "SELECT RAISE(ABORT, 'disk full'); END"));
        QVERIFY(dm().ds("qry_RFA").setValue("HISTORYOFPRESENTILLNESS", "NOT YET STORED"));
        QTest::mouseClick(form->cxButton8, Qt::LeftButton);
        QVERIFY(previews.isEmpty());
        QVERIFY(!prompter->log().isEmpty());
        QCOMPARE(prompter->log().last().kind, QStringLiteral("error"));
        // The failed save leaves the typed value in the dataset.
        QCOMPARE(dm().ds("qry_RFA").asString("HISTORYOFPRESENTILLNESS"), QStringLiteral("NOT YET STORED"));
    }

    // A preparation that fails tells what failed and shows no half-prepared preview.
    void failedPreparationShowsNothing()
    {
        QVERIFY(openForm(adm));
        prompter->clear();
        // With the orders table renamed, preparing the CF4 fails, and the single error must name
        // doctor's orders.
        QVERIFY(t->exec("ALTER TABLE HIS_DOCTORSORDER RENAME TO HIS_DOCTORSORDER_GONE"));
        QTest::mouseClick(form->cxButton8, Qt::LeftButton);
        QVERIFY(previews.isEmpty());
        QCOMPARE(prompter->log().size(), 1);
        QCOMPARE(prompter->log().first().kind, QStringLiteral("error"));
        QVERIFY2(prompter->last().startsWith("The CF4 could not be prepared for printing."), qPrintable(prompter->last()));
        QVERIFY(prompter->last().contains("doctor's orders"));
    }

    QString named(const QString &document) const
    {
        // The preview title format used for every document: document name, patient, then record
        // id.
        return QStringLiteral("%1 \u2014 VILLANUEVA, CARMEN \u2014 record %2").arg(document).arg(adm);
    }

    // The hospital's form picture that cannot be read is told in the window, naming the file and
    // why; no preview of a bare sheet is shown.
    void unreadableFormPictureIsTold()
    {
        QTemporaryDir forms;
        QVERIFY(forms.isValid());
        // The forms folder is set before the window opens. Its only picture is four bytes, the
        // start of a JPEG, so reading it fails.
        reportWindow->setFormsFolder(forms.path());
        QFile cut(forms.filePath(QStringLiteral("cf4-page1.jpg")));
        QVERIFY(cut.open(QIODevice::WriteOnly));
        cut.write(QByteArray("\xff\xd8\xff\xe0", 4)); // the start of a JPEG, nothing more
        cut.close();
        QVERIFY(openForm(adm));
        prompter->clear();
        QTest::mouseClick(form->cxButton8, Qt::LeftButton);
        QVERIFY(previews.isEmpty());
        QCOMPARE(prompter->log().size(), 1);
        QCOMPARE(prompter->log().first().kind, QStringLiteral("error"));
        // The error must name the file in native separators, followed by " cannot be read".
        QVERIFY2(prompter->last().contains(QDir::toNativeSeparators(cut.fileName()) + QStringLiteral(" cannot be read")),
                 qPrintable(prompter->last()));
    }

    // Every document sets its caption and prints on its own template.
    void documentsNotYetPrintable()
    {
        QVERIFY(openForm(adm));
        struct Choice {
            std::function<void()> click;
            QString caption;
            QString templateName;
        };
        // Each choice switches the form to a companion document and gives the caption the Print
        // button must then show and the template name its preview title must carry.
        const QList<Choice> choices = {
            {[this] { form->cxButton16Click(); }, "Print Discharge Summary", "Discharge summary"},
            {[this] { form->cxButton17Click(); }, "Print Medical Abstract", "Medical abstract"},
            {[this] { form->cxButton18Click(); }, "Print PCR", "Patient's clinical record"},
            {[this] { form->cxButton19Click(); }, "Print OB History && PE", "OB history and PE"},
        };
        // The companion documents print on their own templates.
        QStringList printed;
        for (const Choice &c : choices) {
            c.click();
            QCOMPARE(form->cxButton8->text(), c.caption);
            // Messages are cleared before each click so a message from an earlier print cannot
            // pass or fail this one.
            prompter->clear();
            QTest::mouseClick(form->cxButton8, Qt::LeftButton);
            QVERIFY2(prompter->log().isEmpty(), qPrintable(prompter->texts().join('\n')));
            printed << named(c.templateName);
            // titles accumulates across clicks, so after n choices it must hold exactly the n
            // titles in order.
            QCOMPARE(titles, printed);
        }
        // The CF3 prints.
        form->cxButton12Click();
        QCOMPARE(form->cxButton8->text(), QStringLiteral("Print CF3"));
        QTest::mouseClick(form->cxButton8, Qt::LeftButton);
        // The << appends the CF3 title to printed and then compares the whole list, so printed
        // keeps it for the next check.
        QCOMPARE(titles, printed << named("CF3"));
        // Back to the CF4, it prints.
        form->cxButton15Click();
        // After switching back with cxButton15Click, Print yields the CF4 again as the sixth
        // title.
        QTest::mouseClick(form->cxButton8, Qt::LeftButton);
        QCOMPARE(titles, printed << named("CF4"));
    }
};

QTEST_MAIN(TestPrintFlow)
#include "tst_printflow.moc"
