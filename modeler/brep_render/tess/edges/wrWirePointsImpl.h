#pragma once
// The (u,v) of an edge wire's points on the face of its newest use. The pass
// drops points the surface cannot map, adds points beside the corners of
// surfaces closed both ways, gives points on poles the free coordinate of
// their neighbour, splits the wire where it crosses a seam and subdivides
// pieces longer than the surface's step limits. Every point inserted or
// removed is inserted into or removed from every use of the wire, so that
// the faces of an edge keep sharing its pool points.

#include <cstddef>
#include <cstdint>

#include "geometry/base/WzGePoint3d.h"
#include "runtime/objects/WzArray.h"

class WzGeCurve3d;
struct wrEdgeWire;
struct wrIsolineRequest;

namespace wrWirePoints
{
// A wire of more points than this gives up the body.
inline constexpr std::size_t kMaxWirePoints = 50000;
// Halvings of the seam search: at large parameters a + g stops moving.
inline constexpr int kMaxSeamHalvings = 200;

// Maps the wire on its use useIndex; false when the wire must be given up
// (too many points, or a piece to refine between equal curve parameters).
bool mapWirePoints(wrEdgeWire& wire, std::size_t useIndex, const WzGeCurve3d& curve, double t0,
                   double loopTolerance, WzArray<WzGePoint3d>& pool, const wrIsolineRequest* pRequest);
} // namespace wrWirePoints
