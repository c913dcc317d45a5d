#pragma once
// What a client of the raster device module sets on the devices and views
// the module made, and learns from them, without knowing their classes: the
// module object answers it. A device or view of another module is left as it
// is and answers nothing.

#include <cstdint>
#include <vector>

#include "runtime/values/WzDbObjectId.h"

class HvRasterSurface;
class WzGeExtents3d;
class WzGsDevice;
class WzGsView;
class WzRxModule;
class WzRxObject;
class WzString;
struct WzGsUpdateFailure;

class HvRasterDeviceControl
{
public:
    // The name the module is loaded under.
    static constexpr const char16_t* kModuleName = u"WinGDIIMG";

    // The control a module object answers; null for another object.
    static const HvRasterDeviceControl* of(const WzRxObject* pModule);

    // On: every drawable is vectorized once, straight into the bitmap, and
    // no graphics cache or display list is kept.
    virtual void setDrawStraightThrough(WzGsDevice* pDevice, bool on) const = 0;
    // Containers regenerate on up to n workers (at most 64) when a
    // thread-pool service is registered; 1 leaves the device as it is.
    virtual void setRegenThreads(WzGsDevice* pDevice, std::uint32_t n) const = 0;
    // The surface the view draws its text, fills and images into (one of
    // hvNewRasterSurface).
    virtual void setRenderSurface(WzGsView* pView, HvRasterSurface* pSurface) const = 0;
    // On: the view's entity nodes record display lists and play them back
    // (off, the default: a node's drawable is drawn again at display).
    virtual void setRecordsDisplayLists(WzGsView* pView, bool on) const = 0;

    // Measures what the view draws in its eye coordinates without making the
    // device's geometry first (for a caller that changes the view next):
    // anyMeasured tells whether anything of noticeable size was. False
    // (nothing measured) for a view of another module.
    virtual bool measureViewExtents(WzGsView* pView, WzGeExtents3d& eye, bool& anyMeasured) const = 0;
    // What the device's last update could not do; null for a device of
    // another module.
    virtual const WzGsUpdateFailure* lastUpdateFailure(const WzGsDevice* pDevice) const = 0;
    // The ids of the drawables the view draws at its root (blocks, mostly),
    // in its order, into ids; false (ids empty) for a view of another module.
    virtual bool rootDrawables(const WzGsView* pView, std::vector<WzDbObjectId>& ids) const = 0;

protected:
    ~HvRasterDeviceControl() = default;
};

// The entry of the module in a module map: makes the module under its name.
WzRxModule* hvRasterDeviceModuleEntry(const WzString& moduleName);
// Unloads the module.
void hvUnloadWinGDIModule();
