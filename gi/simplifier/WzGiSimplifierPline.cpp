// Lightweight polylines: thin segments as polylines, wide ones as quads and
// arc bands with mitred joints, boxes with thickness, per-segment markers.

#include <cmath>
#include <cstdint>

#include "geometry/base/WzGeAngles.h"
#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/curves/WzGeCircArc2d.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/curves/WzGeLineSeg2d.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiPolyline.h"
#include "gi/WzGiShellData.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiTraitsGuards.h"
#include "gi/conveyor/WzGiConveyorContext.h"
#include "gi/simplifier/WzGiGeometrySimplifier.h"
#include "gi/simplifier/WzGiSimplifierScratch.h"
#include "runtime/errors/WzError.h"

namespace
{
constexpr double kWidthZero = 1e-10;

bool finite2d(const WzGePoint2d& p) noexcept
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

bool finite3d(const WzGePoint3d& p) noexcept
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

double cross2d(const WzGeVector2d& a, const WzGeVector2d& b) noexcept
{
    return a.x * b.y - a.y * b.x;
}

// The meeting point of the lines p0-p1 and q0-q1; false when parallel.
bool meetLines(const WzGePoint2d& p0, const WzGePoint2d& p1, const WzGePoint2d& q0, const WzGePoint2d& q1,
               WzGePoint2d& out) noexcept
{
    const WzGeVector2d d1 = p1 - p0, d2 = q1 - q0;
    const double den = cross2d(d1, d2);
    const double scale = d1.length() * d2.length();
    if (!(std::fabs(den) > 1e-12 * scale) || scale == 0.0) return false;
    const double t = cross2d(q0 - p0, d2) / den;
    out = p0 + d1 * t;
    return finite2d(out);
}

// Within the coordinate range of the segment, by x unless it is vertical.
bool isOnSegmentRange(const WzGePoint2d& e0, const WzGePoint2d& e1, const WzGePoint2d& p) noexcept
{
    if (std::fabs(e0.x - e1.x) > kWidthZero) return p.x >= std::fmin(e0.x, e1.x) && p.x <= std::fmax(e0.x, e1.x);
    return p.y >= std::fmin(e0.y, e1.y) && p.y <= std::fmax(e0.y, e1.y);
}

// True when sampling the arc could only give finite points: its range and
// the deviation are numbers and centre + axis * cos + axis * sin stays far
// from overflow. Then the samples need not be made to be checked.
bool arcSamplesFinite(const WzGeEllipArc3d& arc, double deviation)
{
    constexpr double kFar = 1e300;
    WzGeInterval range;
    arc.getInterval(range);
    if (!range.isBounded() || !std::isfinite(range.lowerBound()) || !std::isfinite(range.upperBound()) ||
        std::isnan(deviation))
        return false;
    const WzGePoint3d c = arc.center();
    const WzGeVector3d a = arc.majorAxis() * arc.majorRadius(), b = arc.minorAxis() * arc.minorRadius();
    const double v[] = {c.x, c.y, c.z, a.x, a.y, a.z, b.x, b.y, b.z};
    for (double x : v)
        if (!(std::fabs(x) < kFar)) return false;
    return true;
}

// One segment of a polyline as the joints see it.
struct PlineSegment
{
    std::int32_t type = 4;
    WzGePoint2d start, end;  // straight segments; arcs: their ends
    WzGePoint2d center;      // arcs
    double w0 = 0, w1 = 0;
};

// Corners of a straight segment with widths: Q0, Q1 at the start (right,
// left), Q2, Q3 at the end (left, right).
bool widthQuad(const WzGePoint2d& s, const WzGePoint2d& t, double w0, double w1, WzGePoint2d q[4])
{
    if (std::fabs(w0) <= kWidthZero && std::fabs(w1) <= kWidthZero) return false;
    const double a = std::atan2(t.y - s.y, t.x - s.x);
    const WzGeVector2d p(-std::sin(a), std::cos(a));
    q[0] = s - p * (w0 / 2);
    q[1] = s + p * (w0 / 2);
    q[2] = t + p * (w1 / 2);
    q[3] = t - p * (w1 / 2);
    return true;
}

class PlineJoints
{
public:
    explicit PlineJoints(bool constantWidth) : m_constant(constantWidth) {}

