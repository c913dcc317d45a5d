#pragma once
// The shared steps of the face-domain grids: the boundary of a face's loops
// as segments numbered by global loop point, the ordering of one
// direction's strokes, and the budget of grid crossings per face.

#include <cstdint>

#include "geometry/tess/WzGeHatchStrokes.h"
#include "runtime/objects/WzArray.h"

class wrFaceTess;
struct wrLoopBox;
struct wrParamGrid;

// Crossings of u and v lines one face's grid may have; a grid that would
// have more is coarsened until it fits (counted in coarsenedGrids).
inline constexpr double kMaxGridCrossings = 65536.0;

// The grid's steps grown (both by one factor) until its crossings over the
// box fit kMaxGridCrossings; true when they grew.
bool fitGridToCrossingBudget(const wrLoopBox& box, wrParamGrid& grid);

// Extra lines through loops that no regular line reaches, at most, in the
// direction they are laid in; a face that needs more in both directions is
// skipped (an engine error), since a hole without a line would be covered.
inline constexpr std::uint32_t kMaxExtraGridLines = 1024;

// One segment per point of every loop with at least minPoints points (point
// k to k + 1, the last back to the first), with its loop number and its
// global loop-point number beside it, and one flag 1 per loop.
void faceBoundarySegments(const wrFaceTess& face, std::uint32_t minPoints, WzArray<WzGeHatchSegment2d>& boundary,
                          WzArray<std::int32_t>& loopOfSegment, WzArray<std::int32_t>& loopFlags,
                          WzArray<std::int32_t>& pointOfSegment);
// The stroke end pairs turned from boundary indices into loop-point numbers.
void endsToLoopPoints(WzArray<WzGeHatchStrokePair>& ends, const WzArray<std::int32_t>& pointOfSegment);
// Sorts one direction's strokes (0: constant u, 1: constant v) along their
// lines, keeping the end pairs beside them, and drops empty and repeated
// strokes.
void orderStrokes(WzArray<WzGeHatchSegment2d>& strokes, WzArray<WzGeHatchStrokePair>& ends, int direction);
bool strokeLessU(const WzGeHatchSegment2d& a, const WzGeHatchSegment2d& b) noexcept;
bool strokeLessV(const WzGeHatchSegment2d& a, const WzGeHatchSegment2d& b) noexcept;
// Values made ascending without repeats, as the non-equal-step lines read them.
void sortLineValues(WzArray<double>& values);
// Faces whose grid was coarsened to the crossing budget.
std::uint64_t coarsenedGrids() noexcept;
void countCoarsenedGrid() noexcept;
