#pragma once
// The picture of a rectangle of a device's output: an image of the
// rectangle's size in the device's pixel format, filled where the device
// could deliver pixels and zero elsewhere.

#include <cstdint>
#include <vector>

#include "gi/WzGiRasterImage.h"
#include "runtime/host/WzGsDevice.h"

class WzGiSnapshotImageImpl : public WzGiRasterImage
{
public:
    // Snapshots of at most 2^28 pixels are made.
    static constexpr std::int64_t kMaxPixels = std::int64_t(1) << 28;

    std::uint32_t pixelWidth() const override { return m_width; }
    std::uint32_t pixelHeight() const override { return m_height; }
    std::uint32_t colorDepth() const override { return m_depth; }
    std::uint32_t numColors() const override { return static_cast<std::uint32_t>(m_palette.size()); }
    std::uint32_t color(std::uint32_t index) const override;
    std::uint32_t paletteDataSize() const override { return numColors() * 4; }
    void paletteData(std::uint8_t* pBytes) const override;
    void scanLines(std::uint8_t* pDestination, std::uint32_t first, std::uint32_t count) const override;
    const std::uint8_t* scanLinesPointer() const override { return m_pixels.data(); }
    PixelFormat pixelFormat() const override { return m_format; }
    std::uint32_t scanLinesAlignment() const override { return m_alignment; }
    std::uint8_t* pixels() noexcept { return m_pixels.data(); }

    // Depth, pixel format and alignment of the image; its palette when the
    // depth is 8 or less (at most 256 entries).
    void copyFormatFrom(const WzGiRasterImage& image);
    // The size and depth; zero-filled pixels when both sides are non-zero.
    // WzError 5 past kMaxPixels.
    void setSize(std::uint32_t width, std::uint32_t height, std::uint32_t depth);
    // The rows of the image into this one from the pixel offset, clipped to
    // this image; both are taken to have this image's depth.
    void copyRowsInto(std::int32_t offsetX, std::int32_t offsetY, const WzGiRasterImage& image);
    // 24 bits, red at 16, green at 8, blue at 0, alignment 4.
    void setDefaultFormat();
    // 32 bits, red at 16, green at 8, blue at 0, alpha at 24, alignment 4.
    void setArgbFormat();

private:
    std::vector<std::uint8_t> m_pixels;
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    std::uint32_t m_depth = 24;
    PixelFormat m_format;
    std::vector<std::uint32_t> m_palette;
    std::uint32_t m_alignment = 4;
};

// What a device gives the snapshot routine: the image whose format the
// snapshot takes (null: the default format) and the pixels of a rectangle
// of its output (null: none).
class WzGiSnapshotImageCallback
{
public:
    virtual ~WzGiSnapshotImageCallback() = default;
    virtual WzGiRasterImagePtr makeSnapshotImage() = 0;
    virtual WzGiRasterImagePtr grabScreenRect(const WzGsDCRect& rect, bool partial) = 0;
};

// The snapshot of rect (either corner order) of a device whose output
// rectangle is outputRect, clipped to it (and to the view rectangle when
// given). WzError 5 for a rectangle without area.
WzSmartPtr<WzGiSnapshotImageImpl> wzGiSnapshot(WzGiSnapshotImageCallback& callback, const WzGsDCRect& rect,
                                               const WzGsDCRect& outputRect, const WzGsDCRect* pViewRect = nullptr);
