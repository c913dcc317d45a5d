/*
 * Measures, evaluates, samples, trims and computes areas of 2D polylines with straight and
 * circular segments. No lengths or arcs are stored: a query rebuilds Segment values from the
 * vertices and bulges, mostly through SegmentWalk, and adds up their lengths until it reaches its
 * parameter. The virtual isClosed decides whether such a walk includes the closing segment, which
 * is how a segment chain changes the results of the base class. The free length and trim functions
 * take no closed flag and see only the stored vertices.
 */
#include "geometry/curves/WzGePolyline2dImpl.h"

#include <cmath>
#include <numbers>

#include "geometry/base/WzGeAngles.h"
#include "geometry/curves/WzGeCircArc2dImpl.h"
#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGeMatrix2d.h"
#include "geometry/base/WzGeNotImplemented.h"
#include "runtime/errors/WzError.h"

namespace
{
using Index = WzArray<WzGePoint2d>::size_type;

// The negated comparisons make a NaN bulge count as straight, so a Segment does not try to build
// an arc from it.
bool isStraightBulge(double bulge) noexcept
{
    return !(bulge > 1e-10) && !(bulge < -1e-10);
}

// Bulge arrays may be shorter than the vertex list, or empty, so segments read them through here.
// With bulges {0.5}, segment 0 gets 0.5 and segment 1 gets 0.
double bulgeOf(const WzArray<double>& bulges, Index i)
{
    return i < bulges.length() ? bulges[i] : 0.0;
}

// One segment, rebuilt on demand. A segment between coincident vertices is a
// straight segment of length 0 whatever its bulge: there is no arc to build.
struct Segment
{
    // isArc is settled before the body runs and selects the branch in the other methods; arc is
    // meaningful only when it is true. For (0,0) to (2,0) with bulge 1 the arc is a half circle of
    // radius 1, so length is about 3.1416.
    Segment(const WzGePoint2d& start, const WzGePoint2d& end, double bulge)
        : a(start), b(end), isArc(!isStraightBulge(bulge) && !start.isEqualTo(end))
    {
        if (isArc)
        {
            arc.set(start, end, bulge, false);
            length = arc.radius() * std::fabs(arc.sweepAng());
        }
        else
        {
            length = start.isEqualTo(end) ? 0.0 : (end - start).length();
        }
    }

    bool isOn(const WzGePoint2d& p, const WzGeTolerance& tol) const
    {
        if (isArc)
            return arc.isOn(p, tol);
        return WzGeLineSeg2dImplView(a, b).isOn(p, tol);
    }
    // Local position of a point on the segment as a length from its start.
    double lengthTo(const WzGePoint2d& p) const
    {
        if (isArc)
            return arc.paramOf(p, WzGeSettings::defaultTolerance) * arc.radius();
        // Projects p onto the segment and scales the fraction to a length: from (0,0) to (4,0),
        // the point (1,0.001) gives 4 / 16 * 4 = 1. Coincident vertices would divide by zero,
        // hence the test on dd.
        const WzGeVector2d d = b - a;
        const double dd = d.lengthSqrd();
        return dd == 0.0 ? 0.0 : (p - a).dotProduct(d) / dd * length;
    }
    WzGePoint2d pointAt(double along) const
    {
        if (isArc)
            return arc.evalPoint(along / arc.radius());
        // A segment of length 0 answers with its start, which also avoids dividing by zero.
        return length > 0.0 ? a + (b - a) * (along / length) : a;
    }
    double sweepMagnitude() const noexcept { return isArc ? std::fabs(arc.sweepAng()) : 0.0; }

    // Straight-segment point test: on the carrier line within tolerance and
    // between the end points.
    struct WzGeLineSeg2dImplView
    {
        WzGeLineSeg2dImplView(const WzGePoint2d& s, const WzGePoint2d& e) : s(s), e(e) {}
        bool isOn(const WzGePoint2d& p, const WzGeTolerance& tol) const
        {
            // The ends are accepted first, within tolerance, because the strict product test below
            // excludes them and a segment of length 0 has no direction to test.
            if (p.isEqualTo(s, tol) || p.isEqualTo(e, tol))
                return true;
            const WzGeVector2d d = e - s;
            const double len = d.length();
            if (len == 0.0)
                return false;
            const double distance = std::fabs(d.x * (p.y - s.y) - d.y * (p.x - s.x)) / len;
            // The product is negative only between the ends: for s = (0,0) and e = (4,0), p =
            // (1,0) gives 1 * -3 = -3, while p = (5,0) gives 5 * 1 = 5.
            return distance <= tol.pointValue && (p - s).dotProduct(p - e) < 0.0;
        }
        WzGePoint2d s, e;
    };

