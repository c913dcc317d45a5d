// The orthogonal clipper's routing, the spatial filter's classification and
// the prism intersector's primitives, through nodes made by class name.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "graphics/clip/PrismTestSink.h"
#include "graphics/conveyor/GiModuleFixture.h"
#include "gi/clip/WzGiOrthoClipperImpl.h"
#include "gi/clip/WzGiOrthoPrismIntersectorImpl.h"
#include "gi/clip/WzGiSpatialFilter.h"
#include "gi/hlr/WzGiHLRemover.h"
#include "gi/perspective/WzGiPerspectivePreprocessor.h"
#include "runtime/errors/WzError.h"

namespace
{
// Builds the node through its class descriptor, so a test also proves that the class is registered
// and can be created. The local p keeps the object alive while the typed pointer is formed. An
// object of another type makes the cast null, which callers catch with ASSERT_TRUE or EXPECT_TRUE.
template <class T>
WzSmartPtr<T> clipTestCreate()
{
    WzRxObjectPtr p = T::desc()->createObject();
    return WzSmartPtr<T>(dynamic_cast<T*>(p.get()));
}

WzArray<WzGePoint2d> clipTestPoints(std::initializer_list<WzGePoint2d> pts)
{
    WzArray<WzGePoint2d> a;
    for (const WzGePoint2d& p : pts) a.append(p);
    return a;
}
}  // namespace

// Geometry drawn through in() runs from m_entry into the clipper and ends in m_sink, whose
// recorded calls the tests inspect. TearDown lets go of the node while the entry point and the
// sink it is wired to still exist.
class ClipNodeTest : public GiModuleTest
{
protected:
    void SetUp() override
    {
        m_pClipper = clipTestCreate<WzGiOrthoClipper>();
        ASSERT_TRUE(m_pClipper);
        m_pClipper->input().addSource(m_entry);
        m_pClipper->output().setDestination(m_sink);
    }
    void TearDown() override { m_pClipper = nullptr; }
    // Gives the tests isRectangle(), dropsAll() and filter(). It relies on the registered class
    // being the Impl one, since the cast result is dereferenced at once.
    WzGiOrthoClipperImpl& impl() { return *dynamic_cast<WzGiOrthoClipperImpl*>(m_pClipper.get()); }
    // Fetched anew for each primitive instead of being kept, because setBoundary() can change
    // where the entry point leads.
    WzGiConveyorGeometry& in() { return m_entry.geometry(); }

    WzGiConveyorEntryPoint m_entry;
    PrismSink m_sink;
    WzGiOrthoClipperPtr m_pClipper;
};

TEST_F(ClipNodeTest, RegisteredFormsCreateAndPassThrough)
{
    // The entry points outlive the nodes, whose destruction resets them.
    WzGiConveyorEntryPoint a, b;
    auto pRemover = clipTestCreate<WzGiHLRemover>();
    auto pPerspective = clipTestCreate<WzGiPerspectivePreprocessor>();
    ASSERT_TRUE(pRemover);
    ASSERT_TRUE(pPerspective);
    pRemover->input().addSource(a);
    pPerspective->input().addSource(b);
    // Enabling comes before the outputs are connected, so the checks below also cover attaching a
    // destination to a node that is already enabled.
    pRemover->enable(true);
    pPerspective->enable(true);
    pRemover->output().setDestination(m_sink);
    pPerspective->output().setDestination(m_sink);
    // Enabled, both nodes take their sources themselves; disabled, the
    // sources feed the destination straight.
    EXPECT_NE(&a.destination(), &m_sink);
    EXPECT_NE(&b.destination(), &m_sink);
    // Switching off must reroute sources that are already connected, with no need to add them
    // again.
    pRemover->enable(false);
    pPerspective->enable(false);
    EXPECT_EQ(&a.destination(), &m_sink);
    EXPECT_EQ(&b.destination(), &m_sink);
    EXPECT_TRUE(clipTestCreate<WzGiOrthoPrismIntersector>());
    EXPECT_TRUE(clipTestCreate<WzGiSpatialFilter>());
}

TEST_F(ClipNodeTest, NoBoundaryBypasses)
{
    EXPECT_EQ(&m_entry.destination(), &m_sink);
    m_pClipper->setBoundary(WzArray<WzGePoint2d>(), false, 0, false, 0);
    EXPECT_EQ(&m_entry.destination(), &m_sink);
    // An empty polygon with a lower Z limit is still a region, so the clipper has to put itself
    // between the source and the sink. The cast gives the address of the geometry base, which is
    // what destination() refers to.
    m_pClipper->setBoundary(WzArray<WzGePoint2d>(), true, -1, false, 0);
    EXPECT_EQ(&m_entry.destination(), static_cast<WzGiConveyorGeometry*>(&impl()));
}

