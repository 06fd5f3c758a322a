// Companion documents, doctor's orders, the drugs record, pharmacy and the medicine library.
#include "catalogue_util.h"

namespace kiv {

using namespace catalogue;

namespace {

// Converts the literal as Latin-1; every string passed here is plain ASCII, so each byte becomes
// one character.
QString S(const char *text)
{
    return QString::fromLatin1(text);
}

// The field type of a column in the compact form of parseFields().
QString fieldTypeText(const ColumnDef &c)
{
    // Maps a column's ColType to the type word the field lists use. For example, a Char column of
    // width 30 gives "char(30)" and a Text column gives "memo"; Float and Numeric both give
    // "float".
    switch (c.type) {
    case ColType::Char: return QStringLiteral("char(%1)").arg(c.width);
    case ColType::VarChar: return QStringLiteral("varchar(%1)").arg(c.width);
    case ColType::Text: return QStringLiteral("memo");
    case ColType::Int: return QStringLiteral("int");
    case ColType::BigInt: return QStringLiteral("int64");
    case ColType::Float:
    case ColType::Numeric: return QStringLiteral("float");
    case ColType::Money: return QStringLiteral("currency");
    case ColType::DateTime: return QStringLiteral("datetime");
    case ColType::Blob: return QStringLiteral("blob");
    }
    // Every ColType listed above returns inside the switch, so this fallback is reached only for a
    // value outside those enumerators.
    return QStringLiteral("varchar(20)");
}

// Every column of a table, as bare names (type and width come from the table), for the "SELECT *"
// queries. `declared` replaces the entry of a column by its own declaration (a narrower width
// than the table's, for example); `extra` adds fields after the columns (calculated ones).
QString columnsOf(const QString &table, const QHash<QString, QString> &declared = {}, const QString &extra = {})
{
    // A missing table trips the assert in debug builds and names the table there; otherwise the
    // guard below leaves only the extra fields.
    const TableDef *t = Schema::table(table);
    Q_ASSERT_X(t, "columnsOf", qPrintable(table));
    QStringList out;
    if (t) {
        // Each column contributes its override from declared if one exists, else its bare name.
        // For example, with narrow from drugsRecord, GENERIC becomes "GENERIC:varchar(50)" in its
        // place, while every other column stays bare and in table order.
        for (const ColumnDef &c : t->columns)
            out << declared.value(c.name, c.name);
    }
    // extra is added as one entry, which may itself be a comma list like the one joinedColumns
    // returns. An empty extra adds nothing, so no trailing ", " appears.
    if (!extra.isEmpty())
        out << extra;
    return out.join(QStringLiteral(", "));
}

// The columns of `table` that `other` does not have, declared outright and read-only: the joined
// half of a "SELECT *" over two tables (a name both tables carry is read from the first).
QString joinedColumns(const QString &table, const QString &other)
{
    // Both tables must exist; if either is missing the result is empty and the caller gets no
    // joined fields.
    const TableDef *t = Schema::table(table);
    const TableDef *o = Schema::table(other);
    Q_ASSERT_X(t && o, "joinedColumns", qPrintable(table + QLatin1Char('/') + other));
    QStringList out;
    if (t && o) {
        // A column of table is kept only when other has no column of that name, and it is declared
        // with its own type plus " ro". For example, a Char column X of width 60 would give
        // "X:char(60) ro". Names both tables share are left to other's bare columns, which callers
        // list first.
        for (const ColumnDef &c : t->columns)
            if (!o->column(c.name))
                out << c.name + QLatin1Char(':') + fieldTypeText(c) + QStringLiteral(" ro");
    }
    return out.join(QStringLiteral(", "));
}

// "SELECT *" / "FROM <table>" / (the slot) / <last>: the shape of most queries here.
QStringList selectAll(const char *from, const char *last)
{
    // E sits at index 2 of this list, which is why every caller of selectAll passes 2 as the slot
    // index.
    return {S("SELECT *"), S(from), E, S(last)};
}

// Registers the companion forms. Most pair an editable SELECT * query with columnsOf(table) and
// add calculated fields through extra where the form needs them.
void companionDocuments(DataModule &dm)
{
    const QString disSum = S("HIS_PHICDISCHARGESUMMARY");
    // CREATEDBYNAME is calculated and placed after all of the table's columns.
    editable(dm, S("qry_DisSum"), selectAll("FROM HIS_PHICDISCHARGESUMMARY", "ORDER BY ID;"), 2, disSum,
             columnsOf(disSum, {}, S("CREATEDBYNAME:varchar(50) calc")));

    const QString ob = S("HIS_PHICOB");
    // The obstetric record sorted by ID, with only the table's own columns.
    editable(dm, S("qry_OB"), selectAll("FROM HIS_PHICOB", "ORDER BY ID"), 2, ob, columnsOf(ob));

    const QString medAbs = S("HIS_PHICMEDABSTRACT");
    // The same shape as selectAll, but with its own SELECT line; the calculated DATE field is
    // typed date.
    editable(dm, S("qry_MedAbs"), {S("SELECT * "), S("FROM HIS_PHICMEDABSTRACT"), E, S(";")}, 2, medAbs,
             columnsOf(medAbs, {}, S("DATE:date calc")));

    const QString pcr = S("HIS_PHICPCR");
    // Like the discharge summary, the PCR record adds a calculated CREATEDBYNAME after its
    // columns.
    editable(dm, S("qry_PCR"), selectAll("FROM HIS_PHICPCR", "ORDER BY ID"), 2, pcr,
             columnsOf(pcr, {}, S("CREATEDBYNAME:varchar(50) calc")));

    const QString cf3 = S("HIS_PHICCF3");
    // The CF3 record is read as it stands, sorted by ID.
    editable(dm, S("qry_CF3"), selectAll("FROM HIS_PHICCF3", "ORDER BY ID"), 2, cf3, columnsOf(cf3));

    // Referral letter and form: the editable record and the look-up of the admission's rows.
    const QString letter = S("HIS_REFFERALLETTER");
    // The editable and browse datasets over the referral letter share identical SQL and fields;
    // only their role differs.
    editable(dm, S("qry_refLetter"), selectAll("FROM HIS_REFFERALLETTER", ";"), 2, letter, columnsOf(letter));
    browse(dm, S("brw_refLetter"), selectAll("FROM HIS_REFFERALLETTER", ";"), 2, letter, columnsOf(letter));

    const QString form = S("HIS_REFFERALFORM");
    // The same pairing is used for the referral form.
    editable(dm, S("qry_refForm"), selectAll("FROM HIS_REFFERALFORM", ";"), 2, form, columnsOf(form));
    browse(dm, S("brw_refForm"), selectAll("FROM HIS_REFFERALFORM", ";"), 2, form, columnsOf(form));

    // Diagnoses of the admission and the ICD code catalogue.
    const QString icd = S("HIS_ICDRECORD");
    // The ICD record is editable with all of its columns. brw_icdcode reads three named columns of
    // HIS_ICDCODE, left bare because that schema table declares them.
    editable(dm, S("qry_icdrecord"), selectAll("FROM HIS_ICDRECORD", ";"), 2, icd, columnsOf(icd));
    browse(dm, S("brw_icdcode"), {S("SELECT ID,CODE,DESCRIPTION"), S("FROM HIS_ICDCODE"), E, S(";")}, 2,
           S("HIS_ICDCODE"), S("ID, CODE, DESCRIPTION"));

    // Print and helper records.
    memory(dm, S("tb_MedAbs"), S("TITLE:varchar(50), CONTENT:varchar(1000)"));
    // Helper memory records with explicit types; tb_icdcode is declared with an empty field list.
    memory(dm, S("tb_gender"), S("ID:int, SEX:varchar(10)"));
    memory(dm, S("tb_icdcode"), QString());

    // The CF3 print record: one-character date digits, check marks, and the two-digit parts of
    // each prenatal visit date.
    QStringList cf3Print;
    // For a prefix p, appends eight one-character fields, from "LMPM1:varchar(1)" to
    // "LMPY4:varchar(1)".
    auto digits = [&cf3Print](const QString &p) {
        for (const char *part : {"M1", "M2", "D1", "D2", "Y1", "Y2", "Y3", "Y4"})
            cf3Print << p + QString::fromLatin1(part) + QStringLiteral(":varchar(1)");
    };
    // The five prefixes give 40 date-digit fields.
    for (const char *p : {"IPC", "LMP", "EDOD", "DATEDEL", "SCHED"})
        digits(S(p));
    // Two vital marks, then OB_A to OB_I (9), MED_A to MED_K (11) and 9 named marks: 31 marks in
    // all.
    QStringList marks{S("VITAL_A"), S("VITAL_B")};
    // The char loops rely on A to K being consecutive codes, as they are in ASCII.
    for (char c = 'A'; c <= 'I'; ++c)
        marks << S("OB_") + QLatin1Char(c);
    for (char c = 'A'; c <= 'K'; ++c)
        marks << S("MED_") + QLatin1Char(c);
    marks << S("ORIENT_YES") << S("ORIENT_NO") << S("PERINEAL") << S("SIGNS") << S("BREASTFEED") << S("FAMPLANNING")
          << S("PROVIDED") << S("REFERRED") << S("SCHEDULE");
    for (const QString &m : marks)
        cf3Print << m + QStringLiteral(":varchar(1)");
    // Visits 2 through 12 are 11 visits, each with M, D and Y parts: 33 fields such as
    // "DOV2M:varchar(10)" and "DOV12Y:varchar(10)". In the pattern, %1 takes the visit number and
    // %2 the part.
    for (int v = 2; v <= 12; ++v)
        for (const char *part : {"M", "D", "Y"})
            cf3Print << QStringLiteral("DOV%1%2:varchar(10)").arg(v).arg(S(part));
    cf3Print << S("DATEDELTIMEAM:varchar(10)") << S("DATEDELTIMEPM:varchar(10)");
    // The finished list holds 40 + 31 + 33 + 2 = 106 fields.
    memory(dm, S("tb_CF3"), cf3Print.join(QStringLiteral(", ")));
}

// Three datasets over HIS_DOCTORSORDER differ in ordering and extra fields. qry_DocOrder and
// brw_docorders sort by ID; brw_DocOrder sorts by DATEORDERED and adds a calculated ORDEREDON
// text.
void doctorsOrders(DataModule &dm)
{
    const QString orders = S("HIS_DOCTORSORDER");
    editable(dm, S("qry_DocOrder"), selectAll("FROM HIS_DOCTORSORDER", "ORDER BY ID"), 2, orders, columnsOf(orders));
    browse(dm, S("brw_DocOrder"), selectAll("FROM HIS_DOCTORSORDER", "ORDER BY DATEORDERED"), 2, orders,
           columnsOf(orders, {}, S("ORDEREDON:varchar(20) calc")));
    browse(dm, S("brw_docorders"), selectAll("FROM HIS_DOCTORSORDER", "ORDER BY ID"), 2, orders, columnsOf(orders));

    // Memory records for the order type and the order texts; tb_DocOrders allows a 2000-character
    // description, against 1000 in tb_DocOrdersCont.
    memory(dm, S("tb_OrderType"), S("ORDER:varchar(20), TYPE:varchar(1)"));
    memory(dm, S("tb_DocOrders"), S("DESCRIPTION:varchar(2000), DATETIME:varchar(500)"));
    memory(dm, S("tb_DocOrdersCont"), S("DESCRIPTION:varchar(1000), DATETIME:varchar(500)"));
}

// Registers the drugs record queries, the on-screen medicine record and the print rows, and opens
// tb_Meds before returning.
void drugsRecord(DataModule &dm)
{
    const QString drugs = S("HIS_PHICDRUGS");
    // The editable query keeps every column at the table's own width.
    editable(dm, S("qry_Drugs"), {S("SELECT * "), S("FROM HIS_PHICDRUGS"), E, S("ORDER BY ID")}, 2, drugs,
             columnsOf(drugs));

    // The browse queries over the drugs record declare narrower generic and description fields.
    const QHash<QString, QString> narrow{{S("GENERIC"), S("GENERIC:varchar(50)")},
                                         {S("DRUGDESCRIPTION"), S("DRUGDESCRIPTION:varchar(255)")}};
    // Here the table name is its own line after "SELECT * FROM ", and the narrowed GENERIC and
    // DRUGDESCRIPTION replace the table's entries in place.
    browse(dm, S("brw_Drugs"), {S("SELECT * FROM "), S("HIS_PHICDRUGS"), E, S("ORDER BY ID")}, 2, drugs,
           columnsOf(drugs, narrow));
    // The LEFT JOIN keeps drug rows whose GENERATEDBY matches no user, and NAME is then null. NAME
    // comes from USERADMIN, so it is declared char(60) ro outright.
    browse(dm, S("brw_phicdrugs"),
           {S("SELECT HIS_PHICDRUGS.* ,USERADMIN.NAME  FROM HIS_PHICDRUGS"),
            S("LEFT JOIN USERADMIN ON HIS_PHICDRUGS.GENERATEDBY = USERADMIN.ID"), E, S(";")},
           2, drugs, columnsOf(drugs, narrow, S("NAME:char(60) ro")));
    // The INNER JOIN drops drug rows that have no matching user. SELECT * returns both tables'
    // columns, so joinedColumns appends, read-only, the user columns that HIS_PHICDRUGS lacks.
    browse(dm, S("brw_userdrugs"),
           {S("SELECT * FROM HIS_PHICDRUGS"), S("INNER JOIN USERADMIN ON USERADMIN.ID = HIS_PHICDRUGS.GENERATEDBY"), E,
            S(";")},
           3, drugs, columnsOf(drugs, narrow, joinedColumns(S("USERADMIN"), drugs)));
    // MIN over the filtered rows gives a single row, whose value is null when no row passes. No
    // schema table is passed because lastgenerated is computed.
    browse(dm, S("brw_drugs_datelastgenerated"),
           {S("select min(DATEGENERATED) as lastgenerated"), S("from HIS_PHICDRUGS"), E, S(";")}, 2, QString(),
           S("lastgenerated:datetime ro"));

    // The medicine record on screen.
    memory(dm, S("tb_Drugs"),
           S("ID:int, REFID:int, INVID:int, NOGENERIC:varchar(20), DRUGCODE:varchar(100), DRUGDESCRIPTION:varchar(255), "
             "GENERICDESCRIPTION:varchar(500), STRENGTHDESCRIPTION:varchar(255), UNITDESCRIPTION:varchar(255), "
             "FORMDESCRIPTION:varchar(500), PACKAGEDESCRIPTION:varchar(500), QTY:float, COST:float, TOTAL:float, "
             "DOSAGE:varchar(255), FREQ:char(50), ROUTE:char(50), FREQID:int, ROUTEID:int, ISMANUAL:varchar(20), "
             "DATEGENERATED:varchar(55), GENERATEDBY:varchar(55), DQTY:varchar(50) calc, TOTALCOST:varchar(100) calc, "
             "DOSAGEDESC:varchar(255) calc, TOTALMEDS:varchar(100) calc"));

    // CF4 print rows of the medicines; tb_Meds is open from the start.
    Dataset &meds = memory(dm, S("tb_Meds"),
                           S("TOTAL:varchar(1000), GENERIC:varchar(1000), MEDICINE:varchar(1000), COST:varchar(1000), "
                             "TOTALCOST:varchar(100)"));
    // Unlike the other memory records here, tb_Meds is opened while the catalogue is built, so it
    // is ready before any operation fills it.
    const Result opened = meds.open();
    Q_ASSERT(opened.ok());
    // Q_ASSERT is compiled out in release builds, so Q_UNUSED keeps opened from raising an
    // unused-variable warning there.
    Q_UNUSED(opened);
    // The second print set has no TOTAL or TOTALCOST and is not opened here.
    memory(dm, S("tb_Meds2"), S("GENERIC:varchar(1000), MEDICINE:varchar(1000), COST:varchar(1000)"));
}

// In the four summaries below, the WHERE slot comes before GROUP BY, so a filter narrows the
// detail lines before they are summed. Every non-aggregated select column also appears in GROUP
// BY, as standard SQL requires, so a column added to SELECT must be added there too. For example,
// one item sold at 10.00 and at 12.00 gives two rows, each with its own summed QTY. Each browse
// here passes no schema table and types its fields outright.
void pharmacySales(DataModule &dm)
{
    // Medicine sales of an admission per item, price, frequency, route and admission.
    browse(dm, S("brw_Items"),
           {S("SELECT INV_DESCRIPTION.ID AS INVID, SUM(HIS_SALESDETAIL.QTY) AS QTY, SUM(HIS_SALESDETAIL.AMOUNT) AS TOTAL, "
              "HIS_SALESDETAIL.PRICE AS COST, LIB_MEDICINE.DRUGCODE, LIB_MEDICINE.DRUGDESCRIPTION, "
              "LIB_GENERIC.GENERICDESCRIPTION, LIB_STRENGTH.STRENGTHDESCRIPTION, LIB_FORM.FORMDESCRIPTION, "
              "LIB_UNIT.UNITDESCRIPTION, LIB_PACKAGE.PACKAGEDESCRIPTION, HIS_SALESDETAIL.FREQ, INV_ROUTE.NAME AS ROUTE, "
              "HIS_SALESDETAIL.FREQID, INV_DESCRIPTION.ROUTEID, LIB_MEDICINE.ISMANUAL, INV_ITEMUNIT.NAME AS "
              "ITEMUNIT,HIS_SALES.REFID"),
            S("FROM HIS_SALESDETAIL"),
            S("INNER JOIN HIS_SALES ON (HIS_SALES.ID = HIS_SALESDETAIL.HEADERID)"),
            S("INNER JOIN INV_INVENTORY ON (HIS_SALESDETAIL.ITEMINVID =  INV_INVENTORY.ID)"),
            S("INNER JOIN INV_DESCRIPTION ON (INV_INVENTORY.INVDESCRIPTIONID = INV_DESCRIPTION.ID)"),
            S("INNER JOIN INV_ITEMUNIT ON (INV_DESCRIPTION.INVUNITID = INV_ITEMUNIT.ID)"),
            S("LEFT JOIN INV_ROUTE ON (INV_ROUTE.ID = INV_DESCRIPTION.ROUTEID)"),
            S("LEFT JOIN LIB_MEDICINE ON (LIB_MEDICINE.DRUGCODE = INV_DESCRIPTION.MEDICINECODE)"),
            S("LEFT JOIN LIB_GENERIC ON (LIB_GENERIC.GENERICCODE = LIB_MEDICINE.GENCODE)"),
            S("LEFT JOIN LIB_STRENGTH ON (LIB_STRENGTH.STRENGTHCODE = LIB_MEDICINE.STRENGTHCODE)"),
            S("LEFT JOIN LIB_FORM ON (LIB_FORM.FORMCODE = LIB_MEDICINE.FORMCODE)"),
            // The library's unit code is an int and the medicine's a varchar: compared as text, so
            // that a code that is not a number matches nothing instead of failing the query.
            S("LEFT JOIN LIB_UNIT ON (CAST(LIB_UNIT.UNITCODE AS varchar(100)) = LIB_MEDICINE.UNITCODE)"),
            S("LEFT JOIN LIB_PACKAGE ON (LIB_PACKAGE.PACKAGECODE = LIB_MEDICINE.PACKAGECODE)"),
            E,
            S("GROUP BY INV_DESCRIPTION.ID, HIS_SALESDETAIL.PRICE, LIB_MEDICINE.DRUGCODE, LIB_MEDICINE.DRUGDESCRIPTION, "
              "LIB_GENERIC.GENERICDESCRIPTION, LIB_STRENGTH.STRENGTHDESCRIPTION, LIB_FORM.FORMDESCRIPTION, "
              "LIB_UNIT.UNITDESCRIPTION, LIB_PACKAGE.PACKAGEDESCRIPTION, HIS_SALESDETAIL.FREQ, INV_ROUTE.NAME, "
              "HIS_SALESDETAIL.FREQID, INV_DESCRIPTION.ROUTEID, LIB_MEDICINE.ISMANUAL, INV_ITEMUNIT.NAME,HIS_SALES.REFID"),
            S("ORDER BY LIB_GENERIC.GENERICDESCRIPTION")},
           13, QString(),
           S("INVID:int64 ro, QTY:float ro, TOTAL:float ro, COST:float ro, DRUGCODE:varchar(100) ro, "
             "DRUGDESCRIPTION:varchar(255) ro, GENERICDESCRIPTION:varchar(500) ro, STRENGTHDESCRIPTION:varchar(255) ro, "
             "FORMDESCRIPTION:varchar(500) ro, UNITDESCRIPTION:varchar(255) ro, PACKAGEDESCRIPTION:varchar(500) ro, "
             "FREQ:char(50) ro, ROUTE:char(50) ro, FREQID:int ro, ROUTEID:int ro, ISMANUAL:varchar(1) ro, "
             "ITEMUNIT:varchar(20) ro, REFID:float ro"));

    // Sales of items outside the medicine library.
    browse(dm, S("brw_NoGeneric"),
           {S("SELECT INV_DESCRIPTION.ID AS INVID, SUM(HIS_SALESDETAIL.QTY) AS QTY, SUM(HIS_SALESDETAIL.AMOUNT) AS TOTAL, "
              "INV_GENERIC.NAME, HIS_SALESDETAIL.PRICE AS COST, HIS_SALESDETAIL.FREQ, INV_ROUTE.NAME AS ROUTE, "
              "HIS_SALESDETAIL.FREQID, INV_DESCRIPTION.ROUTEID, INV_ITEMUNIT.NAME AS FORMDESCRIPTION"),
            S("FROM HIS_SALESDETAIL"),
            S("INNER JOIN HIS_SALES ON (HIS_SALES.ID = HIS_SALESDETAIL.HEADERID)"),
            S("INNER JOIN INV_INVENTORY ON (HIS_SALESDETAIL.ITEMINVID =  INV_INVENTORY.ID)"),
            S("INNER JOIN INV_DESCRIPTION ON (INV_INVENTORY.INVDESCRIPTIONID = INV_DESCRIPTION.ID)"),
            S("INNER JOIN INV_GENERIC ON (INV_GENERIC.ID = INV_DESCRIPTION.GENERICID)"),
            S("INNER JOIN INV_ITEMUNIT ON (INV_ITEMUNIT.ID = INV_DESCRIPTION.INVUNITID)"),
            S("LEFT JOIN INV_ROUTE ON (INV_ROUTE.ID = INV_DESCRIPTION.ROUTEID)"),
            E,
            S("GROUP BY INV_DESCRIPTION.ID, INV_GENERIC.NAME, HIS_SALESDETAIL.PRICE, HIS_SALESDETAIL.FREQ, INV_ROUTE.NAME, "
              "HIS_SALESDETAIL.FREQID, INV_DESCRIPTION.ROUTEID, INV_ITEMUNIT.NAME"),
            S("ORDER BY INV_GENERIC.NAME")},
           8, QString(),
           S("INVID:int64 ro, QTY:float ro, TOTAL:float ro, NAME:char(60) ro, COST:float ro, FREQ:char(50) ro, "
             "ROUTE:char(50) ro, FREQID:int ro, ROUTEID:int ro, FORMDESCRIPTION:char(20) ro"));

    // Returns per library item and per item outside the library.
    browse(dm, S("brw_ReturnItems"),
           // The returned amount stands beside the quantity, so that the record deducts both.
           {S("SELECT INV_DESCRIPTION.ID AS INVID, SUM(HIS_SALESRETURNDETAIL.QTY) AS QTY, "
              "SUM(HIS_SALESRETURNDETAIL.AMOUNT) AS AMOUNT, LIB_GENERIC.GENERICDESCRIPTION  "
              "FROM HIS_SALESRETURNDETAIL"),
            S("INNER JOIN HIS_SALESRETURN ON HIS_SALESRETURN.ID = HIS_SALESRETURNDETAIL.HEADERID"),
            S("INNER JOIN INV_INVENTORY ON HIS_SALESRETURNDETAIL.ITEMINVID = INV_INVENTORY.ID"),
            S("INNER JOIN INV_DESCRIPTION ON INV_DESCRIPTION.ID = INV_INVENTORY.INVDESCRIPTIONID"),
            S("LEFT JOIN LIB_MEDICINE ON (LIB_MEDICINE.DRUGCODE = INV_DESCRIPTION.MEDICINECODE)"),
            S("LEFT JOIN LIB_GENERIC ON (LIB_GENERIC.GENERICCODE = LIB_MEDICINE.GENCODE)"),
            E,
            S("GROUP BY INV_DESCRIPTION.ID, LIB_GENERIC.GENERICDESCRIPTION")},
           6, QString(), S("INVID:int64 ro, QTY:float ro, AMOUNT:float ro, GENERICDESCRIPTION:varchar(500) ro"));
    // Unlike brw_ReturnItems, this joins INV_GENERIC with an INNER JOIN and renames its NAME to
    // GENERICDESCRIPTION. Both return sets therefore expose INVID, QTY, AMOUNT and
    // GENERICDESCRIPTION, the last as char(60) here against varchar(500) there.
    browse(dm, S("brw_RetNoGeneric"),
           {S("SELECT INV_DESCRIPTION.ID AS INVID, SUM(HIS_SALESRETURNDETAIL.QTY) AS QTY, "
              "SUM(HIS_SALESRETURNDETAIL.AMOUNT) AS AMOUNT, INV_GENERIC.NAME AS GENERICDESCRIPTION  FROM HIS_SALESRETURNDETAIL"),
            S("INNER JOIN HIS_SALESRETURN ON HIS_SALESRETURN.ID = HIS_SALESRETURNDETAIL.HEADERID"),
            S("INNER JOIN INV_INVENTORY ON HIS_SALESRETURNDETAIL.ITEMINVID = INV_INVENTORY.ID"),
            S("INNER JOIN INV_DESCRIPTION ON INV_DESCRIPTION.ID = INV_INVENTORY.INVDESCRIPTIONID"),
            S("INNER JOIN INV_GENERIC ON INV_GENERIC.ID = INV_DESCRIPTION.GENERICID"),
            E,
            S("GROUP BY INV_DESCRIPTION.ID, INV_GENERIC.NAME")},
           5, QString(), S("INVID:int64 ro, QTY:float ro, AMOUNT:float ro, GENERICDESCRIPTION:char(60) ro"));

    // The sales and return lines behind one medicine.
    browse(dm, S("brw_Charges"),
           {S("SELECT INV_DESCRIPTION.ID AS ITEMID, HIS_SALES.ID, HIS_SALES.SALESDATE, HIS_SALESDETAIL.DESCRIPTION, "
              "HIS_SALESDETAIL.QTY, HIS_SALESDETAIL.PRICE, HIS_SALESDETAIL.AMOUNT FROM HIS_SALES"),
            S("INNER JOIN HIS_SALESDETAIL ON HIS_SALESDETAIL.HEADERID = HIS_SALES.ID"),
            S("INNER JOIN INV_INVENTORY ON INV_INVENTORY.ID = HIS_SALESDETAIL.ITEMINVID"),
            S("INNER JOIN INV_DESCRIPTION ON INV_DESCRIPTION.ID = INV_INVENTORY.INVDESCRIPTIONID"),
            S("INNER JOIN INV_GENERIC ON INV_GENERIC.ID = INV_DESCRIPTION.GENERICID"),
            E,
            S("ORDER BY HIS_SALES.ID")},
           5, QString(),
           S("ITEMID:int64 ro, ID:int64 ro, SALESDATE:datetime ro, DESCRIPTION:char(50) ro, QTY:float ro, "
             "PRICE:float ro, AMOUNT:float ro"));
    // Mirrors brw_Charges for returns: the same field names except RETURNDATE in place of
    // SALESDATE, with DESCRIPTION taken from INV_DESCRIPTION rather than from the line. ITEMID
    // ties each line to an item, and the INNER JOIN on INV_GENERIC keeps only items that have a
    // generic.
    browse(dm, S("brw_Return"),
           {S("SELECT INV_DESCRIPTION.ID AS ITEMID, HIS_SALESRETURN.ID, HIS_SALESRETURN.RETURNDATE, "
              "INV_DESCRIPTION.DESCRIPTION, HIS_SALESRETURNDETAIL.QTY, HIS_SALESRETURNDETAIL.PRICE, "
              "HIS_SALESRETURNDETAIL.AMOUNT FROM HIS_SALESRETURN"),
            S("INNER JOIN HIS_SALESRETURNDETAIL ON HIS_SALESRETURNDETAIL.HEADERID = HIS_SALESRETURN.ID"),
            S("INNER JOIN INV_INVENTORY ON INV_INVENTORY.ID = HIS_SALESRETURNDETAIL.ITEMINVID"),
            S("INNER JOIN INV_DESCRIPTION ON INV_DESCRIPTION.ID = INV_INVENTORY.INVDESCRIPTIONID"),
            S("INNER JOIN INV_GENERIC ON INV_GENERIC.ID = INV_DESCRIPTION.GENERICID"),
            E,
            S("ORDER BY HIS_SALESRETURN.ID")},
           5, QString(),
           S("ITEMID:int64 ro, ID:int64 ro, RETURNDATE:datetime ro, DESCRIPTION:char(100) ro, QTY:float ro, "
             "PRICE:float ro, AMOUNT:float ro"));

    // The charges view of one medicine.
    memory(dm, S("tb_Charges"),
           S("ID:int64, SALESDATE:datetime, DESCRIPTION:char(50), QTY:float, PRICE:float, AMOUNT:float, ITEMID:int64, "
             "ORDER:varchar(20)"));
}

// Registers the medicine library, its six code lists and the inventory price look-up.
void medicineLibrary(DataModule &dm)
{
    const QString medicine = S("LIB_MEDICINE");
    // The browse copy of the library reads the same SQL and fields as qry_Medicine below.
    browse(dm, S("brw_Medicine"), selectAll("FROM LIB_MEDICINE", ";"), 2, medicine, columnsOf(medicine));
    // Library medicines have no database-assigned key; the drug code is the key.
    editable(dm, S("qry_Medicine"), selectAll("FROM LIB_MEDICINE", ";"), 2, medicine, columnsOf(medicine))
        .setKeyField(S("DRUGCODE"));
    // COUNT(ISMANUAL) counts the rows whose ISMANUAL is not null, giving one row with MAXMANUAL,
    // which is 0 when no row qualifies.
    browse(dm, S("brw_MaxCode"), {S("SELECT COUNT(ISMANUAL) AS MAXMANUAL"), S("FROM LIB_MEDICINE"), E, S(";")}, 2,
           QString(), S("MAXMANUAL:int ro"));
    // There is no E line and the slot index is -1, so this query has no WHERE slot to fill. The
    // INNER JOIN drops medicines whose GENCODE matches no generic.
    browse(dm, S("brw_DrugCode"),
           {S("SELECT LIB_MEDICINE.DRUGCODE, LIB_MEDICINE.DRUGDESCRIPTION, LIB_GENERIC.GENERICDESCRIPTION"),
            S("FROM LIB_MEDICINE"), S("INNER JOIN LIB_GENERIC ON LIB_GENERIC.GENERICCODE = LIB_MEDICINE.GENCODE")},
           -1, medicine, S("DRUGCODE, DRUGDESCRIPTION, GENERICDESCRIPTION:varchar(500) ro"));

    // Each entry names the dataset, its FROM line and its schema table; the table in from and
    // table must be the same so that the field list matches the rows.
    const struct {
        const char *dataset, *from, *table;
    } lists[] = {
        {"brw_Generic", "FROM LIB_GENERIC", "LIB_GENERIC"},    {"brw_Salt", "FROM LIB_SALT", "LIB_SALT"},
        {"brw_Strength", "FROM LIB_STRENGTH", "LIB_STRENGTH"}, {"brw_Form", "FROM LIB_FORM", "LIB_FORM"},
        {"brw_Unit", "FROM LIB_UNIT", "LIB_UNIT"},             {"brw_Package", "FROM LIB_PACKAGE", "LIB_PACKAGE"},
    };
    // Each list reads every column, with no ORDER BY and with bare fields from its own table.
    for (const auto &l : lists)
        browse(dm, S(l.dataset), selectAll(l.from, ";"), 2, S(l.table), columnsOf(S(l.table)));

    // Inventory prices of library medicines.
    browse(dm, S("brw_Cost"), {S("SELECT MEDICINECODE, PRICE1"), S("FROM INV_DESCRIPTION"), E, S(";")}, 2,
           S("INV_DESCRIPTION"), S("MEDICINECODE, PRICE1"));
}

void frequenciesAndRoutes(DataModule &dm)
{
    const QString freq = S("INV_FREQUENCY");
    const QString route = S("INV_ROUTE");
    // Frequencies and routes are both read in full and sorted by NAME.
    browse(dm, S("brw_Frequency"), {S("SELECT * FROM "), S("INV_FREQUENCY"), E, S("ORDER BY NAME")}, 2, freq,
           columnsOf(freq));
    browse(dm, S("brw_Route"), {S("SELECT * "), S("FROM INV_ROUTE"), E, S("ORDER BY NAME")}, 2, route, columnsOf(route));
    // A frequency entered by hand holds at most 30 characters.
    editable(dm, S("qry_Freq"), selectAll("FROM INV_FREQUENCY", ";"), 2, freq,
             columnsOf(freq, {{S("NAME"), S("NAME:varchar(30)")}}));
    // qry_Route keeps the route table's own widths, unlike qry_Freq, which narrows NAME to 30.
    editable(dm, S("qry_Route"), selectAll("FROM INV_ROUTE", ";"), 2, route, columnsOf(route));
}

} // namespace

// Runs the six groups in turn; tb_Meds is opened inside drugsRecord, so it is already open when
// this returns.
void buildDocumentCatalogue(DataModule &dm)
{
    companionDocuments(dm);
    doctorsOrders(dm);
    drugsRecord(dm);
    pharmacySales(dm);
    medicineLibrary(dm);
    frequenciesAndRoutes(dm);
}

} // namespace kiv
