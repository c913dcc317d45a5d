/*
 * Passes point projection on to a blend support and answers the other geometric queries with a
 * not-implemented report. Each refused query goes through refuseSupportOperation with its own
 * qualified name, and the value returned after it is only a filler. Assignment and copy share the
 * support pointer and carry the normal flag along, so several adaptors can refer to one support.
 * The support has to outlive them all, because none of them holds ownership.
 */
#include "modeler/acis/geometry/splines/blendSupportExternalImpl.h"

#include "geometry/base/WzGeNotImplemented.h"
#include "modeler/acis/geometry/laws/BlendSupport.h"

namespace ACIS
{
namespace
{
// The one route to the report, so that each refusal names the same entity kind, kExternalSurface.
void refuseSupportOperation(const char* qualifiedName)
{
    reportNotImplemented(qualifiedName, kExternalSurface);
}
} // namespace

// Goes through set, so the ownership rule there holds for assignment too. Afterwards both adaptors
// point at the same support.
blendSupportExternalImpl& blendSupportExternalImpl::operator=(const blendSupportExternalImpl& other)
{
    if (this == &other) return *this;
    set(other.m_pSupport, other.m_owner);
    m_normalReversed = other.m_normalReversed;
    return *this;
}

blendSupportExternalImpl& blendSupportExternalImpl::operator=(const WzIGeExtSurface& other)
{
    // The inner assignment picks the overload for this class, not this one again. A source of
    // another class is refused and leaves this object unchanged.
    if (const auto* pOther = dynamic_cast<const blendSupportExternalImpl*>(&other)) return *this = *pOther;
    refuseSupportOperation("ACIS::blendSupportExternalImpl::operator =");
    return *this;
}

// A request for ownership is refused before anything is stored, so the former support stays in
// place. This keeps m_owner false for the object's whole life.
void blendSupportExternalImpl::set(BlendSupport* pSupport, bool owner)
{
    if (owner)
    {
        refuseSupportOperation("ACIS::blendSupportExternalImpl::set");
        return;
    }
    m_pSupport = pSupport;
    m_owner = owner;
}

// Since m_owner stays false, this ends in the refusal in set, and the support remains shared.
void blendSupportExternalImpl::makeOwnCopy()
{
    if (!m_owner) set(m_pSupport, true);
}

// Built from the pointer because the copy constructor is deleted. The caller owns the new adaptor
// but not the support, and reversing the normal of one does not affect the other.
blendSupportExternalImpl* blendSupportExternalImpl::copy() const
{
    auto* pCopy = new blendSupportExternalImpl(m_pSupport);
    pCopy->m_owner = m_owner;
    pCopy->m_normalReversed = m_normalReversed;
    return pCopy;
}

// The shape queries from here to isTorus answer false after the report, which says nothing about
// the support's real shape.
bool blendSupportExternalImpl::isPlane() const
{
    refuseSupportOperation("ACIS::blendSupportExternalImpl::isPlane");
    return false;
}
bool blendSupportExternalImpl::isSphere() const
{
    refuseSupportOperation("ACIS::blendSupportExternalImpl::isSphere");
    return false;
}
bool blendSupportExternalImpl::isCylinder() const
{
    refuseSupportOperation("ACIS::blendSupportExternalImpl::isCylinder");
    return false;
}
bool blendSupportExternalImpl::isCone() const
{
    refuseSupportOperation("ACIS::blendSupportExternalImpl::isCone");
    return false;
}
bool blendSupportExternalImpl::isEllipCylinder() const
{
    refuseSupportOperation("ACIS::blendSupportExternalImpl::isEllipCylinder");
    return false;
}
bool blendSupportExternalImpl::isEllipCone() const
{
    refuseSupportOperation("ACIS::blendSupportExternalImpl::isEllipCone");
    return false;
}
bool blendSupportExternalImpl::isTorus() const
{
    refuseSupportOperation("ACIS::blendSupportExternalImpl::isTorus");
    return false;
}
bool blendSupportExternalImpl::isOwnerOfSurface() const
{
    refuseSupportOperation("ACIS::blendSupportExternalImpl::isOwnerOfSurface");
    return false;
}
// Both intervals keep the values the caller passed in.
void blendSupportExternalImpl::getEnvelope(WzGeInterval&, WzGeInterval&) const
{
    refuseSupportOperation("ACIS::blendSupportExternalImpl::getEnvelope");
}
bool blendSupportExternalImpl::isClosedInU(const WzGeTolerance&) const
{
    refuseSupportOperation("ACIS::blendSupportExternalImpl::isClosedInU");
    return false;
}
bool blendSupportExternalImpl::isClosedInV(const WzGeTolerance&) const
{
    refuseSupportOperation("ACIS::blendSupportExternalImpl::isClosedInV");
    return false;
}
// The derivative array and the normal are not written, and the returned point is a default one in
// all three overloads.
WzGePoint3d blendSupportExternalImpl::evalPoint(const WzGePoint2d&, int, WzArray<WzGeVector3d>&,
                                                WzGeVector3d&) const
{
    refuseSupportOperation("ACIS::blendSupportExternalImpl::evalPoint");
    return WzGePoint3d();
}
WzGePoint3d blendSupportExternalImpl::evalPoint(const WzGePoint2d&, int, WzArray<WzGeVector3d>&) const
{
    refuseSupportOperation("ACIS::blendSupportExternalImpl::evalPoint");
    return WzGePoint3d();
}
WzGePoint3d blendSupportExternalImpl::evalPoint(const WzGePoint2d&) const
{
    refuseSupportOperation("ACIS::blendSupportExternalImpl::evalPoint");
    return WzGePoint3d();
}
WzGePoint2d blendSupportExternalImpl::paramOf(const WzGePoint3d&, const WzGeTolerance&) const
{
    refuseSupportOperation("ACIS::blendSupportExternalImpl::paramOf");
    return WzGePoint2d(0.0, 0.0);
}
bool blendSupportExternalImpl::isOn(const WzGePoint3d&, WzGePoint2d&, const WzGeTolerance&) const
{
    refuseSupportOperation("ACIS::blendSupportExternalImpl::isOn");
    return false;
}
WzGePoint3d blendSupportExternalImpl::closestPointTo(const WzGePoint3d&, const WzGeTolerance&) const
{
    refuseSupportOperation("ACIS::blendSupportExternalImpl::closestPointTo");
    return WzGePoint3d();
}
// No real distance is negative, so -1.0 cannot be taken for a result.
double blendSupportExternalImpl::distanceTo(const WzGePoint3d&, const WzGeTolerance&) const
{
    refuseSupportOperation("ACIS::blendSupportExternalImpl::distanceTo");
    return -1.0;
}
void blendSupportExternalImpl::getClosestPointTo(const WzGePoint3d&, WzGePointOnSurface&, const WzGeTolerance&) const
{
    refuseSupportOperation("ACIS::blendSupportExternalImpl::getClosestPointTo");
}

// The tolerance is not used. Without a support the answer is false and result is left untouched.
bool blendSupportExternalImpl::project(const WzGePoint3d& point, WzGePoint3d& result, const WzGeTolerance&) const
{
    return m_pSupport && m_pSupport->projectPoint(point, result);
}
} // namespace ACIS
