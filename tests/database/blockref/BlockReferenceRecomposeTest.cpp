// Annotative objects that a save for an older version split into per-scale
// copies behind a block reference come back together after a read: the copy
// of each scale becomes that scale's data, the layer the scale layers came
// from is restored and the rebuilt object takes the reference's identity.

#include <gtest/gtest.h>

#include "BlockRefDrawingFixture.h"
#include "database/annotation/WzDbAnnotativeObjectPE.h"
#include "database/annotation/WzDbTextObjectContextData.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/text/WzDbText.h"
#include "database/text/WzDbTextImpl.h"
#include "runtime/WzResBuf.h"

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
} // namespace blockref_recompose_test
