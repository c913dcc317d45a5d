/*
 * Turns lengths, areas and angles into UTF-16 drawing text and reads such text back into doubles.
 * The writers take the sign off, bring the precision into range and branch on the unit number;
 * decimal digits go through limitPrecision and then formatDecimalText, while fractions and degree
 * marks are split by rounding first and cutting afterwards. The readers share a cursor, `pos`,
 * which each helper moves past what it has consumed, so a caller must check at the end that the
 * whole text was used. Text that does not fit ends in refuseUnitsText, which throws instead of
 * returning a default. Nothing is kept between calls.
 */
#include "runtime/text/WzUnitsText.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "runtime/errors/WzError.h"
#include "runtime/text/WzNumberFormat.h"
#include "runtime/text/WzNumberText.h"

namespace
{
constexpr double kUnitsTwoPi = 6.283185307179586476925286766559;
constexpr double kUnitsPi = 3.1415926535897932384626433832795;
// Above these a length is written in scientific form: decimal, engineering,
// architectural and fractional units in that order.
constexpr double kUnitsDecimalLimit = 9999999999999998.0;
// Divided by 12 this stays below 2^31, so the feet of a length within the limit fit a signed
// 32-bit integer. The next constant is exactly 12 x 2^31 and has one fraction step taken off it
// before it is compared.
constexpr double kUnitsEngineeringLimit = 25769803775.0;
constexpr double kUnitsArchitecturalLimit = 25769803776.0;
constexpr double kUnitsFractionalLimit = 2147483647.0;
// Fractions are written in halves to 2^30ths at most, so numerator and
// denominator always fit 32 bits.
constexpr int kUnitsFractionPrecisionMax = 30;
// The most decimals a text can hold: 16 significant digits of a value just
// above 1e-16. A larger precision (a drawing's or a caller's own, up to
// 2^31 - 1) writes nothing more and is brought down to it where it enters.
constexpr int kUnitsPrecisionMax = 31;
// Beyond 2^53 a double holds no fraction: rounding to a precision is moot.
constexpr double kUnitsExactIntegerLimit = 9007199254740992.0;

std::u16string unitsWide(const WzString& s)
{
    return std::u16string(s.chars(), static_cast<std::size_t>(s.getLength()));
}

WzString unitsString(const std::u16string& s)
{
    return WzString(s.c_str(), static_cast<int>(s.size()));
}

void appendAscii(std::u16string& out, const char* text)
{
    // The step through unsigned char keeps a byte above 127 from being sign-extended into a wrong
    // UTF-16 unit.
    for (; *text; ++text) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
}

void appendInteger(std::u16string& out, long long value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld", value);
    appendAscii(out, buffer);
}

[[noreturn]] void refuseUnitsText()
{
    throw WzError(eInvalidInput);
}

bool isUnitsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

double powerOfTen(int exponent)
{
    return std::pow(10.0, exponent);
}

// x rounded to `precision` decimals, or x itself where a double has no
// decimals left at that precision.
double roundToDecimals(double x, int precision)
{
    const double scale = powerOfTen(precision);
    const double scaled = x * scale;
    // The negated comparison also catches a product that overflowed to infinity, so x comes back
    // unchanged instead of as infinity. Halves round upwards, 2.5 at precision 0 giving 3, which
    // is rounding away from zero only because the callers pass absolute values.
    if (!(scaled < kUnitsExactIntegerLimit)) return x;
    return std::floor(scaled + 0.5) / scale;
}

// Exponent form with at most 15 decimals; a three-digit exponent with a
// leading zero loses it, and precision 0 writes no point.
WzString formatScientific(bool negative, double x, int precision)
{
    const int p = precision > 15 ? 15 : precision;
    std::u16string text = unitsWide(formatDoubleString(x, 'E', p, 0));
    // Looks at the third character from the end: "1.5E+005" becomes "1.5E+05", while "1.5E+120"
    // and an exponent of two digits stay as they are.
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
    // A sign is refused here. Callers consume the one they allow beforehand, so a second sign, as
    // in "5'--3", ends in an error instead of a negative part.
    if (pos >= text.size() || !(isUnitsDigit(text[pos]) || text[pos] == u'.')) refuseUnitsText();
    const char16_t* pStart = text.c_str() + pos;
    const char16_t* pEnd = pStart;
    const double value = wideTextToDouble(pStart, &pEnd);
    if (pEnd == pStart || !std::isfinite(value)) refuseUnitsText();
    pos += static_cast<std::size_t>(pEnd - pStart);
    return value;
}

// An unsigned run of decimal digits; at least one digit. The value is kept
// as a double, so a long run never overflows.
double readUnitsDigits(const std::u16string& text, std::size_t& pos)
{
    if (pos >= text.size() || !isUnitsDigit(text[pos])) refuseUnitsText();
    double value = 0.0;
    for (; pos < text.size() && isUnitsDigit(text[pos]); ++pos) value = value * 10.0 + (text[pos] - u'0');
    return value;
}

bool isWhole(double value)
{
    return std::floor(value) == value;
}

// "a/b" at `pos`: b not 0 and a below b. The value a / b.
double readUnitsFraction(const std::u16string& text, std::size_t& pos)
{
    const double numerator = readUnitsDigits(text, pos);
    if (pos >= text.size() || text[pos] != u'/') refuseUnitsText();
    ++pos;
    const double denominator = readUnitsDigits(text, pos);
    // Keeping the fraction below 1 means that it cannot carry into the whole number it is added
    // to. The negated comparison also refuses a digit run so long that the numerator became
    // infinite.
    if (denominator == 0.0 || !(numerator < denominator)) refuseUnitsText();
    return numerator / denominator;
}

void skipInchMark(const std::u16string& text, std::size_t& pos)
{
    if (pos < text.size() && text[pos] == u'"') ++pos;
}

// The halving of numerator and denominator while both are even.
void reduceFraction(long long& numerator, long long& denominator)
{
    // The denominator starts as a power of two, so two is the only prime factor the pair can share
    // and halving alone reaches lowest terms: 12/16, 6/8, 3/4.
    while (numerator != 0 && numerator % 2 == 0 && denominator % 2 == 0)
    {
        numerator /= 2;
        denominator /= 2;
    }
}

// Feet, inches and a fraction of an inch; `text` holds the sign already.
void appendArchitectural(std::u16string& text, bool negative, long long feet, long long inches,
                         long long numerator, long long denominator, int zeroSuppression, int unitMode)
{
    bool feetWritten = false;
    if (feet > 0 || !(zeroSuppression & 1))
    {
        appendInteger(text, feet);
        text.push_back(u'\'');
        feetWritten = true;
    }
    if (inches != 0 || numerator != 0)
    {
        if (unitMode == 0 && feetWritten) text.push_back(u'-');
        bool inchesWritten = false;
        // Zero inches are written before a fraction unless bit 1 has already dropped the feet.
        // Half an inch gives 0'-0 1/2" without the bit and 1/2" with it.
        if (inches != 0 || feetWritten || !(zeroSuppression & 1))
        {
            appendInteger(text, inches);
            inchesWritten = true;
        }
        if (numerator != 0)
        {
            if (feetWritten || inchesWritten) text.push_back(unitMode != 0 ? u'-' : u' ');
            appendInteger(text, numerator);
            text.push_back(u'/');
            appendInteger(text, denominator);
        }
        text.push_back(u'"');
        return;
    }
    // Reached only when inches and fraction are both zero. With zero feet as well the value has
    // rounded to nothing, so the sign already in `text` is taken out again.
    if (negative && feet == 0 && !text.empty() && text.front() == u'-') text.erase(0, 1);
    // Zero inches are dropped only behind written feet: five feet gives 5' with bit 2. If both
    // parts were suppressed, 0" is still written, so the text does not end up empty.
    if ((zeroSuppression & 2) && feetWritten) return;
    if (unitMode == 0 && feetWritten) text.push_back(u'-');
    text.append(u"0\"");
}

// Degrees, minutes and seconds at a precision: degrees only, then minutes,
// then whole seconds, then decimals of a second.
std::u16string degMinSecText(double degrees, double minutes, double seconds, int precision)
{
    std::u16string text;
    appendInteger(text, static_cast<long long>(degrees));
    text.push_back(u'd');
    if (precision == 0) return text;
    appendInteger(text, static_cast<long long>(minutes));
    text.push_back(u'\'');
    if (precision <= 2) return text;
    // Precision 3 and 4 both write whole seconds, and the first decimal comes with 5. The separate
    // case for 3 keeps the count from becoming -1.
    text += unitsWide(formatDoubleString(seconds, 'f', precision == 3 ? 0 : precision - 4, 0));
    text.push_back(u'"');
    return text;
}

// The degrees-minutes-seconds text of `degrees` (0 to 360) at a precision
// of at most 18, rounded to the last unit written.
std::u16string roundedDegMinSec(double degrees, int precision)
{
    const double e = unitsPerDegree(precision);
    // The whole angle is rounded before it is split, so a carry reaches the degrees: 29.9999 at
    // precision 1 gives total 1800, d 30 and m 0, hence 30d0' and not 29d60'. The minutes and
    // seconds are then derived from that rounded total, not from `degrees`.
    const double total = std::floor(e * degrees + 0.5);
    const double d = std::floor(total / e);
    const double h = std::floor((total / e - d) * 60.0 * e + 0.5);
    const double m = std::floor(h / e);
    const double s = (h / e - m) * 60.0;
    return degMinSecText(d, m, s, precision);
}

// A surveyor's bearing of `degrees` (0 to 360, east 0, counterclockwise).
std::u16string bearingText(double degrees, int precision, int unitMode)
{
    const double e = unitsPerDegree(precision);
    const double a = std::floor(e * degrees + 0.5) / e;
    // `a` is already a multiple of 1/e, so lying within half a unit of an axis means being on it.
    // The tolerance only absorbs the error of the division. The axis directions are settled first,
    // which leaves strictly slanted bearings for the code below.
    const double t = 0.5 / e;
    if (std::fabs(a - 180.0) <= t) return precision > 0 ? u"W" : u"S 90d W";
    if (std::fabs(a) <= t || std::fabs(a - 360.0) <= t) return precision > 0 ? u"E" : u"N 90d E";
    const bool north = a < 180.0;
    // The angle written is the distance from north (90) or south (270). 135 degrees gives N, |90 -
    // 135| = 45 and W, so "N 45d W"; 300 gives S, 30 and E. parseAngleText undoes exactly this
    // mapping, so the two must change together.
    const double axis = north ? 90.0 : 270.0;
    std::u16string text(1, north ? u'N' : u'S');
    if (std::fabs(a - axis) <= t)
    {
        if (precision == 0) text += u" 0d E";
        return text;
    }
    if (unitMode == 0) text.push_back(u' ');
    text += roundedDegMinSec(std::fabs(axis - a), precision);
    if (unitMode == 0) text.push_back(u' ');
    if (north) text.push_back(a < 90.0 ? u'E' : u'W');
    else text.push_back(a < 270.0 ? u'W' : u'E');
    return text;
}
} // namespace

