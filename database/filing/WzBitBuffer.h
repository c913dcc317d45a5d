#pragma once
// A byte array with a count of the bits in it that are valid: the form in
// which object record data, proxy data and string data travel between the
// DWG filers.

#include <cstdint>

#include "runtime/objects/WzArray.h"

using WzUInt8Array = WzArray<std::uint8_t>;

class WzBitBuffer
{
public:
    WzBitBuffer() = default;
    WzBitBuffer(const WzUInt8Array& bytes, std::uint64_t bitCount) : m_bytes(bytes), m_bitCount(bitCount) {}

    const WzUInt8Array& bytes() const noexcept { return m_bytes; }
    WzUInt8Array& bytes() noexcept { return m_bytes; }
    std::uint64_t bitCount() const noexcept { return m_bitCount; }
    void setBitCount(std::uint64_t n) noexcept { m_bitCount = n; }
    // The bit count, limited to the bits the array holds.
    std::uint64_t validBitCount() const noexcept;
    void clear();

    // The string part of a 2007-and-later record kept in memory: moves the
    // string data found by the flag and size words at the end of `data` into
    // `strings` and cuts `data` to the bits before it. A clear flag leaves
    // `strings` empty and drops the flag bit. Size words beyond the format's
    // four, or a string part larger than the data, throw WzError 83.
    static void splitStringPart(WzBitBuffer& data, WzBitBuffer& strings);
    // The reverse: appends string data, size words and flag bit to `data`.
    static void appendStringPart(WzBitBuffer& data, const WzBitBuffer& strings);

private:
    WzUInt8Array m_bytes;
    std::uint64_t m_bitCount = 0;
};
