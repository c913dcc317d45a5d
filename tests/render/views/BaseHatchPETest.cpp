// The hatch extension the graphics system reads boundaries and fill kinds
// through: attached to hatches once the engine runs, answers for a null
// hatch, bad indexes and loop kinds, and objects of other classes; edge loops
// as curves against closed forms, and damaged edges.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "database/curves/WzDbLine.h"
#include "database/dbcontext/WzDbBaseProtocolExtensions.h"
#include "database/hatch/WzDbHatch.h"
#include "database/hatch/WzDbHatchImpl.h"
#include "database/hatch/WzDbHatchEdgeCurves.h"
#include "geometry/base/WzGeInterval.h"
#include "geometry/curves/WzGeCurve2d.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDictionary.h"
#include "support/WzTestSupport.h"
#include "tests/render/dbcontext/DbContextFixture.h"

namespace base_hatch_pe_test
{
using wztest::thrownCode;

// Test fixture giving the tests hatches whose records are filled in directly rather than through
// the public hatch calls. Tests that need an edge loop add their own edges to loop 0 of
// twoLoopHatch() through rec().
class BaseHatchPETest : public DbContextEngineTest
{
protected:
    // The cast is unchecked, so the argument must really be a hatch. What is written through the
    // result changes the hatch itself.
    static WzDbHatchImpl* rec(const WzDbHatch* p) { return static_cast<WzDbHatchImpl*>(WzDbObjectImpl::getImpl(p)); }
    // An edge loop (type 1) and a polyline loop with bulges (type 2 | 16).
    static WzSmartPtr<WzDbHatch> twoLoopHatch()
    {
        WzSmartPtr<WzDbHatch> p = WzDbHatch::createObject();
        std::vector<WzDbHatchLoop> loops(2);
        // Loop 0 is left without edges. Its type lacks the kPolyline bit, which is what the tests
        // for refused polyline reads rely on.
        loops[0].m_loopType = 1;
        loops[0].m_hasGeometry = true;
        loops[1].m_loopType = WzDbHatchLoop::kPolyline | 16;
        loops[1].m_hasGeometry = true;
        for (const WzGePoint2d& v : {WzGePoint2d(0.5, -1.0), WzGePoint2d(3.0, 2.5), WzGePoint2d(-4.0, 7.0)})
            loops[1].m_vertices.append(v);
        // One bulge for each vertex, in the same order, so that both lists come back with length
        // 3.
        for (const double b : {0.0, -0.4, 1.0}) loops[1].m_bulges.append(b);
        rec(p.get())->m_loops = loops;
        // Style and solid fill are both non-zero, so the answers read back cannot be mistaken for
        // the 0 and false that a null hatch gives.
        rec(p.get())->m_hatchStyle = 1;
        rec(p.get())->m_solidFill = 1;
        return p;
    }
};

TEST_F(BaseHatchPETest, HatchesCarryTheExtensionAndAnswerTheirLoops)
{
    const WzSmartPtr<WzDbHatch> pHatch = twoLoopHatch();
    const WzSmartPtr<WzDbBaseHatchPE> pe = tryCast<WzDbBaseHatchPE>(pHatch.get());
    ASSERT_TRUE(pe);
    // The cast must give the very object that wzHatchBasePE() returns, not a copy. The other tests
    // fetch it from there directly.
    EXPECT_EQ(pe.get(), wzHatchBasePE());
    EXPECT_EQ(pe->dynamicClass(), WzDbBaseHatchPE::desc());
    EXPECT_EQ(rxClassDictionary()->getAt(WzString(u"WzDbBaseHatchPE")).get(), WzDbBaseHatchPE::desc());

    EXPECT_TRUE(pe->isHatch(pHatch.get()));
    EXPECT_EQ(pe->numLoops(pHatch.get()), 2);
    EXPECT_EQ(pe->loopTypeAt(pHatch.get(), 0), 1);
    // The type comes back with all its flags: 2 | 16 = 18, not the bare polyline bit.
    EXPECT_EQ(pe->loopTypeAt(pHatch.get(), 1), 18);
    EXPECT_EQ(pe->hatchStyle(pHatch.get()), 1);
    EXPECT_TRUE(pe->isSolidFill(pHatch.get()));
    EXPECT_FALSE(pe->isGradient(pHatch.get()));

    WzArray<WzGePoint2d> vertices;
    WzArray<double> bulges;
    pe->polylineLoopAt(pHatch.get(), 1, vertices, bulges);
    ASSERT_EQ(vertices.length(), 3u);
    ASSERT_EQ(bulges.length(), 3u);
    EXPECT_EQ(vertices[2].x, -4.0);
    EXPECT_EQ(vertices[2].y, 7.0);
    EXPECT_EQ(bulges[1], -0.4);

    // Indexes at and past the count, and below zero; a loop of edges is no
    // polyline.
    for (const int index : {2, -1, 1000})
    {
        // With two loops the valid indexes are 0 and 1, so 2 is the first one past the end.
        EXPECT_EQ(thrownCode([&] { pe->loopTypeAt(pHatch.get(), index); }), eInvalidIndex) << index;
        EXPECT_EQ(thrownCode([&] { pe->polylineLoopAt(pHatch.get(), index, vertices, bulges); }), eInvalidIndex);
    }
    // Index 0 is in range here, so the refusal is about the kind of loop and has its own code,
    // apart from eInvalidIndex.
    EXPECT_EQ(thrownCode([&] { pe->polylineLoopAt(pHatch.get(), 0, vertices, bulges); }), eNotApplicable);
}

TEST_F(BaseHatchPETest, NullHatchesAnswerNothingOtherClassesAreRefused)
{
    // A null pointer cannot be cast to reach the extension, so it is fetched directly. The
    // static_cast relies on wzHatchBasePE() returning a WzDbBaseHatchPE.
    const WzDbBaseHatchPE* pe = static_cast<const WzDbBaseHatchPE*>(wzHatchBasePE());
    EXPECT_EQ(pe->numLoops(nullptr), 0);
    // Index 5 fits no loop, yet a null hatch gives 0 and no eInvalidIndex: null has to be dealt
    // with before the index is checked.
    EXPECT_EQ(pe->loopTypeAt(nullptr, 5), 0);
    EXPECT_EQ(pe->hatchStyle(nullptr), 0);
    EXPECT_FALSE(pe->isGradient(nullptr));
    EXPECT_FALSE(pe->isSolidFill(nullptr));
    EXPECT_FALSE(pe->isHatch(nullptr));
    WzArray<WzGePoint2d> vertices;
    WzArray<double> bulges;
    pe->polylineLoopAt(nullptr, 0, vertices, bulges);
    EXPECT_EQ(vertices.length(), 0u);

    // A line is refused rather than answered false, and does not carry the
    // extension at all.
    const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
    EXPECT_FALSE(tryCast<WzDbBaseHatchPE>(pLine.get()));
    // Even isHatch, a yes-or-no question, throws for an object of another class; it gives false
    // for null.
    EXPECT_EQ(thrownCode([&] { pe->isHatch(pLine.get()); }), eNotThatKindOfClass);
    EXPECT_EQ(thrownCode([&] { pe->numLoops(pLine.get()); }), eNotThatKindOfClass);
    EXPECT_EQ(thrownCode([&] { pe->isSolidFill(pLine.get()); }), eNotThatKindOfClass);
}

TEST_F(BaseHatchPETest, AClosedHatchIsRefused)
{
    // (Asking a closed hatch once ended the process: the refusal came while
    // a reference to it was still held, and giving that back failed too.)
    const WzDbDatabasePtr db = newDatabase();
    ASSERT_TRUE(db);
    WzDbObjectId id;
    {
        // The block ends this smart pointer's hold on the hatch before the object is reached again
        // through its id.
        const WzSmartPtr<WzDbHatch> p = twoLoopHatch();
        id = db->addObject(p.get());
    }
    // The smart pointer from openOrThrow() is a temporary that is gone at the end of this
    // statement, which leaves pClosed pointing at a hatch no longer open. The raw pointer stays
    // usable just as long as the database keeps the object.
    const WzDbHatch* pClosed = static_cast<const WzDbHatch*>(id.openOrThrow().get());
    const WzDbBaseHatchPE* pe = static_cast<const WzDbBaseHatchPE*>(wzHatchBasePE());
    EXPECT_EQ(thrownCode([&] { pe->numLoops(pClosed); }), eNotOpenedForRead);
    EXPECT_EQ(thrownCode([&] { pe->hatchStyle(pClosed); }), eNotOpenedForRead);
    EXPECT_EQ(thrownCode([&] { pe->isSolidFill(pClosed); }), eNotOpenedForRead);
    // Still whole afterwards.
    const WzDbObjectPtr pOpen = id.openOrThrow();
    EXPECT_EQ(pe->numLoops(pOpen.get()), 2);
    // Counts the references after three refused calls. A call that kept its reference when it
    // threw would raise the number, and one that gave back too many would lower it.
    EXPECT_EQ(pOpen->referenceCount(), 2u);
}

// A clamped quadratic spline edge through (0, 0) and (6, -2), pulled towards
// (2, 4).
WzDbHatchEdge clampedQuadratic()
{
    WzDbHatchEdge e;
    e.m_type = WzDbHatchEdge::kSpline;
    // Three control points of degree 2 need 3 + 2 + 1 = 6 knots. Each end knot is repeated degree
    // + 1 = 3 times, which makes the curve start and end exactly on the outer control points.
    e.m_degree = 2;
    for (const double k : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0}) e.m_knots.append(k);
    for (const WzGePoint2d& p : {WzGePoint2d(0, 0), WzGePoint2d(2, 4), WzGePoint2d(6, -2)}) e.m_controlPoints.append(p);
    return e;
}