TEST_F(ClipNodeTest, RoutingTable)
{
    struct Case
    {
        WzArray<WzGePoint2d> boundary;
        bool rectangle;
        WzGePoint3d center;
        double radius;
        const char* expect;  // "circle", "polyline" or "" (nothing)
    } cases[] = {
        {clipTestPoints({{0, 0}, {10, 8}}), true, {5, 4, 0}, 2, "circle"},
        {clipTestPoints({{0, 0}, {10, 8}}), true, {9, 4, 0}, 2, "polyline"},
        {clipTestPoints({{0, 0}, {10, 8}}), true, {20, 4, 0}, 2, ""},
        {clipTestPoints({{0, 0}, {10, 0}, {10, 8}, {0, 8}}), true, {5, 4, 0}, 2, "circle"},
        {clipTestPoints({{0, 0}, {10, 1}, {12, 7}, {5, 11}, {-2, 6}}), false, {5, 5, 0}, 2, "circle"},
        {clipTestPoints({{0, 0}, {10, 1}, {12, 7}, {5, 11}, {-2, 6}}), false, {11, 1, 0}, 2, "polyline"},
        {clipTestPoints({{0, 0}, {10, 1}, {12, 7}, {5, 11}, {-2, 6}}), false, {30, 5, 0}, 2, ""},
    };
    WzArray<double> devs;
    // All entries get the same value, so the result does not depend on which of them a primitive
    // reads.
    for (int i = 0; i < 5; ++i) devs.append(0.01);
    m_pClipper->setDeviationValues(devs);
    // One clipper serves all the cases, so each boundary must fully replace the one before. In the
    // rectangle up to x = 10, a circle of radius 2 round x = 5 ends at 7 and stays whole, round x
    // = 9 it reaches 11 and is cut, and round x = 20 it starts at 18 and vanishes.
    for (std::size_t k = 0; k < std::size(cases); ++k)
    {
        const Case& c = cases[k];
        m_pClipper->setBoundary(c.boundary, false, 0, false, 0);
        EXPECT_EQ(impl().isRectangle(), c.rectangle) << k;
        // What lies wholly inside a rectangle skips the intersector.
        WzGiConveyorGeometry* pInside = &impl().filter().insideOutput().destination();
        // For the pentagon a box test cannot prove that something is inside: (11, 1) is within its
        // x and y ranges but lies right of the edge from (10, 1) to (12, 7). Its inside output
        // must therefore lead somewhere other than straight to the sink.
        EXPECT_EQ(pInside == &m_sink, c.rectangle) << k;
        m_sink.clear();
        in().circleProc(c.center, c.radius, WzGeVector3d::kZAxis, nullptr);
        if (*c.expect == 0)
        {
            EXPECT_TRUE(m_sink.calls.empty()) << k;
            continue;
        }
        // Stops here on an empty sink, since the loop below would pass without checking anything.
        ASSERT_FALSE(m_sink.calls.empty()) << k;
        for (const ConveyorCall& call : m_sink.calls) EXPECT_EQ(call.op, c.expect) << k;
        if (std::string(c.expect) == "circle")
        {
            // A circle that is wholly inside must arrive as one call with its exact radius, not as
            // chords.
            EXPECT_EQ(m_sink.calls.size(), 1u);
            EXPECT_EQ(m_sink.last().value, c.radius);
        }
    }
}

