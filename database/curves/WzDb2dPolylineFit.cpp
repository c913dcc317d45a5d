// Smoothing a 2D polyline by changing its vertices: curve fitting (a pair of
// tangent-continuous arcs per segment), spline fitting (the vertices become
// the frame of a B-spline whose samples are inserted), straightening.

#include "database/curves/WzDb2dPolyline.h"

#include <cmath>
#include <vector>

#include "database/curves/WzDbCurveFiling.h"
#include "database/curves/WzDbPolylineSpline.h"
#include "database/curves/WzDbPolylinesImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "geometry/base/WzGeVector2d.h"
#include "runtime/errors/WzError.h"

using namespace wzcurves;

namespace
{
using B2 = WzPolylineBaseImpl;
constexpr double kFitPi = 3.14159265358979323846;

WzDb2dPolylineImpl* fitImpl(const WzDb2dPolyline* p) { return writable<WzDb2dPolylineImpl>(p); }
WzDb2dVertexImpl* fitVertexImpl(const WzDbObject* p) { return writable<WzDb2dVertexImpl>(p); }

// The vertices in list order, open for write.
std::vector<WzDb2dVertexPtr> vertices2d(WzDb2dPolylineImpl* p)
{
    // Collected in full first, so callers can erase or insert vertices while walking the result
    // without upsetting an iterator.
    std::vector<WzDb2dVertexPtr> out;
    const WzDbObjectIteratorPtr pIterator = p->newIterator(true, true);
    for (; !pIterator->done(); pIterator->step(true, true))
        if (const WzDbObjectPtr pObject = pIterator->entity(WzDb::kForWrite, false))
            out.push_back(checkedCast<WzDb2dVertex>(pObject.get()));
    return out;
}

// Removes a generated vertex: erased when the polyline is resident, else
// left out when the list is rebuilt.
bool isResident(const WzDb2dPolylineImpl* p) { return !p->m_id.isNull(); }

// For a polyline without an id: unwanted vertices go by not being appended again. The pointers in
// kept hold the others while the list is empty.
void rebuildHeld(WzDb2dPolylineImpl* p, const std::vector<WzDb2dVertexPtr>& kept)
{
    p->clearList();
    for (const WzDb2dVertexPtr& v : kept) p->appendSubentity(v.get());
}

double cross2(const WzGeVector2d& a, const WzGeVector2d& b) { return a.x * b.y - a.y * b.x; }
double angleBetween(const WzGeVector2d& a, const WzGeVector2d& b)
{
    // Unsigned angle from 0 to pi. With atan2 no unit vectors are needed and the result stays
    // accurate near 0 and pi, where acos of a dot product loses digits.
    return std::atan2(std::fabs(cross2(a, b)), a.x * b.x + a.y * b.y);
}
WzGeVector2d rotated(const WzGeVector2d& v, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return WzGeVector2d(v.x * c - v.y * s, v.x * s + v.y * c);
}
double lengthOf(const WzGeVector2d& v) { return std::hypot(v.x, v.y); }
WzGeVector2d unit(const WzGeVector2d& v)
{
    const double l = lengthOf(v);
    return l > 0.0 ? WzGeVector2d(v.x / l, v.y / l) : WzGeVector2d(0.0, 0.0);
}
double ccwAngle(const WzGeVector2d& from, const WzGeVector2d& to)
{
    double a = std::atan2(cross2(from, to), from.x * to.x + from.y * to.y);
    if (a < 0.0) a += 2.0 * kFitPi;
    return a;
}

// The frame points a spline fit would keep (vertices not made by fitting).
std::uint64_t framePointCount(WzDb2dPolylineImpl* p)
{
    std::uint64_t n = 0;
    const WzDbObjectIteratorPtr pIterator = p->newIterator(true, true);
    for (; !pIterator->done(); pIterator->step(true, true))
        if (const WzDbObjectPtr pObject = pIterator->entity(WzDb::kForRead, false))
            if (!(static_cast<const WzDb2dVertexImpl*>(WzDbObjectImpl::getImpl(pObject.get()))->m_flags &
                  (WzDb2dVertexImpl::kCurveFitExtra | WzDb2dVertexImpl::kSplineFit)))
                ++n;
    return n;
}

bool tooManySamples(std::uint64_t frames, int kind, bool closed, std::int32_t segments)
{
    // Widening before llabs matters: the magnitude of the lowest 32-bit value does not fit in 32
    // bits.
    const std::uint64_t g = std::uint64_t(std::llabs(std::int64_t(segments)));
    return frames > 2 && splineFitSampleCount(frames, kind == 2 ? 2 : 3, closed, g) > kMaxSplineFitVertices;
}
} // namespace

