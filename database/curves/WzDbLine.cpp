#include "database/curves/WzDbLine.h"

#include "database/curves/WzDbCurveFiling.h"
#include "database/curves/WzDbCurvesImpl.h"
#include "database/fileio/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "graphics/gi/WzGiWorldDraw.h"
#include "runtime/WzDwgVersion.h"
#include "runtime/WzError.h"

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

WzDbLineImpl* lineRead(const WzDbLine* p) { return readable<WzDbLineImpl>(p); }
WzDbLineImpl* lineWrite(const WzDbLine* p) { return writable<WzDbLineImpl>(p); }

// The overflow-safe length of end - start.
double lineLength(const WzDbLineImpl* p) { return std::hypot(std::hypot(p->m_endPoint.x - p->m_startPoint.x,
                                                                         p->m_endPoint.y - p->m_startPoint.y),
                                                              p->m_endPoint.z - p->m_startPoint.z); }

// The unit direction; false for a line not longer than 1e-300.
bool lineDirection(const WzDbLineImpl* p, WzGeVector3d& u, double& length)
{
    length = lineLength(p);
    if (!(length > kLineMinLength)) return false;
    const WzGeVector3d d = p->m_endPoint - p->m_startPoint;
    u = d / length;
    return true;
}
} // namespace

WzGePoint3d WzDbLine::startPoint() const { return lineRead(this)->m_startPoint; }
WzGePoint3d WzDbLine::endPoint() const { return lineRead(this)->m_endPoint; }
void WzDbLine::setStartPoint(const WzGePoint3d& point) { lineWrite(this)->m_startPoint = point; }
void WzDbLine::setEndPoint(const WzGePoint3d& point) { lineWrite(this)->m_endPoint = point; }
WzGeVector3d WzDbLine::normal() const { return lineRead(this)->m_normal; }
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
    const WzDbLineImpl* p = lineRead(this);
    WzGeVector3d u;
    double length = 0.0;
    if (!lineDirection(p, u, length)) return eDegenerateGeometry;
    point = p->m_startPoint + u * param;
    return param >= 0.0 && param <= length ? eOk : eInvalidInput;
}

WzResult WzDbLine::getParamAtPoint(const WzGePoint3d& point, double& param) const
{
    const WzDbLineImpl* p = lineRead(this);
    WzGeVector3d u;
    double length = 0.0;
    if (!lineDirection(p, u, length)) return eDegenerateGeometry;
    const double t = u.dotProduct(point - p->m_startPoint);
    param = t;
    const double slack = pointToleranceAt(1e-10, p->m_startPoint, point);
    if (!(t >= -slack && t <= length + slack)) return eInvalidInput;
    WzGeTolerance tol = WzGeSettings::defaultTolerance;
    tol.pointValue = pointToleranceAt(tol.pointValue, p->m_startPoint, point);
    if (!(p->m_startPoint + u * t).isEqualTo(point, tol)) return eInvalidInput;
    param = t < 0.0 ? 0.0 : t > length ? length : t;
    return eOk;
}

WzResult WzDbLine::getDistAtParam(double param, double& dist) const
{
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
    WzDbLineImpl* p = lineWrite(this);
    std::swap(p->m_startPoint, p->m_endPoint);
    return eOk;
}

WzResult WzDbLine::getGeCurve(WzGeCurve3d*& pCurve) const
{
    const WzDbLineImpl* p = lineRead(this);
    WzGeVector3d u;
    double length = 0.0;
    if (!lineDirection(p, u, length) || !(length > 1e-10)) return eInvalidInput;
    auto* pSeg = new WzGeLineSeg3d(p->m_startPoint, u);
    pSeg->setInterval(WzGeInterval(0.0, length, 1e-12));
    pCurve = pSeg;
    return eOk;
}

