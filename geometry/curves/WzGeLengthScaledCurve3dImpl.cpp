/*
 * Answers length questions about a wrapped curve in scaled units: lengthBetween multiplies the
 * wrapped curve's answer by the factor, and paramAtLength divides by it before asking. Both fetch
 * the curve through wrapped() on each call, so a view left without a usable curve reports an error
 * instead of dereferencing null. Overflow in either calculation goes through one shared check.
 */
#include "geometry/curves/WzGeLengthScaledCurve3dImpl.h"

#include <cmath>

#include "geometry/curves/WzGeCurve3d.h"
#include "runtime/errors/WzError.h"

namespace
{
// A finite length whose scaled value overflows has no answer: reported (5).
bool scaledLengthOverflows(double scaled, double length)
{
    // An infinite length may give an infinite result without a report, while 1e308 times 10 is
    // reported.
    if (std::isfinite(scaled) || !std::isfinite(length))
        return false;
    WzGeSettings::errorHandler(eInvalidInput);
    return true;
}
} // namespace

WzGeLengthScaledCurve3dImpl::WzGeLengthScaledCurve3dImpl(const WzGeCurve3d* curve, double scale)
    : WzGeCurveView3dImpl(curve)
{
    if (!curve)
        WzGeSettings::errorHandler(eInvalidInput);
    else if (wzGeRefuseNull(*curve))
        return;
    // A scale so small that its reciprocal overflows divides like zero.
    if (!std::isfinite(scale) || !std::isfinite(1.0 / scale))
    {
        // For example, 1e-309 is above zero but its reciprocal exceeds the largest double.
        // Returning here keeps the default scale of 1.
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
    // Scales are compared within a fixed 1e-10; the caller's tolerance reaches only the curve
    // comparison.
    if (!o || !(std::fabs(m_scale - o->m_scale) <= 1e-10))
        return false;
    return wzGeSameWrappedCurve(m_pCurve, o->m_pCurve, tol);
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
    // Without a usable curve the caller's interval is left as it was.
    if (const WzGeCurve3d* curve = wrapped())
        curve->getInterval(interval);
}

double WzGeLengthScaledCurve3dImpl::lengthBetween(double from, double to, const WzGeTolerance& tol) const
{
    const WzGeCurve3d* curve = wrapped();
    if (!curve)
        return 0.0;
    const double length = curve->lengthBetween(from, to, tol);
    const double scaled = m_scale * length;
    return scaledLengthOverflows(scaled, length) ? 0.0 : scaled;
}

double WzGeLengthScaledCurve3dImpl::paramAtLength(double datum, double length, bool positiveDirection,
                                                  double tol) const
{
    const WzGeCurve3d* curve = wrapped();
    if (!curve)
        return datum;
    // Inverse of lengthBetween: with a scale of 2, a length of 10 is 5 on the wrapped curve.
    const double wrappedLength = length / m_scale;
    if (scaledLengthOverflows(wrappedLength, length))
        return datum;
    return curve->paramAtLength(datum, wrappedLength, positiveDirection, tol);
}

// This and the three functions below have no return statement, so they rely on cannot() leaving by
// an exception.
bool WzGeLengthScaledCurve3dImpl::hasStartPoint(WzGePoint3d&) const
{
    cannot();
}

bool WzGeLengthScaledCurve3dImpl::hasEndPoint(WzGePoint3d&) const
{
    cannot();
}

WzGePoint3d WzGeLengthScaledCurve3dImpl::evalPoint(double, int, WzArray<WzGeVector3d>&) const
{
    cannot();
}

WzGePoint3d WzGeLengthScaledCurve3dImpl::evalPoint(double) const
{
    cannot();
}
