// Annotative objects that a save for an older version split into per-scale
// copies behind a block reference come back together after a read: the copy
// of each scale becomes that scale's data, the layer the scale layers came
// from is restored and the rebuilt object takes the reference's identity.
// Before such a save the attributes of an annotative reference keep only the
// scale saved (each per-scale copy of the reference its own).

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "BlockRefDrawingFixture.h"
#include "database/annotation/WzDbAnnotativeObjectPE.h"
#include "database/annotation/WzDbTextObjectContextData.h"
#include "database/objects/WzDbDictionary.h"
#include "database/annotation/WzDbMTextObjectContextData.h"
#include "database/annotation/WzDbObjectContextBlkRefPE.h"
#include "database/entities/WzDbEntityClasses.h"
#include "database/mtext/WzDbMText.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/text/WzDbAttribute.h"
#include "database/text/WzDbText.h"
#include "database/text/WzDbTextImpl.h"
#include "runtime/values/WzResBuf.h"

namespace blockref_recompose_test
{
using blockref_drawing_test::BlockRefDrawingTest;

class BlockReferenceRecomposeTest : public BlockRefDrawingTest
{
protected:
    // A text annotative at 1:1 (default) and 1:2, whose 1:2 data sit at (5, 5),
    // decomposed for code 21: its id then names the reference.
    WzDbObjectId decomposedText()
    {
        setCurrentScale(u"1:1");
        const WzDbTextPtr p = newText();
        p->setTextString(WzString(u"NOTE"));
        p->setPosition(WzGePoint3d(1.0, 1.0, 0.0));
        const auto pAnnotative = checkedCast<WzDbAnnotativeObjectPE>(tryCast<WzDbAnnotativeObjectPE>(p.get()).get());
        EXPECT_EQ(pAnnotative->setAnnotative(p.get(), true), eOk);
        EXPECT_EQ(queryObjectContextInterface(p.get())->addContext(p.get(), scale(u"1:2").get()), eOk);
        checkedCast<WzDbTextObjectContextData>(scales(p.get())->dataFor(scale(u"1:2").get()).get())
            ->setPosition(WzGePoint2d(5.0, 5.0));
        const WzDbObjectId id = p->objectId();
        auto* pImpl = static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(p.get()));
        EXPECT_TRUE(pImpl->decomposeAnnotative(p.get(), 0, 21));
        return id;
    }
    // What a file of the newer version carries: the reference's own scale
    // data (default at the scale given) and its place in the recompose list.
    void markForRecompose(const WzDbObjectId& id, const char16_t* defaultScale)
    {
        {
            const WzDbBlockReferencePtr pReference = checkedCast<WzDbBlockReference>(id.openOrThrow(WzDb::kForWrite).get());
            addData(pReference.get(), defaultScale, true);
        }
        const WzSmartPtr<WzDbXrecord> pList = WzDbXrecord::createObject();
        const WzResBufPtr pItem = WzResBuf::newBuffer(330);
        pItem->setObjectId(id);
        pList->setDataChain(pItem.get());
        const WzDbObjectPtr pNamed = m_pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForWrite);
        checkedCast<WzDbDictionary>(pNamed.get())->setAt(WzString(u"ACDB_RECOMPOSE_DATA"), pList.get());
    }
};

