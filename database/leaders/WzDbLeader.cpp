// The leader entity: its data, vertex editing, the effective dimension
// variables it draws with, its curve queries, transform, audit and filing.

#include "database/leaders/WzDbLeader.h"

#include <cmath>

#include "database/audit/WzAuditInfo.h"
#include "database/audit/WzDbDatabaseAudit.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/dimensions/WzDimVarAudit.h"
#include "database/dimensions/overrides/WzDimVarResolvers.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiler.h"
#include "database/leaders/WzDbLeaderImpl.h"
#include "database/leaders/WzDimStyleRefAudit.h"
#include "database/leaders/WzDimVarOrDefault.h"
#include "database/dimensions/overrides/WzDimVarOverrides.h"
#include "runtime/values/WzResBuf.h"
#include "database/mtext/WzDbMText.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeInterval.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

using namespace wzcurves;

// Implements a leader as a list of vertices kept on one plane and drawn either as straight
// segments or as a spline fitted to them. Vertex edits project the point onto that plane before
// storing it, and the curve queries read the same list. Straight paths are answered segment by
// segment, while spline paths build a temporary curve for a query. Parameters count segments on a
// straight path and follow length on a spline, so a parameter holds only for the path kind it came
// from. Vertex accessors throw on a bad index; curve queries return result codes.
WZ_DB_DEFINE_MEMBERS(WzDbLeader, WzDbCurve, AcDbLeader)
WZ_DB_DEFINE_CREATOR(AcDbLeader, &WzDbLeader::pseudoConstructor)

WzDbLeader::WzDbLeader(WzDbLeaderImpl* pImpl) noexcept : WzDbCurve(pImpl) {}
WzSmartPtr<WzDbLeader> WzDbLeader::createObject() { return wzCreateObjectWithImpl<WzDbLeader, WzDbLeaderImpl>(); }
WzRxObjectPtr WzDbLeader::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

namespace
{
// Both helpers return a non-const impl, so the compiler does not stop a write made through
// leaderRead. Setters here go through leaderWrite; audit fetches the impl directly and calls
// requireWriteOpen before each of its own direct changes.
WzDbLeaderImpl* leaderRead(const WzDbLeader* p) { return readable<WzDbLeaderImpl>(p); }
WzDbLeaderImpl* leaderWrite(const WzDbLeader* p) { return writable<WzDbLeaderImpl>(p); }

// The point moved along the normal onto the plane through the origin.
WzGePoint3d ontoLeaderPlane(const WzDbLeaderImpl* p, const WzGePoint3d& point)
{
    // The normal need not have unit length, because the offset is divided by its squared length.
    // With normal (0,0,2), origin (0,0,0) and point (1,1,3), d is 6/4 = 1.5 and the result is
    // (1,1,0).
    const WzGeVector3d& n = p->m_normal;
    const double length2 = n.dotProduct(n);
    // Written as a negated comparison so that a NaN length is caught together with a zero one; the
    // point then comes back unprojected.
    if (!(length2 > 0.0)) return point;
    const double d = (point - p->m_planeOrigin).dotProduct(n) / length2;
    return point - n * d;
}

// The negative test comes first because the cast would turn a negative index into a large unsigned
// one. An empty list rejects every index.
void requireLeaderVertex(const WzDbLeaderImpl* p, int index)
{
    if (index < 0 || std::uint32_t(index) >= p->m_geometry.m_vertices.length()) throw WzError(eInvalidIndex);
}

// Length of the segment from vertex i to i + 1. The caller must keep i + 1 below the vertex count,
// which is why the loops below test i + 1 and not length() - 1, a value that would wrap on an
// empty unsigned count.
double leaderSegmentLength(const WzArray<WzGePoint3d>& v, std::uint32_t i) { return v[i].distanceTo(v[i + 1]); }

// The spline path's curve on a copy of the vertices; false when it cannot
// be built.
bool leaderSplineCurve(const WzDbLeaderImpl* p, WzGeNurbCurve3d& curve)
{
    return p->buildSplinePath(p->m_geometry, p->m_geometry.m_vertices, curve);
}
} // namespace

