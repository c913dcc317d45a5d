// The radial engine's layout round a text the user placed: the side of the
// radial line it stands on, the snap to the line or to a landing, text kept
// inside, text outside with its leader, and the last arrowhead decisions.

#include <cmath>

#include "database/dimrecompute/engines/WzRadialRecomputorEngine.h"

namespace
{
// Fits the radial line, leader and arrowheads to a text position that is already given.
// adjustMovedText finds the text's side and either completes the layout through
// layoutMovedTextInside or snaps the text and sets leaderEndPoint. placeMovedText builds on that
// point and on landingOnRadius, settles the arrowheads and hands over to moveTextWithDimLine for
// the line pieces. That last step can overwrite xLine1Point, so whatever measures from the
// original point has to run before it. finishMovedTextArrows makes the closing decisions on the
// far arrowhead and on the side of the circle.
constexpr double kMovedPi = 3.14159265358979323846;

double movedAngleBetween(const WzGeVector3d& a, const WzGeVector3d& b)
{
    const double la = std::hypot(a.x, a.y), lb = std::hypot(b.x, b.y);
    if (!(la > 1e-300) || !(lb > 1e-300)) return 0.0;
    // Rounding can push the cosine of parallel vectors just past 1, where acos would give NaN. The
    // angle is unsigned, from 0 to pi.
    const double c = (a.x * b.x + a.y * b.y) / (la * lb);
    return std::acos(c < -1.0 ? -1.0 : (c > 1.0 ? 1.0 : c));
}

double movedDistance2d(const WzGePoint3d& a, const WzGePoint3d& b) { return std::hypot(a.x - b.x, a.y - b.y); }
} // namespace

WzGePoint3d WzRadialRecomputorEngine::footOnLeader(const WzGePoint3d& p) const
{
    const WzGeVector3d d = xLine2Point - xLine1Point;
    const double l2 = d.x * d.x + d.y * d.y;
    if (!(l2 > 1e-300)) return xLine1Point;
    // t isn't clamped, so the foot may lie beyond either end of the segment.
    const double t = ((p.x - xLine1Point.x) * d.x + (p.y - xLine1Point.y) * d.y) / l2;
    return WzGePoint3d(xLine1Point.x + t * d.x, xLine1Point.y + t * d.y, xLine1Point.z);
}

void WzRadialRecomputorEngine::decideMovedTextSide(int move)
{
    textHorizontal = false;
    const WzGeVector3d d = xLine2Point - xLine1Point;
    const double l2 = d.x * d.x + d.y * d.y;
    if (l2 > 1e-300)
    {
        const double t = ((textPosition.x - xLine1Point.x) * d.x + (textPosition.y - xLine1Point.y) * d.y) / l2;
        // Inside means that the text's foot falls between the two points, however far to the side
        // the text is. For points (0, 0) and (10, 0), a text at (12, 3) has t = 1.2 and is
        // outside.
        textInside = t >= 0.0 && t <= 1.0;
    }
    else
        textInside = false;
    if (textAngled) return;
    // Move 2 takes the inside setting even for a text that is outside.
    const bool flag = (move != 2 && !textInside) ? textOutsideHorizontal : textInsideHorizontal;
    if (flag) textHorizontal = true;
}

