/*
 * Keeps a chain of vertices with two derived tables, the length of each segment and the length
 * before each vertex, and answers curve queries from them. refreshLengths rebuilds the tables and
 * the interval, so it has to run after a change of the vertices and before a lookup by parameter.
 * Evaluation and splitting find the segment of a parameter by binary search, then interpolate
 * along it. Intersection with polylines and NURBS curves goes the other way: crossings are found
 * segment by segment and become parameters by adding the length before the segment.
 */
#include "geometry/curves/WzGePolyline3dImpl.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "geometry/curves/WzGeBoundBlock3d.h"
#include "geometry/curves/WzGeCircArc3dImpl.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/curves/WzGeCurveIntersect3d.h"
#include "geometry/curves/WzGeEllipArc3dImpl.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/curves/WzGeLinearEnt3dImpl.h"
#include "geometry/curves/WzGePolyline3d.h"
#include "geometry/nurbs/WzGeNurbCurve3dRecord.h"
#include "geometry/surfaces/WzGePlane.h"
#include "runtime/errors/WzError.h"

namespace
{
// Segments shorter than this carry no direction.
constexpr double kShortSegment = 1e-10;

void reportPolylineInput()
{
    // The handler may return, so the caller must still produce a result or throw after this call.
    WzGeSettings::errorHandler(eInvalidInput);
}

// Boxes over runs of consecutive segments of a polyline, so that a query visits
// only the runs whose boxes meet its own; the candidates come out in increasing
// segment order.
class SegmentBoxTree
{
public:
    // Builds the levels from the bottom up: level 0 has one box per segment, and each further
    // level joins neighbours in pairs until one box is left. Five segments give levels of 5, 3, 2
    // and 1 boxes. The margin widens only these boxes, not the box of a query, so it has to cover
    // the whole distance at which two segments may still count as meeting.
    SegmentBoxTree(const WzGePoint3d* v, unsigned vertexCount, double margin)
    {
        // Fewer than two vertices leave level 0 empty. It is pushed all the same, because query
        // reads the front level without asking whether there is one.
        const unsigned n = vertexCount > 1 ? vertexCount - 1 : 0;
        std::vector<Box> level(n);
        for (unsigned i = 0; i < n; ++i)
        {
            level[i].lo = {std::fmin(v[i].x, v[i + 1].x) - margin, std::fmin(v[i].y, v[i + 1].y) - margin,
                           std::fmin(v[i].z, v[i + 1].z) - margin};
            level[i].hi = {std::fmax(v[i].x, v[i + 1].x) + margin, std::fmax(v[i].y, v[i + 1].y) + margin,
                           std::fmax(v[i].z, v[i + 1].z) + margin};
        }
        m_levels.push_back(std::move(level));
        while (m_levels.back().size() > 1)
        {
            const std::vector<Box>& below = m_levels.back();
            std::vector<Box> above((below.size() + 1) / 2);
            for (std::size_t i = 0; i < above.size(); ++i)
            {
                above[i] = below[2 * i];
                // With an odd count the last box has no partner and goes up alone.
                if (2 * i + 1 < below.size())
                    above[i].add(below[2 * i + 1]);
            }
            // The reference below points into m_levels and may dangle once this call reallocates,
            // so above has to be complete by now.
            m_levels.push_back(std::move(above));
        }
    }

    // Segments whose boxes meet the box of a and b.
    void query(const WzGePoint3d& a, const WzGePoint3d& b, std::vector<unsigned>& out) const
    {
        out.clear();
        if (m_levels.front().empty())
            return;
        Box q;
        q.lo = {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)};
        q.hi = {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)};
        visit(static_cast<unsigned>(m_levels.size() - 1), 0, q, out);
    }

