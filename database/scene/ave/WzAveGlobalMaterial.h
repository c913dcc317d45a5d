#pragma once
// The legacy renderer's global material: a plain material made only
// through its class descriptor.

#include "database/scene/ave/WzAveMaterial.h"

class WzAveGlobalMaterial : public WzAveMaterial
{
    WZ_RX_DECLARE_MEMBERS(WzAveGlobalMaterial)

protected:
    WzAveGlobalMaterial() = default;
};
