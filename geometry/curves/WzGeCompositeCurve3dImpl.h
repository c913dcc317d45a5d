#pragma once
// Implementation of the 3D composite curve: a chain of public curves treated as
// one curve whose parameter is the arc length along the chain. Member i covers
// the chain parameters [S_i, S_i + length_i], S_i being the lengths before it.
// Member curves are shared between the lists that hold them through plain
// (non-atomic) counts: a composite and the lists taken from it stay on one
// thread.

#include "geometry/base/WzGeImplPool.h"
#include "geometry/curves/WzGeCurve3dImpl.h"
#include "runtime/objects/WzRxObject.h"

class WzGeCompositeCurve3dImpl : public WzGeCurve3dImpl
{
    WZ_GE_POOLED_IMPL(WzGeCompositeCurve3dImpl)

public:
    using CurveList = WzArray<WzSharedPtr<WzGeCurve3d>>;

    // One member: the segment from (0, 0, 0) to (1, 0, 0).
    WzGeCompositeCurve3dImpl();
    // Shares the list; a null member is refused (5) and leaves the chain empty.
    explicit WzGeCompositeCurve3dImpl(const CurveList& curves);
    // Copies of the source's members; the length and interval arrays are shared.
    WzGeCompositeCurve3dImpl(const WzGeCompositeCurve3dImpl& source);
    WzGeCompositeCurve3dImpl& operator=(const WzGeCompositeCurve3dImpl& source);

    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    WzGeEntity3dImpl* copy() const override;
    bool isEqualTo(const WzGeEntity3dImpl& other, const WzGeTolerance& tol) const override;
    // Transforms the members themselves (shared with other lists).
    WzGeEntity3dImpl& transformBy(const WzGeMatrix3d& m) override;

    void getInterval(WzGeInterval& interval) const override;
    using WzGeCurve3dImpl::getInterval;
    WzGeCurve3dImpl& reverseParam() override;
    // A bounded interval with finite bounds in order is stored (the members
    // stay); otherwise false and nothing changes.
    bool setInterval(const WzGeInterval& interval) override;
    using WzGeCurve3dImpl::setInterval;
    double paramOf(const WzGePoint3d& point, const WzGeTolerance& tol) const override;
    bool isPeriodic(double& period) const override;
    double lengthBetween(double from, double to, const WzGeTolerance& tol) const override;
    double paramAtLength(double datum, double length, bool positiveDirection, double tol) const override;
    bool hasStartPoint(WzGePoint3d& point) const override;
    bool hasEndPoint(WzGePoint3d& point) const override;
    // Derivatives are with respect to the member's own parameter.
    WzGePoint3d evalPoint(double param, int count, WzArray<WzGeVector3d>& derivatives) const override;
    WzGePoint3d evalPoint(double param) const override;
    // The members' own samples over the range, their parameters turned into
    // chain parameters; a point equal to the one before it (a joint) is left out.
    void appendSamplePoints(double from, double to, double approximation, WzArray<WzGePoint3d>& points,
                            WzArray<double>* params) const override;
    using WzGeCurve3dImpl::appendSamplePoints;

    // The caller's list becomes another reference to the member list.
    void getCurveList(CurveList& list) const;
    // Copies of the given curves become the members. A negative count or a null
    // curve is refused (5) and changes nothing.
    void setCurveList(const WzGeCurve3d* const* curves, int count);
    // The list itself becomes the member list. A null member, or a member that
    // holds this chain, is refused (5) and changes nothing.
    void setCurveList(const CurveList& list);
    // Member index and member parameter of a chain parameter (closed chains wrap
    // it into the chain). An empty chain or a parameter past the end of an open
    // chain reports 5 (index -1 and 0 when the handler returns).
    double globalToLocalParam(double param, int& index) const;
    // Chain parameter of a member parameter; a bad index throws the index error.
    double localToGlobalParam(double local, int index) const;

    int memberCount() const noexcept { return static_cast<int>(m_curves.length()); }

private:
    void updateSegments();
    // Brings a parameter of a closed chain into the chain's range (full) or the
    // stored interval by whole chain lengths; others are returned unchanged.
    double wrapParam(double x, bool fullRange) const;
    // Whether `target` is reachable through the members of the list (nested
    // chains walked to a fixed depth).
    static bool holds(const CurveList& list, const WzGeCompositeCurve3dImpl* target, int depth);
    // The curves and nested chains reached from this chain, each once; nested
    // chains come before the chains that hold them.
    struct MemberWalk;
    void walkMembers(MemberWalk& walk, int depth);

    CurveList m_curves;
    WzArray<double> m_lengths;
    WzArray<WzGeInterval> m_intervals;
    WzGeInterval m_interval{1e-12};
};