void WzRadialRecomputorEngine::adjustMovedText(int move)
{
    decideMovedTextSide(move);
    if (move == 2 || (fitRule < 3 && textInside && move != 1))
    {
        layoutMovedTextInside();
        return;
    }
    if (!textExtents.isValidExtents()) return;
    const double f = arrowFitSize;
    // The room kept between the chord point and the leader's end: one arrow size or two.
    const double b = (move == 0 && fitRule == 2 && !textInside) ? f : 2.0 * f;
    const WzGeVector3d& h = horizontalDirection;
    if (textHorizontal || textAngled)
    {
        int m = move;
        if (m == 0 && isLeaderNearlyHorizontal()) m = 1;
        WzGePoint3d p;
        if (wzIntersectLines2d(p, xLine1Point, textPosition, xLine2Point - xLine1Point, h))
        {
            leaderEndPoint = WzGePoint3d(p.x, p.y, leaderEndPoint.z);
            // True when p lies between the two points, where its distances to them add up to the
            // segment's length: 10 - 4 - 6 = 0, but 10 - 12 - 2 = -4 for a point 2 beyond the end.
            landingOnRadius = std::fabs(movedDistance2d(xLine1Point, xLine2Point) - movedDistance2d(p, xLine1Point) -
                                        movedDistance2d(p, xLine2Point)) <= 1e-10;
            double w = textBoxWidth(false) / 2.0 + textGap;
            if (textVerticalPlacement == 0 || (textVerticalPlacement == 1 && landingOnRadius)) w += f;
            const WzGeVector3d d = textInside ? -leaderDirection : leaderDirection;
            double s = movedAngleBetween(d, h) > kMovedPi / 2.0 ? -1.0 : 1.0;
            if (!textInside && movedDistance2d(textPosition, xLine1Point) < movedDistance2d(textPosition, xLine2Point))
                s = -s;
            // A text whose middle is closer to the leader than w would run into it, so it is set
            // exactly w away, on the side given by s.
            if (m == 0 && w > movedDistance2d(p, textPosition))
                textPosition = WzGePoint3d(p.x, p.y, textPosition.z) + h * (s * w);
            const double n = movedDistance2d(p, xLine2Point);
            // Text and leader end shift together, which keeps the landing's length. With b = 6 and
            // p only 2 from the chord point, both move by 4.
            if (b > n)
            {
                textPosition += d * (b - n);
                leaderEndPoint += d * (b - n);
            }
        }
        else
        {
            // The leader runs parallel to the text's horizontal, so there is no crossing: the text
            // goes onto the leader itself, and the leader's end is set back by half the text width
            // plus the gap.
            const WzGePoint3d foot = footOnLeader(textPosition);
            leaderEndPoint = WzGePoint3d(foot.x, foot.y, leaderEndPoint.z);
            textPosition = leaderEndPoint;
            leaderEndPoint +=
                (textInside ? leaderDirection : -leaderDirection) * (textBoxWidth(false) / 2.0 + textGap);
        }
        return;
    }
    const WzGePoint3d foot = footOnLeader(textPosition);
    const double b2 = b + textBoxWidth(false) / 2.0 + textGap;
    const double toChord = movedDistance2d(foot, xLine2Point);
    // Applies only near the chord point. With b = 6, half a width of 5 and a gap of 1, b2 is 12,
    // so a foot 4 away is moved out to 12. Elsewhere the text just drops onto its foot.
    if (toChord < b2 && toChord < movedDistance2d(foot, xLine1Point))
        textPosition = xLine2Point + leaderDirection * ((textInside ? -1.0 : 1.0) * b2);
    else
        textPosition = WzGePoint3d(foot.x, foot.y, textPosition.z);
    leaderEndPoint = textPosition;
}

void WzRadialRecomputorEngine::layoutMovedTextInside()
{
    dimLineStart = xLine2Point;
    dimLineEnd = xLine1Point;
    computeTextDirection();
    const double f = arrowFitSize;
    if (textExtents.isValidExtents())
    {
        computeTextBox(true);
        textMiddle = textPosition;
        applyTextOffset();
        // Asked only after textMiddle and the offset are set. A true result for a text inside
        // makes the line solid instead of broken by the text.
        const bool a = needsTextOffset() || testArrowsBesideText();
        textBreaksDimLine = true;
        if ((arrowsInside && f > radius) || (!isRadial && f > radius)) arrowsInside = false;
        if (arrowsInside)
        {
            if (!textInside || a)
            {
                solidDimLine = textInside ? a : true;
                textBreaksDimLine = false;
            }
        }
        else
        {
            hasChordLine = true;
            textBreaksDimLine = false;
        }
        if (!isRadial)
        {
            drawFarArrow = true;
            hasFarLine = hasChordLine;
        }
    }
    else
    {
        arrowsInside = textInside;
        if (textInside && f > radius)
        {
            arrowsInside = false;
            if (!isRadial) drawFarArrow = true;
        }
        else if (!isRadial)
        {
            if (2.0 * f > 2.0 * radius) arrowsInside = false;
            drawFarArrow = true;
        }
        if (arrowsInside)
            solidDimLine = true;
        else
        {
            hasChordLine = true;
            if (drawFarArrow) hasFarLine = true;
            solidDimLine = false;
        }
        textBreaksDimLine = false;
    }
    // These steps come last, when arrowsInside and the line flags have their final values.
    computeArrowDirections();
    dimLineMode = 0;
    computeDimLinePieces();
    addOutsideArrowLines();
}

