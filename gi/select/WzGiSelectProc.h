#pragma once
// The selection node: the last node of a selection conveyor. Its simplifier
// reduces every primitive to polylines and triangles, which are tested in x
// and y against the selection region (z is depth); the drawables hit are
// told to the selection reactor. Geometry arrives in the coordinates the
// region is given in.

#include <cstdint>

#include "geometry/base/WzGePoint2d.h"
#include "gi/conveyor/WzGiConveyorNode.h"
#include "gi/simplifier/WzGiGeometrySimplifier.h"

class WzGiDeviation;
class WzGiDrawableDesc;
class WzGsSelectionReactor;

class WzGiSelectProc : public WzGiConveyorNode
{
    WZ_RX_DECLARE_MEMBERS(WzGiSelectProc)

    enum Mode : std::int32_t
    {
        kWindow = 0,
        kCrossing = 1,
        kFence = 2,
        kWindowPolygon = 3,
        kCrossingPolygon = 4,
        kPickDepth = 16,  // crossing; by depth in a view that is not 2D
    };
    // Selection-state bits of a drawable's descriptor during the pass.
    enum State : std::uint32_t
    {
        kSkip = 0x01,
        kCrossed = 0x02,
        kCrossMark = 0x04,
        kReached = 0x08,
        kReachedPart = 0x10,
        kStop = 0x20,
        kReportAlways = 0x40,
    };
    // Events of onDrawableEvent.
    enum Event : std::uint32_t
    {
        kDrawableEnd = 0,
        kPartEnd = 1,
        kRecheckDepth = 2,
        kPassEnd = 0x80000000u,
    };

    // Two points in modes below 2 are opposite corners of a rectangle.
    // Returns whether the reactor takes paths.
    virtual bool setSelection(const WzGePoint2d* pPoints, std::uint32_t count, std::int32_t mode,
                              WzGsSelectionReactor* pReactor) = 0;
    virtual std::int32_t selection(WzArray<WzGePoint2d>& points, std::int32_t& mode) const = 0;
    virtual void onDrawableEvent(std::uint32_t event) = 0;
    // Something of the drawable being drawn is known to lie outside the
    // region without being drawn: a window cannot hold the drawable, nor
    // anything it lies in. Answers whether parts of it may still be told
    // (the reactor takes paths) or a mode other than a window's may still
    // hit it; false: nothing more of it can be.
    virtual bool drawableOutside() = 0;
    virtual void setDeviationSource(const WzGiDeviation* pDeviation) = 0;
    virtual void setDeviationValues(const WzArray<double>& values) = 0;
    virtual void setDrawContext(WzGiConveyorContext* pContext) = 0;
    virtual void replaceDestination(WzGiConveyorGeometry& destination) = 0;
};

using WzGiSelectProcPtr = WzSmartPtr<WzGiSelectProc>;

WzRxObjectPtr wzGiCreateSelectProc();
