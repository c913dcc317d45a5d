// Lengths and angles as drawing text: decimal and scientific lengths with
// their precision and zero suppression, decimal degrees, the text read back,
// and bounded integers.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "runtime/errors/WzError.h"
#include "runtime/text/WzUnitsText.h"
#include "support/WzTestSupport.h"

namespace units_text_test
{
using wztest::narrow;
using wztest::thrownCode;

constexpr double kPi = 3.14159265358979323846;

// The unit numbers used throughout: 1 scientific, 2 decimal, 3 feet with decimal inches, 4 feet
// with fractional inches, 5 plain fractions. Values are in inches where feet are written.
TEST(UnitsText, LengthsInDecimalAndScientificUnits)
{
    // zeros is a set of bits: 4 drops the leading zero and 8 the trailing ones, so 12 does both
    // and turns -0.500 into -.5. The bits 1 and 2 matter only for feet and inches.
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
    // Past the range of engineering, architectural and fractional units the
    // text is scientific, whatever those units' own forms are.
    const struct
    {
        // For units 3 and 4 the limit is 2^31 feet, that is 2147483648 * 12 = 25769803776 inches;
        // for unit 5 it is 2^31 itself. The negative side has the same limits.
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
    // The bounds themselves still take the chosen units.
    EXPECT_EQ(narrow(formatLengthText(2147483647.0, 5, 2, 0, 0)), "2147483647");
    // The largest whole inch below the limit: 2147483647 feet are 25769803764 inches, and 11 are
    // left over.
    EXPECT_EQ(narrow(formatLengthText(25769803775.0, 3, 0, 0, 0)), "2147483647'-11\"");
    // Non-finite values give a text, never a crash.
    EXPECT_FALSE(formatLengthText(std::nan(""), 2, 4, 0, 0).isEmpty());
    EXPECT_FALSE(formatLengthText(HUGE_VAL, 2, 4, 0, 0).isEmpty());
}

// The cap is 15 less the decimal exponent of the value, and not below 0: 9.5 may have 15 decimals,
// 10.0 only 14, and 2e-16 may have 15 + 16 = 31. Zero counts as a one-digit number, and a negative
// value is measured without its sign.
TEST(UnitsText, PrecisionKeepsSixteenSignificantDigits)
{
    const struct
    {
        double value;
        int precision, expected;
    } cases[] = {{1.0, 20, 15},      {10.0, 20, 14},     {9.5, 20, 15},          {1e18, 3, 0},
                 {0.0, 40, 15},      {1e-5, 30, 20},     {3.0, INT_MAX, 15},     {2e-16, INT_MAX, 31},
                 {1e-15, INT_MAX, 30}, {0.0, INT_MAX, 15}, {-123.5, INT_MAX, 13}, {1e300, INT_MAX, 0}};
    for (const auto& c : cases)
    {
        // limitPrecision changes its argument in place, so each row works on a copy.
        int p = c.precision;
        limitPrecision(c.value, p);
        EXPECT_EQ(p, c.expected) << c.value;
    }
}

TEST(UnitsText, LengthTextReadBack)
{
    // Blanks before the number and one inch mark after it are accepted; neither changes the value.
    const struct
    {
        const char* text;
        double value;
    } good[] = {{"3.5", 3.5}, {"  -2.25\"", -2.25}, {"+.5", 0.5}, {"1e3", 1000.0}, {"7", 7.0}};
    for (const auto& c : good) EXPECT_DOUBLE_EQ(parseLengthText(WzString(c.text, kCodePageAscii)), c.value) << c.text;
    // The whole text must be used up, so a valid number with something after it is refused, as is
    // one too large for a double, such as 1e999.
    const struct
    {
        const char* text;
        WzResult code;
    } bad[] = {{"", eInvalidInput},          {"abc", eInvalidInput},        {"1.5x", eInvalidInput},
               {"2\"x", eInvalidInput},      {"--2", eInvalidInput},        {"1e999", eInvalidInput},
               {"5'3\"x", eInvalidInput}};
    for (const auto& c : bad)
        EXPECT_EQ(thrownCode([&] { parseLengthText(WzString(c.text, kCodePageAscii)); }), c.code) << c.text;
}

// Angles go in as radians and are brought into one turn before they are written, so -90 degrees
// becomes 270 and 900 becomes 180.
TEST(UnitsText, AnglesInDecimalDegrees)
{
    EXPECT_EQ(narrow(formatAngleText(kPi / 2, 0, 0, 0, 0)), "90");
    EXPECT_EQ(narrow(formatAngleText(-kPi / 2, 0, 2, 0, 0)), "270.00");
    EXPECT_EQ(narrow(formatAngleText(5 * kPi, 0, 1, 0, 0)), "180.0");   // whole turns dropped
    EXPECT_EQ(narrow(formatAngleText(0.3, 7, 3, 8, 0)), "17.189");      // unknown units: degrees
    EXPECT_EQ(narrow(formatAngleText(1e300, 0, 2, 0, 0)).empty(), false);
    // A negative angle too small to move off a whole turn is 0, never 360.
    EXPECT_EQ(narrow(formatAngleText(-1e-20, 0, 8, 0, 0)), "0.00000000");
    // The smallest double above zero, negated: adding a whole turn to it gives exactly the turn,
    // which must still be written as 0.
    EXPECT_EQ(narrow(formatAngleText(-4.9e-324, 0, 4, 0, 0)), "0.0000");
}

TEST(UnitsText, AngleTextReadBack)
{
    // Signs multiply, even with blanks between them, so "- -90" is 90. A lone compass letter is a
    // direction counted counterclockwise from east: N 90, W 180, S 270. 100g is 90 degrees because
    // a turn has 400 g. The result keeps its sign here; parseAngleTextNormalized is the one that
    // wraps it.
    const struct
    {
        const char* text;
        double degrees;
    } good[] = {{"-90", -90.0}, {"- -90", 90.0}, {"100g", 90.0}, {"45d", 45.0},   {" 30 d ", 30.0},
                {"N", 90.0},    {"w", 180.0},    {"S", 270.0},   {"E", 0.0},      {"+12.5", 12.5}};
    for (const auto& c : good)
        EXPECT_NEAR(parseAngleText(WzString(c.text, kCodePageAscii)), c.degrees * kPi / 180.0, 1e-12) << c.text;
    // With an r the number is already in radians, so no conversion may disturb it.
    EXPECT_DOUBLE_EQ(parseAngleText(WzString(u"1.5r")), 1.5);
    const struct
    {
        // At most one unit mark may follow a number: 90dr, 90dd and "90d g" each have a second
        // one.
        const char* text;
        WzResult code;
    } bad[] = {{"", eInvalidInput},        {"45x", eInvalidInput},           {"45 g x", eInvalidInput},
               {"abc", eInvalidInput},     {"1e400", eInvalidInput},         {"45d30'g", eInvalidInput},
               {"N45dX", eInvalidInput}, {"90dr", eInvalidInput},        {"90d g", eInvalidInput},
               {"90dd", eInvalidInput}};
    for (const auto& c : bad)
        EXPECT_EQ(thrownCode([&] { parseAngleText(WzString(c.text, kCodePageAscii)); }), c.code) << c.text;
}

TEST(UnitsText, BoundedIntegers)
{
    // Both bounds are themselves allowed. Signs may be repeated and multiply, but at least one
    // digit must follow and nothing may come after the digits. The value counts, not the number of
    // digits: the long row of zeros before a 1 passes, while the long row of nines fails. INT_MIN
    // must pass although its magnitude does not fit an int32. The value of a row with ok false is
    // not used.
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
TEST(UnitsText, FeetInchesAndFractions)
{
    // With units 4 and 5 the precision is a power of two: 4 means sixteenths, reduced where
    // possible, so 63.5 is 5 * 12 + 3 8/16 and shows 3 1/2. With unit 3 it counts decimals. Style
    // 1 leaves out the dash after the feet and puts one between whole number and fraction instead.
    // Rounding comes before the split into feet: 11.99 is 12 to the nearest sixteenth, hence
    // 1'-0".
    const struct
    {
        double value;
        int units, precision, zeros, style;
        const char* text;
    } cases[] = {
        {63.5, 4, 4, 0, 0, "5'-3 1/2\""},
        {60.0, 4, 4, 0, 0, "5'-0\""},
        {0.25, 4, 4, 0, 0, "0'-0 1/4\""},
        {63.5, 4, 4, 0, 1, "5'3-1/2\""},
        {-63.5, 4, 4, 0, 0, "-5'-3 1/2\""},
        {-0.001, 4, 4, 0, 0, "0'-0\""},     // rounds to zero: no sign
        {60.0, 4, 4, 2, 0, "5'"},           // zero inches left out
        {3.25, 4, 4, 1, 0, "3 1/4\""},      // zero feet left out
        {0.25, 4, 4, 1, 0, "1/4\""},
        {11.99, 4, 4, 0, 0, "1'-0\""},      // twelve inches carry into the feet
        {63.5, 3, 2, 0, 0, "5'-3.50\""},
        {63.5, 3, 2, 0, 1, "5'3.50\""},
        {60.0, 3, 2, 2, 0, "5'"},
        {3.5, 3, 2, 1, 0, "3.50\""},
        {-0.001, 3, 2, 0, 0, "0'-0.00\""},
        {3.75, 5, 4, 0, 0, "3 3/4"},
        {3.75, 5, 4, 0, 1, "3-3/4"},
        {-0.5, 5, 4, 0, 0, "-1/2"},
        {-0.001, 5, 4, 0, 0, "0"},
        {2.0, 5, 4, 0, 0, "2"},
        {2.3, 5, 0, 0, 0, "2"},
        {1234.5, 2, 1, 0, 0, "1234.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(narrow(formatLengthText(c.value, c.units, c.precision, c.zeros, c.style)), c.text)
            << c.value << " in units " << c.units;
    // A square foot holds 144 square inches.
    EXPECT_EQ(narrow(formatLengthOrAreaText(true, 150.0, 3, 0, 0, 0)), "1'-6\"");
    // For an area the inches run up to 144, not 12: 150.5 - 144 leaves 6 1/2.
    EXPECT_EQ(narrow(formatLengthOrAreaText(true, 150.5, 4, 1, 0, 0)), "1'-6 1/2\"");
}

TEST(UnitsText, DecimalAndThousandsSeparators)
{
    // The last two arguments are the decimal and the thousands separator. An empty decimal
    // separator gives a point, and an equal pair turns grouping off, since the two could not be
    // told apart in the text.
    const WzString comma(u","), point(u"."), space(u" ");
    EXPECT_EQ(narrow(formatDecimalText(1234567.891, 2, 0, comma, point)), "1.234.567,89");
    EXPECT_EQ(narrow(formatDecimalText(1234567.891, 2, 0, comma, comma)), "1234567,89");  // no grouping
    EXPECT_EQ(narrow(formatDecimalText(-1234567.0, 0, 0, WzString(), space)), "-1 234 567");
    EXPECT_EQ(narrow(formatDecimalText(999.25, 2, 0, WzString(), comma)), "999.25");
    EXPECT_EQ(narrow(formatLengthText(1234.5, 2, 1, 0, 0, comma, point)), "1.234,5");
    EXPECT_EQ(narrow(formatAngleText(kPi / 4, 0, 2, 0, 0, comma)), "45,00");
}

TEST(UnitsText, AnglesInEveryUnit)
{
    // Unit 1 writes degrees, minutes and seconds: precision 0 stops at degrees, 2 at minutes, 3 at
    // seconds, and 5 adds one decimal to the seconds. Unit 4 measures from north or south toward
    // east or west, so 30.5 degrees from east is N 59d30' E. A direction along an axis shrinks to
    // its letter at precision 2 but not at 0. The turn is removed before rounding, so 359.9999 may
    // show as 360d0'.
    const struct
    {
        double degrees;
        int units, precision, zeros, style;
        const char* text;
    } cases[] = {
        {45.5, 1, 0, 0, 0, "46d"},
        {45.5, 1, 2, 0, 0, "45d30'"},
        {45.50416666666, 1, 3, 0, 0, "45d30'15\""},
        {45.50416666666, 1, 5, 0, 0, "45d30'15.0\""},
        {359.9999, 1, 2, 0, 0, "360d0'"},
        {90.0, 2, 2, 0, 0, "100.00g"},
        {90.0, 3, 3, 0, 0, "1.571r"},
        {90.0, 3, 3, 8, 0, "1.571r"},
        {45.0, 4, 0, 0, 0, "N 45d E"},
        {45.0, 4, 0, 0, 1, "N45dE"},
        {135.0, 4, 0, 0, 0, "N 45d W"},
        {225.0, 4, 0, 0, 0, "S 45d W"},
        {315.0, 4, 0, 0, 0, "S 45d E"},
        {30.5, 4, 2, 0, 0, "N 59d30' E"},
        {90.0, 4, 0, 0, 0, "N 0d E"},
        {90.0, 4, 2, 0, 0, "N"},
        {270.0, 4, 0, 0, 0, "S 0d E"},
        {180.0, 4, 0, 0, 0, "S 90d W"},
        {180.0, 4, 2, 0, 0, "W"},
        {0.0, 4, 0, 0, 0, "N 90d E"},
        {0.0, 4, 2, 0, 0, "E"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(narrow(formatAngleText(c.degrees * kPi / 180.0, c.units, c.precision, c.zeros, c.style)), c.text)
            << c.degrees << " in units " << c.units;
}

TEST(UnitsText, FeetInchesAndAnglesReadBack)
{
    // The sign covers feet and inches together: "-5' 3" is -(60 + 3). A fraction straight after
    // the feet is part of an inch, so 5'3/4 is 60.75.
    const struct
    {
        const char* text;
        double value;
    } lengths[] = {{"5'3\"", 63.0},  {"5'-3 1/2\"", 63.5}, {"5'3-1/2", 63.5}, {"3 1/4", 3.25},
                   {"1/2", 0.5},     {"-1/2\"", -0.5},     {"5'", 60.0},      {"2.5'", 30.0},
                   {"2.5'0", 30.0},  {"5'3/4", 60.75},     {"-5' 3", -63.0},  {"3-1/4\"", 3.25}};
    for (const auto& c : lengths)
        EXPECT_DOUBLE_EQ(parseLengthText(WzString(c.text, kCodePageAscii)), c.value) << c.text;
    // After feet the inches must be below 12, and feet with decimals allow no inches but 0. A
    // fraction must be below one, with whole numbers and no blank before its slash. A dash or a
    // blank that announces a further part must be followed by it.
    const char* badLengths[] = {"2.5'3", "5'12", "1/0", "3/2", "3 3/2", "1.5/2", "5'-", "3 1/", "1 /2",
                                "5'3 3/2", "5'12 1/2", "5'1.5/2", "5'3\"\"", "3 1/2x", "-1/2\"x"};
    for (const char* text : badLengths)
        EXPECT_EQ(thrownCode([&] { parseLengthText(WzString(text, kCodePageAscii)); }), eInvalidInput) << text;

    // Degrees, minutes and seconds add up: 45 + 30/60 + 36/3600 is 45.51. A bearing starts at 90
    // for N or 270 for S and turns toward its last letter: S 45d30' W is 270 - 45.5. In N1E1E the
    // first E belongs to the number 1E1, so the result is 90 - 10 = 80.
    const struct
    {
        const char* text;
        int strict;
        double degrees;
    } angles[] = {{"45d30'", 0, 45.5},        {"45d30'36\"", 1, 45.51}, {"N45dE", 0, 45.0},
                  {"N 45d W", 0, 135.0},      {"S45dE", 0, 315.0},      {"S 45d30' W", 0, 224.5},
                  {"n 45 e", 0, 45.0},        {"45.5d30'", 0, 46.0},    {"30'", 0, 0.5},
                  {"36\"", 0, 0.01},          {"-45d30'", 0, -45.5},    {"N 0d E", 0, 90.0},
                  {"S 90d W", 0, 180.0},      {"N1E1E", 0, 80.0}};
    for (const auto& c : angles)
        EXPECT_NEAR(parseAngleText(WzString(c.text, kCodePageAscii), c.strict), c.degrees * kPi / 180.0, 1e-12)
            << c.text;
    // Strict mode allows decimals in the last part only; the same 45.5d30' reads as 46 without it.
    // In either mode the parts must come in falling order, each once and with its mark, and a
    // bearing needs both letters, a number and at most 90 degrees.
    const struct
    {
        const char* text;
        int strict;
    } badAngles[] = {{"N95dE", 0},  {"N45dX", 0},  {"45.5d30'", 1}, {"10d30.5'2\"", 1}, {"30'10d", 0},
                     {"10d10d", 0}, {"10d 5", 0},  {"10d5", 0},     {"Q45", 0},
                     {"NE", 0},     {"N45", 0}};
    for (const auto& c : badAngles)
        EXPECT_EQ(thrownCode([&] { parseAngleText(WzString(c.text, kCodePageAscii), c.strict); }), eInvalidInput)
            << c.text;
    EXPECT_NEAR(parseAngleTextNormalized(WzString(u"-90")), 1.5 * kPi, 1e-12);
    EXPECT_NEAR(parseAngleTextNormalized(WzString(u"720")), 0.0, 1e-12);
}

// Every unit and precision writes a text that reads back as the value, to
// within the precision's last step.
TEST(UnitsText, FormatThenParseRoundTrips)
{
    // The fixed seed gives the same numbers on each run, so a failure can be repeated.
    std::uint32_t seed = 12345u;
    const auto next = [&seed] {
        // Unsigned arithmetic wraps at 2^32 by definition. The upper 24 bits divided by 2^24 give
        // a value from 0 up to but not including 1.
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
    };
    for (int i = 0; i < 40; ++i)
    {
        const double value = (next() - 0.5) * 20000.0;
        for (int units = 1; units <= 5; ++units)
            for (int precision = 0; precision <= 8; ++precision)
            {
                for (int style = 0; style <= 1; ++style)
                {
                    const WzString text = formatLengthText(value, units, precision, 0, style);
                    // Rounding may move a value by half of the last place written: 0.005 at two
                    // decimals.
                    double step = 0.5 * std::pow(10.0, -precision);
                    // A scientific text rounds its mantissa, so the allowed error grows with the
                    // value. Using the value itself is enough because the mantissa is at least 1.
                    if (units == 1) step = std::fabs(value) * 0.5 * std::pow(10.0, -precision) + 1e-9;
                    // Here the last place is a binary fraction: at precision 3 it is 1/8, so the
                    // error is at most 1/16.
                    if (units == 4 || units == 5) step = 0.5 * std::ldexp(1.0, -precision);
                    EXPECT_NEAR(parseLengthText(text), value, step * 1.0001 + 1e-9)
                        << narrow(text) << " units " << units << " precision " << precision;
                }
            }
        const double radians = next() * 2.0 * kPi;
        for (int units = 0; units <= 4; ++units)
            for (int precision = 0; precision <= 8; ++precision)
            {
                // Style only varies for bearings, where odd and even rounds cover the forms with
                // and without blanks.
                const WzString text = formatAngleText(radians, units, precision, 0, units == 4 ? i % 2 : 0);
                double stepDegrees = 0.5 * std::pow(10.0, -precision);
                if (units == 1 || units == 4) stepDegrees = 0.5 / unitsPerDegree(precision);
                // The precision counted decimals of a grad, and a grad is 0.9 degrees.
                if (units == 2) stepDegrees *= 0.9;
                if (units == 3) stepDegrees *= 180.0 / kPi;
                double diff = std::fabs(parseAngleTextNormalized(text) - radians);
                // Near a whole turn the text can read back as 0 while radians is almost 2 pi, so
                // the shorter way round the circle is compared.
                diff = std::fmin(diff, 2.0 * kPi - diff);
                EXPECT_LE(diff, stepDegrees * kPi / 180.0 * 1.0001 + 1e-12)
                    << narrow(text) << " units " << units << " precision " << precision;
            }
    }
}

TEST(UnitsText, HostileValuesAndTexts)
{
    const double values[] = {std::nan(""), 1e308, -1e308, HUGE_VAL, -0.0, 1e-300, 4.9e-324};
    for (const double value : values)
    {
        for (int units = 1; units <= 5; ++units)
            for (const int precision : {0, 8, 1000})
            {
                // 15 sets all four zero-suppression bits at once; even then some text must be
                // left.
                EXPECT_FALSE(formatLengthText(value, units, precision, 15, 0).isEmpty()) << value << " " << units;
                EXPECT_FALSE(formatLengthOrAreaText(true, value, units, precision, 0, 1).isEmpty());
            }
        for (int units = 0; units <= 4; ++units)
            for (const int precision : {0, 8, 1000})
                EXPECT_FALSE(formatAngleText(value, units, precision, 15, 0).isEmpty()) << value << " " << units;
    }
    // Fractions keep to 2^30ths, whatever the precision asked.
    EXPECT_EQ(narrow(formatLengthText(0.5 + std::ldexp(1.0, -30), 5, 1000, 0, 0)), "536870913/1073741824");
    const std::string digits40 = "1234567890123456789012345678901234567890";
    EXPECT_DOUBLE_EQ(parseLengthText(WzString(digits40.c_str(), kCodePageAscii)), 1.2345678901234568e39);
    // The numerator is about a tenth of the denominator, so the value is near 1.1 although neither
    // number fits an integer type.
    const std::string fraction = "1 " + digits40 + "/" + digits40 + "1";
    EXPECT_NEAR(parseLengthText(WzString(fraction.c_str(), kCodePageAscii)), 1.1, 1e-9);
    // Feet of this size alone would fit a double; it is the inches, far above 11, that are
    // refused.
    const std::string feet = digits40 + "'" + digits40;
    EXPECT_EQ(thrownCode([&] { parseLengthText(WzString(feet.c_str(), kCodePageAscii)); }), eInvalidInput);
    // Minutes have no such upper bound, so no error code is expected here.
    EXPECT_EQ(thrownCode([&] { parseAngleText(WzString((digits40 + "d" + digits40 + "'").c_str(), kCodePageAscii)); }),
              0);
}

// A precision near the largest int (a drawing's or a field's own) writes
// what the most decimals that can show write: 16 significant digits, and a
// fraction in 2^30ths. Checked against the same value at a precision that
// is plainly enough, and by hand.
TEST(UnitsText, PrecisionNearTheLargestIntWritesSixteenDigits)
{
    // 31 decimals are plainly enough for these values: 2.5e-16 needs exactly 15 + 16, and
    // fractions stop at 2^30ths. The last value lies just inside the range of units 3 and 4, with
    // 2147483647 whole feet.
    for (const double value : {3.0, -0.7071067811865476, 2.5e-16, 1234.5678, 25769803774.9})
        for (int units = 1; units <= 5; ++units)
        {
            SCOPED_TRACE(std::to_string(value) + " units " + std::to_string(units));
            EXPECT_EQ(narrow(formatLengthText(value, units, INT_MAX, 0, 0)),
                      narrow(formatLengthText(value, units, 31, 0, 0)));
            EXPECT_EQ(narrow(formatLengthOrAreaText(true, value, units, INT_MAX - 1, 0, 1)),
                      narrow(formatLengthOrAreaText(true, value, units, 31, 0, 1)));
            // At the other end of the int range a negative precision counts as 0.
            EXPECT_EQ(narrow(formatLengthText(value, units, INT_MIN, 0, 0)),
                      narrow(formatLengthText(value, units, 0, 0, 0)));
        }
    for (const double radians : {1.0, -2.5, 1e-9, 6.283185307179586})
        for (int units = 0; units <= 4; ++units)
        {
            SCOPED_TRACE(std::to_string(radians) + " units " + std::to_string(units));
            EXPECT_EQ(narrow(formatAngleText(radians, units, INT_MAX, 0, 0)),
                      narrow(formatAngleText(radians, units, 31, 0, 0)));
        }
    EXPECT_EQ(narrow(formatLengthText(3.0, 2, INT_MAX, 0, 0)), "3.000000000000000");
    EXPECT_EQ(narrow(formatLengthText(3.0, 3, INT_MAX, 0, 0)), "0'-3.000000000000000\"");
    EXPECT_EQ(narrow(formatLengthText(3.0, 4, INT_MAX, 0, 0)), "0'-3\"");
    // Zeros before the first significant digit do not count, so 0.001 gets 18 decimals where 3.0
    // gets 15.
    EXPECT_EQ(narrow(formatLengthText(0.001, 2, INT_MAX, 0, 0)), "0.001000000000000000");
    // Three digits before the point leave 13 after it.
    EXPECT_EQ(narrow(formatAngleText(kPi, 2, INT_MAX, 0, 0)), "200.0000000000000g");
}

// Values just below a whole foot or whose feet overflow a double: the inches
// never reach a foot and a length read back is finite or refused.
TEST(UnitsText, InchesBelowAFootAndHugeFeet)
{
    struct Case
    {
        double value;
        bool area;
        int precision;
        const char* expected;
    };
    // 24 - 2^-48 and 12 - 2^-49 are the nearest doubles below 24 and 12. Splitting off the feet
    // first would leave inches that round to 12 and give 1'-12 instead of 2'-0, so the carry has
    // to reach the feet.
    const Case cases[] = {
        {24.0 - std::ldexp(1.0, -48), false, 15, "2'-0.000000000000000\""},
        {12.0 - std::ldexp(1.0, -49), false, 16, "1'-0.000000000000000\""},
        {288.0 - std::ldexp(1.0, -45), true, 20, "2'-0.000000000000000\""},
        {24.0, false, 15, "2'-0.000000000000000\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(narrow(formatLengthOrAreaText(c.area, c.value, 3, c.precision, 0, 0)), c.expected) << c.value;
    for (const double value : {HUGE_VAL, -HUGE_VAL})
    {
        // An infinite value has no decimals to show, so its precision drops to 0.
        int precision = 8;
        limitPrecision(value, precision);
        EXPECT_EQ(precision, 0);
    }
    // The number before the foot mark fits a double, but twelve times it does not: 9e307 * 12 is
    // 1.08e309, above the limit of about 1.8e308. The reader must refuse it and not return
    // infinity.
    for (const char* text : {"1e308'", "1.7e308'", "9e307'11", "9e307' 11 1/2\""})
        EXPECT_EQ(thrownCode([&] { parseLengthText(WzString(text, kCodePageAscii)); }), eInvalidInput) << text;
}

} // namespace units_text_test
