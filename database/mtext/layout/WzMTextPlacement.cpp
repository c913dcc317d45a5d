// Placing the runs of one line of multiline text: alignment, indents, tab
// stops, vertical alignment of runs, stacked fractions, decoration lines and
// the merging of neighbours of one format.

#include <algorithm>
#include <cmath>

#include "database/mtext/contents/WzMTextMeasure.h"
#include "database/mtext/layout/WzMTextLines.h"

namespace
{
using wzmtext::TextFragment;
using wzmtext::TextLine;
using wzmtext::TextProps;
using wzmtext::TextWord;

// Without under, over and strike lines: the fragment keeps a shared style
// that has none.
void clearFragmentDecorations(wzmtext::TextFragmentStyle& style)
{
    if (!style->isUnderlined() && !style->isOverlined() && !style->isStriked()) return;
    WzGiTextStyle& own = style.edit();
    own.setUnderlined(false);
    own.setOverlined(false);
    own.setStriked(false);
}

// Text, position and endX are left for the caller to fill. Under, over and strike lines are still
// switches in the copied style here; setDecorations later turns them into flags and points of the
// fragment.
TextFragment fragmentFrom(const TextProps& f)
{
    TextFragment out;
    out.style = f.style;
    out.color = f.color;
    out.verticalAlignment = f.verticalAlignment;
    out.lineBreak = f.lineBreak;
    out.isTab = f.isTab;
    out.paragraphBreak = f.paragraphBreak;
    out.columnBreak = f.columnBreak;
    out.isField = f.isField;
    return out;
}

// Compares just what selects a font; size, slant, tracking and width factor are compared in
// sameFormat.
bool sameFonts(const WzGiTextStyle& a, const WzGiTextStyle& b)
{
    return a.fileName() == b.fileName() && a.typeface() == b.typeface() &&
           a.bigFontFileName() == b.bigFontFileName() && a.fontDescriptor() == b.fontDescriptor();
}

// Decides whether mergeFragments may join two neighbours. The decoration flags are compared on the
// fragments because setDecorations has already cleared them in the styles. Measures may differ by
// 1e-10, so rounding does not split a text. Halves of a stack never match, which keeps a numerator
// from running into the text before it.
bool sameFormat(const TextFragment& a, const TextFragment& b)
{
    const WzGiTextStyle &s = a.style, &t = b.style;
    return a.color == b.color && a.verticalAlignment == b.verticalAlignment && a.underlined == b.underlined &&
           a.overlined == b.overlined && a.strikethrough == b.strikethrough && s.flags() == t.flags() &&
           std::fabs(s.obliquingAngle() - t.obliquingAngle()) <= 1e-10 &&
           std::fabs(s.trackingPercent() - t.trackingPercent()) <= 1e-10 &&
           std::fabs(s.xScale() - t.xScale()) <= 1e-10 && std::fabs(s.textSize() - t.textSize()) <= 1e-10 &&
           sameFonts(s, t) && !a.isStackTop && !a.isStackBottom && !b.isStackTop && !b.isStackBottom;
}

bool onlyBlanks(const std::u16string& s)
{
    // all_of is true for an empty range, so the first test makes an empty text count as not blank;
    // callers that also accept empty text ask for that separately.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char16_t c) { return c == u' '; });
}

// Removes only U+0020; a TAB or any other space character stops it. A text of blanks alone ends up
// empty.
void trimTrailingBlanks(std::u16string& s)
{
    while (!s.empty() && s.back() == u' ') s.pop_back();
}

// The decoration lines of a run's output from its measured joined text.
void setDecorations(TextFragment& out, const TextProps& measured, const WzGePoint3d& at, double toX)
{
    const double h = measured.textHeight();
    // Both ends are offsets from the run's position: lineFromX comes from the measurement, toX
    // from the caller, since a tab has an advance but no measured text.
    const double from = at.x + measured.lineFromX, to = at.x + toX;
    WzGiTextStyle& style = out.style.edit();
    if (style.isUnderlined())
    {
        out.underlined = true;
        const double y = at.y + wzmtext::underlineLevel(h);
        out.editLinePoints().underlineStart = WzGePoint3d(from, y, at.z);
        out.editLinePoints().underlineEnd = WzGePoint3d(to, y, at.z);
        // The line now exists as points and a flag, so the switch in the style goes off; left on,
        // the style would still ask for a line of its own. The overline and strike below follow
        // the same pattern.
        style.setUnderlined(false);
    }
    if (style.isOverlined())
    {
        out.overlined = true;
        const double y = at.y + wzmtext::overlineLevel(h);
        out.editLinePoints().overlineStart = WzGePoint3d(from, y, at.z);
        out.editLinePoints().overlineEnd = WzGePoint3d(to, y, at.z);
        style.setOverlined(false);
    }
    if (style.isStriked())
    {
        out.strikethrough = true;
        const double y = at.y + h / 2.0;
        out.editLinePoints().strikeStart = WzGePoint3d(from, y, at.z);
        out.editLinePoints().strikeEnd = WzGePoint3d(to, y, at.z);
        style.setStriked(false);
    }
}

// The two halves of a stacked fraction and its bar.
void splitStack(const TextProps& f, const WzGePoint3d& at, std::vector<TextFragment>& placed)
{
    // Type '#' sets the halves side by side with a slanted bar, '/' sets them above each other
    // with a level bar, and other types set them above each other without a bar.
    const wzmtext::StackProps& s = f.stack;
    const double h = f.textHeight();
    const double H = s.upperHeight + s.lowerHeight, L = s.lowerHeight;
    const bool upperEmpty = s.upper.empty(), lowerEmpty = s.lower.empty();
    TextFragment upper = fragmentFrom(f), lower = fragmentFrom(f);
    upper.text = s.upper;
    lower.text = s.lower;
    upper.isStackTop = true;
    lower.isStackBottom = true;
    clearFragmentDecorations(upper.style);
    clearFragmentDecorations(lower.style);
    double upperX, lowerX, upperY, lowerY;
    WzGePoint3d barStart, barEnd;
    bool bar = false;
    if (s.type == u'#')
    {
        // With h = 6 and both halves 4 high, H is 8: the upper half is raised by 4 and the lower
        // one stays on the baseline. When one half is empty, the other moves away from the middle
        // by h / 6.
        upperY = at.y + H / 2.0 + (lowerEmpty ? h / 6.0 : 0.0);
        upperX = at.x - s.upperLeft;
        lowerY = at.y - (upperEmpty ? h / 6.0 : 0.0);
        lowerX = at.x + s.upperWidth + h / 3.0 - s.lowerLeft;
        // The lower half begins h / 3 after the upper one, and the bar's centre lies in the middle
        // of that gap, h / 6 on.
        const double cx = at.x + s.upperWidth + h / 6.0;
        const double cy = at.y + H / 2.0 + (upperEmpty || lowerEmpty ? h / 6.0 : 0.0);
        // 0.959931 radians is 55 degrees. The bar reaches h to each side of its centre, so it is
        // 2h long.
        const double c55 = std::cos(0.959931), s55 = std::sin(0.959931);
        barStart = WzGePoint3d(cx - c55 * h, cy - s55 * h, at.z);
        barEnd = WzGePoint3d(cx + c55 * h, cy + s55 * h, at.z);
        bar = true;
    }
    else
    {
        // The level of the bar, from which the lower half hangs. With one half empty the level
        // depends on the alignment: for alignment 0 and an empty upper half, h / 6 + L cancels out
        // in lowerY and the lower half stands on the baseline.
        double fy = at.y + H / 2.0;
        if (f.verticalAlignment == 2 && (upperEmpty || lowerEmpty))
            fy = at.y + h / 6.0;
        else if (f.verticalAlignment == 0 && lowerEmpty)
            fy = at.y + h / 6.0;
        else if (f.verticalAlignment == 0 && upperEmpty)
            fy = at.y + h / 6.0 + L;
        lowerY = fy - h / 6.0 - L;
        // Keeps h / 6 between the bar and the upper half. With h = 6, H = 8 and L = 4 the bar lies
        // at 4, the upper half at 5 and the lower half at -1, so its top at 3 is also 1 away from
        // the bar.
        upperY = (L != 0.0 || f.verticalAlignment == 1) ? at.y + h / 6.0 + H / 2.0 : at.y + h / 3.0;
        const double width = f.inkWidth;
        if (s.type == u'/')
        {
            // Each half is centred in the ink width of the whole stack: a half 4 wide in a stack
            // 10 wide starts 3 in, less its own left offset.
            upperX = at.x + (width - s.upperWidth) / 2.0 - s.upperLeft;
            lowerX = at.x + (width - s.lowerWidth) / 2.0 - s.lowerLeft;
            barStart = WzGePoint3d(at.x, fy, at.z);
            barEnd = WzGePoint3d(at.x + width, fy, at.z);
            bar = true;
        }
        else
        {
            upperX = at.x - s.upperLeft;
            lowerX = at.x - s.lowerLeft;
        }
        // The shift always moves one half to the right and never left of the start: -2 moves the
        // upper half by 2, +2 the lower one.
        if (s.alignShift < 0.0)
            upperX -= s.alignShift;
        else
            lowerX += s.alignShift;
    }
    upper.position = WzGePoint3d(upperX, upperY, at.z);
    lower.position = WzGePoint3d(lowerX, lowerY, at.z);
    // Only one fragment carries the bar, so it is not drawn twice: the upper half, or the lower
    // one when the upper has no text.
    TextFragment& withBar = upperEmpty ? lower : upper;
    withBar.hasBar = bar;
    // Without a bar its points stay at the origin, where unwritten ones lie.
    if (bar)
    {
        withBar.editLinePoints().barStart = barStart;
        withBar.editLinePoints().barEnd = barEnd;
    }
    if (!upperEmpty || (bar && lowerEmpty)) placed.push_back(upper);
    if (!lowerEmpty) placed.push_back(lower);
}

// The characters and blanks of a line: a stack counts its longer part, the
// last run's trailing blanks do not count.
std::size_t countCharacters(const TextLine& line, const std::vector<TextProps>& list, std::size_t& blanks)
{
    std::size_t chars = 0;
    blanks = 0;
    for (std::size_t r = 0; r < line.runs.size(); ++r)
    {
        const TextProps& first = list[line.runs[r].fragments.front()];
        if (first.isStacked)
        {
            // "1/16" counts as 2 characters, and blanks inside a stack are not counted, since a
            // stack is not spread internally.
            chars += std::max(first.stack.upper.size(), first.stack.lower.size());
            continue;
        }
        std::u16string joined;
        for (std::size_t index : line.runs[r].fragments) joined += list[index].text;
        // Must match the trimming in placeJustified, or the room would be shared among blanks that
        // are not placed. "a b  " as the last run counts 3 characters and 1 blank.
        if (r + 1 == line.runs.size()) trimTrailingBlanks(joined);
        chars += joined.size();
        blanks += std::size_t(std::count(joined.begin(), joined.end(), u' '));
    }
    return chars;
}

// Turns runs into fragments, whole with placeRun or in spread pieces with placeJustified. It keeps
// a reference to the fragment list, which must outlive it.
class LinePlacer
{
public:
    LinePlacer(std::vector<TextProps>& list, WzDbDatabase* pDb) : m_list(list), m_pDb(pDb) {}

