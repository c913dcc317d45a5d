#pragma once
// Small pieces of multiline-text layout: the attachment point's parts and
// their mirrors, the choice between a horizontal and a vertical mirror, one
// vertical placement step of a line, the vertical adjustment of a fragment,
// and the strings of the format codes and special characters.

#include <cstdint>

#include "runtime/text/WzString.h"

class WzGeVector3d;

// Attachment points 1..9, row-major over top, middle, bottom and left,
// centre, right.
// 0 left, 1 centre (2, 5, 8), 2 right (3, 6, 9).
int mtextHorizontalPart(int attachment) noexcept;
// 0 top (an attachment outside 4..9 too), 1 middle, 2 bottom.
int mtextRowOf(int attachment) noexcept;
// The attachment with the horizontal part (0 left, 1 centre, 2 right) in
// the same row; WzError 4 "Not applicable" for another part.
int mtextWithHorizontalPart(int attachment, int part);
// The attachment with the vertical part (1 bottom, 2 middle, 3 top) in the
// same column (not centre or right: left); WzError 4 for another part.
int mtextWithVerticalPart(int attachment, int part);
// After a horizontal mirror: left and right swap within the row (above 9:
// 3 for a left one, else 1); centre stays.
int mtextMirroredHorizontally(int attachment) noexcept;
// After a vertical mirror: top and bottom rows swap (above 9 counts as top);
// the middle row stays.
int mtextMirroredVertically(int attachment) noexcept;

// Whether a mirrored text turns its reading direction back (a horizontal
// mirror) rather than its rows (a vertical mirror), from the old x direction
// in the old plane (u, b) and the new one in the new plane (w, v).
bool mtextIsHorizontalMirror(double u, double b, double w, double v) noexcept;

// The text axes: the stored x direction and normal, or with the first flag
// the world axes (or those of the axes matrix, when given and the second
// flag is clear); y = normal x x, made unit length.
struct WzMTextAxesInput
{
    const WzGeVector3d* pDirection;
    const WzGeVector3d* pNormal;
    bool useWorldAxes;
    bool ignoreAxesMatrix;
    // Maps the world axes into the text's plane; null: none.
    const class WzGeMatrix3d* pAxesMatrix;
};
void mtextAxes(const WzMTextAxesInput& in, WzGeVector3d& x, WzGeVector3d& y, WzGeVector3d& normal);

// One vertical placement step of a laid-out line (three lengths a, e, h,
// alignment mode 1..3, stacked or not) on the pen height y, with the two
// state flags p and q and the gap g.
struct WzMTextLineStep
{
    double a = 0.0, e = 0.0, h = 0.0;
    int mode = 1;
    bool stacked = false;
};
void mtextVerticalStep(const WzMTextLineStep& line, double& y, bool& p, bool& q, double gap) noexcept;

// The vertical adjustment of a fragment: 0 without the flag, else the
// explicit one when it is not within 1e-10 of zero, else a sixteenth of the
// text height.
double mtextVerticalAdjustment(bool flag, double explicitAdjustment, double textHeight) noexcept;
// A line record's second value, 0 when below 0; and its first value's sign.
inline double mtextNonNegative(double second) noexcept { return second < 0.0 ? 0.0 : second; }
inline bool mtextIsNegative(double first) noexcept { return first < 0.0; }
// The text of a fragment's buffer; empty for a count of 0 or below.
WzString mtextFragmentText(const char16_t* buffer, std::int32_t count);

// Format codes, one new string each.
enum class WzMTextCode
{
    kOverlineOn,      // "\O"
    kOverlineOff,     // "\o"
    kUnderlineOn,     // "\L"
    kUnderlineOff,    // "\l"
    kHeight,          // "\H"
    kWidth,           // "\W"
    kOblique,         // "\Q"
    kTracking,        // "\T"
    kParagraph,       // "\p"
    kNewParagraph,    // "\P"
    kStack,           // "\S"
    kAlignment,       // "\A"
    kGroupBegin,      // "{"
    kGroupEnd,        // "}"
    kStrikeOn,        // "\K"
    kStrikeOff        // "\k"
};
WzString mtextFormatCode(WzMTextCode code);
// One-character strings of the degree sign (0xB0) and the plus-minus sign (0xB1).
WzString mtextDegreeSign();
WzString mtextPlusMinusSign();
