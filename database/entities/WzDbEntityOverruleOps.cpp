// The overrulable entity operations of the sub-entity, osnap, properties and
// grip-data kinds and the intersections: each entry asks the first applicable
// overrule of its kind, an overrule's own base hands on to the next one, and
// after the last one the entity's base step runs. The bases answer through the
// class's protocol extensions where one is registered.

#include "database/entities/WzDbEntityOverrules.h"
#include "database/entities/WzDbEntityOverruleSteps.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/objectmodel/WzDbObjectReactor.h"
#include "database/proxies/WzDbEntityWithGrDataPE.h"
#include "database/registry/WzDbClassTable.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzMutex.h"

WZ_DB_DEFINE_MEMBERS(WzDbSubentityOverrule, WzRxOverrule, WzDbSubentityOverrule)
WZ_DB_DEFINE_MEMBERS(WzDbOsnapOverrule, WzRxOverrule, WzDbOsnapOverrule)
WZ_DB_DEFINE_MEMBERS(WzDbEntityIntersectionPE, WzRxObject, WzDbEntityIntersectionPE)
WZ_DB_DEFINE_MEMBERS(WzDbDgnLSModifiersPE, WzRxObject, WzDbDgnLSModifiersPE)
WZ_DB_DEFINE_MEMBERS(WzDbEntityWithGrDataPE, WzRxObject, WzDbEntityWithGrDataPE)


// --- the overrules' own bases: the next applicable overrule, then the entity --------------

void WzDbPropertiesOverrule::list(const WzDbEntity* pSubject)
{
    if (auto* pNext = static_cast<WzDbPropertiesOverrule*>(nextApplicable(pSubject))) return pNext->list(pSubject);
    pSubject->subList();
}

WzResult WzDbGeometryOverrule::intersectWithProjected(const WzDbEntity* pSubject, const WzDbEntity* pOther,
                                                      int intersectType, const WzGePlane& projectionPlane,
                                                      WzArray<WzGePoint3d>& points, std::int64_t thisGsMarker,
                                                      std::int64_t otherGsMarker)
{
    if (auto* pNext = nextEntityOverrule(this, pSubject))
        return pNext->intersectWithProjected(pSubject, pOther, intersectType, projectionPlane, points, thisGsMarker,
                                             otherGsMarker);
    return pSubject->subIntersectWithProjected(pOther, intersectType, projectionPlane, points, thisGsMarker,
                                               otherGsMarker);
}

WzResult WzDbGeometryOverrule::intersectWith(const WzDbEntity* pSubject, const WzDbEntity* pOther, int intersectType,
                                             WzArray<WzGePoint3d>& points, std::int64_t thisGsMarker,
                                             std::int64_t otherGsMarker)
{
    if (auto* pNext = nextEntityOverrule(this, pSubject))
        return pNext->intersectWith(pSubject, pOther, intersectType, points, thisGsMarker, otherGsMarker);
    return pSubject->subIntersectWith(pOther, intersectType, points, thisGsMarker, otherGsMarker);
}

WzResult WzDbGripOverrule::getGripPointArray(const WzDbEntity* pSubject, WzDbGripDataPtrArray& grips,
                                             double viewUnitSize, int gripSize, const WzGeVector3d& viewDir,
                                             int bitFlags)
{
    if (auto* pNext = nextEntityOverrule(this, pSubject))
        return pNext->getGripPointArray(pSubject, grips, viewUnitSize, gripSize, viewDir, bitFlags);
    return pSubject->subGetGripPointArray(grips, viewUnitSize, gripSize, viewDir, bitFlags);
}

WzResult WzDbGripOverrule::moveGripPoints(WzDbEntity* pSubject, const WzArray<void*>& appData,
                                          const WzGeVector3d& offset, int bitFlags)
{
    if (auto* pNext = nextEntityOverrule(this, pSubject)) return pNext->moveGripPoints(pSubject, appData, offset, bitFlags);
    return pSubject->subMoveGripPoints(appData, offset, bitFlags);
}

