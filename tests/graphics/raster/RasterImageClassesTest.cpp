// The raster image classes: the interface's defaults, crops against a
// bit-by-bit extraction, the source wrappers, the description, the bitonal
// transformer and the BGRA32 image.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "../GiFixture.h"
#include "gi/raster/WzGiBitonalRasterTransformer.h"
#include "gi/raster/WzGiRasterImageBGRA32.h"
#include "gi/raster/WzGiRasterImageCropWrapper.h"
#include "gi/raster/WzGiRasterImageDesc.h"
#include "gi/raster/WzGiRasterImageSourceWrapper.h"
#include "gi/raster/WzRasterConvertPE.h"
#include "support/WzTestSupport.h"

namespace raster_image_classes_test
{
using wztest::thrownCode;
using RasterImageClassesTest = GiRuntimeTest;

// Rows of bytes held in memory, a palette of 4-byte entries (red in the
// low byte of each answer); no parameters of its own.
class MemoryImage : public WzGiRasterImage
{
public:
    // scanLineSize() is inherited and can learn the geometry only through the getters below, so
    // width, height, depth and alignment have to be set in the initializer list before the body
    // asks for it.
    MemoryImage(std::uint32_t width, std::uint32_t height, std::uint32_t depth, std::uint32_t alignment = 4)
        : m_width(width), m_height(height), m_depth(depth), m_alignment(alignment)
    {
        // The product is formed in size_t so that large images don't wrap at 32 bits. resize()
        // zero-fills, so pixels a test doesn't set read as 0, padding bytes included.
        m_rows.resize(std::size_t(scanLineSize()) * height);
    }
    std::uint32_t pixelWidth() const override { return m_width; }
    std::uint32_t pixelHeight() const override { return m_height; }
    std::uint32_t colorDepth() const override { return m_depth; }
    std::uint32_t numColors() const override { return std::uint32_t(palette.size()); }
    std::uint32_t color(std::uint32_t index) const override
    {
        // With an empty palette this throws for index 0 too, so an image without a palette has no
        // valid colour index.
        if (index >= palette.size()) throw WzError(eInvalidIndex);
        return palette[index];
    }
    std::uint32_t paletteDataSize() const override { return std::uint32_t(palette.size() * 4); }
    void paletteData(std::uint8_t* p) const override { std::memcpy(p, palette.data(), palette.size() * 4); }
    void scanLines(std::uint8_t* p, std::uint32_t first, std::uint32_t count) const override
    {
        // The sum is taken in 64 bits so that a large first plus count can't wrap into range. The
        // check is strict on purpose: a crop that forwards a row count past the image's end gets
        // an exception here instead of short data.
        if (std::uint64_t(first) + count > m_height) throw WzError(eInvalidInput);
        std::memcpy(p, m_rows.data() + std::size_t(first) * scanLineSize(), std::size_t(count) * scanLineSize());
    }
    const std::uint8_t* scanLinesPointer() const override { return m_rows.data(); }
    PixelFormat pixelFormat() const override { return PixelFormat{}; }
    std::uint32_t scanLinesAlignment() const override { return m_alignment; }

