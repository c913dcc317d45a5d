#pragma once
// Implementations of the 2D straight entities: the common base (a point and a
// direction, the point at parameter t being point + t direction), the infinite
// line and the bounded segment.

#include "geometry/curves/WzGeCurve2dImpl.h"
#include "geometry/base/WzGeImplPool.h"

class WzGeLinearEnt2dImpl : public WzGeCurve2dImpl
{
public:
    WzGeLinearEnt2dImpl() = default;
    WzGeLinearEnt2dImpl(const WzGePoint2d& point, const WzGeVector2d& direction)
        : m_point(point), m_direction(direction) {}
    WzGeLinearEnt2dImpl(const WzGeLinearEnt2dImpl&) = default;
    WzGeLinearEnt2dImpl& operator=(const WzGeLinearEnt2dImpl&) = default;

    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    WzGeEntity2dImpl* copy() const override;
    bool isEqualTo(const WzGeEntity2dImpl& other, const WzGeTolerance& tol) const override;
    WzGeEntity2dImpl& transformBy(const WzGeMatrix2d& m) override;
    // Distance from the infinite line within tol.pointValue.
    bool isOn(const WzGePoint2d& point, const WzGeTolerance& tol) const override;
    using WzGeCurve2dImpl::isOn;
    void getInterval(WzGeInterval& interval, WzGePoint2d& start, WzGePoint2d& end) const override;
    using WzGeCurve2dImpl::getInterval;
    WzGeCurve2dImpl& reverseParam() override;
    // 0 for a zero direction.
    double paramOf(const WzGePoint2d& point, const WzGeTolerance& tol) const override;
    bool isPeriodic(double& period) const override;
    WzGePoint2d evalPoint(double param) const override;
    using WzGeCurve2dImpl::evalPoint;
    void appendSamplePoints(double from, double to, double approximation, WzArray<WzGePoint2d>& points,
                            WzArray<double>* params) const override;
    using WzGeCurve2dImpl::appendSamplePoints;

    // The crossing point of the two carrier lines (written even when it lies
    // outside an entity); true only when it lies on both.
    virtual bool intersectWith(const WzGeLinearEnt2dImpl& other, WzGePoint2d& point,
                               const WzGeTolerance& tol) const;
    virtual bool overlap(const WzGeLinearEnt2dImpl& other, const WzGeTolerance& tol) const;
    // A zero direction reports 5.
    virtual bool isParallelTo(const WzGeLinearEnt2dImpl& other, const WzGeTolerance& tol) const;
    virtual bool isPerpendicularTo(const WzGeLinearEnt2dImpl& other, const WzGeTolerance& tol) const;
    // Parallel and on one carrier line.
    virtual bool isColinearTo(const WzGeLinearEnt2dImpl& other, const WzGeTolerance& tol) const;
    // The line through the point along the direction turned by -90 degrees.
    virtual void getPerpLine(const WzGePoint2d& point, WzGeLinearEnt2dImpl& line) const;
    virtual WzGePoint2d pointOnLine() const;
    virtual WzGeVector2d direction() const;
    virtual void getLine(WzGeLinearEnt2dImpl& line) const;
    // Whether the point's parameter lies in the entity's interval (or the point
    // is one of its end points).
    virtual bool isOnExtent(const WzGePoint2d& point, const WzGeTolerance& tol) const;

    const WzGePoint2d& basePoint() const noexcept { return m_point; }
    const WzGeVector2d& rawDirection() const noexcept { return m_direction; }
    void setPointAndDirection(const WzGePoint2d& point, const WzGeVector2d& direction) noexcept
    {
        m_point = point;
        m_direction = direction;
    }

protected:
    WzGePoint2d m_point;
    WzGeVector2d m_direction;
};

