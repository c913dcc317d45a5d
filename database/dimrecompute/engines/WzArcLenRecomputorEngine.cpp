// The arc-length engine: the measured arc's length, the set-up of short
// arcs with parallel extension lines, and the arc-length symbol.

#include "database/dimrecompute/engines/WzArcLenRecomputorEngine.h"

#include <cmath>

#include "runtime/errors/WzError.h"

namespace
{
// Turns a centre, two extension line origins and an arc point into an arc length and a dimension
// arc with its ends and default text point. Both measure and setupGeometry start from
// prepareArcGeometry; for sweeps below a quarter turn setupGeometry then replaces the directions
// and the angle, and at times the centre and radius. The text overrides build the arc symbol after
// the base class has measured, because its size comes from the text box and its place from
// textMiddle.
constexpr double kArcPi = 3.14159265358979323846;

// Where the infinite line through p along d meets the circle.
int arcLineCircle(const WzGePoint3d& p, const WzGeVector3d& d, const WzGePoint3d& centre, double radius,
                  WzGePoint3d out[2])
{
    // Solves for the t at which p + t*d is on the circle. Hits come in order of rising t, and t
    // may be negative, so points behind p count too. A direction of no length, or a line that
    // misses, returns 0 and leaves out untouched.
    const double qa = d.x * d.x + d.y * d.y;
    if (!(qa > 1e-300)) return 0;
    const double fx = p.x - centre.x, fy = p.y - centre.y;
    const double qb = 2.0 * (fx * d.x + fy * d.y), qc = fx * fx + fy * fy - radius * radius;
    const double disc = qb * qb - 4.0 * qa * qc;
    if (!(disc >= 0.0)) return 0;
    const double root = std::sqrt(disc);
    const double t0 = (-qb - root) / (2.0 * qa), t1 = (-qb + root) / (2.0 * qa);
    out[0] = WzGePoint3d(p.x + t0 * d.x, p.y + t0 * d.y, 0.0);
    out[1] = WzGePoint3d(p.x + t1 * d.x, p.y + t1 * d.y, 0.0);
    return root == 0.0 ? 1 : 2;
}

// Needs n of at least 1, since hits[0] is returned unchecked. The result refers into the caller's
// array.
const WzGePoint3d& arcNearer(const WzGePoint3d hits[2], int n, const WzGePoint3d& to)
{
    return (n > 1 && hits[1].distanceTo(to) < hits[0].distanceTo(to)) ? hits[1] : hits[0];
}
} // namespace

void WzArcLenRecomputorEngine::measureText(WzDbMText* pText, bool force)
{
    WzAngularRecomputorEngine::measureText(pText, force);
    buildArcSymbol();
}

void WzArcLenRecomputorEngine::measureInspectionTexts(WzDbMText* pLabel, WzDbMText* pRate, bool force)
{
    WzAngularRecomputorEngine::measureInspectionTexts(pLabel, pRate, force);
    buildArcSymbol();
}

void WzArcLenRecomputorEngine::computeTextBox(bool withSymbol)
{
    if (inspectionLabel || inspectionRate)
    {
        WzAngularRecomputorEngine::computeTextBox(true);
        return;
    }
    if (!textExtents.isValidExtents())
    {
        textBox = textExtents;
        return;
    }
    WzGePoint3d low = textExtents.minPoint(), high = textExtents.maxPoint();
    if (withSymbol && arcSymbol.valid)
    {
        // buildArcSymbol ends this symbol at pi, where the cosine is -1, so the left edge moves
        // out to centre.x - radius.
        if (arcSymbolType == 0)
            low.x = arcSymbol.centre.x + arcSymbol.radius * std::cos(arcSymbol.endAngle);
        else if (arcSymbolType == 1)
            high.y = arcSymbol.centre.y + arcSymbol.radius * std::sin(arcSymbol.startAngle);
    }
    textBox.set(WzGePoint3d(low.x - textGap, low.y - textGap, low.z),
                WzGePoint3d(high.x + textGap, high.y + textGap, high.z));
}

