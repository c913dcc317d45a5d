// The aligned and rotated recomputors: points in and out, the measurement,
// and the block built from the linear engine's results.

#include "database/dimrecompute/recomputors/WzAlignedDimRecomputor.h"

#include <algorithm>
#include <cmath>

#include "database/annotation/WzDbDimensionObjectContextData.h"
#include "database/dimensions/WzDbDimStyleTableRecord.h"
#include "database/dimensions/kinds/WzDbAlignedDimension.h"
#include "database/dimensions/kinds/WzDbRotatedDimension.h"
#include "database/dimrecompute/WzDimMeasurementFormat.h"
#include "database/dimrecompute/WzDimTextMeasure.h"
#include "database/dimrecompute/recomputors/WzRotatedDimRecomputor.h"
#include "database/dimrecompute/engines/WzAlignedRecomputorEngine.h"
#include "runtime/errors/WzError.h"

namespace
{
// Half of it, 45 degrees, is the slope of the ticks.
constexpr double kQuarterTurn = 1.57079632679489661923;

template <class T>
const T* linearKind(const WzDbDimension* pDimension)
{
    // The result is never null: a dimension of another kind ends in an exception, so the
    // getDimParams methods use the pointer unchecked.
    const T* p = dynamic_cast<const T*>(pDimension);
    if (!p) throw WzError_NotThatKindOfClass(pDimension->dynamicClass(), T::desc());
    return p;
}

WzGePoint3d inPlane(const WzGePoint3d& world, const WzGeMatrix3d& toPlane)
{
    // Works on a copy, so the members stay in world coordinates and can be projected as often as
    // needed.
    WzGePoint3d p = world;
    p.transformBy(toPlane);
    return p;
}
} // namespace

WzGePoint3d WzAlignedDimRecomputor::dimLinePointOf(const WzGePoint3d& own, const WzDbDimensionObjectContextData* pContext)
{
    // Context data of the matching kind takes precedence over the dimension's own point. A null
    // context or another kind falls back to that point.
    const auto* pData = dynamic_cast<const WzDbAlignedDimensionObjectContextData*>(pContext);
    return pData ? pData->dimLinePoint() : own;
}

void WzAlignedDimRecomputor::writeDimLinePoint(WzDbDimensionObjectContextData* pContext) const
{
    // Both the aligned and the rotated recomputor write through this, and a context of another
    // kind is silently left alone.
    if (auto* pData = dynamic_cast<WzDbAlignedDimensionObjectContextData*>(pContext))
        pData->setDimLinePoint(definingPoint);
}

void WzAlignedDimRecomputor::readLinearPoints(const WzGePoint3d& origin1, const WzGePoint3d& origin2,
                                              const WzGePoint3d& dimLinePoint, double obliqueAngle,
                                              const WzDbDimension* pDimension)
{
    xLine1Point = origin1;
    xLine2Point = origin2;
    definingPoint = dimLinePoint;
    // Zero stands for "no oblique angle" in every later test, so out-of-range, infinite and NaN
    // angles are turned into it here, and the extension lines become perpendicular.
    oblique = (std::fabs(obliqueAngle) > obliqueCutOff() || std::isnan(obliqueAngle)) ? 0.0 : obliqueAngle;
    jogSymbolOn = pDimension->jogSymbolOn();
    jogSymbolPosition = pDimension->jogSymbolPosition();
}

void WzAlignedDimRecomputor::getDimParams(const WzDbDimension* pDimension, WzDbDimensionObjectContextData* pContext)
{
    WzDimRecomputor::getDimParams(pDimension, pContext);
    const WzDbAlignedDimension* p = linearKind<WzDbAlignedDimension>(pDimension);
    // The shared reader takes the points as arguments because the two dimension classes are cast
    // separately; only the dimension line point may come from the context.
    readLinearPoints(p->extLine1Origin(), p->extLine2Origin(), dimLinePointOf(p->dimLinePoint(), pContext),
                     p->obliqueAngle(), pDimension);
    jogHeightFactor = p->jogSymbolHeight();
}

