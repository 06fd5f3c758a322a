/*
 * Catalogues every SQL statement the program sends and checks statement text for constructs SQL
 * Server rejects. slotUses lists the WHERE clauses each dataset's slot line receives.
 * programStatements combines them with each dataset's declared SQL, adds the writes of editable
 * datasets, one key-returning insert per table and the statements of directStatements, and sqlDump
 * prints that list. tokenizeSql splits SQL into upper-cased words, literals, parameters and
 * operators. checkForSqlServer cuts the tokens at semicolons and runs one StatementChecker per
 * statement, which resolves tables and columns against Schema and appends named findings.
 */
#include "sqlaudit.h"

#include "datamodule.h"
#include "schema.h"

#include <QHash>
#include <QSet>

namespace kiv {

// ---------------------------------------------------------------- the inventory

QList<SlotUse> slotUses()
{
    // Each clause as the code that fills the slot writes it. A clause built from pieces appears
    // once per shape it can take.
    static const char *const activeNames = "WHERE CANCELLED = 'N' AND (NAME IS NOT NULL AND  NAME <> '')";
    // Entries are later compared as exact strings, so spelling and case matter. brw_user1 lists
    // both "WHERE ID = ?" and "where ID = ?", and each becomes its own catalogued statement.
    static const struct {
        const char *dataset;
        const char *clause;
    } uses[] = {
        // Sign-in, users and the hospital's record.
        {"brw_User", "where USERADMIN.LOGINNAME = ? and USERADMIN.LOGINPASSWORD = ? and USERADMIN.Cancelled = 'N'"},
        {"qry_User", "where LOGINNAME=? and LOGINPASSWORD=?"},
        {"qry_User", "WHERE CANCELLED = 'N'"},
        {"qry_User", "WHERE NAME LIKE ? AND CANCELLED = 'N'"},
        {"brw_Physicians", "WHERE CANCELLED = 'N'"},
        {"brw_CompanyInfo", "where ID = ?"},
        {"brw_syscompanylist", "WHERE ID = 1"},
        {"brw_HCI", "WHERE ID = 1"},
        {"brw_user1", "WHERE ID = ?"},
        {"brw_user1", "where ID = ?"},
        {"brw_user1", "where ID = ? AND CANCELLED ='N'"},
        {"brw_DR", "WHERE CANCELLED = 'N'"},
        {"brw_KIV", "WHERE PFID > 0 AND CANCELLED = 'N'"},
        {"brw_docordersUsers", "WHERE CANCELLED ='N'"},
        {"brw_PFList", "where HOSPITALRECORDID = ?"},
        // The patient list: admissions and their summaries by admission or discharge period.
        {"brw_IpdList", "WHERE (D.DATETIMEADMITTED >= ? AND D.DATETIMEADMITTED < ?) AND D.CANCELLED = 'N' AND D.LASTNAME LIKE ? AND D.DATETIMEDISCHARGED IS NULL"},
        {"brw_IpdList", "WHERE (D.DATETIMEADMITTED >= ? AND D.DATETIMEADMITTED < ?) AND D.CANCELLED = 'N' AND D.FIRSTNAME LIKE ? AND D.DATETIMEDISCHARGED IS NULL"},
        {"brw_IpdList", "WHERE (D.DATETIMEADMITTED >= ? AND D.DATETIMEADMITTED < ?) AND D.CANCELLED = 'N' AND D.ID LIKE ? AND D.DATETIMEDISCHARGED IS NULL"},
        {"brw_IpdList", "WHERE (D.DATETIMEDISCHARGED >= ? AND D.DATETIMEDISCHARGED < ?) AND D.CANCELLED = 'N' AND D.LASTNAME LIKE ?"},
        {"brw_IpdList", "WHERE (D.DATETIMEDISCHARGED >= ? AND D.DATETIMEDISCHARGED < ?) AND D.CANCELLED = 'N' AND D.FIRSTNAME LIKE ?"},
        {"brw_IpdList", "WHERE (D.DATETIMEDISCHARGED >= ? AND D.DATETIMEDISCHARGED < ?) AND D.CANCELLED = 'N' AND D.ID LIKE ?"},
        {"brw_IpdList", "WHERE D.ID = ? AND D.CANCELLED = 'N'"},
        {"brw_IpdList", "WHERE D.DATETIMEDISCHARGED >= ? AND D.DATETIMEDISCHARGED < ? AND D.CANCELLED = 'N' AND D.ID IN (SELECT HOSPITALRECORDID FROM HIS_PHICCF4 WHERE CF4POSTED = 'Y')"},
        {"brw_RFA", "WHERE (HOSP.DATETIMEADMITTED >= ? AND HOSP.DATETIMEADMITTED < ?) AND HOSP.CANCELLED = 'N' AND HOSP.LASTNAME LIKE ? AND HOSP.DATETIMEDISCHARGED IS NULL"},
        {"brw_RFA", "WHERE (HOSP.DATETIMEADMITTED >= ? AND HOSP.DATETIMEADMITTED < ?) AND HOSP.CANCELLED = 'N' AND HOSP.FIRSTNAME LIKE ? AND HOSP.DATETIMEDISCHARGED IS NULL"},
        {"brw_RFA", "WHERE (HOSP.DATETIMEADMITTED >= ? AND HOSP.DATETIMEADMITTED < ?) AND HOSP.CANCELLED = 'N' AND HOSP.ID LIKE ? AND HOSP.DATETIMEDISCHARGED IS NULL"},
        {"brw_RFA", "WHERE (HOSP.DATETIMEDISCHARGED >= ? AND HOSP.DATETIMEDISCHARGED < ?) AND HOSP.CANCELLED = 'N' AND HOSP.LASTNAME LIKE ?"},
        {"brw_RFA", "WHERE (HOSP.DATETIMEDISCHARGED >= ? AND HOSP.DATETIMEDISCHARGED < ?) AND HOSP.CANCELLED = 'N' AND HOSP.FIRSTNAME LIKE ?"},
        {"brw_RFA", "WHERE (HOSP.DATETIMEDISCHARGED >= ? AND HOSP.DATETIMEDISCHARGED < ?) AND HOSP.CANCELLED = 'N' AND HOSP.ID LIKE ?"},
        // Opening an admission and printing it.
        {"brw_RFA", "WHERE HOSP.ID = ?"},
        {"brw_RFA", "WHERE CF4.HOSPITALRECORDID = ?"},
        {"brw_Patient", "WHERE D.ID = ?"},
        {"qry_RoomRec", "WHERE HIS_ROOMRECORD.HOSPITALRECORDID = ?"},
        {"qry_HospRec", "WHERE H.ID = ? AND H.CANCELLED = 'N'"},
        {"qry_HospRec", "WHERE H.ID = ?"},
        {"qry_RecordHolder",
         "WHERE HOSPITALRECORDID = ? AND (RECORDHOLDERID <> ? AND RECORDHOLDERID IS NOT NULL) AND (CF4POSTED = 'N' OR CF4POSTED IS NULL)"},
        {"qry_RecordHolder", "WHERE HOSPITALRECORDID = ? AND RECORDHOLDERID = ?"},
        {"qry_RFA", "WHERE ID = ?"},
        {"qry_RFA", "WHERE HOSPITALRECORDID = ? AND CF4POSTED = 'Y'"},
        {"qry_PatRec", "WHERE ID = ?"},
        {"qry_DisSum", "WHERE HOSPRECID = ?"},
        {"qry_OB", "WHERE HOSPRECID = ?"},
        {"qry_MedAbs", "WHERE HOSPRECID = ?"},
        {"qry_PCR", "WHERE HOSPRECID = ?"},
        {"qry_CF3", "WHERE HOSPRECID = ?"},
        // Doctor's orders.
        {"qry_DocOrder", "where CANCELLED = 'N' and HOSPITALRECNO = ?"},
        {"brw_DocOrder", "where CANCELLED = 'N' and HOSPITALRECNO = ?"},
        {"brw_DocOrder", "where CANCELLED = 'N' and HOSPITALRECNO = ? AND VALIDATE = 'Y'"},
        {"brw_docorders", "WHERE HOSPITALRECNO = ? AND CANCELLED = 'N'"},
        // The medicine record.
        {"brw_Items",
         "where INV_DESCRIPTION.MEDICINECODE IS NOT NULL AND  HIS_SALES.REFID = ? AND HIS_SALES.CANCELLED = 'N' AND "
         "HIS_SALESDETAIL.SOAID = 4 AND HIS_SALESDETAIL.QTY > 0 AND HIS_SALES.TRANSTYPEID IN (1,2)"},
        {"brw_NoGeneric",
         "where INV_DESCRIPTION.MEDICINECODE IS NULL AND  HIS_SALES.REFID = ? AND HIS_SALES.CANCELLED = 'N' AND "
         "HIS_SALESDETAIL.SOAID = 4 AND HIS_SALESDETAIL.QTY > 0 AND HIS_SALES.TRANSTYPEID IN (1,2)"},
        {"brw_ReturnItems",
         "WHERE HIS_SALESRETURN.REFID = ? AND INV_DESCRIPTION.MEDICINECODE IS NOT NULL AND HIS_SALESRETURN.CANCELLED = "
         "'N' AND HIS_SALESRETURNDETAIL.SOAID = 4"},
        {"brw_RetNoGeneric",
         "WHERE HIS_SALESRETURN.REFID = ? AND INV_DESCRIPTION.MEDICINECODE IS NULL AND HIS_SALESRETURN.CANCELLED = 'N' "
         "AND HIS_SALESRETURNDETAIL.SOAID = 4"},
        {"brw_phicdrugs",
         "where HIS_PHICDRUGS.HOSPID = ? AND HIS_PHICDRUGS.CANCELLED='N' AND HIS_PHICDRUGS.INVID IS NOT NULL AND "
         "(HIS_PHICDRUGS.DATEGENERATED IS NOT NULL OR HIS_PHICDRUGS.GENERATEDBY IS NOT NULL)"},
        {"brw_Drugs", "where HOSPID = ? and (CANCELLED ='N' or CANCELLED is null)"},
        {"brw_drugs_datelastgenerated", "where HOSPID = ? AND CANCELLED ='N'"},
        {"qry_Drugs", "WHERE HOSPID = ?"},
        {"qry_Drugs", "WHERE ID = ?"},
        {"qry_Drugs", "WHERE ID = 0"},
        {"brw_Charges", "WHERE HIS_SALES.REFID = ? AND HIS_SALES.CANCELLED = 'N' AND INV_DESCRIPTION.ID = ?"},
        {"brw_Return", "WHERE HIS_SALESRETURN.REFID = ? AND HIS_SALESRETURN.CANCELLED = 'N' AND INV_DESCRIPTION.ID = ?"},
        // The medicine library, frequencies and routes.
        {"brw_Frequency", activeNames},
        {"brw_Route", activeNames},
        {"brw_Cost", "WHERE CANCELLED = 'N'"},
        {"brw_MaxCode", "WHERE ISMANUAL = 'Y'"},
        {"qry_Medicine", ""},
        {"qry_Freq", "WHERE ID = 0"},
        {"qry_Route", "WHERE ID = 0"},
        // Referral form and letter, diagnoses and the ICD browser.
        {"brw_refForm", "WHERE HOSPRECID = ?"},
        {"brw_refLetter", "WHERE HOSPRECID = ?"},
        {"qry_refForm", "WHERE ID = 0"},
        {"qry_refForm", "WHERE ID = ?"},
        {"qry_refLetter", "WHERE ID = 0"},
        {"qry_refLetter", "WHERE ID = ?"},
        {"qry_icdrecord", "WHERE HOSPITALRECORDID = ? AND CANCELLED = 'N' ORDER BY ID"},
        {"qry_icdrecord", "WHERE ID = 0"},
        {"qry_icdrecord", "WHERE ID = ?"},
        {"brw_icdcode", "WHERE UPPER(CODE) LIKE ? AND CANCELLED = 'N' ORDER BY CODE"},
        {"brw_icdcode", "WHERE UPPER(DESCRIPTION) LIKE ? AND CANCELLED = 'N' ORDER BY DESCRIPTION"},
        // The electronic CF4: the library rows of an admission's drugs.
        {"brw_Medicine", "WHERE DRUGCODE IN (SELECT DRUGCODE FROM HIS_PHICDRUGS WHERE HOSPID = ?)"},
    };
    // Pairs keep their table order, which programStatements keeps for each dataset.
    QList<SlotUse> out;
    for (const auto &u : uses)
        out.append({QString::fromLatin1(u.dataset), QString::fromLatin1(u.clause)});
    return out;
}

QList<SqlStatement> directStatements(const SqlDialect &dialect)
{
    QList<SqlStatement> out;
    // Every statement goes through dialect.translate, so the list shows what the chosen dialect is
    // sent. Only writes name a table.
    auto add = [&](const char *origin, SqlStatement::Kind kind, const QString &sql, const QString &table = {}) {
        SqlStatement s;
        s.origin = QString::fromLatin1(origin);
        s.kind = kind;
        s.table = table;
        s.sql = dialect.translate(sql);
        out.append(s);
    };
    // Shorthand for read statements of fixed text: kind Query and no table.
    auto query = [&](const char *origin, const char *sql) { add(origin, SqlStatement::Query, QString::fromLatin1(sql)); };

    query("server clock (database.cpp)", "SELECT CURRENT_TIMESTAMP AS NOW");
    query("unposting: the remarks' title (unpost.cpp)",
          "SELECT ADMISSIONTYPE, LASTNAME, FIRSTNAME, MIDDLENAME FROM HIS_HOSPITALRECORD WHERE ID = ?");
    query("users: login name taken (usersop.cpp)",
          "SELECT COUNT(*) FROM USERADMIN WHERE UPPER(RTRIM(LOGINNAME)) = ? AND CANCELLED = 'N'");
    query("users: login name taken by another (usersop.cpp)",
          "SELECT COUNT(*) FROM USERADMIN WHERE UPPER(RTRIM(LOGINNAME)) = ? AND CANCELLED = 'N' AND ID <> ?");
    // A user's name for messages: the summary's save, the companion documents, the CF3.
    query("user name (savepost.cpp, companion.cpp, cf3.cpp)", "SELECT NAME FROM USERADMIN WHERE ID = ?");
    query("electronic CF4: the summary's author (ecf4.cpp)", "SELECT LOGINNAME FROM USERADMIN WHERE ID = ?");
    query("summary save: posting state (savepost.cpp)", "SELECT CF4POSTED FROM HIS_PHICCF4 WHERE ID = ?");
    query("summary save: created meanwhile (savepost.cpp)",
          "SELECT ID, CREATEDBY, CREATEDDATETIME, UPDATEDBY, UPDATEDDATETIME FROM HIS_PHICCF4 WHERE HOSPITALRECORDID = ? "
          "ORDER BY ID");
    query("summary save: changed meanwhile (savepost.cpp)", "SELECT UPDATEDBY, UPDATEDDATETIME FROM HIS_PHICCF4 WHERE ID = ?");
    query("summary post: discharged (savepost.cpp)", "SELECT DATETIMEDISCHARGED FROM HIS_HOSPITALRECORD WHERE ID = ?");
    // The rows a save locks before it compares stamps: the admission's, then the summary's.
    for (const char *table : {"HIS_HOSPITALRECORD", "HIS_PHICCF4"})
        add("summary save: row lock (savepost.cpp)", SqlStatement::Query,
            dialect.selectForUpdate(QLatin1String(table), QStringLiteral("ID"), QStringLiteral("ID = ?")));
    add("summary save: the record hold (savepost.cpp)", SqlStatement::Update,
        QStringLiteral("UPDATE HIS_PHICCF4 SET RECORDHOLDERID = ?, RECORDHOLDERNAME = ?, RECORDHOLDERIP = ?, "
                       "RECORDHOLDERTIME = ? WHERE ID = ?"),
        QStringLiteral("HIS_PHICCF4"));
    // The companion tables name their stamp columns differently: HIS_PHICPCR uses CREATEDBY and
    // UPDATEDBY, the others the ID-suffixed names. Each row therefore gives its own query text.
    static const struct {
        const char *table, *creator, *updater;
    } docs[] = {
        {"HIS_PHICDISCHARGESUMMARY", "CREATEDBYID", "UPDATEDBYID"},
        {"HIS_PHICMEDABSTRACT", "CREATEDBYID", "UPDATEDBYID"},
        {"HIS_PHICPCR", "CREATEDBY", "UPDATEDBY"},
        {"HIS_PHICOB", "CREATEDBYID", "UPDATEDBYID"},
    };
    for (const auto &d : docs)
        add("companion documents: stored stamps (companion.cpp)", SqlStatement::Query,
            QStringLiteral("SELECT ID, %1, CREATEDDATETIME, %2, UPDATEDDATETIME FROM %3 WHERE HOSPRECID = ? ORDER BY ID")
                .arg(QLatin1String(d.creator), QLatin1String(d.updater), QLatin1String(d.table)));
    query("discharge summary: course in the ward (companion.cpp)",
          "SELECT DATEORDERED, DOCTORSORDER FROM HIS_DOCTORSORDER WHERE CANCELLED = 'N' AND HOSPITALRECNO = ? ORDER BY ID");
    query("CF3: created meanwhile (cf3.cpp)",
          "SELECT CREATEDBY, CREATEDDATETIME FROM HIS_PHICCF3 WHERE HOSPRECID = ? ORDER BY ID");
    query("CF3: changed meanwhile (cf3.cpp)", "SELECT UPDATEDBY, UPDATEDDATETIME FROM HIS_PHICCF3 WHERE ID = ?");
    // These three statements are catalogued for SQLite only; other dialects list none of them.
    if (dialect.kind() == SqlDialect::SQLite) {
        add("connection set-up (database.cpp)", SqlStatement::Other, QStringLiteral("PRAGMA foreign_keys = ON"));
        add("connection set-up (database.cpp)", SqlStatement::Other, QStringLiteral("PRAGMA busy_timeout = 5000"));
        add("transaction start (database.cpp)", SqlStatement::Other, QStringLiteral("BEGIN IMMEDIATE"));
    }
    return out;
}

namespace {

// Replaces the slot line of the dataset's SQL with `clause`; a slot outside the line list leaves
// the SQL as declared. Example: lines {"SELECT ...", "FROM X", ""} with slot 2 and clause "WHERE
// ID = ?" give the three lines joined by newlines, with the clause last.
QString withSlot(const Dataset &ds, const QString &clause)
{
    QStringList lines = ds.sql();
    if (ds.slot() >= 0 && ds.slot() < lines.size())
        lines[ds.slot()] = clause;
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QList<SqlStatement> programStatements(DataModule &dm, const SqlDialect &dialect)
{
    // Clauses are grouped by dataset name in slotUses order. A name with no dataset in the module
    // is never looked at.
    QHash<QString, QStringList> clauses;
    for (const SlotUse &u : slotUses())
        clauses[u.dataset] << u.clause;

    QList<SqlStatement> out;
    for (const QString &name : dm.datasetNames()) {
        const Dataset &ds = dm.ds(name);
        // Memory datasets and datasets without SQL send nothing, so they get no entries.
        if (ds.kind() == DatasetKind::Memory || ds.sql().isEmpty())
            continue;
        // The slot as declared (opened unfiltered, or reopened before any clause) and each clause.
        QStringList forms{ds.slot() >= 0 ? ds.sql().value(ds.slot()) : QString()};
        // A clause equal to the declared slot text, or listed twice, is catalogued once.
        for (const QString &c : clauses.value(name))
            if (!forms.contains(c))
                forms << c;
        for (const QString &c : forms) {
            SqlStatement s;
            s.dataset = name;
            s.origin = c.isEmpty() ? name : QStringLiteral("%1 %2").arg(name, c);
            s.sql = dialect.translate(withSlot(ds, c));
            out.append(s);
        }
        // Writes are listed only for Editable datasets that name an update table.
        if (ds.kind() != DatasetKind::Editable || ds.updateTable().isEmpty())
            continue;
        // The insert and update name every writable field, which is why the dump's header says a
        // real save names only the fields it changed.
        const QStringList cols = ds.writableFields();
        const struct {
            SqlStatement::Kind kind;
            const char *what;
            QString sql;
        } writes[] = {
            {SqlStatement::Insert, "insert", ds.insertStatement(dialect, cols)},
            {SqlStatement::Update, "update", ds.updateStatement(cols)},
            {SqlStatement::Delete, "delete", ds.deleteStatement()},
        };
        for (const auto &w : writes) {
            SqlStatement s;
            s.dataset = name;
            s.table = ds.updateTable();
            s.kind = w.kind;
            s.origin = QStringLiteral("%1 %2").arg(name, QLatin1String(w.what));
            s.sql = w.sql;
            out.append(s);
        }
    }
    // kiv --check-database proves that each table the program adds rows to hands back its new key,
    // with an insert of no values that it rolls back.
    QSet<QString> tables;
    // `tables` keeps one check insert per table even when several datasets write it; the first
    // such dataset in datasetNames order gives its name. The empty column list asks
    // insertStatement for an insert of no values.
    for (const QString &name : dm.datasetNames()) {
        const Dataset &ds = dm.ds(name);
        if (ds.kind() != DatasetKind::Editable || ds.updateTable().isEmpty() || !ds.keyAssignedByDatabase()
            || tables.contains(ds.updateTable()))
            continue;
        tables.insert(ds.updateTable());
        SqlStatement s;
        s.dataset = name;
        s.table = ds.updateTable();
        s.kind = SqlStatement::Insert;
        s.origin = QStringLiteral("kiv --check-database: insert into %1 (rolled back)").arg(s.table);
        s.sql = ds.insertStatement(dialect, {});
        out.append(s);
    }
    // The direct statements come last, after every dataset's entries.
    out << directStatements(dialect);
    return out;
}

QString sqlDump(DataModule &dm, const SqlDialect &dialect)
{
    const QList<SqlStatement> all = programStatements(dm, dialect);
    QString text;
    // The count in the header covers every entry, the direct statements included.
    text += QStringLiteral("-- Every statement kiv sends to a %1 database: %2 statements.\n").arg(dialect.name()).arg(all.size());
    text += QStringLiteral("-- Catalogued queries appear unfiltered and with each WHERE clause the program puts in;\n"
                           "-- inserts and updates name every column the dataset may write (a save names those it\n"
                           "-- changed). '?' marks a bound value. Table creation: kiv --print-schema.\n\n");
    for (const SqlStatement &s : all)
        text += QStringLiteral("-- [%1]\n%2\n\n").arg(s.origin, s.sql.trimmed());
    return text;
}

// ---------------------------------------------------------------- tokens

QList<SqlToken> tokenizeSql(const QString &sql)
{
    // One pass left to right in which `i` advances by at least one character every round, so any
    // input ends.
    QList<SqlToken> out;
    const int n = sql.size();
    int i = 0;
    // '@' and '#' may start a word and '$' may only continue one, so names such as @ID or #TMP
    // come out as a single Word.
    auto isWordStart = [](QChar c) { return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('@') || c == QLatin1Char('#'); };
    auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('@') || c == QLatin1Char('#') || c == QLatin1Char('$'); };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // A line comment runs to the newline, which the next round skips as space. Comments yield
        // no tokens.
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            // An unclosed block comment swallows the rest of the text.
            const int end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            continue;
        }
        SqlToken t;
        t.pos = i;
        if (isWordStart(c)) {
            int j = i;
            while (j < n && isWordChar(sql[j]))
                ++j;
            t.type = SqlToken::Word;
            // Words are upper-cased here, so the checker compares keywords, tables and columns in
            // upper case.
            t.text = sql.mid(i, j - i).toUpper();
            i = j;
        } else if (c.isDigit()) {
            // A number is a run of digits and dots with no sign or exponent. "1e5" gives Number
            // "1" and Word "E5", and "-1" gives Op "-" then Number "1".
            int j = i;
            while (j < n && (sql[j].isDigit() || sql[j] == QLatin1Char('.')))
                ++j;
            t.type = SqlToken::Number;
            t.text = sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            // A doubled closing quote stands for one quote, so 'O''NEIL' gives the String O'NEIL,
            // while in brackets ']' always closes. String bodies keep their case and identifiers
            // are upper-cased; an unclosed literal runs to the end.
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            int j = i + 1;
            QString body;
            while (j < n) {
                if (sql[j] == close) {
                    if (j + 1 < n && sql[j + 1] == close && close != QLatin1Char(']')) { // doubled quote
                        body += close;
                        j += 2;
                        continue;
                    }
                    break;
                }
                body += sql[j++];
            }
            t.type = c == QLatin1Char('\'') ? SqlToken::String
                     : c == QLatin1Char('"') ? SqlToken::DoubleQuoted
                     : c == QLatin1Char('`') ? SqlToken::Backtick
                                             : SqlToken::Bracketed;
            t.text = t.type == SqlToken::String ? body : body.toUpper();
            // j is at the closing character, or at n when none was found; qMin keeps i from
            // passing n.
            i = qMin(n, j + 1);
        } else if (c == QLatin1Char('?')) {
            t.type = SqlToken::Param;
            t.text = QStringLiteral("?");
            ++i;
        } else if (QStringLiteral("(),.;").contains(c)) {
            t.type = SqlToken::Punct;
            t.text = c;
            ++i;
        } else {
            // Any other character becomes a one-character Op unless it starts one of these pairs.
            // i then moves past the whole operator, so "<>" is one token and a lone "<" another.
            static const char *const twoChar[] = {"||", "<>", "<=", ">=", "!=", "::"};
            t.type = SqlToken::Op;
            t.text = c;
            for (const char *op : twoChar)
                if (sql.mid(i, 2) == QLatin1String(op))
                    t.text = QLatin1String(op);
            i += t.text.size();
        }
        out.append(t);
    }
    return out;
}

