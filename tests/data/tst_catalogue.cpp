// The data module's catalogue against the schema: every query runs as declared, its WHERE slot is
// where the callers expect it, its fields are those the query returns, and editable queries write
// only columns of their own table.
#include "schema.h"
#include "testdb.h"

#include <QtTest>

using namespace kiv;
using kiv::test::TestDb;

// Registers the two enums with the meta-type system so that QTest data columns can hold them, as
// catalogueEntries_data and calculatedFields_data require.
Q_DECLARE_METATYPE(kiv::DatasetKind)
Q_DECLARE_METATYPE(kiv::FieldType)

namespace {

// Datasets whose slot line, as declared, is the closing ";" rather than an empty line.
const QStringList kSemicolonSlot = {QStringLiteral("brw_userdrugs")};

// Decides whether a writable field can be stored in a schema column. Each column type accepts only
// the listed field types; Char and VarChar also need a positive size no larger than the column
// width. For example, a String of size 40 fits VarChar(50) but not VarChar(30), and a String of
// size 0 fits no VarChar column. BigInt also accepts Integer, Money accepts Float, and DateTime
// accepts Date.
bool fitsColumn(const FieldDef &f, const ColumnDef &c)
{
    switch (c.type) {
    // A text field may be narrower than its column (an editor limit), never wider.
    case ColType::Char: return f.type == FieldType::FixedChar && f.size > 0 && f.size <= c.width;
    case ColType::VarChar: return f.type == FieldType::String && f.size > 0 && f.size <= c.width;
    case ColType::Text: return f.type == FieldType::Memo;
    case ColType::Int: return f.type == FieldType::Integer;
    case ColType::BigInt: return f.type == FieldType::LargeInt || f.type == FieldType::Integer;
    case ColType::Float:
    case ColType::Numeric: return f.type == FieldType::Float;
    case ColType::Money: return f.type == FieldType::Currency || f.type == FieldType::Float;
    case ColType::DateTime: return f.type == FieldType::DateTime || f.type == FieldType::Date;
    case ColType::Blob: return f.type == FieldType::Blob;
    }
    // Reached only for a ColType value the switch does not list, which then never fits.
    return false;
}

} // namespace

// Keeps two catalogues. empty is one real database created in initTestCase and kept for the whole
// test case, not per test, so each test that opens one of its datasets closes it again. declared
// is a DataModule that is never opened and is read only for its definitions.
class TestCatalogue : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> empty; // one fresh, empty database for every open
    DataModule declared;           // the catalogue as declared, never opened

    // Adds one data row per declared dataset that keep accepts, with the row named after the
    // dataset, so a failure names it and new catalogue entries are covered without editing the
    // tests. keep is a plain function pointer, so callers pass capture-less lambdas.
    void addRowPerDataset(bool (*keep)(const Dataset &))
    {
        QTest::addColumn<QString>("name");
        for (const QString &n : declared.datasetNames())
            if (keep(declared.ds(n)))
                QTest::newRow(qPrintable(n)) << n;
    }

