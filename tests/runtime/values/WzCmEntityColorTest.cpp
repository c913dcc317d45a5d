#include "runtime/values/WzCmEntityColor.h"
#include "runtime/errors/WzError.h"

#include <gtest/gtest.h>

#include <cstdint>
#include "support/WzTestSupport.h"

namespace colour_test {
using wztest::thrownCode;

int squaredDistance(std::uint32_t a, std::uint32_t b)
{
    const int dr = int((a >> 16) & 0xFF) - int((b >> 16) & 0xFF);
    const int dg = int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF);
    const int db = int(a & 0xFF) - int(b & 0xFF);
    return dr * dr + dg * dg + db * db;
}

TEST(WzCmEntityColor, SetColorIndexPacksByMethod)
{
    struct Case { std::uint16_t index; std::uint32_t packed; std::uint16_t readBack; };
    const Case cases[] = {
        {7, 0xC3000007u, 7}, {1, 0xC3000001u, 1}, {255, 0xC30000FFu, 255},
        {0, 0xC1000000u, 0}, {256, 0xC0000000u, 256}, {257, 0xC8000000u, 257},
    };
    for (const Case& c : cases)
    {
        WzCmEntityColor color;
        color.setColorIndex(c.index);
        EXPECT_EQ(color.color(), c.packed) << c.index;
        EXPECT_EQ(color.colorIndex(), c.readBack) << c.index;
    }
}

TEST(WzCmEntityColor, RefusedIndexAndMethodLeaveValueUnchanged)
{
    WzCmEntityColor color(0xC3000005u);
    EXPECT_EQ(thrownCode([&] { color.setColorIndex(258); }), 5);
    EXPECT_EQ(color.color(), 0xC3000005u);
    for (std::uint32_t method : {0x00u, 0xBFu, 0xC6u, 0xC9u, 0xFFu})
    {
        EXPECT_EQ(thrownCode([&] { color.setColorMethod(static_cast<std::uint8_t>(method)); }), 5);
        EXPECT_EQ(thrownCode([&] { color.setPackedColor(method << 24); }), 5);
        EXPECT_EQ(color.color(), 0xC3000005u);
    }
    // A frozen-layer number above 257 is refused by the index rule.
    EXPECT_EQ(thrownCode([&] { color.setPackedColor(0xC7000102u); }), 5);
    EXPECT_EQ(color.color(), 0xC3000005u);
}

TEST(WzCmEntityColor, SetColorMethodKeepsOrClearsPayload)
{
    struct Case { std::uint8_t method; std::uint32_t packed; std::uint16_t index; };
    const Case cases[] = {
        {0xC0, 0xC0000000u, 256}, {0xC1, 0xC1000000u, 0},
        {0xC3, 0xC300ABCDu, 0xABCD}, {0xC4, 0xC400ABCDu, 7}, {0xC5, 0xC3000007u, 7},
        {0xC7, 0xC700ABCDu, 0xABCD}, {0xC8, 0xC8000000u, 257},
    };
    for (const Case& c : cases)
    {
        WzCmEntityColor color(0xC212ABCDu);
        color.setColorMethod(c.method);
        EXPECT_EQ(color.color(), c.packed) << int(c.method);
        EXPECT_EQ(color.colorIndex(), c.index) << int(c.method);
    }
    WzCmEntityColor color(0xC312ABCDu);
    color.setColorMethod(0xC2);
    EXPECT_EQ(color.color(), 0xC2000000u);
    EXPECT_EQ(WzCmEntityColor(0xC9000001u).colorIndex(), 0);
    EXPECT_EQ(WzCmEntityColor(0xC6000001u).colorIndex(), 0);
}

