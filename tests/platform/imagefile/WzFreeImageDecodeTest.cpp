// TGA files reach FreeImage only with fields its reader can trust: a footer
// laid over the header, or offsets outside the file, are refused first.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/imagefile/WzImageDecode.h"

namespace freeimage_decode_test
{
using wz::platform::WzDecodedImage;
using wz::platform::WzImageCaps;
using Bytes = std::vector<std::uint8_t>;

constexpr WzImageCaps kCaps{std::uint64_t(256) << 20, 65535, std::uint64_t(1) << 28, std::uint64_t(1) << 30};

void set32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int k = 0; k < 4; ++k) b[at + std::size_t(k)] = std::uint8_t(v >> (8 * k));
}

// 2 x 2, 24 bits, uncompressed, with the footer.
Bytes tga()
{
    Bytes b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0};
    for (int k = 0; k < 12; ++k) b.push_back(std::uint8_t(20 * k + 5));
    b.insert(b.end(), 8, 0);
    const char footer[] = "TRUEVISION-XFILE.";
    b.insert(b.end(), footer, footer + 18);
    return b;
}

TEST(FreeImageDecode, TgaFieldsOutsideTheFileAreRefusedBeforeTheReader)
{
    WzDecodedImage im;
    Bytes good = tga();
    ASSERT_TRUE(wz::platform::decodeWithFreeImage(good.data(), good.size(), kCaps, false, im));
    EXPECT_EQ(im.width, 2u);
    EXPECT_EQ(im.height, 2u);
    EXPECT_EQ(im.bitsPerPixel, 24u);
    const std::size_t footer = good.size() - 26;
    const struct
    {
        const char* name;
        std::size_t at;
        std::uint32_t value;
        int bytes;
    } cases[] = {
        {"id longer than the file", 0, 200, 1},
        {"colour map past the file", 1, 1, 1},
        {"type 0 (no picture)", 2, 0, 1},
        {"depth 12", 16, 12, 1},
        {"extension area past the footer", footer, std::uint32_t(footer - 10), 4},
        {"developer area inside the header", footer + 4, 4, 4},
    };
    for (const auto& c : cases)
    {
        Bytes bad = good;
        if (c.bytes == 1) bad[c.at] = std::uint8_t(c.value);
        else set32(bad, c.at, c.value);
        if (c.at == 1) bad[5] = 0xFF, bad[6] = 0xFF, bad[7] = 24;
        WzDecodedImage out;
        EXPECT_FALSE(wz::platform::decodeWithFreeImage(bad.data(), bad.size(), kCaps, false, out)) << c.name;
        EXPECT_TRUE(out.pixels.empty()) << c.name;
    }
    // The footer laid over the header of a 23-byte file (its reader asked
    // for an allocation of nearly 2^64 bytes).
    const Bytes overlaid = {0xB9, 0, 0, 0, 0, 'T', 'R', 'U', 'E', 'V', 'I', 'S',
                            'I',  'O', 'N', '-', 'X', 'F', 'I', 'L', 'E', '.', 0};
    EXPECT_FALSE(wz::platform::decodeWithFreeImage(overlaid.data(), overlaid.size(), kCaps, false, im));
}
// PNM sizes are read by FreeImage into an int that wraps: a width of a
// hundred digits became -1 and its reader wrote past the bitmap. Numbers
// past an int are refused first; the same header within one is read.
TEST(FreeImageDecode, PnmNumbersPastAnIntAreRefusedBeforeTheReader)
{
    const auto bytes = [](const std::string& text) { return Bytes(text.begin(), text.end()); };
    WzDecodedImage im;
    const Bytes good = bytes("P4\n# a comment 99999999999\n8 2\n\xA5\x5A");
    ASSERT_TRUE(wz::platform::decodeWithFreeImage(good.data(), good.size(), kCaps, false, im));
    EXPECT_EQ(im.width, 8u);
    EXPECT_EQ(im.height, 2u);
    const std::string nines(116, '9');
    const std::string cases[] = {
        "P4" + nines + " 8 ",                       // the width wrapped to -1
        "P4" + std::string(85, '9') + "8 2 " + std::string(20, '\xC4'),
        "P4 8 " + nines + " ",                     // the height
        "P5 2 2 " + nines + " abcd",               // the largest value
        "P4 2147483648 1 ",                        // one past an int
    };
    for (const std::string& c : cases)
    {
        const Bytes bad = bytes(c);
        WzDecodedImage out;
        EXPECT_FALSE(wz::platform::decodeWithFreeImage(bad.data(), bad.size(), kCaps, false, out)) << c.substr(0, 12);
        EXPECT_TRUE(out.pixels.empty());
    }
}
} // namespace freeimage_decode_test