void WzRotatedDimRecomputor::getDimParams(const WzDbDimension* pDimension, WzDbDimensionObjectContextData* pContext)
{
    WzDimRecomputor::getDimParams(pDimension, pContext);
    const WzDbRotatedDimension* p = linearKind<WzDbRotatedDimension>(pDimension);
    rotation = p->rotation();
    // The rotation feeds sine and cosine in the measurement and the line directions, where one NaN
    // would spread to every point.
    if (!std::isfinite(rotation)) rotation = 0.0;
    readLinearPoints(p->extLine1Origin(), p->extLine2Origin(), dimLinePointOf(p->dimLinePoint(), pContext),
                     p->obliqueAngle(), pDimension);
    jogHeightFactor = p->jogSymbolHeight();
}

void WzAlignedDimRecomputor::setDimParams(WzDbDimension* pDimension, WzDbDimensionObjectContextData* pContext)
{
    WzDimRecomputor::setDimParams(pDimension, pContext);
    auto* p = dynamic_cast<WzDbAlignedDimension*>(pDimension);
    if (!p) throw WzError_NotThatKindOfClass(pDimension->dynamicClass(), WzDbAlignedDimension::desc());
    // The context receives the point whenever it is of the right kind, while the dimension itself
    // changes only if writesDimension agrees.
    writeDimLinePoint(pContext);
    if (writesDimension(pContext)) p->setDimLinePoint(definingPoint);
    if (jogSymbolOn) p->setJogSymbolPosition(jogSymbolPosition);
}

void WzRotatedDimRecomputor::setDimParams(WzDbDimension* pDimension, WzDbDimensionObjectContextData* pContext)
{
    WzDimRecomputor::setDimParams(pDimension, pContext);
    auto* p = dynamic_cast<WzDbRotatedDimension*>(pDimension);
    if (!p) throw WzError_NotThatKindOfClass(pDimension->dynamicClass(), WzDbRotatedDimension::desc());
    writeDimLinePoint(pContext);
    if (writesDimension(pContext)) p->setDimLinePoint(definingPoint);
    if (jogSymbolOn) p->setJogSymbolPosition(jogSymbolPosition);
}

void WzAlignedDimRecomputor::preprocess(WzDbDimStyleTableRecord* pStyle)
{
    // Slides the dimension line point along the line until it lies on the second extension line.
    // Origins (0,0) and (10,0) with a point at (4,3) give (10,3), the same dimension line with a
    // normalised defining point.
    const WzGeMatrix3d toPlane = wzDimWorldToPlane(normal);
    const WzGePoint3d p1 = inPlane(xLine1Point, toPlane), p2 = inPlane(xLine2Point, toPlane);
    const WzGePoint3d d0 = inPlane(definingPoint, toPlane);
    // Here the line follows the user's text, so its position is left for buildDimBlock to settle
    // through placeMovedText.
    if (userTextPosition && pStyle->dimtmove() == 0) return;
    if (p1.isEqualTo(p2)) return;
    const WzGeVector3d d = p1 - p2;
    WzGeVector3d n = WzGeVector3d(0.0, 0.0, 1.0).crossProduct(d);
    // Reached when the origins differ only in elevation: in the plane they have no direction, and
    // the defining point stays as it was.
    if (n.isZeroLength()) return;
    // The oblique angle is counted from the dimension line, and n already stands at 90 degrees. An
    // angle of 60 degrees therefore turns it by -30.
    if (oblique != 0.0) n = wzRotated(n, oblique - kQuarterTurn);
    WzGePoint3d at;
    if (!wzIntersectLines2d(at, p2, d0, n, d)) return;
    // The crossing took its elevation from p2. It has to get that of the dimension line point
    // before going back to world coordinates.
    at.z = d0.z;
    at.transformBy(wzDimPlaneToWorld(normal));
    definingPoint = at;
}

void WzRotatedDimRecomputor::preprocess(WzDbDimStyleTableRecord*)
{
    const WzGeMatrix3d toPlane = wzDimWorldToPlane(normal);
    WzGePoint3d p2 = inPlane(xLine2Point, toPlane), d0 = inPlane(definingPoint, toPlane);
    // Same idea as for the aligned kind, but the directions come from the rotation and not from
    // the origins, so coincident origins need no special case. The elevation is kept aside and
    // restored below.
    const double z = d0.z;
    p2.z = d0.z = 0.0;
    // u runs along the extension lines, w along the dimension line. If an oblique angle makes them
    // nearly parallel there is no crossing and the defining point is kept.
    const WzGeVector3d u = oblique != 0.0 ? wzRotated(WzGeVector3d(0.0, 1.0, 0.0), rotation - (kQuarterTurn - oblique))
                                          : wzRotated(WzGeVector3d(0.0, 1.0, 0.0), rotation);
    const WzGeVector3d w = wzRotated(WzGeVector3d(1.0, 0.0, 0.0), rotation);
    WzGePoint3d at;
    if (!wzIntersectLines2d(at, p2, d0, u, w)) return;
    at.z = z;
    at.transformBy(wzDimPlaneToWorld(normal));
    definingPoint = at;
}

