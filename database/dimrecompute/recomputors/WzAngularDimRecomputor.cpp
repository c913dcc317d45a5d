// The 3-point and 2-line angular recomputors: points in and out, the angle
// and its text, and the block from the angular engine's results.

#include "database/dimrecompute/recomputors/WzAngularDimRecomputor.h"

#include <cmath>
#include <string>

#include "database/curves/WzDbArc.h"
#include "database/annotation/WzDbDimensionObjectContextData.h"
#include "database/dimensions/WzDbDimStyleTableRecord.h"
#include "database/dimensions/kinds/WzDb2LineAngularDimension.h"
#include "database/dimensions/kinds/WzDb3PointAngularDimension.h"
#include "database/dimrecompute/WzDimMeasurementFormat.h"
#include "database/dimrecompute/engines/WzAngularRecomputorEngine.h"
#include "runtime/errors/WzError.h"

namespace
{
constexpr double kAngRecPi = 3.14159265358979323846;
constexpr double kAngRecTwoPi = 2.0 * kAngRecPi;

// The length is passed along, so the copy takes as many units as the string reports and does not
// stop at the first zero unit.
std::u16string angU16(const WzString& text) { return std::u16string(text.chars(), std::size_t(text.getLength())); }

// Brings a world point into the dimension's plane and drops its elevation, so that later
// distances, cross products and angles are purely 2D. The lost elevation has to be supplied again
// when a result goes back through angToWorld.
WzGePoint3d angInPlane(const WzGePoint3d& world, const WzGeMatrix3d& toPlane)
{
    WzGePoint3d p = world;
    p.transformBy(toPlane);
    p.z = 0.0;
    return p;
}

// A plane point at the given elevation in world coordinates.
WzGePoint3d angToWorld(const WzGePoint3d& plane, double z, const WzGeVector3d& normal)
{
    WzGePoint3d p(plane.x, plane.y, z);
    p.transformBy(wzDimPlaneToWorld(normal));
    return p;
}

// The alignment code "\\A" n ";" put before a value with tolerances.
std::u16string angToleranceAlignment(int code)
{
    // to_string yields only ASCII characters, so widening them one by one gives valid UTF-16. Code
    // 1 becomes "\A1;".
    const std::string digits = std::to_string(code);
    return u"\\A" + std::u16string(digits.begin(), digits.end()) + u";";
}

// True only for the same sense of direction: opposite vectors fail, so callers that accept both
// senses also test the negated vector. A zero vector has no direction and is rejected before
// wzUnit is asked to scale it.
bool angAlong(const WzGeVector3d& a, const WzGeVector3d& b)
{
    if (a.isZeroLength() || b.isZeroLength()) return false;
    return wzUnit(a).isEqualTo(wzUnit(b));
}
} // namespace

// Makes one piece of the dimension line as an arc with the style's dimension line colour and
// weight. The caller must append it to the entity list itself. The centre is taken as given, in
// plane coordinates, and no normal is set here.
WzSmartPtr<WzDbEntity> wzDimLineArc(const WzDimRecomputor& r, const WzGePoint3d& centre, double radius,
                                    double startAngle, double endAngle, const WzDbDimStyleTableRecord* s)
{
    // Takes off one turn at most, so angles are expected below two turns. Each end is reduced by
    // itself: a piece from 6.0 to 7.0 becomes 6.0 to about 0.717, with the end now numerically
    // below the start. Exactly one turn stays as it is.
    if (startAngle > kAngRecTwoPi) startAngle -= kAngRecTwoPi;
    if (endAngle > kAngRecTwoPi) endAngle -= kAngRecTwoPi;
    WzSmartPtr<WzDbArc> pArc = WzDbArc::createObject();
    pArc->setCenter(centre);
    pArc->setRadius(radius);
    pArc->setStartAngle(startAngle);
    pArc->setEndAngle(endAngle);
    pArc->setColor(s->dimclrd());
    pArc->setLineWeight(s->dimlwd());
    pArc->setLinetype(r.dimLineLinetypeId);
    pArc->setLinetypeScale(r.linetypeScale);
    pArc->setTransparency(r.transparency);
    return pArc;
}

