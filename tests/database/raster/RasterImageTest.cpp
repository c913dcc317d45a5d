// Raster images, wipeouts, spatial filters and OLE frames made by hand:
// pixel geometry against closed forms, the keyhole polygons, filing edge
// cases and hostile counts.

#include "../curves/CurveFixture.h"

#include <cmath>
#include <cstring>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include "database/audit/WzDbAuditInfo.h"
#include "database/blockref/WzDbOle2Frame.h"
#include "database/blockref/WzDbSpatialFilter.h"
#include "database/raster/WzDbRasterImage.h"
#include "database/raster/WzDbRasterImageImpl.h"
#include "database/raster/WzDbWipeout.h"

namespace raster_image_test
{
using common_data_test::KindDwgFiler;
using curve_test::CurveTest;
using wztest::thrownCode;
using draw_test::RecordingViewportDraw;
using draw_test::RecordingWorldDraw;

constexpr WzDbClass::Id kRasterClasses[] = {WzDbClass::AcDbImage,        WzDbClass::AcDbRasterImage,
                                            WzDbClass::AcDbWipeout,      WzDbClass::AcDbFilter,
                                            WzDbClass::AcDbSpatialFilter, WzDbClass::AcDbFrame,
                                            WzDbClass::AcDbOleFrame,     WzDbClass::AcDbOle2Frame};

class RasterImageTest : public CurveTest
{
protected:
    static void SetUpTestSuite()
    {
        CurveTest::SetUpTestSuite();
        for (WzDbClass::Id id : kRasterClasses) wzDbRegisterClass(id);
    }
    static void TearDownTestSuite()
    {
        for (auto it = std::rbegin(kRasterClasses); it != std::rend(kRasterClasses); ++it) wzDbUnregisterClass(*it);
        CurveTest::TearDownTestSuite();
    }
    // A 100 x 50 image at the origin, one unit per pixel.
    WzDbRasterImagePtr image()
    {
        WzDbRasterImagePtr p = make<WzDbRasterImage>();
        auto* pImpl = static_cast<WzDbRasterImageImpl*>(WzDbObjectImpl::getImpl(p.get()));
        pImpl->m_imageSize[0] = 100.0;
        pImpl->m_imageSize[1] = 50.0;
        return p;
    }
    WzResult readObjectDxf(WzDbObject* p, const std::string& groups)
    {
        WzStaticRxObject<DxfController> controller;
        controller.setStream(streamOf(groups + "0\nEOF\n").get());
        controller.setVersion(23, 0);
        controller.setDatabase(m_pDb.get());
        WzStaticRxObject<WzDbAsciiDxfFilerImpl> filer;
        filer.setController(&controller);
        return p->readDxf(&filer);
    }
    static WzArray<WzGePoint2d> points2d(std::initializer_list<WzGePoint2d> list)
    {
        WzArray<WzGePoint2d> out;
        for (const WzGePoint2d& q : list) out.append(q);
        return out;
    }
    static void expectPoints(const WzArray<WzGePoint2d>& got, const std::vector<WzGePoint2d>& expected, double tol)
    {
        ASSERT_EQ(got.length(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_NEAR(got[i].x, expected[i].x, tol);
            EXPECT_NEAR(got[i].y, expected[i].y, tol);
        }
    }
};

TEST_F(RasterImageTest, BoundaryFollowsPixelCoordinatesRowsDownward)
{
    struct Case
    {
        const char* name;
        bool clip, option;
        std::vector<WzGePoint3d> expected;
    };
    const Case cases[] = {
        {"no clip", false, false, {{0, 0, 0}, {100, 0, 0}, {100, 50, 0}, {0, 50, 0}, {0, 0, 0}}},
        {"rectangle clip",
         true,
         true,
         {{10.5, 39.5, 0}, {10.5, 19.5, 0}, {20.5, 19.5, 0}, {20.5, 39.5, 0}, {10.5, 39.5, 0}}},
        // The option alone clips nothing when the clipping state is off.
        {"option without state", false, true, {{0, 0, 0}, {100, 0, 0}, {100, 50, 0}, {0, 50, 0}, {0, 0, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const WzDbRasterImagePtr p = image();
        auto* pImpl = static_cast<WzDbRasterImageImpl*>(WzDbObjectImpl::getImpl(p.get()));
        pImpl->m_clipBoundary = points2d({{10, 10}, {20, 30}});
        pImpl->m_clipped = c.clip;
        p->setDisplayOption(WzDbRasterImage::kClip, c.option);
        WzArray<WzGePoint3d> got;
        p->worldBoundary(got);
        ASSERT_EQ(got.length(), c.expected.size());
        for (std::size_t i = 0; i < got.length(); ++i)
            EXPECT_TRUE(got[i].isEqualTo(c.expected[i], WzGeTolerance(1e-12, 1e-12))) << i;
    }
    const WzDbRasterImagePtr p = image();
    WzGeExtents3d box;
    ASSERT_EQ(p->subGetGeomExtents(box), eOk);
    EXPECT_TRUE(box.minPoint().isEqualTo(WzGePoint3d(0, 0, 0)));
    EXPECT_TRUE(box.maxPoint().isEqualTo(WzGePoint3d(100, 50, 0)));
    // The pixel transform takes the outer lower left corner to the origin.
    WzGePoint3d corner(-0.5, 49.5, 0.0);
    corner.transformBy(p->pixelToModelTransform());
    EXPECT_TRUE(corner.isEqualTo(WzGePoint3d(0, 0, 0)));
    WzArray<WzRxObjectPtr> lines;
    EXPECT_EQ(p->subExplode(lines), eOk);
    EXPECT_EQ(lines.length(), 4u);
}

TEST_F(RasterImageTest, InvertedClipRunsRoundTheImageThroughOneCut)
{
    const WzDbRasterImagePtr p = image();
    auto* pImpl = static_cast<WzDbRasterImageImpl*>(WzDbObjectImpl::getImpl(p.get()));
    pImpl->m_clipBoundary = points2d({{10, 10}, {20, 30}});
    WzArray<WzGePoint2d> keyhole;
    pImpl->buildInvertedClipPolygon(keyhole);
    expectPoints(keyhole,
                 {{10, 10}, {-0.5, 10}, {-0.5, -0.5}, {99.5, -0.5}, {99.5, 49.5}, {-0.5, 49.5}, {-0.5, 10},
                  {10, 10}, {10, 30}, {20, 30}, {20, 10}, {10, 10}},
                 1e-12);
    // A vertex outside the image meets its nearest edge at the edge's
    // nearest point, never off the image.
    pImpl->m_clipBoundary = points2d({{-20, -30}, {40, -10}, {30, 20}});
    pImpl->buildInvertedClipPolygon(keyhole);
    ASSERT_EQ(keyhole.length(), 3u + 7u);
    for (const WzGePoint2d& q : keyhole)
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
    // Vertex 1 is nearest to the bottom edge; the cut meets it straight
    // below the vertex.
    EXPECT_NEAR(keyhole[2].x, 40.0, 1e-12);
    EXPECT_NEAR(keyhole[2].y, -0.5, 1e-12);
}

TEST_F(RasterImageTest, PercentagesAboveOneHundredAreRefusedAndClipsNeedTwoPoints)
{
    const WzDbRasterImagePtr p = image();
    EXPECT_EQ(p->setBrightness(101), eInvalidInput);
    EXPECT_EQ(p->brightness(), 50);
    EXPECT_EQ(p->setBrightness(100), eOk);
    EXPECT_EQ(p->brightness(), 100);
    EXPECT_EQ(p->setFade(255), eInvalidInput);
    EXPECT_EQ(p->fade(), 0);
    EXPECT_EQ(thrownCode([&] { p->setClipBoundary(points2d({{1, 1}})); }), eInvalidInput);
    EXPECT_FALSE(p->isClipped());
    p->setClipBoundary(points2d({{1, 1}, {5, 5}}));
    EXPECT_TRUE(p->isClipped());
    EXPECT_EQ(p->clipBoundaryType(), WzDbRasterImage::kRect);
}

TEST_F(RasterImageTest, DwgPolygonsGainTheirClosingPointAndCountsAreChecked)
{
    const auto record = [](std::int32_t count, int points) {
        return [count, points](KindDwgFiler& w) {
            w.writeInt32(0);
            w.writePoint3d(WzGePoint3d(1, 2, 0));
            w.writeVector3d(WzGeVector3d(1, 0, 0));
            w.writeVector3d(WzGeVector3d(0, 1, 0));
            w.writeRawPoint2d(WzGePoint2d(10, 10));
            w.writeInt16(7);
            w.writeBool(true);
            w.writeUInt8(50);
            w.writeUInt8(50);
            w.writeUInt8(0);
            w.writeInt16(2);
            w.writeInt32(count);
            for (int i = 0; i < points; ++i) w.writeRawPoint2d(WzGePoint2d(i, i * i));
            w.writeHardPointerId(WzDbObjectId());
            w.writeHardOwnershipId(WzDbObjectId());
        };
    };
    const WzDbRasterImagePtr p = make<WzDbRasterImage>();
    ASSERT_EQ(readDwg(p.get(), handMade(WzDbFiler::FileFiler, 23, record(4, 4)), WzDbFiler::FileFiler, 23), eOk);
    const WzArray<WzGePoint2d> clip = p->clipBoundary();
    expectPoints(clip, {{0, 0}, {1, 1}, {2, 4}, {3, 9}, {0, 0}}, 0.0);
    // Written back it files the four vertices again.
    EXPECT_EQ(dwgBytes(p.get(), WzDbFiler::FileFiler, 23), handMade(WzDbFiler::FileFiler, 23, record(4, 4)));
    // A count the record cannot hold fails before anything grows; the
    // object keeps what it had.
    const WzDbRasterImagePtr q = make<WzDbRasterImage>();
    EXPECT_EQ(thrownCode([&] {
                  readDwg(q.get(), handMade(WzDbFiler::FileFiler, 23, record(0x7FFFFFFF, 2)), WzDbFiler::FileFiler, 23);
              }),
              eObjectImproperlyRead);
    EXPECT_EQ(q->clipBoundary().length(), 0u);
    // Count 0: no boundary. The audit reports it and, fixing, sets the
    // whole image (10 x 10 pixels as read) as the boundary.
    ASSERT_EQ(readDwg(q.get(), handMade(WzDbFiler::FileFiler, 23, record(0, 0)), WzDbFiler::FileFiler, 23), eOk);
    EXPECT_EQ(q->clipBoundaryType(), WzDbRasterImage::kInvalid);
    for (bool fix : {false, true})
    {
        SCOPED_TRACE(fix);
        WzDbAuditInfo audit;
        audit.setFixErrors(fix);
        q->audit(&audit);
        EXPECT_EQ(audit.errorCount(), 1);
        EXPECT_EQ(audit.fixCount(), fix ? 1 : 0);
    }
    expectPoints(q->clipBoundary(), {{-0.5, -0.5}, {9.5, 9.5}}, 0.0);
}

TEST_F(RasterImageTest, DxfCountOnlyAnnouncesAndBytesAreKeptAsRead)
{
    const WzDbRasterImagePtr p = make<WzDbRasterImage>();
    const std::string groups = "100\nAcDbEntity\n8\n0\n100\nAcDbRasterImage\n90\n0\n10\n1\n20\n2\n30\n0\n"
                               "13\n300\n23\n168\n70\n7\n280\n2\n281\n200\n71\n2\n91\n4\n"
                               "14\n0\n24\n0\n14\n5\n24\n0\n14\n5\n24\n5\n";
    ASSERT_EQ(readDxf(p.get(), groups), eOk);
    EXPECT_EQ(p->clipBoundary().length(), 3u);
    EXPECT_TRUE(p->isClipped());
    EXPECT_EQ(p->brightness(), 200);
    EXPECT_DOUBLE_EQ(p->imageSize(true).x, 300.0);
}

TEST_F(RasterImageTest, WipeoutSetFromSquaresItsPointsAndFillsItsPolygon)
{
    const WzDbWipeoutPtr p = make<WzDbWipeout>();
    WzArray<WzGePoint3d> points;
    for (const WzGePoint3d& q : {WzGePoint3d(0, 0, 0), WzGePoint3d(4, 0, 0), WzGePoint3d(4, 2, 0),
                                 WzGePoint3d(0, 2, 0), WzGePoint3d(0, 0, 0)})
        points.append(q);
    p->setFrom(points);
    WzGePoint3d origin;
    WzGeVector3d u, v;
    p->getOrientation(origin, u, v);
    EXPECT_TRUE(origin.isEqualTo(WzGePoint3d(0, 0, 0)));
    EXPECT_TRUE(u.isEqualTo(WzGeVector3d(4, 0, 0)));
    EXPECT_TRUE(v.isEqualTo(WzGeVector3d(0, 4, 0)));
    expectPoints(p->clipBoundary(), {{-0.5, 0.5}, {0.5, 0.5}, {0.5, 0}, {-0.5, 0}, {-0.5, 0.5}}, 1e-12);
    p->setDisplayOption(WzDbRasterImage::kClip, true);
    RecordingWorldDraw draw;
    EXPECT_TRUE(p->subWorldDraw(&draw));
    ASSERT_EQ(draw.geometry_.polygons.size(), 1u);
    EXPECT_EQ(draw.geometry_.polygons[0].size(), 4u);
    // Measured for extents it fills nothing and keeps its frame.
    RecordingWorldDraw extents;
    extents.regen = kWzGiForExtents;
    EXPECT_TRUE(p->subWorldDraw(&extents));
    EXPECT_TRUE(extents.geometry_.polygons.empty());
    EXPECT_EQ(extents.geometry_.prims.size(), 1u);
    // Points off one plane are refused and change nothing.
    points.append(WzGePoint3d(1, 1, 5));
    EXPECT_EQ(thrownCode([&] { p->setFrom(points); }), eNonCoplanarGeometry);
    EXPECT_EQ(p->clipBoundary().length(), 5u);
}

TEST_F(RasterImageTest, KeyholeOfAnInvertedRectangleFilterRunsRoundTheMeasuredBox)
{
    const double rectangle[4] = {-110, -110, 110, 110};
    WzArray<WzGePoint2d> keyhole;
    ASSERT_TRUE(buildKeyholePolygon(points2d({{0, 0}, {10, 10}}), rectangle, keyhole));
    // The boundary runs (0,10), (10,10), (10,0), (0,0); vertex 0 is nearest
    // to edge 1 (y = 110), and the cut leaves from it straight up.
    ASSERT_LE(keyhole.length(), 4u + 7u);
    EXPECT_NEAR(keyhole[0].x, 0.0, 1e-12);
    EXPECT_NEAR(keyhole[0].y, 10.0, 1e-12);
    bool reachesEdge = false;
    for (const WzGePoint2d& q : keyhole)
        reachesEdge = reachesEdge || (std::fabs(q.y - 110.0) < 1e-9 && std::fabs(q.x) < 1e-3);
    EXPECT_TRUE(reachesEdge);
    // Every corner of the rectangle is on the polygon.
    for (const WzGePoint2d& c : {WzGePoint2d(-110, -110), WzGePoint2d(-110, 110), WzGePoint2d(110, 110),
                                 WzGePoint2d(110, -110)})
    {
        bool found = false;
        for (const WzGePoint2d& q : keyhole) found = found || (q.x == c.x && q.y == c.y);
        EXPECT_TRUE(found) << c.x << " " << c.y;
    }
    // A boundary crossing itself makes no simple keyhole.
    EXPECT_FALSE(buildKeyholePolygon(points2d({{0, 0}, {10, 10}, {10, 0}, {0, 10}}), rectangle, keyhole));
}

TEST_F(RasterImageTest, FilterDxfTakesMatricesOnlyFromGroups40AndRefusesUnannouncedPoints)
{
    const std::string head = "100\nAcDbFilter\n100\nAcDbSpatialFilter\n70\n2\n10\n0\n20\n0\n10\n10\n20\n10\n"
                             "210\n0\n220\n0\n230\n1\n11\n0\n21\n0\n31\n0\n71\n1\n";
    std::string matrices;
    for (int i = 0; i < 24; ++i)
        matrices += "40\n" + std::to_string((i % 12) % 5 == 0 ? 1 : 0) + "\n";
    struct Case
    {
        const char* name;
        std::string groups;
        WzResult expected;
        double front;
        double clipSpaceX;
    };
    const Case cases[] = {
        {"72 = 0, 73 = 0", head + "72\n0\n73\n0\n" + matrices, eOk, 1e300, 1.0},
        {"front distance before 73", head + "72\n1\n40\n5\n73\n0\n" + matrices, eOk, 5.0, 1.0},
        // Cut short: the values that came fill the rows, the rest stay.
        {"cut by a 0 group", head + "72\n0\n73\n0\n40\n2\n40\n0\n", eOk, 1e300, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const WzDbSpatialFilterPtr p = WzDbSpatialFilter::createObject();
        ASSERT_EQ(readObjectDxf(p.get(), c.groups), c.expected);
        EXPECT_EQ(p->boundary().length(), 2u);
        EXPECT_EQ(p->frontClipDistance(), c.front);
        EXPECT_EQ(p->clipSpaceTransform()(0, 0), c.clipSpaceX);
        EXPECT_TRUE(p->isEnabled());
    }
    // The matrix rows come in order: the second value of the cut record is
    // the inverse block transform's (0, 1).
    const WzDbSpatialFilterPtr cut = WzDbSpatialFilter::createObject();
    ASSERT_EQ(readObjectDxf(cut.get(), head + "72\n0\n73\n0\n40\n2\n40\n3\n"), eOk);
    EXPECT_EQ(cut->inverseBlockTransform()(0, 0), 2.0);
    EXPECT_EQ(cut->inverseBlockTransform()(0, 1), 3.0);
    // A point beyond the announced count.
    const WzDbSpatialFilterPtr extra = WzDbSpatialFilter::createObject();
    EXPECT_EQ(thrownCode([&] { readObjectDxf(extra.get(), head + "10\n5\n20\n5\n"); }), eInvalidIndex);
}

TEST_F(RasterImageTest, OleDataNeedsItsHeadAndWritesIn32ByteChunks)
{
    WzDbOle2FrameImpl record;
    std::vector<std::uint8_t> bytes(WzDbOle2FrameImpl::kHeadBytes - 1, 0);
    EXPECT_FALSE(record.readItemData(bytes.data(), bytes.size()));
    bytes.resize(WzDbOle2FrameImpl::kHeadBytes + 50, 7);
    // An infinite corner coordinate reads as 0.
    const double infinite = HUGE_VAL, x = 2.5;
    std::memcpy(bytes.data() + 2, &x, 8);
    std::memcpy(bytes.data() + 10, &infinite, 8);
    ASSERT_TRUE(record.readItemData(bytes.data(), bytes.size()));
    EXPECT_EQ(record.m_upperLeft.x, 2.5);
    EXPECT_EQ(record.m_upperLeft.y, 0.0);
    EXPECT_EQ(record.m_itemData.length(), 50u);
    const WzDbOle2FramePtr p = make<WzDbOle2Frame>();
    static_cast<WzDbOle2FrameImpl*>(WzDbObjectImpl::getImpl(p.get()))->m_itemData = record.m_itemData;
    const std::string text = writtenDxf(p.get());
    // The groups as (code, value) with the padding taken off.
    std::vector<std::pair<int, std::string>> groups;
    std::istringstream lines(text);
    std::string code, value;
    while (std::getline(lines, code) && std::getline(lines, value))
    {
        const auto trim = [](std::string t) {
            t.erase(0, t.find_first_not_of(" \r"));
            t.erase(t.find_last_not_of(" \r") + 1);
            return t;
        };
        groups.emplace_back(std::stoi(trim(code)), trim(value));
    }
    // 156 bytes: four full chunks and one of 28 (56 hex digits), then "OLE".
    std::vector<std::size_t> lengths;
    std::string announced, last;
    for (const auto& [c, v] : groups)
    {
        if (c == 310) lengths.push_back(v.size());
        if (c == 90) announced = v;
        last = c == 1 ? v : last;
    }
    EXPECT_EQ(lengths, (std::vector<std::size_t>{64, 64, 64, 64, 56}));
    EXPECT_EQ(announced, "156");
    EXPECT_EQ(groups.back().first, 1);
    EXPECT_EQ(last, "OLE");
    // A read whose 310 groups stop short ends with the file's end, and the
    // group that stopped it is left to the reader.
    const WzDbOle2FramePtr q = make<WzDbOle2Frame>();
    EXPECT_EQ(readDxf(q.get(), "100\nAcDbEntity\n8\n0\n100\nAcDbOle2Frame\n90\n1000\n310\n0011\n1\nOLE\n"),
              eUnexpectedEndOfFile);
}
// Every OLE frame field away from its default through every filer kind:
// the version, the corners, header words and item bytes everywhere; the DWG
// value and the output quality from 2000 on (older files give 0 and 1); the
// user type and item type in DXF alone.
TEST_F(RasterImageTest, OleFrameFieldsThroughEveryFilerKind)
{
    const FilerKindCase cases[] = {
        {"R14 file stream", Route::kDwg, 21},
        {"2000 file stream", Route::kDwg, 23},
        {"2018 file stream", Route::kDwg, 33},
        {"copy-kind stream", Route::kDwg, 33, WzDbFiler::CopyFiler},
        {"undo-kind stream", Route::kDwg, 27, WzDbFiler::UndoFiler},
        {"copy filer", Route::kCopyFiler, 33},
        {"R14 DXF", Route::kAsciiDxf, 21},
        {"2018 DXF", Route::kAsciiDxf, 33},
        {"2018 binary DXF", Route::kBinaryDxf, 33},
        {"2018 groups", Route::kGroups, 33},
        {"2018 bag", Route::kGroups, 33, WzDbFiler::BagFiler},
    };
    const WzDbOle2FramePtr from = make<WzDbOle2Frame>();
    auto* f = static_cast<WzDbOle2FrameImpl*>(WzDbObjectImpl::getImpl(from.get()));
    f->m_oleVersion = 3;
    f->m_dwgValue = 77;
    f->m_userTypeName = WzString(u"Picture (Metafile)");
    f->m_itemType = 2;
    f->m_outputQuality = 3;
    f->m_leadByte1 = 0x81;
    f->m_leadByte2 = 0x56;
    f->m_upperLeft = WzGePoint3d(1.0, 9.0, 0.0);
    f->m_upperRight = WzGePoint3d(6.0, 9.0, 0.0);
    f->m_lowerRight = WzGePoint3d(6.0, 2.0, 0.0);
    f->m_lowerLeft = WzGePoint3d(1.0, 2.0, 0.0);
    f->m_headerWord1 = -5;
    f->m_headerWord2 = 300;
    for (int i = 0; i < 70; ++i) f->m_itemData.append(std::uint8_t(i * 7));
    for (const FilerKindCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const WzDbOle2FramePtr to = make<WzDbOle2Frame>();
        ASSERT_EQ(fileThrough(from.get(), to.get(), c), eOk);
        const auto* t = static_cast<const WzDbOle2FrameImpl*>(WzDbObjectImpl::getImpl(to.get()));
        const bool dxf = c.route != Route::kDwg && c.route != Route::kCopyFiler;
        const bool since2000 = c.version >= 23;
        EXPECT_EQ(t->m_oleVersion, 3);
        EXPECT_EQ(t->m_dwgValue, !dxf && since2000 ? 77 : 0);
        EXPECT_EQ(t->m_outputQuality, since2000 ? 3 : 1);
        EXPECT_TRUE(t->m_userTypeName == (dxf ? f->m_userTypeName : WzString()));
        EXPECT_EQ(t->m_itemType, dxf ? 2 : 0);
        EXPECT_EQ(t->m_leadByte1, 0x81);
        EXPECT_EQ(t->m_leadByte2, 0x56);
        EXPECT_EQ(t->m_upperLeft, f->m_upperLeft);
        EXPECT_EQ(t->m_upperRight, f->m_upperRight);
        EXPECT_EQ(t->m_lowerRight, f->m_lowerRight);
        EXPECT_EQ(t->m_lowerLeft, f->m_lowerLeft);
        EXPECT_EQ(t->m_headerWord1, -5);
        EXPECT_EQ(t->m_headerWord2, 300);
        ASSERT_EQ(t->m_itemData.length(), 70u);
        for (std::uint32_t i = 0; i < 70; ++i) ASSERT_EQ(t->m_itemData[i], std::uint8_t(i * 7)) << i;
    }
}

// A zigzag between x = 0 and x = 1 climbing `teeth` units, closed round the
// left: simple, yet every edge shares one x range, so a sweep by x alone
// compares all pairs.
WzArray<WzGePoint2d> combOf(int teeth)
{
    WzArray<WzGePoint2d> points;
    for (int i = 0; i <= teeth; ++i) points.append(WzGePoint2d(i % 2, i));
    points.append(WzGePoint2d(-1, teeth));
    points.append(WzGePoint2d(-1, 0));
    return points;
}

// A wipeout of finite values whose frame reaches past the largest double
// (a huge origin and span) draws no point that is not finite, filled or
// framed, for display and for extents, and offers no extents.
TEST_F(RasterImageTest, AWipeoutBeyondTheLargestDoubleDrawsNothingNotFinite)
{
    const WzDbWipeoutPtr p = make<WzDbWipeout>();
    WzArray<WzGePoint3d> square;
    for (const WzGePoint3d& q : {WzGePoint3d(0, 0, 0), WzGePoint3d(4, 0, 0), WzGePoint3d(4, 2, 0),
                                 WzGePoint3d(0, 2, 0), WzGePoint3d(0, 0, 0)})
        square.append(q);
    p->setFrom(square);
    p->setDisplayOption(WzDbRasterImage::kClip, true);
    ASSERT_TRUE(p->setOrientation(WzGePoint3d(1.7e308, 0, 0), WzGeVector3d(1.7e308, 0, 0), WzGeVector3d(0, 3, 0)));
    for (const WzGiRegenType regen : {kWzGiStandardDisplay, kWzGiForExtents})
    {
        RecordingWorldDraw draw;
        draw.regen = regen;
        p->subWorldDraw(&draw);
        for (const auto& polygon : draw.geometry_.polygons)
            for (const WzGePoint3d& q : polygon) EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
        for (const auto& prim : draw.geometry_.prims)
            for (const WzGePoint3d& q : prim.points) EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
    }
    WzArray<WzGePoint3d> boundary;
    p->worldBoundary(boundary);
    EXPECT_TRUE(boundary.isEmpty());
    // The boundary is appended: points the caller held stay.
    boundary.append(WzGePoint3d(7, 8, 9));
    p->worldBoundary(boundary);
    ASSERT_EQ(boundary.length(), 1u);
    EXPECT_EQ(boundary[0].x, 7.0);
    boundary.setLogicalLength(0);
    WzGeExtents3d box;
    EXPECT_EQ(p->getGeomExtents(box), eInvalidExtents);
    // Brought back into range, it has its frame again.
    ASSERT_TRUE(p->setOrientation(WzGePoint3d(1, 0, 0), WzGeVector3d(4, 0, 0), WzGeVector3d(0, 4, 0)));
    p->worldBoundary(boundary);
    EXPECT_EQ(boundary.length(), 5u);
}

TEST_F(RasterImageTest, CrossingTestOfCombBoundariesStaysBoundedAndWipeoutsStillFill)
{
    struct Case
    {
        int teeth;
        bool crossedTooth;
        bool crosses;
    } cases[] = {{2000, false, false}, {2000, true, true}, {200000, false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.teeth);
        WzArray<WzGePoint2d> comb = combOf(c.teeth);
        // A tooth pulled past its neighbour's edge crosses it.
        if (c.crossedTooth) comb[c.teeth / 2] = WzGePoint2d(comb[c.teeth / 2].x, c.teeth / 2 + 2.5);
        const std::uint64_t pairs = std::uint64_t(comb.length()) * comb.length();
        // The large comb is past the budget: taken as crossing, not tested.
        EXPECT_EQ(pairs > kBoundaryPairBudget, c.teeth == 200000);
        EXPECT_EQ(boundaryCrossesItself(comb.asArrayPtr(), comb.length(), 1e-10), c.crosses);

        const WzDbWipeoutPtr p = make<WzDbWipeout>();
        comb.append(WzGePoint2d(comb[0]));
        p->setClipBoundary(comb);
        p->setDisplayOption(WzDbRasterImage::kClip, true);
        RecordingWorldDraw draw;
        EXPECT_TRUE(p->subWorldDraw(&draw));
        // A simple comb fills as its outline; otherwise the fill is triangles
        // or, past the triangulation's own budget, the outline again.
        if (!c.crosses)
        {
            ASSERT_EQ(draw.geometry_.polygons.size(), 1u);
        }
        EXPECT_LE(draw.geometry_.polygons.size(), 1u);
        for (const auto& polygon : draw.geometry_.polygons)
            for (const WzGePoint3d& q : polygon) EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
    }
}
} // namespace raster_image_test
