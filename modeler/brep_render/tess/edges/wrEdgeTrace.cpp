// The edge traces of the face surface adapters: an edge of a loop turned
// into (u, v) parameters in loop direction, with its 3D samples kept in the
// shared edge register, and the repair of pairs that jump across a seam.

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGeTolerance.h"
#include "geometry/curves/WzGeCurve2d.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/surfaces/WzGeSurface.h"
#include "modeler/brep_render/tess/adapters/wrSurfaceCommonImpl.h"
#include "modeler/brep_render/tess/edges/wrEdgeParamsImpl.h"
#include "modeler/brep_render/tess/edges/wrEdgeRegisterImpl.h"
#include "runtime/errors/WzError.h"

namespace
{
constexpr double kTracePi2 = 6.283185307179586;
// Bisections of one pair before it is snapped to the seam.
constexpr int kMaxSeamBisections = 64;

// A result of 0 means that the curve has no usable period, and callers test period > 0 before they
// count periods with it; infinite, NaN and tiny periods end up as 0 too.
double tracePeriod(const WzGeCurve3d& curve)
{
    double p = 0.0;
    if (!wrEdgeParams::curvePeriod(curve, &p)) return 0.0;
    return (std::isfinite(p) && p > 1e-10) ? p : 0.0;
}

WzGeInterval traceInterval(const WzGeCurve3d& curve)
{
    WzGeInterval iv(1e-12);
    curve.getInterval(iv);
    return iv;
}

// The fewest whole periods n >= 0 that bring x up to at least target.
double periodsUp(double x, double target, double period)
{
    // Written as a negated comparison so that a NaN on either side gives 0. With x = -7, target 0
    // and period 6.283 the quotient is 1.114, so the result is 2 and x would land at 5.566.
    if (!(x < target)) return 0.0;
    const double n = std::ceil((target - x) / period);
    return std::isfinite(n) ? n : 0.0;
}

WzGePoint2d paramCurvePoint(const WzGeCurve2d& pc, double t)
{
    return finiteParamOrNone(pc.evalPoint(t));
}

void reverseFrom(WzArray<WzGePoint2d>& out, std::uint32_t from)
{
    if (out.length() <= from + 1) return;
    WzGePoint2d* p = out.beginWritable();
    std::reverse(p + from, p + out.length());
}

// Samples at t0, t0 + s, ... below the end and a last one at t1 (s = (t1 - t0) / 5).
void fiveStepSamples(const WzGeCurve3d& curve, double t0, double t1, bool halfStepMargin, WzArray<WzGePoint3d>& pts,
                     WzArray<double>& params)
{
    pts.setLogicalLength(0);
    params.setLogicalLength(0);
    pts.reserve(6);
    params.reserve(6);
    // From 0 to 10 the step is 2 and the samples are 0, 2, 4, 6, 8 and 10. When t1 is not above t0
    // the loop stops at once and only the sample at t1 remains, so callers can't count on six.
    const double s = (t1 - t0) / 5.0;
    const double limit = halfStepMargin ? t1 - s / 2.0 : t1;
    for (int k = 0; k < 5; ++k)
    {
        const double t = t0 + k * s;
        if (!(t < limit)) break;
        pts.append(curve.evalPoint(t));
        params.append(t);
    }
    pts.append(curve.evalPoint(t1));
    params.append(t1);
}
} // namespace

wrEdgeRegisterEntry& wrSurfaceImpl::cursorEntry() const
{
    if (!edgeCursor) throw WzError_InvalidIndex();
    return edgeCursor->currentEntry();
}

// Arcs repeat every 2*pi, so both ends move together by whole turns and the swept angle stays the
// same. The upper bound is applied last and wins: in the interval [0, 6.283] the range 5 to 7
// becomes -1.283 to 0.717.
void wrSurfaceImpl::shiftArcParams(double& t0, double& t1, const WzGeCurve3d& curve)
{
    const WzGeEntityKind kind = curve.type();
    if (kind != kCircArc3d && kind != kEllipArc3d) return;
    if (!std::isfinite(t0) || !std::isfinite(t1)) return;
    const WzGeInterval iv = traceInterval(curve);
    const double lo = iv.lowerBound(), hi = iv.upperBound();
    if (!std::isfinite(lo) || !std::isfinite(hi)) return;
    const double w = kTracePi2;
    double n = periodsUp(t0, lo, w);
    t0 += n * w, t1 += n * w;
    n = periodsUp(t1, lo, w);
    t0 += n * w, t1 += n * w;
    // Negating the value and the bound turns periodsUp into a count of periods downwards.
    n = periodsUp(-t0, -hi, w);
    t0 -= n * w, t1 -= n * w;
    n = periodsUp(-t1, -hi, w);
    t0 -= n * w, t1 -= n * w;
}

