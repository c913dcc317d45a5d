// The arc-length recomputor: points in and out, the arc's length, and the
// block from the arc-length engine's results.

#include "database/dimrecompute/recomputors/WzArcDimRecomputor.h"

#include <cmath>

#include "database/curves/WzDbArc.h"
#include "database/dimensions/WzDbDimStyleTableRecord.h"
#include "database/dimensions/kinds/WzDbArcDimension.h"
#include "database/dimrecompute/engines/WzArcLenRecomputorEngine.h"
#include "database/dimrecompute/recomputors/WzAngularDimRecomputor.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/errors/WzError.h"

namespace
{
// Reads an arc-length dimension into plain fields, measures it and turns it into block entities,
// with the geometry worked out by WzArcLenRecomputorEngine in the dimension's own plane. Measuring
// and block building each load a fresh engine from the same fields, so getDimParams has to fill
// those first. The block builder places the text before it draws, because the text decides where
// the arc is cut and which way the arrowheads go. It also moves arcPoint and textPosition, and
// setDimParams then carries the new arc point back to the context data or the dimension.
constexpr double kArcRecPi = 3.14159265358979323846;

// Throws WzError_NotThatKindOfClass when the dimension is of another kind, so callers can use the
// result without a null check.
const WzDbArcDimension* arcDimensionOf(const WzDbDimension* pDimension)
{
    const auto* p = dynamic_cast<const WzDbArcDimension*>(pDimension);
    if (!p) throw WzError_NotThatKindOfClass(pDimension->dynamicClass(), WzDbArcDimension::desc());
    return p;
}

// The four points are stored in world coordinates and must all be set before transformToPlane,
// which takes the engine into the plane given by the normal.
void loadArcEngine(WzArcLenRecomputorEngine& engine, const WzArcDimRecomputor& r)
{
    engine.database = r.database;
    engine.centerPoint = r.centerPoint;
    engine.arcPoint = r.arcPoint;
    engine.xLine1Point = r.xLine1Point;
    engine.xLine2Point = r.xLine2Point;
    engine.transformToPlane(wzDimWorldToPlane(r.normal));
}
} // namespace

// Only the arc point can come from the context data; the extension origins, the centre and the
// symbol settings are read from the dimension itself.
void WzArcDimRecomputor::getDimParams(const WzDbDimension* pDimension, WzDbDimensionObjectContextData* pContext)
{
    WzDimRecomputor::getDimParams(pDimension, pContext);
    const WzDbArcDimension* p = arcDimensionOf(pDimension);
    arcPoint = wzArcPointOf(p->arcPoint(), pContext);
    xLine1Point = p->extLine1Origin();
    xLine2Point = p->extLine2Origin();
    centerPoint = p->arcCenter();
    isPartial = p->isPartial();
    arcStartParam = p->arcStartParam();
    arcEndParam = p->arcEndParam();
    hasLeader = p->hasLeader();
    arcSymbolType = p->arcSymbolType();
}

void WzArcDimRecomputor::setDimParams(WzDbDimension* pDimension, WzDbDimensionObjectContextData* pContext)
{
    WzDimRecomputor::setDimParams(pDimension, pContext);
    // Called for its check alone: it throws on a wrong kind, which is what makes the static_cast
    // below valid. The base class has already written its part by then.
    arcDimensionOf(pDimension);
    wzWriteArcPoint(arcPoint, pContext);
    if (writesDimension(pContext)) static_cast<WzDbArcDimension*>(pDimension)->setArcPoint(arcPoint);
}

double WzArcDimRecomputor::computeMeasurement(WzDbDimStyleTableRecord*)
{
    WzArcLenRecomputorEngine engine;
    loadArcEngine(engine, *this);
    // The scaled length is kept in the member as well as returned, so a later call replaces the
    // earlier value.
    measurement = engine.measure() * linearScale;
    return measurement;
}

