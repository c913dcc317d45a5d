// Sampling every edge of a drawn body once into wires of shared pool points.

#include "modeler/brep_render/tess/edges/wrEdgeWiresImpl.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "geometry/base/WzGeInterval.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "modeler/brep/WzBrBrep.h"
#include "modeler/brep/WzBrBrepFaceTraverser.h"
#include "modeler/brep/WzBrEdgeLoopTraverser.h"
#include "modeler/brep/WzBrFace.h"
#include "modeler/brep/WzBrFaceLoopTraverser.h"
#include "modeler/brep/WzBrLoopEdgeTraverser.h"
#include "modeler/brep/WzBrLoopVertexTraverser.h"
#include "modeler/brep/WzBrStatus.h"
#include "modeler/brep/WzBrVertex.h"
#include "modeler/brep_render/tess/edges/wrEdgeParamsImpl.h"
#include "modeler/brep_render/tess/edges/wrFaceTableImpl.h"
#include "modeler/brep_render/tess/edges/wrLoopToleranceImpl.h"
#include "modeler/brep_render/tess/edges/wrWirePointsImpl.h"
#include "modeler/brep_render/wrRenderSettings.h"

const wrWireFaceUse* wrEdgeWire::findUse(const WzIBrCoedge* pCoedge) const noexcept
{
    for (const wrWireFaceUse& use : faceUses)
        if (use.coedge == pCoedge) return &use;
    return nullptr;
}

// The pool belongs to the caller and must outlive this object, which keeps only its address.
wrEdgeWires::wrEdgeWires(WzArray<WzGePoint3d>& pointPool) : m_pPool(&pointPool) {}

const wrEdgeWire* wrEdgeWires::findWire(const WzBrEdge& edge) const
{
    // An edge without a usable curve still has a wire, one with no points, so a non-null result
    // says nothing about the point count.
    const auto it = wires.find(edge.implementation());
    return it == wires.end() ? nullptr : &it->second;
}

const wrVertexLoopWire* wrEdgeWires::findVertexLoop(const WzBrLoop& loop) const
{
    for (const wrVertexLoopWire& v : vertexLoops)
        if (v.loop.isEqualTo(loop)) return &v;
    return nullptr;
}

// Walks the loops of each face. Loops with edges go to wireLoop and single-vertex loops to
// addVertexLoop; a face or loop that can't be opened is passed over. False comes only from
// wireLoop, when mapWirePoints fails, and leaves the wires built so far in place. A body that
// can't be traversed returns true and adds no wires.
bool wrEdgeWires::buildWires(const WzBrBrep& brep, wrFaceTable& table, const wrRenderSettings& settings,
                             const wrIsolineRequest* pRequest)
{
    // wireLoop, sampleEdgeCurve and addVertexLoop read the table through this pointer, so it has
    // to be set before the first loop is visited.
    faceTable = &table;
    WzBrBrepFaceTraverser faces;
    if (faces.setBrep(brep) != kWzBrOk) return true;
    for (; !faces.done(); faces.next())
    {
        WzBrFace face;
        faces.getFace(face);
        WzBrFaceLoopTraverser loops;
        if (loops.setFace(face) != kWzBrOk) continue;
        for (; !loops.done(); loops.next())
        {
            WzBrLoop loop;
            loops.getLoop(loop);
            WzBrLoopEdgeTraverser loopEdge;
            const std::int32_t status = loopEdge.setLoop(loop);
            if (status == kWzBrUnsuitable)
            {
                addVertexLoop(loop, pRequest);
                continue;
            }
            if (status != kWzBrOk) continue;
            if (!wireLoop(loopEdge, settings, pRequest)) return false;
        }
    }
    return true;
}

namespace
{
// The step limits of the face of the edge-loop walk's loop, or null.
wrFaceInfo* wireFaceOf(wrFaceTable& table, const WzBrEdgeLoopTraverser& around, WzBrFace& face)
{
    WzBrLoop loop;
    around.getLoop(loop);
    loop.getFace(face);
    return table.findFaceInfo(face);
}
} // namespace

