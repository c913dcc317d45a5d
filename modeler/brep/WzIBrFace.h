#pragma once
// A face: its surface, loops, colour and material.

#include <cstdint>

#include "geometry/base/WzGeEntityKind.h"
#include "modeler/brep/WzIBrEntity.h"

class WzGeMatrix3d;
class WzGeNurbSurface;
class WzGeSurface;
class WzIBrLoop;
class WzIBrShell;
class WzString;

class WzIBrFace : public WzIBrEntity
{
public:
    // The surface bounded by the face's parameter box; false when it cannot be made.
    virtual bool getSurfaceAsNurb(WzGeNurbSurface& surface) const = 0;
    // A new object owned by the caller, or null.
    virtual WzGeSurface* surface() const = 0;
    // False (kind 58) when the face has no kind of its own.
    virtual bool surfaceKind(WzGeEntityKind& kind) const = 0;
    virtual bool orientToSurface() const = 0;
    virtual WzIBrShell* shell() const = 0;
    virtual WzIBrLoop* nextLoop(WzIBrLoop* pFirst, WzIBrLoop* pCurrent) const = 0;
    virtual bool trueColor(std::uint32_t& color) const = 0;
    virtual bool colorIndex(std::uint16_t& index) const = 0;
    virtual bool materialName(WzString& name) const = 0;
    virtual bool materialReference(std::uint64_t& reference) const = 0;
    virtual bool attributeId(std::uint64_t& id) const = 0;
    virtual bool perFaceValues(double& first, double& second) const = 0;
    // The mapping matrix and the projection, tiling and automatic-transform settings.
    virtual bool materialMapper(WzGeMatrix3d& xfm, std::uint8_t& projection, std::uint8_t& tiling,
                                std::uint8_t& autoTransform) const = 0;
};
