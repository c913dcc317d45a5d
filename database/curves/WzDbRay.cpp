// Rays and construction lines: base point and unit direction, their DWG and
// DXF fields, their drawing and transformation.

#include "database/curves/WzDbRay.h"

#include <algorithm>
#include <cmath>

#include "database/curves/WzDbCurveFiling.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbClassTreeImpl.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

using namespace wzcurves;

// Both classes name WzDbCurve as their runtime parent although in C++ they derive from
// WzDbInfiniteLine, so the shared C++ base is not the parent given to the runtime class.
WZ_DB_DEFINE_MEMBERS(WzDbRay, WzDbCurve, AcDbRay)
WZ_DB_DEFINE_CREATOR(AcDbRay, (&wzCreateObjectWithImpl<WzDbRay, WzDbRayImpl>))
WZ_DB_DEFINE_MEMBERS(WzDbXline, WzDbCurve, AcDbXline)
WZ_DB_DEFINE_CREATOR(AcDbXline, (&wzCreateObjectWithImpl<WzDbXline, WzDbXlineImpl>))

namespace
{
// Rays and construction lines both reach their data as WzDbRayImpl, which lets the shared base
// class work on either without knowing which it has.
WzDbRayImpl* rayRead(const WzDbObject* p) { return readable<WzDbRayImpl>(p); }
WzDbRayImpl* rayWrite(const WzDbObject* p) { return writable<WzDbRayImpl>(p); }

// The unit vector of a direction; false when it has none (too short, not finite).
bool rayUnit(const WzGeVector3d& v, WzGeVector3d& unit) { return wzfields::unitDirection(v, unit); }
} // namespace

WzDbInfiniteLine::WzDbInfiniteLine(WzDbEntityImpl* pImpl) noexcept : WzDbCurve(pImpl) {}
WzDbRay::WzDbRay(WzDbEntityImpl* pImpl) noexcept : WzDbInfiniteLine(pImpl) {}
WzDbXline::WzDbXline(WzDbEntityImpl* pImpl) noexcept : WzDbInfiniteLine(pImpl) {}
WzSmartPtr<WzDbRay> WzDbRay::createObject() { return wzCreateObjectWithImpl<WzDbRay, WzDbRayImpl>(); }
WzSmartPtr<WzDbXline> WzDbXline::createObject() { return wzCreateObjectWithImpl<WzDbXline, WzDbXlineImpl>(); }

WzGePoint3d WzDbInfiniteLine::basePoint() const { return rayRead(this)->m_basePoint; }

void WzDbInfiniteLine::setBasePoint(const WzGePoint3d& point)
{
    // The check comes before write access is requested, so a refused point leaves the object as it
    // was. The setters throw, while the transform and curve methods report failure by their
    // result.
    if (!isFinite(point)) throw WzError(eInvalidInput);
    rayWrite(this)->m_basePoint = point;
}

WzGeVector3d WzDbInfiniteLine::unitDir() const { return rayRead(this)->m_unitDirection; }

void WzDbInfiniteLine::setUnitDir(const WzGeVector3d& direction)
{
    // The direction is stored only after normalising. The parameter, distance and derivative
    // methods all count on its length being 1.
    WzGeVector3d unit;
    if (!rayUnit(direction, unit)) throw WzError(eInvalidInput);
    rayWrite(this)->m_unitDirection = unit;
}

WzGePoint3d WzDbInfiniteLine::secondPoint() const
{
    const WzDbRayImpl* p = rayRead(this);
    // With base (2,0,0) and direction (0,1,0) this gives (2,1,0), always one unit from the base.
    return p->m_basePoint + p->m_unitDirection;
}

WzResult WzDbInfiniteLine::subTransformBy(const WzGeMatrix3d& xform)
{
    WzDbRayImpl* p = rayWrite(this);
    // Both new values are worked out in locals and assigned only when both are valid, so a failure
    // cannot leave a moved base with an old direction. Normalising drops any scale: scaling by 2
    // about the origin takes base (1,0,0) to (2,0,0), but direction (1,0,0) stays (1,0,0).
    WzGeVector3d unit;
    // A transform that collapses the direction would leave no line.
    if (!rayUnit(xform.multiplyVector(p->m_unitDirection), unit)) return eInvalidInput;
    WzGePoint3d base = p->m_basePoint;
    base.transformBy(xform);
    if (!isFinite(base)) return eInvalidInput;
    p->m_basePoint = base;
    p->m_unitDirection = unit;
    // The extended data follows only once the geometry has been accepted, which keeps the two in
    // step.
    transformXData(this, xform);
    return eOk;
}

