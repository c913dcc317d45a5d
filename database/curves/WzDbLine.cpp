/*
 * Answers curve, entity and drawing queries for a segment from the two end points, normal and
 * thickness held in its record. Queries fetch the record through lineRead and changing methods
 * through lineWrite; the ones that need a direction go through lineDirection, which turns away a
 * segment too short to have one. Parameter and distance along the line are the same number, so
 * converting between them is a plain copy. Filing is driven by field tables, except that the
 * points of an R12 DWG record are read by hand, because their layout depends on the release.
 */
#include "database/curves/WzDbLine.h"

#include <cmath>

#include "database/curves/WzDbCurveFiling.h"
#include "database/curves/WzDbDrawnBox.h"
#include "database/curves/WzDbCurvesImpl.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbR12DwgFieldTable.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

using namespace wzcurves;

WZ_DB_DEFINE_MEMBERS(WzDbLine, WzDbCurve, AcDbLine)
WZ_DB_DEFINE_CREATOR(AcDbLine, &WzDbLine::pseudoConstructor)

WzDbLine::WzDbLine(WzDbLineImpl* pImpl) noexcept : WzDbCurve(pImpl) {}
WzDbLine::WzDbLine() : WzDbLine(new WzDbLineImpl()) {}
WzSmartPtr<WzDbLine> WzDbLine::createObject() { return wzCreateObjectWithImpl<WzDbLine, WzDbLineImpl>(); }
WzRxObjectPtr WzDbLine::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

namespace
{
// Lines shorter than this have no direction.
constexpr double kLineMinLength = 1e-300;

// Both helpers take a const line and hand back a record that can be changed, so the compiler does
// not catch a write made through lineRead. A method that changes a field has to pick lineWrite
// itself.
WzDbLineImpl* lineRead(const WzDbLine* p) { return readable<WzDbLineImpl>(p); }
WzDbLineImpl* lineWrite(const WzDbLine* p) { return writable<WzDbLineImpl>(p); }

// The overflow-safe length of end - start.
double lineLength(const WzDbLineImpl* p) { return std::hypot(std::hypot(p->m_endPoint.x - p->m_startPoint.x,
                                                                         p->m_endPoint.y - p->m_startPoint.y),
                                                              p->m_endPoint.z - p->m_startPoint.z); }

// The unit direction; false for a line not longer than 1e-300.
bool lineDirection(const WzDbLineImpl* p, WzGeVector3d& u, double& length)
{
    // The length is stored before the test, so the caller has it even when the answer is false.
    // The negated comparison also turns away a length that is not a number. Ends (0,0,0) and
    // (3,4,0) give length 5 and u = (0.6, 0.8, 0).
    length = lineLength(p);
    if (!(length > kLineMinLength)) return false;
    const WzGeVector3d d = p->m_endPoint - p->m_startPoint;
    u = d / length;
    return true;
}
} // namespace

WzGePoint3d WzDbLine::startPoint() const { return lineRead(this)->m_startPoint; }
WzGePoint3d WzDbLine::endPoint() const { return lineRead(this)->m_endPoint; }
// The ends are stored unchecked and may coincide; getPointAtParam and getParamAtPoint then return
// eDegenerateGeometry.
void WzDbLine::setStartPoint(const WzGePoint3d& point) { lineWrite(this)->m_startPoint = point; }
void WzDbLine::setEndPoint(const WzGePoint3d& point) { lineWrite(this)->m_endPoint = point; }
WzGeVector3d WzDbLine::normal() const { return lineRead(this)->m_normal; }
// Goes through the record's setNormal rather than assigning the field, since that is where a
// vector too short to be a normal is refused.
void WzDbLine::setNormal(const WzGeVector3d& normal) { lineWrite(this)->setNormal(normal); }
double WzDbLine::thickness() const { return lineRead(this)->m_thickness; }
void WzDbLine::setThickness(double thickness) { lineWrite(this)->m_thickness = thickness; }

// --- curve operations ----------------------------------------------------------------

WzResult WzDbLine::getStartParam(double& param) const
{
    param = 0.0;
    return eOk;
}

