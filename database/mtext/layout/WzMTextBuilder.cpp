// Grouping the fragments of multiline text into words and breaking the
// words of each paragraph into lines against the reference width.

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "database/mtext/contents/WzMTextContents.h"
#include "database/mtext/contents/WzMTextMeasure.h"
#include "database/mtext/layout/WzMTextLines.h"
#include "database/registry/WzDbDatabase.h"
#include "database/text/WzDbTextMeasure.h"
#include "gi/WzGiTextStyle.h"
#include "runtime/text/WzCharMapper.h"
#include "runtime/host/WzDbHostAppServices.h"

namespace
{
using wzmtext::TextLine;
using wzmtext::TextProps;
using wzmtext::TextWord;

bool startsWithBlank(const TextProps& f) { return !f.isStacked && !f.text.empty() && f.text[0] == u' '; }
bool endsWithBlank(const TextProps& f) { return !f.isStacked && !f.text.empty() && f.text.back() == u' '; }

double leftBearingOf(const TextProps& f)
{
    if (f.isStacked) return 0.0;
    return f.style.isShxFont() ? f.boxMinX : std::max(0.0, f.boxMinX);
}

bool onlyBlanksOf(const TextProps& f)
{
    return !f.isStacked && std::all_of(f.text.begin(), f.text.end(), [](char16_t c) { return c == u' '; });
}

// Vertical text: the line's length runs down, its column width across.
void addVerticalFragmentToLine(TextLine& line, const TextProps& f)
{
    const double h = f.textHeight();
    const double top = std::max(f.boxMaxY, h);
    if (top > line.ascent)
    {
        if (f.boxMaxY > line.ascent) line.ascentTextHeight = h;
        line.ascent = top;
    }
    const double wf = f.style.xScale();
    line.maxTextHeight = std::max(line.maxTextHeight, std::isfinite(wf) ? h * wf : h);
    line.columnBreakAfter = line.columnBreakAfter || f.columnBreak;
    if (f.isStacked) line.stackHeight = std::max(line.stackHeight, f.stack.height);
    if (f.hasText())
    {
        const bool blanks = onlyBlanksOf(f);
        line.lastTextHeight = h;
        if (!f.isStacked) line.descent = std::min(line.descent, f.boxMinY);
        line.trailingBearing = blanks ? 0.0 : f.advance - f.inkWidth;
        const bool firstInked = line.columnWidth == 0.0;
        line.columnWidth = std::max(line.columnWidth, f.crossSize);
        if (h / 6.0 > line.columnWidth && !blanks) line.columnWidth += h / 3.0;
        line.leftBearing = firstInked ? f.verticalLeft : std::min(line.leftBearing, f.verticalLeft);
        if (!blanks) line.inkRight = line.advance + f.inkWidth;
    }
    line.advance += f.advance;
}

void addFragmentToLine(TextLine& line, const TextProps& f)
{
    if (line.vertical) return addVerticalFragmentToLine(line, f);
    const double h = f.textHeight();
    const double top = std::max(f.boxMaxY, h);
    if (top > line.ascent)
    {
        if (f.boxMaxY > line.ascent) line.ascentTextHeight = h;
        line.ascent = top;
    }
    line.maxTextHeight = std::max(line.maxTextHeight, h);
    line.columnBreakAfter = line.columnBreakAfter || f.columnBreak;
    if (f.isStacked) line.stackHeight = std::max(line.stackHeight, f.stack.height);
    if (f.hasText())
    {
        line.lastTextHeight = h;
        if (!f.isStacked) line.descent = std::min(line.descent, f.boxMinY);
        line.trailingBearing = f.advance - f.boxMaxX;
    }
    if (f.isStacked)
        line.inkRight = line.advance + f.inkWidth;
    else if (!f.isTab && f.hasText() && std::fabs(f.advance - f.trailingBlankWidth) > 1e-10)
        line.inkRight = line.advance + f.boxMaxX;
    line.advance += f.advance;
}

// Runs continue across words while the format does not change.
void addWordToLine(TextLine& line, const TextWord& word, const std::vector<TextProps>& list)
{
    for (std::size_t index : word.fragments)
    {
        const TextProps& f = list[index];
        const bool lastIsStack =
            !line.runs.empty() && !line.runs.back().fragments.empty() && list[line.runs.back().fragments.back()].isStacked;
        const bool otherSet = f.charset != 0 && f.charset != line.charset;
        if (line.runs.empty() || f.startsRun || f.isStacked || lastIsStack || otherSet) line.runs.emplace_back();
        line.runs.back().fragments.push_back(index);
        addFragmentToLine(line, f);
        line.charset = f.charset;
    }
}

class LineBreaker
{
public:
    LineBreaker(WzDbDatabase* pDb, wzmtext::LayoutData& data, std::vector<TextProps>& list,
                wzmtext::TextParagraph& paragraph)
        : m_pDb(pDb), m_list(list), m_paragraph(paragraph), m_longWordMet(data.longWordMet), m_height(data.textHeight),
          m_breakLong(data.breakLongWords), m_vertical(data.verticalLayout)
    {
        const wzmtext::ParagraphProps& p = paragraph.props;
        m_wrap = std::isfinite(data.width) && data.width > 0.0 && !(data.textHeight >= 10.0 * data.width);
        // Vertical lines have no indents: they run the whole width.
        m_limit = data.width - (m_vertical || !std::isfinite(p.rightIndent) ? 0.0 : p.rightIndent);
        const double start = m_vertical ? 0.0 : std::max(0.0, finite(p.leftIndent) + finite(p.firstLineIndent));
        m_line.startX = m_pen = m_textEnd = start;
        m_line.vertical = m_vertical;
    }

