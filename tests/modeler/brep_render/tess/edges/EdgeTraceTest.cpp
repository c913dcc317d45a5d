// Edge traces in a face's parameter plane: full circles and circles across
// a seam (bisected, then snapped to the envelope's ends), the seam
// thresholds of a sphere, the sense combinations, hostile inversions, and
// the shared edge register of a body draw.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeLineSeg2d.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "modeler/brep/BrepMockBody.h"
#include "modeler/brep/WzBrEdge.h"
#include "modeler/brep_render/tess/adapters/AdapterTestSupport.h"
#include "modeler/brep_render/tess/adapters/wrCylinderImpl.h"
#include "modeler/brep_render/tess/adapters/wrPlaneImpl.h"
#include "modeler/brep_render/tess/adapters/wrSphereImpl.h"
#include "modeler/brep_render/tess/edges/wrEdgeRegisterImpl.h"
#include "runtime/errors/WzError.h"

namespace edge_trace_test
{
using namespace adapter_test;
using namespace brep_mock;

// The circle of the cylinder at height h, over the angles [a0, a1].
WzGeCircArc3d circleOn(const WzGeCylinder& cyl, double h, double a0, double a1)
{
    return WzGeCircArc3d(kCentre + tiltedAxis() * h, tiltedAxis(), tiltedRef(), cyl.radius(), a0, a1);
}

struct TraceSetup
{
    wrEdgeRegister reg;
    void attach(wrSurface& a, double deviation = 0.01)
    {
        a.edgeCursor = &reg;
        a.deviation = deviation;
        reg.noteEdge(WzBrEdge(), false);
    }
};

TEST(EdgeTraceTest, FullCircleOnACylinder)
{
    // The seam at -pi/pi: the circle's samples jump across it once.
    wrCylinder cyl(cylinder(2));
    TraceSetup t;
    t.attach(cyl);
    const WzGeCircArc3d c = circleOn(cyl.typedSurface(), 0.75, 0, 2 * kPi);
    const WzGePoint3d p = c.evalPoint(0.3);
    WzArray<WzGePoint2d> out;
    cyl.edgeParamPoints(p, p, true, true, c, nullptr, &out);
    const wrEdgeRegisterEntry& e = t.reg.currentEntry();
    ASSERT_GE(e.samples.length(), 6u);
    EXPECT_NEAR(e.params.last() - e.params.first(), 2 * kPi, 1e-12);
    ASSERT_GE(out.length(), 6u);
    EXPECT_EQ(out.first().x, out.last().x);
    EXPECT_EQ(out.first().y, out.last().y);
    int snapped = 0;
    for (std::uint32_t i = 0; i < out.length(); ++i)
    {
        EXPECT_NEAR(out[i].x, 0.75 / 2.0, 1e-9) << i;
        EXPECT_GE(out[i].y, -kPi - 1e-12);
        EXPECT_LE(out[i].y, kPi + 1e-12);
        if (i + 1 < out.length() && std::fabs(out[i + 1].y - out[i].y) > 3 * kPi / 2)
        {
            ++snapped;
            EXPECT_EQ(std::fabs(out[i].y), kPi);
            EXPECT_EQ(std::fabs(out[i + 1].y), kPi);
        }
    }
    EXPECT_EQ(snapped, 1);
}

TEST(EdgeTraceTest, ArcAcrossTheSeamIsBisectedThenSnapped)
{
    // Envelope [0, 2 pi]: the arc from 5.5 to 0.5 crosses the seam at 0.
    wrCylinder cyl(new WzGeCylinder(2, kCentre, tiltedAxis(), tiltedRef(), WzGeInterval(-1, 1), 0, 2 * kPi));
    TraceSetup t;
    t.attach(cyl, 0.5);
    const WzGeCircArc3d c = circleOn(cyl.typedSurface(), 0.5, 5.5, 2 * kPi + 0.5);
    WzArray<WzGePoint2d> out;
    cyl.edgeParamPoints(c.evalPoint(5.5), c.evalPoint(2 * kPi + 0.5), true, true, c, nullptr, &out);
    const wrEdgeRegisterEntry& e = t.reg.currentEntry();
    ASSERT_EQ(out.length(), e.samples.length());
    int snapped = 0;
    for (std::uint32_t i = 0; i + 1 < out.length(); ++i)
    {
        const double d = std::fabs(out[i + 1].y - out[i].y);
        if (d > 3 * kPi / 2)
        {
            ++snapped;
            EXPECT_EQ(out[i].y, 2 * kPi);
            EXPECT_EQ(out[i + 1].y, 0.0);
            // Snapped once the jump passed 0.99999 of the period: the two
            // samples lie within r x 2 pi x 1e-5 of each other.
            EXPECT_LT(e.samples[i].distanceTo(e.samples[i + 1]), 2.0 * 2 * kPi * 1e-5 * 1.01);
        }
        else
            EXPECT_LT(d, 1.0);
        // The parameters stay beside their samples.
        EXPECT_LT(e.params[i], e.params[i + 1]);
    }
    EXPECT_EQ(snapped, 1);
    EXPECT_GT(e.samples.length(), 6u); // the bisection added samples
}

TEST(EdgeTraceTest, SphereRepairsOnlyJumpsInVAboveThreeHalfPi)
{
    struct Case
    {
        double du, dv;
        bool repaired;
    };
    // Jumps in u are never repaired on a sphere (it has no seam in u).
    const Case cases[] = {{0.0, 4.8, true}, {0.0, 4.7, false}, {0.0, 4.0, false}, {2.9, 0.0, false}};
    for (const Case& c : cases)
    {
        wrSphere s(sphere(3));
        TraceSetup t;
        t.attach(s);
        WzGeLineSeg3d line(WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0));
        WzArray<WzGePoint2d> out;
        const WzGePoint2d a(-1.4, -2.4), b(-1.4 + c.du, -2.4 + c.dv);
        // Samples 3D-equal under the pair's tolerance are snapped at once.
        t.reg.currentEntry().samples.append(WzGePoint3d(0, 0, 0));
        t.reg.currentEntry().samples.append(WzGePoint3d(0, 0, 0));
        t.reg.currentEntry().params.append(0.0);
        t.reg.currentEntry().params.append(1.0);
        s.sampleLineParams(0.0, 1.0, a, b, line, &out);
        ASSERT_EQ(out.length(), 2u);
        const bool changed = out[0].y != a.y || out[1].y != b.y;
        EXPECT_EQ(changed, c.repaired) << c.dv;
        if (c.repaired)
        {
            EXPECT_EQ(out[0].y, -kPi);
            EXPECT_EQ(out[1].y, kPi);
        }
        EXPECT_EQ(out[0].x, a.x);
    }
}