double WzAlignedDimRecomputor::computeMeasurement(WzDbDimStyleTableRecord*)
{
    const WzGeMatrix3d toPlane = wzDimWorldToPlane(normal);
    WzGePoint3d p1 = inPlane(xLine1Point, toPlane), p2 = inPlane(xLine2Point, toPlane);
    // Only the distance within the dimension's plane counts; a difference in elevation between the
    // origins is ignored.
    p1.z = p2.z = 0.0;
    measurement = p1.distanceTo(p2) * linearScale;
    return measurement;
}

double WzRotatedDimRecomputor::computeMeasurement(WzDbDimStyleTableRecord*)
{
    const WzGeMatrix3d toPlane = wzDimWorldToPlane(normal);
    WzGePoint3d p1 = inPlane(xLine1Point, toPlane), p2 = inPlane(xLine2Point, toPlane);
    // n is the unit normal of the dimension line, so the length of its cross product with d is the
    // part of d along that line, without sign. Origins (0,0) and (3,4) at rotation 0 measure 3,
    // where an aligned dimension measures 5.
    const WzGeVector3d n(-std::sin(rotation), std::cos(rotation), 0.0);
    const WzGeVector3d d(p1.x - p2.x, p1.y - p2.y, 0.0);
    measurement = n.crossProduct(d).length() * linearScale;
    return measurement;
}

std::u16string WzAlignedDimRecomputor::buildMeasurementText(const WzDbDimStyleTableRecord* pStyle)
{
    return composeMeasurementText(pStyle);
}

void WzAlignedDimRecomputor::extensionLinePoints(WzGePoint3d& origin1, WzGePoint3d& secondEnd, WzGePoint3d& origin2,
                                                 WzGePoint3d& dimLinePointOut, const WzGePoint3d& givenDimLinePoint,
                                                 const WzGePoint3d& givenOrigin1,
                                                 const WzGePoint3d& givenOrigin2) const
{
    origin1 = givenOrigin1;
    origin2 = givenOrigin2;
    dimLinePointOut = givenDimLinePoint;
    secondEnd = givenDimLinePoint + (givenOrigin1 - givenOrigin2);
}

void WzRotatedDimRecomputor::extensionLinePoints(WzGePoint3d& origin1, WzGePoint3d& secondEnd, WzGePoint3d& origin2,
                                                 WzGePoint3d& dimLinePointOut, const WzGePoint3d& givenDimLinePoint,
                                                 const WzGePoint3d& givenOrigin1,
                                                 const WzGePoint3d& givenOrigin2) const
{
    origin1 = givenOrigin1;
    origin2 = givenOrigin2;
    dimLinePointOut = givenDimLinePoint;
    secondEnd = givenOrigin1;
    const WzGeVector3d e = givenOrigin2 - givenDimLinePoint;
    if (!e.isZeroLength())
    {
        const WzGeVector3d across = wzRotated(e, oblique != 0.0 ? -oblique : kQuarterTurn);
        wzIntersectLines2d(secondEnd, givenDimLinePoint, givenOrigin1, across, e);
        return;
    }
    // The dimension line passes through the second origin, so e gives no direction and both are
    // built from rotation and oblique angle.
    const WzGeVector3d along = wzRotated(WzGeVector3d(1.0, 0.0, 0.0), rotation);
    const WzGeVector3d up =
        wzRotated(WzGeVector3d(0.0, 1.0, 0.0), rotation + (oblique != 0.0 ? oblique - kQuarterTurn : 0.0));
    wzIntersectLines2d(secondEnd, givenDimLinePoint, givenOrigin1, along, up);
}

