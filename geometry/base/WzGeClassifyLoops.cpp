/*
 * Decides how two polygon loops nest by testing the vertices of each against the other.
 * classifyLoops passes one vertex at a time to pointInLoop, and the first vertex found off the
 * boundary settles that loop. pointInLoop looks for a boundary hit edge by edge and otherwise goes
 * by the parity of the edge crossings.
 */
#include "geometry/base/WzGeClassifyLoops.h"

#include <cmath>
#include <utility>

#include "runtime/errors/WzError.h"

namespace
{
const WzGePoint2d& loopPoint(const WzArray<WzGePoint2d>& points, std::int32_t index)
{
    if (index < 0)
        throw WzError_InvalidIndex();
    return points.getAt(static_cast<WzArray<WzGePoint2d>::size_type>(index));
}
} // namespace

int pointInLoop(const WzGePoint2d& point, const WzArray<std::int32_t>& loop,
                const WzArray<WzGePoint2d>& points, const WzGeTolerance& tol)
{
    const auto n = loop.length();
    unsigned crossings = 0;
    for (WzArray<std::int32_t>::size_type i = 0; i < n; ++i)
    {
        WzGePoint2d a = loopPoint(points, loop.getAt(i));
        // The modulo joins the last vertex back to the first, so the loop needs no repeated
        // closing point.
        WzGePoint2d b = loopPoint(points, loop.getAt((i + 1) % n));
        if (a.isEqualTo(b))
            continue;
        if (a.y > b.y)
            std::swap(a, b);
        const WzGeVector2d edge = b - a;
        const double edgeLength = edge.length();
        const WzGeVector2d unit = edge / edgeLength;
        const WzGeVector2d toA = a - point;
        const WzGeVector2d toB = b - point;
        const double distance = std::fabs(unit.x * (point.y - a.y) - unit.y * (point.x - a.x));
        if (distance <= tol.pointValue)
        {
            // Being near the infinite line is not enough: a negative dot product means the ends
            // lie on opposite sides of the point.
            if (point.isEqualTo(a, tol) || point.isEqualTo(b, tol) || toA.dotProduct(toB) < 0.0)
                return 2;
        }
        const double dy = b.y - a.y;
        // Testing slightly above the point keeps a vertex at its height from counting twice. For
        // the diamond (1,0), (0,1), (-1,0), (0,-1) and the point (2,0), only the two upper edges
        // straddle y; they cross at x = 1 and x = -1, so the count is 2 and the point is outside.
        const double y = point.y + tol.pointValue;
        if ((dy > 1e-10 || dy < -1e-10) && a.y < y && y < b.y && dy > tol.vectorValue * edgeLength)
        {
            const double xAtY = a.x + (point.y - a.y) * edge.x / dy;
            if (point.x > xAtY)
                ++crossings;
        }
    }
    return static_cast<int>(crossings % 2);
}

int classifyLoops(const WzArray<WzGePoint2d>& points, const WzArray<std::int32_t>& loopA,
                  const WzArray<std::int32_t>& loopB, const WzGeTolerance& tol)
{
    for (const std::int32_t index : loopA)
    {
        const int where = pointInLoop(loopPoint(points, index), loopB, points, tol);
        if (where == 1)
            return 2;
        // One outside vertex rules out this nesting; a vertex on the boundary (2) moves on to the
        // next.
        if (where == 0)
            break;
    }
    for (const std::int32_t index : loopB)
    {
        const int where = pointInLoop(loopPoint(points, index), loopA, points, tol);
        if (where == 1)
            return 1;
        if (where == 0)
            break;
    }
    return 0;
}
