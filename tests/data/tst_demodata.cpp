// The demo database generator: repeatable from its seed, and covering what the program's
// screens and filters need (accounts, reference rows, every kind of admission and sales row).
#include "database.h"
#include "demodata.h"
#include "schema.h"

#include <QCryptographicHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace kiv;

namespace {

// A fixed clock for every build, so generated dates repeat from run to run; the six-month,
// thirty-day and still-in-the-ward checks below derive their bounds from this same value, so it
// and the options must change together.
const QDateTime kNow(QDate(2026, 3, 15), QTime(14, 30));

// Options shared by every build here: the default seed is used for the shared and "again"
// databases, seed 7 for "other", and scale 200 comes back as exactly 200 rows of
// HIS_HOSPITALRECORD.
DemoOptions smallOptions(quint32 seed = 20261212)
{
    DemoOptions o;
    o.scale = 200;
    o.seed = seed;
    o.now = kNow;
    return o;
}

} // namespace

// Builds one demo database in initTestCase and runs read-only SQL checks against it; only a few
// slots build extra databases, each in its own file in m_dir.
class TestDemoData : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir, so it is destroyed first and the database is released before the
    // temporary folder is removed.
    std::unique_ptr<Database> m_db; // one demo database shared by the read-only checks

    // Opens name.sqlite in m_dir, creates the schema, then fills it. Each step runs only if the
    // one before succeeded, the first failure is logged with its message, and nullptr is returned,
    // so callers QVERIFY the pointer.
    std::unique_ptr<Database> build(const QString &name, const DemoOptions &options)
    {
        auto db = std::make_unique<Database>(name);
        Result r = db->openSqlite(m_dir.filePath(name + QStringLiteral(".sqlite")));
        if (r)
            r = db->createSchema();
        if (r)
            r = fillDemoDatabase(*db, options);
        if (!r)
            qWarning("demo database %s: %s", qPrintable(name), qPrintable(r.message()));
        // The std::move is needed because a conditional expression is not a plain local name, so
        // no implicit move applies and a unique_ptr cannot be copied.
        return r ? std::move(db) : nullptr;
    }

    // Prepares the SQL on the given database, or on the shared one when db is null. It binds the
    // values in order to the '?' placeholders and returns the first column of the first row. On a
    // prepare failure, an exec failure or no row, it logs the SQL with the driver's error and
    // returns an invalid QVariant.
    QVariant scalar(const QString &sql, const QVariantList &binds = {}, Database *db = nullptr)
    {
        QSqlQuery q((db ? db : m_db.get())->handle());
        if (!q.prepare(sql)) {
            qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
            return {};
        }
        // Positional binding: the list must have one value per '?', in the order they appear in
        // the SQL.
        for (const QVariant &b : binds)
            q.addBindValue(b);
        // An aggregate such as COUNT(*) always yields one row, so for the counts here this branch
        // is reached only when exec fails.
        if (!q.exec() || !q.next()) {
            qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
            return {};
        }
        return q.value(0);
    }
    // Always queries the shared database; an invalid result from scalar converts to 0.
    int countOf(const QString &sql, const QVariantList &binds = {}) { return scalar(sql, binds).toInt(); }

    // One digest per table over every row and column, in insertion order.
    QMap<QString, QByteArray> digests(Database &db)
    {
        // Keyed by table name; each value is "rows:hex SHA-1", for example "200:" followed by the
        // digest, so a change in row count shows even before the hash is compared.
        QMap<QString, QByteArray> out;
        // Tables are visited in Schema order, and QMap orders keys anyway, so two maps compare
        // equal only if every table's digest matches.
        for (const TableDef &t : Schema::tables()) {
            // ORDER BY rowid makes row order the order of insertion, so the same inserts in the
            // same order give the same digest.
            QSqlQuery q(db.handle());
            if (!q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(t.name)))
                continue; // a table without rowid order is left out
            QCryptographicHash h(QCryptographicHash::Sha1);
            int rows = 0;
            while (q.next()) {
                ++rows;
                for (int i = 0; i < q.record().count(); ++i) {
                    // Each value is hashed as its text form in UTF-8; a NULL and an empty text
                    // both contribute nothing before the separator.
                    h.addData(q.value(i).toString().toUtf8());
                    // The 0x1f separator after each value keeps neighbouring values apart: without
                    // it, "AB","C" and "A","BC" would feed the same bytes into the hash.
                    h.addData(QByteArrayView("\x1f", 1));
                }
            }
            out.insert(t.name, QByteArray::number(rows) + ':' + h.result().toHex());
        }
        return out;
    }