// Adds the leaders to a moved or outside text and then prepares the gap the text cuts into the
// arc. It has to run once the text has its final place and direction, and before
// wzAddDimensionArc, which draws its pieces from the cut angles.
void wzAddTextLeadersAndCut(WzDimRecomputor& r, WzAngularRecomputorEngine& engine, WzDimEntityList& entities,
                            WzDbDimStyleTableRecord* s, WzDbMText* pText)
{
    const auto addPiece = [&](const WzGePoint3d& from, const WzGePoint3d& to) {
        // The break index goes to the entity just appended, so the push must come first. Leaders
        // share index 3 with the arc pieces.
        entities.push_back(r.dimLine(from, to, s));
        r.setBreakIndex(entities.back().get(), 3);
    };
    if (engine.hasMoveLeader)
    {
        // A moved text's leader is bent: both pieces meet in moveLeaderPoint2, and the second one
        // ends at the default text point.
        addPiece(engine.moveLeaderPoint1, engine.moveLeaderPoint2);
        addPiece(engine.moveLeaderPoint2, engine.defaultTextPoint);
    }
    if (engine.hasLeaderLine) addPiece(engine.leaderStart, engine.leaderEnd);
    if (pText)
    {
        // The text is measured again because its direction may have changed since the first
        // measurement, and the rotation is copied before the cut angles are computed. Without a
        // text there is nothing to break the line.
        engine.measureText(pText, true);
        engine.textRotation = pText->rotation();
    }
    else
        engine.textBreaksDimLine = false;
    engine.computeTextCutAngles(true);
}

// Draws the arc in zero, one or two pieces, the short arcs outside the extension lines, and the
// arrowheads. The fit results (arrowsInside, textInside) and the text cut must already be in the
// engine. dimLineMode picks the form: 1 is one piece, other values leave room for the text.
void wzAddDimensionArc(WzDimRecomputor& r, WzAngularRecomputorEngine& engine, WzDimEntityList& entities,
                       WzDbDimStyleTableRecord* s, bool userPlaced, bool arcLength)
{
    const int tmove = s->dimtmove();
    const double asz = s->dimasz() * s->dimscale();
    const bool sd1 = s->dimsd1() != 0, sd2 = s->dimsd2() != 0;
    // Suppressing both halves removes the arc here only when the text is outside. With the text
    // inside, the gap branch below reaches the same result, as neither of its cases adds an arc.
    const bool bothOff = sd1 && sd2 && !engine.textInside;
    bool noArc = bothOff;
    engine.computeArrowSides();
    engine.computeArrowDirections();
    engine.addOutsideArcs(asz, s->dimsoxd() != 0);
    // With the arrows outside, dimtofl decides between a full arc between the extension lines and
    // none. A user-placed text with dimtmove 2 is exempt, except for arc length dimensions, and
    // keeps the mode the engine chose.
    if (!engine.arrowsInside && (arcLength || !userPlaced || tmove != 2))
    {
        if (s->dimtofl())
            engine.dimLineMode = 1;
        else
            noArc = true;
    }
    // A leader needs an arc to start from, so this overrules both the suppression and the dimtofl
    // decision above. It must therefore come after them.
    if (tmove == 1 && (engine.hasLeaderLine || engine.hasMoveLeader))
    {
        noArc = false;
        engine.dimLineMode = 1;
    }
    // Called after the arrow sides and the mode are settled, since the pieces below start and end
    // at arcStartAngle and arcEndAngle.
    engine.computeArcEnds();
    const auto addArc = [&](double from, double to) {
        entities.push_back(wzDimLineArc(r, engine.arcCenter, engine.arcRadius, from, to, s));
        r.setBreakIndex(entities.back().get(), 3);
    };
    // The outside arcs follow the suppression of their own side and are drawn even when noArc
    // drops the middle one.
    if (engine.hasOutsideArc1 && !sd1) addArc(engine.outsideArc1.startAngle, engine.outsideArc1.endAngle);
    if (engine.hasOutsideArc2 && !sd2) addArc(engine.outsideArc2.startAngle, engine.outsideArc2.endAngle);
    if (!noArc)
    {
        const int mode = engine.dimLineMode;
        if ((sd1 || sd2) && engine.textInside)
        {
            // One suppressed half leaves the other, and mode 2 also keeps the text's own span
            // clear. With the arc from 0.2 to 1.4, the gap from 0.7 to 0.9 and the first half off,
            // mode 2 draws 0.9 to 1.4, other modes 0.7 to 1.4, passing the text.
            engine.computeTextGap();
            if (sd1 && !sd2)
                addArc(mode == 2 ? engine.textGapEndAngle : engine.textGapStartAngle, engine.arcEndAngle);
            else if (sd2 && !sd1)
                addArc(engine.arcStartAngle, mode == 2 ? engine.textGapStartAngle : engine.textGapEndAngle);
        }
        else if (mode != 1)
        {
            // Two pieces, on either side of the text. A single suppressed half has no effect here,
            // because this point is reached with dimsd1 or dimsd2 set only when the text is
            // outside.
            addArc(engine.arcStartAngle, engine.textCutStartAngle);
            addArc(engine.textCutEndAngle, engine.arcEndAngle);
        }
        else if (engine.arrowsInside)
            addArc(engine.arcStartAngle, engine.arcEndAngle);
        else
            addArc(engine.startAngle, engine.endAngle);
        // Both arrowheads of a one-piece arc to an outside text.
        if (!engine.textInside && mode == 1 && (arcLength || !userPlaced))
        {
            // Clears the flags in the style object itself, which the arrowhead calls below
            // receive, so neither arrowhead is dropped for a suppressed half. The local sd1 and
            // sd2 keep the old values, and the change to the style outlasts this call.
            s->setDIMSD1(false);
            s->setDIMSD2(false);
        }
    }

    // Arrowheads.
    if (engine.arrowsInside || !s->dimsoxd())
    {
        // Arrowheads are left out only when they would stand outside and dimsoxd is set, the same
        // setting that was passed to addOutsideArcs.
        r.addArrowhead1(engine.dimLineStart, engine.arrow1Direction, entities, s);
        r.addArrowhead2(engine.dimLineEnd, engine.arrow2Direction, entities, s);
    }
}

