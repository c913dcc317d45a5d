// The linear engine's dimension line pieces: the cut around the text,
// arrowhead directions, the pull-back behind inside arrowheads, the pieces
// outside the extension lines, a suppressed half and the jog symbol.

#include <algorithm>
#include <cmath>

#include "database/dimrecompute/engines/WzAlignedRecomputorEngine.h"

// Works out the pieces of a linear dimension's line and leaves them in shared members: the two
// line ends, a gap, a piece beyond each end and an extra piece beside a jog. dimLineMode steers
// most steps: 2 keeps a gap cut where the text box crosses the line, ordered from dimLineStart,
// and fewer than two crossings set it to 1. computeArrowDirections has to come before
// computeDimLineParts and addOutsideDimLines, which read arrow1Inside and arrow2Inside.
// addOutsideDimLines extends the ends that computeDimLineParts assigns, so the reverse order would
// lose the extension. splitDimLineAtTextBox and addJogSymbol adjust gap ends that must already be
// set.
void WzAlignedRecomputorEngine::splitDimLineAroundText()
{
    if (textBreaksDimLine)
    {
        computeTextBox();
        WzGePoint3d first, second;
        if (intersectTextBox(first, second, true) == 2)
        {
            const bool firstNearer = first.distanceTo(dimLineStart) <= second.distanceTo(dimLineStart);
            gapStart = firstNearer ? first : second;
            gapEnd = firstNearer ? second : first;
            return;
        }
    }
    dimLineMode = 1;
}

// A flip flag inverts the common arrowsInside choice for its own arrowhead, so one can sit inside
// while the other sits outside. An inside arrowhead gets the direction from its own line end
// towards the other end, an outside one the opposite.
void WzAlignedRecomputorEngine::computeArrowDirections()
{
    const WzGeVector3d& dir = dimDirection;
    arrow1Inside = arrowsInside != flipArrow1;
    arrow2Inside = arrowsInside != flipArrow2;
    arrow1Direction = arrow1Inside ? dir : -dir;
    arrow2Direction = arrow2Inside ? -dir : dir;
    // A flipped arrowhead of zero size gets a direction square to the line instead of one along
    // it.
    if (flipArrow1 && std::fabs(arrow1Size) <= 1e-10) arrow1Direction = wzPerp2d(arrow1Direction);
    if (flipArrow2 && std::fabs(arrow2Size) <= 1e-10) arrow2Direction = wzPerp2d(arrow2Direction);
}

void WzAlignedRecomputorEngine::computeDimLineParts()
{
    const WzGeVector3d& dir = dimDirection;
    // The line is pulled back only behind an arrowhead that is inside and has a size. With
    // arrowFitSize 2.5 and two such arrowheads, a line from 0 to 20 runs from 2.5 to 17.5.
    const double p1 = (arrow1Inside && arrow1Size > 0.0) ? arrowFitSize : 0.0;
    const double p2 = (arrow2Inside && arrow2Size > 0.0) ? arrowFitSize : 0.0;
    dimLineFrom = dimLineStart + dir * p1;
    if (dimLineMode == 2)
        dimLineTo = dimLineEnd - dir * p2;
    else if (dimLineMode == 1)
    {
        // Without a text gap the gap ends are set crosswise, gapStart at the far end and gapEnd at
        // the near one, so dimLineFrom to gapStart already spans the whole line.
        // splitDimLineAtTextBox relies on both points lying on the line.
        gapStart = dimLineEnd - dir * p2;
        dimLineTo = gapStart;
        gapEnd = dimLineFrom;
    }
}

