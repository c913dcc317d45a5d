#pragma once
// A lump of a body: its shells.

#include "modeler/brep/WzIBrEntity.h"

class WzIBrShell;

class WzIBrComplex : public WzIBrEntity
{
public:
    virtual WzIBrShell* nextShell(WzIBrShell* pFirst, WzIBrShell* pCurrent) const = 0;
};
