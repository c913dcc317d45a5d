#include "geometry/curves/WzGeCompositeCurve3dImpl.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/curves/WzGeLinearEnt3dImpl.h"
#include "runtime/errors/WzError.h"

namespace
{
// Nested chains deeper than this are not searched for cycles (and not built
// by any caller).
constexpr int kCompositeNestingLimit = 64;
// Slack past the end of an open chain that still maps onto its last member.
constexpr double kCompositeEndSlack = 1e-10;
const WzGeTolerance kCompositeClosedTol(1e-5, 1e-5);

bool compositeReportInvalid()
{
    WzGeSettings::errorHandler(eInvalidInput);
    return false;
}

bool usableCurve(const WzGeCurve3d* curve) noexcept
{
    return curve && curve->impl();
}

WzSharedPtr<WzGeCurve3d> sharedCopyOf(const WzGeCurve3d& curve)
{
    auto* pImpl = static_cast<WzGeCurve3dImpl*>(curve.impl()->copy());
    return WzSharedPtr<WzGeCurve3d>(WzGeCurve3d::fromImpl(pImpl));
}
} // namespace

WzGeCompositeCurve3dImpl::WzGeCompositeCurve3dImpl()
{
    m_curves.append(WzSharedPtr<WzGeCurve3d>(
        WzGeCurve3d::fromImpl(new WzGeLineSeg3dImpl(WzGePoint3d(0.0, 0.0, 0.0), WzGePoint3d(1.0, 0.0, 0.0)))));
    updateSegments();
}

WzGeCompositeCurve3dImpl::WzGeCompositeCurve3dImpl(const CurveList& curves)
{
    setCurveList(curves);
    if (m_curves.isEmpty())
        updateSegments();
}

WzGeCompositeCurve3dImpl::WzGeCompositeCurve3dImpl(const WzGeCompositeCurve3dImpl& source)
    : WzGeCurve3dImpl(source)
{
    *this = source;
}

WzGeCompositeCurve3dImpl& WzGeCompositeCurve3dImpl::operator=(const WzGeCompositeCurve3dImpl& source)
{
    if (this == &source)
        return *this;
    WzGeCurve3dImpl::operator=(source);
    CurveList copies;
    for (const WzSharedPtr<WzGeCurve3d>& member : source.m_curves)
        copies.append(sharedCopyOf(*member));
    m_curves = copies;
    m_lengths = source.m_lengths;
    m_intervals = source.m_intervals;
    m_interval = source.m_interval;
    return *this;
}

bool WzGeCompositeCurve3dImpl::isKindOf(WzGeEntityKind kind) const
{
    return kind == kCompositeCrv3d || WzGeCurve3dImpl::isKindOf(kind);
}

WzGeEntityKind WzGeCompositeCurve3dImpl::type() const
{
    return kCompositeCrv3d;
}

WzGeEntity3dImpl* WzGeCompositeCurve3dImpl::copy() const
{
    return new WzGeCompositeCurve3dImpl(*this);
}

bool WzGeCompositeCurve3dImpl::isEqualTo(const WzGeEntity3dImpl& other, const WzGeTolerance& tol) const
{
    if (other.type() != type())
        return false;
    const auto& o = static_cast<const WzGeCompositeCurve3dImpl&>(other);
    const unsigned n = m_curves.length();
    if (o.m_curves.length() != n || o.m_lengths.length() != m_lengths.length() ||
        o.m_intervals.length() != m_intervals.length())
        return false;
    for (unsigned i = 0; i < n; ++i)
        if (!m_curves[i]->isEqualTo(*o.m_curves[i], tol))
            return false;
    const double p = tol.pointValue;
    for (unsigned i = 0; i < m_lengths.length(); ++i)
        if (!(std::fabs(m_lengths[i] - o.m_lengths[i]) <= p))
            return false;
    for (unsigned i = 0; i < m_intervals.length(); ++i)
        if (!(std::fabs(m_intervals[i].lowerBound() - o.m_intervals[i].lowerBound()) <= p) ||
            !(std::fabs(m_intervals[i].upperBound() - o.m_intervals[i].upperBound()) <= p))
            return false;
    return std::fabs(m_interval.lowerBound() - o.m_interval.lowerBound()) <= p &&
           std::fabs(m_interval.upperBound() - o.m_interval.upperBound()) <= p;
}

