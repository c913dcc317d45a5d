// The linear engine's set-up, fit decision and default text placement.

#include "database/dimrecompute/engines/WzAlignedRecomputorEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kHalfPi = 1.57079632679489661923;
constexpr double kPi = 3.14159265358979323846;
const WzGeVector3d kAlignedX(1.0, 0.0, 0.0);
const WzGeVector3d kAlignedY(0.0, 1.0, 0.0);

bool samePoint(const WzGePoint3d& a, const WzGePoint3d& b) { return a.isEqualTo(b); }

// Returns an angle from 0 to pi. A zero-length vector yields 0, and the clamp stops rounding from
// pushing the cosine outside [-1, 1], where acos gives NaN.
double unsignedAngle(const WzGeVector3d& a, const WzGeVector3d& b)
{
    const double la = a.length(), lb = b.length();
    if (!(la > 0.0) || !(lb > 0.0)) return 0.0;
    const double c = std::clamp(a.dotProduct(b) / (la * lb), -1.0, 1.0);
    return std::acos(c);
}

// Compares x and y only. The tolerance applies to the sine of the angle, so it does not depend on
// vector length; opposite directions count as parallel and a zero-length vector does not.
bool parallel(const WzGeVector3d& a, const WzGeVector3d& b)
{
    const double la = std::hypot(a.x, a.y), lb = std::hypot(b.x, b.y);
    if (!(la > 0.0) || !(lb > 0.0)) return false;
    return std::fabs(a.x * b.y - a.y * b.x) <= 1e-10 * la * lb;
}

// Segment p0-p1 against q0-q1 (inclusive ends).
bool segmentCrossing(const WzGePoint3d& p0, const WzGePoint3d& p1, const WzGePoint3d& q0, const WzGePoint3d& q1,
                     WzGePoint3d& at)
{
    const double rx = p1.x - p0.x, ry = p1.y - p0.y, sx = q1.x - q0.x, sy = q1.y - q0.y;
    const double d = rx * sy - ry * sx;
    // Parallel segments have a zero determinant and report no crossing, even when they overlap.
    if (!(std::fabs(d) > 1e-300)) return false;
    const double qpx = q0.x - p0.x, qpy = q0.y - p0.y;
    const double t = (qpx * sy - qpy * sx) / d;
    const double u = (qpx * ry - qpy * rx) / d;
    // The slack on both parameters lets a line through a shared corner register on both edges that
    // meet there; intersectTextBox relies on this for its four-hit case.
    const double eps = 1e-12;
    if (t < -eps || t > 1.0 + eps || u < -eps || u > 1.0 + eps) return false;
    at = WzGePoint3d(p0.x + t * rx, p0.y + t * ry, 0.0);
    return true;
}
} // namespace

void WzAlignedRecomputorEngine::transformToPlane(const WzGeMatrix3d& worldToPlane)
{
    WzRecomputorEngine::transformToPlane(worldToPlane);
    dimLinePoint.transformBy(worldToPlane);
    dimLinePoint.z = 0.0;
}

