// The linear engine's text at a user position: DIMTMOVE 0 moves the
// dimension line with the text, 1 joins the text with a leader, 2 leaves it
// where it is.

#include <algorithm>
#include <cmath>

#include "database/dimrecompute/engines/WzAlignedRecomputorEngine.h"

// Places text that the user has moved and decides how the dimension line, arrowheads and leaders
// follow. The entry points moveTextWithDimLine, moveTextWithLeader and moveTextFreely each call a
// decide method that compares the text with the line ends in a frame centred on dimLineMiddle. The
// results pass through shared members such as textInside, textHorizontal, dimLineMode,
// textBreaksDimLine and arrowsInside, so the decision has to come before the steps that shift text
// or build leaders. The user's point is copied first where later steps need it, because textMiddle
// itself is changed along the way.
void WzAlignedRecomputorEngine::frameCoordinates(const WzGePoint3d& p, double& x, double& y) const
{
    const WzGeVector3d d = p - dimLineMiddle;
    x = d.dotProduct(dimDirection);
    y = d.dotProduct(wzUnit(WzGeVector3d(0.0, 0.0, 1.0).crossProduct(dimDirection)));
}

// The comparison is strict, so text exactly on a line end counts as outside. It expects
// dimDirection to run from dimLineStart to dimLineEnd; the other way round sx would exceed ex and
// nothing could lie between.
bool WzAlignedRecomputorEngine::isBetween(double& tx, double& ty, double& sx, double& ex) const
{
    double unused = 0.0;
    frameCoordinates(textMiddle, tx, ty);
    frameCoordinates(dimLineStart, sx, unused);
    frameCoordinates(dimLineEnd, ex, unused);
    return sx < tx && tx < ex;
}

// Can only turn arrowsFit on; an earlier true stays even if the room is too small. Arrowheads of
// 2.5 and a textGap of 0.625 need 6.25 between the line points.
void WzAlignedRecomputorEngine::arrowheadRetest()
{
    computeTextBox();
    if (dimLine2Point.distanceTo(dimLine1Point) >= arrow1Size + arrow2Size + 2.0 * textGap) arrowsFit = true;
}

// Decides for text that carries the dimension line with it whether the line stays whole, is
// broken, or has too little room for the text.
void WzAlignedRecomputorEngine::decideTextWithDimLine()
{
    double tx = 0.0, ty = 0.0, sx = 0.0, ex = 0.0;
    textInside = isBetween(tx, ty, sx, ex);
    if (!textAngled && ((textInsideHorizontal && textInside) || (textOutsideHorizontal && !textInside)))
        textHorizontal = true;
    dimLineHorizontal = std::fabs(dimDirection.x * horizontalDirection.y - dimDirection.y * horizontalDirection.x) <= 1e-10;
    const int tad = textVerticalPlacement;
    // The line need not be broken when the text is outside or is placed off the line by its
    // vertical placement. Horizontal text on a slanted line with placement 1 still counts as being
    // in the way.
    const bool clear = !textInside ||
                       (!textAngled && tad != 0 && (!textHorizontal || tad >= 2 || dimLineHorizontal));
    if (clear)
    {
        if (fitRule < 2)
            arrowsInside = textInside;
        else
        {
            arrowheadRetest();
            arrowsInside = arrowsFit;
        }
        dimLineMode = 1;
        textBreaksDimLine = false;
        return;
    }
    const double m = (textHorizontal || textAngled ? textSpanAlongDimLine() : textBoxWidth(true)) / 2.0;
    // The text needs its half width plus an arrowhead on each side. With ends at -10 and 10,
    // arrowheads of 2.5 and m 3, tx must lie within -4.5 and 4.5. Otherwise dimLineMode and
    // textBreaksDimLine are left as the caller had them.
    if (tx < sx + arrow1Size + m || tx > ex - arrow2Size - m)
    {
        arrowsInside = sx > tx - m && tx + m > ex && ex - sx > arrow1Size + arrow2Size + 2.0 * textGap;
        return;
    }
    textBreaksDimLine = true;
    dimLineMode = 2;
}

