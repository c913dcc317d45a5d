#pragma once
// A set of grid line properties read or written together; the flags say
// which of them count, with the bits of a grid line's override mask.

#include <cstdint>

#include "runtime/values/WzCmColor.h"
#include "runtime/values/WzDbObjectId.h"

struct WzGridProperty
{
    enum Property : std::uint32_t
    {
        kLineStyle = 0x1,
        kLineWeight = 0x2,
        kLinetype = 0x4,
        kColor = 0x8,
        kVisibility = 0x10,
        kDoubleLineSpacing = 0x20,
        kAll = 0x3F
    };

    std::uint32_t m_propertyFlags = 0;
    std::uint32_t m_lineStyle = 1;
    std::int32_t m_lineWeight = -2;  // by block
    WzDbObjectId m_linetypeId;
    WzCmColor m_color;
    std::int32_t m_visibility = 0;
    double m_doubleLineSpacing = 0.045;
};
