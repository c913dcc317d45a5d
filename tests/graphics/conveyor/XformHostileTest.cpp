// Transform node under matrices and curves chosen to break it: projections
// that flatten an axis, nearly parallel axes, tiny and huge scales, mirrored
// non-uniform scales, sweeps near 0 and a full turn. Every output curve is
// checked against the closed form of the transformed input curve.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "geometry/base/WzGeScale3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "graphics/conveyor/ConveyorTestSink.h"
#include "graphics/conveyor/GiModuleFixture.h"
#include "gi/conveyor/WzGiExtAccum.h"
#include "gi/conveyor/WzGiXformImpl.h"
#include "graphics/simplifier/SimplifierFixture.h"

namespace xform_hostile_test
{
constexpr double kPi = 3.14159265358979323846;

struct HostileChain
{
    WzGiXformPtr node = createInstance<WzGiXform>();
    WzGiConveyorEntryPoint entry;
    RecordingSink sink;
    HostileChain()
    {
        node->input().addSource(entry);
        node->output().setDestination(sink);
    }
    ~HostileChain() { node->input().removeSource(entry); }
    WzGiConveyorGeometry& in() { return entry.geometry(); }
};

WzGeMatrix3d hostileScaling(double x, double y, double z)
{
    WzGeMatrix3d m;
    m.setToScaling(WzGeScale3d(x, y, z));
    return m;
}

// Points along whatever curve the sink received for one circle or arc.
std::vector<WzGePoint3d> samplesOf(const ConveyorCall& c, int count = 64)
{
    std::vector<WzGePoint3d> out;
    if (c.op == "ellipArc" && c.ellipse)
    {
        const WzGeEllipArc3d& e = *c.ellipse;
        const double s = e.startAng(), t = e.endAng();
        for (int i = 0; i <= count; ++i) out.push_back(e.evalPoint(s + (t - s) * i / count));
    }
    else if (c.op == "circle" && c.normal)
    {
        WzGeVector3d n = c.normal->normal();
        WzGeVector3d x = n.perpVector().normal();
        WzGeVector3d y = n.crossProduct(x);
        for (int i = 0; i <= count; ++i)
        {
            const double a = 2 * kPi * i / count;
            out.push_back(c.points[0] + (x * std::cos(a) + y * std::sin(a)) * c.value);
        }
    }
    else if (c.op == "circArc" && c.normal)
    {
        const WzGeVector3d n = c.normal->normal();
        const WzGeVector3d x = c.vector1.normal();
        const WzGeVector3d y = n.crossProduct(x);
        for (int i = 0; i <= count; ++i)
        {
            const double a = c.sweep * i / count;
            out.push_back(c.points[0] + (x * std::cos(a) + y * std::sin(a)) * c.value);
        }
    }
    else
        out = c.points;
    return out;
}

// The largest distance from a sample to the dense image of the input curve
// p(t), t in [t0, t1], under the matrix.
double distanceToImage(const std::vector<WzGePoint3d>& samples, const WzGeMatrix3d& m,
                       const std::function<WzGePoint3d(double)>& p, double t0, double t1)
{
    constexpr int kDense = 20000;
    std::vector<WzGePoint3d> image;
    image.reserve(kDense + 1);
    for (int i = 0; i <= kDense; ++i) image.push_back(m.multiplyPoint(p(t0 + (t1 - t0) * i / kDense)));
    double worst = 0.0;
    for (const WzGePoint3d& s : samples)
    {
        double best = HUGE_VAL;
        for (const WzGePoint3d& q : image) best = std::fmin(best, s.distanceTo(q));
        worst = std::fmax(worst, best);
    }
    return worst;
}

class XformHostileTest : public GiModuleTest
{
};

// Projections (one axis scaled to zero) are degenerate matrices that still
// transform every curve: a tilted circle flattens to an ellipse, an edge-on
// circle to a segment, and the result is finite.
TEST_F(XformHostileTest, ProjectionsFlattenCircles)
{
    struct Case
    {
        WzGeMatrix3d m;
        WzGeVector3d normal;
    };
    const WzGeMatrix3d flatZ = hostileScaling(1, 1, 0);
    WzGeMatrix3d ontoTiltedPlane = WzGeMatrix3d::rotation(0.7, WzGeVector3d(1, -2, 0.5).normal()) * flatZ;
    const Case cases[] = {
        {flatZ, WzGeVector3d(0, 1, 1).normal()},
        {flatZ, WzGeVector3d(0.3, -0.4, 0.2).normal()},
        {flatZ, WzGeVector3d(0, 0, 1)},              // stays the circle, its normal maps to zero
        {flatZ, WzGeVector3d(0.6, 0.8, 0)},          // edge on: a segment
        {ontoTiltedPlane, WzGeVector3d(2, 1, -3).normal()},
    };
    const WzGePoint3d c(3, -2, 5);
    const double r = 2.0;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(testing::Message() << "normal " << k.normal.x << "," << k.normal.y << "," << k.normal.z);
        HostileChain chain;
        chain.node->setTransform(k.m);
        chain.in().circleProc(c, r, k.normal, nullptr);
        ASSERT_EQ(chain.sink.calls.size(), 1u);
        const std::vector<WzGePoint3d> s = samplesOf(chain.sink.last());
        ASSERT_FALSE(s.empty());
        for (const WzGePoint3d& q : s) ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z));
        const WzGeVector3d x = k.normal.perpVector().normal();
        const WzGeVector3d y = k.normal.crossProduct(x);
        auto circle = [&](double a) { return c + (x * std::cos(a) + y * std::sin(a)) * r; };
        EXPECT_LT(distanceToImage(s, k.m, circle, 0, 2 * kPi), 1e-3);

        // The arc's sweep direction survives the projection.
        chain.sink.clear();
        chain.in().circArcProc(c, r, k.normal, x, 2.0, 0, nullptr);
        ASSERT_EQ(chain.sink.calls.size(), 1u);
        EXPECT_LT(distanceToImage(samplesOf(chain.sink.last()), k.m, circle, 0, 2.0), 1e-3);
    }
}

