/*
 * Moves one cursor, m_pCurrent, along a singly linked chain of buffers, and reads and writes share
 * that cursor. Group tests look ahead through peek(), nextGroupCode() advances through step(), and
 * the typed reads then take the value of the buffer landed on without moving. A reader therefore
 * calls nextGroupCode() first and then the read that fits the code. The writes pass a new buffer
 * to append(), which links it after the cursor and moves onto it. m_bAtStart and m_bPastEnd mark
 * the two ends, where the cursor alone cannot tell what was last read.
 */
#include "fileio/helpers/WzBagFiler.h"

#include "database/registry/WzDbClassTable.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeScale3d.h"
#include "geometry/base/WzGeVector2d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzBagFiler, WzDbCommonDxfFilerImpl, WzBagFiler)
WZ_DB_REGISTER_CREATOR(WzBagFiler, &WzBagFiler::pseudoConstructor)

WzRxObjectPtr WzBagFiler::pseudoConstructor()
{
    return WzRxObjectImpl<WzBagFiler>::createObject();
}

WzBagFiler::~WzBagFiler()
{
    // A long chain is released link by link, not by recursion.
    m_pCurrent = WzResBufPtr();
    while (m_pHead)
    {
        // pNext holds the rest of the chain while the link is cut; without it, clearing the link
        // could release all following buffers at once.
        WzResBufPtr pNext = m_pHead->next();
        m_pHead->setNextBuffer(nullptr);
        m_pHead = pNext;
    }
}

int WzBagFiler::fileVersion(int*) const
{
    return 33;
}

// --- position -----------------------------------------------------------------------------

void WzBagFiler::seek(std::int64_t offset, int whence)
{
    if (whence == 0)
    {
        if (offset < 0) throw WzError(eInvalidInput);
        m_pCurrent = m_pHead;
        // The walk stops on the last buffer instead of running off the chain. In a chain of three,
        // offset 2 or 9 makes the third buffer current, and the next read finds the end.
        for (std::int64_t i = 0; i < offset && m_pCurrent && m_pCurrent->next(); ++i) m_pCurrent = m_pCurrent->next();
        // At the head nothing is consumed yet: the next read takes the head.
        m_bAtStart = offset == 0;
        m_bPastEnd = false;
    }
    else if (whence == 2)
    {
        if (offset != 0) throw WzError(eInvalidInput);
        // The last buffer counts as already read, so the next read finds the end and the next
        // write extends the chain.
        if (m_pHead) m_pCurrent = WzResBuf::lastInChain(m_pHead.get());
        m_bAtStart = false;
        m_bPastEnd = false;
    }
    else if (whence == 1)
        throw WzError(eInvalidInput);
}

std::int64_t WzBagFiler::tell() const
{
    std::int64_t n = 0;
    // Buffers are compared by address, not by value, and the walk starts at the head, so the cost
    // grows with the position. With the third buffer current the result is 2.
    for (WzResBufPtr p = m_pHead; p && p.get() != m_pCurrent.get(); p = p->next()) ++n;
    return n;
}

WzResBuf* WzBagFiler::peek() const
{
    // An empty chain has no current buffer and reads as the end, whatever m_bAtStart says.
    if (!m_pCurrent) return nullptr;
    return m_bAtStart ? m_pCurrent.get() : m_pCurrent->next().get();
}

void WzBagFiler::step()
{
    // Call this after peek() has returned a buffer; m_pCurrent is not tested here. At the start
    // only the flag changes, because the head is already current.
    if (m_bAtStart)
        m_bAtStart = false;
    else
        m_pCurrent = m_pCurrent->next();
}

int WzBagFiler::nextGroupCode()
{
    if (!peek())
    {
        // The cursor stays on the last buffer, so the flag is the sole record that this read took
        // nothing.
        m_bPastEnd = true;
        return -9999;
    }
    step();
    return m_pCurrent->typeCode();
}

WzResBufPtr WzBagFiler::nextItemBuffer()
{
    return nextGroupCode() == -9999 ? WzResBufPtr() : m_pCurrent;
}