    WzGePoint2d a, b;
    bool isArc;
    double length = 0.0;
    WzGeCircArc2dImpl arc;
};

// The segments of a vertex list walked in order, with the closing segment
// when asked for.
class SegmentWalk
{
public:
    // Keeps references only, so both arrays must outlive the walk and stay unchanged during it.
    // Four vertices give 3 segments when open and 4 when closed; the empty list is handled apart
    // because n - 1 has no meaning for it.
    SegmentWalk(const WzArray<WzGePoint2d>& vertices, const WzArray<double>& bulges, bool closed)
        : m_vertices(vertices), m_bulges(bulges)
    {
        const Index n = vertices.length();
        m_count = n == 0 ? 0 : n - 1 + (closed ? 1 : 0);
    }
    Index count() const noexcept { return m_count; }
    Segment at(Index i) const
    {
        const Index n = m_vertices.length();
        // The modulo matters only for the closing segment: with n = 4, segment 3 runs from vertex
        // 3 to vertex 0 and uses bulge 3.
        return Segment(m_vertices[i], m_vertices[(i + 1) % n], bulgeOf(m_bulges, i));
    }

private:
    const WzArray<WzGePoint2d>& m_vertices;
    const WzArray<double>& m_bulges;
    Index m_count = 0;
};

// Appends the samples of a segment between two polyline parameters x0 <= x1
// (the segment starting at polyline parameter s), optionally without the last.
void appendSegment(const Segment& seg, double s, double x0, double x1, bool whole, bool withEnd,
                   double approximation, WzArray<WzGePoint2d>& points, WzArray<double>* params)
{
    if (!seg.isArc)
    {
        // A whole segment passes on its stored vertices instead of evaluated points, so its ends
        // carry no rounding.
        points.append(whole ? seg.a : seg.pointAt(x0 - s));
        if (params)
            params->append(x0);
        if (withEnd)
        {
            points.append(whole ? seg.b : seg.pointAt(x1 - s));
            if (params)
                params->append(x1);
        }
        return;
    }
    const double r = seg.arc.radius();
    WzArray<WzGePoint2d> arcPoints;
    WzArray<double> arcAngles;
    if (whole)
    {
        // Equal bounds ask the arc for its full sweep. That is why the partial case below has to
        // catch u0 == u1 itself and answer with a single point.
        seg.arc.appendSamplePoints(0.0, 0.0, approximation, arcPoints, &arcAngles);
    }
    else
    {
        const double u0 = (x0 - s) / r;
        const double u1 = (x1 - s) / r;
        if (u0 == u1)
        {
            arcPoints.append(seg.arc.evalPoint(u0));
            arcAngles.append(u0);
        }
        else
        {
            seg.arc.appendSamplePoints(u0, u1, approximation, arcPoints, &arcAngles);
        }
    }
    // Without its last sample the segment leaves the shared vertex to the next one, so joints are
    // not appended twice.
    Index n = arcPoints.length();
    if (!withEnd && n > 0)
        --n;
    points.reserve(points.length() + n);
    if (params)
        params->reserve(params->length() + n);
    for (Index i = 0; i < n; ++i)
    {
        points.append(arcPoints[i]);
        // Turns an arc angle into a polyline parameter: with s = 3 and r = 2, an angle of 0.5
        // gives 4.
        if (params)
            params->append(s + r * std::fabs(arcAngles[i]));
    }
}

// Point at a length x on segment k, and the bulge of the rest of the segment
// from there (rest) or of its part up to there.
void pointAndBulgeAtLength(const WzArray<WzGePoint2d>& vertices, const WzArray<double>& bulges,
                           const WzArray<double>& lengths, Index k, double x, bool rest, WzGePoint2d& point,
                           double& bulge)
{
    // The vertex list must not be empty, and lengths must be the result of bulgedPolylineLengths
    // for the same two arrays.
    const Index n = vertices.length();
    if (k + 1 >= n)
    {
        point = vertices[n - 1];
        bulge = 0.0;
        return;
    }
    const double s = k == 0 ? 0.0 : lengths[k - 1];
    const double f = lengths[k];
    const double b = bulgeOf(bulges, k);
    // So short a segment gives no usable fraction; its start and stored bulge are returned
    // whatever x and rest are.
    if (f - s <= 1e-10 && f - s >= -1e-10)
    {
        point = vertices[k];
        bulge = b;
        return;
    }
    const double t = (x - s) / (f - s);
    const Segment seg(vertices[k], vertices[k + 1], b);
    if (seg.isArc)
    {
        const double w = seg.sweepMagnitude();
        point = seg.arc.evalPoint(t * w);
        // The bulge depends on the sweep, so a part of an arc needs a new one. Half of a half
        // circle has w = 3.1416 and t = 0.5, giving tan(1.5708 / 4), about 0.414. The angles are
        // unsigned here, so the sign of a clockwise arc is put back afterwards.
        bulge = rest ? std::tan((w - t * w) / 4.0) : std::tan(t * w / 4.0);
        if (seg.arc.isClockWise())
            bulge = -bulge;
    }
    else
    {
        point = vertices[k] + (vertices[k + 1] - vertices[k]) * t;
        bulge = 0.0;
    }
}

// Area between an arc segment and its chord, negative for a clockwise arc.
double signedSegmentArea(const WzGePoint2d& a, const WzGePoint2d& b, double bulge)
{
    // Coincident end points define no arc, whatever the bulge.
    if (a.isEqualTo(b))
        return 0.0;
    const WzGeCircArc2dImpl arc(a, b, bulge, false);
    WzGeInterval interval;
    arc.getInterval(interval);
    double value = 0.0;
    arc.area(interval.lowerBound(), interval.upperBound(), value, WzGeSettings::defaultTolerance);
    return arc.isClockWise() ? -value : value;
}

double chainCross(const WzGeVector2d& a, const WzGeVector2d& b) noexcept
{
    return a.x * b.y - a.y * b.x;
}
} // namespace