    // One run at the pen.
    void placeRun(const TextWord& run, const WzGePoint3d& at, bool lastOfLine, std::vector<TextFragment>& placed)
    {
        // A run must hold at least one fragment. The first one gives the format of the whole run;
        // the others add text and advance.
        const TextProps& first = m_list[run.fragments.front()];
        if (first.isStacked)
        {
            splitStack(first, at, placed);
            return;
        }
        TextFragment out = fragmentFrom(first);
        out.position = at;
        double endX = 0.0;
        for (std::size_t index : run.fragments)
        {
            out.text += m_list[index].text;
            endX += m_list[index].advance;
        }
        out.endX = endX;
        const WzGiTextStyle& style = first.style;
        if (style.isUnderlined() || style.isOverlined() || style.isStriked())
        {
            // Text is measured for the extent of its lines. A tab has none, so its lines run over
            // its advance; a run with neither loses them.
            if (!out.text.empty())
            {
                // The joined text is measured on a copy, so the list keeps the single fragment's
                // values. The copied measurement covers the first fragment alone, hence the reset
                // of the measured flag. Trailing blanks are cut here only for the line's extent;
                // the output text still has them.
                TextProps joined = first;
                joined.text = out.text;
                if (lastOfLine) trimTrailingBlanks(joined.text);
                joined.measured = false;
                wzmtext::measureFragment(joined, m_pDb);
                setDecorations(out, joined, at, joined.lineToX);
            }
            else if (first.isTab)
                setDecorations(out, first, at, first.advance);
            else
            {
                clearFragmentDecorations(out.style);
            }
        }
        placed.push_back(out);
    }