// Edges against closed forms: each curve's ends and the point halfway along
// its parameter, which for a clockwise arc lies on the other side.
TEST_F(BaseHatchPETest, EdgeLoopsComeOutAsCurvesOfTheHatchPlane)
{
    const WzGePoint2d c(1.0, -2.0);
    // 30 and 120 degrees, with the middle at 75. The sweep is not symmetric about an axis, so a
    // mirrored or reversed arc misses the expected points.
    const double s = M_PI / 6, e = 2 * M_PI / 3, m = (s + e) / 2;
    const auto onCircle = [&](double angle) { return c + 2.0 * WzGeVector2d(std::cos(angle), std::sin(angle)); };
    // Ellipse: major axis (3, 4) (radius 5, direction u), minor radius 2.
    const WzGeVector2d u(0.6, 0.8), v(-0.8, 0.6);
    // u and v are perpendicular unit vectors, v a quarter turn counter-clockwise from u. A side of
    // -1 flips the minor axis, so the same t runs clockwise.
    const auto onEllipse = [&](double t, double side) { return c + 5 * std::cos(t) * u + side * 2 * std::sin(t) * v; };

    struct Case
    {
        const char* what;
        WzDbHatchEdge edge;
        // The inside point is needed because two arcs can share both ends and still run opposite
        // ways round the circle.
        WzGePoint2d start, end, inside;
    };
    std::vector<Case> cases;
    {
        WzDbHatchEdge line;
        line.m_start = WzGePoint2d(0.5, -1.0);
        line.m_end = WzGePoint2d(3.0, 2.5);
        // Halfway between the ends: (0.5 + 3) / 2 = 1.75 and (-1 + 2.5) / 2 = 0.75.
        cases.push_back({"line", line, line.m_start, line.m_end, WzGePoint2d(1.75, 0.75)});
    }
    for (const bool ccw : {true, false})
    {
        WzDbHatchEdge arc;
        arc.m_type = WzDbHatchEdge::kCircularArc;
        arc.m_start = c;
        arc.m_radius = 2.0;
        arc.m_startAngle = s;
        arc.m_endAngle = e;
        arc.m_ccw = ccw;
        // A clockwise arc counts its angles clockwise.
        const double sign = ccw ? 1.0 : -1.0;
        // For 30 degrees the counter-clockwise arc starts at about (2.73, -1) and the clockwise
        // one at about (2.73, -3), mirrored across the horizontal line through the centre.
        cases.push_back({ccw ? "counter-clockwise arc" : "clockwise arc", arc, onCircle(sign * s), onCircle(sign * e),
                         onCircle(sign * m)});
        WzDbHatchEdge ellipse;
        ellipse.m_type = WzDbHatchEdge::kEllipticalArc;
        ellipse.m_start = c;
        ellipse.m_majorAxis = WzGeVector2d(3.0, 4.0);
        // For an ellipse m_radius holds the ratio of minor to major radius, not a length: 0.4 * 5
        // = 2.
        ellipse.m_radius = 0.4;
        ellipse.m_startAngle = s;
        ellipse.m_endAngle = e;
        ellipse.m_ccw = ccw;
        // The angles of an elliptical arc are values of the parameter t in onEllipse, not
        // directions seen from the centre. The two differ wherever the point is off the axes.
        cases.push_back({ccw ? "counter-clockwise ellipse" : "clockwise ellipse", ellipse, onEllipse(s, sign),
                         onEllipse(e, sign), onEllipse(m, sign)});
    }
    {
        // A clamped quadratic: at its middle a quarter of each end and half
        // the middle control point.
        cases.push_back({"spline", clampedQuadratic(), WzGePoint2d(0, 0), WzGePoint2d(6, -2), WzGePoint2d(2.5, 1.5)});
    }

    WzSmartPtr<WzDbHatch> pHatch = twoLoopHatch();
    std::vector<WzDbHatchLoop>& loops = rec(pHatch.get())->m_loops;
    // Edges go in the order of the cases, so edges[i] below belongs to cases[i].
    for (const Case& c : cases) loops[0].m_edges.push_back(c.edge);
    const WzDbBaseHatchPE* pe = static_cast<const WzDbBaseHatchPE*>(wzHatchBasePE());
    std::vector<WzGeCurve2d> edges;
    pe->edgeLoopAt(pHatch.get(), 0, edges);
    // Must stop the test on failure, since the loop below indexes edges by the number of cases.
    ASSERT_EQ(edges.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        const Case& k = cases[i];
        SCOPED_TRACE(k.what);
        WzGeInterval interval;
        edges[i].getInterval(interval);
        const double from = interval.lowerBound(), to = interval.upperBound();
        EXPECT_LT((edges[i].evalPoint(from) - k.start).length(), 1e-9);
        EXPECT_LT((edges[i].evalPoint(to) - k.end).length(), 1e-9);
        EXPECT_LT((edges[i].evalPoint((from + to) / 2) - k.inside).length(), 1e-9);
    }
    // A spline given by fit points alone runs through them.
    {
        WzDbHatchEdge fitted;
        fitted.m_type = WzDbHatchEdge::kSpline;
        for (const WzGePoint2d& p : {WzGePoint2d(0, 0), WzGePoint2d(1.5, 2), WzGePoint2d(4, -1)})
            fitted.m_fitPoints.append(p);
        // Calls the conversion of a single edge directly, with no hatch or loop around it.
        const WzGeCurve2d curve = wzHatchEdgeCurve(fitted);
        WzGeInterval interval;
        curve.getInterval(interval);
        EXPECT_LT((curve.evalPoint(interval.lowerBound()) - WzGePoint2d(0, 0)).length(), 1e-9);
        EXPECT_LT((curve.evalPoint(interval.upperBound()) - WzGePoint2d(4, -1)).length(), 1e-9);
    }
    // Curves are appended; the loop of a polyline has none to give.
    pe->edgeLoopAt(pHatch.get(), 0, edges);
    // Six curves from the first call and six more from this one, 12 in all.
    EXPECT_EQ(edges.size(), 2 * cases.size());
    EXPECT_EQ(thrownCode([&] { pe->edgeLoopAt(pHatch.get(), 1, edges); }), eNotApplicable);
    for (const int index : {2, -1})
        EXPECT_EQ(thrownCode([&] { pe->edgeLoopAt(pHatch.get(), index, edges); }), eInvalidIndex) << index;
    // A null hatch neither throws nor clears the output: the 12 curves stay.
    pe->edgeLoopAt(nullptr, 0, edges);
    EXPECT_EQ(edges.size(), 2 * cases.size());
}