WzResult WzDbInfiniteLine::subGetGeomExtents(WzGeExtents3d&) const
{
    rayRead(this);
    return eInvalidExtents;
}

void WzDbInfiniteLine::copyContentsFrom(const WzRxObject* pSource)
{
    copyEntityContents(pSource, this);
    WzDbRayImpl* p = rayWrite(this);
    // The cast is unchecked, so the source must be a ray or a construction line. Whether the
    // target is a half line comes from its own class and is not copied.
    const WzDbRayImpl* s = rayRead(static_cast<const WzDbInfiniteLine*>(pSource));
    p->m_basePoint = s->m_basePoint;
    p->m_unitDirection = s->m_unitDirection;
}

// --- filing ----------------------------------------------------------------------------------

namespace
{
// The rows of WzDbRay.fields.def as one visit.
#define WZ_ROWS RayFieldRows
// Both filed classes below use this one visit, so a change to a row affects the records of rays
// and construction lines alike.
#define WZ_ROWS_TABLE "database/curves/WzDbRay.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

namespace
{
// The ray's and the construction line's filing for their entry points
// (WzDbFiledClass.h): the same rows under their own markers.
struct InfiniteLineFiling
{
    using Impl = WzDbRayImpl;
    using Rows = RayFieldRows;
    // Files of R14 and before have no infinite lines.
    static bool writesDxf(const WzDbDxfFiler* pFiler) { return since(pFiler->fileVersion(), WzDwgVersion::R2000); }
};

struct RayFiledClass : InfiniteLineFiling
{
    static constexpr const char16_t* kMarker = u"AcDbRay";
    // A ray passes over the groups it does not know.
    static void otherGroup(WzDbRay*, WzDbRayImpl&, WzDbDxfFiler*, int) {}
};

// A construction line takes the entity's common groups among those no row
// takes.
struct XlineFiledClass : InfiniteLineFiling
{
    static constexpr const char16_t* kMarker = u"AcDbXline";
};
} // namespace

WZ_FILED_DWG(WzDbRay, WzDbEntity, RayFiledClass)
WZ_FILED_DXF(WzDbRay, WzDbEntity, RayFiledClass)
WZ_FILED_DWG(WzDbXline, WzDbEntity, XlineFiledClass)
WZ_FILED_DXF(WzDbXline, WzDbEntity, XlineFiledClass)

// --- curve queries

namespace
{
// Used as it stands for ray parameters, but scaled with distance when a point is tested against
// the line.
constexpr double kRayTolerance = 1e-10;
}

WzResult WzDbInfiniteLine::getStartParam(double& param) const
{
    requireReadOpen();
    // On a construction line the output argument is left untouched.
    if (!isHalfLine()) return eNotApplicable;
    param = 0.0;
    return eOk;
}

WzResult WzDbInfiniteLine::getEndParam(double&) const
{
    requireReadOpen();
    return eNotApplicable;
}

WzResult WzDbInfiniteLine::getStartPoint(WzGePoint3d& point) const
{
    const WzDbRayImpl* p = rayRead(this);
    if (!isHalfLine()) return eNotApplicable;
    point = p->m_basePoint;
    return eOk;
}

WzResult WzDbInfiniteLine::getEndPoint(WzGePoint3d&) const
{
    requireReadOpen();
    return eNotApplicable;
}

WzResult WzDbInfiniteLine::getPointAtParam(double param, WzGePoint3d& point) const
{
    const WzDbRayImpl* p = rayRead(this);
    // A ray tolerates rounding just behind its base: -5e-11 is accepted and used unclamped, -1e-9
    // is refused. A construction line takes every finite parameter.
    if (!std::isfinite(param) || (isHalfLine() && param < -kRayTolerance)) return eInvalidInput;
    point = p->m_basePoint + p->m_unitDirection * param;
    return eOk;
}

WzResult WzDbInfiniteLine::getParamAtPoint(const WzGePoint3d& point, double& param) const
{
    const WzDbRayImpl* p = rayRead(this);
    const WzGeVector3d d = point - p->m_basePoint;
    const WzGeVector3d& u = p->m_unitDirection;
    // This has to come first: comparisons with NaN are false, so a NaN offset would pass both
    // rejections below and be returned as a parameter.
    if (!wzcurves::isFinite(d)) return eInvalidInput;
    // The distance along the direction; the point must lie on the line
    // (and, for a ray, not behind the base point).
    const double along = d.dotProduct(u);
    // What remains after removing the part along the direction is the perpendicular offset; this
    // holds only because u has length 1.
    const WzGeVector3d off = d - u * along;
    // The tolerance grows with distance, as rounding does, and never drops below 1e-10. For base
    // (0,0,0), direction (1,0,0) and point (1000, 5e-8, 0) it is 1e-7, so the point counts as on
    // the line and the parameter is 1000.
    const double tol = kRayTolerance * std::max(1.0, d.length());
    if (off.length() > tol) return eInvalidInput;
    if (isHalfLine() && along < -tol) return eInvalidInput;
    // A ray point slightly behind the base but within tolerance is moved to the start, so a ray
    // never returns a negative parameter.
    param = (isHalfLine() && along < 0.0) ? 0.0 : along;
    return eOk;
}

WzResult WzDbInfiniteLine::getDistAtParam(double param, double& dist) const
{
    requireReadOpen();
    if (!std::isfinite(param)) return eInvalidInput;
    // Distance is measured from the base point in either direction, so on a construction line
    // parameters -3 and 3 both give 3.
    dist = std::fabs(param);
    return eOk;
}

WzResult WzDbInfiniteLine::getParamAtDist(double dist, double& param) const
{
    requireReadOpen();
    if (!std::isfinite(dist)) return eInvalidInput;
    // No conversion is needed because the unit direction makes one parameter step one unit of
    // length.
    param = dist;
    return eOk;
}

WzResult WzDbInfiniteLine::getFirstDeriv(double, WzGeVector3d& deriv) const
{
    // The derivative is the same at every parameter, so the argument is ignored; its length of 1
    // matches parameters being distances.
    deriv = rayRead(this)->m_unitDirection;
    return eOk;
}

WzResult WzDbInfiniteLine::getSecondDeriv(double, WzGeVector3d& deriv) const
{
    requireReadOpen();
    deriv = WzGeVector3d(0.0, 0.0, 0.0);
    return eOk;
}

WzResult WzDbInfiniteLine::getGeCurve(WzGeCurve3d*& pCurve) const
{
    const WzDbRayImpl* p = rayRead(this);
    // The curve is allocated here and no pointer to it is kept, so the caller has to delete it.
    if (isHalfLine())
        pCurve = new WzGeRay3d(p->m_basePoint, p->m_unitDirection);
    else
        pCurve = new WzGeLine3d(p->m_basePoint, p->m_unitDirection);
    return eOk;
}

WzResult WzDbInfiniteLine::setFromGeCurve(const WzGeCurve3d& curve, const WzGeVector3d*)
{
    WzDbRayImpl* p = writable<WzDbRayImpl>(this);
    // The type test must precede the cast below. It is strict both ways: a ray refuses a line and
    // a construction line refuses a ray.
    if (curve.type() != (isHalfLine() ? kRay3d : kLine3d)) return eWrongObjectType;
    const auto& line = static_cast<const WzGeLinearEnt3d&>(curve);
    WzGeVector3d unit;
    const WzGePoint3d base = line.pointOnLine();
    // The incoming direction may have any usable length, as it is normalised here. Nothing is
    // stored until both parts have passed.
    if (!wzcurves::isFinite(base) || !rayUnit(line.direction(), unit)) return eInvalidInput;
    p->m_basePoint = base;
    p->m_unitDirection = unit;
    return eOk;
}

WzResult WzDbInfiniteLine::getPlane(WzGePlane& plane, int& planarity) const
{
    const WzDbRayImpl* p = rayRead(this);
    // The normal is perpendicular to the direction, so the plane contains the whole line. It is
    // one of many such planes, which is why the planarity is reported as linear.
    plane.set(p->m_basePoint, p->m_unitDirection.perpVector());
    planarity = 2;
    return eOk;
}

// --- drawing ---------------------------------------------------------------------------------

bool WzDbRay::subWorldDraw(WzGiWorldDraw* pWd)
{
    const WzDbRayImpl* p = rayRead(this);
    // The graphics call takes two points, not a point and a vector; the second one only fixes the
    // direction and does not end the ray.
    pWd->geometry().ray(p->m_basePoint, p->m_basePoint + p->m_unitDirection);
    return true;
}

bool WzDbXline::subWorldDraw(WzGiWorldDraw* pWd)
{
    const WzDbRayImpl* p = rayRead(this);
    // The points are the same as for a ray; only the xline call makes it extend both ways.
    pWd->geometry().xline(p->m_basePoint, p->m_basePoint + p->m_unitDirection);
    return true;
}
