#pragma once
// The conveyor test sink with rays and raster images recorded too, and
// geometry helpers for checking clipped output against a prism.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "geometry/base/WzGePoint2d.h"
#include "graphics/conveyor/ConveyorTestSink.h"

class PrismSink : public RecordingSink
{
public:
    void rayProc(const WzGePoint3d& a, const WzGePoint3d& b) override
    {
        ConveyorCall call;
        call.op = "ray";
        call.points = {a, b};
        calls.push_back(std::move(call));
    }
    void rasterProc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v, const WzGiRasterImage*,
                    const WzGePoint2d* pBoundary, std::uint32_t n, bool, double, double, double) override
    {
        ConveyorCall call;
        call.op = "raster";
        call.points.push_back(origin);
        for (std::uint32_t i = 0; i < n; ++i) call.points.emplace_back(pBoundary[i].x, pBoundary[i].y, 0.0);
        call.vector1 = u;
        call.vector2 = v;
        calls.push_back(std::move(call));
    }
    std::size_t count(const char* op) const
    {
        std::size_t n = 0;
        for (const ConveyorCall& c : calls) n += c.op == op ? 1 : 0;
        return n;
    }
};

// Even-odd containment of a point in a closed polygon, or within tol of it.
inline bool prismTestInside(const std::vector<WzGePoint2d>& poly, double x, double y, double tol)
{
    bool inside = false;
    const std::size_t n = poly.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        const WzGePoint2d& a = poly[i];
        const WzGePoint2d& b = poly[(i + 1) % n];
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double len2 = ex * ex + ey * ey;
        double t = len2 > 0 ? ((x - a.x) * ex + (y - a.y) * ey) / len2 : 0.0;
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        if (std::hypot(a.x + t * ex - x, a.y + t * ey - y) <= tol) return true;
        if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * ex / ey) inside = !inside;
    }
    return inside;
}

inline double prismTestLength(const std::vector<WzGePoint3d>& p)
{
    double s = 0;
    for (std::size_t i = 1; i < p.size(); ++i) s += p[i].distanceTo(p[i - 1]);
    return s;
}

// Area of a planar polygon (length of the Newell normal / 2).
inline double prismTestArea(const std::vector<WzGePoint3d>& p)
{
    double nx = 0, ny = 0, nz = 0;
    for (std::size_t i = 0; i < p.size(); ++i)
    {
        const WzGePoint3d& a = p[i];
        const WzGePoint3d& b = p[(i + 1) % p.size()];
        nx += (a.y - b.y) * (a.z + b.z);
        ny += (a.z - b.z) * (a.x + b.x);
        nz += (a.x - b.x) * (a.y + b.y);
    }
    return std::sqrt(nx * nx + ny * ny + nz * nz) / 2;
}

// Area of a shell's faces, holes taken off.
inline double prismTestShellArea(const ConveyorCall& c)
{
    double s = 0;
    for (std::size_t i = 0; i < c.faces.size();)
    {
        const std::size_t m = std::size_t(std::abs(c.faces[i]));
        std::vector<WzGePoint3d> loop;
        for (std::size_t k = 1; k <= m; ++k) loop.push_back(c.points[std::size_t(c.faces[i + k])]);
        s += (c.faces[i] < 0 ? -1 : 1) * prismTestArea(loop);
        i += m + 1;
    }
    return s;
}

// The points a call draws: a shell's vertices its faces name, else all.
inline std::vector<WzGePoint3d> prismUsedPoints(const ConveyorCall& c)
{
    if (c.op != "shell") return c.points;
    std::vector<WzGePoint3d> used;
    for (std::size_t i = 0; i < c.faces.size();)
    {
        const std::size_t m = std::size_t(std::abs(c.faces[i]));
        for (std::size_t k = 1; k <= m && i + k < c.faces.size(); ++k)
        {
            const std::int32_t v = c.faces[i + k];
            if (v >= 0 && std::size_t(v) < c.points.size()) used.push_back(c.points[std::size_t(v)]);
        }
        i += m + 1;
    }
    return used;
}

// The convex polygon cut by the half-space n . p <= d.
inline std::vector<WzGePoint3d> prismTestCutHalfSpace(const std::vector<WzGePoint3d>& poly, const WzGeVector3d& n,
                                                      double d)
{
    std::vector<WzGePoint3d> out;
    for (std::size_t i = 0; i < poly.size(); ++i)
    {
        const WzGePoint3d& a = poly[i];
        const WzGePoint3d& b = poly[(i + 1) % poly.size()];
        const double da = n.x * a.x + n.y * a.y + n.z * a.z - d, db = n.x * b.x + n.y * b.y + n.z * b.z - d;
        if (da <= 0) out.push_back(a);
        if ((da < 0 && db > 0) || (da > 0 && db < 0)) out.push_back(a + (b - a) * (da / (da - db)));
    }
    return out;
}

// Area of a convex planar polygon within a convex prism outline (either
// orientation), between the Z planes that are set.
inline double prismTestAreaInConvexPrism(std::vector<WzGePoint3d> poly, std::vector<WzGePoint2d> convex,
                                         const double* pLower, const double* pUpper)
{
    double s = 0;
    for (std::size_t i = 0; i < convex.size(); ++i)
    {
        const WzGePoint2d& a = convex[i];
        const WzGePoint2d& b = convex[(i + 1) % convex.size()];
        s += a.x * b.y - b.x * a.y;
    }
    if (s < 0) std::reverse(convex.begin(), convex.end());
    for (std::size_t i = 0; i < convex.size() && !poly.empty(); ++i)
    {
        const WzGePoint2d& a = convex[i];
        const WzGePoint2d& b = convex[(i + 1) % convex.size()];
        // Inside is to the left of a -> b.
        const WzGeVector3d n(b.y - a.y, a.x - b.x, 0.0);
        poly = prismTestCutHalfSpace(poly, n, n.x * a.x + n.y * a.y);
    }
    if (pUpper && !poly.empty()) poly = prismTestCutHalfSpace(poly, WzGeVector3d(0, 0, 1), *pUpper);
    if (pLower && !poly.empty()) poly = prismTestCutHalfSpace(poly, WzGeVector3d(0, 0, -1), -*pLower);
    return poly.size() < 3 ? 0.0 : prismTestArea(poly);
}
