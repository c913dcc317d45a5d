/*
 * Turns the centre line of a wide stroke into a closed outline, offsets polylines and arcs
 * sideways, and splits points that follow a polyline into one primitive per segment. The methods
 * are static and share no state; several rewrite the arrays passed to them. wideStrokeOutline
 * drives most of the helpers: it drops duplicate points, takes one perpendicular per segment,
 * joins neighbours with a mitre and lets addStrokeCap close both ends. The outline runs up the
 * right side and back down the left, and the caps rely on that order. emitPieces then needs the
 * polyline itself as well as the points, since it assigns each point by its distance from the
 * segments.
 */
#include "gi/linetype/symbol/WzGiDgStrokeGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "geometry/base/WzGeEntityKind.h"
#include "geometry/base/WzGeInterval.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/curves/WzGePolyline3d.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/conveyor/WzGiConveyorGeometry.h"
#include "gi/linetype/symbol/WzGiDgLinetypeStroke.h"
#include "runtime/errors/WzError.h"

namespace
{
// One absolute threshold for lengths, half widths, radii and parameter differences: whatever is
// not above it counts as zero here.
constexpr double kDgStrokeTol = 1e-10;
constexpr double kDgHalfPi = 1.5707963267948966;
constexpr double kDgPi = 3.14159265358979323846;
// A round cap sampled by the deviation stays within this many points.
constexpr std::uint32_t kDgMaxCapPoints = 256;

bool dgSamePoint(const WzGePoint3d& a, const WzGePoint3d& b)
{
    return a.isEqualTo(b);
}

// Returns the zero vector instead of dividing by a tiny length, so callers can test the result
// with isZeroLength.
WzGeVector3d dgUnitOrZero(const WzGeVector3d& v)
{
    const double l = v.length();
    return l > kDgStrokeTol ? v / l : WzGeVector3d();
}
}  // namespace

// Coincident points give no direction, so the result is then just some vector perpendicular to the
// normal. Callers that care about the side must pass distinct points.
WzGeVector3d WzGiDgStrokeGeometry::perpendicularDir(const WzGePoint3d& p0, const WzGePoint3d& p1,
                                                   const WzGeVector3d& normal)
{
    const WzGeVector3d d = p1 - p0;
    if (d.isZeroLength()) return normal.perpVector();
    WzGeVector3d v = d;
    // A quarter turn about the normal gives the left side: with normal (0,0,1), the segment (0,0)
    // to (5,0) gives (0,5), which becomes (0,1).
    v.rotateBy(kDgHalfPi, normal);
    v = dgUnitOrZero(v);
    // A segment running along the normal is not changed by turning about it, so it would come back
    // as its own perpendicular. A direction in the plane of the normal replaces it.
    if (v.dotProduct(normal) > 0.99) v = dgUnitOrZero(normal.perpVector().crossProduct(normal));
    return v;
}

// a and b are the unit perpendiculars of the segments before and after the vertex, and s is the
// segment before it. The result is a displacement per unit of offset and is usually longer than 1.
WzGeVector3d WzGiDgStrokeGeometry::mitreDir(const WzGeVector3d& a, const WzGeVector3d& b, const WzGeVector3d& n,
                                           const WzGeVector3d& s)
{
    WzGeVector3d m = a + b;
    // Opposite perpendiculars mean that the path turns straight back. The replacement then lies
    // along the path, so the sine below is 0 and the result is the zero vector.
    if (m.isZeroLength()) m = b.crossProduct(-n);
    m = dgUnitOrZero(m);
    if (s.isZeroLength()) return WzGeVector3d();
    // The sine of the angle between the incoming segment and the mitre. Dividing by it keeps both
    // offset sides at distance 1: a left turn of 90 degrees from (1,0) has m = (-0.707, 0.707) and
    // e = 0.707, which gives (-1, 1).
    const double e = dgUnitOrZero(s).crossProduct(m).length();
    // 1 / 0.05 is the mitre limit of 20. Past it the vertex is not moved at all, which avoids a
    // long spike at a sharp corner.
    if (e < 0.05) return WzGeVector3d();
    if (std::fabs(e) > kDgStrokeTol) m = m / e;
    return m;
}

