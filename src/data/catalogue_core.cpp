// Users, the hospital's own record, admissions and the clinical summary record.
//
// Each dataset keeps its SQL as lines; the empty line E is the WHERE slot whose index follows the
// lines. Field lists name columns bare when the schema table passed along declares them, and give
// the type outright for joined, aliased and calculated fields.
#include "catalogue_util.h"

namespace kiv {

using namespace catalogue;

namespace {

// Every column of a schema table as a bare field list, in the table's order.
QString columnsOf(const QString &table, const QStringList &except = {})
{
    // Collects the names in the schema table's own column order and drops any listed in except; an
    // unknown table gives an empty list. For example, columnsOf("SYS_COMPANYLIST", {"EADD"}) gives
    // every company column except EADD.
    QStringList names;
    if (const TableDef *t = Schema::table(table))
        for (const ColumnDef &c : t->columns)
            if (!except.contains(c.name))
                names << c.name;
    // The names are joined by ", " so the result matches the comma-separated field lists the
    // builders take, and a caller can extend it with "+ \", ...\"" as qry_RFA does.
    return names.join(QStringLiteral(", "));
}

// The print copy of the clinical summary: the record's box and text columns (keys and the record
// holder left out) with the record's types, long texts shortened for the form's boxes, plus the
// composed blood pressure and the three measurements.
QString printCopyFields()
{
    // The record's keys and its six record-holder columns stay out of the print copy;
    // qry_RecordHolder reads those same columns on its own.
    static const QStringList skipped = {QStringLiteral("ID"), QStringLiteral("HOSPITALRECORDID"),
                                        QStringLiteral("RECORDHOLDERID"), QStringLiteral("RECORDHOLDERNAME"),
                                        QStringLiteral("RECORDHOLDERIP"), QStringLiteral("RECORDHOLDERTIME")};
    // These three history columns get string(255) in the print copy, whatever width the table
    // declares for them.
    static const QStringList long255 = {QStringLiteral("PERTINENTMEDHISTORY"), QStringLiteral("HISTORYOFPRESENTILLNESS"),
                                        QStringLiteral("OBGYNHISTORY")};
    // These free-text "other" boxes are capped at string(100) in the print copy.
    static const QStringList short100 = {QStringLiteral("GENALTEREDSENSORIUMTXT"), QStringLiteral("HEENOTH"),
                                         QStringLiteral("CHESOTHERS"), QStringLiteral("CVSOTHERS"),
                                         QStringLiteral("ABDOTHERS"), QStringLiteral("GUOTHERS"),
                                         QStringLiteral("SKINOTHERS"), QStringLiteral("NEUROOTHERS")};
    QStringList out;
    // The table must be in the schema, because the loop below reads its column list directly.
    const TableDef *t = Schema::table(QStringLiteral("HIS_PHICCF4"));
    Q_ASSERT(t);
    // The print copy's fields follow the table's column order. A column added to HIS_PHICCF4 shows
    // up here bare unless one of the lists above names it.
    for (const ColumnDef &c : t->columns) {
        // skipped is checked before the width lists, so a name put in both skipped and a width
        // list is still left out.
        if (skipped.contains(c.name))
            continue;
        // long255 is tested before short100, so a name listed in both gets string(255).
        if (long255.contains(c.name))
            out << c.name + QStringLiteral(":string(255)");
        else if (short100.contains(c.name))
            out << c.name + QStringLiteral(":string(100)");
        else
            out << c.name; // VITALBP, HEIGHT and WEIGHT among them
    }
    // SATURATION comes after every table column and carries its own type.
    out << QStringLiteral("SATURATION:float");
    return out.join(QStringLiteral(", "));
}

} // namespace

// Registers the user, hospital, physician, admission and clinical-summary datasets on dm. Each
// call passes the SQL lines, the index of the WHERE slot E among them, the schema table and the
// field list. The schema table is left empty where every field is computed.
void buildCoreCatalogue(DataModule &dm)
{
    // The table names are kept as values so that one name serves both as a dataset's schema table
    // and as the argument to columnsOf.
    const QString userAdmin = QStringLiteral("USERADMIN");
    const QString company = QStringLiteral("SYS_COMPANYLIST");
    const QString physicians = QStringLiteral("HIS_PHYSICIANSLIST");
    const QString hospRec = QStringLiteral("HIS_HOSPITALRECORD");
    const QString cf4 = QStringLiteral("HIS_PHICCF4");

    // ---- Users
    editable(dm, QStringLiteral("qry_User"),
             {QStringLiteral("select ID, PFID, NAME, PHARMACYACCESS, UNPOSTKIV, UPDATEDBY, UPDATEDDATETIME, CREATEDBY, "
                             "CREATEDDATETIME, CANCELLED, LOGINPASSWORD, LOGINNAME"),
              QStringLiteral("from UserAdmin"), E, QStringLiteral("Order By Name, ID")},
             2, userAdmin,
             QStringLiteral("ID, PFID, NAME, PHARMACYACCESS, UNPOSTKIV, UPDATEDBY, UPDATEDDATETIME, CREATEDBY, "
                            "CREATEDDATETIME, CANCELLED, LOGINPASSWORD, LOGINNAME, ISDOCTOR:bool calc"));

    // The slot sits at index 3, after the LEFT JOIN, so any filter lands in WHERE over the joined
    // rows. JOBTITLEID comes from HIS_PFRECORD and is declared int ro outright, since USERADMIN is
    // the schema table passed.
    browse(dm, QStringLiteral("brw_User"),
           {QStringLiteral("select USERADMIN.*, HIS_PFRECORD.JOBTITLEID"), QStringLiteral("from USERADMIN "),
            QStringLiteral("LEFT JOIN HIS_PFRECORD ON (USERADMIN.PFID = HIS_PFRECORD.PHYSICIANSLISTID)"), E,
            QStringLiteral("Order by USERADMIN.NAME, USERADMIN.ID")},
           3, userAdmin,
           QStringLiteral("LOGINNAME, LOGINPASSWORD, NAME, ADMINLOC, MEDICARE, ALLOWCHARGE, CHANGELOC, POSTPATIENTDEMO, "
                          "PROVID, CHRNG_MANAGER, PFID, LOGIN, LOGINIP, JOBTITLEID:int ro, ID, PHARMACYACCESS, "
                          "ADMINISTRATOR, UNPOSTKIV"));

    // Same table as qry_User, but only three columns. With no ORDER BY, the row order is left to
    // the database, and the ";" line follows the WHERE slot.
    browse(dm, QStringLiteral("brw_user1"),
           {QStringLiteral("SELECT ID, PFID, NAME"), QStringLiteral("FROM USERADMIN"), E, QStringLiteral(";")}, 2,
           userAdmin, QStringLiteral("ID, PFID, NAME"));

    // The same user table, reduced to ID and NAME and sorted by name.
    browse(dm, QStringLiteral("brw_KIV"),
           {QStringLiteral("SELECT ID, NAME"), QStringLiteral("FROM USERADMIN"), E, QStringLiteral("ORDER BY NAME;")}, 2,
           userAdmin, QStringLiteral("ID, NAME"));

    // SELECT * is paired with columnsOf(userAdmin), so every schema column is listed bare; a
    // column the database has but the schema lacks gets no field declared here.
    browse(dm, QStringLiteral("brw_docordersUsers"),
           {QStringLiteral("SELECT *"), QStringLiteral("FROM USERADMIN"), E, QStringLiteral(";")}, 2, userAdmin,
           columnsOf(userAdmin));

    // Declared with the module; no operation opens it.
    browse(dm, QStringLiteral("brw_UserDetail"),
           {QStringLiteral("SELECT * "), QStringLiteral("FROM USERADMINDETAIL"), E, QStringLiteral("ORDER BY ID")}, 2,
           QStringLiteral("USERADMINDETAIL"), columnsOf(QStringLiteral("USERADMINDETAIL")));

    // A memory dataset: no SQL and no schema table, only the two typed fields.
    memory(dm, QStringLiteral("tb_TempID"), QStringLiteral("TYPE:varchar(15), ID:int"));

    // ---- The hospital's own record and the server clock
    browse(dm, QStringLiteral("brw_ServerDateTime"),
           {QStringLiteral("SELECT CURRENT_TIMESTAMP AS NOW "), QStringLiteral("from sys_companylist"), E,
            QStringLiteral("order by id")},
           2, QString(), QStringLiteral("NOW:datetime ro"));
    // Selecting CURRENT_TIMESTAMP from SYS_COMPANYLIST returns one row for each company row that
    // passes the slot's filter. No schema table is passed because NOW is computed and typed
    // datetime ro outright.
    browse(dm, QStringLiteral("brw_ST"),
           {QStringLiteral("SELECT CURRENT_TIMESTAMP AS NOW"), QStringLiteral("FROM SYS_COMPANYLIST"), E,
            QStringLiteral(";")},
           2, QString(), QStringLiteral("NOW:datetime ro"));

    // EADD is left out of the field list even though SELECT * still returns that column;
    // brw_syscompanylist below keeps every column.
    browse(dm, QStringLiteral("brw_CompanyInfo"),
           {QStringLiteral("SELECT * "), QStringLiteral("FROM SYS_COMPANYLIST"), E, QStringLiteral("ORDER BY ID")}, 2,
           company, columnsOf(company, {QStringLiteral("EADD")}));

    // The same company rows as brw_CompanyInfo, with no ORDER BY and with EADD among the fields.
    browse(dm, QStringLiteral("brw_syscompanylist"),
           {QStringLiteral("SELECT *"), QStringLiteral("FROM SYS_COMPANYLIST"), E, QStringLiteral(";")}, 2, company,
           columnsOf(company));

    // NAME is aliased to HOSPITAL, so it is declared char(50) ro outright. ADDRESS and the nine
    // one-character ACC fields are calculated and have no column behind them.
    browse(dm, QStringLiteral("brw_HCI"),
           {QStringLiteral("SELECT NAME AS HOSPITAL, PHICACCREDITATIONNO, NOSTREET, BARANGAY, CITY, PROVINCE, ZIPCODE"),
            QStringLiteral("FROM SYS_COMPANYLIST"), E, QStringLiteral(";")},
           2, company,
           QStringLiteral("HOSPITAL:char(50) ro, PHICACCREDITATIONNO, NOSTREET, BARANGAY, CITY, PROVINCE, ZIPCODE, "
                          "ADDRESS:string(100) calc, ACC1:string(1) calc, ACC2:string(1) calc, ACC3:string(1) calc, "
                          "ACC4:string(1) calc, ACC5:string(1) calc, ACC6:string(1) calc, ACC7:string(1) calc, "
                          "ACC8:string(1) calc, ACC9:string(1) calc"));

    // ---- Physicians
    browse(dm, QStringLiteral("brw_DR"),
           {QStringLiteral("SELECT ID, NAME"), QStringLiteral("FROM HIS_PHYSICIANSLIST"), E,
            QStringLiteral("ORDER BY NAME;")},
           2, physicians, QStringLiteral("ID, NAME"));

    // The same two columns as brw_DR, but with no ORDER BY.
    browse(dm, QStringLiteral("brw_Physicians"),
           {QStringLiteral("SELECT ID, NAME"), QStringLiteral("FROM HIS_PHYSICIANSLIST"), E, QStringLiteral(";")}, 2,
           physicians, QStringLiteral("ID, NAME"));

    // DISTINCT applies to the whole selected row despite the parentheses, so a PHYSICIANSLISTID
    // that appears with two different DRNAME values yields two rows.
    browse(dm, QStringLiteral("brw_PFList"),
           {QStringLiteral("SELECT DISTINCT(PHYSICIANSLISTID), DRNAME"), QStringLiteral("FROM HIS_PFRECORD"), E,
            QStringLiteral("ORDER BY PHYSICIANSLISTID")},
           2, QStringLiteral("HIS_PFRECORD"), QStringLiteral("PHYSICIANSLISTID, DRNAME"));

    // ---- Admissions
    browse(dm, QStringLiteral("brw_IpdList"),
           {QStringLiteral("SELECT D.ID, D.LASTNAME, D.FIRSTNAME,D.NURSE, D.MIDDLENAME, D.DATETIMEADMITTED, "
                           "D.DATETIMEDISCHARGED, D.ADMITINGDIAGNOSIS, D.ATNDGPHYSNAME,D.AGE,D.OCCUPATION,D.SEX, "
                           "D.DISPOSITIONID,D.NAMEREFHCI, D.TRANSREASON,D.DOB,D.AGEYY, D.ADMISSIONTYPE, "
                           "D.PRINCIPALDIAGNOSIS,D.CASENO, D.NOSTREET, D.BARANGAY,D.CITY,PROVINCE,D.ZIPCODE"),
            QStringLiteral("FROM HIS_HOSPITALRECORD D"), E, E, E, QStringLiteral("ORDER BY D.ID DESC")},
           3, hospRec,
           QStringLiteral("ID, LASTNAME, FIRSTNAME, NURSE, MIDDLENAME, DATETIMEADMITTED, DATETIMEDISCHARGED, "
                          "ADMITINGDIAGNOSIS, ATNDGPHYSNAME, AGE, OCCUPATION, SEX, DISPOSITIONID, NAMEREFHCI, "
                          "TRANSREASON, DOB, AGEYY, ADMISSIONTYPE, PRINCIPALDIAGNOSIS, CASENO, NOSTREET, BARANGAY, "
                          "CITY, PROVINCE, ZIPCODE, "
                          "PATNAME:string(100) calc, TRANSYES:string(1) calc, TRANSNO:string(1) calc, "
                          "DATE:string(20) calc, ADMITTED:string(20) calc, CF4POSTED:string(1) calc, "
                          "MEDABSDISCHARGE:string(50) calc, DISPOSITION:string(55) calc, ADRESS:string(255) calc"));

    {
        // Builds 24 calculated fields: each of the prefixes ADM and DIS with the twelve parts,
        // from "ADMM1:int calc" to "DISMIN2:int calc".
        QStringList digits;
        for (const char *p : {"ADM", "DIS"})
            for (const char *d : {"M1", "M2", "D1", "D2", "Y1", "Y2", "Y3", "Y4", "H1", "H2", "MIN1", "MIN2"})
                digits << QString::fromLatin1(p) + QString::fromLatin1(d) + QStringLiteral(":int calc");
        // The WHERE slot is at index 5, after the three LEFT JOINs. Aliased and joined columns
        // such as AGEYY, ICDCODE1, ICDCODE2 and DISPOSITION are typed outright. DISTINCT again
        // covers the whole row. The long literal ends in ", " so the joined digit fields follow
        // with exactly one separator.
        browse(dm, QStringLiteral("brw_Patient"),
               {QStringLiteral("SELECT DISTINCT(D.ID), D.LASTNAME, D.FIRSTNAME, D.MIDDLENAME, D.SUFFIX, "
                               "D.DATETIMEADMITTED, D.DATETIMEDISCHARGED, D.CHIEFCOMPLAINT, D.ADMITINGDIAGNOSIS, "
                               "D.PRINCIPALDIAGNOSIS, D.AGE AS AGEYY, D.SEX, PHIC.ICDCODE AS ICDCODE1, "
                               "PHIC2.ICDCODE AS ICDCODE2, D.PHICIDNO, D.NAMEREFHCI, D.TRANSREASON, "
                               "DIS.NAME AS DISPOSITION, D.ROOMNAME, D.CASENO, D.PHICPATIDNO"),
                QStringLiteral("FROM HIS_HOSPITALRECORD D"),
                QStringLiteral("LEFT JOIN HIS_PHICCASELIST PHIC ON PHIC.ID = D.PHICCLASSID"),
                QStringLiteral("LEFT JOIN HIS_PHICCASELIST PHIC2 ON PHIC2.ID = D.PHICCLASSID2"),
                QStringLiteral("LEFT JOIN HIS_DISPOSITION DIS ON DIS.ID = D.DISPOSITIONID"), E, QStringLiteral(";")},
               5, hospRec,
               QStringLiteral("ID, LASTNAME, FIRSTNAME, MIDDLENAME, SUFFIX, DATETIMEADMITTED, DATETIMEDISCHARGED, "
                              "CHIEFCOMPLAINT, ADMITINGDIAGNOSIS, PRINCIPALDIAGNOSIS, AGEYY:char(4) ro, SEX, "
                              "ICDCODE1:char(30) ro, ICDCODE2:char(30) ro, PHICIDNO, NAMEREFHCI, TRANSREASON, "
                              "DISPOSITION:char(20) ro, ROOMNAME, CASENO, PHICPATIDNO, "
                              "SEXM:string(1) calc, SEXF:string(1) calc, ADMAM:string(1) calc, ADMPM:string(1) calc, "
                              "DISAM:string(1) calc, DISPM:string(1) calc, TRANSNO:string(1) calc, "
                              "TRANSYES:string(1) calc, IMPROVED:string(1) calc, HAMA:string(1) calc, "
                              "EXPIRED:string(1) calc, ABSCONDED:string(1) calc, TRANSFERRED:string(1) calc, "
                              "MI:string(2) calc, ADMTIME:string(10) calc, DISTIME:string(10) calc, "
                              "ADMTIMEPM:string(10) calc, DISTIMEPM:string(10) calc, ")
                   + digits.join(QStringLiteral(", ")));
    }

    // Editable admission row of the clinical summary: only the chief complaint is written.
    editable(dm, QStringLiteral("qry_HospRec"),
             {QStringLiteral("SELECT H.ID, H.CHIEFCOMPLAINT, H.PERTINENTMEDHISTORY, H.CLINICHISTORY, H.DISPOSITIONID, "
                             "D.NAME AS DISPOSITION, H.NOSTREET, H.BARANGAY, H.CITY, H.PROVINCE, H.SEX"),
              QStringLiteral("FROM HIS_HOSPITALRECORD H"),
              QStringLiteral("LEFT JOIN HIS_DISPOSITION D ON D.ID = H.DISPOSITIONID"), E, QStringLiteral(";")},
             3, hospRec,
             QStringLiteral("ID, CHIEFCOMPLAINT, PERTINENTMEDHISTORY, CLINICHISTORY, DISPOSITIONID, "
                            "DISPOSITION:char(20) ro, NOSTREET, BARANGAY, CITY, PROVINCE, SEX, "
                            "ADDRESS:string(100) calc, GENDER:string(20) calc"));

    // The hospital record's copy of the posting state.
    editable(dm, QStringLiteral("qry_PatRec"),
             {QStringLiteral("SELECT ID, CF4POSTED, CF4POSTEDBY, CF4POSTEDDATETIME"),
              QStringLiteral("FROM HIS_HOSPITALRECORD"), E, QStringLiteral(";")},
             2, hospRec, QStringLiteral("ID, CF4POSTED, CF4POSTEDBY, CF4POSTEDDATETIME"));

    // Room history, latest room first.
    browse(dm, QStringLiteral("qry_RoomRec"),
           {QStringLiteral("SELECT HIS_ROOMRECORD.ID, HIS_ROOMLIST.NAME AS ROOM"), QStringLiteral("FROM HIS_ROOMRECORD"),
            QStringLiteral("INNER JOIN HIS_ROOMLIST ON HIS_ROOMLIST.ID = HIS_ROOMRECORD.ROOMLISTID"), E,
            QStringLiteral("ORDER BY HIS_ROOMRECORD.ID DESC")},
           3, QStringLiteral("HIS_ROOMRECORD"), QStringLiteral("ID, ROOM:char(30) ro"));

    // ---- The clinical summary record
    editable(dm, QStringLiteral("qry_RFA"),
             {QStringLiteral("SELECT *"), QStringLiteral("FROM HIS_PHICCF4"), E, QStringLiteral("ORDER BY ID")}, 2, cf4,
             columnsOf(cf4) + QStringLiteral(", OBGYN_NAY:string(1) calc"));

    // The INNER JOIN keeps only summary rows whose HOSPITALRECORDID matches an admission, and the
    // slot after it lets a filter name the HOSP alias. CF4.* returns only the summary's columns,
    // so columnsOf(cf4) covers every field.
    browse(dm, QStringLiteral("brw_RFA"),
           {QStringLiteral("SELECT CF4.*"), QStringLiteral("FROM HIS_PHICCF4 CF4"),
            QStringLiteral("INNER JOIN HIS_HOSPITALRECORD HOSP ON HOSP.ID = CF4.HOSPITALRECORDID"), E,
            QStringLiteral("ORDER BY CF4.ID")},
           3, cf4, columnsOf(cf4));

    // Reads only the keys and the record-holder columns of HIS_PHICCF4, the same six that
    // printCopyFields leaves out.
    editable(dm, QStringLiteral("qry_RecordHolder"),
             {QStringLiteral("SELECT ID, HOSPITALRECORDID, RECORDHOLDERID, RECORDHOLDERNAME,RECORDHOLDERIP,RECORDHOLDERTIME"),
              QStringLiteral("FROM HIS_PHICCF4"), E, QStringLiteral(";")},
             2, cf4,
             QStringLiteral("ID, HOSPITALRECORDID, RECORDHOLDERID, RECORDHOLDERNAME, RECORDHOLDERIP, RECORDHOLDERTIME"));

    // tb_RFA has no SQL, and the bare names in printCopyFields() carry no type of their own. The
    // call names HIS_PHICCF4 as the table those names come from, the way browse and editable are
    // given their schema table.
    memory(dm, QStringLiteral("tb_RFA"), printCopyFields()).fillFieldsFromSchema(cf4);
}

} // namespace kiv
