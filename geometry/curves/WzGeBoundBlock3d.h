#pragma once
// Public 3D bounding block: an axis-aligned box or an oriented parallelepiped.
// Default construction gives the empty box.

#include "geometry/base/WzGeEntity3d.h"
#include "geometry/base/WzGePoint3d.h"

class WzGeBoundBlock3dImpl;

class WzGeBoundBlock3d : public WzGeEntity3d
{
public:
    WzGeBoundBlock3d();
    // A box with these corners as given (not sorted).
    WzGeBoundBlock3d(const WzGePoint3d& point1, const WzGePoint3d& point2);
    // A parallelepiped from a corner and three edge vectors.
    WzGeBoundBlock3d(const WzGePoint3d& base, const WzGeVector3d& side1, const WzGeVector3d& side2,
                     const WzGeVector3d& side3);
    WzGeBoundBlock3d(const WzGeBoundBlock3d&) = default;
    WzGeBoundBlock3d& operator=(const WzGeBoundBlock3d&) = default;

    void getMinMaxPoints(WzGePoint3d& minPoint, WzGePoint3d& maxPoint) const;
    void get(WzGePoint3d& base, WzGeVector3d& side1, WzGeVector3d& side2, WzGeVector3d& side3) const;
    WzGeBoundBlock3d& set(const WzGePoint3d& point1, const WzGePoint3d& point2);
    WzGeBoundBlock3d& set(const WzGePoint3d& base, const WzGeVector3d& side1, const WzGeVector3d& side2,
                          const WzGeVector3d& side3);
    WzGeBoundBlock3d& extend(const WzGePoint3d& point);
    WzGeBoundBlock3d& swell(double distance);
    bool contains(const WzGePoint3d& point, const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    bool isDisjoint(const WzGeBoundBlock3d& other, const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    bool isBox() const;
    WzGeBoundBlock3d& setToBox(bool toBox);
    WzGePoint3d minPoint() const;
    WzGePoint3d maxPoint() const;
    WzGePoint3d center() const;

private:
    const WzGeBoundBlock3dImpl* blockImpl() const noexcept;
    WzGeBoundBlock3dImpl* blockImpl() noexcept;
};
