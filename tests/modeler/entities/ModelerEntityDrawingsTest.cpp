// The regions and 3D solids of the shared drawings drawn through the
// modeler: in 2D wireframe each planar body draws the edges an independent
// reader's mesh of its DXF twin has, and nothing off them; TS1's box and
// region measure as the CAD application lists them; the cone and the 58
// solids of ATMOS draw; shaded, the solids draw closed meshes of their
// volume and the region its area, and the cone seen from the side shows its
// two outlines as silhouettes.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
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
// The tests open a drawing through ModelerEngine, let its modeler entities draw into recording
// contexts and judge the recorded points by geometry. For wireframe, segmentsOf turns the recorded
// primitives into Segments, which liesOn compares with a text fixture looked up by drawing name
// and handle. For shading, MergedMesh welds the recorded shells into one mesh, so that gaps,
// volume and area can be measured across faces. The engine has to outlive the drawing calls, since
// its database is handed to each context.
struct Segment
{
    WzGePoint3d a, b;
};

// Each mesh edge of the fixture, by "FILE HANDLE".
std::map<std::string, std::vector<Segment>> meshEdges()
{
    std::map<std::string, std::vector<Segment>> out;
    // A file that can't be opened ends the loop at once and gives an empty map; the size check in
    // the test that uses it catches that.
    std::ifstream in(std::string(WZ_SOURCE_DIR) + "/tests/modeler/entities/fixtures/mesh_edges.ezdxf");
    std::string line, key;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        // An ENTITY line sets the key for the lines after it; each of those holds six numbers, the
        // two ends of one edge.
        if (line.rfind("ENTITY ", 0) == 0)
        {
            std::string tag, file, handle;
            words >> tag >> file >> handle;
            key = file + " " + handle;
            // Indexing creates the entry, so an entity with no edge lines still counts in the size
            // of the map.
            out[key];
            continue;
        }
        Segment s;
        words >> s.a.x >> s.a.y >> s.a.z >> s.b.x >> s.b.y >> s.b.z;
        out[key].push_back(s);
    }
    return out;
}

// Projects p onto the line through s and clamps the parameter to the segment. For s from (0,0,0)
// to (10,0,0) and p (12,3,0), t is 120/100 = 1.2, clamped to 1, and the result is the distance to
// the end (10,0,0), about 3.606.
double distanceToSegment(const WzGePoint3d& p, const Segment& s)
{
    const WzGeVector3d d = s.b - s.a;
    const double length2 = d.dotProduct(d);
    // A segment of no length would divide by zero; t = 0 then measures to its single point.
    double t = length2 > 0.0 ? (p - s.a).dotProduct(d) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return p.distanceTo(s.a + d * t);
}

// A segment lies on one of the others: its ends and middle within tol.
bool liesOn(const Segment& s, const std::vector<Segment>& others, double tol)
{
    const WzGePoint3d middle = s.a + (s.b - s.a) * 0.5;
    // One and the same segment must hold all three points, so an edge covered only by two drawn
    // pieces end to end does not pass.
    for (const Segment& o : others)
        if (distanceToSegment(s.a, o) <= tol && distanceToSegment(s.b, o) <= tol && distanceToSegment(middle, o) <= tol)
            return true;
    return false;
}

// Joins consecutive points of each record, whatever its kind, and drops steps of no length. No
// closing side is added, so a loop has to repeat its first point to come out closed.
std::vector<Segment> segmentsOf(const std::vector<Drawn>& drawn)
{
    std::vector<Segment> out;
    for (const Drawn& d : drawn)
        for (std::size_t i = 1; i < d.points.size(); ++i)
            if (!d.points[i - 1].isEqualTo(d.points[i])) out.push_back({d.points[i - 1], d.points[i]});
    return out;
}

// Gives the handle in upper-case hexadecimal without leading zeros, the form of the fixture's
// keys: the value 551 becomes "227".
std::string handleOf(const WzDbEntity* p)
{
    char text[32];
    // The cast makes the argument match %llX on every platform; 16 digits at most and the
    // terminator fit in the buffer.
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(p->objectId().handleRef().value()));
    return text;
}

