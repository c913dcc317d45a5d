// Xrecord items: the two string forms, sizing, reading an item into a result
// buffer and writing one from a buffer.

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbClassTable.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxSystemServices.h"
#include "runtime/text/WzString.h"

WZ_DB_DEFINE_MEMBERS(WzDbXrecordIterator, WzRxObject, WzDbXrecordIterator)

namespace
{
// Length fields are 16 bits and sizes were once computed signed from them:
// longer values are refused, never cut.
constexpr std::uint32_t kMaxXrecStringUnits = 0x7FFF;
constexpr std::uint32_t kMaxXrecChunkBytes = 255;
constexpr int kLastStorableCode = 0xFFFF;
constexpr int kFirstResultCode = 5000;

std::uint64_t xrecLoad(const std::uint8_t* p, unsigned n)
{
    std::uint64_t v = 0;
    for (unsigned i = 0; i < n; ++i) v |= std::uint64_t(p[i]) << (8 * i);
    return v;
}

void xrecStore(std::uint8_t* p, std::uint64_t v, unsigned n)
{
    for (unsigned i = 0; i < n; ++i) p[i] = std::uint8_t(v >> (8 * i));
}

bool isStringKind(int kind) { return kind == 1 || kind == 2 || kind == 11 || kind == 12; }
bool isReferenceKind(int kind) { return kind >= 13 && kind <= 17; }

WzCodePageId xrecSystemCodePage()
{
    WzRxSystemServices* pServices = rxSystemServices();
    return pServices ? pServices->systemCodePage() : kCodePageUndefined;
}

// Fixed value sizes by kind; 0 for strings, chunks and kinds without value.
std::uint32_t fixedValueSize(int kind)
{
    switch (kind)
    {
    case 3:
    case 4: return 1;
    case 5: return 2;
    case 6: return 4;
    case 7:
    case 8: return 8;
    case 9: return 24;
    case 13: case 14: case 15: case 16: case 17: case 18: return 8;
    default: return 0;
    }
}
} // namespace

WzString readWideText(const std::uint8_t*& p, std::int32_t count)
{
    // Text ends at a zero unit some writers leave inside the count; the units
    // go straight into the string, which is sized once.
    const std::uint8_t* const start = p;
    std::uint32_t n = 0;
    if (count < 0)
    {
        while (start[2 * n] | start[2 * n + 1]) ++n;
        p += 2 * (std::size_t(n) + 1);
    }
    else
    {
        while (n < std::uint32_t(count) && (start[2 * n] | start[2 * n + 1])) ++n;
        p += 2 * std::size_t(count);
    }
    WzString text;
    if (n == 0) return text;
    char16_t* out = text.getBufferSetLength(int(n));
    for (std::uint32_t i = 0; i < n; ++i) out[i] = char16_t(start[2 * i] | start[2 * i + 1] << 8);
    return text;
}

// --- classic form --------------------------------------------------------------------

WzDbXrecordIteratorImpl::WzDbXrecordIteratorImpl(Bytes* pBytes, WzCodePageId fallbackCodePage)
    : WzXDataIteratorImpl(pBytes, 0, pBytes ? pBytes->length() : 0), m_fallbackCodePage(fallbackCodePage)
{
}

void WzDbXrecordIteratorImpl::syncEnd() noexcept
{
    m_end = m_pBytes ? m_pBytes->length() : 0;
    clearCachedItem();
}

std::uint32_t WzDbXrecordIteratorImpl::itemWord(std::uint32_t offset) const
{
    // The two bytes at once, read-only: a walk neither copies shared data nor
    // checks each byte apart. Past the range end, as for either byte: 28.
    const std::uint64_t end = std::uint64_t(m_pos) + offset + 2;
    if (!m_pBytes || end > m_end || end > m_pBytes->length()) throw WzError_InvalidIndex();
    const std::uint8_t* p = std::as_const(*m_pBytes).asArrayPtr() + m_pos + offset;
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8;
}

int WzDbXrecordIteratorImpl::groupCode() const
{
    return int(itemWord(0));
}

void WzDbXrecordIteratorImpl::writeGroupCode(int code)
{
    if (!m_pBytes || std::uint64_t(m_pos) + 2 > m_pBytes->length()) throw WzError_InvalidIndex();
    xrecStore(m_pBytes->asArrayPtr() + m_pos, std::uint32_t(code), 2);
    m_kind = 0;
}

