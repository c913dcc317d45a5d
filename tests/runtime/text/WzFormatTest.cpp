/*
 * Checks printf-style formatting into wide and 8-bit strings against exact expected texts. Two
 * helpers format into a fresh string and hand back a standard string, so each test compares whole
 * results, padding included. Malformed conversions are expected to come back as text, while
 * oversized widths must throw. The floating-point test changes the process-wide numeric locale and
 * puts it back before it compares.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"

namespace wzformattest {

template <class... A>
std::u16string fmt(const char16_t* f, A... a)
{
    WzString s;
    s.format(f, a...);
    // Copying by length keeps a zero unit inside the result visible to the comparison instead of
    // ending the text there.
    return std::u16string(s.chars(), static_cast<std::size_t>(s.getLength()));
}

template <class... A>
std::string fmt8(const char* f, A... a)
{
    WzAnsiString s;
    s.format(f, a...);
    return std::string(s.chars(), static_cast<std::size_t>(s.getLength()));
}

// Plain %s takes text of the format's own width and %S the other one; the prefixes h, l and w fix
// the width whatever the format is.
TEST(WzFormat, StringConversionsHaveTheirWindowsWidths)
{
    EXPECT_EQ(fmt(u"%s %ls %lS %ws", u"a", u"b", u"c", u"d"), u"a b c d");
    EXPECT_EQ(fmt(u"%hs %S %hS", "a", "b", "c"), u"a b c");
    // This holds only while the system code page maps byte E9 to U+00E9, so a test that changes
    // that setting must restore it.
    EXPECT_EQ(fmt(u"%hs", "\xE9"), u"\u00E9");  // 8-bit text in the system code page
    EXPECT_EQ(fmt8("%s %hs %S %ls", "a", "b", u"c", u"d"), "a b c d");
    // Precision cuts before width pads: %5.1s turns "abc" into "a", then puts four spaces before
    // it.
    EXPECT_EQ(fmt(u"[%5s][%-5s][%.2s][%5.1s]", u"ab", u"ab", u"abc", u"abc"), u"[   ab][ab   ][ab][    a]");
    EXPECT_EQ(fmt(u"[%s][%hs]", static_cast<const char16_t*>(nullptr), static_cast<const char*>(nullptr)),
              u"[(null)][(null)]");
    EXPECT_EQ(fmt(u"%c%c%hc", u'x', 0x4E2D, 'y'), u"x\u4E2Dy");
    EXPECT_EQ(fmt8("%c%C", 'x', u'y'), "xy");
}

TEST(WzFormat, Integers)
{
    // Short sizes keep only the low bits: 70000 - 65536 gives 4464 for %hd, and 300 - 256 gives 44
    // for %hhd. A negative * width means left alignment, so -3 with 9 gives "9" and two spaces.
    struct Case
    {
        std::u16string got;
        const char16_t* expected;
    } cases[] = {
        {fmt(u"%d %i %u", -5, 7, 4294967295u), u"-5 7 4294967295"},
        {fmt(u"%I64d %lld %I64u", INT64_MIN, 123456789012345LL, UINT64_MAX),
         u"-9223372036854775808 123456789012345 18446744073709551615"},
        {fmt(u"%x %X %#x %#X %o %#o", 255, 255, 255, 255, 8, 8), u"ff FF 0xff 0XFF 10 010"},
        {fmt(u"[%5d][%-5d][%05d][%+d][% d][%.3d][%.0d]", 42, 42, -42, 42, 42, 7, 0),
         u"[   42][42   ][-0042][+42][ 42][007][]"},
        {fmt(u"[%*d][%-*d][%.*d]", 4, 1, 4, 2, 3, 3), u"[   1][2   ][003]"},
        {fmt(u"[%*d]", -3, 9), u"[9  ]"},
        {fmt(u"%hd %hu %hhd", 70000, 70000, 300), u"4464 4464 44"},
        // l is 32-bit, as on Windows.
        {fmt(u"%ld %lu", -1, 4294967295u), u"-1 4294967295"},
        {fmt(u"%zu %Iu", static_cast<std::size_t>(1) << 40, static_cast<std::size_t>(5)), u"1099511627776 5"},
        {fmt(u"%%d %d%%", 3), u"%d 3%"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(WzFormat, FloatingPointIgnoresTheProcessLocale)
{
    // A locale with a decimal comma must not change the output.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // A copy is needed because the next setlocale call may overwrite the string that the returned
    // pointer refers to.
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    struct Case
    {
        std::u16string got;
        const char16_t* expected;
    } cases[] = {
        {fmt(u"%f %lf %.2f %.0f %#.0f", 1.5, 2.25, 3.14159, 2.5, 3.0), u"1.500000 2.250000 3.14 2 3."},
        {fmt(u"%e %.2E %e", 12345.678, 0.000123, 0.0), u"1.234568e+04 1.23E-04 0.000000e+00"},
        {fmt(u"%g %g %g %g %g", 100000.0, 1000000.0, 0.0001, 0.00001, 1.5), u"100000 1e+06 0.0001 1e-05 1.5"},
        {fmt(u"%G %.3g %#g %g", 1e-10, 3.14159, 1.0, 0.0), u"1E-10 3.14 1.00000 0"},
        {fmt(u"[%8.3f][%-8.2f][%08.2f][%+.1f][% .1f]", 3.14159, 2.5, -2.5, 1.0, 1.0),
         u"[   3.142][2.50    ][-0002.50][+1.0][ 1.0]"},
        {fmt(u"%f %f %F %5.1f", std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
             std::numeric_limits<double>::infinity(), std::nan("")),
         u"inf -inf INF   nan"},
        {fmt(u"%.1f", -0.0), u"-0.0"},
        {fmt(u"%f", 1e300).substr(0, 4), u"1000"},
    };
    // The cases were formatted while the array was initialized, so restoring the locale here does
    // not affect what they test.
    std::setlocale(LC_NUMERIC, saved.c_str());
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
    // Precisions past a double's exact expansion print zeros.
    const std::u16string longPrec = fmt(u"%.1200f", 0.5);
    // One digit, the point and 1200 decimals make 1202 characters.
    EXPECT_EQ(longPrec.size(), 1202u);
    EXPECT_EQ(longPrec.substr(0, 4), u"0.50");
    EXPECT_EQ(longPrec.find_first_not_of(u'0', 3), std::u16string::npos);
}

TEST(WzFormat, PointerPrintsSixteenHexDigits)
{
    EXPECT_EQ(fmt(u"%p", reinterpret_cast<void*>(0xABCDEFu)), u"0000000000ABCDEF");
}

TEST(WzFormat, PercentNWritesNothing)
{
    int target = 12345;
    // %n still consumes its pointer argument; otherwise %d would not print the 5 that follows it.
    EXPECT_EQ(fmt(u"ab%ncd%d", &target, 5), u"abcd5");
    EXPECT_EQ(target, 12345);
    EXPECT_EQ(fmt8("ab%ncd%d", &target, 6), "abcd6");
    EXPECT_EQ(target, 12345);
}

TEST(WzFormat, ArgumentTextIsNeverAFormat)
{
    EXPECT_EQ(fmt(u"%ls", u"%d%n%s"), u"%d%n%s");
    EXPECT_EQ(fmt8("%s", "%d%n%s"), "%d%n%s");
}

TEST(WzFormat, MalformedConversionsStayAsText)
{
    EXPECT_EQ(fmt(u"100%"), u"100%");
    EXPECT_EQ(fmt(u"%y|%5", 1), u"%y|%5");
}

TEST(WzFormat, HugeWidthIsRefused)
{
    try {
        fmt(u"%*d", 2000000000, 1);
        FAIL() << "no error";
    } catch (const WzError& e) {
        EXPECT_EQ(e.code(), eInvalidInput);
    }
    // This width exceeds a 32-bit int, so parsing its digits must end in an error, not in a
    // wrapped, smaller width.
    EXPECT_THROW(fmt(u"%99999999999d", 1), WzError);
}

} // namespace wzformattest
