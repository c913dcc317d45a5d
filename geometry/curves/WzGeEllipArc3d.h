#pragma once
// Public 3D ellipse and elliptical arc: forwards to WzGeEllipArc3dImpl.

#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/base/WzGeStatus.h"
#include "geometry/base/WzGeVector3d.h"

class WzGeCircArc3d;
class WzGeEllipArc3dImpl;
class WzGeExtents3d;
class WzGePlane;

class WzGeEllipArc3d : public WzGeCurve3d
{
public:
    // The unit circle in the XY plane.
    WzGeEllipArc3d();
    WzGeEllipArc3d(const WzGeEllipArc3d&) = default;
    explicit WzGeEllipArc3d(const WzGeCircArc3d& arc);
    // The full ellipse.
    WzGeEllipArc3d(const WzGePoint3d& center, const WzGeVector3d& majorAxis, const WzGeVector3d& minorAxis,
                   double majorRadius, double minorRadius);
    // Angles in the wrong order are swapped; a sweep below 1e-6 becomes 0.
    WzGeEllipArc3d(const WzGePoint3d& center, const WzGeVector3d& majorAxis, const WzGeVector3d& minorAxis,
                   double majorRadius, double minorRadius, double startAngle, double endAngle);
    // Copies the ellipse's data in place when both hold elliptical arcs.
    WzGeEllipArc3d& operator=(const WzGeEllipArc3d& source);

    WzGePoint3d center() const;
    double majorRadius() const;
    double minorRadius() const;
    WzGeVector3d majorAxis() const;
    WzGeVector3d minorAxis() const;
    WzGeVector3d normal() const;
    double startAng() const;
    double endAng() const;
    // endAng() - startAng(), as held (the end is start plus sweep).
    double sweepAng() const;
    WzGePoint3d startPoint() const;
    WzGePoint3d endPoint() const;
    WzGePlane& getPlane(WzGePlane& plane) const;
    bool isCircular(const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    bool isInside(const WzGePoint3d& point, const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    // Unit tangent at the angle.
    WzGeVector3d tangentAt(double angle) const;
    // Parameters inside the arc where the tangent is parallel to the direction
    // (appended); 0, or 147 when the direction leaves the ellipse's plane.
    int getTangentParams(const WzGeVector3d& direction, WzArray<double>& params) const;
    // Widens the extents by the arc.
    void getGeomExtents(WzGeExtents3d& extents) const;

    WzGeEllipArc3d& setCenter(const WzGePoint3d& center);
    WzGeEllipArc3d& setMajorRadius(double radius);
    WzGeEllipArc3d& setMinorRadius(double radius);
    WzGeEllipArc3d& setAxes(const WzGeVector3d& majorAxis, const WzGeVector3d& minorAxis);
    WzGeEllipArc3d& setAngles(double startAngle, double endAngle);
    WzGeEllipArc3d& set(const WzGeCircArc3d& arc);
    WzGeEllipArc3d& set(const WzGePoint3d& center, const WzGeVector3d& majorAxis, const WzGeVector3d& minorAxis,
                        double majorRadius, double minorRadius);
    WzGeEllipArc3d& set(const WzGePoint3d& center, const WzGeVector3d& majorAxis, const WzGeVector3d& minorAxis,
                        double majorRadius, double minorRadius, double startAngle, double endAngle);
    // Takes every value as given, the axes unit and the sweep in [0, 2 pi]
    // already: nothing is normalised or checked. Only for giving back an arc
    // from values read of one that was valid (a copy or undo record), so that
    // it comes back to the last bit.
    WzGeEllipArc3d& restore(const WzGePoint3d& center, const WzGeVector3d& majorAxis, const WzGeVector3d& minorAxis,
                            double majorRadius, double minorRadius, double startAngle, double sweepAngle);
    // Perpendicular (principal) axes with the same start and end points.
    WzGeEllipArc3d& orthogonalizeAxes(const WzGeTolerance& tol, WzGeStatus& status);
    WzGeEllipArc3d& orthogonalizeAxes(const WzGeTolerance& tol = WzGeSettings::defaultTolerance);

private:
    const WzGeEllipArc3dImpl* ellipImpl() const noexcept;
    WzGeEllipArc3dImpl* ellipImpl() noexcept;
};
