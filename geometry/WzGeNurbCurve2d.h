/*
 * Declares the handle through which callers build, redefine and read back a 2D NURBS curve, with
 * the data itself held by the implementation object.
 */
#pragma once
// Public 2D NURBS curve (WzGe_NurbCurve2dImpl).

#include "WzGeSplineEnt2d.h"
#include "WzGeVector2d.h"

// A forward declaration is enough for the pointers and references used here; calling into the
// implementation needs its full definition.
class WzGe_NurbCurve2dImpl;

class WzGeNurbCurve2d : public WzGeSplineEnt2d
{
public:
    WzGeNurbCurve2d();
    WzGeNurbCurve2d(const WzGeNurbCurve2d& source);
    WzGeNurbCurve2d(int degree, const WzGeKnotVector& knots, const WzArray<WzGePoint2d>& controlPoints,
                    bool periodic = false);
    WzGeNurbCurve2d(int degree, const WzGeKnotVector& knots, const WzArray<WzGePoint2d>& controlPoints,
                    const WzArray<double>& weights, bool periodic = false);
    // Takes ownership of the implementation.
    explicit WzGeNurbCurve2d(WzGe_NurbCurve2dImpl* pImpl) noexcept;
    // Copies the implementation when the source is a 2D NURBS curve.
    WzGeNurbCurve2d& operator=(const WzGeNurbCurve2d& source);

    // periodic falls back to false when omitted, so redefining a periodic curve has to pass it
    // again.
    WzGeNurbCurve2d& set(int degree, const WzGeKnotVector& knots, const WzArray<WzGePoint2d>& controlPoints,
                         const WzArray<double>& weights, bool periodic = false);
    // Results come back only through the six reference arguments.
    void getDefinitionData(int& degree, bool& rational, bool& periodic, WzGeKnotVector& knots,
                           WzArray<WzGePoint2d>& controlPoints, WzArray<double>& weights) const;

    WzGe_NurbCurve2dImpl& nurbImpl() noexcept;
    const WzGe_NurbCurve2dImpl& nurbImpl() const noexcept;
};