void limitPrecision(double value, int& precision)
{
    const double a = std::fabs(value);
    // Must come before the logarithm: log10 of 0 is minus infinity, which cannot be converted to
    // int. NaN fails the comparison too and also leaves here.
    if (!(a > 1e-16))
    {
        if (precision > 15) precision = 15;
        return;
    }
    // An infinite value lies beyond every digit a double writes.
    if (!std::isfinite(a))
    {
        precision = 0;
        return;
    }
    const double lg = std::log10(a);
    // k is the number of digits before the point: 12345.678 has a logarithm of about 4.09, so k is
    // 5 and at most 11 decimals remain. An exact power of ten needs the extra step below, as 1000
    // has logarithm 3 but four digits. Below 0.1, k is zero or negative, which allows more than 16
    // decimals because leading zeros are not significant.
    int k = static_cast<int>(std::ceil(lg));
    if (std::fabs(lg - std::round(lg)) <= 1e-16) ++k;
    // In 64 bits: a precision near the largest int must not overflow.
    if (k > 16) precision = 0;
    else if (std::int64_t(k) + precision > 16) precision = 16 - k;
}

double unitsPerDegree(int precision)
{
    // These steps mirror the parts degMinSecText writes at the same precision. If one changes
    // without the other, angles are rounded to a unit different from the last one shown.
    if (precision <= 0) return 1.0;
    if (precision <= 2) return 60.0;
    if (precision <= 4) return 3600.0;
    return 3600.0 * powerOfTen(precision - 4);
}

