// How a modeler-geometry entity draws through its body, with a body that
// records what it is asked: the modes of each regeneration type, the
// isoline wires kept for one count and played back, silhouettes kept per
// viewport and view, colour changes that recolour instead of dropping, and
// damaged wires and hostile counts.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "database/modelerentities/WzDbModelerGeometryImpl.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "gi/WzGiSubEntityTraits.h"
#include "modeler/entities/ModelerDrawFixture.h"
#include "runtime/values/WzCmColor.h"

namespace modeler_draw_test
{
namespace
{
// A body that records its calls. Mode 1 draws one line per isoline of the
// context, mode 2 one line, mode 8 two, silhouettes one; under a placement
// it pushes it as the renderer does.
class RecordingBody : public WzModelerGeometry
{
public:
    WzResult writeModel(WzStreamBuf* pStream, std::uint32_t, bool) override
    {
        static const char kBytes[] = "recording body";
        pStream->writeBytes(kBytes, sizeof kBytes - 1);
        return eOk;
    }
    bool getTransformation(WzGeMatrix3d& xform) override
    {
        xform = placement;
        return placed;
    }
    bool hasTrueColorAttributes() override { return trueColorFaces; }
    void removeColorAttributes() override { ++colorRemovals; }
    bool setFacetResolution(double facetRes) override
    {
        facetResolutions.push_back(facetRes);
        return true;
    }
    WzResult setMaterialResolver(void* pResolver) override
    {
        resolver = pResolver;
        return eOk;
    }
    bool draw(WzGiCommonDraw* pDraw, std::uint32_t flags, const std::int32_t* pCounts) override
    {
        modes.push_back(flags);
        counts.push_back(pCounts ? pCounts[0] * 10000 + pCounts[1] : -1);
        resolverWhileDrawing.push_back(resolver != nullptr);
        WzGiGeometry& g = *pDraw->rawGeometry();
        if (placed) g.pushModelTransform(placement);
        const int lines = flags == 1 ? int(pDraw->numberOfIsolines()) : flags == 2 ? 1 : flags == 8 ? 2 : 0;
        for (int i = 0; i < lines; ++i)
        {
            pDraw->subEntityTraits().setSelectionMarker(4 * (i + 1) + 1);
            const WzGePoint3d p[2] = {WzGePoint3d(i, 0, 0), WzGePoint3d(i, 1, double(flags))};
            g.polyline(2, p, nullptr, -1);
        }
        if (placed) g.popModelTransform();
        return true;
    }
    bool drawSilhouettes(WzGiViewportDraw* pDraw) override
    {
        ++silhouetteDraws;
        const WzGePoint3d p[2] = {WzGePoint3d(0, 0, 7), WzGePoint3d(1, 1, 7)};
        pDraw->rawGeometry()->polyline(2, p, nullptr, -1);
        return true;
    }

    std::vector<std::uint32_t> modes;
    std::vector<std::int64_t> counts;
    std::vector<bool> resolverWhileDrawing;
    std::vector<double> facetResolutions;
    int silhouetteDraws = 0, colorRemovals = 0;
    void* resolver = nullptr;
    bool trueColorFaces = false, placed = false;
    WzGeMatrix3d placement;

    void clearCalls()
    {
        modes.clear();
        counts.clear();
        resolverWhileDrawing.clear();
        facetResolutions.clear();
        silhouetteDraws = 0;
    }
};

WzDbModelerGeometryImpl& implOf(WzDbEntity* p)
{
    return *static_cast<WzDbModelerGeometryImpl*>(WzDbObjectImpl::getImpl(p));
}

class ModelerEntityDrawTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pDb = m_engine.db();
        ASSERT_TRUE(m_pDb);
    }
    // A new entity of the class holding the recording body.
    template <class T>
    WzSmartPtr<T> entityWithBody()
    {
        WzSmartPtr<T> p = createInstance<T>();
        EXPECT_EQ(wzSetModelerBodyOf(p.get(), &m_body), eOk);
        m_body.clearCalls();
        return p;
    }
    std::vector<Drawn> drawWorld(WzDbEntity* p, std::int32_t regen, std::uint32_t isolines = 4)
    {
        RecordingModelerWorldDraw wd;
        wd.ctx.pDb = m_pDb;
        wd.regen = WzGiRegenType(regen);
        wd.isolines = isolines;
        p->worldDraw(&wd);
        return wd.geometry_.drawn;
    }

