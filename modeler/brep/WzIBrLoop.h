#pragma once
// A loop of a face: its coedges and vertices, and the curves of its coedges.

#include "modeler/brep/WzIBrEntity.h"

class WzGeCurve3d;
class WzGeNurbCurve2d;
class WzGeNurbCurve3d;
class WzIBrCoedge;
class WzIBrEdge;
class WzIBrFace;
class WzIBrVertex;

class WzIBrLoop : public WzIBrEntity
{
public:
    virtual WzIBrFace* face() const = 0;
    virtual WzIBrCoedge* nextCoedge(WzIBrCoedge* pFirst, WzIBrCoedge* pCurrent) const = 0;
    virtual WzIBrVertex* nextVertex(WzIBrVertex* pFirst, WzIBrVertex* pCurrent) const = 0;
    virtual WzIBrCoedge* coedgeOf(const WzIBrEdge* pEdge) const = 0;
    // The coedge's curve in the face's parameter space; false when it cannot be made.
    virtual bool paramCurve(const WzIBrCoedge* pCoedge, WzGeNurbCurve2d& curve) const = 0;
    // A copy of the edge's curve, reversed when the coedge runs against its
    // edge; null when the edge has no curve. Owned by the caller.
    virtual WzGeCurve3d* newCoedgeCurve(const WzIBrCoedge* pCoedge) const = 0;
    virtual bool coedgeCurve(const WzIBrCoedge* pCoedge, WzGeNurbCurve3d& curve) const = 0;
    // True when the coedge runs with its edge.
    virtual bool coedgeSense(const WzIBrCoedge* pCoedge) const = 0;
};
