// What every dimension kind's engine shares: text measuring, the text box,
// the fit rule, the "\X" split and the lower text line.

#include "database/dimrecompute/engines/WzRecomputorEngine.h"

#include <algorithm>
#include <cmath>

#include "database/dimrecompute/WzDimTextMeasure.h"
#include "runtime/text/WzString.h"

namespace
{
// measureInto turns every text to this direction first, so the stored extents are those of
// unrotated text and rotation is applied later as a separate step.
const WzGeVector3d kEngineXAxis(1.0, 0.0, 0.0);
} // namespace

WzGeExtents3d wzEmptyExtents()
{
    // The minimum lies above the maximum, so the box counts as invalid; the measuring methods take
    // that as "not measured yet".
    return WzGeExtents3d(WzGePoint3d(1e20, 1e20, 1e20), WzGePoint3d(-1e20, -1e20, -1e20));
}

double wzExtentsWidth(const WzGeExtents3d& box)
{
    // Without the check an empty box would report a width of -2e20 and spoil every sum it enters.
    return box.isValidExtents() ? box.maxPoint().x - box.minPoint().x : 0.0;
}

double wzExtentsHeight(const WzGeExtents3d& box)
{
    return box.isValidExtents() ? box.maxPoint().y - box.minPoint().y : 0.0;
}

WzGeVector3d wzUnit(const WzGeVector3d& v)
{
    const double length = v.length();
    // The negated comparison also catches NaN, so zero, NaN and infinite lengths all return the
    // input instead of dividing by them. Callers can't assume a unit result for such input.
    if (!(length > 1e-300) || !std::isfinite(length)) return v;
    return WzGeVector3d(v.x / length, v.y / length, v.z / length);
}

bool wzIntersectLines2d(WzGePoint3d& result, const WzGePoint3d& a, const WzGePoint3d& b, const WzGeVector3d& da,
                        const WzGeVector3d& db)
{
    // Solves a + t*da = b + s*db for t alone. With a = (0,0), da = (1,0), b = (3,5), db = (0,1)
    // the denominator is -1, t is -3 / -1 = 3 and the result is (3,0).
    const double denominator = da.y * db.x - da.x * db.y;
    // Scaling by both lengths makes the parallel test depend on the angle between the directions
    // and not on how long the vectors are. A zero vector gives 0 > 0 and so counts as parallel.
    const double scale = std::hypot(da.x, da.y) * std::hypot(db.x, db.y);
    // Near-parallel directions have no usable crossing: the caller keeps its point.
    if (!(std::fabs(denominator) > 1e-12 * scale) || !std::isfinite(denominator)) return false;
    // t may be negative or above 1: both lines are treated as infinite.
    const double t = ((b.y - a.y) * db.x - (b.x - a.x) * db.y) / denominator;
    if (!std::isfinite(t)) return false;
    result = WzGePoint3d(a.x + t * da.x, a.y + t * da.y, a.z + t * da.z);
    return true;
}

WzGeVector3d wzRotated(const WzGeVector3d& v, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return WzGeVector3d(v.x * c - v.y * s, v.x * s + v.y * c, v.z);
}

WzRecomputorEngine::WzRecomputorEngine()
    : textExtents(wzEmptyExtents()), textBox(wzEmptyExtents()), labelExtents(wzEmptyExtents()),
      rateExtents(wzEmptyExtents())
{
}

void WzRecomputorEngine::transformToPlane(const WzGeMatrix3d& worldToPlane)
{
    // Elevation is dropped so that all further work is planar. Whoever needs it later must project
    // the original world points again, as buildDimBlock does for its definition points.
    xLine1Point.transformBy(worldToPlane);
    xLine1Point.z = 0.0;
    xLine2Point.transformBy(worldToPlane);
    xLine2Point.z = 0.0;
}

void WzRecomputorEngine::setArrowSizes(double arrow1, double arrow2, double arrowFit, bool flip1, bool flip2)
{
    arrow1Size = arrow1;
    arrow2Size = arrow2;
    arrowFitSize = arrowFit;
    flipArrow1 = flip1;
    flipArrow2 = flip2;
}

void WzRecomputorEngine::measureInto(WzDbMText* pText, WzGeExtents3d& target)
{
    // Without a text the target becomes a box of zero size, so a missing label or rate adds
    // nothing to the widths and heights.
    if (!pText)
    {
        target.set(textMiddle, textMiddle);
        return;
    }
    // The text is turned only for the measurement and must get its direction back, because the
    // caller may already have set the final one.
    const WzGeVector3d remembered = pText->direction();
    pText->setDirection(kEngineXAxis);
    WzGeExtents3d measured;
    if (wzdimtext::measureMText(pText, database, measured))
        target = measured;
    else
        target.set(pText->location(), pText->location());
    pText->setDirection(remembered);
}

