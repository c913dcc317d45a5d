// The radial engine's default layout: fit, text direction and offset, the
// text from a leader length, line pieces round the text, lines beside
// outside and flipped arrowheads, and the extension arc.

#include "database/dimrecompute/engines/WzRadialRecomputorEngine.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Lays out a radius or diameter dimension from its line ends xLine1Point and xLine2Point, with
// leaderDirection pointing outwards at xLine2Point. computeCenter gives the radius, from which
// decideFit chooses whether text and arrows go inside. placeTextDefault then copies the line ends
// to dimLineEnd and dimLineStart, places and offsets the text and settles the arrow directions.
// computeDefaultLines must follow it, because it reads those results and moves xLine1Point and
// xLine2Point to make room for arrows. The two free functions at the end also serve the jogged
// engine.
constexpr double kRadialPi = 3.14159265358979323846;
const WzGeVector3d kRadialXAxis(1.0, 0.0, 0.0);

// Unsigned angle between two vectors, in [0, pi]; 0 for a vanishing one.
double radialAngleBetween(const WzGeVector3d& a, const WzGeVector3d& b)
{
    const double la = std::hypot(a.x, a.y), lb = std::hypot(b.x, b.y);
    if (!(la > 1e-300) || !(lb > 1e-300)) return 0.0;
    const double c = (a.x * b.x + a.y * b.y) / (la * lb);
    // Rounding can push the cosine of parallel vectors just past 1, where acos would give NaN.
    return std::acos(std::clamp(c, -1.0, 1.0));
}

double radialDistance2d(const WzGePoint3d& a, const WzGePoint3d& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Crossing of two closed segments (ends included), in x and y.
bool radialSegmentsCross(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c, const WzGePoint3d& d,
                         WzGePoint3d& at)
{
    const double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
    const double den = rx * sy - ry * sx;
    const double scale = std::hypot(rx, ry) * std::hypot(sx, sy);
    // den is the product of both lengths and the sine of their angle, so this test does not depend
    // on drawing scale. Parallel, overlapping and zero-length segments report no crossing.
    if (!(std::fabs(den) > 1e-12 * scale)) return false;
    const double t = ((c.x - a.x) * sy - (c.y - a.y) * sx) / den;
    const double u = ((c.x - a.x) * ry - (c.y - a.y) * rx) / den;
    // The slack is a fraction of each segment's length, not a distance. It lets a line through a
    // box corner hit both edges that meet there.
    const double eps = 1e-10;
    if (!(t >= -eps && t <= 1.0 + eps && u >= -eps && u <= 1.0 + eps)) return false;
    at = WzGePoint3d(a.x + t * rx, a.y + t * ry, a.z);
    return true;
}
} // namespace

WzRadialRecomputorEngine::WzRadialRecomputorEngine() = default;

void WzRadialRecomputorEngine::computeCenter()
{
    // For a radius xLine1Point is the centre itself; for a diameter it is the opposite point, so
    // (0,0) and (10,0) give centre (5,0) and radius 5. Run this before the line pieces are built,
    // since they shift the end points.
    center = isRadial ? xLine1Point : xLine1Point + (xLine2Point - xLine1Point) * 0.5;
    radius = center.distanceTo(xLine2Point);
}

void WzRadialRecomputorEngine::computeTextDirection()
{
    if (textHorizontal)
    {
        textDirection = horizontalDirection;
        return;
    }
    if (textAngled)
    {
        textDirection = wzRotated(horizontalDirection, textRotation);
        return;
    }
    WzGeVector3d d = leaderDirection;
    // Keeps aligned text reading from left to right: a leader of (-1,1) becomes (1,-1), which is
    // stored as a rotation of 315 degrees against a horizontal x axis. The horizontal and angled
    // branches above leave textRotation as it was.
    if (d.x < 0.0) d = -d;
    textDirection = wzUnit(d);
    double angle = std::atan2(horizontalDirection.x * textDirection.y - horizontalDirection.y * textDirection.x,
                              horizontalDirection.x * textDirection.x + horizontalDirection.y * textDirection.y);
    if (angle < 0.0) angle += 2.0 * kRadialPi;
    textRotation = angle;
}

