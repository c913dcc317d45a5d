#pragma once
// One vertex per coedge of a loop, in loop order.

#include <cstdint>

#include "modeler/brep/WzBrTraverser.h"

class WzBrLoop;
class WzBrVertex;

class WzBrLoopVertexTraverser : public WzBrTraverser
{
public:
    WzBrLoopVertexTraverser();
    // 0; 121 for an owner of another kind, 3013 without a first element.
    std::int32_t setLoop(const WzBrLoop& loop);
    // The current element (empty when the walk was never set).
    WzBrVertex& getVertex(WzBrVertex& vertex) const;
};
