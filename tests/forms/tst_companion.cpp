// The companion documents' store steps (discharge summary, OB history, medical abstract, clinical
// record): what the copies compose from the CF4, that every store is checked and nothing typed is
// lost when a store fails, and that another workstation's edit is not overwritten unasked.
#include "companion.h"
#include "companionpages.h"
#include "datamodule.h"
#include "dbeditors.h"
#include "printing.h"
#include "scriptedprompter.h"
#include "testdb.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace kiv;
using kiv::test::ScriptedPrompter;
using kiv::test::TestDb;

namespace {

// Tests the CompanionDocuments store steps and the CompanionPages widgets against a fresh TestDb,
// built in init and dropped in cleanup for each test, with a ScriptedPrompter that logs every
// question and returns scripted answers. Document numbers 2 to 5 index kDatasets and kTables and
// choose the store method in store(); CompanionPages uses page numbers 6 to 10 instead. open()
// loads the admission and puts each companion dataset into edit or insert mode, which most stores
// need first. storedRows and stored read the results back with SQL by the admission's id.
const char *const kDatasets[] = {"", "", "qry_DisSum", "qry_MedAbs", "qry_PCR", "qry_OB"};
const char *const kTables[] = {"", "", "HIS_PHICDISCHARGESUMMARY", "HIS_PHICMEDABSTRACT", "HIS_PHICPCR", "HIS_PHICOB"};

// An empty dataset gets a new record appended; otherwise its first record is put into edit mode.
// Either way the caller receives the Result.
Result editOrAppend(Dataset &ds)
{
    if (ds.isEmpty())
        return ds.append();
    ds.first();
    return ds.edit();
}

} // namespace

class TestCompanion : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> t;
    // Records each prompt's kind and text and returns the answer set by answer().
    std::unique_ptr<ScriptedPrompter> prompter;
    // Built from dm() and the prompter, and reset before both in cleanup.
    std::unique_ptr<CompanionDocuments> docs;
    // Id of the hospital record inserted in init; every query below filters on it.
    qint64 adm = 0;
    qint64 cf4 = 0;

    DataModule &dm() { return t->dm(); }
    Dataset &ds(const char *name) { return dm().ds(QLatin1String(name)); }

    // Loads the admission as the opening does: every record in edit mode.
    void open()
    {
        Result r = loadAdmissionForPrint(dm(), adm);
        QVERIFY2(r, qPrintable(r.message()));
        for (const char *name : {"qry_RFA", "qry_HospRec", "qry_DisSum", "qry_OB", "qry_MedAbs", "qry_PCR"}) {
            // Any failing dataset stops open() with the dataset's message.
            r = editOrAppend(ds(name));
            QVERIFY2(r, qPrintable(r.message()));
        }
    }
    void setCf4(const char *field, const QVariant &value)
    {
        QVERIFY(ds("qry_RFA").setValue(QLatin1String(field), value));
    }
    bool store(int document, bool copy)
    {
        // Maps document numbers to store methods; any other number returns false without storing.
        switch (document) {
        case 2: return docs->SaveToDS(copy);
        case 3: return docs->SaveToMedAbstract(copy);
        case 4: return docs->SaveToPCR(copy);
        case 5: return docs->SaveToOB(copy);
        }
        return false;
    }
    int storedRows(int document)
    {
        // Counts this admission's rows in the document's table, so 0 means never stored and 1
        // means stored once.
        return t->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE HOSPRECID = ?").arg(QLatin1String(kTables[document])),
                         {adm})
            .toInt();
    }
    QVariant stored(int document, const char *column)
    {
        // Reads one column of the document's row for this admission, with rows ordered by ID.
        return t->scalar(QStringLiteral("SELECT %1 FROM %2 WHERE HOSPRECID = ? ORDER BY ID")
                             .arg(QLatin1String(column), QLatin1String(kTables[document])),
                         {adm});
    }

