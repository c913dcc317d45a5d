// The DIESEL evaluator: expansion, the collection of a call's fields, the
// argument readers and the function table.

#include "database/diesel/WzDiesel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/values/WzDateTime.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzNumberText.h"
#include "runtime/text/WzString.h"
#include "runtime/text/WzUnitsText.h"

// A named namespace rather than an anonymous one: unity builds put this file
// beside others, and its helpers have short names.
namespace wzdiesel
{
using Text = std::u16string;
using View = std::u16string_view;

constexpr std::size_t kLimit = std::size_t(kDieselOutputLimit);
// The function name counts as a field, so a call has at most nine arguments.
constexpr std::size_t kMaxFields = 10;
constexpr int kMaxEvalNesting = 32;
const View kOverflow = u" $(++)";

// One evaluation: the service, how deep expansions nest and how deep EVAL
// nests. Both counters belong to this evaluation alone.
struct DieselRun
{
    // Held by reference: the service must outlive the run.
    WzDieselService& service;
    int depth = 0;
    int evalNesting = 0;
};

// Counts one level for as long as it lives. The destructor takes the level back on every way out
// of a scope, early returns and exceptions included, so a failed call cannot leave the counters
// too high.
class Nested
{
public:
    explicit Nested(int& counter) noexcept : m_counter(counter) { ++m_counter; }
    ~Nested() { --m_counter; }
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;

private:
    int& m_counter;
};

int expand(DieselRun& run, View in, Text& out);

// --- collecting a call's fields --------------------------------------------------------------

// From after "(" to its ")": the fields, quotes dropped. False (the position
// at the end of the text) for an unclosed call, more than 10 fields or more
// than 236 characters of fields.
bool collectFields(View in, std::size_t& i, std::vector<Text>& fields)
{
    // Nested calls are copied unexpanded, to be expanded later by the argument readers, which is
    // why a handler can skip an argument altogether. As each level drops its quotes, a nested call
    // that needs its own must be quoted with them doubled: "$(strlen,""a,b"")" becomes the field
    // $(strlen,"a,b").
    fields.clear();
    Text current;
    std::size_t collected = 0;
    int depth = 0;
    bool quoted = false;
    while (i < in.size())
    {
        const char16_t c = in[i++];
        if (c == u'"')
        {
            if (!quoted)
                quoted = true;
            else if (i < in.size() && in[i] == u'"')
            {
                // A doubled quote inside quotes stands for one quote character and counts once
                // toward the limit.
                current += u'"';
                ++collected;
                ++i;
            }
            else
                quoted = false;
        }
        else if (c == u'(')
        {
            current += c;
            ++collected;
            if (!quoted) ++depth;
        }
        else if (c == u')' && !quoted)
        {
            // depth counts the unquoted parentheses opened inside the call, so going below zero
            // means this one closes the call itself. The last field is stored even when empty, so
            // after success there is at least fields[0], the name.
            if (--depth < 0)
            {
                fields.push_back(std::move(current));
                return true;
            }
            current += c;
            ++collected;
        }
        else if (c == u',' && !quoted && depth == 0)
        {
            // Reached at the tenth separating comma, which would start an eleventh field.
            if (fields.size() + 1 >= kMaxFields) break;
            fields.push_back(std::move(current));
            // The string was moved from and its content is unspecified, so it must be cleared
            // before it collects the next field.
            current.clear();
            ++collected;  // the field's terminator
        }
        else
        {
            current += c;
            ++collected;
        }
        // The count runs over all fields of the call together, not over each one.
        if (collected > kLimit) break;
    }
    // Moves the caller's position to the end, so the status that expand returns covers the whole
    // text.
    i = in.size();
    return false;
}

// --- argument readers ------------------------------------------------------------------------

bool textArgument(DieselRun& run, View field, Text& out) { return expand(run, field, out) == 0; }

bool isDieselSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// The field expanded, white space trimmed, lower-cased (ASCII letters: only
// "true", "false" and hexadecimal digits are looked at).
bool preparedNumber(DieselRun& run, View field, Text& out)
{
    Text expanded;
    if (!textArgument(run, field, expanded)) return false;
    std::size_t from = 0, to = expanded.size();
    while (from < to && isDieselSpace(expanded[from])) ++from;
    while (to > from && isDieselSpace(expanded[to - 1])) --to;
    out.assign(expanded, from, to - from);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return true;
}

int digitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    // Larger than every base in use, so the digit loop stops at such a character. Capital letters
    // land here too; preparedNumber has lowered them beforehand.
    return 99;
}

