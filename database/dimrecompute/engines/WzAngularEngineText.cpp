// Where the text of an angular dimension goes: on the arc, over an
// extension line, beside the angle or moved out with a leader; which way it
// reads; where it cuts the arc, and the arc reaching out to a moved text.

#include <algorithm>
#include <cmath>

#include "database/dimrecompute/engines/WzAngularRecomputorEngine.h"

namespace
{
constexpr double kTxtPi = 3.14159265358979323846;
const WzGeVector3d kTxtZ(0.0, 0.0, 1.0);

double txtPolar(const WzGeVector3d& v) { return wzCcwAngle(WzGeVector3d(1.0, 0.0, 0.0), v); }

WzGePoint3d txtTurned(const WzGePoint3d& p, const WzGePoint3d& centre, double angle)
{
    const WzGeVector3d v = wzRotated(p - centre, angle);
    return WzGePoint3d(centre.x + v.x, centre.y + v.y, p.z);
}

bool txtSameWay(const WzGeVector3d& a, const WzGeVector3d& b) { return wzUnit(a).isEqualTo(wzUnit(b)); }
} // namespace

// Flips textDirection where the text would read upside down. For text along the arc the flip
// depends on where defaultTextPoint lies and not on textDirection, so callers set a fresh
// clockwise tangent just before the call; a second call on the same direction would undo the
// first.
void WzAngularRecomputorEngine::makeTextDirectionReadable()
{
    if (textJustification == 3 || textJustification == 4)
    {
        const double a = wzCcwAngle(textDirection, horizontalDirection);
        if (a > kTxtPi / 2.0 && a < 3.0 * kTxtPi / 2.0) textDirection = -textDirection;
        return;
    }
    if (textAngled || textHorizontal) return;
    // With horizontalDirection along x, a text point at 270 degrees gives 90, less than a half
    // turn, so the clockwise tangent, which points left there, is turned to the right. At 90
    // degrees it gives 270, and the tangent points right already.
    if (wzCcwAngle(defaultTextPoint - arcCenter, horizontalDirection) < kTxtPi) textDirection = -textDirection;
}

// Places the text by textJustification: 3 and 4 stand it along the radius at end 1 or 2 of the
// arc, 1 and 2 slide it along the arc to the arrowhead at end 2 or 1, and other values take the
// middle. offsetTextVertically relies on the directions left here.
void WzAngularRecomputorEngine::placeTextOnArc(double extensionBeyond)
{
    const double gap = textGap;
    if (textJustification == 3 || textJustification == 4)
    {
        const bool first = textJustification == 3;
        const WzGePoint3d e = first ? dimLine1Point : dimLine2Point;
        const WzGePoint3d o = first ? xLine1Point : xLine2Point;
        // Half the text plus extensionBeyond clears the arc: radius 10, width 4 and an extension
        // of 1 put the middle at radius 13, or at 7 after the sign change below.
        WzGeVector3d v = wzUnit(e - arcCenter) * (textBoxWidth(true) / 2.0 + extensionBeyond);
        // Taken before v may be reversed, so the side does not depend on whether the text goes
        // outwards or inwards.
        textOffsetDirection = wzUnit(v.crossProduct(kTxtZ));
        if (o.distanceTo(arcCenter) > arcRadius) v = -v;
        textMiddle = e + v;
        textDirection = wzUnit(v);
        // In a mode other than 2, computeTextGap works from the text's middle and width instead of
        // the cut angles.
        dimLineMode = 1;
        makeTextDirectionReadable();
        return;
    }
    if (textJustification == 1 || textJustification == 2)
    {
        const double h = textHalfSpanOnArc();
        double angle = 2.0 * gap / arcRadius + arrow2Angle + chordAngle(h, arcRadius);
        // Text lifted off the arc does not share the line with the arrowhead, so a span of two
        // gaps is taken off again.
        if (textVerticalPlacement != 0 && !textAngled && !textHorizontal) angle -= chordAngle(2.0 * gap, arcRadius);
        textMiddle = textJustification == 1 ? txtTurned(dimLine2Point, arcCenter, -angle)
                                            : txtTurned(dimLine1Point, arcCenter, angle);
    }
    else
        textMiddle = defaultTextPoint;
    textOffsetDirection = wzUnit(textMiddle - arcCenter);
    textDirection = wzUnit((textMiddle - arcCenter).crossProduct(kTxtZ));
    makeTextDirectionReadable();
}

