#pragma once
// The value that carries everything needed to draw text: font file or
// typeface, big font, size, width factor, oblique angle, tracking, mirroring
// and decoration flags, code page and style name, and the fonts once loaded.
// Setters keep the values drawable: a width factor not above 0 becomes 1,
// an oblique angle outside the two 85-degree ranges 0, tracking is clamped.

#include <cmath>
#include <cstdint>

#include "runtime/objects/WzRxObject.h"
#include "runtime/text/WzString.h"

class WzDbDatabase;
class WzFontServices;

class WzGiTextStyle
{
public:
    enum Flags : std::uint16_t
    {
        // The style names a shape file (shapes, linetype symbols), not a text font.
        kShapeFile = 0x1,
        kUpsideDown = 0x2,
        kVertical = 0x4,
        kUnderlined = 0x8,
        kOverlined = 0x10,
        kShxFont = 0x20,
        kFontsLoaded = 0x40,
        kBackward = 0x80,
        kLoaderFlag = 0x100,
        kStriked = 0x200,
        // The spacing value is added to each character's advance ...
        kFixedSpacing = 0x400,
        // ... or, with this bit too, replaces it.
        kSpacingReplacesAdvance = 0x800,
    };
    // Bits of the font descriptor.
    static constexpr std::uint32_t kPitchAndFamilyMask = 0xFFu;
    static constexpr std::uint32_t kCharsetMask = 0xFF00u;
    static constexpr std::uint32_t kItalicBit = 1u << 24;
    static constexpr std::uint32_t kBoldBit = 1u << 25;

    // The defaults; the font services (when registered) are asked for their
    // default font. Throws WzError 63 when the registered service is of
    // another class.
    WzGiTextStyle();
    WzGiTextStyle(const WzGiTextStyle&) = default;
    WzGiTextStyle& operator=(const WzGiTextStyle&) = default;
    // Moved, not copied, where a style changes hands (fragments of laid-out
    // text, vectors growing): a copy counts each of its names and fonts.
    WzGiTextStyle(WzGiTextStyle&&) noexcept = default;
    WzGiTextStyle& operator=(WzGiTextStyle&&) noexcept = default;
    ~WzGiTextStyle() = default;

    // Every value alike, unit by unit and bit by bit (0 and -0 differ, as
    // do two NaNs of other bits), the very same fonts loaded: one style can
    // stand for the other wherever either is read.
    bool isSameAs(const WzGiTextStyle& other) const noexcept;

    void set(const WzString& fontName, const WzString& bigFontName, double textSize, double xScale,
             double obliqueAngle, double trackingPercent, bool backward, bool upsideDown, bool vertical,
             bool overlined, bool underlined);
    void setFileName(const WzString& fontName);
    void setBigFontFileName(const WzString& bigFontName);
    void setFont(const WzString& typeface, bool bold, bool italic, int charset, int pitchAndFamily);
    void font(WzString& typeface, bool& bold, bool& italic, int& charset, int& pitchAndFamily) const;
    // The TrueType typeface and its whole description word as a drawing
    // files them; the font and big-font file names stay.
    void setTrueTypeDescription(const WzString& typeface, std::uint32_t descriptor)
    {
        m_typeface = typeface;
        m_fontDescriptor = descriptor;
        setFlag(kShxFont, typeface.isEmpty());
        setFlag(kFontsLoaded, false);
    }

    void setTextSize(double size) noexcept { m_textSize = size; }
    void setXScale(double xScale) noexcept { m_xScale = xScale > 0.0 ? xScale : 1.0; }
    // Answers the angle normalised into [0, 2 pi).
    double setObliquingAngle(double angle) noexcept;
    void setTrackingPercent(double percent) noexcept;

