// The statement dump and its check against SQL Server's rules: the checker catches each kind of
// fault, the program's statements pass it, and the dump knows every statement text in the sources.
#include "datamodule.h"
#include "sqlaudit.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

using namespace kiv;

namespace {

// The rule names of the findings, each once, in the order they first appear; a test only needs its
// expected rule to be among them.
QStringList rulesOf(const QList<SqlFinding> &findings)
{
    QStringList out;
    for (const SqlFinding &f : findings)
        out << f.rule;
    out.removeDuplicates();
    return out;
}

// Turns the findings into one "rule: detail; rule: detail" text for failure messages; no findings
// give an empty text.
QString describe(const QList<SqlFinding> &findings)
{
    QStringList out;
    for (const SqlFinding &f : findings)
        out << f.rule + QStringLiteral(": ") + f.detail;
    return out.join(QStringLiteral("; "));
}

// Case and spacing do not matter when a source text is looked for in the dump.
QString squeezed(const QString &text)
{
    // simplified() joins each run of whitespace, newlines included, into one space, so "select
    // id\n from X" becomes "SELECT ID FROM X" and each statement fills exactly one line of the
    // dump.
    return text.simplified().toUpper();
}

} // namespace

// Test slots of the statement audit; each _data slot feeds its namesake one row at a time.
class TestSqlAudit : public QObject {
    Q_OBJECT

private slots:
    void checkerCatches_data();
    void checkerCatches();
    void programStatementsPassSqlServerRules();
    void dumpHasEveryShape();
    void dumpKnowsEveryStatementInTheSources();
};

