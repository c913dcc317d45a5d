// The radial and diametric recomputors: points in and out, the measurement,
// and the block built from the radial engine's results.

#include <algorithm>
#include <cmath>

#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbLine.h"
#include "database/annotation/WzDbDimensionObjectContextData.h"
#include "database/dimensions/WzDbDimStyleTableRecord.h"
#include "database/dimensions/kinds/WzDbDiametricDimension.h"
#include "database/dimensions/kinds/WzDbRadialDimension.h"
#include "database/dimrecompute/WzDimTextMeasure.h"
#include "database/dimrecompute/engines/WzRadialRecomputorEngine.h"
#include "database/dimrecompute/recomputors/WzRadialDimRecomputor.h"
#include "runtime/errors/WzError.h"

namespace
{
// Builds the blocks of dimensions that run from a centre or a far point to a chord point on a
// circle, and moves their data in and out. One block builder serves both kinds and branches on
// dimensionType() being 4 for the radial one. It loads the engine in the dimension's plane,
// measures the text, settles its position from a leader length, the user or the default rules, and
// only then draws from the engine's results. On the way it may change textPosition, chordPoint and
// leaderLength, and setDimParams writes the chord point of the radial kind and the leader length
// of both, so it has to run after the build to pass them on.
constexpr double kRadialTwoPi = 6.28318530717958647692;

// The read-only cast: a dimension of another kind throws, so the result is never null.
template <class T>
const T* radialKind(const WzDbDimension* pDimension)
{
    const T* p = dynamic_cast<const T*>(pDimension);
    if (!p) throw WzError_NotThatKindOfClass(pDimension->dynamicClass(), T::desc());
    return p;
}

// Same check as radialKind, for callers that write to the dimension.
template <class T>
T* writableRadialKind(WzDbDimension* pDimension)
{
    T* p = dynamic_cast<T*>(pDimension);
    if (!p) throw WzError_NotThatKindOfClass(pDimension->dynamicClass(), T::desc());
    return p;
}

// Works on a copy because transformBy changes the point in place.
WzGePoint3d radialInPlane(const WzGePoint3d& world, const WzGeMatrix3d& toPlane)
{
    WzGePoint3d p = world;
    p.transformBy(toPlane);
    return p;
}

// Turns NaN and both infinities into 0.0, so bad stored values do not spread into the leader and
// arc geometry.
double finiteOrZero(double value) { return std::isfinite(value) ? value : 0.0; }
} // namespace

void WzRadialDimRecomputor::readExtensionArc(const WzDbDimension* pDimension)
{
    extArcOn = pDimension->radialExtArcOn();
    extArcStartAngle = finiteOrZero(pDimension->radialExtArcStartAngle());
    extArcEndAngle = finiteOrZero(pDimension->radialExtArcEndAngle());
}

// Casting a null context, or one of another kind, gives null, and the chord point then comes from
// the dimension. The centre comes from the dimension in either case.
void WzRadialDimRecomputor::getDimParams(const WzDbDimension* pDimension, WzDbDimensionObjectContextData* pContext)
{
    WzDimRecomputor::getDimParams(pDimension, pContext);
    const WzDbRadialDimension* p = radialKind<WzDbRadialDimension>(pDimension);
    const auto* pData = dynamic_cast<const WzDbRadialDimensionObjectContextData*>(pContext);
    chordPoint = pData ? pData->chordPoint() : p->chordPoint();
    leaderLength = finiteOrZero(p->leaderLength());
    definingPoint = p->center();
    readExtensionArc(pDimension);
}

// Unlike the radial kind, both points can come from the context data here, and definingPoint holds
// the far chord point instead of a centre.
void WzDiametricDimRecomputor::getDimParams(const WzDbDimension* pDimension, WzDbDimensionObjectContextData* pContext)
{
    WzDimRecomputor::getDimParams(pDimension, pContext);
    const WzDbDiametricDimension* p = radialKind<WzDbDiametricDimension>(pDimension);
    const auto* pData = dynamic_cast<const WzDbDiametricDimensionObjectContextData*>(pContext);
    chordPoint = pData ? pData->chordPoint() : p->chordPoint();
    definingPoint = pData ? pData->farChordPoint() : p->farChordPoint();
    leaderLength = finiteOrZero(p->leaderLength());
    readExtensionArc(pDimension);
}