// Derives both ends of the dimension line and the unit directions that the placement code relies
// on. With origins (0,0) and (10,0), a dimension line point (4,3) and rotation 0, the ends become
// (0,3) and (10,3).
void WzAlignedRecomputorEngine::setupGeometry(double obliqueAngle, bool isRotated, double rotation)
{
    // The oblique angle is measured from the dimension line: 60 degrees makes d 30 degrees, which
    // turns the perpendicular from 90 to 60. An angle near zero means no obliquing.
    const double d = kHalfPi - obliqueAngle;
    const bool oblique = std::fabs(obliqueAngle) > 1e-10;
    if (isRotated)
    {
        extDirection = wzRotated(kAlignedY, oblique ? rotation - d : rotation);
        dimDirection = wzRotated(kAlignedX, rotation);
        WzGePoint3d p;
        // If the lines do not meet, the given point is kept as the second end.
        if (wzIntersectLines2d(p, xLine2Point, dimLinePoint, extDirection, dimDirection)) dimLinePoint = p;
        dimLine2Point = dimLinePoint;
        dimLine1Point = dimLinePoint;
        if (wzIntersectLines2d(p, xLine1Point, dimLinePoint, extDirection, dimDirection)) dimLine1Point = p;
        // Taking the direction from the points makes it run from end 1 to end 2, which can be the
        // reverse of the rotation. Later code depends on this to step inwards from end 1.
        // Coincident ends keep the rotated axis, since their difference has no direction.
        if (!samePoint(dimLine1Point, dimLine2Point)) dimDirection = dimLine2Point - dimLine1Point;
        if (!samePoint(dimLine1Point, xLine1Point)) extDirection = dimLine1Point - xLine1Point;
    }
    else
    {
        // Coincident origins define no direction, so the X axis stands in for it.
        if (samePoint(xLine1Point, xLine2Point))
        {
            dimDirection = kAlignedX;
            extDirection = oblique ? wzRotated(kAlignedY, -d) : kAlignedY;
        }
        else
        {
            dimDirection = xLine2Point - xLine1Point;
            extDirection = WzGeVector3d(0.0, 0.0, 1.0).crossProduct(dimDirection);
            if (oblique) extDirection = wzRotated(extDirection, obliqueAngle - kHalfPi);
            WzGePoint3d p;
            if (wzIntersectLines2d(p, xLine2Point, dimLinePoint, extDirection, dimDirection)) dimLinePoint = p;
        }
        dimLine2Point = dimLinePoint;
        // Shifting by the difference of the origins keeps the dimension line parallel to them and
        // equal in length, also when the extension lines are oblique.
        dimLine1Point = dimLinePoint + (xLine1Point - xLine2Point);
        // From here the direction points from the origin towards the dimension line, on whichever
        // side that lies.
        if (!samePoint(dimLine1Point, xLine1Point)) extDirection = dimLine1Point - xLine1Point;
    }
    dimLineStart = dimLine1Point;
    dimLineEnd = dimLine2Point;
    dimLineMiddle = WzGePoint3d((dimLine1Point.x + dimLine2Point.x) / 2.0, (dimLine1Point.y + dimLine2Point.y) / 2.0,
                                0.0);
    // The branches above can leave raw point differences here. Placement multiplies these vectors
    // by distances, so they must have unit length.
    dimDirection = wzUnit(dimDirection);
    extDirection = wzUnit(extDirection);
    dimLineHorizontal = parallel(dimDirection, horizontalDirection);
}

// Raises the fit flags that hold and clears justificationFits when text and arrows do not fit
// together. The other flags are not lowered here, so their earlier values survive a failed test.
void WzAlignedRecomputorEngine::testFit(bool hasText, bool testArrows, bool gapsAroundText)
{
    computeTextBox();
    double w = textBoxWidth(true);
    const double length = dimLine1Point.distanceTo(dimLine2Point);
    const double extra = gapsAroundText ? textGap : 0.0;
    if (testArrows)
    {
        if (hasText)
        {
            const double span = textAngled ? textSpanAlongDimLine() : w;
            // With arrows of 0.18, a gap of 0.09 and text 1.0 wide, the length must exceed 1.54
            // with gaps around the text, or 1.36 without. An exact match does not fit, whereas the
            // arrows-only test below accepts equality.
            if (length > arrow1Size + arrow2Size + span + 2.0 * extra)
                textAndArrowsFit = true;
            else
                justificationFits = false;
        }
        if (length >= arrow1Size + arrow2Size + 2.0 * textGap) arrowsFit = true;
    }
    if (hasText)
    {
        // Angled text is measured by its rotated span, not its plain width.
        if (textAngled) w = rotatedTextSpan();
        if (length > w)
        {
            textFits = true;
            textWiderThanArrows = w >= 2.0 * arrowFitSize + 2.0 * textGap;
        }
    }
}