    // A run of a justified (4) or distributed (5) line from the pen, which it
    // moves on: blanks or characters take the extra room.
    void placeJustified(const TextWord& run, WzGePoint3d& at, bool lastOfLine, double extra, int alignment,
                        std::vector<TextFragment>& out)
    {
        const TextProps& first = m_list[run.fragments.front()];
        if (first.isStacked)
        {
            splitStack(first, at, out);
            at.x += first.advance;
            return;
        }
        // A bare line break becomes a marker at the pen. It does not move the pen and takes no
        // share of the extra room.
        if (first.lineBreak && !first.hasText())
        {
            TextFragment marker = fragmentFrom(first);
            marker.position = at;
            out.push_back(marker);
            return;
        }
        std::u16string collected;
        // Places one piece at the pen, then moves the pen by the piece's own end plus one share of
        // the extra room for each gap. The share is not part of endX.
        auto emit = [&](std::u16string text, double gaps) {
            if (text.empty()) return;
            TextFragment f = fragmentFrom(first);
            f.position = at;
            f.text = std::move(text);
            measureEnd(f);
            out.push_back(f);
            at.x += f.endX + extra * gaps;
        };
        std::u16string joined;
        for (std::size_t index : run.fragments) joined += m_list[index].text;
        if (lastOfLine) trimTrailingBlanks(joined);
        if (alignment == 5)
        {
            // Each character becomes a fragment followed by one share. The share after the last
            // one draws nothing, which is why placeLine divides by one less than the characters:
            // "abc" with 6 to spare gets 3 twice.
            for (char16_t c : joined) emit(std::u16string(1, c), 1.0);
            return;
        }
        for (char16_t c : joined)
        {
            // A piece ends where a visible character follows a blank: "a  b" gives "a  " with two
            // shares, then "b" with none.
            if (c != u' ' && !collected.empty() && collected.back() == u' ')
            {
                std::size_t blanks = 0;
                while (blanks < collected.size() && collected[collected.size() - 1 - blanks] == u' ') ++blanks;
                emit(std::move(collected), double(blanks));
                // A moved-from string has an unspecified value, so it is cleared before it
                // collects the next piece.
                collected.clear();
            }
            collected.push_back(c);
        }
        emit(std::move(collected), 0.0);
    }

