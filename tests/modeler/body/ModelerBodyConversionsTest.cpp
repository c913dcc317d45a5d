// A modeler body turned into entities: exploded into regions, curves and
// points (moved where a placed body is), a face, edge or vertex copied out,
// and the curves of its edges.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "database/curves/WzDbCircle.h"
#include "database/curves/WzDbEllipse.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPoint.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "modeler/acis/AcisTestSupport.h"
#include "modeler/body/BodyFixtures.h"
#include "modeler/body/WzModelerGeometryImpl.h"
#include "modeler/entities/ModelerDrawFixture.h"

namespace modeler_body_conversions_test
{
using namespace acistest;
using namespace bodytest;

WzSmartPtr<WzModelerGeometryImpl> conversionBodyOf(const std::string& sat)
{
    WzSmartPtr<WzModelerGeometryImpl> pBody = WzRxObjectImpl<WzModelerGeometryImpl>::createObject();
    const WzMemoryStreamPtr pStream = streamOf(sat);
    EXPECT_EQ(pBody->readModel(pStream.get(), nullptr, true), WzResult{eOk});
    return pBody;
}

template <class T>
int countOf(const WzArray<WzRxObjectPtr>& entities)
{
    int n = 0;
    for (std::uint32_t i = 0; i < entities.length(); ++i) n += dynamic_cast<T*>(entities[i].get()) != nullptr;
    return n;
}

class ModelerBodyConversionsTest : public ::testing::Test
{
protected:
    modeler_draw_test::ModelerEngine m_engine;
};

TEST_F(ModelerBodyConversionsTest, ExplodeGivesFacesAsRegionsAndWiresAsCurves)
{
    // A box: six one-face regions, each with four edges in its plane.
    const auto pBox = conversionBodyOf(boxSat(-1.25, 3.5, 0.75, 2.0, 0.5, 7.0));
    WzArray<WzRxObjectPtr> pieces;
    ASSERT_TRUE(pBox->explode(pieces));
    ASSERT_EQ(pieces.length(), 6u);
    EXPECT_EQ(countOf<WzDbRegion>(pieces), 6);
    double area = 0.0;
    for (std::uint32_t i = 0; i < pieces.length(); ++i)
    {
        WzArray<WzRxObjectPtr> edges;
        ASSERT_EQ(static_cast<WzDbEntity*>(pieces[i].get())->explode(edges), eOk);
        ASSERT_EQ(countOf<WzDbLine>(edges), 4);
        // The rectangle's area from two of its sides.
        auto* a = static_cast<WzDbLine*>(edges[0].get());
        auto* b = static_cast<WzDbLine*>(edges[1].get());
        area += (a->endPoint() - a->startPoint()).length() * (b->endPoint() - b->startPoint()).length();
    }
    EXPECT_NEAR(area, 2.0 * (2.0 * 0.5 + 2.0 * 7.0 + 0.5 * 7.0), 1e-9);

    // A wire of three straight edges: three lines through its points.
    WzArray<WzRxObjectPtr> lines;
    ASSERT_TRUE(conversionBodyOf(wireSat())->explode(lines));
    ASSERT_EQ(lines.length(), 3u);
    ASSERT_EQ(countOf<WzDbLine>(lines), 3);
    EXPECT_TRUE(static_cast<WzDbLine*>(lines[2].get())->endPoint().isEqualTo(WzGePoint3d(1, 2, 3)));

    // Without a model: nothing to explode.
    WzArray<WzRxObjectPtr> none;
    EXPECT_FALSE(WzRxObjectImpl<WzModelerGeometryImpl>::createObject()->explode(none));
}

TEST_F(ModelerBodyConversionsTest, APlacedBodyExplodesWhereItIs)
{
    // Faces and curves alike, each moved once.
    const auto pBox = conversionBodyOf(boxSat(-1.25, 3.5, 0.75, 2.0, 0.5, 7.0));
    pBox->transformBy(WzGeMatrix3d::translation(WzGeVector3d(0, 0, 100)));
    WzArray<WzRxObjectPtr> faces;
    ASSERT_TRUE(pBox->explode(faces));
    ASSERT_EQ(faces.length(), 6u);
    for (std::uint32_t i = 0; i < faces.length(); ++i)
    {
        WzGeExtents3d box;
        ASSERT_EQ(static_cast<WzDbEntity*>(faces[i].get())->getGeomExtents(box), eOk);
        // The bottom face and the sides start at 100.75, the top lies at 107.75.
        EXPECT_TRUE(std::fabs(box.minPoint().z - 100.75) < 1e-9 || std::fabs(box.minPoint().z - 107.75) < 1e-9);
        EXPECT_LE(box.maxPoint().z, 107.75 + 1e-9);
    }
    const auto pRegion = conversionBodyOf(regionSat(0.5, -2, 3, 1, 4));
    WzArray<WzRxObjectPtr> before, after;
    WzArray<WzRxObjectPtr> lineBefore, lineAfter;
    ASSERT_TRUE(pRegion->explode(lineBefore));
    pRegion->transformBy(WzGeMatrix3d::translation(WzGeVector3d(10, 0, 0)));
    ASSERT_TRUE(pRegion->explode(lineAfter));
    ASSERT_EQ(lineAfter.length(), lineBefore.length());
    ASSERT_EQ(countOf<WzDbLine>(lineAfter), 4);
    for (std::uint32_t i = 0; i < lineAfter.length(); ++i)
    {
        const auto* p = static_cast<WzDbLine*>(lineBefore[i].get());
        const auto* q = static_cast<WzDbLine*>(lineAfter[i].get());
        EXPECT_TRUE(q->startPoint().isEqualTo(p->startPoint() + WzGeVector3d(10, 0, 0)));
    }
}

TEST_F(ModelerBodyConversionsTest, SubentitiesAreCopiedOutByKindAndIndex)
{
    const auto pBox = conversionBodyOf(boxSat(-1.25, 3.5, 0.75, 2.0, 0.5, 7.0));
    pBox->transformBy(WzGeMatrix3d::translation(WzGeVector3d(0, 0, 100)));
    struct Case
    {
        std::int32_t kind;
        std::int64_t index;
        WzResult result;
    };
    const Case kCases[] = {
        {WzDbSubentityId::kFace, 3, eOk},
        {WzDbSubentityId::kEdge, 7, eOk},
        {WzDbSubentityId::kVertex, 8, eOk},
        {WzDbSubentityId::kEdge, 13, eInvalidIndex},
        {WzDbSubentityId::kVertex, 9, eInvalidIndex},
        {WzDbSubentityId::kFace, 0, eInvalidInput},
        {WzDbSubentityId::kFace, 7, eInvalidInput},
        {WzDbSubentityId::kNull, 1, eInvalidInput},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(int(c.kind) * 100 + int(c.index));
        WzSmartPtr<WzDbEntity> pEntity;
        EXPECT_EQ(pBox->copySubentity(WzDbSubentityId(c.kind, c.index), pEntity), c.result);
        EXPECT_EQ(pEntity != nullptr, c.result == eOk);
        if (!pEntity) continue;
        WzGeExtents3d box;
        ASSERT_EQ(pEntity->getGeomExtents(box), eOk);
        // Moved with the body.
        EXPECT_GE(box.minPoint().z, 100.75 - 1e-9);
        EXPECT_LE(box.maxPoint().z, 107.75 + 1e-9);
        const bool expectedClass =
            c.kind == WzDbSubentityId::kFace   ? dynamic_cast<WzDbRegion*>(pEntity.get()) != nullptr
            : c.kind == WzDbSubentityId::kEdge ? dynamic_cast<WzDbLine*>(pEntity.get()) != nullptr
                                               : dynamic_cast<WzDbPoint*>(pEntity.get()) != nullptr;
        EXPECT_TRUE(expectedClass);
    }
    WzSmartPtr<WzDbEntity> pNone;
    EXPECT_EQ(WzRxObjectImpl<WzModelerGeometryImpl>::createObject()->copySubentity(
                  WzDbSubentityId(WzDbSubentityId::kEdge, 1), pNone),
              eInvalidInput);
}

// Closed circular and elliptical edges of frustums: a circle with the
// edge's centre and radius, an ellipse with the radius ratio.
TEST_F(ModelerBodyConversionsTest, ClosedEdgesBecomeCirclesAndEllipses)
{
    const auto pCylinder = WzRxObjectImpl<WzModelerGeometryImpl>::createObject();
    ASSERT_EQ(pCylinder->createFrustum(6.0, 2.5, 2.5, 2.5), eOk);
    const auto pElliptic = WzRxObjectImpl<WzModelerGeometryImpl>::createObject();
    ASSERT_EQ(pElliptic->createFrustum(6.0, 4.0, 2.0, 4.0), eOk);
    int circles = 0, ellipses = 0;
    for (const auto& pBody : {pCylinder, pElliptic})
    {
        WzArray<WzSharedPtr<WzGeCurve3d>> curves;
        ASSERT_TRUE(pBody->getEdgeCurves(curves));
        ASSERT_FALSE(curves.isEmpty());
        for (std::uint32_t i = 1; i <= curves.length(); ++i)
        {
            WzSmartPtr<WzDbEntity> pEdge;
            if (pBody->copySubentity(WzDbSubentityId(WzDbSubentityId::kEdge, i), pEdge) != eOk) continue;
            if (auto* pCircle = dynamic_cast<WzDbCircle*>(pEdge.get()))
            {
                ++circles;
                EXPECT_NEAR(pCircle->radius(), 2.5, 1e-12);
                EXPECT_NEAR(std::fabs(pCircle->center().z), 3.0, 1e-12);
            }
            if (auto* pEllipse = dynamic_cast<WzDbEllipse*>(pEdge.get()))
            {
                ++ellipses;
                EXPECT_NEAR(pEllipse->radiusRatio(), 0.5, 1e-12);
                EXPECT_NEAR(pEllipse->majorAxis().length(), 4.0, 1e-12);
            }
        }
    }
    EXPECT_EQ(circles, 2);
    EXPECT_EQ(ellipses, 2);
    // Without a model nothing is appended, and that is no failure.
    WzArray<WzSharedPtr<WzGeCurve3d>> none;
    EXPECT_TRUE(WzRxObjectImpl<WzModelerGeometryImpl>::createObject()->getEdgeCurves(none));
    EXPECT_TRUE(none.isEmpty());
}
} // namespace modeler_body_conversions_test

