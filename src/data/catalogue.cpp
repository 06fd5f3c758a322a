// The data module's catalogue: every dataset with its SQL lines, WHERE slot, fields and role.
#include "catalogue_util.h"

namespace kiv {

void buildCatalogue(DataModule &dm)
{
    buildCoreCatalogue(dm);
    buildDocumentCatalogue(dm);
}

} // namespace kiv