std::uint32_t WzDbXrecordIteratorImpl::sizeOfKind(int kind, bool wide) const
{
    if (isStringKind(kind))
    {
        const std::uint32_t n = itemWord(2);
        return wide ? 2u + 2u * n : 3u + n;
    }
    if (kind == 10) return 1u + itemByte(2);
    return fixedValueSize(kind);
}

std::uint32_t WzDbXrecordIteratorImpl::computeDataSize(int code) const
{
    return sizeOfKind(dxfValueTypeOfGroupCode(code), false);
}

std::uint32_t WzDbXrecordR21IteratorImpl::computeDataSize(int code) const
{
    return sizeOfKind(dxfValueTypeOfGroupCode(code), true);
}

std::uint8_t WzDbXrecordIteratorImpl::readUInt8() const { return valueBytes(1)[0]; }
std::int64_t WzDbXrecordIteratorImpl::readInt64() const { return std::int64_t(xrecLoad(valueBytes(8), 8)); }
std::uint64_t WzDbXrecordIteratorImpl::readHandle() const { return xrecLoad(valueBytes(8), 8); }

void WzDbXrecordIteratorImpl::writeHandle(int code, std::uint64_t handle)
{
    xrecStore(reserveItem(8), handle, 8);
    writeGroupCode(code);
}

WzString WzDbXrecordIteratorImpl::readString() const
{
    const std::uint8_t* p = valueBytes(3);
    const std::uint32_t n = std::uint32_t(xrecLoad(p, 2));
    WzCodePageId codePage = WzCodePageId(p[2]);
    // A byte naming no code page: the drawing's.
    if (codePage <= kCodePageUndefined || codePage >= kCodePageSystem) codePage = m_fallbackCodePage;
    std::uint32_t length = 0;
    while (length < n && p[3 + length]) ++length;
    return length ? WzString(reinterpret_cast<const char*>(p + 3), int(length), codePage) : WzString();
}

void WzDbXrecordIteratorImpl::writeString(int code, const WzString& text)
{
    const WzCodePageId codePage = xrecSystemCodePage();
    const WzAnsiString ansi(text, codePage);
    const std::uint32_t n = std::uint32_t(ansi.getLength());
    if (n > kMaxXrecStringUnits) throw WzError(eInvalidGroupCode);
    std::uint8_t* p = reserveItem(3 + n);
    xrecStore(p, n, 2);
    p[2] = std::uint8_t(codePage);
    if (n) std::memcpy(p + 3, ansi.chars(), n);
    writeGroupCode(code);
}

WzString WzDbXrecordR21IteratorImpl::readString() const
{
    const std::uint8_t* p = valueBytes(2);
    const std::int32_t n = std::int32_t(xrecLoad(p, 2));
    p += 2;
    return readWideText(p, n);
}

void WzDbXrecordIteratorImpl::readStringUnits(WzArray<char16_t>& units) const
{
    const WzString text = readString();
    const int n = text.getLength();
    units.setLogicalLength(std::uint32_t(n));
    if (n) std::memcpy(units.asArrayPtr(), text.chars(), 2 * std::size_t(n));
}

void WzDbXrecordR21IteratorImpl::readStringUnits(WzArray<char16_t>& units) const
{
    // readWideText's units, without a string made per item.
    const std::uint8_t* p = valueBytes(2);
    const std::uint32_t count = std::uint32_t(xrecLoad(p, 2));
    p += 2;
    // The item was sized, so all count units lie inside it.
    units.setLogicalLength(count);
    if (count == 0) return;
    char16_t* out = units.asArrayPtr();
    if constexpr (std::endian::native == std::endian::little)
        std::memcpy(out, p, 2 * std::size_t(count));
    else
        for (std::uint32_t i = 0; i < count; ++i) out[i] = char16_t(p[2 * i] | p[2 * i + 1] << 8);
    std::uint32_t n = 0;
    while (n < count && out[n]) ++n;
    units.setLogicalLength(n);
}

void WzDbXrecordR21IteratorImpl::writeString(int code, const WzString& text)
{
    writeUnits(code, text.chars(), std::uint32_t(text.getLength()));
}

