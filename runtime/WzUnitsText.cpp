/*
 * Turns lengths and angles into drawing text and reads such text back, along with bounded
 * integers. The formatters reduce the value to a magnitude or a single turn, lower the precision
 * to what the digits can carry, and then build the text. The readers walk a UTF-16 copy with a
 * position that moves past each accepted part, and throw when something is left that they cannot
 * take. Nothing is kept between calls.
 */
#include "runtime/WzUnitsText.h"

#include <cmath>
#include <string>

#include "runtime/WzError.h"
#include "runtime/WzNumberFormat.h"
#include "runtime/WzNumberText.h"

namespace
{
constexpr double kUnitsTwoPi = 6.283185307179586476925286766559;
constexpr double kUnitsPi = 3.1415926535897932384626433832795;
// Above these a length is written in scientific form: decimal, engineering,
// architectural and fractional units in that order.
constexpr double kUnitsDecimalLimit = 9999999999999998.0;
constexpr double kUnitsEngineeringLimit = 25769803775.0;
constexpr double kUnitsFractionalLimit = 2147483647.0;

std::u16string unitsWide(const WzString& s)
{
    return std::u16string(s.chars(), static_cast<std::size_t>(s.getLength()));
}

WzString unitsString(const std::u16string& s)
{
    return WzString(s.c_str(), static_cast<int>(s.size()));
}

[[noreturn]] void refuseUnitsText()
{
    throw WzError(eInvalidInput);
}

bool isUnitsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Exponent form with at most 15 decimals; a three-digit exponent with a
// leading zero loses it, and precision 0 writes no point.
WzString formatScientific(bool negative, double x, int precision)
{
    const int p = precision > 15 ? 15 : precision;
    std::u16string text = unitsWide(formatDoubleString(x, 'E', p, 0));
    // "1.5E+005" becomes "1.5E+05". In a text that already has two exponent digits this place
    // holds the sign, and in "1.5E+100" it holds a 1, so both stay as they are.
    if (text.size() >= 3 && text[text.size() - 3] == u'0') text.erase(text.size() - 3, 1);
    if (p == 0)
    {
        const std::size_t dot = text.find(u'.');
        if (dot != std::u16string::npos) text.erase(dot, 1);
    }
    if (negative) text.insert(text.begin(), u'-');
    return unitsString(text);
}

// A number at `pos` that starts with a digit or a point; NaN and infinities
// (a huge exponent) are refused.
double readUnitsNumber(const std::u16string& text, std::size_t& pos)
{
    // Callers take signs and blanks themselves, so one found here is an error. An empty rest is
    // refused by the same test.
    if (pos >= text.size() || !(isUnitsDigit(text[pos]) || text[pos] == u'.')) refuseUnitsText();
    const char16_t* pStart = text.c_str() + pos;
    const char16_t* pEnd = pStart;
    const double value = wideTextToDouble(pStart, &pEnd);
    if (pEnd == pStart || !std::isfinite(value)) refuseUnitsText();
    pos += static_cast<std::size_t>(pEnd - pStart);
    return value;
}
} // namespace

void limitPrecision(double value, int& precision)
{
    const double a = std::fabs(value);
    // The negated comparison also catches NaN, and it keeps zero away from the logarithm below.
    if (!(a > 1e-16))
    {
        if (precision > 15) precision = 15;
        return;
    }
    const double lg = std::log10(a);
    int k = static_cast<int>(std::ceil(lg));
    // For values of 1 and more, k is the count of digits before the point. 123.4 has a logarithm
    // of about 2.09, which ceil makes 3. 100 has exactly 2 but three digits, so a whole logarithm
    // needs one more.
    if (std::fabs(lg - std::round(lg)) <= 1e-16) ++k;
    // With k = 3 a precision of 15 drops to 13. Small values have a k of zero or less and may keep
    // more than 16 decimals.
    if (k > 16) precision = 0;
    else if (k + precision > 16) precision = 16 - k;
}

