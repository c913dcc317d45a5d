#pragma once
// Test helpers: NURBS surfaces from plain values, and frames in general
// position.

#include <cmath>
#include <vector>

#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/surfaces/WzGeNurbSurface.h"

struct GeNurbSurfaceDefinition
{
    int degreeU, degreeV;
    int numU, numV;
    std::vector<double> knotsU, knotsV;
    std::vector<WzGePoint3d> points; // point (i, j) at i * numV + j
    std::vector<double> weights;     // empty: polynomial
};

inline WzGeNurbSurface buildNurbSurface(const GeNurbSurfaceDefinition& d,
                                        const WzGeTolerance& tol = WzGeSettings::defaultTolerance)
{
    WzArray<WzGePoint3d> pts;
    for (const WzGePoint3d& p : d.points)
        pts.append(p);
    WzArray<double> w;
    for (double v : d.weights)
        w.append(v);
    const WzGeKnotVector ku(static_cast<int>(d.knotsU.size()), d.knotsU.data());
    const WzGeKnotVector kv(static_cast<int>(d.knotsV.size()), d.knotsV.data());
    return WzGeNurbSurface(d.degreeU, d.degreeV, 0, 0, d.numU, d.numV, pts, w, ku, kv, tol);
}

// An orthonormal frame with no axis along a coordinate axis.
struct GeSurfaceFrame
{
    WzGePoint3d origin{3.25, -1.5, 0.75};
    WzGeVector3d x, y, z;
    GeSurfaceFrame()
    {
        z = WzGeVector3d(0.36, -0.48, 0.8);
        x = WzGeVector3d(0.8, 0.6, 0.0);
        y = z.crossProduct(x);
    }
    WzGePoint3d at(double a, double b, double c) const { return origin + x * a + y * b + z * c; }
};

inline double geSurfaceDistance(const WzGePoint3d& a, const WzGePoint3d& b)
{
    return (a - b).length();
}
