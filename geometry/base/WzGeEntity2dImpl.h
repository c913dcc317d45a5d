#pragma once
// Implementation base of every 2D geometry entity. A handle (WzGeEntity2d and
// its derived classes) owns exactly one implementation object and forwards
// every operation to it; the implementation holds the data and the behaviour.
//
// Derived classes keep these operations and append their own. `isKindOf`
// answers the class's own kind and asks its direct base for the rest. What a
// class does not provide falls back to the "not implemented" default
// (reportNotImplemented).

#include "geometry/base/WzGeEntityKind.h"
#include "geometry/base/WzGeTolerance.h"

class WzGeMatrix2d;
class WzGeLine2d;
class WzGePoint2d;
class WzGeVector2d;

class WzGeEntity2dImpl
{
public:
    WzGeEntity2dImpl() noexcept = default;
    WzGeEntity2dImpl(const WzGeEntity2dImpl&) noexcept = default;
    WzGeEntity2dImpl& operator=(const WzGeEntity2dImpl&) noexcept = default;
    virtual ~WzGeEntity2dImpl() = default;

    // Ends the life of an owned implementation and returns its storage (to its
    // class's pool, or to the heap for the unpooled bases). Static
    // implementations (WzGeStaticImpl) override it to do nothing.
    virtual void destroy() noexcept { delete this; }

    virtual bool isKindOf(WzGeEntityKind kind) const;
    virtual WzGeEntityKind type() const;
    // A new implementation with equal data, owned by the caller.
    virtual WzGeEntity2dImpl* copy() const;
    virtual bool isEqualTo(const WzGeEntity2dImpl& other, const WzGeTolerance& tol) const;
    virtual WzGeEntity2dImpl& transformBy(const WzGeMatrix2d& m);
    virtual WzGeEntity2dImpl& translateBy(const WzGeVector2d& v);
    virtual WzGeEntity2dImpl& rotateBy(double angle, const WzGePoint2d& centre);
    virtual WzGeEntity2dImpl& scaleBy(double factor, const WzGePoint2d& centre);
    // Reflection in the line through transformBy.
    virtual WzGeEntity2dImpl& mirror(const WzGeLine2d& line);
    virtual bool isOn(const WzGePoint2d& p, const WzGeTolerance& tol) const;
};