// The annotation scale's own arc point wins over the dimension's. The cast gives null for a null
// context as well as for data of another kind, and both fall back to the dimension's point.
WzGePoint3d wzArcPointOf(const WzGePoint3d& own, const WzDbDimensionObjectContextData* pContext)
{
    const auto* pData = dynamic_cast<const WzDbAngularDimensionObjectContextData*>(pContext);
    return pData ? pData->arcPoint() : own;
}

// Does nothing for a null context or data of another kind. Writing to the dimension itself is a
// separate step in setDimParams.
void wzWriteArcPoint(const WzGePoint3d& point, WzDbDimensionObjectContextData* pContext)
{
    if (auto* pData = dynamic_cast<WzDbAngularDimensionObjectContextData*>(pContext)) pData->setArcPoint(point);
}

void Wz3PointAngularDimRecomputor::getDimParams(const WzDbDimension* pDimension,
                                                WzDbDimensionObjectContextData* pContext)
{
    // The base class reads the common values first, so they are already filled in when a wrong
    // dimension kind makes this throw.
    WzDimRecomputor::getDimParams(pDimension, pContext);
    const auto* p = dynamic_cast<const WzDb3PointAngularDimension*>(pDimension);
    if (!p) throw WzError_NotThatKindOfClass(pDimension->dynamicClass(), WzDb3PointAngularDimension::desc());
    xLine1Point = p->extLine1Origin();
    xLine2Point = p->extLine2Origin();
    centerPoint = p->angleVertex();
    // Here definingPoint is the point on the arc and centerPoint the vertex. The 2-line kind uses
    // the same two members for the ends of its second line.
    definingPoint = wzArcPointOf(p->arcPoint(), pContext);
    extArcOn = p->extArcOn();
}

// Only the arc point goes back, because building the block can move it while the origins and the
// vertex are plain input. The context data gets it whenever it is angular, the dimension only if
// writesDimension allows.
void Wz3PointAngularDimRecomputor::setDimParams(WzDbDimension* pDimension, WzDbDimensionObjectContextData* pContext)
{
    WzDimRecomputor::setDimParams(pDimension, pContext);
    auto* p = dynamic_cast<WzDb3PointAngularDimension*>(pDimension);
    if (!p) throw WzError_NotThatKindOfClass(pDimension->dynamicClass(), WzDb3PointAngularDimension::desc());
    wzWriteArcPoint(definingPoint, pContext);
    if (writesDimension(pContext)) p->setArcPoint(definingPoint);
}

