// The regions and 3D solids of the shared drawings drawn through the
// modeler: in 2D wireframe each planar body draws the edges an independent
// reader's mesh of its DXF twin has, and nothing off them; TS1's box and
// region measure as the CAD application lists them; the cone and the 58
// solids of ATMOS draw.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "database/modelerentities/WzDbModelerGeometryImpl.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "modeler/entities/ModelerDrawFixture.h"

namespace modeler_draw_test
{
namespace
{
struct Segment
{
    WzGePoint3d a, b;
};

// Each mesh edge of the fixture, by "FILE HANDLE".
std::map<std::string, std::vector<Segment>> meshEdges()
{
    std::map<std::string, std::vector<Segment>> out;
    std::ifstream in(std::string(WZ_SOURCE_DIR) + "/tests/modeler/entities/fixtures/mesh_edges.ezdxf");
    std::string line, key;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        if (line.rfind("ENTITY ", 0) == 0)
        {
            std::string tag, file, handle;
            words >> tag >> file >> handle;
            key = file + " " + handle;
            out[key];
            continue;
        }
        Segment s;
        words >> s.a.x >> s.a.y >> s.a.z >> s.b.x >> s.b.y >> s.b.z;
        out[key].push_back(s);
    }
    return out;
}

double distanceToSegment(const WzGePoint3d& p, const Segment& s)
{
    const WzGeVector3d d = s.b - s.a;
    const double length2 = d.dotProduct(d);
    double t = length2 > 0.0 ? (p - s.a).dotProduct(d) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return p.distanceTo(s.a + d * t);
}

// A segment lies on one of the others: its ends and middle within tol.
bool liesOn(const Segment& s, const std::vector<Segment>& others, double tol)
{
    const WzGePoint3d middle = s.a + (s.b - s.a) * 0.5;
    for (const Segment& o : others)
        if (distanceToSegment(s.a, o) <= tol && distanceToSegment(s.b, o) <= tol && distanceToSegment(middle, o) <= tol)
            return true;
    return false;
}

std::vector<Segment> segmentsOf(const std::vector<Drawn>& drawn)
{
    std::vector<Segment> out;
    for (const Drawn& d : drawn)
        for (std::size_t i = 1; i < d.points.size(); ++i)
            if (!d.points[i - 1].isEqualTo(d.points[i])) out.push_back({d.points[i - 1], d.points[i]});
    return out;
}

std::string handleOf(const WzDbEntity* p)
{
    char text[32];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(p->objectId().handleRef().value()));
    return text;
}

std::vector<Drawn> drawnInWireframe(WzDbEntity* p, WzDbDatabase* pDb)
{
    RecordingModelerWorldDraw wd;
    wd.ctx.pDb = pDb;
    if (!p->worldDraw(&wd))
    {
        RecordingModelerViewportDraw vd;
        vd.ctx.pDb = pDb;
        p->viewportDraw(&vd);
        wd.geometry_.drawn.insert(wd.geometry_.drawn.end(), vd.geometry_.drawn.begin(), vd.geometry_.drawn.end());
    }
    return wd.geometry_.drawn;
}
} // namespace

TEST(ModelerEntityDrawingsTest, PlanarBodiesDrawTheEdgesOfTheIndependentMeshAndNothingOffThem)
{
    const std::map<std::string, std::vector<Segment>> fixture = meshEdges();
    ASSERT_EQ(fixture.size(), 16u);
    // The DXF twins themselves and the DWGs they are twins of.
    const std::pair<const char*, const char*> kDrawings[] = {
        {"example_2000.dxf", "example_2000.dxf"}, {"example_2000.dwg", "example_2000.dxf"},
        {"example_2004.dwg", "example_2004.dxf"}, {"example_2013.dwg", "example_2013.dxf"},
        {"example_2018.dwg", "example_2018.dxf"}, {"example_2018.dxf", "example_2018.dxf"},
        {"2000/TS1.dwg", "2000/TS1.dxf"},         {"2018/TS1.dxf", "2018/TS1.dxf"},
    };
    ModelerEngine engine;
    for (const auto& [drawing, twin] : kDrawings)
    {
        SCOPED_TRACE(drawing);
        engine.read(drawing);
        const std::vector<WzDbEntityPtr> entities = engine.modelerEntities();
        ASSERT_FALSE(entities.empty());
        for (const WzDbEntityPtr& p : entities)
        {
            const std::string key = std::string(twin) + " " + handleOf(p.get());
            SCOPED_TRACE(key);
            const auto it = fixture.find(key);
            ASSERT_NE(it, fixture.end());
            const std::vector<Segment>& mesh = it->second;
            WzGeExtents3d box;
            for (const Segment& s : mesh)
            {
                box.addPoint(s.a);
                box.addPoint(s.b);
            }
            const double tol = 1e-6 * box.minPoint().distanceTo(box.maxPoint());
            const std::vector<Segment> drawn = segmentsOf(drawnInWireframe(p.get(), engine.db()));
            ASSERT_FALSE(drawn.empty());
            for (const Segment& edge : mesh) EXPECT_TRUE(liesOn(edge, drawn, tol)) << edge.a.x << " " << edge.a.y;
            for (const Segment& piece : drawn) EXPECT_TRUE(liesOn(piece, mesh, tol)) << piece.a.x << " " << piece.a.y;
        }
    }
}