WzResult WzDbLine::getEndParam(double& param) const
{
    // The end parameter is the length, so moving either end changes it. A line whose ends coincide
    // gives 0 and still eOk, the same as its start parameter.
    param = lineLength(lineRead(this));
    return eOk;
}

WzResult WzDbLine::getStartPoint(WzGePoint3d& point) const
{
    point = lineRead(this)->m_startPoint;
    return eOk;
}

WzResult WzDbLine::getEndPoint(WzGePoint3d& point) const
{
    point = lineRead(this)->m_endPoint;
    return eOk;
}

WzResult WzDbLine::getPointAtParam(double param, WzGePoint3d& point) const
{
    // The point is written before the range is judged: a parameter outside 0 to length yields
    // eInvalidInput together with the point on the line's extension. Only a degenerate line leaves
    // the point untouched.
    const WzDbLineImpl* p = lineRead(this);
    WzGeVector3d u;
    double length = 0.0;
    if (!lineDirection(p, u, length)) return eDegenerateGeometry;
    point = p->m_startPoint + u * param;
    return param >= 0.0 && param <= length ? eOk : eInvalidInput;
}

WzResult WzDbLine::getParamAtPoint(const WzGePoint3d& point, double& param) const
{
    // Projects the point on the direction to get t, then makes two tests: t must lie within the
    // segment, and the point rebuilt from t must coincide with the given one. For a line from
    // (0,0,0) to (10,0,0), the point (4,0,0) gives 4, while (4,1,0) also projects to 4 but fails
    // the second test.
    const WzDbLineImpl* p = lineRead(this);
    WzGeVector3d u;
    double length = 0.0;
    if (!lineDirection(p, u, length)) return eDegenerateGeometry;
    const double t = u.dotProduct(point - p->m_startPoint);
    // Set ahead of the tests, so a caller that gets eInvalidInput still receives the unclamped
    // projection.
    param = t;
    const double slack = pointToleranceAt(1e-10, p->m_startPoint, point);
    if (!(t >= -slack && t <= length + slack)) return eInvalidInput;
    WzGeTolerance tol = WzGeSettings::defaultTolerance;
    tol.pointValue = pointToleranceAt(tol.pointValue, p->m_startPoint, point);
    if (!(p->m_startPoint + u * t).isEqualTo(point, tol)) return eInvalidInput;
    // A point accepted within the slack just outside an end is moved onto that end, so a
    // successful result stays within 0 to length.
    param = t < 0.0 ? 0.0 : t > length ? length : t;
    return eOk;
}

WzResult WzDbLine::getDistAtParam(double param, double& dist) const
{
    // No range test here or in getParamAtDist: a value beyond the ends passes through unchanged
    // with eOk.
    dist = param;
    return eOk;
}

WzResult WzDbLine::getParamAtDist(double dist, double& param) const
{
    param = dist;
    return eOk;
}

WzResult WzDbLine::getFirstDeriv(double, WzGeVector3d& deriv) const
{
    const WzDbLineImpl* p = lineRead(this);
    deriv = p->m_endPoint - p->m_startPoint;
    return eOk;
}

WzResult WzDbLine::getSecondDeriv(double, WzGeVector3d& deriv) const
{
    lineRead(this);
    deriv = WzGeVector3d();
    return eOk;
}

WzResult WzDbLine::getArea(double& area) const
{
    lineRead(this);
    area = 0.0;
    return eOk;
}

WzResult WzDbLine::reverseCurve()
{
    // Only the ends trade places; normal and thickness stay, so the sweep keeps its side. A point
    // at parameter t is found at length - t afterwards.
    WzDbLineImpl* p = lineWrite(this);
    std::swap(p->m_startPoint, p->m_endPoint);
    return eOk;
}

WzResult WzDbLine::getGeCurve(WzGeCurve3d*& pCurve) const
{
    const WzDbLineImpl* p = lineRead(this);
    WzGeVector3d u;
    double length = 0.0;
    // Stricter than lineDirection alone: a segment of 1e-10 or less has a direction but still
    // gives no geometry curve. pCurve is left as it was on failure.
    if (!lineDirection(p, u, length) || !(length > 1e-10)) return eInvalidInput;
    // Built from the unit direction, so that the interval from 0 to length set next runs over the
    // same parameters as the entity's own. The new segment is handed to the caller, and nothing
    // here keeps a pointer to it.
    auto* pSeg = new WzGeLineSeg3d(p->m_startPoint, u);
    pSeg->setInterval(WzGeInterval(0.0, length, 1e-12));
    pCurve = pSeg;
    return eOk;
}

