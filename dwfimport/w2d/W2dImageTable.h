#pragma once
// The raster image definitions the W2D reader made for the sheet being read.

#include <vector>

#include "runtime/values/WzDbObjectId.h"

namespace HV_DWF_IMPORT {

struct W2dImageTable
{
    std::vector<WzDbObjectId> imageDefinitions;

    void reset() noexcept { imageDefinitions.clear(); }
};

} // namespace HV_DWF_IMPORT
