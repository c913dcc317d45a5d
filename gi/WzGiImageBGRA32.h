#pragma once
// A block of 32-bit blue-green-red-alpha pixels that a drawable hands to the
// image primitive: the caller owns the pixels and keeps them alive.

#include <cstdint>

// One pixel, blue in the low byte, alpha in the high byte.
struct WzGiPixelBGRA32
{
    std::uint32_t value = 0;
};
static_assert(sizeof(WzGiPixelBGRA32) == 4, "pixels are packed words");

class WzGiImageBGRA32
{
public:
    WzGiImageBGRA32() = default;
    WzGiImageBGRA32(std::uint32_t width, std::uint32_t height, const WzGiPixelBGRA32* pPixels) noexcept
        : m_pPixels(pPixels), m_width(width), m_height(height)
    {
    }
    const WzGiPixelBGRA32* image() const noexcept { return m_pPixels; }
    std::uint32_t width() const noexcept { return m_width; }
    std::uint32_t height() const noexcept { return m_height; }
    void setImage(std::uint32_t width, std::uint32_t height, const WzGiPixelBGRA32* pPixels) noexcept
    {
        m_pPixels = pPixels;
        m_width = width;
        m_height = height;
    }

private:
    const WzGiPixelBGRA32* m_pPixels = nullptr;
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
};
