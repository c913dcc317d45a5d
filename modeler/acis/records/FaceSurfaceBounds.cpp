// The surface of a face bounded to the face: a plane or cone record is
// unbounded, so its parameter box comes from the face's boundary (with a
// margin of one hundredth on each side, none at a cone's apex) and is kept
// in the face. Also the NURBS data of a face on a spline surface.

#include "modeler/acis/records/FaceSurfaceBounds.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_set>

#include "geometry/base/WzGeExtents3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/surfaces/WzGeCone.h"
#include "geometry/surfaces/WzGeCylinder.h"
#include "geometry/surfaces/WzGeEllipCone.h"
#include "geometry/surfaces/WzGeEllipCylinder.h"
#include "geometry/surfaces/WzGeExternalBoundedSurface.h"
#include "geometry/surfaces/WzGeNurbSurface.h"
#include "geometry/surfaces/WzGePlane.h"
#include "modeler/acis/ABException.h"
#include "modeler/acis/geometry/surfaces/ABSurface_ExternalImpl.h"
#include "modeler/acis/geometry/surfaces/ConeDef.h"
#include "modeler/acis/geometry/surfaces/PlaneDef.h"
#include "modeler/acis/geometry/surfaces/Spl_sur.h"
#include "modeler/acis/geometry/surfaces/SplineDef.h"
#include "modeler/acis/geometry/surfaces/Surface.h"
#include "modeler/acis/records/Coedge.h"
#include "modeler/acis/records/Edge.h"
#include "modeler/acis/records/Face.h"
#include "modeler/acis/records/Loop.h"
#include "modeler/acis/records/Vertex.h"

