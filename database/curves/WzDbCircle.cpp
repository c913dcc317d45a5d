/*
 * Implements the full circle and the planar geometry that the arc shares. The record keeps its
 * centre in world coordinates and its normal beside it, and the conversions through the normal's
 * plane take place inside the record's helpers. Filed centres are in plane coordinates, so the
 * reading hooks convert them once the fields are in. Curve queries use the angle as parameter and
 * rest on pointAtAngle and vectorAtAngle. Transforming keeps a circle only while its plane is
 * scaled evenly; for other matrices circleEllipseCopy builds an ellipse or a line for both
 * classes.
 */
#include "database/curves/WzDbCircle.h"

#include <algorithm>
#include <cmath>

#include "database/curves/WzDbArc.h"

#include "database/curves/WzDbCurveFiling.h"
#include "database/curves/WzDbCurvesImpl.h"
#include "database/curves/WzDbDrawnBox.h"
#include "database/curves/WzDbEllipse.h"
#include "database/curves/WzDbLine.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbR12DwgFieldTable.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbHeldStateKinds.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

using namespace wzcurves;

WZ_DB_DEFINE_MEMBERS(WzDbCircle, WzDbCurve, AcDbCircle)
WZ_DB_DEFINE_CREATOR(AcDbCircle, &WzDbCircle::pseudoConstructor)

WzDbCircle::WzDbCircle(WzDbCircleImpl* pImpl) noexcept : WzDbCurve(pImpl) {}
// Delegates to the constructor that takes a record, the same one through which an arc passes its
// larger record.
WzDbCircle::WzDbCircle() : WzDbCircle(new WzDbCircleImpl()) {}
WzSmartPtr<WzDbCircle> WzDbCircle::createObject() { return wzCreateObjectWithImpl<WzDbCircle, WzDbCircleImpl>(); }
WzRxObjectPtr WzDbCircle::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

namespace
{
WzDbCircleImpl* circleRead(const WzDbCircle* p) { return readable<WzDbCircleImpl>(p); }
WzDbCircleImpl* circleWrite(const WzDbCircle* p) { return writable<WzDbCircleImpl>(p); }
} // namespace

// --- the record ------------------------------------------------------------------------

WzGePoint3d WzDbCircleImpl::pointAtAngle(double angle) const
{
    // The centre is brought into plane coordinates, moved there by the radius, and brought back;
    // keeping c.z holds the point in the circle's plane. With normal (0,0,1), centre (1,2,3),
    // radius 2 and angle pi/2 the point is (1,4,3).
    const WzGePoint3d c = worldToEcs(m_normal, m_center);
    return ecsToWorld(m_normal, WzGePoint3d(c.x + m_radius * std::cos(angle), c.y + m_radius * std::sin(angle), c.z));
}

// Builds a direction in the circle's plane, independent of the centre. A negative length turns the
// vector round, which is how a negative radius carries through to the derivatives.
WzGeVector3d WzDbCircleImpl::vectorAtAngle(double angle, double length) const
{
    const WzGeVector3d v(length * std::cos(angle), length * std::sin(angle), 0.0);
    return transformed(WzGeMatrix3d::planeToWorld(m_normal), v);
}

// Must run once for each centre read in plane coordinates and after the normal is known. A second
// run would move the centre whenever the plane's axes differ from the world's.
void WzDbCircleImpl::centerToWorld() { m_center = ecsToWorld(m_normal, m_center); }

// Transforms the plane's two axes and accepts the matrix only if they stay equally long and
// perpendicular. Scaling by (2,2,5) passes for a circle with normal (0,0,1) and doubles its
// radius; (2,1,1) gives a ratio of 2 and is refused. The arc's version relies on the record being
// untouched after a refusal.
WzResult WzDbCircleImpl::transformPlanar(const WzGeMatrix3d& matrix)
{
    const WzGeMatrix3d ecs = WzGeMatrix3d::planeToWorld(m_normal);
    const WzGeVector3d x = transformed(matrix, ecs.getCsXAxis());
    const WzGeVector3d y = transformed(matrix, ecs.getCsYAxis());
    const double a = x.length(), b = y.length();
    // The comparisons are negated so that NaN is refused too, for instance the 0/0 from a matrix
    // that flattens both axes.
    if (!(std::fabs(a / b - 1.0) <= 1e-10) || !(std::fabs(x.dotProduct(y)) <= a * b * 1e-10))
        return eCannotTransformByNonUniformScaling;
    transformNormal(matrix);
    m_center.transformBy(matrix);
    // The factor is a length and so not negative: a mirror does not change the radius's sign.
    m_radius *= a;
    return eOk;
}

