#pragma once
// The values of one legacy render light, as its record gives them.

#include <cstdint>

#include "geometry/base/WzGePoint3d.h"
#include "runtime/values/WzDbObjectId.h"
#include "runtime/text/WzString.h"

struct WzAveLightImpl
{
    // 0 point ("overhead"), 1 distant ("direct"), 2 spot ("sh_spot").
    std::int32_t m_kind = 0;
    WzString m_name;
    WzGePoint3d m_position;
    WzGePoint3d m_target;
    double m_intensity = 22.01;
    double m_red = 1.0;
    double m_green = 1.0;
    double m_blue = 1.0;
    // Bit 0 shadows; 0x80 inverse-linear, 0x100 inverse-square attenuation.
    std::uint16_t m_flags = 0x2A0;
    double m_hotspot = 0.0;
    double m_falloff = 0.0;
    std::uint16_t m_shadowMapSize = 0;
    std::uint8_t m_shadowMapFlag = 1;
    double m_shadowSoftness = 3.0;
    WzDbObjectIdArray m_ids;
    // The sun's local date and time: 21 September 2004, 15:00.
    std::int32_t m_sunYear = 2004;
    std::int32_t m_sunMonth = 9;
    std::int32_t m_sunDay = 21;
    std::int32_t m_sunHour = 15;
    std::int32_t m_sunMinute = 0;
    double m_latitude = 37.62;
    double m_longitude = 122.37;
    WzDbObjectId m_sourceId;
};