WzResult WzDbLine::setFromGeCurve(const WzGeCurve3d& curve, const WzGeVector3d* pNormal)
{
    WzDbLineImpl* p = lineWrite(this);
    // The type test has to come before the static_cast below, which checks nothing. A curve of
    // another type leaves the line's fields as they were.
    if (curve.type() != kLineSeg3d) return eWrongObjectType;
    const auto& seg = static_cast<const WzGeLineSeg3d&>(curve);
    // Without a normal from the caller, one perpendicular to the segment is taken.
    const WzGeVector3d normal = pNormal ? *pNormal : seg.direction().perpVector();
    // The normal goes first: if setNormal throws on a vector it refuses, neither end has been
    // changed yet.
    p->setNormal(normal);
    p->m_startPoint = seg.startPoint();
    p->m_endPoint = seg.endPoint();
    return eOk;
}

// --- entity operations -----------------------------------------------------------------

WzResult WzDbLine::getPlane(WzGePlane& plane, int& planarity) const
{
    // The plane passes through the start point. The end point lies in it only when the normal is
    // perpendicular to the line, which the setters do not enforce.
    const WzDbLineImpl* p = lineRead(this);
    plane.set(p->m_startPoint, p->m_normal);
    planarity = 2;
    return eOk;
}

void WzDbLine::getEcs(WzGeMatrix3d& ecs) const { ecs = WzGeMatrix3d::planeToWorld(lineRead(this)->m_normal); }

WzResult WzDbLine::subTransformBy(const WzGeMatrix3d& xform)
{
    // The ends are moved as points and take the translation too; the normal has its own step in
    // the record, and the extended data follows last.
    WzDbLineImpl* p = lineWrite(this);
    p->m_startPoint.transformBy(xform);
    p->m_endPoint.transformBy(xform);
    p->transformNormal(xform);
    transformXData(this, xform);
    return eOk;
}

WzResult WzDbLine::subGetGeomExtents(WzGeExtents3d& extents) const
{
    const WzDbLineImpl* p = lineRead(this);
    // An inside-out box, so that the first point added sets both corners. A line from (0,0,0) to
    // (10,0,0) with normal z and thickness 3 ends up as (0,0,0) to (10,0,3); a thickness within
    // 1e-10 of zero adds no sweep.
    extents = WzGeExtents3d(WzGePoint3d(1e20, 1e20, 1e20), WzGePoint3d(-1e20, -1e20, -1e20));
    extents.addPoint(p->m_startPoint);
    extents.addPoint(p->m_endPoint);
    if (std::fabs(p->m_thickness) > 1e-10) extents.addSweep(p->m_normal * p->m_thickness);
    return eOk;
}

bool WzDbLine::subDrawnBox(WzGeExtents3d& box, const WzGiDrawnBoxQuery& query) const
{
    // A class built on the line may draw otherwise.
    if (dynamicClass() != WzDbLine::desc() || !wzDbDrawsOnCurveOnly(this, query)) return false;
    const WzDbLineImpl* p = lineRead(this);
    // A box takes no notice of a coordinate that is no number.
    for (const WzGePoint3d& q : {p->m_startPoint, p->m_endPoint})
        if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z)) return false;
    // Collected in a local box, so the caller's box is written only when the answer is true.
    WzGeExtents3d own;
    own.addPoint(p->m_startPoint);
    own.addPoint(p->m_endPoint);
    if (!wzDbFinishDrawnBox(own, p->m_normal, p->m_thickness, WzGeVector3d(), WzGeVector3d())) return false;
    box = own;
    return true;
}

bool WzDbLine::subWorldDraw(WzGiWorldDraw* pWd)
{
    const WzDbLineImpl* p = lineRead(this);
    const WzGePoint3d points[2] = {p->m_startPoint, p->m_endPoint};
    pWd->geometry().polyline(2, points, &p->m_normal, -1);
    return true;
}

// --- filing ---------------------------------------------------------------------------------

