// The 2D polyline as a curve: the operations read the vertices once into a
// temporary lightweight polyline of the same points, bulges and widths
// (spline frame points left out) and answer through it; drawing and explode
// go the same way.

#include "database/curves/WzDb2dPolyline.h"

#include <cmath>
#include <vector>

#include "database/curves/WzDbCurveFiling.h"
#include "database/curves/WzDbCurvesImpl.h"
#include "database/curves/WzDbPolyline.h"
#include "database/curves/WzDbPolylineFromGeCurve.h"
#include "database/curves/WzDbPolylinesImpl.h"
#include "database/objectmodel/WzXDataBuffer.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeCompositeCurve3d.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "geometry/curves/WzGePolyline3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/errors/WzError.h"

using namespace wzcurves;

namespace
{
WzDb2dPolylineImpl* curve2Impl(const WzDb2dPolyline* p) { return readable<WzDb2dPolylineImpl>(p); }

// The lightweight polyline of the fit points (null when the class is not
// registered; the caller then answers from an empty one).
WzDbPolylinePtr fitPolyline(const WzDb2dPolyline* pPolyline)
{
    WzDbPolylinePtr pLw = WzDbPolyline::createObject();
    // The result is not looked at. A fill that stops early has not yet assigned m_vertices, so the
    // callers rely on their own numVerts checks rather than on an error code.
    pLw->fillFrom2dPolyline(pPolyline);
    return pLw;
}

// Gives the segment count, which is also the highest curve parameter: 4 vertices make 3 segments
// when open and 4 when closed, the extra one running back to the first vertex.
std::uint32_t segmentsOf(const WzDbPolyline* pLw)
{
    const std::uint32_t n = pLw->numVerts();
    // Needed because n is unsigned: on an open empty polyline n - 1 would wrap to 4294967295.
    if (n == 0) return 0;
    return pLw->isClosed() ? n : n - 1;
}

// Parameters are checked before they become indices.
bool validParam(double param) { return std::isfinite(param) && param >= -1e-10; }
} // namespace

// Rebuilds this polyline from the header and vertices of pSource. The vertices are gathered in
// local arrays and assigned together at the end, so the eNotApplicable return leaves the old
// vertex data in place, although flags, elevation, thickness and normal have been replaced by
// then.
WzResult WzDbPolyline::fillFrom2dPolyline(const WzDb2dPolyline* pSource, bool forDrawing)
{
    const WzDb2dPolylineImpl* s = curve2Impl(pSource);
    WzDbPolylineImpl* p = static_cast<WzDbPolylineImpl*>(WzDbObjectImpl::getImpl(this));
    if (!isWriteEnabled()) upgradeOpen();
    requireWriteOpen();
    copyPropertiesFrom(pSource, true);
    p->m_closed = (s->m_polyFlags & WzPolylineBaseImpl::kClosed) ? 1 : 0;
    p->m_plinegen = (s->m_polyFlags & WzPolylineBaseImpl::kPlinegen) ? 1 : 0;
    p->m_elevation = s->m_elevation;
    p->m_thickness = s->m_thickness;
    p->m_normal = s->m_normal;

    WzArray<WzGePoint2d> points;
    WzArray<double> bulges;
    WzArray<WzDbPolylineWidths> widths;
    WzArray<std::int32_t> ids;
    bool anyBulge = false, anyId = false, oneWidth = true;
    const WzDbObjectIteratorPtr pIterator = const_cast<WzDb2dPolylineImpl*>(s)->newIterator(true, true);
    for (; !pIterator->done(); pIterator->step(true, true))
    {
        const WzDbObjectPtr pObject = pIterator->entity(WzDb::kForRead, false);
        if (!pObject) continue;
        const WzSmartPtr<WzDb2dVertex> pVertex = checkedCast<WzDb2dVertex>(pObject.get());
        const auto* v = static_cast<const WzDb2dVertexImpl*>(WzDbObjectImpl::getImpl(pVertex.get()));
        // Type 1 is a frame point. It steers a spline but need not lie on it, so taking it in
        // would add corners the drawn curve does not have.
        if (v->vertexType() == 1) continue;
        // Extended data on a vertex has no place in the arrays filled here, so a conversion
        // refuses rather than lose it; drawing does not need it and goes on.
        if (!forDrawing && v->xdataBuffer() && !v->xdataBuffer()->isEmpty()) return eNotApplicable;
        // The z of the vertex is dropped: height comes from m_elevation, set above for the whole
        // polyline.
        points.append(WzGePoint2d(v->m_position.x, v->m_position.y));
        bulges.append(v->m_bulge);
        widths.append(WzDbPolylineWidths{v->m_startWidth, v->m_endWidth});
        ids.append(v->m_vertexIdentifier);
        anyBulge = anyBulge || std::fabs(v->m_bulge) > 1e-10;
        anyId = anyId || v->m_vertexIdentifier != 0;
        // One width for every vertex, start and end alike (NaN never is).
        const double w = widths[0].start;
        oneWidth = oneWidth && std::fabs(v->m_startWidth - w) <= 1e-10 && std::fabs(v->m_endWidth - w) <= 1e-10;
    }
    p->m_vertices = points;
    // Bulges and identifiers are stored for all vertices or not at all: the array stays empty when
    // no value differs from zero (bulges within 1e-10), otherwise it runs parallel to m_vertices.
    p->m_bulges = anyBulge ? bulges : WzArray<double>();
    p->m_vertexIds = anyId ? ids : WzArray<std::int32_t>();
    p->m_constantWidth = 0.0;
    if (oneWidth && !widths.isEmpty() && widths[0].start >= 0.0)
    {
        p->m_constantWidth = widths[0].start;
        p->m_widths.setLogicalLength(0);
    }
    else if (oneWidth)
    {
        // A negative common width: each vertex takes the header's widths.
        p->m_widths.setLogicalLength(0);
        for (std::uint32_t i = 0; i < widths.length(); ++i)
            p->m_widths.append(WzDbPolylineWidths{s->m_defaultStartWidth, s->m_defaultEndWidth});
    }
    else
        p->m_widths = widths;
    if (!forDrawing) ensureTwoVertices(p);
    return eOk;
}

