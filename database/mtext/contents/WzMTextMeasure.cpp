// Measuring fragments of multiline text.

#include "database/mtext/contents/WzMTextMeasure.h"

#include <algorithm>
#include <cmath>

#include "database/text/WzDbTextImpl.h"
#include "database/text/WzDbTextMeasure.h"
#include "geometry/base/WzGePoint3d.h"
#include "gi/WzGiTextStyle.h"
#include "runtime/text/WzCharMapper.h"
#include "runtime/text/WzString.h"

namespace
{
// Only U+0020 counts. U+00A0 and U+3000 are not blanks here, so measureFragment treats them in
// cases of their own and they never add to trailingBlankWidth.
bool isBlankChar(char16_t c) { return c == u' '; }

// NaN counts as 0 as well as the infinities, so the sums and the min and max steps built on a
// measure start from finite numbers.
double finiteOr0(double v) { return std::isfinite(v) ? v : 0.0; }

// A measured box in the plane of the text, a corner that is not finite read
// as 0 as every measure of a fragment takes it.
void takeBox(const WzGePoint3d& lo, const WzGePoint3d& hi, double& minX, double& minY, double& maxX, double& maxY)
{
    minX = finiteOr0(lo.x);
    minY = finiteOr0(lo.y);
    maxX = finiteOr0(hi.x);
    maxY = finiteOr0(hi.y);
}

// Whether drawing switches a TrueType face to the character set the text
// needs.
bool needsCharacterSet(const std::u16string& text)
{
    return std::any_of(text.begin(), text.end(), [](char16_t c) { return WzCharMapper::charsetOfCharacter(c) != 0; });
}

// Tangent of the style's obliquing angle, 0 below 1e-10 radians of slant.
double obliqueTangent(const WzGiTextStyle& style)
{
    double a = style.obliquingAngle();
    // The tangent repeats every half turn, so this fold leaves its value alone. It matters to the
    // threshold below: an angle just short of a full turn becomes a tiny negative one and counts
    // as upright.
    if (a > 3.14159265358979323846) a -= 2.0 * 3.14159265358979323846;
    return std::fabs(a) > 1e-10 ? std::tan(a) : 0.0;
}

// Vertical text: the glyphs run down from the fragment's start. The advance
// is the length down the column (trailing blanks included), the ink the box's
// length (a shape font's from the start to its bottom), the cross size the
// box's width. Decorations are not measured: vertical text draws none.
void measureVertical(wzmtext::TextProps& f, WzDbDatabase* pDb)
{
    // The flags are cleared on a copy, so the fragment's own style keeps its decorations.
    WzGiTextStyle style = f.style;
    style.setUnderlined(false);
    style.setOverlined(false);
    double minX, minY, maxX, maxY, endX, endY;
    wzmtext::measureVerticalString(pDb, style, f.text, minX, minY, maxX, maxY, endX, endY);
    (void)endX;
    f.boxMinX = minX;
    f.boxMaxX = maxX;
    f.boxMinY = minY;
    f.boxMaxY = maxY;
    // The pen moves towards negative y, so -endY is the distance it went down. Blanks at the end
    // move the pen but leave no ink: a box from -8 to 0 with the pen at -10 gives an advance of
    // 10.
    f.advance = f.endX = std::max({maxY - minY, -endY, 0.0});
    f.inkWidth = style.isShxFont() ? std::max(0.0, -minY) : maxY - minY;
    f.crossSize = f.height = maxX - minX;
    f.verticalLeft = minX;
    std::size_t inked = f.text.size();
    while (inked > 0 && isBlankChar(f.text[inked - 1])) --inked;
    // Text of blanks alone has no inked part to measure again, so the whole advance is trailing.
    if (inked == 0)
        f.trailingBlankWidth = f.advance;
    else if (inked < f.text.size())
    {
        double a, b, c, d, ex, ey;
        // The second measure leaves out the trailing blanks, and its length is found as the
        // advance was, from box and pen. With an advance of 10 and 8 for the inked part, 2 is left
        // for the blanks.
        wzmtext::measureVerticalString(pDb, style, f.text.substr(0, inked), a, b, c, d, ex, ey);
        f.trailingBlankWidth = std::max(0.0, f.advance - std::max({d - b, -ey, 0.0}));
    }
}

// A vertical fraction: its upper half above its lower half down the column.
void measureVerticalStack(wzmtext::TextProps& f, WzDbDatabase* pDb)
{
    // The halves are copies of the stack, so they share its style. Both flags must be cleared:
    // with isStacked set measureFragment would come back here without end, and with measured set,
    // as it already is in f, it would return at once and leave the copied measures.
    wzmtext::TextProps upper = f, lower = f;
    upper.isStacked = lower.isStacked = false;
    upper.measured = lower.measured = false;
    upper.text = f.stack.upper;
    lower.text = f.stack.lower;
    wzmtext::measureFragment(upper, pDb);
    wzmtext::measureFragment(lower, pDb);
    wzmtext::StackProps& s = f.stack;
    // For vertical text the names change axis: the widths hold lengths down the column and the
    // heights hold sizes across it.
    s.upperWidth = upper.advance;
    s.lowerWidth = lower.advance;
    s.upperLeft = upper.verticalLeft;
    s.lowerLeft = lower.verticalLeft;
    s.upperHeight = upper.crossSize;
    s.lowerHeight = lower.crossSize;
    s.alignShift = 0.0;
    s.height = std::max(s.upperHeight, s.lowerHeight);
    f.advance = f.endX = f.inkWidth = upper.advance + lower.advance;
    f.crossSize = f.height = s.height;
    f.verticalLeft = std::min(upper.text.empty() ? 0.0 : upper.verticalLeft,
                              lower.text.empty() ? 0.0 : lower.verticalLeft);
    f.boxMinX = f.verticalLeft;
    f.boxMaxX = f.verticalLeft + s.height;
    // The box hangs from the fragment's start, so it lies wholly at or below 0.
    f.boxMinY = -f.advance;
    f.boxMaxY = 0.0;
    f.trailingBlankWidth = 0.0;
}

// Measures both halves as plain fragments and combines them. A '#' stack sets them side by side,
// so the widths add up; in the other types the wider half decides. Relies on measureFragment
// having cleared the oblique and line spans, which are not set here.
void measureStack(wzmtext::TextProps& f, WzDbDatabase* pDb)
{
    if (f.style.isVertical())
    {
        measureVerticalStack(f, pDb);
        return;
    }
    wzmtext::TextProps upper = f, lower = f;
    upper.isStacked = lower.isStacked = false;
    upper.measured = lower.measured = false;
    upper.text = f.stack.upper;
    lower.text = f.stack.lower;
    wzmtext::measureFragment(upper, pDb);
    wzmtext::measureFragment(lower, pDb);
    // Halves that begin with a blank get no left extent.
    if (!upper.text.empty() && isBlankChar(upper.text[0])) upper.boxMinX = 0.0;
    if (!lower.text.empty() && isBlankChar(lower.text[0])) lower.boxMinX = 0.0;
    const double h = f.style.textSize();
    const double t = obliqueTangent(f.style);
    wzmtext::StackProps& s = f.stack;
    s.upperWidth = upper.boxMaxX - upper.boxMinX;
    s.lowerWidth = lower.boxMaxX - lower.boxMinX;
    s.upperLeft = upper.boxMinX;
    s.lowerLeft = lower.boxMinX;
    s.upperHeight = upper.text.empty() ? 0.0 : upper.height;
    s.lowerHeight = lower.text.empty() ? 0.0 : lower.height;
    s.height = s.upperHeight + s.lowerHeight;
    s.alignShift = 0.0;
    if (s.type == u'#')
    {
        f.inkWidth = upper.advance + s.lowerWidth;
        // The upper half's ink width, a third of the text height and the lower half's advance from
        // its left edge. With h = 3, an upper box from 0 to 2 and a lower advance of 2 starting at
        // 0, this gives 5; a tangent of 0.2 then adds 0.35 + 0.6.
        f.advance = upper.boxMaxX - upper.boxMinX + lower.advance + h / 3.0 - lower.boxMinX;
        if (t < 0.0)
            f.advance += 1.4 / 3.0 * h;
        else if (t > 0.0)
            f.advance += 1.4 / 12.0 * h + t * h;
    }
    else
    {
        double overhang = 0.0, aligned = 0.0;
        if (s.alignChar != 0)
        {
            const std::size_t iu = upper.text.find(s.alignChar), il = lower.text.find(s.alignChar);
            // The character must occur in both halves; otherwise the shift and the overhang stay
            // 0. Its first occurrence in each half counts.
            if (iu != std::u16string::npos && il != std::u16string::npos)
            {
                double a0, a1, a2, a3, ue, le;
                // Each half is measured up to and including the character, so it is the pens after
                // it that line up. Only the pens are used; the boxes are discarded.
                wzmtext::measureString(pDb, f.style, upper.text.substr(0, iu + 1), a0, a1, a2, a3, ue);
                wzmtext::measureString(pDb, f.style, lower.text.substr(0, il + 1), a0, a1, a2, a3, le);
                // With glyphs 1 wide, "12.5" over "3.25" gives pens 3 and 2, so the shift is 1.
                // The upper half ends at 4 and the lower at 5, so aligned is 5 and the overhang 1.
                s.alignShift = ue - le;
                // The shifted halves: the lower moves right by a positive shift.
                const double upperEnd = (s.alignShift < 0.0 ? -s.alignShift : 0.0) + upper.advance;
                const double lowerEnd = (s.alignShift > 0.0 ? s.alignShift : 0.0) + lower.advance;
                aligned = std::max(upperEnd, lowerEnd);
                overhang = std::max(0.0, aligned - std::max(upper.advance, lower.advance));
            }
        }
        f.inkWidth = std::max(s.upperWidth, s.lowerWidth) + overhang;
        const bool upperDecides = upper.advance >= lower.advance;
        double deciding = std::max(upper.advance, lower.advance);
        double decidingLeft = upperDecides ? upper.boxMinX : lower.boxMinX;
        if (t != 0.0 && f.style.isShxFont())
        {
            // A shape font's slanted advance holds the slant already: the
            // deciding half counts upright, and the slant is added once.
            wzmtext::TextProps upright = upperDecides ? upper : lower;
            upright.style.setObliquingAngle(0.0);
            // The copy was measured with the slant. Without clearing the flag the next call would
            // keep those values, and the new measure also undoes the leading-blank rule, which is
            // why it is applied again below.
            upright.measured = false;
            wzmtext::measureFragment(upright, pDb);
            if (!upright.text.empty() && isBlankChar(upright.text[0])) upright.boxMinX = 0.0;
            deciding = upright.advance;
            decidingLeft = upright.boxMinX;
        }
        // The left edge of the deciding half is taken off, but halves shifted apart by the
        // alignment still get their full extent.
        f.advance = std::max(deciding - decidingLeft, aligned);
        if (t != 0.0) f.advance += std::fabs(t) * h;
        // Only halves set one above the other get this extra third of the text height; a '#' stack
        // keeps the plain sum. It must be added before f.height and f.boxMaxY take the value.
        s.height += h / 3.0;
    }
    f.boxMinX = 0.0;
    f.boxMaxX = f.inkWidth;
    f.endX = f.advance;
    f.height = s.height;
    // The stack stands on the baseline; its lower half's bottom may reach below.
    f.boxMinY = std::min(0.0, lower.text.empty() ? 0.0 : lower.boxMinY);
    f.boxMaxY = s.height;
    f.trailingBlankWidth = 0.0;
}
} // namespace

