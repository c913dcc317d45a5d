// The hatch drawn through a geometry that records every call: extents
// polygons, the fill shell, the pattern dashes and their traits, the caches
// and the gradient colours.

#include "../annotation/PerClassDataFixture.h"
#include "../RecordingDraw.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "database/hatch/WzDbHatch.h"
#include "database/hatch/WzDbHatchImpl.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/tess/WzGeHatchWorkLimits.h"
#include "gi/WzGiClipBoundary.h"
#include "gi/WzGiShellData.h"
#include "runtime/errors/WzError.h"

namespace hatch_draw_test
{
using per_class_data_test::PerClassDataTest;
using wztest::thrownCode;

constexpr double kDrawPi = std::numbers::pi;

// Traits that keep the colour, flags and marker the hatch sets.
class HatchTraits : public draw_test::RecordingTraits
{
public:
    void setTrueColor(const WzCmEntityColor& c) override { color = c; }
    WzCmEntityColor trueColor() const override { return color; }
    void setDrawFlags(std::uint32_t f) override { flags = f; }
    std::uint32_t drawFlags() const override { return flags; }
    void setSelectionMarker(std::int64_t m) override { marker = m; }
    WzCmEntityColor color;
    std::uint32_t flags = 0;
    std::int64_t marker = 0;
};

struct ShellCall
{
    std::vector<WzGePoint3d> vertices;
    std::vector<std::int32_t> faces;
    std::vector<std::uint8_t> visibility;
    std::vector<WzCmEntityColor> colors;
    WzCmEntityColor color;
    std::uint32_t flags = 0;
    std::int32_t fill = 0;
};

struct DashCall
{
    WzGePoint3d a, b;
    std::int64_t marker = 0;
    WzCmEntityColor color;
    std::uint32_t flags = 0;
};

class HatchGeometry : public draw_test::RecordingGeometry<WzGiDummyWorldGeometry>
{
public:
    HatchTraits* pTraits = nullptr;
    std::vector<ShellCall> shells;
    std::vector<DashCall> dashes;
    // Polylines of more than two points (the loops' outlines) and the colour
    // each was drawn in.
    std::vector<std::vector<WzGePoint3d>> outlines;
    std::vector<WzCmEntityColor> outlineColors;
    std::vector<char> order; // 's' shell, 'd' dash, 'p' polygon
    void shell(std::uint32_t nv, const WzGePoint3d* pv, std::uint32_t nf, const std::int32_t* pf,
               const WzGiEdgeData* pEdges, const WzGiFaceData*, const WzGiVertexData* pVertexData) override
    {
        ShellCall c;
        for (std::uint32_t i = 0; i < nv; ++i) c.vertices.push_back(WzGePoint3d(pv[i]).transformBy(current()));
        c.faces.assign(pf, pf + nf);
        const std::size_t edges = nf / 4 * 3;
        if (pEdges && pEdges->visibility()) c.visibility.assign(pEdges->visibility(), pEdges->visibility() + edges);
        if (pVertexData && pVertexData->trueColors())
            c.colors.assign(pVertexData->trueColors(), pVertexData->trueColors() + nv);
        c.color = pTraits->color;
        c.flags = pTraits->flags;
        c.fill = pTraits->fill;
        shells.push_back(c);
        order.push_back('s');
    }
    void polyline(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal,
                  std::int64_t base) override
    {
        RecordingGeometry::polyline(count, pPoints, pNormal, base);
        if (count != 2)
        {
            outlines.push_back(prims.back().points);
            outlineColors.push_back(pTraits->color);
            return;
        }
        dashes.push_back(DashCall{prims.back().points[0], prims.back().points[1], pTraits->marker, pTraits->color,
                                  pTraits->flags});
        order.push_back('d');
    }
    void polygon(std::uint32_t count, const WzGePoint3d* pPoints) override
    {
        RecordingGeometry::polygon(count, pPoints);
        order.push_back('p');
    }
    // Clip pushes: the boundary and the flags at the push are kept; the
    // answer is set or the push fails as the test asks.
    using RecordingGeometry::pushClipBoundary;
    void pushClipBoundary(WzGiClipBoundary* pBoundary) override
    {
        pushedFlags = pTraits->flags;
        pushedBox.assign(pBoundary->m_Points.begin(), pBoundary->m_Points.end());
        pushedPoint = pBoundary->m_ptPoint;
        if (pushFails) throw WzError(eInvalidInput);
        ++depth;
        if (clipAway) pTraits->flags |= 0x80000u;
    }
    void popClipBoundary() override
    {
        ++clipPops;
        --depth;
    }
    bool clipAway = false;
    bool pushFails = false;
    int depth = 0;
    int clipPops = 0;
    std::uint32_t pushedFlags = 0;
    std::vector<WzGePoint2d> pushedBox;
    WzGePoint3d pushedPoint;
};

class HatchWorldDraw : public WzGiDummyCommonDraw<WzGiWorldDraw>
{
public:
    HatchWorldDraw() { geometry_.pTraits = &traits; }
    WzGiRegenType regenType() const override { return regen; }
    WzGiSubEntityTraits& subEntityTraits() const override { return traits; }
    WzGiGeometry* rawGeometry() const override { return &geometry_; }
    WzGiWorldGeometry& geometry() const override { return geometry_; }
    WzGiContext* context() override { return &ctx; }
    double deviation(std::int32_t, const WzGePoint3d&) const override { return dev; }
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }

    WzGiRegenType regen = kWzGiStandardDisplay;
    double dev = 0.01;
    mutable WzStaticRxObject<HatchTraits> traits;
    mutable WzStaticRxObject<HatchGeometry> geometry_;
    draw_test::TestContext ctx;
};

double shellArea(const ShellCall& s)
{
    double area = 0.0;
    for (std::size_t f = 0; f + 3 < s.faces.size(); f += 4)
    {
        const WzGePoint3d& a = s.vertices[std::size_t(s.faces[f + 1])];
        const WzGePoint3d& b = s.vertices[std::size_t(s.faces[f + 2])];
        const WzGePoint3d& c = s.vertices[std::size_t(s.faces[f + 3])];
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2.0;
    }
    return area;
}

WzArray<WzGePoint2d> squarePoints(double x0, double y0, double size)
{
    WzArray<WzGePoint2d> p;
    p.append(WzGePoint2d(x0, y0));
    p.append(WzGePoint2d(x0 + size, y0));
    p.append(WzGePoint2d(x0 + size, y0 + size));
    p.append(WzGePoint2d(x0, y0 + size));
    return p;
}

WzCmColor trueColor(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    WzCmColor c;
    c.setRGB(r, g, b);
    return c;
}

std::uint32_t rgbOf(const WzCmEntityColor& c)
{
    return c.color() & 0xFFFFFFu;
}

class HatchDrawTest : public PerClassDataTest
{
protected:
    static WzDbHatchImpl* rec(const WzDbHatch* p) { return static_cast<WzDbHatchImpl*>(WzDbObjectImpl::getImpl(p)); }

    // A hatch over a square of 10 at (x0, y0) with a hole of 2 in its middle
    // when asked; "SOLID" or a predefined pattern.
    WzSmartPtr<WzDbHatch> square(const char16_t* pattern, double x0 = 0.0, double y0 = 0.0, bool hole = false)
    {
        WzSmartPtr<WzDbHatch> p = resident<WzDbHatch>();
        p->setPattern(WzDbHatch::kPreDefined, WzString(pattern));
        const WzArray<double> noBulges;
        p->appendLoop(WzDbHatchLoop::kExternal | WzDbHatchLoop::kPolyline, squarePoints(x0, y0, 10.0), noBulges);
        if (hole) p->appendLoop(WzDbHatchLoop::kPolyline, squarePoints(x0 + 4.0, y0 + 4.0, 2.0), noBulges);
        return p;
    }
    WzSmartPtr<WzDbHatch> gradient(const char16_t* name, const WzCmColor& c0, const WzCmColor& c1,
                                   const WzArray<WzGePoint2d>& outline)
    {
        WzSmartPtr<WzDbHatch> p = resident<WzDbHatch>();
        p->setHatchObjectType(1);
        p->setGradientName(WzString(name));
        const WzCmColor colors[2] = {c0, c1};
        const double values[2] = {0.0, 1.0};
        p->setGradientColors(2, colors, values);
        p->appendLoop(WzDbHatchLoop::kExternal | WzDbHatchLoop::kPolyline, outline, WzArray<double>());
        return p;
    }
    void draw(WzDbHatch* p, HatchWorldDraw& wd)
    {
        wd.ctx.pDb = m_pDb.get();
        p->subWorldDraw(&wd);
    }
};

