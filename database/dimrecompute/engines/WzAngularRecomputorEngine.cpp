// The angular engines: the arc's set-up from rays and an arc point, arrow
// angles and directions, outside arcs, the fit in the angle, the arc point
// written back a third in from one end.

#include "database/dimrecompute/engines/WzAngularRecomputorEngine.h"

#include <algorithm>
#include <cmath>

#include "runtime/errors/WzError.h"

namespace
{
constexpr double kAngPi = 3.14159265358979323846;
constexpr double kAngTwoPi = 2.0 * kAngPi;

// Written as a negated comparison, so a NaN length counts as zero too.
bool angZero(const WzGeVector3d& v, double tolerance) { return !(std::hypot(v.x, v.y) > tolerance); }

WzGePoint3d angTurnedAbout(const WzGePoint3d& p, const WzGePoint3d& centre, double angle)
{
    const WzGeVector3d v = wzRotated(p - centre, angle);
    return WzGePoint3d(centre.x + v.x, centre.y + v.y, p.z);
}

// A direction the set-up cannot do without: coincident defining points
// leave none, and the rebuild is abandoned.
WzGeVector3d angRequiredUnit(const WzGeVector3d& v)
{
    if (!(std::hypot(v.x, v.y) > 1e-300)) throw WzError(eInvalidInput);
    return wzUnit(v);
}

double angPolar(const WzGeVector3d& v) { return wzCcwAngle(WzGeVector3d(1.0, 0.0, 0.0), v); }

// Whether the segments p1-p2 and q1-q2 meet.
bool angSegmentsMeet(const WzGePoint3d& p1, const WzGePoint3d& p2, const WzGePoint3d& q1, const WzGePoint3d& q2)
{
    const auto side = [](const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c) {
        return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    };
    const double d1 = side(q1, q2, p1), d2 = side(q1, q2, p2), d3 = side(p1, p2, q1), d4 = side(p1, p2, q2);
    // Opposite signs, or a zero for an end on the line, are needed in both pairs. Four zeros mean
    // that the segments share one line, where sides tell nothing, so their x and y ranges must
    // overlap as well.
    return ((d1 > 0.0) != (d2 > 0.0) || d1 == 0.0 || d2 == 0.0) &&
           ((d3 > 0.0) != (d4 > 0.0) || d3 == 0.0 || d4 == 0.0) &&
           !(d1 == 0.0 && d2 == 0.0 && d3 == 0.0 && d4 == 0.0 &&
             (std::max(p1.x, p2.x) < std::min(q1.x, q2.x) || std::max(q1.x, q2.x) < std::min(p1.x, p2.x) ||
              std::max(p1.y, p2.y) < std::min(q1.y, q2.y) || std::max(q1.y, q2.y) < std::min(p1.y, p2.y)));
}
} // namespace

// The turn from a to b in [0, 2 pi). The vectors need not be unit vectors, and a zero vector gives
// 0. From (0,1) to (1,0) atan2(-1, 0) is -90 degrees, returned as 270.
double wzCcwAngle(const WzGeVector3d& a, const WzGeVector3d& b)
{
    double angle = std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
    if (angle < 0.0) angle += kAngTwoPi;
    // A tiny negative angle plus two pi can round to two pi itself; folding it to 0 keeps the
    // range half open. NaN ends up as 0 here too.
    if (!(angle < kAngTwoPi)) angle = 0.0;
    return angle;
}

