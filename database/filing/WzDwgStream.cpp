#include "database/filing/WzDwgStream.h"

#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDbProxyData.h"
#include "database/filing/WzLittleEndian.h"
#include "runtime/values/WzDbObjectId.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/text/WzCharMapper.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"

WZ_RX_DEFINE_MEMBERS(WzDwgStream, WzDbDwgFiler)

namespace
{
constexpr std::uint64_t kExponentMask = 0x7FF0000000000000ull;

// Zero, subnormals, infinities and NaNs of a file are read as 0.0.
double filteredDouble(std::uint64_t bits) noexcept
{
    const std::uint64_t e = bits & kExponentMask;
    if (e == 0 || e == kExponentMask) return 0.0;
    return std::bit_cast<double>(bits);
}

double clampCoordinate(double v) noexcept
{
    if (v > WzDwgLimits::kMaxCoordinate) return WzDwgLimits::kMaxCoordinate;
    if (v < -WzDwgLimits::kMaxCoordinate) return -WzDwgLimits::kMaxCoordinate;
    return v;
}

unsigned significantBytes(std::uint64_t v) noexcept
{
    return v ? unsigned((64 - std::countl_zero(v) + 7) / 8) : 0u;
}
} // namespace

WzDwgStream::~WzDwgStream() = default;

// --- binding ----------------------------------------------------------------

void WzDwgStream::unbind() noexcept
{
    m_pArray = nullptr;
    m_pWritable = nullptr;
    m_bWrite = false;
    m_end = 0;
    m_pos = 0;
}

void WzDwgStream::openRead(const WzBitBuffer& buffer)
{
    unbind();
    m_pArray = &buffer.bytes();
    m_end = buffer.validBitCount();
}

void WzDwgStream::openRead(const WzUInt8Array& bytes)
{
    unbind();
    m_pArray = &bytes;
    m_end = std::uint64_t(bytes.length()) * 8;
}

void WzDwgStream::openWrite(WzUInt8Array& bytes)
{
    unbind();
    if (bytes.isEmpty())
    {
        bytes = WzUInt8Array(256, 4096);
        bytes.setLogicalLength(256);
    }
    m_pWritable = &bytes;
    m_pArray = &bytes;
    m_bWrite = true;
}

std::uint64_t WzDwgStream::bitPosition() const { return m_pos; }

void WzDwgStream::closeWrite()
{
    if (m_bWrite && m_pWritable)
    {
        // Cut at the highest bit written: a writer that stepped back to patch a
        // value keeps what lies after it.
        const std::uint64_t nBytes = (std::max(m_end, m_pos) + 7) / 8;
        m_pWritable->setLogicalLength(WzUInt8Array::size_type(nBytes));
    }
    unbind();
}

bool WzDwgStream::limitEnd(std::uint64_t end) noexcept
{
    if (!m_pArray || end > std::uint64_t(m_pArray->length()) * 8) return false;
    if (!m_bWrite && end < m_end) m_end = end;
    return true;
}

WzCodePageId WzDwgStream::textCodePage() const
{
    // A filer without database uses the default code page.
    if (const WzDbDatabase* pDb = database()) return WzCodePageId(pDb->getDWGCODEPAGE());
    return kCodePageSystem;
}

// --- position -----------------------------------------------------------------

void WzDwgStream::seek(std::int64_t offset, int whence)
{
    std::int64_t base = 0;
    if (whence == 1)
        base = std::int64_t(m_pos);
    else if (whence == 2)
        base = std::int64_t(m_end);
    else if (whence != 0)
        throw WzError(eInvalidInput);
    std::int64_t target = 0;
    if (__builtin_add_overflow(base, offset, &target) || target < 0 || std::uint64_t(target) > m_end)
        throw WzError(eOutOfRange);
    if (m_bWrite) growTo(std::uint64_t(target) / 8 + 1);
    m_pos = std::uint64_t(target);
}

std::int64_t WzDwgStream::tell() const { return std::int64_t(m_pos); }

namespace
{
// Kept out of line so that the checks of the primitive reads stay small.
[[noreturn, gnu::noinline, gnu::cold]] void throwImproperlyRead()
{
    throw WzError_DwgObjectImproperlyRead();
}

// Eight bytes as one number, the first byte highest.
std::uint64_t bigEndian64(std::uint64_t stored) noexcept
{
    if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(stored);
    return stored;
}
} // namespace

