#pragma once
// How the database measures text: the extents of a string in a drawing style
// (corners of the glyph box and the advance, from the start of the baseline,
// unrotated, at the style's size), the descent ratio of the style's fonts and
// whether its loaded font is a TrueType font. The library that owns the fonts
// registers the measurer it builds on its drawing context; without one
// strings measure empty.

#include <cstdint>

#include "geometry/base/WzGePoint3d.h"

class WzDbDatabase;
class WzGiTextStyle;
class WzString;

class WzDbTextMeasurer
{
public:
    virtual ~WzDbTextMeasurer() = default;
    // The whole string (not raw); pEnd receives the advance when given.
    virtual void extents(WzDbDatabase* pDb, const WzGiTextStyle& style, const WzString& text, WzGePoint3d& minPoint,
                         WzGePoint3d& maxPoint, WzGePoint3d* pEnd) const = 0;
    // |below| / above of the style's font (bigFont: of its big font); 0
    // without that font.
    virtual double descentRatio(const WzGiTextStyle& style, bool bigFont) const = 0;
    // True when the style's loaded font is a TrueType font (false while its
    // fonts are not loaded).
    virtual bool isTrueTypeFont(const WzGiTextStyle&) const { return false; }
    // 1 when the style's loaded font holds the character, 0 when it lacks
    // it, -1 when that cannot be told (no font loaded).
    virtual int holdsCharacter(const WzGiTextStyle&, char16_t) const { return -1; }

    // Kind bits of the style's loaded font (0 while none is loaded).
    enum : std::uint32_t
    {
        kUnicodeShapeFont = 0x2,
        kFirstShapeFont = 0x4,  // the shape format's first version
        kTrueTypeFont = 0x20,
    };
    virtual std::uint32_t fontKind(const WzGiTextStyle& style) const
    {
        return isTrueTypeFont(style) ? kTrueTypeFont : 0u;
    }
    // Whether the style's fonts show the character as drawing reads it: a
    // shape font that is not a Unicode one through its own symbol codes or
    // the code page of the style (the drawing's when the style has none),
    // then its big font in the big font's code page. 1, 0, or -1 when that
    // cannot be told.
    virtual int hasGlyph(WzDbDatabase*, const WzGiTextStyle& style, char16_t c) const
    {
        return holdsCharacter(style, c);
    }
    // The box of the glyph cells instead of their ink: a shape font's pen
    // moves count as well. Other fonts measure as extents does.
    virtual void cellExtents(WzDbDatabase* pDb, const WzGiTextStyle& style, const WzString& text,
                             WzGePoint3d& minPoint, WzGePoint3d& maxPoint, WzGePoint3d* pEnd) const
    {
        extents(pDb, style, text, minPoint, maxPoint, pEnd);
    }
    // The cells' box and the ink's box of one string (length units with a 0
    // after them) with the pen after each, as cellExtents and extents answer
    // them for that string; a measurer may take both from one walk over the
    // glyphs. The characters are taken as they are: a layout measures every
    // word this way, and a string made of each would cost its allocation.
    virtual void cellAndInkExtents(WzDbDatabase* pDb, const WzGiTextStyle& style, const char16_t* pText,
                                   std::int32_t length, WzGePoint3d& cellMin, WzGePoint3d& cellMax,
                                   WzGePoint3d& cellEnd, WzGePoint3d& inkMin, WzGePoint3d& inkMax,
                                   WzGePoint3d& inkEnd) const;
    // The box of the string drawn as a text primitive into the extents
    // calculator of oblique views (the style's slant applied to the drawn
    // box); false when nothing was drawn.
    virtual bool obliqueExtents(WzDbDatabase*, const WzGiTextStyle&, const WzString&, WzGePoint3d&,
                                WzGePoint3d&) const
    {
        return false;
    }
};

// The measurer in use (one that measures nothing while none is registered).
const WzDbTextMeasurer& textMeasurer();
// Registers a measurer (null: back to none); the previous one is returned.
const WzDbTextMeasurer* setTextMeasurer(const WzDbTextMeasurer* pMeasurer);
