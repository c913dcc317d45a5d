/*
 * Describes an ellipse by a centre, two axis directions, two radii and an angle range, with the
 * geometry kept in an implementation object reached through ellipImpl(). Queries are const, and
 * those with a tolerance use the default one when none is given; setters return the handle for
 * chaining.
 */
#pragma once
// Public 2D ellipse and elliptical arc: forwards to WzGeEllipArc2dImpl.

#include "geometry/curves/WzGeCurve2d.h"
#include "geometry/base/WzGeVector2d.h"

// These types appear here as references and pointers, so forward declarations suffice and the
// implementation header stays out of this one.
class WzGeCircArc2d;
class WzGeEllipArc2dImpl;
class WzGeExtents2d;
class WzGeLinearEnt2d;

class WzGeEllipArc2d : public WzGeCurve2d
{
public:
    // The unit circle.
    WzGeEllipArc2d();
    WzGeEllipArc2d(const WzGeEllipArc2d&) = default;
    explicit WzGeEllipArc2d(const WzGeCircArc2d& arc);
    // The full ellipse.
    WzGeEllipArc2d(const WzGePoint2d& center, const WzGeVector2d& majorAxis, const WzGeVector2d& minorAxis,
                   double majorRadius, double minorRadius);
    // An end angle below the start wraps by whole turns: from 3 to 1 the arc sweeps about 4.283.
    WzGeEllipArc2d(const WzGePoint2d& center, const WzGeVector2d& majorAxis, const WzGeVector2d& minorAxis,
                   double majorRadius, double minorRadius, double startAngle, double endAngle);

    WzGePoint2d center() const;
    WzGeVector2d majorAxis() const;
    WzGeVector2d minorAxis() const;
    double majorRadius() const;
    double minorRadius() const;
    // The angles are ellipse parameters, not polar angles: with radii 2 and 1, the parameter pi/4
    // gives the point (1.414, 0.707), at a polar angle of about 26.6 degrees.
    double startAng() const;
    double endAng() const;
    WzGePoint2d startPoint() const;
    WzGePoint2d endPoint() const;
    bool isClockWise() const;
    bool isCircular(const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    // Tests against the full ellipse; the angle range plays no part.
    bool isInside(const WzGePoint2d& point, const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    // Up to two points where the linear entity meets the arc.
    bool intersectWith(const WzGeLinearEnt2d& line, int& count, WzGePoint2d& p1, WzGePoint2d& p2,
                       const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    // Widens the box by the arc.
    void getGeomExtents(WzGeExtents2d& extents) const;

    WzGeEllipArc2d& setCenter(const WzGePoint2d& center);
    WzGeEllipArc2d& setMajorRadius(double radius);
    WzGeEllipArc2d& setMinorRadius(double radius);
    WzGeEllipArc2d& setAxes(const WzGeVector2d& majorAxis, const WzGeVector2d& minorAxis);
    WzGeEllipArc2d& setAngles(double startAngle, double endAngle);
    WzGeEllipArc2d& set(const WzGeCircArc2d& arc);
    WzGeEllipArc2d& set(const WzGePoint2d& center, const WzGeVector2d& majorAxis, const WzGeVector2d& minorAxis,
                        double majorRadius, double minorRadius);
    WzGeEllipArc2d& set(const WzGePoint2d& center, const WzGeVector2d& majorAxis, const WzGeVector2d& minorAxis,
                        double majorRadius, double minorRadius, double startAngle, double endAngle);

private:
    const WzGeEllipArc2dImpl* ellipImpl() const noexcept;
    WzGeEllipArc2dImpl* ellipImpl() noexcept;
};
