// Alignment and measuring of single-line text: the position derived from the
// alignment point, the string's extents and the justification; aligned and
// fit texts derive rotation and height or width from both points.

#include <cmath>

#include "database/curves/WzDbCurveFiling.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "database/text/WzDbText.h"
#include "database/text/WzDbTextImpl.h"
#include "database/text/WzDbTextMeasure.h"
#include "database/text/WzDbTextScale.h"
#include "gi/WzGiTextStyle.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"

namespace
{
constexpr double kAlignPi = 3.14159265358979323846;
constexpr double kAlignTol = 1e-10;

// Fallback used until a measurer is installed. All extents are zero, so widths stay below
// kAlignTol: aligned text keeps its height, fit text gets width factor 1, and centred or right
// text gets no horizontal shift.
class NoMeasurer : public WzDbTextMeasurer
{
public:
    void extents(WzDbDatabase*, const WzGiTextStyle&, const WzString&, WzGePoint3d& minPoint, WzGePoint3d& maxPoint,
                 WzGePoint3d* pEnd) const override
    {
        minPoint = maxPoint = WzGePoint3d::kOrigin;
        if (pEnd) *pEnd = WzGePoint3d::kOrigin;
    }
    double descentRatio(const WzGiTextStyle&, bool) const override { return 0.0; }
};

const NoMeasurer s_noMeasurer;
// Null means none installed. The pointer is borrowed and not deleted here, so an installed
// measurer must outlive its use.
const WzDbTextMeasurer* s_pMeasurer = nullptr;
}  // namespace

// Measures one copy of the character range twice: the cell results come from cellExtents, the ink
// results from extents.
void WzDbTextMeasurer::cellAndInkExtents(WzDbDatabase* pDb, const WzGiTextStyle& style, const char16_t* pText,
                                         std::int32_t length, WzGePoint3d& cellMin, WzGePoint3d& cellMax,
                                         WzGePoint3d& cellEnd, WzGePoint3d& inkMin, WzGePoint3d& inkMax,
                                         WzGePoint3d& inkEnd) const
{
    const WzString text(pText, length);
    cellExtents(pDb, style, text, cellMin, cellMax, &cellEnd);
    extents(pDb, style, text, inkMin, inkMax, &inkEnd);
}

namespace
{

bool endsInSpace(const WzString& s)
{
    const int n = s.getLength();
    return n > 0 && s.chars()[n - 1] == u' ';
}

// The advance of right, aligned and fit texts: a shape font counts the glyph
// box unless the string ends in a space.
double advanceOf(const WzGiTextStyle& style, const WzString& s, const WzGePoint3d& maxPoint, const WzGePoint3d& end)
{
    // A trailing space draws nothing, so the box edge would drop its width; the end point keeps
    // it.
    if (style.isShxFont() && (s.getLength() <= 0 || !endsInSpace(s))) return maxPoint.x;
    return end.x;
}

// The angle from the x axis to (x, y), in [0, 2 pi).
double angleOf(double x, double y)
{
    double a = std::atan2(y, x);
    if (a < 0.0) a += 2.0 * kAlignPi;
    return a;
}

// Adds half a turn for backward text, whose characters run against the baseline direction. For
// input in [0, 2 pi) the result lies in (0, 2 pi]: 3 pi/2 becomes 5 pi/2 and then pi/2.
double backwardTurn(double angle, bool backward)
{
    if (!backward) return angle;
    angle += kAlignPi;
    if (angle > 2.0 * kAlignPi) angle -= 2.0 * kAlignPi;
    return angle;
}

WzGeVector3d rotated(const WzGeVector3d& v, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return WzGeVector3d(v.x * c - v.y * s, v.x * s + v.y * c, v.z);
}
} // namespace

const WzDbTextMeasurer& textMeasurer()
{
    return s_pMeasurer ? *s_pMeasurer : s_noMeasurer;
}

// Returns the measurer that was installed before, null for none, so a caller can put it back
// later. Passing null restores the fallback.
const WzDbTextMeasurer* setTextMeasurer(const WzDbTextMeasurer* pMeasurer)
{
    const WzDbTextMeasurer* pPrevious = s_pMeasurer;
    s_pMeasurer = pMeasurer;
    return pPrevious;
}