std::vector<Drawn> drawnInWireframe(WzDbEntity* p, WzDbDatabase* pDb)
{
    RecordingModelerWorldDraw wd;
    wd.ctx.pDb = pDb;
    // A false from worldDraw asks for the viewport pass as well. What the first pass recorded is
    // kept and the second is appended, so the caller sees both.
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
        // One engine reads all the drawings in turn. The entity pointers are local to the loop
        // body, so they are released before the next read.
        engine.read(drawing);
        const std::vector<WzDbEntityPtr> entities = engine.modelerEntities();
        ASSERT_FALSE(entities.empty());
        for (const WzDbEntityPtr& p : entities)
        {
            // The key takes the twin's name and not that of the drawing opened: handle 227 of
            // 2000/TS1.dwg is looked up as "2000/TS1.dxf 227". This rests on both twins using the
            // same handles.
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
            // The tolerance grows with the body, a millionth of the diagonal of its mesh: a
            // diagonal of 50 allows 5e-5.
            const double tol = 1e-6 * box.minPoint().distanceTo(box.maxPoint());
            const std::vector<Segment> drawn = segmentsOf(drawnInWireframe(p.get(), engine.db()));
            ASSERT_FALSE(drawn.empty());
            // The two directions find different errors: this one an edge that was not drawn, the
            // next one a drawn line where the mesh has no edge.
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
                // A box is symmetric about its centroid, so the middle of its extents is the
                // centroid however the box is turned.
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
            // The sign counts here: a normal along -Z would fail.
            EXPECT_TRUE(plane.normal().isEqualTo(WzGeVector3d::kZAxis));
            double perimeter = 0.0;
            ASSERT_EQ(impl.edgesLength(perimeter), eOk);
            EXPECT_NEAR(perimeter, 11.993, 5e-4);
            // The area inside the loop the region draws, face by face.
            const std::vector<Drawn> drawn = drawnInWireframe(p.get(), engine.db());
            double twiceArea = 0.0;
            // Shoelace sum over x and y, which suffices because the region's normal is Z. The
            // order of the segments does not matter, only that they run the same way round. A unit
            // square gives 0 + 1 + 1 + 0 = 2, so an area of 1; the fabs below accepts either turn.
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
            // The order of the points matters: a line counts only when it starts on the base and
            // ends at the apex.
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
        // The generators must be exactly four, while the circles have only a lower bound, so a
        // base recorded as several arcs passes too.
        EXPECT_EQ(generators, 4);
        EXPECT_GE(circles, 1);
    }
    // The cone's engine went out of scope with the block above, so only one engine is alive at a
    // time.
    ModelerEngine engine("2007/ATMOS-DC22S.dwg");
    const std::vector<WzDbEntityPtr> entities = engine.modelerEntities();
    EXPECT_EQ(entities.size(), 58u);
    int drawing = 0;
    // Adds one for each entity that drew something; a total equal to the number of entities means
    // that none stayed empty.
    for (const WzDbEntityPtr& p : entities) drawing += !drawnInWireframe(p.get(), engine.db()).empty();
    EXPECT_EQ(drawing, 58);
}
namespace
{
// The triangles of the shells drawn, their corners merged by position
// across the shells (each face is a shell of its own).
struct MergedMesh
{
    // The position of a point in this list is its identity for triangles and openEdges.
    std::vector<WzGePoint3d> points;
    // Indices into points, kept in the turn the shell gave them; openEdges and signedVolume depend
    // on that turn.
    std::vector<std::array<std::size_t, 3>> triangles;
    // Counts each shell met, even one that yields no triangle.
    std::size_t shells = 0;