// Decides whether the last segment is steep enough against the annotation's direction to need a
// hook line. Spline paths, annotation types other than kMText and kFcf, and paths under two
// vertices get none. The flag is cleared first, so each early return leaves it false.
void WzDbLeaderImpl::recomputeHookLine()
{
    const WzArray<WzGePoint3d>& v = m_geometry.m_vertices;
    m_hasHookLine = false;
    if ((m_annotationType != kMText && m_annotationType != kFcf) || m_isSpline || v.length() < 2) return;
    // Points backwards, from the last vertex to the one before it. Either vector being zero would
    // leave the angle below without meaning.
    const WzGeVector3d last = v[v.length() - 2] - v[v.length() - 1];
    const WzGeVector3d& direction = m_geometry.m_horizontalDirection;
    if (last.isZeroLength() || direction.isZeroLength()) return;
    const double angle = last.angleTo(direction);
    // The limits are 15 and 165 degrees, so a segment close to the direction either way gets no
    // hook. With direction (1,0,0), a path from (0,0) to (1,1) gives 135 degrees and a hook; from
    // (0,0) to (10,1) it gives about 174 degrees and none.
    m_hasHookLine = angle > 0.2617993877991494 && angle < 2.8797932657906435;
}

// --- properties ------------------------------------------------------------------------------

WzGeVector3d WzDbLeader::normal() const { return leaderRead(this)->m_normal; }
int WzDbLeader::numVertices() const { return int(leaderRead(this)->m_geometry.m_vertices.length()); }

// Returns false, with the list unchanged, when the new vertex would coincide with the last one.
// This keeps zero-length segments from being added at the end.
bool WzDbLeader::appendVertex(const WzGePoint3d& point)
{
    WzDbLeaderImpl* p = leaderWrite(this);
    const WzGePoint3d projected = ontoLeaderPlane(p, point);
    WzArray<WzGePoint3d>& v = p->m_geometry.m_vertices;
    // Compared after projection, so a point that differs from the last vertex only along the
    // normal also counts as a duplicate.
    if (!v.isEmpty() && v.last().isEqualTo(projected)) return false;
    v.append(projected);
    return true;
}

// Does nothing on an empty list.
void WzDbLeader::removeLastVertex()
{
    WzDbLeaderImpl* p = leaderWrite(this);
    if (!p->m_geometry.m_vertices.isEmpty()) p->m_geometry.m_vertices.removeLast();
}

// Throws eInvalidIndex on an empty list, through vertexAt; getStartPoint reports the same case as
// a result code.
WzGePoint3d WzDbLeader::firstVertex() const { return vertexAt(0); }
WzGePoint3d WzDbLeader::lastVertex() const
{
    const WzDbLeaderImpl* p = leaderRead(this);
    if (p->m_geometry.m_vertices.isEmpty()) throw WzError(eInvalidIndex);
    return p->m_geometry.m_vertices.last();
}
WzGePoint3d WzDbLeader::vertexAt(int index) const
{
    const WzDbLeaderImpl* p = leaderRead(this);
    requireLeaderVertex(p, index);
    return p->m_geometry.m_vertices[std::uint32_t(index)];
}

// An invalid index throws, while a point that would coincide with a neighbour returns false and
// changes nothing. Moving a vertex onto its own present position is accepted.
bool WzDbLeader::setVertexAt(int index, const WzGePoint3d& point)
{
    WzDbLeaderImpl* p = leaderWrite(this);
    requireLeaderVertex(p, index);
    const WzGePoint3d projected = ontoLeaderPlane(p, point);
    WzArray<WzGePoint3d>& v = p->m_geometry.m_vertices;
    const std::uint32_t i = std::uint32_t(index);
    // Only the two adjacent vertices matter, since only they share a segment with this one; the
    // path may still pass through the same point elsewhere.
    if (i > 0 && v[i - 1].isEqualTo(projected)) return false;
    if (i + 1 < v.length() && v[i + 1].isEqualTo(projected)) return false;
    v[i] = projected;
    return true;
}