// Works in the OCS: takes the alignment point A there, finds the offset V from A to the position
// for the chosen modes, flips and rotates V, and stores A + V. Left/baseline and the two-point
// modes return early through the public setters, which take world points.
void WzDbText::adjustAlignment(WzDbDatabase* pDb)
{
    WzDbTextImpl* p = static_cast<WzDbTextImpl*>(WzDbObject::requireReadOpen(this));
    const int v = p->m_verticalMode;
    const int h = horizontalMode();
    // Modes above these limits leave the text untouched, and this comes before the database check,
    // so they do not throw.
    if (v > 3 || h > 5) return;
    if (!pDb) pDb = p->m_pDatabase;
    if (!pDb) throw WzError(eNoDatabase);
    const WzString s = p->displayString(this);
    const WzGeVector3d normal = p->m_normal;
    const WzGePoint3d A = wzcurves::worldToEcs(normal, alignmentPoint());
    WzGiTextStyle style;
    fillGiTextStyleFromId(p->resolvedStyleId(), style);
    // Slant is left out, unlike in measureText, so the oblique angle has no influence on the
    // derived position.
    style.setObliquingAngle(0.0);
    style.setTextSize(height());
    style.setXScale(p->m_widthFactor);
    // A flip set on either the text or its style counts; two together do not cancel.
    const bool upsideDown = (p->m_generationFlags & WzDbTextImpl::kUpsideDown) || style.isUpsideDown();
    const bool backward = (p->m_generationFlags & WzDbTextImpl::kBackward) || style.isBackward();
    style.setUpsideDown(upsideDown);
    style.setBackward(backward);
    // Aligned by the face it is drawn in (see measureText).
    if (!s.isEmpty()) WzDbTextImpl::switchToCharsetOfText(style, s, pDb);
    const WzDbTextMeasurer& measurer = textMeasurer();
    WzGePoint3d lo, hi, end;
    WzGeVector3d V(0.0, 0.0, 0.0);
    const WzGePoint3d ocsOrigin(0.0, 0.0, p->m_elevation);
    const auto resetAlignmentPoint = [&] { setAlignmentPoint(wzcurves::ecsToWorld(normal, ocsOrigin)); };

    if (style.isVertical())
    {
        if (h == 0)
        {
            // Vertical text without horizontal justification needs no measuring: the position
            // either stands alone or is the alignment point itself.
            if (v == 0)
                resetAlignmentPoint();
            else
                setPosition(alignmentPoint());
            return;
        }
        if (h == 3)
        {
            const WzGePoint3d P = wzcurves::worldToEcs(normal, position());
            // Coincident points give no direction. The text is turned upright, A becomes its
            // position, and the alignment point moves by the measured extent: with lo.y = -10 and
            // hi.y = 0 it ends 10 below A.
            if (P.distanceTo(A) <= kAlignTol)
            {
                setRotation(0.0);
                measurer.extents(pDb, style, s, lo, hi, nullptr);
                const WzGeVector3d offset(0.0, -(lo.y + hi.y), 0.0);
                setAlignmentPoint(wzcurves::ecsToWorld(normal, A - offset));
                setPosition(wzcurves::ecsToWorld(normal, A));
                return;
            }
            // Measured at size 1, the extent is the length per unit of height. With points 10
            // apart and an extent of 4, the height becomes 2.5.
            style.setTextSize(1.0);
            measurer.extents(pDb, style, s, lo, hi, nullptr);
            const WzGeVector3d D = P - A;
            // From the y axis to D.
            setRotation(backwardTurn(angleOf(D.y, -D.x), backward));
            setWidthFactor(1.0);
            // A string with no measurable extent keeps its height, which avoids a division by
            // zero.
            if (std::fabs(hi.y - lo.y) > kAlignTol) setHeight(std::hypot(D.x, D.y) / (hi.y - lo.y));
            setPosition(wzcurves::ecsToWorld(normal, P));
            return;
        }
        measurer.extents(pDb, style, s, lo, hi, nullptr);
        if (h == 1 || h == 4) V.y = -(lo.y + hi.y) / 2.0;
        if (h == 2) V.y = -(lo.y + hi.y);
    }
    else
    {
        if (h == 0 && v == 0)
        {
            resetAlignmentPoint();
            return;
        }
        // Only the height matters here: for height 2.5, mode 2 lowers the text by 1.25 and the
        // remaining mode by 2.5.
        if (h == 0 && v != 1)
            V.y = v == 2 ? -height() / 2.0 : -height();
        else if (h == 3 || h == 5)
        {
            // Two-point modes.
            if (h == 3) style.setTextSize(1.0);
            // The old width factor must not enter the measurement, since the new one is derived
            // from it. Fit measures at the current height: distance 12 over advance 8 gives factor
            // 1.5. Aligned measures at size 1: distance 12 over advance 4 gives height 3.
            style.setXScale(1.0);
            const WzGePoint3d P = wzcurves::worldToEcs(normal, position());
            // Without a direction between the points, rotation and width factor go to their
            // neutral values; the height stays.
            if (P.distanceTo(A) <= kAlignTol)
            {
                setRotation(0.0);
                setWidthFactor(1.0);
                return;
            }
            const WzGeVector3d D = A - P;
            measurer.extents(pDb, style, s, lo, hi, &end);
            const double w = advanceOf(style, s, hi, end);
            setRotation(backwardTurn(angleOf(D.x, D.y), backward));
            const double length = std::hypot(D.x, D.y);
            if (h == 3)
            {
                setWidthFactor(1.0);
                if (std::fabs(w) > kAlignTol) setHeight(length / w);
            }
            else
                setWidthFactor(std::fabs(w) > kAlignTol ? length / w : 1.0);
            return;
        }
        else
        {
            // Mode 4 centres on the measured box in both directions, whatever the vertical mode:
            // lo.y = -1 and hi.y = 3 give V.y = -1.
            const int across = h == 4 ? 1 : h;
            const int vertical = h == 4 ? 2 : v;
            // Left text needs no extents, so lo, hi and end are not used below in that case.
            if (across != 0) measurer.extents(pDb, style, s, lo, hi, &end);
            if (across == 1)
            {
                // For shape fonts a positive left gap is added on the right too, so a box from 0.5
                // to 9.5 gives 10 and its middle lands on A. For other fonts a left overhang
                // shortens the advance: end 10 with lo.x = -1 gives 9.
                double w = 0.0;
                if (style.isShxFont() && s.getLength() > 0)
                    w = endsInSpace(s) ? end.x : hi.x + (lo.x > 0.0 ? lo.x : 0.0);
                else
                    w = end.x + (lo.x < 0.0 ? lo.x : 0.0);
                V.x = -w / 2.0;
            }
            else if (across == 2)
                V.x = -advanceOf(style, s, hi, end);
            if (vertical == 1)
            {
                const double size = style.textSize();
                V.y = measurer.descentRatio(style, false) * size;
                // With a big font its descent replaces that of the main font.
                if (!style.bigFontFileName().isEmpty()) V.y = measurer.descentRatio(style, true) * size;
            }
            else if (vertical == 2)
                V.y = h == 4 ? -(lo.y + hi.y) / 2.0 : V.y - height() / 2.0;
            else if (vertical == 3)
                V.y -= height();
        }
    }
    // V was computed for unflipped text. A backward string runs the other way from its position,
    // so a right-justified offset of -10 becomes +10. This must precede the rotation, as the flips
    // are along the text's own axes.
    if (backward) V.x = -V.x;
    if (upsideDown) V.y = -V.y;
    V = rotated(V, rotation());
    // The position is written past the public setter, so write access has to be requested here. A
    // + V is already in OCS coordinates and goes to the data of the current scale when there is
    // any.
    requireWriteOpen(true, true);
    const WzDbTextObjectContextDataPtr pData = wztext::scaleData(this, p);
    p->setPositionForContext(this, A + V, pData.get(), false);
}

