#include "database/dbcontext/WzAbstractViewPE.h"

#include <algorithm>
#include <cmath>

#include "database/dbcontext/WzDbAbstractViewportData.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/errors/WzError.h"

// Registered by the database root module.
WZ_RX_DEFINE_MEMBERS(WzAbstractViewPE, WzRxObject)

namespace
{
constexpr double kViewTol = 1e-10;

bool outsideTol(double v) noexcept
{
    return v > kViewTol || v < -kViewTol;
}
} // namespace

WzSmartPtr<WzAbstractViewPE> abstractViewOf(const WzRxObject* pObject)
{
    if (WzSmartPtr<WzAbstractViewPE> p = tryCast<WzAbstractViewPE>(pObject)) return p;
    // The view records know their protocol also while it is not attached
    // (the root module not loaded); those objects are static.
    return WzSmartPtr<WzAbstractViewPE>(
        const_cast<WzDbAbstractViewportData*>(abstractViewportDataOf(pObject)));
}

WzSmartPtr<WzAbstractViewPE> checkedAbstractViewOf(const WzRxObject* pObject)
{
    WzSmartPtr<WzAbstractViewPE> p = abstractViewOf(pObject);
    if (!p) rxThrowNotThatKindOfClass(pObject, WzAbstractViewPE::desc());
    return p;
}

void WzAbstractViewPE::setView(WzRxObject* obj, const WzRxObject* source) const
{
    const WzSmartPtr<WzAbstractViewPE> src = checkedAbstractViewOf(source);

    if (!applyShadePlot(obj, source))
    {
        setRenderMode(obj, src->renderMode(source));
        setVisualStyle(obj, visualStyleInDatabase(obj, src->visualStyle(source)));
        setBackground(obj, visualStyleInDatabase(obj, src->background(source)));
        setDefaultLightingOn(obj, src->isDefaultLightingOn(source));
        setDefaultLightingType(obj, src->defaultLightingType(source));
    }

    const WzGePoint3d sourceTarget = src->target(source);
    const WzGeVector3d sourceDirection = src->direction(source);
    const WzGeVector3d sourceUp = src->upVector(source);
    WzGeVector2d offset = src->viewOffset(source);
    // A source that keeps no offset (a graphics view) copied into an object
    // that does: when the view axes agree, the object keeps its stored target
    // and the new visible centre becomes its offset.
    if (!src->hasViewOffset(source) && hasViewOffset(obj) && !src->isPerspective(source) && !isPerspective(obj))
    {
        WzGeVector3d d = sourceDirection;
        if (d.length() == 0.0)
        {
            WzGePoint3d o;
            WzGeVector3d x, y;
            src->eyeToWorld(source).getCoordSystem(o, x, y, d);
        }
        d = d.length() == 0.0 ? WzGeVector3d(0.0, 0.0, 1.0) : d / d.length();
        if (direction(obj).isEqualTo(d) && upVector(obj).isEqualTo(sourceUp))
        {
            WzGeVector3d x = sourceUp.crossProduct(d);
            const double lx = x.length();
            if (lx > 0.0) x /= lx;
            const WzGeVector2d current = viewOffset(obj);
            const WzGePoint3d stored = target(obj) - x * current.x - sourceUp * current.y;
            const WzGeVector3d shift = sourceTarget - stored;
            const double ox = shift.dotProduct(x);
            const double oy = shift.dotProduct(sourceUp);
            const WzGePoint3d n = sourceTarget - x * ox - sourceUp * oy;
            if (!outsideTol(ox) && !outsideTol(oy))
                offset = WzGeVector2d(0.0, 0.0);
            else if (outsideTol(ox) && n.x - sourceTarget.x == n.x)
                offset = WzGeVector2d(0.0, 0.0);
            else if (outsideTol(oy) && n.y - sourceTarget.y == n.y)
                offset = WzGeVector2d(0.0, 0.0);
            else
                offset = WzGeVector2d(ox, oy);
        }
    }

    setView(obj, sourceTarget, sourceDirection, sourceUp, src->fieldWidth(source), src->fieldHeight(source),
            src->isPerspective(source), offset);
    setLensLength(obj, src->lensLength(source));
    if (src->hasViewportRectangle(source))
        setViewport(obj, src->lowerLeftCorner(source), src->upperRightCorner(source));
    setFrontClipOn(obj, src->isFrontClipOn(source));
    setBackClipOn(obj, src->isBackClipOn(source));
    setFrontClipAtEye(obj, src->isFrontClipAtEye(source));
    const double front = src->frontClipDistance(source);
    double back = src->backClipDistance(source);
    // Equal distances would leave nothing between the planes.
    if (std::fabs(back - front) <= std::max(front, back) * 1e-10) back = 0.0;
    setFrontClipDistance(obj, front);
    setBackClipDistance(obj, back);
    setElevation(obj, src->elevation(source));
}

