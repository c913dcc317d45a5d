#pragma once
// Implementation of the elliptical cylinder: sections perpendicular to the unit
// axis are ellipses about the axis (major radius a along the unit major axis,
// minor radius b along axis x major axis), with a height range and an angular
// range. u is the height in units of the major radius. A negative stored major
// radius marks inward normals.

#include "geometry/base/WzGeImplPool.h"
#include "geometry/base/WzGeVector3d.h"
#include "geometry/surfaces/WzGeReparamAnalyticSurface.h"
#include "geometry/surfaces/WzGeSurfaceImpl.h"

class WzGeLinearEnt3dImpl;

class WzGeEllipCylinderImpl : public WzGeSurfaceImpl
{
    WZ_GE_POOLED_IMPL(WzGeEllipCylinderImpl)

public:
    // Radii 2, the whole angle, unbounded height, axis (0, 1, 0), major axis
    // (1, 0, 0) through the origin.
    WzGeEllipCylinderImpl() = default;
    WzGeEllipCylinderImpl(const WzGeEllipCylinderImpl&) = default;
    WzGeEllipCylinderImpl& operator=(const WzGeEllipCylinderImpl&) = default;
    // The stored radii are positive whatever the signs given.
    WzGeEllipCylinderImpl(double minorRadius, double majorRadius, const WzGePoint3d& origin,
                          const WzGeVector3d& axis, const WzGeVector3d& majorAxis, const WzGeInterval& height,
                          double startAngle, double endAngle);

    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    WzGeEntity3dImpl* copy() const override;
    bool isEqualTo(const WzGeEntity3dImpl& other, const WzGeTolerance& tol) const override;
    WzGePoint2d paramOf(const WzGePoint3d& point, const WzGeTolerance& tol) const override;
    using WzGeSurfaceImpl::isOn;
    void getEnvelope(WzGeInterval& u, WzGeInterval& v) const override;
    bool isClosedInU(const WzGeTolerance& tol) const override;
    bool isClosedInV(const WzGeTolerance& tol) const override;
    // Clears the derivative array.
    WzGePoint3d evalPoint(const WzGePoint2d& param, int derivOrder, WzArray<WzGeVector3d>& derivatives,
                          WzGeVector3d& normal) const override;
    using WzGeSurfaceImpl::evalPoint;
    WzGePoint3d evalPoint(const WzGePoint2d& param) const override;
    // The surface point at the point's height and the ellipse parameter of its
    // foot (not the closest point); false outside the height range.
    bool project(const WzGePoint3d& point, WzGePoint3d& projected, const WzGeTolerance& tol) const override;
    int setReparameterization(bool swapUV, double uScale, double vScale, double uOffset, double vOffset,
                              WzGeSurfaceImpl*& pResult) override;
    bool setEnvelope(const WzGeInterval& u, const WzGeInterval& v) override;

    double radiusRatio() const;
    double minorRadius() const;
    double majorRadius() const;
    WzGePoint3d origin() const;
    void getAngles(double& start, double& end) const;
    void getHeight(WzGeInterval& height) const;
    virtual double heightAt(double u) const;
    WzGeVector3d axisOfSymmetry() const;
    WzGeVector3d majorAxis() const;
    WzGeVector3d minorAxis() const;
    bool isOuterNormal() const;
    bool isClosed() const;
    // Zero or non-finite radii report 5 and change nothing.
    WzGeEllipCylinderImpl& setMinorRadius(double radius);
    // Keeps the sign of the stored major radius.
    WzGeEllipCylinderImpl& setMajorRadius(double radius);
    WzGeEllipCylinderImpl& setAngles(double a, double b);
    WzGeEllipCylinderImpl& setHeight(const WzGeInterval& height);
    // A zero radius, a zero axis or any non-finite value reports 5 and changes
    // nothing.
    WzGeEllipCylinderImpl& set(double minorRadius, double majorRadius, const WzGePoint3d& origin,
                               const WzGeVector3d& axis, const WzGeVector3d& majorAxis, const WzGeInterval& height,
                               double startAngle, double endAngle);
    WzGeEllipCylinderImpl& set(double minorRadius, double majorRadius, const WzGePoint3d& origin,
                               const WzGeVector3d& axis);
    // Through the unit circular cylinder that the frame (a X, b Y, axis) maps
    // onto this one: at most two points, in the order met along the line.
    bool intersectWith(const WzGeLinearEnt3dImpl& line, int& count, WzGePoint3d& p1, WzGePoint3d& p2,
                       const WzGeTolerance& tol) const;
    void setOuterNormal(bool outer);

private:
    double m_minor = 2.0;
    double m_major = 2.0;
    double m_start = -3.141592653589793;
    double m_end = 3.141592653589793;
    WzGeInterval m_height{1e-12};
    WzGeVector3d m_axis{0.0, 1.0, 0.0};
    WzGeVector3d m_majorAxis{1.0, 0.0, 0.0};
    WzGePoint3d m_origin;
};

class WzGeReparamEllipCylinderImpl : public WzGeReparamAnalyticSurface<WzGeEllipCylinderImpl>
{
    WZ_GE_POOLED_IMPL(WzGeReparamEllipCylinderImpl)

public:
    WzGeEntity3dImpl* copy() const override;
    // The value is taken as the parameter pair (value, value).
    double heightAt(double value) const override;
};
