#pragma once
// The NURBS trimmed grid: the parameter box of a face's loops split into a
// tree of cells until each is flat and short enough on the surface, the
// loops' segments sent down to the leaves they cross, and every leaf turned
// into triangles (whole when inside the face, traced along its segments and
// its border when cut).

#include <atomic>
#include <cstdint>

#include "geometry/base/WzGePoint2d.h"
#include "modeler/brep_render/tess/mesh/wrGridPointImpl.h"
#include "modeler/brep_render/tess/mesh/wrTrimGridCellImpl.h"
#include "runtime/objects/WzArray.h"

class WzGeInterval;
class WzGeSurface;
class WzGeTolerance;
struct wrRenderSettings;

class wrTrimGrid
{
public:
    // Leaves one face may be split into; past it the rest stay as they are.
    static constexpr std::int32_t kMaxLeaves = 1 << 16;

    // maxLeaves below kMaxLeaves tightens the budget (for tests).
    explicit wrTrimGrid(const WzGeSurface& s, std::int32_t maxLeaves = kMaxLeaves) : surface(&s), leafBudget(maxLeaves)
    {
    }

    // The root over u x v, subdivided by settings' maxEdgeLength and
    // surfaceDeviation; 0.
    int build(const WzGeInterval& u, const WzGeInterval& v, const wrRenderSettings& settings);
    // Inserts a-b from cell c down to the leaves it crosses.
    void addBoundarySegment(const wrGridPoint& a, const wrGridPoint& b, bool reversed, std::int32_t c);
    // Appends the triangles (3 and three indices each) and their points;
    // both must start empty. loops: the face's loops as inserted.
    void output(WzArray<std::int32_t>& faces, WzArray<wrGridPoint>& gridPoints,
                const WzArray<WzArray<WzGePoint2d>>& loops);
    // The index of the first child, -1 when x is on the cell's border.
    std::int32_t splitCell(std::int32_t c, int dir, double x);

    // Grids whose subdivision stopped at the leaf budget, since the start.
    static std::atomic<std::uint64_t> leafBudgetStops;
    // This grid's subdivision stopped at the leaf budget.
    std::uint64_t budgetStops = 0;

    WzArray<WzGePoint2d> points;
    WzArray<wrTrimGridCell> cells;
    const WzGeSurface* surface;
    std::int32_t leafBudget;
};

// Half the cross sum of the loop; positive counter-clockwise, 0 when empty.
double loopSignedArea(const WzArray<WzGePoint2d>& loop);
// -1 flat and short enough, 0 split at a u value, 1 at a v value.
int splitDirection(const WzGeSurface& surface, const WzGeInterval& u, const WzGeInterval& v,
                   const wrRenderSettings& settings);
// Whether the ray from c towards larger u passes through a-b; onSegment is
// set when c lies on it.
bool rayCrossesSegment(const WzGePoint2d& a, const WzGePoint2d& b, const WzGePoint2d& c, bool& onSegment,
                       const WzGeTolerance& tol);
// The face list (count, indices; negative counts are holes) of a cut leaf's
// traced loops over their points in order: one polygon per clockwise piece
// with the counter-clockwise loops inside it as its holes.
void leafFaceList(const WzArray<WzArray<wrGridPoint>>& traced, WzArray<std::int32_t>& faceList);
// The polygons of faces (count, indices; negative counts are holes of the
// polygon before) triangulated over points into triangles (3 and three
// indices each); false for an empty list. Points the tessellator adds where
// it splits around a hole are appended to extraPoints and numbered after
// points.
bool triangulateWithHoles(const WzArray<WzGePoint2d>& points, const WzArray<std::int32_t>& faces,
                          WzArray<std::int32_t>& triangles, WzArray<WzGePoint2d>& extraPoints);
