// The filer that carries hatch boundary geometry in extended-data items:
// the group code of each value, the reads that refuse the wrong code, and
// whole loops written and read back.

#include "../annotation/PerClassDataFixture.h"

#include <numbers>

#include "database/hatch/HatchXDataFiler.h"
#include "database/hatch/WzDbHatchBoundaryFiling.h"

namespace hatch_xdata_filer_test
{
using per_class_data_test::PerClassDataTest;
using wztest::thrownCode;

// The codes and values of the chain after its first item.
std::vector<std::pair<int, double>> itemsAfter(const WzResBufPtr& pStart)
{
    std::vector<std::pair<int, double>> out;
    for (WzResBufPtr p = pStart->next(); p; p = p->next())
    {
        const int code = p->typeCode();
        out.emplace_back(code, code == 1040 ? p->doubleValue() : code == 1070 ? p->int16Value()
                                                              : code == 1071 ? p->int32Value()
                                                                             : 0.0);
    }
    return out;
}

class HatchXDataFilerTest : public PerClassDataTest
{
};

TEST_F(HatchXDataFilerTest, ValuesTakeTheirGroupCodes)
{
    const WzResBufPtr pStart = WzResBuf::newBuffer(5000);
    HatchXDataFiler w(pStart.get());
    EXPECT_EQ(w.fileVersion(), 33);
    EXPECT_EQ(w.kind(), WzDbFiler::CopyFiler);
    EXPECT_EQ(w.database(), nullptr);
    w.writeBool(true);
    w.writeInt16(-7);
    w.writeInt32(70000);
    w.writeDouble(2.5);
    w.writeString(WzString(u"dropped"));
    w.writeInt8(3);
    w.writePoint2d(WzGePoint2d(1.0, 2.0));
    w.writeVector3d(WzGeVector3d(3.0, 4.0, 5.0));
    EXPECT_EQ(thrownCode([&] { w.writeInt64(1); }), eNotApplicable);
    const std::vector<std::pair<int, double>> want = {{1070, 1},    {1070, -7},   {1071, 70000}, {1040, 2.5},
                                                      {1040, 1.0},  {1040, 2.0},  {1040, 3.0},   {1040, 4.0},
                                                      {1040, 5.0}};
    EXPECT_EQ(itemsAfter(pStart), want);

    HatchXDataFiler r(pStart.get());
    EXPECT_TRUE(r.readBool());
    EXPECT_EQ(r.readInt16(), -7);
    // A 1071 read as 16 bits keeps the low 16 bits.
    EXPECT_EQ(r.readInt16(), 4464);
    // A string is not carried: the next read still takes the next item.
    EXPECT_TRUE(r.readString().isEmpty());
    EXPECT_EQ(r.readInt8(), 0);
    EXPECT_EQ(r.readDouble(), 2.5);
    EXPECT_TRUE(r.readPoint2d().isEqualTo(WzGePoint2d(1.0, 2.0)));
    EXPECT_TRUE(r.readVector3d().isEqualTo(WzGeVector3d(3.0, 4.0, 5.0)));
    // The end of the chain.
    EXPECT_EQ(thrownCode([&] { r.readDouble(); }), eInvalidResBuf);
    EXPECT_EQ(r.current(), nullptr);
    EXPECT_EQ(thrownCode([&] { r.readDouble(); }), eInvalidResBuf);
}

TEST_F(HatchXDataFilerTest, WrongCodesAndReferences)
{
    const WzResBufPtr pStart = WzResBuf::newBuffer(5000);
    pStart->setNextBuffer(WzResBuf::newInt16Buffer(1070, 5).get());
    {
        HatchXDataFiler r(pStart.get());
        EXPECT_EQ(thrownCode([&] { r.readInt32(); }), eInvalidResBuf);
        EXPECT_EQ(r.current(), nullptr);
    }
    {
        HatchXDataFiler r(pStart.get());
        EXPECT_EQ(thrownCode([&] { r.readInt64(); }), eNotApplicable);
    }
    // A handle item needs a database to become an id; an entity name is one.
    const WzDbObjectId id = m_pDb->modelSpaceBlockId();
    const WzResBufPtr pRefs = WzResBuf::newBuffer(5000);
    {
        HatchXDataFiler w(pRefs.get());
        w.writeSoftPointerId(id);
    }
    ASSERT_TRUE(pRefs->next());
    EXPECT_EQ(pRefs->next()->typeCode(), 1005);
    EXPECT_EQ(pRefs->next()->handleValue(), id.handleRef().value());
    {
        HatchXDataFiler r(pRefs.get());
        EXPECT_EQ(thrownCode([&] { r.readSoftPointerId(); }), eNoDatabase);
    }
    const WzResBufPtr pName = WzResBuf::newBuffer(5000);
    const WzResBufPtr pEntity = WzResBuf::newBuffer(-1);
    pEntity->setObjectId(id);
    pName->setNextBuffer(pEntity.get());
    HatchXDataFiler r(pName.get());
    EXPECT_EQ(r.readHardPointerId(), id);
}

// Writing after an item that had successors replaces them.
TEST_F(HatchXDataFilerTest, WritingReplacesTheRestOfTheChain)
{
    const WzResBufPtr pStart = WzResBuf::newBuffer(5000);
    pStart->setNextBuffer(WzResBuf::newDoubleBuffer(1040, 9.0).get());
    pStart->next()->setNextBuffer(WzResBuf::newDoubleBuffer(1040, 8.0).get());
    HatchXDataFiler w(pStart.get());
    w.writeInt32(1);
    w.writeInt32(2);
    EXPECT_EQ(itemsAfter(pStart), (std::vector<std::pair<int, double>>{{1071, 1}, {1071, 2}}));
}

// An arc edge writes exactly its six items; a spline its degree as 16 bits
// and no fit data, whatever the version says.
TEST_F(HatchXDataFilerTest, LoopsWriteTheirItems)
{
    WzDbHatchLoop loop;
    loop.m_loopType = 1;
    loop.m_hasGeometry = true;
    WzDbHatchEdge arc;
    arc.m_type = WzDbHatchEdge::kCircularArc;
    arc.m_start = WzGePoint2d(1.5, -2.0);
    arc.m_radius = 3.0;
    arc.m_startAngle = 0.25;
    arc.m_endAngle = std::numbers::pi;
    arc.m_ccw = false;
    WzDbHatchEdge spline;
    spline.m_type = WzDbHatchEdge::kSpline;
    spline.m_degree = 2;
    for (double k : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0}) spline.m_knots.append(k);
    for (int i = 0; i < 3; ++i) spline.m_controlPoints.append(WzGePoint2d(i, 2 * i));
    spline.m_fitPoints.append(WzGePoint2d(0.5, 0.5));
    loop.m_edges = {arc, spline};
    const WzResBufPtr pStart = WzResBuf::newBuffer(5000);
    {
        HatchXDataFiler w(pStart.get());
        wzWriteHatchLoopDwg(&w, loop);
    }
    const std::vector<std::pair<int, double>> items = itemsAfter(pStart);
    // Flags, edge count; the type byte is not carried.
    ASSERT_GE(items.size(), 8u);
    EXPECT_EQ(items[0], std::make_pair(1071, 1.0));
    EXPECT_EQ(items[1], std::make_pair(1071, 2.0));
    const std::vector<std::pair<int, double>> arcItems(items.begin() + 2, items.begin() + 8);
    EXPECT_EQ(arcItems, (std::vector<std::pair<int, double>>{
                            {1040, 1.5}, {1040, -2.0}, {1040, 3.0}, {1040, 0.25}, {1040, std::numbers::pi}, {1070, 0}}));
    EXPECT_EQ(items[8], std::make_pair(1070, 2.0));
    // Degree, rational, periodic, 6 knots, 3 points: 1070 1070 1070 1071 1071,
    // 6 knots, 6 coordinates, then the boundary-object count.
    EXPECT_EQ(items.size(), 2u + 6u + 5u + 6u + 6u + 1u);
}
} // namespace hatch_xdata_filer_test
