// A dimension's ties to its drawing: its style when it has none, the
// drawing's current dimension settings as defaults, the measurement computed
// on demand, and the block link of copies and of clones into another drawing.

#include "database/dimensions/WzDbDimension.h"

#include <cmath>

#include "database/dimensions/WzDbDimStyleTableRecord.h"
#include "database/dimensions/WzDbDimensionImpl.h"
#include "database/dimensions/WzDbDimensionRecomputePE.h"
#include "database/dimensions/WzDimStyleChild.h"
#include "database/dimensions/overrides/WzDimVarOverrides.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "runtime/errors/WzError.h"

namespace
{
WzSmartPtr<WzDbDimStyleTableRecord> newStyleRecord()
{
    const WzRxObjectPtr pNew = wzDbClassDesc(WzDbClass::AcDbDimStyleTableRecord)->createObject();
    return checkedCast<WzDbDimStyleTableRecord>(pNew.get());
}

WzDbDimensionImpl* bindingImpl(const WzDbDimension* p)
{
    return static_cast<WzDbDimensionImpl*>(WzDbObjectImpl::getImpl(p));
}

// Whether the id names a dimension style record that is not erased.
bool opensLiveStyle(const WzDbObjectId& styleId)
{
    WzDbObjectPtr pObject;
    if (styleId.isNull() || styleId.isErased() || styleId.openObject(pObject, WzDb::kForRead, false) != eOk)
        return false;
    return dynamic_cast<const WzDbDimStyleTableRecord*>(pObject.get()) != nullptr;
}
} // namespace

void WzDbDimension::ensureDimStyle()
{
    requireReadOpen();
    if (opensLiveStyle(bindingImpl(this)->m_dimStyleId)) return;
    WzDbDatabase* pDb = database();
    if (!pDb) return;
    const WzDbObjectId current = pDb->getDIMSTYLE();
    setDimensionStyle(current);
    const WzSmartPtr<WzDbDimStyleTableRecord> pRecord = newStyleRecord();
    pDb->getDimstyleData(pRecord.get());
    requireWriteOpen();
    setDimstyleData(current, this, pRecord.get());
}

double WzDbDimension::measurement() const
{
    const WzDbDimensionImpl* p = static_cast<const WzDbDimensionImpl*>(requireReadOpen());
    if (p->m_measurement >= 0.0) return p->m_measurement;
    // Computing stores the value: only a dimension open for write computes;
    // read access answers what is stored.
    const WzSmartPtr<WzDbDimensionRecomputePE> pRecompute = dimensionRecomputePE(this);
    if (!pRecompute || !isWriteEnabled()) return p->m_measurement;
    auto* pSelf = const_cast<WzDbDimension*>(this);
    pSelf->requireWriteOpen();
    pSelf->ensureDimStyle();
    pRecompute->updateMeasurement(pSelf);
    // Points too far apart measure no number: the value stays unknown.
    if (!std::isfinite(p->m_measurement)) const_cast<WzDbDimensionImpl*>(p)->m_measurement = -1.0;
    return p->m_measurement;
}

void WzDbDimension::subSetDatabaseDefaults(WzDbDatabase* pDb, bool doSubents)
{
    WzDbEntity::subSetDatabaseDefaults(pDb, doSubents);
    if (!pDb) return;
    // A hidden layer refuses the dimension; it keeps the layer it had.
    if (const WzDbObjectId layer = pDb->getDIMLAYER(); !layer.isNull())
        static_cast<void>(setLayer(layer, doSubents));
    WzDbDimensionImpl* p = bindingImpl(this);
    WzDbObjectId before = p->m_dimStyleId;
    if (p->m_dimStyleId.isNull()) p->m_dimStyleId = pDb->getDIMSTYLE();
    const WzSmartPtr<WzDbDimStyleTableRecord> pRecord = newStyleRecord();
    getDimstyleChildData(pDb, dynamicClass(), pRecord.get(), before);
    requireWriteOpen();
    setDimstyleData(p->m_dimStyleId, this, pRecord.get());
}

void WzDbDimension::appendToOwner(WzDbIdPair& pair, WzDbObject* pOwner, WzDbIdMapping& mapping)
{
    WzDbEntity::appendToOwner(pair, pOwner, mapping);
    if (mapping.cloneContext() != WzDbIdMapping::kDcObjects) return;
    const WzDbObjectPtr pSourceObject = pair.m_key.openOrThrow(WzDb::kForRead);
    const WzSmartPtr<WzDbDimension> pSource = checkedCast<WzDbDimension>(pSourceObject.get());
    WzDbIdPair blockPair;
    blockPair.m_key = pSource->dimBlockId();
    const bool blockCloned = !blockPair.m_key.isNull() && mapping.lookup(blockPair) && blockPair.m_bCloned;
    const bool singleUse = blockCloned && pSource->isSingleUseBlock();
    bindingImpl(this)->m_singleUseBlock = singleUse;
    // A copy that shares its source's block builds one of its own.
    if (!singleUse && isWriteEnabled()) setFlagBit80(true);
}

WzDbObjectPtr WzDbDimension::subWblockClone(WzDbIdMapping& mapping, WzDbObject* pOwner, bool isPrimary)
{
    WzDbObjectPtr pClone = WzDbEntity::subWblockClone(mapping, pOwner, isPrimary);
    const int context = mapping.cloneContext();
    const bool cuts = context == WzDbIdMapping::kDcInsert ||
                      (context >= WzDbIdMapping::kDcObjects && context <= WzDbIdMapping::kDcWblkObjects);
    auto* pDimClone = dynamic_cast<WzDbDimension*>(pClone.get());
    WzDbDatabase* pDestination = mapping.destinationDatabase();
    if (!cuts || !pDimClone || !pDestination || pDestination == mapping.sourceDatabase()) return pClone;
    WzDbObjectPtr pBlockObject;
    if (dimBlockId().openObject(pBlockObject, WzDb::kForRead, false) != eOk) return pClone;
    const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pBlockObject.get());
    if (!pBlock || pBlock->isAnonymous()) return pClone;
    WzDbObjectPtr pTableObject;
    if (pDestination->blockTableId().openObject(pTableObject, WzDb::kForRead, false) != eOk) return pClone;
    const auto* pTable = dynamic_cast<const WzDbBlockTable*>(pTableObject.get());
    // The other drawing's block of that name is not this dimension's: the
    // clone gets a block of its own.
    if (pTable && pTable->has(pBlock->getName())) pDimClone->setDimBlockId(WzDbObjectId(), true);
    return pClone;
}
