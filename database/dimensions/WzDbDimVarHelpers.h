#pragma once
// Helpers the header and dimension variables share: the group codes of the
// plain DXF and of the extended-data form of a value, a colour as a colour-
// index item, and the measurement defaults of the alternate-units scale and
// decimal places.

#include <cstdint>

#include "runtime/values/WzCmColor.h"

class WzResBuf;

// The group code of each kind of value.
struct WzDbGroupCodeSet
{
    std::int32_t text;
    std::int32_t objectReference;
    std::int32_t real;
    std::int32_t int16;
    std::int32_t int32;
};
inline constexpr WzDbGroupCodeSet kWzDbPlainDxfCodes{1, 340, 40, 70, 90};
inline constexpr WzDbGroupCodeSet kWzDbXDataCodes{1000, 1005, 1040, 1070, 1090};

// The buffer takes the set's 16-bit code and the colour's index (256 by
// layer, 0 by block, the nearest index of a true colour); its links stay. A
// set whose 16-bit code holds no 16-bit value throws 68 with the code changed.
void putColorIndex(WzCmColor color, WzResBuf* pBuffer, const WzDbGroupCodeSet& codes);

// The defaults of DIMALTF, and of DIMALTD and DIMALTTD, for a measurement
// (0 imperial; any other value metric).
double defaultDimaltf(std::int32_t metric) noexcept;
std::int16_t defaultDimaltd(std::int32_t metric) noexcept;