double WzAngularRecomputorEngine::textHalfSpanOnArc()
{
    return (textAngled || textHorizontal) ? rotatedTextSpan() / 2.0 : textBoxWidth(true) / 2.0;
}

// Lengthens the extension line so that it runs along text standing over it. The shift is written
// into dimLine1Point or dimLine2Point, which then leaves the arc, and it adds up if the method
// runs twice for one placement.
void WzAngularRecomputorEngine::extendExtLineUnderText()
{
    if (textJustification != 3 && textJustification != 4) return;
    const bool first = textJustification == 3;
    WzGePoint3d& e = first ? dimLine1Point : dimLine2Point;
    const WzGePoint3d o = first ? xLine1Point : xLine2Point;
    WzGeVector3d u = wzUnit(e - arcCenter);
    // The line has to grow away from its origin: outwards for an origin at radius 5 and an arc at
    // 10, inwards for an origin at 15. When neither way matches, the end stays put.
    if (!txtSameWay(u, e - o))
    {
        u = -u;
        if (!txtSameWay(u, e - o)) return;
    }
    e += u * (textBoxWidth(false) + textGap);
}

// Shifts textMiddle along textOffsetDirection, with side and distance chosen by
// textVerticalPlacement. It expects the middle and both directions fresh from a placement method,
// since the shift is added to what is there. Values outside 0 to 4 change nothing.
void WzAngularRecomputorEngine::offsetTextVertically()
{
    const int tad = textVerticalPlacement;
    const bool overLine = textJustification == 3 || textJustification == 4;
    const double gap = textGap, framed = textFramed ? textGap : 0.0;
    double d = 0.0;
    if (tad == 0)
    {
        textBreaksDimLine = true;
        return;
    }
    if (tad == 1 || tad == 3 || tad == 4)
    {
        if (textAngled && !textHorizontal && overLine) return;
        // Half the height plus the gap, and a further gap for the frame: height 2.5 and gap 0.6
        // give 1.85, or 2.45 when framed.
        d = framed + textBoxHeight(false) / 2.0 + gap;
        if (!overLine) textOffsetDirection = wzPerp2d(textDirection);
        textOffsetDirection = wzUnit(textOffsetDirection);
        // Along a radius pointing up the stored direction points right, along one pointing down it
        // points left. Reversing it in the upper half puts both on the left, which is above text
        // that reads upwards.
        if (overLine && defaultTextPoint.y - arcCenter.y > 0.0) textOffsetDirection = -textOffsetDirection;
        if (!overLine && textHorizontal)
        {
            const double dy = defaultTextPoint.y - arcCenter.y;
            if (tad == 3 && (dy < -1e-10 || (std::fabs(dy) <= 1e-10 && defaultTextPoint.x > arcCenter.x)))
                textOffsetDirection = -textOffsetDirection;
            const double a = textOffsetDirection.angleTo(WzGeVector3d(0.0, 1.0, 0.0));
            // The reach of a level box along a direction leaning by a: width 4, height 2 and 30
            // degrees give 2 * 0.5 + 1 * 0.866 = 1.866.
            d = framed + textBoxWidth(true) / 2.0 * std::sin(a) + textBoxHeight(true) / 2.0 * std::cos(a);
            // Replaced after d is known: the distance comes from the slanted direction, while the
            // move goes along verticalDirection.
            if (tad == 1) textOffsetDirection = verticalDirection;
        }
        if (tad == 4) textOffsetDirection = -textOffsetDirection;
    }
    else if (tad == 2)
    {
        if (textAngled && !textHorizontal && overLine) return;
        // The text goes to the side away from the measured points, which is inwards when the first
        // lies on or beyond the arc. The 2-line engine sets xLine1Distance to half the radius, so
        // there the outward direction stands.
        if (!overLine && arcRadius <= xLine1Distance) textOffsetDirection = -textOffsetDirection;
        if (overLine && xLine1Distance < arcRadius) textOffsetDirection = -textOffsetDirection;
        textOffsetDirection = wzUnit(textOffsetDirection);
        d = framed + textBoxHeight(false) / 2.0 + gap;
        if (!overLine && textHorizontal)
        {
            d = framed;
            if (txtSameWay(textOffsetDirection, WzGeVector3d(1.0, 0.0, 0.0))) textOffsetDirection = -textOffsetDirection;
            WzGeVector3d t = textOffsetDirection;
            // The angle is measured on the upward one of two opposite directions, or the cosine
            // could turn negative and shorten d.
            if (!(t.y > 1e-10)) t = -t;
            const double a = t.angleTo(WzGeVector3d(0.0, 1.0, 0.0));
            d += textBoxWidth(true) / 2.0 * std::sin(a) + textBoxHeight(true) / 2.0 * std::cos(a);
        }
    }
    else
        return;
    textMiddle += textOffsetDirection * d;
    textBreaksDimLine = false;
    if (!(textAngled && !textHorizontal)) extendExtLineUnderText();
}

