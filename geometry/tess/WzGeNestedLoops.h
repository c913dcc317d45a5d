#pragma once
// Nesting of closed 2D loops that do not cross, written as one shell face
// list: every outer loop followed by its holes (negative counts), islands in
// holes becoming outer loops again.

#include <cstdint>

#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGeTolerance.h"
#include "runtime/objects/WzArray.h"
#include "runtime/objects/WzRxObject.h"

// One loop of the nesting forest: its point indices and the loops directly
// inside it.
class ShellNode : public WzRxObject
{
public:
    // Releases the subtree without recursion (deep nesting is data-driven).
    ~ShellNode() override;
    static WzSmartPtr<ShellNode> create();

    WzArray<std::int32_t> indices;
    WzArray<WzSmartPtr<ShellNode>> children;

protected:
    ShellNode() = default;
};

using WzShellNodeArray = WzArray<WzSmartPtr<ShellNode>>;

// Style: 0 every depth, 1 outermost areas (outer loops and their holes), 2
// outermost loops only. Clears and fills points and faces; returns 0.
int buildNestedFaceList(const WzArray<WzArray<WzGePoint2d>>& loops, int style, WzArray<WzGePoint2d>& points,
                        WzArray<std::int32_t>& faces, const WzGeTolerance& tol);
// Inserts a node into a forest: into the loop that contains it, taking over
// the loops it contains.
void insertLoopNode(const WzArray<WzGePoint2d>& points, WzShellNodeArray& nodes, const WzSmartPtr<ShellNode>& node,
                    const WzGeTolerance& tol);
void appendNestedFaces(const WzShellNodeArray& roots, WzArray<std::int32_t>& faces, int style);
// 0 outside, 1 inside, 2 on the boundary. An index outside the points throws
// WzError_InvalidIndex.
int pointInIndexedLoop(const WzGePoint2d& point, const WzArray<std::int32_t>& indices,
                       const WzArray<WzGePoint2d>& points, const WzGeTolerance& tol);
// 2 when a lies inside b, 1 when b lies inside a, else 0.
int loopRelation(const WzArray<WzGePoint2d>& points, const ShellNode& a, const ShellNode& b, const WzGeTolerance& tol);
