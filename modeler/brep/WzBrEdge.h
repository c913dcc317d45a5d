#pragma once
// Handle of an edge: its curve, vertices and colour. Every query throws 3021
// for an empty handle.

#include "geometry/base/WzGeEntityKind.h"
#include "modeler/brep/WzBrEntity.h"

class WzBrVertex;
class WzCmEntityColor;
class WzGeCurve3d;

class WzBrEdge : public WzBrEntity
{
public:
    // kLineSeg3d, kEllipArc3d, kNurbCurve3d, or kExternalCurve3d (also for no curve).
    WzGeEntityKind getCurveType() const;
    // A new object owned by the caller, or null.
    WzGeCurve3d* getCurve() const;
    bool getOrientToCurve() const;
    // False (the handle untouched) when the vertex is missing.
    bool getVertex1(WzBrVertex& vertex) const;
    bool getVertex2(WzBrVertex& vertex) const;
    // By the colour attribute the edge carries: a true colour or an index up
    // to 256, never the other kind.
    bool getColor(WzCmEntityColor& color) const;
};
