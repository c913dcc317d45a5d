// The 3D polyline as a curve: straight segments between the vertices that
// are not control vertices, its plane, explode and drawing.

#include "database/curves/WzDb3dPolyline.h"
#include "database/curves/WzDb3dPolylineCache.h"

#include <cmath>
#include <vector>

#include "database/curves/WzDbCurveFiling.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPolylineSpline.h"
#include "database/curves/WzDbPolylinesImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "geometry/curves/WzGeCompositeCurve3d.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "geometry/curves/WzGePolyline3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiGeometry.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/errors/WzError.h"

using namespace wzcurves;

namespace
{
WzDb3dPolylineImpl* curve3Read(const WzDb3dPolyline* p) { return readable<WzDb3dPolylineImpl>(p); }

// A copy of what the curve methods need from a vertex, so that they can work on it without holding
// the vertex open. The type is 0 for simple, 1 for control and 2 for fit.
struct Vertex3
{
    WzGePoint3d position;
    int type = 0;
    WzDbObjectId id;
};

// The live vertices in list order, each with its type.
std::vector<Vertex3> liveVertices(const WzDb3dPolyline* pPolyline)
{
    std::vector<Vertex3> out;
    WzDb3dPolylineImpl* p = curve3Read(pPolyline);
    const WzDbObjectIteratorPtr pIterator = p->newIterator(true, true);
    for (; !pIterator->done(); pIterator->step(true, true))
    {
        const WzDbObjectPtr pObject = pIterator->entity(WzDb::kForRead, false);
        // A vertex that does not open is left out, so the indexes of the result count the vertices
        // that could be read.
        if (!pObject) continue;
        const WzSmartPtr<WzDb3dPolylineVertex> pVertex = checkedCast<WzDb3dPolylineVertex>(pObject.get());
        const auto* v = static_cast<const WzDb3dPolylineVertexImpl*>(WzDbObjectImpl::getImpl(pVertex.get()));
        out.push_back(Vertex3{v->m_position, v->vertexType(), pVertex->objectId()});
    }
    return out;
}

// The positions of the segment vertices (all but control vertices).
std::vector<WzGePoint3d> segmentPoints(const WzDb3dPolyline* pPolyline)
{
    std::vector<WzGePoint3d> out;
    for (const Vertex3& v : liveVertices(pPolyline))
        if (v.type != 1) out.push_back(v.position);
    return out;
}

double distanceOf(const WzGePoint3d& a, const WzGePoint3d& b)
{
    // Nested hypot avoids the overflow or underflow that squaring very large or very small
    // differences could cause.
    return std::hypot(std::hypot(b.x - a.x, b.y - a.y), b.z - a.z);
}

// The segments: n - 1 open, n closed (the last back to the first).
std::size_t segmentCount(const std::vector<WzGePoint3d>& pts, bool closed)
{
    // Without this test the unsigned size minus one would wrap round on an empty list. A single
    // point gives no segment when open and one of no length when closed.
    if (pts.empty()) return 0;
    return closed ? pts.size() : pts.size() - 1;
}
const WzGePoint3d& segmentEnd(const std::vector<WzGePoint3d>& pts, std::size_t k)
{
    // The segment after the last point returns to the first: with 4 points, k = 2 ends at point 3
    // and k = 3 at point 0.
    return pts[k + 1 < pts.size() ? k + 1 : 0];
}
// Refuses NaN and infinities, which matters because callers turn the value into an index. A value
// down to -1e-10 passes as rounding noise, and the callers that compute with it clamp it to 0.
bool validValue(double v) { return std::isfinite(v) && v >= -1e-10; }
} // namespace

WzResult WzDb3dPolyline::getStartParam(double& param) const
{
    curve3Read(this);
    param = 0.0;
    return eOk;
}

WzResult WzDb3dPolyline::getEndParam(double& param) const
{
    const std::vector<WzGePoint3d> pts = segmentPoints(this);
    const std::size_t segments = segmentCount(pts, isClosed());
    // Four segment vertices give 3 when open and 4 when closed. The parameter is set to 0 even
    // when the call fails for lack of segments.
    param = double(segments);
    return segments ? eOk : eDegenerateGeometry;
}

