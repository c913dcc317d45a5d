#pragma once
// Shape fonts read from SHX files (ordinary shape fonts, unifonts and big
// fonts): the file is held in memory, each shape is interpreted from its
// bytes on first use and cached per slot as polylines, arcs and circles.
// Files are hostile: every read is bounded by the data (WzError 28 past the
// end), one glyph build is bounded in commands and points, and a glyph that
// fails leaves the other glyphs of the string alone.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGePoint2d.h"
#include "render/text/WzFont.h"
#include "runtime/host/WzMutex.h"

// The shape a font draws for a character it lacks (U+FFFD, the replacement
// character); fonts without it draw '?'.
constexpr std::uint16_t kShxMissingGlyph = 0xFFFD;

// One cached drawing of a shape.
struct ShxGlyph
{
    bool valid = false;
    WzGeVector2d advance;
    WzGePoint2d minPoint;
    WzGePoint2d maxPoint;
    WzPolyPolygon3d polylines;
    // start x, y, middle x, y, end x, y
    std::vector<std::array<double, 6>> arcs;
    // centre x, y, radius
    std::vector<std::array<double, 3>> circles;
    // The box measuring gathers for the glyph without decoration lines, made
    // on first use (every text measured in the font asks it again).
    mutable WzGeExtents3d extentsBox;
    mutable bool extentsBoxKept = false;
    // The box of the polylines' points, made on first use.
    mutable WzGePoint2d strokesMin, strokesMax;
    mutable bool strokesBoxKept = false;

    void clearGeometry()
    {
        polylines.clear();
        arcs.clear();
        circles.clear();
        extentsBoxKept = false;
        strokesBoxKept = false;
    }
};

// Slots of a shape's glyphs.
enum ShxGlyphSlot : int
{
    kShxSlotHorizontal = 0,
    kShxSlotHorizontalExtents = 1,
    kShxSlotVertical = 2,
    kShxSlotVerticalExtents = 3,
    kShxSlotScaled = 4,
};

struct ShxShapeEntry
{
    // Offset of the shape's record in the font data (may lie outside it in a
    // damaged file: interpreting then fails with WzError 28).
    std::int64_t offset = 0;
    // Made on first use: big fonts list thousands of shapes few texts draw.
    std::unique_ptr<std::array<ShxGlyph, 5>> glyphs;
};

// Carries the scale set by codes 3 and 4 from one character of a string to
// the next.
class SequenceHandle : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(SequenceHandle)

    double scaleX = 1.0;
    double scaleY = 1.0;
    ShxGlyph scratch;
};

using SequenceHandlePtr = WzSmartPtr<SequenceHandle>;
SequenceHandlePtr newSequenceHandle();

// Asked before a glyph made of polylines alone is drawn: whether strokes
// every point of which lies in the box (the glyph's own frame) can be left
// undrawn, as changing nothing.
class WzShxStrokeFilter
{
public:
    virtual bool leavesOut(const WzGePoint2d& lo, const WzGePoint2d& hi) = 0;

protected:
    ~WzShxStrokeFilter() = default;
};

class WzShxFont : public WzFont
{
    WZ_RX_DECLARE_MEMBERS(WzShxFont)

    WzShxFont();
    ~WzShxFont() override;

    // Limits of one glyph build (a small file can nest subshapes into about
    // 10^12 commands).
    static constexpr std::int64_t kMaxCommandsPerGlyph = 1000000;
    static constexpr std::int64_t kMaxPointsPerGlyph = 100000;

    WzResult initialize(WzStreamBuf* pStream) override;
    // A font from `count` index entries (16-bit number, 32-bit offset) and
    // `dataSize` bytes of shape records that follow them.
    WzResult initializeFromIndex(WzStreamBuf* pStream, std::int32_t count, std::int32_t dataSize, double above,
                                 double below, std::uint8_t modes, std::uint32_t kind);

