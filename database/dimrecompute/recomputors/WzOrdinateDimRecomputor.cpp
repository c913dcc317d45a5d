// The ordinate recomputor: points in and out, the measured coordinate, the
// leader with its jog and the text at its end.

#include "database/dimrecompute/recomputors/WzOrdinateDimRecomputor.h"

#include <cmath>
#include <string>
#include <vector>

#include "database/annotation/WzDbDimensionObjectContextData.h"
#include "database/curves/WzDbLine.h"
#include "database/dimensions/WzDbDimStyleTableRecord.h"
#include "database/dimensions/kinds/WzDbOrdinateDimension.h"
#include "database/dimrecompute/WzDimTextMeasure.h"
#include "database/dimrecompute/engines/WzRecomputorEngine.h"
#include "runtime/errors/WzError.h"

namespace
{
constexpr double kOrdTwoPi = 6.28318530717958647692;

double ordCcwFromX(const WzGeVector3d& v)
{
    // atan2 gives -pi to pi, so a negative angle gains a full turn: (0, -1) goes from -pi/2 to
    // 3pi/2.
    double a = std::atan2(v.y, v.x);
    if (a < 0.0) a += kOrdTwoPi;
    // A tiny negative angle plus two pi can round to two pi itself; returning 0 then keeps the
    // result below a full turn.
    return a < kOrdTwoPi ? a : 0.0;
}

// The point turned about a pivot in the plane.
WzGePoint3d ordTurned(const WzGePoint3d& p, const WzGePoint3d& pivot, double angle)
{
    // Only x and y turn about the pivot; z is carried over from the point.
    const WzGeVector3d v = wzRotated(p - pivot, angle);
    return WzGePoint3d(pivot.x + v.x, pivot.y + v.y, p.z);
}

// The crossings of the segment a-b with the box [low, high], at z 0.
std::vector<WzGePoint3d> crossingsWithBox(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& low,
                                          const WzGePoint3d& high)
{
    std::vector<WzGePoint2d> points;
    WzDimRecomputor::clipSegmentToBox(a, b, WzGeExtents3d(low, high), points);
    std::vector<WzGePoint3d> out;
    for (const WzGePoint2d& p : points) out.emplace_back(p.x, p.y, 0.0);
    return out;
}

const WzDbOrdinateDimension* ordinateOf(const WzDbDimension* pDimension)
{
    const auto* p = dynamic_cast<const WzDbOrdinateDimension*>(pDimension);
    // Callers can use the result without a null check, because another kind of dimension ends
    // here.
    if (!p) throw WzError_NotThatKindOfClass(pDimension->dynamicClass(), WzDbOrdinateDimension::desc());
    return p;
}
} // namespace

void WzOrdinateDimRecomputor::getDimParams(const WzDbDimension* pDimension, WzDbDimensionObjectContextData* pContext)
{
    WzDimRecomputor::getDimParams(pDimension, pContext);
    const WzDbOrdinateDimension* p = ordinateOf(pDimension);
    featurePoint = p->featurePoint();
    // The cast gives null for a null context or one of another kind, and the dimension's own
    // points are then used. The feature point and the axis choice come from the dimension in
    // either case.
    const auto* pData = dynamic_cast<const WzDbOrdinateDimensionObjectContextData*>(pContext);
    leaderEndPoint = pData ? pData->leaderEndPoint() : p->leaderEndPoint();
    usesXAxis = p->isUsingXAxis();
    definingPoint = pData ? pData->definingPoint() : p->origin();
}