private slots:
    // Runs once before every other slot; the shared database it builds is only read afterwards, so
    // the slots may run in any order.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_db = build(QStringLiteral("shared"), smallOptions());
        QVERIFY(m_db);
    }

    // The same seed must reproduce every table's digest exactly, and seed 7 must differ at least
    // in these four generated tables; the other tables are not compared for seed 7.
    void sameSeedGivesSameDatabaseOtherSeedAnother()
    {
        auto again = build(QStringLiteral("again"), smallOptions());
        auto other = build(QStringLiteral("other"), smallOptions(7));
        QVERIFY(again && other);
        const auto first = digests(*m_db);
        QCOMPARE(digests(*again), first);
        const auto third = digests(*other);
        QVERIFY(third.value(QStringLiteral("HIS_HOSPITALRECORD")) != first.value(QStringLiteral("HIS_HOSPITALRECORD")));
        QVERIFY(third.value(QStringLiteral("HIS_SALESDETAIL")) != first.value(QStringLiteral("HIS_SALESDETAIL")));
        QVERIFY(third.value(QStringLiteral("HIS_DOCTORSORDER")) != first.value(QStringLiteral("HIS_DOCTORSORDER")));
        QVERIFY(third.value(QStringLiteral("HIS_PHICDRUGS")) != first.value(QStringLiteral("HIS_PHICDRUGS")));
        // Matches o.scale in smallOptions: scale 200 gives 200 admissions.
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM HIS_HOSPITALRECORD")), 200);
    }

    // One row per demo account: its sign-in name and password, the expected ADMINISTRATOR,
    // UNPOSTKIV and PHARMACYACCESS flags, whether it is linked to a physician, and CANCELLED.
    void accounts_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("administrator");
        QTest::addColumn<QString>("unpost");
        QTest::addColumn<QString>("pharmacy");
        QTest::addColumn<bool>("physician");
        QTest::addColumn<QString>("cancelled");
        QTest::newRow("administrator") << "ADMIN" << "admin123" << "Y" << "N" << "N" << false << "N";
        QTest::newRow("physician who posts") << "DRSANTOS" << "santos123" << "N" << "Y" << "N" << true << "N";
        QTest::newRow("physician who does not post") << "DRREYES" << "reyes123" << "N" << "N" << "N" << true << "N";
        QTest::newRow("pharmacy") << "PHARMACY" << "pharma123" << "N" << "N" << "Y" << false << "N";
        QTest::newRow("cancelled") << "FORMER" << "former123" << "N" << "Y" << "N" << true << "Y";
    }

    // Looks the account up by name and password together, so a wrong password in the data shows as
    // no row and the login is named in the failure.
    void accounts()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QSqlQuery q(m_db->handle());
        // The sub-select counts rows of HIS_PHYSICIANSLIST whose ID equals the account's PFID: 1
        // for a linked physician, 0 otherwise.
        QVERIFY(q.prepare(QStringLiteral("SELECT ADMINISTRATOR, UNPOSTKIV, PHARMACYACCESS, PFID, CANCELLED, "
                                         "(SELECT COUNT(*) FROM HIS_PHYSICIANSLIST P WHERE P.ID = U.PFID) "
                                         "FROM USERADMIN U WHERE LOGINNAME = ? AND LOGINPASSWORD = ?")));
        q.addBindValue(login);
        q.addBindValue(password);
        QVERIFY(q.exec());
        QVERIFY2(q.next(), qPrintable(login));
        QFETCH(QString, administrator);
        QFETCH(QString, unpost);
        QFETCH(QString, pharmacy);
        QFETCH(bool, physician);
        QFETCH(QString, cancelled);
        QCOMPARE(q.value(0).toString(), administrator);
        QCOMPARE(q.value(1).toString(), unpost);
        QCOMPARE(q.value(2).toString(), pharmacy);
        // A physician account has a positive PFID; for the others, NULL or 0 converts to 0 and
        // gives false.
        QCOMPARE(q.value(3).toInt() > 0, physician);
        QCOMPARE(q.value(5).toInt(), physician ? 1 : 0); // PFID names a physician of the list
        QCOMPARE(q.value(4).toString(), cancelled);
        QVERIFY(!q.next()); // sign-in names are unique
    }

    // Checks the fixed rows the generator writes whatever the seed, and that the foreign keys of
    // the generated rows point at existing rows.
    void referenceRows()
    {
        // The hospital's own record.
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM SYS_COMPANYLIST WHERE ID = 1 AND CANCELLED = 'N' "
                                        "AND TRIM(NAME) <> '' AND LENGTH(PHICACCREDITATIONNO) = 9 "
                                        "AND TRIM(PHIC_REPRESENTATIVE) <> '' AND TRIM(CITY) <> ''")),
                 1);
        // Dispositions 1 to 9, with the names the printouts mark.
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM HIS_DISPOSITION")), 9);
        // One query checks both ends: MIN 1 and MAX 9 give 1 * 10 + 9 = 19.
        QCOMPARE(countOf(QStringLiteral("SELECT MIN(ID) * 10 + MAX(ID) FROM HIS_DISPOSITION")), 19);
        // Disposition 6 must carry exactly this name.
        QCOMPARE(scalar(QStringLiteral("SELECT NAME FROM HIS_DISPOSITION WHERE ID = 6")).toString(), QStringLiteral("IMPROVED"));
        // Catalogues.
        QVERIFY(countOf(QStringLiteral("SELECT COUNT(DISTINCT CODE) FROM HIS_ICDCODE WHERE CANCELLED = 'N'")) >= 200);
        // At least ten live frequencies and ten live routes, counted separately.
        QVERIFY(countOf(QStringLiteral("SELECT COUNT(*) FROM INV_FREQUENCY WHERE CANCELLED = 'N'")) >= 10);
        QVERIFY(countOf(QStringLiteral("SELECT COUNT(*) FROM INV_ROUTE WHERE CANCELLED = 'N'")) >= 10);
        // Every case rate of an admission and every room of the history exists.
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM HIS_HOSPITALRECORD H WHERE PHICCLASSID IS NULL OR "
                                        "NOT EXISTS (SELECT 1 FROM HIS_PHICCASELIST C WHERE C.ID = H.PHICCLASSID)")),
                 0);
        // Every room-history row must point at an existing room of HIS_ROOMLIST.
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM HIS_ROOMRECORD R WHERE NOT EXISTS "
                                        "(SELECT 1 FROM HIS_ROOMLIST L WHERE L.ID = R.ROOMLISTID)")),
                 0);
        // The latest room is the one on the hospital record.
        QCOMPARE(countOf(QStringLiteral(
                     "SELECT COUNT(*) FROM HIS_HOSPITALRECORD H WHERE H.ROOMNAME <> (SELECT L.NAME FROM HIS_ROOMRECORD R "
                     "JOIN HIS_ROOMLIST L ON L.ID = R.ROOMLISTID WHERE R.HOSPITALRECORDID = H.ID ORDER BY R.ID DESC LIMIT 1)")),
                 0);
    }

    // Each row is a WHERE clause that at least one admission of the shared database must satisfy,
    // so the screens and filters have data of every kind.
    void admissionsCoverEveryKind_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::newRow("still admitted") << "DATETIMEDISCHARGED IS NULL AND CANCELLED = 'N'";
        QTest::newRow("discharged") << "DATETIMEDISCHARGED IS NOT NULL AND DISPOSITIONID BETWEEN 1 AND 9";
        QTest::newRow("male") << "SEX = 'MALE'";
        QTest::newRow("female") << "SEX = 'FEMALE'";
        QTest::newRow("cancelled") << "CANCELLED = 'Y'";
        QTest::newRow("referred") << "TRIM(TRANSREASON) <> '' AND TRIM(NAMEREFHCI) <> ''";
        // "Not referred" means NULL, not blank text; referred admissions carry both a reason and a
        // referring facility.
        QTest::newRow("not referred") << "TRANSREASON IS NULL";
        QTest::newRow("newborn") << "AGEYY = 0";
        QTest::newRow("old") << "AGEYY >= 75";
        // Inside an SQL string literal a doubled quote stands for one apostrophe, so this pattern
        // matches any last name containing one.
        QTest::newRow("apostrophe in name") << "LASTNAME LIKE '%''%'";
        QTest::newRow("DELA CRUZ") << "LASTNAME = 'DELA CRUZ'";
        QTest::newRow("long diagnoses") << "LENGTH(TRIM(ADMITINGDIAGNOSIS)) > 108 AND LENGTH(TRIM(PRINCIPALDIAGNOSIS)) > 108";
        QTest::newRow("second case rate") << "PHICCLASSID2 IS NOT NULL";
        QTest::newRow("posted") << "CF4POSTED = 'Y' AND CF4POSTEDBY IS NOT NULL AND CF4POSTEDDATETIME IS NOT NULL";
    }

    // The condition is appended after WHERE and printed on failure, so the failing kind is named.
    void admissionsCoverEveryKind()
    {
        QFETCH(QString, condition);
        QVERIFY2(countOf(QStringLiteral("SELECT COUNT(*) FROM HIS_HOSPITALRECORD WHERE ") + condition) > 0,
                 qPrintable(condition));
    }

    // Every admission must lie within 183 days before kNow and no later than kNow, and a discharge
    // must come strictly after its admission and not after kNow.
    void admissionDatesAreTheLastSixMonths()
    {
        // The bounds are bound as canonicalDateTime text, in the form the dates are compared
        // against.
        const QString from = SqlDialect::canonicalDateTime(kNow.addDays(-183));
        const QString now = SqlDialect::canonicalDateTime(kNow);
        // For an admission still in the ward, DATETIMEDISCHARGED is NULL, so both discharge
        // comparisons are unknown and the row is not counted.
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM HIS_HOSPITALRECORD WHERE DATETIMEADMITTED < ? "
                                        "OR DATETIMEADMITTED > ? OR DATETIMEDISCHARGED > ? "
                                        "OR DATETIMEDISCHARGED <= DATETIMEADMITTED"),
                         {from, now, now}),
                 0);
        // Patients still in the ward came in mostly during the last month.
        const int admitted = countOf(QStringLiteral("SELECT COUNT(*) FROM HIS_HOSPITALRECORD WHERE DATETIMEDISCHARGED IS NULL"));
        // Admissions still in the ward that came in on or after kNow minus 30 days.
        const int recent = countOf(QStringLiteral("SELECT COUNT(*) FROM HIS_HOSPITALRECORD WHERE DATETIMEDISCHARGED IS NULL "
                                                  "AND DATETIMEADMITTED >= ?"),
                                   {SqlDialect::canonicalDateTime(kNow.addDays(-30))});
        QVERIFY(admitted > 0);
        // At least 80 percent, without integer division: with 11 still admitted, recent * 10 must
        // reach 88, so recent must be 9 or more.
        QVERIFY(recent * 10 >= admitted * 8);
    }

    // Among admissions that are not cancelled, some have a posted summary, some a draft and some
    // none; the posted state must agree in both directions between HIS_PHICCF4 and
    // HIS_HOSPITALRECORD.
    void clinicalSummariesInEveryState()
    {
        // Posted, draft and none; posted ones are discharged and copied onto the hospital record.
        const QString base = QStringLiteral("SELECT COUNT(*) FROM HIS_HOSPITALRECORD H WHERE H.CANCELLED = 'N' AND ");
        // Each of these three counts needs at least one admission in its state.
        QVERIFY(countOf(base + "EXISTS (SELECT 1 FROM HIS_PHICCF4 C WHERE C.HOSPITALRECORDID = H.ID AND C.CF4POSTED = 'Y')") > 0);
        QVERIFY(countOf(base + "EXISTS (SELECT 1 FROM HIS_PHICCF4 C WHERE C.HOSPITALRECORDID = H.ID AND C.CF4POSTED = 'N')") > 0);
        QVERIFY(countOf(base + "NOT EXISTS (SELECT 1 FROM HIS_PHICCF4 C WHERE C.HOSPITALRECORDID = H.ID)") > 0);
        // A posted summary whose admission is not discharged, or whose CF4POSTED, poster or
        // posting time differ from the summary's, is counted as a mismatch.
        QCOMPARE(countOf(QStringLiteral(
                     "SELECT COUNT(*) FROM HIS_PHICCF4 C JOIN HIS_HOSPITALRECORD H ON H.ID = C.HOSPITALRECORDID "
                     "WHERE C.CF4POSTED = 'Y' AND (H.DATETIMEDISCHARGED IS NULL OR H.CF4POSTED <> 'Y' "
                     "OR H.CF4POSTEDBY <> C.CF4POSTEDBY OR H.CF4POSTEDDATETIME <> C.CF4POSTEDDATETIME)")),
                 0);
        // The converse: an admission marked posted must have a posted summary.
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM HIS_HOSPITALRECORD H WHERE H.CF4POSTED = 'Y' AND NOT EXISTS "
                                        "(SELECT 1 FROM HIS_PHICCF4 C WHERE C.HOSPITALRECORDID = H.ID AND C.CF4POSTED = 'Y')")),
                 0);
        // At most one summary per admission.
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM (SELECT HOSPITALRECORDID FROM HIS_PHICCF4 "
                                        "GROUP BY HOSPITALRECORDID HAVING COUNT(*) > 1)")),
                 0);
    }

    // The first row is the filter the generation takes (not cancelled, SOAID 4, positive quantity,
    // transaction type 1 or 2); each other row breaks one part of it or picks an item by library
    // link, so both sides are present.
    void salesIncludeRowsGenerationLeavesOut_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::newRow("taken by generation")
            << "S.CANCELLED = 'N' AND D.SOAID = 4 AND D.QTY > 0 AND S.TRANSTYPEID IN (1,2)";
        QTest::newRow("other statement account") << "D.SOAID <> 4";
        QTest::newRow("other transaction type") << "S.TRANSTYPEID NOT IN (1,2)";
        QTest::newRow("cancelled document") << "S.CANCELLED = 'Y'";
        QTest::newRow("zero quantity") << "D.QTY = 0";
        // True only for a fractional quantity: 2.5 rounds to 3, which differs, while 2 equals
        // ROUND(2).
        QTest::newRow("part of a pack") << "D.QTY <> ROUND(D.QTY)";
        // Items without a MEDICINECODE are not linked to the library.
        QTest::newRow("item outside the library") << "I.MEDICINECODE IS NULL";
        QTest::newRow("library item") << "I.MEDICINECODE IN (SELECT DRUGCODE FROM LIB_MEDICINE)";
    }

    // All joins are inner, so a row counts only if its header, inventory row, description,
    // generic, unit and admission all exist; a match therefore also proves that whole chain.
    void salesIncludeRowsGenerationLeavesOut()
    {
        QFETCH(QString, condition);
        QVERIFY2(countOf(QStringLiteral("SELECT COUNT(*) FROM HIS_SALESDETAIL D JOIN HIS_SALES S ON S.ID = D.HEADERID "
                                        "JOIN INV_INVENTORY V ON V.ID = D.ITEMINVID "
                                        "JOIN INV_DESCRIPTION I ON I.ID = V.INVDESCRIPTIONID "
                                        "JOIN INV_GENERIC G ON G.ID = I.GENERICID "
                                        "JOIN INV_ITEMUNIT U ON U.ID = I.INVUNITID "
                                        "JOIN HIS_HOSPITALRECORD H ON H.ID = S.REFID WHERE ")
                         + condition)
                     > 0,
                 qPrintable(condition));
    }

    // Covers returns in the generation's account and in others, cancelled returns, and the two
    // fixed admissions whose sales are large.
    void returnsAndHeavyAdmission()
    {
        // A live return with lines in account 4, which the generation has to net against the
        // sales.
        QVERIFY(countOf(QStringLiteral("SELECT COUNT(*) FROM HIS_SALESRETURN R JOIN HIS_SALESRETURNDETAIL D ON D.HEADERID = R.ID "
                                       "WHERE R.CANCELLED = 'N' AND D.SOAID = 4")) > 0);
        QVERIFY(countOf(QStringLiteral("SELECT COUNT(*) FROM HIS_SALESRETURN WHERE CANCELLED = 'Y'")) > 0);
        QVERIFY(countOf(QStringLiteral("SELECT COUNT(*) FROM HIS_SALESRETURNDETAIL WHERE SOAID <> 4")) > 0);
        // The benchmark admission: discharged, listed, thousands of lines over hundreds of items.
        const QVariantList heavy{DemoHeavySalesAdmission};
        // The heavy admission must exist once, be live and be discharged.
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM HIS_HOSPITALRECORD WHERE ID = ? AND CANCELLED = 'N' "
                                        "AND DATETIMEDISCHARGED IS NOT NULL"),
                         heavy),
                 1);
        // At least 3000 sale lines under its sales headers, whatever their account or type.
        QVERIFY(countOf(QStringLiteral("SELECT COUNT(*) FROM HIS_SALESDETAIL D JOIN HIS_SALES S ON S.ID = D.HEADERID "
                                       "WHERE S.REFID = ?"),
                        heavy)
                >= 3000);
        // At least 200 distinct items under the generation's filter, counted by description, so
        // different inventory rows of one item count once.
        QVERIFY(countOf(QStringLiteral("SELECT COUNT(DISTINCT V.INVDESCRIPTIONID) FROM HIS_SALESDETAIL D "
                                       "JOIN HIS_SALES S ON S.ID = D.HEADERID JOIN INV_INVENTORY V ON V.ID = D.ITEMINVID "
                                       "WHERE S.REFID = ? AND S.CANCELLED = 'N' AND D.SOAID = 4 AND D.QTY > 0 "
                                       "AND S.TRANSTYPEID IN (1,2)"),
                        heavy)
                >= 200);
        // Generation starts from an empty record there.
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM HIS_PHICDRUGS WHERE HOSPID IN (?, ?)"),
                         {DemoHeavySalesAdmission, DemoMediumSalesAdmission}),
                 0);
        // Returns never exceed what was sold of the item to the admission.
        QCOMPARE(countOf(QStringLiteral(
                     "SELECT COUNT(*) FROM HIS_SALESRETURNDETAIL RD JOIN HIS_SALESRETURN R ON R.ID = RD.HEADERID "
                     "WHERE RD.QTY > (SELECT COALESCE(SUM(D.QTY), 0) FROM HIS_SALESDETAIL D JOIN HIS_SALES S ON S.ID = D.HEADERID "
                     "JOIN INV_INVENTORY V ON V.ID = D.ITEMINVID JOIN INV_INVENTORY RV ON RV.ID = RD.ITEMINVID "
                     "WHERE S.REFID = R.REFID AND V.INVDESCRIPTIONID = RV.INVDESCRIPTIONID)")),
                 0);
    }

    // Every text fits its column, as the program's own writes require.
    void textsFitTheirColumns()
    {
        // Collects every offending column with its row count so that one failure lists them all.
        QStringList overlong;
        for (const TableDef &t : Schema::tables())
            for (const ColumnDef &c : t.columns) {
                // Only Char and VarChar columns with a declared width are checked; other types and
                // widths of 0 or less are skipped.
                if ((c.type != ColType::Char && c.type != ColType::VarChar) || c.width <= 0)
                    continue;
                // In SQLite, LENGTH of a text counts characters, so a VARCHAR(100) column holding
                // 101 characters is counted here.
                const int n = countOf(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE LENGTH(%2) > %3")
                                          .arg(t.name, c.name)
                                          .arg(c.width));
                if (n > 0)
                    overlong << QStringLiteral("%1.%2: %3 rows").arg(t.name, c.name).arg(n);
            }
        // The failure message names each table.column and how many of its rows are too long.
        QVERIFY2(overlong.isEmpty(), qPrintable(overlong.join(QStringLiteral(", "))));
    }

    // Each row is a finding that at least one posted summary must record, mostly a box marked not
    // normal together with non-blank "others" text.
    void summariesCoverEveryFinding_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::newRow("signs and symptoms, others") << "PERTINENT_OTHERS = 'Y' AND TRIM(PERTINENT_OTHERS_STATE) <> ''";
        QTest::newRow("pain with its site") << "PAIN = 'Y' AND TRIM(PAIN_SITE) <> ''";
        // Altered sensorium is expected with GENAWAKE 'N' and a description.
        QTest::newRow("altered sensorium") << "GENALTEREDSENSORIUM = 'Y' AND GENAWAKE = 'N' AND TRIM(GENALTEREDSENSORIUMTXT) <> ''";
        QTest::newRow("HEENT others") << "HEENTEN = 'N' AND TRIM(HEENOTH) <> ''";
        QTest::newRow("chest others") << "CHESTEN = 'N' AND TRIM(CHESOTHERS) <> ''";
        QTest::newRow("abdomen others") << "ABDEN = 'N' AND TRIM(ABDOTHERS) <> ''";
        QTest::newRow("skin others") << "SKINEN = 'N' AND TRIM(SKINOTHERS) <> ''";
        QTest::newRow("neuro others") << "NEUROEN = 'N' AND TRIM(NEUROOTHERS) <> ''";
        QTest::newRow("well baby") << "WB = 'Y'";
    }

    // The condition is joined to CF4POSTED = 'Y', so drafts do not count.
    void summariesCoverEveryFinding()
    {
        QFETCH(QString, condition);
        QVERIFY2(countOf(QStringLiteral("SELECT COUNT(*) FROM HIS_PHICCF4 WHERE CF4POSTED = 'Y' AND ") + condition) > 0,
                 qPrintable(condition));
    }

    // Each row is a kind of doctor's order that at least one row of HIS_DOCTORSORDER must show.
    void ordersCoverEveryKind_data()
    {
        QTest::addColumn<QString>("condition");
        // Validated at creation: the creator is the validator and both times are equal, on a type
        // 'D' order.
        QTest::newRow("validated in its dialog")
            << "VALIDATE = 'Y' AND CANCELLED = 'N' AND ORDERTYPE = 'D' AND ORDERVALIDATEBY = CREATEDBY "
               "AND ORDERVALIDATEDDATETIME = CREATEDDATETIME";
        // Validated afterwards: the last update is the validation itself, with the same user and
        // time, and it comes after creation.
        QTest::newRow("validated later")
            << "VALIDATE = 'Y' AND CANCELLED = 'N' AND UPDATEDBY = ORDERVALIDATEBY "
               "AND UPDATEDATETIME = ORDERVALIDATEDDATETIME AND ORDERVALIDATEDDATETIME > CREATEDDATETIME";
        QTest::newRow("phone order") << "ORDERTYPE = 'P' AND VALIDATE = 'Y' AND ORDERVALIDATEBY = CREATEDBY";
        QTest::newRow("waiting for validation") << "VALIDATE = 'N' AND CANCELLED = 'N' AND ORDERVALIDATEBY IS NULL";
        // A removed order was never validated and has a remover and a removal time no earlier than
        // its creation.
        QTest::newRow("removed") << "CANCELLED = 'Y' AND VALIDATE = 'N' AND CANCELLEDBY IS NOT NULL "
                                    "AND CANCELLEDDATETIME >= CREATEDDATETIME";
        // % in LIKE matches any text, so any room or physician name fits.
        QTest::newRow("admitting order") << "DOCTORSORDER LIKE 'ADMIT TO % UNDER DR. %'";
        QTest::newRow("fluids") << "DOCTORSORDER LIKE 'IVF: %'";
        QTest::newRow("work-up") << "DOCTORSORDER LIKE 'CBC, %'";
        // This pattern contains no % or _, so it matches only this text (SQLite's LIKE ignores
        // ASCII case).
        QTest::newRow("medicine") << "DOCTORSORDER LIKE 'PARACETAMOL 500MG 1 TAB PO Q4H PRN FOR FEVER >= 38.5'";
        QTest::newRow("discharge") << "DOCTORSORDER = 'MAY GO HOME'";
    }

    void ordersCoverEveryKind()
    {
        QFETCH(QString, condition);
        QVERIFY2(countOf(QStringLiteral("SELECT COUNT(*) FROM HIS_DOCTORSORDER WHERE ") + condition) > 0,
                 qPrintable(condition));
    }

    // Each row is a whole query that counts rows breaking one rule; every count must be 0.
    void ordersFollowTheProgramsRules_data()
    {
        QTest::addColumn<QString>("violations");
        // A posted summary needs at least one live order, and none of its live orders may still be
        // waiting for validation.
        QTest::newRow("posted summary without orders or with one waiting")
            << "SELECT COUNT(*) FROM HIS_PHICCF4 C WHERE C.CF4POSTED = 'Y' AND (NOT EXISTS (SELECT 1 FROM "
               "HIS_DOCTORSORDER O WHERE O.HOSPITALRECNO = C.HOSPITALRECORDID AND O.CANCELLED = 'N') OR EXISTS (SELECT 1 "
               "FROM HIS_DOCTORSORDER O WHERE O.HOSPITALRECNO = C.HOSPITALRECORDID AND O.CANCELLED = 'N' "
               "AND O.VALIDATE <> 'Y'))";
        // For an admission still in the ward, COALESCE puts the end of the stay at the bound
        // value, which ordersFollowTheProgramsRules sets to kNow.
        QTest::newRow("ordered outside the stay")
            << "SELECT COUNT(*) FROM HIS_DOCTORSORDER O JOIN HIS_HOSPITALRECORD H ON H.ID = O.HOSPITALRECNO "
               "WHERE O.DATEORDERED < H.DATETIMEADMITTED OR O.DATEORDERED > COALESCE(H.DATETIMEDISCHARGED, ?)";
        // Pairs orders of the same admission; an order with a higher ID must have a strictly later
        // date, so IDs 10 and 11 with equal dates count as a break.
        QTest::newRow("dates not increasing with the ID")
            << "SELECT COUNT(*) FROM HIS_DOCTORSORDER A JOIN HIS_DOCTORSORDER B ON B.HOSPITALRECNO = A.HOSPITALRECNO "
               "AND B.ID > A.ID WHERE B.DATEORDERED <= A.DATEORDERED";
        // The requesting physician must appear in the admission's HIS_PFRECORD rows.
        QTest::newRow("requested by a physician not of the admission")
            << "SELECT COUNT(*) FROM HIS_DOCTORSORDER O WHERE NOT EXISTS (SELECT 1 FROM HIS_PFRECORD P "
               "WHERE P.HOSPITALRECORDID = O.HOSPITALRECNO AND P.PHYSICIANSLISTID = O.ORDERREQUESTEDBY)";
        // A validated order needs a validator and a validation time no earlier than its order
        // date.
        QTest::newRow("validated without validator or date")
            << "SELECT COUNT(*) FROM HIS_DOCTORSORDER WHERE VALIDATE = 'Y' AND (ORDERVALIDATEBY IS NULL "
               "OR ORDERVALIDATEDDATETIME IS NULL OR ORDERVALIDATEDDATETIME < DATEORDERED)";
        // Type 'D' orders must be validated by an account with a PFID; NULL and 0 both count as
        // none.
        QTest::newRow("validated by an account without a physician")
            << "SELECT COUNT(*) FROM HIS_DOCTORSORDER O JOIN USERADMIN U ON U.ID = O.ORDERVALIDATEBY "
               "WHERE O.ORDERTYPE = 'D' AND COALESCE(U.PFID, 0) = 0";
        // A removed order must have VALIDATE 'N'.
        QTest::newRow("removed after validation") << "SELECT COUNT(*) FROM HIS_DOCTORSORDER WHERE CANCELLED = 'Y' AND VALIDATE <> 'N'";
        QTest::newRow("not in capitals") << "SELECT COUNT(*) FROM HIS_DOCTORSORDER WHERE DOCTORSORDER <> UPPER(DOCTORSORDER)";
        // Orders exist only for admissions that have a summary, posted or draft.
        QTest::newRow("orders without a summary")
            << "SELECT COUNT(*) FROM HIS_DOCTORSORDER O WHERE NOT EXISTS (SELECT 1 FROM HIS_PHICCF4 C "
               "WHERE C.HOSPITALRECORDID = O.HOSPITALRECNO)";
    }

    // Binds kNow when the query has a '?'; only the "ordered outside the stay" row has one, and a
    // query with more than one '?' would get only this single value.
    void ordersFollowTheProgramsRules()
    {
        QFETCH(QString, violations);
        const QVariantList binds = violations.contains(QLatin1Char('?')) ? QVariantList{SqlDialect::canonicalDateTime(kNow)}
                                                                        : QVariantList{};
        QCOMPARE(countOf(violations, binds), 0);
    }

    // At least two posted summaries have 40 or more live, validated orders, and most admissions
    // with orders have between 8 and 30 of them, cancelled ones included.
    void longCoursesInTheWard()
    {
        // A few posted summaries whose course in the ward runs over more than one printed page.
        QVERIFY(countOf(QStringLiteral("SELECT COUNT(*) FROM (SELECT O.HOSPITALRECNO FROM HIS_DOCTORSORDER O "
                                       "JOIN HIS_PHICCF4 C ON C.HOSPITALRECORDID = O.HOSPITALRECNO AND C.CF4POSTED = 'Y' "
                                       "WHERE O.CANCELLED = 'N' AND O.VALIDATE = 'Y' GROUP BY O.HOSPITALRECNO "
                                       "HAVING COUNT(*) >= 40)"))
                >= 2);
        // Most courses are of ordinary length.
        QVERIFY(countOf(QStringLiteral("SELECT COUNT(*) FROM (SELECT HOSPITALRECNO FROM HIS_DOCTORSORDER "
                                       "GROUP BY HOSPITALRECNO HAVING COUNT(*) BETWEEN 8 AND 30)"))
                > countOf(QStringLiteral("SELECT COUNT(DISTINCT HOSPITALRECNO) FROM HIS_DOCTORSORDER")) * 8 / 10);
    }

    // Each row counts medicine records that break one pharmacy rule; every count must be 0.
    void medicineRecordsFollowThePharmacy_data()
    {
        QTest::addColumn<QString>("violations");
        // A posted summary with none of the OPD, NB and WB boxes marked needs at least one live
        // medicine row.
        QTest::newRow("posted summary without medicines or a no-medicine box")
            << "SELECT COUNT(*) FROM HIS_PHICCF4 C WHERE C.CF4POSTED = 'Y' AND C.OPD <> 'Y' AND C.NB <> 'Y' "
               "AND C.WB <> 'Y' AND NOT EXISTS (SELECT 1 FROM HIS_PHICDRUGS D WHERE D.HOSPID = C.HOSPITALRECORDID "
               "AND D.CANCELLED = 'N')";
        // Each medicine must match a charged line of its admission under the generation's filter,
        // compared by description ID.
        QTest::newRow("item not charged to the admission")
            << "SELECT COUNT(*) FROM HIS_PHICDRUGS D WHERE NOT EXISTS (SELECT 1 FROM HIS_SALESDETAIL L "
               "JOIN HIS_SALES S ON S.ID = L.HEADERID JOIN INV_INVENTORY V ON V.ID = L.ITEMINVID "
               "WHERE S.REFID = D.HOSPID AND V.INVDESCRIPTIONID = D.INVID AND S.CANCELLED = 'N' "
               "AND S.TRANSTYPEID IN (1,2) AND L.SOAID = 4 AND L.QTY > 0)";
        // The LEFT JOIN leaves M.DRUGCODE NULL when the item has no library medicine, so that case
        // counts; otherwise code and description must equal the library's.
        QTest::newRow("not the item's library medicine")
            << "SELECT COUNT(*) FROM HIS_PHICDRUGS D JOIN INV_DESCRIPTION I ON I.ID = D.INVID "
               "LEFT JOIN LIB_MEDICINE M ON M.DRUGCODE = I.MEDICINECODE "
               "WHERE M.DRUGCODE IS NULL OR D.DRUGCODE <> M.DRUGCODE OR D.DRUGDESCRIPTION <> M.DRUGDESCRIPTION";
        // COALESCE makes a NULL count as an empty text; quantity and cost must be positive.
        QTest::newRow("empty dosage, frequency or route, or nothing given")
            << "SELECT COUNT(*) FROM HIS_PHICDRUGS WHERE TRIM(COALESCE(DOSSAGE, '')) = '' "
               "OR TRIM(COALESCE(FREQNAME, '')) = '' OR TRIM(COALESCE(ROUTENAME, '')) = '' OR QTY <= 0 OR COST <= 0";
        // The stored frequency and route names must be those of the IDs in their lists.
        QTest::newRow("frequency or route not of the lists")
            << "SELECT COUNT(*) FROM HIS_PHICDRUGS D WHERE NOT EXISTS (SELECT 1 FROM INV_FREQUENCY F WHERE "
               "F.ID = D.FREQUENCYID AND F.NAME = D.FREQNAME) OR NOT EXISTS (SELECT 1 FROM INV_ROUTE R WHERE "
               "R.ID = D.ROUTEID AND R.NAME = D.ROUTENAME)";
        // One medicine row per admission and item.
        QTest::newRow("a medicine twice") << "SELECT COUNT(*) FROM (SELECT HOSPID, INVID FROM HIS_PHICDRUGS "
                                             "GROUP BY HOSPID, INVID HAVING COUNT(*) > 1)";
        // Medicine records belong only to discharged admissions.
        QTest::newRow("record of an admission still in the ward")
            << "SELECT COUNT(*) FROM HIS_PHICDRUGS D JOIN HIS_HOSPITALRECORD H ON H.ID = D.HOSPID "
               "WHERE H.DATETIMEDISCHARGED IS NULL";
    }

    void medicineRecordsFollowThePharmacy()
    {
        QFETCH(QString, violations);
        QCOMPARE(countOf(violations), 0);
    }

    // Drafts must exist both with and without medicine rows; the %1 in the query takes EXISTS for
    // the first count and NOT EXISTS for the second.
    void medicineRecordsForDraftsToo()
    {
        // Drafts whose record was generated and saved, and drafts that have not got that far.
        const QString draft = QStringLiteral("SELECT COUNT(*) FROM HIS_PHICCF4 C WHERE C.CF4POSTED = 'N' AND %1 "
                                             "(SELECT 1 FROM HIS_PHICDRUGS D WHERE D.HOSPID = C.HOSPITALRECORDID)");
        QVERIFY(countOf(draft.arg(QStringLiteral("EXISTS"))) > 0);
        QVERIFY(countOf(draft.arg(QStringLiteral("NOT EXISTS"))) > 0);
    }

    // Each row counts diagnosis rows that disagree with the catalogue or the case rate; every
    // count must be 0.
    void diagnosesFollowTheCatalogue_data()
    {
        QTest::addColumn<QString>("violations");
        // A posted summary needs at least one live diagnosis.
        QTest::newRow("posted summary without a diagnosis")
            << "SELECT COUNT(*) FROM HIS_PHICCF4 C WHERE C.CF4POSTED = 'Y' AND NOT EXISTS (SELECT 1 FROM "
               "HIS_ICDRECORD R WHERE R.HOSPITALRECORDID = C.HOSPITALRECORDID AND R.CANCELLED = 'N')";
        // The LEFT JOIN makes a missing catalogue row count; otherwise code and description must
        // be copied exactly and the catalogue entry must be live.
        QTest::newRow("not as the catalogue has it")
            << "SELECT COUNT(*) FROM HIS_ICDRECORD R LEFT JOIN HIS_ICDCODE I ON I.ID = R.ICDID "
               "WHERE I.ID IS NULL OR I.CODE <> R.CODE OR I.DESCRIPTION <> R.DESCRIPTION OR I.CANCELLED <> 'N'";
        // Admissions with no diagnosis rows at all are skipped by the first EXISTS; the others
        // need a live diagnosis carrying their case rate's ICD code.
        QTest::newRow("without the admission's case rate code")
            << "SELECT COUNT(*) FROM HIS_HOSPITALRECORD H JOIN HIS_PHICCASELIST L ON L.ID = H.PHICCLASSID "
               "WHERE EXISTS (SELECT 1 FROM HIS_ICDRECORD R WHERE R.HOSPITALRECORDID = H.ID) AND NOT EXISTS "
               "(SELECT 1 FROM HIS_ICDRECORD R WHERE R.HOSPITALRECORDID = H.ID AND R.CANCELLED = 'N' "
               "AND R.CODE = L.ICDCODE)";
        // A removed diagnosis records who removed it and when.
        QTest::newRow("removed without who and when")
            << "SELECT COUNT(*) FROM HIS_ICDRECORD WHERE CANCELLED = 'Y' AND (CANCELLEDBY IS NULL "
               "OR CANCELLEDDATETIME IS NULL)";
    }

    void diagnosesFollowTheCatalogue()
    {
        QFETCH(QString, violations);
        QCOMPARE(countOf(violations), 0);
    }

    void diagnosesOfManyAdmissions()
    {
        // More admissions have diagnoses than there are posted summaries, so drafts or admissions
        // without a summary have them too.
        QVERIFY(countOf(QStringLiteral("SELECT COUNT(DISTINCT HOSPITALRECORDID) FROM HIS_ICDRECORD"))
                > countOf(QStringLiteral("SELECT COUNT(*) FROM HIS_PHICCF4 WHERE CF4POSTED = 'Y'")));
        // At least one diagnosis row is removed.
        QVERIFY(countOf(QStringLiteral("SELECT COUNT(*) FROM HIS_ICDRECORD WHERE CANCELLED = 'Y'")) > 0);
        // A long diagnosis carries the codes of its further diagnoses.
        QVERIFY(countOf(QStringLiteral("SELECT COUNT(*) FROM (SELECT HOSPITALRECORDID FROM HIS_ICDRECORD "
                                       "WHERE CANCELLED = 'N' GROUP BY HOSPITALRECORDID HAVING COUNT(*) >= 3)"))
                > 0);
    }

    // An empty file is placed at the path first; createDemoDatabase must then fail, with a message
    // containing "exists".
    void createRefusesAnExistingFile()
    {
        // A path of its own in m_dir, apart from the databases the other slots build.
        const QString path = m_dir.filePath(QStringLiteral("exists.sqlite"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        const Result r = createDemoDatabase(path, smallOptions());
        QVERIFY(!r.ok());
        QVERIFY(r.message().contains(QStringLiteral("exists")));
    }
};

// Supplies a main that runs every private slot of TestDemoData without a GUI application object.
QTEST_GUILESS_MAIN(TestDemoData)
#include "tst_demodata.moc"
