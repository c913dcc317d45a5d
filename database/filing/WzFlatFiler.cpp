/*
 * Turns values into little-endian bytes on a stream and back. Wider integers and single doubles
 * pass through readRaw and writeRaw, while points, vectors and scales are read as one block by
 * readDoubles; both reading paths send doubles through decodeDouble, where the optional filter
 * sits. The two derived filers differ in text and ids: one refuses ids, the other stores them as
 * stub addresses. The bytes carry no type marks, so reads must follow the order and widths of the
 * writes.
 */
#include "database/filing/WzFlatFiler.h"

#include <algorithm>
#include <bit>
#include <string>

#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeScale3d.h"
#include "geometry/base/WzGeVector2d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/text/WzCharMapper.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"

namespace
{
// The 11 exponent bits of a double: all clear for zero and subnormals, all set for infinities and
// NaN. 1.0 is 0x3FF0000000000000 and has some of each.
constexpr std::uint64_t kFlatExponentMask = 0x7FF0000000000000ull;
} // namespace

// --- shared values --------------------------------------------------------------

void WzByteFilerBase::seek(std::int64_t offset, int whence) { m_pStream->seek(offset, whence); }
std::int64_t WzByteFilerBase::tell() const { return std::int64_t(m_pStream->position()); }

// An exception leaving a noexcept function would end the process, so a stream that throws here
// falls back to the base answer, as a null stream does.
std::uint64_t WzByteFilerBase::bitsLeft() const noexcept
{
    if (!m_pStream) return WzDbDwgFiler::bitsLeft();
    try
    {
        const std::uint64_t size = m_pStream->size(), at = m_pStream->position();
        // A position past the end would make the unsigned subtraction below wrap to a huge count.
        if (at >= size) return 0;
        // Size 10 at position 4 gives 48 bits; a byte count whose product with 8 would not fit in
        // 64 bits gives the largest value instead.
        return size - at > (~std::uint64_t(0) >> 3) ? ~std::uint64_t(0) : (size - at) * 8;
    }
    catch (...)
    {
        return WzDbDwgFiler::bitsLeft();
    }
}

// nBytes is at most 8, the size of b. The loop starts at the last byte, the most significant one,
// so 34 12 gives 0x1234; the upper bits of the result stay zero.
std::uint64_t WzByteFilerBase::readRaw(int nBytes)
{
    std::uint8_t b[8];
    m_pStream->readBytes(b, std::uint32_t(nBytes));
    std::uint64_t v = 0;
    for (int i = nBytes - 1; i >= 0; --i) v = (v << 8) | b[i];
    return v;
}

void WzByteFilerBase::writeRaw(std::uint64_t value, int nBytes)
{
    std::uint8_t b[8];
    for (int i = 0; i < nBytes; ++i) b[i] = std::uint8_t(value >> (8 * i));
    m_pStream->writeBytes(b, std::uint32_t(nBytes));
}

// A non-zero byte of whatever value reads as true, but writeBool stores just 0 or 1, so a byte 7
// comes back out as 1.
bool WzByteFilerBase::readBool() { return m_pStream->readByte() != 0; }
void WzByteFilerBase::readBytes(void* pBuffer, std::uint32_t count)
{
    // With a count of 0 neither the stream nor pBuffer is touched.
    if (count) m_pStream->readBytes(pBuffer, count);
}
std::int8_t WzByteFilerBase::readInt8() { return std::int8_t(m_pStream->readByte()); }
std::uint8_t WzByteFilerBase::readUInt8() { return m_pStream->readByte(); }
// The narrowing cast brings the sign back: FF FF arrives from readRaw as 65535 and becomes -1.
std::int16_t WzByteFilerBase::readInt16() { return std::int16_t(readRaw(2)); }
std::int32_t WzByteFilerBase::readInt32() { return std::int32_t(readRaw(4)); }
std::int64_t WzByteFilerBase::readInt64() { return std::int64_t(readRaw(8)); }
std::uint64_t WzByteFilerBase::readAddress() { return readRaw(8); }
std::uint64_t WzByteFilerBase::readHandle() { return readRaw(8); }

double WzByteFilerBase::readDouble() { return decodeDouble(readRaw(8)); }

// Points, vectors and scales are read in one piece: a stream that holds too
// few bytes for all components gives 46 before any byte is consumed.
void WzByteFilerBase::readDoubles(double* pOut, int n)
{
    std::uint8_t b[24];
    m_pStream->readBytes(b, std::uint32_t(8 * n));
    for (int k = 0; k < n; ++k)
    {
        std::uint64_t bits = 0;
        for (int i = 7; i >= 0; --i) bits = (bits << 8) | b[8 * k + i];
        pOut[k] = decodeDouble(bits);
    }
}

