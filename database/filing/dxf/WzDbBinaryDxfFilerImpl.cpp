// Binary DXF: a group code of one byte (255 escaping to two) or two bytes,
// then the value in the form its code's value kind gives, little-endian.

#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "database/filing/WzDbFilerController.h"
#include "database/filing/dxf/WzDbDxfFileFilers.h"
#include "database/registry/WzDbDatabase.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeScale3d.h"
#include "geometry/base/WzGeVector2d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/text/WzCharMapper.h"
#include "runtime/versions/WzDwgVersion.h"

// Reads and writes binary DXF groups. nextGroupCode takes in a whole group and leaves its kind in
// m_kind and its value in m_bits, m_point, m_text or m_chunk; the typed reads then convert that
// stored value, so they belong after nextGroupCode and before the next group is read. A group read
// too far is held by m_pending and handed out again. Before R13 a point is spread over several
// groups, and the point and vector reads fetch the remaining ones themselves. Writes gather their
// bytes in m_out, which flush passes on and empties.
static_assert(std::endian::native == std::endian::little, "binary DXF values are copied as little-endian");

WZ_RX_DEFINE_MEMBERS(WzDbBinaryDxfFilerImpl, WzDbCommonDxfFilerImpl)

namespace
{
constexpr double kBinaryDegreesPerRadian = 180.0 / 3.14159265358979323846;
constexpr std::uint32_t kBinaryChunkBytesPerGroup = 127;

// These four kinds share one form, zero-terminated text kept undecoded in m_text until a read asks
// for it.
bool isBinaryTextKind(int kind) { return kind == 1 || kind == 2 || kind == 11 || kind == 12; }
bool isBinaryReferenceKind(int kind) { return kind >= 13 && kind <= 17; }

// Copies through memcpy because p may point at any offset in the block, where a direct cast could
// be a misaligned access.
template <class T>
T binaryFromLittleEndian(const unsigned char* p)
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

// The value kinds of the codes 0 to 1071 in one table: the group read asks
// for every code's kind.
int binaryKindOf(int code) noexcept
{
    // Filled once, on the first call. The cells are one byte wide, so a kind has to fit in an
    // int8.
    static const auto table = [] {
        std::array<std::int8_t, 1072> t{};
        for (int c = 0; c < 1072; ++c) t[std::size_t(c)] = std::int8_t(dxfValueTypeOfGroupCode(c));
        return t;
    }();
    // Codes outside the table, such as -1 or 1072, go to the function directly instead of indexing
    // out of bounds.
    return code >= 0 && code < 1072 ? table[std::size_t(code)] : dxfValueTypeOfGroupCode(code);
}
} // namespace

WzDbBinaryDxfFilerImpl::WzDbBinaryDxfFilerImpl() = default;

// Decides the shape of points for the reads: before R13 each coordinate is a group of its own,
// later one call of nextGroupCode takes in x, y and an optional z.
bool WzDbBinaryDxfFilerImpl::oneCoordinatePerGroup() const { return before(fileVersion(), WzDwgVersion::R13); }

// --- reading --------------------------------------------------------------------------

int WzDbBinaryDxfFilerImpl::readCode(std::int64_t place, int& bytes)
{
    unsigned char b[2];
    if (m_codeWidth == 2)
    {
        readExact(b, 2, place);
        bytes = 2;
        return binaryFromLittleEndian<std::int16_t>(b);
    }
    const std::uint8_t first = takeByte(place);
    if (first != 255)
    {
        bytes = 1;
        return first;
    }
    readExact(b, 2, place);
    bytes = 3;
    return binaryFromLittleEndian<std::uint16_t>(b);
}

double WzDbBinaryDxfFilerImpl::readRawDouble(std::int64_t place)
{
    unsigned char b[8];
    readExact(b, 8, place);
    const double value = binaryFromLittleEndian<double>(b);
    // An infinity or NaN goes to badValue; if that returns, the value counts as 0.0, so stored
    // doubles are finite.
    if (std::isfinite(value)) return value;
    badValue(place);
    return 0.0;
}

