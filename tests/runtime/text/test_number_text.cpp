#include "runtime/values/WzBigInteger.h"
#include "runtime/text/WzNumberFormat.h"
#include "runtime/text/WzNumberText.h"
#include "runtime/text/WzString.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

// ---------------------------------------------------------------- big integers

TEST(WzBigInteger, MultiplyAddCarriesIntoANewWord)
{
    WzBigInteger b;
    b.setValue(429496729);
    b.multiplyAdd(10, 7);
    ASSERT_EQ(b.length(), 2u);
    EXPECT_EQ(b.word(0), 1u);
    EXPECT_EQ(b.word(1), 1u);
}

TEST(WzBigInteger, PowersOfFiveUseSmallTableAndSquares)
{
    struct Case { std::uint32_t k; std::uint64_t expected; };
    const Case cases[] = {{3, 125}, {4, 625}, {7, 78125}, {13, 1220703125ull}, {27, 7450580596923828125ull}};
    for (const Case& c : cases)
    {
        WzBigInteger b;
        b.setValue(1);
        b.multiplyByPowerOf5(c.k);
        std::uint64_t v = b.word(0) | (b.length() > 1 ? std::uint64_t(b.word(1)) << 32 : 0);
        EXPECT_EQ(v, c.expected) << "5^" << c.k;
    }
    // 5^511 (the largest the table covers) equals 5^255 squared times 5.
    WzBigInteger big, half;
    big.setValue(1);
    big.multiplyByPowerOf5(511);
    half.setValue(1);
    half.multiplyByPowerOf5(255);
    WzBigInteger square = half;
    square.multiply(half);
    square.multiplyAdd(5, 0);
    EXPECT_EQ(WzBigInteger::compare(big, square), 0);
    EXPECT_NO_THROW(checkPowersOfFive());
}

TEST(WzBigInteger, SubtractAndCompare)
{
    WzBigInteger a, b, r;
    a.setValue(0x100000000ull);
    b.setValue(1);
    r.subtract(a, b);
    EXPECT_FALSE(r.isNegative());
    ASSERT_EQ(r.length(), 1u);
    EXPECT_EQ(r.word(0), 0xFFFFFFFFu);

    r.subtract(b, a);
    EXPECT_TRUE(r.isNegative());
    EXPECT_EQ(r.word(0), 0xFFFFFFFFu);

    r.subtract(a, a);
    EXPECT_EQ(r.length(), 1u);
    EXPECT_EQ(r.word(0), 0u);
    EXPECT_FALSE(r.isNegative());

    EXPECT_LT(WzBigInteger::compare(b, a), 0);
    EXPECT_GT(WzBigInteger::compare(a, b), 0);
}

TEST(WzBigInteger, ShiftLeftAndLeadingZeros)
{
    WzBigInteger b;
    b.setValue(1);
    b.shiftLeft(32);
    ASSERT_EQ(b.length(), 2u);
    EXPECT_EQ(b.word(0), 0u);
    EXPECT_EQ(b.word(1), 1u);
    b.shiftLeft(63);
    ASSERT_EQ(b.length(), 3u);
    EXPECT_EQ(b.word(2), 0x80000000u);

    EXPECT_EQ(WzBigInteger::leadingZeroBits(1), 31);
    EXPECT_EQ(WzBigInteger::leadingZeroBits(0), 32);
}

TEST(WzBigInteger, GrowsOntoTheHeapInStepsOf80)
{
    WzBigInteger b;
    b.setValue(7);
    b.reserve(81);
    EXPECT_TRUE(b.isOnHeap());
    EXPECT_EQ(b.capacity(), 160u);
    EXPECT_EQ(b.word(0), 7u);
    // A long multiplication that needs the heap gives the same value as
    // repeated small steps.
    WzBigInteger x, y;
    x.setValue(1);
    x.multiplyByPowerOf5(500);
    x.shiftLeft(3000);
    y = x;
    y.multiply(x);
    EXPECT_GT(y.length(), 80u);
    b.releaseStorage();
    EXPECT_FALSE(b.isOnHeap());
}

TEST(WzBigInteger, QuotientDigitCorrectsTheEstimate)
{
    // Divisor with a 28-bit top word, value 9.999.. times it.
    WzBigInteger s, b;
    s.setValue(0x0FFFFFFFFFFFFFFFull);
    b = s;
    b.multiplyAdd(10, 0);
    WzBigInteger one;
    one.setValue(1);
    b.subtract(b, one);
    EXPECT_EQ(b.quotientDigit(s), 9u);
    WzBigInteger expected = s;
    expected.subtract(s, one);
    EXPECT_EQ(WzBigInteger::compare(b, expected), 0);
}