void WzDbGripOverrule::gripStatusChanged(WzDbEntity* pSubject, int status)
{
    if (auto* pNext = nextEntityOverrule(this, pSubject)) return pNext->gripStatusChanged(pSubject, status);
    pSubject->subGripStatusChanged(status);
}

WzResult WzDbOsnapOverrule::getOsnapPointsWithInsert(const WzDbEntity* pSubject, int osnapMode,
                                                     std::int64_t gsMarker, const WzGePoint3d& pickPoint,
                                                     const WzGePoint3d& lastPoint, const WzGeMatrix3d& viewXform,
                                                     WzArray<WzGePoint3d>& snapPoints, const WzGeMatrix3d& insertion)
{
    if (auto* pNext = nextEntityOverrule(this, pSubject))
        return pNext->getOsnapPointsWithInsert(pSubject, osnapMode, gsMarker, pickPoint, lastPoint, viewXform,
                                               snapPoints, insertion);
    return pSubject->subGetOsnapPointsWithInsert(osnapMode, gsMarker, pickPoint, lastPoint, viewXform, snapPoints,
                                                 insertion);
}

WzResult WzDbOsnapOverrule::getOsnapPoints(const WzDbEntity* pSubject, int osnapMode, std::int64_t gsMarker,
                                           const WzGePoint3d& pickPoint, const WzGePoint3d& lastPoint,
                                           const WzGeMatrix3d& viewXform, WzArray<WzGePoint3d>& snapPoints)
{
    if (auto* pNext = nextEntityOverrule(this, pSubject))
        return pNext->getOsnapPoints(pSubject, osnapMode, gsMarker, pickPoint, lastPoint, viewXform, snapPoints);
    return pSubject->subGetOsnapPoints(osnapMode, gsMarker, pickPoint, lastPoint, viewXform, snapPoints);
}

bool WzDbOsnapOverrule::isContentSnappable(const WzDbEntity* pSubject)
{
    if (auto* pNext = nextEntityOverrule(this, pSubject)) return pNext->isContentSnappable(pSubject);
    return pSubject->subIsContentSnappable();
}

WzResult WzDbSubentityOverrule::subentityOperation1(WzDbEntity* pSubject, const WzDbSubentityPathArray& paths)
{
    if (auto* pNext = nextEntityOverrule(this, pSubject)) return pNext->subentityOperation1(pSubject, paths);
    return pSubject->subSubentityOperation1(paths);
}

WzResult WzDbSubentityOverrule::subentityOperation2(WzDbEntity* pSubject, const WzDbSubentityPathArray& paths)
{
    if (auto* pNext = nextEntityOverrule(this, pSubject)) return pNext->subentityOperation2(pSubject, paths);
    return pSubject->subSubentityOperation2(paths);
}

WzResult WzDbSubentityOverrule::subentityOperation3(WzDbEntity* pSubject, const WzDbSubentityPathArray& paths,
                                                    const WzGeMatrix3d& xform)
{
    if (auto* pNext = nextEntityOverrule(this, pSubject)) return pNext->subentityOperation3(pSubject, paths, xform);
    return pSubject->subSubentityOperation3(paths, xform);
}

WzResult WzDbSubentityOverrule::gripPointsForSubentity(const WzDbEntity* pSubject, const WzDbSubentityPath& path,
                                                       WzDbGripDataPtrArray& grips, double viewUnitSize,
                                                       int gripSize, const WzGeVector3d& viewDir, int bitFlags)
{
    if (auto* pNext = nextEntityOverrule(this, pSubject))
        return pNext->gripPointsForSubentity(pSubject, path, grips, viewUnitSize, gripSize, viewDir, bitFlags);
    return pSubject->subGripPointsForSubentity(path, grips, viewUnitSize, gripSize, viewDir, bitFlags);
}

WzResult WzDbSubentityOverrule::moveGripPointsForSubentity(WzDbEntity* pSubject, const WzDbSubentityPathArray& paths,
                                                           const WzArray<void*>& appData,
                                                           const WzGeVector3d& offset, int bitFlags)
{
    if (auto* pNext = nextEntityOverrule(this, pSubject))
        return pNext->moveGripPointsForSubentity(pSubject, paths, appData, offset, bitFlags);
    return pSubject->subMoveGripPointsForSubentity(paths, appData, offset, bitFlags);
}