TEST_F(HatchDrawTest, WhatEachKindOfHatchEmits)
{
    struct Case
    {
        const char* what;
        const char16_t* pattern;
        bool background;
        int maxDensity;
        const char* order; // 's' shell, 'd' dashes (any number), 'p' polygon
    };
    const Case cases[] = {
        {"solid", u"SOLID", false, 1000000, "s"},
        {"pattern", u"ANSI31", false, 1000000, "d"},
        {"pattern over a background", u"ANSI31", true, 1000000, "sd"},
        {"too dense", u"ANSI31", false, 10, "s"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_services.setMAXHATCHDENSITY(c.maxDensity);
        WzSmartPtr<WzDbHatch> p = square(c.pattern, 0.0, 0.0, true);
        p->setColorIndex(3);
        const WzCmEntityColor entity = p->color();
        if (c.background) p->setBackgroundColor(trueColor(10, 20, 30));
        HatchWorldDraw wd;
        wd.traits.flags = 0x4;
        draw(p.get(), wd);
        std::string order;
        for (char o : wd.geometry_.order)
            if (order.empty() || order.back() != o) order.push_back(o);
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(wd.traits.flags, 0x4u) << "flags are put back";
        for (const ShellCall& s : wd.geometry_.shells)
        {
            // The square less its hole, filled, with the fill flags.
            EXPECT_NEAR(shellArea(s), 96.0, 1e-9);
            EXPECT_EQ(s.fill, 1);
            EXPECT_EQ(s.flags, 0x4u | 0x1000010u);
            EXPECT_TRUE(s.colors.empty());
            EXPECT_EQ(s.visibility.size(), s.faces.size() / 4 * 3);
            if (c.background)
            {
                EXPECT_EQ(rgbOf(s.color), 0x0A141Eu);
            }
            else
                EXPECT_EQ(s.color, entity);
        }
        // Dashes: markers 1, 2, ... in order, the entity colour, flag 0x2,
        // each inside the square and outside the hole; ANSI31's lines lie
        // 0.125 apart, so together they are as long as the area / 0.125.
        double total = 0.0;
        for (std::size_t i = 0; i < wd.geometry_.dashes.size(); ++i)
        {
            const DashCall& d = wd.geometry_.dashes[i];
            EXPECT_EQ(d.marker, std::int64_t(i) + 1);
            EXPECT_EQ(d.color, entity);
            EXPECT_EQ(d.flags, 0x4u | 0x2u);
            for (const WzGePoint3d& q : {d.a, d.b})
            {
                EXPECT_TRUE(q.x > -1e-9 && q.x < 10 + 1e-9 && q.y > -1e-9 && q.y < 10 + 1e-9);
                EXPECT_EQ(q.z, 0.0);
            }
            const WzGePoint3d mid((d.a.x + d.b.x) / 2, (d.a.y + d.b.y) / 2, 0);
            EXPECT_FALSE(mid.x > 4 + 1e-9 && mid.x < 6 - 1e-9 && mid.y > 4 + 1e-9 && mid.y < 6 - 1e-9);
            total += d.a.distanceTo(d.b);
        }
        if (!wd.geometry_.dashes.empty())
        {
            EXPECT_NEAR(total, 96.0 / 0.125, 2 * 10.0 * std::sqrt(2.0));
            EXPECT_EQ(p->strokeCount(), wd.geometry_.dashes.size());
        }
    }
}

TEST_F(HatchDrawTest, ExtentsFillModeLinetypeAndTheCaches)
{
    {
        // Extents: one polygon per loop, nothing evaluated.
        WzSmartPtr<WzDbHatch> p = square(u"ANSI31", 0.0, 0.0, true);
        HatchWorldDraw wd;
        wd.regen = kWzGiForExtents;
        draw(p.get(), wd);
        EXPECT_EQ(wd.geometry_.order, (std::vector<char>{'p', 'p'}));
        ASSERT_EQ(wd.geometry_.polygons.size(), 2u);
        EXPECT_TRUE(wd.geometry_.polygons[1][0].isEqualTo(WzGePoint3d(4, 4, 0)));
        EXPECT_FALSE(rec(p.get())->m_strokesValid);
        EXPECT_FALSE(rec(p.get())->m_cachedFill);
    }
    {
        // FILLMODE off: nothing at all, and world draw is done.
        WzSmartPtr<WzDbHatch> p = square(u"SOLID");
        m_pDb->impl()->m_FILLMODE = 0;
        HatchWorldDraw wd;
        wd.ctx.pDb = m_pDb.get();
        EXPECT_TRUE(p->subWorldDraw(&wd));
        EXPECT_TRUE(wd.geometry_.order.empty());
        m_pDb->impl()->m_FILLMODE = 1;
    }
    for (const int hpLinetype : {0, 1})
    {
        m_services.setHPLINETYPE(std::int16_t(hpLinetype));
        WzSmartPtr<WzDbHatch> p = square(u"ANSI31");
        HatchWorldDraw wd;
        draw(p.get(), wd);
        EXPECT_EQ(wd.traits.linetypeSet, hpLinetype == 0);
        if (hpLinetype == 0)
        {
            EXPECT_EQ(wd.traits.linetype, m_pDb->continuousLinetypeId());
        }
    }
    m_services.setHPLINETYPE(0);
    {
        // Same deviation: no new evaluation; half: a new one; double: none.
        WzSmartPtr<WzDbHatch> p = square(u"SOLID");
        HatchWorldDraw wd;
        wd.dev = 0.1;
        draw(p.get(), wd);
        // Holding the meshes keeps a new one from taking an old one's address.
        const std::shared_ptr<WzDbHatchFillMesh> firstHeld = rec(p.get())->m_cachedFill;
        const WzDbHatchFillMesh* first = firstHeld.get();
        ASSERT_TRUE(first);
        draw(p.get(), wd);
        EXPECT_EQ(rec(p.get())->m_cachedFill.get(), first);
        wd.dev = 0.05;
        draw(p.get(), wd);
        const std::shared_ptr<WzDbHatchFillMesh> secondHeld = rec(p.get())->m_cachedFill;
        const WzDbHatchFillMesh* second = secondHeld.get();
        EXPECT_NE(second, first);
        EXPECT_EQ(rec(p.get())->m_cachedFillTolerance, 0.05);
        wd.dev = 0.2;
        draw(p.get(), wd);
        EXPECT_EQ(rec(p.get())->m_cachedFill.get(), second);
        EXPECT_EQ(rec(p.get())->m_cachedFillTolerance, 0.05);
        EXPECT_EQ(wd.geometry_.shells.size(), 4u);
    }
}

TEST_F(HatchDrawTest, PolygonModesDrawTheBoundaryBeforeOrInsteadOfTheFill)
{
    struct Case
    {
        const char* what;
        int mode;
        const char16_t* pattern; // null for a gradient
        bool hole;
        int style;
        const char* order;      // 'p' polygon, 's' shell, 'd' dashes (runs collapsed)
        std::size_t meshShells; // shells with edge visibility: the fill mesh
        std::size_t shells;
    };
    const Case cases[] = {
        {"off", 0, u"SOLID", true, 0, "s", 1, 1},
        {"one loop, polygons only", 1, u"SOLID", false, 0, "p", 0, 0},
        {"one loop, polygons and the fill", 2, u"SOLID", false, 0, "ps", 1, 1},
        {"two loops, the nested shell only", 1, u"SOLID", true, 0, "s", 0, 1},
        {"two loops, the nested shell and the fill", 2, u"SOLID", true, 0, "s", 1, 2},
        {"an outer style with an external loop keeps the fill", 1, u"SOLID", true, 1, "s", 1, 1},
        {"a gradient draws no polygons", 1, nullptr, false, 0, "s", 1, 1},
        {"a pattern has no fill to replace", 1, u"ANSI31", false, 0, "d", 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WzSmartPtr<WzDbHatch> p =
            c.pattern ? square(c.pattern, 0.0, 0.0, c.hole)
                      : gradient(u"LINEAR", trueColor(255, 0, 0), trueColor(0, 0, 255), squarePoints(0, 0, 10));
        rec(p.get())->m_hatchStyle = std::int16_t(c.style);
        HatchWorldDraw wd;
        wd.ctx.polygonMode = c.mode;
        draw(p.get(), wd);
        std::string order;
        for (char o : wd.geometry_.order)
            if (order.empty() || order.back() != o) order.push_back(o);
        EXPECT_EQ(order, c.order);
        std::size_t mesh = 0;
        for (const ShellCall& s : wd.geometry_.shells) mesh += s.visibility.empty() ? 0 : 1;
        EXPECT_EQ(mesh, c.meshShells);
        EXPECT_EQ(wd.geometry_.shells.size(), c.shells);
        if (std::string(c.order) == "p")
        {
            // The square's four corners, the closing repeat removed.
            ASSERT_EQ(wd.geometry_.polygons.size(), 1u);
            EXPECT_EQ(wd.geometry_.polygons[0].size(), 4u);
        }
        if (c.shells == 2)
        {
            // The nested shell comes first: the outline with its hole.
            const ShellCall& nested = wd.geometry_.shells[0];
            EXPECT_TRUE(nested.visibility.empty());
            EXPECT_NE(std::find(nested.faces.begin(), nested.faces.end(), -4), nested.faces.end());
        }
    }
}

TEST_F(HatchDrawTest, TheExtentsTestPushesTheLoopBoxAndStopsWhenClippedAway)
{
    struct Case
    {
        const char* what;
        std::uint32_t flags;
        bool clipAway, pushFails;
        bool drawn;
        int pops;
    };
    const Case cases[] = {
        {"not asked", 0x0, true, false, true, 0},
        {"visible", 0x20000, false, false, true, 1},
        {"clipped away", 0x20000, true, false, false, 1},
        {"a failing push counts as clipped away", 0x20000, false, true, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WzSmartPtr<WzDbHatch> p = square(u"SOLID", 2.0, 3.0);
        rec(p.get())->m_elevation = 5.0;
        HatchWorldDraw wd;
        wd.traits.flags = c.flags;
        wd.geometry_.clipAway = c.clipAway;
        wd.geometry_.pushFails = c.pushFails;
        draw(p.get(), wd);
        EXPECT_EQ(!wd.geometry_.shells.empty(), c.drawn);
        EXPECT_EQ(wd.geometry_.clipPops, c.pops);
        EXPECT_EQ(wd.geometry_.depth, 0);
        if (c.flags == 0) continue;
        EXPECT_EQ(wd.geometry_.pushedFlags & 0x40000u, 0x40000u);
        EXPECT_EQ(wd.traits.flags & 0x40000u, 0u);
        ASSERT_EQ(wd.geometry_.pushedBox.size(), 2u);
        EXPECT_TRUE(wd.geometry_.pushedBox[0].isEqualTo(WzGePoint2d(2, 3), WzGeTolerance(1e-9, 1e-9)));
        EXPECT_TRUE(wd.geometry_.pushedBox[1].isEqualTo(WzGePoint2d(12, 13), WzGeTolerance(1e-9, 1e-9)));
        EXPECT_TRUE(wd.geometry_.pushedPoint.isEqualTo(WzGePoint3d(0, 0, 5)));
    }
}

TEST_F(HatchDrawTest, DashesFarFromTheOriginAndOnATiltedPlane)
{
    // At 1e7 the offset comes back once: the dashes lie on the square there.
    WzSmartPtr<WzDbHatch> p = square(u"ANSI31", 1e7, -1e7);
    HatchWorldDraw wd;
    draw(p.get(), wd);
    ASSERT_FALSE(wd.geometry_.dashes.empty());
    double total = 0.0;
    for (const DashCall& d : wd.geometry_.dashes)
    {
        for (const WzGePoint3d& q : {d.a, d.b})
            EXPECT_TRUE(q.x > 1e7 - 1e-6 && q.x < 1e7 + 10 + 1e-6 && q.y > -1e7 - 1e-6 && q.y < -1e7 + 10 + 1e-6);
        // Each dash runs at 45 degrees.
        EXPECT_NEAR(std::fabs(d.b.x - d.a.x), std::fabs(d.b.y - d.a.y), 1e-6);
        total += d.a.distanceTo(d.b);
    }
    EXPECT_NEAR(total, 100.0 / 0.125, 2 * 10.0 * std::sqrt(2.0));

    // A hatch whose plane is tilted and raised draws through the plane's
    // matrix: every point lies in the plane.
    WzSmartPtr<WzDbHatch> q = square(u"SOLID");
    WzGeVector3d n(1.0, -2.0, 3.0);
    n.normalize();
    rec(q.get())->m_normal = n;
    rec(q.get())->m_elevation = 4.0;
    HatchWorldDraw tilted;
    draw(q.get(), tilted);
    ASSERT_EQ(tilted.geometry_.shells.size(), 1u);
    for (const WzGePoint3d& v : tilted.geometry_.shells[0].vertices)
        EXPECT_NEAR(v.x * n.x + v.y * n.y + v.z * n.z, 4.0, 1e-9);
    EXPECT_EQ(tilted.geometry_.pushes, tilted.geometry_.pops);
    EXPECT_NEAR(shellArea(tilted.geometry_.shells[0]), 100.0 * std::fabs(n.z), 1e-9) << "seen from above";
}

TEST_F(HatchDrawTest, EvaluationEdgeCases)
{
    // No loops: nothing and 0.
    WzSmartPtr<WzDbHatch> empty = resident<WzDbHatch>();
    empty->setPattern(WzDbHatch::kPreDefined, WzString(u"SOLID"));
    EXPECT_EQ(rec(empty.get())->evaluateHatch(100, 0.0, false), 0);
    EXPECT_FALSE(rec(empty.get())->m_cachedFill);

    // A pattern whose lines cannot be made is filled: 292.
    WzSmartPtr<WzDbHatch> p = square(u"ANSI31");
    WzDbHatchImpl& r = *rec(p.get());
    r.m_patternLines.clear();
    r.m_patternName = WzString(u"NOSUCHPATTERN");
    r.m_fillAsSolid = false;
    EXPECT_EQ(r.evaluateHatch(1000000, 0.0, false), eHatchTooDense);
    ASSERT_TRUE(r.m_cachedFill);
    ShellCall fill;
    fill.vertices.assign(r.m_cachedFill->vertices.begin(), r.m_cachedFill->vertices.end());
    fill.faces.assign(r.m_cachedFill->faces.begin(), r.m_cachedFill->faces.end());
    EXPECT_NEAR(shellArea(fill), 100.0, 1e-9);
    EXPECT_TRUE(r.m_strokeStarts.isEmpty());

    // Missing lines of a known pattern come from its definition first.
    r.m_patternName = WzString(u"ANSI31");
    r.m_fillAsSolid = false;
    EXPECT_EQ(r.evaluateHatch(1000000, 0.0, false), 0);
    EXPECT_FALSE(r.m_strokeStarts.isEmpty());
    EXPECT_EQ(r.m_patternLines.size(), 1u);

    // Too many dashes: a mesh, no dashes, 292.
    r.m_fillAsSolid = false;
    EXPECT_EQ(r.evaluateHatch(5, 0.0, false), eHatchTooDense);
    EXPECT_TRUE(r.m_strokeStarts.isEmpty());
    EXPECT_TRUE(r.m_cachedFill && !r.m_cachedFill->faces.isEmpty());

    // A solid of two line edges that do not meet: closed onto its start,
    // a zero area; a single open spline edge gets a straight closing edge.
    WzSmartPtr<WzDbHatch> s = resident<WzDbHatch>();
    s->setPattern(WzDbHatch::kPreDefined, WzString(u"SOLID"));
    WzDbHatchLoop loop;
    loop.m_loopType = WzDbHatchLoop::kExternal;
    loop.m_hasGeometry = true;
    WzDbHatchEdge spline;
    spline.m_type = WzDbHatchEdge::kSpline;
    spline.m_degree = 2;
    for (double k : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0}) spline.m_knots.append(k);
    spline.m_controlPoints.append(WzGePoint2d(0, 0));
    spline.m_controlPoints.append(WzGePoint2d(5, 10));
    spline.m_controlPoints.append(WzGePoint2d(10, 0));
    loop.m_edges.push_back(spline);
    WzDbHatchImpl& sr = *rec(s.get());
    sr.m_loops.push_back(loop);
    sr.m_cachedFillTolerance = 0.001;
    EXPECT_EQ(sr.evaluateHatch(100, 0.0, false), 0);
    ASSERT_TRUE(sr.m_cachedFill);
    // The area under a quadratic Bezier of height 10 over 10: 2/3 * 10 * 5.
    ShellCall curvedFill;
    curvedFill.vertices.assign(sr.m_cachedFill->vertices.begin(), sr.m_cachedFill->vertices.end());
    curvedFill.faces.assign(sr.m_cachedFill->faces.begin(), sr.m_cachedFill->faces.end());
    EXPECT_NEAR(shellArea(curvedFill), 2.0 / 3.0 * 50.0, 0.05);
}

TEST_F(HatchDrawTest, GradientColoursAgainstClosedForms)
{
    const WzCmColor black = trueColor(0, 0, 0), white = trueColor(255, 255, 255);
    // A rectangle with a vertex half way along its lower side.
    WzArray<WzGePoint2d> outline;
    for (const WzGePoint2d& q : {WzGePoint2d(0, 0), WzGePoint2d(5, 0), WzGePoint2d(10, 0), WzGePoint2d(10, 3),
                                 WzGePoint2d(0, 3)})
        outline.append(q);
    for (const bool inverted : {false, true})
    {
        WzSmartPtr<WzDbHatch> p = gradient(inverted ? u"INVLINEAR" : u"LINEAR", black, white, outline);
        HatchWorldDraw wd;
        draw(p.get(), wd);
        ASSERT_EQ(wd.geometry_.shells.size(), 1u);
        const ShellCall& s = wd.geometry_.shells[0];
        EXPECT_EQ(s.flags & 0x1000018u, 0x1000018u);
        EXPECT_EQ(s.color.colorMethod(), WzCmEntityColor::kByColor);
        ASSERT_EQ(s.colors.size(), s.vertices.size());
        bool half = false;
        for (std::size_t i = 0; i < s.vertices.size(); ++i)
        {
            const double x = s.vertices[i].x;
            const std::uint32_t grey = rgbOf(s.colors[i]) & 0xFF;
            const std::uint32_t expected = std::uint32_t(std::floor((inverted ? 10 - x : x) / 10.0 * 255.0 + 0.5));
            EXPECT_EQ(grey, expected) << x;
            EXPECT_EQ(rgbOf(s.colors[i]), grey * 0x010101u);
            half = half || x == 5.0;
        }
        EXPECT_TRUE(half);
        EXPECT_NEAR(shellArea(s), 30.0, 1e-9);
    }
    // 0.5 between 0 and 255 rounds up; the ends give the colours themselves.
    const std::uint32_t rgb[6] = {0, 10, 255, 255, 11, 0};
    EXPECT_EQ(rgbOf(WzDbHatchImpl::gradientColorAt(0.5, rgb)), 0x800B80u);
    EXPECT_EQ(rgbOf(WzDbHatchImpl::gradientColorAt(0.0, rgb)), 0x000AFFu);
    EXPECT_EQ(rgbOf(WzDbHatchImpl::gradientColorAt(1.0, rgb)), 0xFF0B00u);
    // Spherical: 1 at the centre, 0 from R on; zero-sized boxes never divide.
    const WzGePoint2d lo(2, 1), hi(10, 5);
    EXPECT_NEAR(WzDbHatchImpl::gradientValue(lo, hi, WzGePoint2d(6, 3), 1, false, 0.7, 0.0), 1.0, 1e-12);
    EXPECT_EQ(WzDbHatchImpl::gradientValue(lo, hi, WzGePoint2d(6, 7.01), 1, false, 0.7, 0.0), 0.0);
    EXPECT_EQ(WzDbHatchImpl::gradientValue(lo, hi, WzGePoint2d(6, 7.01), 1, true, 0.7, 0.0), 1.0);
    const double l = 3.0, r = 4.0;
    EXPECT_NEAR(WzDbHatchImpl::gradientValue(lo, hi, WzGePoint2d(6 + l * std::cos(1.0), 3 + l * std::sin(1.0)), 1,
                                             false, 0.0, 0.0),
                (std::sqrt(2 * r * r - l * l) - r) / r / (std::sqrt(2.0) - 1), 1e-12);
    for (int shape = 1; shape <= 5; ++shape)
    {
        const double v = WzDbHatchImpl::gradientValue(lo, WzGePoint2d(2, 5), WzGePoint2d(2, 3), shape, false, 0.3, 0.2);
        EXPECT_TRUE(v >= 0.0 && v <= 1.0) << shape;
        const double w = WzDbHatchImpl::gradientValue(lo, lo, lo, shape, false, 0.0, 0.0);
        EXPECT_TRUE(w >= 0.0 && w <= 1.0) << shape;
    }
    EXPECT_EQ(thrownCode([&] { WzDbHatchImpl::gradientValue(lo, hi, lo, 6, false, 0, 0); }), eInvalidInput);
}

TEST_F(HatchDrawTest, GradientMeshesStayInsideTheFill)
{
    // An L shape: every gradient shape's cut covers exactly its area, every
    // vertex lies on the fill, and only the outline's edges are shown.
    WzArray<WzGePoint2d> outline;
    for (const WzGePoint2d& q : {WzGePoint2d(0, 0), WzGePoint2d(8, 0), WzGePoint2d(8, 3), WzGePoint2d(3, 3),
                                 WzGePoint2d(3, 7), WzGePoint2d(0, 7)})
        outline.append(q);
    const double area = 8 * 3 + 3 * 4;
    auto onOutline = [](const WzGePoint3d& a, const WzGePoint3d& b) {
        const WzGePoint2d m((a.x + b.x) / 2, (a.y + b.y) / 2);
        const double eps = 1e-7;
        return ((std::fabs(m.y) < eps || std::fabs(m.y - 3) < eps) && m.x > -eps && m.x < 8 + eps &&
                (std::fabs(m.y - 3) >= eps || m.x > 3 - eps)) ||
               (std::fabs(m.x - 8) < eps && m.y < 3 + eps) || (std::fabs(m.x - 3) < eps && m.y > 3 - eps) ||
               std::fabs(m.y - 7) < eps || std::fabs(m.x) < eps;
    };
    for (const char16_t* name : {u"SPHERICAL", u"INVHEMISPHERICAL", u"CURVED", u"CYLINDER", u"INVCYLINDER"})
        for (const double angle : {0.0, 0.6})
        {
            SCOPED_TRACE(wztest::narrow(WzString(name)) + " " + std::to_string(angle));
            WzSmartPtr<WzDbHatch> p = gradient(name, trueColor(200, 0, 0), trueColor(0, 0, 200), outline);
            p->setGradientAngle(angle);
            HatchWorldDraw wd;
            draw(p.get(), wd);
            ASSERT_EQ(wd.geometry_.shells.size(), 1u);
            const ShellCall& s = wd.geometry_.shells[0];
            EXPECT_NEAR(shellArea(s), area, 1e-6);
            ASSERT_EQ(s.colors.size(), s.vertices.size());
            for (const WzGePoint3d& v : s.vertices)
            {
                const bool inL = v.x > -1e-7 && v.y > -1e-7 && ((v.x < 8 + 1e-7 && v.y < 3 + 1e-7) ||
                                                                (v.x < 3 + 1e-7 && v.y < 7 + 1e-7));
                EXPECT_TRUE(inL) << v.x << " " << v.y;
            }
            for (std::size_t f = 0, e = 0; f + 3 < s.faces.size(); f += 4, e += 3)
                for (std::size_t k = 0; k < 3; ++k)
                {
                    if (s.visibility[e + k])
                    {
                        EXPECT_TRUE(onOutline(s.vertices[std::size_t(s.faces[f + 1 + k])],
                                              s.vertices[std::size_t(s.faces[f + 1 + (k + 1) % 3])]));
                    }
                }
        }
}

TEST_F(HatchDrawTest, GradientErrorsAndExplode)
{
    const WzCmColor red = trueColor(255, 0, 0), blue = trueColor(0, 0, 255);
    {
        // A lower-case name is no gradient: the drawing fails with 5.
        WzSmartPtr<WzDbHatch> p = gradient(u"linear", red, blue, squarePoints(0, 0, 10));
        HatchWorldDraw wd;
        EXPECT_EQ(thrownCode([&] { draw(p.get(), wd); }), eInvalidInput);
        // Fewer than two colours: 28.
        WzSmartPtr<WzDbHatch> q = gradient(u"LINEAR", red, blue, squarePoints(0, 0, 10));
        rec(q.get())->m_gradientColors.removeLast();
        HatchWorldDraw wd2;
        EXPECT_EQ(thrownCode([&] { draw(q.get(), wd2); }), eInvalidIndex);
    }
    {
        // Explode gives a plain solid in the entity colour; the gradient and
        // its mesh are back afterwards.
        WzSmartPtr<WzDbHatch> p = gradient(u"SPHERICAL", red, blue, squarePoints(0, 0, 10));
        p->setColorIndex(5);
        const WzCmEntityColor entity = p->color();
        HatchWorldDraw shown;
        draw(p.get(), shown);
        const WzDbHatchFillMesh* mesh = rec(p.get())->m_cachedFill.get();
        ASSERT_TRUE(mesh);
        HatchWorldDraw exploded;
        exploded.regen = WzGiRegenType(5);
        draw(p.get(), exploded);
        ASSERT_EQ(exploded.geometry_.shells.size(), 1u);
        const ShellCall& s = exploded.geometry_.shells[0];
        EXPECT_TRUE(s.colors.empty());
        EXPECT_EQ(s.flags & 0x8u, 0u);
        EXPECT_EQ(s.color, entity);
        EXPECT_NEAR(shellArea(s), 100.0, 1e-9);
        EXPECT_TRUE(p->isGradient());
        EXPECT_EQ(rec(p.get())->m_cachedFill.get(), mesh);
        EXPECT_TRUE(rec(p.get())->m_strokesValid);
    }
}

// Host services that keep the warnings they get: the host's own messages,
// and apart from them those of a group with their group.
class FillWarningRecorder : public HvHostAppServices
{
public:
    using HvHostAppServices::warning;
    void warning(const void*, const WzString& text) override { m_texts.push_back(text); }
    void reportWarning(const WzString& group, const WzString& text) override
    {
        m_groups.push_back(group);
        m_grouped.push_back(text);
    }
    std::vector<WzString> m_texts;
    std::vector<WzString> m_groups;
    std::vector<WzString> m_grouped;
};

// A solid hatch whose boundary, a star, crosses itself more often than the
// fill's budget allows (434 times, the budget lowered to 100) draws no fill
// but its loop's outline, and says so once however often it is drawn again.
// Under the real budget the same star is filled.
TEST_F(HatchDrawTest, FillPastTheCrossingBudgetIsOutlinedAndToldOnce)
{
    WzStaticRxObject<FillWarningRecorder> recorder;
    m_pDb->setAppServices(&recorder);
    WzSmartPtr<WzDbHatch> p = resident<WzDbHatch>();
    p->setPattern(WzDbHatch::kPreDefined, WzString(u"SOLID"));
    WzArray<WzGePoint2d> star;
    for (int i = 0; i < 31; ++i)
    {
        const double t = 2 * std::numbers::pi * double((i * 15) % 31) / 31 + 0.3;
        star.append(WzGePoint2d(20 * std::cos(t) + 5, 20 * std::sin(t) - 2));
    }
    p->appendLoop(WzDbHatchLoop::kExternal | WzDbHatchLoop::kPolyline, star, WzArray<double>());
    WzGeHatchWorkLimits limits;
    limits.crossings = 100;
    for (int pass = 0; pass < 2; ++pass)
    {
        const WzGeHatchWorkLimitsScope low(limits);
        rec(p.get())->resetCaches();
        HatchWorldDraw wd;
        draw(p.get(), wd);
        EXPECT_TRUE(wd.geometry_.shells.empty());
        // The star's 31 corners, closed.
        ASSERT_EQ(wd.geometry_.outlines.size(), 1u);
        const std::vector<WzGePoint3d>& outline = wd.geometry_.outlines[0];
        ASSERT_EQ(outline.size(), 32u);
        EXPECT_TRUE(outline.front().isEqualTo(outline.back()));
        EXPECT_NEAR(outline[0].x, 20 * std::cos(0.3) + 5, 1e-9);
        EXPECT_NEAR(outline[0].y, 20 * std::sin(0.3) - 2, 1e-9);
    }
    m_pDb->setAppServices(&m_services);
    ASSERT_EQ(recorder.m_texts.size(), 1u);
    EXPECT_FALSE(recorder.m_texts[0].isEmpty());
    ASSERT_EQ(recorder.m_grouped.size(), 1u);
    EXPECT_EQ(recorder.m_groups[0], WzString(u"HATCH"));
    EXPECT_EQ(recorder.m_grouped[0],
              WzString(u"A hatch was too complex to fill: its boundary was drawn as outlines instead"));
    rec(p.get())->resetCaches();
    HatchWorldDraw filled;
    draw(p.get(), filled);
    EXPECT_EQ(filled.geometry_.shells.size(), 1u);
    EXPECT_TRUE(filled.geometry_.outlines.empty());
}

// The sweeps' work limits, lowered so that a boundary of a few hundred sides
// passes them as one of hundreds of thousands passes the real ones: pattern
// lines may meet 200 sides in all, the fill's sweep may take 32 steps a side.
WzGeHatchWorkLimits lowHatchWorkLimits()
{
    WzGeHatchWorkLimits limits;
    limits.lineEntries = 200;
    limits.sweep.minSteps = 0;
    limits.sweep.stepsPerRecord = 32;
    return limits;
}

// Past the (lowered) work limits: 200 nested squares under ANSI31 (its lines
// meet the squares' sides some 4,000 times; the fill's sweep re-sorts a
// status of up to 400 sides at every event) and 60 upright strips side by
// side under horizontal lines (3 lines, each across all 120 long sides; along
// the fill's sweep two at a time). The pattern gives way to a fill, which the
// strips get and the nested squares lose as well: they draw their loops'
// outlines in the hatch's colour and plane instead. The host is told once
// however often the hatch is drawn, by its own message and by one of the
// group "HATCH" that says what was drawn. Under the real limits both draw
// their patterns.
TEST_F(HatchDrawTest, PatternsPastTheSweepBudgetAreFilledOrOutlinedAndToldOnce)
{
    struct Case
    {
        const char* name;
        bool strips;
        std::size_t shells;
        double area;
        std::size_t outlines;
        const char16_t* told;
    };
    constexpr double kGap = 0.005; // between nested squares
    for (const Case& c :
         {Case{"nested squares", false, 0, 0.0, 200,
               u"A hatch was too complex to pattern or fill: its boundary was drawn as outlines instead"},
          Case{"strips", true, 1, 180.0, 0, u"A hatch was too complex to pattern: it was drawn as a solid fill instead"}})
    {
        SCOPED_TRACE(c.name);
        WzStaticRxObject<FillWarningRecorder> recorder;
        recorder.setMAXHATCHDENSITY(1000000);
        m_pDb->setAppServices(&recorder);
        WzSmartPtr<WzDbHatch> p = resident<WzDbHatch>();
        if (c.strips)
        {
            p->setPattern(WzDbHatch::kUserDefined, WzString(u"_USER"));
            WzHatchPatternLine line;
            line.offset = WzGeVector2d(0.0, 1.0);
            line.basePoint = WzGePoint2d(0.0, 0.5);
            rec(p.get())->m_patternLines.assign(1, line);
            for (int i = 0; i < 60; ++i)
            {
                // Strips of 1 x 3.
                WzArray<WzGePoint2d> strip;
                for (const WzGePoint2d& q : {WzGePoint2d(2.0 * i, 0.0), WzGePoint2d(2.0 * i + 1.0, 0.0),
                                             WzGePoint2d(2.0 * i + 1.0, 3.0), WzGePoint2d(2.0 * i, 3.0)})
                    strip.append(q);
                p->appendLoop(WzDbHatchLoop::kPolyline, strip, WzArray<double>());
            }
        }
        else
        {
            p->setPattern(WzDbHatch::kPreDefined, WzString(u"ANSI31"));
            for (int k = 1; k <= 200; ++k)
                p->appendLoop(WzDbHatchLoop::kPolyline, squarePoints(0.3 - kGap * k, 0.2 - kGap * k, 2 * kGap * k),
                              WzArray<double>());
            p->setColorIndex(3);
            rec(p.get())->m_elevation = 2.5;
        }
        for (int pass = 0; pass < 2; ++pass)
        {
            const WzGeHatchWorkLimitsScope low(lowHatchWorkLimits());
            rec(p.get())->resetCaches();
            HatchWorldDraw wd;
            // Finer than the loops' spacing; then 20 loops to a cell of the
            // deviation, which draw the same pixels: some tens of outlines
            // are drawn, reaching the outermost loop to within a cell.
            wd.dev = pass == 0 ? kGap / 10 : 20 * kGap;
            rec(p.get())->m_cachedFillTolerance = 0.0;
            draw(p.get(), wd);
            EXPECT_TRUE(wd.geometry_.dashes.empty());
            EXPECT_TRUE(rec(p.get())->m_fillAsSolid);
            ASSERT_EQ(wd.geometry_.shells.size(), c.shells);
            if (c.shells)
            {
                EXPECT_NEAR(shellArea(wd.geometry_.shells[0]), c.area, 1e-6);
            }
            if (pass == 1 && c.outlines)
            {
                const auto& outlines = wd.geometry_.outlines;
                EXPECT_GE(outlines.size(), c.outlines / 40);
                EXPECT_LE(outlines.size(), c.outlines / 10);
                ASSERT_FALSE(outlines.empty());
                EXPECT_NEAR(outlines.front()[0].x, 0.3 - kGap, 1e-12);
                EXPECT_NEAR(outlines.back()[0].x, 0.3 - kGap * double(c.outlines), 20 * kGap);
                continue;
            }
            ASSERT_EQ(wd.geometry_.outlines.size(), c.outlines);
            for (std::size_t i = 0; i < c.outlines; ++i)
            {
                // Loop k + 1, its four corners closed, at the elevation.
                const std::vector<WzGePoint3d>& o = wd.geometry_.outlines[i];
                ASSERT_EQ(o.size(), 5u);
                const double k = double(i + 1);
                EXPECT_NEAR(o[0].x, 0.3 - kGap * k, 1e-12);
                EXPECT_NEAR(o[2].y, 0.2 + kGap * k, 1e-12);
                EXPECT_TRUE(o[4].isEqualTo(o[0]));
                for (const WzGePoint3d& q : o) EXPECT_EQ(q.z, 2.5);
                EXPECT_EQ(wd.geometry_.outlineColors[i].colorIndex(), 3);
            }
        }
        rec(p.get())->resetCaches();
        HatchWorldDraw patterned;
        draw(p.get(), patterned);
        EXPECT_FALSE(patterned.geometry_.dashes.empty());
        EXPECT_TRUE(patterned.geometry_.outlines.empty());
        m_pDb->setAppServices(&m_services);
        ASSERT_EQ(recorder.m_texts.size(), 1u);
        EXPECT_FALSE(recorder.m_texts[0].isEmpty());
        ASSERT_EQ(recorder.m_grouped.size(), 1u);
        EXPECT_EQ(recorder.m_groups[0], WzString(u"HATCH"));
        EXPECT_EQ(recorder.m_grouped[0], WzString(c.told));
    }
}

// A plan hatched around thousands of boxes (texts, columns) in a grid: a
// pattern line meets hundreds of islands at once, so their sweep needs a few
// hundred steps per side, far more than a single boundary, yet its work stays
// within a second. These hatch as patterns, with nothing to tell: 14,400
// boxes under ANSI31 and 9,900 boxes in 33 rows of 300 under level lines.
TEST_F(HatchDrawTest, PatternsAroundThousandsOfIslandsStillHatch)
{
    struct Case
    {
        const char* name;
        int columns;
        int rows;
        bool level;
    };
    for (const Case& c :
         {Case{"120 x 120 boxes, ANSI31", 120, 120, false}, Case{"300 x 33 boxes, level lines", 300, 33, true}})
    {
        SCOPED_TRACE(c.name);
        WzStaticRxObject<FillWarningRecorder> recorder;
        recorder.setMAXHATCHDENSITY(1000000);
        m_pDb->setAppServices(&recorder);
        WzSmartPtr<WzDbHatch> p = resident<WzDbHatch>();
        if (c.level)
        {
            p->setPattern(WzDbHatch::kUserDefined, WzString(u"_USER"));
            WzHatchPatternLine line;
            line.offset = WzGeVector2d(0.0, 0.5);
            rec(p.get())->m_patternLines.assign(1, line);
        }
        else
            p->setPattern(WzDbHatch::kPreDefined, WzString(u"ANSI31"));
        // Boxes of 0.2 x 0.1, 0.3 apart across and 0.2 up, inside a frame.
        WzArray<WzGePoint2d> frame;
        const double w = 0.3 * c.columns + 0.1, h = 0.2 * c.rows + 0.1;
        for (const WzGePoint2d& q :
             {WzGePoint2d(-0.1, -0.1), WzGePoint2d(w, -0.1), WzGePoint2d(w, h), WzGePoint2d(-0.1, h)})
            frame.append(q);
        p->appendLoop(WzDbHatchLoop::kExternal | WzDbHatchLoop::kPolyline, frame, WzArray<double>());
        for (int i = 0; i < c.columns; ++i)
            for (int j = 0; j < c.rows; ++j)
            {
                WzArray<WzGePoint2d> box;
                const double x = 0.3 * i, y = 0.2 * j;
                for (const WzGePoint2d& q : {WzGePoint2d(x, y), WzGePoint2d(x + 0.2, y), WzGePoint2d(x + 0.2, y + 0.1),
                                             WzGePoint2d(x, y + 0.1)})
                    box.append(q);
                p->appendLoop(WzDbHatchLoop::kPolyline, box, WzArray<double>());
            }
        HatchWorldDraw wd;
        draw(p.get(), wd);
        EXPECT_FALSE(wd.geometry_.dashes.empty());
        EXPECT_FALSE(rec(p.get())->m_fillAsSolid);
        m_pDb->setAppServices(&m_services);
        EXPECT_TRUE(recorder.m_texts.empty());
        EXPECT_TRUE(recorder.m_grouped.empty());
    }
}
} // namespace hatch_draw_test

namespace hatch_draw_test
{
// The stroke caches of one database share a budget: a hatch's dashes are
// charged while it keeps them and given back when its caches go; a hatch
// that would pass what is left is filled, and told once per drawing.
TEST_F(HatchDrawTest, HatchesOfADatabaseShareOneDashBudget)
{
    m_services.setMAXHATCHDENSITY(1000000);
    const std::shared_ptr<WzDbHatchDashBudget> pBudget = wzHatchDashBudget(m_pDb.get());
    ASSERT_TRUE(pBudget);
    pBudget->told = false;
    const std::uint64_t before = pBudget->held;
    WzSmartPtr<WzDbHatch> first = square(u"ANSI31", 0.0, 0.0, true);
    HatchWorldDraw wd;
    draw(first.get(), wd);
    const std::uint64_t dashes = wd.geometry_.dashes.size();
    ASSERT_GT(dashes, 10u);
    EXPECT_EQ(pBudget->held, before + dashes);
    rec(first.get())->resetCaches();
    EXPECT_EQ(pBudget->held, before);

    // Others hold all but half of what the hatch needs.
    const std::uint64_t others = WzDbHatchDashBudget::kDashes - before - dashes / 2;
    pBudget->held += others;
    WzStaticRxObject<FillWarningRecorder> recorder;
    m_pDb->setAppServices(&recorder);
    recorder.setMAXHATCHDENSITY(1000000);
    const WzSmartPtr<WzDbHatch> second = square(u"ANSI31", 20.0, 0.0, true);
    for (WzDbHatch* p : {first.get(), second.get()})
    {
        HatchWorldDraw dense;
        draw(p, dense);
        EXPECT_TRUE(dense.geometry_.dashes.empty());
        // The recorder must be taken out again: no early return here.
        EXPECT_EQ(dense.geometry_.shells.size(), 1u);
        if (!dense.geometry_.shells.empty())
        {
            EXPECT_NEAR(shellArea(dense.geometry_.shells[0]), 96.0, 1e-9);
        }
    }
    m_pDb->setAppServices(&m_services);
    EXPECT_EQ(recorder.m_texts.size(), 1u);
    ASSERT_EQ(recorder.m_grouped.size(), 1u);
    EXPECT_EQ(recorder.m_grouped[0], WzString(u"A hatch was too complex to pattern: it was drawn as a solid fill instead"));
    EXPECT_EQ(pBudget->held, before + others);

    // Room again: the hatch draws its dashes; a record that goes gives its
    // dashes back.
    pBudget->held -= others;
    rec(first.get())->resetCaches();
    HatchWorldDraw again;
    draw(first.get(), again);
    EXPECT_EQ(again.geometry_.dashes.size(), dashes);
    EXPECT_EQ(pBudget->held, before + dashes);
    {
        WzDbHatchImpl loose;
        loose.m_dashCharge.charge(pBudget, 7);
        EXPECT_EQ(pBudget->held, before + dashes + 7);
    }
    EXPECT_EQ(pBudget->held, before + dashes);
    rec(first.get())->resetCaches();
}
} // namespace hatch_draw_test

namespace hatch_draw_test
{
constexpr double kBoxNan = std::numeric_limits<double>::quiet_NaN();

enum class BoxLoop
{
    kLines,          // closed chain of line edges
    kPolyline,       // the same corners as a polyline loop
    kBulges,         // a polyline loop with bulges 1 and -1
    kArc,            // lines closed by a circular arc
    kEllipse,        // lines closed by an elliptical arc
    kSpline,         // lines closed by a spline
    kOpenFlag,       // lines, flagged not closed
    kGap,            // lines with a gap between two edges
};

struct HatchBoxCase
{
    const char* name;
    BoxLoop loop;
    std::vector<WzGePoint2d> corners;
    const char16_t* pattern = u"SOLID";
    bool gradient = false;
    WzGeVector3d normal = WzGeVector3d(0.0, 0.0, 1.0);
    double elevation = 0.0;
    bool island = false;  // a second loop inside the first
    bool answers = true;
};

std::vector<WzGePoint2d> boxQuad(double x0, double y0, double w, double h)
{
    return {{x0, y0}, {x0 + w, y0 + 0.25 * h}, {x0 + 0.8 * w, y0 + h}, {x0 - 0.1 * w, y0 + 0.7 * h}};
}

// Edges of lines, tilted planes, elevations, magnitudes from 1e-12 to 1e12
// and far from the origin give a box holding every point drawn at any
// deviation; patterns, curves, polyline loops, open loops and anything not
// finite give none.
std::vector<HatchBoxCase> hatchBoxCases()
{
    const WzGeVector3d tilted = WzGeVector3d(0.31, -0.72, 0.62).normal();
    const WzGeVector3d nearZ = WzGeVector3d(3e-13, -2e-13, 1.0);
    const WzGeVector3d down(0.0, 0.0, -1.0);
    return {
        {"solid lines", BoxLoop::kLines, boxQuad(1, 2, 10, 7)},
        {"solid lines reversed", BoxLoop::kLines, {{1, 2}, {-2, 8}, {9, 9}, {11, 3}}},
        {"gradient lines", BoxLoop::kLines, boxQuad(-5, 3, 4, 9), u"SOLID", true},
        {"tilted plane, elevation", BoxLoop::kLines, boxQuad(3, -7, 6, 5), u"SOLID", false, tilted, 12.5},
        {"upside down, negative elevation", BoxLoop::kLines, boxQuad(3, -7, 6, 5), u"SOLID", false, down, -4.0},
        {"a hair off z, lifted a hair", BoxLoop::kLines, boxQuad(3, -7, 6, 5), u"SOLID", false, nearZ, 1e-11},
        // Long, so that it differs from z, while its unit vector's matrix
        // is the identity within tolerance: drawn in the plane's coordinates.
        {"a hair off z, long", BoxLoop::kLines, boxQuad(3, 2, 6, 5), u"SOLID", false, {1.6e-10, 1.2e-10, 2.0}},
        {"with an island", BoxLoop::kLines, boxQuad(0, 0, 10, 10), u"SOLID", false, tilted, 2.0, true},
        {"huge", BoxLoop::kLines, boxQuad(-3e12, 1e12, 5e12, 2e12), u"SOLID", false, tilted, 1e12},
        {"tiny", BoxLoop::kLines, boxQuad(1e-12, -3e-12, 4e-12, 6e-12), u"SOLID", false, tilted, 1e-12},
        {"small and far out", BoxLoop::kLines, boxQuad(1e9, -1e9, 1e-3, 2e-3)},
        {"pattern", BoxLoop::kLines, boxQuad(1, 2, 10, 7), u"ANSI31", false, {0, 0, 1}, 0.0, false, false},
        {"polyline loop", BoxLoop::kPolyline, boxQuad(1, 2, 10, 7), u"SOLID", false, {0, 0, 1}, 0.0, false, false},
        {"bulges", BoxLoop::kBulges, boxQuad(1, 2, 10, 7), u"SOLID", false, {0, 0, 1}, 0.0, false, false},
        {"arc edge", BoxLoop::kArc, boxQuad(1, 2, 10, 7), u"SOLID", false, {0, 0, 1}, 0.0, false, false},
        {"ellipse edge", BoxLoop::kEllipse, boxQuad(1, 2, 10, 7), u"SOLID", false, {0, 0, 1}, 0.0, false, false},
        {"spline edge", BoxLoop::kSpline, boxQuad(1, 2, 10, 7), u"SOLID", false, {0, 0, 1}, 0.0, false, false},
        {"open flag", BoxLoop::kOpenFlag, boxQuad(1, 2, 10, 7), u"SOLID", false, {0, 0, 1}, 0.0, false, false},
        {"gap", BoxLoop::kGap, boxQuad(1, 2, 10, 7), u"SOLID", false, {0, 0, 1}, 0.0, false, false},
        {"nan corner", BoxLoop::kLines, {{0, 0}, {kBoxNan, 1}, {1, 1}}, u"SOLID", false, {0, 0, 1}, 0.0, false,
         false},
        {"nan elevation", BoxLoop::kLines, boxQuad(1, 2, 10, 7), u"SOLID", false, {0, 0, 1}, kBoxNan, false, false},
        {"nan normal", BoxLoop::kLines, boxQuad(1, 2, 10, 7), u"SOLID", false, {kBoxNan, 0, 1}, 0.0, false, false},
    };
}

std::vector<WzDbHatchEdge> boxLineEdges(const std::vector<WzGePoint2d>& corners)
{
    std::vector<WzDbHatchEdge> edges;
    for (std::size_t i = 0; i < corners.size(); ++i)
    {
        WzDbHatchEdge e;
        e.m_type = WzDbHatchEdge::kLine;
        e.m_start = corners[i];
        e.m_end = corners[(i + 1) % corners.size()];
        edges.push_back(e);
    }
    return edges;
}

class HatchDrawnBoxTest : public HatchDrawTest
{
protected:
    WzSmartPtr<WzDbHatch> boxCase(const HatchBoxCase& c)
    {
        WzSmartPtr<WzDbHatch> p = resident<WzDbHatch>();
        if (c.gradient)
        {
            p->setHatchObjectType(1);
            p->setGradientName(WzString(u"LINEAR"));
            const WzCmColor colors[2] = {trueColor(200, 10, 10), trueColor(10, 10, 200)};
            const double values[2] = {0.0, 1.0};
            p->setGradientColors(2, colors, values);
        }
        else
            p->setPattern(WzDbHatch::kPreDefined, WzString(c.pattern));
        addLoop(p.get(), c.loop, c.corners);
        if (c.island)
        {
            std::vector<WzGePoint2d> inner;
            for (const WzGePoint2d& q : c.corners) inner.push_back(WzGePoint2d(4.0 + q.x * 0.2, 4.0 + q.y * 0.2));
            addLoop(p.get(), BoxLoop::kLines, inner);
        }
        WzDbHatchImpl* r = rec(p.get());
        r->m_normal = c.normal;
        r->m_elevation = c.elevation;
        r->resetCaches();
        return p;
    }

    static void addLoop(WzDbHatch* p, BoxLoop kind, const std::vector<WzGePoint2d>& corners)
    {
        const std::int32_t external = WzDbHatchLoop::kExternal;
        if (kind == BoxLoop::kPolyline || kind == BoxLoop::kBulges)
        {
            WzArray<WzGePoint2d> vertices;
            WzArray<double> bulges;
            for (std::size_t i = 0; i < corners.size(); ++i)
            {
                vertices.append(corners[i]);
                bulges.append(kind == BoxLoop::kBulges ? (i % 2 ? -1.0 : 1.0) : 0.0);
            }
            p->appendLoop(external | WzDbHatchLoop::kPolyline, vertices, bulges);
            return;
        }
        std::vector<WzDbHatchEdge> edges = boxLineEdges(corners);
        WzDbHatchEdge& last = edges.back();
        const WzGePoint2d a = last.m_start, b = last.m_end;
        const WzGePoint2d mid((a.x + b.x) / 2, (a.y + b.y) / 2);
        const double half = std::hypot(b.x - a.x, b.y - a.y) / 2;
        const double start = std::atan2(a.y - mid.y, a.x - mid.x);
        switch (kind)
        {
        case BoxLoop::kArc:
            last.m_type = WzDbHatchEdge::kCircularArc;
            last.m_start = mid;
            last.m_radius = half;
            last.m_startAngle = start;
            last.m_endAngle = start + kDrawPi;
            break;
        case BoxLoop::kEllipse:
            last.m_type = WzDbHatchEdge::kEllipticalArc;
            last.m_start = mid;
            last.m_majorAxis = WzGeVector2d(a.x - mid.x, a.y - mid.y);
            last.m_radius = 0.5;
            last.m_startAngle = 0.0;
            last.m_endAngle = kDrawPi;
            break;
        case BoxLoop::kSpline:
            last.m_type = WzDbHatchEdge::kSpline;
            last.m_degree = 2;
            last.m_controlPoints.append(a);
            last.m_controlPoints.append(WzGePoint2d(mid.x + 3.0, mid.y - 3.0));
            last.m_controlPoints.append(b);
            for (const double k : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0}) last.m_knots.append(k);
            break;
        case BoxLoop::kGap: edges[1].m_start.x += 0.5; break;
        default: break;
        }
        // As a file may hold it: the loop's chain is not checked.
        WzDbHatchLoop loop;
        loop.m_loopType = external | (kind == BoxLoop::kOpenFlag ? WzDbHatchLoop::kNotClosed : 0);
        loop.m_hasGeometry = true;
        loop.m_edges = edges;
        rec(p)->m_loops.push_back(loop);
    }
};

TEST_F(HatchDrawnBoxTest, TheBoxHoldsEverythingTheHatchDraws)
{
    for (const HatchBoxCase& c : hatchBoxCases())
    {
        SCOPED_TRACE(c.name);
        WzSmartPtr<WzDbHatch> p = boxCase(c);
        WzGeExtents3d box;
        const bool answers = p->drawnBox(box);
        ASSERT_EQ(answers, c.answers);
        if (!answers) continue;
        // Whatever the deviation, whether drawn for its extents or shown.
        for (const WzGiRegenType regen : {kWzGiStandardDisplay, kWzGiForExtents})
            for (const double deviation : {1e-6, 0.01, 1e6})
            {
                rec(p.get())->resetCaches();
                HatchWorldDraw wd;
                wd.regen = regen;
                wd.dev = deviation;
                draw(p.get(), wd);
                WzGeExtents3d drawn;
                for (const ShellCall& s : wd.geometry_.shells)
                    for (const WzGePoint3d& q : s.vertices) drawn.addPoint(q);
                for (const auto& polygon : wd.geometry_.polygons)
                    for (const WzGePoint3d& q : polygon) drawn.addPoint(q);
                for (const draw_test::Primitive& prim : wd.geometry_.prims)
                    for (const WzGePoint3d& q : prim.points) drawn.addPoint(q);
                // Lines shorter than the point tolerance give no polygon.
                if (!drawn.isValidExtents()) continue;
                const WzGePoint3d &a = box.minPoint(), &b = box.maxPoint();
                const WzGePoint3d &d0 = drawn.minPoint(), &d1 = drawn.maxPoint();
                EXPECT_TRUE(a.x <= d0.x && a.y <= d0.y && a.z <= d0.z && d1.x <= b.x && d1.y <= b.y && d1.z <= b.z)
                    << regen << " " << deviation << ": " << a.x << " " << a.y << " " << a.z << " / " << d0.x << " "
                    << d0.y << " " << d0.z;
                // Close to what is drawn (the box of the plane's box turned
                // into the world at most), so that the measuring pass still
                // finds it inside.
                const WzGeVector3d size = d1 - d0, wide = b - a;
                EXPECT_LE(wide.length(),
                          2.0 * size.length() + 1e-8 * (std::fabs(d0.x) + std::fabs(d0.y) + std::fabs(d0.z) + 1.0));
            }
    }
}

TEST_F(HatchDrawnBoxTest, NoBoxWithoutLoopsOrPastTheEdgeCount)
{
    WzSmartPtr<WzDbHatch> empty = resident<WzDbHatch>();
    empty->setPattern(WzDbHatch::kPreDefined, WzString(u"SOLID"));
    WzGeExtents3d box;
    EXPECT_FALSE(empty->drawnBox(box));

    // A fill of many segments may run out of the sweep's budget and warn.
    std::vector<WzGePoint2d> many;
    for (int i = 0; i < 101; ++i)
        many.push_back(WzGePoint2d(10.0 * std::cos(2 * kDrawPi * i / 101), 10.0 * std::sin(2 * kDrawPi * i / 101)));
    const HatchBoxCase round{"round", BoxLoop::kLines, many};
    EXPECT_FALSE(boxCase(round)->drawnBox(box));
    many.resize(100);
    const HatchBoxCase fewer{"fewer", BoxLoop::kLines, many};
    EXPECT_TRUE(boxCase(fewer)->drawnBox(box));
}
} // namespace hatch_draw_test
