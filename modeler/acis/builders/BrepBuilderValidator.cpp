/*
 * Walks a builder's faces, loops and coedges and throws a WzError at the first rule broken,
 * leaving the builder unchanged. Each edge curve is sampled, turned into the direction of its
 * coedge, tested against the face's surface and added to a polygon of the loop. Closure and
 * self-crossing are judged after the last coedge, from the points gathered on the way.
 */
#include "modeler/acis/builders/BrepBuilderValidator.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGeSettings.h"
#include "geometry/curves/WzGeCurve2d.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/surfaces/WzGeSurface.h"
#include "modeler/acis/builders/TrimmingSegments.h"
#include "modeler/acis/builders/WzBrepBuilderBase.h"
#include "runtime/errors/WzError.h"
#include "runtime/errors/WzResultCodes.h"

namespace
{
const BuilderLoop& validatorLoop(const WzBrepBuilderBase& builder, std::int32_t id)
{
    // The returned reference points into the builder's own array, so the array must not change
    // while it is in use.
    if (id < 0 || static_cast<std::size_t>(id) >= builder.loops().size()) throw WzError(eInvalidIndex);
    return builder.loops()[std::size_t(id)];
}

const BuilderEdge& validatorEdge(const WzBrepBuilderBase& builder, std::int32_t id)
{
    if (id < 0 || static_cast<std::size_t>(id) >= builder.edges().size()) throw WzError(eInvalidIndex);
    return builder.edges()[std::size_t(id)];
}

// Segments k and l of the loop's points, l from k + 2 to n - 3 (for k = 0
// to n - 4): the segments around the closing point are not tested. Pairs
// whose boxes lie apart are passed over.
bool validatorSelfIntersects(const std::vector<WzGePoint3d>& p, double tol)
{
    const std::size_t n = p.size();
    // This also keeps n - 4 below from wrapping round as an unsigned number.
    if (n < 5) return false;
    for (std::size_t k = 0; k + 2 < n; ++k)
    {
        // Neighbouring segments share a point and would have gap 0, hence the start at k + 2. Six
        // points leave just the pairs (0,2) and (1,3).
        const std::size_t last = k == 0 ? n - 4 : n - 3;
        for (std::size_t l = k + 2; l <= last && l + 1 < n; ++l)
        {
            if (wz::modeler::segmentBoxesApart(p[k], p[k + 1], p[l], p[l + 1], tol)) continue;
            // A gap equal to the tolerance counts, so a loop that merely touches itself is refused
            // too.
            if (wz::modeler::segmentGap(p[k], p[k + 1], p[l], p[l + 1]) <= tol) return true;
        }
    }
    return false;
}
} // namespace

void BrepBuilderValidator::validate() const
{
    if (!m_pBuilder) return;
    const WzBrepBuilderBase& builder = *m_pBuilder;
    const double d = m_tolerance.pointValue;
    for (const BuilderFace& face : builder.faces())
        for (const std::int32_t loopId : face.loopIds)
        {
            const BuilderLoop& loop = validatorLoop(builder, loopId);
            // Must come before the walk: an empty loop would leave both end points at their
            // defaults and pass as closed.
            if (loop.coedges.empty()) throw WzError(eTrimmingLoopIsUndefined);
            std::vector<WzGePoint3d> polygon;
            WzGePoint3d firstStart, previousEnd;
            for (std::size_t k = 0; k < loop.coedges.size(); ++k)
            {
                const BuilderCoedge& coedge = loop.coedges[k];
                // The curve is dereferenced without a test, so each edge used by a loop must carry
                // one.
                const WzGeCurve3d& curve = *validatorEdge(builder, coedge.edgeId).pCurve;
                WzGeInterval range;
                WzGePoint3d start, end;
                curve.getInterval(range, start, end);
                if (coedge.pParamCurve)
                {
                    WzGeInterval paramRange;
                    coedge.pParamCurve->getInterval(paramRange);
                    if (paramRange != range) throw WzError(eCurveIntervalsDifferFromParameterCurves);
                }
                WzArray<WzGePoint3d> samples;
                curve.getSamplePoints(&range, 0.0, samples);
                // Geometry that is not finite cannot be placed or written.
                for (WzArray<WzGePoint3d>::size_type i = 0; i < samples.length(); ++i)
                    if (!std::isfinite(samples[i].x + samples[i].y + samples[i].z)) throw WzError(eInvalidInput);
                // From here on samples and end points follow the loop. An edge curve from A to B
                // used in reverse gives start B and end A, so the previous coedge has to end at B.
                if (coedge.reversed)
                {
                    std::reverse(samples.asArrayPtr(), samples.asArrayPtr() + samples.length());
                    std::swap(start, end);
                }
                const WzGeSurface& surface = *face.pSurface;
                // Without a parameter curve, the 3D samples are dropped onto the surface and must
                // lie within d of it. With one, the test goes the other way: its points are lifted
                // onto the surface and must lie within d of the edge curve.
                if (!coedge.pParamCurve)
                {
                    for (WzArray<WzGePoint3d>::size_type i = 0; i < samples.length(); ++i)
                        if (surface.evalPoint(surface.paramOf(samples[i])).distanceTo(samples[i]) > d)
                            throw WzError(eTrimmingLoopIsNotPlacedOnTheFace);
                }
                else
                {
                    WzGeInterval paramRange;
                    coedge.pParamCurve->getInterval(paramRange);
                    WzArray<WzGePoint2d> uv;
                    coedge.pParamCurve->getSamplePoints(paramRange.lowerBound(), paramRange.upperBound(), 0.001, uv);
                    for (WzArray<WzGePoint2d>::size_type i = 0; i < uv.length(); ++i)
                    {
                        const WzGePoint3d onSurface = surface.evalPoint(uv[i]);
                        if (curve.evalPoint(curve.paramOf(onSurface)).distanceTo(onSurface) > d)
                            throw WzError(eTrimmingLoopIsNotPlacedOnTheFace);
                    }
                }
                for (WzArray<WzGePoint3d>::size_type i = 0; i < samples.length(); ++i) polygon.push_back(samples[i]);
                // The last sample is the start of the next curve. Kept twice, it would make a
                // zero-length segment whose two neighbours touch and look like a crossing. Three
                // straight edges sampled at their ends leave the points A, B, C.
                if (!polygon.empty()) polygon.pop_back();
                if (k == 0) firstStart = start;
                else if (!start.isEqualTo(previousEnd, m_tolerance)) throw WzError(eEdgesAreNotOrdered);
                previousEnd = end;
            }
            // For a loop of one curve this compares the curve's own two ends.
            if (!firstStart.isEqualTo(previousEnd, m_tolerance)) throw WzError(eTrimmingLoopMustBeClosed);
            if (validatorSelfIntersects(polygon, d)) throw WzError(eSelfIntersectingTrimmingLoop);
        }
}
