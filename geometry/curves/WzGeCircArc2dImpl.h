#pragma once
// Implementation of the 2D circle and circular arc. The orientation is carried
// by the sign of sweepAng: positive counter-clockwise, negative clockwise. The
// parameter p runs from 0 at the start point to |sweepAng| at the end point and
// denotes the counter-clockwise angle startAng + p (counter-clockwise arc) or
// startAng - p (clockwise arc), measured from refVec.

#include "geometry/curves/WzGeArcStatus.h"
#include "geometry/curves/WzGeCurve2dImpl.h"
#include "geometry/base/WzGeImplPool.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGeVector2d.h"

class WzGeCurve2d;
class WzGeExtents2d;
class WzGeLine2d;
class WzGeLinearEnt2dImpl;

class WzGeCircArc2dImpl : public WzGeCurve2dImpl
{
    WZ_GE_POOLED_IMPL(WzGeCircArc2dImpl)

public:
    // The unit circle, counter-clockwise.
    WzGeCircArc2dImpl() = default;
    WzGeCircArc2dImpl(const WzGeCircArc2dImpl&) = default;
    WzGeCircArc2dImpl& operator=(const WzGeCircArc2dImpl&) = default;
    // From a chord and a bulge (or, with the flag, a height over the chord).
    WzGeCircArc2dImpl(const WzGePoint2d& start, const WzGePoint2d& end, double value, bool isHeight);

    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    WzGeEntity2dImpl* copy() const override;
    bool isEqualTo(const WzGeEntity2dImpl& other, const WzGeTolerance& tol) const override;
    // A matrix that does not map circles onto circles (a non-uniform scale) is
    // refused with the not-implemented failure and the arc is left unchanged.
    WzGeEntity2dImpl& transformBy(const WzGeMatrix2d& m) override;
    bool isOn(const WzGePoint2d& point, const WzGeTolerance& tol) const override;
    using WzGeCurve2dImpl::isOn;

    // [0, |sweepAng|], with the start and end points.
    void getInterval(WzGeInterval& interval, WzGePoint2d& start, WzGePoint2d& end) const override;
    void getInterval(WzGeInterval& interval) const override;
    WzGeCurve2dImpl& reverseParam() override;
    // The part of the arc between the two parameters becomes the arc, in the
    // same direction; false for an interval not bounded on both sides or with
    // its bounds in the wrong order.
    bool setInterval(const WzGeInterval& interval) override;
    // The full circle in the arc's direction.
    WzGeCurve2dImpl& setInterval() override;
    double paramOf(const WzGePoint2d& point, const WzGeTolerance& tol) const override;
    bool isClosed(const WzGeTolerance& tol) const override;
    bool isPeriodic(double& period) const override;
    double length(const WzGeTolerance& tol) const override;
    double lengthBetween(double from, double to, const WzGeTolerance& tol) const override;
    double paramAtLength(double datum, double length, bool positiveDirection, double tol) const override;
    // The area between the arc from `from` to `to` and its chord.
    bool area(double from, double to, double& value, const WzGeTolerance& tol) const override;
    bool hasStartPoint(WzGePoint2d& point) const override;
    bool hasEndPoint(WzGePoint2d& point) const override;
    WzGePoint2d evalPoint(double param, int count, WzArray<WzGeVector2d>& derivatives) const override;
    WzGePoint2d evalPoint(double param) const override;
    // The parameters appended are the angles from refVec (startAng + p, or
    // startAng - p for a clockwise arc); from = to = 0 samples the whole arc.
    void appendSamplePoints(double from, double to, double approximation, WzArray<WzGePoint2d>& points,
                            WzArray<double>* params) const override;
    using WzGeCurve2dImpl::appendSamplePoints;
    // The oriented box of the arc: the chord and the arc's height over it (a
    // major arc: its diameter along the chord and its depth across it).
    WzGeBoundBlock2d boundBlock() const override;
    using WzGeCurve2dImpl::boundBlock;

    // Inside the full circle.
    bool isInside(const WzGePoint2d& point, const WzGeTolerance& tol) const;
    const WzGePoint2d& center() const noexcept { return m_center; }
    double radius() const noexcept { return m_radius; }
    const WzGeVector2d& refVec() const noexcept { return m_refVec; }
    double storedStartAng() const noexcept { return m_startAng; }
    double sweepAng() const noexcept { return m_sweepAng; }
    // Public angles: a clockwise arc's are measured clockwise.
    double startAng() const;
    double endAng() const;
    bool isClockWise() const noexcept { return m_sweepAng < 0.0; }
    WzGePoint2d startPoint() const;
    WzGePoint2d endPoint() const;
    // The start angle measured from the X axis (clockwise for a clockwise arc),
    // in [0, 2 pi), and that plus |sweepAng|.
    double absoluteStartAngle() const;
    double absoluteEndAngle() const;