void Wz2LineAngularDimRecomputor::getDimParams(const WzDbDimension* pDimension,
                                               WzDbDimensionObjectContextData* pContext)
{
    WzDimRecomputor::getDimParams(pDimension, pContext);
    const auto* p = dynamic_cast<const WzDb2LineAngularDimension*>(pDimension);
    if (!p) throw WzError_NotThatKindOfClass(pDimension->dynamicClass(), WzDb2LineAngularDimension::desc());
    arcPoint = wzArcPointOf(p->arcPoint(), pContext);
    xLine1Point = p->line1Start();
    xLine2Point = p->line1End();
    centerPoint = p->line2Start();
    definingPoint = p->line2End();
    lineExtArcOn = p->extArcOn();
}

void Wz2LineAngularDimRecomputor::setDimParams(WzDbDimension* pDimension, WzDbDimensionObjectContextData* pContext)
{
    WzDimRecomputor::setDimParams(pDimension, pContext);
    auto* p = dynamic_cast<WzDb2LineAngularDimension*>(pDimension);
    if (!p) throw WzError_NotThatKindOfClass(pDimension->dynamicClass(), WzDb2LineAngularDimension::desc());
    wzWriteArcPoint(arcPoint, pContext);
    if (writesDimension(pContext)) p->setArcPoint(arcPoint);
}

// Measures with a throwaway engine, so it does not depend on buildDimBlock. The points must be set
// before transformToPlane. The result is also stored in measurement, which buildMeasurementText
// formats, so the text has to be built afterwards.
double Wz3PointAngularDimRecomputor::computeMeasurement(WzDbDimStyleTableRecord*)
{
    Wz3PointAngularRecomputorEngine engine;
    engine.centerPoint = centerPoint;
    engine.arcPoint = definingPoint;
    engine.xLine1Point = xLine1Point;
    engine.xLine2Point = xLine2Point;
    engine.transformToPlane(wzDimWorldToPlane(normal));
    measurement = engine.measure();
    return measurement;
}

// Finds the lines' crossing and which of the four sectors around it holds the arc point. On
// success e1 to e2 is the counterclockwise sweep of that sector, below half a turn. Returns false,
// leaving the output untouched, when either line has no length in the plane.
bool Wz2LineAngularDimRecomputor::analyseLines(LineAnalysis& out) const
{
    const WzGeMatrix3d m = wzDimWorldToPlane(normal);
    const WzGePoint3d a = angInPlane(arcPoint, m), s1 = angInPlane(xLine1Point, m), e1 = angInPlane(xLine2Point, m);
    const WzGePoint3d s2 = angInPlane(centerPoint, m), e2 = angInPlane(definingPoint, m);
    WzGeVector3d d1 = s2 - e2, d2 = e1 - s1;
    if (d1.isZeroLength() || d2.isZeroLength()) return false;
    WzGePoint3d c;
    if (!wzIntersectLines2d(c, e2, s1, d1, d2)) c = (e1.isEqualTo(e2) || e1.isEqualTo(s2)) ? e1 : s1;
    c.z = 0.0;
    out.centre = c;
    out.radius = c.distanceTo(a);
    int n = 0;
    WzGeVector3d da = a - c;
    // Swaps so that the counterclockwise turn from d1 to d2 is at most half a turn, which the
    // cross product test below relies on.
    if (wzCcwAngle(d1, d2) > kAngRecPi)
    {
        std::swap(d1, d2);
        ++n;
    }
    // Turns an obtuse sector into its acute neighbour. Directions at 0 and 120 degrees become 120
    // and 180, a sweep of 60. The lines change places again, hence the count.
    if (wzCcwAngle(d1, d2) > kAngRecPi / 2.0)
    {
        const WzGeVector3d t = d1;
        d1 = d2;
        d2 = -t;
        ++n;
    }
    // An arc point exactly on a line would belong to two sectors at once. It is turned by 0.01
    // radians away from the acute sector, so the tie goes to the neighbouring larger angle.
    if (angAlong(da, d1) || angAlong(da, -d1))
        da = wzRotated(da, -0.01);
    else if (angAlong(da, d2) || angAlong(da, -d2))
        da = wzRotated(da, 0.01);
    // Both cross products are non-negative only between d1 and d2, provided the sweep stays below
    // half a turn. An arc point on the centre gives zeros and so keeps the first sector.
    const auto inSweep = [&]() { return d1.crossProduct(da).z >= 0.0 && da.crossProduct(d2).z >= 0.0; };
    if (!inSweep())
    {
        // Tries the opposite sector, then the two neighbours. With d1 at 120, d2 at 180 and the
        // arc point at 30 degrees, the opposite 300 to 360 fails, and the exchange gives 0 to 120,
        // which holds it. Negating both keeps the lines' order, so only the exchange is counted.
        d1 = -d1;
        d2 = -d2;
        if (!inSweep())
        {
            const WzGeVector3d t = d1;
            d1 = d2;
            d2 = -t;
            ++n;
            if (!inSweep())
            {
                d1 = -d1;
                d2 = -d2;
            }
        }
    }
    out.e1 = d1;
    out.e2 = d2;
    out.odd = (n % 2) != 0;
    return true;
}

