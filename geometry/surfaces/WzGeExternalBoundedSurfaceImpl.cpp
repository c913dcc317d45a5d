/*
 * Answers surface queries by passing them to an object held as an untyped pointer, with m_kind
 * saying what it points to. bounded(), unbounded() and librarySurface() turn the pointer into a
 * typed one or null, and forwarded() joins the first two for calls that both external interfaces
 * share. Without a forwarding target, a method falls back to the base class, returns a neutral
 * value, reports that it is not implemented, or throws. All changes of the held object go through
 * set, with release disposing of an owned one.
 */
#include "geometry/surfaces/WzGeExternalBoundedSurfaceImpl.h"

#include <utility>

#include "geometry/base/WzGeNotImplemented.h"
#include "geometry/surfaces/WzGeExternalSurface.h"
#include "geometry/surfaces/WzGeExternalSurfaceImpl.h"
#include "geometry/surfaces/WzGeSurface.h"
#include "geometry/surfaces/WzIGeExternalBoundedSurface.h"
#include "geometry/surfaces/WzIGeExternalSurface.h"
#include "runtime/errors/WzError.h"

namespace
{
// m_pSurface carries no type, so the kind has to be tested before any cast: kind 0 is read as
// WzIGeExtSurface and kind 2 as WzGeSurface.
constexpr std::int32_t kBoundedObjectKind = 0;
constexpr std::int32_t kBoundedLibraryKind = 2;
constexpr std::int32_t kBoundedNoneKind = 3;

// Being noreturn, it lets evalPoint and project end without a return value.
[[noreturn]] void throwBoundedNotImplemented()
{
    throw WzError(eNotImplementedYet);
}

void boundedNotImplemented(const char* name)
{
    reportNotImplemented(name, kExternalBoundedSurface);
}
} // namespace

WzGeExternalBoundedSurfaceImpl::WzGeExternalBoundedSurfaceImpl(void* pSurface, std::int32_t externalKind,
                                                               bool ownsSurface)
{
    set(pSurface, externalKind, ownsSurface);
}

// Goes through set, so an owned kind-0 object is cloned while a referenced one is shared with the
// source.
WzGeExternalBoundedSurfaceImpl::WzGeExternalBoundedSurfaceImpl(const WzGeExternalBoundedSurfaceImpl& other)
    : WzGeSurfaceImpl(other)
{
    set(other.m_pSurface, other.m_kind, other.m_owns);
}

WzGeExternalBoundedSurfaceImpl::~WzGeExternalBoundedSurfaceImpl()
{
    release();
}

// Reads the old kind and ownership flag, so it must run before either is overwritten. It clears
// only the pointer; the caller sets the other two.
void WzGeExternalBoundedSurfaceImpl::release() noexcept
{
    if (m_owns && m_pSurface && m_kind == kBoundedObjectKind)
        delete static_cast<WzIGeExtSurface*>(m_pSurface);
    m_pSurface = nullptr;
}

// Null for another kind, for an empty pointer, and for an object that claims the bounded kind
// without implementing the interface, since the dynamic_cast then fails.
const WzIGeExternalBoundedSurface* WzGeExternalBoundedSurfaceImpl::bounded() const
{
    if (m_kind != kBoundedObjectKind || !m_pSurface)
        return nullptr;
    const auto* o = static_cast<const WzIGeExtSurface*>(m_pSurface);
    return o->isKindOf(kExternalBoundedSurface) ? dynamic_cast<const WzIGeExternalBoundedSurface*>(o) : nullptr;
}

WzIGeExternalBoundedSurface* WzGeExternalBoundedSurfaceImpl::bounded()
{
    // as_const selects the const overload; without it this method would call itself without end.
    return const_cast<WzIGeExternalBoundedSurface*>(std::as_const(*this).bounded());
}

const WzIGeExternalSurface* WzGeExternalBoundedSurfaceImpl::unbounded() const
{
    if (m_kind != kBoundedObjectKind || !m_pSurface)
        return nullptr;
    const auto* o = static_cast<const WzIGeExtSurface*>(m_pSurface);
    // An object that answers to the bounded kind is excluded first, so at most one of bounded()
    // and unbounded() is non-null.
    if (o->isKindOf(kExternalBoundedSurface) || !o->isKindOf(kExternalSurface))
        return nullptr;
    return dynamic_cast<const WzIGeExternalSurface*>(o);
}

