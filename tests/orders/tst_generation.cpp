// The medicine record of an admission: generation from the pharmacy's sales less returns, saving,
// removal, the no-medicine boxes, and the page that shows it.
#include "datamodule.h"
#include "catalogueentry.h"
#include "dbeditors.h"
#include "drugspage.h"
#include "generation.h"
#include "medicinerecord.h"
#include "progress.h"
#include "scriptedprompter.h"
#include "testdb.h"

#include <QtTest>
#include <QAction>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

using namespace kiv;
using kiv::test::ScriptedPrompter;
using kiv::test::TestDb;

namespace {


// Identifies one stocked item in the two ways the code under test sees it: the inventory
// description ID that medicine-record rows match on, and the inventory stock ID that sales and
// return lines point to.
struct PharmacyItem {
    qint64 invid = 0;     // INV_DESCRIPTION.ID: what the medicine record calls INVID
    qint64 stock = 0;     // INV_INVENTORY.ID: what sales lines refer to
    QString drugCode;     // LIB_MEDICINE.DRUGCODE (empty outside the library)
};

// Inserts pharmacy data into the test database: library medicines, items outside the library, and
// one-line sales and return documents. Every item gets a fresh number from m_n. Library, generic,
// strength and form codes are built from that number, so the first medicine of a test is D0001.
class Pharmacy {
public:
    // Keeps a reference to the database, so this object must be destroyed before the TestDb it was
    // given.
    explicit Pharmacy(TestDb &t) : m_t(t) {}

    // A library medicine; an empty `generic` gives a library row without a generic.
    PharmacyItem medicine(const QString &generic, const QString &description, const QString &strength = "500MG",
                          const QString &form = "TABLET", const QString &unit = "TABLET", double price = 10.0)
    {
        // supply() also takes a number from this counter. A supply inserted before a medicine
        // therefore moves that medicine's code on, for example to D0002.
        const int n = ++m_n;
        PharmacyItem it;
        it.drugCode = QStringLiteral("D%1").arg(n, 4, 10, QLatin1Char('0'));
        QVariantMap lib{{"DRUGCODE", it.drugCode}, {"DRUGDESCRIPTION", description}, {"ISMANUAL", "N"}};
        // The generic and strength rows are written only when those texts are given, so the
        // library row can lack GENCODE or STRENGTHCODE. The form row is always written.
        if (!generic.isEmpty()) {
            m_t.insert("LIB_GENERIC", {{"GENERICCODE", QStringLiteral("G%1").arg(n)}, {"GENERICDESCRIPTION", generic}});
            lib["GENCODE"] = QStringLiteral("G%1").arg(n);
        }
        if (!strength.isEmpty()) {
            m_t.insert("LIB_STRENGTH", {{"STRENGTHCODE", QStringLiteral("S%1").arg(n)}, {"STRENGTHDESCRIPTION", strength}});
            lib["STRENGTHCODE"] = QStringLiteral("S%1").arg(n);
        }
        m_t.insert("LIB_FORM", {{"FORMCODE", QStringLiteral("F%1").arg(n)}, {"FORMDESCRIPTION", form}});
        lib["FORMCODE"] = QStringLiteral("F%1").arg(n);
        m_t.insert("LIB_MEDICINE", lib);
        // The inventory's generic name falls back to the description when there is no library
        // generic. For example, LAGUNDI SYRUP 60ML becomes the inventory name.
        stockItem(it, it.drugCode, generic.isEmpty() ? description : generic, unit, price);
        return it;
    }

    // An item outside the medicine library, with the inventory's own generic name.
    PharmacyItem supply(const QString &inventoryGeneric, const QString &unit, double price = 2.0)
    {
        ++m_n;
        PharmacyItem it;
        // A null medicine code is what leaves this inventory row outside the medicine library.
        stockItem(it, QVariant(), inventoryGeneric, unit, price);
        return it;
    }

    // One sales document with one line. `extra` overrides SOAID (4), TRANSTYPEID (1),
    // CANCELLED ('N'), AMOUNT (qty x price), FREQ, FREQID.
    void sale(qint64 admission, const PharmacyItem &it, double qty, double price, const QVariantMap &extra = {})
    {
        // REFID is stored as a double, and the sale date is the same for every document. The
        // CANCELLED and TRANSTYPEID overrides apply to the header, and the other overrides apply
        // to the line.
        const qint64 doc = m_t.insert("HIS_SALES", {{"REFID", double(admission)},
                                                    {"SALESDATE", QDateTime(QDate(2024, 5, 1), QTime(8, 0))},
                                                    {"CANCELLED", extra.value("CANCELLED", "N")},
                                                    {"TRANSTYPEID", extra.value("TRANSTYPEID", 1)}});
        // AMOUNT defaults to qty × price. An explicit AMOUNT lets a line carry money with a zero
        // quantity, as in the cancelled-and-zero case.
        m_t.insert("HIS_SALESDETAIL", {{"HEADERID", doc},
                                       {"ITEMINVID", it.stock},
                                       {"QTY", qty},
                                       {"PRICE", price},
                                       {"AMOUNT", extra.value("AMOUNT", qty * price)},
                                       {"DESCRIPTION", "ITEM"},
                                       {"FREQ", extra.value("FREQ", "EVERY 8 HOURS")},
                                       {"FREQID", extra.value("FREQID", 3)},
                                       {"SOAID", extra.value("SOAID", 4)}});
    }

    // One return document with one line; `extra` overrides SOAID (4), CANCELLED ('N'), AMOUNT.
    void giveBack(qint64 admission, const PharmacyItem &it, double qty, double price, const QVariantMap &extra = {})
    {
        // A return header has no transaction type, so only SOAID, CANCELLED and AMOUNT can be
        // overridden.
        const qint64 doc = m_t.insert("HIS_SALESRETURN", {{"REFID", double(admission)},
                                                          {"RETURNDATE", QDateTime(QDate(2024, 5, 2), QTime(9, 0))},
                                                          {"CANCELLED", extra.value("CANCELLED", "N")}});
        m_t.insert("HIS_SALESRETURNDETAIL", {{"HEADERID", doc},
                                             {"ITEMINVID", it.stock},
                                             {"QTY", qty},
                                             {"PRICE", price},
                                             {"AMOUNT", extra.value("AMOUNT", qty * price)},
                                             {"SOAID", extra.value("SOAID", 4)}});
    }

private:
    // Creates a unit, an inventory generic cut to 60 characters, and the description and stock
    // rows. It fills both IDs of `it`.
    void stockItem(PharmacyItem &it, const QVariant &medicineCode, const QString &inventoryGeneric, const QString &unit,
                   double price)
    {
        const qint64 unitId = m_t.insert("INV_ITEMUNIT", {{"NAME", unit}});
        const qint64 genericId = m_t.insert("INV_GENERIC", {{"NAME", inventoryGeneric.left(60)}});
        // Only one ORAL route is created per Pharmacy and shared by all its items, so ROUTE reads
        // ORAL on every generated row.
        if (m_route == 0)
            m_route = m_t.insert("INV_ROUTE", {{"NAME", "ORAL"}, {"CANCELLED", "N"}});
        it.invid = m_t.insert("INV_DESCRIPTION", {{"MEDICINECODE", medicineCode},
                                                  {"GENERICID", genericId},
                                                  {"INVUNITID", unitId},
                                                  {"ROUTEID", m_route},
                                                  {"DESCRIPTION", inventoryGeneric},
                                                  {"PRICE1", price},
                                                  {"CANCELLED", "N"}});
        it.stock = m_t.insert("INV_INVENTORY", {{"INVDESCRIPTIONID", it.invid}});
    }

