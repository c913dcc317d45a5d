#pragma once
// The faces of a shell.

#include <cstdint>

#include "modeler/brep/WzBrTraverser.h"

class WzBrShell;
class WzBrFace;

class WzBrShellFaceTraverser : public WzBrTraverser
{
public:
    WzBrShellFaceTraverser();
    // 0; 121 for an owner of another kind, 3013 without a first element.
    std::int32_t setShell(const WzBrShell& shell);
    // The current element (empty when the walk was never set).
    WzBrFace& getFace(WzBrFace& face) const;
};
