/*
 * Fills the registry so that a record, definition or subtype name leads to a factory, and makes
 * curve records directly from geometry-library curves. Straight and Ellipse stream themselves as
 * the Curve base part followed by their own m_def. The factory templates make an object that knows
 * just its File; its data come later through readFrom. createCurveRecord bypasses the registry and
 * picks the record class by the curve's type.
 */
#include "modeler/acis/geometry/curves/AcisCurveRecords.h"

#include <iterator>

#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "modeler/acis/ABException.h"
#include "modeler/acis/geometry/curves/Ellipse.h"
#include "modeler/acis/geometry/curves/IntCurSubtypes.h"
#include "modeler/acis/geometry/curves/Intcurve.h"
#include "modeler/acis/geometry/curves/Straight.h"
#include "modeler/acis/records/AcisRecordFactory.h"

namespace ACIS
{
// The base part comes first in the stream and writeTo uses the same order; swapping the calls on
// one side alone would break reading back.
AUXStreamIn& Straight::readFrom(AUXStreamIn& in)
{
    Curve::readFrom(in);
    return m_def.readFrom(in);
}
AUXStreamOut& Straight::writeTo(AUXStreamOut& out)
{
    Curve::writeTo(out);
    return m_def.writeTo(out);
}
AUXStreamIn& Ellipse::readFrom(AUXStreamIn& in)
{
    Curve::readFrom(in);
    return m_def.readFrom(in);
}
AUXStreamOut& Ellipse::writeTo(AUXStreamOut& out)
{
    Curve::writeTo(out);
    return m_def.writeTo(out);
}

namespace
{
template <class T>
ENTITY* createCurveRecordOf(File* pFile)
{
    return new T(pFile);
}
template <class T>
Definition* createCurveDefOf(File* pFile)
{
    return new T(pFile);
}

const RecordRow kCurveRecords[] = {
    {Straight::kRecordName, createCurveRecordOf<Straight>},
    {Ellipse::kRecordName, createCurveRecordOf<Ellipse>},
    {Intcurve::kRecordName, createCurveRecordOf<Intcurve>},
};
// In the order of look-up.
const DefinitionRow kCurveDefinitions[] = {
    {EllipseDef::kName, createCurveDefOf<EllipseDef>},
    {IntcurveDef::kName, createCurveDefOf<IntcurveDef>},
    {StraightDef::kName, createCurveDefOf<StraightDef>},
    {Degenerate_curveDef::kName, createCurveDefOf<Degenerate_curveDef>},
    {Null_curveDef::kName, createCurveDefOf<Null_curveDef>},
};
} // namespace

void registerCurveRecords()
{
    registerRecords(kCurveRecords, std::size(kCurveRecords));
    registerDefinitions(kCurveDefinition, kCurveDefinitions, std::size(kCurveDefinitions));
    registerIntCurSubtypes();
}

Curve* createCurveRecord(File* pFile, const WzGeCurve3d& curve)
{
    // The type tag justifies each static_cast below, so a new case must cast to the class that
    // reports that tag.
    switch (curve.type())
    {
    case kCircArc3d:
        // A circular arc is widened to an elliptical one, as Ellipse serves both.
        return new Ellipse(pFile, WzGeEllipArc3d(static_cast<const WzGeCircArc3d&>(curve)));
    case kEllipArc3d:
        return new Ellipse(pFile, static_cast<const WzGeEllipArc3d&>(curve));
    case kLineSeg3d:
    {
        const auto& segment = static_cast<const WzGeLineSeg3d&>(curve);
        WzGeVector3d direction = segment.endPoint() - segment.startPoint();
        // A segment whose ends coincide keeps its zero direction, which cannot be normalized. Ends
        // (1,0,0) and (1,0,5) give (0,0,5), then (0,0,1); the length 5 is not handed on.
        if (!direction.isZeroLength()) direction.normalize();
        return new Straight(pFile, segment.startPoint(), direction);
    }
    case kNurbCurve3d:
        // The subtype joins the file's subtypes, which own it.
        return new Intcurve(pFile, new Exact_int_cur(pFile, static_cast<const WzGeNurbCurve3d&>(curve)));
    default:
        throw ABException(kAbBadToken);
    }
}
} // namespace ACIS