void TestSqlAudit::checkerCatches_data()
{
    QTest::addColumn<QString>("sql");
    // A non-empty rule only has to appear among the findings; other findings beside it do not fail
    // the row.
    QTest::addColumn<QString>("rule"); // empty: the statement is clean

    // SQLite and PostgreSQL syntax that SQL Server refuses.
    QTest::newRow("LIMIT") << "SELECT ID FROM USERADMIN ORDER BY ID LIMIT 1" << "sqlite-only";
    QTest::newRow("concatenation ||") << "SELECT LASTNAME || FIRSTNAME FROM HIS_HOSPITALRECORD" << "sqlite-only";
    QTest::newRow("strftime") << "SELECT strftime('%Y', DATEORDERED) FROM HIS_DOCTORSORDER" << "sqlite-only";
    QTest::newRow("IFNULL") << "SELECT IFNULL(NAME, '') FROM USERADMIN" << "sqlite-only";
    QTest::newRow("INSERT OR REPLACE") << "INSERT OR REPLACE INTO USERADMIN (NAME) VALUES (?)" << "sqlite-only";
    QTest::newRow("RETURNING") << "INSERT INTO USERADMIN (NAME) VALUES (?) RETURNING ID" << "sqlite-only";
    QTest::newRow("double-quoted name") << "SELECT \"NAME\" FROM USERADMIN" << "sqlite-only";
    QTest::newRow("cast with ::") << "SELECT ID::varchar FROM USERADMIN" << "sqlite-only";
    // Grouping.
    QTest::newRow("column not grouped")
        << "SELECT HIS_SALESDETAIL.PRICE, SUM(HIS_SALESDETAIL.QTY) FROM HIS_SALESDETAIL GROUP BY HIS_SALESDETAIL.FREQ"
        << "group-by";
    QTest::newRow("aggregate beside a plain column, no GROUP BY")
        << "SELECT NAME, COUNT(ID) FROM USERADMIN" << "group-by";
    // Grouping by the bare PRICE counts as grouping D.PRICE, so this statement must give no
    // finding.
    QTest::newRow("grouped by the bare name") << "SELECT D.PRICE AS COST, SUM(D.QTY) AS QTY FROM HIS_SALESDETAIL D "
                                                 "GROUP BY PRICE"
                                              << "";
    // Once the table has the alias D, its own name no longer names it in this statement.
    QTest::newRow("table named after it has an alias")
        << "SELECT D.PRICE, SUM(D.QTY) FROM HIS_SALESDETAIL D GROUP BY HIS_SALESDETAIL.PRICE" << "unknown-table";
    // A select of nothing but aggregates needs no GROUP BY.
    QTest::newRow("only aggregates") << "SELECT COUNT(ISMANUAL) AS MAXMANUAL FROM LIB_MEDICINE WHERE ISMANUAL = 'Y'" << "";
    // Text columns.
    QTest::newRow("text under DISTINCT") << "SELECT DISTINCT ID, HISTORYOFPRESENTILLNESS FROM HIS_PHICCF4" << "text-distinct";
    // DISTINCT * reaches the text columns of the table, so it faults just as naming one would.
    QTest::newRow("text under DISTINCT through *") << "SELECT DISTINCT * FROM HIS_PHICCF4" << "text-distinct";
    // CF4 is used as a qualifier but declared nowhere in the statement.
    QTest::newRow("alias of no table") << "SELECT ID FROM HIS_PHICCF4 ORDER BY CF4.HISTORYOFPRESENTILLNESS" << "unknown-table";
    QTest::newRow("ORDER BY text, aliased") << "SELECT CF4.ID FROM HIS_PHICCF4 CF4 ORDER BY CF4.HISTORYOFPRESENTILLNESS DESC"
                                            << "text-order";
    QTest::newRow("text = value") << "SELECT ID FROM HIS_PHICCF4 WHERE HISTORYOFPRESENTILLNESS = ?" << "text-compare";
    QTest::newRow("value <> text") << "SELECT ID FROM HIS_PHICCF4 WHERE ? <> HISTORYOFPRESENTILLNESS" << "text-compare";
    QTest::newRow("UPPER of text") << "SELECT ID FROM HIS_PHICCF4 WHERE UPPER(HISTORYOFPRESENTILLNESS) LIKE ?"
                                   << "text-function";
    // LIKE on a text column is allowed, while = and <> on one are faults.
    QTest::newRow("text LIKE is allowed") << "SELECT ID FROM HIS_PHICCF4 WHERE HISTORYOFPRESENTILLNESS LIKE ?" << "";
    // Joins of columns of different kinds.
    QTest::newRow("int unit code = varchar unit code")
        << "SELECT LIB_UNIT.UNITDESCRIPTION FROM LIB_MEDICINE LEFT JOIN LIB_UNIT ON (LIB_UNIT.UNITCODE = "
           "LIB_MEDICINE.UNITCODE)"
        << "join-types";
    // The cast puts both sides in varchar, so the same join becomes clean.
    QTest::newRow("int unit code cast to varchar")
        << "SELECT LIB_UNIT.UNITDESCRIPTION FROM LIB_MEDICINE LEFT JOIN LIB_UNIT ON (CAST(LIB_UNIT.UNITCODE AS "
           "varchar(100)) = LIB_MEDICINE.UNITCODE)"
        << "";
    QTest::newRow("varchar = date-time in WHERE")
        << "SELECT ID FROM HIS_DOCTORSORDER WHERE DOCTORSORDER = DATEORDERED" << "join-types";
    // Names the schema does not know.
    QTest::newRow("unknown column") << "SELECT ID, NICKNAME FROM USERADMIN" << "unknown-column";
    QTest::newRow("unknown table") << "SELECT ID FROM USERADMINS" << "unknown-table";
    QTest::newRow("unknown column written") << "UPDATE USERADMIN SET NICKNAME = ? WHERE ID = ?" << "unknown-column";
    // A subquery is checked on its own.
    QTest::newRow("fault inside a subquery")
        << "SELECT D.ID FROM HIS_HOSPITALRECORD D WHERE D.ID IN (SELECT HOSPITALRECORDID FROM HIS_PHICCF4 WHERE "
           "HISTORYOFPRESENTILLNESS = ?)"
        << "text-compare";
    QTest::newRow("clean subquery") << "SELECT D.ID FROM HIS_HOSPITALRECORD D WHERE D.ID IN (SELECT HOSPITALRECORDID "
                                       "FROM HIS_PHICCF4 WHERE CF4POSTED = 'Y') ORDER BY D.ID DESC"
                                    << "";
    // The assignment of an update is no comparison.
    QTest::newRow("update of a text column") << "UPDATE HIS_PHICCF4 SET HISTORYOFPRESENTILLNESS = ? WHERE ID = ?" << "";
    // A batch of several statements is checked as a whole; this shape, read back with
    // SCOPE_IDENTITY, is the one the identity inserts must use.
    QTest::newRow("identity read back")
        << "SET NOCOUNT ON; INSERT INTO USERADMIN (NAME) VALUES (?); SELECT CAST(SCOPE_IDENTITY() AS bigint) AS NEWID"
        << "";
}

