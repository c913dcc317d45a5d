#pragma once
// A weighted point in homogeneous form: (x, y, z) are the Cartesian
// coordinates already multiplied by the weight w. The NURBS toolkit of the
// ACIS geometry sums and scales these directly.

#include "geometry/base/WzGePoint3d.h"

namespace ACIS
{
class AUXpPoint
{
public:
    AUXpPoint() noexcept = default;
    AUXpPoint(const WzGePoint3d& p, double weight) noexcept : x(weight * p.x), y(weight * p.y), z(weight * p.z), w(weight)
    {
    }
    AUXpPoint(double px, double py, double pz, double pw) noexcept : x(px), y(py), z(pz), w(pw) {}

    AUXpPoint operator+(const AUXpPoint& other) const noexcept
    {
        return {x + other.x, y + other.y, z + other.z, w + other.w};
    }
    AUXpPoint& operator+=(const AUXpPoint& other) noexcept
    {
        x += other.x;
        y += other.y;
        z += other.z;
        w += other.w;
        return *this;
    }
    AUXpPoint operator*(double s) const noexcept { return {x * s, y * s, z * s, w * s}; }
    // Row i of the row-major 4 x 4 matrix times (x, y, z, w).
    AUXpPoint transformedBy(const double (&matrix)[16]) const noexcept;
    // (x / w, y / w, z / w).
    WzGePoint3d cartesian() const noexcept { return WzGePoint3d(x / w, y / w, z / w); }

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 1.0;
};
} // namespace ACIS