WzString formatDecimalText(double value, int precision, int zeroSuppression)
{
    if (precision < 0) precision = 0;
    std::u16string text = unitsWide(formatDoubleString(std::fabs(value), 'f', precision, 0));
    // "2.500" becomes "2.5" and "3.000" becomes "3". Without the test for a point, "100" would
    // shrink to "1".
    if ((zeroSuppression & 8) && precision > 0 && text.find(u'.') != std::u16string::npos)
    {
        while (!text.empty() && text.back() == u'0') text.pop_back();
        if (!text.empty() && text.back() == u'.') text.pop_back();
    }
    // Must follow the trailing zeros: "0.000" is already "0" here and the size test keeps it. In
    // the other order ".000" would be stripped to nothing.
    if ((zeroSuppression & 4) && std::fabs(value) < 1.0 && text.size() > 1 && text[0] == u'0') text.erase(0, 1);
    if (value < 0.0) text.insert(text.begin(), u'-');
    return unitsString(text);
}

WzString formatLengthText(double value, int units, int precision, int zeroSuppression, int /*unitMode*/)
{
    if (std::isnan(value)) return WzString(u"NaN");
    const bool negative = value < 0.0;
    const double x = std::fabs(value);
    if (precision < 0) precision = 0;
    // Units outside 1 to 5 share the decimal limit. This is decided before the unit modes are
    // refused, so a huge engineering, architectural or fractional length still gets scientific
    // text instead of an exception.
    const bool beyondRange = (units == 3 && x > kUnitsEngineeringLimit) ||
                             (units == 4 && x >= kUnitsEngineeringLimit + 1.0) ||
                             (units == 5 && x > kUnitsFractionalLimit) ||
                             ((units == 2 || units < 1 || units > 5) && x > kUnitsDecimalLimit);
    if (units == 1 || beyondRange) return formatScientific(negative, x, precision);
    if (units >= 3 && units <= 5) throw WzError(eNotImplementedYet);

    int p = precision;
    // Works on a copy; the sign test below must use this lowered precision, because it decides
    // what the digits round to.
    limitPrecision(x, p);
    // Passes the magnitude, so formatDecimalText adds no sign of its own. For -0.004 with two
    // decimals, 0.004 is below 0.005 and the result is unsigned; -0.006 keeps its minus.
    const WzString digits = formatDecimalText(x, p, zeroSuppression);
    // A value that rounds to zero loses its sign.
    if (!negative || x < 0.5 / std::pow(10.0, p)) return digits;
    return WzString(u"-") + digits;
}

double parseLengthText(const WzString& text)
{
    const std::u16string s = unitsWide(text);
    std::size_t pos = 0;
    while (pos < s.size() && s[pos] == u' ') ++pos;
    bool negative = false;
    if (pos < s.size() && (s[pos] == u'-' || s[pos] == u'+'))
    {
        negative = s[pos] == u'-';
        ++pos;
    }
    const double n = readUnitsNumber(s, pos);
    // Only an inch mark that is the very last character is accepted, so 12.5" gives 12.5 while a
    // mark with text behind it is refused.
    const bool inchMarkLast = pos + 1 == s.size() && s[pos] == u'"';
    if (pos < s.size() && !inchMarkLast)
    {
        const char16_t c = s[pos];
        // Feet, inches and fractions.
        if (c == u' ' || c == u'-' || c == u'/' || c == u'\'') throw WzError(eNotImplementedYet);
        refuseUnitsText();
    }
    return negative ? -n : n;
}

WzString formatAngleText(double radians, int units, int precision, int zeroSuppression, int /*unitMode*/)
{
    if (!std::isfinite(radians)) return WzString(u"NaN");
    // fmod keeps the sign of its operand, so a negative angle needs one turn added: minus a
    // quarter turn gives -0.25, then 0.75, and is written as 270 degrees.
    double f = std::fmod(radians / kUnitsTwoPi, 1.0);
    if (f < 0.0) f += 1.0;
    // A tiny negative angle rounds up to a whole turn, which is 0.
    if (f >= 1.0) f = 0.0;
    const double degrees = 360.0 * f;
    if (precision < 0) precision = 0;
    if (units >= 1 && units <= 4) throw WzError(eNotImplementedYet);
    int p = precision;
    limitPrecision(degrees, p);
    return formatDecimalText(degrees, p, zeroSuppression);
}

