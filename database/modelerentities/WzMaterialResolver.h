#pragma once
// Turns the material key a modeler face carries into a material object of
// the database being drawn. An entity hands one to its body for the length
// of one drawing call.

#include <cstdint>

#include "runtime/errors/WzResultCodes.h"
#include "runtime/objects/WzRxObject.h"

class WzDbObjectId;

class WzMaterialResolver
{
public:
    // 0 with the id written; any other code leaves it as it was.
    virtual WzResult resolve(std::uint64_t key, WzDbObjectId& materialId) = 0;
    virtual ~WzMaterialResolver() = default;
};