// A '?' inside a string literal or comment is no Param token and is not counted: "WHERE A = '?'
// AND B = ?" counts 1.
int placeholderCount(const QString &sql)
{
    int count = 0;
    for (const SqlToken &t : tokenizeSql(sql))
        count += t.type == SqlToken::Param ? 1 : 0;
    return count;
}

// ---------------------------------------------------------------- the checker

namespace {

using Tokens = QList<SqlToken>;

// Words in this set are never names. Any other word, function names included, is a name, and
// reference() tells calls apart by the '(' after them.
const QSet<QString> &keywords()
{
    static const QSet<QString> k = {
        "SELECT", "DISTINCT", "TOP", "FROM", "WHERE", "GROUP", "BY", "HAVING", "ORDER", "ASC", "DESC", "INNER", "LEFT",
        "RIGHT", "FULL", "OUTER", "CROSS", "JOIN", "ON", "AND", "OR", "NOT", "NULL", "IS", "IN", "LIKE", "BETWEEN",
        "EXISTS", "AS", "CASE", "WHEN", "THEN", "ELSE", "END", "INSERT", "INTO", "VALUES", "UPDATE", "SET", "DELETE",
        "UNION", "ALL", "DEFAULT", "CURRENT_TIMESTAMP", "NOCOUNT", "OUTPUT", "WITH", "LIMIT", "OFFSET", "RETURNING",
        "ESCAPE", "BEGIN", "IMMEDIATE", "PRAGMA", "FOR", "ROWS", "FETCH", "NEXT", "ONLY"};
    return k;
}

bool isName(const SqlToken &t)
{
    // Bracketed identifiers count as names; double-quoted and back-quoted ones do not.
    return (t.type == SqlToken::Word && !keywords().contains(t.text)) || t.type == SqlToken::Bracketed;
}

bool is(const Tokens &t, int i, const char *text)
{
    // Bounds-checked, so callers may probe i - 1 or i + 1 at the edges. String and number tokens
    // never match, so the literal 'FROM' is not read as a keyword.
    return i >= 0 && i < t.size() && (t[i].type == SqlToken::Word || t[i].type == SqlToken::Punct || t[i].type == SqlToken::Op)
           && t[i].text == QLatin1String(text);
}

// The index of the ')' closing the '(' at `open`, or the end.
int closing(const Tokens &t, int open)
{
    // Counts depth from `open`: for "( A ( B ) )" from index 0 the depth goes 1, 2, 1, 0 and index
    // 5 is returned. Without a match it returns the token count, which callers use as the end of
    // the range.
    int depth = 0;
    for (int i = open; i < t.size(); ++i) {
        if (is(t, i, "("))
            ++depth;
        else if (is(t, i, ")") && --depth == 0)
            return i;
    }
    return t.size();
}

int opening(const Tokens &t, int close)
{
    // The mirror of closing(), walking left; it returns -1 when the ')' has no partner.
    int depth = 0;
    for (int i = close; i >= 0; --i) {
        if (is(t, i, ")"))
            ++depth;
        else if (is(t, i, "(") && --depth == 0)
            return i;
    }
    return -1;
}

// Coarse kinds for comparisons. Columns of two different known families compared are reported,
// Text is its own family because any comparison of it is reported, and Unknown suppresses a
// finding.
enum class Family { Unknown, String, Text, Number, DateTime, Binary };

QString familyName(Family f)
{
    switch (f) {
    case Family::String: return QStringLiteral("character");
    case Family::Text: return QStringLiteral("text");
    case Family::Number: return QStringLiteral("numeric");
    case Family::DateTime: return QStringLiteral("date-time");
    case Family::Binary: return QStringLiteral("binary");
    case Family::Unknown: break;
    }
    return QStringLiteral("unknown");
}

Family familyOf(ColType type)
{
    switch (type) {
    case ColType::Char:
    case ColType::VarChar: return Family::String;
    case ColType::Text: return Family::Text;
    case ColType::Int:
    case ColType::BigInt:
    case ColType::Float:
    case ColType::Numeric:
    case ColType::Money: return Family::Number;
    case ColType::DateTime: return Family::DateTime;
    case ColType::Blob: return Family::Binary;
    }
    return Family::Unknown;
}

// Reads a type name from inside CAST as the tokenizer wrote it, upper-cased. A type not listed
// here, such as VARBINARY, is Unknown and never reported.
Family familyOfTypeName(const QString &name)
{
    static const QSet<QString> strings = {"CHAR", "VARCHAR", "NCHAR", "NVARCHAR"};
    static const QSet<QString> numbers = {"INT", "BIGINT", "SMALLINT", "TINYINT", "FLOAT", "REAL", "NUMERIC", "DECIMAL", "MONEY", "INTEGER"};
    if (strings.contains(name))
        return Family::String;
    if (numbers.contains(name))
        return Family::Number;
    if (name == QLatin1String("TEXT") || name == QLatin1String("NTEXT"))
        return Family::Text;
    if (name == QLatin1String("DATETIME") || name == QLatin1String("DATE") || name == QLatin1String("DATETIME2"))
        return Family::DateTime;
    return Family::Unknown;
}

// One table a statement reads or writes; def stays null for a table the schema lacks.
struct Source {
    QString alias; // the name the statement uses for it (the table's name when it has no alias)
    QString table;
    const TableDef *def = nullptr;
};

// A resolved column reference.
struct ColumnRef {
    bool found = false;     // the reference names a column of a known source
    // True when the tokens read as a column reference, even if it resolved to nothing.
    bool isReference = false;
    QString text;           // as written: "D.ID"
    QString canonical;      // TABLE.COLUMN when resolved
    const ColumnDef *column = nullptr;
    int end = 0;            // index after the reference
};

// Checks one statement's tokens against the schema, appending to a findings list shared with every
// other checker of the same text. sources and notColumns fill up as the FROM, INSERT, UPDATE or
// DELETE target is read, so column checks must run after the addSource calls.
class StatementChecker {
public:
    StatementChecker(const Tokens &tokens, QList<SqlFinding> &findings) : t(tokens), out(findings) {}

