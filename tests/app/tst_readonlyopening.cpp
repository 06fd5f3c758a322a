// An admission another workstation holds, opened read-only in the program as it is wired: choosing
// each of its documents, moving through their pages and closing the window write nothing.
#include "app.h"
#include "datamodule.h"
#include "flogin.h"
#include "fmain.h"
#include "frfa.h"
#include "scriptedprompter.h"
#include "signin.h"
#include "shells.h"
#include "startup.h"
#include "testdb.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

using namespace kiv;
using kiv::test::ScriptedPrompter;
using kiv::test::TestDb;
using kiv::test::answerLogin;

namespace {

// Every table a document of the admission is stored in.
const char *const kWatched[] = {"HIS_PHICCF4",          "HIS_HOSPITALRECORD", "HIS_PHICDISCHARGESUMMARY",
                                "HIS_PHICMEDABSTRACT",  "HIS_PHICPCR",        "HIS_PHICOB",
                                "HIS_PHICCF3",          "HIS_REFFERALFORM",   "HIS_REFFERALLETTER",
                                "HIS_ICDRECORD",        "HIS_PHICDRUGS"};

} // namespace

// Each test slot runs against a fresh database and scripted prompter, made in init and dropped in
// cleanup; adm keeps the id of the admission that init inserts, so the test can open it.
class TestReadOnlyOpening : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> t;
    std::unique_ptr<ScriptedPrompter> prompter;
    // Filled in by kiv::test::pointAt against the test database in init, then handed to App so the
    // program started in the test uses that database.
    StartupPaths paths;
    // Zero until init stores the id returned for the inserted HIS_HOSPITALRECORD row.
    qint64 adm = 0;

    // Every row of every watched table, as text.
    QStringList snapshot()
    {
        QStringList out;
        for (const char *table : kWatched) {
            // A separate query per table on the test database's handle; a SELECT that fails is
            // recorded as an "unreadable" line instead of aborting, so the snapshot still has one
            // entry for that table.
            QSqlQuery q(t->db().handle());
            // ORDER BY ID keeps the row order fixed, so two snapshots of unchanged tables compare
            // equal entry by entry.
            if (!q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(QLatin1String(table)))) {
                out << QStringLiteral("%1: unreadable").arg(QLatin1String(table));
                continue;
            }
            while (q.next()) {
                QStringList row;
                // Each row becomes "TABLE: FIELD=value FIELD=value ...", so a changed field, an
                // added row or a removed row each changes the list.
                for (int i = 0; i < q.record().count(); ++i)
                    row << q.record().fieldName(i) + QLatin1Char('=') + q.value(i).toString();
                out << QLatin1String(table) + QLatin1String(": ") + row.join(QLatin1Char(' '));
            }
        }
        return out;
    }