bool WzDbLeader::isArrowHeadOn() const { return leaderRead(this)->m_arrowHeadOn; }
void WzDbLeader::setArrowHeadOn() { leaderWrite(this)->m_arrowHeadOn = true; }
void WzDbLeader::setArrowHeadOff() { leaderWrite(this)->m_arrowHeadOn = false; }
// Returns the flag as recomputeHookLine last stored it; nothing is computed here.
bool WzDbLeader::hasHookLine() const { return leaderRead(this)->m_hasHookLine; }
bool WzDbLeader::hookLineAlongDirection() const { return leaderRead(this)->m_geometry.m_hookLineSameDirection; }
bool WzDbLeader::isSplinePath() const { return leaderRead(this)->m_isSpline; }
// Switching the path kind leaves the vertices alone but changes what a parameter means, so
// parameters obtained before the switch must be queried again.
void WzDbLeader::setSplinePath() { leaderWrite(this)->m_isSpline = true; }
void WzDbLeader::setStraightPath() { leaderWrite(this)->m_isSpline = false; }
WzDbObjectId WzDbLeader::dimensionStyle() const { return leaderRead(this)->m_dimStyleId; }
void WzDbLeader::setDimensionStyle(const WzDbObjectId& styleId) { leaderWrite(this)->m_dimStyleId = styleId; }
WzDbObjectId WzDbLeader::annotationId() const { return leaderRead(this)->m_annotationId; }
int WzDbLeader::annotationType() const { return leaderRead(this)->m_annotationType; }
WzGeVector3d WzDbLeader::annotationDirection() const { return leaderRead(this)->m_geometry.m_horizontalDirection; }
WzGeVector3d WzDbLeader::annotationOffset() const { return leaderRead(this)->m_geometry.m_annotationOffset; }
void WzDbLeader::setAnnotationOffset(const WzGeVector3d& offset)
{
    leaderWrite(this)->m_geometry.m_annotationOffset = offset;
}
double WzDbLeader::annotationHeight() const { return leaderRead(this)->m_annotationHeight; }
double WzDbLeader::annotationWidth() const { return leaderRead(this)->m_annotationWidth; }

// This and the getters below resolve a dimension variable from the leader's style id together with
// the leader itself, so overrides on the entity can take part. The last argument is the fallback
// value.
double WzDbLeader::dimasz() const
{
    const WzDbObjectId styleId = leaderRead(this)->m_dimStyleId;
    return dimVarOrDefault([&] { return resolveDimasz(styleId, this); }, 0.18);
}
WzCmColor WzDbLeader::dimclrd() const
{
    const WzDbObjectId styleId = leaderRead(this)->m_dimStyleId;
    return dimVarOrDefault([&] { return resolveDimclrd(styleId, this); }, wzHvColorByBlock());
}
double WzDbLeader::dimgap() const
{
    const WzDbObjectId styleId = leaderRead(this)->m_dimStyleId;
    return dimVarOrDefault([&] { return resolveDimgap(styleId, this); }, 0.09);
}
WzDbObjectId WzDbLeader::dimldrblk() const
{
    const WzDbObjectId styleId = leaderRead(this)->m_dimStyleId;
    // The fallback is a null id, which audit takes to mean that there is no arrow block to check.
    return dimVarOrDefault([&] { return resolveDimldrblk(styleId, this); }, WzDbObjectId());
}
double WzDbLeader::dimscale() const
{
    const WzDbObjectId styleId = leaderRead(this)->m_dimStyleId;
    return dimVarOrDefault([&] { return resolveDimscale(styleId, this); }, 1.0);
}
int WzDbLeader::dimtad() const
{
    const WzDbObjectId styleId = leaderRead(this)->m_dimStyleId;
    // The cast gives the resolved value the same type as the int fallback.
    return dimVarOrDefault([&] { return int(resolveDimtad(styleId, this)); }, 0);
}

// --- curve queries -------------------------------------------------------------------------------

WzResult WzDbLeader::getStartParam(double& param) const
{
    param = 0.0;
    return eOk;
}

