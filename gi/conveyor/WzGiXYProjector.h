#pragma once
// The XY projector's interface: a node that flattens everything through it
// onto the XY plane of its input, along Z. Created disabled.

#include "gi/conveyor/WzGiConveyorNode.h"

class WzGiXYProjector : public WzGiConveyorNode
{
    WZ_RX_DECLARE_MEMBERS(WzGiXYProjector)

    virtual void enable() = 0;
    virtual void disable() = 0;
    virtual bool isEnabled() const = 0;
    virtual void replaceDestination(WzGiConveyorGeometry& destination) = 0;
    virtual void setDrawContext(WzGiConveyorContext* pContext) = 0;
};

using WzGiXYProjectorPtr = WzSmartPtr<WzGiXYProjector>;

WzRxObjectPtr wzGiCreateXYProjector();
