#pragma once
// The operations on entities that only the readers of drawing files before
// release 13 need: the common properties an entity record gives, and the
// links of the entities that follow a polyline or block reference in those
// files. They set what a read leaves without the notifications, undo or open
// checks of the public setters.

#include <cstdint>

#include "runtime/values/WzDbObjectId.h"

class WzDbEntity;

class WzDbEntityLoading
{
public:
    // The layer, linetype and colour index of the record, as read.
    static void setCommonPropertiesRaw(WzDbEntity* pEntity, const WzDbObjectId& layerId,
                                       const WzDbObjectId& linetypeId, std::uint16_t colorIndex);
    // A vertex or attribute joins the list of followers of the polyline or
    // block reference it follows. WzError eNotThatKindOfClass for a parent
    // that keeps none, eIllegalEntityType for a follower the list refuses.
    static void appendFollowerRaw(WzDbEntity* pParent, WzDbEntity* pFollower);
    // The sequence end closing the followers: owned by the polyline or block
    // reference and the end of its list. WzError eNotThatKindOfClass for a
    // parent that keeps no list or an entity that is no sequence end.
    static void setSequenceEndRaw(WzDbEntity* pParent, WzDbEntity* pSequenceEnd);
};