private:
    struct Box
    {
        WzGePoint3d lo;
        WzGePoint3d hi;
        void add(const Box& o)
        {
            lo = {std::fmin(lo.x, o.lo.x), std::fmin(lo.y, o.lo.y), std::fmin(lo.z, o.lo.z)};
            hi = {std::fmax(hi.x, o.hi.x), std::fmax(hi.y, o.hi.y), std::fmax(hi.z, o.hi.z)};
        }
        bool meets(const Box& o) const
        {
            // Boxes are apart only when some axis separates them, so mere touching counts as
            // meeting. A comparison with NaN is false and therefore rules no pair out.
            return !(o.hi.x < lo.x || o.lo.x > hi.x || o.hi.y < lo.y || o.lo.y > hi.y || o.hi.z < lo.z ||
                     o.lo.z > hi.z);
        }
    };

    // Descends from a box to its children 2 * index and 2 * index + 1 one level down, dropping a
    // branch as soon as its box misses q. Taking the lower child first is what yields the
    // increasing segment order.
    void visit(unsigned level, std::size_t index, const Box& q, std::vector<unsigned>& out) const
    {
        if (!m_levels[level][index].meets(q))
            return;
        if (level == 0)
        {
            out.push_back(static_cast<unsigned>(index));
            return;
        }
        const std::vector<Box>& below = m_levels[level - 1];
        for (std::size_t child = 2 * index; child < 2 * index + 2 && child < below.size(); ++child)
            visit(level - 1, child, q, out);
    }

    std::vector<std::vector<Box>> m_levels;
};

// A crossing at a vertex of this polyline is found by the segments on both
// sides of it: it is reported once.
void appendUnlessRepeated(const WzGePoint3d& p, double onThis, double onOther, WzArray<WzGePoint3d>& points,
                          WzArray<double>& paramsOnThis, WzArray<double>& paramsOnOther, unsigned first)
{
    // Only the last entry is compared, so callers have to go through the segments in order. With a
    // vertex at length 3 the segment before it gives 0 + 3 and the one after it 3 + 0, which
    // agree. Both parameters must match: where the other curve passes twice through one place, its
    // two parameters differ and both crossings stay.
    const unsigned a = paramsOnThis.length();
    const unsigned b = paramsOnOther.length();
    if (points.length() > first && a > 0 && b > 0 && std::fabs(paramsOnThis[a - 1] - onThis) <= kShortSegment &&
        std::fabs(paramsOnOther[b - 1] - onOther) <= kShortSegment)
        return;
    points.append(p);
    paramsOnThis.append(onThis);
    paramsOnOther.append(onOther);
}
} // namespace

double wzGeFanArea(const WzGePoint3d* points, unsigned count)
{
    WzGeVector3d sum;
    // Fewer than three points give no triangle and area 0. The cross products are added as vectors
    // before the length is taken, so in a concave outline the triangles that turn the other way
    // subtract instead of adding.
    for (unsigned j = 1; j + 1 < count; ++j)
        sum += (points[j] - points[0]).crossProduct(points[j + 1] - points[0]);
    return 0.5 * sum.length();
}

WzGePolyline3dImpl::WzGePolyline3dImpl(const WzArray<WzGePoint3d>& points) : m_points(points)
{
    refreshLengths();
}

WzGePolyline3dImpl::WzGePolyline3dImpl(int count, const WzGePoint3d* points)
{
    if (count < 0 || (count > 0 && !points))
    {
        // A null block with count 0 is accepted without a report. After a report the count drops
        // to 0, so the loop never touches the block.
        reportPolylineInput();
        count = 0;
    }
    for (int i = 0; i < count; ++i)
        m_points.append(points[i]);
    refreshLengths();
}

WzGePolyline3dImpl::WzGePolyline3dImpl(const WzGeCurve3dImpl& curve, double approximation)
{
    WzGeInterval interval(1e-12);
    curve.getInterval(interval);
    if (!interval.isBounded())
    {
        reportPolylineInput();
        // Run even without vertices, so that the interval is 0 to 0 as for any other empty
        // polyline.
        refreshLengths();
        return;
    }
    // The parameters of the samples are not asked for: the polyline is parameterised by its own
    // length, so a parameter of the source curve does not carry over to it.
    curve.getSamplePoints(interval.lowerBound(), interval.upperBound(), approximation, m_points, nullptr);
    refreshLengths();
}

void WzGePolyline3dImpl::refreshLengths()
{
    // For n vertices m_before gets n entries and m_lengths n - 1, with m_before[i + 1] equal to
    // m_before[i] + m_lengths[i]. Segments of length 3 and 4 give lengths 3, 4, before 0, 3, 7 and
    // the interval 0 to 7. The entries of m_before never decrease for finite vertices, which the
    // binary searches depend on. One vertex or none gives the interval 0 to 0.
    m_lengths.clear();
    m_before.clear();
    const unsigned n = m_points.length();
    const WzGePoint3d* p = m_points.asArrayPtr();
    double total = 0.0;
    for (unsigned i = 0; i < n; ++i)
    {
        m_before.append(total);
        if (i + 1 < n)
        {
            const double d = p[i].distanceTo(p[i + 1]);
            m_lengths.append(d);
            total += d;
        }
    }
    m_interval.set(0.0, total);
}