// Collects text that may run over several blocks: without a zero in the current block its rest is
// appended and the next block is loaded. The size limit is checked before each append, so a
// missing terminator cannot grow the string past kMaxValueBytes, and input that ends before the
// zero fails.
void WzDbBinaryDxfFilerImpl::readZeroTerminated(std::string& out, std::int64_t place)
{
    out.clear();
    for (;;)
    {
        if (m_pos >= m_len && !fill()) fail(eUnexpectedEndOfFile, place);
        const unsigned char* p = m_data + m_pos;
        const void* zero = std::memchr(p, 0, m_len - m_pos);
        const std::size_t n = zero ? std::size_t(static_cast<const unsigned char*>(zero) - p) : m_len - m_pos;
        if (out.size() + n > kMaxValueBytes) fail(eStringTooLong, place);
        out.append(reinterpret_cast<const char*>(p), n);
        if (zero)
        {
            m_pos += n + 1;
            return;
        }
        m_pos = m_len;
    }
}

int WzDbBinaryDxfFilerImpl::nextGroupCode()
{
    // A pushed-back group is still in the members with its kind and value, so only its code has to
    // be returned and no input is consumed.
    if (m_pending)
    {
        m_pending = false;
        return m_codeRead;
    }
    if (atInputEnd()) fail(eUnexpectedEndOfFile, inputPosition());
    // Noted before the code is consumed: tell returns this place while the group is pending, and
    // errors inside the group are reported at it.
    m_groupStart = inputPosition();
    const std::int64_t place = m_groupStart;
    int code;
    if (m_codeWidth == 2 && m_len - m_pos >= 2)
    {
        // The usual two-byte code inside the block.
        code = binaryFromLittleEndian<std::int16_t>(m_data + m_pos);
        m_pos += 2;
    }
    else
    {
        int codeBytes = 0;
        code = readCode(place, codeBytes);
    }
    // Narrowed to 16 bits, unlike m_codeRead: an escaped code 40000 is -25536 here but stays 40000
    // in m_codeRead, which is what callers get back.
    m_code = std::int16_t(code);
    // Code 1003 is given the kind of 1001 instead of its own table entry.
    const int kind = binaryKindOf(code == 1003 ? 1001 : code);
    unsigned char b[8];
    m_kind = kind;
    switch (kind)
    {
    case 0:
        // Without a value kind the value's length is unknown: reading on
        // would lose the groups' boundaries.
        fail(eInvalidGroupCode, place);
    case 1:
    case 2:
    case 11:
    case 12:
        readZeroTerminated(m_text, place);
        break;
    case 3:
        m_bits = takeByte(place) != 0 ? 1 : 0;
        break;
    case 4:
        // Two bytes in the file; the value is the first, with its sign.
        readExact(b, 2, place);
        // Sign-extended to 16 bits so that readInt16 and readInt32 need no special case: a first
        // byte FE is stored as FFFE and reads as -2.
        m_bits = std::uint16_t(std::int16_t(std::int8_t(b[0])));
        break;
    case 5:
        readExact(b, 2, place);
        m_bits = binaryFromLittleEndian<std::uint16_t>(b);
        break;
    case 6:
        readExact(b, 4, place);
        m_bits = binaryFromLittleEndian<std::uint32_t>(b);
        break;
    case 18:
        readExact(b, 8, place);
        m_bits = binaryFromLittleEndian<std::uint64_t>(b);
        break;
    case 7:
        m_bits = std::bit_cast<std::uint64_t>(readRawDouble(place));
        break;
    case 8:
        // Degrees in the file become radians here, so 180 is stored as 3.14159 and the later reads
        // convert nothing.
        m_bits = std::bit_cast<std::uint64_t>(readRawDouble(place) / kBinaryDegreesPerRadian);
        break;
    case 9:
    {
        if (oneCoordinatePerGroup())
        {
            // One coordinate, read as a plain double.
            m_kind = 7;
            m_bits = std::bit_cast<std::uint64_t>(readRawDouble(place));
            break;
        }
        const double x = readRawDouble(place);
        int bytes = 0;
        readCode(place, bytes);  // the y group's code is not checked
        const double y = readRawDouble(place);
        double z = 0.0;
        if (!atInputEnd())
        {
            // Z is optional and only its code tells whether it is there: after x under 10, a code
            // 30 belongs to the point, anything else starts the next group and z stays 0.
            const int zCode = readCode(place, bytes);
            if (zCode == code + 20)
                z = readRawDouble(place);
            else if (m_pos >= std::size_t(bytes))
                m_pos -= std::size_t(bytes);  // not z: that group is the next one
            else
                WzDbCommonDxfFilerImpl::seek(inputPosition() - bytes, kSeekFromStart);
        }
        m_point[0] = x;
        m_point[1] = y;
        m_point[2] = z;
        break;
    }
    case 10:
    {
        const std::uint8_t n = takeByte(place);
        m_chunk.resize(n);
        if (n) readExact(m_chunk.data(), n, place);
        break;
    }
    default:
        // The reference kinds: hexadecimal handle text.
        readZeroTerminated(m_text, place);
        // The handle is parsed at once, so readHandle can return m_bits for these kinds.
        m_bits = handleOfText(m_text.data(), m_text.data() + m_text.size());
        break;
    }
    m_codeRead = code;
    return code;
}

