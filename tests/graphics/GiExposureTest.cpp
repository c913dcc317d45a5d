// The photographic brightness and the exposure it stands for.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "graphics/gi/WzGiToneOperatorParameters.h"

namespace gi_exposure_test
{
TEST(GiExposureTest, BrightnessSetsTheExposureOfTheTable)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        double brightness;
        bool accepted;
        double exposure;  // after the call
    } cases[] = {
        {200.0, true, -6.0},
        {0.0, true, 21.0},
        // The default brightness stands for about the default exposure.
        {65.0, true, 9.0 + (65.0 - 62.7889) / (68.4415 - 62.7889) * -0.5},
        // On the straight part: exposure = (200 - b) x 54 / 400 - 6.
        {150.0, true, (200.0 - 150.0) * 54.0 / 400.0 - 6.0},
        {201.0, false, 8.8},
        {-0.5, false, 8.8},
        {nan, false, 8.8},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.brightness);
        WzGiPhotographicExposureParameters p;
        EXPECT_EQ(p.setBrightness(c.brightness), c.accepted);
        EXPECT_NEAR(p.exposure(), c.exposure, 1e-4);
        EXPECT_EQ(p.brightness(), c.accepted ? c.brightness : 65.0);
    }
    // The table itself: clamped, and a NaN misses every interval.
    EXPECT_NEAR(wzBrightnessToExposure(500.0), -6.0, 1e-6);
    EXPECT_NEAR(wzBrightnessToExposure(-3.0), 21.0, 1e-6);
    EXPECT_EQ(wzBrightnessToExposure(nan), 8.8);
    // Falling brightness never lowers the exposure.
    double previous = -7.0;
    for (int b = 200; b >= 0; --b)
    {
        const double e = wzBrightnessToExposure(b);
        EXPECT_GE(e, previous - 1e-6) << b;
        previous = e;
    }
    // A plain tone object stores the brightness only.
    WzGiToneOperatorParameters plain;
    EXPECT_TRUE(plain.setBrightness(120.0));
    EXPECT_EQ(plain.brightness(), 120.0);
}
}  // namespace gi_exposure_test