bool WzGePolyline3dImpl::isKindOf(WzGeEntityKind kind) const
{
    return kind == kPolyline3d || WzGeSplineEnt3dImpl::isKindOf(kind);
}

WzGeEntityKind WzGePolyline3dImpl::type() const
{
    return kPolyline3d;
}

WzGeEntity3dImpl* WzGePolyline3dImpl::copy() const
{
    return new WzGePolyline3dImpl(*this);
}

bool WzGePolyline3dImpl::isEqualTo(const WzGeEntity3dImpl& other, const WzGeTolerance& tol) const
{
    // The types have to match before the cast below is valid.
    if (other.type() != type())
        return false;
    const auto& o = static_cast<const WzGePolyline3dImpl&>(other);
    if (m_lengths.length() != o.m_lengths.length() || m_points.length() != o.m_points.length())
        return false;
    for (unsigned i = 0; i < m_points.length(); ++i)
        if (!m_points[i].isEqualTo(o.m_points[i], tol))
            return false;
    // Vertices that agree within the tolerance can still shift apart at both ends of a segment, so
    // the lengths, and with them the parameters, are held to the tolerance separately.
    for (unsigned i = 0; i < m_lengths.length(); ++i)
        if (std::fabs(m_lengths[i] - o.m_lengths[i]) > tol.pointValue)
            return false;
    return true;
}

void WzGePolyline3dImpl::getInterval(WzGeInterval& interval) const
{
    interval = m_interval;
}

WzGeBoundBlock3d WzGePolyline3dImpl::orthoBoundBlock() const
{
    if (m_points.isEmpty())
        throw WzError_InvalidIndex();
    // A straight segment stays inside the box of its two ends, so the vertices alone are enough.
    WzGeBoundBlock3d block(m_points[0], m_points[0]);
    for (unsigned i = 1; i < m_points.length(); ++i)
        block.extend(m_points[i]);
    return block;
}

// Drops the point onto each segment and keeps the nearest foot. For vertices (0,0), (3,0), (3,4)
// and the point (4,2) the squared distances are 5 and 1, so the second segment wins with foot
// (3,2) and the result is 3 + 2 = 5. The point need not lie on the polyline.
double WzGePolyline3dImpl::paramOf(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    const unsigned n = m_points.length();
    if (n < 2)
        throw WzError_InvalidIndex();
    const WzGePoint3d* p = m_points.asArrayPtr();
    double best = DBL_MAX;
    double result = 0.0;
    for (unsigned i = 1; i < n; ++i)
    {
        const WzGeLineSeg3dImpl segment(p[i - 1], p[i]);
        const WzGePoint3d foot = segment.closestPointTo(point, tol);
        const double d = (foot - point).lengthSqrd();
        // The strict comparison lets the earliest segment win a tie: the common start and end
        // point of a closed polyline gives 0, not the full length.
        if (d < best)
        {
            best = d;
            result = m_before[i - 1] + p[i - 1].distanceTo(foot);
        }
    }
    return result;
}

// Sets the plane through the first vertex and returns true when the vertices fix no normal, in
// which case the plane is one of many that hold them. False means only that a normal was found;
// whether the vertices lie on the plane is left to isPlanar. At least one vertex is required.
bool WzGePolyline3dImpl::planeOfVertices(WzGePlane& plane, const WzGeTolerance& tol) const
{
    const unsigned n = m_points.length();
    const WzGePoint3d* p = m_points.asArrayPtr();
    WzGeVector3d sum;
    WzGeVector3d estimate;
    double longest = 0.0;
    for (unsigned i = 1; i + 1 < n; ++i)
    {
        sum += (p[i] - p[i - 1]).crossProduct(p[i + 1] - p[i]);
        // The longest running sum is kept because the final one can cancel. The zigzag (0,0),
        // (1,0), (1,1), (2,1) turns by +1 and then by -1: the total is 0, yet the estimate keeps
        // the normal of the first turn.
        const double l = sum.length();
        if (l > longest)
        {
            longest = l;
            estimate = sum;
        }
    }
    WzGeStatus status = kGeOk;
    estimate.normalize(tol, status);
    if (status != kGeOk)
    {
        // All vertices on one line or at one point.
        const WzGePoint3d& first = p[0];
        WzGePoint3d other = first;
        for (unsigned i = 1; i < n; ++i)
            if (!p[i].isEqualTo(first, tol))
            {
                other = p[i];
                break;
            }
        // On a line any direction across it serves as the normal; for a single place the z axis is
        // taken.
        plane.set(first, other.isEqualTo(first, tol) ? WzGeVector3d::kZAxis : (other - first).perpVector());
        return true;
    }
    plane.set(p[0], estimate);
    return false;
}

