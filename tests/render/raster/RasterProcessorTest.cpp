// The raster processor's conversion: the identity case, the adjustment
// rules, fading, resizing with mirroring and transparency, palette mapping,
// the refusals, and the module attaching the extension to every image.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "gi/raster/WzGiRasterImageDesc.h"
#include "render/raster/WzRasterProcessor.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "tests/render/dbcontext/DbContextFixture.h"

namespace
{
using PixelFormat = WzGiRasterImage::PixelFormat;
// The numbers are pairs of shift and bit count for red, green, blue and alpha, then the bits per
// pixel. Red at bit 16 of a little-endian pixel is its third byte, so blue comes first in memory.
const PixelFormat kBgr24{16, 8, 8, 8, 0, 8, 0, 0, 24};
const PixelFormat kRgb24{0, 8, 8, 8, 16, 8, 0, 0, 24};
const PixelFormat kBgra32{16, 8, 8, 8, 0, 8, 24, 8, 32};
// Red sits at bits 10 to 14, green at 5 to 9 and blue at 0 to 4; the top bit belongs to no
// channel.
const PixelFormat k555{10, 5, 5, 5, 0, 5, 0, 0, 16};

// An image whose every field the test sets; rows bottom row first.
class TestImage : public WzGiRasterImage
{
public:
    std::uint32_t pixelWidth() const override { return width; }
    std::uint32_t pixelHeight() const override { return height; }
    std::uint32_t colorDepth() const override { return bits; }
    std::uint32_t numColors() const override { return std::uint32_t(palette.size() / 4); }
    std::int32_t transparentIndex() const override { return transparent; }
    // Entries are stored blue, green, red, zero but answered with red in the low byte: {10, 20,
    // 30, 0} gives 0x0A141E. i must be below numColors().
    std::uint32_t color(std::uint32_t i) const override
    {
        const std::uint8_t* p = palette.data() + 4 * i;
        return std::uint32_t(p[2]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[0]) << 16;
    }
    std::uint32_t paletteDataSize() const override { return std::uint32_t(palette.size()); }
    void paletteData(std::uint8_t* p) const override { std::memcpy(p, palette.data(), palette.size()); }
    // Copies whole lines, padding included, so p needs room for count times scanLineSize() bytes;
    // first counts from the bottom row.
    void scanLines(std::uint8_t* p, std::uint32_t first, std::uint32_t count) const override
    {
        std::memcpy(p, rows.data() + std::size_t(first) * scanLineSize(), std::size_t(count) * scanLineSize());
    }
    const std::uint8_t* scanLinesPointer() const override { return rows.data(); }
    PixelFormat pixelFormat() const override { return format; }
    std::uint32_t scanLinesAlignment() const override { return 4; }

    std::uint32_t width = 0, height = 0, bits = 24;
    std::int32_t transparent = -1;
    PixelFormat format = kBgr24;
    std::vector<std::uint8_t> palette, rows;
};

// Makes a 24-bit image of one colour. Width and height are set before the rows are sized, because
// scanLineSize() follows from them; padding bytes stay zero.
WzSmartPtr<TestImage> image24(std::uint32_t w, std::uint32_t h, std::uint8_t b, std::uint8_t g, std::uint8_t r)
{
    auto p = WzRxObjectImpl<TestImage>::createObject();
    p->width = w, p->height = h;
    p->rows.assign(std::size_t(p->scanLineSize()) * h, 0);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
        {
            std::uint8_t* q = p->rows.data() + std::size_t(y) * p->scanLineSize() + 3 * x;
            q[0] = b, q[1] = g, q[2] = r;
        }
    return p;
}

// Describes the wanted result without any pixels. Depth and format are set apart, so an 8-bit
// target can carry kBgra32.
WzSmartPtr<WzGiRasterImageDesc> target(std::uint32_t w, std::uint32_t h, const PixelFormat& f, std::uint32_t bits)
{
    auto p = WzGiRasterImageDesc::create(w, h);
    p->setColorDepth(bits);
    p->setScanLinesAlignment(4);
    p->pixelFormatRef() = f;
    return p;
}

// Works for depths of whole bytes; y counts from the bottom row. The pointer reaches into the
// image's own block, so the image must outlive it.
const std::uint8_t* pixelOf(const WzGiRasterImage& im, std::uint32_t x, std::uint32_t y)
{
    return im.scanLinesPointer() + std::size_t(y) * im.scanLineSize() + std::size_t(x) * (im.colorDepth() / 8);
}

// Runs f and turns a thrown WzError into its code, with 0 for no throw. Other exceptions pass
// through and fail the test.
int codeOf(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const WzError& e)
    {
        return e.code();
    }
    return 0;
}

