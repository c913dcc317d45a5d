#include "database/curves/WzDbCircle.h"

#include "database/curves/WzDbArc.h"

#include "database/curves/WzDbCurveFiling.h"
#include "database/curves/WzDbCurvesImpl.h"
#include "database/curves/WzDbEllipse.h"
#include "database/curves/WzDbLine.h"
#include "database/fileio/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "graphics/gi/WzGiWorldDraw.h"
#include "runtime/WzDwgVersion.h"
#include "runtime/WzError.h"

using namespace wzcurves;

WZ_DB_DEFINE_MEMBERS(WzDbCircle, WzDbCurve, AcDbCircle)
WZ_DB_DEFINE_CREATOR(AcDbCircle, &WzDbCircle::pseudoConstructor)

WzDbCircle::WzDbCircle(WzDbCircleImpl* pImpl) noexcept : WzDbCurve(pImpl) {}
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
    const WzGePoint3d c = worldToEcs(m_normal, m_center);
    return ecsToWorld(m_normal, WzGePoint3d(c.x + m_radius * std::cos(angle), c.y + m_radius * std::sin(angle), c.z));
}

WzGeVector3d WzDbCircleImpl::vectorAtAngle(double angle, double length) const
{
    const WzGeVector3d v(length * std::cos(angle), length * std::sin(angle), 0.0);
    return transformed(WzGeMatrix3d::planeToWorld(m_normal), v);
}

void WzDbCircleImpl::centerToWorld() { m_center = ecsToWorld(m_normal, m_center); }

WzResult WzDbCircleImpl::transformPlanar(const WzGeMatrix3d& matrix)
{
    const WzGeMatrix3d ecs = WzGeMatrix3d::planeToWorld(m_normal);
    const WzGeVector3d x = transformed(matrix, ecs.getCsXAxis());
    const WzGeVector3d y = transformed(matrix, ecs.getCsYAxis());
    const double a = x.length(), b = y.length();
    if (!(std::fabs(a / b - 1.0) <= 1e-10) || !(std::fabs(x.dotProduct(y)) <= a * b * 1e-10))
        return eCannotTransformByNonUniformScaling;
    transformNormal(matrix);
    m_center.transformBy(matrix);
    m_radius *= a;
    return eOk;
}

WzResult WzDbCircleImpl::readDxfCircleData(WzDbObject* pObject, WzDbDxfFiler* pFiler)
{
    if (!pFiler->atSubclassData(WzString(u"AcDbCircle"))) return eOk;
    const bool bag = pFiler->kind() == WzDbFiler::BagFiler;
    bool elevationCame = false;
    double elevation = 0.0;
    while (!pFiler->atEndOfSubclass())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        switch (code)
        {
        case 10: m_center = pFiler->readPoint3d(); break;
        case 39: setThickness(pFiler->readDouble()); break;
        case 40: m_radius = pFiler->readDouble(); break;
        case 210: m_normal = validatedNormal(pFiler->readVector3d(), pFiler, this); break;
        case 38:
            if (bag)
            {
                elevation = pFiler->readDouble();
                elevationCame = true;
                break;
            }
            [[fallthrough]];
        default: readDxfGroup(pObject, pFiler, code, nullptr); break;
        }
    }
    if (elevationCame) m_center.z = elevation;
    if (!isFinite(m_center) || !isFinite(m_radius) || !isFinite(m_thickness)) return eObjectImproperlyRead;
    centerToWorld();
    return eOk;
}

void WzDbCircleImpl::writeDxfCircleData(WzDbDxfFiler* pFiler) const
{
    pFiler->writeSubclassMarker(WzString(u"AcDbCircle"));
    writeDxfThickness(pFiler, m_thickness);
    pFiler->writePoint3d(10, worldToEcs(m_normal, m_center));
    pFiler->writeDouble(40, m_radius, 16);
    writeDxfNormal(pFiler, m_normal);
}

WzResult WzDbCircleImpl::readDxfR12(WzDbObject* pObject, WzDbDxfFiler* pFiler, bool withAngles)
{
    auto* pArc = withAngles ? static_cast<WzDbArcImpl*>(this) : nullptr;
    const bool bag = pFiler->kind() == WzDbFiler::BagFiler;
    WzGePoint3d center;
    WzGeVector3d normal(0.0, 0.0, 0.0);
    double elevation = 0.0;
    bool zCame = false;
    for (;;)
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        if (code == 0 || code == 1001)
        {
            pFiler->pushBackGroup();
            break;
        }
        switch (code)
        {
        case 10: if (bag) { center = pFiler->readPoint3d(); zCame = true; } else center.x = pFiler->readDouble(); break;
        case 20: center.y = pFiler->readDouble(); break;
        case 30: center.z = pFiler->readDouble(); zCame = true; break;
        case 38: elevation = pFiler->readDouble(); break;
        case 40: m_radius = pFiler->readDouble(); break;
        case 210: if (bag) normal = pFiler->readVector3d(); else normal.x = pFiler->readDouble(); break;
        case 220: normal.y = pFiler->readDouble(); break;
        case 230: normal.z = pFiler->readDouble(); break;
        case 50:
        case 51:
            if (pArc)
            {
                (code == 50 ? pArc->m_startAngle : pArc->m_endAngle) = pFiler->readAngle();
                break;
            }
            [[fallthrough]];
        default: readDxfGroup(pObject, pFiler, code, nullptr); break;
        }
    }
    if (!isFinite(center) || !isFinite(normal) || !isFinite(elevation) || !isFinite(m_radius) ||
        (pArc && !(isFinite(pArc->m_startAngle) && isFinite(pArc->m_endAngle))))
        return eObjectImproperlyRead;
    if (normal.x != 0.0 || normal.y != 0.0 || normal.z != 0.0) m_normal = validatedNormal(normal, pFiler, this);
    if (std::fabs(elevation) > 1e-10 && !zCame) center.z = elevation;
    m_center = center;
    centerToWorld();
    return eOk;
}

