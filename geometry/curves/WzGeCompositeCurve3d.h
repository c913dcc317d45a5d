#pragma once
// Public chain of 3D curves parameterised by arc length: forwards to
// WzGeCompositeCurve3dImpl. The member curves are shared (plain counts) with
// the lists they come from: one thread at a time.

#include "geometry/curves/WzGeCurve3d.h"

template <class T>
class WzSharedPtr;
class WzGeCompositeCurve3dImpl;

class WzGeCompositeCurve3d : public WzGeCurve3d
{
public:
    // One member: the segment from (0, 0, 0) to (1, 0, 0).
    WzGeCompositeCurve3d();
    // The chain of the given curves, shared with the list; a null member is
    // refused (5).
    explicit WzGeCompositeCurve3d(const WzArray<WzSharedPtr<WzGeCurve3d>>& curves);
    WzGeCompositeCurve3d(const WzGeCompositeCurve3d&) = default;
    WzGeCompositeCurve3d& operator=(const WzGeCompositeCurve3d&) = default;

    // The list becomes another reference to the member list.
    void getCurveList(WzArray<WzSharedPtr<WzGeCurve3d>>& curves) const;
    // Shares the list (a null member, or one holding this chain, is refused).
    WzGeCompositeCurve3d& setCurveList(const WzArray<WzSharedPtr<WzGeCurve3d>>& curves);
    // Copies of the `count` curves become the members.
    WzGeCompositeCurve3d& setCurveList(const WzGeCurve3d* const* curves, int count);
    // The member parameter of a chain parameter and the member's index.
    double globalToLocalParam(double param, int& index) const;
    // The chain parameter of a member parameter.
    double localToGlobalParam(double local, int index) const;

private:
    const WzGeCompositeCurve3dImpl* compositeImpl() const noexcept;
    WzGeCompositeCurve3dImpl* compositeImpl() noexcept;
};
