// Hand entry of medicines: the library pick, the code of a new library medicine, the quantity and
// cost rules, storing; adding frequencies and routes from the grid and from the dialog.
#include "catalogueentry.h"
#include "datamodule.h"
#include "dbeditors.h"
#include "ffreq.h"
#include "fmeds.h"
#include "froute.h"
#include "medicinerecord.h"
#include "scriptedprompter.h"
#include "testdb.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

using namespace kiv;
using kiv::test::ScriptedPrompter;
using kiv::test::TestDb;

namespace {

// Admission id stored as HOSPID; the expected row compares it as a double.
constexpr qint64 Adm = 10;
// Id of the USERADMIN row; GENERATEDBY and CREATEDBY are compared with it.
constexpr qint64 Me = 7;

} // namespace

// init() gives each test a fresh database with library rows, two medicines, a frequency and a
// route, and loads an empty medicine record; helpers read the entry dataset, the record grid and
// stored rows.
class TestCatalogueEntry : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> t;
    std::unique_ptr<ScriptedPrompter> prompter;

    DataModule &dm() { return t->dm(); }
    // qry_Drugs is the row being entered; tb_Drugs is the loaded medicine record.
    Dataset &entry() { return dm().ds("qry_Drugs"); }
    Dataset &tb() { return dm().ds("tb_Drugs"); }
    // A new CatalogueEntry on each call, bound to the admission and the user; every one works on
    // the same data module datasets.
    CatalogueEntry op()
    {
        CatalogueEntry o(dm(), *prompter);
        o.hospitalRecordId = Adm;
        o.userId = Me;
        return o;
    }
    // Reads one column of HIS_PHICDRUGS; the default "1 = 1" reads whatever row the query returns
    // first, which is enough while a test stores at most one.
    QVariant stored(const char *column, const QString &where = QStringLiteral("1 = 1"))
    {
        return t->scalar(QStringLiteral("SELECT %1 FROM HIS_PHICDRUGS WHERE %2").arg(QLatin1String(column), where));
    }
    int count(const char *table) { return t->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(); }
    // A hand-made library medicine whose description is its code; used to occupy codes.
    void manualMedicine(const QString &code)
    {
        t->insert("LIB_MEDICINE", {{"DRUGCODE", code}, {"DRUGDESCRIPTION", code}, {"ISMANUAL", "Y"}});
    }
    // Sets DRUGCODE, then pickMedicine fills the generic, cost and library texts from that code.
    void pick(CatalogueEntry &o, const QString &code)
    {
        QVERIFY(entry().setValue("DRUGCODE", code).ok());
        QVERIFY(o.pickMedicine().ok());
    }
    // How the medicine is given, without which it is not stored.
    void dose()
    {
        // Both names are required for storing; the ONCE A DAY and ORAL rows exist from init().
        QVERIFY(entry().setValue("FREQNAME", "ONCE A DAY").ok());
        QVERIFY(entry().setValue("ROUTENAME", "ORAL").ok());
    }

