// Users, the hospital's own record, physicians, admissions and the clinical summary record.
#include "schema.h"

namespace kiv {

using namespace col;

QList<TableDef> coreTableDefs()
{
    QList<TableDef> t;

    {
        TableDef u{QStringLiteral("USERADMIN"), {}, QStringLiteral("user accounts (shared with the hospital information system)")};
        u.columns = {id(), ch(QStringLiteral("LOGINNAME"), 10), ch(QStringLiteral("LOGINPASSWORD"), 10),
                     ch(QStringLiteral("NAME"), 60), i32(QStringLiteral("PFID")), flag(QStringLiteral("PHARMACYACCESS")),
                     flag(QStringLiteral("UNPOSTKIV")), flag(QStringLiteral("ADMINISTRATOR")), flag(QStringLiteral("CANCELLED")),
                     i32(QStringLiteral("CREATEDBY")), dt(QStringLiteral("CREATEDDATETIME")), i32(QStringLiteral("UPDATEDBY")),
                     dt(QStringLiteral("UPDATEDDATETIME")), flag(QStringLiteral("ADMINLOC")), flag(QStringLiteral("MEDICARE")),
                     flag(QStringLiteral("ALLOWCHARGE")), flag(QStringLiteral("CHANGELOC")), flag(QStringLiteral("POSTPATIENTDEMO")),
                     vc(QStringLiteral("PROVID"), 10), vc(QStringLiteral("CHRNG_MANAGER"), 1), flag(QStringLiteral("LOGIN")),
                     vc(QStringLiteral("LOGINIP"), 50)};
        t << u;
    }
    t << TableDef{QStringLiteral("HIS_PFRECORD"), {i32(QStringLiteral("PHYSICIANSLISTID")), ch(QStringLiteral("DRNAME"), 60),
                   i32(QStringLiteral("JOBTITLEID")), i64(QStringLiteral("HOSPITALRECORDID"))}, QString()};
    t << TableDef{QStringLiteral("SYS_COMPANYLIST"), {id(), ch(QStringLiteral("NAME"), 50), ch(QStringLiteral("NOSTREET"), 30),
                   ch(QStringLiteral("BARANGAY"), 30), ch(QStringLiteral("CITY"), 30), ch(QStringLiteral("PROVINCE"), 30),
                   ch(QStringLiteral("ZIPCODE"), 10), vc(QStringLiteral("PHICACCREDITATIONNO"), 50)}, QString()};
    return t;
}

QList<QPair<QString, QString>> coreIndexDefs()
{
    return {};
}

} // namespace kiv