// An integer as "%i" reads it: sign, then hexadecimal after "0x", octal
// after a leading 0, else decimal; what follows the digits is ignored. Values
// past 32 bits saturate.
bool integerArgument(DieselRun& run, View field, std::int32_t& value)
{
    Text t;
    if (!preparedNumber(run, field, t)) return false;
    if (t == u"false") return value = 0, true;
    if (t == u"true") return value = 1, true;
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) negative = t[i++] == u'-';
    int base = 10;
    bool digits = false;
    // The prefix counts only if a hexadecimal digit follows. "0x1f" gives 31, while "0xg" takes
    // the octal branch and gives 0, with the rest ignored.
    if (i + 1 < t.size() && t[i] == u'0' && t[i + 1] == u'x' && digitValue(i + 2 < t.size() ? t[i + 2] : 0) < 16)
    {
        base = 16;
        i += 2;
    }
    else if (i < t.size() && t[i] == u'0')
    {
        base = 8;
        // The leading zero is itself a digit, so "0" alone is a valid number. "010" gives 8, and
        // "08" gives 0 because 8 is no octal digit.
        digits = true;
        ++i;
    }
    std::int64_t magnitude = 0;
    // Stopping at 2 to the 32nd keeps the product far inside 64 bits however long the digit string
    // is, and still lies beyond both 32-bit limits, so the clamp below saturates correctly:
    // "4294967296" gives 2147483647.
    constexpr std::int64_t kCap = std::int64_t(1) << 32;
    for (; i < t.size() && digitValue(t[i]) < base; ++i)
    {
        digits = true;
        magnitude = std::min(kCap, magnitude * base + digitValue(t[i]));
    }
    // An empty field, a lone sign or a word other than true and false fails here.
    if (!digits) return false;
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    value = std::int32_t(std::clamp<std::int64_t>(signedValue, std::numeric_limits<std::int32_t>::min(),
                                                   std::numeric_limits<std::int32_t>::max()));
    return true;
}

// A decimal number read from the start (at least one character of it).
bool realArgument(DieselRun& run, View field, double& value)
{
    Text t;
    if (!preparedNumber(run, field, t)) return false;
    if (t == u"false") return value = 0.0, true;
    if (t == u"true") return value = 1.0, true;
    const char16_t* pEnd = nullptr;
    const double parsed = wideTextToDouble(t.c_str(), &pEnd);
    // An end pointer still at the start means that no number was read. Text after a number is
    // ignored, since the pointer is not compared with the end.
    if (pEnd == t.c_str()) return false;
    value = parsed;
    return true;
}

Text fromWz(const WzString& s) { return Text(s.chars(), s.getLength()); }
WzString toWz(View s) { return WzString(s.data(), int(s.size())); }

Text integerText(std::int64_t value)
{
    // Room for any 64-bit value: the longest has 19 digits and a sign. to_chars writes no
    // terminator, so the text is built from the range.
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return Text(buffer, end);
}

void cut(Text& text)
{
    // Shortens silently and lets the expansion go on, where serviceValue and STRFILL report an
    // overflow and end it.
    if (text.size() > kLimit) text.resize(kLimit);
}

// A name for the service: expanded, blanks, double quotes and apostrophes
// trimmed from both ends, upper-cased.
bool nameArgument(DieselRun& run, View field, WzString& name)
{
    Text t;
    if (!textArgument(run, field, t)) return false;
    auto trimmed = [](char16_t c) { return c == u' ' || c == u'"' || c == u'\''; };
    std::size_t from = 0, to = t.size();
    while (from < to && trimmed(t[from])) ++from;
    while (to > from && trimmed(t[to - 1])) --to;
    name = toWz(View(t).substr(from, to - from));
    // Variable and property names thus reach the service in capitals, whatever case the expression
    // used.
    name.makeUpper();
    return true;
}

