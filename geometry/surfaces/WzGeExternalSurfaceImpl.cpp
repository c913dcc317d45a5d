/*
 * Answers surface queries on behalf of one wrapped pointer, stored as void* together with a kind
 * that says how to cast it back and a flag that says whether to delete it. The constructors and
 * setToOwnSurface() go through set(), which validates the input, makes any copy and only then lets
 * release() drop the old object. Queries go to the external object for kind 0 and, for some of
 * them, to the library surface for kind 2; otherwise they use the base class, return a plain
 * default or throw.
 */
#include "geometry/surfaces/WzGeExternalSurfaceImpl.h"

#include "geometry/base/WzGeNotImplemented.h"
#include "geometry/surfaces/WzGeExternalBoundedSurfaceImpl.h"
#include "geometry/surfaces/WzGeSurface.h"
#include "geometry/surfaces/WzIGeExternalBoundedSurface.h"
#include "geometry/surfaces/WzIGeExternalSurface.h"
#include "runtime/errors/WzError.h"

namespace
{
constexpr std::int32_t kExtObjectKind = 0;
constexpr std::int32_t kExtLibraryKind = 2;
constexpr std::int32_t kExtNoneKind = 3;
// Library surfaces wrapped deeper than this are refused.
constexpr int kExtMaxWrapDepth = 256;

// A library surface owned by an external surface: a handle of its own around
// a copy of the given surface's implementation.
class WzGeExtOwnedSurface : public WzGeSurface
{
public:
    explicit WzGeExtOwnedSurface(WzGeEntity3dImpl* pImpl) { attachImpl(pImpl); }
};

// Being noreturn, it lets paramOf() end in this call without a return statement after it.
[[noreturn]] void throwExtNotImplemented()
{
    throw WzError(eNotImplementedYet);
}
} // namespace

WzGeExternalSurfaceImpl::WzGeExternalSurfaceImpl(void* pSurface, std::int32_t externalKind, bool ownsSurface)
{
    set(pSurface, externalKind, ownsSurface);
}

// Going through set() clones an owned object, so each of the two destructors deletes its own. A
// referenced object is shared, and both copies then depend on its lifetime.
WzGeExternalSurfaceImpl::WzGeExternalSurfaceImpl(const WzGeExternalSurfaceImpl& other) : WzGeSurfaceImpl(other)
{
    set(other.m_pSurface, other.m_kind, other.m_owns);
}

WzGeExternalSurfaceImpl::~WzGeExternalSurfaceImpl()
{
    release();
}

void WzGeExternalSurfaceImpl::release() noexcept
{
    // A referenced object is left alone, and its pointer stays in m_pSurface, so callers that go
    // on using this instance must overwrite the pointer themselves. The kind has to be still that
    // of the old object here, since it selects the type to delete through.
    if (!m_owns || !m_pSurface)
        return;
    if (m_kind == kExtObjectKind)
        delete static_cast<WzIGeExtSurface*>(m_pSurface);
    else if (m_kind == kExtLibraryKind)
        delete static_cast<WzGeExtOwnedSurface*>(m_pSurface);
    m_pSurface = nullptr;
}

const WzIGeExtSurface* WzGeExternalSurfaceImpl::object() const noexcept
{
    return m_kind == kExtObjectKind ? static_cast<const WzIGeExtSurface*>(m_pSurface) : nullptr;
}

WzIGeExtSurface* WzGeExternalSurfaceImpl::object() noexcept
{
    return m_kind == kExtObjectKind ? static_cast<WzIGeExtSurface*>(m_pSurface) : nullptr;
}

const WzGeSurface* WzGeExternalSurfaceImpl::librarySurface() const noexcept
{
    return m_kind == kExtLibraryKind ? static_cast<const WzGeSurface*>(m_pSurface) : nullptr;
}

// Follows the chain of library surfaces from wrapper to wrapper and tells whether it arrives at
// target. Implementations are compared, not handles. The walk ends with false at a surface that is
// not a wrapper, or at a wrapper holding no library surface. A surface reached at depth 256, the
// 257th in the chain, counts as a hit, which also stops the walk on a cycle that does not contain
// target.
bool WzGeExternalSurfaceImpl::wrapsReach(const WzGeSurface* surface, const WzGeEntity3dImpl* target) noexcept
{
    for (int depth = 0; surface; ++depth)
    {
        const WzGeEntity3dImpl* pImpl = surface->impl();
        if (pImpl == target || depth >= kExtMaxWrapDepth)
            return true;
        if (!pImpl)
            return false;
        if (pImpl->type() == kExternalSurface)
            surface = static_cast<const WzGeExternalSurfaceImpl*>(pImpl)->librarySurface();
        else if (pImpl->type() == kExternalBoundedSurface)
            surface = static_cast<const WzGeExternalBoundedSurfaceImpl*>(pImpl)->librarySurface();
        else
            return false;
    }
    return false;
}