// A curve may sit in a chain more than once, or in this chain and in a
// nested one: it is moved or reversed once, and each chain is measured again
// after the chains it holds.
struct WzGeCompositeCurve3dImpl::MemberWalk
{
    std::unordered_set<const void*> seen;
    std::vector<WzGeCurve3d*> curves;
    std::vector<WzGeCompositeCurve3dImpl*> chains;
};

void WzGeCompositeCurve3dImpl::walkMembers(MemberWalk& walk, int depth)
{
    if (!walk.seen.insert(this).second)
        return;
    for (const WzSharedPtr<WzGeCurve3d>& member : std::as_const(m_curves))
    {
        // Chains nested deeper than the limit answer for themselves.
        WzGeEntity3dImpl* pImpl = member->impl();
        if (pImpl->type() == kCompositeCrv3d && depth < kCompositeNestingLimit)
            static_cast<WzGeCompositeCurve3dImpl*>(pImpl)->walkMembers(walk, depth + 1);
        else if (walk.seen.insert(member.get()).second)
            walk.curves.push_back(member.get());
    }
    walk.chains.push_back(this);
}

WzGeEntity3dImpl& WzGeCompositeCurve3dImpl::transformBy(const WzGeMatrix3d& m)
{
    MemberWalk walk;
    walkMembers(walk, 0);
    for (WzGeCurve3d* curve : walk.curves)
        curve->transformBy(m);
    for (WzGeCompositeCurve3dImpl* chain : walk.chains)
        chain->updateSegments();
    return *this;
}

void WzGeCompositeCurve3dImpl::getInterval(WzGeInterval& interval) const
{
    interval = m_interval;
}

WzGeCurve3dImpl& WzGeCompositeCurve3dImpl::reverseParam()
{
    MemberWalk walk;
    walkMembers(walk, 0);
    for (WzGeCompositeCurve3dImpl* chain : walk.chains)
    {
        CurveList reversed;
        for (unsigned i = chain->m_curves.length(); i-- > 0;)
            reversed.append(chain->m_curves.getAt(i));
        chain->m_curves = reversed;
    }
    for (WzGeCurve3d* curve : walk.curves)
        curve->reverseParam();
    for (WzGeCompositeCurve3dImpl* chain : walk.chains)
        chain->updateSegments();
    return *this;
}

bool WzGeCompositeCurve3dImpl::setInterval(const WzGeInterval& interval)
{
    // Bounds that are not numbers, or in the wrong order, would give the chain
    // a length that is not one (or a negative one).
    if (!interval.isBounded() || !std::isfinite(interval.lowerBound()) || !std::isfinite(interval.upperBound()) ||
        interval.lowerBound() > interval.upperBound())
        return false;
    m_interval = interval;
    return true;
}

double WzGeCompositeCurve3dImpl::paramOf(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    // No member lies nearest to a point that is not a number.
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
    {
        compositeReportInvalid();
        return m_interval.lowerBound();
    }
    int best = 0;
    double bestParam = 0.0;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (unsigned i = 0; i < m_curves.length(); ++i)
    {
        const WzGeInterval& range = m_intervals[i];
        const double t =
            std::max(range.lowerBound(), std::min(m_curves[i]->paramOf(point, tol), range.upperBound()));
        const double d = point.distanceTo(m_curves[i]->evalPoint(t));
        if (d < bestDistance)
        {
            best = static_cast<int>(i);
            bestParam = t;
            bestDistance = d;
        }
    }
    return wrapParam(localToGlobalParam(bestParam, best), false);
}

bool WzGeCompositeCurve3dImpl::isPeriodic(double&) const
{
    return false;
}

double WzGeCompositeCurve3dImpl::lengthBetween(double from, double to, const WzGeTolerance&) const
{
    return to - from;
}

double WzGeCompositeCurve3dImpl::paramAtLength(double datum, double length, bool positiveDirection, double) const
{
    return positiveDirection ? datum + length : datum - length;
}

bool WzGeCompositeCurve3dImpl::hasStartPoint(WzGePoint3d& point) const
{
    if (m_curves.isEmpty())
        return false;
    return m_curves.first()->hasStartPoint(point);
}

bool WzGeCompositeCurve3dImpl::hasEndPoint(WzGePoint3d& point) const
{
    if (m_curves.isEmpty())
        return false;
    return m_curves.last()->hasEndPoint(point);
}

