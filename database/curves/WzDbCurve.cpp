#include "database/curves/WzDbCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <utility>

#include "database/curves/WzDbCurveFiling.h"
#include "database/curves/WzDbDrawnBox.h"
#include "database/curves/WzDbSpline.h"
#include "database/entities/WzDbEntity.h"
#include "database/entities/WzDbEntityOverrules.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeSettings.h"
#include "gi/WzGiLinetypeTraits.h"
#include "gi/WzGiTextStyle.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbCurve, WzDbEntity, AcDbCurve)
WZ_DB_DEFINE_MEMBERS(WzDbCurvePE, WzRxObject, WzDbCurvePE)
WZ_DB_DEFINE_MEMBERS(WzDbSplinePE, WzRxObject, WzDbSplinePE)

WzDbCurve::WzDbCurve(WzDbEntityImpl* pImpl) noexcept : WzDbEntity(pImpl) {}

bool WzDbCurve::isClosed() const
{
    WzGePoint3d start, end;
    getStartPoint(start);
    getEndPoint(end);
    return start.isEqualTo(end);
}

bool WzDbCurve::isPeriodic() const { return false; }
WzResult WzDbCurve::getStartParam(double&) const { return eNotImplementedYet; }
WzResult WzDbCurve::getEndParam(double&) const { return eNotImplementedYet; }
WzResult WzDbCurve::getStartPoint(WzGePoint3d&) const { return eNotImplementedYet; }
WzResult WzDbCurve::getEndPoint(WzGePoint3d&) const { return eNotImplementedYet; }
WzResult WzDbCurve::getPointAtParam(double, WzGePoint3d&) const { return eNotImplementedYet; }
WzResult WzDbCurve::getParamAtPoint(const WzGePoint3d&, double&) const { return eNotImplementedYet; }
WzResult WzDbCurve::getDistAtParam(double, double&) const { return eNotImplementedYet; }
WzResult WzDbCurve::getParamAtDist(double, double&) const { return eNotImplementedYet; }
WzResult WzDbCurve::getFirstDeriv(double, WzGeVector3d&) const { return eNotImplementedYet; }
WzResult WzDbCurve::getSecondDeriv(double, WzGeVector3d&) const { return eNotImplementedYet; }
WzResult WzDbCurve::getArea(double&) const { return eNotImplementedYet; }
WzResult WzDbCurve::reverseCurve() { return eNotImplementedYet; }
WzResult WzDbCurve::getGeCurve(WzGeCurve3d*&) const { return eNotImplementedYet; }
WzResult WzDbCurve::setFromGeCurve(const WzGeCurve3d&, const WzGeVector3d*) { return eNotImplementedYet; }
unsigned WzDbCurve::vertexIndex(const WzDbEntity*) const { return 0; }

WzResult WzDbCurve::getDistAtPoint(const WzGePoint3d& point, double& dist) const
{
    double param = 0.0;
    const WzResult result = getParamAtPoint(point, param);
    if (result != eOk) return result;
    return getDistAtParam(param, dist);
}

WzResult WzDbCurve::getPointAtDist(double dist, WzGePoint3d& point) const
{
    double param = 0.0;
    const WzResult result = getParamAtDist(dist, param);
    if (result != eOk) return result;
    return getPointAtParam(param, point);
}

WzResult WzDbCurve::getFirstDerivAtPoint(const WzGePoint3d& point, WzGeVector3d& deriv) const
{
    double param = 0.0;
    const WzResult result = getParamAtPoint(point, param);
    if (result != eOk) return result;
    return getFirstDeriv(param, deriv);
}

WzResult WzDbCurve::getSecondDerivAtPoint(const WzGePoint3d& point, WzGeVector3d& deriv) const
{
    double param = 0.0;
    const WzResult result = getParamAtPoint(point, param);
    if (result != eOk) return result;
    return getSecondDeriv(param, deriv);
}

WzRxObjectPtr WzDbCurve::curvePE() const
{
    const WzRxClass* pClass = WzDbCurvePE::desc();
    if (!pClass) return WzRxObjectPtr();
    return WzRxObjectPtr(queryProtocol(pClass), kWzAttach);
}