void WzAlignedRecomputorEngine::addOutsideDimLines(bool soxd, double dle)
{
    const WzGeVector3d& dir = dimDirection;
    // c and e tell whether a line may start right at the tip, because there is no arrowhead or it
    // is flipped. They also decide below which ends the dle extension applies to.
    bool c = std::fabs(arrow1Size) <= 1e-10 || flipArrow1;
    bool e = std::fabs(arrow2Size) <= 1e-10 || flipArrow2;
    // A piece starts at the line end itself or, to leave room for an outside arrowhead,
    // arrowFitSize beyond it, and runs away from the dimension. A later call for the same side
    // replaces the earlier piece.
    const auto piece1 = [&](bool atTip, double length) {
        outsideLine1Start = atTip ? dimLineStart : dimLineStart - dir * arrowFitSize;
        outsideLine1End = outsideLine1Start - dir * length;
        hasOutsideLine1 = true;
    };
    const auto piece2 = [&](bool atTip, double length) {
        outsideLine2Start = atTip ? dimLineEnd : dimLineEnd + dir * arrowFitSize;
        outsideLine2End = outsideLine2Start + dir * length;
        hasOutsideLine2 = true;
    };
    if (!arrowsInside)
    {
        if (textInside || textUserPositioned)
        {
            if (dimLineMode == 0 && !hasMoveLeader && !soxd)
            {
                piece1(c, arrowFitSize);
                piece2(e, arrowFitSize);
            }
            else if (!(textInside && soxd && !textUserPositioned))
            {
                // Here a side gets a piece only behind a real, unflipped arrowhead. If a leader
                // serves the user-placed text, the side nearer the text loses its piece.
                bool want1 = !c, want2 = !e;
                if (textUserPositioned && hasMoveLeader && !moveLeaderPoint3.isEqualTo(dimLineMiddle) &&
                    (std::fabs(arrow1Size) > 1e-10 || std::fabs(arrow2Size) > 1e-10))
                {
                    if (textMiddle.distanceTo(dimLineStart) > textMiddle.distanceTo(dimLineEnd))
                        want2 = false;
                    else
                        want1 = false;
                }
                if (want1) piece1(false, arrowFitSize);
                if (want2) piece2(false, arrowFitSize);
            }
        }
        else if (textJustification == 1)
        {
            // The text sits beyond the second end, so only that side gets a piece. Clearing c and
            // e keeps dle from lengthening either end.
            piece2(e, arrowFitSize);
            c = e = false;
        }
        else if (textJustification == 3 || textJustification == 4)
        {
            if (arrow1Size != 0.0) piece1(false, arrowFitSize);
            if (arrow2Size != 0.0) piece2(false, arrowFitSize);
        }
        else
        {
            piece1(c, flipArrow1 ? 2.0 * arrowFitSize : arrowFitSize);
            c = false;
        }
    }
    // dle lengthens the line past its ends, but only where c or e still holds. With dle 2 and no
    // first arrowhead, dimLineFrom moves 2 back; with an unflipped arrowhead there it stays.
    if (std::fabs(dle) > 1e-10 && dimLineMode != 0)
    {
        if (textInside || textJustification > 2 || textUserPositioned)
        {
            if (c) dimLineFrom -= dir * dle;
            if (e) dimLineTo += dir * dle;
        }
        else if (textJustification == 0 || textJustification == 2)
        {
            if (c) dimLineFrom -= dir * dle;
        }
    }
    // With a flip flag set, an arrowhead is outside exactly when arrowsInside is true, so the
    // block above was skipped and this piece replaces nothing.
    if (flipArrow1 && !arrow1Inside && arrow1Size > 0.0) piece1(false, arrowFitSize);
    if (flipArrow2 && !arrow2Inside && arrow2Size > 0.0) piece2(false, arrowFitSize);
}

// Opens a gap as wide as the text box in a line that has none, leaving dimLineMode at 1. With the
// text 5 from the line's middle and a box 4 wide, the gap runs from 3 to 7.
void WzAlignedRecomputorEngine::splitDimLineAtTextBox()
{
    if (dimLineMode != 1) return;
    const WzGeVector3d& dir = dimDirection;
    const double half = textBoxWidth(true) / 2.0;
    const double tx = (textMiddle - dimLineMiddle).dotProduct(dir);
    // Shifts the point along the line only, so its offset square to the line is kept.
    const auto moveAlong = [&](WzGePoint3d& p, double x) {
        const double px = (p - dimLineMiddle).dotProduct(dir);
        p += dir * (x - px);
    };
    moveAlong(gapStart, tx - half);
    moveAlong(gapEnd, tx + half);
}

