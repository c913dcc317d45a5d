// Entities recorded as proxy graphics: the block's head, records of
// primitives and of the traits that changed before them, the older form
// without transform records, and the DXF groups of a class other programs
// may not know.

#include "audit/NewDatabaseFixture.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "database/curves/WzDbLine.h"
#include "database/entities/WzGrDataSaver.h"
#include "database/proxies/WzGrDataDrawer.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "gi/WzGiDummyDraw.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/values/WzResBuf.h"

namespace proxy_graphics_test
{
// An entity that draws what it is told to.
class ScriptedEntity : public WzDbEntity
{
public:
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        // Calling an empty std::function throws, so an entity with no script is tested for here
        // and draws nothing.
        if (m_draw) m_draw(pWd->geometry());
        return true;
    }
    // Runs again on each drawing, so one script can be recorded at two versions; locals captured
    // by reference must outlive those drawings.
    std::function<void(WzGiWorldGeometry&)> m_draw;
};

// One record read back: opcode, size and the data after the head.
struct Record
{
    std::int32_t opcode;
    std::uint32_t size;
    std::vector<std::uint8_t> data;
};

// Builds the value from its lowest byte up, whatever the host's byte order. Each byte is widened
// to unsigned first, since 0x80 or more shifted by 24 would not fit a signed int: 05 00 00 C3
// gives 0xC3000005. Needs four readable bytes at p.
std::int32_t int32At(const std::uint8_t* p)
{
    return std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                        std::uint32_t(p[3]) << 24);
}

// Offsets count from the end of the record's 8-byte head. If fewer than eight bytes remain there,
// data.at throws and the test fails instead of reading past the vector. memcpy moves the bits
// because a pointer cast would break the aliasing rules.
double doubleAt(const std::vector<std::uint8_t>& data, std::size_t at)
{
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= std::uint64_t(data.at(at + std::size_t(i))) << (8 * i);
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The records of a block, checking its head against them.
std::vector<Record> recordsOf(const WzArray<std::uint8_t>& block)
{
    std::vector<Record> out;
    EXPECT_GE(block.length(), 8u);
    // EXPECT_GE only reports, and ASSERT macros do not work in a function that returns a value, so
    // this exit keeps the head from being read out of a shorter block.
    if (block.length() < 8) return out;
    const std::uint8_t* p = block.asArrayPtr();
    // The head is two words: the length of the whole block, head included, and the number of
    // records, compared after the walk.
    EXPECT_EQ(std::uint32_t(int32At(p)), block.length());
    std::uint32_t at = 8;
    while (at + 8 <= block.length())
    {
        const std::uint32_t size = std::uint32_t(int32At(p + at));
        // A size includes the record's own head. Anything below 8 would give a reversed data
        // range, and zero would keep the loop from advancing; a size reaching past the block would
        // be read out of bounds.
        if (size < 8 || at + size > block.length())
        {
            ADD_FAILURE() << "record size " << size << " at " << at;
            break;
        }
        out.push_back({int32At(p + at + 4), size, std::vector<std::uint8_t>(p + at + 8, p + at + size)});
        at += size;
    }
    // Also fails when one to seven bytes are left over, too few for the loop to take as a record.
    EXPECT_EQ(at, block.length());
    EXPECT_EQ(std::size_t(int32At(p + 4)), out.size());
    return out;
}

std::vector<std::int32_t> opcodesOf(const std::vector<Record>& records)
{
    std::vector<std::int32_t> out;
    for (const Record& r : records) out.push_back(r.opcode);
    return out;
}

class ProxyGraphicsTest : public NewDatabaseFixture
{
protected:
    WzSmartPtr<ScriptedEntity> entity()
    {
        // The entity joins model space before a test sets it up, so it belongs to m_pDb when its
        // graphics are made.
        WzSmartPtr<ScriptedEntity> p(new ScriptedEntity(), kWzAttach);
        const WzDbObjectPtr pSpace = m_pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        checkedCast<WzDbBlockTableRecord>(pSpace.get())->appendEntity(p.get());
        return p;
    }
    static WzArray<std::uint8_t> graphicsOf(WzDbEntity* p, int version)
    {
        WzArray<std::uint8_t> out;
        static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(p))->makeProxyGraphics(p, out, version);
        return out;
    }
};

