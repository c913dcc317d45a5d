// The light's glyph: a spot light's body of 40 pixels along its direction,
// whatever that is; a point light's axes reaching 20 pixels; and where the
// light's glyph display, the drawing's LIGHTGLYPHDISPLAY and plotting say
// nothing is drawn.

#include "../audit/NewDatabaseFixture.h"
#include "../RecordingDraw.h"

#include <algorithm>
#include <cmath>

#include "database/registry/WzDbClassTable.h"
#include "database/scene/WzDbLight.h"

namespace light_glyph_test
{
// Two pixels to the unit: a pixel is half a unit.
class DenseViewport : public draw_test::TestViewport
{
public:
    void pixelsPerUnit(const WzGePoint3d&, WzGePoint2d& pixels, bool) const override { pixels = WzGePoint2d(2.0, 2.0); }
    WzGeVector3d viewDirection() const override { return WzGeVector3d(0.3, -0.4, 1.0); }
};
using GlyphDraw = draw_test::ViewportDrawOf<draw_test::RecordingTraits, draw_test::RecordingViewportGeometry, DenseViewport>;

class LightGlyphTest : public NewDatabaseFixture
{
protected:
    static WzDbLightImpl* rec(WzDbLight* p) { return static_cast<WzDbLightImpl*>(WzDbObjectImpl::getImpl(p)); }
    // The primitives' points (circles by their centre and a rim point in
    // the circle's plane are not needed: their radius is checked apart).
    static std::vector<WzGePoint3d> pointsOf(const GlyphDraw& draw)
    {
        std::vector<WzGePoint3d> out;
        for (const auto& prim : draw.geometry_.prims) out.insert(out.end(), prim.points.begin(), prim.points.end());
        return out;
    }
};

TEST_F(LightGlyphTest, SpotGlyphIsFortyPixelsAlongItsDirection)
{
    const WzGePoint3d position(12.5, -3.0, 7.25);
    for (const WzGeVector3d& direction : {WzGeVector3d(0.6, -0.2, 0.77), WzGeVector3d(0, 0, -5), WzGeVector3d(1e-3, 4, 0)})
    {
        const WzDbLightPtr p = WzDbLight::createObject();
        rec(p.get())->m_position = position;
        rec(p.get())->m_targetLocation = position + direction;
        GlyphDraw draw;
        draw.ctx.pDb = m_pDb.get();
        p->viewportDraw(&draw);
        ASSERT_FALSE(draw.geometry_.prims.empty());
        EXPECT_EQ(draw.geometry_.pushes, draw.geometry_.pops);
        const WzGeVector3d axis = direction.normal();
        double reach = 0.0, lowest = 1e9, side = 0.0;
        for (const WzGePoint3d& point : pointsOf(draw))
        {
            const WzGeVector3d v = point - position;
            reach = std::max(reach, v.dotProduct(axis));
            lowest = std::min(lowest, v.dotProduct(axis));
            side = std::max(side, (v - axis * v.dotProduct(axis)).length());
        }
        // 40 pixels of half a unit; the body flares to 0.24 of it.
        EXPECT_NEAR(reach, 20.0, 1e-9);
        EXPECT_NEAR(lowest, 0.0, 1e-9);
        EXPECT_NEAR(side, 0.24 * 20.0, 1e-9);
        int circles = 0;
        for (const auto& prim : draw.geometry_.prims) circles += prim.kind == "circle";
        EXPECT_EQ(circles, 5);
    }
}

TEST_F(LightGlyphTest, PointGlyphAndWhereNothingIsDrawn)
{
    const WzDbLightPtr p = WzDbLight::createObject();
    WzDbLightImpl* r = rec(p.get());
    r->m_lightType = 2;
    r->m_position = WzGePoint3d(-4.0, 9.0, 1.5);
    GlyphDraw draw;
    draw.ctx.pDb = m_pDb.get();
    p->viewportDraw(&draw);
    double reach = 0.0;
    for (const WzGePoint3d& point : pointsOf(draw)) reach = std::max(reach, point.distanceTo(r->m_position));
    EXPECT_NEAR(reach, 10.0, 1e-9);  // 20 pixels
    const struct
    {
        const char* what;
        int glyphDisplay;
        int headerDisplay;
        bool plotting, plotGlyph;
        bool drawn;
    } cases[] = {
        {"as the drawing says, on", 0, 1, false, false, true},
        {"as the drawing says, off", 0, 0, false, false, false},
        {"always on", 1, 0, false, false, true},
        {"only in plots, not plotting", 2, 1, false, true, false},
        {"only in plots, plotting", 2, 1, true, true, true},
        {"plotting without the plot glyph", 1, 1, true, false, false},
        {"only in plots without the plot glyph", 2, 1, true, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        r->m_glyphDisplay = c.glyphDisplay;
        r->m_plotGlyph = c.plotGlyph;
        m_pDb->setLIGHTGLYPHDISPLAY(std::int8_t(c.headerDisplay));
        GlyphDraw shown;
        shown.ctx.pDb = m_pDb.get();
        shown.ctx.plotting = c.plotting;
        p->viewportDraw(&shown);
        EXPECT_EQ(!shown.geometry_.prims.empty(), c.drawn);
    }
    // A distant light draws no glyph, but its light shape.
    r->m_lightType = 1;
    r->m_glyphDisplay = 1;
    r->m_plotGlyph = false;
    GlyphDraw distant;
    distant.ctx.pDb = m_pDb.get();
    p->viewportDraw(&distant);
    EXPECT_TRUE(distant.geometry_.prims.empty());
    r->m_shadow.shadowMode = 2;
    r->m_shadow.shapeKind = 2;
    r->m_shadow.shapeSizes[2] = 3.0;
    GlyphDraw shape;
    shape.ctx.pDb = m_pDb.get();
    p->viewportDraw(&shape);
    ASSERT_EQ(shape.geometry_.prims.size(), 1u);
    EXPECT_EQ(shape.geometry_.prims[0].radius, 3.0);
}
// A highlighted light shows its ranges: a spot its falloff and hotspot cones
// out to the target, with a cap at each range; a point light its target line
// and two circles per range. Photometric units give the illuminance
// distance, generic ones (LIGHTINGUNITS 0) the attenuation limits.
TEST_F(LightGlyphTest, HighlightedLightsShowTheirRanges)
{
    const WzGePoint3d position(3.0, -2.0, 5.0);
    const WzGeVector3d direction(0.4, 0.9, -2.2);
    const auto circlesOf = [](const GlyphDraw& draw) {
        std::vector<std::pair<WzGePoint3d, double>> out;
        for (const auto& prim : draw.geometry_.prims)
            if (prim.kind == "circle") out.push_back({prim.points[0], prim.radius});
        return out;
    };
    const auto has = [](const std::vector<std::pair<WzGePoint3d, double>>& circles, const WzGePoint3d& c, double r) {
        return std::count_if(circles.begin(), circles.end(), [&](const auto& e) {
            return e.first.distanceTo(c) < 1e-9 && std::fabs(e.second - r) < 1e-9;
        });
    };
    {
        const WzDbLightPtr p = WzDbLight::createObject();
        WzDbLightImpl* r = rec(p.get());
        r->m_position = position;
        r->m_targetLocation = position + direction;
        r->m_intensityUnitKind = 2;
        r->m_illuminanceDistance = 1.5;
        GlyphDraw plain;
        plain.ctx.pDb = m_pDb.get();
        p->viewportDraw(&plain);
        r->m_highlighted = true;
        GlyphDraw lit;
        lit.ctx.pDb = m_pDb.get();
        p->viewportDraw(&lit);
        EXPECT_EQ(lit.geometry_.pushes, lit.geometry_.pops);
        const double length = direction.length();
        const auto circles = circlesOf(lit);
        // Body 5, the cap 1, the falloff and hotspot cones 1 each.
        EXPECT_EQ(circles.size(), 8u);
        EXPECT_EQ(has(circles, position + direction, length * std::tan(r->m_falloffAngle * 0.5)), 1);
        EXPECT_EQ(has(circles, position + direction, length * std::tan(r->m_hotspotAngle * 0.5)), 1);
        EXPECT_EQ(has(circles, position + direction.normal() * 1.5, 1.5 * std::tan(r->m_falloffAngle * 0.5)), 1);
        // Two segments per cone and the axis.
        EXPECT_EQ(lit.geometry_.prims.size() - plain.geometry_.prims.size(), 3u + 2u + 2u + 1u);
        // No falloff: no cap, no falloff cone.
        r->m_falloffAngle = 0.0;
        GlyphDraw narrow;
        narrow.ctx.pDb = m_pDb.get();
        p->viewportDraw(&narrow);
        EXPECT_EQ(circlesOf(narrow).size(), 6u);
    }
    {
        const WzDbLightPtr p = WzDbLight::createObject();
        WzDbLightImpl* r = rec(p.get());
        r->m_lightType = 2;
        r->m_position = position;
        r->m_targetLocation = position + direction;
        r->m_hasTarget = true;
        r->m_highlighted = true;
        r->m_attenuation.useLimits = true;
        r->m_attenuation.startLimit = 2.0;
        r->m_attenuation.endLimit = 5.0;
        r->m_intensityUnitKind = 2;
        r->m_illuminanceDistance = 7.0;
        for (const std::int16_t units : {std::int16_t(0), std::int16_t(2)})
        {
            SCOPED_TRACE(units);
            m_pDb->setLIGHTINGUNITS(units);
            GlyphDraw draw;
            draw.ctx.pDb = m_pDb.get();
            p->viewportDraw(&draw);
            const auto circles = circlesOf(draw);
            if (units == 0)
            {
                EXPECT_EQ(has(circles, position, 2.0), 2);
                EXPECT_EQ(has(circles, position, 5.0), 2);
                EXPECT_EQ(has(circles, position, 7.0), 0);
            }
            else
            {
                EXPECT_EQ(has(circles, position, 7.0), 2);
                EXPECT_EQ(has(circles, position, 2.0), 0);
            }
            bool targetLine = false;
            for (const auto& prim : draw.geometry_.prims)
                targetLine = targetLine || (prim.kind == "polyline" && prim.points.size() == 2 &&
                                            prim.points[0].distanceTo(position) < 1e-9 &&
                                            prim.points[1].distanceTo(position + direction) < 1e-9);
            EXPECT_TRUE(targetLine);
        }
    }
}
} // namespace light_glyph_test