// Accepts poly types 0 and 1 and refuses the spline-fit ones. With transferIdentity this object
// must not be in a database yet. The hand-over comes last, so a failure reported before it leaves
// pSource as it was.
WzResult WzDbPolyline::convertFrom2dPolyline(WzDbEntity* pSource, bool transferIdentity)
{
    if (transferIdentity && !objectId().isNull()) return eAlreadyInDatabase;
    auto* pOld = dynamic_cast<WzDb2dPolyline*>(pSource);
    if (!pOld) return eIllegalEntityType;
    const int type = pOld->polyType();
    if (type != 0 && type != 1) return eNotApplicable;
    const WzResult result = fillFrom2dPolyline(pOld, false);
    if (result != eOk || !transferIdentity) return result;
    if (!pOld->isWriteEnabled()) pOld->upgradeOpen();
    pOld->transferIdentityTo(this, true, true);
    return eOk;
}

WzResult WzDb2dPolyline::getStartParam(double& param) const
{
    curve2Impl(this);
    param = 0.0;
    return eOk;
}

// The end parameter is the segment count, matching the upper limit tested in getPointAtParam.
// Without segments param is still set, to 0, before eDegenerateGeometry is returned.
WzResult WzDb2dPolyline::getEndParam(double& param) const
{
    const WzDbPolylinePtr pLw = fitPolyline(this);
    const std::uint32_t n = pLw->numVerts();
    const std::uint32_t segments = n == 0 ? 0 : (pLw->isClosed() ? n : n - 1);
    param = double(segments);
    return segments ? eOk : eDegenerateGeometry;
}

WzResult WzDb2dPolyline::getStartPoint(WzGePoint3d& point) const
{
    const WzDbPolylinePtr pLw = fitPolyline(this);
    if (pLw->numVerts() == 0) return eDegenerateGeometry;
    pLw->getPointAt(0, point);
    return eOk;
}

WzResult WzDb2dPolyline::getEndPoint(WzGePoint3d& point) const
{
    const WzDbPolylinePtr pLw = fitPolyline(this);
    const std::uint32_t n = pLw->numVerts();
    if (n == 0) return eDegenerateGeometry;
    // A closed curve ends where it began, so vertex 0 is returned; the last vertex is only the
    // start of the closing segment.
    pLw->getPointAt(pLw->isClosed() ? 0 : n - 1, point);
    return eOk;
}

WzResult WzDb2dPolyline::getPointAtParam(double param, WzGePoint3d& point) const
{
    // validParam lets round-off down to -1e-10 through and stops NaN and infinities; the std::max
    // below then lifts such a tiny negative to 0.
    if (!validParam(param)) return eInvalidInput;
    const WzDbPolylinePtr pLw = fitPolyline(this);
    if (pLw->numVerts() == 0 || param > double(segmentsOf(pLw.get())) + 1e-10) return eInvalidInput;
    // A single point has no segment to evaluate, so it is answered directly.
    if (pLw->numVerts() == 1)
    {
        pLw->getPointAt(0, point);
        return eOk;
    }
    return pLw->getPointAtParam(std::max(param, 0.0), point);
}

