// Loading an admission's stored medicine record into tb_Drugs, with the progress it reports.
#include "datamodule.h"
#include "medicinerecord.h"
#include "progress.h"
#include "testdb.h"

#include <QtTest>

using namespace kiv;
using kiv::test::TestDb;

namespace {

// Records what the operation tells the progress window, and whether the displays of the walked
// query were detached at each step.
class RecordingProgress : public ProgressReporter {
public:
    // Keeps only a reference to the dataset, so that dataset must outlive the recorder; init
    // builds the recorder after the test database, and cleanup destroys it first.
    explicit RecordingProgress(const Dataset &walked) : m_walked(walked) {}
    void start(const QString &caption, int maximum) override
    {
        calls << QStringLiteral("start %1 %2").arg(caption).arg(maximum);
    }
    void advance(const QString &label) override
    {
        calls << QStringLiteral("advance ") + label;
        // An AND over every advance call: one step with the display attached turns it false for
        // good, while a run with no advance at all leaves it true.
        detachedAtEveryStep = detachedAtEveryStep && m_walked.controlsDisabled();
    }
    void finish() override { calls << QStringLiteral("finish"); }

    QStringList calls;
    bool detachedAtEveryStep = true;

private:
    const Dataset &m_walked;
};

} // namespace

// Each test slot gets a fresh database and progress recorder from init, and cleanup drops both, so
// no rows or reported calls carry over from one test to the next.
class TestMedicineRecord : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> t;
    // Built in init from the brw_Drugs dataset owned by t's DataModule, so it must be reset before
    // t in cleanup.
    std::unique_ptr<RecordingProgress> progress;

    DataModule &dm() { return t->dm(); }
    // The dataset that MedicineRecord fills and that every check here reads back.
    Dataset &tb() { return dm().ds("tb_Drugs"); }

    // Inserts one HIS_PHICDRUGS row: every key of extra replaces the matching default or adds a
    // new column, and the id returned by insert identifies the row in later checks.
    qint64 drug(qint64 hospId, const QVariantMap &extra = {})
    {
        QVariantMap v{{"HOSPID", hospId}, {"QTY", 2.0},        {"COST", 10.0},      {"GENERIC", "PARACETAMOL"},
                      {"DRUGCODE", "D1"}, {"CANCELLED", "N"},  {"FORM", "TABLET"}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            v[it.key()] = it.value();
        return t->insert("HIS_PHICDRUGS", v);
    }
    // Reads one field from every row of tb_Drugs in row order, so a comparison checks both the
    // values and the order of the rows.
    QVariantList column(const char *field)
    {
        QVariantList out;
        for (int r = 0; r < tb().recordCount(); ++r)
            out << tb().rowValue(r, QLatin1String(field));
        return out;
    }
    // A new MedicineRecord for each call, sharing the one recorder, so the calls of successive
    // loads pile up in progress->calls until a test clears them.
    DrugsView load(qint64 hospId)
    {
        MedicineRecord op(dm(), progress.get());
        return op.viewDrugs(hospId);
    }

private slots:
    void init()
    {
        t = std::make_unique<TestDb>();
        progress = std::make_unique<RecordingProgress>(dm().ds("brw_Drugs"));
        // Every test starts with company row 1 in place.
        t->insert("SYS_COMPANYLIST", {{"ID", 1}, {"NAME", "HOSPITAL"}});
    }
    void cleanup()
    {
        // The recorder holds a reference into t's datasets, so it goes first.
        progress.reset();
        t.reset();
    }

    void emptyRecordShowsNothing()
    {
        // A record loaded before must not survive into an admission that has none.
        drug(5);
        QVERIFY(load(5).result.ok());
        QCOMPARE(tb().recordCount(), 1);
        // Clearing here means the final check sees only what the second load reported: an
        // admission with no rows reports no progress at all.
        progress->calls.clear();

        const DrugsView v = load(6);
        QVERIFY2(v.result.ok(), qPrintable(v.result.message()));
        // Emptied but still open, unlike the failure case further down, where tb_Drugs ends up
        // closed.
        QVERIFY(tb().isOpen());
        QCOMPARE(tb().recordCount(), 0);
        QCOMPARE(v.rows, 0);
        QVERIFY(!v.label.visible);
        QVERIFY(progress->calls.isEmpty());
    }

    void loadsActiveRowsFieldByField()
    {
        // 14:07:09 is expected back as "03/05/2024 02:07 PM": month first, 12-hour clock, seconds
        // dropped.
        const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));
        const qint64 a = drug(7, {{"QTY", 2.5}, {"COST", 12.4}, {"UNIT", "BOX"}, {"DRUGDESCRIPTION", "PARACETAMOL 500"},
                                  {"STRENGTH", "500MG"}, {"PACKAGE", "BLISTER"}, {"FREQNAME", "EVERY 8 HOURS"},
                                  {"ROUTENAME", "ORAL"}, {"FREQUENCYID", 3}, {"ROUTEID", 4}, {"DOSSAGE", "1 TAB"},
                                  {"ISMANUAL", "Y"}, {"INVID", 44}, {"DATEGENERATED", when}});
        // A null CANCELLED still counts as active here: row b is expected among the loaded rows,
        // although generationLabel leaves such rows out of the label.
        const qint64 b = drug(7, {{"CANCELLED", QVariant()}, {"GENERIC", "AMOXICILLIN"}, {"QTY", 3.0}, {"COST", 0.5}});
        // Rows marked "Y" and rows of another admission are both expected to be left out.
        drug(7, {{"CANCELLED", "Y"}, {"GENERIC", "REMOVED"}});
        drug(8, {{"GENERIC", "OTHER ADMISSION"}});
        // A stale row posted into a reopened tb_Drugs must be gone after the load, so the load
        // replaces the contents rather than appending to them.
        tb().close();
        QVERIFY(tb().open().ok());
        QVERIFY(tb().append().ok()); // leftovers of an earlier admission are dropped
        QVERIFY(tb().setValue("GENERICDESCRIPTION", "STALE").ok());
        QVERIFY(tb().post().ok());

        const DrugsView v = load(7);
        QVERIFY2(v.result.ok(), qPrintable(v.result.message()));
        QCOMPARE(v.rows, 2);
        // Rows come back in insertion order (a, then b), and the cancelled and foreign rows are
        // absent.
        QCOMPARE(column("ID"), (QVariantList{int(a), int(b)}));
        QCOMPARE(column("GENERICDESCRIPTION"), (QVariantList{"PARACETAMOL", "AMOXICILLIN"}));
        // TOTAL is QTY times COST: 2.5 × 12.4 = 31.0 for the first row and 3.0 × 0.5 = 1.5 for the
        // second.
        QCOMPARE(column("TOTAL"), (QVariantList{2.5 * 12.4, 1.5}));
        QCOMPARE(column("NOGENERIC"), (QVariantList{"N", "N"}));
        // The cursor is left on the first row after loading.
        QCOMPARE(tb().currentRow(), 0);

        // Expected values for row 0, all compared as strings; TOTALCOST combines the total 31.00,
        // the unit cost 12.40, the quantity 2.5 and the FORM of the row.
        const struct {
            const char *field;
            QVariant expected;
        } first[] = {{"REFID", 7},
                     {"QTY", 2.5},
                     {"COST", 12.4},
                     {"UNITDESCRIPTION", "BOX"},
                     {"DRUGCODE", "D1"},
                     {"DRUGDESCRIPTION", "PARACETAMOL 500"},
                     {"STRENGTHDESCRIPTION", "500MG"},
                     {"FORMDESCRIPTION", "TABLET"},
                     {"PACKAGEDESCRIPTION", "BLISTER"},
                     {"FREQ", "EVERY 8 HOURS"},
                     {"ROUTE", "ORAL"},
                     {"FREQID", 3},
                     {"ROUTEID", 4},
                     {"DOSAGE", "1 TAB"},
                     {"ISMANUAL", "Y"},
                     {"INVID", 44},
                     {"DATEGENERATED", "03/05/2024 02:07 PM"},
                     {"TOTALCOST", "Php 31.00 (P12.40 X 2.5 TABLET(S))"}};
        for (const auto &f : first)
            QCOMPARE(tb().rowValue(0, QLatin1String(f.field)).toString(), f.expected.toString());
        // Row b was inserted with no DATEGENERATED, so the formatted field stays null rather than
        // becoming an empty date text.
        QVERIFY(tb().rowValue(1, "DATEGENERATED").isNull());

        // One start carrying the row count, one advance per row counting "i of n", then finish.
        QCOMPARE(progress->calls, (QStringList{"start Loading Medicine Record 2", "advance Loading Record of 1 of 2",
                                               "advance Loading Record of 2 of 2", "finish"}));
        // During every step, the browse dataset's displays were detached, and they are attached
        // again once the load ends.
        QVERIFY(progress->detachedAtEveryStep);
        QVERIFY(!dm().ds("brw_Drugs").controlsDisabled());
    }

    // GENERATEDBY user ids become user names. A cancelled user (BOB) is still named, an unknown id
    // gives null, and a null id stays null.
    void generatedByBecomesTheUsersName()
    {
        const qint64 ann = t->insert("USERADMIN", {{"NAME", "ANN REYES"}, {"CANCELLED", "N"}});
        const qint64 bob = t->insert("USERADMIN", {{"NAME", "BOB CRUZ"}, {"CANCELLED", "Y"}});
        // Consecutive rows of one user, an unknown user between known ones, and no user.
        for (const QVariant &by : {QVariant(ann), QVariant(ann), QVariant(9999), QVariant(bob), QVariant()})
            drug(3, {{"GENERATEDBY", by}});

        QVERIFY(load(3).result.ok());
        // The two consecutive ANN rows both resolve, and the unknown id between known ones does
        // not shift the names of the rows after it.
        QCOMPARE(column("GENERATEDBY"), (QVariantList{"ANN REYES", "ANN REYES", QVariant(), "BOB CRUZ", QVariant()}));
    }

    void generationLabel_data()
    {
        QTest::addColumn<QVariantList>("dates");     // DATEGENERATED per row
        QTest::addColumn<QStringList>("cancelled");  // CANCELLED per row ("" = null)
        QTest::addColumn<QString>("label");          // empty = hidden

        const QDateTime early(QDate(2023, 12, 31), QTime(0, 5));
        const QDateTime late(QDate(2024, 1, 2), QTime(13, 30));
        // With no dates at all, the label is hidden and its text is empty.
        QTest::newRow("no dates") << QVariantList{QVariant(), QVariant()} << QStringList{"N", "N"} << QString();
        // The label shows the earliest date among the counted rows: 2023-12-31 00:05 beats
        // 2024-01-02 13:30 and is shown as "12/31/2023 12:05 AM"; the null date is skipped.
        QTest::newRow("earliest of several")
            << QVariantList{late, early, QVariant()} << QStringList{"N", "N", "N"}
            << "Last Date and Time of Generation: 12/31/2023 12:05 AM";
        // Once the early row is marked "Y", only the late one counts: 13:30 is shown as "01:30
        // PM".
        QTest::newRow("removed rows do not count")
            << QVariantList{late, early} << QStringList{"N", "Y"} << "Last Date and Time of Generation: 01/02/2024 01:30 PM";
        // A null CANCELLED also keeps a row out of the label.
        QTest::newRow("rows without N do not count")
            << QVariantList{late, early} << QStringList{"N", ""} << "Last Date and Time of Generation: 01/02/2024 01:30 PM";
    }
    void generationLabel()
    {
        QFETCH(QVariantList, dates);
        QFETCH(QStringList, cancelled);
        QFETCH(QString, label);
        for (int i = 0; i < dates.size(); ++i)
            drug(4, {{"DATEGENERATED", dates[i]}, {"CANCELLED", cancelled[i].isEmpty() ? QVariant() : cancelled[i]}});
        const DrugsView v = load(4);
        QVERIFY(v.result.ok());
        QCOMPARE(v.label.visible, !label.isEmpty());
        QCOMPARE(v.label.text, label);
    }

    void failingQueryLeavesNothingToSave()
    {
        drug(2);
        QVERIFY(load(2).result.ok());
        // Dropping USERADMIN makes the user lookup fail on this second load; the first load of
        // admission 2 ran while the table still existed.
        QVERIFY(t->exec("DROP TABLE USERADMIN"));
        drug(2, {{"GENERATEDBY", 1}});
        progress->calls.clear();

        const DrugsView v = load(2);
        QVERIFY(!v.result.ok());
        // The failing query is expected to be named brw_user1 in the message.
        QVERIFY2(v.result.message().contains("brw_user1"), qPrintable(v.result.message()));
        // A failed load leaves tb_Drugs closed, so there are no half-loaded rows to save.
        QVERIFY(!tb().isOpen());
        QVERIFY(!v.label.visible);
        // Even on failure, start and finish are both reported, so the progress window is always
        // closed.
        QCOMPARE(progress->calls.first(), QStringLiteral("start Loading Medicine Record 2"));
        QCOMPARE(progress->calls.last(), QStringLiteral("finish"));
        // The displays are attached again after a failure as well.
        QVERIFY(!dm().ds("brw_Drugs").controlsDisabled());

        // A failure before any row is read leaves tb_Drugs closed as well.
        QVERIFY(tb().open().ok());
        // With the main table gone, the load fails before any row is read.
        QVERIFY(t->exec("DROP TABLE HIS_PHICDRUGS"));
        QVERIFY(!load(2).result.ok());
        QVERIFY(!tb().isOpen());
    }
};

QTEST_GUILESS_MAIN(TestMedicineRecord)
#include "tst_medicinerecord.moc"
