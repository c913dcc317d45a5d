/*
 * Chooses the model version from the file version a filer writes, and lets the host decide about
 * empty model data only when a file is being written.
 */
#include "database/layouts/WzDbModelerFiling.h"

#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

// Tests run from oldest to newest, each answering for what the earlier ones let through: R2004
// fails the first two and gives 20800.
std::int32_t acisVersionForFileVersion(int version)
{
    if (before(version, WzDwgVersion::R2000)) return 106;
    if (before(version, WzDwgVersion::R2004)) return 400;
    if (before(version, WzDwgVersion::R2007)) return 20800;
    if (before(version, WzDwgVersion::R2010)) return 21200;
    if (before(version, WzDwgVersion::AC1027)) return 21500;
    if (version == WzDwgVersion::AC1027) return 21800;
    if (version == WzDwgVersion::AC1032) return 22300;
    throw WzError(eInvalidInput);
}

std::int32_t acisVersionForFiler(const WzDbDwgFiler* pFiler)
{
    // Returns before the version is looked up, so other filers cannot cause the exception.
    if (!pFiler || pFiler->kind() != WzDbFiler::FileFiler) return 0;
    return acisVersionForFileVersion(pFiler->fileVersion());
}

bool allowsEmptyModelerData(const WzDbObject* pObject, int filerKind)
{
    if (filerKind != WzDbFiler::FileFiler) return true;
    WzDbDatabase* pDb = pObject ? pObject->database() : nullptr;
    WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr;
    return pServices && pServices->getAllowSavingEmptyAcisObjects();
}
