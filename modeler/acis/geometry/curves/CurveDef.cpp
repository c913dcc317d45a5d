/*
 * Holds the answers of the two curve definitions that have no geometry to evaluate: the null curve
 * throws kAbUnresolved when asked for the parameter of a point, the degenerate curve throws
 * kAbNoGeometry for points, parameters and period alike.
 */
#include "modeler/acis/geometry/curves/CurveDef.h"

#include "modeler/acis/ABException.h"

namespace ACIS
{
double Null_curveDef::paramOf(const WzGePoint3d&) const
{
    throw ABException(kAbUnresolved);
}

WzGePoint3d Degenerate_curveDef::evalPoint(double) const
{
    throw ABException(kAbNoGeometry);
}
// startPoint() asks for this parameter first, so it throws too.
double Degenerate_curveDef::startParam() const
{
    throw ABException(kAbNoGeometry);
}
double Degenerate_curveDef::endParam() const
{
    throw ABException(kAbNoGeometry);
}
double Degenerate_curveDef::period() const
{
    throw ABException(kAbNoGeometry);
}
double Degenerate_curveDef::paramOf(const WzGePoint3d&) const
{
    throw ABException(kAbNoGeometry);
}
} // namespace ACIS

// Stream rows are expanded for the degenerate curve alone; the null curve keeps the empty readFrom
// and writeTo of CurveDef.
#define ACIS_ROWS_RECORD ACIS::Degenerate_curveDef
#define ACIS_ROWS_BASE ACIS::CurveDef
#define ACIS_ROWS_TABLE "modeler/acis/geometry/curves/Degenerate_curveDef.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"