// --- accessors --------------------------------------------------------------------------

WzGePoint3d WzDbCircle::center() const { return circleRead(this)->m_center; }
void WzDbCircle::setCenter(const WzGePoint3d& center) { circleWrite(this)->m_center = center; }
double WzDbCircle::radius() const { return circleRead(this)->m_radius; }
// Stored as given, with no check on sign or size; the methods that measure length take the
// absolute value.
void WzDbCircle::setRadius(double radius) { circleWrite(this)->m_radius = radius; }
WzGeVector3d WzDbCircle::normal() const { return circleRead(this)->m_normal; }
void WzDbCircle::setNormal(const WzGeVector3d& normal) { circleWrite(this)->setNormal(normal); }
double WzDbCircle::thickness() const { return circleRead(this)->m_thickness; }
void WzDbCircle::setThickness(double thickness) { circleWrite(this)->m_thickness = thickness; }

// --- curve operations ----------------------------------------------------------------------

WzResult WzDbCircle::getStartParam(double& param) const
{
    param = 0.0;
    return eOk;
}

WzResult WzDbCircle::getEndParam(double& param) const
{
    param = kCurveTwoPi;
    return eOk;
}

WzResult WzDbCircle::getStartPoint(WzGePoint3d& point) const
{
    const WzDbCircleImpl* p = circleRead(this);
    // The point at angle 0, reached directly along the plane's x axis.
    point = p->m_center + WzGeMatrix3d::planeToWorld(p->m_normal).getCsXAxis() * p->m_radius;
    return eOk;
}

// The qualified name bypasses virtual dispatch, so a derived class's own start point is not used
// here.
WzResult WzDbCircle::getEndPoint(WzGePoint3d& point) const { return WzDbCircle::getStartPoint(point); }

WzResult WzDbCircle::getPointAtParam(double param, WzGePoint3d& point) const
{
    const WzDbCircleImpl* p = circleRead(this);
    // Any finite angle is accepted, not just one turn: 3 pi gives the same point as pi.
    if (!std::isfinite(param)) return eInvalidInput;
    point = p->pointAtAngle(param);
    return eOk;
}

// Works in plane coordinates: the point must lie within 1e-10 of the circle's plane and away from
// its centre. The parameter then follows from the direction alone; the distance from the centre is
// not compared with the radius.
WzResult WzDbCircle::getParamAtPoint(const WzGePoint3d& point, double& param) const
{
    const WzDbCircleImpl* p = circleRead(this);
    const WzGePoint3d q = worldToEcs(p->m_normal, point), c = worldToEcs(p->m_normal, p->m_center);
    if (!(std::fabs(q.z - c.z) <= 1e-10)) return eInvalidInput;
    const double dx = q.x - c.x, dy = q.y - c.y;
    if (std::fabs(dx) <= 1e-10 && std::fabs(dy) <= 1e-10) return eInvalidInput;
    param = std::atan2(dy, dx);
    // atan2 gives negative angles for the lower half, and a turn is added to reach the circle's
    // own range: straight down becomes 3 pi/2 instead of -pi/2.
    if (param < 0.0) param += kCurveTwoPi;
    return eOk;
}

// A radius read from DXF may be negative: lengths go by its size.
WzResult WzDbCircle::getDistAtParam(double param, double& dist) const
{
    const WzDbCircleImpl* p = circleRead(this);
    if (!std::isfinite(param)) return eInvalidInput;
    // Neither wrapped nor limited to one turn, so a negative parameter gives a negative distance.
    dist = param * std::fabs(p->m_radius);
    return eOk;
}

// A circle of no size has no parameter for a distance.
WzResult WzDbCircle::getParamAtDist(double dist, double& param) const
{
    const double r = std::fabs(circleRead(this)->m_radius);
    if (!std::isfinite(dist)) return eInvalidInput;
    // Written as a negated test so that a NaN radius is refused together with zero.
    if (!(r > 0.0)) return eDegenerateGeometry;
    param = dist / r;
    // The quotient can overflow on a very small radius: 1 over 1e-310 is infinite and is reported
    // as invalid.
    return std::isfinite(param) ? eOk : eInvalidInput;
}

