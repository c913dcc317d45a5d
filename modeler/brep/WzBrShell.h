#pragma once
// Handle of a shell: the owner of a face walk.

#include "modeler/brep/WzBrEntity.h"

class WzBrShell : public WzBrEntity
{
};
