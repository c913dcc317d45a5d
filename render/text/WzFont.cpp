/*
 * Gives the font base class its neutral answers and chooses symbol codes from a font's kind bits.
 * The drawing operations here report a missing character and a zero advance, so a derived font
 * overrides just those it supports. mapSpecialSymbol passes the degree, plus-minus and diameter
 * characters to the three free functions, which test the kind bits in a fixed order and take the
 * first match.
 */
#include "render/text/WzFont.h"

#include "runtime/errors/WzError.h"

WZ_RX_DEFINE_MEMBERS(WzFont, WzRxObject)

WzResult WzFont::initialize(WzStreamBuf*)
{
    return eNotImplementedYet;
}

WzResult WzFont::emitGlyph(char16_t, WzGeVector2d& advance, WzGiConveyorGeometry*, const WzGlyphDrawOptions&)
{
    advance = WzGeVector2d(0.0, 0.0);
    return eCharacterNotFound;
}

WzResult WzFont::emitGlyphInContext(char16_t, WzGeVector2d& advance, WzGiCommonDraw*, const WzGlyphDrawOptions&)
{
    advance = WzGeVector2d(0.0, 0.0);
    return eCharacterNotFound;
}

std::int32_t WzFont::listGlyphCodes(std::vector<std::uint16_t>&) const
{
    return 0;
}

bool WzFont::holdsGlyph(char16_t) const
{
    return false;
}

double WzFont::advanceOf(char16_t, WzGeVector2d& advance, WzGePoint3d*, WzGePoint3d*, const WzGlyphDrawOptions&)
{
    advance = WzGeVector2d(0.0, 0.0);
    return 0.0;
}

std::int32_t WzFont::fontTableBytes(std::uint32_t, std::uint32_t, void*, std::uint32_t) const
{
    return -1;
}

std::int32_t WzFont::systemFontRecord(void*) const
{
    return -1;
}

void WzFont::placeGlyphs(const std::vector<char16_t>&, std::vector<std::uint32_t>&, std::vector<WzGeVector2d>&) {}

WzResult WzFont::emitSurrogatePair(char16_t, char16_t, WzGeVector2d& advance, WzGiConveyorGeometry*,
                                   const WzGlyphDrawOptions&)
{
    advance = WzGeVector2d(0.0, 0.0);
    return eCharacterNotFound;
}

WzResult WzFont::emitSurrogatePairInContext(char16_t, char16_t, WzGeVector2d& advance, WzGiCommonDraw*,
                                            const WzGlyphDrawOptions&)
{
    advance = WzGeVector2d(0.0, 0.0);
    return eCharacterNotFound;
}

char16_t WzFont::mapSpecialSymbol(char16_t ch, bool& special) const
{
    special = false;
    switch (ch)
    {
    case 176:
        special = true;
        return degreeSymbolCode(this);
    case 177:
        special = true;
        return plusMinusSymbolCode(this);
    case 216:
    case 8709:
    {
        special = true;
        const char16_t d = diameterSymbolCode(this);
        // A diameter character the font holds is kept. With kind 0x40, 8709 becomes 110 only when
        // the font has no glyph for 8709.
        return (ch == d || !holdsGlyph(ch)) ? d : ch;
    }
    default:
        return ch;
    }
}

void WzFont::checkedCast(WzSmartPtr<WzFont>& rFont, WzRxObject* pObject)
{
    // The leading :: reaches the free template, which this member would otherwise hide.
    rFont = ::checkedCast<WzFont>(pObject);
}

char16_t degreeSymbolCode(const WzFont* pFont)
{
    const std::uint32_t k = pFont ? pFont->kindFlags() : 0;
    // The order of the tests decides when several bits are set: kind 0x42 gives 126, not 176. A
    // null font has kind 0 and falls through to 256.
    if (k & 0x40) return 126;
    if (k & 0x10) return 248;
    if (k & 0x4) return 127;
    if (k & 0x22) return 176;
    if (k & 0x200) return 94;
    return 256;
}

char16_t plusMinusSymbolCode(const WzFont* pFont)
{
    const std::uint32_t k = pFont ? pFont->kindFlags() : 0;
    // Tested ahead of 0x40 in this function alone, so kind 0xC0 gives 177 and not 96.
    if (k & 0x80) return 177;
    if (k & 0x40) return 96;
    if (k & 0x10) return 241;
    if (k & 0x4) return 128;
    if (k & 0x22) return 177;
    if (k & 0x200) return 200;
    return 257;
}

char16_t diameterSymbolCode(const WzFont* pFont)
{
    const std::uint32_t k = pFont ? pFont->kindFlags() : 0;
    if (k & 0x40) return 110;
    if (k & 0x10) return 237;
    // pFont needs no null test in these branches, since a null font has kind 0 and enters none of
    // them.
    if (k & 0x4) return pFont->holdsGlyph(129) ? 129 : 258;
    if (k & 0x22) return pFont->holdsGlyph(8709) ? 8709 : 216;
    if (k & 0x200) return 201;
    return 258;
}
