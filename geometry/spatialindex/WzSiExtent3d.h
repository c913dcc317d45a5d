#pragma once
// Box of the spatial index: a 3D box with the cell operations of the index,
// also used as a query shape.

#include "geometry/base/WzGeExtents3d.h"
#include "geometry/spatialindex/WzSiShape.h"

namespace WzSi
{
class Extent3d : public WzGeExtents3d, public WzSiShape
{
public:
    using WzGeExtents3d::WzGeExtents3d;
    Extent3d() noexcept = default;
    Extent3d(const WzGeExtents3d& e) noexcept : WzGeExtents3d(e) {}
    Extent3d(const Extent3d&) = default;
    Extent3d& operator=(const Extent3d&) = default;

    // Keeps the lower or the upper half along axis 0, 1 or 2; another axis
    // index changes nothing.
    void halve(int axis, bool keepLowerHalf) noexcept;
    // Grows the box to a cube (a square in x and y when planar) from its
    // minimum corner.
    void makeCubic(bool planar) noexcept;

    // Within the tolerance on all three axes (planar is not used).
    bool contains(const WzGeExtents3d& box, bool planar, const WzGeTolerance& tol) const override;
    // Not separated by more than the tolerance (in x and y only when planar).
    bool intersects(const WzGeExtents3d& box, bool planar, const WzGeTolerance& tol) const override;
};
}  // namespace WzSi