private slots:
    // D1 has every library part and an active price of 2.5; D2 has only a form, and its price row
    // is cancelled, so picking it finds no cost. viewDrugs loads the empty record and the server
    // clock that storing compares DATEGENERATED with.
    void init()
    {
        t = std::make_unique<TestDb>();
        prompter = std::make_unique<ScriptedPrompter>();
        t->insert("SYS_COMPANYLIST", {{"ID", 1}, {"NAME", "HOSPITAL"}});
        t->insert("USERADMIN", {{"ID", Me}, {"NAME", "DR. JUAN SANTOS"}, {"CANCELLED", "N"}});
        t->insert("LIB_GENERIC", {{"GENERICCODE", "G1"}, {"GENERICDESCRIPTION", "PARACETAMOL"}});
        t->insert("LIB_SALT", {{"SALTCODE", "SA1"}, {"SALTDESCRIPTION", "SODIUM"}});
        t->insert("LIB_STRENGTH", {{"STRENGTHCODE", "S1"}, {"STRENGTHDESCRIPTION", "500MG"}});
        t->insert("LIB_FORM", {{"FORMCODE", "F1"}, {"FORMDESCRIPTION", "TABLET"}});
        t->insert("LIB_FORM", {{"FORMCODE", "F2"}, {"FORMDESCRIPTION", "SYRUP"}});
        // LIB_UNIT keys its code as a number while D1 stores "3" as text, yet picking D1 must
        // still find the unit "mg".
        t->insert("LIB_UNIT", {{"UNITCODE", 3}, {"UNITDESCRIPTION", "mg"}});
        t->insert("LIB_PACKAGE", {{"PACKAGECODE", "P1"}, {"PACKAGEDESCRIPTION", "BOX OF 100"}});
        t->insert("LIB_MEDICINE", {{"DRUGCODE", "D1"}, {"DRUGDESCRIPTION", "PARACETAMOL 500MG TABLET"}, {"GENCODE", "G1"},
                                   {"SALTCODE", "SA1"}, {"STRENGTHCODE", "S1"}, {"FORMCODE", "F1"}, {"UNITCODE", "3"},
                                   {"PACKAGECODE", "P1"}, {"ISMANUAL", "N"}});
        // No generic, no strength, no price of its own.
        t->insert("LIB_MEDICINE", {{"DRUGCODE", "D2"}, {"DRUGDESCRIPTION", "LAGUNDI SYRUP"}, {"FORMCODE", "F2"},
                                   {"ISMANUAL", "N"}});
        t->insert("INV_DESCRIPTION", {{"MEDICINECODE", "D1"}, {"PRICE1", 2.5}, {"CANCELLED", "N"}});
        t->insert("INV_DESCRIPTION", {{"MEDICINECODE", "D2"}, {"PRICE1", 9.0}, {"CANCELLED", "Y"}});
        t->insert("INV_FREQUENCY", {{"NAME", "ONCE A DAY"}, {"CANCELLED", "N"}});
        t->insert("INV_ROUTE", {{"NAME", "ORAL"}, {"CANCELLED", "N"}});
        MedicineRecord record(dm());
        QVERIFY(record.viewDrugs(Adm).result.ok()); // also reads the server clock
    }
    void cleanup()
    {
        prompter.reset();
        t.reset();
    }

    // ---------------------------------------------------------------- the code of a new medicine

    void codes_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("code");
        // The prefix is the first five characters of the description in capitals ("Paracetamol
        // syrup" gives PARAC), and the count is padded to five digits, so 0 gives PARAC00000.
        QTest::newRow("first ever") << "Paracetamol syrup" << 0 << QStringList{} << "PARAC00000";
        QTest::newRow("the next one") << "Paracetamol syrup" << 1 << QStringList{} << "PARAC00001";
        QTest::newRow("count of twelve") << "paracetamol" << 12 << QStringList{} << "PARAC00012";
        // A shorter description uses all its letters: "ors" and a count of 4 give ORS00004.
        QTest::newRow("three letters") << "ors" << 4 << QStringList{} << "ORS00004";
        // Outer blanks are trimmed and inner ones kept: "ab c d" gives the prefix "AB C " and so
        // "AB C 00000".
        QTest::newRow("blanks kept") << "  ab c d  " << 0 << QStringList{} << "AB C 00000";
        // A count over five digits is not cut: 123456 gives PARAC123456.
        QTest::newRow("more than five digits") << "paracetamol" << 123456 << QStringList{} << "PARAC123456";
        // Starting from the count, taken codes are skipped: 3 and 4 are taken, so the result is 5.
        QTest::newRow("code in use") << "paracetamol" << 3 << QStringList{"PARAC00003", "PARAC00004"} << "PARAC00005";
        // Only an exact code collides; PARAB00003 leaves PARAC00003 free.
        QTest::newRow("other prefixes do not count") << "paracetamol" << 3 << QStringList{"PARAB00003"} << "PARAC00003";
    }

    void codes()
    {
        QFETCH(QString, description);
        QFETCH(int, count);
        QFETCH(QStringList, taken);
        QFETCH(QString, code);
        // Both functions are static and need no database.
        QCOMPARE(CatalogueEntry::firstFreeCode(CatalogueEntry::codePrefix(description), count,
                                               QSet<QString>(taken.begin(), taken.end())),
                 code);
    }

    void newLibraryMedicine()
    {
        CatalogueEntry o = op();
        // prepare opens a fresh entry in insert mode.
        QVERIFY(o.prepare().ok());
        QString code;
        // The description is trimmed before it builds the code and before it is stored as both
        // DRUGDESCRIPTION and GENERICNAME.
        QVERIFY(o.saveGeneric("  Paracetamol syrup 60ml ", &code).ok());
        QCOMPARE(code, QString("PARAC00000"));
        QCOMPARE(entry().asString("DRUGCODE"), code);
        QCOMPARE(t->scalar("SELECT DRUGDESCRIPTION FROM LIB_MEDICINE WHERE DRUGCODE = ?", {code}).toString(),
                 QString("Paracetamol syrup 60ml"));
        QCOMPARE(t->scalar("SELECT GENERICNAME FROM LIB_MEDICINE WHERE DRUGCODE = ?", {code}).toString(),
                 QString("Paracetamol syrup 60ml"));
        QCOMPARE(t->scalar("SELECT ISMANUAL FROM LIB_MEDICINE WHERE DRUGCODE = ?", {code}).toString(), QString("Y"));
        // The new code is also in brw_Medicine, so the medicine lookup can offer it.
        QVERIFY(dm().ds("brw_Medicine").find({"DRUGCODE"}, {code}) >= 0);

        // The next one takes the next count, whatever its letters.
        QVERIFY(o.saveGeneric("Cotton", &code).ok());
        // One hand-made medicine exists now, so the count gives 00001 although no COTTO code
        // existed.
        QCOMPARE(code, QString("COTTO00001"));
        // A blank description stores nothing.
        QVERIFY(o.saveGeneric("   ", &code).ok());
        // A blank description returns success with an empty code and no row.
        QVERIFY(code.isEmpty());
        // D1, D2 and the two new medicines.
        QCOMPARE(count("LIB_MEDICINE"), 4);
    }

    void aRemovedMedicineDoesNotMakeACodeRepeat()
    {
        manualMedicine("PARAC00000");
        manualMedicine("PARAC00001");
        manualMedicine("PARAC00002");
        // Two hand-made medicines remain, so the count is 2 while PARAC00002 is taken; the first
        // free code is 00003.
        QVERIFY(t->exec("DELETE FROM LIB_MEDICINE WHERE DRUGCODE = 'PARAC00000'"));
        // Two hand-made medicines remain: the count alone would give PARAC00002 a second time.
        CatalogueEntry o = op();
        QVERIFY(o.prepare().ok());
        QString code;
        QVERIFY(o.saveGeneric("paracetamol drops", &code).ok());
        QCOMPARE(code, QString("PARAC00003"));
        // The existing PARAC00002 is still the only one.
        QCOMPARE(t->scalar("SELECT COUNT(*) FROM LIB_MEDICINE WHERE DRUGCODE = 'PARAC00002'").toInt(), 1);
    }

    void failedNewMedicineIsReported()
    {
        QVERIFY(t->exec("CREATE TRIGGER nolib BEFORE INSERT ON LIB_MEDICINE BEGIN SELECT RAISE(ABORT, 'read only'); END"));
        CatalogueEntry o = op();
        QVERIFY(o.prepare().ok());
        QString code;
        // The database refuses the insert; the Result carries its message, the code and the
        // entry's DRUGCODE stay empty, and nothing is shown, which leaves reporting to the caller.
        const Result r = o.saveGeneric("Cotton", &code);
        QVERIFY(!r.ok());
        QVERIFY(r.message().contains("read only"));
        QVERIFY(code.isEmpty());
        QVERIFY(entry().isNull("DRUGCODE"));
        QVERIFY(prompter->log().isEmpty());
    }

    // ---------------------------------------------------------------- picking and storing

    void pickingFillsGenericCodesAndCost()
    {
        CatalogueEntry o = op();
        QVERIFY(o.prepare().ok());
        // A fresh entry is in insert mode with a quantity of 1.
        QCOMPARE(entry().state(), DatasetState::Insert);
        QCOMPARE(entry().asFloat("QTY"), 1.0);
        pick(o, "D1");
        QCOMPARE(entry().asString("GENERIC"), QString("PARACETAMOL"));
        // The cost is PRICE1 of D1's active INV_DESCRIPTION row.
        QCOMPARE(entry().asFloat("COST"), 2.5);
        QCOMPARE(o.saltText(), QString("SODIUM"));
        QCOMPARE(o.strengthText(), QString("500MG"));
        QCOMPARE(o.formText(), QString("TABLET"));
        QCOMPARE(o.unitText(), QString("mg"));
        QCOMPARE(o.packageText(), QString("BOX OF 100"));

        // A medicine without generic, strength or active price: the generic and the cost are
        // cleared, the strength shown before stays and is stored with it.
        pick(o, "D2");
        QVERIFY(entry().isNull("GENERIC"));
        QVERIFY(entry().isNull("COST"));
        QCOMPARE(o.strengthText(), QString("500MG"));
        QCOMPARE(o.formText(), QString("SYRUP"));
        // The cost is set by hand so that the store is not refused for a missing cost.
        QVERIFY(entry().setValue("COST", 3.0).ok());
        dose();
        QCOMPARE(o.storeMedicine().status, StoreOutcome::Stored);
        QCOMPARE(stored("STRENGTH").toString(), QString("500MG"));
        // DOSSAGE joins strength and form with a blank.
        QCOMPARE(stored("DOSSAGE").toString(), QString("500MG SYRUP"));
    }

    void storing()
    {
        CatalogueEntry o = op();
        QVERIFY(o.prepare().ok());
        pick(o, "D1");
        QVERIFY(entry().setValue("QTY", 3).ok());
        QVERIFY(entry().setValue("FREQNAME", "ONCE A DAY").ok());
        QVERIFY(entry().setValue("ROUTENAME", "ORAL").ok());
        // The server time read in init(); DATEGENERATED must equal it.
        const QDateTime clock = dm().ds("brw_ServerDateTime").asDateTime("NOW");

        const StoreOutcome out = o.storeMedicine();
        QVERIFY2(out.result.ok(), qPrintable(out.result.message()));
        QCOMPARE(out.status, StoreOutcome::Stored);
        QVERIFY(prompter->log().isEmpty());
        QCOMPARE(count("HIS_PHICDRUGS"), 1);
        // Values are compared through toString(), so numeric and text columns are checked the same
        // way.
        const struct {
            const char *column;
            QVariant value;
        } expected[] = {{"HOSPID", double(Adm)},
                        {"DRUGCODE", "D1"},
                        {"DRUGDESCRIPTION", "PARACETAMOL 500MG TABLET"},
                        {"GENERIC", "PARACETAMOL"},
                        {"QTY", 3.0},
                        {"COST", 2.5},
                        {"DOSSAGE", "500MG TABLET"},
                        {"STRENGTH", "500MG"},
                        {"FORM", "TABLET"},
                        {"UNIT", "mg"},
                        {"PACKAGE", "BOX OF 100"},
                        {"FREQNAME", "ONCE A DAY"},
                        {"ROUTENAME", "ORAL"},
                        {"ISMANUAL", "N"},
                        {"GENERATEDBY", Me}};
        for (const auto &e : expected)
            QVERIFY2(stored(e.column).toString() == e.value.toString(), e.column);
        // Names only: no list IDs, no inventory item, not cancelled.
        for (const char *column : {"FREQUENCYID", "ROUTEID", "INVID", "CANCELLED"})
            QVERIFY2(stored(column).isNull(), column);
        QCOMPARE(SqlDialect::parseDateTime(stored("DATEGENERATED").toString()), clock);

        // The record was reloaded with the new medicine and its generation label.
        QCOMPARE(tb().recordCount(), 1);
        QCOMPARE(tb().asString("DRUGCODE"), QString("D1"));
        QCOMPARE(tb().asString("GENERATEDBY"), QString("DR. JUAN SANTOS"));
        QVERIFY(out.view.result.ok());
        // A fresh entry waits for the next medicine.
        QCOMPARE(entry().state(), DatasetState::Insert);
        QVERIFY(entry().isNull("DRUGCODE"));
        QCOMPARE(entry().asFloat("QTY"), 1.0);

        // The same medicine a second time is refused.
        pick(o, "D1");
        QCOMPARE(o.storeMedicine().status, StoreOutcome::Duplicate);
        QCOMPARE(prompter->texts(), QStringList{CatalogueEntry::duplicateText()});
        QCOMPARE(count("HIS_PHICDRUGS"), 1);
    }

    void quantityAndCost_data()
    {
        QTest::addColumn<QVariant>("qty");
        QTest::addColumn<QVariant>("cost");
        QTest::addColumn<QString>("message"); // empty: stored
        QTest::addColumn<double>("storedQty");
        // A cost below one is accepted; only a zero or empty cost is refused.
        QTest::newRow("cost below one") << QVariant(2.0) << QVariant(0.5) << QString() << 2.0;
        QTest::newRow("no cost") << QVariant(2.0) << QVariant(0.0) << CatalogueEntry::costText() << 0.0;
        QTest::newRow("cost left empty") << QVariant(2.0) << QVariant() << CatalogueEntry::costText() << 0.0;
        // A quantity of 0.5 is stored as 1.
        QTest::newRow("half a unit") << QVariant(0.5) << QVariant(5.0) << QString() << 1.0;
        QTest::newRow("no quantity") << QVariant(0.0) << QVariant(5.0) << CatalogueEntry::quantityText() << 0.0;
        // With both wrong, only the quantity message is shown, so the quantity is checked first.
        QTest::newRow("neither") << QVariant(0.5) << QVariant(0.0) << CatalogueEntry::quantityText() << 0.0;
    }

    void quantityAndCost()
    {
        QFETCH(QVariant, qty);
        QFETCH(QVariant, cost);
        QFETCH(QString, message);
        QFETCH(double, storedQty);
        CatalogueEntry o = op();
        QVERIFY(o.prepare().ok());
        pick(o, "D1");
        QVERIFY(entry().setValue("QTY", qty).ok());
        QVERIFY(entry().setValue("COST", cost).ok());
        dose();
        const StoreOutcome out = o.storeMedicine();
        if (message.isEmpty()) {
            QCOMPARE(out.status, StoreOutcome::Stored);
            QVERIFY(prompter->log().isEmpty());
            QCOMPARE(stored("QTY").toDouble(), storedQty);
        } else {
            QCOMPARE(out.status, StoreOutcome::Invalid);
            QCOMPARE(prompter->texts(), QStringList{message});
            // Refusals are shown as warnings.
            QCOMPARE(prompter->log().first().kind, QString("warning"));
            QCOMPARE(count("HIS_PHICDRUGS"), 0);
        }
    }

    void handMadeMedicineIsStoredUnderItsDescription()
    {
        CatalogueEntry o = op();
        QVERIFY(o.prepare().ok());
        QString code;
        QVERIFY(o.saveGeneric("Oral rehydration salts", &code).ok());
        // saveGeneric already put the new code in DRUGCODE, so pickMedicine fills the entry from
        // the new library row without a pick.
        QVERIFY(o.pickMedicine().ok());
        QVERIFY(entry().setValue("COST", 12.0).ok());
        dose();
        QCOMPARE(o.storeMedicine().status, StoreOutcome::Stored);
        QCOMPARE(stored("DRUGCODE").toString(), code);
        QCOMPARE(stored("ISMANUAL").toString(), QString("Y"));
        QCOMPARE(stored("GENERIC").toString(), QString("Oral rehydration salts"));
    }

    void failedStoreKeepsTheEntry()
    {
        // Every insert into HIS_PHICDRUGS is refused by the database.
        QVERIFY(t->exec("CREATE TRIGGER full BEFORE INSERT ON HIS_PHICDRUGS BEGIN SELECT RAISE(ABORT, 'no space'); END"));
        CatalogueEntry o = op();
        QVERIFY(o.prepare().ok());
        pick(o, "D1");
        dose();
        const StoreOutcome out = o.storeMedicine();
        // Failed carries the database message, shows nothing, and leaves both the table and the
        // record empty.
        QCOMPARE(out.status, StoreOutcome::Failed);
        QVERIFY(out.result.message().contains("no space"));
        QVERIFY(prompter->log().isEmpty());
        QCOMPARE(count("HIS_PHICDRUGS"), 0);
        QCOMPARE(tb().recordCount(), 0);
        // Still there to be stored once the cause is gone.
        QCOMPARE(entry().asString("DRUGCODE"), QString("D1"));
        QVERIFY(t->exec("DROP TRIGGER full"));
        // Once the trigger is dropped, the same entry stores.
        QCOMPARE(o.storeMedicine().status, StoreOutcome::Stored);
        QCOMPARE(count("HIS_PHICDRUGS"), 1);
    }

    // A medicine without its frequency or route would block the posting: it is named and nothing
    // is stored.
    void frequencyAndRouteAreRequired_data()
    {
        QTest::addColumn<QString>("frequency");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("message"); // empty: stored
        QTest::newRow("both") << "ONCE A DAY" << "ORAL" << QString();
        QTest::newRow("no frequency") << "" << "ORAL" << "To save, fill in: FREQUENCY.";
        QTest::newRow("no route") << "ONCE A DAY" << "" << "To save, fill in: ROUTE.";
        // A route of blanks counts as missing.
        QTest::newRow("blank route") << "ONCE A DAY" << "   " << "To save, fill in: ROUTE.";
        // Both missing names appear in one message, frequency first, separated by a comma.
        QTest::newRow("neither") << "" << "" << "To save, fill in: FREQUENCY, ROUTE.";
    }
    void frequencyAndRouteAreRequired()
    {
        QFETCH(QString, frequency);
        QFETCH(QString, route);
        QFETCH(QString, message);
        CatalogueEntry o = op();
        QVERIFY(o.prepare().ok());
        pick(o, "D1");
        // An empty string is stored as null so that the check sees a missing value.
        QVERIFY(entry().setValue("FREQNAME", frequency.isEmpty() ? QVariant() : QVariant(frequency)).ok());
        QVERIFY(entry().setValue("ROUTENAME", route.isEmpty() ? QVariant() : QVariant(route)).ok());
        const StoreOutcome out = o.storeMedicine();
        if (message.isEmpty()) {
            QCOMPARE(out.status, StoreOutcome::Stored);
            // out.stored is the stored medicine's description.
            QCOMPARE(out.stored, QString("PARACETAMOL 500MG TABLET"));
            QCOMPARE(count("HIS_PHICDRUGS"), 1);
            return;
        }
        QCOMPARE(out.status, StoreOutcome::Invalid);
        QCOMPARE(prompter->texts(), QStringList{message});
        QCOMPARE(count("HIS_PHICDRUGS"), 0);
        QCOMPARE(tb().recordCount(), 0);
        // The entry stays as it was, to be completed.
        QCOMPARE(entry().asString("DRUGCODE"), QString("D1"));
        QCOMPARE(entry().state(), DatasetState::Insert);
    }

    // In the dialog: the missing fields are named, the stored medicine is confirmed, and the
    // dialog is empty for the next one.
    void medicineDialogConfirmsAndClears()
    {
        Tf_Meds dialog(dm(), *prompter);
        dialog.setContext(Adm, Me);
        // Rejects the dialog after ten seconds so a failed check inside cannot leave the modal
        // loop running.
        QTimer::singleShot(10000, &dialog, [&] { dialog.reject(); }); // a failed check must not hang the test
        QString confirmed;
        // Runs once AddMedsExecute has started the dialog's event loop; all interaction happens
        // here.
        QTimer::singleShot(0, &dialog, [&] {
            const int d1 = dialog.cxDBLookupComboBox1->findData("D1");
            dialog.cxDBLookupComboBox1->setCurrentIndex(d1);
            // setCurrentIndex does not emit activated, so it is emitted by hand, followed by the
            // close-up handler as if the drop-down had closed.
            emit dialog.cxDBLookupComboBox1->activated(d1);
            dialog.cxDBLookupComboBox1PropertiesCloseUp();
            QCOMPARE(dialog.cbSalt->currentText(), QString("SODIUM"));
            // Save with neither frequency nor route set.
            QTest::mouseClick(dialog.cxButton1, Qt::LeftButton);
            QCOMPARE(prompter->last(), QString("To save, fill in: FREQUENCY, ROUTE."));
            QCOMPARE(count("HIS_PHICDRUGS"), 0);
            QVERIFY(dialog.lblStored->text().isEmpty());
            // Index 0 of the frequency combo is the only frequency, ONCE A DAY.
            dialog.cxDBLookupComboBox2->setCurrentIndex(0);
            emit dialog.cxDBLookupComboBox2->activated(0);
            QTest::mouseClick(dialog.cxButton1, Qt::LeftButton);
            QCOMPARE(prompter->last(), QString("To save, fill in: ROUTE."));
            QCOMPARE(count("HIS_PHICDRUGS"), 0);
            dialog.cxDBLookupComboBox3->setCurrentIndex(0);
            emit dialog.cxDBLookupComboBox3->activated(0);
            // Cleared so the check below sees only messages from the final save.
            prompter->clear();
            QTest::mouseClick(dialog.cxButton1, Qt::LeftButton);
            QVERIFY2(prompter->log().isEmpty(), qPrintable(prompter->last()));
            QCOMPARE(count("HIS_PHICDRUGS"), 1);
            confirmed = dialog.lblStored->text();
            // Every field is empty for the next medicine (the quantity back at one).
            for (QComboBox *c : {static_cast<QComboBox *>(dialog.cxDBLookupComboBox1),
                                 static_cast<QComboBox *>(dialog.cxDBLookupComboBox4), dialog.cbSalt, dialog.cbStrength,
                                 dialog.cbForm, dialog.cbUnit, dialog.cbPackage,
                                 static_cast<QComboBox *>(dialog.cxDBLookupComboBox2),
                                 static_cast<QComboBox *>(dialog.cxDBLookupComboBox3)})
                QVERIFY2(c->currentText().isEmpty(), qPrintable(c->objectName() + ": " + c->currentText()));
            QVERIFY(dialog.cxDBTextEdit1->text().isEmpty());
            QCOMPARE(dialog.cxDBSpinEdit1->value(), 1);
            // cxButton2 closes the dialog, which ends AddMedsExecute.
            QTest::mouseClick(dialog.cxButton2, Qt::LeftButton);
        });
        dialog.AddMedsExecute();
        QCOMPARE(confirmed, QString("Stored in the medicine record: PARACETAMOL 500MG TABLET."));
        QCOMPARE(stored("FREQNAME").toString(), QString("ONCE A DAY"));
        QCOMPARE(stored("ROUTENAME").toString(), QString("ORAL"));
    }

    // ---------------------------------------------------------------- frequencies and routes

    void addingNames_data()
    {
        QTest::addColumn<bool>("route");
        QTest::addColumn<bool>("fromDialog");
        QTest::newRow("frequency from the grid") << false << false;
        QTest::newRow("frequency from the dialog") << false << true;
        QTest::newRow("route from the grid") << true << false;
        QTest::newRow("route from the dialog") << true << true;
    }

    void addingNames()
    {
        QFETCH(bool, route);
        QFETCH(bool, fromDialog);
        const char *table = route ? "INV_ROUTE" : "INV_FREQUENCY";
        const char *newRow = route ? "qry_Route" : "qry_Freq";
        // An existing record row whose names differ from the new one, so the grid has a current
        // row to fill.
        t->insert("HIS_PHICDRUGS", {{"HOSPID", double(Adm)}, {"GENERIC", "PARACETAMOL"}, {"DRUGCODE", "D1"},
                                    {"FREQNAME", "OD"}, {"ROUTENAME", "PO"}, {"CANCELLED", "N"}});
        MedicineRecord record(dm());
        QVERIFY(record.viewDrugs(Adm).result.ok());
        CatalogueEntry o = op();
        QVERIFY(o.prepare().ok());
        // dm().meds sets where the new name goes: true puts it in the entry, false in the grid's
        // current row with its id.
        dm().meds = fromDialog;

        const NameList list = route ? NameList::Route : NameList::Frequency;
        // The callback stands in for the name dialog: it fills NAME on the new row and returns
        // true, meaning accepted.
        QVERIFY(o.addName(list, [&] { return dm().ds(newRow).setValue("NAME", "EVERY 6 HOURS").ok(); }).ok());
        const qint64 id = t->scalar(QStringLiteral("SELECT ID FROM %1 WHERE NAME = 'EVERY 6 HOURS'").arg(table)).toLongLong();
        QVERIFY(id > 0);
        // The new row is stamped with the user, marked not cancelled, and given a creation time.
        QCOMPARE(t->scalar(QStringLiteral("SELECT CREATEDBY FROM %1 WHERE ID = ?").arg(table), {id}).toLongLong(), Me);
        QCOMPARE(t->scalar(QStringLiteral("SELECT CANCELLED FROM %1 WHERE ID = ?").arg(table), {id}).toString(), QString("N"));
        QVERIFY(!t->scalar(QStringLiteral("SELECT CREATEDDATETIME FROM %1 WHERE ID = ?").arg(table), {id}).isNull());
        // The browse list is reloaded and shows the new name.
        QVERIFY(dm().ds(route ? "brw_Route" : "brw_Frequency").find({"NAME"}, {"EVERY 6 HOURS"}) >= 0);

        const char *gridName = route ? "ROUTE" : "FREQ";
        const char *gridId = route ? "ROUTEID" : "FREQID";
        const char *entryName = route ? "ROUTENAME" : "FREQNAME";
        if (fromDialog) {
            QCOMPARE(entry().asString(entryName), QString("EVERY 6 HOURS"));
            QCOMPARE(tb().asString(gridName), QString(route ? "PO" : "OD"));
        } else {
            QCOMPARE(tb().asString(gridName), QString("EVERY 6 HOURS"));
            QCOMPARE(tb().asLargeInt(gridId), id);
            QVERIFY(entry().isNull(entryName));
        }

        // "&Cancel" stores nothing; an empty name is stored but never listed.
        const int before = count(table);
        // A callback returning false is "&Cancel": nothing is stored, and the result is still
        // success.
        QVERIFY(o.addName(list, [] { return false; }).ok());
        QCOMPARE(count(table), before);
        QVERIFY(o.addName(list, [] { return true; }).ok());
        QCOMPARE(count(table), before + 1);
        // The list holds the first name and EVERY 6 HOURS, without the empty name stored just
        // before.
        QCOMPARE(dm().ds(route ? "brw_Route" : "brw_Frequency").recordCount(), 2);
    }

    void failedNameIsReportedAndDropped()
    {
        QVERIFY(t->exec("CREATE TRIGGER noroute BEFORE INSERT ON INV_ROUTE BEGIN SELECT RAISE(ABORT, 'locked'); END"));
        CatalogueEntry o = op();
        const Result r = o.addName(NameList::Route, [&] { return dm().ds("qry_Route").setValue("NAME", "NASAL").ok(); });
        QVERIFY(!r.ok());
        QVERIFY(r.message().contains("locked"));
        // Only the ORAL row from init() is left.
        QCOMPARE(count("INV_ROUTE"), 1);
        // The refused row is dropped, so the next add starts without a pending insert.
        QVERIFY(!dm().ds("qry_Route").hasPendingUpdates());
        QVERIFY(prompter->log().isEmpty());
    }

    // ---------------------------------------------------------------- the dialogs

    void medicineDialog()
    {
        Tf_Meds dialog(dm(), *prompter);
        QCOMPARE(dialog.objectName(), QString("f_Meds"));
        QCOMPARE(dialog.windowTitle(), QString("Drugs and Medicines"));
        dialog.setContext(Adm, Me);
        int reloads = 0;
        // Counts record reloads; one save gives exactly one.
        dialog.onRecordReloaded = [&reloads](const DrugsView &) { ++reloads; };
        bool medsWhileShown = false;
        QTimer::singleShot(10000, &dialog, [&] { dialog.reject(); }); // a failed check must not hang the test
        QTimer::singleShot(0, &dialog, [&] {
            // The meds flag is set while the dialog is shown and cleared after it closes.
            medsWhileShown = dm().meds;
            // The picked medicine shows its library texts and price.
            const int d1 = dialog.cxDBLookupComboBox1->findData("D1");
            QVERIFY(d1 >= 0);
            dialog.cxDBLookupComboBox1->setCurrentIndex(d1);
            emit dialog.cxDBLookupComboBox1->activated(d1);
            dialog.cxDBLookupComboBox1PropertiesCloseUp();
            QCOMPARE(dialog.cbStrength->currentText(), QString("500MG"));
            QCOMPARE(dialog.cbUnit->currentText(), QString("mg"));
            // The library price is shown as "2.5".
            QCOMPARE(dialog.cxDBTextEdit1->text(), QString("2.5"));
            QCOMPARE(dialog.cxDBLookupComboBox4->currentText(), QString("PARACETAMOL"));
            dialog.cxDBSpinEdit1->setValue(4);
            // Picks the first frequency and route so that the save below can store.
            for (DbLookupCombo *c : {dialog.cxDBLookupComboBox2, dialog.cxDBLookupComboBox3}) {
                c->setCurrentIndex(0);
                emit c->activated(0);
            }
            // One way to leave, and no two buttons that only say "Save": each names what it saves.
            QStringList leaving, saving;
            // Hidden buttons are skipped; only the buttons a user can see are checked.
            for (const QPushButton *b : dialog.findChildren<QPushButton *>()) {
                const QString text = b->text().remove(QLatin1Char('&'));
                if (!b->isVisible())
                    continue;
                if (text.contains(QLatin1String("Cancel")) || text.contains(QLatin1String("Close")))
                    leaving << text;
                if (text.startsWith(QLatin1String("Save")))
                    saving << text;
            }
            QCOMPARE(leaving, QStringList{"Close"});
            // Each visible Save button must say more than "Save".
            QVERIFY2(std::all_of(saving.begin(), saving.end(), [](const QString &t) { return t.size() > 4; }),
                     qPrintable(saving.join('|')));
            // Stores the medicine with a quantity of 4.
            QTest::mouseClick(dialog.cxButton1, Qt::LeftButton);
            // The new-medicine text refuses the four special characters with a warning.
            QVERIFY(!dialog.cxTextEdit1->isEnabled());
            QTest::mouseClick(dialog.btnAdd, Qt::LeftButton);
            QVERIFY(dialog.cxTextEdit1->isEnabled() && dialog.btnSaveGeneric->isEnabled());
            QVERIFY(dialog.btnSaveGeneric->isVisible() && dialog.cxButton5->isVisible());
            QVERIFY(dialog.btnSaveGeneric->text() != dialog.cxButton1->text());
            QVERIFY(!dialog.cxDBLookupComboBox1->isEnabled());
            // The "&" is refused with a warning and the rest is kept.
            QTest::keyClicks(dialog.cxTextEdit1, "A&B");
            QCOMPARE(dialog.cxTextEdit1->text(), QString("AB"));
            // cxButton5 abandons the new medicine: the text is cleared and disabled again.
            QTest::mouseClick(dialog.cxButton5, Qt::LeftButton);
            QVERIFY(dialog.cxTextEdit1->text().isEmpty() && !dialog.cxTextEdit1->isEnabled());
            QTest::mouseClick(dialog.cxButton2, Qt::LeftButton);
        });
        dialog.AddMedsExecute();
        QVERIFY(medsWhileShown);
        QVERIFY(!dm().meds);
        QCOMPARE(reloads, 1);
        QCOMPARE(count("HIS_PHICDRUGS"), 1);
        QCOMPARE(stored("QTY").toDouble(), 4.0);
        // The only message is the special-character warning; the store itself showed nothing.
        QCOMPARE(prompter->texts(), QStringList{"System cannot allow these special characters! [&&,<,\",']"});
        // The warning appears as a balloon, so typing can continue without a dialog in the way.
        QCOMPARE(prompter->log().last().kind, QStringLiteral("balloon")); // no dialog to take the next key
        // "&Close" dropped the fresh entry.
        QVERIFY(!entry().hasPendingUpdates());
        QVERIFY(entry().state() != DatasetState::Insert);
    }

    void nameDialogs()
    {
        Tf_Freq freq(dm());
        Tf_Route route(dm());
        QCOMPARE(freq.objectName(), QString("f_Freq"));
        QCOMPARE(freq.windowTitle(), QString("Add Frequency"));
        QCOMPARE(route.objectName(), QString("f_Route"));
        QCOMPARE(route.windowTitle(), QString("Add Route"));
        // The frequency field takes up to 30 characters and the route field up to 100.
        QCOMPARE(freq.cxDBTextEdit1->maxLength(), 30);
        QCOMPARE(route.cxDBTextEdit1->maxLength(), 100);
        // The frequency editor writes into qry_Freq, which needs an open, appended row.
        QVERIFY(dm().ds("qry_Freq").openEmpty().ok() && dm().ds("qry_Freq").append().ok());
        // Of 40 typed characters, only 30 reach NAME.
        QTest::keyClicks(freq.cxDBTextEdit1, QString(40, 'Q'));
        QCOMPARE(dm().ds("qry_Freq").asString("NAME"), QString(30, 'Q'));
        dm().ds("qry_Freq").cancel();

        CatalogueEntry o = op();
        bool focused = false;
        // The callback runs the real route dialog: focus starts in the name field, lower-case
        // typing is stored in capitals, and cxButton1 accepts.
        const Result r = o.addName(NameList::Route, [&] {
            QTimer::singleShot(10000, &route, [&] { route.reject(); });
            QTimer::singleShot(0, &route, [&] {
                focused = route.focusWidget() == route.cxDBTextEdit1;
                QTest::keyClicks(route.cxDBTextEdit1, "nasal");
                QTest::mouseClick(route.cxButton1, Qt::LeftButton);
            });
            return route.exec() == QDialog::Accepted;
        });
        QVERIFY(r.ok());
        QVERIFY(focused);
        QCOMPARE(t->scalar("SELECT COUNT(*) FROM INV_ROUTE WHERE NAME = 'NASAL'").toInt(), 1);
    }
};

// QTEST_MAIN supplies main() and runs the private slots; the moc include is needed because
// Q_OBJECT is declared in this .cpp.
QTEST_MAIN(TestCatalogueEntry)
#include "tst_catalogueentry.moc"
