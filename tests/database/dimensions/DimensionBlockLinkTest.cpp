// A dimension's block link: the block opened to build into (a shared one is
// never built into), the block held while the dimension is outside a
// drawing and added once it is in one, the mark of the current block, the
// style and settings a dimension takes from its drawing, the measurement
// computed on demand, and the block link of copies and of clones into
// another drawing.

#include "../dimrecompute/DimRebuildFixture.h"

#include <cmath>
#include <tuple>

#include "database/dimensions/WzDbDimStyleTableRecord.h"
#include "database/dimensions/WzDbDimensionImpl.h"
#include "database/dimensions/kinds/WzDbRotatedDimension.h"
#include "database/dimensions/overrides/WzDimVarOverrides.h"
#include "database/filing/helpers/WzDbArrowheadBlocks.h"
#include "database/objectmodel/WzDbCloneFilers.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/registry/WzDbClassTable.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/values/WzResBuf.h"

namespace dimension_block_link_test
{
class DimensionBlockLinkTest : public dim_rebuild_test::DimRebuildFixture
{
protected:
    // A rotated dimension 3-4-5 apart (measures 5 along x when rotated by
    // atan2(4, 3)), not yet in a drawing.
    static WzSmartPtr<WzDbRotatedDimension> loose()
    {
        const WzSmartPtr<WzDbRotatedDimension> p = WzDbRotatedDimension::createObject();
        p->setExtLine1Origin(WzGePoint3d(1, 1, 0));
        p->setExtLine2Origin(WzGePoint3d(4, 5, 0));
        p->setDimLinePoint(WzGePoint3d(4, 7, 0));
        p->setRotation(std::atan2(4.0, 3.0));
        return p;
    }
    WzSmartPtr<WzDbRotatedDimension> resident(const WzDbObjectId& style)
    {
        const WzSmartPtr<WzDbRotatedDimension> p = loose();
        m_pDb->addObject(p.get(), m_pDb->modelSpaceBlockId());
        p->setDimensionStyle(style);
        return p;
    }
    WzDbObjectId addBlock(WzDbDatabase* pDb, const char16_t* name)
    {
        const WzRxObjectPtr pNew = wzDbClassDesc(WzDbClass::AcDbBlockTableRecord)->createObject();
        const WzSmartPtr<WzDbBlockTableRecord> pBlock = checkedCast<WzDbBlockTableRecord>(pNew.get());
        pBlock->setName(WzString(name));
        WzDbObjectPtr pTable = pDb->blockTableId().openOrThrow(WzDb::kForWrite);
        return checkedCast<WzDbBlockTable>(pTable.get())->add(pBlock.get());
    }
    WzDbObjectId addStyle(const char16_t* name)
    {
        const WzRxObjectPtr p = wzDbClassDesc(WzDbClass::AcDbDimStyleTableRecord)->createObject();
        const WzDbDimStyleTableRecordPtr pStyle = checkedCast<WzDbDimStyleTableRecord>(p.get());
        pStyle->setName(WzString(name));
        WzDbObjectPtr pTable = m_pDb->dimStyleTableId().openOrThrow(WzDb::kForWrite);
        return checkedCast<WzDbSymbolTable>(pTable.get())->add(pStyle.get());
    }
    static double overrideReal(const WzDbDimension* p, int code)
    {
        const WzResBufPtr pValue = getDimVarOverride(p, code);
        return pValue && pValue->typeCode() == 1040 ? pValue->doubleValue() : -1.0;
    }
};

// The block to build into: a single-use block is reused; a shared or
// missing one gives a new "*D" block, named by the dimension.
TEST_F(DimensionBlockLinkTest, OnlyASingleUseBlockIsBuiltIntoOthersGiveANewAnonymousBlock)
{
    struct Case
    {
        const char* what;
        bool singleUse;
        bool erased;
        bool reused;
    };
    const Case cases[] = {
        {"single use", true, false, true},
        // Without undo an erased record is gone for good.
        {"single use, erased", true, true, false},
        {"shared", false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const WzDbObjectId block = addBlock(m_pDb.get(), u"*D");
        const WzSmartPtr<WzDbRotatedDimension> p = resident(m_pDb->firstDimStyleId());
        p->setDimBlockId(block, c.singleUse);
        if (c.erased)
        {
            ASSERT_EQ(block.openOrThrow(WzDb::kForWrite)->erase(), eOk);
        }
        const WzSmartPtr<WzDbBlockTableRecord> pBlock = p->openDimBlock(WzDb::kForWrite);
        ASSERT_TRUE(pBlock);
        EXPECT_TRUE(pBlock->isWriteEnabled());
        EXPECT_FALSE(pBlock->isErased());
        EXPECT_EQ(pBlock->objectId() == block, c.reused);
        EXPECT_EQ(p->dimBlockId(), pBlock->objectId());
        EXPECT_TRUE(p->isSingleUseBlock());
        EXPECT_TRUE(pBlock->isAnonymous());
        if (!c.reused)
        {
            EXPECT_FALSE(pBlock->blockBeginId().isNull());
        }
    }
    // Read mode opens what the id names; an id of another class throws.
    const WzSmartPtr<WzDbRotatedDimension> p = resident(m_pDb->firstDimStyleId());
    EXPECT_FALSE(p->openDimBlock(WzDb::kForRead));
    p->setDimBlockId(m_pDb->layerZeroId(), true);
    EXPECT_THROW(p->openDimBlock(WzDb::kForRead), WzError);
    EXPECT_THROW(p->openDimBlock(WzDb::kForWrite), WzError);
}

// A block id that names a layout or the block holding the dimension (a
// damaged or hostile file) is never built into: a rebuild would empty it.
TEST_F(DimensionBlockLinkTest, ALayoutOrTheOwningBlockIsNeverBuiltInto)
{
    const WzDbObjectId own = addBlock(m_pDb.get(), u"OWN");
    struct Case
    {
        const char* what;
        WzDbObjectId owner;
        WzDbObjectId target;
    };
    const Case cases[] = {
        {"model space, the owner", m_pDb->modelSpaceBlockId(), m_pDb->modelSpaceBlockId()},
        {"paper space", m_pDb->modelSpaceBlockId(), m_pDb->paperSpaceBlockId()},
        {"the owning block", own, own},
    };
    const auto count = [](const WzDbObjectId& block) {
        const WzDbObjectPtr pObject = block.openOrThrow(WzDb::kForRead);
        int n = 0;
        for (WzDbObjectIteratorPtr it = checkedCast<WzDbBlockTableRecord>(pObject.get())->newIterator(); !it->done();
             it->step())
            ++n;
        return n;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const WzSmartPtr<WzDbRotatedDimension> p = loose();
        {
            const WzDbObjectPtr pOwner = c.owner.openOrThrow(WzDb::kForWrite);
            checkedCast<WzDbBlockTableRecord>(pOwner.get())->appendEntity(p.get());
        }
        p->setDimensionStyle(m_pDb->firstDimStyleId());
        p->setDimBlockId(c.target, true);
        const int before = count(c.target);
        ASSERT_GT(count(c.owner), 0);
        {
            const WzSmartPtr<WzDbBlockTableRecord> pBlock = p->openDimBlock(WzDb::kForWrite);
            ASSERT_TRUE(pBlock);
            EXPECT_NE(pBlock->objectId(), c.target);
            EXPECT_TRUE(pBlock->isAnonymous());
            EXPECT_EQ(p->dimBlockId(), pBlock->objectId());
        }
        p->setDimBlockId(c.target, true);
        updateDimBlock(p.get(), true);
        EXPECT_EQ(count(c.target), before);
    }
}

// A loaded dimension whose block link names something that is not its own
// block: the load leaves what the link names as it is (its entities, its
// class) and never throws; a link to an object of another class is
// reported, not rebuilt.
TEST_F(DimensionBlockLinkTest, TheLoadNeverBuildsIntoABlockTheLinkNamesWrongly)
{
    WzDbObjectId other;
    {
        WzDbObjectId first;
        {
            const WzSmartPtr<WzDbRotatedDimension> p = resident(m_pDb->firstDimStyleId());
            first = p->objectId();
        }
        const WzDbObjectPtr p = first.open(WzDb::kForRead);
        other = checkedCast<WzDbDimension>(p.get())->dimBlockId();
    }
    ASSERT_FALSE(other.isNull());
    const WzDbObjectId layer = m_pDb->layerZeroId();
    const auto entities = [](const WzDbObjectId& id) {
        int n = -1;
        WzDbObjectPtr pObject;
        if (id.openObject(pObject, WzDb::kForRead, false) != eOk) return n;
        if (const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pObject.get()))
            for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
                ++n;
        return n;
    };
    struct Case
    {
        const char* what;
        WzDbObjectId target;
        bool reported;
    };
    const Case cases[] = {
        {"the owner, model space", m_pDb->modelSpaceBlockId(), false},
        {"a layout", m_pDb->paperSpaceBlockId(), false},
        {"another dimension's block", other, false},
        {"a layer", layer, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WzDbObjectId dimension;
        {
            const WzSmartPtr<WzDbRotatedDimension> p = resident(m_pDb->firstDimStyleId());
            dimension = p->objectId();
        }
        const int before = entities(c.target);
        m_recording.codes.clear();
        {
            const WzDbObjectPtr p = dimension.open(WzDb::kForWrite);
            WzDbDimension* pDim = checkedCast<WzDbDimension>(p.get()).get();
            pDim->setDimBlockId(c.target, true);
            // As read from a file: nothing changed since.
            WzDbObjectImpl::getImpl(pDim)->clearFlags(WzDbObjectImpl::kGraphicsChanged);
            EXPECT_NO_THROW(WzDbObjectImpl::getImpl(pDim)->restoreAfterLoad(pDim, 0, dwgCode(WzDwgVersion::Current)));
            EXPECT_EQ(pDim->dimBlockId(), c.target);
        }
        EXPECT_EQ(!m_recording.codes.empty(), c.reported);
        EXPECT_EQ(entities(c.target), before);
        EXPECT_FALSE(c.target.isErased());
    }
    WzDbObjectPtr pLayer;
    ASSERT_EQ(layer.openObject(pLayer, WzDb::kForRead, false), eOk);
    EXPECT_TRUE(dynamic_cast<WzDbLayerTableRecord*>(pLayer.get()));
}

// Every close after a change rebuilds into the dimension's own block: many
// closes leave one block with the same entities, and the block table does
// not grow.
TEST_F(DimensionBlockLinkTest, RepeatedClosesRebuildIntoTheSameBlock)
{
    WzDbObjectId dimension;
    {
        const WzSmartPtr<WzDbRotatedDimension> p = resident(m_pDb->firstDimStyleId());
        dimension = p->objectId();
    }
    const auto state = [&] {
        int blocks = 0, entities = 0;
        WzDbObjectId block;
        {
            WzDbObjectPtr pTable = m_pDb->blockTableId().openOrThrow(WzDb::kForRead);
            for (WzDbSymbolTableIteratorPtr it = checkedCast<WzDbBlockTable>(pTable.get())->newIterator(); !it->done();
                 it->step())
                ++blocks;
        }
        const WzDbObjectPtr p = dimension.open(WzDb::kForRead);
        block = checkedCast<WzDbDimension>(p.get())->dimBlockId();
        const WzDbObjectPtr pBlock = block.openOrThrow(WzDb::kForRead);
        for (WzDbObjectIteratorPtr it = checkedCast<WzDbBlockTableRecord>(pBlock.get())->newIterator(); !it->done();
             it->step())
            ++entities;
        return std::make_tuple(blocks, entities, block);
    };
    const auto first = state();
    ASSERT_GT(std::get<1>(first), 0);
    for (int i = 0; i < 50; ++i)
    {
        const WzDbObjectPtr p = dimension.open(WzDb::kForWrite);
        checkedCast<WzDbRotatedDimension>(p.get())->setRotation(std::atan2(4.0, 3.0) + (i % 2 ? 0.0 : 1e-3));
    }
    EXPECT_EQ(state(), first);
}

// Outside a drawing the block is held: built into again while it is the
// dimension's alone, given up for a block id, and added to the block table
// by the first update once the dimension is in a drawing.
TEST_F(DimensionBlockLinkTest, TheCurrentBlockKeepsItsMarkPastTheLoadersMarksAndSurvivesTheAfterReadPurge)
{
    // Blocks no hard pointer reached in a read are erased after it; the
    // block a dimension closed with is referenced all the same.
    const WzDbObjectId unreferenced = addBlock(m_pDb.get(), u"*D");
    WzDbObjectId dimension, block;
    {
        const WzSmartPtr<WzDbRotatedDimension> p = resident(m_pDb->firstDimStyleId());
        dimension = p->objectId();
    }
    {
        const WzDbObjectPtr p = dimension.open(WzDb::kForRead);
        block = checkedCast<WzDbDimension>(p.get())->dimBlockId();
    }
    ASSERT_FALSE(block.isNull());
    EXPECT_TRUE(block.stub()->isSet(WzDbStub::kDimensionBlockMark));
    EXPECT_FALSE(unreferenced.stub()->isSet(WzDbStub::kDimensionBlockMark));
    // The loader's own marks go after every read; the dimension's stays.
    m_pDb->clearReferenceMarks();
    EXPECT_TRUE(block.stub()->isSet(WzDbStub::kDimensionBlockMark));
    {
        WzDbObjectPtr pTable = m_pDb->blockTableId().openOrThrow(WzDb::kForRead);
        checkedCast<WzDbBlockTable>(pTable.get())->renumberAnonymousBlocks(true);
    }
    EXPECT_FALSE(block.isErased());
    EXPECT_TRUE(unreferenced.isErased());
    // A rebuild into a new block marks that one when the dimension closes.
    {
        const WzDbObjectPtr p = dimension.open(WzDb::kForWrite);
        checkedCast<WzDbDimension>(p.get())->setDimBlockId(m_pDb->modelSpaceBlockId());
        checkedCast<WzDbRotatedDimension>(p.get())->setRotation(0.25);
    }
    const WzDbObjectPtr p = dimension.open(WzDb::kForRead);
    const WzDbObjectId rebuilt = checkedCast<WzDbDimension>(p.get())->dimBlockId();
    EXPECT_NE(rebuilt, m_pDb->modelSpaceBlockId());
    EXPECT_TRUE(rebuilt.stub()->isSet(WzDbStub::kDimensionBlockMark));
}

TEST_F(DimensionBlockLinkTest, AHeldBlockIsReusedAndJoinsTheDrawingWithItsDimension)
{
    const WzSmartPtr<WzDbRotatedDimension> p = loose();
    const WzSmartPtr<WzDbBlockTableRecord> pFirst = p->openDimBlock(WzDb::kForWrite);
    ASSERT_TRUE(pFirst);
    EXPECT_EQ(p->openDimBlock(WzDb::kForWrite).get(), pFirst.get());
    EXPECT_EQ(p->openDimBlock(WzDb::kForRead).get(), pFirst.get());
    EXPECT_EQ(p->pendingBlock().get(), pFirst.get());
    EXPECT_TRUE(p->dimBlockId().isNull());

    // A block id lets the held block go.
    const WzDbObjectId other = addBlock(m_pDb.get(), u"*D");
    p->setDimBlockId(other, true);
    EXPECT_FALSE(p->pendingBlock());
    p->setDimBlockId(WzDbObjectId(), true);

    // Held again, then the dimension joins the drawing unchanged since.
    const WzSmartPtr<WzDbBlockTableRecord> pHeld = p->openDimBlock(WzDb::kForWrite);
    m_pDb->addObject(p.get(), m_pDb->modelSpaceBlockId());
    p->setFlagBit80(false);
    updateDimBlock(p.get(), false);
    EXPECT_FALSE(p->pendingBlock());
    ASSERT_FALSE(p->dimBlockId().isNull());
    EXPECT_EQ(p->dimBlockId(), pHeld->objectId());
    EXPECT_TRUE(pHeld->isDatabaseResident());
}

// The close step marks the current block; a dimension without a live style
// takes the drawing's current one with the drawing's values as overrides.
TEST_F(DimensionBlockLinkTest, AStylelessDimensionTakesTheDrawingsCurrentSettings)
{
    const WzDbObjectId gone = addStyle(u"Gone");
    m_pDb->setDIMSCALE(2.5);
    m_pDb->setDIMGAP(0.3);
    const WzSmartPtr<WzDbRotatedDimension> p = resident(gone);
    ASSERT_EQ(gone.openOrThrow(WzDb::kForWrite)->erase(), eOk);
    p->ensureDimStyle();
    EXPECT_EQ(p->dimensionStyle(), m_pDb->getDIMSTYLE());
    EXPECT_EQ(overrideReal(p.get(), 40), 2.5);
    EXPECT_EQ(overrideReal(p.get(), 147), 0.3);
    // A variable the style already holds is no override.
    EXPECT_FALSE(getDimVarOverride(p.get(), 41));
    EXPECT_EQ(p->getDimscale(), 2.5);

    // A live style stays as it is.
    const WzDbObjectId kept = addStyle(u"Kept");
    const WzSmartPtr<WzDbRotatedDimension> pKept = resident(kept);
    pKept->ensureDimStyle();
    EXPECT_EQ(pKept->dimensionStyle(), kept);
    EXPECT_FALSE(getDimVarOverride(pKept.get(), 40));
}

TEST_F(DimensionBlockLinkTest, DatabaseDefaultsGiveTheDimensionLayerStyleAndValues)
{
    WzDbObjectId layer;
    {
        const WzSmartPtr<WzDbLayerTableRecord> pLayer = WzDbLayerTableRecord::createObject();
        pLayer->setName(WzString(u"Dims"));
        WzDbObjectPtr pTable = m_pDb->layerTableId().openOrThrow(WzDb::kForWrite);
        layer = checkedCast<WzDbSymbolTable>(pTable.get())->add(pLayer.get());
    }
    m_pDb->setDIMLAYER(layer);
    m_pDb->setDIMSCALE(4.0);
    const WzSmartPtr<WzDbRotatedDimension> p = loose();
    p->applyDatabaseDefaults(m_pDb.get());
    EXPECT_EQ(p->layerId(), layer);
    EXPECT_EQ(p->dimensionStyle(), m_pDb->getDIMSTYLE());
    EXPECT_EQ(overrideReal(p.get(), 40), 4.0);
}

// The measurement is computed once, when none is stored, and only with the
// recompute protocol.
TEST_F(DimensionBlockLinkTest, AMeasurementNotStoredIsComputedOnce)
{
    const WzSmartPtr<WzDbRotatedDimension> p = resident(m_pDb->firstDimStyleId());
    EXPECT_EQ(static_cast<const WzDbDimensionImpl*>(WzDbObjectImpl::getImpl(p.get()))->m_measurement, -1.0);
    EXPECT_NEAR(p->measurement(), 5.0, 1e-12);
    // Stored now: moving a point does not change it until a rebuild.
    p->setExtLine2Origin(WzGePoint3d(7, 9, 0));
    EXPECT_NEAR(p->measurement(), 5.0, 1e-12);
    // No block was made for it.
    EXPECT_TRUE(p->dimBlockId().isNull());

    // Points no measure can be taken between give no number that is none.
    struct Case
    {
        const char* what;
        WzGePoint3d first, second;
    };
    const double huge = 1e308;
    const Case cases[] = {
        {"huge span", WzGePoint3d(-huge, 0, 0), WzGePoint3d(huge, 0, 0)},
        {"one point", WzGePoint3d(2, 2, 0), WzGePoint3d(2, 2, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const WzSmartPtr<WzDbRotatedDimension> pOdd = resident(m_pDb->firstDimStyleId());
        pOdd->setExtLine1Origin(c.first);
        pOdd->setExtLine2Origin(c.second);
        pOdd->setRotation(0.0);
        double value = 0.0;
        EXPECT_NO_THROW(value = pOdd->measurement());
        EXPECT_TRUE(std::isfinite(value));
    }

    wzUnloadRecomputeDimBlockModule();
    const WzSmartPtr<WzDbRotatedDimension> pBare = resident(m_pDb->firstDimStyleId());
    EXPECT_EQ(pBare->measurement(), -1.0);
    ASSERT_TRUE(wzLoadRecomputeDimBlockModule());
}

// A copy (objects context) keeps its block alone only when the block was
// cloned with it and the source's block was its own; otherwise it marks its
// graphics changed to build one of its own.
TEST_F(DimensionBlockLinkTest, ACopyKeepsItsBlockOnlyWhenTheBlockWasClonedWithIt)
{
    struct Case
    {
        const char* what;
        bool sourceSingleUse;
        bool blockCloned;
        bool singleUse;
    };
    const Case cases[] = {
        {"block cloned", true, true, true},
        {"block not cloned", true, false, false},
        {"shared source block", false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const WzDbObjectId block = addBlock(m_pDb.get(), u"*D");
        const WzSmartPtr<WzDbRotatedDimension> pSource = resident(m_pDb->firstDimStyleId());
        pSource->setDimBlockId(block, c.sourceSingleUse);
        const WzDbObjectId sourceId = pSource->objectId();
        WzDbIdMappingImpl mapping;
        mapping.setSourceDatabase(m_pDb.get());
        mapping.setCloneContext(WzDbIdMapping::kDcObjects);
        if (c.blockCloned) mapping.assign(WzDbIdPair{block, block, true, false, false});
        const WzDbObjectPtr pCloneObject = pSource->deepClone(mapping, nullptr, true);
        ASSERT_TRUE(pCloneObject);
        auto* pClone = checkedCast<WzDbDimension>(pCloneObject.get()).get();
        pClone->setFlagBit80(false);
        WzDbIdPair pair{sourceId, pClone->objectId(), true, true, false};
        const WzDbObjectPtr pOwner = m_pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        pClone->appendToOwner(pair, pOwner.get(), mapping);
        EXPECT_EQ(pClone->isSingleUseBlock(), c.singleUse);
        EXPECT_EQ(WzDbObjectImpl::getImpl(pClone)->isSet(WzDbObjectImpl::kGraphicsChanged), !c.singleUse);
    }
}

// A clone into another drawing that holds a block of the name of the
// dimension's named block is cut from it; an anonymous block keeps the link.
TEST_F(DimensionBlockLinkTest, AWblockCloneLosesANamedBlockTheOtherDrawingHoldsByName)
{
    struct Case
    {
        const char16_t* name;
        bool cut;
        const char* what;
    };
    for (const Case& c : {Case{u"Marks", true, "named"}, Case{u"*D", false, "anonymous"}})
    {
        SCOPED_TRACE(c.what);
        const WzDbDatabasePtr pDest =
            WzDbDatabasePtr(static_cast<WzDbDatabase*>(wzCreateDatabase(&m_recording, true, 0).get()));
        pDest->createDefaultObjects(0);
        addBlock(pDest.get(), u"Marks");
        const WzDbObjectId block = addBlock(m_pDb.get(), c.name);
        const WzSmartPtr<WzDbRotatedDimension> pSource = resident(m_pDb->firstDimStyleId());
        pSource->setDimBlockId(block, true);
        WzDbIdMappingImpl mapping;
        mapping.setSourceDatabase(m_pDb.get());
        mapping.setDestinationDatabase(pDest.get());
        mapping.setCloneContext(WzDbIdMapping::kDcObjects);
        mapping.assign(WzDbIdPair{m_pDb->objectId(), pDest->objectId(), false, false, false});
        const WzDbObjectPtr pCloneObject = pSource->wblockClone(mapping, nullptr, true);
        ASSERT_TRUE(pCloneObject);
        const auto* pClone = checkedCast<WzDbDimension>(pCloneObject.get()).get();
        EXPECT_EQ(pClone->dimBlockId().isNull(), c.cut);
    }
}
// A wblock clone brings the objects the overrides name (an arrow block, a
// text style, a linetype) into the other drawing, and the clone's overrides
// name the copies there.
TEST_F(DimensionBlockLinkTest, AWblockCloneBringsTheObjectsItsOverridesName)
{
    const WzDbDatabasePtr pDest =
        WzDbDatabasePtr(static_cast<WzDbDatabase*>(wzCreateDatabase(&m_recording, true, 0).get()));
    pDest->createDefaultObjects(0);
    const WzDbObjectId arrow = getOrCreateArrowheadBlock(WzString(u"_Dot"), m_pDb.get());
    const WzDbObjectId leader = getOrCreateArrowheadBlock(WzString(u"_Oblique"), m_pDb.get());
    ASSERT_FALSE(arrow.isNull());
    const WzSmartPtr<WzDbRotatedDimension> pSource = resident(m_pDb->firstDimStyleId());
    pSource->setDimblk(arrow);
    pSource->setDimldrblk(leader);
    ASSERT_TRUE(getDimVarOverride(pSource.get(), 342));
    // No dimension block draws the arrows: only the overrides name them.
    pSource->setDimBlockId(WzDbObjectId(), false);
    const WzDbObjectId sourceId = pSource->objectId();
    WzDbIdMappingImpl mapping;
    mapping.setSourceDatabase(m_pDb.get());
    mapping.setDestinationDatabase(pDest.get());
    mapping.setCloneContext(WzDbIdMapping::kDcWblock);
    // As a wblock of entities does: the drawing, its block table and model
    // space are the other drawing's, so only what is named comes along.
    mapping.assign(WzDbIdPair{m_pDb->objectId(), pDest->objectId(), false, false, false});
    mapping.assign(WzDbIdPair{m_pDb->blockTableId(), pDest->blockTableId(), false, false, false});
    mapping.assign(WzDbIdPair{m_pDb->modelSpaceBlockId(), pDest->modelSpaceBlockId(), false, false, false});
    ASSERT_TRUE(pSource->wblockClone(mapping, nullptr, true));
    WzStaticRxObject<WzDbXlateFilerImpl> xlate;
    xlate.translateAll(mapping);
    for (const WzDbObjectId& named : {arrow, leader})
    {
        WzDbIdPair pair;
        pair.m_key = named;
        ASSERT_TRUE(mapping.lookup(pair));
        EXPECT_EQ(pair.m_value.database(), pDest.get());
    }
    WzDbIdPair pair;
    pair.m_key = sourceId;
    ASSERT_TRUE(mapping.lookup(pair));
    const WzDbObjectPtr pCloneObject = pair.m_value.openOrThrow(WzDb::kForRead);
    const auto* pClone = checkedCast<WzDbDimension>(pCloneObject.get()).get();
    for (const auto& [code, named] : {std::pair{342, arrow}, std::pair{341, leader}})
    {
        SCOPED_TRACE(code);
        const WzResBufPtr pValue = getDimVarOverride(pClone, code);
        ASSERT_TRUE(pValue);
        const WzDbObjectId cloneNamed = pValue->objectId(pDest.get());
        WzDbIdPair namedPair;
        namedPair.m_key = named;
        ASSERT_TRUE(mapping.lookup(namedPair));
        EXPECT_EQ(cloneNamed, namedPair.m_value);
    }
}
} // namespace dimension_block_link_test
