#pragma once
// A terminal conveyor node that intersects everything reaching it with one
// infinite line and keeps the crossing lying farthest along the line's
// direction: t(X) = (X - origin) . direction, a crossing replacing the result
// only when its t is strictly greater than the best so far (which starts at
// 0, so crossings at or behind the origin never count and ties keep the
// first). Circles and circular arcs are intersected exactly; everything else
// comes as the simplifier's polylines, within the deviation in force.

#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "gi/conveyor/WzGiConveyorNode.h"
#include "gi/simplifier/WzGiGeometrySimplifier.h"

class LineIntersectCalculator : public WzGiConveyorNodeImpl<LineIntersectCalculator, WzGiConveyorNode>,
                                public WzGiGeometrySimplifier
{
public:
    // The direction is used as given (not normalised).
    LineIntersectCalculator(const WzGePoint3d& origin, const WzGeVector3d& direction);
    ~LineIntersectCalculator() override;

    // The simplifier takes the context's traits and deviation.
    void setDrawContext(WzGiConveyorContext* pContext);
    WzGiConveyorGeometry& conveyorTarget() { return *this; }
    // The farthest crossing in front of the origin, else the origin.
    const WzGePoint3d& result() const noexcept { return m_result; }

    void circleProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                    const WzGeVector3d* pExtrusion = nullptr) override;
    void circle3ptProc(const WzGePoint3d& first, const WzGePoint3d& second, const WzGePoint3d& third,
                       const WzGeVector3d* pExtrusion = nullptr) override;
    void circArcProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                     const WzGeVector3d& startVector, double sweepAngle, std::int32_t arcType = 0,
                     const WzGeVector3d* pExtrusion = nullptr) override;
    void circArc3ptProc(const WzGePoint3d& start, const WzGePoint3d& point, const WzGePoint3d& end,
                        std::int32_t arcType = 0, const WzGeVector3d* pExtrusion = nullptr) override;
    void polylineOut(std::uint32_t count, const WzGePoint3d* pPoints) override;
    void xlineDirProc(const WzGePoint3d&, const WzGeVector3d&) override {}
    void rayDirProc(const WzGePoint3d&, const WzGeVector3d&) override {}

private:
    void candidate(const WzGePoint3d& point);
    // Crossings of the circle (centre, radius, unit normal); with a start
    // vector and sweep only those on that arc.
    void circleCrossings(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                         const WzGeVector3d* pStart, double sweep);

    WzGePoint3d m_origin;
    WzGeVector3d m_direction;
    WzGePoint3d m_result;
    double m_best = 0.0;
};