    void measureEnd(TextFragment& f)
    {
        double a, b, c, d, e;
        wzmtext::measureString(m_pDb, f.style, f.text, a, b, c, d, e);
        f.endX = e;
    }

private:
    std::vector<TextProps>& m_list;
    WzDbDatabase* m_pDb;
};

// Holds one fragment back and lengthens it while the next one matches; it goes to the output when
// one does not. Tabs, fields and bars stay apart, and nothing is joined past a line break.
void mergeFragments(const std::vector<TextFragment>& placed, std::vector<TextFragment>& out)
{
    if (placed.empty()) return;
    TextFragment held = placed.front();
    for (std::size_t i = 1; i < placed.size(); ++i)
    {
        const TextFragment& next = placed[i];
        if (sameFormat(held, next) && !held.isTab && !next.isTab && !held.isField && !next.isField &&
            !held.lineBreak && !next.hasBar && !held.hasBar)
        {
            held.text += next.text;
            // endX is relative to the fragment's start: held at 10, next at 14 with an end of 3
            // gives 7, including any gap between the two.
            held.endX = next.position.x + next.endX - held.position.x;
            // Alike formats draw alike lines: both have points or neither.
            if (held.lines.points() || next.lines.points())
            {
                const wzmtext::TextFragmentLinePoints n = next.linePoints();
                wzmtext::TextFragmentLinePoints& l = held.editLinePoints();
                // Only the ends move on; the start points and levels stay those of the first
                // fragment.
                l.underlineEnd.x = n.underlineEnd.x;
                l.overlineEnd.x = n.overlineEnd.x;
                l.strikeEnd.x = n.strikeEnd.x;
            }
            // The break of the joined part now ends the whole fragment and stops further merging.
            held.lineBreak = next.lineBreak;
            continue;
        }
        out.push_back(std::move(held));
        held = next;
    }
    out.push_back(std::move(held));
}
} // namespace