// With the filter on, zero, subnormals, infinities and NaN give 0.0, and -0.0 loses its sign; just
// the infinities and NaN are counted. Without it the bit pattern is returned unchanged.
double WzByteFilerBase::decodeDouble(std::uint64_t bits) const
{
    if (m_bFilter)
    {
        const std::uint64_t e = bits & kFlatExponentMask;
        if (e == kFlatExponentMask) ++m_nonFiniteCount;
        if (e == 0 || e == kFlatExponentMask) return 0.0;
    }
    return std::bit_cast<double>(bits);
}

WzGePoint2d WzByteFilerBase::readPoint2d()
{
    double v[2];
    readDoubles(v, 2);
    return WzGePoint2d(v[0], v[1]);
}

WzGeVector2d WzByteFilerBase::readVector2d()
{
    double v[2];
    readDoubles(v, 2);
    return WzGeVector2d(v[0], v[1]);
}

WzGePoint3d WzByteFilerBase::readPoint3d()
{
    double v[3];
    readDoubles(v, 3);
    return WzGePoint3d(v[0], v[1], v[2]);
}

WzGeVector3d WzByteFilerBase::readVector3d()
{
    double v[3];
    readDoubles(v, 3);
    return WzGeVector3d(v[0], v[1], v[2]);
}

// Under the filter a NaN factor arrives as 0.0, not 1.0; nonFiniteCount then rises by one.
WzGeScale3d WzByteFilerBase::readScale3d()
{
    double v[3] = {1.0, 1.0, 1.0};
    readDoubles(v, 3);
    WzGeScale3d s(1.0);
    s.sx = v[0];
    s.sy = v[1];
    s.sz = v[2];
    return s;
}

void WzByteFilerBase::writeBool(bool value) { m_pStream->writeByte(value ? 1 : 0); }
void WzByteFilerBase::writeBytes(const void* pBuffer, std::uint32_t count)
{
    if (count) m_pStream->writeBytes(pBuffer, count);
}
void WzByteFilerBase::writeInt8(std::int8_t value) { m_pStream->writeByte(std::uint8_t(value)); }
void WzByteFilerBase::writeUInt8(std::uint8_t value) { m_pStream->writeByte(value); }
void WzByteFilerBase::writeInt16(std::int16_t value) { writeRaw(std::uint16_t(value), 2); }
void WzByteFilerBase::writeInt32(std::int32_t value) { writeRaw(std::uint32_t(value), 4); }
void WzByteFilerBase::writeInt64(std::int64_t value) { writeRaw(std::uint64_t(value), 8); }
void WzByteFilerBase::writeAddress(std::uint64_t value) { writeRaw(value, 8); }
void WzByteFilerBase::writeHandle(std::uint64_t value) { writeRaw(value, 8); }
// Writing does not filter: a NaN goes out bit for bit, and it is the filtering read that turns it
// into 0.0.
void WzByteFilerBase::writeDouble(double value) { writeRaw(std::bit_cast<std::uint64_t>(value), 8); }

// Gives the layout readDoubles expects, but in separate writes: if the second one throws, x is
// already in the stream.
void WzByteFilerBase::writePoint2d(const WzGePoint2d& v)
{
    writeDouble(v.x);
    writeDouble(v.y);
}

void WzByteFilerBase::writeVector2d(const WzGeVector2d& v)
{
    writeDouble(v.x);
    writeDouble(v.y);
}

void WzByteFilerBase::writePoint3d(const WzGePoint3d& v)
{
    writeDouble(v.x);
    writeDouble(v.y);
    writeDouble(v.z);
}

void WzByteFilerBase::writeVector3d(const WzGeVector3d& v)
{
    writeDouble(v.x);
    writeDouble(v.y);
    writeDouble(v.z);
}

void WzByteFilerBase::writeScale3d(const WzGeScale3d& v)
{
    writeDouble(v.sx);
    writeDouble(v.sy);
    writeDouble(v.sz);
}

// --- WzFlatFiler ------------------------------------------------------------------

WzDbFilerController* WzFlatFiler::controller() const { throw WzError(eNotApplicable); }

WzString WzFlatFiler::readString()
{
    const std::int16_t n = readInt16();
    // Must come before the conversion to size_t, where -1 would become an enormous length.
    if (n < 0) throw WzError_DwgObjectImproperlyRead();
    if (n == 0) return WzString();
    std::string bytes(std::size_t(n), '\0');
    m_pStream->readBytes(bytes.data(), std::uint32_t(n));
    WzString text;
    WzCharMapper::appendMultiByteToWide(textCodePage(), bytes.data(), n, text);
    return text;
}

void WzFlatFiler::writeString(const WzString& value)
{
    const int n = value.ansiLength();
    // A length of 32768 would turn negative as a 16-bit count, which readString refuses. The test
    // precedes the first write, so a text that is too long leaves no bytes behind.
    if (n > 0x7FFF) throw WzError(eInvalidInput);
    writeInt16(std::int16_t(n));
    writeBytes(value.ansiChars(), std::uint32_t(n));
}

