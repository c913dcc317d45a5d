#pragma once
// The layout of multiline text: its contents read into fragments, measured,
// grouped into words, wrapped into lines of paragraphs, the lines spaced by
// the text's and the paragraphs' line spacing, placed by alignment, indents
// and tab stops, the block anchored by the attachment and carried into the
// text's plane. The result is the positioned fragments that drawing and
// extents use, with the text's actual size.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "database/mtext/contents/WzMTextContents.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"

class WzDbDatabase;

namespace wzmtext
{
// The points of the lines a fragment draws besides its text (under, over
// and through it, a fraction's bar) and of the grey box behind field text.
struct TextFragmentLinePoints
{
    WzGePoint3d underlineStart, underlineEnd, overlineStart, overlineEnd, strikeStart, strikeEnd;
    WzGePoint3d barStart, barEnd; // a fraction's bar, with the part that has text
    WzGePoint3d fieldBox[4];
};

// A fragment's line points, held apart: most fragments draw no line, and a
// table keeps a laid-out fragment per cell. Copies copy the points.
class TextFragmentLines
{
public:
    TextFragmentLines() = default;
    TextFragmentLines(const TextFragmentLines& other)
        : m_points(copyOf(other))
    {
    }
    TextFragmentLines(TextFragmentLines&&) noexcept = default;
    TextFragmentLines& operator=(const TextFragmentLines& other)
    {
        if (this != &other) m_points = copyOf(other);
        return *this;
    }
    TextFragmentLines& operator=(TextFragmentLines&&) noexcept = default;

    // Null while no point was written.
    const TextFragmentLinePoints* points() const noexcept { return m_points.get(); }
    // The points to write, made with every point at `unset` on first use.
    TextFragmentLinePoints& edit(const WzGePoint3d& unset)
    {
        if (!m_points)
        {
            m_points = std::make_unique<TextFragmentLinePoints>();
            for (WzGePoint3d* p :
                 {&m_points->underlineStart, &m_points->underlineEnd, &m_points->overlineStart, &m_points->overlineEnd,
                  &m_points->strikeStart, &m_points->strikeEnd, &m_points->barStart, &m_points->barEnd})
                *p = unset;
        }
        return *m_points;
    }

private:
    static std::unique_ptr<TextFragmentLinePoints> copyOf(const TextFragmentLines& other)
    {
        return other.m_points ? std::make_unique<TextFragmentLinePoints>(*other.m_points) : nullptr;
    }

    std::unique_ptr<TextFragmentLinePoints> m_points;
};

// A laid-out fragment's style, shared with the fragments laid out before it
// on the thread while their styles are alike in every value (a table's
// cells lay out alike, and keep a fragment each): read as a style, written
// only through edit(), which first gives the fragment a style of its own.
class TextFragmentStyle
{
public:
    TextFragmentStyle() = default;
    TextFragmentStyle(const WzGiTextStyle& style) { *this = style; }
    TextFragmentStyle& operator=(const WzGiTextStyle& style);

    const WzGiTextStyle& get() const;
    operator const WzGiTextStyle&() const { return get(); }
    const WzGiTextStyle* operator->() const { return &get(); }
    WzGiTextStyle& edit();

private:
    // Null until read or written: a default style then.
    mutable std::shared_ptr<WzGiTextStyle> m_style;
    // Whether edit() made m_style: only such a style is written in place
    // (while no other fragment holds it). One taken as the thread's last
    // style is read by that thread's next fragments, whichever thread
    // holds the fragment now, and is never written.
    bool m_own = false;
};

// One positioned piece of text of one format, in world coordinates.
struct TextFragment
{
    TextFragmentStyle style;
    WzGePoint3d position;
    std::u16string text;
    WzCmEntityColor color{kEntityColor};
    double endX = 0.0;  // the pen advance along the direction
    int verticalAlignment = 0;
    bool isStackTop = false, isStackBottom = false;
    bool underlined = false, overlined = false, strikethrough = false, hasBar = false;
    bool lineBreak = false, isTab = false, paragraphBreak = false, columnBreak = false, isField = false;
    // The grey box behind field text, once computed.
    bool hasFieldBox = false;
    // Where every line point lies while none was written: the origin,
    // carried into the plane with the fragment.
    WzGePoint3d unsetLinePoint;
    TextFragmentLines lines;