// TS1.txt: the box's centroid, the region's normal, perimeter and area.
TEST(ModelerEntityDrawingsTest, TS1BoxAndRegionMeasureAsListed)
{
    for (const char* drawing : {"2000/TS1.dwg", "2018/TS1.dxf"})
    {
        SCOPED_TRACE(drawing);
        ModelerEngine engine(drawing);
        int solids = 0, regions = 0;
        for (const WzDbEntityPtr& p : engine.modelerEntities())
        {
            if (dynamic_cast<WzDb3dSolid*>(p.get()))
            {
                ++solids;
                WzGeExtents3d box;
                ASSERT_EQ(p->getGeomExtents(box), eOk);
                const WzGePoint3d centre = box.minPoint() + (box.maxPoint() - box.minPoint()) * 0.5;
                EXPECT_NEAR(centre.x, 27.7793, 1e-4);
                EXPECT_NEAR(centre.y, 26.5618, 1e-4);
                EXPECT_NEAR(centre.z, 0.72045, 1e-5);
                continue;
            }
            ASSERT_TRUE(dynamic_cast<WzDbRegion*>(p.get()));
            ++regions;
            EXPECT_EQ(handleOf(p.get()), "227");
            auto& impl = *static_cast<WzDbModelerGeometryImpl*>(WzDbObjectImpl::getImpl(p.get()));
            WzGePlane plane;
            ASSERT_EQ(impl.getPlane(plane), eOk);
            EXPECT_TRUE(plane.normal().isEqualTo(WzGeVector3d::kZAxis));
            double perimeter = 0.0;
            ASSERT_EQ(impl.edgesLength(perimeter), eOk);
            EXPECT_NEAR(perimeter, 11.993, 5e-4);
            // The area inside the loop the region draws, face by face.
            const std::vector<Drawn> drawn = drawnInWireframe(p.get(), engine.db());
            double twiceArea = 0.0;
            for (const Segment& s : segmentsOf(drawn)) twiceArea += s.a.x * s.b.y - s.b.x * s.a.y;
            EXPECT_NEAR(std::fabs(twiceArea) / 2.0, 8.98957, 5e-5);
        }
        EXPECT_EQ(solids, 1);
        EXPECT_EQ(regions, 1);
    }
}

TEST(ModelerEntityDrawingsTest, ConeAndAtmosSolidsDraw)
{
    {
        ModelerEngine engine("2000/Cone.dwg");
        const std::vector<WzDbEntityPtr> entities = engine.modelerEntities();
        ASSERT_EQ(entities.size(), 1u);
        const std::vector<Drawn> drawn = drawnInWireframe(entities[0].get(), engine.db());
        // Four lines from the base circle to the apex (10, 10, 15) and the
        // base circle of radius 5 about (10, 10, 0).
        int generators = 0, circles = 0;
        for (const Drawn& d : drawn)
        {
            if (d.kind == "polyline" && d.points.size() == 2 &&
                d.points[1].distanceTo(WzGePoint3d(10, 10, 15)) < 1e-9 &&
                std::fabs(d.points[0].distanceTo(WzGePoint3d(10, 10, 0)) - 5.0) < 1e-9)
                ++generators;
            if ((d.kind == "ellipArc" || d.kind == "circle") && d.points.size() > 8)
            {
                bool onBase = true;
                for (const WzGePoint3d& q : d.points)
                    onBase = onBase && std::fabs(q.distanceTo(WzGePoint3d(10, 10, 0)) - 5.0) < 1e-9;
                circles += onBase;
            }
        }
        EXPECT_EQ(generators, 4);
        EXPECT_GE(circles, 1);
    }
    ModelerEngine engine("2007/ATMOS-DC22S.dwg");
    const std::vector<WzDbEntityPtr> entities = engine.modelerEntities();
    EXPECT_EQ(entities.size(), 58u);
    int drawing = 0;
    for (const WzDbEntityPtr& p : entities) drawing += !drawnInWireframe(p.get(), engine.db()).empty();
    EXPECT_EQ(drawing, 58);
}
} // namespace modeler_draw_test
