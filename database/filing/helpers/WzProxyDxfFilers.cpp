/*
 * Stores DXF groups in binary filers: codes and most values go to a data stream, text to a string
 * stream that may be the same one, and object ids to a separate list. Reading runs as a small
 * state machine in which a code is fetched, its value is pending, and one typed read takes it;
 * m_state, shared by all methods, enforces that order. WzProxy2OrigDxfFiler works on the data held
 * by a proxy and must be opened before use and closed after it. WzProxy2ProxyDxfFiler writes
 * straight to a stream it is attached to. Both end their output with a 0 code.
 */
#include "database/filing/helpers/WzProxyDxfFilers.h"

#include <algorithm>

#include "database/filing/WzDwgStream.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
// Bits left in a filer that is a bit stream; any other filer is never at its
// end as far as this can tell.
std::uint64_t proxyBitsLeft(WzDbDwgFiler* pFiler)
{
    // For a filer that is no bit stream the answer is the largest number, so the length check in
    // readBinaryChunk lets every length pass.
    auto* pStream = dynamic_cast<WzDwgStream*>(pFiler);
    return pStream ? pStream->bitsLeft() : UINT64_MAX;
}
} // namespace

// --- shared operations ----------------------------------------------------------------------

void WzProxyDxfFiler::seek(std::int64_t, int)
{
    throw WzError(eNotApplicable);
}

std::int64_t WzProxyDxfFiler::tell() const
{
    throw WzError(eNotApplicable);
}

int WzProxyDxfFiler::precision() const
{
    throw WzError(eNotApplicable);
}

void WzProxyDxfFiler::setPrecision(int)
{
    throw WzError(eNotApplicable);
}

WzDb::ReferenceType WzProxyDxfFiler::referenceKindOf(int code) noexcept
{
    // Each block of ten codes from 330 is one kind: 330 gives 0, 340 gives 1, 350 gives 2 and 360
    // gives 3. Higher codes are held at 3, so 390, which works out as 6, also gives 3, and codes
    // below 330 give 0.
    const int kind = code < 330 ? 0 : (code - 330) / 10;
    return WzDb::ReferenceType(std::clamp(kind, 0, 3));
}

bool WzProxyDxfFiler::dataAtEnd() const
{
    return !m_pData || proxyBitsLeft(m_pData) == 0;
}

// Reads the code once and keeps it: later peeks return m_groupCode without touching the stream. It
// does not test for the end of the data, so callers do that first.
int WzProxyDxfFiler::peekCode()
{
    if (m_state == kCodeToRead)
    {
        m_groupCode = m_pData->readInt16();
        m_state = kCodeRead;
    }
    return m_groupCode;
}

bool WzProxyDxfFiler::atEndOfFile()
{
    // A code already fetched still has to be handled, so the end is reported only when the next
    // step would be to read a new code.
    return m_state == kCodeToRead && dataAtEnd();
}

bool WzProxyDxfFiler::atEndOfSubclass()
{
    if (m_state == kCodeToRead && dataAtEnd()) return true;
    const int code = peekCode();
    return code == 0 || code == 100 || code == 101 || code == 1001;
}

bool WzProxyDxfFiler::atEndOfObject()
{
    if (m_state == kCodeToRead && dataAtEnd()) return true;
    return peekCode() == 0;
}

bool WzProxyDxfFiler::atExtendedData()
{
    if (m_state == kCodeToRead && dataAtEnd()) return false;
    return peekCode() == 1001;
}

bool WzProxyDxfFiler::atSubclassData(const WzString& className)
{
    if (m_state == kCodeToRead && dataAtEnd()) return false;
    if (peekCode() != 100) return false;
    // The name has to be read to be compared, so its place in the string stream is kept and
    // restored on a mismatch. The state stays kCodeRead then, and the same 100 group can be tested
    // again.
    const std::int64_t place = m_pStrings->tell();
    if (m_pStrings->readString() == className)
    {
        m_state = kCodeToRead;
        return true;
    }
    m_pStrings->seek(place, 0);
    return false;
}

bool WzProxyDxfFiler::atEmbeddedObjectStart()
{
    if (m_state == kCodeToRead && dataAtEnd()) return false;
    if (peekCode() != 101) return false;
    // The text is read only to move the string stream past it, and any text after code 101 is
    // accepted.
    m_pStrings->readString();
    m_state = kCodeToRead;
    return true;
}