void WzOrdinateDimRecomputor::setDimParams(WzDbDimension* pDimension, WzDbDimensionObjectContextData* pContext)
{
    WzDimRecomputor::setDimParams(pDimension, pContext);
    // Called only for its type check, which makes the static_cast below valid.
    ordinateOf(pDimension);
    auto* p = static_cast<WzDbOrdinateDimension*>(pDimension);
    p->setFeaturePoint(featurePoint);
    // The leader end and origin can go to the dimension, to the context data or to both, as the
    // two tests are independent. The feature point is written to the dimension regardless.
    if (writesDimension(pContext))
    {
        p->setLeaderEndPoint(leaderEndPoint);
        p->setOrigin(definingPoint);
    }
    if (auto* pData = dynamic_cast<WzDbOrdinateDimensionObjectContextData*>(pContext))
    {
        pData->setLeaderEndPoint(leaderEndPoint);
        pData->setDefiningPoint(definingPoint);
    }
    if (usesXAxis)
        p->useXAxis();
    else
        p->useYAxis();
}

double WzOrdinateDimRecomputor::computeMeasurement(WzDbDimStyleTableRecord*)
{
    const WzGeMatrix3d toPlane = wzDimWorldToPlane(normal);
    WzGePoint3d f = featurePoint, o = definingPoint;
    f.transformBy(toPlane);
    o.transformBy(toPlane);
    // Turning both points by horizontalRotation lines the measuring axes up with x and y, so one
    // coordinate difference is the distance wanted. Unrotated and unscaled, a feature at (12, 5)
    // and an origin at (2, 1) give 10 for the x axis and 4 for the y axis.
    const WzGeVector3d fv = wzRotated(WzGeVector3d(f.x, f.y, 0.0), horizontalRotation);
    const WzGeVector3d ov = wzRotated(WzGeVector3d(o.x, o.y, 0.0), horizontalRotation);
    measurement = (usesXAxis ? std::fabs(fv.x - ov.x) : std::fabs(fv.y - ov.y)) * linearScale;
    return measurement;
}

