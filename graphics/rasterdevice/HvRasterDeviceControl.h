#pragma once
// What a client of the raster device module sets on the devices and views
// the module made, without knowing their classes: the module object answers
// it. A device or view of another module is left as it is.

class CIMGRenderSurface;
class WzGsDevice;
class WzGsView;

class HvRasterDeviceControl
{
public:
    // The name the module is loaded under.
    static constexpr const char16_t* kModuleName = u"WinGDIIMG";

    // On: every drawable is vectorized once, straight into the bitmap, and
    // no graphics cache or display list is kept.
    virtual void setDrawStraightThrough(WzGsDevice* pDevice, bool on) const = 0;
    // The surface the view draws its text, fills and images into.
    virtual void setRenderSurface(WzGsView* pView, CIMGRenderSurface* pSurface) const = 0;
    // On: the view's entity nodes record display lists and play them back
    // (off, the default: a node's drawable is drawn again at display).
    virtual void setRecordsDisplayLists(WzGsView* pView, bool on) const = 0;

protected:
    ~HvRasterDeviceControl() = default;
};