    // Writable access for filling pixels. y is not checked, so the caller keeps it below the
    // height.
    std::uint8_t* row(std::uint32_t y) { return m_rows.data() + std::size_t(y) * scanLineSize(); }
    // Filled by the tests after construction. numColors() and paletteDataSize() are computed from
    // it on demand, so replacing it takes effect at once.
    std::vector<std::uint32_t> palette;

private:
    std::uint32_t m_width, m_height, m_depth, m_alignment;
    std::vector<std::uint8_t> m_rows;
};

// The bits of pixel x of a row, read one bit at a time from the top bit.
std::uint32_t pixelBits(const std::uint8_t* pRow, std::uint64_t x, std::uint32_t depth)
{
    std::uint32_t value = 0;
    for (std::uint32_t b = 0; b < depth; ++b)
    {
        // The bit position is 64-bit because x * depth may exceed 32 bits. With depth 4 and x = 1
        // the loop visits bits 4 to 7, the low half of byte 0; with depth 24 it joins three bytes,
        // the first one highest.
        const std::uint64_t bit = x * depth + b;
        value = value << 1 | ((pRow[bit / 8] >> (7 - bit % 8)) & 1u);
    }
    return value;
}

// Each crop request is compared with the size that remains inside the image. For {90, 40, 30, 30}
// on 100 x 50, 100 - 90 and 50 - 40 leave 10 x 10; a start past the right edge leaves width 0 but
// keeps the height, and still yields an object rather than null.
TEST_F(RasterImageClassesTest, CropsAreClampedToTheImage)
{
    struct Case
    {
        std::uint32_t x, y, w, h, wantW, wantH;
    };
    const Case cases[] = {
        {90, 40, 30, 30, 10, 10},         // past the corner
        {150, 10, 5, 5, 0, 5},            // starts past the right edge
        {10, 0, 0xFFFFFFF0u, 20, 90, 20}, // x + w passes 32 bits
        {0, 0, 100, 50, 100, 50},         // the whole image
        {5, 5, 10, 10, 10, 10},
    };
    WzStaticRxObject<MemoryImage> image(100, 50, 8);
    for (const Case& c : cases)
    {
        const WzGiRasterImagePtr pCrop = image.crop(c.x, c.y, c.w, c.h);
        ASSERT_TRUE(pCrop);
        EXPECT_EQ(pCrop->pixelWidth(), c.wantW) << c.x << "," << c.y;
        EXPECT_EQ(pCrop->pixelHeight(), c.wantH) << c.x << "," << c.y;
        // Only the crop of the whole image hands out the pixels.
        const bool whole = c.wantW == 100 && c.wantH == 50;
        // A null pointer tells the caller to go through scanLines(). The whole-image crop may
        // return the source's own pointer because its rows start at the same byte and have the
        // same length.
        EXPECT_EQ(pCrop->scanLinesPointer(), whole ? image.scanLinesPointer() : nullptr);
    }
    // A crop of width 0 writes nothing.
    const WzGiRasterImagePtr pEmpty = image.crop(150, 0, 10, 10);
    // The row asked for below exists, as the crop is 0 x 10, but it holds no bytes. The fill
    // pattern reveals even a single byte written.
    std::uint8_t guard[16];
    std::memset(guard, 0xAB, sizeof(guard));
    pEmpty->scanLines(guard, 0, 1);
    for (std::uint8_t b : guard) EXPECT_EQ(b, 0xAB);
}

// Works out by hand a crop that starts inside a byte, then one that starts on a byte boundary.
// Both source rows hold the same bytes, so either row number gives the same expected pixels.
TEST_F(RasterImageClassesTest, OneBitCropsShiftToTheTopBit)
{
    // 24 pixels of 1 bit need 3 bytes, and the default alignment of 4 makes the row 4 bytes long.
    // The fourth is padding and stays 0.
    WzStaticRxObject<MemoryImage> image(24, 2, 1);
    const std::uint8_t bytes[3] = {0b10110011, 0b01011100, 0b11110000};
    std::memcpy(image.row(0), bytes, 3);
    std::memcpy(image.row(1), bytes, 3);

    std::uint8_t out[4] = {};
    // Starting at x = 3 drops the top three bits of the row, so each output byte joins the low
    // five bits of one source byte with the top three of the next: 10011 and 010 give 10011010.
    image.crop(3, 0, 21, 2)->scanLines(out, 1, 1);
    EXPECT_EQ(out[0], std::uint8_t(0b10011010));
    EXPECT_EQ(out[1], std::uint8_t(0b11100111));
    // Of the 21 pixels, 16 fill the first two bytes. The last five, 10000, sit at the top of the
    // third, and the bits after them come out as 0.
    EXPECT_EQ(out[2], std::uint8_t(0b10000000));

    std::memset(out, 0, sizeof(out));
    // x = 8 is a whole byte, so the row comes out as source bytes 1 and 2 with no shift.
    image.crop(8, 0, 16, 2)->scanLines(out, 0, 1);
    EXPECT_EQ(out[0], bytes[1]);
    EXPECT_EQ(out[1], bytes[2]);
}

TEST_F(RasterImageClassesTest, RandomCropsMatchABitByBitExtraction)
{
    // The fixed seed makes the same crops come up in each run, so a failure can be repeated from
    // the depth and rectangle in its message.
    std::mt19937 random(118);
    for (const std::uint32_t depth : {1u, 4u, 8u, 24u})
    {
        // Width 37 makes rows end inside a byte at the small depths: 37 bits at depth 1, 148 bits
        // at depth 4. That exercises the partial last byte.
        WzStaticRxObject<MemoryImage> image(37, 11, depth, 4);
        // The padding is filled with random bytes too, so a crop that takes bits from beyond the
        // last pixel shows up as a mismatch.
        for (std::uint32_t y = 0; y < 11; ++y)
            for (std::uint32_t i = 0; i < image.scanLineSize(); ++i) image.row(y)[i] = std::uint8_t(random());
        for (int trial = 0; trial < 200; ++trial)
        {
            // The ranges go slightly past the image on purpose: x reaches 39 on a width of 37, y
            // reaches 11 on a height of 11, and w and h may be 0. The clamping is thus exercised
            // together with the bit shifting.
            const std::uint32_t x = random() % 40, y = random() % 12, w = random() % 40, h = random() % 12;
            const WzGiRasterImagePtr pCrop = image.crop(x, y, w, h);
            const std::uint32_t cw = pCrop->pixelWidth(), ch = pCrop->pixelHeight();
            if (!cw || !ch) continue;
            const std::uint32_t line = pCrop->scanLineSize();
            // Reading past the crop's rows stops at its last row.
            std::vector<std::uint8_t> out(std::size_t(line) * (ch + 2), 0xCD);
            // Asks for two rows more than the crop has. The request must be cut to ch before it
            // reaches the source, which throws when asked for rows beyond its height.
            pCrop->scanLines(out.data(), 0, ch + 2);
            // Only pixel bits are compared, using the crop's own line length for the output and
            // the image's for the source. Whatever the crop leaves in its padding is not
            // constrained here.
            for (std::uint32_t r = 0; r < ch; ++r)
                for (std::uint32_t px = 0; px < cw; ++px)
                    ASSERT_EQ(pixelBits(out.data() + std::size_t(r) * line, px, depth),
                              pixelBits(image.row(y + r), std::uint64_t(x) + px, depth))
                        << "depth " << depth << " crop " << x << "," << y << " " << w << "x" << h;
            for (std::size_t i = std::size_t(line) * ch; i < out.size(); ++i) ASSERT_EQ(out[i], 0xCD);
        }
    }
}

// Bits are rounded up to bytes and then to a multiple of 4: 3 x 24 = 72 bits is 9 bytes, giving
// 12; 33 bits is 5 bytes, giving 8. In the last case the true size is 0x3FFFFFFFC, of which the
// low 32 bits are returned.
TEST_F(RasterImageClassesTest, AlignedScanLineSizes)
{
    const struct
    {
        std::uint32_t width, bits, bytes;
    } cases[] = {{3, 24, 12}, {1, 1, 4}, {0, 8, 0}, {33, 1, 8}, {5, 4, 4}, {0xFFFFFFFFu, 32, 0xFFFFFFFCu}};
    for (const auto& c : cases) EXPECT_EQ(alignedScanLineSize(c.width, c.bits), c.bytes) << c.width << "x" << c.bits;
}

TEST_F(RasterImageClassesTest, DefaultsOfTheInterface)
{
    WzStaticRxObject<MemoryImage> image(3, 2, 8);
    // Starting at 7 proves that the call writes zeros, rather than leaving the arguments alone
    // while returning 0.
    double x = 7, y = 7;
    EXPECT_EQ(image.defaultResolution(x, y), 0);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
    EXPECT_EQ(image.transparentIndex(), -1);
    EXPECT_EQ(image.imageSource(), -1);
    EXPECT_TRUE(image.sourceFileName().isEmpty());
    EXPECT_EQ(image.transparencyMode(), -1);
    ASSERT_NE(WzGiRasterImageParam::desc(), nullptr);
    EXPECT_EQ(WzGiRasterImageParam::desc()->parentClass(), WzGiRasterImage::desc());
    // MemoryImage derives from the plain image class, so the cast yields null. This is what marks
    // an image as having no parameters to set.
    EXPECT_FALSE(tryCast<WzGiRasterImageParam>(&image));
}

TEST_F(RasterImageClassesTest, ChangingTheSourceWrapsOnlyWhatCannotStoreIt)
{
    WzStaticRxObject<MemoryImage> plain(4, 4, 8);
    // Its own code and no name: the same image.
    EXPECT_EQ(WzGiRasterImage::changeImageSource(&plain, -1).get(), &plain);

    // A code it cannot store: a wrapper answers it and forwards the rest.
    const WzGiRasterImagePtr pCoded = WzGiRasterImage::changeImageSource(&plain, 3);
    ASSERT_TRUE(pCoded);
    EXPECT_NE(pCoded.get(), &plain);
    EXPECT_EQ(pCoded->imageSource(), 3);
    EXPECT_EQ(pCoded->pixelWidth(), 4u);
    EXPECT_TRUE(pCoded->sourceFileName().isEmpty());
    const WzSmartPtr<WzGiRasterImageParam> pParams = tryCast<WzGiRasterImageParam>(pCoded.get());
    ASSERT_TRUE(pParams);
    // The plain image has no parameters of its own, so the wrapper reports just the one it adds.
    // The BGRA32 case at the end shows the bits of the wrapped image being merged in.
    EXPECT_EQ(pParams->supportedParams(), std::uint32_t(WzGiRasterImageParam::kImageSource));
    // The clone keeps the code.
    const WzRxObjectPtr pClone = pCoded->cloneObject();
    EXPECT_EQ(checkedCast<WzGiRasterImage>(pClone.get())->imageSource(), 3);
    // Asked again with that code, the wrapper itself comes back.
    EXPECT_EQ(WzGiRasterImage::changeImageSource(pCoded.get(), 3).get(), pCoded.get());

    // With a name: a wrapper holding both.
    const WzString name(u"scan.tif");
    const WzGiRasterImagePtr pNamed = WzGiRasterImage::changeImageSource(&plain, 5, &name);
    EXPECT_EQ(pNamed->imageSource(), 5);
    EXPECT_TRUE(pNamed->sourceFileName() == name);
    const WzRxObjectPtr pNamedClone = pNamed->cloneObject();
    EXPECT_TRUE(checkedCast<WzGiRasterImage>(pNamedClone.get())->sourceFileName() == name);

    // A description stores all three: it is changed in place.
    const WzSmartPtr<WzGiRasterImageDesc> pDesc = WzGiRasterImageDesc::create(2, 2);
    // The same pointer must come back. A wrapper here would leave the description itself
    // unchanged, and the two checks that follow would fail.
    EXPECT_EQ(WzGiRasterImage::changeImageSource(pDesc.get(), 7, &name).get(), pDesc.get());
    EXPECT_EQ(pDesc->imageSource(), 7);
    EXPECT_TRUE(pDesc->sourceFileName() == name);

    // BGRA32 stores only its transparency mode: the source needs a wrapper.
    std::vector<WzGiPixelBGRA32> px(3);
    const WzGiImageBGRA32 block(3, 1, px.data());
    const WzGiRasterImagePtr pBgra = WzGiRasterImageBGRA32::create(&block);
    EXPECT_EQ(pBgra->imageSource(), 11);
    const WzGiRasterImagePtr pBgraCoded = WzGiRasterImage::changeImageSource(pBgra.get(), 1);
    EXPECT_NE(pBgraCoded.get(), pBgra.get());
    EXPECT_EQ(pBgraCoded->imageSource(), 1);
    // The wrapper adds the source bit to the transparency bit of the image it wraps, so wrapping
    // takes no parameter away from the caller.
    EXPECT_EQ(tryCast<WzGiRasterImageParam>(pBgraCoded.get())->supportedParams(),
              std::uint32_t(WzGiRasterImageParam::kImageSource | WzGiRasterImageParam::kTransparencyMode));
}

TEST_F(RasterImageClassesTest, DescriptionsOwnOrShareTheirPalettes)
{
    std::vector<std::uint8_t> palette(1024);
    // Entry 0 starts with byte 0, which the ownership checks below rely on. Bytes 1020 to 1023
    // become 228, 235, 242 and 249, four different values, so swapped channels can't go unnoticed.
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = std::uint8_t(i * 7);
    const WzSmartPtr<WzGiRasterImageDesc> pDesc = WzGiRasterImageDesc::create(16, 16);
    // A reference into the description, not a copy: the assignments here and the later switch to
    // 24 bits change how its palette bytes are read.
    WzGiRasterImage::PixelFormat& f = pDesc->pixelFormatRef();
    f.redOffset = 16, f.numRedBits = 8, f.greenOffset = 8, f.numGreenBits = 8, f.blueOffset = 0, f.numBlueBits = 8;
    f.alphaOffset = 24, f.numAlphaBits = 8, f.bitsPerPixel = 32;
    // The lowest bit of the size is the owned mark: 1025 is 1024 bytes plus the mark. The reported
    // size leaves the mark out, and 1024 bytes at 4 per entry make 256 colours.
    pDesc->setPalette(1025, palette.data());
    EXPECT_EQ(pDesc->paletteDataSize(), 1024u);
    EXPECT_EQ(pDesc->numColors(), 256u);
    // Entry 255 from bytes 1020..1023 (blue, green, red, alpha).
    const std::uint32_t b = palette[1020], g = palette[1021], r = palette[1022], a = palette[1023];
    EXPECT_EQ(pDesc->color(255), r | g << 8 | b << 16 | a << 24);
    EXPECT_EQ(thrownCode([&] { pDesc->color(256); }), eInvalidIndex);
    EXPECT_EQ(thrownCode([&] { std::uint8_t row[64]; pDesc->scanLines(row, 0, 1); }), eNotApplicable);

    const WzRxObjectPtr pCloneObject = pDesc->cloneObject();
    const WzSmartPtr<WzGiRasterImageDesc> pClone = checkedCast<WzGiRasterImageDesc>(pCloneObject.get());
    // Both own a copy: changing the caller's bytes changes neither.
    palette[0] = 0xEE;
    std::vector<std::uint8_t> a1(1024), a2(1024);
    pDesc->paletteData(a1.data());
    pClone->paletteData(a2.data());
    EXPECT_EQ(a1[0], 0);
    EXPECT_EQ(a2[0], 0);

    // A size without the owned mark refers to the caller's bytes.
    pDesc->setPalette(1024, palette.data());
    // After this call the caller's vector has to stay alive as long as the description may read
    // its palette, since no copy was made.
    pDesc->paletteData(a1.data());
    EXPECT_EQ(a1[0], 0xEE);

    // A 24-bit palette reads three bytes per entry, never a fourth past it.
    std::vector<std::uint8_t> small(768);
    for (std::size_t i = 0; i < small.size(); ++i) small[i] = std::uint8_t(i);
    f.alphaOffset = 0, f.numAlphaBits = 0, f.bitsPerPixel = 24;
    // 769 is 768 bytes plus the owned mark, and 768 / 3 gives 256 entries. Entry 255 covers bytes
    // 765 to 767, the last of the vector, with values 253, 254 and 255, so the colour is 0xFDFEFF.
    pDesc->setPalette(769, small.data());
    EXPECT_EQ(pDesc->numColors(), 256u);
    EXPECT_EQ(pDesc->color(255), std::uint32_t(small[767] | small[766] << 8 | small[765] << 16));
}

TEST_F(RasterImageClassesTest, DescriptionsCopyAnotherImage)
{
    // Alignment 2 differs from the helper's default of 4, so the check on the description's
    // alignment can't pass by way of a default.
    WzStaticRxObject<MemoryImage> image(9, 4, 8, 2);
    image.palette = {0x010203u, 0x040506u};
    const WzSmartPtr<WzGiRasterImageDesc> pDesc = WzGiRasterImageDesc::create(image);
    EXPECT_EQ(pDesc->pixelWidth(), 9u);
    EXPECT_EQ(pDesc->pixelHeight(), 4u);
    EXPECT_EQ(pDesc->colorDepth(), 8u);
    EXPECT_EQ(pDesc->scanLinesAlignment(), 2u);
    EXPECT_EQ(pDesc->paletteDataSize(), 8u);
    // Size, format and palette are taken over but the pixels are not, so there are no rows to
    // point at.
    EXPECT_EQ(pDesc->scanLinesPointer(), nullptr);
    EXPECT_EQ(pDesc->supportedParams(), 7u);
}

// The wrapped palette's brightness decides which index shows the foreground, and the transformer
// then answers with its own two colours. For white then black, index 1 is darker, so color(1) is
// the foreground and index 0 the background.
TEST_F(RasterImageClassesTest, BitonalTransformerGivesTheDarkerEntryTheForeground)
{
    struct Case
    {
        std::uint32_t entry0, entry1;
        int foregroundIndex;
    };
    // White then black; black then white; equal brightness keeps entry 0.
    const Case cases[] = {{0xFFFFFF, 0x000000, 1}, {0x000000, 0xFFFFFF, 0}, {0x808080, 0x808080, 0}};
    for (const Case& c : cases)
    {
        WzStaticRxObject<MemoryImage> image(8, 1, 1);
        image.palette = {c.entry0, c.entry1};
        WzStaticRxObject<WzGiBitonalRasterTransformer> t;
        // With true as the last argument the background index is reported as transparent,
        // whichever of the two it turns out to be. Colours keep red in the low byte, so 0x0000FF
        // is red.
        t.setWrapped(&image, 0x0000FF, 0x00FF00, true);
        EXPECT_EQ(t.color(std::uint32_t(c.foregroundIndex)), 0x0000FFu);
        EXPECT_EQ(t.color(std::uint32_t(1 - c.foregroundIndex)), 0x00FF00u);
        EXPECT_EQ(t.transparentIndex(), 1 - c.foregroundIndex);
        EXPECT_EQ(t.numColors(), 2u);
        EXPECT_EQ(t.paletteDataSize(), 8u);
        std::uint8_t bytes[8];
        t.paletteData(bytes);
        // Red foreground stored blue, green, red, 0.
        const std::uint8_t* fg = bytes + 4 * c.foregroundIndex;
        EXPECT_EQ(fg[0], 0);
        EXPECT_EQ(fg[2], 0xFF);
        EXPECT_EQ(t.pixelWidth(), 8u);
        EXPECT_EQ(thrownCode([&] { t.color(2); }), eInvalidIndex);
    }
    WzStaticRxObject<MemoryImage> three(8, 1, 8);
    three.palette = {0, 1, 2};
    WzStaticRxObject<WzGiBitonalRasterTransformer> t;
    // Three palette entries can't be mapped to two colours, so the call throws. The image has been
    // taken over before that check, as the next line shows.
    EXPECT_EQ(thrownCode([&] { t.setWrapped(&three, 0, 0xFFFFFF, false); }), eNotApplicable);
    EXPECT_EQ(t.wrappedImage(), &three);
}

TEST_F(RasterImageClassesTest, Bgra32ImagesOverTheCallersPixels)
{
    std::vector<WzGiPixelBGRA32> px(6);
    // Each pixel gets its own value, so a wrong row or column offset is visible. Pixel 3, the
    // first of row 1, is 0x04080C10.
    for (std::size_t i = 0; i < px.size(); ++i) px[i].value = 0x01020304u * std::uint32_t(i + 1);
    const WzGiImageBGRA32 block(3, 2, px.data());
    WzStaticRxObject<WzGiRasterImageBGRA32> image(&block, 1);
    EXPECT_EQ(image.scanLineSize(), 12u);
    EXPECT_EQ(image.supportedParams(), std::uint32_t(WzGiRasterImageParam::kTransparencyMode));
    EXPECT_EQ(image.transparencyMode(), 1);
    image.setTransparencyMode(3);
    EXPECT_EQ(image.transparencyMode(), 3);
    // The setter is accepted without an error but has no effect: the source stays 11. This matches
    // supportedParams(), which names only the transparency mode.
    image.setImageSource(4);
    EXPECT_EQ(image.imageSource(), 11);
    std::uint32_t row[3];
    image.scanLines(reinterpret_cast<std::uint8_t*>(row), 1, 1);
    EXPECT_EQ(row[0], px[3].value);
    // A crop of the second column through the default.
    const WzGiRasterImagePtr pCrop = image.crop(1, 0, 1, 2);
    std::uint32_t column[2];
    // With rows of 3 pixels, column 1 is pixel 1 in the first row and pixel 1 + 3 = 4 in the
    // second.
    pCrop->scanLines(reinterpret_cast<std::uint8_t*>(column), 0, 2);
    EXPECT_EQ(column[0], px[1].value);
    EXPECT_EQ(column[1], px[4].value);
}

// A conversion extension that inverts 8-bit pixels and records its settings.
class InvertingConvert : public WzRasterConvertPE
{
public:
    WzGiRasterImagePtr convertImage(const WzGiRasterImage* pImage,
                                    const WzRasterConvertSettings& settings) const override
    {
        last = settings;
        ++calls;
        // Returns the very image it was given, which lets the test recognise the result by
        // address. The cast is needed because the argument is const and the returned pointer is
        // not.
        return WzGiRasterImagePtr(const_cast<WzGiRasterImage*>(pImage));
    }
    // Mutable because convertImage() is const, yet the test needs to see which settings arrived
    // and how often it was called.
    mutable WzRasterConvertSettings last;
    mutable int calls = 0;
};

TEST_F(RasterImageClassesTest, ConversionGoesThroughTheImagesExtension)
{
    WzStaticRxObject<MemoryImage> image(2, 2, 8);
    // Without the extension: the class error.
    EXPECT_EQ(thrownCode([&] { convertRasterImage(&image, WzRasterConvertSettings()); }), eNotThatKindOfClass);
    // A null image is answered with a null result before any extension is looked up, so it doesn't
    // throw even though none is registered yet.
    EXPECT_FALSE(convertRasterImage(nullptr, WzRasterConvertSettings()));

    WzStaticRxObject<InvertingConvert> convert;
    // The extension is registered on the base image class and found for a MemoryImage, so the
    // lookup follows the class's parents.
    WzGiRasterImage::desc()->addProtocolExtension(WzRasterConvertPE::desc(), &convert);
    WzRasterConvertSettings settings;
    settings.brightness = 70.0;
    EXPECT_EQ(convertRasterImage(&image, settings).get(), &image);
    EXPECT_EQ(convert.calls, 1);
    EXPECT_EQ(convert.last.brightness, 70.0);
    // The class description outlives this test while convert is a local object. Without this
    // removal the class would keep a pointer to a destroyed extension, and later conversions would
    // use it.
    WzGiRasterImage::desc()->addProtocolExtension(WzRasterConvertPE::desc(), nullptr);
}
}  // namespace raster_image_classes_test