    void run()
    {
        if (t.isEmpty())
            return;
        // sqliteOnly scans every token before the subqueries are cut out, so each token is checked
        // once. The inner checkers call extractSubqueries and select directly and skip this scan.
        sqliteOnly();
        extractSubqueries();
        if (is(t, 0, "SELECT"))
            select();
        else if (is(t, 0, "INSERT"))
            insert();
        else if (is(t, 0, "UPDATE"))
            update();
        else if (is(t, 0, "DELETE"))
            remove();
    }

private:
    Tokens t;
    QList<SqlFinding> &out;
    QList<Source> sources;
    // Indexes into t, valid because extractSubqueries has already rewritten t before any source is
    // added.
    QSet<int> notColumns; // tokens that name tables, aliases, types or functions
    QSet<QString> selectAliases;

    void find(const char *rule, const QString &detail) { out.append({QLatin1String(rule), detail}); }

    // Token texts joined by spaces for messages, so quoting and original case are lost: D.ID reads
    // "D . ID".
    QString textOf(int from, int to) const
    {
        QStringList parts;
        for (int i = from; i < to && i < t.size(); ++i)
            parts << t[i].text;
        return parts.join(QLatin1Char(' '));
    }

    // ---- syntax SQL Server does not have
    void sqliteOnly()
    {
        // Words are flagged wherever they appear as bare words. Function names are flagged only
        // when a '(' follows and no AS comes before, since a name after AS is an alias or type.
        static const QSet<QString> words = {"LIMIT", "RETURNING", "GLOB", "PRAGMA", "AUTOINCREMENT", "ILIKE", "REGEXP"};
        static const QSet<QString> functions = {"STRFTIME", "IFNULL", "JULIANDAY", "DATETIME", "DATE", "TIME", "SUBSTR",
                                                "INSTR", "GROUP_CONCAT", "PRINTF", "LENGTH", "RANDOM", "TOTAL",
                                                "NOW", "LAST_INSERT_ROWID", "LASTVAL", "CHANGES", "TYPEOF"};
        for (int i = 0; i < t.size(); ++i) {
            const SqlToken &k = t[i];
            if (k.type == SqlToken::DoubleQuoted)
                find("sqlite-only", QStringLiteral("double-quoted identifier \"%1\" (write it bare or in brackets)").arg(k.text));
            else if (k.type == SqlToken::Backtick)
                find("sqlite-only", QStringLiteral("back-quoted identifier `%1`").arg(k.text));
            else if (k.type == SqlToken::Op && (k.text == QLatin1String("||") || k.text == QLatin1String("::")))
                find("sqlite-only", QStringLiteral("operator %1").arg(k.text));
            else if (k.type == SqlToken::Word && words.contains(k.text))
                find("sqlite-only", k.text);
            else if (k.type == SqlToken::Word && functions.contains(k.text) && is(t, i + 1, "(") && !is(t, i - 1, "AS"))
                find("sqlite-only", QStringLiteral("function %1()").arg(k.text));
            else if (is(t, i, "INSERT") && is(t, i + 1, "OR"))
                find("sqlite-only", QStringLiteral("INSERT OR %1").arg(t.value(i + 2).text));
            else if (is(t, i, "REPLACE") && is(t, i + 1, "INTO"))
                find("sqlite-only", QStringLiteral("REPLACE INTO"));
        }
    }

