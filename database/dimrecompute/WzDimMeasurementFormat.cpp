// Measurement text: numbers in every unit format and their assembly with
// limits, tolerances, alternate units and the user's text.

#include "database/dimrecompute/WzDimMeasurementFormat.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <langinfo.h>
#include <locale.h>

#include "runtime/text/WzString.h"
#include "runtime/text/WzUnitsText.h"

namespace wzdimfmt
{
namespace
{
// Up to this size a double holds every integer exactly. needsScientific sends larger values to
// scientific text, which also keeps the casts to std::int64_t in the other formats within range.
constexpr double kMaxExactInteger = 9007199254740992.0;  // 2^53
constexpr char16_t kInchMark = u'"';

// Goes through unsigned char so that a byte above 0x7F would not be sign-extended; the callers
// pass the ASCII output of std::to_chars.
std::u16string widen(const char* text, std::size_t length)
{
    std::u16string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) out.push_back(char16_t(static_cast<unsigned char>(text[i])));
    return out;
}

// std::to_chars ignores the locale, so the point is '.' here whatever the environment says, and
// the callers can search for it. The buffer holds the longest double (309 integer digits) with its
// sign, point and 8 decimals.
std::u16string fixedText(double value, int precision)
{
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    if (result.ec != std::errc()) return u"0";
    return widen(buffer, std::size_t(result.ptr - buffer));
}

// The longest std::int64_t takes 20 characters, so the conversion cannot run out of room and its
// error code is not tested.
std::u16string integerText(std::int64_t value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return widen(buffer, std::size_t(result.ptr - buffer));
}

// A relative height factor or an absolute height, written with six decimals.
std::u16string sixDecimals(double value) { return fixedText(std::isfinite(value) ? value : 0.0, 6); }

// The limit serves both meanings of a precision: at most 8 decimals, or a denominator of at most
// 2^8 = 256.
int clampPrecision(int precision) { return precision < 0 ? 0 : (precision > 8 ? 8 : precision); }

// Infinities and NaN count as too large as well, because they cannot be split into integers.
bool needsScientific(double value) { return !std::isfinite(value) || std::fabs(std::trunc(value)) > kMaxExactInteger; }

// Rounding of the fractional, architectural and scientific formats.
double roundToStep(double value, double roundoff)
{
    // Written as a negated comparison so that a NaN step, like one near zero, leaves the value
    // alone.
    if (!(std::fabs(roundoff) > 1e-10)) return value;
    const double q = value / roundoff;
    // A half goes up, unlike the ties of roundToIncrement. For 2.3 in steps of 0.5, q is 4.6 and
    // whole is 4; the rest of 0.6 lifts it to 5, giving 2.5.
    const double whole = std::floor(q);
    return (whole + (q - whole >= 0.5 ? 1.0 : 0.0)) * roundoff;
}

double roundHalfUp(double value) { return std::floor(value + 0.5); }

std::u16string scientificText(double value, int precision)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, precision);
    if (result.ec != std::errc()) return u"0";
    std::u16string text = widen(buffer, std::size_t(result.ptr - buffer));
    for (char16_t& c : text)
        if (c == u'e') c = u'E';
    return text;
}

// Writes a number with a fixed count of decimals, then strips zeros and swaps the separator, in
// that order, because the stripping looks for '.'.
std::u16string formatDecimal(double value, double roundoff, int precision, bool leading, bool trailing, int separator)
{
    // Rounding comes before the conversion because std::to_chars rounds an exact tie to even:
    // 0.125 with two decimals would give 0.12, while this gives 0.13.
    value = roundToIncrement(value, roundoff, precision);
    std::u16string text = fixedText(value, precision);
    if (leading)
    {
        // Turns "0.50" into ".50". A text of zeros may vanish altogether here or in the next step;
        // the test for empty text below brings back a single "0".
        std::size_t cut = 0;
        while (cut < text.size() && text[cut] == u'0') ++cut;
        text.erase(0, cut);
    }
    // The search for a point protects integer zeros: without it "100" would shrink to "1".
    if (trailing && precision > 0 && text.find(u'.') != std::u16string::npos)
    {
        while (!text.empty() && text.back() == u'0') text.pop_back();
        if (!text.empty() && text.back() == u'.') text.pop_back();
    }
    if (text.empty()) text = u"0";
    if (separator != 0)
        for (char16_t& c : text)
            if (c == u'.') c = char16_t(separator);
    return text;
}

