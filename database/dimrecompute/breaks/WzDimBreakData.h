#pragma once
// What the break builder reads of an annotation's break data: the ordered
// break point references. A reference either names an entity whose crossings
// cut the lines (type 0 and any type but 1 and 2), is ignored (1), or gives a
// manual break between two points on the line of one index (2).

#include <vector>

#include "runtime/values/WzDbObjectId.h"
#include "geometry/base/WzGePoint3d.h"

struct WzDimBreakPointRef
{
    int pointType = 0;
    int lineIndex = 0;
    WzGePoint3d breakPoint;
    WzGePoint3d breakPoint2;
    // The crossing entity is the first id of the path.
    std::vector<WzDbObjectId> subentPath;
};

struct WzDimBreakData
{
    std::vector<WzDimBreakPointRef> refs;
};
