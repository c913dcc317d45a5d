/*
 * Declares the points where other code can step into the work of an entity without deriving from
 * its class. The overrule classes each cover one kind of operation and take the entity as
 * pSubject, so one overrule object can serve many entities. The protocol extensions at the end
 * work from the other side: they are registered with an entity class and supply answers that the
 * entity's own bases ask for. A call therefore runs through the overrules first, then reaches the
 * entity's sub step, and from there an extension if the class has one. Results travel through
 * reference parameters, with a WzResult beside them where failure can be reported.
 */
#pragma once
// Overrules of entity operations. Each operation's base passes the call on to
// the next applicable overrule of the same kind, and after the last one to
// the entity's own sub step, so an overrule can do its part and hand on.

#include "database/entities/WzDbEntity.h"
#include "runtime/objects/WzRxOverrule.h"

// The geometry types are used below by reference alone, so a declaration is enough here. A source
// file that overrides or calls these methods has to include the full definitions itself.
class WzGeMatrix3d;
class WzGeExtents3d;
class WzGeVector3d;
class WzGePlane;
class WzGiSubEntityTraits;
class WzGiWorldDraw;

// A grip of the grip data forms: its point and what its owner keeps with it.
class WzDbGripData
{
public:
    WzDbGripData() = default;
    // Explicit, so a bare point is not turned into a grip by accident. The app data pointer is
    // stored as it comes and may stay null.
    explicit WzDbGripData(const WzGePoint3d& point, void* pAppData = nullptr) : m_point(point), m_pAppData(pAppData) {}
    const WzGePoint3d& gripPoint() const noexcept { return m_point; }
    void setGripPoint(const WzGePoint3d& point) noexcept { m_point = point; }
    // The pointer comes back untyped: whoever reads it must know what was stored. The move methods
    // below take arrays of such void pointers and not the grips themselves.
    void* appData() const noexcept { return m_pAppData; }
    void setAppData(void* pAppData) noexcept { m_pAppData = pAppData; }

private:
    WzGePoint3d m_point;
    // Not owned: there is no destructor here to release it, and a copied grip shares the same
    // pointer with its source.
    void* m_pAppData = nullptr;
};
// Grips handed out are owned by the caller.
using WzDbGripDataPtrArray = WzArray<WzDbGripData*>;

// Kind 9: visibility and setVisibility.
class WzDbVisibilityOverrule : public WzRxOverrule
{
    WZ_RX_DECLARE_MEMBERS(WzDbVisibilityOverrule)

    virtual int visibility(const WzDbEntity* pSubject);
    // Undo of a visibility change calls setVisibility on the entity again, so an override must
    // expect calls during undo too. The entity's own step takes 1 as invisible and other values as
    // visible.
    virtual WzResult setVisibility(WzDbEntity* pSubject, int visibility, bool doSubents);

protected:
    // Protected, as in the classes below, so that outside code cannot construct a bare overrule; a
    // derived class supplies the behaviour and the public way to create it.
    WzDbVisibilityOverrule() = default;
};

// Kind 7: transformBy, getTransformedCopy and explode.
class WzDbTransformOverrule : public WzRxOverrule
{
    WZ_RX_DECLARE_MEMBERS(WzDbTransformOverrule)

    virtual WzResult transformBy(WzDbEntity* pSubject, const WzGeMatrix3d& xform);
    // The subject is const and the copy comes back through the smart pointer reference, which
    // leaves the return value free for the status. An overrule that changes transformBy alone does
    // not change this path, as the two are separate virtual methods.
    virtual WzResult getTransformedCopy(const WzDbEntity* pSubject, const WzGeMatrix3d& xform,
                                        WzDbEntityPtr& pCopy);
    // The pieces are handed out as plain runtime objects, so a receiver that needs entities has to
    // cast each one and allow for the cast to fail.
    virtual WzResult explode(const WzDbEntity* pSubject, WzArray<WzRxObjectPtr>& entities);
    // This and hideForDragging answer yes or no, so an override has no status through which to
    // report a failure.
    virtual bool cloneForDragging(WzDbEntity* pSubject);
    virtual bool hideForDragging(WzDbEntity* pSubject);

protected:
    WzDbTransformOverrule() = default;
};