WzResult WzDbCircle::getFirstDeriv(double param, WzGeVector3d& deriv) const
{
    const WzDbCircleImpl* p = circleRead(this);
    if (!std::isfinite(param)) return eInvalidInput;
    // The derivative of (cos, sin) is (-sin, cos), the same vector a quarter turn on. At parameter
    // 0 with radius 2 it is (0, 2) in the plane.
    deriv = p->vectorAtAngle(param + kCurvePi / 2.0, p->m_radius);
    return eOk;
}

WzResult WzDbCircle::getSecondDeriv(double param, WzGeVector3d& deriv) const
{
    const WzDbCircleImpl* p = circleRead(this);
    if (!std::isfinite(param)) return eInvalidInput;
    // Differentiating twice turns the vector by half a turn, so it points from the curve to the
    // centre: (-2, 0) at parameter 0 with radius 2.
    deriv = p->vectorAtAngle(param + kCurvePi, p->m_radius);
    return eOk;
}

WzResult WzDbCircle::getArea(double& area) const
{
    const double r = circleRead(this)->m_radius;
    area = r * kCurvePi * r;
    return eOk;
}

WzResult WzDbCircle::reverseCurve() { return eNotImplementedYet; }

WzResult WzDbCircle::getGeCurve(WzGeCurve3d*& pCurve) const
{
    const WzDbCircleImpl* p = circleRead(this);
    // The caller receives a newly allocated curve. Its reference vector is the plane's x axis, so
    // its angles agree with the entity's parameters.
    pCurve = new WzGeCircArc3d(p->m_center, p->m_normal, WzGeMatrix3d::planeToWorld(p->m_normal).getCsXAxis(),
                               p->m_radius, 0.0, kCurveTwoPi);
    return eOk;
}

WzResult WzDbCircle::setFromGeCurve(const WzGeCurve3d& curve, const WzGeVector3d*)
{
    WzDbCircleImpl* p = circleWrite(this);
    // Takes only a closed circular curve, where the arc takes only an open one. The optional
    // normal is ignored, and the curve's own normal is used.
    if (curve.type() != kCircArc3d || !curve.isClosed()) return eWrongObjectType;
    const auto& arc = static_cast<const WzGeCircArc3d&>(curve);
    p->setNormal(arc.normal());
    p->m_center = arc.center();
    p->m_radius = arc.radius();
    return eOk;
}

// --- entity operations ------------------------------------------------------------------------

WzResult WzDbCircle::getPlane(WzGePlane& plane, int& planarity) const
{
    const WzDbCircleImpl* p = circleRead(this);
    plane.set(p->m_center, p->m_normal);
    planarity = 1;
    return eOk;
}

// Depends on the normal alone; the centre plays no part in this matrix.
void WzDbCircle::getEcs(WzGeMatrix3d& ecs) const { ecs = WzGeMatrix3d::planeToWorld(circleRead(this)->m_normal); }

WzResult WzDbCircle::subTransformBy(const WzGeMatrix3d& xform)
{
    const WzResult result = circleWrite(this)->transformPlanar(xform);
    // A refused matrix returns before the extended data is touched, which keeps it in step with
    // the geometry.
    if (result != eOk) return result;
    transformXData(this, xform);
    return eOk;
}

namespace wzcurves
{
// Copies a circle or an arc under a matrix that it cannot take itself, first as an ellipse and, if
// that throws eInvalidInput, as a line. The result pointer is set only on success. A failure
// returned by transformBy, as opposed to a thrown one, is passed back at once without trying the
// line.
WzResult circleEllipseCopy(const WzDbCircle* pSource, const WzDbCircleImpl* p, double start, double end,
                     const WzGeMatrix3d& xform, WzSmartPtr<WzDbEntity>& pCopy, bool isArc)
{
    try
    {
        try
        {
            WzDbEllipsePtr pEllipse = WzDbEllipse::createObject();
            pEllipse->copyPropertiesFrom(pSource);
            const WzGeVector3d major = WzGeMatrix3d::planeToWorld(p->m_normal).getCsXAxis() * p->m_radius;
            // A ratio of 1 and a major axis along the plane's x axis make the ellipse trace the
            // same circle with the same angles, so start and end need no conversion. The matrix
            // then does the stretching.
            pEllipse->set(p->m_center, p->m_normal, major, 1.0, start, end);
            const WzResult result = pEllipse->transformBy(xform);
            if (result != eOk) return result;
            pCopy = pEllipse.get();
            return eOk;
        }
        catch (const WzError& e)
        {
            // Other errors go on to the outer handler; only eInvalidInput leads to the line.
            if (e.code() != eInvalidInput) throw;
        }
        WzDbLinePtr pLine = WzDbLine::createObject();
        pLine->copyPropertiesFrom(pSource);
        // An arc's line joins its two end points, while a circle's begins and ends at the centre.
        pLine->setStartPoint(isArc ? p->pointAtAngle(start) : p->m_center);
        pLine->setEndPoint(isArc ? p->pointAtAngle(end) : p->m_center);
        const WzResult result = pLine->transformBy(xform);
        if (result != eOk) return result;
        pCopy = pLine.get();
        return eOk;
    }
    catch (const WzError& e)
    {
        // A thrown error reaches an arc's caller as the non-uniform scaling code whatever its
        // cause; a circle's caller gets the error's own code.
        return isArc ? eCannotTransformByNonUniformScaling : e.code();
    }
}
} // namespace wzcurves

