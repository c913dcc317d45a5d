#pragma once
// Interface of a surface whose geometry lives outside the geometry library (the
// modeler's surfaces implement its derived interfaces). The external surface
// classes wrap an object of it and forward their queries to it; it is passed
// to them as a pointer to this base.

#include <cstdint>

#include "geometry/base/WzGeEntityKind.h"
#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeSettings.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/objects/WzArray.h"

class WzGePointOnSurface;

class WzIGeExtSurface
{
public:
    virtual ~WzIGeExtSurface() = default;

    virtual std::int32_t externalSurfaceKind() const = 0;
    virtual bool isPlane() const = 0;
    virtual bool isSphere() const = 0;
    virtual bool isCylinder() const = 0;
    virtual bool isCone() const = 0;
    virtual bool isEllipCylinder() const = 0;
    virtual bool isEllipCone() const = 0;
    virtual bool isTorus() const = 0;
    virtual bool isOwnerOfSurface() const = 0;
    virtual void getEnvelope(WzGeInterval& u, WzGeInterval& v) const = 0;
    virtual bool isClosedInU(const WzGeTolerance& tol) const = 0;
    virtual bool isClosedInV(const WzGeTolerance& tol) const = 0;
    virtual WzGePoint3d evalPoint(const WzGePoint2d& param, int derivOrder, WzArray<WzGeVector3d>& derivatives,
                                  WzGeVector3d& normal) const = 0;
    virtual WzGePoint3d evalPoint(const WzGePoint2d& param, int derivOrder,
                                  WzArray<WzGeVector3d>& derivatives) const = 0;
    virtual WzGePoint3d evalPoint(const WzGePoint2d& param) const = 0;
    virtual WzGePoint2d paramOf(const WzGePoint3d& point, const WzGeTolerance& tol) const = 0;
    virtual bool isNormalReversed() const = 0;
    virtual bool isOn(const WzGePoint3d& point, WzGePoint2d& param, const WzGeTolerance& tol) const = 0;
    virtual WzGePoint3d closestPointTo(const WzGePoint3d& point, const WzGeTolerance& tol) const = 0;
    virtual double distanceTo(const WzGePoint3d& point, const WzGeTolerance& tol) const = 0;
    virtual void reverseNormal() = 0;
    virtual void getClosestPointTo(const WzGePoint3d& point, WzGePointOnSurface& result,
                                   const WzGeTolerance& tol) const = 0;
    virtual WzGeEntityKind type() const = 0;
    // kExternalBoundedSurface for an object of the bounded interface,
    // kExternalSurface for one of the unbounded interface.
    virtual bool isKindOf(WzGeEntityKind kind) const = 0;
    virtual bool project(const WzGePoint3d& point, WzGePoint3d& result, const WzGeTolerance& tol) const = 0;
};