// Null for kinds 2 and 3, and also for a kind-0 object that fits neither interface; callers that
// must tell these apart test m_kind themselves.
const WzIGeExtSurface* WzGeExternalBoundedSurfaceImpl::forwarded() const
{
    if (const WzIGeExternalBoundedSurface* b = bounded())
        return b;
    return unbounded();
}

WzIGeExtSurface* WzGeExternalBoundedSurfaceImpl::forwarded()
{
    return const_cast<WzIGeExtSurface*>(std::as_const(*this).forwarded());
}

const WzGeSurface* WzGeExternalBoundedSurfaceImpl::librarySurface() const noexcept
{
    return m_kind == kBoundedLibraryKind ? static_cast<const WzGeSurface*>(m_pSurface) : nullptr;
}

bool WzGeExternalBoundedSurfaceImpl::isKindOf(WzGeEntityKind kind) const
{
    return kind == kExternalBoundedSurface || WzGeSurfaceImpl::isKindOf(kind);
}

WzGeEntityKind WzGeExternalBoundedSurfaceImpl::type() const
{
    return kExternalBoundedSurface;
}

WzGeEntity3dImpl* WzGeExternalBoundedSurfaceImpl::copy() const
{
    return new WzGeExternalBoundedSurfaceImpl(*this);
}

bool WzGeExternalBoundedSurfaceImpl::isOn(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    WzGePoint2d scratch;
    // Uses the overload with a parameter so that both forms get their answer from the same place;
    // the parameter is discarded.
    return isOn(point, scratch, tol);
}

WzGePoint2d WzGeExternalBoundedSurfaceImpl::paramOf(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    if (const WzIGeExtSurface* o = forwarded())
        return o->paramOf(point, tol);
    return WzGeSurfaceImpl::paramOf(point, tol);
}

bool WzGeExternalBoundedSurfaceImpl::isOn(const WzGePoint3d& point, WzGePoint2d& param,
                                          const WzGeTolerance& tol) const
{
    if (const WzIGeExtSurface* o = forwarded())
        return o->isOn(point, param, tol);
    return WzGeSurfaceImpl::isOn(point, param, tol);
}

WzGePoint3d WzGeExternalBoundedSurfaceImpl::closestPointTo(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    if (const WzIGeExtSurface* o = forwarded())
        return o->closestPointTo(point, tol);
    return WzGeSurfaceImpl::closestPointTo(point, tol);
}

// Branches on the kind, unlike closestPointTo: a kind-0 object that fits neither interface leaves
// `result` untouched instead of using the base class.
void WzGeExternalBoundedSurfaceImpl::getClosestPointTo(const WzGePoint3d& point, WzGePointOnSurface& result,
                                                       const WzGeTolerance& tol) const
{
    if (m_kind != kBoundedObjectKind)
        WzGeSurfaceImpl::getClosestPointTo(point, result, tol);
    else if (const WzIGeExtSurface* o = forwarded())
        o->getClosestPointTo(point, result, tol);
}

double WzGeExternalBoundedSurfaceImpl::distanceTo(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    if (const WzIGeExtSurface* o = forwarded())
        return o->distanceTo(point, tol);
    return WzGeSurfaceImpl::distanceTo(point, tol);
}

bool WzGeExternalBoundedSurfaceImpl::isNormalReversed() const
{
    if (const WzIGeExtSurface* o = forwarded())
        return o->isNormalReversed();
    return WzGeSurfaceImpl::isNormalReversed();
}

// For kind 0 the wrapped object itself is reversed, so when it is only referenced, its other users
// see the change too. isNormalReversed asks the same object, which keeps the pair consistent; the
// base flag serves the other kinds.
WzGeSurfaceImpl& WzGeExternalBoundedSurfaceImpl::reverseNormal()
{
    if (m_kind != kBoundedObjectKind)
        WzGeSurfaceImpl::reverseNormal();
    else if (WzIGeExtSurface* o = forwarded())
        o->reverseNormal();
    return *this;
}

