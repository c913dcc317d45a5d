#pragma once
// The boundary loops of one face as chains of parameter nodes, in the order
// the loops run, with the pools and points the face steps share. Loops are
// assembled from runs of parameter points, one run per edge: from the
// body's edge wires in the shaded path, from the adapter's traces in the
// isoline path.

#include <atomic>
#include <cstdint>

#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "modeler/brep_render/tess/graph/stLoopImpl.h"
#include "runtime/objects/WzArray.h"

class WzBrFace;
class stEdge;
class stEdgePool;
class stNode;
class stNodePool;
class wrEdgeWires;
class wrSurface;
struct wrIsolineRequest;

// umin, vmin, umax, vmax.
struct wrLoopBox
{
    double umin, vmin, umax, vmax;
};

class wrFaceTess
{
public:
    // Face uses whose point count differs from their wire's, skipped.
    static std::atomic<std::uint64_t> mismatchedUses;

    wrFaceTess(wrSurface* pSurface, WzArray<WzGePoint3d>* pPoints, stEdgePool* pEdgePool, stNodePool* pNodePool);

    // Every loop of the face from the body's wires; false when a loop of the
    // face cannot be read back (the face is then skipped).
    bool buildLoopsFromWires(const WzBrFace& face, const wrEdgeWires& wires);

    stLoop& appendLoop();
    void startLoop();
    void appendRun(const WzArray<WzGePoint2d>& points, const std::uint32_t* pIndices, bool nurbs);
    void closeLoop();
    // Every loop closed by identity; an empty loop throws WzError_InvalidIndex.
    void closeAllLoops();
    void swapLoopKinds();
    // Removes the loops without area; true when none is left.
    bool removeDegenerateLoops();

    wrLoopBox parameterBox();
    void resetParameterBox() noexcept;
    double degenerateAreaTolerance();
    // Two different points on one degenerate side (one 3D point).
    bool poleJoined(const WzGePoint2d& a, const WzGePoint2d& b, double t) const;
    bool lastLoopPoleJoined(std::uint32_t i, std::uint32_t j, double t) const;
    std::uint32_t loopNodeCount() const noexcept;
    stLoop& loopAt(std::uint32_t i);
    stNode** firstSlot(stLoop& loop);
    stEdge* boundaryEdgeAt(std::uint32_t n) const;
    bool hasCounterClockwiseLoop() const noexcept;

    // The repair steps of closed and degenerate surfaces on every loop, in
    // their fixed order; loops left with too few nodes are removed.
    void sampleLoops(bool sense, const wrIsolineRequest* pRequest, bool seamDetours);
    // An edge between every two consecutive nodes of every loop.
    void connectLoopEdges();
    // Joins consecutive nodes of a loop that are one point.
    void mergeCoincidentNodes();

    WzArray<stLoop> loops;
    stEdgePool* edgePool;
    stNodePool* nodePool;
    WzArray<WzGePoint3d>* points;
    wrSurface* surface;
    wrLoopBox paramBox;
    bool firstRunNurbs = false;
    bool lastRunNurbs = false;
    std::int32_t loopEnd = -1;
};

bool hasNoMarkedOrClockwiseLoop(const WzArray<stLoop>& loops) noexcept;
void clearLoops(WzArray<stLoop>& loops);
// An empty loop leaves the box untouched.
void loopParamBox(wrLoopBox& box, const stLoop& loop);
// No loops: untouched; loops but no points: all zero.
void faceParamBox(wrLoopBox& box, const WzArray<stLoop>& loops);
// Marks the outer side of every boundary edge as walked, after the grid
// triangulation has joined the loops to the interior.
void markBoundarySides(WzArray<stLoop>& loops);