    // A drawing to draw in (its viewports and header).
    ModelerEngine m_engine{"2000/TS1.dxf"};
    WzDbDatabase* m_pDb = nullptr;
    WzStaticRxObject<RecordingBody> m_body;
};
} // namespace

TEST_F(ModelerEntityDrawTest, EachRegenerationTypeAsksTheBodyForItsModes)
{
    struct Case
    {
        std::int32_t regen;
        std::int16_t saveAsMode;
        std::int8_t proxyMode;
        std::vector<std::uint32_t> modes;
        bool facetResolution;
        bool resolver;
    };
    const Case kCases[] = {
        {2, 0, 1, {1, 2}, false, false}, {7, 0, 1, {1, 2}, false, false}, {3, 0, 1, {4}, true, true},
        {4, 0, 1, {4}, true, true},      {5, 0, 1, {4}, true, true},      {5, 1, 1, {1, 8}, false, true},
        {6, 0, 1, {1, 8}, false, true},  {6, 0, 0, {4}, true, true},      {1, 0, 1, {}, false, false},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.regen * 100 + c.saveAsMode * 10 + c.proxyMode);
        m_engine.services().setAcisSaveAsMode(c.saveAsMode);
        m_engine.services().setAcisProxyMode(c.proxyMode);
        const WzSmartPtr<WzDb3dSolid> pSolid = entityWithBody<WzDb3dSolid>();
        drawWorld(pSolid.get(), c.regen);
        EXPECT_EQ(m_body.modes, c.modes);
        EXPECT_EQ(m_body.facetResolutions.size(), c.facetResolution ? 1u : 0u);
        if (c.facetResolution)
        {
            EXPECT_DOUBLE_EQ(m_body.facetResolutions[0], m_pDb->getFACETRES());
        }
        for (bool installed : m_body.resolverWhileDrawing) EXPECT_EQ(installed, c.resolver);
        // The resolver is the body's for the call alone.
        EXPECT_EQ(m_body.resolver, nullptr);
    }
    m_engine.services().setAcisSaveAsMode(0);
    m_engine.services().setAcisProxyMode(1);
    // A region shows its edges face by face in standard display, shaded
    // faces in a shaded view.
    const WzSmartPtr<WzDbRegion> pRegion = entityWithBody<WzDbRegion>();
    drawWorld(pRegion.get(), 2, 12);
    EXPECT_EQ(m_body.modes, std::vector<std::uint32_t>{8});
    m_body.clearCalls();
    drawWorld(pRegion.get(), 3);
    EXPECT_EQ(m_body.modes, std::vector<std::uint32_t>{4});
}

// Graphics for a file of an older version: shaded faces unless the host
// asks for wires; isolines only for versions above 16.
TEST_F(ModelerEntityDrawTest, OlderFormatsGetFacesOrWiresAsTheHostAsks)
{
    struct Case
    {
        std::int16_t saveAsMode;
        int version;
        std::vector<std::uint32_t> modes;
    };
    const Case kCases[] = {{0, 27, {4}}, {0, 16, {4}}, {1, 16, {8}}, {1, 27, {1, 8}}};
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.saveAsMode * 100 + c.version);
        m_engine.services().setAcisSaveAsMode(c.saveAsMode);
        const WzSmartPtr<WzDb3dSolid> pSolid = entityWithBody<WzDb3dSolid>();
        RecordingModelerWorldDraw wd;
        wd.ctx.pDb = m_pDb;
        pSolid->drawForOlderFormat(&wd, c.version);
        EXPECT_EQ(m_body.modes, c.modes);
        EXPECT_EQ(m_body.facetResolutions.size(), c.saveAsMode == 0 ? 1u : 0u);
    }
    m_engine.services().setAcisSaveAsMode(0);
}

