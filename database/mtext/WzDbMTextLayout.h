#pragma once
// A plain layout of multiline text for callers that draw its characters in one
// style: the contents read into paragraphs of plain characters (format codes
// read and dropped, escapes turned into their characters), each paragraph
// wrapped into lines against the reference width, the lines stacked with the
// text's line spacing and placed by the attachment. Multiline text itself
// draws through the formatted layout (layout/WzMTextLayoutEngine.h).

#include <functional>
#include <string>
#include <vector>

#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"

class WzString;

namespace wzmtext
{
// The paragraphs of raw contents as the contents reader sees them: "\P" (and
// a column break "\N" or a line feed) starts a new one; a stacked fraction
// reads upper "/" lower, a tab a blank; codes and braces are dropped.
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
