// Isoline drawing of the faces of a body.

#include "modeler/brep_render/wrDrawBrepImpl.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "geometry/surfaces/WzGeExternalBoundedSurface.h"
#include "geometry/surfaces/WzGeSurface.h"
#include "gi/WzGiWorldDraw.h"
#include "gi/WzGiGeometry.h"
#include "gi/WzGiSubEntityTraits.h"
#include "modeler/brep/WzBrBrep.h"
#include "modeler/brep/WzBrBrepFaceTraverser.h"
#include "modeler/brep/WzBrEdge.h"
#include "modeler/brep/WzBrFace.h"
#include "modeler/brep/WzBrFaceLoopTraverser.h"
#include "modeler/brep/WzBrLoop.h"
#include "modeler/brep/WzBrLoopEdgeTraverser.h"
#include "modeler/brep/WzBrLoopVertexTraverser.h"
#include "modeler/brep/WzBrStatus.h"
#include "modeler/brep/WzBrVertex.h"
#include "modeler/brep_render/ScopedTraitsColorImpl.h"
#include "modeler/brep_render/tess/adapters/wrSurfaceFactoryImpl.h"
#include "modeler/brep_render/tess/adapters/wrSurfaceImpl.h"
#include "modeler/brep_render/tess/edges/wrEdgeParamsImpl.h"
#include "modeler/brep_render/tess/edges/wrEdgeRegisterImpl.h"
#include "modeler/brep_render/tess/edges/wrLoopToleranceImpl.h"
#include "modeler/brep_render/tess/graph/stNodeImpl.h"
#include "modeler/brep_render/tess/graph/stNodePoolImpl.h"
#include "modeler/brep_render/tess/loops/wrFaceTessImpl.h"
#include "modeler/brep_render/tess/loops/wrSeamContextImpl.h"
#include "modeler/brep_render/wrBrepTransformImpl.h"
#include "modeler/brep_render/wrCurvePrimitivesImpl.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzDbHostAppServices.h"

// Counts faces whose isolines were given up, either because a seam crossing could not be
// registered or because a WzError was thrown. It is atomic as it is shared by all instances.
std::atomic<std::uint64_t> wrDrawBrep::skippedFaces{0};

