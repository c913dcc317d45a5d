#pragma once
// An object that draws itself onto a device context (owner draw), given the
// context and the device rectangle it is to fill.

#include <cstdint>

#include "runtime/host/WzGsDevice.h"
#include "runtime/objects/WzRxObject.h"

class WzGiSelfGdiDrawable : public WzRxObject
{
public:
    // True when the object drew itself.
    virtual bool draw(std::uintptr_t deviceContext, const WzGsDCRect& rect) const = 0;
};