namespace wzmtext
{
// Shares the one measuring path with vertical text and drops the pen's y, which a horizontal line
// has no use for.
void measureString(WzDbDatabase* pDb, const WzGiTextStyle& style, const std::u16string& text, double& minX,
                   double& minY, double& maxX, double& maxY, double& endX)
{
    double endY;
    measureVerticalString(pDb, style, text, minX, minY, maxX, maxY, endX, endY);
}

// Nothing in here is particular to vertical text: measureString uses it for horizontal text too.
// The difference is only that both pen coordinates are handed back.
void measureVerticalString(WzDbDatabase* pDb, const WzGiTextStyle& style, const std::u16string& text, double& minX,
                           double& minY, double& maxX, double& maxY, double& endX, double& endY)
{
    WzGePoint3d lo, hi, end;
    const WzString shown(text.data(), int(text.size()));
    // Measured in the face it is drawn in: drawing switches a TrueType face
    // to the character set the text needs (Arabic joining forms are narrower).
    // Texts that need no set keep the style as it is, without a copy.
    if (needsCharacterSet(text))
    {
        WzGiTextStyle switched = style;
        WzDbTextImpl::switchToCharsetOfText(switched, shown, pDb);
        textMeasurer().extents(pDb, switched, shown, lo, hi, &end);
    }
    else
        textMeasurer().extents(pDb, style, shown, lo, hi, &end);
    takeBox(lo, hi, minX, minY, maxX, maxY);
    endX = finiteOr0(end.x);
    endY = finiteOr0(end.y);
}

// Takes the style as it is, without the switch of character set that measureString makes.
void measureCells(WzDbDatabase* pDb, const WzGiTextStyle& style, const std::u16string& text, double& minX,
                  double& minY, double& maxX, double& maxY, double& endX)
{
    WzGePoint3d lo, hi, end;
    textMeasurer().cellExtents(pDb, style, WzString(text.data(), int(text.size())), lo, hi, &end);
    takeBox(lo, hi, minX, minY, maxX, maxY);
    endX = finiteOr0(end.x);
}

void measureCellsAndInk(WzDbDatabase* pDb, const WzGiTextStyle& style, const std::u16string& text, double& minX,
                        double& minY, double& maxX, double& maxY, double& endX, double& inkMinX, double& inkMinY,
                        double& inkMaxX, double& inkMaxY, double& inkEndX)
{
    WzGePoint3d lo, hi, end, inkLo, inkHi, inkEnd;
    textMeasurer().cellAndInkExtents(pDb, style, text.c_str(), std::int32_t(text.size()), lo, hi, end, inkLo, inkHi,
                                     inkEnd);
    takeBox(lo, hi, minX, minY, maxX, maxY);
    endX = finiteOr0(end.x);
    takeBox(inkLo, inkHi, inkMinX, inkMinY, inkMaxX, inkMaxY);
    inkEndX = finiteOr0(inkEnd.x);
}

bool measureObliqueString(WzDbDatabase* pDb, const WzGiTextStyle& style, const std::u16string& text, double& minX,
                          double& minY, double& maxX, double& maxY)
{
    WzGePoint3d lo, hi;
    if (!textMeasurer().obliqueExtents(pDb, style, WzString(text.data(), int(text.size())), lo, hi)) return false;
    // Used only when valid and finite.
    if (!(lo.x <= hi.x && lo.y <= hi.y) || !std::isfinite(lo.x) || !std::isfinite(lo.y) || !std::isfinite(hi.x) ||
        !std::isfinite(hi.y))
        return false;
    // The outputs are written only after every test has passed, so on false the caller's values
    // are untouched. The negated comparison above also turns away NaN corners.
    minX = lo.x;
    minY = lo.y;
    maxX = hi.x;
    maxY = hi.y;
    return true;
}

// Works in an order that matters: box and pen, decoration levels, corrections by font kind,
// height, trailing blanks, ink width, then the slant and span of decoration lines. Later steps
// read what earlier ones changed. A change of style or stack halves needs `measured` cleared just
// as a change of text does.
void measureFragment(TextProps& f, WzDbDatabase* pDb)
{
    if (f.measured) return;
    f.measured = true;
    f.obliqueLeft = f.obliqueRight = 0.0;
    f.lineFromX = f.lineToX = 0.0;
    if (f.isStacked)
    {
        measureStack(f, pDb);
        return;
    }
    f.advance = f.endX = f.boxMinX = f.boxMaxX = f.boxMinY = f.boxMaxY = 0.0;
    f.inkWidth = f.height = f.trailingBlankWidth = f.crossSize = f.verticalLeft = 0.0;
    // Empty text keeps the zeros set above, and the code below may read the first and last
    // character without a test.
    if (f.text.empty()) return;
    if (f.style.isVertical())
    {
        measureVertical(f, pDb);
        return;
    }
    const WzGiTextStyle& style = f.style;
    const double h = style.textSize();
    const double t = obliqueTangent(style);
    // An upright shape-font fragment needs its cells and its ink in the
    // style as it is: both come from one measure.
    const bool cellsAndInk = style.isShxFont() && t == 0.0 && !needsCharacterSet(f.text);
    double inkMinX = 0.0, inkMinY = 0.0, inkMaxX = 0.0, inkMaxY = 0.0, inkEndX = 0.0;
    if (cellsAndInk)
        measureCellsAndInk(pDb, style, f.text, f.boxMinX, f.boxMinY, f.boxMaxX, f.boxMaxY, f.endX, inkMinX, inkMinY,
                           inkMaxX, inkMaxY, inkEndX);
    else if (style.isShxFont())
        measureCells(pDb, style, f.text, f.boxMinX, f.boxMinY, f.boxMaxX, f.boxMaxY, f.endX);
    else
        measureString(pDb, style, f.text, f.boxMinX, f.boxMinY, f.boxMaxX, f.boxMaxY, f.endX);
    // Ink may reach past the pen: with the pen at 9.6 and ink to 10, the advance is 10.
    f.advance = std::max(f.endX, f.boxMaxX);
    // The box grows to take in the lines before the height is formed: for a text height of 10 an
    // overline lifts the top to at least 12 and an underline lowers the bottom to at most -2.
    if (style.isOverlined()) f.boxMaxY = std::max(f.boxMaxY, overlineLevel(h));
    if (style.isUnderlined()) f.boxMinY = std::min(f.boxMinY, underlineLevel(h));
    if (style.isShxFont())
    {
        // The cells give the height; the ink gives the edges, drawn as for
        // oblique views when the style slants.
        double a = inkMinX, b = inkMinY, c = inkMaxX, d = inkMaxY, e = inkEndX;
        if (!cellsAndInk && (t == 0.0 || !measureObliqueString(pDb, style, f.text, a, b, c, d)))
            measureString(pDb, style, f.text, a, b, c, d, e);
        // A leading blank has no ink to give an edge, so the cells' left edge stays. In the same
        // way a final U+3000 keeps the cells' right edge below.
        if (!isBlankChar(f.text[0])) f.boxMinX = std::max(0.0, a);
        if (f.text.back() != 0x3000) f.boxMaxX = c;
        f.endX = f.advance = std::max(f.endX, f.boxMaxX);
    }
    else
    {
        // Text that floats above a third of the height, such as raised marks, has its top held to
        // the text height. With h = 9 a box from 4 to 10 becomes 4 to 9, while one from 2 to 10 is
        // kept. An underlined box already reaches below the baseline and is not affected.
        if (f.boxMaxY > h && f.boxMinY > h / 3.0) f.boxMaxY = h;
        if (f.text[0] == 0x3000) f.boxMaxX = 0.0;
    }
    f.height = f.boxMaxY - f.boxMinY;

    // Trailing blanks add advance, not ink.
    std::size_t inked = f.text.size();
    while (inked > 0 && isBlankChar(f.text[inked - 1])) --inked;
    if (inked < f.text.size())
    {
        if (inked == 0)
        {
            f.trailingBlankWidth = f.advance;
            f.boxMaxX = f.boxMinX = 0.0;
        }
        else
        {
            double a, b, c, d, e;
            measureString(pDb, style, f.text.substr(0, inked), a, b, c, d, e);
            // For "ab" and two blanks with an advance of 4, where "ab" has its pen at 2 and ink to
            // 1.8, the right edge becomes 1.8 and the trailing width 2. The advance itself still
            // includes the blanks.
            f.boxMaxX = c;
            f.trailingBlankWidth = std::max(0.0, f.advance - std::max(e, c));
        }
    }
    // Both left-edge rules must come before the ink width is taken; the advance is already set and
    // does not change.
    if (!style.isShxFont() && t != 0.0) f.boxMinX = 0.0;
    if (f.text[0] == 0xA0) f.boxMinX = 0.0;
    f.inkWidth = f.boxMaxX - f.boxMinX;

    // Fragments without decoration lines leave with overhangs and line span at 0, even when
    // slanted.
    if (!(style.isUnderlined() || style.isOverlined() || style.isStriked())) return;
    if (t != 0.0)
    {
        // How far the slant moves the top of the text sideways: a tangent of -0.2 at height 10
        // gives -2, hence a left overhang of 2.
        const double lean = t * h;
        if (lean < 0.0)
            f.obliqueLeft = -lean;
        else if (style.isShxFont())
            f.obliqueRight = std::max(0.0, f.boxMaxX - f.endX);
        else
            f.obliqueRight = lean;
        if (!style.isShxFont()) f.advance += std::fabs(lean);
    }
    if (style.isShxFont())
    {
        f.lineFromX = f.boxMinX < 0.0 ? f.boxMinX : 0.0;
        f.lineToX = f.endX;
    }
    else
    {
        // The line starts where the slant puts the underline's level: with t = 0.5 and h = 10 that
        // is 0.5 * -2 = -1. Its length comes from endX, not from the advance, which has just grown
        // by the lean.
        f.lineFromX = t * underlineLevel(h);
        f.lineToX = f.lineFromX + std::max(f.endX, f.boxMaxX);
    }
}

// Explicit stops are taken in the order of the vector, and the first one beyond `previous` decides
// alone: if the pen has already passed it, the default stop is the answer.
double nextTabStop(double at, double previous, double interval, const std::vector<TabStop>& stops, bool defaultOnly,
                   int* kind)
{
    if (kind) *kind = 0;
    double f;
    if (std::isfinite(interval) && interval > 1e-5)
    {
        // With an interval of 4 and `previous` at 5 this gives 8; a pen at 9 is past that and goes
        // on to 12. The second test below covers a `previous` a rounding error short of 8, where
        // the tab would otherwise have no width.
        f = (std::trunc(previous / interval) + 1.0) * interval;
        if (at > f || (std::fabs(at - previous) < 1e-10 && std::fabs(previous - f) < 1e-10)) f += interval;
    }
    else
        f = at + 1e-5;
    // An overflow in the steps above leaves the pen where it is.
    if (!std::isfinite(f)) f = at;
    if (defaultOnly) return f;
    // Without explicit stops, a pen left of 0 goes to 0 first: from -3 the tab ends at 0, whatever
    // the interval.
    if (stops.empty()) return at + 1e-5 < 0.0 ? 0.0 : f;
    for (const TabStop& stop : stops)
    {
        if (!(stop.position > previous)) continue;
        if (!(stop.position > at + 1e-5)) return f;
        if (kind) *kind = stop.kind;
        return stop.position;
    }
    return f;
}
} // namespace wzmtext
