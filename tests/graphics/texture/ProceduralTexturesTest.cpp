// Gradient noise and the wood and marble generator: reproducible tables,
// closed-form values at the lattice and of the formulas, and hostile inputs
// that stay finite and bounded.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <vector>

#include "gi/texture/WzGiNoiseGeneratorImpl.h"
#include "gi/texture/WzGiProceduralGeneratorImpl.h"

namespace procedural_textures_test
{
using Noise = WzStaticRxObject<WzGiNoiseGeneratorImpl>;
using Generator = WzStaticRxObject<WzGiProceduralGeneratorImpl>;
// Checks gradient noise and the wood and marble generator against values that can be worked out by
// hand. Noise tests seed a generator first and then compare its sums with octaves added up in the
// test. Generator tests let it fill a caller-owned pixel buffer through a view and compare the
// pixels with its colour ramp. Infinities, NaN and huge numbers are fed to both, and the results
// must stay finite or come from the ramp.
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(NoiseGeneratorTest, OneSeedGivesOneSetOfValuesAndLeavesTheHostsRandAlone)
{
    std::srand(77);
    const int expectedNext = std::rand();
    // Seeding again with 77 restarts the same sequence. If the noise code drew from rand() or
    // reseeded it, the value read after the loop would no longer match.
    std::srand(77);
    Noise a, b;
    a.setSeed(32000);
    b.setSeed(32000);
    for (double x = -3.3; x < 3.3; x += 0.37)
    {
        const WzGePoint3d p(x, x * 0.7 + 0.1, 0.25 - x);
        EXPECT_EQ(a.noise3(p), b.noise3(p));
        EXPECT_EQ(a.noise1(x), b.noise1(x));
    }
    EXPECT_EQ(std::rand(), expectedNext);
    Noise c;
    c.setSeed(1);
    bool differs = false;
    // The samples start at 0.1 because noise is 0 at whole numbers whatever the seed, which would
    // hide a difference.
    for (double x = 0.1; x < 3; x += 0.3) differs = differs || c.noise1(x) != a.noise1(x);
    EXPECT_TRUE(differs);
}

TEST(NoiseGeneratorTest, LatticePointsAndFrequenciesBelowOne)
{
    Noise n;
    n.setSeed(5);
    for (int i = -4; i <= 4; ++i)
    {
        EXPECT_EQ(n.noise1(i), 0.0) << i;
        const double v[2] = {double(i), double(2 * i)};
        EXPECT_EQ(n.noise2(v), 0.0) << i;
        EXPECT_EQ(n.noise3(WzGePoint3d(i, -i, 3)), 0.0) << i;
    }
    const WzGePoint3d p(0.3, 0.6, 0.1);
    // The sums start at frequency 1, so a limit of 0.5 leaves no octave to add.
    EXPECT_EQ(n.turbulence(p, 0.5), 0.0);
    EXPECT_EQ(n.fractalSum(p, 0.5), 0.0);
    // One octave at frequency 1.
    EXPECT_DOUBLE_EQ(n.turbulence(p, 1.0), std::fabs(n.noise3(p)));
    EXPECT_DOUBLE_EQ(n.fractalSum(p, 1.0), n.noise3(p));
    const double v3[3] = {0.3, 0.6, 0.1};
    EXPECT_EQ(n.noise(v3, 0), 0.0);
    EXPECT_EQ(n.noise(v3, 1), n.noise1(0.3));
    EXPECT_EQ(n.noise(v3, 2), n.noise2(v3));
    // A dimension count of 7 is treated as 3, so nothing past the three values of v3 is needed.
    EXPECT_EQ(n.noise(v3, 7), n.noise3(p));
}

TEST(NoiseGeneratorTest, FractionalOctavesAddThatPartOfTheNextOne)
{
    Noise n;
    n.setSeed(9);
    const WzGePoint3d p(0.31, 0.47, 0.73);
    const double h = 0.8, lacunarity = 2.0;
    const auto scaled = [&](double s) { return WzGePoint3d(p.x * s, p.y * s, p.z * s); };
    // Octave i samples the point scaled by 2^i and weights it by 2^(-i x h). Octave 0 has weight 1
    // and octave 1 has 2^-0.8.
    const double two = n.noise3(p) + n.noise3(scaled(2)) * std::pow(2.0, -h);
    EXPECT_DOUBLE_EQ(n.fBm(p, h, lacunarity, 2.0), two);
    // The loop runs while i < octaves: 2.5 sums three whole octaves, then
    // half of the fourth.
    const double three = two + n.noise3(scaled(4)) * std::pow(4.0, -h);
    EXPECT_DOUBLE_EQ(n.fBm(p, h, lacunarity, 3.0), three);
    EXPECT_DOUBLE_EQ(n.fBm(p, h, lacunarity, 2.5), three + 0.5 * n.noise3(scaled(8)) * std::pow(8.0, -h));
    EXPECT_EQ(n.fBm(p, h, lacunarity, 0.0), 0.0);
}

TEST(NoiseGeneratorTest, HostileInputsStayFiniteAndBounded)
{
    Noise n;
    n.setSeed(3);
    const WzGePoint3d p(0.3, 0.2, 0.1);
    EXPECT_EQ(n.turbulence(p, kInf), 0.0);
    EXPECT_EQ(n.fractalSum(p, kNaN), 0.0);
    EXPECT_TRUE(std::isfinite(n.turbulence(p, 1e300)));
    EXPECT_TRUE(std::isfinite(n.fBm(p, 0.5, 2.0, 1000.0)));
    // A count of 1000 must give exactly the sum of 64 octaves, whereas an infinite count gives 0.
    EXPECT_EQ(n.fBm(p, 0.5, 2.0, 1000.0), n.fBm(p, 0.5, 2.0, 64.0));
    EXPECT_EQ(n.fBm(p, 0.5, 2.0, kInf), 0.0);
    // With lacunarity 0, a weight computed as a power with a negative exponent would divide by
    // zero.
    EXPECT_TRUE(std::isfinite(n.fBm(p, 0.5, 0.0, 3.0)));
    // Besides the non-finite values, 3e9 matters because it is finite but beyond the int32 range.
    for (const double c : {1e300, -1e300, kNaN, kInf, -kInf, 3e9})
    {
        EXPECT_TRUE(std::isfinite(n.noise1(c))) << c;
        EXPECT_TRUE(std::isfinite(n.noise3(WzGePoint3d(c, 0.5, c)))) << c;
        EXPECT_TRUE(std::isfinite(n.turbulence(WzGePoint3d(c, c, c), 8))) << c;
    }
}

TEST(ProceduralGeneratorTest, WoodWithoutNoiseHasOneColourPerRow)
{
    Generator g;
    std::vector<std::uint32_t> pixels(256 * 256);
    const BgraImageView view{pixels.data(), 256, 256};
    g.generateWood(0xFF102030u, 0xFFA0B0C0u, 0.0, 1.0, 4.0, view, 1.0);
    EXPECT_EQ(g.colorRamp().colors.length(), 256u);
    bool twoColours = false;
    for (std::uint32_t i = 0; i < 256; ++i)
    {
        // Pixels are stored row by row, so each one is compared with the first pixel of its row, i
        // * 256.
        for (std::uint32_t j = 1; j < 256; ++j) ASSERT_EQ(pixels[i * 256 + j], pixels[i * 256]) << i;
        twoColours = twoColours || pixels[i * 256] != pixels[0];
    }
    EXPECT_TRUE(twoColours);
    // The ramp starts and ends at colour 1: row 0 has it, blue in the low byte.
    EXPECT_EQ(pixels[0], 0xFF102030u);
}

TEST(ProceduralGeneratorTest, MarbleWithoutVeinsFollowsTheSineOfTheColumn)
{
    Generator g;
    std::vector<std::uint32_t> pixels(64 * 16);
    const BgraImageView view{pixels.data(), 64, 16};
    g.generateMarble(0xFF0000FFu, 0xFFFF0000u, 0.0, 1.0, view, 1.0);
    for (std::uint32_t j = 0; j < 64; ++j)
    {
        const double u = double(j) / 64;
        // With no veins the ramp position depends on the column alone: column 32 gives u = 0.5 and
        // (sin 0.5 + 1) / 2, about 0.74.
        const std::uint32_t want = g.rampColor((std::sin(u) + 1) * 0.5);
        // Pixels hold red and blue the other way round from rampColor(). Alpha and green stay, and
        // 0xFF0000FF becomes 0xFFFF0000.
        const std::uint32_t swapped = (want & 0xFF00FF00u) | ((want & 0xFF) << 16) | ((want >> 16) & 0xFF);
        for (std::uint32_t i = 0; i < 16; ++i) ASSERT_EQ(pixels[i * 64 + j], swapped) << j;
    }
    // Equal colours give a uniform texture.
    Generator same;
    same.generateMarble(0xFF123456u, 0xFF123456u, 3.0, 0.5, view, 2.0);
    for (std::uint32_t px : pixels) ASSERT_EQ(px, 0xFF123456u);
}

TEST(ProceduralGeneratorTest, RampIndicesWrapOrClamp)
{
    Generator g;
    WzGiProceduralGenerator::ColorRamp ramp;
    // Entry i holds i + 100, so a returned colour tells which index was used.
    for (std::uint32_t i = 0; i < 5; ++i) ramp.colors.append(i + 100);
    g.setColorRamp(ramp);
    const struct
    {
        double index;
        std::uint32_t wrapped, clamped;
    } cases[] = {{-1, 104, 104}, {-6, 104, 104}, {-5, 100, 100}, {5, 100, 104}, {12, 102, 104},
                 {kNaN, 100, 100}, {kInf, 100, 100}, {2.7, 102, 102}};
    for (const bool wrap : {true, false})
    {
        ramp.wrap = wrap;
        // The flag is changed in the test's own ramp, so the ramp is handed over again before each
        // round.
        g.setColorRamp(ramp);
        for (const auto& c : cases)
            EXPECT_EQ(g.rampEntry(c.index), wrap ? c.wrapped : c.clamped) << c.index << (wrap ? " wrap" : " clamp");
    }
    // Far indices land on some entry.
    for (const double far : {1e300, -1e300, 4e18})
    {
        const std::uint32_t c = g.rampEntry(far);
        EXPECT_TRUE(c >= 100 && c <= 104) << far;
    }
    ramp.wrap = true;
    g.setColorRamp(ramp);
    EXPECT_EQ(g.rampIndex(1.25), 1u);  // 0.25 of 4
    // The fraction of -0.25 is 0.75, and 0.75 x 4 = 3.
    EXPECT_EQ(g.rampIndex(-0.25), 3u);
    ramp.wrap = false;
    g.setColorRamp(ramp);
    EXPECT_EQ(g.rampIndex(1.25), 4u);
    // Here clamping takes a negative position to 0, unlike rampEntry(), which wraps negative
    // indices even when clamping.
    EXPECT_EQ(g.rampIndex(-0.25), 0u);
    EXPECT_EQ(g.rampIndex(kNaN), 0u);
}

TEST(ProceduralGeneratorTest, BlendModes)
{
    const std::uint32_t a = 0x00000000u, b = 0xFFFFFFFFu;
    // Half of 255 is 127.5, cut to 127 or 0x7F in each channel.
    EXPECT_EQ(WzGiProceduralGeneratorImpl::blend(a, b, 0.5, 0), 0x7F7F7F7Fu);
    // 2^(8 x 0.5) / 256 = 1/16 of the way.
    EXPECT_EQ(WzGiProceduralGeneratorImpl::blend(a, b, 0.5, 1), 0x0F0F0F0Fu);
    // Mode 2 mirrors mode 1: 15/16 of 255 is 239.06, cut to 0xEF.
    EXPECT_EQ(WzGiProceduralGeneratorImpl::blend(a, b, 0.5, 2), 0xEFEFEFEFu);
    EXPECT_EQ(WzGiProceduralGeneratorImpl::blend(a, b, 0.5, 3), 0x7F7F7F7Fu);
    // Outside [0, 1] only the fraction counts.
    EXPECT_EQ(WzGiProceduralGeneratorImpl::blend(a, b, 1.5, 0), 0x7F7F7F7Fu);
}

TEST(ProceduralGeneratorTest, ZeroWidthsAndHostileParametersStayFinite)
{
    // The fill value has alpha 0xDE, so a pixel that is never written fails the check for 0xFF
    // below.
    std::vector<std::uint32_t> pixels(32 * 8, 0xDEADBEEFu);
    const BgraImageView view{pixels.data(), 32, 8};
    for (const double bad : {0.0, kNaN, kInf, -1e300})
    {
        Generator wood;
        wood.generateWood(0xFF000000u, 0xFFFFFFFFu, bad, bad, bad, view, bad);
        Generator marble;
        marble.generateMarble(0xFF000000u, 0xFFFFFFFFu, bad, bad, view, bad);
    }
    // Every pixel came from the ramp (alpha 0xFF): none left as it was.
    for (std::uint32_t px : pixels) EXPECT_EQ(px >> 24, 0xFFu);
    // A view without pixels is left alone.
    Generator g;
    g.generateWood(1, 2, 1, 1, 1, BgraImageView{nullptr, 10, 10}, 1);
    // The empty ramp shows that the call returned before building any colours, although the view
    // claims 10 x 10 pixels.
    EXPECT_TRUE(g.colorRamp().colors.isEmpty());
}
}  // namespace procedural_textures_test