// A zero direction on one side leaves the other one alone to decide, which covers path ends and
// duplicate vertices. On false, out is left untouched.
bool WzGiDgStrokeGeometry::bisectorDir(WzGeVector3d& out, const WzGeVector3d& a, const WzGeVector3d& b,
                                      const WzGeVector3d& normal)
{
    if (a.isZeroLength())
    {
        if (b.isZeroLength()) return false;
        out = dgUnitOrZero(b);
        return true;
    }
    const WzGeVector3d ua = dgUnitOrZero(a);
    if (b.isZeroLength())
    {
        out = ua;
        return true;
    }
    const WzGeVector3d sum = ua + dgUnitOrZero(b);
    if (sum.isZeroLength())
    {
        // The path turns straight back: the direction across it, in the
        // plane of the normal (the bisector of a full turn).
        WzGeVector3d across = ua;
        across.rotateBy(kDgHalfPi, normal.isZeroLength() ? WzGeVector3d(0, 0, 1) : normal);
        out = dgUnitOrZero(across);
        if (out.isZeroLength()) out = ua.perpVector();
        return true;
    }
    out = dgUnitOrZero(sum);
    return true;
}

// Walks the segment lengths up to t, then bisects the directions into and out of the vertex
// reached. The first and last vertex have one neighbour, so they take the direction of their
// single segment.
bool WzGiDgStrokeGeometry::polylineVertexDir(const WzGePolyline3d& polyline, WzGeVector3d& out, double t,
                                            const WzGeVector3d& normal)
{
    const int count = polyline.numFitPoints();
    if (count < 2) return false;
    // The vertex at t: the polyline's parameter is its length.
    double s = 0.0;
    int k = 0;
    for (int i = 1; i < count; ++i)
    {
        const double next = s + polyline.vertexAt(i - 1).distanceTo(polyline.vertexAt(i));
        // A t within the tolerance below a vertex counts as having reached it. With segment
        // lengths 3 and 4, t = 5 stops at vertex 1. Duplicate vertices add no length, so the last
        // of them is chosen.
        if (t < next - kDgStrokeTol) break;
        s = next;
        k = i;
    }
    if (k <= 0 || k >= count - 1) return bisectorDir(out, polyline.vertexAt(std::min(k + 1, count - 1)) -
                                                          polyline.vertexAt(std::max(k - 1, 0)),
                                                     WzGeVector3d(), normal);
    const WzGePoint3d p = polyline.vertexAt(k);
    return bisectorDir(out, p - polyline.vertexAt(k - 1), polyline.vertexAt(k + 1) - p, normal);
}

WzGeVector3d WzGiDgStrokeGeometry::derivativeAt(const WzGeCurve3d& curve, double t, WzGePoint3d& point)
{
    WzArray<WzGeVector3d> d;
    try
    {
        point = curve.evalPoint(t, 1, d);
    }
    catch (const WzError&)
    {
        // The point is still needed when the derivative is refused, so it is evaluated again
        // without one.
        point = curve.evalPoint(t);
        return WzGeVector3d();
    }
    return d.isEmpty() ? WzGeVector3d() : d[0];
}

// Keeps the direction of v and sets its length; a negative length reverses it. A v shorter than
// the tolerance gives the zero vector.
WzGeVector3d WzGiDgStrokeGeometry::scaledTo(const WzGeVector3d& v, double length)
{
    const double l = v.length();
    if (l < kDgStrokeTol) return WzGeVector3d();
    return v * (length / l);
}