// Moves the dimension line to the user's point, keeping its direction, and then pushes outside
// text away from a line end it would crowd. textPosition and textMiddle are set together when that
// happens.
void WzAlignedRecomputorEngine::fitDimLineToMovedText(const WzGePoint3d& t)
{
    // The new ends are where a parallel line through p meets the two extension lines. The start,
    // end and middle must change together, since the frame coordinates and the distance checks
    // below are measured from them.
    const auto moveLineThrough = [this](const WzGePoint3d& p) {
        WzGePoint3d a = dimLine1Point, b = dimLine2Point;
        wzIntersectLines2d(a, p, xLine1Point, dimDirection, extDirection);
        wzIntersectLines2d(b, p, xLine2Point, dimDirection, extDirection);
        dimLine1Point = dimLineStart = a;
        dimLine2Point = dimLineEnd = b;
        dimLineMiddle = WzGePoint3d((a.x + b.x) / 2.0, (a.y + b.y) / 2.0, 0.0);
    };
    if (textInside || (!textHorizontal && !textAngled))
    {
        moveLineThrough(t);
        textPosition = t;
        if (textInside) return;
        // Other outside text keeps clear of the nearer line end.
        const double half = textBoxWidth(true) / 2.0;
        // Arrowheads outside the line take up twice the room. With arrowFitSize 2.5 and half 4,
        // the text centre must stay 6.5 from the end if they are inside and 9 if they are outside.
        const double c = arrowsInside ? arrowFitSize : 2.0 * arrowFitSize;
        const bool nearStart = t.distanceTo(dimLineStart) <= t.distanceTo(dimLineEnd);
        const WzGePoint3d end = nearStart ? dimLineStart : dimLineEnd;
        if (t.distanceTo(end) < c + half)
        {
            WzGeVector3d away = t - end;
            // Text exactly on the end gives no direction to push in, so it goes outward along the
            // line.
            if (away.isZeroLength()) away = nearStart ? -dimDirection : dimDirection;
            textPosition = textMiddle = end + wzUnit(away) * (c + half);
        }
        return;
    }
    if (textAngled && !textOutsideHorizontal) return;
    const double half = (textAngled ? textSpanAlongX() : textBoxWidth(true)) / 2.0;
    const double landing = (textVerticalPlacement == 0 && !dimLineHorizontal) ? arrowFitSize : 0.0;
    // The side of the first extension line the text is on, by x or by y when x is equal, tells
    // which way leads from the text back to the dimension.
    const WzGeVector3d toLine1 = t - xLine1Point;
    const bool positiveSide = std::fabs(toLine1.x) > 1e-10 ? toLine1.x > 0.0 : toLine1.y > 0.0;
    const WzGeVector3d v = positiveSide ? -horizontalDirection : horizontalDirection;
    // The line is led through the end of the text's landing, not its centre. With half 4 and
    // landing 2.5 it passes 6.5 from the user's point.
    const double f = half + landing + (textAngled ? arrowFitSize : 0.0);
    moveLineThrough(t + v * f);
    textPosition = t;
    const double c = arrowsInside ? arrowFitSize : 2.0 * arrowFitSize;
    const WzGePoint3d through = t + v * f;
    const bool nearStart = through.distanceTo(dimLineStart) <= through.distanceTo(dimLineEnd);
    const WzGePoint3d end = nearStart ? dimLineStart : dimLineEnd;
    // The landing's end is too close to the line end for the arrowhead. It is put c beyond the
    // end, and the text is set half plus landing further on, on the side it already was.
    if (through.distanceTo(end) < c)
    {
        const WzGeVector3d outward = nearStart ? -dimDirection : dimDirection;
        const WzGeVector3d toText = (t.x - end.x) >= 0.0 ? horizontalDirection : -horizontalDirection;
        textPosition = textMiddle = end + outward * c + toText * (half + landing);
    }
}

