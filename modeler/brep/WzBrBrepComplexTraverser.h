#pragma once
// The complexes of a body, in the model's record order.

#include <cstdint>

#include "modeler/brep/WzBrTraverser.h"

class WzBrBrep;
class WzBrComplex;

class WzBrBrepComplexTraverser : public WzBrTraverser
{
public:
    WzBrBrepComplexTraverser();
    // 0; 121 for an owner of another kind, 3013 without a first element.
    std::int32_t setBrep(const WzBrBrep& brep);
    // The current element (empty when the walk was never set).
    WzBrComplex& getComplex(WzBrComplex& complex) const;
};