private slots:
    void initTestCase() { empty = std::make_unique<TestDb>(); }
    void cleanupTestCase() { empty.reset(); }

    // Fixes the dataset names that callers look up by string. A renamed or removed entry fails
    // here instead of failing at lookup time.
    void everyDatasetOfUsersAdmissionsAndSummaryIsDeclared()
    {
        const QStringList names = {
            "qry_User", "qry_RFA", "brw_IpdList", "brw_User", "brw_ServerDateTime", "brw_RFA", "brw_CompanyInfo",
            "tb_TempID", "brw_ST", "brw_PFList", "brw_user1", "brw_HCI", "brw_Patient", "tb_RFA", "qry_HospRec",
            "qry_RoomRec", "brw_DR", "brw_Physicians", "brw_KIV", "qry_RecordHolder", "qry_PatRec",
            "brw_syscompanylist", "brw_docordersUsers"};
        for (const QString &n : names)
            QVERIFY2(declared.find(n), qPrintable(n));
    }

    // Opening fails when a declared field is missing from the result, so a successful open also
    // proves the field list.
    void everyQueryOpensOnTheSchema_data()
    {
        // Memory datasets have no query to run, so they get no row.
        addRowPerDataset([](const Dataset &d) { return d.kind() != DatasetKind::Memory; });
    }
    // Closes first in case an earlier row left the dataset open, then opens it on the empty
    // database. On failure it prints the error and the generated SQL.
    void everyQueryOpensOnTheSchema()
    {
        QFETCH(QString, name);
        Dataset &d = empty->dm().ds(name);
        d.close();
        const Result r = d.open();
        QVERIFY2(r.ok(), qPrintable(r.message() + QLatin1Char('\n') + d.sqlText()));
        d.close();
    }

    void slotIsTheReservedLine_data()
    {
        addRowPerDataset([](const Dataset &d) { return d.kind() != DatasetKind::Memory; });
    }
    // The slot is the index of the SQL line where setSlot places a filter such as "WHERE D.ID =
    // ?". The index must fall inside the SQL lines, and that line must be empty, or ";" for the
    // names in kSemicolonSlot. A negative slot means the query has no such line.
    void slotIsTheReservedLine()
    {
        QFETCH(QString, name);
        const Dataset &d = declared.ds(name);
        QVERIFY(!d.sql().isEmpty());
        if (d.slot() < 0)
            return; // opened as declared, never filtered
        QVERIFY2(d.slot() < d.sql().size(), qPrintable(d.sqlText()));
        const QString line = d.sql().at(d.slot());
        if (kSemicolonSlot.contains(name))
            QCOMPARE(line, QStringLiteral(";"));
        else
            QVERIFY2(line.isEmpty(), qPrintable(line));
    }

    // Fixes the exact shape of selected entries: kind, slot index, number of SQL lines, number of
    // empty lines, and the update table. For example, brw_IpdList has six lines, three of them
    // empty, with the slot at index 3. Memory datasets report slot -1 and no lines. The update
    // table is compared only for Editable rows, so the Browse and Memory rows' value in that
    // column is not checked.
    void catalogueEntries_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<DatasetKind>("kind");
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("emptyLines");
        QTest::addColumn<QString>("updateTable");
        const auto E = DatasetKind::Editable, B = DatasetKind::Browse, M = DatasetKind::Memory;
        QTest::newRow("qry_User") << "qry_User" << E << 2 << 4 << 1 << "USERADMIN";
        QTest::newRow("qry_RFA") << "qry_RFA" << E << 2 << 4 << 1 << "HIS_PHICCF4";
        QTest::newRow("qry_RecordHolder") << "qry_RecordHolder" << E << 2 << 4 << 1 << "HIS_PHICCF4";
        QTest::newRow("qry_HospRec") << "qry_HospRec" << E << 3 << 5 << 1 << "HIS_HOSPITALRECORD";
        QTest::newRow("qry_PatRec") << "qry_PatRec" << E << 2 << 4 << 1 << "HIS_HOSPITALRECORD";
        QTest::newRow("brw_IpdList") << "brw_IpdList" << B << 3 << 6 << 3 << "";
        QTest::newRow("brw_Patient") << "brw_Patient" << B << 5 << 7 << 1 << "";
        QTest::newRow("brw_RFA") << "brw_RFA" << B << 3 << 5 << 1 << "";
        QTest::newRow("brw_User") << "brw_User" << B << 3 << 5 << 1 << "";
        QTest::newRow("qry_RoomRec") << "qry_RoomRec" << B << 3 << 5 << 1 << "";
        QTest::newRow("brw_ServerDateTime") << "brw_ServerDateTime" << B << 2 << 4 << 1 << "";
        QTest::newRow("brw_ST") << "brw_ST" << B << 2 << 4 << 1 << "";
        QTest::newRow("brw_HCI") << "brw_HCI" << B << 2 << 4 << 1 << "";
        QTest::newRow("brw_KIV") << "brw_KIV" << B << 2 << 4 << 1 << "";
        QTest::newRow("brw_PFList") << "brw_PFList" << B << 2 << 4 << 1 << "";
        QTest::newRow("tb_TempID") << "tb_TempID" << M << -1 << 0 << 0 << "";
        QTest::newRow("tb_RFA") << "tb_RFA" << M << -1 << 0 << 0 << "";
    }
    void catalogueEntries()
    {
        QFETCH(QString, name);
        QFETCH(DatasetKind, kind);
        QFETCH(int, slot);
        QFETCH(int, lines);
        QFETCH(int, emptyLines);
        QFETCH(QString, updateTable);
        const Dataset &d = declared.ds(name);
        QCOMPARE(d.kind(), kind);
        QCOMPARE(d.slot(), slot);
        QCOMPARE(d.sql().size(), lines);
        // Counting a null QString also matches empty lines, because QString treats null and empty
        // strings as equal.
        QCOMPARE(int(d.sql().count(QString())), emptyLines);
        if (kind == DatasetKind::Editable)
            QCOMPARE(d.updateTable(), updateTable);
    }

    // Each row names a calculated field with its expected type and size. Boolean and Integer
    // fields are declared with size 0.
    void calculatedFields_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("field");
        QTest::addColumn<FieldType>("type");
        QTest::addColumn<int>("size");
        const auto S = FieldType::String, I = FieldType::Integer;
        QTest::newRow("doctor") << "qry_User" << "ISDOCTOR" << FieldType::Boolean << 0;
        QTest::newRow("patient name") << "brw_IpdList" << "PATNAME" << S << 100;
        QTest::newRow("list address") << "brw_IpdList" << "ADRESS" << S << 255;
        QTest::newRow("list status") << "brw_IpdList" << "CF4POSTED" << S << 1;
        QTest::newRow("list disposition") << "brw_IpdList" << "DISPOSITION" << S << 55;
        QTest::newRow("discharge text") << "brw_IpdList" << "MEDABSDISCHARGE" << S << 50;
        QTest::newRow("middle initial") << "brw_Patient" << "MI" << S << 2;
        QTest::newRow("admission pm") << "brw_Patient" << "ADMTIMEPM" << S << 10;
        QTest::newRow("transferred mark") << "brw_Patient" << "TRANSFERRED" << S << 1;
        QTest::newRow("year digit") << "brw_Patient" << "ADMY4" << I << 0;
        QTest::newRow("minute digit") << "brw_Patient" << "DISMIN2" << I << 0;
        QTest::newRow("patient address") << "qry_HospRec" << "ADDRESS" << S << 100;
        QTest::newRow("gender") << "qry_HospRec" << "GENDER" << S << 20;
        QTest::newRow("hospital address") << "brw_HCI" << "ADDRESS" << S << 100;
        QTest::newRow("accreditation digit") << "brw_HCI" << "ACC9" << S << 1;
        QTest::newRow("not applicable mark") << "qry_RFA" << "OBGYN_NAY" << S << 1;
    }
    // Fails with the field's name if the field is missing, then checks that it is flagged as
    // calculated and has the expected type and size.
    void calculatedFields()
    {
        QFETCH(QString, name);
        QFETCH(QString, field);
        QFETCH(FieldType, type);
        QFETCH(int, size);
        const FieldDef *f = declared.ds(name).field(field);
        QVERIFY2(f, qPrintable(field));
        QVERIFY(f->calculated);
        QCOMPARE(f->type, type);
        QCOMPARE(f->size, size);
    }

    // What an editable query writes back must be a column of its table with the same type and
    // width: joined and aliased columns are read-only.
    void editableQueriesWriteOnlyTheirTable_data()
    {
        // Only Editable datasets write back to a table, so only they get a row.
        addRowPerDataset([](const Dataset &d) { return d.kind() == DatasetKind::Editable; });
    }
    // The update table must exist in Schema and contain the key field as a column. If that column
    // is an identity, the dataset must declare the key read-only. Every other field that is
    // neither calculated nor read-only must be a column of that table and pass fitsColumn, so a
    // writable joined or aliased field fails with its name.
    void editableQueriesWriteOnlyTheirTable()
    {
        QFETCH(QString, name);
        const Dataset &d = declared.ds(name);
        const TableDef *table = Schema::table(d.updateTable());
        QVERIFY2(table, qPrintable(d.updateTable()));
        const FieldDef *key = d.field(d.keyField());
        const ColumnDef *keyColumn = table->column(d.keyField());
        QVERIFY2(key && keyColumn, qPrintable(d.keyField()));
        if (keyColumn->identity)
            QVERIFY2(key->readOnly, "a database-assigned key is never written");
        for (const FieldDef &f : d.fields()) {
            if (f.calculated || f.readOnly)
                continue;
            const ColumnDef *c = table->column(f.name);
            QVERIFY2(c, qPrintable(f.name + QStringLiteral(" is not a column of ") + table->name));
            QVERIFY2(fitsColumn(f, *c), qPrintable(f.name));
        }
    }

    // The print dataset tb_RFA must hold every one-character Char column of HIS_PHICCF4 as a field
    // that accepts "P". The list is built from the schema, and the check for more than 100 entries
    // keeps an empty list from letting the loop pass without testing anything. The listed text and
    // number fields are also checked for width and type, and RECORDHOLDERID must not be a field.
    void printCopyHoldsEveryMarkAndText()
    {
        Dataset &print = empty->dm().ds("tb_RFA");
        const TableDef *cf4 = Schema::table("HIS_PHICCF4");
        QStringList marks;
        for (const ColumnDef &c : cf4->columns)
            if (c.type == ColType::Char && c.width == 1)
                marks << c.name;
        QVERIFY(marks.size() > 100);
        QCOMPARE(print.field("HISTORYOFPRESENTILLNESS")->size, 255);
        QCOMPARE(print.field("OBGYNHISTORY")->size, 255);
        QCOMPARE(print.field("HEENOTH")->type, FieldType::String);
        QCOMPARE(print.field("NEUROOTHERS")->size, 100);
        QCOMPARE(print.field("GENALTEREDSENSORIUMTXT")->size, 100);
        QCOMPARE(print.field("VITALBP")->type, FieldType::String);
        QCOMPARE(print.field("PAIN_SITE")->size, 100);
        QCOMPARE(print.field("CREATEDDATETIME")->type, FieldType::DateTime);
        for (const char *n : {"HEIGHT", "WEIGHT", "SATURATION"})
            QCOMPARE(print.field(n)->type, FieldType::Float);
        QVERIFY(!print.field("RECORDHOLDERID"));

        print.close();
        QVERIFY(print.open());
        QVERIFY(print.append());
        for (const QString &m : marks)
            QVERIFY2(print.setValue(m, "P"), qPrintable(m));
        // A 100-character value must be accepted by HEENOTH.
        QVERIFY(print.setValue("HEENOTH", QString(100, QLatin1Char('x'))));
        // Written as "Saturation" and read back as "SATURATION", so the test expects field names
        // to match regardless of case.
        QVERIFY(print.setValue("Saturation", 97.5));
        QVERIFY(print.post());
        QCOMPARE(print.asString("CVSMURMUR"), QStringLiteral("P"));
        QCOMPARE(print.asFloat("SATURATION"), 97.5);
        print.close();
    }

    // Joined and aliased columns arrive under their field names, with rows from real fixtures.
    void joinedColumnsCarryTheirValues()
    {
        // Uses its own TestDb rather than the shared empty one, so these fixtures never reach
        // other tests.
        TestDb t;
        QVERIFY(t.exec("INSERT INTO HIS_DISPOSITION (ID, NAME) VALUES (6, 'IMPROVED')"));
        QVERIFY(t.exec("INSERT INTO HIS_PHICCASELIST (ID, ICDCODE) VALUES (1, 'A09'), (2, 'J18.9')"));
        QVERIFY(t.exec("INSERT INTO HIS_ROOMLIST (ID, NAME) VALUES (1, 'WARD 1'), (2, 'PRIVATE 3')"));
        // The admission points to disposition 6 and to two case-list rows, which is where
        // brw_Patient's joins take DISPOSITION, ICDCODE1 and ICDCODE2 from.
        const qint64 hosp = t.insert("HIS_HOSPITALRECORD",
                                     {{"LASTNAME", "DELA CRUZ"}, {"FIRSTNAME", "JUAN"}, {"AGE", "45"}, {"SEX", "MALE"},
                                      {"DISPOSITIONID", 6}, {"PHICCLASSID", 1}, {"PHICCLASSID2", 2}, {"CANCELLED", "N"},
                                      {"CHIEFCOMPLAINT", "FEVER"}});
        // Two room records exist for one admission; qry_RoomRec must return both, with the room
        // inserted later as the current row.
        t.insert("HIS_ROOMRECORD", {{"ROOMLISTID", 1}, {"HOSPITALRECORDID", hosp}});
        t.insert("HIS_ROOMRECORD", {{"ROOMLISTID", 2}, {"HOSPITALRECORDID", hosp}});
        // Two identical fee rows for the same physician. brw_PFList expects a single row for the
        // admission, while brw_User, joined through PFID, returns one row per fee record.
        t.insert("HIS_PFRECORD", {{"PHYSICIANSLISTID", 4}, {"DRNAME", "DR. SANTOS"}, {"JOBTITLEID", 2},
                                  {"HOSPITALRECORDID", hosp}});
        t.insert("HIS_PFRECORD", {{"PHYSICIANSLISTID", 4}, {"DRNAME", "DR. SANTOS"}, {"JOBTITLEID", 2},
                                  {"HOSPITALRECORDID", hosp}});
        t.insert("USERADMIN", {{"LOGINNAME", "santos"}, {"NAME", "DR. SANTOS"}, {"PFID", 4}, {"CANCELLED", "N"}});
        t.insert("HIS_PHICCF4", {{"HOSPITALRECORDID", hosp}, {"CF4POSTED", "Y"}});
        DataModule &dm = t.dm();

        Dataset &patient = dm.ds("brw_Patient");
        QVERIFY(patient.setSlot("WHERE D.ID = ?", {hosp}));
        QVERIFY(patient.open());
        QCOMPARE(patient.recordCount(), 1);
        QCOMPARE(patient.asLargeInt("ID"), hosp);
        QCOMPARE(patient.asString("AGEYY"), QStringLiteral("45"));
        QCOMPARE(patient.asString("ICDCODE1"), QStringLiteral("A09"));
        QCOMPARE(patient.asString("ICDCODE2"), QStringLiteral("J18.9"));
        QCOMPARE(patient.asString("DISPOSITION"), QStringLiteral("IMPROVED"));

        Dataset &rooms = dm.ds("qry_RoomRec");
        QVERIFY(rooms.setSlot("WHERE HIS_ROOMRECORD.HOSPITALRECORDID = ?", {hosp}));
        QVERIFY(rooms.open());
        QCOMPARE(rooms.recordCount(), 2);
        QCOMPARE(rooms.asString("ROOM"), QStringLiteral("PRIVATE 3")); // latest room first

        Dataset &pf = dm.ds("brw_PFList");
        QVERIFY(pf.setSlot("WHERE HOSPITALRECORDID = ?", {hosp}));
        QVERIFY(pf.open());
        QCOMPARE(pf.recordCount(), 1);
        QCOMPARE(pf.asInt("PHYSICIANSLISTID"), 4);

        Dataset &user = dm.ds("brw_User");
        QVERIFY(user.setSlot("where USERADMIN.LOGINNAME = ? and USERADMIN.Cancelled = 'N'", {"santos"}));
        QVERIFY(user.open());
        QCOMPARE(user.recordCount(), 2); // one row per fee record of the physician
        QCOMPARE(user.asInt("JOBTITLEID"), 2);

        Dataset &status = dm.ds("brw_RFA");
        QVERIFY(status.setSlot("WHERE HOSP.ID = ?", {hosp}));
        QVERIFY(status.open());
        QCOMPARE(status.recordCount(), 1);
        // The key is compared as an int, which holds for the small ids this fixture produces.
        QCOMPARE(status.asInt("HOSPITALRECORDID"), int(hosp));
        QCOMPARE(status.asString("CF4POSTED"), QStringLiteral("Y"));

        Dataset &hospRec = dm.ds("qry_HospRec");
        QVERIFY(hospRec.setSlot("WHERE H.ID = ? AND H.CANCELLED = 'N'", {hosp}));
        QVERIFY(hospRec.open());
        QCOMPARE(hospRec.asString("DISPOSITION"), QStringLiteral("IMPROVED"));
        QCOMPARE(hospRec.asString("CHIEFCOMPLAINT"), QStringLiteral("FEVER"));
    }

    // The editable queries over joins and over SELECT * write back to their own table, and a
    // column that nobody edits keeps its value.
    void editableQueriesWriteBack()
    {
        // A fresh TestDb with one disposition, one admission and one summary row; the summary's
        // OTHERS and CHILLS values are later checked to be unchanged.
        TestDb t;
        QVERIFY(t.exec("INSERT INTO HIS_DISPOSITION (ID, NAME) VALUES (1, 'DISCHARGE')"));
        const qint64 hosp = t.insert("HIS_HOSPITALRECORD", {{"LASTNAME", "REYES"}, {"DISPOSITIONID", 1},
                                                            {"CANCELLED", "N"}});
        const qint64 cf4 = t.insert("HIS_PHICCF4", {{"HOSPITALRECORDID", hosp}, {"CHILLS", "Y"}, {"OTHERS", "kept"}});
        DataModule &dm = t.dm();

        Dataset &hospRec = dm.ds("qry_HospRec");
        QVERIFY(hospRec.setSlot("WHERE H.ID = ?", {hosp}));
        QVERIFY(hospRec.open());
        QVERIFY(hospRec.edit());
        QVERIFY(hospRec.setValue("CHIEFCOMPLAINT", "COUGH FOR 3 DAYS"));
        QVERIFY(hospRec.post());
        // post only updates the dataset's buffer. The value reaches HIS_HOSPITALRECORD through
        // applyUpdates, which is why the scalar query runs afterwards. trimmed makes the
        // comparison ignore any trailing padding the column adds.
        const Result applied = hospRec.applyUpdates();
        QVERIFY2(applied.ok(), qPrintable(applied.message()));
        QCOMPARE(t.scalar("SELECT CHIEFCOMPLAINT FROM HIS_HOSPITALRECORD WHERE ID = ?", {hosp}).toString().trimmed(),
                 QStringLiteral("COUGH FOR 3 DAYS"));

        Dataset &rfa = dm.ds("qry_RFA");
        QVERIFY(rfa.setSlot("WHERE ID = ?", {cf4}));
        QVERIFY(rfa.open());
        QVERIFY(rfa.edit());
        QVERIFY(rfa.setValue("CVSEN", "Y"));
        QVERIFY(rfa.setValue("HEENOTH", "conjunctival pallor"));
        // applyUpdates is called here without a post, and the test expects the pending edit to be
        // written anyway.
        QVERIFY(rfa.applyUpdates());
        QCOMPARE(t.scalar("SELECT CVSEN FROM HIS_PHICCF4 WHERE ID = ?", {cf4}).toString(), QStringLiteral("Y"));
        // CHILLS and OTHERS were not edited through the dataset, and both must still hold their
        // inserted values after the write.
        QCOMPARE(t.scalar("SELECT CHILLS FROM HIS_PHICCF4 WHERE ID = ?", {cf4}).toString(), QStringLiteral("Y"));
        QCOMPARE(t.scalar("SELECT OTHERS FROM HIS_PHICCF4 WHERE ID = ?", {cf4}).toString(), QStringLiteral("kept"));

        // A new summary through the empty-open gets its key from the database.
        rfa.close();
        // openEmpty with a filter that matches no row gives an empty editable set to append to. ID
        // is never set, and after applyUpdates it must hold a database-assigned value greater than
        // the earlier summary's id.
        QVERIFY(rfa.openEmpty(QStringLiteral("WHERE ID = '0'")));
        QVERIFY(rfa.append());
        QVERIFY(rfa.setValue("HOSPITALRECORDID", double(hosp)));
        QVERIFY(rfa.setValue("OBAPPLICABLE", "Y"));
        QVERIFY(rfa.applyUpdates());
        QVERIFY(rfa.asLargeInt("ID") > cf4);

        Dataset &holder = dm.ds("qry_RecordHolder");
        QVERIFY(holder.setSlot("WHERE HOSPITALRECORDID = ?", {hosp}));
        QVERIFY(holder.open());
        // By now the admission has two summary rows: the one inserted above and the one just
        // appended. edit acts on the current row, so the written value is read back through that
        // row's ID.
        QCOMPARE(holder.recordCount(), 2);
        QVERIFY(holder.edit());
        QVERIFY(holder.setValue("RECORDHOLDERNAME", "DR. SANTOS"));
        QVERIFY(holder.setValue("RECORDHOLDERIP", "192.168.10.25"));
        QVERIFY(holder.applyUpdates());
        QCOMPARE(t.scalar("SELECT RECORDHOLDERIP FROM HIS_PHICCF4 WHERE ID = ?", {holder.asLargeInt("ID")}).toString(),
                 QStringLiteral("192.168.10.25"));

        // qry_PatRec writes the posting flag and CF4POSTEDBY back to HIS_HOSPITALRECORD, not to
        // the summary table, and CF4POSTEDBY is read back from there.
        Dataset &posting = dm.ds("qry_PatRec");
        QVERIFY(posting.setSlot("WHERE ID = ?", {hosp}));
        QVERIFY(posting.open());
        QVERIFY(posting.edit());
        QVERIFY(posting.setValue("CF4POSTED", "Y"));
        QVERIFY(posting.setValue("CF4POSTEDBY", 3));
        QVERIFY(posting.applyUpdates());
        QCOMPARE(t.scalar("SELECT CF4POSTEDBY FROM HIS_HOSPITALRECORD WHERE ID = ?", {hosp}).toInt(), 3);
    }
};

// Runs the tests without a GUI application; the .moc include supplies the meta-object code for the
// Q_OBJECT class declared in this file.
QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
