#pragma once
// A boundary loop of a hatch and its edges, as values: the hatch keeps them,
// its per-scale data too, and callers hand them in and get them back.

#include <cstdint>
#include <vector>

#include "runtime/values/WzDbObjectId.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGeVector2d.h"
#include "runtime/objects/WzArray.h"

class WzGeMatrix2d;

// One edge of a hatch boundary loop.
struct WzDbHatchEdge
{
    enum Type : std::int16_t
    {
        kLine = 1,
        kCircularArc = 2,
        kEllipticalArc = 3,
        kSpline = 4,
    };
    std::int16_t m_type = kLine;
    // Line: start and end. Arcs: the centre (m_start); an elliptical arc's
    // major axis (m_majorAxis, from the centre to its end).
    WzGePoint2d m_start;
    WzGePoint2d m_end;
    WzGeVector2d m_majorAxis;
    // A circular arc's radius, an elliptical arc's minor-to-major ratio.
    double m_radius = 0.0;
    // Angles of a circular arc, parameters of an elliptical arc.
    double m_startAngle = 0.0;
    double m_endAngle = 0.0;
    bool m_ccw = true;
    // Spline.
    std::int32_t m_degree = 3;
    bool m_rational = false;
    bool m_periodic = false;
    WzArray<double> m_knots;
    WzArray<WzGePoint2d> m_controlPoints;
    WzArray<double> m_weights;
    WzArray<WzGePoint2d> m_fitPoints;
    WzGeVector2d m_startTangent;
    WzGeVector2d m_endTangent;

    // The same points run the other way (a clockwise arc becomes a
    // counter-clockwise one and the other way round).
    void reverse();
};

// One boundary loop of a hatch: a polyline (loop flag 2) or a list of edges,
// and the objects it was made from.
struct WzDbHatchLoop
{
    static constexpr std::int32_t kPolyline = 2;
    // Loop flags.
    static constexpr std::int32_t kExternal = 1;
    static constexpr std::int32_t kDerived = 4;       // the hatch files its pixel size
    static constexpr std::int32_t kTextbox = 8;
    static constexpr std::int32_t kOutermost = 16;
    static constexpr std::int32_t kNotClosed = 32;
    static constexpr std::int32_t kTextIsland = 0x80;
    static constexpr std::int32_t kExcluded = 0x100;
    static constexpr std::int32_t kAnnotative = 0x200;

    std::int32_t m_loopType = 0;
    // Whether the loop holds a polyline or an edge list at all.
    bool m_hasGeometry = false;
    bool m_hasBulges = false;
    bool m_closed = false;
    WzArray<WzGePoint2d> m_vertices;
    WzArray<double> m_bulges;
    std::vector<WzDbHatchEdge> m_edges;
    WzArray<WzDbObjectId> m_sourceIds;

    bool isPolyline() const { return (m_loopType & kPolyline) != 0; }
    // Whether anything would draw: a polyline, or an edge list with edges.
    bool carriesGeometry() const { return m_hasGeometry && (isPolyline() || !m_edges.empty()); }

    // Widens the box (min x, min y, max x, max y) by the polyline vertices
    // or the edges' end points (edges without a curve add nothing).
    void extendBox(double box[4]) const;
    // The point tolerance of the loop's chain: 1e-6, or 1e-6 times width
    // plus height of its box when that exceeds 1.
    double chainTolerance() const;
    // Orders and orients the edges into one closed chain (a polyline must
    // be closed); WzError 5 when that cannot be done (the edges may be
    // partly reordered then).
    void closeChain();
    // The edge list: WzError 5 for a polyline loop; a loop without geometry
    // gets an empty list.
    std::vector<WzDbHatchEdge>& edgeList();
    // By a matrix of the hatch plane. A similarity moves the loop as it is.
    // Any other matrix turns a bulged polyline into edges (line segments and
    // circular arcs, kPolyline cleared) unless keepPolylines asks to keep it
    // a polyline (its vertices moved, its bulges kept), and circular arcs into
    // the elliptical arcs they become.
    void transformBy(const WzGeMatrix2d& xform, bool keepPolylines);
};

// The edges ordered into one connected chain (a copy; edges met end first
// are reversed): from the first edge on, the nearest free start or end
// point within the tolerance of the current point (measured |dx| + |dy|,
// up to twice the tolerance) is taken. False, with the chain made so far,
// when no point is that near or an edge has no ends.
bool chainLoopEdges(const std::vector<WzDbHatchEdge>& edges, double tolerance, std::vector<WzDbHatchEdge>& chain);

// The circular arc edge from `from` to `to` with the bulge (the tangent of a
// quarter of the included angle; negative runs clockwise); a line edge for
// a chord of no length.
WzDbHatchEdge wzHatchBulgeEdge(const WzGePoint2d& from, const WzGePoint2d& to, double bulge);
// The elliptical arc edge of the points centre + a cos t + b sin t, t from
// start to end, for any two conjugate semi-diameters a and b: its principal
// axes, the parameters shifted to them (the start in [0, 2 pi)), and
// clockwise when b turns clockwise from a.
WzDbHatchEdge wzHatchEllipseEdge(const WzGePoint2d& centre, const WzGeVector2d& a, const WzGeVector2d& b, double start,
                                 double end);
