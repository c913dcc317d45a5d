// Round-trip blocks of a hostile file: a boundary list naming the entity
// itself, many times over; a book colour whose name the colour dictionary
// holds as an object of another class; blocks repeated. The entity stays
// usable and finite.

#include "audit/NewDatabaseFixture.h"

#include <string>
#include <vector>

#include "database/curves/WzDbLine.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "runtime/values/WzCmEntityColor.h"
#include "runtime/values/WzResBuf.h"

namespace entity_round_trip_data_hostile_test
{
using wztest::narrow;

class EntityRoundTripDataHostileTest : public NewDatabaseFixture
{
protected:
    void SetUp() override
    {
        NewDatabaseFixture::SetUp();
        registerRegApp(m_pDb.get(), WzString(u"ACAD"));
    }
    WzDbObjectId addLine()
    {
        WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
        auto pSpace = checkedCast<WzDbBlockTableRecord>(m_pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite).get());
        return pSpace->appendEntity(pLine.get());
    }
    static void setAcad(WzDbObject* p, const std::vector<WzResBufPtr>& items)
    {
        WzResBufPtr pHead = WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
        WzResBuf* pTail = pHead.get();
        for (const WzResBufPtr& item : items)
        {
            pTail->setNextBuffer(item.get());
            pTail = item.get();
        }
        p->setXData(pHead.get());
    }
    static WzDbEntityImpl* impl(WzDbObject* p) { return static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(p)); }
    static WzResBufPtr text(const char16_t* s) { return WzResBuf::newStringBuffer(1000, WzString(s)); }
    static WzResBufPtr control(const char16_t* s) { return WzResBuf::newStringBuffer(1002, WzString(s)); }
    static WzResBufPtr handle(std::uint64_t h)
    {
        WzResBufPtr p = WzResBuf::newBuffer(1005);
        p->setHandleValue(h);
        return p;
    }
};

// The boundary list names the line itself, a hundred times: the line does not
// become its own reactor more than once, and changing it afterwards ends.
TEST_F(EntityRoundTripDataHostileTest, ABoundaryListNamingTheEntityItself)
{
    const WzDbObjectId id = addLine();
    {
        const WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
        std::vector<WzResBufPtr> items = {text(u"ASC_BOUNDS"), control(u"{")};
        for (int i = 0; i < 100; ++i) items.push_back(handle(id.handleRef().value()));
        items.push_back(control(u"}"));
        setAcad(p.get(), items);
        impl(p.get())->restoreRoundTripData(p.get(), 0, 15);
        EXPECT_LE(p->persistentReactors().length(), 1u);
        EXPECT_FALSE(p->xData(WzString(u"ACAD")));
    }
    {
        const WzSmartPtr<WzDbLine> pLine = checkedCast<WzDbLine>(id.openOrThrow(WzDb::kForWrite).get());
        pLine->setEndPoint(WzGePoint3d(4, 5, 6));
    }
    EXPECT_TRUE(checkedCast<WzDbLine>(id.openOrThrow().get())->endPoint().isEqualTo(WzGePoint3d(4, 5, 6)));
}

// The colour dictionary holds an xrecord under the book colour's name: the
// entity keeps its colour, gets no colour-book id of another class, and its
// colour with book still answers.
TEST_F(EntityRoundTripDataHostileTest, ABookColourNameHeldByAnObjectOfAnotherClass)
{
    const WzDbObjectId colours = m_pDb->colorDictionaryId(true);
    ASSERT_FALSE(colours.isNull());
    {
        WzSmartPtr<WzDbXrecord> pStranger = WzDbXrecord::createObject();
        checkedCast<WzDbDictionary>(colours.openOrThrow(WzDb::kForWrite).get())
            ->setAt(WzString(u"RAL$TEAL 1"), pStranger.get());
    }
    const std::uint32_t teal = (std::uint32_t(WzCmEntityColor::kByColor) << 24) | 0x108080u;
    const WzDbObjectId id = addLine();
    const WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
    WzCmEntityColor indexColour;
    indexColour.setColorIndex(30);
    impl(p.get())->m_entityColor = indexColour;
    setAcad(p.get(), {text(u"RTTcAl"), WzResBuf::newInt16Buffer(1070, std::int16_t(0xD200 | 30)),
                      WzResBuf::newInt32Buffer(1071, std::int32_t(teal)), text(u"RAL$TEAL 1")});
    impl(p.get())->restoreRoundTripData(p.get(), 0, 15);
    EXPECT_TRUE(impl(p.get())->m_colorBookColorId.isNull());
    EXPECT_FALSE(p->xData(WzString(u"ACAD")));
    EXPECT_EQ(impl(p.get())->m_entityColor.colorIndex(), 30);
    EXPECT_EQ(checkedCast<WzDbEntity>(p.get())->colorWithColorBook().colorIndex(), 30);
}
} // namespace entity_round_trip_data_hostile_test
