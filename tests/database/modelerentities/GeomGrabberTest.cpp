// The wire grabbers record what the modeler draws of a body (circles, arcs,
// polylines, NURBS curves) as wires with the marker last set and the
// traits' colour, and hand every call on to the context they wrap.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "database/modelerentities/WzGeomGrabber.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "gi/WzGiDummyDraw.h"

namespace geom_grabber_test
{
// Geometry that counts what reaches it.
template <class TBase>
class CountingGeometry : public TBase
{
public:
    void circle(const WzGePoint3d&, double, const WzGeVector3d&) override { ++calls; }
    void circle(const WzGePoint3d&, const WzGePoint3d&, const WzGePoint3d&) override { ++calls; }
    void circularArc(const WzGePoint3d&, const WzGePoint3d&, const WzGePoint3d&, std::int32_t) override { ++calls; }
    void circularArc(const WzGePoint3d&, double, const WzGeVector3d&, const WzGeVector3d&, double,
                     std::int32_t) override
    {
        ++calls;
    }
    void polyline(std::uint32_t, const WzGePoint3d*, const WzGeVector3d*, std::int64_t) override { ++calls; }
    using TBase::polygon;
    void polygon(std::uint32_t, const WzGePoint3d*) override { ++calls; }
    void xline(const WzGePoint3d&, const WzGePoint3d&) override { ++calls; }
    void nurbs(const WzGeNurbCurve3d&) override { ++calls; }
    int calls = 0;
};

// Traits that keep the marker and answer a colour of index 5.
class KeepingTraits : public WzGiDummySubEntityTraits
{
public:
    void setSelectionMarker(std::int64_t m) override { marker = m; }
    WzCmEntityColor trueColor() const override
    {
        WzCmEntityColor c;
        c.setColorIndex(5);
        return c;
    }
    std::int64_t marker = 0;
};

class CountingWorldDraw : public WzGiDummyCommonDraw<WzGiWorldDraw>
{
public:
    WzGiSubEntityTraits& subEntityTraits() const override { return traits; }
    WzGiGeometry* rawGeometry() const override { return &geometry_; }
    WzGiWorldGeometry& geometry() const override { return geometry_; }
    std::uint32_t numberOfIsolines() const override { return 11; }
    mutable WzStaticRxObject<KeepingTraits> traits;
    mutable WzStaticRxObject<CountingGeometry<WzGiDummyWorldGeometry>> geometry_;
};

class CountingViewportDraw : public WzGiDummyCommonDraw<WzGiViewportDraw>
{
public:
    WzGiSubEntityTraits& subEntityTraits() const override { return traits; }
    WzGiGeometry* rawGeometry() const override { return &geometry_; }
    WzGiViewportGeometry& geometry() const override { return geometry_; }
    WzGiViewport& viewport() const override { return *WzGiDummyViewport::instance(); }
    std::uint32_t sequenceNumber() const override { return 7; }
    bool isValidId(std::uint32_t) const override { return false; }
    WzDbObjectId viewportObjectId() const override { return WzDbObjectId(); }
    mutable WzStaticRxObject<KeepingTraits> traits;
    mutable WzStaticRxObject<CountingGeometry<WzGiDummyViewportGeometry>> geometry_;
};

double distance(const WzGePoint3d& a, const WzGePoint3d& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// What the modeler draws of a body through either grabber.
template <class Grabber, class Draw>
std::vector<WzDbModelerWire> grabbed(Draw& draw)
{
    std::vector<WzDbModelerWire> wires;
    Grabber grabber(wires, draw);
    WzGiCommonDraw& common = grabber;
    EXPECT_EQ(common.numberOfIsolines(), draw.numberOfIsolines());
    const WzGePoint3d c(1, -2, 0.5);
    const WzGeVector3d n = WzGeVector3d(0.3, -0.5, 0.8).normal();
    common.subEntityTraits().setSelectionMarker(5);
    grabber.geometry().circle(c, 2.5, n);
    common.subEntityTraits().setSelectionMarker(9);
    const WzGeVector3d start = n.perpVector().normal();
    grabber.geometry().circularArc(c, 0.001, n, start, 2.0, 0);
    common.subEntityTraits().setSelectionMarker(0);
    const WzGePoint3d pts[3] = {WzGePoint3d(0, 0, 0), WzGePoint3d(1e-9, 0, 0), WzGePoint3d(3, 4, 5)};
    grabber.geometry().polyline(3, pts, nullptr, -1);
    grabber.geometry().circle(pts[0], pts[1], pts[2]);
    grabber.geometry().circularArc(pts[2], pts[1], pts[0], 0);
    grabber.geometry().polygon(3, pts);
    grabber.geometry().xline(pts[0], pts[2]);
    grabber.geometry().nurbs(WzGeNurbCurve3d());
    // Every call reached the wrapped context, the marker too.
    EXPECT_EQ(draw.geometry_.calls, 8);
    EXPECT_EQ(draw.traits.marker, 0);
    return wires;
}

void expectWires(const std::vector<WzDbModelerWire>& wires)
{
    ASSERT_EQ(wires.size(), 6u);
    const WzGePoint3d c(1, -2, 0.5);
    // The circle: three points on it, a third of a turn apart.
    EXPECT_EQ(wires[0].m_type, WzDbModelerWire::kCircle);
    EXPECT_EQ(wires[0].m_selectionMarker, -1);
    ASSERT_EQ(wires[0].m_points.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(distance(wires[0].m_points[i], c), 2.5, 1e-12);
        EXPECT_NEAR(distance(wires[0].m_points[i], wires[0].m_points[(i + 1) % 3]), 2.5 * std::sqrt(3.0), 1e-12);
    }
    // The arc: start, middle and end of a sweep of 2 radians of a tiny arc.
    EXPECT_EQ(wires[1].m_type, WzDbModelerWire::kArc);
    EXPECT_EQ(wires[1].m_selectionMarker, -2);
    ASSERT_EQ(wires[1].m_points.size(), 3u);
    EXPECT_NEAR(distance(wires[1].m_points[0], wires[1].m_points[1]), 2 * 0.001 * std::sin(0.5), 1e-15);
    EXPECT_NEAR(distance(wires[1].m_points[0], wires[1].m_points[2]), 2 * 0.001 * std::sin(1.0), 1e-15);
    const WzGeVector3d n = WzGeVector3d(0.3, -0.5, 0.8).normal();
    const WzGeVector3d start = n.perpVector().normal();
    EXPECT_NEAR(distance(wires[1].m_points[0], c + start * 0.001), 0.0, 1e-15);
    // The rest as drawn, marker 0 kept as none.
    EXPECT_EQ(wires[2].m_type, WzDbModelerWire::kPolyline);
    EXPECT_EQ(wires[2].m_points.size(), 3u);
    EXPECT_EQ(wires[2].m_selectionMarker, 0);
    EXPECT_EQ(wires[3].m_type, WzDbModelerWire::kCircle);
    EXPECT_EQ(wires[4].m_type, WzDbModelerWire::kArc);
    EXPECT_EQ(wires[4].m_points[0].z, 5.0);
    EXPECT_EQ(wires[5].m_type, WzDbModelerWire::kNurbs);
    EXPECT_TRUE(wires[5].m_points.empty());
    WzCmEntityColor five;
    five.setColorIndex(5);
    for (const WzDbModelerWire& w : wires) EXPECT_EQ(w.m_color, five.color());
}

TEST(GeomGrabberTest, WorldAndViewportGrabbersRecordTheModelersWires)
{
    WzStaticRxObject<CountingWorldDraw> world;
    expectWires(grabbed<WzWorldGeomGrabber>(world));
    WzStaticRxObject<CountingViewportDraw> viewport;
    std::vector<WzDbModelerWire> wires;
    {
        WzViewportGeomGrabber grabber(wires, viewport);
        EXPECT_EQ(grabber.sequenceNumber(), 7u);
    }
    expectWires(grabbed<WzViewportGeomGrabber>(viewport));
}
// A circle or arc that makes no curve (a normal of no length, a sweep or
// radius that is not a number) gives no wire, and still reaches the wrapped
// context.
TEST(GeomGrabberTest, DegenerateCirclesAndArcsGiveNoWire)
{
    WzStaticRxObject<CountingWorldDraw> world;
    std::vector<WzDbModelerWire> wires;
    WzWorldGeomGrabber grabber(wires, world);
    const double nan = std::nan("");
    const WzGeVector3d z(0, 0, 1), none;
    EXPECT_NO_THROW(grabber.geometry().circle(WzGePoint3d(), 1.0, none));
    EXPECT_NO_THROW(grabber.geometry().circle(WzGePoint3d(), nan, WzGeVector3d(nan, 0, 1)));
    EXPECT_NO_THROW(grabber.geometry().circularArc(WzGePoint3d(), 1.0, none, none, 1.0, 0));
    EXPECT_NO_THROW(grabber.geometry().circularArc(WzGePoint3d(), 1.0, z, WzGeVector3d(1, 0, 0), nan, 0));
    EXPECT_TRUE(wires.empty());
    // A circle of no radius is still a wire, at its centre.
    grabber.geometry().circle(WzGePoint3d(1, 2, 3), 0.0, z);
    ASSERT_EQ(wires.size(), 1u);
    for (const WzGePoint3d& p : wires[0].m_points) EXPECT_EQ(distance(p, WzGePoint3d(1, 2, 3)), 0.0);
    EXPECT_EQ(world.geometry_.calls, 5);
}
} // namespace geom_grabber_test
