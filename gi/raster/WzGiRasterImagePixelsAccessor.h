#pragma once
// Pixel reads on a raster image by column and row, and a bilinear sample at
// a real position, for resampling. The pixels are either the held image's own
// scan lines or a private copy of them; the size and depth are the
// accessor's own, so a derived image may describe a new picture while it
// still holds the one it was made from.

#include <cstdint>
#include <memory>
#include <vector>

#include "gi/raster/WzGiRasterImageWrapper.h"

class WzGiRasterImagePixelsAccessor : public WzGiRasterImageWrapper
{
public:
    void setLayout(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel,
                   std::int32_t scanLineSize) noexcept;
    // Reads from memory the caller keeps alive (the held image's scan lines).
    void setPixelData(const std::uint8_t* pData) noexcept { m_pData = const_cast<std::uint8_t*>(pData); }
    const std::uint8_t* pixelData() const noexcept { return m_pData; }
    bool hasOwnBytes() const noexcept { return m_pBytes && !m_pBytes->empty(); }

    std::uint32_t pixelWidth() const override { return static_cast<std::uint32_t>(m_width); }
    std::uint32_t pixelHeight() const override { return static_cast<std::uint32_t>(m_height); }
    std::uint32_t colorDepth() const override { return static_cast<std::uint32_t>(m_bitsPerPixel); }
    std::uint32_t scanLineSize() const override { return static_cast<std::uint32_t>(m_scanLineSize); }
    // Same held image and pixel state.
    WzRxObjectPtr cloneObject() const override;

    // Sizes the private bytes to every scan line, unshared, and reads from
    // them (unfilled). Derived images fill them here.
    virtual void fetchPixels() const;
    // The bytes fetchPixels sized (null before).
    std::uint8_t* ownBytes() const noexcept { return hasOwnBytes() ? m_pBytes->data() : nullptr; }

    // 0 outside the image or for a depth other than 1, 4, 8, 16, 24 or 32.
    std::uint32_t pixelAt(std::int64_t column, std::int64_t row) const noexcept;
    // Below 24 bits the pixel under the truncated position; at 24 and 32 the
    // four neighbours weighted per channel in 1/256 steps.
    std::uint32_t samplePixel(double x, double y) const noexcept;

    // Layout copied; the bytes shared with the target until either writes.
    void copyAccessorState(WzGiRasterImagePixelsAccessor& target) const;

protected:
    void writePixel(std::int64_t column, std::int64_t row, std::uint32_t value) const noexcept;

private:
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::int32_t m_bitsPerPixel = 0;
    std::int32_t m_scanLineSize = 0;
    // Filled on first demand by readers that are const to their callers.
    mutable std::shared_ptr<std::vector<std::uint8_t>> m_pBytes;
    mutable std::uint8_t* m_pData = nullptr;
};
