#pragma once
// Handle of a vertex.

#include "geometry/base/WzGePoint3d.h"
#include "modeler/brep/WzBrEntity.h"

class WzBrVertex : public WzBrEntity
{
public:
    // Throws 3021 for an empty handle.
    WzGePoint3d getPoint() const;
};
