// The table definitions: the SQLite database they create, the T-SQL script for the hospital's
// server, the widths that the overlong-input check takes from them, and the indexes behind the
// frequent look-ups.
#include "schema.h"
#include "testdb.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace kiv;
using kiv::test::TestDb;

class TestSchema : public QObject {
    Q_OBJECT

    // The CREATE TABLE statement of one table in a dialect, split into its column lines.
    static QStringList columnLines(const SqlDialect &dialect, const QString &table)
    {
        // The header is matched together with the newline after it, so only a statement laid out
        // with its header alone on the first line and one column per line qualifies; the split
        // below depends on that layout.
        const QString head = QStringLiteral("CREATE TABLE %1 (").arg(table);
        for (const QString &stmt : Schema::createStatements(dialect)) {
            if (!stmt.startsWith(head + QLatin1Char('\n')))
                continue;
            // Splitting on newlines gives the header, one line per column, then the closing
            // parenthesis.
            QStringList lines = stmt.split(QLatin1Char('\n'));
            lines.removeFirst(); // CREATE TABLE
            // Dropping the first and last lines assumes the closing parenthesis stands alone on
            // the final line.
            lines.removeLast();  // ")"
            // The comma is chopped before trimming, so a line such as "    LOGINNAME char(10)
            // NULL," becomes "LOGINNAME char(10) NULL" and can be compared word for word with the
            // expected text.
            for (QString &l : lines) {
                if (l.endsWith(QLatin1Char(',')))
                    l.chop(1);
                l = l.trimmed();
            }
            return lines;
        }
        // No matching statement gives an empty list, which callers read as a table missing from
        // the script.
        return {};
    }

private slots:
    void sqliteDatabaseHasEveryTableAndColumn()
    {
        TestDb t; // creating the schema already fails on a duplicate table or column
        // Schema::table must find each of these names in the definitions; the loop below then
        // checks every defined table, these and the rest alike, against the database.
        const QStringList required = {"USERADMIN", "USERADMINDETAIL", "SYS_COMPANYLIST", "HIS_PHYSICIANSLIST",
                                      "HIS_PFRECORD", "HIS_HOSPITALRECORD", "HIS_DISPOSITION", "HIS_PHICCASELIST",
                                      "HIS_ROOMRECORD", "HIS_ROOMLIST", "HIS_PHICCF4"};
        for (const QString &name : required)
            QVERIFY2(Schema::table(name), qPrintable(name));
        for (const TableDef &def : Schema::tables()) {
            // The columns of a query of the table: what every driver reports alike.
            QSqlQuery q(t.db().handle());
            // "WHERE 1 = 0" returns no rows but the result still carries the column set, so this
            // works on a freshly created, empty database.
            QVERIFY2(q.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(def.name)), qPrintable(def.name));
            const QSqlRecord rec = q.record();
            QVERIFY2(!rec.isEmpty(), qPrintable(def.name));
            // Comparing the count catches columns in the database that the definition lacks; the
            // name check below catches definition columns the database lacks.
            QCOMPARE(rec.count(), def.columns.size());
            for (const ColumnDef &c : def.columns)
                QVERIFY2(rec.contains(c.name), qPrintable(def.name + QLatin1Char('.') + c.name));
        }
        // Every module flag of the user table exists, down to the last one the user queries name.
        QCOMPARE(Schema::column("USERADMIN", "CREDITLIMIT")->width, 1);
        // The bound on the column count guards against the user table losing a large share of its
        // columns without any single check failing.
        QVERIFY(Schema::table("USERADMIN")->columns.size() > 250);
    }

    // Each row gives a table and the exact column line expected in the SQL Server script after
    // columnLines trims it, so spacing counts too, as in "numeric(18, 4)".
    void sqlServerScriptDeclaresTheHospitalTypes_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("line");
        QTest::newRow("user key") << "USERADMIN" << "ID bigint IDENTITY(1,1) NOT NULL PRIMARY KEY";
        QTest::newRow("login name") << "USERADMIN" << "LOGINNAME char(10) NULL";
        QTest::newRow("user name") << "USERADMIN" << "NAME char(60) NULL";
        QTest::newRow("physician link") << "USERADMIN" << "PFID int NULL";
        QTest::newRow("login address") << "USERADMIN" << "LOGINIP varchar(30) NULL";
        QTest::newRow("signature") << "USERADMIN" << "ESIGNATURE varbinary(max) NULL";
        QTest::newRow("first module flag") << "USERADMIN" << "CHRNG_CASHIER char(1) NULL";
        QTest::newRow("menu item") << "USERADMINDETAIL" << "MENUITEM char(100) NULL";
        QTest::newRow("summary key") << "HIS_PHICCF4" << "ID bigint IDENTITY(1,1) NOT NULL PRIMARY KEY";
        QTest::newRow("summary link") << "HIS_PHICCF4" << "HOSPITALRECORDID numeric(18, 4) NULL";
        QTest::newRow("finding flag") << "HIS_PHICCF4" << "CVSMURMUR char(1) NULL";
        QTest::newRow("unused flag") << "HIS_PHICCF4" << "SKINSWELLING char(1) NULL";
        QTest::newRow("others text") << "HIS_PHICCF4" << "NEUROOTHERS text NULL";
        QTest::newRow("history") << "HIS_PHICCF4" << "PERTINENTMEDHISTORY varchar(2000) NULL";
        QTest::newRow("heart rate") << "HIS_PHICCF4" << "VITALHR char(100) NULL";
        QTest::newRow("height") << "HIS_PHICCF4" << "HEIGHT float NULL";
        QTest::newRow("holder address") << "HIS_PHICCF4" << "RECORDHOLDERIP varchar(25) NULL";
        QTest::newRow("posted at") << "HIS_PHICCF4" << "CF4POSTEDDATETIME datetime NULL";
        QTest::newRow("admission key") << "HIS_HOSPITALRECORD" << "ID bigint IDENTITY(1,1) NOT NULL PRIMARY KEY";
        QTest::newRow("chief complaint") << "HIS_HOSPITALRECORD" << "CHIEFCOMPLAINT char(255) NULL";
        QTest::newRow("nurse") << "HIS_HOSPITALRECORD" << "NURSE varchar(200) NULL";
        QTest::newRow("age text") << "HIS_HOSPITALRECORD" << "AGE char(4) NULL";
        QTest::newRow("posting copy") << "HIS_HOSPITALRECORD" << "CF4POSTED char(1) NULL";
        QTest::newRow("disposition") << "HIS_DISPOSITION" << "NAME char(20) NULL";
        QTest::newRow("disposition key") << "HIS_DISPOSITION" << "ID int NULL";
        QTest::newRow("room name") << "HIS_ROOMLIST" << "NAME char(30) NULL";
        QTest::newRow("signatory") << "SYS_COMPANYLIST" << "POSIG5DESIGNATION varchar(100) NULL";
        QTest::newRow("accreditation") << "SYS_COMPANYLIST" << "PHICACCREDITATIONNO varchar(50) NULL";
        QTest::newRow("fee physician") << "HIS_PFRECORD" << "DRNAME char(60) NULL";
    }
    void sqlServerScriptDeclaresTheHospitalTypes()
    {
        QFETCH(QString, table);
        QFETCH(QString, line);
        const QStringList lines = columnLines(SqlDialect(SqlDialect::MsSql), table);
        // An empty list means the script has no CREATE TABLE statement for this table, which is
        // reported apart from a wrong column.
        QVERIFY2(!lines.isEmpty(), qPrintable(table));
        // On failure the message lists the script's lines containing the expected column name
        // followed by a space; for "LOGINNAME char(10) NULL" the filter is "LOGINNAME ", showing
        // what the script declares instead. This is a substring match, so for "ID " lines such as
        // "HOSPITALRECORDID numeric(18, 4) NULL" are listed too.
        QVERIFY2(lines.contains(line), qPrintable(lines.filter(line.section(QLatin1Char(' '), 0, 0) + QLatin1Char(' '))
                                                      .join(QLatin1String(" | "))));
    }

    void sqlServerScriptIsReadableTSql()
    {
        const QString script = Schema::script(SqlDialect(SqlDialect::MsSql));
        // Every occurrence of "CREATE TABLE " is counted, so a note or comment containing that
        // text would also change the count.
        const int tables = script.count(QStringLiteral("CREATE TABLE "));
        QCOMPARE(tables, int(Schema::tables().size()));
        // Each statement stands in its own batch, and each table carries its note.
        QCOMPARE(script.count(QStringLiteral("\nGO\n")), tables + int(buildIndexDefs().size()));
        // The note is a T-SQL line comment that starts with the table name.
        QVERIFY(script.contains(QStringLiteral("-- HIS_PHICCF4: ")));
        QVERIFY(script.contains(QStringLiteral("ON HIS_PHICCF4 (HOSPITALRECORDID)")));
        // AUTOINCREMENT is SQLite's key syntax; its absence shows the script declares keys with
        // IDENTITY, as the data rows of the type test expect.
        QVERIFY(!script.contains(QStringLiteral("AUTOINCREMENT")));
    }

    // The same exact-match rule as the SQL Server rows holds: each line must equal the PostgreSQL
    // script's trimmed column line.
    void postgresScriptDeclaresTheTypes_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("line");
        QTest::newRow("key") << "USERADMIN" << "ID bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY";
        QTest::newRow("fixed char") << "USERADMIN" << "LOGINNAME char(10) NULL";
        QTest::newRow("signature") << "USERADMIN" << "ESIGNATURE bytea NULL";
        QTest::newRow("numeric link") << "HIS_PHICCF4" << "HOSPITALRECORDID numeric(18, 4) NULL";
        QTest::newRow("float") << "HIS_PHICCF4" << "HEIGHT double precision NULL";
        QTest::newRow("date-time without zone") << "HIS_PHICCF4" << "CF4POSTEDDATETIME timestamp(3) NULL";
    }
    void postgresScriptDeclaresTheTypes()
    {
        QFETCH(QString, table);
        QFETCH(QString, line);
        // On failure only the expected line is printed, not what the script holds.
        QVERIFY2(columnLines(SqlDialect(SqlDialect::Postgres), table).contains(line), qPrintable(line));
    }

    // The catalogue's SQL Server text on PostgreSQL: the local clock, and LIKE as SQL Server does it
    // (without case, on numbers as on text).
    void postgresTranslation_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("clock") << "SELECT CURRENT_TIMESTAMP AS NOW" << "SELECT LOCALTIMESTAMP AS NOW";
        // An operand of LIKE is cast to text and the operator becomes ILIKE, so a numeric column
        // can be searched like text and without regard to case.
        QTest::newRow("number searched") << "WHERE D.ID LIKE ? AND D.CANCELLED = 'N'"
                                         << "WHERE CAST(D.ID AS text) ILIKE ? AND D.CANCELLED = 'N'";
        QTest::newRow("function of a column") << "WHERE UPPER(DESCRIPTION) LIKE ? ORDER BY 1"
                                              << "WHERE CAST(UPPER(DESCRIPTION) AS text) ILIKE ? ORDER BY 1";
        QTest::newRow("not like") << "WHERE NAME NOT LIKE ?" << "WHERE CAST(NAME AS text) NOT ILIKE ?";
        // Text with neither the clock nor LIKE must come back unchanged.
        QTest::newRow("nothing to adapt") << "SELECT NAME FROM USERADMIN WHERE ID = ?"
                                          << "SELECT NAME FROM USERADMIN WHERE ID = ?";
    }
    void postgresTranslation()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        const SqlDialect pg(SqlDialect::Postgres);
        QCOMPARE(pg.translate(sql), expected);
        // Translating an already translated text must give the same result, so a CAST already in
        // place is not wrapped a second time.
        QCOMPARE(pg.translate(pg.translate(sql)), expected);
        // This check is the same for every data row: an insert naming a key column reads the key
        // back with RETURNING.
        QCOMPARE(pg.insertStatement(QStringLiteral("USERADMIN"), {QStringLiteral("NAME")}, QStringLiteral("ID")),
                 QStringLiteral("INSERT INTO USERADMIN (NAME) VALUES (?) RETURNING ID"));
    }

    // Each row names a dataset, a clause that selects no rows so the dataset opens empty, a field,
    // and the width expected for that field.
    void widthsDriveTheOverlongCheck_data()
    {
        QTest::addColumn<QString>("dataset");
        QTest::addColumn<QString>("emptyClause");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("width");
        QTest::newRow("login name") << "qry_User" << "WHERE ID = 0" << "LOGINNAME" << 10;
        QTest::newRow("password") << "qry_User" << "WHERE ID = 0" << "LOGINPASSWORD" << 10;
        QTest::newRow("chief complaint") << "qry_HospRec" << "WHERE H.ID = 0" << "CHIEFCOMPLAINT" << 255;
        QTest::newRow("pain site") << "qry_RFA" << "WHERE ID = 0" << "PAIN_SITE" << 100;
        QTest::newRow("systolic") << "qry_RFA" << "WHERE ID = 0" << "SYSTOLIC" << 10;
        QTest::newRow("unpost remarks") << "qry_RFA" << "WHERE ID = 0" << "UNPOSTREMARKS" << 500;
        QTest::newRow("holder address") << "qry_RecordHolder" << "WHERE ID = 0" << "RECORDHOLDERIP" << 25;
        QTest::newRow("posting flag") << "qry_PatRec" << "WHERE ID = 0" << "CF4POSTED" << 1;
    }
    void widthsDriveTheOverlongCheck()
    {
        QFETCH(QString, dataset);
        QFETCH(QString, emptyClause);
        QFETCH(QString, field);
        QFETCH(int, width);
        TestDb t;
        Dataset &d = t.dm().ds(dataset);
        // The schema width of the field in the dataset's update table and the dataset's own field
        // size must agree.
        QCOMPARE(Schema::column(d.updateTable(), field)->width, width);
        QCOMPARE(d.field(field)->size, width);
        // Opening on a clause that matches nothing gives an empty dataset, so the append below
        // starts a new row without touching stored data.
        QVERIFY(d.openEmpty(emptyClause));
        QVERIFY(d.append());
        // One character over the width, for example 11 characters for LOGINNAME at width 10, is
        // accepted by setValue; the length is only rejected when the row is posted.
        QVERIFY(d.setValue(field, QString(width + 1, QLatin1Char('x'))));
        const Result tooLong = d.post();
        QVERIFY(!tooLong.ok());
        // The message must name the field, so the user can tell which input is too long.
        QVERIFY2(tooLong.message().contains(field), qPrintable(tooLong.message()));
        // The test relies on the same appended row still being open after the failed post, so it
        // can take a new value and be posted again.
        QVERIFY(d.setValue(field, QString(width, QLatin1Char('x'))));
        // A value of exactly the width posts, so the limit includes its bound.
        QVERIFY(d.post());
    }

    // Each row is a look-up that the program runs often; the test below requires SQLite to plan it
    // with an index.
    void frequentLookUpsUseAnIndex_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("admitted in a period")
            << "SELECT ID FROM HIS_HOSPITALRECORD D WHERE (D.DATETIMEADMITTED BETWEEN '2021-05-01' AND '2021-08-31')";
        QTest::newRow("discharged in a period")
            << "SELECT ID FROM HIS_HOSPITALRECORD D WHERE (D.DATETIMEDISCHARGED BETWEEN '2021-05-01' AND '2021-08-31')";
        QTest::newRow("summary of an admission") << "SELECT ID FROM HIS_PHICCF4 WHERE HOSPITALRECORDID = '12'";
        QTest::newRow("rooms of an admission")
            << "SELECT ID FROM HIS_ROOMRECORD WHERE HIS_ROOMRECORD.HOSPITALRECORDID = '12'";
        QTest::newRow("physicians of an admission") << "SELECT DRNAME FROM HIS_PFRECORD WHERE HOSPITALRECORDID = 12";
        QTest::newRow("sign-in") << "SELECT ID FROM USERADMIN WHERE USERADMIN.LOGINNAME = 'ann'";
    }
    void frequentLookUpsUseAnIndex()
    {
        QFETCH(QString, sql);
        TestDb t;
        // On a server the skip ends this row before the SQLite plan is read.
        if (t.onServer())
            QSKIP("the plan read here is SQLite's; a server keeps its own indexes");
        QSqlQuery q(t.db().handle());
        // Each row of SQLite's plan has a "detail" column, which reads, for example, "SEARCH ...
        // USING INDEX ..." when an index is used and "SCAN ..." when the whole table is read.
        QVERIFY(q.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + sql));
        QStringList plan;
        while (q.next())
            plan << q.value(QStringLiteral("detail")).toString();
        // Any step naming an index passes, covering indexes included; the failure message lists
        // each plan step.
        QVERIFY2(plan.join(QLatin1Char(' ')).contains(QStringLiteral("INDEX")), qPrintable(plan.join(QLatin1String(" | "))));
    }
};

// QTEST_GUILESS_MAIN runs every test slot under a QCoreApplication; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
