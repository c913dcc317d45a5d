// Wire bodies and curve entities: edges drawn in any order and direction
// chain end to start (the pass order decides which edge goes where), a gap
// past the tolerance breaks the chain, the chain becomes a lightweight or 3D
// polyline (arcs as bulges, closed chains closed) or a spline; a 3D polyline
// becomes the SAT text of a straight or NURBS wire.

#include "fileio/DwgLoadFixture.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "database/curves/WzDb3dPolyline.h"
#include "database/curves/WzDbPolyline.h"
#include "database/curves/WzDbSpline.h"
#include "database/modelerapi/WzModelerGeometryOnDemand.h"
#include "database/modelerentities/PolylineFromSATBuilder.h"
#include "database/modelerentities/WzDbWireBodyCurves.h"
#include "database/objectmodel/WzDbObjectIterator.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"

namespace wire_body_curves_test
{
constexpr double kPi = 3.14159265358979323846;

// Draws the edges as a wire body would: lines as two-point polylines.
struct Edge
{
    WzGePoint3d a, b;
};
std::function<void(WzGiWorldDraw*)> drawLines(const std::vector<Edge>& edges)
{
    return [edges](WzGiWorldDraw* pWd) {
        for (const Edge& e : edges)
        {
            const WzGePoint3d pair[2] = {e.a, e.b};
            pWd->geometry().polyline(2, pair);
        }
    };
}

std::string startsOf(PolylineFromSATBuilder& builder)
{
    std::string out;
    for (const auto& c : builder.curves())
    {
        WzGePoint3d p;
        c->hasStartPoint(p);
        out += "(" + std::to_string(int(std::lround(p.x))) + "," + std::to_string(int(std::lround(p.y))) + ")";
    }
    return out;
}

int vertexCount(const WzDb3dPolyline* p)
{
    int n = 0;
    for (WzSmartPtr<WzDbObjectIterator> it = p->vertexIterator(); !it->done(); it->step()) ++n;
    return n;
}

class WireBodyCurvesTest : public DwgLoadFixture
{
};

TEST_F(WireBodyCurvesTest, EdgesChainInThePassOrder)
{
    // A chain A, B, C, D along a bent line in the plane z = 2.
    const WzGePoint3d p0(0, 0, 2), p1(3, 1, 2), p2(4, 5, 2), p3(1, 7, 2), p4(-2, 6, 2);
    const Edge A{p0, p1}, B{p1, p2}, C{p2, p3}, D{p3, p4};
    const auto reversed = [](const Edge& e) { return Edge{e.b, e.a}; };
    struct Case
    {
        const char* what;
        std::vector<Edge> edges;
        const char* starts;
        bool chained;
    };
    const Case cases[] = {
        {"B, C, A", {B, C, A}, "(0,0)(3,1)(4,5)", true},
        {"B, A, D, C", {B, A, D, C}, "(0,0)(3,1)(4,5)(1,7)", true},
        // The chain runs the way its first edge does.
        {"reversed edges", {reversed(A), B, reversed(C), reversed(D)}, "(-2,6)(1,7)(4,5)(3,1)", true},
        {"the first reversed", {reversed(B), A}, "(4,5)(3,1)", true},
        {"a gap of 2e-8", {A, Edge{p1 + WzGeVector3d(2e-8, 0, 0), p2}}, "(0,0)(3,1)", false},
        {"a gap within 1e-8", {A, Edge{p1 + WzGeVector3d(0, 0, 0.9e-8), p2}}, "(0,0)(3,1)", true},
        {"one edge", {C}, "(4,5)", true},
    };
    for (const Case& c : cases)
    {
        PolylineFromSATBuilder builder;
        drawLines(c.edges)(&builder);
        EXPECT_EQ(builder.segments().m_lineCount, int(c.edges.size())) << c.what;
        builder.chainSegments();
        EXPECT_EQ(startsOf(builder), c.starts) << c.what;
        EXPECT_EQ(builder.isChained(), c.chained) << c.what;
    }
    // B, C, A reads back as a polyline of four vertices in the chain's plane.
    const WzSmartPtr<WzDbEntity> pCurve = curveFromWireBody(drawLines({B, C, A}), 15);
    const auto* pPolyline = dynamic_cast<const WzDbPolyline*>(pCurve.get());
    ASSERT_TRUE(pPolyline);
    EXPECT_EQ(pPolyline->numVerts(), 4u);
    EXPECT_TRUE(pPolyline->normal().isParallelTo(WzGeVector3d(0, 0, 1)));
    WzGePoint3d last;
    pPolyline->getPointAt(3, last);
    EXPECT_TRUE(last.isEqualTo(p3)) << last.x << ' ' << last.y << ' ' << last.z;
    EXPECT_FALSE(pPolyline->isClosed());
    EXPECT_FALSE(curveFromWireBody(drawLines({A, Edge{p2, p3}}), 15));
}

TEST_F(WireBodyCurvesTest, ClosedSquareAndThreeDPolyline)
{
    const WzGePoint3d a(1, 1, 1), b(4, 1, 2), c(4, 5, 3), d(1, 5, 2);
    const std::vector<Edge> square = {{c, d}, {a, b}, {d, a}, {b, c}};
    const WzSmartPtr<WzDbEntity> p3d = curveFromWireBody(drawLines(square), 16);
    const auto* pPolyline = dynamic_cast<const WzDb3dPolyline*>(p3d.get());
    ASSERT_TRUE(pPolyline);
    EXPECT_EQ(vertexCount(pPolyline), 5);
    EXPECT_TRUE(pPolyline->isClosed());
    // The same square as a lightweight polyline is not planar: the plane
    // falls back to one holding the first and last differing point.
    const WzSmartPtr<WzDbEntity> pLw = curveFromWireBody(drawLines(square), 15);
    const auto* pFlat = dynamic_cast<const WzDbPolyline*>(pLw.get());
    ASSERT_TRUE(pFlat);
    EXPECT_EQ(pFlat->numVerts(), 5u);
    EXPECT_TRUE(pFlat->isClosed());
}

TEST_F(WireBodyCurvesTest, QuarterArcGivesItsBulge)
{
    for (const double sign : {1.0, -1.0})
    {
        const WzGeVector3d normal = WzGeVector3d(0.3, -0.2, 1.0) * sign;
        const WzGeCircArc3d arc(WzGePoint3d(2, 3, 4), normal, normal.perpVector(), 5.0, 0.0, kPi / 2);
        PolylineFromSATBuilder builder;
        builder.geometry().ellipArc(WzGeEllipArc3d(arc));
        const WzSmartPtr<WzDbEntity> p = builder.makeCurve(15);
        const auto* pPolyline = dynamic_cast<const WzDbPolyline*>(p.get());
        ASSERT_TRUE(pPolyline);
        ASSERT_EQ(pPolyline->numVerts(), 2u);
        const double bulge = pPolyline->getBulgeAt(0);
        EXPECT_NEAR(std::fabs(bulge), std::tan(kPi / 8), 1e-9);
        EXPECT_GT(bulge * pPolyline->normal().dotProduct(normal), 0.0) << sign;
        EXPECT_EQ(pPolyline->getBulgeAt(1), 0.0);
        WzGePoint3d end;
        pPolyline->getPointAt(1, end);
        EXPECT_TRUE(end.isEqualTo(arc.endPoint(), WzGeTolerance(1e-9, 1e-9)));
        // A 3D polyline has no bulges: asked for one, the arc alone or after
        // a line gives no curve rather than a polyline without the arc.
        PolylineFromSATBuilder lone;
        lone.geometry().ellipArc(WzGeEllipArc3d(arc));
        EXPECT_FALSE(lone.makeCurve(16)) << sign;
        PolylineFromSATBuilder afterLine;
        const WzGePoint3d lineStart = arc.startPoint() - normal.perpVector() * 2.0;
        afterLine.geometry().polyline(2, std::array<WzGePoint3d, 2>{lineStart, arc.startPoint()}.data());
        afterLine.geometry().ellipArc(WzGeEllipArc3d(arc));
        EXPECT_FALSE(afterLine.makeCurve(16)) << sign;
    }
}

TEST_F(WireBodyCurvesTest, NurbsEdgeGivesASpline)
{
    WzArray<WzGePoint3d> points;
    for (const WzGePoint3d& p : {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 2, 0), WzGePoint3d(3, 2, 1), WzGePoint3d(4, 0, 1)})
        points.append(p);
    WzArray<double> knotValues;
    for (const double k : {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0}) knotValues.append(k);
    const WzGeKnotVector knots(knotValues);
    const WzGeNurbCurve3d curve(3, knots, points, false);
    PolylineFromSATBuilder builder;
    builder.geometry().nurbs(curve);
    const WzSmartPtr<WzDbEntity> p = builder.makeCurve(16);
    const auto* pSpline = dynamic_cast<const WzDbSpline*>(p.get());
    ASSERT_TRUE(pSpline);
    EXPECT_EQ(pSpline->degree(), 3);
    EXPECT_EQ(pSpline->numControlPoints(), 4);
}