WzResult WzDb2dPolyline::getParamAtPoint(const WzGePoint3d& point, double& param) const
{
    const WzDbPolylinePtr pLw = fitPolyline(this);
    if (pLw->numVerts() < 2) return eInvalidInput;
    return pLw->getParamAtPoint(point, param);
}

WzResult WzDb2dPolyline::getDistAtParam(double param, double& dist) const
{
    dist = 0.0;
    if (!validParam(param)) return eInvalidInput;
    const WzDbPolylinePtr pLw = fitPolyline(this);
    const std::uint32_t n = pLw->numVerts();
    if (n == 0) return eDegenerateGeometry;
    // Past the end the caller still gets the full length in dist along with eInvalidInput.
    if (param > double(segmentsOf(pLw.get())) + 1e-10)
    {
        pLw->getDistAtParam(double(segmentsOf(pLw.get())), dist);
        return eInvalidInput;
    }
    if (n == 1) return eOk;
    return pLw->getDistAtParam(std::max(param, 0.0), dist);
}

// Inverse of getDistAtParam with one extension: on a closed polyline a distance beyond the total
// length continues into further laps, so the returned parameter can exceed getEndParam. On an open
// one param stops at the end parameter and the result is eInvalidInput.
WzResult WzDb2dPolyline::getParamAtDist(double dist, double& param) const
{
    param = 0.0;
    if (!validParam(dist)) return eInvalidInput;
    const WzDbPolylinePtr pLw = fitPolyline(this);
    const std::uint32_t segments = segmentsOf(pLw.get());
    if (pLw->numVerts() == 0 || segments == 0) return eDegenerateGeometry;
    double total = 0.0;
    pLw->getDistAtParam(double(segments), total);
    dist = std::max(dist, 0.0);
    if (dist <= total + 1e-10) return pLw->getParamAtDist(std::min(dist, total), param);
    if (!pLw->isClosed())
    {
        param = double(segments);
        return eInvalidInput;
    }
    // A closed polyline goes round: whole laps are counted, not walked.
    if (!(total > 1e-10)) return eDegenerateGeometry;
    // With 4 segments of length 2.5 the total is 10; a distance of 25 gives 2 laps and a rest of
    // 5, which lies at parameter 2, so the result is 2 * 4 + 2 = 10.
    const double laps = std::floor(dist / total);
    // Rounding in laps * total can push the rest slightly below 0 or above the total, so both ends
    // are clamped before the lookup.
    double rest = dist - laps * total;
    if (rest < 0.0) rest = 0.0;
    if (rest > total) rest = total;
    double within = 0.0;
    const WzResult result = pLw->getParamAtDist(rest, within);
    param = laps * double(segments) + within;
    return result;
}

WzResult WzDb2dPolyline::getFirstDeriv(double param, WzGeVector3d& deriv) const
{
    if (!validParam(param)) return eInvalidInput;
    const WzDbPolylinePtr pLw = fitPolyline(this);
    if (pLw->numVerts() < 2 || param > double(segmentsOf(pLw.get())) + 1e-10) return eInvalidInput;
    return pLw->getFirstDeriv(std::max(param, 0.0), deriv);
}

WzResult WzDb2dPolyline::getSecondDeriv(double param, WzGeVector3d& deriv) const
{
    if (!validParam(param)) return eInvalidInput;
    const WzDbPolylinePtr pLw = fitPolyline(this);
    if (pLw->numVerts() < 2 || param > double(segmentsOf(pLw.get())) + 1e-10) return eInvalidInput;
    return pLw->getSecondDeriv(std::max(param, 0.0), deriv);
}

WzResult WzDb2dPolyline::getArea(double& area) const
{
    area = 0.0;
    const WzDbPolylinePtr pLw = fitPolyline(this);
    if (pLw->numVerts() == 0) return eDegenerateGeometry;
    // Fewer than three vertices without arcs enclose nothing, so area stays 0 with eOk. With
    // bulges the call goes on, since two vertices can bound an area: bulge 1 on both of a closed
    // pair makes a full circle.
    if (pLw->numVerts() < 3 && !pLw->hasBulges()) return eOk;
    return pLw->getArea(area);
}