void WzBagFiler::pushBackGroup()
{
    // A read that found the end did not move, so undoing it must not move either. After reading A,
    // B and then -9999, a push back leaves B current and the next read gives -9999 again.
    if (m_bPastEnd)
    {
        m_bPastEnd = false;
        return;
    }
    if (!m_pCurrent || m_bAtStart) return;
    if (m_pCurrent.get() == m_pHead.get())
    {
        // The head has no predecessor to return to, so the flag makes it unread again.
        m_bAtStart = true;
        return;
    }
    // Buffers link forward only, so the predecessor is searched from the head. With C current in
    // A, B, C, B becomes current and C is read next.
    WzResBufPtr p = m_pHead;
    while (p && p->next().get() != m_pCurrent.get()) p = p->next();
    if (p) m_pCurrent = p;
}

// --- group tests --------------------------------------------------------------------------

bool WzBagFiler::atEndOfSubclass()
{
    const WzResBuf* p = peek();
    // The end of the chain counts as the end of the subclass, so a loop over its groups also stops
    // there. The test consumes nothing, and the marker is left for the next reader.
    if (!p) return true;
    const int code = p->typeCode();
    return code == 0 || code == 100 || code == 101 || code == 1001 || code == -3;
}

bool WzBagFiler::atEndOfObject()
{
    const WzResBuf* p = peek();
    return !p || p->typeCode() == 0;
}

bool WzBagFiler::atExtendedData()
{
    const WzResBuf* p = peek();
    if (!p) return false;
    if (p->typeCode() == -3)
    {
        // Code -3 is only a marker and is consumed, while a 1001 group stays unread because it
        // carries the application name the caller still needs.
        step();
        return true;
    }
    return p->typeCode() == 1001;
}

bool WzBagFiler::atSubclassData(const WzString& className)
{
    const WzResBuf* p = peek();
    // On a mismatch nothing is consumed, so the caller can go on to test another class name.
    if (!p || p->typeCode() != 100 || p->stringValue() != className) return false;
    step();
    return true;
}

bool WzBagFiler::atEmbeddedObjectStart()
{
    const WzResBuf* p = peek();
    if (!p || p->typeCode() != 101) return false;
    step();
    return true;
}

// --- reads --------------------------------------------------------------------------------

const WzResBuf& WzBagFiler::value() const
{
    // Guards the numeric, boolean, handle and id reads. Reading does not advance, so repeated
    // reads return the same buffer's value.
    if (!m_pCurrent) throw WzError(eNullObjectPointer);
    return *m_pCurrent;
}

WzString WzBagFiler::readStringValue()
{
    return m_pCurrent ? m_pCurrent->stringValue() : WzString();
}

bool WzBagFiler::readBool() { return value().boolValue(); }
std::int8_t WzBagFiler::readInt8() { return value().int8Value(); }
std::int16_t WzBagFiler::readInt16() { return value().int16Value(); }
std::int32_t WzBagFiler::readInt32() { return value().int32Value(); }
std::int64_t WzBagFiler::readInt64() { return value().int64Value(); }
double WzBagFiler::readDouble() { return value().doubleValue(); }
std::uint64_t WzBagFiler::readHandle() { return value().objectIdValue(); }
WzDbObjectId WzBagFiler::readObjectId() { return value().objectId(m_pDb); }

WzGePoint3d WzBagFiler::readPoint3d()
{
    return m_pCurrent ? m_pCurrent->point3dValue<WzGePoint3d>() : WzGePoint3d();
}

WzGePoint2d WzBagFiler::readPoint2d()
{
    // Points, vectors and scales are all held as three coordinates; the two-dimensional reads drop
    // z.
    const WzGePoint3d p = readPoint3d();
    return WzGePoint2d(p.x, p.y);
}

WzGeVector2d WzBagFiler::readVector2d()
{
    const WzGePoint3d p = readPoint3d();
    return WzGeVector2d(p.x, p.y);
}

WzGeVector3d WzBagFiler::readVector3d()
{
    const WzGePoint3d p = readPoint3d();
    return WzGeVector3d(p.x, p.y, p.z);
}

WzGeScale3d WzBagFiler::readScale3d()
{
    // Without a buffer the scale's own default is returned, not one built from the coordinates of
    // a default point.
    if (!m_pCurrent) return WzGeScale3d();
    const WzGePoint3d p = readPoint3d();
    return WzGeScale3d(p.x, p.y, p.z);
}

WzArray<std::uint8_t> WzBagFiler::readBinaryChunk()
{
    return m_pCurrent ? m_pCurrent->binaryChunkValue() : WzArray<std::uint8_t>();
}

// --- writes -------------------------------------------------------------------------------