WzGePoint3d WzGeCompositeCurve3dImpl::evalPoint(double param, int count, WzArray<WzGeVector3d>& derivatives) const
{
    int index = -1;
    const double local = globalToLocalParam(param, index);
    if (index < 0)
        return WzGePoint3d::kOrigin;
    return m_curves[static_cast<unsigned>(index)]->evalPoint(local, count, derivatives);
}

WzGePoint3d WzGeCompositeCurve3dImpl::evalPoint(double param) const
{
    int index = -1;
    const double local = globalToLocalParam(param, index);
    if (index < 0)
        return WzGePoint3d::kOrigin;
    return m_curves[static_cast<unsigned>(index)]->evalPoint(local);
}

void WzGeCompositeCurve3dImpl::appendSamplePoints(double from, double to, double approximation,
                                                  WzArray<WzGePoint3d>& points, WzArray<double>* params) const
{
    int i0 = -1;
    int i1 = -1;
    const double u0 = globalToLocalParam(from, i0);
    const double u1 = globalToLocalParam(to, i1);
    if (i0 < 0 || i1 < 0)
        return;
    const unsigned firstPoint = points.length();
    const unsigned firstParam = params ? params->length() : 0;
    // One member's samples from a to b, their parameters made chain parameters.
    auto sampleMember = [&](int i, double a, double b) {
        const unsigned before = params ? params->length() : 0;
        m_curves[static_cast<unsigned>(i)]->appendSamplePoints(a, b, approximation, points, params);
        if (!params)
            return;
        for (unsigned k = before; k < params->length(); ++k)
            params->setAt(k, localToGlobalParam((*params)[k], i));
    };
    if (i0 < i1)
    {
        sampleMember(i0, u0, m_intervals[static_cast<unsigned>(i0)].upperBound());
        for (int i = i0 + 1; i < i1; ++i)
        {
            const WzGeInterval& range = m_intervals[static_cast<unsigned>(i)];
            sampleMember(i, range.lowerBound(), range.upperBound());
        }
        sampleMember(i1, m_intervals[static_cast<unsigned>(i1)].lowerBound(), u1);
    }
    else if (i0 == i1 && u1 >= u0)
    {
        sampleMember(i0, u0, u1);
    }
    else
    {
        return;
    }

    // Each joint is sampled by both of its members: keep one. Only what this
    // call appended is compacted; an entry is compared with the one before it
    // as appended.
    const unsigned n = points.length();
    if (n <= firstPoint + 1)
        return;
    WzGePoint3d* p = points.asArrayPtr();
    double* t = params ? params->asArrayPtr() : nullptr;
    const unsigned paramCount = params ? params->length() : 0;
    WzGePoint3d previous = p[firstPoint];
    unsigned kept = firstPoint + 1;
    for (unsigned i = firstPoint + 1; i < n; ++i)
    {
        const WzGePoint3d current = p[i];
        const bool repeated = current.isEqualTo(previous);
        previous = current;
        if (repeated)
            continue;
        const unsigned from_t = firstParam + (i - firstPoint);
        const unsigned to_t = firstParam + (kept - firstPoint);
        p[kept] = current;
        if (t && from_t < paramCount)
            t[to_t] = t[from_t];
        ++kept;
    }
    points.setLogicalLength(kept);
    if (params && paramCount > firstParam)
        params->setLogicalLength(std::min(paramCount, firstParam + (kept - firstPoint)));
}

void WzGeCompositeCurve3dImpl::getCurveList(CurveList& list) const
{
    list = m_curves;
}

void WzGeCompositeCurve3dImpl::setCurveList(const WzGeCurve3d* const* curves, int count)
{
    if (count < 0 || (count > 0 && !curves))
    {
        compositeReportInvalid();
        return;
    }
    for (int i = 0; i < count; ++i)
        if (!usableCurve(curves[i]))
        {
            compositeReportInvalid();
            return;
        }
    CurveList copies;
    for (int i = 0; i < count; ++i)
        copies.append(sharedCopyOf(*curves[i]));
    m_curves = copies;
    updateSegments();
}

void WzGeCompositeCurve3dImpl::setCurveList(const CurveList& list)
{
    for (const WzSharedPtr<WzGeCurve3d>& member : list)
        if (!usableCurve(member.get()))
        {
            compositeReportInvalid();
            return;
        }
    // A chain that held itself would evaluate itself without end.
    if (holds(list, this, 0))
    {
        compositeReportInvalid();
        return;
    }
    m_curves = list;
    updateSegments();
}