// ---- free operations ----------------------------------------------------

double bulgedPolygonArea(const WzArray<WzGePoint2d>& vertices, const WzArray<double>& bulges)
{
    const Index n = vertices.length();
    if (n <= 1)
        return 0.0;
    double area = 0.0;
    // Segment 0 starts at vertex 0, the apex of the triangles below. Its own triangle is therefore
    // empty and only its circular part counts, which is why the loop starts at 1.
    if (bulges.length() > 0 && bulges[0] != 0.0)
        area = signedSegmentArea(vertices[0], vertices[1], bulges[0]);
    for (Index i = 1; i < n; ++i)
    {
        const WzGePoint2d& v = vertices[i];
        const WzGePoint2d& next = vertices[i + 1 < n ? i + 1 : 0];
        if (v.isEqualTo(next))
            continue;
        if (i < bulges.length() && bulges[i] != 0.0)
            area += signedSegmentArea(v, next, bulges[i]);
        // Fan of triangles around vertex 0, positive for counterclockwise order. The unit square
        // (0,0), (1,0), (1,1), (0,1) adds 0.5, then 0.5, then 0 for the side that returns to
        // vertex 0.
        area += chainCross(v - vertices[0], next - vertices[0]) / 2.0;
    }
    return area;
}

void bulgedPolylineLengths(const WzArray<WzGePoint2d>& vertices, const WzArray<double>& bulges,
                           WzArray<double>& lengths)
{
    // Fewer than two vertices leave the result empty, so a caller must check before it reads the
    // last entry. For (0,0), (3,0), (3,4) without bulges the result is 3, 7.
    lengths.clear();
    const Index n = vertices.length();
    if (n < 2)
        return;
    lengths.reserve(n - 1);
    double sum = 0.0;
    for (Index i = 0; i + 1 < n; ++i)
    {
        sum += Segment(vertices[i], vertices[i + 1], bulgeOf(bulges, i)).length;
        lengths.append(sum);
    }
}

