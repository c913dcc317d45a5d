#pragma once
// How the database measures text: the extents of a string in a drawing style
// (corners of the glyph box and the advance, from the start of the baseline,
// unrotated, at the style's size), the descent ratio of the style's fonts and
// whether its loaded font is a TrueType font. The library that owns the fonts
// registers the measurer it builds on its drawing context; without one
// strings measure empty.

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
};

// The measurer in use (one that measures nothing while none is registered).
const WzDbTextMeasurer& textMeasurer();
// Registers a measurer (null: back to none); the previous one is returned.
const WzDbTextMeasurer* setTextMeasurer(const WzDbTextMeasurer* pMeasurer);
