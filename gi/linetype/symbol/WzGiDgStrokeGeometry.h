#pragma once
// The geometry of wide strokes and offset components: directions across
// and at the vertices of a polyline, offsets of polylines and arcs, the
// clean-up and extension of a stroke's centre line, and the outline of a
// wide stroke with its end caps. Points are in the plane of the given
// normal; "left" is the travel direction turned by +90 degrees about it.

#include <cstdint>

#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/objects/WzArray.h"
#include "runtime/objects/WzRxObject.h"

class WzGeCurve3d;
class WzGePolyline3d;
class WzGiConveyorGeometry;
class WzGiSubEntityTraits;
struct WzGiDgLinetypeStroke;

class WzGiDgStrokeGeometry
{
public:
    // The unit vector across p0 -> p1 on its left.
    static WzGeVector3d perpendicularDir(const WzGePoint3d& p0, const WzGePoint3d& p1, const WzGeVector3d& normal);
    // How far and where a vertex between two segments moves for an offset
    // of 1; the zero vector beyond the mitre limit of 20.
    static WzGeVector3d mitreDir(const WzGeVector3d& prevPerp, const WzGeVector3d& nextPerp,
                                 const WzGeVector3d& normal, const WzGeVector3d& prevSegment);
    // The unit bisector of two directions; false when both are zero.
    // Opposite directions give the perpendicular of a in the normal's plane.
    static bool bisectorDir(WzGeVector3d& out, const WzGeVector3d& a, const WzGeVector3d& b,
                            const WzGeVector3d& normal);
    // The bisector at the polyline vertex that starts the segment holding t.
    static bool polylineVertexDir(const WzGePolyline3d& polyline, WzGeVector3d& out, double t,
                                  const WzGeVector3d& normal);
    static WzGeVector3d scaledTo(const WzGeVector3d& v, double length);
    // The curve's point and first derivative at t; the derivative is zero
    // where the curve has no direction (a polyline ending in vertices closer
    // than its tolerance refuses one).
    static WzGeVector3d derivativeAt(const WzGeCurve3d& curve, double t, WzGePoint3d& point);
    // Every vertex moved sideways by distance (mitred at the corners).
    static void offsetPolyline(const WzArray<WzGePoint3d>& vertices, WzArray<WzGePoint3d>& out,
                               const WzGeVector3d& normal, double distance);
    // An offset copy of a circular or elliptical arc; false (and no curve)
    // when a radius would not stay above 0 or the curve is no arc.
    static bool offsetArc(const WzGeCurve3d& arc, WzSharedPtr<WzGeCurve3d>& out, const WzGeVector3d& normal,
                          double distance);
    static void removeDuplicatePoints(WzArray<WzGePoint3d>& points, WzArray<double>& params);
    // Parameters rescaled to the chord length from the first.
    static void reparameterizeByChord(const WzArray<WzGePoint3d>& points, WzArray<double>& params);

    // The outline of a wide stroke: the right side, the end cap, the left
    // side back, the start cap. Half widths are given (already scaled).
    struct OutlineInput
    {
        const WzGiDgLinetypeStroke* pStroke = nullptr;
        double startHalfWidth = 0.0;
        double endHalfWidth = 0.0;
        // The modifiers decide the width profile (no widening rule).
        bool bModifierWidths = false;
        WzGeVector3d normal{0.0, 0.0, 1.0};
        // For cap mode 30.
        double deviation = 0.0;
        // Parameters are not rescaled on a polyline (they are lengths).
        bool bCurveIsPolyline = false;
    };
    static void wideStrokeOutline(WzArray<WzGePoint3d>& points, WzArray<double>& params, const OutlineInput& in);
    // Appends the cap at point P towards (end) or from (start) N.
    static void addStrokeCap(WzArray<WzGePoint3d>& outline, const OutlineInput& in, const WzGePoint3d& p,
                             const WzGePoint3d& n, double halfWidth, const WzGeVector3d& perp, bool bRight,
                             bool bLeft, bool bAtEnd);
    // The outline (filled) or line of a stroke over several segments of a
    // polyline, sent as one primitive per segment with its own selection
    // marker (base + segment index): each segment keeps the points between
    // the bisector planes at its inner vertices that lie no farther from it
    // than from any other segment (a path turning back brings the points of
    // another segment into its slab). Segments first..last.
    struct PiecesOutput
    {
        WzGiConveyorGeometry* pDestination = nullptr;
        WzGiSubEntityTraits* pTraits = nullptr;
        std::int64_t baseMarker = 0;
        const WzGeVector3d* pNormal = nullptr;
        const WzGeVector3d* pExtrusion = nullptr;
    };
    static void emitPieces(const PiecesOutput& out, const WzArray<WzGePoint3d>& points, const WzGePolyline3d& polyline,
                           std::int64_t first, std::int64_t last, bool bFilled);
    // The number of points a round cap mode samples (0: not round).
    static std::uint32_t roundCapPoints(std::int32_t capMode, double halfWidth, double deviation);
};