TEST_F(ProxyGraphicsTest, AnEntityThatDrawsNothingGivesTheEmptyHead)
{
    const WzSmartPtr<ScriptedEntity> p = entity();
    p->setColorIndex(5);  // traits alone are no records
    const WzArray<std::uint8_t> block = graphicsOf(p.get(), 33);
    ASSERT_EQ(block.length(), 8u);
    const std::vector<std::uint8_t> bytes(block.asArrayPtr(), block.asArrayPtr() + 8);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{8, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ProxyGraphicsTest, TraitsAreRecordedOnceBeforeTheFirstPrimitive)
{
    const WzSmartPtr<ScriptedEntity> p = entity();
    p->setColorIndex(5);
    p->setLinetypeScale(2.5);
    p->m_draw = [](WzGiWorldGeometry& g) {
        g.circle(WzGePoint3d(1, 2, 3), 4.0, WzGeVector3d::kZAxis);
        g.xline(WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 0));
    };
    const std::vector<Record> records = recordsOf(graphicsOf(p.get(), 33));
    // At least one trait and the two primitives; with fewer than two records the unsigned size() -
    // 2 below would wrap round.
    ASSERT_GE(records.size(), 3u);
    // Traits, then the circle (64 bytes) and the xline (56) with no traits between.
    EXPECT_EQ(records[records.size() - 2].opcode, WzGrDataSaver::kCircle);
    EXPECT_EQ(records[records.size() - 2].size, 64u);
    EXPECT_EQ(records.back().opcode, WzGrDataSaver::kXline);
    EXPECT_EQ(records.back().size, 56u);
    bool colour = false, scale = false, layer = false;
    for (std::size_t i = 0; i + 2 < records.size(); ++i)
    {
        const Record& r = records[i];
        // A 4-byte value makes a 12-byte record, with the colour index 5 in its low byte. If a
        // kind of trait occurs more than once, the last one decides its flag.
        if (r.opcode == WzGrDataSaver::kTrueColor)
            colour = std::uint32_t(int32At(r.data.data())) == 0xC3000005u && r.size == 12;
        if (r.opcode == WzGrDataSaver::kLinetypeScale) scale = doubleAt(r.data, 0) == 2.5 && r.size == 16;
        if (r.opcode == WzGrDataSaver::kLayer) layer = int32At(r.data.data()) == 0;  // layer "0" comes first
    }
    EXPECT_TRUE(colour && scale && layer);
    const Record& circle = records[records.size() - 2];
    // Centre in bytes 0 to 23, radius at 24, normal from 32 to 55, which puts its z at 48.
    EXPECT_DOUBLE_EQ(doubleAt(circle.data, 0), 1.0);
    EXPECT_DOUBLE_EQ(doubleAt(circle.data, 24), 4.0);
    EXPECT_DOUBLE_EQ(doubleAt(circle.data, 48), 1.0);  // normal z
}