// Wires an edge the first time a loop meets it, then goes round the edge and records a use for
// each coedge whose face is in the table, so that a later loop finds the work done. The curve is
// sampled once before that walk, and each use maps the same pool points to its own face.
bool wrEdgeWires::wireLoop(WzBrLoopEdgeTraverser& loopEdge, const wrRenderSettings& settings,
                           const wrIsolineRequest* pRequest)
{
    // The tolerance goes with currentFace: stepping to another face round the edge computes it
    // again from that side's loop.
    double tolerance = 0.0;
    wrLoopTolerance::computeLoopTolerance(loopEdge, &tolerance);
    WzBrFace currentFace;
    {
        WzBrLoop loop;
        loopEdge.getLoop(loop);
        loop.getFace(currentFace);
    }
    loopEdge.restart();
    for (; !loopEdge.done(); loopEdge.next())
    {
        WzBrEdge edge;
        loopEdge.getEdge(edge);
        // Also catches an edge that one loop runs along twice, such as the seam of a cylinder; its
        // two coedges become two uses of one wire.
        if (wires.count(edge.implementation()) != 0) continue;
        wrEdgeWire wire;
        const std::unique_ptr<WzGeCurve3d> pCurve(edge.getCurve());
        double t0 = 0, t1 = 0;
        if (pCurve && wrEdgeParams::edgeParamRange(edge, *pCurve, t0, t1))
        {
            wire.isNurbs = pCurve->type() == kNurbCurve3d;
            double period = 0;
            if (wrEdgeParams::curvePeriod(*pCurve, &period)) wire.period = period;
            sampleEdgeCurve(edge, *pCurve, wire, t0, t1, settings, pRequest);
            WzBrEdgeLoopTraverser around;
            if (!wire.params.empty() && around.setFromLoopEdge(loopEdge) == kWzBrOk)
            {
                for (; !around.done() && wire.pointCount() > 0; around.next())
                {
                    WzBrFace face;
                    wrFaceInfo* pInfo = wireFaceOf(*faceTable, around, face);
                    if (!pInfo) continue;
                    WzBrLoopEdgeTraverser side;
                    if (side.setFromEdgeLoop(around) != kWzBrOk) continue;
                    if (!face.isEqualTo(currentFace))
                    {
                        wrLoopTolerance::computeLoopTolerance(side, &tolerance);
                        currentFace = face;
                        side.restart();
                    }
                    wrWireFaceUse use;
                    use.faceInfo = pInfo;
                    if (pInfo->paramCurvesUsable && side.getParameterCurve(scratchParamCurve) == kWzBrOk &&
                        wrEdgeParams::checkParamCurve(edge, pCurve.get(), scratchParamCurve,
                                                      pInfo->surface->geSurface()))
                    {
                        // checkParamCurve may have reversed the scratch curve, so the copy is
                        // taken after the check and keeps that direction; the next coedge
                        // overwrites the scratch curve.
                        use.paramCurve = std::make_unique<WzGeNurbCurve2d>(scratchParamCurve);
                        // If the wire runs from 7 to 8 and the parameter curve covers 0 to 6.283
                        // with that period, the start belongs at 0.717 and the offset is 6.283.
                        use.paramOffset = wrEdgeParams::paramShift(*use.paramCurve, wire.period,
                                                                   wire.params.front(), wire.params.back());
                    }
                    use.coedge = side.currentCoedge();
                    side.getLoop(use.loop);
                    use.uvPoints.assign(wire.pointCount(),
                                        WzGePoint2d(std::numeric_limits<double>::infinity(),
                                                    std::numeric_limits<double>::infinity()));
                    // The use goes into the wire before mapping, because mapWirePoints is given
                    // its index in faceUses.
                    wire.faceUses.push_back(std::move(use));
                    if (!wrWirePoints::mapWirePoints(wire, wire.faceUses.size() - 1, *pCurve, t0, tolerance,
                                                     pool(), pRequest))
                        return false;
                }
            }
        }
        // Stored even without points, so later loops skip the edge instead of trying its curve
        // again.
        wire.edge = edge;
        wires.emplace(edge.implementation(), std::move(wire));
    }
    return true;
}