TEST(WzCmEntityColor, SetColorNormalisesPayloadByMethod)
{
    struct Case { std::uint32_t in; std::uint32_t out; };
    const Case cases[] = {
        {0xC7000005u, 0xC3000005u}, {0xC7000000u, 0xC1000000u}, {0xC7000100u, 0xC0000000u},
        {0xC3000101u, 0xC8000000u}, {0xC2123456u, 0xC2123456u}, {0xC4001234u, 0xC4001234u},
        {0xC5000000u, 0xC3000007u}, {0xC0FFFFFFu, 0xC0000000u}, {0xC8123456u, 0xC8000000u},
        {0xC3FF0009u, 0xC3000009u},
    };
    for (const Case& c : cases)
    {
        WzCmEntityColor color;
        color.setColor(WzCmEntityColor(c.in));
        EXPECT_EQ(color.color(), c.out) << std::hex << c.in;
    }
}

TEST(WzCmEntityColor, TrueColourReadsAsNearestIndex)
{
    struct Case { std::uint32_t rgb; std::uint16_t index; };
    const Case cases[] = {
        {0xCC0000, 12}, {0xFF0000, 1}, {0xFFFFFF, 7}, {0x848484, 252}, {0x333333, 250},
        {0xCD0101, 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WzCmEntityColor(0xC2000000u | c.rgb).colorIndex(), c.index) << std::hex << c.rgb;

    // Black has no entry among 1-255: the answer is an entry at the smallest distance.
    const std::uint16_t idx = WzCmEntityColor(0xC2000000u).colorIndex();
    ASSERT_GE(idx, 1);
    ASSERT_LE(idx, 255);
    const std::uint32_t found = WzCmEntityColor::indexToRgb(static_cast<std::uint8_t>(idx));
    for (int i = 1; i < 256; ++i)
        EXPECT_LE(squaredDistance(found, 0),
                  squaredDistance(WzCmEntityColor::indexToRgb(static_cast<std::uint8_t>(i)), 0));
}

TEST(WzCmEntityColor, IndexTableRoundTripsThroughNearest)
{
    for (int i = 1; i < 256; ++i)
    {
        const std::uint32_t rgb = WzCmEntityColor::indexToRgb(static_cast<std::uint8_t>(i));
        const std::uint16_t back = WzCmEntityColor::nearestColorIndex(
            static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
            static_cast<std::uint8_t>(rgb));
        EXPECT_EQ(WzCmEntityColor::indexToRgb(static_cast<std::uint8_t>(back)), rgb) << i;
        EXPECT_LE(back, i) << "the lowest of equal entries wins";
    }
    EXPECT_EQ(WzCmEntityColor::indexToRgb(0), 0x000000u);
    EXPECT_EQ(WzCmEntityColor::indexToRgb(140), 0x00BFFFu);
    EXPECT_EQ(WzCmEntityColor::indexToRgb(249), 0x4C262Fu);
    EXPECT_EQ(WzCmEntityColor::indexToRgb(252), 0x848484u);
}

TEST(WzCmEntityColor, OutputPaletteByBackground)
{
    const std::uint32_t* light = WzCmEntityColor::outputPalette(0xFFFFFF);
    const std::uint32_t* dark = WzCmEntityColor::outputPalette(0x000000);
    ASSERT_NE(light, dark);
    struct Case { std::uint32_t background; bool light; };
    const Case cases[] = {
        {0xFFFFFF, true}, {0x808080, true}, {0x000080, true}, {0x800000, true},
        {0x7F7F7F, false}, {0x000000, false}, {0x7F007F, false}, {0xFF000000u, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WzCmEntityColor::outputPalette(c.background), c.light ? light : dark)
            << std::hex << c.background;

    // Red lies in the lowest byte of an output entry.
    EXPECT_EQ(dark[1], 0x0000FFu);
    EXPECT_EQ(dark[5], 0xFF0000u);
    EXPECT_EQ(dark[12], 0x0000CCu);
    EXPECT_EQ(light[0], 0xFFFFFFu);
    EXPECT_EQ(light[7], 0x000000u);
    EXPECT_EQ(light[12], 0x0000A5u);
    EXPECT_EQ(light[255], 0xB3B3B3u);
    EXPECT_EQ(dark[255], 0xFFFFFFu);
}

} // namespace colour_test
