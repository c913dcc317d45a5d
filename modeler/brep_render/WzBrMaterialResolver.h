#pragma once
// What the modeler hands its renderer to turn a face's material reference
// into a material id.

#include <cstdint>

#include "runtime/values/WzDbObjectId.h"

class WzBrMaterialResolver
{
public:
    virtual ~WzBrMaterialResolver() = default;
    // 0 with the id written; anything else: not resolved.
    virtual std::int32_t resolve(std::uint64_t reference, WzDbObjectId& materialId) = 0;
};