// Finds the edge's range on the curve, moves it by whole periods towards the intervals of the
// curve and the parameter curve, then takes (u, v) points either from the parameter curve or by
// inverting 3D samples on the surface. The register's current entry must already belong to this
// edge: if it holds samples, they are used again and the curve is not resampled. A non-finite end
// parameter returns with nothing appended.
void wrSurfaceImpl::edgeParamPoints(const WzGePoint3d& start, const WzGePoint3d& end, bool curveSense,
                                    bool loopSense, const WzGeCurve3d& curve, const WzGeCurve2d* pParamCurve,
                                    WzArray<WzGePoint2d>* pOut)
{
    const double period = tracePeriod(curve);
    const WzGeTolerance tol(1e-8, 1e-8);
    double t0 = 0.0, t1 = 0.0;
    WzGePoint2d uvStart, uvEnd;
    const bool closed = start.isEqualTo(end, tol);
    if (closed)
    {
        // With equal end points the range is one whole period from the start vertex; for a curve
        // without a usable period it has zero length.
        t0 = curve.paramOf(start, tol);
        t1 = t0 + period;
        if (!std::isfinite(t0)) return;
        if (period > 0.0)
        {
            const WzGeInterval iv = traceInterval(curve);
            if (iv.isBoundedBelow())
            {
                const double n = periodsUp(t0, iv.lowerBound() + 0.0, period);
                // "while lower > t0": equal stays.
                t0 += n * period, t1 += n * period;
            }
            if (iv.isBoundedAbove())
            {
                const double n = periodsUp(-t1, -iv.upperBound(), period);
                t0 -= n * period, t1 -= n * period;
            }
        }
        if (pParamCurve)
        {
            wrEdgeParams::shiftIntoInterval(*pParamCurve, period, t0, t1, 0.0);
            uvStart = uvEnd = paramCurvePoint(*pParamCurve, t0);
        }
        else
            uvStart = uvEnd = finiteParamOrNone(paramOfPoint(start, 0.0));
    }
    else
    {
        // When curveSense is false the vertices swap, so that t0 to t1 follows the curve's own
        // direction and not the edge's.
        const WzGePoint3d& a = curveSense ? start : end;
        const WzGePoint3d& b = curveSense ? end : start;
        t0 = curve.paramOf(a, tol);
        t1 = curve.paramOf(b, tol);
        if (!std::isfinite(t0) || !std::isfinite(t1)) return;
        // An edge that crosses the curve's seam has its end below its start: with period 6.283,
        // the range 5 to 1 becomes 5 to 7.283.
        if (t0 > t1 && period > 0.0) t1 += periodsUp(t1, t0, period) * period;
        shiftArcParams(t0, t1, curve);
        if (pParamCurve)
        {
            wrEdgeParams::shiftIntoInterval(*pParamCurve, period, t0, t1, 0.0);
            uvStart = paramCurvePoint(*pParamCurve, t0);
            uvEnd = paramCurvePoint(*pParamCurve, t1);
        }
        else
        {
            uvStart = finiteParamOrNone(paramOfPoint(a, 0.0));
            uvEnd = finiteParamOrNone(paramOfPoint(b, 0.0));
        }
    }
    // Points are produced in curve direction, so they need turning only when the two senses
    // differ.
    bool reverse = curveSense != loopSense;
    const std::uint32_t first = pOut ? pOut->length() : 0;
    if (pParamCurve)
    {
        wrEdgeRegisterEntry& entry = cursorEntry();
        if (entry.samples.isEmpty())
        {
            curve.getSamplePoints(t0, t1, deviation, entry.samples, &entry.params);
            // Even steps replace the curve's own sampling when it yields fewer than six points, or
            // parameters that don't pair up with them.
            if (entry.samples.length() < 6 || entry.params.length() != entry.samples.length())
                fiveStepSamples(curve, t0, t1, false, entry.samples, entry.params);
        }
        if (pOut)
        {
            pOut->reserve(pOut->length() + entry.params.length());
            // The stored parameters may come from the trace of another loop, so the shift into
            // this parameter curve's interval is worked out from their own first and last values,
            // not from t0 and t1. One shift for all of them keeps their spacing.
            double f = entry.params.first(), l = entry.params.last();
            const double oldF = f;
            wrEdgeParams::shiftIntoInterval(*pParamCurve, period, f, l, 0.0);
            const double shift = f - oldF;
            const WzGeSurface& s = geSurface();
            for (double t : entry.params)
            {
                WzGePoint2d p = paramCurvePoint(*pParamCurve, shift + t);
                wrapIntoClosedEnvelope(s, p);
                pOut->append(p);
            }
        }
    }
    else
    {
        switch (curve.type())
        {
        case kCircArc3d:
        case kEllipArc3d:
            sampleArcParams(t0, t1, uvStart, uvEnd, curve, pOut);
            break;
        case kLineSeg3d:
            sampleLineParams(t0, t1, uvStart, uvEnd, curve, pOut);
            break;
        case kNurbCurve3d:
        case kCompositeCrv3d:
        case kExternalCurve3d:
        case kSurfaceCurve2dTo3d:
            // Without a usable period t0 can still exceed t1. Sampling then runs upwards with the
            // end points swapped, which turns the points round once, so the reverse flag flips to
            // make up for it.
            if (t0 > t1)
            {
                sampleCurveParams(t1, t0, uvEnd, uvStart, curve, pOut);
                reverse = !reverse;
            }
            else
                sampleCurveParams(t0, t1, uvStart, uvEnd, curve, pOut);
            break;
        default:
            return;
        }
    }
    if (pOut && reverse) reverseFrom(*pOut, first);
}