namespace ACIS
{
namespace
{
constexpr double kRangeTolerance = 1e-12;

// Geometry entities answer their kind instead of a run-time type.
template <class T, class E>
T* geCastOf(E* p, WzGeEntityKind kind)
{
    return p && p->type() == kind ? static_cast<T*>(p) : nullptr;
}

// The base surface of an external bounded surface (a new copy), the
// surface itself otherwise; the input is consumed.
std::unique_ptr<WzGeSurface> baseOf(WzGeSurface* pMade)
{
    std::unique_ptr<WzGeSurface> pSurface(pMade);
    if (auto* pBounded = geCastOf<WzGeExternalBoundedSurface>(pSurface.get(), kExternalBoundedSurface))
    {
        WzGeSurface* pBase = nullptr;
        pBounded->getBaseSurface(pBase);
        return std::unique_ptr<WzGeSurface>(pBase);
    }
    return pSurface;
}

// A new bounded surface over a copy of the surface, with the envelope when
// given.
WzGeSurface* boundedOver(const WzGeSurface& surface, const WzGeInterval* pU, const WzGeInterval* pV)
{
    ABSurface_ExternalImpl adaptor;
    adaptor.set(const_cast<WzGeSurface*>(&surface), true);
    if (pU && pV) adaptor.setEnvelope(*pU, *pV);
    return new WzGeExternalBoundedSurface(static_cast<WzIGeExtSurface*>(&adaptor), 0, true);
}

// A coedge's candidates: the box corners of an arc, the ends of a line,
// the control points of a spline, else the start vertex.
void candidatesOf(Edge& edge, std::vector<WzGePoint3d>& points)
{
    const auto vertexPoint = [&](Vertex* pVertex) {
        if (!pVertex || !pVertex->pointRecord()) throw ABException(kAbBadToken);
        points.push_back(pVertex->position());
    };
    switch (edge.curveKind())
    {
    case kEllipArc3d:
    {
        std::unique_ptr<WzGeCurve3d> pCurve(edge.newCurve(0));
        if (const auto* pArc = geCastOf<const WzGeEllipArc3d>(pCurve.get(), kEllipArc3d))
        {
            WzGeExtents3d box(WzGePoint3d(1e20, 1e20, 1e20), WzGePoint3d(-1e20, -1e20, -1e20));
            pArc->getGeomExtents(box);
            const WzGePoint3d& lo = box.minPoint();
            const WzGePoint3d& hi = box.maxPoint();
            for (int corner = 0; corner < 8; ++corner)
                points.emplace_back(corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z);
            return;
        }
        vertexPoint(edge.startVertex());
        return;
    }
    case kLineSeg3d:
        vertexPoint(edge.startVertex());
        vertexPoint(edge.endVertex());
        return;
    case kNurbCurve3d:
    {
        std::unique_ptr<WzGeCurve3d> pCurve(edge.newCurve(0));
        if (const auto* pNurb = geCastOf<const WzGeNurbCurve3d>(pCurve.get(), kNurbCurve3d))
        {
            for (int i = 0; i < pNurb->numControlPoints(); ++i) points.push_back(pNurb->controlPointAt(i));
            return;
        }
        vertexPoint(edge.startVertex());
        return;
    }
    default: vertexPoint(edge.startVertex());
    }
}

// The spline approximation of a face's surface, null for any other face.
const WzGeNurbSurface* nurbsOf(const Face& face)
{
    Surface* pSurface = face.surfaceRecord();
    auto* pSpline = pSurface ? dynamic_cast<SplineDef*>(&pSurface->definition()) : nullptr;
    auto* pSplSur = pSpline ? dynamic_cast<Spl_sur*>(pSpline->splSur()) : nullptr;
    return pSplSur ? pSplSur->bs3Surface() : nullptr;
}
} // namespace

void boundaryExtremes(const Face& face, const WzGeVector3d* pDirections, int count, WzGePoint3d* pOut)
{
    count = std::clamp(count, 0, 4);
    double best[4];
    std::fill(best, best + 4, -std::numeric_limits<double>::infinity());
    std::vector<WzGePoint3d> candidates;
    std::unordered_set<const Loop*> seenLoops;
    for (Loop* pLoop = face.loop(); pLoop && seenLoops.insert(pLoop).second; pLoop = pLoop->nextLoop())
        for (Coedge* pCoedge : pLoop->ringCoedges())
        {
            Edge* pEdge = pCoedge->edge();
            if (!pEdge) continue;
            candidates.clear();
            candidatesOf(*pEdge, candidates);
            for (const WzGePoint3d& p : candidates)
                for (int i = 0; i < count; ++i)
                {
                    const double d = p.x * pDirections[i].x + p.y * pDirections[i].y + p.z * pDirections[i].z;
                    if (d > best[i])
                    {
                        best[i] = d;
                        pOut[i] = p;
                    }
                }
        }
}

void planeFaceRanges(const Face& face, const WzGePlane& plane, WzGeInterval& u, WzGeInterval& v)
{
    WzGePoint3d origin;
    WzGeVector3d uAxis, vAxis;
    plane.getCoordSystem(origin, uAxis, vAxis);
    const WzGeVector3d directions[4] = {uAxis, -uAxis, vAxis, -vAxis};
    WzGePoint3d extremes[4];
    boundaryExtremes(face, directions, 4, extremes);
    double minU = std::numeric_limits<double>::infinity(), maxU = -minU, minV = minU, maxV = -minU;
    for (const WzGePoint3d& p : extremes)
    {
        const WzGePoint2d uv = plane.paramOf(p);
        minU = std::min(minU, uv.x);
        maxU = std::max(maxU, uv.x);
        minV = std::min(minV, uv.y);
        maxV = std::max(maxV, uv.y);
    }
    const double du = (maxU - minU) / 100, dv = (maxV - minV) / 100;
    u = WzGeInterval(minU - du, maxU + du, kRangeTolerance);
    v = WzGeInterval(minV - dv, maxV + dv, kRangeTolerance);
}

WzGeSurface* planeFaceBounds(const Face& face, bool makeSurface)
{
    Surface* pRecord = face.surfaceRecord();
    if (!pRecord) return nullptr;
    const std::unique_ptr<WzGeSurface> pBase = baseOf(pRecord->definition().makeGeSurface());
    const auto* pPlane = geCastOf<const WzGePlane>(pBase.get(), kPlane);
    if (!pPlane) return nullptr;
    if (!face.uRange().isBounded() || !face.vRange().isBounded())
    {
        WzGeInterval u, v;
        planeFaceRanges(face, *pPlane, u, v);
        face.setRanges(u, v);
    }
    if (!makeSurface) return nullptr;
    return boundedOver(*pPlane, &face.uRange(), &face.vRange());
}

WzGeSurface* coneFaceBounds(const Face& face, ConeDef& cone, bool makeSurface)
{
    const WzGeEntityKind kind = cone.geKind();
    if (kind == kPlane) return planeFaceBounds(face, makeSurface);
    const std::unique_ptr<WzGeSurface> pSurface = baseOf(cone.makeGeSurface());
    if (!pSurface) return nullptr;
    if (!face.uRange().isBounded())
    {
        const WzGeVector3d axis = cone.base().normal();
        const WzGeVector3d directions[2] = {axis, -axis};
        WzGePoint3d ends[2];
        boundaryExtremes(face, directions, 2, ends);
        const double t1 = pSurface->paramOf(ends[0]).x, t2 = pSurface->paramOf(ends[1]).x;
        double lo = std::min(t1, t2), hi = std::max(t1, t2);
        const double margin = (hi - lo) / 100;
        WzGePoint3d apex;
        bool hasApex = false;
        if (const auto* pCone = geCastOf<const WzGeCone>(pSurface.get(), kCone))
        {
            apex = pCone->apex();
            hasApex = true;
        }
        else if (const auto* pEllipCone = geCastOf<const WzGeEllipCone>(pSurface.get(), kEllipCone))
        {
            apex = pEllipCone->apex();
            hasApex = true;
        }
        if (hasApex)
        {
            const double ta = pSurface->paramOf(apex).x;
            hi = std::abs(hi - ta) <= margin ? ta : hi + margin;
            lo = std::abs(lo - ta) <= margin ? ta : lo - margin;
        }
        else
        {
            hi += margin;
            lo -= margin;
        }
        face.setRanges(WzGeInterval(lo, hi, kRangeTolerance), face.vRange());
    }
    if (!makeSurface) return nullptr;
    const WzGeInterval& u = face.uRange();
    // Heights in increasing order, whichever way u runs along the axis.
    const auto heights = [&](auto& surface) {
        const double a = surface.heightAt(u.lowerBound()), b = surface.heightAt(u.upperBound());
        return WzGeInterval(std::min(a, b), std::max(a, b));
    };
    if (auto* pCylinder = geCastOf<WzGeCylinder>(pSurface.get(), kCylinder)) pCylinder->setHeight(heights(*pCylinder));
    else if (auto* pCone = geCastOf<WzGeCone>(pSurface.get(), kCone)) pCone->setHeight(heights(*pCone));
    else if (auto* pEllipCone = geCastOf<WzGeEllipCone>(pSurface.get(), kEllipCone))
        pEllipCone->setHeight(heights(*pEllipCone));
    else if (auto* pEllipCylinder = geCastOf<WzGeEllipCylinder>(pSurface.get(), kEllipCylinder))
        pEllipCylinder->setHeight(heights(*pEllipCylinder));
    return boundedOver(*pSurface, nullptr, nullptr);
}

bool Face::isPlanar() const
{
    const Surface* pSurface = surfaceRecord();
    return pSurface && pSurface->definition().geKind() == kPlane;
}

WzGeSurface* Face::surface() const
{
    Surface* pSurface = surfaceRecord();
    if (!pSurface) throw ABException(kAbUnresolved);
    SurfaceDef& definition = pSurface->definition();
    if (dynamic_cast<PlaneDef*>(&definition)) return planeFaceBounds(*this, true);
    if (auto* pCone = dynamic_cast<ConeDef*>(&definition)) return coneFaceBounds(*this, *pCone, true);
    return definition.makeGeSurface();
}

bool Face::getSurfaceAsNurb(WzGeNurbSurface& out) const
{
    Surface* pSurface = surfaceRecord();
    if (!pSurface) return false;
    SurfaceDef& definition = pSurface->definition();
    if (dynamic_cast<PlaneDef*>(&definition))
    {
        planeFaceBounds(*this, false);
        return definition.toNurbSurface(out, m_uRange, m_vRange);
    }
    if (auto* pCone = dynamic_cast<ConeDef*>(&definition))
    {
        coneFaceBounds(*this, *pCone, false);
        return definition.toNurbSurface(out, m_uRange, m_vRange);
    }
    return definition.toNurbSurface(out, WzGeInterval(kRangeTolerance), WzGeInterval(kRangeTolerance));
}

std::int32_t Face::nurbsCount(std::int32_t which, std::int32_t& out) const
{
    const WzGeNurbSurface* p = nurbsOf(*this);
    if (!p) return 5;
    switch (which)
    {
    case 0: out = p->numControlPointsInU(); return 0;
    case 1: out = p->numControlPointsInV(); return 0;
    case 2: out = p->numKnotsInU(); return 0;
    case 3: out = p->numKnotsInV(); return 0;
    case 4: out = p->degreeInU(); return 0;
    case 5: out = p->degreeInV(); return 0;
    case 6: out = p->isClosedInU() ? 1 : 0; return 0;
    case 7: out = p->isClosedInV() ? 1 : 0; return 0;
    case 8: out = p->isRationalInU() || p->isRationalInV() ? 1 : 0; return 0;
    default: return 5;
    }
}

std::int32_t Face::nurbsPeriod(bool& periodic, double& period, bool inU) const
{
    const WzGeNurbSurface* p = nurbsOf(*this);
    if (!p) return 5;
    double ignored = 0;
    periodic = inU ? p->isPeriodicInU(ignored) : p->isPeriodicInV(ignored);
    period = 0.0;
    if (periodic)
    {
        WzGeKnotVector knots;
        if (inU) p->getUKnots(knots);
        else p->getVKnots(knots);
        if (knots.length() > 0) period = knots[knots.length() - 1] - knots[0];
    }
    return 0;
}

std::int32_t Face::nurbsKnots(WzGeKnotVector& knots, bool inU) const
{
    const WzGeNurbSurface* p = nurbsOf(*this);
    if (!p) return 5;
    if (inU) p->getUKnots(knots);
    else p->getVKnots(knots);
    return 0;
}

std::int32_t Face::nurbsControlPoints(std::int32_t& countU, std::int32_t& countV, WzArray<WzGePoint3d>& points,
                                      WzArray<double>& weights) const
{
    const WzGeNurbSurface* p = nurbsOf(*this);
    if (!p) return 5;
    countU = p->numControlPointsInU();
    countV = p->numControlPointsInV();
    p->getControlPoints(points);
    if (!p->getWeights(weights)) weights.setLogicalLength(0);
    return 0;
}

std::int32_t Face::nurbsDefinition(std::int32_t& degreeU, std::int32_t& degreeV, bool& rational, std::int32_t& countU,
                                   std::int32_t& countV, WzArray<WzGePoint3d>& points, WzArray<double>& weights,
                                   WzGeKnotVector& knotsU, WzGeKnotVector& knotsV) const
{
    const WzGeNurbSurface* p = nurbsOf(*this);
    if (!p) return 5;
    degreeU = p->degreeInU();
    degreeV = p->degreeInV();
    rational = p->isRationalInU() || p->isRationalInV();
    countU = p->numControlPointsInU();
    countV = p->numControlPointsInV();
    p->getControlPoints(points);
    if (!p->getWeights(weights)) weights.setLogicalLength(0);
    p->getUKnots(knotsU);
    p->getVKnots(knotsV);
    return 0;
}
} // namespace ACIS