// Places text outside the angle, past end 2 for textJustification 1 and past end 1 otherwise. p
// lies on the circle, angleBeyond past the extension line, and t is the tangent leading away from
// the angle. Text following the arc goes along t; other text gets a level leader.
void WzAngularRecomputorEngine::placeTextBesideArc(double landing, double angleBeyond)
{
    const double gap = textGap, framed = textFramed ? textGap : 0.0;
    WzGeVector3d r = textRadialDirection, t;
    if (textJustification == 1)
    {
        // textRadialDirection halves the angle, so half of it reaches the extension line: with
        // lines at 0 and 90 degrees and 10 degrees beyond, r points to 100 degrees here and to -10
        // in the other branch.
        r = wzRotated(r, measuredAngle / 2.0 + angleBeyond);
        t = wzUnit(r.crossProduct(-kTxtZ));
    }
    else
    {
        r = wzRotated(r, -(angleBeyond + measuredAngle / 2.0));
        t = wzUnit(r.crossProduct(kTxtZ));
    }
    r = wzUnit(r);
    const WzGePoint3d p = arcCenter + r * arcRadius;
    textMiddle = p + t * (textBoxWidth(false) / 2.0 + gap);
    textDirection = wzUnit(r.crossProduct(kTxtZ));
    textOffsetDirection = r;
    makeTextDirectionReadable();
    if (!textAngled && !textHorizontal)
    {
        if (textVerticalPlacement != 0)
        {
            offsetTextVertically();
            leaderStart = p;
            leaderEnd = p + t * (textBoxWidth(false) + 2.0 * gap);
            hasLeaderLine = true;
        }
        return;
    }
    leaderStart = p;
    hasLeaderLine = true;
    WzGeVector3d h = horizontalDirection;
    const double sideY = textSideDirection().y;
    if ((textJustification == 1 && sideY > 0.0) || (textJustification != 1 && sideY < 0.0)) h = -h;
    // Replaces the middle set on the tangent above. Landing 3, width 4 and gap 0.5 put it 5.5 from
    // p, with the leader ending at 3, or at 8 once it runs on under raised text.
    textMiddle = p + h * (textBoxWidth(false) / 2.0 + gap + landing);
    leaderEnd = p + h * landing;
    if (textHorizontal && textVerticalPlacement != 0)
    {
        textMiddle += verticalDirection * (framed + textBoxHeight(false) / 2.0 + gap);
        leaderEnd += h * (textBoxWidth(false) + 2.0 * gap);
    }
}

