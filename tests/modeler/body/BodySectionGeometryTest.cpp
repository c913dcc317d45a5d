// A body cut by a section: the TS1 box cut through its centroid normal to
// one of its edges gives, from the cut's region, a boundary of four edges
// and one fill hatch in the cutting plane; the live cut itself (sides
// asked for) is refused with 3; whether a body lies behind a plane.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "database/curves/WzDbLine.h"
#include "database/hatch/WzDbHatch.h"
#include "database/modelerapi/WzModelerGeometry.h"
#include "database/modelerapi/WzSectionGeometryRequest.h"
#include "database/meshes/WzGiSectionGeometryManager.h"
#include "database/modelerentities/WzDbModelerGeometryEntities.h"
#include "database/objectmodel/WzDbObjectLoading.h"
#include "database/sections/WzSectionGeometryBuilder.h"
#include "database/registry/WzDwgModule.h"
#include "database/sections/WzDbSection.h"
#include "database/sections/WzDbSectionSettings.h"
#include "modeler/acis/AcisTestSupport.h"
#include "modeler/acis/AcisBrepFile.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/body/WzModelerGeometryImpl.h"
#include "modeler/brep/WzBrBrep.h"
#include "modeler/brep/WzBrBrepEdgeTraverser.h"
#include "modeler/brep/WzBrBrepVertexTraverser.h"
#include "modeler/brep/WzBrEdge.h"
#include "modeler/brep/WzBrStatus.h"
#include "modeler/brep/WzBrVertex.h"
#include "modeler/service/ModelerModule.h"
#include "modeler/service/WzModelerGeometryCreatorABImpl.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/streams/WzFileStreams.h"

namespace body_section_geometry_test
{
using namespace acistest;

class BodySectionGeometryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedHooks = hostAppHooks();
        WzHostAppHooks hooks = m_savedHooks;
        wzDbSetHostAppHooks(hooks);
        setHostAppHooks(hooks);
        engineInitialize(&m_services);
        m_pModule = static_cast<ModelerModule*>(wzModelerModuleEntry(WzString(ModelerModule::kModuleName)));
        m_pModule->initApp();
        m_pCreator = checkedCast<WzModelerGeometryCreatorABImpl>(
            rxCreateObjectOf(WzModelerGeometryCreatorABImpl::desc()).get());
    }
    void TearDown() override
    {
        m_pCreator = nullptr;
        m_pModule->uninitApp();
        m_pModule->deleteModule();
        engineUninitialize();
        setHostAppHooks(m_savedHooks);
    }
    // The body of the TS1 model of the handle.
    WzModelerGeometryPtr ts1Body(const char* handle)
    {
        for (const DxfModel& m : satModelsOfDxf(std::string(WZ_TESTDATA) + "/drawings/2000/TS1.dxf"))
        {
            if (m.handle != handle) continue;
            std::vector<WzModelerGeometryPtr> bodies;
            EXPECT_EQ(m_pCreator->readBodiesFromStream(bodies, streamOf(m.sat).get(), true), WzResult{eOk});
            if (bodies.size() == 1) return bodies[0];
        }
        return WzModelerGeometryPtr();
    }

    WzStaticRxObject<RxSystemServicesImpl> m_services;
    WzHostAppHooks m_savedHooks;
    ModelerModule* m_pModule = nullptr;
    WzSmartPtr<WzModelerGeometryCreatorABImpl> m_pCreator;
};

// The box's corners (placed) and the edges between them.
struct BoxShape
{
    std::vector<WzGePoint3d> corners;
    std::vector<std::pair<WzGePoint3d, WzGePoint3d>> edges;
};