// out gets exactly as many points as v, duplicates included, so indices still correspond. It must
// be a different array, because it is emptied before v is read. A positive x moves to the left:
// (0,0), (10,0), (10,10) with x = 1 becomes (0,1), (9,1), (9,10).
void WzGiDgStrokeGeometry::offsetPolyline(const WzArray<WzGePoint3d>& v, WzArray<WzGePoint3d>& out,
                                         const WzGeVector3d& n, double x)
{
    out.setLogicalLength(0);
    const std::uint32_t count = v.length();
    if (count == 0) return;
    out.setLogicalLength(count);
    // Prefilled so that input whose points all coincide returns unmoved points, as there is no
    // direction to offset along.
    for (std::uint32_t k = 0; k < count; ++k) out[k] = v[0];
    std::uint32_t i = 1;
    while (i < count && dgSamePoint(v[i], v[0])) ++i;
    if (i >= count) return;
    WzGeVector3d p = perpendicularDir(v[0], v[i], n);
    for (std::uint32_t k = 0; k < i; ++k) out[k] = v[0] + p * x;
    while (true)
    {
        std::uint32_t k = i + 1;
        while (k < count && dgSamePoint(v[k], v[i])) ++k;
        if (k >= count)
        {
            // The last vertex and its duplicates.
            for (std::uint32_t j = i; j < count; ++j) out[j] = v[i] + p * x;
            return;
        }
        const WzGeVector3d q = perpendicularDir(v[i], v[k], n);
        // i is the first vertex of its run of duplicates, so v[i - 1] belongs to the previous run
        // and the incoming segment has a length. The whole run is moved to the same place.
        const WzGePoint3d moved = v[i] + mitreDir(p, q, n, v[i] - v[i - 1]) * x;
        for (std::uint32_t j = i; j < k; ++j) out[j] = moved;
        p = q;
        i = k;
    }
}

// Copies the arc and changes its radius. Whether a positive x shrinks or grows it depends on the
// travel direction, so the side of the centre is tested at the start point.
bool WzGiDgStrokeGeometry::offsetArc(const WzGeCurve3d& arc, WzSharedPtr<WzGeCurve3d>& out,
                                    const WzGeVector3d& normal, double x)
{
    out.reset();
    WzGeInterval iv(1e-12);
    arc.getInterval(iv);
    WzArray<WzGeVector3d> d;
    const WzGePoint3d p = arc.evalPoint(iv.lowerBound(), 1, d);
    if (d.isEmpty()) return false;
    // The tangent crossed with the normal points to the right of travel. If the centre lies on the
    // other side, the left offset goes towards it: a counterclockwise arc of radius 5 with x = 2
    // gets radius 3, a clockwise one 7.
    const WzGeVector3d s = d[0].crossProduct(normal);
    if (arc.type() == kCircArc3d)
    {
        const auto& c = static_cast<const WzGeCircArc3d&>(arc);
        const double sign = s.dotProduct(c.center() - p) < 0.0 ? -1.0 : 1.0;
        const double r = c.radius() + x * sign;
        // An offset through or past the centre has no arc to draw.
        if (!(r > kDgStrokeTol)) return false;
        auto* pCopy = new WzGeCircArc3d(c);
        // The shared pointer takes ownership before the radius is set, so the copy is released
        // even if the setter throws.
        out = WzSharedPtr<WzGeCurve3d>(pCopy);
        pCopy->setRadius(r);
        return true;
    }
    if (arc.type() == kEllipArc3d)
    {
        const auto& e = static_cast<const WzGeEllipArc3d&>(arc);
        const double sign = s.dotProduct(e.center() - p) < 0.0 ? -1.0 : 1.0;
        // Both radii change by the same amount, so the result is again an ellipse. It matches the
        // true parallel curve at the axis ends and approximates it between them.
        const double a = e.majorRadius() + x * sign, b = e.minorRadius() + x * sign;
        if (!(a > kDgStrokeTol) || !(b > kDgStrokeTol)) return false;
        auto* pCopy = new WzGeEllipArc3d(e);
        out = WzSharedPtr<WzGeCurve3d>(pCopy);
        pCopy->setMajorRadius(a);
        pCopy->setMinorRadius(b);
        return true;
    }
    return false;
}

// Compacts both arrays in place. The first point of each run survives with its own parameter:
// points A, A, B with parameters 0, 1, 2 become A, B with 0, 2.
void WzGiDgStrokeGeometry::removeDuplicatePoints(WzArray<WzGePoint3d>& points, WzArray<double>& params)
{
    const std::uint32_t n = points.length();
    if (n < 2) return;
    std::uint32_t kept = 1;
    for (std::uint32_t i = 1; i < n; ++i)
    {
        // Compared with the last point kept, not with the previous input point, so a chain of tiny
        // steps cannot be dropped as a whole once it has moved far enough.
        if (dgSamePoint(points[i], points[kept - 1])) continue;
        points[kept] = points[i];
        if (i < params.length() && kept < params.length()) params[kept] = params[i];
        ++kept;
    }
    points.setLogicalLength(kept);
    if (params.length() > kept) params.setLogicalLength(kept);
}

