/*
 * Supplies fallbacks that a concrete surface overrides as needed: a query it leaves out reports
 * the method name with the object's type() and hands back a neutral value such as false, zero, the
 * origin or null. Since type() is virtual, the report carries the kind of the derived class. A few
 * defaults do real work instead, either on the normal flag kept here or by calling other virtuals,
 * and the latter work once a subclass overrides those.
 */
#include "geometry/surfaces/WzGeSurfaceImpl.h"

#include "geometry/base/WzGeNotImplemented.h"

bool WzGeSurfaceImpl::isKindOf(WzGeEntityKind kind) const
{
    return kind == kSurface || WzGeEntity3dImpl::isKindOf(kind);
}

WzGeEntityKind WzGeSurfaceImpl::type() const
{
    return kSurface;
}

// The result here is null, so a surface meant to be copied has to override this, as the torus
// does.
WzGeEntity3dImpl* WzGeSurfaceImpl::copy() const
{
    reportNotImplemented("WzGeSurfaceImpl::copy", type());
    return nullptr;
}

WzGePoint2d WzGeSurfaceImpl::paramOf(const WzGePoint3d&, const WzGeTolerance&) const
{
    reportNotImplemented("WzGeSurfaceImpl::paramOf", type());
    return WzGePoint2d();
}

bool WzGeSurfaceImpl::isOn(const WzGePoint3d&, WzGePoint2d&, const WzGeTolerance&) const
{
    reportNotImplemented("WzGeSurfaceImpl::isOn", type());
    return false;
}

WzGePoint3d WzGeSurfaceImpl::closestPointTo(const WzGePoint3d&, const WzGeTolerance&) const
{
    reportNotImplemented("WzGeSurfaceImpl::closestPointTo", type());
    return WzGePoint3d::kOrigin;
}

void WzGeSurfaceImpl::getClosestPointTo(const WzGePoint3d&, WzGePointOnSurface&, const WzGeTolerance&) const
{
    reportNotImplemented("WzGeSurfaceImpl::getClosestPointTo", type());
}

double WzGeSurfaceImpl::distanceTo(const WzGePoint3d&, const WzGeTolerance&) const
{
    reportNotImplemented("WzGeSurfaceImpl::distanceTo", type());
    return 0.0;
}

bool WzGeSurfaceImpl::isNormalReversed() const
{
    return m_normalReversed;
}

WzGeSurfaceImpl& WzGeSurfaceImpl::reverseNormal()
{
    // Only the flag toggles, so two calls cancel out; a subclass has to consult isNormalReversed
    // itself, as the torus does in minorRadius.
    m_normalReversed = !m_normalReversed;
    return *this;
}

// Both intervals keep whatever the caller put in them.
void WzGeSurfaceImpl::getEnvelope(WzGeInterval&, WzGeInterval&) const
{
    reportNotImplemented("WzGeSurfaceImpl::getEnvelope", type());
}

bool WzGeSurfaceImpl::isClosedInU(const WzGeTolerance&) const
{
    reportNotImplemented("WzGeSurfaceImpl::isClosedInU", type());
    return false;
}

bool WzGeSurfaceImpl::isClosedInV(const WzGeTolerance&) const
{
    reportNotImplemented("WzGeSurfaceImpl::isClosedInV", type());
    return false;
}

WzGePoint3d WzGeSurfaceImpl::evalPoint(const WzGePoint2d&, int, WzArray<WzGeVector3d>&, WzGeVector3d&) const
{
    reportNotImplemented("WzGeSurfaceImpl::evalPoint", type());
    return WzGePoint3d::kOrigin;
}

WzGePoint3d WzGeSurfaceImpl::evalPoint(const WzGePoint2d&, int, WzArray<WzGeVector3d>&) const
{
    reportNotImplemented("WzGeSurfaceImpl::evalPoint", type());
    return WzGePoint3d::kOrigin;
}

WzGePoint3d WzGeSurfaceImpl::evalPoint(const WzGePoint2d&) const
{
    reportNotImplemented("WzGeSurfaceImpl::evalPoint", type());
    return WzGePoint3d::kOrigin;
}

bool WzGeSurfaceImpl::project(const WzGePoint3d& point, WzGePoint3d& projected, const WzGeTolerance&) const
{
    // Both calls dispatch to the subclass, so overriding paramOf and the one-argument evalPoint is
    // enough to make this work.
    projected = evalPoint(paramOf(point, WzGeSettings::defaultTolerance));
    return true;
}

bool WzGeSurfaceImpl::getReparameterization(bool& swapUV, double& uScale, double& vScale, double& uOffset,
                                            double& vOffset) const
{
    // The identity mapping is written before the false return, so the outputs are defined even
    // then.
    swapUV = false;
    uScale = 1.0;
    vScale = 1.0;
    uOffset = 0.0;
    vOffset = 0.0;
    return false;
}

int WzGeSurfaceImpl::setReparameterization(bool, double, double, double, double, WzGeSurfaceImpl*&)
{
    reportNotImplemented("WzGeSurfaceImpl::setReparameterization", type());
    return eNotImplementedYet;
}

void WzGeSurfaceImpl::getNaturalEnvelope(WzGeInterval& u, WzGeInterval& v) const
{
    // Without an override the natural range equals the current one, trimmed or not.
    getEnvelope(u, v);
}

bool WzGeSurfaceImpl::setEnvelope(const WzGeInterval&, const WzGeInterval&)
{
    reportNotImplemented("WzGeSurfaceImpl::setEnvelope", type());
    return false;
}