TEST_F(ClipNodeTest, ArcsWithNegativeSweepsAreMeasuredAsDrawn)
{
    // A sweep of -pi/2 draws three quarters of the circle counter-clockwise
    // from the start vector; the quarter below the start lies inside the
    // rectangle, the drawn arc leaves it. It must be cut, not passed whole.
    WzArray<double> devs;
    for (int i = 0; i < 5; ++i) devs.append(0.01);
    m_pClipper->setDeviationValues(devs);
    // In the first two cases the drawn arc runs from (1, 0) over (0, 1) and (-1, 0) to (0, -1),
    // leaving the rectangle at the top and at the left. The third has the normal reversed, so the
    // arc runs the other way round and the undrawn quarter is the upper one; its rectangle is
    // mirrored to match. The first two give the same rectangle as two corners and as four.
    struct Case
    {
        WzArray<WzGePoint2d> boundary;
        WzGeVector3d normal;
        double sweep;
    } cases[] = {
        {clipTestPoints({{-0.5, -2}, {2, 0.5}}), WzGeVector3d::kZAxis, -M_PI / 2},
        {clipTestPoints({{-0.5, -2}, {2, -2}, {2, 0.5}, {-0.5, 0.5}}), WzGeVector3d::kZAxis, -M_PI / 2},
        {clipTestPoints({{-0.5, -0.5}, {2, -0.5}, {2, 2}, {-0.5, 2}}), -WzGeVector3d::kZAxis, -M_PI / 2},
    };
    for (std::size_t k = 0; k < std::size(cases); ++k)
    {
        const Case& c = cases[k];
        m_pClipper->setBoundary(c.boundary, false, 0, false, 0);
        m_sink.clear();
        in().circArcProc({0, 0, 0}, 1.0, c.normal, {1, 0, 0}, c.sweep, 0, nullptr);
        ASSERT_FALSE(m_sink.calls.empty()) << k;
        for (const ConveyorCall& call : m_sink.calls)
        {
            EXPECT_EQ(call.op, "polyline") << k;
            for (const WzGePoint3d& p : call.points)
            {
                // This is the bound that catches an uncut arc, which would reach x = -1. The upper
                // bound of 2 is beyond the unit circle anyway, and 1e-9 leaves room for rounding.
                EXPECT_GE(p.x, -0.5 - 1e-9) << k;
                EXPECT_LE(p.x, 2 + 1e-9) << k;
            }
        }
    }
}

TEST_F(ClipNodeTest, TopLeftToBottomRightDropsAll)
{
    // The order of the two corners carries meaning here: first the top left, then the bottom right
    // makes a boundary that lets no geometry through.
    m_pClipper->setBoundary(clipTestPoints({{0, 10}, {10, 0}}), false, 0, false, 0);
    EXPECT_TRUE(impl().dropsAll());
    const WzGePoint3d seg[2] = {{1, 1, 0}, {2, 2, 0}};
    // The segment and the circle both lie within the rectangle that the two corners span, so it is
    // the corner order and not their position that removes them.
    in().polylineProc(2, seg, nullptr, nullptr, -1);
    in().circleProc({5, 5, 0}, 1, WzGeVector3d::kZAxis, nullptr);
    EXPECT_TRUE(m_sink.calls.empty());
    // Boundary information still travels, marked outside.
    WzGeBoundBlock3d block;
    // Starts with a bit already set, to show that the clipper adds its marks to the caller's flags
    // and does not overwrite them: 1 becomes 1 + 8 + 16 = 25.
    std::uint32_t flags = 1;
    in().boundaryInfoProc(block, flags);
    EXPECT_EQ(flags, 1u | 8u | 16u);
    ASSERT_EQ(m_sink.calls.size(), 1u);
    // Another boundary clears it.
    m_pClipper->setBoundary(clipTestPoints({{0, 0}, {10, 10}}), false, 0, false, 0);
    EXPECT_FALSE(impl().dropsAll());
    // The sink still holds the boundary information call from above.
    m_sink.clear();
    in().polylineProc(2, seg, nullptr, nullptr, -1);
    EXPECT_EQ(m_sink.count("polyline"), 1u);
}

// A boundary whose points all lie on one line encloses nothing: a mesh whose
// edges run along that line beyond its ends keeps nothing (a fuzz input).
TEST_F(ClipNodeTest, ABoundaryOnOneLineDropsAll)
{
    // Five points, but just two distinct ones: the count alone does not tell that the boundary has
    // no area.
    const WzGePoint2d corner(6.375, 6.375);
    m_pClipper->setBoundary(clipTestPoints({{0, 0}, corner, corner, corner, corner}), true, -1.0, true, 2.0);
    EXPECT_TRUE(impl().dropsAll());
    // Eight vertices for the 4 by 2 grid. An edge from (6.375, 6.375) to (-16, -16) follows the
    // boundary's line y = x and runs on past its end at (0, 0).
    WzGePoint3d mesh[8] = {{6.375, 6.375, 6.375}, {6.375, 6.375, 6.375}, {6.375, -15.75, -15.625}, {-16, -16, -16},
                           {-16, -16, -16},       {-16, -16, -16},       {-16, -16, -16},          {-16, -16, -16}};
    in().meshProc(4, 2, mesh, nullptr, nullptr, nullptr);
    // Lies on y = x / 2 like the three distinct boundary points below, and begins before the first
    // of them at (-2, -1). The sink is not cleared in between, so the empty check after it covers
    // the mesh too.
    const WzGePoint3d along[2] = {{-3, -1.5, 0}, {9, 4.5, 1}};
    m_pClipper->setBoundary(clipTestPoints({{-2, -1}, {4, 2}, {10, 5}}), false, 0, false, 0);
    EXPECT_TRUE(impl().dropsAll());
    in().polylineProc(2, along, nullptr, nullptr, -1);
    EXPECT_TRUE(m_sink.calls.empty());
    // Two corners sharing an x or a y make a rectangle without area.
    for (const WzGePoint2d& other : {WzGePoint2d(-16, -16), WzGePoint2d(-16, 4), WzGePoint2d(3, -16)})
    {
        m_pClipper->setBoundary(clipTestPoints({{-16, -16}, other}), false, 0, false, 0);
        EXPECT_TRUE(impl().dropsAll());
        // The mesh is shrunk to the corner that all three boundaries share, so it lies exactly on
        // the boundary, where a test that counts touching as inside could keep it.
        const WzGePoint3d corner[4] = {{-16, -16, -16}, {-16, -16, -16}, {-16, -16, -16}, {-16, -16, -16}};
        in().meshProc(2, 2, corner, nullptr, nullptr, nullptr);
    }
    EXPECT_TRUE(m_sink.calls.empty());
    // Off the line by a little more than rounding: a thin triangle keeps what lies inside.
    m_pClipper->setBoundary(clipTestPoints({{-2, -1}, {4, 2.001}, {10, 5}}), false, 0, false, 0);
    EXPECT_FALSE(impl().dropsAll());
}