void WzDwgStream::requireBits(std::uint64_t n) const
{
    if (n > WzDwgStream::bitsLeft()) [[unlikely]]
        throwImproperlyRead();
}

void WzDwgStream::growTo(std::uint64_t nBytes)
{
    if (!m_pWritable) throw WzError(eNotApplicable);
    if (nBytes > 0xFFFFFFF0ull) throw WzError(eOutOfMemory);
    if (m_pWritable->length() < nBytes) m_pWritable->setLogicalLength(WzUInt8Array::size_type(nBytes));
}

// --- primitive reads ------------------------------------------------------------

bool WzDwgStream::readBool()
{
    if (m_pos >= m_end) [[unlikely]]
        throwImproperlyRead();
    const bool b = (data()[m_pos >> 3] >> (7 - (m_pos & 7))) & 1;
    ++m_pos;
    return b;
}

std::uint64_t WzDwgStream::readBitsValue(unsigned n)
{
    requireBits(n);
    const std::uint8_t* p = data();
    if (n == 0) return 0;
    if (n <= 56)
    {
        // The bytes the n bits cover, gathered at once: all lie before the
        // end (checked above), and at most 8 of them.
        const unsigned shift = unsigned(m_pos & 7);
        const std::uint8_t* q = p + (m_pos >> 3);
        const unsigned nBytes = (shift + n + 7) / 8;
        std::uint64_t window = 0;
        for (unsigned i = 0; i < nBytes; ++i)
            window = (window << 8) | q[i];
        m_pos += n;
        return (window >> (nBytes * 8 - shift - n)) & ((std::uint64_t(1) << n) - 1);
    }
    std::uint64_t v = 0;
    for (unsigned i = 0; i < n; ++i, ++m_pos)
        v = (v << 1) | ((p[m_pos >> 3] >> (7 - (m_pos & 7))) & 1);
    return v;
}

std::uint8_t WzDwgStream::readBits2()
{
    // The code in front of most values: its two bits lie in one byte or at
    // the end of one and the start of the next (which exists then).
    requireBits(2);
    const std::uint8_t* q = data() + (m_pos >> 3);
    const unsigned shift = unsigned(m_pos & 7);
    m_pos += 2;
    if (shift < 7) return std::uint8_t((q[0] >> (6 - shift)) & 3);
    return std::uint8_t(((q[0] & 1) << 1) | (q[1] >> 7));
}
std::uint8_t WzDwgStream::readBits3() { return std::uint8_t(readBitsValue(3)); }

std::uint8_t WzDwgStream::readRawChar()
{
    requireBits(8);
    const std::uint8_t* p = data() + (m_pos >> 3);
    const unsigned shift = unsigned(m_pos & 7);
    m_pos += 8;
    if (!shift) return p[0];
    // Both bytes exist: the end never lies beyond the array.
    return std::uint8_t((p[0] << shift) | (p[1] >> (8 - shift)));
}

void WzDwgStream::readRawBytes(std::uint8_t* pDest, std::uint64_t count)
{
    if (count > WzDwgStream::bitsLeft() / 8) [[unlikely]]
        throwImproperlyRead();
    if ((m_pos & 7) == 0)
    {
        if (count) std::memcpy(pDest, data() + (m_pos >> 3), std::size_t(count));
        m_pos += count * 8;
        return;
    }
    // Off a byte boundary each byte is the tail of one stored byte and the
    // head of the next; both lie inside the array (checked above), so eight
    // bytes at a time read nine stored bytes that exist.
    const std::uint8_t* p = data() + (m_pos >> 3);
    const unsigned shift = unsigned(m_pos & 7);
    std::uint64_t i = 0;
    for (; i + 8 <= count; i += 8)
    {
        std::uint64_t head = 0;
        std::memcpy(&head, p + i, 8);
        head = bigEndian64(head);
        const std::uint64_t bytes = bigEndian64((head << shift) | (p[i + 8] >> (8 - shift)));
        std::memcpy(pDest + i, &bytes, 8);
    }
    for (; i < count; ++i)
        pDest[i] = std::uint8_t((p[i] << shift) | (p[i + 1] >> (8 - shift)));
    m_pos += count * 8;
}

std::int16_t WzDwgStream::readRawShort()
{
    std::uint8_t b[2];
    readRawBytes(b, 2);
    return std::int16_t(wzLe16(b));
}