WzIGeExtSurface* WzGeExternalSurfaceImpl::cloneObject(const WzIGeExtSurface* ext)
{
    // clone() is called through the derived interfaces, so the reported kind picks the cast. An
    // object that reports a kind but does not implement the matching interface yields null, as
    // does one reporting neither kind.
    if (ext->isKindOf(kExternalBoundedSurface))
    {
        if (const auto* b = dynamic_cast<const WzIGeExternalBoundedSurface*>(ext))
            return b->clone();
    }
    else if (ext->isKindOf(kExternalSurface))
    {
        if (const auto* e = dynamic_cast<const WzIGeExternalSurface*>(ext))
            return e->clone();
    }
    return nullptr;
}

bool WzGeExternalSurfaceImpl::isKindOf(WzGeEntityKind kind) const
{
    return kind == kExternalSurface || WzGeSurfaceImpl::isKindOf(kind);
}

WzGeEntityKind WzGeExternalSurfaceImpl::type() const
{
    return kExternalSurface;
}

WzGeEntity3dImpl* WzGeExternalSurfaceImpl::copy() const
{
    return new WzGeExternalSurfaceImpl(*this);
}

// Kind 0 asks the object and kind 2 the library surface. Kind 0 with a null pointer reaches the
// base class, because librarySurface() is null for it, and the remaining kinds throw.
WzGePoint2d WzGeExternalSurfaceImpl::paramOf(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    if (m_kind == kExtObjectKind && object())
        return object()->paramOf(point, tol);
    if (m_kind == kExtLibraryKind || m_kind == kExtObjectKind)
    {
        if (const WzGeSurface* s = librarySurface())
            return s->paramOf(point, tol);
        return WzGeSurfaceImpl::paramOf(point, tol);
    }
    throwExtNotImplemented();
}

bool WzGeExternalSurfaceImpl::isOn(const WzGePoint3d& point, WzGePoint2d& param, const WzGeTolerance& tol) const
{
    // Only a kind 0 object is asked. Unlike paramOf(), a library surface is not forwarded to here,
    // and kind 3 does not throw in this method: both get the base class answer. The closest point
    // and distance queries follow the same pattern.
    if (const WzIGeExtSurface* o = object())
        return o->isOn(point, param, tol);
    return WzGeSurfaceImpl::isOn(point, param, tol);
}

WzGePoint3d WzGeExternalSurfaceImpl::closestPointTo(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    if (const WzIGeExtSurface* o = object())
        return o->closestPointTo(point, tol);
    return WzGeSurfaceImpl::closestPointTo(point, tol);
}

void WzGeExternalSurfaceImpl::getClosestPointTo(const WzGePoint3d& point, WzGePointOnSurface& result,
                                                const WzGeTolerance& tol) const
{
    if (const WzIGeExtSurface* o = object())
        o->getClosestPointTo(point, result, tol);
    else
        WzGeSurfaceImpl::getClosestPointTo(point, result, tol);
}

double WzGeExternalSurfaceImpl::distanceTo(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    if (const WzIGeExtSurface* o = object())
        return o->distanceTo(point, tol);
    return WzGeSurfaceImpl::distanceTo(point, tol);
}

bool WzGeExternalSurfaceImpl::isNormalReversed() const
{
    if (const WzIGeExtSurface* o = object())
        return o->isNormalReversed();
    return WzGeSurfaceImpl::isNormalReversed();
}

WzGeSurfaceImpl& WzGeExternalSurfaceImpl::reverseNormal()
{
    // The wrapped object itself is changed, so when it is only referenced, its other users see the
    // reversed normal too. isNormalReversed() asks the same object and therefore reflects the
    // change.
    if (WzIGeExtSurface* o = object())
        o->reverseNormal();
    else
        WzGeSurfaceImpl::reverseNormal();
    return *this;
}

