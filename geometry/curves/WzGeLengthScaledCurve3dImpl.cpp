#include "geometry/curves/WzGeLengthScaledCurve3dImpl.h"

#include <cmath>

#include "geometry/curves/WzGeCurve3d.h"
#include "runtime/WzError.h"

namespace
{
[[noreturn]] void scaledCannot()
{
    throw WzError(eNotImplementedYet);
}
} // namespace

WzGeLengthScaledCurve3dImpl::WzGeLengthScaledCurve3dImpl(const WzGeCurve3d* curve, double scale) : m_pCurve(curve)
{
    if (!curve)
        WzGeSettings::errorHandler(eInvalidInput);
    else if (wzGeRefuseNull(*curve))
        return;
    if (!std::isfinite(scale) || scale == 0.0)
    {
        WzGeSettings::errorHandler(eInvalidInput);
        return;
    }
    m_scale = scale;
}

WzGeEntity3dImpl* WzGeLengthScaledCurve3dImpl::copy() const
{
    return new WzGeLengthScaledCurve3dImpl(*this);
}

bool WzGeLengthScaledCurve3dImpl::isEqualTo(const WzGeEntity3dImpl& other, const WzGeTolerance& tol) const
{
    const auto* o = dynamic_cast<const WzGeLengthScaledCurve3dImpl*>(&other);
    if (!o || !(std::fabs(m_scale - o->m_scale) <= 1e-10))
        return false;
    if (m_pCurve == o->m_pCurve)
        return true;
    return m_pCurve && o->m_pCurve && m_pCurve->impl() && o->m_pCurve->impl() &&
           m_pCurve->type() == o->m_pCurve->type() && m_pCurve->isEqualTo(*o->m_pCurve, tol);
}

WzGeEntity3dImpl& WzGeLengthScaledCurve3dImpl::transformBy(const WzGeMatrix3d&)
{
    scaledCannot();
}

WzGeCurve3dImpl& WzGeLengthScaledCurve3dImpl::reverseParam()
{
    scaledCannot();
}

bool WzGeLengthScaledCurve3dImpl::setInterval(const WzGeInterval&)
{
    scaledCannot();
}

WzGeCurve3dImpl& WzGeLengthScaledCurve3dImpl::setInterval()
{
    scaledCannot();
}

const WzGeCurve3d* WzGeLengthScaledCurve3dImpl::wrapped() const
{
    if (m_pCurve && m_pCurve->impl())
        return m_pCurve;
    WzGeSettings::errorHandler(eInvalidInput);
    return nullptr;
}

void WzGeLengthScaledCurve3dImpl::getInterval(WzGeInterval& interval) const
{
    if (const WzGeCurve3d* curve = wrapped())
        curve->getInterval(interval);
}

WzGeEntity3d* WzGeLengthScaledCurve3dImpl::project(const WzGePlane&, const WzGeVector3d&,
                                                   const WzGeTolerance&) const
{
    WzGeSettings::errorHandler(eNotImplementedYet);
    return nullptr;
}

double WzGeLengthScaledCurve3dImpl::paramOf(const WzGePoint3d&, const WzGeTolerance&) const
{
    scaledCannot();
}

bool WzGeLengthScaledCurve3dImpl::isPlanar(WzGePlane&, const WzGeTolerance&) const
{
    scaledCannot();
}

bool WzGeLengthScaledCurve3dImpl::isLinear(WzGeLine3d&, const WzGeTolerance&) const
{
    scaledCannot();
}

bool WzGeLengthScaledCurve3dImpl::isPeriodic(double&) const
{
    scaledCannot();
}

double WzGeLengthScaledCurve3dImpl::lengthBetween(double from, double to, const WzGeTolerance& tol) const
{
    const WzGeCurve3d* curve = wrapped();
    return curve ? m_scale * curve->lengthBetween(from, to, tol) : 0.0;
}

double WzGeLengthScaledCurve3dImpl::paramAtLength(double datum, double length, bool positiveDirection,
                                                  double tol) const
{
    const WzGeCurve3d* curve = wrapped();
    return curve ? curve->paramAtLength(datum, length / m_scale, positiveDirection, tol) : datum;
}

void WzGeLengthScaledCurve3dImpl::getSplitCurves(double, WzGeCurve3d*&, WzGeCurve3d*&) const
{
    scaledCannot();
}

bool WzGeLengthScaledCurve3dImpl::hasStartPoint(WzGePoint3d&) const
{
    scaledCannot();
}

bool WzGeLengthScaledCurve3dImpl::hasEndPoint(WzGePoint3d&) const
{
    scaledCannot();
}

WzGePoint3d WzGeLengthScaledCurve3dImpl::evalPoint(double, int, WzArray<WzGeVector3d>&) const
{
    scaledCannot();
}

WzGePoint3d WzGeLengthScaledCurve3dImpl::evalPoint(double) const
{
    scaledCannot();
}

void WzGeLengthScaledCurve3dImpl::appendSamplePoints(double, double, double, WzArray<WzGePoint3d>&,
                                                     WzArray<double>*) const
{
    scaledCannot();
}