// Works out whether the text competes with the arrows for length, runs the matching test, then
// settles which parts go inside and how the text is oriented.
void WzAlignedRecomputorEngine::decideFit(int rule, bool textInsideForced)
{
    const int tad = textVerticalPlacement;
    const double tvp = textVerticalPosition;
    if (textInsideHorizontal && !dimLineHorizontal && textJustification < 3) textAngled = true;
    // These justifications set the text along an extension line, so it takes no room between the
    // arrows. Only the arrows are tested and the fit rule is skipped.
    if (textJustification == 3 || textJustification == 4)
    {
        computeTextBox();
        const double length = dimLine1Point.distanceTo(dimLine2Point);
        if (length >= arrow1Size + arrow2Size + 2.0 * textGap) arrowsFit = true;
        if (!arrowsFit) arrowsInside = false;
        return;
    }
    // True while the text sits in the dimension line itself and so shares its length with the
    // arrows. With placement 0, a vertical position of 0.5 keeps it there, while 0.7 lifts it off.
    bool onLine = true;
    if (tad == 0 && std::fabs(tvp) > 1e-5 && tvp - 0.7 >= -1e-10) onLine = false;
    if (tad == 2 || tad == 3) onLine = false;
    if ((tad == 1 || tad == 4) && !textAngled) onLine = false;
    const bool turned =
        std::fabs(textRotation) > 1e-10 || (tad < 2 && textInsideHorizontal && !dimLineHorizontal);
    if ((turned && tvp <= 0.7) || onLine)
        testFit(true, true, true);
    else
    {
        testFit(true, true, false);
        // Text off the line can overlap the arrows' range, so each needs to fit only by itself. At
        // length 1.2, arrows needing 0.54 and text 1.0 wide both fit, although their sum of 1.36
        // does not. This replaces the combined result from testFit, but justificationFits stays
        // cleared.
        textAndArrowsFit = arrowsFit && textFits;
    }
    if (textInsideForced)
    {
        textInside = true;
        arrowsInside = textAndArrowsFit;
    }
    else
        applyFitRule(rule);
    // Orientation depends on textInside, so it must follow the fit decision. An explicit text
    // rotation leaves these flags alone.
    if (std::fabs(textRotation) <= 1e-10)
    {
        if (textInside)
        {
            if (textInsideHorizontal)
                textHorizontal = true;
            else
                textAngled = false;
        }
        else if (textOutsideHorizontal)
            textHorizontal = true;
        else
            textAngled = false;
    }
}

// Places the text for the fit already decided, so decideFit has to run first. The inside path sets
// a position along the line and then offsets it; the outside path chooses between moved text and
// text beyond an end.
void WzAlignedRecomputorEngine::placeTextDefault(int textMove, double extensionBeyond)
{
    // Called for its side effects: it computes the text box and fills the span cache if that is
    // not yet valid.
    textSpanAlongDimLine();
    const int tad = textVerticalPlacement;
    const double tvp = textVerticalPosition;
    bool outsidePlaced = false;
    if (textInside)
    {
        placeTextAlongDimLine(extensionBeyond);
        // Text centred in the line, or angled across it, keeps its position along the line and
        // gets no vertical offset.
        const bool skip = (tad == 0 && std::fabs(tvp) <= 1e-5) || (tad == 0 && textAngled && !dimLineHorizontal) ||
                          (tad != 0 && textAngled && !textHorizontal) ||
                          ((tad == 1 || tad == 4) && textAngled && textHorizontal);
        if (!skip) placeTextVertically();
        // Text along an extension line counts as outside from here on. This must come after the
        // placement calls, since computeTextOffsetDirection reads textInside.
        if (textJustification > 2)
            textInside = false;
        else if (tad == 0)
            textBreaksDimLine = tvp <= 0.7;
        else
            textBreaksDimLine = textAngled && skip;
    }
    else
    {
        textBreaksDimLine = false;
        if (textJustification < 3 && (textMove == 1 || textMove == 2))
        {
            placeTextOutside(textMove, extensionBeyond);
            if (textHorizontal) textDirection = horizontalDirection;
            outsidePlaced = true;
        }
        else
            placeTextOutsideDefault();
    }
    // placeTextOutside sets textPosition itself, and with a leader it differs from the middle, so
    // it must not be overwritten.
    if (!outsidePlaced) textPosition = textMiddle;
}