WzResult WzDb3dPolyline::getStartPoint(WzGePoint3d& point) const
{
    const std::vector<Vertex3> all = liveVertices(this);
    if (all.empty()) return eDegenerateGeometry;
    const WzDb3dPolylineImpl* p = curve3Read(this);
    // A closed spline-fit polyline starts at its first fit vertex.
    if (isClosed() && p->polyType() != 0)
    {
        // The list can begin with a control vertex, as it does after convertToPolyType, so the
        // first fit vertex has to be searched for. If there is none, the first vertex in the list
        // answers.
        for (const Vertex3& v : all)
            if (v.type == 2)
            {
                point = v.position;
                return eOk;
            }
    }
    point = all.front().position;
    return eOk;
}

WzResult WzDb3dPolyline::getEndPoint(WzGePoint3d& point) const
{
    if (isClosed()) return getStartPoint(point);
    const std::vector<Vertex3> all = liveVertices(this);
    if (all.empty()) return eDegenerateGeometry;
    if (curve3Read(this)->polyType() != 0)
    {
        // Searched from the back because convertToPolyType puts the fit vertices right after the
        // first control vertex, which leaves the other control vertices at the end of the list.
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (it->type == 2)
            {
                point = it->position;
                return eOk;
            }
    }
    point = all.back().position;
    return eOk;
}

WzResult WzDb3dPolyline::getPointAtParam(double param, WzGePoint3d& point) const
{
    if (!validValue(param)) return eInvalidInput;
    const std::vector<WzGePoint3d> pts = segmentPoints(this);
    if (pts.empty()) return eInvalidInput;
    const bool closed = isClosed();
    const std::size_t segments = segmentCount(pts, closed);
    if (param > double(segments) + 1e-10) return eInvalidInput;
    param = std::max(param, 0.0);
    // The whole part picks the segment and the rest is the fraction along it. On a closed polyline
    // of 4 points, 3.25 lies a quarter of the way from point 3 to point 0.
    std::size_t k = std::size_t(param);
    double f = param - double(k);
    // Reached at the end of a closed polyline: with 4 points, parameter 4 gives k = 4 and no
    // fraction, which is point 0 again.
    if (k >= pts.size())
    {
        if (!closed) return eInvalidInput;
        k = 0;
    }
    if (f > 1e-10)
    {
        if (!closed && k + 1 >= pts.size()) return eInvalidInput;
        const WzGePoint3d& a = pts[k];
        const WzGePoint3d& b = segmentEnd(pts, k);
        point = a + (b - a) * f;
        return eOk;
    }
    point = pts[k];
    return eOk;
}

WzResult WzDb3dPolyline::getParamAtPoint(const WzGePoint3d& point, double& param) const
{
    const std::vector<WzGePoint3d> pts = segmentPoints(this);
    if (pts.empty()) return eNullExtents;
    const std::size_t segments = segmentCount(pts, isClosed());
    // The first segment that holds the point wins, so where the polyline crosses itself the lowest
    // parameter is returned, and the start of a closed one answers 0 rather than its end
    // parameter.
    for (std::size_t k = 0; k < segments; ++k)
    {
        const WzGeLineSeg3d seg(pts[k], segmentEnd(pts, k));
        if (!seg.isOn(point)) continue;
        WzGeInterval interval;
        seg.getInterval(interval);
        const double t = seg.paramOf(point, WzGeTolerance(1e-12, 1e-12));
        const double span = interval.upperBound() - interval.lowerBound();
        // The line's own parameter is scaled to a fraction from 0 to 1, whatever interval the line
        // uses; a segment without span counts as fraction 0.
        param = double(k) + (span > 0.0 ? (t - interval.lowerBound()) / span : 0.0);
        return eOk;
    }
    return eInvalidInput;
}