void WzRadialDimRecomputor::setDimParams(WzDbDimension* pDimension, WzDbDimensionObjectContextData* pContext)
{
    WzDimRecomputor::setDimParams(pDimension, pContext);
    WzDbRadialDimension* p = writableRadialKind<WzDbRadialDimension>(pDimension);
    // Context data of the matching kind gets the chord point, while the dimension's own copy
    // changes only when writesDimension allows it.
    if (auto* pData = dynamic_cast<WzDbRadialDimensionObjectContextData*>(pContext)) pData->setChordPoint(chordPoint);
    if (writesDimension(pContext)) p->setChordPoint(chordPoint);
    // The flag is raised by buildDimBlock. The length written is 0 once it has been used to place
    // the text, so the next run does not apply it again.
    if (leaderLengthChanged)
    {
        p->useSetTextPosition();
        p->setLeaderLength(leaderLength);
    }
}

// No chord point is written here: the block builder moves it for the radial kind only.
void WzDiametricDimRecomputor::setDimParams(WzDbDimension* pDimension, WzDbDimensionObjectContextData* pContext)
{
    WzDimRecomputor::setDimParams(pDimension, pContext);
    WzDbDiametricDimension* p = writableRadialKind<WzDbDiametricDimension>(pDimension);
    if (leaderLengthChanged)
    {
        p->useSetTextPosition();
        p->setLeaderLength(leaderLength);
    }
}

double WzRadialDimRecomputor::computeMeasurement(WzDbDimStyleTableRecord*)
{
    // The distance is taken in world coordinates and then scaled: from (0,0,0) to (3,4,0) with a
    // linear scale of 2 gives 10.
    measurement = definingPoint.distanceTo(chordPoint) * linearScale;
    return measurement;
}

std::u16string WzRadialDimRecomputor::buildMeasurementText(const WzDbDimStyleTableRecord* pStyle)
{
    return composeMeasurementText(pStyle);
}

