// Block references at annotation scales: the per-scale data class (fields,
// copy from a reference, DWG and DXF forms), the placement an annotative
// reference takes from the current scale's data, the data carried along by
// the reference's transformation and factor changes, the context extension
// that makes data for a new scale, copies between reference classes, the
// hand-over of a reference's identity and a block held by the reference.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../CommonDataFixture.h"
#include "BlockRefFixture.h"
#include "BlockRefDrawingFixture.h"
#include "database/annotation/WzDbBlkRefObjectContextData.h"
#include "database/annotation/WzDbObjectContextBlkRefPE.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/blockref/WzDbBlockReferenceImpl.h"
#include "database/curves/WzDbLine.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "database/text/WzDbAttribute.h"
#include "runtime/values/WzResBuf.h"

namespace blockref_scale_test
{
using common_data_test::KindDwgFiler;
using text_entity_test::kEntityPi;
using text_entity_test::TextEntityTest;

using blockref_drawing_test::BlockRefDrawingTest;
using blockref_drawing_test::near;

using BlockReferenceScaleTest = BlockRefDrawingTest;

TEST_F(BlockReferenceScaleTest, DataFieldsCopyFromAReferenceAndFileInBothForms)
{
    const WzDbBlkRefObjectContextDataPtr pNew = WzDbBlkRefObjectContextData::createInstance();
    EXPECT_TRUE(pNew->position().isEqualTo(WzGePoint3d::kOrigin));
    EXPECT_EQ(pNew->rotation(), 0.0);
    EXPECT_EQ(pNew->scaleFactors().sx, 1.0);
    EXPECT_EQ(pNew->scaleFactors().sz, 1.0);

    // Copied from a reference: its point in its own plane coordinates.
    const WzDbObjectId block = addBlock(u"B", WzGePoint3d::kOrigin, false);
    const WzDbBlockReferencePtr pRef = newReference(block);
    pRef->setPosition(WzGePoint3d(1.0, 2.0, 3.0));
    pRef->setScaleFactors(WzGeScale3d(2.0, 3.0, 4.0));
    pRef->setRotation(0.75);
    pNew->copyContentsFrom(pRef.get());
    EXPECT_TRUE(near(pNew->position(), WzGePoint3d(1.0, 2.0, 3.0)));
    // The world point stays where it is when the normal turns: its plane
    // coordinates under -Z are (-x, y, -z).
    refRec(pRef.get())->m_normal = WzGeVector3d(0.0, 0.0, -1.0);
    pNew->copyContentsFrom(pRef.get());
    EXPECT_TRUE(near(pNew->position(), WzGePoint3d(-1.0, 2.0, -3.0)));
    EXPECT_EQ(pNew->rotation(), 0.75);
    EXPECT_EQ(pNew->scaleFactors().sy, 3.0);
    pNew->setContext(scale(u"1:2").get());

    // DWG form: read back field for field (a reader out of step would mix them).
    WzUInt8Array bytes;
    KindDwgFiler w(WzDbFiler::UndoFiler, 33, m_pDb.get());
    w.openWrite(bytes);
    pNew->writeDwgFields(&w);
    w.closeWrite();
    KindDwgFiler r(WzDbFiler::UndoFiler, 33, m_pDb.get());
    r.openRead(bytes);
    const WzDbBlkRefObjectContextDataPtr pDwg = WzDbBlkRefObjectContextData::createInstance();
    ASSERT_EQ(pDwg->readDwgFields(&r), eOk);
    EXPECT_TRUE(near(pDwg->position(), WzGePoint3d(-1.0, 2.0, -3.0)));
    EXPECT_EQ(pDwg->rotation(), 0.75);
    EXPECT_EQ(pDwg->scaleFactors().sx, 2.0);
    EXPECT_EQ(pDwg->scaleFactors().sy, 3.0);
    EXPECT_EQ(pDwg->scaleFactors().sz, 4.0);
    EXPECT_EQ(pDwg->scaleId(), scale(u"1:2")->contextId());

    // DXF form: group 50 holds radians, in and out.
    WzDxfGroupFiler dxf;
    dxf.setFileVersion(33);
    dxf.setDatabase(m_pDb.get());
    pNew->writeDxfFields(&dxf);
    dxf.rewind();
    const WzDbBlkRefObjectContextDataPtr pDxf = WzDbBlkRefObjectContextData::createInstance();
    ASSERT_EQ(pDxf->readDxfFields(&dxf), eOk);
    EXPECT_DOUBLE_EQ(pDxf->rotation(), 0.75);
    EXPECT_TRUE(near(pDxf->position(), WzGePoint3d(-1.0, 2.0, -3.0)));
    EXPECT_EQ(pDxf->scaleFactors().sz, 4.0);
    // The base groups as written, then a hand-made 43 and 50.
    WzDxfGroupFiler radians;
    radians.setFileVersion(33);
    radians.setDatabase(m_pDb.get());
    pNew->WzDbAnnotScaleObjectContextData::writeDxfFields(&radians);
    radians.append(WzResBuf::newDoubleBuffer(43, 5.0));
    radians.append(WzResBuf::newDoubleBuffer(50, 1.5707963));
    radians.rewind();
    const WzDbBlkRefObjectContextDataPtr pRad = WzDbBlkRefObjectContextData::createInstance();
    ASSERT_EQ(pRad->readDxfFields(&radians), eOk);
    EXPECT_DOUBLE_EQ(pRad->rotation(), 1.5707963);
    EXPECT_EQ(pRad->scaleFactors().sz, 5.0);
    EXPECT_EQ(pRad->scaleFactors().sx, 1.0);
}

TEST_F(BlockReferenceScaleTest, AnAnnotativeReferencePlacesItsBlockByTheCurrentScale)
{
    setCurrentScale(u"1:1");
    const WzDbObjectId block = addBlock(u"A", WzGePoint3d(2.0, 3.0, 0.0), true);
    const WzDbBlockReferencePtr p = newReference(block);
    p->setPosition(WzGePoint3d(10.0, 0.0, 0.0));
    addData(p.get(), u"1:1", true);
    const WzDbBlkRefObjectContextDataPtr pHalf = addData(p.get(), u"1:2", false);
    pHalf->setPosition(WzGePoint3d(20.0, 5.0, 0.0));
    pHalf->setScaleFactors(WzGeScale3d(2.0, 2.0, 2.0));
    pHalf->setRotation(kEntityPi / 2.0);

    // At the default scale: the stored placement; the base point lands on it.
    EXPECT_TRUE(near(p->position(), WzGePoint3d(10.0, 0.0, 0.0)));
    EXPECT_TRUE(near(p->blockTransform().multiplyPoint(WzGePoint3d(2.0, 3.0, 0.0)), WzGePoint3d(10.0, 0.0, 0.0)));
    // At 1:2: that scale's data. (3, 3) is one unit right of the base: twice
    // as long and turned a quarter, it lands two above the point.
    setCurrentScale(u"1:2");
    EXPECT_TRUE(near(p->position(), WzGePoint3d(20.0, 5.0, 0.0)));
    EXPECT_EQ(p->scaleFactors().sx, 2.0);
    EXPECT_NEAR(p->rotation(), kEntityPi / 2.0, 1e-12);
    EXPECT_TRUE(near(p->blockTransform().multiplyPoint(WzGePoint3d(3.0, 3.0, 0.0)), WzGePoint3d(20.0, 7.0, 0.0)));
    // Setting the point at 1:2 moves that scale's data only.
    p->setPosition(WzGePoint3d(30.0, 0.0, 0.0));
    EXPECT_TRUE(near(pHalf->position(), WzGePoint3d(30.0, 0.0, 0.0)));
    EXPECT_TRUE(near(refRec(p.get())->m_position, WzGePoint3d(10.0, 0.0, 0.0)));
    p->setRotation(1.0);
    EXPECT_EQ(refRec(p.get())->m_rotation, 0.0);
    EXPECT_EQ(pHalf->rotation(), 1.0);
    // At the default scale both the default data and the stored values move.
    setCurrentScale(u"1:1");
    p->setPosition(WzGePoint3d(-4.0, 1.0, 0.0));
    EXPECT_TRUE(near(refRec(p.get())->m_position, WzGePoint3d(-4.0, 1.0, 0.0)));
    const auto pDefault = checkedCast<WzDbBlkRefObjectContextData>(scales(p.get())->defaultData().get());
    ASSERT_TRUE(pDefault);
    EXPECT_TRUE(near(pDefault->position(), WzGePoint3d(-4.0, 1.0, 0.0)));
    // A block that is not annotative: the data are not looked at.
    setCurrentScale(u"1:2");
    {
        WzDbObjectPtr pBlock = block.openOrThrow(WzDb::kForWrite);
        writeAnnotativeXData(pBlock.get(), false);
    }
    EXPECT_TRUE(near(p->position(), WzGePoint3d(-4.0, 1.0, 0.0)));
    EXPECT_EQ(p->scaleFactors().sx, 1.0);
}

TEST_F(BlockReferenceScaleTest, TransformationCarriesEveryScalesPlacement)
{
    setCurrentScale(u"1:1");
    // A base point away from the origin: the data must not drift by it.
    const WzDbObjectId block = addBlock(u"T", WzGePoint3d(2.0, 3.0, 1.0), true);
    const WzDbBlockReferencePtr p = newReference(block);
    p->setPosition(WzGePoint3d(1.0, -2.0, 0.5));
    p->setNormal(WzGeVector3d(1.0, 2.0, 2.0));
    addData(p.get(), u"1:1", true);
    const WzDbBlkRefObjectContextDataPtr pHalf = addData(p.get(), u"1:2", false);
    pHalf->setPosition(WzGePoint3d(4.0, 1.0, -1.0));
    pHalf->setScaleFactors(WzGeScale3d(2.0, 2.0, 2.0));
    pHalf->setRotation(0.4);
    const WzGePoint3d samples[] = {WzGePoint3d(2.0, 3.0, 1.0), WzGePoint3d(5.0, -1.0, 2.0), WzGePoint3d(0.0, 7.0, -3.0)};

    // A turn about an arbitrary axis with a shift, and a mirror with a uniform scale.
    WzGeMatrix3d mirror;
    mirror.setToMirroring(WzGePlane(WzGePoint3d(1.0, 0.0, 0.0), WzGeVector3d(1.0, 1.0, 0.0).normal()));
    WzGeMatrix3d scaled;
    scaled.setToScaling(3.0, WzGePoint3d(0.0, 1.0, 0.0));
    const WzGeMatrix3d cases[] = {
        WzGeMatrix3d::translation(WzGeVector3d(5.0, -1.0, 2.0)) *
            WzGeMatrix3d::rotation(1.1, WzGeVector3d(0.3, -0.5, 0.8).normal(), WzGePoint3d(1.0, 1.0, 1.0)),
        scaled * mirror};
    for (const WzGeMatrix3d& x : cases)
    {
        setCurrentScale(u"1:2");
        const WzGeMatrix3d before = p->blockTransform();
        setCurrentScale(u"1:1");
        const WzGeMatrix3d beforeDefault = p->blockTransform();
        ASSERT_EQ(p->transformBy(x), eOk);
        setCurrentScale(u"1:2");
        const WzGeMatrix3d after = p->blockTransform();
        setCurrentScale(u"1:1");
        const WzGeMatrix3d afterDefault = p->blockTransform();
        for (const WzGePoint3d& b : samples)
        {
            EXPECT_TRUE(near(after.multiplyPoint(b), x.multiplyPoint(before.multiplyPoint(b)), 1e-8));
            EXPECT_TRUE(near(afterDefault.multiplyPoint(b), x.multiplyPoint(beforeDefault.multiplyPoint(b)), 1e-8));
        }
    }
}

TEST_F(BlockReferenceScaleTest, FactorsAndNewScalesFollowEachScalesRatio)
{
    setCurrentScale(u"1:1");
    const WzDbObjectId block = addBlock(u"F", WzGePoint3d::kOrigin, true);
    const WzDbBlockReferencePtr p = newReference(block);
    const WzDbObjectContextInterfacePtr pInterface = queryObjectContextInterface(p.get());
    ASSERT_TRUE(pInterface);
    ASSERT_EQ(pInterface->addContext(p.get(), scale(u"1:1").get()), eOk);
    // The first scale is made from the reference as it stands, as default.
    ASSERT_EQ(scales(p.get())->size(), 1u);
    EXPECT_TRUE(scales(p.get())->entry(0).m_pData->isDefault());
    // A further scale: the factors carried from 1:1 to 1:2 double.
    ASSERT_EQ(pInterface->addContext(p.get(), scale(u"1:2").get()), eOk);
    const auto pHalf =
        checkedCast<WzDbBlkRefObjectContextData>(scales(p.get())->dataFor(scale(u"1:2").get()).get());
    ASSERT_TRUE(pHalf);
    EXPECT_DOUBLE_EQ(pHalf->scaleFactors().sx, 2.0);
    EXPECT_DOUBLE_EQ(pHalf->scaleFactors().sz, 2.0);
    // New factors: each scale's data gets them over its own ratio.
    p->setScaleFactors(WzGeScale3d(3.0, 3.0, 3.0));
    EXPECT_DOUBLE_EQ(refRec(p.get())->m_scale[0], 3.0);
    EXPECT_DOUBLE_EQ(pHalf->scaleFactors().sy, 6.0);
    const auto pOne = checkedCast<WzDbBlkRefObjectContextData>(scales(p.get())->defaultData().get());
    EXPECT_DOUBLE_EQ(pOne->scaleFactors().sy, 3.0);
    // Removing a scale leaves the other.
    const auto pPE = checkedCast<WzDbObjectContextBlkRefPE>(pInterface.get());
    ASSERT_EQ(pPE->removeContext(p.get(), scale(u"1:2").get()), eOk);
    EXPECT_EQ(scales(p.get())->size(), 1u);
}

TEST_F(BlockReferenceScaleTest, ClosingAnAnnotativeReferenceGivesItTheCurrentScale)
{
    setCurrentScale(u"1:2");
    const WzDbObjectId annotative = addBlock(u"C", WzGePoint3d::kOrigin, true);
    const WzDbObjectId plain = addBlock(u"P", WzGePoint3d::kOrigin, false);
    WzDbObjectId ids[2];
    {
        const WzDbBlockReferencePtr a = newReference(annotative);
        const WzDbBlockReferencePtr b = newReference(plain);
        ids[0] = a->objectId();
        ids[1] = b->objectId();
    }
    const WzDbObjectPtr pA = ids[0].openOrThrow(WzDb::kForRead);
    const WzDbContextDataList* pList = scales(pA.get());
    ASSERT_TRUE(pList);
    ASSERT_EQ(pList->size(), 1u);
    EXPECT_TRUE(pList->entry(0).m_pData->isDefault());
    EXPECT_TRUE(pList->hasContext(scale(u"1:2").get()));
    const WzDbObjectPtr pB = ids[1].openOrThrow(WzDb::kForRead);
    EXPECT_TRUE(!scales(pB.get()) || scales(pB.get())->isEmpty());
}

TEST_F(BlockReferenceScaleTest, CopiesTakeCopiesOfTheAttributes)
{
    const WzDbObjectId block = addBlock(u"K", WzGePoint3d::kOrigin, false);
    const WzDbObjectId other = addBlock(u"L", WzGePoint3d::kOrigin, false);
    const WzDbMInsertBlockPtr pArray = WzDbMInsertBlock::createObject();
    const WzDbObjectId arrayId = m_pDb->addObject(pArray.get(), m_pDb->modelSpaceBlockId());
    pArray->setBlockTableRecord(block);
    pArray->setPosition(WzGePoint3d(4.0, 5.0, 6.0));
    pArray->setScaleFactors(WzGeScale3d(2.0, -1.0, 3.0));
    pArray->setRotation(0.5);
    pArray->setRows(3);
    pArray->setColumnSpacing(7.0);
    const WzSmartPtr<WzDbAttribute> pAttribute = WzDbAttribute::createObject();
    pAttribute->setTextString(WzString(u"value"));
    const WzDbObjectId attributeId = pArray->appendAttribute(pAttribute.get());

    struct Case
    {
        const char* name;
        WzDbBlockReferencePtr target;
    };
    const WzDbBlockReferencePtr pSame = WzDbMInsertBlock::createObject();
    m_pDb->addObject(pSame.get(), m_pDb->modelSpaceBlockId());
    const WzDbBlockReferencePtr pPlain = newReference(other);
    for (const Case& c : {Case{"array insert", pSame}, Case{"plain reference", pPlain}})
    {
        SCOPED_TRACE(c.name);
        c.target->copyContentsFrom(pArray.get());
        EXPECT_EQ(c.target->blockTableRecord(), block);
        EXPECT_TRUE(near(c.target->position(), WzGePoint3d(4.0, 5.0, 6.0)));
        EXPECT_EQ(c.target->scaleFactors().sy, -1.0);
        EXPECT_EQ(c.target->rotation(), 0.5);
        const WzDbObjectIteratorPtr pIterator = c.target->attributeIterator();
        ASSERT_FALSE(pIterator->done());
        EXPECT_NE(pIterator->objectId(), attributeId);
        const WzDbObjectPtr pCopy = pIterator->entity(WzDb::kForRead, false);
        ASSERT_TRUE(pCopy);
        EXPECT_TRUE(checkedCast<WzDbAttribute>(pCopy.get())->textString() == WzString(u"value"));
    }
    EXPECT_EQ(checkedCast<WzDbMInsertBlock>(pSame.get())->rows(), 3);
    // Unrelated classes are refused.
    EXPECT_EQ(wztest::thrownCode([&] { pPlain->copyContentsFrom(WzDbLine::createObject().get()); }), eWrongObjectType);
    EXPECT_EQ(wztest::thrownCode([&] { pPlain->copyContentsFrom(nullptr); }), eNullObjectPointer);
    (void)arrayId;
}

TEST_F(BlockReferenceScaleTest, AHandedOverIdentityKeepsTheBlocksListRight)
{
    const WzDbObjectId block = addBlock(u"H", WzGePoint3d::kOrigin, false);
    WzDbObjectId id;
    {
        const WzDbBlockReferencePtr p = newReference(block);
        id = p->objectId();
    }
    ASSERT_EQ(timesListed(block, id), 1);
    {
        // To another reference of the block: still listed once, registered.
        const WzDbObjectPtr pOld = id.openOrThrow(WzDb::kForWrite);
        const WzDbBlockReferencePtr pNew = WzDbBlockReference::createObject();
        refRec(pNew.get())->m_blockRecordId = block;
        pOld->transferIdentityTo(pNew.get());
        EXPECT_TRUE(refRec(pNew.get())->m_registered);
        EXPECT_FALSE(refRec(pOld.get())->m_registered);
    }
    EXPECT_EQ(timesListed(block, id), 1);
    {
        // To an entity that is no reference: the id leaves the list.
        const WzDbObjectPtr pOld = id.openOrThrow(WzDb::kForWrite);
        const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
        pOld->transferIdentityTo(pLine.get());
    }
    EXPECT_EQ(timesListed(block, id), 0);
}

TEST_F(BlockReferenceScaleTest, AHeldBlockStandsForTheBlockId)
{
    const WzSmartPtr<WzDbBlockTableRecord> pHeld = WzDbBlockTableRecord::createObject();
    pHeld->setOrigin(WzGePoint3d(1.0, 2.0, 0.0));
    const WzDbBlockReferencePtr p = WzDbBlockReference::createObject();
    p->setPosition(WzGePoint3d(5.0, 5.0, 0.0));
    EXPECT_TRUE(near(p->blockTransform().multiplyPoint(WzGePoint3d(1.0, 2.0, 0.0)), WzGePoint3d(6.0, 7.0, 0.0)));
    refRec(p.get())->m_pHeldBlock = pHeld;
    EXPECT_TRUE(near(p->blockTransform().multiplyPoint(WzGePoint3d(1.0, 2.0, 0.0)), WzGePoint3d(5.0, 5.0, 0.0)));
    WzGePlane plane;
    int planarity = 0;
    EXPECT_EQ(p->getPlane(plane, planarity), eOk);
}
} // namespace blockref_scale_test

