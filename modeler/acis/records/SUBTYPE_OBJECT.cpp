/*
 * Registers each new subtype with its file before the derived constructor runs.
 */
#include "modeler/acis/records/SUBTYPE_OBJECT.h"

#include "modeler/acis/AcisFile.h"

namespace ACIS
{
SUBTYPE_OBJECT::SUBTYPE_OBJECT(File* pFile) : BASE_OBJECT(pFile)
{
    if (pFile) pFile->appendSubtype(this);
}
} // namespace ACIS
