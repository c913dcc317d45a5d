#pragma once
// The node pool of one body draw.

#include "modeler/brep_render/tess/graph/stPoolImpl.h"

class stNodePool : public stPool<stNode>
{
public:
    using stPool<stNode>::stPool;
};