WzString formatDecimalText(double value, int precision, int zeroSuppression, const WzString& decimalSeparator,
                           const WzString& thousandsSeparator)
{
    // There is no upper bound here: the callers in this file run limitPrecision first, so that no
    // digits beyond what a double holds are printed.
    if (precision < 0) precision = 0;
    std::u16string text = unitsWide(formatDoubleString(std::fabs(value), 'f', precision, 0));
    // Zeros are stripped only behind a point. Without that test 100 at precision 0 would shrink to
    // 1. With it 2.500 becomes 2.5 and 3.000 becomes 3, the bare point going last.
    if ((zeroSuppression & 8) && precision > 0 && text.find(u'.') != std::u16string::npos)
    {
        while (!text.empty() && text.back() == u'0') text.pop_back();
        if (!text.empty() && text.back() == u'.') text.pop_back();
    }
    // The first character is tested as well as the value, because 0.999 at precision 2 has become
    // "1.00" and must keep its digit. The size test preserves a lone "0".
    if ((zeroSuppression & 4) && std::fabs(value) < 1.0 && text.size() > 1 && text[0] == u'0') text.erase(0, 1);

    const std::size_t point = text.find(u'.');
    std::u16string whole = text.substr(0, point);
    std::u16string rest = point == std::u16string::npos ? std::u16string() : text.substr(point + 1);
    const bool separatorGiven = !decimalSeparator.isEmpty();
    const std::u16string separator = separatorGiven ? unitsWide(decimalSeparator) : std::u16string(u".");
    if (!thousandsSeparator.isEmpty() && !(separatorGiven && decimalSeparator == thousandsSeparator) &&
        std::fabs(value) >= 1000.0)
    {
        const std::u16string group = unitsWide(thousandsSeparator);
        std::u16string grouped;
        for (std::size_t i = 0; i < whole.size(); ++i)
        {
            // Counts from the right: for the seven digits of 1234567 the separator goes in before
            // indexes 1 and 4, giving 1,234,567. The i > 0 test keeps one from leading the text
            // when the digit count is a multiple of three.
            if (i > 0 && (whole.size() - i) % 3 == 0) grouped += group;
            grouped.push_back(whole[i]);
        }
        whole = grouped;
    }
    std::u16string out = value < 0.0 ? u"-" : u"";
    out += whole;
    if (point != std::u16string::npos) out += separator + rest;
    return unitsString(out);
}

