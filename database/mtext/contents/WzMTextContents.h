#pragma once
// The contents of a multiline text read into fragments: runs of characters of
// one format (font, height, width, obliquing, tracking, decorations, colour,
// vertical alignment), stacked fractions and markers for tabs, line ends,
// paragraph ends and column breaks, with one paragraph format per paragraph.
// Also the writers that turn text properties back into format codes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gi/WzGiTextStyle.h"
#include "runtime/values/WzCmEntityColor.h"
#include "runtime/text/WzString.h"

class WzDbDatabase;

namespace wzmtext
{
struct TabStop
{
    double position = 0.0;
    int kind = 0;  // 0 left, 1 centre, 2 right, 3 decimal '.', 4 decimal ',', 5 decimal blank
};

struct ParagraphProps
{
    double firstLineIndent = 0.0;
    double leftIndent = 0.0;
    double rightIndent = 0.0;
    double defaultTabSize = 0.0;
    std::vector<TabStop> tabStops;
    bool extendedSyntax = false;
    int alignment = 0;  // 1 left, 2 centre, 3 right, 4 justified, 5 distributed
    double spaceBefore = 0.0;
    double spaceAfter = 0.0;
    int lineSpacingStyle = 0;  // 1 exactly, 2 at least, 3 multiple
    double lineSpacingFactor = 0.0;
    bool hasAlignment = false, hasSpaceBefore = false, hasSpaceAfter = false, hasLineSpacing = false,
         hasIndents = false;

    // The left indent, not below 0.
    double leftIndentClamped() const { return leftIndent > 0.0 ? leftIndent : 0.0; }
    bool hasHangingIndent() const { return firstLineIndent < 0.0; }
};

// The colour a fragment keeps while no code changed it: the text's own.
constexpr std::uint32_t kEntityColor = 0xC8000000u;

struct StackProps
{
    std::u16string upper, lower;
    char16_t type = 0;       // '/' bar, '#' diagonal bar, '^' no bar
    char16_t alignChar = 0;  // the character after '~'
    // Measured: the two halves' boxes and advances, the alignment shift.
    double upperWidth = 0.0, lowerWidth = 0.0, upperHeight = 0.0, lowerHeight = 0.0;
    double upperLeft = 0.0, lowerLeft = 0.0, alignShift = 0.0;
    double height = 0.0;  // of the whole stack
};

// One fragment of the contents with its measures (measureFragment).
struct TextProps
{
    WzGiTextStyle style;
    WzCmEntityColor color{kEntityColor};
    int verticalAlignment = 0;  // 0 bottom, 1 centre, 2 top
    std::u16string text{};
    StackProps stack{};

    bool lineBreak = false, paragraphBreak = false, columnBreak = false, isTab = false, isLast = false,
         isStacked = false, startsRun = false, breakAfter = false, isField = false;
    // The character set the font-coverage split chose for the fragment's
    // characters (0: none); a run ends where it changes.
    int charset = 0;
    // Where the fragment lies in the contents read: the codes before it
    // from rawStart, its own characters from rawTextStart (a stack: after
    // "\S"), up to rawEnd. One fragment's end is the next one's start.
    std::size_t rawStart = 0, rawTextStart = 0, rawEnd = 0;

    // Measures, relative to the fragment's start on its baseline.
    double advance = 0.0;            // along the line, trailing blanks included
    double endX = 0.0;               // pen after the text
    double boxMinX = 0.0, boxMaxX = 0.0, boxMinY = 0.0, boxMaxY = 0.0;
    double inkWidth = 0.0;           // boxMaxX - boxMinX
    double height = 0.0;             // boxMaxY - boxMinY (a stack: its height)
    double trailingBlankWidth = 0.0;
    double obliqueLeft = 0.0, obliqueRight = 0.0;
    double lineFromX = 0.0, lineToX = 0.0;  // underline and strike-through span
    // Vertical text (advance and ink run down the column): the size across
    // the column and the left edge of the box.
    double crossSize = 0.0, verticalLeft = 0.0;
    bool measured = false;

    bool hasText() const { return isStacked ? !(stack.upper.empty() && stack.lower.empty()) : !text.empty(); }
    // The characters as a string.
    const std::u16string& chars() const { return text; }
    double textHeight() const { return style.textSize(); }
    bool isMarker() const { return lineBreak || isTab; }
};

struct ReadOptions
{
    WzDbDatabase* pDb = nullptr;  // fonts of "\F" and "\f" load for it
    bool fields = false;          // "%<...>%" read as field text
    bool markBreaks = true;       // East Asian characters break between them
    bool plain = false;           // codes are not read, only blanks, line ends and fields split
};

// Hostile contents stay bounded.
constexpr int kMaxOpenBraces = 256;
constexpr std::size_t kMaxFragments = 100000;
constexpr int kMaxFontLoads = 64;

struct ContentsReading
{
    std::vector<TextProps> fragments;
    std::vector<ParagraphProps> paragraphs;
    int ignoredBraces = 0;       // "{" past the depth limit (and their "}")
    std::size_t droppedFragments = 0;
};

// "\~" as U+00A0, escaped backslashes kept.
WzString prepareMTextContents(const WzString& contents);

// Reads prepared contents in the base state's format. The last fragment
// (empty unless text ends the contents) is flagged isLast.
ContentsReading readContents(const std::u16string& contents, const TextProps& base, const ReadOptions& options);

// The contents without codes: stacks as upper "/" lower, tabs as U+0009,
// line ends as U+000D U+000A.
std::u16string plainText(const ContentsReading& reading);

// "%%c", "%%d", "%%p" resolved in place; the diameter sign is U+2205 when the
// style's font holds it (or cannot tell), else U+00D8.
void expandSpecialCodes(std::u16string& text, const WzGiTextStyle& style);

// Writers of codes.
std::u16string trimNumber(const std::u16string& number);
std::u16string writeStackCode(const std::u16string& upper, char16_t type, const std::u16string& lower);
// The paragraph code of a record: "\p" (plain: drawing units, left tab stops
// only) or "\px" (multiples of the record's text height, a quarter of its
// default tab interval); empty when nothing is to be written.
std::u16string writeParagraphCode(const ParagraphProps& paragraph, bool plain);
// Every absolute "\H" code as a ratio to the text height ("\H...x;").
std::u16string rescaleHeightCodes(const std::u16string& contents, double textHeight);
// "\H" + ratio + "x;" (and the other changed properties) of `now` against `before`.
std::u16string writePropertyChanges(const TextProps& now, const TextProps& before);
// The font code of a style: "\F" and the name for a shape font, else "\f"
// with the bold, italic, character set and pitch options; empty without a
// font name.
std::u16string writeFontCode(const WzGiTextStyle& style);

// The group that fragments written one after another are in.
struct WrittenGroup
{
    bool open = false;
    TextProps opener;  // the fragment whose codes opened it
};
// A fragment as contents: its text (backslashes doubled), after "}" and a
// new "{" with its changes against `base` when its format is not that of
// the open group.
std::u16string writeFragment(const TextProps& fragment, WrittenGroup& group, const TextProps& base);

// Gaps are written with at most this many blanks.
constexpr std::size_t kMaxGapBlanks = 1000;
// Blanks in the fragment's format filling `width` to within half a blank.
std::u16string padWithBlanks(const TextProps& props, double width, WzDbDatabase* pDb);
// A gap of `width`: as text, one widened blank (or a few for a wide gap) in a
// group of their own; otherwise an indent code.
std::u16string writeGap(const TextProps& props, double width, WzDbDatabase* pDb, bool asText);
} // namespace wzmtext
