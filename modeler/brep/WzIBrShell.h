#pragma once
// A shell of a lump: its faces.

#include "modeler/brep/WzIBrEntity.h"

class WzIBrComplex;
class WzIBrFace;

class WzIBrShell : public WzIBrEntity
{
public:
    virtual WzIBrComplex* complex() const = 0;
    virtual WzIBrFace* nextFace(WzIBrFace* pFirst, WzIBrFace* pCurrent) const = 0;
};
