#pragma once
// The edge pool of one body draw, with the two ways of making a joined edge.

#include "modeler/brep_render/tess/graph/stPoolImpl.h"

class stEdgePool : public stPool<stEdge>
{
public:
    using stPool<stEdge>::stPool;
    // Allocated and joined into the fans of both ends.
    stEdge* newEdge(stNode* from, stNode* to, std::int32_t kind);
    // Allocated and set, in no fan; code 20 for a null node.
    stEdge* createEdgeBetween(stNode* a, stNode* b, std::int32_t kind);
};