// Parameters 2, 3, 4 over a chord length of 10 become 0, 5, 10.
void WzGiDgStrokeGeometry::reparameterizeByChord(const WzArray<WzGePoint3d>& points, WzArray<double>& params)
{
    const std::uint32_t n = std::min(points.length(), params.length());
    if (n < 2) return;
    double sum = 0.0;
    for (std::uint32_t i = 1; i < n; ++i) sum += points[i - 1].distanceTo(points[i]);
    const double diff = params[n - 1] - params[0];
    // When nothing is rescaled the parameters also keep their old start, so a caller must read
    // params[0] again rather than expect 0.
    if (std::fabs(sum - diff) <= kDgStrokeTol || std::fabs(diff) <= kDgStrokeTol) return;
    const double p0 = params[0];
    for (std::uint32_t i = 0; i < n; ++i) params[i] = sum / diff * (params[i] - p0);
}

std::uint32_t WzGiDgStrokeGeometry::roundCapPoints(std::int32_t capMode, double h, double deviation)
{
    switch (capMode)
    {
    case WzGiDgLinetypeStroke::kRound16: return 16;
    case WzGiDgLinetypeStroke::kRound8: return 8;
    case WzGiDgLinetypeStroke::kRound10: return 10;
    case WzGiDgLinetypeStroke::kRoundByDeviation:
    {
        const double r = std::fabs(h);
        if (!(deviation > 0.0) || !(r > deviation)) return 8;
        // The angle whose chord departs from the arc by the deviation. With r = 1 and deviation
        // 0.01 the step is 0.283, a half circle needs 12 steps, and 13 points are returned.
        const double step = 2.0 * std::acos(1.0 - deviation / r);
        const double n = std::ceil(kDgPi / step) + 1.0;
        // The negated comparison also catches an infinite or NaN count before it is converted to
        // an integer.
        return !(n < double(kDgMaxCapPoints)) ? kDgMaxCapPoints : std::max<std::uint32_t>(3, std::uint32_t(n));
    }
    default: return 0;
    }
}

// p and nextPoint are in travel order at both ends; the cap sits at p for the start and at
// nextPoint for the end. Points are added in the outline's direction, right to left at the end and
// left to right at the start. Any other order would make the outline cross itself.
void WzGiDgStrokeGeometry::addStrokeCap(WzArray<WzGePoint3d>& outline, const OutlineInput& in, const WzGePoint3d& p,
                                       const WzGePoint3d& nextPoint, double h, const WzGeVector3d& perp,
                                       bool bRight, bool bLeft, bool bAtEnd)
{
    const WzGeVector3d& normal = in.normal;
    WzGeVector3d d = nextPoint - p;
    if (d.isZeroLength())
        d = dgUnitOrZero(normal.crossProduct(perp));
    else
        d = dgUnitOrZero(d);
    const std::int32_t mode = in.pStroke ? in.pStroke->m_capMode : 0;
    if (mode == WzGiDgLinetypeStroke::kSquare)
    {
        if (!bAtEnd)
        {
            // The corners are pushed outwards by the half width. A side that is off puts its
            // corner on the centre line instead.
            outline.append(p - d * h + (bLeft ? perp * h : WzGeVector3d()));
            outline.append(p - d * h - (bRight ? perp * h : WzGeVector3d()));
        }
        else
        {
            outline.append(nextPoint + d * h - (bRight ? perp * h : WzGeVector3d()));
            outline.append(nextPoint + d * h + (bLeft ? perp * h : WzGeVector3d()));
        }
        return;
    }
    const std::uint32_t count = roundCapPoints(mode, h, in.deviation);
    // A mode that is neither square nor round adds nothing, so the two sides are joined by a
    // straight edge.
    if (count < 2) return;
    const WzGePoint3d centre = bAtEnd ? nextPoint : p;
    WzGeVector3d start;
    if (!bAtEnd)
        start = bLeft ? perp : -d;
    else
        start = bRight ? -perp : d;
    // A stroke with both sides gets a half circle, a one-sided one a quarter between the centre
    // line's extension and the side in use.
    const double sweep = (bLeft && bRight) ? kDgPi : kDgHalfPi;
    // The side where the arc starts, and the other one.
    const bool startSideOn = bAtEnd ? bRight : bLeft;
    const bool otherSideOn = bAtEnd ? bLeft : bRight;
    const WzGeVector3d axis = normal.isZeroLength() ? WzGeVector3d(0, 0, 1) : normal;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const bool inner = i > 0 && i + 1 < count;
        // An arc end on a side that is in use coincides with that side's last outline point and is
        // left out. With 16 samples, a two-sided cap adds 14 points and a one-sided cap 15.
        const bool take = inner || (i == 0 && !startSideOn) || (i + 1 == count && !otherSideOn);
        if (!take) continue;
        WzGeVector3d r = start;
        r.rotateBy(sweep * double(i) / double(count - 1), axis);
        outline.append(centre + r * h);
    }
}

