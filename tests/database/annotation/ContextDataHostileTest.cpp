// Per-scale data read from damaged DWG records: a record cut short anywhere
// after its base fields is refused with 83 "Object improperly read", and
// counts far beyond the record (vertices, loops, edges, heights, pattern
// lines) end in the same error instead of growing without bound.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PerClassDataFixture.h"
#include "database/annotation/WzDbDimensionObjectContextData.h"
#include "database/annotation/WzDbFcfObjectContextData.h"
#include "database/annotation/WzDbHatchContextData.h"
#include "database/annotation/WzDbLeaderObjectContextData.h"
#include "database/annotation/WzDbMTextObjectContextData.h"
#include "database/text/WzDbText.h"

namespace context_data_hostile_test
{
using common_data_test::KindDwgFiler;
using wztest::thrownCode;

class ContextDataHostileTest : public per_class_data_test::PerClassDataTest
{
protected:
    // The bytes of the data's record and where its base fields end.
    WzUInt8Array recordOf(const WzDbObjectContextData* p, std::int64_t& baseBits)
    {
        WzUInt8Array bytes;
        KindDwgFiler w(WzDbFiler::UndoFiler, 33, m_pDb.get());
        w.openWrite(bytes);
        p->WzDbObjectContextData::writeDwgFields(&w);
        w.writeHardPointerId(p->scaleId());
        baseBits = w.tell();
        w.closeWrite();
        bytes.setLogicalLength(0);
        KindDwgFiler all(WzDbFiler::UndoFiler, 33, m_pDb.get());
        all.openWrite(bytes);
        p->writeDwgFields(&all);
        all.closeWrite();
        return bytes;
    }
    WzResult readCut(const WzDbObjectContextData* p, const WzUInt8Array& bytes, std::uint32_t keep)
    {
        WzUInt8Array cut = bytes;
        cut.setLogicalLength(keep);
        KindDwgFiler r(WzDbFiler::UndoFiler, 33, m_pDb.get());
        r.openRead(cut);
        const WzDbObjectPtr pBack = checkedCast<WzDbObject>(p->dynamicClass()->createObject().get());
        return thrownCode([&] { pBack->readDwgFields(&r); });
    }
    // A record of the base fields followed by what tail writes.
    template <class F>
    WzResult readWithTail(const WzDbAnnotScaleObjectContextData* p, F&& tail)
    {
        WzUInt8Array bytes;
        KindDwgFiler w(WzDbFiler::UndoFiler, 33, m_pDb.get());
        w.openWrite(bytes);
        p->WzDbAnnotScaleObjectContextData::writeDwgFields(&w);
        tail(w);
        w.closeWrite();
        KindDwgFiler r(WzDbFiler::UndoFiler, 33, m_pDb.get());
        r.openRead(bytes);
        const WzDbObjectPtr pBack = checkedCast<WzDbObject>(p->dynamicClass()->createObject().get());
        return thrownCode([&] { pBack->readDwgFields(&r); });
    }
};

TEST_F(ContextDataHostileTest, RecordsCutShortAreRefused)
{
    const WzDbMTextObjectContextDataPtr pMText = WzDbMTextObjectContextData::createInstance();
    pMText->setColumnType(2);
    pMText->setColumnCount(3);
    const WzDbLeaderObjectContextDataPtr pLeader = WzDbLeaderObjectContextData::createInstance();
    for (int i = 0; i < 4; ++i) pLeader->appendVertex(WzGePoint3d(i, 0.5 * i, 0.0));
    const WzDbHatchScaleContextDataPtr pHatch = WzDbHatchScaleContextData::createInstance();
    WzDbHatchLoop loop;
    loop.m_loopType = 2;
    loop.m_hasGeometry = true;
    for (int i = 0; i < 3; ++i) loop.m_vertices.append(WzGePoint2d(i, 1.0));
    static_cast<WzDbHatchScaleContextDataImpl*>(WzDbObjectImpl::getImpl(pHatch.get()))->m_loops = {loop, loop};
    const WzDbFcfObjectContextDataPtr pFrame = WzDbFcfObjectContextData::createInstance();
    pFrame->setLocation(WzGePoint3d(1.5, -2.25, 3.125));
    pFrame->setDirection(WzGeVector3d(0.6, 0.8, 0.0));
    const WzDbRadialDimensionLargeObjectContextDataPtr pJog = WzDbRadialDimensionLargeObjectContextData::createInstance();
    pJog->setJogPoint(WzGePoint3d(0.25, 7.5, -1.0));
    pJog->setTextLocation(WzGePoint2d(3.0, 4.0));
    const WzDbObjectContextDataPtr cases[] = {
        WzDbObjectContextDataPtr(pMText.get()),
        WzDbObjectContextDataPtr(WzDbMTextAttributeObjectContextData::createInstance().get()),
        WzDbObjectContextDataPtr(pLeader.get()),
        WzDbObjectContextDataPtr(pFrame.get()),
        WzDbObjectContextDataPtr(pHatch.get()),
        WzDbObjectContextDataPtr(WzDbHatchViewContextData::createInstance().get()),
        WzDbObjectContextDataPtr(pJog.get()),
    };
    for (const WzDbObjectContextDataPtr& p : cases)
    {
        SCOPED_TRACE(wztest::narrow(p->dynamicClass()->className()));
        p->setContext(scale(u"1:2").get());
        std::int64_t baseBits = 0;
        const WzUInt8Array bytes = recordOf(p.get(), baseBits);
        // The whole record reads; every cut after the base fields is refused.
        EXPECT_EQ(readCut(p.get(), bytes, bytes.length()), eOk);
        const std::uint32_t firstCut = std::uint32_t(baseBits / 8) + 1;
        ASSERT_LT(firstCut, bytes.length());
        for (std::uint32_t keep = firstCut; keep + 1 < bytes.length(); ++keep)
            EXPECT_EQ(readCut(p.get(), bytes, keep), eObjectImproperlyRead) << keep << " of " << bytes.length();
    }
}

TEST_F(ContextDataHostileTest, CountsBeyondTheRecordEndInAnError)
{
    // Leader: 32767 vertices announced, none there.
    EXPECT_EQ(readWithTail(WzDbLeaderObjectContextData::createInstance().get(),
                           [](KindDwgFiler& w) { w.writeInt16(0x7FFF); }),
              eObjectImproperlyRead);
    // Hatch: no pattern lines, scale and direction, then 2^31 - 1 loops
    // announced, one there.
    EXPECT_EQ(readWithTail(WzDbHatchScaleContextData::createInstance().get(),
                           [](KindDwgFiler& w) {
                               w.writeInt16(0);
                               w.writeDouble(1.0);
                               w.writeVector3d(WzGeVector3d::kXAxis);
                               w.writeInt32(0x7FFFFFFF);
                               w.writeInt32(1);
                               w.writeInt32(0x7FFFFFFF);
                           }),
              eObjectImproperlyRead);
    // Multiline text: dynamic columns, a count word whose low 16 bits say
    // 32767, no heights there.
    EXPECT_EQ(readWithTail(WzDbMTextObjectContextData::createInstance().get(),
                           [](KindDwgFiler& w) {
                               w.writeInt32(5);
                               w.writeVector3d(WzGeVector3d::kXAxis);
                               w.writePoint3d(WzGePoint3d::kOrigin);
                               for (int i = 0; i < 4; ++i) w.writeDouble(2.0);
                               w.writeInt32(2);
                               w.writeInt32(0x7FFF7FFF);
                               w.writeDouble(3.0);
                               w.writeDouble(0.5);
                               w.writeBool(false);
                               w.writeBool(false);
                           }),
              eObjectImproperlyRead);
}

TEST_F(ContextDataHostileTest, StoredDataOfAnotherKindStayOutOfTheSet)
{
    // A drawing may store, beside a text's own data, data of another kind
    // for another scale: read back, the text keeps only its own and its
    // accessors work at that scale with its own properties.
    setCurrentScale(u"1:1");
    const WzDbTextPtr p = newText();
    p->setHeight(2.0);
    p->setPosition(WzGePoint3d(1.0, 2.0, 0.0));
    writeAnnotativeXData(p.get(), true);
    addScaleData(p.get(), u"1:1", true);
    WzDbContextDataSet* pSet = wzContextDataSet(p.get());
    ASSERT_EQ(pSet->writeToExtensionDictionary(p.get()), eOk);
    const WzString collection(kWzAnnotationScalesCollection);
    WzDbObjectId foreign;
    {
        const WzDbMTextObjectContextDataPtr pForeign = WzDbMTextObjectContextData::createInstance();
        pForeign->setContext(scale(u"1:2").get());
        const WzDbDictionaryPtr pStored =
            checkedCast<WzDbDictionary>(pSet->findCollection(collection)->dictionaryId().openOrThrow(WzDb::kForWrite).get());
        foreign = pStored->setAt(WzString(u"*"), pForeign.get());
    }
    pSet->readFromExtensionDictionary(p.get());
    const WzDbContextDataList* pList = pSet->findCollection(collection);
    ASSERT_TRUE(pList);
    EXPECT_EQ(pList->size(), 1u);
    for (std::size_t i = 0; i < pList->size(); ++i)
        EXPECT_TRUE(tryCast<WzDbTextObjectContextData>(pList->entry(i).m_pData.get()));

    setCurrentScale(u"1:2");
    EXPECT_EQ(thrownCode([&] {
                  EXPECT_TRUE(p->position().isEqualTo(WzGePoint3d(1.0, 2.0, 0.0)));
                  EXPECT_EQ(p->height(), 2.0);
              }),
              eOk);
    // Written again, the set leaves what it never held where it was.
    ASSERT_EQ(pSet->writeToExtensionDictionary(p.get()), eOk);
    EXPECT_FALSE(foreign.isErased());
}
} // namespace context_data_hostile_test