// Takes the faces one after another: an adapter for the surface, the loops traced into parameter
// space, the loops cut and reassembled at the seams, then the isolines hatched inside them. The
// point array, edge register and node pool live for the whole body, while the adapter and the
// tessellation are made anew for a face.
void wrDrawBrep::drawBody(const WzBrBrep& body, WzGiCommonDraw* pDraw, WzDbHostAppServices* pServices)
{
    if (!pDraw) return;
    WzGiGeometry* pGeometry = pDraw->rawGeometry();
    if (!pGeometry) return;
    const wrBrepTransformScope pushed(body, pGeometry);
    WzArray<WzGePoint3d> points;
    wrEdgeRegister edges;
    stNodePool nodes;
    WzBrBrepFaceTraverser faces;
    if (faces.setBrep(body) != kWzBrOk) return;
    std::int64_t index = 1;
    // The index also advances over faces that are skipped, so a face's selection marker depends on
    // its place in the body and not on which faces before it could be drawn.
    for (; !faces.done(); faces.next(), ++index)
    {
        WzBrFace face;
        faces.getFace(face);
        // One face failing skips that face only; memory running out ends the draw.
        try
        {
            std::unique_ptr<wrSurface> adapter(createWrSurface(face));
            if (!adapter) continue;
            ScopedTraitsColor color(pDraw->subEntityTraits(), face);
            adapter->orientToSurface = face.getOrientToSurface();
            adapter->edgeCursor = &edges;
            adapter->isolineMode = true;
            adapter->isolineRequest = &isolineRequest;
            // Isolines are left out when both directions refuse them, when a count shared by both
            // directions is 0, or when display flag 4 or 8 is set on the face.
            const bool noU = adapter->noIsolinesU(isolineRequest);
            const bool noV = adapter->noIsolinesV(isolineRequest);
            bool noIsolines = noU && noV;
            if (!noIsolines)
                noIsolines = (!isolineRequest.perDirection && isolineRequest.countU == 0) ||
                             (face.getDisplayFlags() & 0xC) != 0;
            wrFaceTess tess(adapter.get(), &points, nullptr, &nodes);
            // This runs even without isolines, because the face's edges still have to be noted in
            // the register that the whole body shares.
            traceFaceLoops(tess, *adapter, face, *pDraw, noIsolines, edges);
            if (!noIsolines)
            {
                bool sense = adapter->isParamReversed();
                tess.sampleLoops(sense, &isolineRequest, true);
                adjustSenseForSingleLoop(tess, sense);
                wrSeamContext seams(nullptr, nodes, *adapter, points);
                bool ok = true;
                // Stops at the first loop that fails; the face is then counted as skipped and
                // draws no isolines, as its loops could not be assembled from incomplete
                // crossings.
                for (std::uint32_t i = 0; i < tess.loops.length() && ok; ++i)
                    ok = seams.registerSeamCrossings(tess, i);
                if (ok)
                {
                    // With a reversed sense the crossings and the loop kinds are turned together,
                    // before the sides are sorted, so that both describe the same direction when
                    // the loops are assembled.
                    if (sense)
                    {
                        seams.reverseCrossings();
                        tess.swapLoopKinds();
                    }
                    seams.sortSides();
                    // The isoline path goes on with what the corners and walks made.
                    seams.addDomainCorners(tess);
                    // The corners were added after the first sort, so the sides are sorted again
                    // before the assembly walks them.
                    seams.sortSides();
                    seams.assembleSeamLoops(tess, false);
                    tess.removeDegenerateLoops();
                    // The first face gets marker 5, the second 9 and the third 13. It is set just
                    // before the drawing so that the isolines carry it.
                    pDraw->subEntityTraits().setSelectionMarker(4 * index + 1);
                    drawFaceIsolines(tess, *adapter, noU, noV, *pDraw);
                }
                else
                    ++skippedFaces;
            }
        }
        catch (const std::bad_alloc&)
        {
            // Must stay ahead of the WzError handler's skip-and-go-on behaviour; the transform
            // scope still pops its transform as the exception leaves.
            throw;
        }
        catch (const WzError& e)
        {
            ++skippedFaces;
            // Grouped, so that a host sorting warnings by group (the
            // converter's) hears it too.
            if (pServices) pServices->reportWarning(WzString(u"MODELER"), e.description());
        }
        // The pool is reused for the next face. The tessellation and the seam context, which work
        // on its nodes, were local to the try block and are gone by now, so the rewind must not
        // move up into it.
        nodes.rewind();
    }
}