bool WzGePolyline3dImpl::isPlanar(WzGePlane& plane, const WzGeTolerance& tol) const
{
    const unsigned n = m_points.length();
    if (n == 0)
        return false;
    // Vertices on one line lie in the plane just set, so they need no further test.
    if (planeOfVertices(plane, tol))
        return true;
    // Every vertex, the last one too.
    for (unsigned i = 1; i < n; ++i)
        if (!plane.isOn(m_points[i], tol))
            return false;
    return true;
}

bool WzGePolyline3dImpl::isLinear(WzGeLine3d& line, const WzGeTolerance& tol) const
{
    const unsigned n = m_points.length();
    if (n == 0)
        throw WzError_InvalidIndex();
    const WzGePoint3d* p = m_points.asArrayPtr();
    const WzGePoint3d& first = p[0];
    const WzGePoint3d& last = p[n - 1];
    // Also taken by a single vertex, which passes the loop untested and counts as straight.
    if (first.isEqualTo(last, tol))
    {
        // No chord to test against: straight only when all vertices coincide.
        for (unsigned i = 1; i < n; ++i)
            if (!p[i].isEqualTo(first, tol))
                return false;
        line.set(first, last - first);
        return true;
    }
    line.set(first, last);
    // The two end vertices define the line, so only those between them are tested.
    for (unsigned i = 1; i + 1 < n; ++i)
        if (!line.isOn(p[i], tol))
            return false;
    return true;
}

bool WzGePolyline3dImpl::isPeriodic(double&) const
{
    // Holds for a closed polyline as well; the period argument is left untouched.
    return false;
}

double WzGePolyline3dImpl::lengthBetween(double from, double to, const WzGeTolerance& tol) const
{
    if (from > to + tol.pointValue)
        reportPolylineInput();
    // Parameters are lengths, so their difference is the answer. It is not clamped to the
    // interval, and after a report the negative difference is still returned.
    return to - from;
}

double WzGePolyline3dImpl::paramAtLength(double datum, double length, bool positiveDirection, double) const
{
    // The result may lie outside the interval, as nothing is clamped here.
    return positiveDirection ? datum + length : datum - length;
}

// Closes the stretch between the parameters by its chord and takes the fan area. For the unit
// square (0,0), (1,0), (1,1), (0,1), (0,0) the range 0.5 to 2 gives the points (0.5,0), (1,0),
// (1,1) and the area 0.25. Returns false with value untouched when the vertices are not planar.
bool WzGePolyline3dImpl::area(double from, double to, double& value, const WzGeTolerance& tol) const
{
    WzGePlane plane;
    if (!isPlanar(plane, tol))
        return false;
    if (from > to)
        std::swap(from, to);
    // Equal parameters stand for the whole polyline. The full range also takes the vertices
    // directly and needs no evaluation.
    if (from == to || (from == 0.0 && to == m_interval.upperBound()))
    {
        value = wzGeFanArea(m_points.asArrayPtr(), m_points.length());
        return true;
    }
    WzArray<WzGePoint3d> list;
    list.append(evalPoint(from));
    // Strict on both sides, because a vertex exactly at from or to is already supplied by
    // evalPoint.
    for (unsigned i = 0; i < m_points.length(); ++i)
        if (m_before[i] > from && m_before[i] < to)
            list.append(m_points[i]);
    list.append(evalPoint(to));
    value = wzGeFanArea(list.asArrayPtr(), list.length());
    return true;
}