bool trimBulgedPolyline(const WzArray<WzGePoint2d>& vertices, const WzArray<double>& bulges, double from,
                        double to, WzArray<WzGePoint2d>& outVertices, WzArray<double>& outBulges)
{
    // Written as negated tests so that NaN bounds are turned away too. The vertex count check also
    // guarantees that lengths has a last entry.
    if (!(from >= 0.0) || !(from <= to) || vertices.length() < 2)
        return false;
    WzArray<double> lengths;
    bulgedPolylineLengths(vertices, bulges, lengths);
    const double total = lengths.last();
    // A start within 1e-10 of the end, or past it, leaves nothing to return, whereas an end past
    // the total is pulled back.
    if (from >= total - 1e-10)
        return false;
    if (to > total + 1e-10)
        to = total;
    const Index count = lengths.length();
    Index u = 0;
    // u and e become the first segments that end at or after from and to. On (0,0), (3,0), (3,4)
    // the lengths are 3, 7; the range 1 to 5 gives u = 0 and e = 1, and the output is (1,0),
    // (3,0), (3,2).
    while (u < count && lengths[u] < from)
        ++u;
    Index e = 0;
    while (e < count && lengths[e] < to)
        ++e;
    // to may still exceed the total by up to 1e-10 and then match no segment, so the last one
    // takes it.
    if (e >= count)
        e = count - 1;
    WzGePoint2d pa, pb;
    double ba = 0.0, bb = 0.0;
    pointAndBulgeAtLength(vertices, bulges, lengths, u, from, true, pa, ba);
    pointAndBulgeAtLength(vertices, bulges, lengths, e, to, false, pb, bb);
    // The input arrays are read again after this, so the outputs must be different objects from
    // the inputs.
    outVertices.clear();
    outBulges.clear();
    if (u == e)
    {
        outVertices.append(pa);
        outVertices.append(pb);
        const double b = bulgeOf(bulges, u);
        if (!isStraightBulge(b))
        {
            const Segment seg(vertices[u], vertices[u + 1], b);
            if (seg.isArc && seg.length > 0.0)
            {
                // Both cuts lie on the same arc, so neither ba nor bb fits; the sweep is scaled by
                // the share of the length that is kept.
                double trimmed = std::tan(seg.sweepMagnitude() * (to - from) / (4.0 * seg.length));
                if (seg.arc.isClockWise())
                    trimmed = -trimmed;
                outBulges.append(trimmed);
                outBulges.append(0.0);
            }
        }
        return true;
    }
    outVertices.append(pa);
    for (Index i = u + 1; i <= e; ++i)
        outVertices.append(vertices[i]);
    outVertices.append(pb);
    bool anyBulge = !isStraightBulge(ba) || !isStraightBulge(bb);
    for (Index i = u; i <= e && !anyBulge; ++i)
        anyBulge = !isStraightBulge(bulgeOf(bulges, i));
    if (anyBulge)
    {
        outBulges.append(ba);
        for (Index i = u + 1; i < e; ++i)
            outBulges.append(bulgeOf(bulges, i));
        outBulges.append(bb);
        // The last vertex starts no segment; its 0 makes the array hold one bulge per output
        // vertex.
        outBulges.append(0.0);
    }
    return true;
}

bool hasBulges(const WzGeSegmentChain2dImpl& chain)
{
    for (const double b : chain.bulges())
        if (!isStraightBulge(b))
            return true;
    return false;
}

// ---- polyline -----------------------------------------------------------

WzGePolyline2dImpl::WzGePolyline2dImpl(const WzGeCurve2dImpl& curve, double approximation)
{
    WzGeInterval interval(1e-12);
    curve.getInterval(interval);
    if (!interval.isBounded())
    {
        WzGeSettings::errorHandler(eInvalidInput);
        return;
    }
    // No parameters are requested and no bulges are set, so even a circular curve becomes a chain
    // of straight segments.
    curve.getSamplePoints(interval.lowerBound(), interval.upperBound(), approximation, m_vertices, nullptr);
}

bool WzGePolyline2dImpl::isKindOf(WzGeEntityKind kind) const
{
    return kind == kPolyline2d || WzGeSplineEnt2dImpl::isKindOf(kind);
}

WzGeEntityKind WzGePolyline2dImpl::type() const
{
    return kPolyline2d;
}

WzGeEntity2dImpl* WzGePolyline2dImpl::copy() const
{
    return new WzGePolyline2dImpl(*this);
}