TEST(EdgeTraceTest, TracesRunInLoopDirection)
{
    struct Case
    {
        bool curveSense, loopSense;
        bool fromCurveStart;
    };
    const Case cases[] = {{true, true, true}, {false, true, false}, {true, false, false}, {false, false, true}};
    const WzGeVector3d u = tiltedRef(), v = tiltedAxis().crossProduct(tiltedRef());
    const WzGePoint3d p = kCentre + u * 1.0 + v * 2.0, q = kCentre + u * 4.0 - v * 0.5;
    for (const Case& c : cases)
    {
        wrPlane plane(adapter_test::plane());
        TraceSetup t;
        t.attach(plane);
        const WzGeLineSeg3d line(p, q);
        WzArray<WzGePoint2d> out;
        // The edge's own start and end: along the curve, or against it.
        const WzGePoint3d start = c.curveSense ? p : q, end = c.curveSense ? q : p;
        plane.edgeParamPoints(start, end, c.curveSense, c.loopSense, line, nullptr, &out);
        ASSERT_EQ(out.length(), 2u);
        const WzGePoint3d first = plane.geSurface().evalPoint(out[0]);
        EXPECT_LT(first.distanceTo(c.fromCurveStart ? p : q), 1e-9) << c.curveSense << c.loopSense;
        // The loop runs from the edge's start when its sense is set.
        EXPECT_LT(first.distanceTo(c.loopSense ? start : end), 1e-9);
    }
}

TEST(EdgeTraceTest, ParameterCurvesGiveTheTracePoints)
{
    // A straight edge on a plane and its parameter curve: the samples of the
    // edge (six when its own sampling gives fewer) are mapped through the
    // parameter curve at their curve parameters.
    const WzGeVector3d u = tiltedRef(), v = tiltedAxis().crossProduct(tiltedRef());
    const WzGePoint2d a(1.0, 2.0), b(4.0, -0.5);
    const WzGePoint3d p = kCentre + u * a.x + v * a.y, q = kCentre + u * b.x + v * b.y;
    for (const bool loopSense : {true, false})
    {
        wrPlane plane(adapter_test::plane());
        TraceSetup t;
        t.attach(plane);
        const WzGeLineSeg3d line(p, q);
        const WzGeLineSeg2d pcurve(a, b);
        WzArray<WzGePoint2d> out;
        plane.edgeParamPoints(p, q, true, loopSense, line, &pcurve, &out);
        const wrEdgeRegisterEntry& e = t.reg.currentEntry();
        ASSERT_EQ(e.samples.length(), 6u);
        ASSERT_EQ(out.length(), 6u);
        for (std::uint32_t i = 0; i < 6; ++i)
        {
            const std::uint32_t k = loopSense ? i : 5 - i;
            EXPECT_LT(plane.geSurface().evalPoint(out[i]).distanceTo(e.samples[k]), 1e-9) << i;
        }
        EXPECT_LT(plane.geSurface().evalPoint(out[0]).distanceTo(loopSense ? p : q), 1e-9);
    }
}