// Returns a corner in minPoint with signed sizes; maxPoint stays as measured. For upside-down text
// with y from -1 to 3, minPoint.y becomes 1 and height -4, so the far edge is at -3. Callers must
// add the sizes to minPoint rather than use maxPoint.
void WzDbTextImpl::measureText(const WzDbText* pText, double sizeFactor, WzGePoint3d& minPoint, WzGePoint3d& maxPoint,
                               double& height, double& width, double& descent)
{
    WzGiTextStyle style;
    fillGiTextStyleFromId(resolvedStyleId(), style);
    style.setObliquingAngle(m_oblique);
    style.setTextSize(sizeFactor * m_height);
    style.setXScale(m_widthFactor);
    const bool upsideDown = (m_generationFlags & kUpsideDown) || style.isUpsideDown();
    const bool backward = (m_generationFlags & kBackward) || style.isBackward();
    style.setUpsideDown(upsideDown);
    style.setBackward(backward);
    // Measured in the face it is drawn in: the character set its characters
    // switch to can change the glyphs (Arabic joining forms) and the width.
    const WzString shown = displayString(pText);
    if (!shown.isEmpty()) switchToCharsetOfText(style, shown, m_pDatabase);
    const WzDbTextMeasurer& measurer = textMeasurer();
    measurer.extents(m_pDatabase, style, shown, minPoint, maxPoint, nullptr);
    height = maxPoint.y - minPoint.y;
    width = maxPoint.x - minPoint.x;
    if (upsideDown)
    {
        height = -height;
        minPoint.y = -minPoint.y;
    }
    if (backward)
    {
        width = -width;
        minPoint.x = -minPoint.x;
    }
    descent = measurer.descentRatio(style, false) * style.textSize();
}