    // a's quad into q with its end mitred against b; true when mitred.
    bool lineToLine(const PlineSegment& a, const PlineSegment& b, WzGePoint2d q[4]) const
    {
        WzGePoint2d qb[4];
        const bool hasB = widthQuad(b.start, b.end, b.w0, b.w1, qb);
        const bool hasA = widthQuad(a.start, a.end, a.w0, a.w1, q);
        if (!hasA || !hasB || std::fabs(b.w0) <= kWidthZero) return false;
        const WzGeVector2d da = a.end - a.start, db = b.end - b.start;
        const double la = da.length(), lb = db.length();
        if (!(la > 0.0) || !(lb > 0.0)) return false;
        const WzGeVector2d ua = da / la, ub = db / lb;
        const double o = std::acos(std::fmax(-1.0, std::fmin(1.0, -(ua.x * ub.x + ua.y * ub.y))));
        if (std::fabs(o - kWzGePi) <= 0.01) return false;
        const WzGePoint2d v = a.end;
        if (m_constant)
        {
            if (!(o > 2.0 * std::asin(0.25))) return false;
            const WzGeVector2d na(-ua.y, ua.x), nb(-ub.y, ub.x);
            const double phi = std::atan2(cross2d(na, nb), na.x * nb.x + na.y * nb.y);
            const double c = std::cos(phi / 2), s = std::sin(phi / 2);
            const WzGeVector2d bis(na.x * c - na.y * s, na.x * s + na.y * c);
            const double area = cross2d(ua, bis);
            if (std::fabs(area) <= kWidthZero) return false;
            const double w = a.w1;
            q[2] = v + bis * (w / (2 * area));
            q[3] = v - bis * (w / (2 * area));
            return true;
        }
        WzGePoint2d right, left;
        if (!meetLines(q[0], q[3], qb[0], qb[3], right) || !meetLines(q[1], q[2], qb[1], qb[2], left)) return false;
        const double m = std::fmax(a.w1, b.w0);
        const double far = std::fmax((right - v).length(), (left - v).length());
        if (!(m > 0.0) || !(far / m < 2.0)) return false;
        q[2] = left;
        q[3] = right;
        return true;
    }

    // a's quad into q with its end cut along b's radius at b's start.
    bool lineToArc(const PlineSegment& a, const PlineSegment& b, WzGePoint2d q[4]) const
    {
        if (!widthQuad(a.start, a.end, a.w0, a.w1, q)) return false;
        if (std::fabs(a.w0 - a.w1) > kWidthZero || std::fabs(b.w0 - b.w1) > kWidthZero ||
            std::fabs(a.w1) <= kWidthZero)
            return false;
        WzGePoint2d u, v;
        if (!meetLines(q[0], q[3], b.center, b.start, u) || !meetLines(q[1], q[2], b.center, b.start, v)) return false;
        if (!acceptCut(a.end, u, v, std::fmax(a.w1, b.w0))) return false;
        if (!isOnSegmentRange(q[0], q[3], u) && !isOnSegmentRange(q[1], q[2], v)) return false;
        q[2] = v;
        q[3] = u;
        return true;
    }