// A value handed back by the service: too long ends the expansion.
int serviceValue(const WzString& value, Text& result)
{
    if (std::size_t(value.getLength()) > kLimit - 1)
    {
        result = Text(kOverflow);
        return 2;
    }
    result = fromWz(value);
    return 1;
}

// --- the handlers ----------------------------------------------------------------------------

using Args = std::vector<View>;
using Handler = int (*)(DieselRun&, const Args&, Text&);

// Handlers return 0 for a failed call, 1 for a result and 2 for a result that ends the expansion.
// Here the first argument seeds the total, so $(-,10,3,2) gives 5 and $(-,5) gives 5, not -5; none
// is the answer to a call without arguments.
template <class Op> int foldReals(DieselRun& run, const Args& args, Text& result, double none, Op op)
{
    if (args.empty())
    {
        result = fromWz(dieselFormatReal(none));
        return 1;
    }
    double acc = 0.0;
    for (std::size_t k = 0; k < args.size(); ++k)
    {
        double v = 0.0;
        if (!realArgument(run, args[k], v)) return 0;
        acc = k == 0 ? v : op(acc, v);
    }
    result = fromWz(dieselFormatReal(acc));
    return 1;
}

template <class Op> int foldIntegers(DieselRun& run, const Args& args, Text& result, std::int32_t none, Op op)
{
    // Without arguments the loop doesn't run and none is the result. The operators passed in are
    // bitwise, not logical: $(and,6,3) gives 2.
    std::int32_t acc = none;
    for (std::size_t k = 0; k < args.size(); ++k)
    {
        std::int32_t v = 0;
        if (!integerArgument(run, args[k], v)) return 0;
        acc = k == 0 ? v : op(acc, v);
    }
    result = integerText(acc);
    return 1;
}

template <class Test> int compareReals(DieselRun& run, const Args& args, Text& result, Test test)
{
    double a = 0.0, b = 0.0;
    if (args.size() != 2 || !realArgument(run, args[0], a) || !realArgument(run, args[1], b)) return 0;
    result = test(a, b) ? u"1" : u"0";
    return 1;
}

int fnAdd(DieselRun& r, const Args& a, Text& out) { return foldReals(r, a, out, 0.0, [](double x, double y) { return x + y; }); }
int fnSub(DieselRun& r, const Args& a, Text& out) { return foldReals(r, a, out, 0.0, [](double x, double y) { return x - y; }); }
int fnMul(DieselRun& r, const Args& a, Text& out) { return foldReals(r, a, out, 1.0, [](double x, double y) { return x * y; }); }
int fnDiv(DieselRun& r, const Args& a, Text& out) { return foldReals(r, a, out, 1.0, [](double x, double y) { return x / y; }); }
int fnEq(DieselRun& r, const Args& a, Text& out)
{
    // Results travel between calls as text with at most 12 decimals, so exact equality would be
    // too strict. One third times three comes back as 0.999999999999, which is 1e-12 away from 1
    // and counts as equal.
    return compareReals(r, a, out, [](double x, double y) { return std::fabs(x - y) < 1e-10; });
}
int fnLess(DieselRun& r, const Args& a, Text& out) { return compareReals(r, a, out, [](double x, double y) { return x < y; }); }
int fnGreater(DieselRun& r, const Args& a, Text& out) { return compareReals(r, a, out, [](double x, double y) { return x > y; }); }
int fnNotEq(DieselRun& r, const Args& a, Text& out)
{
    // Written as the negation of the test in fnEq so that the two are exact opposites, also for a
    // NaN, which is unequal to everything.
    return compareReals(r, a, out, [](double x, double y) { return !(std::fabs(x - y) < 1e-10); });
}
int fnLessEq(DieselRun& r, const Args& a, Text& out) { return compareReals(r, a, out, [](double x, double y) { return x <= y; }); }
int fnGreaterEq(DieselRun& r, const Args& a, Text& out) { return compareReals(r, a, out, [](double x, double y) { return x >= y; }); }
int fnAnd(DieselRun& r, const Args& a, Text& out) { return foldIntegers(r, a, out, 1, [](std::int32_t x, std::int32_t y) { return x & y; }); }
int fnOr(DieselRun& r, const Args& a, Text& out) { return foldIntegers(r, a, out, 0, [](std::int32_t x, std::int32_t y) { return x | y; }); }
int fnXor(DieselRun& r, const Args& a, Text& out) { return foldIntegers(r, a, out, 0, [](std::int32_t x, std::int32_t y) { return x ^ y; }); }

