#pragma once
// One segment of a W3D stream as the importer keeps it: its block, its
// parent, the attributes its entities take (accumulated modelling matrix,
// text height, colour and visibility by geometry kind) and the entities
// made while it was current.

#include <cstdint>
#include <vector>

#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/values/WzDbObjectId.h"

namespace HV_DWF_IMPORT {

// Geometry kinds: the bits of the stream's colour and visibility masks.
enum W3dGeometryKind : std::uint32_t
{
    kW3dNone = 0,
    kW3dFaces = 0x01,
    kW3dLines = 0x04,
    kW3dText = 0x10,
};

struct W3dSegment
{
    W3dSegment* parent = nullptr;
    WzGeMatrix3d modelMatrix;
    double textHeight = 0.0;
    WzCmColor color;
    std::uint32_t colorMask = 0;
    std::uint32_t visibilityMask = 0;
    std::uint32_t visibilityValue = 0xFFFFFFFF;
    std::vector<WzDbObjectId> entityIds;
    WzDbObjectId blockId;
};

} // namespace HV_DWF_IMPORT