TEST_F(ClipNodeTest, FilterBoxClassification)
{
    WzGiSpatialFilterImpl& filter = *dynamic_cast<WzGiSpatialFilterImpl*>(&impl().filter());
    // Limits the region to x from 0 to 10, y from 0 to 5 and z from -1 to 1. The first case below
    // ends exactly at 10, 5 and 1 and still counts as inside, so the limits themselves belong to
    // the region.
    filter.set(0, 0, 10, 5, true, -1, true, 1);
    using P = WzGiSpatialFilterImpl::Placement;
    struct Case
    {
        WzGePoint3d lo, hi;
        P expect;
    } cases[] = {
        {{1, 1, 0}, {10, 5, 1}, P::kInside},       // touching from inside
        {{1, 1, 0}, {10.5, 4, 0}, P::kCrossing},   // beyond on one side
        {{10.5, 1, 0}, {11, 4, 0}, P::kOutside},   // beyond maxX entirely
        {{1, 1, -2}, {2, 2, -1.5}, P::kOutside},   // below the lower limit
        {{1, 1, 0.5}, {2, 2, 3}, P::kCrossing},    // through the upper limit
        {{-1, -1, 0}, {11, 6, 0}, P::kCrossing},   // covering the rectangle
        {{1e20, 1e20, 1e20}, {-1e20, -1e20, -1e20}, P::kOutside},  // nothing measured
    };
    for (const Case& c : cases) EXPECT_EQ(filter.classify(WzGeExtents3d(c.lo, c.hi)), c.expect);
    // Only a Z limit: X and Y never make a box crossing or outside.
    filter.set(1e20, 1e20, -1e20, -1e20, true, 0, false, 0);
    // The minimum of 1e20 above the maximum of -1e20 stands for having no rectangle. What remains
    // is the lower limit z = 0, and a box from z = 1 to 2 is inside however far it stretches in x.
    EXPECT_EQ(filter.classify(WzGeExtents3d({-1e9, 5, 1}, {1e9, 6, 2})), P::kInside);
    // No region at all: sources go straight to the outside destination.
    WzGiConveyorEntryPoint src;
    PrismSink outside;
    filter.outsideOutput().setDestination(outside);
    filter.set(1e20, 1e20, -1e20, -1e20, false, 0, false, 0);
    // The source is added after the region was set, so the filter must apply its current routing
    // to newcomers as well.
    filter.input().addSource(src);
    EXPECT_EQ(&src.destination(), &outside);
    // The filter belongs to the clipper and outlives the local src, so the source is taken off
    // before the test ends. A detached entry point must lead to the void geometry.
    filter.input().removeSource(src);
    EXPECT_EQ(&src.destination(), &WzGiEmptyGeometry::kVoid());
}

// The same wiring as in the clipper tests, but round the intersector alone, so that no filter
// sorts the primitives first and the intersector itself must tell whole, cut and dropped ones
// apart.
class IntersectorTest : public GiModuleTest
{
protected:
    void SetUp() override
    {
        m_pNode = clipTestCreate<WzGiOrthoPrismIntersector>();
        ASSERT_TRUE(m_pNode);
        m_pNode->input().addSource(m_entry);
        m_pNode->output().setDestination(m_sink);
        WzArray<double> devs;
        for (int i = 0; i < 5; ++i) devs.append(0.01);
        m_pNode->setDeviationValues(devs);
    }
    void TearDown() override { m_pNode = nullptr; }
    WzGiConveyorGeometry& in() { return m_entry.geometry(); }
    WzGiOrthoPrismIntersectorImpl& impl() { return *dynamic_cast<WzGiOrthoPrismIntersectorImpl*>(m_pNode.get()); }