void WzArcLenRecomputorEngine::buildArcSymbol()
{
    if (arcSymbolType == 2) return;
    const double h = textBoxHeight(false), w = textBoxWidth(false);
    const double x = textMiddle.x, y = textMiddle.y;
    const bool inspection = inspectionLabel || inspectionRate;
    if (arcSymbolType == 0)
    {
        // With h = 10, w = 40 and the text at the origin, r is 8 and the centre (-30, -4): the
        // half circle spans x from -38 to -22, 2 clear of the text's edge at -20, and y from -4 to
        // 4, centred in the text height.
        const double r = 0.8 * h;
        arcSymbol.radius = r;
        arcSymbol.centre =
            WzGePoint3d(x - (inspection ? w - h : w) * 0.5 - (inspection ? 0.7 * h : 0.2 * h) - r,
                        y - 0.5 * h + (h - r) * 0.5, 0.0);
        arcSymbol.startAngle = 0.0;
        arcSymbol.endAngle = kArcPi;
    }
    else
    {
        arcSymbol.centre = WzGePoint3d(x, y + h / 80.0, 0.0);
        arcSymbol.radius = 1.0875 * h;
        arcSymbol.startAngle = 0.809784;
        arcSymbol.endAngle = 2.33181;
    }
    arcSymbol.valid = true;
}

void WzArcLenRecomputorEngine::rotateArcSymbol(const WzDbMText* pText)
{
    // For types 0 and 1 the rebuild returns the symbol to its unturned place, so repeated calls
    // don't add up the rotation.
    buildArcSymbol();
    if (!arcSymbol.valid || !pText) return;
    const double angle = pText->rotation();
    const WzGeVector3d v = wzRotated(arcSymbol.centre - WzGePoint3d(textMiddle.x, textMiddle.y, 0.0), angle);
    arcSymbol.centre = WzGePoint3d(textMiddle.x + v.x, textMiddle.y + v.y, 0.0);
    arcSymbol.startAngle += angle;
    arcSymbol.endAngle += angle;
}

void WzArcLenRecomputorEngine::computeExtLineDirections()
{
    xLine1Direction = xLine1Point - centerPoint;
    xLine2Direction = xLine2Point - centerPoint;
    const WzGeVector3d a = arcPoint - centerPoint;
    const auto zero = [](const WzGeVector3d& v) { return !(std::hypot(v.x, v.y) > 1e-10); };
    const auto turned = [&](const WzGeVector3d& from) {
        // The missing ray is the known one turned towards the arc point, the shorter way round, by
        // three times the angle between them: a ray at 0 and an arc point at 20 degrees give 60,
        // an arc point at 340 gives -60.
        const double ccw = wzCcwAngle(from, a), cw = 2.0 * kArcPi - ccw;
        return ccw <= cw ? wzRotated(from, 3.0 * ccw) : wzRotated(from, -3.0 * cw);
    };
    const bool zero1 = zero(xLine1Direction), zero2 = zero(xLine2Direction), zeroA = zero(a);
    if (!zero1 && !zero2)
    {
    }
    else if (zero2 && !zero1 && !zeroA)
        xLine2Direction = turned(xLine1Direction);
    else if (zero1 && !zero2 && !zeroA)
        xLine1Direction = turned(xLine2Direction);
    else
        xLine1Direction = xLine2Direction = WzGeVector3d(0.0, 1.0, 0.0);
    xLine1Direction = wzUnit(xLine1Direction);
    xLine2Direction = wzUnit(xLine2Direction);
}

double WzArcLenRecomputorEngine::measure()
{
    prepareArcGeometry();
    measuredAngle = wzCcwAngle(xLine1Direction, xLine2Direction);
    // The length belongs to the measured arc, not to the dimension arc of arcRadius: a quarter
    // turn at distance 10 gives about 15.71.
    return measuredAngle * xLine1Distance;
}

