#pragma once
// Implementation of the circular cylinder: a height range along a unit axis
// through the origin and an angular range about it, v = 0 along the reference
// axis. u is the height in units of the radius. A negative stored radius marks
// inward normals.

#include "geometry/base/WzGeImplPool.h"
#include "geometry/base/WzGeVector3d.h"
#include "geometry/surfaces/WzGeReparamAnalyticSurface.h"
#include "geometry/surfaces/WzGeSurfaceImpl.h"

class WzGeLinearEnt3dImpl;

class WzGeCylinderImpl : public WzGeSurfaceImpl
{
    WZ_GE_POOLED_IMPL(WzGeCylinderImpl)

public:
    // Radius 2, the whole angle, unbounded height, axis (0, 1, 0), reference
    // axis (1, 0, 0) through the origin.
    WzGeCylinderImpl() = default;
    WzGeCylinderImpl(const WzGeCylinderImpl&) = default;
    WzGeCylinderImpl& operator=(const WzGeCylinderImpl&) = default;
    // The stored radius is positive whatever the sign given.
    WzGeCylinderImpl(double radius, const WzGePoint3d& origin, const WzGeVector3d& axis, const WzGeVector3d& refAxis,
                     const WzGeInterval& height, double startAngle, double endAngle);

    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    WzGeEntity3dImpl* copy() const override;
    bool isEqualTo(const WzGeEntity3dImpl& other, const WzGeTolerance& tol) const override;
    WzGePoint2d paramOf(const WzGePoint3d& point, const WzGeTolerance& tol) const override;
    using WzGeSurfaceImpl::isOn;
    void getEnvelope(WzGeInterval& u, WzGeInterval& v) const override;
    bool isClosedInU(const WzGeTolerance& tol) const override;
    bool isClosedInV(const WzGeTolerance& tol) const override;
    // The derivative array is left as it is.
    WzGePoint3d evalPoint(const WzGePoint2d& param, int derivOrder, WzArray<WzGeVector3d>& derivatives,
                          WzGeVector3d& normal) const override;
    using WzGeSurfaceImpl::evalPoint;
    WzGePoint3d evalPoint(const WzGePoint2d& param) const override;
    // The foot on the cylinder at the point's own height; false outside the
    // height range or on the axis. The angular range is not consulted.
    bool project(const WzGePoint3d& point, WzGePoint3d& projected, const WzGeTolerance& tol) const override;
    int setReparameterization(bool swapUV, double uScale, double vScale, double uOffset, double vOffset,
                              WzGeSurfaceImpl*& pResult) override;
    bool setEnvelope(const WzGeInterval& u, const WzGeInterval& v) override;

    double radius() const;
    WzGePoint3d origin() const;
    void getAngles(double& start, double& end) const;
    void getHeight(WzGeInterval& height) const;
    virtual double heightAt(double u) const;
    WzGeVector3d axisOfSymmetry() const;
    WzGeVector3d refAxis() const;
    bool isOuterNormal() const;
    bool isClosed() const;
    // Keeps the sign of the stored radius. A zero or non-finite radius reports 5
    // and changes nothing.
    WzGeCylinderImpl& setRadius(double radius);
    WzGeCylinderImpl& setAngles(double a, double b);
    WzGeCylinderImpl& setHeight(const WzGeInterval& height);
    // The reference axis is normalised and the axis made perpendicular to it.
    // A zero axis, a zero or non-finite radius or any non-finite value reports
    // 5 and changes nothing.
    WzGeCylinderImpl& set(double radius, const WzGePoint3d& origin, const WzGeVector3d& axis,
                          const WzGeVector3d& refAxis, const WzGeInterval& height, double startAngle,
                          double endAngle);
    WzGeCylinderImpl& set(double radius, const WzGePoint3d& origin, const WzGeVector3d& axis);
    // The points (at most two, in the order met along the line) where the line
    // meets the piece; false when there are none.
    bool intersectWith(const WzGeLinearEnt3dImpl& line, int& count, WzGePoint3d& p1, WzGePoint3d& p2,
                       const WzGeTolerance& tol) const;
    void setOuterNormal(bool outer);

private:
    double m_radius = 2.0;
    double m_start = -3.141592653589793;
    double m_end = 3.141592653589793;
    WzGeInterval m_height{1e-12};
    WzGeVector3d m_axis{0.0, 1.0, 0.0};
    WzGeVector3d m_ref{1.0, 0.0, 0.0};
    WzGePoint3d m_origin;
};

class WzGeReparamCylinderImpl : public WzGeReparamAnalyticSurface<WzGeCylinderImpl>
{
    WZ_GE_POOLED_IMPL(WzGeReparamCylinderImpl)

public:
    WzGeEntity3dImpl* copy() const override;
    // The value is taken as the parameter pair (value, value).
    double heightAt(double value) const override;
};