namespace blockref_scale_test
{
TEST_F(BlockReferenceScaleTest, AttributesFollowTheReferenceToEachScale)
{
    setCurrentScale(u"1:1");
    const WzDbObjectId block = addBlock(u"AT", WzGePoint3d::kOrigin, true);
    for (const char16_t* tag : {u"A", u"B"})
    {
        const WzSmartPtr<WzDbAttributeDefinition> pDefinition = WzDbAttributeDefinition::createObject();
        pDefinition->setTag(WzString(tag));
        pDefinition->setPosition(WzGePoint3d(1.0, 2.0, 0.0));
        WzDbObjectPtr pBlock = block.openOrThrow(WzDb::kForWrite);
        checkedCast<WzDbBlockTableRecord>(pBlock.get())->appendEntity(pDefinition.get());
    }
    WzDbObjectId locked;
    {
        const WzSmartPtr<WzDbLayerTableRecord> pLayer = WzDbLayerTableRecord::createObject();
        pLayer->setName(WzString(u"Locked"));
        pLayer->setIsLocked(true);
        WzDbObjectPtr pTable = m_pDb->layerTableId().openOrThrow(WzDb::kForWrite);
        locked = checkedCast<WzDbSymbolTable>(pTable.get())->add(pLayer.get());
    }
    const WzDbBlockReferencePtr p = newReference(block);
    p->setPosition(WzGePoint3d(10.0, 0.0, 0.0));
    WzDbObjectId attributes[2];
    for (int i = 0; i < 2; ++i)
    {
        const WzSmartPtr<WzDbAttribute> pAttribute = WzDbAttribute::createObject();
        pAttribute->setTag(WzString(i == 0 ? u"A" : u"B"));
        pAttribute->setPosition(WzGePoint3d(11.0, 2.0, 0.0));
        attributes[i] = p->appendAttribute(pAttribute.get());
        if (i == 1) pAttribute->setLayer(locked);
    }
    const auto pPE = checkedCast<WzDbObjectContextBlkRefPE>(queryObjectContextInterface(p.get()).get());
    ASSERT_EQ(pPE->addContext(p.get(), scale(u"1:1").get()), eOk);
    ASSERT_EQ(pPE->addContext(p.get(), scale(u"1:2").get()), eOk);
    // The drawing's current scale is back.
    EXPECT_EQ(m_pDb->currentAnnotationScale()->contextId(), scale(u"1:1")->contextId());

    auto dataOf = [&](const WzDbObjectId& id, const char16_t* name) {
        const WzDbObjectPtr pObject = id.openOrThrow();
        const WzDbContextDataList* pList = scales(pObject.get());
        return pList ? tryCast<WzDbTextObjectContextData>(pList->dataFor(scale(name).get()).get())
                     : WzDbTextObjectContextDataPtr();
    };
    // The free attribute: at 1:1 its own place, at 1:2 its definition's point
    // under the reference's 1:2 transform (twice as large about (10, 0)).
    const WzDbTextObjectContextDataPtr pOne = dataOf(attributes[0], u"1:1");
    const WzDbTextObjectContextDataPtr pHalf = dataOf(attributes[0], u"1:2");
    ASSERT_TRUE(pOne);
    ASSERT_TRUE(pHalf);
    EXPECT_TRUE(pOne->position().isEqualTo(WzGePoint2d(11.0, 2.0)));
    EXPECT_TRUE(pHalf->position().isEqualTo(WzGePoint2d(12.0, 4.0)));
    // The attribute on the locked layer gets nothing.
    EXPECT_FALSE(dataOf(attributes[1], u"1:2"));

    // Making 1:2 the default moves the attribute's flag too; removing it
    // removes it from the attribute.
    ASSERT_EQ(pPE->setDefaultContext(p.get(), scale(u"1:2").get()), eOk);
    EXPECT_TRUE(dataOf(attributes[0], u"1:2")->isDefault());
    EXPECT_FALSE(dataOf(attributes[0], u"1:1")->isDefault());
    ASSERT_EQ(pPE->removeContext(p.get(), scale(u"1:2").get()), eOk);
    EXPECT_FALSE(dataOf(attributes[0], u"1:2"));
    EXPECT_TRUE(dataOf(attributes[0], u"1:1"));

    // A reference whose block does not open gets data; its attributes none.
    const WzDbBlockReferencePtr pLost = newReference(block);
    const WzSmartPtr<WzDbAttribute> pAttribute = WzDbAttribute::createObject();
    pAttribute->setTag(WzString(u"A"));
    const WzDbObjectId lostAttribute = pLost->appendAttribute(pAttribute.get());
    refRec(pLost.get())->m_blockRecordId = WzDbObjectId();
    ASSERT_EQ(pPE->addContext(pLost.get(), scale(u"1:2").get()), eOk);
    EXPECT_TRUE(scales(pLost.get())->hasContext(scale(u"1:2").get()));
    EXPECT_FALSE(dataOf(lostAttribute, u"1:2"));
}
} // namespace blockref_scale_test

