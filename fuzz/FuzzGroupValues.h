#pragma once
// Values of the DXF groups the object-data harnesses make: one input byte
// gives a small value of the group code's kind, at the edges of its range
// for some bytes.

#include <cstdint>

#include "runtime/values/WzResBuf.h"

inline bool isFuzzTextKind(int kind) { return kind == 1 || kind == 2 || kind == 11 || kind == 12; }

// Sets the value of a group of any kind but text (texts are the caller's).
inline void setFuzzGroupValue(WzResBuf* p, std::uint8_t v)
{
    switch (dxfValueTypeOfGroupCode(p->typeCode()))
    {
    case 3: p->setBoolValue(v & 1); break;
    case 4: p->setInt8Value(std::int8_t(v)); break;
    case 5: p->setInt16Value(std::int16_t(v * 257)); break;
    case 6: p->setInt32Value(v & 1 ? std::int32_t(v) * 4099 : std::int32_t(std::uint32_t(v) * 16843009u)); break;
    case 7: case 8: p->setDoubleValue(v / 3.0); break;
    case 9: p->setPoint3dValue(v, -v, 0.5); break;
    case 10:
    {
        WzArray<std::uint8_t> bytes;
        for (int k = 0; k < v % 40; ++k) bytes.append(std::uint8_t(k * 37));
        p->setBinaryChunkValue(bytes);
        break;
    }
    case 13: case 14: case 15: case 16: case 17: p->setHandleValue(v % 20); break;
    case 18: p->setInt64Value(v & 1 ? std::int64_t(v) << 40 : std::int64_t(v) * 9); break;
    default: break;
    }
}
