#pragma once
// The measures of one fragment of multiline text through the registered text
// measurer: its box, advance, trailing blanks, obliquing overhangs and the
// spans of its decoration lines; stacked fractions from their two halves.
// The tab-stop rule of a paragraph.

#include <vector>

#include "database/mtext/contents/WzMTextContents.h"

class WzDbDatabase;

namespace wzmtext
{
// Fills the measures of the fragment (once; again after its text changed,
// when `measured` is cleared).
void measureFragment(TextProps& fragment, WzDbDatabase* pDb);

// The box and advance of a string in a style: min and max corners, the pen
// after it. Non-finite answers measure empty.
void measureString(WzDbDatabase* pDb, const WzGiTextStyle& style, const std::u16string& text, double& minX,
                   double& minY, double& maxX, double& maxY, double& endX);

// The box of a string's glyph cells (a shape font's pen moves included) and
// the pen after it.
void measureCells(WzDbDatabase* pDb, const WzGiTextStyle& style, const std::u16string& text, double& minX,
                  double& minY, double& maxX, double& maxY, double& endX);

// Both: the glyph cells' box and pen as measureCells gives them, and the
// ink's as measureString gives them for text that needs no character set.
void measureCellsAndInk(WzDbDatabase* pDb, const WzGiTextStyle& style, const std::u16string& text, double& minX,
                        double& minY, double& maxX, double& maxY, double& endX, double& inkMinX, double& inkMinY,
                        double& inkMaxX, double& inkMaxY, double& inkEndX);

// The box of a string drawn as for oblique views; false (nothing set) when
// nothing valid was drawn.
bool measureObliqueString(WzDbDatabase* pDb, const WzGiTextStyle& style, const std::u16string& text, double& minX,
                          double& minY, double& maxX, double& maxY);

// The same for vertical text, with the pen after it in both axes (it moves
// down the column).
void measureVerticalString(WzDbDatabase* pDb, const WzGiTextStyle& style, const std::u16string& text, double& minX,
                           double& minY, double& maxX, double& maxY, double& endX, double& endY);

// The next tab stop after `previous` for a pen at `at`: the default stops at
// multiples of `interval`, an explicit stop beyond `previous` when there is
// one; `kind` receives its kind (0 left for default stops).
double nextTabStop(double at, double previous, double interval, const std::vector<TabStop>& stops, bool defaultOnly,
                   int* kind);

// The underline's level below the baseline for a text height (negative).
inline double underlineLevel(double height) { return -0.2 * height; }
inline double overlineLevel(double height) { return 1.2 * height; }
} // namespace wzmtext
