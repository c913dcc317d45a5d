#pragma once
// Implementation of the 2D bounding block: an axis-aligned box (two corners,
// kept as given) or a parallelogram { base + u side1 + v side2 : 0 <= u, v <= 1 }.

#include "geometry/base/WzGeEntity2dImpl.h"
#include "geometry/base/WzGeImplPool.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGeVector2d.h"

class WzGeBoundBlock2dImpl : public WzGeEntity2dImpl
{
    WZ_GE_POOLED_IMPL(WzGeBoundBlock2dImpl)

public:
    // The box at the single point (0, 0).
    WzGeBoundBlock2dImpl() = default;
    WzGeBoundBlock2dImpl(const WzGePoint2d& point1, const WzGePoint2d& point2) { set(point1, point2); }
    WzGeBoundBlock2dImpl(const WzGeBoundBlock2dImpl&) = default;
    WzGeBoundBlock2dImpl& operator=(const WzGeBoundBlock2dImpl&) = default;

    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    WzGeEntity2dImpl* copy() const override;
    bool isEqualTo(const WzGeEntity2dImpl& other, const WzGeTolerance& tol) const override;
    // The image of the block; it becomes the axis-aligned box around that image
    // unless its sides stay perpendicular.
    WzGeEntity2dImpl& transformBy(const WzGeMatrix2d& m) override;
    WzGeEntity2dImpl& translateBy(const WzGeVector2d& v) override;

    // The axis-aligned box around the block (a box's corners as stored).
    void getMinMaxPoints(WzGePoint2d& minPoint, WzGePoint2d& maxPoint) const;
    // The parallelogram form; a box gives its minimum corner and its sides
    // along X and Y.
    void get(WzGePoint2d& base, WzGeVector2d& side1, WzGeVector2d& side2) const;
    // A box with these corners, not sorted.
    WzGeBoundBlock2dImpl& set(const WzGePoint2d& point1, const WzGePoint2d& point2);
    WzGeBoundBlock2dImpl& set(const WzGePoint2d& base, const WzGeVector2d& side1, const WzGeVector2d& side2);
    // Grows the block to contain the point as well.
    WzGeBoundBlock2dImpl& extend(const WzGePoint2d& point);
    bool isBox() const noexcept { return m_isBox; }

private:
    WzGePoint2d m_first;  // minimum corner, or the base
    WzGePoint2d m_second; // maximum corner, or the base again
    WzGeVector2d m_side1;
    WzGeVector2d m_side2;
    bool m_isBox = true;
};
