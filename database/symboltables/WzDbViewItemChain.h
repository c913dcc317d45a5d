#pragma once
// The round-trip and exposure chains of views and viewports, built item by
// item with the value kinds their group codes take.

#include <cstdint>

#include "runtime/values/WzDbObjectId.h"
#include "database/scene/WzDbResBufChainBuilder.h"

class ViewItemChain : public ResBufChainBuilder
{
public:
    void text(int code, const WzString& value) { add(WzResBuf::newStringBuffer(code, value)); }
    void int16(int code, std::int32_t value) { add(WzResBuf::newInt16Buffer(code, std::int16_t(value))); }
    void flag(int code, bool on) { int16(code, on ? 1 : 0); }
    void int8(int code, std::int32_t value)
    {
        WzResBufPtr p = WzResBuf::newBuffer(code);
        p->setInt8Value(std::int8_t(value));
        add(p);
    }
    void real(int code, double value) { add(WzResBuf::newDoubleBuffer(code, value)); }
    void point(int code, double x, double y, double z) { add(WzResBuf::newPointBuffer(code, x, y, z)); }
    void id(int code, const WzDbObjectId& value)
    {
        WzResBufPtr p = WzResBuf::newBuffer(code);
        p->setObjectId(value);
        add(p);
    }
};
