/*
 * Checks trimming loops in two passes and returns the code of the first failure. The first pass
 * compares the 3D curves with their parameter curves over all loops; the second takes each loop's
 * 3D curves, follows them end to start, and gathers their samples into one polyline that is tested
 * against the surface and then against itself. The second pass relies on the first for curve
 * pointers that are not null.
 */
#include "modeler/service/TrimmingLoopCheck.h"

#include <algorithm>
#include <cmath>

#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGeSettings.h"
#include "geometry/curves/WzGeCurve2d.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/surfaces/WzGeSurface.h"
#include "modeler/acis/builders/TrimmingSegments.h"
#include "runtime/errors/WzResultCodes.h"
#include "runtime/objects/WzArray.h"

namespace
{
using wz::modeler::segmentBoxesApart;
using wz::modeler::segmentGap;

constexpr double kIntervalTolerance = 1e-10;

bool boundsAgree(bool bounded3d, double value3d, bool bounded2d, double value2d)
{
    if (bounded3d != bounded2d) return false;
    // Two ends that are both unbounded agree, and their values are not compared.
    return !bounded3d || std::fabs(value3d - value2d) <= kIntervalTolerance;
}

bool intervalsAgree(const WzGeCurve3d& curve, const WzGeCurve2d& paramCurve)
{
    WzGeInterval a;
    WzGeInterval b;
    curve.getInterval(a);
    paramCurve.getInterval(b);
    return boundsAgree(a.isBoundedBelow(), a.lowerBound(), b.isBoundedBelow(), b.lowerBound()) &&
           boundsAgree(a.isBoundedAbove(), a.upperBound(), b.isBoundedAbove(), b.upperBound());
}

// Every two segments of the closed polygon that are not neighbours, the
// segment from the last point back to the first included: leaving out the
// last segments would miss a figure-eight of four points.
bool selfIntersects(std::vector<WzGePoint3d> points)
{
    const double tol = WzGeSettings::defaultTolerance.pointValue;
    // A loop of one curve ends on its first point: that point once.
    if (points.size() > 1 && points.back().isEqualTo(points.front())) points.pop_back();
    const std::size_t n = points.size();
    // In a closed polygon of three segments each one touches the other two, so there is no pair to
    // test.
    if (n < 4) return false;
    for (std::size_t j = 0; j + 2 < n; ++j)
        for (std::size_t k = j + 2; k < n; ++k)
        {
            // The first and the closing segment share points[0]. With n = 4 this leaves the pairs
            // 0-2 and 1-3, which are the two a figure-eight can cross in.
            if (j == 0 && k == n - 1) continue;
            const WzGePoint3d& p = points[j];
            const WzGePoint3d& q = points[j + 1];
            const WzGePoint3d& r = points[k];
            const WzGePoint3d& s = points[(k + 1) % n];
            // A cheap rejection that spares most distant pairs the gap computation.
            if (segmentBoxesApart(p, q, r, s, tol)) continue;
            if (segmentGap(p, q, r, s) <= tol) return true;
        }
    return false;
}
} // namespace

namespace wz::modeler
{
WzResult checkTrimmingLoops(const WzGeSurface& surface, const CurveLoops3d& edgeLoops, const CurveLoops2d& paramLoops,
                            const WzGeTolerance& loopTolerance, const WzGeTolerance& placementTolerance)
{
    if (edgeLoops.size() != paramLoops.size()) return eCurveCountMismatchesParameterCurves;
    // Finished for all loops before any geometry is looked at, so a mismatch in the last loop is
    // reported ahead of a gap in the first.
    for (std::size_t i = 0; i < edgeLoops.size(); ++i)
    {
        if (edgeLoops[i].size() != paramLoops[i].size()) return eCurveCountMismatchesParameterCurves;
        for (std::size_t c = 0; c < edgeLoops[i].size(); ++c)
        {
            if (!edgeLoops[i][c] || !paramLoops[i][c]) return eInvalidInput;
            if (!intervalsAgree(*edgeLoops[i][c], *paramLoops[i][c])) return eCurveIntervalsDifferFromParameterCurves;
        }
    }
    for (std::size_t i = 0; i < edgeLoops.size(); ++i)
    {
        const std::vector<const WzGeCurve3d*>& loop = edgeLoops[i];
        if (loop.empty())
        {
            // Only the first loop, the outer one, has to exist; later empty ones are passed over.
            if (i == 0) return eTrimmingLoopIsUndefined;
            continue;
        }
        std::vector<WzGePoint3d> polyline;
        WzGePoint3d firstStart;
        WzGePoint3d previousEnd;
        for (std::size_t c = 0; c < loop.size(); ++c)
        {
            WzGeInterval range;
            WzGePoint3d start;
            WzGePoint3d end;
            loop[c]->getInterval(range, start, end);
            WzArray<WzGePoint3d> samples;
            loop[c]->getSamplePoints(&range, 0.0, samples);
            for (std::uint32_t s = 0; s < samples.length(); ++s) polyline.push_back(samples[s]);
            // A curve's last sample repeats the next curve's start, or the loop's start for the
            // last curve. Curves of 5 and 3 samples thus give 6 points. A single curve keeps its
            // end point, which selfIntersects removes.
            if (loop.size() > 1 && !polyline.empty()) polyline.pop_back();
            if (c == 0) firstStart = start;
            else if (!start.isEqualTo(previousEnd, loopTolerance)) return eEdgesAreNotOrdered;
            previousEnd = end;
        }
        // For a loop of one curve this compares the curve's own end with its start.
        if (!previousEnd.isEqualTo(firstStart, loopTolerance)) return eTrimmingLoopMustBeClosed;
        WzGeExtents3d box;
        for (const WzGePoint3d& p : polyline) box.addPoint(p);
        // The allowance grows with the loop: a box diagonal of 50 at the default 0.01 lets a
        // sample lie 0.5 off the surface.
        const double allowed =
            polyline.empty() ? 0.0 : (box.maxPoint() - box.minPoint()).length() * placementTolerance.pointValue;
        for (const WzGePoint3d& p : polyline)
            if (surface.evalPoint(surface.paramOf(p)).distanceTo(p) > allowed)
                return eTrimmingLoopIsNotPlacedOnTheFace;
        // Takes the polyline by value because it may drop the last point, and uses the global
        // default tolerance rather than either of the two passed in.
        if (selfIntersects(polyline)) return eSelfIntersectingTrimmingLoop;
    }
    return eOk;
}
} // namespace wz::modeler