// Nearly parallel axes (skewed, not degenerate) and a mirror with unequal
// scales: the arcs' samples stay on the image of the input arc, both sweep
// senses, arbitrary planes.
TEST_F(XformHostileTest, ArcsUnderSkewedAndMirroredMatrices)
{
    WzGeMatrix3d nearlyParallel;
    nearlyParallel(0, 1) = 1.0;
    nearlyParallel(1, 1) = 1e-9; // Y axis almost along X
    WzGeMatrix3d mirrorUneven = hostileScaling(-2, 1, 1) * WzGeMatrix3d::rotation(0.4, WzGeVector3d(1, 1, 1).normal());
    WzGeMatrix3d mirrorTilted = WzGeMatrix3d::mirroring(WzGePlane(WzGePoint3d(1, 2, 3), WzGeVector3d(1, -1, 2).normal())) *
                                hostileScaling(1, 3, 0.5);
    const WzGeMatrix3d matrices[] = {nearlyParallel, mirrorUneven, mirrorTilted};
    const WzGeVector3d normals[] = {WzGeVector3d(0, 0, 1), WzGeVector3d(1, 2, -2).normal()};
    const double sweeps[] = {kPi / 2, -kPi / 2, 2 * kPi - 1e-9, -(2 * kPi - 1e-9), 5.0, 1e-3};
    const WzGePoint3d c(1, 1, -2);
    const double r = 1.5;
    for (const WzGeMatrix3d& m : matrices)
        for (const WzGeVector3d& n : normals)
            for (double sweep : sweeps)
            {
                SCOPED_TRACE(testing::Message() << "sweep " << sweep << " normal z " << n.z);
                HostileChain chain;
                chain.node->setTransform(m);
                const WzGeVector3d x = n.perpVector().normal();
                const WzGeVector3d y = n.crossProduct(x);
                chain.in().circArcProc(c, r, n, x, sweep, 0, nullptr);
                ASSERT_EQ(chain.sink.calls.size(), 1u);
                auto arc = [&](double a) { return c + (x * std::cos(a) + y * std::sin(a)) * r; };
                const std::vector<WzGePoint3d> s = samplesOf(chain.sink.last());
                ASSERT_FALSE(s.empty());
                const double scale = 3.0 * r;
                EXPECT_LT(distanceToImage(s, m, arc, std::fmin(0.0, sweep), std::fmax(0.0, sweep)), 1e-3 * scale);
                // Both ends of the image are reached.
                EXPECT_LT(distanceToImage({m.multiplyPoint(arc(0.0))}, WzGeMatrix3d(), [&](double i) { return s[std::size_t(i)]; },
                                          0, double(s.size() - 1)),
                          1e-6 * scale);
                EXPECT_LT(distanceToImage({m.multiplyPoint(arc(sweep))}, WzGeMatrix3d(), [&](double i) { return s[std::size_t(i)]; },
                                          0, double(s.size() - 1)),
                          1e-6 * scale);
            }
}

