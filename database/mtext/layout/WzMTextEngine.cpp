// The horizontal layout of multiline text: reading, building lines, line
// spacing, paragraph spacing, anchoring by the attachment and the transform
// into the text's plane.

#include <algorithm>
#include <cmath>
#include <memory>

#include "database/mtext/contents/WzMTextMeasure.h"
#include "database/mtext/layout/WzMTextLines.h"
#include "runtime/versions/WzDwgVersion.h"

namespace
{
using wzmtext::LayoutData;
using wzmtext::TextLine;
using wzmtext::TextParagraph;
using wzmtext::TextProps;

bool finitePoint(const WzGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// A length below 1e-12, or one that is NaN or infinite, gives the fallback, which comes back as
// passed in and is not normalised. Otherwise (3, 0, 4) has length 5 and gives (0.6, 0, 0.8).
WzGeVector3d unitOr(const WzGeVector3d& v, const WzGeVector3d& fallback)
{
    const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!std::isfinite(len) || len < 1e-12) return fallback;
    return WzGeVector3d(v.x / len, v.y / len, v.z / len);
}

// Spacing from the text's own style and factor, for lines whose paragraph sets none. It fills
// baselineOffset, the distance from the previous baseline, or from the top of the block for a
// first line. With style 1 the previous line must have been measured already, since its gapAfter
// reads its spacingHeight.
void measureWithTextSpacing(TextLine& line, bool first, const LayoutData& data, const TextLine* prev)
{
    const double h = data.textHeight, F = data.lineSpacingFactor;
    if (line.vertical)
    {
        // The step from one column to the next.
        line.spacingMode = data.lineSpacingStyle;
        // Any style but 1 steps evenly whatever the column holds: a height of 3 and a factor of 1
        // give 6.
        if (data.lineSpacingStyle != 1)
            line.baselineOffset = 2.0 * h * F;
        else if (line.stackHeight == 0.0 && (line.advance == 0.0 || !(line.columnWidth > line.advance)))
        {
            // An empty column, or one at least as wide as it is long, without stacks. An empty one
            // counts as one text height wide, and its maxTextHeight grows by half a height: with h
            // = 3, maxTextHeight = 3 and F = 1 the step is 4.5 / 3 + 3 / 2 + 2 = 5. The growth is
            // stored in the line, so a second measuring would add it again.
            double v = line.columnWidth;
            if (v == 0.0)
            {
                v = h;
                line.maxTextHeight += h / 2.0;
            }
            line.baselineOffset = F * (line.maxTextHeight / 3.0 + v / 2.0 + 2.0 * h / 3.0);
        }
        else
            line.baselineOffset = F * (0.9 * h + line.columnWidth);
        return;
    }
    if (data.lineSpacingStyle == 1)
    {
        // Style 1 lets tall contents push lines apart. Plain lines of height 3 with a factor of 1
        // get 1 + gapAfter 1 + ascent 3 = 5, which is the 5/3 of the height that the fixed style
        // below steps. A first line has nothing above it and drops by its tallest part only.
        line.spacingMode = 1;
        line.spacingHeight = line.maxTextHeight;
        line.baselineOffset = first || !prev ? std::max(line.ascent, line.stackHeight)
                                             : h / 3.0 * F + prev->gapAfter(F) + std::max(line.stackHeight, line.ascent);
    }
    else
    {
        // Contents do not count here: a line with larger text or a stack keeps the same step and
        // may reach into the line above.
        line.spacingMode = data.lineSpacingStyle;
        line.baselineOffset = first ? h : 5.0 / 3.0 * F * h;
    }
}

// Completes a line the builder filled: trims its bearings, then sets baselineOffset and gapBelow
// from the paragraph's spacing or, without one, from the text's. Lines are measured in reading
// order, because the offset of one line uses the gap, ascent and heights stored in the one before
// it.
void measureLine(TextLine& line, bool first, const LayoutData& data, const TextLine* prev,
                 const TextParagraph& paragraph, const std::vector<TextProps>& list)
{
    // Adjustment: the line's ink starts at its first fragment's left bearing.
    line.leftBearing = 0.0;
    if (!line.runs.empty() && !line.runs.front().fragments.empty())
    {
        const TextProps& f = list[line.runs.front().fragments.front()];
        // A TrueType box that starts left of the pen counts as bearing 0, while a shape font keeps
        // its negative value. A stack has no bearing here.
        if (!f.isStacked) line.leftBearing = f.style.isShxFont() ? f.boxMinX : std::max(0.0, f.boxMinX);
    }
    // The builder summed whole advances. Without the bearings at both ends the advance covers the
    // visible part, which rebuildMTextContents takes as the line's width.
    line.advance -= line.trailingBearing + line.leftBearing;
    line.inkWidth = line.inkRight - line.leftBearing;

    const double h = data.textHeight, F = data.lineSpacingFactor;
    const wzmtext::ParagraphProps& p = paragraph.props;
    // The gap below is filled in here too, though the text's own spacing does not read it: the
    // next line may belong to a paragraph with its own spacing, which adds previousGap. With h =
    // 3, maxTextHeight = 3 and F = 1 the gap is 2.
    if (!p.hasLineSpacing)
    {
        measureWithTextSpacing(line, first, data, prev);
        line.gapBelow = (line.maxTextHeight / 2.0 + h / 2.0) * (F - 1.0) + (line.maxTextHeight + h) / 3.0;
        return;
    }
    const int s = p.lineSpacingStyle;
    const double d = p.lineSpacingFactor;
    // Kept on the line because the total height ends differently when the last line has style 1:
    // its gapBelow is added instead of a descent.
    line.paragraphSpacingStyle = s;
    const double previousGap = first || !prev ? 0.0 : prev->gapBelow;
    // Style 1 depends on the text height alone: with h = 3 and d = 1 the line drops 3 and leaves 2
    // below, so baselines are 5 apart.
    if (s == 1)
    {
        line.baselineOffset = d * h + previousGap;
        line.gapBelow = d * h * 2.0 / 3.0;
    }
    else if (s == 3)
    {
        // Style 3 follows the tallest part of the line, and the factor widens only the space below
        // it. For a plain line of height 3 and d = 2 the offset is 3 plus the previous gap, and
        // the gap left below is 4 + 3 = 7.
        const double m = std::max(line.ascent, line.stackHeight);
        line.baselineOffset = m + previousGap;
        line.gapBelow = line.maxTextHeight * 2.0 / 3.0 * d + (d - 1.0) * m;
    }
    else if (s == 2)
    {
        // Style 2 treats h * d as a height that larger text may use up before lines move apart.
        // For a first line with h = 3 and d = 2, so f = 6, text of height 3 drops 4 + 3 = 7,
        // height 4.5 drops 2 + 4.5 = 6.5, and height 6 or more drops just its own height.
        const double f = h * d, mt = line.maxTextHeight;
        if (first || !prev)
            line.baselineOffset = mt >= f ? mt : mt > h ? (f - mt) * 4.0 / 3.0 + mt : h * 4.0 / 3.0 * (d - 1.0) + h;
        else
        {
            // The part of the step that belongs to the previous line, chosen by its tallest text
            // rather than by its gapBelow. With h = 3 and d = 2, q = 3 gives 3, q = 4.5 gives 10 -
            // 4.5 - 2 = 3.5, and q = 6 gives 4.
            const double q = prev->maxTextHeight;
            const double above = q >= f ? q * 2.0 / 3.0
                                 : (q > h && q < f) ? 5.0 / 3.0 * h * d - q - (f - q) * 4.0 / 3.0
                                                    : (d + 1.0) * h / 3.0;
            // The part that belongs to this line, by the same three ranges. Two plain lines with h
            // = 3 and d = 2 come to own 4 + above 3 + height 3 = 10, twice the single step of 5.
            const double own = mt >= f ? 0.0 : mt > h ? (f - mt) * 4.0 / 3.0 : h * 4.0 / 3.0 * (d - 1.0);
            line.baselineOffset = own + above + std::max(line.stackHeight, mt);
        }
        line.gapBelow = (d + 1.0) * h / 3.0;
    }
    // A following line that uses the text's spacing calls gapAfter on this one, and alignHeight
    // reads the mode, so both need values even though the paragraph's own rules set the offset.
    line.spacingMode = 1;
    line.spacingHeight = line.maxTextHeight;
}

// The paragraph's x from the block's alignment to its own; the flags follow.
void alignOrigin(const TextParagraph& paragraph, WzGePoint3d& origin, bool& centred, bool& rightAligned, double width)
{
    const wzmtext::ParagraphProps& p = paragraph.props;
    const double right = std::isfinite(p.rightIndent) ? p.rightIndent : 0.0;
    // Centring happens between the indents, not over the full width: with width 10, left indent 2
    // and right indent 0 this is -1, and the centre moves from 5 to 6.
    const double halfIndent = (right - p.leftIndentClamped()) / 2.0;
    if (p.hasAlignment && p.alignment >= 1 && p.alignment <= 3)
    {
        // The origin stands at the block's left edge, middle or right edge according to the
        // incoming flags, so the left edge is worked out before the flags change. In a centred
        // block of width 10 with origin 0 it is -5, and a right-aligned paragraph then starts from
        // 5, less its right indent.
        const double left = origin.x - (centred ? width / 2.0 : rightAligned ? width : 0.0);
        centred = p.alignment == 2;
        rightAligned = p.alignment == 3;
        origin.x = left + (centred ? width / 2.0 : rightAligned ? width : 0.0);
        if (centred) origin.x -= halfIndent;
        if (rightAligned) origin.x -= right;
        return;
    }
    if (p.hasAlignment) return;
    // The paragraph keeps the block's alignment and only makes room for its indents. With a
    // negative first line indent the origin stays where the block puts it.
    if (p.firstLineIndent >= 0.0)
    {
        if (centred) origin.x -= halfIndent;
        if (rightAligned) origin.x -= right;
    }
}

// Places one paragraph and moves origin.y below it, space after included, so the next paragraph
// can start there. The alignment flags are copies, which keeps this paragraph's alignment from
// reaching the next.
double placeParagraph(TextParagraph& paragraph, WzGePoint3d& origin, bool centred, bool rightAligned, double width,
                      std::vector<TextProps>& list, WzDbDatabase* pDb, std::vector<wzmtext::TextFragment>& out)
{
    origin.y -= paragraph.spaceBeforeValue();
    // A separate pen, since alignOrigin shifts x for this paragraph alone; only y is carried back
    // into the origin.
    WzGePoint3d pen = origin;
    alignOrigin(paragraph, pen, centred, rightAligned, width);
    for (std::size_t i = 0; i < paragraph.lines.size(); ++i)
        wzmtext::placeLine(paragraph.lines[i], pen, centred, rightAligned, i == 0, paragraph.props, list, pDb, width,
                           out);
    origin.y = pen.y - paragraph.spaceAfterValue();
    return origin.y;
}

// Takes p as distances along the three axes from o. With o = (5, 5, 0), x = (0, 1, 0) and y = (-1,
// 0, 0), the point (2, 1, 0) becomes (4, 7, 0).
WzGePoint3d toWorld(const WzGePoint3d& p, const WzGePoint3d& o, const WzGeVector3d& x, const WzGeVector3d& y,
                    const WzGeVector3d& z)
{
    return WzGePoint3d(o.x + x.x * p.x + y.x * p.y + z.x * p.z, o.y + x.y * p.x + y.y * p.y + z.y * p.z,
                       o.z + x.z * p.x + y.z * p.y + z.z * p.z);
}
} // namespace


