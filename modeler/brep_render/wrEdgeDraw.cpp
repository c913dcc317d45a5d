/*
 * Draws a body's edges one at a time, each through the primitive that suits its curve. Both passes
 * push the body's transform, walk its edges and hand them to drawOneEdge, which sets colour and
 * selection marker and works out the sampling deviation before drawEdge picks the primitive.
 * Straight edges need just their two vertices; circles, ellipses and NURBS curves go out as
 * themselves, and other curves are sampled.
 */
#include "modeler/brep_render/wrEdgeDrawImpl.h"

#include <memory>

#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "gi/WzGiGeometry.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiWorldDraw.h"
#include "modeler/brep/WzBrBrep.h"
#include "modeler/brep/WzBrBrepEdgeTraverser.h"
#include "modeler/brep/WzBrEdge.h"
#include "modeler/brep/WzBrEdgeLoopTraverser.h"
#include "modeler/brep/WzBrStatus.h"
#include "modeler/brep/WzBrVertex.h"
#include "modeler/brep_render/ScopedTraitsColorImpl.h"
#include "modeler/brep_render/tess/edges/wrEdgeParamsImpl.h"
#include "modeler/brep_render/wrBrepTransformImpl.h"
#include "modeler/brep_render/wrCurvePrimitivesImpl.h"

namespace wrEdgeDraw
{
namespace
{
using namespace wrCurvePrimitives;

// Draws nothing when the end points cannot be read.
void drawVertexChord(const WzBrEdge& edge, WzGiGeometry& geometry)
{
    WzGePoint3d start, end;
    if (wrEdgeParams::getEdgeEndPoints(edge, &start, &end)) drawChord(geometry, start, end);
}

void drawOneEdge(const WzBrEdge& edge, WzGiCommonDraw& draw, WzGiGeometry& geometry, double scale,
                 std::int64_t marker)
{
    WzGiSubEntityTraits& traits = draw.subEntityTraits();
    // The colour lasts as long as this object, so it has to be a named local that outlives the
    // drawEdge call.
    ScopedTraitsColor color(traits, edge);
    traits.setSelectionMarker(marker);
    drawEdge(edge, geometry, edgeDeviation(draw, edgeReferencePoint(edge), scale));
}
} // namespace

WzGePoint3d edgeReferencePoint(const WzBrEdge& edge)
{
    WzBrVertex vertex;
    return edge.getVertex1(vertex) ? vertex.getPoint() : WzGePoint3d();
}

void drawEdge(const WzBrEdge& edge, WzGiGeometry& geometry, double deviation)
{
    // The edge reports this kind; the fetched curve has its own below. A cast is made only when
    // both agree, so a circle edge whose curve is of another type falls through to sampling.
    const WzGeEntityKind kind = edge.getCurveType();
    if (kind == kLineSeg3d)
    {
        drawVertexChord(edge, geometry);
        return;
    }
    const std::unique_ptr<WzGeCurve3d> pCurve(edge.getCurve());
    if (!pCurve)
    {
        // Without a curve, a circle, ellipse or NURBS edge is left undrawn; other kinds still get
        // their chord.
        if (kind != kCircArc3d && kind != kEllipArc3d && kind != kNurbCurve3d) drawVertexChord(edge, geometry);
        return;
    }
    const WzGeEntityKind curveKind = pCurve->type();
    if (kind == kCircArc3d && curveKind == kCircArc3d)
    {
        const auto& arc = static_cast<const WzGeCircArc3d&>(*pCurve);
        if (arc.isClosed())
        {
            geometry.circle(arc.center(), arc.radius(), arc.normal());
            return;
        }
        WzBrVertex v1, v2;
        edge.getVertex1(v1);
        edge.getVertex2(v2);
        // An empty vertex handle throws 3021, which ends the pass.
        const WzGePoint3d p1 = v1.getPoint(), p2 = v2.getPoint();
        // The start and end passed on follow the curve's sense: an edge from A to B that runs
        // against its curve passes B first, then A.
        const bool along = edge.getOrientToCurve();
        drawArcThroughMiddle(geometry, arc, along ? p1 : p2, along ? p2 : p1);
        return;
    }
    if (kind == kEllipArc3d && curveKind == kEllipArc3d)
    {
        geometry.ellipArc(static_cast<const WzGeEllipArc3d&>(*pCurve), nullptr, 0);
        return;
    }
    if (kind == kNurbCurve3d)
    {
        // Unlike the sampling at the end, this has no fallback: an exception leaves drawEdge and,
        // as neither pass catches it, stops the edges still to come.
        if (curveKind == kNurbCurve3d)
            geometry.nurbs(static_cast<const WzGeNurbCurve3d&>(*pCurve));
        else
            drawSampled(geometry, *pCurve, deviation);
        return;
    }
    try
    {
        drawSampled(geometry, *pCurve, deviation);
    }
    catch (...)
    {
        // A curve that cannot be sampled is drawn as the chord of its vertices.
        drawVertexChord(edge, geometry);
    }
}

void drawEdges(const WzBrBrep& body, WzGiCommonDraw* pDraw)
{
    if (!pDraw) return;
    WzBrBrepEdgeTraverser edges;
    edges.setBrep(body);
    WzGiGeometry* pGeometry = pDraw->rawGeometry();
    if (!pGeometry) return;
    const wrBrepTransformScope pushed(body, pGeometry);
    // Read after the push, so that the scale takes in the body's transform.
    const double scale = modelToWorldScale(*pGeometry);
    std::int64_t marker = 6;
    for (; !edges.done(); edges.next(), marker += 4)
    {
        WzBrEdge edge;
        edges.getEdge(edge);
        drawOneEdge(edge, *pDraw, *pGeometry, scale, marker);
    }
}

void drawFreeEdges(const WzBrBrep& body, WzGiCommonDraw* pDraw)
{
    if (!pDraw) return;
    WzGiGeometry* pGeometry = pDraw->rawGeometry();
    if (!pGeometry) return;
    const wrBrepTransformScope pushed(body, pGeometry);
    WzBrBrepEdgeTraverser edges;
    edges.setBrep(body);
    const double scale = modelToWorldScale(*pGeometry);
    std::int64_t marker = 2;
    for (; !edges.done(); edges.next())
    {
        WzBrEdge edge;
        edges.getEdge(edge);
        // Advanced before the test, so skipped edges use up a marker too: the third edge gets 14
        // here and in drawEdges.
        marker += 4;
        WzBrEdgeLoopTraverser users;
        // Only an edge that no loop uses is drawn: the faces show the others.
        if (users.setEdge(edge) == kWzBrUnsuitable) drawOneEdge(edge, *pDraw, *pGeometry, scale, marker);
    }
}
} // namespace wrEdgeDraw
