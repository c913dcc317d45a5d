#include "geometry/surfaces/WzGeNurbSurfaceOffset.h"

#include <cmath>
#include <vector>

#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/surfaces/WzGeNurbSurface.h"

namespace
{
struct OffsetNet
{
    const WzArray<WzGePoint3d>& points;
    int nu, nv;
    const WzGePoint3d& at(int i, int j) const { return points[static_cast<std::uint32_t>(i * nv + j)]; }
};

// The edge from (i, j) to the first point along (di, dj) distinct from it; the
// last difference when every point up to the border coincides, zero on the
// border. `squaredRule`: distinct when the squared length exceeds 1e-10.
WzGeVector3d offsetNetEdge(const OffsetNet& net, int i, int j, int di, int dj, bool squaredRule)
{
    WzGeVector3d edge(0.0, 0.0, 0.0);
    const WzGePoint3d& p = net.at(i, j);
    for (int a = i + di, b = j + dj; a >= 0 && a < net.nu && b >= 0 && b < net.nv; a += di, b += dj)
    {
        edge = net.at(a, b) - p;
        const bool distinct = squaredRule ? edge.lengthSqrd() > 1e-10 : !edge.isZeroLength();
        if (distinct)
            break;
    }
    return edge;
}

void addOffsetQuadrant(WzGeVector3d& sum, const WzGeVector3d& a, const WzGeVector3d& b)
{
    if (a.isZeroLength() || b.isZeroLength())
        return;
    WzGeVector3d cross = a.crossProduct(b);
    const double len = cross.length();
    if (len > 1e-10)
        cross /= len;
    sum += cross;
}

// The sum of the unit normals of the up to four quadrants around (i, j), all
// along the surface's u x v.
WzGeVector3d offsetNetNormalSum(const OffsetNet& net, int i, int j)
{
    WzGeVector3d sum(0.0, 0.0, 0.0);
    const bool hasUp = i < net.nu - 1, hasUm = i > 0, hasVp = j < net.nv - 1, hasVm = j > 0;
    if (hasUp && hasVp)
        addOffsetQuadrant(sum, offsetNetEdge(net, i, j, 1, 0, false), offsetNetEdge(net, i, j, 0, 1, false));
    if (hasUm && hasVp)
        addOffsetQuadrant(sum, offsetNetEdge(net, i, j, 0, 1, false), offsetNetEdge(net, i, j, -1, 0, false));
    if (hasUm && hasVm)
        addOffsetQuadrant(sum, offsetNetEdge(net, i, j, -1, 0, false), offsetNetEdge(net, i, j, 0, -1, false));
    if (hasUp && hasVm)
        addOffsetQuadrant(sum, offsetNetEdge(net, i, j, 0, -1, true), offsetNetEdge(net, i, j, 1, 0, true));
    return sum;
}
} // namespace

bool offsetNurbSurfaceControlNet(WzGeNurbSurface& surface, double distance)
{
    int degreeU = 0, degreeV = 0, nu = 0, nv = 0;
    std::int32_t propertiesU = 0, propertiesV = 0;
    WzArray<WzGePoint3d> points;
    WzArray<double> weights;
    WzGeKnotVector knotsU, knotsV;
    surface.getDefinition(degreeU, degreeV, propertiesU, propertiesV, nu, nv, points, weights, knotsU, knotsV);
    if (nu <= 0 || nv <= 0 || !std::isfinite(distance))
        return false;
    const OffsetNet net{points, nu, nv};
    WzArray<WzGePoint3d> moved = points;
    std::vector<std::uint32_t> pending;
    WzGeVector3d last(0.0, 0.0, 0.0);
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j)
        {
            const std::uint32_t k = static_cast<std::uint32_t>(i * nv + j);
            WzGeVector3d n = offsetNetNormalSum(net, i, j);
            if (n.isZeroLength())
            {
                pending.push_back(k);
                continue;
            }
            n.normalize();
            last = n;
            for (std::uint32_t q : pending)
                moved[q] = points[q] + n * distance;
            pending.clear();
            moved[k] = points[k] + n * distance;
        }
    if (!pending.empty())
    {
        if (last.isZeroLength())
            return false;
        for (std::uint32_t q : pending)
            moved[q] = points[q] + last * distance;
    }
    // Set aside first: points moved beyond what a surface may hold are refused
    // (error 144), and the surface must keep its definition then.
    WzGeNurbSurface offset;
    offset.set(degreeU, degreeV, propertiesU, propertiesV, nu, nv, moved, weights, knotsU, knotsV,
               WzGeSettings::defaultTolerance);
    if (offset.numControlPointsInU() == 0)
        return false;
    const bool reversed = surface.isNormalReversed();
    surface = offset;
    if (surface.isNormalReversed() != reversed)
        surface.reverseNormal();
    return true;
}