// Lets the tests call the conversion directly, with no module loaded; only the last test goes
// through the module.
WzStaticRxObject<WzRasterConvertPEImpl> g_convert;

// Identity is checked by comparing pointers: equal size, depth and format with default settings
// must hand back the very same object, not an equal copy.
TEST(RasterProcessor, NothingToChangeGivesTheSourceItself)
{
    const auto pSource = image24(5, 3, 1, 2, 3);
    const auto pDesc = target(5, 3, kBgr24, 24);
    WzRasterConvertSettings s;
    s.pDescription = pDesc.get();
    EXPECT_EQ(g_convert.convertImage(pSource.get(), s).get(), pSource.get());
    // A fade that is no number counts as none; one just past the tolerance
    // makes a copy.
    s.fade = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(g_convert.convertImage(pSource.get(), s).get(), pSource.get());
    s.fade = 1e-9;
    EXPECT_NE(g_convert.convertImage(pSource.get(), s).get(), pSource.get());
    // A null source answers null rather than throwing.
    EXPECT_FALSE(g_convert.convertImage(nullptr, s));
}

// At brightness 75 a level of 100 becomes 163. Contrast 0 flattens 0, 90 and 255 to 127, and
// contrast 100 drives 50 to 0 and 200 to 255.
TEST(RasterProcessor, AdjustmentTablesFollowTheirRules)
{
    struct Case
    {
        double brightness, contrast;
        // The variant picks between two rules that agree on some levels and part on others: at
        // brightness 75, 100 gives 163 under both, but 200 gives 254 under 0 and 255 under 1.
        int variant, in, out;
    };
    const Case cases[] = {
        {75, 50, 0, 0, 63},    {75, 50, 0, 100, 163}, {75, 50, 0, 200, 254}, {75, 50, 0, 255, 255},
        {100, 50, 0, 17, 255}, {0, 50, 0, 255, 0},    {25, 50, 0, 150, 50},  {25, 50, 0, 255, 255},
        {50, 0, 0, 0, 127},    {50, 0, 0, 255, 127},  {50, 0, 0, 90, 127},   {50, 100, 0, 200, 255},
        {50, 100, 0, 50, 0},   {50, 25, 0, 0, 0},     {50, 25, 0, 255, 255}, {50, 25, 0, 100, 127},
        {50, 75, 0, 127, 95},  {50, 75, 0, 128, 159}, {75, 50, 1, 200, 255}, {75, 50, 1, 100, 163},
        {50, 25, 1, 200, 163}, {50, 100, 1, 137, 141},
    };
    for (const Case& c : cases)
        EXPECT_EQ(int(buildAdjustmentTable(c.brightness, c.contrast, c.variant)[std::size_t(c.in)]), c.out)
            << c.brightness << " " << c.contrast << " variant " << c.variant << " of " << c.in;
}

