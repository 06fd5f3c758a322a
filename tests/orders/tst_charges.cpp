// The charges behind one medicine line: the sales and return lines of the item for the admission,
// their order and signs, the footer totals, and the "Medicine Charges" window over them.
#include "charges.h"
#include "datamodule.h"
#include "datasetmodel.h"
#include "fcharges.h"
#include "scriptedprompter.h"
#include "testdb.h"

#include <QLabel>
#include <QtTest>

using namespace kiv;
using kiv::test::ScriptedPrompter;
using kiv::test::TestDb;

namespace {

// Admission that the helpers use by default, so sales and returns count unless a test passes
// another one.
constexpr qint64 kAdmission = 100;
constexpr qint64 kItem = 10;       // INV_DESCRIPTION.ID with a generic entry
constexpr qint64 kNoGeneric = 11;  // an item whose generic entry is missing
const QString kLongDescription =
    QStringLiteral("PARACETAMOL 500MG TABLET, BOX OF ONE HUNDRED, FILM COATED, BLISTER PACK");

} // namespace

// Each test slot gets a fresh TestDb from init(), so rows inserted in one test never reach the
// next.
class TestCharges : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> t;
    // Ids of the INV_INVENTORY rows created in init(); stockA and stockB both belong to kItem.
    qint64 stockA = 0, stockB = 0, stockNoGeneric = 0;

    DataModule &dm() { return t->dm(); }
    // The "tb_Charges" dataset that ChargesExecute fills; tests read its rows after calling run().
    Dataset &view() { return dm().ds("tb_Charges"); }

    // Inserts a sale header with one detail line and returns the header id. AMOUNT is stored as
    // qty times price, so sale(stockA, 10, 2.5) stores 25.
    qint64 sale(qint64 stock, double qty, double price, const QString &cancelled = "N", qint64 admission = kAdmission,
                const QDateTime &when = QDateTime(QDate(2024, 2, 1), QTime(9, 0)))
    {
        const qint64 doc = t->insert("HIS_SALES", {{"REFID", double(admission)}, {"SALESDATE", when},
                                                   {"CANCELLED", cancelled}, {"TRANSTYPEID", 1}});
        t->insert("HIS_SALESDETAIL", {{"HEADERID", doc}, {"ITEMINVID", stock}, {"QTY", qty}, {"PRICE", price},
                                      {"AMOUNT", qty * price}, {"DESCRIPTION", "PARACETAMOL 500MG"}});
        return doc;
    }
    // Inserts a return document for kAdmission dated 3 Feb 2024 10:00 with one detail line. QTY is
    // stored positive, so any negative sign in the view comes from Charges.
    qint64 giveBack(qint64 stock, double qty, double price, const QString &cancelled = "N")
    {
        const qint64 doc = t->insert("HIS_SALESRETURN", {{"REFID", double(kAdmission)},
                                                         {"RETURNDATE", QDateTime(QDate(2024, 2, 3), QTime(10, 0))},
                                                         {"CANCELLED", cancelled}});
        t->insert("HIS_SALESRETURNDETAIL",
                  {{"HEADERID", doc}, {"ITEMINVID", stock}, {"QTY", qty}, {"PRICE", price}, {"AMOUNT", qty * price}});
        return doc;
    }
    // Collects one field from every row of the view, in the view's row order.
    QVariantList column(const char *field)
    {
        QVariantList out;
        for (int r = 0; r < view().recordCount(); ++r)
            out << view().rowValue(r, QLatin1String(field));
        return out;
    }
    // True only when ChargesExecute succeeds and also reports the window as shown. A failing
    // result's message is logged so a broken test shows the cause.
    bool run(const QVariant &item)
    {
        Charges op(dm());
        bool shown = false;
        const Result r = op.ChargesExecute(kAdmission, item, shown);
        if (!r)
            qWarning("%s", qPrintable(r.message()));
        return r.ok() && shown;
    }