TEST_F(BlockReferenceRecomposeTest, PerScaleCopiesBecomeTheAnnotativeTextAgain)
{
    for (const char16_t* defaultScale : {u"1:1", u"1:2"})
    {
        SCOPED_TRACE(wztest::narrow(WzString(defaultScale)));
        const WzDbObjectId id = decomposedText();
        WzDbObjectId block;
        {
            const WzDbObjectPtr pObject = id.openOrThrow();
            block = checkedCast<WzDbBlockReference>(pObject.get())->blockTableRecord();
        }
        markForRecompose(id, defaultScale);
        wzRecomposeAnnotativeObjects(m_pDb.get());

        const WzDbObjectPtr pObject = id.openOrThrow();
        const WzDbTextPtr pText = tryCast<WzDbText>(pObject.get());
        ASSERT_TRUE(pText);
        EXPECT_TRUE(pText->textString() == WzString(u"NOTE"));
        EXPECT_EQ(pText->ownerId(), m_pDb->modelSpaceBlockId());
        EXPECT_EQ(pText->layerId(), m_pDb->layerZeroId());
        EXPECT_TRUE(pText->xData(WzString(u"AcadAnnotative")));
        EXPECT_FALSE(pText->xData(WzString(u"AcadAnnotativeDecomposition")));
        const WzDbContextDataList* pList = scales(pText.get());
        ASSERT_TRUE(pList);
        ASSERT_EQ(pList->size(), 2u);
        const auto pHalf =
            checkedCast<WzDbTextObjectContextData>(pList->dataFor(scale(u"1:2").get()).get());
        const auto pOne = checkedCast<WzDbTextObjectContextData>(pList->dataFor(scale(u"1:1").get()).get());
        ASSERT_TRUE(pHalf);
        ASSERT_TRUE(pOne);
        EXPECT_TRUE(pHalf->position().isEqualTo(WzGePoint2d(5.0, 5.0)));
        EXPECT_TRUE(pOne->position().isEqualTo(WzGePoint2d(1.0, 1.0)));
        // The reference's default scale is the rebuilt text's, and the text
        // stands where that scale puts it.
        const bool halfDefault = WzString(defaultScale) == WzString(u"1:2");
        EXPECT_EQ(pHalf->isDefault(), halfDefault);
        EXPECT_EQ(pOne->isDefault(), !halfDefault);
        const WzGePoint2d stored = static_cast<WzDbTextImpl*>(WzDbObjectImpl::getImpl(pText.get()))->m_position;
        EXPECT_TRUE(stored.isEqualTo(halfDefault ? WzGePoint2d(5.0, 5.0) : WzGePoint2d(1.0, 1.0)));
        // The anonymous block is gone.
        EXPECT_TRUE(block.isErased());
    }
}

TEST_F(BlockReferenceRecomposeTest, ReferencesWithoutScaleDataOrMarkerStayAsRead)
{
    const WzDbObjectId id = decomposedText();
    // Listed, but without scale data of its own.
    {
        const WzSmartPtr<WzDbXrecord> pList = WzDbXrecord::createObject();
        const WzResBufPtr pItem = WzResBuf::newBuffer(330);
        pItem->setObjectId(id);
        // A listed id that names nothing is passed over.
        const WzResBufPtr pNothing = WzResBuf::newBuffer(330);
        pNothing->setObjectIdValue(0xFFFFFF);
        pItem->setNextBuffer(pNothing.get());
        pList->setDataChain(pItem.get());
        const WzDbObjectPtr pNamed = m_pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForWrite);
        checkedCast<WzDbDictionary>(pNamed.get())->setAt(WzString(u"ACDB_RECOMPOSE_DATA"), pList.get());
    }
    wzRecomposeAnnotativeObjects(m_pDb.get());
    EXPECT_TRUE(tryCast<WzDbBlockReference>(id.openOrThrow().get()));
    // A plain reference with scale data but no marker stays as well.
    const WzDbObjectId block = addBlock(u"Plain", WzGePoint3d::kOrigin, false);
    WzDbObjectId plainId;
    {
        const WzDbBlockReferencePtr pPlain = newReference(block);
        plainId = pPlain->objectId();
    }
    markForRecompose(plainId, u"1:1");
    wzRecomposeAnnotativeObjects(m_pDb.get());
    EXPECT_TRUE(tryCast<WzDbBlockReference>(plainId.openOrThrow().get()));
}

// What an older version keeps of an annotative block's reference: an
// anonymous block holding one reference per scale, whose attributes carry that
// scale's data; the reference showing it is marked and listed.
class AttributeRecomposeTest : public BlockReferenceRecomposeTest
{
protected:
    void SetUp() override
    {
        BlockReferenceRecomposeTest::SetUp();
        setCurrentScale(u"1:1");
        m_inner = addBlock(u"TAGGED", WzGePoint3d::kOrigin, true);
        const WzDbObjectId outer = addBlock(u"PER_SCALE", WzGePoint3d::kOrigin, false);
        const struct
        {
            const char16_t* scaleName;
            WzGePoint3d at;
        } perScale[] = {{u"1:1", WzGePoint3d(1.0, 1.0, 0.0)}, {u"1:2", WzGePoint3d(5.0, 5.0, 0.0)}};
        for (const auto& one : perScale)
        {
            const WzDbBlockReferencePtr pOpen = WzDbBlockReference::createObject();
            {
                const WzDbObjectPtr pBlock = outer.openOrThrow(WzDb::kForWrite);
                checkedCast<WzDbBlockTableRecord>(pBlock.get())->appendEntity(pOpen.get());
            }
            pOpen->setBlockTableRecord(m_inner);
            const WzSmartPtr<WzDbAttribute> pAttribute = WzDbAttribute::createObject();
            pAttribute->setTag(WzString(u"A"));
            pAttribute->setPosition(one.at);
            const WzDbObjectId attributeId = pOpen->appendAttribute(pAttribute.get());
            addScaleData(pAttribute.get(), one.scaleName, true);
            m_nestedAttributes.push_back(attributeId);
        }
        const WzDbBlockReferencePtr p = newReference(outer);
        writeAnnotativeXData(p.get(), true, WzString(u"AcadAnnotativeAttributeDecomposition"));
        m_reference = p->objectId();
    }
    WzDbObjectId m_inner, m_reference;
    std::vector<WzDbObjectId> m_nestedAttributes;
};