void WzRadialRecomputorEngine::placeMovedText(int move, double, double)
{
    // Under this condition adjustMovedText has its inside layout do the work, and going on would
    // lay the text out a second time.
    if (fitRule < 3 && textInside && move != 1) return;
    computeTextDirection();
    textMiddle = textPosition;
    dimLineStart = xLine2Point;
    dimLineEnd = xLine1Point;
    if (!textExtents.isValidExtents())
    {
        arrowsInside = textInside;
        leaderEndPoint = textPosition;
        computeArrowDirections();
        moveTextWithDimLine(0.0);
        textPosition = textMiddle;
        return;
    }
    const double f = arrowFitSize;
    const WzGeVector3d& h = horizontalDirection;
    if (!isRadial && !textInside) drawFarArrow = true;
    int m = move;
    bool landing = false;
    if (textHorizontal || textAngled)
    {
        if (move == 1) textPosition = leaderEndPoint;
        if (isLeaderNearlyHorizontal())
            m = 1;
        else
            landing = true;
    }
    const WzGeVector3d d = textInside ? -leaderDirection : leaderDirection;
    double s = movedAngleBetween(d, h) > kMovedPi / 2.0 ? -1.0 : 1.0;
    textNearFarEnd = false;
    // Beyond the far end the text lies on the opposite side, so the horizontal direction turns
    // round as well.
    if (!textInside && movedDistance2d(textPosition, xLine1Point) < movedDistance2d(textPosition, xLine2Point))
    {
        textNearFarEnd = true;
        s = -s;
    }
    if (m == 1 && (textHorizontal || textAngled))
    {
        double b = textBoxWidth(false) / 2.0 + textGap;
        if (landing && (textVerticalPlacement == 0 || textAngled ||
                        (move == 1 && textVerticalPlacement == 1 && textInside)))
            b += f;
        textMiddle = leaderEndPoint + h * (s * b);
    }
    bool wantLeader = false;
    if (needsTextOffset())
    {
        applyTextOffset();
        wantLeader = (textHorizontal && textVerticalPlacement != 0) || twoLineText;
        textOffsetApplied = true;
    }
    double b = textBoxWidth(false);
    // For a width of 8 and a gap of 1 the line under the text gets 9 when m isn't 0, and 4, half
    // the width, when it is.
    b = m != 0 ? b + textGap : b / 2.0;
    if (textFramed) b += textGap;
    if (wantLeader)
    {
        hasLeaderLine = true;
        leaderStart = leaderEndPoint;
        leaderEnd = textPosition + h * (s * b);
    }
    else if (landing)
    {
        hasLeaderLine = true;
        leaderStart = leaderEndPoint;
        if (m == 1)
            leaderEnd = textPosition + h * (s * f);
        else
        {
            const double j = textBoxWidth(false) / 2.0 + textGap;
            // The leader stops at the text's nearer edge: with j = 5 and a text middle 12 along h
            // from the start, it ends at 7.
            leaderEnd = (textPosition - leaderStart).dotProduct(h) > 0.0 ? textPosition - h * j : textPosition + h * j;
        }
    }
    // Here the arrowhead's size against the radius decides, whichever side the text is on.
    if (fitRule == 2 && move == 0)
        arrowsInside = f < radius;
    else
        arrowsInside = textInside || textNearFarEnd || landingOnRadius;
    computeArrowDirections();
    moveTextWithDimLine(0.0);
}