std::int32_t WzDwgStream::readRawLong()
{
    std::uint8_t b[4];
    readRawBytes(b, 4);
    return std::int32_t(wzLe32(b));
}

std::uint64_t WzDwgStream::readRawUInt64()
{
    std::uint8_t b[8];
    readRawBytes(b, 8);
    return wzLe64(b);
}

double WzDwgStream::readRawDouble() { return filteredDouble(readRawUInt64()); }

void WzDwgStream::readBytes(void* pBuffer, std::uint32_t count)
{
    readRawBytes(static_cast<std::uint8_t*>(pBuffer), count);
}

// --- value reads ------------------------------------------------------------------

std::int8_t WzDwgStream::readInt8() { return std::int8_t(WzDwgStream::readRawChar()); }
std::uint8_t WzDwgStream::readUInt8() { return WzDwgStream::readRawChar(); }

std::int16_t WzDwgStream::readInt16()
{
    switch (readBits2())
    {
    case 0: return readRawShort();
    case 1: return std::int16_t(WzDwgStream::readRawChar());
    case 2: return 0;
    default: return 256;
    }
}

std::int32_t WzDwgStream::readInt32()
{
    switch (readBits2())
    {
    case 0: return readRawLong();
    case 1: return std::int32_t(WzDwgStream::readRawChar());
    case 2: return 0;
    default: throw WzError_DwgObjectImproperlyRead();
    }
}

std::int64_t WzDwgStream::readInt64()
{
    unsigned n = readBits3();
    if (n == 7) n = 8;
    std::uint64_t v = 0;
    for (unsigned i = 0; i < n; ++i) v |= std::uint64_t(WzDwgStream::readRawChar()) << (8 * i);
    return std::int64_t(v);
}

std::uint64_t WzDwgStream::readAddress() { return readRawUInt64(); }

double WzDwgStream::readDouble()
{
    switch (readBits2())
    {
    case 0: return readRawDouble();
    case 1: return 1.0;
    case 2: return 0.0;
    default: throw WzError_DwgObjectImproperlyRead();
    }
}

double WzDwgStream::readDoubleWithDefault(double defaultValue)
{
    std::uint64_t bits = std::bit_cast<std::uint64_t>(defaultValue);
    switch (readBits2())
    {
    case 0: return defaultValue;
    case 3: return readRawDouble();
    case 1:
        bits = (bits & 0xFFFFFFFF00000000ull) | std::uint32_t(readRawLong());
        break;
    default:
    {
        const std::uint64_t mid = std::uint16_t(readRawShort());
        const std::uint64_t low = std::uint32_t(readRawLong());
        bits = (bits & 0xFFFF000000000000ull) | (mid << 32) | low;
        break;
    }
    }
    return filteredDouble(bits);
}

WzGePoint3d WzDwgStream::readPoint3dWithDefault(const WzGePoint3d& d)
{
    WzGePoint3d p;
    p.x = WzDwgStream::readDoubleWithDefault(d.x);
    p.y = WzDwgStream::readDoubleWithDefault(d.y);
    p.z = WzDwgStream::readDoubleWithDefault(d.z);
    return p;
}

void WzDwgStream::readLinePoints(WzGePoint3d& start, WzGePoint3d& end)
{
    const bool bFlat = readBool();
    start.x = readRawDouble();
    end.x = WzDwgStream::readDoubleWithDefault(start.x);
    start.y = readRawDouble();
    end.y = WzDwgStream::readDoubleWithDefault(start.y);
    if (bFlat)
    {
        start.z = end.z = 0.0;
        return;
    }
    start.z = readRawDouble();
    end.z = WzDwgStream::readDoubleWithDefault(start.z);
}

WzGePoint2d WzDwgStream::readRawPoint2d()
{
    const double x = readRawDouble();
    const double y = readRawDouble();
    return WzGePoint2d(x, y);
}

WzGeScale3d WzDwgStream::readScaleWithDefaults()
{
    const bool first = readBool();
    const bool second = readBool();
    double x = 1.0, y = 1.0, z = 1.0;
    if (!first && !second)
    {
        x = readRawDouble();
        y = WzDwgStream::readDoubleWithDefault(x);
        z = WzDwgStream::readDoubleWithDefault(x);
    }
    else if (!first)
    {
        y = WzDwgStream::readDoubleWithDefault(1.0);
        z = WzDwgStream::readDoubleWithDefault(1.0);
    }
    else if (!second)
        x = y = z = readRawDouble();
    return WzGeScale3d(x, y, z);
}

