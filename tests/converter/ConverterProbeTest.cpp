// Pixel probes of converted drawings: where a curve's points land through the
// zoom-to-extents transform (the curve's own extents, fitted with a margin of
// 2 per cent and centred) the image carries the curve's colour, and the pixel
// farthest from the curve carries the background. The curves' points come
// from their own parameterisation, not from the drawing code.

#include <cmath>
#include <fstream>

#include "converter/CConverter.h"
#include "database/curves/WzDbCurve.h"
#include "database/curves/WzDbPoint.h"
#include "database/entities/WzDbEntity.h"
#include "database/meshes/WzDbSolid.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbViewportTableRecord.h"
#include "tests/converter/ConverterFixture.h"

using namespace convtest;

namespace
{
constexpr int kProbeWidth = 800;
constexpr int kProbeHeight = 600;

struct WorldBox
{
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    void add(double x, double y)
    {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
};

// Image pixel of a world point when the box is zoomed to fill the image.
struct ZoomTransform
{
    explicit ZoomTransform(const WorldBox& box)
    {
        const double w = (box.x1 - box.x0) * 1.02, h = (box.y1 - box.y0) * 1.02;
        scale = std::min(kProbeWidth / w, kProbeHeight / h);
        cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2;
    }
    double px(double x) const { return kProbeWidth / 2.0 + (x - cx) * scale; }
    double py(double y) const { return kProbeHeight / 2.0 - (y - cy) * scale; }
    double scale, cx, cy;
};

// True when a pixel within one of (x, y) has the colour.
bool near(const DecodedImage& image, double x, double y, std::uint32_t argb)
{
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (image.at(ix + dx, iy + dy) == argb) return true;
    return false;
}

// The colour index an entity draws with (by layer resolved, by block as 7).
std::uint16_t drawnColorIndex(const WzDbEntity* pEntity)
{
    std::uint16_t index = pEntity->colorIndex();
    if (index == 256)
    {
        const WzDbObjectPtr pLayer = pEntity->layerId().open(WzDb::kForRead);
        if (const auto* pRecord = dynamic_cast<const WzDbLayerTableRecord*>(pLayer.get()))
            index = pRecord->color().colorIndex();
    }
    if (index == 0 || index > 255) index = 7;
    return index;
}

struct ProbeCase
{
    const char* drawing;
    const char* className;
};

class CurveProbeTest : public ::testing::TestWithParam<ProbeCase>
{
};

TEST_P(CurveProbeTest, TheCurveLandsWhereTheZoomPutsItInItsColour)
{
    const ProbeCase k = GetParam();
    ScratchFolder scratch;
    IConverterPtr c = createConverter();
    CConverter& impl = static_cast<CConverter&>(*c);
    ASSERT_EQ(c->put_InputFile(u16(testdata(k.drawing))), ConvResult::kOk) << u8(prompt(*c));
    ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);

    // The curve's points by its own parameterisation.
    std::vector<WzGePoint3d> points;
    std::uint16_t colorIndex = 7;
    {
        WzSmartPtr<WzDbDatabase> pDb = impl.readOrRecover(u16(testdata(k.drawing)));
        ASSERT_TRUE(pDb);
        const WzDbObjectPtr pBlockObject = pDb->modelSpaceBlockId().open(WzDb::kForRead);
        const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pBlockObject.get());
        ASSERT_NE(pBlock, nullptr);
        for (WzDbObjectIteratorPtr it = pBlock->newIterator(true, true); !it->done(); it->step(true, true))
        {
            const WzDbObjectPtr pObject = it->entity(WzDb::kForRead, false);
            const auto* pCurve = dynamic_cast<const WzDbCurve*>(pObject.get());
            if (!pCurve || pCurve->dynamicClass()->className().compare(k.className) != 0)
                continue;
            double t0 = 0, t1 = 0;
            ASSERT_EQ(pCurve->getStartParam(t0), eOk);
            ASSERT_EQ(pCurve->getEndParam(t1), eOk);
            for (int i = 0; i <= 4000; ++i)
            {
                WzGePoint3d p;
                ASSERT_EQ(pCurve->getPointAtParam(t0 + (t1 - t0) * i / 4000.0, p), eOk);
                points.push_back(p);
            }
            colorIndex = drawnColorIndex(pCurve);
            break;
        }
    }
    ASSERT_FALSE(points.empty()) << "no " << k.className << " in " << k.drawing;
    WorldBox box;
    for (const WzGePoint3d& p : points) box.add(p.x, p.y);
    const ZoomTransform zoom(box);

