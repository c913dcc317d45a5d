/*
 * Reports a degenerate definition to its file, if it has one.
 */
#include "modeler/acis/geometry/surfaces/SurfaceDef.h"

#include "modeler/acis/AcisFile.h"

namespace ACIS
{
void SurfaceDef::countDegenerate() const
{
    if (file()) file()->countDegenerateGeometry();
}
} // namespace ACIS
