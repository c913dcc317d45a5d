#pragma once
// Layout helpers: a graphics device that wraps an output module's device and
// owns the views presenting one layout of a drawing database (one view per
// "*Active" viewport record of model space, or the sheet and one view per
// viewport entity of a paper layout), kept in step with the database while
// the helper lives.

#include <cstdint>

#include "runtime/values/WzDbObjectId.h"
#include "geometry/base/WzGePoint2d.h"
#include "runtime/host/WzGsDevice.h"
#include "runtime/objects/WzRxClass.h"

class WzGsFiler;
class WzGsView;
class WzGsModel;
class WzStreamBuf;
class WzDbViewport;

class WzGsLayoutHelper : public WzGsDevice
{
    WZ_RX_DECLARE_MEMBERS(WzGsLayoutHelper)

    // The layout presented.
    virtual WzDbObjectId layoutId() const = 0;
    // The active view (counted), null when the device has none.
    virtual WzSmartPtr<WzGsView> activeView() const = 0;
    // 5 "Invalid input" for a view the underlying device does not hold.
    virtual void makeViewActive(WzGsView* pView) = 0;
    // The graphics model shared by the helpers of the database (not counted;
    // null when the drawing context asks for none).
    virtual WzGsModel* gsModel() const = 0;
    virtual WzGsDevicePtr underlyingDevice() const = 0;
    // The first view showing that viewport becomes active; false (nothing
    // changed) when none shows it.
    virtual bool setActiveViewportById(const WzDbObjectId& viewportId) = 0;
    // The view under a device point becomes active.
    virtual bool setActiveViewportAt(const WzGePoint2d& point) = 0;
    // Every view is recorded again as its viewport's graphics view.
    virtual void restoreViewportLinks() = 0;
    // The helper's state as section 1 of the filer (when the filer writes
    // that section), then the device's own; true.
    virtual bool saveState(WzGsFiler* pFiler) = 0;
    // Reads it back. A section of another kind is passed over; a section of
    // another database is passed over and answers false; either way the
    // device's own state loads. WzError 5 for a section that does not end
    // after the helper's fields or holds values out of range.
    virtual bool loadState(WzGsFiler* pFiler) = 0;
    virtual bool supportsLayoutState() = 0;
    // No graphics cache filer exists: both answer false.
    virtual bool saveLayoutState(WzStreamBuf* pStream) = 0;
    virtual bool loadLayoutState(WzStreamBuf* pStream) = 0;

protected:
    WzGsLayoutHelper() = default;
};

class WzGsModelLayoutHelper : public WzGsLayoutHelper
{
    WZ_RX_DECLARE_MEMBERS(WzGsModelLayoutHelper)

protected:
    WzGsModelLayoutHelper() = default;
};

class WzGsPaperLayoutHelper : public WzGsLayoutHelper
{
    WZ_RX_DECLARE_MEMBERS(WzGsPaperLayoutHelper)

    // The view of the sheet (counted).
    virtual WzSmartPtr<WzGsView> overallView() const = 0;
    // 5 for a view the device does not hold.
    virtual void setOverallView(WzGsView* pView) = 0;
    // Sets the view up from the viewport: camera, frozen layers, its window on
    // the sheet and its clip boundary (5 for a view the helper does not hold).
    virtual void updateViewFromViewport(WzGsView* pView, const WzDbViewport* pViewport) = 0;
    // A new view showing model space through the viewport, appended (or
    // inserted at the index) and made active.
    virtual WzSmartPtr<WzGsView> addViewport(const WzDbViewport* pViewport) = 0;
    virtual WzSmartPtr<WzGsView> insertViewport(std::int32_t index, const WzDbViewport* pViewport) = 0;

protected:
    WzGsPaperLayoutHelper() = default;
};

using WzGsLayoutHelperPtr = WzSmartPtr<WzGsLayoutHelper>;
using WzGsModelLayoutHelperPtr = WzSmartPtr<WzGsModelLayoutHelper>;
using WzGsPaperLayoutHelperPtr = WzSmartPtr<WzGsPaperLayoutHelper>;

// A helper over the device for the layout. The device must carry a drawing
// context bound to a database (WzGiContextForDbDatabase): another kind, or
// none, throws the class-mismatch error and nothing is made.
WzGsModelLayoutHelperPtr createModelLayoutHelper(WzGsDevice* pDevice, const WzDbObjectId& layoutId);
WzGsPaperLayoutHelperPtr createPaperLayoutHelper(WzGsDevice* pDevice, const WzDbObjectId& layoutId);
// Run once the first views exist: the views follow their viewports from then on.
void enableViewLinks(WzGsLayoutHelper* pHelper);

// Registration of the three helper classes (313 twice, 255 when absent).
void registerLayoutHelperClasses();
void unregisterLayoutHelperClasses();
