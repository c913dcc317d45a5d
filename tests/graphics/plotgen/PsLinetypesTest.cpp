// The plot-style linetype table in its three forms (definitions, pixel runs,
// masks), the fill patterns of the plot-style fill codes, and releasing and
// rebuilding the parts.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "gi/plotgen/WzPsLinetypes.h"
#include "runtime/errors/WzError.h"
#include "support/WzTestSupport.h"

namespace ps_linetypes_test
{
using wztest::thrownCode;

// instance() hands out one shared table, so parts built in one test would still be there in the
// next. Releasing them in TearDown makes the next test build what it asks for.
class PsLinetypesTest : public ::testing::Test
{
protected:
    void TearDown() override { WzPsLinetypes::instance(0).release(WzPsLinetypes::kAllParts); }
};

TEST_F(PsLinetypesTest, DefinitionsFollowThePatternTable)
{
    const WzArray<WzGiLinetype>& defs = WzPsLinetypes::instance(WzPsLinetypes::kDashDefinitions).dashDefinitions();
    ASSERT_EQ(defs.length(), 31u);
    // The flag is separate from having dashes: entry 0 has a valid length and no dashes, while
    // entry 2 has dashes and no valid length. In the dashes, 0 is a dot and a negative length is a
    // gap.
    EXPECT_EQ(defs[0].m_flags & WzGiLinetype::kPatternLengthValid, WzGiLinetype::kPatternLengthValid);
    EXPECT_TRUE(defs[0].m_dashes.isEmpty());
    EXPECT_EQ(defs[2].m_flags & WzGiLinetype::kPatternLengthValid, 0u);
    ASSERT_EQ(defs[2].m_dashes.length(), 2u);
    EXPECT_EQ(defs[2].m_dashes[0].m_length, 0.0);
    EXPECT_EQ(defs[2].m_dashes[1].m_length, -9.0);
    ASSERT_EQ(defs[30].m_dashes.length(), 10u);
    EXPECT_EQ(defs[30].m_dashes[9].m_length, -5.5);
    EXPECT_EQ(WzPsLinetypes::patternTableEnd() - WzPsLinetypes::patternTable(), 31);
}

TEST_F(PsLinetypesTest, PixelRunsAndMasksTable)
{
    WzPsLinetypes& table = WzPsLinetypes::instance(WzPsLinetypes::kPixelRuns | WzPsLinetypes::kPixelMasks);
    // Runs alternate drawn and blank pixels and are whole numbers, so a half-pixel length is
    // stored as two passes whose sum is exact: 0+39+0+40 = 79 = 2 x 39.5, and 23+6+0+6+23+7+0+6 =
    // 71 = 2 x 35.5.
    const struct
    {
        int linetype;
        std::vector<int> runs;
    } runs[] = {
        {1, {15, 10}},
        {3, {13, 6, 0, 6}},
        {22, {0, 39, 0, 40}},                    // length 39.5: two passes
        {25, {23, 6, 0, 6, 23, 7, 0, 6}},        // length 35.5
    };
    for (const auto& c : runs)
    {
        const WzPsLinetypes::PixelRuns& r = table.pixelRuns()[c.linetype];
        ASSERT_EQ(r.count, static_cast<int>(c.runs.size())) << c.linetype;
        for (std::size_t i = 0; i < c.runs.size(); ++i) EXPECT_EQ(r.runs[i], c.runs[i]) << c.linetype << " " << i;
    }
    EXPECT_EQ(table.pixelRuns()[0].count, 0);
    // A mask holds 16 pixels as bits. 0x03FF sets ten of them, about 62% drawn, close to the 15 of
    // 25 pixels in the runs of linetype 1. Linetype 0 has no runs, and its mask has all bits set
    // with factor 0.
    const struct
    {
        int linetype;
        int factor;
        unsigned mask;
    } masks[] = {{0, 0, 0xFFFF}, {1, 2, 0x03FF}, {2, 1, 0x0101}, {16, 3, 0x0001}, {30, 5, 0xD7DF}};
    for (const auto& c : masks)
    {
        EXPECT_EQ(table.pixelMasks()[c.linetype].factor, c.factor) << c.linetype;
        EXPECT_EQ(table.pixelMasks()[c.linetype].mask, c.mask) << c.linetype;
    }
    // Every record stays within its 20 runs.
    for (int n = 0; n < WzPsLinetypes::kLinetypeCount; ++n) EXPECT_LE(table.pixelRuns()[n].count, 20) << n;
}

TEST_F(PsLinetypesTest, FillPatternsByCode)
{
    WzPsFillPattern pattern;
    WzPsLinetypes::fillPattern(66, pattern, 1.0);
    ASSERT_EQ(pattern.length(), 2u);
    EXPECT_EQ(pattern[0].angle, 0.0);
    EXPECT_EQ(pattern[0].offset.y, 10.0);
    EXPECT_TRUE(pattern[0].dashes.isEmpty());
    EXPECT_NEAR(pattern[1].angle, std::numbers::pi / 2, 1e-15);
    EXPECT_EQ(pattern[1].offset.x, 10.0);
    // The pattern still holds the two lines of code 66, so this also shows that a call replaces
    // the old contents instead of appending to them.
    WzPsLinetypes::fillPattern(64, pattern, 1.0);
    EXPECT_TRUE(pattern.isEmpty());

    WzPsFillPattern patterns[8];
    // Element i belongs to code 65 + i, so patterns[1] is the two-line code 66 from above. The
    // scale multiplies base points and dashes: 4 becomes 1.92 and -9 becomes -4.32.
    WzPsLinetypes::fillPatterns(patterns, 0.48, 65, 8);
    const unsigned lines[8] = {4, 2, 2, 1, 1, 1, 4, 1};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(patterns[i].length(), lines[i]) << 65 + i;
    EXPECT_NEAR(patterns[0][1].basePoint.y, 4 * 0.48, 1e-15);
    EXPECT_NEAR(patterns[6][0].dashes[1], -9 * 0.48, 1e-15);
    EXPECT_EQ(thrownCode([] { WzPsLinetypes::fillPatterns(nullptr, 1.0, 65, 1); }), eNullPtr);
    // The whole range is checked, not just its start: 63 to 64 begins one code too low, and 72 to
    // 73 ends one too high.
    EXPECT_EQ(thrownCode([&] { WzPsLinetypes::fillPatterns(patterns, 1.0, 63, 2); }), eInvalidIndex);
    EXPECT_EQ(thrownCode([&] { WzPsLinetypes::fillPatterns(patterns, 1.0, 72, 2); }), eInvalidIndex);
}

TEST_F(PsLinetypesTest, PartsAreBuiltOnRequestAndReleased)
{
    WzPsLinetypes& table = WzPsLinetypes::instance(0);
    table.release(WzPsLinetypes::kAllParts);
    // An empty part set asks about the table itself: it is not ready after a full release, and
    // ensure(0) makes it ready without building the definitions.
    EXPECT_FALSE(table.isReady(0));
    EXPECT_EQ(thrownCode([&] { table.dashDefinitions(); }), eNotInitializedYet);
    EXPECT_EQ(thrownCode([&] { table.pixelRuns(); }), eNotInitializedYet);
    table.ensure(0);
    EXPECT_TRUE(table.isReady(0));
    EXPECT_FALSE(table.isReady(WzPsLinetypes::kDashDefinitions));
    // The result can be ignored because this builds the part in the same object that the local
    // reference names.
    WzPsLinetypes::instance(WzPsLinetypes::kDashDefinitions);
    EXPECT_TRUE(table.isReady(WzPsLinetypes::kDashDefinitions));
    table.release(WzPsLinetypes::kDashDefinitions);
    EXPECT_EQ(thrownCode([&] { table.dashDefinitions(); }), eNotInitializedYet);
    table.release(WzPsLinetypes::kAllParts);
    EXPECT_EQ(WzPsLinetypes::instance(WzPsLinetypes::kDashDefinitions).dashDefinitions().length(), 31u);
}
} // namespace ps_linetypes_test