namespace
{
// The curve extension of the class, or null.
WzDbCurvePE* curveExtension(const WzRxObjectPtr& p) { return static_cast<WzDbCurvePE*>(p.get()); }
} // namespace

#define WZ_CURVE_PE_CALL(call)                                   \
    const WzRxObjectPtr pHeld = curvePE();                       \
    WzDbCurvePE* pPE = curveExtension(pHeld);                    \
    if (!pPE) return eNotImplementedYet;                         \
    return pPE->call;

WzResult WzDbCurve::getClosestPointAlong(const WzGePoint3d& point, const WzGeVector3d& direction,
                                         WzGePoint3d& closest, bool extend) const
{
    WZ_CURVE_PE_CALL(getClosestPointAlong(this, point, direction, closest, extend))
}

WzResult WzDbCurve::getClosestPointTo(const WzGePoint3d& point, WzGePoint3d& closest, bool extend) const
{
    WZ_CURVE_PE_CALL(getClosestPointTo(this, point, closest, extend))
}

WzResult WzDbCurve::getSpline(WzSmartPtr<WzDbSpline>& spline) const { WZ_CURVE_PE_CALL(getSpline(this, spline)) }

WzResult WzDbCurve::extendToPoint(bool extendStart, const WzGePoint3d& point)
{
    WZ_CURVE_PE_CALL(extendToPoint(this, extendStart, point))
}

WzResult WzDbCurve::extendToParam(double param) { WZ_CURVE_PE_CALL(extendToParam(this, param)) }

WzResult WzDbCurve::getOrthoProjectedCurve(const WzGePlane& plane, WzSmartPtr<WzDbCurve>& curve) const
{
    WZ_CURVE_PE_CALL(getOrthoProjectedCurve(this, plane, curve))
}

WzResult WzDbCurve::getProjectedCurve(const WzGePlane& plane, const WzGeVector3d& direction,
                                      WzSmartPtr<WzDbCurve>& curve) const
{
    WZ_CURVE_PE_CALL(getProjectedCurve(this, plane, direction, curve))
}

WzResult WzDbCurve::getOffsetCurves(double distance, WzArray<WzRxObjectPtr>& entities) const
{
    WZ_CURVE_PE_CALL(getOffsetCurves(this, distance, entities))
}

WzResult WzDbCurve::getOffsetCurvesInPlane(const WzGeVector3d& normal, double distance,
                                           WzArray<WzRxObjectPtr>& entities) const
{
    WZ_CURVE_PE_CALL(getOffsetCurvesInPlane(this, normal, distance, entities))
}

WzResult WzDbCurve::getSplitCurvesAtPoints(const WzArray<WzGePoint3d>& points, WzArray<WzRxObjectPtr>& entities) const
{
    WZ_CURVE_PE_CALL(getSplitCurvesAtPoints(this, points, entities))
}

WzResult WzDbCurve::getSplitCurves(const WzArray<double>& params, WzArray<WzRxObjectPtr>& entities) const
{
    WZ_CURVE_PE_CALL(getSplitCurves(this, params, entities))
}
#undef WZ_CURVE_PE_CALL

// --- the box of a simple curve's own drawing -------------------------------------------

