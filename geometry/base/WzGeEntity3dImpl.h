#pragma once
// Implementation base of every 3D geometry entity; the 3D counterpart of
// WzGeEntity2dImpl (see there).

#include "geometry/base/WzGeEntityKind.h"
#include "geometry/base/WzGeTolerance.h"

class WzGeMatrix3d;
class WzGePlane;
class WzGePoint3d;
class WzGeVector3d;

class WzGeEntity3dImpl
{
public:
    WzGeEntity3dImpl() noexcept = default;
    WzGeEntity3dImpl(const WzGeEntity3dImpl&) noexcept = default;
    WzGeEntity3dImpl& operator=(const WzGeEntity3dImpl&) noexcept = default;
    virtual ~WzGeEntity3dImpl() = default;

    // Ends the life of an owned implementation and returns its storage.
    // Static implementations (WzGeStaticImpl) override it to do nothing.
    virtual void destroy() noexcept { delete this; }

    virtual bool isKindOf(WzGeEntityKind kind) const;
    virtual WzGeEntityKind type() const;
    // A new implementation with equal data, owned by the caller.
    virtual WzGeEntity3dImpl* copy() const;
    virtual bool isEqualTo(const WzGeEntity3dImpl& other, const WzGeTolerance& tol) const;
    virtual WzGeEntity3dImpl& transformBy(const WzGeMatrix3d& m);
    virtual WzGeEntity3dImpl& translateBy(const WzGeVector3d& v);
    // Counter-clockwise seen from the tip of the axis.
    virtual WzGeEntity3dImpl& rotateBy(double angle, const WzGeVector3d& axis, const WzGePoint3d& centre);
    virtual WzGeEntity3dImpl& scaleBy(double factor, const WzGePoint3d& centre);
    // Reflection in the plane through transformBy.
    virtual WzGeEntity3dImpl& mirror(const WzGePlane& plane);
    virtual bool isOn(const WzGePoint3d& p, const WzGeTolerance& tol) const;
};
