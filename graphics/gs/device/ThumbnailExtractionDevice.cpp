/*
 * Turns the device's snapshot into a raster image of the device's size and a chosen colour depth,
 * and leaves it in the property dictionary as "RasterImage". The update method settles the depth,
 * checks the size and builds a description of the wanted image. It hands both images to the raster
 * conversion protocol if the snapshot has one, otherwise to convertSnapshotPixels. That fallback
 * reads row by row through SnapshotPixelReader, with 0x00RRGGBB as the common form between source
 * and target layouts. Palette entries are stored blue first, while color() and the device
 * background have red in the low byte, so red and blue are swapped at those borders.
 */
#include "graphics/gs/device/ThumbnailExtractionDevice.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "gi/raster/WzGiRasterImageDesc.h"
#include "gi/raster/WzRasterConvertPE.h"
#include "runtime/values/WzCmEntityColor.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzVariant.h"

namespace
{
// 2^28 pixels, for example 16384 x 16384, which at 32 bits takes 1 GiB.
constexpr std::int64_t kThumbnailMaxPixels = std::int64_t(1) << 28;

// Takes 64 bits so that a depth from a property is tested before it is narrowed; 2^32 + 8 is
// refused here instead of turning into 8.
bool isBitmapDepth(std::int64_t depth) noexcept
{
    return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

// The pixels of a converted snapshot, rows aligned to 4 bytes.
class ConvertedSnapshotImage : public WzGiRasterImage
{
public:
    std::uint32_t pixelWidth() const override { return width; }
    std::uint32_t pixelHeight() const override { return height; }
    std::uint32_t colorDepth() const override { return depth; }
    // The division drops an incomplete last entry, so a palette of 1025 bytes still counts 256
    // colours.
    std::uint32_t numColors() const override { return static_cast<std::uint32_t>(palette.size() / 4); }
    // Red in the low byte, as the palette's blue-green-red entries give it.
    std::uint32_t color(std::uint32_t index) const override
    {
        if (index >= numColors()) throw WzError(eInvalidIndex);
        const std::uint8_t* p = palette.data() + 4 * std::size_t(index);
        return std::uint32_t(p[2]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[0]) << 16;
    }
    std::uint32_t paletteDataSize() const override { return static_cast<std::uint32_t>(palette.size()); }
    void paletteData(std::uint8_t* pBytes) const override
    {
        if (pBytes && !palette.empty()) std::memcpy(pBytes, palette.data(), palette.size());
    }
    std::uint32_t scanLineSize() const override { return rowBytes; }
    void scanLines(std::uint8_t* pDestination, std::uint32_t first, std::uint32_t count) const override
    {
        // The sum is formed in 64 bits: first = 0xFFFFFFFF with count = 2 would wrap to 1 in 32
        // bits and pass the test.
        if (std::uint64_t(first) + count > height) throw WzError(eInvalidInput);
        if (pDestination && count)
            std::memcpy(pDestination, pixels.data() + std::size_t(first) * rowBytes, std::size_t(count) * rowBytes);
    }
    const std::uint8_t* scanLinesPointer() const override { return pixels.empty() ? nullptr : pixels.data(); }
    PixelFormat pixelFormat() const override { return format; }
    std::uint32_t scanLinesAlignment() const override { return 4; }

    std::uint32_t width = 0, height = 0, depth = 0, rowBytes = 0;
    std::vector<std::uint8_t> palette;  // blue, green, red, 0 per entry
    std::vector<std::uint8_t> pixels;
    PixelFormat format;
};

// Reads 0x00RRGGBB pixels of any layout the image describes.
class SnapshotPixelReader
{
public:
    // Keeps a reference to the image, which must outlive the reader. Geometry and format are read
    // once here, and readRow must succeed before pixel returns anything but 0.
    explicit SnapshotPixelReader(const WzGiRasterImage& image)
        : m_image(image), m_width(image.pixelWidth()), m_height(image.pixelHeight()), m_depth(image.colorDepth()),
          m_format(image.pixelFormat())
    {
        // A format that leaves bitsPerPixel at zero falls back to the colour depth.
        const std::uint32_t bits = m_format.bitsPerPixel ? m_format.bitsPerPixel : m_depth;
        m_bits = bits;
        // An image without width or bits gets a row size of 0, which makes each readRow fail.
        m_rowBytes = m_width && bits ? image.scanLineSize() : 0;
        if (m_depth <= 8)
            for (std::uint32_t i = 0; i < image.numColors() && i < 256; ++i) m_palette.push_back(image.color(i));
    }
    // Buffers a single row, replacing the one before it. False means there is no such row or its
    // layout cannot be read, and the converter then paints the whole row in the background colour.
    bool readRow(std::uint32_t y)
    {
        if (y >= m_height || m_rowBytes == 0 || m_bits == 0 || m_bits > 32) return false;
        m_row.resize(m_rowBytes);
        m_image.scanLines(m_row.data(), y, 1);
        return true;
    }
    std::uint32_t pixel(std::uint32_t x) const
    {
        const std::uint64_t bit = std::uint64_t(x) * m_bits;
        // Rounds the end of the pixel up to whole bytes and gives black when the buffered row is
        // too short for it.
        if ((bit + m_bits + 7) / 8 > m_row.size()) return 0;
        if (m_bits < 8)
        {
            // Most significant bits first.
            const std::uint32_t byte = m_row[bit / 8];
            // At 4 bits, x = 2 starts at bit 8 and shifts byte 1 by 4 for its high half; x = 3
            // starts at bit 12 and shifts by 0 for the low half.
            const std::uint32_t shift = 8 - m_bits - std::uint32_t(bit % 8);
            const std::uint32_t index = (byte >> shift) & ((1u << m_bits) - 1u);
            return paletteColor(index);
        }
        std::uint32_t v = 0;
        // Assembles the bytes lowest first, so the channel offsets count from the pixel's first
        // byte.
        for (std::uint32_t b = 0; b < m_bits / 8; ++b) v |= std::uint32_t(m_row[bit / 8 + b]) << (8 * b);
        if (m_depth <= 8) return paletteColor(v);
        // Without any channel widths the layout is assumed from the pixel size alone.
        if (m_format.numRedBits == 0 && m_format.numGreenBits == 0 && m_format.numBlueBits == 0)
        {
            if (m_bits == 16)  // 5-5-5, blue lowest
                return channel(v >> 10, 5) << 16 | channel(v >> 5, 5) << 8 | channel(v, 5);
            return v & 0xFFFFFFu;  // blue, green, red in byte order
        }
        return channel(shifted(v, m_format.redOffset), m_format.numRedBits) << 16 |
               channel(shifted(v, m_format.greenOffset), m_format.numGreenBits) << 8 |
               channel(shifted(v, m_format.blueOffset), m_format.numBlueBits);
    }

private:
    // Offsets past the pixel's 32 bits (a format no image of ours has) read 0.
    static std::uint32_t shifted(std::uint32_t v, std::uint32_t offset) { return offset < 32 ? v >> offset : 0; }
    // Scales a channel of any width to 8 bits. Wider ones keep their top 8 bits; narrower ones are
    // stretched with rounding, so that full intensity stays full: with 5 bits, 31 gives 255 and 16
    // gives (16 * 255 + 15) / 31 = 132.
    static std::uint32_t channel(std::uint32_t v, std::uint32_t bits)
    {
        if (bits == 0) return 0;
        if (bits > 32) bits = 32;
        if (bits >= 8) return (v >> (bits - 8)) & 0xFFu;
        const std::uint32_t max = (1u << bits) - 1u;
        return ((v & max) * 255u + max / 2) / max;
    }
    // Palette colours have red in the low byte.
    std::uint32_t paletteColor(std::uint32_t index) const
    {
        if (index >= m_palette.size()) return 0;
        const std::uint32_t c = m_palette[index];
        // Swaps red and blue: 0x0000FF, red in the palette's order, becomes 0xFF0000.
        return (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
    }

    const WzGiRasterImage& m_image;
    std::uint32_t m_width, m_height, m_depth, m_bits = 0, m_rowBytes = 0;
    WzGiRasterImage::PixelFormat m_format;
    std::vector<std::uint32_t> m_palette;
    std::vector<std::uint8_t> m_row;
};

// Smallest squared distance over the three channels. Among equal entries the first wins, and an
// empty palette gives index 0.
std::uint32_t nearestPaletteIndex(const std::vector<std::uint8_t>& palette, std::uint32_t rgb)
{
    const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
    std::uint32_t best = 0;
    long bestDistance = -1;
    // The bound admits complete entries only, so the extra byte of a 4n + 1 palette is never read
    // as a colour.
    for (std::size_t i = 0; 4 * i + 3 < palette.size(); ++i)
    {
        const std::uint8_t* p = palette.data() + 4 * i;
        const long d = long(p[2] - r) * (p[2] - r) + long(p[1] - g) * (p[1] - g) + long(p[0] - b) * (p[0] - b);
        if (bestDistance < 0 || d < bestDistance)
        {
            bestDistance = d;
            best = static_cast<std::uint32_t>(i);
            if (d == 0) break;
        }
    }
    return best;
}
} // namespace

// Copies pixels one to one from the first row and column, without scaling: a larger image is
// cropped, a smaller one is filled up with the background, given as 0x00RRGGBB. From the
// description only the size, depth and palette are used; the pixel format is set here to match the
// depth.
WzGiRasterImagePtr convertSnapshotPixels(const WzGiRasterImage& image, const WzGiRasterImage& description,
                                         std::uint32_t background)
{
    const std::uint32_t depth = description.colorDepth();
    if (!isBitmapDepth(depth)) throw WzError(eInvalidInput);
    const std::uint32_t w = description.pixelWidth(), h = description.pixelHeight();
    if (std::int64_t(w) * h > kThumbnailMaxPixels) throw WzError(eInvalidInput);
    const WzSmartPtr<ConvertedSnapshotImage> pOut = WzRxObjectImpl<ConvertedSnapshotImage>::createObject();
    ConvertedSnapshotImage& out = *pOut;
    out.width = w;
    out.height = h;
    out.depth = depth;
    out.rowBytes = alignedScanLineSize(w, depth);
    out.palette.resize(description.paletteDataSize());
    description.paletteData(out.palette.data());
    out.format.bitsPerPixel = static_cast<std::uint8_t>(depth);
    if (depth >= 24)
    {
        out.format.blueOffset = 0, out.format.numBlueBits = 8;
        out.format.greenOffset = 8, out.format.numGreenBits = 8;
        out.format.redOffset = 16, out.format.numRedBits = 8;
        if (depth == 32) out.format.alphaOffset = 24, out.format.numAlphaBits = 8;
    }
    else if (depth == 16)
    {
        out.format.blueOffset = 0, out.format.numBlueBits = 5;
        out.format.greenOffset = 5, out.format.numGreenBits = 5;
        out.format.redOffset = 10, out.format.numRedBits = 5;
    }
    // The zero fill matters below, since pixels under 8 bits are merged into their byte with OR
    // and the row padding is not written at all.
    out.pixels.assign(std::size_t(out.rowBytes) * h, 0);
    SnapshotPixelReader reader(image);
    // Remembers the last palette search, which spares runs of one colour a new scan. The start
    // value has its top byte set, so no 24-bit colour equals it and the first pixel is always
    // looked up.
    std::uint32_t lastRgb = 0xFFFFFFFFu, lastIndex = 0;
    for (std::uint32_t y = 0; y < h; ++y)
    {
        const bool haveRow = reader.readRow(y);
        std::uint8_t* row = out.pixels.data() + std::size_t(y) * out.rowBytes;
        for (std::uint32_t x = 0; x < w; ++x)
        {
            const std::uint32_t rgb = haveRow && x < image.pixelWidth() ? reader.pixel(x) : (background & 0xFFFFFFu);
            if (depth <= 8)
            {
                if (rgb != lastRgb)
                {
                    lastRgb = rgb;
                    lastIndex = nearestPaletteIndex(out.palette, rgb);
                }
                const std::uint64_t bit = std::uint64_t(x) * depth;
                // Packs from the most significant bits down: at depth 4, x = 1 begins at bit 4 and
                // its index is shifted by 0 into the low half.
                row[bit / 8] |= static_cast<std::uint8_t>(lastIndex << (8 - depth - bit % 8));
            }
            else if (depth == 16)
            {
                // Keeps the top five bits of each channel: 0xFF8040 gives 31, 16 and 8, so v is
                // 0x7E08, stored as 08 then 7E.
                const std::uint32_t v = (rgb >> 19 & 0x1F) << 10 | (rgb >> 11 & 0x1F) << 5 | (rgb >> 3 & 0x1F);
                row[2 * x] = static_cast<std::uint8_t>(v);
                row[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
            }
            else
            {
                const std::size_t at = std::size_t(x) * (depth / 8);
                row[at] = static_cast<std::uint8_t>(rgb);
                row[at + 1] = static_cast<std::uint8_t>(rgb >> 8);
                row[at + 2] = static_cast<std::uint8_t>(rgb >> 16);
                // The source's alpha is not carried over; each 32-bit pixel is written opaque.
                if (depth == 32) row[at + 3] = 0xFF;
            }
        }
    }
    return WzGiRasterImagePtr(pOut.get());
}

ThumbnailExtractionDevice::ThumbnailExtractionDevice() : m_pProperties(newRxDictionary()) {}

// Does nothing without a snapshot. The snapshot's own depth applies unless the "BitPerPixel"
// property holds an integer to replace it; a value of another kind throws.
void ThumbnailExtractionDevice::update(WzGsDCRect*)
{
    if (!m_pSnapshot) return;
    std::int64_t depth = m_pSnapshot->colorDepth();
    if (const WzRxObjectPtr pValue = m_pProperties->getAt(WzString(u"BitPerPixel")))
    {
        const auto* pBox = dynamic_cast<const WzRxVariant*>(pValue.get());
        const std::uint32_t kind = pBox ? pBox->kind() : 0;
        if (kind < WzVariant::kInt8 || kind > WzVariant::kInt64) rxThrowNotThatKindOfClass(pValue.get(), WzRxVariant::desc());
        depth = pBox->asInt64();
    }
    if (!isBitmapDepth(depth)) throw WzError(eInvalidInput);
    WzGsDCRectDouble rect;
    getSizeReal(rect);
    // Height is min.y minus max.y, so the rectangle is expected with its larger y in m_min:
    // corners (0, 480) and (640, 0) give 640 x 480. Fractions are cut off.
    const double w = std::trunc(rect.m_max.x - rect.m_min.x), h = std::trunc(rect.m_min.y - rect.m_max.y);
    // Sizes are checked as doubles before they become integers.
    if (!(w >= 1.0) || !(h >= 1.0) || !(w * h <= double(kThumbnailMaxPixels))) return;
    const WzSmartPtr<WzGiRasterImageDesc> pDesc =
        WzGiRasterImageDesc::create(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
    pDesc->setColorDepth(static_cast<std::uint32_t>(depth));
    WzGiRasterImage::PixelFormat& format = pDesc->pixelFormatRef();
    format = WzGiRasterImage::PixelFormat();
    format.bitsPerPixel = 32;
    format.blueOffset = 0, format.numBlueBits = 8;
    format.greenOffset = 8, format.numGreenBits = 8;
    format.redOffset = 16, format.numRedBits = 8;
    format.alphaOffset = 24, format.numAlphaBits = 8;
    std::vector<std::uint8_t> palette;
    if (depth == 8)
    {
        // The colour-index table as blue, green, red and a zero byte.
        palette.resize(256 * 4 + 1);
        // Only the three colour bytes are written; resize has already zeroed the fourth byte of
        // each entry and the extra one at the end.
        for (std::uint32_t i = 0; i < 256; ++i)
        {
            const std::uint32_t rgb = WzCmEntityColor::indexToRgb(static_cast<std::uint8_t>(i));
            palette[4 * i] = static_cast<std::uint8_t>(rgb);
            palette[4 * i + 1] = static_cast<std::uint8_t>(rgb >> 8);
            palette[4 * i + 2] = static_cast<std::uint8_t>(rgb >> 16);
        }
        // A size of 4n + 1 asks the description to keep its own copy.
        pDesc->setPalette(256 * 4 + 1, palette.data());
    }
    WzGiRasterImagePtr pImage;
    if (hasProtocol<WzRasterConvertPE>(m_pSnapshot.get()))
    {
        WzRasterConvertSettings settings;
        settings.paletteToColors = false;
        settings.brightness = 50.0;
        settings.contrast = 50.0;
        settings.fade = 0.0;
        settings.backgroundColor = backgroundColor();
        // The settings hold a bare pointer, so pDesc has to stay alive until the conversion
        // returns.
        settings.pDescription = pDesc.get();
        pImage = convertRasterImage(m_pSnapshot.get(), settings);
    }
    else
    {
        // No raster processor in this system: the snapshot's pixels are
        // converted here. The device's background is red in the low byte.
        const std::uint32_t bg = backgroundColor();
        // Reorders the background to 0x00RRGGBB for the fallback, while the branch above passes it
        // on unchanged.
        pImage = convertSnapshotPixels(*m_pSnapshot, *pDesc, (bg & 0xFFu) << 16 | (bg & 0xFF00u) | (bg >> 16 & 0xFFu));
    }
    // If the conversion yields no image, the property keeps its earlier value.
    if (pImage) m_pProperties->putAt(WzString(u"RasterImage"), pImage.get());
}
