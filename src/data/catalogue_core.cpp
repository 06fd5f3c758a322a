// Users, the hospital's own record, admissions and the clinical summary record.
#include "catalogue_util.h"

namespace kiv {

using namespace catalogue;

void buildCoreCatalogue(DataModule &dm)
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
