// The checks of a trimmed face's loops, codes 451 to 457, on a tilted plane
// (so no coordinate is trivially zero) with polygon loops built as line
// segments and their parameter-space twins.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeLinearEnt2d.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "modeler/service/TrimmingLoopCheck.h"
#include "runtime/errors/WzResultCodes.h"

namespace trimming_loop_check_test
{
using wz::modeler::checkTrimmingLoops;

// A plane through (1, 2, 3) with an oblique normal, and points given in its
// own (u, v) frame lifted by h along the normal.
struct Face
{
    WzGePlane plane{WzGePoint3d(1, 2, 3), WzGeVector3d(0.3, -0.4, 0.866).normal()};
    WzGePoint3d at(double u, double v, double h = 0.0) const
    {
        const WzGePoint3d onPlane = plane.evalPoint(WzGePoint2d(u, v));
        return onPlane + plane.normal() * h;
    }
};

// One loop through the (u, v) corners, each edge a segment; the gap moves
// the start of the second edge away from the end of the first along u.
struct Loop
{
    std::vector<std::unique_ptr<WzGeCurve3d>> curves;
    std::vector<std::unique_ptr<WzGeCurve2d>> params;
    Loop(const Face& face, const std::vector<WzGePoint2d>& corners, double h = 0.0, double gap = 0.0)
    {
        for (std::size_t i = 0; i < corners.size(); ++i)
        {
            const WzGePoint2d& a = corners[i];
            const WzGePoint2d& b = corners[(i + 1) % corners.size()];
            const double shift = i == 1 ? gap : 0.0;
            curves.push_back(std::make_unique<WzGeLineSeg3d>(face.at(a.x + shift, a.y, h), face.at(b.x, b.y, h)));
            params.push_back(std::make_unique<WzGeLineSeg2d>(WzGePoint2d(a.x + shift, a.y), b));
        }
    }
    std::vector<const WzGeCurve3d*> edges() const
    {
        std::vector<const WzGeCurve3d*> v;
        for (const auto& p : curves) v.push_back(p.get());
        return v;
    }
    std::vector<const WzGeCurve2d*> paramCurves() const
    {
        std::vector<const WzGeCurve2d*> v;
        for (const auto& p : params) v.push_back(p.get());
        return v;
    }
};

const std::vector<WzGePoint2d> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

WzResult checkOne(const Face& face, const Loop& loop)
{
    return checkTrimmingLoops(face.plane, {loop.edges()}, {loop.paramCurves()});
}

TEST(TrimmingLoopCheckTest, LoopsThatGapLeaveTheSurfaceOrCrossFailWithTheirCodes)
{
    const Face face;
    struct Case
    {
        const char* what;
        std::vector<WzGePoint2d> corners;
        double height;
        double gap;
        WzResult expected;
    };
    const Case kCases[] = {
        {"square on the plane", kSquare, 0.0, 0.0, eOk},
        {"gap of 0.0005", kSquare, 0.0, 0.0005, eOk},
        {"gap of 0.002", kSquare, 0.0, 0.002, eEdgesAreNotOrdered},
        {"0.1 above (diagonal 14.14)", kSquare, 0.1, 0.0, eOk},
        {"0.2 above", kSquare, 0.2, 0.0, eTrimmingLoopIsNotPlacedOnTheFace},
        {"figure eight", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, 0.0, 0.0, eSelfIntersectingTrimmingLoop},
        {"convex hexagon", {{0, 0}, {4, -1}, {8, 0}, {9, 4}, {4, 8}, {-1, 4}}, 0.0, 0.0, eOk},
        // Its last edge, back to the first point, crosses the second.
        {"crossed by the closing edge", {{0, 0}, {10, 0}, {10, 10}, {20, 5}}, 0.0, 0.0,
         eSelfIntersectingTrimmingLoop},
        // The fourth edge comes back along the first: segments meet.
        {"doubling back", {{0, 0}, {10, 0}, {10, 5}, {5, 0}, {0, 5}}, 0.0, 0.0, eSelfIntersectingTrimmingLoop},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(checkOne(face, Loop(face, c.corners, c.height, c.gap)), c.expected) << c.what;
}

TEST(TrimmingLoopCheckTest, AnOpenLoopAndEmptyLoops)
{
    const Face face;
    // Three edges of the square: it does not close.
    Loop open(face, kSquare);
    open.curves.pop_back();
    open.params.pop_back();
    EXPECT_EQ(checkOne(face, open), eTrimmingLoopMustBeClosed);
    const Loop square(face, kSquare);
    EXPECT_EQ(checkTrimmingLoops(face.plane, {{}, square.edges()}, {{}, square.paramCurves()}),
              eTrimmingLoopIsUndefined);
    EXPECT_EQ(checkTrimmingLoops(face.plane, {square.edges(), {}}, {square.paramCurves(), {}}), eOk);
}

TEST(TrimmingLoopCheckTest, CurvesAndParameterCurvesMustPairWithEqualIntervals)
{
    const Face face;
    const Loop square(face, kSquare);
    EXPECT_EQ(checkTrimmingLoops(face.plane, {square.edges()}, {}), eCurveCountMismatchesParameterCurves);
    std::vector<const WzGeCurve2d*> fewer = square.paramCurves();
    fewer.pop_back();
    EXPECT_EQ(checkTrimmingLoops(face.plane, {square.edges()}, {fewer}), eCurveCountMismatchesParameterCurves);
    // A full circle runs over [0, 2 pi], its segment twin over [0, 1].
    const WzGeCircArc3d circle(face.at(5, 5), face.plane.normal(), 3.0);
    const WzGeLineSeg2d twin(WzGePoint2d(0, 0), WzGePoint2d(1, 1));
    EXPECT_EQ(checkTrimmingLoops(face.plane, {{&circle}}, {{&twin}}), eCurveIntervalsDifferFromParameterCurves);
    // Loop by loop: the first loop's intervals before the second's count.
    EXPECT_EQ(checkTrimmingLoops(face.plane, {{&circle}, square.edges()}, {{&twin}, fewer}),
              eCurveIntervalsDifferFromParameterCurves);
    EXPECT_EQ(checkTrimmingLoops(face.plane, {square.edges(), {&circle}}, {fewer, {&twin}}),
              eCurveCountMismatchesParameterCurves);
}
} // namespace trimming_loop_check_test
