/*
 * Converts doubles to decimal digits and decimal text to doubles without consulting the locale.
 * doubleToDigits picks between two sources: shortestDigits, which takes the round-trip digits from
 * std::to_chars, and exactDigits, which divides big integers to round at a requested place. Both
 * fill a Digits record, value = 0.d1d2... * 10^decimalExponent with trailing zeros stripped, and
 * the caller's WzDigitBuffer then owns the text that is returned. In the other direction
 * parseNumber reduces the input to a mantissa and a power of ten and leaves the rounding to
 * std::from_chars.
 */
#include "runtime/text/WzNumberText.h"

#include "runtime/values/WzBigInteger.h"
#include "runtime/text/WzString.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <system_error>

void WzDigitBuffer::releaseHeap() noexcept
{
    std::free(m_heap);
    m_heap = nullptr;
}

char* WzDigitBuffer::store(const char* text, int length)
{
    // Freed first, so text must not point into this buffer's own heap block, and pointers from an
    // earlier long conversion end here.
    releaseHeap();
    if (length + 1 < kInlineBytes)
    {
        std::memcpy(m_inline, text, static_cast<std::size_t>(length));
        m_inline[length] = 0;
        return m_inline;
    }
    // Rounded up to a multiple of 8 with 8 more, which leaves room for the terminator: 79
    // characters get 80 + 8 bytes.
    std::size_t size = ((static_cast<std::size_t>(length) + 7) & ~std::size_t(7)) + 8;
    m_heap = static_cast<char*>(std::malloc(size));
    if (!m_heap)
        throw std::bad_alloc();
    std::memcpy(m_heap, text, static_cast<std::size_t>(length));
    m_heap[length] = 0;
    return m_heap;
}

namespace
{
// A double's exact decimal expansion has at most 767 significant digits; the
// digit loop stops once the remainder is zero, so this bounds every result.
constexpr int kMaxDigits = 800;

struct Digits
{
    char text[kMaxDigits + 2];
    int length = 0;
    int decimalExponent = 0;
};

void stripTrailingZeros(Digits& d)
{
    while (d.length > 1 && d.text[d.length - 1] == '0')
        --d.length;
    if (d.length == 1 && d.text[0] == '0')
        d.length = 0;
}

// Shortest digits that convert back to the same double.
void shortestDigits(double v, Digits& out)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    const char* p = buf;
    const char* end = r.ptr;
    int n = 0;
    for (; p < end && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            out.text[n++] = *p;
    int exp10 = 0;
    // std::from_chars does not accept a plus sign, so it is skipped. For 1500 the text is 1.5e+03:
    // digits 15, exponent 3, stored as 4 because the point stands before the first digit here.
    if (p < end)
        std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exp10);
    out.length = n;
    out.decimalExponent = exp10 + 1;
    stripTrailingZeros(out);
}