WzResult WzDb3dPolyline::getDistAtParam(double param, double& dist) const
{
    dist = 0.0;
    if (!validValue(param)) return eInvalidInput;
    const std::vector<WzGePoint3d> pts = segmentPoints(this);
    if (pts.empty()) return eDegenerateGeometry;
    const std::size_t segments = segmentCount(pts, isClosed());
    param = std::max(param, 0.0);
    // Takes one off the parameter for each segment passed: 2.5 adds the full lengths of segments 0
    // and 1, then half of segment 2.
    for (std::size_t k = 0; k < segments; ++k)
    {
        const double length = distanceOf(pts[k], segmentEnd(pts, k));
        // The small excess lets a whole parameter that is off by rounding end on this segment
        // instead of running on past the last one.
        if (param <= 1.0000000001)
        {
            dist += length * param;
            return eOk;
        }
        dist += length;
        param -= 1.0;
    }
    // Without segments, as for a single point of an open polyline, parameter 0 still answers
    // distance 0. After a loop over segments, what is left over means the parameter lay beyond the
    // end.
    return std::fabs(param) <= 1e-10 ? eOk : eInvalidInput;
}

WzResult WzDb3dPolyline::getParamAtDist(double dist, double& param) const
{
    param = 0.0;
    if (!validValue(dist)) return eInvalidInput;
    const std::vector<WzGePoint3d> pts = segmentPoints(this);
    if (pts.empty()) return eDegenerateGeometry;
    const std::size_t segments = segmentCount(pts, isClosed());
    dist = std::max(dist, 0.0);
    // The inverse of getDistAtParam. With segments of length 2, 3 and 4, distance 6 passes the
    // first two (parameter 2, distance 1 left) and ends at 2 + 1/4 = 2.25.
    for (std::size_t k = 0; k < segments; ++k)
    {
        const double length = distanceOf(pts[k], segmentEnd(pts, k));
        if (dist <= length + 1e-10)
        {
            // A segment of no length adds no fraction.
            if (length > 1e-10) param += std::min(dist / length, 1.0);
            return eOk;
        }
        param += 1.0;
        dist -= length;
    }
    return std::fabs(dist) <= 1e-10 ? eOk : eInvalidInput;
}

WzResult WzDb3dPolyline::getFirstDeriv(double param, WzGeVector3d& deriv) const
{
    if (!validValue(param)) return eInvalidInput;
    const std::vector<WzGePoint3d> pts = segmentPoints(this);
    if (pts.empty()) return eNullExtents;
    const std::size_t n = pts.size();
    // Past the last segment there is nothing to answer: refused before the
    // parameter becomes an index.
    if (param > double(n) + 1e-10) return eInvalidInput;
    const std::size_t k = std::size_t(std::max(param, 0.0));
    // The parameter runs by 1 over a segment, so the derivative is the whole vector between its
    // ends, not a unit vector. At an inner vertex the segment that starts there answers, not the
    // one that ends there.
    if (k + 1 < n)
    {
        deriv = pts[k + 1] - pts[k];
        return eOk;
    }
    // The closing segment covers parameters from n - 1 to n, and the end parameter n itself also
    // takes its direction.
    if (isClosed() && param <= double(n) + 1e-10)
    {
        deriv = pts[0] - pts[n - 1];
        return eOk;
    }
    // No segment starts at the end of an open polyline, so the last one answers there: with 4
    // points, parameter 3 gives point 3 minus point 2.
    if (!isClosed() && n >= 2 && std::fabs(param - double(n - 1)) <= 1e-10)
    {
        deriv = pts[n - 1] - pts[n - 2];
        return eOk;
    }
    return eInvalidInput;
}

WzResult WzDb3dPolyline::getSecondDeriv(double param, WzGeVector3d& deriv) const
{
    curve3Read(this);
    if (!validValue(param)) return eInvalidInput;
    // Position is linear in the parameter within a segment, so its second derivative is zero; the
    // corners get the same answer.
    deriv = WzGeVector3d(0.0, 0.0, 0.0);
    return eOk;
}

WzResult WzDb3dPolyline::getArea(double& area) const
{
    area = 0.0;
    std::vector<WzGePoint3d> pts = segmentPoints(this);
    if (pts.size() < 2) return eNotApplicable;
    const WzGePolyline3d poly(int(pts.size()), pts.data());
    WzGeInterval interval;
    poly.getInterval(interval);
    if (!poly.area(interval.lowerBound(), interval.upperBound(), area)) return eNotApplicable;
    return eOk;
}

