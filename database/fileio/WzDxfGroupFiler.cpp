#include "database/fileio/WzDxfGroupFiler.h"

#include "database/fileio/WzDbFilerController.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/WzError.h"

WzDbDatabase* WzDxfGroupFiler::database() const
{
    if (m_pDb) return m_pDb;
    return m_pController ? m_pController->database() : nullptr;
}

int WzDxfGroupFiler::fileVersion(int* pMaintenance) const
{
    if (pMaintenance) *pMaintenance = WzDb::kCurrentMaintenance;
    return m_version;
}

void WzDxfGroupFiler::writeXDataStart()
{
    if (m_kind == BagFiler) m_groups.append(WzResBuf::newBuffer(-3));
}

int WzDxfGroupFiler::nextGroupCode()
{
    if (m_pos >= m_groups.length()) return -1;
    return m_groups[m_pos++]->typeCode();
}

void WzDxfGroupFiler::pushBackGroup()
{
    if (m_pos == 0) throw WzError(eNotApplicable);
    --m_pos;
}

const WzResBuf& WzDxfGroupFiler::current() const
{
    if (m_pos == 0 || m_pos > m_groups.length()) throw WzError_InvalidIndex();
    return *m_groups[m_pos - 1];
}

std::int16_t WzDxfGroupFiler::readInt16() { return current().int16Value(); }
std::int32_t WzDxfGroupFiler::readInt32() { return current().int32Value(); }
WzString WzDxfGroupFiler::readStringValue() { return current().stringValue(); }
bool WzDxfGroupFiler::readBool() { return current().boolValue(); }
std::int8_t WzDxfGroupFiler::readInt8() { return current().int8Value(); }
std::int64_t WzDxfGroupFiler::readInt64() { return current().int64Value(); }
double WzDxfGroupFiler::readDouble() { return current().doubleValue(); }
WzGePoint3d WzDxfGroupFiler::readPoint3d() { return current().point3dValue<WzGePoint3d>(); }
WzArray<std::uint8_t> WzDxfGroupFiler::readBinaryChunk() { return current().binaryChunkValue(); }
std::uint64_t WzDxfGroupFiler::readHandle() { return current().handleValue(); }
WzDbObjectId WzDxfGroupFiler::readObjectId() { return current().objectId(database()); }

void WzDxfGroupFiler::writeInt16(int code, std::int16_t value) { m_groups.append(WzResBuf::newInt16Buffer(code, value)); }
void WzDxfGroupFiler::writeInt32(int code, std::int32_t value) { m_groups.append(WzResBuf::newInt32Buffer(code, value)); }
void WzDxfGroupFiler::writeString(int code, const WzString& value)
{
    m_groups.append(WzResBuf::newStringBuffer(code, value));
}

void WzDxfGroupFiler::writeBool(int code, bool value)
{
    WzResBufPtr p = WzResBuf::newBuffer(code);
    p->setBoolValue(value);
    m_groups.append(p);
}

void WzDxfGroupFiler::writeInt8(int code, std::int8_t value)
{
    WzResBufPtr p = WzResBuf::newBuffer(code);
    p->setInt8Value(value);
    m_groups.append(p);
}

void WzDxfGroupFiler::writeInt64(int code, std::int64_t value)
{
    WzResBufPtr p = WzResBuf::newBuffer(code);
    p->setInt64Value(value);
    m_groups.append(p);
}

void WzDxfGroupFiler::writeDouble(int code, double value, int) { m_groups.append(WzResBuf::newDoubleBuffer(code, value)); }

void WzDxfGroupFiler::writePoint3d(int code, const WzGePoint3d& value, int)
{
    m_groups.append(WzResBuf::newPointBuffer(code, value.x, value.y, value.z));
}

void WzDxfGroupFiler::writeBinaryChunk(int code, const std::uint8_t* pBytes, std::uint32_t count)
{
    WzArray<std::uint8_t> bytes;
    for (std::uint32_t i = 0; i < count; ++i) bytes.append(pBytes[i]);
    WzResBufPtr p = WzResBuf::newBuffer(code);
    p->setBinaryChunkValue(bytes);
    m_groups.append(p);
}

void WzDxfGroupFiler::writeHandle(int code, std::uint64_t handle)
{
    WzResBufPtr p = WzResBuf::newBuffer(code);
    p->setHandleValue(handle);
    m_groups.append(p);
}

void WzDxfGroupFiler::writeObjectId(int code, const WzDbObjectId& id)
{
    WzResBufPtr p = WzResBuf::newBuffer(code);
    p->setObjectId(id);
    m_groups.append(p);
}

WzArray<int> WzDxfGroupFiler::codes() const
{
    WzArray<int> result;
    for (std::uint32_t i = 0; i < m_groups.length(); ++i) result.append(m_groups[i]->typeCode());
    return result;
}
