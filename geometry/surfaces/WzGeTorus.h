/*
 * Offers the torus as a surface whose setters chain and whose state sits in a separate
 * implementation object. The forward declarations keep that implementation's header out of the
 * users' includes, which is why the torusImpl() accessors are defined in the source file.
 */
#pragma once
// Public torus: forwards to WzGeTorusImpl.

#include "geometry/surfaces/WzGeSurface.h"
#include "geometry/base/WzGeVector3d.h"

class WzGeLinearEnt3d;
class WzGeTorusImpl;

class WzGeTorus : public WzGeSurface
{
public:
    // R = 1, r = 0.5 about the origin, axis (0, 0, 1), the whole torus.
    WzGeTorus();
    // Covers the whole torus, with both angles running from -pi to pi.
    WzGeTorus(double majorRadius, double minorRadius, const WzGePoint3d& center, const WzGeVector3d& axis);
    WzGeTorus(double majorRadius, double minorRadius, const WzGePoint3d& center, const WzGeVector3d& axis,
              const WzGeVector3d& refAxis, double startAngleU, double endAngleU, double startAngleV,
              double endAngleV);
    WzGeTorus(const WzGeTorus&) = default;
    WzGeTorus& operator=(const WzGeTorus&) = default;

    double majorRadius() const;
    double minorRadius() const;
    void getAnglesInU(double& start, double& end) const;
    void getAnglesInV(double& start, double& end) const;
    WzGePoint3d center() const;
    WzGeVector3d axisOfSymmetry() const;
    WzGeVector3d refAxis() const;
    // Equivalent to minorRadius() >= 0.
    bool isOuterNormal() const;
    WzGeTorus& setMajorRadius(double radius);
    WzGeTorus& setMinorRadius(double radius);
    WzGeTorus& setAnglesInU(double start, double end);
    WzGeTorus& setAnglesInV(double start, double end);
    WzGeTorus& set(double majorRadius, double minorRadius, const WzGePoint3d& center, const WzGeVector3d& axis);
    WzGeTorus& set(double majorRadius, double minorRadius, const WzGePoint3d& center, const WzGeVector3d& axis,
                   const WzGeVector3d& refAxis, double startAngleU, double endAngleU, double startAngleV,
                   double endAngleV);
    // Only the first count points are meaningful; the result is true when there is at least one.
    bool intersectWith(const WzGeLinearEnt3d& line, int& count, WzGePoint3d& p1, WzGePoint3d& p2, WzGePoint3d& p3,
                       WzGePoint3d& p4, const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    // The shape tests overlap: R = -1 with r = 1 is both a lemon and a vortex, while R = 0 with r
    // = 1 is none of lemon, apple, vortex or doughnut.
    bool isLemon() const;
    bool isApple() const;
    bool isVortex() const;
    bool isDoughnut() const;
    bool isMajorNotAboveMinor() const;
    bool isReverseV() const;
    WzGeTorus& setReverseV(bool reverse);

private:
    const WzGeTorusImpl* torusImpl() const noexcept;
    WzGeTorusImpl* torusImpl() noexcept;
};