WzResult WzDb3dPolyline::reverseCurve()
{
    curve3Read(this);
    const std::vector<Vertex3> all = liveVertices(this);
    // Positions are swapped while the vertex objects stay where they are, so ids, types and list
    // order do not change. Working type by type keeps frame positions on control vertices and
    // curve positions on fit vertices.
    for (int type = 0; type <= 2; ++type)
    {
        std::vector<std::size_t> of;
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].type == type) of.push_back(i);
        // The indexes close in from both ends: 5 vertices swap 0 with 4 and 1 with 3, and the
        // middle one keeps its place.
        for (std::size_t a = 0, b = of.size(); of.size() >= 2 && a + 1 < b; ++a)
        {
            --b;
            const WzDbObjectPtr pFirst = all[of[a]].id.open(WzDb::kForWrite, false);
            const WzDbObjectPtr pSecond = all[of[b]].id.open(WzDb::kForWrite, false);
            if (!pFirst || !pSecond) continue;
            // Both new positions come from the copy made before the loop, so the first assignment
            // cannot spoil the second.
            checkedCast<WzDb3dPolylineVertex>(pFirst.get())->setPosition(all[of[b]].position);
            checkedCast<WzDb3dPolylineVertex>(pSecond.get())->setPosition(all[of[a]].position);
        }
    }
    return eOk;
}

WzResult WzDb3dPolyline::getGeCurve(WzGeCurve3d*& pCurve) const
{
    pCurve = nullptr;
    std::vector<WzGePoint3d> kept;
    for (const Vertex3& v : liveVertices(this))
    {
        // Only simple vertices count here; a polyline that has none of them, just control and fit
        // vertices, ends in eNullExtents.
        if (v.type != 0) continue;
        // Coinciding neighbours are merged, which keeps segments of no length out of the composite
        // curve.
        if (!kept.empty() && kept.back().isEqualTo(v.position)) continue;
        kept.push_back(v.position);
    }
    if (kept.empty()) return eNullExtents;
    // The closing segment is added only if the last kept point is not already back at the first.
    if (isClosed() && kept.size() > 1 && !kept.back().isEqualTo(kept.front())) kept.push_back(kept.front());
    WzArray<WzSharedPtr<WzGeCurve3d>> pieces;
    for (std::size_t i = 0; i + 1 < kept.size(); ++i)
        pieces.append(WzSharedPtr<WzGeCurve3d>(new WzGeLineSeg3d(kept[i], kept[i + 1])));
    // The curve is newly allocated and passes to the caller.
    pCurve = new WzGeCompositeCurve3d(pieces);
    return eOk;
}

unsigned WzDb3dPolyline::vertexIndex(const WzDbEntity* pVertex) const
{
    if (!pVertex) return 0;
    const std::vector<Vertex3> all = liveVertices(this);
    const WzDbObjectId id = pVertex->objectId();
    // The index counts the live vertices of every type, control vertices included. The result 0
    // stands for the first vertex as well as for one that is not found or has no id.
    for (std::size_t i = 0; i < all.size(); ++i)
        if (!id.isNull() && all[i].id == id) return unsigned(i);
    return 0;
}

bool WzDb3dPolyline::isPlanar() const
{
    WzGePlane plane;
    int planarity = 0;
    getPlane(plane, planarity);
    // The status of getPlane is ignored on purpose of the code's own codes: points on one line, or
    // fewer than three, leave planarity at 2 and so count as planar.
    return planarity != 0;
}

WzResult WzDb3dPolyline::getPlane(WzGePlane& plane, int& planarity) const
{
    std::vector<WzGePoint3d> pts;
    // Control vertices are included, so a spline-fit polyline is planar only if its frame lies in
    // the plane too.
    for (const Vertex3& v : liveVertices(this)) pts.push_back(v.position);
    // Planarity 2 means that no single plane is determined, 1 a plane that was found, 0 points
    // that do not share one.
    planarity = 2;
    if (pts.size() < 3) return eDegenerateGeometry;
    // The normal of the widest turn from the first point; none for a line.
    WzGeVector3d normal(0.0, 0.0, 0.0);
    double best = 0.0, size = 0.0;
    for (std::size_t i = 1; i < pts.size(); ++i) size = std::max(size, distanceOf(pts[0], pts[i]));
    for (std::size_t i = 1; i + 1 < pts.size(); ++i)
    {
        // The cross product is twice the area of the triangle from the first point to two
        // neighbouring points. Taking the largest gives the normal that suffers least from
        // rounding.
        const WzGeVector3d c = (pts[i] - pts[0]).crossProduct(pts[i + 1] - pts[0]);
        if (c.length() > best)
        {
            best = c.length();
            normal = c;
        }
    }
    // The area grows with the square of the extent, so the limit is scaled by size squared.
    // Written as negated comparisons, the tests also refuse NaN.
    if (!(best > 1e-20 * size * size) || !(size > 0.0)) return eDegenerateGeometry;
    normal = normal / normal.length();
    for (const WzGePoint3d& q : pts)
        if (std::fabs((q - pts[0]).dotProduct(normal)) > 1e-10 * std::max(1.0, size))
        {
            planarity = 0;
            return eNonCoplanarGeometry;
        }
    plane.set(pts[0], normal);
    planarity = 1;
    return eOk;
}

