#pragma once
// Implementation of the torus: the major circle (centre, axis of symmetry,
// reference axis, signed major radius R, the V range) carries a tube of minor
// radius r; u is the angle around the tube, v the angle around the axis.

#include "geometry/base/WzGeImplPool.h"
#include "geometry/curves/WzGeCircArc3dImpl.h"
#include "geometry/surfaces/WzGeSurfaceImpl.h"

class WzGeLinearEnt3dImpl;

class WzGeTorusImpl : public WzGeSurfaceImpl
{
    WZ_GE_POOLED_IMPL(WzGeTorusImpl)

public:
    WzGeTorusImpl();
    WzGeTorusImpl(const WzGeTorusImpl&) = default;
    WzGeTorusImpl& operator=(const WzGeTorusImpl&) = default;
    WzGeTorusImpl(double majorRadius, double minorRadius, const WzGePoint3d& center, const WzGeVector3d& axis);

    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    WzGeEntity3dImpl* copy() const override;
    bool isEqualTo(const WzGeEntity3dImpl& other, const WzGeTolerance& tol) const override;
    WzGePoint2d paramOf(const WzGePoint3d& point, const WzGeTolerance& tol) const override;
    using WzGeSurfaceImpl::isOn;
    void getEnvelope(WzGeInterval& u, WzGeInterval& v) const override;
    bool isClosedInU(const WzGeTolerance& tol) const override;
    bool isClosedInV(const WzGeTolerance& tol) const override;
    WzGePoint3d evalPoint(const WzGePoint2d& param, int derivOrder, WzArray<WzGeVector3d>& derivatives,
                          WzGeVector3d& normal) const override;
    using WzGeSurfaceImpl::evalPoint;
    WzGePoint3d evalPoint(const WzGePoint2d& param) const override;

    double majorRadius() const;
    double minorRadius() const;
    void getAnglesInU(double& start, double& end) const;
    void getAnglesInV(double& start, double& end) const;
    WzGePoint3d center() const;
    WzGeVector3d axisOfSymmetry() const;
    WzGeVector3d refAxis() const;
    bool isOuterNormal() const;
    WzGeTorusImpl& setMajorRadius(double radius);
    WzGeTorusImpl& setMinorRadius(double radius);
    WzGeTorusImpl& setAnglesInU(double start, double end);
    WzGeTorusImpl& setAnglesInV(double start, double end);
    // Non-finite values report 5 and change nothing.
    WzGeTorusImpl& set(double majorRadius, double minorRadius, const WzGePoint3d& center,
                       const WzGeVector3d& axis, const WzGeVector3d& refAxis, double startAngleU,
                       double endAngleU, double startAngleV, double endAngleV);
    WzGeTorusImpl& set(double majorRadius, double minorRadius, const WzGePoint3d& center,
                       const WzGeVector3d& axis);
    // Up to four points inside the U and V ranges on the line, in the order the
    // quartic's roots come; a fifth reports 145. False for a zero direction.
    bool intersectWith(const WzGeLinearEnt3dImpl& line, int& count, WzGePoint3d& p1, WzGePoint3d& p2,
                       WzGePoint3d& p3, WzGePoint3d& p4, const WzGeTolerance& tol) const;
    bool isLemon() const;
    bool isApple() const;
    bool isVortex() const;
    bool isDoughnut() const;
    bool isMajorNotAboveMinor() const;
    bool isReverseV() const;
    WzGeTorusImpl& setReverseV(bool reverse);

private:
    // The point of the major circle at angle a and the unit direction from the
    // centre to it (reversed for a lemon).
    WzGePoint3d majorPoint(double a, WzGeVector3d& outward) const;

    WzGeCircArc3dImpl m_major;
    double m_minor = 0.5;
    double m_startU = -3.141592653589793;
    double m_endU = 3.141592653589793;
    bool m_reverseV = false;
};