TEST_F(AttributeRecomposeTest, TheFirstNestedReferenceReturnsWithEveryScalesAttributeData)
{
    // The first copy's attribute went onto a layer made for its scale, which
    // was erased: the rebuilt attribute returns to the layer it came from.
    WzDbObjectId scaleLayer;
    {
        const WzDbObjectPtr pObject = m_nestedAttributes[0].openOrThrow(WzDb::kForWrite);
        checkedCast<WzDbEntity>(pObject.get())->putOnScaleLayer(scale(u"1:1")->contextId());
        scaleLayer = checkedCast<WzDbEntity>(pObject.get())->layerId();
    }
    ASSERT_NE(scaleLayer, m_pDb->layerZeroId());
    // Erased in a transaction, it stays to be opened erased.
    m_pDb->startTransaction();
    {
        const WzDbObjectPtr pLayer = scaleLayer.openOrThrow(WzDb::kForWrite);
        ASSERT_EQ(pLayer->erase(true), eOk);
    }
    m_pDb->endTransaction();
    ASSERT_TRUE(scaleLayer.isErased());
    markForRecompose(m_reference, u"1:1");
    wzRecomposeAnnotativeObjects(m_pDb.get());

    const WzDbObjectPtr pObject = m_reference.openOrThrow();
    const auto pRebuilt = checkedCast<WzDbBlockReference>(pObject.get());
    EXPECT_EQ(pRebuilt->blockTableRecord(), m_inner);
    EXPECT_EQ(pRebuilt->ownerId(), m_pDb->modelSpaceBlockId());
    std::vector<WzDbObjectId> attributes;
    for (WzDbObjectIteratorPtr it = pRebuilt->attributeIterator(); !it->done(); it->step())
        attributes.push_back(it->objectId());
    ASSERT_EQ(attributes.size(), 1u);
    const WzDbObjectPtr pAttributeObject = attributes[0].openOrThrow();
    const WzDbContextDataList* pList = scales(pAttributeObject.get());
    ASSERT_TRUE(pList);
    EXPECT_EQ(pList->size(), 2u);
    const auto pOne = tryCast<WzDbTextObjectContextData>(pList->dataFor(scale(u"1:1").get()).get());
    const auto pHalf = tryCast<WzDbTextObjectContextData>(pList->dataFor(scale(u"1:2").get()).get());
    ASSERT_TRUE(pOne);
    ASSERT_TRUE(pHalf);
    EXPECT_TRUE(pOne->position().isEqualTo(WzGePoint2d(1.0, 1.0)));
    EXPECT_TRUE(pHalf->position().isEqualTo(WzGePoint2d(5.0, 5.0)));
    EXPECT_EQ(checkedCast<WzDbEntity>(pAttributeObject.get())->layerId(), m_pDb->layerZeroId());
}

