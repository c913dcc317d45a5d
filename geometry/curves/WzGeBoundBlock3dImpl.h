#pragma once
// Implementation of the 3D bounding block: an axis-aligned box (minimum and
// maximum corner) or a parallelepiped (centre, three unit directions and the
// half-lengths along them).

#include "geometry/base/WzGeEntity3dImpl.h"
#include "geometry/base/WzGeImplPool.h"
#include "geometry/base/WzGePoint3d.h"

class WzGeBoundBlock3dImpl : public WzGeEntity3dImpl
{
    WZ_GE_POOLED_IMPL(WzGeBoundBlock3dImpl)

public:
    // The empty box: minimum above maximum on every axis.
    WzGeBoundBlock3dImpl() = default;
    WzGeBoundBlock3dImpl(const WzGePoint3d& point1, const WzGePoint3d& point2) { set(point1, point2); }
    WzGeBoundBlock3dImpl(const WzGePoint3d& base, const WzGeVector3d& side1, const WzGeVector3d& side2,
                         const WzGeVector3d& side3)
    {
        set(base, side1, side2, side3);
    }
    WzGeBoundBlock3dImpl(const WzGeBoundBlock3dImpl&) = default;
    WzGeBoundBlock3dImpl& operator=(const WzGeBoundBlock3dImpl&) = default;

    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    WzGeEntity3dImpl* copy() const override;
    bool isEqualTo(const WzGeEntity3dImpl& other, const WzGeTolerance& tol) const override;
    WzGeEntity3dImpl& transformBy(const WzGeMatrix3d& m) override;
    WzGeEntity3dImpl& translateBy(const WzGeVector3d& v) override;
    // Leaves the block a parallelepiped with unchanged half-lengths.
    WzGeEntity3dImpl& rotateBy(double angle, const WzGeVector3d& axis, const WzGePoint3d& centre) override;
    WzGeEntity3dImpl& scaleBy(double factor, const WzGePoint3d& centre) override;
    // Leaves the block a parallelepiped with unchanged half-lengths.
    WzGeEntity3dImpl& mirror(const WzGePlane& plane) override;

    // The axis-aligned box around the block.
    void getMinMaxPoints(WzGePoint3d& minPoint, WzGePoint3d& maxPoint) const;
    void get(WzGePoint3d& base, WzGeVector3d& side1, WzGeVector3d& side2, WzGeVector3d& side3) const;
    // A parallelepiped from a corner and three edge vectors; dependent sides
    // throw WzError 5.
    WzGeBoundBlock3dImpl& set(const WzGePoint3d& base, const WzGeVector3d& side1, const WzGeVector3d& side2,
                              const WzGeVector3d& side3);
    // A box with these corners as given (not sorted).
    WzGeBoundBlock3dImpl& set(const WzGePoint3d& point1, const WzGePoint3d& point2);
    WzGeBoundBlock3dImpl& extend(const WzGePoint3d& point);
    WzGeBoundBlock3dImpl& swell(double distance);
    bool contains(const WzGePoint3d& point, const WzGeTolerance& tol) const;
    bool isDisjoint(const WzGeBoundBlock3dImpl& other, const WzGeTolerance& tol) const;
    bool isBox() const noexcept { return m_isBox; }
    WzGeBoundBlock3dImpl& setToBox(bool toBox);

    WzGePoint3d minPoint() const;
    WzGePoint3d maxPoint() const;
    WzGePoint3d center() const;

private:
    // Centre and directions through the matrix; half-lengths unchanged.
    void moveRigidly(const WzGeMatrix3d& m);
    // The block as a parallelepiped (a box gives its centre, half-extents and
    // the unit axes).
    void asParallelepiped(WzGePoint3d& centre, double half[3], WzGeVector3d dir[3]) const;

    bool m_isBox = true;
    WzGePoint3d m_first{1e20, 1e20, 1e20};    // minimum, or centre
    WzGePoint3d m_second{-1e20, -1e20, -1e20}; // maximum, or half-lengths
    WzGeVector3d m_dir[3] = {WzGeVector3d::kXAxis, WzGeVector3d::kYAxis, WzGeVector3d::kZAxis};
};