    // The start corners of line b cut along arc a's radius at a's end.
    bool arcToLine(const PlineSegment& a, const PlineSegment& b, WzGePoint2d& c0, WzGePoint2d& c1) const
    {
        if (std::fabs(a.w0 - a.w1) > kWidthZero || std::fabs(b.w0 - b.w1) > kWidthZero ||
            std::fabs(b.w0) <= kWidthZero)
            return false;
        WzGePoint2d q[4];
        if (!widthQuad(b.start, b.end, b.w0, b.w1, q)) return false;
        WzGePoint2d u, v;
        if (!meetLines(q[0], q[3], a.center, a.end, u) || !meetLines(q[1], q[2], a.center, a.end, v)) return false;
        if (!acceptCut(b.start, u, v, std::fmax(a.w1, b.w0))) return false;
        if (!isOnSegmentRange(q[0], q[3], u) && !isOnSegmentRange(q[1], q[2], v)) return false;
        c0 = u;
        c1 = v;
        return true;
    }

private:
    static bool acceptCut(const WzGePoint2d& vertex, const WzGePoint2d& u, const WzGePoint2d& v, double m)
    {
        const WzGePoint2d mid((u.x + v.x) / 2, (u.y + v.y) / 2);
        const double l = 1e-16 * std::sqrt(mid.x * mid.x + mid.y * mid.y);
        return (vertex - u).length() + l <= 2 * m && (vertex - v).length() + l <= 2 * m &&
               (vertex - mid).length() + l <= m / 4;
    }

    bool m_constant;
};

// Faces of a wide straight segment (indices into the points built for it).
const std::int32_t kQuadFaces[] = {4, 0, 1, 2, 3};
const std::int32_t kBoxFaces[] = {4, 0, 1, 2, 3, 4, 0, 1, 5, 4, 4, 4, 5, 6, 7, 4, 2, 3, 7, 6, 4, 0, 3, 7, 4, 4, 1, 2, 6, 5};
const std::int32_t kCrossedFaces[] = {3, 0, 4, 1, 3, 4, 2, 3};
const std::int32_t kCrossedBoxFaces[] = {3, 0, 4, 1, 3, 4, 2, 3, 4, 0, 1, 6, 5, 4, 1, 4, 9, 6, 4, 4, 0, 5, 9,
                                         3, 5, 6, 9, 4, 4, 3, 8, 9, 4, 3, 2, 7, 8, 4, 2, 4, 9, 7, 3, 9, 7, 8};
}  // namespace

void WzGiGeometrySimplifier::buildArcWidthBand(WzArray<WzGePoint3d>& samples, double startWidth, double endWidth,
                                               double radius, const WzGePoint3d& center)
{
    const std::uint32_t n = samples.length();
    if (n == 0 || !(radius > 0.0)) return;
    const double h0 = startWidth / 2 / radius;
    const double dh = n > 1 ? (endWidth - startWidth) / 2 / radius / double(n - 1) : 0.0;
    samples.setLogicalLength(2 * n);
    WzGePoint3d* p = samples.asArrayPtr();
    for (std::uint32_t k = n; k-- > 0;)
    {
        const WzGePoint3d s = p[k];
        const WzGeVector3d offset = (s - center) * (h0 + double(k) * dh);
        p[k] = s + offset;
        p[2 * n - 1 - k] = s - offset;
    }
}

void WzGiGeometrySimplifier::extrudedPolylineAsMesh(const WzArray<WzGePoint3d>& points, const WzGeVector3d& extrusion,
                                                    std::int64_t baseMarker, bool skipDuplicates)
{
    if (points.isEmpty()) return;
    WzGiScratchLease<WzGePoint3d> rows(m_extruded);
    WzGiScratchLease<std::int64_t> markers(m_meshMarkers);
    const WzGePoint3d* p = points.asArrayPtr();
    rows->append(p[0]);
    rows->append(p[0] + extrusion);
    WzGePoint3d last = p[0];
    std::int64_t marker = baseMarker;
    for (std::uint32_t i = 1; i < points.length(); ++i, ++marker)
    {
        if (skipDuplicates && p[i].isEqualTo(last)) continue;
        rows->append(p[i]);
        rows->append(p[i] + extrusion);
        markers->append(marker);
        last = p[i];
    }
    const std::uint32_t rowCount = rows->length() / 2;
    if (rowCount <= 1) return;
    WzGiFaceData faceData;
    faceData.setSelectionMarkers(markers->asArrayPtr());
    meshProc(rowCount, 2, rows->asArrayPtr(), nullptr, &faceData, nullptr);
}

