/*
 * Walks, decodes and rewrites a run of extended data items inside a byte array that belongs to the
 * caller. m_pos marks the current item and m_end the end of the range; writes grow or shrink the
 * array and move m_end along. Value readers go through dataSize and valueBytes, which check the
 * item against the range, while writers call reserveItem, fill in the value and write the code
 * last. The size and kind of the current item are cached and must be dropped when m_pos moves.
 * WzXDataR21IteratorImpl changes only the form of text items, and WzXDataIterator is a wrapper
 * that forwards to its implementation.
 */
#include "database/objectmodel/WzXDataIterator.h"

#include <cstring>

#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/objects/WzRxSystemServices.h"
#include "runtime/text/WzString.h"

WZ_DB_DEFINE_MEMBERS(WzXDataIterator, WzRxObject, WzXDataIterator)

namespace {
// An item stores its code as one byte counted from here: 1071 is kept as 71.
constexpr int kFirstXDataCode = 1000;
constexpr std::uint8_t kFillByte = 0xCD;
// The length fields cannot say more: longer values are refused, never cut.
constexpr std::uint32_t kMaxStringUnits = 0x7FFF;
constexpr std::uint32_t kMaxChunkBytes = 255;

// Bytes 34 12 with n = 2 give 0x1234. Each byte is widened before the shift because n goes up to
// 8, and the result does not depend on the machine's byte order or on alignment.
std::uint64_t loadLittle(const std::uint8_t* p, unsigned n)
{
    std::uint64_t v = 0;
    for (unsigned i = 0; i < n; ++i) v |= std::uint64_t(p[i]) << (8 * i);
    return v;
}

void storeLittle(std::uint8_t* p, std::uint64_t v, unsigned n)
{
    for (unsigned i = 0; i < n; ++i) p[i] = std::uint8_t(v >> (8 * i));
}

// Zero, subnormal, infinite and not-a-number values read as 0.0.
double loadDouble(const std::uint8_t* p)
{
    const std::uint64_t bits = loadLittle(p, 8);
    const std::uint64_t exponent = (bits >> 52) & 0x7FF;
    if (exponent == 0 || exponent == 0x7FF) return 0.0;
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

void storeDouble(std::uint8_t* p, double d)
{
    std::uint64_t bits;
    std::memcpy(&bits, &d, 8);
    storeLittle(p, bits, 8);
}

// The code page the classic layout tags its strings with.
WzCodePageId xdataSystemCodePage()
{
    WzRxSystemServices* pServices = rxSystemServices();
    return pServices ? pServices->systemCodePage() : kCodePageUndefined;
}

// The layer record a handle names in a database; empty when there is none.
WzString layerNameOfHandle(WzDbDatabase* pDb, std::uint64_t handle)
{
    // Zero is what layerHandleOfName gives for an unknown name, so it reads back as an empty name.
    if (!pDb || !handle) return WzString();
    const WzDbObjectId id = pDb->objectIdForHandle(WzDbHandle(handle), false);
    WzDbObjectPtr pObject = id.open(WzDb::kForRead);
    // A stored handle can name any kind of object, so the type is tested before the cast below.
    if (!pObject || !hasProtocol<WzDbLayerTableRecord>(pObject.get())) return WzString();
    return static_cast<WzDbSymbolTableRecord*>(pObject.get())->getName();
}

std::uint64_t layerHandleOfName(WzDbDatabase* pDb, const WzString& name)
{
    if (!pDb) return 0;
    const WzDbObjectId id = findSymbolRecord(pDb->layerTableId(), name);
    return id.isNull() ? 0 : id.handleRef().value();
}
} // namespace

WzXDataIteratorImpl::WzXDataIteratorImpl(Bytes* pBytes, std::uint32_t start, std::uint32_t end,
                                         bool keepLayerHandles)
    : m_pBytes(pBytes), m_pos(start), m_end(end), m_bKeepLayerHandles(keepLayerHandles)
{
    // The end may equal the length, and start may equal end: that is an empty range to append to.
    // Without bytes no range is checked here; itemByte and reserveItem refuse a null array later.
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

// Size of the value without the header, taken from the code and, for text and binary chunks, from
// the length stored in the item. A text of length 2 takes 3 + 2 = 5 bytes. Whether the whole item
// fits the range is left to dataSize. The result 0 stands for a code that has no item form.
std::uint32_t WzXDataIteratorImpl::computeDataSize(int code) const
{
    const std::uint32_t header = headerSize();
    switch (code)
    {
    case 1000:  // 16-bit length, code page byte, 8-bit text
    {
        // The length is signed in the file; a negative one is damage.
        const std::int16_t n = std::int16_t(std::uint32_t(itemByte(header)) | std::uint32_t(itemByte(header + 1)) << 8);
        if (n < 0) throw WzError_InvalidIndex();
        return 3u + std::uint32_t(n);
    }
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
    // Every valid value takes at least one byte, so 0 can mark an empty cache.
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

// Steps over the current item and tells whether the new position still lies inside the range.
// Unlike advance it does not throw on a damaged item: it jumps to the end, so a loop over file
// data terminates.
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

// Throws on an item that cannot be measured, and then leaves the position alone. After a write it
// uses the size that reserveItem cached.
void WzXDataIteratorImpl::advance()
{
    const std::uint32_t itemSize = headerSize() + dataSize();
    m_pos += itemSize;
    clearCachedItem();
}

// Asking for the size first ensures that the whole item lies in the range. The need test then
// stops a small item from being read as a larger one: readPoint on a 1070 item throws, as 2 is
// less than 24. The pointer goes stale once the array is resized.
const std::uint8_t* WzXDataIteratorImpl::valueBytes(std::uint32_t need) const
{
    if (dataSize() < need) throw WzError_InvalidIndex();
    return m_pBytes->asArrayPtr() + m_pos + headerSize();
}

void WzXDataIteratorImpl::writeGroupCode(int code)
{
    if (!m_pBytes || m_pos >= m_pBytes->length()) throw WzError_InvalidIndex();
    (*m_pBytes)[m_pos] = std::uint8_t(code - kFirstXDataCode);
    m_kind = 0;
}

// Makes room for a value of n bytes at the current position and returns where it goes; the caller
// fills it, then calls writeGroupCode. At the end of the range an item is added, elsewhere the
// current value is replaced and the bytes behind it shift. The old code must still be in place on
// entry, because dataSize may need it to measure the value being replaced.
std::uint8_t* WzXDataIteratorImpl::reserveItem(std::uint32_t n)
{
    if (!m_pBytes) throw WzError_InvalidIndex();
    const std::uint32_t header = headerSize();
    if (m_pos == m_pBytes->length())
    {
        // At the end of the bytes: one growth, amortised over many appends.
        m_pBytes->resize(m_pos + n + header, kFillByte);
        m_end = m_pos + n + header;
    }
    else if (m_pos >= m_end || m_pos >= m_pBytes->length())
    {
        // Appended at the end of the range: the bytes after it move along.
        WzArray<std::uint8_t> gap;
        gap.resize(n + header, kFillByte);
        m_pBytes->insertRange(m_pBytes->begin() + m_pos, gap.begin(), gap.end());
        m_end += n + header;
    }
    else
    {
        const std::uint32_t present = dataSize();
        const std::uint32_t valueEnd = m_pos + header + present;
        if (present < n)
        {
            WzArray<std::uint8_t> gap;
            gap.resize(n - present, kFillByte);
            m_pBytes->insertRange(m_pBytes->begin() + valueEnd, gap.begin(), gap.end());
            m_end += n - present;
        }
        else if (present > n)
        {
            // removeRange includes its last index: shrinking an 8-byte value in bytes 10 to 17 to
            // 2 bytes has valueEnd 18 and removes 12 to 17.
            m_pBytes->removeRange(valueEnd - (present - n), valueEnd - 1);
            m_end -= present - n;
        }
    }
    m_dataSize = n;
    m_kind = 0;
    return m_pBytes->asArrayPtr() + m_pos + header;
}

WzString WzXDataIteratorImpl::readString() const
{
    const int code = groupCode();
    if (code == 1002) return valueBytes(1)[0] ? WzString(u"}") : WzString(u"{");
    const std::uint8_t* p = valueBytes(3);
    const std::uint32_t n = std::uint32_t(loadLittle(p, 2));
    // The stored tag decides the decoding, not the current system code page, so text written under
    // another one keeps its meaning.
    const WzCodePageId codePage = WzCodePageId(p[2]);
    // The text ends at its first zero byte.
    std::uint32_t length = 0;
    while (length < n && p[3 + length]) ++length;
    return WzString(reinterpret_cast<const char*>(p + 3), int(length), codePage);
}

void WzXDataIteratorImpl::writeString(int code, const WzString& text)
{
    if (code == 1002)
    {
        std::uint8_t* p = reserveItem(1);
        // Only a leading closing brace gives 1; any other text, an empty one included, is stored
        // as an opening brace.
        p[0] = text.getLength() > 0 && text.chars()[0] == u'}' ? 1 : 0;
        writeGroupCode(code);
        return;
    }
    const WzCodePageId codePage = xdataSystemCodePage();
    const WzAnsiString ansi(text, codePage);
    const std::uint32_t n = std::uint32_t(ansi.getLength());
    // Checked before reserveItem, so a refused text leaves the bytes untouched.
    if (n > kMaxStringUnits) throw WzError(eInvalidInput);
    std::uint8_t* p = reserveItem(3 + n);
    storeLittle(p, n, 2);
    p[2] = std::uint8_t(codePage);
    std::memcpy(p + 3, ansi.chars(), n);
    writeGroupCode(code);
}

// Removes the bytes from first up to but not including last, given as positions in the whole
// array. The caller must pass item boundaries, or the walk resumes inside an item.
void WzXDataIteratorImpl::eraseRange(std::uint32_t first, std::uint32_t last)
{
    if (!m_pBytes || first > last || last > m_end || last > m_pBytes->length()) throw WzError_InvalidIndex();
    if (first < last) m_pBytes->removeRange(first, last - 1);
    m_end -= last - first;
    setPosition(first);
}

// Handles are stored most significant byte first, unlike the numbers here: 0x1F is seven zero
// bytes and then 1F.
std::uint64_t WzXDataIteratorImpl::readHandle() const
{
    const std::uint8_t* p = valueBytes(8);
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
    return v;
}

void WzXDataIteratorImpl::writeHandle(int code, std::uint64_t handle)
{
    std::uint8_t* p = reserveItem(8);
    for (int i = 7; i >= 0; --i, handle >>= 8) p[i] = std::uint8_t(handle);
    writeGroupCode(code);
}

std::int16_t WzXDataIteratorImpl::readInt16() const { return std::int16_t(loadLittle(valueBytes(2), 2)); }
std::int32_t WzXDataIteratorImpl::readInt32() const { return std::int32_t(loadLittle(valueBytes(4), 4)); }
// Asks for offset + 8 bytes, so offset 8 reads the y of a point, while on a single 8-byte double
// it throws.
double WzXDataIteratorImpl::readDouble(std::uint32_t offset) const { return loadDouble(valueBytes(offset + 8) + offset); }

void WzXDataIteratorImpl::readPoint(double& x, double& y, double& z) const
{
    const std::uint8_t* p = valueBytes(24);
    x = loadDouble(p);
    y = loadDouble(p + 8);
    z = loadDouble(p + 16);
}

WzArray<std::uint8_t> WzXDataIteratorImpl::readBinaryChunk() const
{
    const std::uint32_t n = valueBytes(1)[0];
    // The item's size counts its bytes: all of them are there.
    const std::uint8_t* p = valueBytes(1 + n);
    WzArray<std::uint8_t> bytes;
    if (n)
    {
        bytes.setLogicalLength(n);
        std::memcpy(bytes.asArrayPtr(), p + 1, n);
    }
    return bytes;
}

void WzXDataIteratorImpl::setInt16(int code, std::int16_t value)
{
    storeLittle(reserveItem(2), std::uint16_t(value), 2);
    writeGroupCode(code);
}

void WzXDataIteratorImpl::setInt32(int code, std::int32_t value)
{
    storeLittle(reserveItem(4), std::uint32_t(value), 4);
    writeGroupCode(code);
}

void WzXDataIteratorImpl::setDouble(int code, double value)
{
    storeDouble(reserveItem(8), value);
    writeGroupCode(code);
}

void WzXDataIteratorImpl::setPoint(int code, double x, double y, double z)
{
    std::uint8_t* p = reserveItem(24);
    storeDouble(p, x);
    storeDouble(p + 8, y);
    storeDouble(p + 16, z);
    writeGroupCode(code);
}

void WzXDataIteratorImpl::setBinaryChunk(int code, const std::uint8_t* pBytes, std::uint32_t count)
{
    // The length byte cannot say more; wrapping it would corrupt the items after.
    if (count > kMaxChunkBytes) throw WzError(eInvalidInput);
    std::uint8_t* p = reserveItem(1 + count);
    p[0] = std::uint8_t(count);
    if (count) std::memcpy(p + 1, pBytes, count);
    writeGroupCode(code);
}

// Reads the current item and moves past it, so repeated calls walk the range. An item that
// overruns the range throws and the position stays. A code that has no item form yields a buffer
// without a value and ends the walk, since its length is unknown and the next item cannot be
// found.
WzResBufPtr WzXDataIteratorImpl::getCurResBuf(WzDbDatabase* pDb)
{
    const int code = groupCode();
    WzResBufPtr pBuffer = WzResBuf::newBuffer(code);
    std::uint32_t size = 0;
    try
    {
        size = dataSize();
    }
    catch (const WzError& e)
    {
        if (e.code() != eInvalidGroupCode) throw;
    }
    if (!size)
    {
        // No value kind: the walk ends here.
        m_pos = m_end;
        clearCachedItem();
        return pBuffer;
    }
    switch (dxfValueTypeOfGroupCode(code))
    {
    case 1:
    case 2: pBuffer->setStringValue(readString()); break;
    case 5: pBuffer->setInt16Value(readInt16()); break;
    case 6: pBuffer->setInt32Value(readInt32()); break;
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
    case 11:
        // Hex text keeps a layer reference exact, as convertLayout needs; otherwise the handle
        // becomes the layer's name in pDb, empty if not found.
        if (m_bKeepLayerHandles)
            pBuffer->setStringValue(handleToHexText(readHandle()));
        else
            pBuffer->setStringValue(layerNameOfHandle(pDb, readHandle()));
        break;
    case 12: pBuffer->setStringValue(handleToHexText(readHandle())); break;
    default: break;
    }
    advance();
    return pBuffer;
}

// Writes one result buffer as an item at the current position and moves past it, so that repeated
// calls on an empty range build it item by item. An item already there is overwritten. False means
// nothing was written; text or a chunk that is too long throws instead.
bool WzXDataIteratorImpl::setCurResBuf(const WzResBuf* pBuffer, WzDbDatabase* pDb)
{
    if (!pBuffer) return false;
    const int code = pBuffer->typeCode();
    // Only what an item can hold: codes 1000 to 1071 that have a size here.
    if (code < 1000 || code > 1071 || code == 1001) return false;
    // In DXF these carry the y and z of a point; here one 24-byte item holds all three
    // coordinates.
    if (code >= 1020 && code <= 1039) return false;
    switch (dxfValueTypeOfGroupCode(code))
    {
    case 2: writeString(code, pBuffer->stringValue()); break;
    case 5: setInt16(code, pBuffer->int16Value()); break;
    case 6: setInt32(code, pBuffer->int32Value()); break;
    case 7: setDouble(code, pBuffer->doubleValue()); break;
    case 9:
    {
        double x, y, z;
        pBuffer->point3dValue(x, y, z);
        setPoint(code, x, y, z);
        break;
    }
    case 10:
    {
        const WzArray<std::uint8_t>& bytes = pBuffer->binaryChunkValue();
        setBinaryChunk(code, bytes.asArrayPtr(), bytes.length());
        break;
    }
    case 11:
        // Must match the form getCurResBuf used when the buffer was read: hex text with the flag,
        // a layer name without it. An unknown name is stored as handle 0.
        if (m_bKeepLayerHandles)
            writeHandle(code, hexTextToHandle(pBuffer->stringValue()));
        else
            writeHandle(code, layerHandleOfName(pDb, pBuffer->stringValue()));
        break;
    case 12: writeHandle(code, pBuffer->handleValue()); break;
    default: return false;
    }
    advance();
    return true;
}

// Writes the current item as a DXF group and moves past it. Layer names are looked up here
// whatever m_bKeepLayerHandles says. False leaves the position alone, so a caller looping on it
// must stop or step on itself.
bool WzXDataIteratorImpl::dxfOutItem(WzDbDxfFiler* pFiler)
{
    const int code = groupCode();
    switch (dxfValueTypeOfGroupCode(code))
    {
    case 2: pFiler->writeString(code, readString()); break;
    case 5: pFiler->writeInt16(code, readInt16()); break;
    case 6: pFiler->writeInt32(code, readInt32()); break;
    case 7: pFiler->writeDouble(code, readDouble()); break;
    case 9:
    {
        double x, y, z;
        readPoint(x, y, z);
        pFiler->writePoint3d(code, WzGePoint3d(x, y, z));
        break;
    }
    case 10:
    {
        const WzArray<std::uint8_t> bytes = readBinaryChunk();
        pFiler->writeBinaryChunk(code, bytes.asArrayPtr(), bytes.length());
        break;
    }
    case 11:
    {
        // An unresolved layer reference writes no group.
        const WzString name = layerNameOfHandle(pFiler->database(), readHandle());
        if (!name.isEmpty()) pFiler->writeString(code, name);
        break;
    }
    case 12: pFiler->writeHandle(code, readHandle()); break;
    default: return false;
    }
    advance();
    return true;
}

// Reads one DXF group into an item at the current position and moves past it. An unsuitable code
// returns false before a value is read or a byte is written; the 1001 that opens the next
// application's data is one such code.
bool WzXDataIteratorImpl::dxfInItem(WzDbDxfFiler* pFiler)
{
    const int code = pFiler->nextGroupCode();
    if (code < 1000 || code > 1071 || code == 1001 || (code >= 1020 && code <= 1039)) return false;
    switch (dxfValueTypeOfGroupCode(code))
    {
    case 2: writeString(code, pFiler->readStringValue()); break;
    case 5: setInt16(code, pFiler->readInt16()); break;
    case 6: setInt32(code, pFiler->readInt32()); break;
    case 7: setDouble(code, pFiler->readDouble()); break;
    case 9:
    {
        const WzGePoint3d p = pFiler->readPoint3d();
        setPoint(code, p.x, p.y, p.z);
        break;
    }
    case 10:
    {
        const WzArray<std::uint8_t> bytes = pFiler->readBinaryChunk();
        setBinaryChunk(code, bytes.asArrayPtr(), bytes.length());
        break;
    }
    // A layer missing from the database at this moment is stored as 0 and its name is lost, so
    // layers must be there before the extended data is read.
    case 11: writeHandle(code, layerHandleOfName(pFiler->database(), pFiler->readStringValue())); break;
    case 12: writeHandle(code, pFiler->readHandle()); break;
    default: return false;
    }
    advance();
    return true;
}

// --- R21 layout -------------------------------------------------------------------

std::uint32_t WzXDataR21IteratorImpl::computeDataSize(int code) const
{
    if (code != 1000) return WzXDataIteratorImpl::computeDataSize(code);
    const std::uint32_t header = headerSize();
    const std::int16_t n = std::int16_t(std::uint32_t(itemByte(header)) | std::uint32_t(itemByte(header + 1)) << 8);
    if (n < 0) throw WzError_InvalidIndex();
    // The length counts 16-bit units, not bytes: 2 units take 2 + 2 * 2 = 6 bytes, and there is no
    // code page byte.
    return 2u + 2u * std::uint32_t(n);
}

WzString WzXDataR21IteratorImpl::readString() const
{
    if (groupCode() != 1000) return WzXDataIteratorImpl::readString();
    const std::uint8_t* p = valueBytes(2);
    std::uint32_t n = std::uint32_t(loadLittle(p, 2));
    WzString text;
    // One closing zero unit is dropped: a stored length of 3 whose last unit is 0 gives 2
    // characters. Zeros further in are not looked for, unlike in the classic reader, which stops
    // at the first.
    if (n && loadLittle(p + 2 + 2 * (n - 1), 2) == 0) --n;
    if (!n) return text;
    WzArray<char16_t> units;
    for (std::uint32_t i = 0; i < n; ++i) units.append(char16_t(loadLittle(p + 2 + 2 * i, 2)));
    return WzString(units.asArrayPtr(), int(n));
}

void WzXDataR21IteratorImpl::writeString(int code, const WzString& text)
{
    if (code != 1000)
    {
        WzXDataIteratorImpl::writeString(code, text);
        return;
    }
    const std::uint32_t n = std::uint32_t(text.getLength());
    if (n > kMaxStringUnits) throw WzError(eInvalidInput);
    std::uint8_t* p = reserveItem(2 + 2 * n);
    storeLittle(p, n, 2);
    const char16_t* chars = text.chars();
    for (std::uint32_t i = 0; i < n; ++i) storeLittle(p + 2 + 2 * i, chars[i], 2);
    writeGroupCode(code);
}

WzXDataIterator::~WzXDataIterator() { delete m_pImpl; }

WzResBufPtr WzXDataIterator::getCurResBuf(WzDbDatabase* pDb)
{
    if (!m_pImpl) throw WzError_InvalidIndex();
    return m_pImpl->getCurResBuf(pDb);
}

bool WzXDataIterator::setCurResBuf(const WzResBuf* pBuffer, WzDbDatabase* pDb)
{
    if (!m_pImpl) throw WzError_InvalidIndex();
    return m_pImpl->setCurResBuf(pBuffer, pDb);
}

// Without an implementation this reports the end, where the other calls throw.
bool WzXDataIterator::next() { return m_pImpl ? m_pImpl->next() : false; }

namespace {
WzXDataIteratorImpl& requireImpl(WzXDataIteratorImpl* pImpl)
{
    if (!pImpl) throw WzError_InvalidIndex();
    return *pImpl;
}
} // namespace

void WzXDataIterator::advance() { requireImpl(m_pImpl).advance(); }
void WzXDataIterator::start() { requireImpl(m_pImpl).setPosition(0); }
WzString WzXDataIterator::getString() const { return requireImpl(m_pImpl).readString(); }
std::uint64_t WzXDataIterator::getHandle() const { return requireImpl(m_pImpl).readHandle(); }
std::int16_t WzXDataIterator::getInt16() const { return requireImpl(m_pImpl).readInt16(); }
std::int32_t WzXDataIterator::getInt32() const { return requireImpl(m_pImpl).readInt32(); }
double WzXDataIterator::getDouble() const { return requireImpl(m_pImpl).readDouble(); }
void WzXDataIterator::getPoint3d(double& x, double& y, double& z) const { requireImpl(m_pImpl).readPoint(x, y, z); }
WzArray<std::uint8_t> WzXDataIterator::getBinaryChunk() const { return requireImpl(m_pImpl).readBinaryChunk(); }
// The setters rewrite the current item without moving past it. A second call would replace the
// same item, so advance must come between two appends.
void WzXDataIterator::setString(int code, const WzString& text) { requireImpl(m_pImpl).writeString(code, text); }
void WzXDataIterator::setInt16(int code, std::int16_t value) { requireImpl(m_pImpl).setInt16(code, value); }
void WzXDataIterator::setInt32(int code, std::int32_t value) { requireImpl(m_pImpl).setInt32(code, value); }
void WzXDataIterator::setDouble(int code, double value) { requireImpl(m_pImpl).setDouble(code, value); }
void WzXDataIterator::setPoint3d(int code, double x, double y, double z) { requireImpl(m_pImpl).setPoint(code, x, y, z); }
void WzXDataIterator::setBinaryChunk(int code, const std::uint8_t* pBytes, std::uint32_t count)
{
    requireImpl(m_pImpl).setBinaryChunk(code, pBytes, count);
}
bool WzXDataIterator::dxfOutItem(WzDbDxfFiler* pFiler) { return requireImpl(m_pImpl).dxfOutItem(pFiler); }
bool WzXDataIterator::dxfInItem(WzDbDxfFiler* pFiler) { return requireImpl(m_pImpl).dxfInItem(pFiler); }
void WzXDataIterator::eraseRange(std::uint32_t first, std::uint32_t last) { requireImpl(m_pImpl).eraseRange(first, last); }


int WzXDataIterator::groupCode() const
{
    if (!m_pImpl)
        throw WzError_InvalidIndex();
    return m_pImpl->groupCode();
}
