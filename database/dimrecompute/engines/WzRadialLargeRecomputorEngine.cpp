// The jogged radius engine: jog, text direction and offset, the default text
// place on the chord-side segment, the text's gap and the extension arc.

#include "database/dimrecompute/engines/WzRadialLargeRecomputorEngine.h"

#include <algorithm>
#include <cmath>

#include "database/dimrecompute/engines/WzRadialRecomputorEngine.h"

namespace
{
// Turns a centre, a chord point, an override centre and a jog point into a bent dimension line
// with its text on the straight piece at the chord point. transformToPlane has to run first, since
// it moves just those four inputs. computeJogGeometry then derives the leader direction, the jog
// corners and the arrow's back point, which the text placement and gap steps read.
// placeTextOnLeader leaves textMiddle and textBreaksDimLine for computeTextGap, so the gap comes
// last.
constexpr double kLargePi = 3.14159265358979323846;

double largeCcwAngle(const WzGeVector3d& from, const WzGeVector3d& to)
{
    double a = std::atan2(from.x * to.y - from.y * to.x, from.x * to.x + from.y * to.y);
    if (a < 0.0) a += 2.0 * kLargePi;
    return a;
}

void largeFlatten(WzGePoint3d& p, const WzGeMatrix3d& m)
{
    p.transformBy(m);
    p.z = 0.0;
}
} // namespace

void WzRadialLargeRecomputorEngine::transformToPlane(const WzGeMatrix3d& worldToPlane)
{
    largeFlatten(center, worldToPlane);
    largeFlatten(chordPoint, worldToPlane);
    largeFlatten(overrideCenter, worldToPlane);
    largeFlatten(jogPoint, worldToPlane);
}

void WzRadialLargeRecomputorEngine::computeJogGeometry()
{
    WzGeVector3d v = center - chordPoint;
    const double radius = center.distanceTo(chordPoint);
    // With centre (0,0), chord point (5,0) and override centre (12,3), p is (0,3), 12 away from
    // the override centre and so beyond the radius of 5. w then points the same way as v, and the
    // leader turns to (1,0), towards the override centre's side.
    if (overrideCenter.distanceTo(center) > radius)
    {
        WzGePoint3d p;
        if (wzIntersectLines2d(p, center, overrideCenter, wzPerp2d(v), v) && p.distanceTo(overrideCenter) > radius)
        {
            const WzGeVector3d w = p - overrideCenter;
            if (!w.isZeroLength() && w.dotProduct(v) > 0.0) v = -v;
        }
    }
    leaderDirection = v.isZeroLength() ? horizontalDirection : wzUnit(v);
    const WzGeVector3d along = leaderDirection;
    const double a = largeCcwAngle(along, center - overrideCenter);
    // The turn takes the sign of the side on which the centre lies, seen from the override centre,
    // so the jog leans the matching way.
    const WzGeVector3d jog = wzRotated(along, a > kLargePi ? -jogAngle : jogAngle);
    // Parallel lines (a vanishing jog) keep the points where they were.
    wzIntersectLines2d(jogStartPoint, chordPoint, jogPoint, along, jog);
    wzIntersectLines2d(jogEndPoint, overrideCenter, jogPoint, along, jog);
    arrowBackPoint = chordPoint + leaderDirection * arrow1Size;
}

void WzRadialLargeRecomputorEngine::computeTextDirection()
{
    if (textAngled || textHorizontal) return;
    textDirection = center - chordPoint;
    const double a = largeCcwAngle(textDirection, horizontalDirection);
    // Turns the text by 180 degrees when it would read backwards: a direction of (-3,0) against a
    // horizontal of (1,0) gives pi and becomes (3,0).
    if (a > kLargePi / 2.0 && a < 3.0 * kLargePi / 2.0) textDirection = -textDirection;
}

void WzRadialLargeRecomputorEngine::applyTextOffset(int textMove)
{
    const int t = textVerticalPlacement;
    WzGeVector3d n;
    double distance;
    if (textAngled || textHorizontal)
    {
        if (!textHorizontal || t == 0 || textMove > 1) return;
        const WzGeVector3d v = center - chordPoint;
        n = wzUnit(wzPerp2d(v));
        const double lv = std::hypot(v.x, v.y);
        const double o = lv > 0.0 ? std::acos(std::clamp(v.x / lv, -1.0, 1.0)) : 0.0;
        distance = textBoxWidth(true) / 2.0 * std::sin(o) + textBoxHeight(true) / 2.0 * std::cos(o);
    }
    else
    {
        if (t == 0) return;
        n = wzUnit(wzPerp2d(textDirection));
        // A text 2 high with a gap of 0.5 moves by 1.5, or by 2 when framed.
        distance = textBoxHeight(false) / 2.0 + textGap + (textFramed ? textGap : 0.0);
    }
    textMiddle += (t == 4 ? -n : n) * distance;
    textBreaksDimLine = false;
}

void WzRadialLargeRecomputorEngine::placeTextOnLeader(int textMove)
{
    const double l = jogStartPoint.distanceTo(chordPoint);
    // Centres the text between the arrow's back and the jog: a length of 10 and an arrow of 2 give
    // 4 + 2 = 6 from the chord point.
    textMiddle = chordPoint + leaderDirection * ((l - arrow1Size) / 2.0 + arrow1Size);
    applyTextOffset(textMove);
    // Set after applyTextOffset, which clears the flag; horizontal or angled text may still cross
    // the line after its shift.
    textBreaksDimLine = textVerticalPlacement == 0 || textAngled || textHorizontal;
}

void WzRadialLargeRecomputorEngine::computeTextGap()
{
    hasTextGap = false;
    if (!textBreaksDimLine) return;
    const std::vector<WzGePoint3d> found = wzTextBoxCrossings(textMiddle, textBoxWidth(true) / 2.0,
                                                              textBoxHeight(true) / 2.0, textRotation, jogStartPoint,
                                                              chordPoint);
    if (found.size() == 2)
    {
        const bool firstFarther = found[0].distanceTo(chordPoint) > found[1].distanceTo(chordPoint);
        gapFarPoint = firstFarther ? found[0] : found[1];
        gapNearPoint = firstFarther ? found[1] : found[0];
        hasTextGap = true;
        gapPointCount = 2;
    }
    else if (found.size() == 1)
    {
        gapNearPoint = found[0];
        // The box covers one end of the segment, so that end closes the gap. gapFarPoint may then
        // lie nearer the chord point than gapNearPoint.
        gapFarPoint = found[0].distanceTo(chordPoint) < found[0].distanceTo(jogStartPoint) ? jogStartPoint
                                                                                          : arrowBackPoint;
        hasTextGap = true;
        gapPointCount = 1;
    }
}

bool WzRadialLargeRecomputorEngine::computeExtensionArc(double startAngle, double endAngle, double extensionBeyond,
                                                        double extensionOffset)
{
    // On false the two arc angles keep their earlier values.
    return wzExtensionArcAngles(center, chordPoint.distanceTo(center), chordPoint, startAngle, endAngle,
                                extensionBeyond, extensionOffset, extArcStartAngle, extArcEndAngle);
}