// A straight path ends at its segment count, a spline path at the sum of its chord lengths. For
// vertices (0,0), (3,4) and (3,10) that is 2 for the straight path and 5 + 6 = 11 for the spline.
WzResult WzDbLeader::getEndParam(double& param) const
{
    const WzDbLeaderImpl* p = leaderRead(this);
    const WzArray<WzGePoint3d>& v = p->m_geometry.m_vertices;
    if (v.length() < 2) return eDegenerateGeometry;
    if (!p->m_isSpline)
    {
        param = double(v.length() - 1);
        return eOk;
    }
    double length = 0.0;
    for (std::uint32_t i = 0; i + 1 < v.length(); ++i) length += leaderSegmentLength(v, i);
    param = length;
    return eOk;
}

WzResult WzDbLeader::getStartPoint(WzGePoint3d& point) const
{
    const WzArray<WzGePoint3d>& v = leaderRead(this)->m_geometry.m_vertices;
    if (v.isEmpty()) return eDegenerateGeometry;
    point = v.first();
    return eOk;
}

WzResult WzDbLeader::getEndPoint(WzGePoint3d& point) const
{
    const WzArray<WzGePoint3d>& v = leaderRead(this)->m_geometry.m_vertices;
    if (v.isEmpty()) return eDegenerateGeometry;
    point = v.last();
    return eOk;
}

// A spline path answers through its fit curve, built on a copy of the
// vertices for each query.
WzResult WzDbLeader::getPointAtParam(double param, WzGePoint3d& point) const
{
    const WzDbLeaderImpl* p = leaderRead(this);
    const WzArray<WzGePoint3d>& v = p->m_geometry.m_vertices;
    if (v.isEmpty()) return eDegenerateGeometry;
    if (p->m_isSpline)
    {
        WzGeNurbCurve3d curve;
        if (!leaderSplineCurve(p, curve)) return eDegenerateGeometry;
        point = curve.evalPoint(param);
        return eOk;
    }
    const double last = double(v.length() - 1);
    // The negated test also turns away NaN, which would otherwise reach the floor and the index
    // below.
    if (!(param >= 0.0) || param > last) return eInvalidInput;
    // The end is answered apart because there is no vertex after it to interpolate towards. This
    // also serves a path of one vertex, where 0 is the only valid parameter.
    if (param == last)
    {
        point = v.last();
        return eOk;
    }
    // The whole part picks the segment and the fraction the place on it: 1.25 lies a quarter of
    // the way from vertex 1 to vertex 2.
    const std::uint32_t i = std::uint32_t(std::floor(param));
    point = v[i] + (v[i + 1] - v[i]) * (param - double(i));
    return eOk;
}

// Finds the parameter of a point that lies on the path; a point off it gives eInvalidInput and
// leaves param untouched. On a straight path the segments are tried in order, so where the path
// crosses itself the earliest segment wins.
WzResult WzDbLeader::getParamAtPoint(const WzGePoint3d& point, double& param) const
{
    const WzDbLeaderImpl* p = leaderRead(this);
    const WzArray<WzGePoint3d>& v = p->m_geometry.m_vertices;
    if (p->m_isSpline)
    {
        WzGeNurbCurve3d curve;
        if (!leaderSplineCurve(p, curve)) return eDegenerateGeometry;
        double t = 0.0;
        if (!curve.isOn(point, t)) return eInvalidInput;
        param = t;
        return eOk;
    }
    double before = 0.0;
    for (std::uint32_t i = 0; i + 1 < v.length(); ++i)
    {
        const WzGeVector3d d = v[i + 1] - v[i];
        const double length = d.length();
        const WzGeVector3d w = point - v[i];
        // Distance of the point's projection along the segment. A zero-length segment gives 0, so
        // it matches only a point within tolerance of its start.
        const double along = length > 0.0 ? w.dotProduct(d) / length : 0.0;
        const double tol = WzGeSettings::defaultTolerance.pointValue;
        // The point must project between the ends and lie close to the line, both within the point
        // tolerance.
        const bool on = along >= -tol && along <= length + tol && (w - d * (length > 0.0 ? along / length : 0.0)).length() <= tol;
        if (on)
        {
            const double t = point.distanceTo(v[i]);
            param = p->m_isSpline ? before + t : double(i) + (length > 0.0 ? t / length : 0.0);
            return eOk;
        }
        before += length;
    }
    return eInvalidInput;
}