// Returns false when the jog has no room or its half is suppressed; each such return comes before
// the gap ends, points or position are changed. On success position holds the place used, which
// may differ from the one passed in.
bool WzAlignedRecomputorEngine::addJogSymbol(WzGePoint3d& position, double heightFactor,
                                             std::vector<WzGePoint3d>& points, bool sd1, bool sd2)
{
    const WzGeVector3d& dir = dimDirection;
    const double x = heightFactor * combinedTextHeight;
    WzGePoint3d s = position;
    s.z = 0.0;
    WzGePoint3d onLine;
    if (wzIntersectLines2d(onLine, s, dimLinePoint, wzPerp2d(dir), dir)) s = onLine;
    const double length = dimLine2Point.distanceTo(dimLine1Point);
    double l2 = s.distanceTo(dimLine2Point), l1 = s.distanceTo(dimLine1Point);
    // The distances to both ends add up to the length only if the point lies between them. The jog
    // must also leave arrowFitSize free at either end: with x 6 and arrowFitSize 2.5 it has to be
    // at least 5.5 from each.
    if (std::fabs(length - l1 - l2) > 1e-10 || x > length - 2.0 * arrowFitSize ||
        x / 2.0 + arrowFitSize > std::min(l1, l2))
        return false;
    if (!(sd1 && sd2))
    {
        const bool fartherFromStart = s.distanceTo(gapStart) > s.distanceTo(gapEnd);
        if ((fartherFromStart && sd2) || (!fartherFromStart && sd1)) return false;
    }
    const WzGeVector3d n = wzPerp2d(dir);
    WzGePoint3d jog[4];
    // With x 6 and s at 0 the four points lie at 3, 1, -1 and -3 along the line, the middle two 3
    // off it on opposite sides. The lambda reads s by reference, so it must run again once s
    // moves.
    const auto computePoints = [&]() {
        jog[0] = s + dir * (x / 2.0);
        jog[1] = jog[0] - dir * (x / 3.0) - n * (x / 2.0);
        jog[2] = (s - dir * (x / 2.0)) + dir * (x / 3.0) + n * (x / 2.0);
        jog[3] = s - dir * (x / 2.0);
    };
    computePoints();
    bool moved = false;
    if (dimLineMode == 1)
    {
        if (sd1 && sd2)
        {
            gapStart = jog[3];
            gapEnd = jog[0];
        }
        else if (!sd1)
        {
            jogPieceStart = gapEnd;
            jogPieceEnd = jog[0];
            gapEnd = jog[3];
            hasJogPiece = true;
        }
        else
        {
            jogPieceStart = gapStart;
            jogPieceEnd = jog[3];
            gapStart = jog[0];
            hasJogPiece = true;
        }
    }
    else if (dimLineMode == 2)
    {
        const double o = s.distanceTo(textMiddle), p = gapEnd.distanceTo(gapStart);
        // The jog would overlap the text gap, so it is pushed flush against one edge. With a gap
        // of 10 and x 6 this happens when the centre is closer than 8 to the text. A centre within
        // the gap goes to the gapStart side.
        if (o < p / 2.0 + x / 2.0)
        {
            if (o > p / 2.0 && s.distanceTo(dimLine2Point) < s.distanceTo(dimLine1Point))
                s = gapEnd + dir * (x / 2.0);
            else
                s = gapStart - dir * (x / 2.0);
            computePoints();
            moved = true;
            if (x / 2.0 + arrowFitSize > std::min(s.distanceTo(dimLine1Point), s.distanceTo(dimLine2Point)))
                return false;
        }
        if (s.distanceTo(gapStart) < s.distanceTo(gapEnd))
        {
            jogPieceStart = gapStart;
            jogPieceEnd = jog[0];
            gapStart = jog[3];
        }
        else
        {
            jogPieceStart = gapEnd;
            jogPieceEnd = jog[3];
            gapEnd = jog[0];
        }
        // A jog that was pushed touches the gap, so the piece between them has no length and is
        // not flagged.
        hasJogPiece = !moved;
    }
    for (const WzGePoint3d& p : jog) points.push_back(p);
    position = s;
    return true;
}
