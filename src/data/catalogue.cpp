// The data module's catalogue: every dataset with its SQL lines, WHERE slot, fields and role.
//
// Field lists use the compact form of parseFields(): a name alone takes its type and width from
// the named schema table; "NAME:type" declares it outright (joined, aliased or computed columns).
#include "datamodule.h"
#include "schema.h"

namespace kiv {

namespace {

Dataset &editable(DataModule &dm, const QString &name, const QStringList &sql, int slot,
                  const QString &table, const QString &fields)
{
    auto *d = new Dataset(name, DatasetKind::Editable, sql, slot, parseFields(fields));
    d->setUpdateTable(table);
    d->fillFieldsFromSchema(table);
    return dm.add(d);
}

Dataset &browse(DataModule &dm, const QString &name, const QStringList &sql, int slot,
                const QString &table, const QString &fields)
{
    auto *d = new Dataset(name, DatasetKind::Browse, sql, slot, parseFields(fields));
    d->fillFieldsFromSchema(table);
    return dm.add(d);
}

Dataset &memory(DataModule &dm, const QString &name, const QString &fields)
{
    return dm.add(new Dataset(name, DatasetKind::Memory, {}, -1, parseFields(fields)));
}

const QString E; // an empty SQL line: the WHERE slot

} // namespace

void buildCatalogue(DataModule &dm)
{
    // ---- Users and the hospital's own record
    editable(dm, QStringLiteral("qry_User"),
             {QStringLiteral("select ID, PFID, NAME, PHARMACYACCESS, UNPOSTKIV, UPDATEDBY, UPDATEDDATETIME, CREATEDBY, "
                             "CREATEDDATETIME, CANCELLED, LOGINPASSWORD, LOGINNAME"),
              QStringLiteral("from UserAdmin"), E, QStringLiteral("Order By Name, ID")},
             2, QStringLiteral("USERADMIN"),
             QStringLiteral("ID, PFID, NAME, PHARMACYACCESS, UNPOSTKIV, UPDATEDBY, UPDATEDDATETIME, CREATEDBY, "
                            "CREATEDDATETIME, CANCELLED, LOGINPASSWORD, LOGINNAME, ISDOCTOR:bool calc"));

    browse(dm, QStringLiteral("brw_User"),
           {QStringLiteral("select USERADMIN.*, HIS_PFRECORD.JOBTITLEID"), QStringLiteral("from USERADMIN "),
            QStringLiteral("LEFT JOIN HIS_PFRECORD ON (USERADMIN.PFID = HIS_PFRECORD.PHYSICIANSLISTID)"), E,
            QStringLiteral("Order by USERADMIN.NAME, USERADMIN.ID")},
           3, QStringLiteral("USERADMIN"),
           QStringLiteral("LOGINNAME, LOGINPASSWORD, NAME, ADMINLOC, MEDICARE, ALLOWCHARGE, CHANGELOC, POSTPATIENTDEMO, "
                          "PROVID, CHRNG_MANAGER, PFID, LOGIN, LOGINIP, JOBTITLEID:int ro, ID, PHARMACYACCESS, "
                          "ADMINISTRATOR, UNPOSTKIV"));

    browse(dm, QStringLiteral("brw_ServerDateTime"),
           {QStringLiteral("SELECT CURRENT_TIMESTAMP AS NOW "), QStringLiteral("from sys_companylist"), E,
            QStringLiteral("order by id")},
           2, QString(), QStringLiteral("NOW:datetime ro"));
    browse(dm, QStringLiteral("brw_ST"),
           {QStringLiteral("SELECT CURRENT_TIMESTAMP AS NOW"), QStringLiteral("FROM SYS_COMPANYLIST"), E,
            QStringLiteral(";")},
           2, QString(), QStringLiteral("NOW:datetime ro"));

    browse(dm, QStringLiteral("brw_CompanyInfo"),
           {QStringLiteral("SELECT * "), QStringLiteral("FROM SYS_COMPANYLIST"), E, QStringLiteral("ORDER BY ID")}, 2,
           QStringLiteral("SYS_COMPANYLIST"),
           QStringLiteral("ID, NAME, NOSTREET, BARANGAY, CITY, PROVINCE, ZIPCODE, PHICACCREDITATIONNO"));

    memory(dm, QStringLiteral("tb_TempID"), QStringLiteral("TYPE:varchar(15), ID:int"));
}

} // namespace kiv