void WzArcLenRecomputorEngine::setupGeometry()
{
    prepareArcGeometry();
    measuredAngle = wzCcwAngle(xLine1Direction, xLine2Direction);
    arcCenter = centerPoint;
    double s = arcRadius - xLine1Distance;
    WzGeVector3d bisector = xLine1Direction + xLine2Direction;
    // Opposite unit directions cancel out at a sweep of pi; a perpendicular to the chord then
    // serves as bisector.
    if (!(std::hypot(bisector.x, bisector.y) > 1e-10)) bisector = wzPerp2d(xLine1Point - xLine2Point);
    // Coincident points leave no bisector: the rebuild is abandoned.
    if (!(std::hypot(bisector.x, bisector.y) > 1e-300)) throw WzError(eInvalidInput);
    bisector = wzUnit(bisector);
    if (measuredAngle >= kArcPi / 2.0)
    {
        dimLine1Point = arcCenter + xLine1Direction * arcRadius;
        dimLine2Point = arcCenter + xLine2Direction * arcRadius;
        // The sum of the rays points into the smaller angle: rays at 0 and 270 degrees add up to
        // 315, while the middle of the sweep is 135.
        if (measuredAngle > kArcPi) bisector = -bisector;
        defaultTextPoint = arcCenter + bisector * arcRadius;
    }
    else
    {
        WzGePoint3d hits[2];
        if (s < 0.0)
        {
            // Looks along the bisector for the centre of a circle with the measured radius that
            // passes through arcPoint. For centre (0, 0), radius 10 and arcPoint (0, 8) the hits
            // are (0, -2) and (0, 18); the nearer becomes arcCenter and s is 2.
            const int n = arcLineCircle(centerPoint, bisector, arcPoint, xLine1Distance, hits);
            if (n > 0)
            {
                arcCenter = arcNearer(hits, n, centerPoint);
                arcCenter.z = 0.0;
                arcRadius = xLine1Distance;
                s = centerPoint.distanceTo(arcCenter);
            }
        }
        dimLine1Point = xLine1Point + bisector * s;
        dimLine2Point = xLine2Point + bisector * s;
        // Each end cut back to the dimension arc along its extension line.
        for (WzGePoint3d* end : {&dimLine1Point, &dimLine2Point})
        {
            const WzGePoint3d& origin = end == &dimLine1Point ? xLine1Point : xLine2Point;
            // A move by s along the bisector rarely ends on the arc. With radius 10, arcRadius 15
            // and a 60 degree sweep about the y axis, the origin (5, 8.66) moves to (5, 13.66) and
            // is then set to (5, 14.14).
            const int n = arcLineCircle(origin, *end - origin, arcCenter, arcRadius, hits);
            if (n > 0 && !(*end - origin).isZeroLength())
            {
                *end = arcNearer(hits, n, *end);
                end->z = 0.0;
            }
        }
        // The ends have left the original rays, so directions and sweep are taken again about
        // arcCenter; measuredAngle is no longer the angle that measure() multiplied.
        xLine1Direction = dimLine1Point - arcCenter;
        xLine2Direction = dimLine2Point - arcCenter;
        measuredAngle = wzCcwAngle(xLine1Direction, xLine2Direction);
        const WzGeVector3d v = wzRotated(dimLine1Point - arcCenter, measuredAngle * 0.5);
        defaultTextPoint = WzGePoint3d(arcCenter.x + v.x, arcCenter.y + v.y, 0.0);
    }
    dimLineStart = dimLine1Point;
    dimLineEnd = dimLine2Point;
    xLine1Direction = wzUnit(xLine1Direction);
    xLine2Direction = wzUnit(xLine2Direction);
}

WzGeVector3d WzArcLenRecomputorEngine::textSideDirection()
{
    if (measuredAngle >= kArcPi / 2.0) return textRadialDirection;
    // Short arcs use the line of their parallel extension lines, reversed when more than a quarter
    // turn from textRadialDirection. The vector keeps its length and isn't normalised.
    WzGeVector3d d = dimLine1Point - xLine1Point;
    double a = wzCcwAngle(d, textRadialDirection);
    if (a > kArcPi) a = 2.0 * kArcPi - a;
    if (a > kArcPi / 2.0) d = -d;
    return d;
}

double WzArcLenRecomputorEngine::textHalfSpanOnArc()
{
    if (textAngled || textHorizontal) return rotatedTextSpan() / 2.0;
    double h = textBoxWidth(true) * 0.5;
    // computeTextBox doesn't widen an inspection box for the symbol itself, so the reach of a
    // symbol before the text is added here.
    if (arcSymbolType == 0 && (inspectionLabel || inspectionRate)) h += textBoxHeight(false) * 0.9;
    return h;
}

void WzArcLenRecomputorEngine::placeTextOnArc(double extensionBeyond)
{
    computeTextBox(textJustification != 3 && textJustification != 4);
    WzAngularRecomputorEngine::placeTextOnArc(extensionBeyond);
}