    TestDb &m_t;
    // Running count behind the generated codes. It starts at zero, so the first code is 1.
    int m_n = 0;
    // ID of the shared route. Zero means it has not been created yet.
    qint64 m_route = 0;
};

// Records what an operation tells the progress window.
class RecordingProgress : public ProgressReporter {
public:
    // Each call becomes one string. Tests compare the whole list, so both the order and the
    // wording of calls matter.
    void start(const QString &caption, int maximum) override
    {
        calls << QStringLiteral("start %1 %2").arg(caption).arg(maximum);
    }
    void advance(const QString &label) override { calls << QStringLiteral("advance ") + label; }
    void finish() override { calls << QStringLiteral("finish"); }
    QStringList calls;
};

// Every sale meant to appear in the record uses this admission. op() and load() both work on it.
constexpr qint64 Adm = 10;   // the admission in work
// Sales for this admission must not show up in Adm's record.
constexpr qint64 Other = 11; // another admission
// User ID stamped as CANCELLEDBY on removal. The tests expect its USERADMIN name, DR. JUAN SANTOS,
// as GENERATEDBY.
constexpr qint64 Me = 7;     // the signed-in user
const QDateTime Clock(QDate(2024, 6, 3), QTime(15, 4, 5));

} // namespace

// Qt Test case covering generation, saving, removal, the no-medicine boxes and the page. init()
// gives each test a fresh database with two users and an opened, empty record.
class TestGeneration : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> t;
    // Holds a reference into *t, which is why cleanup() releases it before the database.
    std::unique_ptr<Pharmacy> ph;
    std::unique_ptr<ScriptedPrompter> prompter;
    // Passed as a raw pointer into every DrugsRecord made by op(), so it must outlive those
    // records within a test.
    std::unique_ptr<RecordingProgress> progress;

    DataModule &dm() { return t->dm(); }
    // The on-screen medicine record. Every check of generated rows reads this dataset.
    Dataset &tb() { return dm().ds("tb_Drugs"); }

    // Builds a new operation object on each call, bound to Adm and user Me. Settings such as
    // reportsOutcome must be made on a kept copy, as the saving tests do.
    DrugsRecord op()
    {
        DrugsRecord o(dm(), *prompter, progress.get());
        o.hospitalRecordId = Adm;
        o.user = {Me, QStringLiteral("juan")};
        return o;
    }
    // The admission's stored record brought onto the screen, as opening the admission does.
    void load()
    {
        // Reads the stored HIS_PHICDRUGS rows of Adm into tb_Drugs. This replaces whatever the
        // screen held, which is how tests reset the screen to stored data.
        MedicineRecord rec(dm());
        QVERIFY(rec.viewDrugs(Adm).result.ok());
    }
    qint64 stored(const QVariantMap &values)
    {
        // Defaults give a valid, uncancelled row of Adm with quantity and cost 1. Keys in `values`
        // replace these defaults, or add columns such as INVID.
        QVariantMap v{{"HOSPID", double(Adm)}, {"QTY", 1.0}, {"COST", 1.0}, {"GENERIC", "STORED"}, {"DRUGCODE", "X1"},
                      {"CANCELLED", "N"}};
        for (auto it = values.begin(); it != values.end(); ++it)
            v[it.key()] = it.value();
        return t->insert("HIS_PHICDRUGS", v);
    }
    // Counts every stored row, cancelled ones included.
    int storedCount() { return t->scalar("SELECT COUNT(*) FROM HIS_PHICDRUGS").toInt(); }
    // One line per row of tb_Drugs: generic|qty|cost|total|drug code|dosage|outside the library.
    QStringList rows()
    {
        // Each field is formatted to a fixed form: QTY with the default number format, so 7.0
        // prints as 7; COST and TOTAL with two decimals.
        QStringList out;
        for (int r = 0; r < tb().recordCount(); ++r) {
            auto v = [&](const char *f) { return tb().rowValue(r, QLatin1String(f)); };
            out << QStringList{v("GENERICDESCRIPTION").toString(),
                               QString::number(v("QTY").toDouble()),
                               QString::number(v("COST").toDouble(), 'f', 2),
                               QString::number(v("TOTAL").toDouble(), 'f', 2),
                               v("DRUGCODE").toString(),
                               v("DOSAGE").toString(),
                               v("NOGENERIC").toString()}
                       .join('|');
        }
        // Sorting makes the comparison independent of row order, so expected lists are written
        // sorted. A leading '*' sorts before letters.
        out.sort();
        return out;
    }
    // Finds the on-screen row of an item. Use kind "Y" for items outside the library. A negative
    // result means no such row, as the tests check with a >= 0.
    int rowOf(const PharmacyItem &it, const char *kind = "N")
    {
        return tb().find({"INVID", "NOGENERIC"}, {it.invid, kind});
    }
    QVariant cell(int row, const char *field) { return tb().rowValue(row, QLatin1String(field)); }

    // The sales behind each case of the generation table.
    void build(const QString &name)
    {
        // Each branch below sets up one named case. The expected rows for each case are listed in
        // generation_data().
        if (name == "sales and a return") {
            const auto m = ph->medicine("PARACETAMOL", "PARACETAMOL 500MG TABLET");
            ph->sale(Adm, m, 10, 10);
            ph->giveBack(Adm, m, 3, 10);
        } else if (name == "two prices") {
            const auto m = ph->medicine("PARACETAMOL", "PARACETAMOL 500MG TABLET");
            ph->sale(Adm, m, 4, 10);
            ph->sale(Adm, m, 6, 12);
        } else if (name == "two prices and a return") {
            const auto m = ph->medicine("PARACETAMOL", "PARACETAMOL 500MG TABLET");
            ph->sale(Adm, m, 4, 10);
            ph->sale(Adm, m, 6, 12);
            ph->giveBack(Adm, m, 2, 12);
        } else if (name == "two frequencies") {
            const auto m = ph->medicine("CEFUROXIME", "CEFUROXIME 750MG VIAL", "750MG", "VIAL", "VIAL");
            ph->sale(Adm, m, 3, 5, {{"FREQ", "ONCE A DAY"}, {"FREQID", 1}});
            ph->sale(Adm, m, 2, 5, {{"FREQ", "TWICE A DAY"}, {"FREQID", 2}});
        } else if (name == "2.5 units") {
            const auto a = ph->medicine("PARACETAMOL", "PARACETAMOL 500MG TABLET");
            ph->sale(Adm, a, 2.5, 4);
            const auto b = ph->medicine("AMOXICILLIN", "AMOXICILLIN 500MG CAPSULE", "500MG", "CAPSULE", "CAPSULE");
            ph->sale(Adm, b, 3.5, 2);
        } else if (name == "a net of zero") {
            const auto a = ph->medicine("PARACETAMOL", "PARACETAMOL 500MG TABLET");
            ph->sale(Adm, a, 3, 5);
            ph->giveBack(Adm, a, 3, 5);
            const auto b = ph->supply("COTTON BALLS", "PACK");
            ph->sale(Adm, b, 2, 1);
            ph->giveBack(Adm, b, 3, 1);
        } else if (name == "outside the library") {
            const auto s = ph->supply("COTTON BALLS", "PACK", 2.5);
            ph->sale(Adm, s, 4, 2.5);
            ph->giveBack(Adm, s, 1, 2.5);
        } else if (name == "library item without a generic") {
            const auto m = ph->medicine(QString(), "LAGUNDI SYRUP 60ML", QString(), "SYRUP", "BOTTLE");
            ph->sale(Adm, m, 4, 85);
        } else if (name == "names with & and an apostrophe") {
            const auto a = ph->medicine("ALUMINUM & MAGNESIUM HYDROXIDE", "ANTACID SUSPENSION", "200MG", "SUSPENSION",
                                        "BOTTLE");
            ph->sale(Adm, a, 1, 50);
            const auto b = ph->medicine("ST. JOHN'S WORT", "ST JOHNS WORT CAPSULE", "300MG", "CAPSULE", "CAPSULE");
            ph->sale(Adm, b, 2, 3);
            const auto c = ph->supply("MOTHER'S CREAM & OIL", "JAR");
            ph->sale(Adm, c, 1, 20);
        } else if (name == "the excluded SOAID") {
            const auto m = ph->medicine("PARACETAMOL", "PARACETAMOL 500MG TABLET");
            ph->sale(Adm, m, 5, 10);
            ph->sale(Adm, m, 7, 10, {{"SOAID", 2}});
            ph->giveBack(Adm, m, 1, 10, {{"SOAID", 1}});
        } else if (name == "transaction types") {
            const auto m = ph->medicine("PARACETAMOL", "PARACETAMOL 500MG TABLET");
            ph->sale(Adm, m, 2, 10, {{"TRANSTYPEID", 1}});
            ph->sale(Adm, m, 3, 10, {{"TRANSTYPEID", 2}});
            ph->sale(Adm, m, 4, 10, {{"TRANSTYPEID", 3}});
            ph->sale(Adm, m, 6, 10, {{"TRANSTYPEID", 4}});
        } else if (name == "cancelled documents and zero quantities") {
            const auto m = ph->medicine("PARACETAMOL", "PARACETAMOL 500MG TABLET");
            ph->sale(Adm, m, 4, 10);
            ph->sale(Adm, m, 9, 10, {{"CANCELLED", "Y"}});
            ph->sale(Adm, m, 0, 10, {{"AMOUNT", 30.0}});
            ph->giveBack(Adm, m, 2, 10, {{"CANCELLED", "Y"}});
        } else if (name == "another admission") {
            const auto m = ph->medicine("PARACETAMOL", "PARACETAMOL 500MG TABLET");
            ph->sale(Adm, m, 4, 10);
            ph->sale(Other, m, 5, 10);
            ph->giveBack(Other, m, 1, 10);
        } else {
            // Guards against a typo in a case name that would otherwise build no data.
            QFAIL(qPrintable("no fixture " + name));
        }
    }

