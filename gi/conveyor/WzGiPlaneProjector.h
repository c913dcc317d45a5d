#pragma once
// The plane projector's interface: the XY projector's operations for any
// plane, projecting along the plane's normal. Created disabled, on XY.

#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "gi/conveyor/WzGiConveyorNode.h"

class WzGiPlaneProjector : public WzGiConveyorNode
{
    WZ_RX_DECLARE_MEMBERS(WzGiPlaneProjector)

    virtual void enable() = 0;
    virtual void disable() = 0;
    virtual bool isEnabled() const = 0;
    // The plane through origin with the normal (made unit); false, leaving
    // the plane alone, for a zero or non-finite normal or origin.
    virtual bool setPlane(const WzGePoint3d& origin, const WzGeVector3d& normal) = 0;
    virtual WzGePoint3d planeOrigin() const = 0;
    virtual WzGeVector3d planeNormal() const = 0;
    virtual void replaceDestination(WzGiConveyorGeometry& destination) = 0;
    virtual void setDrawContext(WzGiConveyorContext* pContext) = 0;
};

using WzGiPlaneProjectorPtr = WzSmartPtr<WzGiPlaneProjector>;

WzRxObjectPtr wzGiCreatePlaneProjector();