// Feet-and-inches zero suppression of bits 0-1.
bool suppressZeroFeet(int zin) { return (zin & 3) == 0 || (zin & 3) == 3; }
// Together the two tests read the low bits as: 0 drops zero feet and zero inches, 1 keeps both, 2
// drops zero inches, 3 drops zero feet.
bool suppressZeroInches(int zin) { return (zin & 3) == 0 || (zin & 3) == 2; }

// Writes the fraction as an MText stack, with 'x' marking the height as relative and the braces
// confining it to the fraction. 3 1/2 at factor 0.75 becomes "3{\H0.750000x;\S1/2;}", with no
// blank after the whole part.
std::u16string stackedFraction(std::int64_t whole, bool withWhole, std::int64_t num, std::int64_t den, char16_t bar,
                               double heightFactor)
{
    std::u16string text = withWhole ? integerText(whole) : std::u16string();
    text += u"{\\H" + sixDecimals(heightFactor) + u"x;\\S" + integerText(num) + bar + integerText(den) + u";}";
    return text;
}

// The escaped form is for text that goes inside a \S stack, where a bare slash would itself divide
// the stack.
std::u16string slashFraction(std::int64_t whole, bool withWhole, std::int64_t num, std::int64_t den, bool escaped)
{
    std::u16string text = withWhole ? integerText(whole) + u" " : std::u16string();
    text += integerText(num) + (escaped ? u"\\/" : u"/") + integerText(den);
    return text;
}

// Whole part and reduced fraction of |value| at denominator 2^precision.
void splitFraction(double value, int precision, std::int64_t& whole, std::int64_t& num, std::int64_t& den)
{
    den = std::int64_t(1) << precision;
    // Rounds the whole value to the denominator before splitting, so a fraction that rounds up
    // carries over: 2.99 at precision 4 is 47.84 sixteenths, becomes 48, and gives whole 3 with
    // num 0.
    const double w = roundHalfUp(double(den) * std::fabs(value)) / double(den);
    const double wholePart = std::floor(w);
    whole = std::int64_t(wholePart);
    num = std::int64_t(roundHalfUp((w - wholePart) * double(den)));
    // The denominator is a power of two, so halving is enough to reduce: 12/16 goes to 6/8 and
    // then 3/4. The test for zero is needed because 0 stays even and the loop would not end.
    while (num != 0 && num % 2 == 0)
    {
        num /= 2;
        den /= 2;
    }
}

// The slash flags come before the fraction style, since tolerance text is already stacked or
// stands on the line. A value that rounds to a whole number shows no fraction in any style; an
// unknown style gives empty text.
std::u16string formatFractional(double value, const NumberFormat& f, int precision, int fraction)
{
    value = roundToStep(value, f.roundoff);
    std::int64_t whole = 0, num = 0, den = 1;
    splitFraction(value, precision, whole, num, den);
    if (value < 0.0) whole = -whole;
    if (num == 0) return integerText(whole);
    const bool withWhole = whole != 0;
    if (f.escapedSlash) return slashFraction(whole, withWhole, num, den, true);
    if (f.plainSlash) return slashFraction(whole, withWhole, num, den, false);
    switch (fraction)
    {
    case 0: return stackedFraction(whole, withWhole, num, den, u'/', f.heightFactor);
    case 1: return stackedFraction(whole, withWhole, num, den, u'#', f.heightFactor);
    case 2: return slashFraction(whole, withWhole, num, den, false);
    default: return std::u16string();
    }
}

