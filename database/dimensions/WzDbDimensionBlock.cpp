// A dimension's block: its id (per annotation scale for annotative
// dimensions), the block held in memory while the dimension is outside a
// database, opening the block to build into, and taking one scale's data
// into the dimension.

#include "database/dimensions/WzDbDimensionBlock.h"

#include "database/annotation/WzDbDimensionObjectContextData.h"
#include "database/dimensions/WzDbDimension.h"
#include "database/dimensions/WzDbDimensionImpl.h"
#include "database/dimensions/WzDbDimensionRecomputePE.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/dimensions/overrides/WzDimVarOverrides.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/text/WzDbBlockBegin.h"
#include "database/text/WzDbBlockEnd.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzDbHostAppServices.h"

namespace
{
// Finds, opens, creates and rebuilds the block that holds a dimension's graphics. The link to it
// takes two forms, an id for a dimension in a database and an object held in memory for one
// outside, and lookups choose between them by residency. openDimBlock reuses the present block for
// writing only when the dimension alone uses it; otherwise it makes a "*D" record and links it
// through setDimBlockId or setPendingBlock. Where the current annotation scale has context data,
// the id is read from there and written both there and to the dimension. applyContextData copies
// one scale's data back into the dimension's own fields.
const WzDbDimensionImpl* blockRead(const WzDbDimension* p)
{
    return static_cast<const WzDbDimensionImpl*>(WzDbObject::requireReadOpen(p));
}

// The write-open step runs before the implementation is handed out, so no field changes ahead of
// it.
WzDbDimensionImpl* blockWrite(WzDbDimension* p)
{
    WzDbObject::requireWriteOpen(p);
    return static_cast<WzDbDimensionImpl*>(WzDbObjectImpl::getImpl(p));
}

// The context data of the current annotation scale, or null.
WzDbDimensionObjectContextDataPtr currentBlockContext(const WzDbDimension* pDim, const WzDbDimensionImpl* p)
{
    const WzSmartPtr<WzDbObjectContextData> pData = p->currentScaleContextData(pDim);
    if (!pData) return WzDbDimensionObjectContextDataPtr();
    return checkedCast<WzDbDimensionObjectContextData>(pData.get());
}

// The record an id opens, as a block; null when it opens nothing. Another
// class is null too unless asked to throw.
WzSmartPtr<WzDbBlockTableRecord> openBlockRecord(const WzDbObjectId& id, int mode, bool erased, bool strict)
{
    WzDbObjectPtr pObject;
    // The erased argument lets an erased record open; openDimBlock passes true when building, so
    // that it can bring the dimension's former block back.
    if (id.isNull() || id.openObject(pObject, mode, erased) != eOk || !pObject)
        return WzSmartPtr<WzDbBlockTableRecord>();
    if (strict) return checkedCast<WzDbBlockTableRecord>(pObject.get());
    return tryCast<WzDbBlockTableRecord>(pObject.get());
}

WzSmartPtr<WzDbBlockTableRecord> newDimBlockRecord()
{
    const WzRxObjectPtr pNew = wzDbClassDesc(WzDbClass::AcDbBlockTableRecord)->createObject();
    WzSmartPtr<WzDbBlockTableRecord> pBlock = checkedCast<WzDbBlockTableRecord>(pNew.get());
    pBlock->setName(WzString(u"*D"));
    return pBlock;
}
} // namespace

WzSmartPtr<WzDbBlockTableRecord> findDimBlock(const WzDbDimension* pDimension,
                                              const WzDbDimensionObjectContextData* pContext)
{
    const WzDbDimensionImpl* p = blockRead(pDimension);
    if (pDimension->isDatabaseResident())
    {
        // A given context replaces the dimension's own link altogether: when its id opens nothing,
        // the search goes on to the block that context holds, not to m_dimBlockId.
        const WzDbObjectId id = pContext ? pContext->dimensionBlockId() : p->m_dimBlockId;
        if (WzSmartPtr<WzDbBlockTableRecord> pBlock = openBlockRecord(id, WzDb::kForRead, false, false)) return pBlock;
    }
    const WzDbObjectPtr pHeld = pContext ? pContext->dimensionBlock() : p->m_pPendingBlock;
    return tryCast<WzDbBlockTableRecord>(pHeld.get());
}