void WzRecomputorEngine::measureText(WzDbMText* pText, bool force)
{
    // Extents are cached. After the text has moved or changed, a caller must pass force, or it
    // keeps working with the box of the old location.
    if (!force && textExtents.isValidExtents()) return;
    measureInto(pText, textExtents);
}

void WzRecomputorEngine::measureInspectionTexts(WzDbMText* pLabel, WzDbMText* pRate, bool force)
{
    // The label's box alone decides for both, which works because the two are measured together
    // here.
    if (!force && labelExtents.isValidExtents()) return;
    measureInto(pLabel, labelExtents);
    measureInto(pRate, rateExtents);
}

void WzRecomputorEngine::computeTextBox(bool)
{
    // Plain text: the measured box grows by the gap on each side. An unmeasured box is copied as
    // it is, so it stays recognisably invalid.
    if (!inspectionLabel && !inspectionRate && !inspectionShaped)
    {
        if (!textExtents.isValidExtents())
        {
            textBox = textExtents;
            return;
        }
        textBox.set(WzGePoint3d(textExtents.minPoint().x - textGap, textExtents.minPoint().y - textGap,
                                textExtents.minPoint().z),
                    WzGePoint3d(textExtents.maxPoint().x + textGap, textExtents.maxPoint().y + textGap,
                                textExtents.maxPoint().z));
        return;
    }
    // Inspection texts share one box centred on textMiddle. A shaped frame gains half the text
    // height at each end: summed width 10, height 4 and gap 0.5 give half sizes 7.5 and 2.5,
    // matching the width of 15 from textBoxWidth(true).
    double halfWidth = inspectionTextsWidth() / 2.0 + textGap;
    const double h = inspectionTextsHeight() / 2.0;
    const double halfHeight = h + textGap;
    if (inspectionShaped) halfWidth += h;
    textBox.set(WzGePoint3d(textMiddle.x - halfWidth, textMiddle.y - halfHeight, textMiddle.z),
                WzGePoint3d(textMiddle.x + halfWidth, textMiddle.y + halfHeight, textMiddle.z));
}

double WzRecomputorEngine::rotatedTextSpan()
{
    // Turns the box corners about textMiddle so that the dimension line would lie along x, then
    // takes their x range, which is the room the text needs along the line. For a vertical line
    // and an unrotated box 10 wide and 2 high the result is 2.
    const WzGeVector3d along = dimLine1Point - dimLine2Point;
    // Coincident line ends have no direction to measure an angle from, so only textRotation counts
    // then.
    double angle = along.isZeroLength() ? 0.0 : along.angleTo(kEngineXAxis, WzGeVector3d(0.0, 0.0, 1.0));
    angle += textRotation;
    if (!textBox.isValidExtents()) return 0.0;
    const double c = std::cos(angle), s = std::sin(angle);
    double lo = 1e300, hi = -1e300;
    const double xs[2] = {textBox.minPoint().x, textBox.maxPoint().x};
    const double ys[2] = {textBox.minPoint().y, textBox.maxPoint().y};
    for (double x : xs)
        for (double y : ys)
        {
            const double dx = x - textMiddle.x, dy = y - textMiddle.y;
            const double rx = textMiddle.x + dx * c - dy * s;
            lo = std::min(lo, rx);
            hi = std::max(hi, rx);
        }
    return hi - lo;
}

double WzRecomputorEngine::inspectionTextsWidth() const
{
    double width = 0.0;
    for (const WzGeExtents3d* box : {&textExtents, &labelExtents, &rateExtents})
        if (box->isValidExtents()) width += wzExtentsWidth(*box);
    // Label and rate each bring a gap on both sides. Widths 6, 2 and 3 with a gap of 0.5 give 11 +
    // 1 + 1 = 13.
    if (inspectionLabel) width += 2.0 * textGap;
    if (inspectionRate) width += 2.0 * textGap;
    return width;
}

double WzRecomputorEngine::inspectionTextsHeight() const
{
    // The difference is taken raw: an unmeasured box yields -2e20 and so loses against any
    // measured one in the maximum below.
    const auto height = [](const WzGeExtents3d& box) { return box.maxPoint().y - box.minPoint().y; };
    return std::max({height(textExtents), height(labelExtents), height(rateExtents)});
}

