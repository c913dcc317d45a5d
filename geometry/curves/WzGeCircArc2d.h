#pragma once
// Public 2D circle and circular arc: forwards to WzGeCircArc2dImpl. A negative
// sweep is a clockwise arc, whose public angles are measured clockwise.

#include "geometry/curves/WzGeArcStatus.h"
#include "geometry/curves/WzGeCurve2d.h"
#include "geometry/base/WzGeVector2d.h"

class WzGeCircArc2dImpl;
class WzGeExtents2d;
class WzGeLine2d;
class WzGeLinearEnt2d;

class WzGeCircArc2d : public WzGeCurve2d
{
public:
    // The unit circle, counter-clockwise.
    WzGeCircArc2d();
    WzGeCircArc2d(const WzGeCircArc2d&) = default;
    WzGeCircArc2d(const WzGePoint2d& center, double radius, double startAngle, double endAngle,
                  const WzGeVector2d& refVec = WzGeVector2d::kXAxis, bool isClockWise = false);
    // Through three points (a half circle or the default circle when they
    // admit none).
    WzGeCircArc2d(const WzGePoint2d& start, const WzGePoint2d& point, const WzGePoint2d& end);
    // From a chord and a bulge, or with `isHeight` a height over the chord.
    WzGeCircArc2d(const WzGePoint2d& start, const WzGePoint2d& end, double bulge, bool isHeight);
    // Copies the arc's data in place when both hold circular arcs.
    WzGeCircArc2d& operator=(const WzGeCircArc2d& source);

    WzGePoint2d center() const;
    double radius() const;
    WzGeVector2d refVec() const;
    double startAng() const;
    double endAng() const;
    // Angles from the X axis (clockwise for a clockwise arc), the start in
    // [0, 2 pi).
    double startAngFromXAxis() const;
    double endAngFromXAxis() const;
    bool isClockWise() const;
    WzGePoint2d startPoint() const;
    WzGePoint2d endPoint() const;
    bool isInside(const WzGePoint2d& point, const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    // Widens the box by the arc's end points and the quadrant points it passes.
    void getGeomExtents(WzGeExtents2d& extents) const;

    WzGeCircArc2d& setCenter(const WzGePoint2d& center);
    WzGeCircArc2d& setRadius(double radius);
    WzGeCircArc2d& setAngles(double startAngle, double endAngle);
    WzGeCircArc2d& setRefVec(const WzGeVector2d& refVec);
    WzGeCircArc2d& takeComplement();
    WzGeCircArc2d& set(const WzGePoint2d& center, double radius);
    WzGeCircArc2d& set(const WzGePoint2d& center, double radius, double startAngle, double endAngle,
                       const WzGeVector2d& refVec = WzGeVector2d::kXAxis, bool isClockWise = false);
    WzGeCircArc2d& set(const WzGePoint2d& start, const WzGePoint2d& point, const WzGePoint2d& end);
    WzGeCircArc2d& set(const WzGePoint2d& start, const WzGePoint2d& point, const WzGePoint2d& end,
                       WzGeArcStatus& status);
    WzGeCircArc2d& set(const WzGePoint2d& start, const WzGePoint2d& end, double bulge, bool isHeight);

    // Crossings (numInt of them, p1 first) with another arc or a line, ray or
    // segment.
    bool intersectWith(const WzGeCircArc2d& arc, int& numInt, WzGePoint2d& p1, WzGePoint2d& p2,
                       const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    bool intersectWith(const WzGeLinearEnt2d& line, int& numInt, WzGePoint2d& p1, WzGePoint2d& p2,
                       const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    // The tangent line at a point on the circle.
    bool tangent(const WzGePoint2d& point, WzGeLine2d& line,
                 const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    bool tangent(const WzGePoint2d& point, WzGeLine2d& line, const WzGeTolerance& tol, WzGeArcStatus& status) const;
    // The arc of the radius tangent to two circular arcs or linear entities;
    // param1 and param2 are hints in and contact parameters out.
    WzGeCircArc2d& set(const WzGeCurve2d& curve1, const WzGeCurve2d& curve2, double radius, double& param1,
                       double& param2, bool& success);

private:
    const WzGeCircArc2dImpl* arcImpl() const noexcept;
    WzGeCircArc2dImpl* arcImpl() noexcept;
};