bool rebuildMissingDimBlock(const WzDbDimension* pDimension)
{
    if (!dimensionRecomputePE(pDimension) || !pDimension->isDatabaseResident()) return false;
    auto* pWritable = const_cast<WzDbDimension*>(pDimension);
    // Remembered so that the dimension goes back to read access afterwards only if this function
    // raised it.
    const bool wasWritable = pWritable->isWriteEnabled();
    // A refused upgrade also answers false, before anything is rebuilt.
    if (!wasWritable && pWritable->upgradeOpen() != eOk) return false;
    // Scale data of another kind stop the rebuild: the dimension then has
    // what it had, and the host hears why.
    try
    {
        updateDimBlock(pWritable, true);
        // The block is the rebuilt one now: closing must not rebuild it a
        // second time.
        WzDbObjectImpl::getImpl(pWritable)->clearFlags(WzDbObjectImpl::kGraphicsChanged);
    }
    catch (const WzError& error)
    {
        if (WzDbDatabase* pDb = pWritable->database())
            if (WzDbHostAppServices* pServices = pDb->appServices())
                pServices->warning(error.code(), pWritable->objectId().stub());
    }
    if (!wasWritable && pWritable->isWriteEnabled()) pWritable->downgradeOpen();
    // True means that a rebuild was tried, not that it succeeded, since a caught error ends here
    // too; a caller has to look the block up again.
    return true;
}

void markDimBlock(const WzDbObjectId& blockId)
{
    // The mark sits on the id's stub, so the block record need not be opened; an id without a stub
    // is passed over.
    if (WzDbStub* pStub = blockId.stub()) pStub->setFlags(WzDbStub::kDimensionBlockMark);
}

bool mayBuildIntoBlock(const WzDbDimension* pDimension, const WzDbBlockTableRecord* pBlock)
{
    // Null is refused too, so the result of a failed open can be passed in directly.
    return pBlock && !pBlock->isLayout() && pBlock->objectId() != pDimension->ownerId();
}

WzDbObjectId WzDbDimension::dimBlockId() const
{
    const WzDbDimensionImpl* p = blockRead(this);
    // Any current context counts here, the default one included, and its id is returned even when
    // null, without falling back to m_dimBlockId.
    if (const WzDbDimensionObjectContextDataPtr pData = currentBlockContext(this, p)) return pData->dimensionBlockId();
    return p->m_dimBlockId;
}

void WzDbDimension::setDimBlockId(const WzDbObjectId& blockId, bool singleUse)
{
    WzDbDimensionImpl* p = blockWrite(this);
    p->m_dimBlockId = blockId;
    // Kept once for the dimension, not per scale: the last call decides it for whichever scale is
    // current.
    p->m_singleUseBlock = singleUse;
    // A null id leaves the held block in place, so clearing the link does not drop a block built
    // outside a database.
    if (!blockId.isNull()) p->m_pPendingBlock = nullptr;
    if (const WzDbDimensionObjectContextDataPtr pData = currentBlockContext(this, p))
        pData->setDimensionBlockId(blockId);
}

WzSmartPtr<WzDbBlockTableRecord> WzDbDimension::pendingBlock() const
{
    return tryCast<WzDbBlockTableRecord>(blockRead(this)->m_pPendingBlock.get());
}

void WzDbDimension::setPendingBlock(WzDbBlockTableRecord* pBlock)
{
    auto* p = const_cast<WzDbDimensionImpl*>(blockRead(this));
    p->m_pPendingBlock = WzDbObjectPtr(pBlock);
    // openDimBlock tries the id before the held block when reading, so an id left here could win
    // over the block just set.
    if (!isDatabaseResident()) p->m_dimBlockId = WzDbObjectId();
}

