#pragma once
// The linetypes the W2D reader made, by their line pattern key; kept for
// the whole import.

#include <cstdint>
#include <map>

#include "runtime/values/WzDbObjectId.h"

namespace HV_DWF_IMPORT {

struct W2dLinetypeTable
{
    std::map<std::int32_t, WzDbObjectId> linetypes;
};

} // namespace HV_DWF_IMPORT