void WzAbstractViewPE::setUcs(WzRxObject* obj, const WzRxObject* source) const
{
    const WzSmartPtr<WzAbstractViewPE> src = checkedAbstractViewOf(source);
    if (!src->hasUcs(source)) return;
    WzDbDatabase* pDb = nullptr;
    if (const auto* pSourceObject = dynamic_cast<const WzDbObject*>(source)) pDb = pSourceObject->database();
    if (!pDb)
        if (const auto* pObject = dynamic_cast<const WzDbObject*>(obj)) pDb = pObject->database();
    const std::int32_t ortho = src->orthoUcsType(source, pDb);
    const WzDbObjectId named = src->ucsName(source);
    if (ortho > 0)
    {
        setUcs(obj, ortho, pDb);
    }
    else if (!named.isNull())
    {
        setUcs(obj, named);
    }
    else
    {
        WzGePoint3d origin;
        WzGeVector3d xAxis, yAxis;
        src->getUcs(source, origin, xAxis, yAxis);
        setUcs(obj, origin, xAxis, yAxis);
    }
    setElevation(obj, src->elevation(source));
}

void WzAbstractViewPE::getUcs(const WzRxObject*, WzGePoint3d& origin, WzGeVector3d& xAxis,
                              WzGeVector3d& yAxis) const
{
    origin = WzGePoint3d(0.0, 0.0, 0.0);
    xAxis = WzGeVector3d(1.0, 0.0, 0.0);
    yAxis = WzGeVector3d(0.0, 1.0, 0.0);
}

bool WzAbstractViewPE::extentsWithViewports(const WzRxObject* obj, WzGeBoundBlock3d& extents, bool viewportsOnly,
                                            bool hasExtents, const WzGeMatrix3d*) const
{
    if (viewportsOnly) return hasExtents;
    return viewExtents(obj, extents);
}

WzGeMatrix3d WzAbstractViewPE::baseEyeToWorld(const WzRxObject* obj) const
{
    const WzGeVector3d up = upVector(obj).normal();
    const WzGeVector3d dir = direction(obj).normal();
    const WzGeVector3d x = up.crossProduct(dir);
    WzGeMatrix3d m;
    m.setCoordSystem(target(obj), x, up, dir);
    return m;
}

WzGeMatrix3d WzAbstractViewPE::eyeToWorld(const WzRxObject* obj) const
{
    return baseEyeToWorld(obj);
}

WzGeMatrix3d WzAbstractViewPE::worldToEye(const WzRxObject* obj) const
{
    return baseEyeToWorld(obj).inverse();
}

