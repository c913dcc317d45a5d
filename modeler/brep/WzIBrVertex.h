#pragma once
// A vertex: its position and what meets at it.

#include "geometry/base/WzGePoint3d.h"
#include "modeler/brep/WzIBrEntity.h"

class WzIBrEdge;
class WzIBrLoop;

class WzIBrVertex : public WzIBrEntity
{
public:
    virtual WzGePoint3d point() const = 0;
    virtual WzIBrEdge* nextEdge(WzIBrEdge* pFirst, WzIBrEdge* pCurrent) const = 0;
    virtual WzIBrLoop* nextLoop(WzIBrLoop* pFirst, WzIBrLoop* pCurrent) const = 0;
};
