// The tables and columns the program reads or writes, defined once. The DDL of each dialect,
// editor widths and the overlong-input check all come from here.
#include "schema.h"

namespace kiv {

QList<TableDef> coreTableDefs();
QList<TableDef> documentTableDefs();
QList<QPair<QString, QString>> coreIndexDefs();
QList<QPair<QString, QString>> documentIndexDefs();

QList<TableDef> buildTableDefs()
{
    return coreTableDefs() + documentTableDefs();
}

QList<QPair<QString, QString>> buildIndexDefs()
{
    return coreIndexDefs() + documentIndexDefs();
}

} // namespace kiv