// Correctly rounded digits (ties to even) from the exact value: `significant`
// digits when `fixedPoint` is false, else digits up to 10^-count.
void exactDigits(double v, bool fixedPoint, int count, Digits& out)
{
    // b / s is kept equal to the value: the power of two goes into whichever side keeps both
    // integers whole.
    WzBigInteger b, s;
    int e = 0, bits = 0;
    b.fromDouble(v, e, bits);
    s.setValue(1);
    if (e > 0)
        b.shiftLeft(static_cast<std::uint32_t>(e));
    else if (e < 0)
        s.shiftLeft(static_cast<std::uint32_t>(-e));

    // An estimate that floating-point rounding can put one off; the loops below correct it. Ten to
    // the k is applied as 5^k and a shift by k.
    int k = static_cast<int>(std::floor(std::log10(v)));
    if (k >= 0)
    {
        s.multiplyByPowerOf5(static_cast<std::uint32_t>(k));
        s.shiftLeft(static_cast<std::uint32_t>(k));
    }
    else
    {
        b.multiplyByPowerOf5(static_cast<std::uint32_t>(-k));
        b.shiftLeft(static_cast<std::uint32_t>(-k));
    }
    // Make s <= b < 10 s, so that value = b / s * 10^k with one leading digit.
    while (WzBigInteger::compare(b, s) < 0)
    {
        b.multiplyAdd(10, 0);
        --k;
    }
    for (;;)
    {
        WzBigInteger ten = s;
        ten.multiplyAdd(10, 0);
        if (WzBigInteger::compare(b, ten) < 0)
            break;
        s = ten;
        ++k;
    }

    // 123.456 with two places has k = 2, so 2 + 2 + 1 = 5 digits are wanted, 12346.
    long long wanted = fixedPoint ? static_cast<long long>(count) + k + 1
                                  : (count < 1 ? 1 : count);
    if (wanted <= 0)
    {
        // The value lies below the last place asked for: it rounds to one unit
        // of that place or to nothing (ties go down).
        out.length = 0;
        out.decimalExponent = -count;
        // The leading digit is one place below the last one asked for, so the value is compared
        // with half a unit: 0.007 with two places has k = -3, 7 exceeds 5, and the result is the
        // digit 1 with exponent -1, that is 0.01.
        if (wanted == 0)
        {
            WzBigInteger half = s;
            half.multiplyAdd(5, 0);
            if (WzBigInteger::compare(b, half) > 0)
            {
                out.text[0] = '1';
                out.length = 1;
                out.decimalExponent = k + 2;
            }
        }
        return;
    }

    // Scale both so that the divisor's top word holds 28 bits: each quotient
    // digit then needs at most one correction.
    std::uint32_t top = s.word(s.length() - 1);
    // A top word of 20 bits is shifted by 8; one of 30 bits by 30, which spills into a new top
    // word of 28.
    int shift = (28 - (32 - WzBigInteger::leadingZeroBits(top)) + 32) % 32;
    if (shift)
    {
        b.shiftLeft(static_cast<std::uint32_t>(shift));
        s.shiftLeft(static_cast<std::uint32_t>(shift));
    }

    int n = 0;
    bool exhausted = false;
    for (;;)
    {
        // Needs b < 10 s and leaves the remainder in b, so multiplying by 10 below restores the
        // condition for the next digit.
        std::uint32_t d = b.quotientDigit(s);
        out.text[n++] = static_cast<char>('0' + d);
        if (b.isZero())
        {
            exhausted = true;
            break;
        }
        if (n >= wanted || n >= kMaxDigits)
            break;
        b.multiplyAdd(10, 0);
    }
    out.decimalExponent = k + 1;
    if (!exhausted)
    {
        // Twice the remainder against the divisor tells whether the rest is over, under or exactly
        // half; a half rounds up just after an odd digit.
        b.shiftLeft(1);
        int c = WzBigInteger::compare(b, s);
        bool roundUp = c > 0 || (c == 0 && ((out.text[n - 1] - '0') & 1));
        if (roundUp)
        {
            // Trailing nines carry away: 9.996 to three digits gives 999, which becomes the digit
            // 1 with the exponent raised by one, 10.
            while (n > 0 && out.text[n - 1] == '9')
                --n;
            if (n == 0)
            {
                out.text[0] = '1';
                n = 1;
                ++out.decimalExponent;
            }
            else
            {
                ++out.text[n - 1];
            }
        }
    }
    out.length = n;
    stripTrailingZeros(out);
}
} // namespace

const char* doubleToDigits(WzDigitBuffer& buffer, double value, int mode, int count,
                           int* pDecimalExponent, int* pSign, const char** ppEnd)
{
    int sign = std::signbit(value) ? 1 : 0;
    if (pSign)
        *pSign = sign;
    const char* result;
    int length;
    if (!std::isfinite(value))
    {
        const char* text = std::isnan(value) ? "NaN" : "Infinity";
        length = static_cast<int>(std::strlen(text));
        result = buffer.store(text, length);
        if (pDecimalExponent)
            *pDecimalExponent = 9999;
    }
    else if (value == 0.0)
    {
        length = 1;
        result = buffer.store("0", 1);
        if (pDecimalExponent)
            *pDecimalExponent = 1;
    }
    else
    {
        double v = std::fabs(value);
        if (mode < 0 || mode > 9)
            mode = 0;
        if (mode >= 6)
            mode -= 4; // same digits; only the fast path is left out
        Digits d;
        if (mode <= 1)
        {
            shortestDigits(v, d);
        }
        else
        {
            bool fixedPoint = mode == 3 || mode == 5;
            bool useShortest = false;
            if (mode >= 4)
            {
                shortestDigits(v, d);
                // Digits after the point in the shortest form. 0.1 has one, so with 20 places
                // allowed mode 5 returns just 1, where mode 3 would give the digits of the exact
                // expansion.
                long long places = fixedPoint ? static_cast<long long>(d.length) - d.decimalExponent
                                              : d.length;
                long long limit = fixedPoint ? count : (count < 1 ? 1 : count);
                useShortest = places <= limit;
            }
            if (!useShortest)
            {
                d = Digits();
                exactDigits(v, fixedPoint, count, d);
            }
        }
        length = d.length;
        result = buffer.store(d.text, length);
        if (pDecimalExponent)
            *pDecimalExponent = d.decimalExponent;
    }
    if (ppEnd)
        *ppEnd = result + length;
    return result;
}