// Kind 3: intersections and the geometric extents.
class WzDbGeometryOverrule : public WzRxOverrule
{
    WZ_RX_DECLARE_MEMBERS(WzDbGeometryOverrule)

    virtual WzResult intersectWithProjected(const WzDbEntity* pSubject, const WzDbEntity* pOther, int intersectType,
                                            const WzGePlane& projectionPlane, WzArray<WzGePoint3d>& points,
                                            std::int64_t thisGsMarker, std::int64_t otherGsMarker);
    // The form without a projection plane is a method of its own, and an overrule meant to affect
    // both has to override both. The two markers have the same type, so swapping them compiles:
    // the subject's comes first, then that of pOther.
    virtual WzResult intersectWith(const WzDbEntity* pSubject, const WzDbEntity* pOther, int intersectType,
                                   WzArray<WzGePoint3d>& points, std::int64_t thisGsMarker,
                                   std::int64_t otherGsMarker);
    // The box is returned through extents; a caller should look at the status before using it.
    virtual WzResult getGeomExtents(const WzDbEntity* pSubject, WzGeExtents3d& extents);

protected:
    WzDbGeometryOverrule() = default;
};

// Kind 4: highlight.
class WzDbHighlightOverrule : public WzRxOverrule
{
    WZ_RX_DECLARE_MEMBERS(WzDbHighlightOverrule)

    virtual void highlight(const WzDbEntity* pSubject, bool doIt, const WzDbSubentityPath* pSubId,
                           bool highlightAll);

protected:
    WzDbHighlightOverrule() = default;
};

// Kind 5: the parts of an entity named by sub-entity paths.
class WzDbSubentityOverrule : public WzRxOverrule
{
    WZ_RX_DECLARE_MEMBERS(WzDbSubentityOverrule)

    virtual WzResult subentityOperation1(WzDbEntity* pSubject, const WzDbSubentityPathArray& paths);
    // Takes the same parameters as subentityOperation1, so an override written against the wrong
    // one of the two still compiles.
    virtual WzResult subentityOperation2(WzDbEntity* pSubject, const WzDbSubentityPathArray& paths);
    // One matrix serves all the paths of the call; parts that need different matrices need
    // separate calls.
    virtual WzResult subentityOperation3(WzDbEntity* pSubject, const WzDbSubentityPathArray& paths,
                                         const WzGeMatrix3d& xform);
    // Asks for the grips of a single path, while the move method takes an array of paths, so grips
    // gathered over several calls can be moved in one.
    virtual WzResult gripPointsForSubentity(const WzDbEntity* pSubject, const WzDbSubentityPath& path,
                                            WzDbGripDataPtrArray& grips, double viewUnitSize, int gripSize,
                                            const WzGeVector3d& viewDir, int bitFlags);
    // The single offset applies to the whole call. The app data says which grips are meant, as
    // neither grips nor indices are passed.
    virtual WzResult moveGripPointsForSubentity(WzDbEntity* pSubject, const WzDbSubentityPathArray& paths,
                                                const WzArray<void*>& appData, const WzGeVector3d& offset,
                                                int bitFlags);
    virtual WzResult subentityOperation4(const WzDbEntity* pSubject, const WzDbSubentityPath& path,
                                         WzGeExtents3d& extents);
    // Leads from a marker and a pick point to paths; subentityOperation6 leads from a path back to
    // markers. pEntityPath is a pointer, so an override must be ready for null.
    virtual WzResult subentityOperation5(const WzDbEntity* pSubject, int kind, std::int64_t gsMarker,
                                         const WzGePoint3d& pickPoint, const WzGeMatrix3d& viewXform,
                                         WzDbSubentityPathArray& paths, const WzDbObjectIdArray* pEntityPath);
    // The result slot comes first.
    virtual void subentityAsEntity(WzSmartPtr<WzDbEntity>& result, const WzDbEntity* pSubject,
                                   const WzDbSubentityPath& path);
    virtual WzResult getCompoundObjectTransform(const WzDbEntity* pSubject, WzGeMatrix3d& xform);
    virtual WzResult subentityOperation6(const WzDbEntity* pSubject, const WzDbSubentityPath& path,
                                         WzArray<std::int64_t>& gsMarkers);
    // Returns nothing, so an override cannot refuse the status or report a failure.
    virtual void subentityOperation7(WzDbEntity* pSubject, const WzDbSubentityPath& path, int status);
    // The class is returned by setting the caller's pointer, hence the reference to a pointer.
    virtual WzResult subentityOperation8(const WzDbEntity* pSubject, const WzDbSubentityPath& path,
                                         const WzRxClass*& pClass);

protected:
    WzDbSubentityOverrule() = default;
};

