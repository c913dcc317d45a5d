#pragma once
// Culling volumes through which views discard what cannot be seen: the field
// rectangle of a parallel view extended along its direction (kind 0), the
// pyramid of a perspective view (kind 1). Boxes, spheres and bound blocks
// are asked whether they touch the volume and whether they lie outside (0),
// across its boundary (1) or inside (2). The implementations are created
// through the descriptors of the two kinds.

#include <cstdint>

#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "geometry/curves/WzGeBoundBlock3d.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxObject.h"

// What a volume is asked about.
struct WzGsCullingPrimitive
{
    enum Kind : std::int32_t
    {
        kBox = 0,
        kSphere = 1,
        kBoundBlock = 2,
    };
    static WzGsCullingPrimitive box(const WzGeExtents3d& extents)
    {
        WzGsCullingPrimitive p;
        p.kind = kBox;
        p.extents = extents;
        return p;
    }
    static WzGsCullingPrimitive sphere(const WzGePoint3d& center, double radius)
    {
        WzGsCullingPrimitive p;
        p.kind = kSphere;
        p.center = center;
        p.radius = radius;
        return p;
    }
    static WzGsCullingPrimitive block(const WzGeBoundBlock3d& b)
    {
        WzGsCullingPrimitive p;
        p.kind = kBoundBlock;
        p.boundBlock = b;
        return p;
    }
    std::int32_t kind = kBox;
    WzGeExtents3d extents;
    WzGePoint3d center;
    double radius = 0.0;
    WzGeBoundBlock3d boundBlock;
};

class WzGsCullingVolume : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGsCullingVolume)

    enum Kind : std::int32_t
    {
        kOrtho = 0,
        kFrustum = 1,
    };
    virtual Kind kind() const = 0;
    // Touches or lies inside the volume.
    virtual bool intersects(const WzGsCullingPrimitive& primitive) const = 0;
    // 0 outside, 1 across the boundary, 2 inside.
    virtual std::int32_t classify(const WzGsCullingPrimitive& primitive) const = 0;
    bool intersects(const WzGeExtents3d& box) const { return intersects(WzGsCullingPrimitive::box(box)); }
    std::int32_t classify(const WzGeExtents3d& box) const { return classify(WzGsCullingPrimitive::box(box)); }
    // The test of a culling object's extents, as the node cache asks it:
    // -1 wholly inside (nothing of it is culled), 0 across the boundary, 1
    // wholly outside.
    std::int32_t cullTest(const WzGeExtents3d& box) const { return 1 - classify(box); }
    virtual void transformBy(const WzGeMatrix3d& m) = 0;
    virtual WzRxObjectPtr copyVolume() const = 0;
};

class WzGsOrthoCullingVolume : public WzGsCullingVolume
{
    WZ_RX_DECLARE_MEMBERS(WzGsOrthoCullingVolume)

    // The field of a parallel view; a field without area or a set-up that
    // is not a number leaves a volume that culls nothing.
    virtual void set(const WzGePoint3d& target, const WzGeVector3d& direction, const WzGeVector3d& up, double width,
                     double height) = 0;
};

class WzGsFrustumCullingVolume : public WzGsCullingVolume
{
    WZ_RX_DECLARE_MEMBERS(WzGsFrustumCullingVolume)

    // From the vertical field angle and the aspect (width over height). An
    // angle outside (0, pi) or a set-up that is not a number leaves a volume
    // that culls nothing.
    virtual void set(const WzGePoint3d& eye, const WzGeVector3d& direction, const WzGeVector3d& up,
                     double verticalAngle, double aspect, std::int32_t planes, double nearDistance,
                     double farDistance) = 0;
    // From the horizontal angle and either the aspect or the vertical angle.
    virtual void setFromHorizontalAngle(const WzGePoint3d& eye, const WzGeVector3d& direction, const WzGeVector3d& up,
                                        double horizontalAngle, bool angleIsAspect, double aspectOrVerticalAngle,
                                        std::int32_t planes, double nearDistance, double farDistance) = 0;
};

using WzGsCullingVolumePtr = WzSmartPtr<WzGsCullingVolume>;

WzRxObjectPtr wzGsCreateOrthoCullingVolume();
WzRxObjectPtr wzGsCreateFrustumCullingVolume();