TEST(RasterProcessor, FadeMovesTowardTheBackgroundRoundingHalfUp)
{
    // The channel values are odd, so a half fade to black lands on .5 in each of them and shows
    // which way the rounding goes.
    const auto pSource = image24(2, 1, 101, 255, 7);
    const auto pDesc = target(2, 1, kBgr24, 24);
    WzRasterConvertSettings s;
    s.pDescription = pDesc.get();
    s.fade = 50;
    s.backgroundColor = 0;
    auto pOut = g_convert.convertImage(pSource.get(), s);
    ASSERT_TRUE(pOut);
    const std::uint8_t* p = pixelOf(*pOut, 1, 0);
    EXPECT_EQ(int(p[0]), 51);   // 50.5
    EXPECT_EQ(int(p[1]), 128);  // 127.5
    EXPECT_EQ(int(p[2]), 4);    // 3.5
    s.fade = 100;
    s.backgroundColor = 0x00C08040u;  // red 0x40, green 0x80, blue 0xC0
    pOut = g_convert.convertImage(pSource.get(), s);
    p = pixelOf(*pOut, 0, 0);
    // A full fade leaves nothing of the source. The background keeps red in its low byte while the
    // target stores blue first, hence the reversed order of the checks.
    EXPECT_EQ(int(p[0]), 0xC0);
    EXPECT_EQ(int(p[1]), 0x80);
    EXPECT_EQ(int(p[2]), 0x40);
    // Out of range and non-finite settings are held to the range.
    s.fade = 1e300;
    pOut = g_convert.convertImage(pSource.get(), s);
    // 1e300 acts as a fade of 100, so the red byte is again the background's 0x40.
    EXPECT_EQ(int(pixelOf(*pOut, 0, 0)[2]), 0x40);
}

TEST(RasterProcessor, APaletteImageDoubledKeepsBlocksAndItsTransparentIndex)
{
    // 1-bit 2 x 2: indexes 0 1 / 1 0 (bottom row first).
    auto pSource = WzRxObjectImpl<TestImage>::createObject();
    pSource->width = 2, pSource->height = 2, pSource->bits = 1, pSource->transparent = 1;
    pSource->format = kBgra32;
    pSource->palette = {10, 20, 30, 0, 200, 210, 220, 0};
    // The leftmost pixel is the highest bit: 0x40 starts with the bits 01, 0x80 with 10. Each row
    // is padded to four bytes.
    pSource->rows = {0x40, 0, 0, 0, 0x80, 0, 0, 0};
    const auto pDesc = target(4, 4, kBgra32, 32);
    WzRasterConvertSettings s;
    s.paletteToColors = true;
    s.pDescription = pDesc.get();
    const auto pOut = g_convert.convertImage(pSource.get(), s);
    ASSERT_TRUE(pOut);
    EXPECT_EQ(pOut->colorDepth(), 32u);
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 4; ++x)
        {
            // Halving a target coordinate gives the source coordinate, so target (2, 1) reads
            // source (1, 0), which holds index 1.
            const std::uint32_t index = (y / 2 == 0) ? (x / 2 == 1) : (x / 2 == 0);
            const std::uint8_t* p = pixelOf(*pOut, x, y);
            EXPECT_EQ(int(p[0]), index ? 200 : 10) << x << "," << y;
            EXPECT_EQ(int(p[2]), index ? 220 : 30) << x << "," << y;
            // Alpha comes from the transparent index, not from the palette's fourth byte: both
            // entries store 0 there, yet entry 0 comes out as 255.
            EXPECT_EQ(int(p[3]), index ? 0 : 255) << x << "," << y;
        }
    // The same size (the direct row routine) gives the same alpha rule.
    const auto pSameDesc = target(2, 2, kBgra32, 32);
    s.pDescription = pSameDesc.get();
    const auto pSame = g_convert.convertImage(pSource.get(), s);
    ASSERT_TRUE(pSame);
    EXPECT_EQ(int(pixelOf(*pSame, 0, 0)[3]), 255);
    EXPECT_EQ(int(pixelOf(*pSame, 1, 0)[3]), 0);
}

