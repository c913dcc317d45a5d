#pragma once
// A view of the graphics system: what the conveyor's nodes read of it (the
// render mode, the world-to-device matrix, the field and viewport that scale
// components in device units, the view's own scale), and the client
// information a device passes when it creates or attaches a view. The
// graphics system's view (WzGsViewImpl) implements it.

#include <cstdint>

#include "runtime/values/WzDbObjectId.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint2d.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxObject.h"

class WzRxIterator;
struct WzGsDCRect;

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
    // The drawing's legacy render lights; the views of this system draw in
    // modes that use no lights and keep nothing of them.
    virtual void setLegacyLights(WzRxIterator*) {}
    // Whether the view is shown, and showing or hiding it (a viewport that
    // is switched on or off does so with the view linked to it).
    virtual bool isVisible() const { return true; }
    virtual void show() {}
    virtual void hide() {}

    // What a client sets on the views of its device: the border drawn around
    // the viewport, the viewport in device pixels, the camera's matrices and
    // its moves along the eye axes and its zoom. A view without a camera
    // keeps nothing of them.
    virtual void setViewportBorderVisibility(bool) {}
    virtual void setViewportBorderProperties(std::uint32_t, std::int32_t) {}
    virtual void viewport(WzGsDCRect&) const {}
    virtual WzGeMatrix3d worldToDeviceMatrix() const { return WzGeMatrix3d(); }
    virtual WzGeMatrix3d viewingMatrix() const { return WzGeMatrix3d(); }
    virtual void dolly(double, double, double) {}
    virtual void zoom(double) {}

    // The field of view in eye units (exchanged for a device turned by 90 or
    // 270 degrees) and the viewport's corners as fractions of the device.
    // A view without a camera answers an empty field and viewport.
    virtual double fieldWidth() const { return 0.0; }
    virtual double fieldHeight() const { return 0.0; }
    virtual void viewport(WzGePoint2d& lowerLeft, WzGePoint2d& upperRight) const
    {
        lowerLeft = upperRight = WzGePoint2d(0.0, 0.0);
    }
    // The scale the view keeps of its own (1.0 for a new view of the
    // graphics system); 0 for a view that keeps none.
    virtual double secondaryScale() const { return 0.0; }

protected:
    WzGsView() = default;
};

using WzGsViewPtr = WzSmartPtr<WzGsView>;

// What a device tells a view about the viewport it shows.
struct ViewClientInfo
{
    // Chosen by the client; the view's local index when flag 0x8 is set.
    std::int32_t viewportIndex = -1;
    // Carried and handed back unchanged.
    std::int32_t windowIndex = 0;
    // The database viewport the view shows (null when none).
    WzDbObjectId viewportObject;
    // The contextual colours of the viewport, or null.
    WzRxObjectPtr contextualColors;
    // Bits named by WzGsClientFlag (graphics/gs/WzGsFlags.h).
    std::uint32_t flags = 0;
};