// Builds an unrotated box around the position in the OCS, turns it about that position, then maps
// it to world. For flipped text the sizes are negative, so the corners are named in the text's own
// directions.
void WzDbText::getBoundingPoints(WzArray<WzGePoint3d>& points) const
{
    WzDbTextImpl* p = static_cast<WzDbTextImpl*>(WzDbObject::requireReadOpen(this));
    double f = 1.0, current = 0.0, reference = 1.0;
    WzGePoint2d Q = p->m_position;
    double angle = p->m_rotation;
    if (const WzDbTextObjectContextDataPtr pData = wztext::nonDefaultScaleData(this, p))
    {
        if (WzDbTextImpl::isAnnotative(p))
        {
            Q = pData->position();
            angle = pData->rotation();
            // measureText starts from the stored height, so the factor brings it to the current
            // scale: reference 1 and current 2 give 0.5. If no ratios are found it stays 1.
            if (wztext::scaleRatios(this, p, current, reference)) f = reference / current;
        }
    }
    WzGePoint3d lo, hi;
    double H = 0.0, W = 0.0, descent = 0.0;
    p->measureText(this, f, lo, hi, H, W, descent);
    const double X = lo.x + Q.x, Y = lo.y + Q.y, z = p->m_elevation;
    WzGePoint3d corners[4] = {WzGePoint3d(X, Y + H, z), WzGePoint3d(X + W, Y + H, z), WzGePoint3d(X, Y, z),
                              WzGePoint3d(X + W, Y, z)};
    WzGeMatrix3d m;
    if (std::fabs(p->m_rotation) > kAlignTol)
    {
        // Magnitudes this large are treated as no rotation.
        if (std::fabs(angle) > 1e10) angle = 0.0;
        m = WzGeMatrix3d::rotation(angle, WzGeVector3d(0.0, 0.0, 1.0), WzGePoint3d(Q.x, Q.y, z));
    }
    // The plane mapping is multiplied on the left so that it acts after the rotation, which is
    // about the OCS z axis.
    if (wzcurves::isNonDefaultNormal(p->m_normal)) m = WzGeMatrix3d::planeToWorld(p->m_normal) * m;
    // Earlier contents are dropped, so the result holds exactly the four corners.
    points.setLogicalLength(0);
    for (WzGePoint3d& c : corners) points.append(c.transformBy(m));
}