// Edges of damaged data are refused with 5 and leave the output as it was.
TEST_F(BaseHatchPETest, EdgesThatMakeNoCurveAreRefused)
{
    const double nan = std::nan("");
    // Each call builds a fresh, valid spline, so damage done for one case does not carry into the
    // next unless e is reused on purpose.
    const auto spline = clampedQuadratic;
    std::vector<std::pair<const char*, WzDbHatchEdge>> cases;
    {
        WzDbHatchEdge e;
        e.m_end = WzGePoint2d(nan, 1.0);
        cases.emplace_back("line to a point that is not finite", e);
    }
    for (const double radius : {0.0, -1.0, nan, HUGE_VAL})
    {
        WzDbHatchEdge e;
        e.m_type = WzDbHatchEdge::kCircularArc;
        e.m_radius = radius;
        e.m_endAngle = 1.0;
        // The list stores a copy of the edge, so e can be changed afterwards for the next case.
        cases.emplace_back("arc radius", e);
        e.m_type = WzDbHatchEdge::kEllipticalArc;
        // With a proper major axis in place, the bad ratio remains as the reason for refusal.
        e.m_majorAxis = WzGeVector2d(1.0, 0.0);
        cases.emplace_back("ellipse ratio", e);
    }
    {
        WzDbHatchEdge e;
        e.m_type = WzDbHatchEdge::kEllipticalArc;
        e.m_radius = 0.5;
        cases.emplace_back("ellipse without major axis", e);
        e.m_type = 9;
        cases.emplace_back("unknown kind", e);
    }
    {
        WzDbHatchEdge e = spline();
        // Leaves 5 knots where 3 control points of degree 2 need 6.
        e.m_knots.removeLast();
        cases.emplace_back("knot count", e);
        e = spline();
        e.m_knots[3] = -1.0;
        cases.emplace_back("decreasing knots", e);
        e = spline();
        e.m_degree = 0;
        cases.emplace_back("degree 0", e);
        e = spline();
        e.m_controlPoints[1] = WzGePoint2d(HUGE_VAL, 0.0);
        cases.emplace_back("control point", e);
        e = spline();
        e.m_rational = true;
        cases.emplace_back("rational without weights", e);
        // Builds on the case before: the number of weights now matches the 3 control points, and
        // the zero in the middle is what is wrong.
        for (const double w : {1.0, 0.0, 1.0}) e.m_weights.append(w);
        cases.emplace_back("zero weight", e);
        e = spline();
        e.m_controlPoints.setLogicalLength(0);
        cases.emplace_back("no control or fit points", e);
        for (int i = 0; i < 3; ++i) e.m_fitPoints.append(WzGePoint2d(1.5, -2.5));
        cases.emplace_back("fit points all at one place", e);
        e.m_fitPoints.setLogicalLength(0);
        // Each coordinate is finite, but the first two points lie 2e308 apart, more than the
        // largest double of about 1.8e308, so their distance overflows to infinity.
        for (const WzGePoint2d& p : {WzGePoint2d(-1e308, 0), WzGePoint2d(1e308, 0), WzGePoint2d(0, 1e308)})
            e.m_fitPoints.append(p);
        cases.emplace_back("fit points too far apart", e);
        e = spline();
        // The knots stay finite and in order; it is their span, 1e308 - (-1e308), that overflows.
        for (std::uint32_t i = 0; i < e.m_knots.length(); ++i) e.m_knots[i] = e.m_knots[i] == 0.0 ? -1e308 : 1e308;
        cases.emplace_back("knot span past the largest double", e);
        e = spline();
        e.m_degree = 3;
        e.m_periodic = true;
        e.m_controlPoints.setLogicalLength(2);
        e.m_knots.setLogicalLength(2);
        // The two knots kept were both 0; raising the second gives 0, 1. Two control points are
        // still fewer than the degree of 3.
        e.m_knots[1] = 1.0;
        cases.emplace_back("periodic spline of fewer points than its degree", e);
    }
    {
        // A ratio that takes the minor radius past the largest double.
        WzDbHatchEdge e;
        e.m_type = WzDbHatchEdge::kEllipticalArc;
        e.m_majorAxis = WzGeVector2d(-6e299, 8e299);
        // The major radius is 1e300, so the minor one would be 1e300 * 1e10 = 1e310, although both
        // factors are finite.
        e.m_radius = 1e10;
        e.m_endAngle = 1.0;
        cases.emplace_back("minor radius not finite", e);
    }
    const WzDbBaseHatchPE* pe = static_cast<const WzDbBaseHatchPE*>(wzHatchBasePE());
    for (const auto& [what, edge] : cases)
    {
        SCOPED_TRACE(what);
        WzSmartPtr<WzDbHatch> pHatch = twoLoopHatch();
        std::vector<WzDbHatchLoop>& loops = rec(pHatch.get())->m_loops;
        // A good edge goes ahead of the damaged one. If curves were appended to the output as they
        // are made, this spline would be left in it when the second edge throws, and the check for
        // an empty output would fail.
        loops[0].m_edges.push_back(spline());
        loops[0].m_edges.push_back(edge);
        std::vector<WzGeCurve2d> edges;
        EXPECT_EQ(thrownCode([&] { pe->edgeLoopAt(pHatch.get(), 0, edges); }), eInvalidInput);
        EXPECT_TRUE(edges.empty());
    }
}
} // namespace base_hatch_pe_test
