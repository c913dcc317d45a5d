/*
 * Keeps one matrix per record object and, on request, moves an entity by it once and removes the
 * record. Reading and writing the record go through the field rows and the filing class set up
 * near the top, while the accessors copy the matrix in and out of the implementation object after
 * an open check. After a load, applyAfterLoad picks out the entities that qualify;
 * applyProxyEntityData then finds the record through the extension dictionary, transforms the
 * entity, erases the record and finally lets go of an empty dictionary. Erasing belongs to
 * applying: a record left behind would move the entity again on the next pass.
 */
#include "database/proxies/WzDbProxyEntityData.h"

#include "database/entities/WzDbEntity.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDwgModule.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbProxyEntityData, WzDbObject, AcDbProxyEntityData)
WZ_DB_DEFINE_CREATOR(AcDbProxyEntityData, &WzDbProxyEntityData::pseudoConstructor)

namespace
{
const char16_t* const kProxyDataKey = u"ACAD_PROXY_DATA";
constexpr const char16_t* kProxyDataMarker = u"AcDbProxyEntityData";

WzDbProxyEntityDataImpl* proxyDataImpl(const WzDbProxyEntityData* p)
{
    // The cast is unchecked. It holds because the constructor accepts nothing but a
    // WzDbProxyEntityDataImpl.
    return static_cast<WzDbProxyEntityDataImpl*>(WzDbObjectImpl::getImpl(p));
}

// What the rows file: the record, whose entries are taken as they come (the
// transform never refused a number).
struct ProxyEntityDataFiling
{
    WzDbProxyEntityDataImpl& impl;
    static constexpr bool kChecksItsNumbers = true;
    const WzDbObjectImpl* filedObject() const noexcept { return &impl; }
};

// The rows of WzDbProxyEntityData.fields.def as visits.
#define WZ_ROWS ProxyEntityDataRows
#define WZ_ROWS_TABLE "database/proxies/WzDbProxyEntityData.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The filing (WzDbFiledClass.h): a DWG read that fails leaves what it set;
// a DXF read passes the groups no row takes over up to the end of the
// object (its extended data left for the object's reader).
struct ProxyEntityDataFiledClass
{
    using Impl = WzDbProxyEntityDataImpl;
    using Rows = ProxyEntityDataRows;
    static constexpr const char16_t* kMarker = kProxyDataMarker;
    static constexpr bool kLeavesFailedRead = true;
    static constexpr bool kDxfReadsToObjectEnd = true;
    static ProxyEntityDataFiling filed(WzDbProxyEntityDataImpl* p) { return ProxyEntityDataFiling{*p}; }
};
} // namespace

WzDbProxyEntityData::WzDbProxyEntityData(WzDbProxyEntityDataImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbProxyEntityData> WzDbProxyEntityData::createObject()
{
    return wzCreateObjectWithImpl<WzDbProxyEntityData, WzDbProxyEntityDataImpl>();
}

WzRxObjectPtr WzDbProxyEntityData::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WzGeMatrix3d WzDbProxyEntityData::transform() const
{
    requireReadOpen();
    return proxyDataImpl(this)->m_transform;
}

void WzDbProxyEntityData::setTransform(const WzGeMatrix3d& xform)
{
    requireWriteOpen();
    proxyDataImpl(this)->m_transform = xform;
}

void WzDbProxyEntityData::applyProxyEntityData(WzDbEntity* pEntity)
{
    // An entity that is still a proxy keeps its record, so the matrix is there when its class
    // becomes available.
    if (!pEntity || tryCast<WzDbProxyEntity>(pEntity)) return;
    const WzDbObjectId dictId = pEntity->extensionDictionary();
    if (dictId.isNull()) return;
    {
        // The inner scope releases the dictionary and the record before
        // dropEmptyExtensionDictionary is called below, so this function holds neither of them
        // open when the dictionary may be erased.
        WzDbObjectPtr pOpened;
        if (dictId.openObject(pOpened, WzDb::kForWrite, false) != eOk) return;
        const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(pOpened.get());
        if (!pDict) return;
        WzDbObjectId entryId;
        if (pDict->getAt(WzString(kProxyDataKey), entryId) && !entryId.isNull())
        {
            WzDbObjectPtr pEntry;
            if (entryId.openObject(pEntry, WzDb::kForWrite, false) == eOk)
            {
                const WzDbProxyEntityDataPtr pData = checkedCast<WzDbProxyEntityData>(pEntry.get());
                const WzGeMatrix3d xform = pData->transform();
                if (xform.isFinite()) pEntity->transformBy(xform);
                pData->erase(true);
            }
        }
    }
    // Reached also when the dictionary held no such entry or the entry could not be opened, so a
    // dictionary that was already empty goes as well.
    pEntity->dropEmptyExtensionDictionary();
}

const WzRxClass* WzDbProxyEntityData::filedStateClass() const
{
    return filedThrough(WzDbObject::filedStateClass(), WzDbObject::desc(), desc());
}

WZ_FILED_OBJECT(WzDbProxyEntityData, WzDbObject, ProxyEntityDataFiledClass)

void WzDbProxyEntityData::applyAfterLoad(WzDbEntity* pEntity)
{
    if (!pEntity || pEntity->extensionDictionary().isNull()) return;
    const WzDbDwgClassMap* pMap = wzDbDwgClassMap();
    // Without a class map the entity is treated like one of an application's class and goes on to
    // the lookup.
    if (pMap && pMap->isBuiltInClass(pEntity->dynamicClass())) return;
    applyProxyEntityData(pEntity);
}