    WzGeCircArc2dImpl& setCenter(const WzGePoint2d& center) noexcept;
    WzGeCircArc2dImpl& setRadius(double radius) noexcept;
    // Stored as given (a non-finite angle reports 5 and changes nothing).
    WzGeCircArc2dImpl& setAngles(double startAngle, double endAngle);
    // The rest of the circle, in the opposite direction from the same start.
    WzGeCircArc2dImpl& takeComplement();
    WzGeCircArc2dImpl& setRefVec(const WzGeVector2d& refVec);
    // Chord and bulge (the tangent of a quarter of the sweep; negative turns
    // clockwise), or with `isHeight` the height of the arc over the chord.
    // Equal points or a zero bulge report 5 and change nothing.
    WzGeCircArc2dImpl& set(const WzGePoint2d& start, const WzGePoint2d& end, double value, bool isHeight);
    WzGeCircArc2dImpl& set(const WzGePoint2d& p1, const WzGePoint2d& p2, const WzGePoint2d& p3,
                           WzGeArcStatus& status);
    // Without a circle through the points: the half circle from p1 over the
    // p1-p3 chord (p1-p2 when p1 and p3 coincide), or the default circle.
    WzGeCircArc2dImpl& set(const WzGePoint2d& p1, const WzGePoint2d& p2, const WzGePoint2d& p3);
    WzGeCircArc2dImpl& set(const WzGePoint2d& center, double radius, double startAngle, double endAngle,
                           const WzGeVector2d& refVec, bool isClockWise);
    WzGeCircArc2dImpl& set(const WzGePoint2d& center, double radius) noexcept;

    // Widens the extents by the arc (its end points and the quadrant points it
    // passes).
    void getGeomExtents(WzGeExtents2d& extents) const;

    // Crossings with another arc or a line, ray or segment: numInt and the
    // points start at 0 and the origin, the first point found fills p1. Of two
    // crossing circles the point to the right of the line from this centre to
    // the other's comes first; a line's crossings come in the order of the
    // roots along it. A point at the end of an arc that is not a full circle
    // does not count against a line (arcs chained end to start meet once).
    bool intersectWith(const WzGeCircArc2dImpl& arc, int& numInt, WzGePoint2d& p1, WzGePoint2d& p2,
                       const WzGeTolerance& tol) const;
    bool intersectWith(const WzGeLinearEnt2dImpl& line, int& numInt, WzGePoint2d& p1, WzGePoint2d& p2,
                       const WzGeTolerance& tol) const;
    // The tangent line at a point of the circle (direction: the radius turned
    // by +90 degrees); status 10, or 9 / 11 (and false) for a point outside or
    // inside.
    bool tangent(const WzGePoint2d& point, WzGeLine2d& line, const WzGeTolerance& tol, WzGeArcStatus& status) const;
    bool tangent(const WzGePoint2d& point, WzGeLine2d& line, const WzGeTolerance& tol) const;
    // The counter-clockwise arc of radius |radius| tangent to two curves
    // (circular arcs or linear entities) from its contact with the first to its
    // contact with the second. param1 and param2 are hints in (the side or
    // candidate chosen) and the contact parameters out. Without a solution the
    // arc and the parameters are left as they were and success is false.
    WzGeCircArc2dImpl& set(const WzGeCurve2d& curve1, const WzGeCurve2d& curve2, double radius, double& param1,
                           double& param2, bool& success);

    // Whether the point moved by -distance along its direction from the arc's
    // centre lies on the arc.
    static bool isOnOffset(const WzGeCircArc2dImpl& arc, const WzGePoint2d& point, double distance);
    // The two crossings of the line through a and b with the circle, in the
    // order of the roots (equal for a tangent line); false when they miss.
    static bool lineCircleIntersect2d(const WzGePoint2d& a, const WzGePoint2d& b, const WzGePoint2d& centre,
                                      double radius, WzGePoint2d& q1, WzGePoint2d& q2);

private:
    // Counter-clockwise angle of the point at parameter p.
    double angleAt(double param) const noexcept
    {
        return m_sweepAng < 0.0 ? m_startAng - param : m_startAng + param;
    }
    // Signed angle from refVec to v (negative when refVec x v <= 0).
    double signedAngleFromRef(const WzGeVector2d& v) const;

    WzGePoint2d m_center;
    WzGeVector2d m_refVec{1.0, 0.0};
    double m_radius = 1.0;
    double m_startAng = 0.0;
    double m_sweepAng = 6.283185307179586;
};