    WzGiConveyorEntryPoint m_entry;
    PrismSink m_sink;
    WzGiOrthoPrismIntersectorPtr m_pNode;
};

TEST_F(IntersectorTest, SetAndGet)
{
    EXPECT_EQ(&m_entry.destination(), &m_sink);
    m_pNode->set(clipTestPoints({{3, 1}, {0, 4}}), false, 7, true, 9);
    WzArray<WzGePoint2d> b;
    // The flags start out opposite to what get() should deliver, so a value it fails to write
    // shows up as a failure.
    bool lower = true, upper = false;
    double lz = 0, uz = 0;
    m_pNode->get(b, lower, lz, upper, uz);
    EXPECT_EQ(b.length(), 2u);
    EXPECT_FALSE(lower);
    EXPECT_TRUE(upper);
    EXPECT_EQ(uz, 9);
    ASSERT_EQ(impl().boundaryPolygon().size(), 4u);
    // Two corners are expanded to four points. The second one takes its x from the first corner
    // and its y from the other: (3, 1) and (0, 4) give (3, 4).
    EXPECT_TRUE(impl().boundaryPolygon()[1].isEqualTo({3, 4}));
    EXPECT_EQ(&m_entry.destination(), static_cast<WzGiConveyorGeometry*>(&impl()));
    // A single point is neither an empty boundary, meaning no polygon, nor a pair of corners, so
    // it is refused. The next call shows that the node can still be set afterwards.
    EXPECT_THROW(m_pNode->set(clipTestPoints({{3, 1}}), false, 0, false, 0), WzError);
    m_pNode->set(WzArray<WzGePoint2d>(), false, 0, false, 0);
    EXPECT_EQ(&m_entry.destination(), &m_sink);
}

TEST_F(IntersectorTest, PolylineMarkersAndStatus)
{
    m_pNode->set(clipTestPoints({{0, 0}, {10, 10}}), false, 0, false, 0);
    const WzGeVector3d normal(0, 0, 1);
    const WzGePoint3d inside[3] = {{1, 1, 0}, {5, 2, 0}, {6, 6, 0}};
    in().polylineProc(3, inside, &normal, nullptr, 100);
    ASSERT_EQ(m_sink.calls.size(), 1u);
    EXPECT_EQ(m_sink.last().points.size(), 3u);
    EXPECT_EQ(m_sink.last().arcType, 100);
    EXPECT_TRUE(m_sink.last().normal.has_value());
    EXPECT_EQ(m_pNode->clipStatus(), 0u);

    // Out, in, out, in: pieces start on segments 0 and 2.
    m_sink.clear();
    // Segment 0 enters at (0, 5), segment 1 leaves at (10, 5) and segment 2 comes back in at (10,
    // 5.5). The marker of a piece is the given one plus the index of its starting segment, hence
    // 100 and 102.
    const WzGePoint3d zig[5] = {{-5, 5, 0}, {5, 5, 0}, {15, 5, 0}, {5, 6, 0}, {5, 7, 0}};
    in().polylineProc(5, zig, nullptr, nullptr, 100);
    ASSERT_EQ(m_sink.calls.size(), 2u);
    EXPECT_EQ(m_sink.calls[0].arcType, 100);
    EXPECT_EQ(m_sink.calls[1].arcType, 102);
    EXPECT_EQ(m_pNode->clipStatus(), 8u);
    // A primitive that is not cut must leave the status alone: it gathers over calls until
    // resetClipStatus().
    in().polylineProc(3, inside, nullptr, nullptr, -1);
    EXPECT_EQ(m_pNode->clipStatus(), 8u);
    m_pNode->resetClipStatus();
    EXPECT_EQ(m_pNode->clipStatus(), 0u);
    m_sink.clear();
    in().polylineProc(5, zig, nullptr, nullptr, -1);
    // A marker of -1 stays -1 for every piece; adding the segment index would turn it into 1 for
    // the second one.
    for (const ConveyorCall& c : m_sink.calls) EXPECT_EQ(c.arcType, -1);
}

