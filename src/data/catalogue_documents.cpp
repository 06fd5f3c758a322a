// Companion documents, doctor's orders, the drugs record, pharmacy and the medicine library.
#include "catalogue_util.h"

namespace kiv {

using namespace catalogue;

void buildDocumentCatalogue(DataModule &dm)
{
    Q_UNUSED(dm);
}

} // namespace kiv