    WzResult emitGlyph(char16_t ch, WzGeVector2d& advance, WzGiConveyorGeometry* pSink,
                       const WzGlyphDrawOptions& options) override;
    WzResult emitGlyphInContext(char16_t ch, WzGeVector2d& advance, WzGiCommonDraw* pDraw,
                                const WzGlyphDrawOptions& options) override;
    // pFilter, when given, may leave the glyph's strokes out (the advance
    // and the answer stay the glyph's).
    WzResult emitGlyphSeq(char16_t ch, WzGeVector2d& advance, WzGiConveyorGeometry* pSink,
                          const WzGlyphDrawOptions& options, SequenceHandle* pHandle,
                          WzShxStrokeFilter* pFilter = nullptr);
    WzResult emitGlyphInContextSeq(char16_t ch, WzGeVector2d& advance, WzGiCommonDraw* pDraw,
                                   const WzGlyphDrawOptions& options, SequenceHandle* pHandle);

    // What drawing the glyph for extents gathers in its own frame, as a
    // calculator without thickness gathers the lines it draws (the box and
    // the decoration lines) replaces `local`; the advance and status as
    // drawing gives them.
    WzResult glyphExtentsBox(char16_t ch, WzGeVector2d& advance, const WzGlyphDrawOptions& options,
                             SequenceHandle* pHandle, WzGeExtents3d& local);

    double heightAbove() const override { return m_above; }
    double depthBelow() const override { return m_below; }
    std::int32_t listGlyphCodes(std::vector<std::uint16_t>& codes) const override;
    bool holdsGlyph(char16_t ch) const override;
    double advanceOf(char16_t ch, WzGeVector2d& advance, WzGePoint3d* pOverline, WzGePoint3d* pUnderline,
                     const WzGlyphDrawOptions& options) override;
    bool allowsVertical() const override { return (m_modes & 2) != 0; }
    WzString fontFilePath() const override { return m_fileName; }
    void fillTypeface(WzTypefaceDescriptor& descriptor) const override;

    // The shape's name (its record text before the first '.'); empty when
    // the number is missing.
    WzString shapeName(std::uint16_t number) const;
    // The first shape, in ascending order, whose name equals `name` without
    // regard to case; 0 when none.
    std::uint16_t shapeNumberByName(const WzString& name) const;
    void setFileName(const WzString& name) { m_fileName = name; }

    std::uint8_t modes() const noexcept { return m_modes; }
    std::uint8_t charHeight() const noexcept { return m_charHeight; }
    std::uint8_t charWidth() const noexcept { return m_charWidth; }
    std::uint16_t firstNumber() const noexcept { return m_firstNumber; }
    std::uint16_t lastNumber() const noexcept { return m_lastNumber; }
    const std::vector<std::uint8_t>& data() const noexcept { return m_data; }
    // The main shape font whose shapes a big font borrows when its own are missing.
    void setCompanion(WzShxFont* pFont);
    WzShxFont* companion() const noexcept { return m_pCompanion.get(); }
    // The font's own scale pair, used when no sequence handle is given.
    void scalePair(double& sx, double& sy) const noexcept
    {
        sx = m_scaleX;
        sy = m_scaleY;
    }

    // The glyph of a character (after the 160 -> 32 and '?' replacements),
    // built when not cached; null when neither exists (status 29) or the
    // shape's data runs past the end of the font (status 28). A shape that
    // stops early (a missing or too deeply nested subshape, a spent budget)
    // gives what it drew so far with status 26.
    const ShxGlyph* getGlyph(char16_t ch, const WzGlyphDrawOptions& options, bool forExtents,
                             SequenceHandle* pHandle, WzResult& status);

protected:
    friend class ShxShapeReader;
    friend class WzShxBigFont;