    void run(std::vector<TextWord>& words)
    {
        m_pWords = &words;
        for (m_index = 0; m_index < words.size(); ++m_index) place(words[m_index]);
        if (!m_line.empty()) closeLine();
        if (!m_paragraph.lines.empty()) m_paragraph.lines.back().lastLine = true;
    }

private:
    static double finite(double v) { return std::isfinite(v) ? v : 0.0; }

    const TextProps& first(const TextWord& w) const { return m_list[w.fragments.front()]; }
    bool isLineEnd(const TextWord& w) const
    {
        return !w.fragments.empty() && m_list[w.fragments.back()].lineBreak;
    }

    void closeLine()
    {
        m_paragraph.lines.push_back(std::move(m_line));
        m_line = TextLine();
        m_line.startX = m_pen = m_textEnd = m_vertical ? 0.0 : m_paragraph.props.leftIndentClamped();
        m_line.vertical = m_vertical;
    }

    void add(TextWord& word)
    {
        addWordToLine(m_line, word, m_list);
        const double visibleEnd = m_pen + word.visibleWidth;
        m_textEnd = visibleEnd;
        m_pen += word.width;
        if (word.width - word.visibleWidth > m_height)
        {
            const TextProps& last = m_list[word.fragments.back()];
            const double end = m_pen - (last.advance - last.inkWidth);
            m_textEnd = end > visibleEnd + 1e-10 ? end : m_pen;
        }
    }

    // A tab at the start of a word: its marker takes the room up to where
    // the text after it starts. False when the word is dropped.
    bool resolveTab(TextWord& word)
    {
        const wzmtext::ParagraphProps& p = m_paragraph.props;
        int kind = 0;
        double stop = wzmtext::nextTabStop(m_pen, m_textEnd, p.defaultTabSize, p.tabStops, false, &kind);
        if (m_wrap && stop > m_limit && m_line.empty())
        {
            stop = wzmtext::nextTabStop(m_pen, m_textEnd, p.defaultTabSize, p.tabStops, true, &kind);
            if (stop > m_limit)
            {
                if (word.fragments.size() == 1) return false;
                word.fragments.erase(word.fragments.begin());
                return true;
            }
        }
        if (p.hasHangingIndent() && !m_hangingTabUsed)
        {
            const double l = p.leftIndentClamped();
            if ((l > m_pen && l < stop) || stop < l)
            {
                stop = l;
                kind = 0;
                m_hangingTabUsed = true;
            }
        }
        wzmtext::computeMetrics(word, m_list, m_line.empty());
        // The text after the tab: this word without its tab marker.
        TextWord rest = word;
        rest.fragments.erase(rest.fragments.begin());
        double start = stop;
        if (!rest.fragments.empty())
        {
            wzmtext::computeMetrics(rest, m_list, false);
            if (kind == 1)
                start = stop - centredTextWidth(rest) / 2.0;
            else if (kind == 2)
                start = stop - centredTextWidth(rest);
            else if (kind == 3 || kind == 4)
                start = stop - widthBeforeSeparator(rest, kind == 3 ? u'.' : u',');
            else if (kind == 5)
                start = stop - rest.width;
        }
        if (!(start > m_pen + 1e-10)) start = m_pen;
        TextProps& tab = m_list[word.fragments.front()];
        tab.advance = tab.inkWidth = tab.trailingBlankWidth = tab.lineToX = start - m_pen;
        tab.endX = start;
        tab.boxMinX = tab.boxMaxX = 0.0;
        return true;
    }