void WzGeExternalSurfaceImpl::getEnvelope(WzGeInterval& u, WzGeInterval& v) const
{
    if (m_kind == kExtObjectKind)
    {
        // With no object, u and v keep whatever the caller had in them.
        if (const WzIGeExtSurface* o = object())
            o->getEnvelope(u, v);
        return;
    }
    if (m_kind != kExtLibraryKind)
        throwExtNotImplemented();
    if (const WzGeSurface* s = librarySurface())
        s->getEnvelope(u, v);
}

bool WzGeExternalSurfaceImpl::isClosedInU(const WzGeTolerance& tol) const
{
    if (m_kind == kExtObjectKind)
        return object() && object()->isClosedInU(tol);
    if (m_kind != kExtLibraryKind)
        throwExtNotImplemented();
    const WzGeSurface* s = librarySurface();
    // A missing surface counts as not closed, whereas a kind other than 0 or 2 throws before this
    // point.
    return s && s->isClosedInU(tol);
}

bool WzGeExternalSurfaceImpl::isClosedInV(const WzGeTolerance& tol) const
{
    if (m_kind == kExtObjectKind)
        return object() && object()->isClosedInV(tol);
    if (m_kind != kExtLibraryKind)
        throwExtNotImplemented();
    const WzGeSurface* s = librarySurface();
    return s && s->isClosedInV(tol);
}

WzGePoint3d WzGeExternalSurfaceImpl::evalPoint(const WzGePoint2d& param, int derivOrder,
                                               WzArray<WzGeVector3d>& derivatives, WzGeVector3d& normal) const
{
    if (m_kind == kExtObjectKind && object())
        return object()->evalPoint(param, derivOrder, derivatives, normal);
    if (m_kind != kExtLibraryKind && m_kind != kExtObjectKind)
        throwExtNotImplemented();
    if (const WzGeSurface* s = librarySurface())
        return s->evalPoint(param, derivOrder, derivatives, normal);
    return WzGeSurfaceImpl::evalPoint(param, derivOrder, derivatives, normal);
}

WzGePoint3d WzGeExternalSurfaceImpl::evalPoint(const WzGePoint2d& param, int derivOrder,
                                               WzArray<WzGeVector3d>& derivatives) const
{
    if (m_kind == kExtObjectKind && object())
        return object()->evalPoint(param, derivOrder, derivatives);
    if (m_kind != kExtLibraryKind && m_kind != kExtObjectKind)
        throwExtNotImplemented();
    if (const WzGeSurface* s = librarySurface())
        return s->evalPoint(param, derivOrder, derivatives);
    return WzGeSurfaceImpl::evalPoint(param, derivOrder, derivatives);
}

WzGePoint3d WzGeExternalSurfaceImpl::evalPoint(const WzGePoint2d& param) const
{
    if (m_kind == kExtObjectKind && object())
        return object()->evalPoint(param);
    if (m_kind != kExtLibraryKind && m_kind != kExtObjectKind)
        throwExtNotImplemented();
    if (const WzGeSurface* s = librarySurface())
        return s->evalPoint(param);
    // Reached for kind 0 or 2 with a null pointer. This overload returns the origin, while the two
    // with derivatives defer to the base class.
    return WzGePoint3d::kOrigin;
}

void WzGeExternalSurfaceImpl::getExternalSurface(void*& pSurface) const
{
    pSurface = m_pSurface;
}

std::int32_t WzGeExternalSurfaceImpl::externalSurfaceKind() const
{
    if (m_kind != kExtObjectKind)
        return m_kind;
    // For a present kind 0 object the result is the object's own answer, so it need not be 0 and
    // should not be used to decide how to cast the pointer.
    return object() ? object()->externalSurfaceKind() : m_kind;
}

bool WzGeExternalSurfaceImpl::isPlane() const
{
    // False for a wrapped library surface even if that surface is a plane, since object() is null
    // for kind 2. The other shape tests behave alike.
    return object() && object()->isPlane();
}

bool WzGeExternalSurfaceImpl::isSphere() const
{
    return object() && object()->isSphere();
}

bool WzGeExternalSurfaceImpl::isCylinder() const
{
    return object() && object()->isCylinder();
}

bool WzGeExternalSurfaceImpl::isCone() const
{
    return object() && object()->isCone();
}

bool WzGeExternalSurfaceImpl::isEllipCylinder() const
{
    return object() && object()->isEllipCylinder();
}

bool WzGeExternalSurfaceImpl::isEllipCone() const
{
    return object() && object()->isEllipCone();
}

bool WzGeExternalSurfaceImpl::isTorus() const
{
    return object() && object()->isTorus();
}

