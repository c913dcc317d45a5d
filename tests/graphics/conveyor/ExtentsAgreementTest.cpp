// The fast extents calculator's rules, and its agreement with the extents
// accumulator: exact on lines, circles, arcs, ellipses and bulged polylines,
// within the deviation on NURBS curves.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "graphics/conveyor/GiModuleFixture.h"
#include "gi/WzGiExtentsBox.h"
#include "gi/WzGiFastExtCalc.h"
#include "gi/WzGiTextStyle.h"
#include "gi/conveyor/WzGiExtAccum.h"
#include "graphics/simplifier/FakePolyline.h"
#include "graphics/simplifier/SimplifierFixture.h"

namespace extents_agreement_test
{
using simplifier_test::FakeConveyorContext;
using simplifier_test::FakePolyline;

// A drawable whose drawing is a function.
class FunctionDrawable : public WzGiDrawable
{
public:
    std::function<void(WzGiWorldDraw*)> draw;
    // Returned unchanged from subSetAttributes, so a test can give the drawable whatever flags it
    // needs.
    std::uint32_t attributes = 0;
    // Null by default, which makes the drawable non-persistent. Setting it changes isPersistent()
    // and id() together.
    WzDbObjectId ownId;
    int draws = 0;
    bool isPersistent() const override { return !ownId.isNull(); }
    WzDbObjectId id() const override { return ownId; }
    void setGsNode(WzGsCache*) override {}
    WzGsCache* gsNode() const override { return nullptr; }
    std::uint32_t subSetAttributes(WzGiDrawableTraits*) override { return attributes; }
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        // Counts each call, even when no draw function is set; the recursion test relies on this
        // count.
        ++draws;
        if (draw) draw(pWd);
        return true;
    }
};

void expectBox(const WzGeExtents3d& b, const WzGePoint3d& lo, const WzGePoint3d& hi, double tol = 1e-12)
{
    // An invalid box returns from this helper only. The corner checks are skipped, but the calling
    // test goes on.
    ASSERT_TRUE(b.isValidExtents());
    EXPECT_NEAR(b.minPoint().x, lo.x, tol);
    EXPECT_NEAR(b.minPoint().y, lo.y, tol);
    EXPECT_NEAR(b.minPoint().z, lo.z, tol);
    EXPECT_NEAR(b.maxPoint().x, hi.x, tol);
    EXPECT_NEAR(b.maxPoint().y, hi.y, tol);
    EXPECT_NEAR(b.maxPoint().z, hi.z, tol);
}

class FastExtCalcTest : public GiModuleTest
{
protected:
    // Draws the function through a new drawable and a new calculator and returns the box by value,
    // so calls share no state except the fake context in gi. That context is set before drawing,
    // because text is measured through it.
    WzGeExtents3d measure(const std::function<void(WzGiWorldDraw*)>& f, std::uint32_t attributes = 0)
    {
        WzStaticRxObject<FunctionDrawable> d;
        d.draw = f;
        d.attributes = attributes;
        WzStaticRxObject<WzGiFastExtCalc> calc;
        calc.setContext(&gi);
        calc.drawDrawable(&d);
        return calc.extents();
    }
    WzStaticRxObject<simplifier_test::FakeGiContext> gi;
};