// Solves for the t at which a + t(b - a) lies on the circle and returns the points in order from a
// to b. From (-5,0) to (5,0) with radius 3 about the origin, qa is 100, qb -100, qc 16 and the
// root 60, so t is 0.2 and 0.8 and x is -3 and 3. A segment without length gives 0.
int wzSegmentCircle(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& centre, double radius,
                    WzGePoint3d out[2])
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double fx = a.x - centre.x, fy = a.y - centre.y;
    const double qa = dx * dx + dy * dy;
    if (!(qa > 1e-300)) return 0;
    const double qb = 2.0 * (fx * dx + fy * dy), qc = fx * fx + fy * fy - radius * radius;
    const double disc = qb * qb - 4.0 * qa * qc;
    if (!(disc >= 0.0)) return 0;
    const double root = std::sqrt(disc);
    int n = 0;
    for (const double t : {(-qb - root) / (2.0 * qa), (-qb + root) / (2.0 * qa)})
    {
        // The slack keeps a segment end that lies on the circle, so a corner shared by two edges
        // can be reported for both.
        if (t < -1e-12 || t > 1.0 + 1e-12) continue;
        // A tangent has two equal roots, and the second is dropped.
        if (n == 1 && root == 0.0) break;
        out[n++] = WzGePoint3d(a.x + t * dx, a.y + t * dy, 0.0);
    }
    return n;
}

void WzAngularRecomputorEngine::transformToPlane(const WzGeMatrix3d& worldToPlane)
{
    WzRecomputorEngine::transformToPlane(worldToPlane);
    centerPoint.transformBy(worldToPlane);
    centerPoint.z = 0.0;
    arcPoint.transformBy(worldToPlane);
    arcPoint.z = 0.0;
}

// The arrow angles depend on arcRadius, so the radius must be settled before this call, and a
// later change of it leaves them stale.
void WzAngularRecomputorEngine::setArrowSizes(double arrow1, double arrow2, double arrowFit, bool flip1, bool flip2)
{
    WzRecomputorEngine::setArrowSizes(arrow1, arrow2, arrowFit, flip1, flip2);
    arrow1Angle = chordAngle(arrow1Size, arcRadius);
    arrow2Angle = chordAngle(arrow2Size, arcRadius);
}

// Both differences are counted from startAngle and folded into one turn, so an arc across 0 works:
// from 350 to 10 degrees the sweep is 20, 5 degrees lies at 15 and is on it, 340 lies at 350 and
// is not.
bool WzAngularRecomputorEngine::angleOnArc(double angle) const
{
    const double sweep = std::fmod(endAngle - startAngle + 2.0 * kAngTwoPi, kAngTwoPi);
    const double at = std::fmod(angle - startAngle + 2.0 * kAngTwoPi, kAngTwoPi);
    return at <= sweep + 1e-12;
}

double WzAngularRecomputorEngine::prepareArcGeometry()
{
    computeExtLineDirections();
    const WzGeVector3d a = arcPoint - centerPoint;
    // With arcPoint between the lines the part angles add up to the whole: lines at 0 and 90 and
    // the arc at 45 give 0. With the arc at 200 the result is 200 + 250 - 90 = 360, and after the
    // swap the angle is the 270 that contains 200.
    const double sum =
        wzCcwAngle(xLine1Direction, a) + wzCcwAngle(a, xLine2Direction) - wzCcwAngle(xLine1Direction, xLine2Direction);
    if (std::fabs(sum) > 1e-10)
    {
        std::swap(xLine1Point, xLine2Point);
        std::swap(xLine1Direction, xLine2Direction);
    }
    xLine1Direction = wzUnit(xLine1Direction);
    xLine2Direction = wzUnit(xLine2Direction);
    xLine1Distance = centerPoint.distanceTo(xLine1Point);
    arcRadius = centerPoint.distanceTo(arcPoint);
    return arcRadius;
}

// Needs the set-up first, which supplies arcCenter, both dimension line points and
// defaultTextPoint.
void WzAngularRecomputorEngine::computeAngles()
{
    startAngle = angPolar(dimLine1Point - arcCenter);
    endAngle = angPolar(dimLine2Point - arcCenter);
    // With a radius of zero the text point falls on the centre and gives no direction, so the
    // reversed sum of the two lines is used.
    textRadialDirection = defaultTextPoint.isEqualTo(arcCenter) ? -(xLine1Direction + xLine2Direction)
                                                                : defaultTextPoint - arcCenter;
    textRadialDirection = wzUnit(textRadialDirection);
}