WzResult WzDb3dPolyline::subExplode(WzArray<WzRxObjectPtr>& entities) const
{
    const std::vector<WzGePoint3d> pts = segmentPoints(this);
    if (pts.empty()) return eDegenerateGeometry;
    // A single point still explodes into one entity, a line whose start and end coincide, whether
    // the polyline is open or closed.
    const std::size_t segments = pts.size() == 1 ? 1 : segmentCount(pts, isClosed());
    for (std::size_t k = 0; k < segments; ++k)
    {
        WzDbLinePtr pLine = WzDbLine::createObject();
        pLine->setStartPoint(pts[k]);
        pLine->setEndPoint(pts.size() == 1 ? pts[0] : segmentEnd(pts, k));
        pLine->copyPropertiesFrom(this, true);
        entities.append(WzRxObjectPtr(pLine.get()));
    }
    return eOk;
}

// --- sub-entities -----------------------------------------------------------------------------

namespace
{
enum class SegmentFound
{
    kYes,
    kNo,
    kNoDatabase,  // a spline-fit polyline needs its drawing's SPLFRAME
};

// The segment a graphics marker names, as drawn: markers 1, 2, ... name the
// segments of the curve (the fit vertices of a spline-fit polyline, every
// other vertex of a plain one); with SPLFRAME on, the frame of a spline-fit
// polyline follows with the marker its drawing starts it at.
SegmentFound markedSegment(const WzDb3dPolyline* pPolyline, std::int64_t marker, WzGePoint3d& start,
                           WzGePoint3d& end)
{
    const WzDb3dPolylineImpl* p = curve3Read(pPolyline);
    const bool splineFit = (p->m_polyFlags & WzPolylineBaseImpl::kSplineFit) != 0;
    bool frameOn = false;
    if (splineFit)
    {
        WzDbDatabase* pDb = pPolyline->database();
        // Without a database SPLFRAME is unknown, and with it whether markers after the curve name
        // anything. A plain polyline never gets here, so it needs no database.
        if (!pDb) return SegmentFound::kNoDatabase;
        frameOn = pDb->impl()->m_SPLFRAME;
    }
    if (marker < 1) return SegmentFound::kNo;
    const bool closed = (p->m_polyFlags & WzPolylineBaseImpl::kClosed) != 0;
    std::vector<WzGePoint3d> counted, frame;
    for (const Vertex3& v : liveVertices(pPolyline))
    {
        // Two lists are built because markers run over the curve first and the frame after it. For
        // a plain polyline the vertices other than fit ones are the curve.
        if (splineFit ? v.type == 2 : v.type != 2) counted.push_back(v.position);
        if (v.type != 2) frame.push_back(v.position);
    }
    // The m-th vertex (1-based) of a list with the next one after it (the
    // first again on a closed polyline).
    const auto take = [&](const std::vector<WzGePoint3d>& list, std::int64_t m) {
        if (m < 1 || m > std::int64_t(list.size())) return false;
        // The last vertex starts a segment only on a closed polyline: with 4 points, marker 4 is
        // refused when open and runs back to the first point when closed.
        if (m == std::int64_t(list.size()) && !closed) return false;
        start = list[std::size_t(m - 1)];
        end = list[m == std::int64_t(list.size()) ? 0 : std::size_t(m)];
        return true;
    };
    if (take(counted, marker)) return SegmentFound::kYes;
    if (!splineFit || !frameOn) return SegmentFound::kNo;
    // The frame is drawn after the curve's points (its first again when
    // closed) with its first segment at that count, or at 1 without a curve.
    std::int64_t base = std::int64_t(counted.size()) + (closed && !counted.empty() ? 1 : 0);
    // The base has to match the first marker subWorldDraw gives the frame. With 9 fit vertices an
    // open curve uses markers 1 to 8 and the frame starts at 9; a closed one uses 1 to 9 and the
    // frame starts at 10.
    if (base == 0) base = 1;
    return take(frame, marker - base + 1) ? SegmentFound::kYes : SegmentFound::kNo;
}

bool polyline3MarkerKind(int kind) noexcept
{
    return kind == WzDbSubentityId::kEdge || kind == WzDbSubentityId::kVertex;
}

WzResult markerStatus(SegmentFound found)
{
    if (found == SegmentFound::kYes) return eOk;
    return found == SegmentFound::kNoDatabase ? eNotApplicable : eInvalidInput;
}
} // namespace

