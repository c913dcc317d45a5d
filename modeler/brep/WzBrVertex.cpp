/*
 * Reads the position from the vertex item behind the handle.
 */
#include "modeler/brep/WzBrVertex.h"

#include "modeler/brep/WzIBrVertex.h"

WzGePoint3d WzBrVertex::getPoint() const
{
    return item<const WzIBrVertex>().point();
}
