#pragma once
// A rectangle of another image, read from it line by line without copying
// it: the rectangle's first pixel starts each line at the top bit.

#include "gi/raster/WzGiRasterImageWrapper.h"

class WzGiRasterImageCropWrapper : public WzGiRasterImageWrapper
{
public:
    // Clamps the rectangle to the image.
    void setCrop(const WzGiRasterImage* pImage, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                 std::uint32_t height);
    std::uint32_t cropX() const noexcept { return m_x; }
    std::uint32_t cropY() const noexcept { return m_y; }

    std::uint32_t pixelWidth() const override { return m_width; }
    std::uint32_t pixelHeight() const override { return m_height; }
    std::uint32_t scanLineSize() const override { return WzGiRasterImage::scanLineSize(); }
    void scanLines(std::uint8_t* pDestination, std::uint32_t first, std::uint32_t count) const override;
    // The held image's pixels when the crop is the whole image, else null.
    const std::uint8_t* scanLinesPointer() const override;
    WzRxObjectPtr cloneObject() const override;

private:
    std::uint32_t m_x = 0, m_y = 0, m_width = 0, m_height = 0;
};