TEST_F(FastExtCalcTest, EdgeCases)
{
    const WzGePoint3d line[2] = {{0, 0, 0}, {10, 0, 0}};
    const WzGeVector3d z(0, 0, 1);
    expectBox(measure([&](WzGiWorldDraw* w) {
                  // The thickness of 2 is applied along the normal passed with the polyline, so
                  // the line on the x axis gains z from 0 to 2.
                  w->subEntityTraits().setThickness(2.0);
                  w->geometry().polyline(2, line, &z);
              }),
              {0, 0, 0}, {10, 0, 2});
    expectBox(measure([&](WzGiWorldDraw* w) { w->geometry().circle({0, 0, 0}, 1.0, z); }), {-1, -1, 0}, {1, 1, 0});
    expectBox(measure([&](WzGiWorldDraw* w) {
                  // Explicit extents settle the box: regenAbort() turns true, and the circle of
                  // radius 100 drawn afterwards must not widen it.
                  w->geometry().setExtents(WzGeExtents3d({1, 1, 1}, {2, 2, 2}));
                  EXPECT_TRUE(w->regenAbort());
                  w->geometry().circle({0, 0, 0}, 100.0, z);
              }),
              {1, 1, 1}, {2, 2, 2});
    expectBox(measure([&](WzGiWorldDraw* w) {
                  w->geometry().pushModelTransform(WzGeMatrix3d::translation({5, 0, 0}));
                  w->geometry().polyline(2, line);
                  w->geometry().popModelTransform();
              }),
              {5, 0, 0}, {15, 0, 0});
    EXPECT_FALSE(measure([](WzGiWorldDraw*) {}).isValidExtents());
    // A sector's box holds its centre; three points that make no arc are points.
    expectBox(measure([&](WzGiWorldDraw* w) {
                  // The arc starts at (4, 3) and sweeps 1 radian, so its highest y is 3 + sin(1),
                  // about 3.84. The lower x of 3 comes from the centre, as the arc itself stops at
                  // about 3.54.
                  w->geometry().circularArc({3, 3, 0}, 1.0, z, {1, 0, 0}, 1.0, 1);
              }),
              {3, 3, 0}, {4, 3 + std::sin(1.0), 0});
    expectBox(measure([&](WzGiWorldDraw* w) {
                  // Three points on a line define no plane, so there is no normal to apply the
                  // thickness along, and the top stays at z = 2.
                  w->subEntityTraits().setThickness(5.0);
                  w->geometry().circularArc({0, 0, 0}, {1, 1, 1}, {2, 2, 2}, 0);
              }),
              {0, 0, 0}, {2, 2, 2});
    // The world line ignores the model transform.
    expectBox(measure([&](WzGiWorldDraw* w) {
                  w->geometry().pushModelTransform(WzGeMatrix3d::translation({5, 0, 0}));
                  w->geometry().worldLine(line);
                  w->geometry().popModelTransform();
              }),
              {0, 0, 0}, {10, 0, 0});
    // Four dots need three steps: the last one lies at y = 1 + 3 * 2 = 7.
    expectBox(measure([&](WzGiWorldDraw* w) { w->geometry().rowOfDots(4, {1, 1, 1}, {0, 2, 0}); }), {1, 1, 1},
              {1, 7, 1});
}

TEST_F(FastExtCalcTest, TextBoxesMirrorForBackwardAndUpsideDown)
{
    gi.boxMin = {0, -1, 0};
    gi.boxMax = {5, 2, 0};
    WzGiTextStyle style;
    const WzGeVector3d z(0, 0, 1), x(1, 0, 0);
    expectBox(measure([&](WzGiWorldDraw* w) { w->geometry().text({10, 0, 0}, z, x, u"abc", 3, false, style); }),
              {10, -1, 0}, {15, 2, 0});
    // Backward text is mirrored about its position: text x from 0 to 5 becomes -5 to 0, which is 5
    // to 10 in the world. The y range does not change.
    style.setBackward(true);
    expectBox(measure([&](WzGiWorldDraw* w) { w->geometry().text({10, 0, 0}, z, x, u"abc", 3, false, style); }),
              {5, -1, 0}, {10, 2, 0});
    // Backward is switched off again so that only the upside-down mirroring shows. It turns y from
    // -1 to 2 into -2 to 1, and the thickness of 1.5 then raises z along the normal.
    style.setBackward(false);
    style.setUpsideDown(true);
    expectBox(measure([&](WzGiWorldDraw* w) {
                  w->subEntityTraits().setThickness(1.5);
                  w->geometry().text({0, 0, 0}, z, x, u"abc", 3, true, style);
              }),
              {0, -2, 0}, {5, 1, 1.5});
    EXPECT_EQ(gi.lastExtentsFlags, 4u);
}

TEST_F(FastExtCalcTest, TextWhoseGlyphsFailKeepsItsPlaceWhenNothingOfItMeasures)
{
    WzGiTextStyle style;
    // Normal (0, -1, 0), direction (0, 0, 1): the text-space x runs along
    // world z, the thickness along world -y.
    const WzGeVector3d n(0, -1, 0), x(0, 0, 2);
    auto textAt = [&](double thickness) {
        return measure([&](WzGiWorldDraw* w) {
            w->subEntityTraits().setThickness(thickness);
            w->geometry().text({4, 5, 6}, n, x, u"AB", 2, false, style);
        });
    };
    gi.boxMin = gi.boxMax = WzGePoint3d(0, 0, 0);
    gi.measureStatus = eKeyNotFound;
    expectBox(textAt(0.0), {4, 5, 6}, {4, 5, 6});
    // The kept point is swept like any other geometry: a thickness of 3 along world -y takes y
    // from 5 down to 2.
    expectBox(textAt(3.0), {4, 2, 6}, {4, 5, 6});
    // Good text that measures nothing (an empty string, blanks) adds nothing.
    gi.measureStatus = eOk;
    EXPECT_FALSE(textAt(0.0).isValidExtents());
    // With something measured, the box is that of the good glyphs.
    gi.boxMax = WzGePoint3d(1, 0, 0);
    gi.measureStatus = eInvalidIndex;
    expectBox(textAt(0.0), {4, 5, 6}, {4, 5, 7});
    gi.measureStatus = eOk;
}