BoxShape shapeOf(WzModelerGeometryImpl& body)
{
    BoxShape shape;
    WzBrBrep brep;
    brep.setImplementation(&body.model()->brepFile());
    WzGeMatrix3d placement;
    if (!brep.getTransformation(placement)) placement = WzGeMatrix3d::kIdentity;
    WzBrBrepVertexTraverser vertices;
    if (vertices.setBrep(brep) == kWzBrOk)
        for (; !vertices.done(); vertices.next())
        {
            WzBrVertex v;
            vertices.getVertex(v);
            WzGePoint3d p = v.getPoint();
            shape.corners.push_back(p.transformBy(placement));
        }
    WzBrBrepEdgeTraverser edges;
    if (edges.setBrep(brep) == kWzBrOk)
        for (; !edges.done(); edges.next())
        {
            WzBrEdge e;
            edges.getEdge(e);
            WzBrVertex a, b;
            if (!e.getVertex1(a) || !e.getVertex2(b)) continue;
            WzGePoint3d pa = a.getPoint(), pb = b.getPoint();
            shape.edges.emplace_back(pa.transformBy(placement), pb.transformBy(placement));
        }
    return shape;
}

TEST_F(BodySectionGeometryTest, TheTs1BoxCutThroughItsCentroidGivesFourEdgesAndOneFill)
{
    const WzModelerGeometryPtr pBox = ts1Body("21D");
    auto* pBody = dynamic_cast<WzModelerGeometryImpl*>(pBox.get());
    ASSERT_TRUE(pBody);
    const BoxShape shape = shapeOf(*pBody);
    ASSERT_EQ(shape.corners.size(), 8u);
    ASSERT_EQ(shape.edges.size(), 12u);
    WzGePoint3d centroid(0, 0, 0);
    for (const WzGePoint3d& c : shape.corners) centroid += (c - WzGePoint3d(0, 0, 0)) / 8.0;
    const WzGeVector3d e = (shape.edges[0].second - shape.edges[0].first).normal();

    // The cut of the box: where the four edges along e meet the plane,
    // ordered round the centroid, as a region.
    std::vector<WzGePoint3d> cut;
    for (const auto& [a, b] : shape.edges)
    {
        const WzGeVector3d d = b - a;
        if (!d.isParallelTo(e)) continue;
        const double t = (centroid - a).dotProduct(e) / d.dotProduct(e);
        cut.push_back(a + d * t);
    }
    ASSERT_EQ(cut.size(), 4u);
    const WzGeVector3d u = (cut[0] - centroid).normal();
    const WzGeVector3d w = e.crossProduct(u);
    std::sort(cut.begin(), cut.end(), [&](const WzGePoint3d& p, const WzGePoint3d& q) {
        return std::atan2((p - centroid).dotProduct(w), (p - centroid).dotProduct(u)) <
               std::atan2((q - centroid).dotProduct(w), (q - centroid).dotProduct(u));
    });
    std::vector<WzDbEntityPtr> lines;
    std::vector<const WzDbEntity*> curves;
    for (std::size_t i = 0; i < 4; ++i)
    {
        const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
        pLine->setStartPoint(cut[i]);
        pLine->setEndPoint(cut[(i + 1) % 4]);
        lines.push_back(WzDbEntityPtr(pLine.get()));
        curves.push_back(pLine.get());
    }
    std::vector<WzModelerGeometryPtr> regions;
    ASSERT_EQ(m_pCreator->regionsFromCurves(curves, regions), WzResult{eOk});
    ASSERT_EQ(regions.size(), 1u);
    const WzDbEntityPtr pPiece(dynamic_cast<WzDbEntity*>(createObjectOfClass(WzString(u"AcDbRegion")).get()));
    ASSERT_EQ(wzSetModelerBodyOf(pPiece.get(), regions[0].get()), eOk);

    // A plane section of two vertices whose normal is e, through the
    // centroid.
    const WzGeVector3d vertical = e.perpVector().normal();
    WzArray<WzGePoint3d> line;
    line.append(centroid);
    line.append(centroid + e.crossProduct(vertical));
    const WzSmartPtr<WzDbSection> pSection = WzDbSection::createSection(line, vertical);
    ASSERT_TRUE(pSection->normal().isParallelTo(e));
    const WzSmartPtr<WzDbSectionSettings> pSettings = WzDbSectionSettings::createObject();

    WzSectionGeometryRequest request;
    request.m_pSection = pSection.get();
    request.m_pSettings = pSettings.get();
    request.m_wantBoundary = request.m_wantFill = true;
    request.m_cutPieces.append(pPiece);
    bool behind = true;
    ASSERT_EQ(pBody->buildSectionGeometry(request, nullptr, &behind), eOk);
    // The plane runs through the box: the side of its first corner tells.
    EXPECT_EQ(behind, (shape.corners[0] - centroid).dotProduct(pSection->normal()) < 0.0);
    ASSERT_EQ(request.m_boundary.length(), 4u);
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        const auto* pEdge = dynamic_cast<const WzDbLine*>(request.m_boundary[i].get());
        ASSERT_TRUE(pEdge);
        // Each boundary edge is one side of the cut.
        const WzGePoint3d s = pEdge->startPoint(), t = pEdge->endPoint();
        int matched = 0;
        for (std::size_t k = 0; k < 4; ++k)
        {
            const WzGePoint3d& a = cut[k];
            const WzGePoint3d& b = cut[(k + 1) % 4];
            matched += (s.distanceTo(a) < 1e-6 && t.distanceTo(b) < 1e-6) || (s.distanceTo(b) < 1e-6 && t.distanceTo(a) < 1e-6);
        }
        EXPECT_EQ(matched, 1) << i;
    }
    ASSERT_EQ(request.m_fill.length(), 1u);
    const auto* pHatch = dynamic_cast<const WzDbHatch*>(request.m_fill[0].get());
    ASSERT_TRUE(pHatch);
    EXPECT_EQ(pHatch->numLoops(), 1u);
    EXPECT_TRUE(pHatch->normal().isParallelTo(e));
    // The hatch's plane holds the cut.
    EXPECT_NEAR(std::fabs(pHatch->elevation()), std::fabs((centroid - WzGePoint3d(0, 0, 0)).dotProduct(pHatch->normal())), 1e-6);

    // Asked for the sides, the live cut is refused.
    WzSectionGeometryRequest sides = request;
    sides.m_boundary.setLogicalLength(0);
    sides.m_fill.setLogicalLength(0);
    sides.m_wantForeground = true;
    EXPECT_EQ(pBody->buildSectionGeometry(sides, nullptr, nullptr), eNotImplementedYet);
}

