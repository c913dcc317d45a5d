// The static default context, the default and forwarding viewports and the
// geometry defaults every implementation inherits.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gi/WzGiContext.h"
#include "gi/WzGiDummyDraw.h"
#include "gi/WzGiGeometry.h"
#include "gi/WzGiViewport.h"
#include "gi/WzGiTextStyle.h"

namespace gi_context_test
{
TEST(GiDefaultContext, AnswersTheDefaults)
{
    WzGiContext* c = DummyContext::instance();
    // Repeated calls must hand out the same object.
    ASSERT_EQ(c, DummyContext::instance());
    EXPECT_EQ(c->numberOfIsolines(), 4u);
    EXPECT_TRUE(c->fillMode());
    EXPECT_FALSE(c->quickTextMode());
    EXPECT_EQ(c->textQuality(), 50u);
    EXPECT_EQ(c->commonLinetypeScale(), 1.0);
    EXPECT_EQ(c->fadingIntensityPercentage(0), 50);
    EXPECT_EQ(c->fadingIntensityPercentage(1), 50);
    EXPECT_EQ(c->fadingIntensityPercentage(2), 70);
    EXPECT_EQ(c->circleZoomPercent(WzDbObjectId()), 100);
    EXPECT_TRUE(c->ttfPolyDraw());
    EXPECT_FALSE(c->isPlotGeneration());
    EXPECT_EQ(c->defaultLineweight(), 0);
    EXPECT_EQ(c->database(), nullptr);
    // A null id yields an empty pointer, not an exception.
    EXPECT_FALSE(c->openDrawable(WzDbObjectId()));
    EXPECT_EQ(c->silhouetteFlags(), 0u);
    EXPECT_FALSE(c->contextRegenAbort());
    // Counting has no effect on the static object.
    c->addReference();
    // One add and two releases would take a counted object from 1 to 0 and destroy it. The static
    // one has to stay usable and keep reporting 1.
    c->releaseReference();
    c->releaseReference();
    EXPECT_EQ(c->referenceCount(), 1u);
}

TEST(GiViewport, DefaultAnswersAndUntouchedOutputs)
{
    const WzGiViewport* v = WzGiDummyViewport::instance();
    EXPECT_TRUE(v->modelToEyeTransform().isEqualTo(WzGeMatrix3d()));
    EXPECT_TRUE(v->eyeToWorldTransform().isEqualTo(WzGeMatrix3d()));
    EXPECT_FALSE(v->isPerspectiveView());
    // Three distinct non-zero coordinates, so that any write by the two perspective calls would
    // show in the comparison below.
    WzGePoint3d p(1.5, -2.0, 7.0);
    EXPECT_FALSE(v->applyPerspective(p));
    EXPECT_FALSE(v->removePerspective(p));
    EXPECT_TRUE(p.isEqualTo(WzGePoint3d(1.5, -2.0, 7.0)));
    // pixelsPerUnit returns nothing, so the preset value is the only way to see that the default
    // leaves its output alone.
    WzGePoint2d ppu(3.0, 4.0);
    v->pixelsPerUnit(WzGePoint3d(), ppu, true);
    EXPECT_TRUE(ppu.isEqualTo(WzGePoint2d(3.0, 4.0)));
    EXPECT_TRUE(v->cameraPosition().isEqualTo(WzGePoint3d(0, 0, 0)));
    EXPECT_TRUE(v->cameraTarget().isEqualTo(WzGePoint3d(0, 0, 1)));
    EXPECT_TRUE(v->cameraUpVector().isEqualTo(WzGeVector3d(0, 1, 0)));
    EXPECT_TRUE(v->viewDirection().isEqualTo(WzGeVector3d(0, 0, 1)));
    EXPECT_EQ(v->viewportNumber(), -1);
    EXPECT_EQ(v->clientViewNumber(), 0xFFFF);
    WzGePoint2d ll, ur;
    v->viewCorners(ll, ur);
    EXPECT_TRUE(ll.isEqualTo(WzGePoint2d(0, 0)));
    EXPECT_TRUE(ur.isEqualTo(WzGePoint2d(100, 100)));
    // Both flags start as true, so reading false proves that the call wrote them. The distances
    // start at unusual values to prove the opposite: they are not touched.
    bool front = true, back = true;
    double fd = 11.0, bd = -12.0;
    EXPECT_FALSE(v->clippingPlanes(front, back, fd, bd));
    EXPECT_FALSE(front);
    EXPECT_FALSE(back);
    EXPECT_EQ(fd, 11.0);
    EXPECT_EQ(bd, -12.0);
    EXPECT_EQ(v->linetypeScaleFactor(), 1.0);
    EXPECT_EQ(v->linetypeGenerationLength(), 1.0);
    EXPECT_TRUE(v->isLayerShown(WzDbObjectId()));
    EXPECT_EQ(v->viewContextualColors(), nullptr);
}

// A viewport with its own answers: clips at the back plane only, supplies colours.
class BackClippedViewport : public WzGiDummyViewport
{
public:
    bool clippingPlanes(bool& f, bool& b, double& fd, double& bd) const override
    {
        f = false;
        b = true;
        fd = 0.0;
        bd = -3.5;
        // True as soon as one plane is active, which here is the back one.
        return f || b;
    }
    std::int32_t viewportNumber() const override { return 7; }
    bool applyPerspective(WzGePoint3d& p) const override
    {
        // Changes x alone, so the test can tell a forwarded call from the default, which leaves
        // the point as it is.
        p.x *= 2.0;
        return true;
    }
    const WzGiContextualColors* viewContextualColors() const override
    {
        // Any non-null pointer will do, because the test only compares it with nullptr and never
        // reads through it.
        return reinterpret_cast<const WzGiContextualColors*>(this);
    }
};

TEST(GiViewport, WrapperForwardsAllButContextualColors)
{
    WzStaticRxObject<BackClippedViewport> target;
    // Shows that the target does supply colours, so the null returned by the wrapper further down
    // is the wrapper's own answer.
    EXPECT_NE(target.viewContextualColors(), nullptr);
    // Keeps using the target for each forwarded call, so the target is declared first and outlives
    // it.
    WzStaticRxObject<WzGiWrapperViewport> wrapper(&target);
    // Preset to the opposite of what the target answers, so that a call which is not forwarded
    // cannot pass.
    bool f = true, b = false;
    double fd = 1.0, bd = 1.0;
    EXPECT_TRUE(wrapper.clippingPlanes(f, b, fd, bd));
    EXPECT_FALSE(f);
    EXPECT_TRUE(b);
    EXPECT_EQ(bd, -3.5);
    EXPECT_EQ(wrapper.viewportNumber(), 7);
    WzGePoint3d p(1.0, 2.0, 3.0);
    EXPECT_TRUE(wrapper.applyPerspective(p));
    EXPECT_EQ(p.x, 2.0);
    EXPECT_EQ(wrapper.viewContextualColors(), nullptr);
    // Without a target it answers as the default viewport.
    wrapper.setTarget(nullptr);
    // The target answered 7 before; -1 is the value of the default viewport.
    EXPECT_EQ(wrapper.viewportNumber(), -1);
}

// Geometry that logs its polylines and keeps every other default.
class PolylineLog : public WzGiDummyGeometry<WzGiGeometry>
{
public:
    // Holds copies of the points, since the array passed to polyline need not outlive the call.
    struct Call
    {
        std::uint32_t count;
        WzGePoint3d first, second;
        std::int64_t marker;
        bool hasNormal;
    };
    std::vector<Call> calls;
    int polygonsWithoutNormal = 0;