WzResult WzDbLine::setFromGeCurve(const WzGeCurve3d& curve, const WzGeVector3d* pNormal)
{
    WzDbLineImpl* p = lineWrite(this);
    if (curve.type() != kLineSeg3d) return eWrongObjectType;
    const auto& seg = static_cast<const WzGeLineSeg3d&>(curve);
    const WzGeVector3d normal = pNormal ? *pNormal : seg.direction().perpVector();
    p->setNormal(normal);
    p->m_startPoint = seg.startPoint();
    p->m_endPoint = seg.endPoint();
    return eOk;
}

// --- entity operations -----------------------------------------------------------------

WzResult WzDbLine::getPlane(WzGePlane& plane, int& planarity) const
{
    const WzDbLineImpl* p = lineRead(this);
    plane.set(p->m_startPoint, p->m_normal);
    planarity = 2;
    return eOk;
}

void WzDbLine::getEcs(WzGeMatrix3d& ecs) const { ecs = WzGeMatrix3d::planeToWorld(lineRead(this)->m_normal); }

WzResult WzDbLine::subTransformBy(const WzGeMatrix3d& xform)
{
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
    extents = WzGeExtents3d(WzGePoint3d(1e20, 1e20, 1e20), WzGePoint3d(-1e20, -1e20, -1e20));
    extents.addPoint(p->m_startPoint);
    extents.addPoint(p->m_endPoint);
    if (std::fabs(p->m_thickness) > 1e-10) extents.addSweep(p->m_normal * p->m_thickness);
    return eOk;
}

bool WzDbLine::subWorldDraw(WzGiWorldDraw* pWd)
{
    const WzDbLineImpl* p = lineRead(this);
    const WzGePoint3d points[2] = {p->m_startPoint, p->m_endPoint};
    pWd->geometry().polyline(2, points, &p->m_normal, -1);
    return true;
}

// --- filing ---------------------------------------------------------------------------------

WzResult WzDbLine::readDwgFields(WzDbDwgFiler* pFiler)
{
    const WzResult result = WzDbEntity::readDwgFields(pFiler);
    if (result != eOk) return result;
    WzDbLineImpl* p = static_cast<WzDbLineImpl*>(WzDbObjectImpl::getImpl(this));
    const int version = pFiler->fileVersion();
    WzGePoint3d start, end;
    if (since(version, WzDwgVersion::R2000) && pFiler->kind() == WzDbFiler::FileFiler)
        pFiler->readLinePoints(start, end);
    else
    {
        start = pFiler->readPoint3d();
        end = pFiler->readPoint3d();
    }
    requireFinite(isFinite(start) && isFinite(end));
    readPlanarDwg(pFiler, p);
    p->m_startPoint = start;
    p->m_endPoint = end;
    return eOk;
}

void WzDbLine::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    WzDbEntity::writeDwgFields(pFiler);
    const WzDbLineImpl* p = lineRead(this);
    if (since(pFiler->fileVersion(), WzDwgVersion::R2000) && pFiler->kind() == WzDbFiler::FileFiler)
        pFiler->writeLinePoints(p->m_startPoint, p->m_endPoint);
    else
    {
        pFiler->writePoint3d(p->m_startPoint);
        pFiler->writePoint3d(p->m_endPoint);
    }
    writePlanarDwg(pFiler, p);
}

WzResult WzDbLine::readDxfFields(WzDbDxfFiler* pFiler)
{
    const WzResult result = WzDbEntity::readDxfFields(pFiler);
    if (result != eOk) return result;
    if (!pFiler->atSubclassData(WzString(u"AcDbLine"))) return eOk;
    WzDbLineImpl* p = static_cast<WzDbLineImpl*>(WzDbObjectImpl::getImpl(this));
    WzGePoint3d start, end;
    while (!pFiler->atEndOfSubclass())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        switch (code)
        {
        case 10: start = pFiler->readPoint3d(); break;
        case 11: end = pFiler->readPoint3d(); break;
        case 39: p->setThickness(pFiler->readDouble()); break;
        case 210: p->m_normal = validatedNormal(pFiler->readVector3d(), pFiler, p); break;
        default: p->readDxfGroup(this, pFiler, code, nullptr); break;
        }
    }
    if (!isFinite(start) || !isFinite(end) || !isFinite(p->m_thickness)) return eObjectImproperlyRead;
    p->m_startPoint = start;
    p->m_endPoint = end;
    return eOk;
}