// Scales far from 1: a non-uniform scale of tiny factors is still
// non-uniform, and a huge uniform scale keeps circles round.
TEST_F(XformHostileTest, TinyAndHugeScales)
{
    struct Case
    {
        WzGeMatrix3d m;
        double r;
    };
    const Case cases[] = {
        {hostileScaling(1e-11, 3e-11, 1e-11), 1e10},
        {hostileScaling(4e-12, 1e-12, 2e-12) * WzGeMatrix3d::rotation(1.1, WzGeVector3d(0, 1, 1).normal()), 1e11},
        {hostileScaling(1e9, 1e9, 1e9) * WzGeMatrix3d::rotation(0.3, WzGeVector3d(2, 1, 1).normal()), 1e-6},
        {hostileScaling(1e9, 2e9, 1e9), 1e-6},
    };
    const WzGeVector3d n = WzGeVector3d(0.2, -0.3, 1).normal();
    const WzGePoint3d c(0, 0, 0);
    for (const Case& k : cases)
    {
        HostileChain chain;
        chain.node->setTransform(k.m);
        chain.in().circleProc(c, k.r, n, nullptr);
        ASSERT_EQ(chain.sink.calls.size(), 1u);
        const WzGeVector3d x = n.perpVector().normal();
        const WzGeVector3d y = n.crossProduct(x);
        auto circle = [&](double a) { return c + (x * std::cos(a) + y * std::sin(a)) * k.r; };
        const double size = (k.m.multiplyPoint(circle(0.0)) - WzGePoint3d(0, 0, 0)).length();
        EXPECT_LT(distanceToImage(samplesOf(chain.sink.last()), k.m, circle, 0, 2 * kPi), 1e-3 * size)
            << chain.sink.last().op;
    }
}

// Under perspective the circle's polyline closes and every finite sample lies
// on the projected circle, also when the eye plane (w = 0) is near.
TEST_F(XformHostileTest, PerspectiveNearTheEyePlane)
{
    WzGeMatrix3d m;
    m(3, 2) = -0.05; // w = 1 - z/20
    const WzGeVector3d n = WzGeVector3d(1, 1, 1).normal();
    for (double z : {0.0, 19.0, 19.999})
    {
        HostileChain chain;
        chain.node->setTransform(m);
        const WzGePoint3d c(1, 2, z);
        const double r = z > 19.5 ? 1e-4 : 0.5;
        chain.in().circleProc(c, r, n, nullptr);
        ASSERT_EQ(chain.sink.calls.size(), 1u);
        const ConveyorCall& call = chain.sink.last();
        ASSERT_EQ(call.op, "polyline");
        ASSERT_GT(call.points.size(), 3u);
        EXPECT_EQ(call.points.front().x, call.points.back().x);
        const WzGeVector3d x = n.perpVector().normal();
        const WzGeVector3d y = n.crossProduct(x);
        auto circle = [&](double a) { return c + (x * std::cos(a) + y * std::sin(a)) * r; };
        const double size = (m.multiplyPoint(c) - WzGePoint3d(0, 0, 0)).length();
        EXPECT_LT(distanceToImage(call.points, m, circle, 0, 2 * kPi), 1e-3 * size);
    }
}
}  // namespace xform_hostile_test

