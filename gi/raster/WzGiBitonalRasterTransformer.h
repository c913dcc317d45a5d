#pragma once
// A two-colour image given a new palette: the darker of its two entries
// becomes the foreground colour, the other the background, which may be
// made transparent. Colours are given with red in the low byte.

#include <cstdint>

#include "gi/raster/WzGiRasterImageWrapper.h"

class WzGiBitonalRasterTransformer : public WzGiRasterImageWrapper
{
public:
    // WzError 4 when the image has not exactly two palette colours (the
    // image is held all the same).
    void setWrapped(const WzGiRasterImage* pImage, std::uint32_t foreground, std::uint32_t background,
                    bool transparentBackground);

    std::uint32_t numColors() const override { return 2; }
    std::int32_t transparentIndex() const override { return m_transparentIndex; }
    // Red in the low byte; WzError_InvalidIndex past the two entries.
    std::uint32_t color(std::uint32_t index) const override;
    std::uint32_t paletteDataSize() const override { return 8; }
    // Blue, green, red, 0 per entry.
    void paletteData(std::uint8_t* pBytes) const override;
    PixelFormat pixelFormat() const override;
    WzRxObjectPtr cloneObject() const override;

private:
    std::uint8_t m_entries[2][4] = {};
    std::int32_t m_transparentIndex = -1;
};