namespace wzmtext
{
namespace
{
// Must run before anything divides by or compares with these values. The tests are negated as a
// whole so that NaN also takes the replacement. A width of 0 stands for no wrapping: the line
// breaker wraps only for a positive width.
void sanitizeLayoutData(LayoutData& data)
{
    if (!(std::isfinite(data.textHeight) && data.textHeight > 0.0)) data.textHeight = 0.2;
    if (!(std::isfinite(data.lineSpacingFactor) && data.lineSpacingFactor > 0.0)) data.lineSpacingFactor = 1.0;
    if (!(std::isfinite(data.width) && data.width > 1e-10)) data.width = 0.0;
}

// Reads the contents with the base style as the starting format. The caller sets verticalLayout
// and sanitizes the data first, because the text height, the direction and the choice of break
// marks are taken from it here.
ContentsReading readForLayout(LayoutData& data, const WzString& contents, const WzGiTextStyle& baseStyle,
                              WzDbDatabase* pDb)
{
    // Made from the base style rather than a default one assigned over:
    // a default style asks the font services for their default font.
    TextProps bottom{.style = baseStyle};
    bottom.style.setTextSize(data.textHeight);
    bottom.style.setVertical(data.verticalLayout);
    ReadOptions options;
    options.pDb = pDb;
    options.fields = data.hasFieldText;
    options.plain = data.readerFlag != 0;
    // A text as high as ten widths has no room to break between characters.
    options.markBreaks = !(data.verticalLayout && data.textHeight >= 10.0 * data.width);
    const WzString prepared = prepareMTextContents(contents);
    ContentsReading reading =
        readContents(std::u16string(prepared.chars(), std::size_t(prepared.getLength())), bottom, options);
    // Every fragment flows as the text does, whatever its font codes.
    for (TextProps& f : reading.fragments) f.style.setVertical(data.verticalLayout);
    data.droppedFragments = reading.droppedFragments;
    return reading;
}

} // namespace
} // namespace wzmtext