TEST_F(ProxyGraphicsTest, OlderVersionsApplyModelTransformsInsteadOfRecordingThem)
{
    const WzSmartPtr<ScriptedEntity> p = entity();
    const WzGeMatrix3d shift = WzGeMatrix3d::translation(WzGeVector3d(10.0, 0.0, 0.0));
    p->m_draw = [&](WzGiWorldGeometry& g) {
        g.pushModelTransform(shift);
        g.circle(WzGePoint3d(1, 2, 3), 4.0, WzGeVector3d::kZAxis);
        g.popModelTransform();
        const WzGePoint3d points[2] = {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0)};
        g.polyline(2, points, &WzGeVector3d::kZAxis);
    };
    // Version code 23: the push and pop are records, the circle as drawn.
    std::vector<Record> records = recordsOf(graphicsOf(p.get(), 23));
    std::vector<std::int32_t> shapes;
    // Trait records may stand between the shapes and are left out. kPolyline is let through so
    // that a polyline written without its normal is named in the failure.
    for (const Record& r : records)
        if (r.opcode == WzGrDataSaver::kPushModelTransform || r.opcode == WzGrDataSaver::kPopModelTransform ||
            r.opcode == WzGrDataSaver::kCircle || r.opcode == WzGrDataSaver::kPolylineWithNormal ||
            r.opcode == WzGrDataSaver::kPolyline)
            shapes.push_back(r.opcode);
    EXPECT_EQ(shapes, (std::vector<std::int32_t>{WzGrDataSaver::kPushModelTransform, WzGrDataSaver::kCircle,
                                                 WzGrDataSaver::kPopModelTransform,
                                                 WzGrDataSaver::kPolylineWithNormal}));
    for (const Record& r : records)
    {
        if (r.opcode == WzGrDataSaver::kPushModelTransform)
        {
            // The head and the sixteen doubles of the matrix: 8 + 128.
            EXPECT_EQ(r.size, 136u);
        }
        if (r.opcode == WzGrDataSaver::kCircle)
        {
            EXPECT_DOUBLE_EQ(doubleAt(r.data, 0), 1.0);
        }
        if (r.opcode == WzGrDataSaver::kPolylineWithNormal)
        {
            // 36 is the head (8), the point count (4) and the normal (24); two points of 24 bytes
            // add 48, 84 in all.
            EXPECT_EQ(r.size, 36u + 48u);
        }
    }

    // Version code 21: no transform records, the circle moved; no normal.
    records = recordsOf(graphicsOf(p.get(), 21));
    shapes.clear();
    for (const Record& r : records)
    {
        EXPECT_NE(r.opcode, WzGrDataSaver::kPushModelTransform);
        EXPECT_NE(r.opcode, WzGrDataSaver::kPopModelTransform);
        if (r.opcode == WzGrDataSaver::kCircle)
        {
            // The centre's x of 1 plus the shift of 10; a translation leaves the radius at 4.
            EXPECT_DOUBLE_EQ(doubleAt(r.data, 0), 11.0);
            EXPECT_DOUBLE_EQ(doubleAt(r.data, 24), 4.0);
        }
        if (r.opcode == WzGrDataSaver::kPolyline)
        {
            // Without the normal the record is 24 bytes shorter. Data offset 28 below skips the
            // count and the first point, so it is the second point's x.
            EXPECT_EQ(r.size, 12u + 48u);
            EXPECT_DOUBLE_EQ(doubleAt(r.data, 4 + 24), 1.0);  // not moved: popped before
        }
        shapes.push_back(r.opcode);
    }
    EXPECT_EQ(shapes.back(), WzGrDataSaver::kPolyline);
}

TEST_F(ProxyGraphicsTest, TextIsEightBitBeforeVersion26AndWideAfter)
{
    const WzSmartPtr<ScriptedEntity> p = entity();
    p->m_draw = [](WzGiWorldGeometry& g) {
        g.text(WzGePoint3d(0, 0, 0), WzGeVector3d::kZAxis, WzGeVector3d::kXAxis, 2.0, 1.0, 0.0, WzString(u"AB"));
    };
    struct Case
    {
        int version;
        std::int32_t opcode;
        std::uint32_t size;  // 104 bytes before the string, terminated, whole words
    };
    // "AB" and its terminator take 3 bytes, rounded up to 4: 104 + 4 = 108. In the wide form they
    // take 6, rounded up to 8: 112.
    for (const Case& c : {Case{25, WzGrDataSaver::kText, 108}, Case{26, WzGrDataSaver::kWideText, 112}})
    {
        const std::vector<Record> records = recordsOf(graphicsOf(p.get(), c.version));
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records.back().opcode, c.opcode) << c.version;
        EXPECT_EQ(records.back().size, c.size) << c.version;
        // Offset 96 is byte 104 of the record. Wide characters are stored low byte first, so the
        // same check holds for both forms.
        EXPECT_EQ(records.back().data.at(96), 'A');
        EXPECT_DOUBLE_EQ(doubleAt(records.back().data, 72), 2.0);  // height
    }
}

