#pragma once
// The loops of a face.

#include <cstdint>

#include "modeler/brep/WzBrTraverser.h"

class WzBrFace;
class WzBrLoop;

class WzBrFaceLoopTraverser : public WzBrTraverser
{
public:
    WzBrFaceLoopTraverser();
    // 0; 121 for an owner of another kind, 3013 without a first element.
    std::int32_t setFace(const WzBrFace& face);
    // The current element (empty when the walk was never set).
    WzBrLoop& getLoop(WzBrLoop& loop) const;
};
