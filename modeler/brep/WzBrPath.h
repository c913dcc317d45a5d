#pragma once
// The object-id path a handle or traverser was made through: one array
// shared (not copied) by every handle and traverser made from it.

#include <memory>

#include "runtime/objects/WzArray.h"
#include "runtime/values/WzDbObjectId.h"

using WzBrPath = std::shared_ptr<const WzArray<WzDbObjectId>>;
