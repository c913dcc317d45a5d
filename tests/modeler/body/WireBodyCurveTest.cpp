// Curves back from wire bodies the modeler reads and draws: 3D polylines
// (open and closed, in a plane and not, tiny spans, far from the origin) and
// spline-fit ones through the profile records of DWG and DXF and back;
// single circle, arc and ellipse edges; and wires that give no curve (no
// edges, a model that is not one wire, coordinates that are not finite).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "database/curves/WzDb3dPolyline.h"
#include "database/curves/WzDbPolyline.h"
#include "database/curves/WzDbSpline.h"
#include "database/filing/WzDwgStream.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/modelerapi/WzModelerGeometry.h"
#include "database/modelerapi/WzModelerServices.h"
#include "database/modelerentities/WzDbModelerRecord.h"
#include "database/modelerentities/WzDbSurfaceProfile.h"
#include "database/modelerentities/WzDbWireBodyCurves.h"
#include "database/objectmodel/WzDbObjectIterator.h"
#include "modeler/entities/ModelerDrawFixture.h"
#include "runtime/streams/WzStreamBuf.h"

using namespace modeler_draw_test;

namespace wire_body_curve_test
{
constexpr double kWireCurvePi = 3.14159265358979323846;

class ProfileStream : public WzDwgStream
{
public:
    Kind kind() const override { return FileFiler; }
    int fileVersion(int* pMaint) const override
    {
        if (pMaint) *pMaint = 0;
        return 27;
    }
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }
};

std::vector<WzGePoint3d> verticesOf(const WzDb3dPolyline* p)
{
    std::vector<WzGePoint3d> out;
    for (WzSmartPtr<WzDbObjectIterator> it = p->vertexIterator(); !it->done(); it->step())
    {
        const WzDbObjectPtr pObject = it->entity();
        if (const auto* v = dynamic_cast<const WzDb3dPolylineVertex*>(pObject.get())) out.push_back(v->position());
    }
    return out;
}

WzSmartPtr<WzDb3dPolyline> polylineOf(const std::vector<WzGePoint3d>& points, bool closed, int polyType = 0)
{
    const WzSmartPtr<WzDb3dPolyline> p = WzDb3dPolyline::createObject();
    for (const WzGePoint3d& q : points)
    {
        const WzSmartPtr<WzDb3dPolylineVertex> v = WzDb3dPolylineVertex::createObject();
        v->setPosition(q);
        p->appendVertex(v.get());
    }
    if (closed) p->makeClosed();
    // Spline fitting keeps the frame points as the control vertices.
    if (polyType != 0)
    {
        EXPECT_EQ(p->convertToPolyType(polyType), eOk);
    }
    return p;
}

// A profile written to DWG and read back (type code first).
WzResult throughDwg(const WzDbEntity* pIn, WzSmartPtr<WzDbEntity>& pOut)
{
    WzUInt8Array bytes;
    ProfileStream w;
    w.openWrite(bytes);
    wzprofiles::writeProfileEntity(&w, pIn, true);
    w.closeWrite();
    ProfileStream r;
    r.openRead(bytes);
    return wzprofiles::readProfileEntity(&r, pOut);
}

WzResult throughDxf(const WzDbEntity* pIn, WzSmartPtr<WzDbEntity>& pOut)
{
    WzDxfGroupFiler f;
    wzprofiles::writeProfileEntityDxf(&f, 90, pIn, true, 91);
    f.rewind();
    if (f.nextGroupCode() != 90) return eBadDxfSequence;
    const std::int32_t type = f.readInt32();
    return wzprofiles::readProfileEntityDxf(&f, type, pOut, 91);
}

// The single model of the SAT text, read by the modeler.
WzModelerGeometryPtr bodyOf(const std::string& sat)
{
    const WzSmartPtr<WzModelerGeometryCreator> pCreator = modelerGeometryCreator();
    if (!pCreator) return WzModelerGeometryPtr();
    const WzMemoryStreamPtr pStream = newMemoryStream(2048);
    pStream->writeBytes(sat.data(), std::uint32_t(sat.size()));
    pStream->rewind();
    std::vector<WzModelerGeometryPtr> bodies;
    if (pCreator->readBodiesFromStream(bodies, pStream.get(), true) != eOk || bodies.size() != 1)
        return WzModelerGeometryPtr();
    return bodies.front();
}