// Cuts at a parameter into pieces that share the cut point. With lengths before the vertices of 0,
// 3, 7 and the parameter 5, k is 1 and s is 2, so the pieces are p0, p1, m and m, p2. A piece that
// would have fewer than two vertices stays null. The pieces are new objects to which no pointer is
// kept here, so they pass to the caller.
void WzGePolyline3dImpl::getSplitCurves(double param, WzGeCurve3d*& piece1, WzGeCurve3d*& piece2) const
{
    piece1 = nullptr;
    piece2 = nullptr;
    if (!std::isfinite(param))
    {
        reportPolylineInput();
        return;
    }
    // Handled before the search, which would put a negative parameter into the first usable
    // segment.
    if (param <= 0.0)
    {
        piece2 = new WzGePolyline3d(m_points);
        return;
    }
    const int k = derivativeSegment(param);
    // Past the end, or with no segment long enough to have a direction, nothing is left to cut off
    // and the whole goes to the first piece.
    if (k < 0)
    {
        piece1 = new WzGePolyline3d(m_points);
        return;
    }
    const WzGePoint3d* p = m_points.asArrayPtr();
    const unsigned n = m_points.length();
    WzArray<WzGePoint3d> first;
    WzArray<WzGePoint3d> second;
    for (int i = 0; i <= k; ++i)
        first.append(p[i]);
    const double s = param - m_before[k];
    const double length = m_lengths[k];
    unsigned rest = static_cast<unsigned>(k) + 1;
    // A cut this close to a vertex uses the vertex itself, so neither piece gets a segment too
    // short to carry a direction. Here p[k] ends the first piece and starts the second.
    if (std::fabs(s) <= kShortSegment)
    {
        second.append(p[k]);
    }
    else if (std::fabs(s - length) > kShortSegment)
    {
        const WzGePoint3d m = p[k] + (p[k + 1] - p[k]).normal() * s;
        first.append(m);
        second.append(m);
    }
    else
    {
        // The second piece gets p[k + 1] from the loop below, so it is not appended to it here.
        first.append(p[k + 1]);
    }
    for (unsigned i = rest; i < n; ++i)
        second.append(p[i]);
    if (first.length() >= 2)
        piece1 = new WzGePolyline3d(first);
    if (second.length() >= 2)
        piece2 = new WzGePolyline3d(second);
}

bool WzGePolyline3dImpl::hasStartPoint(WzGePoint3d& point) const
{
    if (m_points.isEmpty())
        return false;
    point = m_points[0];
    return true;
}

bool WzGePolyline3dImpl::hasEndPoint(WzGePoint3d& point) const
{
    if (m_points.isEmpty())
        return false;
    point = m_points[m_points.length() - 1];
    return true;
}

WzGePoint3d WzGePolyline3dImpl::evalPointAndSegment(double param, int& segment) const
{
    // A parameter may miss either end by the default tolerance and is then treated as that end.
    const double e = WzGeSettings::defaultTolerance.pointValue;
    if (!(param >= -e)) // also NaN
    {
        reportPolylineInput();
        return WzGePoint3d::kOrigin;
    }
    if (m_points.isEmpty())
        throw WzError_InvalidIndex();
    const double t = param < 0.0 ? 0.0 : param;
    const unsigned n = m_points.length();
    const WzGePoint3d* p = m_points.asArrayPtr();
    // First segment whose end is not below t: its end is the length before the
    // next vertex.
    const double* before = m_before.asArrayPtr();
    // The search starts at the second entry, so the index below cannot become negative. A
    // parameter exactly at an inner vertex falls to the segment that ends there: with 0, 3, 7 and
    // t = 3 the segment is 0. derivativeSegment picks the segment that starts there instead, so
    // the two must not be mixed up.
    const double* end = std::lower_bound(before + 1, before + n, t);
    if (end != before + n)
    {
        const unsigned i = static_cast<unsigned>(end - before) - 1;
        segment = static_cast<int>(i);
        const double length = m_lengths[i];
        // Avoids a division by zero or nearly zero where vertices repeat.
        if (std::fabs(length) <= kShortSegment)
            return p[i];
        return p[i] + (p[i + 1] - p[i]) * ((t - before[i]) / length);
    }
    // Reached when t exceeds the last entry by rounding or within the tolerance, and for a single
    // vertex, where the segment index becomes -1.
    if (t <= m_interval.upperBound() + e)
    {
        segment = static_cast<int>(n) - 2;
        return p[n - 1];
    }
    reportPolylineInput();
    return WzGePoint3d::kOrigin;
}

WzGePoint3d WzGePolyline3dImpl::evalPoint(double param) const
{
    int segment = 0;
    return evalPointAndSegment(param, segment);
}

