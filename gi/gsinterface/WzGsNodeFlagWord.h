#pragma once
// The flag word of a graphics cache node. While a regeneration runs on
// several workers, one worker changes the bits of a node it updates (its
// extents, its recording) while the queues of others read bits of the same
// word (serial nodes, per-viewport links) as they walk the list: every read
// and write of the word is atomic, and setting or clearing bits changes only
// those bits. The word reads as a plain value, and copying a node copies the
// value (an atomic alone would make every node class uncopyable).

#include <atomic>
#include <cstdint>

class WzGsNodeFlagWord
{
public:
    WzGsNodeFlagWord() noexcept = default;
    WzGsNodeFlagWord(std::uint32_t bits) noexcept : m_bits(bits) {}
    WzGsNodeFlagWord(const WzGsNodeFlagWord& other) noexcept : m_bits(other.load()) {}
    WzGsNodeFlagWord& operator=(const WzGsNodeFlagWord& other) noexcept
    {
        store(other.load());
        return *this;
    }
    WzGsNodeFlagWord& operator=(std::uint32_t bits) noexcept
    {
        store(bits);
        return *this;
    }

    operator std::uint32_t() const noexcept { return load(); }
    std::uint32_t load() const noexcept { return m_bits.load(std::memory_order_acquire); }
    void store(std::uint32_t bits) noexcept { m_bits.store(bits, std::memory_order_release); }

    WzGsNodeFlagWord& operator|=(std::uint32_t bits) noexcept
    {
        m_bits.fetch_or(bits, std::memory_order_acq_rel);
        return *this;
    }
    WzGsNodeFlagWord& operator&=(std::uint32_t bits) noexcept
    {
        m_bits.fetch_and(bits, std::memory_order_acq_rel);
        return *this;
    }
    // Sets or clears the bits, leaving the others as they are at that moment.
    void setBits(std::uint32_t bits, bool on) noexcept
    {
        if (on)
            *this |= bits;
        else
            *this &= ~bits;
    }

    // The bits of mask take their values from bits; the others stay as they
    // are at that moment.
    void assignBits(std::uint32_t mask, std::uint32_t bits) noexcept
    {
        std::uint32_t old = m_bits.load(std::memory_order_relaxed);
        while (!m_bits.compare_exchange_weak(old, (old & ~mask) | (bits & mask), std::memory_order_acq_rel,
                                             std::memory_order_relaxed))
        {
        }
    }

private:
    std::atomic<std::uint32_t> m_bits{0};
};