// Chains a bulge polyline cannot hold: a whole circle goes as two half
// circles (its single bulge would be tan(pi / 2)); an ellipse alone becomes
// the spline of its arc and, beside other pieces, gives no curve; a NURBS
// edge among other pieces gives none (a spline keeps one edge); straight
// pieces in no plane become a 3D polyline even for a 2D profile.
TEST_F(WireBodyCurvesTest, ChainsABulgePolylineCannotHold)
{
    const WzGeVector3d normal(0.2, -0.7, 0.4);
    const WzGePoint3d centre(-3.0, 8.0, 1.5);
    for (const double sign : {1.0, -1.0})
    {
        PolylineFromSATBuilder builder;
        builder.geometry().circle(centre, 2.5, normal * sign);
        const WzSmartPtr<WzDbEntity> p = builder.makeCurve(15);
        const auto* pPolyline = dynamic_cast<const WzDbPolyline*>(p.get());
        ASSERT_TRUE(pPolyline);
        ASSERT_EQ(pPolyline->numVerts(), 3u);
        EXPECT_TRUE(pPolyline->isClosed());
        for (std::uint32_t i = 0; i < 2; ++i)
        {
            EXPECT_NEAR(std::fabs(pPolyline->getBulgeAt(i)), 1.0, 1e-12);
            WzGePoint3d at;
            pPolyline->getPointAt(i, at);
            EXPECT_NEAR(at.distanceTo(centre), 2.5, 1e-9);
        }
        WzGePoint3d a, b;
        pPolyline->getPointAt(0, a);
        pPolyline->getPointAt(1, b);
        EXPECT_NEAR(a.distanceTo(b), 5.0, 1e-9);
        EXPECT_GT(pPolyline->getBulgeAt(0) * pPolyline->normal().dotProduct(normal * sign), 0.0);
    }
    const WzGeEllipArc3d ellipse(centre, WzGeVector3d(1, 1, 0).normal(), WzGeVector3d(-1, 1, 0).normal(), 4.0, 1.5,
                                 0.3, 2.2);
    {
        PolylineFromSATBuilder builder;
        builder.geometry().ellipArc(ellipse);
        const WzSmartPtr<WzDbEntity> p = builder.makeCurve(15);
        const auto* pSpline = dynamic_cast<const WzDbSpline*>(p.get());
        ASSERT_TRUE(pSpline);
        WzGePoint3d start, end;
        ASSERT_EQ(pSpline->getStartPoint(start), eOk);
        ASSERT_EQ(pSpline->getEndPoint(end), eOk);
        EXPECT_LT(start.distanceTo(ellipse.startPoint()), 1e-9);
        EXPECT_LT(end.distanceTo(ellipse.endPoint()), 1e-9);
        double p0 = 0.0, p1 = 0.0;
        pSpline->getStartParam(p0);
        pSpline->getEndParam(p1);
        for (int k = 1; k < 8; ++k)
        {
            WzGePoint3d q;
            ASSERT_EQ(pSpline->getPointAtParam(p0 + (p1 - p0) * k / 8.0, q), eOk);
            EXPECT_LT(ellipse.closestPointTo(q).distanceTo(q), 1e-9) << k;
        }
    }
    struct Mixed
    {
        const char* what;
        bool ellipseFirst, nurbs;
    };
    WzArray<WzGePoint3d> points;
    for (const WzGePoint3d& q : {ellipse.endPoint(), ellipse.endPoint() + WzGeVector3d(1, 2, 0),
                                 ellipse.endPoint() + WzGeVector3d(3, 1, 0)})
        points.append(q);
    WzArray<double> knotValues;
    for (const double k : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0}) knotValues.append(k);
    const WzGeNurbCurve3d nurbs(2, WzGeKnotVector(knotValues), points, false);
    for (const Mixed& c : {Mixed{"ellipse and line", true, false}, Mixed{"nurbs and line", false, true}})
    {
        SCOPED_TRACE(c.what);
        PolylineFromSATBuilder builder;
        if (c.nurbs)
            builder.geometry().nurbs(nurbs);
        else
            builder.geometry().ellipArc(ellipse);
        const WzGePoint3d tail[2] = {c.nurbs ? points.last() : ellipse.endPoint(), WzGePoint3d(40, 40, 0)};
        builder.geometry().polyline(2, tail);
        EXPECT_FALSE(builder.makeCurve(15));
    }
    const std::vector<Edge> skew = {{WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0)},
                                    {WzGePoint3d(1, 0, 0), WzGePoint3d(1, 1, 0)},
                                    {WzGePoint3d(1, 1, 0), WzGePoint3d(1, 1, 5)}};
    const WzSmartPtr<WzDbEntity> p = curveFromWireBody(drawLines(skew), 15);
    const auto* p3d = dynamic_cast<const WzDb3dPolyline*>(p.get());
    ASSERT_TRUE(p3d);
    EXPECT_EQ(vertexCount(p3d), 4);
    // Spans of a micrometre in a tilted plane find that plane.
    const double u = 1e-6;
    const std::vector<Edge> tiny = {{WzGePoint3d(5, 5, 5), WzGePoint3d(5 + u, 5, 5 + u)},
                                    {WzGePoint3d(5 + u, 5, 5 + u), WzGePoint3d(5 + u, 5 + u, 5 + u)},
                                    {WzGePoint3d(5 + u, 5 + u, 5 + u), WzGePoint3d(5, 5 + 2 * u, 5)}};
    const WzSmartPtr<WzDbEntity> pTiny = curveFromWireBody(drawLines(tiny), 15);
    const auto* pTinyPolyline = dynamic_cast<const WzDbPolyline*>(pTiny.get());
    ASSERT_TRUE(pTinyPolyline);
    ASSERT_EQ(pTinyPolyline->numVerts(), 4u);
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        WzGePoint3d q;
        pTinyPolyline->getPointAt(i, q);
        const WzGePoint3d want = i == 3 ? tiny[2].b : tiny[i].a;
        EXPECT_LT(q.distanceTo(want), 1e-12) << i;
    }
    // On one line the points lie in a plane after all: a 2D profile stays.
    const std::vector<Edge> straight = {{WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 1)},
                                        {WzGePoint3d(1, 1, 1), WzGePoint3d(3, 3, 3)}};
    EXPECT_TRUE(dynamic_cast<WzDbPolyline*>(curveFromWireBody(drawLines(straight), 15).get()));
}

