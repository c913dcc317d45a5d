// The ACI colour table checked against the hue-block rule worked by hand,
// and the process-wide pen-width table.

#include <gtest/gtest.h>

#include <thread>

#include "graphics/rasterdevice/CIMGRenderSettings.h"

namespace
{
// Checks colour values by packing the expected channels with red in the lowest byte, the order
// colorTableEntry answers in. The settings keep their background as ARGB instead, with red above
// blue and full alpha, so the second test also covers the conversion between the two orders. The
// pen widths belong to no settings object, so the last test must put back what it changes.
constexpr std::uint32_t rgbRef(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return r | g << 8 | b << 16;
}

struct EntryCase
{
    int index;
    std::uint32_t r, g, b;
};

TEST(ColorTableTest, EntriesMatchTheTableOfTheRules)
{
    // Index 188 is 10 + 17 * 10 + 2 * 4: block 17, level 4, even entry. The hue (64, 0, 255)
    // scaled to a peak of 38 rounds to (10, 0, 38). The odd entry 189 first goes halfway to white,
    // (159.5, 127.5, 255), and scales to (24, 19, 38).
    const EntryCase cases[] = {
        {0, 0, 0, 0},       {1, 255, 0, 0},      {7, 255, 255, 255},  {8, 152, 152, 152}, {9, 192, 192, 192},
        {10, 255, 0, 0},    {11, 255, 128, 128}, {12, 166, 0, 0},     {13, 166, 83, 83},  {14, 128, 0, 0},
        {15, 128, 64, 64},  {16, 76, 0, 0},      {17, 76, 38, 38},    {18, 38, 0, 0},     {19, 38, 19, 19},
        // block 1 (255, 64, 0)
        {20, 255, 64, 0},   {21, 255, 159, 128}, {27, 76, 48, 38},
        // block 3 (255, 191, 0), second entry of level 1
        {43, 166, 145, 83},
        // block 17 (64, 0, 255), level 4
        {188, 10, 0, 38},   {189, 24, 19, 38},
        // last hue block (255, 0, 64)
        {240, 255, 0, 64},  {249, 38, 19, 24},
        {250, 84, 84, 84},  {251, 118, 118, 118}, {254, 221, 221, 221}, {255, 255, 255, 255},
    };
    for (const EntryCase& c : cases)
        EXPECT_EQ(CIMGRenderSettings::colorTableEntry(c.index), rgbRef(c.r, c.g, c.b)) << c.index;
}

TEST(ColorTableTest, NewSettingsHaveWhiteBackgroundIndexSeven)
{
    CIMGRenderSettings s;
    EXPECT_EQ(s.backgroundIndex, 7);
    EXPECT_EQ(s.backgroundArgb, 0xFFFFFFFFu);
    EXPECT_EQ(s.width, 800);
    EXPECT_EQ(s.height, 600);
    EXPECT_EQ(s.imageFormat, 2);
    EXPECT_EQ(s.useLineweights, 1);
    EXPECT_EQ(s.quality, 100);
    EXPECT_DOUBLE_EQ(s.heightMm, 68.0);
    EXPECT_DOUBLE_EQ(s.widthMm, 50.0);
    s.setBackgroundIndex(5);
    EXPECT_EQ(s.backgroundArgb, 0xFF0000FFu);
    EXPECT_EQ(CIMGRenderSettings::argbOf(rgbRef(1, 2, 3)), 0xFF010203u);
}

TEST(ColorTableTest, PenWidthsAreSharedByTheProcessAndBoundedByTheTable)
{
    const std::int32_t saved = CIMGRenderSettings::penWidth(200);
    // The write comes from another thread, so a table kept per thread would still show the old
    // width here. The join makes the write complete before it is read.
    std::thread other([] { CIMGRenderSettings::setPenWidth(200, 9); });
    other.join();
    EXPECT_EQ(CIMGRenderSettings::penWidth(200), 9);
    EXPECT_FALSE(CIMGRenderSettings::setPenWidth(256, 3));
    EXPECT_FALSE(CIMGRenderSettings::setPenWidth(-1, 3));
    EXPECT_EQ(CIMGRenderSettings::penWidth(256), 0);
    EXPECT_EQ(CIMGRenderSettings::penWidth(-1), 0);
    // The checks above do not end the test when they fail, so the shared entry is restored even
    // then.
    CIMGRenderSettings::setPenWidth(200, saved);
}
}  // namespace
