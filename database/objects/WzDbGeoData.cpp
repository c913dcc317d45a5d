#include "database/objects/WzDbGeoData.h"

#include "database/objectmodel/WzDbObject.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/errors/WzResultCodes.h"

WZ_DB_DEFINE_MEMBERS(WzDbGeoData, WzDbObject, AcDbGeoData)

WzDbGeoData::WzDbGeoData(WzDbGeoDataImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzGePoint3d WzDbGeoData::designPoint() const
{
    return static_cast<const WzDbGeoDataImpl*>(requireReadOpen())->m_designPoint;
}

WzResult geoDataObjectId(WzDbDatabase* pDb, WzDbObjectId& id)
{
    id = WzDbObjectId();
    if (!pDb) return eNoDatabase;
    const WzDbObjectId blockId = pDb->modelSpaceBlockId();
    if (blockId.isNull()) return eKeyNotFound;
    const WzDbObjectPtr pBlock = blockId.open(WzDb::kForRead);
    if (!pBlock) return eKeyNotFound;
    const WzDbObjectPtr pObject = pBlock->extensionDictionaryId().open(WzDb::kForRead);
    const auto* pDict = dynamic_cast<const WzDbDictionary*>(pObject.get());
    if (!pDict) return eKeyNotFound;
    WzResult status = eOk;
    id = pDict->getAt(WzString(u"ACAD_GEOGRAPHICDATA"), &status);
    return status;
}
