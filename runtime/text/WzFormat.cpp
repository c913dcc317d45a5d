/*
 * Expands printf-style format strings into 8-bit or UTF-16 text through one template. The main
 * loop copies plain runs, parses each specification into a Spec, takes the value from the caller's
 * va_list and hands both to a routine for integers, floats or text. Numbers are built as ASCII in
 * local buffers, then Writer widens them and appends them with padding, holding the result to a
 * length limit. Arguments are taken in the order width, precision, value, so one of the wrong size
 * can upset those after it. Oversized fields and results throw WzError, leaving the text appended
 * so far.
 */
#include "runtime/text/WzFormatImpl.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "runtime/text/WzCharMapper.h"
#include "runtime/errors/WzError.h"

namespace wz::detail {

namespace {

// Widths and precisions beyond this are refused rather than allocated.
constexpr int kMaxField = 1000000;
// A double has at most 1074 fractional decimal digits: beyond this every digit
// is zero, so longer precisions are printed as these digits plus zeros.
constexpr int kMaxFloatDigits = 1100;
// Equals 2^31 - 2, so a length plus its terminating zero still fits a signed 32-bit integer.
constexpr std::size_t kMaxLength = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() - 1);

// Chooses how an integer argument is read and, for c and s, whether the text is narrow or wide.
// Pointer covers z, j, t and a bare I, and is read as 64 bits; Long is read as a plain int.
enum class Size { None, Char, Short, Long, LongLong, Int32, Pointer, Wide };

// hasPrec is kept apart from prec because %.0f and %f differ: the first asks for no decimals, the
// second falls back to 6. A width of 0 means no padding.
struct Spec
{
    bool left = false, plus = false, space = false, alt = false, zero = false;
    int width = 0;
    bool hasPrec = false;
    int prec = 0;
    Size size = Size::None;
};

// Appends to a string it only references, so the string must outlive it and text already there
// counts towards the length limit.
template <class Ch>
class Writer
{
public:
    explicit Writer(std::basic_string<Ch>& out) : m_out(out) {}

    // Checks the limit but reserves no memory. n is tested first so that kMaxLength - n cannot
    // wrap around.
    void reserveFor(std::size_t n)
    {
        if (n > kMaxLength || m_out.size() > kMaxLength - n) throw WzError(eOutOfMemory);
    }
    void put(Ch c)
    {
        reserveFor(1);
        m_out.push_back(c);
    }
    void fill(Ch c, std::size_t n)
    {
        reserveFor(n);
        m_out.append(n, c);
    }
    void ascii(const char* p, std::size_t n)
    {
        reserveFor(n);
        // Going through unsigned char keeps bytes above 0x7F from being sign-extended when Ch is
        // wider.
        for (std::size_t i = 0; i < n; ++i) m_out.push_back(static_cast<Ch>(static_cast<unsigned char>(p[i])));
    }
    void text(const Ch* p, std::size_t n)
    {
        reserveFor(n);
        m_out.append(p, n);
    }

