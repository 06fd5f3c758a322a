// Companion documents, doctor's orders, the drugs record, pharmacy and the medicine library.
#include "schema.h"

namespace kiv {

using namespace col;

QList<TableDef> documentTableDefs()
{
    return {};
}

QList<QPair<QString, QString>> documentIndexDefs()
{
    return {};
}

} // namespace kiv