TEST_F(FastExtCalcTest, NestedDrawablesFlagsAndGuards)
{
    WzStaticRxObject<FunctionDrawable> inner;
    const WzGePoint3d p[2] = {{7, 7, 7}, {8, 8, 8}};
    inner.draw = [&](WzGiWorldDraw* w) {
        w->geometry().polyline(2, p);
        // These explicit extents end only the inner drawable's contribution. The outer polyline
        // drawn afterwards must still count, which is why the first box below reaches back to (0,
        // 0, 0).
        w->geometry().setExtents(WzGeExtents3d({7, 7, 7}, {8, 8, 8}));
    };
    inner.attributes = 0x10; // hidden unless the calculator includes such drawables
    WzStaticRxObject<FunctionDrawable> outer;
    const WzGePoint3d q[2] = {{0, 0, 0}, {1, 1, 1}};
    outer.draw = [&](WzGiWorldDraw* w) {
        w->geometry().draw(&inner);
        w->geometry().polyline(2, q); // after the inner explicit extents
    };
    {
        WzStaticRxObject<WzGiFastExtCalc> calc;
        calc.drawDrawable(&outer);
        expectBox(calc.extents(), {0, 0, 0}, {8, 8, 8});
    }
    {
        WzStaticRxObject<WzGiFastExtCalc> calc;
        // With this flag set, the nested drawable carrying 0x10 is left out and only the outer
        // polyline remains. Without it, as in the block above, the nested one counts.
        calc.setFlags(WzGiFastExtCalc::kIncludeFlaggedTop);
        calc.drawDrawable(&outer);
        expectBox(calc.extents(), {0, 0, 0}, {1, 1, 1});
    }
    // A drawable with an id that draws itself is drawn once.
    WzStaticRxObject<FunctionDrawable> self;
    // Any non-null value serves as the id here, and the object's own address is a handy one.
    self.ownId = WzDbObjectId(reinterpret_cast<WzDbStub*>(&self));
    // Without a guard that recognises the id, this would recurse without end. The test expects the
    // inner call to be dropped, leaving one draw.
    self.draw = [&](WzGiWorldDraw* w) { w->geometry().draw(&self); };
    WzStaticRxObject<WzGiFastExtCalc> calc;
    calc.drawDrawable(&self);
    EXPECT_EQ(self.draws, 1);
}