void TestSqlAudit::checkerCatches()
{
    QFETCH(QString, sql);
    QFETCH(QString, rule);
    const QList<SqlFinding> findings = checkForSqlServer(sql);
    // An empty expected rule demands no findings at all; otherwise the expected rule must be among
    // the findings.
    if (rule.isEmpty())
        QVERIFY2(findings.isEmpty(), qPrintable(describe(findings)));
    else
        QVERIFY2(rulesOf(findings).contains(rule), qPrintable(QStringLiteral("found: ") + describe(findings)));
}

void TestSqlAudit::programStatementsPassSqlServerRules()
{
    DataModule dm;
    const QList<SqlStatement> all = programStatements(dm, SqlDialect(SqlDialect::MsSql));
    // The bound makes the test fail when the statement list comes back nearly empty, instead of
    // passing with little checked.
    QVERIFY(all.size() > 100);
    QStringList faults;
    for (const SqlStatement &s : all)
        for (const SqlFinding &f : checkForSqlServer(s.sql))
            faults << QStringLiteral("[%1] %2: %3").arg(s.origin, f.rule, f.detail);
    QVERIFY2(faults.isEmpty(), qPrintable(QLatin1Char('\n') + faults.join(QLatin1Char('\n'))));
}

void TestSqlAudit::dumpHasEveryShape()
{
    DataModule dm;
    const QList<SqlStatement> all = programStatements(dm, SqlDialect(SqlDialect::MsSql));
    // Each set gathers the names of the datasets that own at least one statement of that kind.
    QSet<QString> queried, inserted, updated, deleted;
    for (const SqlStatement &s : all) {
        if (s.kind == SqlStatement::Query)
            queried << s.dataset;
        else if (s.kind == SqlStatement::Insert)
            inserted << s.dataset;
        else if (s.kind == SqlStatement::Update)
            updated << s.dataset;
        else if (s.kind == SqlStatement::Delete)
            deleted << s.dataset;
    }
    for (const QString &name : dm.datasetNames()) {
        const Dataset &ds = dm.ds(name);
        // Memory datasets are skipped, so only the other kinds need a statement in the dump.
        if (ds.kind() == DatasetKind::Memory)
            continue;
        QVERIFY2(queried.contains(name), qPrintable(name));
        // An editable dataset must also have an insert, an update and a delete.
        if (ds.kind() == DatasetKind::Editable) {
            QVERIFY2(inserted.contains(name) && updated.contains(name) && deleted.contains(name), qPrintable(name));
        }
    }
    // Every clause of the inventory names a dataset of the catalogue with a slot to fill.
    for (const SlotUse &u : slotUses()) {
        // find returns null for an unknown name, which fails the check before the slot is read.
        const Dataset *ds = dm.find(u.dataset);
        QVERIFY2(ds && ds->slot() >= 0, qPrintable(u.dataset));
    }
    // An identity table's insert reads its key back on SQL Server.
    for (const SqlStatement &s : all)
        if (s.kind == SqlStatement::Insert && dm.ds(s.dataset).keyAssignedByDatabase())
            QVERIFY2(s.sql.contains(QLatin1String("SCOPE_IDENTITY()")), qPrintable(s.sql));
}

