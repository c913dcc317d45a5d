/*
 * Looks up a body's transformation through the file its item belongs to, giving false when file or
 * body record is missing.
 */
#include "modeler/brep/WzBrBrep.h"

#include "modeler/brep/WzIBrBrep.h"
#include "modeler/brep/WzIBrFile.h"

bool WzBrBrep::getTransformation(WzGeMatrix3d& xfm) const
{
    requireSet();
    WzIBrFile* pFile = implementation()->file();
    const WzIBrBrep* pBody = pFile ? pFile->nextBrep(nullptr, nullptr) : nullptr;
    return pBody && pBody->getTransformation(xfm);
}
