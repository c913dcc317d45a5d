// The jogged radius recomputor: points in, the measurement, and the block
// built from the jogged engine's results.

#include <cmath>

#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbLine.h"
#include "database/dimensions/WzDbDimStyleTableRecord.h"
#include "database/dimensions/kinds/WzDbRadialDimensionLarge.h"
#include "database/dimrecompute/engines/WzRadialLargeRecomputorEngine.h"
#include "database/dimrecompute/recomputors/WzRadialDimLargeRecomputor.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"

namespace
{
constexpr double kLargeTwoPi = 6.28318530717958647692;
constexpr double kLargeQuarterPi = 0.78539816339744830962;

// NaN and infinite angles become 0, so the extension arc fields are finite whatever the dimension
// holds.
double finiteLargeAngle(double value) { return std::isfinite(value) ? value : 0.0; }
} // namespace

// Fills the fields computeMeasurement and buildDimBlock work from, so it has to run before either.
// A dimension of another kind makes it throw, after the base class part has already run.
void WzRadialDimLargeRecomputor::getDimParams(const WzDbDimension* pDimension,
                                              WzDbDimensionObjectContextData* pContext)
{
    WzDimRecomputor::getDimParams(pDimension, pContext);
    const auto* p = dynamic_cast<const WzDbRadialDimensionLarge*>(pDimension);
    if (!p) throw WzError_NotThatKindOfClass(pDimension->dynamicClass(), WzDbRadialDimensionLarge::desc());
    center = p->center();
    chordPoint = p->chordPoint();
    overrideCenter = p->centerOverride();
    jogPoint = p->jogPoint();
    // A jog along the radial lines has no crossing to take: the default angle.
    const double angle = pDimension->getDimjogang();
    // The sine is zero at every multiple of pi, so the angle is tested reduced by pi. An angle of
    // 4.0 reduces to about 0.858, with a sine near 0.757, and is accepted.
    const double reduced = std::isfinite(angle) ? std::fmod(angle, kLargeTwoPi / 2.0) : 0.0;
    jogAngleReplaced = !(std::fabs(std::sin(reduced)) >= 1e-6);
    // An accepted angle is kept unreduced, so 4.0 stays 4.0; 0, pi or a non-finite value gives
    // pi/4.
    jogAngle = jogAngleReplaced ? kLargeQuarterPi : angle;
    // The replacement does not stop the recompute, and without a database or host services it goes
    // unreported.
    if (jogAngleReplaced && database)
        if (WzDbHostAppServices* pServices = database->appServices())
            pServices->warning(eInvalidInput, pDimension->objectId().stub());
    extArcOn = pDimension->radialExtArcOn();
    extArcStartAngle = finiteLargeAngle(pDimension->radialExtArcStartAngle());
    extArcEndAngle = finiteLargeAngle(pDimension->radialExtArcEndAngle());
}

double WzRadialDimLargeRecomputor::computeMeasurement(WzDbDimStyleTableRecord*)
{
    // Taken from the true centre, not the override centre. With the centre at (0, 0), the chord
    // point at (30, 40) and a linearScale of 2 the result is 100.
    measurement = chordPoint.distanceTo(center) * linearScale;
    return measurement;
}

std::u16string WzRadialDimLargeRecomputor::measurementPrefix() const
{
    const WzString text = dimText;
    const std::u16string user(text.chars(), std::size_t(text.getLength()));
    return user.find(u"<>") == std::u16string::npos ? u"R" : u"";
}

