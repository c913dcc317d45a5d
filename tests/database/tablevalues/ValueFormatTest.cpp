// Display text of typed values: the % codes of cell and field formats, the
// printf-style formats a value accepts, dates, points, and hostile formats
// that must end in bounded text.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "database/fields/WzFieldVariant.h"
#include "database/tablevalues/WzValue.h"
#include "database/tablevalues/WzValueImpl.h"
#include "runtime/values/WzDbObjectId.h"
#include "support/WzTestSupport.h"

namespace value_format_test
{
// The null last argument means that no drawing is passed, so codes that would take units or
// precision from one must use their built-in fallbacks. The result is narrowed so that it compares
// with plain literals.
std::string textOf(const WzValue& v, const char16_t* format, std::int32_t options = 0)
{
    return wztest::narrow(v.format(WzString(format), options, nullptr));
}

struct LongCase
{
    std::int32_t value;
    const char16_t* format;
    const char* text;
};

TEST(ValueFormatTest, LongValuesFollowTheFirstCodeThatMatches)
{
    // Line weights count hundredths of a millimetre: 25 with %lw1 gives 25 / 100 = 0.25, and 254
    // with %lw2 gives 254 / 2540 = 0.1 inch. The negative values -1 to -3 become words, and -4
    // gives nothing. With %by2 the 2048 is divided by 1024. Text around one printf directive is
    // kept, but a second directive makes the whole format fall back to the bare number.
    const LongCase cases[] = {
        {1234, u"%x", "4d2"},
        {1234, u"%X", "4D2"},
        {1234, u"No. %05d here", "No. 01234 here"},
        {1234, u"%d and %d", "1234"},
        {1234, u"%ds%05d", "1234"},
        {-7, u"%+3d", " -7"},
        {25, u"%lw1%.2f mm", "0.25 mm"},
        {254, u"%lw2%.1f in", "0.1 in"},
        {-1, u"%lw1%.2f", "ByLayer"},
        {-2, u"%lw1%.2f", "ByBlock"},
        {-3, u"%lw1%.2f", "Default"},
        {-4, u"%lw1%.2f", ""},
        {25, u"%lw1 text", "0.00"},
        {5, u"%bl2", "Yes"},
        {0, u"%bl2", "No"},
        {5, u"%bl9", "1"},
        {5, u"%bl1", "True"},
        {0, u"%bl4", "Disabled"},
        {2048, u"%.1f KB%by2", "2.0 KB"},
        {3, u"%lu2%pr2", "3.00"},
        {1234567, u"%lu2%pr0%th44", "1,234,567"},
        {1234567, u"%lu2%pr0%th[.]", "1.234.567"},
        {1234567, u"%lu2%pr0%th1", "1,234,567"},
        // Hostile directives fall back to plain %d.
        {42, u"%999999999d", "42"},
        {42, u"%n", "42"},
        {42, u"%s", "42"},
        {42, u"%lld", "42"},
        {42, u"%", "42"},
    };
    for (const LongCase& c : cases)
    {
        WzValue v(c.value);
        // The rows share one source line, so the format is printed to show which row failed.
        EXPECT_EQ(textOf(v, c.format), c.text) << wztest::narrow(WzString(c.format));
    }
}

struct DoubleCase
{
    double value;
    const char16_t* format;
    // Passed on to format(); just the full-precision row sets it.
    std::int32_t options;
    const char* text;
};

TEST(ValueFormatTest, DoubleValuesUseLengthsUnlessTheFormatSaysOtherwise)
{
    // The code after %ds is a character code, so 44 puts a comma in 2,50. The brackets of %ps hold
    // prefix and suffix split at the comma: "L=" and " m". Conversions multiply before printing:
    // %ct2 gives 4 * 12 = 48 and %ct8[2.5] gives 4 * 2.5 = 10. A refused printf directive such as
    // %q or %.500f gives the short "2.5", while an empty format gives six decimals.
    const DoubleCase cases[] = {
        {2.5, u"", 0, "2.500000"},
        {2.5, u"%lu2%pr3", 0, "2.500"},
        // Units 6 without a drawing: decimal, the drawing-less precision 4.
        {2.5, u"%lu6", 0, "2.5000"},
        // No digit after %lu: decimal units, and the code stays after the number.
        {2.5, u"%lu%pr1", 0, "2.5%lu"},
        {2.5, u"%lu2%pr2%ds44", 0, "2,50"},
        {-0.5, u"%lu2%pr3%zs4", 0, "-.500"},
        {2.5, u"%lu2%pr2%ps[L=, m]", 0, "L=2.50 m"},
        {4.0, u"%lu2%pr2%ct2", 0, "48.00"},
        {4.0, u"%lu2%pr2%ct8[2.5]", 0, "10.00"},
        {4.0, u"%lu2%pr2%ct1", 0, "0.25"},
        {2.5, u"%lu2%pr2", WzValue::kFormatFullPrecision, "2.500000000000000"},  // 16 digits at most
        {2.5, u"%.3f", 0, "2.500"},
        {2.5, u"%q", 0, "2.5"},
        {2.5, u"%sn", 0, "2.500000"},
        {2.5, u"%.500f", 0, "2.5"},
        {2.5, u"%Lf %d", 0, "2.5"},
        {2.5, u"%tf[Area: ]%.1f", 0, "Area: 2.5"},
        // Units outside 1-6 fail.
        {2.5, u"%lu7", 0, ""},
        {2.5, u"%au9", 0, ""},
    };
    for (const DoubleCase& c : cases)
    {
        WzValue v(c.value);
        EXPECT_EQ(textOf(v, c.format, c.options), c.text) << wztest::narrow(WzString(c.format));
    }
}

TEST(ValueFormatTest, EditingFormWritesEveryDigitAndNoDecoration)
{
    WzValue v(2.5);
    EXPECT_EQ(wztest::narrow(v.format(WzValue::kFormatEditing, nullptr)), "2.500000000000000");
    v.setDouble(0.0);
    EXPECT_EQ(wztest::narrow(v.format(WzValue::kFormatEditing, nullptr)), "0.000000000000000");
    v.setDouble(-1234567.0);
    // The fifteen decimals stay, and the size of the number moves into an exponent.
    EXPECT_EQ(wztest::narrow(v.format(WzValue::kFormatEditing, nullptr)), "-1.234567000000000E+06");
    v.setDouble(2.5);
    // From here the value has a format of its own. The editing form must ignore its prefix, suffix
    // and precision, while formattedText applies them.
    v.setFormatString(WzString(u"%lu2%pr2%ps[L=, m]%th44"));
    EXPECT_EQ(wztest::narrow(v.format(WzValue::kFormatEditing, nullptr)), "2.500000000000000");
    EXPECT_EQ(wztest::narrow(v.formattedText(nullptr)), "L=2.50 m");
    EXPECT_EQ(wztest::narrow(v.lastFormattedText()), "L=2.50 m");
}

// A format that fails gives empty text whether it is passed in or is the
// value's own (a point formatted with a length unit outside 1-6).
TEST(ValueFormatTest, AFailingOwnFormatGivesTheEmptyTextOfThePassedFormat)
{
    for (const char16_t* format : {u"%lLu2%pr1%pt3%ls[;]", u"%lu7", u"%au9"})
    {
        WzValue v(1.5, -1.5, 0.0);
        // Taken before the value gets a format of its own, so this text comes from the passed
        // format alone.
        const WzString passed = v.format(WzString(format), 0, nullptr);
        v.setFormatString(WzString(format));
        EXPECT_EQ(wztest::narrow(v.formattedText(nullptr)), wztest::narrow(passed)) << wztest::narrow(WzString(format));
        // The stored text is compared too, so a failed format cannot leave some other text behind.
        EXPECT_EQ(wztest::narrow(v.lastFormattedText()), wztest::narrow(passed));
    }
}

TEST(ValueFormatTest, AnglesAreInDecimalDegreesWithoutADrawing)
{
    // Angles are held in radians: pi / 2 prints as 90 degrees. Code 5 has no drawing to ask here
    // and gives decimal degrees like code 0.
    WzValue v(M_PI / 2);
    EXPECT_EQ(textOf(v, u"%au0%pr1"), "90.0");
    EXPECT_EQ(textOf(v, u"%au5%pr0"), "90");
    // Degrees, minutes and seconds.
    EXPECT_EQ(textOf(v, u"[%au1]"), "[90d0']");
}

struct StringCase
{
    const char16_t* value;
    const char16_t* format;
    const char* text;
};

TEST(ValueFormatTest, StringsTakeFileNamePartsAndTextCase)
{
    // The %fn number adds up parts: 1 is the directory, 2 the name and 4 the extension. So 6 = 2 +
    // 4 gives name.dwg and 3 = 1 + 2 gives C:\dir\name, while 0 gives the directory alone. A text
    // with neither directory nor extension, like abc, gives nothing.
    const StringCase cases[] = {
        {u"C:\\dir\\name.dwg", u"%fn2", "name"},
        {u"C:\\dir\\name.dwg", u"%fn6", "name.dwg"},
        {u"C:\\dir\\name.dwg", u"%fn0", "C:\\dir"},
        {u"C:\\dir\\name.dwg", u"%fn3", "C:\\dir\\name"},
        {u"/a/b.dxf", u"%fn2", "b"},
        {u"abc", u"%fn2", ""},
        {u"hello big world", u"%tc4", "Hello Big World"},
        {u"hello big world", u"%tc3", "Hello big world"},
        {u"Hello", u"%tc1", "HELLO"},
        {u"Hello", u"%tc2", "hello"},
        {u"", u"%tc1", ""},
    };
    for (const StringCase& c : cases)
    {
        WzValue v{WzString(c.value)};
        EXPECT_EQ(textOf(v, c.format), c.text) << wztest::narrow(WzString(c.format));
    }
}

TEST(ValueFormatTest, PointsListTheirCoordinates)
{
    WzValue v(1.0, -2.5, 3.25);
    EXPECT_EQ(textOf(v, u""), "1.000000, -2.500000, 3.250000");
    // The %pt number selects coordinates by bit: 3 = 1 + 2 keeps x and y, and 4 keeps z alone.
    EXPECT_EQ(textOf(v, u"%lu2%pr1%pt3"), "1.0, -2.5");
    EXPECT_EQ(textOf(v, u"%lu2%pr1%pt4"), "3.2");  // ties go to even
    // The bracketed text replaces the comma, and the blank after it stays. At zero decimals -2.5
    // is a tie and goes to the even -2.
    EXPECT_EQ(textOf(v, u"%lu2%pr0%ls[;]"), "1; -2; 3");
    EXPECT_EQ(textOf(v, u"%pt3"), "");  // neither %lu nor a usable point format
    EXPECT_EQ(wztest::narrow(v.format(WzString(u""), WzValue::kFormatEditing, nullptr)),
              "[1.000000000000000, -2.500000000000000, 3.250000000000000]");
    WzValue flat;
    // A 2D point still lists three coordinates, with z as zero.
    flat.setPoint2d(4.0, 5.0);
    EXPECT_EQ(textOf(flat, u"%lu2%pr1"), "4.0, 5.0, 0.0");
}

struct DateCase
{
    std::int64_t seconds;
    const char16_t* format;
    const char* text;
};

TEST(ValueFormatTest, DatesUsePicturesOrOneTimeDirective)
{
    // 2001-09-09 01:46:40 UTC, a Sunday.
    const std::int64_t t = 1000000000;
    // In a picture MM is the month and mm the minutes, so 09 and 46 come from the same time. With
    // several % directives the last one decides: "%Y-%m" gives just 09. Day 252 is 243 days up to
    // the end of August plus 9. The limit is sharp: 253402300799 is the last second of the year
    // 9999, and one second more gives empty text.
    const DateCase cases[] = {
        {t, u"dd/MM/yyyy hh:mm", "09/09/2001 01:46"},
        {t, u"dddd, MMMM d, yyyy", "Sunday, September 9, 2001"},
        {t, u"ddd MMM yy", "Sun Sep 01"},
        {t, u"H:mm:ss tt", "1:46:40 AM"},
        {t, u"'Day' d", "Day 9"},
        {t, u"%Y-%m", "09"},
        {t, u"%Y", "2001"},
        {t, u"%j", "252"},
        {t, u"%#c", "Sunday, September 9, 2001 01:46:40"},
        {t, u"", "Sunday, September 9, 2001 01:46:40"},
        {0, u"%c", "01/01/70 00:00:00"},
        {-86400, u"yyyy-MM-dd", "1969-12-31"},
        {951782400, u"yyyy-MM-dd ddd", "2000-02-29 Tue"},
        // Directives outside the list, and times outside the years 1-9999.
        {t, u"%Q", ""},
        {t, u"%E", ""},
        {std::int64_t(1) << 62, u"yyyy", ""},
        {-(std::int64_t(1) << 62), u"%Y", ""},
        {253402300799, u"yyyy", "9999"},
        {253402300800, u"yyyy", ""},
    };
    for (const DateCase& c : cases)
    {
        WzValue v;
        v.setDate(c.seconds);
        EXPECT_EQ(textOf(v, c.format), c.text) << wztest::narrow(WzString(c.format));
    }
}

TEST(ValueFormatTest, HostileFormatsGiveBoundedText)
{
    const std::u16string longPicture(10000, u'd');
    WzValue date;
    date.setDate(1000000000);
    // An overlong picture is refused as a whole, not cut to a shorter text.
    EXPECT_EQ(date.format(WzString(longPicture.c_str()), 0, nullptr).getLength(), 0);
    // Each repeat has a precision too large for 32 bits and a bracket that is never closed. The
    // input is about 44,000 characters, so the limit below allows less than five times its length.
    const std::u16string manyCodes = [] {
        std::u16string s;
        for (int i = 0; i < 2000; ++i) s += u"%lu2%pr99999999999%ps[";
        return s;
    }();
    WzValue d(1.5);
    EXPECT_LT(d.format(WzString(manyCodes.c_str()), 0, nullptr).getLength(), 200000);
    WzValue n(7);
    EXPECT_EQ(textOf(n, u"%.99999999999d"), "7");
    // A width of 99 is still accepted: 98 blanks and the digit.
    EXPECT_EQ(textOf(n, u"%99d").size(), 99u);
}

TEST(ValueFormatTest, ValuesWithoutContentOrKnownTypeGiveNoText)
{
    WzValue none;
    // Starts filled, so that the check for empty text proves formatTo cleared it.
    WzString out(u"x");
    // A new value has no content: empty text and success whatever the format.
    EXPECT_TRUE(none.impl()->formatTo(WzString(u"%d"), out, 0, nullptr));
    EXPECT_TRUE(out.isEmpty());
    WzValue reset(5);
    // Unlike a new value, one whose type was reset makes formatTo report failure. Through
    // format(), which returns just the text, that failure shows as an empty string.
    reset.resetDataType();
    EXPECT_FALSE(reset.impl()->formatTo(WzString(u"%d"), out, 0, nullptr));
    EXPECT_EQ(textOf(reset, u"%d"), "");
    // Braces are needed: with parentheses around WzDbObjectId() this line would declare a
    // function.
    WzValue id{WzDbObjectId()};
    EXPECT_EQ(textOf(id, u""), "0");
    WzFieldValue field(12);
    EXPECT_TRUE(field.format(WzString(u"%x"), out, nullptr));
    EXPECT_EQ(wztest::narrow(out), "c");
}
} // namespace value_format_test
