// Companion documents, orders, the drugs record, pharmacy and library: their tables on the embedded
// database and their catalogued datasets.
#include "schema.h"
#include "testdb.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace kiv;
using kiv::test::TestDb;

namespace {

// Returns the table's column names upper-cased, in the order the driver reports them. If the query
// fails it returns an empty list, so a missing table fails the comparison against any non-empty
// expected list.
QStringList tableColumns(TestDb &t, const QString &table)
{
    QStringList out;
    // The columns of a query of the table: what every driver reports alike.
    QSqlQuery q(t.db().handle());
    // The condition 1 = 0 returns no rows, so only the record shape of the result is read. The
    // table name is put into the SQL text as-is by arg.
    if (!q.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table)))
        return out;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        out << rec.fieldName(i).toUpper();
    return out;
}

QString declaredType(TestDb &t, const QString &table, const QString &column)
{
    QSqlQuery q(t.db().handle());
    if (q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
        while (q.next())
            if (q.value(1).toString().compare(column, Qt::CaseInsensitive) == 0)
                return q.value(2).toString().toUpper();
    return {};
}

} // namespace

// Each test function and each data row runs against a fresh TestDb, so rows inserted by one test
// never reach another.
class TestDocuments : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> t;

private slots:
    // QtTest calls init before every test function and data row, and cleanup after it, which
    // destroys the database together with everything written to it.
    void init() { t = std::make_unique<TestDb>(); }
    void cleanup() { t.reset(); }

    // ------------------------------------------------------------------ tables

    void tableIsCreatedWithEveryColumn_data()
    {
        // Each row is named by its table, so a failure names the table whose definition and
        // created columns differ.
        QTest::addColumn<QString>("table");
        for (const char *n :
             {"HIS_PHICDISCHARGESUMMARY", "HIS_PHICOB", "HIS_PHICMEDABSTRACT", "HIS_PHICPCR", "HIS_PHICCF3",
              "HIS_REFFERALLETTER", "HIS_REFFERALFORM", "HIS_ICDRECORD", "HIS_ICDCODE", "HIS_DOCTORSORDER", "HIS_PHICDRUGS",
              "HIS_SALES", "HIS_SALESDETAIL", "HIS_SALESRETURN", "HIS_SALESRETURNDETAIL", "INV_INVENTORY", "INV_DESCRIPTION",
              "INV_GENERIC", "INV_ITEMUNIT", "INV_ROUTE", "INV_FREQUENCY", "LIB_MEDICINE", "LIB_GENERIC", "LIB_SALT",
              "LIB_STRENGTH", "LIB_FORM", "LIB_UNIT", "LIB_PACKAGE"})
            QTest::newRow(n) << QString::fromLatin1(n);
    }
    // Checks that the schema knows the table and gives it a non-empty note. The created table must
    // report exactly the declared columns, and no declared name may repeat.
    void tableIsCreatedWithEveryColumn()
    {
        QFETCH(QString, table);
        const TableDef *def = Schema::table(table);
        QVERIFY2(def, "not in the schema");
        QVERIFY(!def->note.isEmpty());
        QStringList expected;
        for (const ColumnDef &c : def->columns)
            expected << c.name;
        // QStringList comparison is element by element, so a column out of declared order fails
        // just as a missing or extra one does.
        QCOMPARE(tableColumns(*t, table), expected);
        // removeDuplicates returns how many entries it dropped, so zero means every declared name
        // is unique. This runs after the comparison, so a name declared twice and created twice is
        // still caught here.
        QCOMPARE(expected.removeDuplicates(), qsizetype(0));
    }

    // Columns whose type or width the forms and checks depend on.
    void columnTypes_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("type");
        auto row = [](const char *tb, const char *c, const char *ty) {
            // Rows are named TABLE.COLUMN, for example HIS_PHICCF3.TEMP_2, so a failing case names
            // the exact column.
            QTest::addRow("%s.%s", tb, c) << QString::fromLatin1(tb) << QString::fromLatin1(c) << QString::fromLatin1(ty);
        };
        row("HIS_PHICCF3", "TEMP_2", "CHAR(1)");
        row("HIS_PHICCF3", "TEMP_12", "CHAR(1)");
        row("HIS_PHICCF3", "MEDRISK_K", "CHAR(1)");
        row("HIS_PHICCF3", "OB_I", "CHAR(1)");
        row("HIS_PHICCF3", "DOV_12", "DATETIME");
        row("HIS_PHICCF3", "BP_12", "VARCHAR(100)");
        row("HIS_PHICCF3", "SCHEDOFFOLLOWUP_REMARKS", "VARCHAR(500)");
        row("HIS_PHICOB", "COMPLICATIONS5", "VARCHAR(100)");
        row("HIS_PHICOB", "AOG5", "VARCHAR(20)");
        row("HIS_PHICOB", "YEAR3", "INTEGER");
        row("HIS_PHICPCR", "HOSPRECID", "REAL");
        row("HIS_PHICDISCHARGESUMMARY", "BRIEFCLINICALHISTORY", "VARCHAR(2000)");
        row("HIS_REFFERALLETTER", "SEX", "CHAR(10)");
        row("HIS_ICDRECORD", "CODE", "CHAR(30)");
        row("HIS_ICDRECORD", "DESCRIPTION", "CHAR(255)");
        row("HIS_DOCTORSORDER", "DOCTORSORDER", "VARCHAR(2000)");
        row("HIS_DOCTORSORDER", "UPDATEDATETIME", "DATETIME");
        row("HIS_PHICDRUGS", "DOSSAGE", "VARCHAR(30)");
        row("HIS_PHICDRUGS", "GENERIC", "VARCHAR(500)");
        row("INV_GENERIC", "NAME", "CHAR(60)");
        row("INV_DESCRIPTION", "DESCRIPTION", "CHAR(100)");
        row("HIS_SALESDETAIL", "FREQ", "CHAR(50)");
        row("LIB_UNIT", "UNITCODE", "INTEGER");
        row("INV_FREQUENCY", "NAME", "VARCHAR(100)");
    }
    // The declared type text is compared verbatim, width included, so CHAR(1) and CHAR(10) count
    // as different even though SQLite stores both as text.
    void columnTypes()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, type);
        if (t->onServer())
            QSKIP("the declared types of the embedded database; a server's come from the same definitions");
        QCOMPARE(declaredType(*t, table, column), type);
    }

    // The admission look-ups of a large database go through an index.
    void lookupsUseAnIndex_data()
    {
        QTest::addColumn<QString>("sql");
        // Each query filters on the single admission, header or code key that is looked up. The
        // SQL text itself is the row name.
        for (const char *s : {"SELECT * FROM HIS_PHICDRUGS WHERE HOSPID = 5",
                              "SELECT * FROM HIS_DOCTORSORDER WHERE HOSPITALRECNO = 5 AND CANCELLED = 'N'",
                              "SELECT * FROM HIS_PHICCF3 WHERE HOSPRECID = 5",
                              "SELECT * FROM HIS_REFFERALFORM WHERE HOSPRECID = 5",
                              "SELECT * FROM HIS_ICDRECORD WHERE HOSPITALRECORDID = 5",
                              "SELECT * FROM HIS_SALES WHERE REFID = 5",
                              "SELECT * FROM HIS_SALESDETAIL WHERE HEADERID = 5",
                              "SELECT * FROM HIS_SALESRETURN WHERE REFID = 5",
                              "SELECT * FROM HIS_SALESRETURNDETAIL WHERE HEADERID = 5",
                              "SELECT * FROM LIB_MEDICINE WHERE DRUGCODE = 'X'"})
            QTest::newRow(s) << QString::fromLatin1(s);
    }
    // Runs the query under EXPLAIN QUERY PLAN and passes if any plan line mentions USING INDEX.
    // The whole plan becomes the failure message, so a full table scan shows up in the output.
    void lookupsUseAnIndex()
    {
        QFETCH(QString, sql);
        if (t->onServer())
            QSKIP("the plan read here is SQLite's; a server keeps its own indexes");
        QSqlQuery q(t->db().handle());
        QVERIFY(q.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + sql));
        QString plan;
        while (q.next())
            plan += q.value(3).toString() + QLatin1Char('\n');
        QVERIFY2(plan.contains(QLatin1String("USING INDEX")), qPrintable(plan));
    }

    // ------------------------------------------------------------------ catalogue

    void catalogueEntry_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("updateTable");
        QTest::addColumn<QStringList>("calc");
        // Kinds are stored as int because the data column is declared int; catalogueEntry casts
        // the dataset's kind back to int to compare.
        const int E = int(DatasetKind::Editable), B = int(DatasetKind::Browse), M = int(DatasetKind::Memory);
        // Table and calc default to empty, so a Browse or Memory row expects no update table and
        // no calculated fields. A slot of -1 skips the SQL slot check in catalogueEntry.
        auto row = [](const char *n, int k, int s, const char *table = "", const QStringList &calc = {}) {
            QTest::newRow(n) << QString::fromLatin1(n) << k << s << QString::fromLatin1(table) << calc;
        };
        row("qry_DocOrder", E, 2, "HIS_DOCTORSORDER");
        row("qry_Drugs", E, 2, "HIS_PHICDRUGS");
        row("brw_Drugs", B, 2);
        row("brw_Items", B, 13);
        row("brw_Unit", B, 2);
        row("brw_Frequency", B, 2);
        row("brw_Route", B, 2);
        row("brw_Generic", B, 2);
        row("brw_DocOrder", B, 2, "", {"ORDEREDON"});
        row("tb_Drugs", M, -1, "", {"DQTY", "TOTALCOST", "DOSAGEDESC", "TOTALMEDS"});
        row("tb_Meds", M, -1);
        row("tb_DocOrders", M, -1);
        row("tb_Meds2", M, -1);
        row("brw_DrugCode", B, -1);
        row("qry_DisSum", E, 2, "HIS_PHICDISCHARGESUMMARY", {"CREATEDBYNAME"});
        row("qry_OB", E, 2, "HIS_PHICOB");
        row("qry_MedAbs", E, 2, "HIS_PHICMEDABSTRACT", {"DATE"});
        row("tb_MedAbs", M, -1);
        row("qry_PCR", E, 2, "HIS_PHICPCR", {"CREATEDBYNAME"});
        row("qry_CF3", E, 2, "HIS_PHICCF3");
        row("tb_CF3", M, -1);
        row("tb_DocOrdersCont", M, -1);
        row("tb_OrderType", M, -1);
        row("brw_Form", B, 2);
        row("brw_Strength", B, 2);
        row("brw_Package", B, 2);
        row("brw_Salt", B, 2);
        row("brw_Medicine", B, 2);
        row("qry_Medicine", E, 2, "LIB_MEDICINE");
        row("brw_MaxCode", B, 2);
        row("brw_NoGeneric", B, 8);
        row("qry_Freq", E, 2, "INV_FREQUENCY");
        row("qry_Route", E, 2, "INV_ROUTE");
        row("brw_Cost", B, 2);
        row("brw_ReturnItems", B, 6);
        row("brw_RetNoGeneric", B, 5);
        row("brw_Charges", B, 5);
        row("brw_Return", B, 5);
        row("tb_Charges", M, -1);
        row("qry_refLetter", E, 2, "HIS_REFFERALLETTER");
        row("qry_refForm", E, 2, "HIS_REFFERALFORM");
        row("brw_icdcode", B, 2);
        row("brw_docorders", B, 2);
        row("brw_refLetter", B, 2);
        row("brw_refForm", B, 2);
        row("tb_gender", M, -1);
        row("qry_icdrecord", E, 2, "HIS_ICDRECORD");
        row("tb_icdcode", M, -1);
        row("brw_userdrugs", B, 3);
        row("brw_drugs_datelastgenerated", B, 2);
        row("brw_phicdrugs", B, 2);
    }
    // Kind, slot, update table and calculated fields as catalogued; every query opens on the fresh
    // schema with its SQL as declared (all declared fields found in the result).
    void catalogueEntry()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(int, slot);
        QFETCH(QString, updateTable);
        QFETCH(QStringList, calc);
        // find returns null for an unknown name, and that is checked before any member is read.
        Dataset *d = t->dm().find(name);
        QVERIFY2(d, "not in the catalogue");
        QCOMPARE(int(d->kind()), kind);
        QCOMPARE(d->slot(), slot);
        QCOMPARE(d->updateTable(), updateTable);
        // Only the medicine print rows are open from the start.
        QCOMPARE(d->isOpen(), name == QLatin1String("tb_Meds"));
        // When a slot is given, it must index an existing SQL part, and that part must start
        // empty, which is where the tests below put their WHERE clauses with setSlot.
        // brw_userdrugs is the one dataset whose slot part holds a single semicolon.
        if (slot >= 0) {
            QVERIFY(slot < d->sql().size());
            QCOMPARE(d->sql().at(slot), name == QLatin1String("brw_userdrugs") ? QStringLiteral(";") : QString());
        }
        // Calculated fields are gathered in declaration order and compared with calc, so both
        // their order and their count must match.
        QStringList flagged;
        for (const FieldDef &f : d->fields()) {
            if (f.calculated)
                flagged << f.name;
            // For an editable dataset with an update table, every stored field must be a column of
            // that table, and a failure names the field. Calculated fields are exempt from this
            // check.
            if (d->kind() == DatasetKind::Editable && !f.calculated)
                QVERIFY2(updateTable.isEmpty() || Schema::column(updateTable, f.name), qPrintable(f.name));
        }
        QCOMPARE(flagged, calc);
        // Memory datasets have no query and are not opened; every other dataset is opened and must
        // report success.
        if (d->kind() != DatasetKind::Memory) {
            const Result r = d->open();
            QVERIFY2(r.ok(), qPrintable(r.message()));
        }
    }

    void memoryTablesHaveTheirFields_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fields");
        // Fields are given as one space-separated string, split on single spaces, so the order and
        // count must match the dataset's declaration exactly. For example, tb_OrderType expects
        // ORDER then TYPE and nothing else.
        QTest::newRow("tb_Drugs") << "tb_Drugs"
                                  << "ID REFID INVID NOGENERIC DRUGCODE DRUGDESCRIPTION GENERICDESCRIPTION STRENGTHDESCRIPTION "
                                     "UNITDESCRIPTION FORMDESCRIPTION PACKAGEDESCRIPTION QTY COST TOTAL DOSAGE FREQ ROUTE FREQID "
                                     "ROUTEID ISMANUAL DATEGENERATED GENERATEDBY DQTY TOTALCOST DOSAGEDESC TOTALMEDS";
        QTest::newRow("tb_Charges") << "tb_Charges" << "ID SALESDATE DESCRIPTION QTY PRICE AMOUNT ITEMID ORDER";
        QTest::newRow("tb_OrderType") << "tb_OrderType" << "ORDER TYPE";
        QTest::newRow("tb_Meds") << "tb_Meds" << "TOTAL GENERIC MEDICINE COST TOTALCOST";
        QTest::newRow("tb_Meds2") << "tb_Meds2" << "GENERIC MEDICINE COST";
        QTest::newRow("tb_DocOrders") << "tb_DocOrders" << "DESCRIPTION DATETIME";
        QTest::newRow("tb_DocOrdersCont") << "tb_DocOrdersCont" << "DESCRIPTION DATETIME";
        QTest::newRow("tb_MedAbs") << "tb_MedAbs" << "TITLE CONTENT";
        QTest::newRow("tb_gender") << "tb_gender" << "ID SEX";
    }
    void memoryTablesHaveTheirFields()
    {
        QFETCH(QString, name);
        QFETCH(QString, fields);
        QStringList names;
        for (const FieldDef &f : t->dm().ds(name).fields())
            names << f.name;
        QCOMPARE(names, fields.split(QLatin1Char(' ')));
    }

    // The CF3 print record: 40 date digits, 31 marks, 33 visit-date parts and the two delivery times.
    void cf3PrintRecordFields()
    {
        const Dataset &d = t->dm().ds("tb_CF3");
        // The four groups add up to 106 fields, and the count must be exact.
        QCOMPARE(d.fields().size(), 40 + 31 + 33 + 2);
        // A missing field yields -1, so a misspelt name fails the comparison instead of
        // dereferencing a null field.
        auto width = [&d](const char *f) { return d.field(QString::fromLatin1(f)) ? d.field(QString::fromLatin1(f))->size : -1; };
        // Samples of the one-character boxes, from each digit and mark group, expected to have
        // width 1.
        for (const char *f : {"IPCM1", "IPCY4", "LMPD2", "EDODY1", "DATEDELM2", "SCHEDY4", "VITAL_B", "OB_I", "MED_K",
                              "ORIENT_NO", "SCHEDULE"})
            QCOMPARE(width(f), 1);
        // Samples of the visit-date parts and the two delivery times, expected to have width 10.
        for (const char *f : {"DOV2M", "DOV7D", "DOV12Y", "DATEDELTIMEAM", "DATEDELTIMEPM"})
            QCOMPARE(width(f), 10);
    }

    // Widths declared for the editors refuse what the column cannot hold, naming the field.
    void overlongValueIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("width");
        QTest::newRow("CF3 temperature") << "qry_CF3" << "TEMP_2" << 1;
        QTest::newRow("hand-entered frequency") << "qry_Freq" << "NAME" << 30;
        QTest::newRow("hand-entered route") << "qry_Route" << "NAME" << 100;
        QTest::newRow("order text") << "qry_DocOrder" << "DOCTORSORDER" << 2000;
        QTest::newRow("dosage") << "qry_Drugs" << "DOSSAGE" << 30;
        QTest::newRow("ICD code") << "qry_icdrecord" << "CODE" << 30;
    }
    // A value exactly width characters long must post, and one character more must be refused with
    // a message naming the field. For TEMP_2 with width 1, "7" posts and "77" is refused.
    // applyUpdates is never called, so the refusal comes from post itself.
    void overlongValueIsRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, field);
        QFETCH(int, width);
        Dataset &d = t->dm().ds(name);
        // After openEmpty the dataset has zero records, as orderRoundTrip checks, so append starts
        // the only row.
        QVERIFY(d.openEmpty());
        QVERIFY(d.append());
        QVERIFY(d.setValue(field, QString(width, QLatin1Char('7'))));
        QVERIFY(d.post());
        // The longer value is tried by editing the row that has just been posted, not by appending
        // a second one.
        QVERIFY(d.edit());
        QVERIFY(d.setValue(field, QString(width + 1, QLatin1Char('7'))));
        const Result r = d.post();
        QVERIFY(!r.ok());
        QVERIFY2(r.message().contains(field), qPrintable(r.message()));
    }

    // ------------------------------------------------------------------ writing and reading

    void orderRoundTrip()
    {
        Dataset &q = t->dm().ds("qry_DocOrder");
        QVERIFY(q.openEmpty());
        QCOMPARE(q.recordCount(), 0);
        QVERIFY(q.append());
        const QDateTime ordered(QDate(2026, 2, 14), QTime(8, 30));
        // The creation time includes milliseconds, so the stored datetime is exercised below whole
        // seconds.
        const QDateTime created(QDate(2026, 2, 14), QTime(9, 15, 42, 120));
        // HOSPITALRECNO is set as a double here, while the browse filter below binds the integer
        // 4711. QVariantMap iterates in key order, so the fields are set alphabetically.
        const QVariantMap values{{"HOSPITALRECNO", 4711.0},
                                 {"DOCTORSORDER", "PARACETAMOL 500MG TAB EVERY 4 HOURS FOR FEVER"},
                                 {"DATEORDERED", ordered},
                                 {"ORDERTYPE", "P"},
                                 {"ORDERREQUESTEDBY", 12},
                                 {"VALIDATE", "Y"},
                                 {"ORDERVALIDATEBY", 3},
                                 {"ORDERVALIDATEDDATETIME", created},
                                 {"STATUS", "SAVED"},
                                 {"EXCLUDE", "N"},
                                 {"CANCELLED", "N"},
                                 {"CREATEDBY", 3},
                                 {"CREATEDDATETIME", created}};
        for (auto it = values.begin(); it != values.end(); ++it)
            QVERIFY2(q.setValue(it.key(), it.value()), qPrintable(it.key()));
        QVERIFY(q.post());
        // After post the row exists only in the dataset. ID is still null until applyUpdates
        // writes the row, after which ID holds a key greater than zero.
        QVERIFY(q.isNull("ID"));
        const Result applied = q.applyUpdates();
        QVERIFY2(applied.ok(), qPrintable(applied.message()));
        const qint64 id = q.asLargeInt("ID");
        QVERIFY(id > 0);
        // Exactly one row confirms that applyUpdates inserted the order once.
        QCOMPARE(t->scalar("SELECT COUNT(*) FROM HIS_DOCTORSORDER").toInt(), 1);

        // Read back through the browse query of the order grid.
        Dataset &b = t->dm().ds("brw_DocOrder");
        // This filter is the order look-up that lookupsUseAnIndex checks against the index, and
        // 4711 is bound to the placeholder.
        QVERIFY(b.setSlot(QStringLiteral("WHERE HOSPITALRECNO = ? AND CANCELLED = 'N'"), {4711}));
        QVERIFY(b.open());
        QCOMPARE(b.recordCount(), 1);
        QCOMPARE(b.asLargeInt("ID"), id);
        for (auto it = values.begin(); it != values.end(); ++it)
            QVERIFY2(sameValue(b.value(it.key()), it.value()), qPrintable(it.key()));

        // An edit through the editable query writes back to the same row.
        q.close();
        QVERIFY(q.setSlot(QStringLiteral("WHERE ID = ?"), {id}));
        QVERIFY(q.open());
        QCOMPARE(q.recordCount(), 1);
        QVERIFY(q.edit());
        QVERIFY(q.setValue("CANCELLED", "Y"));
        QVERIFY(q.applyUpdates());
        // The change is checked in the table itself, not in the dataset.
        QCOMPARE(t->scalar("SELECT CANCELLED FROM HIS_DOCTORSORDER WHERE ID = ?", {id}).toString(), QStringLiteral("Y"));
        // The browse filter requires CANCELLED = 'N', so after reopening the cancelled order is
        // gone and the count drops to zero.
        QVERIFY(b.reopen());
        QCOMPARE(b.recordCount(), 0);
    }

    // The sales sources of the medicine record: one row per item and price, library columns null
    // for an item whose code is not in the library, items outside the library separately, returns
    // per item; other admissions and cancelled documents are left out.
    void salesSourcesOfAnAdmission()
    {
        // The helper inserts a row and returns its new ID, which later rows use as a reference.
        auto ins = [this](const char *table, const QVariantMap &v) { return t->insert(QString::fromLatin1(table), v); };
        const qint64 tablet = ins("INV_ITEMUNIT", {{"NAME", "TABLET"}});
        const qint64 oral = ins("INV_ROUTE", {{"NAME", "ORAL"}, {"CANCELLED", "N"}});
        const qint64 invGen = ins("INV_GENERIC", {{"NAME", "ASCORBIC ACID"}});
        ins("LIB_GENERIC", {{"GENERICCODE", "G1"}, {"GENERICDESCRIPTION", "PARACETAMOL"}});
        ins("LIB_STRENGTH", {{"STRENGTHCODE", "S1"}, {"STRENGTHDESCRIPTION", "500 MG"}});
        ins("LIB_FORM", {{"FORMCODE", "F1"}, {"FORMDESCRIPTION", "TABLET"}});
        ins("LIB_UNIT", {{"UNITCODE", 1}, {"UNITDESCRIPTION", "PIECE"}});
        ins("LIB_PACKAGE", {{"PACKAGECODE", "P1"}, {"PACKAGEDESCRIPTION", "BOX"}});
        // UNITCODE is stored here as the text "1" while LIB_UNIT holds the integer 1. The test
        // still expects PIECE, so the join must match across the two.
        ins("LIB_MEDICINE", {{"DRUGCODE", "PARAC00001"}, {"DRUGDESCRIPTION", "PARACETAMOL 500 MG TABLET"}, {"GENCODE", "G1"},
                             {"STRENGTHCODE", "S1"}, {"FORMCODE", "F1"}, {"UNITCODE", "1"}, {"PACKAGECODE", "P1"}});
        // Creates a description and an inventory row and returns the pair (description ID,
        // inventory ID). Sales lines reference the inventory ID, while the browse rows report the
        // description ID as INVID.
        auto item = [&](const QVariant &code) {
            const qint64 desc = ins("INV_DESCRIPTION", {{"MEDICINECODE", code}, {"GENERICID", invGen}, {"INVUNITID", tablet},
                                                        {"ROUTEID", oral}, {"DESCRIPTION", "ITEM"}, {"CANCELLED", "N"}});
            return QPair<qint64, qint64>(desc, ins("INV_INVENTORY", {{"INVDESCRIPTIONID", desc}}));
        };
        const auto library = item("PARAC00001");
        const auto unknownCode = item("NOT-IN-LIBRARY");
        // Three items: one whose code is in the library, one whose code is not, and one with a
        // null code, which counts as outside the library.
        const auto outside = item(QVariant());
        auto sale = [&](qint64 admission, const char *cancelled) {
            return ins("HIS_SALES", {{"REFID", admission}, {"CANCELLED", cancelled}, {"TRANSTYPEID", 1},
                                     {"SALESDATE", QDateTime(QDate(2026, 1, 5), QTime(10, 0))}});
        };
        auto line = [&](qint64 header, qint64 inv, double qty, double price) {
            ins("HIS_SALESDETAIL", {{"HEADERID", header}, {"ITEMINVID", inv}, {"QTY", qty}, {"PRICE", price},
                                    {"AMOUNT", qty * price}, {"FREQ", "Q8H"}, {"FREQID", 1}, {"SOAID", 4}});
        };
        // Sale s1 of admission 77 holds five lines. The library item has 4 and 6 at 2.5 (quantity
        // 10, total 25) and 1 at 3.0, the unknown code has 2, and the item outside the library has
        // 5.
        const qint64 s1 = sale(77, "N");
        line(s1, library.second, 4, 2.5);
        line(s1, library.second, 6, 2.5);
        line(s1, library.second, 1, 3.0); // the same item at a second price
        line(s1, unknownCode.second, 2, 1.0);
        line(s1, outside.second, 5, 1.0);
        // These two sales each sell 100 units but must not appear: one belongs to admission 78 and
        // the other is cancelled.
        line(sale(78, "N"), library.second, 100, 2.5); // another admission
        line(sale(77, "Y"), library.second, 100, 2.5); // a cancelled document
        const qint64 r1 = ins("HIS_SALESRETURN", {{"REFID", 77}, {"CANCELLED", "N"}});
        ins("HIS_SALESRETURNDETAIL", {{"HEADERID", r1}, {"ITEMINVID", library.second}, {"QTY", 3}, {"SOAID", 4}});

        // Keeps lines of the admission whose sale is not cancelled, with SOAID 4, positive
        // quantity and transaction type 1 or 2. The leading space separates it from the clause it
        // is appended to.
        const QString salesFilter = QStringLiteral(
            " HIS_SALES.REFID = ? AND HIS_SALES.CANCELLED = 'N' AND HIS_SALESDETAIL.SOAID = 4 AND HIS_SALESDETAIL.QTY > 0 "
            "AND HIS_SALES.TRANSTYPEID IN (1,2)");
        Dataset &items = t->dm().ds("brw_Items");
        QVERIFY(items.setSlot(QStringLiteral("where INV_DESCRIPTION.MEDICINECODE IS NOT NULL AND ") + salesFilter, {77}));
        const Result opened = items.open();
        QVERIFY2(opened.ok(), qPrintable(opened.message()));
        // Three rows: the library item at 2.5, the library item at 3.0, and the unknown code.
        // Lines of the same item at the same price are summed into one row.
        QCOMPARE(items.recordCount(), 3);
        // locate on INVID and COST together picks the 2.5 row, whose quantity 4 + 6 = 10 gives a
        // total of 10 × 2.5 = 25.
        QVERIFY(items.locate(QStringList{"INVID", "COST"}, QVariantList{library.first, 2.5}));
        QCOMPARE(items.asFloat("QTY"), 10.0);
        QCOMPARE(items.asFloat("TOTAL"), 25.0);
        QCOMPARE(items.asString("GENERICDESCRIPTION"), QStringLiteral("PARACETAMOL"));
        QCOMPARE(items.asString("STRENGTHDESCRIPTION"), QStringLiteral("500 MG"));
        QCOMPARE(items.asString("UNITDESCRIPTION"), QStringLiteral("PIECE"));
        QCOMPARE(items.asString("ROUTE"), QStringLiteral("ORAL"));
        QCOMPARE(items.asString("ITEMUNIT"), QStringLiteral("TABLET"));
        QCOMPARE(items.asFloat("REFID"), 77.0);
        QVERIFY(items.locate(QStringList{"INVID", "COST"}, QVariantList{library.first, 3.0}));
        QCOMPARE(items.asFloat("QTY"), 1.0);
        // The unknown code still gets a row, but its library columns are null, so the library
        // tables must be joined without requiring a match.
        QVERIFY(items.locate("INVID", unknownCode.first));
        QVERIFY(items.isNull("DRUGCODE"));
        QVERIFY(items.isNull("GENERICDESCRIPTION"));

        Dataset &noGeneric = t->dm().ds("brw_NoGeneric");
        // The complementary filter, MEDICINECODE IS NULL, picks only the item outside the library,
        // with its 5 units.
        QVERIFY(noGeneric.setSlot(QStringLiteral("where INV_DESCRIPTION.MEDICINECODE IS NULL AND ") + salesFilter, {77}));
        QVERIFY(noGeneric.open());
        QCOMPARE(noGeneric.recordCount(), 1);
        QCOMPARE(noGeneric.asLargeInt("INVID"), outside.first);
        QCOMPARE(noGeneric.asString("NAME"), QStringLiteral("ASCORBIC ACID"));
        QCOMPARE(noGeneric.asString("FORMDESCRIPTION"), QStringLiteral("TABLET"));
        QCOMPARE(noGeneric.asFloat("QTY"), 5.0);

        Dataset &returns = t->dm().ds("brw_ReturnItems");
        // The single return line of 3 units of the library item is the only row that matches.
        QVERIFY(returns.setSlot(QStringLiteral("WHERE HIS_SALESRETURN.REFID = ? AND INV_DESCRIPTION.MEDICINECODE IS NOT NULL "
                                               "AND HIS_SALESRETURN.CANCELLED = 'N' AND HIS_SALESRETURNDETAIL.SOAID = 4"),
                                {77}));
        QVERIFY(returns.open());
        QCOMPARE(returns.recordCount(), 1);
        QCOMPARE(returns.asLargeInt("INVID"), library.first);
        QCOMPARE(returns.asFloat("QTY"), 3.0);
        QCOMPARE(returns.asString("GENERICDESCRIPTION"), QStringLiteral("PARACETAMOL"));

        // The lines behind one item: every sales line of the admission that is not cancelled.
        Dataset &charges = t->dm().ds("brw_Charges");
        // No SOAID or quantity filter applies here, so all three library-item lines of s1 qualify.
        // The lines of admission 78 and of the cancelled sale are excluded.
        QVERIFY(charges.setSlot(QStringLiteral("WHERE HIS_SALES.REFID = ? AND HIS_SALES.CANCELLED = 'N' AND "
                                               "INV_DESCRIPTION.ID = ?"),
                                {77, library.first}));
        QVERIFY(charges.open());
        QCOMPARE(charges.recordCount(), 3);
        // All three lines come from s1, so the first row's ID is that sale header and ITEMID is
        // the description ID.
        QCOMPARE(charges.asLargeInt("ID"), s1);
        QCOMPARE(charges.asLargeInt("ITEMID"), library.first);
    }

    // The stored medicine rows with the name of the user who generated them, and the earliest
    // generation time.
    void drugsWithTheirGenerator()
    {
        // The generating user, whose ID is stored in GENERATEDBY.
        const qint64 user = t->insert("USERADMIN", {{"LOGINNAME", "doc"}, {"NAME", "DR. REYES"}, {"CANCELLED", "N"}});
        auto drug = [&](const QVariant &by, const QDateTime &when) {
            return t->insert("HIS_PHICDRUGS", {{"HOSPID", 9}, {"DRUGCODE", "X"}, {"GENERATEDBY", by},
                                               {"DATEGENERATED", when}, {"CANCELLED", "N"}});
        };
        const QDateTime early(QDate(2026, 1, 2), QTime(7, 45));
        const qint64 mine = drug(user, QDateTime(QDate(2026, 1, 3), QTime(9, 0)));
        // The second row has no generator but the earlier time, so it decides both the outer-join
        // count and the earliest time.
        drug(QVariant(), early);

        Dataset &p = t->dm().ds("brw_phicdrugs");
        QVERIFY(p.setSlot(QStringLiteral("where HIS_PHICDRUGS.HOSPID = ?"), {9}));
        QVERIFY(p.open());
        // Both rows are returned, so the user table is joined without requiring a match, and NAME
        // comes from the user for the row that has one.
        QCOMPARE(p.recordCount(), 2);
        QVERIFY(p.locate("ID", mine));
        QCOMPARE(p.asString("NAME"), QStringLiteral("DR. REYES"));

        Dataset &u = t->dm().ds("brw_userdrugs");
        QVERIFY(u.setSlot(QStringLiteral("where HIS_PHICDRUGS.HOSPID = ?"), {9}));
        QVERIFY(u.open());
        QCOMPARE(u.recordCount(), 1); // inner join: only rows with a generating user
        QCOMPARE(u.asLargeInt("ID"), mine);
        QCOMPARE(u.asString("LOGINNAME"), QStringLiteral("doc"));

        Dataset &last = t->dm().ds("brw_drugs_datelastgenerated");
        QVERIFY(last.setSlot(QStringLiteral("where HOSPID = ?"), {9}));
        QVERIFY(last.open());
        // The earliest time comes from the row without a generator, so the minimum is taken over
        // all rows of the admission, not only joined ones.
        QCOMPARE(last.asDateTime("lastgenerated"), early);
    }
};

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestDocuments)
#include "tst_documents.moc"
