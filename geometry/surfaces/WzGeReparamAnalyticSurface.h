#pragma once
// What every reparametrised analytic surface shares: it evaluates the surface
// class it extends (`Plain`) at parameters mapped by its record. The concrete
// class (`Self`) only names its pool. Inside the extended class's own
// operations everything stays in natural parameters.

#include "geometry/surfaces/WzGeReparamSurfaceImpl.h"
#include "geometry/surfaces/WzGeSurfaceImpl.h"

template <class Plain>
class WzGeReparamAnalyticSurface : public Plain, public WzGeReparamSurfaceImpl
{
public:
    WzGeReparamAnalyticSurface() = default;
    WzGeReparamAnalyticSurface(const WzGeReparamAnalyticSurface&) = default;
    WzGeReparamAnalyticSurface& operator=(const WzGeReparamAnalyticSurface&) = default;

    // The caller's tolerance is not used: the extended class's paramOf runs with
    // the default one.
    WzGePoint2d paramOf(const WzGePoint3d& point, const WzGeTolerance&) const override
    {
        return fromNatural(Plain::paramOf(point, WzGeSettings::defaultTolerance));
    }
    using Plain::isOn;
    WzGePoint3d evalPoint(const WzGePoint2d& param, int derivOrder, WzArray<WzGeVector3d>& derivatives,
                          WzGeVector3d& normal) const override
    {
        return Plain::evalPoint(toNatural(param), derivOrder, derivatives, normal);
    }
    WzGePoint3d evalPoint(const WzGePoint2d& param, int derivOrder, WzArray<WzGeVector3d>& derivatives) const override
    {
        return Plain::evalPoint(toNatural(param), derivOrder, derivatives);
    }
    WzGePoint3d evalPoint(const WzGePoint2d& param) const override { return Plain::evalPoint(toNatural(param)); }
    void getEnvelope(WzGeInterval& s, WzGeInterval& t) const override
    {
        WzGeInterval u(s.tolerance());
        WzGeInterval v(t.tolerance());
        Plain::getEnvelope(u, v);
        fromNaturalEnvelope(u, v, s, t);
    }
    bool getReparameterization(bool& swap, double& a, double& b, double& c, double& d) const override
    {
        return WzGeReparamSurfaceImpl::getReparameterization(swap, a, b, c, d);
    }
    void getNaturalEnvelope(WzGeInterval& u, WzGeInterval& v) const override { Plain::getEnvelope(u, v); }
    bool setEnvelope(const WzGeInterval& s, const WzGeInterval& t) override
    {
        WzGeInterval u(s.tolerance());
        WzGeInterval v(t.tolerance());
        toNaturalEnvelope(s, t, u, v);
        return Plain::setEnvelope(u, v);
    }

    // Copies the surface data of the plain surface and stores the record (false,
    // record unchanged, when the record is refused).
    bool set(const Plain& surface, bool swap, double a, double b, double c, double d)
    {
        static_cast<Plain&>(*this) = surface;
        return WzGeReparamSurfaceImpl::setReparameterization(swap, a, b, c, d);
    }
};

// The reparameterisation request of an analytic surface of class `Plain` whose
// reparametrised form is `Reparam`: the identity turns a reparametrised object
// back into a plain one (returned in `result`) and leaves a plain one alone; any
// other request overwrites the record in place or returns a new reparametrised
// object. Status 0, or 5 for a refused record.
template <class Plain, class Reparam>
int wzGeSetReparameterization(Plain& self, bool swap, double a, double b, double c, double d,
                              WzGeSurfaceImpl*& result)
{
    auto* reparam = dynamic_cast<Reparam*>(&self);
    if (WzGeReparamSurfaceImpl::isIdentity(swap, a, b, c, d))
    {
        if (reparam)
            result = new Plain(static_cast<const Plain&>(self));
        return 0;
    }
    if (!WzGeReparamSurfaceImpl::isValid(a, b, c, d))
    {
        WzGeSettings::errorHandler(eInvalidInput);
        return eInvalidInput;
    }
    if (reparam)
    {
        reparam->WzGeReparamSurfaceImpl::setReparameterization(swap, a, b, c, d);
        return 0;
    }
    auto* made = new Reparam();
    made->set(self, swap, a, b, c, d);
    result = made;
    return 0;
}