WzSmartPtr<WzDbBlockTableRecord> WzDbDimension::openDimBlock(int mode)
{
    const WzDbDimensionImpl* p = blockRead(this);
    const bool resident = isDatabaseResident();
    if (mode != WzDb::kForWrite)
    {
        // Strict opening: an id naming another class throws here, whereas findDimBlock treats it
        // as a missing block.
        WzSmartPtr<WzDbBlockTableRecord> pBlock = openBlockRecord(dimBlockId(), WzDb::kForRead, false, true);
        // A dimension in a database gets null when its id opens nothing; the held block stands in
        // only outside one.
        if (!pBlock && !resident) pBlock = pendingBlock();
        return pBlock;
    }
    if (!resident)
    {
        // A held block is by its nature outside the block table: it is
        // built into again as long as this dimension alone uses it.
        if (WzSmartPtr<WzDbBlockTableRecord> pHeld = pendingBlock(); pHeld && p->m_singleUseBlock) return pHeld;
        WzSmartPtr<WzDbBlockTableRecord> pBlock = newDimBlockRecord();
        setPendingBlock(pBlock.get());
        return pBlock;
    }
    // Reuse needs all three conditions: building into a shared block would change what its other
    // users show, and a layout or the owner block would lose its own entities. If one fails, a new
    // block is made below and the old one is left alone.
    if (WzSmartPtr<WzDbBlockTableRecord> pBlock = openBlockRecord(dimBlockId(), WzDb::kForWrite, true, true);
        pBlock && p->m_singleUseBlock && mayBuildIntoBlock(this, pBlock.get()))
    {
        if (pBlock->isErased()) pBlock->erase(false);
        return pBlock;
    }
    WzDbDatabase* pDb = database();
    WzDbObjectPtr pTableObject;
    // A block table that cannot be opened for write is reported with the same error as a missing
    // database.
    if (!pDb || pDb->blockTableId().openObject(pTableObject, WzDb::kForWrite, false) != eOk)
        throw WzError(eNoDatabase);
    const WzSmartPtr<WzDbBlockTable> pTable = checkedCast<WzDbBlockTable>(pTableObject.get());
    WzSmartPtr<WzDbBlockTableRecord> pBlock = newDimBlockRecord();
    pTable->add(pBlock.get());
    // Follows the add because the record gets its object id by joining the table. Passing true
    // lets the next build reuse this block instead of adding another.
    setDimBlockId(pBlock->objectId(), true);
    pBlock->openBlockBegin();
    pBlock->openBlockEnd();
    return pBlock;
}

// --- one annotation scale's data taken into the dimension --------------------------------------

void WzDbDimensionImpl::applyContextData(WzDbObject* pEntity, const WzDbObjectContextData* pData,
                                         const WzDbObjectContextData*)
{
    auto* pDim = dynamic_cast<WzDbDimension*>(pEntity);
    const auto* pContext = dynamic_cast<const WzDbDimensionObjectContextData*>(pData);
    if (!pDim || !pContext) return;
    // The fields are set directly because the setters would also write to the current scale's
    // context data, which need not be the data being applied.
    m_dimBlockId = pContext->dimensionBlockId();
    // The two flags have opposite senses: default placement in the context means not user-defined
    // here.
    m_userDefinedTextPosition = !pContext->useDefaultTextLocation();
    m_textRotation = pContext->textRotation();
    m_textPosition = pContext->textLocation();
    m_flipArrow1 = pContext->arrowFirstFlipped();
    m_flipArrow2 = pContext->arrowSecondFlipped();
    // Only variables flagged in the context are taken over. With bits 0x1 and 0x4 set, Dimtofl and
    // Dimatfit become overrides of the dimension and the other three stay as they are.
    if (pContext->hasOverride(0x1)) setDimtoflOverride(pDim, pContext->dimtofl(), true);
    if (pContext->hasOverride(0x2)) setDimsoxdOverride(pDim, pContext->dimsoxd(), true);
    if (pContext->hasOverride(0x4)) setDimatfitOverride(pDim, pContext->dimatfit(), true);
    if (pContext->hasOverride(0x8)) setDimtixOverride(pDim, pContext->dimtix(), true);
    if (pContext->hasOverride(0x10)) setDimtmoveOverride(pDim, pContext->dimtmove(), true);
}

WzGePoint3d WzDbDimensionImpl::contextPoint(const WzDbDimensionObjectContextData*) const { return WzGePoint3d(); }