bool WzGePolyline2dImpl::isEqualTo(const WzGeEntity2dImpl& other, const WzGeTolerance& tol) const
{
    // type() is virtual, so this also serves chains, which call it from their own isEqualTo. A
    // plain polyline does not equal a chain with the same vertices.
    if (other.type() != type())
        return false;
    const auto& o = static_cast<const WzGePolyline2dImpl&>(other);
    // Stored lengths must match: a missing bulge and a stored 0 compare as different although both
    // mean a straight segment. The negated comparisons below make NaN unequal.
    if (m_bulges.length() != o.m_bulges.length() || m_vertices.length() != o.m_vertices.length())
        return false;
    for (Index i = 0; i < m_bulges.length(); ++i)
        if (!(std::fabs(m_bulges[i] - o.m_bulges[i]) <= tol.pointValue))
            return false;
    for (Index i = 0; i < m_vertices.length(); ++i)
        if (!((m_vertices[i] - o.m_vertices[i]).length() <= tol.pointValue))
            return false;
    return true;
}

WzGeEntity2dImpl& WzGePolyline2dImpl::transformBy(const WzGeMatrix2d& m)
{
    for (Index i = 0; i < m_vertices.length(); ++i)
        m_vertices.writableAt(i).transformBy(m);
    // If the transformed axes form a left-handed pair, the matrix mirrors the curve and
    // counterclockwise arcs become clockwise, so the bulges change sign. Rotation, translation and
    // uniform scaling leave sweeps, and so bulges, as they are.
    WzGePoint2d origin;
    WzGeVector2d x, y;
    m.getCoordSystem(origin, x, y);
    if (chainCross(x, y) < 0.0)
        for (Index i = 0; i < m_bulges.length(); ++i)
            m_bulges.writableAt(i) = -m_bulges[i];
    return *this;
}

void WzGePolyline2dImpl::getInterval(WzGeInterval& interval) const
{
    // When the first and last vertex coincide, the closing segment has length 0 and adds nothing.
    const SegmentWalk walk(m_vertices, m_bulges, isClosed(WzGeSettings::defaultTolerance));
    double sum = 0.0;
    for (Index i = 0; i < walk.count(); ++i)
        sum += walk.at(i).length;
    interval.set(0.0, sum);
}

double WzGePolyline2dImpl::paramOf(const WzGePoint2d& point, const WzGeTolerance& tol) const
{
    if (m_vertices.isEmpty())
        throw WzError_InvalidIndex();
    // The first segment holding the point wins, so where a curve crosses itself the smaller
    // parameter is returned. On (0,0), (3,0), (3,4) the point (3,2) misses segment 0, which adds
    // 3, and lies 2 along segment 1, giving 5.
    const SegmentWalk walk(m_vertices, m_bulges, isClosed(WzGeSettings::defaultTolerance));
    double sum = 0.0;
    for (Index i = 0; i < walk.count(); ++i)
    {
        const Segment seg = walk.at(i);
        if (seg.isOn(point, tol))
            return sum + seg.lengthTo(point);
        sum += seg.length;
    }
    if (!point.isEqualTo(m_vertices.last()))
        WzGeSettings::errorHandler(eInvalidInput);
    return sum;
}

bool WzGePolyline2dImpl::isClosed(const WzGeTolerance& tol) const
{
    if (m_vertices.isEmpty())
        return true;
    return m_vertices.first().isEqualTo(m_vertices.last(), tol);
}

bool WzGePolyline2dImpl::area(double start, double end, double& value, const WzGeTolerance&) const
{
    WzGeInterval interval;
    getInterval(interval);
    // Equal bounds stand for the whole curve, as in appendSamplePoints. If trimming fails further
    // down, value is left untouched.
    if (start == end || (start == 0.0 && end == interval.upperBound()))
    {
        value = std::fabs(bulgedPolygonArea(m_vertices, m_bulges));
        return true;
    }
    WzArray<WzGePoint2d> vertices;
    WzArray<double> bulges;
    if (!trimBulgedPolyline(m_vertices, m_bulges, start, end, vertices, bulges))
        return false;
    value = std::fabs(bulgedPolygonArea(vertices, bulges));
    return true;
}

bool WzGePolyline2dImpl::hasStartPoint(WzGePoint2d& point) const
{
    if (m_vertices.isEmpty())
        return false;
    point = m_vertices.first();
    return true;
}

bool WzGePolyline2dImpl::hasEndPoint(WzGePoint2d& point) const
{
    if (m_vertices.isEmpty())
        return false;
    point = m_vertices.last();
    return true;
}