TEST_F(AttributeRecomposeTest, AMultilineAttributesTextGetsEveryScalesBox)
{
    // Each copy's attribute is multiline, its scale's data holding the box
    // of its multiline text at the attribute's own point.
    const char16_t* scaleNames[] = {u"1:1", u"1:2"};
    const WzGePoint3d boxes[] = {WzGePoint3d(1.0, 1.0, 0.0), WzGePoint3d(5.0, 5.0, 0.0)};
    for (int i = 0; i < 2; ++i)
    {
        const WzDbObjectPtr pObject = m_nestedAttributes[std::size_t(i)].openOrThrow(WzDb::kForWrite);
        auto* pImpl = static_cast<WzDbAttributeImpl*>(WzDbObjectImpl::getImpl(pObject.get()));
        pImpl->m_pMText = WzRxObjectPtr(WzDbMText::createObject());
        pImpl->m_mtextType = 2;
        WzDbContextDataList* pList = scales(pObject.get());
        pList->clear();
        const WzDbMTextAttributeObjectContextDataPtr pData = WzDbMTextAttributeObjectContextData::createObject();
        const WzDbMTextObjectContextDataPtr pBox = WzDbMTextObjectContextData::createObject();
        pBox->setLocation(boxes[i]);
        pData->setMTextContextData(pBox.get());
        pData->setContext(scale(scaleNames[i]).get());
        pData->setIsDefault(true);
        pList->add(pData.get());
    }
    markForRecompose(m_reference, u"1:1");
    wzRecomposeAnnotativeObjects(m_pDb.get());

    const WzDbObjectPtr pObject = m_reference.openOrThrow();
    const auto pRebuilt = checkedCast<WzDbBlockReference>(pObject.get());
    WzDbObjectIteratorPtr it = pRebuilt->attributeIterator();
    ASSERT_FALSE(it->done());
    const WzDbObjectPtr pAttribute = it->entity(WzDb::kForRead, false);
    ASSERT_TRUE(checkedCast<WzDbAttribute>(pAttribute.get())->isMTextAttribute());
    EXPECT_EQ(scales(pAttribute.get())->size(), 2u);
    const auto* pMText =
        dynamic_cast<WzDbObject*>(static_cast<WzDbAttributeImpl*>(WzDbObjectImpl::getImpl(pAttribute.get()))->m_pMText.get());
    ASSERT_TRUE(pMText);
    const WzDbContextDataList* pBoxes = scales(pMText);
    ASSERT_TRUE(pBoxes);
    ASSERT_EQ(pBoxes->size(), 2u);
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const auto pBox = tryCast<WzDbMTextObjectContextData>(pBoxes->dataFor(scale(scaleNames[i]).get()).get());
        ASSERT_TRUE(pBox);
        EXPECT_TRUE(blockref_drawing_test::near(pBox->location(), boxes[i]));
    }
}

// An annotative block whose reference at (10, 0) has data at 1:1 (default)
// and 1:2, with a single-line attribute "A" and a multiline one "M", both at
// (11, 2): at 1:2 they stand at (12, 4).
class AttributeSaveTest : public BlockReferenceRecomposeTest
{
protected:
    void SetUp() override
    {
        BlockReferenceRecomposeTest::SetUp();
        setCurrentScale(u"1:1");
        const WzDbObjectId block = addBlock(u"AS", WzGePoint3d::kOrigin, true);
        const WzDbBlockReferencePtr p = newReference(block);
        p->setPosition(WzGePoint3d(10.0, 0.0, 0.0));
        for (const char16_t* tag : {u"A", u"M"})
        {
            const WzSmartPtr<WzDbAttribute> pAttribute = WzDbAttribute::createObject();
            pAttribute->setTag(WzString(tag));
            pAttribute->setPosition(WzGePoint3d(11.0, 2.0, 0.0));
            m_attributes.push_back(p->appendAttribute(pAttribute.get()));
            if (tag[0] == u'M')
                static_cast<WzDbAttributeImpl*>(WzDbObjectImpl::getImpl(pAttribute.get()))->m_pMText =
                    WzRxObjectPtr(WzDbText::createObject());
        }
        const auto pPE = checkedCast<WzDbObjectContextBlkRefPE>(queryObjectContextInterface(p.get()).get());
        ASSERT_EQ(pPE->addContext(p.get(), scale(u"1:1").get()), eOk);
        ASSERT_EQ(pPE->addContext(p.get(), scale(u"1:2").get()), eOk);
        m_reference = p->objectId();
        for (const WzDbObjectId& id : m_attributes)
        {
            const WzDbObjectPtr pAttribute = id.openOrThrow(WzDb::kForWrite);
            const auto pHalf = tryCast<WzDbTextObjectContextData>(scales(pAttribute.get())->dataFor(scale(u"1:2").get()).get());
            ASSERT_TRUE(pHalf);
            pHalf->setPosition(WzGePoint2d(12.0, 4.0));
        }
    }
    // The scales an attribute keeps, by name, and its stored position.
    std::vector<std::string> keptScales(const WzDbObjectId& id)
    {
        std::vector<std::string> names;
        const WzDbObjectPtr pObject = id.openOrThrow();
        if (const WzDbContextDataList* pList = scales(pObject.get()))
            for (std::size_t i = 0; i < pList->size(); ++i)
            {
                const WzDbObjectContextPtr pContext = pList->entry(i).m_pData->context();
                names.push_back(wztest::narrow(pContext->name()) + (pList->entry(i).m_pData->isDefault() ? "*" : ""));
            }
        return names;
    }
    static WzGePoint2d storedPosition(const WzDbObjectId& id)
    {
        const WzDbObjectPtr pObject = id.openOrThrow();
        return static_cast<WzDbTextImpl*>(WzDbObjectImpl::getImpl(pObject.get()))->m_position;
    }
    bool markedForRecompose(const WzDbObjectId& id)
    {
        const WzDbObjectPtr pObject = id.openOrThrow();
        return pObject->xData(WzString(u"AcadMAttdefInAnnoBlockDecomposition")) != nullptr &&
               m_pDb->impl()->m_recomposeIds.contains(id);
    }
    void save(int format, int version)
    {
        const WzDbObjectPtr pObject = m_reference.openOrThrow(WzDb::kForWrite);
        refRec(pObject.get())->decomposeForSave(pObject.get(), format, version);
    }
    WzDbObjectId m_reference;
    std::vector<WzDbObjectId> m_attributes;
};

