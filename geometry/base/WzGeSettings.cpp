/*
 * Supplies the default error handler, which throws, and the default rule for building a
 * perpendicular from a world axis.
 */
#include "geometry/base/WzGeSettings.h"

#include <cmath>

#include "geometry/base/WzGeVector3d.h"
#include "runtime/errors/WzError.h"

WzGeSettings::ErrorHandler WzGeSettings::errorHandler = &WzGeSettings::defaultErrorHandler;
WzGeSettings::OrthoVectorFn WzGeSettings::orthoVector = &WzGeSettings::defaultOrthoVector;

void WzGeSettings::defaultErrorHandler(WzResult code)
{
    throw WzError(code);
}

WzGeVector3d& WzGeSettings::defaultOrthoVector(const WzGeVector3d& v, WzGeVector3d& result)
{
    // n is a separate copy, so result may be the same object as v.
    const WzGeVector3d n = v.normal(defaultTolerance);
    // Near the Z axis the Y axis is the safer partner for the cross product.
    constexpr double kLimit = 1.0 / 64.0;
    // n = (0,0,1) gives Y x n = (1,0,0); n = (1,0,0) gives Z x n = (0,1,0).
    if (std::fabs(n.x) < kLimit && std::fabs(n.y) < kLimit)
        result = WzGeVector3d::kYAxis.crossProduct(n);
    else
        result = WzGeVector3d::kZAxis.crossProduct(n);
    result.normalize(defaultTolerance);
    return result;
}
