// Rays and construction lines: base point and unit direction, their DWG and
// DXF fields, their drawing and transformation.

#include "database/curves/WzDbRay.h"

#include <algorithm>
#include <cmath>

#include "database/curves/WzDbCurveFiling.h"
#include "database/filing/WzDbFieldTable.h"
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

WZ_DB_DEFINE_MEMBERS(WzDbRay, WzDbCurve, AcDbRay)
WZ_DB_DEFINE_CREATOR(AcDbRay, (&wzCreateObjectWithImpl<WzDbRay, WzDbRayImpl>))
WZ_DB_DEFINE_MEMBERS(WzDbXline, WzDbCurve, AcDbXline)
WZ_DB_DEFINE_CREATOR(AcDbXline, (&wzCreateObjectWithImpl<WzDbXline, WzDbXlineImpl>))

namespace
{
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
    if (!isFinite(point)) throw WzError(eInvalidInput);
    rayWrite(this)->m_basePoint = point;
}

WzGeVector3d WzDbInfiniteLine::unitDir() const { return rayRead(this)->m_unitDirection; }

void WzDbInfiniteLine::setUnitDir(const WzGeVector3d& direction)
{
    WzGeVector3d unit;
    if (!rayUnit(direction, unit)) throw WzError(eInvalidInput);
    rayWrite(this)->m_unitDirection = unit;
}

WzGePoint3d WzDbInfiniteLine::secondPoint() const
{
    const WzDbRayImpl* p = rayRead(this);
    return p->m_basePoint + p->m_unitDirection;
}

WzResult WzDbInfiniteLine::subTransformBy(const WzGeMatrix3d& xform)
{
    WzDbRayImpl* p = rayWrite(this);
    WzGeVector3d unit;
    // A transform that collapses the direction would leave no line.
    if (!rayUnit(xform.multiplyVector(p->m_unitDirection), unit)) return eInvalidInput;
    WzGePoint3d base = p->m_basePoint;
    base.transformBy(xform);
    if (!isFinite(base)) return eInvalidInput;
    p->m_basePoint = base;
    p->m_unitDirection = unit;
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
    const WzDbRayImpl* s = rayRead(static_cast<const WzDbInfiniteLine*>(pSource));
    p->m_basePoint = s->m_basePoint;
    p->m_unitDirection = s->m_unitDirection;
}

// --- filing ----------------------------------------------------------------------------------

