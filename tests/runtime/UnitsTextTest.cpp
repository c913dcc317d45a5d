// Lengths and angles as drawing text: decimal and scientific lengths with
// their precision and zero suppression, decimal degrees, the text read back,
// and bounded integers.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "runtime/WzError.h"
#include "runtime/WzUnitsText.h"
#include "support/WzTestSupport.h"

namespace units_text_test
{
using wztest::narrow;
using wztest::thrownCode;

constexpr double kPi = 3.14159265358979323846;

TEST(UnitsText, LengthsInDecimalAndScientificUnits)
{
    // Units 1 are scientific and 2 decimal. The zeros value is a set of bits: 4 drops the leading
    // zero and 8 the trailing ones, so 12 does both and turns -0.500 into -.5.
    const struct
    {
        double value;
        int units, precision, zeros;
        const char* text;
    } cases[] = {
        {3.14159, 2, 4, 0, "3.1416"},
        {-2.5, 2, 2, 0, "-2.50"},
        {-0.001, 2, 2, 0, "0.00"},      // rounds to zero: no sign
        {0.5, 2, 3, 4, ".500"},         // leading zero dropped
        {-0.5, 2, 3, 12, "-.5"},        // and trailing zeros
        {12.0, 2, 4, 8, "12"},          // the point goes with the zeros
        {12.0, 2, -3, 0, "12"},         // negative precision counts as 0
        {1500.0, 1, 2, 0, "1.50E+03"},  // two-digit exponent when it fits
        {1500.0, 1, 0, 0, "2E+03"},
        {1e20, 2, 2, 0, "1.00E+20"},    // too large for decimal
        {1e-120, 1, 1, 0, "1.0E-120"},
        {123456789.123456789, 2, 12, 0, "123456789.1234568"},  // 16 significant digits
        {5.0, 9, 1, 0, "5.0"},          // unknown units: decimal
    };
    for (const auto& c : cases)
        EXPECT_EQ(narrow(formatLengthText(c.value, c.units, c.precision, c.zeros, 0)), c.text) << c.value;
    // Units 3 and 4 are known but have no form of their own yet, so they throw, while the unknown
    // 9 above falls back to decimal.
    EXPECT_EQ(thrownCode([] { formatLengthText(1.0, 4, 2, 0, 0); }), eNotImplementedYet);
    EXPECT_EQ(thrownCode([] { formatLengthText(1.0, 3, 2, 0, 0); }), eNotImplementedYet);
    // Past the range of engineering, architectural and fractional units the
    // text is scientific, whatever those units' own forms are.
    const struct
    {
        // The limit is 2^31 for units 5 and 12 * 2^31 = 25769803776 for units 3 and 4. A value
        // exactly on the limit, of either sign, is already written in scientific form.
        double value;
        int units;
        const char* text;
    } beyond[] = {
        {25769803776.0, 3, "2.58E+10"},  {-3e10, 3, "-3.00E+10"}, {25769803776.0, 4, "2.58E+10"},
        {1e300, 4, "1.00E+300"},         {2147483648.0, 5, "2.15E+09"}, {-2147483648.0, 5, "-2.15E+09"},
        {HUGE_VAL, 5, "Infinity"},
    };
    for (const auto& c : beyond)
        EXPECT_EQ(narrow(formatLengthText(c.value, c.units, 2, 0, 0)), c.text) << c.value << " " << c.units;
    // One below the limit still belongs to the units' own form and throws. Together with the cases
    // above this fixes the limit to the exact value.
    EXPECT_EQ(thrownCode([] { formatLengthText(2147483647.0, 5, 2, 0, 0); }), eNotImplementedYet);
    EXPECT_EQ(thrownCode([] { formatLengthText(25769803775.0, 3, 2, 0, 0); }), eNotImplementedYet);
    // Non-finite values give a text, never a crash.
    EXPECT_FALSE(formatLengthText(std::nan(""), 2, 4, 0, 0).isEmpty());
    EXPECT_FALSE(formatLengthText(HUGE_VAL, 2, 4, 0, 0).isEmpty());
}

TEST(UnitsText, PrecisionKeepsSixteenSignificantDigits)
{
    // Digits before and after the point may add up to 16 at most. 10.0 has two before it, which
    // leaves 14 decimals; 1e18 has 19, so the result stops at 0 instead of going negative. For
    // 1e-5 the leading zeros don't count, which allows 15 + 5 = 20.
    const struct
    {
        double value;
        int precision, expected;
    } cases[] = {{1.0, 20, 15}, {10.0, 20, 14}, {9.5, 20, 15}, {1e18, 3, 0}, {0.0, 40, 15}, {1e-5, 30, 20}};
    for (const auto& c : cases)
    {
        // limitPrecision lowers its argument in place, so it works on a copy of the constant case.
        int p = c.precision;
        limitPrecision(c.value, p);
        EXPECT_EQ(p, c.expected) << c.value;
    }
}

TEST(UnitsText, LengthTextReadBack)
{
    // Leading blanks, a plus sign, a missing leading zero and one closing inch mark are all
    // accepted.
    const struct
    {
        const char* text;
        double value;
    } good[] = {{"3.5", 3.5}, {"  -2.25\"", -2.25}, {"+.5", 0.5}, {"1e3", 1000.0}, {"7", 7.0}};
    for (const auto& c : good) EXPECT_DOUBLE_EQ(parseLengthText(WzString(c.text, kCodePageAscii)), c.value) << c.text;
    // The code tells two kinds of failure apart. Feet and fractions are recognized as valid
    // notation that can't be read yet; everything else is malformed, including 1e999, which
    // overflows a double.
    const struct
    {
        const char* text;
        WzResult code;
    } bad[] = {{"", eInvalidInput},          {"abc", eInvalidInput},        {"1.5x", eInvalidInput},
               {"2\"x", eInvalidInput},      {"--2", eInvalidInput},        {"1e999", eInvalidInput},
               {"5'3\"", eNotImplementedYet}, {"3 1/4", eNotImplementedYet}, {"1/2", eNotImplementedYet}};
    for (const auto& c : bad)
        EXPECT_EQ(thrownCode([&] { parseLengthText(WzString(c.text, kCodePageAscii)); }), c.code) << c.text;
}

TEST(UnitsText, AnglesInDecimalDegrees)
{
    // The angle goes in as radians and comes out within one turn from 0 up to 360, so minus a
    // quarter turn reads 270.00.
    EXPECT_EQ(narrow(formatAngleText(kPi / 2, 0, 0, 0, 0)), "90");
    EXPECT_EQ(narrow(formatAngleText(-kPi / 2, 0, 2, 0, 0)), "270.00");
    EXPECT_EQ(narrow(formatAngleText(5 * kPi, 0, 1, 0, 0)), "180.0");   // whole turns dropped
    // 0.3 radians are 17.1887 degrees, rounded to 17.189. Zero suppression finds nothing to drop
    // here.
    EXPECT_EQ(narrow(formatAngleText(0.3, 7, 3, 8, 0)), "17.189");      // unknown units: degrees
    EXPECT_EQ(narrow(formatAngleText(1e300, 0, 2, 0, 0)).empty(), false);
    // A negative angle too small to move off a whole turn is 0, never 360.
    EXPECT_EQ(narrow(formatAngleText(-1e-20, 0, 8, 0, 0)), "0.00000000");
    EXPECT_EQ(narrow(formatAngleText(-4.9e-324, 0, 4, 0, 0)), "0.0000");
    for (int units = 1; units <= 4; ++units)
        EXPECT_EQ(thrownCode([&] { formatAngleText(1.0, units, 2, 0, 0); }), eNotImplementedYet) << units;
}

TEST(UnitsText, AngleTextReadBack)
{
    // Signs combine, so two minus signs cancel out. A g marks gradians, 400 to the turn, which
    // makes 100g a right angle. Compass letters work in either case and count counterclockwise
    // from east.
    const struct
    {
        const char* text;
        double degrees;
    } good[] = {{"-90", -90.0}, {"- -90", 90.0}, {"100g", 90.0}, {"45d", 45.0},   {" 30 d ", 30.0},
                {"N", 90.0},    {"w", 180.0},    {"S", 270.0},   {"E", 0.0},      {"+12.5", 12.5}};
    for (const auto& c : good)
        EXPECT_NEAR(parseAngleText(WzString(c.text, kCodePageAscii)), c.degrees * kPi / 180.0, 1e-12) << c.text;
    // The r suffix means radians, so the number comes back without conversion.
    EXPECT_DOUBLE_EQ(parseAngleText(WzString(u"1.5r")), 1.5);
    // Only one unit suffix may follow the number: 90dr, 90d g and 90dd are malformed. Minutes and
    // bearings are recognized but not read yet, hence their different code.
    const struct
    {
        const char* text;
        WzResult code;
    } bad[] = {{"", eInvalidInput},        {"45x", eInvalidInput},           {"45 g x", eInvalidInput},
               {"abc", eInvalidInput},     {"1e400", eInvalidInput},         {"45d30'", eNotImplementedYet},
               {"N45dE", eNotImplementedYet}, {"90dr", eInvalidInput},        {"90d g", eInvalidInput},
               {"90dd", eInvalidInput}};
    for (const auto& c : bad)
        EXPECT_EQ(thrownCode([&] { parseAngleText(WzString(c.text, kCodePageAscii)); }), c.code) << c.text;
}

TEST(UnitsText, BoundedIntegers)
{
    // Both bounds are inclusive. Each minus flips the sign, so --7 is 7, and at least one digit
    // must follow the signs. Nothing may come after the digits, not even a blank. The long inputs
    // show that the value decides and not the number of digits: 35 nines must be refused without
    // wrapping round, while a long run of zeros before a 1 is fine.
    const struct
    {
        const char* text;
        std::int32_t lower, upper;
        bool ok;
        std::int32_t value;
    } cases[] = {
        {"0", 0, 255, true, 0},
        {"255", 0, 255, true, 255},
        {"256", 0, 255, false, 0},
        {"-1", 0, 255, false, 0},
        {"+-7", -10, 10, true, -7},
        {"--7", -10, 10, true, 7},
        {"007", 0, 10, true, 7},
        {"", 0, 10, false, 0},
        {"+", 0, 10, false, 0},
        {"1 ", 0, 10, false, 0},
        {"1-", 0, 10, false, 0},
        {"2147483647", INT_MIN, INT_MAX, true, INT_MAX},
        {"-2147483648", INT_MIN, INT_MAX, true, INT_MIN},
        {"2147483648", INT_MIN, INT_MAX, false, 0},
        {"99999999999999999999999999999999999", INT_MIN, INT_MAX, false, 0},
        {"-00000000000000000000000000000000000000001", INT_MIN, INT_MAX, true, -1},
    };
    for (const auto& c : cases)
    {
        const WzString text(c.text, kCodePageAscii);
        // The value column counts only for accepted text; refused text must throw.
        if (c.ok)
        {
            EXPECT_EQ(parseBoundedInteger(text, c.lower, c.upper), c.value) << c.text;
        }
        else
        {
            EXPECT_EQ(thrownCode([&] { parseBoundedInteger(text, c.lower, c.upper); }), eInvalidInput) << c.text;
        }
    }
}
} // namespace units_text_test
