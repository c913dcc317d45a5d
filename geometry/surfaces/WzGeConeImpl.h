#pragma once
// Implementation of the circular cone: a base circle (centre, radius) on a unit
// axis, the half angle as a cosine and sine pair, a height range along the axis
// that never passes the apex and an angular range about it. u is measured in
// units of the base radius along the slant: the circle at u has the radius
// r (1 + s u) at the height r c u. A negative cosine marks inward normals.

#include "geometry/base/WzGeImplPool.h"
#include "geometry/base/WzGeVector3d.h"
#include "geometry/surfaces/WzGeReparamAnalyticSurface.h"
#include "geometry/surfaces/WzGeSurfaceImpl.h"

class WzGeConeImpl : public WzGeSurfaceImpl
{
    WZ_GE_POOLED_IMPL(WzGeConeImpl)

public:
    // Half angle pi/4 opening towards the base, base radius 2 about the origin,
    // axis (0, 1, 0): the apex is at (0, 2, 0) and the height [0, 2].
    WzGeConeImpl();
    WzGeConeImpl(const WzGeConeImpl&) = default;
    WzGeConeImpl& operator=(const WzGeConeImpl&) = default;
    WzGeConeImpl(double cosineAngle, double sineAngle, const WzGePoint3d& baseCenter, double baseRadius,
                 const WzGeVector3d& axis, const WzGeVector3d& refAxis, const WzGeInterval& height, double startAngle,
                 double endAngle);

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
    // The foot on the generator of the base's nappe in the point's direction
    // about the axis; false when that foot would lie beyond the apex. No range
    // is consulted.
    bool project(const WzGePoint3d& point, WzGePoint3d& projected, const WzGeTolerance& tol) const override;
    int setReparameterization(bool swapUV, double uScale, double vScale, double uOffset, double vOffset,
                              WzGeSurfaceImpl*& pResult) override;
    bool setEnvelope(const WzGeInterval& u, const WzGeInterval& v) override;

    double baseRadius() const;
    WzGePoint3d baseCenter() const;
    void getAngles(double& start, double& end) const;
    double halfAngle() const;
    void getHalfAngle(double& cosineAngle, double& sineAngle) const;
    void getHeight(WzGeInterval& height) const;
    virtual double heightAt(double u) const;
    WzGeVector3d axisOfSymmetry() const;
    WzGeVector3d refAxis() const;
    WzGePoint3d apex() const;
    bool isClosed() const;
    bool isOuterNormal() const;
    // A zero or non-finite radius reports 5 and changes nothing.
    WzGeConeImpl& setBaseRadius(double radius);
    WzGeConeImpl& setAngles(double a, double b);
    // The unbounded interval asks for base to apex; a bounded one is clipped at
    // the apex; a half-bounded one is ignored.
    WzGeConeImpl& setHeight(const WzGeInterval& height);
    // A zero sine (a cylinder), a zero cosine (a disc), a zero radius, a zero
    // axis or any non-finite value reports 5 and changes nothing.
    WzGeConeImpl& set(double cosineAngle, double sineAngle, const WzGePoint3d& baseCenter, double baseRadius,
                      const WzGeVector3d& axis, const WzGeVector3d& refAxis, const WzGeInterval& height,
                      double startAngle, double endAngle);
    WzGeConeImpl& set(double cosineAngle, double sineAngle, const WzGePoint3d& baseCenter, double baseRadius,
                      const WzGeVector3d& axis);
    // Not provided: reports not implemented; false, count 0.
    bool intersectWith(int& count, WzGePoint3d& p1, WzGePoint3d& p2) const;

private:
    // Signed distance of the apex from the base centre along the axis.
    double apexHeight() const;

    double m_sine = 0.0;
    double m_cosine = 0.0;
    double m_radius = 0.0;
    double m_start = -3.141592653589793;
    double m_end = 3.141592653589793;
    WzGeInterval m_height{1e-12};
    WzGeVector3d m_axis{0.0, 1.0, 0.0};
    WzGeVector3d m_ref{1.0, 0.0, 0.0};
    WzGePoint3d m_center;
};

class WzGeReparamConeImpl : public WzGeReparamAnalyticSurface<WzGeConeImpl>
{
    WZ_GE_POOLED_IMPL(WzGeReparamConeImpl)

public:
    WzGeEntity3dImpl* copy() const override;
    // The value is taken as the parameter pair (value, value).
    double heightAt(double value) const override;
};