    // Each "(SELECT ...)" is checked on its own and stands as one value in the outer statement.
    void extractSubqueries()
    {
        // For each "( SELECT", an inner checker with its own sources gets the tokens from SELECT
        // up to, but not including, the matching ')'. The span is then replaced by one Param
        // token, so "IN ( SELECT ... )" reads "IN ( ? )" here. Nested subqueries leave with their
        // outer one, and the inner checker extracts them itself.
        for (int i = 1; i < t.size(); ++i) {
            if (!(is(t, i - 1, "(") && is(t, i, "SELECT")))
                continue;
            const int end = closing(t, i - 1);
            StatementChecker inner(t.mid(i, end - i), out);
            inner.extractSubqueries();
            inner.select();
            SqlToken value;
            value.type = SqlToken::Param;
            value.text = QStringLiteral("?");
            value.pos = t[i].pos;
            // Erasing [i, end) keeps the ')' at index i, and inserting the parameter before it
            // leaves "( ? )". With no matching ')', end is t.size() and the rest is removed.
            t.erase(t.begin() + i, t.begin() + end);
            t.insert(i, value);
        }
    }

    const Source *source(const QString &alias) const
    {
        // Aliases match exactly, both sides coming from upper-cased tokens; the first source with
        // that alias wins.
        for (const Source &s : sources)
            if (s.alias == alias)
                return &s;
        return nullptr;
    }