void WzAlignedRecomputorEngine::placeTextAlongDimLine(double extensionBeyond)
{
    double hw = textBoxWidth(true) / 2.0;
    int j = textJustification;
    // When text and arrows do not fit together, text justified towards one end is centred instead.
    if (!justificationFits && (j == 1 || j == 2)) j = 0;
    const WzGeVector3d& dir = dimDirection;
    if (j == 0)
    {
        textMiddle = dimLineMiddle;
        // Unequal arrows shift the centre by half an arrow, away from the first arrow if it has a
        // size. With sizes 0.18 and 0 and a fit size of 0.18, the text moves 0.09 towards end 2.
        if (std::fabs(arrow1Size - arrow2Size) > 1e-10)
            textMiddle += dir * (arrow1Size != 0.0 ? arrowFitSize / 2.0 : -arrowFitSize / 2.0);
        textDirection = dir;
    }
    else if (j == 1 || j == 2)
    {
        if (textAngled) hw = textSpanAlongDimLine() / 2.0;
        const WzGePoint3d start = j == 1 ? dimLine1Point : dimLine2Point;
        // Points inwards from the chosen end, because dimDirection runs from end 1 to end 2.
        const WzGeVector3d s = j == 1 ? dir : -dir;
        textDirection = dir;
        const double offset = (oneHalfSuppressed && textVerticalPlacement != 0) ? hw + arrowFitSize
                                                                                 : arrowFitSize + textGap + hw;
        // With a fit size of 0.18, a gap of 0.09 and a half width of 0.5, the middle lies 0.77
        // from the end.
        textMiddle = start + s * offset;
    }
    else if (j == 3 || j == 4)
    {
        WzGeVector3d e = j == 3 ? dimLine1Point - xLine1Point : dimLine2Point - xLine2Point;
        // An extension line of no length gives no direction, so the perpendicular to the dimension
        // line is used.
        if (e.length() <= 1e-10) e = wzPerp2d(dir);
        e = wzUnit(e);
        // Half the width plus the extension puts the near edge of the text exactly extensionBeyond
        // past the dimension line.
        textMiddle = (j == 3 ? dimLine1Point : dimLine2Point) + e * (hw + extensionBeyond);
        textDirection = e;
        dimLineMode = 1;
    }
    if (textHorizontal)
        textDirection = horizontalDirection;
    else
        makeTextDirectionReadable();
    textDirection = wzUnit(textDirection);
}

// Reverses the direction if it points left in the text frame, or down when it is nearly vertical.
// For a frame along X, (-0.8, 0.6) becomes (0.8, -0.6).
void WzAlignedRecomputorEngine::makeTextDirectionReadable()
{
    const double x = textDirection.dotProduct(horizontalDirection);
    const double y = textDirection.dotProduct(verticalDirection);
    if (std::fabs(x) > 1e-5)
    {
        if (x < 0.0) textDirection = -textDirection;
    }
    else if (y < 0.0)
        textDirection = -textDirection;
}

void WzAlignedRecomputorEngine::placeTextVertically()
{
    const int tad = textVerticalPlacement;
    const double tvp = textVerticalPosition;
    // Horizontal text across a sloping line stays centred and interrupts the line instead of
    // moving above it.
    if (textAngled && std::fabs(textRotation) <= 1e-10 && tad == 1 && !parallel(textDirection, dimDirection))
    {
        textBreaksDimLine = true;
        return;
    }
    if (tad == 0)
    {
        textBreaksDimLine = true;
        if (std::fabs(tvp) > 1e-5)
        {
            computeTextOffsetDirection();
            textMiddle += textOffsetDirection * textOffsetDistance();
            shiftTextAlongExtLine();
            if (tvp > 0.7 || textJustification > 2) textBreaksDimLine = false;
        }
        return;
    }
    if (tad >= 1 && tad <= 4)
    {
        if (textAngled && std::fabs(textRotation) > 1e-10 && textJustification > 2) return;
        computeTextOffsetDirection();
        const double distance = textOffsetDistance();
        // Placement 4 uses the same offset direction as placement 1 but goes to the opposite side.
        if (tad == 4)
            textMiddle -= textOffsetDirection * distance;
        else
            textMiddle += textOffsetDirection * distance;
        textBreaksDimLine = false;
        if (!(textAngled && std::fabs(textRotation) > 1e-10)) shiftTextAlongExtLine();
    }
}

