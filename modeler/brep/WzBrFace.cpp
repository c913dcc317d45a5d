/*
 * Answers face queries by casting the handle's item to the modeler's face and passing the call on.
 * Failures come back as false or a status, and an item that is no face makes the cast throw,
 * except in getSurfaceType.
 */
#include "modeler/brep/WzBrFace.h"

#include "modeler/brep/WzBrStatus.h"
#include "modeler/brep/WzIBrFace.h"
#include "runtime/values/WzCmEntityColor.h"

WzGeSurface* WzBrFace::getSurface() const
{
    return item<const WzIBrFace>().surface();
}

std::int32_t WzBrFace::getSurfaceAsNurb(WzGeNurbSurface& surface) const
{
    return item<const WzIBrFace>().getSurfaceAsNurb(surface) ? kWzBrOk : kWzBrUnrecoverable;
}

std::int32_t WzBrFace::getSurfaceType(WzGeEntityKind& kind) const
{
    // Casts directly instead of using item(), so an empty handle or another kind of item gives a
    // status, not an exception.
    const auto* pFace = dynamic_cast<const WzIBrFace*>(implementation());
    if (!pFace) return kWzBrEmptyHandle;
    if (pFace->surfaceKind(kind)) return kWzBrOk;
    // Callers get a defined kind even on failure.
    kind = kExternalBoundedSurface;
    return kWzBrUnrecoverable;
}

bool WzBrFace::getOrientToSurface() const
{
    return item<const WzIBrFace>().orientToSurface();
}

bool WzBrFace::getColor(WzCmEntityColor& color) const
{
    const WzIBrFace& face = item<const WzIBrFace>();
    std::uint32_t packed = 0;
    // Unlike an edge, a face is not asked which colour attribute it carries: a true colour wins
    // whenever there is one.
    if (face.trueColor(packed))
    {
        color.setPackedColor(packed);
        return true;
    }
    std::uint16_t index = 0;
    if (face.colorIndex(index) && index <= 256)
    {
        color.setColorIndex(index);
        return true;
    }
    return false;
}

bool WzBrFace::getMaterialId(std::uint64_t& id) const
{
    return item<const WzIBrFace>().materialReference(id);
}

bool WzBrFace::getMaterialName(WzString& name) const
{
    return item<const WzIBrFace>().materialName(name);
}

bool WzBrFace::getMaterialMapping(WzGeMatrix3d& xfm, std::int32_t& projection, std::int32_t& tiling,
                                  std::int32_t& autoTransform) const
{
    // The mapper fills bytes, which are widened only after it succeeds, so the three integers stay
    // unchanged on failure. Being unsigned, a byte of 200 arrives as 200.
    std::uint8_t p = 0, t = 0, a = 0;
    if (!item<const WzIBrFace>().materialMapper(xfm, p, t, a)) return false;
    projection = p;
    tiling = t;
    autoTransform = a;
    return true;
}

bool WzBrFace::getAttributeId(std::uint64_t& id) const
{
    return item<const WzIBrFace>().attributeId(id);
}

bool WzBrFace::getPerFaceValues(double& first, double& second) const
{
    return item<const WzIBrFace>().perFaceValues(first, second);
}
