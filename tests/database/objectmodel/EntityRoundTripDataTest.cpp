// The entity properties older releases keep in "ACAD" extended data, put
// back after a load: hand-made blocks on a line (well-formed, short, out of
// range, colour changed since) and the R14 example drawing against its 2000
// twin.

#include "fileio/DwgLoadFixture.h"

#include <functional>
#include <map>

#include "database/curves/WzDbLine.h"
#include "database/entities/WzDbEntity.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objectmodel/WzStubBTree.h"
#include "database/objects/WzDbColor.h"
#include "database/objects/WzDbDictionary.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "runtime/values/WzCmEntityColor.h"
#include "runtime/values/WzResBuf.h"

namespace entity_round_trip_data_test
{
using wztest::narrow;

class EntityRoundTripDataTest : public DwgLoadFixture
{
protected:
    void SetUp() override
    {
        DwgLoadFixture::SetUp();
        m_pDb = WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(m_services.createDatabase(true).get()));
        ASSERT_TRUE(m_pDb);
        m_pDb->createDefaultObjects(0);
    }
    void TearDown() override
    {
        m_pDb.release();
        DwgLoadFixture::TearDown();
    }

    // A line with the "ACAD" items given after the application name.
    WzSmartPtr<WzDbLine> lineWith(const std::vector<WzResBufPtr>& items)
    {
        WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
        auto pSpace = checkedCast<WzDbBlockTableRecord>(m_pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite).get());
        pSpace->appendEntity(pLine.get());
        registerRegApp(m_pDb.get(), WzString(u"ACAD"));
        WzResBufPtr pHead = WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
        WzResBuf* pTail = pHead.get();
        for (const WzResBufPtr& p : items)
        {
            pTail->setNextBuffer(p.get());
            pTail = p.get();
        }
        pLine->setXData(pHead.get());
        return pLine;
    }
    static WzDbEntityImpl* impl(WzDbObject* p) { return static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(p)); }
    static void restore(WzDbObject* p) { impl(p)->restoreRoundTripData(p, 0, 15); }
    // The "ACAD" items left, as "code:text" ("code" alone for non-text).
    static std::vector<std::string> left(WzDbObject* p)
    {
        std::vector<std::string> out;
        for (WzResBufPtr r = p->xData(WzString(u"ACAD")); r; r = r->next())
        {
            if (r->typeCode() == 1001) continue;
            out.push_back(r->typeCode() == 1000 ? "1000:" + narrow(r->stringValue()) : std::to_string(r->typeCode()));
        }
        return out;
    }

    WzDbDatabasePtr m_pDb;
};

WzResBufPtr text(const char16_t* s) { return WzResBuf::newStringBuffer(1000, WzString(s)); }
WzResBufPtr int16(int code, int v) { return WzResBuf::newInt16Buffer(code, std::int16_t(v)); }
WzResBufPtr control(const char16_t* s) { return WzResBuf::newStringBuffer(1002, WzString(s)); }
WzResBufPtr handle(std::uint64_t h)
{
    WzResBufPtr p = WzResBuf::newBuffer(1005);
    p->setHandleValue(h);
    return p;
}

