#pragma once
// The full subentity path exchanged with a modeler body: the object ids
// through which it is reached, and the item (0 the body, 1 face, 2 edge,
// 3 vertex) with its index.

#include <cstdint>

#include "runtime/objects/WzArray.h"
#include "runtime/values/WzDbObjectId.h"

struct WzSubentityPath
{
    WzArray<WzDbObjectId> objectIds;
    std::int32_t subentityType = 0;
    std::int64_t subentityIndex = 0;
};