// points holds the centre line on entry and the closed outline on return; params is modified too
// and no longer matches points afterwards. in.pStroke must not be null. With no points, or fewer
// parameters than points, the method returns without building an outline.
void WzGiDgStrokeGeometry::wideStrokeOutline(WzArray<WzGePoint3d>& points, WzArray<double>& params,
                                            const OutlineInput& in)
{
    removeDuplicatePoints(points, params);
    const std::uint32_t n = points.length();
    if (n == 0 || params.length() < n) return;
    const WzGiDgLinetypeStroke& stroke = *in.pStroke;
    double t = in.startHalfWidth, u = in.endHalfWidth;
    if (!in.bModifierWidths)
    {
        // Without the flag that permits the change, the start width holds for the whole stroke:
        // half widths 2 and 1 without kMayNarrow become 2 and 2.
        if ((t > u && !(stroke.m_flags & WzGiDgLinetypeStroke::kMayNarrow)) ||
            (t < u && !(stroke.m_flags & WzGiDgLinetypeStroke::kMayWiden)))
            u = t;
    }
    const bool left = stroke.m_widthMode == WzGiDgLinetypeStroke::kLeftSide ||
                      stroke.m_widthMode == WzGiDgLinetypeStroke::kBothSides;
    const bool right = stroke.m_widthMode == WzGiDgLinetypeStroke::kRightSide ||
                       stroke.m_widthMode == WzGiDgLinetypeStroke::kBothSides;
    double v = params[0], w = params[n - 1] - v;
    if (stroke.m_capMode == WzGiDgLinetypeStroke::kSquare)
    {
        if (!in.bCurveIsPolyline)
        {
            // The half widths are added to the parameter range below, so the parameters must be
            // lengths first.
            reparameterizeByChord(points, params);
            v = params[0];
            w = params[n - 1] - v;
        }
        if (std::fabs(t) > kDgStrokeTol)
        {
            // A square cap lengthens the stroke by its half width, and the taper is spread over
            // the caps as well. With parameters 0 to 10, t = 1 and u = 3, the range starts at -1
            // and is 14 long.
            w += t;
            v -= t;
        }
        if (std::fabs(u) > kDgStrokeTol) w += u;
    }
    const WzGeVector3d& nrm = in.normal;
    const WzGePoint3d& second = n > 1 ? points[1] : points[0];
    WzArray<WzGePoint3d> rightSide, leftSide;
    rightSide.setLogicalLength(n);
    leftSide.setLogicalLength(n);
    // For a single point both arguments are the same, and perpendicularDir falls back to a
    // perpendicular of the normal. The caps can then still form a dot.
    const WzGeVector3d p0 = perpendicularDir(points[0], second, nrm);
    leftSide[0] = (std::fabs(t) > kDgStrokeTol && left) ? points[0] + p0 * t : points[0];
    rightSide[0] = (std::fabs(t) > kDgStrokeTol && right) ? points[0] - p0 * t : points[0];
    WzGeVector3d prev = p0;
    for (std::uint32_t j = 1; j + 1 < n; ++j)
    {
        const WzGeVector3d p = perpendicularDir(points[j], points[j + 1], nrm);
        const WzGeVector3d m = mitreDir(prev, p, nrm, points[j] - points[j - 1]);
        // Linear from t to u along the range. In the example above, a vertex at parameter 5 gets 6
        // / 14 * 2 + 1, about 1.86. A range of no length keeps t and avoids the division.
        const double q = std::fabs(w) > kDgStrokeTol ? (params[j] - v) / w * (u - t) + t : t;
        // Beyond the mitre limit m is zero and both sides meet on the centre line at this vertex.
        leftSide[j] = left ? points[j] + m * q : points[j];
        rightSide[j] = right ? points[j] - m * q : points[j];
        prev = p;
    }
    if (n > 1)
    {
        leftSide[n - 1] = (std::fabs(u) > kDgStrokeTol && left) ? points[n - 1] + prev * u : points[n - 1];
        rightSide[n - 1] = (std::fabs(u) > kDgStrokeTol && right) ? points[n - 1] - prev * u : points[n - 1];
    }
    WzArray<WzGePoint3d> outline;
    for (std::uint32_t j = 0; j < n; ++j) outline.append(rightSide[j]);
    // An end without width gets no cap, as its two sides already meet in one point.
    if (std::fabs(u) > kDgStrokeTol)
        addStrokeCap(outline, in, n > 1 ? points[n - 2] : points[0], points[n - 1], u, prev, right, left, true);
    for (std::uint32_t j = n; j-- > 0;) outline.append(leftSide[j]);
    if (std::fabs(t) > kDgStrokeTol) addStrokeCap(outline, in, points[0], second, t, p0, right, left, false);
    // Replaced only now, because second refers into points and the caps read the centre line.
    points = outline;
}