// Seeded random curves through both measurers.
TEST_F(FastExtCalcTest, AgreesWithTheAccumulator)
{
    // The fixed seed makes each run of one build repeat the same curves, so a failing round number
    // can be reproduced. Another compiler may produce others, since the order in which the three
    // coordinates are drawn is not fixed by the language.
    std::mt19937 rng(49);
    std::uniform_real_distribution<double> u(-10.0, 10.0);
    auto vec = [&]() { return WzGeVector3d(u(rng), u(rng), u(rng)); };
    auto pt = [&]() { return WzGePoint3d(u(rng), u(rng), u(rng)); };
    FakeConveyorContext context;
    WzGiExtAccumPtr accum = createInstance<WzGiExtAccum>();
    accum->setDrawContext(&context);
    WzArray<double> deviation;
    // The deviation affects only the NURBS rounds; the other kinds are compared at 1e-9.
    for (int i = 0; i < 5; ++i) deviation.append(1e-3);
    accum->setDeviationValues(deviation);
    for (int round = 0; round < 200; ++round)
    {
        SCOPED_TRACE(round);
        accum->resetExtents(WzGeExtents3d());
        WzStaticRxObject<WzGiFastExtCalc> calc;
        WzGiConveyorGeometry& g = accum->geometry();
        const WzGePoint3d c = pt();
        const WzGeVector3d n = vec().normal();
        // The added 0.1 keeps the radius away from zero, so no round tests a degenerate curve.
        const double r = 0.1 + std::fabs(u(rng));
        double tol = 1e-9;
        switch (round % 6)
        {
        case 0:
        {
            const WzGePoint3d line[2] = {pt(), pt()};
            calc.polyline(2, line);
            g.polylineProc(2, line, nullptr, nullptr, -1);
            break;
        }
        case 1:
            calc.circle(c, r, n);
            g.circleProc(c, r, n, nullptr);
            break;
        case 2:
        {
            const WzGeVector3d ref = n.perpVector();
            // The sweep stays at or below 10 * 0.6 = 6 radians, short of a full turn.
            const double sweep = std::fabs(u(rng)) * 0.6;
            const std::int32_t type = round % 2;
            calc.circularArc(c, r, n, ref, sweep, type);
            g.circArcProc(c, r, n, ref, sweep, type, nullptr);
            break;
        }
        case 3:
        {
            const WzGeVector3d major = n.perpVector();
            // The start angle lies within -1 to 1 and the end angle within 1 to 3, so the arc does
            // not run backwards. The minor axis is normal x major, which keeps the two axes
            // perpendicular.
            const WzGeEllipArc3d e(c, major, n.crossProduct(major), r * 2, r, u(rng) * 0.1, 2.0 + u(rng) * 0.1);
            calc.ellipArc(e, nullptr, 0);
            g.ellipArcProc(e, nullptr, 0, nullptr);
            break;
        }
        case 4:
        {
            FakePolyline pl;
            // Bulges range from -2 to 2. Beyond 1 in size the arc is larger than a half circle and
            // reaches past its chord's ends, which a box built from end points and midpoint could
            // miss.
            for (int i = 0; i < 4; ++i) pl.verts.push_back({{u(rng), u(rng)}, u(rng) * 0.2});
            pl.normalValue = n;
            pl.elevationValue = u(rng);
            pl.closed = round % 4 == 0;
            calc.pline(pl, 0, 0);
            g.plineProc(pl, nullptr, 0, 0);
            break;
        }
        default:
        {
            WzArray<WzGePoint3d> cps;
            for (int i = 0; i < 5; ++i) cps.append(pt());
            WzArray<double> k;
            // Nine knots for five control points of degree 3. The inner knot at 0.5 gives two
            // spans, so the curve is more than one Bezier piece.
            for (double v : {0.0, 0.0, 0.0, 0.0, 0.5, 1.0, 1.0, 1.0, 1.0}) k.append(v);
            const WzGeNurbCurve3d curve(3, WzGeKnotVector(k), cps, WzArray<double>(), false);
            calc.nurbs(curve);
            g.nurbsProc(curve);
            // The two measurers may sample at different points, so they need agree only within the
            // deviation; the extra one percent leaves room for rounding.
            tol = 1e-3 * 1.01;
            break;
        }
        }
        WzGeExtents3d fromAccum;
        ASSERT_TRUE(accum->getExtents(fromAccum));
        expectBox(calc.extents(), fromAccum.minPoint(), fromAccum.maxPoint(), tol);
    }
    accum->setDrawContext(nullptr);
}
// The closed-form arc box against the geometry library's arc extents, on
// arcs of any size, plane and sweep.
TEST(ArcBox, MatchesTheArcExtents)
{
    std::mt19937 rng(1217);
    std::uniform_real_distribution<double> u(-5.0, 5.0);
    for (int round = 0; round < 500; ++round)
    {
        SCOPED_TRACE(round);
        const WzGePoint3d c(u(rng), u(rng), u(rng));
        const WzGeVector3d n = WzGeVector3d(u(rng), u(rng), u(rng)).normal();
        // The cross product makes the start direction perpendicular to the normal, so it lies in
        // the arc's plane.
        const WzGeVector3d ref = WzGeVector3d(u(rng), u(rng), u(rng)).crossProduct(n).normal();
        const double r = 0.01 + std::fabs(u(rng));
        // Every seventh round takes a nearly vanishing arc. The others stay at or below 5 * 1.25 =
        // 6.25 radians, just under a full turn of about 6.283.
        const double sweep = round % 7 == 0 ? 1e-9 : std::fabs(u(rng)) * 1.25;
        WzGeExtents3d closed;
        ASSERT_TRUE(wzGiArcBox(c, r, n, ref, sweep, 0, closed));
        WzGeExtents3d library;
        WzGeCircArc3d(c, n, ref, r, 0.0, sweep).getGeomExtents(library);
        // The tolerance grows with the radius, because rounding errors grow with the size of the
        // coordinates.
        expectBox(closed, library.minPoint(), library.maxPoint(), 1e-9 * (1 + r));
        // A negative sweep is drawn as the rest of the turn counter-clockwise:
        // the arc of sweep s is also spelled s - 2 pi.
        WzGeExtents3d complement;
        // For a sweep of 1 this passes about -5.283, whose remaining turn counter-clockwise is
        // again 1 radian, so the same library box must come out.
        ASSERT_TRUE(wzGiArcBox(c, r, n, ref, sweep - 2 * M_PI, 0, complement));
        expectBox(complement, library.minPoint(), library.maxPoint(), 1e-9 * (1 + r));
        WzGeExtents3d drawnBackwards, libraryBackwards;
        // The opposite case: a sweep of -1 covers about 5.283 radians counter-clockwise from the
        // start direction, and the tiny sweep turns into almost the full circle. The library arc
        // is built with the same negative end angle and must agree.
        ASSERT_TRUE(wzGiArcBox(c, r, n, ref, -sweep, 0, drawnBackwards));
        WzGeCircArc3d(c, n, ref, r, 0.0, -sweep).getGeomExtents(libraryBackwards);
        expectBox(drawnBackwards, libraryBackwards.minPoint(), libraryBackwards.maxPoint(), 1e-9 * (1 + r));
    }
}
}  // namespace extents_agreement_test
