/*
 * Does exact integer arithmetic for number conversion on arrays of 32-bit words, least significant
 * word first. fromDouble and fromDecimalDigits load a value, multiplyByPowerOf5 and shiftLeft
 * scale it, and compare, subtract and quotientDigit work on two scaled values. Growth goes through
 * reserve, which can move the words to the heap, so a word pointer taken before a growing call
 * must not be used after it. The powers of five sit in one shared table that is read-only once
 * built. Signs stay out of the arithmetic: subtract sets one, compare ignores it.
 */
#include "runtime/values/WzBigInteger.h"

#include "runtime/errors/WzError.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
constexpr std::uint32_t kSmallPowersOf5[3] = {5, 25, 125};
constexpr int kPowerTableSize = 7;

// 5^4, 5^8, ..., 5^256, each the square of the one before; built once, read-only after.
struct PowersOfFive
{
    // The largest entry, 5^256, takes 595 bits or 19 words, so the whole table stays in inline
    // storage.
    WzBigInteger p[kPowerTableSize];
    PowersOfFive()
    {
        p[0].setValue(625);
        for (int i = 1; i < kPowerTableSize; ++i)
        {
            p[i] = p[i - 1];
            p[i].multiply(p[i - 1]);
        }
    }
};

const PowersOfFive& powersOfFive()
{
    static const PowersOfFive table;
    return table;
}

// Built while the program loads, before any conversion can run.
[[maybe_unused]] const PowersOfFive& g_loadTimeTable = powersOfFive();
} // namespace

// Delegating first points m_words at this object's own inline array; a copied pointer would refer
// to the other object's storage.
WzBigInteger::WzBigInteger(const WzBigInteger& other) : WzBigInteger()
{
    *this = other;
}

WzBigInteger& WzBigInteger::operator=(const WzBigInteger& other)
{
    if (this == &other)
        return *this;
    reserve(other.m_length);
    if (other.m_length)
        std::memcpy(m_words, other.m_words, other.m_length * sizeof(std::uint32_t));
    else
        m_words[0] = 0;
    m_length = other.m_length;
    m_sign = other.m_sign;
    return *this;
}

bool WzBigInteger::isZero() const noexcept
{
    for (std::uint32_t i = 0; i < m_length; ++i)
        if (m_words[i])
            return false;
    return true;
}

void WzBigInteger::setValue(std::uint64_t v)
{
    m_sign = 0;
    if (v >> 32)
    {
        setLength(2);
        m_words[0] = static_cast<std::uint32_t>(v);
        m_words[1] = static_cast<std::uint32_t>(v >> 32);
    }
    else
    {
        setLength(1);
        m_words[0] = static_cast<std::uint32_t>(v);
    }
}

void WzBigInteger::reserve(std::uint32_t n)
{
    if (n <= m_capacity)
        return;
    // Growing by at least 80 words limits how often a slowly growing value is moved: asking for 81
    // words while inline gives 160.
    std::uint64_t grown = std::uint64_t(m_capacity) + kInlineWords;
    std::uint64_t want = n > grown ? n : grown;
    if (want > 0x3FFFFFFFu)
        throw std::bad_alloc();
    std::uint32_t* block;
    if (isOnHeap())
    {
        // The result goes to a local first, so after a failure m_words still owns the old block
        // and the destructor can free it.
        block = static_cast<std::uint32_t*>(std::realloc(m_words, want * sizeof(std::uint32_t)));
        if (!block)
            throw std::bad_alloc();
    }
    else
    {
        block = static_cast<std::uint32_t*>(std::malloc(want * sizeof(std::uint32_t)));
        if (!block)
            throw std::bad_alloc();
        if (m_length)
            std::memcpy(block, m_inline, m_length * sizeof(std::uint32_t));
    }
    m_words = block;
    m_capacity = static_cast<std::uint32_t>(want);
}