// Holds one group only, the last one read. Its value has already replaced the one before it, so a
// caller must have taken that earlier value first.
void WzDbBinaryDxfFilerImpl::pushBackGroup() { m_pending = true; }

std::int64_t WzDbBinaryDxfFilerImpl::tell() const
{
    // A pending group counts as unread, so its start is the position; seeking back there later
    // reads the same group again.
    return m_pending ? m_groupStart : WzDbCommonDxfFilerImpl::tell();
}

void WzDbBinaryDxfFilerImpl::seek(std::int64_t offset, int whence)
{
    // Made absolute first, because the input itself already stands behind a pending group.
    // Clearing m_pending afterwards keeps the old group from being returned at the new position.
    if (whence == kSeekFromCurrent)
    {
        offset += tell();
        whence = kSeekFromStart;
    }
    m_pending = false;
    WzDbCommonDxfFilerImpl::seek(offset, whence);
}

// A pending group is still to be delivered, even when the input behind it is used up.
bool WzDbBinaryDxfFilerImpl::atEndOfFile() { return !m_pending && atInputEnd(); }

WzString WzDbBinaryDxfFilerImpl::readStringValue()
{
    if (!isBinaryTextKind(m_kind)) throw WzError_InvalidResBuf();
    return decodeText(m_text.data(), m_text.size(), false);
}

// The view points into m_text and holds only until a later group's text overwrites it. Other kinds
// give false instead of throwing.
bool WzDbBinaryDxfFilerImpl::rawTextValue(std::string_view& bytes) const
{
    if (!isBinaryTextKind(m_kind)) return false;
    bytes = m_text;
    return true;
}

std::u16string_view WzDbBinaryDxfFilerImpl::readTextUnits()
{
    if (!isBinaryTextKind(m_kind)) throw WzError_InvalidResBuf();
    return decodeUnits(m_text.data(), m_text.size(), false);
}

bool WzDbBinaryDxfFilerImpl::atEndOfSubclass()
{
    // Looks ahead by reading the next group and leaving it pending, which replaces the current
    // value; repeated calls read nothing more. The end of the input also ends the subclass.
    if (!m_pending)
    {
        if (atInputEnd()) return true;
        nextGroupCode();
        m_pending = true;
    }
    return isDxfEndOfSubclassCode(m_codeRead);
}

// The reads take the value as a result buffer of its kind gives it: the
// integer kinds widen and narrow among themselves, anything else is 67.
bool WzDbBinaryDxfFilerImpl::readBool()
{
    if (m_kind == 3) return (m_bits & 0xFF) != 0;
    if (m_kind == 5) return (m_bits & 0xFFFF) != 0;
    throw WzError_InvalidResBuf();
}

std::int8_t WzDbBinaryDxfFilerImpl::readInt8()
{
    if (m_kind != 4 && m_kind != 5) throw WzError_InvalidResBuf();
    return std::int8_t(m_bits & 0xFF);
}

