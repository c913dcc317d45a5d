#pragma once
// Public chain of 3D curves parameterised by arc length. Its implementation is
// not built yet: constructing one raises the not-implemented failure (with a
// handler that returns, the handle holds the curve base, whose operations
// raise the same failure).

#include "geometry/curves/WzGeCurve3d.h"

template <class T>
class WzSharedPtr;

class WzGeCompositeCurve3d : public WzGeCurve3d
{
public:
    WzGeCompositeCurve3d();
    // The chain of the given curves, shared with the list.
    explicit WzGeCompositeCurve3d(const WzArray<WzSharedPtr<WzGeCurve3d>>& curves);
    WzGeCompositeCurve3d(const WzGeCompositeCurve3d&) = default;
    WzGeCompositeCurve3d& operator=(const WzGeCompositeCurve3d&) = default;
};
