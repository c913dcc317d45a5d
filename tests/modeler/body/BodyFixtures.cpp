/*
 * Puts three small models together as SAT text, record by record. Records refer to one another by
 * position, counted from 0 at the body, so they must be appended in just the order in which their
 * numbers were given out. sheetSat() works the numbers out from the counts of faces, edges and
 * vertices and serves both the box and the region; wireSat() lays out its few records with fixed
 * numbers. Nothing is kept between calls.
 */
#include "modeler/body/BodyFixtures.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace bodytest
{
namespace
{
using Point = std::array<double, 3>;

std::string num(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

std::string ref(int index) { return "$" + std::to_string(index); }

Point minus(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Point cross(const Point& a, const Point& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

const char* kHeader = "400 0 1 0\n12 Hand written 8 ACIS 4.0 0 \n1 9.9999999999999995e-07 1e-10\n";

// Faces given as vertex cycles (counter-clockwise about their outward
// normals) become a lump of one shell; edges are shared where two faces
// run along the same pair of vertices.
std::string sheetSat(const std::vector<Point>& points, const std::vector<std::vector<int>>& cycles,
                     const std::vector<Point>& normals, bool doubleSided)
{
    const int nf = int(cycles.size());
    std::vector<std::pair<int, int>> edges; // vertex pairs, low first
    std::map<std::pair<int, int>, int> edgeOf;
    // One use of an edge by a face; reversed when the cycle runs from the higher vertex number to
    // the lower, against the direction in which the edge is stored.
    struct Co
    {
        int face, edge;
        bool reversed;
    };
    std::vector<Co> coedges;
    for (int f = 0; f < nf; ++f)
        for (std::size_t i = 0; i < cycles[f].size(); ++i)
        {
            const int a = cycles[f][i], b = cycles[f][(i + 1) % cycles[f].size()];
            const std::pair<int, int> key(std::min(a, b), std::max(a, b));
            auto found = edgeOf.find(key);
            if (found == edgeOf.end())
            {
                found = edgeOf.emplace(key, int(edges.size())).first;
                edges.push_back(key);
            }
            coedges.push_back({f, found->second, a > b});
        }
    const int ne = int(edges.size()), nc = int(coedges.size()), nv = int(points.size());
    // Each group starts where the one before it ends; body, lump and shell take 0 to 2. For the
    // box: loops from 9, coedges from 15, edges from 39, vertices from 51, points from 59, planes
    // from 67, curves from 73.
    const int face0 = 3, loop0 = face0 + nf, co0 = loop0 + nf, edge0 = co0 + nc, vert0 = edge0 + ne,
              point0 = vert0 + nv, plane0 = point0 + nv, curve0 = plane0 + nf;
    std::string s = kHeader;
    s += "body $-1 $1 $-1 $-1 #\nlump $-1 $-1 $2 $0 #\n";
    s += "shell $-1 $-1 $-1 " + ref(face0) + " $-1 $1 #\n";
    for (int f = 0; f < nf; ++f)
        s += "face $-1 " + (f + 1 < nf ? ref(face0 + f + 1) : std::string("$-1")) + " " + ref(loop0 + f) +
             " $2 $-1 " + ref(plane0 + f) + (doubleSided ? " forward double out #\n" : " forward single #\n");
    std::vector<int> firstCo(nf, -1);
    for (int c = 0; c < nc; ++c)
        if (firstCo[coedges[c].face] < 0) firstCo[coedges[c].face] = c;
    for (int f = 0; f < nf; ++f) s += "loop $-1 $-1 " + ref(co0 + firstCo[f]) + " " + ref(face0 + f) + " #\n";
    for (int c = 0; c < nc; ++c)
    {
        const int f = coedges[c].face, first = firstCo[f], n = int(cycles[f].size());
        // The coedges of a face lie together from first on, so the ring closes within them: with
        // first 4 and n 4, coedge 7 has next 4 and prev 6. Adding n - 1 instead of subtracting 1
        // keeps the remainder from going negative.
        const int next = first + (c - first + 1) % n, prev = first + (c - first + n - 1) % n;
        int partner = -1;
        // The partner is the other coedge on the same edge, or -1 where one face uses it alone. An
        // edge may have two uses at most: with three the links would not lead back.
        for (int o = 0; o < nc; ++o)
            if (o != c && coedges[o].edge == coedges[c].edge) partner = o;
        s += "coedge $-1 " + ref(co0 + next) + " " + ref(co0 + prev) + " " +
             (partner < 0 ? std::string("$-1") : ref(co0 + partner)) + " " + ref(edge0 + coedges[c].edge) +
             (coedges[c].reversed ? " reversed " : " forward ") + ref(loop0 + f) + " $-1 #\n";
    }
    for (int e = 0; e < ne; ++e)
    {
        int co = 0;
        while (coedges[co].edge != e) ++co;
        s += "edge $-1 " + ref(vert0 + edges[e].first) + " " + ref(vert0 + edges[e].second) + " " + ref(co0 + co) +
             " " + ref(curve0 + e) + " forward #\n";
    }
    for (int v = 0; v < nv; ++v)
    {
        // Takes the first edge that touches the vertex. The search has no end test, so each point
        // must occur in some cycle.
        int e = 0;
        while (edges[e].first != v && edges[e].second != v) ++e;
        s += "vertex $-1 " + ref(edge0 + e) + " " + ref(point0 + v) + " #\n";
    }
    for (const Point& p : points) s += "point $-1 " + num(p[0]) + " " + num(p[1]) + " " + num(p[2]) + " #\n";
    for (int f = 0; f < nf; ++f)
    {
        const Point& o = points[cycles[f][0]];
        Point u = minus(points[cycles[f][1]], o);
        // The first side of the cycle gives the u direction, so its two vertices must differ;
        // equal ones would make the length 0 and the division meaningless.
        const double length = std::sqrt(dot(u, u));
        for (double& c : u) c /= length;
        const Point& n = normals[f];
        s += "plane-surface $-1 " + num(o[0]) + " " + num(o[1]) + " " + num(o[2]) + " " + num(n[0]) + " " +
             num(n[1]) + " " + num(n[2]) + " " + num(u[0]) + " " + num(u[1]) + " " + num(u[2]) +
             " forward_v I I I I #\n";
    }
    for (const auto& [a, b] : edges)
    {
        // The direction is the whole vector from start to end, not a unit vector, and runs from
        // the low to the high vertex like the edge, which is therefore always forward.
        const Point d = minus(points[b], points[a]);
        s += "straight-curve $-1 " + num(points[a][0]) + " " + num(points[a][1]) + " " + num(points[a][2]) + " " +
             num(d[0]) + " " + num(d[1]) + " " + num(d[2]) + " I I #\n";
    }
    return s + "End-of-ACIS-data\n";
}
} // namespace

std::string boxSat(double x, double y, double z, double dx, double dy, double dz)
{
    std::vector<Point> points;
    // Bits 0, 1 and 2 of v choose the far side in x, y and z: vertex 5 is (x + dx, y, z + dz).
    for (int v = 0; v < 8; ++v) points.push_back({x + (v & 1) * dx, y + ((v >> 1) & 1) * dy, z + ((v >> 2) & 1) * dz});
    std::vector<std::vector<int>> cycles;
    std::vector<Point> normals;
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side)
        {
            const int i = (axis + 1) % 3, j = (axis + 2) % 3;
            std::vector<int> cycle;
            for (const auto& [bi, bj] : {std::pair(0, 0), std::pair(1, 0), std::pair(1, 1), std::pair(0, 1)})
                cycle.push_back((side << axis) | (bi << i) | (bj << j));
            Point n{0, 0, 0};
            n[axis] = side ? 1.0 : -1.0;
            const Point turn = cross(minus(points[cycle[1]], points[cycle[0]]), minus(points[cycle[2]], points[cycle[1]]));
            // The corners must run counter-clockwise about the outward normal. Swapping the second
            // and fourth reverses the cycle and keeps its start: on the -x face 0 2 6 4 becomes 0
            // 4 6 2.
            if (dot(turn, n) < 0) std::swap(cycle[1], cycle[3]);
            cycles.push_back(cycle);
            normals.push_back(n);
        }
    return sheetSat(points, cycles, normals, false);
}

std::string regionSat(double x, double y, double z0, double dx, double dy)
{
    const std::vector<Point> points{{x, y, z0}, {x + dx, y, z0}, {x + dx, y + dy, z0}, {x, y + dy, z0}};
    return sheetSat(points, {{0, 1, 2, 3}}, {{0, 0, 1}}, true);
}

std::string wireSat()
{
    // body, wire, three coedges in a chain, three edges, four vertices,
    // four points, three curves.
    const std::vector<Point> p{{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {1, 2, 3}};
    std::string s = kHeader;
    // Record numbers: body 0, wire 1, coedges 2 to 4, edges 5 to 7, vertices 8 to 11, points 12 to
    // 15, curves 16 to 18.
    s += "body $-1 $-1 $1 $-1 #\nwire $-1 $-1 $2 $0 $-1 out #\n";
    s += "coedge $-1 $3 $-1 $-1 $5 forward $1 $-1 #\n";
    s += "coedge $-1 $4 $2 $-1 $6 forward $1 $-1 #\n";
    s += "coedge $-1 $-1 $3 $-1 $7 forward $1 $-1 #\n";
    for (int e = 0; e < 3; ++e)
        s += "edge $-1 " + ref(8 + e) + " " + ref(9 + e) + " " + ref(2 + e) + " " + ref(16 + e) + " forward #\n";
    // No edge starts at the fourth vertex, so it names the last edge, record 7, which ends there.
    for (int v = 0; v < 4; ++v) s += "vertex $-1 " + ref(5 + (v < 3 ? v : 2)) + " " + ref(12 + v) + " #\n";
    for (const Point& q : p) s += "point $-1 " + num(q[0]) + " " + num(q[1]) + " " + num(q[2]) + " #\n";
    for (int e = 0; e < 3; ++e)
    {
        const Point d = minus(p[e + 1], p[e]);
        s += "straight-curve $-1 " + num(p[e][0]) + " " + num(p[e][1]) + " " + num(p[e][2]) + " " + num(d[0]) + " " +
             num(d[1]) + " " + num(d[2]) + " I I #\n";
    }
    return s + "End-of-ACIS-data\n";
}
} // namespace bodytest