// The user's point is kept in t because fitting and the vertical offset may both change
// textMiddle, while the leaders below are still built from t. Text inside the extension lines gets
// no leader.
void WzAlignedRecomputorEngine::moveTextWithDimLine(double landingLength)
{
    computeTextBox();
    const WzGePoint3d t = textMiddle;
    textPosition = t;
    textDirection = dimDirection;
    decideTextWithDimLine();
    if (textHorizontal)
        textDirection = horizontalDirection;
    else
        makeTextDirectionReadable();
    textDirection = wzUnit(textDirection);
    fitDimLineToMovedText(t);
    const int tad = textVerticalPlacement;
    // Horizontal text inside a slanted line stays centred in its break, so it takes no vertical
    // offset. Other offset text leaves the line whole again.
    const bool insideHorizontalSlanted = textInside && textHorizontal && !dimLineHorizontal;
    if (!textAngled && !insideHorizontalSlanted && tad != 0 && !twoLineText)
    {
        computeTextOffsetDirection();
        const double distance = textOffsetDistance();
        textMiddle += textOffsetDirection * (tad == 4 ? -distance : distance);
        textBreaksDimLine = false;
        dimLineMode = 1;
    }
    if (textInside) return;
    const double c = (textAngled ? textSpanAlongX() : textBoxWidth(true)) / 2.0;
    const bool nearStart = t.distanceTo(dimLineStart) <= t.distanceTo(dimLineEnd);
    const WzGePoint3d end = nearStart ? dimLineStart : dimLineEnd;
    const bool notParallel =
        std::fabs(textDirection.x * dimDirection.y - textDirection.y * dimDirection.x) > 1e-10;
    if ((notParallel && textHorizontal) || (!dimLineHorizontal && textAngled && textOutsideHorizontal))
    {
        moveLeaderPoint3 = end;
        if (tad == 0 || textAngled)
        {
            const WzGeVector3d h = end.x > t.x ? horizontalDirection : -horizontalDirection;
            // Centred text is joined at the edge facing the line end, followed by a landing
            // towards that end.
            moveLeaderPoint1 = t + h * c;
            moveLeaderPoint2 = moveLeaderPoint1 + h * landingLength;
        }
        else
        {
            // Offset text gets a line along its whole width instead: h points away from the line
            // end, so point 1 is at the far edge less textGap and point 2 at the near edge. With t
            // at 20, the end at 10, c 4 and textGap 0.5, they lie at 23.5 and 16.
            const WzGeVector3d h = t.x > end.x ? horizontalDirection : -horizontalDirection;
            moveLeaderPoint1 = t + h * (c - textGap);
            moveLeaderPoint2 = t - h * c;
        }
        hasMoveLeader = true;
        return;
    }
    if (textAngled && !textOutsideHorizontal) return;
    leaderStart = end;
    WzGeVector3d w = end - t;
    w = w.dotProduct(dimDirection) >= 0.0 ? dimDirection : -dimDirection;
    // The leader stops at the near edge of centred text but runs on to the far edge of offset
    // text.
    if (tad != 0) w = -w;
    leaderEnd = t + w * c;
    // Takes out the part of the offset that lies along extDirection, so the leader's end does not
    // follow the text off the line.
    leaderEnd -= extDirection * (t - end).dotProduct(extDirection);
    hasLeaderLine = true;
}