// Walks the loops of a face and hands their edges to the adapter, which yields the parameter
// points that are appended to the tessellation. Without isolines the same calls are made with a
// null output and no loop is started or closed.
void wrDrawBrep::traceFaceLoops(wrFaceTess& tess, wrSurface& adapter, const WzBrFace& face, WzGiCommonDraw& draw,
                                bool noIsolines, wrEdgeRegister& edges)
{
    WzGiGeometry* pGeometry = draw.rawGeometry();
    // The draw's deviation is divided by this scale to get model units: a deviation of 0.1 under a
    // scale of 2 becomes 0.05. A scale that is zero, negative or not finite counts as 1.
    const double scale = pGeometry ? wrCurvePrimitives::modelToWorldScale(*pGeometry) : 1.0;
    const double div = scale > 0 && std::isfinite(scale) ? scale : 1.0;
    const bool usable = wrEdgeParams::checkFaceParamCurves(face, adapter.geSurface(), scratchParamCurve);
    // Minimum above maximum marks the hull as empty, which addEdgeHull and drawFaceIsolines both
    // test. It is reset before the early return below, so that a face never inherits the hull of
    // the one before.
    edgeHull[0] = edgeHull[1] = 1.0;
    edgeHull[2] = edgeHull[3] = 0.0;
    const bool hullBox = !noIsolines && isolineRequest.perDirection && adapter.geSurface().type() == kPlane;
    WzBrFaceLoopTraverser loops;
    if (loops.setFace(face) != kWzBrOk) return;
    for (; !loops.done(); loops.next())
    {
        WzBrLoop loop;
        loops.getLoop(loop);
        WzBrLoopEdgeTraverser walk;
        const std::int32_t status = walk.setLoop(loop);
        // A loop the edge traverser finds unsuitable is treated as a single vertex, and its
        // parameter points are asked from the adapter as one closed run.
        if (status == kWzBrUnsuitable)
        {
            WzBrLoopVertexTraverser vertices;
            if (vertices.setLoop(loop) != kWzBrOk || vertices.done()) continue;
            WzBrVertex vertex;
            vertices.getVertex(vertex);
            const WzGePoint3d point = vertex.getPoint();
            adapter.deviation = draw.deviation(3, point) / div;
            if (noIsolines)
            {
                adapter.vertexLoopParams(point, nullptr, &isolineRequest);
                continue;
            }
            tess.startLoop();
            WzArray<WzGePoint2d> uv;
            adapter.vertexLoopParams(point, &uv, &isolineRequest);
            tess.appendRun(uv, nullptr, false);
            tess.closeLoop();
            continue;
        }
        if (status != kWzBrOk) continue;
        double tolerance = 0.0;
        wrLoopTolerance::computeLoopTolerance(walk, &tolerance);
        adapter.loopTolerance = tolerance;
        // The tolerance pass was given this same traverser, so it is set on the loop again to
        // start the walk at the first edge.
        walk.setLoop(loop);
        if (!noIsolines) tess.startLoop();
        for (; !walk.done(); walk.next())
        {
            WzBrEdge edge;
            walk.getEdge(edge);
            const bool curveSense = edge.getOrientToCurve();
            const bool loopSense = walk.getCoedgeSense();
            const std::unique_ptr<WzGeCurve3d> pCurve(edge.getCurve());
            if (!pCurve) continue;
            const bool isNurbs = pCurve->type() == kNurbCurve3d;
            // Points at the shared scratch curve when the coedge has a usable parameter curve, and
            // stays null otherwise. The next edge overwrites that curve, so the pointer must not
            // be kept beyond this pass.
            const WzGeCurve2d* pParamCurve = nullptr;
            std::int32_t status2 = -1;
            if (usable &&
                wrEdgeParams::checkCoedgeParamCurve(walk, edge, pCurve.get(), adapter.geSurface(), scratchParamCurve,
                                                    &status2))
                pParamCurve = &scratchParamCurve;
            WzGePoint3d start, end;
            // An edge without end points is treated as closed: both ends become the curve's start
            // point, or the origin when the curve has none.
            if (!wrEdgeParams::getEdgeEndPoints(edge, &start, &end))
            {
                WzGePoint3d s;
                start = end = pCurve->hasStartPoint(s) ? s : WzGePoint3d();
            }
            adapter.deviation = draw.deviation(3, start) / div;
            // The adapter holds the same register through edgeCursor, so the edge is noted before
            // its parameter points are asked for.
            edges.noteEdge(edge, isNurbs);
            if (noIsolines)
            {
                adapter.edgeParamPoints(start, end, curveSense, loopSense, *pCurve, pParamCurve, nullptr);
                continue;
            }
            WzArray<WzGePoint2d> uv;
            adapter.edgeParamPoints(start, end, curveSense, loopSense, *pCurve, pParamCurve, &uv);
            tess.appendRun(uv, nullptr, isNurbs);
            if (hullBox) addEdgeHull(*pCurve, adapter);
        }
        if (!noIsolines) tess.closeLoop();
    }
}