WzResult WzDbCircle::subGetTransformedCopy(const WzGeMatrix3d& xform, WzSmartPtr<WzDbEntity>& pCopy) const
{
    WzSmartPtr<WzDbEntity> pBase;
    try
    {
        // The ellipse is tried only if the ordinary copy returns a failure or nothing; an error
        // thrown by it ends the method with that error's code.
        if (WzDbEntity::subGetTransformedCopy(xform, pBase) == eOk && pBase)
        {
            pCopy = pBase;
            return eOk;
        }
    }
    catch (const WzError& e)
    {
        return e.code();
    }
    // The angles of one full turn make the ellipse closed.
    return circleEllipseCopy(this, circleRead(this), 0.0, kCurveTwoPi, xform, pCopy, false);
}

// Computes the box of the drawing from the record, or returns false and leaves the caller's box
// alone. An arc gets the box of its whole circle, which encloses the arc but may be larger than
// it.
bool WzDbCircle::subDrawnBox(WzGeExtents3d& box, const WzGiDrawnBoxQuery& query) const
{
    // A class built on these may draw otherwise.
    const WzRxClass* pClass = dynamicClass();
    // Compares the exact class and not its ancestry, so a further derived class is turned away as
    // well.
    if ((pClass != WzDbCircle::desc() && pClass != WzDbArc::desc()) || !wzDbDrawsOnCurveOnly(this, query)) return false;
    const WzDbCircleImpl* p = circleRead(this);
    if (pClass == WzDbArc::desc())
    {
        // Angles that are no numbers make the drawing's points none either.
        const auto* pArc = static_cast<const WzDbArcImpl*>(p);
        if (!std::isfinite(pArc->m_startAngle) || !std::isfinite(pArc->m_endAngle)) return false;
    }
    const WzGeVector3d& n = p->m_normal;
    const double r = std::fabs(p->m_radius);
    const double length = n.length();
    const WzGePoint3d& centre = p->m_center;
    // The normal is divided by its length below, so a zero, infinite or NaN length has to be
    // refused here.
    if (!std::isfinite(r) || !(length > 0.0) || !std::isfinite(length) || !std::isfinite(centre.x) ||
        !std::isfinite(centre.y) || !std::isfinite(centre.z))
        return false;
    // Along each axis the circle reaches r times the sine of the axis's angle
    // with the normal, taken from the other two components (no cancellation
    // near an axis). An axis the circle reaches along at all is computed
    // from r-sized terms, and its margin follows r.
    const WzGeVector3d u = n / length;
    // For normal (0,0,1) the half sizes are (r, r, 0), a flat box. For a normal tilted midway
    // between y and z they are r, 0.707 r and 0.707 r.
    const WzGeVector3d half(r * std::hypot(u.y, u.z), r * std::hypot(u.x, u.z), r * std::hypot(u.x, u.y));
    const WzGeVector3d reach(half.x > 0.0 ? r : 0.0, half.y > 0.0 ? r : 0.0, half.z > 0.0 ? r : 0.0);
    // Built in a local and handed out only after the finishing step succeeds.
    WzGeExtents3d own(centre - half, centre + half);
    if (!wzDbFinishDrawnBox(own, n, p->m_thickness, reach, wzDbNearAxisRadius(u, r))) return false;
    box = own;
    return true;
}