    void polyline(std::uint32_t count, const WzGePoint3d* p, const WzGeVector3d* n, std::int64_t marker) override
    {
        // With a single point the second entry repeats the first instead of reading past the
        // array. At least one point is required.
        calls.push_back({count, p[0], count > 1 ? p[1] : p[0], marker, n != nullptr});
    }
    // Overriding one overload hides the other polygon overloads of the base; the using declaration
    // below brings them back, so the test can call the one that takes a normal.
    void polygon(std::uint32_t, const WzGePoint3d*) override { ++polygonsWithoutNormal; }
    using WzGiGeometry::polygon;
    // Counting does nothing because the test keeps the object on the stack, where no release may
    // delete it.
    void addReference() override {}
    void releaseReference() override {}
};

TEST(GiGeometryDefaults, PolypointAndRowOfDotsBecomeDegeneratePolylines)
{
    PolylineLog g;
    const WzGePoint3d pts[3] = {{1, 2, 3}, {-4, 0.5, 2}, {7, 7, -7}};
    // Each point must arrive as its own polyline of two equal points, with marker -1 because none
    // was passed.
    g.polypoint(3, pts);
    ASSERT_EQ(g.calls.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(g.calls[i].count, 2u);
        EXPECT_TRUE(g.calls[i].first.isEqualTo(pts[i]));
        EXPECT_TRUE(g.calls[i].second.isEqualTo(pts[i]));
        EXPECT_EQ(g.calls[i].marker, -1);
    }
    // Markers and normals travel per point.
    g.calls.clear();
    const std::int64_t markers[3] = {5, 6, 7};
    const WzGeVector3d normals[3] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
    g.polypoint(3, pts, normals, markers);
    ASSERT_EQ(g.calls.size(), 3u);
    EXPECT_EQ(g.calls[2].marker, 7);
    EXPECT_TRUE(g.calls[2].hasNormal);

    g.calls.clear();
    // A count of zero must draw nothing, not even the start point.
    g.rowOfDots(0, WzGePoint3d(1, 1, 1), WzGeVector3d(1, 0, 0));
    EXPECT_TRUE(g.calls.empty());
    g.rowOfDots(4, WzGePoint3d(1, 2, 3), WzGeVector3d(0.5, -0.25, 2.0));
    ASSERT_EQ(g.calls.size(), 4u);
    // Dot i lies at the start plus i steps, so the last of four is (1 + 3 * 0.5, 2 - 3 * 0.25, 3 +
    // 3 * 2) = (2.5, 1.25, 9).
    EXPECT_TRUE(g.calls[3].first.isEqualTo(WzGePoint3d(2.5, 1.25, 9.0)));
    EXPECT_TRUE(g.calls[3].second.isEqualTo(g.calls[3].first));

    const WzGeVector3d n(0, 0, 1);
    g.polygon(3, pts, &n);
    // The default for a polygon with a normal drops the normal and calls the plain overload
    // exactly once.
    EXPECT_EQ(g.polygonsWithoutNormal, 1);
    EXPECT_EQ(g.currentGiPath(), nullptr);
}
}  // namespace gi_context_test