std::int16_t WzDbBinaryDxfFilerImpl::readInt16()
{
    if (m_kind != 4 && m_kind != 5 && m_kind != 6) throw WzError_InvalidResBuf();
    return std::int16_t(m_bits & 0xFFFF);
}

std::int32_t WzDbBinaryDxfFilerImpl::readInt32()
{
    // Goes through int16 so that the sign survives: stored bits FFFF give -1, not 65535.
    if (m_kind == 4 || m_kind == 5) return std::int16_t(m_bits & 0xFFFF);
    if (m_kind == 6) return std::int32_t(m_bits & 0xFFFFFFFFu);
    throw WzError_InvalidResBuf();
}

std::int64_t WzDbBinaryDxfFilerImpl::readInt64()
{
    if (m_kind == 18) return std::int64_t(m_bits);
    // Narrower kinds are widened with their sign, and readInt32 throws for kinds that are not
    // integers.
    return readInt32();
}

// Kind 8 needs no conversion here, since nextGroupCode has already turned it into radians;
// readDouble and readAngle are therefore the same.
double WzDbBinaryDxfFilerImpl::doubleOfValue() const
{
    if (m_kind != 7 && m_kind != 8) throw WzError_InvalidResBuf();
    return std::bit_cast<double>(m_bits);
}

WzGePoint3d WzDbBinaryDxfFilerImpl::pointOfValue() const
{
    if (m_kind != 9) throw WzError(eInvalidGroupCode);
    return WzGePoint3d(m_point[0], m_point[1], m_point[2]);
}

double WzDbBinaryDxfFilerImpl::readDouble() { return doubleOfValue(); }
double WzDbBinaryDxfFilerImpl::readAngle() { return doubleOfValue(); }

WzGePoint3d WzDbBinaryDxfFilerImpl::readPoint3d()
{
    if (!oneCoordinatePerGroup()) return pointOfValue();
    WzGePoint3d p(doubleOfValue(), 0.0, 0.0);
    // Saved because nextGroupCode overwrites m_code. From 10 the loop expects 20 and then 30;
    // another code is pushed back for the caller, and the coordinates not reached stay 0.
    const int code = m_code;
    for (int step = 1; step <= 2; ++step)
    {
        if (atEndOfFile()) break;
        if (nextGroupCode() != code + 10 * step)
        {
            pushBackGroup();
            break;
        }
        (step == 1 ? p.y : p.z) = doubleOfValue();
    }
    return p;
}

WzGePoint2d WzDbBinaryDxfFilerImpl::readPoint2d()
{
    if (!oneCoordinatePerGroup())
    {
        // A z in the file was already consumed with the group and is dropped here.
        const WzGePoint3d p = pointOfValue();
        return WzGePoint2d(p.x, p.y);
    }
    WzGePoint2d p(doubleOfValue(), 0.0);
    nextGroupCode();
    p.y = doubleOfValue();
    return p;
}

WzGeVector2d WzDbBinaryDxfFilerImpl::readVector2d()
{
    const WzGePoint2d p = readPoint2d();
    return WzGeVector2d(p.x, p.y);
}

// Before R13 this takes the next two groups as y and z by their order, without comparing codes as
// readPoint3d does, so all three components must be present.
WzGeVector3d WzDbBinaryDxfFilerImpl::readVector3d()
{
    if (!oneCoordinatePerGroup())
    {
        const WzGePoint3d p = pointOfValue();
        return WzGeVector3d(p.x, p.y, p.z);
    }
    WzGeVector3d v(doubleOfValue(), 0.0, 0.0);
    nextGroupCode();
    v.y = doubleOfValue();
    nextGroupCode();
    v.z = doubleOfValue();
    return v;
}

WzGeScale3d WzDbBinaryDxfFilerImpl::readScale3d()
{
    const WzGeVector3d v = readVector3d();
    return WzGeScale3d(v.x, v.y, v.z);
}