// Takes the value in inches and splits it into feet, whole inches and a fraction. With 30.5,
// precision 1 and fraction style 2, total is 30 and the fraction 1/2, so feet is 2, inches is 6
// and the text is 2'-6 1/2".
std::u16string formatArchitectural(double value, const NumberFormat& f, int precision)
{
    value = roundToStep(value, f.roundoff);
    std::int64_t total = 0, num = 0, den = 1;
    splitFraction(value, precision, total, num, den);
    if (value < 0.0) total = -total;
    const std::int64_t feet = total / 12;
    const std::int64_t inches = total % 12;
    const bool noFeet = suppressZeroFeet(f.zeroSuppression);
    const bool noInches = suppressZeroInches(f.zeroSuppression);
    std::u16string inchText;
    if (num == 0)
    {
        // Whole inches: 24 reads 2' when zero inches are dropped and 2'-0" when they are kept.
        if (!(inches == 0 && noInches)) inchText = integerText(inches) + kInchMark;
    }
    else
    {
        // A zero before the fraction is left out only when no feet will stand before it: 0.5 reads
        // 1/2" with suppression 0, but 0'-0 1/2" with suppression 1, and 12.5 keeps the zero as
        // 1'-0 1/2".
        const bool withWhole = !(noFeet && inches == 0 && feet <= 0);
        if (f.escapedSlash)
            inchText = slashFraction(inches, true, num, den, true);
        else if (f.plainSlash)
            inchText = slashFraction(inches, true, num, den, false);
        else if (f.fraction == 0)
            inchText = stackedFraction(inches, withWhole, num, den, u'/', f.heightFactor);
        else if (f.fraction == 1)
            inchText = stackedFraction(inches, withWhole, num, den, u'#', f.heightFactor);
        else if (f.fraction == 2)
            inchText = slashFraction(inches, withWhole, num, den, false);
        // An unknown fraction style leaves the inches empty, and then no lone inch mark is added.
        if (!inchText.empty()) inchText += kInchMark;
    }
    std::u16string text;
    if (feet != 0 || !noFeet)
    {
        text = integerText(feet) + u"'";
        if (!inchText.empty()) text += u"-" + inchText;
    }
    else
        text = inchText;
    // Zero with both parts suppressed would leave nothing to write; limit and deviation texts get
    // 0" instead, so that no half of a stack is empty.
    if (text.empty() && (f.escapedSlash || f.plainSlash)) text = std::u16string(u"0") + kInchMark;
    return text;
}

std::u16string formatEngineering(double value, const NumberFormat& f, int precision)
{
    // Rounds before the split into feet, so the inches cannot round up to 12 afterwards: 23.996 at
    // precision 2 becomes 24.00 and gives 2 feet and 0 inches, not 1'-12.00".
    const double rounded = roundToIncrement(value, f.roundoff, precision);
    const double feetPart = std::floor(rounded / 12.0);
    const std::int64_t feet = std::int64_t(feetPart);
    const double inches = rounded - 12.0 * feetPart;
    const std::u16string inchText =
        formatDecimal(inches, 0.0, precision, (f.zeroSuppression & 4) != 0, (f.zeroSuppression & 8) != 0, u'.');
    // Compared with a tolerance because the subtraction above can leave a tiny rest instead of
    // zero.
    const bool inchesZero = std::fabs(inches) <= 1e-10;
    if (feet != 0 || !suppressZeroFeet(f.zeroSuppression))
    {
        if (inchesZero && suppressZeroInches(f.zeroSuppression)) return integerText(feet) + u"'";
        return integerText(feet) + u"'-" + inchText + kInchMark;
    }
    return inchText + kInchMark;
}

std::u16string formatDesktop(double value, const NumberFormat& f, int precision)
{
    const LocaleSeparators separators = f.desktopSeparators ? *f.desktopSeparators : environmentSeparators();
    // The number is first written with '.', and the desktop's separators go in below; the split at
    // the point then does not depend on them.
    const std::u16string plain = formatDecimal(value, f.roundoff, precision, (f.zeroSuppression & 4) != 0,
                                               (f.zeroSuppression & 8) != 0, u'.');
    const std::size_t point = plain.find(u'.');
    std::u16string whole = plain.substr(0, point);
    std::u16string sign;
    // The sign is set aside so that it is not counted as a digit: "-123" has four characters and
    // would otherwise be grouped as "-,123".
    if (!whole.empty() && whole[0] == u'-')
    {
        sign = u"-";
        whole.erase(0, 1);
    }
    std::u16string grouped;
    if (whole.size() > 3 && separators.thousands != 0)
    {
        // The length of the first, possibly short group: "1234567" gives 1, so separators go
        // before positions 1 and 4, as in 1,234,567.
        const std::size_t head = whole.size() % 3;
        for (std::size_t i = 0; i < whole.size(); ++i)
        {
            // The test i >= head matters, since the subtraction is unsigned and wraps below it:
            // with "12345", head is 2, and at i = 1 the wrapped result divides by 3 and would set
            // a separator after the first digit.
            if (i != 0 && (i - head) % 3 == 0 && i >= head) grouped.push_back(separators.thousands);
            grouped.push_back(whole[i]);
        }
    }
    else
        grouped = whole;
    std::u16string text = sign + grouped;
    if (point != std::u16string::npos) text += separators.decimalPoint + plain.substr(point + 1);
    return text;
}