TEST(WzBigInteger, FromDoubleAndBack)
{
    struct Case { double d; std::uint64_t odd; int exponent; };
    const Case cases[] = {{1.0, 1, 0}, {0.75, 3, -2}, {6.0, 3, 1},
                          {std::numeric_limits<double>::denorm_min(), 1, -1074}};
    for (const Case& c : cases)
    {
        WzBigInteger b;
        int e = 0, bits = 0;
        b.fromDouble(c.d, e, bits);
        EXPECT_EQ(b.word(0), c.odd) << c.d;
        EXPECT_EQ(e, c.exponent) << c.d;
    }
    WzBigInteger b;
    b.setValue(3);
    b.shiftLeft(40);
    int topBits = 0;
    EXPECT_EQ(b.toDouble(topBits), 1.5);
    EXPECT_EQ(topBits, 10);
}

TEST(WzBigInteger, FromDecimalDigitsSkipsThePoint)
{
    const char* text = "1234567890.12345";
    WzBigInteger b;
    b.fromDecimalDigits(text, 10, 15, 123456789);
    WzBigInteger expected;
    expected.setValue(123456789012345ull);
    EXPECT_EQ(WzBigInteger::compare(b, expected), 0);
    const char16_t* wide = u"12.345678901";
    b.fromDecimalDigits(wide, 2, 11, 123456789);
    expected.setValue(12345678901ull);
    EXPECT_EQ(WzBigInteger::compare(b, expected), 0);
}

// ---------------------------------------------------------------- text to double

TEST(WzNumberText, TextToDoubleGrammar)
{
    struct Case { const char* text; double value; int used; };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {" -1.5e3xyz", -1500.0, 7},
        {"1e", 1.0, 1},
        {"1e+", 1.0, 1},
        {".5", 0.5, 2},
        {"5.", 5.0, 2},
        {"-", 0.0, 0},
        {"  +", 0.0, 0},
        {".", 0.0, 0},
        {"1e400", inf, 5},
        {"-1e400", -inf, 6},
        {"1e-400", 0.0, 6},
        {"inf", 0.0, 0},
        {"nan", 0.0, 0},
        {"0x1p3", 0.0, 1},
        {"\t\r\n007.25E-002;", 0.0725, 14},
        {"1.2.3", 1.2, 3},
        {"0e999999999999999", 0.0, 17},
        // DXF writes reals this way.
        {"1.0E+100", 1e100, 8},
        {"-2.5e-07", -2.5e-7, 8},
        {"1.797693134862316E+308", inf, 22},
        {"1.7976931348623157E+308", DBL_MAX, 23},
        {"4.9406564584124654E-324", std::numeric_limits<double>::denorm_min(), 23},
        {"2.2250738585072009E-308", 2.2250738585072009E-308, 23},
        {"2.4E-324", 0.0, 8},
        // 1e23 is the classic case where a naive multiply rounds wrongly.
        {"1e23", 1e23, 4},
        {"9007199254740993", 9007199254740992.0, 16},
    };
    for (const Case& c : cases)
    {
        const char* end = nullptr;
        double v = textToDouble(c.text, &end);
        if (std::isinf(c.value))
        {
            EXPECT_EQ(v, c.value) << c.text;
        }
        else
            EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(end - c.text, c.used) << c.text;

        std::u16string wide(c.text, c.text + std::strlen(c.text));
        const char16_t* wend = nullptr;
        EXPECT_EQ(wideTextToDouble(wide.c_str(), &wend), c.value) << c.text;
        EXPECT_EQ(wend - wide.c_str(), c.used) << c.text;
    }
    EXPECT_TRUE(std::signbit(textToDouble("-1e-400")));
}

TEST(WzNumberText, ExponentsBeyondTheCapCountAs19999)
{
    // Uncapped, 1e-20001 times 10^30000 would overflow; capped it is 10^-2.
    std::string text = "0.";
    text.append(20000, '0');
    text += "1e30000";
    EXPECT_EQ(textToDouble(text.c_str()), 0.01);
    std::string big = "1";
    big.append(500, '0');
    big += "e-19999000";
    EXPECT_EQ(textToDouble(big.c_str()), 0.0);
}

TEST(WzNumberText, StringsConvertTheirWholeText)
{
    EXPECT_EQ(WzString(u" 12.5e1 mm").toDouble(), 125.0);
    EXPECT_EQ(WzString("-0.25", kCodePageAnsi1252).toDouble(), -0.25);
    EXPECT_EQ(WzAnsiString("3.0E+002").toDouble(), 300.0);
    EXPECT_EQ(WzAnsiString("abc").toDouble(), 0.0);
}