// With 0, 3, 7 the parameter 3 gives segment 1, the one that leaves the vertex. Negative
// parameters are not refused here, so callers deal with them first. The segment returned is longer
// than kShortSegment, so they may divide by its length.
int WzGePolyline3dImpl::derivativeSegment(double t) const
{
    const unsigned n = m_points.length();
    if (n < 2)
        return -1;
    const double* before = m_before.asArrayPtr();
    const double* lengths = m_lengths.asArrayPtr();
    // First segment whose end lies beyond t, then past the segments too short
    // to carry a direction.
    const double* end = std::upper_bound(before + 1, before + n, t);
    for (unsigned i = static_cast<unsigned>(end - before) - 1; i + 1 < n; ++i)
        if (std::fabs(lengths[i]) > kShortSegment)
            return static_cast<int>(i);
    // At the very end: the last segment that carries a direction (vertices
    // repeated at the end do not make the end point fail).
    for (unsigned last = n - 1; last-- > 0;)
        if (std::fabs(lengths[last]) > kShortSegment)
            return std::fabs(before[last + 1] - t) <= kShortSegment ? static_cast<int>(last) : -1;
    return -1;
}

WzGePoint3d WzGePolyline3dImpl::evalPoint(double param, int count, WzArray<WzGeVector3d>& derivatives) const
{
    const double e = WzGeSettings::defaultTolerance.pointValue;
    if (!(param >= -e) || count > 64)
    {
        reportPolylineInput();
        return WzGePoint3d::kOrigin;
    }
    const double t = param < 0.0 ? 0.0 : param;
    if (count >= 0)
    {
        // A straight segment has zero derivatives above the first, so those are cleared here and
        // entry 0 is set once the segment is known. A negative count leaves the array as it is.
        derivatives.setLogicalLength(static_cast<std::uint32_t>(count));
        for (int i = 1; i < count; ++i)
            derivatives[i] = WzGeVector3d();
    }
    if (m_points.isEmpty())
        throw WzError_InvalidIndex();
    const int k = derivativeSegment(t);
    if (k < 0)
    {
        reportPolylineInput();
        return WzGePoint3d::kOrigin;
    }
    const WzGePoint3d& a = m_points[k];
    const WzGeVector3d d = m_points[k + 1] - a;
    const double length = m_lengths[k];
    // The parameter is length, so the first derivative is the unit direction of the segment.
    if (count >= 1)
        derivatives[0] = d / length;
    return a + d * ((t - m_before[k]) / length);
}

// Walks the segments in order and emits the start of the range, the vertices within it and its
// end. With 0, 3, 7 and the range 1 to 5 the parameters are 1, 3, 5. The approximation is ignored,
// since the vertices reproduce straight segments exactly. Each append to points has its match in
// params when that is given, which keeps the two in step.
void WzGePolyline3dImpl::appendSamplePoints(double from, double to, double, WzArray<WzGePoint3d>& points,
                                            WzArray<double>* params) const
{
    const unsigned n = m_points.length();
    for (unsigned i = 0; i + 1 < n; ++i)
    {
        const double c = m_before[i];
        const double d = m_lengths[i];
        if (from >= c && from <= c + d)
        {
            points.append(evalPoint(from));
            if (params)
                params->append(from);
        }
        else if (from <= c && to >= c)
        {
            points.append(m_points[i]);
            if (params)
                params->append(c);
        }
        // Strict, because an end that falls on a vertex is emitted as that vertex.
        if (to > c && to < c + d)
        {
            points.append(evalPoint(to));
            if (params)
                params->append(to);
        }
    }
    // The loop emits vertices only as segment starts, so the last one is added here.
    if (n > 0 && to >= m_interval.upperBound())
    {
        points.append(m_points[n - 1]);
        if (params)
            params->append(m_interval.upperBound());
    }
}

int WzGePolyline3dImpl::numFitPoints() const
{
    return static_cast<int>(m_points.length());
}

WzGePoint3d WzGePolyline3dImpl::fitPointAt(int index) const
{
    if (index < 0 || static_cast<unsigned>(index) >= m_points.length())
        throw WzError_InvalidIndex();
    return m_points[index];
}

bool WzGePolyline3dImpl::setFitPointAt(int index, const WzGePoint3d& point)
{
    if (index < 0 || static_cast<unsigned>(index) >= m_points.length())
    {
        reportPolylineInput();
        throw WzError_InvalidIndex();
    }
    m_points[index] = point;
    // Moving one vertex changes up to two lengths but shifts the parameters of all that follows,
    // so parameters obtained earlier may no longer fit.
    refreshLengths();
    return true;
}

