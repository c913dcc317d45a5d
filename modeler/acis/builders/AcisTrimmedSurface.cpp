/*
 * Builds a one-face body from a NURBS surface and its trimming loops, given as matching 3D and 2D
 * curves. The entry point clears the file, refuses unequal loop counts and numbers that are not
 * finite, and turns an ABException from the builder into a cleared file and eInvalidInput. Per
 * loop, the builder makes vertices and intcurves, tests whether the loop winds round a pole, then
 * makes edges, coedges and the loop, and attaches parameter curves last. Loop 0 has to come first:
 * it sets the sense of the surface and creates the face that the holes are hung on.
 */
#include "modeler/acis/builders/AcisTrimmedSurface.h"

#include <cmath>
#include <numbers>

#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGeSettings.h"
#include "geometry/base/WzGeVector3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve2d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "geometry/surfaces/WzGeNurbSurface.h"
#include "modeler/acis/ABException.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/builders/AcisBrepBuildContext.h"
#include "modeler/acis/builders/AcisBuilderRecords.h"
#include "modeler/acis/geometry/curves/BS3_Curve.h"
#include "modeler/acis/geometry/curves/IntCurSubtypes.h"
#include "modeler/acis/geometry/curves/Intcurve.h"
#include "modeler/acis/geometry/curves/PCurve.h"
#include "modeler/acis/geometry/surfaces/Spline.h"
#include "modeler/acis/records/Body.h"
#include "modeler/acis/records/Coedge.h"
#include "modeler/acis/records/Edge.h"
#include "modeler/acis/records/Face.h"
#include "modeler/acis/records/Loop.h"
#include "modeler/acis/records/Lump.h"
#include "modeler/acis/records/Shell.h"
#include "modeler/acis/records/Vertex.h"
#include "runtime/errors/WzResultCodes.h"