bool WzDbCircle::subWorldDraw(WzGiWorldDraw* pWd)
{
    const WzDbCircleImpl* p = circleRead(this);
    pWd->geometry().circle(p->m_center, p->m_radius, p->m_normal);
    return true;
}

// --- filing -------------------------------------------------------------------------------------

void WzDbCircleImpl::CentreToWorld::readDwg(WzDbDwgFiler*, WzDbCircleImpl& record)
{
    // A negative radius in a DWG record becomes zero before the centre is converted. The DXF hook
    // below has no such step, so a negative radius can remain there.
    if (record.m_radius < 0.0) record.m_radius = 0.0;
    record.centerToWorld();
}

WzResult WzDbCircleImpl::CentreToWorld::endDxf(WzDbDxfFiler*, WzDbCircleImpl& record)
{
    // The conversion needs both centre and normal, so it is left to the end of the DXF fields and
    // not done as the centre arrives.
    record.centerToWorld();
    return eOk;
}

void WzDbCircleImpl::CentreToWorld::readR12Dwg(WzDbR12DwgRecord&, WzDbCircleImpl& circle) { circle.centerToWorld(); }

bool WzDbCircleImpl::filesHeldValues(int kind) noexcept
{
    return carriesHeldState(kind);
}

// Reads centre, thickness and normal in the order writeDwg below writes them; the two must change
// together. The values stay in locals until they have been checked, and a zero normal fails the
// check because it defines no plane.
void WzDbCircleImpl::HeldValues::readDwg(WzDbDwgFiler* pFiler, WzDbCircleImpl& record)
{
    const WzGePoint3d center = pFiler->readPoint3d();
    const double thickness = pFiler->readDouble();
    const WzGeVector3d normal = pFiler->readVector3d();
    requireFinite(isFinite(center) && std::isfinite(thickness) && isFinite(normal) && !normal.isZeroLength());
    record.m_center = center;
    record.m_thickness = thickness;
    record.m_normal = normal;
}

void WzDbCircleImpl::HeldValues::writeDwg(WzDbDwgFiler* pFiler, const WzDbCircleImpl& record)
{
    // The centre goes out in world coordinates, just as the record holds it, and the matching
    // reader stores it without conversion.
    pFiler->writePoint3d(record.m_center);
    pFiler->writeDouble(record.m_thickness);
    pFiler->writeVector3d(record.m_normal);
}

namespace
{
// The rows of WzDbCircle.fields.def as one visit.
#define WZ_ROWS CircleFieldRows
#define WZ_ROWS_TABLE "database/curves/WzDbCircle.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The circle's filing for its entry points (WzDbFiledClass.h).
struct CircleFiledClass
{
    using Impl = WzDbCircleImpl;
    using Rows = CircleFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbCircle";
    // An R12 circle's centre whose groups are missing is the origin.
    static void startR12(WzDbCircleImpl& r) { r.m_center = WzGePoint3d(); }
};
} // namespace

WZ_FILED_ENTITY(WzDbCircle, WzDbEntity, CircleFiledClass)

void WzDbCircle::copyContentsFrom(const WzRxObject* pSource)
{
    // Common entity contents come first, then the circle's own fields. The arc's copy step calls
    // this method before adding its angles.
    copyEntityContents(pSource, this);
    WzDbCircleImpl* p = circleWrite(this);
    // The cast is unchecked, so the source must be a circle or a class derived from it in C++,
    // such as the arc.
    const WzDbCircleImpl* s = circleRead(static_cast<const WzDbCircle*>(pSource));
    copyPlanarPart(p, s);
    // Both records hold the centre in world coordinates, so it is copied without conversion.
    p->m_center = s->m_center;
    p->m_radius = s->m_radius;
}

// --- R12 DWG ------------------------------------------------------------------------------------

namespace
{
// The rows of WzDbCircle.r12dwg.def as one visit.
#define WZ_ROWS CircleR12DwgRows
#define WZ_ROWS_TABLE "database/curves/WzDbCircle.r12dwg.def"
#include "database/filing/WzDbFieldRows.inc"

// Its R12 DWG record is these rows, read into its record.
struct CircleR12DwgFiledClass : CircleFiledClass
{
    using R12DwgRows = CircleR12DwgRows;
};
} // namespace

WZ_FILED_R12DWG(WzDbCircle, CircleR12DwgFiledClass::Impl, CircleR12DwgFiledClass::R12DwgRows)
