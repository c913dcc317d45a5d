// The NURBS face adapter: steps from the knot spacing with narrow spans
// merged, poles from the property words, seams of closed directions,
// isoline counts and strokes at the knot range's ends, the shifted copy for
// inversion far from the origin, and the neutral answers of an empty
// definition.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>

#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/surfaces/WzGeNurbSurface.h"
#include "runtime/errors/WzError.h"
#include "modeler/brep_render/BrepRenderFixture.h"
#include "modeler/brep_render/tess/adapters/AdapterTestSupport.h"
#include "modeler/brep_render/tess/adapters/wrNurbSurfaceImpl.h"
#include "modeler/brep_render/tess/adapters/wrUnkSurfaceImpl.h"

namespace nurbs_adapter_test
{
using namespace adapter_test;
using brep_render_test::LogDraw;
// Expected answer wherever a measure has nothing to bound it: the seam jump of an open direction
// and the narrowest span of an empty knot list. Infinity equals itself, so EXPECT_EQ works on it.
constexpr double kInf = std::numeric_limits<double>::infinity();

// A degree-3 by degree-1 sheet over knots 0,0,0,0,1,2,3,3,3,3 in u, tilted
// and moved by offset; closed in u when ring is set (a hexagonal ring). The
// bits of collapse pull the side u = 0 (1) or u = 3 (2) into a point.
WzGeNurbSurface* sheet(const WzGeVector3d& offset, int collapse = 0, bool ring = false)
{
    // The counts must fit the knot arrays below: with degree 3, six control points need 6 + 3 + 1
    // = 10 knots and the ring's seven need 11. Changing one without the other breaks the
    // definition.
    const int numU = ring ? 7 : 6, numV = 2;
    WzArray<WzGePoint3d> points;
    const WzGeVector3d a = tiltedRef(), b = tiltedAxis(), c = a.crossProduct(b);
    for (int i = 0; i < numU; ++i)
        for (int j = 0; j < numV; ++j)
        {
            WzGeVector3d w;
            if (ring)
            {
                // The remainder gives point 6 the same angle as point 0, so the first and last
                // control points are bit for bit equal and the ring closes without relying on the
                // rounding of a full turn.
                const double t = (i % 6) * 2 * kPi / 6;
                w = a * (3 * std::cos(t)) + c * (3 * std::sin(t)) + b * (2.0 * j);
            }
            else
            {
                const bool pole = ((collapse & 1) && i == 0) || ((collapse & 2) && i == numU - 1);
                // On a collapsed side every term in j drops out, so both control points of that
                // row coincide. The end knots are repeated four times, which makes the surface
                // pass through its end rows, so the whole side becomes one point.
                w = a * double(i) + c * (0.3 * i * i - (pole ? 0 : j)) + b * ((pole ? 0 : 2.0 * j) + 0.1 * i);
            }
            points.append(WzGePoint3d::kOrigin + offset + w);
        }
    const double ku[] = {0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
    const double kr[] = {0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4};
    const double kv[] = {0, 0, 1, 1};
    const WzGeKnotVector knotsU = ring ? WzGeKnotVector(11, kr) : WzGeKnotVector(10, ku);
    // The sheet comes from new and is handed out raw: the tests give it to an adapter or hold it
    // in a unique_ptr.
    return new WzGeNurbSurface(3, 1, 0, 0, numU, numV, points, WzArray<double>(), knotsU,
                               WzGeKnotVector(4, kv));
}

TEST(NurbsAdapterTest, NarrowKnotSpansMerge)
{
    struct Case
    {
        std::vector<double> knots;
        double threshold, narrowest;
        std::vector<double> kept;
    };
    // In the third row the result 0.9 is the span from 1 to 1.9. The end value 2 then takes the
    // place of 1.9, so the end of the range is kept and the result can be smaller than the gaps
    // left in the list. In the second row 0.1 lies too close to 0 and is dropped.
    const Case cases[] = {
        {{0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, 0.75, 1.0, {0, 1, 2, 3}},
        {{0, 0.1, 1, 2}, 0.5, 1.0, {0, 1, 2}},
        {{0, 1, 1.9, 2}, 0.5, 0.9, {0, 1, 2}},
        {{0, 1}, 0.5, 1.0, {0, 1}},
        {{}, 0.5, kInf, {}},
    };
    for (const Case& c : cases)
    {
        WzArray<double> values;
        const WzGeKnotVector k(int(c.knots.size()), c.knots.data());
        EXPECT_DOUBLE_EQ(wrNurbSurface::mergeNarrowSpans(k, c.threshold, values), c.narrowest);
        // Has to stop the test on a mismatch, because the loop below indexes the expected list by
        // the length of the actual one.
        ASSERT_EQ(values.length(), c.kept.size());
        for (std::uint32_t i = 0; i < values.length(); ++i) EXPECT_DOUBLE_EQ(values[i], c.kept[i]);
    }
    WzArray<double> v;
    v.append(0.0), v.append(1.0), v.append(3.0);
    EXPECT_EQ(wrNurbSurface::nearestValue(v, 2.0), 1.0); // first on ties
    // An empty list has no nearest value to return, so the call must throw instead of making one
    // up.
    EXPECT_THROW(wrNurbSurface::nearestValue(WzArray<double>(), 2.0), WzError);

    wrNurbSurface a(sheet(WzGeVector3d(1, 2, 3)));
    wrRenderSettings s;
    a.renderSettings = &s;
    // 0.75 equals the u range 3 divided by its four distinct knots, not by the three spans between
    // them. The first merge case above uses the same number as its threshold.
    EXPECT_DOUBLE_EQ(a.averageKnotSpan(false), 0.75);
    // The narrowest span is 1 in both directions and the expected step is a third of it in both,
    // although u has degree 3 and v degree 1.
    EXPECT_DOUBLE_EQ(a.maxStepU(false, nullptr), 1.0 / 3);
    EXPECT_DOUBLE_EQ(a.maxStepV(false, nullptr), 1.0 / 3);
}

TEST(NurbsAdapterTest, PolesSeamsAndIsolineCounts)
{
    // The property words the surface reports name the collapsed sides.
    struct Case
    {
        int collapse, poles;
    };
    // Collapsing u = 0 must set bit 4 and collapsing u = 3 bit 1, so both together give 5. Bits 2
    // and 8 stay clear in each row.
    for (const Case c : {Case{0, 0}, Case{1, 4}, Case{2, 1}, Case{3, 5}})
    {
        wrNurbSurface a(sheet(WzGeVector3d(1, 2, 3), c.collapse));
        for (int bit : {1, 2, 4, 8}) EXPECT_EQ(a.isDegenerateSide(bit), (c.poles & bit) != 0) << c.collapse << bit;
    }
    wrNurbSurface a(sheet(WzGeVector3d(1, 2, 3)));
    EXPECT_EQ(a.seamJumpU(), kInf);
    EXPECT_EQ(a.seamJumpV(), kInf);

    wrNurbSurface ring(sheet(WzGeVector3d(1, 2, 3), 0, true));
    ASSERT_TRUE(ring.nurbs().isClosedInU());
    // The ring's knots run from 0 to 4, so the expected jump of 3 is less than the full period.
    EXPECT_DOUBLE_EQ(ring.seamJumpU(), 3.0);
    // With the flag set, 4 asked for in u gives 4 lines on the ring, whose two ends coincide, but
    // 5 on the open sheet; likewise 5 in v gives 6.
    EXPECT_EQ(ring.isolineCountU(requestOf(4, 5, true)), 4);
    EXPECT_EQ(a.isolineCountU(requestOf(4, 5, true)), 5);
    EXPECT_EQ(a.isolineCountV(requestOf(4, 5, true)), 6);
    EXPECT_EQ(a.isolineCountU(requestOf(4, 5, false)), 4);
    // Two control points in v: no v isolines without the per-direction flag.
    EXPECT_EQ(a.isolineCountV(requestOf(4, 5, false)), 0);
}

TEST(NurbsAdapterTest, IsolinesAtTheEndsOfTheKnotRange)
{
    struct Case
    {
        double v;
        bool drawn;
    };
    // The v range is 0 to 1. A value 5e-11 outside it still draws, one 1e-9 outside does not,
    // which pins the tolerance between the two at both ends.
    const Case cases[] = {{1.0 + 5e-11, true}, {1.0 + 1e-9, false}, {-5e-11, true}, {0.5, true}, {-1e-9, false}};
    for (const Case& c : cases)
    {
        wrNurbSurface a(sheet(WzGeVector3d(1, 2, 3)));
        LogDraw draw;
        a.drawIsolineAtV(c.v, 0.5, 2.5, draw);
        ASSERT_EQ(draw.geometry_.calls.size(), c.drawn ? 1u : 0u) << c.v;
        if (!c.drawn) continue;
        const auto& points = draw.geometry_.calls[0].points;
        ASSERT_GE(points.size(), 2u);
        // Works out the v the stroke should lie on: 1 + 5e-11 becomes 1, -5e-11 becomes 0, and 0.5
        // stays. The rows that draw nothing have already been skipped, so the wide 1e-6 band only
        // picks the end.
        const double v = std::fabs(c.v - 1.0) < 1e-6 ? 1.0 : c.v < 1e-6 ? 0.0 : c.v;
        EXPECT_LT(points.front().distanceTo(a.nurbs().evalPoint(WzGePoint2d(0.5, v))), 1e-9);
        EXPECT_LT(points.back().distanceTo(a.nurbs().evalPoint(WzGePoint2d(2.5, v))), 1e-9);
    }
}

TEST(NurbsAdapterTest, FarSurfacesInvertOnAShiftedCopy)
{
    WzGePoint3d shift;
    // The first control point at exactly 1000 from the origin: no copy.
    std::unique_ptr<WzGeNurbSurface> at1000(sheet(WzGeVector3d(600, 800, 0) - tiltedRef() * 0.0));
    EXPECT_EQ(wrNurbSurface::makeShiftedCopy(*at1000, shift, 1000.0), nullptr);
    // This offset has length of about 1000.0008, just past the limit, while 600, 800, 0 is a 3-4-5
    // triple of length exactly 1000. Together they show that the limit itself does not count as
    // far.
    std::unique_ptr<WzGeNurbSurface> beyond(sheet(WzGeVector3d(600, 800.001, 0)));
    EXPECT_NE(wrNurbSurface::makeShiftedCopy(*beyond, shift, 1000.0), nullptr);
    EXPECT_EQ(wrNurbSurface::makeShiftedCopy(WzGeNurbSurface(), shift, 1000.0), nullptr);

    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.05, 0.95);
    for (const double far : {0.0, 1e5})
    {
        wrNurbSurface a(sheet(WzGeVector3d(far, -far, far / 2)));
        for (int k = 0; k < 8; ++k)
        {
            const WzGePoint2d uv(3 * unit(random), unit(random));
            const WzGePoint3d p = a.nurbs().evalPoint(uv);
            const WzGePoint2d back = a.paramOfPoint(p, 0.0);
            ASSERT_FALSE(isNoParam(back));
            // Compares points on the original surface, so a shift that was not undone would show.
            // The allowance grows with the offset: 1e-6 near the origin, about 0.1 at 1e5.
            EXPECT_LT(a.nurbs().evalPoint(back).distanceTo(p), 1e-6 * (1 + far)) << far;
            EXPECT_GE(back.x, -1e-9);
            EXPECT_LE(back.x, 3 + 1e-9);
        }
        // Read after the inversions, so the check holds whether the copy is made up front or on
        // the first call that needs it.
        EXPECT_EQ(a.shiftedCopy != nullptr, far > 0) << far;
        EXPECT_TRUE(isNoParam(a.paramOfPoint(WzGePoint3d(far, std::nan(""), 0), 0.0))) << far;
    }
}

TEST(NurbsAdapterTest, VertexLoopsRunTheDegenerateSide)
{
    struct Case
    {
        bool orient;
        double u;
        double v0, v1;
    };
    // Without the face's orientation clockwise in the box, with it counter-clockwise.
    const Case cases[] = {{false, 3.0, 1.0, 0.0}, {false, 0.0, 0.0, 1.0}, {true, 0.0, 1.0, 0.0}, {true, 3.0, 0.0, 1.0}};
    // Seen in the parameter box, running down the right side u = 3 and up the left side u = 0 is
    // clockwise. The orientation flag swaps the two v values of each side.
    for (const Case& c : cases)
    {
        wrNurbSurface a(sheet(WzGeVector3d(1, 2, 3), 3));
        a.orientToSurface = c.orient;
        WzArray<WzGePoint2d> out;
        // Both u sides are collapsed, so v = 0.5 is arbitrary: every v on that side gives the same
        // point. The adapter has to find the side from the point alone.
        a.vertexLoopParams(a.nurbs().evalPoint(WzGePoint2d(c.u, 0.5)), &out, nullptr);
        ASSERT_EQ(out.length(), 2u);
        EXPECT_NEAR(out[0].x, c.u, 1e-12);
        EXPECT_EQ(out[0].y, c.v0);
        EXPECT_EQ(out[1].y, c.v1);
    }
    wrNurbSurface a(sheet(WzGeVector3d(1, 2, 3), 3));
    WzArray<WzGePoint2d> out;
    a.vertexLoopParams(a.nurbs().evalPoint(WzGePoint2d(1.5, 0.5)), &out, nullptr);
    EXPECT_TRUE(out.isEmpty()); // not on a degenerate side
}

TEST(NurbsAdapterTest, AnEmptyNurbsFormAnswersNeutrally)
{
    wrUnkSurface a(plane(), new WzGeNurbSurface());
    wrRenderSettings s = settingsOf(1.0, 15);
    a.renderSettings = &s;
    EXPECT_TRUE(a.isEmptyDefinition());
    for (int bit : {1, 2, 4, 8}) EXPECT_FALSE(a.isDegenerateSide(bit));
    // Neutral differs by question: no seam is infinity, while steps and isoline counts are zero.
    EXPECT_EQ(a.seamJumpU(), kInf);
    EXPECT_EQ(a.seamJumpV(), kInf);
    EXPECT_EQ(a.maxStepU(false, nullptr), 0.0);
    EXPECT_EQ(a.maxStepV(false, nullptr), 0.0);
    EXPECT_EQ(a.isolineCountU(requestOf(4, 4, true)), 0);
    EXPECT_EQ(a.isolineCountV(requestOf(4, 4, false)), 0);
    // Its own surface still answers inversion and strokes.
    EXPECT_EQ(a.geSurface().type(), kPlane);
    const WzGePoint3d p = a.geSurface().evalPoint(WzGePoint2d(0.5, -0.25));
    const WzGePoint2d back = a.paramOfPoint(p, 0.0);
    EXPECT_NEAR(back.x, 0.5, 1e-12);
    EXPECT_NEAR(back.y, -0.25, 1e-12);
    LogDraw draw;
    a.drawIsolineAtU(0.5, 0.0, 1.0, draw);
    ASSERT_EQ(draw.geometry_.calls.size(), 1u);
    // Sixteen points make fifteen segments, although an isoline of a plane is straight: the stroke
    // is not reduced to its two ends.
    EXPECT_EQ(draw.geometry_.calls[0].points.size(), 16u);
}
} // namespace nurbs_adapter_test