// Leaves the dimension line where it is and joins the text to it by a leader if needed. A true
// result or a leader line from decideMovedTextFit means the text is already placed, so the offsets
// below must not be applied a second time.
void WzAlignedRecomputorEngine::moveTextWithLeader(double x)
{
    const WzGePoint3d p = textMiddle;
    textDirection = wzUnit(dimDirection);
    dimLineMode = 1;
    textBreaksDimLine = false;
    if (decideMovedTextFit(x) || hasLeaderLine)
    {
        makeTextDirectionReadable();
        return;
    }
    // The vertical placement is changed for the offset calculation only and is put back before the
    // leader is built.
    const int savedTad = textVerticalPlacement;
    const auto shifts = [&]() {
        computeTextOffsetDirection();
        // Moves the text by half its width along the leader, so that the user's point marks its
        // near edge and not its centre.
        if (hasMoveLeader) textMiddle += leaderDirection * (textBoxWidth(false) / 2.0);
        const double distance = textOffsetDistance();
        textMiddle += textOffsetDirection * distance;
        return distance;
    };
    if (textHorizontal)
    {
        textDirection = horizontalDirection;
        if (textVerticalPlacement == 2 && hasMoveLeader) textVerticalPlacement = 1;
        const double distance = shifts();
        // The line is broken only if the text really stays on it, that is, if the vertical offset
        // came out as zero.
        if (textInside && textVerticalPlacement < 2 && std::fabs(distance) <= 1e-10)
        {
            textBreaksDimLine = true;
            dimLineMode = 2;
        }
    }
    else if (!textAngled)
    {
        makeTextDirectionReadable();
        const double distance = shifts();
        if (textInside && textVerticalPlacement == 0 && std::fabs(distance) <= 1e-10 && dimLineMode != 0)
        {
            textBreaksDimLine = true;
            dimLineMode = 2;
        }
        if (textVerticalPlacement == 1 && dimLineMode != 0)
        {
            textBreaksDimLine = false;
            dimLineMode = 1;
        }
    }
    textVerticalPlacement = savedTad;
    if (hasMoveLeader) setMoveLeaderFromText(p, leaderDirection);
}