// The plane of a lightweight polyline holds every point of the chain, its
// last end too: when the starts alone lie on one line (two edges in an L, a
// zero-length edge, a single edge off the XY plane) the end decides it.
TEST_F(WireBodyCurvesTest, PolylinePlaneHoldsTheChainsLastEnd)
{
    struct Case
    {
        const char* what;
        std::vector<Edge> edges;
    };
    const Case cases[] = {
        {"an L of two edges", {{WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0)}, {WzGePoint3d(1, 0, 0), WzGePoint3d(1, 1, 0)}}},
        {"an L up the y axis",
         {{WzGePoint3d(0, 0, 2), WzGePoint3d(0, 3, 2)}, {WzGePoint3d(0, 3, 2), WzGePoint3d(-2, 3, 2)}}},
        {"a zero-length edge between",
         {{WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0)},
          {WzGePoint3d(1, 0, 0), WzGePoint3d(1, 0, 0)},
          {WzGePoint3d(1, 0, 0), WzGePoint3d(1, 1, 0)}}},
        {"a zero-length edge first",
         {{WzGePoint3d(1, 0, 0), WzGePoint3d(1, 0, 0)},
          {WzGePoint3d(1, 0, 0), WzGePoint3d(1, 1, 0)},
          {WzGePoint3d(1, 1, 0), WzGePoint3d(2, 1, 0)}}},
        {"one vertical edge", {{WzGePoint3d(4, 5, 0), WzGePoint3d(4, 5, 7)}}},
        {"a tilted L", {{WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 1)}, {WzGePoint3d(1, 1, 1), WzGePoint3d(3, 0, -1)}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const WzSmartPtr<WzDbEntity> p = curveFromWireBody(drawLines(c.edges), 15);
        const auto* pPolyline = dynamic_cast<const WzDbPolyline*>(p.get());
        ASSERT_TRUE(pPolyline);
        ASSERT_EQ(pPolyline->numVerts(), std::uint32_t(c.edges.size() + 1));
        for (std::uint32_t i = 0; i < pPolyline->numVerts(); ++i)
        {
            WzGePoint3d q;
            pPolyline->getPointAt(i, q);
            const WzGePoint3d want = i == c.edges.size() ? c.edges.back().b : c.edges[i].a;
            EXPECT_LT(q.distanceTo(want), 1e-12) << i;
        }
    }
    // Starts whose own plane holds the end keep it: a straight run along x
    // and a single edge in the XY plane.
    const WzSmartPtr<WzDbEntity> pFlat =
        curveFromWireBody(drawLines({{WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0)}}), 15);
    ASSERT_TRUE(dynamic_cast<WzDbPolyline*>(pFlat.get()));
    EXPECT_TRUE(static_cast<const WzDbPolyline*>(pFlat.get())->normal().isEqualTo(WzGeVector3d(0, 0, 1)));
}

