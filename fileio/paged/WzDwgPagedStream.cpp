/*
 * Gives bounded, budgeted access to a paged file and presents a section's page records as one
 * continuous byte stream. A read maps the position to a record, has the derived class load that
 * record's page on first use, and copies from the buffer, which stays charged to the
 * WzDwgPagedFile until the stream is destroyed. The file object's mutex guards the file position
 * and the page budget, which several streams share. A stream's own position and current record
 * have no lock, so one stream must not be used from two threads at once.
 */
#include "fileio/paged/WzDwgPagedStream.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "fileio/paged/WzDwgPagedLimits.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"

WzDwgPagedFile::WzDwgPagedFile(WzStreamBuf* pFile) : m_pFile(pFile)
{
    if (!pFile) throw WzError(eInvalidInput);
    m_size = pFile->size();
    // Both steps saturate at the largest 64-bit value instead of wrapping to a small budget. A 1
    // MiB file gets 256 MiB + 256 MiB = 512 MiB.
    const std::uint64_t scaled =
        m_size > (~std::uint64_t(0)) / kWzDwgMaxExpansion ? ~std::uint64_t(0) : m_size * kWzDwgMaxExpansion;
    m_budget = scaled > ~std::uint64_t(0) - kWzDwgPageMemoryBase ? ~std::uint64_t(0) : scaled + kWzDwgPageMemoryBase;
}

void WzDwgPagedFile::readAt(std::uint64_t offset, void* pDest, std::uint64_t count)
{
    // Comparing count with the space left after offset avoids the sum offset + count, which could
    // wrap and pass.
    if (offset > m_size || count > m_size - offset) throw WzError(eDwgNeedsRecovery);
    m_pFile->seek(static_cast<std::int64_t>(offset), kSeekFromStart);
    auto* p = static_cast<std::uint8_t*>(pDest);
    while (count)
    {
        const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, 0x40000000u));
        m_pFile->readBytes(p, n);
        p += n;
        count -= n;
    }
}

std::unique_ptr<std::uint8_t[]> WzDwgPagedFile::allocatePage(std::uint64_t size)
{
    if (size > m_budget - m_pageBytes) throw WzError(eOutOfMemory);
    std::unique_ptr<std::uint8_t[]> p(new (std::nothrow) std::uint8_t[size ? size : 1]());
    if (!p) throw WzError(eOutOfMemory);
    // Charged after the allocation has succeeded, so a failure leaves the budget as it was.
    m_pageBytes += size;
    return p;
}

void WzDwgPagedFile::releasePage(std::uint64_t size) noexcept
{
    m_pageBytes -= std::min(size, m_pageBytes);
}

// --- section stream -----------------------------------------------------------------

WzDwgPagedStreamBase::~WzDwgPagedStreamBase()
{
    if (!m_pPagedFile) return;
    std::lock_guard<std::mutex> lock(m_pPagedFile->m_mutex);
    // The buffers themselves are freed with m_records; this returns their charge, using the size
    // recorded when each was loaded.
    for (const WzDwgPageRecord& r : m_records)
        if (r.m_pData) m_pPagedFile->releasePage(r.m_bufferSize);
}

WzString WzDwgPagedStreamBase::sourceName() { return WzString(); }

std::uint64_t WzDwgPagedStreamBase::coveredSize() const noexcept
{
    return m_records.empty() ? 0 : m_records.back().m_start + m_records.back().m_length;
}

bool WzDwgPagedStreamBase::atEnd() { return m_position >= m_dataSize || m_position >= coveredSize(); }
std::uint64_t WzDwgPagedStreamBase::position() { return m_position; }
std::uint64_t WzDwgPagedStreamBase::size() { return m_dataSize; }
void WzDwgPagedStreamBase::truncate() { throw WzError(eNotApplicable); }
void WzDwgPagedStreamBase::writeByte(std::uint8_t) { throw WzError(eNotApplicable); }
void WzDwgPagedStreamBase::writeBytes(const void*, std::uint32_t) { throw WzError(eNotApplicable); }

void WzDwgPagedStreamBase::rewind()
{
    m_position = 0;
    m_current = 0;
}

