#pragma once
// The lightweight polyline: planar vertices kept in arrays of its own, each
// with an optional bulge, widths and identifier.

#include "database/curves/WzDbCurve.h"

class WzDbPolylineImpl;

class WzDbPolyline : public WzDbCurve
{
    WZ_RX_DECLARE_MEMBERS(WzDbPolyline)

    static WzSmartPtr<WzDbPolyline> createObject();
    static WzRxObjectPtr pseudoConstructor();

protected:
    explicit WzDbPolyline(WzDbPolylineImpl* pImpl) noexcept;
};

using WzDbPolylinePtr = WzSmartPtr<WzDbPolyline>;
