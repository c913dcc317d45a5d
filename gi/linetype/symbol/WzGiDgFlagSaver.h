#pragma once
// Scoped switch of one bit of a 16-bit flags word: the bit's value on
// creation is written back when the saver ends, also when an exception
// passes.

#include <cstdint>

class WzGiDgFlagSaver
{
public:
    WzGiDgFlagSaver(std::uint16_t& flags, std::uint16_t bit) noexcept
        : m_flags(flags), m_bit(bit), m_bWasSet((flags & bit) != 0)
    {
    }
    WzGiDgFlagSaver(std::uint16_t& flags, std::uint16_t bit, bool bOn) noexcept : WzGiDgFlagSaver(flags, bit)
    {
        set(bOn);
    }
    ~WzGiDgFlagSaver()
    {
        if (m_bWasSet)
            m_flags = std::uint16_t(m_flags | m_bit);
        else
            m_flags = std::uint16_t(m_flags & ~m_bit);
    }
    WzGiDgFlagSaver(const WzGiDgFlagSaver&) = delete;
    WzGiDgFlagSaver& operator=(const WzGiDgFlagSaver&) = delete;

    void set(bool bOn) noexcept
    {
        if (bOn)
            m_flags = std::uint16_t(m_flags | m_bit);
        else
            m_flags = std::uint16_t(m_flags & ~m_bit);
    }

private:
    std::uint16_t& m_flags;
    std::uint16_t m_bit;
    bool m_bWasSet;
};
