#pragma once
// Box of the spatial index: a 3D box with the cell operations of the index.

#include "geometry/base/WzGeExtents3d.h"

namespace WzSi
{
class Extent3d : public WzGeExtents3d
{
public:
    using WzGeExtents3d::WzGeExtents3d;
    Extent3d(const WzGeExtents3d& e) noexcept : WzGeExtents3d(e) {}

    // Keeps the lower or the upper half along axis 0, 1 or 2; another axis
    // index changes nothing.
    void halve(int axis, bool keepLowerHalf) noexcept;
    // Grows the box to a cube (a square in x and y when planar) from its
    // minimum corner.
    void makeCubic(bool planar) noexcept;
};
}