namespace
{
// Points this far on the wrong side of a piece's bisector plane still
// belong to it: the mitred points lie on the plane up to rounding.
constexpr double kDgPieceSlack = 1e-8;

// The bisector plane's normal at polyline vertex k: the unit sum of the
// unit directions into and out of it (zero-length neighbours skipped);
// false when the vertex has no direction on one side.
bool dgPieceBisector(const WzGePolyline3d& polyline, int k, WzGeVector3d& normal)
{
    const WzGePoint3d v = polyline.vertexAt(k);
    WzGeVector3d in, out;
    // Runs back over coincident vertices until a direction is found. Both directions point along
    // the travel, so a positive distance from the plane means past the vertex.
    for (int j = k - 1; j >= 0 && in.isZeroLength(); --j) in = v - polyline.vertexAt(j);
    for (int j = k + 1; j < polyline.numFitPoints() && out.isZeroLength(); ++j) out = polyline.vertexAt(j) - v;
    if (in.isZeroLength() || out.isZeroLength()) return false;
    const WzGeVector3d sum = in.normal() + out.normal();
    if (sum.isZeroLength()) return false;
    normal = sum.normal();
    return true;
}

// The distance of a point from the segment v0 -> v1.
double dgPieceDistance(const WzGePoint3d& p, const WzGePoint3d& v0, const WzGePoint3d& v1)
{
    const WzGeVector3d d = v1 - v0;
    const double dd = d.dotProduct(d);
    // A segment of no length is measured as the point v0.
    double t = dd > 0.0 ? (p - v0).dotProduct(d) / dd : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return p.distanceTo(v0 + d * t);
}

// Boxes over runs of consecutive segments, which lie close together along a
// path, so that a point is measured against the segments near it only.
class DgSegmentTree
{
public:
    // Keeps a reference to the polyline, which must outlive the tree. With first > last the tree
    // stays empty: nearest returns HUGE_VAL and within finds nothing.
    DgSegmentTree(const WzGePolyline3d& polyline, std::int64_t first, std::int64_t last) : m_polyline(polyline)
    {
        if (first <= last) build(first, last);
    }
    // The distance of p from the nearest segment.
    double nearest(const WzGePoint3d& p) const
    {
        double best = HUGE_VAL;
        if (!m_nodes.empty()) nearestIn(0, p, best);
        return best;
    }
    // The segments no farther from p than reach, in order.
    void within(const WzGePoint3d& p, double reach, std::vector<std::int64_t>& out) const
    {
        out.clear();
        if (!m_nodes.empty()) withinIn(0, p, reach, out);
    }

private:
    // A node splits when hi - lo reaches this value, so a leaf holds at most 8 segments. Segments
    // 0 to 9 split into 0 to 4 and 5 to 9.
    static constexpr std::int64_t kLeaf = 8;
    struct Node
    {
        std::int64_t lo, hi;
        WzGePoint3d min, max;
        int left, right;
    };
    WzGePoint3d vertex(std::int64_t k) const { return m_polyline.vertexAt(int(k)); }
    int build(std::int64_t lo, std::int64_t hi)
    {
        const int index = int(m_nodes.size());
        const WzGePoint3d v = vertex(lo);
        m_nodes.push_back(Node{lo, hi, v, v, -1, -1});
        // Segment k ends at vertex k + 1, so the box has to include vertex hi + 1.
        for (std::int64_t k = lo + 1; k <= hi + 1; ++k)
        {
            const WzGePoint3d q = vertex(k);
            Node& n = m_nodes[std::size_t(index)];
            n.min = WzGePoint3d(std::fmin(n.min.x, q.x), std::fmin(n.min.y, q.y), std::fmin(n.min.z, q.z));
            n.max = WzGePoint3d(std::fmax(n.max.x, q.x), std::fmax(n.max.y, q.y), std::fmax(n.max.z, q.z));
        }
        if (hi - lo >= kLeaf)
        {
            const std::int64_t mid = lo + (hi - lo) / 2;
            const int left = build(lo, mid);
            const int right = build(mid + 1, hi);
            // The node is looked up again by index, since the recursive calls append to m_nodes
            // and may move its elements.
            m_nodes[std::size_t(index)].left = left;
            m_nodes[std::size_t(index)].right = right;
        }
        return index;
    }
    // True when no segment of the node can lie within reach of p; the
    // margin covers the rounding of the distances measured.
    static bool beyond(const Node& n, const WzGePoint3d& p, double reach)
    {
        double scale = 1.0;
        const double c[3] = {p.x, p.y, p.z}, lo[3] = {n.min.x, n.min.y, n.min.z}, hi[3] = {n.max.x, n.max.y, n.max.z};
        // The margin grows with the coordinates, as rounding does. Passing over a box too early
        // would lose a nearest segment, while visiting one too many costs only time.
        for (int k = 0; k < 3; ++k) scale = std::fmax(scale, std::fabs(c[k]) + std::fabs(lo[k]) + std::fabs(hi[k]));
        return std::sqrt(gapOf(n, p)) > reach + 1e-9 * (scale + reach);
    }
    // The squared gap between p and a node's box.
    static double gapOf(const Node& n, const WzGePoint3d& p)
    {
        const double c[3] = {p.x, p.y, p.z}, lo[3] = {n.min.x, n.min.y, n.min.z}, hi[3] = {n.max.x, n.max.y, n.max.z};
        double gap = 0.0;
        for (int k = 0; k < 3; ++k)
        {
            const double below = lo[k] - c[k], above = c[k] - hi[k];
            const double g = below > 0.0 ? below : above > 0.0 ? above : 0.0;
            gap += g * g;
        }
        return gap;
    }
    void nearestIn(int index, const WzGePoint3d& p, double& best) const
    {
        const Node& n = m_nodes[std::size_t(index)];
        if (beyond(n, p, best)) return;
        if (n.left < 0)
        {
            for (std::int64_t c = n.lo; c <= n.hi; ++c) best = std::fmin(best, dgPieceDistance(p, vertex(c), vertex(c + 1)));
            return;
        }
        // The nearer box first, so that the farther one is mostly passed over.
        const bool leftFirst = gapOf(m_nodes[std::size_t(n.left)], p) <= gapOf(m_nodes[std::size_t(n.right)], p);
        // The first call lowers best, which is the reach the second call is tested against.
        nearestIn(leftFirst ? n.left : n.right, p, best);
        nearestIn(leftFirst ? n.right : n.left, p, best);
    }
    void withinIn(int index, const WzGePoint3d& p, double reach, std::vector<std::int64_t>& out) const
    {
        const Node& n = m_nodes[std::size_t(index)];
        if (beyond(n, p, reach)) return;
        if (n.left < 0)
        {
            for (std::int64_t c = n.lo; c <= n.hi; ++c)
                if (dgPieceDistance(p, vertex(c), vertex(c + 1)) <= reach) out.push_back(c);
            return;
        }
        // Left before right keeps the segment indices ascending.
        withinIn(n.left, p, reach, out);
        withinIn(n.right, p, reach, out);
    }

