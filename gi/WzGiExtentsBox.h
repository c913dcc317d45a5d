#pragma once
// Boxes of what is drawn, shared by the extents measurers: a non-finite
// point never enters a box, and curves contribute the box of the exact curve.

#include <cmath>
#include <cstdint>

#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"

inline bool wzGiIsFinite(const WzGePoint3d& p) noexcept
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

inline bool wzGiIsFinite(const WzGeVector3d& v) noexcept
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

inline void wzGiAddPoint(WzGeExtents3d& box, const WzGePoint3d& p) noexcept
{
    if (wzGiIsFinite(p)) box.addPoint(p);
}

// Where a builder's ranges start: a run of points lying wholly beyond it on
// an axis is measured as reaching back to it there.
constexpr double kWzGiBoxBuilderStart = 1e20;

// Ranges per axis kept in registers while many points are added.
struct WzGiBoxBuilder
{
    double lo[3] = {kWzGiBoxBuilderStart, kWzGiBoxBuilderStart, kWzGiBoxBuilderStart};
    double hi[3] = {-kWzGiBoxBuilderStart, -kWzGiBoxBuilderStart, -kWzGiBoxBuilderStart};
    void add(const WzGePoint3d& p) noexcept
    {
        if (!wzGiIsFinite(p)) return;
        lo[0] = p.x < lo[0] ? p.x : lo[0];
        hi[0] = p.x > hi[0] ? p.x : hi[0];
        lo[1] = p.y < lo[1] ? p.y : lo[1];
        hi[1] = p.y > hi[1] ? p.y : hi[1];
        lo[2] = p.z < lo[2] ? p.z : lo[2];
        hi[2] = p.z > hi[2] ? p.z : hi[2];
    }
    // Into the box (nothing when no point was added).
    void addTo(WzGeExtents3d& box) const noexcept
    {
        if (lo[0] > hi[0]) return;
        box.addPoint(WzGePoint3d(lo[0], lo[1], lo[2]));
        box.addPoint(WzGePoint3d(hi[0], hi[1], hi[2]));
    }
};

inline void wzGiAddPoints(WzGeExtents3d& box, std::uint32_t count, const WzGePoint3d* pPoints) noexcept
{
    if (!pPoints) return;
    WzGiBoxBuilder b;
    for (std::uint32_t i = 0; i < count; ++i) b.add(pPoints[i]);
    b.addTo(box);
}

// A valid box with a finite box added; an invalid one is left out.
inline void wzGiAddBox(WzGeExtents3d& box, const WzGeExtents3d& other) noexcept
{
    if (!other.isValidExtents() || !wzGiIsFinite(other.minPoint()) || !wzGiIsFinite(other.maxPoint())) return;
    box.addPoint(other.minPoint());
    box.addPoint(other.maxPoint());
}

// The box also covers itself moved by the vector (when both are usable).
inline void wzGiSweep(WzGeExtents3d& box, const WzGeVector3d* pSweep) noexcept
{
    if (pSweep && wzGiIsFinite(*pSweep) && box.isValidExtents()) box.addSweep(*pSweep);
}

// Along each axis a circle reaches r times the sine of the angle between the
// axis and its normal.
inline bool wzGiCircleBox(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                          WzGeExtents3d& box) noexcept
{
    const double len = normal.length();
    if (!wzGiIsFinite(center) || !std::isfinite(radius) || !std::isfinite(len) || len <= 0.0) return false;
    const double r = std::fabs(radius);
    const double n[3] = {normal.x / len, normal.y / len, normal.z / len};
    double reach[3];
    for (int i = 0; i < 3; ++i) reach[i] = r * std::sqrt(std::fmax(0.0, 1.0 - n[i] * n[i]));
    box.addPoint(WzGePoint3d(center.x - reach[0], center.y - reach[1], center.z - reach[2]));
    box.addPoint(WzGePoint3d(center.x + reach[0], center.y + reach[1], center.z + reach[2]));
    return true;
}

class WzGeCircArc3d;
class WzGeEllipArc3d;

// The arc from angle 0 along the start vector to the sweep (a negative one
// runs the other way round; a full turn or more is the circle), with the
// centre for a sector (arc type 1). False for unusable input.
bool wzGiArcBox(const WzGePoint3d& center, double radius, const WzGeVector3d& normal, const WzGeVector3d& startVector,
                double sweepAngle, std::int32_t arcType, WzGeExtents3d& box);
// The arc through three finite points into the scratch arc; false when they
// make none.
bool wzGiArcThrough(const WzGePoint3d& start, const WzGePoint3d& point, const WzGePoint3d& end, WzGeCircArc3d& arc);
// The elliptical arc's box, with its centre for a sector; false when unusable.
bool wzGiEllipseBox(const WzGeEllipArc3d& arc, std::int32_t arcType, WzGeExtents3d& box);

// The points of a raster image's boundary where its placement (origin, u, v
// per pixel) puts them: pixel centres at whole numbers, rows counted down
// from the top edge; no boundary, or two points, stand for the corners of a
// rectangle.
template <class AddPoint>
void wzGiForEachImageBoundaryPoint(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                                   double pixelWidth, double pixelHeight, const WzGePoint2d* pBoundary,
                                   std::uint32_t numBoundaryPoints, AddPoint add)
{
    auto at = [&](double x, double y) { add(origin + u * (x + 0.5) + v * (pixelHeight - 0.5 - y)); };
    if (!pBoundary) numBoundaryPoints = 0;
    if (numBoundaryPoints == 0 || numBoundaryPoints == 2)
    {
        const WzGePoint2d p = numBoundaryPoints ? pBoundary[0] : WzGePoint2d(-0.5, -0.5);
        const WzGePoint2d q = numBoundaryPoints ? pBoundary[1] : WzGePoint2d(pixelWidth - 0.5, pixelHeight - 0.5);
        at(p.x, p.y);
        at(q.x, q.y);
        at(p.x, q.y);
        at(q.x, p.y);
        return;
    }
    for (std::uint32_t i = 0; i < numBoundaryPoints; ++i) at(pBoundary[i].x, pBoundary[i].y);
}
