// A modeler body turned into entities: exploded into regions, curves and
// points (moved where a placed body is), a face, edge or vertex copied out,
// and the curves of its edges.

#include <gtest/gtest.h>

#include <cmath>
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