TEST(RasterProcessor, PixelKindsMirroringAndIndexesPastThePalette)
{
    // A 16-bit 5-5-5 white pixel.
    auto p16 = WzRxObjectImpl<TestImage>::createObject();
    // The bytes FF 7F read as 0x7FFF, five set bits per channel. A channel widens by a shift
    // alone, 31 << 3 = 248, so white does not reach 255.
    p16->width = 1, p16->height = 1, p16->bits = 16, p16->format = k555, p16->rows = {0xFF, 0x7F, 0, 0};
    const auto pRgb = target(1, 1, kRgb24, 24);
    WzRasterConvertSettings s;
    s.pDescription = pRgb.get();
    auto pOut = g_convert.convertImage(p16.get(), s);
    ASSERT_TRUE(pOut);
    EXPECT_EQ(std::vector<int>(pixelOf(*pOut, 0, 0), pixelOf(*pOut, 0, 0) + 3), (std::vector<int>{248, 248, 248}));
    // Mirrored both ways: the corners swap; blue-first becomes red-first.
    auto pSource = image24(3, 2, 0, 0, 0);
    pSource->rows[0] = 9;  // blue of (0, 0)
    const auto pDesc = target(3, 2, kRgb24, 24);
    s.pDescription = pDesc.get();
    s.flipX = s.flipY = true;
    pOut = g_convert.convertImage(pSource.get(), s);
    // In a 3 x 2 image (0, 0) moves to (2, 1), and blue is the third byte of a red-first pixel, so
    // the 9 turns up at offset 2.
    EXPECT_EQ(int(pixelOf(*pOut, 2, 1)[2]), 9);
    EXPECT_EQ(int(pixelOf(*pOut, 0, 0)[2]), 0);
    // An 8-bit index past a two-entry palette reads opaque black.
    auto p8 = WzRxObjectImpl<TestImage>::createObject();
    p8->width = 1, p8->height = 1, p8->bits = 8, p8->format = kBgra32;
    // Both entries are white, so black in the result can only come from the rule for an index out
    // of range.
    p8->palette = {255, 255, 255, 0, 255, 255, 255, 0};
    p8->rows = {200, 0, 0, 0};
    const auto pBgra = target(1, 1, kBgra32, 32);
    // Fresh settings drop the mirroring of the step before.
    s = WzRasterConvertSettings();
    s.paletteToColors = true;
    s.pDescription = pBgra.get();
    pOut = g_convert.convertImage(p8.get(), s);
    EXPECT_EQ(std::vector<int>(pixelOf(*pOut, 0, 0), pixelOf(*pOut, 0, 0) + 4), (std::vector<int>{0, 0, 0, 255}));
}

TEST(RasterProcessor, PaletteTargetsTakeTheNearestEntryAndKeptIndexesKeepTheirRows)
{
    const auto pSource = image24(2, 1, 0, 0, 250);  // red
    pSource->rows[3] = 240, pSource->rows[4] = 240, pSource->rows[5] = 240;  // near white
    auto pDesc = target(2, 1, kBgra32, 8);
    // Blue, green, red, zero: black, white, then the same red twice, so that a tie between equal
    // distances is tested.
    const std::uint8_t palette[] = {0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0};
    pDesc->setPalette(sizeof palette + 1, palette);
    WzRasterConvertSettings s;
    s.pDescription = pDesc.get();
    const auto pOut = g_convert.convertImage(pSource.get(), s);
    ASSERT_TRUE(pOut);
    EXPECT_EQ(pOut->numColors(), 4u);
    EXPECT_EQ(int(pOut->scanLinesPointer()[0]), 2);  // the first of two equal reds
    // 240 is 15 away from white in each channel, much nearer than black or red.
    EXPECT_EQ(int(pOut->scanLinesPointer()[1]), 1);
    // Index keeping with brightness: the rows stay, the palette brightens.
    auto p8 = WzRxObjectImpl<TestImage>::createObject();
    p8->width = 3, p8->height = 1, p8->bits = 8, p8->format = kBgra32;
    p8->palette = {100, 100, 100, 0, 0, 0, 0, 0};
    p8->rows = {1, 0, 1, 0};
    // With no palette set on an 8-bit target, the source's palette and indexes are kept, and the
    // adjustment goes to the palette instead of the rows.
    const auto pKeep = target(3, 1, kBgra32, 8);
    s = WzRasterConvertSettings();
    s.pDescription = pKeep.get();
    s.brightness = 75;
    const auto pKept = g_convert.convertImage(p8.get(), s);
    ASSERT_TRUE(pKept);
    EXPECT_EQ(std::vector<int>(pKept->scanLinesPointer(), pKept->scanLinesPointer() + 3), (std::vector<int>{1, 0, 1}));
    // Brightness 75 takes 100 to 163, as in the table test; the low byte is red.
    EXPECT_EQ(pKept->color(0) & 0xFFu, 163u);
    // The kept palette has two entries, so asking the result for entry 2 throws.
    EXPECT_EQ(codeOf([&] { pKept->color(2); }), eNotApplicable);
}