// A dynamic_cast of a null pointer gives null, so kinds other than 0 pass both casts and end at
// false.
bool WzGeExternalSurfaceImpl::isNurbs() const
{
    // isNurbs sits in each derived interface; a bounded object may have been
    // wrapped too.
    if (const auto* o = dynamic_cast<const WzIGeExternalSurface*>(object()))
        return o->isNurbs();
    if (const auto* b = dynamic_cast<const WzIGeExternalBoundedSurface*>(object()))
        return b->isNurbs();
    return false;
}

bool WzGeExternalSurfaceImpl::isDefined() const
{
    return m_pSurface != nullptr;
}

bool WzGeExternalSurfaceImpl::getBaseSurface(WzGeSurface*& surface) const
{
    if (m_kind == kExtObjectKind)
    {
        if (const auto* o = dynamic_cast<const WzIGeExternalSurface*>(object()))
            return o->getBaseSurface(surface);
        if (const auto* b = dynamic_cast<const WzIGeExternalBoundedSurface*>(object()))
            return b->getBaseSurface(surface);
        return false;
    }
    if (m_kind == kExtLibraryKind)
    {
        // Hands out the held pointer, not a copy. If this instance owns the surface, the caller
        // must not delete it, and the next successful set() or the destructor ends its life.
        surface = static_cast<WzGeSurface*>(m_pSurface);
        return true;
    }
    return false;
}

WzGeExternalSurfaceImpl& WzGeExternalSurfaceImpl::set(void* pSurface, std::int32_t externalKind, bool ownsSurface)
{
    // Checked before any member is touched, so refused input leaves the current object in place.
    if ((externalKind == kExtObjectKind || externalKind == kExtLibraryKind) &&
        (!pSurface || (externalKind == kExtLibraryKind && !static_cast<const WzGeSurface*>(pSurface)->impl())))
    {
        WzGeSettings::errorHandler(eInvalidInput);
        return *this;
    }
    if (externalKind == kExtNoneKind)
        ownsSurface = false;
    if (ownsSurface && externalKind != kExtObjectKind && externalKind != kExtLibraryKind)
    {
        release();
        // release() returns early for a referenced object, so the pointer is cleared here. With it
        // null, the later destructor has nothing to delete although m_owns is true.
        m_pSurface = nullptr;
        m_kind = externalKind;
        m_owns = true;
        throwExtNotImplemented();
    }
    // The copy is made first: the argument may be the object held now.
    void* made = nullptr;
    if (externalKind == kExtNoneKind)
        made = nullptr;
    else if (!ownsSurface)
    {
        // A reference that leads back here would make every query recurse
        // without end.
        if (externalKind == kExtLibraryKind && wrapsReach(static_cast<const WzGeSurface*>(pSurface), this))
        {
            WzGeSettings::errorHandler(eInvalidInput);
            return *this;
        }
        made = pSurface;
    }
    else if (externalKind == kExtLibraryKind)
    {
        WzGeEntity3dImpl* pImpl = static_cast<const WzGeSurface*>(pSurface)->impl()->copy();
        if (pImpl)
        {
            // Example: T references S without owning it, and S is asked to own T. The copy of T's
            // implementation still references S, so the walk meets it at depth 0 and S's
            // implementation at depth 1, and the request is refused with the old object kept.
            auto* owned = new WzGeExtOwnedSurface(pImpl);
            // The copy is new, but what it references may lead back here.
            if (wrapsReach(owned, this))
            {
                delete owned;
                WzGeSettings::errorHandler(eInvalidInput);
                return *this;
            }
            made = owned;
        }
    }
    else
    {
        // A null clone is still stored below with kind 0 and the ownership flag set; isDefined()
        // then returns false and the queries take their null branches.
        made = cloneObject(static_cast<const WzIGeExtSurface*>(pSurface));
    }
    // From here on nothing can be refused. The old object must go before m_kind and m_owns change,
    // because release() reads both to decide whether and how to delete.
    release();
    m_pSurface = made;
    m_kind = externalKind;
    m_owns = ownsSurface;
    return *this;
}

bool WzGeExternalSurfaceImpl::isOwnerOfSurface() const
{
    return m_owns;
}

WzGeExternalSurfaceImpl& WzGeExternalSurfaceImpl::setToOwnSurface()
{
    // Passing the held pointer back in is fine here: it is only referenced, so release() does not
    // delete it and the copy replaces it. For kind 3, set() clears the flag again and the instance
    // stays a non-owner.
    if (!m_owns)
        set(m_pSurface, m_kind, true);
    return *this;
}
