#pragma once
// Words, lines and paragraphs of a multiline text between reading and
// placing: words and runs hold indices into the fragment list.

#include <vector>

#include "database/mtext/contents/WzMTextContents.h"
#include "database/mtext/layout/WzMTextLayoutEngine.h"

namespace wzmtext
{
struct TextWord
{
    std::vector<std::size_t> fragments;
    double width = 0.0, visibleWidth = 0.0, leftOffset = 0.0, height = 0.0, leftOverhang = 0.0;
    int verticalAlignment = 0;
};

struct TextLine
{
    std::vector<TextWord> runs;
    // Filled while fragments are added.
    double advance = 0.0, descent = 0.0, ascent = 0.0, leftBearing = 0.0, inkRight = 0.0;
    double ascentTextHeight = 0.0, maxTextHeight = 0.0, stackHeight = 0.0, lastTextHeight = 0.0;
    double startX = 0.0, trailingBearing = 0.0;
    double columnWidth = 0.0;  // vertical text: the line's size across the flow
    int charset = 0;           // of the last fragment added
    bool columnBreakAfter = false, lastLine = false, vertical = false;
    // Filled by the line metrics.
    double baselineOffset = 0.0, spacingHeight = 0.0, inkWidth = 0.0, gapBelow = 0.0;
    int spacingMode = 0, paragraphSpacingStyle = 0;

    bool empty() const { return runs.empty(); }
    // The at-least gap below this line for a spacing factor.
    double gapAfter(double factor) const;
    // The height runs are aligned in by "\A".
    double alignHeight() const;
};

struct TextParagraph
{
    ParagraphProps props;
    std::vector<TextLine> lines;
    double spaceBeforeValue() const;
    double spaceAfterValue() const;
};

// Builder: measures the fragments and breaks them into paragraphs of lines.
std::vector<TextParagraph> buildParagraphs(WzDbDatabase* pDb, LayoutData& data, std::vector<TextProps>& list,
                                           const std::vector<ParagraphProps>& formats);
// Word metrics at a line start or inside a line.
void computeMetrics(TextWord& word, const std::vector<TextProps>& list, bool atLineStart);
// The measured width of a line (advances less its bearings).
double lineWidth(const TextLine& line, const std::vector<TextProps>& list);

// Placement of one horizontal line at the pen (in the text's own frame: x
// along the line, y up); the pen's y moves down to the line's baseline.
void placeLine(TextLine& line, WzGePoint3d& pen, bool centred, bool rightAligned, bool firstLine,
               const ParagraphProps& paragraph, std::vector<TextProps>& list, WzDbDatabase* pDb, double blockWidth,
               std::vector<TextFragment>& out);
// One laid-out line as contents: runs that differ from the base in groups,
// tabs as TAB characters (as blanks of their advance when expanded).
std::u16string lineToContents(const TextLine& line, const std::vector<TextProps>& list, const TextProps& base,
                              WzDbDatabase* pDb, bool expandTabs);

// Placement of one vertical line: its runs down from the pen's y (raised by
// half or all of the line's length for the middle and bottom flags); the
// pen's x moves on by the line's step.
void placeVerticalLine(TextLine& line, WzGePoint3d& pen, bool middle, bool bottom, std::vector<TextProps>& list,
                       std::vector<TextFragment>& out);
} // namespace wzmtext