void WzAngularRecomputorEngine::placeTextBesideArrows()
{
    if (textJustification == 3 || textJustification == 4) return;
    placeTextBesideArc(std::max(arrow1Size, arrow2Size), chordAngle(arrowFitSize, arcRadius));
}

// Twice the angle used for inside arrowheads, matching addOutsideArcs, whose arcs towards outside
// text are also twice as long when the arrowheads are outside and their lines suppressed.
void WzAngularRecomputorEngine::placeTextBesideOutsideArrows()
{
    if (textJustification == 3 || textJustification == 4) return;
    placeTextBesideArc(std::max(arrow1Size, arrow2Size), 2.0 * chordAngle(arrowFitSize, arcRadius));
}

// Moves text that does not fit out along textRadialDirection, with a leader for textMove 1 and
// without one for 2. Other values leave the text alone.
void WzAngularRecomputorEngine::moveTextOut(int textMove)
{
    const double gap = textGap;
    if (textMove == 1)
    {
        textMiddle = centerPoint + textRadialDirection * (arcRadius + 2.0 * arrowFitSize);
        if (textHorizontal)
        {
            hasMoveLeader = true;
            // The leader runs from defaultTextPoint through this bend to moveLeaderPoint1 at the
            // text.
            moveLeaderPoint2 = textMiddle;
            WzGeVector3d h = horizontalDirection;
            if (textRadialDirection.x < 0.0) h = -h;
            if (textVerticalPlacement == 0)
            {
                textMiddle += h * arrowFitSize;
                moveLeaderPoint1 = textMiddle;
                textMiddle += h * (textBoxWidth(false) / 2.0 + gap);
            }
            else
            {
                textMiddle += h * (textBoxWidth(false) / 2.0 + gap);
                moveLeaderPoint1 = moveLeaderPoint2 + h * (gap + textBoxWidth(false));
                // The doubling outlives this call, while gap was read before it, so m still counts
                // the single gap. A second call would double it once more.
                if (textFramed) textGap *= 2.0;
                const double m = textBoxHeight(false) / 2.0 + gap;
                const bool below = textVerticalPlacement == 2 && xLine1Distance >= arcRadius;
                textMiddle += verticalDirection * (below ? -m : m);
            }
            moveLeaderPoint3 = defaultTextPoint;
            return;
        }
        leaderStart = defaultTextPoint;
        hasLeaderLine = true;
        double far = 0.0;
        for (const WzGePoint3d* p : {&xLine1Point, &xLine2Point, &dimLine1Point, &dimLine2Point})
            far = std::max(far, centerPoint.distanceTo(*p));
        // Carries the text past whichever point lies farthest from the centre: radius 10, a fit
        // size of 3 and a farthest point at 14 give 16 + 4 = 20.
        if (far > arcRadius) textMiddle += textRadialDirection * (far - arcRadius);
        leaderEnd = textMiddle;
        if (!textAngled)
        {
            textDirection = wzUnit(textRadialDirection.crossProduct(kTxtZ));
            makeTextDirectionReadable();
        }
        textMiddle += textRadialDirection * (textBoxHeight(false) / 2.0 + gap);
        return;
    }
    if (textMove == 2)
    {
        textMiddle = defaultTextPoint + textRadialDirection * (2.0 * arrowFitSize);
        if (!textAngled && !textHorizontal)
        {
            textDirection = wzUnit(textRadialDirection.crossProduct(kTxtZ));
            makeTextDirectionReadable();
        }
    }
}