WzString formatLengthText(double value, int units, int precision, int zeroSuppression, int unitMode,
                          const WzString& decimalSeparator, const WzString& thousandsSeparator)
{
    return formatLengthOrAreaText(false, value, units, precision, zeroSuppression, unitMode, decimalSeparator,
                                  thousandsSeparator);
}

WzString formatLengthOrAreaText(bool area, double value, int units, int precision, int zeroSuppression,
                                int unitMode, const WzString& decimalSeparator, const WzString& thousandsSeparator)
{
    // NaN compares false with every limit below and would otherwise reach the conversions to long
    // long, where the result is undefined.
    if (std::isnan(value)) return formatDoubleString(value, 'f', 0, 0);
    const bool negative = value < 0.0;
    const double x = std::fabs(value);
    if (precision < 0) precision = 0;
    if (precision > kUnitsPrecisionMax) precision = kUnitsPrecisionMax;
    const int fractionPrecision = precision > kUnitsFractionPrecisionMax ? kUnitsFractionPrecisionMax : precision;
    // The number of parts an inch, or a whole unit in fractional form, is cut into: precision 4
    // gives 16ths.
    const double g = std::ldexp(1.0, fractionPrecision);
    // This test is what keeps the integer conversions further down within range. In fractional
    // units, for instance, x below 2^31 times g of at most 2^30 stays under 2^61. An infinity
    // exceeds each limit and so leaves in scientific form.
    const bool beyondRange = (units == 3 && x > kUnitsEngineeringLimit) ||
                             (units == 4 && x > kUnitsArchitecturalLimit - 1.0 / g) ||
                             (units == 5 && x > kUnitsFractionalLimit) ||
                             ((units == 2 || units < 1 || units > 5) && x > kUnitsDecimalLimit);
    if (units == 1 || beyondRange) return formatScientific(negative, x, precision);

    const double footUnits = area ? 144.0 : 12.0;
    std::u16string text = negative ? u"-" : u"";
    if (units == 3)
    {
        // Rounding comes before the split, so 11.996 at precision 2 is already 12.00 and becomes
        // one foot and zero inches. 63.5 gives 5 feet and 3.5 inches.
        const double m = roundToDecimals(x, precision);
        long long feet = static_cast<long long>(m / footUnits);
        double inches = m - static_cast<double>(feet) * footUnits;
        int p = precision;
        // The inches may be left with fewer decimals than were asked for, which makes a second
        // rounding. At precision 15, 11.999999999999998 passes roundToDecimals unchanged but keeps
        // only 14 decimals here and would print as 12, hence the carry that follows.
        limitPrecision(inches, p);
        // Where the precision left to the inches rounds them up to a whole
        // foot, the foot is carried instead of writing 12 inches.
        if (footUnits - inches <= 0.5 / powerOfTen(p))
        {
            ++feet;
            inches = 0.0;
            p = precision;
            limitPrecision(inches, p);
        }
        // True when the inches would print as nothing but zeros at p. Both the loss of the minus
        // sign and the suppression of zero inches depend on the printed value, not on the exact
        // one.
        const bool inchesZero = inches < 0.5 / powerOfTen(p);
        bool feetWritten = false;
        if (feet > 0 || !(zeroSuppression & 1))
        {
            appendInteger(text, feet);
            text.push_back(u'\'');
            feetWritten = true;
        }
        if (negative && feet == 0 && inchesZero && !text.empty() && text.front() == u'-') text.erase(0, 1);
        if (inchesZero && (zeroSuppression & 2) && feetWritten) return unitsString(text);
        const std::u16string inchesText =
            unitsWide(formatDecimalText(inches, p, zeroSuppression, decimalSeparator, thousandsSeparator));
        if (unitMode == 0 && feetWritten) text.push_back(u'-');
        text += inchesText;
        if (!inchesText.empty()) text.push_back(u'"');
        return unitsString(text);
    }
    if (units == 4)
    {
        const double r = std::pow(12.0, precision);
        // `o` only decides the feet; the remainder is taken from x again. When `o` rounds up to
        // the next foot, x lies below it by no more than half of 1/12^precision. That is at most
        // half a fraction step, so v comes out as 0 and not negative.
        const double o = precision > 8 ? x + 0.5 / r : std::floor(x * r + 0.5) / r;
        long long feet = static_cast<long long>(o / footUnits);
        // v counts fraction steps. For 63.5 at precision 2, feet is 5 and v is floor(4 x 3.5 +
        // 0.5) = 14, so 3 whole inches and 2/4 are left, reduced to 1/2.
        const double v = std::floor(g * (x - static_cast<double>(feet) * footUnits) + 0.5);
        long long denominator = static_cast<long long>(g);
        const long long whole = static_cast<long long>(std::floor(v / g));
        long long inches = whole;
        long long numerator = static_cast<long long>(v) - whole * denominator;
        reduceFraction(numerator, denominator);
        // The steps can round up to a full foot although `o` did not: 11.99 at precision 2 leaves
        // feet at 0, but v is 48 and inches 12. The carry turns that into 1 foot and 0 inches.
        if (inches == static_cast<long long>(footUnits))
        {
            ++feet;
            inches = 0;
        }
        appendArchitectural(text, negative, feet, inches, numerator, denominator, zeroSuppression, unitMode);
        return unitsString(text);
    }
    if (units == 5)
    {
        const long long v = static_cast<long long>(std::floor(g * x + 0.5));
        long long denominator = static_cast<long long>(g);
        const long long whole = v / denominator;
        long long numerator = v - whole * denominator;
        reduceFraction(numerator, denominator);
        // Returned without the sign in `text`, so a small negative value that rounds away reads as
        // plain zero.
        if (whole == 0 && numerator == 0) return WzString(u"0");
        if (whole != 0) appendInteger(text, whole);
        if (numerator != 0)
        {
            if (whole != 0) text.push_back(unitMode != 0 ? u'-' : u' ');
            appendInteger(text, numerator);
            text.push_back(u'/');
            appendInteger(text, denominator);
        }
        return unitsString(text);
    }

    int p = precision;
    limitPrecision(x, p);
    // Gets the absolute value, so the sign is decided here: -0.004 at precision 2 prints as 0.00
    // without a minus.
    const WzString digits = formatDecimalText(x, p, zeroSuppression, decimalSeparator, thousandsSeparator);
    // A value that rounds to zero loses its sign.
    if (!negative || x < 0.5 / powerOfTen(p)) return digits;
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
    double value = n;
    // The zero character stands for the end of the text. Since a text could contain that character
    // itself, the branches also compare `pos` with the size.
    const char16_t c = pos < s.size() ? s[pos] : u'\0';
    if (pos >= s.size() || (c == u'"' && pos + 1 == s.size()))
    {
        pos = s.size();
    }
    else if (c == u' ' || c == u'-')
    {
        ++pos;
        value = n + readUnitsFraction(s, pos);
        skipInchMark(s, pos);
    }
    else if (c == u'/')
    {
        ++pos;
        // Here n turns out to be a numerator, though it was read as a general number. "1.5/2" is
        // therefore refused, and so is "5/4" by the range test below.
        if (!(n >= 0.0) || !isWhole(n)) refuseUnitsText();
        const double denominator = readUnitsDigits(s, pos);
        if (denominator == 0.0 || !(n < denominator)) refuseUnitsText();
        value = n / denominator;
        skipInchMark(s, pos);
    }
    else if (c == u'\'')
    {
        ++pos;
        double inches = 0.0;
        if (pos < s.size())
        {
            if (s[pos] == u' ' || s[pos] == u'-') ++pos;
            const double i = readUnitsNumber(s, pos);
            const char16_t after = pos < s.size() ? s[pos] : u'\0';
            if (pos < s.size() && (after == u' ' || after == u'-'))
            {
                ++pos;
                // What follows whole feet must stay below a foot, and inches that carry a fraction
                // must be whole themselves: 5'3 1/2 is read, 5'3.5 1/2 and 5'12 are refused.
                if (!isWhole(i) || !(i < 12.0)) refuseUnitsText();
                inches = i + readUnitsFraction(s, pos);
            }
            else if (after == u'/' && pos < s.size())
            {
                ++pos;
                if (!isWhole(i)) refuseUnitsText();
                const double denominator = readUnitsDigits(s, pos);
                if (denominator == 0.0 || !(i < denominator)) refuseUnitsText();
                inches = i / denominator;
            }
            else
            {
                if (!(i < 12.0)) refuseUnitsText();
                inches = i;
            }
            skipInchMark(s, pos);
        }
        // Fractional feet may stand alone, 5.5' being 66 inches, but not together with inches
        // other than zero.
        if (!isWhole(n) && inches != 0.0) refuseUnitsText();
        value = n * 12.0 + inches;
    }
    else
    {
        refuseUnitsText();
    }
    if (pos != s.size()) refuseUnitsText();
    // Feet near the largest double overflow once counted in inches.
    if (!std::isfinite(value)) refuseUnitsText();
    return negative ? -value : value;
}