WzResult WzDb3dPolyline::getSubentPathsAtGsMarker(int kind, std::int64_t gsMarker, const WzGePoint3d&,
                                                  const WzGeMatrix3d&, WzDbSubentityPathArray& paths,
                                                  const WzDbObjectIdArray*) const
{
    curve3Read(this);
    if (!polyline3MarkerKind(kind) || gsMarker < 1) return eInvalidInput;
    WzGePoint3d start, end;
    const WzResult status = markerStatus(markedSegment(this, gsMarker, start, end));
    // The marker itself serves as the sub-entity index, which is what lets
    // getGsMarkersAtSubentPath go back without a table.
    if (status == eOk) paths.append(WzDbSubentityPath(objectId(), WzDbSubentityId(kind, gsMarker)));
    return status;
}

WzResult WzDb3dPolyline::getGsMarkersAtSubentPath(const WzDbSubentityPath& path,
                                                  WzArray<std::int64_t>& markers) const
{
    curve3Read(this);
    const WzDbSubentityId& part = path.subentId();
    if (!polyline3MarkerKind(part.type()) || part.index() < 1) return eInvalidInput;
    WzGePoint3d start, end;
    // The segment is looked up only to prove that it exists; its end points are not used.
    const WzResult status = markerStatus(markedSegment(this, part.index(), start, end));
    if (status == eOk) markers.append(part.index());
    return status;
}

WzDbEntityPtr WzDb3dPolyline::getSubentity(const WzDbSubentityPath& path) const
{
    curve3Read(this);
    if (path.subentId().type() != WzDbSubentityId::kEdge) return nullptr;
    WzGePoint3d start, end;
    // A missing segment and a spline-fit polyline without database both end in null here, as there
    // is no status to tell them apart.
    if (markedSegment(this, path.subentId().index(), start, end) != SegmentFound::kYes) return nullptr;
    WzDbLinePtr pLine = WzDbLine::createObject();
    pLine->setStartPoint(start);
    pLine->setEndPoint(end);
    return WzDbEntityPtr(pLine.get());
}

bool WzDb3dPolyline::subWorldDraw(WzGiWorldDraw* pWd)
{
    // With a vertex cache no vertex is opened: a cached position with flag
    // 16 belongs to the frame.
    const WzDb3dPolylineCache* pCache = curve3Read(this)->m_pCache;
    std::vector<Vertex3> all;
    if (pCache)
        for (std::uint32_t k = 0; k < pCache->m_points.length(); ++k)
            all.push_back(Vertex3{pCache->m_points[k],
                                  k < pCache->m_flags.length() && (pCache->m_flags[k] & 16) ? 1 : 0, WzDbObjectId()});
    else
        all = liveVertices(this);
    if (all.empty()) return true;
    WzDbDatabase* pDb = database();
    // A polyline outside a database takes the settings of the database being drawn, if the context
    // has one; with neither, the frame counts as switched off.
    if (!pDb && pWd->context()) pDb = pWd->context()->database();
    bool frameOn = false;
    if (pDb)
    {
        pWd->subEntityTraits().setLineType(pDb->continuousLinetypeId());
        frameOn = pDb->impl()->m_SPLFRAME;
    }
    std::vector<WzGePoint3d> curve, frame;
    // Simple and fit vertices both go to the curve, so the same code draws plain and spline-fit
    // polylines.
    for (const Vertex3& v : all) (v.type == 1 ? frame : curve).push_back(v.position);
    if (isClosed())
    {
        // The first point is repeated to draw the closing segment, which also raises the curve's
        // point count and with it the frame's first marker.
        if (!curve.empty()) curve.push_back(curve.front());
        if (!frame.empty()) frame.push_back(frame.front());
    }
    if (!curve.empty()) pWd->geometry().polyline(std::uint32_t(curve.size()), curve.data(), nullptr, 1);
    // The frame is also drawn with SPLFRAME off when there is no curve, so that a polyline with
    // control vertices alone remains visible. It then takes marker 1, the number the curve would
    // have had.
    if (!frame.empty() && (frameOn || curve.empty()))
        pWd->geometry().polyline(std::uint32_t(frame.size()), frame.data(), nullptr,
                                 curve.empty() ? 1 : std::int64_t(curve.size()));
    return true;
}

