// The helpers of the header and dimension variables: a colour as a colour-
// index item under either set's 16-bit code, and the measurement defaults of
// the alternate units.

#include <gtest/gtest.h>

#include "database/dimensions/WzDbDimVarHelpers.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/values/WzCmEntityColor.h"
#include "runtime/values/WzResBuf.h"
#include "tests/support/WzTestSupport.h"

namespace dim_var_helpers_test
{
using wztest::thrownCode;

class DimVarHelpersTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { WzResBuf::rxInit(); }
    static void TearDownTestSuite() { WzResBuf::rxUninit(); }
};

WzCmColor colorOf(std::uint8_t method, std::uint16_t index = 0)
{
    WzCmColor c = WzCmColor::constructFromMethod(method);
    if (method == WzCmEntityColor::kByACI) c.setColorIndex(index);
    return c;
}

TEST_F(DimVarHelpersTest, ColorIndexItemsTakeTheSetsSixteenBitCode)
{
    WzCmColor trueRed;
    trueRed.setRGB(255, 0, 0);
    WzCmColor nearGreen;
    nearGreen.setRGB(1, 254, 2);
    struct Case
    {
        const char* name;
        WzCmColor color;
        std::int16_t index;
    } cases[] = {
        {"by layer", colorOf(WzCmEntityColor::kByLayer), 256},
        {"by block", colorOf(WzCmEntityColor::kByBlock), 0},
        {"none", colorOf(WzCmEntityColor::kNone), 257},
        {"index", colorOf(WzCmEntityColor::kByACI, 141), 141},
        {"foreground", colorOf(WzCmEntityColor::kForeground), 7},
        {"true red", trueRed, 1},
        {"nearly green", nearGreen, 3},
    };
    for (const Case& c : cases)
        for (const WzDbGroupCodeSet* pSet : {&kWzDbPlainDxfCodes, &kWzDbXDataCodes})
        {
            SCOPED_TRACE(testing::Message() << c.name << " " << pSet->int16);
            // Whatever the item held before: a code and a text here.
            const WzResBufPtr p = WzResBuf::newStringBuffer(1, WzString(u"old"));
            const WzResBufPtr pNext = WzResBuf::newInt16Buffer(1070, 70);
            p->setNextBuffer(pNext.get());
            putColorIndex(c.color, p.get(), *pSet);
            EXPECT_EQ(p->typeCode(), pSet->int16);
            EXPECT_EQ(p->int16Value(), c.index);
            EXPECT_EQ(p->next().get(), pNext.get());
        }

    // A set whose 16-bit code is a text code: the code changes, the value fails.
    WzDbGroupCodeSet wrong = kWzDbPlainDxfCodes;
    wrong.int16 = 1;
    const WzResBufPtr p = WzResBuf::newBuffer(5000);
    EXPECT_EQ(thrownCode([&] { putColorIndex(colorOf(WzCmEntityColor::kByLayer), p.get(), wrong); }),
              eInvalidResBuf);
    EXPECT_EQ(p->typeCode(), 1);
}

TEST_F(DimVarHelpersTest, AlternateUnitDefaultsFollowTheMeasurement)
{
    struct Case
    {
        std::int32_t measurement;
        double altf;
        std::int16_t altd;
    } cases[] = {{0, 25.4, 2}, {1, 0.03937007874016, 3}, {2, 0.03937007874016, 3}, {-1, 0.03937007874016, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.measurement);
        EXPECT_EQ(defaultDimaltf(c.measurement), c.altf);
        EXPECT_EQ(defaultDimaltd(c.measurement), c.altd);
    }
    // The metric scale is the decimal as written, not 1 / 25.4.
    EXPECT_NE(defaultDimaltf(1), 1.0 / 25.4);
}
} // namespace dim_var_helpers_test
