#pragma once
// Exact conversion between doubles and decimal text, independent of the
// process locale (the decimal point is always the full stop).

// Receives the digits of doubleToDigits: short results stay inline, longer
// ones go to a heap block that the buffer frees when it is destroyed.
class WzDigitBuffer
{
public:
    static constexpr int kInlineBytes = 80;

    WzDigitBuffer() noexcept { m_inline[0] = 0; }
    ~WzDigitBuffer() { releaseHeap(); }
    WzDigitBuffer(const WzDigitBuffer&) = delete;
    WzDigitBuffer& operator=(const WzDigitBuffer&) = delete;

    // The digits of the last conversion, zero-terminated.
    const char* digits() const noexcept { return m_heap ? m_heap : m_inline; }
    bool isOnHeap() const noexcept { return m_heap != nullptr; }
    void releaseHeap() noexcept;

    // Stores `length` characters and a terminator; throws std::bad_alloc.
    char* store(const char* text, int length);

private:
    char m_inline[kInlineBytes];
    char* m_heap = nullptr;
};

// Writes the decimal digits of `value` (no sign, point, exponent or trailing
// zeros) into `buffer` and returns them. `*pDecimalExponent` gets the position
// of the point (value = 0.d1d2... * 10^exponent; 9999 for "Infinity"/"NaN"),
// `*pSign` 1 when the sign bit is set. Modes: 0/1 shortest round trip;
// 2 max(1, count) significant digits; 3 count digits after the point (may be
// negative); 4/5 like 2/3 but shorter when that round-trips; 6-9 as 2-5;
// any other mode as 0.
const char* doubleToDigits(WzDigitBuffer& buffer, double value, int mode, int count,
                           int* pDecimalExponent, int* pSign, const char** ppEnd = nullptr);

// The double nearest to the decimal number at the start of `text` (leading
// blanks and one sign allowed); 0 with the end at the start when there are no
// digits. Overflow gives infinity, underflow zero. `*ppEnd` (when asked for)
// gets the first character not used.
double textToDouble(const char* text, const char** ppEnd = nullptr);
double wideTextToDouble(const char16_t* text, const char16_t** ppEnd = nullptr);
