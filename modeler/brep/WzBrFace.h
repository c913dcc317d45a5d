#pragma once
// Handle of a face: its surface, colour and material. Every query but
// getSurfaceType throws 3021 for an empty handle.

#include <cstdint>

#include "geometry/base/WzGeEntityKind.h"
#include "modeler/brep/WzBrEntity.h"

class WzCmEntityColor;
class WzGeMatrix3d;
class WzGeNurbSurface;
class WzGeSurface;
class WzString;

class WzBrFace : public WzBrEntity
{
public:
    // A new object owned by the caller, or null.
    WzGeSurface* getSurface() const;
    // 0, or 121 when the surface cannot be made.
    std::int32_t getSurfaceAsNurb(WzGeNurbSurface& surface) const;
    // 3021 for an empty handle; 121 (kind 58) when the face has no kind of its own.
    std::int32_t getSurfaceType(WzGeEntityKind& kind) const;
    bool getOrientToSurface() const;
    // A true colour first, else an index up to 256.
    bool getColor(WzCmEntityColor& color) const;
    bool getMaterialId(std::uint64_t& id) const;
    bool getMaterialName(WzString& name) const;
    // Projection, tiling and automatic transform, widened.
    bool getMaterialMapping(WzGeMatrix3d& xfm, std::int32_t& projection, std::int32_t& tiling,
                            std::int32_t& autoTransform) const;
    bool getAttributeId(std::uint64_t& id) const;
    bool getPerFaceValues(double& first, double& second) const;
};