    explicit MergedMesh(const std::vector<Drawn>& drawn, double tol)
    {
        for (const Drawn& d : drawn)
        {
            if (d.kind != "shell") continue;
            ++shells;
            // Translates the shell's own vertex numbers into indices of the merged points.
            std::vector<std::size_t> index;
            for (const WzGePoint3d& p : d.points) index.push_back(merged(p, tol));
            // The face list holds a count followed by that many vertex numbers: in {3,0,1,2,
            // 3,0,2,3} the faces begin at 0 and 4. The step at the end uses the count whether or
            // not the face was taken, so faces that are not triangles are passed over without
            // losing the place.
            for (std::size_t i = 0; i < d.faces.size();)
            {
                const std::int32_t n = std::abs(d.faces[i]);
                // The bound keeps a list cut short from being read past its end.
                if (n == 3 && i + 3 < d.faces.size())
                    triangles.push_back({index.at(std::size_t(d.faces[i + 1])), index.at(std::size_t(d.faces[i + 2])),
                                         index.at(std::size_t(d.faces[i + 3]))});
                i += std::size_t(n) + 1;
            }
        }
    }
    // Returns the first point within tol, or appends p. With tol 1e-7, x = 1 and x = 1.00000005
    // share an index. Without this, neighbouring faces would have no corner in common and each of
    // their borders would look open. The search is linear in the points kept so far.
    std::size_t merged(const WzGePoint3d& p, double tol)
    {
        for (std::size_t k = 0; k < points.size(); ++k)
            if (points[k].distanceTo(p) <= tol) return k;
        points.push_back(p);
        return points.size() - 1;
    }
    // Directed edges without their reverse (none in a closed, consistently
    // turned mesh); degenerate triangles pass.
    std::size_t openEdges() const
    {
        std::map<std::pair<std::size_t, std::size_t>, int> directed;
        for (const auto& t : triangles)
        {
            if (t[0] == t[1] || t[1] == t[2] || t[2] == t[0]) continue;
            for (int k = 0; k < 3; ++k) ++directed[{t[k], t[(k + 1) % 3]}];
        }
        std::size_t open = 0;
        // An edge is open when its reverse is absent or occurs a different number of times. A lone
        // triangle 0,1,2 has three open edges; adding 0,2,1 closes them all.
        for (const auto& [edge, n] : directed)
        {
            const auto back = directed.find({edge.second, edge.first});
            open += back == directed.end() || back->second != n;
        }
        return open;
    }
    double signedVolume() const
    {
        // Sums the signed tetrahedra between the origin and each triangle; on a closed mesh the
        // parts outside the body cancel. With corners at the origin and at 1 on each axis, only
        // the slanted face contributes, giving 1/6. Faces turned inward make the result negative.
        double v = 0.0;
        for (const auto& t : triangles)
        {
            const WzGeVector3d a = points[t[0]] - WzGePoint3d::kOrigin, b = points[t[1]] - WzGePoint3d::kOrigin,
                               c = points[t[2]] - WzGePoint3d::kOrigin;
            v += a.dotProduct(b.crossProduct(c)) / 6.0;
        }
        return v;
    }
    double area() const
    {
        // Half the length of the cross product for each triangle, so unlike the volume it does not
        // depend on the turn.
        double s = 0.0;
        for (const auto& t : triangles)
            s += (points[t[1]] - points[t[0]]).crossProduct(points[t[2]] - points[t[0]]).length() / 2.0;
        return s;
    }
};

std::vector<Drawn> drawnShaded(WzDbEntity* p, WzDbDatabase* pDb, std::int32_t regen)
{
    RecordingModelerWorldDraw wd;
    wd.ctx.pDb = pDb;
    wd.regen = WzGiRegenType(regen);
    // The result is not looked at and no viewport pass follows: the shells have to come from
    // worldDraw alone.
    p->worldDraw(&wd);
    return wd.geometry_.drawn;
}
} // namespace

