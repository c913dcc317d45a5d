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
#include "gi/WzGiLightGlyphColors.h"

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

// Traits that keep their true colour, and geometry that notes the colour each
// primitive is drawn in.
class ColourTraits : public draw_test::RecordingTraits
{
public:
    void setTrueColor(const WzCmEntityColor& color) override { colour = color; }
    WzCmEntityColor trueColor() const override { return colour; }
    WzCmEntityColor colour{0xC2010203u};
};

class ColourGeometry : public draw_test::RecordingViewportGeometry
{
public:
    using RecordingViewportGeometry::circularArc;
    void polyline(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal,
                  std::int64_t marker) override
    {
        RecordingViewportGeometry::polyline(count, pPoints, pNormal, marker);
        note();
    }
    void circle(const WzGePoint3d& centre, double radius, const WzGeVector3d& normal) override
    {
        RecordingViewportGeometry::circle(centre, radius, normal);
        note();
    }
    void circularArc(const WzGePoint3d&, const WzGePoint3d&, const WzGePoint3d&, std::int32_t) override
    {
        draw_test::Primitive arc;
        arc.kind = "arc3";
        prims.push_back(arc);
        note();
    }
    void note() { colours.push_back(pTraits->colour.color()); }
    const ColourTraits* pTraits = nullptr;
    std::vector<std::uint32_t> colours;
};

class ColouredViewport : public DenseViewport
{
public:
    const WzGiLightGlyphColors* lightGlyphColors() const override { return pColors; }
    const WzGiLightGlyphColors* pColors = nullptr;
};

// One index colour per part, so that each part shows whose it is.
class PartColours : public WzGiLightGlyphColors
{
public:
    static WzCmEntityColor index(int n) { return WzCmEntityColor(0xC3000000u | std::uint32_t(n)); }
    WzCmEntityColor glyphColor() const override { return index(1); }
    WzCmEntityColor hotspotColor() const override { return index(2); }
    WzCmEntityColor falloffColor() const override { return index(3); }
    WzCmEntityColor startLimitColor() const override { return index(4); }
    WzCmEntityColor endLimitColor() const override { return index(5); }
    WzCmEntityColor photometricRangeColor() const override { return index(6); }
    WzCmEntityColor shapeColor() const override { return index(7); }
    WzCmEntityColor webLoadedColor() const override { return index(8); }
    WzCmEntityColor webUnloadedColor() const override { return index(9); }
};

using ColourDraw = draw_test::ViewportDrawOf<ColourTraits, ColourGeometry, ColouredViewport>;