// Sorts the text by two tests: near, within x plus half its height of the line, and between the
// line ends. Returns true only when it has built the whole leader itself; all other paths end in
// the arrowhead decision at the bottom.
bool WzAlignedRecomputorEngine::decideMovedTextFit(double x)
{
    const double e = textBoxHeight(true) / 2.0, f = textBoxWidth(true) / 2.0;
    double tx = 0.0, ty = 0.0, sx = 0.0, ex = 0.0;
    const bool between = isBetween(tx, ty, sx, ex);
    leaderDirection = textDirection;
    dimLineToText = false;
    if (!between)
    {
        // Measures to the line end on the text's own side of the middle. With ends at -10 and 10,
        // tx -20, arrowFitSize 2.5 and f 4, the reach of 10 exceeds 9 and dimLineToText is set.
        const double reach = (tx * sx >= 0.0) ? std::fabs(tx - sx) : std::fabs(tx - ex);
        if (reach > 2.0 * arrowFitSize + f) dimLineToText = true;
    }
    const bool near = std::fabs(ty) - x - e <= 0.0;
    textInside = near && between;
    if (!textAngled && ((textInsideHorizontal && textInside) || (textOutsideHorizontal && !textInside)))
        textHorizontal = true;
    if (textHorizontal)
    {
        textDirection = horizontalDirection;
        leaderDirection = (textMiddle - dimLineMiddle).dotProduct(horizontalDirection) < 0.0 ? -horizontalDirection
                                                                                             : horizontalDirection;
    }
    if (textInside)
    {
        hasMoveLeader = false;
        // The text box overlaps the line, so the line is broken unless there is no room. Too short
        // a line gives mode 1, text too close to an end mode 0, and the first wins if both hold.
        if (std::fabs(ty) - e < -1e-10)
        {
            textBreaksDimLine = true;
            dimLineMode = 2;
            const bool noRoom = ex - sx < arrow1Size + arrow2Size + 2.0 * textGap;
            const bool atEnd = textVerticalPlacement == 0 && (tx - sx < f + arrowFitSize || ex - tx < f + arrowFitSize);
            if (noRoom || atEnd)
            {
                dimLineMode = noRoom ? 1 : 0;
                textBreaksDimLine = false;
                arrowsInside = false;
            }
        }
        else
        {
            dimLineMode = 1;
            // The text clears the line by height, yet horizontal or angled text with room for both
            // arrowheads still breaks it.
            if ((textHorizontal || textAngled) && sx + arrow1Size + f <= tx && tx <= ex - arrow2Size - f)
            {
                arrowsInside = true;
                textBreaksDimLine = true;
                dimLineMode = 2;
            }
            else
                arrowsInside = false;
        }
    }
    else if ((textHorizontal || textAngled) && between)
    {
        hasMoveLeader = true;
        arrowheadRetest();
    }
    else if (!near || !(textHorizontal || textAngled))
    {
        if (!near)
        {
            hasMoveLeader = true;
            leaderDirection = tx < 0.0 ? -dimDirection : dimDirection;
        }
        else if (sx > tx + f + arrowFitSize || ex < tx - f - arrowFitSize)
        {
            const bool side1 = sx > tx + f + arrowFitSize;
            // The text is first brought back onto the dimension line. With sx -10, tx -20 and f 4
            // the distance passed is -6, so the leader ends at the text's near edge, -16.
            textMiddle -= wzUnit(WzGeVector3d(0.0, 0.0, 1.0).crossProduct(dimDirection)) * ty;
            moveTextBeyondExtLine(side1 ? dimLineStart : dimLineEnd, side1 ? tx + f - sx : tx - f - ex);
        }
    }
    else
    {
        // Horizontal text beyond an extension line: where its line meets the
        // dimension line decides the leader.
        WzGePoint3d crossing;
        const bool meets = wzIntersectLines2d(crossing, dimLineMiddle, textMiddle, dimDirection, horizontalDirection);
        if (meets)
        {
            double l = 0.0, unused = 0.0;
            frameCoordinates(crossing, l, unused);
            if (sx < l && l < ex)
            {
                hasMoveLeader = true;
                leaderDirection = (textMiddle - dimLineMiddle).dotProduct(horizontalDirection) < 0.0
                                      ? -horizontalDirection
                                      : horizontalDirection;
            }
            else if (l * tx < 0.0)
                hasMoveLeader = true;
            else
            {
                leaderDirection = wzUnit(textMiddle - crossing);
                // The crossing lies beyond a line end on the text's side, so the leader bends
                // there. It is outside sx to ex at this point, so sx < l is enough to pick
                // dimLineEnd.
                setMoveLeaderFromPoint(sx < l ? dimLineEnd : dimLineStart, crossing);
                return true;
            }
        }
        else
        {
            hasMoveLeader = true;
            leaderDirection = tx < 0.0 ? -dimDirection : dimDirection;
        }
    }
    arrowheadRetest();
    // Replaces the arrowsInside value set in the branches above. Below fit rule 2 the arrowheads
    // go inside only if the text is also between the line ends.
    arrowsInside = fitRule < 2 ? between && arrowsFit : arrowsFit;
    return false;
}

// Builds a leader from the line end to the bend q and on towards the text. For text centred on its
// line, point 1 stops at the near edge: arrowFitSize from q if the text was pushed, otherwise c
// less half the width.
void WzAlignedRecomputorEngine::setMoveLeaderFromPoint(const WzGePoint3d& end, const WzGePoint3d& q)
{
    moveLeaderPoint3 = end;
    moveLeaderPoint2 = moveLeaderPoint1 = q;
    hasMoveLeader = true;
    const double hh = textBoxHeight(true) / 2.0, hw = textBoxWidth(true) / 2.0;
    double c = q.distanceTo(textMiddle);
    const double e = arrowFitSize + hw;
    bool pushed = false;
    // Text too close to the bend is pushed out along the leader. With arrowFitSize 2.5 and half
    // width 4 its centre ends up at least 6.5 from q.
    if (c < e)
    {
        textMiddle = q + leaderDirection * e;
        pushed = true;
    }
    if (!textAngled && textVerticalPlacement != 0)
    {
        if (pushed) c = 2.0 * hw + arrowFitSize;
        moveLeaderPoint1 += leaderDirection * (c + hw);
        textMiddle += verticalDirection * (hh + (textFramed ? textGap : 0.0));
    }
    else
        moveLeaderPoint1 += leaderDirection * (pushed ? arrowFitSize : c - hw);
}

