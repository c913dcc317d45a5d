#pragma once
// The faces of a body, in the model's face list.

#include <cstdint>

#include "modeler/brep/WzBrTraverser.h"

class WzBrBrep;
class WzBrFace;

class WzBrBrepFaceTraverser : public WzBrTraverser
{
public:
    WzBrBrepFaceTraverser();
    // 0; 121 for an owner of another kind, 3013 without a first element.
    std::int32_t setBrep(const WzBrBrep& brep);
    // The current element (empty when the walk was never set).
    WzBrFace& getFace(WzBrFace& face) const;
};
