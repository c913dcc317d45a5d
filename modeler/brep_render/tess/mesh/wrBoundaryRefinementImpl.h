#pragma once
// The boundary of a face cut into pieces no longer than one mesh grid step
// in u and in v, new nodes in the loop chains and (with the graph switch) in
// the graph; pole sides keep the pole's vertex and seam twins are cut alike.

#include <cstdint>

class WzGeLineSeg2d;
class wrFaceTess;
class wrSurface;
struct wrIsolineRequest;

// Grid steps at or below this split nothing.
inline constexpr double kRefineMinStep = 1e-10;
// Pieces one boundary segment may be cut into, and passes over twins cut
// across a seam.
inline constexpr double kRefineMaxPieces = 10000.0;
inline constexpr int kRefineMaxTwinPasses = 8;

// Segments cut into the piece budget only, and refinements that ran out of
// twin passes, since the start.
std::uint64_t refinementBudgetHits() noexcept;

// False when a segment to be split has no edge between its nodes.
bool refineBoundary(wrFaceTess& face, wrSurface& surface, bool graph, const wrIsolineRequest* pRequest,
                    WzGeLineSeg2d& scratch);
