#pragma once
// Packed 32-bit entity colour (method in the top byte, index or RGB below),
// the colour-index table and the output palettes chosen by background.

#include <cstdint>

class WzCmEntityColor
{
public:
    enum ColorMethod : std::uint8_t
    {
        kByLayer = 0xC0,
        kByBlock = 0xC1,
        kByColor = 0xC2,     // true colour, RGB in the low 24 bits
        kByACI = 0xC3,       // colour index in the low 16 bits
        kByPen = 0xC4,
        kForeground = 0xC5,  // stored as colour index 7
        kLayerOff = 0xC6,    // refused by the setters
        kLayerFrozen = 0xC7,
        kNone = 0xC8
    };

    WzCmEntityColor() noexcept = default;
    explicit WzCmEntityColor(std::uint32_t packed) noexcept : m_value(packed) {}

    std::uint32_t color() const noexcept { return m_value; }
    std::uint8_t colorMethod() const noexcept { return static_cast<std::uint8_t>(m_value >> 24); }

    // Throws WzError 5 for a method the setters do not accept; the value is
    // then unchanged.
    void setColorMethod(std::uint8_t method);
    // Throws WzError 5 above 257 (value unchanged).
    void setColorIndex(std::uint16_t index);
    std::uint16_t colorIndex() const;
    // Validates the other value's method first, then copies its payload.
    void setColor(const WzCmEntityColor& other) { setPackedColor(other.m_value); }
    void setPackedColor(std::uint32_t packed);

    bool operator==(const WzCmEntityColor& o) const noexcept { return m_value == o.m_value; }

    // 0x00RRGGBB of a colour index 0-255 (the index is taken modulo 256).
    static std::uint32_t indexToRgb(std::uint8_t index) noexcept;
    // The colour index 1-255 whose table colour is nearest; never 0.
    static std::uint16_t nearestColorIndex(std::uint8_t red, std::uint8_t green,
                                           std::uint8_t blue) noexcept;
    // 256 entries with red in the lowest byte, then green, then blue: the
    // light-background table when any byte of `background` (same layout) is
    // 128 or more, else the dark-background one.
    static const std::uint32_t* outputPalette(std::uint32_t background) noexcept;

private:
    std::uint32_t m_value = 0xC0000000u; // by layer
};
