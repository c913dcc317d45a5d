#pragma once
// Every edge of one drawn body sampled once into a wire whose points live in
// the body's point pool, with the (u,v) of every point on every face that
// uses the edge; loops of one vertex get vertex-loop wires. Filled once per
// body by buildWires and only read afterwards.

#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

#include "geometry/base/WzGePoint3d.h"
#include "geometry/nurbs/WzGeNurbCurve2d.h"
#include "modeler/brep_render/tess/edges/wrEdgeWireImpl.h"
#include "runtime/objects/WzArray.h"

class WzBrBrep;
class WzBrFace;
class WzBrLoop;
class WzBrLoopEdgeTraverser;
class WzGeCurve3d;
class WzIBrEntity;
class wrFaceTable;
struct wrIsolineRequest;
struct wrRenderSettings;

class wrEdgeWires
{
public:
    // Counted samples of one curve are capped here; a wire beyond the pass's
    // point limit fails anyway.
    static constexpr std::int32_t kMaxCountedSamples = 50000;

    explicit wrEdgeWires(WzArray<WzGePoint3d>& pointPool);
    wrEdgeWires(const wrEdgeWires&) = delete;
    wrEdgeWires& operator=(const wrEdgeWires&) = delete;

    // False when the wiring of a loop fails; the store is then only destroyed.
    bool buildWires(const WzBrBrep& brep, wrFaceTable& faceTable, const wrRenderSettings& settings,
                    const wrIsolineRequest* pRequest);
    const wrEdgeWire* findWire(const WzBrEdge& edge) const;
    // The vertex-loop wire of the loop, or null.
    const wrVertexLoopWire* findVertexLoop(const WzBrLoop& loop) const;

    // Appends the curve's samples between t0 and t1 to the wire and the pool.
    void sampleEdgeCurve(const WzBrEdge& edge, const WzGeCurve3d& curve, wrEdgeWire& wire, double t0, double t1,
                         const wrRenderSettings& settings, const wrIsolineRequest* pRequest);

    WzArray<WzGePoint3d>& pool() noexcept { return *m_pPool; }

    std::map<const WzIBrEntity*, wrEdgeWire> wires;
    WzGeNurbCurve2d scratchParamCurve;
    std::vector<wrVertexLoopWire> vertexLoops;
    wrFaceTable* faceTable = nullptr;

private:
    bool wireLoop(WzBrLoopEdgeTraverser& loopEdge, const wrRenderSettings& settings,
                  const wrIsolineRequest* pRequest);
    void addVertexLoop(const WzBrLoop& loop, const wrIsolineRequest* pRequest);

    WzArray<WzGePoint3d>* m_pPool;
};
