/*
 * Sorts closed loops into a forest by containment and writes it as a face list in which a negative
 * count marks a hole. buildNestedFaceList copies the loops into one point array, places each with
 * insertLoopNode and lets appendNestedFaces flatten the result. Placement rests on loopRelation,
 * which tests vertices of one loop against the other. Nodes hold indices only, so a loop's points
 * must be in the array before its node is inserted.
 */
#include "geometry/tess/WzGeNestedLoops.h"

#include <cmath>
#include <vector>

#include "geometry/base/WzGeSettings.h"

ShellNode::~ShellNode()
{
    // Children held only here are taken apart one level at a time.
    std::vector<WzSmartPtr<ShellNode>> stack(children.begin(), children.end());
    // Leaves the stack as this node's only hold on its children, which the count test below
    // depends on.
    children.clear();
    while (!stack.empty())
    {
        WzSmartPtr<ShellNode> n = std::move(stack.back());
        stack.pop_back();
        // After pop_back a count of 1 means only n holds the node. Its children go to the stack
        // first, so its own destructor finds none and does not recurse. A node held elsewhere
        // stays whole.
        if (n->referenceCount() == 1)
        {
            for (const auto& c : n->children) stack.push_back(c);
            n->children.clear();
        }
    }
}

WzSmartPtr<ShellNode> ShellNode::create()
{
    return WzRxObjectImpl<ShellNode>::createObject();
}

// Returns 2 on the boundary within tolerance, else 1 inside or 0 outside by the parity of sides to
// the left of x. In a square from 0 to 10, the point (5, 5) counts only the side at 0, so it is
// inside.
int pointInIndexedLoop(const WzGePoint2d& x, const WzArray<std::int32_t>& indices, const WzArray<WzGePoint2d>& points,
                       const WzGeTolerance& tol)
{
    const std::uint32_t n = indices.length();
    if (!n) return 0;
    const double tv = tol.vectorValue, tp = tol.pointValue;
    const double dt = WzGeSettings::defaultTolerance.pointValue;
    std::uint32_t c = 0;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        WzGePoint2d a = points[std::uint32_t(indices[i])];
        WzGePoint2d b = points[std::uint32_t(indices[i + 1 == n ? 0 : i + 1])];
        if (std::hypot(a.x - b.x, a.y - b.y) <= dt) continue;
        if (a.y > b.y) std::swap(a, b);
        const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
        const double side = (x.x - a.x) * -dy + (x.y - a.y) * dx;
        // Compares squared distances to the side's line without a root. For a side from (0, 0) to
        // (3, 4) and the point (4, 3), side is -7 and l2 is 25, a distance of 1.4.
        if (side * side <= l2 * tp * tp)
        {
            const double da = std::hypot(x.x - a.x, x.y - a.y), db = std::hypot(x.x - b.x, x.y - b.y);
            // Being near the infinite line is not enough: the point must be close to an end or, by
            // the negative dot product, between the ends.
            if (da <= tp || db <= tp || (x.x - a.x) * (x.x - b.x) + (x.y - a.y) * (x.y - b.y) < 0) return 2;
        }
        if (std::fabs(a.y - b.y) > 1e-10 && a.y < x.y + tp && x.y + tp < b.y && dy * dy > l2 * tv * tv)
            if (x.x > a.x + (x.y - a.y) * dx / dy) ++c;
    }
    return int(c % 2);
}

namespace
{
// Whether a lies inside b, by the first vertex of a not on b's boundary:
// 1 inside, 0 outside, -1 undecided.
int nestedInside(const WzArray<WzGePoint2d>& points, const ShellNode& a, const ShellNode& b, const WzGeTolerance& tol)
{
    for (std::int32_t i : a.indices)
    {
        const int r = pointInIndexedLoop(points[std::uint32_t(i)], b.indices, points, tol);
        if (r != 2) return r;
    }
    // Reached when a has no vertices or all of them lie on b's boundary.
    return -1;
}
} // namespace