// The direction of the circle through three consecutive fit points at one
// of them (side 0: the first, 1: the second), along the polyline.
static bool fitCircleTangent(const std::vector<WzGeVector2d>& p, bool closed, std::size_t a, int s, int side,
                             WzGeVector2d& out)
{
    const std::size_t n = p.size();
    if (a >= n) throw WzError_InvalidIndex();
    if (n < 3) return false;
    if (!closed && s == 1 && a + 3 > n) return false;
    if (!closed && s == -1 && a < 2) return false;
    const WzGeVector2d& p0 = p[a];
    // Stepping back adds n - 1 or 2n - 2 before the modulo, since a - 1 would wrap for a = 0. With
    // n = 5 and a = 0 the points are 4 and 3.
    const WzGeVector2d& p1 = p[(a + (s > 0 ? 1 : n - 1)) % n];
    const WzGeVector2d& p2 = p[(a + (s > 0 ? 2 : 2 * n - 2)) % n];
    const WzGeVector2d d1(p1.x - p0.x, p1.y - p0.y), d2(p2.x - p1.x, p2.y - p1.y), d3(p2.x - p0.x, p2.y - p0.y);
    if (lengthOf(d1) <= 1e-10 || lengthOf(d2) <= 1e-10) return false;
    const double sine = std::sin(angleBetween(d1, d3));
    const WzGeVector2d& w = side == 0 ? d1 : d2;
    // A straight run: the chord itself.
    double turn = 0.0;
    if (std::fabs(sine) > 1e-300)
    {
        // Law of sines in the triangle of the three points: side d2 lies opposite the angle at p0.
        // For (1,0), (0,1), (-1,0) the sine is 0.7071 and d2 is 1.4142 long, so the radius is 1.
        const double radius = lengthOf(d2) / (2.0 * sine);
        const double ratio = std::fmin(1.0, std::fmax(-1.0, lengthOf(w) / (2.0 * radius)));
        // A chord and the tangent at its start enclose asin(chord / 2r). In the same example the
        // tangent is (-1,1) turned 45 degrees clockwise, straight up, which is the direction of
        // travel at (1,0).
        turn = (kFitPi / 2.0 - std::acos(ratio)) * (cross2(d1, d3) > 0.0 ? -1.0 : 1.0);
    }
    out = rotated(w, turn);
    // Walking backwards gave the direction against the list order, so it is turned to match the
    // polyline.
    if (s == -1) out = WzGeVector2d(-out.x, -out.y);
    return true;
}

// Drops the vertices made by fitting and turns frame points back into plain ones. With clearBulges
// false the kept vertices retain their bulges.
void WzDb2dPolyline::straighten(bool clearBulges)
{
    WzDb2dPolylineImpl* p = fitImpl(this);
    const bool resident = isResident(p);
    std::vector<WzDb2dVertexPtr> kept;
    WzDb2dVertexImpl* pLastKept = nullptr;
    for (const WzDb2dVertexPtr& v : vertices2d(p))
    {
        WzDb2dVertexImpl* vi = fitVertexImpl(v.get());
        const int type = vi->vertexType();
        if (type == 2 || type == 3)
        {
            // A generated vertex took over the tail of a segment, so its end width goes back to
            // the vertex before. A segment from 1 to 3 that curveFit split at width 2 thus ends at
            // 3 again.
            if (pLastKept) pLastKept->m_endWidth = vi->m_endWidth;
            if (resident) v->erase(true);
            continue;
        }
        if (clearBulges) vi->m_bulge = 0.0;
        vi->m_flags = std::uint8_t(vi->m_flags & ~(WzDb2dVertexImpl::kCurveFitExtra | WzDb2dVertexImpl::kSplineFit |
                                                  WzDb2dVertexImpl::kSplineFrame));
        pLastKept = vi;
        kept.push_back(v);
    }
    if (!resident) rebuildHeld(p, kept);
    p->m_polyFlags = std::uint16_t(p->m_polyFlags & ~(B2::kCurveFit | B2::kSplineFit));
}