WzResult WzDbSubentityOverrule::subentityOperation4(const WzDbEntity* pSubject, const WzDbSubentityPath& path,
                                                    WzGeExtents3d& extents)
{
    if (auto* pNext = nextEntityOverrule(this, pSubject)) return pNext->subentityOperation4(pSubject, path, extents);
    return pSubject->subSubentityOperation4(path, extents);
}

WzResult WzDbSubentityOverrule::subentityOperation5(const WzDbEntity* pSubject, int kind, std::int64_t gsMarker,
                                                    const WzGePoint3d& pickPoint, const WzGeMatrix3d& viewXform,
                                                    WzDbSubentityPathArray& paths,
                                                    const WzDbObjectIdArray* pEntityPath)
{
    if (auto* pNext = nextEntityOverrule(this, pSubject))
        return pNext->subentityOperation5(pSubject, kind, gsMarker, pickPoint, viewXform, paths, pEntityPath);
    return pSubject->getSubentPathsAtGsMarker(kind, gsMarker, pickPoint, viewXform, paths, pEntityPath);
}

void WzDbSubentityOverrule::subentityAsEntity(WzSmartPtr<WzDbEntity>& result, const WzDbEntity* pSubject,
                                              const WzDbSubentityPath& path)
{
    if (auto* pNext = nextEntityOverrule(this, pSubject)) return pNext->subentityAsEntity(result, pSubject, path);
    result = pSubject->getSubentity(path);
}

WzResult WzDbSubentityOverrule::getCompoundObjectTransform(const WzDbEntity* pSubject, WzGeMatrix3d& xform)
{
    if (auto* pNext = nextEntityOverrule(this, pSubject)) return pNext->getCompoundObjectTransform(pSubject, xform);
    return pSubject->subGetCompoundObjectTransform(xform);
}

WzResult WzDbSubentityOverrule::subentityOperation6(const WzDbEntity* pSubject, const WzDbSubentityPath& path,
                                                    WzArray<std::int64_t>& gsMarkers)
{
    if (auto* pNext = nextEntityOverrule(this, pSubject)) return pNext->subentityOperation6(pSubject, path, gsMarkers);
    return pSubject->getGsMarkersAtSubentPath(path, gsMarkers);
}

void WzDbSubentityOverrule::subentityOperation7(WzDbEntity* pSubject, const WzDbSubentityPath& path, int status)
{
    if (auto* pNext = nextEntityOverrule(this, pSubject)) return pNext->subentityOperation7(pSubject, path, status);
    pSubject->subSubentityOperation7(path, status);
}

WzResult WzDbSubentityOverrule::subentityOperation8(const WzDbEntity* pSubject, const WzDbSubentityPath& path,
                                                    const WzRxClass*& pClass)
{
    if (auto* pNext = nextEntityOverrule(this, pSubject)) return pNext->subentityOperation8(pSubject, path, pClass);
    return pSubject->subSubentityOperation8(path, pClass);
}

// --- the extensions' forms an implementation leaves out ---------------------------------------

WzResult WzDbGripPointsPE::getGripPointArray(const WzDbEntity*, WzDbGripDataPtrArray&, double, int,
                                             const WzGeVector3d&, int)
{
    return eNotImplementedYet;
}

WzResult WzDbGripPointsPE::moveGripPoints(WzDbEntity*, const WzArray<void*>&, const WzGeVector3d&, int)
{
    return eNotImplementedYet;
}

WzResult WzDbGripPointsPE::getOsnapPointsWithInsert(const WzDbEntity*, int, std::int64_t, const WzGePoint3d&,
                                                    const WzGePoint3d&, const WzGeMatrix3d&, WzArray<WzGePoint3d>&,
                                                    const WzGeMatrix3d&)
{
    return eNotImplementedYet;
}

WzResult WzDbGripPointsPE::getOsnapPoints(const WzDbEntity*, int, std::int64_t, const WzGePoint3d&,
                                          const WzGePoint3d&, const WzGeMatrix3d&, WzArray<WzGePoint3d>&)
{
    return eNotImplementedYet;
}