// Chooses the side towards which textOffsetDistance is applied. With placement 0 and a vertical
// position near zero, no branch runs and the previous direction remains.
void WzAlignedRecomputorEngine::computeTextOffsetDirection()
{
    const int tad = textVerticalPlacement;
    const bool tvp = std::fabs(textVerticalPosition) > 1e-5;
    WzGeVector3d v = dimDirection;
    // Makes a vertical line give the same perpendicular whether it runs up or down.
    if (v.isEqualTo(kAlignedY)) v = -v;
    const auto inFrame = [this](const WzGeVector3d& a, double& qx, double& qy) {
        qx = a.dotProduct(horizontalDirection);
        qy = a.dotProduct(verticalDirection);
    };
    double qx = 0.0, qy = 0.0;
    if (tad == 0 && tvp && textJustification < 3)
    {
        WzGeVector3d off = wzPerp2d(v);
        inFrame(v, qx, qy);
        if (qy < -1e-12)
        {
            if (qx > 1e-12) off = -off;
        }
        else if (qx < -1e-12)
            off = -off;
        // For any line that is not vertical this leaves y positive, so the quadrant test above
        // matters only for near-vertical lines.
        if (off.y < 0.0 || std::fabs(off.y) <= 1e-10) off = -off;
        textOffsetDirection = off;
    }
    else if (tad == 0 && tvp)
    {
        const WzGeVector3d p = wzPerp2d(textDirection);
        textOffsetDirection = textDirection.y > 0.0 ? p : -p;
    }
    else if ((tad == 1 || tad == 3 || tad == 4) && (textJustification < 3 || textUserPositioned))
    {
        if (textHorizontal)
        {
            if (!textInside)
                textOffsetDirection = verticalDirection;
            else
            {
                const WzGeVector3d p = wzPerp2d(v);
                // Beside a vertical dimension line there is no upper side, so horizontal text goes
                // to the left in the text frame.
                if (std::fabs(p.y) <= 1e-10)
                    textOffsetDirection = -horizontalDirection;
                else
                    textOffsetDirection = p.y < 0.0 ? -p : p;
            }
        }
        else
            textOffsetDirection = wzPerp2d(textDirection);
    }
    else if (tad == 1 || tad == 3 || tad == 4)
    {
        WzGeVector3d off = wzPerp2d(textDirection);
        inFrame(textDirection, qx, qy);
        if (qy > 1e-12)
        {
            if (qx < -1e-12) off = -off;
        }
        else if (qx > 1e-12)
            off = -off;
        textOffsetDirection = off;
    }
    else if (tad == 2)
    {
        WzGeVector3d off = wzPerp2d(v);
        // Picks the side the extension lines run towards, which keeps the text away from the
        // measured origins.
        if (off.dotProduct(extDirection) < 0.0) off = -off;
        if (!textInside && textHorizontal) off = verticalDirection.dotProduct(off) > 0.0 ? verticalDirection : -verticalDirection;
        // Text along an extension line is offset across that line, hence the further quarter turn.
        if (textJustification > 2 && !textUserPositioned) off = wzPerp2d(off);
        textOffsetDirection = off;
    }
}

double WzAlignedRecomputorEngine::textOffsetDistance()
{
    const int tad = textVerticalPlacement;
    // Here the vertical position is a multiple of the text height: a height of 0.2 and a position
    // of 1.5 give 0.3. A negative position gives a negative distance and moves the text to the
    // other side.
    if (tad == 0)
        return std::fabs(textVerticalPosition) > 1e-5 ? textBoxHeight(false) * textVerticalPosition : 0.0;
    if (std::fabs(textRotation) > 1e-10) return 0.0;
    if (textUserPositioned && textHorizontal && textInside)
        return (tad >= 2 || (tad == 1 && dimLineHorizontal)) ? textCornerReach() : 0.0;
    if (!textUserPositioned && textHorizontal && textJustification < 3) return textCornerReach();
    return textBoxHeight(true) / 2.0 + (textFramed ? textGap : 0.0);
}

// Returns how far the box extends from its middle along textOffsetDirection, so horizontal text
// clears a sloping line. The direction must be set before the call.
double WzAlignedRecomputorEngine::textCornerReach()
{
    double a = unsignedAngle(textOffsetDirection, horizontalDirection);
    // The box is symmetric, so the angle can be folded into the first quadrant.
    if (a > kHalfPi) a = kPi - a;
    const double hh = textBoxHeight(true) / 2.0, hw = textBoxWidth(true) / 2.0;
    // An empty box reaches nowhere.
    if (!(hh > 0.0) && !(hw > 0.0)) return 0.0;
    // Equals hw*cos(a) + hh*sin(a). For half sizes 4 and 3, an angle of 0 gives 4 and a right
    // angle gives 3.
    return std::cos(a - std::atan2(hh, hw)) * std::sqrt(hw * hw + hh * hh) + (textFramed ? textGap : 0.0);
}

// Lengthens the dimension line by the full text width so that it runs beside text set along an
// extension line. It changes dimLine1Point or dimLine2Point through a reference, while
// dimLineStart and dimLineEnd keep their values.
void WzAlignedRecomputorEngine::shiftTextAlongExtLine()
{
    if (textAngled) return;
    if (textJustification != 3 && textJustification != 4) return;
    WzGePoint3d& end = textJustification == 3 ? dimLine1Point : dimLine2Point;
    const WzGePoint3d& origin = textJustification == 3 ? xLine1Point : xLine2Point;
    WzGeVector3d e = end - origin;
    if (e.length() <= 1e-10) e = wzPerp2d(dimDirection);
    end += wzUnit(e) * textBoxWidth(true);
}

