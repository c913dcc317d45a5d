// The rectangle-intersection detector in front of a selector: region-code
// verdicts (their table and their agreement with exact clipping), segments
// settled at once or through the clipper, points on the boundary, faces
// that hold the rectangle or stand edge-on, Z bounds, and the transparent
// detector of a degenerate rectangle.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "gi/select/WzGiRectIntersDetector.h"
#include "gi/select/WzGiSelector.h"
#include "graphics/conveyor/ConveyorTestSink.h"
#include "graphics/conveyor/GiModuleFixture.h"
#include "graphics/select/SelectContext.h"
#include "runtime/errors/WzError.h"

namespace
{
// Runs the rectangle detector against an independent clipping routine and against hand-worked
// cases. RidRig chains an entry point, the detector and a selector, so a test draws into the entry
// and reads the answer from the selector's callback count. The verdict test calls the static table
// directly and then sends the same segments through that chain. The last test leaves the selector
// out and puts a recording sink behind the detector, to see what passes through it before and
// after a rectangle is set.
class RectIntersDetectorTest : public GiModuleTest
{
};

struct RidCalls : public WzGiSelector::SelectionCallback
{
    void selected(const WzGiDrawableDesc&) override { ++told; }
    int told = 0;
};

// entry -> detector -> selector.
struct RidRig
{
    RidRig()
    {
        const WzRxObjectPtr d = WzGiRectIntersDetector::desc()->createObject();
        detector = WzSmartPtr<WzGiRectIntersDetectorImpl>(dynamic_cast<WzGiRectIntersDetectorImpl*>(d.get()));
        const WzRxObjectPtr s = WzGiSelector::desc()->createObject();
        selector = WzGiSelectorPtr(dynamic_cast<WzGiSelector*>(s.get()));
        selector->setDrawContext(&context);
        selector->setSelectionCallback(&calls);
        detector->setDrawContext(&context);
        selector->input().addSource(detector->output());
        detector->input().addSource(entry);
    }
    // Unlinks both nodes in the destructor body, while each member is still alive. Members then
    // die in reverse order of declaration, so entry, context and calls outlast the two nodes that
    // were given them.
    ~RidRig()
    {
        detector->input().removeSource(entry);
        selector->input().removeSource(detector->output());
    }
    // One drawable; whether it was selected.
    template <class Draw>
    bool hit(Draw draw)
    {
        context.push();
        // The callback count is compared before and after the draw, so one rig can serve many
        // drawables, and a drawable told twice still counts as one hit.
        const int before = calls.told;
        draw(entry.geometry());
        context.pop();
        return calls.told > before;
    }
    WzGiConveyorEntryPoint entry;
    SelectContext context;
    RidCalls calls;
    WzSmartPtr<WzGiRectIntersDetectorImpl> detector;
    WzGiSelectorPtr selector;
};

// Whether the segment meets the box (x, y always bounded; z by the flags).
bool ridExactMeets(WzGePoint3d p, WzGePoint3d q, const double lo[3], const double hi[3])
{
    // Liang-Barsky clipping: [t0, t1] is the part of the segment not yet cut away, starting as the
    // whole of it. Each of the six box planes can only shrink it.
    double t0 = 0, t1 = 1;
    const double d[3] = {q.x - p.x, q.y - p.y, q.z - p.z}, s[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k)
    {
        for (const int side : {0, 1})
        {
            // The segment is on the inner side of a plane where pk * t <= qk. From x = -5 to 10
            // against a lower bound of 0, pk = -15 and qk = -5, so it enters at t = 1/3.
            const double pk = side ? d[k] : -d[k];
            const double qk = side ? hi[k] - s[k] : s[k] - lo[k];
            // Parallel to this plane, so there is no crossing to divide for: the segment is
            // outside for its whole length or unaffected. A qk of 0 lies on the plane and counts
            // as inside.
            if (pk == 0)
            {
                if (qk < 0) return false;
                continue;
            }
            const double t = qk / pk;
            // A negative pk means the segment is entering through this plane, which raises t0; a
            // positive one means it is leaving, which lowers t1.
            if (pk < 0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
        }
    }
    // Equality is a touch at one point and counts as meeting the box.
    return t0 <= t1;
}
}  // namespace

TEST_F(RectIntersDetectorTest, VerdictTableAndItsAgreementWithExactClipping)
{
    int counts[3] = {0, 0, 0};
    for (int a = 0; a < 27; ++a)
        for (int b = 0; b < 27; ++b) ++counts[WzGiRectIntersDetectorImpl::segmentVerdict(a, b)];
    // The numbers fit codes with three positions per axis. Of 9 pairs on one axis, 2 share an
    // outer side, so 7 * 7 * 7 = 343 of the 729 pairs share none and 386 are sure misses.
    EXPECT_EQ(counts[0], 386);
    EXPECT_EQ(counts[1], 284);
    // Sure hits: 53 pairs have an end inside the box (27 + 27 - 1), and 6 span it along one axis
    // while within it on the other two.
    EXPECT_EQ(counts[2], 59);

    RidRig rig;
    // The corners mix high and low values, so the detector has to sort them to get the box written
    // out in lo and hi below.
    rig.detector->setRect(WzGePoint2d(3.5, -1.25), WzGePoint2d(-2, 4), true, -0.5, true, 2.0);
    const double lo[3] = {-2, -1.25, -0.5}, hi[3] = {3.5, 4, 2.0};
    std::mt19937 rng(162);
    // The range reaches past the box on both sides of each axis, so endpoints fall inside it and
    // around it. Halving z gives -3 to 4 around the bounds -0.5 and 2.
    std::uniform_real_distribution<double> u(-6, 8);
    for (int i = 0; i < 4000; ++i)
    {
        const WzGePoint3d p(u(rng), u(rng), u(rng) * 0.5), q(u(rng), u(rng), u(rng) * 0.5);
        const auto v = WzGiRectIntersDetectorImpl::segmentVerdict(rig.detector->regionCode(p), rig.detector->regionCode(q));
        const bool meets = ridExactMeets(p, q, lo, hi);
        // Only the two settled verdicts are held to the exact answer; the third promises nothing
        // about the segment.
        if (v == WzGiRectIntersDetectorImpl::kMisses)
        {
            EXPECT_FALSE(meets) << i;
        }
        if (v == WzGiRectIntersDetectorImpl::kHits)
        {
            EXPECT_TRUE(meets) << i;
        }
        // Whatever the verdict, the chain answers the exact test.
        const WzGePoint3d seg[2] = {p, q};
        EXPECT_EQ(rig.hit([&](WzGiConveyorGeometry& g) { g.polylineProc(2, seg); }), meets) << i;
    }
}

TEST_F(RectIntersDetectorTest, SegmentsPointsAndFaces)
{
    struct Row
    {
        const char* what;
        std::vector<WzGePoint3d> points;
        bool polygon;
        bool hit;
    };
    // For the rectangle 0 to 10 both ways, the two corner rows differ where they reach x = 0: the
    // first is at y = 8.5 and enters, the second is already at y = 12.5 and passes by.
    const Row rows[] = {
        {"across in x, inside in y", {{-5, 5, 0}, {15, 5, 0}}, false, true},
        {"left at both ends", {{-5, -5, 0}, {-1, 20, 0}}, false, false},
        {"through the corner region, crossing", {{-5, 5, 0}, {5, 12, 0}}, false, true},
        {"past the corner (0, 10)", {{-5, 5, 0}, {5, 20, 0}}, false, false},
        {"a point on the boundary", {{10, 3, 7}}, false, true},
        {"a point just outside", {{10.001, 3, 7}}, false, false},
        {"a triangle holding the rectangle", {{-100, -100, 1}, {100, -100, 2}, {0, 100, 3}}, true, true},
        {"a triangle beside it", {{20, 0, 0}, {30, 0, 0}, {25, 10, 0}}, true, false},
        {"a wall seen edge-on", {{2, -5, 0}, {2, 15, 0}, {2, 15, 5}, {2, -5, 5}}, true, true},
        {"a wall edge-on beside it", {{12, -5, 0}, {12, 15, 0}, {12, 15, 5}, {12, -5, 5}}, true, false},
    };
    for (const Row& r : rows)
    {
        RidRig rig;
        // Both Z flags are off, so the zeros beside them do not clip: the boundary point at z = 7
        // still hits.
        rig.detector->setRect(WzGePoint2d(10, 10), WzGePoint2d(0, 0), false, 0, false, 0);
        EXPECT_EQ(rig.hit([&](WzGiConveyorGeometry& g) {
                      if (r.polygon)
                          g.polygonProc(std::uint32_t(r.points.size()), r.points.data());
                      else
                          g.polylineProc(std::uint32_t(r.points.size()), r.points.data());
                  }),
                  r.hit)
            << r.what;
    }
    // A lower bound at 0: a point below it misses, one above hits; a face
    // holding the rectangle but wholly below the bound misses.
    RidRig rig;
    rig.detector->setRect(WzGePoint2d(0, 0), WzGePoint2d(10, 10), true, 0, false, 0);
    const WzGePoint3d below(5, 5, -1), above(5, 5, 1);
    EXPECT_FALSE(rig.hit([&](WzGiConveyorGeometry& g) { g.polylineProc(1, &below); }));
    EXPECT_TRUE(rig.hit([&](WzGiConveyorGeometry& g) { g.polylineProc(1, &above); }));
    const WzGePoint3d deep[3] = {{-100, -100, -5}, {100, -100, -5}, {0, 100, -5}};
    // Here z = y / 2, so the face lies below the bound at its base but runs from z = 0 to 5 over
    // the rectangle, where it counts.
    const WzGePoint3d tilted[3] = {{-100, -100, -50}, {100, -100, -50}, {0, 100, 50}};
    EXPECT_FALSE(rig.hit([&](WzGiConveyorGeometry& g) { g.polygonProc(3, deep); }));
    EXPECT_TRUE(rig.hit([&](WzGiConveyorGeometry& g) { g.polygonProc(3, tilted); }));
}

TEST_F(RectIntersDetectorTest, DegenerateRectangleStandsAsideUntilARealOneIsSet)
{
    WzGiConveyorEntryPoint entry;
    RecordingSink sink;
    const WzRxObjectPtr d = WzGiRectIntersDetector::desc()->createObject();
    WzSmartPtr<WzGiRectIntersDetectorImpl> det(dynamic_cast<WzGiRectIntersDetectorImpl*>(d.get()));
    ASSERT_TRUE(det.get());
    EXPECT_TRUE(det->isTransparent());
    // Connected while the detector is still transparent, so the circle below arrives as a circle,
    // not reduced to a hit.
    det->input().addSource(entry);
    det->output().setDestination(sink);
    entry.geometry().circleProc(WzGePoint3d(1, 2, 3), 4, WzGeVector3d(0, 0.6, 0.8));
    ASSERT_EQ(sink.calls.size(), 1u);
    EXPECT_EQ(sink.calls[0].op, "circle");
    // Set after the source was connected: the source now feeds the detector,
    // a line far away reaches nothing.
    det->setRect(WzGePoint2d(0, 0), WzGePoint2d(1, 1), false, 0, false, 0);
    EXPECT_FALSE(det->isTransparent());
    const WzGePoint3d far[2] = {{50, 50, 0}, {60, 50, 0}};
    entry.geometry().polylineProc(2, far);
    EXPECT_EQ(sink.calls.size(), 1u);
    // A hit reaches the destination as an empty polyline.
    const WzGePoint3d across[2] = {{-1, 0.5, 0}, {2, 0.5, 0}};
    entry.geometry().polylineProc(2, across);
    ASSERT_EQ(sink.calls.size(), 2u);
    EXPECT_EQ(sink.calls[1].op, "polyline");
    EXPECT_TRUE(sink.calls[1].points.empty());

    WzArray<WzGePoint2d> corners;
    // The flags start as the opposite of what is expected, so a getter that left them alone would
    // fail the check.
    bool clipLower = true, clipUpper = true;
    double lowerZ = 7, upperZ = 8;
    det->getRect(corners, clipLower, lowerZ, clipUpper, upperZ);
    ASSERT_EQ(corners.length(), 2u);
    EXPECT_FALSE(clipLower || clipUpper);
    EXPECT_EQ(lowerZ, 7.0);  // inactive bounds are not written
    WzArray<WzGePoint2d> one;
    one.append(WzGePoint2d(0, 0));
    // A rectangle needs two corners; an array of one is refused with an error.
    EXPECT_THROW(det->setRectFromArray(one, false, 0, false, 0), WzError);
    det->input().removeSource(entry);
}