int fnTextEq(DieselRun& run, const Args& args, Text& result)
{
    Text a, b;
    if (args.size() != 2 || !textArgument(run, args[0], a) || !textArgument(run, args[1], b)) return 0;
    // Compares characters exactly: case and blanks count, and "1.0" differs from "1".
    result = a == b ? u"1" : u"0";
    return 1;
}

// Expands twice: textArgument expands the argument, then its result is expanded as an expression
// of its own. If a variable holds the text $(+,1,2), GETVAR alone gives that text and EVAL around
// it gives 3.
int fnEval(DieselRun& run, const Args& args, Text& result)
{
    Text first;
    if (args.size() != 1 || !textArgument(run, args[0], first)) return 0;
    if (run.evalNesting >= kMaxEvalNesting) return 0;
    // The level is counted during the second expansion only, which is where an EVAL within the
    // produced text would run.
    const Nested nested(run.evalNesting);
    return expand(run, first, result) == 0 ? 1 : 0;
}

int fnFix(DieselRun& run, const Args& args, Text& result)
{
    double v = 0.0;
    if (args.size() != 1 || !realArgument(run, args[0], v)) return 0;
    // Cuts toward zero: -2.7 gives -2.
    const double t = std::trunc(v);
    std::int32_t fixed = std::numeric_limits<std::int32_t>::min();
    // Converting a double outside the 32-bit range is undefined, so the range is tested first.
    // Values outside it, and a NaN, for which both comparisons are false, keep the smallest
    // integer.
    if (t >= -2147483648.0 && t <= 2147483647.0) fixed = std::int32_t(t);
    result = integerText(fixed);
    return 1;
}

int fnIf(DieselRun& run, const Args& args, Text& result)
{
    std::int32_t test = 0;
    // The test is read as an integer, so "0.5" stops at the point, gives 0 and counts as false.
    if ((args.size() != 2 && args.size() != 3) || !integerArgument(run, args[0], test)) return 0;
    result.clear();
    // Only the chosen branch is expanded, so an error in the other one does no harm. A false test
    // without a third argument gives empty text.
    if (test != 0 && !textArgument(run, args[1], result)) return 0;
    if (test == 0 && args.size() == 3 && !textArgument(run, args[2], result)) return 0;
    cut(result);
    return 1;
}

int fnIndex(DieselRun& run, const Args& args, Text& result)
{
    std::int32_t n = 0;
    Text text;
    if (args.size() != 2 || !integerArgument(run, args[0], n) || n < 0 || !textArgument(run, args[1], text)) return 0;
    // Items count from 0 and are separated by the commas of the expanded text, so the list has to
    // be quoted in the call: $(index,1,"a,b,c") skips one comma and gives b.
    std::size_t from = 0;
    for (std::int32_t k = 0; k < n; ++k)
    {
        const std::size_t comma = text.find(u',', from);
        if (comma == Text::npos)
        {
            // Asking past the last item succeeds with empty text, whereas NTH fails the call.
            result.clear();
            return 1;
        }
        from = comma + 1;
    }
    const std::size_t to = text.find(u',', from);
    result = text.substr(from, to == Text::npos ? Text::npos : to - from);
    cut(result);
    return 1;
}

int fnNth(DieselRun& run, const Args& args, Text& result)
{
    std::int32_t n = 0;
    if (args.size() < 2 || args.size() > 9 || !integerArgument(run, args[0], n)) return 0;
    // The choices start at args[1], hence the offset: $(nth,0,a,b) gives a, and 2 would fail. The
    // index is checked before use, and the other choices are never expanded.
    if (n < 0 || std::size_t(n) >= args.size() - 1 || !textArgument(run, args[std::size_t(n) + 1], result)) return 0;
    cut(result);
    return 1;
}