double Wz2LineAngularDimRecomputor::computeMeasurement(WzDbDimStyleTableRecord*)
{
    LineAnalysis lines;
    // angleTo cannot tell a sweep from its complement to a full turn, which is enough because
    // analyseLines returns sweeps below half a turn. Lines without length measure 0.
    measurement = analyseLines(lines) ? lines.e1.angleTo(lines.e2) : 0.0;
    return measurement;
}

std::u16string Wz3PointAngularDimRecomputor::buildMeasurementText(const WzDbDimStyleTableRecord* s)
{
    int precision = s->dimadec();
    // An angular precision of -1 defers to the linear one. The result is then held within 0 to 8,
    // so other negative values mean no decimals.
    if (precision == -1) precision = s->dimdec();
    precision = precision < 0 ? 0 : (precision > 8 ? 8 : precision);
    const int unit = s->dimaunit();
    double minus = s->dimtm(), plus = s->dimtp();
    // The measurement is in radians, so the tolerances are converted to match: 5 degrees become
    // about 0.0873, and 100 gradians about 1.5708. Other units leave them unchanged.
    if (unit == 0 || unit == 1)
    {
        minus *= kAngRecPi / 180.0;
        plus *= kAngRecPi / 180.0;
    }
    else if (unit == 2)
    {
        minus *= kAngRecPi / 200.0;
        plus *= kAngRecPi / 200.0;
    }
    const std::u16string user = angU16(dimText);
    std::u16string text;
    // A user text without "<>" replaces the measurement altogether, so neither tolerances nor
    // dimpost apply to it.
    if (!user.empty() && user.find(u"<>") == std::u16string::npos)
        text = user;
    else
    {
        wzdimfmt::NumberFormat number;
        number.angular = true;
        number.unit = unit;
        number.precision = precision;
        number.zeroSuppression = s->dimazin();
        number.separator = s->dimdsep();
        number.heightFactor = s->dimtfac();
        wzdimfmt::ToleranceFormat tolerance;
        tolerance.limits = s->dimlim() != 0;
        tolerance.tolerance = s->dimtol() != 0;
        tolerance.minus = minus;
        tolerance.plus = plus;
        tolerance.toleranceZeroSuppression = s->dimazin();
        tolerance.toleranceHeightFactor = s->dimtfac();
        tolerance.tolerancePrecision = precision;
        tolerance.textHeight = s->dimtxt() * s->dimscale();
        tolerance.toleranceAlign = toleranceAlign;
        std::u16string formatted = wzdimfmt::formatMeasurementText(measurement, number, tolerance, angU16(s->dimpost()));
        if (s->dimtolj() != 0) formatted = angToleranceAlignment(s->dimtolj()) + formatted;
        if (user.empty())
            text = formatted;
        else
        {
            text = user;
            // The search goes on behind the inserted value, so a "<>" inside that value is not
            // replaced again and the loop ends. Each "<>" of the user's text gets the same value.
            for (std::size_t at = text.find(u"<>"); at != std::u16string::npos; at = text.find(u"<>", at + formatted.size()))
                text.replace(at, 2, formatted);
        }
    }
    // "\X" becomes an ordinary paragraph break "\P", since the angular block does not split its
    // text around the line. The length stays the same, so positions remain valid.
    for (std::size_t at = text.find(u"\\X"); at != std::u16string::npos; at = text.find(u"\\X", at + 2))
        text[at + 1] = u'P';
    return text;
}

