// Splitting a region around a hole that cannot be joined to its boundary: the
// clipper cuts the region along a horizontal line through the hole, so that
// in each part the hole opens onto the outer boundary.

#include <algorithm>

#include <polyclipping/clipper.hpp>

#include "geometry/tess/WzGeClipperPaths.h"
#include "geometry/tess/WzGeTessCore.h"

namespace
{
struct TessSplitKey
{
    std::int64_t x;
    std::int64_t y;
    std::int32_t index;
    // The index stays out of the order, so a probe with index -1 matches any entry at the same x
    // and y.
    bool operator<(const TessSplitKey& o) const noexcept { return x != o.x ? x < o.x : y < o.y; }
};

// Converts a clipper path back to a loop, giving each point the index of the input vertex on the
// same grid point, or -1 where the clipper made a new one. With keys (5,2) index 7 and (5,9) index
// 3, point (5,9) yields 3; point (5,4) also lands on (5,9), fails the equality test and yields -1.
WzGeTessDetail::LooseLoop tessSplitLoop(const ClipperLib::Path& path, const WzGeClipperGrid& grid,
                                        const std::vector<TessSplitKey>& keys)
{
    WzGeTessDetail::LooseLoop loop;
    for (const ClipperLib::IntPoint& p : path)
    {
        const TessSplitKey k{p.X, p.Y, -1};
        const auto it = std::lower_bound(keys.begin(), keys.end(), k);
        const bool known = it != keys.end() && it->x == p.X && it->y == p.Y;
        loop.pts.push_back({grid.fromX(p.X), grid.fromY(p.Y)});
        loop.indices.push_back(known ? it->index : -1);
    }
    return loop;
}

// Turns one outer contour and its direct holes into one part, outer loop first. An island inside a
// hole is an outer contour again, so it goes to pending and becomes a part of its own.
void tessSplitCollect(const ClipperLib::PolyNode& outer, const WzGeClipperGrid& grid,
                      const std::vector<TessSplitKey>& keys, std::vector<std::vector<WzGeTessDetail::LooseLoop>>& parts,
                      std::vector<const ClipperLib::PolyNode*>& pending)
{
    std::vector<WzGeTessDetail::LooseLoop> part;
    part.push_back(tessSplitLoop(outer.Contour, grid, keys));
    for (const ClipperLib::PolyNode* hole : outer.Childs)
    {
        part.push_back(tessSplitLoop(hole->Contour, grid, keys));
        for (const ClipperLib::PolyNode* island : hole->Childs) pending.push_back(island);
    }
    parts.push_back(std::move(part));
}
} // namespace

void WzGeTessDetail::splitRegionAtHole(const LooseLoop& outer, const std::vector<LooseLoop>& holes,
                                       std::vector<std::vector<LooseLoop>>& parts)
{
    // Parts stay empty on every early return below, which tells the caller that nothing was split.
    parts.clear();
    if (holes.empty() || outer.pts.size() < 3) return;
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const Pt& p : outer.pts)
    {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    WzGeClipperGrid grid;
    if (!grid.fit(x0, y0, x1, y1)) return;

    std::vector<TessSplitKey> keys;
    ClipperLib::Paths subject;
    auto addLoop = [&](const LooseLoop& l) {
        ClipperLib::Path path;
        for (std::size_t i = 0; i < l.pts.size(); ++i)
        {
            const ClipperLib::IntPoint p(grid.toX(l.pts[i].x), grid.toY(l.pts[i].y));
            path.push_back(p);
            // Reads indices in step with pts, so both must have the same length.
            keys.push_back({p.X, p.Y, l.indices[i]});
        }
        subject.push_back(std::move(path));
    };
    addLoop(outer);
    for (const LooseLoop& h : holes) addLoop(h);
    // The binary search in tessSplitLoop needs the keys sorted, so this follows the last addLoop.
    std::sort(keys.begin(), keys.end());

    // Entry 0 is the outer loop, so entry 1 is the first hole; it alone sets the height of the
    // cut.
    ClipperLib::cInt hy0 = subject[1].front().Y, hy1 = hy0;
    for (const ClipperLib::IntPoint& p : subject[1])
    {
        hy0 = std::min(hy0, p.Y);
        hy1 = std::max(hy1, p.Y);
    }
    // Halving before adding keeps the sum in range: 100 and 300 give 50 + 150 = 200.
    const ClipperLib::cInt cut = hy0 / 2 + hy1 / 2;
    const ClipperLib::cInt lo = -(ClipperLib::cInt(1) << 53), hi = ClipperLib::cInt(1) << 53;
    // The region: the outer loop (by the even-odd rule, which also reads the
    // joined holes' bridges right) minus every loose hole.
    ClipperLib::Paths region;
    try
    {
        ClipperLib::Clipper clipper;
        clipper.AddPath(subject[0], ClipperLib::ptSubject, true);
        clipper.AddPaths(ClipperLib::Paths(subject.begin() + 1, subject.end()), ClipperLib::ptClip, true);
        if (!clipper.Execute(ClipperLib::ctDifference, region, ClipperLib::pftEvenOdd, ClipperLib::pftNonZero))
            return;
    }
    catch (const ClipperLib::clipperException&)
    {
        return;
    }
    // Side 0 keeps what lies below the cut, side 1 what lies above; both rectangles share the cut
    // line as an edge.
    for (int side = 0; side < 2; ++side)
    {
        const ClipperLib::cInt ya = side ? cut : lo, yb = side ? hi : cut;
        const ClipperLib::Path rect{{lo, ya}, {hi, ya}, {hi, yb}, {lo, yb}};
        // A tree rather than flat paths, because collecting the parts needs to know which hole
        // belongs to which outer contour.
        ClipperLib::PolyTree tree;
        try
        {
            ClipperLib::Clipper clipper;
            clipper.AddPaths(region, ClipperLib::ptSubject, true);
            clipper.AddPath(rect, ClipperLib::ptClip, true);
            if (!clipper.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero))
                continue;
        }
        catch (const ClipperLib::clipperException&)
        {
            continue;
        }
        // The nodes belong to the tree, so the stack must be emptied before this pass ends; the
        // loops in parts are copies.
        std::vector<const ClipperLib::PolyNode*> pending(tree.Childs.begin(), tree.Childs.end());
        while (!pending.empty())
        {
            const ClipperLib::PolyNode* n = pending.back();
            pending.pop_back();
            tessSplitCollect(*n, grid, keys, parts, pending);
        }
    }
}