char16_t separatorChar(int separator) { return separator != 0 ? char16_t(separator) : u'.'; }

bool contains(const std::u16string& text, const char16_t* what) { return text.find(what) != std::u16string::npos; }

std::u16string heightWrapped(const std::u16string& text, double factor, double textHeight)
{
    if (!(std::fabs(factor - 1.0) > 1e-10)) return text;
    return u"{\\H" + sixDecimals(factor * textHeight) + u";" + text + u"}";
}
} // namespace

LocaleSeparators environmentSeparators()
{
    LocaleSeparators separators;
    // An empty locale name takes the setting from the process environment. The locale object is
    // private to this call, so the program's global locale stays as it is; when it cannot be made,
    // the defaults are returned.
    locale_t locale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) return separators;
    const char* point = nl_langinfo_l(RADIXCHAR, locale);
    const char* thousands = nl_langinfo_l(THOUSEP, locale);
    // Single-byte separators only; others keep the defaults.
    if (point && point[0] != 0 && static_cast<unsigned char>(point[0]) < 0x80) separators.decimalPoint = char16_t(point[0]);
    // Unlike the decimal point, an empty string is accepted here: it sets the separator to 0,
    // which turns grouping off in formatDesktop.
    if (thousands && static_cast<unsigned char>(thousands[0]) < 0x80) separators.thousands = char16_t(thousands[0]);
    // The strings of nl_langinfo_l belong to the locale, so it is freed only after their
    // characters have been copied.
    freelocale(locale);
    return separators;
}

// Rounds to a multiple of the increment, then to the decimals of the precision. An increment near
// zero skips the first step; its sign does not matter.
double roundToIncrement(double value, double increment, int precision)
{
    increment = std::fabs(increment);
    if (increment > 1e-10)
    {
        const double q = value / increment;
        double n = std::floor(q);
        const double remainder = std::fmod(value, increment);
        // Unless the rest is within 1e-10 of half an increment, the nearest multiple wins. For
        // positive values a tie goes to the even multiple: in steps of 0.5, 1.25 has q = 2.5 and
        // falls to 1.0, while 1.75 has q = 3.5 and rises to 2.0.
        if (std::fabs(increment / 2.0 - remainder) > 1e-10)
        {
            if (q - n > 0.5) n += 1.0;
        }
        else if (std::fmod(std::trunc(q), 2.0) != 0.0)
            n += 1.0;
        value = n * increment;
    }
    const double step = std::pow(10.0, -double(clampPrecision(precision)));
    // Applies only when the decimals are coarser than the increment: two decimals do not disturb a
    // step of 0.25, no decimals round again to an integer. The 1e-10 lifts halves that binary
    // stores slightly low: 1.005 at two decimals gives 1.01.
    if (step > increment) value = std::floor((value + 1e-10) / step + 0.5) * step;
    return value;
}

std::u16string formatAngularNumber(double radians, const NumberFormat& f)
{
    constexpr double kFormatPi = 3.14159265358979323846;
    const int precision = clampPrecision(f.precision);
    // Angles take their zero suppression from bits 1 and 2, not from bits 4 and 8 as the linear
    // formats do.
    const bool leading = (f.zeroSuppression & 1) != 0, trailing = (f.zeroSuppression & 2) != 0;
    switch (f.unit)
    {
    case 0:
    case 4:
        // Angles are not rounded to the format's roundoff, only to the precision. A quarter turn
        // at precision 0 reads "90%%d", where %%d is the degree sign.
        return formatDecimal(radians * 180.0 / kFormatPi, 0.0, precision, leading, trailing, f.separator) + u"%%d";
    case 1:
    case 2:
    case 3:
    {
        // The units formatter writes these; "d" stands for the degree sign.
        const WzString text = formatAngleText(radians, f.unit, precision, f.zeroSuppression, 0);
        std::u16string out(text.chars(), std::size_t(text.getLength()));
        // The search goes on three characters further, behind the inserted code; its own "d" would
        // otherwise be found and replaced without end.
        for (std::size_t at = out.find(u'd'); at != std::u16string::npos; at = out.find(u'd', at + 3))
            out.replace(at, 1, u"%%d");
        return out;
    }
    default: return std::u16string();
    }
}

