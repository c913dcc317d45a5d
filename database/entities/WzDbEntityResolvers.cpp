/*
 * Settles two entity properties by name once a DXF load runs its resolvers. The factories pack an
 * entity id with a name; resolve() later reopens the entity for writing through that id and looks
 * the name up in the entity's own database. Layers go through the layer table. Colours go through
 * the colour dictionary, where lookup may add an entry and the result is bound only if the colours
 * match.
 */
#include "database/entities/WzDbEntityResolvers.h"

#include "database/entities/WzDbEntity.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/objects/WzDbColor.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "runtime/errors/WzError.h"

DxfLoadResolverPtr newMissingLayerResolver(const WzString& layerName, const WzDbObjectId& entityId)
{
    return DxfLoadResolverPtr(new WzRxObjectImpl<MissingLayerReferenceResolver>(layerName, entityId), kWzAttach);
}

DxfLoadResolverPtr newColorNameResolver(const WzDbObjectId& entityId, const WzString& key)
{
    return DxfLoadResolverPtr(new WzRxObjectImpl<ColorNameDxfLoadResolver>(entityId, key), kWzAttach);
}

void MissingLayerReferenceResolver::resolve()
{
    // Tested before the open, since openOrThrow would raise an error where an entity that is gone
    // only needs skipping.
    if (m_entityId.isNull() || m_entityId.isErased()) return;
    const WzSmartPtr<WzDbEntity> pEntity = checkedCast<WzDbEntity>(m_entityId.openOrThrow(WzDb::kForWrite).get());
    WzDbDatabase* pDb = m_entityId.database();
    if (!pDb) return;
    // Looked up again at this point: when two entities name the same missing layer, the first
    // resolver adds it and the second finds it here.
    WzDbObjectId layerId = findSymbolRecord(pDb->layerTableId(), m_layerName);
    if (layerId.isNull())
    {
        const WzSmartPtr<WzDbLayerTableRecord> pLayer = WzDbLayerTableRecord::createObject();
        layerId = addSymbolRecord(pDb->layerTableId(), pLayer.get(), m_layerName);
    }
    pEntity->setLayer(layerId, true, false);
}

WzDbObjectId findOrAddColorBookColor(WzDbDatabase* pDb, const WzString& key, const WzCmEntityColor& entityColor)
{
    if (!pDb) return WzDbObjectId();
    // Only a true colour can be added, so only then is the dictionary made.
    const bool trueColor = entityColor.colorMethod() == WzCmEntityColor::kByColor;
    const WzDbObjectId dictId = pDb->colorDictionaryId(trueColor);
    if (dictId.isNull()) return WzDbObjectId();
    const WzSmartPtr<WzDbDictionary> pDict = tryCast<WzDbDictionary>(dictId.open().get());
    if (!pDict) return WzDbObjectId();
    WzDbObjectId entryId;
    // An entry that exists is returned whatever its class or colour; the caller checks both.
    if (pDict->getAt(key, entryId) || !trueColor) return entryId;
    WzCmColor color;
    color.setColor(entityColor.color());
    // Checked before anything is created, so a key that gives no usable names leaves the
    // dictionary unchanged.
    if (!color.setNamesFromDxf(key)) return WzDbObjectId();
    const WzSmartPtr<WzDbColor> pColor = WzDbColor::createObject();
    pColor->setCmColor(color);
    if (!pDict->isWriteEnabled()) pDict->upgradeOpen();
    return pDict->setAt(key, pColor.get());
}

void resolveColorBookColor(WzDbEntityImpl* pImpl, WzDbDatabase* pDb, const WzString& key)
{
    bool hasDollar = false;
    for (int i = 0; i < key.getLength(); ++i) hasDollar = hasDollar || key.chars()[i] == u'$';
    if (!hasDollar) return;
    // Cleared first, so each early return below leaves no stale reference.
    pImpl->m_colorBookColorId.setNull();
    const WzDbObjectId entryId = findOrAddColorBookColor(pDb, key, pImpl->m_entityColor);
    if (entryId.isNull()) return;
    const WzSmartPtr<WzDbColor> pColor = tryCast<WzDbColor>(entryId.open().get());
    // The name alone is not enough: with an entity colour of 255,0,0 and an entry of 250,0,0, the
    // reference stays null and the entity keeps its own colour.
    if (pColor && pColor->entityColor().color() == pImpl->m_entityColor.color()) pImpl->m_colorBookColorId = entryId;
}

void ColorNameDxfLoadResolver::resolve()
{
    if (m_entityId.isNull() || m_entityId.isErased()) return;
    const WzSmartPtr<WzDbEntity> pEntity = checkedCast<WzDbEntity>(m_entityId.openOrThrow(WzDb::kForWrite).get());
    resolveColorBookColor(static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pEntity.get())),
                          m_entityId.database(), m_key);
}
