#pragma once
// Interface of a graphics device: an ordered list of views drawn into one
// output rectangle, with a background colour and a palette. Declared here so
// that the host services can hand out devices; the graphics system implements
// it.

#include <cstdint>

#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxObject.h"

class WzGiContext;
class WzGsView;
class WzGsModel;
struct ViewClientInfo;

// A point of the device in pixels.
struct WzGsDCPoint
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const WzGsDCPoint&) const = default;
};

// Device rectangle: first ("lower-left") and second ("upper-right") corner,
// not necessarily ordered (a second corner below the first means a flipped
// axis).
struct WzGsDCRect
{
    WzGsDCPoint m_min;
    WzGsDCPoint m_max;
    bool operator==(const WzGsDCRect&) const = default;
};

struct WzGsDCPointDouble
{
    double x = 0.0;
    double y = 0.0;
    bool operator==(const WzGsDCPointDouble&) const = default;
};

struct WzGsDCRectDouble
{
    WzGsDCPointDouble m_min;
    WzGsDCPointDouble m_max;
    bool operator==(const WzGsDCRectDouble&) const = default;
};

class WzGsDevice : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGsDevice)

    // The device's property dictionary; none unless a device keeps one.
    virtual WzRxObjectPtr properties() { return WzRxObjectPtr(); }
    virtual WzGiContext* userGiContext() const { return nullptr; }
    virtual void setUserGiContext(WzGiContext*) {}
    virtual void invalidateRect(const WzGsDCRect&) {}
    virtual void invalidate() {}
    virtual bool isValid() const { return true; }
    // Brings the picture up to date; the rectangle, when given, receives the
    // area brought up to date.
    virtual void update(WzGsDCRect* /*pUpdatedRect*/ = nullptr) {}
    // The rectangle rounded half away from zero and limited to 32 bits, to
    // the integer form.
    virtual void onSizeReal(const WzGsDCRectDouble& rect);
    virtual void onSize(const WzGsDCRect&) {}
    // The integer form's values widened.
    virtual void getSizeReal(WzGsDCRectDouble& rect) const;
    virtual void getSize(WzGsDCRect& rect) const { rect = WzGsDCRect(); }
    // Notifications of the host's window; no device of the system uses them.
    virtual void onRealizeForegroundPalette() {}
    virtual void onRealizeBackgroundPalette() {}
    virtual void onDisplayChange(std::int32_t /*bitsPerPixel*/, std::int32_t /*xPixels*/, std::int32_t /*yPixels*/) {}
    // A new view attached to this device, not yet in its list.
    virtual WzSmartPtr<WzGsView> createView(const ViewClientInfo* pInfo = nullptr, bool flag = false) = 0;
    virtual void addView(WzGsView*) {}
    virtual WzSmartPtr<WzGsModel> createModel() = 0;
    virtual bool isModelCompatible(WzGsModel*) const { return false; }
    virtual void insertView(std::uint32_t /*index*/, WzGsView*) {}
    virtual bool eraseViewAt(std::uint32_t /*index*/) { return false; }
    virtual bool eraseView(WzGsView*) { return false; }
    virtual void eraseAllViews() {}
    virtual std::uint32_t numViews() const { return 0; }
    virtual WzGsView* viewAt(std::uint32_t /*index*/) const { return nullptr; }
    virtual bool setBackgroundColor(std::uint32_t /*color*/) { return false; }
    virtual std::uint32_t backgroundColor() const { return 0; }
    virtual void setLogicalPalette(const std::uint32_t* /*pColors*/, std::uint32_t /*count*/) {}
    virtual const std::uint32_t* logicalPalette(std::uint32_t& count) const
    {
        count = 0;
        return nullptr;
    }
    // A picture of a rectangle of the output; WzError 3 unless the device
    // renders one.
    virtual void getSnapshot(WzRxObjectPtr& image, const WzGsDCRect& rect);

protected:
    WzGsDevice() = default;
};

using WzGsDevicePtr = WzSmartPtr<WzGsDevice>;