    const WzGePolyline3d& m_polyline;
    std::vector<Node> m_nodes;
};

bool dgFinitePoint(const WzGePoint3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
}  // namespace

// The range is clamped to the segments that exist, and an empty range or a null destination sends
// nothing. Each piece keeps its points in the order of the input, which is what makes a piece of a
// filled outline a proper polygon.
void WzGiDgStrokeGeometry::emitPieces(const PiecesOutput& out, const WzArray<WzGePoint3d>& points,
                                      const WzGePolyline3d& polyline, std::int64_t first, std::int64_t last,
                                      bool bFilled)
{
    if (!out.pDestination) return;
    const int vertices = polyline.numFitPoints();
    if (first < 0) first = 0;
    if (last > vertices - 2) last = vertices - 2;
    if (first > last) return;
    // Each segment's bisector planes at its inner vertices.
    const std::size_t count = std::size_t(last - first + 1);
    // The two outer ends of the range get no plane, so caps reaching beyond them stay with the
    // first and last segment. For segments 2 to 4 only vertices 3 and 4 are cutting places.
    std::vector<WzGeVector3d> n0(count), n1(count);
    std::vector<char> startPlane(count), endPlane(count);
    bool finite = true;
    for (std::int64_t c = first; c <= last + 1; ++c) finite = finite && dgFinitePoint(polyline.vertexAt(int(c)));
    for (std::int64_t c = first; c <= last; ++c)
    {
        const std::size_t k = std::size_t(c - first);
        startPlane[k] = c > first && dgPieceBisector(polyline, int(c), n0[k]);
        endPlane[k] = c < last && dgPieceBisector(polyline, int(c + 1), n1[k]);
    }
    // Every point goes to each segment whose slab holds it and that lies
    // no farther from it than any other segment of the range.
    std::vector<WzArray<WzGePoint3d>> pieces(count);
    // With a vertex that is not finite the boxes mean nothing, so the tree is left empty and the
    // points below are measured against each segment in turn.
    const DgSegmentTree tree(polyline, first, finite ? last : first - 1);
    std::vector<std::int64_t> near;
    for (std::uint32_t i = 0; i < points.length(); ++i)
    {
        const WzGePoint3d& p = points[i];
        near.clear();
        if (finite && dgFinitePoint(p))
            tree.within(p, tree.nearest(p) + kDgPieceSlack, near);
        else
        {
            double best = HUGE_VAL;
            for (std::int64_t c = first; c <= last; ++c)
                best = std::fmin(best, dgPieceDistance(p, polyline.vertexAt(int(c)), polyline.vertexAt(int(c + 1))));
            for (std::int64_t c = first; c <= last; ++c)
                if (!(dgPieceDistance(p, polyline.vertexAt(int(c)), polyline.vertexAt(int(c + 1))) > best + kDgPieceSlack))
                    near.push_back(c);
        }
        for (const std::int64_t c : near)
        {
            const std::size_t k = std::size_t(c - first);
            const WzGePoint3d v0 = polyline.vertexAt(int(c)), v1 = polyline.vertexAt(int(c + 1));
            // A point on the plane passes the test of both neighbours, so the mitred points are
            // repeated in both pieces and these meet without a gap.
            if (startPlane[k] && (p - v0).dotProduct(n0[k]) < -kDgPieceSlack) continue;
            if (endPlane[k] && (p - v1).dotProduct(n1[k]) > kDgPieceSlack) continue;
            pieces[k].append(p);
        }
    }
    for (std::int64_t c = first; c <= last; ++c)
    {
        // A segment of no length holds nothing of its own.
        if (polyline.vertexAt(int(c)).isEqualTo(polyline.vertexAt(int(c + 1)))) continue;
        const WzArray<WzGePoint3d>& piece = pieces[std::size_t(c - first)];
        // Set before the primitive is sent. The offset is the segment's index in the whole
        // polyline, not in the range.
        if (out.pTraits) out.pTraits->setSelectionMarker(out.baseMarker + c);
        if (bFilled)
        {
            // Fewer than three points enclose no area, and a line needs two; such pieces are not
            // sent.
            if (piece.length() > 2)
                out.pDestination->polygonProc(piece.length(), piece.asArrayPtr(), out.pNormal, out.pExtrusion);
        }
        else if (piece.length() > 1)
            out.pDestination->polylineProc(piece.length(), piece.asArrayPtr(), out.pNormal, out.pExtrusion, -1);
    }
}