WzString formatAngleText(double radians, int units, int precision, int zeroSuppression, int unitMode,
                         const WzString& decimalSeparator)
{
    if (!std::isfinite(radians)) return formatDoubleString(radians, 'f', 0, 0);
    // Works in fractions of a turn, so one reduction serves all the angle units. fmod keeps the
    // sign of its argument: minus a quarter turn gives -0.25, and adding 1 makes it 0.75, or 270
    // degrees.
    double f = std::fmod(radians / kUnitsTwoPi, 1.0);
    if (f < 0.0) f += 1.0;
    // A tiny negative angle rounds up to a whole turn, which is 0.
    if (f >= 1.0) f = 0.0;
    const double degrees = 360.0 * f;
    if (precision < 0) precision = 0;
    if (precision > kUnitsPrecisionMax) precision = kUnitsPrecisionMax;
    const int q = precision > 18 ? 18 : precision;
    int p = precision;
    switch (units)
    {
    case 1: return unitsString(roundedDegMinSec(degrees, q));
    case 2:
    {
        const double grads = 400.0 * f;
        limitPrecision(grads, p);
        return formatDecimalText(grads, p, zeroSuppression, decimalSeparator) + WzString(u"g");
    }
    case 3:
    {
        const double value = kUnitsTwoPi * f;
        limitPrecision(value, p);
        return formatDecimalText(value, p, zeroSuppression, decimalSeparator) + WzString(u"r");
    }
    case 4: return unitsString(bearingText(degrees, q, unitMode));
    default: break;
    }
    limitPrecision(degrees, p);
    return formatDecimalText(degrees, p, zeroSuppression, decimalSeparator);
}