std::string xyz(const WzGePoint3d& p)
{
    char text[120];
    std::snprintf(text, sizeof text, "%.17g %.17g %.17g", p.x, p.y, p.z);
    return text;
}

// A wire of one elliptical edge from t0 to t1 about c (major axis m, normal
// n); a whole turn has one vertex at both ends.
std::string ellipseWireSat(const WzGePoint3d& c, const WzGeVector3d& n, const WzGeVector3d& m, double ratio, double t0,
                           double t1)
{
    const WzGeVector3d minor = n.normal().crossProduct(m) * ratio;
    const auto at = [&](double t) { return c + m * std::cos(t) + minor * std::sin(t); };
    const bool whole = std::fabs(t1 - t0 - 2 * kWireCurvePi) < 1e-12;
    std::string s = "400 0 1 0\n12 Hand written 8 ACIS 4.0 0 \n1 9.9999999999999995e-07 1e-10\n";
    s += "body $-1 $-1 $1 $-1 #\nwire $-1 $-1 $2 $0 $-1 out #\n";
    s += "coedge $-1 $-1 $-1 $-1 $3 forward $1 $-1 #\n";
    s += whole ? "edge $-1 $4 $4 $2 $6 forward #\n" : "edge $-1 $4 $5 $2 $8 forward #\n";
    if (whole)
        s += "vertex $-1 $3 $5 #\npoint $-1 " + xyz(at(t0)) + " #\n";
    else
        s += "vertex $-1 $3 $6 #\nvertex $-1 $3 $7 #\npoint $-1 " + xyz(at(t0)) + " #\npoint $-1 " + xyz(at(t1)) +
             " #\n";
    s += "ellipse-curve $-1 " + xyz(c) + " " + xyz(WzGePoint3d(n.normal().x, n.normal().y, n.normal().z)) + " " +
         xyz(WzGePoint3d(m.x, m.y, m.z)) + " " + std::to_string(ratio) + " I I #\n";
    return s + "End-of-ACIS-data\n";
}

class WireBodyCurveTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_pEngine = new ModelerEngine(); }
    static void TearDownTestSuite()
    {
        delete s_pEngine;
        s_pEngine = nullptr;
    }
    static ModelerEngine* s_pEngine;
};
ModelerEngine* WireBodyCurveTest::s_pEngine = nullptr;
} // namespace

using namespace wire_body_curve_test;

// A simple 3D polyline filed as a wire profile comes back with its vertices
// through DWG and DXF alike.
TEST_F(WireBodyCurveTest, PolylinesComeBackFromTheirWires)
{
    struct Case
    {
        const char* what;
        std::vector<WzGePoint3d> points;
        bool closed;
    };
    const Case cases[] = {
        {"open, in no plane", {{0, 0, 0}, {1.5, 0.25, 0}, {1.5, 2, 0.75}, {-3, 2.5, 4}}, false},
        {"closed square, tilted", {{0, 0, 0}, {2, 0, 1}, {2, 2, 1}, {0, 2, 0}}, true},
        {"tiny spans", {{5, 5, 5}, {5 + 1e-6, 5, 5}, {5 + 1e-6, 5 + 2e-6, 5}, {5, 5 + 3e-6, 5 + 1e-6}}, false},
        {"far from the origin", {{1e7, -2e7, 3e5}, {1e7 + 10, -2e7, 3e5}, {1e7 + 10, -2e7 + 5, 3e5 - 1}}, false},
    };
    for (const Case& c : cases)
        for (const bool dxf : {false, true})
        {
            SCOPED_TRACE(std::string(c.what) + (dxf ? " dxf" : " dwg"));
            const WzSmartPtr<WzDb3dPolyline> pIn = polylineOf(c.points, c.closed);
            WzSmartPtr<WzDbEntity> pOut;
            ASSERT_EQ(dxf ? throughDxf(pIn.get(), pOut) : throughDwg(pIn.get(), pOut), eOk);
            const auto* pBack = dynamic_cast<const WzDb3dPolyline*>(pOut.get());
            ASSERT_TRUE(pBack);
            EXPECT_EQ(pBack->isClosed(), c.closed);
            const std::vector<WzGePoint3d> back = verticesOf(pBack);
            // A closed polyline's wire repeats its first point at the end.
            ASSERT_EQ(back.size(), c.points.size() + (c.closed ? 1 : 0));
            for (std::size_t i = 0; i < c.points.size(); ++i)
                EXPECT_LE(back[i].distanceTo(c.points[i]), 1e-9 * std::fmax(1.0, c.points[i].distanceTo(WzGePoint3d(0, 0, 0)))) << i;
        }
}

