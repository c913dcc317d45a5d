#pragma once
// Handle of a lump: the owner of a shell walk.

#include "modeler/brep/WzBrEntity.h"

class WzBrComplex : public WzBrEntity
{
};
