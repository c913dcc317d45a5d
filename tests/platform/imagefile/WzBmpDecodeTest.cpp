// BMP files built here byte by byte, read back through our reader: every
// header kind, depth and compression against the pixels the builder put in,
// and hostile headers refused before any pixel block exists.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/imagefile/WzImageDecode.h"

using wz::platform::decodeBmp;
using wz::platform::imageLineBytes;
using wz::platform::WzDecodedImage;
using wz::platform::WzImageCaps;

namespace
{
constexpr WzImageCaps kCaps{std::uint64_t(256) << 20, 65535, std::uint64_t(1) << 28, std::uint64_t(1) << 30};

struct Rgba
{
    std::uint32_t r, g, b, a;
    bool operator==(const Rgba&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rgba& c)
{
    return os << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

// The picture every file holds: an index or a colour per pixel, y from the top.
std::uint32_t indexAt(int x, int y, int bpp) { return std::uint32_t(x * 3 + y * 5 + 1) % (1u << bpp); }
Rgba paletteEntry(std::uint32_t i) { return {(i * 13 + 7) & 255, (255 - i * 7) & 255, (i * 29 + 3) & 255, 0}; }
Rgba colourAt(int x, int y) { return {std::uint32_t(x * 37 + y * 11) & 255, std::uint32_t(200 - x * 5 - y * 17) & 255, std::uint32_t(x * y * 3 + 9) & 255, 255}; }

void put16(std::vector<std::uint8_t>& b, std::uint32_t v) { b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)}); }
void put32(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)});
}
void set32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int k = 0; k < 4; ++k) b[at + k] = std::uint8_t(v >> (8 * k));
}

enum class Enc
{
    kPlain,
    kRle8,
    kRle4,
    kFields555,  // 16 bits, masks 0x7C00 0x3E0 0x1F
    kFields32,   // 32 bits, masks 0xFF0000 0xFF00 0xFF (and 0xFF000000 in a 56-byte header)
};

struct BmpCase
{
    const char* name;
    std::uint32_t header;
    int width;
    int height;  // negative: stored top row first
    int bpp;
    Enc enc;
};

