#pragma once
// A 32-bit ARGB GDI+ bitmap with its graphics, made and freed together,
// holding GDI+ running while it lives.

#include <cstdint>

#include "platform/gdiplus/WzGdiPlusSession.h"

class HvRasterBitmap
{
public:
    // Sizes of at most 2^28 pixels (and at least 1 x 1) are made.
    static constexpr std::int64_t kMaxPixels = std::int64_t(1) << 28;

    HvRasterBitmap() = default;
    ~HvRasterBitmap() { release(); }
    HvRasterBitmap(const HvRasterBitmap&) = delete;
    HvRasterBitmap& operator=(const HvRasterBitmap&) = delete;

    // A new bitmap of the size, cleared to the colour (ARGB); the status of
    // the first failed call (2 for a size out of range), 0 when made.
    GpStatus create(int width, int height, ARGB clearColor = 0xFF000000u);
    void release() noexcept;
    GpStatus clear(ARGB color);

    GpBitmap* bitmap() const noexcept { return m_pBitmap; }
    GpGraphics* graphics() const noexcept { return m_pGraphics; }
    int width() const noexcept { return m_width; }
    int height() const noexcept { return m_height; }
    // ARGB of a pixel; 0 outside the bitmap or when it cannot be read.
    ARGB pixel(int x, int y) const;

private:
    wz::gdiplus::Session m_session;
    GpBitmap* m_pBitmap = nullptr;
    GpGraphics* m_pGraphics = nullptr;
    int m_width = 0;
    int m_height = 0;
};
