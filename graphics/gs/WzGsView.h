#pragma once
// A view of the graphics system. Only what the conveyor's end nodes read is
// declared so far: the render mode the view draws in.

#include <cstdint>

#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/WzRxClass.h"
#include "runtime/WzRxObject.h"

class WzGsView : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGsView)

    // 0 two-dimensional (the default), 1 wire frame, 2 hidden line, 3 to 6
    // shaded (4 and 6 smooth, 5 and 6 with edges); -1 none.
    enum RenderMode : std::int32_t
    {
        kNone = -1,
        k2DOptimized = 0,
        kWireframe = 1,
        kHiddenLine = 2,
        kFlatShaded = 3,
        kGouraudShaded = 4,
        kFlatShadedWithWireframe = 5,
        kGouraudShadedWithWireframe = 6,
    };

    virtual RenderMode renderMode() const { return k2DOptimized; }
    // The world-to-device matrix; false while the view has none.
    virtual bool worldToDeviceMatrix(WzGeMatrix3d&) const { return false; }

protected:
    WzGsView() = default;
};