// On a straight path whole segments are added until the remaining parameter falls within one. With
// segment lengths 5 and 6, parameter 1.5 gives 5 + 6 * 0.5 = 8.
WzResult WzDbLeader::getDistAtParam(double param, double& dist) const
{
    const WzDbLeaderImpl* p = leaderRead(this);
    const WzArray<WzGePoint3d>& v = p->m_geometry.m_vertices;
    if (v.length() < 2) return eDegenerateGeometry;
    if (p->m_isSpline)
    {
        WzGeNurbCurve3d curve;
        if (!leaderSplineCurve(p, curve)) return eDegenerateGeometry;
        WzGeInterval interval;
        curve.getInterval(interval);
        // Measured from the curve's own lower bound, as in getParamAtDist, so that the two stay
        // inverse to each other.
        dist = curve.lengthBetween(interval.lowerBound(), param, WzGeTolerance(0.0, 0.0));
        return eOk;
    }
    dist = 0.0;
    // Out-of-range parameters are not errors on a straight path: one before the start gives 0, one
    // past the end the total length.
    if (param < -1e-10) return eOk;
    double b = param;
    const double n = double(v.length());
    if (b > n + 1e-10) b = n;
    for (std::uint32_t i = 0; i + 1 < v.length(); ++i)
    {
        const double a = leaderSegmentLength(v, i);
        // The small excess over 1 absorbs rounding, so a parameter at a vertex finishes on the
        // segment that ends there.
        if (b <= 1.0000000001)
        {
            dist += a * b;
            break;
        }
        dist += a;
        b -= 1.0;
    }
    return eOk;
}

// The inverse of getDistAtParam. With segment lengths 5 and 6, distance 8 uses up the first
// segment, leaves 3 and gives 1 + 3/6 = 1.5.
WzResult WzDbLeader::getParamAtDist(double dist, double& param) const
{
    const WzDbLeaderImpl* p = leaderRead(this);
    const WzArray<WzGePoint3d>& v = p->m_geometry.m_vertices;
    if (v.length() < 2) return eDegenerateGeometry;
    if (dist < -1e-10) return eInvalidInput;
    if (p->m_isSpline)
    {
        WzGeNurbCurve3d curve;
        if (!leaderSplineCurve(p, curve)) return eDegenerateGeometry;
        WzGeInterval interval;
        curve.getInterval(interval);
        param = curve.paramAtLength(interval.lowerBound(), dist);
        return eOk;
    }
    param = 0.0;
    double rest = dist;
    for (std::uint32_t i = 0; i + 1 < v.length(); ++i)
    {
        const double a = leaderSegmentLength(v, i);
        if (rest <= a + 1e-10)
        {
            // A zero-length segment adds nothing, which avoids dividing by zero.
            param += a > 0.0 ? rest / a : 0.0;
            return eOk;
        }
        param += 1.0;
        rest -= a;
    }
    // A distance beyond the path's length gives eInvalidInput, and param has by then been set to
    // the segment count.
    return rest > 1e-10 ? eInvalidInput : eOk;
}