void WzDbCircleImpl::writeDxfR12(WzDbDxfFiler* pFiler, bool withAngles) const
{
    if (m_thickness != 0.0) pFiler->writeDouble(39, m_thickness);
    const WzGePoint3d c = worldToEcs(m_normal, m_center);
    if (before(pFiler->fileVersion(), WzDwgVersion::AC1005))
        pFiler->writePoint2d(10, WzGePoint2d(c.x, c.y));
    else
        pFiler->writePoint3d(10, c);
    pFiler->writeDouble(40, m_radius, 16);
    if (withAngles)
    {
        const auto* pArc = static_cast<const WzDbArcImpl*>(this);
        pFiler->writeAngle(50, pArc->m_startAngle);
        pFiler->writeAngle(51, pArc->m_endAngle);
    }
    if (since(pFiler->fileVersion(), WzDwgVersion::AC1005) && isNonDefaultNormal(m_normal)) pFiler->writeVector3d(210, m_normal, 16);
}

// --- accessors --------------------------------------------------------------------------

WzGePoint3d WzDbCircle::center() const { return circleRead(this)->m_center; }
void WzDbCircle::setCenter(const WzGePoint3d& center) { circleWrite(this)->m_center = center; }
double WzDbCircle::radius() const { return circleRead(this)->m_radius; }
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
    point = p->m_center + WzGeMatrix3d::planeToWorld(p->m_normal).getCsXAxis() * p->m_radius;
    return eOk;
}

WzResult WzDbCircle::getEndPoint(WzGePoint3d& point) const { return WzDbCircle::getStartPoint(point); }

WzResult WzDbCircle::getPointAtParam(double param, WzGePoint3d& point) const
{
    const WzDbCircleImpl* p = circleRead(this);
    if (!std::isfinite(param)) return eInvalidInput;
    point = p->pointAtAngle(param);
    return eOk;
}

WzResult WzDbCircle::getParamAtPoint(const WzGePoint3d& point, double& param) const
{
    const WzDbCircleImpl* p = circleRead(this);
    const WzGePoint3d q = worldToEcs(p->m_normal, point), c = worldToEcs(p->m_normal, p->m_center);
    if (!(std::fabs(q.z - c.z) <= 1e-10)) return eInvalidInput;
    const double dx = q.x - c.x, dy = q.y - c.y;
    if (std::fabs(dx) <= 1e-10 && std::fabs(dy) <= 1e-10) return eInvalidInput;
    param = std::atan2(dy, dx);
    if (param < 0.0) param += kCurveTwoPi;
    return eOk;
}

// A radius read from DXF may be negative: lengths go by its size.
WzResult WzDbCircle::getDistAtParam(double param, double& dist) const
{
    const WzDbCircleImpl* p = circleRead(this);
    if (!std::isfinite(param)) return eInvalidInput;
    dist = param * std::fabs(p->m_radius);
    return eOk;
}

// A circle of no size has no parameter for a distance.
WzResult WzDbCircle::getParamAtDist(double dist, double& param) const
{
    const double r = std::fabs(circleRead(this)->m_radius);
    if (!std::isfinite(dist)) return eInvalidInput;
    if (!(r > 0.0)) return eDegenerateGeometry;
    param = dist / r;
    return std::isfinite(param) ? eOk : eInvalidInput;
}

WzResult WzDbCircle::getFirstDeriv(double param, WzGeVector3d& deriv) const
{
    const WzDbCircleImpl* p = circleRead(this);
    if (!std::isfinite(param)) return eInvalidInput;
    deriv = p->vectorAtAngle(param + kCurvePi / 2.0, p->m_radius);
    return eOk;
}

WzResult WzDbCircle::getSecondDeriv(double param, WzGeVector3d& deriv) const
{
    const WzDbCircleImpl* p = circleRead(this);
    if (!std::isfinite(param)) return eInvalidInput;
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
    pCurve = new WzGeCircArc3d(p->m_center, p->m_normal, WzGeMatrix3d::planeToWorld(p->m_normal).getCsXAxis(),
                               p->m_radius, 0.0, kCurveTwoPi);
    return eOk;
}