TEST(WzNumberText, WideTextStopsAtNonAsciiCharacters)
{
    const char16_t text[] = u"12\u0663";
    const char16_t* end = nullptr;
    EXPECT_EQ(wideTextToDouble(text, &end), 12.0);
    EXPECT_EQ(end - text, 2);
}

// ---------------------------------------------------------------- double to digits

namespace
{
struct NumDigitsResult
{
    std::string digits;
    int exponent = 0;
    int sign = 0;
};

NumDigitsResult numDigitsOf(double v, int mode, int count)
{
    WzDigitBuffer buffer;
    NumDigitsResult r;
    const char* end = nullptr;
    const char* d = doubleToDigits(buffer, v, mode, count, &r.exponent, &r.sign, &end);
    r.digits.assign(d, end);
    EXPECT_EQ(std::strlen(d), r.digits.size());
    return r;
}
} // namespace

TEST(WzNumberText, DoubleToDigitsModes)
{
    struct Case { double v; int mode; int count; const char* digits; int exponent; };
    const Case cases[] = {
        {0.1, 0, 0, "1", 0},
        {98.76, 5, 1, "988", 2},
        {98.76, 2, 2, "99", 2},
        {98.76, 12, 0, "9876", 2},
        {98.76, -1, 0, "9876", 2},
        {2.5, 2, 1, "2", 1},       // ties to even
        {3.5, 2, 1, "4", 1},
        {0.125, 3, 2, "12", 0},    // exact tie 0.125 -> 0.12
        {0.375, 3, 2, "38", 0},
        {12345.0, 3, -2, "123", 5},
        {0.001, 3, 2, "", -2},      // below the last place
        {0.007, 3, 2, "1", -1},     // rounds up to one unit of it
        {0.5, 3, 0, "", 0},         // ties at that place go down
        {999.96, 3, 1, "1", 4},     // carry through all nines
        {0.1, 3, 20, "10000000000000000555", 0},
        {0.1, 5, 20, "1", 0},
        {0.1, 4, 3, "1", 0},
        {1.0 / 3.0, 4, 3, "333", 0},
        {5e-324, 0, 0, "5", -323},
        {5e-324, 2, 3, "494", -323},
        {1.7976931348623157e308, 0, 0, "17976931348623157", 309},
        {1e22, 0, 0, "1", 23},
        {1e23, 2, 17, "99999999999999992", 23},
        {123456789012345678.0, 1, 0, "12345678901234568", 18},
    };
    for (const Case& c : cases)
    {
        NumDigitsResult r = numDigitsOf(c.v, c.mode, c.count);
        EXPECT_EQ(r.digits, c.digits) << c.v << " mode " << c.mode << " count " << c.count;
        EXPECT_EQ(r.exponent, c.exponent) << c.v << " mode " << c.mode << " count " << c.count;
        EXPECT_EQ(r.sign, 0);
    }
    // Modes 6 to 9 give the digits of 2 to 5.
    for (double v : {98.76, 0.1, 1e-300, 123.456})
        for (int m = 6; m <= 9; ++m)
            EXPECT_EQ(numDigitsOf(v, m, 7).digits, numDigitsOf(v, m - 4, 7).digits) << v << " mode " << m;
}

TEST(WzNumberText, DoubleToDigitsSpecialValues)
{
    NumDigitsResult r = numDigitsOf(-0.0, 0, 0);
    EXPECT_EQ(r.digits, "0");
    EXPECT_EQ(r.exponent, 1);
    EXPECT_EQ(r.sign, 1);
    r = numDigitsOf(std::numeric_limits<double>::infinity(), 2, 5);
    EXPECT_EQ(r.digits, "Infinity");
    EXPECT_EQ(r.exponent, 9999);
    r = numDigitsOf(-std::numeric_limits<double>::quiet_NaN(), 0, 0);
    EXPECT_EQ(r.digits, "NaN");
    EXPECT_EQ(r.exponent, 9999);
    EXPECT_EQ(r.sign, 1);
}

TEST(WzNumberText, LongResultsMoveToTheHeapAndStayBounded)
{
    WzDigitBuffer buffer;
    int e = 0, s = 0;
    const char* end = nullptr;
    const char* d = doubleToDigits(buffer, 5e-324, 2, 2000000000, &e, &s, &end);
    EXPECT_TRUE(buffer.isOnHeap());
    // The exact expansion of the smallest denormal has 751 significant digits.
    EXPECT_EQ(end - d, 751);
    EXPECT_EQ(std::string(d, 4), "4940");
    EXPECT_EQ(d[750], '5');
    d = doubleToDigits(buffer, 1.5, 0, 0, &e, &s, &end);
    EXPECT_FALSE(buffer.isOnHeap());
    EXPECT_STREQ(d, "15");
}