// Needs decideFit first, since textInside, arrowsInside and textHorizontal pick the branch here.
void WzAngularRecomputorEngine::placeTextDefault(int textMove, double extensionBeyond)
{
    if (textInside)
    {
        placeTextOnArc(extensionBeyond);
        const bool overLine = textJustification == 3 || textJustification == 4;
        bool offset = !textAngled && !textHorizontal;
        if (!offset)
        {
            const int tad = textVerticalPlacement;
            const WzGeVector3d across = xLine1Point - xLine2Point;
            const bool level = !across.isZeroLength() && (txtSameWay(across, horizontalDirection) ||
                                                          txtSameWay(across, -horizontalDirection));
            offset = overLine || (textHorizontal && tad > 1) || (textHorizontal && (tad == 1 || tad == 4) && level);
        }
        if (offset) offsetTextVertically();
        if (overLine) textInside = false;
    }
    else
    {
        textBreaksDimLine = false;
        if (textJustification <= 2 && (textMove == 1 || textMove == 2))
        {
            moveTextOut(textMove);
            // The text has its place now. Left false, the flag would make addOutsideArcs treat it
            // as outside text and possibly draw an arc towards it.
            textInside = true;
        }
        else if (arrowsInside)
            placeTextBesideArrows();
        else
            placeTextBesideOutsideArrows();
    }
    // Comes last because the placement methods overwrite textDirection with a tangent or a radius.
    if (textHorizontal) textDirection = horizontalDirection;
}

void WzAngularRecomputorEngine::moveTextWithDimLine(double)
{
    computeTextBox(true);
    const WzGeVector3d d = textInsideHorizontal ? horizontalDirection
                                                : wzUnit((textMiddle - arcCenter).crossProduct(kTxtZ));
    textDirection = d;
    if (textVerticalPlacement == 2)
    {
        // For placement 2 the perpendicular is taken before the readable flip, so the text keeps
        // to one side of the arc all the way round. The other branch takes it after the flip, so
        // the side follows the way the text reads.
        textOffsetDirection = wzPerp2d(d);
        if (textDirection.x < 0.0) textDirection = -textDirection;
    }
    else
    {
        if (textDirection.x < 0.0) textDirection = -textDirection;
        textOffsetDirection = wzPerp2d(textDirection);
    }
    if (textVerticalPlacement != 0 && !textAngled && !textHorizontal)
    {
        textMiddle += textOffsetDirection * (textBoxHeight(true) / 2.0 + (textFramed ? textGap : 0.0));
        textBreaksDimLine = false;
    }
    const double a = txtPolar(textMiddle - arcCenter);
    textInside = startAngle < a && a < endAngle;
}

void WzAngularRecomputorEngine::moveTextWithLeader(double extensionBeyond)
{
    if (textExtents.isValidExtents()) computeTextBox(true);
    textBreaksDimLine = false;
    textDirection = WzGeVector3d(1.0, 0.0, 0.0);
    hasMoveLeader = true;
    // Text closer to the circle than its own height gets no leader: radius 10, text at 11.5 and
    // height 2 leave 1.5, which is less than 2.
    if (std::fabs(arcRadius - WzGePoint3d(textMiddle.x, textMiddle.y, 0.0).distanceTo(arcCenter)) <
        textBoxHeight(true))
    {
        hasMoveLeader = false;
        return;
    }
    const bool valid = textExtents.isValidExtents() && textBox.isValidExtents();
    // Without a usable box the leader's text end falls back on the text's middle.
    const double left = valid ? textBox.minPoint().x : textMiddle.x;
    const double bottom = valid ? textBox.minPoint().y : textMiddle.y;
    const double right = valid ? textBox.maxPoint().x : textMiddle.x;
    if (textVerticalPlacement < 2 || textAngled || textHorizontal)
    {
        moveLeaderPoint1.y = textMiddle.y;
        // The leader joins the side of the box that faces defaultTextPoint, and extensionBeyond is
        // the length of its level landing.
        if (!(defaultTextPoint.x > textMiddle.x))
        {
            moveLeaderPoint1.x = left;
            moveLeaderPoint2.x = left - extensionBeyond;
        }
        else
        {
            moveLeaderPoint1.x = right;
            moveLeaderPoint2.x = right + extensionBeyond;
        }
    }
    else
    {
        moveLeaderPoint2.x = left;
        moveLeaderPoint1.x = right - textGap;
        moveLeaderPoint1.y = bottom;
    }
    moveLeaderPoint1.z = moveLeaderPoint2.z = 0.0;
    moveLeaderPoint2.y = moveLeaderPoint1.y;
    moveLeaderPoint3 = defaultTextPoint;
}

