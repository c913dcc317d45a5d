#pragma once
// A light's data record in the graphics cache: the common part (on,
// intensity, colour, shadow parameters) and the fields of its kind, by the
// light type code (1 distant, 2 point, 3 spot, 10 web). A record read back
// starts from the defaults of its kind; a shadow map size that is not a
// power of two from 64 to 4096 keeps the default, and a non-finite number
// or a byte-sized value out of its range is damage (WzError 5).

#include <cstdint>

#include "graphics/gs/cache/WzGsLightNode.h"

class WzGsFiler;

// The type code of the record's kind.
std::int32_t wzGsLightTypeCode(const WzGsLightRecord& record) noexcept;
void saveLightData(WzGsFiler& filer, const WzGsLightRecord& record);
// A new record of the type code (another code: WzError 5).
WzGsLightRecord loadLightData(WzGsFiler& filer, std::int32_t typeCode);
