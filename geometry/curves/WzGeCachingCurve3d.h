#pragma once
// Public curve that answers for another curve from an approximation sampled
// once at construction: forwards to WzGeCachingCurve3dImpl. The wrapped curve
// is not owned and must outlive this one; later changes to it are not seen.

#include "geometry/curves/WzGeCurve3d.h"

class WzGeCachingCurve3d : public WzGeCurve3d
{
public:
    // A null curve is refused (5).
    WzGeCachingCurve3d(const WzGeCurve3d* curve, double approximation);
    WzGeCachingCurve3d(const WzGeCachingCurve3d&) = default;
    WzGeCachingCurve3d& operator=(const WzGeCachingCurve3d&) = default;

    // The wrapped curve.
    const WzGeCurve3d* curve() const;
};