int fnStrfill(DieselRun& run, const Args& args, Text& result)
{
    Text text;
    std::int32_t n = 0;
    if (args.size() != 2 || !textArgument(run, args[0], text) || !integerArgument(run, args[1], n)) return 0;
    result.clear();
    // Copies of nothing add nothing: done at once however many are asked for.
    if (n < 1 || text.empty()) return 1;
    for (std::int32_t k = 0; k < n; ++k)
    {
        // Each round adds at least one character, so this test also bounds the loop when billions
        // of copies are requested. The partial text is replaced, not kept.
        if (result.size() + text.size() >= kLimit)
        {
            result = Text(kOverflow);
            return 2;
        }
        result += text;
    }
    return 1;
}

int fnStrlen(DieselRun& run, const Args& args, Text& result)
{
    Text text;
    if (args.size() != 1 || !textArgument(run, args[0], text)) return 0;
    // Counts UTF-16 units, so a character outside the basic plane counts as two.
    result = integerText(std::int64_t(text.size()));
    return 1;
}

// The second argument (a start in other dialects) is neither expanded nor
// read: the result always starts at the first character.
int fnSubstr(DieselRun& run, const Args& args, Text& result)
{
    if (args.size() != 2 && args.size() != 3) return 0;
    if (!textArgument(run, args[0], result)) return 0;
    if (args.size() == 3)
    {
        std::int32_t length = 0;
        if (!integerArgument(run, args[2], length)) return 0;
        // A length under 1 gives empty text; one beyond the end leaves the text whole.
        if (length < 1)
            result.clear();
        else if (result.size() > std::size_t(length))
            result.resize(std::size_t(length));
    }
    return 1;
}

int fnUpper(DieselRun& run, const Args& args, Text& result)
{
    Text text;
    if (args.size() != 1 || !textArgument(run, args[0], text)) return 0;
    WzString upper = toWz(text);
    upper.makeUpper();
    result = fromWz(upper);
    return 1;
}

// --- dates

// The picture element the text at i starts with (case ignored), or null.
const char* pictureElement(View picture, std::size_t i)
{
    // The first match wins, so an element must stand before its own prefixes: MONTH, MON, MO, M.
    // With M first, MONTH would never be found. "DDDDD" is read as DDDD and then D.
    static const char* const kElements[] = {"MONTH", "MON", "DDDD", "DDD", "AM/PM", "A/P", "YYYY", "DD",
                                            "HH",    "MM",  "MO",   "SS",  "YY",    "D",   "H",    "M"};
    for (const char* e : kElements)
    {
        std::size_t k = 0;
        for (; e[k]; ++k)
        {
            if (i + k >= picture.size()) break;
            char16_t c = picture[i + k];
            if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
            if (c != char16_t(e[k])) break;
        }
        // The terminator is reached only if every letter matched; a mismatch or the end of the
        // picture leaves the loop earlier.
        if (!e[k]) return e;
    }
    return nullptr;
}

void appendAscii(Text& out, const char* s)
{
    while (*s) out += char16_t(*s++);
}

void appendNumber(Text& out, int value, bool twoDigits)
{
    // Pads a single digit only: 7 becomes 07, while larger and negative values are written as they
    // are.
    if (twoDigits && value >= 0 && value < 10) out += u'0';
    out += integerText(value);
}

