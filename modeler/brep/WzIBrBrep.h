#pragma once
// The body record of a model.

#include "modeler/brep/WzIBrEntity.h"

class WzGeMatrix3d;

class WzIBrBrep : public WzIBrEntity
{
public:
    // False when the body has no transformation (the matrix is then unchanged).
    virtual bool getTransformation(WzGeMatrix3d& xfm) const = 0;
};