namespace wzmtext
{
// Finds the line's start, lowers the pen to the baseline, then takes one of two ways. A justified
// line with room to spare is spread straight into the output and returns early. Otherwise the runs
// are collected, merged, and cleared of trailing blanks. Either way the last fragment carries the
// line break. The pen's x is not changed.
void placeLine(TextLine& line, WzGePoint3d& pen, bool centred, bool rightAligned, bool firstLine,
               const ParagraphProps& paragraph, std::vector<TextProps>& list, WzDbDatabase* pDb, double blockWidth,
               std::vector<TextFragment>& out)
{
    const double L = pen.x;
    // An unlimited width counts as 0, which keeps the start finite and leaves a justified line
    // nothing to spread into.
    const double W = std::isfinite(blockWidth) ? blockWidth : 0.0;
    // Alignment 4 leaves the paragraph's last line unspread; alignment 5 spreads that one too.
    const bool justify = paragraph.hasAlignment && (paragraph.alignment == 5 ||
                                                    (paragraph.alignment == 4 && !line.lastLine));
    double start;
    if (justify)
        start = centred ? L - W / 2.0 : rightAligned ? L - W : L + line.startX;
    else if (centred)
    {
        double ink = line.inkWidth;
        if (paragraph.hasHangingIndent())
            ink -= firstLine ? paragraph.leftIndentClamped() + paragraph.firstLineIndent : paragraph.leftIndentClamped();
        start = L - ink / 2.0;
    }
    else if (rightAligned)
        start = L - line.inkWidth;
    else
        start = L + line.startX;
    // The origin that tab ends count from. It depends on the start, so it is set again below when
    // the start changes.
    double zero = start - line.startX;
    pen.y -= line.baselineOffset;

    LinePlacer placer(list, pDb);
    if (justify)
    {
        std::size_t blanks = 0;
        const std::size_t chars = countCharacters(line, list, blanks);
        const double fill = W - (std::isfinite(paragraph.rightIndent) ? paragraph.rightIndent : 0.0);
        const double lineStart = justify && !centred && !rightAligned ? L : start;
        const double indent = std::max(0.0, paragraph.leftIndent + (firstLine ? paragraph.firstLineIndent : 0.0));
        // With a fill of 100, ink of 82 and no indent, "a b c" has 2 blanks and each gets 9;
        // distributed, its 5 characters have 4 gaps of 4.5.
        const double gaps = paragraph.alignment == 5 ? (chars >= 2 ? double(chars - 1) : 0.0) : double(blanks);
        const double extra = gaps > 0.0 ? (fill - line.inkWidth - indent) / gaps : 0.0;
        // A line without gaps, or one already as wide as the room, is not spread; a negative share
        // would push its pieces over each other.
        if (gaps > 0.0 && extra > 1e-10 && std::isfinite(extra))
        {
            WzGePoint3d at(lineStart + indent, pen.y, pen.z);
            for (std::size_t r = 0; r < line.runs.size(); ++r)
            {
                TextWord& run = line.runs[r];
                // A run's metrics depend on whether it opens the line, so they are taken again
                // here before its left offset is used.
                computeMetrics(run, list, r == 0);
                at.x -= run.leftOffset;
                placer.placeJustified(run, at, r + 1 == line.runs.size(), extra, paragraph.alignment, out);
            }
            if (!out.empty())
            {
                out.back().lineBreak = true;
                trimTrailingBlanks(out.back().text);
            }
            // Skips mergeFragments on purpose: joining the pieces into one text would lose the
            // extra room between them.
            return;
        }
        // Not spread: centred in the room, or from the start when it fits.
        if (paragraph.alignment == 5 || line.inkWidth > fill)
            start = lineStart + fill / 2.0 - line.inkWidth / 2.0;
        else
            start = lineStart + indent;
        zero = start - line.startX;
    }
    std::vector<TextFragment> placed;
    double x = start;
    const double alignHeight = line.alignHeight();
    for (std::size_t r = 0; r < line.runs.size(); ++r)
    {
        TextWord& run = line.runs[r];
        computeMetrics(run, list, r == 0);
        run.width += run.leftOverhang;
        double runStart = x - run.leftOffset;
        if (r > 0)
        {
            const TextWord& before = line.runs[r - 1];
            const TextProps& last = list[before.fragments.back()];
            // After a tab the run starts at the tab's end and not at the summed widths: an origin
            // of 5 and an end of 20 give 25. The tab's own fragment moves there too. Text is
            // shifted by its box's left edge; a stack applies its own left offsets in splitStack.
            if (last.isTab)
            {
                const double tabX = zero + last.endX;
                if (!placed.empty() && placed.back().isTab) placed.back().position.x = tabX;
                const TextProps& head = list[run.fragments.front()];
                runStart = tabX - (head.isStacked ? 0.0 : head.boxMinX);
            }
        }
        // In an align height of 10, a run 4 high is raised by 3 for alignment 1 and by 6 for
        // alignment 2; otherwise it stays on the baseline.
        double dy = 0.0;
        if (run.verticalAlignment == 1)
            dy = (alignHeight - run.height) / 2.0;
        else if (run.verticalAlignment == 2)
            dy = alignHeight - run.height;
        placer.placeRun(run, WzGePoint3d(runStart, pen.y + dy, pen.z), r + 1 == line.runs.size(), placed);
        // Counted from runStart and not from the old x, so a jump to a tab stop carries on to the
        // runs after it.
        x = runStart + run.width;
    }
    // The output may already hold earlier lines; this mark keeps the clean-up below from reaching
    // them.
    const std::size_t firstOut = out.size();
    mergeFragments(placed, out);
    if (out.size() == firstOut)
    {
        // A line without runs still ends.
        TextFragment end;
        end.position = WzGePoint3d(start, pen.y, pen.z);
        end.lineBreak = true;
        out.push_back(end);
        return;
    }
    // Blanks at the end of a line carry no underline or overline.
    std::size_t k = out.size();
    // Walks back over blank and empty fragments and stops at a tab or at visible text, leaving k
    // just past that fragment. Strike lines are kept.
    while (k > firstOut)
    {
        TextFragment& f = out[k - 1];
        if (f.isTab || !(onlyBlanks(f.text) || f.text.empty())) break;
        f.underlined = f.overlined = false;
        --k;
    }
    // If fragments were passed over, the one before them may itself end in blanks. They are cut
    // first and the text measured again, so its underline and overline stop at the last visible
    // character.
    if (k > firstOut && k < out.size())
    {
        TextFragment& f = out[k - 1];
        if ((f.underlined || f.overlined) && !f.text.empty() && f.text.back() == u' ')
        {
            trimTrailingBlanks(f.text);
            placer.measureEnd(f);
            wzmtext::TextFragmentLinePoints& l = f.editLinePoints();
            l.underlineEnd.x = l.overlineEnd.x = f.position.x + f.endX;
        }
    }
    TextFragment& last = out.back();
    last.lineBreak = true;
    trimTrailingBlanks(last.text);
}

void placeVerticalLine(TextLine& line, WzGePoint3d& pen, bool middle, bool bottom, std::vector<TextProps>& list,
                       std::vector<TextFragment>& out)
{
    const double length = line.advance - line.trailingBearing;
    double y = pen.y + (middle ? length / 2.0 : bottom ? length : 0.0);
    const std::size_t firstOut = out.size();
    for (std::size_t r = 0; r < line.runs.size(); ++r)
    {
        TextWord& run = line.runs[r];
        computeMetrics(run, list, r == 0);
        const TextProps& first = list[run.fragments.front()];
        // Along a vertical line widths count downwards in y, while the left offset moves the run
        // sideways.
        const WzGePoint3d at(pen.x - run.leftOffset, y, pen.z);
        if (first.isStacked)
        {
            // The upper half above the lower one, down the column.
            for (const bool upperHalf : {true, false})
            {
                TextFragment half = fragmentFrom(first);
                half.text = upperHalf ? first.stack.upper : first.stack.lower;
                if (half.text.empty()) continue;
                half.isStackTop = upperHalf;
                half.isStackBottom = !upperHalf;
                // The lower half starts below the upper one by the upper's width, which here is
                // its extent down the column.
                half.position = upperHalf ? at : WzGePoint3d(at.x, at.y - first.stack.upperWidth, at.z);
                half.endX = upperHalf ? first.stack.upperWidth : first.stack.lowerWidth;
                out.push_back(std::move(half));
            }
        }
        else
        {
            TextFragment f = fragmentFrom(first);
            f.position = at;
            for (std::size_t index : run.fragments)
            {
                f.text += list[index].text;
                f.endX += list[index].advance;
            }
            // Vertical text draws no decoration lines.
            clearFragmentDecorations(f.style);
            // A run without text is kept only if it carries a break or a tab; anything else would
            // be an empty fragment.
            if (!f.text.empty() || f.lineBreak || f.isTab || f.columnBreak || f.paragraphBreak) out.push_back(std::move(f));
        }
        y -= run.width;
    }
    // A line that placed nothing still yields one empty fragment, so that its line break is not
    // lost.
    if (out.size() == firstOut)
    {
        TextFragment end;
        end.position = WzGePoint3d(pen.x, y, pen.z);
        end.lineBreak = true;
        out.push_back(end);
    }
    else
    {
        out.back().lineBreak = true;
        trimTrailingBlanks(out.back().text);
    }
    // Moves on only after the runs are placed, whereas placeLine lowers its pen before placing
    // them.
    pen.x += line.baselineOffset;
}
} // namespace wzmtext