int fnEdtime(DieselRun& run, const Args& args, Text& result)
{
    double date = 0.0;
    Text picture;
    if (args.size() != 2 || !realArgument(run, args[0], date) || !textArgument(run, args[1], picture)) return 0;
    if (!std::isfinite(date)) return 0;
    WzDateTime stamp;
    // A date of zero asks for the current local time. A negative date matches neither branch and
    // leaves the stamp as constructed.
    if (std::fabs(date) <= 1e-10)
        stamp = WzDateTime(WzDateTime::kLocalNow);
    else if (date > 0.0)
    {
        // The day has to fit in 32 unsigned bits; converting a larger double would be undefined.
        if (date >= 4294967296.0) return 0;
        const double day = std::floor(date);
        // The whole part is the day and the fraction the time of day: .5 gives 43200000
        // milliseconds, which is noon. The cap keeps the time within the same day.
        stamp.setDayAndMillisecond(std::uint32_t(day),
                                   std::uint32_t(std::min(86399999.0, (date - day) * 86400000.0)));
    }
    short month = 0, dayOfMonth = 0, year = 0;
    stamp.calendarDate(month, dayOfMonth, year);
    // Gives 0 for Sunday. Day 2440588 plus 1 leaves 4 when divided by 7, so it is a Thursday. The
    // widening keeps the addition from wrapping at the largest day number.
    const int weekday = int((std::uint64_t(stamp.dayNumber()) + 1) % 7);
    const int hour24 = stamp.hour();
    int hour = hour24;
    // The whole picture is searched before anything is written, because the hour usually stands
    // before its marker. With a marker, 0 becomes 12, 12 stays and 15 becomes 3.
    for (const View marker : {View(u"AM/PM"), View(u"A/P"), View(u"am/pm"), View(u"a/p")})
        if (picture.find(marker) != Text::npos)
        {
            hour = hour24 % 12 == 0 ? 12 : hour24 % 12;
            break;
        }
    static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    static const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    const int m = std::clamp<int>(month, 1, 12) - 1;
    result.clear();
    for (std::size_t i = 0; i < picture.size();)
    {
        // Tested before each element, so the text may pass the limit by one element. An overrun by
        // the last one is not seen here but is caught by expand, which measures the result before
        // adding it.
        if (result.size() > kLimit)
        {
            result += kOverflow;
            return 2;
        }
        const char* e = pictureElement(picture, i);
        const std::string element = e ? e : "";
        if (!e)
        {
            // Characters that start no element, such as colons and blanks, are copied as they
            // stand.
            result += picture[i++];
            continue;
        }
        // MM writes minutes; the month is MO with two digits, or M without padding.
        if (element == "MONTH")
            appendAscii(result, kMonths[m]);
        else if (element == "MON")
            appendAscii(result, std::string(kMonths[m], 3).c_str());
        else if (element == "DDDD")
            appendAscii(result, kDays[weekday]);
        else if (element == "DDD")
            appendAscii(result, std::string(kDays[weekday], 3).c_str());
        else if (element == "AM/PM" || element == "A/P")
        {
            // The case follows the marker's first letter. The half of the day comes from hour24,
            // as hour may already be on the 12-hour scale.
            const bool lower = picture[i] >= u'a' && picture[i] <= u'z';
            const char letter = hour24 < 12 ? 'a' : 'p';
            result += char16_t(lower ? letter : letter - 'a' + 'A');
            // The second letter is copied from the picture and keeps its own case; A/P gives one
            // letter only.
            if (element == "AM/PM") result += picture[i + 1];
        }
        else if (element == "YYYY")
            appendNumber(result, year, true);
        else if (element == "DD")
            appendNumber(result, dayOfMonth, true);
        else if (element == "HH")
            appendNumber(result, hour, true);
        else if (element == "MM")
            appendNumber(result, stamp.minute(), true);
        else if (element == "MO")
            appendNumber(result, month, true);
        else if (element == "SS")
            appendNumber(result, stamp.second(), true);
        else if (element == "YY")
            appendNumber(result, year % 100, true);
        else if (element == "D")
            appendNumber(result, dayOfMonth, false);
        else if (element == "H")
            appendNumber(result, hour, false);
        else
            appendNumber(result, month, false);
        i += element.size();
    }
    return 1;
}

int fnTime(DieselRun&, const Args& args, Text& result)
{
    if (!args.empty()) return 0;
    WzDateTime now;
    WzDateTime::currentUniversal(now);
    // Whole seconds counted from day 2440588 in universal time. Ten seconds into day 2440589 gives
    // 86410. The signed 64-bit arithmetic keeps earlier days from wrapping.
    const std::int64_t seconds =
        (std::int64_t(now.dayNumber()) - 2440588) * 86400 + std::int64_t(now.millisecondOfDay() / 1000);
    result = integerText(seconds);
    return 1;
}

// --- the service's answers

int fnGetenv(DieselRun& run, const Args& args, Text& result)
{
    WzString name, value;
    if (args.size() != 1 || !nameArgument(run, args[0], name)) return 0;
    if (!run.service.getEnv(name, value))
    {
        // A variable that is not set is no error: the call succeeds with empty text, unlike GETVAR
        // and GETPROP below.
        result.clear();
        return 1;
    }
    return serviceValue(value, result);
}

