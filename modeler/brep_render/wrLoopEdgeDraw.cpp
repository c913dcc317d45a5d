/*
 * Draws a body's edges by walking faces, then loops, then coedges, and handing each coedge to the
 * geometry as the primitive that suits its curve. The body's edges are first listed once, so that
 * an edge reached from several faces gets the same selection marker each time. The choice of
 * primitive runs from exact (line, circle, arc, ellipse, NURBS) to a sampled curve and last to a
 * plain chord. The body's transform is pushed before the scale is read and before anything is
 * drawn.
 */
#include "modeler/brep_render/wrLoopEdgeDrawImpl.h"

#include <memory>
#include <unordered_map>

#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "gi/WzGiGeometry.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiWorldDraw.h"
#include "modeler/brep/WzBrBrep.h"
#include "modeler/brep/WzBrBrepEdgeTraverser.h"
#include "modeler/brep/WzBrBrepFaceTraverser.h"
#include "modeler/brep/WzBrEdge.h"
#include "modeler/brep/WzBrFace.h"
#include "modeler/brep/WzBrFaceLoopTraverser.h"
#include "modeler/brep/WzBrLoop.h"
#include "modeler/brep/WzBrLoopEdgeTraverser.h"
#include "modeler/brep/WzBrStatus.h"
#include "modeler/brep/WzBrVertex.h"
#include "modeler/brep_render/ScopedTraitsColorImpl.h"
#include "modeler/brep_render/tess/edges/wrEdgeParamsImpl.h"
#include "modeler/brep_render/wrBrepTransformImpl.h"
#include "modeler/brep_render/wrCurvePrimitivesImpl.h"