// A solid marks everything it draws with draw flag 0x4, a region outside
// standard display and in its older graphics with 0x1, a body with none;
// the traits' flags are theirs again after the draw, and a flag already set
// stays set.
TEST_F(ModelerEntityDrawTest, SolidsAndRegionsMarkTheirGraphicsWithTheirDrawFlags)
{
    enum Route
    {
        kWorldStandard,
        kWorldOther,
        kViewport,
        kOlder
    };
    struct Case
    {
        char entity;  // s solid, r region, b body
        Route route;
        std::uint32_t before;
        std::uint32_t whileDrawing;
    };
    const Case kCases[] = {
        {'s', kWorldStandard, 0x8, 0xC}, {'s', kWorldOther, 0x8, 0xC}, {'s', kViewport, 0x8, 0xC},
        {'s', kOlder, 0x8, 0xC},         {'s', kWorldStandard, 0x5, 0x5}, {'r', kWorldStandard, 0x8, 0x8},
        {'r', kWorldOther, 0x8, 0x9},   {'r', kOlder, 0x8, 0x9},        {'r', kWorldOther, 0x1, 0x1},
        {'b', kWorldStandard, 0x8, 0x8}, {'b', kWorldOther, 0x8, 0x8},  {'b', kViewport, 0x8, 0x8},
        {'b', kOlder, 0x8, 0x8},
    };
    m_engine.services().setAcisSaveAsMode(1);
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(std::string(1, c.entity) + char('0' + c.route) + std::to_string(c.before));
        std::vector<Drawn> drawn;
        std::uint32_t after = 0;
        const auto draw = [&](auto p) {
            if (c.route == kViewport)
            {
                RecordingModelerViewportDraw vd;
                vd.ctx.pDb = m_pDb;
                vd.ctx.silhouettes = 0x2;
                vd.traits.flags = c.before;
                p->viewportDraw(&vd);
                drawn = vd.geometry_.drawn;
                after = vd.traits.flags;
                return;
            }
            RecordingModelerWorldDraw wd;
            wd.ctx.pDb = m_pDb;
            wd.regen = c.route == kWorldOther ? WzGiRegenType(5) : kWzGiStandardDisplay;
            wd.traits.flags = c.before;
            if (c.route == kOlder)
                p->drawForOlderFormat(&wd, 27);
            else
                p->worldDraw(&wd);
            drawn = wd.geometry_.drawn;
            after = wd.traits.flags;
        };
        if (c.entity == 's') draw(entityWithBody<WzDb3dSolid>());
        if (c.entity == 'r') draw(entityWithBody<WzDbRegion>());
        if (c.entity == 'b') draw(entityWithBody<WzDbBody>());
        ASSERT_FALSE(drawn.empty());
        for (const Drawn& d : drawn) EXPECT_EQ(d.drawFlags, c.whileDrawing);
        EXPECT_EQ(after, c.before);
    }
    m_engine.services().setAcisSaveAsMode(0);
    // The attribute step makes their geometry sectionable.
    const auto attributes = [](auto p) {
        WzStaticRxObject<DrawTraits> traits;
        EXPECT_NE(p->setAttributes(&traits) & 0x40u, 0u);
        EXPECT_TRUE(traits.sectionable);
    };
    attributes(createInstance<WzDb3dSolid>());
    attributes(createInstance<WzDbRegion>());
    attributes(createInstance<WzDbBody>());
}