// Hatches the assembled loops in parameter space: lines of constant u and of constant v are
// clipped to the loops, and the strokes that remain are drawn by the adapter on the surface. The u
// and v passes differ only in the coordinate they hold fixed.
void wrDrawBrep::drawFaceIsolines(wrFaceTess& tess, wrSurface& adapter, bool noU, bool noV, WzGiCommonDraw& draw)
{
    WzArray<WzGeHatchSegment2d> segments;
    WzArray<std::int32_t> loopNumbers, flags;
    loopsToSegments(tess, segments, loopNumbers);
    // One flag per loop of the tessellation. loopsToSegments numbers at most that many loops, from
    // 0 without gaps, so a loop number always has its flag.
    flags.setLogicalLength(tess.loops.length());
    for (std::uint32_t i = 0; i < flags.length(); ++i) flags[i] = 1;
    if (segments.isEmpty()) return;
    wrParamGrid grid;
    // Per direction the analytic kinds split the face's box, whose sides are
    // its edges; a spline's grid keeps its own lines.
    const WzGeEntityKind kind = adapter.geSurface().type();
    bool boxed = false;
    const bool sidesAreEdges = isolineRequest.perDirection &&
                               (kind == kCylinder || kind == kCone || kind == kSphere || kind == kTorus ||
                                kind == kEllipCone || kind == kEllipCylinder);
    wrParamBox box{0.0, 0.0, 0.0, 0.0};
    // The first call has no box; when it returns true, the grid depends on the face's extent and
    // is computed a second time with the box.
    if (adapter.isolineGrid(nullptr, grid, isolineRequest))
    {
        const wrLoopBox b = tess.parameterBox();
        box = wrParamBox{b.umin, b.vmin, b.umax, b.vmax};
        boxed = true;
        if (edgeHull[0] <= edgeHull[2] && edgeHull[1] <= edgeHull[3])
            box = wrParamBox{std::min(box.umin, edgeHull[0]), std::min(box.vmin, edgeHull[1]),
                             std::max(box.umax, edgeHull[2]), std::max(box.vmax, edgeHull[3])};
        adapter.isolineGrid(&box, grid, isolineRequest);
    }
    const WzGeTolerance tol(1e-15, 1e-15);
    WzArray<WzGeHatchSegment2d> strokes;
    // A face across its surface's seam is cut there into pieces at both ends
    // of the turn, so its box spans the whole turn: its lines split its own
    // arc instead, which starts past the widest gap between the pieces, and
    // the seam inside it is no side.
    WzArray<double> seamLinesU, seamLinesV;
    // The lines are listed one by one when the face lies across the seam, since wrapping them back
    // into the turn breaks their equal spacing. The cheaper conditions come first, so the list
    // stays empty for the other faces.
    const bool acrossU = boxed && sidesAreEdges && adapter.geSurface().isClosedInU() &&
                         seamCrossingLines(segments, adapter, box, true, seamLinesU);
    const bool acrossV = boxed && sidesAreEdges && adapter.geSurface().isClosedInV() &&
                         seamCrossingLines(segments, adapter, box, false, seamLinesV);
    if (!noU)
    {
        WzGeEqualStepHatchStrokes equal(grid.u, grid.du);
        WzGeNonEqualStepHatchStrokes listed(0.0, seamLinesU);
        WzGeHatchStrokes& lines = acrossU ? static_cast<WzGeHatchStrokes&>(listed) : equal;
        computeHatchStrokesX(segments, loopNumbers, flags, lines, 0, WzGeHatchOutput::kStrokes, strokes, tol);
        dropStrokesOutsideEnvelope(strokes, adapter);
        // For a face across the seam the box ends at the seam, not at an edge of the face, so no
        // stroke is dropped there.
        if (boxed && sidesAreEdges && !acrossU) dropStrokesOnSides(strokes, box.umin, box.umax, true);
        for (const WzGeHatchSegment2d& s : strokes) adapter.drawIsolineAtU(s.start.x, s.start.y, s.end.y, draw);
    }
    if (!noV)
    {
        WzGeEqualStepHatchStrokes equal(grid.v, grid.dv);
        WzGeNonEqualStepHatchStrokes listed(0.0, seamLinesV);
        WzGeHatchStrokes& lines = acrossV ? static_cast<WzGeHatchStrokes&>(listed) : equal;
        computeHatchStrokesY(segments, loopNumbers, flags, lines, 0, WzGeHatchOutput::kStrokes, strokes, tol);
        dropStrokesOutsideEnvelope(strokes, adapter);
        if (boxed && sidesAreEdges && !acrossV) dropStrokesOnSides(strokes, box.vmin, box.vmax, false);
        for (const WzGeHatchSegment2d& s : strokes) adapter.drawIsolineAtV(s.start.y, s.start.x, s.end.x, draw);
    }
}

