#pragma once
// The loops that meet at an edge: the coedges around it, given as their loops.

#include <cstdint>

#include "modeler/brep/WzBrTraverser.h"

class WzBrEdge;
class WzBrLoop;
class WzBrLoopEdgeTraverser;
class WzIBrCoedge;

class WzBrEdgeLoopTraverser : public WzBrTraverser
{
public:
    WzBrEdgeLoopTraverser();
    // 0; 121 for an owner that is no edge; 3020 for an edge no loop uses.
    std::int32_t setEdge(const WzBrEdge& edge);
    // Walks around the edge of the other traverser's current coedge from
    // that coedge; 3020 without an edge, 3013 when the walk cannot start.
    std::int32_t setFromLoopEdge(const WzBrLoopEdgeTraverser& loopEdge);
    // The current coedge's loop.
    WzBrLoop& getLoop(WzBrLoop& loop) const;
    // Throws 3021 when the walk was never set.
    WzIBrCoedge* currentCoedge() const;
};
