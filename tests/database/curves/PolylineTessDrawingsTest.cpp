// Outlines of real drawings tessellate to the area the CAD application lists:
// the lightweight polyline of each release's DWG, loaded through the host
// services, against the area and first coordinates of that release's listing.

#include "fileio/DwgLoadFixture.h"
#include "support/ListingSupport.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/tess/WzGePolygonPredicates.h"
#include "geometry/tess/WzGeTess2.h"
#include "database/curves/WzDbPolyline.h"
#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"

namespace polyline_tess_drawings
{
// The bulge belongs to the segment that starts at this vertex and runs to the next one, with the
// last segment running back to the first vertex.
struct PolyVertex
{
    double x, y, bulge;
};

// The vertices of the first lightweight polyline of a drawing's model space.
std::vector<PolyVertex> readLwPolyline(WzDbDatabase* pDb)
{
    // The result stays empty when a lookup fails or no polyline is found, so the caller checks the
    // vertex count.
    std::vector<PolyVertex> out;
    // The raw pointers below are borrowed from these smart pointers, which therefore stay in scope
    // until the vertices are copied out.
    WzDbObjectPtr pTableObject = pDb->blockTableId().open(WzDb::kForRead);
    auto* pTable = dynamic_cast<WzDbSymbolTable*>(pTableObject.get());
    if (!pTable) return out;
    WzDbObjectPtr pSpaceObject = pTable->getAt(WzString(u"*Model_Space")).open(WzDb::kForRead);
    auto* pSpace = dynamic_cast<WzDbBlockTableRecord*>(pSpaceObject.get());
    if (!pSpace) return out;
    for (WzDbObjectIteratorPtr it = pSpace->newIterator(); !it->done(); it->step())
    {
        WzDbObjectPtr pEntity = it->entity();
        const auto* pPoly = dynamic_cast<const WzDbPolyline*>(pEntity.get());
        if (!pPoly) continue;
        for (std::uint32_t i = 0; i < pPoly->numVerts(); ++i)
        {
            WzGePoint2d p;
            pPoly->getPointAt(i, p);
            out.push_back({p.x, p.y, pPoly->getBulgeAt(i)});
        }
        break;
    }
    return out;
}

// The listed area and the first two coordinates.
bool readListing(const std::string& path, double& area, double& x0, double& y0)
{
    const std::string listing = wztest::readListingFile(path);
    area = wztest::listedNumber(listing, "Area");
    std::string coords = wztest::listedValue(listing, "Coordinates");
    // Reading a number would stop at the opening parenthesis. For "(1.5 2.5)" it is removed, both
    // numbers are read, and what follows them is ignored.
    if (!coords.empty() && coords.front() == '(') coords.erase(0, 1);
    std::istringstream ss(coords);
    return bool(ss >> x0 >> y0) && std::isfinite(area);
}

// The outline with each bulged segment sampled in `perArc` chords.
std::vector<double> sampleOutline(const std::vector<PolyVertex>& v, int perArc)
{
    // The result is a flat list of x, y pairs. Each segment adds its start and its inner samples
    // but not its end, which the next segment adds, so no point is doubled and the closing edge is
    // implied. Two bulged segments at 720 chords give 1440 points.
    std::vector<double> pts;
    for (std::size_t i = 0; i < v.size(); ++i)
    {
        const PolyVertex& a = v[i];
        const PolyVertex& b = v[(i + 1) % v.size()];
        pts.push_back(a.x);
        pts.push_back(a.y);
        // A straight segment must leave here, because its included angle is 0 and the radius below
        // divides by the sine of half of it.
        if (a.bulge == 0) continue;
        // Arc through the chord with included angle 4 atan(bulge).
        const double theta = 4 * std::atan(a.bulge);
        const double dx = b.x - a.x, dy = b.y - a.y, chord = std::hypot(dx, dy);
        // The radius takes the sign of the bulge, which puts the centre on the correct side of the
        // chord. From (0,0) to (2,0) with bulge 1 the angle is pi, r = 1, h = 0 and the centre is
        // (1,0); the arc then runs through (1,-1).
        const double r = chord / (2 * std::sin(theta / 2));
        const double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
        const double h = r * std::cos(theta / 2); // centre distance from the chord
        const double cx = mx - h * dy / chord, cy = my + h * dx / chord;
        const double start = std::atan2(a.y - cy, a.x - cx);
        // With perArc 1 this loop adds nothing and the outline is just the vertices.
        for (int k = 1; k < perArc; ++k)
        {
            const double t = start + theta * k / perArc;
            // The start angle is already measured from the true centre, so the radius must be
            // positive here; a negative one would put the samples on the opposite side of the
            // circle.
            pts.push_back(cx + std::fabs(r) * std::cos(t));
            pts.push_back(cy + std::fabs(r) * std::sin(t));
        }
    }
    return pts;
}

// The contour's vertices are indices into the point list, and the pieces that tessellate returns
// are linked through next and looked up by index again.
double tessellatedArea(const std::vector<double>& pts)
{
    const int n = int(pts.size() / 2);
    WzGeTess2::OptimizedHolder holder(3 * n, 2 * n);
    auto* c = WzGeTess2::Contour::create(pts.data(), n, true, holder);
    for (int i = 0; i < n; ++i) c->addVertex(i, 0);
    double total = 0;
    for (const WzGeTess2::Contour* p = c->tessellate(); p; p = p->next)
    {
        const WzGeTess2::Vertex* v0 = p->head;
        // A piece's vertices form a ring, so the fan ends on coming back to v0. Four vertices give
        // the triangles v0 v1 v2 and v0 v2 v3, and fewer than three give none.
        if (!v0) continue;
        // Fan each convex piece into triangles, as the callers do.
        for (const WzGeTess2::Vertex* v = v0->next; v->next != v0; v = v->next)
        {
            double ax, ay, bx, by, cx, cy;
            p->pointAt(v0->index, ax, ay);
            p->pointAt(v->index, bx, by);
            p->pointAt(v->next->index, cx, cy);
            total += 0.5 * ((bx - ax) * (cy - ay) - (by - ay) * (cx - ax));
        }
    }
    // The sign is dropped only after summing, so a clockwise outline passes, while pieces of
    // opposite orientation would cancel and show up as a wrong area.
    return std::fabs(total);
}

const char* const kReleases[] = {"2000", "2004", "2007", "2010", "2013", "2018"};

TEST_F(DwgLoadFixture, PolygonAndDonutOutlinesOfEveryReleaseTessellateToTheirArea)
{
    const std::string root = std::string(WZ_TESTDATA) + "/drawings/";
    struct Case
    {
        // Chords lie inside their arc, so the sampled area comes out slightly small. For a half
        // circle in 720 chords the shortfall is about 3 parts in a million.
        const char* name;
        int perArc;
        double tolerance; // the listing's rounding, plus the sampling error for arcs
    } cases[] = {{"Polygon", 1, 1e-3}, {"Donut", 720, 2e-3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (const char* rel : kReleases)
        {
            SCOPED_TRACE(rel);
            WzDbDatabasePtr pDb = sharedRead(root + rel + "/" + c.name + ".dwg");
            ASSERT_TRUE(pDb);
            const auto verts = readLwPolyline(pDb.get());
            // Two vertices are enough, since two bulged segments already enclose an area.
            ASSERT_GE(verts.size(), 2u);
            const std::vector<double> pts = sampleOutline(verts, c.perArc);
            const double area = tessellatedArea(pts);
            // The strip triangulation agrees on the outline.
            std::vector<WzGePoint2d> poly;
            // The strips get the same sampled points, but only a positive result is asked of them;
            // the area compared below comes from tessellatedArea.
            for (std::size_t i = 0; i + 1 < pts.size(); i += 2) poly.emplace_back(pts[i], pts[i + 1]);
            WzArray<std::int32_t> faces;
            WzArray<WzGePoint3d> out;
            EXPECT_GT(triangulateByStrips(poly.data(), std::int64_t(poly.size()), faces, out, WzGeMatrix3d::kIdentity), 0);
            double listed = 0, x0 = 0, y0 = 0;
            ASSERT_TRUE(readListing(root + rel + "/" + c.name + ".txt", listed, x0, y0));
            // Matching the first vertex ties the listing to this polyline, so that two outlines of
            // equal area are not mistaken for each other.
            EXPECT_NEAR(verts[0].x, x0, 1e-4);
            EXPECT_NEAR(verts[0].y, y0, 1e-4);
            EXPECT_NEAR(area, listed, c.tolerance);
        }
    }
}
} // namespace polyline_tess_drawings