WzResult WzDbGripPointsPE::gripPointsForSubentity(const WzDbEntity*, const WzDbSubentityPath&, WzDbGripDataPtrArray&,
                                                  double, int, const WzGeVector3d&, int)
{
    return eNotImplementedYet;
}

WzResult WzDbGripPointsPE::moveGripPointsForSubentity(WzDbEntity*, const WzDbSubentityPathArray&,
                                                      const WzArray<void*>&, const WzGeVector3d&, int)
{
    return eNotImplementedYet;
}

// --- entity entries -------------------------------------------------------------------------

void WzDbEntity::list() const
{
    if (auto* p = firstEntityOverrule<WzDbPropertiesOverrule>(this, kPropertiesOverrule)) return p->list(this);
    subList();
}

void WzDbEntity::subList() const {}

WzResult WzDbEntity::getOsnapPointsWithInsert(int osnapMode, std::int64_t gsMarker, const WzGePoint3d& pickPoint,
                                              const WzGePoint3d& lastPoint, const WzGeMatrix3d& viewXform,
                                              WzArray<WzGePoint3d>& snapPoints, const WzGeMatrix3d& insertion) const
{
    if (auto* p = firstEntityOverrule<WzDbOsnapOverrule>(this, kOsnapOverrule))
        return p->getOsnapPointsWithInsert(this, osnapMode, gsMarker, pickPoint, lastPoint, viewXform, snapPoints,
                                           insertion);
    return subGetOsnapPointsWithInsert(osnapMode, gsMarker, pickPoint, lastPoint, viewXform, snapPoints, insertion);
}

WzResult WzDbEntity::getOsnapPoints(int osnapMode, std::int64_t gsMarker, const WzGePoint3d& pickPoint,
                                    const WzGePoint3d& lastPoint, const WzGeMatrix3d& viewXform,
                                    WzArray<WzGePoint3d>& snapPoints) const
{
    if (auto* p = firstEntityOverrule<WzDbOsnapOverrule>(this, kOsnapOverrule))
        return p->getOsnapPoints(this, osnapMode, gsMarker, pickPoint, lastPoint, viewXform, snapPoints);
    return subGetOsnapPoints(osnapMode, gsMarker, pickPoint, lastPoint, viewXform, snapPoints);
}

bool WzDbEntity::isContentSnappable() const
{
    if (auto* p = firstEntityOverrule<WzDbOsnapOverrule>(this, kOsnapOverrule)) return p->isContentSnappable(this);
    return subIsContentSnappable();
}

WzResult WzDbEntity::subGetOsnapPointsWithInsert(int osnapMode, std::int64_t gsMarker, const WzGePoint3d& pickPoint,
                                                 const WzGePoint3d& lastPoint, const WzGeMatrix3d& viewXform,
                                                 WzArray<WzGePoint3d>& snapPoints,
                                                 const WzGeMatrix3d& insertion) const
{
    if (const auto pPE = gripPointsPE())
        return pPE->getOsnapPointsWithInsert(this, osnapMode, gsMarker, pickPoint, lastPoint, viewXform, snapPoints,
                                             insertion);
    return eNotImplementedYet;
}

WzResult WzDbEntity::subGetOsnapPoints(int osnapMode, std::int64_t gsMarker, const WzGePoint3d& pickPoint,
                                       const WzGePoint3d& lastPoint, const WzGeMatrix3d& viewXform,
                                       WzArray<WzGePoint3d>& snapPoints) const
{
    if (const auto pPE = gripPointsPE())
        return pPE->getOsnapPoints(this, osnapMode, gsMarker, pickPoint, lastPoint, viewXform, snapPoints);
    return eNotImplementedYet;
}

