#pragma once
// One use of an edge by a loop.

#include "modeler/brep/WzIBrEntity.h"

class WzIBrEdge;
class WzIBrLoop;

class WzIBrCoedge : public WzIBrEntity
{
public:
    virtual WzIBrEdge* edge() const = 0;
    virtual WzIBrLoop* loop() const = 0;
    // The next coedge around the same edge (the first one again after the last).
    virtual WzIBrCoedge* nextPartner() const = 0;
};