void WzAlignedRecomputorEngine::placeTextOutsideDefault()
{
    if (textJustification > 2) return;
    if (textOutsideHorizontal && !dimLineHorizontal)
        placeTextOutsideHorizontal();
    else
        placeTextOutsideAligned(std::max(arrow1Size, arrow2Size));
}

void WzAlignedRecomputorEngine::placeTextOutsideAligned(double largestArrow)
{
    const WzGeVector3d& dir = dimDirection;
    // Room for an arrow drawn outside the extension lines; arrows inside need none.
    const double a = arrowsInside ? 0.0 : arrowFitSize;
    const double b = textAngled ? textSpanAlongDimLine() / 2.0 : textBoxWidth(true) / 2.0;
    WzGePoint3d start;
    WzGeVector3d s;
    double u = 0.0, t = 0.0;
    if (textJustification == 1)
    {
        start = dimLineStart;
        s = -dir;
        u = std::fabs(arrow1Size) > 1e-10 ? a : 0.0;
        // A flipped arrow takes no room before the leader, so the leader starts at the line end
        // and grows by the same amount instead. Its far end stays where it was for an arrow with a
        // size.
        if (flipArrow1)
        {
            u = 0.0;
            t = a;
        }
    }
    else
    {
        u = std::fabs(arrow2Size) > 1e-10 ? a : 0.0;
        if (flipArrow2)
        {
            u = 0.0;
            t = a;
        }
        start = textOutsideOnSide1 ? dimLineStart : dimLineEnd;
        s = textOutsideOnSide1 ? -dir : dir;
    }
    // Half the text, a tail and an outside arrow: with a half width of 0.5 and a fit size of 0.18,
    // the middle lies 0.86 beyond the end.
    textMiddle = start + s * (b + arrowFitSize + a);
    textDirection = s;
    makeTextDirectionReadable();
    if (!textAngled && textVerticalPlacement != 0)
    {
        computeTextOffsetDirection();
        placeTextVertically();
        leaderStart = start + s * u;
        // Text off the line has the leader running along its whole width; text in the line gets
        // just a short tail, set further down.
        leaderEnd = leaderStart + s * (textBoxWidth(true) + arrowFitSize + t);
        hasLeaderLine = true;
        return;
    }
    leaderStart = start;
    hasLeaderLine = true;
    const WzGeVector3d r = textJustification == 1 ? -dir : dir;
    if (!arrowsInside) leaderStart += r * largestArrow;
    leaderEnd = leaderStart + r * arrowFitSize;
}

void WzAlignedRecomputorEngine::placeTextOutsideHorizontal()
{
    const WzGeVector3d& dir = dimDirection;
    double a = unsignedAngle(dir, horizontalDirection);
    WzGeVector3d h = horizontalDirection;
    const double g = kHalfPi - a;
    // Folds the angle to at most a right angle and turns h to the same side as the dimension line.
    // At 150 degrees, a becomes 30 and h points left. A line straight down also turns h left.
    if (g < -1e-10 || (std::fabs(g) <= 1e-10 && dir.y < 0.0))
    {
        a = kPi - a;
        h = -h;
    }
    const bool steep = a > 0.2617993877991494 && !textOutsideOnSide1;
    // Reserves room for the short horizontal leader between the outer line piece and text set
    // level with it.
    double k = (steep && textVerticalPlacement == 0) ? arrowFitSize : 0.0;
    double l = textBoxWidth(true);
    const bool rotated = std::fabs(textRotation) > 1e-10;
    if (rotated && steep)
    {
        // The cached span was measured along the dimension line. Unless it is dropped,
        // textSpanAlongX would return it unchanged.
        cachedTextSpanValid = false;
        l = textSpanAlongX();
        k = arrowFitSize;
    }
    else if (rotated)
        l = textSpanAlongDimLine();
    const double o = (arrowsInside ? 0.0 : arrowFitSize) + arrowFitSize;
    const double m = l / 2.0 + k;
    WzGePoint3d pieceEnd;
    if (textJustification == 1)
    {
        textMiddle = dimLineStart - dir * o - h * m;
        outsideLine1Start = dimLineStart - (arrowsInside ? WzGeVector3d() : dir * arrow1Size);
        outsideLine1End = outsideLine1Start - dir * arrowFitSize;
        hasOutsideLine1 = true;
        pieceEnd = outsideLine1End;
        // The middle was placed with -h, so h is reversed afterwards to make the leader below run
        // towards the text.
        h = -h;
    }
    else
    {
        if (textOutsideOnSide1)
            textMiddle = dimLineStart - dir * o - h * m;
        else
            textMiddle = dimLineEnd + dir * o + h * m;
        outsideLine2Start = dimLineEnd + (arrowsInside ? WzGeVector3d() : dir * arrow2Size);
        outsideLine2End = outsideLine2Start + dir * arrowFitSize;
        hasOutsideLine2 = true;
        pieceEnd = outsideLine2End;
    }
    if (steep)
    {
        leaderStart = pieceEnd;
        leaderEnd = leaderStart + h * ((textVerticalPlacement == 0 || rotated) ? arrowFitSize
                                                                              : textBoxWidth(false) + textGap);
        hasLeaderLine = true;
    }
    if (textVerticalPlacement != 0 && !rotated)
    {
        const double distance = textOffsetDistance();
        textMiddle += verticalDirection * (textVerticalPlacement == 4 ? -distance : distance);
    }
}