WzResult WzDbEntity::intersectWithProjected(const WzDbEntity* pOther, int intersectType,
                                            const WzGePlane& projectionPlane, WzArray<WzGePoint3d>& points,
                                            std::int64_t thisGsMarker, std::int64_t otherGsMarker) const
{
    if (auto* p = firstEntityOverrule<WzDbGeometryOverrule>(this, kGeometryOverrule))
        return p->intersectWithProjected(this, pOther, intersectType, projectionPlane, points, thisGsMarker,
                                         otherGsMarker);
    return subIntersectWithProjected(pOther, intersectType, projectionPlane, points, thisGsMarker, otherGsMarker);
}

WzResult WzDbEntity::intersectWith(const WzDbEntity* pOther, int intersectType, WzArray<WzGePoint3d>& points,
                                   std::int64_t thisGsMarker, std::int64_t otherGsMarker) const
{
    if (auto* p = firstEntityOverrule<WzDbGeometryOverrule>(this, kGeometryOverrule))
        return p->intersectWith(this, pOther, intersectType, points, thisGsMarker, otherGsMarker);
    return subIntersectWith(pOther, intersectType, points, thisGsMarker, otherGsMarker);
}

WzResult WzDbEntity::subIntersectWithProjected(const WzDbEntity* pOther, int intersectType,
                                               const WzGePlane& projectionPlane, WzArray<WzGePoint3d>& points,
                                               std::int64_t thisGsMarker, std::int64_t otherGsMarker) const
{
    if (const auto pPE = intersectionPE())
        return pPE->intersectWithProjected(this, pOther, intersectType, projectionPlane, points, thisGsMarker,
                                           otherGsMarker);
    return eNotImplementedYet;
}

WzResult WzDbEntity::subIntersectWith(const WzDbEntity* pOther, int intersectType, WzArray<WzGePoint3d>& points,
                                      std::int64_t thisGsMarker, std::int64_t otherGsMarker) const
{
    if (const auto pPE = intersectionPE())
        return pPE->intersectWith(this, pOther, intersectType, points, thisGsMarker, otherGsMarker);
    return eNotImplementedYet;
}

WzSmartPtr<WzDbEntityIntersectionPE> WzDbEntity::intersectionPE() const
{
    return entityExtension<WzDbEntityIntersectionPE>(this);
}

WzSmartPtr<WzDbDgnLSModifiersPE> WzDbEntity::linestyleModifiersPE() const
{
    return entityExtension<WzDbDgnLSModifiersPE>(this);
}

void WzDbEntityImpl::checkLinestyleModifiers(const WzDbEntity* pEntity, const WzGiSubEntityTraits* pTraits)
{
    std::uint8_t flags = m_entityFlags;
    if (!(flags & kLinestyleAnswerCached))
    {
        flags &= std::uint8_t(~kHasLinestyleModifiers);
        if (xdataBuffer())
            if (const auto pPE = pEntity->linestyleModifiersPE())
                if (pPE->hasLinestyleModifiers(pEntity, pTraits)) flags |= kHasLinestyleModifiers;
        flags |= kLinestyleAnswerCached;
    }
    else if (flags & kHasLinestyleModifiers)
    {
        const auto pPE = pEntity->linestyleModifiersPE();
        if (pPE && !pPE->hasLinestyleModifiers(pEntity, pTraits)) flags &= std::uint8_t(~kHasLinestyleModifiers);
    }
    // While several threads draw, they share the entity open for read: the
    // answer is asked all the same but kept only when one thread works.
    if (flags != m_entityFlags && globalThreadCounter().count() < 2) m_entityFlags = flags;
}

bool WzDbEntity::worldDrawForward(WzGiWorldDraw* pWd)
{
    return worldDraw(pWd);
}

bool WzDbEntity::subWorldDraw(WzGiWorldDraw* pWd)
{
    if (const auto pPE = entityExtension<WzDbEntityWithGrDataPE>(this)) return pPE->worldDraw(this, pWd);
    return true;
}

WzResult WzDbEntity::getGripPointArray(WzDbGripDataPtrArray& grips, double viewUnitSize, int gripSize,
                                       const WzGeVector3d& viewDir, int bitFlags) const
{
    if (auto* p = firstEntityOverrule<WzDbGripOverrule>(this, kGripOverrule))
        return p->getGripPointArray(this, grips, viewUnitSize, gripSize, viewDir, bitFlags);
    return subGetGripPointArray(grips, viewUnitSize, gripSize, viewDir, bitFlags);
}