bool WzRadialRecomputorEngine::isLeaderNearlyHorizontal() const
{
    const double a = radialAngleBetween(leaderDirection, kRadialXAxis);
    // Exactly 15 degrees is not nearly horizontal, whatever the rounding of a.
    return std::min(a, kRadialPi - a) < kRadialPi / 12.0 - 1e-12;
}

void WzRadialRecomputorEngine::computeArrowDirections()
{
    arrow1Direction = leaderDirection.isZeroLength() ? leaderDirection : wzUnit(leaderDirection);
    // leaderDirection points out of the circle, so an inside arrow's direction runs from
    // xLine2Point back along the line. The result depends on arrowsInside, which has to be final
    // by now.
    if (arrowsInside) arrow1Direction = -arrow1Direction;
    arrow2Direction = -arrow1Direction;
    if (flipArrow1)
    {
        arrow1Direction = -arrow1Direction;
        // arrow1Direction is paired with arrow2Size here, as in computeDimLinePieces; a flipped
        // arrow of no size is turned a quarter instead of just reversed.
        if (arrow2Size == 0.0) arrow1Direction = wzRotated(arrow1Direction, kRadialPi / 2.0);
    }
    if (flipArrow2)
    {
        arrow2Direction = -arrow2Direction;
        if (arrow1Size == 0.0) arrow2Direction = wzRotated(arrow2Direction, kRadialPi / 2.0);
    }
}

// Sets the inside flags from the fit rule, the text move rule and the space within the radius.
// textHorizontal and drawFarArrow are only ever raised here, so values left from an earlier run
// stay true.
void WzRadialRecomputorEngine::decideFit(int move, int fit, bool forceInside, bool forceDimLineInside)
{
    if (fit == 3)
    {
        textInside = arrowsInside = false;
        if (textOutsideHorizontal) textHorizontal = true;
    }
    else if (move == 1)
    {
        // With this move rule the sign of leaderLength decides alone: a negative length points
        // back into the circle.
        textInside = arrowsInside = leaderLength < 0.0;
        if (!textAngled && (forceInside ? textInsideHorizontal : textOutsideHorizontal)) textHorizontal = true;
    }
    else
    {
        const double h = textBoxHeight(true), w = textBoxWidth(true);
        const double a = radialAngleBetween(leaderDirection, kRadialXAxis);
        const bool horizontal = a <= 1e-5 || kRadialPi - a <= 1e-5;
        const bool slanted = !horizontal && (textInsideHorizontal || textAngled);
        // The room that unaligned text takes along a slanted leader. At 60 degrees a box 4 wide
        // and 2 high needs 2 + 1.73 = 3.73; with radius 5 and arrowFitSize 2 the text of a radius
        // fits, but 5.73 does not, so the arrows go outside.
        const double e = slanted ? std::fabs(std::cos(a) * w + std::sin(a) * h) : w;
        if (forceInside)
        {
            textInside = true;
            if (e > radius || (slanted && e + arrowFitSize > radius)) arrowsInside = false;
        }
        else if (!isRadial)
        {
            textInside = arrowsInside = true;
            // A diameter needs text, two gaps and two arrows on one line: 4 + 1 + 4 = 9 does not
            // fit a radius of 4, and both text and arrows move out.
            if (textBoxWidth(true) + 2.0 * textGap + 2.0 * arrowFitSize > 2.0 * radius)
                textInside = arrowsInside = false;
        }
        else if (fit < 3)
        {
            if (radius > e)
            {
                textInside = arrowsInside = true;
                if (slanted && e + arrowFitSize > radius) arrowsInside = false;
            }
            else
            {
                textInside = arrowsInside = false;
                // Rule 2 lets the arrows stay inside without the text if they fit by themselves.
                if (fit == 2 && radius > arrowFitSize) arrowsInside = true;
            }
        }
        if (std::fabs(textRotation) <= 1e-10 &&
            ((textInside && textInsideHorizontal) || (!textInside && textOutsideHorizontal)))
            textHorizontal = true;
    }
    // A radius has no second arrow, so only a diameter can get the far one.
    if (!isRadial && ((textInside && arrowsInside) || forceDimLineInside)) drawFarArrow = true;
}