TEST(RasterProcessor, RefusalsAreErrorsOrNull)
{
    const auto pSource = image24(2, 2, 1, 2, 3);
    WzRasterConvertSettings s;
    // Rotation is refused with an error even though no target has been set yet.
    s.rotate90 = true;
    EXPECT_EQ(codeOf([&] { g_convert.convertImage(pSource.get(), s); }), eNotImplementedYet);
    s.rotate90 = false;
    // A 16-bit target with red in the low bits, the reverse of k555, is refused rather than
    // converted to a similar layout.
    const auto pOdd = target(2, 2, PixelFormat{0, 5, 5, 5, 10, 5, 0, 0, 16}, 16);
    s.pDescription = pOdd.get();
    EXPECT_EQ(codeOf([&] { g_convert.convertImage(pSource.get(), s); }), eNotImplementedYet);
    // Targets past the image caps give null before any block exists.
    for (const auto& [w, h] : {std::pair{65536u, 1u}, std::pair{65535u, 65535u}, std::pair{0u, 5u}})
    {
        // The description can state a size that the conversion then turns down: 65536 breaks the
        // side cap, 65535 x 65535 keeps to it but breaks the pixel cap, and a width of 0 has no
        // pixels.
        const auto pHuge = target(w, h, kBgr24, 24);
        s.pDescription = pHuge.get();
        s.brightness = 60;
        EXPECT_FALSE(g_convert.convertImage(pSource.get(), s)) << w << " x " << h;
    }
}

// Sizes, palettes and depths a hostile image file or a caller may bring:
// each gives an image of the asked size, null past the caps, or WzError 3
// for a source no kind describes; never a read outside the blocks.
TEST(RasterProcessor, HostileSizesPalettesAndDepths)
{
    // Builds a 3 x 2 image with every pixel set to one index. Entry k has blue k & 255 and green k
    // >> 8, so index 255 of 300 entries must read blue 255.
    const auto palette8 = [](std::size_t entries, std::uint8_t index) {
        auto p = WzRxObjectImpl<TestImage>::createObject();
        p->width = 3, p->height = 2, p->bits = 8, p->format = kBgra32;
        for (std::size_t k = 0; k < entries; ++k)
            p->palette.insert(p->palette.end(), {std::uint8_t(k), std::uint8_t(k >> 8), 7, 0});
        p->rows.assign(std::size_t(p->scanLineSize()) * 2, index);
        return p;
    };
    struct Case
    {
        const char* what;
        WzSmartPtr<TestImage> source;
        std::uint32_t w, h, bits, alignment;
        bool toColors;
        int result;  // 1 an image, 0 null, else the error
        int blue;    // of pixel (0, 0) when an image of 24 bits; -1 not checked
    };
    // The depth is changed after the rows are laid out for 24 bits, so the bytes stay in place and
    // the depth is the one thing wrong with the image.
    auto odd = image24(3, 2, 1, 2, 3);
    odd->bits = 7;
    // A side of 65535 still passes. 16385 x 16385 is 268,468,225 pixels with both sides in range.
    // An alignment of 0x80000000 rounds each line up to 2^31 bytes, so two lines would take 2^32.
    const Case cases[] = {
        {"to 1 x 1", image24(3, 2, 9, 8, 7), 1, 1, 24, 4, false, 1, 9},
        {"1 x 1 to the side cap", image24(1, 1, 9, 8, 7), 65535, 1, 24, 4, false, 1, 9},
        {"past the side cap", image24(1, 1, 9, 8, 7), 65536, 1, 24, 4, false, 0, -1},
        {"past the pixel cap", image24(1, 1, 9, 8, 7), 16385, 16385, 24, 4, false, 0, -1},
        {"zero width", image24(1, 1, 9, 8, 7), 0, 5, 24, 4, false, 0, -1},
        {"alignment past the block cap", image24(1, 1, 9, 8, 7), 65535, 2, 24, 0x80000000u, false, 0, -1},
        {"odd alignment", image24(3, 2, 9, 8, 7), 5, 3, 24, 3, false, 1, 9},
        {"one entry, index past it", palette8(1, 200), 3, 2, 24, 4, true, 1, 0},
        {"300 entries, index 255", palette8(300, 255), 3, 2, 24, 4, true, 1, 255},
        {"no entries at 8 bits", palette8(0, 5), 3, 2, 24, 4, true, 3, -1},
        {"depth 7", odd, 3, 2, 24, 4, false, 3, -1},
    };
    for (const Case& c : cases)
    {
        const auto pDesc = target(c.w, c.h, kBgr24, c.bits);
        pDesc->setScanLinesAlignment(c.alignment);
        WzRasterConvertSettings s;
        s.pDescription = pDesc.get();
        s.paletteToColors = c.toColors;
        // Brightness 60 makes the conversion do its work; with neutral settings a target equal to
        // the source would hand back the source.
        s.brightness = 60;
        WzGiRasterImagePtr pOut;
        // pOut is filled from inside the lambda, as codeOf gives back just the code; on a throw it
        // stays null.
        const int code = codeOf([&] { pOut = g_convert.convertImage(c.source.get(), s); });
        if (c.result > 1)
        {
            EXPECT_EQ(code, c.result) << c.what;
            continue;
        }
        ASSERT_EQ(code, 0) << c.what;
        ASSERT_EQ(bool(pOut), c.result == 1) << c.what;
        if (!pOut) continue;
        EXPECT_EQ(pOut->pixelWidth(), c.w) << c.what;
        EXPECT_EQ(pOut->pixelHeight(), c.h) << c.what;
        // Rounding by division also works for an alignment that is no power of two: 5 pixels at
        // alignment 3 give 15 bytes, 65535 pixels at 4 give 196608.
        const std::uint64_t line = (std::uint64_t(c.w) * 3 + c.alignment - 1) / c.alignment * c.alignment;
        EXPECT_EQ(pOut->scanLineSize(), line) << c.what;
        if (c.blue >= 0)
        {
            // Each source has a single colour, so whichever pixel the resize picks, the expected
            // blue is the adjusted one. An index past the palette reads black, so its blue is the
            // table's value for 0.
            EXPECT_EQ(int(pixelOf(*pOut, 0, 0)[0]), int(buildAdjustmentTable(60, 50, 0)[std::size_t(c.blue)]))
                << c.what;
        }
    }
}