// Returns the code of the next group and leaves its value pending. It first passes over a value
// the caller ignored, and a code already fetched by a peek or restored by pushBackGroup is
// returned without another read.
int WzProxyDxfFiler::nextGroupCode()
{
    if (m_state == kValuePending)
    {
        // The value nobody read is passed over by its kind.
        switch (dxfValueTypeOfGroupCode(m_groupCode))
        {
        case 1:
        case 2:
        case 11:
        case 12: readStringValue(); break;
        case 3:
        case 4:
        // One read serves three kinds because writeBool and writeInt8 store their values as 16-bit
        // numbers too.
        case 5: readInt16(); break;
        case 6: readInt32(); break;
        case 18: readInt64(); break;
        case 7:
        case 8: readDouble(); break;
        case 9: readPoint3d(); break;
        case 10: readBinaryChunk(); break;
        // Ids take no room in the data stream. In WzProxy2OrigDxfFiler this only moves the cursor
        // of the id list, which keeps later ids matched to their codes.
        default: readObjectId(); break;
        }
        // takeValue has usually set this already, but an override of readObjectId may return
        // without calling it. Without this line the test below would then fail and the old code
        // would be returned again.
        m_state = kCodeToRead;
    }
    if (m_state == kCodeToRead) m_groupCode = m_pData->readInt16();
    m_state = kValuePending;
    // Remembers where the value begins, for pushBackGroup. readStringValue replaces both fields,
    // since only then is it known that the value lies in the string stream.
    m_bValueInData = true;
    m_valuePosition = m_pData->tell();
    return m_groupCode;
}

// Puts the value back by seeking the stream it came from and marks the code as read but not used.
// Only the latest group can be restored, as one position is kept.
void WzProxyDxfFiler::pushBackGroup()
{
    m_state = kCodeRead;
    (m_bValueInData ? m_pData : m_pStrings)->seek(m_valuePosition, 0);
}

void WzProxyDxfFiler::takeValue()
{
    // Each value can be taken once, and only after nextGroupCode. A second read, or a read after a
    // mere peek, throws before the stream moves.
    if (m_state != kValuePending) throw WzError(eBadDxfSequence);
    m_state = kCodeToRead;
}

WzString WzProxyDxfFiler::readStringValue()
{
    takeValue();
    m_bValueInData = false;
    m_valuePosition = m_pStrings->tell();
    return m_pStrings->readString();
}

bool WzProxyDxfFiler::readBool()
{
    takeValue();
    return m_pData->readInt16() != 0;
}

std::int8_t WzProxyDxfFiler::readInt8()
{
    takeValue();
    return std::int8_t(m_pData->readInt16());
}

std::int16_t WzProxyDxfFiler::readInt16()
{
    takeValue();
    return m_pData->readInt16();
}

std::int32_t WzProxyDxfFiler::readInt32()
{
    takeValue();
    return m_pData->readInt32();
}

std::int64_t WzProxyDxfFiler::readInt64()
{
    takeValue();
    return m_pData->readInt64();
}

std::uint64_t WzProxyDxfFiler::readHandle()
{
    takeValue();
    return m_pData->readHandle();
}

double WzProxyDxfFiler::readDouble()
{
    takeValue();
    return m_pData->readDouble();
}

WzGePoint3d WzProxyDxfFiler::readPoint3d()
{
    takeValue();
    return m_pData->readPoint3d();
}

WzGePoint2d WzProxyDxfFiler::readPoint2d()
{
    // readPoint3d calls takeValue. Calling it here as well would make the second call throw.
    const WzGePoint3d p = readPoint3d();
    return WzGePoint2d(p.x, p.y);
}

WzGeVector3d WzProxyDxfFiler::readVector3d()
{
    takeValue();
    return m_pData->readVector3d();
}

WzGeVector2d WzProxyDxfFiler::readVector2d()
{
    const WzGeVector3d v = readVector3d();
    return WzGeVector2d(v.x, v.y);
}

WzGeScale3d WzProxyDxfFiler::readScale3d()
{
    takeValue();
    return m_pData->readScale3d();
}

WzArray<std::uint8_t> WzProxyDxfFiler::readBinaryChunk()
{
    takeValue();
    // The count is stored as a signed 16-bit number and read back as unsigned: 40000 is stored as
    // -25536 and becomes 40000 again.
    const std::uint16_t length = std::uint16_t(m_pData->readInt16());
    // The length is checked against the data left before anything is sized.
    if (std::uint64_t(length) * 8 > proxyBitsLeft(m_pData)) throw WzError(eObjectImproperlyRead);
    WzArray<std::uint8_t> bytes;
    if (length)
    {
        bytes.setLogicalLength(length);
        m_pData->readBytes(bytes.asArrayPtr(), length);
    }
    return bytes;
}