class WzGeLine2dImpl : public WzGeLinearEnt2dImpl
{
    WZ_GE_POOLED_IMPL(WzGeLine2dImpl)

public:
    WzGeLine2dImpl() = default;
    WzGeLine2dImpl(const WzGePoint2d& point, const WzGeVector2d& direction) : WzGeLinearEnt2dImpl(point, direction) {}
    WzGeLine2dImpl(const WzGeLine2dImpl&) = default;
    WzGeLine2dImpl& operator=(const WzGeLine2dImpl&) = default;

    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    WzGeEntity2dImpl* copy() const override;
    void getInterval(WzGeInterval& interval) const override;
    using WzGeLinearEnt2dImpl::getInterval;
    double distanceTo(const WzGePoint2d& point, const WzGeTolerance& tol) const override;
    using WzGeLinearEnt2dImpl::distanceTo;
    bool isOnExtent(const WzGePoint2d& point, const WzGeTolerance& tol) const override;
};

// The half-line { point + t direction : t >= 0 }.
class WzGeRay2dImpl : public WzGeLinearEnt2dImpl
{
    WZ_GE_POOLED_IMPL(WzGeRay2dImpl)

public:
    // From (0, 0) along (1, 0).
    WzGeRay2dImpl() : WzGeLinearEnt2dImpl(WzGePoint2d(0.0, 0.0), WzGeVector2d(1.0, 0.0)) {}
    WzGeRay2dImpl(const WzGePoint2d& point, const WzGeVector2d& direction) : WzGeLinearEnt2dImpl(point, direction) {}
    WzGeRay2dImpl(const WzGeRay2dImpl&) = default;
    WzGeRay2dImpl& operator=(const WzGeRay2dImpl&) = default;

    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    WzGeEntity2dImpl* copy() const override;
    // Bounded below at 0, unbounded above.
    void getInterval(WzGeInterval& interval) const override;
    using WzGeLinearEnt2dImpl::getInterval;
    bool hasStartPoint(WzGePoint2d& point) const override;
    bool hasEndPoint(WzGePoint2d& point) const override;
    // False for parallel directions (|cross| against |this direction|^2 times
    // tol.vectorValue) and for a crossing behind the start (nothing written
    // then); otherwise the point is written and the answer is whether it lies
    // on both entities.
    bool intersectWith(const WzGeLinearEnt2dImpl& other, WzGePoint2d& point,
                       const WzGeTolerance& tol) const override;
};

class WzGeLineSeg2dImpl : public WzGeLinearEnt2dImpl
{
    WZ_GE_POOLED_IMPL(WzGeLineSeg2dImpl)

public:
    WzGeLineSeg2dImpl() = default;
    WzGeLineSeg2dImpl(const WzGePoint2d& start, const WzGePoint2d& end) : WzGeLinearEnt2dImpl(start, end - start) {}
    WzGeLineSeg2dImpl(const WzGeLineSeg2dImpl&) = default;
    WzGeLineSeg2dImpl& operator=(const WzGeLineSeg2dImpl&) = default;

    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    WzGeEntity2dImpl* copy() const override;
    bool isEqualTo(const WzGeEntity2dImpl& other, const WzGeTolerance& tol) const override;
    // On the span from parameter 0 to 1 (not the stored range).
    bool isOn(const WzGePoint2d& point, const WzGeTolerance& tol) const override;
    using WzGeLinearEnt2dImpl::isOn;
    void getInterval(WzGeInterval& interval) const override;
    using WzGeLinearEnt2dImpl::getInterval;
    WzGeCurve2dImpl& reverseParam() override;
    bool setInterval(const WzGeInterval& interval) override;
    WzGeCurve2dImpl& setInterval() override;
    bool isPeriodic(double& period) const override;
    double length(const WzGeTolerance& tol) const override;
    double lengthBetween(double from, double to, const WzGeTolerance& tol) const override;
    bool hasStartPoint(WzGePoint2d& point) const override;
    bool hasEndPoint(WzGePoint2d& point) const override;

    WzGeLineSeg2dImpl& set(const WzGePoint2d& start, const WzGePoint2d& end);
    WzGeLineSeg2dImpl& set(const WzGePoint2d& point, const WzGeVector2d& vector);
    // The line through the mid point along the unit direction turned by +90 degrees.
    void getBisector(WzGeLinearEnt2dImpl& line) const;
    WzGePoint2d pointAtFraction(double fraction) const;
    WzGePoint2d startPoint() const;
    WzGePoint2d midPoint() const;
    WzGePoint2d endPoint() const;

private:
    double m_startParam = 0.0;
    double m_endParam = 1.0;
};
