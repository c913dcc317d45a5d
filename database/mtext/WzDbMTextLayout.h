#pragma once
// The plain layout a multiline text draws with until the full formatted
// layout exists: the contents read into paragraphs of plain characters (format
// codes read and dropped, escapes turned into their characters), each
// paragraph wrapped into lines against the reference width, the lines stacked
// with the text's line spacing and placed by the attachment.

#include <functional>
#include <string>
#include <vector>

#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"

class WzString;

namespace wzmtext
{
// The paragraphs of raw contents: "\P" (and a column break "\N" or a line
// feed) starts a new one; "\~" is a no-break space, "\\", "\{" and "\}" the
// characters themselves, "\U+XXXX" a character, a stacked fraction "\Sa^b;"
// reads "a/b"; codes with an argument up to ";" (font, height, width,
// tracking, obliquing, colour, alignment, paragraph) and the toggles
// (underline, overline, strike-through) are dropped, as are the braces that
// group them.
std::vector<std::u16string> plainParagraphs(const WzString& contents);

// What the placement of the lines needs of the text.
struct PlainLayoutData
{
    WzGePoint3d location;
    WzGeVector3d normal{0.0, 0.0, 1.0};
    WzGeVector3d direction{1.0, 0.0, 0.0};
    double width = 0.0;  // 0: no wrapping
    double textHeight = 0.2;
    double lineSpacingFactor = 1.0;
    int lineSpacingStyle = 1;  // 1 at least, 2 exactly
    int attachment = 1;        // 1..9, top left to bottom right
};

// One laid-out line: its characters, its start on the baseline and the
// text's axes (unit vectors; the x axis in the plane of the normal).
struct PlainLine
{
    std::u16string text;
    WzGePoint3d position;
    WzGeVector3d direction;
    WzGeVector3d normal;
};

// The advance of a string and the depth of its lowest glyph below the
// baseline (0 or negative).
using Measure = std::function<void(const std::u16string& text, double& advance, double& descent)>;

// Wraps each paragraph against the width (at blanks; a word longer than the
// width keeps a line of its own), steps the baselines by the text height for
// the first line and 5/3 x factor x height for each next one, and places the
// block by the attachment in the text's plane. Lines without characters take
// their room and are not returned.
std::vector<PlainLine> layoutPlain(const PlainLayoutData& data, const std::vector<std::u16string>& paragraphs,
                                   const Measure& measure, double* pActualWidth = nullptr,
                                   double* pActualHeight = nullptr);
} // namespace wzmtext