bool WzGeCompositeCurve3dImpl::holds(const CurveList& list, const WzGeCompositeCurve3dImpl* target, int depth)
{
    if (depth > kCompositeNestingLimit)
        return true;
    for (const WzSharedPtr<WzGeCurve3d>& member : list)
    {
        const WzGeEntity3dImpl* pImpl = member ? member->impl() : nullptr;
        if (!pImpl || pImpl->type() != kCompositeCrv3d)
            continue;
        const auto* nested = static_cast<const WzGeCompositeCurve3dImpl*>(pImpl);
        if (nested == target || holds(nested->m_curves, target, depth + 1))
            return true;
    }
    return false;
}

double WzGeCompositeCurve3dImpl::globalToLocalParam(double param, int& index) const
{
    index = -1;
    const double x = wrapParam(param, true);
    const unsigned n = m_curves.length();
    if (n == 0 || !std::isfinite(x))
    {
        compositeReportInvalid();
        return 0.0;
    }
    double start = 0.0;
    unsigned i = 0;
    for (; i < n; ++i)
    {
        double end = start + m_lengths[i];
        if (i + 1 == n)
            end += kCompositeEndSlack;
        if (x <= end)
            break;
        start += m_lengths[i];
    }
    if (i == n)
    {
        compositeReportInvalid();
        return 0.0;
    }
    // A zero-length member never takes a chain parameter of its own.
    while (m_lengths[i] == 0.0 && i + 1 < n)
        ++i;
    index = static_cast<int>(i);
    // A member of length 0 (the last, or every one) has one point: its start.
    if (m_lengths[i] == 0.0)
        return m_intervals[i].lowerBound();
    return m_curves[i]->paramAtLength(m_intervals[i].lowerBound(), x - start, true, 1e-10);
}

double WzGeCompositeCurve3dImpl::localToGlobalParam(double local, int index) const
{
    if (index < 0 || static_cast<unsigned>(index) >= m_curves.length() ||
        static_cast<unsigned>(index) >= m_lengths.length())
        throw WzError_InvalidIndex();
    const auto i = static_cast<unsigned>(index);
    double start = 0.0;
    for (unsigned k = 0; k < i; ++k)
        start += m_lengths[k];
    const double l =
        m_curves[i]->lengthBetween(m_intervals[i].lowerBound(), local, WzGeTolerance(1e-10, 1e-10));
    return start + std::min(l, m_lengths[i]);
}

void WzGeCompositeCurve3dImpl::updateSegments()
{
    const unsigned n = m_curves.length();
    WzArray<double> lengths;
    WzArray<WzGeInterval> intervals;
    double total = 0.0;
    for (unsigned i = 0; i < n; ++i)
    {
        // Read through the const accessor: the list stays shared.
        const WzGeCurve3d& member = *m_curves.getAt(i);
        WzGeInterval range(1e-12);
        member.getInterval(range);
        double length = 0.0;
        if (!range.isBounded())
            compositeReportInvalid();
        else
            length = member.lengthBetween(range.lowerBound(), range.upperBound(), WzGeTolerance(1e-10, 1e-10));
        // A length that is not a number would make every chain parameter
        // unreachable.
        if (!std::isfinite(length) || length < 0.0)
        {
            if (range.isBounded())
                compositeReportInvalid();
            length = 0.0;
        }
        intervals.append(range);
        lengths.append(length);
        total += length;
    }
    m_lengths = lengths;
    m_intervals = intervals;
    m_interval = WzGeInterval(0.0, total, 0.0);
}

double WzGeCompositeCurve3dImpl::wrapParam(double x, bool fullRange) const
{
    if (m_curves.isEmpty() || !isClosed(kCompositeClosedTol))
        return x;
    double total = 0.0;
    for (const double l : m_lengths)
        total += l;
    // A chain of length 0 has nothing to wrap by.
    if (!(total > 0.0) || !std::isfinite(total))
        return x;
    const double lo = fullRange ? 0.0 : m_interval.lowerBound();
    const double hi = fullRange ? total : m_interval.upperBound();
    // The result of adding or subtracting whole lengths until x is no longer
    // below lo (or above hi), with the remainder taken exactly.
    if (x < lo)
    {
        const double m = std::fmod(lo - x, total);
        return m == 0.0 ? lo : lo - m + total;
    }
    if (x > hi)
    {
        const double m = std::fmod(x - hi, total);
        return m == 0.0 ? hi : hi + m - total;
    }
    return x;
}