// The entry for every number in the text. An angular format leaves the linear units aside, and a
// unit outside 1 to 7 gives empty text. The precision is clamped here, which the linear formatters
// below rely on.
std::u16string formatNumber(double value, const NumberFormat& f)
{
    if (f.angular) return formatAngularNumber(value, f);
    if (f.unit < 1 || f.unit > 7) return std::u16string();
    const int precision = clampPrecision(f.precision);
    // Must come before the switch, so that a value too large for integer splitting does not reach
    // the feet and fraction formats.
    if (f.unit == 1 || needsScientific(value)) return scientificText(roundToStep(value, f.roundoff), precision);
    switch (f.unit)
    {
    case 2:
        return formatDecimal(value, f.roundoff, precision, (f.zeroSuppression & 4) != 0, (f.zeroSuppression & 8) != 0,
                             f.separator);
    case 3: return formatEngineering(value, f, precision);
    case 4: return formatArchitectural(value, f, precision);
    case 5: return formatFractional(value, f, precision, f.fraction);
    case 6: return formatDesktop(value, f, precision);
    // Unit 7 is the fractional format with the fraction fixed to the unstacked form, whatever
    // style was asked for.
    default: return formatFractional(value, f, precision, 2);
    }
}

// Puts together value, tolerance or limits, and the text around them. A template split at its mark
// gives a prefix and a suffix; one that is not split becomes the suffix as a whole, and then
// follows the value and, with unequal deviations, each deviation too.
std::u16string formatMeasurementText(double value, const NumberFormat& number, const ToleranceFormat& t,
                                     const std::u16string& textTemplate)
{
    std::u16string prefix, suffix = textTemplate;
    bool split = false;
    std::size_t at = textTemplate.find(u"[]");
    if (t.primary && at == std::u16string::npos) at = textTemplate.find(u"<>");
    // A primary template without "<>" is not split, even when it holds "[]"; an alternate template
    // is split at "[]" alone.
    if (t.primary && !contains(textTemplate, u"<>")) at = std::u16string::npos;
    if (at != std::u16string::npos)
    {
        split = true;
        prefix = textTemplate.substr(0, at);
        suffix = textTemplate.substr(at + 2);
    }
    const char16_t sep = separatorChar(number.separator);
    NumberFormat tolFormat = number;
    tolFormat.precision = t.tolerancePrecision;
    tolFormat.zeroSuppression = t.toleranceZeroSuppression;
    tolFormat.heightFactor = 1.0;
    // Limits and unequal deviations stand inside a \S stack, so the slashes of their fractions
    // must be escaped.
    tolFormat.escapedSlash = true;
    tolFormat.plainSlash = false;

    std::u16string text;
    if (t.limits)
    {
        const std::u16string lower = formatNumber(value - t.minus, tolFormat);
        const std::u16string upper = formatNumber(value + t.plus, tolFormat);
        // The upper limit comes first: 10 with minus 0.1 and plus 0.2 gives "\S10.2^9.9;" at one
        // decimal. The aligned form divides the stack with "~" and the decimal separator instead
        // of "^".
        text = t.toleranceAlign ? u"\\S" + upper + u"~" + sep + lower + u";" : u"\\S" + upper + u"^" + lower + u";";
        text = heightWrapped(text, t.toleranceHeightFactor, t.textHeight);
    }
    else
    {
        NumberFormat plain = number;
        // The main value is not in a stack, so its fractions follow the fraction style, scaled by
        // the tolerance height factor.
        plain.escapedSlash = plain.plainSlash = false;
        plain.heightFactor = t.toleranceHeightFactor;
        text = formatNumber(value, plain);
    }
    std::u16string tol;
    if (t.tolerance && !t.limits)
    {
        // Deviations are not rounded to the roundoff of the value: with a roundoff of 0.25, a
        // deviation of 0.01 would become zero.
        tolFormat.roundoff = 0.0;
        if (std::fabs(t.minus - t.plus) < 1e-14)
        {
            // Equal deviations become one plus-minus text (%%p) on the line, not a stack, so a
            // plain slash will do.
            NumberFormat sym = tolFormat;
            sym.escapedSlash = false;
            sym.plainSlash = true;
            tol = u"%%p" + formatNumber(t.minus, sym);
        }
        else
        {
            std::u16string upper = formatNumber(std::fabs(t.plus), tolFormat);
            std::u16string lower = formatNumber(std::fabs(t.minus), tolFormat);
            if (!suffix.empty() && !split)
            {
                // Without a mark the suffix repeats: template "mm" gives "10mm\S+0.2mm^-0.1mm;",
                // while "<>mm" gives "10\S+0.2^-0.1;mm".
                if (!upper.empty()) upper += suffix;
                if (!lower.empty()) lower += suffix;
            }
            tol = u"\\S";
            // The magnitudes were formatted without sign, so the sign is chosen here. A zero
            // deviation takes a blank in its place when measurement is not 0.
            if (std::fabs(t.plus) <= 1e-11 && t.measurement != 0)
                tol += u" ";
            else
                tol += t.plus >= 0.0 ? u"+" : u"-";
            tol += upper;
            tol += t.toleranceAlign ? std::u16string(u"~") + sep : std::u16string(u"^");
            // The lower deviation counts downwards: a positive minus shows "-", a negative one
            // "+".
            if (std::fabs(t.minus) <= 1e-11 && t.measurement != 0)
                tol += u" ";
            else
                tol += t.minus >= 0.0 ? u"-" : u"+";
            tol += lower + u";";
        }
        tol = heightWrapped(tol, t.toleranceHeightFactor, t.textHeight);
    }
    if (tol.empty()) return prefix + text + suffix;
    // An unsplit suffix belongs to the value and goes before the tolerance; a suffix taken from
    // behind the mark closes the whole text.
    if (!suffix.empty() && !split) return text + suffix + tol;
    return prefix + text + tol + suffix;
}