// On a straight path the derivative is the whole segment vector, not a unit one, because the
// parameter advances by 1 over each segment.
WzResult WzDbLeader::getFirstDeriv(double param, WzGeVector3d& deriv) const
{
    const WzDbLeaderImpl* p = leaderRead(this);
    const WzArray<WzGePoint3d>& v = p->m_geometry.m_vertices;
    if (v.length() < 2) return eDegenerateGeometry;
    double end = 0.0;
    // The result code can be ignored because the vertex count, the only thing getEndParam fails
    // on, has just been checked.
    getEndParam(end);
    if (param < -1e-10 || param > end + 1e-10) return eInvalidInput;
    if (p->m_isSpline)
    {
        WzGeNurbCurve3d curve;
        if (!leaderSplineCurve(p, curve)) return eDegenerateGeometry;
        WzArray<WzGeVector3d> derivatives;
        curve.evalPoint(param, 1, derivatives);
        if (derivatives.isEmpty()) return eDegenerateGeometry;
        deriv = derivatives[0];
        return eOk;
    }
    // k is the vertex at the end of the segment. At an inner vertex the following segment is
    // taken, so parameter 1 gives v[2] - v[1]; at the path's end there is none, and the last
    // segment is used.
    std::uint32_t k = std::fabs(param - end) <= 1e-10 ? v.length() - 1 : std::uint32_t(param) + 1;
    if (k >= v.length()) k = v.length() - 1;
    deriv = v[k] - v[k - 1];
    return eOk;
}

// Reported as not applicable for both path kinds, spline included.
WzResult WzDbLeader::getSecondDeriv(double, WzGeVector3d&) const { return eNotApplicable; }

WzResult WzDbLeader::getArea(double& area) const
{
    // Needed because this query does not go through leaderRead.
    requireReadOpen();
    area = 0.0;
    return eOk;
}

// Answers from the stored plane without looking at the vertices, so it succeeds even for an empty
// or perfectly straight leader.
WzResult WzDbLeader::getPlane(WzGePlane& plane, int& planarity) const
{
    const WzDbLeaderImpl* p = leaderRead(this);
    plane = WzGePlane(p->m_planeOrigin, p->m_normal);
    planarity = 1;
    return eOk;
}

// Transforms the geometry in place and scales the annotation's width and height by the stretch
// along its two axes. The width factor comes from the direction and the height factor from y, so
// both rely on these having unit length beforehand.
WzResult WzDbLeader::subTransformBy(const WzGeMatrix3d& xform)
{
    WzDbLeaderImpl* p = leaderWrite(this);
    WzDbLeaderGeometry& g = p->m_geometry;
    // Must be taken before the normal and the direction change, since it stands for the
    // annotation's old vertical axis.
    WzGeVector3d y = p->m_normal.crossProduct(g.m_horizontalDirection);
    g.m_annotationOffset.transformBy(xform);
    g.m_blockOffset.transformBy(xform);
    for (std::uint32_t i = 0; i < g.m_vertices.length(); ++i) g.m_vertices[i].transformBy(xform);
    p->m_planeOrigin.transformBy(xform);
    WzGeVector3d normal = p->m_normal;
    normal.transformBy(xform);
    // A transform that flattens the normal to nothing keeps the previous one, so the leader does
    // not lose its plane.
    if (normal.length() > 1e-10) p->m_normal = normal.normal();
    g.m_horizontalDirection.transformBy(xform);
    // The stretch along the direction, read before the direction is brought back to unit length.
    // Scaling by 2 along the direction and 3 across it in the plane doubles the width and triples
    // the height.
    const double s = g.m_horizontalDirection.length();
    if (std::fabs(s) > 1e-10) g.m_horizontalDirection /= s;
    p->m_annotationWidth *= s;
    y.transformBy(xform);
    p->m_annotationHeight *= y.length();
    transformXData(this, xform);
    return eOk;
}

WzResult WzDbLeader::subGetTransformedCopy(const WzGeMatrix3d& xform, WzSmartPtr<WzDbEntity>& pCopy) const
{
    // Tested before any copy is made: only rotations, mirrors, moves and uniform scales are
    // accepted, and other transforms are refused with a code asking for an explode first.
    if (!xform.isUniScaledOrtho()) return eExplodeBeforeTransform;
    requireReadOpen();
    return WzDbCurve::subGetTransformedCopy(xform, pCopy);
}

// --- audit ----------------------------------------------------------------------------------------