class RasterProcessorModuleTest : public DbContextEngineTest
{
};

// The map pairs a module name with the function that creates the module; the pair of nulls ends
// it.
const WzStaticModuleEntry kProcessorModule[] = {
    {WzRasterProcessingServicesImpl::kModuleName, &wzCreateStaticModule<WzRasterProcessingServicesImpl>},
    {nullptr, nullptr}};

// Order matters: the map must be set before the conversion is asked for, and the unload comes
// before the checks that the protocol and its descriptor are gone.
TEST_F(RasterProcessorModuleTest, TheModuleAttachesTheConversionToEveryImage)
{
    const auto pSource = image24(2, 2, 10, 20, 30);
    const auto pDesc = target(2, 2, kBgr24, 24);
    WzRasterConvertSettings s;
    s.pDescription = pDesc.get();
    s.brightness = 100;
    EXPECT_FALSE(hasProtocol<WzRasterConvertPE>(pSource.get()));
    setStaticModuleMap(kProcessorModule);
    const WzGiRasterImagePtr pOut = convertRasterImage(pSource.get(), s);
    ASSERT_TRUE(pOut);
    // Brightness 100 lifts the green of 20 to 255, which shows that the conversion really ran.
    EXPECT_EQ(int(pixelOf(*pOut, 1, 1)[1]), 255);
    ASSERT_NE(WzRasterConvertPEImpl::desc(), nullptr);
    EXPECT_TRUE(rxDynamicLinker()->unloadModule(WzString(WzRasterProcessingServicesImpl::kModuleName)));
    EXPECT_FALSE(hasProtocol<WzRasterConvertPE>(pSource.get()));
    EXPECT_EQ(WzRasterConvertPEImpl::desc(), nullptr);
    // The map is taken away again so that later tests in the same process do not find this module.
    setStaticModuleMap(nullptr);
}
} // namespace
