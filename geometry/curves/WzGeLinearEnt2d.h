#pragma once
// Public 2D straight entities: the infinite line and the segment. The point at
// parameter t is pointOnLine + t times the stored (unnormalised) direction.

#include "geometry/curves/WzGeCurve2d.h"

class WzGeLinearEnt2dImpl;
class WzGeLineSeg2dImpl;

class WzGeLinearEnt2d : public WzGeCurve2d
{
public:
    WzGeLinearEnt2d(const WzGeLinearEnt2d&) = default;
    WzGeLinearEnt2d& operator=(const WzGeLinearEnt2d&) = default;

    // False when the directions are parallel within the tolerance; otherwise the
    // crossing point of the carrier lines, true only when it lies on both.
    bool intersectWith(const WzGeLinearEnt2d& other, WzGePoint2d& point,
                       const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    bool isParallelTo(const WzGeLinearEnt2d& other, const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    bool isPerpendicularTo(const WzGeLinearEnt2d& other,
                           const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    bool isColinearTo(const WzGeLinearEnt2d& other, const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    WzGeLine2d& getPerpLine(const WzGePoint2d& point, WzGeLine2d& line) const;
    WzGePoint2d pointOnLine() const;
    WzGeVector2d direction() const;
    WzGeLine2d& getLine(WzGeLine2d& line) const;

protected:
    WzGeLinearEnt2d() noexcept = default;
    const WzGeLinearEnt2dImpl* linearImpl() const noexcept;
};

class WzGeLine2d : public WzGeLinearEnt2d
{
public:
    WzGeLine2d();
    WzGeLine2d(const WzGePoint2d& point, const WzGeVector2d& direction);
    WzGeLine2d(const WzGePoint2d& first, const WzGePoint2d& second);
    WzGeLine2d(const WzGeLine2d&) = default;
    WzGeLine2d& operator=(const WzGeLine2d&) = default;

    WzGeLine2d& set(const WzGePoint2d& point, const WzGeVector2d& direction);
    WzGeLine2d& set(const WzGePoint2d& first, const WzGePoint2d& second);

    // The coordinate axes; their implementations live in static storage.
    static const WzGeLine2d kXAxis;
    static const WzGeLine2d kYAxis;

private:
    struct StaticTag {};
    WzGeLine2d(StaticTag, WzGeLinearEnt2dImpl* pStatic) noexcept;
};

// The half-line from a point along a direction (parameters from 0 upwards).
class WzGeRay2d : public WzGeLinearEnt2d
{
public:
    // From (0, 0) along (1, 0).
    WzGeRay2d();
    // The point and the direction as given (not normalised).
    WzGeRay2d(const WzGePoint2d& point, const WzGeVector2d& direction);
    WzGeRay2d(const WzGeRay2d&) = default;
    WzGeRay2d& operator=(const WzGeRay2d&) = default;

    WzGeRay2d& set(const WzGePoint2d& point, const WzGeVector2d& direction);
    // From the first point through the second.
    WzGeRay2d& set(const WzGePoint2d& first, const WzGePoint2d& second);
};

class WzGeLineSeg2d : public WzGeLinearEnt2d
{
public:
    WzGeLineSeg2d();
    WzGeLineSeg2d(const WzGePoint2d& start, const WzGePoint2d& end);
    WzGeLineSeg2d(const WzGeLineSeg2d&) = default;
    // Copies the segment's data into the implementation held when both hold
    // segments; otherwise holds a copy of the source's implementation.
    WzGeLineSeg2d& operator=(const WzGeLineSeg2d& source);

    WzGeLineSeg2d& set(const WzGePoint2d& start, const WzGePoint2d& end);
    WzGeLineSeg2d& set(const WzGePoint2d& point, const WzGeVector2d& vector);
    WzGeLine2d& getBisector(WzGeLine2d& line) const;
    WzGePoint2d pointAtFraction(double fraction) const;
    WzGePoint2d startPoint() const;
    WzGePoint2d midPoint() const;
    WzGePoint2d endPoint() const;
    // Whether the point's parameter lies in the segment's range.
    bool isOnExtent(const WzGePoint2d& point, const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;

private:
    const WzGeLineSeg2dImpl* segImpl() const noexcept;
    WzGeLineSeg2dImpl* segImpl() noexcept;
};