    // The text a centre or right stop aligns: this word and the following
    // ones up to the next tab or line end that fit before the right limit,
    // less the trailing blanks of the last one taken.
    double centredTextWidth(const TextWord& rest)
    {
        double total = rest.width, trailing = rest.width - rest.visibleWidth;
        for (std::size_t k = m_index + 1; m_pWords && k < m_pWords->size(); ++k)
        {
            TextWord& next = (*m_pWords)[k];
            if (next.fragments.empty() || first(next).isTab || isLineEnd(next)) break;
            const bool hasText = std::any_of(next.fragments.begin(), next.fragments.end(),
                                             [&](std::size_t i) { return m_list[i].hasText(); });
            if (!hasText) continue;
            wzmtext::computeMetrics(next, m_list, false);
            if (m_wrap && m_pen + total + next.visibleWidth > m_limit + 1e-10) break;
            total += next.width;
            trailing = next.width - next.visibleWidth;
        }
        return total - trailing;
    }

    double widthBeforeSeparator(const TextWord& word, char16_t separator)
    {
        double sum = 0.0;
        for (std::size_t index : word.fragments)
        {
            const TextProps& f = m_list[index];
            const std::size_t at = f.isStacked ? std::u16string::npos : f.text.find(separator);
            if (at == std::u16string::npos)
            {
                sum += f.advance;
                continue;
            }
            if (at == 0) return sum - std::max(0.0, f.boxMinX);
            double a, b, c, d, e;
            wzmtext::measureString(m_pDb, f.style, f.text.substr(0, at), a, b, c, d, e);
            return sum + std::max(e, c) - (a > 1e-10 ? a : 0.0);
        }
        return word.width;
    }

    void place(TextWord& word)
    {
        if (word.fragments.empty()) return;
        // Vertical text has no tab stops.
        if (first(word).isTab && !m_vertical && !resolveTab(word)) return;
        wzmtext::computeMetrics(word, m_list, m_line.empty());
        const bool lineEnd = isLineEnd(word);
        if (!lineEnd && (!m_wrap || m_pen + word.visibleWidth <= m_limit + 1e-10))
            return add(word);
        if (lineEnd)
        {
            // A line feed right after a wrapped line adds no empty line.
            std::vector<TextLine>& lines = m_paragraph.lines;
            if (m_line.empty() && m_pen == 0.0 && !lines.empty() && lines.back().runs.size() == 1 &&
                !m_list[lines.back().runs.back().fragments.back()].lineBreak)
            {
                addWordToLine(lines.back(), word, m_list);
                return;
            }
            add(word);
            closeLine();
            return;
        }
        if (m_line.empty())
        {
            m_longWordMet = true;
            if (m_breakLong)
                return breakLongWord(word);
            add(word);
            closeLine();
            return;
        }
        const bool onlyTab = m_line.runs.size() == 1 && m_list[m_line.runs[0].fragments.front()].isTab &&
                             m_line.runs[0].fragments.size() == 1;
        if ((onlyTab && !first(word).isTab) || word.visibleWidth <= 0.0) return add(word);
        closeLine();
        if (first(word).isTab && !m_vertical && !resolveTab(word)) return;
        wzmtext::computeMetrics(word, m_list, true);
        if (m_wrap && word.visibleWidth > m_limit - m_pen) m_longWordMet = true;
        if (m_breakLong && m_wrap && word.visibleWidth > m_limit - m_pen) return breakLongWord(word);
        add(word);
    }

