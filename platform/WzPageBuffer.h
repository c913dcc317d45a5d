#pragma once
// Fresh memory for one large block that is filled once and then read: an
// image's pixels, a file read whole. Blocks from kHugeFrom bytes up are
// mapped from the system in whole 2 MiB huge pages where the system gives
// them, so that filling them costs one page fault per 2 MiB instead of one
// per 4 KiB; smaller blocks come from the heap. Move-only; the memory is
// not cleared.

#include <cstddef>

namespace wz::platform
{
class WzPageBuffer
{
public:
    static constexpr std::size_t kHugePage = std::size_t(2) << 20;
    // Below this, the rounding to a huge page would waste more than the
    // faults cost.
    static constexpr std::size_t kHugeFrom = std::size_t(1) << 20;

    WzPageBuffer() = default;
    // nBytes of memory (at least one byte's worth); empty when it cannot be had.
    explicit WzPageBuffer(std::size_t nBytes) noexcept;
    ~WzPageBuffer() { reset(); }
    WzPageBuffer(WzPageBuffer&& other) noexcept;
    WzPageBuffer& operator=(WzPageBuffer&& other) noexcept;
    WzPageBuffer(const WzPageBuffer&) = delete;
    WzPageBuffer& operator=(const WzPageBuffer&) = delete;

    void* data() const noexcept { return m_pData; }
    std::size_t size() const noexcept { return m_nBytes; }
    explicit operator bool() const noexcept { return m_pData != nullptr; }
    // True when the block is mapped in huge-page units (whether the system
    // actually backs it with huge pages is its own choice).
    bool mapped() const noexcept { return m_nMapped != 0; }
    void reset() noexcept;

private:
    void* m_pData = nullptr;
    std::size_t m_nBytes = 0;
    std::size_t m_nMapped = 0;  // length of the mapping; 0 for heap memory
};
} // namespace wz::platform