void WzAngularRecomputorEngine::moveTextFreely(double)
{
    computeTextBox(true);
    // Text on the arc's centre has no radius and so no tangent to follow; it is laid level
    // instead.
    if (textInsideHorizontal || textMiddle.isEqualTo(arcCenter))
    {
        textHorizontal = true;
        textDirection = horizontalDirection;
        return;
    }
    textDirection = wzUnit((textMiddle - arcCenter).crossProduct(kTxtZ));
    if (textDirection.x < 0.0 && !textAngled && !textHorizontal) textDirection = -textDirection;
}

bool WzAngularRecomputorEngine::textBoxCrossesChord()
{
    WzGePoint3d c[4];
    turnedTextBox(c, false);
    const WzGePoint3d a(dimLineStart.x, dimLineStart.y, 0.0), b(dimLineEnd.x, dimLineEnd.y, 0.0);
    const auto meets = [&](const WzGePoint3d& p, const WzGePoint3d& q) {
        // d1 and d2 tell on which side of p-q the chord's ends lie, d3 and d4 do the same for p
        // and q about the chord. A product of zero counts, so touching is meeting.
        const double d1 = (q.x - p.x) * (a.y - p.y) - (q.y - p.y) * (a.x - p.x);
        const double d2 = (q.x - p.x) * (b.y - p.y) - (q.y - p.y) * (b.x - p.x);
        const double d3 = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        const double d4 = (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x);
        return (d1 * d2 <= 0.0) && (d3 * d4 <= 0.0);
    };
    for (int i = 0; i < 4; ++i)
        if (meets(c[i], c[(i + 1) % 4])) return true;
    // A chord that ends inside the box can miss its edges and still cross a diagonal.
    return meets(c[0], c[2]) || meets(c[1], c[3]);
}

// Toggles arrowsInside instead of clearing it, so a second call with the same geometry would turn
// the arrowheads back. It takes both too small an angle for the two arrowheads and text lying
// across the chord.
void WzAngularRecomputorEngine::flipArrowsIfCrowded()
{
    double a = measuredAngle;
    if (a < kTxtPi / 2.0) a = chordAngle(dimLineStart.distanceTo(dimLineEnd), arcRadius);
    if (!(arrow1Angle + arrow2Angle < a) && textBoxCrossesChord()) arrowsInside = !arrowsInside;
}

void WzAngularRecomputorEngine::computeTextCutAngles(bool flag)
{
    const auto noCut = [&]() {
        // With the two ends crossed over, a piece from the arc's start to the cut and one from the
        // cut to its end both cover the whole arc.
        textCutStartAngle = endAngle;
        textCutEndAngle = startAngle;
        dimLineMode = 1;
    };
    if (!textBreaksDimLine)
    {
        noCut();
        return;
    }
    computeTextBox(flag);
    if (!textBox.isValidExtents())
    {
        noCut();
        return;
    }
    WzGePoint3d c[4];
    turnedTextBox(c, true);
    std::vector<WzGePoint3d> points;
    for (int i = 0; i < 4; ++i)
    {
        WzGePoint3d hit[2];
        const int n = wzSegmentCircle(c[i], c[(i + 1) % 4], arcCenter, arcRadius, hit);
        for (int k = 0; k < n; ++k)
            if (angleOnArc(txtPolar(hit[k] - arcCenter))) points.push_back(hit[k]);
    }
    // A gap needs one way in and one way out. Text hanging over an end of the arc gives a single
    // crossing and leaves the arc uncut.
    if (points.size() != 2)
    {
        noCut();
        return;
    }
    const WzGeVector3d u0 = wzUnit(points[0] - arcCenter), u1 = wzUnit(points[1] - arcCenter);
    double j, l;
    // The sign puts the crossings in counterclockwise order: hits at 100 and then 80 degrees give
    // a cut from 80 to 100. This holds while the cut spans less than a half turn.
    if (u0.crossProduct(u1).z < 0.0)
    {
        textCutStartAngle = txtPolar(u1);
        textCutEndAngle = txtPolar(u0);
        j = dimLine1Point.distanceTo(points[1]);
        l = dimLine2Point.distanceTo(points[0]);
    }
    else
    {
        textCutStartAngle = txtPolar(u0);
        textCutEndAngle = txtPolar(u1);
        j = dimLine1Point.distanceTo(points[0]);
        l = dimLine2Point.distanceTo(points[1]);
    }
    // j and l are the straight distances between the arc's ends and the text. One side too short
    // for its arrowhead sends both outside.
    if (j < arrow1Size || l < arrow2Size) arrowsInside = false;
}

