#include "database/layouts/WzDbModelerFiling.h"

#include "database/fileio/WzDbFiler.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/WzDbHostAppServices.h"
#include "runtime/WzError.h"

std::int32_t acisVersionForFileVersion(int version)
{
    if (version <= 21) return 106;
    if (version <= 23) return 400;
    if (version <= 25) return 20800;
    if (version <= 27) return 21200;
    if (version <= 30) return 21500;
    if (version == 31) return 21800;
    if (version == 33) return 22300;
    throw WzError(eInvalidInput);
}

std::int32_t acisVersionForFiler(const WzDbDwgFiler* pFiler)
{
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