void wrSurfaceImpl::sampleAdaptive(double t0, double t1, const WzGePoint2d& uvStart, const WzGePoint2d& uvEnd,
                                   const WzGeCurve3d& curve, WzArray<WzGePoint2d>* pOut, bool arc)
{
    wrEdgeRegisterEntry& entry = cursorEntry();
    if (entry.samples.isEmpty())
    {
        curve.getSamplePoints(t0, t1, arc ? deviation : 0.0, entry.samples, &entry.params);
        if (entry.params.length() != entry.samples.length() || (arc && entry.samples.length() < 6))
            fiveStepSamples(curve, t0, t1, true, entry.samples, entry.params);
    }
    if (!pOut) return;
    const std::uint32_t n = entry.samples.length();
    if (n == 0) return;
    if (n == 1)
    {
        if (!isNoParam(uvStart)) pOut->append(uvStart);
    }
    else
    {
        pOut->reserve(pOut->length() + n);
        // The ends take the (u, v) values the caller worked out, and only the samples in between
        // are inverted; points without a parameter are left out.
        if (!isNoParam(uvStart)) pOut->append(uvStart);
        for (std::uint32_t i = 1; i + 1 < n; ++i)
        {
            const WzGePoint2d p = finiteParamOrNone(paramOfPoint(entry.samples[i], 0.0));
            if (!isNoParam(p)) pOut->append(p);
        }
        if (!isNoParam(uvEnd)) pOut->append(uvEnd);
    }
    repairSeamCrossings(*pOut, entry.samples, entry.params, curve);
}

void wrSurfaceImpl::sampleCurveParams(double t0, double t1, const WzGePoint2d& uvStart, const WzGePoint2d& uvEnd,
                                      const WzGeCurve3d& curve, WzArray<WzGePoint2d>* pOut)
{
    sampleAdaptive(t0, t1, uvStart, uvEnd, curve, pOut, false);
}

void wrSurfaceImpl::sampleArcParams(double t0, double t1, const WzGePoint2d& uvStart, const WzGePoint2d& uvEnd,
                                    const WzGeCurve3d& curve, WzArray<WzGePoint2d>* pOut)
{
    sampleAdaptive(t0, t1, uvStart, uvEnd, curve, pOut, true);
}

void wrSurfaceImpl::sampleLineParams(double t0, double t1, const WzGePoint2d& uvStart, const WzGePoint2d& uvEnd,
                                     const WzGeCurve3d& curve, WzArray<WzGePoint2d>* pOut)
{
    wrEdgeRegisterEntry& entry = cursorEntry();
    // Two samples describe a line fully in 3D, yet its (u, v) pair can still jump across a seam,
    // so the repair below may add points to the register entry as well.
    if (entry.samples.isEmpty())
    {
        entry.samples.append(curve.evalPoint(t0));
        entry.samples.append(curve.evalPoint(t1));
        entry.params.setLogicalLength(0);
        entry.params.append(t0);
        entry.params.append(t1);
    }
    if (!pOut) return;
    pOut->append(uvStart);
    pOut->append(uvEnd);
    repairSeamCrossings(*pOut, entry.samples, entry.params, curve);
}