int fnGetvar(DieselRun& run, const Args& args, Text& result)
{
    WzString name, value;
    if (args.size() != 1 || !nameArgument(run, args[0], name) || !run.service.getVar(name, value)) return 0;
    return serviceValue(value, result);
}

int fnGetprop(DieselRun& run, const Args& args, Text& result)
{
    WzString name, value;
    if (args.size() != 1 || !nameArgument(run, args[0], name) || !run.service.getProp(name, value)) return 0;
    return serviceValue(value, result);
}

// A value and up to three integers (mode, precision, zero suppression), the
// missing ones from the unit settings. A unit mode the formatters do not
// make yet fails the call.
template <bool Angle> int fnUnits(DieselRun& run, const Args& args, Text& result)
{
    double value = 0.0;
    if (args.empty() || args.size() > 4 || !realArgument(run, args[0], value)) return 0;
    // These initial values stand for any setting the service leaves untouched.
    int angular = 0, angularPrecision = 0, linear = 2, linearPrecision = 4, zeros = 0, unitMode = 0;
    run.service.getUnits(&angular, &angularPrecision, &linear, &linearPrecision, &zeros, &unitMode);
    std::int32_t given[3] = {Angle ? angular : linear, Angle ? angularPrecision : linearPrecision, zeros};
    // Arguments override the defaults by position. With at most four arguments, k - 1 stays within
    // the three entries. The unit mode comes from the settings alone.
    for (std::size_t k = 1; k < args.size(); ++k)
        if (!integerArgument(run, args[k], given[k - 1])) return 0;
    // Covers the formatters only: an exception thrown while a nested GETVAR reads its variable
    // passes through to the caller.
    try
    {
        const WzString text = Angle ? formatAngleText(value, given[0], given[1], given[2], unitMode)
                                    : formatLengthText(value, given[0], given[1], given[2], unitMode);
        result = fromWz(text);
    }
    catch (const WzError&)
    {
        return 0;
    }
    cut(result);
    return 1;
}

struct DieselFunction
{
    const char16_t* name;
    Handler handler;
};
// Searched in order with an exact comparison against the upper-cased name, so entries must be in
// capitals. A new function needs its handler and one line here.
const DieselFunction kDieselFunctions[] = {
    {u"+", fnAdd},         {u"-", fnSub},        {u"*", fnMul},          {u"/", fnDiv},
    {u"=", fnEq},          {u"<", fnLess},       {u">", fnGreater},      {u"!=", fnNotEq},
    {u"<=", fnLessEq},     {u">=", fnGreaterEq}, {u"AND", fnAnd},        {u"EQ", fnTextEq},
    {u"EVAL", fnEval},     {u"FIX", fnFix},      {u"IF", fnIf},          {u"INDEX", fnIndex},
    {u"NTH", fnNth},       {u"OR", fnOr},        {u"STRFILL", fnStrfill}, {u"STRLEN", fnStrlen},
    {u"SUBSTR", fnSubstr}, {u"UPPER", fnUpper},  {u"XOR", fnXor},        {u"EDTIME", fnEdtime},
    {u"GETENV", fnGetenv}, {u"TIME", fnTime},    {u"GETVAR", fnGetvar},  {u"ANGTOS", fnUnits<true>},
    {u"RTOS", fnUnits<false>}, {u"GETPROP", fnGetprop},
};

// 0: the name could not be expanded; 1 or 2 with the result (2 ends the
// expansion: unknown names and failed calls write their own text).
int callFunction(DieselRun& run, const std::vector<Text>& fields, Text& result)
{
    // The name is expanded like any argument, so it can be computed: $($(if,1,strlen,upper),abc)
    // gives 3. It is not trimmed, so a blank before it makes it unknown.
    Text expandedName;
    if (expand(run, fields[0], expandedName) != 0) return 0;
    WzString upper = toWz(expandedName);
    upper.makeUpper();
    const Text name = fromWz(upper);
    for (const DieselFunction& f : kDieselFunctions)
    {
        if (name != f.name) continue;
        Args args;
        // The arguments are views into fields, so that vector must stay unchanged while the
        // handler runs.
        for (std::size_t k = 1; k < fields.size(); ++k) args.push_back(fields[k]);
        const int status = f.handler(run, args, result);
        if (status != 0) return status;
        result = u" $(" + name + u",?\?) ";
        return 2;
    }
    result = u" $(" + name + u")?? ";
    return 2;
}

