/*
 * Turns typed group reads and writes into operations on result buffers. A read asks current() for
 * the buffer and takes the value in the requested type; it does not step to the next group, so
 * that has to happen through nextGroupCode beforehand. A write makes a new buffer for the group
 * code, sets its value and passes it to appendGroup. A derived filer thus supplies the storage and
 * the stepping, and no value handling.
 */
#include "database/filing/WzResBufDxfFiler.h"

#include "geometry/base/WzGePoint3d.h"

std::int16_t WzResBufDxfFiler::readInt16() { return current().int16Value(); }
std::int32_t WzResBufDxfFiler::readInt32() { return current().int32Value(); }
WzString WzResBufDxfFiler::readStringValue() { return current().stringValue(); }
bool WzResBufDxfFiler::readBool() { return current().boolValue(); }
std::int8_t WzResBufDxfFiler::readInt8() { return current().int8Value(); }
std::int64_t WzResBufDxfFiler::readInt64() { return current().int64Value(); }
double WzResBufDxfFiler::readDouble() { return current().doubleValue(); }
WzGePoint3d WzResBufDxfFiler::readPoint3d() { return current().point3dValue<WzGePoint3d>(); }
WzArray<std::uint8_t> WzResBufDxfFiler::readBinaryChunk() { return current().binaryChunkValue(); }
std::uint64_t WzResBufDxfFiler::readHandle() { return current().handleValue(); }
// The filer's database goes along so that the buffer can name the object there; the other reads
// need nothing but the buffer.
WzDbObjectId WzResBufDxfFiler::readObjectId() { return current().objectId(database()); }

void WzResBufDxfFiler::writeInt16(int code, std::int16_t value) { appendGroup(WzResBuf::newInt16Buffer(code, value)); }
void WzResBufDxfFiler::writeInt32(int code, std::int32_t value) { appendGroup(WzResBuf::newInt32Buffer(code, value)); }

void WzResBufDxfFiler::writeString(int code, const WzString& value)
{
    appendGroup(WzResBuf::newStringBuffer(code, value));
}

void WzResBufDxfFiler::writeBool(int code, bool value)
{
    // The value is set before the append, because appendGroup expects a finished group.
    WzResBufPtr p = WzResBuf::newBuffer(code);
    p->setBoolValue(value);
    appendGroup(p);
}

void WzResBufDxfFiler::writeInt8(int code, std::int8_t value)
{
    WzResBufPtr p = WzResBuf::newBuffer(code);
    p->setInt8Value(value);
    appendGroup(p);
}

void WzResBufDxfFiler::writeInt64(int code, std::int64_t value)
{
    WzResBufPtr p = WzResBuf::newBuffer(code);
    p->setInt64Value(value);
    appendGroup(p);
}

void WzResBufDxfFiler::writeDouble(int code, double value, int) { appendGroup(WzResBuf::newDoubleBuffer(code, value)); }

void WzResBufDxfFiler::writePoint3d(int code, const WzGePoint3d& value, int)
{
    appendGroup(WzResBuf::newPointBuffer(code, value.x, value.y, value.z));
}

void WzResBufDxfFiler::writeBinaryChunk(int code, const std::uint8_t* pBytes, std::uint32_t count)
{
    WzArray<std::uint8_t> bytes;
    // The bytes are copied, so pBytes need not outlive the call. With a count of 0 pBytes is not
    // touched and the group holds an empty chunk.
    for (std::uint32_t i = 0; i < count; ++i) bytes.append(pBytes[i]);
    WzResBufPtr p = WzResBuf::newBuffer(code);
    p->setBinaryChunkValue(bytes);
    appendGroup(p);
}

void WzResBufDxfFiler::writeHandle(int code, std::uint64_t handle)
{
    WzResBufPtr p = WzResBuf::newBuffer(code);
    // The handle is stored as a plain number with no lookup in a database, unlike writeObjectId,
    // which hands over an id.
    p->setHandleValue(handle);
    appendGroup(p);
}

void WzResBufDxfFiler::writeObjectId(int code, const WzDbObjectId& id)
{
    WzResBufPtr p = WzResBuf::newBuffer(code);
    p->setObjectId(id);
    appendGroup(p);
}