// The file of a case; the rows follow the header, palette or masks.
std::vector<std::uint8_t> buildBmp(const BmpCase& c)
{
    const int w = c.width, h = c.height < 0 ? -c.height : c.height;
    std::vector<std::uint8_t> f = {'B', 'M'};
    put32(f, 0);
    put32(f, 0);
    put32(f, 0);  // pixel offset, set below
    put32(f, c.header);
    const bool paletted = c.bpp <= 8;
    if (c.header == 12)
    {
        put16(f, std::uint32_t(w));
        put16(f, std::uint32_t(h));
        put16(f, 1);
        put16(f, std::uint32_t(c.bpp));
    }
    else
    {
        put32(f, std::uint32_t(w));
        put32(f, std::uint32_t(c.height));
        put16(f, 1);
        put16(f, std::uint32_t(c.bpp));
        const std::uint32_t compression = c.enc == Enc::kRle8 ? 1 : c.enc == Enc::kRle4 ? 2 : c.enc == Enc::kPlain ? 0 : 3;
        put32(f, compression);
        put32(f, 0);
        put32(f, 3780);
        put32(f, 2835);
        put32(f, 0);
        put32(f, 0);
        // The rest of a later header: masks first, then zeros.
        std::vector<std::uint8_t> rest(c.header - 40, 0);
        if (c.enc == Enc::kFields32 && c.header >= 56)
        {
            f.insert(f.end(), rest.begin(), rest.end());
            set32(f, 54, 0xFF0000);
            set32(f, 58, 0xFF00);
            set32(f, 62, 0xFF);
            set32(f, 66, 0xFF000000u);
            rest.clear();
        }
        f.insert(f.end(), rest.begin(), rest.end());
        if (c.enc == Enc::kFields555)
        {
            put32(f, 0x7C00);
            put32(f, 0x3E0);
            put32(f, 0x1F);
        }
        else if (c.enc == Enc::kFields32 && c.header == 40)
        {
            put32(f, 0xFF0000);
            put32(f, 0xFF00);
            put32(f, 0xFF);
        }
    }
    if (paletted)
        for (std::uint32_t i = 0; i < (1u << c.bpp); ++i)
        {
            const Rgba e = paletteEntry(i);
            f.insert(f.end(), {std::uint8_t(e.b), std::uint8_t(e.g), std::uint8_t(e.r)});
            if (c.header != 12) f.push_back(0);
        }
    set32(f, 10, std::uint32_t(f.size()));
    const std::size_t line = std::size_t((std::uint64_t(w) * c.bpp + 31) / 32 * 4);
    for (int r = 0; r < h; ++r)
    {
        const int y = c.height < 0 ? r : h - 1 - r;  // picture row stored r-th
        if (c.enc == Enc::kRle8 || c.enc == Enc::kRle4)
        {
            for (int x = 0; x < w;)
            {
                if (c.enc == Enc::kRle8)
                {
                    f.insert(f.end(), {1, std::uint8_t(indexAt(x, y, 8))});
                    ++x;
                }
                else
                {
                    // Runs of two alternating pixels, the last maybe of one.
                    const int n = std::min(2, w - x);
                    const std::uint8_t hi = std::uint8_t(indexAt(x, y, 4)), lo = n > 1 ? std::uint8_t(indexAt(x + 1, y, 4)) : 0;
                    f.insert(f.end(), {std::uint8_t(n), std::uint8_t(hi << 4 | lo)});
                    x += n;
                }
            }
            f.insert(f.end(), {0, 0});
            continue;
        }
        std::vector<std::uint8_t> row(line, 0);
        for (int x = 0; x < w; ++x)
        {
            const Rgba col = colourAt(x, y);
            switch (c.bpp)
            {
            case 1:
            case 4:
            case 8:
            {
                const std::uint32_t bit = std::uint32_t(x * c.bpp);
                row[bit / 8] |= std::uint8_t(indexAt(x, y, c.bpp) << (8 - c.bpp - bit % 8));
                break;
            }
            case 16:
            {
                const std::uint32_t v = (col.r >> 3) << 10 | (col.g >> 3) << 5 | (col.b >> 3);
                row[2 * x] = std::uint8_t(v);
                row[2 * x + 1] = std::uint8_t(v >> 8);
                break;
            }
            default:
                row[x * (c.bpp / 8)] = std::uint8_t(col.b);
                row[x * (c.bpp / 8) + 1] = std::uint8_t(col.g);
                row[x * (c.bpp / 8) + 2] = std::uint8_t(col.r);
                if (c.bpp == 32) row[x * 4 + 3] = std::uint8_t(0x80 + x);
            }
        }
        f.insert(f.end(), row.begin(), row.end());
    }
    if (c.enc == Enc::kRle8 || c.enc == Enc::kRle4) f.insert(f.end(), {0, 1});
    set32(f, 2, std::uint32_t(f.size()));
    return f;
}

// The colour of a decoded pixel, y from the top, read from the buffers alone.
Rgba decodedAt(const WzDecodedImage& im, int x, int y)
{
    const std::uint8_t* row = im.pixels.data() + std::size_t(im.height - 1 - y) * im.lineBytes;
    if (im.bitsPerPixel <= 8)
    {
        const std::uint32_t bit = std::uint32_t(x * im.bitsPerPixel);
        const std::uint32_t i = (row[bit / 8] >> (8 - im.bitsPerPixel - bit % 8)) & ((1u << im.bitsPerPixel) - 1);
        const std::uint8_t* e = im.palette.data() + 4 * i;
        return {e[2], e[1], e[0], e[3]};
    }
    const std::uint8_t* p = row + x * (im.bitsPerPixel / 8);
    return {p[2], p[1], p[0], im.bitsPerPixel == 32 ? p[3] : 255u};
}

// What the case's pixel must read as.
Rgba expectedAt(const BmpCase& c, int x, int y)
{
    if (c.bpp <= 8) return paletteEntry(indexAt(x, y, c.bpp));
    Rgba col = colourAt(x, y);
    if (c.enc == Enc::kFields555) return {(col.r >> 3) * 8, (col.g >> 3) * 8, (col.b >> 3) * 8, 255};
    if (c.bpp == 32) col.a = (c.enc == Enc::kFields32 && c.header < 56) ? 255 : std::uint32_t(0x80 + x);
    return col;
}

class BmpDecodeTest : public ::testing::TestWithParam<BmpCase>
{
};