    // Prefix (sign, "0x"), zero padding, body, with width padding.
    void field(const Spec& s, const char* prefix, std::size_t nPrefix, const char* body, std::size_t nBody,
               std::size_t nZeros = 0, bool zeroPad = false)
    {
        // Padding fills what the parts leave of the width. %08d of -42 has total 3 and pad 5,
        // giving -0000042: the zeros go after the sign. %6.3d of -5 has two precision zeros, total
        // 4 and pad 2, giving two spaces and -005.
        const std::size_t total = nPrefix + nZeros + nBody;
        const std::size_t pad = static_cast<std::size_t>(s.width) > total ? s.width - total : 0;
        if (!s.left && !zeroPad) fill(Ch(' '), pad);
        ascii(prefix, nPrefix);
        if (!s.left && zeroPad) fill(Ch('0'), pad);
        fill(Ch('0'), nZeros);
        ascii(body, nBody);
        if (s.left) fill(Ch(' '), pad);
    }

private:
    std::basic_string<Ch>& m_out;
};

template <class Ch>
bool isDigit(Ch c)
{
    return c >= Ch('0') && c <= Ch('9');
}

template <class Ch>
bool isLetter(Ch c)
{
    return (c >= Ch('a') && c <= Ch('z')) || (c >= Ch('A') && c <= Ch('Z'));
}

// Leaves f on the first non-digit and returns 0 when there are no digits, so a missing width and a
// bare "." both read as 0.
template <class Ch>
int readNumber(const Ch*& f)
{
    long long v = 0;
    while (isDigit(*f)) {
        v = v * 10 + (*f - Ch('0'));
        // Testing after each digit stops v long before it could overflow, however many digits the
        // format holds.
        if (v > kMaxField) throw WzError(eInvalidInput);
        ++f;
    }
    return static_cast<int>(v);
}

// Tests the upper bound only; callers pass values already made non-negative.
int checkedField(int v)
{
    if (v > kMaxField) throw WzError(eInvalidInput);
    return v;
}

// The sign travels apart from the magnitude so that one unsigned path serves the whole signed and
// unsigned 64-bit range.
template <class Ch>
void writeInteger(Writer<Ch>& w, const Spec& s, char conv, bool isNegative, std::uint64_t magnitude)
{
    // The longest case, 64 bits in octal, takes 22 digits.
    char digits[32];
    std::size_t nDigits = 0;
    const int base = (conv == 'o') ? 8 : (conv == 'x' || conv == 'X') ? 16 : 10;
    // An explicit precision of 0 prints the value 0 as no digits at all, though sign and width
    // still apply.
    if (!(s.hasPrec && s.prec == 0 && magnitude == 0)) {
        auto r = std::to_chars(digits, digits + sizeof digits, magnitude, base);
        nDigits = static_cast<std::size_t>(r.ptr - digits);
        if (conv == 'X')
            for (std::size_t i = 0; i < nDigits; ++i)
                if (digits[i] >= 'a' && digits[i] <= 'f') digits[i] = static_cast<char>(digits[i] - 'a' + 'A');
    }
    char prefix[3];
    std::size_t nPrefix = 0;
    if (conv == 'd' || conv == 'i') {
        // Plus wins over space, and neither affects unsigned conversions, which do not enter this
        // branch.
        if (isNegative) prefix[nPrefix++] = '-';
        else if (s.plus) prefix[nPrefix++] = '+';
        else if (s.space) prefix[nPrefix++] = ' ';
    } else if (s.alt && magnitude != 0 && base == 16) {
        prefix[nPrefix++] = '0';
        prefix[nPrefix++] = conv;
    }
    std::size_t nZeros = 0;
    if (s.hasPrec && static_cast<std::size_t>(s.prec) > nDigits) nZeros = s.prec - nDigits;
    // The # flag gives octal a leading zero unless one is there already: 8 prints as 010, and 0
    // stays 0. With %#.0o, 0 has no digits, so nDigits is tested before digits[0] is read, and the
    // result is 0.
    if (conv == 'o' && s.alt && nZeros == 0 && (nDigits == 0 || digits[0] != '0')) nZeros = 1;
    // A precision cancels the zero flag: %08.3d of 5 is padded with spaces to 005.
    w.field(s, prefix, nPrefix, digits, nDigits, nZeros, s.zero && !s.left && !s.hasPrec);
}

// Digits of |v| in the given style; returns the length. `buf` holds at least 1600 chars.
std::size_t floatDigits(char* buf, double v, std::chars_format fmt, int prec)
{
    // The longest fixed result, 309 integer digits, a point and 1100 decimals, fits in 1600. fabs
    // drops the sign because the caller writes it as a prefix.
    auto r = std::to_chars(buf, buf + 1600, std::fabs(v), fmt, prec);
    return static_cast<std::size_t>(r.ptr - buf);
}

template <class Ch>
void writeFloat(Writer<Ch>& w, const Spec& s, char conv, double v)
{
    const bool upper = conv == 'E' || conv == 'F' || conv == 'G' || conv == 'A';
    const char lower = static_cast<char>(upper ? conv - 'A' + 'a' : conv);
    // Holds exactly the longest case, a sign followed by 0x.
    char prefix[3];
    std::size_t nPrefix = 0;
    // signbit rather than v < 0 lets negative zero keep its minus; a NaN never gets one.
    if (std::signbit(v) && !std::isnan(v)) prefix[nPrefix++] = '-';
    else if (s.plus) prefix[nPrefix++] = '+';
    else if (s.space) prefix[nPrefix++] = ' ';

    char buf[1700];
    std::size_t n = 0;
    std::size_t trailingZeros = 0;  // zeros appended after the digits (before any exponent)
    bool zeroPad = s.zero && !s.left;
    if (std::isinf(v) || std::isnan(v)) {
        std::memcpy(buf, std::isnan(v) ? "nan" : "inf", 3);
        n = 3;
        // Zeros in front of inf or nan would look like a number, so the width is filled with
        // spaces.
        zeroPad = false;
    } else if (lower == 'a') {
        // to_chars writes hexadecimal without 0x. Keeping it in the prefix puts zero padding after
        // it.
        prefix[nPrefix++] = '0';
        prefix[nPrefix++] = 'x';
        if (s.hasPrec) {
            n = floatDigits(buf, v, std::chars_format::hex, std::min(s.prec, kMaxFloatDigits));
        } else {
            auto r = std::to_chars(buf, buf + 1600, std::fabs(v), std::chars_format::hex);
            n = static_cast<std::size_t>(r.ptr - buf);
        }
    } else {
        const int prec = s.hasPrec ? s.prec : 6;
        if (lower == 'f') {
            n = floatDigits(buf, v, std::chars_format::fixed, std::min(prec, kMaxFloatDigits));
            if (prec > kMaxFloatDigits) trailingZeros = prec - kMaxFloatDigits;
            if (s.alt && prec == 0) buf[n++] = '.';
        } else if (lower == 'e') {
            n = floatDigits(buf, v, std::chars_format::scientific, std::min(prec, kMaxFloatDigits));
            if (prec > kMaxFloatDigits) trailingZeros = prec - kMaxFloatDigits;
            if (s.alt && prec == 0) {
                // The # flag demands a point even without decimals, so the exponent moves up by
                // one: 5e+00 becomes 5.e+00.
                char* e = static_cast<char*>(std::memchr(buf, 'e', n));
                std::memmove(e + 1, e, static_cast<std::size_t>(buf + n - e));
                *e = '.';
                ++n;
            }
        } else {
            // For g the precision counts significant digits, so 0 is treated as 1.
            const int p = std::min(prec == 0 ? 1 : prec, kMaxFloatDigits);
            int x = 0;
            if (v != 0) {
                // The exponent is read from a trial scientific print because rounding can raise
                // it: 9.99 at two digits becomes 1.0e+01, so x is 1, not 0.
                n = floatDigits(buf, v, std::chars_format::scientific, p - 1);
                const char* e = static_cast<const char*>(std::memchr(buf, 'e', n));
                // from_chars rejects a leading plus but accepts a minus, hence the different
                // starting points.
                std::from_chars(e + (e[1] == '+' ? 2 : 1), buf + n, x);
            }
            // With p = 6, 100000 has x = 5 and prints fixed with 0 decimals, while 1234567 has x =
            // 6 and becomes 1.23457e+06. 0.0001 has x = -4 and takes 9 decimals, of which the
            // trimming below leaves 0.0001.
            if (p > x && x >= -4)
                n = floatDigits(buf, v, std::chars_format::fixed, p - 1 - x);
            else
                n = floatDigits(buf, v, std::chars_format::scientific, p - 1);
            char* e = static_cast<char*>(std::memchr(buf, 'e', n));
            std::size_t mantissa = e ? static_cast<std::size_t>(e - buf) : n;
            const bool hasPoint = std::memchr(buf, '.', mantissa) != nullptr;
            // Zeros are trimmed only after a point, or 100000 would shrink to 1. For 1.50000e+10
            // the mantissa length is 7 and cut ends at 3; the exponent moves down to give 1.5e+10.
            if (!s.alt && hasPoint) {
                std::size_t cut = mantissa;
                while (cut > 0 && buf[cut - 1] == '0') --cut;
                if (cut > 0 && buf[cut - 1] == '.') --cut;
                std::memmove(buf + cut, buf + mantissa, n - mantissa);
                n -= mantissa - cut;
            } else if (s.alt && !hasPoint) {
                std::memmove(buf + mantissa + 1, buf + mantissa, n - mantissa);
                buf[mantissa] = '.';
                ++n;
            }
        }
    }
    if (upper)
        for (std::size_t i = 0; i < n; ++i)
            if (buf[i] >= 'a' && buf[i] <= 'z') buf[i] = static_cast<char>(buf[i] - 'a' + 'A');
    // Only the hexadecimal branch leaves an x at the end of the prefix.
    if (upper && nPrefix && prefix[nPrefix - 1] == 'x') prefix[nPrefix - 1] = 'X';

    if (trailingZeros == 0) {
        w.field(s, prefix, nPrefix, buf, n, 0, zeroPad);
        return;
    }
    // Long precisions: digits, the zeros past the double's exact expansion, exponent.
    const char* e = static_cast<const char*>(std::memchr(buf, upper ? 'E' : 'e', n));
    // Same layout as Writer::field, except that the extra zeros must go between mantissa and
    // exponent. %.1102e of 1 prints 1100 decimals from buf, two more zeros, then e+00. Fixed
    // output has no exponent, so its mantissa is all of buf.
    const std::size_t mantissa = e ? static_cast<std::size_t>(e - buf) : n;
    const std::size_t total = nPrefix + n + trailingZeros;
    const std::size_t pad = static_cast<std::size_t>(s.width) > total ? s.width - total : 0;
    if (!s.left && !zeroPad) w.fill(Ch(' '), pad);
    w.ascii(prefix, nPrefix);
    if (!s.left && zeroPad) w.fill(Ch('0'), pad);
    w.ascii(buf, mantissa);
    w.fill(Ch('0'), trailingZeros);
    w.ascii(buf + mantissa, n - mantissa);
    if (s.left) w.fill(Ch(' '), pad);
}

// Precision cuts and width pads, both counted in units of Ch after any conversion. The zero flag
// works on text too: %05s of ab gives 000ab.
template <class Ch>
void writeText(Writer<Ch>& w, const Spec& s, const Ch* p, std::size_t n)
{
    if (s.hasPrec && static_cast<std::size_t>(s.prec) < n) n = s.prec;
    const std::size_t pad = static_cast<std::size_t>(s.width) > n ? s.width - n : 0;
    if (!s.left) w.fill(Ch(s.zero ? '0' : ' '), pad);
    w.text(p, n);
    if (s.left) w.fill(Ch(' '), pad);
}

// Text of the other width, converted in the system code page.
void convertText(const char* p, std::u16string& out)
{
    // Length 0 means up to the terminating zero, so the argument must have one.
    WzCharMapper::multiByteToWide(kCodePageSystem, p, 0, out);
}
void convertText(const char16_t* p, std::string& out)
{
    WzCharMapper::wideToMultiByte(kCodePageSystem, p, 0, out);
}

// Takes a pointer to the va_list so that each va_arg advances the caller's own list. A null format
// adds nothing.
template <class Ch>
void formatImpl(std::basic_string<Ch>& out, const Ch* f, va_list* ap)
{
    constexpr bool kWide = std::is_same_v<Ch, char16_t>;
    using Other = std::conditional_t<kWide, char, char16_t>;
    Writer<Ch> w(out);
    if (!f) return;
    while (*f) {
        if (*f != Ch('%')) {
            const Ch* run = f;
            while (*f && *f != Ch('%')) ++f;
            w.text(run, static_cast<std::size_t>(f - run));
            continue;
        }
        const Ch* specStart = f++;
        if (*f == Ch('%')) {
            w.put(Ch('%'));
            ++f;
            continue;
        }
        Spec s;
        for (bool more = true; more;) {
            switch (*f) {
            case Ch('-'): s.left = true; break;
            case Ch('+'): s.plus = true; break;
            case Ch(' '): s.space = true; break;
            case Ch('#'): s.alt = true; break;
            case Ch('0'): s.zero = true; break;
            // continue goes to the loop test and skips the ++f below, leaving f on the first
            // character that is no flag.
            default: more = false; continue;
            }
            ++f;
        }
        if (*f == Ch('*')) {
            int v = va_arg(*ap, int);
            if (v < 0) {
                s.left = true;
                // The smallest int cannot be negated, so it is replaced by a value that
                // checkedField refuses.
                v = v == std::numeric_limits<int>::min() ? kMaxField + 1 : -v;
            }
            s.width = checkedField(v);
            ++f;
        } else {
            s.width = readNumber(f);
        }
        if (*f == Ch('.')) {
            ++f;
            s.hasPrec = true;
            if (*f == Ch('*')) {
                const int v = va_arg(*ap, int);
                // A negative precision argument counts as none given, so the conversion's default
                // applies.
                if (v < 0) s.hasPrec = false;
                else s.prec = checkedField(v);
                ++f;
            } else {
                s.prec = readNumber(f);
            }
        }
        switch (*f) {
        case Ch('h'):
            ++f;
            s.size = Size::Short;
            if (*f == Ch('h')) { s.size = Size::Char; ++f; }
            break;
        case Ch('l'):
            ++f;
            s.size = Size::Long;
            if (*f == Ch('l')) { s.size = Size::LongLong; ++f; }
            break;
        case Ch('w'): s.size = Size::Wide; ++f; break;
        case Ch('q'):
        case Ch('L'): s.size = Size::LongLong; ++f; break;
        case Ch('z'):
        case Ch('j'):
        case Ch('t'): s.size = Size::Pointer; ++f; break;
        case Ch('I'):
            ++f;
            // The second character is read only if the first matched, so the test cannot run past
            // the terminator.
            if (f[0] == Ch('6') && f[1] == Ch('4')) { s.size = Size::LongLong; f += 2; }
            else if (f[0] == Ch('3') && f[1] == Ch('2')) { s.size = Size::Int32; f += 2; }
            else s.size = Size::Pointer;
            break;
        default: break;
        }
        // Old far and near pointer prefixes; F alone is the upper-case fixed conversion.
        while ((*f == Ch('F') || *f == Ch('N')) && isLetter(f[1])) ++f;
        // An F with a letter after it has been skipped, so %Fs arrives here as s; otherwise F
        // itself is the conversion.
        const Ch conv = *f;
        // The format ended inside a specification: the fragment, such as %5, is copied as text and
        // the break leaves the main loop.
        if (!conv) {
            w.text(specStart, static_cast<std::size_t>(f - specStart));
            break;
        }
        ++f;
        switch (conv) {
        case Ch('d'):
        case Ch('i'): {
            std::int64_t v;
            switch (s.size) {
            // Variadic arguments narrower than int arrive promoted, so they are read as int and
            // cut back: %hhd of 300 prints 44.
            case Size::Char: v = static_cast<signed char>(va_arg(*ap, int)); break;
            case Size::Short: v = static_cast<short>(va_arg(*ap, int)); break;
            case Size::LongLong:
            case Size::Pointer: v = va_arg(*ap, long long); break;
            default: v = va_arg(*ap, int); break;
            }
            // Negating in unsigned arithmetic gives the right magnitude, 2^63, even for the
            // smallest 64-bit value, where -v would overflow.
            const std::uint64_t mag = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
            writeInteger(w, s, 'd', v < 0, mag);
            break;
        }
        case Ch('u'):
        case Ch('o'):
        case Ch('x'):
        case Ch('X'): {
            std::uint64_t v;
            switch (s.size) {
            case Size::Char: v = static_cast<unsigned char>(va_arg(*ap, unsigned)); break;
            case Size::Short: v = static_cast<unsigned short>(va_arg(*ap, unsigned)); break;
            case Size::LongLong:
            case Size::Pointer: v = va_arg(*ap, unsigned long long); break;
            default: v = va_arg(*ap, unsigned); break;
            }
            writeInteger(w, s, static_cast<char>(conv), false, v);
            break;
        }
        case Ch('p'): {
            const auto v = reinterpret_cast<std::uintptr_t>(va_arg(*ap, void*));
            char digits[17];
            // Takes four bits at a time from the top, always giving 16 upper-case digits. Only
            // left alignment and width are passed on, so precision and the other flags have no
            // effect.
            for (int i = 15; i >= 0; --i) digits[15 - i] = "0123456789ABCDEF"[(v >> (i * 4)) & 0xF];
            Spec ps;
            ps.left = s.left;
            ps.width = s.width;
            w.field(ps, "", 0, digits, 16);
            break;
        }
        case Ch('e'):
        case Ch('E'):
        case Ch('f'):
        case Ch('F'):
        case Ch('g'):
        case Ch('G'):
        case Ch('a'):
        case Ch('A'):
            // float arguments arrive promoted to double; a size prefix does not change what is
            // read.
            writeFloat(w, s, static_cast<char>(conv), va_arg(*ap, double));
            break;
        case Ch('c'):
        case Ch('C'): {
            // c is this formatter's own width, C the other one; h and l/w choose explicitly.
            bool own = conv == Ch('c');
            if (s.size == Size::Short) own = !kWide;
            else if (s.size == Size::Long || s.size == Size::Wide) own = kWide;
            const int v = va_arg(*ap, int);
            if (own) {
                const Ch c = static_cast<Ch>(v);
                writeText(w, s, &c, 1);
            } else {
                const Other src[2] = {static_cast<Other>(v), Other(0)};
                std::basic_string<Ch> conv2;
                // A zero character would convert to empty text, since conversion stops at the
                // terminator, so it is added directly and still fills one position.
                if (src[0] != 0) convertText(src, conv2);
                else conv2.push_back(Ch(0));
                writeText(w, s, conv2.data(), conv2.size());
            }
            break;
        }
        case Ch('s'):
        case Ch('S'): {
            bool own = conv == Ch('s');
            // In the wide formatter %hs and %S take char text and %ls takes char16_t; in the
            // narrow one %hs takes char and %ls and %S take char16_t.
            if (s.size == Size::Short) own = !kWide;
            else if (s.size == Size::Long || s.size == Size::Wide) own = kWide;
            if (own) {
                const Ch* p = va_arg(*ap, const Ch*);
                if (!p) {
                    // Spelled out by character because the literal's type would depend on Ch.
                    // Precision applies to it as well: %.3s of null prints (nu.
                    static const Ch kNull[] = {Ch('('), Ch('n'), Ch('u'), Ch('l'), Ch('l'), Ch(')'), Ch(0)};
                    p = kNull;
                }
                std::size_t n = 0;
                // The limit is tested before p[n] is read, so text with a precision needs no
                // terminator if it holds that many units.
                const std::size_t limit = s.hasPrec ? static_cast<std::size_t>(s.prec) : SIZE_MAX;
                while (n < limit && p[n]) ++n;
                writeText(w, s, p, n);
            } else {
                const Other* p = va_arg(*ap, const Other*);
                std::basic_string<Ch> conv2;
                if (!p) {
                    const char* kNull = "(null)";
                    for (int i = 0; kNull[i]; ++i) conv2.push_back(static_cast<Ch>(kNull[i]));
                } else {
                    // Converts the whole string before precision cuts it, so here a terminator is
                    // needed even with a precision.
                    convertText(p, conv2);
                }
                writeText(w, s, conv2.data(), conv2.size());
            }
            break;
        }
        case Ch('n'):
            // Never written through: the argument is consumed and nothing printed.
            (void)va_arg(*ap, void*);
            break;
        default:
            // Not a conversion: the text is kept as it stands.
            w.text(specStart, static_cast<std::size_t>(f - specStart));
            break;
        }
    }
}

} // namespace

// Appends without clearing out first. pArgs is left advanced past the arguments used, and ending
// the list remains the caller's job.
void formatInto(std::u16string& out, const char16_t* pszFormat, va_list* pArgs)
{
    formatImpl(out, pszFormat, pArgs);
}

// Wide arguments pass through the system code page here; characters it lacks come out as \U+XXXX
// escapes, which count towards width and precision.
void formatInto(std::string& out, const char* pszFormat, va_list* pArgs)
{
    formatImpl(out, pszFormat, pArgs);
}

} // namespace wz::detail