void WzBagFiler::append(const WzResBufPtr& pBuffer)
{
    // The link is made from the old current buffer, so it must be set before the cursor moves.
    // With B current in A, B, C, appending X gives A, B, X.
    if (m_pCurrent)
    {
        // Whatever followed the current buffer is dropped.
        m_pCurrent->setNextBuffer(pBuffer.get());
        m_pCurrent = pBuffer;
    }
    else
    {
        m_pCurrent = pBuffer;
        if (!m_pHead) m_pHead = pBuffer;
    }
    // The cursor is now on a new buffer, so a later push back must really step back.
    m_bPastEnd = false;
}

void WzBagFiler::writeItem(const WzResBuf& buffer)
{
    if (!m_pCurrent) throw WzError(eNullObjectPointer);
    WzResBufPtr p = WzResBuf::newBuffer(WzResBuf::kRtNone);
    // The contents go into a new buffer, so the caller's buffer is not itself linked into this
    // chain.
    p->copyContentsFrom(&buffer);
    append(p);
    // The copy counts as already passed; with the flag still set, the next read would return the
    // copy itself.
    m_bAtStart = false;
}

void WzBagFiler::writeXDataStart()
{
    append(WzResBuf::newBuffer(-3));
}

void WzBagFiler::writeString(int code, const WzString& value)
{
    append(WzResBuf::newStringBuffer(code, value));
}

void WzBagFiler::writeBool(int code, bool value)
{
    append(WzResBuf::newBoolBuffer(code, value));
}

// writeUInt8() also ends here after a cast: 200 arrives as -56, with the same bits. The wider
// unsigned writes work the same way.
void WzBagFiler::writeInt8(int code, std::int8_t value)
{
    WzResBufPtr p = WzResBuf::newBuffer(code);
    p->setInt8Value(value);
    append(p);
}

void WzBagFiler::writeInt16(int code, std::int16_t value)
{
    append(WzResBuf::newInt16Buffer(code, value));
}

void WzBagFiler::writeInt32(int code, std::int32_t value)
{
    append(WzResBuf::newInt32Buffer(code, value));
}

void WzBagFiler::writeInt64(int code, std::int64_t value)
{
    WzResBufPtr p = WzResBuf::newBuffer(code);
    p->setInt64Value(value);
    append(p);
}

void WzBagFiler::writeHandle(int code, std::uint64_t handle)
{
    WzResBufPtr p = WzResBuf::newBuffer(code);
    p->setObjectIdValue(handle);
    append(p);
}

void WzBagFiler::writeObjectId(int code, const WzDbObjectId& id)
{
    WzResBufPtr p = WzResBuf::newBuffer(code);
    p->setObjectId(id);
    append(p);
}

// The precision argument is ignored and the value is stored unrounded; writeAngle() passes through
// here too.
void WzBagFiler::writeDouble(int code, double value, int)
{
    append(WzResBuf::newDoubleBuffer(code, value));
}

void WzBagFiler::writePoint2d(int code, const WzGePoint2d& value, int)
{
    append(WzResBuf::newPointBuffer(code, value.x, value.y, 0.0));
}

void WzBagFiler::writePoint3d(int code, const WzGePoint3d& value, int)
{
    append(WzResBuf::newPointBuffer(code, value.x, value.y, value.z));
}

void WzBagFiler::writeVector2d(int code, const WzGeVector2d& value, int)
{
    append(WzResBuf::newPointBuffer(code, value.x, value.y, 0.0));
}

void WzBagFiler::writeVector3d(int code, const WzGeVector3d& value, int)
{
    append(WzResBuf::newPointBuffer(code, value.x, value.y, value.z));
}

void WzBagFiler::writeScale3d(int code, const WzGeScale3d& value, int)
{
    append(WzResBuf::newPointBuffer(code, value.sx, value.sy, value.sz));
}

void WzBagFiler::writeBinaryChunk(int code, const std::uint8_t* pBytes, std::uint32_t count)
{
    WzArray<std::uint8_t> bytes;
    // With a count of zero pBytes is not touched, and a buffer with an empty chunk is still
    // appended. Otherwise the array is sized first so that the copy has room.
    if (count)
    {
        bytes.setLogicalLength(count);
        std::copy(pBytes, pBytes + count, bytes.asArrayPtr());
    }
    WzResBufPtr p = WzResBuf::newBuffer(code);
    p->setBinaryChunkValue(bytes);
    append(p);
}