// Each part of a highlighted glyph takes its own colour and gives the colour
// before it back: the built-in ones without a source, the view's with one;
// the whole glyph keeps the entity's colour while the light is on unless the
// view gives one.
TEST_F(LightGlyphTest, GlyphPartsTakeTheirColours)
{
    const WzGePoint3d position(-1.5, 4.0, 2.0);
    const WzGeVector3d direction(-0.7, 0.3, -1.9);
    const std::uint32_t entity = 0xC2010203u;
    const auto rgb = [](int r, int g, int b) { return 0xC2000000u | std::uint32_t(r << 16 | g << 8 | b); };
    const auto idx = [](int n) { return 0xC3000000u | std::uint32_t(n); };
    const PartColours source;
    const auto drawn = [&](WzDbLight* p, bool withSource) {
        ColourDraw draw;
        draw.ctx.pDb = m_pDb.get();
        draw.geometry_.pTraits = &draw.traits;
        draw.view.pColors = withSource ? &source : nullptr;
        p->viewportDraw(&draw);
        EXPECT_EQ(draw.geometry_.colours.size(), draw.geometry_.prims.size());
        return std::make_pair(draw.geometry_.colours, draw.traits.colour.color());
    };
    const auto count = [](const std::vector<std::uint32_t>& colours, std::uint32_t c) {
        return std::count(colours.begin(), colours.end(), c);
    };

    // A spot with photometric range and a shape: body 5 circles and 4 lines,
    // the cap a circle and two arcs, falloff and hotspot a circle and two
    // lines each, the axis one line.
    const WzDbLightPtr spot = WzDbLight::createObject();
    WzDbLightImpl* s = rec(spot.get());
    s->m_position = position;
    s->m_targetLocation = position + direction;
    s->m_highlighted = true;
    s->m_intensityUnitKind = 2;
    s->m_illuminanceDistance = 1.25;
    s->m_shadow.shadowMode = 2;
    s->m_shadow.shapeKind = 2;
    s->m_shadow.shapeSizes[2] = 0.5;
    m_pDb->setLIGHTINGUNITS(2);
    for (const bool withSource : {false, true})
    {
        SCOPED_TRACE(withSource);
        const auto [colours, after] = drawn(spot.get(), withSource);
        ASSERT_EQ(colours.size(), 1u + 9u + 3u + 3u + 3u + 1u);
        const std::uint32_t whole = withSource ? idx(1) : entity;
        EXPECT_EQ(colours.front(), withSource ? idx(7) : rgb(255, 229, 0));
        EXPECT_EQ(count(colours, whole), 9);
        EXPECT_EQ(count(colours, withSource ? idx(6) : rgb(53, 112, 117)), 3);
        EXPECT_EQ(count(colours, withSource ? idx(3) : rgb(255, 87, 0)), 3);
        EXPECT_EQ(count(colours, withSource ? idx(2) : rgb(255, 255, 157)), 4);
        EXPECT_EQ(after, whole);
    }
    // Off, without a source: the off colour for the glyph; with one its own.
    s->m_isOn = false;
    EXPECT_EQ(count(drawn(spot.get(), false).first, rgb(190, 255, 127)), 9);
    EXPECT_EQ(count(drawn(spot.get(), true).first, idx(1)), 9);

    // A point light in generic units: the target line, then two circles per
    // limit, then 3 axes and a ring in the whole colour.
    const WzDbLightPtr point = WzDbLight::createObject();
    WzDbLightImpl* r = rec(point.get());
    r->m_lightType = 2;
    r->m_position = position;
    r->m_targetLocation = position + direction;
    r->m_hasTarget = true;
    r->m_highlighted = true;
    r->m_attenuation.useLimits = true;
    r->m_attenuation.startLimit = 2.0;
    r->m_attenuation.endLimit = 5.0;
    m_pDb->setLIGHTINGUNITS(0);
    for (const bool withSource : {false, true})
    {
        SCOPED_TRACE(withSource);
        const auto [colours, after] = drawn(point.get(), withSource);
        const std::vector<std::uint32_t> expected =
            withSource ? std::vector<std::uint32_t>{idx(1), idx(4), idx(4), idx(5), idx(5), idx(1), idx(1), idx(1), idx(1)}
                       : std::vector<std::uint32_t>{rgb(250, 125, 0), rgb(179, 226, 242), rgb(179, 226, 242),
                                                    rgb(52, 112, 171), rgb(52, 112, 171), entity, entity, entity,
                                                    entity};
        EXPECT_EQ(colours, expected);
        EXPECT_EQ(after, withSource ? idx(1) : entity);
    }
    // A web light whose file is not found: the unloaded colour stays.
    r->m_lightType = 10;
    r->m_highlighted = false;
    r->m_webState = 0;
    for (const bool withSource : {false, true})
    {
        const auto [colours, after] = drawn(point.get(), withSource);
        ASSERT_FALSE(colours.empty());
        EXPECT_EQ(count(colours, withSource ? idx(9) : rgb(255, 52, 0)), std::ptrdiff_t(colours.size()));
        EXPECT_EQ(after, withSource ? idx(9) : rgb(255, 52, 0));
    }
}
} // namespace light_glyph_test
