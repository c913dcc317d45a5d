#pragma once
// How a text primitive becomes what is measured: the vectors its glyphs are
// laid along, the style they are measured in once those vectors carry size,
// width, slant and mirroring, the extrusion of a thickness, and the box the
// measured glyph box makes at a place. The vectorizer and the extents
// accumulator compute through these, and so does an entity that answers the
// box of its own drawing ahead of it: the same numbers either way.

#include <cstdint>

#include "runtime/errors/WzResultCodes.h"

class WzGeExtents3d;
class WzGePoint3d;
class WzGeVector3d;
class WzGiContext;
class WzGiTextStyle;

// Below this a height, width factor, oblique angle or thickness counts as none.
constexpr double kWzGiTextTolerance = 1e-10;

// u along the baseline (height times width factor long), v up the glyphs
// (height long, slanted by the oblique angle); negated when backward or
// upside down. A height of none draws a hair-thin text of width 1.
void wzGiTextVectors(const WzGeVector3d& normal, const WzGeVector3d& direction, double height, double width,
                     double oblique, bool backward, bool upsideDown, WzGeVector3d& u, WzGeVector3d& v);

// The style made plain (size 1, width 1, no slant, no mirroring): what the
// vectors above leave to the glyphs.
void wzGiPlainTextStyle(WzGiTextStyle& style);

// The thickness along the unit normal into `out`, or null for none (no
// thickness, or a normal that is zero or not finite).
const WzGeVector3d* wzGiThicknessExtrusion(const WzGeVector3d& normal, double thickness, WzGeVector3d& out);

// The box the glyph box (in the vectors' units) makes at the position along
// u and v, swept by the extrusion. False when it adds nothing: the glyphs
// measured as a point although every one was built, or a place or vector
// that is not finite. Glyphs that failed keep their place.
bool wzGiPlacedTextBox(const WzGePoint3d& position, const WzGeVector3d& u, const WzGeVector3d& v,
                       const WzGePoint3d& minPoint, const WzGePoint3d& maxPoint, const WzGeVector3d* pExtrusion,
                       WzResult measured, WzGeExtents3d& box);

// The box of a text for the style, from the drawing context (flags 4: raw).
// The end position and the box as measured go to the optional outputs.
// Answers eOk, or the first failure of a glyph that could not be built.
WzResult wzGiTextExtentsWithFontHeight(const WzGiContext& context, const WzGiTextStyle& style,
                                       const char16_t* pText, std::int32_t length, std::uint32_t flags,
                                       WzGePoint3d& minPoint, WzGePoint3d& maxPoint,
                                       WzGePoint3d* pEndPosition = nullptr, WzGePoint3d* pRawBox = nullptr);
