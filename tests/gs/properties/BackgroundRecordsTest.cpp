// Background traits records as the background properties compare them: reals
// within a fixed 1e-10 count as equal, colours, flags and kinds must match
// exactly, and each comparison answers the same with its operands swapped.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

#include "gi/WzGiRenderTraits.h"

// Named, so that the suite builds in one unit with the others.
namespace background_records
{
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One real set on the left and on the right record, and whether the records
// must still compare equal.
struct RealCase
{
    double left;
    double right;
    bool equal;
};

const std::vector<RealCase>& realCases()
{
    static const std::vector<RealCase> cases = {
        {1e-10, 0.0, true},       // exactly the bound counts as equal
        {0.0, 1e-10, true},
        {2e-10, 0.0, false},
        {0.0, -2e-10, false},
        {-1e-10, 0.0, true},
        {1234.5678, 1234.5678 + 5e-11, true}, // absolute bound, whatever the size
        {1234.5678, 1234.5678 + 3e-10, false},
        {1e12, 1e12 + 1e-3, false},            // not scaled with the values
        {kNan, 0.0, false},
        {0.0, kNan, false},
        {kNan, kNan, true},
        {kInf, kInf, true},
        {kInf, -kInf, false},
        {kInf, 1e300, false},
    };
    return cases;
}

// The comparison under test answers "equal" for both operand orders alike.
template <class R>
void expectEqualBothWays(const std::function<bool(const R&, const R&)>& equal, const R& a, const R& b, bool expected,
                         const std::string& what)
{
    EXPECT_EQ(equal(a, b), expected) << what;
    EXPECT_EQ(equal(b, a), expected) << what << " (swapped)";
}

TEST(BackgroundRecordsTest, RecordsStartAsTheirKind)
{
    EXPECT_EQ(WzGiSolidBackgroundTraitsData().m_drawableType, 5);
    EXPECT_EQ(WzGiGradientBackgroundTraitsData().m_drawableType, 6);
    EXPECT_EQ(WzGiGroundPlaneBackgroundTraitsData().m_drawableType, 8);
    EXPECT_EQ(WzGiSkyBackgroundTraitsData().m_drawableType, 11);
    EXPECT_EQ(WzGiIBLBackgroundTraitsData().m_drawableType, 12);

    const WzGiImageBackgroundTraitsData image;
    EXPECT_EQ(image.m_drawableType, 7);
    EXPECT_TRUE(image.m_imageFilename.isEmpty());
    EXPECT_FALSE(image.m_fitToScreen);
    EXPECT_FALSE(image.m_maintainAspectRatio);
    EXPECT_FALSE(image.m_useTiling);
    EXPECT_EQ(image.m_xOffset, 0.0);
    EXPECT_EQ(image.m_yOffset, 0.0);
    EXPECT_EQ(image.m_xScale, 0.0);
    EXPECT_EQ(image.m_yScale, 0.0);
}

TEST(BackgroundRecordsTest, GradientEquality)
{
    using R = WzGiGradientBackgroundTraitsData;
    const std::function<bool(const R&, const R&)> equal = [](const R& a, const R& b) { return a == b; };
    R base;
    base.m_colorTop = WzCmEntityColor(0xC2102030u);
    base.m_colorMiddle = WzCmEntityColor(0xC2405060u);
    base.m_colorBottom = WzCmEntityColor(0xC2708090u);
    base.m_horizon = 0.37;
    base.m_height = 0.21;
    base.m_rotation = 1.3;
    expectEqualBothWays(equal, base, base, true, "same record");

    // Each real on its own, the others left equal.
    for (double R::*field : {&R::m_horizon, &R::m_height, &R::m_rotation})
        for (const RealCase& c : realCases())
        {
            R a = base, b = base;
            a.*field = c.left;
            b.*field = c.right;
            expectEqualBothWays(equal, a, b, c.equal,
                                "real " + std::to_string(c.left) + " vs " + std::to_string(c.right));
        }

    // One bit of one colour, and the kind, differ.
    for (WzCmEntityColor R::*field : {&R::m_colorTop, &R::m_colorMiddle, &R::m_colorBottom})
    {
        R b = base;
        b.*field = WzCmEntityColor((base.*field).color() ^ 1u);
        expectEqualBothWays(equal, base, b, false, "colour");
    }
    R otherKind = base;
    otherKind.m_drawableType = 5;
    expectEqualBothWays(equal, base, otherKind, false, "kind");
}

TEST(BackgroundRecordsTest, GroundPlaneInequality)
{
    using R = WzGiGroundPlaneBackgroundTraitsData;
    const std::function<bool(const R&, const R&)> equal = [](const R& a, const R& b) { return !(a != b); };
    R base;
    const std::vector<WzCmEntityColor R::*> colours = {&R::m_colorSkyZenith,          &R::m_colorSkyHorizon,
                                                       &R::m_colorUndergroundHorizon, &R::m_colorUndergroundAzimuth,
                                                       &R::m_colorGroundPlaneNear,    &R::m_colorGroundPlaneFar};
    std::uint32_t value = 0xC2000101u;
    for (WzCmEntityColor R::*field : colours) base.*field = WzCmEntityColor(value += 0x030507u);
    expectEqualBothWays(equal, base, base, true, "same record");
    EXPECT_FALSE(base != R(base));

    for (std::size_t i = 0; i < colours.size(); ++i)
    {
        R b = base;
        b.*colours[i] = WzCmEntityColor((base.*colours[i]).color() ^ 0x80u);
        expectEqualBothWays(equal, base, b, false, "colour " + std::to_string(i));
    }
    R otherKind = base;
    otherKind.m_drawableType = 6;
    expectEqualBothWays(equal, base, otherKind, false, "kind");
}

TEST(BackgroundRecordsTest, SkyEquality)
{
    using R = WzGiSkyBackgroundTraitsData;
    using P = WzGiSkyParameters;
    const std::function<bool(const R&, const R&)> equal = [](const R& a, const R& b) { return a == b; };
    R base;
    P& p = base.m_skyParameters;
    p.m_setting70 = true;
    p.m_setting40 = 1.5;
    p.m_setting41 = -2.25;
    p.m_setting42 = 0.125;
    p.m_setting43 = 7.0;
    p.m_color62 = WzCmEntityColor(0xC2336699u);
    p.m_color63 = WzCmEntityColor(0xC2996633u);
    p.m_setting71 = true;
    p.m_setting44 = 0.3;
    p.m_setting45 = 0.6;
    p.m_setting46 = 0.9;
    p.m_setting47 = 1.2;
    p.m_setting72 = 513;
    p.m_sunDirection = WzGeVector3d(0.0, 0.0, 0.0);
    p.m_setting120 = 45.0;
    p.m_setting128 = 3.0;
    expectEqualBothWays(equal, base, base, true, "same record");

    // All ten reals follow the fixed-bound rule.
    const std::vector<double P::*> reals = {&P::m_setting40, &P::m_setting41, &P::m_setting42, &P::m_setting43,
                                            &P::m_setting44, &P::m_setting45, &P::m_setting46, &P::m_setting47,
                                            &P::m_setting120, &P::m_setting128};
    for (std::size_t i = 0; i < reals.size(); ++i)
        for (const RealCase& c : realCases())
        {
            R a = base, b = base;
            a.m_skyParameters.*reals[i] = c.left;
            b.m_skyParameters.*reals[i] = c.right;
            expectEqualBothWays(equal, a, b, c.equal, "real " + std::to_string(i));
        }

    // Flags, colours, the 16-bit value and the kind are exact.
    const std::vector<std::function<void(R&)>> exactChanges = {
        [](R& r) { r.m_skyParameters.m_setting70 = false; },
        [](R& r) { r.m_skyParameters.m_setting71 = false; },
        [](R& r) { r.m_skyParameters.m_color62 = WzCmEntityColor(0xC2336698u); },
        [](R& r) { r.m_skyParameters.m_color63 = WzCmEntityColor(0xC3996633u); },
        [](R& r) { r.m_skyParameters.m_setting72 = 512; },
        [](R& r) { r.m_drawableType = 8; },
    };
    for (std::size_t i = 0; i < exactChanges.size(); ++i)
    {
        R b = base;
        exactChanges[i](b);
        expectEqualBothWays(equal, base, b, false, "exact field " + std::to_string(i));
    }

    // The sun direction is compared component by component within the
    // geometry tolerance, the bound included.
    struct VectorCase
    {
        WzGeVector3d offset;
        bool equal;
    };
    const std::vector<VectorCase> vectorCases = {
        {{1e-10, 0.0, 0.0}, true},   {{0.0, -1e-10, 0.0}, true}, {{0.0, 0.0, 1e-10}, true},
        {{1e-10, -1e-10, 1e-10}, true}, {{2e-10, 0.0, 0.0}, false}, {{0.0, 0.0, -3e-10}, false},
    };
    for (const VectorCase& c : vectorCases)
    {
        R b = base;
        b.m_skyParameters.m_sunDirection = c.offset;
        expectEqualBothWays(equal, base, b, c.equal, "sun direction");
    }
}

} // namespace background_records