    // Example: "HIS_HOSPITALRECORD D" gives table HIS_HOSPITALRECORD and alias D, and
    // "dbo.USERADMIN" gives table and alias USERADMIN. Keywords are not names, so in "FROM X
    // WHERE" the alias stays X. Each consumed token is marked as no column. A table missing from
    // the schema is reported but still added with a null def, so its columns go unchecked.
    void addSource(int at)
    {
        // table [AS] [alias]
        Source s;
        s.table = t[at].text;
        notColumns << at;
        int next = at + 1;
        // schema-qualified: dbo.TABLE
        while (is(t, next, ".") && next + 1 < t.size() && isName(t[next + 1])) {
            s.table = t[next + 1].text;
            notColumns << next + 1;
            next += 2;
        }
        s.alias = s.table;
        if (is(t, next, "AS"))
            ++next;
        if (next < t.size() && isName(t[next])) {
            s.alias = t[next].text;
            notColumns << next;
        }
        s.def = Schema::table(s.table);
        if (!s.def)
            find("unknown-table", QStringLiteral("table %1 is not among the program's tables").arg(s.table));
        sources.append(s);
    }

    // Reads a column reference starting at i (NAME or ALIAS.NAME); isReference false when i is not one.
    ColumnRef reference(int i) const
    {
        ColumnRef r;
        r.end = i + 1;
        // Not a reference: a keyword or literal, a token already taken as a table, alias or type,
        // or a function name followed by '('.
        if (i < 0 || i >= t.size() || !isName(t[i]) || notColumns.contains(i) || is(t, i + 1, "("))
            return r;
        if (is(t, i - 1, "."))
            return r; // the column part of a qualified name; read from its start
        r.isReference = true;
        if (is(t, i + 1, ".")) {
            if (i + 2 >= t.size())
                return r;
            r.end = i + 3;
            r.text = t[i].text + QLatin1Char('.') + t[i + 2].text;
            // "X.*" is left unresolved; unknownColumns and textColumns deal with it by its text.
            if (is(t, i + 2, "*"))
                return r;
            // An alias not among the sources, or one naming a table without a def, leaves found
            // false. canonical uses the table's name, so D.ID becomes HIS_HOSPITALRECORD.ID.
            const Source *s = source(t[i].text);
            if (s && s->def) {
                r.column = s->def->column(t[i + 2].text);
                r.found = r.column != nullptr;
                r.canonical = s->table + QLatin1Char('.') + t[i + 2].text;
            }
            return r;
        }
        r.text = t[i].text;
        // An unqualified name resolves to the first source, in the order they were added, whose
        // table has that column.
        for (const Source &s : sources) {
            if (s.def) {
                if (const ColumnDef *c = s.def->column(t[i].text)) {
                    r.column = c;
                    r.found = true;
                    r.canonical = s.table + QLatin1Char('.') + t[i].text;
                    return r;
                }
            }
        }
        return r;
    }

