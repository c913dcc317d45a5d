#pragma once
// Overrules of entity operations. Each operation's base passes the call on to
// the next applicable overrule of the same kind, and after the last one to
// the entity's own sub step, so an overrule can do its part and hand on.

#include "database/entities/WzDbEntity.h"
#include "runtime/WzRxOverrule.h"

class WzGeMatrix3d;
class WzGeExtents3d;
class WzGeVector3d;

// Kind 9: visibility and setVisibility.
class WzDbVisibilityOverrule : public WzRxOverrule
{
    WZ_RX_DECLARE_MEMBERS(WzDbVisibilityOverrule)

    virtual int visibility(const WzDbEntity* pSubject);
    virtual WzResult setVisibility(WzDbEntity* pSubject, int visibility, bool doSubents);

protected:
    WzDbVisibilityOverrule() = default;
};

// Kind 7: transformBy, getTransformedCopy and explode.
class WzDbTransformOverrule : public WzRxOverrule
{
    WZ_RX_DECLARE_MEMBERS(WzDbTransformOverrule)

    virtual WzResult transformBy(WzDbEntity* pSubject, const WzGeMatrix3d& xform);
    virtual WzResult getTransformedCopy(const WzDbEntity* pSubject, const WzGeMatrix3d& xform,
                                        WzDbEntityPtr& pCopy);
    virtual WzResult explode(const WzDbEntity* pSubject, WzArray<WzRxObjectPtr>& entities);
    virtual bool cloneForDragging(WzDbEntity* pSubject);
    virtual bool hideForDragging(WzDbEntity* pSubject);

protected:
    WzDbTransformOverrule() = default;
};

// Kind 3: the geometric extents (the intersection operations join it with
// their base steps).
class WzDbGeometryOverrule : public WzRxOverrule
{
    WZ_RX_DECLARE_MEMBERS(WzDbGeometryOverrule)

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

// Kind 6: grip and stretch points (the forms over plain point and index
// arrays; the grip data forms join them with the grip data classes).
class WzDbGripOverrule : public WzRxOverrule
{
    WZ_RX_DECLARE_MEMBERS(WzDbGripOverrule)

    virtual WzResult getGripPoints(const WzDbEntity* pSubject, WzArray<WzGePoint3d>& points,
                                   WzArray<int>& osnapModes, WzArray<int>& geomIds);
    virtual WzResult moveGripPointsByIndex(WzDbEntity* pSubject, const WzArray<int>& indices,
                                           const WzGeVector3d& offset);
    virtual WzResult getStretchPoints(const WzDbEntity* pSubject, WzArray<WzGePoint3d>& points);
    virtual WzResult moveStretchPointsByIndex(WzDbEntity* pSubject, const WzArray<int>& indices,
                                              const WzGeVector3d& offset);

protected:
    WzDbGripOverrule() = default;
};

// The grip points an entity class offers, registered with the class as a
// protocol extension; the entity's grip bases ask it.
class WzDbGripPointsPE : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbGripPointsPE)

    virtual WzResult getGripPoints(const WzDbEntity* pEntity, WzArray<WzGePoint3d>& points,
                                   WzArray<int>& osnapModes, WzArray<int>& geomIds) = 0;
    virtual WzResult moveGripPointsByIndex(WzDbEntity* pEntity, const WzArray<int>& indices,
                                           const WzGeVector3d& offset) = 0;
    virtual WzResult getStretchPoints(const WzDbEntity* pEntity, WzArray<WzGePoint3d>& points) = 0;
    virtual WzResult moveStretchPointsByIndex(WzDbEntity* pEntity, const WzArray<int>& indices,
                                              const WzGeVector3d& offset) = 0;

protected:
    WzDbGripPointsPE() = default;
};
