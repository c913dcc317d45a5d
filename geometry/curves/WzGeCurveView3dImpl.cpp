/*
 * Refuses the operations that a curve merely referring to another cannot carry out, and compares
 * two such references. The refusals go through cannot(), which throws and is declared noreturn, so
 * the non-void overrides need no return statement; project reports through the error handler
 * instead and gives back null.
 */
#include "geometry/curves/WzGeCurveView3dImpl.h"

#include "geometry/curves/WzGeCurve3d.h"
#include "runtime/errors/WzError.h"

bool wzGeSameWrappedCurve(const WzGeCurve3d* a, const WzGeCurve3d* b, const WzGeTolerance& tol)
{
    if (a == b)
        return true;
    // Both handles and their implementations are checked before type() is asked, and the types
    // must match before isEqualTo compares geometry under the tolerance.
    return a && b && a->impl() && b->impl() && a->type() == b->type() && a->isEqualTo(*b, tol);
}

void WzGeCurveView3dImpl::cannot()
{
    throw WzError(eNotImplementedYet);
}

WzGeEntity3dImpl& WzGeCurveView3dImpl::transformBy(const WzGeMatrix3d&)
{
    cannot();
}

WzGeCurve3dImpl& WzGeCurveView3dImpl::reverseParam()
{
    cannot();
}

bool WzGeCurveView3dImpl::setInterval(const WzGeInterval&)
{
    cannot();
}

WzGeCurve3dImpl& WzGeCurveView3dImpl::setInterval()
{
    cannot();
}

WzGeEntity3d* WzGeCurveView3dImpl::project(const WzGePlane&, const WzGeVector3d&, const WzGeTolerance&) const
{
    WzGeSettings::errorHandler(eNotImplementedYet);
    return nullptr;
}

double WzGeCurveView3dImpl::paramOf(const WzGePoint3d&, const WzGeTolerance&) const
{
    cannot();
}

bool WzGeCurveView3dImpl::isPlanar(WzGePlane&, const WzGeTolerance&) const
{
    cannot();
}

bool WzGeCurveView3dImpl::isLinear(WzGeLine3d&, const WzGeTolerance&) const
{
    cannot();
}

bool WzGeCurveView3dImpl::isPeriodic(double&) const
{
    cannot();
}

void WzGeCurveView3dImpl::getSplitCurves(double, WzGeCurve3d*&, WzGeCurve3d*&) const
{
    cannot();
}

void WzGeCurveView3dImpl::appendSamplePoints(double, double, double, WzArray<WzGePoint3d>&, WzArray<double>*) const
{
    cannot();
}
