// Calculated fields of the admission views, the documents and the drugs record, read through the
// real catalogue datasets over small fixtures.
#include "calcrules.h"
#include "testdb.h"

#include <QtTest>

using namespace kiv;
using kiv::test::TestDb;

// Test fixture class. init gives each test function a fresh TestDb seeded with the six
// dispositions, and cleanup drops it, so rows and dataset state never carry over from one test
// function to the next.
class TestCalcRules : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> t;

    // Inserts one admission with a fixed default patient and admission time, then lays the extra
    // map over it. QVariantMap::insert replaces a key that is already there, so {"SEX", "Male"}
    // overrides the default sex while new keys simply add columns. Returns the id that
    // TestDb::insert reports for the new row.
    qint64 admission(const QVariantMap &extra)
    {
        QVariantMap v{{"LASTNAME", "DELA CRUZ"}, {"FIRSTNAME", "JUAN"},    {"MIDDLENAME", "SANTOS"},
                      {"SEX", "MALE"},           {"CANCELLED", "N"},       {"DATETIMEADMITTED", QDateTime(QDate(2026, 5, 3), QTime(0, 30))}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            v.insert(it.key(), it.value());
        return t->insert("HIS_HOSPITALRECORD", v);
    }
    // Looks up a catalogue dataset by name in this test's data module. The reference is to the
    // module's own dataset, so a slot or open state set in one call is seen by the next call
    // within the same test.
    Dataset &ds(const char *name) { return t->dm().ds(QString::fromLatin1(name)); }
    // Closes brw_Patient and opens it again, filtered to a single hospital record id, so each call
    // gets a fresh open with its own filter. A failed setSlot or open stops the whole run through
    // qFatal instead of failing one check, because every caller reads fields from this row.
    Dataset &openPatient(qint64 id)
    {
        Dataset &p = ds("brw_Patient");
        p.close();
        if (!p.setSlot("WHERE D.ID = ?", {id}) || !p.open())
            qFatal("brw_Patient did not open");
        return p;
    }

private slots:
    void init()
    {
        t = std::make_unique<TestDb>();
        // Disposition ids 1 to 6 follow this array's order: IMPROVED is 1, TRANSFERRED is 2,
        // DISCHARGE is 5 and EXPIRED is 6. The patientMarks rows and the admission list test
        // choose dispositions by these ids.
        const char *names[] = {"IMPROVED", "TRANSFERRED", "HAMA", "ABSCONDED", "DISCHARGE", "EXPIRED"};
        for (int i = 0; i < 6; ++i)
            t->insert("HIS_DISPOSITION", {{"ID", i + 1}, {"NAME", names[i]}});
    }
    void cleanup() { t.reset(); }

    // For each name returned by datasetsWithCalcRules, checks that the data module declares that
    // dataset and that a calculation rule is attached to it. A rule registered under a name the
    // catalogue lacks fails here, with that name in the message.
    void everyRuleFoundItsDataset()
    {
        for (const QString &n : datasetsWithCalcRules()) {
            QVERIFY2(t->dm().find(n), qPrintable(n));
            QVERIFY2(t->dm().ds(n).hasCalcRule(), qPrintable(n));
        }
    }

    // Each row gives an admission time, its twelve expected single digits and the AM/PM texts. For
    // example, 00:30 on 3 May 2026 gives month 0,5, day 0,3, year 2,0,2,6, hour 1,2 (midnight
    // reads as 12 on a 12-hour clock) and minute 3,0, with ADMAM "P" and ADMTIME "12:30 AM". For
    // 20:05 the hour digits are 0,8 and only ADMTIMEPM is filled, with "08:05 PM".
    void admissionDateAndTimeDigits_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QList<int>>("digits"); // M1 M2 D1 D2 Y1..Y4 H1 H2 MIN1 MIN2
        QTest::addColumn<QString>("am");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("timePm");
        QTest::newRow("half past midnight") << QDateTime(QDate(2026, 5, 3), QTime(0, 30))
                                            << QList<int>{0, 5, 0, 3, 2, 0, 2, 6, 1, 2, 3, 0} << "P" << "12:30 AM" << "";
        QTest::newRow("evening") << QDateTime(QDate(2025, 12, 25), QTime(20, 5))
                                 << QList<int>{1, 2, 2, 5, 2, 0, 2, 5, 0, 8, 0, 5} << "" << "" << "08:05 PM";
    }
    void admissionDateAndTimeDigits()
    {
        QFETCH(QDateTime, when);
        QFETCH(QList<int>, digits);
        QFETCH(QString, am);
        QFETCH(QString, time);
        QFETCH(QString, timePm);
        Dataset &p = openPatient(admission({{"DATETIMEADMITTED", when}}));
        const QStringList f{"ADMM1", "ADMM2", "ADMD1", "ADMD2", "ADMY1", "ADMY2", "ADMY3", "ADMY4",
                            "ADMH1", "ADMH2", "ADMMIN1", "ADMMIN2"};
        for (int i = 0; i < f.size(); ++i)
            QCOMPARE(p.value(f[i]).toInt(), digits[i]);
        QCOMPARE(p.asString("ADMAM"), am);
        // ADMPM is expected to be the opposite of ADMAM: it reads "P" exactly when the am column
        // is empty, so the rows need no pm column of their own.
        QCOMPARE(p.asString("ADMPM"), am.isEmpty() ? QStringLiteral("P") : QString());
        QCOMPARE(p.asString("ADMTIME"), time);
        QCOMPARE(p.asString("ADMTIMEPM"), timePm);
    }

    // Each row is laid over the default admission; fields in marked must read "P" and fields in
    // unmarked must be empty. Without DATETIMEDISCHARGED the discharge marks and time stay empty
    // even though a disposition is set. A TRANSREASON padded with spaces still marks TRANSYES. Sex
    // must match the upper-case value exactly, so "Male" marks neither box.
    void patientMarks_data()
    {
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<QStringList>("marked");   // fields that must read "P"
        QTest::addColumn<QStringList>("unmarked"); // fields that must be empty
        const QDateTime out(QDate(2026, 5, 9), QTime(10, 0));
        QTest::newRow("still admitted") << QVariantMap{{"DISPOSITIONID", 1}} << QStringList{"SEXM", "TRANSNO", "ADMAM"}
                                        << QStringList{"IMPROVED", "DISAM", "DISPM", "DISTIME", "SEXF", "TRANSYES"};
        // Disposition 5 carries the name DISCHARGE, yet the row expects the IMPROVED mark;
        // disposition 2 expects TRANSFERRED. Together these rows fix which disposition name sets
        // which mark.
        QTest::newRow("discharge name marks improved")
            << QVariantMap{{"DATETIMEDISCHARGED", out}, {"DISPOSITIONID", 5}} << QStringList{"IMPROVED", "DISAM"}
            << QStringList{"TRANSFERRED"};
        QTest::newRow("transferred by name") << QVariantMap{{"DATETIMEDISCHARGED", out}, {"DISPOSITIONID", 2}}
                                             << QStringList{"TRANSFERRED"} << QStringList{"IMPROVED"};
        QTest::newRow("mixed-case sex marks neither") << QVariantMap{{"SEX", "Male"}} << QStringList{}
                                                      << QStringList{"SEXM", "SEXF"};
        QTest::newRow("referred") << QVariantMap{{"TRANSREASON", "  for CT scan "}, {"SEX", "FEMALE"}}
                                  << QStringList{"TRANSYES", "SEXF"} << QStringList{"TRANSNO", "SEXM"};
    }
    void patientMarks()
    {
        QFETCH(QVariantMap, row);
        QFETCH(QStringList, marked);
        QFETCH(QStringList, unmarked);
        Dataset &p = openPatient(admission(row));
        for (const QString &f : marked)
            QVERIFY2(p.asString(f) == "P", qPrintable(f));
        for (const QString &f : unmarked)
            QVERIFY2(p.asString(f).isEmpty(), qPrintable(f));
        // No row changes the default middle name, so MI is always its first letter followed by a
        // period.
        QCOMPARE(p.asString("MI"), QStringLiteral("S."));
    }

    // Three admissions cover the three summary states. One has a summary row flagged "Y" plus a
    // later "N" row that must not be used. One has a summary with a null flag. The third has no
    // summary at all. The first half expects the data module's posted, draft and empty counters to
    // stay at zero while brw_RFA is closed; after brw_RFA is opened and the list reopened, each
    // counter is expected to be 1.
    void admissionListFieldsAndStatusCounts()
    {
        const qint64 posted = admission({{"DISPOSITIONID", 2}, {"DATETIMEDISCHARGED", QDateTime(QDate(2026, 5, 9), QTime(8, 0))}});
        const qint64 draft = admission({{"DISPOSITIONID", 6}});
        // Disposition 42 is not among the seeded ids, so this row's DISPOSITION text comes out
        // empty. Only city and zip code are set, and ADRESS keeps a ", " separator for every empty
        // part.
        const qint64 none = admission({{"DISPOSITIONID", 42}, {"ZIPCODE", "4000"}, {"CITY", "CALAMBA"}});
        t->insert("HIS_PHICCF4", {{"HOSPITALRECORDID", posted}, {"CF4POSTED", "Y"}});
        t->insert("HIS_PHICCF4", {{"HOSPITALRECORDID", posted}, {"CF4POSTED", "N"}}); // a later second row is not used
        t->insert("HIS_PHICCF4", {{"HOSPITALRECORDID", draft}});                      // null counts as a draft

        Dataset &list = ds("brw_IpdList");
        // With the status query closed, nothing is classified or counted.
        QVERIFY(list.open());
        QVERIFY(list.locate("ID", none));
        QVERIFY(list.asString("CF4POSTED").isEmpty());
        QCOMPARE(t->dm().posted + t->dm().draft + t->dm().empty, 0);
        list.close();

        QVERIFY(ds("brw_RFA").open());
        QVERIFY(list.open());
        QCOMPARE(t->dm().posted, 1);
        QCOMPARE(t->dm().draft, 1);
        QCOMPARE(t->dm().empty, 1);
        QVERIFY(list.locate("ID", posted));
        QCOMPARE(list.asString("CF4POSTED"), QStringLiteral("Y"));
        QCOMPARE(list.asString("DISPOSITION"), QStringLiteral("TRANSFFERED"));
        // DATE and MEDABSDISCHARGE show the discharge date as MM/dd/yyyy. Without a discharge
        // time, DATE is empty and MEDABSDISCHARGE reads STILL ADMITTED, as the draft row below
        // shows.
        QCOMPARE(list.asString("DATE"), QStringLiteral("05/09/2026"));
        QCOMPARE(list.asString("MEDABSDISCHARGE"), QStringLiteral("05/09/2026"));
        QCOMPARE(list.asString("PATNAME"), QStringLiteral("DELA CRUZ, JUAN SANTOS"));
        QVERIFY(list.locate("ID", draft));
        QCOMPARE(list.asString("CF4POSTED"), QStringLiteral("N"));
        QCOMPARE(list.asString("DISPOSITION"), QStringLiteral("IMPROVED"));
        QCOMPARE(list.asString("MEDABSDISCHARGE"), QStringLiteral("STILL ADMITTED"));
        QVERIFY(list.asString("DATE").isEmpty());
        QVERIFY(list.locate("ID", none));
        QCOMPARE(list.asString("CF4POSTED"), QStringLiteral("E"));
        QVERIFY(list.asString("DISPOSITION").isEmpty());
        QCOMPARE(list.asString("ADRESS"), QStringLiteral(", , CALAMBA, , 4000"));
        QCOMPARE(list.asString("ADMITTED"), QStringLiteral("05/03/2026"));
    }

    // The accreditation number is spread one character per field over ACC1 to ACC9. A
    // five-character number leaves ACC6 to ACC9 empty, and a null number leaves all nine empty.
    // The address joins the upper-cased street, city and province with ", " and keeps the trailing
    // separator when the province is empty.
    void hospitalAddressAndAccreditationDigits_data()
    {
        QTest::addColumn<QVariant>("acc");
        QTest::addColumn<QString>("province");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QStringList>("digits");
        QTest::newRow("five characters") << QVariant("12345") << "LAGUNA" << "1 RIZAL ST, CALAMBA, LAGUNA"
                                         << QStringList{"1", "2", "3", "4", "5", "", "", "", ""};
        QTest::newRow("null number, no province") << QVariant() << "" << "1 RIZAL ST, CALAMBA, "
                                                  << QStringList{"", "", "", "", "", "", "", "", ""};
    }
    void hospitalAddressAndAccreditationDigits()
    {
        QFETCH(QVariant, acc);
        QFETCH(QString, province);
        QFETCH(QString, address);
        QFETCH(QStringList, digits);
        t->insert("SYS_COMPANYLIST", {{"ID", 1}, {"NAME", "HOSPITAL"}, {"NOSTREET", "1 Rizal St"}, {"CITY", "Calamba"},
                                      {"PROVINCE", province}, {"PHICACCREDITATIONNO", acc}});
        Dataset &h = ds("brw_HCI");
        QVERIFY(h.setSlot("WHERE ID = ?", {1}));
        QVERIFY(h.open());
        QCOMPARE(h.asString("ADDRESS"), address);
        for (int i = 0; i < 9; ++i)
            QCOMPARE(h.asString(QStringLiteral("ACC%1").arg(i + 1)), digits[i]);
    }

    // Posts one drug row, then edits it again. DQTY is the quantity followed by the form and
    // "(s)". TOTALCOST puts "Php" before TOTAL with two decimals and a thousands separator,
    // followed by cost, quantity and the upper-cased form in parentheses. With QTY 2.5 and TOTAL
    // 1234.5 this gives "Php 1,234.50 (P2.50 X 2.5 TABLET(S))", so the quantity is printed without
    // padded decimals. TOTALMEDS splits the same text with CRLF and ends it with "*".
    void drugsRecordTexts()
    {
        Dataset &d = ds("tb_Drugs");
        d.close();
        QVERIFY(d.open());
        QVERIFY(d.append());
        QVERIFY(d.setValue("QTY", 10));
        QVERIFY(d.setValue("FORMDESCRIPTION", "Tablet"));
        QVERIFY(d.setValue("COST", 2.5));
        QVERIFY(d.setValue("TOTAL", 25));
        QVERIFY(d.setValue("DOSAGE", "500mg Tablet(s)"));
        QVERIFY(d.setValue("FREQ", "every 8 hours"));
        QVERIFY(d.setValue("ROUTE", "ORAL"));
        QVERIFY(d.post());
        QCOMPARE(d.asString("DQTY"), QStringLiteral("10 Tablet(s)"));
        QCOMPARE(d.asString("TOTALCOST"), QStringLiteral("Php 25.00 (P2.50 X 10 TABLET(S))"));
        QCOMPARE(d.asString("DOSAGEDESC"), QStringLiteral("10 TABLET(S), 500MG TABLET(S), EVERY 8 HOURS, ORAL"));
        QCOMPARE(d.asString("TOTALMEDS"), QStringLiteral("Php 25.00\r\n(P2.50 X 10 TABLET(S))*"));
        QVERIFY(d.edit());
        QVERIFY(d.setValue("QTY", 2.5));
        QVERIFY(d.setValue("TOTAL", 1234.5));
        QVERIFY(d.post());
        QCOMPARE(d.asString("TOTALCOST"), QStringLiteral("Php 1,234.50 (P2.50 X 2.5 TABLET(S))"));
    }

    // qry_RFA is opened empty, so no database row is needed. After a post with OBAPPLICABLE "Y",
    // OBGYN_NAY reads "P"; after a post with "N" it is empty, so the mark is recomputed on each
    // post.
    void obApplicableMark()
    {
        Dataset &rfa = ds("qry_RFA");
        QVERIFY(rfa.openEmpty());
        QVERIFY(rfa.append());
        QVERIFY(rfa.setValue("OBAPPLICABLE", "Y"));
        QVERIFY(rfa.post());
        QCOMPARE(rfa.asString("OBGYN_NAY"), QStringLiteral("P"));
        QVERIFY(rfa.setValue("OBAPPLICABLE", "N"));
        QVERIFY(rfa.post());
        QVERIFY(rfa.asString("OBGYN_NAY").isEmpty());
    }
};

// QTEST_GUILESS_MAIN runs the tests without creating a GUI application. The .moc include supplies
// the meta-object code for a Q_OBJECT class declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCalcRules)
#include "tst_calcrules.moc"