WzGePoint2d WzDwgStream::readPoint2d()
{
    const double x = clampCoordinate(readRawDouble());
    const double y = clampCoordinate(readRawDouble());
    return WzGePoint2d(x, y);
}

WzGeVector2d WzDwgStream::readVector2d()
{
    const double x = clampCoordinate(readRawDouble());
    const double y = clampCoordinate(readRawDouble());
    return WzGeVector2d(x, y);
}

WzGePoint3d WzDwgStream::readPoint3d()
{
    const double x = clampCoordinate(readDouble());
    const double y = clampCoordinate(readDouble());
    const double z = clampCoordinate(readDouble());
    return WzGePoint3d(x, y, z);
}

WzGeVector3d WzDwgStream::readVector3d()
{
    const double x = clampCoordinate(readDouble());
    const double y = clampCoordinate(readDouble());
    const double z = clampCoordinate(readDouble());
    return WzGeVector3d(x, y, z);
}

WzGeScale3d WzDwgStream::readScale3d()
{
    const double x = readDouble();
    const double y = readDouble();
    const double z = readDouble();
    return WzGeScale3d(x, y, z);
}

std::uint64_t WzDwgStream::readHandleWithCode(std::uint8_t& code)
{
    const std::uint8_t header = WzDwgStream::readRawChar();
    code = std::uint8_t(header >> 4);
    const unsigned n = header & 0x0F;
    if (n > 8) throw WzError_DwgObjectImproperlyRead();
    if (n == 0) return 0;
    // The handle's bytes, checked once and gathered highest first; off a
    // byte boundary the byte after the last one read exists too.
    requireBits(std::uint64_t(n) * 8);
    const std::uint8_t* p = data() + (m_pos >> 3);
    const unsigned shift = unsigned(m_pos & 7);
    std::uint64_t v = 0;
    if (!shift)
        for (unsigned i = 0; i < n; ++i) v = (v << 8) | p[i];
    else
        for (unsigned i = 0; i < n; ++i) v = (v << 8) | std::uint8_t((p[i] << shift) | (p[i + 1] >> (8 - shift)));
    m_pos += std::uint64_t(n) * 8;
    return v;
}

std::uint64_t WzDwgStream::readHandle()
{
    std::uint8_t code = 0;
    return readHandleWithCode(code);
}

WzDbObjectId WzDwgStream::readReference(int* pType)
{
    if (idsAsAddresses())
    {
        const int code = readBits2();
        if (pType) *pType = code;
        const std::uint64_t raw = readRawUInt64();
        return WzDbObjectId(reinterpret_cast<WzDbStub*>(static_cast<std::uintptr_t>(raw)));
    }
    std::uint8_t code = 0;
    const std::uint64_t value = readHandleWithCode(code);
    if (pType) *pType = code & 3;
    return idForHandle(value);
}

WzDbObjectId WzDwgStream::idForHandle(std::uint64_t handle)
{
    if (handle == 0) return WzDbObjectId();
    WzDbDatabase* pDb = database();
    if (!pDb) throw WzError(eNotApplicable);
    return pDb->getObjectId(false, WzDbHandle(handle));
}

WzDbObjectId WzDwgStream::readSoftOwnershipId() { return readReference(); }
WzDbObjectId WzDwgStream::readHardOwnershipId() { return readReference(); }
WzDbObjectId WzDwgStream::readHardPointerId() { return readReference(); }
WzDbObjectId WzDwgStream::readSoftPointerId() { return readReference(); }

WzString WzDwgStream::readString()
{
    const std::uint16_t n = std::uint16_t(readInt16());
    if (n == 0) return WzString();
    if (n > WzDwgStream::bitsLeft() / 8) throw WzError_DwgObjectImproperlyRead();
    // The bytes pass through the stack unless the text is long: the string is
    // the only allocation of a read.
    std::uint8_t local[512];
    std::unique_ptr<std::uint8_t[]> pLong;
    std::uint8_t* pBytes = local;
    if (n > sizeof local)
    {
        pLong.reset(new std::uint8_t[n]);
        pBytes = pLong.get();
    }
    readRawBytes(pBytes, n);
    return eightBitTextRead(reinterpret_cast<const char*>(pBytes), n, textCodePage());
}

