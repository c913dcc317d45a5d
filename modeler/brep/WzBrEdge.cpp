/*
 * Answers edge queries by casting the handle's item to the modeler's edge and passing the call on.
 * The vertex getters also hand the edge's path and flag to the vertex handle, and getColor chooses
 * between two ways of storing a colour.
 */
#include "modeler/brep/WzBrEdge.h"

#include "modeler/brep/WzBrVertex.h"
#include "modeler/brep/WzIBrEdge.h"
#include "modeler/brep/WzIBrVertex.h"
#include "runtime/values/WzCmEntityColor.h"

WzGeEntityKind WzBrEdge::getCurveType() const
{
    return item<const WzIBrEdge>().curveKind();
}

WzGeCurve3d* WzBrEdge::getCurve() const
{
    return item<const WzIBrEdge>().curve();
}

bool WzBrEdge::getOrientToCurve() const
{
    return item<const WzIBrEdge>().orientToCurve();
}

bool WzBrEdge::getVertex1(WzBrVertex& vertex) const
{
    WzIBrVertex* pVertex = item<const WzIBrEdge>().startVertex();
    if (!pVertex) return false;
    vertex.setImplementation(pVertex);
    vertex.setOrigin(path(), validationFlag());
    return true;
}

bool WzBrEdge::getVertex2(WzBrVertex& vertex) const
{
    WzIBrVertex* pVertex = item<const WzIBrEdge>().endVertex();
    if (!pVertex) return false;
    vertex.setImplementation(pVertex);
    vertex.setOrigin(path(), validationFlag());
    return true;
}

bool WzBrEdge::getColor(WzCmEntityColor& color) const
{
    const WzIBrEdge& edge = item<const WzIBrEdge>();
    const bool hasIndex = edge.hasColorAttribute(WzIBrEdge::kColorIndexAttribute);
    const bool hasTrue = edge.hasColorAttribute(WzIBrEdge::kTrueColorAttribute);
    std::uint32_t packed = 0;
    // An edge with only the index attribute skips this branch, and one with only the true colour
    // attribute skips the next. With both or neither, the true colour is tried first and the index
    // second.
    if ((hasTrue || !hasIndex) && edge.trueColor(packed))
    {
        color.setPackedColor(packed);
        return true;
    }
    std::uint16_t index = 0;
    // Index 256 is accepted; 257 gives false and leaves the colour untouched.
    if ((hasIndex || !hasTrue) && edge.colorIndex(index) && index <= 256)
    {
        color.setColorIndex(index);
        return true;
    }
    return false;
}