namespace xform_hostile_test
{
// Circles and arcs pushed through a transform node into the extents
// accumulator: the box is the box of the transformed curve. A full circle's
// half-size per axis is sqrt(A_i^2 + B_i^2) for the images A, B of its two
// radius vectors; an arc's box is checked against dense samples of its image.
TEST_F(XformHostileTest, ExtentsOfTransformedCurves)
{
    simplifier_test::FakeConveyorContext context;
    WzGiExtAccumPtr accum = createInstance<WzGiExtAccum>();
    ASSERT_TRUE(accum);
    accum->setDrawContext(&context);

    WzGeMatrix3d skew;
    skew(0, 1) = 0.7;
    skew(2, 0) = -0.3;
    WzGeMatrix3d antiParallel; // Y onto -X, a degenerate matrix
    antiParallel(0, 1) = -1.0;
    antiParallel(1, 1) = 0.0;
    WzGeMatrix3d sameWay = antiParallel; // Y onto X with another length
    sameWay(0, 1) = 0.5;
    const WzGeMatrix3d flatZ = hostileScaling(1, 1, 0);
    const WzGeMatrix3d mirrorUneven =
        hostileScaling(-2, 1, 1) * WzGeMatrix3d::rotation(0.4, WzGeVector3d(1, 1, 1).normal());
    const WzGeMatrix3d matrices[] = {skew, antiParallel, sameWay, flatZ, mirrorUneven};
    const WzGeVector3d normals[] = {WzGeVector3d(0, 0, 1), WzGeVector3d(0.6, 0, 0.8), WzGeVector3d(0, 1, 0),
                                    WzGeVector3d(1, -2, 0.5).normal()};
    const double sweeps[] = {2 * kPi, 2.0, -2.5, 1e-3, 6.0};
    const WzGePoint3d c(2, -1, 3);
    const double r = 1.25;
    int index = 0;
    for (const WzGeMatrix3d& m : matrices)
    {
        ++index;
        for (const WzGeVector3d& n : normals)
            for (double sweep : sweeps)
            {
                SCOPED_TRACE(testing::Message() << "matrix " << index << " normal " << n.x << "," << n.y << ","
                                                << n.z << " sweep " << sweep);
                HostileChain chain;
                chain.node->setTransform(m);
                chain.node->output().setDestination(accum->geometry());
                accum->resetExtents(WzGeExtents3d());
                const WzGeVector3d x = n.perpVector().normal();
                const WzGeVector3d y = n.crossProduct(x);
                if (sweep == 2 * kPi)
                    chain.in().circleProc(c, r, n, nullptr);
                else
                    chain.in().circArcProc(c, r, n, x, sweep, 0, nullptr);
                WzGeExtents3d box;
                ASSERT_TRUE(accum->getExtents(box));
                double lo[3], hi[3];
                const WzGePoint3d mc = m.multiplyPoint(c);
                const double mcs[3] = {mc.x, mc.y, mc.z};
                if (sweep == 2 * kPi)
                {
                    const WzGeVector3d a = m.multiplyVector(x * r), b = m.multiplyVector(y * r);
                    const double as[3] = {a.x, a.y, a.z}, bs[3] = {b.x, b.y, b.z};
                    for (int i = 0; i < 3; ++i)
                    {
                        const double h = std::sqrt(as[i] * as[i] + bs[i] * bs[i]);
                        lo[i] = mcs[i] - h;
                        hi[i] = mcs[i] + h;
                    }
                }
                else
                {
                    for (int i = 0; i < 3; ++i) lo[i] = HUGE_VAL, hi[i] = -HUGE_VAL;
                    for (int k = 0; k <= 200000; ++k)
                    {
                        const double t = sweep * k / 200000;
                        const WzGePoint3d p = m.multiplyPoint(c + (x * std::cos(t) + y * std::sin(t)) * r);
                        const double ps[3] = {p.x, p.y, p.z};
                        for (int i = 0; i < 3; ++i) lo[i] = std::fmin(lo[i], ps[i]), hi[i] = std::fmax(hi[i], ps[i]);
                    }
                }
                const double got[2][3] = {{box.minPoint().x, box.minPoint().y, box.minPoint().z},
                                          {box.maxPoint().x, box.maxPoint().y, box.maxPoint().z}};
                for (int i = 0; i < 3; ++i)
                {
                    EXPECT_NEAR(got[0][i], lo[i], 1e-6) << "axis " << i;
                    EXPECT_NEAR(got[1][i], hi[i], 1e-6) << "axis " << i;
                }
            }
    }
    accum->setDrawContext(nullptr);
}
}  // namespace xform_hostile_test