// Finds the arc a face covers across the seam and lists its lines. With a box from 0 to 6.283 and
// pieces 0 to 1 and 5.283 to 6.283, the gap is 4.283 wide, the arc starts at 5.283 and spans 2. A
// step of 0.5 gives 5.783, 6.283 and 6.783, which become 0.5, 5.783 and a value just below 6.283.
bool wrDrawBrep::seamCrossingLines(const WzArray<WzGeHatchSegment2d>& segments, wrSurface& adapter,
                                   const wrParamBox& box, bool alongU, WzArray<double>& lines)
{
    constexpr double kTurn = 2.0 * 3.14159265358979323846;
    const double lo = alongU ? box.umin : box.vmin, hi = alongU ? box.umax : box.vmax;
    const double tol = 1e-9 * (std::fabs(lo) + kTurn);
    // Only a box of one full turn can be a face cut at the seam. The negated comparison also turns
    // away a NaN bound.
    if (!(std::fabs(hi - lo - kTurn) <= tol)) return false;
    // The loops' cover of the turn: the face's own, as a region's extent
    // along a direction is its boundary's.
    std::vector<std::pair<double, double>> cover;
    cover.reserve(segments.length());
    for (const WzGeHatchSegment2d& s : segments)
    {
        const double a = alongU ? s.start.x : s.start.y, b = alongU ? s.end.x : s.end.y;
        if (!std::isfinite(a) || !std::isfinite(b)) return false;
        cover.emplace_back(std::min(a, b), std::max(a, b));
    }
    std::sort(cover.begin(), cover.end());
    // Sweeps the sorted intervals for the widest stretch that none of them covers. reach is the
    // furthest end so far and takes the maximum, because a short interval may lie inside an
    // earlier, longer one.
    double gapFrom = 0.0, gap = 0.0, reach = lo;
    for (const auto& c : cover)
    {
        if (c.first - reach > gap)
        {
            gap = c.first - reach;
            gapFrom = reach;
        }
        reach = std::max(reach, c.second);
    }
    // Without a real gap the face goes all the way round, and the caller keeps the ordinary
    // equal-step lines.
    if (!(gap > tol)) return false;
    // The grid of the arc as a box of its own, its lines taken back into the turn.
    const double from = gapFrom + gap, span = kTurn - gap;
    // The arc may run past the upper end of the turn. From the grid computed for it only the step
    // is used, as the lines are counted from the arc's own start.
    wrParamBox arc = box;
    (alongU ? arc.umin : arc.vmin) = from;
    (alongU ? arc.umax : arc.vmax) = from + span;
    wrParamGrid grid;
    adapter.isolineGrid(&arc, grid, isolineRequest);
    const double step = alongU ? grid.du : grid.dv;
    std::vector<double> at;
    // Without a usable step the list is handed back empty, and the result is still true.
    if (step > 0.0 && std::isfinite(step))
    {
        const int steps = int(std::lround(span / step));
        // Steps 0 and the last one are skipped because they are the arc's own ends, so a span of
        // four steps gives three lines.
        for (int k = 1; k < steps && k <= wrIsolineRequest::kMaxCount + 1; ++k)
        {
            // A line on the seam would run along both pieces' cut sides: it
            // is taken a hair inside the turn.
            double p = from + k * step;
            // One turn is enough, since the arc is no longer than a turn and starts inside it.
            if (p > hi) p -= kTurn;
            at.push_back(std::min(std::max(p, lo + tol), hi - tol));
        }
        // Wrapped values come after larger ones, so the list has to be put back into ascending
        // order.
        std::sort(at.begin(), at.end());
    }
    lines.setLogicalLength(0);
    for (const double p : at) lines.append(p);
    return true;
}

