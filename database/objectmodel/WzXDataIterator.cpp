#include "database/objectmodel/WzXDataIterator.h"

#include "database/registry/WzDbClassTable.h"
#include "runtime/WzError.h"
#include "runtime/WzResBuf.h"

WZ_DB_DEFINE_MEMBERS(WzXDataIterator, WzRxObject, WzXDataIterator)

namespace {
constexpr int kFirstXDataCode = 1000;
}

WzXDataIteratorImpl::WzXDataIteratorImpl(Bytes* pBytes, std::uint32_t start, std::uint32_t end,
                                         bool keepLayerHandles)
    : m_pBytes(pBytes), m_pos(start), m_end(end), m_bKeepLayerHandles(keepLayerHandles)
{
    if (pBytes && (start > end || end > pBytes->length()))
        throw WzError_InvalidIndex();
}

std::uint8_t WzXDataIteratorImpl::itemByte(std::uint32_t offset) const
{
    const std::uint64_t at = std::uint64_t(m_pos) + offset;
    if (!m_pBytes || at >= m_end)
        throw WzError_InvalidIndex();
    return (*m_pBytes)[static_cast<std::uint32_t>(at)];
}

int WzXDataIteratorImpl::groupCode() const
{
    return kFirstXDataCode + itemByte(0);
}

int WzXDataIteratorImpl::valueKind() const
{
    if (!m_kind)
        m_kind = dxfValueTypeOfGroupCode(groupCode());
    return m_kind;
}

std::uint32_t WzXDataIteratorImpl::computeDataSize(int code) const
{
    const std::uint32_t header = headerSize();
    switch (code)
    {
    case 1000:  // 16-bit length, code page byte, 8-bit text
        return 3u + (std::uint32_t(itemByte(header)) | std::uint32_t(itemByte(header + 1)) << 8);
    case 1002:  // control string: one byte
        return 1;
    case 1003:  // layer and handle: 8-byte handle
    case 1005:
        return 8;
    case 1004:  // binary chunk: one length byte, then the bytes
        return 1u + itemByte(header);
    case 1010: case 1011: case 1012: case 1013:
        return 24;
    case 1040: case 1041: case 1042:
        return 8;
    case 1070:
        return 2;
    case 1071:
        return 4;
    default:
        return 0;
    }
}

std::uint32_t WzXDataIteratorImpl::dataSize() const
{
    if (m_dataSize)
        return m_dataSize;
    const std::uint32_t size = computeDataSize(groupCode());
    if (!size)
        throw WzError(eInvalidGroupCode);
    // The whole item must lie inside the range before anything reads it.
    if (std::uint64_t(m_pos) + headerSize() + size > m_end)
        throw WzError_InvalidIndex();
    m_dataSize = size;
    return size;
}

bool WzXDataIteratorImpl::next()
{
    if (done())
        return false;
    std::uint64_t itemSize = 0;
    try
    {
        itemSize = std::uint64_t(headerSize()) + dataSize();
    }
    catch (const WzError&)
    {
        // Truncated, lying or invalid: nothing after it can be trusted.
        m_pos = m_end;
        clearCachedItem();
        return false;
    }
    m_pos = static_cast<std::uint32_t>(m_pos + itemSize);
    clearCachedItem();
    return m_pos < m_end;
}

WzXDataIterator::~WzXDataIterator() { delete m_pImpl; }

bool WzXDataIterator::next() { return m_pImpl ? m_pImpl->next() : false; }

int WzXDataIterator::groupCode() const
{
    if (!m_pImpl)
        throw WzError_InvalidIndex();
    return m_pImpl->groupCode();
}