    // The family of the operand ending at `last` (inclusive) or starting at `first`.
    Family operandBefore(int last, QString *what) const
    {
        // For a left operand ending in ')', only CAST(...) has a known family; other parenthesised
        // expressions and function calls are Unknown.
        if (is(t, last, ")")) {
            const int open = opening(t, last);
            if (open > 0 && is(t, open - 1, "CAST"))
                return castFamily(open, what);
            return Family::Unknown;
        }
        int start = last;
        // For "D.ID = ?", `last` is ID, and stepping back two tokens reads the whole qualified
        // name from D.
        if (is(t, last - 1, "."))
            start = last - 2;
        const ColumnRef r = reference(start);
        *what = r.text;
        return r.found ? familyOf(r.column->type) : Family::Unknown;
    }

    Family operandAfter(int first, QString *what) const
    {
        // A parameter, literal or subquery placeholder on the right resolves to Unknown, so "X =
        // ?" is reported only when X is a text column.
        if (is(t, first, "CAST") && is(t, first + 1, "("))
            return castFamily(first + 1, what);
        if (is(t, first, "(") )
            return Family::Unknown;
        const ColumnRef r = reference(first);
        *what = r.text;
        return r.found ? familyOf(r.column->type) : Family::Unknown;
    }

    Family castFamily(int open, QString *what) const
    {
        const int close = closing(t, open);
        // The first AS inside the parentheses is taken and the token after it is the type. For
        // CAST(X AS VARCHAR(10)) that is VARCHAR, a String.
        for (int i = open + 1; i < close; ++i)
            if (is(t, i, "AS") && i + 1 < close) {
                *what = QStringLiteral("CAST(... AS %1)").arg(t[i + 1].text);
                return familyOfTypeName(t[i + 1].text);
            }
        return Family::Unknown;
    }

    // Comparisons in [from, to): text compared, columns of different kinds compared.
    void comparisons(int from, int to)
    {
        // LIKE, IN and BETWEEN are not among these operators, so "NOTE LIKE ?" on a text column is
        // not reported.
        static const QSet<QString> ops = {"=", "<>", "!=", "<", ">", "<=", ">="};
        for (int i = from; i < to; ++i) {
            if (t[i].type != SqlToken::Op || !ops.contains(t[i].text))
                continue;
            QString left, right;
            const Family a = operandBefore(i - 1, &left);
            const Family b = operandAfter(i + 1, &right);
            // A text operand on either side is reported whatever the other side is, and the
            // join-types check is skipped for that operator.
            if (a == Family::Text || b == Family::Text) {
                find("text-compare", QStringLiteral("text column %1 compared with %2").arg(a == Family::Text ? left : right, t[i].text));
                continue;
            }
            if (a != Family::Unknown && b != Family::Unknown && a != b)
                find("join-types", QStringLiteral("%1 (%2) compared with %3 (%4)").arg(left, familyName(a), right, familyName(b)));
        }
    }

    // Text columns as arguments of string functions SQL Server refuses them to.
    void textFunctions(int from, int to)
    {
        static const QSet<QString> fns = {"UPPER", "LOWER", "RTRIM", "LTRIM", "LEN", "REPLACE", "TRIM"};
        for (int i = from; i < to; ++i) {
            if (t[i].type != SqlToken::Word || !fns.contains(t[i].text) || !is(t, i + 1, "("))
                continue;
            // Only the token right after '(' is looked at. In UPPER(RTRIM(X)) the outer call sees
            // a function name, and RTRIM's own round finds X.
            const ColumnRef r = reference(i + 2);
            if (r.found && r.column->type == ColType::Text)
                find("text-function", QStringLiteral("%1() of the text column %2").arg(t[i].text, r.text));
        }
    }