// The SAT text of straight wires (5F + 1 records) and of a spline-fit
// polyline's NURBS wire, and the refusals.
TEST_F(WireBodyCurvesTest, PolylineAsWireText)
{
    const auto polyline = [](std::initializer_list<WzGePoint3d> list, bool closed) {
        const WzSmartPtr<WzDb3dPolyline> p = WzDb3dPolyline::createObject();
        for (const WzGePoint3d& q : list)
        {
            const WzSmartPtr<WzDb3dPolylineVertex> v = WzDb3dPolylineVertex::createObject();
            v->setPosition(q);
            p->appendVertex(v.get());
        }
        if (closed) p->makeClosed();
        return p;
    };
    const auto records = [](const std::string& text) {
        int n = 0;
        for (std::size_t i = 0; i + 1 < text.size(); ++i)
            if ((i == 0 || text[i - 1] == '\n') && text[i] == '-' && std::isdigit(static_cast<unsigned char>(text[i + 1])))
                ++n;
        return n;
    };
    std::string text;
    ASSERT_EQ(polylineWireSat(polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, false).get(), text), eOk);
    EXPECT_EQ(text.substr(0, 11), "400 16 1 0 ");
    EXPECT_EQ(records(text), 16);
    EXPECT_NE(text.find("-6 edge $-1 $5 $10 $7 $8 forward #"), std::string::npos) << text;
    EXPECT_NE(text.find("-7 coedge $-1 $12 $7 $-1 $6 forward $3 $-1 #"), std::string::npos) << text;
    EXPECT_NE(text.find("-12 coedge $-1 $12 $7 $-1 $11 forward $3 $-1 #"), std::string::npos) << text;
    EXPECT_NE(text.find("-8 straight-curve $-1 0.00000000000000000 0.00000000000000000 0.00000000000000000 "
                        "1.00000000000000000 0.00000000000000000 0.00000000000000000 I I #"),
              std::string::npos);
    EXPECT_NE(text.find("-15 vertex $-1 $11 $14 #\nEnd-of-ACIS-data #\n"), std::string::npos) << text;

    ASSERT_EQ(polylineWireSat(polyline({{0, 0, 0}, {2, 0, 0}, {2, 3, 0}}, true).get(), text), eOk);
    EXPECT_EQ(records(text), 21);  // four points: the first repeated
    EXPECT_EQ(polylineWireSat(polyline({}, false).get(), text), eInvalidInput);

    // Handed to a body, the text is what the body reads: a holder keeps it
    // as SAT of version 400.
    WzModelerGeometryPtr slot;
    const auto pHolder = WzModelerGeometryOnDemand::create(&slot);
    slot = WzModelerGeometryPtr(pHolder.get());
    ASSERT_EQ(writePolylineAsWire(polyline({{0, 0, 0}, {2, 0, 0}, {2, 3, 0}}, true).get(), pHolder.get()), eOk);
    EXPECT_EQ(pHolder->formatWord(), 0x01000190u);
    const WzMemoryStreamPtr pOut = newMemoryStream();
    ASSERT_EQ(pHolder->writeModel(pOut.get(), 0, true), eOk);
    std::string held(std::size_t(pOut->size()), '\0');
    pOut->rewind();
    pOut->readBytes(held.data(), std::uint32_t(held.size()));
    EXPECT_EQ(held, text);
    EXPECT_EQ(writePolylineAsWire(polyline({}, false).get(), pHolder.get()), eInvalidInput);
    EXPECT_EQ(writePolylineAsWire(polyline({{0, 0, 0}, {1, 0, 0}}, false).get(), nullptr), eInvalidInput);

    const WzSmartPtr<WzDb3dPolyline> pFit = polyline({{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 1}, {6, 1, 0}}, false);
    ASSERT_EQ(pFit->convertToPolyType(WzDb3dPolyline::k3dQuadSplinePoly), eOk);
    ASSERT_EQ(polylineWireSat(pFit.get(), text), eOk);
    EXPECT_EQ(text.substr(0, 11), "400 11 1 0 ");
    EXPECT_NE(text.find("{ exactcur nubs 2 open 4 \n0 2 1 1 2 1 3 2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("End-of-ACIS-data #\n"), std::string::npos);
    const WzSmartPtr<WzDb3dPolyline> pShort = polyline({{0, 0, 0}, {1, 2, 0}}, false);
    pShort->convertToPolyType(WzDb3dPolyline::k3dCubicSplinePoly);
    if (pShort->polyType() != WzDb3dPolyline::k3dSimplePoly)
    {
        EXPECT_EQ(polylineWireSat(pShort.get(), text), eInvalidInput);
    }
}
} // namespace wire_body_curves_test
