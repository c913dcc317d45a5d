#pragma once
// Implementations of flat surfaces: the planar entity (a frame of an origin, two
// in-plane axes and a unit normal, with a parameter envelope) and the infinite
// plane with its setters and plane-plane intersection.

#include "geometry/base/WzGeImplPool.h"
#include "geometry/surfaces/WzGeSurfaceImpl.h"

class WzGeLinearEnt3dImpl;
class WzGeLine3d;

class WzGePlanarEntImpl : public WzGeSurfaceImpl
{
public:
    WzGePlanarEntImpl() = default;
    WzGePlanarEntImpl(const WzGePlanarEntImpl&) = default;
    WzGePlanarEntImpl& operator=(const WzGePlanarEntImpl&) = default;

    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    WzGeEntity3dImpl* copy() const override;
    bool isEqualTo(const WzGeEntity3dImpl& other, const WzGeTolerance& tol) const override;
    WzGeEntity3dImpl& transformBy(const WzGeMatrix3d& m) override;
    // The distance from the plane is at most tol.pointValue.
    bool isOn(const WzGePoint3d& point, const WzGeTolerance& tol) const override;
    using WzGeSurfaceImpl::isOn;
    WzGePoint2d paramOf(const WzGePoint3d& point, const WzGeTolerance& tol) const override;
    bool isNormalReversed() const override;
    WzGeSurfaceImpl& reverseNormal() override;
    void getEnvelope(WzGeInterval& u, WzGeInterval& v) const override;
    bool isClosedInU(const WzGeTolerance& tol) const override;
    bool isClosedInV(const WzGeTolerance& tol) const override;
    WzGePoint3d evalPoint(const WzGePoint2d& param, int derivOrder, WzArray<WzGeVector3d>& derivatives,
                          WzGeVector3d& normal) const override;
    WzGePoint3d evalPoint(const WzGePoint2d& param) const override;
    using WzGeSurfaceImpl::evalPoint;
    bool project(const WzGePoint3d& point, WzGePoint3d& projected, const WzGeTolerance& tol) const override;
    bool setEnvelope(const WzGeInterval& u, const WzGeInterval& v) override;

    // The crossing point with a linear entity; false when parallel, otherwise
    // whether the point (always written) lies on the entity.
    virtual bool intersectWith(const WzGeLinearEnt3dImpl& line, WzGePoint3d& point, const WzGeTolerance& tol) const;
    virtual WzGePoint3d closestPointTo(const WzGeLinearEnt3dImpl& line, WzGePoint3d& pointOnLine,
                                       const WzGeTolerance& tol) const;
    virtual WzGePoint3d closestPointTo(const WzGePlanarEntImpl& other, WzGePoint3d& pointOnOther,
                                       const WzGeTolerance& tol) const;
    using WzGeSurfaceImpl::closestPointTo;
    virtual bool isParallelTo(const WzGePlanarEntImpl& other, const WzGeTolerance& tol) const;
    virtual bool isParallelTo(const WzGeLinearEnt3dImpl& line, const WzGeTolerance& tol) const;
    virtual bool isPerpendicularTo(const WzGePlanarEntImpl& other, const WzGeTolerance& tol) const;
    virtual bool isPerpendicularTo(const WzGeLinearEnt3dImpl& line, const WzGeTolerance& tol) const;
    virtual bool isCoplanarTo(const WzGePlanarEntImpl& other, const WzGeTolerance& tol) const;
    virtual void get(WzGePoint3d& uPoint, WzGePoint3d& origin, WzGePoint3d& vPoint) const;
    virtual void get(WzGePoint3d& origin, WzGeVector3d& uAxis, WzGeVector3d& vAxis) const;
    virtual WzGePoint3d pointOnPlane() const;
    virtual WzGeVector3d normal() const;
    // a x + b y + c z + d = 0 holds for the plane's points.
    virtual void getCoefficients(double& a, double& b, double& c, double& d) const;
    // The origin and the unit axes (a zero axis reports 5).
    virtual void getCoordSystem(WzGePoint3d& origin, WzGeVector3d& uAxis, WzGeVector3d& vAxis) const;
    virtual double signedDistanceTo(const WzGePoint3d& point) const;
    // Where the line through the point along the direction meets the plane;
    // false when |normal . direction| is below `tol`.
    virtual bool intersectWith(const WzGePoint3d& point, const WzGeVector3d& direction, WzGePoint3d& result,
                               double tol) const;

protected:
    WzGePoint3d m_origin;
    WzGeVector3d m_uAxis;
    WzGeVector3d m_vAxis;
    WzGeVector3d m_normal;
    WzGeInterval m_uEnvelope{1e-12};
    WzGeInterval m_vEnvelope{1e-12};
};

class WzGePlaneImpl : public WzGePlanarEntImpl
{
    WZ_GE_POOLED_IMPL(WzGePlaneImpl)

public:
    // The XY plane.
    WzGePlaneImpl();
    WzGePlaneImpl(const WzGePoint3d& point, const WzGeVector3d& normal) { set(point, normal); }
    WzGePlaneImpl(const WzGePoint3d& uPoint, const WzGePoint3d& origin, const WzGePoint3d& vPoint)
    {
        set(uPoint, origin, vPoint);
    }
    WzGePlaneImpl(const WzGePoint3d& origin, const WzGeVector3d& uAxis, const WzGeVector3d& vAxis)
    {
        set(origin, uAxis, vAxis);
    }
    WzGePlaneImpl(const WzGePlaneImpl&) = default;
    WzGePlaneImpl& operator=(const WzGePlaneImpl&) = default;

    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    WzGeEntity3dImpl* copy() const override;

    // False for parallel planes.
    virtual bool intersectWith(const WzGePlaneImpl& other, WzGeLine3d& line, const WzGeTolerance& tol) const;
    using WzGePlanarEntImpl::intersectWith;
    virtual WzGePlaneImpl& set(const WzGePoint3d& origin, const WzGeVector3d& uAxis, const WzGeVector3d& vAxis);
    // The plane a x + b y + c z + d = 0.
    virtual WzGePlaneImpl& set(double a, double b, double c, double d);
    virtual WzGePlaneImpl& set(const WzGePoint3d& uPoint, const WzGePoint3d& origin, const WzGePoint3d& vPoint);
    virtual WzGePlaneImpl& set(const WzGePoint3d& point, const WzGeVector3d& normal);
};