void WzAlignedRecomputorEngine::placeTextOutside(int textMove, double x)
{
    const WzGeVector3d& dir = dimDirection;
    const double hh = textBoxHeight(false) / 2.0;
    if (textMove == 1)
    {
        // Both fields are altered for the steps below, and setMoveLeaderFromText reads them, so
        // they are restored after the last use.
        const bool savedAngled = textAngled;
        const int savedTad = textVerticalPlacement;
        if (std::fabs(textRotation) > 1e-10) textVerticalPlacement = 0;
        WzGeVector3d out = extDirection;
        WzGeVector3d v;
        const bool flat = textAngled || textHorizontal;
        double d = 0.0;
        if (flat)
        {
            textDirection = horizontalDirection;
            WzGeVector3d q = dimLine2Point - xLine2Point;
            if (!q.isZeroLength()) q = wzUnit(q);
            out = q;
            v = q.x < -1e-10 ? horizontalDirection : -horizontalDirection;
        }
        else
        {
            textDirection = dir;
            v = dir.x > 0.0 ? -dir : dir;
            makeTextDirectionReadable();
        }
        if (twoLineText)
            d = textGap * 2.5 + x + lowerTextHeight / 2.0 + hh;
        else if (flat)
        {
            // Holds when the extension lines are horizontal. The text then moves along its own
            // reading direction and needs the larger distance.
            if (v.isCodirectionalTo(-out))
            {
                d = textBoxHeight(false) * 2.0 + textGap / 2.0 + x;
                dimLineToText = true;
            }
            else
                d = textBoxHeight(false) + textGap / 2.0 + x;
        }
        else
            d = textGap * 1.5 + x + hh;
        const bool downward = flat ? out.y < 0.0 : out.y <= 0.0;
        // Below the dimension line the text's full height is added, including the lower line and
        // its gaps for two-line text.
        if (downward) d += 2.0 * hh + (twoLineText ? 2.0 * textGap + lowerTextHeight : 0.0);
        // The sideways shift grows with the distance at a slope of about 0.3, so a distance of 2
        // shifts the text by 0.6 before the gap is added.
        double sh = flat ? 0.0 : std::tan(0.291457) * d;
        sh += textVerticalPlacement != 0 ? textGap : 3.0 * textGap;
        const WzGePoint3d p = dimLineMiddle + out * d - v * sh;
        double c = 0.0;
        // A leader needs room for an arrow between the line and the text. The test reads
        // textInside, so it must come before that flag is set at the end.
        if (!textInside && arrowFitSize <= d - textGap)
        {
            if (std::fabs(textRotation) <= 1e-10) textAngled = false;
            setMoveLeaderFromText(p, -v);
            hasMoveLeader = true;
            c = textBoxWidth(false) / 2.0;
        }
        double dd = 0.0;
        if (textVerticalPlacement != 0) dd = textGap + hh + (textFramed ? textGap : 0.0);
        const WzGeVector3d n = wzUnit(wzPerp2d(textDirection));
        // With a leader, p is the near end of the text and the middle lies half a width further
        // on; without one, p is the middle itself.
        textMiddle = p - v * c + n * dd;
        textPosition = textMiddle;
        // Moves the stored position back from the middle to the leader end of the text.
        if (hasMoveLeader) textPosition += v * (textBoxWidth(false) / 2.0);
        textVerticalPlacement = savedTad;
        textAngled = savedAngled;
    }
    else if (textMove == 2)
    {
        const WzGeVector3d out = extDirection;
        const double e = hh + x + 1.5 * textGap;
        WzGePoint3d p = dimLineMiddle + out * e;
        if (out.y < 0.0) p += out * (2.0 * hh);
        textMiddle = p;
        textDirection = dir;
        makeTextDirectionReadable();
        textPosition = textMiddle;
    }
    textInside = true;
    textBreaksDimLine = false;
    dimLineMode = 1;
}

