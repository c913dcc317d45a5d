#pragma once
// Test helper: a NURBS curve definition written out as plain values, and the
// 3D curve built from it.

#include <string>
#include <vector>

#include "geometry/base/WzGePoint3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve3dRecord.h"

struct GeNurbDefinition
{
    std::string name;
    int degree;
    std::vector<double> knots;
    std::vector<WzGePoint3d> points;
    std::vector<double> weights; // empty: polynomial
    bool periodic = false;
};

inline WzGe_NurbCurve3dImpl buildNurbCurve3d(const GeNurbDefinition& d)
{
    WzArray<WzGePoint3d> pts;
    for (const WzGePoint3d& p : d.points)
        pts.append(p);
    WzArray<double> w;
    for (double v : d.weights)
        w.append(v);
    const WzGeKnotVector kv(static_cast<int>(d.knots.size()), d.knots.data(), 1e-12);
    return WzGe_NurbCurve3dImpl(3, d.degree, kv, pts, w, d.periodic);
}
