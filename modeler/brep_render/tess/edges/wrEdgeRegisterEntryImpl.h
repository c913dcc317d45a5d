#pragma once
// One edge's 3D samples and their curve parameters, filled by the first
// trace of the edge and reused by the other faces that share it.

#include <cstdint>

#include "geometry/base/WzGePoint3d.h"
#include "modeler/brep/WzBrEdge.h"
#include "runtime/objects/WzArray.h"

class wrEdgeRegisterEntry
{
public:
    WzBrEdge edge;
    // In increasing parameter order; samples and params have equal length.
    WzArray<WzGePoint3d> samples;
    WzArray<double> params;
    // Further loops that will use this entry (0 for the scratch entry).
    std::int32_t usesLeft = 0;
};
