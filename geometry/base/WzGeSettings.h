#pragma once
// Process-wide geometry settings: the tolerances, the error handler through
// which every geometry failure is reported, and the rule that picks a vector
// perpendicular to a given one.

#include <cstdint>

#include "geometry/base/WzGeTolerance.h"
#include "runtime/errors/WzResultCodes.h"

using WzResult = std::int32_t;
class WzGeVector3d;

struct WzGeSettings
{
    using ErrorHandler = void (*)(WzResult code);
    using OrthoVectorFn = WzGeVector3d& (*)(const WzGeVector3d& v, WzGeVector3d& result);

    // Read at every use, so a replaced function takes effect at once. The system
    // itself never replaces them; only a host (or a test) that wants failures to
    // return instead of throwing does.
    static ErrorHandler errorHandler;
    static OrthoVectorFn orthoVector;

    static constexpr WzGeTolerance defaultTolerance{1e-10, 1e-10};
    static constexpr WzGeTolerance zeroTolerance{0.0, 0.0};

    // Throws WzError with the code; never returns.
    [[noreturn]] static void defaultErrorHandler(WzResult code);
    // Sets result to a unit vector perpendicular to v (the arbitrary-axis rule).
    static WzGeVector3d& defaultOrthoVector(const WzGeVector3d& v, WzGeVector3d& result);
};