    // Reads the header kind and the whole stream into the data; false for
    // no shape file or one larger than 64 MiB.
    bool readWholeFile(WzStreamBuf* pStream, std::int64_t& headerEnd);
    // Reads the index of a shape font or unifont from the data at `pos`.
    void readIndex(std::int64_t pos);
    void readInfoRecord();
    void applyCapitalRule();
    std::uint8_t byteAt(std::int64_t pos) const;
    std::uint16_t wordAt(std::int64_t pos) const;
    const ShxShapeEntry* findEntry(std::uint16_t number) const;
    ShxShapeEntry* findEntry(std::uint16_t number);
    void addEntry(std::uint16_t number, std::int64_t offset);
    // getGlyph for a caller that holds the font's lock already (the lock is
    // taken once per glyph drawn, not twice).
    const ShxGlyph* glyphLocked(char16_t ch, const WzGlyphDrawOptions& options, bool forExtents,
                                SequenceHandle* pHandle, WzResult& status);
    // Runs use(glyph) on the glyph of a character under the font's lock; the
    // advance is the glyph's scaled by the tracking (0 without a glyph).
    template <class Use>
    WzResult withGlyph(char16_t ch, WzGeVector2d& advance, const WzGlyphDrawOptions& options, bool forExtents,
                       SequenceHandle* pHandle, Use&& use);
    WzResult emitGlyphImpl(char16_t ch, WzGeVector2d& advance, WzGiConveyorGeometry* pSink,
                           const WzGlyphDrawOptions& options, SequenceHandle* pHandle,
                           WzShxStrokeFilter* pFilter = nullptr);
    WzResult emitGlyphInContextImpl(char16_t ch, WzGeVector2d& advance, WzGiCommonDraw* pDraw,
                                    const WzGlyphDrawOptions& options, SequenceHandle* pHandle);

    mutable WzMutex m_lock;
    std::uint16_t m_firstNumber = 0;
    std::uint16_t m_lastNumber = 0;
    WzSmartPtr<WzShxFont> m_pCompanion;
    std::vector<std::uint8_t> m_data;
    std::map<std::uint16_t, ShxShapeEntry> m_shapes;
    // The entries of the numbers below 256 (most text), found without a
    // search of the map, whose nodes stay where they are.
    std::array<ShxShapeEntry*, 256> m_lowShapes{};
    double m_above = 0.0;
    double m_below = 0.0;
    std::uint8_t m_modes = 0;
    std::uint8_t m_charHeight = 0;
    std::uint8_t m_charWidth = 0;
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
    WzString m_fileName;
};

using WzShxFontPtr = WzSmartPtr<WzShxFont>;

class WzShxBigFont : public WzShxFont
{
    WZ_RX_DECLARE_MEMBERS(WzShxBigFont)

    WzResult initialize(WzStreamBuf* pStream) override;
    bool isEscapeLeadByte(std::uint16_t code) const;
    std::int32_t bigFontOperation() const { return 3; }
    const std::vector<std::pair<std::uint16_t, std::uint16_t>>& escapeRanges() const noexcept { return m_ranges; }

private:
    std::uint16_t m_firstWord = 0;
    std::int16_t m_indexCount = 0;
    std::int64_t m_indexPosition = 0;
    std::int64_t m_dataPosition = 0;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> m_ranges;
};

using WzShxBigFontPtr = WzSmartPtr<WzShxBigFont>;

// The kind of an SHX header (1 big font, 2 unifont, 264 "shapes 1.1", 4, 8,
// 0 not a shape file); the stream stays after the header. `pHeader`
// receives the header text.
std::uint32_t readShxHeaderKind(WzStreamBuf* pStream, std::vector<std::uint8_t>* pHeader = nullptr);
// A shape font or big font read from the stream; null when the stream is
// not a shape file. Thrown read errors are caught by the caller.
WzFontPtr loadShxFont(WzStreamBuf* pStream);
// A new empty shape font (the font table's built-in fonts start from one).
WzShxFontPtr createShxFont();
// Registers and unregisters WzFont, WzShxFont, WzShxBigFont, SequenceHandle.
void registerShxFontClasses();
void unregisterShxFontClasses();
