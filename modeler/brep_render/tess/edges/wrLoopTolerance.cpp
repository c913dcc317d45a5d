// Loop tolerances for the inversion of edge points on NURBS faces.

#include "modeler/brep_render/tess/edges/wrLoopToleranceImpl.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "geometry/base/WzGeInterval.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "geometry/surfaces/WzGeExternalBoundedSurface.h"
#include "geometry/surfaces/WzGePlane.h"
#include "geometry/surfaces/WzGeSurface.h"
#include "modeler/brep/WzBrEdge.h"
#include "modeler/brep/WzBrFace.h"
#include "modeler/brep/WzBrLoop.h"
#include "modeler/brep/WzBrLoopEdgeTraverser.h"
#include "runtime/objects/WzArray.h"

namespace wrLoopTolerance
{
// Measures how close the edges of a loop come to each other and turns that into a tolerance for
// mapping its points. The edges are first gathered as curves with sampled polylines. Planes set
// across each bounded curve at ten places are then cut with the polylines of the edges that are
// not its neighbours, and the smallest distance found decides the result. A face that is not
// treated as NURBS is turned away before the traverser is moved.
std::atomic<std::uint64_t> loopsTooLong{0};

bool isNurbsFace(const WzBrLoopEdgeTraverser& loopEdge)
{
    WzBrLoop loop;
    loopEdge.getLoop(loop);
    WzBrFace face;
    loop.getFace(face);
    WzGeEntityKind kind = kNurbSurface;
    if (face.getSurfaceType(kind) != 0) return true;
    if (kind == kExternalSurface || kind == kNurbSurface) return true;
    // A bounded surface counts as NURBS when the surface under its bounds is one, so the base has
    // to be fetched and its type looked at.
    if (kind != kExternalBoundedSurface) return false;
    const std::unique_ptr<WzGeSurface> pSurface(face.getSurface());
    if (!pSurface || pSurface->type() != kExternalBoundedSurface) return false;
    const auto* pBounded = static_cast<const WzGeExternalBoundedSurface*>(pSurface.get());
    WzGeSurface* pBaseRaw = nullptr;
    pBounded->getBaseSurface(pBaseRaw);
    const std::unique_ptr<WzGeSurface> pBase(pBaseRaw);
    return pBase && pBase->type() == kNurbSurface;
}

namespace
{
struct LoopTolCurve
{
    std::unique_ptr<WzGeCurve3d> curve;
    WzArray<WzGePoint3d> polyline;
};
} // namespace

bool computeLoopTolerance(WzBrLoopEdgeTraverser& loopEdge, double* pTolerance)
{
    *pTolerance = 0.0;
    if (!isNurbsFace(loopEdge)) return false;
    std::vector<LoopTolCurve> curves;
    loopEdge.restart();
    for (; !loopEdge.done(); loopEdge.next())
    {
        if (curves.size() >= std::size_t(kMaxLoopEdges))
        {
            ++loopsTooLong;
            return false;
        }
        WzBrEdge edge;
        loopEdge.getEdge(edge);
        std::unique_ptr<WzGeCurve3d> pCurve(edge.getCurve());
        // An edge without a curve drops out here: it does not count toward the limit, and the
        // edges on its two sides become neighbours below.
        if (!pCurve) continue;
        LoopTolCurve entry;
        pCurve->getSamplePoints(nullptr, 0.0, entry.polyline);
        entry.curve = std::move(pCurve);
        curves.push_back(std::move(entry));
    }
    const std::size_t n = curves.size();
    // With three curves each one is a neighbour of the other two, so there is no pair to measure.
    if (n <= 3) return false;

    double best = 1e300;
    WzArray<WzGeVector3d> derivs;
    for (std::size_t i = 0; i < n; ++i)
    {
        const WzGeCurve3d& curve = *curves[i].curve;
        WzGeInterval range;
        curve.getInterval(range);
        if (!range.isBounded()) continue;
        for (int j = 0; j <= 9; ++j)
        {
            const double p = range.lowerBound() + range.length() * j / 9.0;
            derivs.setLogicalLength(0);
            const WzGePoint3d q = curve.evalPoint(p, 1, derivs);
            // Without a tangent there is no normal for the plane, so this sample is passed over.
            if (derivs.isEmpty() || derivs[0].isZeroLength()) continue;
            const WzGePlane plane(q, derivs[0]);
            // Every curve but this one and its two neighbours in the loop.
            for (std::size_t s = 2; s + 1 < n; ++s)
            {
                // With n = 5 and i = 4, s takes 2 and 3 and picks curves 1 and 2; the neighbours 3
                // and 0 and the curve itself stay out.
                const WzArray<WzGePoint3d>& poly = curves[(i + s) % n].polyline;
                for (std::uint32_t k = 0; k + 1 < poly.length(); ++k)
                {
                    if (poly[k].isEqualTo(poly[k + 1])) continue;
                    const WzGeLineSeg3d seg(poly[k], poly[k + 1]);
                    WzGePoint3d x;
                    if (!plane.intersectWith(seg, x)) continue;
                    const double d = q.distanceTo(x);
                    // Edges that practically touch would give a tolerance near zero, so a fixed
                    // one is returned and the search ends.
                    if (d < 1e-8)
                    {
                        *pTolerance = 1e-6;
                        return true;
                    }
                    best = std::min(best, d);
                }
            }
        }
    }
    // No plane met a polyline, so there is no gap to derive from. Otherwise a narrowest gap of 0.5
    // gives 0.005.
    if (best == 1e300) return false;
    *pTolerance = best * 0.01;
    return true;
}
} // namespace wrLoopTolerance