// Settles the leader direction first, then the text, then the leader end, and draws last, since
// each step needs the one before. It also changes fields: textPosition when the text is placed
// automatically, leaderEndPoint when the user placed it, so setDimParams has to run afterwards to
// store the new leader end.
void WzOrdinateDimRecomputor::buildDimBlock(WzDimEntityList& entities, WzDbDimStyleTableRecord* s)
{
    const double scale = s->dimscale();
    // The sign of the gap asks for a box around the text, so g keeps it for those tests while ag
    // serves as the distance.
    const double g = s->dimgap() * scale, ag = std::fabs(g);
    const int tmove = s->dimtmove(), tad = s->dimtad();

    // Set-up.
    const WzGeMatrix3d toPlane = wzDimWorldToPlane(normal);
    WzGePoint3d L = leaderEndPoint, F = featurePoint, O = definingPoint;
    L.transformBy(toPlane);
    F.transformBy(toPlane);
    O.transformBy(toPlane);
    // Kept because the work is done at z 0; a moved leader end gets this height back before it
    // returns to world coordinates.
    const double zL = L.z;
    L.z = F.z = O.z = 0.0;
    WzGeVector3d xAxis, yAxis;
    horizontalAxes(xAxis, yAxis);
    // The leader runs across the measured axis: measuring x gives a leader along y.
    WzGeVector3d d = usesXAxis ? yAxis : xAxis;
    const WzGePoint3d P = (userTextPosition && tmove != 2) ? WzGePoint3d(textPosition.x, textPosition.y, 0.0) : L;
    const double along = d.dotProduct(P - F);
    // Makes d point from the text or leader end back to the feature. With F at (0, 0), P at (0,
    // 10) and d = (0, 1), along is 10 and d becomes (0, -1). A user's text level with the feature
    // flips d as well.
    if (along > 0.0 || (userTextPosition && std::fabs(along) <= 1e-10)) d = -d;
    // The leader frame: d along +x, turned about the leader end.
    const double alpha = ordCcwFromX(d);
    // A copy, because L may move later while both conversions must keep turning about the same
    // point. In the example above F lands at 10 to the right of the pivot.
    const WzGePoint3d pivot = L;
    const auto toLeader = [&](const WzGePoint3d& p) { return ordTurned(p, pivot, -alpha); };
    const auto fromLeader = [&](const WzGePoint3d& p) { return ordTurned(p, pivot, alpha); };
    const WzGePoint3d Fl = toLeader(F);
    const double asz = s->dimasz() * scale;
    bool textAbove = tad >= 1 && std::fabs(textRotation) <= 1e-10;
    const double w = 2.0 * asz;

    WzRecomputorEngine engine;
    engine.database = database;
    engine.setTextParams(s->dimjust(), tad, g);
    WzSmartPtr<WzDbMText> M = makeDimensionMText(s);
    WzSmartPtr<WzDbMText> S;
    if (M)
    {
        engine.textRotation = textRotation;
        S = engine.splitTextAtLineBreak(M.get(), tmove, userTextPosition, textRotation);
    }
    engine.textMiddle = WzGePoint3d(textPosition.x, textPosition.y, 0.0);
    engine.measureText(M.get(), false);
    WzSmartPtr<WzDbMText> label, rate;
    if (inspection)
    {
        engine.setInspectionParams((inspectionFlags & 0x10) != 0, (inspectionFlags & 0x20) != 0,
                                   (inspectionFlags & 0x3) != 0);
        if (M)
        {
            makeInspectionMTexts(label, rate, s);
            engine.measureInspectionTexts(label.get(), rate.get(), true);
        }
    }
    // Only unrotated text follows the y axis; a text with its own rotation is turned from the x
    // axis, whichever coordinate is measured.
    WzGeVector3d T = (usesXAxis && std::fabs(textRotation) <= 1e-10) ? yAxis : xAxis;
    T = wzRotated(T, textRotation);
    double tw = 0.0;
    const bool boxed = g < 0.0;
    // The second line's box joins the first's.
    const auto measureSecond = [&]() {
        if (!S) return;
        // Laid along x, so the extents give the line's true width and height rather than those of
        // a turned box.
        S->setDirection(WzGeVector3d(1.0, 0.0, 0.0));
        WzGeExtents3d lower = wzEmptyExtents();
        wzdimtext::measureMText(S.get(), database, lower);
        engine.lowerTextHeight = wzExtentsHeight(lower);
        engine.combinedTextHeight = wzExtentsHeight(engine.textExtents);
        engine.combinedTextWidth = std::max(wzExtentsWidth(engine.textExtents), wzExtentsWidth(lower));
    };
    const WzGeVector3d up = wzPerp2d(T);

    if (M && !userTextPosition)
    {
        // The text beside the leader end, on the side away from the feature.
        measureSecond();
        const double H = engine.textBoxHeight(true), h = H / 2.0;
        const double beta = ordCcwFromX(T);
        M->setLocation(L);
        engine.measureText(M.get(), true);
        tw = engine.textBoxWidth(false);
        const double a = tw / 2.0 + ag;
        // Turns the leader direction into the text's own frame, where the text box is parallel to
        // the axes and can be clipped against.
        const WzGeVector3d dT = wzRotated(d, -beta);
        // D is the box diagonal, so a segment of 1.1 D from the centre is sure to leave the box:
        // with a = 4 and h = 3 the corner is 5 away and the segment is 11 long.
        const double D = 2.0 * std::hypot(a, h);
        const WzGePoint3d E = L + dT * (1.1 * D);
        const std::vector<WzGePoint3d> crossings =
            crossingsWithBox(L, E, L - WzGeVector3d(a, h, 0.0), L + WzGeVector3d(a, h, 0.0));
        if (crossings.size() == 1)
        {
            const WzGePoint3d C = ordTurned(crossings[0], L, beta);
            // Mirrors the crossing through the leader end, so the box edge touches the leader
            // instead of its centre. With L at (0, 10) and C at (0, 7) the text middle goes to (0,
            // 13).
            textPosition.x = 2.0 * L.x - C.x;
            textPosition.y = 2.0 * L.y - C.y;
            if (textAbove)
            {
                // Text beside the line moves off it by half its height, to the opposite side when
                // dimtad is 4, and by the gap too when boxed.
                const WzGeVector3d n = tad == 4 ? -up : up;
                textPosition += n * h;
                if (boxed) textPosition += n * ag;
            }
        }
        M->setLocation(WzGePoint3d(textPosition.x, textPosition.y, 0.0));
        M->setDirection(T);
        engine.textMiddle = WzGePoint3d(textPosition.x, textPosition.y, 0.0);
        engine.textDirection = T;
    }
    else if (M && tmove != 2)
    {
        // The leader end moves to the edge of the moved text facing the feature.
        measureSecond();
        // A second line folded into the text makes it two lines high: the
        // leader then meets the box, not the line under the text.
        if (!S && engine.twoLineText)
        {
            textAbove = false;
            engine.twoLineText = false;
        }
        const double H = engine.textBoxHeight(true);
        WzGePoint3d Q = M->location();
        Q.z = 0.0;
        // The text's direction is put aside here and restored at the end of the branch.
        const WzGeVector3d Tm = M->direction();
        M->setDirection(WzGeVector3d(1.0, 0.0, 0.0));
        const double gamma = ordCcwFromX(Tm);
        const WzGeVector3d dT = wzRotated(d, -gamma);
        tw = engine.textBoxWidth(false);
        const double a = tw / 2.0 + ag;
        const double D = 2.0 * std::hypot(a, H / 2.0);
        const std::vector<WzGePoint3d> crossings =
            crossingsWithBox(Q - dT * (1.1 * D), Q + dT * (1.1 * D), Q - WzGeVector3d(a, H / 2.0, 0.0),
                               Q + WzGeVector3d(a, H / 2.0, 0.0));
        // An empty box gives no crossing: the leader end stays.
        if (!crossings.empty())
        {
            WzGePoint3d best;
            double nearest = 0.0;
            for (std::size_t i = 0; i < crossings.size(); ++i)
            {
                const WzGePoint3d c = ordTurned(crossings[i], Q, gamma);
                const double distance = std::hypot(c.x - F.x, c.y - F.y);
                // The line through the text's middle can cross the box on both sides; the crossing
                // nearer the feature wins, and on a tie the later one.
                if (i == 0 || distance <= nearest)
                {
                    nearest = distance;
                    best = c;
                }
            }
            L = best;
            if (textAbove)
            {
                // From the middle of the text's side down to its lower edge, so the leader can run
                // under the text.
                L -= up * (H / 2.0);
                if (boxed) L -= up * ag;
            }
        }
        M->setDirection(Tm);
        engine.textDirection = Tm;
    }
    if (userTextPosition)
    {
        // Also reached when the text was moved with dimtmove 2 or is absent; L has not moved then.
        WzGePoint3d world(L.x, L.y, zL);
        world.transformBy(wzDimPlaneToWorld(normal));
        leaderEndPoint = world;
    }

    // The leader, in the leader frame.
    WzGePoint3d Ll = toLeader(L);
    // In the leader frame the feature lies towards +x. The jog leaves the text's level at J1, one
    // w from the leader end, and reaches the feature's level at J2, another w on.
    const WzGePoint3d J1 = Ll + WzGeVector3d(w, 0.0, 0.0);
    WzGePoint3d J2(Ll.x + w, Fl.y, Ll.z);
    J2.x += w;
    // Keeps J2 at least w short of the feature. With Ll.x = 0, Fl.x = 10 and w = 4, J2.x would be
    // 8 and is pulled back to 6; with Fl.x = 20 it stays at 8.
    if (w > Fl.x - J2.x) J2.x = Fl.x - w;
    const WzGePoint3d levelEnd = Ll;
    // Lengthens the leader away from the feature, so that it underlines the whole text.
    if (textAbove) Ll.x -= tw + ag;
    const double e = std::fabs(J2.x - Fl.x), o = s->dimexo() * scale, r = fixedExtLineLength;
    const auto leaderLine = [&](const WzGePoint3d& from, const WzGePoint3d& to, int index) {
        WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
        pLine->setStartPoint(fromLeader(from));
        pLine->setEndPoint(fromLeader(to));
        pLine->setColor(s->dimclre());
        pLine->setLineWeight(s->dimlwe());
        pLine->setLinetype(extLine2LinetypeId);
        pLine->setLinetypeScale(linetypeScale);
        pLine->setTransparency(transparency);
        entities.push_back(pLine);
        if (index >= 0) setBreakIndex(pLine.get(), index);
    };
    // The fixed length applies only where it is shorter than the normal line: with o = 1 and r =
    // 5, a distance e of 10 exceeds 6 and qualifies.
    const bool fixed = fixedExtLines && e > o + r;
    // Off level, three lines carry break indices 0 (feature side), 1 (jog) and 2 (text side); on
    // level, one line carries 2.
    if (std::fabs(J1.y - J2.y) > 1e-10)
    {
        if (fixed)
            leaderLine(J2 + WzGeVector3d(r, 0.0, 0.0), J2, 0);
        else
            leaderLine(WzGePoint3d(Fl.x - o, Fl.y, Fl.z), J2, 0);
        leaderLine(J2, J1, 1);
        leaderLine(J1, Ll, 2);
    }
    else if (fixed)
        leaderLine(WzGePoint3d(levelEnd.x + r, levelEnd.y, levelEnd.z), levelEnd, 2);
    else
        leaderLine(WzGePoint3d(Fl.x - o, Fl.y, Fl.z), Ll, 2);

    // Texts.
    if (M && inspection)
    {
        const WzGeVector3d dir = M->direction();
        engine.textRotation = std::atan2(dir.y, dir.x);
        if (engine.textRotation < 0.0) engine.textRotation += 2.0 * 3.14159265358979323846;
        // Restored after the call, so the inspection layout cannot leave the text middle changed.
        const WzGePoint3d middle = engine.textMiddle;
        addInspectionTexts(s, engine, M.get(), label, rate, engine.textDirection, entities);
        engine.textMiddle = middle;
    }
    else if (M)
    {
        entities.push_back(M);
        if (S)
        {
            const double H2 = engine.textBoxHeight(tad == 0);
            // The first text moves up by half its box height, making room for the second below the
            // leader.
            engine.textMiddle += up * (H2 / 2.0);
            M->setLocation(engine.textMiddle);
            // The engine works with the positive gap from here on; whether to draw the box is
            // still read from g.
            engine.setTextParams(s->dimjust(), tad, ag);
            std::vector<WzGePoint3d> corners;
            engine.placeLowerText(S.get(), corners);
            // A low byte of 0 needs no prefix; 1 puts the MText alignment code "\A1;" before the
            // contents.
            if ((s->dimtolj() & 0xff) != 0)
            {
                const std::string digits = std::to_string(s->dimtolj() & 0xff);
                const WzString contents = S->contents();
                const std::u16string joined = u"\\A" + std::u16string(digits.begin(), digits.end()) + u";" +
                                              std::u16string(contents.chars(), std::size_t(contents.getLength()));
                S->setContents(WzString(joined.data(), int(joined.size())));
            }
            entities.push_back(S);
            if (g < 0.0 && corners.size() == 4)
                for (int i = 0; i < 4; ++i)
                {
                    WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
                    pLine->setStartPoint(corners[i]);
                    // The modulo closes the ring: the last line runs from corner 3 back to corner
                    // 0.
                    pLine->setEndPoint(corners[(i + 1) % 4]);
                    pLine->setColor(s->dimclre());
                    pLine->setLineWeight(s->dimlwe());
                    pLine->setLinetype(extLine2LinetypeId);
                    pLine->setLinetypeScale(linetypeScale);
                    pLine->setTransparency(transparency);
                    entities.push_back(pLine);
                }
        }
        else
            addTextBox(s, M.get(), entities);
    }

    // L is the final leader end, after any move towards the user's text.
    for (const WzGePoint3d& p : {F, L, O}) addDefinitionPoint(p, entities);
}