double WzRecomputorEngine::textBoxHeight(bool withGaps)
{
    const double gaps = withGaps ? 2.0 * textGap : 0.0;
    // The combined sizes are not computed here. The recomputor has to fill them once twoLineText
    // is set; with a separate lower text the height it stores is that of the upper line alone.
    if (twoLineText) return combinedTextHeight + gaps;
    if (inspectionLabel || inspectionRate || inspectionShaped) return inspectionTextsHeight() + gaps;
    if (!textExtents.isValidExtents()) return 0.0;
    return wzExtentsHeight(textExtents) + gaps;
}

double WzRecomputorEngine::textBoxWidth(bool withGaps)
{
    const double gaps = withGaps ? 2.0 * textGap : 0.0;
    if (twoLineText) return combinedTextWidth + gaps;
    if (!inspectionLabel && !inspectionRate && !inspectionShaped)
    {
        if (!textExtents.isValidExtents()) return 0.0;
        // textBox already contains the gaps, so they are added only when falling back to the bare
        // extents.
        if (withGaps) return textBox.isValidExtents() ? wzExtentsWidth(textBox) : wzExtentsWidth(textExtents) + gaps;
        return wzExtentsWidth(textExtents);
    }
    // The whole text height is added: half of it for each shaped end, as in computeTextBox.
    if (inspectionShaped) return inspectionTextsWidth() + inspectionTextsHeight() + gaps;
    return inspectionTextsWidth() + gaps;
}

void WzRecomputorEngine::placeMovedText(int textMove, double arrowFit, double extensionBeyond)
{
    // The base class only picks the handler; a kind changes the result by overriding the three
    // moves or this method. Any other value leaves the text where it is.
    switch (textMove)
    {
    case 0: moveTextWithDimLine(arrowFit); break;
    case 1: moveTextWithLeader(extensionBeyond); break;
    case 2: moveTextFreely(extensionBeyond); break;
    default: break;
    }
}

void WzRecomputorEngine::moveTextWithDimLine(double) {}
void WzRecomputorEngine::moveTextWithLeader(double) {}
void WzRecomputorEngine::moveTextFreely(double) {}

void WzRecomputorEngine::setTextParams(int justification, int verticalPlacement, double gap)
{
    textJustification = justification;
    textVerticalPlacement = verticalPlacement;
    // The sign of the gap carries the frame flag: -0.5 means a gap of 0.5 and a framed text. Each
    // call resets textFramed, so setInspectionParams has to come after this one to keep its frame.
    textGap = std::fabs(gap);
    textFramed = gap < 0.0;
}

void WzRecomputorEngine::setInspectionParams(bool label, bool rate, bool shaped)
{
    inspectionLabel = label;
    inspectionRate = rate;
    inspectionShaped = shaped;
    if (shaped) textFramed = true;
}

void WzRecomputorEngine::applyFitRule(int fitRule)
{
    // Both stay inside when they fit together, whatever the rule; the rule only decides who leaves
    // when they don't. Unknown rules also keep both inside.
    arrowsInside = true;
    textInside = true;
    if (!textAndArrowsFit)
    {
        switch (fitRule)
        {
        case 0: arrowsInside = textInside = false; break;
        // Arrowheads leave first, and the text stays if it fits by itself. Case 2 is the reverse.
        case 1:
            arrowsInside = false;
            textInside = textFits;
            break;
        case 2:
            arrowsInside = arrowsFit;
            textInside = false;
            break;
        case 3:
            // Each fits alone but not both, so the wider of the two keeps the inside. Otherwise
            // whichever fits stays, and if neither does both go outside.
            if (arrowsFit && textFits)
            {
                arrowsInside = !textWiderThanArrows;
                textInside = textWiderThanArrows;
            }
            else
            {
                arrowsInside = arrowsFit;
                textInside = textFits && !arrowsFit;
            }
            break;
        default: break;
        }
    }
    // Text outside leaves nothing to cut, so the dimension line is drawn in one piece.
    if (!textInside) dimLineMode = 1;
}

double WzRecomputorEngine::chordAngle(double chord, double radius)
{
    if (!(std::fabs(radius) > 1e-10)) return 3.14159265358979323846;
    // Law of cosines: radius 5 and chord 5 give 1 - 25/50 = 0.5, an angle of 60 degrees. A chord
    // longer than the diameter falls below -1 and is clamped to just under pi, so acos never
    // returns NaN.
    const double c = 1.0 - chord * chord / (2.0 * radius * radius);
    if (c > 1.0) return std::acos(0.9999999999);
    if (c < -1.0) return std::acos(-0.9999999999);
    return std::acos(c);
}

