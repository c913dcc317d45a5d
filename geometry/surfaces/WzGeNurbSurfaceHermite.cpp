// The bicubic Hermite construction: one Bezier patch per grid cell from the
// points, first derivatives and twists of its corners, joined with double
// interior knots (C1, every grid point and its derivatives kept).

#include "geometry/surfaces/WzGeNurbSurfaceImpl.h"

#include "geometry/nurbs/WzGeKnotVector.h"
#include "runtime/errors/WzError.h"

namespace
{
// What the patch needs at one grid point: position, first derivatives along u and v, and the mixed
// second derivative. The derivatives are per unit of the surface parameters, so they must be
// scaled by the cell size.
struct HermiteCorner
{
    WzGePoint3d p;
    WzGeVector3d u, v, twist;
};

// The 16 points of a patch net b[r][c] (r along v, c along u) from its corners
// (i, j), (i + 1, j), (i, j + 1), (i + 1, j + 1).
void hermitePatchToBezier(WzGePoint3d (&b)[4][4], const HermiteCorner (&k)[4], double du, double dv)
{
    // A cubic Bezier curve leaves its end with the derivative 3 * (b1 - b0) / du, so the next
    // point lies u * du / 3 from the corner. With du = 2 and u = (3, 0, 0) the offset is (2, 0,
    // 0).
    auto a = [du](const WzGeVector3d& x) { return x * du / 3.0; };
    auto bt = [dv](const WzGeVector3d& x) { return x * dv / 3.0; };
    auto ab = [du, dv](const WzGeVector3d& x) { return x * du * dv / 9.0; };
    b[0][0] = k[0].p;
    b[0][3] = k[1].p;
    b[3][0] = k[2].p;
    b[3][3] = k[3].p;
    b[0][1] = k[0].p + a(k[0].u);
    b[0][2] = k[1].p - a(k[1].u);
    b[3][1] = k[2].p + a(k[2].u);
    b[3][2] = k[3].p - a(k[3].u);
    b[1][0] = k[0].p + bt(k[0].v);
    b[2][0] = k[2].p - bt(k[2].v);
    b[1][3] = k[1].p + bt(k[1].v);
    b[2][3] = k[3].p - bt(k[3].v);
    // An inner point completes the parallelogram of its corner and the two edge points beside it,
    // then adds the twist term. The term is subtracted at corners 1 and 2, where just one of the
    // two directions runs backwards.
    b[1][1] = b[0][1] + (b[1][0] - b[0][0]) + ab(k[0].twist);
    b[1][2] = b[0][2] + (b[1][3] - b[0][3]) - ab(k[1].twist);
    b[2][1] = b[3][1] + (b[2][0] - b[3][0]) - ab(k[2].twist);
    b[2][2] = b[3][2] + (b[2][3] - b[3][3]) + ab(k[3].twist);
}

// Copies a net held with the U index fastest into U-major order.
void transposeControlNet(WzArray<WzGePoint3d>& out, const WzArray<WzGePoint3d>& net, int countU, int countV)
{
    // With countU = 4 and countV = 6, the point in row 2, column 1 moves from entry 2 * 4 + 1 = 9
    // to entry 1 * 6 + 2 = 8.
    out.setLogicalLength(static_cast<std::uint32_t>(countU) * static_cast<std::uint32_t>(countV));
    for (int r = 0; r < countV; ++r)
        for (int c = 0; c < countU; ++c)
            out[static_cast<std::uint32_t>(c * countV + r)] = net[static_cast<std::uint32_t>(r * countU + c)];
}

WzGeKnotVector hermiteKnots(const WzArray<double>& params)
{
    WzGeKnotVector knots(1e-9);
    const int n = static_cast<int>(params.length());
    for (int i = 0; i < n; ++i)
    {
        // End parameters appear four times and inner ones twice, giving 2n + 4 knots for 2n
        // control points of order 4. Parameters 0, 1, 3 become 0, 0, 0, 0, 1, 1, 3, 3, 3, 3.
        const int copies = i == 0 || i == n - 1 ? 4 : 2;
        for (int c = 0; c < copies; ++c)
            knots.append(params[static_cast<std::uint32_t>(i)]);
    }
    return knots;
}
} // namespace

