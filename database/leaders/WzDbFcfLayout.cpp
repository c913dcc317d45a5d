// The tolerance frame's layout: its text cut into rows and boxes, measured
// and placed once per annotation scale, and drawn as text and frame lines.

#include "database/leaders/WzDbFcfLayout.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "database/annotation/WzDbFcfObjectContextData.h"
#include "database/dimensions/WzDbDimStyleTableRecord.h"
#include "database/dimensions/overrides/WzDimVarResolvers.h"
#include "database/leaders/WzDbFcf.h"
#include "database/leaders/WzDbFcfImpl.h"
#include "database/leaders/WzDimVarOrDefault.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "database/text/WzDbTextDraw.h"
#include "database/text/WzDbTextMeasure.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/errors/WzError.h"

namespace wzfcf
{
namespace
{
// Turns a tolerance frame's coded text into placed text pieces and frame lines. parseFrameText
// cuts the text into tokens, layoutFrame measures them and records fragments and box edges, and
// frameCorners, frameOutline and frameLines derive their points from the edges. Drawing and corner
// queries both go through frameLayout, which fills the LayoutInput and reuses the layout cached
// for the scale key. Fragments are stored already turned into place while edges stay unturned, so
// a layout has to be used with the placement it was made with.
struct FcfFontState
{
    WzString font;
    bool trueType = false;
    bool bold = false;
    bool italic = false;
    double heightFactor = 1.0;
};

// The argument of a code up to its ";" (the rest of the text without one).
WzString fcfCodeArgument(const char16_t* p, int n, int& i)
{
    // The index is the caller's own and ends up past the ";", so parsing goes on with the first
    // character after the argument.
    const int start = i;
    while (i < n && p[i] != u';') ++i;
    WzString value(p + start, i - start);
    if (i < n) ++i;
    return value;
}

// Reads a font name with optional marks after bars. "name|b1|i0" gives the font "name", bold and
// not italic; the presence of a bar alone makes it a TrueType font. Without a bar it is a font
// file, and bold and italic are switched off.
void takeFcfFontCode(const WzString& spec, FcfFontState& state)
{
    const char16_t* p = spec.chars();
    const int n = int(spec.getLength());
    int bar = 0;
    while (bar < n && p[bar] != u'|') ++bar;
    state.font = WzString(p, bar);
    state.trueType = bar < n;
    state.bold = state.italic = false;
    for (int i = bar; i + 1 < n; ++i)
        if (p[i] == u'|')
        {
            if (p[i + 1] == u'b') state.bold = i + 2 < n && p[i + 2] == u'1';
            if (p[i + 1] == u'i') state.italic = i + 2 < n && p[i + 2] == u'1';
        }
}

// Relative heights multiply, so "0.5x" inside "0.8x" gives 0.4. Text that gives no number, zero,
// negative and non-finite values and those above 1e6 leave the factor as it was.
void takeFcfHeightCode(const WzString& spec, FcfFontState& state)
{
    std::u16string digits(spec.chars(), spec.getLength());
    const bool relative = !digits.empty() && (digits.back() == u'x' || digits.back() == u'X');
    if (relative) digits.pop_back();
    std::string ascii;
    for (char16_t c : digits) ascii.push_back(c < 128 ? char(c) : '?');
    char* end = nullptr;
    const double value = std::strtod(ascii.c_str(), &end);
    if (!std::isfinite(value) || !(value > 0.0) || value > 1e6) return;
    // An absolute height cannot be told from the style here: taken as a
    // factor of the frame's height only when marked relative.
    if (relative) state.heightFactor *= value;
}
} // namespace

// Walks the text once and gives out tokens in reading order. Text gathers in current under one
// font state and has to be flushed before that state changes or a marker is added, or it would
// take the wrong font or land in the wrong box. Empty text gives no tokens at all.
std::vector<Token> parseFrameText(const WzString& text)
{
    std::vector<Token> tokens;
    // Holds the font state to return to at each closing brace.
    std::vector<FcfFontState> stack;
    FcfFontState state;
    std::u16string current;
    const auto flush = [&] {
        if (current.empty()) return;
        Token t;
        t.text = WzString(current.data(), int(current.size()));
        t.font = state.font;
        t.trueType = state.trueType;
        t.bold = state.bold;
        t.italic = state.italic;
        t.heightFactor = state.heightFactor;
        tokens.push_back(t);
        current.clear();
    };
    const auto marker = [&](Token::Kind kind) {
        flush();
        Token t;
        t.kind = kind;
        tokens.push_back(t);
    };
    const char16_t* p = text.chars();
    const int n = int(text.getLength());
    for (int i = 0; i < n;)
    {
        const char16_t c = p[i];
        if (c == u'%' && i + 2 < n && p[i + 1] == u'%' && (p[i + 2] == u'v' || p[i + 2] == u'V'))
        {
            marker(Token::kSegmentEnd);
            i += 3;
            continue;
        }
        // Both signs are kept for the text drawing and passed in one step. In "%%%v" the first two
        // are taken as a pair, so the rest is plain "%v" and does not end a box.
        if (c == u'%' && i + 1 < n && p[i + 1] == u'%')
        {
            current += u"%%";
            i += 2;
            continue;
        }
        if (c == u'\n')
        {
            marker(Token::kLineBreak);
            ++i;
            continue;
        }
        // These characters are dropped, but they still end the current piece of text.
        if (c == u'\t' || c == u'\r' || c == 0x200E || c == 0x200F)
        {
            flush();
            ++i;
            continue;
        }
        if (c == u'{')
        {
            // No flush is needed here, since opening a brace leaves the state unchanged.
            stack.push_back(state);
            ++i;
            continue;
        }
        if (c == u'}')
        {
            // The gathered text belongs to the inner state, so it is flushed before the outer one
            // comes back. A closing brace without an opening one restores nothing and is dropped.
            flush();
            if (!stack.empty())
            {
                state = stack.back();
                stack.pop_back();
            }
            ++i;
            continue;
        }
        // A backslash as the very last character has no code after it and falls through to plain
        // text.
        if (c == u'\\' && i + 1 < n)
        {
            const char16_t code = p[i + 1];
            i += 2;
            switch (code)
            {
            case u'P':
            case u'N': marker(Token::kLineBreak); break;
            case u'F':
            case u'f':
                flush();
                takeFcfFontCode(fcfCodeArgument(p, n, i), state);
                break;
            case u'H':
                flush();
                takeFcfHeightCode(fcfCodeArgument(p, n, i), state);
                break;
            case u'W':
            case u'Q':
            case u'T':
            case u'A':
            case u'C':
            case u'c':
            case u'p':
                // The argument is read only to be skipped, so its characters do not show up as
                // text.
                fcfCodeArgument(p, n, i);
                break;
            case u'S':
            {
                // Stacked text is flattened onto the line: "1^2" and "1#2" both become "1/2". It
                // joins the text around it, as the font state does not change.
                const WzString stacked = fcfCodeArgument(p, n, i);
                for (int k = 0; k < int(stacked.getLength()); ++k)
                {
                    const char16_t s = stacked.chars()[k];
                    current.push_back(s == u'^' || s == u'#' ? u'/' : s);
                }
                break;
            }
            case u'L':
            case u'l':
            case u'O':
            case u'o':
            case u'K':
            case u'k': break;
            // An unknown code stands for its own character, which is how an escaped backslash or
            // brace gets into the text.
            default: current.push_back(code); break;
            }
            continue;
        }
        current.push_back(c);
        ++i;
        // A piece ends after the last of a run of spaces, so "AB CD" gives "AB " and "CD". The
        // pieces stay in one box, because only a segment end or a line break closes it.
        if (c == u' ' && (i >= n || p[i] != u' ')) flush();
    }
    flush();
    return tokens;
}

namespace
{
// Builds the turn from the unturned layout to the frame's own axes, about its location: the point
// is moved to the origin, turned and moved back, so the location itself stays fixed. A normal
// along z with a direction along x gives the identity.
WzGeMatrix3d frameMatrix(const LayoutInput& in)
{
    WzGeVector3d y = in.normal.crossProduct(in.direction);
    if (y.length() > 1e-10) y.normalize();
    WzGeMatrix3d axes;
    axes.setCoordSystem(WzGePoint3d::kOrigin, in.direction, y, in.normal);
    const WzGeVector3d at = in.location - WzGePoint3d::kOrigin;
    return WzGeMatrix3d::translation(at) * axes * WzGeMatrix3d::translation(-at);
}

WzGePoint3d pointOnFrame(const WzGeMatrix3d& m, bool identity, double x, double y, double z)
{
    WzGePoint3d point(x, y, z);
    if (!identity) point.transformBy(m);
    return point;
}

bool frameIsIdentity(const WzGeMatrix3d& m) { return m.isEqualTo(WzGeMatrix3d::kIdentity); }
} // namespace

// Lays the rows out as if the frame were unturned, with the location at the left end of the first
// row's middle line. The pen runs along x within a row, and each row's centre lies two half
// heights below the one before.
void layoutFrame(const LayoutInput& in, const std::vector<Token>& tokens, const Measurer& measure,
                 WzDbFcfLayout& layout)
{
    layout.fragments.setLogicalLength(0);
    layout.rowEdges.setLogicalLength(0);
    layout.rowHalfHeights.setLogicalLength(0);
    layout.firstColumnMerged = false;
    // An empty text has no row at all.
    if (tokens.empty()) return;
    const double h = in.halfHeight, g = in.gap;
    // One height for each line break and one for the last row, so two breaks give three. They are
    // made in advance and match rowEdges by index.
    for (const Token& t : tokens)
        if (t.kind == Token::kLineBreak) layout.rowHalfHeights.append(h);
    layout.rowHalfHeights.append(h);

    double penX = in.location.x;
    double rowCentreY = in.location.y;
    const double z = in.location.z;
    std::size_t i = 0;
    const std::size_t n = tokens.size();
    // These follow a single character repeated at the start of successive rows, so that it can be
    // drawn once across them: the character, the index of its fragment and the centre of the row
    // where the run began.
    char16_t runChar = 0;
    bool haveRunChar = false;
    std::int64_t runSymbol = -1;
    double runTopY = rowCentreY;
    bool lastRowHadBox = false;
    for (;;)
    {
        WzArray<double> edges;
        bool rowHasBox = false, firstInRow = true;
        // Each pass takes the texts of one box and the segment end behind it. A segment end with
        // no text before it adds no edge, so two in a row make no empty box.
        while (i < n && tokens[i].kind != Token::kLineBreak)
        {
            bool boxPlaced = false;
            double trailing = 0.0;
            for (; i < n && tokens[i].kind == Token::kText; ++i)
            {
                const Token& t = tokens[i];
                if (t.text.isEmpty()) continue;
                WzGiTextStyle style = in.style;
                if (!t.font.isEmpty())
                {
                    if (t.trueType)
                        style.setFont(t.font, t.bold, t.italic, 0, 0);
                    else
                        style.setFileName(t.font);
                }
                style.setTextSize(in.textHeight * t.heightFactor);
                const Measure m = measure(style, t.text);
                if (!boxPlaced)
                {
                    // Only the first box adds its left edge; every later box starts at the right
                    // edge of the one before.
                    if (firstInRow) edges.append(penX);
                    double bearing = std::isfinite(m.inkMin.x) ? m.inkMin.x : 0.0;
                    if (bearing < 0.0 && !(style.flags() & WzGiTextStyle::kShapeFile)) bearing = 0.0;
                    // Sets the ink, not the text origin, one gap from the edge. With a gap of 0.09
                    // and ink starting at 0.02 the pen moves 0.07. Negative bearings count for
                    // shape files only.
                    penX += g - bearing;
                }
                WzDbFcfFragment fragment;
                fragment.style = style;
                fragment.text = t.text;
                // Half the text size is taken off to centre the text in its row: a centre at 10
                // and a size of 0.18 put the baseline at 9.91.
                fragment.position = WzGePoint3d(penX, rowCentreY - style.textSize() * 0.5, z);
                if (firstInRow)
                {
                    const bool single = t.text.getLength() == 1;
                    // Only a token of exactly one character can continue a run, and it has to
                    // equal the one that started the row above.
                    if (single && haveRunChar && t.text.chars()[0] == runChar && runSymbol >= 0)
                    {
                        layout.firstColumnMerged = true;
                        // The earlier copy goes before the new one is appended, and runSymbol is
                        // set again below from the shortened array, so the index stays right. Rows
                        // centred at 10 and 9.64 put the shared symbol around 9.82; a third equal
                        // row removes that copy and centres anew from the first row's 10.
                        layout.fragments.removeAt(std::uint32_t(runSymbol));
                        fragment.position.y = (runTopY + rowCentreY) * 0.5 - style.textSize() * 0.5;
                    }
                    else
                    {
                        haveRunChar = single;
                        runChar = single ? t.text.chars()[0] : 0;
                        runTopY = rowCentreY;
                    }
                    runSymbol = haveRunChar ? std::int64_t(layout.fragments.length()) : -1;
                }
                layout.fragments.append(fragment);
                const double endX = std::isfinite(m.end.x) ? m.end.x : 0.0;
                const double maxX = std::isfinite(m.inkMax.x) ? m.inkMax.x : 0.0;
                penX += std::fmax(endX, maxX);
                // The blank between the ink and the end of the advance, kept for the last text of
                // the box. With an end at 1.0 and ink to 0.95 it is 0.05, and a gap of 0.09 then
                // puts the edge at 1.04, again 0.09 past the ink.
                trailing = style.isVertical() ? 0.0 : std::fmax(0.0, endX - maxX);
                boxPlaced = true;
                firstInRow = false;
            }
            if (boxPlaced)
            {
                penX += g - trailing;
                edges.append(penX);
                rowHasBox = true;
            }
            if (i < n && tokens[i].kind == Token::kSegmentEnd) ++i;
        }
        // A row without text still gets two edges, one text height apart, so that readers of the
        // layout find a left and a right edge in it. It also ends a run of repeated symbols.
        if (!rowHasBox)
        {
            edges.setLogicalLength(0);
            edges.append(penX);
            edges.append(penX + in.textHeight);
            haveRunChar = false;
            runSymbol = -1;
        }
        layout.rowEdges.append(edges);
        lastRowHadBox = rowHasBox;
        penX = in.location.x;
        // The test comes before the step over the break, so a text that ends in a line break goes
        // round once more for an empty last row.
        if (i >= n) break;
        ++i; // the row break
        rowCentreY -= 2.0 * h;
    }
    // Drops the empty row after a closing line break, but never the only row. rowHalfHeights keeps
    // its extra entry, so loops over rows have to count rowEdges.
    if (!lastRowHadBox && layout.rowEdges.length() > 1) layout.rowEdges.removeLast();

    const WzGeMatrix3d m = frameMatrix(in);
    if (!frameIsIdentity(m))
        for (std::uint32_t k = 0; k < layout.fragments.length(); ++k) layout.fragments[k].position.transformBy(m);
}

// Gives the rectangle round all rows, as wide as the widest one. With y at 10 and two rows of half
// height 0.18 it runs from 10.18 down to 9.46.
void frameCorners(const LayoutInput& in, const WzDbFcfLayout& layout, WzArray<WzGePoint3d>& corners)
{
    corners.setLogicalLength(0);
    if (!layout.laidOut()) return;
    const double y0 = in.location.y + layout.rowHalfHeights[0];
    double yb = y0, xr = layout.rowEdges[0].last();
    for (std::uint32_t i = 0; i < layout.rowEdges.length(); ++i)
    {
        if (layout.rowEdges[i].length() > 1) yb -= 2.0 * layout.rowHalfHeights[i];
        xr = std::fmax(xr, layout.rowEdges[i].last());
    }
    const double xl = layout.rowEdges[0][0], z = in.location.z;
    const WzGeMatrix3d m = frameMatrix(in);
    const bool identity = frameIsIdentity(m);
    corners.append(pointOnFrame(m, identity, xl, y0, z));
    corners.append(pointOnFrame(m, identity, xr, y0, z));
    corners.append(pointOnFrame(m, identity, xr, yb, z));
    corners.append(pointOnFrame(m, identity, xl, yb, z));
}

// Goes from the top left corner down the stepped right side to the bottom left, without repeating
// the first point. Rows 3 and 2 wide give six points, two rows of width 3 only four.
void frameOutline(const LayoutInput& in, const WzDbFcfLayout& layout, WzArray<WzGePoint3d>& points)
{
    points.setLogicalLength(0);
    if (!layout.laidOut()) return;
    const double z = in.location.z;
    double top = in.location.y + layout.rowHalfHeights[0];
    WzArray<WzGePoint3d> plane;
    plane.append(WzGePoint3d(layout.rowEdges[0][0], top, z));
    double bottom = top;
    for (std::uint32_t i = 0; i < layout.rowEdges.length(); ++i)
    {
        bottom = top - 2.0 * layout.rowHalfHeights[i];
        const double right = layout.rowEdges[i].last();
        const WzGePoint3d topRight(right, top, z), bottomRight(right, bottom, z);
        // The row starts where the last one ended on the right, so that point is moved down
        // instead of adding a needless one on a straight side.
        if (topRight.isEqualTo(plane.last()))
            plane[plane.length() - 1] = bottomRight;
        else
        {
            plane.append(topRight);
            plane.append(bottomRight);
        }
        top = bottom;
    }
    plane.append(WzGePoint3d(layout.rowEdges.last()[0], bottom, z));
    const WzGeMatrix3d m = frameMatrix(in);
    const bool identity = frameIsIdentity(m);
    for (const WzGePoint3d& point : plane) points.append(pointOnFrame(m, identity, point.x, point.y, point.z));
}

// Gives the lines as pairs of points, two for each line, which drawFrame relies on when it steps
// through them. A layout that is not laid out gives none.
void frameLines(const LayoutInput& in, const WzDbFcfLayout& layout, WzArray<WzGePoint3d>& pairs)
{
    pairs.setLogicalLength(0);
    if (!layout.laidOut()) return;
    const WzGeMatrix3d m = frameMatrix(in);
    const bool identity = frameIsIdentity(m);
    const double z = in.location.z;
    const auto line = [&](double x0, double y0, double x1, double y1) {
        pairs.append(pointOnFrame(m, identity, x0, y0, z));
        pairs.append(pointOnFrame(m, identity, x1, y1, z));
    };
    double y = in.location.y + layout.rowHalfHeights[0];
    // Without any text only the top edge of the first row is drawn.
    if (layout.fragments.isEmpty())
    {
        const WzArray<double>& e = layout.rowEdges[0];
        if (e.length() > 1) line(e[0], y, e[1], y);
        return;
    }
    const std::uint32_t rows = layout.rowEdges.length();
    for (std::uint32_t i = 0; i < rows; ++i)
    {
        const WzArray<double>& e = layout.rowEdges[i];
        const double bottom = y - 2.0 * layout.rowHalfHeights[i];
        for (double x : e) line(x, y, x, bottom);
        if (e.length() > 1)
        {
            const bool merged = layout.firstColumnMerged;
            // With a merged first column the lines between rows start at the second edge, leaving
            // the shared symbol's cell open. The top of the first row and the bottom of the last
            // keep their full width.
            const double topStart = merged && i > 0 ? e[1] : e[0];
            const double bottomStart = merged && i + 1 < rows ? e[1] : e[0];
            line(topStart, y, e.last(), y);
            line(bottomStart, bottom, e.last(), bottom);
        }
        y = bottom;
    }
}
} // namespace wzfcf