void WzProxyDxfFiler::putCode(int code)
{
    // Codes are stored in 16 bits, which is the size peekCode and nextGroupCode read.
    m_pData->writeInt16(std::int16_t(code));
}

void WzProxyDxfFiler::writeString(int code, const WzString& value)
{
    putCode(code);
    m_pStrings->writeString(value);
}

void WzProxyDxfFiler::writeBool(int code, bool value)
{
    putCode(code);
    m_pData->writeInt16(value ? 1 : 0);
}

void WzProxyDxfFiler::writeInt8(int code, std::int8_t value)
{
    putCode(code);
    m_pData->writeInt16(value);
}

void WzProxyDxfFiler::writeUInt8(int code, std::uint8_t value)
{
    putCode(code);
    m_pData->writeInt16(std::int16_t(value));
}

void WzProxyDxfFiler::writeInt16(int code, std::int16_t value)
{
    putCode(code);
    m_pData->writeInt16(value);
}

void WzProxyDxfFiler::writeInt32(int code, std::int32_t value)
{
    putCode(code);
    m_pData->writeInt32(value);
}

void WzProxyDxfFiler::writeInt64(int code, std::int64_t value)
{
    putCode(code);
    m_pData->writeInt64(value);
}

void WzProxyDxfFiler::writeHandle(int code, std::uint64_t handle)
{
    putCode(code);
    m_pData->writeHandle(handle);
}

void WzProxyDxfFiler::writeDouble(int code, double value, int)
{
    putCode(code);
    m_pData->writeDouble(value);
}

void WzProxyDxfFiler::writePoint2d(int code, const WzGePoint2d& value, int)
{
    putCode(code);
    // Stored as a full point with z = 0, because readPoint2d reads three coordinates and drops the
    // last.
    m_pData->writePoint3d(WzGePoint3d(value.x, value.y, 0.0));
}

void WzProxyDxfFiler::writePoint3d(int code, const WzGePoint3d& value, int)
{
    putCode(code);
    m_pData->writePoint3d(value);
}

void WzProxyDxfFiler::writeVector2d(int code, const WzGeVector2d& value, int)
{
    putCode(code);
    m_pData->writeVector3d(WzGeVector3d(value.x, value.y, 0.0));
}

void WzProxyDxfFiler::writeVector3d(int code, const WzGeVector3d& value, int)
{
    putCode(code);
    m_pData->writeVector3d(value);
}

void WzProxyDxfFiler::writeScale3d(int code, const WzGeScale3d& value, int)
{
    putCode(code);
    m_pData->writeScale3d(value);
}

void WzProxyDxfFiler::writeBinaryChunk(int code, const std::uint8_t* pBytes, std::uint32_t count)
{
    // Tested before the code is written, so a chunk too long for its 16-bit count leaves the
    // stream unchanged.
    if (count > 0xFFFF) throw WzError(eInvalidInput);
    putCode(code);
    m_pData->writeInt16(std::int16_t(std::uint16_t(count)));
    if (count) m_pData->writeBytes(pBytes, count);
}

// --- on a proxy's data --------------------------------------------------------------------

WzProxy2OrigDxfFiler::WzProxy2OrigDxfFiler() = default;
WzProxy2OrigDxfFiler::~WzProxy2OrigDxfFiler() = default;

int WzProxy2OrigDxfFiler::fileVersion(int* pMaintenance) const
{
    // With no proxy open there is no stored version to report, so the base class answers.
    if (!m_pProxy) return WzDbDxfFiler::fileVersion(pMaintenance);
    if (pMaintenance) *pMaintenance = m_pProxy->m_maintenance;
    return m_pProxy->m_fileVersion;
}

WzDbObjectId WzProxy2OrigDxfFiler::readObjectId()
{
    takeValue();
    // Ids are matched to codes by order alone: the n-th id read gets the n-th entry. More id
    // groups than entries ends in an exception.
    if (!m_pIds || m_idCursor >= m_pIds->length()) throw WzError_InvalidIndex();
    return (*m_pIds)[m_idCursor++].m_id;
}

void WzProxy2OrigDxfFiler::writeObjectId(int code, const WzDbObjectId& id)
{
    // The code goes to the data and the id to the list, with a reference kind worked out from the
    // code: 360 is stored as kind 3. The cursor stays equal to the number of ids appended.
    putCode(code);
    if (!m_pIds) return;
    WzDbProxyReference reference;
    reference.m_id = id;
    reference.m_type = referenceKindOf(code);
    m_pIds->append(reference);
    ++m_idCursor;
}

