// Display text of a value under a format string: the % codes of cell and
// field formats, numbers through the units text routines, dates through our
// own picture and time-directive formatters (no C library, no process
// locale), printf-style text through the runtime's own formatter only.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "database/annotation/WzDbScale.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "database/tablevalues/WzValue.h"
#include "database/tablevalues/WzValueImpl.h"
#include "runtime/values/WzDbHandle.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzUnitsText.h"

namespace
{
namespace value_format1
{
using Text = std::u16string;
using View = std::u16string_view;
constexpr std::size_t kNone = Text::npos;

Text toText(const WzString& s)
{
    return Text(s.chars(), static_cast<std::size_t>(s.getLength()));
}

WzString toWz(const Text& t)
{
    return WzString(t.c_str(), static_cast<int>(t.size()));
}

bool isDigitChar(char16_t c) { return c >= u'0' && c <= u'9'; }

// Number rule: the digits right after the first occurrence of the code; code
// and digits are removed. Without the code or digits the default, the format
// unchanged. Long digit runs saturate.
int takeNumber(Text& f, View code, int defaultValue, bool* pFound = nullptr)
{
    // The first place where the code stands is the one used; a second one stays in the format.
    const std::size_t p = f.find(code);
    if (p == kNone) return defaultValue;
    std::size_t e = p + code.size();
    std::int64_t v = 0;
    while (e < f.size() && isDigitChar(f[e]))
    {
        // Growth stops once v has reached 100000000, so the largest result is 999999999, which
        // fits an int. The remaining digits are still passed over and removed with the rest.
        if (v < 100000000) v = v * 10 + (f[e] - u'0');
        ++e;
    }
    if (e == p + code.size()) return defaultValue;
    f.erase(p, e - p);
    // Tells a number that was given from a default of the same value, as in "%ct0" against no %ct
    // at all.
    if (pFound) *pFound = true;
    return static_cast<int>(v);
}

// Digits in place after the code (not removed): the number rule of the codes
// whose number is read where they stand.
bool numberAfter(const Text& f, View code, int& value)
{
    const std::size_t p = f.find(code);
    if (p == kNone) return false;
    std::size_t e = p + code.size();
    std::int64_t v = 0;
    while (e < f.size() && isDigitChar(f[e]))
    {
        if (v < 100000000) v = v * 10 + (f[e] - u'0');
        ++e;
    }
    if (e == p + code.size()) return false;
    value = static_cast<int>(v);
    return true;
}

// Counts the backslashes directly before pos. An odd number means that the last one escapes the
// character; in \\] the two belong together and the bracket is a real one.
bool escapedAt(const Text& f, std::size_t pos)
{
    std::size_t n = 0;
    while (pos > n && f[pos - n - 1] == u'\\') ++n;
    return (n & 1) != 0;
}

Text unescape(View t)
{
    Text out;
    for (std::size_t i = 0; i < t.size(); ++i)
    {
        if (t[i] == u'\\' && i + 1 < t.size())
        {
            const char16_t c = t[i + 1];
            // A backslash is dropped before these six characters and kept before others, so a code
            // like \P comes through whole.
            if (c == u',' || c == u'[' || c == u']' || c == u'\'' || c == u'"' || c == u'\\')
            {
                out += c;
                ++i;
                continue;
            }
        }
        out += t[i];
    }
    return out;
}

std::size_t findUnescaped(const Text& f, char16_t c, std::size_t from)
{
    for (std::size_t i = from; i < f.size(); ++i)
        if (f[i] == c && !escapedAt(f, i)) return i;
    return kNone;
}

// Text rule: "[text]" after the code, or digits naming one character.
Text takeText(Text& f, View code, const Text& defaultValue)
{
    // Two forms give the same comma: "%ds[,]" has it in brackets, and "%ds44" names it by its
    // character number.
    const std::size_t p = f.find(code);
    if (p == kNone) return defaultValue;
    const std::size_t q = p + code.size();
    if (q < f.size() && f[q] == u'[')
    {
        const std::size_t close = findUnescaped(f, u']', q + 1);
        if (close != kNone)
        {
            // Only the copy is unescaped; the erase uses positions in the format as written, with
            // its backslashes.
            Text value = unescape(View(f).substr(q + 1, close - q - 1));
            f.erase(p, close + 1 - p);
            return value;
        }
        // A bracket without an end leaves the format unchanged, so the code remains in the text
        // around the number.
        return defaultValue;
    }
    std::size_t e = q;
    std::int64_t v = 0;
    while (e < f.size() && isDigitChar(f[e]))
    {
        if (v < 0x10000) v = v * 10 + (f[e] - u'0');
        ++e;
    }
    if (e == q) return defaultValue;
    f.erase(p, e - p);
    // A number above 65535 names no single unit. The code is removed all the same and the default
    // is used.
    if (v > 0xFFFF) return defaultValue;
    return Text(1, static_cast<char16_t>(v));
}

bool hasCode(const Text& f, View code) { return f.find(code) != kNone; }

// printf-style text is made only from formats holding exactly one directive
// of the argument's kind, with at most two digits per width or precision;
// the length modifiers are dropped so the argument is always read at its
// own size.
bool acceptedFormat(const Text& f, bool integer, Text* pCleaned = nullptr)
{
    Text cleaned;
    int directives = 0;
    std::size_t i = 0;
    while (i < f.size())
    {
        if (f[i] != u'%')
        {
            cleaned += f[i++];
            continue;
        }
        // A percent sign at the very end is doubled, so that the formatter prints it and does not
        // look for a directive.
        if (i + 1 >= f.size())
        {
            cleaned += u"%%";
            break;
        }
        if (f[i + 1] == u'%')
        {
            cleaned += u"%%";
            i += 2;
            continue;
        }
        std::size_t j = i + 1;
        int run = 0;
        Text directive = u"%";
        while (j < f.size())
        {
            const char16_t c = f[j];
            if (isDigitChar(c))
            {
                // A third digit in a row refuses the format, which bounds width and precision at
                // 99. The count starts again at a point, a sign or a length letter: "%10.3f"
                // passes and "%123d" does not.
                if (++run > 2) return false;
                directive += c;
            }
            else if (c == u'.' || c == u'+' || c == u'-')
            {
                run = 0;
                directive += c;
            }
            else if (c == u'l' || c == u'L')
            {
                // The letter is not copied: "%ld" becomes "%d", which matches the 32-bit argument
                // that printInt passes.
                run = 0;
            }
            else
                break;
            ++j;
        }
        if (j >= f.size()) return false;
        const char16_t letter = f[j];
        // Flags and stars that the loop does not know end up here as the letter and are refused. A
        // star would make the formatter take an argument that is not there.
        const bool ok = integer ? (letter == u'd' || letter == u'i')
                                : (letter == u'e' || letter == u'E' || letter == u'f' || letter == u'g' || letter == u'G');
        if (!ok) return false;
        ++directives;
        directive += letter;
        cleaned += directive;
        i = j + 1;
    }
    // One argument is passed, so there has to be exactly one directive: none would lose the value,
    // and two would read past it. pCleaned is written on success alone.
    if (directives != 1) return false;
    if (pCleaned) *pCleaned = cleaned;
    return true;
}

// The format has to be a literal or the cleaned text of acceptedFormat, with one directive for a
// 32-bit integer, because the formatter trusts it to describe the argument.
Text printInt(const Text& format, std::int32_t v)
{
    WzString s;
    s.format(reinterpret_cast<const char16_t*>(format.c_str()), v);
    return toText(s);
}

Text printDouble(const Text& format, double v)
{
    WzString s;
    s.format(reinterpret_cast<const char16_t*>(format.c_str()), v);
    return toText(s);
}

// A format that is refused, among them the empty one, falls back to plain %d, so the number is
// shown without the text around it.
Text intText(const Text& f, std::int32_t v)
{
    Text cleaned;
    if (acceptedFormat(f, true, &cleaned)) return printInt(cleaned, v);
    return printInt(u"%d", v);
}

Text doubleText(const Text& f, double v)
{
    Text cleaned;
    if (acceptedFormat(f, false, &cleaned)) return printDouble(cleaned, v);
    return printDouble(u"%g", v);
}

// The thousands separator of the host; the process locale is never read.
const Text& hostThousandsSeparator()
{
    static const Text kSeparator = u",";
    return kSeparator;
}

// Puts the decimal and thousands separators into a decimal text.
Text applySeparators(const Text& number, const Text& decimal, const Text& thousands)
{
    // Finds the first run of digits, which is the part that gets grouped. A sign or other text
    // ahead of it is kept, and a text without digits comes back unchanged.
    std::size_t start = 0;
    while (start < number.size() && !isDigitChar(number[start])) ++start;
    std::size_t end = start;
    while (end < number.size() && isDigitChar(number[end])) ++end;
    Text out = number.substr(0, start);
    const std::size_t digits = end - start;
    for (std::size_t k = 0; k < digits; ++k)
    {
        // Counts the digits still to come, so that groups are formed from the right: for 1234567 a
        // separator goes in before k = 1 and k = 4, which gives 1,234,567.
        if (k > 0 && !thousands.empty() && (digits - k) % 3 == 0) out += thousands;
        out += number[start + k];
    }
    Text rest = number.substr(end);
    // A point is replaced where it directly follows the first digit run; points further on stay.
    if (!rest.empty() && rest[0] == u'.') rest = decimal + rest.substr(1);
    return out + rest;
}

// Prefix and suffix code: "%ps[prefix,suffix]".
void applyPs(Text& f, Text& out, Text& suffix)
{
    const std::size_t first = f.find(u'%');
    if (first == kNone) return;
    // Looks for "ps[" without its percent sign. The loop below then finds the sign that belongs to
    // it.
    const std::size_t k = f.find(u"ps[", first + 1);
    if (k == kNone)
    {
        const std::size_t bare = f.find(u"%ps");
        if (bare != kNone) f.erase(bare, 3);
        return;
    }
    std::size_t open = kNone;
    int depth = 0;
    // Keeps the last percent sign that is neither escaped nor inside brackets; the erase starts
    // there. In "%lu2%ps[$, USD]" it is the one at 4, so out gets "$", suffix gets " USD" and
    // "%lu2" is left.
    for (std::size_t i = 0; i < k; ++i)
    {
        if (escapedAt(f, i)) continue;
        if (f[i] == u'[') ++depth;
        else if (f[i] == u']' && depth > 0) --depth;
        else if (f[i] == u'%' && depth == 0) open = i;
    }
    if (open == kNone) return;
    const std::size_t close = findUnescaped(f, u']', k + 3);
    if (close == kNone) return;
    const Text inner = f.substr(k + 3, close - k - 3);
    const std::size_t comma = findUnescaped(inner, u',', 0);
    // Without a comma it can't be told which part is which, and the format stays as it is.
    if (comma == kNone) return;
    out.insert(0, unescape(View(inner).substr(0, comma)));
    suffix += unescape(View(inner).substr(comma + 1));
    f.erase(open, close + 1 - open);
}

// Editing form of a decimal number: every digit a double carries.
Text exactDecimalText(double x)
{
    if (x == 0.0) return u"0.000000000000000";
    if (!std::isfinite(x)) return printDouble(u"%g", x);
    Text out;
    // Counts characters and not digits: 16 digits and the point. A minus sign takes one more,
    // hence the 18 below.
    std::size_t limit = 17;
    if (x < 0)
    {
        out += u'-';
        x = -x;
        limit = 18;
    }
    // Outside this range a fixed form would hold too few useful digits or too many, so the number
    // goes out with an exponent.
    if (x > 999998.0 || !(x > 1e-5)) return out + printDouble(u"%.15E", x);
    Text digits = printDouble(u"%.19f", x);
    // Zeros right after the point carry no digits, so the limit grows by their number: 0.05 has
    // one and gets 18 characters. The range test above allows at most four, which makes 21, just
    // the length that %.19f gives.
    if (x < 1.0) limit += static_cast<std::size_t>(-std::ceil(std::log10(x)));
    out += digits;
    // The text is cut and not rounded, so the digits shown are those of the double itself.
    if (out.size() > limit) out.resize(limit);
    return out;
}

struct UnitsSettings
{
    int luprec = 4, lunits = 2, aunits = 0, auprec = 2;
    double angbase = 0.0;
    bool clockwise = false;
    // Tells real settings from the defaults above, which also apply when there is no database.
    // Some formats choose other fallbacks in that case.
    bool present = false;
};

UnitsSettings settingsOf(WzDbDatabase* pDb)
{
    UnitsSettings s;
    if (!pDb) return s;
    s.present = true;
    s.luprec = pDb->getLUPREC();
    s.lunits = pDb->getLUNITS();
    s.aunits = pDb->getAUNITS();
    s.auprec = pDb->getAUPREC();
    s.angbase = pDb->getANGBASE();
    s.clockwise = pDb->getANGDIR();
    return s;
}

// The units routines' text of a length, with our separators; an error of the
// routines leaves the number out.
Text lengthText(double x, int units, int precision, int zs, const Text& decimal, const Text& thousands)
{
    try
    {
        const Text raw = toText(formatLengthText(x, units, precision, zs, 0));
        return applySeparators(raw, decimal, thousands);
    }
    catch (const WzError&)
    {
        return Text();  // the number is left out; prefix and suffix still follow
    }
}

double applyConversion(Text& f, double x)
{
    // Noted before takeNumber removes the code. Afterwards this is the place of the character that
    // followed the number, which codes 8 and 9 expect to be an opening bracket.
    const std::size_t at = f.find(u"%ct");
    bool found = false;
    const int n = takeNumber(f, u"%ct", 0, &found);
    if (!found) return x;
    switch (n)
    {
    // A value within 1e-10 of zero is returned as it is, since its inverse would be huge or
    // infinite.
    case 1: case 5: case 7: return std::fabs(x) > 1e-10 ? 1.0 / x : x;
    case 2: return x * 12.0;
    case 3: return std::fabs(x) > 1e-10 ? 1.0 / (12.0 * x) : x;
    case 4: return x / 144.0;
    case 8: case 9:
    {
        if (at >= f.size() || f[at] != u'[') return x;
        const std::size_t close = f.find(u']', at);
        if (close == kNone) return x;
        // With "%ct8[2.54]" a value of 10 becomes 25.4, and with code 9 it becomes 0.254. A factor
        // that is not finite leaves the value alone, though its bracket is gone from the format by
        // then.
        const WzString number = toWz(f.substr(at + 1, close - at - 1));
        const double d = number.toDouble();
        f.erase(at, close + 1 - at);
        if (!std::isfinite(d)) return x;
        if (n == 8) return d * x;
        return std::fabs(x) > 1e-10 ? d / x : x;
    }
    default: return x;
    }
}

// Works on its own copy of the format, from which the codes are taken one after another; what is
// left is the text around the number. It returns false without a %lu code or for units outside 1
// to 6, and out may hold the prefix by then.
bool linearFormat(Text f, double x, std::int32_t options, WzDbDatabase* pDb, Text& out)
{
    const bool editing = (options & WzValue::kFormatEditing) != 0;
    const UnitsSettings db = settingsOf(pDb);
    Text suffix;
    // Goes first, so that a percent sign inside the prefix or suffix is not taken for one of the
    // codes below.
    if (!editing) applyPs(f, out, suffix);
    int zs = takeNumber(f, u"%zs", 0);
    Text decimal = takeText(f, u"%ds", u".");
    Text thousands = takeText(f, u"%th", Text());
    // "%th1" gives the character with number 1, which stands for the host's separator and is not
    // meant to be printed.
    if (thousands == Text(1, char16_t(1))) thousands = hostThousandsSeparator().substr(0, 9);
    int precision = takeNumber(f, u"%pr", db.luprec);
    if (options & WzValue::kFormatFullPrecision) precision = 16;
    if (!editing)
    {
        // Left out in editing, where the user has to see the stored value and not a converted one.
        x = applyConversion(f, x);
        bool qf = false;
        takeNumber(f, u"%qf", 0, &qf);
        if (qf && zs == 0) zs = 10;
    }
    // The place is kept before the code goes, because it then divates the rest: in "a %lu2 b" the
    // text before it is "a " and the text from it on is " b".
    const std::size_t at = f.find(u"%lu");
    if (at == kNone) return false;
    int units = takeNumber(f, u"%lu", 2);
    if (units < 1 || units > 6) return false;
    // Units 6 means the setting of the database, or decimal when there is none.
    if (units == 6) units = db.present ? db.lunits : 2;
    if (!editing)
    {
        out += f.substr(0, at);
        // The format's own text comes between the number and the %ps suffix.
        suffix = f.substr(std::min(at, f.size())) + suffix;
    }
    else
    {
        // In editing the precision of the format gives way to the finest one, so that a value
        // accepted unchanged loses as little as possible. Scientific units are shown as decimal
        // ones where units 5 were asked for.
        if (units == 5) { units = 2; precision = 16; zs = 0; }
        else if (units == 3 || units == 4) { precision = 15; zs = 11; }
        else { precision = 16; zs = 0; }
        decimal = u".";
        thousands.clear();
    }
    if (editing && units == 2)
        out += exactDecimalText(x);
    else
        out += lengthText(x, units, precision, zs, decimal, thousands);
    if (!editing) out += suffix;
    return true;
}

bool angularFormat(Text f, double x, std::int32_t options, WzDbDatabase* pDb, Text& out)
{
    const bool editing = (options & WzValue::kFormatEditing) != 0;
    const UnitsSettings db = settingsOf(pDb);
    Text suffix;
    if (!editing) applyPs(f, out, suffix);
    int zs = takeNumber(f, u"%zs", 0);
    Text decimal = takeText(f, u"%ds", u".");
    int precision = takeNumber(f, u"%pr", db.auprec);
    if (editing || (options & WzValue::kFormatFullPrecision)) precision = 16;
    const std::size_t at = f.find(u"%au");
    if (at == kNone) return false;
    int units = takeNumber(f, u"%au", 2);
    // 5 stands for the database's units and is the highest number taken; a larger one fails and
    // leaves no number.
    if (static_cast<unsigned>(units) > 5u) return false;
    if (units == 5 || editing)
    {
        units = db.present ? db.aunits : 0;
        if (editing)
        {
            decimal = u".";
            zs = 8;
        }
    }
    if (!editing)
    {
        out += f.substr(0, at);
        suffix = f.substr(std::min(at, f.size())) + suffix;
    }
    // Applied when a database gives a base angle and a direction, in this order: with base 1.0,
    // clockwise, an angle of 1.5 becomes 0.5 and then -0.5.
    if (db.present)
    {
        x -= db.angbase;
        if (db.clockwise) x = -x;
    }
    try
    {
        out += applySeparators(toText(formatAngleText(x, units, precision, zs, 0)), decimal, Text());
    }
    catch (const WzError&)
    {
        // The routines cannot write these units yet: the number is left out.
    }
    if (!editing) out += suffix;
    return true;
}

bool pointFormat(Text f, const double (&xyz)[3], std::int32_t options, WzDbDatabase* pDb, Text& out)
{
    const bool editing = (options & WzValue::kFormatEditing) != 0;
    const UnitsSettings db = settingsOf(pDb);
    // Has to be worked out before the codes are removed below, or a format made of nothing else
    // would look unusable.
    const bool usable = f.empty() || hasCode(f, u"%ls") || hasCode(f, u"%ps") || hasCode(f, u"%ds") ||
                        hasCode(f, u"%th") || hasCode(f, u"%zs");
    Text suffix;
    if (!editing) applyPs(f, out, suffix);
    int zs = takeNumber(f, u"%zs", 0);
    Text decimal = takeText(f, u"%ds", u".");
    Text thousands = takeText(f, u"%th", Text());
    // The format is also empty here when the codes taken so far were all it had. The precision is
    // then 6, even with a database.
    int precision = f.empty() ? 6 : takeNumber(f, u"%pr", db.present ? db.luprec : 6);
    // A sum of 1 for x, 2 for y and 4 for z, so "%pt3" shows x and y, and the default 7 shows all
    // three.
    const int which = takeNumber(f, u"%pt", 7);
    Text listSeparator = takeText(f, u"%ls", u",");
    const bool hasUnits = hasCode(f, u"%lu");
    if (!hasUnits && !usable)
    {
        // Replaces what applyPs put into out. formatTo hands this text to its caller together with
        // the false result.
        out = f;
        return false;
    }
    const std::size_t at = f.find(u"%lu");
    int units = takeNumber(f, u"%lu", 2);
    Text before, after;
    // Without %lu there is no place to divide the text, so all of it follows the coordinate. Both
    // parts are repeated around each coordinate that is shown.
    if (at == kNone)
        after = f;
    else
    {
        before = f.substr(0, at);
        after = f.substr(std::min(at, f.size()));
    }
    bool bracket = false;
    if (!editing)
    {
        if (options & WzValue::kFormatFullPrecision) precision = 16;
    }
    else
    {
        if (units == 3 || units == 4) { precision = 15; zs = 11; }
        else if (units == 5) { units = 2; precision = 16; zs = 0; }
        else { precision = 16; zs = 0; }
        decimal = u".";
        thousands.clear();
        listSeparator = u",";
        // Brackets go around the list unless x, y or z is asked for alone.
        if (which != 1 && which != 2 && which != 4)
        {
            out += u'[';
            bracket = true;
        }
    }
    const bool sel[3] = {(which & 1) != 0, (which & 2) != 0, (which & 4) != 0};
    for (int k = 0; k < 3; ++k)
    {
        if (!sel[k]) continue;
        if (editing && units == 2)
            out += exactDecimalText(xyz[k]);
        else
            out += before + lengthText(xyz[k], units, precision, zs, decimal, thousands) + after;
        bool more = false;
        // Looks ahead for a further selected coordinate, so that "%pt5" gives x and z with one
        // separator between them and none at the end.
        for (int m = k + 1; m < 3; ++m) more = more || sel[m];
        if (more) out += listSeparator + u" ";
    }
    if (!editing) out += suffix;
    else if (bracket) out += u']';
    return true;
}

Text applyTextCase(const Text& format, Text out)
{
    int n = 0;
    // The code is looked up in the format, not in the text to be changed, and stays there. Without
    // a number the text is returned unchanged.
    if (out.empty() || !numberAfter(format, u"%tc", n)) return out;
    WzString s = toWz(out);
    switch (n)
    {
    case 1: s.makeUpper(); return toText(s);
    case 2: s.makeLower(); return toText(s);
    case 3:
    {
        WzString head = toWz(out.substr(0, 1));
        head.makeUpper();
        return toText(head) + out.substr(1);
    }
    case 4:
    {
        Text r;
        bool upperNext = true;
        for (char16_t c : out)
        {
            if (upperNext)
            {
                WzString one = toWz(Text(1, c));
                one.makeUpper();
                r += toText(one);
            }
            else
                r += c;
            // A space alone starts a new word, and the other letters stay as they are: "new
            // york-side" becomes "New York-side".
            upperNext = c == u' ';
        }
        return r;
    }
    default: return out;
    }
}

Text applyFileName(const Text& format, Text s)
{
    int n = 0;
    if (!numberAfter(format, u"%fn", n)) return s;
    // Without bit 4 the last four characters go, whatever they are, which fits a point and a
    // three-letter extension. A shorter name becomes empty.
    if (!(n & 0x4)) s.resize(s.size() > 4 ? s.size() - 4 : 0);
    const std::size_t back = s.rfind(u'\\');
    const std::size_t slash = s.rfind(u'/');
    std::size_t sep = kNone;
    if (back != kNone) sep = back;
    // A path may use either slash, and the later one ends the folder part.
    if (slash != kNone && (sep == kNone || slash > sep)) sep = slash;
    if (sep == kNone) return s;
    // For C:\work\plan.dwg, "%fn2" gives plan, "%fn6" gives plan.dwg, "%fn1" gives C:\work and
    // "%fn7" the whole path. A name without a separator has already been returned for every
    // number.
    if (n & 0x2) return (n & 0x1) ? s : s.substr(sep + 1);
    return s.substr(0, sep);
}

Text byteSizeText(const Text& format, std::int32_t v)
{
    int n = 0;
    numberAfter(format, u"%by", n);
    // Takes the code to be the last four characters of the format, and keeps what precedes it as
    // the printf-style part.
    const Text f = format.size() > 4 ? format.substr(0, format.size() - 4) : Text();
    Text cleaned;
    switch (n)
    {
    case 1:
        if (acceptedFormat(f, true, &cleaned)) return printInt(cleaned, v);
        return printInt(u"%u", v);
    // Read as unsigned, so that a size of 2 GB or more, which is negative in the 32-bit value,
    // comes out positive. With "%.1f KB%by2" a value of 1536 gives "1.5 KB".
    case 2: return doubleText(f, static_cast<std::uint32_t>(v) / 1024.0);
    case 3: return doubleText(f, static_cast<std::uint32_t>(v) / 1048576.0);
    default: return Text();
    }
}

Text booleanText(const Text& format, bool b)
{
    int n = 0;
    if (!numberAfter(format, u"%bl", n)) return Text();
    Text out;
    switch (n)
    {
    case 1: out = b ? u"True" : u"False"; break;
    case 2: out = b ? u"Yes" : u"No"; break;
    case 3: out = b ? u"On" : u"Off"; break;
    case 4: out = b ? u"Enabled" : u"Disabled"; break;
    default: out = b ? u"1" : u"0"; break;
    }
    // What stands before the four characters of the code may hold a case code: "%tc1%bl2" gives
    // "YES" for true.
    const Text f = format.size() > 4 ? format.substr(0, format.size() - 4) : Text();
    return applyTextCase(f, out);
}

Text lineweightText(const Text& format, std::int32_t v)
{
    if (v == -3) return u"Default";
    if (v == -2) return u"ByBlock";
    if (v == -1) return u"ByLayer";
    if (v < -3) return Text();
    Text f = format;
    int codes = 0;
    char16_t unit = 0;
    // Removes each code with the character after it and searches on from the same place, since the
    // text has moved up. With several codes the last unit counts.
    for (std::size_t p = f.find(u"%lw"); p != kNone; p = f.find(u"%lw", p))
    {
        ++codes;
        const std::size_t len = p + 3 < f.size() ? 4 : 3;
        unit = len == 4 ? f[p + 3] : 0;
        f.erase(p, len);
    }
    double value = v;
    // A value of 25 becomes 0.25 with unit 1 and about 0.0098 with unit 2; without one it stays
    // 25.
    if (unit == u'1') value = v / 100.0;
    else if (unit == u'2') value = v / 2540.0;
    f.erase(std::remove(f.begin(), f.end(), u'\\'), f.end());
    Text cleaned;
    // The codes are gone by now, so acceptedFormat sees just the printf-style part, as in
    // "%.2f%lw1". A format it refuses gives the fixed text below, whatever the value.
    if (codes >= 1 && codes <= 6 && acceptedFormat(f, false, &cleaned)) return printDouble(cleaned, value);
    return u"0.00";
}

Text scaleNameText(double v, WzDbDatabase* pDb)
{
    if (!pDb) return Text();
    try
    {
        WzDbObjectPtr pNod = pDb->namedObjectsDictionaryId().open();
        // The plain pointer refers to the object held by pNod, which has to stay alive as long as
        // pDict is used. The same goes for the list and its entries below.
        auto* pDict = dynamic_cast<WzDbDictionary*>(pNod.get());
        if (!pDict) return Text();
        WzDbObjectId listId;
        if (!pDict->getAt(WzString(u"ACAD_SCALELIST"), listId) || !listId.isValid()) return Text();
        WzDbObjectPtr pListObject = listId.open();
        auto* pList = dynamic_cast<WzDbDictionary*>(pListObject.get());
        if (!pList) return Text();
        for (WzDbDictionaryIteratorPtr it = pList->newIterator(); it && !it->done(); it->next())
        {
            WzDbObjectPtr pEntry = it->getObject(0);
            auto* pScale = dynamic_cast<WzDbScale*>(pEntry.get());
            // Ratios are compared within 1e-10 because they are computed numbers. The first match
            // in the iterator's order gives the name, and entries that are no scales are passed
            // over.
            if (pScale && std::fabs(pScale->scaleRatio() - v) <= 1e-10) return toText(pScale->scaleName());
        }
    }
    catch (const WzError&)
    {
        // A scale list that does not open gives no name, as a missing one does.
    }
    return Text();
}

// ---- dates -------------------------------------------------------------

struct CivilTime
{
    std::int64_t year;
    // month and day count from 1, weekday from 0 for Sunday and yearDay from 0 for 1 January, so
    // the name tables are indexed by month - 1 and by weekday itself.
    int month, day, hour, minute, second, weekday, yearDay;
};

// Seconds since 1970 to a UTC calendar time; false outside the years 1-9999.
bool civilFromSeconds(std::int64_t seconds, CivilTime& t)
{
    // 9999-12-31 23:59:59 and 0001-01-01 00:00:00 relative to 1970.
    constexpr std::int64_t kMin = -62135596800LL;
    constexpr std::int64_t kMax = 253402300799LL;
    if (seconds < kMin || seconds > kMax) return false;
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    // Borrows a day for times before 1970, so that hour, minute and second are not negative.
    if (rest < 0)
    {
        rest += 86400;
        --days;
    }
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    // Adding 11 keeps the sum positive for days before 1970, where the remainder may be as low as
    // -6. Day 0 gives 11 % 7 = 4, Thursday, and day -1 gives 3, Wednesday.
    t.weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.year = yoe + era * 400 + (t.month <= 2 ? 1 : 0);
    static const int kCumulative[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
    // The table is for a common year, so dates from March on get one more in a leap year: 1 March
    // 2024 is 59 + 1 - 1 + 1 = 60.
    t.yearDay = kCumulative[t.month - 1] + t.day - 1 + (leap && t.month > 2 ? 1 : 0);
    return true;
}

const char16_t* const kDayNames[7] = {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};
const char16_t* const kMonthNames[12] = {u"January", u"February", u"March", u"April", u"May", u"June",
                                         u"July", u"August", u"September", u"October", u"November", u"December"};

Text number(std::int64_t v, int width)
{
    Text digits;
    const bool negative = v < 0;
    // Negated as an unsigned number, because the lowest 64-bit value has no positive counterpart
    // and a signed negation would overflow.
    std::uint64_t u = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    do
    {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + u % 10));
        u /= 10;
    } while (u);
    while (static_cast<int>(digits.size()) < width) digits.insert(digits.begin(), u'0');
    return negative ? u"-" + digits : digits;
}

Text abbreviation(const char16_t* name) { return Text(name).substr(0, 3); }

// Case matters in these two sets: M is the month and m the minute.
bool isDateLetter(char16_t c) { return c == u'd' || c == u'M' || c == u'y' || c == u'g'; }
bool isTimeLetter(char16_t c) { return c == u'h' || c == u'H' || c == u'm' || c == u's' || c == u't'; }

// A date or time picture: runs of the picture letters of its kind, quoted
// text, everything else as it stands.
Text pictureText(const Text& picture, const CivilTime& t, bool date)
{
    Text out;
    std::size_t i = 0;
    while (i < picture.size())
    {
        const char16_t c = picture[i];
        if (c == u'\'')
        {
            // Quoted text is copied without its quotes, letters included. An opening quote without
            // a partner runs to the end of the picture.
            const std::size_t close = picture.find(u'\'', i + 1);
            const std::size_t end = close == kNone ? picture.size() : close;
            out += picture.substr(i + 1, end - i - 1);
            i = close == kNone ? picture.size() : close + 1;
            continue;
        }
        // Letters of the other kind are copied as plain text, which is why dateText divides a
        // mixed picture before it calls this.
        const bool letter = date ? isDateLetter(c) : isTimeLetter(c);
        if (!letter)
        {
            out += c;
            ++i;
            continue;
        }
        std::size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c) ++run;
        i += run;
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        const int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
        switch (c)
        {
        case u'd':
            if (run == 1) out += number(t.day, 1);
            else if (run == 2) out += number(t.day, 2);
            else if (run == 3) out += abbreviation(kDayNames[t.weekday]);
            else out += kDayNames[t.weekday];
            break;
        case u'M':
            if (run == 1) out += number(t.month, 1);
            else if (run == 2) out += number(t.month, 2);
            else if (run == 3) out += abbreviation(kMonthNames[t.month - 1]);
            else out += kMonthNames[t.month - 1];
            break;
        case u'y':
            // For 2005 one y gives 5, two give 05, and three or more give 2005.
            if (run == 1) out += number(t.year % 100, 1);
            else if (run == 2) out += number(t.year % 100, 2);
            else out += number(t.year, 4);
            break;
        case u'g': out += u"A.D."; break;
        case u'h': out += number(hour12, run >= 2 ? 2 : 1); break;
        case u'H': out += number(t.hour, run >= 2 ? 2 : 1); break;
        case u'm': out += number(t.minute, run >= 2 ? 2 : 1); break;
        case u's': out += number(t.second, run >= 2 ? 2 : 1); break;
        case u't': out += run >= 2 ? (t.hour < 12 ? u"AM" : u"PM") : (t.hour < 12 ? u"A" : u"P"); break;
        default: break;
        }
    }
    return out;
}