    // A word wider than a line: cut between characters into pieces that fill
    // whole lines; the last piece stays on the current line.
    void breakLongWord(TextWord& word)
    {
        TextWord current;
        for (std::size_t index : std::vector<std::size_t>(word.fragments))
        {
            if (m_list[index].isStacked || !m_list[index].hasText())
            {
                current.fragments.push_back(index);
                continue;
            }
            // A copy: pieces appended to the list may move its elements.
            const std::u16string all = m_list[index].text;
            const std::size_t count = all.size();
            // Pieces are searched among at most about twice the characters of
            // the fragment's average advance that fit: long words cost few
            // and short measurements.
            const double average = m_list[index].advance / double(count);
            std::size_t pos = 0;
            while (pos < count)
            {
                const std::size_t left = count - pos;
                const double room = m_limit - m_pen;
                std::size_t hi = left;
                if (average > 1e-12 && std::isfinite(room))
                {
                    const double guess = std::max(0.0, room) * 2.0 / average + 8.0;
                    if (guess < double(left)) hi = std::max<std::size_t>(1, std::size_t(guess));
                }
                // The longest head whose ink fits (at least one character),
                // found by bisection.
                std::size_t lo = 1;
                // Once the list is full the rest stays one piece: hostile
                // contents cannot make a fragment of every character.
                if (m_list.size() >= wzmtext::kMaxFragments) lo = hi = left;
                while (lo < hi)
                {
                    const std::size_t mid = lo + (hi - lo + 1) / 2;
                    if (inkOf(index, all.substr(pos, mid)) <= room + 1e-10)
                        lo = mid;
                    else
                        hi = mid - 1;
                }
                if (lo == 1 && !m_line.empty() && inkOf(index, all.substr(pos, 1)) > room + 1e-10)
                {
                    closeLine();
                    continue;
                }
                const std::size_t piece = appendPiece(index, all.substr(pos, lo));
                pos += lo;
                current.fragments.push_back(piece);
                if (pos >= count) break;
                wzmtext::computeMetrics(current, m_list, m_line.empty());
                add(current);
                closeLine();
                current = TextWord();
            }
        }
        if (current.fragments.empty()) return;
        wzmtext::computeMetrics(current, m_list, m_line.empty());
        add(current);
    }

    double inkOf(std::size_t index, const std::u16string& text)
    {
        double a, b, c, d, e;
        wzmtext::measureString(m_pDb, m_list[index].style, text, a, b, c, d, e);
        if (m_vertical) return m_list[index].style.isShxFont() ? std::max(0.0, -b) : d - b;
        return c - std::max(0.0, a);
    }

    std::size_t appendPiece(std::size_t index, const std::u16string& text)
    {
        // Copied without the whole word's characters: a piece's text must
        // not keep the word's buffer (long words would cost quadratic memory).
        TextProps& source = m_list[index];
        std::u16string whole = std::move(source.text);
        TextProps piece = source;
        source.text = std::move(whole);
        piece.text = text;
        piece.measured = false;
        piece.startsRun = true;
        wzmtext::measureFragment(piece, m_pDb);
        m_list.push_back(std::move(piece));
        return m_list.size() - 1;
    }