void WzRadialDimLargeRecomputor::buildDimBlock(WzDimEntityList& entities, WzDbDimStyleTableRecord* s)
{
    const double scale = s->dimscale();
    const int tmove = s->dimtmove();
    // 1. The engine in the dimension's plane.
    WzRadialLargeRecomputorEngine engine;
    engine.database = database;
    engine.center = center;
    engine.chordPoint = chordPoint;
    engine.overrideCenter = overrideCenter;
    engine.jogPoint = jogPoint;
    // The four points have to be in the engine before this call; the geometry after it is in plane
    // coordinates.
    engine.transformToPlane(wzDimWorldToPlane(normal));
    horizontalAxes(engine.horizontalDirection, engine.verticalDirection);
    engine.jogAngle = jogAngle;
    const double gap = s->dimgap() * scale;
    engine.setTextParams(s->dimjust(), s->dimtad(), gap);

    // 2.-3. Text.
    WzSmartPtr<WzDbMText> t1 = makeDimensionMText(s);
    // textPosition does not go through transformToPlane: it is already a position in the plane.
    engine.textMiddle = WzGePoint3d(textPosition.x, textPosition.y, 0.0);
    if (t1)
    {
        t1->setLocation(engine.textMiddle);
        engine.measureText(t1.get(), false);
    }
    WzSmartPtr<WzDbMText> label, rate;
    if (inspection)
    {
        engine.setInspectionParams((inspectionFlags & 0x10) != 0, (inspectionFlags & 0x20) != 0,
                                   (inspectionFlags & 0x3) != 0);
        if (t1)
        {
            makeInspectionMTexts(label, rate, s);
            engine.measureInspectionTexts(label.get(), rate.get(), true);
        }
    }

    // 4.-5. Arrowhead and jog.
    const double asz = s->dimasz() * scale;
    // Set before the jog is computed, so that an arrow block without length counts as size 0
    // there.
    engine.arrow1Size = isZeroLengthArrow(s->arrowBlockId(0)) ? 0.0 : asz;
    engine.computeJogGeometry();

    // 6. Text place and direction.
    if (t1)
    {
        const double r = textRotation;
        const bool tih = s->dimtih() != 0;
        if (std::fabs(r) > 1e-10 || tih)
        {
            // The rotation goes in for both cases, but dimtih wins the flag: with r = 0.5 and
            // dimtih on, the text is marked horizontal, not angled.
            engine.textRotation = r;
            if (tih)
                engine.textHorizontal = true;
            else
                engine.textAngled = true;
        }
        engine.computeTextDirection();
        if (userTextPosition)
            engine.applyTextOffset(tmove);
        else
            engine.placeTextOnLeader(tmove);
        t1->setLocation(engine.textMiddle);
        // An explicit rotation comes first, then dimtih, then the engine's direction. A zero
        // direction cannot be made a unit vector, so the text then keeps the direction it was made
        // with.
        if (std::fabs(r) > 1e-10)
            t1->setRotation(r);
        else if (tih)
            t1->setRotation(0.0);
        else if (!engine.textDirection.isZeroLength())
            t1->setDirection(wzUnit(engine.textDirection));
        // Whichever branch ran, the engine gets the text's actual rotation before the gap is
        // computed.
        engine.textRotation = t1->rotation();
    }
    // 7.
    engine.computeTextGap();

    const auto addPiece = [&](const WzGePoint3d& a, const WzGePoint3d& b) {
        entities.push_back(dimLine(a, b, s));
        setBreakIndex(entities.back().get(), 3);
    };
    // 8. A flipped arrowhead turns outwards with a tail beyond the arc.
    if (arrow1Flipped && asz > 0.0)
    {
        // The tail leaves one arrow length free for the arrowhead: with asz 2.5 it runs from 2.5
        // to 5.0 beyond the chord point. The reversed direction also reaches addArrowhead1 below.
        engine.leaderDirection = -engine.leaderDirection;
        entities.push_back(dimLine(engine.chordPoint + engine.leaderDirection * asz,
                                   engine.chordPoint + engine.leaderDirection * (2.0 * asz), s));
        // The arrowhead no longer lies inside the arc, so the chord-side line runs right up to the
        // chord point.
        engine.arrowBackPoint = engine.chordPoint;
    }
    // 9.-10. The line from the override centre, the jog, the chord-side segment.
    addPiece(engine.overrideCenter, engine.jogEndPoint);
    addPiece(engine.jogStartPoint, engine.jogEndPoint);
    // Two gap points mean the text interrupts the segment, leaving a piece on each side of it;
    // otherwise a gap leaves the single piece between the far and near points.
    if (engine.hasTextGap && engine.gapPointCount == 2)
    {
        addPiece(engine.jogStartPoint, engine.gapFarPoint);
        addPiece(engine.gapNearPoint, engine.arrowBackPoint);
    }
    else if (engine.hasTextGap)
        addPiece(engine.gapFarPoint, engine.gapNearPoint);
    else
        addPiece(engine.jogStartPoint, engine.arrowBackPoint);
    // 11.
    addArrowhead1(engine.chordPoint, engine.leaderDirection, entities, s);
    // 12.
    if (t1 && inspection)
        addInspectionTexts(s, engine, t1.get(), label, rate, t1->direction(), entities);
    else if (t1)
    {
        entities.push_back(t1);
        addTextBox(s, t1.get(), entities);
    }
    // 13. Extension arc (DIMSE1 is not consulted for this kind).
    if (extArcOn && engine.computeExtensionArc(extArcStartAngle, extArcEndAngle, s->dimexe() * scale,
                                               s->dimexo() * scale))
    {
        // Takes off one turn at most: 7.0 becomes about 0.717, while exactly two pi and negative
        // angles pass unchanged.
        const auto reduced = [](double a) { return a > kLargeTwoPi ? a - kLargeTwoPi : a; };
        WzSmartPtr<WzDbArc> pArc = WzDbArc::createObject();
        pArc->setCenter(engine.center);
        // The drawn radius is the plain distance; linearScale affects only the measured value.
        pArc->setRadius(engine.chordPoint.distanceTo(engine.center));
        pArc->setStartAngle(reduced(engine.extArcStartAngle));
        pArc->setEndAngle(reduced(engine.extArcEndAngle));
        pArc->setColor(s->dimclre());
        pArc->setLineWeight(s->dimlwe());
        pArc->setLinetype(dimLineLinetypeId);
        pArc->setLinetypeScale(linetypeScale);
        pArc->setTransparency(transparency);
        entities.push_back(pArc);
    }
    // 14.
    if (t1 && textAttachment >= 1 && textAttachment <= 9) t1->setAttachmentMovingLocation(textAttachment);
    // 15.
    addDefinitionPoint(engine.chordPoint, entities);
    // The override centre is marked here; the true centre gets no definition point.
    addDefinitionPoint(engine.overrideCenter, entities);
    addDefinitionPoint(engine.jogPoint, entities);
}
