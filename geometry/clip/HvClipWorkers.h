#pragma once
// Plane workers (the part of a polygon on the kept side of a plane: convex
// chains, simple chains, a chain with its holes), the cut of chains by a plane
// into an ordered crossing list, the projected outline of a parallelepiped and
// the ordering of chains into outer loops followed by their holes.
//
// A vertex is kept when n·p + d >= 0, compared exactly.

#include <cstdint>
#include <vector>

#include "geometry/clip/HvClipContext.h"
#include "geometry/clip/HvClipGeom.h"
#include "geometry/clip/HvClipIntervals.h"

namespace HvClip
{
// 1 all kept, -1 none kept, 0 the output chain holds the kept part.
int clipChainByPlaneConvex(ClipContext& ctx, const ClipPlaneRecord& plane, ClipChain& chain, ClipChain& out);
// 1, -1, or 0 with the kept pieces appended to `out`.
int clipChainByPlaneSimple(ClipContext& ctx, const ClipPlaneRecord& plane, ClipChain& chain, ClipChainList& out,
                           double tol);
// The chains first..last of a list (a loop and its holes). 0 when some chain
// crosses the plane; else 1 when `out` is not empty, -1 when it is.
int clipChainGroupByPlane(ClipContext& ctx, const ClipPlaneRecord& plane, ClipChain* first, ClipChain* last,
                          ClipChainList& out, double tol);
// Inserts a vertex at every crossing of the chains first..last, marks it and
// adds the mark to `crossings` (paired in order). 0 when crossings were
// found, else the side (1 kept, -1 not) of the last chain walked.
int cutChainsByPlane(ClipContext& ctx, const ClipPlaneRecord& plane, ClipChain* first, ClipChain* last,
                     ClipLinkList& crossings, const WzGeVector3d* pDirection);
// The outline of the parallelepiped projected into the frame's x and y (frame
// coordinates); false when the outline does not close.
bool projectBoxOutline(ClipContext& ctx, const ClipBox& box, const ClipFrame& frame, bool bTranslationOnly,
                       ClipChain& out, double tol);
// Reorders the list: every outer chain followed directly by its holes.
bool orderChainsByContainment(ClipChainList& list, ClipContext& ctx, double tol);
// The ends of an edge in the order of their x (then y), and whether the
// edge runs that way.
struct ClipEdgeEnds
{
    double column;  // sort keys: the lower end's column of x, then its y
    double lowY;
    const WzGePoint3d* pLow;
    const WzGePoint3d* pHigh;
    bool bForward;
};
// Takes out of the loop every edge that another edge runs back over (a
// bridge of no width, points equal within eps, in the plane (x, y) alone
// when bPlanar), appending each part cut off to `pieces`; true when
// something was taken out. `scratch` is working space for the search of
// such edge pairs.
bool splitChainBridges(ClipContext& ctx, ClipChain& c, ClipChainList& pieces, double eps, bool bPlanar,
                       std::vector<ClipEdgeEnds>& scratch);

// Working space of alignReversedOverlaps and mergeLoopsAlongReversedEdges,
// kept by their caller.
struct ClipOverlapScratch
{
    struct Span
    {
        double lowX, highX;
        ClipChain* pChain;
        ClipVertex* pStart;
        ClipVertex* pEnd;
        bool bClockwise;  // the loop's
    };
    struct Split
    {
        ClipChain* pChain;
        ClipVertex* pStart;  // the edge that gets the point
        double t;            // where along it
        const ClipVertex* pSource;
    };
    std::vector<Span> spans;
    std::vector<Split> splits;
};
// Pair tests alignReversedOverlaps and mergeLoopsAlongReversedEdges make
// at most, each call.
constexpr std::uint64_t kOverlapTestBudget = 2'000'000;
// Where two edges of one loop, or of two loops not both counter-clockwise,
// run along each other in opposite directions but do not share both ends (a
// bridge of no width laid over part of an edge), each gets the other's ends
// that lie inside it (copies of those vertices), so that the stretch becomes
// an edge pair run both ways.
// Planar (x, y) within eps; true when a point was added.
bool alignReversedOverlaps(ClipContext& ctx, ClipChainList& chains, double eps, ClipOverlapScratch& scratch);
// Two loops, one of them or both a hole (clockwise), that share an edge run
// both ways have nothing on either side of it: they become one loop without
// that edge. The merged loop may run over itself; splitChainBridges splits
// it then. True when loops were merged.
bool mergeLoopsAlongReversedEdges(ClipChainList& chains, double eps, ClipOverlapScratch& scratch);
}  // namespace HvClip