// One C time directive (with its optional '#' flag) and the text after it,
// in C-locale texts; false for directives outside our list.
bool timeDirectiveText(const Text& f, const CivilTime& t, Text& out)
{
    std::size_t i = 1;  // f[0] is '%'
    bool alternate = false;
    if (i < f.size() && f[i] == u'#')
    {
        alternate = true;
        ++i;
    }
    if (i >= f.size()) return false;
    const char16_t c = f[i];
    // The '#' flag drops the leading zero: the fifth day is 05 with %d and 5 with %#d.
    const int w = alternate ? 1 : 2;
    const int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
    switch (c)
    {
    case u'a': out = abbreviation(kDayNames[t.weekday]); break;
    case u'A': out = kDayNames[t.weekday]; break;
    case u'b': out = abbreviation(kMonthNames[t.month - 1]); break;
    case u'B': out = kMonthNames[t.month - 1]; break;
    case u'c':
        out = alternate ? Text(kDayNames[t.weekday]) + u", " + kMonthNames[t.month - 1] + u" " + number(t.day, 1) +
                              u", " + number(t.year, 4) + u" " + number(t.hour, 2) + u":" + number(t.minute, 2) +
                              u":" + number(t.second, 2)
                        : number(t.month, 2) + u"/" + number(t.day, 2) + u"/" + number(t.year % 100, 2) + u" " +
                              number(t.hour, 2) + u":" + number(t.minute, 2) + u":" + number(t.second, 2);
        break;
    case u'd': out = number(t.day, w); break;
    case u'H': out = number(t.hour, w); break;
    case u'I': out = number(hour12, w); break;
    case u'j': out = number(t.yearDay + 1, alternate ? 1 : 3); break;
    case u'm': out = number(t.month, w); break;
    case u'M': out = number(t.minute, w); break;
    case u'p': out = t.hour < 12 ? u"AM" : u"PM"; break;
    case u'S': out = number(t.second, w); break;
    case u'w': out = number(t.weekday, 1); break;
    case u'x':
        out = alternate ? Text(kDayNames[t.weekday]) + u", " + kMonthNames[t.month - 1] + u" " + number(t.day, 1) +
                              u", " + number(t.year, 4)
                        : number(t.month, 2) + u"/" + number(t.day, 2) + u"/" + number(t.year % 100, 2);
        break;
    case u'X': out = number(t.hour, 2) + u":" + number(t.minute, 2) + u":" + number(t.second, 2); break;
    case u'y': out = number(t.year % 100, w); break;
    case u'Y': out = number(t.year, 1); break;
    case u'%': out = u"%"; break;
    default: return false;
    }
    // Text behind the directive is copied as it stands; dateText made sure that it holds no
    // further percent sign.
    out += f.substr(i + 1);
    return true;
}