// Every statement text and WHERE clause written in the program's sources is in the dump: a new
// statement that the dump does not list fails here. '%1'-style pieces stand for any text.
void TestSqlAudit::dumpKnowsEveryStatementInTheSources()
{
    DataModule dm;
    QString dump;
    // The dump spans all three dialects, so a text written for any one of them is found; each
    // statement takes one line, separated by a newline.
    for (SqlDialect::Kind kind : {SqlDialect::MsSql, SqlDialect::SQLite, SqlDialect::Postgres})
        for (const SqlStatement &s : programStatements(dm, SqlDialect(kind)))
            dump += squeezed(s.sql) + QLatin1Char('\n');

    // A run of adjacent string literals, each possibly wrapped in QStringLiteral(), QLatin1String() or S().
    const QString one = QStringLiteral("(?:(?:QStringLiteral|QLatin1String|S)\\(\\s*)?\"(?:[^\"\\\\]|\\\\.)*\"(?:\\s*\\))?");
    // A run joins literals that stand next to each other, as in QStringLiteral("SELECT ID ") "FROM
    // X", so a statement split over several literals is checked as one text.
    const QRegularExpression literalRun(one + QStringLiteral("(?:\\s*") + one + QStringLiteral(")*"));
    // Captures a literal's body without its quotes; backslash escapes stay as written.
    static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    // A text counts as a statement only when it starts with WHERE, with SELECT followed later by
    // FROM or AS, with UPDATE name SET, with INSERT INTO or with DELETE FROM; case is ignored.
    static const QRegularExpression statementStart(
        QStringLiteral("^\\s*(WHERE\\s|SELECT\\s.*\\s(FROM|AS)\\s|UPDATE\\s+\\w+\\s+SET\\s|INSERT\\s+INTO\\s|DELETE\\s+FROM\\s)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression lineComment(QStringLiteral("//[^\\n]*"));
    // A placeholder is % followed by one digit.
    static const QRegularExpression arg(QStringLiteral("%\\d"));

    // Counts the texts that were taken as statements and looked up in the dump.
    int looked = 0;
    QStringList unknown;
    // Every .cpp and .h file under the source tree's src directory, searched through
    // subdirectories.
    QDirIterator it(QStringLiteral(KIV_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QFileInfo(path).fileName();
        // The catalogue and the table definitions are the dump's own sources; the demo generator
        // and the audit itself are not the program's traffic; the database check sends the dump's
        // statements with a condition of its own.
        if (name.startsWith(QLatin1String("catalogue")) || name.startsWith(QLatin1String("tables"))
            || name.startsWith(QLatin1String("demodata")) || name.startsWith(QLatin1String("sqlaudit"))
            || name.startsWith(QLatin1String("dbcheck")))
            continue;
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QString code = QString::fromUtf8(f.readAll());
        // Comments are removed first, so SQL written inside a comment is not looked up.
        code.remove(lineComment);
        auto runs = literalRun.globalMatch(code);
        while (runs.hasNext()) {
            const QString run = runs.next().captured(0);
            QString text;
            auto parts = literal.globalMatch(run);
            // The bodies of the run's literals are joined in order into the text as the program
            // builds it.
            while (parts.hasNext())
                text += parts.next().captured(1);
            if (!statementStart.match(text).hasMatch())
                continue;
            ++looked;
            // Only escaped double quotes are turned back into plain quotes; other escapes stay as
            // written.
            text.replace(QStringLiteral("\\\""), QStringLiteral("\""));
            // Pieces filled in at run time match any text.
            QStringList pieces = squeezed(text).split(arg);
            for (QString &p : pieces)
                p = QRegularExpression::escape(p);
            // The pieces are joined with a lazy match of any text short of a newline, so the
            // filled-in parts must lie within one statement of the dump; the pattern is not
            // anchored, so a bare WHERE clause is also found inside a full statement.
            const QRegularExpression pattern(pieces.join(QStringLiteral("[^\\n]*?")));
            if (!pattern.match(dump).hasMatch())
                unknown << QStringLiteral("%1: %2").arg(name, text.simplified());
        }
    }
    // Requiring more than 40 texts makes the test fail if the scan finds almost no statements,
    // instead of passing with nothing checked.
    QVERIFY2(looked > 40, qPrintable(QString::number(looked)));
    QVERIFY2(unknown.isEmpty(), qPrintable(QStringLiteral("\nnot in the dump:\n") + unknown.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestSqlAudit)
#include "tst_sqlaudit.moc"