WzGePoint2d WzGePolyline2dImpl::evalPoint(double param) const
{
    if (m_vertices.isEmpty())
        throw WzError_InvalidIndex();
    if (param < 0.0)
    {
        WzGeSettings::errorHandler(eInvalidInput);
        return m_vertices.first();
    }
    const bool closed = isClosed(WzGeSettings::defaultTolerance);
    const SegmentWalk walk(m_vertices, m_bulges, closed);
    double x = param;
    double a = x;
    // A closed curve repeats: one walk measures the length, a second one
    // evaluates the parameter reduced by whole periods.
    for (int pass = 0; pass < 2; ++pass)
    {
        a = x;
        for (Index i = 0; i < walk.count(); ++i)
        {
            const Segment seg = walk.at(i);
            if (a <= seg.length)
                return seg.pointAt(a);
            a -= seg.length;
        }
        // x - a is the length walked. With a length of 10 and param 25, a ends at 15, x becomes 5
        // and the second pass finds it. A curve without length leaves a equal to x and stops here,
        // before fmod could divide by 0.
        const double total = x - a;
        if (!closed || !(a != x) || !(total > 0.0))
            break;
        x = std::fmod(x, total);
    }
    // Rounding can leave a tiny remainder after the last segment; up to 1e-10 it counts as the end
    // and is not reported.
    if (!(a <= 1e-10 && a >= -1e-10))
        WzGeSettings::errorHandler(eInvalidInput);
    return m_vertices.last();
}

void WzGePolyline2dImpl::appendSamplePoints(double from, double to, double approximation,
                                            WzArray<WzGePoint2d>& points, WzArray<double>* params) const
{
    if (m_vertices.isEmpty())
        return;
    const bool closed = isClosed(WzGeSettings::defaultTolerance);
    WzArray<WzGePoint2d> extended;
    const WzArray<WzGePoint2d>* list = &m_vertices;
    // Repeating vertex 0 in a copy makes the closing segment an ordinary one, so the walk below
    // stays open and its indices match cum. A surplus bulge forces this even when the ends already
    // coincide.
    if (type() == WzGeSegmentChain2dImpl::kKind && closed &&
        (!m_vertices.first().isEqualTo(m_vertices.last()) || m_vertices.length() < m_bulges.length()))
    {
        extended = m_vertices;
        extended.append(m_vertices.first());
        list = &extended;
    }
    const WzArray<WzGePoint2d>& vertices = *list;
    const Index n = vertices.length();
    const SegmentWalk walk(vertices, m_bulges, false);

    // Cumulative lengths at the vertices.
    WzArray<double> cum;
    cum.reserve(n);
    // cum[i] is the parameter of vertex i, so there is one entry more than there are segments.
    cum.append(0.0);
    for (Index i = 0; i < walk.count(); ++i)
        cum.append(cum.last() + walk.at(i).length);
    const double total = cum.last();

    bool whole = false;
    // Equal bounds ask for the whole curve. Other ranges may stick out by 1e-10 at either end and
    // are clamped; anything further out returns without samples or a report.
    if (from == to)
    {
        whole = true;
        from = 0.0;
        to = total;
    }
    else if (from < to)
    {
        whole = from == 0.0 && to == total;
        if (!whole && (!(from >= -1e-10) || !(to <= total + 1e-10)))
            return;
        if (from < 0.0)
            from = 0.0;
        if (to > total)
            to = total;
    }
    else
    {
        return; // also NaN
    }
    if (n < 2)
        return;

    if (whole)
    {
        const Index first = points.length();
        for (Index i = 0; i + 1 < n; ++i)
        {
            const Segment seg = walk.at(i);
            appendSegment(seg, cum[i], cum[i], cum[i + 1], true, i + 2 == n, approximation, points, params);
        }
        // Rounding must not leave a gap in a closed curve, so its last sample repeats its first.
        // The index first is needed because points may already hold samples from the caller.
        if (closed && points.length() > first)
            points.setAt(points.length() - 1, points[first]);
        return;
    }

    // The segments holding from and to.
    Index i0 = n, i1 = n;
    for (Index i = 0; i + 1 < n; ++i)
    {
        // Half-open ranges give a joint to the later segment and skip segments of length 0. The
        // end of the curve fits none of them, so i1 falls back to the last segment. With cum 0, 3,
        // 7 the range 3 to 7 gives i0 = 1 and i1 = 1.
        if (i0 == n && cum[i] <= from && from < cum[i + 1])
            i0 = i;
        if (i1 == n && cum[i] <= to && to < cum[i + 1])
            i1 = i;
    }
    if (i1 == n)
        i1 = n - 2;
    if (i0 == n || i1 < i0)
        return;
    if (i0 == i1)
    {
        appendSegment(walk.at(i0), cum[i0], from, to, false, true, approximation, points, params);
        return;
    }
    // The pieces before the last leave out their end point, which the following piece supplies as
    // its start.
    appendSegment(walk.at(i0), cum[i0], from, cum[i0 + 1], false, false, approximation, points, params);
    for (Index i = i0 + 1; i < i1; ++i)
        appendSegment(walk.at(i), cum[i], cum[i], cum[i + 1], true, false, approximation, points, params);
    if (std::fabs(cum[i1] - to) > 1e-10)
    {
        appendSegment(walk.at(i1), cum[i1], cum[i1], to, false, true, approximation, points, params);
    }
    else
    {
        // The range ends on vertex i1, so segment i1 contributes nothing but this vertex, which
        // the piece before it left out.
        points.append(vertices[i1]);
        if (params)
            params->append(to);
    }
}