TEST_F(ModelerEntityDrawTest, IsolineWiresAreKeptForOneCountAndPlayedBack)
{
    const WzSmartPtr<WzDb3dSolid> pSolid = entityWithBody<WzDb3dSolid>();
    WzDbModelerGeometryImpl& r = implOf(pSolid.get());
    const std::vector<Drawn> first = drawWorld(pSolid.get(), 2, 4);
    EXPECT_EQ(m_body.modes, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(r.m_record.m_isolineCount, 4);
    ASSERT_EQ(r.m_record.m_wires.size(), 4u);
    // The wire of isoline 3 keeps the marker of its face: -(13 - 1) / 4.
    EXPECT_EQ(r.m_record.m_wires[2].m_selectionMarker, -3);

    m_body.clearCalls();
    const std::vector<Drawn> second = drawWorld(pSolid.get(), 2, 4);
    EXPECT_EQ(m_body.modes, std::vector<std::uint32_t>{2});
    ASSERT_EQ(second.size(), first.size());
    for (std::size_t i = 0; i < second.size(); ++i)
    {
        EXPECT_TRUE(second[i].points[0].isEqualTo(first[i].points[0]));
        EXPECT_TRUE(second[i].points[1].isEqualTo(first[i].points[1]));
        EXPECT_EQ(second[i].marker, first[i].marker);
    }

    // Another count makes them again; the cache then holds that count.
    m_body.clearCalls();
    drawWorld(pSolid.get(), 2, 6);
    EXPECT_EQ(m_body.modes, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(r.m_record.m_isolineCount, 6);
    EXPECT_EQ(r.m_record.m_wires.size(), 6u);

    // A count of 0 keeps no wires and finds the cache valid afterwards.
    drawWorld(pSolid.get(), 2, 0);
    EXPECT_EQ(r.m_record.m_isolineCount, 0);
    EXPECT_TRUE(r.m_record.m_wires.empty());
    m_body.clearCalls();
    drawWorld(pSolid.get(), 2, 0);
    EXPECT_EQ(m_body.modes, std::vector<std::uint32_t>{2});

    // The extents calculation never fills the cache.
    drawWorld(pSolid.get(), 2, 4);
    m_body.clearCalls();
    drawWorld(pSolid.get(), 7, 9);
    EXPECT_EQ(m_body.modes, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(r.m_record.m_isolineCount, 4);
}

TEST_F(ModelerEntityDrawTest, WiresOfAPlacedBodyAreKeptWhereTheyWereDrawn)
{
    m_body.placed = true;
    m_body.placement = WzGeMatrix3d::translation(WzGeVector3d(10, 20, 30)) *
                       WzGeMatrix3d::rotation(0.7, WzGeVector3d(1, 2, 3).normal());
    const WzSmartPtr<WzDb3dSolid> pSolid = entityWithBody<WzDb3dSolid>();
    const std::vector<Drawn> first = drawWorld(pSolid.get(), 2, 3);
    const std::vector<Drawn> second = drawWorld(pSolid.get(), 2, 3);
    m_body.placed = false;
    ASSERT_EQ(first.size(), 4u);
    ASSERT_EQ(second.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t k = 0; k < 2; ++k) EXPECT_TRUE(second[i].points[k].isEqualTo(first[i].points[k]));
}

TEST_F(ModelerEntityDrawTest, TrueColoursRemakeTheWiresAtEveryDraw)
{
    const WzSmartPtr<WzDb3dSolid> pSolid = entityWithBody<WzDb3dSolid>();
    drawWorld(pSolid.get(), 2);
    m_body.trueColorFaces = true;
    m_body.clearCalls();
    drawWorld(pSolid.get(), 2);
    drawWorld(pSolid.get(), 2);
    EXPECT_EQ(m_body.modes, (std::vector<std::uint32_t>{1, 2, 1, 2}));
    m_body.trueColorFaces = false;

    // A true entity colour: the wires recoloured by the change are played
    // back; once made again they are made at every draw.
    WzCmColor rgb;
    rgb.setRGB(10, 200, 30);
    ASSERT_EQ(pSolid->setColor(rgb), eOk);
    m_body.clearCalls();
    drawWorld(pSolid.get(), 2);
    EXPECT_EQ(m_body.modes, std::vector<std::uint32_t>{2});
    m_body.clearCalls();
    drawWorld(pSolid.get(), 2, 5);
    drawWorld(pSolid.get(), 2, 5);
    EXPECT_EQ(m_body.modes, (std::vector<std::uint32_t>{1, 2, 1, 2}));
}

TEST_F(ModelerEntityDrawTest, ColourChangesRecolourTheCachesAndCount)
{
    const WzSmartPtr<WzDb3dSolid> pSolid = entityWithBody<WzDb3dSolid>();
    WzDbModelerGeometryImpl& r = implOf(pSolid.get());
    drawWorld(pSolid.get(), 2);
    const std::int32_t before = pSolid->modificationCount();
    ASSERT_EQ(pSolid->setColorIndex(3), eOk);
    EXPECT_EQ(pSolid->modificationCount(), before + 1);
    EXPECT_EQ(m_body.colorRemovals, 1);
    WzCmEntityColor green;
    green.setColorIndex(3);
    for (const WzDbModelerWire& w : r.m_record.m_wires) EXPECT_EQ(w.m_color, green.color());
    // The recoloured wires are played back, not made again, in the new colour.
    m_body.clearCalls();
    const std::vector<Drawn> drawn = drawWorld(pSolid.get(), 2);
    EXPECT_EQ(m_body.modes, std::vector<std::uint32_t>{2});
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn[0].color, green.color());
}

TEST_F(ModelerEntityDrawTest, SilhouettesAreKeptPerViewportAndView)
{
    const WzSmartPtr<WzDb3dSolid> pSolid = entityWithBody<WzDb3dSolid>();
    WzDbModelerGeometryImpl& r = implOf(pSolid.get());
    RecordingModelerViewportDraw vd;
    vd.ctx.pDb = m_pDb;
    vd.ctx.silhouettes = 0x2;
    // Without a viewport object nothing is kept.
    pSolid->viewportDraw(&vd);
    pSolid->viewportDraw(&vd);
    EXPECT_EQ(m_body.silhouetteDraws, 2);
    EXPECT_TRUE(r.m_record.m_silhouettes.empty());
    m_body.silhouetteDraws = 0;
    vd.geometry_.drawn.clear();
    vd.viewportId = m_pDb->blockTableId();
    ASSERT_FALSE(vd.viewportId.isNull());
    pSolid->viewportDraw(&vd);
    EXPECT_EQ(m_body.silhouetteDraws, 1);
    ASSERT_EQ(r.m_record.m_silhouettes.size(), 1u);
    EXPECT_TRUE(r.m_record.m_silhouettes[0].m_saveable);
    pSolid->viewportDraw(&vd);
    EXPECT_EQ(m_body.silhouetteDraws, 1);
    EXPECT_EQ(vd.geometry_.count("polyline"), 2u);

    // Another view of the viewport replaces its record.
    vd.view.direction = WzGeVector3d(1, -1, 1).normal();
    pSolid->viewportDraw(&vd);
    EXPECT_EQ(m_body.silhouetteDraws, 2);
    EXPECT_EQ(r.m_record.m_silhouettes.size(), 1u);
    // Another viewport gets a record of its own.
    vd.viewportId = m_pDb->layerTableId();
    pSolid->viewportDraw(&vd);
    EXPECT_EQ(r.m_record.m_silhouettes.size(), 2u);
    vd.viewportId = m_pDb->blockTableId();

    // Silhouettes off, or a regeneration type without them: nothing.
    vd.ctx.silhouettes = 0;
    pSolid->viewportDraw(&vd);
    vd.ctx.silhouettes = 0x3;
    vd.regen = WzGiRegenType(3);
    pSolid->viewportDraw(&vd);
    EXPECT_EQ(m_body.silhouetteDraws, 3);
    vd.regen = kWzGiStandardDisplay;
    vd.ctx.silhouettes = 0x2;

    // Under a model transform that turns the axes, drawn every time and
    // never kept; one that only moves and scales is kept, not saved.
    r.m_record.m_silhouettes.clear();
    vd.geometry_.stack.push_back(WzGeMatrix3d::rotation(0.3, WzGeVector3d::kZAxis));
    pSolid->viewportDraw(&vd);
    pSolid->viewportDraw(&vd);
    EXPECT_EQ(m_body.silhouetteDraws, 5);
    EXPECT_TRUE(r.m_record.m_silhouettes.empty());
    WzGeMatrix3d scaled;
    scaled.setToScaling(2.0);
    vd.geometry_.stack.back() = WzGeMatrix3d::translation(WzGeVector3d(5, 6, 7)) * scaled;
    pSolid->viewportDraw(&vd);
    pSolid->viewportDraw(&vd);
    EXPECT_EQ(m_body.silhouetteDraws, 6);
    ASSERT_EQ(r.m_record.m_silhouettes.size(), 1u);
    EXPECT_FALSE(r.m_record.m_silhouettes[0].m_saveable);
}

TEST_F(ModelerEntityDrawTest, DamagedWiresAndHostileCountsDrawBounded)
{
    const WzSmartPtr<WzDb3dSolid> pSolid = entityWithBody<WzDb3dSolid>();
    WzDbModelerGeometryImpl& r = implOf(pSolid.get());
    auto wire = [](std::uint8_t type, std::vector<WzGePoint3d> points, std::int32_t index = -1)
    {
        WzDbModelerWire w;
        w.m_type = type;
        w.m_points = std::move(points);
        w.m_acisIndex = index;
        return w;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    r.m_record.m_isolineCount = 4;
    r.m_record.m_wires = {
        // Three points on a line and three coincident: their polylines.
        wire(WzDbModelerWire::kCircle, {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 1), WzGePoint3d(2, 2, 2)}),
        wire(WzDbModelerWire::kArc, {WzGePoint3d(5, 5, 5), WzGePoint3d(5, 5, 5), WzGePoint3d(5, 5, 5)}),
        // An edge curve that is not there, points that are not finite.
        wire(WzDbModelerWire::kNurbs, {}, 99),
        wire(WzDbModelerWire::kPolyline, {WzGePoint3d(nan, 0, 0), WzGePoint3d(1, 0, 0)}),
        wire(WzDbModelerWire::kArc, {WzGePoint3d(1, 0, 0), WzGePoint3d(0, 1, 0), WzGePoint3d(-1, 0, 0)}),
    };
    const std::vector<Drawn> drawn = drawWorld(pSolid.get(), 2, 4);
    EXPECT_EQ(m_body.modes, std::vector<std::uint32_t>{2});
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[0].kind, "polyline");
    EXPECT_EQ(drawn[0].points.size(), 3u);
    EXPECT_EQ(drawn[1].kind, "polyline");
    EXPECT_EQ(drawn[2].kind, "arc");
    for (const Drawn& d : drawn)
        for (const WzGePoint3d& p : d.points)
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));

    // A count of -1 reaches the cache as the renderer takes it, bounded.
    for (const std::uint32_t count : {std::uint32_t(-1), 1000000u})
    {
        m_body.clearCalls();
        drawWorld(pSolid.get(), 7, count);
        drawWorld(pSolid.get(), 2, count);
        EXPECT_EQ(r.m_record.m_isolineCount, 2047);
    }
}