// For kinds 2 and 3 both intervals keep the values they came in with.
void WzGeExternalBoundedSurfaceImpl::getEnvelope(WzGeInterval& u, WzGeInterval& v) const
{
    if (m_kind != kBoundedObjectKind)
        boundedNotImplemented("WzGeExternalBoundedSurfaceImpl::getEnvelope");
    else if (const WzIGeExtSurface* o = forwarded())
        o->getEnvelope(u, v);
}

bool WzGeExternalBoundedSurfaceImpl::isClosedInU(const WzGeTolerance& tol) const
{
    if (const WzIGeExtSurface* o = forwarded())
        return o->isClosedInU(tol);
    boundedNotImplemented("WzGeExternalBoundedSurfaceImpl::isClosedInU");
    return false;
}

bool WzGeExternalBoundedSurfaceImpl::isClosedInV(const WzGeTolerance& tol) const
{
    if (const WzIGeExtSurface* o = forwarded())
        return o->isClosedInV(tol);
    boundedNotImplemented("WzGeExternalBoundedSurfaceImpl::isClosedInV");
    return false;
}

WzGePoint3d WzGeExternalBoundedSurfaceImpl::evalPoint(const WzGePoint2d& param, int derivOrder,
                                                      WzArray<WzGeVector3d>& derivatives, WzGeVector3d& normal) const
{
    if (const WzIGeExtSurface* o = forwarded())
        return o->evalPoint(param, derivOrder, derivatives, normal);
    return WzGeSurfaceImpl::evalPoint(param, derivOrder, derivatives, normal);
}

WzGePoint3d WzGeExternalBoundedSurfaceImpl::evalPoint(const WzGePoint2d& param, int derivOrder,
                                                      WzArray<WzGeVector3d>& derivatives) const
{
    if (const WzIGeExtSurface* o = forwarded())
        return o->evalPoint(param, derivOrder, derivatives);
    return WzGeSurfaceImpl::evalPoint(param, derivOrder, derivatives);
}

// The only evaluation here that asks a kind-2 surface directly; the overloads with derivatives use
// the base class for it.
WzGePoint3d WzGeExternalBoundedSurfaceImpl::evalPoint(const WzGePoint2d& param) const
{
    if (const WzIGeExtSurface* o = forwarded())
        return o->evalPoint(param);
    if (m_kind == kBoundedLibraryKind)
    {
        const WzGeSurface* s = librarySurface();
        // The pointer is null for kind 2 after set was asked to own a library surface; the point
        // is then the origin.
        return s ? s->evalPoint(param) : WzGePoint3d::kOrigin;
    }
    throwBoundedNotImplemented();
}

bool WzGeExternalBoundedSurfaceImpl::project(const WzGePoint3d& point, WzGePoint3d& projected,
                                             const WzGeTolerance& tol) const
{
    if (const WzIGeExtSurface* o = forwarded())
        return o->project(point, projected, tol);
    if (m_kind == kBoundedLibraryKind)
    {
        const WzGeSurface* s = librarySurface();
        return s && s->project(point, projected, tol);
    }
    throwBoundedNotImplemented();
}

// For kind 0 the wrapped object is asked for its own external kind, so the result can differ from
// m_kind.
std::int32_t WzGeExternalBoundedSurfaceImpl::externalSurfaceKind() const
{
    if (m_kind != kBoundedObjectKind)
        return m_kind;
    const WzIGeExtSurface* o = forwarded();
    return o ? o->externalSurfaceKind() : 0;
}

// False for kind 2 even when a library surface is held, since both casts apply to kind 0 only.
bool WzGeExternalBoundedSurfaceImpl::isDefined() const
{
    if (const WzIGeExternalBoundedSurface* b = bounded())
        return b->isDefined();
    if (const WzIGeExternalSurface* e = unbounded())
        return e->isDefined();
    return false;
}

void WzGeExternalBoundedSurfaceImpl::getExternalSurface(void*& pSurface) const
{
    if (m_kind != kBoundedObjectKind)
        boundedNotImplemented("WzGeExternalBoundedSurfaceImpl::getExternalSurface");
    else
        pSurface = m_pSurface;
}