namespace
{
// A string item's value: the unit count, then the units little-endian.
void storeXrecUnits(std::uint8_t* p, const char16_t* chars, std::uint32_t n)
{
    xrecStore(p, n, 2);
    if constexpr (std::endian::native == std::endian::little)
    {
        if (n) std::memcpy(p + 2, chars, 2 * std::size_t(n));
    }
    else
        for (std::uint32_t i = 0; i < n; ++i) xrecStore(p + 2 + 2 * i, chars[i], 2);
}
} // namespace

void WzDbXrecordR21IteratorImpl::writeUnits(int code, const char16_t* chars, std::uint32_t n)
{
    if (n > kMaxXrecStringUnits) throw WzError(eInvalidGroupCode);
    storeXrecUnits(reserveItem(2 + 2 * n), chars, n);
    writeGroupCode(code);
}

void WzDbXrecordR21IteratorImpl::appendUnits(int code, const char16_t* chars, std::uint32_t n)
{
    if (n > kMaxXrecStringUnits) throw WzError(eInvalidGroupCode);
    storeXrecUnits(appendItem(code, 2 + 2 * n), chars, n);
}

WzResBufPtr WzDbXrecordIteratorImpl::currentItem() const
{
    const int code = groupCode();
    WzResBufPtr pBuffer = WzResBuf::newBuffer(code);
    const int kind = dxfValueTypeOfGroupCode(code);
    if (kind == 0 || kind > 18) return pBuffer;
    dataSize();  // the whole item lies inside the data before anything is read
    if (isStringKind(kind))
    {
        pBuffer->setStringValue(readString());
        return pBuffer;
    }
    switch (kind)
    {
    case 3: pBuffer->setBoolValue(readUInt8() != 0); break;
    case 4: pBuffer->setInt8Value(std::int8_t(readUInt8())); break;
    case 5: pBuffer->setInt16Value(readInt16()); break;
    case 6: pBuffer->setInt32Value(readInt32()); break;
    case 18: pBuffer->setInt64Value(readInt64()); break;
    case 7:
    case 8: pBuffer->setDoubleValue(readDouble()); break;
    case 9:
    {
        double x, y, z;
        readPoint(x, y, z);
        pBuffer->setPoint3dValue(x, y, z);
        break;
    }
    case 10: pBuffer->setBinaryChunkValue(readBinaryChunk()); break;
    default:
        if (code < kFirstResultCode) pBuffer->setObjectIdValue(readHandle());
        break;
    }
    return pBuffer;
}

bool WzDbXrecordIteratorImpl::canStore(const WzResBuf* pBuffer) const
{
    const int code = pBuffer->typeCode();
    if (code < 0 || code > kLastStorableCode) return false;
    const int kind = dxfValueTypeOfGroupCode(code);
    if (kind == 0) return false;
    if (isReferenceKind(kind)) return code < kFirstResultCode;
    if (kind == 10) return pBuffer->binaryChunkValue().length() <= kMaxXrecChunkBytes;
    return true;
}

std::uint32_t WzDbXrecordIteratorImpl::itemSize(const WzResBuf* pBuffer) const
{
    const int kind = dxfValueTypeOfGroupCode(pBuffer->typeCode());
    if (isStringKind(kind)) return std::uint32_t(pBuffer->stringValue().ansiLength()) + 5;
    if (kind == 10) return pBuffer->binaryChunkValue().length() + 3;
    const std::uint32_t fixed = fixedValueSize(kind);
    return fixed ? fixed + 2 : 2;
}

std::uint32_t WzDbXrecordR21IteratorImpl::itemSize(const WzResBuf* pBuffer) const
{
    const int kind = dxfValueTypeOfGroupCode(pBuffer->typeCode());
    if (isStringKind(kind)) return std::uint32_t(pBuffer->stringValue().getLength()) * 2 + 4;
    return WzDbXrecordIteratorImpl::itemSize(pBuffer);
}

