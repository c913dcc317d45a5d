/*
 * Turns the places where a primitive crosses clip boundaries into the parameter ranges that
 * survive, and cuts curves down to them. Crossings go into a list ordered by position; walking it
 * with a running depth yields the inside pieces, which either fill an interval list or replace one
 * interval of it. Records are reference counted and linked through their own fields, so a record
 * sits in one list at a time, though several intervals may share it as a bound. Joining the ends
 * of a closed curve comes after the cutting, since it works on the surviving first and last
 * intervals.
 */
#include "geometry/clip/HvClipIntervals.h"

#include "geometry/clip/HvClipPositions.h"

#include <cmath>

#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGeSettings.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/curves/WzGeLinearEnt3d.h"

namespace HvClip
{
namespace
{
constexpr double kCurveIntervalTol = 1e-12;
constexpr double kTwoPi = 6.283185307179586476925286766559;

// Two cursors from both ends; equal records are passed over.
template <class R, class Less>
void insertOrdered(R*& first, R*& last, R* p, Less less)
{
    // Both cursors take the same number of steps, so s is non-null whenever q is. Inserting 5 into
    // 1, 3, 9 passes 1 and 9, then finds 3 below it from the back and goes after 3.
    R* q = first;
    R* s = last;
    R* before = nullptr;  // insert before this
    R* after = nullptr;   // or after this
    while (q)
    {
        if (less(*p, *q))
        {
            before = q;
            break;
        }
        if (less(*s, *p))
        {
            after = s;
            break;
        }
        q = q->m_pNext;
        s = s->m_pPrev;
    }
    if (!before && !after) after = last;
    if (before)
    {
        p->m_pNext = before;
        p->m_pPrev = before->m_pPrev;
        if (before->m_pPrev) before->m_pPrev->m_pNext = p;
        else first = p;
        before->m_pPrev = p;
    }
    else
    {
        p->m_pPrev = after;
        p->m_pNext = after ? after->m_pNext : nullptr;
        if (after)
        {
            if (after->m_pNext) after->m_pNext->m_pPrev = p;
            else last = p;
            after->m_pNext = p;
        }
        else first = last = p;
    }
    // The list holds its own reference, so a caller that created p still has to release the one it
    // got.
    clipAddRef(p);
}

// The lesser of two lower bounds: a missing one is unbounded, so a present one wins.
ClipParam* laterStart(ClipParam* a, ClipParam* b) noexcept
{
    // With both present the later position wins, since an overlap begins where the second range
    // has begun too.
    if (!a) return b;
    if (!b) return a;
    return isPositionAfter(*b, *a) ? b : a;
}

ClipParam* earlierEnd(ClipParam* a, ClipParam* b) noexcept
{
    if (!a) return b;
    if (!b) return a;
    return isPositionBefore(*b, *a) ? b : a;
}

ClipInterval* makeInterval(ClipContext& ctx, ClipParam* s, ClipParam* e)
{
    ClipInterval* i = ctx.newInterval();
    clipAssign(i->pStart, s);
    clipAssign(i->pEnd, e);
    return i;
}

// A null `after` means the front of the list. Unlike insertOrdered this takes no reference: the
// list takes over the caller's, and removeInterval drops it.
void insertIntervalAfter(ClipIntervalList& list, ClipInterval* after, ClipInterval* i) noexcept
{
    i->m_pPrev = after;
    i->m_pNext = after ? after->m_pNext : list.pFirst;
    if (i->m_pNext) i->m_pNext->m_pPrev = i;
    else list.pLast = i;
    if (after) after->m_pNext = i;
    else list.pFirst = i;
}

// The inside pieces [s, c] that the crossings cut out of [start, end].
template <class Emit>
void walkCrossings(ClipParam* pStart, ClipParam* pEnd, const ClipParamList& crossings, Emit emit)
{
    // No crossing means no change of side, so the whole range is emitted; the caller must have
    // found it inside beforehand.
    if (!crossings.pFirst)
    {
        emit(pStart, pEnd);
        return;
    }
    // The first crossing tells the side of the start: leaving first means the walk begins inside.
    // With start 0, end 10, leaving at 3 and entering at 7, w goes 1, 0, 1 and the pieces are [0,
    // 3] and [7, 10].
    int w = crossings.pFirst->entering ? 0 : 1;
    ClipParam* s = pStart;
    for (ClipParam* c = crossings.pFirst; c; c = c->m_pNext)
    {
        // w is a depth, not a flag: after two entries in a row, one exit leaves it at 1 and the
        // piece stays open.
        const int w2 = c->entering ? w + 1 : w - 1;
        if (w <= 0 && w2 > 0) s = c;
        else if (w > 0 && w2 <= 0)
        {
            emit(s, c);
            s = c;
        }
        w = w2;
    }
    if (w > 0) emit(s, pEnd);
}
}  // namespace

int ClipIntervalList::size() const noexcept
{
    int n = 0;
    for (const ClipInterval* i = pFirst; i; i = i->m_pNext) ++n;
    return n;
}

void ClipIntervalList::releaseAll()
{
    while (pFirst) removeInterval(*this, pFirst);
}

void ClipLinkList::releaseAll()
{
    while (ClipVertexLink* l = pFirst)
    {
        pFirst = l->m_pNext;
        l->m_pNext = l->m_pPrev = nullptr;
        clipRelease(l);
    }
    pLast = nullptr;
}

int classifyCurve(const WzGeCurve3d& curve)
{
    if (curve.isKindOf(kLinearEnt3d)) return kLinearEnt3d;
    if (curve.isKindOf(kCircArc3d)) return kCircArc3d;
    if (curve.isKindOf(kEllipArc3d)) return kEllipArc3d;
    return -1;
}

bool isSupportedCurve(const WzGeCurve3d* pCurve)
{
    return pCurve && classifyCurve(*pCurve) != -1;
}

void insertCrossing(ClipParamList& list, ClipParam* p)
{
    insertOrdered(list.pFirst, list.pLast, p, [](const ClipParam& a, const ClipParam& b) { return isPositionBefore(a, b); });
}

void releaseCrossings(ClipParamList& list)
{
    while (ClipParam* p = list.pFirst)
    {
        list.pFirst = p->m_pNext;
        // A crossing may live on as the bound of an interval, so it must not keep links into the
        // emptied list.
        p->m_pNext = p->m_pPrev = nullptr;
        clipRelease(p);
    }
    list.pLast = nullptr;
}

void insertCrossingMark(ClipLinkList& list, ClipVertexLink* p)
{
    // Crossings at one point (a vertex on the cut line) are ordered ending
    // before opening, so that pairing them along the line keeps the region's
    // pieces together.
    insertOrdered(list.pFirst, list.pLast, p, [](const ClipVertexLink& a, const ClipVertexLink& b) {
        if (a.param != b.param) return a.param < b.param;
        return !(a.flags & ClipVertexLink::kOpens) && (b.flags & ClipVertexLink::kOpens);
    });
}

void appendInterval(ClipIntervalList& list, ClipInterval* i) noexcept
{
    insertIntervalAfter(list, list.pLast, i);
}

void intervalsFromCrossings(ClipContext& ctx, ClipParam* pStart, ClipParam* pEnd, const ClipParamList& crossings,
                            ClipIntervalList& out)
{
    walkCrossings(pStart, pEnd, crossings,
                  [&](ClipParam* s, ClipParam* e) { appendInterval(out, makeInterval(ctx, s, e)); });
}

ClipInterval* splitInterval(ClipContext& ctx, ClipIntervalList& list, ClipInterval* I, const ClipParamList& crossings,
                            ClipParam* pStart, ClipParam* pEnd)
{
    ClipParam* a = I->pStart;
    ClipParam* b = I->pEnd;
    ClipInterval* pFollowing = I->m_pNext;
    ClipInterval* after = I;
    walkCrossings(pStart, pEnd, crossings, [&](ClipParam* s, ClipParam* e) {
        if (s && b && isPositionBefore(*b, *s)) return;  // wholly after I
        if (e && a && isPositionBefore(*e, *a)) return;  // wholly before I
        ClipInterval* piece = makeInterval(ctx, laterStart(a, s), earlierEnd(b, e));
        insertIntervalAfter(list, after, piece);
        after = piece;
    });
    removeInterval(list, I);
    return pFollowing;
}

// i must belong to list, because a missing neighbour makes this rewrite the list's own first or
// last.
ClipInterval* removeInterval(ClipIntervalList& list, ClipInterval* i)
{
    ClipInterval* pNext = i->m_pNext;
    if (i->m_pPrev) i->m_pPrev->m_pNext = i->m_pNext;
    else list.pFirst = i->m_pNext;
    if (i->m_pNext) i->m_pNext->m_pPrev = i->m_pPrev;
    else list.pLast = i->m_pPrev;
    i->m_pNext = i->m_pPrev = nullptr;
    clipRelease(i);
    return pNext;
}

void setIntervalStart(ClipInterval& i, ClipParam* p)
{
    clipAssign(i.pStart, p);
}

void setIntervalEnd(ClipInterval& i, ClipParam* p)
{
    clipAssign(i.pEnd, p);
}

void curveBounds(ClipContext& ctx, const ClipCurveRecord& rec, ClipParam*& pStart, ClipParam*& pEnd)
{
    pStart = pEnd = nullptr;
    WzGeInterval iv(kCurveIntervalTol);
    rec.pCurve->getInterval(iv);
    if (iv.isBoundedBelow()) pStart = ctx.newParam(iv.lowerBound(), 0, true);
    if (iv.isBoundedAbove()) pEnd = ctx.newParam(iv.upperBound(), 0, false);
}

// A closed curve cut by a boundary can survive as two intervals that meet at its seam. On a full
// circle from 0 to 2π, [0, 1] and [5, 2π] become the single [5, 1 + 2π]. Nothing changes unless
// there are two intervals or more and the outer ones still reach the curve's own ends.
void joinClosedCurveEnds(ClipContext& ctx, const ClipCurveRecord& rec, ClipIntervalList& list)
{
    if (!list.pFirst || list.pFirst == list.pLast) return;
    const WzGeCurve3d& c = *rec.pCurve;
    if (!c.isClosed(WzGeSettings::defaultTolerance)) return;
    WzGeInterval iv(kCurveIntervalTol);
    c.getInterval(iv);
    ClipInterval* first = list.pFirst;
    ClipInterval* last = list.pLast;
    if (!iv.isBoundedBelow() || !iv.isBoundedAbove()) return;
    if (!first->pStart || std::fabs(first->pStart->t - iv.lowerBound()) > kCurveIntervalTol) return;
    if (!last->pEnd || std::fabs(last->pEnd->t - iv.upperBound()) > kCurveIntervalTol) return;
    double period = 0.0;
    if (c.isPeriodic(period))
    {
        // A parameter of its own: the first interval's end may be shared.
        ClipParam* e = first->pEnd;
        ClipParam* moved = ctx.newParam(e ? e->t + period : iv.upperBound(), e ? e->segment : 0, false);
        setIntervalEnd(*last, moved);
        clipRelease(moved);
    }
    else setIntervalEnd(*last, first->pEnd);
    removeInterval(list, first);
}

// rec.kind must already hold the curve's class. The result is true whenever the list has
// crossings; only without any does it tell a side.
bool curvePlaneCrossings(ClipContext& ctx, ClipCurveRecord& rec, const WzGePoint3d& O, const WzGeVector3d& n,
                         ClipParamList& crossings, double tol)
{
    const WzGeCurve3d& c = *rec.pCurve;
    auto value = [&](const WzGePoint3d& p) { return n.dotProduct(p - O); };
    WzGeInterval iv(kCurveIntervalTol);
    c.getInterval(iv);
    WzGePoint3d sample;
    if (rec.kind == kLinearEnt3d)
    {
        // The parameter is affine along a line: v(t) = v0 + t (v1 - v0).
        const double v0 = value(c.evalPoint(0.0));
        // With v0 = -2 and v1 = 2, dv is 4 and t is 0.5, entering because the value grows. A
        // change within tol counts as parallel, which also keeps the division away from zero.
        const double dv = value(c.evalPoint(1.0)) - v0;
        if (std::fabs(dv) > tol)
        {
            const double t = -v0 / dv;
            const bool bIn = (!iv.isBoundedBelow() || t >= iv.lowerBound() - tol) &&
                             (!iv.isBoundedAbove() || t <= iv.upperBound() + tol);
            if (bIn)
            {
                ClipParam* p = ctx.newParam(t, 0, dv > 0);
                insertCrossing(crossings, p);
                clipRelease(p);
            }
        }
        sample = static_cast<const WzGeLinearEnt3d&>(c).pointOnLine();
    }
    else if (rec.kind == kCircArc3d || rec.kind == kEllipArc3d)
    {
        // p(θ) = C + A cos θ + B sin θ for both arc kinds.
        WzGePoint3d C;
        if (rec.kind == kCircArc3d) C = static_cast<const WzGeCircArc3d&>(c).center();
        else C = static_cast<const WzGeEllipArc3d&>(c).center();
        const WzGeVector3d A = c.evalPoint(0.0) - C;
        const WzGeVector3d B = c.evalPoint(kTwoPi / 4) - C;
        // k is the centre's value and R the amplitude of the swing around it, so the full curve
        // passes through the plane only when |k| < R; the same test keeps -k / R within the range
        // of acos.
        const double k = value(C), a = n.dotProduct(A), b = n.dotProduct(B);
        const double R = std::hypot(a, b);
        const double lo = iv.lowerBound(), hi = iv.upperBound();
        // A tangent touch (or an arc in a plane parallel to the cut) leaves
        // the arc on one side: no crossing.
        if (R > tol && std::fabs(k) < R)
        {
            const double phi = std::atan2(b, a);
            const double delta = std::acos(-k / R);
            // v(θ) = k + R cos(θ − φ) grows through φ − δ and falls through φ + δ.
            double roots[2] = {phi - delta, phi + delta};
            for (double& r : roots)
            {
                // Brings the root into [lo, lo + 2π); the second fmod is needed because the first
                // keeps the sign of a negative difference. For lo = 0 a root of -π/2 becomes 3π/2.
                r = lo + std::fmod(std::fmod(r - lo, kTwoPi) + kTwoPi, kTwoPi);
                // A root a rounding error below lo comes out almost a full turn too far, so it is
                // moved back when that lands within tol of lo.
                if (r > hi + tol && r - kTwoPi >= lo - tol) r -= kTwoPi;
            }
            for (int k2 = 0; k2 < 2; ++k2)
                if (roots[k2] >= lo - tol && roots[k2] <= hi + tol)
                {
                    const double r = roots[k2];
                    ClipParam* p = ctx.newParam(r, 0, k2 == 0);
                    insertCrossing(crossings, p);
                    clipRelease(p);
                }
        }
        // An arc without crossings lies on one side, but an end or its middle
        // may touch the plane: the point farthest from it tells the side.
        double best = -1.0;
        for (double t : {lo, (lo + hi) / 2, hi})
        {
            const WzGePoint3d p = c.evalPoint(t);
            const double a = std::fabs(value(p));
            if (a > best)
            {
                best = a;
                sample = p;
            }
        }
    }
    if (!crossings.empty()) return true;
    // A curve lying in the plane, or below it by less than tol, counts as kept.
    return value(sample) > -tol;
}

void curvePointAndTangent(ClipCurveRecord& rec, const ClipParam* pParam, WzGePoint3d& point, WzGeVector3d* pTangent)
{
    const double t = pParam ? pParam->t : 0.0;
    if (pTangent)
    {
        // The array belongs to the record and is reused between calls; emptying it keeps an old
        // entry from passing for this tangent.
        rec.derivatives.setLogicalLength(0);
        point = rec.pCurve->evalPoint(t, 1, rec.derivatives);
        *pTangent = rec.derivatives.length() > 0 ? rec.derivatives[0] : WzGeVector3d();
    }
    else point = rec.pCurve->evalPoint(t);
}

WzGeCurve3d* makeCurvePiece(const WzGeCurve3d& curve, const ClipInterval& i)
{
    const int kind = classifyCurve(curve);
    if (kind == kLinearEnt3d)
    {
        const auto& line = static_cast<const WzGeLinearEnt3d&>(curve);
        if (i.pStart && i.pEnd) return new WzGeLineSeg3d(curve.evalPoint(i.pStart->t), curve.evalPoint(i.pEnd->t));
        if (i.pStart) return new WzGeRay3d(curve.evalPoint(i.pStart->t), line.direction());
        // With only an end, the ray starts there and runs backwards, against the direction of the
        // source line.
        if (i.pEnd) return new WzGeRay3d(curve.evalPoint(i.pEnd->t), -line.direction());
        return new WzGeLine3d(line.pointOnLine(), line.direction());
    }
    if (!i.pStart || !i.pEnd) return nullptr;
    if (kind == kCircArc3d)
    {
        const auto& a = static_cast<const WzGeCircArc3d&>(curve);
        return new WzGeCircArc3d(a.center(), a.normal(), a.refVec(), a.radius(), i.pStart->t, i.pEnd->t);
    }
    if (kind == kEllipArc3d)
    {
        const auto& e = static_cast<const WzGeEllipArc3d&>(curve);
        return new WzGeEllipArc3d(e.center(), e.majorAxis(), e.minorAxis(), e.majorRadius(), e.minorRadius(),
                                  i.pStart->t, i.pEnd->t);
    }
    return nullptr;
}

// Lives here because the curve class is a complete type in this place, while the header only
// declares it.
void deleteCurvePiece(WzGeCurve3d* pPiece) noexcept
{
    delete pPiece;
}
}  // namespace HvClip
