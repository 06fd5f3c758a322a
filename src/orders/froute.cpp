/*
 * Registers the "Add Route" name dialog over qry_Route and f_Route, with the name typed in
 * capitals.
 */
#include "froute.h"

#include "dbeditors.h"

namespace kiv {

Tf_Route::Tf_Route(DataModule &dm, QWidget *parent)
    : NameEntryDialog(dm, QStringLiteral("qry_Route"), QStringLiteral("f_Route"), QStringLiteral("Add Route"), parent)
{
    cxDBTextEdit1->setUpperCase(true);
}

} // namespace kiv