// Walks neighbouring pairs and looks for a u or v that differs by more than the seam jump. Such a
// pair is halved at the middle curve parameter until the jump is confined to a short piece, and
// its two values are then put on opposite bounds of the envelope. Callers pass the register's own
// arrays, so added samples also serve the next loop that uses the entry.
void wrSurfaceImpl::repairSeamCrossings(WzArray<WzGePoint2d>& out, WzArray<WzGePoint3d>& points,
                                        WzArray<double>& params, const WzGeCurve3d& curve)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double jumps[2] = {seamJumpU(), seamJumpV()};
    if ((jumps[0] == inf && jumps[1] == inf) || out.isEmpty() || points.isEmpty() || params.isEmpty()) return;
    WzGeInterval env[2] = {WzGeInterval(1e-12), WzGeInterval(1e-12)};
    geSurface().getEnvelope(env[0], env[1]);
    const double limits[2] = {env[0].length() * 0.99999, env[1].length() * 0.99999};
    WzGePoint3d lo(1e20, 1e20, 1e20), hi(-1e20, -1e20, -1e20);
    for (const WzGePoint3d& p : points)
    {
        lo = WzGePoint3d(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = WzGePoint3d(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    // The 3D tolerance scales with the sampled points: a box diagonal of 200 gives 0.002.
    const double t = 1e-5 * lo.distanceTo(hi);
    const WzGeTolerance tol(t, t);
    bool reserved = false;
    int bisections = 0;
    // Hostile inversions could make both halves of every pair jump again:
    // the call's insertions are bounded too.
    const std::uint64_t budget = std::uint64_t(kMaxSeamBisections) * out.length();
    std::uint64_t inserted = 0;
    std::uint32_t i = 0;
    while (true)
    {
        const std::uint32_t n = std::min({out.length(), points.length(), params.length()});
        if (i + 1 >= n) break;
        const WzGePoint2d a = out[i], b = out[i + 1];
        bool again = false;
        if (!isNoParam(a) && !isNoParam(b))
        {
            for (int k = 0; k < 2 && !again; ++k)
            {
                if (jumps[k] == inf || !env[k].isBounded()) continue;
                const double ak = k == 0 ? a.x : a.y, bk = k == 0 ? b.x : b.y;
                const double d = std::fabs(ak - bk);
                if (!(d > jumps[k])) continue;
                const double ta = params[i], tb = params[i + 1];
                const double m = (ta + tb) / 2.0;
                // Halving ends when the values lie almost a full envelope apart, the 3D points
                // coincide, the middle parameter equals an end through rounding, or one of the two
                // limits is used up.
                const bool snap = d > limits[k] || points[i].isEqualTo(points[i + 1], tol) || m == ta || m == tb ||
                                  bisections >= kMaxSeamBisections || inserted >= budget;
                if (snap)
                {
                    WzGePoint2d& pa = out[i];
                    WzGePoint2d& pb = out[i + 1];
                    double& ra = k == 0 ? pa.x : pa.y;
                    double& rb = k == 0 ? pb.x : pb.y;
                    // The smaller value goes to the lower bound and the larger to the upper one:
                    // on [0, 6.283] the pair 0.01 and 6.27 becomes 0 and 6.283.
                    if (bk > ak)
                        ra = env[k].lowerBound(), rb = env[k].upperBound();
                    else
                        rb = env[k].lowerBound(), ra = env[k].upperBound();
                    continue;
                }
                const WzGePoint3d q = curve.evalPoint(m);
                const WzGePoint2d uv = finiteParamOrNone(paramOfPointTol(q, tol));
                if (isNoParam(uv)) break; // this pair stays as it is
                if (!reserved)
                {
                    reserved = true;
                    out.reserve(out.length() * 2);
                    points.reserve(points.length() * 2);
                    params.reserve(params.length() * 2);
                }
                // The new sample goes in at the same index in all three arrays. i stays put, so
                // the first half is tested next and the second half after it.
                out.insertAt(i + 1, uv);
                points.insertAt(i + 1, q);
                params.insertAt(i + 1, m);
                ++bisections;
                ++inserted;
                again = true;
            }
        }
        if (!again)
        {
            // The bisection limit counts for one position of i, so it starts again when i moves
            // on.
            ++i;
            bisections = 0;
        }
    }
}