// Decides whether the text leaves its line; the first matching test wins, so their order is part
// of the rule. placeTextDefault also asks this to find out whether the text needs a landing beside
// it.
bool WzRadialRecomputorEngine::needsTextOffset() const
{
    const int t = textVerticalPlacement;
    const double v = textVerticalPosition;
    const bool h = textHorizontal;
    if (twoLineText && !hasLowerText) return false;
    if (twoLineText && hasLowerText && t == 0 && h) return true;
    if (forceTextInside && !textInside && h && t == 1 && textInsideHorizontal && !textUserPositioned) return false;
    if (t == 0 && std::fabs(v) <= 1e-5) return false;
    if (textAngled) return false;
    if (textUserPositioned && textMove == 2) return false;
    if (!textInside && h && t != 0) return true;
    if (!h && t != 0) return true;
    if (h && textMove != 2 && t < 2 && fitRule == 3) return false;
    if (h && t >= 2 && fitRule >= 2) return true;
    if (h && t == 1)
    {
        const double a = radialAngleBetween(leaderDirection, kRadialXAxis);
        // Horizontal text with placement 1 is lifted off a level leader, which would run through
        // it. On a leader at 30 degrees the same inside text falls through to false below and
        // stays on the line.
        if (a <= 1e-5 || kRadialPi - a <= 1e-5) return true;
    }
    if (t > 1) return true;
    if (t == 1) return false;
    return std::fabs(v) > 1e-5;
}

double WzRadialRecomputorEngine::textExtentAcrossLeader()
{
    WzGeVector3d n = wzUnit(wzPerp2d(xLine2Point - xLine1Point));
    // Makes the normal point upwards, so that the offset side does not depend on the order of the
    // line's ends.
    if (n.y < 0.0 || std::fabs(n.y) <= 1e-10) n = -n;
    textOffsetDirection = n;
    double b = radialAngleBetween(n, horizontalDirection);
    if (b > kRadialPi / 2.0) b = kRadialPi - b;
    const double hh = textBoxHeight(true) / 2.0, hw = textBoxWidth(true) / 2.0;
    // Half the box's extent along the normal, equal to hw * cos(b) + hh * sin(b). A box 6 wide and
    // 8 high needs 3 beside a vertical line (b = 0) and 4 above a horizontal one.
    double result = std::cos(b - std::atan2(hh, hw)) * std::sqrt(hw * hw + hh * hh);
    if (textFramed) result += textGap;
    return result;
}

void WzRadialRecomputorEngine::applyTextOffset()
{
    if (!needsTextOffset()) return;
    WzGeVector3d shift;
    // Horizontal text inside moves across the leader until its box clears the line. Other text
    // moves across its own reading direction, where half the height plus the gap is enough.
    if (textHorizontal && textInside && fitRule != 3)
    {
        WzGeVector3d d = wzUnit(wzPerp2d(leaderDirection));
        if (d.y < 0.0) d = -d;
        if (textVerticalPlacement == 4) d = -d;
        shift = d * textExtentAcrossLeader();
    }
    else
    {
        const WzGeVector3d d = wzUnit(wzPerp2d(textDirection));
        double distance;
        if (std::fabs(textVerticalPosition) > 1e-10 && textVerticalPlacement == 0)
            distance = textBoxHeight(false) * textVerticalPosition;
        else
            distance = textBoxHeight(false) / 2.0 + textGap + (textFramed ? textGap : 0.0);
        shift = (textVerticalPlacement == 4 ? -d : d) * distance;
    }
    textMiddle += shift;
    // computeDefaultLines reads this to choose between breaking the line and running it past the
    // text. Nothing here clears it again.
    textOffsetApplied = true;
}

bool WzRadialRecomputorEngine::insideTextBox(const WzGePoint3d& p) const
{
    const double hw = const_cast<WzRadialRecomputorEngine*>(this)->textBoxWidth(true) / 2.0;
    const double hh = const_cast<WzRadialRecomputorEngine*>(this)->textBoxHeight(true) / 2.0;
    const double c = std::cos(textRotation), s = std::sin(textRotation);
    const double dx = p.x - textMiddle.x, dy = p.y - textMiddle.y;
    // Turns the point into the box's own axes, so that a rotated box needs just two range checks;
    // points on the edge count as inside.
    const double u = dx * c + dy * s, v = -dx * s + dy * c;
    return std::fabs(u) <= hw + 1e-10 && std::fabs(v) <= hh + 1e-10;
}

