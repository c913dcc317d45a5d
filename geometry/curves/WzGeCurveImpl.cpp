#include <cmath>
#include "geometry/curves/WzGeCurve2dImpl.h"
#include "geometry/curves/WzGeCurve3dImpl.h"
#include "geometry/base/WzGeInterval.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/base/WzGeNotImplemented.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeSettings.h"
#include "geometry/nurbs/WzGeSplineEnt2dImpl.h"
#include "geometry/nurbs/WzGeSplineEnt3dImpl.h"
#include "geometry/base/WzGeVector2d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/errors/WzError.h"

// --- spline bases ----------------------------------------------------------

namespace
{
const WzGeKnotVector& emptyKnots()
{
    static const WzGeKnotVector s_empty(1e-9);
    return s_empty;
}
} // namespace

#define WZ_SPLINE_BASE_STUBS(Class, Curve, Point, SplineKind)                                        \
    bool Class::isKindOf(WzGeEntityKind kind) const { return kind == SplineKind || Curve::isKindOf(kind); } \
    WzGeEntityKind Class::type() const { return SplineKind; }                                          \
    bool Class::isRational() const { reportNotImplemented(#Class "::isRational", type()); return false; } \
    int Class::degree() const { reportNotImplemented(#Class "::degree", type()); return 0; }          \
    int Class::order() const { reportNotImplemented(#Class "::order", type()); return 0; }            \
    int Class::numKnots() const { reportNotImplemented(#Class "::numKnots", type()); return 0; }      \
    const WzGeKnotVector& Class::knots() const { reportNotImplemented(#Class "::knots", type()); return emptyKnots(); } \
    int Class::numControlPoints() const { reportNotImplemented(#Class "::numControlPoints", type()); return 0; } \
    int Class::continuityAtKnot(int, const WzGeTolerance&) const { reportNotImplemented(#Class "::continuityAtKnot", type()); return 0; } \
    double Class::startParam() const { reportNotImplemented(#Class "::startParam", type()); return 0.0; } \
    double Class::endParam() const { reportNotImplemented(#Class "::endParam", type()); return 0.0; } \
    Point Class::startPoint() const { reportNotImplemented(#Class "::startPoint", type()); return Point(); } \
    Point Class::endPoint() const { reportNotImplemented(#Class "::endPoint", type()); return Point(); } \
    bool Class::hasFitData() const { reportNotImplemented(#Class "::hasFitData", type()); return false; } \
    double Class::knotAt(int) const { reportNotImplemented(#Class "::knotAt", type()); return 0.0; }  \
    Class& Class::setKnotAt(int, double) { reportNotImplemented(#Class "::setKnotAt", type()); return *this; } \
    Point Class::controlPointAt(int) const { reportNotImplemented(#Class "::controlPointAt", type()); return Point(); } \
    Class& Class::setControlPointAt(int, const Point&) { reportNotImplemented(#Class "::setControlPointAt", type()); return *this; }

WZ_SPLINE_BASE_STUBS(WzGeSplineEnt3dImpl, WzGeCurve3dImpl, WzGePoint3d, kSplineEnt3d)
WZ_SPLINE_BASE_STUBS(WzGeSplineEnt2dImpl, WzGeCurve2dImpl, WzGePoint2d, kSplineEnt2d)

WzGeEntity3dImpl* WzGeSplineEnt3dImpl::copy() const
{
    reportNotImplemented("WzGeSplineEnt3dImpl::copy", type());
    return nullptr;
}

WzGeEntity2dImpl* WzGeSplineEnt2dImpl::copy() const
{
    reportNotImplemented("WzGeSplineEnt2dImpl::copy", type());
    return nullptr;
}