// A bounded object supplies its own base. An unbounded one is the base itself, so its pointer is
// passed on with ownership requested.
void WzGeExternalBoundedSurfaceImpl::getBaseSurface(WzGeExternalSurface& surface) const
{
    if (m_kind != kBoundedObjectKind)
        boundedNotImplemented("WzGeExternalBoundedSurfaceImpl::getBaseSurface");
    else if (const WzIGeExternalBoundedSurface* b = bounded())
        b->getBaseSurface(surface);
    else if (unbounded())
        surface.set(m_pSurface, kBoundedObjectKind, true);
}

void WzGeExternalBoundedSurfaceImpl::getBaseSurface(WzGeSurface*& surface) const
{
    if (m_kind != kBoundedObjectKind)
        boundedNotImplemented("WzGeExternalBoundedSurfaceImpl::getBaseSurface");
    else if (const WzIGeExternalBoundedSurface* b = bounded())
        b->getBaseSurface(surface);
    else if (const WzIGeExternalSurface* e = unbounded())
    {
        // The object is first asked for a base surface of its own; only if it has none is it
        // wrapped in a new external surface, which the caller then owns.
        if (!e->getBaseSurface(surface))
            surface = new WzGeExternalSurface(m_pSurface, kBoundedObjectKind, true);
    }
}