// The eight id operations throw before touching the stream, so its position stays where it was.
WzDbObjectId WzFlatFiler::readSoftOwnershipId() { throw WzError(eNotApplicable); }
WzDbObjectId WzFlatFiler::readHardOwnershipId() { throw WzError(eNotApplicable); }
WzDbObjectId WzFlatFiler::readHardPointerId() { throw WzError(eNotApplicable); }
WzDbObjectId WzFlatFiler::readSoftPointerId() { throw WzError(eNotApplicable); }
void WzFlatFiler::writeSoftOwnershipId(const WzDbObjectId&) { throw WzError(eNotApplicable); }
void WzFlatFiler::writeHardOwnershipId(const WzDbObjectId&) { throw WzError(eNotApplicable); }
void WzFlatFiler::writeSoftPointerId(const WzDbObjectId&) { throw WzError(eNotApplicable); }
void WzFlatFiler::writeHardPointerId(const WzDbObjectId&) { throw WzError(eNotApplicable); }

// --- WzDbDwgFilerWithStreamBuf ------------------------------------------------------

WzDbDwgFilerWithStreamBuf::WzDbDwgFilerWithStreamBuf(WzStreamBuf* pStream, WzDbDatabase* pDatabase)
    : WzByteFilerBase(pStream, false), m_pDatabase(pDatabase)
{
    // The base has stored the null pointer by now; its value operations use m_pStream without a
    // test, so a stream has to be in place before the first of them runs.
    if (!m_pStream) m_pStream = static_cast<WzStreamBuf*>(newMemoryStream(1024).get());
}

WzString WzDbDwgFilerWithStreamBuf::readString()
{
    // As an unsigned number a negative count becomes at least 0x80000000 and has to pass the same
    // length check as other counts.
    const std::uint32_t k = std::uint32_t(readInt32());
    // The count is checked against what the stream still holds before the
    // text is made, so a damaged stream cannot ask for gigabytes.
    const std::uint64_t left = m_pStream->size() - std::min(m_pStream->size(), m_pStream->position());
    // The product is formed in 64 bits; in 32 bits a count of 0x80000000 would double to 0 and
    // pass.
    if (std::uint64_t(k) * 2 > left) throw WzError(eUnexpectedEndOfFile);
    std::u16string text(k, u'\0');
    for (std::uint32_t i = 0; i < k; ++i) text[i] = char16_t(readRaw(2));
    // The cut comes after all k units are read, so the stream stands at the next value even if the
    // text ends early: A, zero, B gives the text A but consumes 6 bytes.
    const std::size_t zero = text.find(u'\0');
    const std::size_t n = zero == std::u16string::npos ? text.size() : zero;
    return WzString(text.data(), int(n));
}

void WzDbDwgFilerWithStreamBuf::writeString(const WzString& value)
{
    // A 32-bit count: in-memory copies never reach a file, and a 16-bit one
    // would cut long texts short in every copy, undo and repair round trip.
    const int k = value.getLength();
    writeInt32(std::int32_t(std::uint32_t(k)));
    const char16_t* p = value.chars();
    for (int i = 0; i < k; ++i) writeRaw(p[i], 2);
}

// The 8 bytes become a stub pointer with no lookup, so they must come from writeMemoryId in this
// same process, while that stub still exists.
WzDbObjectId WzDbDwgFilerWithStreamBuf::readMemoryId()
{
    return WzDbObjectId(reinterpret_cast<WzDbStub*>(static_cast<std::uintptr_t>(readRaw(8))));
}

void WzDbDwgFilerWithStreamBuf::writeMemoryId(const WzDbObjectId& id)
{
    // Widened to 64 bits, so an id takes 8 bytes whatever the pointer size of the process.
    writeRaw(std::uint64_t(reinterpret_cast<std::uintptr_t>(id.stub())), 8);
}

// The four kinds of reference share one form and the kind is not recorded, so reading an id as
// another kind than it was written goes unnoticed.
WzDbObjectId WzDbDwgFilerWithStreamBuf::readSoftOwnershipId() { return readMemoryId(); }
WzDbObjectId WzDbDwgFilerWithStreamBuf::readHardOwnershipId() { return readMemoryId(); }
WzDbObjectId WzDbDwgFilerWithStreamBuf::readHardPointerId() { return readMemoryId(); }
WzDbObjectId WzDbDwgFilerWithStreamBuf::readSoftPointerId() { return readMemoryId(); }
void WzDbDwgFilerWithStreamBuf::writeSoftOwnershipId(const WzDbObjectId& id) { writeMemoryId(id); }
void WzDbDwgFilerWithStreamBuf::writeHardOwnershipId(const WzDbObjectId& id) { writeMemoryId(id); }
void WzDbDwgFilerWithStreamBuf::writeSoftPointerId(const WzDbObjectId& id) { writeMemoryId(id); }
void WzDbDwgFilerWithStreamBuf::writeHardPointerId(const WzDbObjectId& id) { writeMemoryId(id); }
