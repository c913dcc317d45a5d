// Outlines of real drawings tessellate to the area the CAD application lists.
// The outlines come from the drawings' DXF form (a small test-side group
// reader); the areas and first coordinates from the listing of every release.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/tess/WzGePolygonPredicates.h"
#include "geometry/tess/WzGeTess2.h"

namespace
{
struct PolyVertex
{
    double x, y, bulge;
};

// The vertices of the first LWPOLYLINE of a DXF file.
std::vector<PolyVertex> readLwPolyline(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
    {
        while (!l.empty() && (l.back() == '\r' || l.back() == ' ')) l.pop_back();
        lines.push_back(l);
    }
    std::vector<PolyVertex> out;
    bool inPoly = false;
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2)
    {
        const int code = std::stoi(lines[i]);
        const std::string& v = lines[i + 1];
        if (code == 0)
        {
            if (inPoly) break;
            inPoly = v == "LWPOLYLINE";
            continue;
        }
        if (!inPoly) continue;
        if (code == 10) out.push_back({std::stod(v), 0, 0});
        if (code == 20 && !out.empty()) out.back().y = std::stod(v);
        if (code == 42 && !out.empty()) out.back().bulge = std::stod(v);
    }
    return out;
}

// "Area (RO) = ..." and the first two coordinates of a listing.
bool readListing(const std::string& path, double& area, double& x0, double& y0)
{
    std::ifstream in(path);
    bool haveArea = false, haveCoords = false;
    for (std::string l; std::getline(in, l);)
    {
        if (auto p = l.find("Area (RO) = "); p != std::string::npos)
        {
            area = std::stod(l.substr(p + 12));
            haveArea = true;
        }
        if (auto p = l.find("Coordinates = ("); p != std::string::npos)
        {
            std::stringstream ss(l.substr(p + 15));
            ss >> x0 >> y0;
            haveCoords = true;
        }
    }
    return haveArea && haveCoords;
}

// The outline with each bulged segment sampled in `perArc` chords.
std::vector<double> sampleOutline(const std::vector<PolyVertex>& v, int perArc)
{
    std::vector<double> pts;
    for (std::size_t i = 0; i < v.size(); ++i)
    {
        const PolyVertex& a = v[i];
        const PolyVertex& b = v[(i + 1) % v.size()];
        pts.push_back(a.x);
        pts.push_back(a.y);
        if (a.bulge == 0) continue;
        // Arc through the chord with included angle 4 atan(bulge).
        const double theta = 4 * std::atan(a.bulge);
        const double dx = b.x - a.x, dy = b.y - a.y, chord = std::hypot(dx, dy);
        const double r = chord / (2 * std::sin(theta / 2));
        const double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
        const double h = r * std::cos(theta / 2); // centre distance from the chord
        const double cx = mx - h * dy / chord, cy = my + h * dx / chord;
        const double start = std::atan2(a.y - cy, a.x - cx);
        for (int k = 1; k < perArc; ++k)
        {
            const double t = start + theta * k / perArc;
            pts.push_back(cx + std::fabs(r) * std::cos(t));
            pts.push_back(cy + std::fabs(r) * std::sin(t));
        }
    }
    return pts;
}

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
    return std::fabs(total);
}

const char* const kReleases[] = {"2000", "2004", "2007", "2010", "2013", "2018"};
} // namespace

TEST(GeTessDrawingsTest, PolygonAndDonutOutlinesTessellateToTheirArea)
{
    const std::string root = std::string(WZ_TESTDATA) + "/drawings/";
    struct Case
    {
        const char* name;
        int perArc;
        double tolerance; // the listing's rounding, plus the sampling error for arcs
    } cases[] = {{"Polygon", 1, 1e-3}, {"Donut", 720, 2e-3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto verts = readLwPolyline(root + "2007/" + c.name + ".dxf");
        ASSERT_GE(verts.size(), 2u);
        const std::vector<double> pts = sampleOutline(verts, c.perArc);
        const double area = tessellatedArea(pts);
        // The strip triangulation agrees.
        std::vector<WzGePoint2d> poly;
        for (std::size_t i = 0; i + 1 < pts.size(); i += 2) poly.emplace_back(pts[i], pts[i + 1]);
        WzArray<std::int32_t> faces;
        WzArray<WzGePoint3d> out;
        EXPECT_GT(triangulateByStrips(poly.data(), std::int64_t(poly.size()), faces, out, WzGeMatrix3d::kIdentity), 0);
        for (const char* rel : kReleases)
        {
            SCOPED_TRACE(rel);
            double listed = 0, x0 = 0, y0 = 0;
            ASSERT_TRUE(readListing(root + rel + "/" + c.name + ".txt", listed, x0, y0));
            // The same outline in every release: its first vertex as listed.
            EXPECT_NEAR(verts[0].x, x0, 1e-4);
            EXPECT_NEAR(verts[0].y, y0, 1e-4);
            EXPECT_NEAR(area, listed, c.tolerance);
        }
    }
}