// Chooses curve parameters from t0 to t1 and appends a pool point for each. A line takes its two
// ends, a NURBS curve its knots with extra points between them, and other curves even steps. Edges
// without step limits use the curve's own sampling instead when the settings give no sample count.
void wrEdgeWires::sampleEdgeCurve(const WzBrEdge& edge, const WzGeCurve3d& curve, wrEdgeWire& wire, double t0,
                                  double t1, const wrRenderSettings& settings, const wrIsolineRequest* pRequest)
{
    WzArray<WzGePoint3d>& points = pool();
    const auto appendAt = [&](double t) {
        wire.params.push_back(t);
        wire.pointIndices.push_back(points.append(curve.evalPoint(t)));
    };
    if (curve.type() == kLineSeg3d)
    {
        appendAt(t0);
        appendAt(t1);
        return;
    }
    // Edges whose faces set no step limits take the settings' count.
    bool unlimited = true;
    WzBrEdgeLoopTraverser around;
    if (around.setEdge(edge) == kWzBrOk)
    {
        for (; !around.done() && unlimited; around.next())
        {
            WzBrFace face;
            wrFaceInfo* pInfo = wireFaceOf(*faceTable, around, face);
            if (!pInfo) continue;
            // One face with a step limit in u or v is enough to keep the count at 6.
            if (std::fabs(pInfo->surface->maxStepU(false, pRequest)) > 1e-10 ||
                std::fabs(pInfo->surface->maxStepV(false, pRequest)) > 1e-10)
                unlimited = false;
        }
    }
    std::int32_t c = 6;
    if (unlimited)
    {
        if (settings.edgeSampleCount <= 0)
        {
            WzArray<WzGePoint3d> samples;
            WzArray<double> params;
            curve.getSamplePoints(t0, t1, 0.0, samples, &params);
            const bool arc = curve.type() == kCircArc3d || curve.type() == kEllipArc3d;
            // Two samples would flatten an arc to its chord; for a range of 0 to 3 the middle one
            // is added at 1.5.
            if (arc && samples.length() == 2)
            {
                appendAt(t0);
                appendAt((t0 + t1) / 2);
                appendAt(t1);
                return;
            }
            for (std::uint32_t k = 0; k < samples.length() && k < params.length(); ++k)
            {
                wire.params.push_back(params[k]);
                wire.pointIndices.push_back(points.append(samples[k]));
            }
            return;
        }
        c = std::min(std::max(settings.edgeSampleCount, std::int32_t(6)), kMaxCountedSamples);
    }
    std::vector<double> ts;
    if (curve.type() == kNurbCurve3d)
    {
        const WzGeKnotVector& knots = static_cast<const WzGeNurbCurve3d&>(curve).knots();
        ts.push_back(t0);
        const int nk = knots.length();
        if (nk > 0)
        {
            const double first = knots[0], last = knots[nk - 1];
            const double span = last - first;
            for (int pass = 0; pass < 2; ++pass)
            {
                // A periodic curve whose range runs past its last knot takes the
                // knots one range further as well.
                if (pass == 1 && !(t1 > last && span > 1e-10)) break;
                const double shift = pass == 0 ? 0.0 : span;
                for (int k = 0; k < nk && ts.size() < std::size_t(kMaxCountedSamples); ++k)
                {
                    const double v = knots[k] + shift;
                    // Comparing with the last value drops repeated knots and keeps ts strictly
                    // increasing. Knots 0, 0, 1, 2, 2 with a range of 0.5 to 2.5 give 0.5, 1, 2,
                    // 2.5: the second pass adds nothing, since 0 + 2 is already there and 1 + 2
                    // lies past the end.
                    if (v > t0 && v < t1 && v > ts.back()) ts.push_back(v);
                }
            }
        }
        ts.push_back(t1);
        const std::int32_t m = std::int32_t(ts.size());
        if (m < c && m > 1)
        {
            // The points still wanted are spread over the m - 1 gaps and rounded, so the total may
            // miss c. With c = 6, two values get 4 more and make 6, three get 2 per gap and make
            // 7, and five get none and stay 5.
            const std::int32_t extra = std::int32_t(std::floor(double(c - m) / double(m - 1) + 0.5));
            std::vector<double> filled;
            for (std::int32_t k = 0; k + 1 < m; ++k)
            {
                filled.push_back(ts[std::size_t(k)]);
                const double a = ts[std::size_t(k)], b = ts[std::size_t(k) + 1];
                for (std::int32_t j = 1; j <= extra; ++j) filled.push_back(a + (b - a) * j / (extra + 1));
            }
            filled.push_back(ts.back());
            ts.swap(filled);
        }
    }
    else
    {
        // For 0 to 10 with c = 6 the step is 2, and the loop gives 0, 2, 4, 6 and 8 before t1 is
        // added. A range of zero length leaves only the point at t1.
        const double s = (t1 - t0) / (c - 1);
        // Indexed samples: repeated addition stops moving at large parameters.
        for (std::int32_t k = 0; k < c - 1; ++k)
        {
            const double t = t0 + s * k;
            if (!(t < t1 - s / 2)) break;
            ts.push_back(t);
        }
        ts.push_back(t1);
    }
    for (double t : ts) appendAt(t);
}

void wrEdgeWires::addVertexLoop(const WzBrLoop& loop, const wrIsolineRequest* pRequest)
{
    WzBrFace face;
    loop.getFace(face);
    wrFaceInfo* pInfo = faceTable->findFaceInfo(face);
    // A face without a table entry gets no record, so findVertexLoop returns null for its loop.
    if (!pInfo) return;
    wrVertexLoopWire record;
    record.loop = loop;
    wrVertexLoopUse use;
    use.faceInfo = pInfo;
    use.loop = loop;
    WzBrLoopVertexTraverser vertices;
    if (vertices.setLoop(loop) == kWzBrOk && !vertices.done())
    {
        WzBrVertex vertex;
        vertices.getVertex(vertex);
        const WzGePoint3d point = vertex.getPoint();
        WzArray<WzGePoint2d> uvs;
        pInfo->surface->vertexLoopParams(point, &uvs, pRequest);
        if (!uvs.isEmpty())
        {
            // If the adapter gives three (u, v) points, this one pool index is stored three times,
            // which keeps pointIndices[k] and uvPoints[k] paired.
            const std::uint32_t index = pool().append(point);
            for (std::uint32_t k = 0; k < uvs.length(); ++k)
            {
                use.uvPoints.push_back(uvs[k]);
                record.pointIndices.push_back(index);
            }
        }
    }
    // A loop for which no (u, v) point was found is recorded all the same, with empty lists.
    record.uses.push_back(std::move(use));
    vertexLoops.push_back(std::move(record));
}