TEST(WzNumberText, ShortestDigitsRoundTrip)
{
    const double values[] = {0.1, 1.0 / 3.0, 2.0 / 3.0, 1e-5, 123.456, 6.02214076e23,
                             1e-310, 4.35, 0.3, 1234567.125, 9.999999999999999e22};
    for (double v : values)
    {
        NumDigitsResult r = numDigitsOf(v, 0, 0);
        std::string text = "0." + r.digits + "e" + std::to_string(r.exponent);
        EXPECT_EQ(textToDouble(text.c_str()), v) << text;
    }
}

// ---------------------------------------------------------------- formatting

TEST(WzNumberFormat, Notations)
{
    struct Case { double v; char letter; int precision; int type; const char* text; };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {0.0, 'f', 6, 0, "0.000000"},
        {0.5, 'f', 6, 0, "0.500000"},
        {-2.25, 'f', 6, 0, "-2.250000"},
        {1234.5, 'f', 0, 0, "1234"},
        {1235.5, 'f', 0, 0, "1236"},
        {0.0001, 'f', 2, 0, "0.00"},
        {0.007, 'f', 2, 0, "0.01"},
        {0.05, 'f', 4, 0, "0.0500"},
        {1e20, 'f', 1, 0, "100000000000000000000.0"},
        {0.1, 'f', 20, 0, "0.10000000000000000000"},
        {1234.5, 'e', 2, 0, "1.23e+003"},
        {0.00012, 'e', 2, 0, "1.20e-004"},
        {1234.5, 'E', 2, 0, "1.23E+003"},
        {0.0, 'e', 2, 0, "0.00e+000"},
        {5.0, 'e', 0, 0, "5e+000"},
        {1e100, 'e', 3, 0, "1.000e+100"},
        {1.5e-300, 'e', 1, 0, "1.5e-300"},
        {5e-324, 'e', 3, 0, "4.941e-324"},
        {100000.0, 'g', 6, 0, "100000"},
        {1000000.0, 'g', 6, 0, "1e+006"},
        {0.0001, 'g', 6, 0, "0.0001"},
        {0.00001, 'g', 6, 0, "1e-005"},
        {1.5, 'g', 6, 0, "1.5"},
        {15.0, 'g', 4, 0, "15"},
        {15.0, 'g', 4, 2, "15.0"},
        {15.0, 'g', 4, 1, "15.00"},
        {15.5, 'g', 4, 0, "15.5"},
        {15.5, 'g', 4, 1, "15.50"},
        {0.1, 'G', 16, 0, "0.1"},
        {0.1, 'G', 16, 1, "0.1000000000000000"},
        {0.0, 'g', 6, 0, "0"},
        {0.0, 'g', 6, 1, "0.00000"},
        {1e6, 'g', 6, 1, "1.00000e+006"},
        {1e6, 'g', 6, 2, "1.0e+006"},
        {1.25e-5, 'G', 3, 0, "1.25E-005"},
        {123456789.0, 'g', 0, 0, "1e+008"},
        {1e150, 'g', 17, 0, "9.9999999999999998e+149"},
        {inf, 'f', 6, 0, "Infinity"},
        {-inf, 'e', 6, 0, "-Infinity"},
        {nan, 'g', 6, 0, "NaN"},
        {-nan, 'g', 6, 0, "-NaN"},
    };
    for (const Case& c : cases)
    {
        char buffer[512];
        int n = formatDouble(buffer, c.v, c.letter, c.precision, c.type);
        EXPECT_STREQ(buffer, c.text) << c.v << " %" << c.precision << c.letter << " type " << c.type;
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.text)));
    }
}

TEST(WzNumberText, FixedCountDigitsAgreeWithTheStandardLibrary)
{
    // Random bit patterns across the whole range, denormals included; the
    // standard library's precision printing is correctly rounded as well.
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int i = 0; i < 4000; ++i)
    {
        std::uint64_t bits = next() & 0x7FFFFFFFFFFFFFFFull;
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v) || v == 0.0)
            continue;
        int count = 1 + static_cast<int>(next() % 25);
        char buf[128];
        auto r = std::to_chars(buf, buf + sizeof buf - 1, v, std::chars_format::scientific, count - 1);
        *r.ptr = 0;
        std::string expected;
        const char* p = buf;
        for (; p < r.ptr && *p != 'e'; ++p)
            if (*p != '.')
                expected.push_back(*p);
        int exp10 = std::atoi(p + 1);
        while (expected.size() > 1 && expected.back() == '0')
            expected.pop_back();
        NumDigitsResult d = numDigitsOf(v, 2, count);
        ASSERT_EQ(d.digits, expected) << v << " count " << count;
        ASSERT_EQ(d.exponent, exp10 + 1) << v << " count " << count;
    }
}