WzResult WzDb2dPolyline::getGeCurve(WzGeCurve3d*& pCurve) const
{
    pCurve = nullptr;
    const WzDbPolylinePtr pLw = fitPolyline(this);
    if (pLw->numVerts() < 2) return eNullExtents;
    const WzResult result = pLw->getGeCurve(pCurve);
    return result == eOk ? eOk : eNullExtents;
}

WzResult WzDb2dPolyline::subExplode(WzArray<WzRxObjectPtr>& entities) const
{
    const WzDbPolylinePtr pLw = fitPolyline(this);
    if (pLw->numVerts() == 0) return eDegenerateGeometry;
    return pLw->explode(entities);
}

namespace
{
// Markers are 1-based, so 0 and negative values name nothing. The upper limit is the vertex count
// of the temporary polyline, which omits frame points.
bool vertexMarkerNamesPart(int kind, std::int64_t marker, std::uint32_t fitPoints) noexcept
{
    return (kind == WzDbSubentityId::kEdge || kind == WzDbSubentityId::kVertex) && marker > 0 &&
           marker <= std::int64_t(fitPoints);
}
} // namespace

WzResult WzDb2dPolyline::getSubentPathsAtGsMarker(int kind, std::int64_t gsMarker, const WzGePoint3d&,
                                                  const WzGeMatrix3d&, WzDbSubentityPathArray& paths,
                                                  const WzDbObjectIdArray*) const
{
    if (!vertexMarkerNamesPart(kind, gsMarker, fitPolyline(this)->numVerts())) return eInvalidInput;
    paths.append(WzDbSubentityPath(objectId(), WzDbSubentityId(kind, gsMarker)));
    return eOk;
}

WzResult WzDb2dPolyline::getGsMarkersAtSubentPath(const WzDbSubentityPath& path,
                                                  WzArray<std::int64_t>& markers) const
{
    const WzDbSubentityId& part = path.subentId();
    if (!vertexMarkerNamesPart(part.type(), part.index(), fitPolyline(this)->numVerts())) return eInvalidInput;
    markers.append(part.index());
    return eOk;
}

WzDbEntityPtr WzDb2dPolyline::getSubentity(const WzDbSubentityPath& path) const
{
    const WzDbSubentityId& part = path.subentId();
    if (part.type() != WzDbSubentityId::kEdge) return nullptr;
    const WzDbPolylinePtr pLw = fitPolyline(this);
    const std::int64_t n = pLw->numVerts();
    // The edge needs its start point and an end: the next point, or the first
    // one again on a closed polyline.
    if (part.index() < 1 || part.index() > n || (part.index() == n && !pLw->isClosed())) return nullptr;
    // Edge 1 starts at vertex 0, so the 1-based index is lowered by one.
    return polylineSegmentEntity(pLw.get(), std::uint32_t(part.index() - 1));
}

bool WzDb2dPolyline::subWorldDraw(WzGiWorldDraw* pWd)
{
    // With a vertex cache no vertex is opened.
    WzDbPolylinePtr pLw;
    if (curve2Impl(this)->m_pCache)
    {
        pLw = WzDbPolyline::createObject();
        pLw->fillFromCache(this);
    }
    else
        pLw = fitPolyline(this);
    if (pLw->numVerts() > 0) pLw->worldDraw(pWd);
    return true;
}

// Searches by object id in list order and counts frame points too, so the index need not match a
// marker or a curve parameter. The answer 0 stands for the first vertex and also for a null
// pointer, a null id or a vertex not in the list.
unsigned WzDb2dPolyline::vertexIndex(const WzDbEntity* pVertex) const
{
    const WzDb2dPolylineImpl* p = curve2Impl(this);
    if (!pVertex) return 0;
    const WzDbObjectId id = pVertex->objectId();
    const WzDbObjectIteratorPtr pIterator = const_cast<WzDb2dPolylineImpl*>(p)->newIterator(true, true);
    unsigned index = 0;
    for (; !pIterator->done(); pIterator->step(true, true), ++index)
        if (!id.isNull() && pIterator->objectId() == id) return index;
    return 0;
}

// --- reversal and setting from a geometry curve ---------------------------------------------

namespace
{
// Snapshot of one vertex, with the id needed to open it again for writing. Bulge and widths belong
// to the segment that starts at the vertex.
struct SegmentData
{
    WzDbObjectId id;
    WzGePoint3d position;
    double bulge = 0.0, start = 0.0, end = 0.0;
};
} // namespace