// Removes the strokes that would be drawn over the face's own edges. The tolerance grows with the
// box: 1.01e-7 for a width of 100.
void wrDrawBrep::dropStrokesOnSides(WzArray<WzGeHatchSegment2d>& strokes, double lo, double hi, bool constU)
{
    const double t = 1e-9 * (std::fabs(hi - lo) + 1.0);
    for (std::uint32_t k = 0; k < strokes.length();)
    {
        const double at = constU ? strokes[k].start.x : strokes[k].start.y;
        // After a removal the next stroke has moved into position k, so k advances only when the
        // stroke is kept.
        if (std::fabs(at - lo) <= t || std::fabs(at - hi) <= t) strokes.removeAt(k);
        else ++k;
    }
}

// Widens the hull by points that enclose the curve: the corners of a whole ellipse's rectangle, or
// a spline's control points. Other curves add nothing. The hull can be larger than the curve: a
// unit circle whose axes are turned by 45 degrees against u and v reaches 1.414.
void wrDrawBrep::addEdgeHull(const WzGeCurve3d& curve, wrSurface& adapter)
{
    WzArray<WzGePoint3d> hull;
    if (curve.type() == kEllipArc3d)
    {
        const auto& arc = static_cast<const WzGeEllipArc3d&>(curve);
        // Only a whole ellipse: the rectangle of a short arc would reach far past it.
        if (!(std::fabs(arc.endAng() - arc.startAng()) >= 2.0 * 3.14159265358979323846 - 1e-9)) return;
        const WzGeVector3d a = arc.majorAxis() * arc.majorRadius(), b = arc.minorAxis() * arc.minorRadius();
        const WzGePoint3d c = arc.center();
        hull.append(c + a + b);
        hull.append(c + a - b);
        hull.append(c - a + b);
        hull.append(c - a - b);
    }
    else if (curve.type() == kNurbCurve3d)
    {
        const auto& spline = static_cast<const WzGeNurbCurve3d&>(curve);
        const int n = spline.numControlPoints();
        if (n <= 0 || n > 100000) return;
        for (int i = 0; i < n; ++i) hull.append(spline.controlPointAt(i));
    }
    for (const WzGePoint3d& p : hull)
    {
        const WzGePoint2d uv = adapter.paramOfPoint(p, 0.0);
        if (!std::isfinite(uv.x) || !std::isfinite(uv.y) || isNoParam(uv)) continue;
        // The first usable point replaces the empty mark; taking minimum and maximum against the
        // starting 1 and 0 would pull those values into the hull.
        if (edgeHull[0] > edgeHull[2])
        {
            edgeHull[0] = edgeHull[2] = uv.x;
            edgeHull[1] = edgeHull[3] = uv.y;
            continue;
        }
        edgeHull[0] = std::min(edgeHull[0], uv.x);
        edgeHull[1] = std::min(edgeHull[1], uv.y);
        edgeHull[2] = std::max(edgeHull[2], uv.x);
        edgeHull[3] = std::max(edgeHull[3], uv.y);
    }
}

