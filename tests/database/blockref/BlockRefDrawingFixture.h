#pragma once
// What the block reference tests on a whole new drawing share: named blocks
// of the block table (base point, annotative when asked), references in
// model space, per-scale data added by hand, and the block's list of
// references.

#include <gtest/gtest.h>

#include <memory>

#include "../text/TextEntityFixture.h"
#include "BlockRefFixture.h"
#include "database/annotation/WzDbBlkRefObjectContextData.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/blockref/WzDbBlockReferenceImpl.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"

namespace blockref_drawing_test
{
inline bool near(const WzGePoint3d& a, const WzGePoint3d& b, double tol = 1e-9) { return a.distanceTo(b) <= tol; }

class BlockRefDrawingTest : public text_entity_test::TextEntityTest
{
protected:
    // A named block of the block table with a base point, annotative when asked.
    WzDbObjectId addBlock(const char16_t* name, const WzGePoint3d& base, bool annotative)
    {
        const WzSmartPtr<WzDbBlockTableRecord> pBlock = WzDbBlockTableRecord::createObject();
        pBlock->setName(WzString(name));
        pBlock->setOrigin(base);
        WzDbObjectPtr pTable = m_pDb->blockTableId().openOrThrow(WzDb::kForWrite);
        const WzDbObjectId id = checkedCast<WzDbBlockTable>(pTable.get())->add(pBlock.get());
        if (annotative) writeAnnotativeXData(pBlock.get(), true);
        return id;
    }
    // A reference in model space, open for write.
    WzDbBlockReferencePtr newReference(const WzDbObjectId& blockId)
    {
        const WzDbBlockReferencePtr p = WzDbBlockReference::createObject();
        const WzDbObjectId id = m_pDb->addObject(p.get(), m_pDb->modelSpaceBlockId());
        const WzDbBlockReferencePtr pOpen = checkedCast<WzDbBlockReference>(id.openOrThrow(WzDb::kForWrite).get());
        pOpen->setBlockTableRecord(blockId);
        return pOpen;
    }
    // Data for the scale from the reference's own placement, added to its list.
    WzDbBlkRefObjectContextDataPtr addData(WzDbBlockReference* p, const char16_t* name, bool isDefault)
    {
        const WzDbBlkRefObjectContextDataPtr pData = WzDbBlkRefObjectContextData::createInstance();
        pData->copyContentsFrom(p);
        pData->setContext(scale(name).get());
        pData->setIsDefault(isDefault);
        WzDbContextDataSet* pSet = wzContextDataSet(p);
        const WzString collection(kWzAnnotationScalesCollection);
        if (!pSet->findCollection(collection)) pSet->addCollection(std::make_unique<WzDbContextDataList>(collection));
        pSet->findCollection(collection)->add(pData.get());
        return pData;
    }
    static WzDbContextDataList* scales(const WzDbObject* p)
    {
        WzDbContextDataSet* pSet = wzContextDataSet(p);
        return pSet ? pSet->findCollection(WzString(kWzAnnotationScalesCollection)) : nullptr;
    }
    static WzDbBlockReferenceImpl* refRec(const WzDbObject* p)
    {
        return static_cast<WzDbBlockReferenceImpl*>(WzDbObjectImpl::getImpl(p));
    }
    int timesListed(const WzDbObjectId& blockId, const WzDbObjectId& referenceId)
    {
        return blockref_test::timesListedIn(blockId, referenceId);
    }
};
} // namespace blockref_drawing_test