double WzGePolyline2dImpl::startParam() const
{
    return m_vertices.isEmpty() ? 0.0 : paramOf(m_vertices.first(), WzGeSettings::defaultTolerance);
}

double WzGePolyline2dImpl::endParam() const
{
    return m_vertices.isEmpty() ? 0.0 : paramOf(m_vertices.last(), WzGeSettings::defaultTolerance);
}

WzGePoint2d WzGePolyline2dImpl::startPoint() const
{
    return m_vertices.first();
}

WzGePoint2d WzGePolyline2dImpl::endPoint() const
{
    return m_vertices.last();
}

WzGePoint2d WzGePolyline2dImpl::fitPointAt(int index) const
{
    // A negative index is caught before the cast to the array's index type; the upper bound is
    // left to getAt.
    if (index < 0)
        throw WzError_InvalidIndex();
    return m_vertices.getAt(static_cast<Index>(index));
}

WzGePolyline2dImpl& WzGePolyline2dImpl::setFitPointAt(int index, const WzGePoint2d& point)
{
    if (index < 0 || static_cast<Index>(index) >= m_vertices.length())
    {
        WzGeSettings::errorHandler(eInvalidInput);
        return *this;
    }
    m_vertices.setAt(static_cast<Index>(index), point);
    return *this;
}

// ---- segment chain ------------------------------------------------------

WzGeSegmentChain2dImpl::WzGeSegmentChain2dImpl(const WzGePolyline2dImpl& polyline)
    : WzGePolyline2dImpl(polyline)
{
    // The cast needs a real chain. A plain polyline gives an open chain even if its end points
    // coincide.
    if (polyline.type() == kKind)
        m_closed = static_cast<const WzGeSegmentChain2dImpl&>(polyline).m_closed;
}

bool WzGeSegmentChain2dImpl::isKindOf(WzGeEntityKind kind) const
{
    return kind == kKind || WzGePolyline2dImpl::isKindOf(kind);
}

WzGeEntityKind WzGeSegmentChain2dImpl::type() const
{
    return kKind;
}

WzGeEntity2dImpl* WzGeSegmentChain2dImpl::copy() const
{
    return new WzGeSegmentChain2dImpl(*this);
}

bool WzGeSegmentChain2dImpl::isEqualTo(const WzGeEntity2dImpl& other, const WzGeTolerance& tol) const
{
    // The type is tested first because the flag of the other object can be read only if it is a
    // chain.
    if (other.type() != kKind || static_cast<const WzGeSegmentChain2dImpl&>(other).m_closed != m_closed)
        return false;
    return WzGePolyline2dImpl::isEqualTo(other, tol);
}

// getInterval, paramOf, evalPoint and appendSamplePoints of the base class ask this function, so
// for a chain the flag, not the position of its end points, makes the curve periodic and adds the
// closing segment.
bool WzGeSegmentChain2dImpl::isClosed(const WzGeTolerance&) const
{
    return m_closed;
}