void Wz3PointAngularDimRecomputor::buildDimBlock(WzDimEntityList& entities, WzDbDimStyleTableRecord* s)
{
    Wz3PointAngularRecomputorEngine engine;
    engine.database = database;
    engine.centerPoint = centerPoint;
    engine.arcPoint = definingPoint;
    engine.xLine1Point = xLine1Point;
    engine.xLine2Point = xLine2Point;
    engine.transformToPlane(wzDimWorldToPlane(normal));
    horizontalAxes(engine.horizontalDirection, engine.verticalDirection);
    engine.setTextParams(s->dimjust(), s->dimtad(), s->dimgap() * s->dimscale());
    // With dimtmove 0 a moved text takes the arc with it. The arc is refitted before setupGeometry
    // and computeAngles, so that they work on the new radius, and the moved point is kept in world
    // coordinates.
    if (userTextPosition && s->dimtmove() == 0)
    {
        engine.textMiddle = WzGePoint3d(textPosition.x, textPosition.y, 0.0);
        engine.textUserPositioned = true;
        engine.fitArcToText();
        definingPoint = angToWorld(engine.arcPoint, textPosition.z, normal);
    }
    engine.setupGeometry();
    engine.computeAngles();
    // A 3-point dimension has a fixed ray order and asks for both extension lines.
    buildFromEngine(engine, entities, s, false, false, true, true, extArcOn);
}

void Wz2LineAngularDimRecomputor::buildDimBlock(WzDimEntityList& entities, WzDbDimStyleTableRecord* s)
{
    const WzGeMatrix3d m = wzDimWorldToPlane(normal);
    const WzGePoint3d a = angInPlane(arcPoint, m), s1 = angInPlane(xLine1Point, m), e1 = angInPlane(xLine2Point, m);
    const WzGePoint3d s2 = angInPlane(centerPoint, m), e2 = angInPlane(definingPoint, m);
    LineAnalysis lines;
    if (!analyseLines(lines))
    {
        // Without a usable angle the block holds only its definition points, in the same order as
        // a complete one: arc point first, then the ends of the lines.
        for (const WzGePoint3d& p : {a, s2, s1, e1, e2}) addDefinitionPoint(p, entities);
        return;
    }
    Wz2LineAngularRecomputorEngine engine;
    engine.database = database;
    horizontalAxes(engine.horizontalDirection, engine.verticalDirection);
    engine.setTextParams(s->dimjust(), s->dimtad(), s->dimgap() * s->dimscale());
    const WzGePoint3d c = lines.centre;
    const bool moveArc = userTextPosition && s->dimtmove() == 0;
    // For a moved text the radius is its distance from the centre: a text 3 across and 4 up from
    // it gives 5. Otherwise the arc point sets the radius.
    const double b = moveArc ? c.distanceTo(WzGePoint3d(textPosition.x, textPosition.y, 0.0)) : lines.radius;
    WzGeVector3d r1 = lines.e1, r2 = lines.e2;
    if (lines.odd) std::swap(r1, r2);
    const WzGePoint3d end1 = c + wzUnit(r1) * b, end2 = c + wzUnit(r2) * b;
    engine.dimLine1Point = end1;
    engine.dimLine2Point = end2;
    engine.startAngle = wzCcwAngle(WzGeVector3d(1.0, 0.0, 0.0), r1);
    engine.endAngle = wzCcwAngle(WzGeVector3d(1.0, 0.0, 0.0), r2);
    engine.arcRadius = b;
    engine.centerPoint = c;
    engine.arcCenter = c;
    engine.arcPoint = a;
    // The extension line from the arc end back to its line, or none when the
    // arc ends on the line itself.
    const auto origin = [&](const WzGePoint3d& end, const WzGePoint3d& first, const WzGePoint3d& second,
                            bool& needed) {
        // The arc end lies on the line when its distances to both ends add up to the line's
        // length. For a line from 2 to 6 on a ray, an end at 4 gives 2 + 2 - 4 = 0. A point is
        // still returned, preferably on the arc end's side of the centre.
        if (std::fabs(second.distanceTo(end) + first.distanceTo(end) - first.distanceTo(second)) < 1e-6)
        {
            needed = false;
            return angAlong(end - c, first - c) ? first : second;
        }
        needed = true;
        // For the same line, an arc end at 8 is reached from 6. An end at -3, across the centre at
        // 0, is 5 from the line but 3 from the centre, so the extension starts at the centre.
        const WzGePoint3d nearer = end.distanceTo(first) < end.distanceTo(second) ? first : second;
        return end.distanceTo(nearer) < end.distanceTo(c) ? nearer : c;
    };
    bool needed1 = true, needed2 = true;
    engine.xLine1Point = origin(end1, e2, s2, needed1);
    engine.xLine2Point = origin(end2, s1, e1, needed2);
    engine.xLine1Needed = needed1;
    engine.xLine2Needed = needed2;
    engine.linesSwapped = false;
    if (moveArc)
    {
        engine.textMiddle = WzGePoint3d(textPosition.x, textPosition.y, 0.0);
        engine.textUserPositioned = true;
        engine.fitArcToText();
        arcPoint = angToWorld(engine.arcPoint, textPosition.z, normal);
    }
    else
        engine.setupTwoLineGeometry();
    // linesSwapped is read only now, after the geometry calls have had the chance to change it.
    buildFromEngine(engine, entities, s, true, engine.linesSwapped, engine.xLine1Needed, engine.xLine2Needed,
                    lineExtArcOn);
    // The two lines as given, after the arc point.
    for (const WzGePoint3d& p : {s2, s1, e1, e2}) addDefinitionPoint(p, entities);
}