// Returns how many points were stored. With 1 second is left untouched, and with 0 both are, so
// callers have to look at the count before using them.
int WzRadialRecomputorEngine::intersectTextBox(WzGePoint3d& first, WzGePoint3d& second, bool alongDimLine)
{
    const double hw = textBoxWidth(true) / 2.0, hh = textBoxHeight(true) / 2.0;
    WzGePoint3d a, b;
    if (alongDimLine)
    {
        a = dimLineEnd;
        b = dimLineStart;
    }
    else
    {
        const WzGeVector3d d = (xLine1Point - xLine2Point) * (2.0 * hw);
        a = textMiddle - d;
        b = textMiddle + d;
    }
    const std::vector<WzGePoint3d> found = wzTextBoxCrossings(textMiddle, hw, hh, textRotation, a, b);
    if (found.size() == 2)
    {
        first = found[0];
        second = found[1];
        return 2;
    }
    if (found.size() == 1)
    {
        first = found[0];
        return 1;
    }
    if (found.size() == 4)
    {
        first = found[0];
        // A line through two opposite corners hits two edges at each. From top left to bottom
        // right the first two hits are the same corner, so the third is taken; along the other
        // diagonal the second already differs.
        second = found[0].isEqualTo(found[1]) ? found[2] : found[1];
        return 2;
    }
    return 0;
}

double WzRadialRecomputorEngine::textSpanAlongLeader()
{
    computeTextBox();
    // Aligned text lies along the leader, so its width is the span. Other text is measured by a
    // parallel line through its middle, and gives 0 unless that line yields two points.
    if (!textHorizontal && !textAngled) return textBoxWidth(true);
    WzGePoint3d p1, p2;
    if (intersectTextBox(p1, p2, false) == 2) return p1.distanceTo(p2);
    return 0.0;
}

// Tries whether the arrows fit beside inside text. True means that no verdict was reached,
// although arrowsInside has already been overwritten, so the caller has to restore it.
bool WzRadialRecomputorEngine::testArrowsBesideText()
{
    arrowsInside = true;
    WzGePoint3d p1, p2;
    if (intersectTextBox(p1, p2, true) != 2) return true;
    const double b1 = p1.distanceTo(xLine1Point), c1 = p2.distanceTo(xLine1Point);
    const double b2 = p1.distanceTo(xLine2Point), c2 = p2.distanceTo(xLine2Point);
    const double f = p1.distanceTo(p2);
    // A line end lies within the gap exactly when its distances to both crossings add up to the
    // gap's length. For a gap from 3 to 7 on a line from 0 to 10, the end at 0 gives 3 + 7 = 10
    // against 4 and is free.
    const bool zero1 = std::fabs(f - b1 - c1) <= 1e-10, zero2 = std::fabs(f - b2 - c2) <= 1e-10;
    if (zero1 && zero2) return true;
    if (zero1 != zero2)
    {
        arrowsInside = false;
        return false;
    }
    if (!textInside) return false;
    // Room is measured from the line end to the nearer crossing. In that example 3 is enough for
    // an arrowFitSize of 2, while 4 sends the arrows outside.
    if (arrowFitSize <= std::min(b1, c1))
    {
        if (!isRadial)
        {
            if (arrowFitSize > std::min(b2, c2)) arrowsInside = false;
        }
        else if ((p1 - xLine1Point).dotProduct(p1 - xLine2Point) > 0.0)
            textInside = false;
        return false;
    }
    arrowsInside = false;
    return false;
}

WzGePoint3d WzRadialRecomputorEngine::coveredEnd() const
{
    const bool start = insideTextBox(dimLineStart), end = insideTextBox(dimLineEnd);
    if (start != end) return start ? dimLineStart : dimLineEnd;
    // With both ends or neither in the box, the end nearer the text's middle is taken.
    return textMiddle.distanceTo(dimLineStart) <= textMiddle.distanceTo(dimLineEnd) ? dimLineStart : dimLineEnd;
}