void WzAngularRecomputorEngine::computeArrowSides()
{
    // A flip reverses the common choice for one arrowhead: with both outside, flipArrow1 brings
    // the first one inside.
    arrow1Inside = arrowsInside != flipArrow1;
    arrow2Inside = arrowsInside != flipArrow2;
}

// The arrowhead lies along a chord, and a chord leans from the tangent by half the angle it spans:
// 5 degrees for a span of 10. The arrow angles and computeArrowSides have to come first.
void WzAngularRecomputorEngine::computeArrowDirections()
{
    const double s1 = arrow1Inside ? 1.0 : -1.0, s2 = arrow2Inside ? -1.0 : 1.0;
    arrow1Direction = wzRotated(wzPerp2d(xLine1Direction) * s1, s1 * arrow1Angle * 0.5);
    arrow2Direction = wzRotated(wzPerp2d(xLine2Direction) * s2, s2 * arrow2Angle * 0.5);
    if (flipArrow1 && !(std::fabs(arrow1Size) > 1e-10)) arrow1Direction = wzRotated(arrow1Direction, kAngPi / 2.0);
    if (flipArrow2 && !(std::fabs(arrow2Size) > 1e-10)) arrow2Direction = wzRotated(arrow2Direction, kAngPi / 2.0);
}

// The arc stops at the back of an inside arrowhead, so a start at 20 degrees and an arrow of 5
// give 25. An outside arrowhead leaves it running up to the extension line.
void WzAngularRecomputorEngine::computeArcEnds()
{
    arcStartAngle = arrow1Inside ? startAngle + arrow1Angle : startAngle;
    arcEndAngle = arrow2Inside ? endAngle - arrow2Angle : endAngle;
}

// Adds short arcs beyond the extension lines, for outside arrowheads or as a path to outside text.
// User-placed text is excluded, as computeArcExtensionToText leads an arc to it. The two flags are
// set here but not cleared.
void WzAngularRecomputorEngine::addOutsideArcs(double arrowFit, bool suppressOutside)
{
    const double f = chordAngle(arrowFit, arcRadius);
    const auto arc1 = [&](double from, double to) {
        outsideArc1 = {from, to};
        hasOutsideArc1 = true;
    };
    const auto arc2 = [&](double from, double to) {
        outsideArc2 = {from, to};
        hasOutsideArc2 = true;
    };
    const bool outsideText = !textInside && !textUserPositioned;
    if (!arrowsInside && !suppressOutside)
    {
        if (std::fabs(arrow1Size) > 1e-10 || std::fabs(arrow2Size) > 1e-10)
        {
            // The arc begins behind the arrowhead: a start at 30 degrees, an arrow of 5 and f of 5
            // give 20 to 25.
            if (!arrow1Inside) arc1(startAngle - arrow1Angle - f, startAngle - arrow1Angle);
            if (!arrow2Inside) arc2(endAngle + arrow2Angle, endAngle + arrow2Angle + f);
        }
    }
    else if (!arrowsInside && outsideText)
    {
        // The side follows placeTextBesideArc, which puts text with justification 1 past the arc's
        // end and other text before its start.
        if ((textJustification == 0 || textJustification == 2) && !arrow1Inside) arc1(startAngle - 2.0 * f, startAngle);
        if (textJustification == 1 && !arrow2Inside) arc2(endAngle, endAngle + 2.0 * f);
    }
    else if (arrowsInside && outsideText)
    {
        if (textJustification == 0 || textJustification == 2) arc1(startAngle - f, startAngle);
        if (textJustification == 1) arc2(endAngle, endAngle + f);
    }
    // A flipped arrowhead is outside only while arrowsInside is true, so the first branch did not
    // serve it. Its arc is added even when outside lines are suppressed, and it replaces one set
    // for the text.
    if (flipArrow1 && !arrow1Inside && std::fabs(arrow1Angle) > 1e-10)
        arc1(startAngle - arrow1Angle - f, startAngle - arrow1Angle);
    if (flipArrow2 && !arrow2Inside && std::fabs(arrow2Angle) > 1e-10)
        arc2(endAngle + arrow2Angle, endAngle + arrow2Angle + f);
}