// Reverses direction by moving data between the existing vertices, which keep their ids and their
// places in the list. Each group is reversed on its own, so frame points trade data only with
// frame points and spline samples only with samples.
WzResult WzDb2dPolyline::reverseCurve()
{
    WzDb2dPolylineImpl* p = writable<WzDb2dPolylineImpl>(this);
    // Vertices by kind (curve-fit ones count with the simple ones).
    std::vector<SegmentData> groups[3];
    {
        const WzDbObjectIteratorPtr pIterator = p->newIterator(true, true);
        for (; !pIterator->done(); pIterator->step(true, true))
        {
            const WzDbObjectPtr pObject = pIterator->entity(WzDb::kForRead, false);
            if (!pObject) continue;
            const WzSmartPtr<WzDb2dVertex> pVertex = checkedCast<WzDb2dVertex>(pObject.get());
            const auto* v = static_cast<const WzDb2dVertexImpl*>(WzDbObjectImpl::getImpl(pVertex.get()));
            const int kind = v->vertexType() == 3 ? 0 : v->vertexType();
            groups[kind].push_back(SegmentData{pVertex->objectId(), v->m_position, v->m_bulge, v->m_startWidth,
                                               v->m_endWidth});
        }
    }
    for (std::vector<SegmentData>& g : groups)
    {
        const std::size_t m = g.size() / 2;
        if (m == 0) continue;
        // Positions mirror over the whole list, but segment data mirrors over one place less,
        // because n points have n - 1 segments between them. Bulges 0.5, 0.2 and 0 on three
        // vertices become -0.2, -0.5 and 0.
        std::vector<SegmentData> r = g;
        std::size_t a = 0, b = r.size() - 1;
        // The last one's own segment turns round.
        r[b].bulge = -r[b].bulge;
        std::swap(r[b].start, r[b].end);
        for (std::size_t k = 0; k < m; ++k, ++a)
        {
            std::swap(r[a].position, r[b].position);
            --b;
            if (a == b)
            {
                // With an even count the middle segment meets itself: it keeps its place but still
                // turns round.
                r[a].bulge = -r[a].bulge;
                std::swap(r[a].start, r[a].end);
                continue;
            }
            // Travelled the other way, a left-hand arc becomes right-hand and its end width is met
            // first, hence the sign change and the crossing of start and end.
            const SegmentData oldA = r[a];
            r[a].bulge = -r[b].bulge;
            r[b].bulge = -oldA.bulge;
            r[a].start = r[b].end;
            r[b].end = oldA.start;
            r[a].end = r[b].start;
            r[b].start = oldA.end;
        }
        for (const SegmentData& d : r)
        {
            const WzDbObjectPtr pObject = d.id.open(WzDb::kForWrite, false);
            if (!pObject) continue;
            auto* v = writable<WzDb2dVertexImpl>(pObject.get());
            v->m_position = d.position;
            v->m_bulge = d.bulge;
            v->m_startWidth = d.start;
            v->m_endWidth = d.end;
        }
    }
    return eOk;
}

// Replaces the vertices by those derived from curve. The derivation runs before anything is
// changed, so on failure the polyline keeps its vertices, flags and plane.
WzResult WzDb2dPolyline::setFromGeCurve(const WzGeCurve3d& curve, const WzGeVector3d*)
{
    WzDb2dPolylineImpl* p = writable<WzDb2dPolylineImpl>(this);
    WzPlanarPolylineData data;
    const WzResult result = planarPolylineFromGeCurve(curve, data);
    if (result != eOk) return result;
    // The old vertices leave the list without being erased.
    p->clearList();
    p->m_polyFlags = std::uint16_t(p->m_polyFlags & ~(WzPolylineBaseImpl::kCurveFit | WzPolylineBaseImpl::kSplineFit));
    WzDb2dVertexPtr pPrevious;
    for (std::uint32_t i = 0; i < data.points.length(); ++i)
    {
        WzDb2dVertexPtr pVertex = WzDb2dVertex::createObject();
        pVertex->setPosition(WzGePoint3d(data.points[i].x, data.points[i].y, 0.0));
        pVertex->setBulge(data.bulges[i]);
        insertVertexAt(pPrevious.get(), pVertex.get());
        pPrevious = pVertex;
    }
    // The points are 2D coordinates in the plane given by normal and elevation, so the vertices
    // set above have their meaning only together with these two.
    p->setNormal(data.normal);
    p->m_elevation = data.elevation;
    return eOk;
}
