#pragma once
// Implementation base of every surface: keeps whether the normal is reversed and
// gives the defaults a concrete surface inherits (mostly not implemented; a
// point projection from paramOf and evalPoint; no reparameterisation).

#include "geometry/base/WzGeEntity3dImpl.h"
#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/objects/WzArray.h"

class WzGePointOnSurface;

class WzGeSurfaceImpl : public WzGeEntity3dImpl
{
public:
    WzGeSurfaceImpl() = default;
    WzGeSurfaceImpl(const WzGeSurfaceImpl&) = default;
    WzGeSurfaceImpl& operator=(const WzGeSurfaceImpl&) = default;

    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    WzGeEntity3dImpl* copy() const override;

    virtual WzGePoint2d paramOf(const WzGePoint3d& point, const WzGeTolerance& tol) const;
    virtual bool isOn(const WzGePoint3d& point, WzGePoint2d& param, const WzGeTolerance& tol) const;
    using WzGeEntity3dImpl::isOn;
    virtual WzGePoint3d closestPointTo(const WzGePoint3d& point, const WzGeTolerance& tol) const;
    virtual void getClosestPointTo(const WzGePoint3d& point, WzGePointOnSurface& result,
                                   const WzGeTolerance& tol) const;
    virtual double distanceTo(const WzGePoint3d& point, const WzGeTolerance& tol) const;
    virtual bool isNormalReversed() const;
    virtual WzGeSurfaceImpl& reverseNormal();
    virtual void getEnvelope(WzGeInterval& u, WzGeInterval& v) const;
    virtual bool isClosedInU(const WzGeTolerance& tol) const;
    virtual bool isClosedInV(const WzGeTolerance& tol) const;
    virtual WzGePoint3d evalPoint(const WzGePoint2d& param, int derivOrder, WzArray<WzGeVector3d>& derivatives,
                                  WzGeVector3d& normal) const;
    virtual WzGePoint3d evalPoint(const WzGePoint2d& param, int derivOrder, WzArray<WzGeVector3d>& derivatives) const;
    virtual WzGePoint3d evalPoint(const WzGePoint2d& param) const;
    // The surface point at paramOf of the point (default tolerance); true.
    virtual bool project(const WzGePoint3d& point, WzGePoint3d& projected, const WzGeTolerance& tol) const;
    // False: natural (u, v) with unit scales and zero offsets.
    virtual bool getReparameterization(bool& swapUV, double& uScale, double& vScale, double& uOffset,
                                       double& vOffset) const;
    // Status 0 when done (a replacing implementation may come back in `pResult`).
    virtual int setReparameterization(bool swapUV, double uScale, double vScale, double uOffset, double vOffset,
                                      WzGeSurfaceImpl*& pResult);
    virtual void getNaturalEnvelope(WzGeInterval& u, WzGeInterval& v) const;
    virtual bool setEnvelope(const WzGeInterval& u, const WzGeInterval& v);

private:
    bool m_normalReversed = false;
};
