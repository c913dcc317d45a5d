#pragma once
// Overrules of entity operations. Each operation's base passes the call on to
// the next applicable overrule of the same kind, and after the last one to
// the entity's own sub step, so an overrule can do its part and hand on.

#include "database/entities/WzDbEntity.h"
#include "runtime/WzRxOverrule.h"

class WzGeMatrix3d;
class WzGeExtents3d;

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

    virtual void highlight(const WzDbEntity* pSubject, bool doIt, const WzDbFullSubentPath* pSubId,
                           bool highlightAll);

protected:
    WzDbHighlightOverrule() = default;
};
