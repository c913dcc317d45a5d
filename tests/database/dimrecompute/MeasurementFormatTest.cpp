// The measurement text of a dimension block: every unit format at its edge
// cases, tolerances and limits, alternate units and the user's text, all
// against texts written out by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "database/dimrecompute/WzDimMeasurementFormat.h"

namespace measurement_format_test
{
using namespace wzdimfmt;

// Gives gtest plain ASCII to compare and print. A code unit of 0x80 or above becomes '?', one for
// one, so the length is kept but two different non-ASCII texts can compare equal here.
std::string narrow(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text) out.push_back(c < 0x80 ? char(c) : '?');
    return out;
}

// The defaults keep every zero, apply no roundoff and leave fraction at 0, so a row names only
// what it tests. As the table shows, zin 8 drops trailing zeros, 4 the leading one and 12 both.
NumberFormat number(int unit, int precision, int zin = 0, double roundoff = 0.0, int fraction = 0)
{
    NumberFormat f;
    f.unit = unit;
    f.precision = precision;
    f.zeroSuppression = zin;
    f.roundoff = roundoff;
    f.fraction = fraction;
    return f;
}

TEST(MeasurementFormatTest, NumbersInEveryUnitFormat)
{
    // The decimal separator comes first, then the one between thousands. The formats hold only its
    // address and are copied into the table, so it has to outlive the loop over the cases.
    const LocaleSeparators commaPoint{u',', u'.'};
    NumberFormat desktop = number(6, 1);
    desktop.desktopSeparators = &commaPoint;
    NumberFormat desktopNegative = number(6, 2);
    desktopNegative.desktopSeparators = &commaPoint;
    // Outside the desktop format a separator replaces just the decimal point: 1504.68 becomes
    // 1504,680 with no grouping.
    NumberFormat commaDecimal = number(2, 3);
    commaDecimal.separator = u',';
    struct Case
    {
        const char* name;
        double value;
        NumberFormat format;
        const char* expected;
    };
    // Feet and inches count the value in inches: 30 is 2 x 12 + 6, and 18.5 is 1 foot 6 1/2. The
    // roundoff rows use values a double holds exactly, so the halves are true ties: 1.125 / 0.25 =
    // 4.5 goes to 4 and gives 1.0, while 1.375 / 0.25 = 5.5 goes to 6 and gives 1.5.
    const Case cases[] = {
        {"decimal, trailing zeros suppressed", 12.5, number(2, 2, 8), "12.5"},
        {"decimal, all trailing zeros and the point", 12.0, number(2, 2, 8), "12"},
        {"decimal, leading zero suppressed", 0.25, number(2, 2, 4), ".25"},
        {"decimal, zero with both suppressions", 0.0, number(2, 2, 12), "0"},
        {"decimal, negative keeps its leading zero", -0.5, number(2, 1, 4), "-0.5"},
        {"decimal, precision 0 keeps trailing zeros of the integer", 100.0, number(2, 0, 8), "100"},
        {"decimal, comma separator", 1504.68, commaDecimal, "1504,680"},
        {"roundoff at an exact half goes to the even count", 1.125, number(2, 1, 0, 0.25), "1.0"},
        {"roundoff at an exact half, odd count goes up", 1.375, number(2, 1, 0, 0.25), "1.5"},
        {"roundoff coarser than the precision", 7.3, number(2, 2, 0, 0.5), "7.50"},
        {"engineering feet and inches", 30.0, number(3, 2, 8), "2'-6\""},
        {"engineering whole feet", 24.0, number(3, 2, 8), "2'"},
        {"engineering zero feet suppressed", 6.0, number(3, 2, 8), "6\""},
        {"engineering zero feet kept (bits 1)", 6.0, number(3, 2, 1), "0'-6.00\""},
        {"architectural with a stacked half", 18.5, number(4, 4, 0, 0.0, 0), "1'-6{\\H1.000000x;\\S1/2;}\""},
        {"architectural diagonal stack", 18.25, number(4, 4, 0, 0.0, 1), "1'-6{\\H1.000000x;\\S1#4;}\""},
        {"architectural fraction only", 0.5, number(4, 4, 0, 0.0, 2), "1/2\""},
        {"fractional not stacked", 2.375, number(5, 3, 0, 0.0, 2), "2 3/8"},
        {"fractional stacked", 2.375, number(5, 3, 0, 0.0, 0), "2{\\H1.000000x;\\S3/8;}"},
        {"fractional whole", 3.0, number(5, 3, 0, 0.0, 0), "3"},
        {"fractional 7 never stacks", 0.75, number(7, 2, 0, 0.0, 0), "3/4"},
        {"scientific", 123.45, number(1, 4), "1.2345E+02"},
        {"desktop groups thousands", 1234567.5, desktop, "1.234.567,5"},
        {"desktop keeps the minus in front", -1234.5, desktopNegative, "-1.234,50"},
        {"desktop short number", 999.0, desktop, "999,0"},
        {"precision above 8 is 8", 1.0 / 3.0, number(2, 30), "0.33333333"},
        {"negative precision is 0", 2.6, number(2, -5), "3"},
        {"huge value in scientific form", 1e300, number(2, 2), "1.00E+300"},
        {"value past 2^53 in scientific form", 1e17, number(4, 2), "1.00E+17"},
        {"unknown unit gives nothing", 5.0, number(9, 2), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(narrow(formatNumber(c.value, c.format)), c.expected) << c.name;
    // Not a number is written in scientific form, never as digits of garbage.
    EXPECT_EQ(narrow(formatNumber(std::numeric_limits<double>::quiet_NaN(), number(2, 2))), "nan");
    // Infinity keeps its sign, and unit 4 adds no feet or inch marks to it.
    EXPECT_EQ(narrow(formatNumber(-std::numeric_limits<double>::infinity(), number(4, 2))), "-inf");
}

TEST(MeasurementFormatTest, RoundToIncrementHalvesAndPrecisionSteps)
{
    // With an increment given, the precision of 8 does not show in the result: 1.2 / 0.25 = 4.8
    // goes to 5 steps, which is 1.25.
    EXPECT_DOUBLE_EQ(roundToIncrement(1.125, 0.25, 8), 1.0);
    EXPECT_DOUBLE_EQ(roundToIncrement(1.375, 0.25, 8), 1.5);
    EXPECT_DOUBLE_EQ(roundToIncrement(1.2, 0.25, 8), 1.25);
    // A negative increment must not flip the sign of the result: five steps of 0.25 below zero.
    EXPECT_DOUBLE_EQ(roundToIncrement(-1.2, -0.25, 8), -1.25);
    // No increment: the precision's step, rounding a half up.
    EXPECT_DOUBLE_EQ(roundToIncrement(2.45, 0.0, 1), 2.5);
    EXPECT_DOUBLE_EQ(roundToIncrement(2.449, 0.0, 1), 2.4);
}

// Shared start for the composed texts. dimtolj 1 is what puts the \A1; code in front, as the case
// with 0 shows, and dimtxt is the height that dimtfac scales.
FormatVars metricVars()
{
    FormatVars v;
    v.dimdec = 2;
    v.dimtdec = 2;
    v.dimtxt = 2.5;
    v.dimtolj = 1;
    return v;
}

TEST(MeasurementFormatTest, ComposedTextsWithTolerancesLimitsAndUserText)
{
    FormatVars plain = metricVars();
    FormatVars symmetric = metricVars();
    symmetric.dimtol = true;
    // Equal deviations merge into a single %%p value; unequal ones are stacked, upper before
    // lower.
    symmetric.dimtp = symmetric.dimtm = 0.1;
    FormatVars deviationMetric = metricVars();
    deviationMetric.dimtol = true;
    deviationMetric.dimtp = 0.1;
    deviationMetric.dimtm = 0.0;
    deviationMetric.measurement = 1;
    // Copied after the tolerances are set, so the two differ in measurement alone: it decides
    // whether a zero lower deviation is led by a space or a minus.
    FormatVars deviationImperial = deviationMetric;
    deviationImperial.measurement = 0;
    FormatVars suffix = metricVars();
    suffix.dimtol = true;
    suffix.dimtp = 0.1;
    suffix.dimtm = 0.2;
    suffix.dimpost = u"<> mm";
    FormatVars limits = metricVars();
    // Limits replace the value by its two bounds: 5 + 0.5 over 5 - 0.25.
    limits.dimlim = true;
    limits.dimtp = 0.5;
    limits.dimtm = 0.25;
    FormatVars limitsSmall = limits;
    // The stack gets its own height, 2.5 x 0.5 = 1.25, and braces that end it after the stack.
    limitsSmall.dimtfac = 0.5;
    FormatVars alternate = metricVars();
    alternate.dimalt = true;
    // The alternate value is 2 x 25.4 = 50.8, written with dimaltd's one decimal.
    alternate.dimaltf = 25.4;
    alternate.dimaltd = 1;
    FormatVars subUnits = metricVars();
    subUnits.dimmzs = u"cm";
    // Below one the value is multiplied by this factor and dimmzs takes the place of the suffix in
    // dimpost: 0.25 x 100 gives 25cm, not 25m.
    subUnits.dimmzf = 100.0;
    subUnits.dimzin = 8;
    subUnits.dimpost = u"<>m";
    FormatVars noAlign = metricVars();
    noAlign.dimtolj = 0;
    struct Case
    {
        const char* name;
        FormatVars vars;
        double value;
        std::u16string dimText;
        const char* expected;
    };
    // In the user's text <> stands for the value and [] for the alternate one; a text with neither
    // drops the measurement. The double space before [50.8] is expected: one is typed by the user,
    // the other comes with the brackets.
    const Case cases[] = {
        {"the value alone", plain, 50.2198, u"", "\\A1;50.22"},
        {"symmetric tolerance", symmetric, 5.0, u"", "\\A1;5.00%%p0.10"},
        {"zero minus deviation in a metric drawing", deviationMetric, 5.0, u"", "\\A1;5.00\\S+0.10^ 0.00;"},
        {"zero minus deviation in an imperial drawing", deviationImperial, 5.0, u"", "\\A1;5.00\\S+0.10^-0.00;"},
        {"suffix after the tolerance", suffix, 5.0, u"", "\\A1;5.00\\S+0.10^-0.20; mm"},
        {"limits", limits, 5.0, u"", "\\A1;\\S5.50^4.75;"},
        {"limits at a smaller height", limitsSmall, 5.0, u"", "\\A1;{\\H1.250000;\\S5.50^4.75;}"},
        {"alternate units in brackets", alternate, 2.0, u"", "\\A1;2.00 [50.8]"},
        {"alternate units where the user put them", alternate, 2.0, u"<> or []", "\\A1;2.00 or  [50.8]"},
        {"a sign before the value", plain, 12.0, u"%%c<>", "\\A1;%%c12.00"},
        {"user text replaces the value", plain, 12.0, u"ABC", "\\A1;ABC"},
        {"sub-units below one", subUnits, 0.25, u"", "\\A1;25cm"},
        {"no sub-units at one and above", subUnits, 1.5, u"", "\\A1;1.5m"},
        {"no alignment code", noAlign, 3.0, u"", "3.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(narrow(composeMeasurementText(c.vars, c.value, c.dimText)), c.expected) << c.name;
}

TEST(MeasurementFormatTest, OverlineUnderlineCodesToggle)
{
    // Letter case does not matter, and overline and underline toggle separately: the first code
    // switches on, the next off. %%d is not one of them and passes through.
    EXPECT_EQ(narrow(overlineUnderlineCodes(u"%%Oa%%ob%%Uc%%u%%d")), "\\Oa\\ob\\Lc\\l%%d");
    // A %% at the very end has no letter after it and stays as it is.
    EXPECT_EQ(narrow(overlineUnderlineCodes(u"50%%")), "50%%");
    // Just the first \X turns into a paragraph break; the later one stays.
    EXPECT_EQ(narrow(alternateBelowAsParagraph(u"1\\X[2]\\X")), "1\\P[2]\\X");
}
} // namespace measurement_format_test
