#pragma once
// The graphics system's extents accumulator: it passes every primitive to a
// plain extents accumulator and adds what the node cache needs: the largest
// lineweight met, and, while a view is attached, extents widened by half the
// width of lines drawn under a scaled lineweight override and by a margin of
// about one pixel around point sets drawn larger than one pixel.

#include <cstdint>

#include "gi/conveyor/WzGiExtAccum.h"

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
};

using WzGsExtAccumPtr = WzSmartPtr<WzGsExtAccum>;

WzRxObjectPtr wzGsCreateExtAccum();