private slots:
    void init()
    {
        t = std::make_unique<TestDb>();
        prompter = std::make_unique<ScriptedPrompter>();
        QVERIFY(t->insert("SYS_COMPANYLIST", {{"ID", 1}, {"NAME", "SAN ROQUE GENERAL HOSPITAL"}}) == 1);
        t->insert("USERADMIN", {{"LOGINNAME", "ann"}, {"LOGINPASSWORD", "pw-ann"}, {"NAME", "ANN ADMIN"},
                                {"ADMINISTRATOR", "Y"}, {"UNPOSTKIV", "Y"}, {"PHARMACYACCESS", "N"}, {"CANCELLED", "N"}});
        // bob's id is written into the CF4 row's RECORDHOLDERID below, so the admission shows as
        // held by a user other than ann, who signs in.
        const qint64 holder = t->insert("USERADMIN", {{"LOGINNAME", "bob"}, {"LOGINPASSWORD", "pw-bob"},
                                                      {"NAME", "BOB HOLDER"}, {"CANCELLED", "N"}});
        adm = t->insert("HIS_HOSPITALRECORD",
                        {{"LASTNAME", "DELA CRUZ"}, {"FIRSTNAME", "MARIA"}, {"SEX", "F"}, {"ADMISSIONTYPE", "I"},
                         {"CANCELLED", "N"}, {"CHIEFCOMPLAINT", "FEVER"}, {"ADMITINGDIAGNOSIS", "DENGUE FEVER"},
                         {"PRINCIPALDIAGNOSIS", "DENGUE HEMORRHAGIC FEVER"},
                         {"DATETIMEADMITTED", QDateTime::currentDateTime().addDays(-2)}});
        // Held by another workstation now; its documents stored before, a few never.
        t->insert("HIS_PHICCF4", {{"HOSPITALRECORDID", adm}, {"CF4POSTED", "N"}, {"HISTORYOFPRESENTILLNESS", "FEVER"},
                                  {"RECORDHOLDERID", holder}, {"RECORDHOLDERNAME", "BOB HOLDER"},
                                  {"RECORDHOLDERIP", "10.1.2.3"}, {"RECORDHOLDERTIME", QDateTime::currentDateTime()}});
        t->insert("HIS_PHICDISCHARGESUMMARY", {{"HOSPRECID", adm}, {"PERTINENTLABFINDINGS", "CBC"}, {"CREATEDBYID", holder}});
        t->insert("HIS_PHICPCR", {{"HOSPRECID", adm}, {"FAMHISTORY", "NONE"}, {"CREATEDBY", holder}});
        t->insert("HIS_PHICCF3", {{"HOSPRECID", adm}, {"OBINDEX", "G1P0"}, {"CREATEDBY", holder}});
        t->insert("HIS_REFFERALLETTER", {{"HOSPRECID", adm}, {"PLANS", "TRANSFER"}, {"CREATEDBY", holder}});
        // The App in the test reads paths, so pointing it at the test database must succeed before
        // any test runs.
        QVERIFY(kiv::test::pointAt(*t, &paths));
    }
    void cleanup()
    {
        prompter.reset();
        t.reset();
    }

    void choosingDocumentsWritesNothing()
    {
        // Built on the scripted prompter, so every question the program asks is answered from the
        // prompter's script and no real message box appears.
        App app(*prompter, paths);
        QList<int> quits;
        Tf_Main *main = app.windows().f_Main;
        // The hook records exit codes in quits instead of ending the test process; the test
        // expects it never to fire.
        main->setQuitHook([&quits](int code) { quits << code; });
        QSignalSpy started(main, &Tf_Main::started);
        // The sign-in answer is set before show(), and QTRY_COMPARE then polls until started has
        // fired exactly once.
        answerLogin(app.windows().f_Login, "ann", "pw-ann");
        main->show();
        QTRY_COMPARE(started.count(), 1);
        // Questions logged during start-up are dropped, so only the answer scripted below is used
        // by what follows.
        prompter->clear();
        // Taken after sign-in, so anything start-up itself writes is outside the comparison.
        const QStringList before = snapshot();

        // The holder question: No opens it read-only.
        prompter->answer(0);
        QVERIFY(main->onViewPatient);
        main->onViewPatient(adm);
        Tf_RFA *form = app.windows().f_RFA;
        // The holder question was answered No, so the form has to be open and in read-only mode.
        QVERIFY(form->isOpen());
        QVERIFY(form->isReadOnly());

        // Every document, each page of it, twice over; the Save button and the copy questions.
        for (int round = 0; round < 2; ++round) {
            // Each member pointer is called in turn on form; running the list twice also covers
            // choosing a document that is already loaded.
            for (auto choose : {&Tf_RFA::cxButton16Click, &Tf_RFA::cxButton17Click, &Tf_RFA::cxButton18Click,
                                &Tf_RFA::cxButton19Click, &Tf_RFA::cxButton12Click, &Tf_RFA::REFFERALFORM1Click,
                                &Tf_RFA::REFFERALLETTER1Click, &Tf_RFA::cxButton15Click}) {
                (form->*choose)();
                // Only enabled tabs are made current, so every page the document offers is visited
                // and disabled ones are skipped.
                for (int page = 0; page < form->cxPageControl1->count(); ++page)
                    if (form->cxPageControl1->isTabEnabled(page))
                        form->cxPageControl1->setCurrentIndex(page);
                // Save is pressed after every document while read-only; the snapshot comparison
                // below shows it stored nothing.
                form->btnSaveClick();
            }
        }
        QCOMPARE(snapshot(), before);
        form->close();
        // A second comparison after close() covers the closing path as well, including the CF4
        // row's RECORDHOLDER fields, which must still name bob.
        QCOMPARE(snapshot(), before);
        // No exit code was recorded: neither choosing documents nor closing the summary ended the
        // program.
        QVERIFY(quits.isEmpty());
    }
};

// QTEST_MAIN creates the application object and runs every private slot, calling init before and
// cleanup after each test.
QTEST_MAIN(TestReadOnlyOpening)
#include "tst_readonlyopening.moc"
