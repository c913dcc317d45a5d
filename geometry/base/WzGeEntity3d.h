#pragma once
// Public root of the 3D geometry entities: a handle owning one implementation
// object (WzGeEntity3dImpl) to which every operation is forwarded. Handles are
// declared by value and copied freely; copying copies the implementation.

#include "geometry/base/WzGeEntityKind.h"
#include "geometry/base/WzGeSettings.h"

class WzGeEntity3dImpl;
class WzGeMatrix3d;
class WzGePlane;
class WzGePoint3d;
class WzGeVector3d;

class WzGeEntity3d
{
public:
    WzGeEntity3d(const WzGeEntity3d& source);
    ~WzGeEntity3d();
    // Holds a copy of the source's implementation afterwards (also when
    // assigned to itself).
    WzGeEntity3d& operator=(const WzGeEntity3d& source);

    // A new handle on the heap holding a copy of the implementation, owned by
    // the caller; null when the implementation gives no copy.
    WzGeEntity3d* copy() const;
    // A new handle on the heap owning `pImpl`; null for null.
    static WzGeEntity3d* fromImpl(WzGeEntity3dImpl* pImpl);

    bool isKindOf(WzGeEntityKind kind) const;
    WzGeEntityKind type() const;
    bool isEqualTo(const WzGeEntity3d& other,
                   const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    WzGeEntity3d& transformBy(const WzGeMatrix3d& m);
    WzGeEntity3d& translateBy(const WzGeVector3d& v);
    // Counter-clockwise seen from the tip of the axis.
    WzGeEntity3d& rotateBy(double angle, const WzGeVector3d& axis, const WzGePoint3d& centre);
    WzGeEntity3d& scaleBy(double factor, const WzGePoint3d& centre);
    WzGeEntity3d& mirror(const WzGePlane& plane);
    bool isOn(const WzGePoint3d& p, const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;

    WzGeEntity3dImpl* impl() const noexcept { return m_pImpl; }

protected:
    // No implementation yet: derived constructors attach one.
    WzGeEntity3d() noexcept = default;
    // Takes ownership (a static implementation is only referred to).
    explicit WzGeEntity3d(WzGeEntity3dImpl* pImpl) noexcept : m_pImpl(pImpl) {}
    // Destroys the implementation held unless it is pImpl, then holds pImpl.
    void attachImpl(WzGeEntity3dImpl* pImpl) noexcept;

private:
    WzGeEntity3dImpl* m_pImpl = nullptr;
};
