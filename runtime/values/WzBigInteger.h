#pragma once
// Unsigned integers of arbitrary size for the exact paths of decimal
// conversion. Small values live in inline storage so that ordinary
// conversions never touch the heap.

#include <cstdint>

class WzBigInteger
{
public:
    static constexpr std::uint32_t kInlineWords = 80;

    WzBigInteger() noexcept : m_words(m_inline) { m_inline[0] = 0; }
    WzBigInteger(const WzBigInteger& other);
    WzBigInteger& operator=(const WzBigInteger& other);
    ~WzBigInteger() { releaseStorage(); }

    // Raw access, least significant word first.
    std::uint32_t length() const noexcept { return m_length; }
    std::uint32_t capacity() const noexcept { return m_capacity; }
    bool isNegative() const noexcept { return m_sign != 0; }
    bool isOnHeap() const noexcept { return m_words != m_inline; }
    std::uint32_t word(std::uint32_t i) const noexcept { return m_words[i]; }
    std::uint32_t* words() noexcept { return m_words; }
    const std::uint32_t* words() const noexcept { return m_words; }
    bool isZero() const noexcept;

    // Sets a small value (length 1, or 2 for values above 32 bits).
    void setValue(std::uint64_t v);

    // Grows the storage to at least n words: to n, or capacity + 80 when that is more.
    // Throws std::bad_alloc when the heap block cannot be had.
    void reserve(std::uint32_t n);
    // Growing zero-fills the new words.
    void setLength(std::uint32_t n);
    // Frees a heap block; the value becomes empty inline storage.
    void releaseStorage() noexcept;

    // value = value * m + a.
    void multiplyAdd(std::uint32_t m, std::uint32_t a);
    // value = value * other.
    void multiply(const WzBigInteger& other);
    // value = value * 5^k; k must be below 512.
    void multiplyByPowerOf5(std::uint32_t k);
    // value = value * 2^k.
    void shiftLeft(std::uint32_t k);
    // value = |a - b|, sign set when a < b. `a` or `b` may be this value.
    void subtract(const WzBigInteger& a, const WzBigInteger& b);
    // Negative, zero or positive, comparing magnitudes.
    static int compare(const WzBigInteger& a, const WzBigInteger& b) noexcept;
    // One digit-generation step: returns floor(value / divisor) and leaves the
    // remainder. The divisor's top word must hold at least 2^27 and the value
    // must be below 16 * 2^27 times the divisor's scale (one correction suffices).
    std::uint32_t quotientDigit(const WzBigInteger& divisor);

    // The odd part of the significand of |d| (d finite, not zero); d = value * 2^exponent.
    void fromDouble(double d, int& binaryExponent, int& significantBits);
    // The top 53 bits as a double in [1, 2); `topBits` gets the significant bits of the top word.
    double toDouble(int& topBits) const;
    // Decimal digits (with one '.' possibly following the integer digits):
    // starts from `firstNineValue`, the value of the first (at most nine) digits,
    // and appends every further digit.
    void fromDecimalDigits(const char* text, int integerDigits, int totalDigits,
                           std::uint32_t firstNineValue);
    void fromDecimalDigits(const char16_t* text, int integerDigits, int totalDigits,
                           std::uint32_t firstNineValue);

    static int leadingZeroBits(std::uint32_t w) noexcept;

private:
    void trim() noexcept;
    template <class C>
    void fromDigitsT(const C* text, int integerDigits, int totalDigits, std::uint32_t firstNineValue);

    std::uint32_t m_sign = 0;
    std::uint32_t m_length = 0;
    std::uint32_t m_capacity = kInlineWords;
    std::uint32_t m_inline[kInlineWords];
    std::uint32_t* m_words;
};

// Checked by runtime start-up: fails with "Not initialized yet" when the
// table of powers of five was not built at load time.
void checkPowersOfFive();