// --- the frame's drawing ---------------------------------------------------------------------

namespace
{
// Colour index 0 means ByBlock as well, so both forms make the frame use its own colour.
bool isByBlockFrameColor(const WzCmColor& color)
{
    return color.isByBlock() || (color.colorMethod() == WzCmEntityColor::kByACI && color.colorIndex() == 0);
}

// The layout of a scale key (1 for the frame's own) with what placed it;
// laid out on first use. Measuring goes through the registered measurer.
const WzDbFcfLayout& frameLayout(const WzDbFcf* pFcf, const WzDbFcfImpl* p, WzDbDatabase* pDb, double scaleKey,
                                 const WzGePoint3d& location, const WzGeVector3d& direction,
                                 wzfcf::LayoutInput& in)
{
    WzDbObjectPtr pStyleObject;
    WzSmartPtr<WzDbDimStyleTableRecord> pDimStyle;
    if (!p->m_dimStyleId.isNull() && p->m_dimStyleId.openObject(pStyleObject, WzDb::kForRead, false) == eOk)
        pDimStyle = tryCast<WzDbDimStyleTableRecord>(pStyleObject.get());
    // Layouts depend on the style's sizes and text style, so a changed stamp drops them all. This
    // has to come before layoutFor below, whose reference would not survive it.
    if (pDimStyle && pDimStyle->changeStamp() != p->m_dimStyleChangeCount)
    {
        p->m_layouts.setLogicalLength(0);
        p->m_dimStyleChangeCount = pDimStyle->changeStamp();
    }
    WzDbObjectId textStyleId = dimVarOrDefault([&] { return resolveDimtxsty(p->m_dimStyleId, pFcf); }, WzDbObjectId());
    // The text style is looked for in three places: the resolved variable, the dimension style
    // record, then the database's first text style.
    if (textStyleId.isNull() && pDimStyle) textStyleId = pDimStyle->dimtxsty();
    if (textStyleId.isNull() && pDb)
        textStyleId = dimVarOrDefault([pDb] { return pDb->firstTextStyleId(); }, WzDbObjectId());
    fillGiTextStyleFromId(textStyleId, in.style);
    double s = scaleKey;
    // Key 1 stands for the frame's own scale, taken from the dimension style or its override, with
    // zero read as 1. Any other key is itself the factor.
    if (std::fabs(scaleKey - 1.0) <= 1e-10)
    {
        s = dimVarOrDefault([&] { return resolveDimscale(p->m_dimStyleId, pFcf); }, 1.0);
        if (std::fabs(s) <= 1e-10) s = 1.0;
    }
    const double t = dimVarOrDefault([&] { return resolveDimtxt(p->m_dimStyleId, pFcf); }, 0.18);
    in.location = location;
    in.direction = direction;
    in.normal = p->m_normal;
    // At key 50 and a height of 0.18 the half height is 9, so a row is 18 high, and the gap is
    // 4.5.
    in.halfHeight = t * s;
    in.gap = t * s * 0.5;
    // Read before setTextSize overwrites it. A text style with a fixed size wins over the
    // dimension's text height; otherwise the height is scaled, and a height of zero falls back to
    // the scale alone.
    const double fixed = in.style.textSize();
    in.textHeight = std::fabs(fixed) > 1e-10 ? fixed : (t == 0.0 ? s : t * s);
    in.style.setTextSize(in.textHeight);

    WzDbFcfLayout& layout = p->layoutFor(scaleKey);
    // The input above is filled even when the layout is cached, because callers need it to turn
    // the edges. An empty text never counts as laid out, which callers test for.
    if (!layout.laidOut())
    {
        const WzDbTextMeasurer& measurer = textMeasurer();
        const auto measure = [pDb, &measurer](const WzGiTextStyle& style, const WzString& text) {
            // Fonts are loaded into a copy, so the styles kept in the fragments stay as
            // layoutFrame made them and drawFrame loads fonts again.
            WzGiTextStyle loaded = style;
            if (pDb) loaded.loadFonts(pDb);
            wzfcf::Measure m;
            measurer.extents(pDb, loaded, text, m.inkMin, m.inkMax, &m.end);
            return m;
        };
        wzfcf::layoutFrame(in, wzfcf::parseFrameText(p->m_text), measure, layout);
    }
    return layout;
}

// A frame that is in no database borrows the one of the drawing context. The result can still be
// null, so font loading tests it.
WzDbDatabase* frameDatabase(const WzDbFcf* pFcf, WzGiCommonDraw* pDraw)
{
    if (WzDbDatabase* pDb = pFcf->database()) return pDb;
    return pDraw && pDraw->context() ? pDraw->context()->database() : nullptr;
}

// Draws the text first and the frame lines after it, each with its own colour and line weight. For
// an extents pass it hands over a box round the outline and draws nothing.
void drawFrame(const WzDbFcf* pFcf, WzGiCommonDraw* pDraw, WzGiGeometry& geometry, bool annotative)
{
    const auto* p = static_cast<const WzDbFcfImpl*>(WzDbObject::requireReadOpen(pFcf));
    WzDbDatabase* pDb = frameDatabase(pFcf, pDraw);
    double key = 1.0;
    WzGePoint3d location = p->m_location;
    WzGeVector3d direction = p->m_direction;
    if (annotative)
    {
        WzDbObjectContextDataPtr pData;
        double ratio = 1.0;
        // An annotative frame without data for the scale being drawn does not appear there.
        if (!wztext::contextDataForDraw(pDraw, pFcf, pData, &ratio, false) || !pData) return;
        double scale = 1.0;
        if (pData->getScale(scale) == eOk && std::fabs(scale) > 1e-10) key = 1.0 / scale;
        if (const auto pFcfData = tryCast<WzDbFcfObjectContextData>(pData.get()))
        {
            location = pFcfData->location();
            direction = pFcfData->direction();
        }
    }
    wzfcf::LayoutInput in;
    const WzDbFcfLayout& layout = frameLayout(pFcf, p, pDb, key, location, direction, in);
    if (!layout.laidOut()) return;
    if (pDraw->regenType() == kWzGiForExtents)
    {
        WzArray<WzGePoint3d> outline;
        wzfcf::frameOutline(in, layout, outline);
        // Starts inside out, with the minimum above the maximum, so the first point added sets
        // both.
        WzGeExtents3d extents(WzGePoint3d(1e20, 1e20, 1e20), WzGePoint3d(-1e20, -1e20, -1e20));
        for (const WzGePoint3d& point : outline) extents.addPoint(point);
        if (auto* pWorld = dynamic_cast<WzGiWorldGeometry*>(&geometry)) pWorld->setExtents(extents);
        return;
    }
    WzGiSubEntityTraits& traits = pDraw->subEntityTraits();
    const WzCmColor own = pFcf->colorWithColorBook();
    const WzCmColor textColor = dimVarOrDefault([&] { return resolveDimclrt(p->m_dimStyleId, pFcf); }, wzHvColorByBlock());
    traits.setTrueColor((isByBlockFrameColor(textColor) ? own : textColor).entityColor());
    traits.setLineWeight(-3);
    for (const WzDbFcfFragment& fragment : layout.fragments)
    {
        WzGiTextStyle style = fragment.style;
        if (pDb) style.loadFonts(pDb);
        // The position is already turned into place; the normal and direction turn the characters
        // themselves.
        geometry.text(fragment.position, in.normal, in.direction, fragment.text.chars(),
                      std::int32_t(fragment.text.getLength()), false, style);
    }
    const WzCmColor lineColor = dimVarOrDefault([&] { return resolveDimclrd(p->m_dimStyleId, pFcf); }, wzHvColorByBlock());
    traits.setTrueColor((isByBlockFrameColor(lineColor) ? own : lineColor).entityColor());
    traits.setLineWeight(-2);
    WzArray<WzGePoint3d> pairs;
    wzfcf::frameLines(in, layout, pairs);
    for (std::uint32_t i = 0; i + 1 < pairs.length(); i += 2) geometry.polyline(2, pairs.asArrayPtr() + i);
}

// The frame's layout for its current annotation scale, for the corner
// queries; 28 "Invalid index" without rows.
const WzDbFcfLayout& queryLayout(const WzDbFcf* pFcf, wzfcf::LayoutInput& in)
{
    const auto* p = static_cast<const WzDbFcfImpl*>(WzDbObject::requireReadOpen(pFcf));
    double key = 1.0;
    const WzDbObjectContextDataPtr pData = p->currentScaleContextData(pFcf);
    if (pData && !pData->isDefault())
    {
        double scale = 1.0;
        if (pData->getScale(scale) == eOk && std::fabs(scale) > 1e-10) key = 1.0 / scale;
    }
    const WzDbFcfLayout& layout = frameLayout(pFcf, p, pFcf->database(), key, pFcf->location(), pFcf->direction(), in);
    if (!layout.laidOut()) throw WzError(eInvalidIndex);
    return layout;
}
} // namespace