void WzAlignedDimRecomputor::buildDimBlock(WzDimEntityList& entities, WzDbDimStyleTableRecord* s)
{
    // Builds the block in a fixed order: the engine gets points and sizes, the text is measured
    // and placed, then lines, arrowheads, texts and definition points are appended. Engine
    // coordinates lie in the dimension's plane, while the members holding the origins and the
    // defining point are in world coordinates.
    const double scale = s->dimscale();
    // 1. Set-up.
    const double asz = s->dimasz() * scale, tsz = s->dimtsz() * scale;
    const WzDbObjectId block1 = s->arrowBlockId(0), block2 = s->arrowBlockId(1);
    // A non-zero tick size replaces the arrowheads by ticks. The arrow lengths then become 0, and
    // twice the tick size is used for fitting: DIMTSZ 0.1 at scale 2 gives 0.4.
    const bool ticks = std::fabs(tsz) > 1e-10;
    const double l1 = (ticks || isZeroLengthArrow(block1)) ? 0.0 : asz;
    const double l2 = (ticks || isZeroLengthArrow(block2)) ? 0.0 : asz;
    const double fit = ticks ? 2.0 * tsz : asz;
    // Half the tick's length, so that at 45 degrees it reaches one tick size along and across the
    // line: 0.2 gives about 0.283.
    const double tickHalf = tsz / std::cos(kQuarterTurn / 2.0);
    const int tmove = s->dimtmove(), just = s->dimjust(), tad = s->dimtad();
    const bool sd1 = s->dimsd1() != 0, sd2 = s->dimsd2() != 0;
    const double exe = s->dimexe() * scale;

    // 2. Engine.
    WzAlignedRecomputorEngine engine;
    // Has to be set before any text is measured, since the engine passes it to the measuring
    // function.
    engine.database = database;
    // The points go in as world coordinates and must all be set before transformToPlane moves them
    // into the plane.
    engine.xLine1Point = xLine1Point;
    engine.xLine2Point = xLine2Point;
    engine.dimLinePoint = definingPoint;
    engine.transformToPlane(wzDimWorldToPlane(normal));
    horizontalAxes(engine.horizontalDirection, engine.verticalDirection);
    engine.oneHalfSuppressed = sd1 != sd2;

    // 3. Text.
    WzSmartPtr<WzDbMText> t1 = makeDimensionMText(s);
    WzSmartPtr<WzDbMText> t2;
    if (t1)
    {
        engine.textRotation = textRotation;
        // t2 exists only for unrotated text at its default position; in other cases the break
        // stays inside t1.
        t2 = engine.splitTextAtLineBreak(t1.get(), tmove, userTextPosition, textRotation);
    }
    double gap = s->dimgap() * scale;
    // For two lines the frame must enclose both, so the engine is told of no frame here and step
    // 20 draws it from the signed DIMGAP.
    if (t2) gap = std::fabs(gap);
    engine.setTextParams(just, tad, gap);
    // Must follow setTextParams, which would otherwise reset the frame that a shaped inspection
    // sets.
    if (inspection) engine.setInspectionParams((inspectionFlags & 0x10) != 0, (inspectionFlags & 0x20) != 0,
                                               (inspectionFlags & 0x3) != 0);
    engine.setArrowSizes(l1, l2, fit, arrow1Flipped, arrow2Flipped);

    // 4. Dimension line geometry.
    engine.setupGeometry(oblique, dimensionType() == 0, dimensionType() == 0 ? dimensionRotation() : 0.0);
    engine.textInsideHorizontal = s->dimtih() != 0;
    engine.textOutsideHorizontal = s->dimtoh() != 0;
    engine.textVerticalPosition = s->dimtvp();
    WzSmartPtr<WzDbMText> label, rate;
    makeInspectionMTexts(label, rate, s);

    const auto turnedHorizontal = [&]() { return wzRotated(engine.horizontalDirection, textRotation); };
    if (t1 && userTextPosition)
    {
        // 5. Text at the user's position.
        engine.textMiddle = WzGePoint3d(textPosition.x, textPosition.y, 0.0);
        engine.textUserPositioned = true;
        if (textRotation != 0.0)
        {
            t1->setDirection(turnedHorizontal());
            engine.textRotation = textRotation;
            engine.textAngled = true;
        }
        else
            engine.textAngled = false;
        // The location is set before measuring because the extents depend on it.
        t1->setLocation(engine.textMiddle);
        engine.measureText(t1.get(), false);
        if (inspection) engine.measureInspectionTexts(label.get(), rate.get(), true);
        // The text is still a single object with a paragraph break here, so the combined size is
        // simply its own.
        if (engine.twoLineText)
        {
            engine.combinedTextHeight = wzExtentsHeight(engine.textExtents);
            engine.combinedTextWidth = wzExtentsWidth(engine.textExtents);
        }
        // The fit rule and the combined sizes have to be in place before the move, since
        // placeMovedText takes neither as an argument.
        engine.fitRule = unsigned(s->dimatfit());
        engine.placeMovedText(tmove, fit, exe);
        // Only when the text moves together with the line may the engine correct the user's
        // position; the other modes leave it as given.
        if (tmove == 0) textPosition = WzGePoint3d(engine.textPosition.x, engine.textPosition.y, textPosition.z);
        t1->setDirection(textRotation != 0.0 ? turnedHorizontal() : engine.textDirection);
        t1->setLocation(engine.textMiddle);
    }
    else if (t1)
    {
        // 6. Default position.
        engine.textMiddle = engine.dimLineMiddle;
        t1->setLocation(engine.textMiddle);
        engine.measureText(t1.get(), false);
        if (inspection) engine.measureInspectionTexts(label.get(), rate.get(), true);
        if (t2)
        {
            WzGeExtents3d lower = wzEmptyExtents();
            t2->setLocation(engine.textMiddle);
            wzdimtext::measureMText(t2.get(), database, lower);
            engine.lowerTextHeight = wzExtentsHeight(lower);
            // The height is that of the upper line alone and the width that of the wider line.
            // textBoxHeight, textBoxWidth and placeLowerText depend on exactly this.
            engine.combinedTextHeight = wzExtentsHeight(engine.textExtents);
            engine.combinedTextWidth = std::max(wzExtentsWidth(engine.textExtents), wzExtentsWidth(lower));
        }
        if (textRotation != 0.0)
        {
            t1->setDirection(turnedHorizontal());
            engine.textRotation = textRotation;
            engine.textAngled = true;
        }
        // Rotation and sizes must be known by now, because what fits between the extension lines
        // depends on them.
        engine.decideFit(s->dimatfit(), s->dimtix() != 0);
        // Two lines straddle the dimension line, so the upper one is placed as if above it. This
        // comes after decideFit, which still sees the style's own value, and step 20 restores that
        // value.
        if (t2 && tad == 0) engine.setTextParams(just, 1, gap);
        // With the second half suppressed, centred text that doesn't fit goes out on the first
        // side, and then without a line under it.
        if (sd2 && just == 0 && !engine.textInside) engine.textOutsideOnSide1 = true;
        engine.placeTextDefault(tmove, exe);
        if (engine.textOutsideOnSide1) engine.hasLeaderLine = false;
        t1->setDirection(textRotation != 0.0 ? turnedHorizontal() : engine.textDirection);
        t1->setLocation(engine.textMiddle);
        textPosition = WzGePoint3d(engine.textPosition.x, engine.textPosition.y, textPosition.z);
    }
    else
    {
        // 7. No text.
        engine.testFit(false, true, false);
        // Replaces the fit result: without text only both arrowheads and two gaps need room.
        // Arrowheads of 2.5 and a gap of 0.625 need a distance of at least 6.25.
        engine.arrowsInside = engine.dimLine1Point.distanceTo(engine.dimLine2Point) >= l1 + l2 + 2.0 * std::fabs(gap);
        engine.textInside = true;
        engine.textBreaksDimLine = false;
    }

    // 8. The dimension line point on extension line 2.
    WzGePoint3d end2 = engine.dimLineEnd;
    end2.z = textPosition.z;
    end2.transformBy(wzDimPlaneToWorld(normal));
    definingPoint = end2;

    // 9. Leader to moved text.
    if (engine.hasMoveLeader)
    {
        entities.push_back(dimLine(engine.moveLeaderPoint1, engine.moveLeaderPoint2, s));
        entities.push_back(dimLine(engine.moveLeaderPoint2, engine.moveLeaderPoint3, s));
    }

    // 10. Extension lines.
    if (!s->dimse1())
    {
        addExtensionLine(engine.xLine1Point, engine.dimLine1Point, entities, s, 0.0, engine.extDirection, oblique);
        // Linetype and break index go to the entity just added, so nothing may be appended in
        // between. Index 0 marks the first extension line, 1 the second and 3 the pieces of the
        // dimension line.
        entities.back()->setLinetype(extLine1LinetypeId);
        setBreakIndex(entities.back().get(), 0);
    }
    if (!s->dimse2())
    {
        addExtensionLine(engine.xLine2Point, engine.dimLine2Point, entities, s, 0.0, engine.extDirection, oblique);
        entities.back()->setLinetype(extLine2LinetypeId);
        setBreakIndex(entities.back().get(), 1);
    }

    // 11. The final text box and the cut.
    if (t1)
    {
        // Forced, because the cached box belongs to the place where the text was first measured.
        // The rotation is likewise read back from the final direction of the text.
        engine.measureText(t1.get(), true);
        engine.textRotation = std::atan2(t1->direction().y, t1->direction().x);
        // Two lines interrupt the dimension line only with DIMTAD 0 and text inside; tad is still
        // the style's value, not the 1 passed to the engine.
        if (t2) engine.textBreaksDimLine = tad == 0 && engine.textInside;
    }
    else
        engine.textBreaksDimLine = false;
    if (engine.dimLineMode != 0) engine.splitDimLineAroundText();

    // 12. Whether a line runs between the extension lines.
    if ((sd1 && sd2 && !engine.textInside && just < 3) || (!engine.arrowsInside && (!s->dimtofl() || sd1)))
        engine.dimLineMode = 0;
    // Comes last so that it overrides the case above: text moved with a leader gets an unbroken
    // line.
    if (tmove == 1 && (engine.hasMoveLeader || engine.dimLineToText)) engine.dimLineMode = 1;

    // 13. The line under outside text.
    if (engine.hasLeaderLine && !sd1 && !engine.textOutsideOnSide1)
        entities.push_back(dimLine(engine.leaderStart, engine.leaderEnd, s));

    // 15. Directions and pieces.
    engine.computeArrowDirections();
    engine.computeDimLineParts();
    engine.addOutsideDimLines(s->dimsoxd() != 0, s->dimdle() * scale);

    // 16. The inside dimension line.
    const auto addPiece = [&](const WzGePoint3d& a, const WzGePoint3d& b) {
        entities.push_back(dimLine(a, b, s));
        setBreakIndex(entities.back().get(), 3);
    };
    std::vector<WzGePoint3d> jog;
    const auto addJogLines = [&]() {
        if (engine.hasJogPiece) addPiece(engine.jogPieceStart, engine.jogPieceEnd);
        for (std::size_t i = 0; i + 1 < jog.size(); ++i) addPiece(jog[i], jog[i + 1]);
    };
    // A copy, because step 18 may change the engine's mode and still has to know whether a line
    // was drawn here.
    const int mode = engine.dimLineMode;
    if (mode != 0)
    {
        // The text separates the two halves, so the line is cut at its box and only the half that
        // isn't suppressed is drawn, or neither if both are.
        if ((sd1 || sd2) && engine.textInside)
        {
            engine.splitDimLineAtTextBox();
            bool jogged = false;
            if (jogSymbolOn)
            {
                // The jog symbol takes its text height from this field, so the style's height
                // replaces the measured one first.
                engine.combinedTextHeight = s->dimtxt() * scale;
                jogged = engine.addJogSymbol(jogSymbolPosition, jogHeightFactor, jog, sd1, sd2);
            }
            if (sd1 && !sd2)
                addPiece(engine.dimLineTo, engine.gapEnd);
            else if (sd2 && !sd1)
                addPiece(engine.dimLineFrom, engine.gapStart);
            if (jogged) addJogLines();
        }
        else
        {
            bool jogged = false;
            if (jogSymbolOn)
            {
                engine.combinedTextHeight = s->dimtxt() * scale;
                jogged = engine.addJogSymbol(jogSymbolPosition, jogHeightFactor, jog, true, true);
            }
            // A jog needs a gap in the line, so even a one-piece line is then drawn as two pieces
            // with the jog lines between them.
            if (mode == 1 && !jogged)
                addPiece(engine.dimLineFrom, engine.dimLineTo);
            else
            {
                addPiece(engine.dimLineFrom, engine.gapStart);
                addPiece(engine.dimLineTo, engine.gapEnd);
            }
            if (jogged) addJogLines();
        }
    }

    // 17. Outside pieces.
    if (engine.hasOutsideLine1 && !sd1)
    {
        entities.push_back(dimLine(engine.outsideLine1Start, engine.outsideLine1End, s));
        setBreakIndex(entities.back().get(), 3);
    }
    if (engine.hasOutsideLine2 && !sd2)
    {
        entities.push_back(dimLine(engine.outsideLine2Start, engine.outsideLine2End, s));
        setBreakIndex(entities.back().get(), 3);
    }

    // 18. Arrowheads forced on for a one-piece line to outside text.
    if (!engine.arrowsInside && s->dimtofl()) engine.dimLineMode = 1;
    if (mode != 0 && !engine.textInside && engine.dimLineMode == 1)
    {
        // This changes the style record passed in, so the tests in step 19 see both halves as
        // unsuppressed, while sd1 and sd2 keep the original values.
        s->setDIMSD1(false);
        s->setDIMSD2(false);
    }

    // 19. Arrowheads or ticks.
    const bool skipArrows = !engine.textUserPositioned && engine.textInside && !engine.arrowsInside && s->dimsoxd();
    if (!skipArrows)
    {
        if (ticks)
        {
            for (int i = 0; i < 2; ++i)
            {
                const WzGePoint3d tip = i == 0 ? engine.dimLineStart : engine.dimLineEnd;
                // A tick is a stroke through the tip, the arrow direction turned by 45 degrees and
                // drawn equally far both ways.
                const WzGeVector3d d = wzRotated(i == 0 ? engine.arrow1Direction : engine.arrow2Direction,
                                                 kQuarterTurn / 2.0);
                entities.push_back(dimLine(tip + d * tickHalf, tip - d * tickHalf, s));
            }
        }
        else
        {
            // The head of a suppressed half still appears if any dimension line is drawn; it is
            // left out only when the mode is 0 as well.
            if (!s->dimsd1() || engine.dimLineMode != 0)
                addArrowhead1(engine.dimLineStart, engine.arrow1Direction, entities, s);
            if (!s->dimsd2() || engine.dimLineMode != 0)
                addArrowhead2(engine.dimLineEnd, engine.arrow2Direction, entities, s);
        }
    }

    // 20. Texts.
    if (t1 && inspection)
    {
        addInspectionTexts(s, engine, t1.get(), label, rate, t1->direction(), entities);
    }
    else if (t1)
    {
        entities.push_back(t1);
        if (t2)
        {
            // Brings back the style's placement and the sign of the gap. Without it a negative
            // DIMGAP would not set the frame flag, and placeLowerText would return no corners.
            engine.setTextParams(just, tad, s->dimgap() * scale);
            std::vector<WzGePoint3d> corners;
            engine.placeLowerText(t2.get(), corners);
            if (s->dimtolj() != 0)
            {
                const WzString contents = t2->contents();
                // Puts an alignment code with the last digit of DIMTOLJ in front of the text: 1
                // gives "\A1;". It is added after placing, so it has no part in the measurement.
                const std::u16string prefix = u"\\A" + std::u16string(1, char16_t(u'0' + (s->dimtolj() % 10))) + u";";
                const std::u16string joined = prefix + std::u16string(contents.chars(), std::size_t(contents.getLength()));
                t2->setContents(WzString(joined.data(), int(joined.size())));
            }
            entities.push_back(t2);
            // The modulo joins the last corner to the first and closes the frame.
            if (s->dimgap() * scale < 0.0 && corners.size() == 4)
                for (int i = 0; i < 4; ++i) entities.push_back(dimLine(corners[i], corners[(i + 1) % 4], s));
        }
        else
            addTextBox(s, t1.get(), entities);
    }
    // 21.
    if (t1 && textAttachment >= 1 && textAttachment <= 9) t1->setAttachment(textAttachment);

    // 22. Definition points; the origins keep their elevation in the plane.
    const WzGeMatrix3d toPlane = wzDimWorldToPlane(normal);
    // Projected afresh from the world points, because the engine's copies have lost their
    // elevation.
    addDefinitionPoint(inPlane(xLine1Point, toPlane), entities);
    addDefinitionPoint(inPlane(xLine2Point, toPlane), entities);
    addDefinitionPoint(engine.dimLineEnd, entities);
}