TEST_F(AttributeSaveTest, AReferenceKeptInPlaceSavesItsAttributesAtTheCurrentScale)
{
    // Without save fidelity the reference stays; 1:2 is current.
    m_services.setSAVEFIDELITY(0);
    setCurrentScale(u"1:2");
    save(0, 27);
    ASSERT_TRUE(tryCast<WzDbBlockReference>(m_reference.openOrThrow().get()));
    for (const WzDbObjectId& id : m_attributes)
    {
        EXPECT_EQ(keptScales(id), std::vector<std::string>({"1:2*"}));
        EXPECT_TRUE(storedPosition(id).isEqualTo(WzGePoint2d(12.0, 4.0)));
        // What the file keeps: the storage holds the one scale as well.
        const WzDbObjectPtr pObject = id.openOrThrow();
        EXPECT_FALSE(pObject->extensionDictionary().isNull());
    }
    EXPECT_FALSE(markedForRecompose(m_attributes[0]));
    EXPECT_TRUE(markedForRecompose(m_attributes[1]));
}

TEST_F(AttributeSaveTest, PerScaleCopiesKeepTheirAttributesAtTheirOwnScale)
{
    // A reference marked annotative itself is put into a block of copies.
    {
        const WzDbObjectPtr pObject = m_reference.openOrThrow(WzDb::kForWrite);
        writeAnnotativeXData(pObject.get(), true);
    }
    save(0, 27);
    ASSERT_TRUE(m_reference.openOrThrow()->xData(WzString(u"AcadAnnotativeDecomposition")));
    // The id now shows the anonymous block of one copy per scale.
    const WzDbObjectPtr pObject = m_reference.openOrThrow();
    const auto pShown = checkedCast<WzDbBlockReference>(pObject.get());
    const WzDbObjectPtr pBlockObject = pShown->blockTableRecord().openOrThrow();
    const auto pBlock = checkedCast<WzDbBlockTableRecord>(pBlockObject.get());
    int copies = 0;
    for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
    {
        const auto pCopy = tryCast<WzDbBlockReference>(it->entity(WzDb::kForRead, false).get());
        ASSERT_TRUE(pCopy);
        ++copies;
        const std::string copyScale = wztest::narrow(scales(pCopy.get())->entry(0).m_pData->context()->name());
        const WzGePoint2d expected = copyScale == "1:2" ? WzGePoint2d(12.0, 4.0) : WzGePoint2d(11.0, 2.0);
        int attributes = 0;
        for (WzDbObjectIteratorPtr a = pCopy->attributeIterator(); !a->done(); a->step())
        {
            ++attributes;
            SCOPED_TRACE(copyScale);
            EXPECT_EQ(keptScales(a->objectId()), std::vector<std::string>({copyScale + "*"}));
            EXPECT_TRUE(storedPosition(a->objectId()).isEqualTo(expected));
        }
        EXPECT_EQ(attributes, 2);
    }
    EXPECT_EQ(copies, 2);
}

TEST_F(AttributeSaveTest, VersionsWithAnnotationScalesKeepEveryScale)
{
    m_services.setSAVEFIDELITY(0);
    // DWG of code 29 and later, and release 12 DXF, convert nothing here.
    for (const auto& [format, version] : {std::pair{0, 29}, std::pair{0, 33}, std::pair{1, 21}})
    {
        SCOPED_TRACE(version);
        save(format, version);
        for (const WzDbObjectId& id : m_attributes)
            EXPECT_EQ(keptScales(id), std::vector<std::string>({"1:1*", "1:2"}));
        EXPECT_FALSE(markedForRecompose(m_attributes[1]));
    }
}
} // namespace blockref_recompose_test