    WzDbDatabase* m_pDb;
    std::vector<TextProps>& m_list;
    wzmtext::TextParagraph& m_paragraph;
    bool& m_longWordMet;
    TextLine m_line;
    std::vector<TextWord>* m_pWords = nullptr;
    std::size_t m_index = 0;
    double m_height, m_limit = 0.0, m_pen = 0.0, m_textEnd = 0.0;
    bool m_wrap = false, m_breakLong = false, m_vertical = false, m_hangingTabUsed = false;
};

// Fragments merge into the word's last one when nothing separates them.
void addFragmentToWord(TextWord& word, std::vector<TextProps>& list, std::size_t index, WzDbDatabase* pDb)
{
    TextProps& f = list[index];
    if (!word.fragments.empty())
    {
        TextProps& last = list[word.fragments.back()];
        if (!f.startsRun && f.hasText() && !startsWithBlank(f) && !f.isTab && !f.isStacked && last.hasText() &&
            !last.isTab && !last.isStacked && !last.lineBreak)
        {
            last.text += f.text;
            last.measured = false;
            wzmtext::measureFragment(last, pDb);
            f.text.clear();
            return;
        }
    }
    word.fragments.push_back(index);
}

// A font that cannot tell counts as holding the character: nothing splits.
bool holdsGlyph(WzDbDatabase* pDb, const WzGiTextStyle& style, char16_t c)
{
    return textMeasurer().hasGlyph(pDb, style, c) != 0;
}

// The characters of a fragment that its font lacks go into pieces in the
// font the host names for them; the fragment keeps the characters before
// the first piece. TrueType fonts and the Unicode and first shape-font
// kinds split; other shape fonts draw what they lack themselves. A
// character whose character set differs from the current one marks the
// fragment with that set and, for a TrueType font, selects the font again
// in that set. True when pieces were made: they follow the fragment in the
// word, each starting a run.
// The host's answers within one layout: one question per character and font.
class SubstituteFonts
{
public:
    WzString fontFor(WzDbHostAppServices* pServices, WzRxObject* pFont, char16_t c, WzDbDatabase* pDb)
    {
        if (!pServices) return WzString();
        const auto key = std::make_pair(static_cast<const void*>(pFont), c);
        const auto it = m_answers.find(key);
        if (it != m_answers.end()) return it->second;
        const WzString name = pServices->fontForCharacter(pFont, char32_t(c), pDb);
        m_answers.emplace(key, name);
        return name;
    }

private:
    std::map<std::pair<const void*, char16_t>, WzString> m_answers;
};

bool splitByFontCoverage(TextWord& word, std::vector<TextProps>& list, std::size_t index, WzDbDatabase* pDb,
                         SubstituteFonts& substitutes)
{
    if (!pDb) return false;
    list[index].style.loadFonts(pDb);
    const std::uint32_t kind = textMeasurer().fontKind(list[index].style);
    const bool trueType = (kind & WzDbTextMeasurer::kTrueTypeFont) != 0;
    if (!trueType && (kind & (WzDbTextMeasurer::kUnicodeShapeFont | WzDbTextMeasurer::kFirstShapeFont)) == 0)
        return false;
    WzDbHostAppServices* pServices = pDb->appServices();
    WzString typeface;
    bool bold = false, italic = false;
    int charset = 0, pitch = 0;
    list[index].style.font(typeface, bold, italic, charset, pitch);
    // Mostly the font holds every character in its own set: nothing splits,
    // and the pieces below would only copy the style and the text.
    {
        const std::u16string& text = list[index].text;
        bool plain = list.size() + 1 < wzmtext::kMaxFragments;
        for (std::size_t i = 0; i < text.size() && plain; ++i)
        {
            const int needed = WzCharMapper::charsetOfCharacter(text[i]);
            plain = (needed == 0 || needed == charset) && holdsGlyph(pDb, list[index].style, text[i]);
        }
        if (plain) return false;
    }
    struct Piece
    {
        WzGiTextStyle style;
        std::u16string text;
        bool substitute = false;
        int charset = 0;  // of the fragment when the piece took its last character
    };
    // The fragment itself, then the pieces; `substitute` marks pieces in a
    // named font.
    std::vector<Piece> pieces{{list[index].style, {}, false, list[index].charset}};
    const std::u16string all = list[index].text;
    // Pieces stop where the list would outgrow its limit: the remaining
    // characters stay in the piece that collects them.
    auto full = [&]() { return list.size() + pieces.size() >= wzmtext::kMaxFragments; };
    for (char16_t c : all)
    {
        if (full())
        {
            pieces.back().text += c;
            continue;
        }
        const int needed = WzCharMapper::charsetOfCharacter(c);
        if (needed != 0 && needed != charset)
        {
            charset = needed;
            list[index].charset = needed;
            // A font named by its file ("simsun.ttc") has no typeface to
            // select in another set: the file's face stays.
            if (trueType && !typeface.isEmpty())
            {
                WzGiTextStyle& own = list[index].style;
                own.setFont(typeface, bold, italic, charset, pitch);
                own.loadFonts(pDb);
                if (!pieces.back().substitute && pieces.back().text.empty()) pieces.back().style = own;
            }
        }
        const WzGiTextStyle& own = list[index].style;
        const int mark = list[index].charset;
        Piece& current = pieces.back();
        if (holdsGlyph(pDb, own, c))
        {
            if (current.substitute) pieces.push_back({own, {}, false, mark});
            pieces.back().text += c;
            pieces.back().charset = mark;
            continue;
        }
        if (current.substitute && holdsGlyph(pDb, current.style, c))
        {
            current.text += c;
            current.charset = mark;
            continue;
        }
        const WzString name = substitutes.fontFor(pServices, own.loadedFont().get(), c, pDb);
        if (!name.isEmpty())
        {
            Piece piece{own, {}, true, mark};
            piece.style.setFont(name, bold, italic, charset, pitch);
            piece.style.loadFonts(pDb);
            piece.text += c;
            pieces.push_back(std::move(piece));
            continue;
        }
        if (current.substitute) pieces.push_back({own, {}, false, mark});
        pieces.back().text += c;
        pieces.back().charset = mark;
    }
    // No piece: the fragment keeps its text, in its character set.
    if (pieces.size() == 1) return false;
    // Back in the fragment's own font after a named one.
    if (pieces.back().substitute) pieces.push_back({list[index].style, {}, false, list[index].charset});
    TextProps& f = list[index];
    f.style = pieces.front().style;
    f.text = pieces.front().text;
    f.charset = pieces.front().charset;
    f.measured = false;
    if (!f.text.empty())
    {
        wzmtext::measureFragment(f, pDb);
        word.fragments.push_back(index);
    }
    // Copies of the fragment: appending may move the list's elements.
    const TextProps model = list[index];
    for (std::size_t i = 1; i < pieces.size(); ++i)
    {
        TextProps piece = model;
        piece.style = pieces[i].style;
        piece.text = pieces[i].text;
        piece.charset = pieces[i].charset;
        piece.measured = false;
        piece.startsRun = true;
        wzmtext::measureFragment(piece, pDb);
        list.push_back(std::move(piece));
        word.fragments.push_back(list.size() - 1);
    }
    return true;
}
} // namespace