// Bytes no modeler reads make no body: the wires read for the drawing's
// isoline count still stand, unless the entity's colour is a true colour.
TEST_F(ModelerEntityDrawTest, WithoutABodyTheCachedWiresStandForTheirCount)
{
    const WzSmartPtr<WzDb3dSolid> pSolid = createInstance<WzDb3dSolid>();
    WzDbModelerGeometryImpl& r = implOf(pSolid.get());
    const WzMemoryStreamPtr pBytes = newMemoryStream(64);
    static const char kJunk[] = "700 0 1 0\nno body here";
    pBytes->writeBytes(kJunk, sizeof kJunk - 1);
    pBytes->rewind();
    r.m_pModelData = WzStreamBufPtr(pBytes.get());
    WzDbModelerWire w;
    w.m_type = WzDbModelerWire::kPolyline;
    w.m_points = {WzGePoint3d(0, 0, 0), WzGePoint3d(3, 4, 0)};
    r.m_record.m_isolineCount = 4;
    r.m_record.m_wires = {w};
    EXPECT_EQ(drawWorld(pSolid.get(), 2, 4).size(), 1u);
    EXPECT_EQ(drawWorld(pSolid.get(), 2, 4).size(), 1u);
    EXPECT_FALSE(r.modelerBody());

    // As read with a true colour.
    r.m_entityColor.setPackedColor(0xC2010203u);
    r.m_coloursChecked = false;
    EXPECT_TRUE(drawWorld(pSolid.get(), 2, 4).empty());
    EXPECT_TRUE(r.m_record.m_wires.empty());
}
} // namespace modeler_draw_test