// Behind a plane: every point checked lies on its negative side; a body in
// the plane is not behind it.
TEST_F(BodySectionGeometryTest, ABodyIsBehindAPlaneOnlyWhollyOnItsNegativeSide)
{
    const WzModelerGeometryPtr pBox = ts1Body("21D");
    auto* pBody = dynamic_cast<WzModelerGeometryImpl*>(pBox.get());
    ASSERT_TRUE(pBody);
    const BoxShape shape = shapeOf(*pBody);
    ASSERT_FALSE(shape.corners.empty());
    const WzGeVector3d n = WzGeVector3d(0.3, -0.8, 0.52).normal();
    double highest = -1e300, lowest = 1e300;
    for (const WzGePoint3d& c : shape.corners)
    {
        highest = std::max(highest, (c - WzGePoint3d(0, 0, 0)).dotProduct(n));
        lowest = std::min(lowest, (c - WzGePoint3d(0, 0, 0)).dotProduct(n));
    }
    const WzGePoint3d origin(0, 0, 0);
    EXPECT_TRUE(pBody->isBodyBehindPlane(origin + n * (highest + 1e-6), n));
    EXPECT_FALSE(pBody->isBodyBehindPlane(origin + n * (lowest - 1e-6), n));
    // A plane through the body: its first corner off the plane decides.
    const WzGePoint3d middle = origin + n * ((lowest + highest) / 2);
    EXPECT_EQ(pBody->isBodyBehindPlane(middle, n), (shape.corners[0] - middle).dotProduct(n) < 0.0);
    // TS1's region 227 lies in the plane z = its height.
    const WzModelerGeometryPtr pRegion = ts1Body("227");
    auto* pFlat = dynamic_cast<WzModelerGeometryImpl*>(pRegion.get());
    ASSERT_TRUE(pFlat);
    const BoxShape flat = shapeOf(*pFlat);
    ASSERT_FALSE(flat.corners.empty());
    EXPECT_FALSE(pFlat->isBodyBehindPlane(flat.corners[0], WzGeVector3d(0, 0, 1)));
    EXPECT_TRUE(pFlat->isBodyBehindPlane(flat.corners[0] + WzGeVector3d(0, 0, 1e-3), WzGeVector3d(0, 0, 1)));
}
// With this modeler a live section cuts nothing: it makes no cutting tool
// (5), and the two-vertex plane's own cut and side geometry answer 3; the
// manager then has no geometry, and the solid is drawn whole.
TEST_F(BodySectionGeometryTest, TheModelerCutsNoSolidSoItIsDrawnWhole)
{
    Bytes sat;
    for (const DxfModel& m : satModelsOfDxf(std::string(WZ_TESTDATA) + "/drawings/2000/TS1.dxf"))
        if (m.handle == "21D") sat = m.sat;
    ASSERT_FALSE(sat.empty());
    const WzDbEntityPtr pSolid(dynamic_cast<WzDbEntity*>(createObjectOfClass(WzString(u"AcDb3dSolid")).get()));
    WzDbObjectLoading::setModelData(pSolid.get(), WzStreamBufPtr(streamOf(sat).get()));
    struct Case
    {
        std::vector<WzGePoint3d> line;
        std::int32_t state;
        WzResult result;
    };
    const Case cases[] = {
        {{WzGePoint3d(-10, 1, 0), WzGePoint3d(10, 1.5, 0)}, WzDbSection::kPlane, eNotImplementedYet},
        {{WzGePoint3d(-10, 1, 0), WzGePoint3d(0, 1.5, 0), WzGePoint3d(10, 3, 0)}, WzDbSection::kPlane, eInvalidInput},
        {{WzGePoint3d(-10, 1, 0), WzGePoint3d(0, 1.5, 0), WzGePoint3d(10, 3, 0)}, WzDbSection::kBoundary, eInvalidInput},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line.size());
        WzArray<WzGePoint3d> v;
        for (const WzGePoint3d& p : c.line) v.append(p);
        const WzSmartPtr<WzDbSection> pSection = WzDbSection::createSection(v, WzGeVector3d(0, 0, 1));
        if (c.state != WzDbSection::kPlane) pSection->setState(c.state);
        pSection->enableLiveSection(true);
        const WzSmartPtr<WzDbSectionSettings> pSettings = WzDbSectionSettings::createObject();
        pSection->setHeldSettings(pSettings.get());
        WzSectionGeometryRequest lists;
        EXPECT_EQ(WzSectionGeometryBuilder::generate(pSection.get(), pSolid.get(), lists), c.result);
        EXPECT_TRUE(lists.m_boundary.isEmpty() && lists.m_fill.isEmpty() && lists.m_background.isEmpty() &&
                    lists.m_foreground.isEmpty());
        WzGiSectionGeometry geometry;
        EXPECT_FALSE(WzGiSectionGeometryManager::instance()->generateSectionGeometry(pSection.get(), pSolid.get(),
                                                                                    WzGeMatrix3d::kIdentity, geometry));
    }
    // The solid's real body was made once and is kept.
    EXPECT_TRUE(dynamic_cast<WzModelerGeometryImpl*>(wzModelerBodyOf(pSolid.get()).get()));
}
} // namespace body_section_geometry_test