WzString WzDwgStream::eightBitTextRead(const char* bytes, std::size_t n, WzCodePageId codePage)
{
    if (n > std::size_t(std::numeric_limits<int>::max())) throw WzError(eInvalidInput);
    int len = int(n);
    if (len > 0 && bytes[len - 1] == '\0') --len;
    WzString text;
    if (len == 0) return text;
    // Room for every run at once: one unit per byte, and what the converter
    // asks beyond it.
    text.writableBuffer(len + 8);
    // The mapper stops at a zero byte: convert the runs between zeros so that a
    // zero inside the text stays part of it.
    for (int start = 0; start < len;)
    {
        int stop = start;
        while (stop < len && bytes[stop] != '\0') ++stop;
        if (stop > start) WzCharMapper::appendMultiByteToWide(codePage, bytes + start, stop - start, text);
        if (stop < len)
        {
            const int at = text.getLength();
            text.getBufferSetLength(at + 1)[at] = u'\0';
        }
        start = stop + 1;
    }
    return text;
}

void WzDwgStream::readRecordRest(WzBitBuffer& data, WzBitBuffer&, WzArray<WzDbProxyReference>&)
{
    readRemainingBits(data);
}

void WzDwgStream::readRemainingBits(WzBitBuffer& buffer)
{
    // Read into a buffer of its own: the target may share the bound array.
    const std::uint64_t n = WzDwgStream::bitsLeft();
    WzBitBuffer out;
    out.bytes().setLogicalLength(WzUInt8Array::size_type((n + 7) / 8));
    out.setBitCount(n);
    const std::uint64_t whole = n / 8;
    std::uint8_t* p = out.bytes().beginWritable();
    if (whole) readRawBytes(p, whole);
    const unsigned rest = unsigned(n % 8);
    if (rest)
    {
        std::uint8_t last = 0;
        for (unsigned i = 0; i < rest; ++i)
            if (readBool()) last |= std::uint8_t(0x80 >> i);
        p[whole] = last;
    }
    buffer = out;
}

// --- writes -----------------------------------------------------------------------

void WzDwgStream::writeBool(bool value)
{
    growTo(m_pos / 8 + 1);
    std::uint8_t& b = m_pWritable->beginWritable()[m_pos >> 3];
    const std::uint8_t mask = std::uint8_t(0x80 >> (m_pos & 7));
    if (value)
        b |= mask;
    else
        b &= std::uint8_t(~mask);
    ++m_pos;
    if (m_pos > m_end) m_end = m_pos;
}

void WzDwgStream::writeBitsValue(std::uint64_t value, unsigned n)
{
    for (unsigned i = n; i > 0; --i) writeBool((value >> (i - 1)) & 1);
}

void WzDwgStream::writeBits2(std::uint8_t value) { writeBitsValue(value & 3, 2); }
void WzDwgStream::writeBits3(std::uint8_t value) { writeBitsValue(value & 7, 3); }

void WzDwgStream::writeRawChar(std::uint8_t value)
{
    growTo(m_pos / 8 + 2);
    std::uint8_t* p = m_pWritable->beginWritable() + (m_pos >> 3);
    const unsigned shift = unsigned(m_pos & 7);
    if (!shift)
        p[0] = value;
    else
    {
        const std::uint8_t highKeep = std::uint8_t(0xFF << (8 - shift));
        p[0] = std::uint8_t((p[0] & highKeep) | (value >> shift));
        p[1] = std::uint8_t((p[1] & std::uint8_t(0xFF >> shift)) | std::uint8_t(value << (8 - shift)));
    }
    m_pos += 8;
    if (m_pos > m_end) m_end = m_pos;
}

void WzDwgStream::writeRawBytes(const std::uint8_t* pSource, std::uint64_t count)
{
    if (!count) return;
    if ((m_pos & 7) == 0)
    {
        growTo(m_pos / 8 + count + 1);
        std::memcpy(m_pWritable->beginWritable() + (m_pos >> 3), pSource, std::size_t(count));
        m_pos += count * 8;
        if (m_pos > m_end) m_end = m_pos;
        return;
    }
    for (std::uint64_t i = 0; i < count; ++i) WzDwgStream::writeRawChar(pSource[i]);
}