TEST(ModelerEntityDrawingsTest, ShadedRegenerationDrawsClosedMeshesOfTheBodies)
{
    struct Case
    {
        const char* drawing;
        double solidVolume;  // 0: none expected
        // Relative to solidVolume: for the cone, 2e-2 of about 392.7 allows a difference of about
        // 7.85.
        double volumeTolerance;
        double regionArea;   // 0: none expected
    };
    constexpr double kPi = 3.141592653589793;
    const Case cases[] = {
        {"2000/TS1.dxf", 5.40529, 1e-4, 8.98957},
        {"2018/TS1.dxf", 5.40529, 1e-4, 8.98957},
        {"2000/TS1.dwg", 5.40529, 1e-4, 8.98957},
        // Radius 5, height 15: the inscribed facets lose a little.
        {"2000/Cone.dwg", kPi * 25.0 * 15.0 / 3.0, 2e-2, 0.0},
    };
    for (const Case& c : cases)
        for (const std::int32_t regen : {3, 4})
        {
            SCOPED_TRACE(std::string(c.drawing) + " regen " + std::to_string(regen));
            ModelerEngine engine(c.drawing);
            int solids = 0, regions = 0;
            for (const WzDbEntityPtr& p : engine.modelerEntities())
            {
                const std::vector<Drawn> drawn = drawnShaded(p.get(), engine.db(), regen);
                const MergedMesh mesh(drawn, 1e-7);
                ASSERT_GT(mesh.shells, 0u);
                if (dynamic_cast<WzDb3dSolid*>(p.get()))
                {
                    ++solids;
                    EXPECT_EQ(mesh.openEdges(), 0u);
                    // The ratio checks the turn of the faces too: a mesh turned inside out would
                    // give about -1.
                    EXPECT_NEAR(mesh.signedVolume() / c.solidVolume, 1.0, c.volumeTolerance);
                }
                else if (dynamic_cast<WzDbRegion*>(p.get()))
                {
                    ++regions;
                    EXPECT_NEAR(mesh.area() / c.regionArea, 1.0, 1e-4);
                }
            }
            // A size of 0 means that this kind must be absent. The counts also keep a drawing that
            // yields no entities from passing unnoticed.
            EXPECT_EQ(solids, c.solidVolume > 0.0 ? 1 : 0);
            EXPECT_EQ(regions, c.regionArea > 0.0 ? 1 : 0);
        }
}

TEST(ModelerEntityDrawingsTest, TheConeSeenFromTheSideShowsItsTwoOutlines)
{
    ModelerEngine engine("2000/Cone.dwg");
    const std::vector<WzDbEntityPtr> entities = engine.modelerEntities();
    ASSERT_EQ(entities.size(), 1u);
    const WzGePoint3d apex(10, 10, 15);
    // Seen along x the outlines run from the apex to (10, 10 -+ 5, 0).
    RecordingModelerViewportDraw vd;
    vd.ctx.pDb = engine.db();
    vd.ctx.silhouettes = 0x2;
    vd.view.direction = WzGeVector3d(1, 0, 0);
    vd.view.up = WzGeVector3d(0, 0, 1);
    entities[0]->viewportDraw(&vd);
    double length[2] = {0.0, 0.0};
    std::size_t lines = 0;
    for (const Drawn& d : vd.geometry_.drawn)
    {
        if (d.kind != "polyline") continue;
        ++lines;
        ASSERT_EQ(d.points.size(), 2u);
        // The axis is at y = 10, so the two y values are compared with 20: apex and near foot give
        // 10 + 5 = 15, side 0; apex and far foot give 25, side 1.
        const int side = d.points[0].y + d.points[1].y < 20.0 ? 0 : 1;
        const WzGePoint3d foot(10, side == 0 ? 5 : 15, 0);
        for (const WzGePoint3d& q : d.points)
        {
            const WzGeVector3d along = (foot - apex).normal();
            // Takes away the part along the outline; what is left is the distance of q from the
            // infinite line. How far the pieces reach is checked by the summed lengths.
            const WzGeVector3d off = (q - apex) - along * (q - apex).dotProduct(along);
            EXPECT_LT(off.length(), 1e-6);
        }
        // Lengths are added up, so the number of pieces a side is drawn in does not matter.
        length[side] += d.points[0].distanceTo(d.points[1]);
    }
    ASSERT_GT(lines, 0u);
    // Each side is drawn from both of its triangles.
    const double generator = std::sqrt(25.0 + 225.0);
    EXPECT_NEAR(length[0], 2 * generator, 1e-6);
    EXPECT_NEAR(length[1], 2 * generator, 1e-6);
    // Along the axis: none.
    RecordingModelerViewportDraw top;
    top.ctx.pDb = engine.db();
    top.ctx.silhouettes = 0x2;
    entities[0]->viewportDraw(&top);
    EXPECT_EQ(top.geometry_.count("polyline"), 0u);
}
} // namespace modeler_draw_test