WzResult WzDbCircle::setFromGeCurve(const WzGeCurve3d& curve, const WzGeVector3d*)
{
    WzDbCircleImpl* p = circleWrite(this);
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

void WzDbCircle::getEcs(WzGeMatrix3d& ecs) const { ecs = WzGeMatrix3d::planeToWorld(circleRead(this)->m_normal); }

WzResult WzDbCircle::subTransformBy(const WzGeMatrix3d& xform)
{
    const WzResult result = circleWrite(this)->transformPlanar(xform);
    if (result != eOk) return result;
    transformXData(this, xform);
    return eOk;
}

namespace wzcurves
{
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
            pEllipse->set(p->m_center, p->m_normal, major, 1.0, start, end);
            const WzResult result = pEllipse->transformBy(xform);
            if (result != eOk) return result;
            pCopy = pEllipse.get();
            return eOk;
        }
        catch (const WzError& e)
        {
            if (e.code() != eInvalidInput) throw;
        }
        WzDbLinePtr pLine = WzDbLine::createObject();
        pLine->copyPropertiesFrom(pSource);
        pLine->setStartPoint(isArc ? p->pointAtAngle(start) : p->m_center);
        pLine->setEndPoint(isArc ? p->pointAtAngle(end) : p->m_center);
        const WzResult result = pLine->transformBy(xform);
        if (result != eOk) return result;
        pCopy = pLine.get();
        return eOk;
    }
    catch (const WzError& e)
    {
        return isArc ? eCannotTransformByNonUniformScaling : e.code();
    }
}
} // namespace wzcurves

WzResult WzDbCircle::subGetTransformedCopy(const WzGeMatrix3d& xform, WzSmartPtr<WzDbEntity>& pCopy) const
{
    WzSmartPtr<WzDbEntity> pBase;
    try
    {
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
    return circleEllipseCopy(this, circleRead(this), 0.0, kCurveTwoPi, xform, pCopy, false);
}

bool WzDbCircle::subWorldDraw(WzGiWorldDraw* pWd)
{
    const WzDbCircleImpl* p = circleRead(this);
    pWd->geometry().circle(p->m_center, p->m_radius, p->m_normal);
    return true;
}

// --- filing -------------------------------------------------------------------------------------

WzResult WzDbCircleImpl::readDwgCircle(WzDbDwgFiler* pFiler, bool withAngles)
{
    const WzGePoint3d center = pFiler->readPoint3d();
    const double radius = pFiler->readDouble();
    requireFinite(isFinite(center) && isFinite(radius));
    readPlanarDwg(pFiler, this);
    double start = 0.0, end = 0.0;
    if (withAngles)
    {
        start = pFiler->readDouble();
        end = pFiler->readDouble();
        requireFinite(isFinite(start) && isFinite(end));
        auto* pArc = static_cast<WzDbArcImpl*>(this);
        pArc->m_startAngle = start;
        pArc->m_endAngle = end;
    }
    m_center = center;
    m_radius = radius < 0.0 ? 0.0 : radius;
    centerToWorld();
    return eOk;
}

WzResult WzDbCircle::readDwgFields(WzDbDwgFiler* pFiler)
{
    const WzResult result = WzDbEntity::readDwgFields(pFiler);
    if (result != eOk) return result;
    return static_cast<WzDbCircleImpl*>(WzDbObjectImpl::getImpl(this))->readDwgCircle(pFiler, false);
}

void WzDbCircle::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    WzDbEntity::writeDwgFields(pFiler);
    const WzDbCircleImpl* p = circleRead(this);
    pFiler->writePoint3d(worldToEcs(p->m_normal, p->m_center));
    pFiler->writeDouble(p->m_radius);
    writePlanarDwg(pFiler, p);
}

WzResult WzDbCircle::readDxfFields(WzDbDxfFiler* pFiler)
{
    const WzResult result = WzDbEntity::readDxfFields(pFiler);
    if (result != eOk) return result;
    return static_cast<WzDbCircleImpl*>(WzDbObjectImpl::getImpl(this))->readDxfCircleData(this, pFiler);
}

void WzDbCircle::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbEntity::writeDxfFields(pFiler);
    circleRead(this)->writeDxfCircleData(pFiler);
}

WzResult WzDbCircle::readDxfFieldsR12(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    return static_cast<WzDbCircleImpl*>(WzDbObjectImpl::getImpl(this))->readDxfR12(this, pFiler, false);
}

void WzDbCircle::writeDxfFieldsR12(WzDbDxfFiler* pFiler) const
{
    WzDbEntity::writeDxfFieldsR12(pFiler);
    circleRead(this)->writeDxfR12(pFiler, false);
}

void WzDbCircle::copyContentsFrom(const WzRxObject* pSource)
{
    copyEntityContents(pSource, this);
    WzDbCircleImpl* p = circleWrite(this);
    const WzDbCircleImpl* s = circleRead(static_cast<const WzDbCircle*>(pSource));
    copyPlanarPart(p, s);
    p->m_center = s->m_center;
    p->m_radius = s->m_radius;
}