namespace modeler_body_conversions_test
{
namespace
{
// A wire of one elliptical edge from parameter t0 to t1 (t1 above t0) of
// the ellipse about c with major axis m, normal n and the ratio.
struct EllipseWire
{
    WzGePoint3d c;
    WzGeVector3d n, m;
    double ratio, t0, t1;

    WzGePoint3d at(double t) const
    {
        const WzGeVector3d minor = n.normal().crossProduct(m) * ratio;
        return c + m * std::cos(t) + minor * std::sin(t);
    }
    std::string sat() const
    {
        const auto xyz = [](double x, double y, double z) {
            char text[120];
            std::snprintf(text, sizeof text, "%.17g %.17g %.17g", x, y, z);
            return std::string(text);
        };
        const WzGePoint3d a = at(t0), b = at(t1);
        std::string s = "400 0 1 0\n12 Hand written 8 ACIS 4.0 0 \n1 9.9999999999999995e-07 1e-10\n";
        s += "body $-1 $-1 $1 $-1 #\nwire $-1 $-1 $2 $0 $-1 out #\n";
        s += "coedge $-1 $-1 $-1 $-1 $3 forward $1 $-1 #\n";
        s += "edge $-1 $4 $5 $2 $8 forward #\n";
        s += "vertex $-1 $3 $6 #\nvertex $-1 $3 $7 #\n";
        s += "point $-1 " + xyz(a.x, a.y, a.z) + " #\npoint $-1 " + xyz(b.x, b.y, b.z) + " #\n";
        const WzGeVector3d u = n.normal();
        s += "ellipse-curve $-1 " + xyz(c.x, c.y, c.z) + " " + xyz(u.x, u.y, u.z) + " " + xyz(m.x, m.y, m.z) + " " +
             std::to_string(ratio) + " I I #\n";
        return s + "End-of-ACIS-data\n";
    }
};
} // namespace

// A partial elliptical edge becomes an ellipse entity whose angles give the
// edge's own ends and the way between them: parameters in every quadrant,
// across the seam at a whole turn, tiny and nearly whole spans, in a tilted
// plane.
TEST_F(ModelerBodyConversionsTest, PartialEllipticalEdgesKeepTheirEndsAndSweep)
{
    const WzGeVector3d n(0.3, -0.5, 0.81), m = WzGeVector3d(-2.0, 1.1, 0.0).crossProduct(n).normal() * 3.5;
    const EllipseWire kCases[] = {
        {WzGePoint3d(1.5, -2.0, 0.25), n, m, 0.4, 0.3, 1.2},
        {WzGePoint3d(1.5, -2.0, 0.25), n, m, 0.4, 2.0, 2.9},
        {WzGePoint3d(1.5, -2.0, 0.25), n, m, 0.4, 3.5, 4.4},
        {WzGePoint3d(1.5, -2.0, 0.25), n, m, 0.4, 4.9, 6.0},
        {WzGePoint3d(1.5, -2.0, 0.25), n, m, 0.4, 5.5, 7.5},     // across the seam
        {WzGePoint3d(1.5, -2.0, 0.25), n, m, 0.25, 1.0, 1.001},  // a tiny span
        {WzGePoint3d(1.5, -2.0, 0.25), n, m, 0.9, 0.2, 6.1},     // nearly whole
        {WzGePoint3d(-40.0, 7.0, 3.0), n, m, 0.55, 1.5707963267948966, 4.71238898038469},
    };
    for (const EllipseWire& c : kCases)
    {
        SCOPED_TRACE(std::to_string(c.t0) + " " + std::to_string(c.t1) + " " + std::to_string(c.ratio));
        WzArray<WzRxObjectPtr> pieces;
        ASSERT_TRUE(conversionBodyOf(c.sat())->explode(pieces));
        ASSERT_EQ(pieces.length(), 1u);
        auto* pEllipse = dynamic_cast<WzDbEllipse*>(pieces[0].get());
        ASSERT_TRUE(pEllipse);
        EXPECT_NEAR(pEllipse->radiusRatio(), c.ratio, 1e-9);
        WzGePoint3d start, end, mid;
        ASSERT_EQ(pEllipse->getStartPoint(start), eOk);
        ASSERT_EQ(pEllipse->getEndPoint(end), eOk);
        EXPECT_LE(start.distanceTo(c.at(c.t0)), 1e-9);
        EXPECT_LE(end.distanceTo(c.at(c.t1)), 1e-9);
        // The way between them: the middle of the entity's parameters is
        // the middle of the edge.
        double p0 = 0.0, p1 = 0.0;
        ASSERT_EQ(pEllipse->getStartParam(p0), eOk);
        ASSERT_EQ(pEllipse->getEndParam(p1), eOk);
        ASSERT_EQ(pEllipse->getPointAtParam(0.5 * (p0 + p1), mid), eOk);
        EXPECT_LE(mid.distanceTo(c.at(0.5 * (c.t0 + c.t1))), 1e-9);
        EXPECT_NEAR(p1 - p0, c.t1 - c.t0, 1e-9);
    }
}
} // namespace modeler_body_conversions_test