TEST_P(BmpDecodeTest, PixelsMatchWhatTheFileHolds)
{
    const BmpCase& c = GetParam();
    const std::vector<std::uint8_t> file = buildBmp(c);
    WzDecodedImage im;
    ASSERT_TRUE(decodeBmp(file.data(), file.size(), kCaps, im));
    const int h = c.height < 0 ? -c.height : c.height;
    ASSERT_EQ(im.width, std::uint32_t(c.width));
    ASSERT_EQ(im.height, std::uint32_t(h));
    const int outBpp = c.enc == Enc::kFields555 ? 32 : c.bpp;
    EXPECT_EQ(im.bitsPerPixel, outBpp);
    EXPECT_EQ(im.lineBytes, (std::uint32_t(c.width) * outBpp + 31) / 32 * 4);
    ASSERT_EQ(im.pixels.size(), std::size_t(im.lineBytes) * h);
    EXPECT_EQ(im.alphaMode, outBpp == 32 ? 2 : -1);
    if (c.header == 12)
    {
        EXPECT_EQ(im.resolutionUnit, 0);
    }
    else
    {
        EXPECT_EQ(im.resolutionUnit, 3);
        EXPECT_EQ(im.xResolution, 3780.0);
        EXPECT_EQ(im.yResolution, 2835.0);
    }
    if (c.bpp <= 8)
    {
        EXPECT_EQ(im.palette.size(), (std::size_t(4) << c.bpp));
    }
    else
        EXPECT_TRUE(c.enc == Enc::kPlain || im.palette.empty());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < c.width; ++x)
            ASSERT_EQ(decodedAt(im, x, y), expectedAt(c, x, y)) << c.name << " at " << x << "," << y;
}

// Odd widths leave row padding; one- and two-pixel pictures are the edges.
INSTANTIATE_TEST_SUITE_P(
    EveryHeaderAndDepth, BmpDecodeTest,
    ::testing::Values(BmpCase{"core1", 12, 13, 5, 1, Enc::kPlain}, BmpCase{"core4", 12, 7, 3, 4, Enc::kPlain},
                      BmpCase{"core8", 12, 5, 4, 8, Enc::kPlain}, BmpCase{"core24", 12, 3, 2, 24, Enc::kPlain},
                      BmpCase{"info1", 40, 33, 3, 1, Enc::kPlain}, BmpCase{"info4", 40, 9, 4, 4, Enc::kPlain},
                      BmpCase{"info8", 40, 7, 5, 8, Enc::kPlain}, BmpCase{"info24", 40, 5, 3, 24, Enc::kPlain},
                      BmpCase{"info24TopDown", 40, 5, -3, 24, Enc::kPlain},
                      BmpCase{"info8TopDown", 40, 6, -4, 8, Enc::kPlain},
                      BmpCase{"info32", 40, 4, 3, 32, Enc::kPlain}, BmpCase{"onePixel", 40, 1, 1, 24, Enc::kPlain},
                      BmpCase{"v2_8", 52, 7, 2, 8, Enc::kPlain}, BmpCase{"v3_24", 56, 6, 2, 24, Enc::kPlain},
                      BmpCase{"v4_4", 108, 5, 3, 4, Enc::kPlain}, BmpCase{"v5_8", 124, 9, 2, 8, Enc::kPlain},
                      BmpCase{"v5_32", 124, 3, 3, 32, Enc::kPlain},
                      BmpCase{"rle8", 40, 11, 4, 8, Enc::kRle8}, BmpCase{"rle8TopRowsOf1", 40, 1, 3, 8, Enc::kRle8},
                      BmpCase{"rle4Odd", 40, 7, 3, 4, Enc::kRle4}, BmpCase{"rle4Even", 124, 6, 2, 4, Enc::kRle4},
                      BmpCase{"fields555", 40, 5, 3, 16, Enc::kFields555},
                      BmpCase{"fields555TopDown", 40, 3, -2, 16, Enc::kFields555},
                      BmpCase{"fields32", 40, 4, 2, 32, Enc::kFields32},
                      BmpCase{"fields32Alpha", 56, 4, 2, 32, Enc::kFields32},
                      BmpCase{"fields32AlphaV5", 124, 3, 2, 32, Enc::kFields32}),
    [](const ::testing::TestParamInfo<BmpCase>& info) { return std::string(info.param.name); });

