#pragma once
// Public view of a curve whose lengths are multiplied by a factor, with the
// curve's own parameters: forwards to WzGeLengthScaledCurve3dImpl. The curve
// is not owned and must outlive the view.

#include "geometry/curves/WzGeCurve3d.h"

class WzGeLengthScaledCurve3d : public WzGeCurve3d
{
public:
    // A null curve, or a scale that is zero, not finite or too small to divide
    // by, is refused (5).
    WzGeLengthScaledCurve3d(const WzGeCurve3d* curve, double scale);
    WzGeLengthScaledCurve3d(const WzGeLengthScaledCurve3d&) = default;
    WzGeLengthScaledCurve3d& operator=(const WzGeLengthScaledCurve3d&) = default;

    const WzGeCurve3d* curve() const;
    double scale() const;
};
