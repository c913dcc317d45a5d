#pragma once
// Culling volumes through which views discard what cannot be seen: a box for a
// parallel view (kind 0), a frustum for a perspective view (kind 1). Only the
// interface the views use is declared; the classes are registered by the
// graphics system's properties, and creating one before that fails with
// WzError 255.

#include <cstdint>

#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxObject.h"

class WzGsCullingVolume : public WzRxObject
{
public:
    enum Kind : std::int32_t
    {
        kOrtho = 0,
        kFrustum = 1,
    };
    virtual Kind kind() const = 0;
    // Whether the box may be seen.
    virtual bool intersects(const WzGeExtents3d& box) const = 0;
    // A small integer classifying the box against the volume.
    virtual std::int32_t classify(const WzGeExtents3d& box) const = 0;
    virtual void transformBy(const WzGeMatrix3d& m) = 0;
    virtual WzRxObjectPtr copyVolume() const = 0;
};

class WzGsOrthoCullingVolume : public WzGsCullingVolume
{
public:
    virtual void set(const WzGePoint3d& position, const WzGeVector3d& direction, const WzGeVector3d& up, double width,
                     double height) = 0;
};

class WzGsFrustumCullingVolume : public WzGsCullingVolume
{
public:
    virtual void set(const WzGePoint3d& apex, const WzGeVector3d& direction, const WzGeVector3d& up, double angle,
                     double aspect, std::int32_t planes, double nearDistance, double farDistance) = 0;
};

using WzGsCullingVolumePtr = WzSmartPtr<WzGsCullingVolume>;