// Works in passes: collect points and given tangents, estimate the missing tangents, then replace
// each segment by two arcs meeting in a new vertex. With splineVerticesOnly the samples of
// splineFit are the input, so the straightening that would delete them is left out.
void WzDb2dPolyline::curveFit(bool splineVerticesOnly)
{
    WzDb2dPolylineImpl* p = fitImpl(this);
    if (!splineVerticesOnly) straighten(true);
    std::vector<WzDb2dVertexPtr> used;
    std::vector<WzGeVector2d> pts, tangents;
    std::vector<bool> given;
    for (const WzDb2dVertexPtr& v : vertices2d(p))
    {
        const WzDb2dVertexImpl* vi = fitVertexImpl(v.get());
        if (splineVerticesOnly && vi->vertexType() != 2) continue;
        used.push_back(v);
        pts.push_back(WzGeVector2d(vi->m_position.x, vi->m_position.y));
        const bool has = (vi->m_flags & WzDb2dVertexImpl::kTangentUsed) != 0;
        given.push_back(has);
        tangents.push_back(has ? WzGeVector2d(std::cos(vi->m_tangent), std::sin(vi->m_tangent)) : WzGeVector2d(0, 0));
    }
    std::size_t distinct = 0;
    for (std::size_t i = 0; i < pts.size(); ++i)
        if (i == 0 || lengthOf(WzGeVector2d(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y)) > 1e-10) ++distinct;
    // Set before the early return, so a polyline with too few distinct points is marked as
    // curve-fit although no arcs are made.
    p->m_polyFlags |= B2::kCurveFit;
    if (distinct <= 2) return;
    const bool closed = (p->m_polyFlags & B2::kClosed) != 0;
    const std::size_t n = pts.size();
    auto diff = [&](std::size_t to, std::size_t from) {
        return WzGeVector2d(pts[to].x - pts[from].x, pts[to].y - pts[from].y);
    };
    // The sine of the turn at the point before each one.
    std::vector<double> weight(n, 0.0);
    for (std::size_t j = 0; j < n; ++j)
    {
        if (!closed && j < 2) continue;
        const std::size_t e = (j + n - 1) % n, f = (j + n - 2) % n;
        const WzGeVector2d a = diff(e, f), b = diff(j, e);
        if (lengthOf(a) <= 0.0 || lengthOf(b) <= 0.0) continue;
        weight[j] = std::fabs(cross2(unit(a), unit(b)));
    }
    for (std::size_t j = 0; j < n; ++j)
    {
        if (given[j]) continue;
        WzGeVector2d d(0, 0), in(0, 0);
        if (j > 0)
            d = diff(j, j - 1);
        else if (closed)
            d = diff(0, n - 1);
        if (j + 1 < n)
            in = diff(j + 1, j);
        else if (closed)
            in = diff(0, n - 1);
        const double ld = lengthOf(d), li = lengthOf(in);
        WzGeVector2d t(0, 0);
        bool found = false;
        if (ld > 1e-10 && li > 1e-10)
        {
            // weight is shifted by one: index j + 2 holds the turn at the next point, index j the
            // turn at the previous one. Beyond an open end it reads 0. When both are 0, a circle
            // through the point and its two neighbours decides.
            double h = weight[(j + 2) % n], l = weight[j];
            if (std::fabs(h) <= 1e-10 && std::fabs(l) <= 1e-10)
                found = fitCircleTangent(pts, closed, (j + n - 1) % n, 1, 1, t);
            else
            {
                if (h == 0.0) h = 1.0;
                if (l == 0.0) l = 1.0;
                // Each chord is scaled by the other's length, so only directions count, and a
                // sharper turn at the next point pulls the tangent towards the incoming chord. At
                // a corner of a closed square with chords (1,0) and (0,1) both weights are 1 and t
                // is (1,1).
                t = WzGeVector2d(h * li * d.x + l * ld * in.x, h * li * d.y + l * ld * in.y);
                found = true;
            }
        }
        else if (ld > 1e-10)
            found = fitCircleTangent(pts, closed, j, -1, 0, t);
        else if (li > 1e-10)
            found = fitCircleTangent(pts, closed, j, 1, 0, t);
        // A zero vector means no direction was found; the segments touching this point are then
        // skipped below.
        tangents[j] = found ? t : WzGeVector2d(0, 0);
    }
    if (closed)
    {
        // Repeating the first point lets the loop below treat the closing segment like the others.
        pts.push_back(pts[0]);
        tangents.push_back(tangents[0]);
    }
    const double elevation = p->m_elevation;
    for (std::size_t j = 0; j + 1 < pts.size() && j < used.size(); ++j)
    {
        const WzGeVector2d g(pts[j + 1].x - pts[j].x, pts[j + 1].y - pts[j].y);
        const double c = lengthOf(g);
        const WzGeVector2d& t0 = tangents[j];
        const WzGeVector2d& t1 = tangents[j + 1];
        if (c <= 1e-10 || lengthOf(t0) <= 0.0 || lengthOf(t1) <= 0.0) continue;
        double a = angleBetween(g, t0), b = angleBetween(g, t1);
        // A tangent along the chord means no arcs for this segment. The limit also keeps sin(a)
        // and sin(b), divisors below, away from 0.
        if (std::fabs(a) <= 1e-6 || std::fabs(a - kFitPi) <= 1e-6 || std::fabs(b) <= 1e-6 ||
            std::fabs(b - kFitPi) <= 1e-6)
            continue;
        // True when the tangent lies to the right of the chord. If the two ends differ, the curve
        // bends one way; if they agree, it has to change its bend in between, like an S.
        const bool sa = cross2(g, t0) <= 0.0, sb = cross2(g, t1) <= 0.0;
        WzGeVector2d joint;
        double r1 = 0, r2 = 0, sweep1 = 0, sweep2 = 0;
        if (sa != sb)
        {
            // The joint is the apex of a triangle on the chord with base angles a/2 and b/2, so
            // the arcs sweep a and b. For a unit chord with both angles 45 degrees, e is 0.5412
            // and each bulge is tan(11.25 degrees) = 0.1989; together they form a quarter circle.
            const double ha = a / 2.0, hb = b / 2.0;
            const double q = std::sin(kFitPi - (ha + hb));
            const double e = std::sin(hb) * c / q, f = std::sin(ha) * c / q;
            const WzGeVector2d dir = rotated(unit(g), sa ? -ha : ha);
            joint = WzGeVector2d(pts[j].x + dir.x * e, pts[j].y + dir.y * e);
            r1 = std::sin(kFitPi / 2.0 - ha) * e / std::sin(a);
            r2 = std::sin(kFitPi / 2.0 - hb) * f / std::sin(b);
            sweep1 = a;
            sweep2 = b;
        }
        else if (std::fabs(a - b) > 1e-10)
        {
            double x = kFitPi - b;
            // The triangle's angles must leave room for y. For a = 60 and b = 45 degrees x is 135
            // and the sum 195, so the supplements 120 and 45 are used and y is 15.
            if (x + a > kFitPi)
            {
                a = kFitPi - a;
                x = kFitPi - x;
            }
            const double y = kFitPi - (x + a);
            if (std::fabs(std::sin(y)) <= 1e-12) continue;
            const double v = std::sin(x) * c / std::sin(y), w = std::sin(a) * c / std::sin(y);
            const double k = std::sqrt(w * v), z = y / 2.0;
            if (!(k > 0.0) || std::fabs(std::sin(z)) <= 1e-12) continue;
            r2 = (w * w + k * k - 2.0 * w * k * std::cos(z)) / (2.0 * k * std::sin(z));
            r1 = (v * v + k * k - 2.0 * v * k * std::cos(z)) / (2.0 * k * std::sin(z));
            // Each centre lies on the normal to its tangent, on the side its arc bends to. As the
            // arcs bend opposite ways, they touch on the line between the centres, r1 away from
            // the first.
            const WzGeVector2d n1 = unit(rotated(t0, sa ? kFitPi / 2.0 : -kFitPi / 2.0));
            const WzGeVector2d n2 = unit(rotated(t1, sb ? -kFitPi / 2.0 : kFitPi / 2.0));
            const WzGeVector2d c1(pts[j].x + n1.x * r1, pts[j].y + n1.y * r1);
            const WzGeVector2d c2(pts[j + 1].x + n2.x * r2, pts[j + 1].y + n2.y * r2);
            if (!(r1 + r2 != 0.0)) continue;
            const double ratio = r1 / (r1 + r2);
            joint = WzGeVector2d(c1.x + (c2.x - c1.x) * ratio, c1.y + (c2.y - c1.y) * ratio);
            const WzGeVector2d line(c2.x - c1.x, c2.y - c1.y);
            sweep1 = ccwAngle(line, WzGeVector2d(pts[j].x - c1.x, pts[j].y - c1.y));
            sweep2 = ccwAngle(line, WzGeVector2d(c2.x - pts[j + 1].x, c2.y - pts[j + 1].y));
            // The angles above run against the sweep when the first arc is counter-clockwise, so
            // the rest of the full turn is taken.
            if (sa)
            {
                sweep1 = 2.0 * kFitPi - sweep1;
                sweep2 = 2.0 * kFitPi - sweep2;
            }
        }
        else
        {
            // Equal angles make the S symmetric about the middle of the chord. With c = 4 and a =
            // 30 degrees x is 60, each sweep is 60 degrees and the radius is 4 / (4 * 0.5) = 2.
            joint = WzGeVector2d((pts[j].x + pts[j + 1].x) / 2.0, (pts[j].y + pts[j + 1].y) / 2.0);
            const double x = kFitPi / 2.0 - a;
            sweep1 = sweep2 = kFitPi - 2.0 * x;
            r1 = r2 = c / (4.0 * std::cos(x));
        }
        // A bulge is the tangent of a quarter of the swept angle; the sign given below is positive
        // for counter-clockwise arcs.
        const double q1 = std::tan(sweep1 / 4.0), q2 = std::tan(sweep2 / 4.0);
        const double l1 = std::fabs(r1 * sweep1), l2 = std::fabs(r2 * sweep2);
        if (!std::isfinite(q1) || !std::isfinite(q2) || !std::isfinite(joint.x) || !std::isfinite(joint.y)) continue;
        WzDb2dVertexImpl* vi = fitVertexImpl(used[j].get());
        // Read before m_endWidth is overwritten. The width at the joint follows arc length: from 1
        // to 3 over two equally long arcs it is 2.
        const double s = vi->m_startWidth, e = vi->m_endWidth;
        const double wj = l1 + l2 > 0.0 ? s + (e - s) * l1 / (l1 + l2) : s;
        vi->m_endWidth = wj;
        vi->m_bulge = sa ? q1 : -q1;
        WzDb2dVertexPtr pNew = WzDb2dVertex::createObject();
        pNew->copyContentsFrom(used[j].get());
        WzDb2dVertexImpl* ni = fitVertexImpl(pNew.get());
        ni->m_position = WzGePoint3d(joint.x, joint.y, elevation);
        // By this type straighten recognises the vertex later and removes it.
        pNew->setVertexType(3);
        ni->m_startWidth = wj;
        ni->m_endWidth = e;
        ni->m_bulge = sb ? -q2 : q2;
        insertVertexAt(used[j].get(), pNew.get());
    }
}