// Eight-bit text is written in the drawing's code page and reads back
// through the drawer as the same characters, whatever the system's.
TEST_F(ProxyGraphicsTest, EightBitTextRoundTripsInTheDrawingsCodePage)
{
    const WzString cyrillic(u"\u0416\u0438\u0442\u043E");
    const WzSmartPtr<ScriptedEntity> p = entity();
    p->m_draw = [&](WzGiWorldGeometry& g) {
        g.text(WzGePoint3d(1, 2, 0), WzGeVector3d::kZAxis, WzGeVector3d::kXAxis, 2.0, 1.0, 0.0, cyrillic);
    };
    // Must be set before the graphics are made, since the text becomes bytes then. The drawer gets
    // the same database, hence the same page.
    m_pDb->impl()->m_DWGCODEPAGE = kCodePageAnsi1251;
    const WzArray<std::uint8_t> block = graphicsOf(p.get(), 25);
    const std::vector<Record> records = recordsOf(block);
    ASSERT_FALSE(records.empty());
    ASSERT_EQ(records.back().opcode, WzGrDataSaver::kText);
    // Code page 1251 has U+0410 at 0xC0 and continues in order, so U+0416 is 0xC6.
    EXPECT_EQ(records.back().data.at(96), 0xC6);  // the letter's byte in code page 1251
    // Plays draw context, traits and geometry in one object. More than one base declares the
    // reference-counting functions; the using declarations settle which one a call on TextDraw
    // means.
    class TextDraw : public WzGiDummySubEntityTraits,
                     public WzGiDummyCommonDraw<WzGiWorldDraw>,
                     public WzGiDummyGeometry<WzGiWorldGeometry>
    {
    public:
        using WzGiSubEntityTraits::addReference;
        using WzGiSubEntityTraits::releaseReference;
        using WzGiSubEntityTraits::referenceCount;
        WzGiSubEntityTraits& subEntityTraits() const override { return *const_cast<TextDraw*>(this); }
        WzGiGeometry* rawGeometry() const override { return const_cast<TextDraw*>(this); }
        WzGiWorldGeometry& geometry() const override { return *const_cast<TextDraw*>(this); }
        void setExtents(const WzGeExtents3d&) override {}
        void text(const WzGePoint3d&, const WzGeVector3d&, const WzGeVector3d&, double, double, double,
                  const WzString& msg) override
        {
            m_texts.push_back(msg);
        }
        std::vector<WzString> m_texts;
    };
    WzStaticRxObject<TextDraw> wd;
    GrDataDrawer drawer(block.asArrayPtr(), block.length(), m_pDb.get());
    drawer.draw(&wd);
    EXPECT_FALSE(drawer.damaged());
    ASSERT_EQ(wd.m_texts.size(), 1u);
    EXPECT_EQ(wd.m_texts[0], cyrillic);
}

TEST_F(ProxyGraphicsTest, DxfRecordsCarryGraphicsOnlyForClassesOthersMayNotKnow)
{
    // A plain entity's class is listed among the drawing's classes and has
    // no DWG number of its own.
    const WzSmartPtr<ScriptedEntity> p = entity();
    p->m_draw = [](WzGiWorldGeometry& g) { g.circle(WzGePoint3d(0, 0, 0), 1.0, WzGeVector3d::kZAxis); };
    ASSERT_TRUE(m_pDb->drawingClasses().has(p->dynamicClass()->className()));
    // Returns the group codes in written order and the total of the binary data. The file version
    // is set before writing, as the size code depends on it.
    const auto write = [&](WzDbEntity* pEntity, int version) {
        WzDxfGroupFiler out;
        out.setDatabase(m_pDb.get());
        out.setFileVersion(version);
        pEntity->writeDxfFields(&out);
        std::vector<int> codes;
        std::uint32_t bytes = 0;
        for (const WzResBufPtr& g : out.groups())
        {
            codes.push_back(g->typeCode());
            // Graphics may be split over several 310 groups, so their lengths are summed.
            if (g->typeCode() == 310) bytes += g->binaryChunkValue().length();
        }
        return std::make_pair(codes, bytes);
    };
    // One version on each side of the change of size code from 92 to 160.
    for (const int version : {27, 33})
    {
        const auto [codes, bytes] = write(p.get(), version);
        const int sizeCode = version <= 27 ? 92 : 160;
        const auto at = std::find(codes.begin(), codes.end(), sizeCode);
        ASSERT_NE(at, codes.end()) << version;
        EXPECT_EQ(*(at + 1), 310);
        // Compared with a block made at the same version, since the record format differs between
        // versions.
        EXPECT_EQ(bytes, graphicsOf(p.get(), version).length());
    }
    // A line is a built-in DWG class: no graphics.
    WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
    const WzDbObjectPtr pSpace = m_pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
    checkedCast<WzDbBlockTableRecord>(pSpace.get())->appendEntity(pLine.get());
    const auto [codes, bytes] = write(pLine.get(), 33);
    // At version 33 a size would be written as 160, so that is the code to look for; the byte
    // total catches data written without it.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 160), 0);
    EXPECT_EQ(bytes, 0u);
}
} // namespace proxy_graphics_test