// Cuts the line at the text box and shortens the pieces for the arrows. dimLineMode grows by one
// per piece. placeTextDefault must have set dimLineStart, dimLineEnd and the arrow directions
// before.
void WzRadialRecomputorEngine::computeDimLinePieces()
{
    if (textBreaksDimLine)
    {
        WzGePoint3d p1, p2;
        const int count = intersectTextBox(p1, p2, true);
        // One crossing: the box covers an end of the line, which bounds the gap.
        if (count == 1) p2 = coveredEnd();
        if (count >= 1)
        {
            // From here on p2 is the crossing nearer xLine1Point and p1 the one nearer
            // xLine2Point.
            if (p2.distanceTo(xLine1Point) > p1.distanceTo(xLine1Point)) std::swap(p1, p2);
            bool piece1 = false;
            // For a diameter from 0 to 10 with a gap from 4 to 6, inside arrows of size 1, a far
            // arrow and arrowFitSize 2, the pieces become 1 to 4 and 6 to 9. A piece with no room
            // beyond its arrow is left out.
            if (isRadial || p2.distanceTo(xLine1Point) > arrowFitSize)
            {
                dimLine1Point = p2;
                if (drawFarArrow) xLine1Point += leaderDirection * arrow1Size;
                ++dimLineMode;
                piece1 = true;
            }
            if (arrowsInside && p1.distanceTo(xLine2Point) <= arrowFitSize) return;
            dimLine2Point = p1;
            if (arrowsInside) xLine2Point -= leaderDirection * arrow2Size;
            ++dimLineMode;
            // A lone second piece moves to the first slot, so that a count of one refers to the
            // first pair of points.
            if (!piece1)
            {
                dimLine1Point = dimLine2Point;
                xLine1Point = xLine2Point;
            }
            return;
        }
    }
    if (!textBreaksDimLine && !solidDimLine) return;
    // No crossing was found, or the text leaves the line whole: one piece spans both ends. For
    // inside arrows arrow1Direction points inwards, so both ends are drawn in by their arrows.
    dimLine1Point = xLine2Point + arrow1Direction * arrow2Size;
    if (drawFarArrow) xLine1Point -= arrow1Direction * arrow1Size;
    ++dimLineMode;
}

void WzRadialRecomputorEngine::addOutsideArrowLines()
{
    if (hasChordLine)
    {
        if (std::fabs(arrow2Size) > 1e-10)
        {
            // Replaces the default tail by one that starts behind the arrow and is one arrow long:
            // from 10 with size 2 outwards, it runs from 12 to 14. Without an arrow size the tail
            // is dropped.
            chordLineStart = xLine2Point + arrow1Direction * arrow2Size;
            chordLineEnd = chordLineStart + arrow1Direction * arrow2Size;
        }
        else
            hasChordLine = false;
    }
    if (hasFarLine)
    {
        if (std::fabs(arrow1Size) > 1e-10)
        {
            farLineStart = dimLineEnd - leaderDirection * arrow1Size;
            farLineEnd = farLineStart - leaderDirection * arrow1Size;
        }
        else
            hasFarLine = false;
    }
}

void WzRadialRecomputorEngine::addFlippedArrowLines()
{
    // A flip of the second arrow counts only where the far arrow is drawn.
    if (!flipArrow1 && !(flipArrow2 && drawFarArrow)) return;
    if (flipArrow1 && arrowsInside == textInside && std::fabs(arrow1Size) > 1e-10)
    {
        flipLineStart = dimLineStart + arrow1Direction * arrow1Size;
        flipLineEnd = flipLineStart + arrow1Direction * arrowFitSize;
        hasFlipLine = true;
    }
    if (drawFarArrow && flipArrow2 && arrowsInside == textInside && std::fabs(arrow1Size) > 1e-10)
    {
        flipLineStart = dimLineEnd;
        flipLineEnd = dimLineEnd - arrow2Direction * (2.0 * arrowFitSize);
        hasFlipLine = true;
    }
}

void WzRadialRecomputorEngine::placeTextByLeaderLength()
{
    if (std::fabs(leaderLength) <= 1e-10 || !textExtents.isValidExtents()) return;
    const double l = std::fabs(leaderLength);
    textPosition = xLine2Point + leaderDirection * l;
    if (!isLeaderNearlyHorizontal())
    {
        const double s = radialAngleBetween(leaderDirection, horizontalDirection) > kRadialPi / 2.0 ? -1.0 : 1.0;
        // Moves the middle by half the width towards the leader's side, so that the leader ends at
        // the text's near edge. A nearly level leader skips this and ends at the middle.
        textPosition += horizontalDirection * (s * textBoxWidth(true) / 2.0);
    }
    // The length is used up here, so a second call returns at once and does not move the text
    // again.
    leaderLength = 0.0;
    textMiddle = leaderEndPoint = textPosition;
}