void WzAngularRecomputorEngine::computeTextGap()
{
    if (dimLineMode == 2)
    {
        textGapStartAngle = textCutStartAngle;
        textGapEndAngle = textCutEndAngle;
        return;
    }
    // The gap is centred on the text and not folded into one turn: text at 2 degrees, with 5 for
    // half the width and 1 for the gap, gives -4 to 8.
    const double a = angPolar(textMiddle - arcCenter);
    const double w = chordAngle(textBoxWidth(false) * 0.5, arcRadius);
    gapAngle = chordAngle(textGap, arcRadius);
    textGapStartAngle = a - gapAngle - w;
    textGapEndAngle = a + gapAngle + w;
}

// The corners go round the box, so neighbours form its edges and 0-2 and 1-3 its diagonals, as the
// callers expect. The box is taken upright and then rotated about textMiddle; without a usable
// textBox it is built from the text's size.
void WzAngularRecomputorEngine::turnedTextBox(WzGePoint3d corners[4], bool fromTextBox)
{
    double x0, y0, x1, y1;
    if (fromTextBox && textBox.isValidExtents())
    {
        x0 = textBox.minPoint().x;
        y0 = textBox.minPoint().y;
        x1 = textBox.maxPoint().x;
        y1 = textBox.maxPoint().y;
    }
    else
    {
        const double hw = textBoxWidth(true) / 2.0, hh = textBoxHeight(true) / 2.0;
        x0 = textMiddle.x - hw;
        x1 = textMiddle.x + hw;
        y0 = textMiddle.y - hh;
        y1 = textMiddle.y + hh;
    }
    corners[0] = WzGePoint3d(x0, y0, 0.0);
    corners[1] = WzGePoint3d(x0, y1, 0.0);
    corners[2] = WzGePoint3d(x1, y1, 0.0);
    corners[3] = WzGePoint3d(x1, y0, 0.0);
    const WzGePoint3d middle(textMiddle.x, textMiddle.y, 0.0);
    for (int i = 0; i < 4; ++i) corners[i] = angTurnedAbout(corners[i], middle, textRotation);
}

// Treats the two points as walls square to the chord between the arc's ends and asks whether the
// text touches one. Text lying wholly beyond a wall is not noticed, so textMiddle has to stand
// between the points already.
bool WzAngularRecomputorEngine::textFitsBetween(const WzGePoint3d& point1, const WzGePoint3d& point2)
{
    if (dimLine1Point.distanceTo(dimLine2Point) <= 1e-10) return false;
    const WzGeVector3d n = wzUnit(wzPerp2d(dimLine1Point - dimLine2Point)) * (2.0 * arcRadius);
    const double hw = textBoxWidth(true) / 2.0, hh = textBoxHeight(true) / 2.0;
    WzGePoint3d c[4] = {textMiddle + WzGeVector3d(-hw, -hh, 0.0), textMiddle + WzGeVector3d(-hw, hh, 0.0),
                        textMiddle + WzGeVector3d(hw, hh, 0.0), textMiddle + WzGeVector3d(hw, -hh, 0.0)};
    if (!textInsideHorizontal)
        for (WzGePoint3d& p : c) p = angTurnedAbout(p, textMiddle, textRotation);
    // A line through the box parts its corners and so crosses at least one diagonal, which makes
    // tests of the four edges needless.
    const WzGePoint3d* diagonals[2][2] = {{&c[0], &c[2]}, {&c[1], &c[3]}};
    for (const auto& d : diagonals)
        for (const WzGePoint3d* p : {&point1, &point2})
            if (angSegmentsMeet(*d[0], *d[1], *p - n, *p + n)) return false;
    return true;
}