bool WzDbFcf::subWorldDraw(WzGiWorldDraw* pWd)
{
    requireReadOpen();
    const bool annotative = isAnnotative();
    // Returning false leaves the drawing to subViewportDraw, where the scale of the viewport is
    // known. An extents pass is still answered here.
    if (annotative && pWd->regenType() < kWzGiForExtents) return false;
    drawFrame(this, pWd, pWd->geometry(), annotative);
    return true;
}

// Passes true without asking, since subWorldDraw returns false for annotative frames only.
void WzDbFcf::subViewportDraw(WzGiViewportDraw* pVd) { drawFrame(this, pVd, pVd->geometry(), true); }

void WzDbFcf::getBoundingPoints(WzArray<WzGePoint3d>& corners) const
{
    wzfcf::LayoutInput in;
    const WzDbFcfLayout& layout = queryLayout(this, in);
    wzfcf::frameCorners(in, layout, corners);
}

void WzDbFcf::getBoundingPolyline(WzArray<WzGePoint3d>& points) const
{
    wzfcf::LayoutInput in;
    const WzDbFcfLayout& layout = queryLayout(this, in);
    wzfcf::frameOutline(in, layout, points);
}

WzResult WzDbFcf::subGetGeomExtents(WzGeExtents3d& extents) const
{
    WzArray<WzGePoint3d> corners;
    try
    {
        getBoundingPoints(corners);
    }
    catch (const WzError& e)
    {
        // A frame without rows has no extents; other failures pass on.
        if (e.code() != eInvalidIndex) throw;
        return eNullExtents;
    }
    // The corners are added to the extents passed in, which are not reset first.
    for (const WzGePoint3d& point : corners) extents.addPoint(point);
    return eOk;
}