// An adapter whose point inversion answers NaN.
class NanInversion : public wrCylinder
{
public:
    using wrCylinder::wrCylinder;
    WzGePoint2d paramOfPointTol(const WzGePoint3d&, const WzGeTolerance&) override
    {
        return WzGePoint2d(std::nan(""), 0.0);
    }
};

TEST(EdgeTraceTest, InversionsAnsweringNaNBecomeNoParameters)
{
    NanInversion cyl(cylinder(2));
    TraceSetup t;
    t.attach(cyl);
    const WzGeCircArc3d c = circleOn(cyl.typedSurface(), 0.5, 0.2, 2.5);
    WzArray<WzGePoint2d> out;
    cyl.edgeParamPoints(c.evalPoint(0.2), c.evalPoint(2.5), true, true, c, nullptr, &out);
    EXPECT_TRUE(out.isEmpty()); // every point was left out, none is NaN
    for (const WzGePoint2d& p : out) EXPECT_TRUE(std::isfinite(p.x));
}

TEST(EdgeTraceTest, SharedEdgeRegister)
{
    MockBody box;
    buildBox(box, 1, 2, 3);
    WzBrEdge shared;
    shared.setImplementation(box.edgeList[0]);
    WzBrEdge other;
    other.setImplementation(box.edgeList[1]);
    ASSERT_EQ(wrEdgeRegister::coedgeCount(shared), 2);

    wrEdgeRegister reg;
    reg.noteEdge(shared, true);
    ASSERT_EQ(reg.current, 1);
    EXPECT_EQ(reg.currentEntry().usesLeft, 1);
    reg.currentEntry().samples.append(WzGePoint3d(1, 2, 3));
    reg.currentEntry().params.append(0.5);
    reg.noteEdge(shared, true);
    EXPECT_EQ(reg.current, 1);
    EXPECT_EQ(reg.currentEntry().usesLeft, 0);
    EXPECT_EQ(reg.currentEntry().samples.length(), 1u); // the stored samples come back
    reg.noteEdge(other, false);
    EXPECT_EQ(reg.current, 0);
    EXPECT_EQ(reg.entryCount(), 1u); // used up and dropped
    // A circle between two faces takes the scratch entry, emptied each time.
    reg.currentEntry().samples.append(WzGePoint3d(1, 2, 3));
    reg.noteEdge(shared, false);
    EXPECT_EQ(reg.current, 0);
    EXPECT_TRUE(reg.currentEntry().samples.isEmpty());
    EXPECT_TRUE(reg.currentEntry().edge.isEqualTo(shared));

    // A single coedge on the border of a sheet: the scratch entry.
    MockBody region;
    buildRegion(region);
    WzBrEdge border;
    border.setImplementation(region.edgeList[0]);
    EXPECT_EQ(wrEdgeRegister::coedgeCount(border), 1);
    reg.noteEdge(border, true);
    EXPECT_EQ(reg.current, 0);

    // A seam edge that one face's loop uses twice is shared with itself.
    MockBody band;
    buildCylinderBand(band, 2, 3);
    WzBrEdge seam;
    seam.setImplementation(band.edgeList[1]);
    EXPECT_EQ(wrEdgeRegister::coedgeCount(seam), 2);
    reg.noteEdge(seam, true);
    EXPECT_EQ(reg.current, 1);
    reg.noteEdge(seam, true);
    EXPECT_EQ(reg.current, 1);
    EXPECT_EQ(reg.currentEntry().usesLeft, 0);

    // No coedges at all: 0.
    EXPECT_EQ(wrEdgeRegister::coedgeCount(WzBrEdge()), 0);
    wrEdgeRegister empty;
    empty.current = 3;
    EXPECT_THROW(empty.currentEntry(), WzError);
}
} // namespace edge_trace_test
