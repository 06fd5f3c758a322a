// Calculation rules: the calculated fields of each dataset, computed per row when it is read.
#include "datamodule.h"

namespace kiv {

void installCalcRules(DataModule &dm)
{
    // A user is a physician when PFID is greater than 0 (an empty PFID counts as 0).
    dm.ds(QStringLiteral("qry_User")).setCalcRule([](Record &r) {
        r.set(QStringLiteral("ISDOCTOR"), r.value(QStringLiteral("PFID")).toLongLong() > 0);
    });
}

} // namespace kiv