    const std::string out = scratch.file("probe");
    ASSERT_EQ(c->Convert(u16(out), nullptr), ConvResult::kOk) << u8(prompt(*c));
    const DecodedImage image = decodeImage(out + ".png");
    ASSERT_TRUE(image.ok());
    std::uint32_t argb = CIMGRenderSettings::argbOf(CIMGRenderSettings::colorTableEntry(colorIndex));
    // A colour equal to the (black) background is drawn in white.
    if (argb == 0xFF000000u) argb = 0xFFFFFFFFu;
    int probes = 0;
    for (std::size_t i = 100; i + 100 < points.size(); i += 190, ++probes)
        EXPECT_TRUE(near(image, zoom.px(points[i].x), zoom.py(points[i].y), argb))
            << k.drawing << " point " << i << " at " << zoom.px(points[i].x) << "," << zoom.py(points[i].y);
    EXPECT_GE(probes, 15);

    // The pixel farthest from every point of the curve is background.
    double best = -1;
    int bx = 0, by = 0;
    for (int y = 4; y < kProbeHeight; y += 16)
        for (int x = 4; x < kProbeWidth; x += 16)
        {
            double nearest = 1e300;
            for (std::size_t i = 0; i < points.size(); i += 8)
                nearest = std::min(nearest, std::hypot(zoom.px(points[i].x) - x, zoom.py(points[i].y) - y));
            if (nearest > best) best = nearest, bx = x, by = y;
        }
    EXPECT_GT(best, 20.0);
    EXPECT_EQ(image.at(bx, by), 0xFF000000u) << bx << "," << by;
}

const ProbeCase kProbeCases[] = {
    {"drawings/2000/Line.dwg", "AcDbLine"},         {"drawings/2018/Line.dwg", "AcDbLine"},
    {"drawings/2000/circle.dwg", "AcDbCircle"},     {"drawings/2000/Arc.dwg", "AcDbArc"},
    {"drawings/2013/Arc.dwg", "AcDbArc"},           {"drawings/2000/Polyline.dwg", "AcDbPolyline"},
    {"drawings/2018/Polyline.dwg", "AcDbPolyline"}, {"drawings/2010/Ellipse.dwg", "AcDbEllipse"},
    {"drawings/2000/Helix.dwg", "AcDbHelix"},       {"drawings/2018/Helix.dwg", "AcDbHelix"},
    {"drawings/2007/Helix.dxf", "AcDbHelix"},
};