namespace wzmtext
{
namespace
{
// The style the thread's last fragment took: the next one alike shares it.
// Held weakly, so that it keeps no style (and no font) alive by itself.
thread_local std::weak_ptr<WzGiTextStyle> t_lastFragmentStyle;
} // namespace

// Neighbouring fragments mostly look alike, so equal styles share one object. The candidate is
// kept per thread, and only the last style is compared; a style that differs gets a new object,
// which becomes the next candidate.
TextFragmentStyle& TextFragmentStyle::operator=(const WzGiTextStyle& style)
{
    // The argument may be the very object held here. Returning at once keeps it, along with the
    // mark that it may be edited in place.
    if (m_style && m_style.get() == &style) return *this;
    std::shared_ptr<WzGiTextStyle> last = t_lastFragmentStyle.lock();
    if (!last || !last->isSameAs(style))
    {
        last = std::make_shared<WzGiTextStyle>(style);
        t_lastFragmentStyle = last;
    }
    m_style = std::move(last);
    // The object can still be handed out through the thread's weak reference, which use_count()
    // does not count. Clearing the mark makes edit() copy first, even when this fragment is the
    // sole holder.
    m_own = false;
    return *this;
}

// Creates a default style on first reading. The reference is good only until the next assignment
// or edit, either of which may replace the object.
const WzGiTextStyle& TextFragmentStyle::get() const
{
    // A fragment is read under its text's lock, as it is written.
    if (!m_style) m_style = std::make_shared<WzGiTextStyle>();
    return *m_style;
}

// Copy on write: the first edit after an assignment makes a private copy, and later edits change
// it in place. If another holder has come to share it since, the count is above 1 and a new copy
// is made, so the other one does not see the change.
WzGiTextStyle& TextFragmentStyle::edit()
{
    if (!m_style)
        m_style = std::make_shared<WzGiTextStyle>();
    else if (!m_own || m_style.use_count() > 1)
        m_style = std::make_shared<WzGiTextStyle>(*m_style);
    m_own = true;
    return *m_style;
}

// Final step of the layouts: turns positions in the text's own plane, with x along the line and y
// up, into world positions, and leaves the axes used in the data. Entries before firstOut were in
// the list beforehand and stay untouched.
void carryIntoPlane(LayoutData& data, std::size_t firstOut, std::vector<TextFragment>& out)
{
    // Into the text's plane: a direction out of the plane is taken into it.
    const WzGeVector3d z = unitOr(data.normal, WzGeVector3d(0.0, 0.0, 1.0));
    WzGeVector3d x = unitOr(data.direction, WzGeVector3d(1.0, 0.0, 0.0));
    // The part of the direction along the normal is taken off. With normal (0, 0, 1) and direction
    // (0.6, 0, 0.8), along is 0.8 and what remains, (0.6, 0, 0), becomes (1, 0, 0). A direction
    // parallel to the normal leaves nothing, and the fallback applies: the world X axis projected
    // into the plane unless the normal lies close to it.
    const double along = x.x * z.x + x.y * z.y + x.z * z.z;
    x = unitOr(WzGeVector3d(x.x - along * z.x, x.y - along * z.y, x.z - along * z.z),
               std::fabs(z.x) < 0.9 ? WzGeVector3d(1.0, 0.0, 0.0).crossProduct(z).crossProduct(z) * -1.0
                                    : WzGeVector3d(0.0, 1.0, 0.0));
    // The projected fallback can be shorter than 1: for the normal (0.6, 0, 0.8) it is (0.64, 0,
    // -0.48) with length 0.8. Without this step the text would be scaled by that length.
    x = unitOr(x, WzGeVector3d(1.0, 0.0, 0.0));
    const WzGeVector3d y = z.crossProduct(x);
    data.xAxis = x;
    data.yAxis = y;
    data.zAxis = z;
    const WzGePoint3d o = finitePoint(data.location) ? data.location : WzGePoint3d();
    for (std::size_t i = firstOut; i < out.size(); ++i)
    {
        TextFragment& f = out[i];
        const auto carry = [&](WzGePoint3d& p)
        {
            p = toWorld(p, o, x, y, z);
            // Large coordinates can overflow in the sums; such a point falls back to the text's
            // location, so no NaN or infinity reaches the output.
            if (!finitePoint(p)) p = o;
        };
        carry(f.position);
        carry(f.unsetLinePoint);
        if (f.lines.points())
        {
            TextFragmentLinePoints& l = f.editLinePoints();
            for (WzGePoint3d* p : {&l.underlineStart, &l.underlineEnd, &l.overlineStart, &l.overlineEnd, &l.strikeStart,
                                   &l.strikeEnd, &l.barStart, &l.barEnd})
                carry(*p);
        }
    }
}

// Works in two passes over the same lines: the first measures them and sums the height, the second
// places them. They cannot be joined, because a middle or bottom attachment needs the whole height
// before the first line has a position.
void layoutMText(LayoutData& data, const WzString& contents, const WzGiTextStyle& baseStyle, WzDbDatabase* pDb,
                 std::vector<TextFragment>& out)
{
    sanitizeLayoutData(data);
    data.verticalLayout = false;
    const double h = data.textHeight;
    ContentsReading reading = readForLayout(data, contents, baseStyle, pDb);
    // Words and runs hold indices into this list, and building the paragraphs appends to it, so
    // the same list has to be passed on to measuring and placing.
    std::vector<TextProps>& list = reading.fragments;
    std::vector<TextParagraph> paragraphs = buildParagraphs(pDb, data, list, reading.paragraphs);
    data.columnBreaks = 1;

    double S = 0.0, W = 0.0, g = 0.0;
    const TextLine* prev = nullptr;
    const TextLine* last = nullptr;
    const TextParagraph* lastParagraph = nullptr;
    for (TextParagraph& paragraph : paragraphs)
        for (TextLine& line : paragraph.lines)
        {
            measureLine(line, prev == nullptr, data, prev, paragraph, list);
            if (!prev) data.firstLineAscent = line.ascent;
            S += line.baselineOffset;
            W = std::max(W, lineWidth(line, list));
            g = line.descent;
            prev = last = &line;
            lastParagraph = &paragraph;
        }
    data.lastLineDescent = std::fabs(g);
    if (last)
    {
        // An empty last line does not count.
        if (lineWidth(*last, list) == 0.0 && lastParagraph->lines.size() > 1) S -= last->baselineOffset;
        // Room below the last baseline: the paragraph's own gap for spacing style 1, a third of
        // the text height for text style 2, otherwise the depth the last line really reaches.
        if (last->paragraphSpacingStyle == 1)
            S += last->gapBelow;
        else if (data.lineSpacingStyle == 2)
            S += h / 3.0;
        else
            S += g < 0.0 ? -g : 0.0;
    }
    data.actualWidth = W;
    data.actualHeight = S;

    // The attachments form a grid of three rows and three columns: 6 gives row 1 and column 2,
    // middle right. Values outside 1 to 9 count as 1, top left.
    const int attachment = data.attachment >= 1 && data.attachment <= 9 ? data.attachment : 1;
    const int row = (attachment - 1) / 3, column = (attachment - 1) % 3;
    // Lines are placed downwards from here while y grows upwards, so middle text starts half its
    // height above the insertion point and bottom text its whole height.
    WzGePoint3d origin(0.0, row == 0 ? 0.0 : row == 1 ? S / 2.0 : S, 0.0);
    const bool centred = column == 1, rightAligned = column == 2;
    const std::size_t firstOut = out.size();
    for (TextParagraph& paragraph : paragraphs)
    {
        origin.x = 0.0;
        placeParagraph(paragraph, origin, centred, rightAligned, data.width, list, pDb, out);
    }

    carryIntoPlane(data, firstOut, out);
}

// The measuring pass decides which line opens a column and records an anchor for each column; the
// placing pass then takes the anchors in the same order. Widths and heights used are reported
// through the column settings.
void layoutMTextColumns(LayoutData& data, ColumnSettings& columns, const WzString& contents,
                        const WzGiTextStyle& baseStyle, WzDbDatabase* pDb, std::vector<TextFragment>& out)
{
    // The entity's counts arrive clamped; a scale's data may hold more.
    const int count = std::clamp(columns.count, 0, 100);
    const bool isStatic = columns.type == 1, dynamic = columns.type == 2;
    const bool manual = dynamic && !columns.autoHeight;
    const double cw = std::isfinite(columns.width) && columns.width > 1e-10 ? columns.width : 0.0;
    const double gutter = std::isfinite(columns.gutter) ? columns.gutter : 0.0;
    data.width = cw;
    sanitizeLayoutData(data);
    data.verticalLayout = false;
    const double h = data.textHeight;
    // Zero would switch wrapping off, so manual columns without a width wrap at one text height
    // instead.
    if (manual && cw == 0.0) data.width = h;
    ContentsReading reading = readForLayout(data, contents, baseStyle, pDb);
    std::vector<TextProps>& list = reading.fragments;
    std::vector<TextParagraph> paragraphs = buildParagraphs(pDb, data, list, reading.paragraphs);

    const int attachment = data.attachment >= 1 && data.attachment <= 9 ? data.attachment : 1;
    const int row = (attachment - 1) / 3, column = (attachment - 1) % 3;
    const double total = (count - 1) * gutter + count * cw;
    // The alignment point of the first column, which the block's alignment then applies to. For 3
    // columns of width 10 and gutter 2 the total is 34: a centred block starts at -17 + 5 = -12
    // and continues at 0 and 12, a right one at -24, -12 and 0.
    WzGePoint3d anchor(column == 1 ? -total / 2.0 + cw / 2.0 : column == 2 ? -total + cw : 0.0, 0.0, 0.0);
    const double firstY = anchor.y;

    auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
    // K is the height limit of the current column, and a negative value means no limit. N is the
    // number of breaks the height limit may cause; static columns also hold explicit breaks to it.
    double K = finite(columns.definedHeight);
    std::size_t N = count > 0 ? std::size_t(count - 1) : 0;
    if (dynamic && columns.autoHeight) N = 65535;
    if (manual)
    {
        if (columns.heights.empty())
            N = 0;
        else
        {
            // A height below a fifth of the text height could not hold a line and is read as
            // unlimited.
            K = finite(columns.heights.front()) < h / 5.0 ? -1.0 : finite(columns.heights.front());
            if (count == 0) N = 65535;
        }
    }
    double actualHeight = K;
    columns.widthsUsed.clear();
    columns.heightsUsed.clear();

    std::vector<WzGePoint3d> anchors;
    const TextLine* lastMeasured = nullptr;
    auto allowance = [&]() {
        if (data.lineSpacingStyle == 2) return h / 3.0;
        return lastMeasured && lastMeasured->descent < 0.0 ? -lastMeasured->descent : 0.0;
    };
    // Adds the room below the last baseline to Q itself, so after the closing call the final
    // height includes it, while heightsUsed received the value without it. Middle and bottom rows
    // shift each column by its own height, not by the tallest one's.
    auto record = [&](double& Q) {
        Q += allowance();
        WzGePoint3d at = anchor;
        if (row == 1) at.y = firstY + Q / 2.0;
        if (row == 2) at.y = firstY + Q;
        anchors.push_back(at);
    };

    double Q = 0.0, W = 0.0;
    std::size_t breaks = 0;
    bool carried = false;
    const TextLine* prev = nullptr;
    for (TextParagraph& paragraph : paragraphs)
    {
        Q += paragraph.spaceBeforeValue();
        for (TextLine& line : paragraph.lines)
        {
            const bool first = prev == nullptr;
            measureLine(line, first, data, prev, paragraph, list);
            if (first) data.firstLineAscent = line.ascent;
            // A break in the contents takes effect on the line after it. Otherwise a line moves
            // when its lowest point would pass the limit: with K = 10, Q = 8, an offset of 1.5 and
            // a descent of -0.6 it reaches 10.1 and opens a column. The very first line stays,
            // however high it is.
            bool startsColumn = false;
            if (carried && (!isStatic || breaks < N))
                startsColumn = true;
            else if (K >= -1e-10 && Q + line.baselineOffset - line.descent > K && breaks < N && !first)
                startsColumn = true;
            if (!startsColumn)
            {
                Q += line.baselineOffset;
                W = std::max(W, lineWidth(line, list));
                // From here the flag changes its meaning. The break read from the contents is
                // saved in carried, and the flag then tells the placing pass whether this line
                // opens a column; overwriting it first would lose the break.
                carried = line.columnBreakAfter;
                line.columnBreakAfter = false;
            }
            else
            {
                ++breaks;
                columns.widthsUsed.push_back(W);
                columns.heightsUsed.push_back(Q);
                carried = line.columnBreakAfter;
                line.columnBreakAfter = true;
                // At the top of a column there is no line above, so the offset is measured again
                // as for a first line.
                measureLine(line, true, data, nullptr, paragraph, list);
                // Before the anchor moves and before Q restarts, because it records the column
                // just closed. lastMeasured is still that column's last line, so its descent is
                // the one added.
                record(Q);
                anchor.x += cw + gutter;
                Q = line.baselineOffset;
                W = lineWidth(line, list);
                if (manual)
                {
                    // Manual columns take their limits one by one; a column past the end of the
                    // list is unlimited.
                    K = breaks < columns.heights.size() ? finite(columns.heights[breaks]) : -1.0;
                    actualHeight = std::max(actualHeight, K);
                }
            }
            prev = lastMeasured = &line;
        }
        Q += paragraph.spaceAfterValue();
    }
    // Static columns take up their full count even when the text fills fewer: 3 columns of width
    // 10 and gutter 2 report a width of 34.
    if (isStatic) breaks = count > 0 ? std::size_t(count - 1) : 0;
    columns.widthsUsed.push_back(W);
    columns.heightsUsed.push_back(Q);
    data.lastLineDescent = lastMeasured ? std::fabs(lastMeasured->descent) : 0.0;
    data.columnBreaks = int(breaks);
    record(Q);
    if (breaks > 0)
        data.actualWidth = double(breaks + 1) * cw + double(breaks) * gutter;
    else
    {
        data.actualWidth = W;
        actualHeight = Q;
    }
    // With breaks, the largest limit in force is reported rather than the height of the text in
    // the last column; a single column reports what it used.
    data.actualHeight = std::max(actualHeight, breaks > 0 ? 0.0 : Q);
    columns.lastColumnHeight = Q;

    // Placement from the recorded anchors.
    const bool centredBlock = column == 1, rightBlock = column == 2;
    std::size_t next = 0;
    WzGePoint3d pen = anchors.empty() ? anchor : anchors[next++];
    WzGePoint3d columnAnchor = pen;
    const std::size_t firstOut = out.size();
    for (TextParagraph& paragraph : paragraphs)
    {
        // The previous paragraph's alignment may have shifted x, so it starts again from the
        // column's anchor; y runs on.
        pen.x = columnAnchor.x;
        pen.y -= paragraph.spaceBeforeValue();
        bool centred = centredBlock, rightAligned = rightBlock;
        alignOrigin(paragraph, pen, centred, rightAligned, cw);
        for (std::size_t i = 0; i < paragraph.lines.size(); ++i)
        {
            TextLine& line = paragraph.lines[i];
            if (line.columnBreakAfter && next < anchors.size())
            {
                // The new anchor replaces the pen, and with it the space before that was already
                // taken off, so a paragraph that opens the column takes it off again. The flags go
                // back to the block's, since alignOrigin has to start from the block's alignment
                // and not from the paragraph's.
                pen = columnAnchor = anchors[next++];
                if (i == 0) pen.y -= paragraph.spaceBeforeValue();
                centred = centredBlock;
                rightAligned = rightBlock;
                alignOrigin(paragraph, pen, centred, rightAligned, cw);
            }
            placeLine(line, pen, centred, rightAligned, i == 0, paragraph.props, list, pDb, cw, out);
        }
        pen.y -= paragraph.spaceAfterValue();
    }
    carryIntoPlane(data, firstOut, out);
}

// Each line is a column of characters here, and the columns follow one another across. The summed
// offsets therefore give the width and the longest line gives the height, the reverse of
// horizontal text.
void layoutMTextVertical(LayoutData& data, const WzString& contents, const WzGiTextStyle& baseStyle,
                         WzDbDatabase* pDb, std::vector<TextFragment>& out)
{
    sanitizeLayoutData(data);
    // Set before reading, since both the fragment styles and the line breaker take the direction
    // from it.
    data.verticalLayout = true;
    ContentsReading reading = readForLayout(data, contents, baseStyle, pDb);
    std::vector<TextProps>& list = reading.fragments;
    std::vector<TextParagraph> paragraphs = buildParagraphs(pDb, data, list, reading.paragraphs);
    data.columnBreaks = 1;

    // Paragraph line spacing does not apply to vertical text.
    double S = 0.0, L = 0.0, g = 0.0;
    const TextLine* prev = nullptr;
    for (TextParagraph& paragraph : paragraphs)
        for (TextLine& line : paragraph.lines)
        {
            measureWithTextSpacing(line, prev == nullptr, data, prev);
            if (!prev) data.firstLineAscent = line.ascent;
            S += line.baselineOffset;
            L = std::max(L, line.advance - line.trailingBearing);
            g = line.descent;
            prev = &line;
        }
    data.lastLineDescent = std::fabs(g);
    // The last column ends at its own width, not at the next column's start.
    if (prev) S = S - prev->baselineOffset + prev->columnWidth;
    data.actualWidth = S;
    data.actualHeight = L;

    const int attachment = data.attachment >= 1 && data.attachment <= 9 ? data.attachment : 1;
    const int row = (attachment - 1) / 3, column = (attachment - 1) % 3;
    // The columns advance in x from this pen through all paragraphs, so a right attachment begins
    // a whole width to the left. Each paragraph goes back to y = 0, and the row is left to the
    // placing of the single line.
    WzGePoint3d pen(column == 1 ? -S / 2.0 : column == 2 ? -S : 0.0, 0.0, 0.0);
    const std::size_t firstOut = out.size();
    for (TextParagraph& paragraph : paragraphs)
    {
        pen.y = 0.0;
        for (TextLine& line : paragraph.lines) placeVerticalLine(line, pen, row == 1, row == 2, list, out);
    }
    carryIntoPlane(data, firstOut, out);
}

// Writes one laid-out line back as contents with format codes relative to the base. A column break
// or line feed ends the line at once; a paragraph end writes nothing here, because the callers put
// the separator between paragraphs.
std::u16string lineToContents(const TextLine& line, const std::vector<TextProps>& list, const TextProps& base,
                              WzDbDatabase* pDb, bool expandTabs)
{
    std::u16string out;
    // Shared by the writeFragment calls of the line, so fragments can continue one open brace
    // group. Every way out closes it, which keeps the braces balanced within the line.
    WrittenGroup group;
    auto closeGroup = [&] {
        if (group.open) out += u"}";
        group.open = false;
    };
    for (const TextWord& run : line.runs)
    {
        if (run.fragments.empty()) continue;
        const TextProps& first = list[run.fragments.front()];
        if (first.isTab && !expandTabs)
        {
            out += u'\t';
            continue;
        }
        if (first.columnBreak)
        {
            out += writeFragment(first, group, base) + u"\\N";
            closeGroup();
            return out;
        }
        if (first.lineBreak && !first.paragraphBreak)
        {
            // A line feed reads back as the same line end.
            out += writeFragment(first, group, base) + u"\n";
            closeGroup();
            return out;
        }
        if (first.isStacked)
        {
            // A stack gets braces of its own with its changes written against the base, so the
            // open group has to end first. A stack without a type is written with a slash.
            closeGroup();
            out += u"{" + writePropertyChanges(first, base) +
                   writeStackCode(first.stack.upper, first.stack.type ? first.stack.type : u'/', first.stack.lower) +
                   u"}";
            continue;
        }
        for (std::size_t index : run.fragments)
        {
            const TextProps& f = list[index];
            if (f.isTab)
                out += padWithBlanks(f, f.advance, pDb);
            else if (!f.text.empty())
                out += writeFragment(f, group, base);
        }
    }
    closeGroup();
    return out;
}

// Lays the text out and writes it again line by line, with indents that follow from the layout
// turned into blanks or codes. The simple form has no paragraph codes and turns tabs and indents
// into blanks.
WzString rebuildMTextContents(LayoutData& data, const WzString& contents, const TextProps& base, WzDbDatabase* pDb,
                              bool simple)
{
    sanitizeLayoutData(data);
    data.verticalLayout = false;
    const double h = data.textHeight;
    ContentsReading reading = readForLayout(data, contents, base.style, pDb);
    std::vector<TextProps>& list = reading.fragments;
    std::vector<TextParagraph> paragraphs = buildParagraphs(pDb, data, list, reading.paragraphs);
    data.columnBreaks = 1;

    double S = 0.0, W = 0.0, g = 0.0;
    const TextLine* prev = nullptr;
    for (TextParagraph& paragraph : paragraphs)
        for (TextLine& line : paragraph.lines)
        {
            measureLine(line, prev == nullptr, data, prev, paragraph, list);
            if (!prev) data.firstLineAscent = line.ascent;
            S += line.baselineOffset;
            W = std::max(W, line.advance);
            g = line.descent;
            prev = &line;
        }
    data.lastLineDescent = std::fabs(g);
    if (prev)
    {
        if (prev->paragraphSpacingStyle == 1)
            S += prev->gapBelow;
        else if (data.lineSpacingStyle == 2)
            S += h / 3.0;
        else
            S += g < 0.0 ? -g : 0.0;
    }
    data.actualWidth = W;
    data.actualHeight = S;

    const int attachment = data.attachment >= 1 && data.attachment <= 9 ? data.attachment : 1;
    const int row = (attachment - 1) / 3, column = (attachment - 1) % 3;
    const bool centredBlock = column == 1, rightBlock = column == 2;
    // Left edge of the text as measured, by its real width W and not by the reference width;
    // indents are counted from it.
    const double blockLeft = centredBlock ? -W / 2.0 : rightBlock ? -W : 0.0;
    WzGePoint3d origin(0.0, row == 0 ? 0.0 : row == 1 ? S / 2.0 : S, 0.0);
    std::u16string out, prefix;
    bool previousWroteCodes = false;
    for (TextParagraph& paragraph : paragraphs)
    {
        bool wroteCodes = false;
        if (!simple)
        {
            const std::u16string codes = writeParagraphCode(paragraph.props, true);
            // The prefix already holds the separator from the paragraph before, so the codes land
            // after it and apply to this paragraph. The first paragraph has no separator.
            prefix += codes;
            wroteCodes = !codes.empty();
        }
        out += prefix;
        origin.x = 0.0;
        origin.y -= paragraph.spaceBeforeValue();
        WzGePoint3d pen = origin;
        bool centred = centredBlock, rightAligned = rightBlock;
        alignOrigin(paragraph, pen, centred, rightAligned, data.width);
        // Used only to learn the positions; these fragments do not leave the function.
        std::vector<TextFragment> placed;
        for (std::size_t i = 0; i < paragraph.lines.size(); ++i)
        {
            TextLine& line = paragraph.lines[i];
            placeLine(line, pen, centred, rightAligned, i == 0, paragraph.props, list, pDb, data.width, placed);
            std::u16string indent;
            if (!(wroteCodes && !simple) && !placed.empty())
            {
                const double d = placed.front().position.x - blockLeft;
                // Offsets up to a tenth of the text height are not written: with a height of 3
                // anything up to 0.3 counts as no indent. Paragraphs that wrote codes skip this,
                // since the codes already carry their indents.
                if (std::isfinite(d) && d > h / 10.0)
                {
                    const TextProps& head =
                        !line.runs.empty() && !line.runs.front().fragments.empty() ? list[line.runs.front().fragments.front()] : base;
                    indent = simple ? padWithBlanks(head, d, pDb) : writeGap(head, d + line.leftBearing, pDb, false);
                }
                else if (!simple && previousWroteCodes)
                    indent = u"\\pi0;";
            }
            out += indent + lineToContents(line, list, base, pDb, simple);
        }
        origin.y = pen.y - paragraph.spaceAfterValue();
        // The next paragraph, if it writes no codes and needs no gap, then writes a zero indent,
        // so that the indent set here does not continue into it.
        previousWroteCodes = wroteCodes;
        prefix = u"\\P";
    }
    return WzString(out.data(), int(out.size()));
}
} // namespace wzmtext