namespace blockref_scale_test
{
using blockref_test::LogViewportDraw;

TEST_F(BlockReferenceScaleTest, APaperOrientedBlockTurnsBackToThePaperInEachViewport)
{
    setCurrentScale(u"1:1");
    const WzDbObjectId block = addBlock(u"PO", WzGePoint3d::kOrigin, true);
    registerRegApp(m_pDb.get(), WzString(u"AcadAnnoPO"));
    const double turn = kEntityPi / 6.0;
    for (const int flag : {0, 1})
    {
        SCOPED_TRACE(flag);
        {
            WzDbObjectPtr pBlock = block.openOrThrow(WzDb::kForWrite);
            WzResBufPtr pXData = WzResBuf::newStringBuffer(1001, WzString(u"AcadAnnoPO"));
            pXData->setNextBuffer(WzResBuf::newInt16Buffer(1070, std::int16_t(flag)).get());
            pBlock->setXData(pXData.get());
        }
        const WzDbBlockReferencePtr p = newReference(block);
        p->setPosition(WzGePoint3d(3.0, 4.0, 0.0));
        p->setRotation(turn);
        addData(p.get(), u"1:1", true);
        const WzSmartPtr<WzDbAttribute> pAttribute = WzDbAttribute::createObject();
        p->appendAttribute(pAttribute.get());

        // Model space: the block is drawn unturned about its point, the
        // attributes turned back by the same amount.
        LogViewportDraw vd;
        vd.ctx.pDb = m_pDb.get();
        p->subViewportDraw(&vd);
        ASSERT_EQ(vd.geometry_.pushed.size(), 2u);
        const WzGeMatrix3d& m = vd.geometry_.pushed[0];
        const WzGeMatrix3d& r = vd.geometry_.pushed[1];
        EXPECT_TRUE(near(m.multiplyPoint(WzGePoint3d::kOrigin), WzGePoint3d(3.0, 4.0, 0.0)));
        const WzGePoint3d unitX = flag ? WzGePoint3d(4.0, 4.0, 0.0)
                                       : WzGePoint3d(3.0 + std::cos(turn), 4.0 + std::sin(turn), 0.0);
        EXPECT_TRUE(near(m.multiplyPoint(WzGePoint3d(1.0, 0.0, 0.0)), unitX));
        EXPECT_TRUE(near(r.multiplyPoint(WzGePoint3d(3.0, 4.0, 0.0)), WzGePoint3d(3.0, 4.0, 0.0)));
        const WzGePoint3d turnedBack = flag ? WzGePoint3d(3.0 + std::cos(turn), 4.0 - std::sin(turn), 0.0)
                                            : WzGePoint3d(4.0, 4.0, 0.0);
        EXPECT_TRUE(near(r.multiplyPoint(WzGePoint3d(4.0, 4.0, 0.0)), turnedBack));

        // Through a viewport of a paper layout the turn keeps the block's
        // point and the line of its normal.
        m_pImpl->setTileModeRaw(0);
        LogViewportDraw paper;
        paper.ctx.pDb = m_pDb.get();
        p->subViewportDraw(&paper);
        m_pImpl->setTileModeRaw(1);
        ASSERT_EQ(paper.geometry_.pushed.size(), 2u);
        const WzGeMatrix3d& pm = paper.geometry_.pushed[0];
        EXPECT_TRUE(near(pm.multiplyPoint(WzGePoint3d::kOrigin), WzGePoint3d(3.0, 4.0, 0.0)));
        EXPECT_TRUE(pm.getCsZAxis().isParallelTo(WzGeVector3d(0.0, 0.0, 1.0)));
        EXPECT_NEAR(pm.getCsXAxis().length(), 1.0, 1e-12);
    }
}
} // namespace blockref_scale_test