// --- setting, straightening and spline fitting ------------------------------------------------

WzResult WzDb3dPolyline::setFromGeCurve(const WzGeCurve3d& curve, const WzGeVector3d*)
{
    WzDb3dPolylineImpl* p = writable<WzDb3dPolylineImpl>(this);
    if (curve.type() == kPolyline3d) return eNotImplementedYet;
    if (curve.type() != kCompositeCrv3d) return eWrongObjectType;
    WzArray<WzSharedPtr<WzGeCurve3d>> pieces;
    static_cast<const WzGeCompositeCurve3d&>(curve).getCurveList(pieces);
    // Every piece is checked before the list changes.
    std::vector<WzGePoint3d> points;
    for (std::uint32_t i = 0; i < pieces.length(); ++i)
    {
        const WzGeCurve3d& piece = *pieces[i];
        if (piece.type() == kLineSeg3d)
        {
            const auto& seg = static_cast<const WzGeLineSeg3d&>(piece);
            // Only the first piece gives its start point; later ones are taken to begin where the
            // one before ended. Three line pieces therefore give 4 points, not 6.
            if (i == 0) points.push_back(seg.startPoint());
            points.push_back(seg.endPoint());
        }
        else if (piece.type() == kPolyline3d)
        {
            const auto& poly = static_cast<const WzGePolyline3d&>(piece);
            for (int k = i == 0 ? 0 : 1; k < poly.numFitPoints(); ++k) points.push_back(poly.fitPointAt(k));
        }
        else
            return eIllegalEntityType;
    }
    // From here on the old vertices are gone, which is why an unsuitable piece has to be refused
    // in the loop above.
    p->clearList();
    p->m_polyFlags = std::uint16_t(p->m_polyFlags & ~WzPolylineBaseImpl::kSplineFit);
    p->m_curveType = 0;
    WzDb3dPolylineVertexPtr pPrevious;
    for (const WzGePoint3d& at : points)
    {
        WzDb3dPolylineVertexPtr pVertex = WzDb3dPolylineVertex::createObject();
        pVertex->setPosition(at);
        // Inserting after the vertex just made keeps the list in the order of the points.
        p->insertSubentityAfter(pPrevious.get(), pVertex.get());
        pPrevious = pVertex;
    }
    return eOk;
}

namespace
{
// Every vertex open for write.
std::vector<WzDb3dPolylineVertexPtr> vertices3d(WzDb3dPolylineImpl* p)
{
    // The vertices are gathered before a caller erases or relinks them, so no iterator runs over a
    // list that is changing. They stay open for write as long as the result holds them.
    std::vector<WzDb3dPolylineVertexPtr> out;
    const WzDbObjectIteratorPtr pIterator = p->newIterator(true, true);
    for (; !pIterator->done(); pIterator->step(true, true))
        if (const WzDbObjectPtr pObject = pIterator->entity(WzDb::kForWrite, false))
            out.push_back(checkedCast<WzDb3dPolylineVertex>(pObject.get()));
    return out;
}

// Fit vertices are erased (left out of a non-resident list), the others
// become simple.
void straighten3d(WzDb3dPolylineImpl* p)
{
    // A null id marks a polyline outside a database. Its vertices are not erased there; the list
    // is rebuilt from those to keep.
    const bool resident = !p->m_id.isNull();
    std::vector<WzDb3dPolylineVertexPtr> kept;
    for (const WzDb3dPolylineVertexPtr& v : vertices3d(p))
    {
        if (v->vertexType() == 2)
        {
            if (resident) v->erase(true);
            continue;
        }
        v->setVertexType(0);
        kept.push_back(v);
    }
    if (!resident)
    {
        // The pointers in kept hold the vertices while the list is emptied, after which they go
        // back in their old order.
        p->clearList();
        for (const WzDb3dPolylineVertexPtr& v : kept) p->appendSubentity(v.get());
    }
    p->m_polyFlags = std::uint16_t(p->m_polyFlags & ~WzPolylineBaseImpl::kSplineFit);
    p->m_curveType = 0;
}
} // namespace