namespace
{
// The rows of WzDbRay.fields.def as one visit.
#define WZ_ROWS RayFieldRows
#define WZ_ROWS_TABLE "database/curves/WzDbRay.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

WzResult WzDbInfiniteLine::readLineDwg(WzDbDwgFiler* pFiler)
{
    const WzResult result = WzDbEntity::readDwgFields(pFiler);
    if (result != eOk) return result;
    wzfields::readDwgTable(pFiler, *static_cast<WzDbRayImpl*>(WzDbObjectImpl::getImpl(this)), RayFieldRows{});
    return eOk;
}

void WzDbInfiniteLine::writeLineDwg(WzDbDwgFiler* pFiler) const
{
    WzDbEntity::writeDwgFields(pFiler);
    wzfields::writeDwgTable(pFiler, *rayRead(this), RayFieldRows{});
}

WzResult WzDbInfiniteLine::readLineDxf(WzDbDxfFiler* pFiler, const char16_t* pSubclass)
{
    const WzResult result = WzDbEntity::readDxfFields(pFiler);
    if (result != eOk) return result;
    if (!pFiler->atSubclassData(WzString(pSubclass))) return eOk;
    WzDbRayImpl* p = static_cast<WzDbRayImpl*>(WzDbObjectImpl::getImpl(this));
    // A ray passes over the groups it does not know; a construction line
    // takes the entity's common ones among them.
    const bool ray = isHalfLine();
    return wzfields::readDxfTable(pFiler, *p, RayFieldRows{}, [&](int code) {
        if (!ray) p->readDxfGroup(this, pFiler, code, nullptr);
    });
}

void WzDbInfiniteLine::writeLineDxf(WzDbDxfFiler* pFiler, const char16_t* pSubclass) const
{
    // Files of R14 and before have no infinite lines.
    if (!since(pFiler->fileVersion(), WzDwgVersion::R2000)) return;
    WzDbEntity::writeDxfFields(pFiler);
    pFiler->writeSubclassMarker(WzString(pSubclass));
    wzfields::writeDxfTable(pFiler, *rayRead(this), RayFieldRows{});
}

// --- curve queries

namespace
{
constexpr double kRayTolerance = 1e-10;
}

WzResult WzDbInfiniteLine::getStartParam(double& param) const
{
    requireReadOpen();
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
    if (!std::isfinite(param) || (isHalfLine() && param < -kRayTolerance)) return eInvalidInput;
    point = p->m_basePoint + p->m_unitDirection * param;
    return eOk;
}

WzResult WzDbInfiniteLine::getParamAtPoint(const WzGePoint3d& point, double& param) const
{
    const WzDbRayImpl* p = rayRead(this);
    const WzGeVector3d d = point - p->m_basePoint;
    const WzGeVector3d& u = p->m_unitDirection;
    if (!wzcurves::isFinite(d)) return eInvalidInput;
    // The distance along the direction; the point must lie on the line
    // (and, for a ray, not behind the base point).
    const double along = d.dotProduct(u);
    const WzGeVector3d off = d - u * along;
    const double tol = kRayTolerance * std::max(1.0, d.length());
    if (off.length() > tol) return eInvalidInput;
    if (isHalfLine() && along < -tol) return eInvalidInput;
    param = (isHalfLine() && along < 0.0) ? 0.0 : along;
    return eOk;
}

WzResult WzDbInfiniteLine::getDistAtParam(double param, double& dist) const
{
    requireReadOpen();
    if (!std::isfinite(param)) return eInvalidInput;
    dist = std::fabs(param);
    return eOk;
}

WzResult WzDbInfiniteLine::getParamAtDist(double dist, double& param) const
{
    requireReadOpen();
    if (!std::isfinite(dist)) return eInvalidInput;
    param = dist;
    return eOk;
}

WzResult WzDbInfiniteLine::getFirstDeriv(double, WzGeVector3d& deriv) const
{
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
    if (isHalfLine())
        pCurve = new WzGeRay3d(p->m_basePoint, p->m_unitDirection);
    else
        pCurve = new WzGeLine3d(p->m_basePoint, p->m_unitDirection);
    return eOk;
}

WzResult WzDbInfiniteLine::setFromGeCurve(const WzGeCurve3d& curve, const WzGeVector3d*)
{
    WzDbRayImpl* p = writable<WzDbRayImpl>(this);
    if (curve.type() != (isHalfLine() ? kRay3d : kLine3d)) return eWrongObjectType;
    const auto& line = static_cast<const WzGeLinearEnt3d&>(curve);
    WzGeVector3d unit;
    const WzGePoint3d base = line.pointOnLine();
    if (!wzcurves::isFinite(base) || !rayUnit(line.direction(), unit)) return eInvalidInput;
    p->m_basePoint = base;
    p->m_unitDirection = unit;
    return eOk;
}

WzResult WzDbInfiniteLine::getPlane(WzGePlane& plane, int& planarity) const
{
    const WzDbRayImpl* p = rayRead(this);
    plane.set(p->m_basePoint, p->m_unitDirection.perpVector());
    planarity = 2;
    return eOk;
}

WzResult WzDbRay::readDwgFields(WzDbDwgFiler* pFiler) { return readLineDwg(pFiler); }
void WzDbRay::writeDwgFields(WzDbDwgFiler* pFiler) const { writeLineDwg(pFiler); }
WzResult WzDbRay::readDxfFields(WzDbDxfFiler* pFiler) { return readLineDxf(pFiler, u"AcDbRay"); }
void WzDbRay::writeDxfFields(WzDbDxfFiler* pFiler) const { writeLineDxf(pFiler, u"AcDbRay"); }
WzResult WzDbXline::readDwgFields(WzDbDwgFiler* pFiler) { return readLineDwg(pFiler); }
void WzDbXline::writeDwgFields(WzDbDwgFiler* pFiler) const { writeLineDwg(pFiler); }
WzResult WzDbXline::readDxfFields(WzDbDxfFiler* pFiler) { return readLineDxf(pFiler, u"AcDbXline"); }
void WzDbXline::writeDxfFields(WzDbDxfFiler* pFiler) const { writeLineDxf(pFiler, u"AcDbXline"); }

// --- drawing ---------------------------------------------------------------------------------

bool WzDbRay::subWorldDraw(WzGiWorldDraw* pWd)
{
    const WzDbRayImpl* p = rayRead(this);
    pWd->geometry().ray(p->m_basePoint, p->m_basePoint + p->m_unitDirection);
    return true;
}

bool WzDbXline::subWorldDraw(WzGiWorldDraw* pWd)
{
    const WzDbRayImpl* p = rayRead(this);
    pWd->geometry().xline(p->m_basePoint, p->m_basePoint + p->m_unitDirection);
    return true;
}
