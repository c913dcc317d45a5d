// Fills, plain traits storage and what the vectorizer holds of the stores
// and fills it is handed.

#include "VectorizerFixture.h"

#include "graphics/vectorizer/WzGiSubEntityTraitsForData.h"

namespace vect_test
{
TEST_F(VectorizerTest, FillsCloneAndRefuseStrangers)
{
    WzGiFillPtr pFill = WzRxObjectImpl<WzGiFill>::createObject();
    pFill->setDeviation(0.125);
    WzRxObjectPtr pClone = pFill->cloneObject();
    auto* pCopy = dynamic_cast<WzGiFill*>(pClone.get());
    ASSERT_NE(pCopy, nullptr);
    EXPECT_NE(pCopy, pFill.get());
    EXPECT_EQ(pCopy->deviation(), 0.125);
    pFill->setDeviation(2.0);
    EXPECT_EQ(pCopy->deviation(), 0.125);
    WzStaticRxObject<FakeLayer> stranger;
    try
    {
        pCopy->copyContentsFrom(&stranger);
        ADD_FAILURE();
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eNotApplicable);
    }

    // The vectorizer holds the fill it is handed until another replaces it.
    WzGiFill* pRaw = pFill.get();
    vect->setFill(pRaw);
    EXPECT_EQ(pRaw->referenceCount(), 2u);
    pFill = WzGiFillPtr();
    EXPECT_EQ(vect->fill(), pRaw);
    EXPECT_EQ(pRaw->deviation(), 2.0);
    vect->setFill(nullptr);
}

TEST_F(VectorizerTest, PlainTraitsStorageKeepsCopiesAndBits)
{
    WzGiSubEntityTraitsForData t;
    WzGiMapper m;
    m.m_vTiling = 4;
    t.setMapper(&m);
    m.m_vTiling = 9;
    ASSERT_NE(t.mapper(), nullptr);
    EXPECT_EQ(t.mapper()->m_vTiling, 4);
    WzGiFillPtr pFill = WzRxObjectImpl<WzGiFill>::createObject();
    pFill->setDeviation(0.5);
    t.setFill(pFill.get());
    ASSERT_NE(t.fill(), nullptr);
    EXPECT_NE(t.fill(), pFill.get());
    EXPECT_EQ(t.fill()->deviation(), 0.5);
    // Flag bits stand alone.
    t.setSelectionFlags(0xAB);
    t.setSelectionGeom(true);
    t.setSectionable(true);
    t.setSelectionGeom(false);
    EXPECT_EQ(t.data().m_flags, 0x2AB);
    t.setSelectionFlags(0x01);
    EXPECT_EQ(t.data().m_flags, 0x201);
    // Values are stored as given, by-block and by-layer ones included.
    t.setColor(0);
    EXPECT_EQ(t.trueColor().colorMethod(), WzCmEntityColor::kByBlock);
    t.setLineWeight(-2);
    EXPECT_EQ(t.lineWeight(), -2);
    EXPECT_THROW(t.setColor(300), WzError);
    // A whole record: its own copies again.
    WzGiSubEntityTraitsForData u;
    u.assign(t.data());
    EXPECT_NE(u.mapper(), t.mapper());
    EXPECT_EQ(u.mapper()->m_vTiling, 4);
    EXPECT_NE(u.fill(), t.fill());
    EXPECT_EQ(u.data().m_flags, 0x201);
}

TEST_F(VectorizerTest, ContentsOfABlockWriteTheirOwnStoresAndLeaveTheReferencesAlone)
{
    // The reference's mapper survives a content drawable setting another.
    WzGiMapper outerMapper;
    outerMapper.m_uTiling = 3;
    WzGiMapper innerMapper;
    innerMapper.m_uTiling = 7;
    int seenInner = 0, seenAfter = 0;
    FakeDrawable inner;
    inner.attributes = [&](WzGiSubEntityTraits& t) { t.setMapper(&innerMapper); };
    inner.draw = [&](WzGiWorldDraw& wd) { seenInner = wd.subEntityTraits().mapper()->m_uTiling; };
    FakeDrawable block;
    block.flags = 0x5;
    block.attributes = [&](WzGiSubEntityTraits& t) { t.setMapper(&outerMapper); };
    block.draw = [&](WzGiWorldDraw& wd) {
        wd.geometry().draw(&inner);
        seenAfter = wd.subEntityTraits().mapper()->m_uTiling;
    };
    vect->draw(&block);
    EXPECT_EQ(seenInner, 7);
    EXPECT_EQ(seenAfter, 3);
}
} // namespace vect_test