    // Every name in [from, to) that should be a column of a source.
    void unknownColumns(int from, int to, bool allowAliases)
    {
        for (int i = from; i < to; ++i) {
            // A name right after AS is an alias or a CAST type, never a column.
            if (is(t, i - 1, "AS"))
                continue; // an alias or a type name
            const ColumnRef r = reference(i);
            if (!r.isReference)
                continue;
            // Jump past the whole reference so the column part of "D.ID" is not read a second
            // time.
            i = r.end - 1;
            if (r.found || r.text.endsWith(QLatin1String(".*")))
                continue;
            if (!r.text.contains(QLatin1Char('.'))) {
                if (allowAliases && selectAliases.contains(r.text))
                    continue;
                // An unqualified unknown is reported only when some source has a definition; when
                // every table is unknown, the unknown-table findings already cover it.
                bool anyKnown = false;
                for (const Source &s : sources)
                    anyKnown = anyKnown || s.def;
                if (anyKnown)
                    find("unknown-column", QStringLiteral("column %1 is in none of the statement's tables").arg(r.text));
                continue;
            }
            // For a qualified name, an alias that matches no source is an unknown table, while one
            // naming a table without a def is left unreported.
            const QString alias = r.text.section(QLatin1Char('.'), 0, 0);
            const Source *s = source(alias);
            if (!s)
                find("unknown-table", QStringLiteral("%1 names no table of the statement").arg(alias));
            else if (s->def)
                find("unknown-column", QStringLiteral("column %1 is not in %2").arg(r.text, s->table));
        }
    }

    // Splits [from, to) at top-level commas.
    QList<QPair<int, int>> items(int from, int to) const
    {
        // Example: "A , COUNT ( B , C ) , D" splits into A, COUNT(B, C) and D; an empty range
        // gives an empty list.
        QList<QPair<int, int>> list;
        int depth = 0, start = from;
        for (int i = from; i < to; ++i) {
            if (is(t, i, "("))
                ++depth;
            else if (is(t, i, ")"))
                --depth;
            else if (depth == 0 && is(t, i, ",")) {
                list.append({start, i});
                start = i + 1;
            }
        }
        if (start < to)
            list.append({start, to});
        return list;
    }

    // A select item without its alias and enclosing parentheses.
    QPair<int, int> expression(QPair<int, int> item) const
    {
        // Example: "( D.LASTNAME ) AS NAME" is cut at AS and loses its parentheses, and "COUNT ( *
        // ) N" drops N. "( A ) + ( B )" keeps its parentheses because the first '(' closes before
        // the end.
        auto [b, e] = item;
        for (int i = b; i < e; ++i)
            if (is(t, i, "AS")) {
                e = i;
                break;
            }
        if (e - b >= 2 && isName(t[e - 1]) && (isName(t[e - 2]) || is(t, e - 2, ")")) && !is(t, e - 2, "."))
            --e; // "expr alias"
        while (e - b >= 2 && is(t, b, "(") && closing(t, b) == e - 1) {
            ++b;
            --e;
        }
        return {b, e};
    }

    // The expression with column references written TABLE.COLUMN, for comparing select and group lists.
    QString canonical(int b, int e) const
    {
        // Token texts joined by spaces, with resolved references written TABLE.COLUMN. GROUP BY
        // D.ID and a select item ID thus compare equal when both resolve to the same table;
        // unresolved references keep their written text.
        QStringList parts;
        for (int i = b; i < e; ++i) {
            const ColumnRef r = reference(i);
            if (r.isReference) {
                parts << (r.found ? r.canonical : r.text);
                i = r.end - 1;
            } else {
                parts << t[i].text;
            }
        }
        return parts.join(QLatin1Char(' '));
    }

    bool hasAggregate(int b, int e) const
    {
        // An aggregate counts only as a call, its name followed by '('.
        static const QSet<QString> aggs = {"SUM", "COUNT", "MIN", "MAX", "AVG", "COUNT_BIG", "STDEV", "VAR"};
        for (int i = b; i < e; ++i)
            if (t[i].type == SqlToken::Word && aggs.contains(t[i].text) && is(t, i + 1, "("))
                return true;
        return false;
    }

    bool constant(int b, int e) const
    {
        // An item with no names outside function calls, such as 'N', ?, CURRENT_TIMESTAMP or
        // GETDATE(), needs no grouping.
        for (int i = b; i < e; ++i)
            if (isName(t[i]) && !is(t, i + 1, "("))
                return false;
        return true;
    }

    // Text columns the item brings: a column, or every column of '*' or 'X.*'.
    QStringList textColumns(QPair<int, int> expr) const
    {
        QStringList out;
        const auto [b, e] = expr;
        auto textOfTable = [&out](const Source &s) {
            if (s.def)
                for (const ColumnDef &c : s.def->columns)
                    if (c.type == ColType::Text)
                        out << s.table + QLatin1Char('.') + c.name;
        };
        // "*" brings every source's text columns and "X.*" (three tokens) those of X. Otherwise
        // the item must be one whole column reference, so UPPER(NOTE) brings none.
        if (e - b == 1 && is(t, b, "*")) {
            for (const Source &s : sources)
                textOfTable(s);
        } else if (e - b == 3 && is(t, b + 2, "*")) {
            if (const Source *s = source(t[b].text))
                textOfTable(*s);
        } else {
            const ColumnRef r = reference(b);
            if (r.isReference && r.end == e && r.found && r.column->type == ColType::Text)
                out << r.text;
        }
        return out;
    }

    // Index of the top-level keyword `word` in [from, to), or -1.
    int topLevel(const char *word, int from, int to) const
    {
        // Only depth-0 tokens count, so a WHERE or ORDER inside parentheses is passed over; the
        // first match is returned.
        int depth = 0;
        for (int i = from; i < to; ++i) {
            if (is(t, i, "("))
                ++depth;
            else if (is(t, i, ")"))
                --depth;
            else if (depth == 0 && is(t, i, word))
                return i;
        }
        return -1;
    }

