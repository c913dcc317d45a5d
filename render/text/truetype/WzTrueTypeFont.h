#pragma once
// TrueType, OpenType and collection fonts drawn from their outlines through
// FreeType. A font is one face in one style, matched in the face catalogue
// (a missing face through its substitute), scaled so that its reference
// capital is about 1000 units high; glyphs are cached per code and drawn
// as filled shells. The engine registered under "TT_FONT_ENGINE" makes them.

#include <memory>

#include "render/text/WzFontTable.h"

class WzTrueTypeMemoryFace;

class WzTrueTypeFontBase : public WzFont
{
    WZ_RX_DECLARE_MEMBERS(WzTrueTypeFontBase)
};

class WzTrueTypeFont : public WzTrueTypeFontBase
{
    WZ_RX_DECLARE_MEMBERS(WzTrueTypeFont)

    // eOk when a face was matched and opened, eFreetypeError otherwise.
    virtual WzResult openFace(const WzString& path, const WzTypefaceDescriptor& descriptor) = 0;
    virtual void setFontFilePath(const WzString& path) = 0;
};

class WzTrueTypeFontFt : public WzTrueTypeFont
{
    WZ_RX_DECLARE_MEMBERS(WzTrueTypeFontFt)

    WzTrueTypeFontFt();
    ~WzTrueTypeFontFt() override;
    WzTrueTypeFontFt(const WzTrueTypeFontFt&) = delete;
    WzTrueTypeFontFt& operator=(const WzTrueTypeFontFt&) = delete;

    WzResult initialize(WzStreamBuf*) override { return eOk; }
    WzResult emitGlyph(char16_t ch, WzGeVector2d& advance, WzGiConveyorGeometry* pSink,
                       const WzGlyphDrawOptions& options) override;
    WzResult emitGlyphInContext(char16_t ch, WzGeVector2d& advance, WzGiCommonDraw* pDraw,
                                const WzGlyphDrawOptions& options) override;
    double heightAbove() const override;
    double depthBelow() const override;
    std::int32_t listGlyphCodes(std::vector<std::uint16_t>& codes) const override;
    bool holdsGlyph(char16_t ch) const override;
    double fullHeight() const override;
    double leadingWithin() const override;
    double underlineLevel(double height) const override;
    double overlineLevel(double height) const override;
    bool isShapeFont() const override { return false; }
    double meanAdvance() const override;
    double advanceOf(char16_t ch, WzGeVector2d& advance, WzGePoint3d* pOverline, WzGePoint3d* pUnderline,
                     const WzGlyphDrawOptions& options) override;
    std::int32_t fontTableBytes(std::uint32_t tag, std::uint32_t offset, void* pBuffer,
                                std::uint32_t size) const override;
    WzString fontFilePath() const override;
    void fillTypeface(WzTypefaceDescriptor& descriptor) const override;
    std::int32_t systemFontRecord(void* pBuffer) const override;
    // Fonts matched for the Hebrew or Arabic character set lay whole strings
    // out (visual order, Arabic joining forms); the codes drawn are the
    // laid-out characters. No advances are given: each glyph's own is used.
    bool needsPlacement() const override;
    void placeGlyphs(const std::vector<char16_t>& chars, std::vector<std::uint32_t>& glyphs,
                     std::vector<WzGeVector2d>& advances) override;

    WzResult openFace(const WzString& path, const WzTypefaceDescriptor& descriptor) override;
    void setFontFilePath(const WzString& path) override;

    // What was opened: the face's file and index, and the styles made up
    // because the face lacks them.
    std::string faceFile() const;
    // The face came from memory (an embedded font), not from a file.
    bool fromMemory() const;
    std::int32_t faceIndex() const;
    bool synthesisedBold() const;
    bool synthesisedItalic() const;
    // The family of the face that draws the code (another face when the
    // font's own lacks it; empty when none holds it).
    WzString faceFamilyFor(char16_t ch) const;
    // The glyph's contours and face list as the next draw sends them
    // (built at the quality's deviation); false when it cannot be built.
    bool glyphShell(char16_t ch, std::uint16_t quality, std::vector<WzGePoint3d>& points,
                    std::vector<std::int32_t>& faceList) const;

    struct Data;

private:
    WzResult openMemoryFace(const std::shared_ptr<WzTrueTypeMemoryFace>& pMemory,
                            const WzTypefaceDescriptor& descriptor);

    std::unique_ptr<Data> m_p;
};

class WzTrueTypeEngineFt : public WzTrueTypeEngine
{
    WZ_RX_DECLARE_MEMBERS(WzTrueTypeEngineFt)

    WzFontPtr createFont(const WzString& path, const WzTypefaceDescriptor& descriptor) override;
};

// The typeface of a TrueType face that can draw a character the font lacks
// (the host's question): Arial's stand-in when it holds the character, else
// the face a TrueType font links to for it; empty when none. `pDatabase`
// is the database whose host services find the fonts (null: none).
WzString trueTypeFontForCharacter(WzRxObject* pFont, char32_t character, WzRxObject* pDatabase);

// Registers the TrueType classes and puts the engine under "TT_FONT_ENGINE"
// (the font classes must be registered); the reverse.
void registerTrueTypeClasses();
void unregisterTrueTypeClasses();
