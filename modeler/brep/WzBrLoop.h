#pragma once
// Handle of a face loop.

#include "modeler/brep/WzBrEntity.h"

class WzBrFace;

class WzBrLoop : public WzBrEntity
{
public:
    // The owning face (empty when none), with this loop's path and flag.
    // Throws 3021 for an empty handle.
    WzBrFace& getFace(WzBrFace& face) const;
};
