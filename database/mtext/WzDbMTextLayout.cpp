// Plain paragraphs of multiline text contents and their placement in lines.

#include "database/mtext/WzDbMTextLayout.h"

#include <algorithm>
#include <cmath>

#include "database/mtext/contents/WzMTextContents.h"
#include "runtime/WzString.h"

namespace
{
bool finitePoint(const WzGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// A unit vector of v, or the fallback for a zero or non-finite one.
WzGeVector3d unitOr(const WzGeVector3d& v, const WzGeVector3d& fallback)
{
    const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // The limit also keeps the division below from blowing up a vector that is only rounding
    // noise.
    if (!std::isfinite(len) || len < 1e-12) return fallback;
    return WzGeVector3d(v.x / len, v.y / len, v.z / len);
}
} // namespace

namespace wzmtext
{
std::vector<std::u16string> plainParagraphs(const WzString& contents)
{
    const WzString prepared = prepareMTextContents(contents);
    const ContentsReading reading =
        readContents(std::u16string(prepared.chars(), std::size_t(prepared.getLength())), TextProps(), ReadOptions());
    // Starting with one paragraph keeps back() valid and makes empty contents one empty paragraph.
    std::vector<std::u16string> out(1);
    for (const TextProps& f : reading.fragments)
    {
        // The first matching kind wins, and only the last branch takes the fragment's own text.
        // Two breaks in a row leave an empty paragraph between them, which later takes up a line.
        if (f.isStacked)
            out.back() += f.stack.upper + u"/" + f.stack.lower;
        else if (f.isTab)
            out.back() += u' ';
        else if (f.lineBreak)
            out.emplace_back();
        else
            out.back() += f.text;
    }
    return out;
}

// Works in three passes: wrap and measure the lines, sum up baselines and block height, then place
// each line. Placement has to come last because the attachment needs the full height.
std::vector<PlainLine> layoutPlain(const PlainLayoutData& data, const std::vector<std::u16string>& paragraphs,
                                   const Measure& measure, double* pActualWidth, double* pActualHeight)
{
    const double h = std::isfinite(data.textHeight) && data.textHeight > 0.0 ? data.textHeight : 0.2;
    const double factor =
        std::isfinite(data.lineSpacingFactor) && data.lineSpacingFactor > 0.0 ? data.lineSpacingFactor : 1.0;
    // Tiny, negative and non-finite widths become exactly 0, which the equality test in the loop
    // relies on.
    const double width = std::isfinite(data.width) && data.width > 1e-10 ? data.width : 0.0;

    struct Line
    {
        std::u16string text;
        double advance = 0.0;
        double descent = 0.0;
    };
    std::vector<Line> lines;
    // Trailing blanks go before measuring, so they do not shift centred or right-aligned lines. A
    // line left empty is still stored, with advance 0, to hold its place.
    auto finish = [&](const std::u16string& text) {
        Line line;
        line.text = text;
        while (!line.text.empty() && (line.text.back() == u' ' || line.text.back() == char16_t(0xA0)))
            line.text.pop_back();
        if (!line.text.empty()) measure(line.text, line.advance, line.descent);
        lines.push_back(line);
    };
    for (const std::u16string& paragraph : paragraphs)
    {
        if (width == 0.0)
        {
            finish(paragraph);
            continue;
        }
        // Greedy wrapping at blanks: a word goes to the next line when the
        // line with it would be wider than the reference width.
        std::u16string current;
        std::size_t i = 0;
        while (i < paragraph.size())
        {
            std::size_t end = paragraph.find(u' ', i);
            // A word includes the blank after it: "ab cd" splits into "ab " and "cd". This way the
            // pieces join up again unchanged.
            end = end == std::u16string::npos ? paragraph.size() : end + 1;
            const std::u16string word = paragraph.substr(i, end - i);
            std::u16string trial = current + word;
            std::u16string trimmed = trial;
            while (!trimmed.empty() && trimmed.back() == u' ') trimmed.pop_back();
            double advance = 0.0, descent = 0.0;
            if (!trimmed.empty()) measure(trimmed, advance, descent);
            // The trial is measured without its trailing blanks, so a blank past the edge forces
            // no wrap, and the tolerance absorbs rounding on an exact fit. The test for an empty
            // line lets an overlong word stand alone. At one unit per character and width 10,
            // "aaaa bbbb cccc" gives "aaaa bbbb" (9) and "cccc", as all three would need 14.
            if (advance > width * (1.0 + 1e-9) && !current.empty())
            {
                finish(current);
                current = word;
            }
            else
                current = trial;
            i = end;
        }
        finish(current);
    }

    // Baselines below the top of the block, and the block's height.
    std::vector<double> baselines;
    double sum = 0.0, actualWidth = 0.0;
    for (std::size_t k = 0; k < lines.size(); ++k)
    {
        // With h 3 and factor 1 the baselines lie 3, 8 and 13 below the top.
        sum += k == 0 ? h : 5.0 / 3.0 * factor * h;
        baselines.push_back(sum);
        actualWidth = std::max(actualWidth, lines[k].advance);
    }
    double height = sum;
    // Room below the last baseline: a third of the height for style 2 (13 + 1 = 14 in that
    // example), otherwise the depth of the last line's lowest glyph, with a positive descent
    // counted as 0.
    if (!lines.empty()) height += data.lineSpacingStyle == 2 ? h / 3.0 : -std::min(0.0, lines.back().descent);

    const int attachment = data.attachment >= 1 && data.attachment <= 9 ? data.attachment : 1;
    // Attachment 6 gives row 1 and column 2, middle right.
    const int row = (attachment - 1) / 3, column = (attachment - 1) % 3;
    const double top = row == 0 ? 0.0 : row == 1 ? height / 2.0 : height;

    const WzGeVector3d z = unitOr(data.normal, WzGeVector3d(0.0, 0.0, 1.0));
    WzGeVector3d x = unitOr(data.direction, WzGeVector3d(1.0, 0.0, 0.0));
    // A direction out of the text's plane is taken into it.
    const double along = x.x * z.x + x.y * z.y + x.z * z.z;
    // Projection shortens the vector, so it is normalised again; a direction parallel to the
    // normal leaves nothing and falls back to the X axis.
    x = unitOr(WzGeVector3d(x.x - along * z.x, x.y - along * z.y, x.z - along * z.z),
               WzGeVector3d(1.0, 0.0, 0.0));
    const WzGeVector3d y = z.crossProduct(x);
    const WzGePoint3d origin = finitePoint(data.location) ? data.location : WzGePoint3d();

    std::vector<PlainLine> out;
    for (std::size_t k = 0; k < lines.size(); ++k)
    {
        // Skipped only here, after its baseline was counted, so the lines below keep their
        // distance.
        if (lines[k].text.empty()) continue;
        // Each line is aligned by its own advance: one of 8 starts at 0, -4 or -8.
        const double lx = column == 0 ? 0.0 : column == 1 ? -lines[k].advance / 2.0 : -lines[k].advance;
        const double ly = top - baselines[k];
        PlainLine line;
        line.text = lines[k].text;
        line.direction = x;
        line.normal = z;
        line.position = WzGePoint3d(origin.x + x.x * lx + y.x * ly, origin.y + x.y * lx + y.y * ly,
                                    origin.z + x.z * lx + y.z * ly);
        out.push_back(line);
    }
    if (pActualWidth) *pActualWidth = actualWidth;
    if (pActualHeight) *pActualHeight = height;
    return out;
}
} // namespace wzmtext
