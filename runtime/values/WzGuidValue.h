#pragma once
// A 16-byte identifier in the usual GUID memory layout: a 32-bit value and two
// 16-bit values, each least significant byte first, then eight single bytes.

#include <cstdint>

class WzString;

class WzGuidValue
{
public:
    WzGuidValue() noexcept = default;

    // Writes the four fields in the 16-byte layout.
    void packGuid(std::uint32_t data1, std::uint16_t data2, std::uint16_t data3, const std::uint8_t data4[8]) noexcept;
    std::uint32_t data1() const noexcept;
    std::uint16_t data2() const noexcept;
    std::uint16_t data3() const noexcept;

    // Text forms, lower-case hexadecimal:
    // 0 "00112233445566778899aabbccddeeff" (fields as numbers, no separators)
    // 1 "00112233-4455-6677-8899-aabbccddeeff"
    // 2 the same in braces, 3 the same in parentheses,
    // 4 "{00112233,4455,6677,{88,99,aa,bb,cc,dd,ee,ff}}".
    // Any other form throws WzError 294 "Not handled".
    WzString formatGuid(int form) const;
    // Reads forms 0 to 3 (either case). Text that does not hold exactly 32
    // hexadecimal digits after removing "-", "{", "}", "(" and ")" is refused:
    // the value becomes the null GUID and the result is false.
    bool parseGuid(const WzString& text);

    bool isNull() const noexcept;
    const std::uint8_t* bytes() const noexcept { return m_bytes; }
    std::uint8_t* bytes() noexcept { return m_bytes; }

    bool operator==(const WzGuidValue& other) const noexcept;
    bool operator!=(const WzGuidValue& other) const noexcept { return !(*this == other); }

private:
    std::uint8_t m_bytes[16] = {};
};

// The process-wide null value (all zeros).
const WzGuidValue& wzNullGuid() noexcept;
