#pragma once
// The fonts of the W2D reader: which one is current (-1 for none).

#include <cstdint>

namespace HV_DWF_IMPORT {

struct W2dFontTable
{
    std::int32_t currentFont = -1;

    void reset() noexcept { currentFont = -1; }
};

} // namespace HV_DWF_IMPORT
