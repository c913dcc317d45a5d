/*
 * Declares the common interface of the surfaces: mapping between points and (u, v) parameters,
 * projection, closure, normal side and reparametrisation. Concrete surfaces such as WzGeSphere
 * derive from it and reach their own implementation through the one this class exposes to them.
 */
#pragma once
// Public surface: forwards to its implementation (WzGeSurfaceImpl).

#include "geometry/base/WzGeEntity3d.h"
#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/objects/WzArray.h"

// Only references and pointers to these two appear below, so declarations are enough.
class WzGePointOnSurface;
class WzGeSurfaceImpl;

class WzGeSurface : public WzGeEntity3d
{
public:
    WzGeSurface(const WzGeSurface&) = default;
    WzGeSurface& operator=(const WzGeSurface&) = default;

    WzGePoint2d paramOf(const WzGePoint3d& point, const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    WzGePoint3d evalPoint(const WzGePoint2d& param) const;
    WzGePoint3d evalPoint(const WzGePoint2d& param, int derivOrder, WzArray<WzGeVector3d>& derivatives) const;
    WzGePoint3d evalPoint(const WzGePoint2d& param, int derivOrder, WzArray<WzGeVector3d>& derivatives,
                          WzGeVector3d& normal) const;
    // Returns a success flag beside the point, so test it before using projected; the rolling-ball
    // blend drops a section when it is false.
    bool project(const WzGePoint3d& point, WzGePoint3d& projected,
                 const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    WzGePoint3d closestPointTo(const WzGePoint3d& point,
                               const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    // The result is bound to this surface first; the surface sets its
    // parameter.
    WzGePointOnSurface& getClosestPointTo(const WzGePoint3d& point, WzGePointOnSurface& result,
                                          const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    double distanceTo(const WzGePoint3d& point, const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    void getEnvelope(WzGeInterval& u, WzGeInterval& v) const;
    bool isClosedInU(const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    bool isClosedInV(const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    // A toggle, not a setting, changes this state: code that needs a given side compares first and
    // calls reverseNormal only on a difference, as the blend does.
    bool isNormalReversed() const;
    WzGeSurface& reverseNormal();
    bool getReparameterization(bool& swapUV, double& uScale, double& vScale, double& uOffset, double& vOffset) const;
    // A non-zero status of the implementation is returned as is.
    int setReparameterization(bool swapUV, double uScale, double vScale, double uOffset, double vOffset);

protected:
    // Protected because a bare surface has no geometry; a derived constructor attaches the
    // implementation, and the calls above need one.
    WzGeSurface() noexcept = default;
    // Derived classes may cast this further to their own type, as long as they attached an object
    // of that type.
    const WzGeSurfaceImpl* surfaceImpl() const noexcept;
    WzGeSurfaceImpl* surfaceImpl() noexcept;
};