namespace blockref_scale_test
{
// A parallel view from a camera direction with an up vector: the eye frame
// has z towards the camera, y along the up vector, x = y × z to the right.
class AimedViewport : public curve_test::TestViewport
{
public:
    AimedViewport(const WzGeVector3d& toCamera, const WzGeVector3d& up) : m_back(toCamera.normal()), m_up(up.normal()) {}
    WzGePoint3d cameraTarget() const override { return WzGePoint3d(5.0, -2.0, 1.0); }
    WzGePoint3d cameraPosition() const override { return cameraTarget() + m_back * 50.0; }
    WzGeVector3d cameraUpVector() const override { return m_up; }
    WzGeVector3d viewDirection() const override { return m_back; }
    WzGeMatrix3d modelToEyeTransform() const override
    {
        WzGeMatrix3d eyeToModel;
        eyeToModel.setCoordSystem(cameraTarget(), m_up.crossProduct(m_back), m_up, m_back);
        return eyeToModel.inverse();
    }

private:
    WzGeVector3d m_back;
    WzGeVector3d m_up;
};

class AimedViewportDraw : public blockref_test::LogViewportDraw
{
public:
    explicit AimedViewportDraw(const AimedViewport& view) : m_view(view) {}
    WzGiViewport& viewport() const override { return const_cast<AimedViewport&>(m_view); }

private:
    const AimedViewport& m_view;
};

TEST_F(BlockReferenceScaleTest, APaperOrientedBlockStandsUprightInAnyViewport)
{
    setCurrentScale(u"1:1");
    const WzDbObjectId block = addBlock(u"UP", WzGePoint3d::kOrigin, true);
    registerRegApp(m_pDb.get(), WzString(u"AcadAnnoPO"));
    {
        WzDbObjectPtr pBlock = block.openOrThrow(WzDb::kForWrite);
        WzResBufPtr pXData = WzResBuf::newStringBuffer(1001, WzString(u"AcadAnnoPO"));
        pXData->setNextBuffer(WzResBuf::newInt16Buffer(1070, std::int16_t(1)).get());
        pBlock->setXData(pXData.get());
    }
    const double deg = kEntityPi / 180.0;
    const WzGeVector3d z(0.0, 0.0, 1.0);
    const WzGeVector3d oblique = WzGeVector3d(1.0, -1.0, 1.0).normal();
    // The up vector of a view from the oblique direction with the world's z up.
    const WzGeVector3d obliqueUp = (z - oblique * oblique.dotProduct(z)).normal();
    struct Case
    {
        const char* name;
        WzGeVector3d toCamera, up, normal;
        double rotation;
    };
    const Case cases[] = {
        {"plan, block turned 30", z, WzGeVector3d(0.0, 1.0, 0.0), z, 30.0 * deg},
        {"plan, block turned 200", z, WzGeVector3d(0.0, 1.0, 0.0), z, 200.0 * deg},
        {"plan twisted 40, block turned 200", z, WzGeVector3d(-std::sin(40.0 * deg), std::cos(40.0 * deg), 0.0), z,
         200.0 * deg},
        {"oblique view, block turned 75", oblique, obliqueUp, z, 75.0 * deg},
        {"tilted block seen from the side", WzGeVector3d(1.0, 0.0, 0.0), z, WzGeVector3d(1.0, 0.0, 1.0).normal(),
         10.0 * deg},
        {"block facing away from a plan view", z, WzGeVector3d(0.0, 1.0, 0.0), -z, 30.0 * deg},
        {"block seen edge-on", WzGeVector3d(0.0, -1.0, 0.0), z, z, 30.0 * deg},
    };
    const WzGePoint3d at(3.0, 4.0, 0.5);
    m_pImpl->setTileModeRaw(0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const WzDbBlockReferencePtr p = newReference(block);
        p->setNormal(c.normal);
        p->setPosition(at);
        p->setRotation(c.rotation);
        p->setScaleFactors(WzGeScale3d(2.0, 2.0, 2.0));
        addData(p.get(), u"1:1", true);
        const WzSmartPtr<WzDbAttribute> pAttribute = WzDbAttribute::createObject();
        p->appendAttribute(pAttribute.get());
        const AimedViewport view(c.toCamera, c.up);
        AimedViewportDraw vd(view);
        vd.ctx.pDb = m_pDb.get();
        p->subViewportDraw(&vd);
        ASSERT_EQ(vd.geometry_.pushed.size(), 2u);
        const WzGeMatrix3d& drawn = vd.geometry_.pushed[0];
        const WzGeMatrix3d& turn = vd.geometry_.pushed[1];
        // The turn keeps the block's point, the scale and the line of the normal.
        EXPECT_TRUE(near(drawn.multiplyPoint(WzGePoint3d::kOrigin), at));
        EXPECT_TRUE(near(turn.multiplyPoint(at), at));
        const WzGeVector3d xAxis = drawn.getCsXAxis(), yAxis = drawn.getCsYAxis(), zAxis = drawn.getCsZAxis();
        EXPECT_NEAR(xAxis.length(), 2.0, 1e-9);
        EXPECT_NEAR(yAxis.length(), 2.0, 1e-9);
        EXPECT_TRUE(zAxis.isParallelTo(c.normal));
        const WzGeVector3d back = c.toCamera.normal();
        if (std::fabs(c.normal.dotProduct(back)) < 1e-10)
        {
            // Edge-on: the y axis runs along the line of sight, the normal stays.
            EXPECT_TRUE(yAxis.isParallelTo(back));
            EXPECT_TRUE(zAxis.normal().isEqualTo(c.normal));
            continue;
        }
        // Facing the camera, upright on the screen: y straight up, x to the right.
        EXPECT_GT(zAxis.dotProduct(back), 0.0);
        const WzGeMatrix3d eye = view.modelToEyeTransform();
        const WzGeVector3d yEye = eye.multiplyVector(yAxis), xEye = eye.multiplyVector(xAxis);
        EXPECT_NEAR(yEye.x, 0.0, 1e-9);
        EXPECT_GT(yEye.y, 0.0);
        // A block seen from behind stays mirrored; every other reads left to right.
        if (c.normal.dotProduct(back) > 0.0)
        {
            EXPECT_NEAR(xEye.y, 0.0, 1e-9);
            EXPECT_GT(xEye.x, 0.0);
        }
        else
            EXPECT_LT(drawn.det(), 0.0);
    }
    m_pImpl->setTileModeRaw(1);
    // Closed form of a twisted plan view: the block's axes become the
    // screen's, (cos 40, sin 40) and (-sin 40, cos 40), at twice the length.
    const WzDbBlockReferencePtr p = newReference(block);
    p->setPosition(at);
    p->setRotation(200.0 * deg);
    addData(p.get(), u"1:1", true);
    m_pImpl->setTileModeRaw(0);
    const AimedViewport twisted(z, WzGeVector3d(-std::sin(40.0 * deg), std::cos(40.0 * deg), 0.0));
    AimedViewportDraw vd(twisted);
    vd.ctx.pDb = m_pDb.get();
    p->subViewportDraw(&vd);
    m_pImpl->setTileModeRaw(1);
    ASSERT_FALSE(vd.geometry_.pushed.empty());
    const WzGeMatrix3d& drawn = vd.geometry_.pushed[0];
    EXPECT_TRUE(near(drawn.multiplyPoint(WzGePoint3d(1.0, 0.0, 0.0)),
                     at + WzGeVector3d(std::cos(40.0 * deg), std::sin(40.0 * deg), 0.0)));
    EXPECT_TRUE(near(drawn.multiplyPoint(WzGePoint3d(0.0, 1.0, 0.0)),
                     at + WzGeVector3d(-std::sin(40.0 * deg), std::cos(40.0 * deg), 0.0)));
}
} // namespace blockref_scale_test