// Shared by both angular kinds: settles the text and arrow fit, then appends leaders, extension
// lines, arc, arrowheads, text and definition points in that order. The engine must arrive with
// its plane geometry and angles ready.
void Wz3PointAngularDimRecomputor::buildFromEngine(WzAngularRecomputorEngine& engine, WzDimEntityList& entities,
                                                   WzDbDimStyleTableRecord* s, bool twoLine, bool swappedRays,
                                                   bool extension1, bool extension2, bool extensionArc)
{
    const double scale = s->dimscale();
    const int tmove = s->dimtmove();
    const double exe = s->dimexe() * scale;
    WzGeVector3d xAxis = engine.horizontalDirection, yAxis = engine.verticalDirection;

    // Arrowheads.
    const double asz = s->dimasz() * scale;
    // An arrow block without length needs no room at its end, while the nominal size is still
    // passed for the rest of the layout.
    const double size1 = isZeroLengthArrow(s->arrowBlockId(0)) ? 0.0 : asz;
    const double size2 = isZeroLengthArrow(s->arrowBlockId(1)) ? 0.0 : asz;
    engine.setArrowSizes(size1, size2, asz, arrow1Flipped, arrow2Flipped);
    engine.textInsideHorizontal = s->dimtih() != 0;
    engine.textOutsideHorizontal = s->dimtoh() != 0;
    engine.textVerticalPosition = s->dimtvp();

    // Text.
    WzSmartPtr<WzDbMText> pText = makeDimensionMText(s);
    WzSmartPtr<WzDbMText> label, rate;
    if (inspection)
    {
        engine.setInspectionParams((inspectionFlags & 0x10) != 0, (inspectionFlags & 0x20) != 0,
                                   (inspectionFlags & 0x3) != 0);
        makeInspectionMTexts(label, rate, s);
    }
    const bool rotated = std::fabs(textRotation) > 1e-10;
    // Applies the user's text rotation relative to the horizontal direction. Rotations up to 1e-10
    // count as none, and textAngled then tells the engine to choose the direction.
    const auto turnText = [&]() {
        if (rotated && pText)
        {
            pText->setDirection(wzRotated(xAxis, textRotation));
            engine.textRotation = pText->rotation();
            engine.textAngled = true;
        }
        else
            engine.textAngled = false;
    };
    if (userTextPosition)
    {
        engine.textMiddle = WzGePoint3d(textPosition.x, textPosition.y, 0.0);
        engine.textUserPositioned = true;
        engine.textInside = false;
        turnText();
        if (pText)
        {
            pText->setLocation(engine.textMiddle);
            engine.measureText(pText.get(), false);
        }
        if (inspection) engine.measureInspectionTexts(label.get(), rate.get(), true);
        engine.placeMovedText(tmove, asz, exe);
        if (twoLine && tmove == 0)
        {
            // decideFit may move the text, but the place the user chose must stand, so only its
            // decision about the fit is kept.
            const WzGePoint3d kept = engine.textMiddle;
            engine.decideFit(s->dimatfit(), s->dimtix() != 0);
            engine.textMiddle = kept;
        }
        else
        {
            // Only the arrows are tested here. If they go outside, the text no longer breaks the
            // line.
            engine.testFit(false, true, false);
            engine.arrowsInside = engine.arrowsFit;
            if (!engine.arrowsInside) engine.textBreaksDimLine = false;
        }
        if (pText)
        {
            pText->setDirection(rotated ? wzRotated(xAxis, textRotation) : engine.textDirection);
            pText->setLocation(engine.textMiddle);
        }
    }
    else if (pText)
    {
        // The text is first laid along the arc's tangent at the default point, because the fit
        // depends on its measured size. The final direction and place are known only after
        // decideFit and placeTextDefault, so both are set a second time.
        engine.textMiddle = engine.defaultTextPoint;
        pText->setDirection(wzUnit(WzGeVector3d(0.0, 0.0, 1.0).crossProduct(engine.textRadialDirection)));
        pText->setLocation(engine.defaultTextPoint);
        engine.textRotation = pText->rotation();
        engine.measureText(pText.get(), false);
        if (inspection) engine.measureInspectionTexts(label.get(), rate.get(), true);
        turnText();
        engine.decideFit(s->dimatfit(), s->dimtix() != 0);
        engine.placeTextDefault(tmove, exe);
        pText->setDirection(rotated ? wzRotated(xAxis, textRotation) : engine.textDirection);
        pText->setLocation(engine.textMiddle);
        // The computed place is handed back in plane coordinates, keeping the elevation, which
        // angToWorld needs further down.
        textPosition = WzGePoint3d(engine.textMiddle.x, engine.textMiddle.y, textPosition.z);
    }
    else
    {
        // Without a text only the arrows have to fit. Counting it as inside makes a single
        // suppressed half take the gap branch of wzAddDimensionArc.
        engine.testFit(false, true, false);
        engine.arrowsInside = engine.arrowsFit;
        engine.textInside = true;
        engine.textBreaksDimLine = false;
    }

    wzAddTextLeadersAndCut(*this, engine, entities, s, pText.get());

    // Extension lines.
    const auto extension = [&](bool asFirst, const WzGePoint3d& from, const WzGePoint3d& to, int index) {
        const bool made = asFirst ? addExtensionLine1(from, to, entities, s, 0.0, yAxis)
                                  : addExtensionLine2(from, to, entities, s, 0.0, yAxis);
        // Only a line that was really added may be given an index, otherwise the last entity of
        // the list, an unrelated one, would receive it.
        if (made) setBreakIndex(entities.back().get(), index);
    };
    if (extension1) extension(!swappedRays, engine.xLine1Point, engine.dimLine1Point, swappedRays ? 1 : 0);
    if (extension2) extension(swappedRays, engine.xLine2Point, engine.dimLine2Point, swappedRays ? 0 : 1);

    wzAddDimensionArc(*this, engine, entities, s, userTextPosition, false);

    // The text and its frame.
    if (pText && inspection)
        addInspectionTexts(s, engine, pText.get(), label, rate, pText->direction(), entities);
    else if (pText)
    {
        entities.push_back(pText);
        addTextBox(s, pText.get(), entities);
    }

    // An arc reaching out to a moved text.
    if (userTextPosition && extensionArc)
    {
        // Placing the text may have changed textMiddle, so the user's own point is restored before
        // the reach of the arc is computed.
        engine.textMiddle = WzGePoint3d(textPosition.x, textPosition.y, 0.0);
        if (engine.computeArcExtensionToText(tmove))
            entities.push_back(wzDimLineArc(*this, engine.arcCenter, engine.arcRadius, engine.textArcStartAngle,
                                            engine.textArcEndAngle, s));
    }

    // The arc point a third in from the end away from the text.
    engine.updateArcPoint();
    storedArcPoint() = angToWorld(engine.arcPoint, textPosition.z, normal);
    // Set last, after measuring and framing, so the layout works with the attachment the text was
    // made with. Values outside 1 to 9 leave that one in place.
    if (pText && textAttachment >= 1 && textAttachment <= 9) pText->setAttachment(textAttachment);

    if (twoLine)
    {
        // The 2-line kind adds its lines' four points after this one.
        addDefinitionPoint(engine.arcPoint, entities);
        return;
    }
    for (const WzGePoint3d& p : {engine.centerPoint, engine.xLine1Point, engine.xLine2Point, engine.arcPoint})
        addDefinitionPoint(p, entities);
}