double parseDegreesText(const WzString& text, std::size_t& pos, int strict)
{
    const std::u16string s = unitsWide(text);
    bool negative = false;
    if (pos < s.size() && (s[pos] == u'-' || s[pos] == u'+'))
    {
        negative = s[pos] == u'-';
        ++pos;
    }
    // 0 degrees, 1 minutes, 2 seconds; each mark once and in that order.
    double part[3] = {0.0, 0.0, 0.0};
    int lastMark = -1;
    bool plain = false;
    double plainValue = 0.0;
    for (int count = 0; count < 3 && pos < s.size() && (isUnitsDigit(s[pos]) || s[pos] == u'.'); ++count)
    {
        const double value = readUnitsNumber(s, pos);
        const char16_t mark = pos < s.size() ? s[pos] : u'\0';
        int kind = -1;
        if (mark == u'd' || mark == u'D') kind = 0;
        else if (mark == u'\'') kind = 1;
        else if (mark == u'"') kind = 2;
        // A number without a mark ends the reading. Alone it is the degrees, but after a marked
        // part, as in "12d30", it is refused below.
        if (kind < 0)
        {
            plain = true;
            plainValue = value;
            break;
        }
        // Refuses a repeated mark and one out of order, such as "30'12d". Skipping one is allowed:
        // "12d15\"" leaves the minutes at 0.
        if (kind <= lastMark) refuseUnitsText();
        ++pos;
        part[kind] = value;
        lastMark = kind;
    }
    if (plain && lastMark >= 0) refuseUnitsText();
    // Nothing was read at all. Because of this refusal at least one character lies before `pos` on
    // return, which parseAngleText relies on when it looks at s[pos - 1].
    if (!plain && lastMark < 0) refuseUnitsText();
    double degrees = plainValue;
    if (!plain)
    {
        // Without `strict`, fractional parts simply add up: "12.5d30'" is 13 degrees.
        if (strict && lastMark >= 1 && !isWhole(part[0])) refuseUnitsText();
        if (strict && lastMark == 2 && !isWhole(part[1])) refuseUnitsText();
        degrees = part[0] + part[1] / 60.0 + part[2] / 3600.0;
    }
    return negative ? -degrees : degrees;
}