namespace wzmtext
{
double TextLine::gapAfter(double x) const
{
    const double H = spacingHeight, A = ascent, K = stackHeight, T = ascentTextHeight;
    if (K > std::max(H, A))
    {
        const double G = (T / 3.0 - (K - A)) * x, E = (4.0 * H / 3.0 - K) * x;
        return (G > 0.0 && E > 0.0 ? std::max(G, E) : 0.0) + (x - 1.0) * K;
    }
    if (H < A && H > K) return std::max(T / 3.0 * x + (x - 1.0) * A, H / 3.0 * x - (A - H) + (x - 1.0) * H);
    if (H < A) return T / 3.0 * x + (x - 1.0) * A;
    return H / 3.0 * x + (x - 1.0) * H;
}

double TextLine::alignHeight() const
{
    return spacingMode == 1 ? std::max({ascent, spacingHeight, stackHeight}) : maxTextHeight;
}

double TextParagraph::spaceBeforeValue() const
{
    if (!props.hasSpaceBefore) return 0.0;
    return props.spaceBefore != 0.0 ? props.spaceBefore : props.defaultTabSize / 16.0;
}

double TextParagraph::spaceAfterValue() const
{
    if (!props.hasSpaceAfter) return 0.0;
    return props.spaceAfter != 0.0 ? props.spaceAfter : props.defaultTabSize / 16.0;
}

void computeMetrics(TextWord& word, const std::vector<TextProps>& list, bool atLineStart)
{
    word.width = word.visibleWidth = word.leftOffset = word.height = word.leftOverhang = 0.0;
    if (word.fragments.empty()) return;
    const TextProps& first = list[word.fragments.front()];
    if (first.style.isVertical())
    {
        // Down the column: the left offset is the leftmost box edge.
        word.height = first.crossSize;
        word.verticalAlignment = first.verticalAlignment;
        double trailing = 0.0;
        bool any = false;
        for (std::size_t index : word.fragments)
        {
            const TextProps& f = list[index];
            word.width += f.advance;
            if (!f.isTab) trailing = f.advance - f.inkWidth;
            if (f.hasText())
            {
                word.leftOffset = any ? std::min(word.leftOffset, f.verticalLeft) : f.verticalLeft;
                any = true;
            }
        }
        word.visibleWidth = word.width - trailing;
        return;
    }
    if (!first.isStacked)
    {
        if (atLineStart)
            word.leftOffset = leftBearingOf(first);
        else if (first.boxMinX < 0.0)
            word.leftOverhang = -first.boxMinX;
    }
    word.height = first.isStacked ? first.stack.height : first.textHeight();
    word.verticalAlignment = first.verticalAlignment;
    double trailing = 0.0;
    for (std::size_t index : word.fragments)
    {
        const TextProps& f = list[index];
        word.width += f.advance;
        if (!f.isTab) trailing = f.trailingBlankWidth != 0.0 ? f.trailingBlankWidth : f.advance - f.inkWidth;
    }
    word.visibleWidth = word.width - trailing;
}

double lineWidth(const TextLine& line, const std::vector<TextProps>& list)
{
    double sum = 0.0, after = 0.0;
    for (const TextWord& run : line.runs)
        for (std::size_t index : run.fragments)
        {
            const TextProps& f = list[index];
            sum += f.advance;
            if (f.hasText() && !f.isTab) after = std::max(0.0, f.advance - f.boxMaxX);
        }
    return sum - line.leftBearing - after;
}

std::vector<TextParagraph> buildParagraphs(WzDbDatabase* pDb, LayoutData& data, std::vector<TextProps>& list,
                                           const std::vector<ParagraphProps>& formats)
{
    std::vector<TextParagraph> out;
    SubstituteFonts substitutes;
    std::size_t format = 0;
    auto formatAt = [&](std::size_t i) { return formats.empty() ? ParagraphProps() : formats[std::min(i, formats.size() - 1)]; };
    std::vector<TextWord> words;
    TextWord current;
    auto closeWord = [&] {
        if (!current.fragments.empty()) words.push_back(std::move(current));
        current = TextWord();
    };
    auto closeParagraph = [&] {
        TextParagraph paragraph;
        paragraph.props = formatAt(format);
        LineBreaker(pDb, data, list, paragraph).run(words);
        out.push_back(std::move(paragraph));
        words.clear();
    };
    const std::size_t count = list.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        TextProps& f = list[i];
        if (f.isStacked)
        {
            measureFragment(f, pDb);
            current.fragments.push_back(i);
            continue;
        }
        if (f.hasText())
        {
            if (startsWithBlank(f) && !current.fragments.empty()) closeWord();
            if (!data.verticalLayout)
            {
                // The split may move the list's elements: `f` is not read after it.
                const bool endsBlank = endsWithBlank(f), breakAfter = f.breakAfter;
                if (breakAfter && !current.fragments.empty() && list[current.fragments.back()].hasText())
                    closeWord();
                if (splitByFontCoverage(current, list, i, pDb, substitutes))
                {
                    if (endsBlank || breakAfter) closeWord();
                    continue;
                }
            }
            measureFragment(f, pDb);
            if (f.breakAfter && !current.fragments.empty() && list[current.fragments.back()].hasText()) closeWord();
            addFragmentToWord(current, list, i, pDb);
            if (endsWithBlank(f) || f.breakAfter) closeWord();
            continue;
        }
        closeWord();
        if (f.paragraphBreak || f.columnBreak)
        {
            if (words.empty() || f.columnBreak) words.push_back(TextWord{{i}});
            closeParagraph();
            ++format;
            continue;
        }
        current.fragments.push_back(i);
        if (f.lineBreak) closeWord();
    }
    closeWord();
    if (!words.empty()) closeParagraph();
    return out;
}
} // namespace wzmtext