    void select()
    {
        const int n = t.size();
        // Clause starts are found at depth 0. nextClause(after) returns the nearest of them beyond
        // `after`, or n, so each clause's range ends where the next clause begins, whatever their
        // order.
        const int fromAt = topLevel("FROM", 0, n);
        int whereAt = topLevel("WHERE", 0, n);
        int groupAt = topLevel("GROUP", 0, n);
        const int havingAt = topLevel("HAVING", 0, n);
        int orderAt = topLevel("ORDER", 0, n);
        auto nextClause = [&](int after) {
            int best = n;
            for (int k : {fromAt, whereAt, groupAt, havingAt, orderAt})
                if (k > after && k < best)
                    best = k;
            return best;
        };

        // FROM and its joins.
        QList<QPair<int, int>> onRanges;
        if (fromAt >= 0) {
            const int end = nextClause(fromAt);
            int i = fromAt + 1;
            // The table right after FROM; later ones come after JOIN or after a comma at depth 0.
            if (i < end && isName(t[i]))
                addSource(i);
            int depth = 0; // table hints "WITH (UPDLOCK, ROWLOCK)" hold commas of their own
            for (; i < end; ++i) {
                if (is(t, i, "("))
                    ++depth;
                else if (is(t, i, ")"))
                    --depth;
                if (is(t, i, "JOIN") && i + 1 < end && isName(t[i + 1]))
                    addSource(i + 1);
                else if (depth == 0 && is(t, i, ",") && i + 1 < end && isName(t[i + 1]))
                    addSource(i + 1);
                else if (is(t, i, "ON")) {
                    // An ON condition runs to the next join keyword or the end of FROM, so ANDed
                    // conditions stay inside it.
                    int j = i + 1;
                    while (j < end && !is(t, j, "JOIN") && !is(t, j, "INNER") && !is(t, j, "LEFT") && !is(t, j, "RIGHT")
                           && !is(t, j, "FULL") && !is(t, j, "CROSS"))
                        ++j;
                    onRanges.append({i + 1, j});
                }
            }
        }

        // The select list.
        int listStart = 1;
        // DISTINCT, and "TOP n" with a single token for its count, are skipped before the select
        // list starts.
        const bool distinct = is(t, 1, "DISTINCT");
        if (distinct)
            ++listStart;
        if (is(t, listStart, "TOP"))
            listStart += 2;
        // Without FROM, as in "SELECT CURRENT_TIMESTAMP AS NOW", the list runs to the first clause
        // or the end.
        const int listEnd = fromAt >= 0 ? fromAt : nextClause(0);
        const QList<QPair<int, int>> selectItems = items(listStart, listEnd);
        // Only aliases written with AS are collected, and only ORDER BY may use them.
        for (int i = listStart; i + 1 < listEnd; ++i)
            if (is(t, i, "AS"))
                selectAliases << t[i + 1].text;

        unknownColumns(listStart, listEnd, false);
        for (const auto &on : onRanges)
            unknownColumns(on.first, on.second, false);
        if (whereAt >= 0)
            unknownColumns(whereAt + 1, nextClause(whereAt), false);
        // GROUP and ORDER ranges start two tokens on to skip BY.
        if (groupAt >= 0)
            unknownColumns(groupAt + 2, nextClause(groupAt), false);
        if (orderAt >= 0)
            unknownColumns(orderAt + 2, nextClause(orderAt), true);

        // Comparisons and text functions are checked across the whole statement, select list and
        // joins included.
        comparisons(0, n);
        textFunctions(0, n);

        if (distinct)
            for (const auto &item : selectItems)
                for (const QString &c : textColumns(expression(item)))
                    find("text-distinct", QStringLiteral("text column %1 under DISTINCT").arg(c));
        if (orderAt >= 0)
            for (const auto &item : items(orderAt + 2, nextClause(orderAt))) {
                auto e = item;
                // ASC or DESC is dropped so "NOTE DESC" still reads as the single column NOTE.
                if (is(t, e.second - 1, "ASC") || is(t, e.second - 1, "DESC"))
                    --e.second;
                for (const QString &c : textColumns(e))
                    find("text-order", QStringLiteral("ORDER BY the text column %1").arg(c));
            }

        // Grouping: every plain column of the select list must be grouped by.
        QSet<QString> grouped;
        if (groupAt >= 0)
            for (const auto &item : items(groupAt + 2, nextClause(groupAt))) {
                for (const QString &c : textColumns(item))
                    find("text-order", QStringLiteral("GROUP BY the text column %1").arg(c));
                grouped << canonical(item.first, item.second);
            }
        // Grouping is checked only when there is a GROUP BY or an aggregate in the select list.
        // "SELECT NAME, COUNT(*) FROM USERADMIN" reports NAME, while "SELECT COUNT(*) FROM
        // USERADMIN" reports nothing.
        bool aggregated = groupAt >= 0;
        for (const auto &item : selectItems)
            aggregated = aggregated || hasAggregate(item.first, item.second);
        if (!aggregated)
            return;
        for (const auto &item : selectItems) {
            const auto [b, e] = expression(item);
            if (hasAggregate(b, e) || constant(b, e))
                continue;
            // The item is compared with the GROUP BY items in canonical form, token for token.
            if (!grouped.contains(canonical(b, e)))
                find("group-by", QStringLiteral("%1 is neither aggregated nor in GROUP BY").arg(textOf(b, e)));
        }
    }

    void insert()
    {
        // INSERT INTO table (cols) VALUES (...) | DEFAULT VALUES
        int i = is(t, 1, "INTO") ? 2 : 1;
        if (i >= t.size() || !isName(t[i]))
            return;
        addSource(i);
        const Source &s = sources.constLast();
        // Only the column list is checked. The VALUES are not, and DEFAULT VALUES leaves nothing
        // to check.
        if (is(t, i + 1, "(") && s.def) {
            const int close = closing(t, i + 1);
            for (int k = i + 2; k < close; ++k)
                if (isName(t[k]) && !s.def->column(t[k].text))
                    find("unknown-column", QStringLiteral("column %1 is not in %2").arg(t[k].text, s.table));
        }
    }

    void update()
    {
        // The table name must be the token after UPDATE; each SET item's first token must then be
        // a column of that table.
        if (t.size() < 2 || !isName(t[1]))
            return;
        addSource(1);
        const int setAt = topLevel("SET", 0, t.size());
        const int whereAt = topLevel("WHERE", 0, t.size());
        const Source &s = sources.constLast();
        if (setAt >= 0 && s.def) {
            const int end = whereAt >= 0 ? whereAt : t.size();
            for (const auto &item : items(setAt + 1, end))
                if (isName(t[item.first]) && !s.def->column(t[item.first].text))
                    find("unknown-column", QStringLiteral("column %1 is not in %2").arg(t[item.first].text, s.table));
        }
        if (whereAt >= 0) {
            // Only the WHERE part gets the column, comparison and text-function checks; the values
            // after SET are not examined.
            unknownColumns(whereAt + 1, t.size(), false);
            comparisons(whereAt + 1, t.size());
            textFunctions(whereAt + 1, t.size());
        }
    }

    void remove()
    {
        // DELETE with or without FROM; its WHERE gets the same checks as an UPDATE's.
        const int at = is(t, 1, "FROM") ? 2 : 1;
        if (at >= t.size() || !isName(t[at]))
            return;
        addSource(at);
        const int whereAt = topLevel("WHERE", 0, t.size());
        if (whereAt >= 0) {
            unknownColumns(whereAt + 1, t.size(), false);
            comparisons(whereAt + 1, t.size());
            textFunctions(whereAt + 1, t.size());
        }
    }
};

} // namespace

// Statements are cut at ';' tokens, so a semicolon inside a string or comment does not split. Each
// piece gets its own checker and its findings follow in statement order. Example: "BEGIN
// IMMEDIATE; SELECT ..." runs two checkers, and the first, starting with none of SELECT, INSERT,
// UPDATE or DELETE, only gets the sqlite-only scan.
QList<SqlFinding> checkForSqlServer(const QString &sql)
{
    QList<SqlFinding> findings;
    const Tokens all = tokenizeSql(sql);
    Tokens one;
    auto flush = [&] {
        if (!one.isEmpty())
            StatementChecker(one, findings).run();
        one.clear();
    };
    for (const SqlToken &k : all) {
        if (k.type == SqlToken::Punct && k.text == QLatin1String(";"))
            flush();
        else
            one.append(k);
    }
    // The last statement need not end with ';'.
    flush();
    return findings;
}

} // namespace kiv