void WzArcDimRecomputor::buildDimBlock(WzDimEntityList& entities, WzDbDimStyleTableRecord* s)
{
    const double scale = s->dimscale();
    const int tmove = s->dimtmove();
    const double exe = s->dimexe() * scale;
    const double gap = s->dimgap() * scale;

    // 1, 2. Engine and texts.
    WzArcLenRecomputorEngine engine;
    loadArcEngine(engine, *this);
    horizontalAxes(engine.horizontalDirection, engine.verticalDirection);
    engine.setTextParams(s->dimjust(), s->dimtad(), gap);
    WzSmartPtr<WzDbMText> pText = makeDimensionMText(s);
    WzSmartPtr<WzDbMText> label, rate;
    if (inspection)
    {
        // The third argument is true when either of the two low bits is set: flags of 0x12 give
        // true, false, true.
        engine.setInspectionParams((inspectionFlags & 0x10) != 0, (inspectionFlags & 0x20) != 0,
                                   (inspectionFlags & 0x3) != 0);
        makeInspectionMTexts(label, rate, s);
    }

    // 3. A text moved with the dimension arc.
    if (userTextPosition && tmove == 0)
    {
        engine.textUserPositioned = true;
        engine.textMiddle = WzGePoint3d(textPosition.x, textPosition.y, 0.0);
        engine.fitArcToText();
        // The engine's arc point is in plane coordinates, so it takes the text's elevation as z
        // and is turned back to world before it is stored in the member.
        WzGePoint3d world(engine.arcPoint.x, engine.arcPoint.y, textPosition.z);
        world.transformBy(wzDimPlaneToWorld(normal));
        arcPoint = world;
    }

    // 4, 5. The arc and the arrowheads.
    engine.arcSymbolType = arcSymbolType;
    // Follows the step above because fitting the arc to a moved text changes the engine's arc
    // point, and the geometry has to start from the final one.
    engine.setupGeometry();
    engine.computeAngles();
    const double asz = s->dimasz() * scale;
    // A block that counts as a zero-length arrow takes no room, so its size is 0, while the
    // style's full size still goes to the engine as the third value.
    const double size1 = isZeroLengthArrow(s->arrowBlockId(0)) ? 0.0 : asz;
    const double size2 = isZeroLengthArrow(s->arrowBlockId(1)) ? 0.0 : asz;
    engine.setArrowSizes(size1, size2, asz, arrow1Flipped, arrow2Flipped);
    engine.textInsideHorizontal = s->dimtih() != 0;
    engine.textOutsideHorizontal = s->dimtoh() != 0;
    engine.textVerticalPosition = s->dimtvp();

    const bool rotated = std::fabs(textRotation) > 1e-10;
    // Reads the rotation back from the text after setting its direction, so that engine and text
    // agree on the angle. Without a rotation or a text it only clears the flag.
    const auto turnText = [&]() {
        if (rotated && pText)
        {
            pText->setDirection(wzRotated(engine.horizontalDirection, textRotation));
            engine.textRotation = pText->rotation();
            engine.textAngled = true;
        }
        else
            engine.textAngled = false;
    };
    if (userTextPosition)
    {
        // 6.
        engine.textMiddle = WzGePoint3d(textPosition.x, textPosition.y, 0.0);
        engine.textUserPositioned = true;
        turnText();
        if (pText)
        {
            // The text needs its location before it is measured, since the engine then places it
            // from the measured result.
            pText->setLocation(engine.textMiddle);
            engine.measureText(pText.get(), false);
        }
        if (inspection) engine.measureInspectionTexts(label.get(), rate.get(), true);
        engine.placeMovedText(tmove, asz, exe);
        if (pText)
        {
            // An explicit text rotation wins over the direction the engine chose while placing the
            // text.
            if (rotated) engine.textDirection = wzRotated(engine.horizontalDirection, textRotation);
            pText->setDirection(engine.textDirection);
            pText->setLocation(engine.textMiddle);
        }
        engine.flipArrowsIfCrowded();
    }
    else if (pText)
    {
        // 7.
        engine.textMiddle = engine.defaultTextPoint;
        // The text is first laid at right angles to the radial direction, along the arc, and
        // measured like that. turnText then applies a user rotation before the fit is decided, and
        // the engine's final direction and middle replace these trial values.
        pText->setDirection(wzUnit(wzPerp2d(engine.textRadialDirection)));
        engine.textRotation = pText->rotation();
        pText->setLocation(engine.defaultTextPoint);
        engine.measureText(pText.get(), false);
        if (inspection) engine.measureInspectionTexts(label.get(), rate.get(), true);
        turnText();
        engine.decideFit(s->dimatfit(), s->dimtix() != 0);
        engine.placeTextDefault(tmove, exe);
        if (rotated) engine.textDirection = wzRotated(engine.horizontalDirection, textRotation);
        pText->setDirection(engine.textDirection);
        pText->setLocation(engine.textMiddle);
        // The computed place is kept in plane coordinates, with the old elevation left as it was.
        textPosition = WzGePoint3d(engine.textMiddle.x, engine.textMiddle.y, textPosition.z);
    }
    else
    {
        // 8.
        engine.testFit(false, true, false);
        // With no text to make room for, the arrowheads alone decide the fit. Marking the text as
        // inside and not breaking the line keeps the later steps from treating it as moved out.
        engine.arrowsInside = engine.arrowsFit;
        engine.textInside = true;
        engine.textBreaksDimLine = false;
    }

    // 9, 10. Leaders of a text away from the arc, and the gap the text cuts.
    wzAddTextLeadersAndCut(*this, engine, entities, s, pText.get());

    // 11. Extension lines: along the bisector for a short arc.
    WzGeVector3d direction1 = engine.xLine1Direction, direction2 = engine.xLine2Direction;
    // Below a quarter turn both extension lines run parallel, from the centre towards the default
    // text point. A 60 degree arc (1.047 < 1.571) shares one direction, while a 120 degree arc
    // keeps a separate one for each line.
    if (engine.measuredAngle < kArcRecPi / 2.0)
        direction1 = direction2 = wzUnit(engine.defaultTextPoint - engine.arcCenter);
    // The break index goes on the last entity, so it may be set only when the call reports that it
    // added a line; otherwise it would mark an unrelated entity.
    if (addExtensionLine1(engine.xLine1Point, engine.dimLine1Point, entities, s, 0.0, direction1))
        setBreakIndex(entities.back().get(), 0);
    if (addExtensionLine2(engine.xLine2Point, engine.dimLine2Point, entities, s, 0.0, direction2))
        setBreakIndex(entities.back().get(), 1);

    // 12 to 15. The arc and the arrowheads.
    wzAddDimensionArc(*this, engine, entities, s, userTextPosition, true);

    // 16. The text, its background sized round the symbol, and its frame.
    if (pText && inspection)
    {
        // The middle is saved and put back round the call because the leader step below still
        // starts from it.
        const WzGePoint3d middle = engine.textMiddle;
        addInspectionTexts(s, engine, pText.get(), label, rate, engine.textDirection, entities);
        engine.textMiddle = middle;
    }
    else if (pText)
    {
        if (textFill != 0 && arcSymbolType < 2)
        {
            // Without a database the non-metric factors apply. Symbol type 0 gives -1.1 or -1.25,
            // and type 1 gives twice that, -2.2 or -2.5.
            const bool metric = database && database->getMEASUREMENT() == 1;
            pText->setBackgroundScaleFactor(arcSymbolType == 0 ? (metric ? -1.1 : -1.25) : (metric ? -2.2 : -2.5));
        }
        entities.push_back(pText);
        addTextBox(s, pText.get(), entities);
    }

    // 17. The arc-length symbol.
    if (arcSymbolType < 2 && pText)
    {
        // The symbol's centre, radius and angles are read only after this call has turned them
        // with the text.
        engine.rotateArcSymbol(pText.get());
        WzSmartPtr<WzDbArc> pSymbol = WzDbArc::createObject();
        pSymbol->setLineWeight(s->dimlwd());
        pSymbol->setColor(pText->colorWithColorBook());
        pSymbol->setTransparency(transparency);
        pSymbol->setCenter(engine.arcSymbol.centre);
        pSymbol->setRadius(engine.arcSymbol.radius);
        pSymbol->setStartAngle(engine.arcSymbol.startAngle);
        pSymbol->setEndAngle(engine.arcSymbol.endAngle);
        entities.push_back(pSymbol);
    }

    // 18. The leader to the measured arc.
    if (hasLeader && engine.measuredAngle > kArcRecPi / 2.0 && engine.arcRadius > engine.xLine1Distance)
    {
        engine.computeTextBox(false);
        const WzGePoint3d m = engine.textMiddle;
        // The text middle stays the starting point when the text box has no valid extents.
        WzGePoint3d best = m;
        if (engine.textBox.isValidExtents())
        {
            const WzGePoint3d lo = engine.textBox.minPoint(), hi = engine.textBox.maxPoint();
            const double cx = (lo.x + hi.x) / 2.0, cy = (lo.y + hi.y) / 2.0;
            const WzGePoint3d mids[4] = {{lo.x, cy, 0.0}, {cx, hi.y, 0.0}, {hi.x, cy, 0.0}, {cx, lo.y, 0.0}};
            const double turn = pText ? pText->rotation() : 0.0;
            double nearest = 0.0;
            for (int i = 0; i < 4; ++i)
            {
                const WzGeVector3d v = wzRotated(mids[i] - m, turn);
                // The box is axis-aligned, so its edge midpoints are turned about the text middle
                // by the text's rotation before they are compared. For a box from (0,0) to (4,2)
                // with no rotation and an arc centre at (2,-10), the distances are 11.18, 12,
                // 11.18 and 10, and the bottom midpoint (2,0) wins.
                const WzGePoint3d p(m.x + v.x, m.y + v.y, 0.0);
                const double d = p.distanceTo(engine.arcCenter);
                if (i == 0 || d < nearest)
                {
                    nearest = d;
                    best = p;
                }
            }
        }
        const WzGeVector3d u = wzUnit(engine.arcCenter - m);
        // The radial distance between the two arcs: 12 and 10 give a leader that covers 2. The
        // condition above keeps it positive.
        const double reach = engine.arcRadius - engine.xLine1Distance;
        WzGePoint3d start(best.x, best.y, 0.0);
        WzGePoint3d end = m + u * reach;
        if (engine.dimLineMode == 1 && engine.textInside)
        {
            if (gap < -1e-10)
            {
                // A negative gap moves the start towards the centre, since subtracting u times
                // -0.5 adds 0.5 along u. The end moves with it, so the length is still reach.
                start = start - u * gap;
                end = start + u * reach;
            }
            else
                end = best + u * reach;
        }
        entities.push_back(dimLine(start, end, s));
        // The direction runs from the tip back along the leader towards the text.
        addArrowhead1(end, wzUnit(start - end), entities, s);
    }

    // 19 to 21.
    engine.updateArcPoint();
    // The arc point is stored a second time because the steps since the first write may have
    // settled on another one. setDimParams passes on this last value.
    WzGePoint3d world(engine.arcPoint.x, engine.arcPoint.y, textPosition.z);
    world.transformBy(wzDimPlaneToWorld(normal));
    arcPoint = world;
    // Done last, after the symbol and the leader have used the text as it was placed. Values
    // outside 1 to 9 leave the attachment alone.
    if (pText && textAttachment >= 1 && textAttachment <= 9) pText->setAttachmentMovingLocation(textAttachment);
    for (const WzGePoint3d& p : {engine.centerPoint, engine.xLine1Point, engine.xLine2Point, engine.arcPoint})
        addDefinitionPoint(p, entities);
}
