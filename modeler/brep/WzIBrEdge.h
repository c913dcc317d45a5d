#pragma once
// An edge: its vertices, curve and colour.

#include <cstdint>

#include "geometry/base/WzGeEntityKind.h"
#include "modeler/brep/WzIBrEntity.h"

class WzGeCurve3d;
class WzIBrCoedge;
class WzIBrVertex;

class WzIBrEdge : public WzIBrEntity
{
public:
    // Colour attributes an edge can carry.
    enum ColorAttribute : std::int32_t
    {
        kColorIndexAttribute = 1,
        kTrueColorAttribute = 2,
    };

    virtual WzIBrVertex* startVertex() const = 0;
    virtual WzIBrVertex* endVertex() const = 0;
    // kLineSeg3d, kEllipArc3d, kNurbCurve3d, or kExternalCurve3d for any other curve or none.
    virtual WzGeEntityKind curveKind() const = 0;
    // A new object owned by the caller, or null.
    virtual WzGeCurve3d* curve() const = 0;
    virtual bool orientToCurve() const = 0;
    // Null for a wire edge.
    virtual WzIBrCoedge* firstCoedge() const = 0;
    virtual bool hasColorAttribute(ColorAttribute kind) const = 0;
    virtual bool trueColor(std::uint32_t& color) const = 0;
    virtual bool colorIndex(std::uint16_t& index) const = 0;
};