// 2 means a lies in b, 1 means b lies in a, and 0 means separate or undecided. Two identical loops
// give 0 and end up side by side.
int loopRelation(const WzArray<WzGePoint2d>& points, const ShellNode& a, const ShellNode& b, const WzGeTolerance& tol)
{
    if (nestedInside(points, a, b, tol) == 1) return 2;
    if (nestedInside(points, b, a, tol) == 1) return 1;
    return 0;
}

// Loops may come in any order. With nested squares of side 10, 2 and 5, the third descends into
// 10, finds 2 inside itself and takes it over as a child.
void insertLoopNode(const WzArray<WzGePoint2d>& points, WzShellNodeArray& nodes, const WzSmartPtr<ShellNode>& node,
                    const WzGeTolerance& tol)
{
    // Walks down into the containing loop level by level (no recursion: the
    // depth comes from the data).
    WzShellNodeArray* level = &nodes;
    for (;;)
    {
        WzShellNodeArray moved;
        bool descended = false;
        // Goes backwards because removeAt shifts the entries behind k.
        for (std::uint32_t k = level->length(); k-- > 0;)
        {
            const WzSmartPtr<ShellNode> c = (*level)[k];
            const int rel = loopRelation(points, *c, *node, tol);
            if (rel == 1)
            {
                // Only crossing loops get here: the loops taken out so far stay
                // at this level instead of being lost.
                if (!moved.isEmpty()) level->append(moved);
                level = &c->children;
                descended = true;
                break;
            }
            if (rel == 2)
            {
                moved.append(c);
                level->removeAt(k);
            }
        }
        if (descended) continue;
        level->append(node);
        node->children.append(moved);
        return;
    }
}

// Writes each outer loop followed by its holes; loops inside holes queue up as new outer loops.
// For 10 containing 5 containing 2, style 1 writes 10 and its hole 5, style 2 only 10, and other
// styles all three.
void appendNestedFaces(const WzShellNodeArray& roots, WzArray<std::int32_t>& faces, int style)
{
    std::vector<ShellNode*> queue;
    for (const auto& r : roots) queue.push_back(r.get());
    std::vector<ShellNode*> holes;
    std::size_t next = 0;
    auto write = [&faces](const ShellNode& n, bool hole) {
        const std::int32_t count = std::int32_t(n.indices.length());
        faces.append(hole ? -count : count);
        for (std::int32_t i : n.indices) faces.append(i);
    };
    for (;;)
    {
        if (next == queue.size() && holes.empty()) break;
        for (ShellNode* h : holes)
        {
            write(*h, true);
            if (style != 1)
                for (const auto& island : h->children) queue.push_back(island.get());
        }
        holes.clear();
        // Holes written just now may have queued islands, so the end test is left to the top of
        // the loop.
        if (next == queue.size()) continue;
        ShellNode* outer = queue[next++];
        write(*outer, false);
        if (style != 2)
            for (const auto& h : outer->children) holes.push_back(h.get());
    }
}

int buildNestedFaceList(const WzArray<WzArray<WzGePoint2d>>& loops, int style, WzArray<WzGePoint2d>& points,
                        WzArray<std::int32_t>& faces, const WzGeTolerance& tol)
{
    points.clear();
    faces.clear();
    WzShellNodeArray forest;
    std::uint64_t total = 0;
    for (const auto& loop : loops) total += loop.length();
    if (total <= 0x7fffffffu) points.reserve(WzArray<WzGePoint2d>::size_type(total));
    for (const auto& loop : loops)
    {
        WzSmartPtr<ShellNode> node = ShellNode::create();
        node->indices.reserve(loop.length());
        for (const WzGePoint2d& p : loop)
        {
            // Taken before the append, so it is the index the point is about to get.
            node->indices.append(std::int32_t(points.length()));
            points.append(p);
        }
        insertLoopNode(points, forest, node, tol);
    }
    appendNestedFaces(forest, faces, style);
    return 0;
}