constexpr std::size_t kMaxDateText = 256;

Text dateText(Text f, std::int64_t seconds)
{
    CivilTime t{};
    if (!civilFromSeconds(seconds, t)) return Text();
    // The long form is the default: 0 seconds gives "Thursday, January 1, 1970 00:00:00".
    if (f.empty()) f = u"%#c";
    if (f.size() > kMaxDateText) return Text();
    Text out;
    // The last percent sign decides, and what stands before it is left out: "%Y-%m" gives the
    // month alone.
    const std::size_t lastPercent = f.rfind(u'%');
    if (lastPercent != kNone)
    {
        if (!timeDirectiveText(f.substr(lastPercent), t, out)) return Text();
    }
    else
    {
        // A format without a percent sign is a picture. It is divided where the first letter of
        // the second kind stands, and quoted text is searched as well.
        std::size_t firstDate = kNone, firstTime = kNone;
        for (std::size_t i = 0; i < f.size(); ++i)
        {
            if (firstDate == kNone && isDateLetter(f[i])) firstDate = i;
            if (firstTime == kNone && isTimeLetter(f[i])) firstTime = i;
        }
        Text datePicture, timePicture;
        // A picture without time letters, even one with no letters at all, goes through as a date.
        if (firstTime == kNone) datePicture = f;
        else if (firstDate == kNone) timePicture = f;
        else if (firstTime > firstDate)
        {
            timePicture = f.substr(firstTime);
            // The character before the first time letter is dropped as the divider: "M/d/yyyy
            // h:mm" splits into "M/d/yyyy" and "h:mm", and the space is put back when the two are
            // joined.
            datePicture = f.substr(0, firstTime > 0 ? firstTime - 1 : 0);
        }
        else
        {
            datePicture = f.substr(firstDate);
            timePicture = f.substr(0, firstDate > 0 ? firstDate - 1 : 0);
        }
        const Text d = datePicture.empty() ? Text() : pictureText(datePicture, t, true);
        const Text h = timePicture.empty() ? Text() : pictureText(timePicture, t, false);
        // The date comes first in the result even where the picture began with the time.
        out = d;
        if (!d.empty() && !h.empty()) out += u' ';
        out += h;
    }
    if (out.size() >= kMaxDateText) return Text();
    return out;
}

