/*
 * Answers the geometry library's surface queries by passing them to one held library surface,
 * which is either an owned copy or a shared pointer. The pointer and its ownership flag change
 * together through set and release, and assignment, copy and handOut all go through set. An
 * envelope stored in the adaptor takes precedence over the surface's own. The kind queries,
 * isDefined and getBaseSurface work with no surface held, but the evaluation calls dereference the
 * pointer, so a surface must be set before them.
 */
#include "modeler/acis/geometry/surfaces/ABSurface_ExternalImpl.h"

#include "geometry/base/WzGeNotImplemented.h"
#include "geometry/surfaces/WzGeExternalBoundedSurface.h"
#include "geometry/surfaces/WzGePointOnSurface.h"
#include "geometry/surfaces/WzGeSurface.h"

namespace ACIS
{
ABSurface_ExternalImpl::~ABSurface_ExternalImpl()
{
    release();
}

// Deletes the surface only when it is owned, then clears both pointer and flag, so a second call
// does nothing and a shared surface is left to its holder.
void ABSurface_ExternalImpl::release() noexcept
{
    if (m_owner) delete m_pSurface;
    m_pSurface = nullptr;
    m_owner = false;
}

// Follows the ownership of the source: an owning source is copied, a sharing one is shared, so
// both adaptors then refer to the same surface. The envelope is carried over separately because
// set doesn't touch it.
ABSurface_ExternalImpl& ABSurface_ExternalImpl::operator=(const ABSurface_ExternalImpl& other)
{
    if (this != &other)
    {
        set(other.m_pSurface, other.m_owner);
        m_hasEnvelope = other.m_hasEnvelope;
        m_uEnvelope = other.m_uEnvelope;
        m_vEnvelope = other.m_vEnvelope;
    }
    return *this;
}

ABSurface_ExternalImpl& ABSurface_ExternalImpl::operator=(const WzIGeExtSurface& other)
{
    // The cast selects the overload above, which does the real work. When it fails and the error
    // handler returns, nothing has been assigned.
    if (const auto* pOther = dynamic_cast<const ABSurface_ExternalImpl*>(&other)) return *this = *pOther;
    reportNotImplemented("ACIS::ABSurface_ExternalImpl::operator =", kExternalSurface);
    return *this;
}

void ABSurface_ExternalImpl::set(WzGeSurface* pSurface, bool makeCopy)
{
    WzGeSurface* pNew = pSurface;
    // The copy is made before release, because the argument may be the very surface this adaptor
    // owns. It also means that an exception from the copy leaves the old surface in place.
    if (makeCopy && pSurface) pNew = static_cast<WzGeSurface*>(pSurface->copy());
    release();
    m_pSurface = pNew;
    // A null surface is never marked as owned, even when a copy was asked for.
    m_owner = makeCopy && pNew;
}

// Turns a shared surface into an owned copy, so later changes such as reverseNormal no longer
// reach the shared one. An adaptor that already owns its surface is left as it is.
void ABSurface_ExternalImpl::makeOwnCopy()
{
    if (!m_owner) set(m_pSurface, true);
}

ABSurface_ExternalImpl* ABSurface_ExternalImpl::copy() const
{
    auto* pCopy = new ABSurface_ExternalImpl;
    pCopy->set(m_pSurface, m_owner);
    pCopy->m_hasEnvelope = m_hasEnvelope;
    pCopy->m_uEnvelope = m_uEnvelope;
    pCopy->m_vEnvelope = m_vEnvelope;
    return pCopy;
}

WzGeExternalBoundedSurface* ABSurface_ExternalImpl::handOut(std::unique_ptr<ABSurface_ExternalImpl>& held,
                                                            const WzGeSurface& surface)
{
    auto pAdaptor = std::make_unique<ABSurface_ExternalImpl>();
    // The const_cast only satisfies the signature of set: with makeCopy true, the adaptor keeps a
    // copy and not the caller's object.
    pAdaptor->set(const_cast<WzGeSurface*>(&surface), true);
    // The previously held adaptor is destroyed here, together with the surface it owned, once the
    // new one is complete.
    held = std::move(pAdaptor);
    return new WzGeExternalBoundedSurface(static_cast<WzIGeExtSurface*>(held.get()), 0, true);
}

WzGeEntityKind ABSurface_ExternalImpl::surfaceKind() const
{
    // With no surface the kind is kExternalSurface, which matches none of the kinds tested below,
    // so each of those queries answers false.
    return m_pSurface ? m_pSurface->type() : kExternalSurface;
}

bool ABSurface_ExternalImpl::isPlane() const
{
    return surfaceKind() == kPlane;
}
bool ABSurface_ExternalImpl::isSphere() const
{
    return surfaceKind() == kSphere;
}
bool ABSurface_ExternalImpl::isCylinder() const
{
    return surfaceKind() == kCylinder;
}
bool ABSurface_ExternalImpl::isCone() const
{
    return surfaceKind() == kCone;
}
bool ABSurface_ExternalImpl::isEllipCylinder() const
{
    return surfaceKind() == kEllipCylinder;
}
bool ABSurface_ExternalImpl::isEllipCone() const
{
    return surfaceKind() == kEllipCone;
}
bool ABSurface_ExternalImpl::isTorus() const
{
    return surfaceKind() == kTorus;
}
bool ABSurface_ExternalImpl::isNurbs() const
{
    return surfaceKind() == kNurbSurface;
}

void ABSurface_ExternalImpl::getEnvelope(WzGeInterval& u, WzGeInterval& v) const
{
    // A stored envelope is returned without consulting the surface, so this path also works when
    // none is held.
    if (m_hasEnvelope)
    {
        u = m_uEnvelope;
        v = m_vEnvelope;
        return;
    }
    m_pSurface->getEnvelope(u, v);
}
bool ABSurface_ExternalImpl::isClosedInU(const WzGeTolerance& tol) const
{
    return m_pSurface->isClosedInU(tol);
}
bool ABSurface_ExternalImpl::isClosedInV(const WzGeTolerance& tol) const
{
    return m_pSurface->isClosedInV(tol);
}
WzGePoint3d ABSurface_ExternalImpl::evalPoint(const WzGePoint2d& param, int derivOrder,
                                              WzArray<WzGeVector3d>& derivatives, WzGeVector3d& normal) const
{
    return m_pSurface->evalPoint(param, derivOrder, derivatives, normal);
}
WzGePoint3d ABSurface_ExternalImpl::evalPoint(const WzGePoint2d& param, int derivOrder,
                                              WzArray<WzGeVector3d>& derivatives) const
{
    return m_pSurface->evalPoint(param, derivOrder, derivatives);
}
WzGePoint3d ABSurface_ExternalImpl::evalPoint(const WzGePoint2d& param) const
{
    return m_pSurface->evalPoint(param);
}
WzGePoint2d ABSurface_ExternalImpl::paramOf(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    return m_pSurface->paramOf(point, tol);
}
bool ABSurface_ExternalImpl::isNormalReversed() const
{
    return m_pSurface->isNormalReversed();
}
bool ABSurface_ExternalImpl::isOn(const WzGePoint3d& point, WzGePoint2d& param, const WzGeTolerance& tol) const
{
    // The parameter is computed only for a point on the surface; otherwise param keeps the value
    // the caller passed in.
    if (!m_pSurface->isOn(point, tol)) return false;
    param = m_pSurface->paramOf(point, tol);
    return true;
}
WzGePoint3d ABSurface_ExternalImpl::closestPointTo(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    return m_pSurface->closestPointTo(point, tol);
}
double ABSurface_ExternalImpl::distanceTo(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    return m_pSurface->distanceTo(point, tol);
}
void ABSurface_ExternalImpl::reverseNormal()
{
    // Acts on the held surface itself, so when it is shared the reversal is seen by its other
    // users too.
    m_pSurface->reverseNormal();
}
void ABSurface_ExternalImpl::getClosestPointTo(const WzGePoint3d& point, WzGePointOnSurface& result,
                                               const WzGeTolerance& tol) const
{
    // The point is first brought onto the surface and the parameter is then taken from that
    // closest point, not from the original, which may lie off the surface.
    const WzGePoint3d closest = m_pSurface->closestPointTo(point, tol);
    result.setSurface(*m_pSurface);
    result.setParameter(m_pSurface->paramOf(closest, tol));
}
bool ABSurface_ExternalImpl::getBaseSurface(WzGeSurface*& surface) const
{
    // The caller receives a fresh copy, independent of this adaptor's surface, or null and false
    // when there is none.
    surface = m_pSurface ? static_cast<WzGeSurface*>(m_pSurface->copy()) : nullptr;
    return surface != nullptr;
}
} // namespace ACIS