namespace wzmtext
{
// Cuts the contents into one string per column, with the column layout's break rules but no
// placing. The strings are appended to the output list.
void buildColumnContents(LayoutData& data, ColumnSettings& columns, const WzString& contents, const TextProps& base,
                         WzDbDatabase* pDb, int version, std::vector<WzString>& out)
{
    const int count = std::clamp(columns.count, 0, 100);
    const bool isStatic = columns.type == 1, dynamic = columns.type == 2;
    const bool manual = dynamic && !columns.autoHeight;
    const double cw = std::isfinite(columns.width) && columns.width > 1e-10 ? columns.width : 0.0;
    data.width = cw;
    sanitizeLayoutData(data);
    data.verticalLayout = false;
    const double h = data.textHeight;
    if (manual && cw == 0.0) data.width = h;
    ContentsReading reading = readForLayout(data, contents, base.style, pDb);
    std::vector<TextProps>& list = reading.fragments;
    std::vector<TextParagraph> paragraphs = buildParagraphs(pDb, data, list, reading.paragraphs);

    // Limits as the column layout sets them, but a count of 0 keeps its limit.
    auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
    double K = finite(columns.definedHeight);
    std::size_t N = count > 0 ? std::size_t(count - 1) : 0;
    if (dynamic && columns.autoHeight) N = 65535;
    if (manual)
    {
        if (columns.heights.empty())
            N = 0;
        else
            K = finite(columns.heights.front()) < h / 5.0 ? -1.0 : finite(columns.heights.front());
    }
    data.actualHeight = K;

    // Paragraph codes exist from release 2004 on; the newer form from 2010.
    const bool writeCodes = since(version, WzDwgVersion::R2004), olderForm = before(version, WzDwgVersion::R2010);
    std::u16string column;
    double Q = 0.0;
    std::size_t breaks = 0;
    bool carried = false, endedInBreak = false;
    const TextLine* prev = nullptr;
    for (TextParagraph& paragraph : paragraphs)
    {
        const std::u16string codes = writeCodes ? writeParagraphCode(paragraph.props, olderForm) : std::u16string();
        // A paragraph that ended in a column break needs no separator, because the break code
        // already ended it.
        if (prev && !endedInBreak) column += u"\\P";
        column += codes;
        Q += paragraph.spaceBeforeValue();
        for (TextLine& line : paragraph.lines)
        {
            const bool first = prev == nullptr;
            measureLine(line, first, data, prev, paragraph, list);
            bool startsColumn = false;
            if (carried && (!isStatic || breaks < N))
                startsColumn = true;
            else if (K >= -1e-10 && Q + line.baselineOffset - line.descent > K && breaks < N && !first)
                startsColumn = true;
            // Saved before the branches below overwrite the flag with whether this line opens a
            // column.
            carried = line.columnBreakAfter;
            if (startsColumn)
            {
                ++breaks;
                out.push_back(WzString(column.data(), int(column.size())));
                // Each column's string stands alone, so a paragraph that continues into the next
                // column repeats its codes there.
                column = codes;
                measureLine(line, true, data, nullptr, paragraph, list);
                line.columnBreakAfter = true;
                Q = line.baselineOffset;
                // Past the end of the list the last height stays in force, where
                // layoutMTextColumns goes on without a limit.
                if (manual && breaks < columns.heights.size()) K = finite(columns.heights[breaks]);
                data.actualHeight = std::max(data.actualHeight, K);
            }
            else
            {
                Q += line.baselineOffset;
                line.columnBreakAfter = false;
            }
            column += lineToContents(line, list, base, pDb, false);
            prev = &line;
        }
        endedInBreak = carried;
        Q += paragraph.spaceAfterValue();
    }
    // An empty remainder adds no string, so empty contents may leave the list as it was.
    if (!column.empty()) out.push_back(WzString(column.data(), int(column.size())));
}
} // namespace wzmtext