double WzRadialRecomputorEngine::landingSign() const
{
    const WzGeVector3d& d = leaderDirection;
    // The landing runs left for a leader that points left or straight down, and right otherwise.
    return (d.x < -1e-10 || (std::fabs(d.x) <= 1e-10 && d.y < 0.0)) ? -1.0 : 1.0;
}

void WzRadialRecomputorEngine::placeTextDefault(int, double)
{
    computeTextDirection();
    // Keeps the original ends, because computeDimLinePieces and computeDefaultLines later move
    // xLine1Point and xLine2Point.
    dimLineStart = xLine2Point;
    dimLineEnd = xLine1Point;
    dimLineMode = 0;
    const WzGeVector3d& ld = leaderDirection;
    if (textInside)
    {
        const double l = (xLine2Point - xLine1Point).length();
        double k;
        if (textHorizontal || (textAngled && !arrowsInside))
            k = arrow1Size;
        else
            k = arrowsInside ? arrow1Size : 0.0;
        // Centres the text in what the arrows leave free. A line of 10 with arrows of 1 at both
        // ends leaves 8, so the middle lies 4 + 1 = 5 from xLine2Point.
        double b = l - k;
        if (drawFarArrow) b -= arrow2Size;
        textMiddle = xLine2Point - ld * (b / 2.0 + k);
    }
    else
    {
        double b = leaderLength;
        const double f = arrowFitSize;
        // A leader shorter than two arrow fits gets a default length that keeps its sign. With
        // arrowFitSize 2 and the arrows outside, 0 and 3 both become 4, and -5 becomes -4.
        if (2.0 * f > b)
        {
            const double k = arrowsInside ? f : 2.0 * f;
            b = std::fabs(b) <= 1e-10 ? k : (b < 0.0 ? -k : k);
        }
        if (textHorizontal || textAngled)
        {
            // computeDefaultLines lengthens its line by the same text height on a downward leader;
            // the two have to agree for the line to meet the text.
            if (textVerticalPlacement != 0 && ld.y < -1e-10) b += textBoxHeight(false);
            leaderEndPoint = xLine2Point + ld * b;
            double o = textBoxWidth(false) / 2.0 + textGap;
            // Text that stays level with its landing is pushed on by the landing's length: width
            // 4, gap 0.5 and arrowFitSize 2 give 4.5 instead of 2.5.
            if (!needsTextOffset()) o += f;
            textMiddle = leaderEndPoint + horizontalDirection * (o * landingSign());
        }
        else
        {
            if (b > 0.0)
                b = textBoxWidth(false) / 2.0 + b + textGap;
            else
                b = b - (4.0 * textGap + 2.0 * f);
            leaderEndPoint = textMiddle = xLine2Point + ld * b;
        }
    }
    // Has to come before the arrow test below, which measures the box where the text finally
    // stands.
    applyTextOffset();
    if (textInside && textVerticalPlacement == 0)
    {
        const bool remembered = arrowsInside;
        if (testArrowsBesideText()) arrowsInside = remembered;
    }
    computeArrowDirections();
    textPosition = textMiddle;
}