// Turns the loops into closed chains of segments and joins runs of constant u or v. The points
// (0,0), (1,0), (2,0), (2,1) give the segments (0,0)-(2,0), (2,0)-(2,1) and (2,1)-(0,0).
void wrDrawBrep::loopsToSegments(const wrFaceTess& tess, WzArray<WzGeHatchSegment2d>& segments,
                                 WzArray<std::int32_t>& loopNumbers)
{
    const WzGeTolerance tol(1e-8, 1e-8);
    std::int32_t number = 0;
    for (const stLoop& loop : tess.loops)
    {
        // Closing nodes that repeat the first one are cut off, as the last segment is added
        // separately and would otherwise have no length.
        std::uint32_t n = loop.nodes.length();
        while (n > 0 && loop.nodes[n - 1]->point().isEqualTo(loop.nodes[0]->point(), tol)) --n;
        // A loop of fewer than three points encloses nothing. It also takes no number, which keeps
        // the numbers consecutive.
        if (n < 3) continue;
        WzGePoint2d g = loop.nodes[0]->point();
        WzGePoint2d h = loop.nodes[1]->point();
        segments.append({g, h});
        loopNumbers.append(number);
        for (std::uint32_t k = 2; k < n; ++k)
        {
            const WzGePoint2d p = loop.nodes[k]->point();
            // g is the start of the last segment and h its end. If p stays on the same line, that
            // segment is stretched to p; if not, a new one starts at h.
            const bool sameU = std::fabs(g.x - h.x) <= 1e-8 && std::fabs(p.x - h.x) <= 1e-8;
            const bool sameV = std::fabs(g.y - h.y) <= 1e-8 && std::fabs(p.y - h.y) <= 1e-8;
            if (sameU || sameV) segments[segments.length() - 1] = {g, p};
            else
            {
                g = h;
                segments.append({g, p});
                loopNumbers.append(number);
            }
            h = p;
        }
        segments.append({h, loop.nodes[0]->point()});
        loopNumbers.append(number);
        ++number;
    }
}

// Keeps a stroke when both its ends lie in the surface's envelope, with 0.01 of slack in parameter
// units: for an upper bound of 10 an end at 10.005 stays and one at 10.02 goes. An unbounded side
// excludes nothing.
void wrDrawBrep::dropStrokesOutsideEnvelope(WzArray<WzGeHatchSegment2d>& strokes, const wrSurface& adapter)
{
    WzGeInterval iu(1e-12), iv(1e-12);
    adapter.geSurface().getEnvelope(iu, iv);
    const auto inside = [](const WzGeInterval& i, double x) {
        return (!i.isBoundedBelow() || x >= i.lowerBound() - 0.01) && (!i.isBoundedAbove() || x <= i.upperBound() + 0.01);
    };
    for (std::uint32_t k = 0; k < strokes.length();)
    {
        const WzGeHatchSegment2d& s = strokes[k];
        if (inside(iu, s.start.x) && inside(iu, s.end.x) && inside(iv, s.start.y) && inside(iv, s.end.y)) ++k;
        else strokes.removeAt(k);
    }
}

// On cylinders and cones, elliptic ones included, a single loop decides the sense by its own
// direction. Other surfaces, or a face with several loops, keep the sense they came with.
void wrDrawBrep::adjustSenseForSingleLoop(const wrFaceTess& tess, bool& sense)
{
    if (tess.loops.length() != 1 || !tess.surface) return;
    const WzGeSurface& s = tess.surface->geSurface();
    WzGeEntityKind kind = s.type();
    // A bounded surface is judged by the surface it wraps. The base is handed out through a raw
    // pointer, which the unique_ptr takes over and deletes.
    if (kind == kExternalBoundedSurface)
    {
        WzGeSurface* pBase = nullptr;
        static_cast<const WzGeExternalBoundedSurface&>(s).getBaseSurface(pBase);
        const std::unique_ptr<WzGeSurface> base(pBase);
        if (base) kind = base->type();
    }
    if (kind == kCylinder || kind == kCone || kind == kEllipCone || kind == kEllipCylinder)
        sense = (tess.loops[0].kind & stLoop::kCounterClockwise) != 0;
}