void WzDbLine::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbEntity::writeDxfFields(pFiler);
    const WzDbLineImpl* p = lineRead(this);
    pFiler->writeSubclassMarker(WzString(u"AcDbLine"));
    writeDxfThickness(pFiler, p->m_thickness);
    pFiler->writePoint3d(10, p->m_startPoint);
    pFiler->writePoint3d(11, p->m_endPoint);
    writeDxfNormal(pFiler, p->m_normal);
}

WzResult WzDbLine::readDxfFieldsR12(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    WzDbLineImpl* p = static_cast<WzDbLineImpl*>(WzDbObjectImpl::getImpl(this));
    const bool bag = pFiler->kind() == WzDbFiler::BagFiler;
    WzGePoint3d start, end;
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
        case 10: if (bag) { start = pFiler->readPoint3d(); zCame = true; } else start.x = pFiler->readDouble(); break;
        case 20: start.y = pFiler->readDouble(); break;
        case 30: start.z = pFiler->readDouble(); zCame = true; break;
        case 11: if (bag) { end = pFiler->readPoint3d(); zCame = true; } else end.x = pFiler->readDouble(); break;
        case 21: end.y = pFiler->readDouble(); break;
        case 31: end.z = pFiler->readDouble(); zCame = true; break;
        case 38: elevation = pFiler->readDouble(); break;
        case 210: if (bag) normal = pFiler->readVector3d(); else normal.x = pFiler->readDouble(); break;
        case 220: normal.y = pFiler->readDouble(); break;
        case 230: normal.z = pFiler->readDouble(); break;
        default: p->readDxfGroup(this, pFiler, code, nullptr); break;
        }
    }
    if (!isFinite(start) || !isFinite(end) || !isFinite(normal) || !isFinite(elevation)) return eObjectImproperlyRead;
    if (normal.x != 0.0 || normal.y != 0.0 || normal.z != 0.0) p->m_normal = validatedNormal(normal, pFiler, p);
    if (std::fabs(elevation) > 1e-10 && !zCame) start.z = end.z = elevation;
    p->m_startPoint = start;
    p->m_endPoint = end;
    return eOk;
}

void WzDbLine::writeDxfFieldsR12(WzDbDxfFiler* pFiler) const
{
    WzDbEntity::writeDxfFieldsR12(pFiler);
    const WzDbLineImpl* p = lineRead(this);
    if (p->m_thickness != 0.0) pFiler->writeDouble(39, p->m_thickness);
    if (before(pFiler->fileVersion(), WzDwgVersion::AC1005))
    {
        pFiler->writePoint2d(10, WzGePoint2d(p->m_startPoint.x, p->m_startPoint.y));
        pFiler->writePoint2d(11, WzGePoint2d(p->m_endPoint.x, p->m_endPoint.y));
        return;
    }
    pFiler->writePoint3d(10, p->m_startPoint);
    pFiler->writePoint3d(11, p->m_endPoint);
    if (isNonDefaultNormal(p->m_normal)) pFiler->writeVector3d(210, p->m_normal, 16);
}

void WzDbLine::copyContentsFrom(const WzRxObject* pSource)
{
    copyEntityContents(pSource, this);
    WzDbLineImpl* p = lineWrite(this);
    const WzDbLineImpl* s = lineRead(static_cast<const WzDbLine*>(pSource));
    copyPlanarPart(p, s);
    p->m_startPoint = s->m_startPoint;
    p->m_endPoint = s->m_endPoint;
}
