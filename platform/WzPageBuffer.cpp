#include "platform/WzPageBuffer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include <sys/mman.h>

namespace wz::platform
{
WzPageBuffer::WzPageBuffer(std::size_t nBytes) noexcept
{
    // No object may be larger than this (and the rounding below cannot wrap).
    if (nBytes > static_cast<std::size_t>(PTRDIFF_MAX)) return;
    if (nBytes == 0) nBytes = 1;
    if (nBytes >= kHugeFrom)
    {
        // Mapped with a huge page's slack, then cut to the aligned whole
        // huge pages: the system backs only aligned 2 MiB ranges with them.
        const std::size_t length = (nBytes + kHugePage - 1) / kHugePage * kHugePage;
        const std::size_t reserved = length + kHugePage;
        void* pBase = ::mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pBase != MAP_FAILED)
        {
            const auto base = reinterpret_cast<std::uintptr_t>(pBase);
            const std::uintptr_t aligned = (base + kHugePage - 1) & ~std::uintptr_t(kHugePage - 1);
            if (aligned > base) ::munmap(pBase, aligned - base);
            const std::uintptr_t end = base + reserved;
            if (end > aligned + length) ::munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
            // A system without huge pages refuses the advice: the block is
            // then of ordinary pages, which is no failure.
            (void)::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
            m_pData = reinterpret_cast<void*>(aligned);
            m_nBytes = nBytes;
            m_nMapped = length;
            return;
        }
        // No mapping to be had: the heap may still have room.
    }
    m_pData = std::malloc(nBytes);
    if (m_pData) m_nBytes = nBytes;
}

WzPageBuffer::WzPageBuffer(WzPageBuffer&& other) noexcept
    : m_pData(std::exchange(other.m_pData, nullptr)),
      m_nBytes(std::exchange(other.m_nBytes, 0)),
      m_nMapped(std::exchange(other.m_nMapped, 0))
{
}

WzPageBuffer& WzPageBuffer::operator=(WzPageBuffer&& other) noexcept
{
    if (this != &other)
    {
        reset();
        m_pData = std::exchange(other.m_pData, nullptr);
        m_nBytes = std::exchange(other.m_nBytes, 0);
        m_nMapped = std::exchange(other.m_nMapped, 0);
    }
    return *this;
}

void WzPageBuffer::reset() noexcept
{
    if (m_nMapped != 0)
        ::munmap(m_pData, m_nMapped);
    else
        std::free(m_pData);
    m_pData = nullptr;
    m_nBytes = 0;
    m_nMapped = 0;
}
} // namespace wz::platform