namespace wrLoopEdgeDraw
{
namespace
{
using namespace wrCurvePrimitives;

// End points of one coedge, first being where the coedge starts, which may be the edge's second
// vertex.
struct CoedgeEnds
{
    WzGePoint3d first, second;
};

// The edge's vertices in the coedge's direction; an empty vertex throws 3021.
CoedgeEnds coedgeEnds(const WzBrLoopEdgeTraverser& coedges, const WzBrEdge& edge)
{
    WzBrVertex v1, v2;
    edge.getVertex1(v1);
    edge.getVertex2(v2);
    const WzGePoint3d p1 = v1.getPoint(), p2 = v2.getPoint();
    // A coedge that runs against its edge gets the points swapped: an edge from A to B is returned
    // as B, A.
    return coedges.getCoedgeSense() ? CoedgeEnds{p1, p2} : CoedgeEnds{p2, p1};
}

// Tries the primitives in order of exactness and returns after the first that fits. A line segment
// needs its two vertices only, so no curve is fetched for it.
void drawCoedge(const WzBrLoopEdgeTraverser& coedges, const WzBrEdge& edge, WzGiCommonDraw& draw,
                WzGiGeometry& geometry, double scale)
{
    const WzGeEntityKind kind = edge.getCurveType();
    if (kind == kLineSeg3d)
    {
        const CoedgeEnds ends = coedgeEnds(coedges, edge);
        drawChord(geometry, ends.first, ends.second);
        return;
    }
    if (kind == kCircArc3d || kind == kEllipArc3d || kind == kNurbCurve3d)
    {
        const std::unique_ptr<WzGeCurve3d> pCurve(coedges.getCoedgeCurve());
        // A coedge of these three kinds without a curve draws nothing; it does not go on to the
        // sampling or the chord below.
        if (!pCurve) return;
        const WzGeEntityKind curveKind = pCurve->type();
        // The edge's kind and the kind of the curve actually returned must agree before the cast,
        // because the static_cast checks nothing itself.
        if (kind == kCircArc3d && curveKind == kCircArc3d)
        {
            const auto& arc = static_cast<const WzGeCircArc3d&>(*pCurve);
            // A closed arc is drawn whole from centre, radius and normal, so its vertices are not
            // asked for and a missing one cannot throw here.
            if (arc.isClosed())
                geometry.circle(arc.center(), arc.radius(), arc.normal());
            else
            {
                const CoedgeEnds ends = coedgeEnds(coedges, edge);
                drawArcThroughMiddle(geometry, arc, ends.first, ends.second);
            }
            return;
        }
        if (kind == kEllipArc3d && curveKind == kEllipArc3d)
        {
            const auto& arc = static_cast<const WzGeEllipArc3d&>(*pCurve);
            const bool closed = arc.isClosed();
            // An ellipse with equal radii is drawn as a circle or circular arc; either radius
            // would do, and the minor one is used.
            if (arc.isCircular())
            {
                if (closed)
                    geometry.circle(arc.center(), arc.minorRadius(), arc.normal());
                else
                {
                    const CoedgeEnds ends = coedgeEnds(coedges, edge);
                    drawArcThroughMiddle(geometry, arc, ends.first, ends.second);
                }
            }
            else if (closed)
                geometry.ellipArc(arc, nullptr, 0);
            else
            {
                const CoedgeEnds ends = coedgeEnds(coedges, edge);
                // The ends come from the vertices and not from the curve, so that the open arc
                // meets its neighbours at the shared points.
                const WzGePoint3d overrides[2] = {ends.first, ends.second};
                geometry.ellipArc(arc, overrides, 0);
            }
            return;
        }
        if (kind == kNurbCurve3d && curveKind == kNurbCurve3d)
        {
            geometry.nurbs(static_cast<const WzGeNurbCurve3d&>(*pCurve));
            return;
        }
        // A curve of another kind than the edge says: sampled like any other.
    }
    const std::unique_ptr<WzGeCurve3d> pCurve(edge.getCurve());
    if (pCurve)
    {
        WzBrVertex start;
        // Without a first vertex the deviation is worked out at the origin.
        const WzGePoint3d at = edge.getVertex1(start) ? start.getPoint() : WzGePoint3d();
        drawSampled(geometry, *pCurve, edgeDeviation(draw, at, scale));
        return;
    }
    WzGePoint3d p1, p2;
    // Last resort for an edge without a curve: a straight chord, or nothing when its end points
    // cannot be had.
    if (wrEdgeParams::getEdgeEndPoints(edge, &p1, &p2)) drawChord(geometry, p1, p2);
}
} // namespace

// Appends without clearing, so positions count from zero only when the caller passes an empty
// array.
bool collectBodyEdges(WzArray<WzBrEdge>& edges, const WzBrBrep& body)
{
    WzBrBrepEdgeTraverser walk;
    walk.setBrep(body);
    for (; !walk.done(); walk.next())
    {
        WzBrEdge edge;
        edges.append(walk.getEdge(edge));
    }
    return true;
}

void drawBodyLoopEdges(const WzBrBrep& body, WzGiCommonDraw* pDraw)
{
    if (!pDraw) return;
    WzGiGeometry* pGeometry = pDraw->rawGeometry();
    if (!pGeometry) return;
    const wrBrepTransformScope pushed(body, pGeometry);
    const double scale = modelToWorldScale(*pGeometry);
    WzArray<WzBrEdge> edges;
    collectBodyEdges(edges, body);
    // Each edge's first position in the list, by its item.
    std::unordered_map<const WzIBrEntity*, std::int64_t> positions;
    // emplace leaves an existing key alone: for a walk A, B, A the edge A stays at position 0 and
    // its marker is 6.
    for (std::uint32_t i = 0; i < edges.length(); ++i) positions.emplace(edges[i].implementation(), i);

    WzGiSubEntityTraits& traits = pDraw->subEntityTraits();
    WzBrBrepFaceTraverser faces;
    faces.setBrep(body);
    for (; !faces.done(); faces.next())
    {
        WzBrFace face;
        faces.getFace(face);
        WzBrFaceLoopTraverser loops;
        loops.setFace(face);
        for (; !loops.done(); loops.next())
        {
            WzBrLoop loop;
            loops.getLoop(loop);
            WzBrLoopEdgeTraverser coedges;
            // A loop that yields no edge walk is passed over, and the face's other loops are still
            // drawn.
            if (coedges.setLoop(loop) != kWzBrOk) continue;
            for (; !coedges.done(); coedges.next())
            {
                WzBrEdge edge;
                coedges.getEdge(edge);
                // Either of the two bits 4 and 8 keeps the edge from being drawn; flags of 3 do
                // not.
                if (edge.getDisplayFlags() & 0xCu) continue;
                const auto found = positions.find(edge.implementation());
                // Position 3 gives marker 18. Edge markers leave remainder 2 when divided by 4 and
                // face markers, 4 * index + 5, leave 1, so the two cannot coincide.
                if (found != positions.end()) traits.setSelectionMarker(4 * found->second + 6);
                const ScopedTraitsColor color(traits, edge);
                drawCoedge(coedges, edge, *pDraw, *pGeometry, scale);
            }
        }
    }
}
} // namespace wrLoopEdgeDraw