private slots:
    // Objects are created with the database first, because Pharmacy refers to it. Two users are
    // inserted so rows can show either user's name.
    void init()
    {
        t = std::make_unique<TestDb>();
        ph = std::make_unique<Pharmacy>(*t);
        prompter = std::make_unique<ScriptedPrompter>();
        progress = std::make_unique<RecordingProgress>();
        t->insert("SYS_COMPANYLIST", {{"ID", 1}, {"NAME", "HOSPITAL"}});
        t->insert("USERADMIN", {{"ID", Me}, {"NAME", "DR. JUAN SANTOS"}, {"CANCELLED", "N"}});
        t->insert("USERADMIN", {{"ID", 8}, {"NAME", "DR. ANA REYES"}, {"CANCELLED", "N"}});
        // Opening the admission also opens the server-time dataset that generation reads for
        // DATEGENERATED. The check below confirms it holds a value.
        load();
        // The server time as the opening of the admission read it.
        Dataset &clock = dm().ds("brw_ServerDateTime");
        QVERIFY(clock.isOpen() && !clock.isEmpty());
    }
    // Objects are released in reverse order of creation, so nothing is left holding a reference
    // into a destroyed database.
    void cleanup()
    {
        progress.reset();
        prompter.reset();
        ph.reset();
        t.reset();
    }

    // Each case pairs a fixture name with its expected rows, in the format of rows() and already
    // sorted.
    void generation_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("expected");
        auto row = [](const char *name, const QStringList &rows) { QTest::newRow(name) << QString(name) << rows; };
        row("sales and a return", {"PARACETAMOL|7|10.00|70.00|D0001|500MG TABLET(s)|N"});
        row("two prices", {"PARACETAMOL|10|11.20|112.00|D0001|500MG TABLET(s)|N"});
        row("two prices and a return", {"PARACETAMOL|8|11.00|88.00|D0001|500MG TABLET(s)|N"});
        row("two frequencies", {"CEFUROXIME|5|5.00|25.00|D0001|750MG VIAL(s)|N"});
        row("2.5 units", {"AMOXICILLIN|4|2.00|7.00|D0002|500MG CAPSULE(s)|N", "PARACETAMOL|2|4.00|10.00|D0001|500MG TABLET(s)|N"});
        row("a net of zero", {});
        row("outside the library", {"*COTTON BALLS|3|2.50|7.50|0|3 PACK(s)|Y"});
        row("library item without a generic", {"LAGUNDI SYRUP 60ML|4|85.00|340.00|D0001|4 BOTTLE(s)|N"});
        row("names with & and an apostrophe",
            {"*MOTHER S CREAM  AND  OIL|1|20.00|20.00|0|1 JAR(s)|Y",
             "ALUMINUM  AND  MAGNESIUM HYDROXIDE|1|50.00|50.00|D0001|200MG SUSPENSION(s)|N",
             "ST. JOHN S WORT|2|3.00|6.00|D0002|300MG CAPSULE(s)|N"});
        row("the excluded SOAID", {"PARACETAMOL|5|10.00|50.00|D0001|500MG TABLET(s)|N"});
        row("transaction types", {"PARACETAMOL|5|10.00|50.00|D0001|500MG TABLET(s)|N"});
        row("cancelled documents and zero quantities", {"PARACETAMOL|4|10.00|40.00|D0001|500MG TABLET(s)|N"});
        row("another admission", {"PARACETAMOL|4|10.00|40.00|D0001|500MG TABLET(s)|N"});
    }

    // Runs generation on a freshly opened, empty record. It checks the rows, the single
    // "generated" message, and that a second run is stable.
    void generation()
    {
        QFETCH(QString, fixture);
        QFETCH(QStringList, expected);
        build(fixture);

        const GenerationOutcome g = op().GenerateExecute();
        QVERIFY2(g.result.ok(), qPrintable(g.result.message()));
        QCOMPARE(g.status, GenerationOutcome::Generated);
        QCOMPARE(rows(), expected);
        QCOMPARE(prompter->texts(), QStringList{DrugsRecord::generatedText()});
        // What the record prints agrees with itself: the unit cost times the quantity is the total
        // wherever one price was charged.
        for (int r = 0; r < tb().recordCount(); ++r) {
            // Generated rows have no ID until saved. Quantity × cost must equal the total, except
            // in the fractional case where the shown quantity is rounded.
            QVERIFY(cell(r, "ID").isNull());
            if (fixture != "2.5 units")
                QVERIFY(qAbs(cell(r, "QTY").toDouble() * cell(r, "COST").toDouble() - cell(r, "TOTAL").toDouble()) < 0.01);
        }

        // Running it again adds nothing and changes nothing, except that an item outside the
        // library, shown again, has its dosage written without "(s)".
        QStringList again = rows();
        // Only items outside the library have their dosage rewritten when regenerated: "3 PACK(s)"
        // becomes "3 PACK".
        for (QString &line : again)
            if (line.endsWith(QLatin1String("(s)|Y")))
                line.replace(line.size() - 5, 5, QStringLiteral("|Y"));
        QVERIFY(op().GenerateExecute().result.ok());
        QCOMPARE(rows(), again);
    }

    // A new row takes its texts from the sale line and the library. Its GENERATEDBY and
    // DATEGENERATED come from the current user and the server time, unless the item already has a
    // stored row.
    void newRowCarriesSalesTextsAndGenerationData()
    {
        const auto m = ph->medicine("CEFUROXIME", "CEFUROXIME 750MG VIAL", "750MG", "VIAL", "VIAL");
        ph->sale(Adm, m, 3, 5, {{"FREQ", "ONCE A DAY"}, {"FREQID", 1}});
        // An item whose stored row is not on screen takes its generation data from that row.
        const auto b = ph->medicine("AMOXICILLIN", "AMOXICILLIN 500MG CAPSULE", "500MG", "CAPSULE", "CAPSULE");
        ph->sale(Adm, b, 2, 4);
        const QDateTime earlier(QDate(2024, 5, 30), QTime(9, 15, 0));
        // User 8 is DR. ANA REYES. A generated row for this item is expected to show that name and
        // this earlier time instead of the current ones.
        stored({{"INVID", b.invid}, {"GENERATEDBY", 8}, {"DATEGENERATED", earlier}, {"GENERIC", "AMOXICILLIN"}});
        load();
        QCOMPARE(tb().recordCount(), 1);
        // Removes the row from tb_Drugs without touching HIS_PHICDRUGS, so generation must find
        // the stored values in the database itself.
        QVERIFY(tb().deleteRow().ok()); // off the screen, still stored
        // The expected time text uses the same formatter as the record, fed by the server time
        // read at opening.
        const QString now = MedicineRecord::dateGeneratedText(dm().ds("brw_ServerDateTime").asDateTime("NOW"));

        QVERIFY(op().GenerateExecute().result.ok());
        const int a = rowOf(m);
        QVERIFY(a >= 0);
        QCOMPARE(cell(a, "FREQ").toString(), QString("ONCE A DAY"));
        QCOMPARE(cell(a, "FREQID").toInt(), 1);
        QCOMPARE(cell(a, "ROUTE").toString(), QString("ORAL"));
        QCOMPARE(cell(a, "DRUGDESCRIPTION").toString(), QString("CEFUROXIME 750MG VIAL"));
        QCOMPARE(cell(a, "STRENGTHDESCRIPTION").toString(), QString("750MG"));
        QCOMPARE(cell(a, "FORMDESCRIPTION").toString(), QString("VIAL"));
        QCOMPARE(cell(a, "ISMANUAL").toString(), QString("N"));
        QCOMPARE(cell(a, "GENERATEDBY").toString(), QString("DR. JUAN SANTOS"));
        QCOMPARE(cell(a, "DATEGENERATED").toString(), now);
        // 3 vials at 5.00 give 15.00, spelled out with the unit cost and the unit in capitals.
        QCOMPARE(cell(a, "TOTALCOST").toString(), QString("Php 15.00 (P5.00 X 3 VIAL(S))"));

        const int s = rowOf(b);
        QCOMPARE(cell(s, "GENERATEDBY").toString(), QString("DR. ANA REYES"));
        QCOMPARE(cell(s, "DATEGENERATED").toString(), MedicineRecord::dateGeneratedText(earlier));
    }

    // Regenerating must keep the texts of a stored row that is on screen. Only QTY, COST and TOTAL
    // move to the new net.
    void rowsOnScreenKeepTheirTexts()
    {
        const auto m = ph->medicine("PARACETAMOL", "PARACETAMOL 500MG TABLET");
        const auto gone = ph->medicine("AMOXICILLIN", "AMOXICILLIN 500MG CAPSULE", "500MG", "CAPSULE", "CAPSULE");
        const QDateTime when(QDate(2024, 5, 30), QTime(9, 15, 0));
        // Stored column names differ from screen names: DOSSAGE becomes DOSAGE, FREQNAME becomes
        // FREQ, ROUTENAME becomes ROUTE.
        const qint64 id = stored({{"INVID", m.invid}, {"GENERIC", "PARACETAMOL (BIOGESIC)"}, {"DOSSAGE", "1 TAB"},
                                  {"FREQNAME", "OD"}, {"ROUTENAME", "PO"}, {"DATEGENERATED", when}, {"GENERATEDBY", 8}});
        stored({{"INVID", gone.invid}, {"GENERIC", "AMOXICILLIN"}, {"QTY", 2.0}, {"COST", 6.0}});
        load();
        ph->sale(Adm, m, 10, 10);
        ph->giveBack(Adm, m, 3, 10);
        // A net of zero does not remove or zero an existing row.
        ph->sale(Adm, gone, 3, 5); // all returned: its row stays as it was
        ph->giveBack(Adm, gone, 3, 5);

        const GenerationOutcome g = op().GenerateExecute();
        QVERIFY(g.result.ok());
        QCOMPARE(g.added, 0);
        // Only the paracetamol row is counted as updated. The zero-net item neither adds nor
        // updates.
        QCOMPARE(g.updated, 1);
        QCOMPARE(tb().recordCount(), 2);
        const int r = rowOf(m);
        QCOMPARE(cell(r, "ID").toLongLong(), id);
        QCOMPARE(cell(r, "GENERICDESCRIPTION").toString(), QString("PARACETAMOL (BIOGESIC)"));
        QCOMPARE(cell(r, "DOSAGE").toString(), QString("1 TAB"));
        QCOMPARE(cell(r, "FREQ").toString(), QString("OD"));
        QCOMPARE(cell(r, "ROUTE").toString(), QString("PO"));
        QCOMPARE(cell(r, "GENERATEDBY").toString(), QString("DR. ANA REYES"));
        QCOMPARE(cell(r, "DATEGENERATED").toString(), MedicineRecord::dateGeneratedText(when));
        // The new net is 10 − 3 = 7 at 10.00, so the total is 70.
        QCOMPARE(cell(r, "QTY").toDouble(), 7.0);
        QCOMPARE(cell(r, "COST").toDouble(), 10.0);
        QCOMPARE(cell(r, "TOTAL").toDouble(), 70.0);
        const int s = rowOf(gone);
        QCOMPARE(cell(s, "QTY").toDouble(), 2.0);
        // Still the stored 2 × 6.00 = 12.00.
        QCOMPARE(cell(s, "TOTAL").toDouble(), 12.0);
    }

    // Hand edits of dosage and frequency survive a later run. Quantities and totals follow the new
    // sales: 4 + 2 = 6 tablets for 60.00, and 2 + 1 = 3 packs.
    void editsSurviveASecondRun()
    {
        const auto m = ph->medicine("PARACETAMOL", "PARACETAMOL 500MG TABLET");
        const auto s = ph->supply("COTTON BALLS", "PACK");
        ph->sale(Adm, m, 4, 10);
        ph->sale(Adm, s, 2, 1);
        QVERIFY(op().GenerateExecute().result.ok());
        QVERIFY(tb().setCurrentRow(rowOf(m)));
        QVERIFY(tb().setValue("DOSAGE", "2 TABS").ok());
        QVERIFY(tb().setValue("FREQ", "AT BEDTIME").ok());
        QVERIFY(tb().post().ok());

        ph->sale(Adm, m, 2, 10);
        ph->sale(Adm, s, 1, 1);
        QVERIFY(op().GenerateExecute().result.ok());
        QCOMPARE(tb().recordCount(), 2);
        const int r = rowOf(m);
        QCOMPARE(cell(r, "DOSAGE").toString(), QString("2 TABS"));
        QCOMPARE(cell(r, "FREQ").toString(), QString("AT BEDTIME"));
        QCOMPARE(cell(r, "QTY").toDouble(), 6.0);
        QCOMPARE(cell(r, "TOTAL").toDouble(), 60.0);
        const int o = rowOf(s, "Y");
        QCOMPARE(cell(o, "QTY").toDouble(), 3.0);
        QCOMPARE(cell(o, "GENERICDESCRIPTION").toString(), QString("*COTTON BALLS"));
        QCOMPARE(cell(o, "DOSAGE").toString(), QString("3 PACK")); // shown again: no "(s)"
    }

    // When no sale belongs to Adm, generation reports NoCharges and leaves the stored row on
    // screen as it was. It never starts the progress window.
    void noChargesLeavesTheRecord()
    {
        stored({{"GENERIC", "PARACETAMOL"}});
        ph->sale(Other, ph->medicine("PARACETAMOL", "PARACETAMOL 500MG TABLET"), 4, 10);
        load();
        const GenerationOutcome g = op().GenerateExecute();
        QCOMPARE(g.status, GenerationOutcome::NoCharges);
        QCOMPARE(prompter->texts(), QStringList{DrugsRecord::noChargesText()});
        // Shows the defaults of stored(): quantity 1, cost 1.00, code X1 and no dosage.
        QCOMPARE(rows(), QStringList{"PARACETAMOL|1|1.00|1.00|X1||N"});
        QVERIFY(progress->calls.isEmpty());
    }

    // Two progress walks are expected. The sale at a second price makes the first walk two records
    // long. The item outside the library makes the second walk one record long. finish() is called
    // once, at the end.
    void progressWalksBothQueries()
    {
        const auto m = ph->medicine("PARACETAMOL", "PARACETAMOL 500MG TABLET");
        ph->sale(Adm, m, 4, 10);
        ph->sale(Adm, m, 1, 12); // a second group of the same item
        ph->sale(Adm, ph->supply("COTTON BALLS", "PACK"), 2, 1);
        QVERIFY(op().GenerateExecute().result.ok());
        QCOMPARE(progress->calls,
                 (QStringList{"start Loading Medicine Record 2", "advance Loading Record of 1 of 2",
                              "advance Loading Record of 2 of 2", "start Loading Drugs and Medicine Record 2 1",
                              "advance Loading Record of 1 of 1", "finish"}));
    }

    // A failing query must return Failed with a message, show no prompt, and leave the screen's
    // one stored row.
    void failedQueryChangesNothing()
    {
        stored({{"GENERIC", "PARACETAMOL"}});
        load();
        ph->sale(Adm, ph->medicine("PARACETAMOL", "PARACETAMOL 500MG TABLET"), 4, 10);
        // Removing the return lines' table makes the generation query fail.
        QVERIFY(t->exec("DROP TABLE HIS_SALESRETURNDETAIL"));
        const GenerationOutcome g = op().GenerateExecute();
        QCOMPARE(g.status, GenerationOutcome::Failed);
        QVERIFY(!g.result.message().isEmpty());
        QVERIFY(prompter->log().isEmpty());
        QCOMPARE(tb().recordCount(), 1);
    }

    // ---------------------------------------------------------------- saving

    void savingStoresLibraryRowsAndUpdatesThemNextTime()
    {
        const auto m = ph->medicine("PARACETAMOL", "PARACETAMOL 500MG TABLET");
        ph->sale(Adm, m, 4, 10, {{"FREQ", "ONCE A DAY"}, {"FREQID", 1}});
        // Cost works out as (4×10 + 12.345) / 5 = 52.345 / 5 = 10.469. The stored value rounds
        // this to 10.47.
        ph->sale(Adm, m, 1, 12.345); // an average unit cost: stored to the centavo
        ph->sale(Adm, ph->supply("COTTON BALLS", "PACK"), 2, 1);
        QVERIFY(op().GenerateExecute().result.ok());
        prompter->clear();
        const QString generatedAt = cell(rowOf(m), "DATEGENERATED").toString();
        QVERIFY(!generatedAt.isEmpty());

        // With prompting on, saving is expected to warn about the unstorable supply first and then
        // report success.
        dm().promptSaveDrugs = true;
        DrugsRecord save = op();
        Result r = save.UpdateExecute();
        QVERIFY2(r.ok(), qPrintable(r.message()));
        QCOMPARE(prompter->texts(), (QStringList{DrugsRecord::noGenericText(), DrugsRecord::updatedText()}));
        QCOMPARE(prompter->log().first().kind, QString("warning"));
        QCOMPARE(prompter->log().last().kind, QString("information"));
        // Only the library row is stored. The item outside the library is never written.
        QCOMPARE(storedCount(), 1);
        const auto col = [&](const char *c) {
            return t->scalar(QStringLiteral("SELECT %1 FROM HIS_PHICDRUGS").arg(QLatin1String(c)));
        };
        QCOMPARE(col("GENERIC").toString(), QString("PARACETAMOL"));
        QCOMPARE(col("HOSPID").toDouble(), double(Adm));
        QCOMPARE(col("QTY").toDouble(), 5.0);
        QCOMPARE(col("COST").toDouble(), 10.47);
        QCOMPARE(col("DOSSAGE").toString(), QString("500MG TABLET(s)"));
        QCOMPARE(col("FREQNAME").toString(), QString("ONCE A DAY"));
        QCOMPARE(col("FREQUENCYID").toInt(), 1);
        QCOMPARE(col("ROUTENAME").toString(), QString("ORAL"));
        QCOMPARE(col("DRUGCODE").toString(), QString("D0001"));
        QCOMPARE(col("FORM").toString(), QString("TABLET"));
        QCOMPARE(col("STRENGTH").toString(), QString("500MG"));
        QCOMPARE(col("INVID").toLongLong(), m.invid);
        QCOMPARE(col("CANCELLED").toString(), QString("N"));
        // DATEGENERATED stays empty in the database even though the screen shows a time for the
        // row.
        QVERIFY(col("DATEGENERATED").isNull()); // saving writes no generation data
        // The reload dropped the item outside the library and gave the stored row its ID; the
        // line generated in this session still shows when and by whom.
        QCOMPARE(tb().recordCount(), 1);
        // After saving, the record is read back, so the screen row carries the new database ID.
        // This is how a second save can update rather than insert.
        QCOMPARE(cell(0, "ID").toLongLong(), col("ID").toLongLong());
        QCOMPARE(cell(0, "DATEGENERATED").toString(), generatedAt);
        QCOMPARE(cell(0, "GENERATEDBY").toString(), QString("DR. JUAN SANTOS"));
        QVERIFY(save.lastView().result.ok());

        // A second save updates the stored row instead of adding a copy.
        QVERIFY(tb().setValue("QTY", 6.0).ok());
        QVERIFY(tb().post().ok());
        dm().promptSaveDrugs = false;
        prompter->clear();
        QVERIFY(op().UpdateExecute().ok());
        QCOMPARE(storedCount(), 1);
        QCOMPARE(col("QTY").toDouble(), 6.0);
        QVERIFY(prompter->log().isEmpty()); // the silent save says nothing
        QCOMPARE(cell(0, "DATEGENERATED").toString(), generatedAt);
        // Opened again, the record shows what is stored.
        load();
        // A fresh load has only stored data, and generation times are not stored, so the text is
        // empty.
        QCOMPARE(cell(0, "DATEGENERATED").toString(), QString());
    }

    // Run by the clinical summary's Save, the update leaves the telling of the outcome to the
    // summary's own message: only items that are not stored are warned about.
    void summarySaveTellsOnlyWhatIsNotStored_data()
    {
        // Each case sets which kinds of item are sold, and whether the save reports its own
        // outcome.
        QTest::addColumn<bool>("withMedicine");
        QTest::addColumn<bool>("withSupply");
        QTest::addColumn<bool>("reportsOutcome");
        QTest::addColumn<QStringList>("texts");
        // Success and "nothing to save" are shown only when the record reports its own outcome.
        // The warning about unstorable items is shown either way.
        QTest::newRow("own button") << true << false << true << QStringList{DrugsRecord::updatedText()};
        QTest::newRow("own button, empty") << false << false << true << QStringList{DrugsRecord::nothingToSaveText()};
        QTest::newRow("summary's Save") << true << false << false << QStringList{};
        QTest::newRow("summary's Save, empty") << false << false << false << QStringList{};
        QTest::newRow("summary's Save, an item outside the library") << true << true << false
                                                                      << QStringList{DrugsRecord::noGenericText()};
    }
    // Generates only when something was sold, then saves with prompting on. The prompts and stored
    // count are checked against the case.
    void summarySaveTellsOnlyWhatIsNotStored()
    {
        QFETCH(bool, withMedicine);
        QFETCH(bool, withSupply);
        QFETCH(bool, reportsOutcome);
        QFETCH(QStringList, texts);
        if (withMedicine)
            ph->sale(Adm, ph->medicine("PARACETAMOL", "PARACETAMOL 500MG TABLET"), 4, 10);
        if (withSupply)
            ph->sale(Adm, ph->supply("COTTON BALLS", "PACK"), 2, 1);
        if (withMedicine || withSupply)
            QVERIFY(op().GenerateExecute().result.ok());
        prompter->clear();
        dm().promptSaveDrugs = true;
        // A kept copy, because reportsOutcome has to be set before UpdateExecute on the same
        // object.
        DrugsRecord save = op();
        save.reportsOutcome = reportsOutcome;
        QVERIFY(save.UpdateExecute().ok());
        QCOMPARE(prompter->texts(), texts);
        QCOMPARE(storedCount(), withMedicine ? 1 : 0);
    }

    // Saving an empty record succeeds. With prompting on it says "nothing to save", with prompting
    // off it is silent, and it stores nothing.
    void emptyRecord()
    {
        dm().promptSaveDrugs = true;
        QVERIFY(op().UpdateExecute().ok());
        QCOMPARE(prompter->texts(), QStringList{DrugsRecord::nothingToSaveText()});
        prompter->clear();
        dm().promptSaveDrugs = false;
        QVERIFY(op().UpdateExecute().ok());
        QVERIFY(prompter->log().isEmpty());
        QCOMPARE(storedCount(), 0);
    }

    // A database error on the second insert must undo the first insert and pass the database text
    // back. No success message may appear.
    void failedSaveWritesNothingAndClaimsNothing()
    {
        ph->sale(Adm, ph->medicine("AMOXICILLIN", "AMOXICILLIN 500MG CAPSULE", "500MG", "CAPSULE", "CAPSULE"), 2, 4);
        ph->sale(Adm, ph->medicine("PARACETAMOL", "PARACETAMOL 500MG TABLET"), 4, 10);
        QVERIFY(op().GenerateExecute().result.ok());
        // The trigger aborts only the PARACETAMOL insert, so the AMOXICILLIN row is attempted
        // first and must be rolled back.
        QVERIFY(t->exec("CREATE TRIGGER full BEFORE INSERT ON HIS_PHICDRUGS WHEN NEW.GENERIC = 'PARACETAMOL' "
                        "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END"));
        prompter->clear();
        dm().promptSaveDrugs = true;
        const Result r = op().UpdateExecute();
        QVERIFY(!r.ok());
        QVERIFY2(r.message().contains("the disk is full"), qPrintable(r.message()));
        QVERIFY(!prompter->texts().contains(DrugsRecord::updatedText()));
        QCOMPARE(storedCount(), 0); // the row before the failing one is not left behind
        QCOMPARE(tb().recordCount(), 2);
        // Rows stay unsaved on screen after the failure, so a later save can insert them all.
        QVERIFY(cell(0, "ID").isNull() && cell(1, "ID").isNull());

        // Once the cause is gone the same record saves whole.
        QVERIFY(t->exec("DROP TRIGGER full"));
        prompter->clear();
        // The same on-screen record saves both rows once the trigger is gone.
        QVERIFY(op().UpdateExecute().ok());
        QCOMPARE(storedCount(), 2);
        QCOMPARE(prompter->texts(), QStringList{DrugsRecord::updatedText()});
    }

    // Dosages longer than the stored column's 30 characters are all reported in one error before
    // anything is written.
    void overlongDosagesAreNamedTogether()
    {
        // Dosages made from long library strengths and forms do not fit the stored column.
        ph->sale(Adm, ph->medicine("AMOXICILLIN", "AMOXICILLIN SUSPENSION", "250mg/5mL", "Powder for Oral Suspension"), 1, 90);
        ph->sale(Adm, ph->medicine("PARACETAMOL", "PARACETAMOL 500MG TABLET"), 4, 10);
        // Dosage "5,000,000IU Powder for Injection(s)" is 11 + 1 + 20 + 3 = 35 characters.
        ph->sale(Adm, ph->medicine("PENICILLIN G", "PENICILLIN G VIAL", "5,000,000IU", "Powder for Injection"), 2, 150);
        QVERIFY(op().GenerateExecute().result.ok());
        dm().promptSaveDrugs = true;
        prompter->clear();
        Result r = op().UpdateExecute();
        QVERIFY(!r.ok());
        QVERIFY2(r.message().contains("AMOXICILLIN: the dosage has 39 characters, at most 30 fit"), qPrintable(r.message()));
        QVERIFY2(r.message().contains("PENICILLIN G: the dosage has 35 characters"), qPrintable(r.message()));
        // "500MG TABLET(s)" fits, so PARACETAMOL is not named.
        QVERIFY(!r.message().contains("PARACETAMOL"));
        QCOMPARE(storedCount(), 0);
        QVERIFY(prompter->log().isEmpty());

        // Shortened in the grid, the record saves.
        for (int row = 0; row < tb().recordCount(); ++row) {
            QVERIFY(tb().setCurrentRow(row));
            // Cuts every dosage to 30 characters. Shorter ones are unchanged.
            QVERIFY(tb().setValue("DOSAGE", tb().asString("DOSAGE").left(30)).ok());
            QVERIFY(tb().post().ok());
        }
        r = op().UpdateExecute();
        QVERIFY2(r.ok(), qPrintable(r.message()));
        QCOMPARE(storedCount(), 3);
    }

    // ---------------------------------------------------------------- removal

    void removingRows()
    {
        // Two stored rows plus one generated row are on screen. The three are removed in different
        // ways.
        const qint64 keep = stored({{"GENERIC", "KEEP"}});
        const qint64 gone = stored({{"GENERIC", "GONE"}});
        ph->sale(Adm, ph->medicine("PARACETAMOL", "PARACETAMOL 500MG TABLET"), 4, 10);
        load();
        QVERIFY(op().GenerateExecute().result.ok());
        QCOMPARE(tb().recordCount(), 3);

        // A generated row never saved leaves the screen only.
        QVERIFY(tb().locate("GENERICDESCRIPTION", "PARACETAMOL"));
        // A row without an ID leaves only the screen. Both stored rows remain uncancelled.
        QVERIFY(op().DeleteMedsClick().ok());
        QCOMPARE(tb().recordCount(), 2);
        QCOMPARE(t->scalar("SELECT COUNT(*) FROM HIS_PHICDRUGS WHERE CANCELLED = 'N'").toInt(), 2);

        // A stored row is marked cancelled by the user at the server's time.
        QVERIFY(tb().locate("ID", int(gone)));
        QVERIFY(op().DeleteMedsClick().ok());
        QCOMPARE(tb().recordCount(), 1);
        QCOMPARE(cell(0, "ID").toLongLong(), keep);
        QCOMPARE(t->scalar("SELECT CANCELLED FROM HIS_PHICDRUGS WHERE ID = ?", {gone}).toString(), QString("Y"));
        QCOMPARE(t->scalar("SELECT CANCELLEDBY FROM HIS_PHICDRUGS WHERE ID = ?", {gone}).toLongLong(), Me);
        QVERIFY(!t->scalar("SELECT CANCELLEDDATETIME FROM HIS_PHICDRUGS WHERE ID = ?", {gone}).isNull());
        QCOMPARE(t->scalar("SELECT CANCELLED FROM HIS_PHICDRUGS WHERE ID = ?", {keep}).toString(), QString("N"));
        // The only message is the one from generation. Neither removal prompted.
        QVERIFY(prompter->texts() == QStringList{DrugsRecord::generatedText()}); // removal asks and tells nothing
    }

    // When the cancelling update fails, the error comes back and the row stays both on screen and
    // uncancelled.
    void failedRemovalKeepsTheRow()
    {
        const qint64 id = stored({{"GENERIC", "GONE"}});
        load();
        QVERIFY(t->exec("CREATE TRIGGER locked BEFORE UPDATE ON HIS_PHICDRUGS "
                        "BEGIN SELECT RAISE(ABORT, 'the record is locked'); END"));
        const Result r = op().DeleteMedsClick();
        QVERIFY(!r.ok());
        QVERIFY(r.message().contains("the record is locked"));
        QCOMPARE(tb().recordCount(), 1);
        QCOMPARE(t->scalar("SELECT CANCELLED FROM HIS_PHICDRUGS WHERE ID = ?", {id}).toString(), QString("N"));
    }

    // ---------------------------------------------------------------- the no-medicine boxes

    void noMedicineBoxes_data()
    {
        // "after" lists the OPD, NB and WB values of qry_RFA once the click is handled.
        QTest::addColumn<bool>("sales");
        QTest::addColumn<QString>("ticked");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("after"); // OPD, NB, WB afterwards
        // A ticked box with no charges shows "no charges" and stays ticked. A ticked box with
        // sales generates, warns that there are medicines, and unticks.
        QTest::newRow("well-baby, no sales") << false << "WB" << QStringList{DrugsRecord::noChargesText()} << "NNY";
        QTest::newRow("newborn, with sales")
            << true << "NB" << QStringList{DrugsRecord::generatedText(), DrugsRecord::hasMedicinesText()} << "NNN";
        // With no box ticked, nothing is generated or shown.
        QTest::newRow("none ticked") << true << "" << QStringList{} << "NNN";
    }

    void noMedicineBoxes()
    {
        QFETCH(bool, sales);
        QFETCH(QString, ticked);
        QFETCH(QStringList, messages);
        QFETCH(QString, after);
        if (sales)
            ph->sale(Adm, ph->medicine("PARACETAMOL", "PARACETAMOL 500MG TABLET"), 4, 10);
        // A one-row, in-memory qry_RFA holds the three boxes that NOMEDSClick reads and clears.
        Dataset &rfa = dm().ds("qry_RFA");
        QVERIFY(rfa.openEmpty().ok());
        QVERIFY(rfa.append().ok());
        for (const char *box : {"OPD", "NB", "WB"})
            QVERIFY(rfa.setValue(box, ticked == QLatin1String(box) ? "Y" : "N").ok());

        QVERIFY(op().NOMEDSClick().ok());
        QCOMPARE(prompter->texts(), messages);
        QCOMPARE(rfa.asString("OPD") + rfa.asString("NB") + rfa.asString("WB"), after);
        // Generation runs only for a ticked box when Adm has sales, which leaves one row.
        QCOMPARE(tb().recordCount(), ticked.isEmpty() || !sales ? 0 : 1);
    }

    // ---------------------------------------------------------------- the page

    void pageGridEditsAndTotal()
    {
        // Expected total cost: 4×10 + 2×7.5 = 40 + 15 = 55.
        const auto m = ph->medicine("PARACETAMOL", "PARACETAMOL 500MG TABLET");
        ph->sale(Adm, m, 4, 10);
        ph->sale(Adm, ph->medicine("AMOXICILLIN", "AMOXICILLIN 500MG CAPSULE", "500MG", "CAPSULE", "CAPSULE"), 2, 7.5);
        const qint64 bid = t->insert("INV_FREQUENCY", {{"NAME", "TWICE A DAY"}, {"CANCELLED", "N"}});
        Dataset &freq = dm().ds("brw_Frequency");
        // The frequency list is opened from active catalogue names so the grid can map a chosen
        // name to its ID.
        QVERIFY(freq.setSlot(CatalogueEntry::activeNamesClause()).ok() && freq.open().ok());
        DrugsPage page(dm(), *prompter);
        page.setAdmission(Adm, true);
        page.GenerateExecute();
        QCOMPARE(page.totalCost(), 55.0);
        QAbstractItemModel *model = page.cxGrid2DBBandedTableView1->model();
        QCOMPARE(model->headerData(8, Qt::Horizontal).toString(), QString("TOTAL COST"));
        const int r = rowOf(m);

        // A new quantity takes the total with it at the row's unit cost.
        QVERIFY(model->setData(model->index(r, 1), 3.0, Qt::EditRole));
        QCOMPARE(cell(r, "TOTAL").toDouble(), 30.0);
        QCOMPARE(page.totalCost(), 45.0);
        QVERIFY(model->setData(model->index(r, 3), "1 TAB", Qt::EditRole));
        QCOMPARE(cell(r, "DOSAGE").toString(), QString("1 TAB"));
        // A frequency chosen from the list brings its ID along.
        QVERIFY(model->setData(model->index(r, 4), "TWICE A DAY", Qt::EditRole));
        QCOMPARE(cell(r, "FREQ").toString(), QString("TWICE A DAY"));
        QCOMPARE(cell(r, "FREQID").toLongLong(), bid);
        // Generated texts that cannot be stored are marked.
        QVERIFY(model->setData(model->index(r, 3), QString(31, 'X'), Qt::EditRole));
        QVERIFY(model->index(r, 3).data(Qt::BackgroundRole).isValid());
        QVERIFY(!model->index(r, 0).data(Qt::BackgroundRole).isValid());

        // A double-click hands the line to the charges window.
        DrugLine seen;
        // The callback receives the double-clicked line. The dataset's current row moves to it as
        // well.
        page.onShowCharges = [&seen](const DrugLine &line) { seen = line; };
        page.cxGrid2DBBandedTableView1DblClick(r);
        QCOMPARE(seen.row, r);
        QCOMPARE(seen.invid.toLongLong(), m.invid);
        QCOMPARE(seen.generic, QString("PARACETAMOL"));
        QVERIFY(!seen.outsideLibrary);
        QCOMPARE(tb().currentRow(), r);
    }

    // At a ward workstation's width the whole record fits without a horizontal scroll bar; the
    // generic name gets the room, numbers and dates what they need, and a cut text is a tooltip.
    void pageGridFitsTheWindow()
    {
        const auto m = ph->medicine("MAGNESIUM SULFATE", "MAGNESIUM SULFATE 50% 2ML AMPULE", "250MG/ML", "AMPULE",
                                    "AMPULE");
        // 12 × 48.75 = 585.00, a wide total for the amount check below.
        ph->sale(Adm, m, 12, 48.75);
        ph->sale(Adm, ph->medicine("PARACETAMOL", "PARACETAMOL 500MG TABLET"), 4, 10);
        DrugsPage page(dm(), *prompter);
        page.setAdmission(Adm, true);
        page.GenerateExecute();
        QVERIFY(tb().setCurrentRow(rowOf(m)));
        QVERIFY(tb().setValue("GENERICDESCRIPTION",
                              "MAGNESIUM SULFATE HEPTAHYDRATE IN WATER FOR INJECTION, PRESERVATIVE FREE").ok());
        QVERIFY(tb().post().ok());
        // The clinical summary's page area on a 1366 x 768 screen, beside its document column.
        page.resize(1070, 520);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTableView *grid = page.cxGrid2DBBandedTableView1;
        QApplication::processEvents();
        // A scroll-bar maximum of 0 means the visible columns fit the viewport.
        QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);
        int used = 0;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            used += grid->isColumnHidden(c) ? 0 : grid->columnWidth(c);
        QVERIFY2(used <= grid->viewport()->width(), qPrintable(QString::number(used)));
        // The generic name has the widest column; quantity, dosage and date show whole, the
        // total at least its amount.
        for (int c = 1; c < grid->model()->columnCount(); ++c)
            QVERIFY2(grid->columnWidth(0) >= grid->columnWidth(c), qPrintable(QString::number(c)));
        const QFontMetrics fm(grid->font());
        for (int r = 0; r < tb().recordCount(); ++r) {
            // Columns 1, 3 and 9 are quantity, dosage and date. Each must fit its column whole.
            for (int c : {1, 3, 9}) {
                const QString text = grid->model()->index(r, c).data().toString();
                QVERIFY2(fm.horizontalAdvance(text) < grid->columnWidth(c), qPrintable(text));
            }
            const QString total = grid->model()->index(r, 8).data().toString();
            // Only the first two space-separated parts of the total, currency and amount (for
            // example "Php 585.00"), must fit. The full text is the tooltip.
            QVERIFY2(fm.horizontalAdvance(total.section(QLatin1Char(' '), 0, 1)) < grid->columnWidth(8), qPrintable(total));
            QCOMPARE(grid->model()->index(r, 8).data(Qt::ToolTipRole).toString(), total);
        }
        QCOMPARE(grid->model()->index(rowOf(m), 0).data(Qt::ToolTipRole).toString(),
                 QString("MAGNESIUM SULFATE HEPTAHYDRATE IN WATER FOR INJECTION, PRESERVATIVE FREE"));
    }

    void pageLock_data()
    {
        // A posted record locks the page. A record that is still admitted cannot be generated but
        // can still be edited.
        QTest::addColumn<bool>("posted");
        QTest::addColumn<bool>("discharged");
        QTest::addColumn<bool>("generate");
        QTest::addColumn<bool>("editable");
        QTest::newRow("draft, discharged") << false << true << true << true;
        QTest::newRow("draft, still admitted") << false << false << false << true;
        QTest::newRow("posted") << true << true << false << false;
    }

    void pageLock()
    {
        QFETCH(bool, posted);
        QFETCH(bool, discharged);
        QFETCH(bool, generate);
        QFETCH(bool, editable);
        ph->sale(Adm, ph->medicine("PARACETAMOL", "PARACETAMOL 500MG TABLET"), 4, 10);
        DrugsPage page(dm(), *prompter);
        page.setAdmission(Adm, discharged);
        page.GenerateExecute();
        // Posting is applied after generation, so the lock is checked against a grid that already
        // has a row.
        page.setPosted(posted);
        QCOMPARE(page.cxButton7->isEnabled(), generate);
        // Each name is looked up through page.control(). Grid field editors use "dataset.field"
        // names. A missing name fails the test.
        for (const char *name : {"cxButton10", "cxButton1", "lblPharmacyCharges", "lblManualDrugs", "grpNoMedicine",
                                 "OPD", "NB", "WB", "DeleteMeds", "tb_Drugs.QTY", "tb_Drugs.DOSAGE", "tb_Drugs.FREQ",
                                 "tb_Drugs.ROUTE", "tb_Drugs.ADDFREQ", "tb_Drugs.ADDROUTE"}) {
            QObject *c = page.control(name);
            QVERIFY2(c, name);
            QVERIFY2(c->property("enabled").toBool() == editable, name);
        }
        QAbstractItemModel *model = page.cxGrid2DBBandedTableView1->model();
        // Columns 1, 3, 4 and 6 are the editable grid cells. Their flags must follow the lock.
        for (int column : {1, 3, 4, 6})
            QCOMPARE(bool(model->flags(model->index(0, column)) & Qt::ItemIsEditable), editable);
        // A locked grid refuses the edit, so the quantity stays at the generated 4.
        QCOMPARE(model->setData(model->index(0, 1), 9.0, Qt::EditRole), editable);
        QCOMPARE(cell(0, "QTY").toDouble(), editable ? 9.0 : 4.0);
        page.DeleteMedsClick();
        QCOMPARE(tb().recordCount(), editable ? 0 : 1);
    }

    // cxButton10 is the page's save button. A failed save shows one error carrying the database
    // text and no success message.
    void pageSaveFailureIsShownWithoutSuccess()
    {
        ph->sale(Adm, ph->medicine("PARACETAMOL", "PARACETAMOL 500MG TABLET"), 4, 10);
        DrugsPage page(dm(), *prompter);
        page.setAdmission(Adm, true);
        page.setUser(Me, "juan");
        page.GenerateExecute();
        QVERIFY(t->exec("CREATE TRIGGER full BEFORE INSERT ON HIS_PHICDRUGS BEGIN SELECT RAISE(ABORT, 'no space'); END"));
        prompter->clear();
        dm().promptSaveDrugs = true;
        QTest::mouseClick(page.cxButton10, Qt::LeftButton);
        QCOMPARE(prompter->log().size(), 1);
        QCOMPARE(prompter->log().first().kind, QString("error"));
        QVERIFY(prompter->last().contains("no space"));
        QCOMPARE(storedCount(), 0);

        // The summary's silent save gets the failure back and shows nothing itself.
        prompter->clear();
        dm().promptSaveDrugs = false;
        // With prompting off, the page returns the failure to its caller and shows nothing.
        QVERIFY(!page.UpdateExecute().ok());
        QVERIFY(prompter->log().isEmpty());

        // Saved once the cause is gone: the success comes, and the label of the reload.
        QVERIFY(t->exec("DROP TRIGGER full"));
        dm().promptSaveDrugs = true;
        GenerationLabel seen;
        // After a successful save the reload sends a label. Since nothing stored has a generation
        // time, the label is hidden.
        page.onGenerationLabel = [&seen](const GenerationLabel &l) { seen = l; };
        QTest::mouseClick(page.cxButton10, Qt::LeftButton);
        QCOMPARE(prompter->texts(), QStringList{DrugsRecord::updatedText()});
        QCOMPARE(storedCount(), 1);
        QVERIFY(!seen.visible); // generated rows carry no stored generation time
    }

    // Clicking WB with sales triggers generation. Because medicines exist, the box goes back to
    // unticked in both the widget and qry_RFA.
    void pageNoMedicineBox()
    {
        ph->sale(Adm, ph->medicine("PARACETAMOL", "PARACETAMOL 500MG TABLET"), 4, 10);
        Dataset &rfa = dm().ds("qry_RFA");
        QVERIFY(rfa.openEmpty().ok());
        QVERIFY(rfa.append().ok());
        DrugsPage page(dm(), *prompter);
        page.setAdmission(Adm, true);
        page.show();
        QVERIFY(!page.WB->isChecked());
        page.WB->click();
        QCOMPARE(prompter->texts(), (QStringList{DrugsRecord::generatedText(), DrugsRecord::hasMedicinesText()}));
        QCOMPARE(rfa.asString("WB"), QString("N"));
        QVERIFY(!page.WB->isChecked());
        QCOMPARE(tb().recordCount(), 1);
    }
};

// Supplies main(): it creates the application object needed by the widget tests and runs every
// private slot, with init before and cleanup after each.
QTEST_MAIN(TestGeneration)
#include "tst_generation.moc"