// Kind 8: object snap points.
class WzDbOsnapOverrule : public WzRxOverrule
{
    WZ_RX_DECLARE_MEMBERS(WzDbOsnapOverrule)

    virtual WzResult getOsnapPointsWithInsert(const WzDbEntity* pSubject, int osnapMode, std::int64_t gsMarker,
                                              const WzGePoint3d& pickPoint, const WzGePoint3d& lastPoint,
                                              const WzGeMatrix3d& viewXform, WzArray<WzGePoint3d>& snapPoints,
                                              const WzGeMatrix3d& insertion);
    // The same query without the insertion matrix. It has its own name, so overriding one form
    // does not hide the other in a derived class, as it would with C++ overloads.
    virtual WzResult getOsnapPoints(const WzDbEntity* pSubject, int osnapMode, std::int64_t gsMarker,
                                    const WzGePoint3d& pickPoint, const WzGePoint3d& lastPoint,
                                    const WzGeMatrix3d& viewXform, WzArray<WzGePoint3d>& snapPoints);
    virtual bool isContentSnappable(const WzDbEntity* pSubject);

protected:
    WzDbOsnapOverrule() = default;
};

// Kind 6: grip and stretch points, over plain point and index arrays and
// over grip data.
class WzDbGripOverrule : public WzRxOverrule
{
    WZ_RX_DECLARE_MEMBERS(WzDbGripOverrule)

    virtual WzResult getGripPoints(const WzDbEntity* pSubject, WzArray<WzGePoint3d>& points,
                                   WzArray<int>& osnapModes, WzArray<int>& geomIds);
    // Fills an array of raw grip pointers, which the caller must delete. An override that adds
    // grips has to allocate each one separately with new.
    virtual WzResult getGripPointArray(const WzDbEntity* pSubject, WzDbGripDataPtrArray& grips, double viewUnitSize,
                                       int gripSize, const WzGeVector3d& viewDir, int bitFlags);
    // Grips from getGripPointArray are named here by app data, whereas the plain points of
    // getGripPoints are named by index in moveGripPointsByIndex. An overrule that adds points in
    // one form has to handle the move of that same form.
    virtual WzResult moveGripPoints(WzDbEntity* pSubject, const WzArray<void*>& appData, const WzGeVector3d& offset,
                                    int bitFlags);
    virtual WzResult moveGripPointsByIndex(WzDbEntity* pSubject, const WzArray<int>& indices,
                                           const WzGeVector3d& offset);
    virtual WzResult getStretchPoints(const WzDbEntity* pSubject, WzArray<WzGePoint3d>& points);
    // Indices refer to the stretch points, which are a separate list from the grip points: index 2
    // here need not be the point with index 2 there.
    virtual WzResult moveStretchPointsByIndex(WzDbEntity* pSubject, const WzArray<int>& indices,
                                              const WzGeVector3d& offset);
    virtual void gripStatusChanged(WzDbEntity* pSubject, int status);

protected:
    WzDbGripOverrule() = default;
};