bool WzAbstractViewPE::zoomExtents(WzRxObject* obj, const WzGeBoundBlock3d* pExtents, double factor) const
{
    const bool perspective = isPerspective(obj);
    WzGeBoundBlock3d block;
    if (pExtents)
    {
        block = *pExtents;
    }
    else
    {
        if (!viewExtents(obj, block)) return false;
        if (!perspective) block.setToBox(true);
    }
    WzGePoint3d minPoint, maxPoint;
    block.getMinMaxPoints(minPoint, maxPoint);
    const double coords[] = {minPoint.x, minPoint.y, minPoint.z, maxPoint.x, maxPoint.y, maxPoint.z};
    for (double c : coords)
        if (!std::isfinite(c)) return false;

    const WzGePoint3d oldTarget = target(obj);
    WzGeVector3d dir = direction(obj);
    const WzGeMatrix3d toWorld = eyeToWorld(obj);
    const double dirLength = dir.length();
    if (!(dirLength > 0.0) || !std::isfinite(dirLength)) return false;
    const WzGeVector3d unitDir = dir / dirLength;
    const auto ontoTargetPlane = [&](const WzGePoint3d& p) {
        return p - unitDir * (p - oldTarget).dotProduct(unitDir);
    };

    WzGePoint3d newTarget;
    double width = 0.0;
    double height = 0.0;
    if (!perspective)
    {
        WzGeBoundBlock3d box = block;
        if (!box.isBox()) box.setToBox(true);
        WzGePoint3d lo, hi;
        box.getMinMaxPoints(lo, hi);
        // Clamped so that the midpoint of a huge box stays representable.
        const WzGePoint3d clampedLo(std::max(lo.x, -1e101), std::max(lo.y, -1e101), std::max(lo.z, -1e101));
        const WzGePoint3d clampedHi(std::min(hi.x, 1e101), std::min(hi.y, 1e101), std::min(hi.z, 1e101));
        WzGePoint3d centre((clampedLo.x + clampedHi.x) * 0.5, (clampedLo.y + clampedHi.y) * 0.5,
                           (clampedLo.z + clampedHi.z) * 0.5);
        centre.transformBy(toWorld);
        newTarget = ontoTargetPlane(centre);
        width = hi.x - lo.x;
        height = hi.y - lo.y;
        if (std::fabs(factor - 1.0) > 1e-10)
        {
            width *= factor;
            height *= factor;
        }
        // Extents of no size (a point) only recentre the view.
        if (width == 0.0 && height == 0.0)
        {
            width = fieldWidth(obj);
            height = fieldHeight(obj);
        }
        if (!std::isfinite(width) || !std::isfinite(height)) return false;
    }
    else
    {
        const double w = fieldWidth(obj);
        const double h = fieldHeight(obj);
        const double lens = lensLength(obj);
        const double f = lens / 42.0 * std::sqrt(w * w + h * h);
        if (!(f > 0.0) || !std::isfinite(f)) return false;
        const double th = (w / f) * 0.5;
        const double tv = (h / f) * 0.5;
        WzGePoint3d base;
        WzGeVector3d s1, s2, s3;
        block.get(base, s1, s2, s3);
        // Per direction the corners that bound the view's cone on each side.
        double bestHorizontal[2] = {1e200, 1e200};
        double bestVertical[2] = {1e200, 1e200};
        WzGePoint3d horizontal[2], vertical[2];
        for (int i = 0; i < 8; ++i)
        {
            WzGePoint3d c = base;
            if (i & 1) c += s1;
            if (i & 2) c += s2;
            if (i & 4) c += s3;
            const double candidates[4] = {c.x - th * c.z, -c.x - th * c.z, c.y - tv * c.z, -c.y - tv * c.z};
            for (int k = 0; k < 2; ++k)
            {
                if (candidates[k] < bestHorizontal[k]) bestHorizontal[k] = candidates[k], horizontal[k] = c;
                if (candidates[2 + k] < bestVertical[k]) bestVertical[k] = candidates[2 + k], vertical[k] = c;
            }
        }
        // The lines through the two kept corners along the cone's sides
        // meet at the camera's position in that direction.
        const auto meet = [](double a, double za, double b, double zb, double t, double& out, double& outZ) {
            if (t == 0.0)
            {
                out = 0.0;
                outZ = 0.0;
                return;
            }
            // a + (-t) s = b + t u, za - s = zb - u  =>  s = (a - b + t (za - zb)) / (2 t)
            const double s = (a - b + t * (za - zb)) / (2.0 * t);
            out = a - t * s;
            outZ = za - s;
        };
        double xc = 0.0, zx = 0.0, yc = 0.0, zy = 0.0;
        meet(horizontal[0].x, horizontal[0].z, horizontal[1].x, horizontal[1].z, th, xc, zx);
        meet(vertical[0].y, vertical[0].z, vertical[1].y, vertical[1].z, tv, yc, zy);
        WzGePoint3d eye(xc, yc, std::max(zx, zy));
        eye.transformBy(toWorld);
        newTarget = ontoTargetPlane(eye);
        const double distance = (newTarget - eye).length();
        width = (w / f) * distance;
        height = (h / f) * distance;
    }

    const WzGeVector3d up = upVector(obj);
    WzGeVector3d x = up.crossProduct(unitDir);
    const double lx = x.length();
    if (lx > 0.0) x /= lx;
    const double lu = up.length();
    const WzGeVector3d unitUp = lu > 0.0 ? up / lu : up;
    const WzGeVector2d offset((newTarget - WzGePoint3d(0.0, 0.0, 0.0)).dotProduct(x), (newTarget - WzGePoint3d(0.0, 0.0, 0.0)).dotProduct(unitUp));
    setView(obj, newTarget, dir, up, width, height, perspective, offset);
    return true;
}

bool WzAbstractViewPE::applyShadePlot(WzRxObject*, const WzRxObject*) const
{
    // Only a graphics view that generates a plot would take the shade plot of
    // the source's plot data object; the plot data of viewports and layouts
    // answers no shade plot yet, so the view keeps the copied settings.
    return false;
}

WzDbObjectId WzAbstractViewPE::visualStyleInDatabase(const WzRxObject* obj, const WzDbObjectId& id) const
{
    if (id.isNull()) return WzDbObjectId();
    const auto* pObject = dynamic_cast<const WzDbObject*>(obj);
    if (!pObject) return id;
    WzDbDatabase* pDb = pObject->database();
    if (id.database() == pDb) return id;
    // A visual style of another drawing maps by its name in its dictionary.
    const WzDbObjectPtr pForeign = id.open(WzDb::kForRead);
    const WzRxClass* pVisualStyle = wzDbClassDesc(WzDbClass::AcDbVisualStyle);
    if (!pForeign || !pDb || !pVisualStyle || !pForeign->dynamicClass()->isDerivedFrom(pVisualStyle))
        return WzDbObjectId();
    const WzDbObjectPtr pOwner = pForeign->ownerId().open(WzDb::kForRead);
    const WzSmartPtr<WzDbDictionary> pOwnerDict = tryCast<WzDbDictionary>(pOwner.get());
    if (!pOwnerDict) return WzDbObjectId();
    const WzString name = pOwnerDict->nameAt(id);
    const WzDbObjectPtr pDictObject = pDb->visualStyleDictionaryId(false).open(WzDb::kForRead);
    const WzSmartPtr<WzDbDictionary> pDict = tryCast<WzDbDictionary>(pDictObject.get());
    WzDbObjectId mapped;
    return pDict && !name.isEmpty() && pDict->getAt(name, mapped) ? mapped : WzDbObjectId();
}