// Generates the shape queries that forwarded() can answer. Kinds 2 and 3 say false without a
// report, so a library plane held as kind 2 is not a plane here. #Name puts the method's name into
// the report. isNurbs and isExternalSurface are written out because they ask the two interfaces
// separately.
#define WZ_GE_BOUNDED_SHAPE_QUERY(Name)                                                                           \
    bool WzGeExternalBoundedSurfaceImpl::Name() const                                                             \
    {                                                                                                             \
        if (m_kind != kBoundedObjectKind)                                                                         \
            return false;                                                                                         \
        if (const WzIGeExtSurface* o = forwarded())                                                               \
            return o->Name();                                                                                     \
        boundedNotImplemented("WzGeExternalBoundedSurfaceImpl::" #Name);                                          \
        return false;                                                                                             \
    }
WZ_GE_BOUNDED_SHAPE_QUERY(isPlane)
WZ_GE_BOUNDED_SHAPE_QUERY(isSphere)
WZ_GE_BOUNDED_SHAPE_QUERY(isCylinder)
WZ_GE_BOUNDED_SHAPE_QUERY(isCone)
WZ_GE_BOUNDED_SHAPE_QUERY(isEllipCylinder)
WZ_GE_BOUNDED_SHAPE_QUERY(isEllipCone)
WZ_GE_BOUNDED_SHAPE_QUERY(isTorus)
#undef WZ_GE_BOUNDED_SHAPE_QUERY

bool WzGeExternalBoundedSurfaceImpl::isNurbs() const
{
    if (m_kind != kBoundedObjectKind)
        return false;
    if (const WzIGeExternalBoundedSurface* b = bounded())
        return b->isNurbs();
    if (const WzIGeExternalSurface* e = unbounded())
        return e->isNurbs();
    boundedNotImplemented("WzGeExternalBoundedSurfaceImpl::isNurbs");
    return false;
}

// A bounded object answers for itself; for an unbounded one the answer is derived, true only when
// none of the eight shape queries says yes.
bool WzGeExternalBoundedSurfaceImpl::isExternalSurface() const
{
    if (m_kind != kBoundedObjectKind)
        return false;
    if (const WzIGeExternalBoundedSurface* b = bounded())
        return b->isExternalSurface();
    if (const WzIGeExternalSurface* e = unbounded())
        return !(e->isNurbs() || e->isTorus() || e->isSphere() || e->isCone() || e->isEllipCone() || e->isPlane() ||
                 e->isCylinder() || e->isEllipCylinder());
    boundedNotImplemented("WzGeExternalBoundedSurfaceImpl::isExternalSurface");
    return false;
}

// An unbounded object has no contours to ask for, so it is reported and counted as 0; kinds 2 and
// 3 give 0 without a report.
std::int32_t WzGeExternalBoundedSurfaceImpl::numContours() const
{
    if (m_kind != kBoundedObjectKind)
        return 0;
    if (const WzIGeExternalBoundedSurface* b = bounded())
        return b->numContours();
    boundedNotImplemented("WzGeExternalBoundedSurfaceImpl::numContours");
    return 0;
}

// count and contours are written only by a bounded object, so callers should set both beforehand.
void WzGeExternalBoundedSurfaceImpl::getContours(std::int32_t& count, WzGeCurveBoundary*& contours) const
{
    if (m_kind != kBoundedObjectKind)
        boundedNotImplemented("WzGeExternalBoundedSurfaceImpl::getContours");
    else if (const WzIGeExternalBoundedSurface* b = bounded())
        b->getContours(count, contours);
    else if (unbounded())
        boundedNotImplemented("WzGeExternalBoundedSurfaceImpl::getContours");
}

// Refuses bad input before touching anything, then prepares the new pointer, and only then lets go
// of the old object. If cloning throws, the surface still holds what it held.
WzGeExternalBoundedSurfaceImpl& WzGeExternalBoundedSurfaceImpl::set(void* pSurface, std::int32_t externalKind,
                                                                    bool ownsSurface)
{
    // A library surface must also have an implementation, because later queries go straight
    // through to it.
    if ((externalKind == kBoundedObjectKind || externalKind == kBoundedLibraryKind) &&
        (!pSurface ||
         (externalKind == kBoundedLibraryKind && !static_cast<const WzGeSurface*>(pSurface)->impl())))
    {
        WzGeSettings::errorHandler(eInvalidInput);
        return *this;
    }
    // With nothing held there is nothing to own, so the flag is dropped instead of reaching the
    // branch below.
    if (externalKind == kBoundedNoneKind)
        ownsSurface = false;
    // Owning a kind other than 0 is not provided: the old object is released, the kind and flag
    // are recorded, and the pointer stays null.
    if (ownsSurface && externalKind != kBoundedObjectKind)
    {
        release();
        m_kind = externalKind;
        m_owns = true;
        boundedNotImplemented("WzGeExternalBoundedSurfaceImpl::set");
        return *this;
    }
    // The clone is made first: the argument may be the object held now.
    void* made = nullptr;
    if (externalKind == kBoundedNoneKind)
        made = nullptr;
    else if (!ownsSurface)
    {
        // A reference that leads back here would make every query recurse
        // without end.
        if (externalKind == kBoundedLibraryKind &&
            WzGeExternalSurfaceImpl::wrapsReach(static_cast<const WzGeSurface*>(pSurface), this))
        {
            WzGeSettings::errorHandler(eInvalidInput);
            return *this;
        }
        made = pSurface;
    }
    else
    {
        made = WzGeExternalSurfaceImpl::cloneObject(static_cast<const WzIGeExtSurface*>(pSurface));
    }
    // Must precede the assignments. If an owned kind-0 object were replaced by a kind-2 reference
    // and m_kind were written first, release would see kind 2 and leak the object.
    release();
    m_pSurface = made;
    m_kind = externalKind;
    m_owns = ownsSurface;
    return *this;
}

// For kind 0 the wrapped object gives the answer, not m_owns; the flag decides only for the other
// kinds.
bool WzGeExternalBoundedSurfaceImpl::isOwnerOfSurface() const
{
    if (m_kind != kBoundedObjectKind)
        return m_owns;
    if (const WzIGeExtSurface* o = forwarded())
        return o->isOwnerOfSurface();
    boundedNotImplemented("WzGeExternalBoundedSurfaceImpl::isOwnerOfSurface");
    return false;
}

WzGeExternalBoundedSurfaceImpl& WzGeExternalBoundedSurfaceImpl::setToOwnSurface()
{
    // m_owns is false here, so release inside set drops the reference without deleting the outside
    // object. Kind 3 stays unowned, and kind 2 loses its reference and is reported as not
    // implemented.
    if (!m_owns)
        set(m_pSurface, m_kind, true);
    return *this;
}