namespace ACIS
{
namespace
{
// The plane the pole test projects onto, its axis and the projected poles.
struct TrimPoleAxis
{
    // Both a point of the projection plane and the point the test ray is aimed through. It must
    // lie off the line through the pole along the axis, or the ray has no direction.
    WzGePoint3d origin;
    WzGeVector3d axis;
    // Entry 0 comes from poles[0]. Entry 1 exists only when both ends of u are singular and two
    // poles were given.
    std::vector<WzGePoint3d> projected;
};

WzGePoint3d trimProjectAlong(const WzGePoint3d& p, const TrimPoleAxis& pole)
{
    // The axis must have unit length. With axis (0,0,1) and origin (0,0,3), the point (1,2,5) is 2
    // above the plane and lands on (1,2,3).
    return p - pole.axis * (p - pole.origin).dotProduct(pole.axis);
}

// singularity: 1 low, 2 high, 3 both (of u).
bool trimFindPoleAxis(const WzGeNurbSurface& s, std::int32_t singularity, const std::vector<WzGePoint3d>& poles,
                  TrimPoleAxis& out)
{
    if (poles.empty() || singularity == 0) return false;
    WzGeInterval u, v;
    s.getEnvelope(u, v);
    const double uLow = u.lowerBound(), uHigh = u.upperBound(), vLow = v.lowerBound(), vHigh = v.upperBound();
    const double vMid = vLow + (vHigh - vLow) / 2.0, uMid = uLow + (uHigh - uLow) / 2.0;
    const bool both = singularity == 3 && poles.size() >= 2;
    // The sample line is taken away from the singular end, where all v give one point: code 1
    // samples at uHigh, code 2 at uLow, and two poles at the middle of u.
    const double at = both ? uMid : singularity == 2 ? uLow : uHigh;
    const WzGePoint3d a = s.evalPoint(WzGePoint2d(at, vLow)), b = s.evalPoint(WzGePoint2d(at, vMid));
    // On a full circle a and b lie opposite each other, so c is the centre and d is halfway from a
    // to it. With a = (2,0) and b = (-2,0), c is (0,0) and d is (1,0). The axis runs through c,
    // and d supplies the off-axis point the ray needs.
    const WzGePoint3d c = a + (b - a) * 0.5, d = a + (b - a) * 0.25;
    WzGeVector3d axis = c - poles[0];
    if (axis.isZeroLength()) return false;
    out.axis = axis.normal();
    out.origin = d;
    if (both)
    {
        const WzGeVector3d between = poles[0] - poles[1];
        // Coinciding poles define no axis. The caller then skips the pole test and adds no seam.
        if (between.isZeroLength()) return false;
        out.origin = out.origin + between;
        out.axis = between.normal();
    }
    out.projected.push_back(trimProjectAlong(poles[0], out));
    if (both) out.projected.push_back(trimProjectAlong(poles[1], out));
    return true;
}

// Where segment pq (in the plane) meets the ray from r through o.
bool trimRayCrossing(const WzGePoint3d& p, const WzGePoint3d& q, const WzGePoint3d& r, const WzGePoint3d& o,
                 const WzGeVector3d& normal, WzGePoint3d& at)
{
    // Solves r + t*dir = p + s*seg with cross products measured along the normal. For r (0,0), o
    // (1,0), p (2,-1) and q (2,1), denom is 2, t is 4/2 = 2 and s is 1/2, so the crossing is
    // (2,0).
    const WzGeVector3d dir = o - r, seg = q - p;
    const WzGeVector3d w = p - r;
    const double denom = normal.dotProduct(dir.crossProduct(seg));
    if (std::fabs(denom) < 1e-300) return false;
    const double t = normal.dotProduct(w.crossProduct(seg)) / denom;  // along the ray
    const double s = normal.dotProduct(w.crossProduct(dir)) / denom;  // along the segment
    // t has no upper limit because the ray goes on past o. Both ends of the segment count, so a
    // crossing at a shared polyline point is reported by two segments and the caller has to drop
    // the repeat.
    if (t < 0.0 || s < 0.0 || s > 1.0) return false;
    at = r + dir * t;
    return true;
}

Intcurve* trimIntcurve(File& file, const WzGeNurbCurve3d& curve3d, const WzGeNurbCurve2d& curve2d, Spline* pSpline,
                       bool reversed, double fitTolerance)
{
    auto* pSubtype = new Par_int_cur(&file);
    auto* pIntcurve = new Intcurve(&file, pSubtype, reversed);
    // Loop curves come with a tolerance and are approximated within it; the seam passes 0 and its
    // curve is stored directly.
    if (fitTolerance > 0.0) pSubtype->setApproximationFrom(&curve3d, fitTolerance);
    else pSubtype->setApproximation(new BS3_Curve(curve3d), true);
    pSubtype->setSurface1(&pSpline->definition(), false);
    setFirstParamCurve(*pSubtype, curve2d);
    return pIntcurve;
}

void trimAttachPcurve(File& file, Coedge* pCoedge, Intcurve* pIntcurve)
{
    auto* pPcurve = new PCurve(&file);
    // The sense follows the coedge, so the two seam coedges can share one intcurve and still get
    // parameter curves of opposite sense.
    pPcurve->setIntcurveReference(pIntcurve, pCoedge->isReversed());
    pCoedge->setPcurve(pPcurve);
}

bool trimPointsFinite(const WzArray<WzGePoint3d>& points)
{
    // One NaN or infinite coordinate makes the sum not finite, so a single test covers all three.
    for (WzArray<WzGePoint3d>::size_type i = 0; i < points.length(); ++i)
        if (!std::isfinite(points[i].x + points[i].y + points[i].z)) return false;
    return true;
}

// The control points of the surface and of every 3D and 2D curve.
bool trimGeometryFinite(const WzGeNurbSurface& surface, const TrimLoops3d& curves3d, const TrimLoops2d& curves2d)
{
    // Null curves are stepped over in the loops below; buildTrimmedSurface throws when it meets
    // one.
    WzArray<WzGePoint3d> points;
    surface.getControlPoints(points);
    if (!trimPointsFinite(points)) return false;
    for (const auto& loop : curves3d)
        for (const WzGeNurbCurve3d* p : loop)
            for (int i = 0; p && i < p->numControlPoints(); ++i)
            {
                const WzGePoint3d q = p->controlPointAt(i);
                if (!std::isfinite(q.x + q.y + q.z)) return false;
            }
    for (const auto& loop : curves2d)
        for (const WzGeNurbCurve2d* p : loop)
            for (int i = 0; p && i < p->numControlPoints(); ++i)
            {
                const WzGePoint2d q = p->controlPointAt(i);
                if (!std::isfinite(q.x + q.y)) return false;
            }
    return true;
}

std::int32_t trimUSingularity(std::int32_t properties) noexcept
{
    // The bits are tested in this order and the first one set wins: 0xA0 holds 0x20 and 0x80 and
    // gives 1.
    return (properties & 0x20) ? 1 : (properties & 0x40) ? 2 : (properties & 0x80) ? 3 : 0;
}

void buildTrimmedSurface(File& file, const WzGeNurbSurface& surface, const TrimLoops3d& curves3d,
                         const TrimLoops2d& curves2d, const std::vector<WzGePoint3d>& poles)
{
    // The body is made before any loop is looked at, so if all loops are empty it stays without a
    // lump.
    auto* pBody = new Body(&file);
    Spline* pSpline = makeSplineFromNurbs(file, surface);
    double uPeriod = 0.0, vPeriod = 0.0;
    const bool uPeriodic = surface.isPeriodicInU(uPeriod), vPeriodic = surface.isPeriodicInV(vPeriod);
    const std::int32_t singular = trimUSingularity(surface.propertiesInU());
    TrimPoleAxis pole;
    const bool poleTest = trimFindPoleAxis(surface, singular, poles, pole);
    Face* pFace = nullptr;
    for (std::size_t L = 0; L < curves3d.size(); ++L)
    {
        const auto& loop3d = curves3d[L];
        const auto& loop2d = curves2d[L];
        if (loop3d.size() != loop2d.size()) throw ABException(kAbBadToken);
        if (loop3d.empty()) continue;
        if (L > 0 && !pFace) throw ABException(kAbBadToken); // holes without a face
        const bool outer = L == 0;
        // These lists run in step with the loop's curves: entry i of each belongs to curve i.
        std::vector<Vertex*> vertices;
        std::vector<Intcurve*> intcurves;
        std::vector<WzGePoint3d> polyline;
        for (std::size_t i = 0; i < loop3d.size(); ++i)
        {
            if (!loop3d[i] || !loop2d[i]) throw ABException(kAbBadToken);
            const WzGeNurbCurve3d& c = *loop3d[i];
            WzArray<WzGePoint3d> samples;
            WzGeInterval range;
            c.getInterval(range);
            c.getSamplePoints(&range, 0.0, samples);
            // Only start points get vertices; the end of curve i is taken to be the start of curve
            // i + 1. The caller must therefore give the curves head to tail.
            vertices.push_back(makeVertexAt(&file, c.startPoint()));
            if (poleTest)
                for (WzArray<WzGePoint3d>::size_type k = 0; k < samples.length(); ++k)
                    polyline.push_back(trimProjectAlong(samples[k], pole));
            intcurves.push_back(trimIntcurve(file, c, *loop2d[i], pSpline, outer, 0.001));
        }
        if (outer)
        {
            // The outer loop's turn in parameter space over the control
            // points, up to a jump across a period.
            double sum = 0.0;
            std::vector<WzGePoint2d> cps;
            for (const WzGeNurbCurve2d* p : loop2d)
                for (int k = 0; k < p->numControlPoints(); ++k) cps.push_back(p->controlPointAt(k));
            for (std::size_t j = 0; j + 1 < cps.size(); ++j)
            {
                // A step of half a period or more is a jump across the seam, not a real move. With
                // a period of 6, going from 5.9 to 0.1 is a step of 5.8, and the sum stops there.
                const double du = std::fabs(cps[j + 1].x - cps[j].x), dv = std::fabs(cps[j + 1].y - cps[j].y);
                if ((uPeriodic && du >= uPeriod / 2.0) || (vPeriodic && dv >= vPeriod / 2.0)) break;
                // Shoelace terms, twice the signed area. The points (0,0), (1,0), (1,1), (0,1)
                // give 0 + 1 + 1 = 2, and the opposite order gives -2. A point repeated where two
                // curves meet adds 0.
                sum += cps[j].x * cps[j + 1].y - cps[j].y * cps[j + 1].x;
            }
            if (sum < 0.0) pSpline->definition().setReversed(true);
        }
        // Even-odd rule: the loop encloses a pole when its projection crosses the ray from that
        // pole an odd number of times.
        bool parityA = false, parityB = false;
        if (poleTest)
        {
            const WzGeVector3d normal = pole.axis;
            WzGePoint3d lastA(0, 0, 0), lastB(0, 0, 0);
            for (std::size_t j = 0; j + 1 < polyline.size(); ++j)
            {
                WzGePoint3d at;
                // The comparison with the last crossing keeps a hit on a shared polyline point
                // from flipping the parity twice.
                if (trimRayCrossing(polyline[j], polyline[j + 1], pole.projected[0], pole.origin, normal, at) &&
                    !at.isEqualTo(lastA))
                {
                    parityA = !parityA;
                    lastA = at;
                }
                if (singular == 3 && pole.projected.size() > 1 &&
                    trimRayCrossing(polyline[j], polyline[j + 1], pole.projected[1], pole.origin, normal, at) &&
                    !at.isEqualTo(lastB))
                {
                    parityB = !parityB;
                    lastB = at;
                }
            }
        }
        std::vector<Coedge*> coedges;
        const std::size_t n = loop3d.size();
        for (std::size_t i = 0; i < n; ++i)
        {
            Vertex* pFrom = vertices[i];
            // The index wraps, so the last edge ends at vertex 0, and a loop of one closed curve
            // has the same vertex at both ends.
            Vertex* pTo = vertices[(i + 1) % n];
            // For loop 0 the intcurve sense, the edge's end vertices and the coedge flag are all
            // flipped together. Changing one alone would set an edge against its own curve.
            auto* pEdge = outer ? new Edge(intcurves[i], pTo, pFrom, 0) : new Edge(intcurves[i], pFrom, pTo, 0);
            coedges.push_back(makeCoedge(pEdge, outer));
        }
        Intcurve* pSeamCurve = nullptr;
        if (parityA || parityB)
        {
            Vertex* pPole = makeVertexAt(&file, poles[0]);
            vertices.push_back(pPole);
            const WzGePoint3d first = vertices[0]->position();
            const WzGeVector3d tangent = (poles[0] - first).normal();
            WzArray<WzGePoint3d> fit;
            fit.append(first);
            fit.append(poles[0]);
            const WzGeNurbCurve3d seam(fit, tangent, tangent, true, true, 0);
            // Its parameter curve: each control point's u on the surface, v at -pi.
            int degree = 0;
            bool rational = false, periodic = false;
            WzGeKnotVector knots(1e-9);
            WzArray<WzGePoint3d> cps;
            WzArray<double> weights;
            // The seam's knots and weights are reused for its parameter curve, so both curves have
            // the same parametrisation.
            seam.getDefinitionData(degree, rational, periodic, knots, cps, weights);
            WzArray<WzGePoint2d> uv;
            for (WzArray<WzGePoint3d>::size_type k = 0; k < cps.length(); ++k)
                uv.append(WzGePoint2d(surface.closestParamTo(cps[k]).x, -std::numbers::pi));
            const WzGeNurbCurve2d seam2d = rational ? WzGeNurbCurve2d(degree, knots, uv, weights, periodic)
                                                    : WzGeNurbCurve2d(degree, knots, uv, periodic);
            pSeamCurve = trimIntcurve(file, seam, seam2d, pSpline, outer, 0.0);
            auto* pSeam = outer ? new Edge(pSeamCurve, pPole, vertices[0], 0) : new Edge(pSeamCurve, vertices[0], pPole, 0);
            pSeam->setConvexity("tangent");
            // At this point the loop is back at vertex 0. The first seam coedge goes out to the
            // pole and the second returns, so the pair has to follow the n curve coedges.
            coedges.push_back(makeCoedge(pSeam, outer));
            coedges.push_back(makeCoedge(pSeam, !outer));
        }
        for (Coedge* p : coedges)
            if (!p) throw ABException(kAbCannotCreate);
        auto* pLoop = new Loop(coedges.data(), coedges.size());
        if (outer)
        {
            pFace = new Face(pLoop, pSpline);
            pFace->setDoubleSided(false);
            auto* pShell = new Shell(pFace);
            auto* pLump = new Lump(pShell);
            pBody->setLump(pLump);
        }
        else
        {
            // The hole is linked both ways: into the chain that starts at the face's first loop,
            // and back to the face.
            pFace->loop()->appendLoop(pLoop);
            pLoop->attachFace(pFace);
        }
        for (std::size_t i = 0; i < n; ++i) trimAttachPcurve(file, coedges[i], intcurves[i]);
        // Past the first n there are only the two seam coedges. Without a seam this loop does not
        // run and the null pSeamCurve is not touched.
        for (std::size_t i = n; i < coedges.size(); ++i) trimAttachPcurve(file, coedges[i], pSeamCurve);
    }
}
} // namespace

std::int32_t makeTrimmedSurfaceBody(File& file, const WzGeNurbSurface& surface, const TrimLoops3d& curves3d,
                                    const TrimLoops2d& curves2d, const std::vector<WzGePoint3d>& poles)
{
    // Clearing comes before the checks, so refused input also leaves the file empty.
    file.clear();
    // The builder indexes curves2d by the position in curves3d, so equal loop counts are a
    // precondition for it.
    if (curves3d.size() != curves2d.size() || !trimGeometryFinite(surface, curves3d, curves2d)) return eInvalidInput;
    for (const WzGePoint3d& p : poles)
        if (!std::isfinite(p.x + p.y + p.z)) return eInvalidInput;
    try
    {
        buildTrimmedSurface(file, surface, curves3d, curves2d, poles);
        return eOk;
    }
    catch (const ABException&)
    {
        file.clear();
        return eInvalidInput;
    }
}
} // namespace ACIS