void WzAngularRecomputorEngine::intersectTextBoxWithOuterArc(std::vector<WzGePoint3d>& points)
{
    computeTextBox(true);
    WzGePoint3d c[4];
    turnedTextBox(c, false);
    for (int i = 0; i < 4; ++i)
    {
        WzGePoint3d hit[2];
        const int n = wzSegmentCircle(c[i], c[(i + 1) % 4], arcCenter, arcRadius, hit);
        for (int k = 0; k < n; ++k)
        {
            const double a = txtPolar(hit[k] - arcCenter);
            // The rest of the circle: from the arc's end round to its start.
            if (!angleOnArc(a) || std::fabs(a - startAngle) < 1e-12 || std::fabs(a - endAngle) < 1e-12)
                points.push_back(hit[k]);
        }
    }
}

// Works out the arc that joins the nearer end of the dimension arc to text the user moved past it.
// The angle fields may already be written when it returns false, so they count only after true.
bool WzAngularRecomputorEngine::computeArcExtensionToText(int textMove)
{
    if (!textUserPositioned || hasMoveLeader) return false;
    const WzGePoint3d middle(textMiddle.x, textMiddle.y, 0.0);
    const double r = arcRadius;
    const WzGePoint3d p = arcCenter + wzUnit(middle - arcCenter) * r;
    double h = 0.0;
    if (textMove != 0)
    {
        h = textBoxHeight(true) / 2.0;
        // For these textMove values the text has to lie within half its height of the circle, or
        // no arc is led to it.
        if (h < std::fabs(r - middle.distanceTo(arcCenter))) return false;
    }
    if (angleOnArc(txtPolar(p - arcCenter))) return false;
    WzGePoint3d q;
    double s;
    if (p.distanceTo(dimLineStart) < p.distanceTo(dimLineEnd))
    {
        q = dimLineStart;
        textArcStartAngle = startAngle;
        s = -1.0;
    }
    else
    {
        q = dimLineEnd;
        textArcStartAngle = endAngle;
        s = 1.0;
    }
    const double u = p.distanceTo(q);
    const auto ascending = [&]() {
        if (textArcStartAngle > textArcEndAngle) std::swap(textArcStartAngle, textArcEndAngle);
        return true;
    };
    if (textMove != 0)
        textArcEndAngle = textArcStartAngle + s * (chordAngle(u, r) - chordAngle(h, r));
    else
    {
        const double w = textBoxWidth(true) / 2.0;
        // Stops at the near edge of the text: a start at 30 degrees, text at 0 and a half width of
        // 8 give 30 - (30 - 8) = 8, and the swap stores 8 to 30.
        textArcEndAngle = textArcStartAngle + s * (chordAngle(u, r) - chordAngle(w, r));
        if (textVerticalPlacement != 0 && !textAngled && u > w) return ascending();
    }
    std::vector<WzGePoint3d> points;
    intersectTextBoxWithOuterArc(points);
    if (points.size() < 2) return false;
    // The crossing nearest to the arc's end is where the extension meets the box, and it replaces
    // the estimate made from the text's size.
    double d = std::min(q.distanceTo(points[0]), q.distanceTo(points[1]));
    if (points.size() > 2 && q.distanceTo(points[2]) < d) d = q.distanceTo(points[2]);
    textArcEndAngle = textArcStartAngle + s * chordAngle(d, r);
    return ascending();
}
