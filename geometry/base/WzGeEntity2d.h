#pragma once
// Public root of the 2D geometry entities: a handle owning one implementation
// object (WzGeEntity2dImpl) to which every operation is forwarded. Handles are
// declared by value and copied freely; copying copies the implementation.

#include "geometry/base/WzGeEntityKind.h"
#include "geometry/base/WzGeSettings.h"

class WzGeEntity2dImpl;
class WzGeMatrix2d;
class WzGeLine2d;
class WzGePoint2d;
class WzGeVector2d;

class WzGeEntity2d
{
public:
    WzGeEntity2d(const WzGeEntity2d& source);
    ~WzGeEntity2d();
    // Holds a copy of the source's implementation afterwards (also when
    // assigned to itself).
    WzGeEntity2d& operator=(const WzGeEntity2d& source);

    // A new handle on the heap holding a copy of the implementation, owned by
    // the caller; null when the implementation gives no copy.
    WzGeEntity2d* copy() const;
    // A new handle on the heap owning `pImpl`; null for null.
    static WzGeEntity2d* fromImpl(WzGeEntity2dImpl* pImpl);

    bool isKindOf(WzGeEntityKind kind) const;
    WzGeEntityKind type() const;
    bool isEqualTo(const WzGeEntity2d& other,
                   const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    WzGeEntity2d& transformBy(const WzGeMatrix2d& m);
    WzGeEntity2d& translateBy(const WzGeVector2d& v);
    WzGeEntity2d& rotateBy(double angle, const WzGePoint2d& centre);
    WzGeEntity2d& scaleBy(double factor, const WzGePoint2d& centre);
    WzGeEntity2d& mirror(const WzGeLine2d& line);
    bool isOn(const WzGePoint2d& p, const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;

    WzGeEntity2dImpl* impl() const noexcept { return m_pImpl; }

protected:
    // No implementation yet: derived constructors attach one.
    WzGeEntity2d() noexcept = default;
    // Takes ownership (a static implementation is only referred to).
    explicit WzGeEntity2d(WzGeEntity2dImpl* pImpl) noexcept : m_pImpl(pImpl) {}
    // Destroys the implementation held unless it is pImpl, then holds pImpl.
    void attachImpl(WzGeEntity2dImpl* pImpl) noexcept;

private:
    WzGeEntity2dImpl* m_pImpl = nullptr;
};