private slots:
    void init()
    {
        // Each test starts from an empty database and a clean prompt log.
        t = std::make_unique<TestDb>();
        prompter = std::make_unique<ScriptedPrompter>();
        t->insert("SYS_COMPANYLIST", {{"ID", 1}, {"NAME", "SAN ISIDRO GENERAL HOSPITAL"}});
        // User 7 plays the other workstation; its name is what the concurrent-change prompt must
        // show.
        t->insert("USERADMIN", {{"ID", 7}, {"NAME", "TERESITA G. MENDOZA, MD"}});
        adm = t->insert("HIS_HOSPITALRECORD",
                        {{"LASTNAME", "DELA CRUZ"}, {"FIRSTNAME", "MARIA"}, {"SEX", "F"}, {"ADMISSIONTYPE", "I"},
                         {"CANCELLED", "N"}, {"CHIEFCOMPLAINT", "FEVER"},
                         {"ADMITINGDIAGNOSIS", "DENGUE FEVER"}, {"PRINCIPALDIAGNOSIS", "DENGUE HEMORRHAGIC FEVER"},
                         {"DATETIMEADMITTED", QDateTime(QDate(2026, 11, 3), QTime(8, 30))}});
        // The CF4 row whose history text is what the copies are expected to carry over.
        cf4 = t->insert("HIS_PHICCF4", {{"HOSPITALRECORDID", adm}, {"CF4POSTED", "N"},
                                        {"HISTORYOFPRESENTILLNESS", "FEVER OF 3 DAYS"}});
        docs = std::make_unique<CompanionDocuments>(dm(), *prompter);
        // Every create or update stamp written by this workstation must read 3, which tells it
        // apart from user 7's rows.
        docs->userId = [] { return qint64(3); };
        docs->setAdmission(adm);
    }
    void cleanup()
    {
        docs.reset();
        prompter.reset();
        t.reset();
    }

    // Answering No to a copy question still stores the record; the abstract follows the
    // admission's diagnoses either way.
    void noStillStores_data()
    {
        QTest::addColumn<int>("document");
        // Each row's number selects the store method, dataset and table.
        QTest::newRow("discharge summary") << 2;
        QTest::newRow("medical abstract") << 3;
        QTest::newRow("clinical record") << 4;
        QTest::newRow("OB history") << 5;
    }
    void noStillStores()
    {
        QFETCH(int, document);
        open();
        // Nothing is stored for the admission until the first store.
        QCOMPARE(storedRows(document), 0);
        if (document == 3)
            QVERIFY(ds("qry_MedAbs").setValue(QStringLiteral("IMPRESSION"), QStringLiteral("TYPED IMPRESSION")));
        // Stores without copying; the empty prompt log shows no question was asked.
        QVERIFY(store(document, false));
        QVERIFY2(prompter->log().isEmpty(), qPrintable(prompter->texts().join('\n')));
        QCOMPARE(storedRows(document), 1);
        // The clinical record table names its stamp columns without the ID suffix.
        QCOMPARE(stored(document, document == 4 ? "CREATEDBY" : "CREATEDBYID").toInt(), 3);
        QVERIFY(!stored(document, "CREATEDDATETIME").isNull());
        // Nothing was copied from the CF4 ...
        if (document == 2)
            QVERIFY(stored(document, "BRIEFCLINICALHISTORY").isNull());
        // ... but the abstract's diagnoses are the admission's, whatever was typed.
        if (document == 3) {
            QCOMPARE(stored(3, "IMPRESSION").toString(), QStringLiteral("DENGUE FEVER"));
            QCOMPARE(stored(3, "FINALDIAGNOSIS").toString(), QStringLiteral("DENGUE HEMORRHAGIC FEVER"));
        }
        // The record stays open for editing; a store without a change writes nothing (not even the
        // updater's stamps), the next change updates the same row.
        Dataset &d = ds(kDatasets[document]);
        QCOMPARE(d.state(), DatasetState::Edit);
        const char *updater = document == 4 ? "UPDATEDBY" : "UPDATEDBYID";
        // A second store with nothing changed must leave the updater columns null.
        QVERIFY(store(document, false));
        QVERIFY(stored(document, updater).isNull());
        QVERIFY(stored(document, "UPDATEDDATETIME").isNull());
        // One editable column per document, indexed by document number like kTables.
        const char *const typed[] = {"", "", "PERTINENTLABFINDINGS", "RECOMMENDATION", "FAMHISTORY", "EDC"};
        QVERIFY(d.setValue(QLatin1String(typed[document]), QStringLiteral("CHANGED")));
        QVERIFY(store(document, false));
        QCOMPARE(storedRows(document), 1);
        // The changed value updates the existing row, which gets this workstation's updater stamp.
        QCOMPARE(stored(document, updater).toInt(), 3);
        QCOMPARE(stored(document, typed[document]).toString(), QStringLiteral("CHANGED"));
    }

    // Three orders (one cancelled left out, validated or not) make six lines, CR LF each.
    void courseInTheWardFromOrders()
    {
        // Two order dates; the cancelled order is left out, the unvalidated one is kept.
        const QDateTime d1(QDate(2026, 11, 3), QTime(9, 0)), d2(QDate(2026, 11, 4), QTime(10, 0));
        t->insert("HIS_DOCTORSORDER", {{"HOSPITALRECNO", adm}, {"DATEORDERED", d1}, {"DOCTORSORDER", "ADMIT TO WARD"},
                                       {"VALIDATE", "Y"}, {"CANCELLED", "N"}});
        t->insert("HIS_DOCTORSORDER", {{"HOSPITALRECNO", adm}, {"DATEORDERED", d1}, {"DOCTORSORDER", "CANCELLED ONE"},
                                       {"VALIDATE", "Y"}, {"CANCELLED", "Y"}});
        t->insert("HIS_DOCTORSORDER", {{"HOSPITALRECNO", adm}, {"DATEORDERED", d2}, {"DOCTORSORDER", "CBC DAILY"},
                                       {"VALIDATE", "N"}, {"CANCELLED", "N"}});
        t->insert("HIS_DOCTORSORDER", {{"HOSPITALRECNO", adm}, {"DATEORDERED", d2}, {"DOCTORSORDER", "MAY GO HOME"},
                                       {"VALIDATE", "Y"}, {"CANCELLED", "N"}});
        open();
        QVERIFY(docs->SaveToDS(true));
        const QString course = stored(2, "COURSEINTHEWARD").toString();
        // Each order gives two lines, "MM/dd/yyyy - " and the order text, each ending in CR LF: 3
        // orders x 2 = 6 lines.
        QCOMPARE(course, QStringLiteral("11/03/2026 - \r\nADMIT TO WARD\r\n11/04/2026 - \r\nCBC DAILY\r\n"
                                        "11/04/2026 - \r\nMAY GO HOME\r\n"));
        QCOMPARE(course.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).size(), 6);
        QCOMPARE(stored(2, "BRIEFCLINICALHISTORY").toString(), QStringLiteral("FEVER OF 3 DAYS"));
    }

    // The compositions from the findings, character for character.
    void compositions_data()
    {
        // The CF4 columns set to "Y", the expected physical assessment text, and the OB text for
        // the HEENT section.
        QTest::addColumn<QStringList>("findings");
        QTest::addColumn<QString>("assessment");
        QTest::addColumn<QString>("obHeent");
        QTest::newRow("awake, pale, sunken eyeballs")
            << QStringList{"GENAWAKE", "HEENTPALE", "HEENTSUNKENEB"}
            << "GENERAL SURVEY: Awake and alert;\r\nHEENT: Pale conjunctivae;Sunken eyeballs;\r\n"
            << "Pale conjunctivae;Sunken eyeballs;";
        QTest::newRow("nothing found") << QStringList{} << "" << "";
        // A column without a box that holds "Y" adds its separator (and the heading) alone.
        QTest::newRow("slot without a box") << QStringList{"HEENCOUGHDRY"} << "HEENT: ;\r\n" << ";";
        QTest::newRow("sections in table order")
            << QStringList{"SKINEN", "ABDEN", "NEUROGAIT"}
            << "ABDOMINAL: Essentially normal;\r\nNEURO-EXAM: Abdominal gait;\r\nSKIN: Essentially normal;\r\n"
            << "";
    }
    void compositions()
    {
        QFETCH(QStringList, findings);
        QFETCH(QString, assessment);
        QFETCH(QString, obHeent);
        open();
        for (const QString &f : findings)
            setCf4(f.toLatin1().constData(), QStringLiteral("Y"));
        // Lowercase "y" never counts, so CHESTWHEEZING must appear in no expected text.
        setCf4("CHESTWHEEZING", QStringLiteral("y")); // only "Y" exactly counts
        // The pure composing functions and the stored copy must produce the same text.
        QCOMPARE(companion::physicalAssessmentText(ds("qry_RFA")), assessment);
        QCOMPARE(companion::obFindingTexts(ds("qry_RFA")).value(QStringLiteral("HEENT")), obHeent);
        QVERIFY(docs->SaveToMedAbstract(true));
        QCOMPARE(stored(3, "PHYSICALASSESSMENT").toString(), assessment);
        QCOMPARE(stored(3, "BRIEFHISTORY").toString(), QStringLiteral("FEVER OF 3 DAYS"));
    }

    // The OB copy: the chest label and the Others text without a blank; the vital signs, the
    // score; an empty LMP leaves the OB record's LMP.
    void obCopy()
    {
        open();
        setCf4("CHESTEN", QStringLiteral("Y"));
        setCf4("CHESOTHERS", QStringLiteral("CLEAR BREATH SOUNDS"));
        setCf4("SYSTOLIC", QStringLiteral("120"));
        setCf4("DIALOTIC", QStringLiteral("80"));
        setCf4("VITALHR", QStringLiteral("88"));
        setCf4("GRAVIDITY", QStringLiteral("3"));
        QVERIFY(ds("qry_OB").setValue(QStringLiteral("LMP"), QStringLiteral("02/14/2026")));
        QVERIFY(docs->SaveToOB(true));
        // The chest label is followed directly by the Others text, with no space after the
        // semicolon.
        QCOMPARE(stored(5, "CHEST").toString(), QStringLiteral("Essentially normal;CLEAR BREATH SOUNDS"));
        // Systolic and diastolic are joined with "/".
        QCOMPARE(stored(5, "BP").toString(), QStringLiteral("120/80"));
        QCOMPARE(stored(5, "HR").toString(), QStringLiteral("88"));
        QCOMPARE(stored(5, "GRAVIDA").toString(), QStringLiteral("3"));
        QCOMPARE(stored(5, "HISTORYOFPRESENTILLNESS").toString(), QStringLiteral("FEVER OF 3 DAYS"));
        QCOMPARE(stored(5, "LMP").toString(), QStringLiteral("02/14/2026")); // no LMP on the CF4

        // A date on the CF4 replaces the OB record's LMP and is stored as MM/dd/yyyy.
        setCf4("LMP", QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
        QVERIFY(docs->SaveToOB(true));
        QCOMPARE(stored(5, "LMP").toString(), QStringLiteral("03/01/2026"));

        // no blood pressure taken: nothing, not a lone "/"
        setCf4("SYSTOLIC", QVariant());
        setCf4("DIALOTIC", QVariant());
        QVERIFY(docs->SaveToOB(true));
        QCOMPARE(stored(5, "BP").toString(), QString());
    }

    // The medication from the drugs record; without drug rows the typed text stays.
    void medication()
    {
        open();
        // With no drug rows, the typed medication survives the copy.
        QVERIFY(ds("qry_MedAbs").setValue(QStringLiteral("MEDICATION"), QStringLiteral("TYPED MEDICATION")));
        QVERIFY(docs->SaveToMedAbstract(true));
        QCOMPARE(stored(3, "MEDICATION").toString(), QStringLiteral("TYPED MEDICATION"));

        Dataset &drugs = ds("tb_Drugs");
        QVERIFY(drugs.append());
        QVERIFY(drugs.setValue(QStringLiteral("GENERICDESCRIPTION"), QStringLiteral("PARACETAMOL")));
        QVERIFY(drugs.setValue(QStringLiteral("QTY"), 12));
        QVERIFY(drugs.setValue(QStringLiteral("FORMDESCRIPTION"), QStringLiteral("TAB")));
        QVERIFY(drugs.setValue(QStringLiteral("DOSAGE"), QStringLiteral("500 MG")));
        QVERIFY(drugs.setValue(QStringLiteral("FREQ"), QStringLiteral("Q4H")));
        QVERIFY(drugs.setValue(QStringLiteral("ROUTE"), QStringLiteral("ORAL")));
        // One posted drug row is enough to replace the typed text.
        QVERIFY(drugs.post());
        QVERIFY(docs->SaveToMedAbstract(true));
        // Generic, quantity with form plus "(S)", dosage, frequency and route, with CR LF after
        // each drug.
        QCOMPARE(stored(3, "MEDICATION").toString(), QStringLiteral("PARACETAMOL 12 TAB(S), 500 MG, Q4H, ORAL\r\n"));
    }

    // The clinical record's copy, and its chief complaint from the hospital record always.
    void clinicalRecordCopy()
    {
        open();
        setCf4("PERTINENTMEDHISTORY", QStringLiteral("ASTHMA"));
        setCf4("NEUROOTHERS", QStringLiteral("NO DEFICITS"));
        setCf4("AUTOSATURATION", 97.0);
        // Even without copying, the chief complaint comes from the hospital record; past history
        // stays empty.
        QVERIFY(docs->SaveToPCR(false));
        QCOMPARE(stored(4, "CHIEFCOMP").toString(), QStringLiteral("FEVER"));
        QVERIFY(stored(4, "PASTMEDHISTORY").isNull());
        // Compared as double so that the column's stored numeric type does not matter.
        QCOMPARE(stored(4, "HOSPRECID").toDouble(), double(adm));
        QVERIFY(docs->SaveToPCR(true));
        QCOMPARE(stored(4, "PASTMEDHISTORY").toString(), QStringLiteral("ASTHMA"));
        QCOMPARE(stored(4, "NEUROEXAM").toString(), QStringLiteral("NO DEFICITS"));
        // The number 97.0 is stored as "97", without a decimal part.
        QCOMPARE(stored(4, "AUTOSATURATION").toString(), QStringLiteral("97"));
        QCOMPARE(stored(4, "NOI").toString(), QStringLiteral("FEVER OF 3 DAYS"));
        QCOMPARE(stored(4, "BP").toString(), QString()); // none taken: not a lone "/"
    }

    // SaveForms stores only a record that was stored before.
    void saveFormsOnlyStoredRecords()
    {
        open();
        QVERIFY(ds("qry_DisSum").setValue(QStringLiteral("PERTINENTLABFINDINGS"), QStringLiteral("CBC NORMAL")));
        // The record was never stored, so SaveForms returns true without writing and keeps the
        // typed value in the dataset.
        QVERIFY(docs->SaveForms(2));
        QCOMPARE(storedRows(2), 0);
        QCOMPARE(ds("qry_DisSum").asString(QStringLiteral("PERTINENTLABFINDINGS")), QStringLiteral("CBC NORMAL"));
        // The first explicit store creates the row; after that, SaveForms writes changes to it.
        QVERIFY(docs->SaveToDS(false));
        QVERIFY(ds("qry_DisSum").setValue(QStringLiteral("PERTINENTLABFINDINGS"), QStringLiteral("CBC: LOW PLATELETS")));
        QVERIFY(docs->SaveForms(2));
        QCOMPARE(stored(2, "PERTINENTLABFINDINGS").toString(), QStringLiteral("CBC: LOW PLATELETS"));
        // 6 is not one of the documents 2 to 5.
        QVERIFY(docs->SaveForms(6)); // not one of these documents: nothing
        QVERIFY(prompter->log().isEmpty());
    }

    // A store the database refuses (a trigger aborts it) changes nothing, says so, and keeps the
    // entries; the next store after the cause is gone goes through without any question.
    void failingStoreKeepsEntries_data()
    {
        QTest::addColumn<bool>("storedBefore");
        QTest::newRow("new record") << false;
        QTest::newRow("stored record") << true;
    }
    void failingStoreKeepsEntries()
    {
        QFETCH(bool, storedBefore);
        open();
        if (storedBefore)
            QVERIFY(docs->SaveToDS(false));
        // The triggers make the database refuse every insert and update on the discharge summary
        // table.
        QVERIFY(t->exec("CREATE TRIGGER refuse_ds_i BEFORE INSERT ON HIS_PHICDISCHARGESUMMARY "
                        "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"));
        QVERIFY(t->exec("CREATE TRIGGER refuse_ds_u BEFORE UPDATE ON HIS_PHICDISCHARGESUMMARY "
                        "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"));
        // The chief complaint typed on the page belongs to the same action and the same transaction.
        QVERIFY(ds("qry_HospRec").setValue(QStringLiteral("CHIEFCOMPLAINT"), QStringLiteral("FEVER AND RASHES")));
        QVERIFY(ds("qry_DisSum").setValue(QStringLiteral("PERTINENTLABFINDINGS"), QStringLiteral("NS1 POSITIVE")));
        // The store fails and reports exactly one error, whose text includes the database's
        // reason.
        QVERIFY(!docs->SaveToDS(true));
        QCOMPARE(prompter->log().size(), 1);
        QCOMPARE(prompter->log().first().kind, QStringLiteral("error"));
        QVERIFY(prompter->last().startsWith(QStringLiteral("The discharge summary was not stored.")));
        QVERIFY(prompter->last().contains(QStringLiteral("refused by the test")));
        // The row count and the stored values are unchanged, whether or not a row existed before.
        QCOMPARE(storedRows(2), storedBefore ? 1 : 0);
        QVERIFY(stored(2, "PERTINENTLABFINDINGS").isNull());
        // The hospital record's chief complaint was rolled back along with the rest.
        QCOMPARE(t->scalar("SELECT CHIEFCOMPLAINT FROM HIS_HOSPITALRECORD WHERE ID = ?", {adm}).toString(),
                 QStringLiteral("FEVER"));
        // Still on the page, editable.
        Dataset &d = ds("qry_DisSum");
        QCOMPARE(d.asString(QStringLiteral("PERTINENTLABFINDINGS")), QStringLiteral("NS1 POSITIVE"));
        QCOMPARE(d.asString(QStringLiteral("BRIEFCLINICALHISTORY")), QStringLiteral("FEVER OF 3 DAYS"));
        // Insert mode when the record was new, edit mode when it had been stored before.
        QVERIFY(d.state() == DatasetState::Edit || d.state() == DatasetState::Insert);
        QCOMPARE(ds("qry_HospRec").asString(QStringLiteral("CHIEFCOMPLAINT")), QStringLiteral("FEVER AND RASHES"));

        QVERIFY(t->exec("DROP TRIGGER refuse_ds_i"));
        QVERIFY(t->exec("DROP TRIGGER refuse_ds_u"));
        prompter->clear();
        // With the triggers gone, a plain store writes both the typed lab findings and the chief
        // complaint, without asking anything.
        QVERIFY(docs->SaveToDS(false));
        QVERIFY2(prompter->log().isEmpty(), qPrintable(prompter->texts().join('\n')));
        QCOMPARE(storedRows(2), 1);
        QCOMPARE(stored(2, "PERTINENTLABFINDINGS").toString(), QStringLiteral("NS1 POSITIVE"));
        QCOMPARE(t->scalar("SELECT CHIEFCOMPLAINT FROM HIS_HOSPITALRECORD WHERE ID = ?", {adm}).toString(),
                 QStringLiteral("FEVER AND RASHES"));
    }

    // No record open: refused with a message; text longer than its column: refused naming it.
    void refusedStores()
    {
        // Called before open(), so there is no record; the message comes from notOpenText.
        QVERIFY(!docs->SaveToPCR(true));
        QCOMPARE(prompter->last(), CompanionDocuments::notOpenText(QStringLiteral("patient's clinical record")));
        QVERIFY(docs->SaveForms(4)); // leaving a page with nothing open is no error
        open();
        prompter->clear();
        // 101 characters in EDC, longer than its column, so the refusal message names EDC.
        QVERIFY(ds("qry_OB").setValue(QStringLiteral("EDC"), QString(101, QLatin1Char('X'))));
        QVERIFY(!docs->SaveToOB(false));
        QVERIFY(prompter->last().contains(QStringLiteral("EDC")));
        QCOMPARE(storedRows(5), 0);
        QCOMPARE(ds("qry_OB").asString(QStringLiteral("EDC")).size(), 101);
    }

    // Another workstation changed the stored record: Cancel writes nothing, No stores over it,
    // Yes reloads it.
    void concurrentChange_data()
    {
        // Scripted answers: -1 is Cancel, 0 is No and 1 is Yes.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cancel") << -1 << "THEIRS";
        QTest::newRow("no: store over") << 0 << "MINE";
        QTest::newRow("yes: reload") << 1 << "THEIRS";
    }
    void concurrentChange()
    {
        QFETCH(int, answer);
        QFETCH(QString, expected);
        open();
        QVERIFY(docs->SaveToPCR(false));
        // Simulates the other workstation: a new value stamped by user 7 with its own update time.
        QVERIFY(t->exec("UPDATE HIS_PHICPCR SET FAMHISTORY = 'THEIRS', UPDATEDBY = 7, UPDATEDDATETIME = ? WHERE HOSPRECID = ?",
                        {QDateTime(QDate(2026, 11, 5), QTime(14, 0)), adm}));
        QVERIFY(ds("qry_PCR").setValue(QStringLiteral("FAMHISTORY"), QStringLiteral("MINE")));
        prompter->answer(answer);
        const bool ok = docs->SaveForms(4);
        // Only No stores; Cancel and Yes both return false.
        QCOMPARE(ok, answer == 0);
        QCOMPARE(prompter->log().size(), 1);
        QCOMPARE(prompter->log().first().kind, QStringLiteral("confirmCancel"));
        // The question names the user who last changed the record, looked up from USERADMIN.
        QVERIFY(prompter->last().contains(QStringLiteral("TERESITA G. MENDOZA, MD")));
        QCOMPARE(stored(4, "FAMHISTORY").toString(), expected);
        // Yes reloads the other workstation's value into the dataset; Cancel and No keep what was
        // typed.
        QCOMPARE(ds("qry_PCR").asString(QStringLiteral("FAMHISTORY")), answer == 1 ? QStringLiteral("THEIRS")
                                                                                  : QStringLiteral("MINE"));
        // Settled: the next store asks nothing.
        prompter->clear();
        // After Cancel the conflict remains, so only No and Yes are checked for a quiet next
        // store.
        if (answer != -1) {
            QVERIFY(docs->SaveForms(4));
            QVERIFY(prompter->log().isEmpty());
        }
    }

    // A record another workstation created meanwhile is not duplicated.
    void createdElsewhere()
    {
        open();
        // Inserted after open(), so the dataset still holds a record that has not been stored.
        t->insert("HIS_PHICMEDABSTRACT", {{"HOSPRECID", adm}, {"CREATEDBYID", 7}, {"RECOMMENDATION", "THEIRS"},
                                          {"CREATEDDATETIME", QDateTime(QDate(2026, 11, 5), QTime(9, 0))}});
        prompter->answer(0);
        // Answering No refuses the store and does not add a second row.
        QVERIFY(!docs->SaveToMedAbstract(false));
        QCOMPARE(storedRows(3), 1);
        prompter->answer(1);
        // Answering Yes loads the other workstation's record into the dataset, and the store still
        // returns false.
        QVERIFY(!docs->SaveToMedAbstract(false));
        QCOMPARE(ds("qry_MedAbs").asString(QStringLiteral("RECOMMENDATION")), QStringLiteral("THEIRS"));
        prompter->clear();
        // The loaded record now stores without any question, and there is still only one row.
        QVERIFY(docs->SaveToMedAbstract(false));
        QVERIFY(prompter->log().isEmpty());
        QCOMPARE(storedRows(3), 1);
    }

    // The medical abstract's print rows.
    void abstractRows()
    {
        open();
        QVERIFY(ds("qry_MedAbs").setValue(QStringLiteral("PATPROCEDURE"), QStringLiteral("NONE")));
        // Fills tb_MedAbs with seven numbered sections; row 4 holds "5. PROCEDURES" with the typed
        // procedure.
        QVERIFY(docs->MedAbs());
        Dataset &rows = ds("tb_MedAbs");
        QCOMPARE(rows.recordCount(), 7);
        QCOMPARE(rows.rowValue(4, QStringLiteral("TITLE")).toString(), QStringLiteral("5. PROCEDURES"));
        QCOMPARE(rows.rowValue(4, QStringLiteral("CONTENT")).toString(), QStringLiteral("NONE"));
        QCOMPARE(rows.rowValue(0, QStringLiteral("TITLE")).toString(), QStringLiteral("1. BRIEF HISTORY"));
        // A second call replaces the rows, so the count stays at seven.
        QVERIFY(docs->MedAbs()); // refilled, not added to
        QCOMPARE(rows.recordCount(), 7);
    }

    // ---- The pages

    // Every editor bound to its column; the copy buttons ask their exact questions and store on
    // either answer; locked pages edit nothing.
    void pages()
    {
        open();
        bool locked = false;
        CompanionPages pages(dm(), *prompter, *docs);
        // Reads the local flag, so refreshLocks sees each change made below.
        pages.isLocked = [&] { return locked; };
        struct Bound {
            int page;
            const char *name;
            const char *dataset;
            const char *field;
        };
        // Each entry gives the page index, the widget's object name, and the dataset and field it
        // must be bound to.
        const Bound bound[] = {
            {6, "cxDBMemo1", "qry_HospRec", "CHIEFCOMPLAINT"}, {6, "cxDBMemo4", "qry_DisSum", "COURSEINTHEWARD"},
            {6, "cxDBMemo2", "qry_DisSum", "BRIEFCLINICALHISTORY"}, {7, "LMP", "qry_OB", "LMP"},
            {7, "COMPLICATIONS5", "qry_OB", "COMPLICATIONS5"}, {7, "PATWEIGHT", "qry_OB", "PATWEIGHT"},
            {7, "EXTRMITIES", "qry_OB", "EXTRMITIES"}, {8, "PATPROCEDURE", "qry_MedAbs", "PATPROCEDURE"},
            {9, "CHIEFCOMP", "qry_PCR", "CHIEFCOMP"}, {10, "AUTOSATURATION", "qry_PCR", "AUTOSATURATION"},
            {10, "NOI", "qry_PCR", "NOI"},
        };
        for (const Bound &b : bound) {
            auto *w = pages.page(b.page)->findChild<QWidget *>(QLatin1String(b.name));
            QVERIFY2(w, b.name);
            // Returns the binding for the widget, or null when the widget is not a bound editor.
            DbEditor *e = dbEditor(w);
            QVERIFY2(e && e->dataset() == &ds(b.dataset) && e->fieldName() == QLatin1String(b.field), b.name);
        }
        QCOMPARE(pages.page(6)->findChild<QWidget *>("cxDBMemo4")->size(), QSize(530, 131));
        QCOMPARE(pages.page(10)->findChild<QLabel *>("lblSaturation")->text(), QStringLiteral("0  Saturation(%)"));
        QCOMPARE(pages.page(10)->findChild<QLabel *>("lblSaturation2")->text(), QStringLiteral("2"));
        auto *impression = pages.page(8)->findChild<QPlainTextEdit *>("IMPRESSION");
        QVERIFY(impression->isReadOnly());
        QCOMPARE(impression->toolTip(), CompanionDocuments::impressionTip());

        // Upper case where the page says so; the OB history memo keeps what is typed.
        auto *lab = pages.page(6)->findChild<QPlainTextEdit *>("cxDBMemo3");
        lab->setFocus();
        // The lab findings memo turns typed text into upper case before it reaches the dataset.
        QTest::keyClicks(lab, "cbc");
        QCOMPARE(ds("qry_DisSum").asString(QStringLiteral("PERTINENTLABFINDINGS")), QStringLiteral("CBC"));
        QTest::keyClicks(pages.page(7)->findChild<QPlainTextEdit *>("PRENATALHISTORY"), "Normal");
        QCOMPARE(ds("qry_OB").asString(QStringLiteral("PRENATALHISTORY")), QStringLiteral("Normal"));

        const std::pair<int, const char *> buttons[] = {{6, "cxButton6"}, {7, "cxButton11"}, {8, "cxButton5"}, {9, "cxButton9"}};
        // Maps a page index to its document number: 6 gives 2, 7 gives 5, 8 gives 3, 9 gives 4.
        int document[] = {0, 0, 0, 0, 0, 0, 2, 5, 3, 4};
        for (const auto &[page, name] : buttons) {
            auto *b = pages.page(page)->findChild<QPushButton *>(QLatin1String(name));
            QVERIFY2(b, name);
            QCOMPARE(b->text(), QStringLiteral("Copy Info from CF4"));
            prompter->clear();
            // Answers No to the copy question, and the record must still be stored.
            prompter->answer(0);
            b->click();
            QCOMPARE(prompter->log().size(), 1);
            QCOMPARE(prompter->log().first().kind, QStringLiteral("confirm"));
            QCOMPARE(prompter->last(), CompanionPages::copyQuestion(page));
            QCOMPARE(storedRows(document[page]), 1);
        }
        QCOMPARE(CompanionPages::copyQuestion(7),
                 QStringLiteral("Overwrite Physical Examination, Vital Signs, OB/GYN History, and History of Present "
                                "Illness.?"));

        // Locking makes the editors read-only and disables the copy buttons; unlocking restores
        // both, but the impression field stays read-only either way.
        locked = true;
        pages.refreshLocks();
        QVERIFY(lab->isReadOnly());
        QVERIFY(!pages.page(6)->findChild<QPushButton *>("cxButton6")->isEnabled());
        locked = false;
        pages.refreshLocks();
        QVERIFY(!lab->isReadOnly());
        QVERIFY(impression->isReadOnly()); // always
    }
};

QTEST_MAIN(TestCompanion)
#include "tst_companion.moc"
