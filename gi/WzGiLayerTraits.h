#pragma once
// The layer part of the traits a drawable fills: a layer hands its colour,
// linetype, lineweight, plot style, material and transparency to traits
// objects that implement this interface beside the drawable traits (found on
// them by cast).

#include <cstdint>

#include "runtime/values/WzDbObjectId.h"
#include "runtime/values/WzCmEntityColor.h"

class WzGiLayerTraits
{
public:
    virtual ~WzGiLayerTraits() = default;
    virtual void setColor(const WzCmEntityColor& color) = 0;
    virtual void setPlotStyleName(std::int32_t type, const WzDbObjectId& id) = 0;
    virtual void setLineType(const WzDbObjectId& linetypeId) = 0;
    virtual void setLineWeight(std::int32_t lineweight) = 0;
    virtual void setMaterial(const WzDbObjectId& materialId) = 0;
    virtual void setTransparency(std::uint32_t transparency) = 0;

protected:
    WzGiLayerTraits() = default;
};