namespace
{
bool drawnBoxFinite(const WzGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Far more than the rounding of the few operations between the geometry and
// its measured box, far less than anything a drawing could show.
constexpr double kDrawnBoxMargin = 1e-9;
constexpr double kDrawnBoxLargest = 1e100;
// A circle's reach along an axis is measured as r sqrt(1 - n^2): near a
// normal along the axis, the normal's last bits move it by up to about
// r sqrt(8 eps), some 4e-8 r.
constexpr double kDrawnBoxCurveMargin = 1e-6;
} // namespace

namespace
{
// The answers for a linetype (and the layer of a ByLayer one) on this
// thread, while a WzDbDrawnBoxMemo lives.
thread_local int t_drawnBoxMemoUsers = 0;
thread_local std::map<std::pair<const WzDbStub*, const WzDbStub*>, bool>* t_drawnBoxMemo = nullptr;
// Whether each layer is the one named "0".
thread_local std::map<const WzDbStub*, bool>* t_drawnBoxLayerZero = nullptr;
// The drawing styles of text styles, by record and drawing.
using DrawnBoxTextStyles = std::map<std::pair<const WzDbStub*, const WzDbDatabase*>, std::unique_ptr<WzGiTextStyle>>;
thread_local DrawnBoxTextStyles* t_drawnBoxTextStyles = nullptr;
// The memo's last answer, asked again before the map.
struct DrawnBoxMemoLast
{
    bool known = false;
    std::pair<const WzDbStub*, const WzDbStub*> key;
    bool answer = false;
};
thread_local DrawnBoxMemoLast t_drawnBoxMemoLast;

// The linetype (through the layer for ByLayer) lays only along the curve.
bool linetypeOnCurveOnly(WzDbDatabase* pDb, WzDbObjectId linetypeId, const WzDbObjectId& layerId)
{
    try
    {
        if (linetypeId == pDb->byLayerLinetypeId())
        {
            const WzDbObjectPtr pLayerObject = layerId.open(WzDb::kForRead);
            const auto* pLayer = dynamic_cast<const WzDbLayerTableRecord*>(pLayerObject.get());
            // A viewport's override may give the layer another linetype.
            if (!pLayer || pLayer->hasAnyOverrides()) return false;
            linetypeId = pLayer->linetypeObjectId();
            if (linetypeId.isNull() || linetypeId == pDb->byLayerLinetypeId() ||
                linetypeId == pDb->impl()->m_linetypeByBlockId)
                return false;
        }
        const WzDbObjectPtr pObject = linetypeId.open(WzDb::kForRead);
        const auto* pLinetype = dynamic_cast<const WzDbLinetypeTableRecord*>(pObject.get());
        if (!pLinetype) return false;
        // A module's own linetypes draw whatever they like.
        if (const WzRxClass* pClass = WzDbDgnLSPE::desc())
        {
            const WzRxObjectPtr pExtension(pLinetype->queryProtocol(pClass), kWzAttach);
            if (pExtension) return false;
        }
        const std::uint32_t n = pLinetype->dashCount();
        for (std::uint32_t i = 0; i < n; ++i)
            if (pLinetype->dashAt(i).m_flags & (WzLinetypeDash::kText | WzLinetypeDash::kShape)) return false;
        return true;
    }
    catch (const WzError&)
    {
        return false;  // a record that cannot be read: no box, the entity is drawn
    }
}
} // namespace

WzDbDrawnBoxMemo::WzDbDrawnBoxMemo()
{
    if (t_drawnBoxMemoUsers++ != 0) return;
    t_drawnBoxMemo = new std::map<std::pair<const WzDbStub*, const WzDbStub*>, bool>();
    t_drawnBoxLayerZero = new std::map<const WzDbStub*, bool>();
    t_drawnBoxTextStyles = new DrawnBoxTextStyles();
}

WzDbDrawnBoxMemo::~WzDbDrawnBoxMemo()
{
    if (--t_drawnBoxMemoUsers != 0) return;
    delete t_drawnBoxMemo;
    t_drawnBoxMemo = nullptr;
    delete t_drawnBoxLayerZero;
    t_drawnBoxLayerZero = nullptr;
    t_drawnBoxMemoLast = DrawnBoxMemoLast();
    wzDbForgetBlockDrawnBoxes();
    // The styles hold their fonts: let go while the font services live.
    delete t_drawnBoxTextStyles;
    t_drawnBoxTextStyles = nullptr;
}

bool wzDbDrawnBoxMemoLives() noexcept { return t_drawnBoxMemoUsers > 0; }

namespace
{
bool layerNamedZero(const WzDbObjectId& layerId)
{
    // As the drawing tells it: by the record's name.
    try
    {
        const WzDbObjectPtr pObject = layerId.open(WzDb::kForRead);
        const auto* pLayer = dynamic_cast<const WzDbLayerTableRecord*>(pObject.get());
        return pLayer && pLayer->getName().compareNoCase(WzString(u"0")) == 0;
    }
    catch (const WzError&)
    {
        return false;  // a record that cannot be read is no layer 0; the caller's answer stays conservative
    }
}
} // namespace

bool wzDbIsLayerZero(const WzDbObjectId& layerId)
{
    if (!t_drawnBoxLayerZero || !layerId.stub()) return layerNamedZero(layerId);
    const auto known = t_drawnBoxLayerZero->find(layerId.stub());
    if (known != t_drawnBoxLayerZero->end()) return known->second;
    const bool answer = layerNamedZero(layerId);
    t_drawnBoxLayerZero->emplace(layerId.stub(), answer);
    return answer;
}

bool wzDbLayerShown(const WzDbEntity* pEntity, const WzGiDrawnBoxQuery& query)
{
    WzDbDatabase* pDb = pEntity ? pEntity->database() : nullptr;
    if (!pDb) return false;
    WzDbObjectId layerId = pEntity->layerId();
    if (!query.inheritedLayerId.isNull() && wzDbIsLayerZero(layerId)) layerId = query.inheritedLayerId;
    // Keyed apart from the linetype answers: a layer stub beside a null one.
    const std::pair<const WzDbStub*, const WzDbStub*> key(nullptr, layerId.stub());
    if (t_drawnBoxMemo && key.second)
        if (const auto known = t_drawnBoxMemo->find(key); known != t_drawnBoxMemo->end()) return known->second;
    bool shown = false;
    try
    {
        const WzDbObjectPtr pObject = layerId.open(WzDb::kForRead);
        const auto* pLayer = dynamic_cast<const WzDbLayerTableRecord*>(pObject.get());
        shown = pLayer && !pLayer->isOff() && !pLayer->isFrozen();
    }
    catch (const WzError&)
    {
        shown = false;  // a record that cannot be read: no box, the entity is drawn
    }
    if (t_drawnBoxMemo && key.second) t_drawnBoxMemo->emplace(key, shown);
    return shown;
}

std::unique_ptr<WzGiTextStyle>* wzDbDrawnBoxTextStyle(const WzDbObjectId& styleId, const WzDbDatabase* pDb)
{
    if (!t_drawnBoxTextStyles || !styleId.stub()) return nullptr;
    return &(*t_drawnBoxTextStyles)[std::make_pair(styleId.stub(), pDb)];
}

bool wzDbDrawsOnCurveOnly(const WzDbEntity* pEntity, const WzGiDrawnBoxQuery& query)
{
    if (!pEntity) return false;
    // Extended data may carry line style modifiers that widen or offset the line.
    const WzDbObjectImpl* pImpl = WzDbObjectImpl::getImpl(pEntity);
    if (!pImpl || (pImpl->xdataBuffer() && pEntity->linestyleModifiersPE())) return false;
    WzDbDatabase* pDb = pEntity->database();
    if (!pDb) return false;
    WzDbObjectId linetypeId = pEntity->linetypeId();
    if (linetypeId.isNull()) return false;
    WzDbObjectId layerId;
    if (pEntity->isLinetypeByBlock())
    {
        // Inside a block ByBlock draws with the linetype the reference
        // passes on, a ByLayer one through the layer it passes on. At the top
        // level, and under a ByBlock reference there, it is not asked.
        linetypeId = query.inheritedLinetypeId;
        if (linetypeId.isNull() || linetypeId == pDb->impl()->m_linetypeByBlockId) return false;
        if (linetypeId == pDb->byLayerLinetypeId()) layerId = query.inheritedLayerId;
    }
    else if (linetypeId == pDb->byLayerLinetypeId())
    {
        // Inside a block an entity on layer 0 is drawn on the layer the
        // reference passes on, and ByLayer takes that layer's linetype.
        layerId = pEntity->layerId();
        if (!query.inheritedLayerId.isNull() && wzDbIsLayerZero(layerId)) layerId = query.inheritedLayerId;
    }
    if (!t_drawnBoxMemo || !linetypeId.stub()) return linetypeOnCurveOnly(pDb, linetypeId, layerId);
    const std::pair<const WzDbStub*, const WzDbStub*> key(linetypeId.stub(), layerId.stub());
    // Entities in a row mostly share their linetype and layer.
    if (t_drawnBoxMemoLast.known && t_drawnBoxMemoLast.key == key) return t_drawnBoxMemoLast.answer;
    const auto known = t_drawnBoxMemo->find(key);
    const bool answer = known != t_drawnBoxMemo->end() ? known->second : linetypeOnCurveOnly(pDb, linetypeId, layerId);
    if (known == t_drawnBoxMemo->end()) t_drawnBoxMemo->emplace(key, answer);
    t_drawnBoxMemoLast = {true, key, answer};
    return answer;
}

bool wzDbFinishDrawnBox(WzGeExtents3d& box, const WzGeVector3d& normal, double thickness, const WzGeVector3d& reach,
                        const WzGeVector3d& curve)
{
    if (!box.isValidExtents() || !drawnBoxFinite(box.minPoint()) || !drawnBoxFinite(box.maxPoint())) return false;
    if (!std::isfinite(thickness) || !std::isfinite(normal.x) || !std::isfinite(normal.y) || !std::isfinite(normal.z))
        return false;
    if (!std::isfinite(reach.x) || !std::isfinite(reach.y) || !std::isfinite(reach.z) || !std::isfinite(curve.x) ||
        !std::isfinite(curve.y) || !std::isfinite(curve.z))
        return false;
    // A normal whose squared length underflows or overflows answers no box
    // (its length may still be a number, but no cheaper test says so).
    const double squared = normal.x * normal.x + normal.y * normal.y + normal.z * normal.z;
    if (!(squared > 0.0) || !(squared <= std::numeric_limits<double>::max())) return false;
    if (thickness != 0.0)
    {
        const double length = normal.length();
        if (!(length > 0.0) || !std::isfinite(length)) return false;
        const WzGeExtents3d base = box;
        WzGeExtents3d swept = base;
        swept.addSweep(normal * thickness);
        box.addExtents(swept);
        swept = base;
        swept.addSweep(normal * (thickness / length));
        box.addExtents(swept);
    }
    const WzGePoint3d& lo = box.minPoint();
    const WzGePoint3d& hi = box.maxPoint();
    // Per axis: an axis the drawing computes from exact zeros only (a plane
    // drawing's z) keeps its exact value, and the margin there is 0.
    const double size[3] = {std::max(std::fabs(lo.x), std::fabs(hi.x)) + std::fabs(reach.x),
                            std::max(std::fabs(lo.y), std::fabs(hi.y)) + std::fabs(reach.y),
                            std::max(std::fabs(lo.z), std::fabs(hi.z)) + std::fabs(reach.z)};
    // Squares and products of larger magnitudes overflow on the way to the
    // measured box.
    for (const double v : size)
        if (!(v <= kDrawnBoxLargest)) return false;
    const WzGeVector3d t(size[0] * kDrawnBoxMargin + std::fabs(curve.x) * kDrawnBoxCurveMargin,
                         size[1] * kDrawnBoxMargin + std::fabs(curve.y) * kDrawnBoxCurveMargin,
                         size[2] * kDrawnBoxMargin + std::fabs(curve.z) * kDrawnBoxCurveMargin);
    box.set(lo - t, hi + t);
    return drawnBoxFinite(box.minPoint()) && drawnBoxFinite(box.maxPoint());
}

WzGeVector3d wzDbNearAxisRadius(const WzGeVector3d& unitNormal, double radius)
{
    // Only a normal whose other components are exact zeros lies along the
    // axis: a component of 1 beside a tiny one is a normal a hair off it.
    const auto near = [radius](double c, double other1, double other2) {
        return std::fabs(c) > 0.5 && (other1 != 0.0 || other2 != 0.0) ? radius : 0.0;
    };
    const WzGeVector3d& u = unitNormal;
    return WzGeVector3d(near(u.x, u.y, u.z), near(u.y, u.x, u.z), near(u.z, u.x, u.y));
}
