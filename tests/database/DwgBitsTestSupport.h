#pragma once
// Hand-made bit sequences for the DWG stream tests: "01 1100" (blanks ignored)
// becomes bytes, first bit highest; and back.

#include <cstdint>
#include <string>

#include "database/filing/WzBitBuffer.h"

namespace dwgtest
{
inline WzBitBuffer bitsFrom(const std::string& text)
{
    WzBitBuffer b;
    std::uint64_t n = 0;
    for (char c : text)
    {
        if (c != '0' && c != '1') continue;
        if (n % 8 == 0) b.bytes().append(0);
        if (c == '1') b.bytes()[WzUInt8Array::size_type(n / 8)] |= std::uint8_t(0x80 >> (n % 8));
        ++n;
    }
    b.setBitCount(n);
    return b;
}

inline std::string textOf(const WzUInt8Array& bytes, std::uint64_t nBits)
{
    std::string s;
    for (std::uint64_t i = 0; i < nBits; ++i)
        s += ((bytes[WzUInt8Array::size_type(i / 8)] >> (7 - i % 8)) & 1) ? '1' : '0';
    return s;
}

inline std::string compact(const std::string& text)
{
    std::string s;
    for (char c : text)
        if (c == '0' || c == '1') s += c;
    return s;
}

// Little-endian bytes of a value as bit text.
inline std::string leBits(std::uint64_t v, int nBytes)
{
    std::string s;
    for (int i = 0; i < nBytes; ++i)
        for (int b = 7; b >= 0; --b) s += ((v >> (8 * i + b)) & 1) ? '1' : '0';
    return s;
}
} // namespace dwgtest