void WzAlignedRecomputorEngine::setMoveLeaderFromText(const WzGePoint3d& p, const WzGeVector3d& v)
{
    if (textVerticalPlacement == 0 || textAngled)
    {
        // For text level with the leader, a hook two gaps long ends one gap before the text. With
        // a gap of 0.09 its points lie 0.09 and 0.27 from p. Otherwise the leader runs along the
        // text's whole width, one gap past each end.
        moveLeaderPoint1 = p - v * textGap;
        moveLeaderPoint2 = moveLeaderPoint1 - v * (2.0 * textGap);
    }
    else
    {
        moveLeaderPoint1 = p + v * (textBoxWidth(false) + textGap);
        moveLeaderPoint2 = p - v * textGap;
    }
    moveLeaderPoint3 = dimLineMiddle;
}

// Intersects the box, turned by textRotation about textMiddle, with the dimension line or with a
// parallel through the middle. Returns the number of points written; with 0, both outputs are left
// untouched.
int WzAlignedRecomputorEngine::intersectTextBox(WzGePoint3d& first, WzGePoint3d& second, bool alongDimLine)
{
    const double hw = textBoxWidth(true) / 2.0, hh = textBoxHeight(true) / 2.0;
    const double c = std::cos(textRotation), s = std::sin(textRotation);
    const auto corner = [&](double dx, double dy) {
        return WzGePoint3d(textMiddle.x + dx * c - dy * s, textMiddle.y + dx * s + dy * c, 0.0);
    };
    const WzGePoint3d bl = corner(-hw, -hh), tl = corner(-hw, hh), tr = corner(hw, hh), br = corner(hw, -hh);
    WzGePoint3d a, b;
    if (alongDimLine)
    {
        a = dimLineStart;
        b = dimLineEnd;
    }
    else
    {
        a = textMiddle - dimDirection * (2.0 * hw);
        b = textMiddle + dimDirection * (2.0 * hw);
    }
    a.z = b.z = 0.0;
    WzGePoint3d found[4];
    int count = 0;
    const WzGePoint3d edges[4][2] = {{bl, tl}, {tl, tr}, {tr, br}, {br, bl}};
    for (const auto& edge : edges)
    {
        WzGePoint3d at;
        if (segmentCrossing(a, b, edge[0], edge[1], at) && count < 4) found[count++] = at;
    }
    if (count == 2)
    {
        first = found[0];
        second = found[1];
        return 2;
    }
    if (count == 1)
    {
        first = found[0];
        return 1;
    }
    if (count == 4)
    {
        // A line along a diagonal hits two edges at each corner. In this edge order the tl-br
        // diagonal finds tl, tl, br, br, so the second point comes from found[2]; the other
        // diagonal already differs at found[1].
        first = found[0];
        second = found[1].isEqualTo(found[0]) ? found[2] : found[1];
        return 2;
    }
    return 0;
}

// Measures the box along dimDirection: an unrotated box 4 wide and 2 high gives 4 along X and 2
// along Y. The cache is not keyed, so it must be invalidated whenever the box, the rotation or the
// direction changes.
double WzAlignedRecomputorEngine::textSpanAlongDimLine()
{
    if (cachedTextSpanValid) return cachedTextSpan;
    computeTextBox();
    WzGePoint3d first, second;
    cachedTextSpan = intersectTextBox(first, second, false) == 2 ? first.distanceTo(second) : 0.0;
    cachedTextSpanValid = true;
    return cachedTextSpan;
}

double WzAlignedRecomputorEngine::textSpanAlongX()
{
    // The direction is swapped just for this measurement. Callers hold references to dimDirection,
    // so it must be restored before returning.
    const WzGeVector3d saved = dimDirection;
    dimDirection = kAlignedX;
    const double span = textSpanAlongDimLine();
    dimDirection = saved;
    return span;
}