double parseAngleText(const WzString& text, int strict)
{
    std::u16string s = unitsWide(text);
    const auto isSpace = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    while (!s.empty() && isSpace(s.back())) s.pop_back();
    std::size_t pos = 0;
    while (pos < s.size() && isSpace(s[pos])) ++pos;
    bool negative = false;
    for (; pos < s.size() && (s[pos] == u' ' || s[pos] == u'+' || s[pos] == u'-'); ++pos)
        if (s[pos] == u'-') negative = !negative;
    if (pos >= s.size()) refuseUnitsText();

    const char16_t first = s[pos];
    const bool alone = pos + 1 == s.size();
    // A negative value marks text that is not a bearing. Bearings cannot produce one, as their
    // angle is limited to 90 either side and the results run from 0 to 360.
    double degrees = -1.0;
    if (alone && (first == u'E' || first == u'e')) return negative ? -0.0 : 0.0;
    if (alone && (first == u'N' || first == u'n')) degrees = 90.0;
    else if (alone && (first == u'W' || first == u'w')) degrees = 180.0;
    else if (alone && (first == u'S' || first == u's')) degrees = 270.0;
    else if (first == u'N' || first == u'n' || first == u's' || first == u'S')
    {
        // A bearing: the degrees between the north or south letter and the
        // final east or west letter, which is kept from the number's exponent.
        const bool north = first == u'N' || first == u'n';
        const char16_t last = s.back();
        const bool east = last == u'E' || last == u'e';
        if (!east && last != u'W' && last != u'w') refuseUnitsText();
        // The first letter does not stand alone here, so there are at least two characters from
        // `pos` on and the length cannot wrap below zero.
        std::u16string middle = s.substr(pos + 1, s.size() - pos - 2);
        if (!middle.empty() && middle.front() == u' ') middle.erase(0, 1);
        if (!middle.empty() && middle.back() == u' ') middle.pop_back();
        std::size_t at = 0;
        const WzString degreesText = unitsString(middle);
        const double a = parseDegreesText(degreesText, at, strict);
        if (at != middle.size() || !(std::fabs(a) <= 90.0)) refuseUnitsText();
        // The inverse of bearingText: "N 45d W" gives 90 + 45 = 135 and "S 30d E" gives 270 + 30 =
        // 300.
        if (north) degrees = east ? 90.0 - a : 90.0 + a;
        else degrees = east ? 270.0 + a : 270.0 - a;
    }
    if (degrees >= 0.0)
    {
        const double value = degrees / 180.0 * kUnitsPi;
        return negative ? -value : value;
    }

    // The signs were consumed above, so parseDegreesText finds none and `negative` is applied just
    // once, at the return.
    const double value = parseDegreesText(unitsString(s), pos, strict);
    // Marked degrees, minutes or seconds take no unit letter after them.
    const char16_t lastRead = s[pos - 1];
    const bool marked = lastRead == u'd' || lastRead == u'D' || lastRead == u'\'' || lastRead == u'"';
    if (pos < s.size() && s[pos] == u' ') ++pos;
    double result = value / 180.0 * kUnitsPi;
    if (pos < s.size())
    {
        if (marked) refuseUnitsText();
        // A 'd' right behind the number has already been taken as a mark, so one arriving here
        // stood after a space, as in "45 d". For grads, 50g gives 50 / 200 x pi, a quarter of pi.
        const char16_t mark = s[pos++];
        if (mark == u'd' || mark == u'D') result = value / 180.0 * kUnitsPi;
        else if (mark == u'g' || mark == u'G') result = value / 200.0 * kUnitsPi;
        else if (mark == u'r' || mark == u'R') result = value;
        else refuseUnitsText();
        if (pos < s.size()) refuseUnitsText();
    }
    return negative ? -result : result;
}

double parseAngleTextNormalized(const WzString& text)
{
    double a = std::fmod(parseAngleText(text, 0), kUnitsTwoPi);
    if (a < 0.0) a += kUnitsTwoPi;
    // Adding a full turn to a tiny negative angle can round to exactly 2 pi, which lies outside
    // the half-open range.
    if (a >= kUnitsTwoPi) a = 0.0;
    return a;
}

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
        // Accumulation stops once the value reaches 2^40, so it stays below about 10 x 2^40 and
        // fits 64 bits. The loop still runs on to check that the remaining characters are digits.
        if (value < kCap) value = value * 10 + (s[pos] - u'0');
    }
    // Negated in 64 bits before the bounds are compared, so -2147483648 can be read although its
    // positive counterpart does not fit 32 bits.
    if (negative) value = -value;
    if (value < lower || value > upper) refuseUnitsText();
    return static_cast<std::int32_t>(value);
}