// Tries text and arrowheads together first and separately only when that fails, so textFits
// without textAndArrowsFit means room for the text alone. textMiddle must be set beforehand.
void WzAngularRecomputorEngine::testFit(bool withText, bool withArrows, bool withGaps)
{
    arrowsFit = textAndArrowsFit = textFits = false;
    gapAngle = chordAngle(textGap, arcRadius);
    computeTextBox(true);
    const double g = withGaps ? gapAngle : 0.0;
    // An angle of 60 degrees with arrows of 10 and a gap of 3 passes as 60 > 26, and the walls
    // then stand 13 degrees in from both ends.
    if (withArrows && withText && measuredAngle > arrow1Angle + arrow2Angle + 2.0 * g)
    {
        const WzGePoint3d p1 = angTurnedAbout(dimLine1Point, arcCenter, arrow1Angle + g);
        const WzGePoint3d p2 = angTurnedAbout(dimLine2Point, arcCenter, -(arrow2Angle + g));
        if (textFitsBetween(p1, p2))
        {
            arrowsFit = textAndArrowsFit = textFits = true;
            return;
        }
    }
    if (withArrows && measuredAngle > arrow1Angle + arrow2Angle) arrowsFit = true;
    if (withText)
    {
        textFits = textFitsBetween(angTurnedAbout(dimLine1Point, arcCenter, g),
                                   angTurnedAbout(dimLine2Point, arcCenter, -g));
        textWiderThanArrows = true;
    }
}

void WzAngularRecomputorEngine::decideFit(int fitRule, bool textInsideForced)
{
    textMiddle = defaultTextPoint;
    if (textJustification == 3 || textJustification == 4)
    {
        // Text over an extension line takes no room in the angle, so the arrowheads alone are
        // measured. arrowsInside is cleared when they do not fit but not set when they do.
        arrowsFit = textAndArrowsFit = textFits = false;
        gapAngle = chordAngle(textGap, arcRadius);
        computeTextBox(true);
        arrowsFit = measuredAngle > arrow1Angle + arrow2Angle;
        if (!arrowsFit) arrowsInside = false;
        return;
    }
    // Gaps count for placement 0, where the text interrupts the line.
    testFit(true, true, textVerticalPlacement == 0);
    if (textInsideForced)
    {
        // Forced text stays inside even when it does not fit, and the arrowheads give way.
        textInside = true;
        arrowsInside = arrowsFit;
    }
    else
        applyFitRule(fitRule);
    if (!textAngled)
    {
        // Has to follow the fit decision, because inside and outside text have separate settings.
        // The rotation is cleared too, or turnedTextBox would go on turning the box of level text.
        if ((textInside && textInsideHorizontal) || (!textInside && textOutsideHorizontal)) textHorizontal = true;
        if (textHorizontal)
        {
            textRotation = 0.0;
            textDirection = horizontalDirection;
        }
    }
}

void WzAngularRecomputorEngine::fitArcToText()
{
    // Comes first for the order of the lines. The radius it takes from the old arcPoint is
    // replaced on the next line by the text's distance.
    prepareArcGeometry();
    arcRadius = WzGePoint3d(textMiddle.x, textMiddle.y, 0.0).distanceTo(centerPoint);
    const double b = wzCcwAngle(xLine1Direction, xLine2Direction) / 3.0;
    const WzGeVector3d d1 = wzRotated(xLine1Direction, b), d2 = wzRotated(xLine2Direction, -b);
    const WzGeVector3d v = WzGePoint3d(textMiddle.x, textMiddle.y, 0.0) - centerPoint;
    // The candidate farther from the text wins: lines at 0 and 90 degrees give 30 and 60, and text
    // at 40 picks 60. Both lie between the lines, so a later set-up finds the same angle again.
    const WzGeVector3d chosen = d1.angleTo(v) < d2.angleTo(v) ? d2 : d1;
    arcPoint = centerPoint + chosen * arcRadius;
}

