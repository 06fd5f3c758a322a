// The dataset layer over a real SQLite database: filters, opening, editing, cached updates.
#include "testdb.h"

#include <QSemaphore>
#include <QThread>
#include <QtTest>
#include <thread>

using namespace kiv;
using kiv::test::TestDb;

// Each test slot below runs against a fresh TestDb: init builds one before every slot and cleanup
// destroys it afterwards, so rows and datasets never carry over from one test to the next.
class TestDataset : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> t;

    // Inserts a USERADMIN row with a fixed password and CANCELLED set to 'N', and returns what
    // insert returns; the tests use that value as the row's ID (for example locate("ID", b) and
    // WHERE ID = ?). With no pfid given, the PFID column is written as null.
    qint64 addUser(const QString &login, const QString &name, const QVariant &pfid = QVariant())
    {
        return t->insert(QStringLiteral("USERADMIN"),
                         {{"LOGINNAME", login}, {"LOGINPASSWORD", "pw"}, {"NAME", name}, {"PFID", pfid}, {"CANCELLED", "N"}});
    }
    // Returns the named dataset of the current TestDb's data module by reference, so changes made
    // through it in one part of a test are seen in later steps of the same test.
    Dataset &user() { return t->dm().ds(QStringLiteral("qry_User")); }

private slots:
    // QtTest calls init before each test function, so every test starts with only the rows it
    // inserts itself.
    void init() { t = std::make_unique<TestDb>(); }
    // Resetting the pointer destroys the TestDb, and the datasets reached through it, after each
    // test.
    void cleanup() { t.reset(); }

    void slotReplacementKeepsOtherLinesAndReopenRepeatsIt()
    {
        addUser("ann", "ANN");
        addUser("bob", "BOB");
        Dataset &q = user();
        // One placeholder and one value, so the clause is accepted; it replaces only the slot line
        // (index 2), while the order line at index 3 is left as it was.
        QVERIFY(q.setSlot(QStringLiteral("WHERE LOGINNAME = ?"), {QStringLiteral("bob")}));
        QCOMPARE(q.sql().value(2), QStringLiteral("WHERE LOGINNAME = ?"));
        QCOMPARE(q.sql().value(3), QStringLiteral("Order By Name, ID"));
        QVERIFY(q.open());
        QCOMPARE(q.recordCount(), 1);
        QCOMPARE(q.asString("NAME"), QStringLiteral("BOB"));
        // A plain reopen runs the last clause again.
        addUser("bob", "BOB TWO");
        // The reopen binds "bob" again, so the row added just before is found too: the count goes
        // from 1 to 2.
        QVERIFY(q.reopen());
        QCOMPARE(q.recordCount(), 2);
        // The filter can only change while closed.
        QVERIFY(!q.setSlot(QStringLiteral("WHERE 1 = 1")));
        // Placeholders and values must agree.
        q.close();
        // The clause has one ? but the value list is empty (1 against 0), so it is refused even
        // though the dataset is now closed.
        QVERIFY(!q.setSlot(QStringLiteral("WHERE LOGINNAME = ?"), {}));
    }

    void valuesWithQuotesAreBoundNotPasted()
    {
        addUser("o'brien", "O'BRIEN");
        Dataset &q = user();
        // Both values contain a quote. Pasted into the SQL text they would break the statement;
        // the single matching row shows that the login and the LIKE pattern %'BR% were bound as
        // parameters.
        QVERIFY(q.setSlot(QStringLiteral("WHERE LOGINNAME = ? AND NAME LIKE ?"),
                          {QStringLiteral("o'brien"), QStringLiteral("%'BR%")}));
        QVERIFY(q.open());
        QCOMPARE(q.recordCount(), 1);
    }

    void emptyOpenAndApplyInsertsOneRowWithDatabaseKey()
    {
        // The existing user holds the first key, so the key the database assigns to the new row is
        // expected above 1 (see the check on id below).
        addUser("first", "FIRST");
        Dataset &q = user();
        // openEmpty gives the field list but no rows, which is all append needs.
        QVERIFY(q.openEmpty());
        QCOMPARE(q.recordCount(), 0);
        QVERIFY(q.append());
        QCOMPARE(q.state(), DatasetState::Insert);
        QVERIFY(q.setValue("LOGINNAME", "new"));
        QVERIFY(q.setValue("NAME", "NEW USER"));
        QVERIFY(q.setValue("CREATEDDATETIME", QDateTime(QDate(2026, 3, 4), QTime(13, 5, 6, 7))));
        QVERIFY(q.post());
        // After post the row is only cached; ID stays null until applyUpdates writes the row and
        // reads back the key the database gave it.
        QVERIFY(q.isNull("ID"));
        QCOMPARE(q.pendingCount(), 1);
        // A successful apply clears the pending list: pendingCount goes from 1 to 0.
        QVERIFY(q.applyUpdates());
        QVERIFY(!q.hasPendingUpdates());
        const qint64 id = q.asLargeInt("ID");
        QVERIFY(id > 1);
        QCOMPARE(t->scalar("SELECT COUNT(*) FROM USERADMIN").toInt(), 2);
        QCOMPARE(t->scalar("SELECT NAME FROM USERADMIN WHERE ID = ?", {id}).toString(), QStringLiteral("NEW USER"));
        // A second apply writes nothing more.
        QVERIFY(q.applyUpdates());
        QCOMPARE(t->scalar("SELECT COUNT(*) FROM USERADMIN").toInt(), 2);
        // The date-time comes back as the same moment.
        q.close();
        // A filtered open reads the row back from the database rather than from the cache, so the
        // 7 milliseconds must have survived the write.
        QVERIFY(q.setSlot("WHERE ID = ?", {id}));
        QVERIFY(q.open());
        QCOMPARE(q.asDateTime("CREATEDDATETIME"), QDateTime(QDate(2026, 3, 4), QTime(13, 5, 6, 7)));
    }

    void keyThatIsNotAssignedByTheDatabaseIsWritten()
    {
        // The medicine library is keyed by its code, which the program chooses.
        Dataset &m = t->dm().ds("qry_Medicine");
        QVERIFY(m.open());
        QVERIFY(m.append());
        QVERIFY(m.setValue("DRUGCODE", "MAN-0001"));
        QVERIFY(m.setValue("DRUGDESCRIPTION", "PARACETAMOL 500MG TABLET"));
        // No post is called before this: applyUpdates posts the appended row itself before writing
        // it.
        QVERIFY(m.applyUpdates());
        QCOMPARE(m.asString("DRUGCODE"), QStringLiteral("MAN-0001"));
        QCOMPARE(t->scalar("SELECT DRUGDESCRIPTION FROM LIB_MEDICINE WHERE DRUGCODE = ?", {"MAN-0001"}).toString(),
                 QStringLiteral("PARACETAMOL 500MG TABLET"));
        // Without its code the row is refused, not written half-identified.
        QVERIFY(m.append());
        QVERIFY(m.setValue("DRUGDESCRIPTION", "NO CODE"));
        // DRUGCODE was never set, so the apply fails. The count stays at 1, meaning the first row
        // was not written twice and the second was not written at all.
        QVERIFY(!m.applyUpdates());
        QCOMPARE(t->scalar("SELECT COUNT(*) FROM LIB_MEDICINE").toInt(), 1);
    }

    void dateTimesSurviveReadingLocatingAndWritingBack()
    {
        // The 250 milliseconds check that fractions of a second are kept through reading, locating
        // and writing.
        const QDateTime when(QDate(2026, 1, 31), QTime(23, 59, 30, 250));
        t->insert("USERADMIN", {{"LOGINNAME", "d"}, {"NAME", "D"}, {"CREATEDDATETIME", when}});
        Dataset &q = user();
        QVERIFY(q.open());
        QCOMPARE(q.asDateTime("CREATEDDATETIME"), when);
        QVERIFY(q.locate("CREATEDDATETIME", when));
        // locate compares the whole moment, so one second later finds nothing.
        QVERIFY(!q.locate("CREATEDDATETIME", when.addSecs(1)));
        // An edit of another field leaves the stored date-time exactly as it was.
        QVERIFY(q.setValue("NAME", "D2"));
        QVERIFY(q.applyUpdates());
        // The stored text keeps the moment untouched, milliseconds included: 23:59:30.250.
        QCOMPARE(t->scalar("SELECT CREATEDDATETIME FROM USERADMIN").toString(), QStringLiteral("2026-01-31 23:59:30.250"));
        // Setting it to the same moment is no change; to another moment writes the canonical text.
        QVERIFY(q.setValue("CREATEDDATETIME", when));
        // The value equals the one already held, so posting leaves nothing pending.
        QVERIFY(q.post());
        QVERIFY(!q.hasPendingUpdates());
        QVERIFY(q.setValue("CREATEDDATETIME", QDateTime(QDate(2026, 2, 1), QTime(7, 5))));
        QVERIFY(q.applyUpdates());
        // A time given as 07:05 is written with seconds and milliseconds filled in as zeros:
        // 07:05:00.000.
        QCOMPARE(t->scalar("SELECT CREATEDDATETIME FROM USERADMIN").toString(), QStringLiteral("2026-02-01 07:05:00.000"));
    }

    void openKeepingHoldsOnlyTheNamedFieldsUntilTheNextOpen()
    {
        addUser("kept", "KEPT");
        Dataset &q = user();
        QVERIFY(q.openKeeping({"ID", "NAME"}));
        QCOMPARE(q.asString("NAME"), QStringLiteral("KEPT"));
        QVERIFY(q.value("ID").toLongLong() > 0);
        // LOGINNAME is stored as "kept" but was not among the kept fields, so it reads as null.
        QVERIFY(q.isNull("LOGINNAME"));
        // The reopen fetches every field again, so LOGINNAME now has its stored value.
        QVERIFY(q.reopen());
        QCOMPARE(q.asString("LOGINNAME"), QStringLiteral("kept"));
    }

    // A query of all columns opened keeping a few asks the database for those alone: the same rows
    // in the same order, the kept values as a full reading has them, the others empty; an edit of
    // such a row writes only what was changed.
    void openKeepingAQueryOfAllColumnsFetchesOnlyTheKeptOnes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("clause");
        QTest::addColumn<QString>("select");
        // Columns: the dataset name, a filter clause with one placeholder, and the expected first
        // line of the query that openKeeping sends. The browse form filters on HOSP and names its
        // columns with the CF4 alias.
        QTest::newRow("browse, with the table's alias") << "brw_RFA" << "WHERE HOSP.CANCELLED = ?"
                                                        << "SELECT CF4.ID, CF4.HOSPITALRECORDID, CF4.CF4POSTED";
        QTest::newRow("editable, without alias") << "qry_RFA" << "WHERE PARITY = ?"
                                                 << "SELECT ID, HOSPITALRECORDID, CF4POSTED";
    }
    void openKeepingAQueryOfAllColumnsFetchesOnlyTheKeptOnes()
    {
        QFETCH(QString, name);
        QFETCH(QString, clause);
        QFETCH(QString, select);
        const qint64 a = t->insert("HIS_HOSPITALRECORD", {{"LASTNAME", "A"}, {"CANCELLED", "N"}});
        const qint64 b = t->insert("HIS_HOSPITALRECORD", {{"LASTNAME", "B"}, {"CANCELLED", "N"}});
        // Three CF4 rows, all with PARITY '1': two for record b (posted 'Y' and 'N') and one for
        // record a with a null CF4POSTED.
        for (const auto &[hosp, posted] : {std::pair<qint64, QVariant>{b, "Y"}, {a, QVariant()}, {b, "N"}})
            QVERIFY(t->insert("HIS_PHICCF4", {{"HOSPITALRECORDID", hosp}, {"CF4POSTED", posted}, {"PARITY", "1"}}) > 0);
        Dataset &ds = t->dm().ds(name);
        // The dataset is closed first because setSlot refuses while a dataset is open.
        ds.close();
        // Binds 'N' for the CANCELLED filter and '1' for the PARITY filter; either way all three
        // rows match.
        QVERIFY(ds.setSlot(clause, {clause.contains("CANCELLED") ? QVariant("N") : QVariant("1")}));
        const QStringList kept{"ID", "HOSPITALRECORDID", "CF4POSTED"};
        // Collects the given fields of each row in the dataset's current order, so comparing two
        // readings checks the same rows, in the same order, with the same values.
        auto rows = [&ds](const QStringList &fields) {
            QList<QVariantList> out;
            for (int r = 0; r < ds.recordCount(); ++r) {
                QVariantList row;
                for (const QString &f : fields)
                    row << ds.rowValue(r, f);
                out << row;
            }
            return out;
        };
        QVERIFY(ds.open());
        const QList<QVariantList> full = rows(kept);
        QCOMPARE(full.size(), 3);

        QVERIFY(ds.openKeeping(kept));
        // Only the first line of the query text is compared, with its whitespace collapsed by
        // simplified().
        QCOMPARE(ds.lastQueryText().split('\n').value(0).simplified(), select);
        QCOMPARE(rows(kept), full);
        for (int r = 0; r < ds.recordCount(); ++r)
            QVERIFY(ds.rowValue(r, "PARITY").isNull());
        // Only the editable kind is edited. The single 'N' row becomes 'Y', giving two 'Y' rows;
        // requiring PARITY = '1' on both shows that the field which was never fetched was not
        // written back as null.
        if (ds.kind() == DatasetKind::Editable) {
            QVERIFY(ds.locate("CF4POSTED", "N"));
            QVERIFY(ds.setValue("CF4POSTED", "Y"));
            QVERIFY(ds.applyUpdates());
            QCOMPARE(t->scalar("SELECT COUNT(*) FROM HIS_PHICCF4 WHERE CF4POSTED = 'Y' AND PARITY = '1'").toInt(), 2);
        }
        QVERIFY(ds.reopen());
        QCOMPARE(ds.rowValue(0, "PARITY").toString(), QStringLiteral("1"));
        // The reopened query no longer names CF4POSTED, so the kept column list was dropped.
        QVERIFY(!ds.lastQueryText().contains("CF4POSTED"));
    }

    // Calculated texts a browse query computes when they are read, not kept for every row: every
    // reading gives the row's own text, also after the rows were sorted or read again; the other
    // kinds compute them as each row is read. Both see the main rule's fields.
    void deferredCalculatedFieldsFollowTheirRows_data()
    {
        // The kind travels through the data table as an int and is cast back with
        // DatasetKind(kind).
        QTest::addColumn<int>("kind");
        QTest::newRow("browse") << int(DatasetKind::Browse);
        QTest::newRow("editable") << int(DatasetKind::Editable);
    }
    void deferredCalculatedFieldsFollowTheirRows()
    {
        QFETCH(int, kind);
        addUser("ann", "ANN");
        addUser("bob", "BOB");
        addUser("cy", "CY");
        // Rows are ordered by ID descending. LABEL and MARK are calculated fields, and the empty
        // SQL line is the one setSlot fills further down.
        Dataset ds("tst_Deferred", DatasetKind(kind), {"SELECT ID, NAME", "FROM USERADMIN", "", "ORDER BY ID DESC"}, 2,
                   parseFields("ID:int64 ro, NAME:varchar(60), LABEL:string(80) calc, MARK:int calc"));
        ds.setDatabase(&t->db());
        // The main rule sets MARK to 7 on every row. The deferred rule reads MARK, so labels
        // ending in "/7" show that it sees the main rule's fields.
        ds.setCalcRule([](Record &r) { r.set("MARK", 7); });
        ds.setDeferredCalcRule({"LABEL"}, [](Record &r) { r.set("LABEL", r.str("NAME") + "/" + r.str("MARK")); });
        QVERIFY(ds.open());
        const int label = ds.fieldIndex("LABEL");
        auto labels = [&] {
            QStringList out;
            for (int r = 0; r < ds.recordCount(); ++r)
                out << ds.rowValue(r, label).toString();
            return out;
        };
        // The users were added in the order ann, bob, cy, so descending IDs list them as CY, BOB,
        // ANN.
        QCOMPARE(labels(), (QStringList{"CY/7", "BOB/7", "ANN/7"}));
        QCOMPARE(ds.rawRowValue(2, label).toString(), QStringLiteral("ANN/7"));
        // locate can match on a deferred field: it moves to BOB's row, and NAME and LABEL both
        // read from that row.
        QVERIFY(ds.locate("LABEL", "BOB/7"));
        QCOMPARE(ds.asString("NAME"), QStringLiteral("BOB"));
        QCOMPARE(ds.asString("LABEL"), QStringLiteral("BOB/7"));
        QCOMPARE(ds.rowValue(0, label).toString(), QStringLiteral("CY/7"));
        ds.setIndexFields({"NAME"});
        // After sorting by NAME, row 0 is ANN, so its label is ANN's and not the label of the row
        // that was at position 0 before.
        QCOMPARE(ds.rowValue(0, label).toString(), QStringLiteral("ANN/7"));
        QCOMPARE(labels(), (QStringList{"ANN/7", "BOB/7", "CY/7"}));
        ds.close();
        QVERIFY(ds.setSlot("WHERE NAME <> ?", {"ANN"}));
        QVERIFY(ds.open());
        // After a reopen that excludes ANN, row 0 is BOB; labels from the earlier reading must not
        // show up at the new positions.
        QCOMPARE(ds.rowValue(0, label).toString(), QStringLiteral("BOB/7"));
        QCOMPARE(ds.value("LABEL").toString(), QStringLiteral("BOB/7"));
        QCOMPARE(labels(), (QStringList{"BOB/7", "CY/7"}));
    }

    // A browse query of thousands of rows (its rows are kept in blocks of a thousand, and a column
    // whose texts stop repeating is no longer pooled part-way through): every value reads back as
    // stored, with padding cut and nulls empty, before and after sorting and when read again.
    void manyBrowseRowsReadBackAsStored()
    {
        const int n = 5000;
        // The recursive CTE yields i from 1 to n. Even i get one of five repeating names ('DR 0'
        // to 'DR 4'), odd i get a unique 'NURSE i', and PFID is null when i is a multiple of 7,
        // otherwise 3i.
        QVERIFY(t->exec(QStringLiteral(
            "INSERT INTO USERADMIN (LOGINNAME, NAME, PFID, CANCELLED) "
            "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < %1) "
            "SELECT 'u' || i, CASE WHEN i % 2 = 0 THEN 'DR ' || (i % 5) ELSE 'NURSE ' || i END, "
            "CASE WHEN i % 7 = 0 THEN NULL ELSE i * 3 END, 'N' FROM k").arg(n)));
        Dataset ds("tst_Many", DatasetKind::Browse, {"SELECT ID, LOGINNAME, NAME, PFID", "FROM USERADMIN", "", "ORDER BY LOGINNAME"}, 2,
                   parseFields("ID:int64 ro, LOGINNAME:char(10), NAME:char(60), PFID:int, TAG:string(80) calc"));
        ds.setDatabase(&t->db());
        ds.setCalcRule([](Record &r) { r.set("TAG", r.str("NAME") + "@" + r.str("LOGINNAME")); });
        // Mirrors the SQL. For example, i = 14 is even, so the name is 'DR 4'; 14 is a multiple of
        // 7, so PFID is null; the tag is 'DR 4@u14'.
        auto expected = [](int i) {
            const QString name = i % 2 == 0 ? QStringLiteral("DR %1").arg(i % 5) : QStringLiteral("NURSE %1").arg(i);
            const QVariant pfid = i % 7 == 0 ? QVariant() : QVariant(i * 3);
            return QVariantList{QStringLiteral("u%1").arg(i), name, pfid, name + "@u" + QString::number(i)};
        };
        auto check = [&] {
            QCOMPARE(ds.recordCount(), n);
            QSet<QString> seen;
            for (int r = 0; r < ds.recordCount(); ++r) {
                const QString login = ds.rowValue(r, "LOGINNAME").toString();
                // The row order is by LOGINNAME text ('u10' sorts before 'u2'), so i is recovered
                // from the login rather than from the row number.
                const int i = login.mid(1).toInt();
                const QVariantList want = expected(i);
                const QVariantList got{login, ds.rowValue(r, "NAME"), ds.rowValue(r, "PFID"), ds.rowValue(r, "TAG")};
                QCOMPARE(got[0].toString(), want[0].toString());
                QCOMPARE(got[1].toString(), want[1].toString());
                QCOMPARE(got[2].isNull(), want[2].isNull());
                if (!want[2].isNull())
                    QCOMPARE(got[2].toInt(), want[2].toInt());
                QCOMPARE(got[3].toString(), want[3].toString());
                seen.insert(login);
            }
            // Collecting distinct logins shows that no row was lost or read twice.
            QCOMPARE(seen.size(), n);
        };
        QVERIFY(ds.open());
        check();
        QVERIFY(ds.locate("LOGINNAME", "u4321"));
        // 4321 is odd, so the name is 'NURSE 4321'.
        QCOMPARE(ds.asString("NAME"), QStringLiteral("NURSE 4321"));
        ds.setIndexFields({"PFID"});
        check();
        // Sorted by PFID, the null values come first.
        QVERIFY(ds.rowValue(0, "PFID").isNull());
        // 5000 is not a multiple of 7, so the largest PFID is 5000 × 3 = 15000, and it ends up in
        // the last row.
        QCOMPARE(ds.rowValue(n - 1, "PFID").toInt(), n * 3);
        QVERIFY(ds.reopen());
        check();
    }

    void editWritesOnlyTheChangedRow()
    {
        const qint64 a = addUser("a", "A");
        const qint64 b = addUser("b", "B");
        Dataset &q = user();
        QVERIFY(q.open());
        QVERIFY(q.locate("ID", b));
        QVERIFY(q.edit());
        QVERIFY(q.setValue("NAME", "B CHANGED"));
        QVERIFY(q.post());
        QVERIFY(q.applyUpdates());
        QCOMPARE(t->scalar("SELECT NAME FROM USERADMIN WHERE ID = ?", {b}).toString(), QStringLiteral("B CHANGED"));
        // Row a keeps its name: the apply wrote only row b.
        QCOMPARE(t->scalar("SELECT NAME FROM USERADMIN WHERE ID = ?", {a}).toString(), QStringLiteral("A"));
    }

    void failedApplyIsReportedAndKeepsChangesPending()
    {
        // The trigger aborts any insert whose NAME is 'BAD', with its own message.
        QVERIFY(t->exec("CREATE TRIGGER refuse BEFORE INSERT ON USERADMIN WHEN NEW.NAME = 'BAD' "
                        "BEGIN SELECT RAISE(ABORT, 'refused by the server'); END"));
        Dataset &q = user();
        QVERIFY(q.openEmpty());
        QVERIFY(q.append());
        QVERIFY(q.setValue("NAME", "GOOD"));
        QVERIFY(q.append()); // posts the first row
        QVERIFY(q.setValue("NAME", "BAD"));
        QVERIFY(q.post());
        // Both pending rows are applied together; the insert of the second one is aborted.
        const Result r = q.applyUpdates();
        QVERIFY(!r.ok());
        QVERIFY2(r.message().contains("refused by the server"), qPrintable(r.message()));
        // Besides the driver's text, the message names the table.
        QVERIFY(r.message().contains("USERADMIN"));
        // Nothing half-written: the good row was rolled back with the bad one.
        QCOMPARE(t->scalar("SELECT COUNT(*) FROM USERADMIN").toInt(), 0);
        // Both rows stay pending. The first row's ID is still null because the key from its
        // rolled-back insert was not kept.
        QCOMPARE(q.pendingCount(), 2);
        q.first();
        QVERIFY(q.isNull("ID"));
        // Mending the value and applying again writes both.
        q.last();
        QVERIFY(q.setValue("NAME", "MENDED"));
        QVERIFY(q.applyUpdates());
        QCOMPARE(t->scalar("SELECT COUNT(*) FROM USERADMIN").toInt(), 2);
    }

    void severalDatasetsInOneTransactionStandOrFallTogether()
    {
        const qint64 u = addUser("x", "X");
        // The trigger refuses any update of SYS_COMPANYLIST, so the second dataset's apply must
        // fail.
        QVERIFY(t->exec("CREATE TRIGGER refuse BEFORE UPDATE ON SYS_COMPANYLIST "
                        "BEGIN SELECT RAISE(ABORT, 'no'); END"));
        t->insert("SYS_COMPANYLIST", {{"ID", 1}, {"NAME", "HOSPITAL"}});
        Dataset &q = user();
        QVERIFY(q.open());
        QVERIFY(q.locate("ID", u));
        QVERIFY(q.setValue("NAME", "CHANGED"));
        // A second editable dataset over the company table, declared ad hoc.
        Dataset company("qry_Company", DatasetKind::Editable, {"SELECT ID, NAME FROM SYS_COMPANYLIST", ""}, 1,
                        parseFields("ID:int64 ro, NAME:char(50)"));
        company.setDatabase(&t->db());
        // This ad hoc dataset is given the table its edits are written to.
        company.setUpdateTable("SYS_COMPANYLIST");
        QVERIFY(company.open());
        QVERIFY(company.setValue("NAME", "NEW NAME"));
        {
            // The Transaction is never committed, so leaving the block rolls back everything
            // written inside it, including the user edit.
            Transaction tx(t->db());
            QVERIFY(q.applyUpdates());       // joins the outer transaction
            QVERIFY(!company.applyUpdates()); // fails
        } // rolled back
        // The user's apply returned true, yet the name is still X because the enclosing
        // transaction was rolled back.
        QCOMPARE(t->scalar("SELECT NAME FROM USERADMIN WHERE ID = ?", {u}).toString(), QStringLiteral("X"));
        // Changes applied inside an enclosing transaction stay pending, so the rollback loses
        // nothing in either dataset.
        QVERIFY(q.hasPendingUpdates());
        QVERIFY(company.hasPendingUpdates());
    }

    void overlongTextIsRefusedNamingTheField()
    {
        Dataset &q = user();
        QVERIFY(q.openEmpty());
        QVERIFY(q.append());
        // LOGINNAME is char(10) and "elevenchars" has 11 characters.
        QVERIFY(q.setValue("LOGINNAME", "elevenchars"));
        const Result r = q.post();
        QVERIFY(!r.ok());
        QVERIFY(r.message().contains("LOGINNAME"));
        // The message gives both the field name and the limit of 10.
        QVERIFY(r.message().contains("10"));
        QCOMPARE(q.state(), DatasetState::Insert); // nothing typed is lost
        QCOMPARE(q.asString("LOGINNAME"), QStringLiteral("elevenchars"));
        // The apply fails as well, since the refused row is still in insert state.
        QVERIFY(!q.applyUpdates());
        QCOMPARE(t->scalar("SELECT COUNT(*) FROM USERADMIN").toInt(), 0);
    }

    void fixedCharValuesLoseTrailingBlanks()
    {
        // The values are inserted directly with trailing blanks, bypassing the dataset.
        QVERIFY(t->exec("INSERT INTO USERADMIN (LOGINNAME, NAME, CANCELLED) VALUES ('pad   ', 'PADDED   ', 'N ')"));
        Dataset &q = user();
        QVERIFY(q.open());
        QCOMPARE(q.asString("LOGINNAME"), QStringLiteral("pad"));
        QCOMPARE(q.asString("CANCELLED"), QStringLiteral("N"));
        // The stored 'N ' is matched by 'N' because blanks are cut when the row is read.
        QVERIFY(q.locate("CANCELLED", "N"));
    }

    void memoryTableResetLeavesNoRowsAndSameFields()
    {
        // A memory table with the two fields ID and TYPE. Closing it discards its rows, and
        // opening it again gives an empty table with the same fields.
        Dataset &m = t->dm().ds("tb_TempID");
        QVERIFY(m.open());
        QVERIFY(m.append());
        QVERIFY(m.setValue("ID", 7));
        QVERIFY(m.setValue("TYPE", "D"));
        QVERIFY(m.post());
        QCOMPARE(m.recordCount(), 1);
        m.close();
        QVERIFY(m.open());
        QCOMPARE(m.recordCount(), 0);
        QCOMPARE(m.fields().size(), 2);
        QVERIFY(m.fieldIndex("TYPE") >= 0);
    }

    void navigationAndLocate()
    {
        // Inserts names C, A, B with logins c, a, b, so reading in NAME order gives A, B, C.
        for (const char *n : {"C", "A", "B"})
            addUser(QString::fromLatin1(n).toLower(), n);
        Dataset &q = user();
        QVERIFY(q.open()); // ordered by NAME
        QStringList seen;
        for (q.first(); !q.eof(); q.next())
            seen << q.asString("NAME");
        QCOMPARE(seen, QStringList({"A", "B", "C"}));
        // locate with several fields needs all of them to match. recNo counts from 1, so B, the
        // second row, gives 2.
        QVERIFY(q.locate(QStringList{"LOGINNAME", "NAME"}, QVariantList{"b", "B"}));
        QCOMPARE(q.recNo(), 2);
        QVERIFY(!q.locate("NAME", "Z"));
        QCOMPARE(q.recNo(), 2); // a failed locate does not move
    }

    void isDoctorRule_data()
    {
        QTest::addColumn<QVariant>("pfid");
        QTest::addColumn<bool>("doctor");
        // Only a positive PFID counts as a doctor: null, 0 and -3 do not, and 12 does.
        QTest::newRow("empty") << QVariant() << false;
        QTest::newRow("zero") << QVariant(0) << false;
        QTest::newRow("negative") << QVariant(-3) << false;
        QTest::newRow("physician") << QVariant(12) << true;
    }
    void isDoctorRule()
    {
        QFETCH(QVariant, pfid);
        QFETCH(bool, doctor);
        addUser("u", "U", pfid);
        Dataset &q = user();
        QVERIFY(q.open());
        // addUser never writes ISDOCTOR; it is read from the dataset.
        QCOMPARE(q.value("ISDOCTOR").toBool(), doctor);
    }

    void serverClockGivesLocalTimeOnePerCompanyRow()
    {
        Dataset &clock = t->dm().ds("brw_ServerDateTime");
        QVERIFY(clock.open());
        // The clock query yields one row per company row, so with no company row it gives no rows
        // and serverNow is invalid.
        QCOMPARE(clock.recordCount(), 0); // no company row: no time
        QVERIFY(!t->dm().serverNow().isValid());
        t->insert("SYS_COMPANYLIST", {{"ID", 1}, {"NAME", "ONE"}});
        t->insert("SYS_COMPANYLIST", {{"ID", 2}, {"NAME", "TWO"}});
        clock.close();
        QVERIFY(clock.open());
        // Two company rows give two rows.
        QCOMPARE(clock.recordCount(), 2);
        const QDateTime now = t->dm().serverNow();
        QVERIFY(now.isValid());
        QVERIFY(qAbs(now.secsTo(QDateTime::currentDateTime())) < 60); // local time, not UTC
        Dataset &st = t->dm().ds("brw_ST");
        QVERIFY(st.open());
        QVERIFY(st.asDateTime("NOW").isValid());
    }

    // Two workstations saving at the same moment on the SQLite file. A save reads before it
    // writes (the concurrent-change check); the second one waits for the first one's write to
    // end instead of failing at once with the driver's "database is locked".
    void aSecondSaveWaitsForTheFirstOnesWrite()
    {
        const qint64 id = addUser("ann", "ANN");
        // holding signals that the other connection has written inside its open transaction; done
        // signals that it has finished and closed.
        QSemaphore holding, done;
        Result otherWrite, otherCommit;
        std::thread other([&] {
            // A second connection in its own thread stands in for another workstation.
            Database db(QStringLiteral("other-workstation"));
            otherWrite = t->openOther(db);
            if (otherWrite) {
                Transaction tx(db);
                otherWrite = tx.status();
                if (otherWrite)
                    otherWrite = db.exec(QStringLiteral("UPDATE USERADMIN SET NAME = 'ANN (THERE)' WHERE ID = ?"), {id});
                // Released on both paths, so the main thread never waits forever if the other
                // connection fails to open.
                holding.release();
                QThread::msleep(300); // the other save is still writing
                // Commits only after the update succeeded; otherwise the earlier failure is
                // carried into otherCommit.
                otherCommit = otherWrite ? tx.commit() : otherWrite;
            } else {
                holding.release();
            }
            db.close();
            done.release();
        });
        holding.acquire();
        QVERIFY2(otherWrite, qPrintable(otherWrite.message()));

        Result mine;
        {
            Transaction tx(t->db());
            mine = tx.status();
            if (mine)
                (void)t->scalar(QStringLiteral("SELECT UPDATEDBY FROM USERADMIN WHERE ID = ?"), {id});
            if (mine)
                mine = t->db().exec(QStringLiteral("UPDATE USERADMIN SET NAME = 'ANN (HERE)' WHERE ID = ?"), {id});
            if (mine)
                mine = tx.commit();
        }
        // Waits for the other thread to finish before joining it and checking both results.
        done.acquire();
        other.join();
        QVERIFY2(mine, qPrintable(mine.message()));
        QVERIFY2(otherCommit, qPrintable(otherCommit.message()));
        // The main save commits after the other one, so its name is the one that remains.
        QCOMPARE(t->scalar(QStringLiteral("SELECT NAME FROM USERADMIN WHERE ID = ?"), {id}).toString(),
                 QStringLiteral("ANN (HERE)"));
    }

    // When the other write does not end in time, the failure is known for what it is.
    void aWriteThatCannotGetTheDatabaseIsBusy()
    {
        if (t->onServer())
            QSKIP("SQLite's lock of the whole file at the start of a write; a server locks rows");
        const qint64 id = addUser("ann", "ANN");
        Database other(QStringLiteral("other-workstation"));
        // The other connection begins a transaction and updates a row without committing, so it
        // holds SQLite's write lock.
        QVERIFY(other.openSqlite(t->path()));
        QVERIFY(other.begin());
        QVERIFY(other.exec(QStringLiteral("UPDATE USERADMIN SET NAME = 'ANN (THERE)' WHERE ID = ?"), {id}));
        // A 100 ms busy timeout makes the main connection's wait end quickly while the lock is
        // still held.
        QVERIFY(t->db().setBusyTimeout(100));

        Transaction tx(t->db());
        // Starting the transaction already fails, and the failure is marked as busy.
        QVERIFY(!tx.status().ok());
        QVERIFY(tx.status().busy());
        QVERIFY(Database::isBusy(tx.status()));
        // A failure that arrives as the driver's text alone is recognised too; others are not.
        QVERIFY(Database::isBusy(Result::failure(QStringLiteral("USERADMIN: database is locked"))));
        QVERIFY(!Database::isBusy(Result::failure(QStringLiteral("UNIQUE constraint failed: USERADMIN.ID"))));
        // The rollback releases the lock before cleanup destroys the database.
        other.rollback();
    }

    void openFailsClearlyWithoutConnection()
    {
        // With the connection closed, open must fail with a message saying so rather than running
        // the query.
        t->db().close();
        Dataset &q = user();
        const Result r = q.open();
        QVERIFY(!r.ok());
        QVERIFY(r.message().contains("not connected"));
    }
};

// Runs the tests without a GUI application; the .moc include is needed because this Q_OBJECT class
// is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDataset)
#include "tst_dataset.moc"