INSTANTIATE_TEST_SUITE_P(PerEntityDrawings, CurveProbeTest, ::testing::ValuesIn(kProbeCases),
                         [](const ::testing::TestParamInfo<ProbeCase>& info) {
                             std::string name = std::string(info.param.drawing).substr(9);
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// A drawing of one point: extents of no size fit no zoom, so the drawing's
// own view (the "*Active" viewport record, looking down the z axis) stays,
// and the point is a dot of its colour where that view puts it.
TEST(PointProbeTest, ALonePointIsADotWhereTheDrawingsViewPutsIt)
{
    for (const char* year : {"2000", "2004", "2007", "2010", "2013", "2018"})
    {
        const std::string drawing = std::string("drawings/") + year + "/Point.dwg";
        SCOPED_TRACE(drawing);
        ScratchFolder scratch;
        IConverterPtr c = createConverter();
        CConverter& impl = static_cast<CConverter&>(*c);
        ASSERT_EQ(c->put_InputFile(u16(testdata(drawing))), ConvResult::kOk) << u8(prompt(*c));
        ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
        WzGePoint3d at;
        double cx = 0, cy = 0, scale = 0;
        std::uint16_t colorIndex = 7;
        {
            WzSmartPtr<WzDbDatabase> pDb = impl.readOrRecover(u16(testdata(drawing)));
            ASSERT_TRUE(pDb);
            const WzDbObjectPtr pBlockObject = pDb->modelSpaceBlockId().open(WzDb::kForRead);
            const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pBlockObject.get());
            ASSERT_NE(pBlock, nullptr);
            int count = 0;
            for (WzDbObjectIteratorPtr it = pBlock->newIterator(true, true); !it->done(); it->step(true, true), ++count)
            {
                const WzDbObjectPtr pObject = it->entity(WzDb::kForRead, false);
                const auto* pPoint = dynamic_cast<const WzDbPoint*>(pObject.get());
                ASSERT_NE(pPoint, nullptr);
                at = pPoint->position();
                colorIndex = drawnColorIndex(pPoint);
            }
            ASSERT_EQ(count, 1);
            const WzDbObjectPtr pTable = pDb->viewportTableId().openOrThrow();
            const WzDbObjectPtr pRecordObject = checkedCast<WzDbViewportTable>(pTable.get())->activeRecordId().openOrThrow();
            const WzSmartPtr<WzDbViewportTableRecord> pRecord = checkedCast<WzDbViewportTableRecord>(pRecordObject.get());
            ASSERT_NEAR(pRecord->viewDirection().normal().z, 1.0, 1e-12);
            cx = pRecord->target().x + pRecord->centerPoint().x;
            cy = pRecord->target().y + pRecord->centerPoint().y;
            scale = std::min(kProbeWidth / pRecord->width(), kProbeHeight / pRecord->height());
        }
        const double px = kProbeWidth / 2.0 + (at.x - cx) * scale, py = kProbeHeight / 2.0 - (at.y - cy) * scale;
        ASSERT_TRUE(px > 2 && py > 2 && px < kProbeWidth - 2 && py < kProbeHeight - 2) << px << "," << py;

        const std::string out = scratch.file("point");
        ASSERT_EQ(c->Convert(u16(out), nullptr), ConvResult::kOk) << u8(prompt(*c));
        const DecodedImage image = decodeImage(out + ".png");
        ASSERT_TRUE(image.ok());
        std::uint32_t argb = CIMGRenderSettings::argbOf(CIMGRenderSettings::colorTableEntry(colorIndex));
        if (argb == 0xFF000000u) argb = 0xFFFFFFFFu;
        EXPECT_TRUE(near(image, px, py, argb)) << px << "," << py;
        // Nothing else is drawn: the dot is the only ink.
        int ink = 0;
        for (std::uint32_t y = 0; y < image.height; ++y)
            for (std::uint32_t x = 0; x < image.width; ++x)
                ink += image.at(int(x), int(y)) != 0xFF000000u;
        EXPECT_GE(ink, 1);
        EXPECT_LE(ink, 4);
    }
}
} // namespace