// A spline-fit polyline's NURBS wire comes back as a spline through the
// same control points, quadratic or cubic as the polyline was.
TEST_F(WireBodyCurveTest, SplineFitPolylinesComeBackAsSplines)
{
    const std::vector<WzGePoint3d> control = {{0, 0, 0}, {1, 2, 0}, {3, 2.5, 1}, {4, 0, 1}, {6, -1, 2}, {7, 1, 2}};
    for (const int polyType : {1, 2})
        for (const bool dxf : {false, true})
        {
            SCOPED_TRACE(std::to_string(polyType) + (dxf ? " dxf" : " dwg"));
            const WzSmartPtr<WzDb3dPolyline> pIn = polylineOf(control, false, polyType);
            WzSmartPtr<WzDbEntity> pOut;
            ASSERT_EQ(dxf ? throughDxf(pIn.get(), pOut) : throughDwg(pIn.get(), pOut), eOk);
            const auto* pSpline = dynamic_cast<const WzDbSpline*>(pOut.get());
            ASSERT_TRUE(pSpline);
            EXPECT_EQ(pSpline->degree(), polyType == 1 ? 2 : 3);
            ASSERT_EQ(pSpline->numControlPoints(), int(control.size()));
            int degree = 0;
            bool rational = false, closed = false, periodic = false;
            WzArray<WzGePoint3d> points;
            WzArray<double> knots, weights;
            double pointTolerance = 0.0, knotTolerance = 0.0;
            pSpline->getNurbsData(degree, rational, closed, periodic, points, knots, weights, pointTolerance,
                                  knotTolerance);
            for (std::uint32_t i = 0; i < points.length(); ++i)
            {
                EXPECT_LE(points[i].distanceTo(control[i]), 1e-12) << i;
            }
        }
}

// Single elliptical edges: a quarter circle is a two-vertex polyline with
// bulge tan(pi / 8), a whole circle a closed polyline of two half circles,
// an ellipse's arc a spline on the ellipse.
TEST_F(WireBodyCurveTest, CircleArcAndEllipseEdges)
{
    const WzGeVector3d n = WzGeVector3d(0.3, -0.5, 0.81).normal();
    const WzGeVector3d m = WzGeVector3d(-2.0, 1.1, 0.0).crossProduct(n).normal() * 3.5;
    const WzGePoint3d c(1.5, -2.0, 0.25);
    {
        const WzModelerGeometryPtr pBody = bodyOf(ellipseWireSat(c, n, m, 1.0, 0.25, 0.25 + kWireCurvePi / 2));
        ASSERT_TRUE(pBody);
        const WzSmartPtr<WzDbEntity> p = curveFromWireBody(pBody.get(), 15);
        const auto* pArc = dynamic_cast<const WzDbPolyline*>(p.get());
        ASSERT_TRUE(pArc);
        ASSERT_EQ(pArc->numVerts(), 2u);
        EXPECT_NEAR(std::fabs(pArc->getBulgeAt(0)), std::tan(kWireCurvePi / 8), 1e-9);
        EXPECT_GT(pArc->getBulgeAt(0) * pArc->normal().dotProduct(n), 0.0);
    }
    {
        const WzModelerGeometryPtr pBody = bodyOf(ellipseWireSat(c, n, m, 1.0, 0.0, 2 * kWireCurvePi));
        ASSERT_TRUE(pBody);
        const WzSmartPtr<WzDbEntity> p = curveFromWireBody(pBody.get(), 15);
        const auto* pCircle = dynamic_cast<const WzDbPolyline*>(p.get());
        ASSERT_TRUE(pCircle);
        EXPECT_TRUE(pCircle->isClosed());
        ASSERT_EQ(pCircle->numVerts(), 3u);
        for (std::uint32_t i = 0; i < 2; ++i)
        {
            EXPECT_NEAR(std::fabs(pCircle->getBulgeAt(i)), 1.0, 1e-9);
            WzGePoint3d q;
            pCircle->getPointAt(i, q);
            EXPECT_NEAR(q.distanceTo(c), 3.5, 1e-9);
        }
    }
    {
        const double ratio = 0.4, t0 = 0.3, t1 = 2.9;
        const WzModelerGeometryPtr pBody = bodyOf(ellipseWireSat(c, n, m, ratio, t0, t1));
        ASSERT_TRUE(pBody);
        const WzSmartPtr<WzDbEntity> p = curveFromWireBody(pBody.get(), 15);
        const auto* pSpline = dynamic_cast<const WzDbSpline*>(p.get());
        ASSERT_TRUE(pSpline);
        const WzGeVector3d minor = n.crossProduct(m) * ratio;
        WzGePoint3d start, end;
        pSpline->getStartPoint(start);
        pSpline->getEndPoint(end);
        // The edge may run either way once chained: its ends are the arc's.
        const WzGePoint3d a = c + m * std::cos(t0) + minor * std::sin(t0);
        const WzGePoint3d b = c + m * std::cos(t1) + minor * std::sin(t1);
        EXPECT_LE(std::fmin(start.distanceTo(a) + end.distanceTo(b), start.distanceTo(b) + end.distanceTo(a)), 1e-8);
        double p0 = 0.0, p1 = 0.0;
        pSpline->getStartParam(p0);
        pSpline->getEndParam(p1);
        for (int k = 1; k < 6; ++k)
        {
            WzGePoint3d q;
            ASSERT_EQ(pSpline->getPointAtParam(p0 + (p1 - p0) * k / 6.0, q), eOk);
            // On the ellipse: its coordinates in the axes satisfy the equation.
            const WzGeVector3d d = q - c;
            const double u = d.dotProduct(m) / m.lengthSqrd(), v = d.dotProduct(minor) / minor.lengthSqrd();
            EXPECT_NEAR(u * u + v * v, 1.0, 1e-8) << k;
            EXPECT_NEAR(d.dotProduct(n), 0.0, 1e-9) << k;
        }
    }
}

