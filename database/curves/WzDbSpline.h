#pragma once
// The spline entity: a NURBS curve kept as control points or as fit data.

#include "database/curves/WzDbCurve.h"

class WzDbSplineImpl;

class WzDbSpline : public WzDbCurve
{
    WZ_RX_DECLARE_MEMBERS(WzDbSpline)

    // A spline owning a record of its own.
    WzDbSpline();
    static WzSmartPtr<WzDbSpline> createObject();
    static WzRxObjectPtr pseudoConstructor();

protected:
    explicit WzDbSpline(WzDbSplineImpl* pImpl) noexcept;
};

using WzDbSplinePtr = WzSmartPtr<WzDbSpline>;