// A drawing of one 2D solid: the ink is the solid's colour and has the
// solid's outline (corners 0, 1, 3, 2). The ink's bounding box fixes the
// mapping from the solid's world box to pixels (one scale for both axes), so
// points inside the outline must be inked and points beside the slanted
// edges, inside the box but outside the outline, must be background.
class SolidProbeTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(SolidProbeTest, TheFilledSolidCoversItsOutlineInItsColour)
{
    const char* drawing = GetParam();
    ScratchFolder scratch;
    IConverterPtr c = createConverter();
    CConverter& impl = static_cast<CConverter&>(*c);
    ASSERT_EQ(c->put_InputFile(u16(testdata(drawing))), ConvResult::kOk) << u8(prompt(*c));
    ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);

    WzGePoint3d outline[4];
    std::uint16_t colorIndex = 7;
    bool found = false;
    {
        WzSmartPtr<WzDbDatabase> pDb = impl.readOrRecover(u16(testdata(drawing)));
        ASSERT_TRUE(pDb);
        const WzDbObjectPtr pBlockObject = pDb->modelSpaceBlockId().open(WzDb::kForRead);
        const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pBlockObject.get());
        ASSERT_NE(pBlock, nullptr);
        for (WzDbObjectIteratorPtr it = pBlock->newIterator(true, true); !it->done() && !found; it->step(true, true))
        {
            const WzDbObjectPtr pObject = it->entity(WzDb::kForRead, false);
            const auto* pSolid = dynamic_cast<const WzDbSolid*>(pObject.get());
            if (!pSolid) continue;
            const std::uint16_t order[4] = {0, 1, 3, 2};
            for (int i = 0; i < 4; ++i) outline[i] = pSolid->getPointAt(order[i]);
            colorIndex = drawnColorIndex(pSolid);
            found = true;
        }
    }
    ASSERT_TRUE(found) << "no solid in " << drawing;
    WorldBox box;
    for (const WzGePoint3d& p : outline) box.add(p.x, p.y);
    ASSERT_GT(box.x1 - box.x0, 0.0);
    ASSERT_GT(box.y1 - box.y0, 0.0);

    // The model layout, where the solid is all that draws: the drawing's
    // current layout shows it through a viewport whose frame draws too.
    const std::string out = scratch.file("solid");
    const ConvView model = std::u16string(u"Model");
    ASSERT_EQ(c->Convert(u16(out), &model), ConvResult::kOk) << u8(prompt(*c));
    const DecodedImage image = decodeImage(out + ".png");
    ASSERT_TRUE(image.ok());
    std::uint32_t argb = CIMGRenderSettings::argbOf(CIMGRenderSettings::colorTableEntry(colorIndex));
    if (argb == 0xFF000000u) argb = 0xFFFFFFFFu;

    int ix0 = kProbeWidth, iy0 = kProbeHeight, ix1 = -1, iy1 = -1;
    for (int y = 0; y < kProbeHeight; ++y)
        for (int x = 0; x < kProbeWidth; ++x)
            if (image.at(x, y) != 0xFF000000u)
            {
                EXPECT_EQ(image.at(x, y), argb) << x << "," << y;
                ix0 = std::min(ix0, x), iy0 = std::min(iy0, y), ix1 = std::max(ix1, x), iy1 = std::max(iy1, y);
            }
    ASSERT_GT(ix1 - ix0, 100) << "no ink in " << drawing;
    const double sx = (ix1 - ix0 + 1) / (box.x1 - box.x0), sy = (iy1 - iy0 + 1) / (box.y1 - box.y0);
    EXPECT_NEAR(sx / sy, 1.0, 0.02);
    const auto px = [&](const WzGePoint3d& p) { return int(std::floor(ix0 + (p.x - box.x0) * sx)); };
    const auto py = [&](const WzGePoint3d& p) { return int(std::floor(iy1 + 1 - (p.y - box.y0) * sy)); };

    WzGePoint3d centre(0, 0, 0);
    for (const WzGePoint3d& p : outline)
        centre = WzGePoint3d(centre.x + p.x / 4.0, centre.y + p.y / 4.0, centre.z + p.z / 4.0);
    int outside = 0;
    for (int i = 0; i < 4; ++i)
    {
        const WzGePoint3d& a = outline[i];
        const WzGePoint3d& b = outline[(i + 1) % 4];
        const WzGePoint3d mid = a + (b - a) / 2.0;
        // Inside: blends of the centre towards each corner and each edge's midpoint.
        for (const WzGePoint3d& target : {a, mid})
            for (double f : {0.2, 0.5, 0.8})
            {
                const WzGePoint3d p = centre + (target - centre) * f;
                EXPECT_EQ(image.at(px(p), py(p)), argb) << drawing << " at " << px(p) << "," << py(p);
            }
        // Beside the edge, outside the outline: background wherever it stays in the box.
        const WzGePoint3d beyond = centre + (mid - centre) * 1.25;
        if (px(beyond) > ix0 + 3 && px(beyond) < ix1 - 3 && py(beyond) > iy0 + 3 && py(beyond) < iy1 - 3)
        {
            EXPECT_EQ(image.at(px(beyond), py(beyond)), 0xFF000000u) << drawing << " beside edge " << i;
            ++outside;
        }
    }
    EXPECT_GE(outside, 2);
}

INSTANTIATE_TEST_SUITE_P(MaterialDrawing, SolidProbeTest,
                         ::testing::Values("drawings/2004/material.dwg", "drawings/2004/material.dxf"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).find(".dxf") != std::string::npos ? "dxf" : "dwg";
                         });