namespace
{
// The rows of WzDbLine.fields.def as one visit. A DXF read starts both points
// from the origin, so a point whose groups are missing is the origin.
#define WZ_ROWS LineFieldRows
// The include that follows uses both this name and WZ_ROWS, so both must be defined before it.
#define WZ_ROWS_TABLE "database/curves/WzDbLine.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The line's filing for its entry points (WzDbFiledClass.h).
struct LineFiledClass
{
    using Impl = WzDbLineImpl;
    using Rows = LineFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbLine";
    static void startDxf(WzDbLineImpl& r) { r.m_startPoint = r.m_endPoint = WzGePoint3d(); }
};
} // namespace

WZ_FILED_ENTITY(WzDbLine, WzDbEntity, LineFiledClass)

void WzDbLine::copyContentsFrom(const WzRxObject* pSource)
{
    // The common entity part is copied first, then the line's own. The static_cast below tests
    // nothing, so the source must really be a line.
    copyEntityContents(pSource, this);
    WzDbLineImpl* p = lineWrite(this);
    const WzDbLineImpl* s = lineRead(static_cast<const WzDbLine*>(pSource));
    copyPlanarPart(p, s);
    p->m_startPoint = s->m_startPoint;
    p->m_endPoint = s->m_endPoint;
}

// --- R12 DWG ------------------------------------------------------------------------------------

namespace
{
// The points of LINE and 3DLINE records. A 3DLINE before AC1003 holds none
// (both are at the elevation); before AC1005 only a 3DLINE holds z, by option
// bits 0 and 1; from AC1005 both hold z unless flag 0x04 says the record has
// none. Coordinates that were not numbers read as 0, the points' default,
// reported once.
struct LineR12Points
{
    static void readR12Dwg(WzDbR12DwgRecord& record, WzDbLineImpl& line)
    {
        constexpr int k3dLineType = 21;
        WzDbDwgFiler* pFiler = record.filer();
        const int v = record.version();
        const bool line3d = record.type == k3dLineType;
        // The flag counts only from AC1005 on; in an earlier record it is ignored and the option
        // bits decide.
        const bool noZ = since(v, WzDwgVersion::AC1005) && (record.flags & 0x04);
        // Both points start at the record's elevation, so a z that is not read below keeps that
        // height.
        WzGePoint3d start(0.0, 0.0, record.elevation), end(0.0, 0.0, record.elevation);
        // Taken before the reads, so that bad numbers met earlier in the record are not reported
        // as faults of the end points.
        const std::uint32_t nonFiniteBefore = record.nonFiniteCount();
        if (!line3d || since(v, WzDwgVersion::AC1003))
        {
            // The reads follow the order of the record, and a z taken or skipped wrongly would
            // shift the values after it. A 3DLINE of AC1003 with option 0x01 alone holds five
            // numbers: x, y, z of the start, then x and y of the end, whose z stays the elevation.
            start.x = pFiler->readDouble();
            start.y = pFiler->readDouble();
            if (since(v, WzDwgVersion::AC1005) ? !noZ : (line3d && (record.options & 0x01))) start.z = pFiler->readDouble();
            end.x = pFiler->readDouble();
            end.y = pFiler->readDouble();
            if (since(v, WzDwgVersion::AC1005) ? !noZ : (line3d && (record.options & 0x02))) end.z = pFiler->readDouble();
            if (record.nonFiniteCount() != nonFiniteBefore) record.reportDefault(record.object, u"End points", u"0");
        }
        line.m_startPoint = start;
        line.m_endPoint = end;
    }
};

// The rows of WzDbLine.r12dwg.def as one visit.
#define WZ_ROWS LineR12DwgRows
#define WZ_ROWS_TABLE "database/curves/WzDbLine.r12dwg.def"
#include "database/filing/WzDbFieldRows.inc"

// Its R12 DWG record is these rows, read into its record.
struct LineR12DwgFiledClass : LineFiledClass
{
    using R12DwgRows = LineR12DwgRows;
};
} // namespace

// Uses the derived struct, which adds the R12 DWG rows to the record type inherited from
// LineFiledClass.
WZ_FILED_R12DWG(WzDbLine, LineR12DwgFiledClass::Impl, LineR12DwgFiledClass::R12DwgRows)