// Returns 0 when the text was expanded, -1 for a quote left open, and otherwise a positive
// position where the expansion stopped. In each case out holds the text made so far. The function
// and the handlers call each other through the argument readers, which is why the run carries the
// depth.
int expand(DieselRun& run, View in, Text& out)
{
    out.clear();
    // Too deep: the call that asked for this expansion fails.
    if (run.depth >= kDieselMaxDepth) return int(std::min<std::size_t>(in.size() + 1, 0x7FFFFFFF));
    const Nested nested(run.depth);
    bool quoted = false;
    std::vector<Text> fields;
    std::size_t i = 0;
    // Kept at 1 or more, so that a stop can't be mistaken for success, and held within the range
    // of an int.
    auto consumed = [&] { return int(std::min<std::size_t>(std::max<std::size_t>(i, 1), 0x7FFFFFFF)); };
    while (i < in.size())
    {
        const char16_t c = in[i];
        // Quotes are dropped and switch off calls between them: "$(+,1,2)" gives the characters
        // $(+,1,2) unevaluated. A doubled quote inside them falls through to the append below and
        // leaves one quote.
        if (c == u'"')
        {
            ++i;
            if (!quoted)
            {
                quoted = true;
                continue;
            }
            if (i < in.size() && in[i] == u'"')
                ++i;
            else
            {
                quoted = false;
                continue;
            }
        }
        else if (!quoted && c == u'$' && i + 1 < in.size() && in[i + 1] == u'(')
        {
            i += 2;
            if (!collectFields(in, i, fields))
            {
                out += u"$?";
                return consumed();
            }
            Text result;
            const int status = callFunction(run, fields, result);
            if (status == 0)
            {
                out += u"$?";
                return consumed();
            }
            // Tested before the result is added, so a call's result is either written whole or
            // replaced by the overflow mark.
            if (out.size() + result.size() > kLimit)
            {
                out += kOverflow;
                return consumed();
            }
            out += result;
            // The result was already added, so the message of an unknown or failed call is
            // visible, but the text after the call is dropped.
            if (status == 2) return consumed();
            quoted = false;
            continue;
        }
        else
            ++i;
        out += c;
        // An overrun by plain text stops here too, but reports 0, so an argument reader accepts
        // the shortened text.
        if (out.size() > kLimit)
        {
            out += kOverflow;
            return 0;
        }
    }
    // An open quote makes the status negative, which fails the call if this text was an argument.
    return quoted ? -1 : 0;
}
} // namespace wzdiesel

WzString dieselFormatReal(double value)
{
    // The largest double has 309 digits before the point; with sign, point and 12 decimals it
    // still fits.
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 12);
    std::string text = r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string("inf");
    const std::size_t point = text.find('.');
    // Trailing zeros go down to one decimal, then a remaining ".0" goes as well: 2.500000000000
    // becomes 2.5, and 3.000000000000 becomes 3.0 and then 3. Text without a point, such as inf,
    // is left alone.
    if (point != std::string::npos && text.find('E') == std::string::npos)
    {
        while (text.size() > point + 2 && text.back() == '0') text.pop_back();
        if (text.size() >= 3 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
    }
    WzString out;
    for (char c : text) out += char16_t(c);
    return out;
}

int dieselExpand(WzDieselService& service, const char16_t* pText, char16_t* pOutput)
{
    if (!pOutput) return 0;
    // Terminated before any work, so the buffer holds an empty string if the text is null or if
    // the service throws.
    pOutput[0] = 0;
    if (!pText) return 0;
    wzdiesel::DieselRun run{service};
    std::u16string out;
    const int status = wzdiesel::expand(run, std::u16string_view(pText), out);
    // One place is kept for the terminator; longer text is cut. The caller's buffer must have
    // kDieselBufferSize characters, since its size isn't passed in.
    const std::size_t n = std::min<std::size_t>(out.size(), std::size_t(kDieselBufferSize - 1));
    for (std::size_t k = 0; k < n; ++k) pOutput[k] = out[k];
    pOutput[n] = 0;
    return status;
}