TEST_F(EntityRoundTripDataTest, LineweightBlocks)
{
    struct Case
    {
        const char* what;
        std::vector<WzResBufPtr> items;
        int lineweight;  // after the restore; -1 by layer as made
        std::vector<std::string> left;
    };
    const Case cases[] = {
        // Index 7 is 0.25 mm; the block goes and with it the whole group.
        {"alone", {text(u"RTLwPs"), int16(1070, 135)}, 25, {}},
        {"before other items", {text(u"RTLwPs"), int16(1070, 128 + 11), text(u"KEEP")}, 50, {"1000:KEEP"}},
        {"after other items", {text(u"KEEP"), int16(1070, 3), text(u"RTLwPs"), int16(1070, 128)}, 0,
         {"1000:KEEP", "1070"}},
        // Malformed: dropped, the rest kept, the lineweight as read.
        {"no value", {text(u"RTLwPs"), text(u"KEEP")}, -1, {"1000:KEEP"}},
        {"index past the table", {text(u"RTLwPs"), int16(1070, 128 + 32)}, -1, {"1070"}},
        {"index below the table", {text(u"RTLwPs"), int16(1070, 5)}, -1, {"1070"}},
        // Not a marker unless the text is exact.
        {"other case", {text(u"rtlwps"), int16(1070, 135)}, -1, {"1000:rtlwps", "1070"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WzSmartPtr<WzDbLine> pLine = lineWith(c.items);
        restore(pLine.get());
        EXPECT_EQ(pLine->lineWeight(), c.lineweight);
        EXPECT_EQ(left(pLine.get()), c.left);
    }
}

TEST_F(EntityRoundTripDataTest, TrueColourOnlyWhileTheIndexIsTheSaved)
{
    const std::uint32_t orange = (std::uint32_t(WzCmEntityColor::kByColor) << 24) | 0xFF8000u;
    for (int currentIndex : {30, 5})
    {
        SCOPED_TRACE(currentIndex);
        WzSmartPtr<WzDbLine> pLine = lineWith({text(u"RTTcAl"), int16(1070, 0x9200 | 30),
                                               WzResBuf::newInt32Buffer(1071, std::int32_t(orange)),
                                               text(u"$$NoName$$"), text(u"KEEP")});
        WzCmEntityColor indexColour;
        indexColour.setColorIndex(std::uint16_t(currentIndex));
        impl(pLine.get())->m_entityColor = indexColour;
        restore(pLine.get());
        const WzCmEntityColor after = impl(pLine.get())->m_entityColor;
        if (currentIndex == 30)
        {
            EXPECT_EQ(after.colorMethod(), WzCmEntityColor::kByColor);
            EXPECT_EQ(after.color(), orange);
        }
        else
        {
            EXPECT_EQ(after.colorIndex(), 5);
        }
        // Read or not, the block (with its name) is gone.
        EXPECT_EQ(left(pLine.get()), std::vector<std::string>{"1000:KEEP"});
    }
    // Without its 1071 the block is malformed and only the marker goes.
    WzSmartPtr<WzDbLine> pLine = lineWith({text(u"RTTcAl"), int16(1070, 0x9200 | 30)});
    restore(pLine.get());
    EXPECT_EQ(left(pLine.get()), std::vector<std::string>{"1070"});
}

TEST_F(EntityRoundTripDataTest, BookColoursReferToTheirColourObject)
{
    const std::uint32_t teal = (std::uint32_t(WzCmEntityColor::kByColor) << 24) | 0x108080u;
    // The entity's colour as read (an index); the block names a book colour.
    auto lineWithBookColour = [&](const char16_t* name, int index) {
        WzSmartPtr<WzDbLine> pLine = lineWith({text(u"RTTcAl"), int16(1070, 0xD200 | 30),
                                               WzResBuf::newInt32Buffer(1071, std::int32_t(teal)), text(name)});
        WzCmEntityColor indexColour;
        indexColour.setColorIndex(std::uint16_t(index));
        impl(pLine.get())->m_entityColor = indexColour;
        restore(pLine.get());
        return pLine;
    };
    const auto colourObject = [&](const WzDbObjectId& id) {
        return checkedCast<WzDbColor>(id.openOrThrow(WzDb::kForRead).get());
    };
    const WzSmartPtr<WzDbLine> pFirst = lineWithBookColour(u"RAL$TEAL 1", 30);
    const WzDbObjectId bookId = impl(pFirst.get())->m_colorBookColorId;
    ASSERT_FALSE(bookId.isNull());
    EXPECT_EQ(narrow(colourObject(bookId)->cmColor().bookName()), "RAL");
    EXPECT_EQ(narrow(colourObject(bookId)->cmColor().colorName()), "TEAL 1");
    EXPECT_EQ(colourObject(bookId)->cmColor().color(), teal);
    // The entity keeps its colour; the block is gone.
    EXPECT_EQ(impl(pFirst.get())->m_entityColor.colorIndex(), 30);
    EXPECT_TRUE(left(pFirst.get()).empty());
    // The colour dictionary holds it under the full name: a second entity
    // finds the same object.
    const auto colours = [&] {
        return checkedCast<WzDbDictionary>(m_pDb->colorDictionaryId(false).openOrThrow(WzDb::kForRead).get());
    };
    EXPECT_EQ(colours()->getAt(WzString(u"RAL$TEAL 1")), bookId);
    EXPECT_EQ(impl(lineWithBookColour(u"RAL$TEAL 1", 30).get())->m_colorBookColorId, bookId);
    // "UNNAMED" is no book.
    const WzDbObjectId unnamed = impl(lineWithBookColour(u"UNNAMED$MINE", 30).get())->m_colorBookColorId;
    ASSERT_FALSE(unnamed.isNull());
    EXPECT_TRUE(colourObject(unnamed)->cmColor().bookName().isEmpty());
    EXPECT_EQ(narrow(colourObject(unnamed)->cmColor().colorName()), "MINE");
    // No colour name: no object; another index since: nothing applied.
    EXPECT_TRUE(impl(lineWithBookColour(u"RAL$", 30).get())->m_colorBookColorId.isNull());
    EXPECT_TRUE(impl(lineWithBookColour(u"RAL$OTHER", 5).get())->m_colorBookColorId.isNull());
    EXPECT_FALSE(colours()->has(WzString(u"RAL$OTHER")));
}

TEST_F(EntityRoundTripDataTest, MaterialShadowsAndBoundaryReactors)
{
    const WzDbObjectId layer = m_pDb->layerZeroId();
    const std::uint64_t h = layer.handleRef().value();
    const WzDbObjectId linetype = m_pDb->byLayerLinetypeId();
    const std::uint64_t h2 = linetype.handleRef().value();
    // Written as RTMaterial then RTShadowFlags: each new block stands first.
    WzSmartPtr<WzDbLine> pLine = lineWith({text(u"RTShadowFlags"), int16(1070, 2), text(u"RTMaterial"), handle(h),
                                           text(u"ASC_BOUNDS"), control(u"{"), handle(h), handle(h2), handle(0xFFFFF0),
                                           control(u"}")});
    restore(pLine.get());
    EXPECT_EQ(impl(pLine.get())->m_materialId, layer);
    EXPECT_EQ(impl(pLine.get())->m_entityFlags & 0x3, 2);
    // The handle that names nothing adds no reactor.
    EXPECT_EQ(pLine->persistentReactors().length(), 2u);
    EXPECT_TRUE(pLine->hasPersistentReactor(layer));
    EXPECT_TRUE(pLine->hasPersistentReactor(linetype));
    EXPECT_TRUE(left(pLine.get()).empty());

    // Beside a hatch's own data the boundary block is not the entity's.
    WzSmartPtr<WzDbLine> pHatchLike =
        lineWith({text(u"HATCH"), text(u"ASC_BOUNDS"), control(u"{"), handle(h), control(u"}")});
    restore(pHatchLike.get());
    EXPECT_EQ(pHatchLike->persistentReactors().length(), 0u);
    EXPECT_EQ(left(pHatchLike.get()).size(), 5u);
    // Without its closing bracket only the marker goes.
    WzSmartPtr<WzDbLine> pOpen = lineWith({text(u"ASC_BOUNDS"), control(u"{"), handle(h)});
    restore(pOpen.get());
    EXPECT_EQ(pOpen->persistentReactors().length(), 0u);
    EXPECT_EQ(left(pOpen.get()), (std::vector<std::string>{"1002", "1005"}));
}

// The R14 example keeps the lineweights of its entities as round-trip data;
// loaded, each entity has the lineweight the 2000 drawing of the same
// handle has (58 of them other than ByLayer), and no round-trip marker is
// left.
TEST_F(DwgLoadFixture, TheR14ExampleKeepsTheLineweightsOfIts2000Twin)
{
    WzDbDatabasePtr pOld = read(testdata() + "/drawings/example_r14.dwg");
    WzDbDatabasePtr pNew = read(testdata() + "/drawings/example_2000.dwg");
    ASSERT_TRUE(pOld);
    ASSERT_TRUE(pNew);
    auto entities = [](WzDbDatabase* pDb) {
        std::map<std::uint64_t, WzDbObjectPtr> out;
        WzStubBTree::Iterator it;
        for (it.start(*pDb->impl()->m_pHandleTree); !it.done(); it.step())
        {
            WzDbObjectPtr p = WzDbObjectId(it.current()).open(WzDb::kForRead);
            if (dynamic_cast<WzDbEntity*>(p.get())) out.emplace(it.current()->handle().value(), p);
        }
        return out;
    };
    const auto oldEntities = entities(pOld.get());
    const auto newEntities = entities(pNew.get());
    std::size_t compared = 0, weighted = 0;
    for (const auto& [h, pEntity] : oldEntities)
    {
        SCOPED_TRACE(h);
        for (WzResBufPtr r = pEntity->xData(WzString(u"ACAD")); r; r = r->next())
        {
            if (r->typeCode() != 1000) continue;
            EXPECT_NE(narrow(r->stringValue()), "RTLwPs");
        }
        const auto twin = newEntities.find(h);
        if (twin == newEntities.end() || twin->second->dynamicClass() != pEntity->dynamicClass()) continue;
        const int weight = static_cast<WzDbEntity*>(pEntity.get())->lineWeight();
        EXPECT_EQ(weight, static_cast<WzDbEntity*>(twin->second.get())->lineWeight());
        ++compared;
        // Round-trip blocks are written for every weight but ByLayer.
        if (weight != -1) ++weighted;
    }
    EXPECT_GT(compared, 100u);
    EXPECT_GE(weighted, 50u);
}
} // namespace entity_round_trip_data_test
