#pragma once
// The coedges of a loop in loop order, given as their edges; also the
// current coedge's curves and sense.

#include <cstdint>

#include "modeler/brep/WzBrTraverser.h"

class WzBrEdge;
class WzBrEdgeLoopTraverser;
class WzBrLoop;
class WzGeCurve3d;
class WzGeNurbCurve2d;
class WzIBrCoedge;

class WzBrLoopEdgeTraverser : public WzBrTraverser
{
public:
    WzBrLoopEdgeTraverser();
    // 0; 121 for an owner that is no loop; 3020 when the first coedge has no
    // edge, no curve it can give, or the loop has no coedge.
    std::int32_t setLoop(const WzBrLoop& loop);
    // Walks the loop of the other traverser's current coedge from that
    // coedge; 3013 when the coedge has no loop.
    std::int32_t setFromEdgeLoop(const WzBrEdgeLoopTraverser& edgeLoop);
    // The current coedge's edge.
    WzBrEdge& getEdge(WzBrEdge& edge) const;
    // The loop walked.
    WzBrLoop& getLoop(WzBrLoop& loop) const;
    // 0, or 147 when the coedge's parameter-space curve cannot be made.
    std::int32_t getParameterCurve(WzGeNurbCurve2d& curve) const;
    // A new curve owned by the caller (the edge's, reversed when the coedge
    // runs against it), or null.
    WzGeCurve3d* getCoedgeCurve() const;
    // True when the current coedge runs with its edge.
    bool getCoedgeSense() const;
    // Throws 3021 when the walk was never set.
    WzIBrCoedge* currentCoedge() const;
};