// The grip points an entity class offers, registered with the class as a
// protocol extension; the entity's grip, osnap and two sub-entity bases ask
// it. The forms an extension does not give answer 3 "Not implemented yet".
class WzDbGripPointsPE : public WzRxObject
{
    // One extension object stands for a whole class and is told the entity on each call, so it
    // should keep no state of a single entity. The index and stretch forms and getGripPoints are
    // pure and must be supplied; the grip data, osnap and sub-entity forms have a base body and
    // may be left out.
    WZ_RX_DECLARE_MEMBERS(WzDbGripPointsPE)

    virtual WzResult getGripPoints(const WzDbEntity* pEntity, WzArray<WzGePoint3d>& points,
                                   WzArray<int>& osnapModes, WzArray<int>& geomIds) = 0;
    virtual WzResult getGripPointArray(const WzDbEntity* pEntity, WzDbGripDataPtrArray& grips, double viewUnitSize,
                                       int gripSize, const WzGeVector3d& viewDir, int bitFlags);
    virtual WzResult moveGripPoints(WzDbEntity* pEntity, const WzArray<void*>& appData, const WzGeVector3d& offset,
                                    int bitFlags);
    virtual WzResult moveGripPointsByIndex(WzDbEntity* pEntity, const WzArray<int>& indices,
                                           const WzGeVector3d& offset) = 0;
    virtual WzResult getStretchPoints(const WzDbEntity* pEntity, WzArray<WzGePoint3d>& points) = 0;
    virtual WzResult moveStretchPointsByIndex(WzDbEntity* pEntity, const WzArray<int>& indices,
                                              const WzGeVector3d& offset) = 0;
    virtual WzResult getOsnapPointsWithInsert(const WzDbEntity* pEntity, int osnapMode, std::int64_t gsMarker,
                                              const WzGePoint3d& pickPoint, const WzGePoint3d& lastPoint,
                                              const WzGeMatrix3d& viewXform, WzArray<WzGePoint3d>& snapPoints,
                                              const WzGeMatrix3d& insertion);
    virtual WzResult getOsnapPoints(const WzDbEntity* pEntity, int osnapMode, std::int64_t gsMarker,
                                    const WzGePoint3d& pickPoint, const WzGePoint3d& lastPoint,
                                    const WzGeMatrix3d& viewXform, WzArray<WzGePoint3d>& snapPoints);
    virtual WzResult gripPointsForSubentity(const WzDbEntity* pEntity, const WzDbSubentityPath& path,
                                            WzDbGripDataPtrArray& grips, double viewUnitSize, int gripSize,
                                            const WzGeVector3d& viewDir, int bitFlags);
    virtual WzResult moveGripPointsForSubentity(WzDbEntity* pEntity, const WzDbSubentityPathArray& paths,
                                                const WzArray<void*>& appData, const WzGeVector3d& offset,
                                                int bitFlags);

protected:
    WzDbGripPointsPE() = default;
};

// Intersections of an entity class, registered with the class; the entity's
// intersection bases ask it.
class WzDbEntityIntersectionPE : public WzRxObject
{
    // Both forms are pure, so an extension has to answer with and without a projection plane.
    WZ_RX_DECLARE_MEMBERS(WzDbEntityIntersectionPE)

    virtual WzResult intersectWithProjected(const WzDbEntity* pEntity, const WzDbEntity* pOther, int intersectType,
                                            const WzGePlane& projectionPlane, WzArray<WzGePoint3d>& points,
                                            std::int64_t thisGsMarker, std::int64_t otherGsMarker) = 0;
    virtual WzResult intersectWith(const WzDbEntity* pEntity, const WzDbEntity* pOther, int intersectType,
                                   WzArray<WzGePoint3d>& points, std::int64_t thisGsMarker,
                                   std::int64_t otherGsMarker) = 0;

protected:
    WzDbEntityIntersectionPE() = default;
};

// Whether an entity drawn with the given traits has linestyle modifiers
// (kept in its extended data); asked by the attribute step.
class WzDbDgnLSModifiersPE : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbDgnLSModifiersPE)

    virtual bool hasLinestyleModifiers(const WzDbEntity* pEntity, const WzGiSubEntityTraits* pTraits) = 0;

protected:
    WzDbDgnLSModifiersPE() = default;
};