void WzAngularRecomputorEngine::updateArcPoint()
{
    const WzGePoint3d p1 = angTurnedAbout(dimLineStart, arcCenter, measuredAngle / 3.0);
    const WzGePoint3d p2 = angTurnedAbout(dimLineEnd, arcCenter, -measuredAngle / 3.0);
    const double d1 = p1.distanceTo(textMiddle), d2 = p2.distanceTo(textMiddle);
    // Takes the point farther from the text, and the one near the arc's start on a tie.
    arcPoint = (d1 > d2 || std::fabs(d1 - d2) <= 1e-10) ? p1 : p2;
    arcPoint.z = 0.0;
}

// --- the 3-point engine ----------------------------------------------------------

void Wz3PointAngularRecomputorEngine::computeExtLineDirections()
{
    xLine1Direction = xLine1Point - centerPoint;
    xLine2Direction = xLine2Point - centerPoint;
    const WzGeVector3d a = arcPoint - centerPoint;
    const bool zero1 = angZero(xLine1Direction, 1e-10), zero2 = angZero(xLine2Direction, 1e-10);
    const bool zeroA = angZero(a, 1e-10);
    // The smaller turn from one ray to the arc point, with its sense.
    const auto turned = [&](const WzGeVector3d& from, double factor) {
        const double ccw = wzCcwAngle(from, a);
        const double cw = kAngTwoPi - ccw;
        return ccw <= cw ? wzRotated(from, factor * ccw) : wzRotated(from, -factor * cw);
    };
    if (!zero1 && !zero2)
    {
    }
    else if (zero2 && !zero1 && !zeroA)
        xLine2Direction = turned(xLine1Direction, 1.5);
    else if (zero1 && !zero2 && !zeroA)
        xLine1Direction = turned(xLine2Direction, 3.0);
    else
        xLine1Direction = xLine2Direction = WzGeVector3d(0.0, 1.0, 0.0);
    xLine1Direction = wzUnit(xLine1Direction);
    xLine2Direction = wzUnit(xLine2Direction);
}

void Wz3PointAngularRecomputorEngine::setupGeometry()
{
    // Must come before the rest, since it may swap the lines and the angle and both ends depend on
    // their order.
    prepareArcGeometry();
    measuredAngle = wzCcwAngle(xLine1Direction, xLine2Direction);
    arcCenter = centerPoint;
    WzGeVector3d bisector = xLine1Direction + xLine2Direction;
    // Lines a half turn apart cancel out in the sum, so the perpendicular to the line through the
    // measured points serves as the bisector.
    if (angZero(bisector, 1e-10)) bisector = wzPerp2d(xLine1Point - xLine2Point);
    dimLine1Point = arcCenter + xLine1Direction * arcRadius;
    dimLine2Point = arcCenter + xLine2Direction * arcRadius;
    bisector = angRequiredUnit(bisector);
    // The sum points into the smaller angle. For lines at 0 and 270 degrees it points to 315,
    // while the middle of the arc is at 135.
    if (measuredAngle > kAngPi) bisector = -bisector;
    defaultTextPoint = arcCenter + bisector * arcRadius;
    dimLineStart = dimLine1Point;
    dimLineEnd = dimLine2Point;
}

// Leaves the dimension line points and the text alone, but may swap the measured points through
// prepareArcGeometry.
double Wz3PointAngularRecomputorEngine::measure()
{
    prepareArcGeometry();
    measuredAngle = wzCcwAngle(xLine1Direction, xLine2Direction);
    return measuredAngle;
}

void Wz3PointAngularRecomputorEngine::placeTextOnArc(double extensionBeyond)
{
    computeTextBox(true);
    WzAngularRecomputorEngine::placeTextOnArc(extensionBeyond);
}

