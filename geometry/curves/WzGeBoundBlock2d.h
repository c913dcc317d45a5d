#pragma once
// Public 2D bounding block: an axis-aligned box or a parallelogram.

#include "geometry/base/WzGeEntity2d.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGeVector2d.h"

class WzGeBoundBlock2dImpl;

class WzGeBoundBlock2d : public WzGeEntity2d
{
public:
    // The box at the single point (0, 0).
    WzGeBoundBlock2d();
    // A box with these corners as given (not sorted).
    WzGeBoundBlock2d(const WzGePoint2d& point1, const WzGePoint2d& point2);
    WzGeBoundBlock2d(const WzGeBoundBlock2d&) = default;
    WzGeBoundBlock2d& operator=(const WzGeBoundBlock2d&) = default;

    // The axis-aligned box around the block.
    void getMinMaxPoints(WzGePoint2d& minPoint, WzGePoint2d& maxPoint) const;
    // The block as a parallelogram (a box: its minimum corner and its sides
    // along X and Y).
    void get(WzGePoint2d& base, WzGeVector2d& side1, WzGeVector2d& side2) const;
    WzGeBoundBlock2d& set(const WzGePoint2d& point1, const WzGePoint2d& point2);
    // The parallelogram { base + u side1 + v side2 : 0 <= u, v <= 1 }.
    WzGeBoundBlock2d& set(const WzGePoint2d& base, const WzGeVector2d& side1, const WzGeVector2d& side2);
    // Grows the block to contain the point as well.
    WzGeBoundBlock2d& extend(const WzGePoint2d& point);
    bool isBox() const;

private:
    const WzGeBoundBlock2dImpl* blockImpl() const noexcept;
    WzGeBoundBlock2dImpl* blockImpl() noexcept;
};
