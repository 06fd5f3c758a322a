// The clinical summary window as the physician meets it: opened through the same steps the program
// uses, its first save, leaving a page, the pages of each document and of a pharmacy user, what the
// user's rights show, closing (the record holder, unsaved entries), another user's hold, a save
// that meets another user's change, and the physician on duty.
#include "cf4pages.h"
#include "datamodule.h"
#include "dbeditors.h"
#include "frfa.h"
#include "scriptedprompter.h"
#include "session.h"
#include "testdb.h"
#include "viewpatient.h"
#include "windowgeometry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QRadioButton>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSettings>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace kiv;
using kiv::test::ScriptedPrompter;
using kiv::test::TestDb;

namespace {
// The workstation address that the form's workstationAddress hook returns in every test; a holder
// row written by the signed-in user carries it as RECORDHOLDERIP, which firstSaveInsertsTheSummary
// checks.
const QString kAddress = QStringLiteral("10.0.0.5");
}

// Qt Test runs init before and cleanup after each private test slot, so every test gets a new
// database, session, prompter and form, and nothing written by one test is seen by the next.
class TestSummary : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> t;
    std::unique_ptr<Session> session;
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<Tf_RFA> form;
    // Ids of the two USERADMIN rows inserted in init; me is the signed-in user and the one the
    // currentUser hook reports, and other is the second physician who holds or changes a summary.
    qint64 me = 0, other = 0;
    // Ids of the two HIS_HOSPITALRECORD rows from init: admitted is an inpatient with no discharge
    // time and no chief complaint, and discharged has both a discharge time and the chief
    // complaint FEVER.
    qint64 admitted = 0, discharged = 0;
    // Read by the currentUser hook each time it is called, so a test that sets it after init still
    // changes who the form thinks is signed in; pagesOfEachDocument sets it together with
    // dm().pharmacyLoc.
    bool pharmacy = false;
    // Counts calls of the form's refreshPatientList hook; the closing tests expect exactly one
    // after a close and none when the close is cancelled.
    int listRefreshes = 0;
    // Counts calls of the form's reloadOrders hook; leavingAPage expects one reload for a single
    // change of tab, posted or not.
    int orderReloads = 0;

    DataModule &dm() { return t->dm(); }
    Dataset &ds(const char *name) { return dm().ds(QLatin1String(name)); }
    // Reads one column of the summary row of a hospital record. The column name is pasted into the
    // SQL text, so only literal column names from these tests belong there; the record id is
    // bound.
    QVariant cf4(const QString &column, qint64 hosp)
    {
        return t->scalar("SELECT " + column + " FROM HIS_PHICCF4 WHERE HOSPITALRECORDID = ? ORDER BY ID", {hosp});
    }
    // Every stored value of a table, to show that nothing was written.
    QString dump(const QString &table)
    {
        QSqlQuery q(dm().db().handle());
        if (!q.exec("SELECT * FROM " + table + " ORDER BY ID"))
            return q.lastError().text();
        QStringList rows;
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << q.value(i).toString();
            rows << values.join('|');
        }
        return rows.join('\n');
    }
    // Indexes of the tabs shown, in tab order; pagesOfEachDocument compares this list with the
    // pages each document is expected to show, for example {9, 10} for the clinical record.
    QList<int> visibleTabs() const
    {
        QList<int> out;
        for (int i = 0; i < form->cxPageControl1->count(); ++i)
            if (form->cxPageControl1->isTabVisible(i))
                out << i;
        return out;
    }
    // The kind of each prompt the prompter logged, in order, so a test can demand that exactly one
    // question appeared, for example {"confirmCancel"}, and nothing else.
    QStringList kinds() const
    {
        QStringList out;
        for (const auto &m : prompter->log())
            out << m.kind;
        return out;
    }
    // What a posted summary must keep: every column of its row but the record holder's (which
    // any save may write), and the chief complaint of the hospital record.
    QString clinicalColumns(qint64 hosp)
    {
        // Builds name=value lines for every column of every summary row of the record except the
        // holder columns, so comparing two calls proves that a save wrote nothing but the holder.
        QSqlQuery q(dm().db().handle());
        q.prepare("SELECT * FROM HIS_PHICCF4 WHERE HOSPITALRECORDID = ? ORDER BY ID");
        q.addBindValue(hosp);
        if (!q.exec())
            return q.lastError().text();
        QStringList values;
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                if (!q.record().fieldName(i).startsWith("RECORDHOLDER", Qt::CaseInsensitive)) // lower case on a server
                    values << q.record().fieldName(i) + '=' + q.value(i).toString();
        // The chief complaint lives in the hospital record rather than the summary, and the choice
        // path of postedSummaryStaysAsPosted puts a probe value into qry_HospRec, so it is checked
        // here too.
        values << "CHIEFCOMPLAINT="
                      + t->scalar("SELECT CHIEFCOMPLAINT FROM HIS_HOSPITALRECORD WHERE ID = ?", {hosp}).toString();
        return values.join('\n');
    }
    // What the physician's mouse and keyboard would do to an editor.
    static void tryToChange(QWidget *w)
    {
        if (auto *group = qobject_cast<DbRadioGroup *>(w)) {
            for (int i = 0; QRadioButton *b = group->button(i); ++i)
                if (!b->testAttribute(Qt::WA_TransparentForMouseEvents)) // a real click passes a locked group by
                    QTest::mouseClick(b, Qt::LeftButton);
        } else if (auto *box = qobject_cast<QCheckBox *>(w)) {
            QTest::mouseClick(box, Qt::LeftButton);
            QTest::keyClick(box, Qt::Key_Space);
        } else if (auto *date = qobject_cast<QDateEdit *>(w)) {
            QTest::keyClick(date, Qt::Key_Up);
            QTest::keyClick(date, Qt::Key_Delete);
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            QTest::keyClick(combo, Qt::Key_Down);
        } else {
            QTest::keyClicks(w, "X");
        }
    }

    // Inserts a summary row that is not posted, with OB applicable and BP status W; a key in extra
    // replaces a default or adds a column, and the id of the new row is returned.
    qint64 storedSummary(qint64 hosp, const QVariantMap &extra = {})
    {
        QVariantMap v{{"HOSPITALRECORDID", hosp}, {"CF4POSTED", "N"}, {"OBAPPLICABLE", "Y"}, {"BPSTATUS", "W"}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            v[it.key()] = it.value();
        return t->insert("HIS_PHICCF4", v);
    }

    // The opening as the program runs it: the list row, the datasets, the other user's hold,
    // the window shown.
    bool openForm(qint64 id)
    {
        Dataset &list = ds("brw_IpdList");
        // The list is closed before the new WHERE slot is set, so that the open that follows runs
        // with the slot for this record.
        list.close();
        if (!list.setSlot("WHERE D.ID = ?", {id}) || !list.open())
            return false;
        ViewPatient op(dm(), *session, *prompter);
        const OpenedAdmission o = op.open(id);
        if (!o.ok)
            return false;
        std::optional<SummaryHolder> holder;
        // The admission's holder is copied field by field into the SummaryHolder that
        // confirmHolder takes; with no holder, the optional stays empty.
        if (o.holder)
            holder = SummaryHolder{o.holder->holderId, o.holder->name, o.holder->address, o.holder->since};
        if (!form->confirmHolder(holder))
            return false;
        // refid is set before showRecord so that the record shown, and any summary row inserted on
        // the first save, belongs to this hospital record.
        form->refid = id;
        form->setGenerationLabel(o.generationLabel);
        form->showRecord();
        return true;
    }

    // Window geometry written by windowPlacement goes under this directory, which QTemporaryDir
    // removes when the test object is destroyed.
    QTemporaryDir settingsDir;

private slots:
    void initTestCase()
    {
        // Window sizes are remembered in a throwaway place, never in a developer's own settings.
        QVERIFY(settingsDir.isValid());
        // With an organization and application name set, a default-constructed QSettings has a
        // place to read and write, and the two setPath calls send both user-scope formats into the
        // temporary directory.
        QCoreApplication::setOrganizationName(QStringLiteral("KIV tests"));
        QCoreApplication::setApplicationName(QStringLiteral("test_summary"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    }

    // The window opens maximised on a ward workstation's screen; on a larger one it comes back as
    // the user left it, and maximised the first time.
    void windowPlacement_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("maximised");
        QTest::newRow("1366 x 768") << QSize(1366, 768) << true;
        QTest::newRow("1280 x 1024") << QSize(1280, 1024) << true;
        QTest::newRow("1600 x 900") << QSize(1600, 900) << false;
        QTest::newRow("1920 x 1080") << QSize(1920, 1080) << false;
    }
    void windowPlacement()
    {
        QFETCH(QSize, screen);
        QFETCH(bool, maximised);
        QCOMPARE(opensMaximised(screen), maximised);
        // Settings are cleared first so that this window has nothing remembered and must open
        // maximised, whatever an earlier row stored.
        QSettings().clear();
        QWidget first;
        first.setObjectName(QStringLiteral("f_Placed"));
        showRemembered(&first, screen);
        QVERIFY(first.isMaximized()); // never shown before
        // The window is restored to normal before its geometry is set, so the geometry remembered
        // next is 40,60 at 420 by 300 rather than a maximised one.
        first.showNormal();
        first.setGeometry(40, 60, 420, 300);
        rememberGeometry(&first);

        QWidget again;
        // The second widget has the same object name as the first; on a larger screen it must come
        // back with exactly the first one's geometry, and on a small one it is maximised again.
        again.setObjectName(QStringLiteral("f_Placed"));
        showRemembered(&again, screen);
        QCOMPARE(again.isMaximized(), maximised);
        if (!maximised)
            QCOMPARE(again.geometry(), first.geometry());
    }

    void init()
    {
        t = std::make_unique<TestDb>();
        session = std::make_unique<Session>();
        prompter = std::make_unique<ScriptedPrompter>();
        // Every test starts from one company, two active users and two hospital records; me is
        // signed in before the form is built.
        t->insert("SYS_COMPANYLIST", {{"ID", 1}, {"NAME", "HOSPITAL"}});
        me = t->insert("USERADMIN", {{"NAME", "DR ME"}, {"PFID", 1}, {"CANCELLED", "N"}});
        other = t->insert("USERADMIN", {{"NAME", "DR OTHER"}, {"PFID", 2}, {"CANCELLED", "N"}});
        session->signIn(me, "DR ME", false, true, false);
        admitted = t->insert("HIS_HOSPITALRECORD",
                             {{"LASTNAME", "DELA CRUZ"}, {"FIRSTNAME", "JUAN"}, {"MIDDLENAME", "PEREZ"},
                              {"ADMISSIONTYPE", "I"}, {"CANCELLED", "N"},
                              {"DATETIMEADMITTED", QDateTime(QDate(2024, 5, 1), QTime(8, 30))}});
        discharged = t->insert("HIS_HOSPITALRECORD",
                               {{"LASTNAME", "SANTOS"}, {"FIRSTNAME", "MARIA"}, {"ADMISSIONTYPE", "E"},
                                {"CANCELLED", "N"}, {"CHIEFCOMPLAINT", "FEVER"},
                                {"DATETIMEADMITTED", QDateTime(QDate(2024, 4, 2), QTime(22, 0))},
                                {"DATETIMEDISCHARGED", QDateTime(QDate(2024, 4, 6), QTime(9, 15))}});
        // The default rights for each test: not a pharmacy location, and allowed to post the CF4.
        // Tests that need other rights change them before opening the form.
        dm().pharmacyLoc = false;
        dm().postCF4 = true;
        pharmacy = false;
        listRefreshes = 0;
        orderReloads = 0;

        // The hooks stand in for the signed-in user, the workstation address, the patient list and
        // the orders. The counters record calls to the last two, and the user hook reads pharmacy
        // at call time.
        form = std::make_unique<Tf_RFA>(dm(), *session, *prompter);
        form->currentUser = [this] { return SummaryUser{me, QStringLiteral("DR ME"), pharmacy}; };
        form->workstationAddress = [] { return kAddress; };
        form->refreshPatientList = [this] { ++listRefreshes; };
        form->reloadOrders = [this] { ++orderReloads; };
    }
    void cleanup()
    {
        // The form is destroyed first, since it was constructed with the data module, the session
        // and the prompter, and none of them may go before it.
        form.reset();
        prompter.reset();
        session.reset();
        t.reset();
    }

    // The admitted patient has no summary row, so opening the window must insert one, made by me
    // and held by me from this workstation, with the defaults of a new summary.
    void firstSaveInsertsTheSummary()
    {
        QVERIFY(openForm(admitted));
        QVERIFY(form->isVisible());
        QVERIFY(form->isMaximized());
        QCOMPARE(form->windowTitle(), QString("Patient's Clinical Summary"));
        QVERIFY2(prompter->log().isEmpty(), qPrintable(prompter->texts().join('\n')));
        QCOMPARE(t->scalar("SELECT COUNT(*) FROM HIS_PHICCF4").toInt(), 1);
        QCOMPARE(cf4("CREATEDBY", admitted).toLongLong(), me);
        QCOMPARE(cf4("OBAPPLICABLE", admitted).toString(), QString("Y"));
        QCOMPARE(cf4("BPSTATUS", admitted).toString(), QString("W")); // the first choice of the BP status
        QCOMPARE(cf4("RECORDHOLDERID", admitted).toLongLong(), me);
        QCOMPARE(cf4("RECORDHOLDERNAME", admitted).toString(), QString("DR ME"));
        QCOMPARE(cf4("RECORDHOLDERIP", admitted).toString(), kAddress);
        QVERIFY(!cf4("RECORDHOLDERTIME", admitted).isNull());
        // From here the summary is a stored one, in work on page 0 of the CF4.
        QCOMPARE(ds("qry_RFA").state(), DatasetState::Edit);
        QCOMPARE(form->report(), int(Tf_RFA::CF4));
        QCOMPARE(form->currentPage(), 0);
        QCOMPARE(form->cxPageControl1->currentIndex(), 0);
        // The header joins the admission type, the record id and the patient's name; for a record
        // id of 1 it reads "(I) 1-DELA CRUZ, JUAN PEREZ".
        QCOMPARE(form->cxLabel37->text(), QString("(I) %1-DELA CRUZ, JUAN PEREZ").arg(admitted));
        // The admission at 08:30 on 1 May 2024 is shown in the month/day/year, 12-hour form,
        // "05/01/2024 08:30 AM".
        QCOMPARE(form->cxLabel101->text(), QString("05/01/2024 08:30 AM")); // as the list shows it
        QVERIFY(!form->cxDBLookupComboBox1->isEnabled()); // the page 0 state locks the physician on duty
    }

    void leavingAPage_data()
    {
        QTest::addColumn<bool>("posted");
        QTest::newRow("unposted: saved and checked") << false;
        QTest::newRow("posted: neither") << true;
    }
    // For an unposted summary, leaving page 0 saves the entry that was made and then checks the
    // page it leaves; a posted summary is neither saved nor checked. In both cases the orders are
    // reloaded once.
    void leavingAPage()
    {
        QFETCH(bool, posted);
        storedSummary(admitted, {{"CF4POSTED", posted ? "Y" : "N"}});
        QVERIFY(openForm(admitted));
        // The update time is taken after opening, since opening itself may write the holder; for a
        // posted summary, changing page must leave it as it is.
        const QVariant afterOpen = cf4("UPDATEDDATETIME", admitted);
        // The log and the counter are reset so that only what the change of tab causes is counted.
        prompter->clear();
        orderReloads = 0;
        if (!posted)
            QVERIFY(ds("qry_RFA").setValue("HISTORYOFPRESENTILLNESS", "3 DAYS FEVER"));

        form->cxPageControl1->setCurrentIndex(1); // as a click on the tab does

        QCOMPARE(form->currentPage(), 1);
        QCOMPARE(form->cxPageControl1->currentIndex(), 1);
        QCOMPARE(orderReloads, 1);
        if (posted) {
            QVERIFY(prompter->log().isEmpty());
            QCOMPARE(cf4("UPDATEDDATETIME", admitted), afterOpen);
            return;
        }
        // Saved silently, then the section of page 0 speaks: the chief complaint is empty.
        QCOMPARE(cf4("HISTORYOFPRESENTILLNESS", admitted).toString(), QString("3 DAYS FEVER"));
        // The admitted record has no chief complaint, so the check of page 0 names it, while the
        // history of present illness that was just entered and saved is not listed.
        QCOMPARE(kinds(), QStringList{"section"});
        QCOMPARE(prompter->log().first().title, QString("REASON FOR ADMISSON"));
        QVERIFY(prompter->last().contains("*CHIEF COMPLAINT"));
        QVERIFY(!prompter->last().contains("*HISTORY OF PRESENT ILLNESS"));
    }

    // One row per document choice: which tabs it shows, which tab becomes current, which choice
    // button is drawn flat as selected, the report number and the print button's text. The
    // referral form and letter come from menu actions and both mark cxButton14.
    void pagesOfEachDocument_data()
    {
        QTest::addColumn<bool>("pharmacyUser");
        QTest::addColumn<QString>("choice");   // button or menu item
        QTest::addColumn<QList<int>>("pages");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("selected"); // the choice button drawn selected
        QTest::addColumn<int>("report");
        QTest::addColumn<QString>("print");

        QTest::newRow("CF4") << false << "cxButton15" << QList<int>{0, 1, 2, 3, 4, 5} << 0 << "cxButton15" << 1
                             << "Print CF4";
        QTest::newRow("discharge summary") << false << "cxButton16" << QList<int>{6} << 6 << "cxButton16" << 2
                                           << "Print Discharge Summary";
        QTest::newRow("medical abstract") << false << "cxButton17" << QList<int>{8} << 8 << "cxButton17" << 3
                                          << "Print Medical Abstract";
        QTest::newRow("clinical record") << false << "cxButton18" << QList<int>{9, 10} << 9 << "cxButton18" << 4
                                         << "Print PCR";
        QTest::newRow("OB history") << false << "cxButton19" << QList<int>{7} << 7 << "cxButton19" << 5
                                    << "Print OB History && PE";
        QTest::newRow("CF3") << false << "cxButton12" << QList<int>{11, 12} << 11 << "cxButton12" << 6 << "Print CF3";
        QTest::newRow("referral form") << false << "REFFERALFORM1" << QList<int>{13} << 13 << "cxButton14" << 7
                                       << "Print Refferal Form";
        QTest::newRow("referral letter") << false << "REFFERALLETTER1" << QList<int>{14} << 14 << "cxButton14" << 8
                                         << "Print Refferal Letter";
        // A pharmacy user makes no choice: the window opens on the drug page 5 only, with the CF4
        // report and no choice button drawn selected.
        QTest::newRow("pharmacy user") << true << "" << QList<int>{5} << 5 << "" << 1 << "Print CF4";
    }
    void pagesOfEachDocument()
    {
        QFETCH(bool, pharmacyUser);
        QFETCH(QString, choice);
        QFETCH(QList<int>, pages);
        QFETCH(int, current);
        QFETCH(QString, selected);
        QFETCH(int, report);
        QFETCH(QString, print);
        dm().pharmacyLoc = pharmacyUser;
        pharmacy = pharmacyUser;
        QVERIFY(openForm(discharged));
        // The choice is looked up first as a push button and then as a menu action; an empty
        // choice, for the pharmacy row, triggers nothing.
        if (auto *b = choice.isEmpty() ? nullptr : form->findChild<QPushButton *>(choice))
            b->click();
        else if (auto *a = choice.isEmpty() ? nullptr : form->findChild<QAction *>(choice))
            a->trigger();

        QCOMPARE(visibleTabs(), pages);
        QCOMPARE(form->cxPageControl1->currentIndex(), current);
        QCOMPARE(form->currentPage(), current);
        QCOMPARE(form->report(), report);
        QCOMPARE(form->cxButton8->text(), print);
        // Exactly one choice button is drawn flat, the selected one, and none is flat for the
        // pharmacy user.
        QStringList flat;
        for (QPushButton *b : {form->cxButton15, form->cxButton16, form->cxButton17, form->cxButton18,
                               form->cxButton19, form->cxButton12, form->cxButton14})
            if (b->isFlat())
                flat << b->objectName();
        QCOMPARE(flat, selected.isEmpty() ? QStringList() : QStringList{selected});
        QCOMPARE(form->cxPageControl1->tabText(5),
                 QString(pharmacyUser ? "Drugs and Medicine (Rx Access)" : "Drugs and Medicine"));
        // A pharmacy user has the CF4 choice only.
        QVERIFY(form->cxButton15->isVisible());
        for (QPushButton *b : {form->cxButton16, form->cxButton17, form->cxButton18, form->cxButton19,
                               form->cxButton12, form->cxButton14})
            QCOMPARE(b->isVisible(), !pharmacyUser);
    }

    void postingRightShowsPostingAndPrint_data()
    {
        QTest::addColumn<bool>("postCF4");
        QTest::newRow("may post") << true;
        QTest::newRow("may not post") << false;
    }
    // The posting box and the print button stay visible whatever the right; only their enabled
    // state and tooltip depend on postCF4, while Save is shown in both rows.
    void postingRightShowsPostingAndPrint()
    {
        QFETCH(bool, postCF4);
        dm().postCF4 = postCF4;
        QVERIFY(openForm(discharged));
        // Without the right both stay on the window, greyed, saying why.
        QVERIFY(form->CF4POSTED->isVisible());
        QVERIFY(form->cxButton8->isVisible());
        QCOMPARE(form->CF4POSTED->isEnabled(), postCF4);
        QCOMPARE(form->cxButton8->isEnabled(), postCF4);
        QCOMPARE(form->CF4POSTED->toolTip(), postCF4 ? QString() : Tf_RFA::noPostingRightText());
        QCOMPARE(form->cxButton8->toolTip(), postCF4 ? QString() : Tf_RFA::noPrintingRightText());
        QVERIFY(form->btnSave->isVisible());
    }

    // A summary can be posted only when the patient is discharged and the confirmation is answered
    // with 1; a yes for a patient still admitted, or a 0 for a discharged one, leaves it unposted.
    void postingBox_data()
    {
        QTest::addColumn<bool>("isDischarged");
        QTest::addColumn<int>("answer");  // to the confirmation
        QTest::addColumn<bool>("posted");
        QTest::newRow("not discharged") << false << 1 << false;
        QTest::newRow("not confirmed") << true << 0 << false;
        QTest::newRow("posted") << true << 1 << true;
    }
    void postingBox()
    {
        QFETCH(bool, isDischarged);
        QFETCH(int, answer);
        QFETCH(bool, posted);
        const qint64 hosp = isDischarged ? discharged : admitted;
        // The chief complaint is set on the hospital record, and the summary row below fills every
        // section, so that only discharge and the answer decide the outcome.
        QVERIFY(t->exec("UPDATE HIS_HOSPITALRECORD SET CHIEFCOMPLAINT = 'FEVER' WHERE ID = ?", {hosp}));
        // Complete in every section: a validated order, and "Well-baby" in place of medicines.
        QVariantMap row{{"HISTORYOFPRESENTILLNESS", "3 DAYS FEVER"}, {"PERTINENTMEDHISTORY", "ASTHMA; "},
                        {"PMH_ASTHMA", "Y"}, {"FEVER", "Y"}, {"GENAWAKE", "Y"}, {"SYSTOLIC", "120"},
                        {"DIALOTIC", "80"}, {"VITALHR", "80"}, {"VITALRR", "20"}, {"VITALTEMP", "36.5"},
                        {"HEIGHT", 160.0}, {"WEIGHT", 60.0}, {"WB", "Y"}};
        // Each of these exam flags is marked normal, so no section of the physical exam is left
        // empty.
        for (const char *normal : {"HEENTEN", "CHESTEN", "CVSEN", "ABDEN", "GUEN", "SKINEN", "NEUROEN"})
            row.insert(normal, "Y");
        storedSummary(hosp, row);
        QVERIFY(t->insert("HIS_DOCTORSORDER", {{"HOSPITALRECNO", hosp}, {"DOCTORSORDER", "CBC"}, {"VALIDATE", "Y"},
                                               {"CANCELLED", "N"}}) > 0);
        QVERIFY(openForm(hosp));
        QVERIFY(form->CF4POSTED->isEnabled());
        prompter->clear();
        // The answer is queued before the click, so the prompter hands it to whatever confirmation
        // the posting box asks.
        prompter->answer(answer);

        form->CF4POSTED->click();

        QCOMPARE(form->CF4POSTED->isChecked(), posted);
        QCOMPARE(cf4("CF4POSTED", hosp).toString(), QString(posted ? "Y" : "N"));
        // After posting, the box is disabled; when the post is refused it stays enabled for
        // another try.
        QCOMPARE(form->CF4POSTED->isEnabled(), !posted); // a posted summary is locked
        if (!isDischarged)
            QCOMPARE(prompter->last(), SummarySave::notDischargedText());
        if (posted)
            QCOMPARE(prompter->last(), SummarySave::postedText());
    }

    // A posted summary changes only by unposting: no editor of its pages takes an entry, and no
    // way of saving writes anything of it but the record holder, whatever its datasets hold.
    void postedSummaryStaysAsPosted_data()
    {
        QTest::addColumn<QString>("path");  // page, physician, choice, leave, close
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("control");
        for (int page = 0; page < Cf4Pages::PageCount; ++page)
            QTest::addRow("editors of page %d", page) << "page" << page << "";
        QTest::newRow("physician on duty") << "physician" << 0 << "cxButton13";
        const char *const choices[][2] = {{"CF4", "cxButton15"},
                                          {"Discharge Summary", "cxButton16"},
                                          {"Medical Abstract", "cxButton17"},
                                          {"Patient's Clinical Record", "cxButton18"},
                                          {"OB History and PE", "cxButton19"},
                                          {"CF3", "cxButton12"},
                                          {"Refferal Form", "REFFERALFORM1"},
                                          {"Refferal Letter", "REFFERALLETTER1"},
                                          {"Save", "btnSave"}};
        for (const auto &c : choices)
            QTest::newRow(c[0]) << "choice" << 0 << c[1];
        QTest::newRow("leaving a page") << "leave" << 0 << "";
        QTest::newRow("closing") << "close" << 0 << "";
    }
    void postedSummaryStaysAsPosted()
    {
        QFETCH(QString, path);
        QFETCH(int, page);
        QFETCH(QString, control);
        // Every box that unlocks a text of its own is ticked.
        storedSummary(discharged, {{"CF4POSTED", "Y"}, {"CF4POSTEDBY", me},
                                   {"CF4POSTEDDATETIME", QDateTime(QDate(2024, 4, 6), QTime(10, 0))},
                                   {"HISTORYOFPRESENTILLNESS", "3 DAYS FEVER"}, {"PAIN", "Y"}, {"PAIN_SITE", "KNEE"},
                                   {"PAINOTH", "KNEE"}, {"PERTINENT_OTHERS", "Y"}, {"PERTINENT_OTHERS_STATE", "CHILLS"},
                                   {"PMH_OTHERS", "Y"}, {"PMH_OTHERSTEXT", "GOUT"}, {"OBAPPLICABLE", "N"},
                                   {"GRAVIDITY", "2"}, {"LMP", QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
                                   {"SYSTOLIC", "120"}, {"HEENOTH", "PALE"}, {"KIVID", me}, {"KIVNAME", "DR ME"}});
        QVERIFY(openForm(discharged));
        // Taken after opening, because opening may write the holder, which clinicalColumns leaves
        // out.
        const QString before = clinicalColumns(discharged);
        prompter->clear();

        if (path == "page") {
            form->setCurrentPage(page);
            const QList<QWidget *> editors = form->cf4Pages().editors(page);
            QVERIFY(!editors.isEmpty());
            // Each editor must be disabled, locked or read-only, and the dataset field it edits
            // must keep its value after the mouse and keyboard actions of tryToChange.
            for (QWidget *w : editors) {
                DbEditor *e = dbEditor(w);
                const QString name = e->fieldName() + " (" + w->objectName() + ")";
                const bool shownOnly = w->property("readOnly").toBool(); // the composed history
                QVERIFY2(!w->isEnabled() || e->isLocked() || shownOnly, qPrintable(name + " takes entries"));
                const QVariant was = e->dataset()->value(e->fieldName());
                tryToChange(w);
                QVERIFY2(e->dataset()->value(e->fieldName()) == was, qPrintable(name + " was changed"));
            }
            // The discharge summary choice saves, so a change that reached the dataset would show
            // up in the columns checked below.
            form->cxButton16->click(); // a choice that saves
        } else if (path == "physician") {
            QVERIFY(!form->cxButton13->isEnabled());
            // The login is made to succeed, so the only thing that can keep the physician combo
            // from taking DR OTHER is the posted state.
            form->showLogin = [] { return true; };
            form->OverrideExecute();
            DbLookupCombo *kiv = form->cxDBLookupComboBox1;
            QVERIFY(!kiv->isEnabled() || kiv->isLocked());
            kiv->showPopup();
            emit kiv->activated(kiv->findText("DR OTHER"));
            kiv->hidePopup();
            QCoreApplication::processEvents();
        } else if (path == "choice") {
            // Whatever has found its way into the datasets is not written.
            QVERIFY(ds("qry_RFA").setValue("PAIN_SITE", "PROBE"));
            QVERIFY(ds("qry_HospRec").setValue("CHIEFCOMPLAINT", "PROBE"));
            if (auto *b = form->findChild<QPushButton *>(control))
                b->click();
            else
                form->findChild<QAction *>(control)->trigger();
        } else if (path == "leave") {
            QVERIFY(ds("qry_RFA").setValue("PAIN_SITE", "PROBE"));
            form->setCurrentPage(2);
        } else {
            QVERIFY(ds("qry_RFA").setValue("PAIN_SITE", "PROBE"));
            form->close();
            QVERIFY(!form->isVisible());
        }

        QCOMPARE(clinicalColumns(discharged), before);
        QCOMPARE(cf4("CF4POSTED", discharged).toString(), QString("Y"));
        // An information message such as "Saved successfully" is the only prompt allowed; any
        // warning or question fails the test with its text.
        for (const auto &m : prompter->log())
            QVERIFY2(m.kind == "information", qPrintable(m.text)); // "Saved successfully" at most
    }

    // Closing with nothing changed asks nothing, clears all four holder columns and refreshes the
    // patient list once; afterwards the exit release has nothing left to do and still succeeds.
    void closeReleasesTheHolder()
    {
        storedSummary(admitted);
        QVERIFY(openForm(admitted));
        QCOMPARE(cf4("RECORDHOLDERID", admitted).toLongLong(), me);
        prompter->clear();

        form->cxButton2->click();

        QVERIFY(!form->isVisible());
        QVERIFY2(prompter->log().isEmpty(), qPrintable(prompter->texts().join('\n'))); // nothing changed: no question
        for (const char *col : {"RECORDHOLDERID", "RECORDHOLDERNAME", "RECORDHOLDERIP", "RECORDHOLDERTIME"})
            QVERIFY2(cf4(col, admitted).isNull(), col);
        QCOMPARE(t->scalar("SELECT CF4POSTED FROM HIS_HOSPITALRECORD WHERE ID = ?", {admitted}).toString(),
                 QString("N"));
        QCOMPARE(listRefreshes, 1);
        // The program's exit after the window closed has nothing left to release.
        QVERIFY(form->releaseOnExit().ok());
    }

    // Exiting the program with the window still open clears the holder just as closing it does.
    void exitReleasesTheHolder()
    {
        storedSummary(admitted);
        QVERIFY(openForm(admitted));
        QVERIFY(form->releaseOnExit().ok());
        QVERIFY(cf4("RECORDHOLDERID", admitted).isNull());
        QVERIFY(cf4("RECORDHOLDERNAME", admitted).isNull());
    }

    void closeWithUnsavedEntries_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("closed");
        QTest::newRow("Yes saves") << 1 << true << true;
        QTest::newRow("No discards") << 0 << false << true;
        QTest::newRow("Cancel stays") << -1 << false << false;
    }
    // The text is put into the memo but not saved, so closing must ask once with a yes, no or
    // cancel question that names the CF4. Yes stores the text, No drops it, and both release the
    // holder; Cancel keeps the window open with the text still in it.
    void closeWithUnsavedEntries()
    {
        QFETCH(int, answer);
        QFETCH(bool, stored);
        QFETCH(bool, closed);
        storedSummary(admitted);
        QVERIFY(openForm(admitted));
        auto *hpi = qobject_cast<DbMemo *>(form->cf4Pages().editor("HISTORYOFPRESENTILLNESS"));
        QVERIFY(hpi);
        hpi->setPlainText("COUGH 2 WEEKS"); // typed, not yet saved
        prompter->clear();
        prompter->answer(answer);

        form->close();

        QCOMPARE(kinds(), QStringList{"confirmCancel"});
        QCOMPARE(prompter->last(), Tf_RFA::unsavedEditsQuestion({"the clinical summary (CF4)"}));
        QCOMPARE(!form->isVisible(), closed);
        QCOMPARE(cf4("HISTORYOFPRESENTILLNESS", admitted).toString(), QString(stored ? "COUGH 2 WEEKS" : ""));
        QCOMPARE(cf4("RECORDHOLDERID", admitted).isNull(), closed);
        QCOMPARE(listRefreshes, closed ? 1 : 0);
        if (!closed)
            QCOMPARE(hpi->toPlainText(), QString("COUGH 2 WEEKS")); // still there to be saved
    }

    void anotherUsersHold_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("take over") << 1;
        QTest::newRow("read-only") << 0;
        QTest::newRow("do not open") << -1;
    }
    // The summary is held by DR OTHER from another address since 14:05 on 6 April 2024, shown in
    // the question as "04/06/2024 02:05 PM". Answers: 1 takes over, 0 opens read-only and -1 does
    // not open.
    void anotherUsersHold()
    {
        QFETCH(int, answer);
        const QDateTime since(QDate(2024, 4, 6), QTime(14, 5));
        storedSummary(discharged, {{"RECORDHOLDERID", other}, {"RECORDHOLDERNAME", "DR OTHER"},
                                   {"RECORDHOLDERIP", "10.9.8.7"}, {"RECORDHOLDERTIME", since},
                                   {"HISTORYOFPRESENTILLNESS", "AS THEY WROTE IT"}});
        // Both tables are dumped before opening, so refusing, or anything done in read-only mode,
        // can be shown to write no value at all.
        const QString summaryBefore = dump("HIS_PHICCF4");
        const QString hospitalBefore = dump("HIS_HOSPITALRECORD");
        prompter->answer(answer);

        // openForm succeeds for a take-over or read-only answer and fails only for Cancel.
        QCOMPARE(openForm(discharged), answer >= 0);

        QCOMPARE(kinds().value(0), QString("confirmCancel"));
        const QString question = prompter->log().value(0).text;
        QVERIFY2(question.contains("DR OTHER") && question.contains("10.9.8.7") && question.contains("04/06/2024 02:05 PM"),
                 qPrintable(question));
        if (answer < 0) {
            QVERIFY(!form->isVisible());
            QCOMPARE(dump("HIS_PHICCF4"), summaryBefore);
            return;
        }
        if (answer == 1) {
            // Taken over: the first save makes this user the holder.
            QVERIFY(!form->isReadOnly());
            QCOMPARE(cf4("RECORDHOLDERID", discharged).toLongLong(), me);
            return;
        }
        // Read-only: everything the physician can do writes nothing.
        QVERIFY(form->isReadOnly());
        auto *hpi = form->cf4Pages().editor("HISTORYOFPRESENTILLNESS");
        QVERIFY(dbEditor(hpi)->isLocked());
        QVERIFY(dbEditor(form->cf4Pages().editor("FEVER"))->isLocked());
        QVERIFY(!form->CF4POSTED->isEnabled());
        QVERIFY(!form->btnSave->isEnabled());
        QVERIFY(!form->cxButton13->isEnabled());
        // Typing, changing tabs, saving, posting, choosing documents and closing are all tried in
        // read-only mode; none of them may write or ask anything after the first question.
        QTest::keyClicks(hpi, "X");
        form->cxPageControl1->setCurrentIndex(2);
        form->cxPageControl1->setCurrentIndex(0);
        form->btnSaveClick();
        form->CF4POSTEDClick(true);
        form->cxButton16->click();
        form->cxButton15->click();
        form->close();
        QVERIFY(!form->isVisible());
        QCOMPARE(dump("HIS_PHICCF4"), summaryBefore);
        QCOMPARE(dump("HIS_HOSPITALRECORD"), hospitalBefore);
        QCOMPARE(kinds(), QStringList{"confirmCancel"}); // no warnings, no questions after the first
    }

    void saveMeetsAnotherUsersChange_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("stored");
        QTest::newRow("reload") << 1 << "THEIRS";
        QTest::newRow("overwrite") << 0 << "MINE";
    }
    // DR OTHER's change is written straight to the table after this user opened the record and
    // edited the same field, so the save finds a newer update and asks whether to reload theirs
    // (1) or overwrite with this user's text (0).
    void saveMeetsAnotherUsersChange()
    {
        QFETCH(int, answer);
        QFETCH(QString, stored);
        storedSummary(discharged);
        QVERIFY(openForm(discharged));
        QVERIFY(ds("qry_RFA").setValue("HISTORYOFPRESENTILLNESS", "MINE"));
        QVERIFY(t->exec("UPDATE HIS_PHICCF4 SET HISTORYOFPRESENTILLNESS = ?, UPDATEDBY = ?, UPDATEDDATETIME = ? "
                        "WHERE HOSPITALRECORDID = ?",
                        {"THEIRS", other, QDateTime(QDate(2024, 4, 6), QTime(15, 30)), discharged}));
        prompter->clear();
        prompter->answer(answer);

        form->btnSave->click();

        QCOMPARE(prompter->log().value(0).kind, QString("confirmCancel"));
        const QString question = prompter->log().value(0).text;
        // The question names the other user and the time of their change, 15:30 on 6 April 2024,
        // as "04/06/2024 03:30 PM".
        QVERIFY2(question.contains("DR OTHER") && question.contains("04/06/2024 03:30 PM"), qPrintable(question));
        // Whichever answer is given, the table, the dataset and the memo end up holding the same
        // text.
        QCOMPARE(cf4("HISTORYOFPRESENTILLNESS", discharged).toString(), stored);
        QCOMPARE(ds("qry_RFA").value("HISTORYOFPRESENTILLNESS").toString(), stored);
        QCOMPARE(qobject_cast<DbMemo *>(form->cf4Pages().editor("HISTORYOFPRESENTILLNESS"))->toPlainText(), stored);
        // Overwriting announces the save; reloading says nothing more.
        QCOMPARE(prompter->log().size(), answer == 0 ? 2 : 1);
    }

    // The physician-on-duty combo is locked on page 0; only a successful login through cxButton13
    // unlocks it, and a choice made there is stored without any prompt.
    void physicianOnDuty()
    {
        storedSummary(discharged);
        QVERIFY(openForm(discharged));
        DbLookupCombo *kiv = form->cxDBLookupComboBox1;
        QVERIFY(!kiv->isEnabled());
        // Giving up at the login leaves it locked; signing in unlocks it.
        form->showLogin = [] { return false; };
        form->cxButton13->click();
        QVERIFY(!kiv->isEnabled());
        form->showLogin = [] { return true; };
        form->cxButton13->click();
        QVERIFY(kiv->isEnabled());

        const int index = kiv->findText("DR OTHER");
        QVERIFY(index >= 0);
        kiv->showPopup();
        emit kiv->activated(index);
        kiv->hidePopup();
        // QTRY_COMPARE polls until the stored name matches or its timeout runs out, since the
        // write can happen after the activation has been handled.
        QTRY_COMPARE(cf4("KIVNAME", discharged).toString(), QString("DR OTHER"));
        QCOMPARE(cf4("KIVID", discharged).toLongLong(), other);
        QCOMPARE(ds("qry_RFA").state(), DatasetState::Edit);
        QVERIFY(prompter->log().isEmpty());

        // The next run of the page 0 state locks it again.
        form->setCurrentPage(1);
        form->setCurrentPage(0);
        QVERIFY(!kiv->isEnabled());
    }
};

// Creates the application object the widgets need and runs the private slots of TestSummary as the
// test.
QTEST_MAIN(TestSummary)
#include "tst_summary.moc"