std::u16string composeMeasurementText(const FormatVars& v, double measurement, const std::u16string& dimText)
{
    const bool tolerance = v.dimtol;
    // Tolerances win when both variables are set, so the two forms are not written together.
    const bool limits = v.dimlim && !v.dimtol;
    const double height = v.dimtxt * v.dimscale;
    std::u16string result;
    const bool hasValueMark = contains(dimText, u"<>");
    const bool hasAltMark = contains(dimText, u"[]");
    // User text without "<>" replaces the measurement entirely, and a "[]" in it stays as written.
    // The branch below therefore sees either empty text or text with a value mark.
    if (!dimText.empty() && !hasValueMark)
        result = dimText;
    else
    {
        double value = measurement;
        std::u16string textTemplate = v.dimpost;
        // For a positive dimmzf the last test holds when the value is below 1. With dimmzf 100 and
        // dimmzs "cm", 0.5 is shown as 50 with the template "<>cm"; what stands before the mark in
        // dimpost is kept, what follows it is replaced.
        if (!v.dimmzs.empty() && (v.dimlunit == 2 || v.dimlunit == 6) && v.dimzin != 0 && v.dimmzf > v.dimmzf * value)
        {
            value = v.dimmzf * value;
            const std::size_t mark = v.dimpost.find(u"<>");
            textTemplate = (mark == std::u16string::npos ? std::u16string() : v.dimpost.substr(0, mark)) + u"<>" + v.dimmzs;
        }
        NumberFormat number;
        number.unit = v.dimlunit;
        number.precision = v.dimdec;
        number.roundoff = v.dimrnd;
        number.zeroSuppression = v.dimzin;
        number.separator = v.dimdsep;
        number.fraction = v.dimfrac;
        number.desktopSeparators = v.desktopSeparators;
        ToleranceFormat tol;
        tol.limits = limits;
        tol.tolerance = tolerance;
        tol.minus = v.dimtm;
        tol.plus = v.dimtp;
        tol.toleranceZeroSuppression = v.dimtzin;
        tol.toleranceHeightFactor = v.dimtfac;
        tol.tolerancePrecision = v.dimtdec;
        tol.textHeight = height;
        tol.toleranceAlign = v.toleranceAlign;
        tol.measurement = v.measurement;
        std::u16string formatted = formatMeasurementText(value, number, tol, textTemplate);
        // A dimpost with its own "<>" has placed its prefix itself, so valuePrefix is added only
        // without one.
        if (!contains(v.dimpost, u"<>")) formatted = v.valuePrefix + formatted;

        std::u16string alternate;
        if (v.dimalt || hasAltMark)
        {
            int unit = v.dimaltu, fraction = 2;
            // Translates the alternate unit code to the codes of formatNumber. 4 and 5 take the
            // stacking of dimfrac; 6 and 7 are the same two formats with fraction style 2. Codes 2
            // and 8 follow the primary unit when that is 2 or 6; otherwise they give 2 and 6
            // respectively.
            switch (v.dimaltu)
            {
            case 4:
            case 5: fraction = v.dimfrac; break;
            case 6: unit = 4; break;
            case 7: unit = 5; break;
            case 8: unit = v.dimlunit == 2 ? 2 : 6; break;
            case 2: unit = v.dimlunit == 6 ? 6 : 2; break;
            default: break;
            }
            // Starts as a copy of the primary format, so the separators carry over; unit,
            // fraction, precision, roundoff and zero suppression are replaced.
            NumberFormat alt = number;
            alt.unit = unit;
            alt.fraction = fraction;
            alt.precision = v.dimaltd;
            alt.roundoff = v.dimaltrnd;
            alt.zeroSuppression = v.dimaltz;
            ToleranceFormat altTol = tol;
            // The deviations are converted with the value: at a factor of 25.4, 0.1 becomes 2.54.
            altTol.minus = v.dimaltf * v.dimtm;
            altTol.plus = v.dimaltf * v.dimtp;
            altTol.toleranceZeroSuppression = v.dimalttz;
            altTol.tolerancePrecision = v.dimalttd;
            altTol.primary = false;
            // Converts the measurement itself, not the value that dimmzf may have scaled above.
            const std::u16string altText = (contains(v.dimapost, u"[]") ? std::u16string() : v.valuePrefix) +
                                           formatMeasurementText(v.dimaltf * measurement, alt, altTol, v.dimapost);
            std::u16string open = u"[", close = u"]";
            if (limits || (tolerance && std::fabs(v.dimtm - v.dimtp) > 1e-10))
            {
                // A stack is taller than one line, so its brackets grow with it: height 0.18 and
                // dimtfac 1 give 0.432. The codes \o and \l keep overline and underline off the
                // brackets.
                const std::u16string b = sixDecimals(height * 2.4 * v.dimtfac);
                open = u"{\\o\\l\\H" + b + u";[}";
                close = u"{\\o\\l\\H" + b + u";]}";
            }
            alternate = u" " + open + altText + close;
            // Without a "[]" in the user's text the alternate follows the value directly, and so
            // moves with it when "<>" is replaced.
            if (!hasAltMark) formatted += alternate;
        }
        if (hasValueMark)
        {
            const std::size_t mark = dimText.find(u"<>");
            result = dimText.substr(0, mark) + formatted + dimText.substr(mark + 2);
        }
        else
            result = formatted;
        if (hasAltMark)
        {
            // Searched in the result, after the value has gone in, because the replacement has
            // shifted the positions in dimText.
            const std::size_t mark = result.find(u"[]");
            if (mark != std::u16string::npos) result.replace(mark, 2, alternate);
        }
    }
    // The alignment code leads the whole text, user text included: dimtolj 1 gives "\A1;", while 0
    // adds nothing.
    if (v.dimtolj != 0) result = u"\\A" + integerText(v.dimtolj) + u";" + result;
    return result;
}

// Turns the toggles %%o and %%u, in either case, into the paired MText codes: "%%uAB%%u" becomes
// "\LAB\l". The two states are independent, and a toggle left open at the end gets no closing
// code.
std::u16string overlineUnderlineCodes(const std::u16string& text)
{
    std::u16string out;
    bool over = false, under = false;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == u'%' && i + 2 < text.size() && text[i + 1] == u'%')
        {
            const char16_t c = text[i + 2];
            if (c == u'O' || c == u'o')
            {
                out += over ? u"\\o" : u"\\O";
                over = !over;
                i += 2;
                continue;
            }
            if (c == u'U' || c == u'u')
            {
                out += under ? u"\\l" : u"\\L";
                under = !under;
                i += 2;
                continue;
            }
        }
        // Other %% codes, such as %%d and %%p, pass through unchanged, character by character.
        out.push_back(text[i]);
    }
    return out;
}

std::u16string alternateBelowAsParagraph(const std::u16string& text)
{
    std::u16string out = text;
    const std::size_t at = out.find(u"\\X");
    // Only the first \X changes, by its letter alone, so the length of the text stays the same;
    // text without one comes back as it was.
    if (at != std::u16string::npos) out[at + 1] = u'P';
    return out;
}
} // namespace wzdimfmt
