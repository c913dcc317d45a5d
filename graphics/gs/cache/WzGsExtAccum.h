#pragma once
// The graphics system's extents accumulator: it passes every primitive to a
// plain extents accumulator and adds what the node cache needs: the largest
// lineweight met, and, while a view is attached, extents widened by half the
// width of lines drawn under a scaled lineweight override and by a margin of
// about one pixel around point sets drawn larger than one pixel. Behind a
// processor whose eye-to-output transform projects (a perspective view
// drawing into device coordinates) it measures in world coordinates instead.

#include <cstdint>

#include "gi/conveyor/WzGiExtAccum.h"

class WzGiModelToViewProc;
class WzGsViewImpl;

class WzGsExtAccum : public WzGiExtAccum
{
    WZ_RX_DECLARE_MEMBERS(WzGsExtAccum)

    // The view that widens lines and point sets (null: no widening).
    virtual void setView(const WzGsViewImpl* pView) = 0;
    // Accounts for a node's lineweight without drawing it.
    virtual void raiseMaxLineweight(std::int32_t lineweight) = 0;
    // Largest lineweight since the last reset.
    virtual std::int32_t maxLineweight() const = 0;
    // The processor whose output this node measures (null: none). While its
    // eye-to-output transform has a perspective row, every point is taken
    // back to the world through the exact inverse before it counts: a box of
    // projected points taken back as a box neither holds the geometry nor
    // stays finite for points behind the eye. Output through an affine
    // transform is measured as it arrives.
    virtual void setOutputSource(WzGiModelToViewProc* pProc) = 0;
};

using WzGsExtAccumPtr = WzSmartPtr<WzGsExtAccum>;

WzRxObjectPtr wzGsCreateExtAccum();