void WzBigInteger::setLength(std::uint32_t n)
{
    // Shrinking leaves the dropped words as they are; they are cleared here when the length grows
    // over them again.
    if (n > m_length)
    {
        reserve(n);
        std::memset(m_words + m_length, 0, (n - m_length) * sizeof(std::uint32_t));
    }
    m_length = n;
}

void WzBigInteger::releaseStorage() noexcept
{
    if (isOnHeap())
        std::free(m_words);
    m_words = m_inline;
    m_capacity = kInlineWords;
    m_length = 0;
    m_inline[0] = 0;
}

void WzBigInteger::trim() noexcept
{
    while (m_length > 1 && m_words[m_length - 1] == 0)
        --m_length;
}

void WzBigInteger::multiplyAdd(std::uint32_t m, std::uint32_t a)
{
    std::uint64_t carry = a;
    for (std::uint32_t i = 0; i < m_length; ++i)
    {
        // Cannot overflow: (2^32-1)^2 plus a carry of 2^32-1 is still below 2^64.
        std::uint64_t t = std::uint64_t(m_words[i]) * m + carry;
        m_words[i] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
    }
    if (carry)
    {
        setLength(m_length + 1);
        m_words[m_length - 1] = static_cast<std::uint32_t>(carry);
    }
}

void WzBigInteger::multiply(const WzBigInteger& other)
{
    if (m_length == 0 || other.m_length == 0)
    {
        setValue(0);
        return;
    }
    // The product is built apart because both operands are read throughout, and `other` may be
    // this very object.
    WzBigInteger product;
    product.setLength(m_length + other.m_length);
    std::uint32_t* out = product.m_words;
    for (std::uint32_t j = 0; j < other.m_length; ++j)
    {
        std::uint64_t y = other.m_words[j];
        // A zero word adds nothing, and its carry word out[j + m_length] is already zero from
        // setLength.
        if (!y)
            continue;
        std::uint64_t carry = 0;
        for (std::uint32_t i = 0; i < m_length; ++i)
        {
            std::uint64_t t = std::uint64_t(m_words[i]) * y + out[i + j] + carry;
            out[i + j] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        // Plain assignment is enough: earlier rows reached no further than index j + m_length - 1.
        out[j + m_length] = static_cast<std::uint32_t>(carry);
    }
    product.trim();
    product.m_sign = m_sign;
    *this = product;
}

void WzBigInteger::multiplyByPowerOf5(std::uint32_t k)
{
    // The two low bits of k pick 5, 25 or 125; each higher bit picks a table entry. For k = 7 this
    // multiplies by 125, then by p[0] = 625, giving 5^7 = 78125.
    if (std::uint32_t r = k & 3)
        multiplyAdd(kSmallPowersOf5[r - 1], 0);
    k >>= 2;
    const PowersOfFive& table = powersOfFive();
    for (int i = 0; k; ++i, k >>= 1)
    {
        if (k & 1)
        {
            // Bit 7 of the shifted k stands for 5^512, which the table does not hold.
            if (i >= kPowerTableSize)
                throw WzError(eOutOfRange);
            multiply(table.p[i]);
        }
    }
}

void WzBigInteger::shiftLeft(std::uint32_t k)
{
    std::uint32_t wordShift = k >> 5;
    std::uint32_t bitShift = k & 31;
    std::uint32_t oldLength = m_length;
    setLength(oldLength + wordShift + (bitShift ? 1 : 0));
    std::uint32_t* w = m_words;
    // Whole-word shifts take the other branch, since shifting a 32-bit word right by 32 - 0 would
    // be undefined. For k = 35, wordShift is 1 and bitShift is 3.
    if (bitShift)
    {
        w[oldLength + wordShift] = 0;
        // Runs from the top down because source and target share the array; going upwards would
        // overwrite words not yet read.
        for (std::uint32_t i = oldLength; i-- > 0;)
        {
            w[i + wordShift + 1] |= w[i] >> (32 - bitShift);
            w[i + wordShift] = w[i] << bitShift;
        }
        if (w[m_length - 1] == 0)
            --m_length;
    }
    else if (wordShift)
    {
        std::memmove(w + wordShift, w, oldLength * sizeof(std::uint32_t));
    }
    if (wordShift)
        std::memset(w, 0, wordShift * sizeof(std::uint32_t));
    // An empty value shifted by less than a word ends here as a one-word zero.
    if (m_length == 0)
        setValue(0);
}

int WzBigInteger::compare(const WzBigInteger& a, const WzBigInteger& b) noexcept
{
    std::uint32_t la = a.m_length, lb = b.m_length;
    while (la > 1 && a.m_words[la - 1] == 0)
        --la;
    while (lb > 1 && b.m_words[lb - 1] == 0)
        --lb;
    if (la != lb)
        return la < lb ? -1 : 1;
    for (std::uint32_t i = la; i-- > 0;)
        if (a.m_words[i] != b.m_words[i])
            return a.m_words[i] < b.m_words[i] ? -1 : 1;
    return 0;
}

void WzBigInteger::subtract(const WzBigInteger& a, const WzBigInteger& b)
{
    int c = compare(a, b);
    if (c == 0)
    {
        setValue(0);
        return;
    }
    // Taking the smaller magnitude from the larger means no borrow is left after the top word.
    const WzBigInteger& big = c < 0 ? b : a;
    const WzBigInteger& small = c < 0 ? a : b;
    WzBigInteger diff;
    diff.setLength(big.m_length);
    std::uint64_t borrow = 0;
    for (std::uint32_t i = 0; i < big.m_length; ++i)
    {
        std::uint64_t s = i < small.m_length ? small.m_words[i] : 0;
        // When the subtraction goes below zero the 64-bit result wraps and bit 32 is set: 0 - 1
        // stores 0xFFFFFFFF and borrows 1.
        std::uint64_t t = std::uint64_t(big.m_words[i]) - s - borrow;
        diff.m_words[i] = static_cast<std::uint32_t>(t);
        borrow = (t >> 32) & 1;
    }
    diff.trim();
    diff.m_sign = c < 0 ? 1 : 0;
    *this = diff;
}

// Estimates the digit from the top words, subtracts that multiple in place, then corrects by at
// most one. The loops cover just the divisor's n words, so the value must not be longer than the
// divisor; a shorter value gives 0 and stays unchanged.
std::uint32_t WzBigInteger::quotientDigit(const WzBigInteger& divisor)
{
    std::uint32_t n = divisor.m_length;
    if (m_length < n || n == 0)
        return 0;
    const std::uint32_t* sx = divisor.m_words;
    std::uint32_t* bx = m_words;
    std::uint32_t top = n - 1;
    // Adding 1 to the divisor's top word keeps the estimate from being too large. With one-word
    // values 0x50000000 and 0x10000000 it gives 4, leaving 0x10000000; the comparison below then
    // raises the digit to 5 and leaves 0. The sum is 64 bits wide so that 0xFFFFFFFF + 1 does not
    // become a zero divisor.
    std::uint32_t q = static_cast<std::uint32_t>(std::uint64_t(bx[top]) / (std::uint64_t(sx[top]) + 1));
    if (q)
    {
        std::uint64_t borrow = 0, carry = 0;
        for (std::uint32_t i = 0; i < n; ++i)
        {
            std::uint64_t ys = std::uint64_t(sx[i]) * q + carry;
            carry = ys >> 32;
            std::uint64_t y = std::uint64_t(bx[i]) - (ys & 0xFFFFFFFFu) - borrow;
            borrow = (y >> 32) & 1;
            bx[i] = static_cast<std::uint32_t>(y);
        }
        trim();
    }
    if (compare(*this, divisor) >= 0)
    {
        ++q;
        std::uint64_t borrow = 0;
        for (std::uint32_t i = 0; i < n; ++i)
        {
            std::uint64_t y = std::uint64_t(bx[i]) - sx[i] - borrow;
            borrow = (y >> 32) & 1;
            bx[i] = static_cast<std::uint32_t>(y);
        }
        trim();
    }
    return q;
}

void WzBigInteger::fromDouble(double d, int& binaryExponent, int& significantBits)
{
    std::uint64_t bits = std::bit_cast<std::uint64_t>(d);
    std::uint64_t frac = bits & ((std::uint64_t(1) << 52) - 1);
    int biased = static_cast<int>((bits >> 52) & 0x7FF);
    int e;
    if (biased)
    {
        // Normal numbers have an implied top bit, and 1075 is the bias 1023 plus the 52 fraction
        // bits. Subnormals lack that bit and share the fixed exponent -1074.
        frac |= std::uint64_t(1) << 52;
        e = biased - 1075;
    }
    else
    {
        e = -1074;
    }
    if (frac == 0)
    {
        setValue(0);
        binaryExponent = 0;
        significantBits = 0;
        return;
    }
    // Moving trailing zeros into the exponent keeps the integer short: 6.0 starts as 3 * 2^51 with
    // exponent -50 and ends as 3 with exponent 1.
    int tz = std::countr_zero(frac);
    frac >>= tz;
    e += tz;
    setValue(frac);
    binaryExponent = e;
    significantBits = 64 - std::countl_zero(frac);
}

double WzBigInteger::toDouble(int& topBits) const
{
    std::uint32_t n = m_length;
    while (n > 1 && m_words[n - 1] == 0)
        --n;
    if (n == 0 || (n == 1 && m_words[0] == 0))
    {
        topBits = 0;
        return 0.0;
    }
    std::uint32_t hi = m_words[n - 1];
    topBits = 32 - leadingZeroBits(hi);
    // Gather the top 64 bits, then keep 53 of them.
    std::uint64_t acc = hi;
    int have = topBits;
    for (std::uint32_t i = n - 1; i-- > 0 && have < 64;)
    {
        // Takes just enough high bits of the next word to reach 64; `take` stays within 1 to 32,
        // so the shifts are defined.
        int take = 64 - have < 32 ? 64 - have : 32;
        acc = (acc << take) | (std::uint64_t(m_words[i]) >> (32 - take));
        have += take;
    }
    // Surplus bits are cut off, not rounded. The value 3 has topBits 2, is shifted left by 51 and
    // returns 1.5.
    if (have > 53)
        acc >>= (have - 53);
    else
        acc <<= (53 - have);
    return static_cast<double>(acc) / 4503599627370496.0; // 2^52
}

// Reads the digits as one integer, ignoring the point's position. For "1234567890.12" with 10
// integer digits, 12 in all and 123456789 given, it appends 0, 1 and 2 to reach 123456789012.
// Characters are not checked, and a point is skipped just once, directly after the integer digits.
template <class C>
void WzBigInteger::fromDigitsT(const C* text, int integerDigits, int totalDigits,
                               std::uint32_t firstNineValue)
{
    setValue(firstNineValue);
    int digit = 0;
    bool pointSkipped = false;
    for (const C* p = text; digit < totalDigits; ++p)
    {
        if (*p == C('.') && !pointSkipped && digit == integerDigits)
        {
            pointSkipped = true;
            continue;
        }
        if (digit >= 9)
            multiplyAdd(10, static_cast<std::uint32_t>(*p - C('0')));
        ++digit;
    }
}

void WzBigInteger::fromDecimalDigits(const char* text, int integerDigits, int totalDigits,
                                     std::uint32_t firstNineValue)
{
    fromDigitsT(text, integerDigits, totalDigits, firstNineValue);
}

void WzBigInteger::fromDecimalDigits(const char16_t* text, int integerDigits, int totalDigits,
                                     std::uint32_t firstNineValue)
{
    fromDigitsT(text, integerDigits, totalDigits, firstNineValue);
}

int WzBigInteger::leadingZeroBits(std::uint32_t w) noexcept
{
    return std::countl_zero(w);
}

void checkPowersOfFive()
{
    if (powersOfFive().p[0].length() == 0 || powersOfFive().p[0].word(0) != 625)
        throw WzError(eNotInitializedYet);
}
