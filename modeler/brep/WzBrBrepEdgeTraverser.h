#pragma once
// The edges of a body, in the model's edge list.

#include <cstdint>

#include "modeler/brep/WzBrTraverser.h"

class WzBrBrep;
class WzBrEdge;

class WzBrBrepEdgeTraverser : public WzBrTraverser
{
public:
    WzBrBrepEdgeTraverser();
    // 0; 121 for an owner of another kind, 3013 without a first element.
    std::int32_t setBrep(const WzBrBrep& brep);
    // The current element (empty when the walk was never set).
    WzBrEdge& getEdge(WzBrEdge& edge) const;
};