WzResult WzDbXrecordIteratorImpl::writeItem(const WzResBuf* pBuffer)
{
    const int code = pBuffer->typeCode();
    const WzResult result = code >= 1 && code < kFirstResultCode ? eOk : eInvalidGroupCode;
    if (!canStore(pBuffer)) return eInvalidGroupCode;
    const int kind = dxfValueTypeOfGroupCode(code);
    if (isStringKind(kind))
    {
        try
        {
            writeString(code, pBuffer->stringValue());
        }
        catch (const WzError& e)
        {
            // Too long for its length field: not stored.
            if (e.code() != eInvalidGroupCode) throw;
            return eInvalidGroupCode;
        }
    }
    else if (kind == 10)
    {
        const WzArray<std::uint8_t>& bytes = pBuffer->binaryChunkValue();
        setBinaryChunk(code, bytes.asArrayPtr(), bytes.length());
    }
    else if (isReferenceKind(kind))
    {
        writeHandle(code, pBuffer->handleValue());
    }
    else if (kind == 9)
    {
        double x, y, z;
        pBuffer->point3dValue(x, y, z);
        setPoint(code, x, y, z);
    }
    else
    {
        std::uint64_t bits = 0;
        switch (kind)
        {
        case 3: bits = pBuffer->boolValue() ? 1 : 0; break;
        case 4: bits = std::uint8_t(pBuffer->int8Value()); break;
        case 5: bits = std::uint16_t(pBuffer->int16Value()); break;
        case 6: bits = std::uint32_t(pBuffer->int32Value()); break;
        case 18: bits = std::uint64_t(pBuffer->int64Value()); break;
        default: bits = std::bit_cast<std::uint64_t>(pBuffer->doubleValue()); break;  // 7 and 8
        }
        writeFixed(code, kind, bits);
    }
    advance();
    return result;
}

void WzDbXrecordIteratorImpl::writeFixed(int code, int kind, std::uint64_t bits)
{
    const std::uint32_t size = fixedValueSize(kind);
    if (size == 0 || size > 8) throw WzError(eInvalidGroupCode);
    xrecStore(reserveItem(size), bits, size);
    writeGroupCode(code);
}

std::uint8_t* WzDbXrecordIteratorImpl::appendItem(int code, std::uint32_t valueBytes)
{
    if (m_pBytes && m_pos == m_end && m_end == m_pBytes->length() && valueBytes <= 0xFFFFFFFFu - 2u - m_end)
    {
        // The common case of a reader: the data grows by the item, nothing moves.
        const std::uint32_t at = m_end;
        const std::uint32_t need = at + 2 + valueBytes;
        // The data's own growth step is a few bytes: a reader appending item
        // after item grows it by half instead.
        if (m_pBytes->physicalLength() < need)
            m_pBytes->reserve(std::max(need, std::uint32_t(std::min<std::uint64_t>(0xFFFFFFFFu, at + at / 2 + 64))));
        m_pBytes->setLogicalLength(need);
        std::uint8_t* p = m_pBytes->asArrayPtr() + at;
        xrecStore(p, std::uint32_t(code), 2);
        m_pos = m_end = at + 2 + valueBytes;
        clearCachedItem();
        return p + 2;
    }
    std::uint8_t* p = reserveItem(valueBytes);
    writeGroupCode(code);
    advance();
    return p;
}

void WzDbXrecordIteratorImpl::appendFixed(int code, int kind, std::uint64_t bits)
{
    const std::uint32_t size = fixedValueSize(kind);
    if (size == 0 || size > 8) throw WzError(eInvalidGroupCode);
    xrecStore(appendItem(code, size), bits, size);
}


// --- the counted iterator ----------------------------------------------------------------

WzDbXrecordIterator::WzDbXrecordIterator(WzDbXrecordIteratorImpl* pImpl, const WzDbObject* pHolder) noexcept
    : m_pImpl(pImpl), m_pHolder(const_cast<WzDbObject*>(pHolder))
{
}

WzDbXrecordIterator::~WzDbXrecordIterator() { delete m_pImpl; }

bool WzDbXrecordIterator::next()
{
    if (done()) return false;
    m_pImpl->advance();
    return !m_pImpl->done();
}

int WzDbXrecordIterator::currentGroupCode() const
{
    if (!m_pImpl) throw WzError_InvalidIndex();
    return m_pImpl->groupCode();
}

WzResBufPtr WzDbXrecordIterator::currentItem() const
{
    if (!m_pImpl) throw WzError_InvalidIndex();
    return m_pImpl->currentItem();
}
