#pragma once
// The prism intersector: keeps what lies inside a prism, a closed polygon in
// the XY plane extruded along Z and optionally cut by a lower and an upper Z
// plane. Inside primitives pass unchanged, outside ones are dropped, crossing
// ones are cut. Without polygon and planes the node stands aside.

#include <cstdint>

#include "geometry/base/WzGePoint2d.h"
#include "gi/conveyor/WzGiConveyorNode.h"
#include "runtime/objects/WzArray.h"

class WzGiConveyorContext;
class WzGiDeviation;

class WzGiOrthoPrismIntersector : public WzGiConveyorNode
{
    WZ_RX_DECLARE_MEMBERS(WzGiOrthoPrismIntersector)

    // Two points are opposite corners of an axis-aligned rectangle; a plane
    // whose flag is false is not set. One point throws WzError 5.
    virtual void set(const WzArray<WzGePoint2d>& boundary, bool clipLower, double lowerZ, bool clipUpper,
                     double upperZ) = 0;
    virtual void set(std::uint32_t numPoints, const WzGePoint2d* pPoints, bool clipLower, double lowerZ,
                     bool clipUpper, double upperZ) = 0;
    virtual void get(WzArray<WzGePoint2d>& boundary, bool& clipLower, double& lowerZ, bool& clipUpper,
                     double& upperZ) const = 0;
    virtual void setDeviationSource(const WzGiDeviation* pDeviation) = 0;
    virtual void setDeviationValues(const WzArray<double>& values) = 0;
    virtual void setDrawContext(WzGiConveyorContext* pContext) = 0;
    // Bit 8: something was cut or dropped since the last reset.
    virtual std::uint32_t clipStatus() const = 0;
    virtual void resetClipStatus() = 0;
    virtual void replaceDestination(WzGiConveyorGeometry& destination) = 0;
};

using WzGiOrthoPrismIntersectorPtr = WzSmartPtr<WzGiOrthoPrismIntersector>;

// Pseudo-constructor of the registered class.
WzRxObjectPtr wzGiCreateOrthoPrismIntersector();