namespace blockref_scale_test
{
TEST_F(BlockReferenceScaleTest, AResultBufferListCarriesTheCurrentScalesPlacement)
{
    setCurrentScale(u"1:2");
    const WzDbObjectId block = addBlock(u"RB", WzGePoint3d::kOrigin, true);
    const WzDbBlockReferencePtr p = newReference(block);
    p->setPosition(WzGePoint3d(1.0, 2.0, 0.0));
    // Normal -Z: the data's point is in plane coordinates, the list's in world.
    p->setNormal(WzGeVector3d(0.0, 0.0, -1.0));
    addData(p.get(), u"1:1", true);
    const WzDbBlkRefObjectContextDataPtr pHalf = addData(p.get(), u"1:2", false);
    pHalf->setPosition(WzGePoint3d(-20.0, 5.0, 0.0));
    pHalf->setScaleFactors(WzGeScale3d(2.0, 2.0, 2.0));
    pHalf->setRotation(kEntityPi / 2.0);

    WzDxfGroupFiler list;
    list.setKind(WzDbFiler::BagFiler);
    list.setDatabase(m_pDb.get());
    p->writeDxfFields(&list);
    bool sawPoint = false;
    for (list.rewind(); !list.atEndOfObject();)
    {
        const int code = list.nextGroupCode();
        if (code == -1) break;
        if (code == 10)
        {
            EXPECT_TRUE(near(list.readPoint3d(), WzGePoint3d(20.0, 5.0, 0.0)));
            sawPoint = true;
        }
        else if (code == 41)
        {
            EXPECT_EQ(list.readDouble(), 2.0);
        }
    }
    EXPECT_TRUE(sawPoint);

    // Read back after the data moved: the data take the list's values, the
    // stored placement stays.
    pHalf->setPosition(WzGePoint3d::kOrigin);
    pHalf->setScaleFactors(WzGeScale3d(7.0, 7.0, 7.0));
    pHalf->setRotation(0.0);
    list.rewind();
    ASSERT_EQ(p->readDxfFields(&list), eOk);
    EXPECT_TRUE(near(pHalf->position(), WzGePoint3d(-20.0, 5.0, 0.0)));
    EXPECT_EQ(pHalf->scaleFactors().sy, 2.0);
    EXPECT_NEAR(pHalf->rotation(), kEntityPi / 2.0, 1e-12);
    // (1, 2) in plane coordinates of -Z.
    EXPECT_TRUE(near(refRec(p.get())->m_position, WzGePoint3d(-1.0, 2.0, 0.0)));
    EXPECT_EQ(refRec(p.get())->m_scale[0], 1.0);
    EXPECT_EQ(refRec(p.get())->m_rotation, 0.0);
}
} // namespace blockref_scale_test

namespace blockref_scale_test
{
TEST_F(BlockReferenceScaleTest, SavingForAnOlderVersionConvertsTheAttributesToo)
{
    const WzDbObjectId block = addBlock(u"SV", WzGePoint3d::kOrigin, false);
    const WzDbBlockReferencePtr p = newReference(block);
    const WzSmartPtr<WzDbAttribute> pAttribute = WzDbAttribute::createObject();
    const WzDbObjectId attributeId = p->appendAttribute(pAttribute.get());
    // A lineweight an R2000-level drawing keeps only in its round-trip data.
    static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pAttribute.get()))->m_lineWeightIndex = 3;
    auto markers = [](const WzDbObject* pObject) {
        int n = 0;
        for (WzResBufPtr r = pObject->xData(WzString(u"ACAD")); r; r = r->next())
            if (r->typeCode() == 1000 && r->stringValue() == WzString(u"RTLwPs")) ++n;
        return n;
    };
    EXPECT_EQ(markers(pAttribute.get()), 0);
    refRec(p.get())->decomposeForSave(p.get(), 0, 21);
    EXPECT_EQ(markers(pAttribute.get()), 1);
    EXPECT_FALSE(attributeId.isNull());
}
} // namespace blockref_scale_test
