#pragma once
// Handle of a modeler body.

#include "modeler/brep/WzBrEntity.h"

class WzGeMatrix3d;

class WzBrBrep : public WzBrEntity
{
public:
    // The body record's transformation; false when there is none (the matrix
    // is then unchanged). Throws 3021 for an empty handle.
    bool getTransformation(WzGeMatrix3d& xfm) const;
};