WzArray<std::uint8_t> WzDbBinaryDxfFilerImpl::readBinaryChunk()
{
    if (m_kind != 10) throw WzError(eInvalidGroupCode);
    WzArray<std::uint8_t> bytes;
    bytes.resize(std::uint32_t(m_chunk.size()));
    if (!m_chunk.empty()) std::memcpy(bytes.asArrayPtr(), m_chunk.data(), m_chunk.size());
    return bytes;
}

// Gives a view of m_chunk without copying, valid until the next chunk group is read;
// readBinaryChunk returns an independent copy.
std::span<const std::uint8_t> WzDbBinaryDxfFilerImpl::readChunkBytes()
{
    if (m_kind != 10) throw WzError(eInvalidGroupCode);
    return m_chunk;
}

std::uint64_t WzDbBinaryDxfFilerImpl::readHandle()
{
    // Kinds 13 to 17 were parsed when the group was read. Of the text kinds, 2, 11 and 12 are
    // parsed here as handle text, while kind 1 is refused.
    if (isBinaryReferenceKind(m_kind)) return m_bits;
    if (!isBinaryTextKind(m_kind) || m_kind == 1) throw WzError_InvalidResBuf();
    return handleOfText(m_text.data(), m_text.data() + m_text.size());
}

WzDbObjectId WzDbBinaryDxfFilerImpl::readObjectId()
{
    const std::uint64_t handle = readHandle();
    return idOfHandle(handle, m_code);
}

// --- writing --------------------------------------------------------------------------

void WzDbBinaryDxfFilerImpl::flush()
{
    writeOut(m_out);
    m_out.clear();
}

// Writes the code in the width of the file version: 1000 becomes E8 03 from AC1012 on, and FF E8
// 03 before it.
void WzDbBinaryDxfFilerImpl::putCode(int code)
{
    if (since(fileVersion(), WzDwgVersion::AC1012))
    {
        const std::int16_t c = std::int16_t(code);
        putRaw(&c, 2);
        return;
    }
    if (code >= 0 && code <= 254)
    {
        m_out += char(code);
        return;
    }
    // One-byte codes have no form for 255 to 999 (255 escapes) nor below 0.
    if (code < 1000 || code > 0xFFFF)
    {
        // Drops what the unfinished write has already gathered. For a point at code 240, x and y
        // (240 and 250) are queued when 260 fails; left in m_out, they would go out with the next
        // write.
        m_out.clear();
        throw WzError(eInvalidInput);
    }
    const std::uint16_t c = std::uint16_t(code);
    m_out += char(255);
    putRaw(&c, 2);
}

void WzDbBinaryDxfFilerImpl::writeString(int code, const WzString& value)
{
    putCode(code);
    encodeText(value, false, false, m_out);
    m_out += '\0';
    flush();
}

void WzDbBinaryDxfFilerImpl::writeEightBitString(int code, const WzAnsiString& value)
{
    // Where eight-bit text is not kept, the value takes the normal path through WzString and
    // encodeText; otherwise its bytes go out unchanged.
    if (!keepsEightBitText()) return writeString(code, WzString(value));
    putCode(code);
    putRaw(value.chars(), std::size_t(value.getLength()));
    m_out += '\0';
    flush();
}

void WzDbBinaryDxfFilerImpl::writeBool(int code, bool value)
{
    putCode(code);
    m_out += char(value ? 1 : 0);
    flush();
}

// Eight-bit values take two bytes in the file: -2 is written as FE FF and an unsigned 200 as C8
// 00. The read of kind 4 uses the first of them.
void WzDbBinaryDxfFilerImpl::writeInt8(int code, std::int8_t value) { writeInt16(code, value); }
void WzDbBinaryDxfFilerImpl::writeUInt8(int code, std::uint8_t value) { writeInt16(code, std::int16_t(value)); }

void WzDbBinaryDxfFilerImpl::writeInt16(int code, std::int16_t value)
{
    putCode(code);
    putRaw(&value, 2);
    flush();
}

// The cast keeps the bit pattern, so 65535 goes out as FF FF; the wider unsigned writes work the
// same way.
void WzDbBinaryDxfFilerImpl::writeUInt16(int code, std::uint16_t value) { writeInt16(code, std::int16_t(value)); }

