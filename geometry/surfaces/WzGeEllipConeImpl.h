#pragma once
// Implementation of the elliptical cone: a base ellipse (centre, major radius a
// along the unit major axis, minor radius b along axis x major axis) on a unit
// axis, the half angle as a cosine and sine pair, a height range that never
// passes the apex and an angular range. The section at u is the base ellipse
// scaled by 1 + u sine at the height a u |cosine|. A negative cosine marks
// inward normals.

#include "geometry/base/WzGeImplPool.h"
#include "geometry/base/WzGeVector3d.h"
#include "geometry/surfaces/WzGeReparamAnalyticSurface.h"
#include "geometry/surfaces/WzGeSurfaceImpl.h"

class WzGeEllipConeImpl : public WzGeSurfaceImpl
{
    WZ_GE_POOLED_IMPL(WzGeEllipConeImpl)

public:
    // Half angle pi/4 closing along the axis (0, 1, 0), radii 1 about the
    // origin: the apex is at (0, 1, 0) and the height [0, 1].
    WzGeEllipConeImpl();
    WzGeEllipConeImpl(const WzGeEllipConeImpl&) = default;
    WzGeEllipConeImpl& operator=(const WzGeEllipConeImpl&) = default;
    WzGeEllipConeImpl(double cosineAngle, double sineAngle, const WzGePoint3d& baseCenter, double minorRadius,
                      double majorRadius, const WzGeVector3d& axis, const WzGeVector3d& majorAxis,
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
    // Clears the derivative array.
    WzGePoint3d evalPoint(const WzGePoint2d& param, int derivOrder, WzArray<WzGeVector3d>& derivatives,
                          WzGeVector3d& normal) const override;
    using WzGeSurfaceImpl::evalPoint;
    WzGePoint3d evalPoint(const WzGePoint2d& param) const override;
    // The foot on the generator of the base's nappe through the base-ellipse
    // point in the point's direction about the axis; false on the axis and
    // when the foot would lie beyond the apex.
    bool project(const WzGePoint3d& point, WzGePoint3d& projected, const WzGeTolerance& tol) const override;
    int setReparameterization(bool swapUV, double uScale, double vScale, double uOffset, double vOffset,
                              WzGeSurfaceImpl*& pResult) override;
    bool setEnvelope(const WzGeInterval& u, const WzGeInterval& v) override;

    double radiusRatio() const;
    double minorRadius() const;
    double majorRadius() const;
    WzGePoint3d baseCenter() const;
    void getAngles(double& start, double& end) const;
    double halfAngle() const;
    void getHalfAngle(double& cosineAngle, double& sineAngle) const;
    void getHeight(WzGeInterval& height) const;
    virtual double heightAt(double u) const;
    WzGeVector3d axisOfSymmetry() const;
    WzGeVector3d majorAxis() const;
    WzGeVector3d minorAxis() const;
    WzGePoint3d apex() const;
    bool isClosed() const;
    bool isOuterNormal() const;
    // Not provided: the radii are given by set.
    WzGeEllipConeImpl& setMinorRadius(double radius);
    WzGeEllipConeImpl& setMajorRadius(double radius);
    WzGeEllipConeImpl& setAngles(double a, double b);
    // As the circular cone's: unbounded means base to apex, bounded is clipped
    // at the apex, half-bounded is ignored.
    WzGeEllipConeImpl& setHeight(const WzGeInterval& height);
    // A zero sine, cosine or radius, a zero axis or any non-finite value
    // reports 5 and changes nothing.
    WzGeEllipConeImpl& set(double cosineAngle, double sineAngle, const WzGePoint3d& baseCenter, double minorRadius,
                           double majorRadius, const WzGeVector3d& axis, const WzGeVector3d& majorAxis,
                           const WzGeInterval& height, double startAngle, double endAngle);
    WzGeEllipConeImpl& set(double cosineAngle, double sineAngle, const WzGePoint3d& baseCenter, double minorRadius,
                           double majorRadius, const WzGeVector3d& axis);

private:
    double apexHeight() const;

    double m_sine = 0.0;
    double m_cosine = 0.0;
    double m_minor = 0.0;
    double m_major = 0.0;
    double m_start = -3.141592653589793;
    double m_end = 3.141592653589793;
    WzGeInterval m_height{1e-12};
    WzGeVector3d m_axis{0.0, 1.0, 0.0};
    WzGeVector3d m_majorAxis{1.0, 0.0, 0.0};
    WzGePoint3d m_center;
};

class WzGeReparamEllipConeImpl : public WzGeReparamAnalyticSurface<WzGeEllipConeImpl>
{
    WZ_GE_POOLED_IMPL(WzGeReparamEllipConeImpl)

public:
    WzGeEntity3dImpl* copy() const override;
    // The value is taken as the parameter pair (value, value).
    double heightAt(double value) const override;
};
