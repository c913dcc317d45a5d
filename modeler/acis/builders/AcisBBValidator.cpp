/*
 * Checks a builder's geometry in two separate passes. The first runs the generic loop checks and
 * then the kinds of curves and surfaces; the second samples the parameter curves, lifts the
 * samples to the face and measures their distance from the edge curves. Both walk from faces
 * through loops to coedges and change nothing in the builder.
 */
#include "modeler/acis/builders/AcisBBValidator.h"

#include <algorithm>

#include "geometry/base/WzGeEntityKind.h"
#include "geometry/base/WzGeInterval.h"
#include "geometry/curves/WzGeCurve2d.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/surfaces/WzGeSurface.h"
#include "modeler/acis/builders/WzBrepBuilderBase.h"
#include "runtime/errors/WzError.h"
#include "runtime/errors/WzResultCodes.h"

void AcisBBValidator::validateAcis() const
{
    // Disabling the validator skips the kind checks too, but not edgeTolerances, which does not
    // ask.
    if (!isEnabled()) return;
    try
    {
        validate();
    }
    catch (const WzError& e)
    {
        // Only this code is swallowed, and control goes on to the kind checks below; other errors
        // reach the caller.
        if (e.code() != eTrimmingLoopIsNotPlacedOnTheFace) throw;
    }
    if (!m_pBuilder) return;
    for (const BuilderFace& face : m_pBuilder->faces())
        for (const std::int32_t loopId : face.loopIds)
            for (const BuilderCoedge& coedge : m_pBuilder->loops().at(std::size_t(loopId)).coedges)
            {
                const WzGeCurve3d* pCurve = m_pBuilder->edges().at(std::size_t(coedge.edgeId)).pCurve;
                if (pCurve->type() != kNurbCurve3d || !coedge.pParamCurve ||
                    coedge.pParamCurve->type() != kNurbCurve2d || face.pSurface->type() != kNurbSurface)
                    throw WzError(eIllegalEntityType);
            }
}

std::map<std::int32_t, double> AcisBBValidator::edgeTolerances() const
{
    std::map<std::int32_t, double> tolerances;
    if (!m_pBuilder) return tolerances;
    for (const BuilderFace& face : m_pBuilder->faces())
        for (const std::int32_t loopId : face.loopIds)
            for (const BuilderCoedge& coedge : m_pBuilder->loops().at(std::size_t(loopId)).coedges)
            {
                const WzGeCurve3d* pCurve = m_pBuilder->edges().at(std::size_t(coedge.edgeId)).pCurve;
                // Tests the kinds again, since a disabled validateAcis lets others through; here
                // such a coedge is skipped, not refused.
                if (pCurve->type() != kNurbCurve3d || !coedge.pParamCurve || coedge.pParamCurve->type() != kNurbCurve2d)
                    continue;
                WzGeInterval range;
                coedge.pParamCurve->getInterval(range);
                WzArray<WzGePoint2d> uv;
                coedge.pParamCurve->getSamplePoints(range.lowerBound(), range.upperBound(), kDeviation, uv);
                double worst = 0.0;
                for (WzArray<WzGePoint2d>::size_type i = 0; i < uv.length(); ++i)
                {
                    const WzGePoint3d onSurface = face.pSurface->evalPoint(uv[i]);
                    // The distance from the lifted sample to the nearest point of the edge curve,
                    // so the two curves need not share a parametrisation. With samples at most
                    // 0.0004 away the edge gets no entry; one sample 0.002 away throws.
                    const double gap = pCurve->closestPointTo(onSurface).distanceTo(onSurface);
                    if (gap > kDeviation) throw WzError(eTrimmingLoopIsNotPlacedOnTheFace);
                    worst = std::max(worst, gap);
                }
                if (worst >= kDeviation) tolerances[coedge.edgeId] = worst;
            }
    return tolerances;
}