void WzDbBinaryDxfFilerImpl::writeInt32(int code, std::int32_t value)
{
    putCode(code);
    putRaw(&value, 4);
    flush();
}

void WzDbBinaryDxfFilerImpl::writeUInt32(int code, std::uint32_t value) { writeInt32(code, std::int32_t(value)); }

void WzDbBinaryDxfFilerImpl::writeInt64(int code, std::int64_t value)
{
    putCode(code);
    putRaw(&value, 8);
    flush();
}

void WzDbBinaryDxfFilerImpl::writeUInt64(int code, std::uint64_t value) { writeInt64(code, std::int64_t(value)); }

void WzDbBinaryDxfFilerImpl::writeHandle(int code, std::uint64_t handle)
{
    putCode(code);
    const WzString text = handleToHexText(handle);
    // Hexadecimal digits are ASCII, so each UTF-16 unit fits in one char.
    for (const char16_t* p = text.chars(); *p; ++p) m_out += char(*p);
    m_out += '\0';
    flush();
}

void WzDbBinaryDxfFilerImpl::writeObjectId(int code, const WzDbObjectId& id)
{
    // A null id has no handle to ask for and is written as handle 0.
    writeHandle(code, id.isNull() ? 0 : id.handleRef().value());
}

// Only queues the group; the caller flushes, which lets putPoint send all its coordinates in one
// go.
void WzDbBinaryDxfFilerImpl::putDoubleGroup(int code, double value)
{
    putCode(code);
    putRaw(&value, 8);
}

void WzDbBinaryDxfFilerImpl::writeAngle(int code, double value, int)
{
    // Converts whatever the code is, so pi/2 is written as 90.
    putDoubleGroup(code, value * kBinaryDegreesPerRadian);
    flush();
}

void WzDbBinaryDxfFilerImpl::writeDouble(int code, double value, int)
{
    // Here the code decides: under a code of kind 8 the value is taken as radians and written in
    // degrees, the counterpart of the division in nextGroupCode; under other codes it goes out
    // unchanged.
    putDoubleGroup(code, dxfValueTypeOfGroupCode(code) == 8 ? value * kBinaryDegreesPerRadian : value);
    flush();
}

// Each coordinate gets its own code, 10 apart: 10, 20 and 30 for a point at 10. Without z the
// third group is left out, and the point reads then take z as 0.
void WzDbBinaryDxfFilerImpl::putPoint(int code, double x, double y, double z, bool hasZ)
{
    putDoubleGroup(code, x);
    putDoubleGroup(code + 10, y);
    if (hasZ) putDoubleGroup(code + 20, z);
    flush();
}

void WzDbBinaryDxfFilerImpl::writePoint2d(int code, const WzGePoint2d& v, int) { putPoint(code, v.x, v.y, 0.0, false); }
void WzDbBinaryDxfFilerImpl::writePoint3d(int code, const WzGePoint3d& v, int) { putPoint(code, v.x, v.y, v.z, true); }
void WzDbBinaryDxfFilerImpl::writeVector2d(int code, const WzGeVector2d& v, int) { putPoint(code, v.x, v.y, 0.0, false); }
void WzDbBinaryDxfFilerImpl::writeVector3d(int code, const WzGeVector3d& v, int) { putPoint(code, v.x, v.y, v.z, true); }
void WzDbBinaryDxfFilerImpl::writeScale3d(int code, const WzGeScale3d& v, int) { putPoint(code, v.sx, v.sy, v.sz, true); }

void WzDbBinaryDxfFilerImpl::writeBinaryChunk(int code, const std::uint8_t* pBytes, std::uint32_t count)
{
    // One group per 127 bytes; an empty array writes nothing.
    for (std::uint32_t done = 0; done < count;)
    {
        // The length must fit the single count byte before the data. 300 bytes become groups of
        // 127, 127 and 46 under the same code; reading returns them as separate chunks, so joining
        // them is up to the caller.
        const std::uint32_t n =
            count - done < kBinaryChunkBytesPerGroup ? count - done : kBinaryChunkBytesPerGroup;
        putCode(code);
        m_out += char(n);
        putRaw(pBytes + done, n);
        done += n;
    }
    flush();
}