bool WzGePolyline3dImpl::intersectWith(const WzGeCurve3d& curve, WzArray<WzGePoint3d>& points,
                                       WzArray<double>& paramsOnThis, WzArray<double>& paramsOnOther,
                                       WzArray<WzGeInterval>& overlapsOnThis, WzArray<WzGeInterval>& overlapsOnOther,
                                       const WzGeTolerance& tol) const
{
    if (wzGeRefuseNull(curve))
        return false;
    const WzGePoint3d* v = m_points.asArrayPtr();
    const unsigned n = m_points.length();
    // Points appended before this call are not compared with.
    const unsigned first = points.length();
    (void)overlapsOnThis;
    (void)overlapsOnOther;
    // The curve's type selects the cast, so each case must name the implementation class that
    // belongs to it. The helpers called directly take the other curve as their first operand,
    // hence the parameters on the other come before those on this. An unlisted type returns false
    // and appends nothing.
    switch (curve.type())
    {
    case kCircArc3d:
        return intersectArcWithPolyline(*static_cast<const WzGeCircArc3dImpl*>(curve.impl()), v, n, points,
                                        paramsOnOther, paramsOnThis);
    case kEllipArc3d:
        return intersectEllipseWithPolyline(*static_cast<const WzGeEllipArc3dImpl*>(curve.impl()), v, n, points,
                                            paramsOnOther, paramsOnThis);
    case kLine3d:
        return intersectLineWithPolyline(*static_cast<const WzGeLinearEnt3dImpl*>(curve.impl()), v, n, points,
                                         paramsOnOther, paramsOnThis, tol);
    case kLineSeg3d:
    {
        const auto& seg = *static_cast<const WzGeLineSeg3dImpl*>(curve.impl());
        const WzGeLineSeg3dImpl s(seg.startPoint(), seg.endPoint());
        return intersectSegmentWithPolyline(s, v, n, points, paramsOnOther, paramsOnThis, tol);
    }
    case kPolyline3d:
    {
        const auto& other = *static_cast<const WzGePolyline3dImpl*>(curve.impl());
        const WzGePoint3d* w = other.m_points.asArrayPtr();
        const unsigned m = other.m_points.length();
        // Only the other's segments whose boxes meet this segment's can meet it.
        const SegmentBoxTree boxes(w, m, 2.0 * tol.pointValue + 1e-9);
        std::vector<unsigned> candidates;
        bool found = false;
        for (unsigned i = 0; i + 1 < n; ++i)
        {
            boxes.query(v[i], v[i + 1], candidates);
            if (candidates.empty())
                continue;
            const WzGeLineSeg3dImpl segment(v[i], v[i + 1]);
            WzArray<WzGePoint3d> crossings;
            WzArray<double> onSegment;
            WzArray<double> onOther;
            if (!intersectSegmentWithPolyline(segment, w, m, crossings, onSegment, onOther, tol, &candidates,
                                              other.m_before.asArrayPtr()))
                continue;
            // Set even if the crossings below turn out to be repeats, so true does not promise
            // that this segment added a point.
            found = true;
            for (unsigned j = 0; j < crossings.length(); ++j)
                appendUnlessRepeated(crossings[j], m_before[i] + (crossings[j] - v[i]).length(), onOther[j],
                                     points, paramsOnThis, paramsOnOther, first);
        }
        return found;
    }
    case kNurbCurve3d:
    {
        const auto& nurbs = *static_cast<const WzGe_NurbCurve3dImpl*>(curve.impl());
        bool found = false;
        for (unsigned i = 0; i + 1 < n; ++i)
        {
            const WzGeLineSeg3d segment(v[i], v[i + 1]);
            WzArray<WzGePoint3d> crossings;
            WzArray<WzGeInterval> overlaps;
            if (!nurbs.intersectWithCurve(segment, crossings, overlaps, tol))
                continue;
            found = true;
            for (unsigned j = 0; j < crossings.length(); ++j)
                appendUnlessRepeated(crossings[j], m_before[i] + (crossings[j] - v[i]).length(),
                                     nurbs.paramOf(crossings[j], tol), points, paramsOnThis, paramsOnOther, first);
        }
        return found;
    }
    default:
        return false;
    }
}