void WzDwgStream::writeRawShort(std::int16_t value)
{
    const std::uint16_t v = std::uint16_t(value);
    const std::uint8_t b[2] = {std::uint8_t(v), std::uint8_t(v >> 8)};
    writeRawBytes(b, 2);
}

void WzDwgStream::writeRawLong(std::int32_t value)
{
    const std::uint32_t v = std::uint32_t(value);
    const std::uint8_t b[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
    writeRawBytes(b, 4);
}

void WzDwgStream::writeRawUInt64(std::uint64_t value)
{
    std::uint8_t b[8];
    for (int i = 0; i < 8; ++i) b[i] = std::uint8_t(value >> (8 * i));
    writeRawBytes(b, 8);
}

void WzDwgStream::writeRawDouble(double value) { writeRawUInt64(std::bit_cast<std::uint64_t>(value)); }

void WzDwgStream::writeBytes(const void* pBuffer, std::uint32_t count)
{
    writeRawBytes(static_cast<const std::uint8_t*>(pBuffer), count);
}

void WzDwgStream::writeInt8(std::int8_t value) { WzDwgStream::writeRawChar(std::uint8_t(value)); }
void WzDwgStream::writeUInt8(std::uint8_t value) { WzDwgStream::writeRawChar(value); }

void WzDwgStream::writeInt16(std::int16_t value)
{
    const std::uint16_t v = std::uint16_t(value);
    if (v == 0)
        writeBits2(2);
    else if (v < 256)
    {
        writeBits2(1);
        WzDwgStream::writeRawChar(std::uint8_t(v));
    }
    else if (v == 256)
        writeBits2(3);
    else
    {
        writeBits2(0);
        writeRawShort(value);
    }
}

void WzDwgStream::writeInt32(std::int32_t value)
{
    const std::uint32_t v = std::uint32_t(value);
    if (v == 0)
        writeBits2(2);
    else if (v < 256)
    {
        writeBits2(1);
        WzDwgStream::writeRawChar(std::uint8_t(v));
    }
    else
    {
        writeBits2(0);
        writeRawLong(value);
    }
}

void WzDwgStream::writeInt64(std::int64_t value)
{
    const std::uint64_t v = std::uint64_t(value);
    unsigned n = significantBytes(v);
    if (n >= 7) n = 7;
    writeBits3(std::uint8_t(n));
    const unsigned count = n == 7 ? 8 : n;
    for (unsigned i = 0; i < count; ++i) WzDwgStream::writeRawChar(std::uint8_t(v >> (8 * i)));
}

void WzDwgStream::writeAddress(std::uint64_t value) { writeRawUInt64(value); }

void WzDwgStream::writeDouble(double value)
{
    if (value == 0.0)
        writeBits2(2);
    else if (value == 1.0)
        writeBits2(1);
    else
    {
        writeBits2(0);
        writeRawDouble(value);
    }
}

void WzDwgStream::writeDoubleWithDefault(double value, double defaultValue)
{
    const std::uint64_t v = std::bit_cast<std::uint64_t>(value);
    const std::uint64_t d = std::bit_cast<std::uint64_t>(defaultValue);
    if (value == defaultValue)
    {
        writeBits2(0);
        return;
    }
    if ((v >> 48) == (d >> 48))
    {
        if (((v >> 32) & 0xFFFF) == ((d >> 32) & 0xFFFF))
        {
            writeBits2(1);
            writeRawLong(std::int32_t(std::uint32_t(v)));
        }
        else
        {
            writeBits2(2);
            writeRawShort(std::int16_t(std::uint16_t(v >> 32)));
            writeRawLong(std::int32_t(std::uint32_t(v)));
        }
        return;
    }
    writeBits2(3);
    writeRawDouble(value);
}

void WzDwgStream::writePoint3dWithDefault(const WzGePoint3d& value, const WzGePoint3d& d)
{
    WzDwgStream::writeDoubleWithDefault(value.x, d.x);
    WzDwgStream::writeDoubleWithDefault(value.y, d.y);
    WzDwgStream::writeDoubleWithDefault(value.z, d.z);
}

void WzDwgStream::writeLinePoints(const WzGePoint3d& start, const WzGePoint3d& end)
{
    const bool bFlat = start.z == 0.0 && end.z == 0.0;
    writeBool(bFlat);
    writeRawDouble(start.x);
    WzDwgStream::writeDoubleWithDefault(end.x, start.x);
    writeRawDouble(start.y);
    WzDwgStream::writeDoubleWithDefault(end.y, start.y);
    if (bFlat) return;
    writeRawDouble(start.z);
    WzDwgStream::writeDoubleWithDefault(end.z, start.z);
}

void WzDwgStream::writeRawPoint2d(const WzGePoint2d& value)
{
    writeRawDouble(value.x);
    writeRawDouble(value.y);
}

void WzDwgStream::writeScaleWithDefaults(const WzGeScale3d& value)
{
    const double x = value.sx, y = value.sy, z = value.sz;
    if (x == 1.0 && y == 1.0 && z == 1.0)
    {
        writeBool(true);
        writeBool(true);
    }
    else if (x == 1.0)
    {
        writeBool(false);
        writeBool(true);
        WzDwgStream::writeDoubleWithDefault(y, 1.0);
        WzDwgStream::writeDoubleWithDefault(z, 1.0);
    }
    else if (y == x && z == x)
    {
        writeBool(true);
        writeBool(false);
        writeRawDouble(x);
    }
    else
    {
        writeBool(false);
        writeBool(false);
        writeRawDouble(x);
        WzDwgStream::writeDoubleWithDefault(y, x);
        WzDwgStream::writeDoubleWithDefault(z, x);
    }
}

void WzDwgStream::writePoint2d(const WzGePoint2d& value)
{
    writeRawDouble(value.x);
    writeRawDouble(value.y);
}

void WzDwgStream::writeVector2d(const WzGeVector2d& value)
{
    writeRawDouble(value.x);
    writeRawDouble(value.y);
}

void WzDwgStream::writePoint3d(const WzGePoint3d& value)
{
    writeDouble(value.x);
    writeDouble(value.y);
    writeDouble(value.z);
}

void WzDwgStream::writeVector3d(const WzGeVector3d& value)
{
    writeDouble(value.x);
    writeDouble(value.y);
    writeDouble(value.z);
}

void WzDwgStream::writeScale3d(const WzGeScale3d& value)
{
    writeDouble(value.sx);
    writeDouble(value.sy);
    writeDouble(value.sz);
}

void WzDwgStream::writeHandleWithCode(std::uint8_t code, std::uint64_t handle)
{
    const unsigned n = significantBytes(handle);
    WzDwgStream::writeRawChar(std::uint8_t((code << 4) | n));
    for (unsigned i = n; i > 0; --i) WzDwgStream::writeRawChar(std::uint8_t(handle >> (8 * (i - 1))));
}

void WzDwgStream::writeHandle(std::uint64_t value) { writeHandleWithCode(0, value); }

void WzDwgStream::writeRelativeHandle(std::uint64_t base, std::uint64_t target)
{
    if (target == 0)
    {
        writeHandleWithCode(4, 0);
        return;
    }
    if (target == base + 1)
    {
        writeHandleWithCode(6, 0);
        return;
    }
    if (target == base - 1)
    {
        writeHandleWithCode(8, 0);
        return;
    }
    const bool bAbove = target > base;
    const std::uint64_t d = bAbove ? target - base : base - target;
    std::uint64_t a = d, b = target;
    while (a >= 256 && b >= 256)
    {
        a >>= 8;
        b >>= 8;
    }
    if (a <= b)
        writeHandleWithCode(bAbove ? 10 : 12, d);
    else
        writeHandleWithCode(4, target);
}

void WzDwgStream::writeIdReference(const WzDbObjectId& id, int fileCode)
{
    if (idsAsAddresses())
    {
        // The in-memory form keeps the reference kind's two-bit code.
        writeBits2(std::uint8_t(fileCode & 3));
        writeRawUInt64(std::uint64_t(reinterpret_cast<std::uintptr_t>(id.stub())));
        return;
    }
    writeHandleWithCode(std::uint8_t(fileCode), id.isNull() ? 0 : id.handleRef().value());
}

void WzDwgStream::writeSoftOwnershipId(const WzDbObjectId& id) { writeIdReference(id, 2); }
void WzDwgStream::writeHardOwnershipId(const WzDbObjectId& id) { writeIdReference(id, 3); }
void WzDwgStream::writeSoftPointerId(const WzDbObjectId& id) { writeIdReference(id, 4); }
void WzDwgStream::writeHardPointerId(const WzDbObjectId& id) { writeIdReference(id, 5); }

std::string WzDwgStream::eightBitText(const WzString& text, WzCodePageId codePage)
{
    const char16_t* p = text.chars();
    const int len = text.getLength();
    std::string out, run;
    // The mapper stops at a zero: the runs between zeros go one by one.
    for (int start = 0; start < len;)
    {
        int stop = start;
        while (stop < len && p[stop] != u'\0') ++stop;
        if (stop == len && start == 0)
        {
            WzCharMapper::wideToMultiByte(codePage, p, len, out);
            return out;
        }
        if (stop > start)
        {
            WzCharMapper::wideToMultiByte(codePage, p + start, stop - start, run);
            out += run;
        }
        if (stop < len) out += '\0';
        start = stop + 1;
    }
    if (len > 0 && p[len - 1] == u'\0') out += '\0';
    return out;
}

void WzDwgStream::writeString(const WzString& value)
{
    // A text made from 8-bit bytes of a code page of its own (a text filed in
    // its big font's page) goes out as it is; any other text in the drawing's
    // code page, which is what the read decodes with.
    const WzCodePageId cached = value.ansiCodePage();
    std::string encoded;
    const char* pBytes = nullptr;
    std::size_t n = 0;
    WzAnsiString kept;
    if (cached != kCodePageUndefined && cached != kCodePageSystem)
    {
        kept = WzAnsiString(value, cached);
        pBytes = kept.chars();
        n = std::size_t(kept.getLength());
    }
    else
    {
        encoded = eightBitText(value, textCodePage());
        pBytes = encoded.data();
        n = encoded.size();
    }
    // A longer 8-bit form would not fit the BS count.
    if (n > 0xFFFF) throw WzError(eInvalidInput);
    writeInt16(std::int16_t(std::uint16_t(n)));
    writeRawBytes(reinterpret_cast<const std::uint8_t*>(pBytes), std::uint64_t(n));
}

void WzDwgStream::writeBits(const WzBitBuffer& buffer)
{
    const std::uint64_t n = buffer.bitCount();
    if ((n + 7) / 8 > buffer.bytes().length()) throw WzError_InvalidIndex();
    const std::uint8_t* p = buffer.bytes().asArrayPtr();
    writeRawBytes(p, n / 8);
    const unsigned rest = unsigned(n % 8);
    for (unsigned i = 0; i < rest; ++i) writeBool((p[n / 8] >> (7 - i)) & 1);
}

// --- 2007-format string stream ------------------------------------------------------

void WzDwgR21Stream::openWrite(WzUInt8Array& bytes)
{
    const bool bFresh = bytes.isEmpty();
    WzDwgStream::openWrite(bytes);
    // The string part grows by a share of its length rather than fixed steps.
    if (bFresh)
    {
        WzUInt8Array grown(256, -5);
        grown.setLogicalLength(256);
        bytes = grown;
        m_pWritable = &bytes;
        m_pArray = &bytes;
    }
}

WzString WzDwgR21Stream::readString()
{
    const std::uint16_t k = std::uint16_t(readInt16());
    if (k == 0) return WzString();
    if (std::uint64_t(k) * 16 > WzDwgStream::bitsLeft()) throw WzError_DwgObjectImproperlyRead();
    WzString text;
    char16_t* p = text.getBufferSetLength(k);
    // The stored bytes are taken at once into the text's own buffer, then
    // each unit is put together from its two bytes in place (low byte
    // first, whatever the host's order).
    auto* pBytes = reinterpret_cast<std::uint8_t*>(p);
    WzDwgStream::readRawBytes(pBytes, std::uint64_t(k) * 2);
    for (std::uint16_t i = 0; i < k; ++i)
        p[i] = char16_t(pBytes[2 * i] | (pBytes[2 * i + 1] << 8));
    return text;
}

void WzDwgR21Stream::writeString(const WzString& value)
{
    const int k = value.getLength();
    if (k > 0xFFFF) throw WzError(eInvalidInput);
    writeInt16(std::int16_t(k));
    const char16_t* p = value.chars();
    for (int i = 0; i < k; ++i)
    {
        WzDwgStream::writeRawChar(std::uint8_t(p[i]));
        WzDwgStream::writeRawChar(std::uint8_t(p[i] >> 8));
    }
}