// No curve, and no crash: a body without edges, a wire whose text holds a
// coordinate that is no number, a model the modeler cannot read; the profile
// reader reports 10 for them.
TEST_F(WireBodyCurveTest, WiresThatGiveNoCurve)
{
    EXPECT_FALSE(curveFromWireBody(static_cast<WzModelerGeometry*>(nullptr), 15));
    const std::string empty =
        "400 0 1 0\n12 Hand written 8 ACIS 4.0 0 \n1 9.9999999999999995e-07 1e-10\nbody $-1 $-1 $-1 $-1 #\n"
        "End-of-ACIS-data\n";
    if (const WzModelerGeometryPtr pBody = bodyOf(empty))
    {
        EXPECT_FALSE(curveFromWireBody(pBody.get(), 16));
    }
    std::string text;
    ASSERT_EQ(polylineWireSat(polylineOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, false).get(), text), eOk);
    const std::size_t at = text.find("1.00000000000000000");
    ASSERT_NE(at, std::string::npos);
    for (const char* bad : {"nan", "inf", "1e400"})
    {
        SCOPED_TRACE(bad);
        std::string hostile = text;
        hostile.replace(at, 19, bad);
        if (const WzModelerGeometryPtr pBody = bodyOf(hostile))
        {
            const WzSmartPtr<WzDbEntity> p = curveFromWireBody(pBody.get(), 16);
            // Whatever comes back has only finite vertices.
            if (const auto* pPolyline = dynamic_cast<const WzDb3dPolyline*>(p.get()))
            {
                for (const WzGePoint3d& q : verticesOf(pPolyline))
                {
                    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z));
                }
            }
        }
    }
    // Model bytes that are no model: the profile gives no curve (10).
    WzUInt8Array bytes;
    {
        ProfileStream w;
        w.openWrite(bytes);
        w.writeInt32(15);
        const WzMemoryStreamPtr pJunk = newMemoryStream(64);
        const std::string junk = "400 0 1 0\nnot a model at all\n";
        pJunk->writeBytes(junk.data(), std::uint32_t(junk.size()));
        pJunk->rewind();
        wzmodeler::writeAcisData(&w, pJunk.get());
        w.closeWrite();
    }
    ProfileStream r;
    r.openRead(bytes);
    WzSmartPtr<WzDbEntity> p;
    EXPECT_EQ(wzprofiles::readProfileEntity(&r, p), eNoInterface);
    EXPECT_FALSE(p);
}