private slots:
    // kItem has generic 1, which exists. kNoGeneric points at generic 99, which is never inserted.
    void init()
    {
        t = std::make_unique<TestDb>();
        t->insert("INV_GENERIC", {{"ID", 1}, {"NAME", "PARACETAMOL"}});
        t->insert("INV_DESCRIPTION", {{"ID", kItem}, {"GENERICID", 1}, {"DESCRIPTION", kLongDescription}});
        t->insert("INV_DESCRIPTION", {{"ID", kNoGeneric}, {"GENERICID", 99}, {"DESCRIPTION", "GAUZE"}});
        // Two stock entries of the same item.
        stockA = t->insert("INV_INVENTORY", {{"INVDESCRIPTIONID", kItem}});
        stockB = t->insert("INV_INVENTORY", {{"INVDESCRIPTIONID", kItem}});
        stockNoGeneric = t->insert("INV_INVENTORY", {{"INVDESCRIPTIONID", kNoGeneric}});
    }
    // Dropping the TestDb here means the next init() starts from empty tables.
    void cleanup() { t.reset(); }

    // Of all these rows, only the uncancelled sales and returns of admission 100 for kItem, from
    // either stock entry, should reach the view.
    void salesThenReturnsWithReturnsNegated()
    {
        // The return document is older than the sales; it still comes after them.
        const qint64 back = giveBack(stockA, 3, 2.5);
        const qint64 first = sale(stockA, 10, 2.5);
        const qint64 second = sale(stockB, 4, 2.75);
        sale(stockA, 50, 2.5, "Y");                // cancelled sale
        giveBack(stockA, 7, 2.5, "Y");             // cancelled return
        sale(stockA, 60, 2.5, "N", 200);           // another admission
        sale(stockNoGeneric, 1, 5);                // another item

        QVERIFY(run(kItem));
        // Sales come first, in insertion order, and the return follows them even though its id is
        // the lowest.
        QCOMPARE(column("ID"), (QVariantList{first, second, back}));
        QCOMPARE(column("ORDER"), (QVariantList{"A", "A", "B"}));
        // The return's 3 comes back as -3, while its amount further down stays 7.5.
        QCOMPARE(column("QTY"), (QVariantList{10.0, 4.0, -3.0}));
        QCOMPARE(column("PRICE"), (QVariantList{2.5, 2.75, 2.5}));
        QCOMPARE(column("AMOUNT"), (QVariantList{25.0, 11.0, 7.5})); // a return's amount is kept as charged
        QCOMPARE(column("ITEMID"), (QVariantList{kItem, kItem, kItem}));
        QCOMPARE(view().rowValue(0, "SALESDATE").toDateTime(), QDateTime(QDate(2024, 2, 1), QTime(9, 0)));
        QCOMPARE(view().rowValue(2, "SALESDATE").toDateTime(), QDateTime(QDate(2024, 2, 3), QTime(10, 0)));
        QCOMPARE(view().rowValue(0, "DESCRIPTION").toString(), "PARACETAMOL 500MG");
        // The return's inventory description is cut to the view's 50 characters.
        QCOMPARE(view().rowValue(2, "DESCRIPTION").toString(), kLongDescription.left(50));
        // After loading, the cursor sits on the first row.
        QCOMPARE(view().currentRow(), 0);
    }

    // Quantity is 10 + 4 - 3 = 11, and amount is 25 + 11 - 7.5 = 28.5, so totals subtract the
    // return's positive amount.
    void totalsDeductReturns()
    {
        sale(stockA, 10, 2.5);
        sale(stockB, 4, 2.75);
        giveBack(stockA, 3, 2.5);
        QVERIFY(run(kItem));
        const ChargesTotals totals = Charges::totals(view());
        QCOMPARE(totals.qty, 11.0);
        QCOMPARE(totals.amount, 25.0 + 11.0 - 7.5);
    }

    // Each row sets up a case in which run() must fail. One has a return but only a cancelled
    // sale, one passes a null item, one has an item without a generic entry, and one has no rows
    // at all.
    void nothingToShow_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QVariant>("item");
        QTest::newRow("only returns left") << "returns" << QVariant(kItem);
        QTest::newRow("hand-entered medicine") << "sales" << QVariant();
        QTest::newRow("no generic entry") << "nogeneric" << QVariant(kNoGeneric);
        QTest::newRow("nothing sold") << "" << QVariant(kItem);
    }
    void nothingToShow()
    {
        QFETCH(QString, fixture);
        QFETCH(QVariant, item);
        if (fixture == "returns") {
            sale(stockA, 5, 1, "Y");
            giveBack(stockA, 2, 1);
        } else if (fixture == "sales") {
            sale(stockA, 5, 1);
        } else if (fixture == "nogeneric") {
            sale(stockNoGeneric, 5, 1);
        }
        // Rows of an earlier medicine do not survive.
        sale(stockA, 1, 1, "N", 300);
        Charges op(dm());
        bool shown = true;
        QVERIFY(op.ChargesExecute(300, kItem, shown).ok());
        QVERIFY(shown);
        QCOMPARE(view().recordCount(), 1);

        // Even though run() fails, the dataset stays open with zero rows rather than closed or
        // stale.
        QVERIFY(!run(item));
        QVERIFY(view().isOpen());
        QCOMPARE(view().recordCount(), 0);
    }

    // Quantities are rounded to whole numbers and money to two decimals, both with thousands
    // separators. -7.5 rounds to -8.
    void footerTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("money");
        QTest::newRow("zero") << 0.0 << "0" << "0.00";
        QTest::newRow("thousands") << 1234567.25 << "1,234,567" << "1,234,567.25";
        QTest::newRow("negative") << -7.5 << "-8" << "-7.50";
    }
    void footerTexts()
    {
        QFETCH(double, value);
        QFETCH(QString, qty);
        QFETCH(QString, money);
        QCOMPARE(Charges::qtyText(value), qty);
        QCOMPARE(Charges::moneyText(value), money);
    }

    // The 1000 × 2.5 sale is there to show grouping: its amount renders as "2,500.00". The footers
    // are 1000 + 4 - 3 = 1,001 and 2500 + 11 - 7.5 = 2,503.50.
    void windowShowsRedReturnsAndTotals()
    {
        sale(stockA, 1000, 2.5);
        sale(stockB, 4, 2.75);
        giveBack(stockA, 3, 2.5);
        ScriptedPrompter prompter;
        Tf_Charges w(dm(), prompter);
        QCOMPARE(w.objectName(), "f_Charges");
        QCOMPARE(w.cxGrid1->emptyText(), "No Data to Display");
        QVERIFY(w.prepare(kAdmission, kItem, "PARACETAMOL"));
        QCOMPARE(w.windowTitle(), "Medicine Charges");
        QCOMPARE(w.cxLabel1->text(), "PARACETAMOL");

        const QAbstractItemModel *m = w.model();
        const QStringList headers{"REF NO.", "DATE", "ITEM DESCRIPTION", "QTY", "PRICE", "AMOUNT"};
        for (int c = 0; c < headers.size(); ++c)
            QCOMPARE(m->headerData(c, Qt::Horizontal).toString(), headers[c]);
        // ORDER is loaded but its grid column is hidden.
        QVERIFY(w.cxGrid1->isColumnHidden(Tf_Charges::ColOrder));
        QCOMPARE(m->rowCount(), 3);
        // Only the return row's REF NO. cell gets a background, and no DATE cell does.
        for (int r = 0; r < 3; ++r) {
            const QVariant refBg = m->index(r, Tf_Charges::ColRefNo).data(Qt::BackgroundRole);
            QCOMPARE(refBg.isValid(), r == 2);
            QVERIFY(!m->index(r, Tf_Charges::ColDate).data(Qt::BackgroundRole).isValid());
        }
        QCOMPARE(m->index(2, Tf_Charges::ColRefNo).data(Qt::BackgroundRole).value<QBrush>().color(),
                 QColor(255, 0, 0));
        // The grid shows the negated return quantity as stored in the view.
        QCOMPARE(m->index(2, Tf_Charges::ColQty).data().toString(), "-3");
        QCOMPARE(m->index(0, Tf_Charges::ColAmount).data().toString(), "2,500.00");
        QCOMPARE(m->index(2, Tf_Charges::ColAmount).data().toString(), "7.50");
        // 1 Feb 2024 displays month first, as 02/01/2024.
        QCOMPARE(m->index(0, Tf_Charges::ColDate).data().toString(), "02/01/2024");
        QCOMPARE(w.cxGrid1->footerText(Tf_Charges::ColQty), "1,001");
        QCOMPARE(w.cxGrid1->footerText(Tf_Charges::ColAmount), "2,503.50");
        // A successful prepare() raises no prompt.
        QVERIFY(prompter.log().isEmpty());
    }

    // Dropping the return detail table makes loading fail. prepare() must then return false and
    // raise exactly one error prompt with the read-failure text.
    void unreadableChargesAreReported()
    {
        sale(stockA, 1, 1);
        QVERIFY(t->exec("DROP TABLE HIS_SALESRETURNDETAIL"));
        ScriptedPrompter prompter;
        Tf_Charges w(dm(), prompter);
        QVERIFY(!w.prepare(kAdmission, kItem, "PARACETAMOL"));
        QCOMPARE(prompter.log().size(), 1);
        QCOMPARE(prompter.log().first().kind, "error");
        QVERIFY(prompter.last().startsWith("The charges of this medicine could not be read."));
    }
};

QTEST_MAIN(TestCharges)
#include "tst_charges.moc"
