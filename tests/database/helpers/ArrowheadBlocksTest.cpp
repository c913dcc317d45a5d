// Standard arrowhead blocks: names to blocks (found or made once), their
// geometry against the stored _Open30 blocks of real drawings, and the name
// helpers.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../SysVarsFixture.h"
#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbCircle.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPolyline.h"
#include "database/meshes/WzDbSolid.h"
#include "database/registry/WzDbClassTable.h"
#include "database/dimensions/WzDimensionInfo.h"
#include "runtime/values/WzResBuf.h"
#include "database/filing/helpers/WzDbArrowheadBlocks.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"

namespace arrowhead_test
{
// The arc angles are compared exactly, without a tolerance, so changing a digit here or the order
// of the arithmetic can make those checks fail.
constexpr double kPi = 3.14159265358979323846;

// Each test gets a database with its default objects. As that may already hold blocks, the tests
// compare blockCount with an earlier count and not with a fixed number.
class ArrowheadBlocksTest : public SysVarsFixture
{
protected:
    void SetUp() override
    {
        // The base class goes first, since m_pDb is used on the next line.
        SysVarsFixture::SetUp();
        m_pDb->createDefaultObjects(0);
    }
    std::uint32_t blockCount()
    {
        const WzSmartPtr<WzDbSymbolTable> p =
            checkedCast<WzDbSymbolTable>(m_pDb->blockTableId().openOrThrow(WzDb::kForRead).get());
        std::uint32_t n = 0;
        for (WzDbSymbolTableIteratorPtr it = p->newIterator(); !it->done(); it->step()) ++n;
        return n;
    }
    // The entities of a block, opened for read.
    std::vector<WzDbEntityPtr> entities(const WzDbObjectId& blockId)
    {
        // Keeps the order of the block's iterator. The geometry tests rely on it when they take
        // parts by index, such as the solid at 0 and its tail line at 1.
        std::vector<WzDbEntityPtr> out;
        const WzDbBlockTableRecordPtr pBlock = checkedCast<WzDbBlockTableRecord>(blockId.openOrThrow().get());
        for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
            out.push_back(checkedCast<WzDbEntity>(it->objectId().openOrThrow().get()));
        return out;
    }
    // Adds an empty block straight to the block table, bypassing the arrowhead code. Tests use it
    // to stand for a block the drawing already had.
    WzDbObjectId addBlock(const char16_t* name)
    {
        WzDbBlockTableRecordPtr p = WzDbBlockTableRecord::createObject();
        // The name is set before the record joins the table, where it is looked up by name.
        p->setName(WzString(name));
        return checkedCast<WzDbSymbolTable>(m_pDb->blockTableId().openOrThrow(WzDb::kForWrite).get())->add(p.get());
    }
};

TEST_F(ArrowheadBlocksTest, StandardNamesAreBuiltOnceAndFoundAgain)
{
    const struct
    {
        const char16_t* asked;  // any case, "_" or not
        const char* block;
        int entityCount;
    } cases[] = {
        {u"none", "_None", 0},          {u"_CLOSED", "_Closed", 4},     {u"Dot", "_Dot", 2},
        {u"closedblank", "_ClosedBlank", 3}, {u"_Oblique", "_Oblique", 1}, {u"ARCHTICK", "_ArchTick", 1},
        {u"open", "_Open", 3},          {u"_origin", "_Origin", 2},    {u"Origin2", "_Origin2", 3},
        {u"open90", "_Open90", 3},      {u"_OPEN30", "_Open30", 3},    {u"DotBlank", "_DotBlank", 2},
        {u"dotsmall", "_DotSmall", 1},  {u"BoxFilled", "_BoxFilled", 2}, {u"_BoxBlank", "_BoxBlank", 5},
        {u"_DatumFilled", "_DatumFilled", 1}, {u"datumblank", "_DatumBlank", 3}, {u"Integral", "_Integral", 2},
        {u"_small", "_Small", 1},
    };
    const WzDbObjectId byBlock = m_pDb->byBlockLinetypeId();
    for (const auto& c : cases)
    {
        // Taken anew for each name, because the blocks of earlier names stay in the same database.
        const std::uint32_t before = blockCount();
        const WzDbObjectId id = getOrCreateArrowheadBlock(WzString(c.asked), m_pDb.get());
        ASSERT_FALSE(id.isNull()) << wztest::narrow(WzString(c.asked));
        EXPECT_EQ(blockCount(), before + 1);
        // Whatever the spelling asked for, the block bears the standard name: "closedblank" makes
        // "_ClosedBlank".
        EXPECT_EQ(wztest::narrow(symbolRecordName(id)), c.block);
        const std::vector<WzDbEntityPtr> parts = entities(id);
        ASSERT_EQ(int(parts.size()), c.entityCount) << c.block;
        for (const WzDbEntityPtr& p : parts)
        {
            EXPECT_EQ(p->linetypeId(), byBlock);
            // Colour 0 means ByBlock, like the linetype, so the parts take the look of the
            // reference that inserts the block.
            EXPECT_EQ(p->colorIndex(), 0);
            // Lineweight -2 is ByBlock. It is expected on lines, arcs and circles, but not on
            // polylines and solids.
            const bool weighted = !tryCast<WzDbPolyline>(p.get()) && !tryCast<WzDbSolid>(p.get());
            EXPECT_EQ(p->lineWeight() == -2, weighted) << c.block;
        }
        // Found again, under either spelling, without a second block.
        EXPECT_EQ(getOrCreateArrowheadBlock(WzString(c.asked), m_pDb.get()), id);
        // mid(1) drops the leading underscore, so "_Closed" is also asked for as "Closed".
        EXPECT_EQ(getOrCreateArrowheadBlock(WzString(c.block).mid(1), m_pDb.get()), id);
        EXPECT_EQ(blockCount(), before + 1);
    }
}

TEST_F(ArrowheadBlocksTest, GeometryIsTheTablesInUnitSize)
{
    // Arcs: degrees times pi over 180, in that order.
    const std::vector<WzDbEntityPtr> integral = entities(getOrCreateArrowheadBlock(WzString(u"_Integral"), m_pDb.get()));
    ASSERT_EQ(integral.size(), 2u);
    const WzSmartPtr<WzDbArc> a0 = checkedCast<WzDbArc>(integral[0].get());
    const WzSmartPtr<WzDbArc> a1 = checkedCast<WzDbArc>(integral[1].get());
    EXPECT_EQ(a0->startAngle(), 102.0 * kPi / 180.0);
    EXPECT_EQ(a0->endAngle(), 168.0 * kPi / 180.0);
    EXPECT_EQ(a1->startAngle(), 282.0 * kPi / 180.0);
    EXPECT_EQ(a1->endAngle(), 348.0 * kPi / 180.0);
    EXPECT_EQ(a1->center().x, -0.444888);
    EXPECT_EQ(a0->radius(), 0.45416667);
    // The second arc is the first turned half a turn about the tip: centres
    // and angles 180 degrees apart give opposite points.
    WzGePoint3d e0, e1, s0, s1;
    ASSERT_EQ(a0->getEndPoint(e0), eOk);
    ASSERT_EQ(a1->getEndPoint(e1), eOk);
    ASSERT_EQ(a0->getStartPoint(s0), eOk);
    ASSERT_EQ(a1->getStartPoint(s1), eOk);
    // Opposite points about the origin add up to zero. The angles fit this: 102 + 180 = 282 and
    // 168 + 180 = 348.
    EXPECT_NEAR(e0.x + e1.x, 0.0, 1e-12);
    EXPECT_NEAR(e0.y + e1.y, 0.0, 1e-12);
    EXPECT_NEAR(s0.x + s1.x, 0.0, 1e-12);
    EXPECT_NEAR(s0.y + s1.y, 0.0, 1e-12);
    // The inner ends meet near the tip.
    EXPECT_LT(std::hypot(e0.x, e0.y), 0.005);

    const std::vector<WzDbEntityPtr> dot = entities(getOrCreateArrowheadBlock(WzString(u"dot"), m_pDb.get()));
    ASSERT_EQ(dot.size(), 2u);
    const WzSmartPtr<WzDbPolyline> disc = checkedCast<WzDbPolyline>(dot[0].get());
    EXPECT_TRUE(disc->isClosed());
    EXPECT_EQ(disc->numVerts(), 2u);
    EXPECT_EQ(disc->constantWidth(), 0.5);
    // A bulge is the tangent of a quarter of the arc's angle, so 1 stands for 180 degrees. Two
    // such segments in a closed polyline make a full circle, and the constant width thickens it
    // into a disc.
    EXPECT_EQ(disc->getBulgeAt(0), 1.0);
    EXPECT_EQ(disc->getBulgeAt(1), 1.0);
    const WzSmartPtr<WzDbLine> tail = checkedCast<WzDbLine>(dot[1].get());
    EXPECT_TRUE(tail->startPoint().isEqualTo(WzGePoint3d(-0.5, 0, 0)));
    EXPECT_TRUE(tail->endPoint().isEqualTo(WzGePoint3d(-1, 0, 0)));

    const std::vector<WzDbEntityPtr> tick = entities(getOrCreateArrowheadBlock(WzString(u"ArchTick"), m_pDb.get()));
    // at(0) throws if the block is empty, where [0] would be undefined.
    const WzSmartPtr<WzDbPolyline> bar = checkedCast<WzDbPolyline>(tick.at(0).get());
    EXPECT_FALSE(bar->isClosed());
    EXPECT_EQ(bar->constantWidth(), 0.15);
    WzGePoint2d q;
    bar->getPointAt(1, q);
    EXPECT_TRUE(q.isEqualTo(WzGePoint2d(0.5, 0.5)));
}

TEST_F(ArrowheadBlocksTest, FilledArrowheadsAreSolidsWithTheTablesCorners)
{
    const struct
    {
        const char16_t* name;
        // Four x, y pairs in the solid's own order, which runs in a zigzag and not around the
        // outline: top left, top right, bottom left, bottom right for the box. The datum triangle
        // has three corners, so its last one is given twice.
        double corners[8];
    } cases[] = {
        {u"BoxFilled", {-0.5, 0.5, 0.5, 0.5, -0.5, -0.5, 0.5, -0.5}},
        {u"DatumFilled", {0, 0.57735, -1, 0, 0, -0.57735, 0, -0.57735}},
    };
    for (const auto& c : cases)
    {
        const std::vector<WzDbEntityPtr> parts = entities(getOrCreateArrowheadBlock(WzString(c.name), m_pDb.get()));
        ASSERT_FALSE(parts.empty());
        const WzSmartPtr<WzDbSolid> solid = checkedCast<WzDbSolid>(parts[0].get());
        for (std::uint16_t i = 0; i < 4; ++i)
        {
            const WzGePoint3d q = solid->getPointAt(i);
            EXPECT_EQ(q.x, c.corners[2 * i]) << i;
            EXPECT_EQ(q.y, c.corners[2 * i + 1]) << i;
            EXPECT_EQ(q.z, 0.0);
        }
        EXPECT_TRUE(solid->normal().isEqualTo(WzGeVector3d(0, 0, 1)));
        // Valid corner indices are 0 to 3; 4 is the first one past the end and must throw.
        EXPECT_EQ(wztest::thrownCode([&] { solid->getPointAt(4); }), eInvalidIndex);
        // The solid keeps its default lineweight.
        EXPECT_EQ(solid->lineWeight(), -1);
    }
    // The box's tail line runs from its left side to the dimension line.
    const std::vector<WzDbEntityPtr> box = entities(getOrCreateArrowheadBlock(WzString(u"_BoxFilled"), m_pDb.get()));
    ASSERT_EQ(box.size(), 2u);
    const WzSmartPtr<WzDbLine> tail = checkedCast<WzDbLine>(box[1].get());
    EXPECT_TRUE(tail->startPoint().isEqualTo(WzGePoint3d(-0.5, 0, 0)));
    EXPECT_TRUE(tail->endPoint().isEqualTo(WzGePoint3d(-1, 0, 0)));
}

TEST_F(ArrowheadBlocksTest, AnArrowheadWhoseClassIsMissingAddsNothing)
{
    // Without the 2D solid's class the filled box cannot be made as it is:
    // the default arrowhead (null) is answered and no half-built block stays.
    const std::uint32_t before = blockCount();
    // The call takes no database, so the class would stay missing for later tests too. Each way
    // out of the try block below must therefore register it again.
    wzDbUnregisterClass(WzDbClass::AcDbSolid);
    // Declared outside the try block so that the results are checked only after the class is back.
    WzDbObjectId boxId, closedId;
    try
    {
        boxId = getOrCreateArrowheadBlock(WzString(u"_BoxFilled"), m_pDb.get());
        closedId = getOrCreateArrowheadBlock(WzString(u"_Closed"), m_pDb.get());
    }
    catch (...)
    {
        wzDbRegisterClass(WzDbClass::AcDbSolid);
        throw;
    }
    wzDbRegisterClass(WzDbClass::AcDbSolid);
    EXPECT_TRUE(boxId.isNull());
    // Looks the name up without making anything, which shows that the failed attempt left no block
    // behind under it.
    EXPECT_TRUE(findArrowheadBlock(WzString(u"_BoxFilled"), m_pDb.get()).isNull());
    // Arrowheads of other classes are still made.
    EXPECT_FALSE(closedId.isNull());
    // The one new block is _Closed; the failed box adds nothing to the count.
    EXPECT_EQ(blockCount(), before + 1);
    // With the class back, the block is made.
    EXPECT_FALSE(getOrCreateArrowheadBlock(WzString(u"_BoxFilled"), m_pDb.get()).isNull());
    EXPECT_EQ(blockCount(), before + 2);
}

TEST_F(ArrowheadBlocksTest, LookUpTriesTheNameThenWithUnderscore)
{
    const std::uint32_t before = blockCount();
    // Four names that make no block: the dot, the empty name, a name that is not standard, and
    // "__Closed", where taking off one underscore still does not leave a standard name.
    EXPECT_TRUE(getOrCreateArrowheadBlock(WzString(u"."), m_pDb.get()).isNull());
    EXPECT_TRUE(getOrCreateArrowheadBlock(WzString(), m_pDb.get()).isNull());
    EXPECT_TRUE(getOrCreateArrowheadBlock(WzString(u"MyArrow"), m_pDb.get()).isNull());
    EXPECT_TRUE(getOrCreateArrowheadBlock(WzString(u"__Closed"), m_pDb.get()).isNull());
    EXPECT_EQ(blockCount(), before);

    // An existing "_Closed" is found for "Closed" by the second search, an
    // existing "Closed" by the first; neither makes a block.
    const WzDbObjectId underscored = addBlock(u"_Closed");
    EXPECT_EQ(findArrowheadBlock(WzString(u"Closed"), m_pDb.get()), underscored);
    const WzDbObjectId plain = addBlock(u"Closed");
    // Both blocks exist now, and the exact name wins: "Closed" gives the plain block, although the
    // same name gave "_Closed" a moment ago.
    EXPECT_EQ(getOrCreateArrowheadBlock(WzString(u"Closed"), m_pDb.get()), plain);
    EXPECT_EQ(getOrCreateArrowheadBlock(WzString(u"_closed"), m_pDb.get()), underscored);
    // Both additions come from addBlock; the look-ups themselves made none.
    EXPECT_EQ(blockCount(), before + 2);
    // A user block is found by name whatever it holds.
    const WzDbObjectId user = addBlock(u"MyArrow");
    EXPECT_EQ(getOrCreateArrowheadBlock(WzString(u"myarrow"), m_pDb.get()), user);

    EXPECT_EQ(wztest::thrownCode([&] { findArrowheadBlock(WzString(u"Closed"), nullptr); }), eNoDatabase);
    // With a database the dot simply gives a null id. Here it throws, so the missing database is
    // noticed before the name is considered.
    EXPECT_EQ(wztest::thrownCode([&] { getOrCreateArrowheadBlock(WzString(u"."), nullptr); }), eNoDatabase);
}

TEST_F(ArrowheadBlocksTest, NameHelpers)
{
    // What counts is the part after the last "|" or "$", in any case and with at most one leading
    // underscore: "a|b|dep$ArchTick" is judged as "ArchTick" and "x$y|_Small" as "_Small".
    // "Small|" leaves nothing, "__Small" keeps an underscore too many and "Obliqu" is just a part
    // of a name, so these three are no ticks.
    const struct
    {
        const char16_t* name;
        bool tick;
    } ticks[] = {
        {u"xref|_Oblique", true}, {u"a|b|dep$ArchTick", true}, {u"_Closed", false}, {u"dotsmall", true},
        {u"_INTEGRAL", true},     {u"None", true},             {u"__Small", false}, {u"Small|", false},
        {u"", false},             {u"x$y|_Small", true},       {u"_Dot", false},    {u"Obliqu", false},
    };
    for (const auto& t : ticks) EXPECT_EQ(isTickArrowheadName(WzString(t.name)), t.tick) << wztest::narrow(WzString(t.name));

    EXPECT_EQ(arrowheadDisplayName(WzDbObjectId()), WzString());
    EXPECT_EQ(arrowheadDisplayName(getOrCreateArrowheadBlock(WzString(u"Open30"), m_pDb.get())), WzString(u"Open30"));
    // One underscore is taken off and no more, so "__Twice" keeps its second one.
    EXPECT_EQ(arrowheadDisplayName(addBlock(u"__Twice")), WzString(u"_Twice"));
    EXPECT_EQ(arrowheadDisplayName(addBlock(u"Plain")), WzString(u"Plain"));
}

TEST_F(ArrowheadBlocksTest, DimensionVariablesByNameTakeTheArrowheadBlocks)
{
    WzDimensionInfo info;
    info.setDimVar(5, WzResBuf::newStringBuffer(1000, u"ArchTick").get(), m_pDb.get());
    // findArrowheadBlock makes nothing, so a result here proves that setting the variable made the
    // block.
    const WzDbObjectId tick = findArrowheadBlock(WzString(u"_ArchTick"), m_pDb.get());
    ASSERT_FALSE(tick.isNull());
    EXPECT_EQ(info.m_DIMBLK, tick);
    // A name without block and without standard form leaves the variable.
    info.setDimVar(5, WzResBuf::newStringBuffer(1000, u"NoSuchArrow").get(), m_pDb.get());
    EXPECT_EQ(info.m_DIMBLK, tick);
    info.setDimVar(6, WzResBuf::newStringBuffer(1000, u"_DatumFilled").get(), m_pDb.get());
    // Checked first because two null ids would also satisfy the comparison below.
    EXPECT_FALSE(info.m_DIMBLK1.isNull());
    EXPECT_EQ(info.m_DIMBLK1, findArrowheadBlock(WzString(u"DatumFilled"), m_pDb.get()));
    // The dot clears the variable, whereas the unknown name above left it as it was.
    info.setDimVar(5, WzResBuf::newStringBuffer(1000, u".").get(), m_pDb.get());
    EXPECT_TRUE(info.m_DIMBLK.isNull());
}

// --- the stored _Open30 blocks of real drawings ------------------------------------------

struct StoredLine
{
    // Start x, y, z and then end x, y, z. A coordinate the record does not give stays 0.
    double p[6] = {0, 0, 0, 0, 0, 0};
    std::string linetype;
    // 256 is ByLayer, the meaning of a DXF entity without a colour group.
    int color = 256;
    int lineweight = -1;
    // Tells a lineweight read from the file apart from the default -1, which a file may also
    // store.
    bool hasLineweight = false;
};

// The LINE records of the first block named _Open30 (any case) of an ASCII DXF file.
std::vector<StoredLine> storedOpen30(const std::string& path)
{
    // Binary mode leaves line ends as they are on every platform; the carriage return of a CRLF
    // file is taken off the value below.
    std::ifstream in(path, std::ios::binary);
    std::vector<std::pair<int, std::string>> groups;
    std::string code, value;
    // DXF comes in pairs of lines, a group code and its value. A last code without a value ends
    // the loop and is dropped.
    while (std::getline(in, code) && std::getline(in, value))
    {
        if (!value.empty() && value.back() == '\r') value.pop_back();
        // stoi skips the blanks that pad group codes, and throws if a code is not a number.
        groups.emplace_back(std::stoi(code), value);
    }
    auto upper = [](std::string s) {
        // toupper is undefined for negative values, which a plain char can hold for non-ASCII
        // bytes.
        for (char& ch : s) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        return s;
    };
    std::vector<StoredLine> lines;
    bool inBlock = false;
    // Stays true from the wanted name to the end of its block. Together with inBlock it limits the
    // collecting to that block.
    bool seenName = false;
    StoredLine* pLine = nullptr;
    for (std::size_t i = 0; i < groups.size(); ++i)
    {
        const auto& [c, v] = groups[i];
        if (c == 0)
        {
            // Returns at the end of the first matching block, so a later block of the same name
            // cannot add lines.
            if (inBlock && seenName && v == "ENDBLK") return lines;
            // Any group 0 starts a new record. Without this reset, the groups of the next entity
            // would overwrite the last line read.
            pLine = nullptr;
            if (v == "BLOCK")
            {
                inBlock = true;
                seenName = false;
            }
            else if (inBlock && seenName && v == "LINE")
                pLine = &lines.emplace_back();
            continue;
        }
        if (inBlock && !seenName && c == 2)
        {
            seenName = upper(v) == "_OPEN30";
            // The first group 2 after BLOCK decides. With another name the block is left at once
            // and its LINE records are skipped.
            if (!seenName) inBlock = false;
            continue;
        }
        if (!pLine) continue;
        if (c == 6) pLine->linetype = upper(v);
        if (c == 62) pLine->color = std::stoi(v);
        if (c == 370)
        {
            pLine->lineweight = std::stoi(v);
            pLine->hasLineweight = true;
        }
        // Position k here is slot k in p: code 11, at position 3, fills p[3], the end point's x.
        const int slots[] = {10, 20, 30, 11, 21, 31};
        for (int k = 0; k < 6; ++k)
            if (c == slots[k]) pLine->p[k] = std::stod(v);
    }
    return {};
}

TEST_F(ArrowheadBlocksTest, BuiltOpen30MatchesTheStoredBlocksOfRealDrawings)
{
    const WzDbObjectId id = getOrCreateArrowheadBlock(WzString(u"_Open30"), m_pDb.get());
    const std::vector<WzDbEntityPtr> built = entities(id);
    ASSERT_EQ(built.size(), 3u);
    int files = 0;
    for (const char* release : {"r12", "r14", "2000", "2004", "2007", "2010", "2013", "2018"})
    {
        const std::string path = std::string(WZ_TESTDATA) + "/drawings/" + release + "/Leader.dxf";
        // A missing file is skipped here but not forgiven: the count of 8 at the end fails.
        if (!std::ifstream(path)) continue;
        ++files;
        const std::vector<StoredLine> stored = storedOpen30(path);
        // Stops before the indexing below if the file has no such block, for which the reader
        // gives an empty list, or a different number of lines.
        ASSERT_EQ(stored.size(), built.size()) << release;
        for (std::size_t i = 0; i < stored.size(); ++i)
        {
            const WzSmartPtr<WzDbLine> p = checkedCast<WzDbLine>(built[i].get());
            const WzGePoint3d s = p->startPoint();
            const WzGePoint3d e = p->endPoint();
            const double mine[6] = {s.x, s.y, s.z, e.x, e.y, e.z};
            // The file holds its coordinates as decimal text, so they are compared with a
            // tolerance.
            for (int k = 0; k < 6; ++k) EXPECT_NEAR(mine[k], stored[i].p[k], 1e-6) << release << " line " << i;
            EXPECT_EQ(stored[i].linetype, "BYBLOCK") << release;
            EXPECT_EQ(stored[i].color, p->colorIndex()) << release;
            // A record without a lineweight still shows the default -1, which would not match the
            // -2 of the built lines.
            if (stored[i].hasLineweight)
            {
                EXPECT_EQ(stored[i].lineweight, p->lineWeight()) << release;
            }
        }
        // 2000 and later files store the lineweight.
        EXPECT_EQ(stored[0].hasLineweight, std::string(release) != "r12" && std::string(release) != "r14") << release;
    }
    EXPECT_EQ(files, 8);
}
} // namespace arrowhead_test