TEST(BmpDecodeEdges, BottomUpAndTopDownGiveTheSameBlock)
{
    WzDecodedImage up, down;
    const std::vector<std::uint8_t> a = buildBmp({"", 40, 7, 4, 24, Enc::kPlain});
    const std::vector<std::uint8_t> b = buildBmp({"", 40, 7, -4, 24, Enc::kPlain});
    ASSERT_TRUE(decodeBmp(a.data(), a.size(), kCaps, up));
    ASSERT_TRUE(decodeBmp(b.data(), b.size(), kCaps, down));
    EXPECT_EQ(up.pixels, down.pixels);
}

TEST(BmpDecodeEdges, RleDeltaAndOddLiteralsAndRunsPastTheRow)
{
    // 8-bit, 6 x 3: row 0 "3 x 5" then end of line; row 1 a delta of (2, 1)
    // from (0, 1) to (2, 2); then a literal of 3 (odd: one pad byte), and a
    // run of 9 that leaves the row (the rest is dropped).
    std::vector<std::uint8_t> f = buildBmp({"", 40, 6, 3, 8, Enc::kRle8});
    const std::size_t offset = f[10] | f[11] << 8;
    f.resize(offset);
    f.insert(f.end(), {3, 5, 0, 0, 0, 2, 2, 1, 0, 3, 7, 8, 9, 0, 9, 4, 0, 1});
    WzDecodedImage im;
    ASSERT_TRUE(decodeBmp(f.data(), f.size(), kCaps, im));
    const auto at = [&](int x, int row) { return im.pixels[std::size_t(row) * im.lineBytes + x]; };
    const std::uint8_t expected[3][6] = {{5, 5, 5, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 7, 8, 9, 4}};
    for (int row = 0; row < 3; ++row)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(at(x, row), expected[row][x]) << x << "," << row;

    // RLE4: a run of 3 of 0xAB gives A B A, and the next run starts high again.
    std::vector<std::uint8_t> g = buildBmp({"", 40, 6, 1, 4, Enc::kRle4});
    const std::size_t offset4 = g[10] | g[11] << 8;
    g.resize(offset4);
    g.insert(g.end(), {3, 0xAB, 3, 0xCD, 0, 1});
    WzDecodedImage im4;
    ASSERT_TRUE(decodeBmp(g.data(), g.size(), kCaps, im4));
    EXPECT_EQ(im4.pixels[0], 0xAB);
    EXPECT_EQ(im4.pixels[1], 0xAC);
    EXPECT_EQ(im4.pixels[2], 0xDC);
}

TEST(BmpDecodeEdges, AFileCutInItsRowsKeepsThemWhenAtLeastHalfAreThere)
{
    const BmpCase c{"", 40, 5, 8, 24, Enc::kPlain};
    std::vector<std::uint8_t> f = buildBmp(c);
    const std::size_t line = 16;
    f.resize(f.size() - 3 * line - 5);  // 4 whole rows and part of a fifth
    WzDecodedImage im;
    ASSERT_TRUE(decodeBmp(f.data(), f.size(), kCaps, im));
    // Stored bottom first: rows 0..3 whole, row 4 up to the cut, the rest zero.
    for (int x = 0; x < 5; ++x) EXPECT_EQ(decodedAt(im, x, 7), expectedAt(c, x, 7));
    for (std::size_t i = 4 * line + (line - 5); i < im.pixels.size(); ++i) ASSERT_EQ(im.pixels[i], 0) << i;
    f.resize(f.size() - 2 * line);  // under half
    EXPECT_FALSE(decodeBmp(f.data(), f.size(), kCaps, im));
    EXPECT_EQ(im.width, 5u) << "a refused file leaves the output as it was";
}

struct HostileCase
{
    const char* name;
    std::size_t at;      // byte to change (0: none)
    std::uint32_t value;  // 32-bit little-endian value written there
    std::size_t width;   // of that value in bytes
};