void WzRadialRecomputorEngine::computeDefaultLines(bool forceDimLineInside)
{
    computeTextBox();
    const WzGeVector3d& ld = leaderDirection;
    const double sign = landingSign();
    const double f = arrowFitSize;
    const auto chordFrom = [&](const WzGePoint3d& start, double length) {
        chordLineStart = start;
        chordLineEnd = start + ld * length;
        hasChordLine = true;
    };
    if (textInside)
    {
        // Text off the line, or without width, leaves the line in one piece. Otherwise the text
        // breaks it, and with outside arrows nothing is drawn inside unless the dimension line is
        // forced.
        if ((arrowsInside && textOffsetApplied) || std::fabs(textBoxWidth(true)) <= 1e-10)
        {
            ++dimLineMode;
            dimLine1Point = xLine1Point;
            xLine1Point = arrowsInside ? xLine2Point - ld * arrow2Size : dimLineStart;
        }
        else
        {
            textBreaksDimLine = true;
            if (arrowsInside || forceDimLineInside) computeDimLinePieces();
        }
        if (!arrowsInside) chordFrom(dimLineStart + ld * arrow1Size, f);
    }
    else
    {
        double e = f;
        if (textVerticalPlacement != 0 && ld.y < 0.0) e += textBoxHeight(false);
        if (textAngled || !textOffsetApplied)
        {
            chordFrom(dimLineStart + ld * arrow1Size, e);
            if (textHorizontal || textAngled)
            {
                leaderStart = chordLineEnd;
                // A landing of one arrowFitSize fills the room that placeTextDefault left beside
                // unshifted text.
                leaderEnd = leaderStart + horizontalDirection * (sign * f);
                hasLeaderLine = true;
            }
        }
        else if (!textHorizontal)
        {
            double t;
            // Both cases end at the same point: with width 4 and arrowFitSize 2 the line runs from
            // 2 to 8 or, without an arrow in the way, from 0 to 8.
            if (std::fabs(arrow2Size) > 1e-10 && !flipArrow1)
            {
                leaderStart = dimLineStart + ld * f;
                t = textBoxWidth(true) + f;
            }
            else
            {
                leaderStart = dimLineStart;
                t = textBoxWidth(true) + 2.0 * f;
            }
            leaderEnd = leaderStart + ld * t;
            hasLeaderLine = true;
            const double v = textVerticalPosition;
            // A text raised by less than 0.7 of its height, or lowered, gets just the short tail
            // instead of a line along its whole width: 0.5 loses the long line, 0.8 keeps it.
            if (textVerticalPlacement == 0 && 1e-10 < std::fabs(v) && 0.7 - v > 1e-10)
            {
                chordFrom(dimLineStart + ld * arrow1Size, e);
                hasLeaderLine = false;
            }
        }
        else if (std::fabs(ld.y) > 1e-10)
        {
            if (arrowsInside)
            {
                ++dimLineMode;
                chordLineStart = dimLineStart;
                dimLine1Point = xLine1Point;
                xLine1Point = xLine2Point - ld * arrow1Size;
            }
            else
                chordLineStart = dimLineStart + ld * arrow1Size;
            chordLineEnd = chordLineStart + ld * e;
            hasChordLine = true;
            // The landing runs along the full width of the shifted text, with a further gap for
            // the frame.
            const double t = textBoxWidth(false) + textGap + (textFramed ? textGap : 0.0);
            leaderStart = chordLineEnd;
            leaderEnd = leaderStart + horizontalDirection * (sign * t);
            hasLeaderLine = true;
        }
        else
        {
            if (arrowsInside)
            {
                ++dimLineMode;
                leaderStart = dimLineStart;
                dimLine1Point = xLine1Point;
                xLine1Point = xLine2Point - ld * arrow1Size;
            }
            else
                leaderStart = dimLineStart + ld * arrow1Size;
            // A level leader needs no bend, so one line serves as both leader and landing.
            const double l = textBoxWidth(false) + 2.0 * textGap + f;
            leaderEnd = ld.x < 0.0 ? leaderStart - horizontalDirection * l : leaderStart + horizontalDirection * l;
            hasLeaderLine = true;
        }
    }
    // An empty text has nothing to underline: the landing goes, and a short tail takes its place
    // if there is none yet.
    if (std::fabs(textBoxWidth(false)) <= 1e-10)
    {
        if (hasLeaderLine && !hasChordLine) chordFrom(dimLineStart + ld * arrow1Size, f);
        hasLeaderLine = false;
    }
    if (drawFarArrow && !arrowsInside && std::fabs(arrow1Size) > 1e-10)
    {
        farLineStart = dimLineEnd - ld * arrow2Size;
        farLineEnd = farLineStart - ld * f;
        hasFarLine = true;
    }
}

bool WzRadialRecomputorEngine::computeExtensionArc(double startAngle, double endAngle, double extensionBeyond,
                                                   double extensionOffset)
{
    // Tests dimLineStart, which still holds the original point on the circle after xLine2Point has
    // been shortened.
    return wzExtensionArcAngles(center, radius, dimLineStart, startAngle, endAngle, extensionBeyond, extensionOffset,
                                extArcStartAngle, extArcEndAngle);
}

