// The 2D ray, the 2D bounding block, the circular arc's oriented block and the
// curve operations that the bases leave unimplemented.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "geometry/GeTestSupport.h"
#include "geometry/curves/WzGeBoundBlock2d.h"
#include "geometry/curves/WzGeCircArc2d.h"
#include "geometry/curves/WzGeLinearEnt2d.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/base/WzGeMatrix2d.h"
#include "geometry/curves/WzGePointEnt2d.h"
#include "geometry/curves/WzGePointEnt3d.h"
#include "geometry/curves/WzGePolyline2d.h"
#include "geometry/nurbs/WzGeNurbCurve2d.h"
#include "runtime/errors/WzError.h"

namespace ray_block_2d_test
{
using P = WzGePoint2d;
using V = WzGeVector2d;

// The tolerance applies to each coordinate separately, not to the distance between the points.
void expectNear(const P& a, const P& b, double tol = 1e-12)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

void expectNear(const V& a, const V& b, double tol = 1e-12)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

// (u, v) of a point in the block's parallelogram frame.
P blockCoords(const WzGeBoundBlock2d& block, const P& point)
{
    // Solves point - base = u * s1 + v * s2 by Cramer's rule. With base (0, 0), s1 (0, 2) and s2
    // (-1, 0) the determinant is 2, and the point (-1, 2) gives u = 1, v = 1, the far corner. The
    // sides must not be parallel, or the determinant is zero.
    P base;
    V s1, s2;
    block.get(base, s1, s2);
    const double det = s1.x * s2.y - s1.y * s2.x;
    const V p = point - base;
    return P((p.x * s2.y - p.y * s2.x) / det, (s1.x * p.y - s1.y * p.x) / det);
}

bool blockContains(const WzGeBoundBlock2d& block, const P& point, double tol = 1e-9)
{
    // The tolerance is a fraction of a side, since both coordinates run from 0 to 1 across the
    // block whatever its size.
    const P uv = blockCoords(block, point);
    return uv.x >= -tol && uv.x <= 1 + tol && uv.y >= -tol && uv.y <= 1 + tol;
}

TEST(GeRay2d, KindsIntervalAndEnds)
{
    // The direction is 3 long on purpose: parameter 2 must land 6 units up at (1, 8), which a
    // normalised direction would miss.
    const WzGeRay2d ray(P(1, 2), V(0, 3));
    EXPECT_EQ(ray.type(), kRay2d);
    EXPECT_TRUE(ray.isKindOf(kLinearEnt2d));
    EXPECT_TRUE(ray.isKindOf(kCurve2d));
    EXPECT_FALSE(ray.isKindOf(kLine2d));
    WzGeInterval range;
    ray.getInterval(range);
    EXPECT_TRUE(range.isBoundedBelow());
    EXPECT_FALSE(range.isBoundedAbove());
    EXPECT_EQ(range.lowerBound(), 0.0);
    P start;
    EXPECT_TRUE(ray.hasStartPoint(start));
    expectNear(start, P(1, 2));
    // The ray is unbounded above, so it has a start but no end to give.
    EXPECT_FALSE(ray.hasEndPoint(start));
    // The direction is kept as given.
    expectNear(ray.evalPoint(2), P(1, 8));
    EXPECT_TRUE(ray.isOn(P(1, 5)));

    // A copy is an equal ray of its own.
    const std::unique_ptr<WzGeEntity2d> copy(ray.copy());
    EXPECT_EQ(copy->type(), kRay2d);
    EXPECT_TRUE(copy->isEqualTo(ray));
    // Equal data in a different implementation object, so a change to one ray does not reach the
    // other.
    EXPECT_NE(copy->impl(), ray.impl());

    const WzGeRay2d defaultRay;
    expectNear(defaultRay.pointOnLine(), P(0, 0));
    expectNear(defaultRay.direction(), V(1, 0));
}

TEST(GeRay2d, IntersectionsStopAtTheStart)
{
    const WzGeRay2d ray(P(0, 0), V(1, 0));
    // Separates the answer from the output argument, because an intersection that is denied can
    // still have written the point.
    struct Case
    {
        WzGeLinearEnt2d* other;
        bool meets;
        bool written;
        P point;
    };
    WzGeLine2d ahead(P(2, -1), V(0, 1));
    // Its line meets the X axis at (-2, 0), which is before the ray's start, so the output stays
    // untouched.
    WzGeLine2d behind(P(-2, -1), V(0, 1));
    WzGeRay2d parallel(P(0, 1), V(3, 0));
    WzGeLineSeg2d shortSeg(P(4, 1), P(4, 3)); // its line crosses, the segment does not
    // The last row crosses the ray's line at (4, 0), but the segment begins at y = 1: the result
    // is false and the point is written all the same.
    const Case cases[] = {
        {&ahead, true, true, P(2, 0)},
        {&behind, false, false, P()},
        {&parallel, false, false, P()},
        {&shortSeg, false, true, P(4, 0)},
    };
    for (const Case& c : cases)
    {
        // A value no case produces, so an untouched output can be recognised.
        P point(99, 99);
        EXPECT_EQ(ray.intersectWith(*c.other, point), c.meets);
        expectNear(point, c.written ? c.point : P(99, 99));
    }
}

TEST(GeBoundBlock2d, BoxesAndParallelograms)
{
    // Corners are kept as given.
    WzGeBoundBlock2d reversed(P(2, 3), P(0, 1));
    P lo, hi;
    // For a box the two points come back in the order given, so the first one can be the larger.
    reversed.getMinMaxPoints(lo, hi);
    expectNear(lo, P(2, 3));
    expectNear(hi, P(0, 1));

    // The default block is the box at the origin.
    WzGeBoundBlock2d grown;
    // Starting from the single point (0, 0), each coordinate stretches on its own: x up to 3, y
    // down to -2.
    grown.extend(P(3, -2));
    grown.getMinMaxPoints(lo, hi);
    expectNear(lo, P(0, -2));
    expectNear(hi, P(3, 0));

    // A quarter turn keeps the sides perpendicular: still a parallelogram.
    WzGeBoundBlock2d turned(P(0, 0), P(2, 1));
    WzGeMatrix2d rotation;
    // The sides (2, 0) and (0, 1) turn into (0, 2) and (-1, 0). The box around them runs from (-1,
    // 0) to (0, 2), so the extremes are computed from all corners and not taken from the stored
    // base.
    turned.transformBy(rotation.setToRotation(kPi / 2, P(0, 0)));
    EXPECT_FALSE(turned.isBox());
    P base;
    V s1, s2;
    turned.get(base, s1, s2);
    expectNear(base, P(0, 0));
    expectNear(s1, V(0, 2));
    expectNear(s2, V(-1, 0));
    turned.getMinMaxPoints(lo, hi);
    expectNear(lo, P(-1, 0));
    expectNear(hi, P(0, 2));

    // A shear does not: the block becomes the box around the image.
    WzGeBoundBlock2d sheared(P(0, 0), P(2, 1));
    WzGeMatrix2d shear;
    // Maps (x, y) to (x + y, y). The side (0, 1) becomes (1, 1), no longer perpendicular to (2,
    // 0), and the far corner (2, 1) lands on (3, 1).
    shear.entry[0][1] = 1.0;
    sheared.transformBy(shear);
    EXPECT_TRUE(sheared.isBox());
    sheared.getMinMaxPoints(lo, hi);
    expectNear(lo, P(0, 0));
    expectNear(hi, P(3, 1));

    // Moves the base alone; the side vectors are directions and keep their values.
    turned.translateBy(V(5, 5));
    turned.get(base, s1, s2);
    expectNear(base, P(5, 5));
    expectNear(s1, V(0, 2));
}

TEST(GeBoundBlock2d, ExtendingAParallelogramKeepsItsDirections)
{
    WzGeBoundBlock2d block;
    // The sides are perpendicular, as 2 * -1 + 1 * 2 = 0, and the determinant is 5.
    block.set(P(1, 1), V(2, 1), V(-1, 2));
    const P corners[] = {P(1, 1), P(3, 2), P(0, 3), P(2, 4)};
    // Relative to the base this is (5, -2), so u = (10 - 2) / 5 = 1.6 and v = (-4 - 5) / 5 = -1.8.
    // The block has to grow forwards along the first side and backwards along the second, which
    // moves its base.
    const P outside(6, -1);
    ASSERT_FALSE(blockContains(block, outside));
    block.extend(outside);
    EXPECT_FALSE(block.isBox());
    // Growing may not give up anything the block already held.
    for (const P& c : corners)
        EXPECT_TRUE(blockContains(block, c));
    EXPECT_TRUE(blockContains(block, outside));
    P base;
    V s1, s2;
    block.get(base, s1, s2);
    EXPECT_NEAR(s1.x * 1 - s1.y * 2, 0.0, 1e-12); // still along (2, 1)
    EXPECT_NEAR(s2.x * 2 + s2.y * 1, 0.0, 1e-12); // still along (-1, 2)

    // A point inside changes nothing.
    const WzGeBoundBlock2d before = block;
    // Relative to the first base this is (1, 1), which gives u = 0.6 and v = 0.2, well inside even
    // before the block grew.
    block.extend(P(2, 2));
    EXPECT_TRUE(block.isEqualTo(before));

    // A flat parallelogram has no frame: reported, and it falls back to the box.
    ScopedReturningHandler handler;
    WzGeBoundBlock2d flat;
    // Both sides lie on one line, so the determinant is 1 * 2 - 1 * 2 = 0 and no (u, v) exists.
    // The corners span (0, 0) to (3, 3), and taking in (0, 5) gives the box up to (3, 5).
    flat.set(P(0, 0), V(1, 1), V(2, 2));
    flat.extend(P(0, 5));
    EXPECT_EQ(ScopedReturningHandler::codes(), Codes{eInvalidInput});
    P lo, hi;
    flat.getMinMaxPoints(lo, hi);
    expectNear(lo, P(0, 0));
    expectNear(hi, P(3, 5));
}

TEST(GeCircArc2d, OrientedBlockHoldsTheArcTightly)
{
    // Height of a unit quarter arc above its chord: the chord lies cos 45° from the centre, so the
    // height is 1 - 0.7071 = 0.2929.
    const double h = 1 - std::sqrt(0.5);
    // Expected side lengths of the block whose first side follows the chord. Up to half a turn
    // that side is the chord itself; beyond it the arc bulges past the chord's ends and the side
    // is the diameter.
    struct Case
    {
        const char* name;
        WzGeCircArc2d arc;
        double side1; // along the chord
        double side2; // across it
    };
    // For three quarters of a unit circle the chord lies 0.7071 from the centre and the arc
    // reaches a full radius beyond it on the other side, so the depth is 1.7071. A full circle has
    // no chord, and both sides equal the diameter.
    const Case cases[] = {
        {"quarter", WzGeCircArc2d(P(1, 1), 1, 0, kPi / 2), std::sqrt(2.0), h},
        {"quarter clockwise", WzGeCircArc2d(P(1, 1), 1, 0, kPi / 2, V(1, 0), true), std::sqrt(2.0), h},
        {"half", WzGeCircArc2d(P(0, 0), 2, 0, kPi), 4, 2},
        {"half clockwise", WzGeCircArc2d(P(0, 0), 2, kPi / 3, kPi / 3 + kPi, V(1, 0), true), 4, 2},
        {"a hair over half", WzGeCircArc2d(P(0, 0), 1, 0, kPi + 5e-11), 2, 1},
        {"three quarters", WzGeCircArc2d(P(0, 0), 1, 0, 1.5 * kPi), 2, 1 + std::sqrt(0.5)},
        {"three quarters clockwise", WzGeCircArc2d(P(3, 0), 1, 0, 1.5 * kPi, V(0, 1), true), 2,
         1 + std::sqrt(0.5)},
        {"full circle", WzGeCircArc2d(P(-1, 2), 3, 0, 2 * kPi), 6, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const WzGeBoundBlock2d block = c.arc.boundBlock();
        // The oriented form is kept even for the full circle, where a box would hold the arc just
        // as well.
        EXPECT_FALSE(block.isBox());
        P base;
        V s1, s2;
        block.get(base, s1, s2);
        // The lengths show that the block is tight; the samples below show that it also sits in
        // the right place.
        EXPECT_NEAR(s1.length(), c.side1, 1e-9);
        EXPECT_NEAR(s2.length(), c.side2, 1e-9);
        WzArray<WzGePoint2d> samples;
        c.arc.getSamplePoints(64, samples);
        // Keeps the containment loop from passing on an empty or nearly empty sample list.
        ASSERT_GT(samples.length(), 10);
        for (unsigned i = 0; i < samples.length(); ++i)
            EXPECT_TRUE(blockContains(block, samples[i])) << i;
    }
}

TEST(GeCurveBases, UnsettledOperationsAreNotImplemented)
{
    const WzGeLine2d line2d(P(0, 0), V(1, 0));
    const WzGeLine3d line3d(WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0));
    // Pairs a call with the operation name its error text must contain. The same table runs twice,
    // first with errors thrown and then with errors returned.
    struct Case
    {
        const char16_t* name;
        std::function<void()> call;
    };
    const Case cases[] = {
        {u"WzGeCurve2dImpl::explode",
         [&] {
             WzArray<WzGeCurve2d*> pieces;
             // The result is seen in the second pass, where the handler returns; in the first pass
             // the exception leaves the lambda before the comparison.
             EXPECT_FALSE(line2d.explode(pieces));
         }},
        {u"WzGeCurve2dImpl::getTrimmedOffset",
         [&] {
             WzArray<WzGeCurve2d*> pieces;
             // Both dimensions' tables use lines, which leave these operations to the curve base.
             line2d.getTrimmedOffset(1.0, pieces);
         }},
        {u"WzGeCurve2dImpl::getLocalClosestPoints",
         [&] {
             WzGePointOnCurve2d near;
             line2d.getLocalClosestPoints(P(1, 1), near);
         }},
        {u"WzGeCurve2dImpl::getLocalClosestPoints",
         [&] {
             WzGePointOnCurve2d a, b;
             // The two-curve overload reports under the same name as the point overload, so both
             // rows expect identical text.
             line2d.getLocalClosestPoints(WzGeLine2d::kYAxis, a, b);
         }},
        {u"WzGeCurve2dImpl::boundBlock", [&] { line2d.boundBlock(); }},
        {u"WzGeCurve2dImpl::orthoBoundBlock", [&] { line2d.orthoBoundBlock(); }},
        {u"WzGeCurve3dImpl::explode",
         [&] {
             WzArray<WzGeCurve3d*> pieces;
             EXPECT_FALSE(line3d.explode(pieces));
         }},
        {u"WzGeCurve3dImpl::getTrimmedOffset",
         [&] {
             WzArray<WzGeCurve3d*> pieces;
             line3d.getTrimmedOffset(1.0, WzGeVector3d::kZAxis, pieces);
         }},
        {u"WzGeCurve3dImpl::getLocalClosestPoints",
         [&] {
             WzGePointOnCurve3d near;
             line3d.getLocalClosestPoints(WzGePoint3d(1, 1, 0), near);
         }},
        {u"WzGeCurve3dImpl::getLocalClosestPoints",
         [&] {
             WzGePointOnCurve3d a, b;
             line3d.getLocalClosestPoints(WzGeLine3d::kZAxis, a, b);
         }},
    };
    for (const Case& c : cases)
    {
        try
        {
            c.call();
            // Reached if the call did not throw. It records a failure without throwing a WzError,
            // so the handler below does not swallow it.
            ADD_FAILURE() << "no error";
        }
        catch (const WzError& e)
        {
            EXPECT_EQ(e.code(), eNotImplementedYet);
            // find() gives -1 when the text is absent.
            EXPECT_NE(e.description().find(c.name), -1);
        }
    }
    // With a handler that returns, the neutral results.
    ScopedReturningHandler handler;
    // Must come after the handler is in place; from here an error is recorded and the call goes on
    // to return its neutral value.
    for (const Case& c : cases)
        c.call();
    // One report per row: an operation that reported twice, or not at all, would change the count.
    EXPECT_EQ(ScopedReturningHandler::codes().size(), std::size(cases));
}

// The operations the 2D straight entities, polylines, segment chains and the
// NURBS curve leave to the curve base: each fails naming the base's operation
// and the entity's kind.
TEST(GeCurveBases, SharedTwoDimensionalForwardersNameTheBase)
{
    const WzGeLine2d line(P(1, 2), V(3, -1));
    const WzGeLineSeg2d segment(P(1, 2), P(4, 1));
    const WzGeRay2d ray(P(1, 2), V(3, -1));
    const WzGePolyline2d polyline;
    const WzGeSegmentChain2d chain;
    const WzGeNurbCurve2d nurbs;
    // The pointers refer to the locals above, which outlive the table. A null kind leaves out the
    // check for the kind's name.
    struct Curve
    {
        const WzGeCurve2d* curve;
        const char16_t* kind;
        bool evaluates; // has its own evaluation with derivatives
    };
    const Curve curves[] = {
        {&line, u"kLine2d", false},         {&segment, u"kLineSeg2d", false}, {&ray, u"kRay2d", false},
        {&polyline, u"kPolyline2d", false}, {&chain, nullptr, false},         {&nurbs, u"kNurbCurve2d", true},
    };
    struct Operation
    {
        const char16_t* text;
        std::function<void(const WzGeCurve2d&)> call;
    };
    // Each operation is a lambda over the base class, so one row serves all six curves. The
    // closest-point row uses the segment as its second curve, also when the curve under test is
    // that same segment.
    const Operation operations[] = {
        {u"WzGeCurve2dImpl::getClosestPointTo",
         [&](const WzGeCurve2d& c) {
             WzGePointOnCurve2d onThis, onOther;
             c.getClosestPointTo(segment, onThis, onOther);
         }},
        {u"WzGeCurve2dImpl::getTrimmedOffset",
         [](const WzGeCurve2d& c) {
             WzArray<WzGeCurve2d*> pieces;
             c.getTrimmedOffset(0.5, pieces);
             EXPECT_EQ(pieces.length(), 0u);
         }},
        {u"WzGeCurve2dImpl::boundBlock", [](const WzGeCurve2d& c) { c.boundBlock(); }},
        {u"WzGeCurve2dImpl::orthoBoundBlock", [](const WzGeCurve2d& c) { c.orthoBoundBlock(); }},
        {u"WzGeCurve2dImpl::orthoBoundBlock", [](const WzGeCurve2d& c) { c.orthoBoundBlock(WzGeInterval(0, 1)); }},
        {u"WzGeCurve2dImpl::evalPoint",
         [](const WzGeCurve2d& c) {
             WzArray<V> d;
             c.evalPoint(0.5, 1, d);
         }},
    };
    for (const Curve& c : curves)
        for (const Operation& op : operations)
        {
            // The NURBS curve computes its own derivatives, so the base's refusal cannot be
            // expected from it. Going through string_view compares the characters; comparing the
            // two pointers would depend on how literals are stored.
            if (c.evaluates && std::u16string_view(op.text) == u"WzGeCurve2dImpl::evalPoint")
                continue;
            // Prints the kind's number, so a failure inside the double loop can be tied to its
            // curve.
            SCOPED_TRACE(static_cast<int>(c.curve->type()));
            try
            {
                op.call(*c.curve);
                ADD_FAILURE() << "no error";
            }
            catch (const WzError& e)
            {
                EXPECT_EQ(e.code(), eNotImplementedYet);
                const WzString text = e.description();
                EXPECT_NE(text.find(op.text), -1);
                // The segment chain has no kind name to look for, so it is checked for the
                // operation alone.
                if (c.kind)
                {
                    EXPECT_NE(text.find(c.kind), -1);
                }
            }
        }
}

} // namespace ray_block_2d_test