TEST(BmpDecodeHostile, HeadersOutsideTheRulesAreRefused)
{
    const BmpCase base{"", 40, 4, 4, 8, Enc::kPlain};
    const HostileCase cases[] = {
        {"header size 64", 14, 64, 4},
        {"header size 2^32-1", 14, 0xFFFFFFFFu, 4},
        {"depth 2", 28, 2, 2},
        {"depth 0", 28, 0, 2},
        {"compression 4 (JPEG)", 30, 4, 4},
        {"compression 2^32-1", 30, 0xFFFFFFFFu, 4},
        {"RLE4 at 8 bits", 30, 2, 4},
        {"bit fields at 8 bits", 30, 3, 4},
        {"width 0", 18, 0, 4},
        {"width negative", 18, 0xFFFFFFF0u, 4},
        {"width 65536", 18, 65536, 4},
        {"height 0", 22, 0, 4},
        {"height INT_MIN", 22, 0x80000000u, 4},
        {"height -65536", 22, std::uint32_t(-65536), 4},
        {"pixel offset in the header", 10, 20, 4},
        {"pixel offset 0", 10, 0, 4},
        {"pixel offset past the file", 10, 100000, 4},
        {"pixel offset 2^32-1", 10, 0xFFFFFFFFu, 4},
        {"width claiming a huge row", 18, 60000, 4},
    };
    for (const HostileCase& hc : cases)
    {
        std::vector<std::uint8_t> f = buildBmp(base);
        for (std::size_t k = 0; k < hc.width; ++k) f[hc.at + k] = std::uint8_t(hc.value >> (8 * k));
        WzDecodedImage im;
        EXPECT_FALSE(decodeBmp(f.data(), f.size(), kCaps, im)) << hc.name;
        EXPECT_TRUE(im.pixels.empty()) << hc.name;
    }
}

TEST(BmpDecodeHostile, ClaimsPastTheCapsOrTheBytesAreRefused)
{
    // 65,535 x 65,535 in 60 bytes; then the same claim with enough bytes for
    // half its rows would still pass 2^28 pixels.
    std::vector<std::uint8_t> f = buildBmp({"", 40, 1, 1, 24, Enc::kPlain});
    set32(f, 18, 65535);
    set32(f, 22, 65535);
    f.resize(60);
    WzDecodedImage im;
    EXPECT_FALSE(decodeBmp(f.data(), f.size(), kCaps, im));
    // An RLE file claiming many rows from a few bytes.
    std::vector<std::uint8_t> r = buildBmp({"", 40, 4, 2, 8, Enc::kRle8});
    set32(r, 22, 40000);
    EXPECT_FALSE(decodeBmp(r.data(), r.size(), kCaps, im));
    // Runs must be able to cover half the pixels (255 per two bytes): rows
    // that are bare ends of line, closed by the end of the picture, give
    // 2h + 2 bytes, so w * h = 255 (2h + 2) is the largest claim taken.
    const auto rleOfEmptyRows = [](std::uint32_t w, std::uint32_t h) {
        std::vector<std::uint8_t> b = buildBmp({"", 40, 1, 1, 8, Enc::kRle8});
        set32(b, 18, w);
        set32(b, 22, h);
        b.resize(std::size_t(b[10] | b[11] << 8));
        for (std::uint32_t y = 0; y < h; ++y) b.insert(b.end(), {0, 0});
        b.insert(b.end(), {0, 1});
        return b;
    };
    const struct
    {
        std::uint32_t w, h;
        bool taken;
    } rleClaims[] = {{765, 2, true}, {766, 2, false}, {255 * 202 / 100, 100, true}, {65535, 2000, false}};
    for (const auto& rc : rleClaims)
    {
        const std::vector<std::uint8_t> b = rleOfEmptyRows(rc.w, rc.h);
        WzDecodedImage rim;
        EXPECT_EQ(decodeBmp(b.data(), b.size(), kCaps, rim), rc.taken) << rc.w << " x " << rc.h;
        const std::size_t expected = rc.taken ? std::size_t(imageLineBytes(rc.w, 8) * rc.h) : 0;
        EXPECT_EQ(rim.pixels.size(), expected);
    }
    // Tighter caps of the caller hold too: a 3 x 3 picture against 8 pixels.
    std::vector<std::uint8_t> s = buildBmp({"", 40, 3, 3, 24, Enc::kPlain});
    WzImageCaps tight = kCaps;
    tight.maxPixels = 8;
    EXPECT_FALSE(decodeBmp(s.data(), s.size(), tight, im));
    tight = kCaps;
    tight.maxBlockBytes = 35;
    EXPECT_FALSE(decodeBmp(s.data(), s.size(), tight, im));
    tight.maxBlockBytes = 36;
    EXPECT_TRUE(decodeBmp(s.data(), s.size(), tight, im));
    // Too short for a header, and not a BMP.
    EXPECT_FALSE(decodeBmp(s.data(), 25, kCaps, im));
    s[0] = 'X';
    EXPECT_FALSE(decodeBmp(s.data(), s.size(), kCaps, im));
    EXPECT_FALSE(decodeBmp(nullptr, 0, kCaps, im));
}
} // namespace