void WzProxy2OrigDxfFiler::openForReading(WzDbDatabase* pDb, WzDbProxyData& data)
{
    // Only a pointer is kept, so the proxy data has to outlive the filer's use of it, up to close.
    m_pProxy = &data;
    m_pDb = pDb;
    m_pDataStream = std::make_unique<WzDwgStream>();
    m_pDataStream->openRead(data.m_data);
    m_pStringStream.reset();
    if (data.m_strings.validBitCount() > 0)
    {
        m_pStringStream = std::make_unique<WzDwgR21Stream>();
        m_pStringStream->openRead(data.m_strings);
    }
    m_pData = m_pDataStream.get();
    // Without a separate string part, text lies among the other values and both pointers name the
    // same stream. pushBackGroup and atSubclassData work either way, since they seek the stream
    // the text was read from.
    m_pStrings = m_pStringStream ? m_pStringStream.get() : m_pData;
    m_pIds = &data.m_references;
    m_idCursor = 0;
    m_state = kCodeToRead;
}

void WzProxy2OrigDxfFiler::openForWriting(WzDbDatabase* pDb, WzDbProxyData& data)
{
    m_pProxy = &data;
    m_pDb = pDb;
    // Whatever the proxy held is discarded. m_fileVersion is kept and has to be set beforehand,
    // because it decides below whether text gets a stream of its own.
    data.m_data.clear();
    data.m_strings.clear();
    data.m_references.setLogicalLength(0);
    m_pDataStream = std::make_unique<WzDwgStream>();
    m_pDataStream->openWrite(data.m_data.bytes());
    m_pStringStream.reset();
    if (since(data.m_fileVersion, WzDwgVersion::R2007))
    {
        m_pStringStream = std::make_unique<WzDwgR21Stream>();
        m_pStringStream->openWrite(data.m_strings.bytes());
    }
    m_pData = m_pDataStream.get();
    m_pStrings = m_pStringStream ? m_pStringStream.get() : m_pData;
    m_pIds = &data.m_references;
    m_idCursor = 0;
    m_state = kWriting;
}

// Required after writing: it adds the final 0 code and stores the bit counts, which nothing else
// here does. A second call finds no proxy and returns at once.
void WzProxy2OrigDxfFiler::close()
{
    if (!m_pProxy) return;
    if (m_state == kWriting)
    {
        // Written before endBit is asked, so the stored length includes the closing code.
        putCode(0);
        m_pProxy->m_data.setBitCount(m_pDataStream->endBit());
        m_pDataStream->closeWrite();
        if (m_pStringStream)
        {
            m_pProxy->m_strings.setBitCount(m_pStringStream->endBit());
            m_pStringStream->closeWrite();
        }
    }
    else
    {
        m_pDataStream->closeWrite();
        if (m_pStringStream) m_pStringStream->closeWrite();
    }
    m_pDataStream.reset();
    m_pStringStream.reset();
    // These point into the streams just destroyed and must not outlast them.
    m_pData = m_pStrings = nullptr;
    m_pIds = nullptr;
    m_pProxy = nullptr;
    m_state = kNew;
}

// --- on an outgoing stream ----------------------------------------------------------------

int WzProxy2ProxyDxfFiler::fileVersion(int* pMaintenance) const
{
    return m_pData ? m_pData->fileVersion(pMaintenance) : WzDbDxfFiler::fileVersion(pMaintenance);
}

WzDbObjectId WzProxy2ProxyDxfFiler::readObjectId()
{
    return WzDbObjectId();
}

void WzProxy2ProxyDxfFiler::writeObjectId(int code, const WzDbObjectId&)
{
    // Only the code is written. This filer has no id list, so the id itself does not reach the
    // stream.
    putCode(code);
}

void WzProxy2ProxyDxfFiler::attachStream(WzDbDwgFiler* pStream)
{
    // The stream is borrowed and carries text and data alike. Passing null detaches it, and
    // finishAttached then writes nothing.
    m_pData = m_pStrings = pStream;
    m_pDb = pStream ? pStream->database() : nullptr;
    m_pIds = nullptr;
    m_idCursor = 0;
    m_state = kWriting;
}

void WzProxy2ProxyDxfFiler::finishAttached()
{
    // The stream stays attached and the state unchanged, so each call adds another 0 code; call it
    // once, after the last group.
    if (m_state == kWriting && m_pData) putCode(0);
}