    // The line points as placed, every one at unsetLinePoint where none was
    // written (the field box then at the origin).
    TextFragmentLinePoints linePoints() const
    {
        if (const TextFragmentLinePoints* p = lines.points()) return *p;
        TextFragmentLinePoints unset;
        for (WzGePoint3d* p : {&unset.underlineStart, &unset.underlineEnd, &unset.overlineStart, &unset.overlineEnd,
                               &unset.strikeStart, &unset.strikeEnd, &unset.barStart, &unset.barEnd})
            *p = unsetLinePoint;
        return unset;
    }
    TextFragmentLinePoints& editLinePoints() { return lines.edit(unsetLinePoint); }
};

// What the layout reads of a text and what it writes back.
struct LayoutData
{
    WzGePoint3d location;
    WzGeVector3d normal{0.0, 0.0, 1.0};
    WzGeVector3d direction{1.0, 0.0, 0.0};
    double width = 0.0;  // 0: no wrapping
    double textHeight = 0.2;
    double lineSpacingFactor = 1.0;
    int lineSpacingStyle = 1;  // 1 at least, 2 exactly
    int attachment = 1;        // 1..9, top left to bottom right
    bool hasFieldText = false;
    bool breakLongWords = false;
    // Passed to the contents reader: not 0 reads the contents plainly (no
    // codes, only blanks, line ends and fields split the text).
    std::uint8_t readerFlag = 0;
    // Set by the vertical engine: lines run top to bottom, one beside the next.
    bool verticalLayout = false;

    // Written by the layout.
    double actualWidth = 0.0, actualHeight = 0.0;
    double firstLineAscent = 0.0, lastLineDescent = 0.0;
    int columnBreaks = 0;
    std::size_t droppedFragments = 0;
    // A word met a line it does not fit alone: breaking long words would
    // have cut it, so the layout depends on that setting.
    bool longWordMet = false;
    // The text's own axes, once laid out.
    WzGeVector3d xAxis{1.0, 0.0, 0.0}, yAxis{0.0, 1.0, 0.0}, zAxis{0.0, 0.0, 1.0};
};

// Lays the contents out in the base style (its text size the text height)
// and appends the positioned fragments (markers included) to `out`.
// Carries the fragments from `firstOut` on, placed in the text's own frame,
// into the plane of the data's location, normal and direction. A layout made
// at the origin along the world axes is that frame, so carrying it again
// moves it exactly as laying it out at the new place would.
void carryIntoPlane(LayoutData& data, std::size_t firstOut, std::vector<TextFragment>& out);

void layoutMText(LayoutData& data, const WzString& contents, const WzGiTextStyle& baseStyle, WzDbDatabase* pDb,
                 std::vector<TextFragment>& out);

// Lays the contents out as vertical text: each line a column running down
// from the location's height, the columns side by side to the right. The
// actual width is across the columns, the actual height the longest column.
void layoutMTextVertical(LayoutData& data, const WzString& contents, const WzGiTextStyle& baseStyle,
                         WzDbDatabase* pDb, std::vector<TextFragment>& out);

// The contents written again from the layout: per paragraph its older-form
// paragraph code (not in the simple form) and per line an indent where the
// line starts right of the block's left edge ("\\pi" codes, or blanks in
// the simple form), then the line's text with codes for the runs that
// differ from the base. Writes the measures as the horizontal engine does.
WzString rebuildMTextContents(LayoutData& data, const WzString& contents, const TextProps& base, WzDbDatabase* pDb,
                              bool simple);

// The column settings the column layout reads, and what it leaves in them.
struct ColumnSettings
{
    int type = 0;  // 1 static, 2 dynamic
    int count = 0;  // clamped to 0..100 by the layout
    double width = 0.0, gutter = 0.0;
    bool autoHeight = false;
    std::vector<double> heights;  // dynamic columns of manual height: one per column
    double definedHeight = 0.0;
    // Written: per filled column its widest line and its text's height, and
    // the last column's height.
    std::vector<double> widthsUsed, heightsUsed;
    double lastColumnHeight = 0.0;
};

// Lays the contents out in columns of the settings' width side by side: a
// column ends where the next line would pass its height limit or at a
// column break; static columns never pass their count. `data.width`
// becomes the column width; `columnBreaks` the columns filled less one
// (static: the count less one).
void layoutMTextColumns(LayoutData& data, ColumnSettings& columns, const WzString& contents,
                        const WzGiTextStyle& baseStyle, WzDbDatabase* pDb, std::vector<TextFragment>& out);

// The contents split into one text per column by the column rule (a count
// of 0 keeps the break limit), appended to `out`; each line written back
// as codes, paragraph codes only for file version codes above 23 (the
// older form below 28). `data.actualHeight` becomes the height limit, or
// the largest manual height used.
void buildColumnContents(LayoutData& data, ColumnSettings& columns, const WzString& contents, const TextProps& base,
                         WzDbDatabase* pDb, int version, std::vector<WzString>& out);
} // namespace wzmtext