WzResult WzDbEntity::moveGripPoints(const WzArray<void*>& appData, const WzGeVector3d& offset, int bitFlags)
{
    if (auto* p = firstEntityOverrule<WzDbGripOverrule>(this, kGripOverrule))
        return p->moveGripPoints(this, appData, offset, bitFlags);
    return subMoveGripPoints(appData, offset, bitFlags);
}

void WzDbEntity::gripStatusChanged(int status)
{
    if (auto* p = firstEntityOverrule<WzDbGripOverrule>(this, kGripOverrule)) return p->gripStatusChanged(this, status);
    subGripStatusChanged(status);
}

WzResult WzDbEntity::subGetGripPointArray(WzDbGripDataPtrArray& grips, double viewUnitSize, int gripSize,
                                          const WzGeVector3d& viewDir, int bitFlags) const
{
    if (const auto pPE = gripPointsPE())
        return pPE->getGripPointArray(this, grips, viewUnitSize, gripSize, viewDir, bitFlags);
    return eNotImplementedYet;
}

WzResult WzDbEntity::subMoveGripPoints(const WzArray<void*>& appData, const WzGeVector3d& offset, int bitFlags)
{
    if (const auto pPE = gripPointsPE()) return pPE->moveGripPoints(this, appData, offset, bitFlags);
    return eNotImplementedYet;
}

// --- sub-entity kind ----------------------------------------------------------------------------

WzResult WzDbEntity::subentityOperation1(const WzDbSubentityPathArray& paths)
{
    if (auto* p = firstEntityOverrule<WzDbSubentityOverrule>(this, kSubentityOverrule)) return p->subentityOperation1(this, paths);
    return subSubentityOperation1(paths);
}

WzResult WzDbEntity::subentityOperation2(const WzDbSubentityPathArray& paths)
{
    if (auto* p = firstEntityOverrule<WzDbSubentityOverrule>(this, kSubentityOverrule)) return p->subentityOperation2(this, paths);
    return subSubentityOperation2(paths);
}

WzResult WzDbEntity::subentityOperation3(const WzDbSubentityPathArray& paths, const WzGeMatrix3d& xform)
{
    if (auto* p = firstEntityOverrule<WzDbSubentityOverrule>(this, kSubentityOverrule))
        return p->subentityOperation3(this, paths, xform);
    return subSubentityOperation3(paths, xform);
}

WzResult WzDbEntity::subentityOperation4(const WzDbSubentityPath& path, WzGeExtents3d& extents) const
{
    if (auto* p = firstEntityOverrule<WzDbSubentityOverrule>(this, kSubentityOverrule))
        return p->subentityOperation4(this, path, extents);
    return subSubentityOperation4(path, extents);
}

WzResult WzDbEntity::subentityOperation5(int kind, std::int64_t gsMarker, const WzGePoint3d& pickPoint,
                                         const WzGeMatrix3d& viewXform, WzDbSubentityPathArray& paths,
                                         const WzDbObjectIdArray* pEntityPath) const
{
    if (auto* p = firstEntityOverrule<WzDbSubentityOverrule>(this, kSubentityOverrule))
        return p->subentityOperation5(this, kind, gsMarker, pickPoint, viewXform, paths, pEntityPath);
    return getSubentPathsAtGsMarker(kind, gsMarker, pickPoint, viewXform, paths, pEntityPath);
}

WzResult WzDbEntity::subentityOperation6(const WzDbSubentityPath& path, WzArray<std::int64_t>& gsMarkers) const
{
    if (auto* p = firstEntityOverrule<WzDbSubentityOverrule>(this, kSubentityOverrule))
        return p->subentityOperation6(this, path, gsMarkers);
    return getGsMarkersAtSubentPath(path, gsMarkers);
}

void WzDbEntity::subentityOperation7(const WzDbSubentityPath& path, int status)
{
    if (auto* p = firstEntityOverrule<WzDbSubentityOverrule>(this, kSubentityOverrule))
        return p->subentityOperation7(this, path, status);
    subSubentityOperation7(path, status);
}

