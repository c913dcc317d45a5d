#pragma once
// The wire of one edge of a drawn body: its sample points (indices into the
// body's point pool, in curve parameter order, with their curve parameters)
// and, for every loop that uses the edge, the (u,v) of each point on that
// loop's face. Both faces of an edge take their boundary from the same pool
// points, so their meshes meet without cracks.
//
// Entry k of pointIndices, params and every use's uvPoints describes wire
// point k; (+inf, +inf) in uvPoints is a point not mapped yet.

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/base/WzGePoint2d.h"
#include "geometry/nurbs/WzGeNurbCurve2d.h"
#include "modeler/brep/WzBrEdge.h"
#include "modeler/brep/WzBrLoop.h"

class WzIBrCoedge;
struct wrFaceInfo;

// One side of an edge: the coedge of one loop.
struct wrWireFaceUse
{
    wrFaceInfo* faceInfo = nullptr;
    std::vector<WzGePoint2d> uvPoints;
    // The coedge's parameter curve when it can be used, and the amount a wire
    // parameter is moved by before it is used on it.
    std::unique_ptr<WzGeNurbCurve2d> paramCurve;
    double paramOffset = 0.0;
    // Which coedge this is: traverser copies share their walk, so the use
    // keeps the coedge itself and its loop.
    const WzIBrCoedge* coedge = nullptr;
    WzBrLoop loop;
};

struct wrEdgeWire
{
    // The edge curve's period, 0 when it has none.
    double period = 0.0;
    std::vector<std::uint32_t> pointIndices;
    std::vector<double> params;
    bool isNurbs = false;
    WzBrEdge edge;
    // First the coedge of the loop the edge was met in, then the others
    // around the edge.
    std::vector<wrWireFaceUse> faceUses;

    std::size_t pointCount() const noexcept { return pointIndices.size(); }
    // The use of the given coedge, or null.
    const wrWireFaceUse* findUse(const WzIBrCoedge* pCoedge) const noexcept;
};

// A loop made of one vertex (a cone's apex, a sphere's pole): one pool point,
// used once per (u,v) point the face's adapter gives for it.
struct wrVertexLoopUse
{
    wrFaceInfo* faceInfo = nullptr;
    std::vector<WzGePoint2d> uvPoints;
    WzBrLoop loop;
};

struct wrVertexLoopWire
{
    std::vector<std::uint32_t> pointIndices;
    WzBrLoop loop;
    std::vector<wrVertexLoopUse> uses;
};