double parseAngleText(const WzString& text)
{
    std::u16string s = unitsWide(text);
    const auto isSpace = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    while (!s.empty() && isSpace(s.back())) s.pop_back();
    std::size_t pos = 0;
    while (pos < s.size() && isSpace(s[pos])) ++pos;
    bool negative = false;
    // Signs and spaces may be mixed, and each minus flips the result: "- -30" is positive. The
    // sign is applied at the returns, to letters and numbers alike.
    for (; pos < s.size() && (s[pos] == u' ' || s[pos] == u'+' || s[pos] == u'-'); ++pos)
        if (s[pos] == u'-') negative = !negative;
    if (pos >= s.size()) refuseUnitsText();

    double degrees = 0.0;
    const char16_t first = s[pos];
    const bool alone = pos + 1 == s.size();
    // East returns at once because 0.0 in `degrees` means that no direction letter was found;
    // going on would try to read the "E" as a number and refuse it.
    if (alone && (first == u'E' || first == u'e')) return negative ? -0.0 : 0.0;
    if (alone && (first == u'N' || first == u'n')) degrees = 90.0;
    else if (alone && (first == u'W' || first == u'w')) degrees = 180.0;
    else if (alone && (first == u'S' || first == u's')) degrees = 270.0;
    else if (first == u'N' || first == u'n' || first == u'S' || first == u's')
        throw WzError(eNotImplementedYet);  // surveyor's bearings
    double value = 0.0;
    // A lone "W" arrives with 180 and returns pi; "-N" returns minus half pi.
    if (degrees != 0.0)
    {
        value = degrees / 180.0 * kUnitsPi;
        return negative ? -value : value;
    }

    // Degrees: one more sign of their own, a number, an optional 'd'.
    bool degreesNegative = false;
    if (s[pos] == u'-' || s[pos] == u'+')
    {
        degreesNegative = s[pos] == u'-';
        ++pos;
    }
    value = readUnitsNumber(s, pos);
    bool degreeMarked = false;
    if (pos < s.size() && (s[pos] == u'd' || s[pos] == u'D'))
    {
        ++pos;
        degreeMarked = true;
        // Minutes and seconds after the degrees.
        if (pos < s.size() && (isUnitsDigit(s[pos]) || s[pos] == u'.')) throw WzError(eNotImplementedYet);
    }
    else if (pos < s.size() && (s[pos] == u'\'' || s[pos] == u'"'))
    {
        throw WzError(eNotImplementedYet);
    }
    if (degreesNegative) value = -value;
    // One space may stand between the number and its unit letter, as in "100 g".
    if (pos < s.size() && s[pos] == u' ') ++pos;
    double result = value / 180.0 * kUnitsPi;
    if (pos < s.size())
    {
        // Degrees already marked take no second unit letter ("90dr").
        if (degreeMarked) refuseUnitsText();
        // The letter decides how the bare number is read: "100g" is 100 / 200 of pi, a quarter
        // turn, and "1.5r" stays 1.5. A 'd' gets here only after a space, since one directly
        // behind the number was taken above.
        const char16_t mark = s[pos++];
        if (mark == u'd' || mark == u'D') result = value / 180.0 * kUnitsPi;
        else if (mark == u'g' || mark == u'G') result = value / 200.0 * kUnitsPi;
        else if (mark == u'r' || mark == u'R') result = value;
        else refuseUnitsText();
        // The unit letter must end the text; trailing blanks were removed at the start.
        if (pos < s.size()) refuseUnitsText();
    }
    return negative ? -result : result;
}

// Works in 64 bits, so the lowest 32-bit value can be built as a positive number and negated
// before the range test. Blanks are not skipped, and a text of signs alone is refused.
std::int32_t parseBoundedInteger(const WzString& text, std::int32_t lower, std::int32_t upper)
{
    const std::u16string s = unitsWide(text);
    std::size_t pos = 0;
    bool negative = false;
    for (; pos < s.size() && (s[pos] == u'+' || s[pos] == u'-'); ++pos)
        if (s[pos] == u'-') negative = !negative;
    if (pos >= s.size()) refuseUnitsText();
    // Past this every value is out of range whatever the bounds.
    constexpr std::int64_t kCap = std::int64_t(1) << 40;
    std::int64_t value = 0;
    for (; pos < s.size(); ++pos)
    {
        if (!isUnitsDigit(s[pos])) refuseUnitsText();
        // Once the cap is reached, further digits are still checked but no longer added. The value
        // stays below about 1.1e13, which fits 64 bits, and lies outside every 32-bit range with
        // either sign.
        if (value < kCap) value = value * 10 + (s[pos] - u'0');
    }
    if (negative) value = -value;
    if (value < lower || value > upper) refuseUnitsText();
    return static_cast<std::int32_t>(value);
}