std::vector<WzGePoint3d> wzTextBoxCrossings(const WzGePoint3d& middle, double halfWidth, double halfHeight,
                                            double rotation, const WzGePoint3d& a, const WzGePoint3d& b)
{
    const double c = std::cos(rotation), s = std::sin(rotation);
    const auto corner = [&](double x, double y) {
        return WzGePoint3d(middle.x + x * c - y * s, middle.y + x * s + y * c, middle.z);
    };
    const WzGePoint3d bl = corner(-halfWidth, -halfHeight), tl = corner(-halfWidth, halfHeight);
    const WzGePoint3d tr = corner(halfWidth, halfHeight), br = corner(halfWidth, -halfHeight);
    std::vector<WzGePoint3d> found;
    // Hits come in edge order, not in order along a to b, so callers sort them by distance. A
    // segment wholly inside the box gives none, and one that ends inside gives a single hit away
    // from the corners.
    const WzGePoint3d edges[4][2] = {{bl, tl}, {tl, tr}, {tr, br}, {br, bl}};
    for (const auto& edge : edges)
    {
        WzGePoint3d at;
        if (radialSegmentsCross(edge[0], edge[1], a, b, at)) found.push_back(at);
    }
    return found;
}

// Finds the arc that joins a measured arc to a dimension point beyond its ends. It returns false,
// leaving arcStart and arcEnd alone, if the input is degenerate or the point already lies on the
// arc.
bool wzExtensionArcAngles(const WzGePoint3d& center, double radius, const WzGePoint3d& tested, double startAngle,
                          double endAngle, double extensionBeyond, double extensionOffset, double& arcStart,
                          double& arcEnd)
{
    if (!(std::fabs(endAngle - startAngle) > 1e-10)) return false;
    if (!std::isfinite(startAngle) || !std::isfinite(endAngle) || !(radius > 1e-10)) return false;
    const double twoPi = 2.0 * kRadialPi;
    double start = std::fmod(startAngle, twoPi);
    if (start < 0.0) start += twoPi;
    double end = std::fmod(endAngle, twoPi);
    if (end < 0.0) end += twoPi;
    // Keeps the sweep counter-clockwise and positive: 350 to 10 degrees becomes 350 to 370, and 0
    // to 360 stays a full turn.
    if (end <= start) end += twoPi;
    const WzGePoint3d s = center + WzGeVector3d(std::cos(start), std::sin(start), 0.0) * radius;
    const WzGePoint3d e = center + WzGeVector3d(std::cos(end), std::sin(end), 0.0) * radius;
    // On the arc: on the circle and within the sweep.
    if (std::fabs(radialDistance2d(tested, center) - radius) <= 1e-10 * std::max(1.0, radius))
    {
        // Lifts the angle into the same turn as the sweep: for 350 to 370, a point at 5 degrees is
        // compared as 365 and found on the arc.
        double a = std::atan2(tested.y - center.y, tested.x - center.x);
        while (a < start - 1e-12) a += twoPi;
        if (a <= end + 1e-12) return false;
    }
    double a0, u, v;
    // The extension grows from the nearer end and away from the arc, backwards from the start or
    // forwards from the end.
    if (radialDistance2d(tested, s) < radialDistance2d(tested, e))
    {
        a0 = start;
        u = radialDistance2d(tested, s);
        v = -1.0;
    }
    else
    {
        a0 = end;
        u = radialDistance2d(tested, e);
        v = 1.0;
    }
    arcEnd = a0 + v * (WzRecomputorEngine::chordAngle(u, radius) + WzRecomputorEngine::chordAngle(extensionBeyond, radius));
    // The offset leaves a gap after the arc's end, but is ignored when it would reach the tested
    // point or pass it.
    arcStart = extensionOffset < u ? a0 + v * WzRecomputorEngine::chordAngle(extensionOffset, radius) : a0;
    // Growing backwards from the start yields the angles in reverse, and callers get them in
    // ascending order. They are not brought back into one turn.
    if (arcStart > arcEnd) std::swap(arcStart, arcEnd);
    return true;
}
