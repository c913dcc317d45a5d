#pragma once
// The common font interface: what the text iterator and the drawing context
// ask of any font (shape fonts here; TrueType fonts answer through the same
// operations, which have neutral defaults until a TrueType engine exists).

#include <cstdint>
#include <vector>

#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector2d.h"
#include "gi/WzGiFontObject.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/text/WzString.h"

class WzStreamBuf;
class WzGiConveyorGeometry;
class WzGiCommonDraw;
class WzTypefaceDescriptor;

// Kind bits of a font.
enum WzFontKind : std::uint32_t
{
    kFontBig = 0x1,
    kFontUnifont = 0x2,
    kFontShapes10 = 0x4,
    kFontShapes11 = 0x8,
    kFontHas127And248 = 0x10,
    kFontTrueType = 0x20,
    kFontOwnSymbols = 0x40,
    kFontVariant80 = 0x80,
    kFontShapesNew11 = 0x100,
    kFontVariant200 = 0x200,
    // Any of these makes a shape font.
    kFontShapeMask = 0x1df,
};

// What the caller tells a font about the character it draws.
struct WzGlyphDrawOptions
{
    enum : std::uint16_t
    {
        kVertical = 0x2,
        kUnderline = 0x4,
        kOverline = 0x8,
        kExtentsOnly = 0x40,
        kTrueTypeSwitch1 = 0x80,
        kTrueTypeSwitch2 = 0x100,
        kStrikethrough = 0x200,
    };
    std::uint16_t flags = 0;
    double tracking = 1.0;
    std::uint16_t textQuality = 50;
    std::uint16_t previousChar = 0;
};

// Contours of a glyph: points (z = 0) and the number of points of each.
class WzPolyPolygon3d
{
public:
    virtual ~WzPolyPolygon3d() = default;
    std::vector<WzGePoint3d> points;
    std::vector<std::int32_t> counts;
    void clear()
    {
        points.clear();
        counts.clear();
    }
};

class WzFont : public WzGiFontObject
{
    WZ_RX_DECLARE_MEMBERS(WzFont)

    virtual WzResult initialize(WzStreamBuf* pStream);
    // Draws the character in glyph units; the advance is its end point.
    virtual WzResult emitGlyph(char16_t ch, WzGeVector2d& advance, WzGiConveyorGeometry* pSink,
                               const WzGlyphDrawOptions& options);
    // The same through the context's raw geometry (a box alone when measuring).
    virtual WzResult emitGlyphInContext(char16_t ch, WzGeVector2d& advance, WzGiCommonDraw* pDraw,
                                        const WzGlyphDrawOptions& options);
    virtual double heightAbove() const { return 0.0; }
    virtual double depthBelow() const { return 0.0; }
    // All glyph codes in ascending order; answers their count.
    virtual std::int32_t listGlyphCodes(std::vector<std::uint16_t>& codes) const;
    virtual bool holdsGlyph(char16_t ch) const;
    virtual double fullHeight() const { return heightAbove() + depthBelow(); }
    virtual double leadingWithin() const { return 0.0; }
    virtual double underlineLevel(double height) const { return -0.2 * height; }
    virtual double overlineLevel(double height) const { return 1.2 * height; }
    virtual bool isShapeFont() const { return true; }
    virtual double meanAdvance() const { return 0.0; }
    // The advance (x scaled by tracking) and the decoration segments.
    virtual double advanceOf(char16_t ch, WzGeVector2d& advance, WzGePoint3d* pOverline, WzGePoint3d* pUnderline,
                             const WzGlyphDrawOptions& options);
    virtual std::int32_t fontTableBytes(std::uint32_t tag, std::uint32_t offset, void* pBuffer,
                                        std::uint32_t size) const;
    virtual bool allowsVertical() const { return false; }
    virtual WzString fontFilePath() const { return WzString(); }
    virtual void fillTypeface(WzTypefaceDescriptor&) const {}
    virtual std::int32_t systemFontRecord(void* pBuffer) const;

    // TrueType operations; shape fonts keep these defaults.
    virtual bool needsPlacement() const { return false; }
    virtual void placeGlyphs(const std::vector<char16_t>& chars, std::vector<std::uint32_t>& glyphs,
                             std::vector<WzGeVector2d>& advances);
    virtual bool supportsSurrogatePairs() const { return false; }
    virtual WzResult emitSurrogatePair(char16_t high, char16_t low, WzGeVector2d& advance,
                                       WzGiConveyorGeometry* pSink, const WzGlyphDrawOptions& options);
    virtual WzResult emitSurrogatePairInContext(char16_t high, char16_t low, WzGeVector2d& advance,
                                                WzGiCommonDraw* pDraw, const WzGlyphDrawOptions& options);

    bool isShapeKind() const noexcept { return (m_kind & kFontShapeMask) != 0; }

    // 176, 177, 216 and 8709 become the font's own symbol codes; `special`
    // tells whether the character was one of them.
    char16_t mapSpecialSymbol(char16_t ch, bool& special) const;

    // Views the object as a font: null leaves the reference empty, another
    // class throws WzError_NotThatKindOfClass.
    static void checkedCast(WzSmartPtr<WzFont>& rFont, WzRxObject* pObject);
};

using WzFontPtr = WzSmartPtr<WzFont>;

// Codes a font draws for "%%d", "%%p" and "%%c"; a null font counts as kind 0.
char16_t degreeSymbolCode(const WzFont* pFont);
char16_t plusMinusSymbolCode(const WzFont* pFont);
char16_t diameterSymbolCode(const WzFont* pFont);