void WzGiGeometrySimplifier::plineProc(const WzGiPolyline& polyline, const WzGeMatrix3d* pXfm, std::uint32_t fromIndex,
                                       std::uint32_t endIndex)
{
    const std::uint32_t numVerts = polyline.numVerts();
    const bool closed = polyline.isClosed();
    // Segments past the vertices draw nothing: the range never runs beyond them.
    const std::uint32_t lastEnd = closed ? numVerts : (numVerts ? numVerts - 1 : 0);
    std::uint32_t end = endIndex;
    if (end == 0 || end > lastEnd) end = lastEnd;
    if (numVerts == 0) return;

    const WzGeVector3d normal = polyline.normal();
    const double elevation = polyline.elevation();
    const double thickness = polyline.thickness();
    if (!std::isfinite(normal.x) || !std::isfinite(normal.y) || !std::isfinite(normal.z) ||
        !std::isfinite(elevation) || !std::isfinite(thickness) || normal.isZeroLength())
        return;
    WzGeMatrix3d x = WzGeMatrix3d::planeToWorld(normal);
    WzGeVector3d outNormal = normal.normal();
    const WzGeVector3d* pOutNormal = &outNormal;
    if (pXfm)
    {
        x = (*pXfm) * x;
        WzGeVector3d ax = WzGeVector3d::kXAxis, ay(0, 1, 0);
        ax.transformBy(*pXfm);
        ay.transformBy(*pXfm);
        outNormal = ax.crossProduct(ay);
        WzGeStatus status = kGeOk;
        outNormal.normalize(WzGeSettings::defaultTolerance, status);
        if (status != kGeOk) pOutNormal = nullptr;
    }
    WzGeVector3d extrusion;
    const WzGeVector3d* pE = nullptr;
    if (std::fabs(thickness) > WzGeSettings::defaultTolerance.pointValue)
    {
        extrusion = normal.normal() * thickness;
        if (pXfm) extrusion.transformBy(*pXfm);
        pE = &extrusion;
    }
    auto toWorld = [&x, elevation](const WzGePoint2d& p) {
        WzGePoint3d q(p.x, p.y, elevation);
        q.transformBy(x);
        return q;
    };

    if (numVerts == 1 && endIndex == 0)
    {
        WzGePoint2d p;
        polyline.getPointAt(0, p);
        if (!finite2d(p)) return;
        const WzGePoint3d q = toWorld(p);
        polylineProc(1, &q, pOutNormal, pE, -1);
        return;
    }

    const double cw = polyline.constantWidth();
    const bool constant = std::fabs(cw) > kWidthZero;
    const bool anyWidth = constant || polyline.hasWidth();
    if (constant && !std::isfinite(cw)) return;
    const PlineJoints joints(constant);

    // The segment as the joints see it; type 4 for what draws nothing.
    auto segmentAt = [&](std::uint32_t i) {
        PlineSegment s;
        s.type = polyline.segType(i);
        if (s.type != WzGiPolyline::kLine && s.type != WzGiPolyline::kArc) return s;
        if (constant)
            s.w0 = s.w1 = cw;
        else if (anyWidth)
            polyline.getWidthsAt(i, s.w0, s.w1);
        if (s.type == WzGiPolyline::kLine)
        {
            WzGeLineSeg2d& seg = lineSeg2d();
            polyline.getLineSegAt(i, seg);
            s.start = seg.startPoint();
            s.end = seg.endPoint();
        }
        else
        {
            WzGeCircArc2d& arc = circArc2d();
            polyline.getArcSegAt(i, arc);
            s.start = arc.startPoint();
            s.end = arc.endPoint();
            s.center = arc.center();
            if (s.w0 < 0) s.w0 = 0;
            if (s.w1 < 0) s.w1 = 0;
        }
        // A segment that is not made of numbers draws nothing.
        if (!finite2d(s.start) || !finite2d(s.end) || !finite2d(s.center) || !std::isfinite(s.w0) ||
            !std::isfinite(s.w1))
            s.type = 4;
        return s;
    };

    // The segment read last, kept for the next step: arcs ask for their
    // neighbour, and every segment is read again when the loop reaches it.
    PlineSegment cachedSeg;
    std::uint32_t cachedIndex = UINT32_MAX;
    auto segmentAtCached = [&](std::uint32_t i) -> const PlineSegment& {
        if (i != cachedIndex)
        {
            cachedSeg = segmentAt(i);
            cachedIndex = i;
        }
        return cachedSeg;
    };

    // Carried start corners of the next wide straight segment.
    WzGePoint2d carried[2];
    bool carriedValid = false;
    if (closed && fromIndex < end)
    {
        const PlineSegment first = segmentAt(fromIndex);
        if (first.type == WzGiPolyline::kLine)
        {
            const PlineSegment last = segmentAt(end - 1);
            if (last.type == WzGiPolyline::kArc)
                carriedValid = joints.arcToLine(last, first, carried[0], carried[1]);
            else if (last.type == WzGiPolyline::kLine)
            {
                WzGePoint2d q[4];
                if (joints.lineToLine(last, first, q))
                {
                    carried[0] = q[3];
                    carried[1] = q[2];
                    carriedValid = true;
                }
            }
        }
    }

    WzGiTraitsSaver saver(m_pContext, m_pTraits, 0, 2);
    const std::int32_t keptFill = saver.keptFillType();
    const std::uint32_t contextFlags = m_pContext ? m_pContext->contextFlags() : 0u;
    const bool markerMode = !m_pContext || !(m_pContext->giContext().firstFlag() || !(contextFlags & 0x40u));
    const bool meshMode = markerMode && pE && m_renderMode > 2;
    const bool curvesWhole = acceptsCurvesFor(contextFlags);

    WzGiScratchLease<WzGePoint3d> pending(m_pendingPoints);
    std::int64_t baseMarker = std::int64_t(fromIndex) + 1;
    bool skipDuplicates = false;

    auto flushPolyline = [&]() {
        if (pending->isEmpty()) return;
        polylineProc(pending->length(), pending->asArrayPtr(), pOutNormal, pE, baseMarker);
        pending->setLogicalLength(0);
    };
    auto flushMesh = [&]() {
        if (!pending->isEmpty()) extrudedPolylineAsMesh(*pending, extrusion, baseMarker, skipDuplicates);
        pending->setLogicalLength(0);
        skipDuplicates = false;
    };
    auto setSegmentMarker = [&](std::uint32_t i) {
        if (!m_pContext || !m_pTraits) return;
        m_pTraits->setSelectionMarker(std::int64_t(i) + 1);
        if (contextFlags & 0x80u) m_pContext->onTraitsModified();
    };
    auto thinFill = [&]() {
        if (keptFill == 1 && (m_renderMode < 2 || !pE)) saver.setFillType(2);
    };

    WzGePoint3d pts[10];
    for (std::uint32_t i = fromIndex; i < end; ++i)
    {
        const PlineSegment seg = segmentAtCached(i);
        if (seg.type == WzGiPolyline::kLine)
        {
            if (markerMode && !meshMode)
            {
                flushPolyline();
                setSegmentMarker(i);
            }
            const bool thin = std::fabs(seg.w0) <= kWidthZero && std::fabs(seg.w1) <= kWidthZero;
            if (thin)
            {
                thinFill();
                const WzGePoint3d a = toWorld(seg.start), b = toWorld(seg.end);
                carriedValid = false;
                // Ends that overflow in the plane's transform give no drawing.
                if (!finite3d(a) || !finite3d(b)) continue;
                if (pending->isEmpty()) pending->append(a);
                pending->append(b);
            }
            else
            {
                if (meshMode)
                {
                    flushMesh();
                    setSegmentMarker(i);
                }
                else if (!markerMode)
                    flushPolyline();
                baseMarker = std::int64_t(i) + 2;
                if (keptFill == 1) saver.setFillType(1);
                // The joint with the next segment of the range.
                std::uint32_t next = i + 1;
                bool hasNext = next < end;
                if (!hasNext && closed && i == end - 1)
                {
                    next = fromIndex;
                    hasNext = true;
                }
                WzGePoint2d q[4];
                bool joined = false;
                bool nextStraight = false;
                if (hasNext)
                {
                    const PlineSegment nseg = segmentAtCached(next);
                    nextStraight = nseg.type == WzGiPolyline::kLine;
                    if (nextStraight)
                        joined = joints.lineToLine(seg, nseg, q);
                    else if (nseg.type == WzGiPolyline::kArc)
                        joined = joints.lineToArc(seg, nseg, q);
                }
                if (!joined) widthQuad(seg.start, seg.end, seg.w0, seg.w1, q);
                if (carriedValid)
                {
                    q[0] = carried[0];
                    q[1] = carried[1];
                }
                carriedValid = joined && nextStraight;
                if (carriedValid)
                {
                    carried[0] = q[3];
                    carried[1] = q[2];
                }
                WzGePoint2d k;
                const bool crossed = seg.w0 * seg.w1 < 0 && meetLines(q[1], q[2], q[0], q[3], k);
                // Corners that overflow give the segment no drawing.
                if (!finite2d(q[0]) || !finite2d(q[1]) || !finite2d(q[2]) || !finite2d(q[3])) continue;
                const std::uint32_t base = crossed ? 5 : 4;
                for (int c = 0; c < 4; ++c)
                    pts[c] = toWorld(q[c]);
                if (crossed) pts[4] = toWorld(k);
                if (pE)
                    for (std::uint32_t c = 0; c < base; ++c)
                        pts[base + c] = pts[c] + extrusion;
                const std::uint32_t count = pE ? 2 * base : base;
                bool finiteCorners = true;
                for (std::uint32_t c = 0; c < count; ++c)
                    finiteCorners = finiteCorners && finite3d(pts[c]);
                if (!finiteCorners) continue;
                if (crossed)
                {
                    if (pE)
                        shellProc(count, pts, std::int32_t(std::size(kCrossedBoxFaces)), kCrossedBoxFaces);
                    else
                        shellProc(count, pts, std::int32_t(std::size(kCrossedFaces)), kCrossedFaces);
                }
                else if (pE)
                    shellProc(count, pts, std::int32_t(std::size(kBoxFaces)), kBoxFaces);
                else
                    shellProc(count, pts, std::int32_t(std::size(kQuadFaces)), kQuadFaces);
            }
        }
        else if (seg.type == WzGiPolyline::kArc)
        {
            if (markerMode)
            {
                if (meshMode)
                    flushMesh();
                else
                    flushPolyline();
                setSegmentMarker(i);
            }
            WzGeCircArc3d& arc3d = circArc3d();
            polyline.getArcSegAt(i, arc3d);
            const double radius = arc3d.radius();
            if (!std::isfinite(radius)) continue;
            WzGeEllipArc3d& arc = ellipArc3d();
            arc.set(arc3d);
            if (pXfm) arc.transformBy(*pXfm);
            const WzGePoint3d center = arc.center();
            const double d = deviation(kWzGiMaxDevForCircle, center);
            double w0 = seg.w0, w1 = seg.w1;
            const bool wide = std::fabs(w0) > kWidthZero || std::fabs(w1) > kWidthZero;
            // Lent for the segment: what the band reaches may sample arcs again.
            WzGiScratchLease<WzGePoint3d> samples(m_arcSamples);
            // A thin arc passed on whole uses its samples only to know they are finite.
            if (wide || !curvesWhole || !arcSamplesFinite(arc, d))
            {
                arc.getSamplePoints(nullptr, d, *samples);
                bool finiteArc = true;
                for (const WzGePoint3d& p : *samples)
                    finiteArc = finiteArc && finite3d(p);
                if (!finiteArc) continue;
            }
            if (wide)
            {
                if (!markerMode) flushPolyline();
                baseMarker = std::int64_t(i) + 2;
                if (keptFill == 1) saver.setFillType(1);
                if (w0 > 2 * radius) w0 = 2 * radius;
                if (w1 > 2 * radius) w1 = 2 * radius;
                bool drawn = false;
                if (curvesWhole && std::fabs(w0 - w1) <= kWidthZero)
                {
                    if (meshMode)
                        flushMesh();
                    else
                        flushPolyline();
                    double width = -1;
                    if (!pXfm)
                        width = w0;
                    else if (pXfm->isUniScaledOrtho())
                        width = w0 * pXfm->scale();
                    else
                    {
                        WzGePoint3d o;
                        WzGeVector3d ax, ay, az;
                        pXfm->getCoordSystem(o, ax, ay, az);
                        const double lx = ax.length(), ly = ay.length();
                        if (std::fabs(ax.dotProduct(ay)) <= kWidthZero && std::fabs(lx - ly) <= kWidthZero &&
                            az.isZeroLength() && ax.crossProduct(ay).isParallelTo(arc.normal()))
                            width = w0 * lx;
                    }
                    if (width >= 0) drawn = wideArcOut(arc, width);
                }
                if (!drawn && samples->length() >= 2)
                {
                    buildArcWidthBand(*samples, w0, w1, radius, center);
                    const std::uint32_t n = samples->length() / 2;
                    const WzGePoint3d* b = samples->asArrayPtr();
                    bool finiteBand = true;
                    for (std::uint32_t k = 0; k < 2 * n; ++k)
                        finiteBand = finiteBand && finite3d(b[k]);
                    if (!finiteBand) continue;
                    for (std::uint32_t k = 0; k + 1 < n; ++k)
                    {
                        const WzGePoint3d quad[4] = {b[k], b[k + 1], b[2 * n - 2 - k], b[2 * n - 1 - k]};
                        polygonProc(4, quad, pOutNormal, pE);
                    }
                }
            }
            else
            {
                thinFill();
                if (curvesWhole)
                {
                    if (meshMode)
                        flushMesh();
                    else
                        flushPolyline();
                    if (arc.isCircular())
                    {
                        double sweep = arc.endAng() - arc.startAng();
                        if (sweep < -1e-10) sweep += kWzGeTwoPi;
                        circArcProc(center, arc.majorRadius(), arc.normal(), arc.startPoint() - center, sweep, 0, pE);
                    }
                    else
                        ellipArcProc(arc, nullptr, 0, pE);
                }
                else
                    pending->append(*samples);
            }
            carriedValid = false;
            if (i + 1 < end)
            {
                const PlineSegment& nseg = segmentAtCached(i + 1);
                if (nseg.type == WzGiPolyline::kLine) carriedValid = joints.arcToLine(seg, nseg, carried[0], carried[1]);
            }
            if (meshMode && !pending->isEmpty())
            {
                polylineProc(pending->length(), pending->asArrayPtr(), pOutNormal, pE, -1);
                pending->setLogicalLength(0);
            }
        }
        else if (seg.type == WzGiPolyline::kCoincident)
        {
            WzGePoint2d p;
            polyline.getPointAt(i, p);
            if (!finite2d(p)) continue;
            const WzGePoint3d q = toWorld(p);
            if (!finite3d(q)) continue;
            if (meshMode)
            {
                if (pending->isEmpty()) pending->append(q);
                pending->append(q);
                skipDuplicates = true;
            }
            else if (pending->isEmpty() || !pending->last().isEqualTo(q))
                pending->append(q);
        }
        if (m_pContext && m_pContext->regenAbort())
        {
            pending->setLogicalLength(0);
            saver.restore();
            return;
        }
    }
    if (meshMode)
        flushMesh();
    else
        flushPolyline();
    saver.restore();
}