std::uint64_t WzDwgPagedStreamBase::seek(std::int64_t offset, std::int32_t origin)
{
    std::uint64_t base;
    switch (origin)
    {
    case kSeekFromStart: base = 0; break;
    case kSeekFromCurrent: base = m_position; break;
    case kSeekFromEnd: base = m_dataSize; break;
    default: throw WzError(eInvalidInput);
    }
    std::uint64_t target;
    if (offset < 0)
    {
        // Negating in unsigned arithmetic keeps even the lowest int64 value defined; its magnitude
        // is 2^63.
        const std::uint64_t back = std::uint64_t(0) - static_cast<std::uint64_t>(offset);
        if (back > base) throw WzError(eUnexpectedEndOfFile);
        target = base - back;
    }
    else
    {
        if (static_cast<std::uint64_t>(offset) > m_dataSize - std::min(base, m_dataSize))
            throw WzError(eUnexpectedEndOfFile);
        target = base + static_cast<std::uint64_t>(offset);
    }
    if (target > m_dataSize) throw WzError(eUnexpectedEndOfFile);
    // m_current is left as it is; recordAt corrects it on the next read.
    m_position = target;
    return target;
}

void WzDwgPagedStreamBase::appendHole(std::uint64_t start, std::uint64_t length)
{
    WzDwgPageRecord r;
    r.m_start = start;
    r.m_length = length;
    r.m_bHole = true;
    m_records.push_back(std::move(r));
}

std::size_t WzDwgPagedStreamBase::recordAt(std::uint64_t pos)
{
    // Sequential reads stay in the current record or step to the next, so these two are tried
    // before the search.
    if (m_current < m_records.size())
    {
        const WzDwgPageRecord& r = m_records[m_current];
        if (pos >= r.m_start && pos - r.m_start < r.m_length) return m_current;
        if (m_current + 1 < m_records.size())
        {
            const WzDwgPageRecord& n = m_records[m_current + 1];
            if (pos >= n.m_start && pos - n.m_start < n.m_length) return ++m_current;
        }
    }
    // Finds the first record that starts after pos and steps back one. With starts 0, 100 and 250,
    // pos 120 finds index 2 and gives 1. The records must be sorted and the first must start at 0,
    // or the subtraction could wrap.
    const auto it = std::upper_bound(m_records.begin(), m_records.end(), pos,
                                     [](std::uint64_t p, const WzDwgPageRecord& r) { return p < r.m_start; });
    m_current = static_cast<std::size_t>(it - m_records.begin()) - 1;
    return m_current;
}

const std::uint8_t* WzDwgPagedStreamBase::recordBytes(WzDwgPageRecord& record)
{
    if (record.m_bHole) return nullptr;
    if (!record.m_pData) loadPage(record);
    return record.m_pData.get();
}

std::uint8_t WzDwgPagedStreamBase::readByte()
{
    if (atEnd()) throw WzError(eUnexpectedEndOfFile);
    WzDwgPageRecord& r = m_records[recordAt(m_position)];
    const std::uint8_t* p = recordBytes(r);
    const std::uint8_t b = p ? p[m_position - r.m_start] : 0;
    ++m_position;
    return b;
}

void WzDwgPagedStreamBase::readBytes(void* pDest, std::uint32_t nCount)
{
    if (nCount == 0) return;
    const std::uint64_t end = std::min(m_dataSize, coveredSize());
    if (m_position >= end || nCount > end - m_position) throw WzError(eUnexpectedEndOfFile);
    auto* dst = static_cast<std::uint8_t*>(pDest);
    std::uint64_t left = nCount;
    while (left)
    {
        WzDwgPageRecord& r = m_records[recordAt(m_position)];
        const std::uint64_t at = m_position - r.m_start;
        // One pass stops at the record's end: 30 bytes wanted at position 90 of a first record of
        // 100 take 10 here and 20 from the next.
        const std::uint64_t n = std::min(left, r.m_length - at);
        const std::uint8_t* p = recordBytes(r);
        if (p)
            std::memcpy(dst, p + at, n);
        else
            std::memset(dst, 0, n);
        dst += n;
        left -= n;
        m_position += n;
    }
}