// Turns the vertices into a frame and adds samples of a B-spline of degree 2 or 3. The size check
// precedes the changes, so eInvalidInput leaves the polyline as it was, while eNotApplicable comes
// after generated vertices were removed and the rest straightened.
WzResult WzDb2dPolyline::splineFit(int kind, std::int32_t segments)
{
    WzDb2dPolylineImpl* p = fitImpl(this);
    if (kind != 2 && kind != 3) return eInvalidInput;
    const int degree = kind == 2 ? 2 : 3;
    const bool closed = (p->m_polyFlags & B2::kClosed) != 0;
    if (tooManySamples(framePointCount(p), kind, closed, segments)) return eInvalidInput;
    const bool resident = isResident(p);
    std::vector<WzDb2dVertexPtr> kept;
    std::vector<WzGePoint3d> frame;
    double w0 = 0.0, w1 = 0.0;
    for (const WzDb2dVertexPtr& v : vertices2d(p))
    {
        WzDb2dVertexImpl* vi = fitVertexImpl(v.get());
        if (vi->m_flags & (WzDb2dVertexImpl::kCurveFitExtra | WzDb2dVertexImpl::kSplineFit))
        {
            if (resident) v->erase(true);
            continue;
        }
        vi->m_bulge = 0.0;
        vi->m_flags |= WzDb2dVertexImpl::kSplineFrame;
        // The curve's width runs from the first frame point's start width to the last one's end
        // width; widths in between are not used.
        if (frame.empty())
            w0 = vi->m_startWidth;
        else
            w1 = vi->m_endWidth;
        frame.push_back(WzGePoint3d(vi->m_position.x, vi->m_position.y, 0.0));
        kept.push_back(v);
    }
    if (!resident) rebuildHeld(p, kept);
    if (frame.size() <= 2)
    {
        straighten(true);
        return eNotApplicable;
    }
    const std::uint64_t g = std::uint64_t(std::llabs(std::int64_t(segments)));
    const std::uint64_t count = splineFitSampleCount(frame.size(), degree, closed, g);
    p->m_polyFlags = std::uint16_t((p->m_polyFlags & ~B2::kCurveFit) | B2::kSplineFit);
    p->m_curveType = kind == 2 ? 5 : 6;
    const std::vector<WzGePoint3d> samples = sampleUniformBSpline(frame, degree, closed, count);
    std::vector<double> along(samples.size(), 0.0);
    for (std::size_t i = 1; i < samples.size(); ++i)
        along[i] = along[i - 1] + std::hypot(samples[i].x - samples[i - 1].x, samples[i].y - samples[i - 1].y);
    const double total = samples.empty() ? 0.0 : along.back();
    WzArray<WzDb2dVertex*> made;
    std::vector<WzDb2dVertexPtr> hold;
    for (std::size_t i = 0; i < samples.size(); ++i)
    {
        WzDb2dVertexPtr v = WzDb2dVertex::createObject();
        WzDb2dVertexImpl* vi = static_cast<WzDb2dVertexImpl*>(WzDbObjectImpl::getImpl(v.get()));
        vi->m_position = WzGePoint3d(samples[i].x, samples[i].y, p->m_elevation);
        vi->m_flags = WzDb2dVertexImpl::kSplineFit;
        const double here = total > 0.0 ? along[i] / total : 0.0;
        // The last sample has no successor and uses its own place, so it ends at w1. With samples
        // at lengths 0, 4 and 10 and widths from 1 to 2, the middle one runs from 1.4 to 2.
        const double next = total > 0.0 ? along[i + 1 < samples.size() ? i + 1 : i] / total : 0.0;
        vi->m_startWidth = w0 + (w1 - w0) * here;
        vi->m_endWidth = w0 + (w1 - w0) * next;
        made.append(v.get());
        hold.push_back(v);
    }
    // Where the samples stand among the frame points does not change the curve, because vertices
    // are picked by type: fillFrom2dPolyline skips type 1 and curveFit(true) takes only type 2.
    insertVerticesAt(kept.front().get(), made);
    // A negative count asks for arcs through the samples instead of straight chords.
    if (segments < 0) curveFit(true);
    return eOk;
}

WzResult WzDb2dPolyline::convertToPolyType(int kind)
{
    WzDb2dPolylineImpl* p = fitImpl(this);
    if (kind < 0 || kind > 3) throw WzError(eInvalidInput);
    if (kind == 0)
    {
        straighten(false);
        return eOk;
    }
    if (kind == 1)
    {
        straighten(true);
        curveFit(false);
        return eOk;
    }
    // SPLINESEGS is a 16-bit value taken in 32 bits: -32768 is 32768 segments.
    const std::int32_t segments = p->m_pDatabase ? std::int32_t(p->m_pDatabase->impl()->m_SPLINESEGS) : 8;
    const bool closed = (p->m_polyFlags & B2::kClosed) != 0;
    // Checked before straightening, so a refusal changes nothing. framePointCount already leaves
    // out generated vertices, so they do not count towards the limit.
    if (tooManySamples(framePointCount(p), kind, closed, segments)) return eInvalidInput;
    straighten(true);
    return splineFit(kind, segments);
}
