#pragma once
// The 64-bit handle of a database object, unique within one database; 0 is the
// null handle.

#include <cstdint>

class WzString;

class WzDbHandle
{
public:
    constexpr WzDbHandle() noexcept = default;
    constexpr WzDbHandle(std::uint64_t value) noexcept : m_value(value) {}

    constexpr std::uint64_t value() const noexcept { return m_value; }
    constexpr operator std::uint64_t() const noexcept { return m_value; }
    constexpr bool isNull() const noexcept { return m_value == 0; }
    WzDbHandle& operator=(std::uint64_t value) noexcept { m_value = value; return *this; }
    WzDbHandle& operator++() noexcept { ++m_value; return *this; }

    // Upper-case hexadecimal without leading zeros ("0" for the null handle).
    WzString toHexString() const;

private:
    std::uint64_t m_value = 0;
};
