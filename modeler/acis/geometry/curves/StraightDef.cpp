/*
 * Evaluates and converts an infinite line given by a root and a direction that need not have unit
 * length. hasGeometry() guards the conversions and paramOf(), so a degenerate line can be read and
 * kept without yielding a curve. The record's fields are described by a row table that is expanded
 * at the end.
 */
#include "modeler/acis/geometry/curves/StraightDef.h"

#include <cmath>

#include "geometry/curves/WzGeLineSeg3d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "modeler/acis/ABException.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/geometry/nurbs/ABc_NURBSCurve.h"

namespace ACIS
{
namespace
{
bool isFiniteVector(const WzGeVector3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

// After the fields are read: a zero direction gives no line and is counted
// by its model.
struct StraightDef::Check
{
    static void read(AUXStreamIn&, StraightDef& d)
    {
        // A definition that belongs to no file has no model to count in.
        if (!d.hasGeometry() && d.file()) d.file()->countDegenerateGeometry();
    }
    static void write(AUXStreamOut&, StraightDef&) {}
};

double StraightDef::startParam() const
{
    return m_range.isBoundedBelow() ? m_range.lowerBound() : -HUGE_VAL;
}

double StraightDef::endParam() const
{
    return m_range.isBoundedAbove() ? m_range.upperBound() : HUGE_VAL;
}

// Infinite or NaN coordinates fail here as well as a zero direction.
bool StraightDef::hasGeometry() const
{
    const WzGeVector3d root(m_root.x, m_root.y, m_root.z);
    return isFiniteVector(root) && isFiniteVector(m_direction) && !m_direction.isZeroLength();
}

double StraightDef::paramOf(const WzGePoint3d& point) const
{
    if (!hasGeometry()) throw ABException(kAbNoGeometry);
    // Dividing by the squared length gives the parameter for a direction of any length. With root
    // (0,0,0), direction (2,0,0) and point (6,5,0) this is 12 / 4 = 3, and evalPoint(3) is the
    // foot (6,0,0).
    return (point - m_root).dotProduct(m_direction) / m_direction.dotProduct(m_direction);
}

bool StraightDef::getNurbCurve(WzGeNurbCurve3d& out, const WzGeInterval& range) const
{
    if (!hasGeometry() || !range.isBounded()) return false;
    const ABc_NURBSCurve line(evalPoint(range.lowerBound()), evalPoint(range.upperBound()), &range);
    // An empty or inverted range, such as 2 to 2, gives no segment, and out stays as it was.
    if (line.isEmpty() || !(range.lowerBound() < range.upperBound())) return false;
    return line.toGeNurbCurve(out);
}

const WzGeNurbCurve3d* StraightDef::nurbCurve()
{
    throw ABException(kAbNoGeometry);
}

// The caller owns the segment.
WzGeCurve3d* StraightDef::makeGeCurve(const WzGeInterval& range) const
{
    if (!hasGeometry()) return nullptr;
    auto* pSegment = new WzGeLineSeg3d(m_root, m_direction);
    if (range.isBounded()) pSegment->setInterval(range);
    return pSegment;
}
} // namespace ACIS

// The include below takes the record, its base and its table from these names, so they have to be
// defined before it.
#define ACIS_ROWS_RECORD ACIS::StraightDef
#define ACIS_ROWS_BASE ACIS::CurveDef
#define ACIS_ROWS_TABLE "modeler/acis/geometry/curves/StraightDef.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"