void WzRadialDimRecomputor::buildDimBlock(WzDimEntityList& entities, WzDbDimStyleTableRecord* s)
{
    const double scale = s->dimscale();
    // 1.-3. The engine in the dimension's plane.
    const WzGeMatrix3d toPlane = wzDimWorldToPlane(normal);
    WzRadialRecomputorEngine engine;
    engine.database = database;
    engine.xLine1Point = definingPoint;
    engine.xLine2Point = chordPoint;
    engine.textPosition = WzGePoint3d(textPosition.x, textPosition.y, 0.0);
    engine.leaderLength = leaderLength;
    // The points have to be loaded before this call, which takes the engine into the plane; the
    // steps that follow use plane coordinates.
    engine.transformToPlane(toPlane);
    WzGeVector3d xAxis, yAxis;
    horizontalAxes(xAxis, yAxis);
    engine.horizontalDirection = xAxis;
    engine.verticalDirection = yAxis;

    // 4.-6. Text and kind.
    WzSmartPtr<WzDbMText> t1 = makeDimensionMText(s);
    const int just = s->dimjust(), tad = s->dimtad(), tmove = s->dimtmove();
    // Not const, because a text split in two replaces it with its absolute value further down.
    double gap = s->dimgap() * scale;
    WzSmartPtr<WzDbMText> label, rate;
    if (inspection)
    {
        engine.setInspectionParams((inspectionFlags & 0x10) != 0, (inspectionFlags & 0x20) != 0,
                                   (inspectionFlags & 0x3) != 0);
        makeInspectionMTexts(label, rate, s);
    }
    engine.isRadial = dimensionType() == 4;
    const bool radial = engine.isRadial;

    // 7. Arrowheads: block 1 at the far point, block 2 at the chord point.
    const WzDbObjectId block1 = s->arrowBlockId(0), block2 = s->arrowBlockId(1);
    const double asz = s->dimasz() * scale, tsz = s->dimtsz() * scale;
    const bool ticks = std::fabs(tsz) > 1e-10;
    // An end without a block shows a tick when ticks are on, so it needs no arrowhead room, and
    // neither does a zero-length block.
    const double size1 = ((block1.isNull() && ticks) || isZeroLengthArrow(block1)) ? 0.0 : asz;
    const double size2 = ((block2.isNull() && ticks) || isZeroLengthArrow(block2)) ? 0.0 : asz;
    // If either end shows a tick, the fit uses twice the tick size instead of the arrow size: a
    // tick of 0.1 gives 0.2.
    const double fit = (ticks && (block1.isNull() || block2.isNull())) ? 2.0 * tsz : asz;
    // Half the length of a tick at 45 degrees. Dividing by the cosine makes it reach the tick size
    // both along and across the line: 0.1 becomes 0.1414, and 0.1414 times cos 45 is 0.1 again.
    const double tickHalf = tsz / std::cos(kRadialTwoPi / 8.0);
    engine.setArrowSizes(size1, size2, fit, arrow2Flipped, arrow1Flipped);

    // 8. Text flags and the radial direction.
    engine.textInsideHorizontal = s->dimtih() != 0;
    engine.textOutsideHorizontal = s->dimtoh() != 0;
    engine.textVerticalPosition = s->dimtvp();
    // Reads the engine's points at the time of the call, so it can be used again after the chord
    // point moves. When the two points coincide it falls back to the horizontal axis, which avoids
    // a direction of no length.
    const auto radialDirection = [&]() {
        const WzGeVector3d d = engine.xLine2Point - engine.xLine1Point;
        return d.length() > 1e-10 ? wzUnit(d) : xAxis;
    };
    engine.leaderDirection = radialDirection();
    engine.fitRule = unsigned(s->dimatfit());

    // 9. Rotated text.
    const bool rotated = std::fabs(textRotation) > 1e-10;
    if (rotated)
    {
        engine.textDirection = wzRotated(xAxis, textRotation);
        if (t1) t1->setDirection(engine.textDirection);
        engine.textRotation = textRotation;
        engine.textAngled = true;
    }
    else
        engine.textAngled = false;

    // 10. Measuring.
    WzSmartPtr<WzDbMText> t2;
    if (t1)
    {
        // Gives a second text for the part below the line break, or null when there is no split;
        // the later steps test t2 for this.
        t2 = engine.splitTextAtLineBreak(t1.get(), tmove, radial, textRotation);
        t1->setLocation(engine.textPosition);
        engine.measureText(t1.get(), false);
        if (inspection) engine.measureInspectionTexts(label.get(), rate.get(), false);
        if (t2)
        {
            WzGeExtents3d lower = wzEmptyExtents();
            t2->setLocation(engine.textPosition);
            // The lower text is measured unrotated so that its extents give its true width and
            // height. placeLowerText puts it in its real place later.
            t2->setDirection(WzGeVector3d(1.0, 0.0, 0.0));
            wzdimtext::measureMText(t2.get(), database, lower);
            engine.lowerTextHeight = wzExtentsHeight(lower);
            engine.combinedTextHeight = wzExtentsHeight(engine.textExtents);
            engine.combinedTextWidth = std::max(wzExtentsWidth(engine.textExtents), wzExtentsWidth(lower));
            // A negative gap asks for a frame. For a split text the engine works with the plain
            // distance, and the signed value is set again before the lower text is placed.
            gap = std::fabs(gap);
        }
    }
    // Has to wait until the text is measured, since a split changes the gap.
    engine.setTextParams(just, tad, gap);

    // 11. Centre, radius and movement flags.
    engine.computeCenter();
    engine.textMove = tmove;
    engine.forceTextInside = unsigned(s->dimtix());

    // 12. A leader length places the text once.
    if (std::fabs(leaderLength) > 1e-10 && !userTextPosition)
    {
        engine.placeTextByLeaderLength();
        // Raising this flag makes setDimParams store the zeroed length. As userTextPosition is
        // also set, the computed place goes through the moved-text branch below just like one
        // picked by the user.
        leaderLengthChanged = true;
        textPosition = WzGePoint3d(engine.textPosition.x, engine.textPosition.y, textPosition.z);
        userTextPosition = true;
        leaderLength = 0.0;
    }

    const bool tofl = s->dimtofl() != 0, se1 = s->dimse1() != 0;
    const double exe = s->dimexe() * scale, exo = s->dimexo() * scale;
    if (userTextPosition)
    {
        // 13. The user's text position.
        engine.textUserPositioned = true;
        engine.decideMovedTextSide(tmove);
        if (radial && tmove == 0 && s->dimatfit() != 3 && !engine.textHorizontal && !rotated)
        {
            // The chord point follows the text round the circle.
            WzGeVector3d u = wzUnit(engine.textPosition - engine.xLine1Point);
            // A text right on the first point gives no direction, and the chord point then stays
            // where it is.
            if (!u.isZeroLength())
            {
                const WzGeVector3d old = engine.xLine2Point - engine.xLine1Point;
                // Keeps the chord point on its own side of the circle when the text lies opposite.
                // With radius 5, an old direction (5,0) and a text at (-3,4), u is (-0.6,0.8) and
                // the dot product -3, so u becomes (0.6,-0.8) and the chord point (3,-4).
                if (old.x * u.x + old.y * u.y < 0.0) u = -u;
                engine.xLine2Point = engine.xLine1Point + u * engine.radius;
                // The leader direction was taken from the old chord point and has to be worked out
                // again.
                engine.leaderDirection = radialDirection();
                WzGePoint3d world = engine.xLine2Point;
                // The depth is taken from the member before it is overwritten, so the point keeps
                // its distance from the plane on the way back to world.
                world.z = radialInPlane(chordPoint, toPlane).z;
                world.transformBy(wzDimPlaneToWorld(normal));
                chordPoint = world;
            }
        }
        engine.adjustMovedText(tmove);
        // With a text movement of 2 the stored text position stays exactly as the user gave it.
        if (tmove != 2)
        {
            engine.placeMovedText(tmove, fit, exe);
            engine.finishMovedTextArrows(tofl, extArcOn && se1, extArcStartAngle, extArcEndAngle);
            leaderLengthChanged = true;
            textPosition = WzGePoint3d(engine.textPosition.x, engine.textPosition.y, textPosition.z);
        }
    }
    else
    {
        // 14. The default position.
        engine.decideFit(tmove, s->dimatfit(), s->dimtix() != 0, tofl);
        engine.placeTextDefault(tmove, 0.0);
        engine.computeDefaultLines(tofl);
        textPosition = WzGePoint3d(engine.textPosition.x, engine.textPosition.y, textPosition.z);
    }
    // 15.
    engine.addFlippedArrowLines();

    // 17. Dimension lines.
    const bool sd1 = s->dimsd1() != 0, sd2 = s->dimsd2() != 0;
    // The second suppression flag alone hides a radial line, while a diameter line needs both.
    // With only dimsd2 set, the radial kind is suppressed and the diametric one is not.
    const bool suppressed = sd2 && (radial || sd1);
    // Every piece of the dimension line carries break index 3, set on the entity just added.
    const auto addPiece = [&](const WzGePoint3d& a, const WzGePoint3d& b) {
        entities.push_back(dimLine(a, b, s));
        setBreakIndex(entities.back().get(), 3);
    };
    if (!suppressed)
    {
        if (engine.hasLeaderLine) addPiece(engine.leaderEnd, engine.leaderStart);
        if (engine.hasChordLine) addPiece(engine.chordLineStart, engine.chordLineEnd);
        if (engine.hasFarLine) addPiece(engine.farLineStart, engine.farLineEnd);
        if (engine.hasFlipLine) addPiece(engine.flipLineStart, engine.flipLineEnd);
        // A mode other than 0 draws the first piece, and mode 2 draws the second as well, which
        // leaves the room between them for the text.
        if (engine.dimLineMode != 0) addPiece(engine.dimLine1Point, engine.xLine1Point);
        if (engine.dimLineMode == 2) addPiece(engine.dimLine2Point, engine.xLine2Point);
    }

    // 18. Texts.
    if (t1 && inspection)
        addInspectionTexts(s, engine, t1.get(), label, rate,
                           rotated ? wzRotated(xAxis, textRotation) : engine.textDirection, entities);
    else if (t1)
    {
        t1->setDirection(rotated ? wzRotated(xAxis, textRotation) : engine.textDirection);
        t1->setLocation(engine.textMiddle);
        entities.push_back(t1);
        if (t2)
        {
            // Puts the signed gap back, undoing the absolute value used while the split text was
            // being placed.
            engine.setTextParams(just, tad, s->dimgap() * scale);
            std::vector<WzGePoint3d> corners;
            engine.placeLowerText(t2.get(), corners);
            if (s->dimtolj() != 0)
            {
                const WzString contents = t2->contents();
                // Puts the MText alignment code in front of the contents: a dimtolj of 1 adds \A1;
                // before the text.
                const std::u16string joined = u"\\A" + std::u16string(1, char16_t(u'0' + (s->dimtolj() % 10))) +
                                              u";" + std::u16string(contents.chars(), std::size_t(contents.getLength()));
                t2->setContents(WzString(joined.data(), int(joined.size())));
            }
            entities.push_back(t2);
            // The four corners are joined in order, and the remainder by 4 closes the frame from
            // the last corner to the first. The size test skips the frame when the engine gave no
            // corners.
            if (s->dimgap() * scale < 0.0 && corners.size() == 4)
                for (int i = 0; i < 4; ++i) entities.push_back(dimLine(corners[i], corners[(i + 1) % 4], s));
        }
        else
            addTextBox(s, t1.get(), entities);
    }

    // 19. The whole line to outside text.
    const bool wholeLine =
        (!engine.textInside && !engine.textNearFarEnd && !sd1 && tofl && !engine.landingOnRadius) ||
        (!radial && !suppressed && engine.dimLineMode == 0 && tofl && !engine.textInside);
    if (wholeLine) addPiece(engine.dimLineEnd, engine.dimLineStart);

    // Turns the line's direction by an eighth of a circle and draws to both sides of the tip, so
    // the tick is centred on it.
    const auto addTick = [&](const WzGePoint3d& tip, const WzGeVector3d& direction) {
        const WzGeVector3d d = wzRotated(direction, kRadialTwoPi / 8.0);
        addPiece(tip + d * tickHalf, tip - d * tickHalf);
    };
    // 20. The far arrowhead.
    if (engine.drawFarArrow)
    {
        if (!block1.isNull() || !ticks)
        {
            // The far arrowhead goes only when both halves are suppressed, whichever kind is
            // drawn.
            if (!(sd1 && sd2)) addArrowhead(engine.dimLineEnd, engine.arrow2Direction, entities, s, block1);
        }
        else
            addTick(engine.dimLineEnd, engine.arrow2Direction);
    }
    // 21. The chord point's arrowhead.
    if (!block2.isNull() || !ticks)
    {
        if (!suppressed) addArrowhead(engine.dimLineStart, engine.arrow1Direction, entities, s, block2);
    }
    else
        addTick(engine.dimLineStart, engine.arrow1Direction);

    // 22. Centre mark.
    const auto markLine = [&](const WzGePoint3d& a, const WzGePoint3d& b) {
        WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
        pLine->setStartPoint(a);
        pLine->setEndPoint(b);
        pLine->setColor(s->dimclre());
        pLine->setLineWeight(lineWeight);
        pLine->setLinetype(dimLineLinetypeId);
        pLine->setLinetypeScale(linetypeScale);
        pLine->setTransparency(transparency);
        entities.push_back(pLine);
    };
    const double k = s->dimcen() * scale;
    if (engine.arrowsOutside() && !tofl && std::isfinite(k) && k != 0.0)
    {
        const WzGePoint3d& c = engine.center;
        const double m = std::fabs(k);
        markLine(c - xAxis * m, c + xAxis * m);
        markLine(c - yAxis * m, c + yAxis * m);
        if (k < 0.0)
        {
            // A negative size adds centre lines that start at twice the size and end one size past
            // the circle. For -0.1 and a radius of 2 they run from 0.2 to 2.1, leaving a gap of
            // 0.1 after the cross.
            const double e = c.distanceTo(engine.xLine2Point) + m;
            markLine(c - xAxis * (2.0 * m), c - xAxis * e);
            markLine(c + xAxis * (2.0 * m), c + xAxis * e);
            markLine(c - yAxis * (2.0 * m), c - yAxis * e);
            markLine(c + yAxis * (2.0 * m), c + yAxis * e);
        }
    }

    // 23. Extension arc.
    if (extArcOn && !se1 && engine.computeExtensionArc(extArcStartAngle, extArcEndAngle, exe, exo))
    {
        // Takes off one full turn at most: 7.0 becomes about 0.717, while exactly one turn is left
        // as it is.
        const auto reduced = [](double a) { return a > kRadialTwoPi ? a - kRadialTwoPi : a; };
        WzSmartPtr<WzDbArc> pArc = WzDbArc::createObject();
        pArc->setCenter(engine.center);
        pArc->setRadius(engine.radius);
        pArc->setStartAngle(reduced(engine.extArcStartAngle));
        pArc->setEndAngle(reduced(engine.extArcEndAngle));
        pArc->setColor(s->dimclre());
        pArc->setLineWeight(s->dimlwe());
        pArc->setLinetype(s->dimltex1());
        pArc->setLinetypeScale(linetypeScale);
        pArc->setTransparency(transparency);
        entities.push_back(pArc);
    }

    // 24.
    if (t1 && textAttachment >= 1 && textAttachment <= 9) t1->setAttachment(textAttachment);

    // 25. Definition points.
    addDefinitionPoint(engine.dimLineStart, entities);
    // Both definition points are the final line ends, in plane coordinates, after any move of the
    // chord point.
    addDefinitionPoint(engine.dimLineEnd, entities);
}