namespace
{
std::u16string removeAllX(std::u16string text)
{
    // The search restarts from the beginning because an erase can join a backslash and an X into a
    // new marker. Each pass shortens the text, so the loop ends.
    for (std::size_t at = text.find(u"\\X"); at != std::u16string::npos; at = text.find(u"\\X")) text.erase(at, 2);
    return text;
}

bool isWhite(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
} // namespace

WzSmartPtr<WzDbMText> WzRecomputorEngine::splitTextAtLineBreak(WzDbMText* pText, int textMove, bool userPositioned,
                                                               double rotation)
{
    WzSmartPtr<WzDbMText> lower;
    if (!pText) return lower;
    const WzString raw = pText->contents();
    std::u16string contents(raw.chars(), std::size_t(raw.getLength()));
    // Only the last marker splits the text; earlier ones are simply removed on both paths below.
    const std::size_t at = contents.rfind(u"\\X");
    if (at == std::u16string::npos) return lower;
    const bool semicolon = at + 2 < contents.size() && contents[at + 2] == u';';
    // One text remains here and the marker becomes a paragraph break. A semicolon right after the
    // marker is moved in front of the break.
    if (userPositioned || std::fabs(rotation) > 1e-10)
    {
        if (semicolon)
            contents.replace(at, 3, u";\\P");
        else
            contents[at + 1] = u'P';
        contents = removeAllX(contents);
        pText->setContents(WzString(contents.data(), int(contents.size())));
        // Set although no lower text exists: the recomputor then stores the size of the whole text
        // as the combined size.
        if (userPositioned && textMove == 0) twoLineText = true;
        return lower;
    }
    std::u16string upper = contents.substr(0, at);
    if (semicolon) upper += u";";
    // Skips the marker, its semicolon and leading white space: "A\X B" becomes "A" and "B".
    std::size_t from = at + 2 + (semicolon ? 1 : 0);
    while (from < contents.size() && isWhite(contents[from])) ++from;
    const std::u16string rest = contents.substr(from);
    upper = removeAllX(upper);
    pText->setContents(WzString(upper.data(), int(upper.size())));
    // With nothing after the marker no lower text is made, yet the upper text has already lost its
    // marker.
    if (!rest.empty())
    {
        lower = WzDbMText::createObject();
        lower->copyContentsFrom(pText);
        lower->setContents(WzString(rest.data(), int(rest.size())));
        twoLineText = true;
        hasLowerText = true;
    }
    return lower;
}

void WzRecomputorEngine::placeLowerText(WzDbMText* pLowerText, std::vector<WzGePoint3d>& frameCorners)
{
    if (!pLowerText) return;
    // Points from the upper line to the lower one: text direction (1,0) gives (0,-1).
    const WzGeVector3d d = -wzUnit(wzPerp2d(textDirection));
    const double hUpper = textBoxHeight(false) / 2.0;
    pLowerText->setDirection(kEngineXAxis);
    WzGeExtents3d lowerBox = wzEmptyExtents();
    measureInto(pLowerText, lowerBox);
    const double hLower = wzExtentsHeight(lowerBox) / 2.0, wLower = wzExtentsWidth(lowerBox);
    // The distance between the two centres is both half heights plus two gaps. Half heights of 1
    // and a gap of 0.5 give 3.
    WzGePoint3d location = textMiddle + d * (hLower + hUpper + 2.0 * textGap);
    // Beside a leader the lines are aligned at their starts, not their centres. Widths 10 and 4
    // shift the lower text by -3, so both start at -5.
    if (hasMoveLeader && combinedTextWidth > wLower) location += textDirection * ((wLower - combinedTextWidth) / 2.0);
    pLowerText->setLocation(location);
    pLowerText->setDirection(textDirection);
    if (textFramed)
    {
        frameCorners.resize(4);
        const double w = textBoxWidth(true);
        // The corners run from below the lower line's start, up, across and down again. The height
        // covers both lines and four gaps, reaching one gap above the upper text.
        frameCorners[0] = location + d * (hLower + textGap) - textDirection * (w / 2.0);
        frameCorners[1] = frameCorners[0] - d * (2.0 * (hLower + hUpper + 2.0 * textGap));
        frameCorners[2] = frameCorners[1] + textDirection * w;
        frameCorners[3] = frameCorners[0] + textDirection * w;
    }
}