// --- the 2-line engine -------------------------------------------------------------

void Wz2LineAngularRecomputorEngine::setupTwoLineGeometry()
{
    // Expects centerPoint, arcRadius, both dimension line points and the start and end angles from
    // the caller; they are used or swapped here, not computed.
    arcCenter = centerPoint;
    xLine1Direction = xLine1Point - centerPoint;
    // A line that begins at the centre gives no direction of its own, so its dimension line end
    // supplies one.
    if (angZero(xLine1Direction, 1e-6)) xLine1Direction = dimLine1Point - centerPoint;
    xLine2Direction = xLine2Point - centerPoint;
    if (angZero(xLine2Direction, 1e-6)) xLine2Direction = dimLine2Point - centerPoint;
    const WzGeVector3d a = arcPoint - centerPoint;
    const double sum =
        wzCcwAngle(xLine1Direction, a) + wzCcwAngle(a, xLine2Direction) - wzCcwAngle(xLine1Direction, xLine2Direction);
    if (std::fabs(sum) > 1e-6)
    {
        // What belongs to a line moves with it, angles and needed flags included, or the ends
        // would carry each other's data. linesSwapped records this and is not reset here.
        std::swap(xLine1Point, xLine2Point);
        std::swap(dimLine1Point, dimLine2Point);
        std::swap(xLine1Direction, xLine2Direction);
        std::swap(startAngle, endAngle);
        std::swap(xLine1Needed, xLine2Needed);
        linesSwapped = true;
    }
    measuredAngle = wzCcwAngle(xLine1Direction, xLine2Direction);
    // Unit vectors are summed because the raw ones differ in length and would pull the bisector
    // towards the longer line.
    WzGeVector3d bisector = wzUnit(xLine1Direction) + wzUnit(xLine2Direction);
    if (angZero(bisector, 1e-10))
    {
        bisector = xLine1Point - xLine2Point;
        if (angZero(bisector, 1e-10)) bisector = dimLine1Point - dimLine2Point;
        bisector = wzPerp2d(bisector);
    }
    bisector = angRequiredUnit(bisector);
    // Half the radius makes offsetTextVertically see the measured points as inside the arc, so
    // text of placement 2 goes outwards.
    xLine1Distance = arcRadius * 0.5;
    defaultTextPoint = arcCenter + bisector * arcRadius;
    dimLineStart = dimLine1Point;
    dimLineEnd = dimLine2Point;
    xLine1Direction = wzUnit(xLine1Direction);
    xLine2Direction = wzUnit(xLine2Direction);
    textRadialDirection = defaultTextPoint.isEqualTo(arcCenter) ? -(xLine1Direction + xLine2Direction)
                                                                : defaultTextPoint - arcCenter;
    textRadialDirection = wzUnit(textRadialDirection);
}

void Wz2LineAngularRecomputorEngine::placeTextOnArc(double extensionBeyond)
{
    computeTextBox(true);
    // Along the arc the 3-point placement applies as it is. Text over an extension line is placed
    // here, half its width plus extensionBeyond from the arc's end.
    if (textJustification != 3 && textJustification != 4)
    {
        Wz3PointAngularRecomputorEngine::placeTextOnArc(extensionBeyond);
        return;
    }
    const WzGePoint3d e = textJustification == 3 ? dimLine1Point : dimLine2Point;
    WzGeVector3d v = wzUnit(e - arcCenter) * (textBoxWidth(true) / 2.0 + extensionBeyond);
    textOffsetDirection = wzUnit(v.crossProduct(WzGeVector3d(0.0, 0.0, 1.0)));
    if (textJustification == 3 && xLine2Point.distanceTo(arcCenter) > arcRadius) v = -v;
    textMiddle = e + v;
    textDirection = wzUnit(v);
    dimLineMode = 1;
    makeTextDirectionReadable();
}
