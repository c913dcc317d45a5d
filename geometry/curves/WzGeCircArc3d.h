#pragma once
// Public 3D circle and circular arc: forwards to WzGeCircArc3dImpl.

#include "geometry/curves/WzGeArcStatus.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/base/WzGeVector3d.h"

class WzGeCircArc3dImpl;
class WzGeExtents3d;
class WzGeLine3d;
class WzGePlane;

class WzGeCircArc3d : public WzGeCurve3d
{
public:
    // The unit circle in the XY plane.
    WzGeCircArc3d();
    WzGeCircArc3d(const WzGeCircArc3d&) = default;
    // The full circle.
    WzGeCircArc3d(const WzGePoint3d& center, const WzGeVector3d& normal, double radius);
    WzGeCircArc3d(const WzGePoint3d& center, const WzGeVector3d& normal, const WzGeVector3d& refVec,
                  double radius, double startAngle, double endAngle);
    // Through three points (a half circle or the default circle when they
    // admit none).
    WzGeCircArc3d(const WzGePoint3d& start, const WzGePoint3d& point, const WzGePoint3d& end);
    // Copies the arc's data in place when both hold circular arcs.
    WzGeCircArc3d& operator=(const WzGeCircArc3d& source);

    WzGePoint3d center() const;
    WzGeVector3d normal() const;
    WzGeVector3d refVec() const;
    double radius() const;
    double startAng() const;
    double endAng() const;
    WzGePoint3d startPoint() const;
    WzGePoint3d endPoint() const;
    bool isInside(const WzGePoint3d& point, const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    WzGePlane& getPlane(WzGePlane& plane) const;
    // The tangent line at a point on the circle (status kStatusOnCurve), or
    // false with kStatusOutside or kStatusInside.
    bool tangent(const WzGePoint3d& point, WzGeLine3d& line,
                 const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    bool tangent(const WzGePoint3d& point, WzGeLine3d& line, const WzGeTolerance& tol,
                 WzGeArcStatus& status) const;
    // Widens the extents by the arc.
    void getGeomExtents(WzGeExtents3d& extents) const;

    WzGeCircArc3d& setCenter(const WzGePoint3d& center);
    WzGeCircArc3d& setAxes(const WzGeVector3d& normal, const WzGeVector3d& refVec);
    WzGeCircArc3d& setRadius(double radius);
    WzGeCircArc3d& setAngles(double startAngle, double endAngle);
    WzGeCircArc3d& set(const WzGePoint3d& center, const WzGeVector3d& normal, double radius);
    WzGeCircArc3d& set(const WzGePoint3d& center, const WzGeVector3d& normal, const WzGeVector3d& refVec,
                       double radius, double startAngle, double endAngle);
    // Status 8 when the points admit no circle (the arc is then unchanged).
    WzGeCircArc3d& set(const WzGePoint3d& start, const WzGePoint3d& point, const WzGePoint3d& end,
                       WzGeArcStatus& status);
    // The same; no circle reports 5.
    WzGeCircArc3d& set(const WzGePoint3d& start, const WzGePoint3d& point, const WzGePoint3d& end);

private:
    const WzGeCircArc3dImpl* arcImpl() const noexcept;
    WzGeCircArc3dImpl* arcImpl() noexcept;
};