// distance is signed along dimDirection and reaches the text's near edge. Text off the line is
// raised and its leader lengthened by the text width to the far edge: a leader from -10 to -16
// under text 8 wide then ends at -24.
void WzAlignedRecomputorEngine::moveTextBeyondExtLine(const WzGePoint3d& end, double distance)
{
    hasLeaderLine = true;
    leaderStart = end;
    leaderEnd = end + dimDirection * distance;
    makeTextDirectionReadable();
    if (textVerticalPlacement == 0) return;
    WzGeVector3d n = wzUnit(wzPerp2d(textDirection));
    // Placement 1 means above, so a normal more than a quarter turn from the Y axis is reversed.
    // Other placements keep the normal of the text direction.
    if (textVerticalPlacement == 1 && n.angleTo(WzGeVector3d(0.0, 1.0, 0.0)) > 1.57079632679489661923) n = -n;
    textMiddle += n * (textBoxHeight(true) / 2.0 + (textFramed ? textGap : 0.0));
    leaderEnd += (distance < 0.0 ? -dimDirection : dimDirection) * textBoxWidth(true);
}

// Sets up the text direction and the line without building a leader, leaving the text at the
// user's point.
void WzAlignedRecomputorEngine::moveTextFreely(double x)
{
    decideFreeTextFit(x);
    textDirection = textHorizontal ? horizontalDirection : dimDirection;
    if (!textAngled) makeTextDirectionReadable();
}

void WzAlignedRecomputorEngine::decideFreeTextFit(double x)
{
    const double hh = textBoxHeight(true) / 2.0;
    double tx = 0.0, ty = 0.0, sx = 0.0, ex = 0.0;
    const bool between = isBetween(tx, ty, sx, ex);
    const double b = std::fabs(ty);
    // The text is too far from the line to affect it, so the line stays whole. textInside is false
    // here even between the ends, which is why the arrowheads are decided from between.
    if (b - x - hh > 0.0)
    {
        textInside = false;
        if (textOutsideHorizontal) textHorizontal = true;
        dimLineMode = 1;
        textBreaksDimLine = false;
        arrowheadRetest();
        arrowsInside = fitRule < 2 ? between : arrowsFit;
        return;
    }
    textInside = between;
    if ((textInsideHorizontal && textInside) || (textOutsideHorizontal && !textInside)) textHorizontal = true;
    if (!textInside)
    {
        arrowheadRetest();
        arrowsInside = fitRule >= 2 ? arrowsFit : between;
        textBreaksDimLine = false;
        dimLineMode = 1;
        return;
    }
    const double g = (textHorizontal || textAngled ? textSpanAlongDimLine() : textBoxWidth(true)) / 2.0;
    if (b - hh < -1e-10)
    {
        textBreaksDimLine = true;
        dimLineMode = 2;
        // Lack of room is tested first and closeness to an end second, so mode 0 wins if both
        // hold. With ends at -10 and 10, arrowFitSize 2.5 and g 4, a tx below -3.5 or above 3.5 is
        // too close.
        if (arrow1Size + arrow2Size + 2.0 * textGap > ex - sx)
        {
            arrowsInside = false;
            textBreaksDimLine = false;
            dimLineMode = 1;
        }
        if (sx > tx - g - arrowFitSize || ex < tx + g + arrowFitSize)
        {
            textBreaksDimLine = false;
            arrowsInside = false;
            dimLineMode = 0;
        }
    }
    else
    {
        textBreaksDimLine = false;
        dimLineMode = 1;
        if ((textHorizontal || textAngled) && sx + arrow1Size + g <= tx && tx <= ex - arrow2Size - g)
        {
            arrowsInside = true;
            textBreaksDimLine = true;
            dimLineMode = 2;
        }
        else
            arrowsInside = false;
    }
    arrowheadRetest();
    // Mode 0 keeps the arrowheads outside as set above; in the other modes the fit rule decides
    // again.
    if (dimLineMode != 0) arrowsInside = fitRule < 2 ? between : arrowsFit;
}
