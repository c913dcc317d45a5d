// A boundary loop moved by any matrix of the hatch plane: under a matrix
// that is no similarity a circle is no longer a circle, so bulged polylines
// become edges and circular arcs become elliptical arcs.

#include <cmath>
#include <numbers>
#include <utility>

#include "database/hatch/WzDbHatchBoundaryFiling.h"
#include "database/hatch/WzDbHatchLoop.h"
#include "geometry/base/WzGeMatrix2d.h"
#include "runtime/errors/WzError.h"

namespace
{
constexpr double kLoopTwoPi = 2.0 * std::numbers::pi;
// A bulge below this in magnitude is a straight segment.
constexpr double kStraightBulge = 1e-10;

// Both angles moved by whole turns so that the first lies in [0, 2 pi).
void reduceAngles(double& start, double& end)
{
    if (!std::isfinite(start) || !std::isfinite(end)) return;
    const double turns = std::floor(start / kLoopTwoPi);
    start -= turns * kLoopTwoPi;
    end -= turns * kLoopTwoPi;
}

WzDbHatchEdge lineEdge(const WzGePoint2d& from, const WzGePoint2d& to)
{
    WzDbHatchEdge e;
    e.m_type = WzDbHatchEdge::kLine;
    e.m_start = from;
    e.m_end = to;
    return e;
}

// The edges of a polyline loop: one per segment, the closing one too.
std::vector<WzDbHatchEdge> polylineEdges(const WzDbHatchLoop& loop)
{
    std::vector<WzDbHatchEdge> edges;
    const std::uint32_t n = loop.m_vertices.length();
    const std::uint32_t segments = loop.m_closed ? n : (n > 0 ? n - 1 : 0);
    for (std::uint32_t i = 0; i < segments; ++i)
    {
        const WzGePoint2d& from = loop.m_vertices[i];
        const WzGePoint2d& to = loop.m_vertices[(i + 1) % n];
        const double bulge = i < loop.m_bulges.length() ? loop.m_bulges[i] : 0.0;
        edges.push_back(std::fabs(bulge) < kStraightBulge || !std::isfinite(bulge) ? lineEdge(from, to)
                                                                                   : wzHatchBulgeEdge(from, to, bulge));
    }
    return edges;
}

// A circular arc as the equal elliptical arc (x axis as major axis).
void circleToEllipse(WzDbHatchEdge& e)
{
    e.m_type = WzDbHatchEdge::kEllipticalArc;
    e.m_majorAxis = WzGeVector2d(e.m_radius, 0.0);
    e.m_radius = 1.0;
}

// An elliptical arc by an affine matrix: the images of the two axes are
// conjugate diameters of the image.
void transformEllipse(WzDbHatchEdge& e, const WzGeMatrix2d& xform)
{
    const WzGeVector2d a = e.m_majorAxis;
    const double side = e.m_ccw ? e.m_radius : -e.m_radius;
    const WzGeVector2d b(-a.y * side, a.x * side);
    e = wzHatchEllipseEdge(xform.multiplyPoint(e.m_start), xform.multiplyVector(a), xform.multiplyVector(b),
                           e.m_startAngle, e.m_endAngle);
}

void transformPoints(WzArray<WzGePoint2d>& points, const WzGeMatrix2d& xform)
{
    for (std::uint32_t i = 0; i < points.length(); ++i) points[i] = xform.multiplyPoint(points[i]);
}
} // namespace

// The circular arc from `from` to `to` with the bulge (tan of a quarter of
// the included angle; negative runs clockwise). A clockwise arc counts its
// angles clockwise, as the files keep it.
WzDbHatchEdge wzHatchBulgeEdge(const WzGePoint2d& from, const WzGePoint2d& to, double bulge)
{
    const WzGeVector2d chord(to.x - from.x, to.y - from.y);
    const double d = std::hypot(chord.x, chord.y);
    if (!(d > 0.0)) return lineEdge(from, to);
    const WzGeVector2d left(-chord.y / d, chord.x / d);
    const double along = d * (1.0 - bulge * bulge) / (4.0 * bulge);
    const WzGePoint2d centre((from.x + to.x) / 2.0 + left.x * along, (from.y + to.y) / 2.0 + left.y * along);
    WzDbHatchEdge e;
    e.m_type = WzDbHatchEdge::kCircularArc;
    e.m_start = centre;
    e.m_radius = d * (1.0 + bulge * bulge) / (4.0 * std::fabs(bulge));
    e.m_ccw = bulge > 0.0;
    const double sign = e.m_ccw ? 1.0 : -1.0;
    double start = std::atan2(sign * (from.y - centre.y), from.x - centre.x);
    double end = std::atan2(sign * (to.y - centre.y), to.x - centre.x);
    if (start < 0.0) start += kLoopTwoPi;
    while (end <= start) end += kLoopTwoPi;
    e.m_startAngle = start;
    e.m_endAngle = end;
    return e;
}

WzDbHatchEdge wzHatchEllipseEdge(const WzGePoint2d& centre, const WzGeVector2d& a, const WzGeVector2d& b, double start,
                                 double end)
{
    // The turn t0 of the parameter that takes a to the longest diameter.
    const double t0 = 0.5 * std::atan2(2.0 * (a.x * b.x + a.y * b.y), (a.x * a.x + a.y * a.y) - (b.x * b.x + b.y * b.y));
    const double c = std::cos(t0), s = std::sin(t0);
    const WzGeVector2d major(a.x * c + b.x * s, a.y * c + b.y * s);
    const WzGeVector2d minor(-a.x * s + b.x * c, -a.y * s + b.y * c);
    const double majorLength = std::hypot(major.x, major.y);
    WzDbHatchEdge e;
    e.m_type = WzDbHatchEdge::kEllipticalArc;
    e.m_start = centre;
    e.m_majorAxis = major;
    e.m_radius = majorLength > 0.0 ? std::hypot(minor.x, minor.y) / majorLength : 0.0;
    e.m_ccw = major.x * minor.y - major.y * minor.x >= 0.0;
    e.m_startAngle = start - t0;
    e.m_endAngle = end - t0;
    reduceAngles(e.m_startAngle, e.m_endAngle);
    return e;
}

std::vector<WzDbHatchEdge>& WzDbHatchLoop::edgeList()
{
    if (isPolyline()) throw WzError(eInvalidInput);
    if (!m_hasGeometry)
    {
        m_edges.clear();
        m_hasGeometry = true;
    }
    return m_edges;
}

void WzDbHatchLoop::transformBy(const WzGeMatrix2d& xform, bool keepPolylines)
{
    if (xform.isUniScaledOrtho())
    {
        wzTransformHatchLoop(*this, xform);
        return;
    }
    if (isPolyline())
    {
        bool bulged = false;
        for (double b : m_bulges) bulged = bulged || std::fabs(b) >= kStraightBulge;
        if (!bulged || keepPolylines)
        {
            transformPoints(m_vertices, xform);
            return;
        }
        m_edges = polylineEdges(*this);
        m_vertices.setLogicalLength(0);
        m_bulges.setLogicalLength(0);
        m_hasBulges = false;
        m_closed = false;
        m_loopType &= ~kPolyline;
    }
    for (WzDbHatchEdge& e : m_edges)
    {
        switch (e.m_type)
        {
        case WzDbHatchEdge::kCircularArc:
            circleToEllipse(e);
            transformEllipse(e, xform);
            break;
        case WzDbHatchEdge::kEllipticalArc: transformEllipse(e, xform); break;
        default: wzTransformLineOrSplineEdge(e, xform); break;
        }
    }
}
