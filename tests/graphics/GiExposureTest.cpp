// The photographic brightness and the exposure it stands for; the tone
// classes made through their descriptors and the static form.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "graphics/GiFixture.h"
#include "gi/WzGiToneOperatorParameters.h"
#include "support/WzTestSupport.h"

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

namespace gi_exposure_test
{
class ToneClassesTest : public GiRuntimeTest
{
};

TEST_F(ToneClassesTest, ClassesCreateCountedObjectsAndCopyOnlyTheirOwnKind)
{
    const WzSmartPtr<WzGiPhotographicExposureParameters> pPhoto =
        createInstance<WzGiPhotographicExposureParameters>();
    ASSERT_TRUE(pPhoto);
    EXPECT_EQ(pPhoto->referenceCount(), 1u);
    EXPECT_TRUE(pPhoto->isPhotographic());
    EXPECT_TRUE(pPhoto->setBrightness(200.0));
    EXPECT_DOUBLE_EQ(pPhoto->exposure(), -6.0);

    // A clone through the class is a counted copy of every value.
    const WzRxObjectPtr pClone = pPhoto->cloneObject();
    const auto* pCopy = dynamic_cast<const WzGiPhotographicExposureParameters*>(pClone.get());
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->referenceCount(), 1u);
    EXPECT_TRUE(*pCopy == *pPhoto);

    // The static form holds values in place and counts nothing.
    WzGiToneOperatorParametersStatic plain;
    plain.addReference();
    EXPECT_EQ(plain.referenceCount(), 1u);
    EXPECT_TRUE(plain.setToneScale(0.01));
    EXPECT_FALSE(plain.setToneScale(0.005));
    const WzSmartPtr<WzGiToneOperatorParameters> pTone = createInstance<WzGiToneOperatorParameters>();
    ASSERT_TRUE(pTone);
    pTone->copyContentsFrom(&plain);
    EXPECT_DOUBLE_EQ(pTone->toneScale(), 0.01);

    // Another kind (or none) is refused and nothing changes.
    for (const WzRxObject* pSource : {static_cast<const WzRxObject*>(pTone.get()), static_cast<const WzRxObject*>(nullptr)})
        EXPECT_EQ(wztest::thrownCode([&] { pPhoto->copyContentsFrom(pSource); }), eNotApplicable);
    EXPECT_EQ(wztest::thrownCode([&] { pTone->copyContentsFrom(pPhoto.get()); }), eNotApplicable);
    EXPECT_DOUBLE_EQ(pPhoto->exposure(), -6.0);
    EXPECT_DOUBLE_EQ(pTone->toneScale(), 0.01);
}
}  // namespace gi_exposure_test