void WzRadialRecomputorEngine::moveTextWithDimLine(double)
{
    dimLineMode = 0;
    dimLineStart = xLine2Point;
    dimLineEnd = xLine1Point;
    if (!textExtents.isValidExtents())
    {
        hasLeaderLine = true;
        leaderStart = xLine2Point + leaderDirection * arrow2Size;
        leaderEnd = textPosition;
        return;
    }
    if (drawFarArrow && !arrowsInside)
    {
        farLineStart = xLine1Point + arrow2Direction * arrow1Size;
        farLineEnd = farLineStart + arrow2Direction * arrow1Size;
        hasFarLine = true;
    }
    const WzGePoint3d farEnd = xLine1Point;
    bool further = false;
    if (hasLeaderLine)
    {
        hasChordLine = true;
        chordLineStart = leaderStart;
        // The chord line ends one arrow size off the chord point, leaving room for the arrowhead.
        // Otherwise it runs right to the chord point and a second piece is needed across the
        // circle.
        if (arrowsInside == textInside || textNearFarEnd || landingOnRadius)
        {
            chordLineEnd = xLine2Point + arrow1Direction * arrow2Size;
            return;
        }
        chordLineEnd = xLine2Point;
        dimLineMode = 1;
        further = true;
    }
    else
    {
        const WzGeVector3d d = (textInside || textNearFarEnd) ? -leaderDirection : leaderDirection;
        if (arrowsInside == textInside)
            chordLineStart = flipArrow1 ? xLine2Point : xLine2Point + d * arrow2Size;
        else
        {
            chordLineStart = xLine2Point;
            further = movedDistance2d(textPosition, xLine2Point) < movedDistance2d(textPosition, xLine1Point);
        }
        hasChordLine = true;
        const double r = textSpanAlongLeader() / 2.0;
        const double v = textVerticalPosition;
        // An offset text has the line run along its whole length, to the far edge. With placement
        // 0 and a small offset, such as v = 0.5, where 0.7 - v is still positive, it stops at the
        // near edge.
        if (textOffsetApplied || (twoLineText && !hasLowerText))
            chordLineEnd = (textVerticalPlacement == 0 && 1e-10 < std::fabs(v) && 0.7 - v > 1e-10)
                               ? textPosition - d * r
                               : textPosition + d * r;
        else
            chordLineEnd = textHorizontal ? leaderEndPoint : leaderEndPoint - d * r;
        if (further) ++dimLineMode;
    }
    if (further)
    {
        // The second piece runs from the old far end to a point one arrow size off the chord
        // point. From here on xLine1Point no longer holds the extension line's origin.
        dimLine1Point = farEnd;
        xLine1Point = xLine2Point + arrow1Direction * arrow2Size;
    }
}

// Text that moves freely has no radial layout of its own here: the radial
// kinds never ask for it.
void WzRadialRecomputorEngine::moveTextFreely(double) {}
void WzRadialRecomputorEngine::moveTextWithLeader(double) {}

void WzRadialRecomputorEngine::finishMovedTextArrows(bool forceDimLineInside, bool extArcSuppressed,
                                                     double extArcStart, double extArcEnd)
{
    if (!isRadial)
    {
        if (!arrowsInside)
        {
            if (forceDimLineInside)
                drawFarArrow = true;
            else
            {
                // The far line goes together with its arrowhead, or a loose stub would remain.
                drawFarArrow = false;
                hasFarLine = false;
            }
        }
        else if ((textInside && fitRule == 3) || textNearFarEnd)
            drawFarArrow = false;
        return;
    }
    drawFarArrow = false;
    if (!extArcSuppressed || !hasChordLine || !(radius > 1e-10)) return;
    if (!std::isfinite(extArcStart) || !std::isfinite(extArcEnd)) return;
    // The radial line meets the circle at the chord point and opposite it;
    // the arc holds either, both or neither.
    const WzGeVector3d v = wzUnit(center - dimLineStart);
    if (v.isZeroLength()) return;
    const double twoPi = 2.0 * kMovedPi;
    double start = std::fmod(extArcStart, twoPi);
    if (start < 0.0) start += twoPi;
    double end = std::fmod(extArcEnd, twoPi);
    if (end < 0.0) end += twoPi;
    // Keeps end above start for arcs across zero: 350 to 370 degrees becomes 350 and 10, then 350
    // and 370. Equal angles become a full turn.
    if (end <= start) end += twoPi;
    const auto onArc = [&](const WzGePoint3d& p) {
        double a = std::atan2(p.y - center.y, p.x - center.x);
        while (a < start - 1e-12) a += twoPi;
        return a <= end + 1e-12;
    };
    const WzGePoint3d nearSide = center - v * radius, farSide = center + v * radius;
    const bool hitNear = onArc(nearSide), hitFar = onArc(farSide);
    // The line changes sides only if the arc holds the far point and not the near one.
    if (hitNear == hitFar || hitNear) return;
    if (farSide.distanceTo(dimLineStart) <= 1e-10) return;
    const WzGeVector3d across = v * (2.0 * radius);
    // Without a leader line the chord line starts at the chord point's side; with one it ends
    // there. Only that end crosses. For centre (0, 0), radius 5 and dimLineStart (5, 0), across is
    // (-10, 0) and the start becomes (-5, 0).
    if (hasLeaderLine)
        chordLineEnd += across;
    else
        chordLineStart += across;
    dimLineStart += across;
    arrowsInside = true;
}