void WzDbLeader::audit(WzAuditInfo* pAuditInfo)
{
    WzDbCurve::audit(pAuditInfo);
    auditDimStyleRef(pAuditInfo, this, static_cast<WzDbLeaderImpl*>(WzDbObjectImpl::getImpl(this))->m_dimStyleId);
    auditDimVarOverrides(pAuditInfo, this);
    // The base class, style and override checks above run even without audit info; the leader's
    // own checks need it to report and to know whether to fix.
    if (!pAuditInfo) return;
    WzDbLeaderImpl* p = static_cast<WzDbLeaderImpl*>(WzDbObjectImpl::getImpl(this));
    WzDbDatabase* pDb = p->m_pDatabase;
    const bool fix = pAuditInfo->fixErrors();
    const auto text = [pDb](std::uint32_t code) { return auditMessage(pDb, code); };
    // Counts and reports one error. Fixing is left to the caller, which raises the fixed count
    // only after changing the data.
    const auto found = [&](const WzString& value, std::uint32_t validation, std::uint32_t fixText) {
        pAuditInfo->errorsFound(1);
        pAuditInfo->reportError(this, value, text(validation), text(fixText));
    };
    // Takes this leader off the annotation's reactors; an annotation that does not open is
    // skipped.
    const auto unlinkFrom = [this](const WzDbObjectId& id) {
        WzDbObjectPtr pAnnotation;
        if (id.openObject(pAnnotation, WzDb::kForWrite, true) == eOk) pAnnotation->removePersistentReactor(objectId());
    };

    // The annotation type and id must agree: both set or both empty. Here the id is missing, so
    // the type is cleared to match it.
    if (p->m_annotationType != WzDbLeaderImpl::kNoAnnotation && p->m_annotationId.isNull())
    {
        found(text(eAnnotationEnabledButIdIsNull), eDisparity, eDisableAnnotation);
        if (fix)
        {
            requireWriteOpen();
            p->m_annotationType = WzDbLeaderImpl::kNoAnnotation;
            pAuditInfo->errorsFixed(1);
        }
    }
    if (p->m_annotationType == WzDbLeaderImpl::kNoAnnotation && !p->m_annotationId.isNull())
    {
        found(text(eAnnotationDisabledButIdIsNotNull), eDisparity, eSetToNull2);
        if (fix)
        {
            requireWriteOpen();
            // Has to come before the id is cleared, since the id is the only way to reach the
            // annotation.
            unlinkFrom(p->m_annotationId);
            p->m_annotationId = WzDbObjectId();
            pAuditInfo->errorsFixed(1);
        }
    }
    else if (p->m_annotationType != WzDbLeaderImpl::kNoAnnotation && !p->m_annotationId.isNull())
    {
        WzDbObjectPtr pAnnotation;
        if (p->m_annotationId.openObject(pAnnotation, WzDb::kForRead, false) != eOk)
        {
            found(auditMessageArgs(pDb, eAnnotationId, WzDbObjectId::handleText(p->m_annotationId).chars()),
                  eInvalid, eSetToNull2);
            if (fix)
            {
                requireWriteOpen();
                // Type and id are cleared together; clearing just one would create the very
                // mismatch the checks above report.
                p->m_annotationId = WzDbObjectId();
                p->m_annotationType = WzDbLeaderImpl::kNoAnnotation;
                pAuditInfo->errorsFixed(1);
            }
        }
    }
    // An arrow block that does not open draws the built-in arrow; one that
    // opens as something else than a block is dropped.
    const WzDbObjectId arrowId = dimldrblk();
    if (arrowId.isNull()) return;
    WzDbObjectPtr pArrow;
    const bool opens = arrowId.openObject(pArrow, WzDb::kForRead, false) == eOk;
    if (opens && tryCast<WzDbBlockTableRecord>(pArrow.get())) return;
    // Reached both by an id that does not open and by one that opens as something other than a
    // block table record.
    found(text(eArrowHeadBlock), eInvalid, eSetToNull);
    if (!fix) return;
    // 1005 is the DXF extended data code for a handle, here holding a null id.
    const WzResBufPtr pNone = WzResBuf::newBuffer(1005);
    pNone->setObjectId(WzDbObjectId());
    // The null is stored as an override on this leader, under DIMLDRBLK's DXF code 341, so the
    // dimension style and other entities using it are not edited.
    setDimVarOverride(this, 341, pNone.get());
    pAuditInfo->errorsFixed(1);
}