TEST_F(IntersectorTest, ExtrudedPolylineBetweenPlanes)
{
    m_pNode->set(WzArray<WzGePoint2d>(), true, 2, true, 5);
    // Sweeps the polyline from z = 0 to 10. Between the planes at 2 and 5 the base must move up to
    // z = 2 and the extrusion shrink to 5 - 2 = 3, with the result still one extruded polyline.
    const WzGeVector3d ext(0, 0, 10);
    const WzGePoint3d pts[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    in().polylineProc(3, pts, nullptr, &ext, -1);
    ASSERT_EQ(m_sink.calls.size(), 1u);
    for (const WzGePoint3d& p : m_sink.last().points) EXPECT_NEAR(p.z, 2, 1e-12);
    ASSERT_TRUE(m_sink.last().extrusion.has_value());
    EXPECT_NEAR(m_sink.last().extrusion->z, 3, 1e-12);
}

TEST_F(IntersectorTest, LinesAndRays)
{
    // A rotated square.
    m_pNode->set(clipTestPoints({{0, -2}, {2, 0}, {0, 2}, {-2, 0}}), false, 0, false, 0);
    // The square is |x| + |y| <= 2, so at y = 0.5 the line is inside from x = -1.5 to 1.5. Both
    // given points lie left of it, which shows that they define an endless line and not a segment.
    in().xlineProc({-5, 0.5, 0}, {-4, 0.5, 0});
    ASSERT_EQ(m_sink.calls.size(), 1u);
    ASSERT_EQ(m_sink.last().op, "polyline");
    EXPECT_NEAR(m_sink.last().points[0].x, -1.5, 1e-12);
    EXPECT_NEAR(m_sink.last().points[1].x, 1.5, 1e-12);
    m_sink.clear();
    in().xlineProc({-5, 5, 0}, {-4, 5, 0});
    EXPECT_TRUE(m_sink.calls.empty());
    // A ray from inside: start to the first crossing.
    in().rayDirProc({0.25, 0.25, 3}, {0, 1, 0});
    ASSERT_EQ(m_sink.calls.size(), 1u);
    EXPECT_NEAR(m_sink.last().points[0].y, 0.25, 1e-12);
    // At x = 0.25 the upper right edge is at y = 2 - 0.25 = 1.75. With no Z limits set, the ray
    // keeps its height of 3.
    EXPECT_NEAR(m_sink.last().points[1].y, 1.75, 1e-12);
    EXPECT_NEAR(m_sink.last().points[1].z, 3, 1e-12);

    // No polygon, both planes: a sloped line between them.
    m_sink.clear();
    m_pNode->set(WzArray<WzGePoint2d>(), true, -1, true, 3);
    // With z = 2t the line meets z = -1 at t = -0.5 and z = 3 at t = 1.5, where x = 7 + 1.5 = 8.5.
    in().xlineDirProc({7, 1, 0}, {1, 2, 2});
    ASSERT_EQ(m_sink.calls.size(), 1u);
    EXPECT_EQ(m_sink.last().op, "polyline");
    EXPECT_NEAR(m_sink.last().points[0].z, -1, 1e-12);
    EXPECT_NEAR(m_sink.last().points[1].z, 3, 1e-12);
    EXPECT_NEAR(m_sink.last().points[1].x, 8.5, 1e-12);
    // Only a lower plane: a ray from that plane.
    m_sink.clear();
    m_pNode->set(WzArray<WzGePoint2d>(), true, -1, false, 0);
    in().xlineDirProc({7, 1, 0}, {1, 2, 2});
    ASSERT_EQ(m_sink.calls.size(), 1u);
    EXPECT_EQ(m_sink.last().op, "ray");
    EXPECT_NEAR(m_sink.last().points[0].z, -1, 1e-12);
    // Checks just that the ray points to the kept side of the plane; how far along it the second
    // point lies does not matter.
    EXPECT_GT(m_sink.last().points[1].z, -1);
}

TEST_F(IntersectorTest, CirclesWholeOrCut)
{
    m_pNode->set(clipTestPoints({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), false, 0, false, 0);
    in().circleProc({5, 5, 0}, 2, WzGeVector3d::kZAxis, nullptr);
    ASSERT_EQ(m_sink.calls.size(), 1u);
    EXPECT_EQ(m_sink.last().op, "circle");
    EXPECT_EQ(m_pNode->clipStatus(), 0u);
    m_sink.clear();
    in().circleProc({50, 5, 0}, 2, WzGeVector3d::kZAxis, nullptr);
    EXPECT_TRUE(m_sink.calls.empty());
    m_sink.clear();
    // The centre lies on the edge x = 10, so exactly the left half remains.
    in().circleProc({10, 5, 0}, 2, WzGeVector3d::kZAxis, nullptr);
    ASSERT_FALSE(m_sink.calls.empty());
    double length = 0;
    for (const ConveyorCall& c : m_sink.calls)
    {
        EXPECT_EQ(c.op, "polyline");
        for (const WzGePoint3d& p : c.points) EXPECT_LE(p.x, 10 + 1e-9);
        // Added up over all calls, since the half circle may arrive in several pieces.
        length += prismTestLength(c.points);
    }
    // Half the circle, within the chord deviation.
    EXPECT_NEAR(length, M_PI * 2, 0.05);
    EXPECT_EQ(m_pNode->clipStatus(), 8u);
}

TEST_F(IntersectorTest, PolygonsWholeAndCut)
{
    m_pNode->set(clipTestPoints({{0, 0}, {10, 10}}), false, 0, false, 0);
    const WzGePoint3d square[4] = {{1, 1, 0}, {4, 1, 0}, {4, 4, 0}, {1, 4, 0}};
    in().polygonProc(4, square, nullptr, nullptr);
    ASSERT_EQ(m_sink.calls.size(), 1u);
    EXPECT_EQ(m_sink.last().op, "polygon");
    // An uncut polygon must keep its vertices in their original order, not merely its shape.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(m_sink.last().points[std::size_t(i)].isEqualTo(square[i]));
    m_sink.clear();
    // The part up to x = 10 is 2 wide and 3 high, which gives the area of 6. A cut polygon comes
    // out as a shell, whose edge visibility can hide the edge made by the cut.
    const WzGePoint3d cut[4] = {{8, 1, 0}, {12, 1, 0}, {12, 4, 0}, {8, 4, 0}};
    in().polygonProc(4, cut, nullptr, nullptr);
    ASSERT_EQ(m_sink.calls.size(), 1u);
    EXPECT_EQ(m_sink.last().op, "shell");
    EXPECT_NEAR(prismTestArea(m_sink.last().points), 6, 1e-9);
    // Exactly one edge, the one on x = 10, is new and invisible.
    int invisible = 0;
    for (std::uint8_t v : m_sink.last().edgeVisibility) invisible += v == 0;
    EXPECT_EQ(invisible, 1);
}

namespace
{
// The rectangle [0, 10] x [0, 6] cut by a zigzag into a lower and an upper
// concave half.
struct ZigzagHalves
{
    std::vector<WzGePoint2d> lower, upper, zig;
};

// Takes 2 to 9 segments with evenly spaced x, so 4 segments give x = 0, 2.5, 5, 7.5 and 10. As y
// stays between 1 and 5, the zigzag does not touch the bottom at 0 or the top at 6, and as x
// always grows it cannot cross itself, so both halves are simple polygons.
ZigzagHalves makeZigzag(std::mt19937& rng)
{
    std::uniform_real_distribution<double> y(1.0, 5.0);
    std::uniform_int_distribution<int> count(2, 9);
    const int k = count(rng);
    ZigzagHalves h;
    for (int i = 0; i <= k; ++i) h.zig.emplace_back(10.0 * i / k, y(rng));
    h.lower = {{0, 0}, {10, 0}};
    // Walked backwards, so that the lower half goes round counter-clockwise like the upper one.
    // Both halves use the very same vertices, which leaves no gap or overlap between them.
    for (int i = k; i >= 0; --i) h.lower.push_back(h.zig[std::size_t(i)]);
    h.upper = h.zig;
    h.upper.emplace_back(10, 6);
    h.upper.emplace_back(0, 6);
    return h;
}

WzArray<WzGePoint2d> toBoundary(const std::vector<WzGePoint2d>& v)
{
    WzArray<WzGePoint2d> a;
    for (const WzGePoint2d& p : v) a.append(p);
    return a;
}
}  // namespace

// Checks the clipping without precomputed results: what the two halves keep of a random polyline
// or polygon must add up to what the whole rectangle keeps. A piece that is lost or kept twice
// along the zigzag breaks the sum.
TEST_F(IntersectorTest, ZigzagHalvesAddUpToTheRectangle)
{
    // The fixed seed makes runs with the same standard library repeat the same shapes, so a
    // reported case number can be found again.
    std::mt19937 rng(20261217);
    // The ranges reach 2 beyond the rectangle on every side, which mixes inside, crossing and
    // outside points.
    std::uniform_real_distribution<double> ux(-2, 12), uy(-2, 8);
    std::uniform_int_distribution<int> pts(2, 5), snap(0, 4);
    const std::vector<WzGePoint2d> rect = {{0, 0}, {10, 0}, {10, 6}, {0, 6}};
    int cases = 0;
    for (int round = 0; round < 150; ++round)
    {
        const ZigzagHalves h = makeZigzag(rng);
        for (int j = 0; j < 20; ++j, ++cases)
        {
            // Polylines, some through zigzag vertices or level with them.
            std::vector<WzGePoint3d> line;
            const int n = pts(rng);
            for (int i = 0; i < n; ++i)
            {
                WzGePoint3d p(ux(rng), uy(rng), 0);
                const int s = snap(rng);
                const WzGePoint2d& z = h.zig[std::size_t(rng() % h.zig.size())];
                // One vertex on the zigzag at most: a segment along a zigzag edge
                // lies on both halves' boundaries, which keep neither.
                if (s == 0 && i == 0) p = WzGePoint3d(z.x, z.y, 0);
                if (s == 2 && i == n - 1) p = WzGePoint3d(z.x, z.y, 0);
                // Makes the segment from the previous point horizontal, while a first point takes
                // the height of a zigzag vertex. Together they can send a segment level through
                // that vertex, where a crossing is easily counted twice or missed.
                if (s == 1 && i > 0) p.y = line.back().y;
                if (s == 1 && i == 0) p.y = z.y;
                line.push_back(p);
            }
            double lengths[3] = {0, 0, 0};
            // The order fixes the indices in the sums: 0 and 1 are the halves, 2 is the rectangle
            // they are compared with.
            const std::vector<WzGePoint2d>* polys[3] = {&h.lower, &h.upper, &rect};
            for (int b = 0; b < 3; ++b)
            {
                m_pNode->set(toBoundary(*polys[b]), false, 0, false, 0);
                m_sink.clear();
                in().polylineProc(std::uint32_t(n), line.data(), nullptr, nullptr, -1);
                for (const ConveyorCall& c : m_sink.calls)
                {
                    lengths[b] += prismTestLength(c.points);
                    // The sum alone would not notice a piece that was handed to the wrong half, so
                    // each point is also tested against the polygon that was set.
                    for (const WzGePoint3d& p : c.points)
                        ASSERT_TRUE(prismTestInside(*polys[b], p.x, p.y, 1e-7)) << cases << " " << b;
                }
            }
            // The lambda runs only when the check fails, and then prints the polyline and the
            // zigzag needed to reproduce the case.
            ASSERT_NEAR(lengths[0] + lengths[1], lengths[2], 1e-7) << "case " << cases << " " << [&] {
                std::string s;
                for (const WzGePoint3d& p : line) s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
                s += " zig ";
                for (const WzGePoint2d& p : h.zig) s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
                return s;
            }();

            // Polygons: random quads (convex or not) and triangles.
            std::vector<WzGePoint3d> poly;
            const int m = 3 + int(rng() % 2);
            for (int i = 0; i < m; ++i) poly.emplace_back(ux(rng), uy(rng), 0.5);
            // Ordered round their centroid: simple, convex or not.
            double cx = 0, cy = 0;
            for (const WzGePoint3d& p : poly)
            {
                cx += p.x / m;
                cy += p.y / m;
            }
            // Without the sorting, four random points could form a quad that crosses itself, which
            // has no plain area to divide between the halves.
            std::sort(poly.begin(), poly.end(), [&](const WzGePoint3d& a, const WzGePoint3d& b) {
                return std::atan2(a.y - cy, a.x - cx) < std::atan2(b.y - cy, b.x - cx);
            });
            double areas[3] = {0, 0, 0};
            for (int b = 0; b < 3; ++b)
            {
                m_pNode->set(toBoundary(*polys[b]), false, 0, false, 0);
                m_sink.clear();
                in().polygonProc(std::uint32_t(m), poly.data(), nullptr, nullptr);
                for (const ConveyorCall& c : m_sink.calls)
                {
                    // A polygon that was not cut keeps its own call type, so both forms must be
                    // counted.
                    if (c.op == "polygon") areas[b] += prismTestArea(c.points);
                    if (c.op == "shell")
                    {
                        // One face per contour, holes negative.
                        for (std::size_t f = 0; f < c.faces.size(); f += std::size_t(std::abs(c.faces[f])) + 1)
                        {
                            std::vector<WzGePoint3d> loop;
                            for (int q = 0; q < std::abs(c.faces[f]); ++q)
                                loop.push_back(c.points[std::size_t(c.faces[f + 1 + std::size_t(q)])]);
                            // A negative count marks a hole, whose area is taken away from that of
                            // the outer contours.
                            areas[b] += (c.faces[f] > 0 ? 1 : -1) * prismTestArea(loop);
                        }
                    }
                    for (const WzGePoint3d& p : c.points)
                        ASSERT_TRUE(prismTestInside(*polys[b], p.x, p.y, 1e-7)) << cases << " " << b;
                }
            }
            ASSERT_NEAR(areas[0] + areas[1], areas[2], 1e-6) << "case " << cases;
        }
    }
    // 150 rounds of 20 cases; guards against the loops being shortened unnoticed.
    EXPECT_EQ(cases, 3000);
}