WzResult WzDb3dPolyline::convertToPolyType(int kind)
{
    WzDb3dPolylineImpl* p = writable<WzDb3dPolylineImpl>(this);
    if (kind < 0 || kind > 2) throw WzError(eInvalidInput);
    // SPLINESEGS is a 16-bit value taken in 32 bits.
    const std::int32_t segments = p->m_pDatabase ? std::int32_t(p->m_pDatabase->impl()->m_SPLINESEGS) : 8;
    if (kind == 0)
    {
        straighten3d(p);
        return eOk;
    }
    const int degree = kind == 1 ? 2 : 3;
    const bool closed = (p->m_polyFlags & WzPolylineBaseImpl::kClosed) != 0;
    // The sign is dropped after widening to 64 bits, since the most negative 32-bit value has no
    // positive counterpart in 32 bits.
    const std::uint64_t g = std::uint64_t(std::llabs(std::int64_t(segments)));
    std::uint64_t frames = 0;
    for (const Vertex3& v : liveVertices(this))
        if (v.type != 2) ++frames;
    // The count is worked out before a vertex is touched, so a refusal for too many samples leaves
    // the polyline as it was.
    if (frames > 2 && splineFitSampleCount(frames, degree, closed, g) > kMaxSplineFitVertices) return eInvalidInput;
    const bool resident = !p->m_id.isNull();
    std::vector<WzDb3dPolylineVertexPtr> kept;
    std::vector<WzGePoint3d> frame;
    for (const WzDb3dPolylineVertexPtr& v : vertices3d(p))
    {
        auto* vi = static_cast<WzDb3dPolylineVertexImpl*>(WzDbObjectImpl::getImpl(v.get()));
        // Vertices generated by an earlier fit are removed and not fitted again; what remains
        // becomes the frame of the new curve.
        if (vi->m_vertexFlags & (0x01 | WzDb3dPolylineVertexImpl::kFitVertex))
        {
            if (resident) v->erase(true);
            continue;
        }
        vi->m_vertexFlags |= WzDb3dPolylineVertexImpl::kControlVertex;
        frame.push_back(vi->m_position);
        kept.push_back(v);
    }
    if (!resident)
    {
        p->clearList();
        for (const WzDb3dPolylineVertexPtr& v : kept) p->appendSubentity(v.get());
    }
    if (frame.size() <= 2)
    {
        // The vertices were marked as control vertices above, so straightening is needed to make
        // them simple again and to clear the spline flag and curve type.
        straighten3d(p);
        return eOk;
    }
    p->m_polyFlags = std::uint16_t((p->m_polyFlags & ~WzPolylineBaseImpl::kCurveFit) | WzPolylineBaseImpl::kSplineFit);
    p->m_curveType = degree == 2 ? 5 : 6;
    const std::vector<WzGePoint3d> samples =
        sampleUniformBSpline(frame, degree, closed, splineFitSampleCount(frame.size(), degree, closed, g));
    // The samples go in directly after the first control vertex. A frame A, B, C with samples s1
    // to sn is stored as A, s1 ... sn, B, C, the order that getStartPoint and getEndPoint have to
    // search through.
    WzDb3dPolylineVertexPtr pPrevious = kept.front();
    for (const WzGePoint3d& at : samples)
    {
        WzDb3dPolylineVertexPtr pVertex = WzDb3dPolylineVertex::createObject();
        pVertex->setPosition(at);
        pVertex->setVertexType(2);
        p->insertSubentityAfter(pPrevious.get(), pVertex.get());
        pPrevious = pVertex;
    }
    return eOk;
}