WzGeNurbSurfaceImpl& WzGeNurbSurfaceImpl::setBicubicHermite(const WzArray<WzGePoint3d>& points,
                                                            const WzArray<WzGeVector3d>& uDerivs,
                                                            const WzArray<WzGeVector3d>& vDerivs,
                                                            const WzArray<WzGeVector3d>& twists,
                                                            const WzArray<double>& uParams,
                                                            const WzArray<double>& vParams)
{
    const std::uint32_t nU = uParams.length(), nV = vParams.length();
    // Twice the grid in each direction must stay a count `set` can take.
    if (nU < 2 || nV < 2 || nU > static_cast<std::uint32_t>(WzSisl::kMaxControlPoints) ||
        nV > static_cast<std::uint32_t>(WzSisl::kMaxControlPoints))
        throw WzError_InvalidIndex();
    // The product is taken in 64 bits so that a large grid cannot wrap round and pass the length
    // test.
    const std::uint64_t cells = std::uint64_t(nU) * nV;
    if (points.length() < cells || uDerivs.length() < cells || vDerivs.length() < cells || twists.length() < cells)
        throw WzError_InvalidIndex();
    // Double inner knots give two control points per grid line, so a 3 by 2 grid needs a 6 by 4
    // net.
    const int countU = static_cast<int>(2 * nU), countV = static_cast<int>(2 * nV);
    if (std::uint64_t(countU) * std::uint64_t(countV) > std::uint64_t(WzSisl::kMaxControlPoints))
    {
        // More control points than a surface may hold.
        WzGeSettings::errorHandler(eGeneralModelingFailure);
        return *this;
    }
    WzArray<WzGePoint3d> net;
    net.setLogicalLength(static_cast<std::uint32_t>(countU * countV));
    // Reads the caller's arrays with the U index fastest.
    auto node = [&](std::uint32_t i, std::uint32_t j) {
        const std::uint32_t k = j * nU + i;
        return HermiteCorner{points[k], uDerivs[k], vDerivs[k], twists[k]};
    };
    for (std::uint32_t j = 0; j + 1 < nV; ++j)
        for (std::uint32_t i = 0; i + 1 < nU; ++i)
        {
            const HermiteCorner corners[4] = {node(i, j), node(i + 1, j), node(i, j + 1), node(i + 1, j + 1)};
            WzGePoint3d b[4][4];
            hermitePatchToBezier(b, corners, uParams[i + 1] - uParams[i], vParams[j + 1] - vParams[j]);
            for (int r = 0; r < 4; ++r)
            {
                int row = static_cast<int>(2 * j) + r;
                // Corner rows shared by two patches are left out: at a double knot the joint
                // follows from its neighbours on either side. With nV = 3, patch row 0 fills net
                // rows 0 to 2 and patch row 1 fills rows 3 to 5.
                if ((r == 0 && j != 0) || (r == 3 && j + 2 != nV))
                    continue;
                if (r == 3)
                    row = countV - 1;
                for (int c = 0; c < 4; ++c)
                {
                    // The same rule applies to columns, so each net entry is written once.
                    if ((c == 0 && i != 0) || (c == 3 && i + 2 != nU))
                        continue;
                    const int col = c == 3 ? countU - 1 : static_cast<int>(2 * i) + c;
                    net[static_cast<std::uint32_t>(row * countU + col)] = b[r][c];
                }
            }
        }
    WzArray<WzGePoint3d> uMajor;
    transposeControlNet(uMajor, net, countU, countV);
    WzArray<double> weights;
    // This is at least countU * countV = 4 * nU * nV entries, because points holds at least nU *
    // nV. Longer arrays are accepted by set().
    weights.setLogicalLength(4 * points.length());
    for (std::uint32_t k = 0; k < weights.length(); ++k)
        weights[k] = 1.0;
    return set(3, 3, 0, 0, countU, countV, uMajor, weights, hermiteKnots(uParams), hermiteKnots(vParams),
               WzGeSettings::defaultTolerance);
}