namespace
{
bool isBlank(unsigned c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(unsigned c)
{
    return c >= '0' && c <= '9';
}

template <class C>
double parseNumber(const C* text, const C** ppEnd)
{
    if (ppEnd)
        *ppEnd = text;
    if (!text)
        return 0.0;
    auto at = [](const C* p) { return static_cast<unsigned>(static_cast<std::make_unsigned_t<C>>(*p)); };

    const C* p = text;
    while (isBlank(at(p)))
        ++p;
    bool negative = false;
    if (at(p) == '+' || at(p) == '-')
    {
        negative = at(p) == '-';
        ++p;
    }

    // Mantissa, normalised: significant digits only, and the power of ten of
    // the first of them.
    std::string mantissa;
    bool anyDigit = false;
    long long pointShift = 0; // decimal exponent correction from the point position
    while (at(p) == '0')
    {
        anyDigit = true;
        ++p;
    }
    while (isDigit(at(p)))
    {
        anyDigit = true;
        mantissa.push_back(static_cast<char>(at(p)));
        ++p;
    }
    long long integerDigits = static_cast<long long>(mantissa.size());
    if (at(p) == '.')
    {
        ++p;
        // Zeros here come before the first significant digit and lower the magnitude instead of
        // being stored: .0025 gives mantissa 25 and pointShift -2.
        if (mantissa.empty())
        {
            while (at(p) == '0')
            {
                anyDigit = true;
                --pointShift;
                ++p;
            }
        }
        while (isDigit(at(p)))
        {
            anyDigit = true;
            mantissa.push_back(static_cast<char>(at(p)));
            ++p;
        }
    }
    // No digits: *ppEnd still points at the start, before blanks and sign.
    if (!anyDigit)
        return 0.0;

    long long exponent = 0;
    if (at(p) == 'e' || at(p) == 'E')
    {
        const C* q = p + 1;
        bool expNegative = false;
        if (at(q) == '+' || at(q) == '-')
        {
            expNegative = at(q) == '-';
            ++q;
        }
        // An e without digits after it is not part of the number: 5em reads as 5 and stops at the
        // e.
        if (isDigit(at(q)))
        {
            while (isDigit(at(q)))
            {
                // Stops growing once past 19999, so a long run of digits cannot overflow.
                if (exponent <= 19999)
                    exponent = exponent * 10 + (at(q) - '0');
                ++q;
            }
            if (exponent > 19999)
                exponent = 19999;
            if (expNegative)
                exponent = -exponent;
            p = q;
        }
    }
    if (ppEnd)
        *ppEnd = p;

    while (!mantissa.empty() && mantissa.back() == '0')
        mantissa.pop_back();
    if (mantissa.empty())
        return negative ? -0.0 : 0.0;

    // value = 0.mantissa * 10^magnitude
    long long magnitude = (integerDigits > 0 ? integerDigits : pointShift) + exponent;
    double value = 0.0;
    // Beyond 400 either way the result is settled, since doubles span roughly 10^-324 to 10^308.
    if (magnitude > 400)
        value = HUGE_VAL;
    else if (magnitude < -400)
        value = 0.0;
    else
    {
        // 12.5e3 has mantissa 125, two integer digits and exponent 3, so the text handed over is
        // 0.125e5.
        std::string textForm = "0.";
        textForm += mantissa;
        textForm += 'e';
        textForm += std::to_string(magnitude);
        auto r = std::from_chars(textForm.data(), textForm.data() + textForm.size(), value,
                                 std::chars_format::general);
        // from_chars leaves value alone when out of range, so the sign of the magnitude tells
        // overflow from underflow.
        if (r.ec == std::errc::result_out_of_range)
            value = magnitude > 0 ? HUGE_VAL : 0.0;
        else if (r.ec != std::errc())
            value = 0.0;
    }
    return negative ? -value : value;
}
} // namespace

double textToDouble(const char* text, const char** ppEnd)
{
    return parseNumber(text, ppEnd);
}

double wideTextToDouble(const char16_t* text, const char16_t** ppEnd)
{
    return parseNumber(text, ppEnd);
}

double WzString::toDouble() const
{
    return wideTextToDouble(chars());
}

double WzAnsiString::toDouble() const
{
    return textToDouble(chars());
}