namespace xform_hostile_test
{
// A polygon's and a shell face's normal stays perpendicular to the
// transformed face under unequal scales, skews and mirrors, and keeps the
// side the vertex order gives (a mirrored shell's loops are reversed).
TEST_F(XformHostileTest, NormalsStayPerpendicularToTransformedFaces)
{
    WzGeMatrix3d skew;
    skew(0, 1) = 0.7;
    skew(2, 0) = -0.3;
    const WzGeMatrix3d matrices[] = {
        skew,
        hostileScaling(3, 1, 0.5) * WzGeMatrix3d::rotation(0.9, WzGeVector3d(1, 2, 2).normal()),
        hostileScaling(-2, 1, 1) * WzGeMatrix3d::rotation(0.4, WzGeVector3d(1, 1, 1).normal()),
        WzGeMatrix3d::rotation(1.3, WzGeVector3d(-1, 0, 2).normal()) * hostileScaling(-1, 1, 1), // kind 1
    };
    // A triangle in a plane tilted every way, counter-clockwise about n.
    const WzGeVector3d n = WzGeVector3d(1, -2, 3).normal();
    const WzGeVector3d u = n.perpVector().normal();
    const WzGeVector3d v = n.crossProduct(u);
    const WzGePoint3d o(1, 2, 3);
    const WzGePoint3d tri[3] = {o, o + u * 2.0, o + v * 1.5};
    const std::int32_t faces[4] = {3, 0, 1, 2};
    for (const WzGeMatrix3d& m : matrices)
    {
        HostileChain chain;
        chain.node->setTransform(m);
        chain.in().polygonProc(3, tri, &n, nullptr);
        WzGiFaceData faceData;
        faceData.setNormals(&n);
        chain.in().shellProc(3, tri, 4, faces, nullptr, &faceData, nullptr);
        ASSERT_EQ(chain.sink.calls.size(), 2u);
        const ConveyorCall& polygon = chain.sink.calls[0];
        const ConveyorCall& shell = chain.sink.calls[1];
        ASSERT_TRUE(polygon.normal);
        ASSERT_EQ(shell.faceNormals.size(), 1u);
        const WzGePoint3d a = m.multiplyPoint(tri[0]), b = m.multiplyPoint(tri[1]), c = m.multiplyPoint(tri[2]);
        const WzGeVector3d e1 = b - a, e2 = c - a;
        // The shell's first loop as it came out decides its side.
        const WzGePoint3d& s0 = shell.points[std::size_t(shell.faces[1])];
        const WzGePoint3d& s1 = shell.points[std::size_t(shell.faces[2])];
        const WzGePoint3d& s2 = shell.points[std::size_t(shell.faces[3])];
        const WzGeVector3d shellSide = (s1 - s0).crossProduct(s2 - s0);
        for (const WzGeVector3d& got : {*polygon.normal, shell.faceNormals[0]})
        {
            const WzGeVector3d g = got.normal();
            EXPECT_NEAR(g.dotProduct(e1.normal()), 0.0, 1e-12);
            EXPECT_NEAR(g.dotProduct(e2.normal()), 0.0, 1e-12);
        }
        EXPECT_GT(shell.faceNormals[0].dotProduct(shellSide), 0.0);
    }
}
}  // namespace xform_hostile_test

namespace xform_hostile_test
{
// Ellipses turned every way, from round to flat (ratio 1e-12), full and as
// arcs crossing angle 0: the box per axis is c_i +- sqrt((a u_i)^2 + (b v_i)^2)
// for the full curve and the dense-sample box for the arc.
TEST_F(XformHostileTest, RotatedEllipseBoxes)
{
    simplifier_test::FakeConveyorContext context;
    WzGiExtAccumPtr accum = createInstance<WzGiExtAccum>();
    ASSERT_TRUE(accum);
    accum->setDrawContext(&context);
    const WzGeMatrix3d turn = WzGeMatrix3d::rotation(0.83, WzGeVector3d(2, -1, 3).normal());
    const WzGeVector3d u = turn.multiplyVector(WzGeVector3d(1, 0, 0)), v = turn.multiplyVector(WzGeVector3d(0, 1, 0));
    const WzGePoint3d c(-4, 7, 0.5);
    const double a = 3.0;
    for (double ratio : {1.0, 0.5, 1e-6, 1e-12})
        for (bool full : {true, false})
        {
            SCOPED_TRACE(testing::Message() << "ratio " << ratio << (full ? " full" : " arc"));
            const double b = a * ratio;
            const double s = full ? 0.0 : 5.5, e = full ? 2 * kPi : 5.5 + 2.2; // the arc crosses angle 0
            WzGeEllipArc3d ellipse(c, u, v, a, b, s, e);
            accum->resetExtents(WzGeExtents3d());
            accum->geometry().ellipArcProc(ellipse, nullptr, 0, nullptr);
            WzGeExtents3d box;
            ASSERT_TRUE(accum->getExtents(box));
            const double us[3] = {u.x, u.y, u.z}, vs[3] = {v.x, v.y, v.z}, cs[3] = {c.x, c.y, c.z};
            const double got[2][3] = {{box.minPoint().x, box.minPoint().y, box.minPoint().z},
                                      {box.maxPoint().x, box.maxPoint().y, box.maxPoint().z}};
            for (int i = 0; i < 3; ++i)
            {
                double lo = HUGE_VAL, hi = -HUGE_VAL;
                if (full)
                {
                    const double h = std::sqrt(a * us[i] * a * us[i] + b * vs[i] * b * vs[i]);
                    lo = cs[i] - h;
                    hi = cs[i] + h;
                }
                else
                    for (int k = 0; k <= 200000; ++k)
                    {
                        const double t = s + (e - s) * k / 200000;
                        const double x = cs[i] + a * us[i] * std::cos(t) + b * vs[i] * std::sin(t);
                        lo = std::fmin(lo, x);
                        hi = std::fmax(hi, x);
                    }
                EXPECT_NEAR(got[0][i], lo, 1e-9) << "axis " << i;
                EXPECT_NEAR(got[1][i], hi, 1e-9) << "axis " << i;
            }
        }
    accum->setDrawContext(nullptr);
}
}  // namespace xform_hostile_test