WzResult WzDbEntity::subentityOperation8(const WzDbSubentityPath& path, const WzRxClass*& pClass) const
{
    if (auto* p = firstEntityOverrule<WzDbSubentityOverrule>(this, kSubentityOverrule))
        return p->subentityOperation8(this, path, pClass);
    return subSubentityOperation8(path, pClass);
}

WzSmartPtr<WzDbEntity> WzDbEntity::subentityAsEntity(const WzDbSubentityPath& path) const
{
    if (auto* p = firstEntityOverrule<WzDbSubentityOverrule>(this, kSubentityOverrule))
    {
        WzSmartPtr<WzDbEntity> result;
        p->subentityAsEntity(result, this, path);
        return result;
    }
    return getSubentity(path);
}

WzResult WzDbEntity::gripPointsForSubentity(const WzDbSubentityPath& path, WzDbGripDataPtrArray& grips,
                                            double viewUnitSize, int gripSize, const WzGeVector3d& viewDir,
                                            int bitFlags) const
{
    if (auto* p = firstEntityOverrule<WzDbSubentityOverrule>(this, kSubentityOverrule))
        return p->gripPointsForSubentity(this, path, grips, viewUnitSize, gripSize, viewDir, bitFlags);
    return subGripPointsForSubentity(path, grips, viewUnitSize, gripSize, viewDir, bitFlags);
}

WzResult WzDbEntity::moveGripPointsForSubentity(const WzDbSubentityPathArray& paths, const WzArray<void*>& appData,
                                                const WzGeVector3d& offset, int bitFlags)
{
    if (auto* p = firstEntityOverrule<WzDbSubentityOverrule>(this, kSubentityOverrule))
        return p->moveGripPointsForSubentity(this, paths, appData, offset, bitFlags);
    return subMoveGripPointsForSubentity(paths, appData, offset, bitFlags);
}

WzResult WzDbEntity::getCompoundObjectTransform(WzGeMatrix3d& xform) const
{
    if (auto* p = firstEntityOverrule<WzDbSubentityOverrule>(this, kSubentityOverrule))
        return p->getCompoundObjectTransform(this, xform);
    return subGetCompoundObjectTransform(xform);
}

WzResult WzDbEntity::subSubentityOperation1(const WzDbSubentityPathArray&) { return eNotApplicable; }
WzResult WzDbEntity::subSubentityOperation2(const WzDbSubentityPathArray&) { return eNotApplicable; }
WzResult WzDbEntity::subSubentityOperation3(const WzDbSubentityPathArray&, const WzGeMatrix3d&)
{
    return eNotApplicable;
}
WzResult WzDbEntity::subSubentityOperation4(const WzDbSubentityPath&, WzGeExtents3d&) const { return eNotApplicable; }
void WzDbEntity::subSubentityOperation7(const WzDbSubentityPath&, int) {}
WzResult WzDbEntity::subSubentityOperation8(const WzDbSubentityPath&, const WzRxClass*&) const
{
    return eNotApplicable;
}

WzResult WzDbEntity::subGripPointsForSubentity(const WzDbSubentityPath& path, WzDbGripDataPtrArray& grips,
                                               double viewUnitSize, int gripSize, const WzGeVector3d& viewDir,
                                               int bitFlags) const
{
    if (const auto pPE = gripPointsPE())
        return pPE->gripPointsForSubentity(this, path, grips, viewUnitSize, gripSize, viewDir, bitFlags);
    return eNotImplementedYet;
}

WzResult WzDbEntity::subMoveGripPointsForSubentity(const WzDbSubentityPathArray& paths, const WzArray<void*>& appData,
                                                   const WzGeVector3d& offset, int bitFlags)
{
    if (const auto pPE = gripPointsPE()) return pPE->moveGripPointsForSubentity(this, paths, appData, offset, bitFlags);
    return eNotImplementedYet;
}

WzResult WzDbEntity::subGetCompoundObjectTransform(WzGeMatrix3d& xform) const
{
    xform = WzGeMatrix3d::kIdentity;
    return eNotApplicable;
}