Text handleText(const WzDbObjectId& id)
{
    return toText(id.isNull() ? WzString(u"0") : id.handleRef().toHexString());
}
} // namespace value_format1
} // namespace

bool WzValueImpl::formatTo(const WzString& formatString, WzString& result, std::int32_t options, WzDbDatabase* pDb) const
{
    using namespace value_format1;
    result = WzString();
    // A value without content has an empty text, and that counts as success.
    if (m_valueFlags & WzValue::kFlagNoContent) return true;
    Text f = toText(formatString);
    Text front;
    // Taken out before a formatter sees the format, so that its text is not searched for codes.
    // "%tf[abc]%d" with 5 gives "abc5".
    const std::size_t tf = f.find(u"%tf");
    if (tf != kNone)
    {
        const std::size_t close = f.find(u']', tf + 4);
        if (close != kNone)
        {
            front = f.substr(tf + 4, close - (tf + 4));
            f.erase(tf, close + 1 - tf);
        }
        else
            f.erase(tf, std::min<std::size_t>(4, f.size() - tf));
    }
    Text out;
    bool ok = true;
    switch (m_dataType)
    {
    case WzValue::kDataLong:
    {
        const std::int32_t v = kind() == kInt32 ? asInt32() : 0;
        // The first code found in this order decides, whatever its place in the format. So a long
        // with %ds prints as a plain number even if %lu is there too.
        if (hasCode(f, u"%by")) out = byteSizeText(f, v);
        else if (hasCode(f, u"%bl")) out = booleanText(f, v != 0);
        else if (hasCode(f, u"%lw")) out = lineweightText(f, v);
        else if (hasCode(f, u"%ds")) out = printInt(u"%d", v);
        else if (hasCode(f, u"%x")) out = printInt(u"%x", v);
        else if (hasCode(f, u"%X")) out = printInt(u"%X", v);
        else if (hasCode(f, u"%lu")) ok = linearFormat(f, v, options, pDb, out);
        else if (hasCode(f, u"%au")) ok = angularFormat(f, v, options, pDb, out);
        else out = intText(f, v);
        break;
    }
    case WzValue::kDataDouble:
    {
        const double v = kind() == kDouble ? asDouble() : 0.0;
        if (hasCode(f, u"%lu")) ok = linearFormat(f, v, options, pDb, out);
        else if (hasCode(f, u"%au")) ok = angularFormat(f, v, options, pDb, out);
        else if (f.empty() || hasCode(f, u"%ct") || hasCode(f, u"%ps") || hasCode(f, u"%ds") || hasCode(f, u"%th") ||
                 hasCode(f, u"%zs"))
            ok = linearFormat(f + u"%lu2%pr6", v, options, pDb, out);
        else if (hasCode(f, u"%sn"))
        {
            out = scaleNameText(v, pDb);
            // No matching scale, or no database, shows the number itself with six decimals.
            if (out.empty()) out = printDouble(u"%.6f", v);
        }
        else if (hasCode(f, u"%q") || hasCode(f, u"%en")) out = printDouble(u"%g", v);
        else out = doubleText(f, v);
        break;
    }
    case WzValue::kDataString:
        out = kind() == kString ? toText(asString()) : Text();
        // The file name is cut out before the case changes, so that capitals at the start fall on
        // the part shown and not on the folder ahead of it.
        if (hasCode(f, u"%fn")) out = applyFileName(f, out);
        out = applyTextCase(f, out);
        break;
    case WzValue::kDataDate:
        // Content of another kind counts as 0 seconds and shows as 1970-01-01.
        out = dateText(f, kind() == kInt64 ? asInt64() : 0);
        break;
    case WzValue::kDataPoint2d:
    case WzValue::kDataPoint3d:
    {
        double xyz[3] = {0.0, 0.0, 0.0};
        if (kind() == kPoint2d)
        {
            xyz[0] = asPoint2d().x;
            xyz[1] = asPoint2d().y;
        }
        else if (kind() == kPoint3d)
        {
            xyz[0] = asPoint3d().x;
            xyz[1] = asPoint3d().y;
            // A 2D value that holds a 3D content keeps z at 0.0.
            if (m_dataType == WzValue::kDataPoint3d) xyz[2] = asPoint3d().z;
        }
        ok = pointFormat(f, xyz, options, pDb, out);
        break;
    }
    case WzValue::kDataObjectId:
        out = handleText(kind() == kObjectId ? asObjectId() : WzDbObjectId());
        break;
    default:
        ok = false;
        break;
    }
    // On failure the text of %tf is left out, and the result holds just what the formatter had put
    // into out.
    result = toWz(ok ? front + out : out);
    return ok;
}