    void setBackward(bool on) noexcept { setFlag(kBackward, on); }
    void setUpsideDown(bool on) noexcept { setFlag(kUpsideDown, on); }
    void setVertical(bool on) noexcept { setFlag(kVertical, on); }
    void setUnderlined(bool on) noexcept { setFlag(kUnderlined, on); }
    void setOverlined(bool on) noexcept { setFlag(kOverlined, on); }
    void setStriked(bool on) noexcept { setFlag(kStriked, on); }
    void setShxFont(bool on) noexcept { setFlag(kShxFont, on); }
    void setShapeFile(bool on) noexcept { setFlag(kShapeFile, on); }
    void setFontsLoaded(bool on) noexcept { setFlag(kFontsLoaded, on); }
    void setLoaderFlag(bool on) noexcept { setFlag(kLoaderFlag, on); }
    void setCodePage(std::int32_t codePage) noexcept { m_codePage = codePage; }
    void setStyleName(const WzString& name) { m_styleName = name; }
    void setCharSpacing(double spacing) noexcept { m_charSpacing = std::isfinite(spacing) ? spacing : 0.0; }
    void setFixedSpacing(bool on) noexcept { setFlag(kFixedSpacing, on); }
    void setSpacingReplacesAdvance(bool on) noexcept { setFlag(kSpacingReplacesAdvance, on); }
    void setFlags(std::uint16_t flags) noexcept { m_flags = flags; }

    // What the font services set while loading the fonts.
    void setLoadedFont(const WzRxObjectPtr& pFont) { m_font = pFont; }
    void setLoadedBigFont(const WzRxObjectPtr& pFont) { m_bigFont = pFont; }
    void setLoadedFontPath(const WzString& path) { m_fontFilePath = path; }
    void setLoadedBigFontPath(const WzString& path) { m_bigFontFilePath = path; }
    // The file name alone (the typeface stays).
    void setDescriptorFileName(const WzString& name) { m_fileName = name; }
    const WzString& loadedFontPath() const noexcept { return m_fontFilePath; }
    const WzString& loadedBigFontPath() const noexcept { return m_bigFontFilePath; }

    // Loads the fonts once (until the font, big font or typeface changes).
    void loadFonts(WzDbDatabase* pDb);
    // The resolved path of the font file, cached once the fonts are loaded.
    WzString fontFilePath(WzDbDatabase* pDb);

    const WzString& fileName() const noexcept { return m_fileName; }
    const WzString& bigFontFileName() const noexcept { return m_bigFontFileName; }
    const WzString& typeface() const noexcept { return m_typeface; }
    const WzString& styleName() const noexcept { return m_styleName; }
    std::uint32_t fontDescriptor() const noexcept { return m_fontDescriptor; }
    double textSize() const noexcept { return m_textSize; }
    double xScale() const noexcept { return m_xScale; }
    double obliquingAngle() const noexcept { return m_obliqueAngle; }
    double trackingPercent() const noexcept { return m_trackingPercent; }
    std::int32_t codePage() const noexcept { return m_codePage; }
    double charSpacing() const noexcept { return m_charSpacing; }
    std::uint16_t flags() const noexcept { return m_flags; }
    bool isBackward() const noexcept { return m_flags & kBackward; }
    bool isUpsideDown() const noexcept { return m_flags & kUpsideDown; }
    bool isVertical() const noexcept { return m_flags & kVertical; }
    bool isUnderlined() const noexcept { return m_flags & kUnderlined; }
    bool isOverlined() const noexcept { return m_flags & kOverlined; }
    bool isStriked() const noexcept { return m_flags & kStriked; }
    bool isShxFont() const noexcept { return m_flags & kShxFont; }
    bool fontsLoaded() const noexcept { return m_flags & kFontsLoaded; }
    const WzRxObjectPtr& loadedFont() const noexcept { return m_font; }
    const WzRxObjectPtr& loadedBigFont() const noexcept { return m_bigFont; }

private:
    void setFlag(std::uint16_t bit, bool on) noexcept
    {
        m_flags = on ? std::uint16_t(m_flags | bit) : std::uint16_t(m_flags & ~bit);
    }

    std::uint32_t m_fontDescriptor = 0;
    WzString m_fileName;
    WzString m_typeface;
    WzRxObjectPtr m_font;
    WzRxObjectPtr m_bigFont;
    WzString m_fontFilePath;
    WzString m_cachedPath2;
    WzString m_bigFontFilePath;
    double m_charSpacing = 0.0;
    WzString m_bigFontFileName;
    double m_textSize = 0.2;
    double m_xScale = 1.0;
    double m_obliqueAngle = 0.0;
    double m_trackingPercent = 1.0;
    std::uint16_t m_flags = 0;
    std::int32_t m_codePage = 0;
    WzString m_styleName;
};

// The registered font services, null when none are; another object under
// their name is refused (WzError 63).
WzFontServices* registeredTextFontServices();
