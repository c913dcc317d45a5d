#pragma once
// How a tolerance frame's text becomes rows of boxes: the pieces of text
// between the box and row separators, each with the font and height its
// codes give, and the layout that places and frames them.

#include <functional>
#include <vector>

#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "gi/WzGiTextStyle.h"
#include "runtime/objects/WzArray.h"
#include "runtime/text/WzString.h"

struct WzDbFcfLayout;

namespace wzfcf
{
struct Token
{
    enum Kind
    {
        kText,
        kSegmentEnd, // "%%v"
        kLineBreak,  // line feed, "\P", "\N"
    };
    Kind kind = kText;
    WzString text;
    // The font the codes chose ("" the frame's own); a TrueType face when
    // trueType is set.
    WzString font;
    bool trueType = false;
    bool bold = false;
    bool italic = false;
    double heightFactor = 1.0;
};

// The text cut at box and row separators, tabs, carriage returns, direction
// marks and after runs of spaces; "%%" codes other than "%%v" stay in the
// text for the drawing to turn into characters. Pieces without characters
// are left out.
std::vector<Token> parseFrameText(const WzString& text);

// What laying out needs of the drawing: the extents of a piece in a style
// (ink box and the end of the advance, at the style's size).
struct Measure
{
    WzGePoint3d inkMin, inkMax, end;
};
using Measurer = std::function<Measure(const WzGiTextStyle&, const WzString&)>;

struct LayoutInput
{
    WzGePoint3d location;
    WzGeVector3d direction{1.0, 0.0, 0.0};
    WzGeVector3d normal{0.0, 0.0, 1.0};
    WzGiTextStyle style;    // the frame's text style at the text height
    double halfHeight = 0.0; // of a row
    double gap = 0.0;
    double textHeight = 0.0;
};

// Fills the layout (its fragments, row edges and row half heights).
void layoutFrame(const LayoutInput& in, const std::vector<Token>& tokens, const Measurer& measure,
                 WzDbFcfLayout& layout);
// The frame's corners (top left, top right, bottom right, bottom left) and
// its outline; both empty for a layout without rows.
void frameCorners(const LayoutInput& in, const WzDbFcfLayout& layout, WzArray<WzGePoint3d>& corners);
void frameOutline(const LayoutInput& in, const WzDbFcfLayout& layout, WzArray<WzGePoint3d>& points);
// The frame's lines as point pairs.
void frameLines(const LayoutInput& in, const WzDbFcfLayout& layout, WzArray<WzGePoint3d>& pairs);
} // namespace wzfcf
