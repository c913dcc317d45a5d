#include "database/fileio/WzDbXrecDxfFiler.h"

#include "database/objects/WzDbXrecord.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/WzError.h"

namespace
{
bool holdsIdItself(int code) { return code == -1 || code == -2 || code == 5006; }
} // namespace

WzDbXrecDxfFiler::WzDbXrecDxfFiler(WzDbXrecord* pXrecord, WzDbDatabase* pDb) : m_pXrecord(pXrecord), m_pDb(pDb)
{
    if (!pXrecord) throw WzError(eNullObjectPointer);
    auto* pImpl = static_cast<WzDbXrecordImpl*>(WzDbObjectImpl::getImpl(pXrecord));
    m_pNext = pImpl->m_pData;
}

WzDbXrecDxfFiler::~WzDbXrecDxfFiler() = default;

int WzDbXrecDxfFiler::fileVersion(int* pMaintenance) const
{
    if (pMaintenance) *pMaintenance = 4;
    return 33;
}

int WzDbXrecDxfFiler::nextGroupCode()
{
    if (m_bPushedBack)
    {
        m_bPushedBack = false;
        return current().typeCode();
    }
    if (!m_pNext) throw WzError_InvalidIndex();
    m_pCurrent = m_pNext;
    m_pNext = m_pNext->next();
    return m_pCurrent->typeCode();
}

void WzDbXrecDxfFiler::pushBackGroup()
{
    if (m_bPushedBack || !m_pCurrent) throw WzError(eNotApplicable);
    m_bPushedBack = true;
}

bool WzDbXrecDxfFiler::atEndOfSubclass() { return !m_bPushedBack && !m_pNext; }

bool WzDbXrecDxfFiler::atSubclassData(const WzString&) { throw WzError(eNotApplicable); }

const WzResBuf& WzDbXrecDxfFiler::current() const
{
    if (!m_pCurrent) throw WzError_InvalidIndex();
    return *m_pCurrent;
}

std::int16_t WzDbXrecDxfFiler::readInt16() { return current().int16Value(); }
std::int32_t WzDbXrecDxfFiler::readInt32() { return current().int32Value(); }
WzString WzDbXrecDxfFiler::readStringValue() { return current().stringValue(); }
bool WzDbXrecDxfFiler::readBool() { return current().boolValue(); }
std::int8_t WzDbXrecDxfFiler::readInt8() { return current().int8Value(); }
std::int64_t WzDbXrecDxfFiler::readInt64() { return current().int64Value(); }
double WzDbXrecDxfFiler::readDouble() { return current().doubleValue(); }
double WzDbXrecDxfFiler::readAngle() { return current().doubleValue(); }

WzGePoint3d WzDbXrecDxfFiler::readPoint3d()
{
    double x = 0.0, y = 0.0, z = 0.0;
    current().point3dValue(x, y, z);
    return WzGePoint3d(x, y, z);
}

WzArray<std::uint8_t> WzDbXrecDxfFiler::readBinaryChunk() { return current().binaryChunkValue(); }

std::uint64_t WzDbXrecDxfFiler::readHandle()
{
    const WzResBuf& group = current();
    if (holdsIdItself(group.typeCode()))
    {
        const WzDbObjectId id(group.entityName());
        return id.isNull() ? 0 : id.handleRef().value();
    }
    return group.handleValue();
}

WzDbObjectId WzDbXrecDxfFiler::readObjectId()
{
    const WzResBuf& group = current();
    if (holdsIdItself(group.typeCode())) return WzDbObjectId(group.entityName());
    if (!m_pDb) throw WzError(eNoDatabase);
    return group.objectId(m_pDb);
}

void WzDbXrecDxfFiler::append(const WzResBufPtr& pGroup)
{
    WzDbObject::requireWriteOpen(m_pXrecord.get(), true, true);
    auto* pImpl = static_cast<WzDbXrecordImpl*>(WzDbObjectImpl::getImpl(m_pXrecord.get()));
    if (!pImpl->m_pData)
    {
        pImpl->m_pData = pGroup;
        // A reader that had run out goes on with the new group.
        if (!m_pNext && !m_pCurrent) m_pNext = pGroup;
    }
    else
    {
        if (!m_pTail) m_pTail = WzResBuf::lastInChain(pImpl->m_pData.get());
        m_pTail->setNextBuffer(pGroup.get());
    }
    m_pTail = pGroup;
}

void WzDbXrecDxfFiler::writeInt16(int code, std::int16_t value)
{
    const WzResBufPtr p = WzResBuf::newBuffer(code);
    p->setInt16Value(value);
    append(p);
}

void WzDbXrecDxfFiler::writeInt32(int code, std::int32_t value)
{
    const WzResBufPtr p = WzResBuf::newBuffer(code);
    p->setInt32Value(value);
    append(p);
}

void WzDbXrecDxfFiler::writeString(int code, const WzString& value)
{
    const WzResBufPtr p = WzResBuf::newBuffer(code);
    p->setStringValue(value);
    append(p);
}

void WzDbXrecDxfFiler::writeBool(int code, bool value)
{
    const WzResBufPtr p = WzResBuf::newBuffer(code);
    p->setBoolValue(value);
    append(p);
}

void WzDbXrecDxfFiler::writeInt8(int code, std::int8_t value)
{
    const WzResBufPtr p = WzResBuf::newBuffer(code);
    p->setInt8Value(value);
    append(p);
}

void WzDbXrecDxfFiler::writeInt64(int code, std::int64_t value)
{
    const WzResBufPtr p = WzResBuf::newBuffer(code);
    p->setInt64Value(value);
    append(p);
}

void WzDbXrecDxfFiler::writeDouble(int code, double value, int)
{
    const WzResBufPtr p = WzResBuf::newBuffer(code);
    p->setDoubleValue(value);
    append(p);
}

void WzDbXrecDxfFiler::writeAngle(int code, double value, int) { writeDouble(code, value); }

void WzDbXrecDxfFiler::writePoint3d(int code, const WzGePoint3d& value, int)
{
    const WzResBufPtr p = WzResBuf::newBuffer(code);
    p->setPoint3dValue(value.x, value.y, value.z);
    append(p);
}

void WzDbXrecDxfFiler::writeBinaryChunk(int code, const std::uint8_t* pBytes, std::uint32_t count)
{
    WzArray<std::uint8_t> bytes;
    for (std::uint32_t i = 0; i < count; ++i) bytes.append(pBytes[i]);
    const WzResBufPtr p = WzResBuf::newBuffer(code);
    p->setBinaryChunkValue(bytes);
    append(p);
}

void WzDbXrecDxfFiler::writeHandle(int code, std::uint64_t handle)
{
    const WzResBufPtr p = WzResBuf::newBuffer(code);
    const int kind = dxfValueTypeOfGroupCode(code);
    if (kind == 1 || kind == 2)
        p->setStringValue(WzDbHandle(handle).toHexString());
    else
        p->setHandleValue(handle);
    append(p);
}

void WzDbXrecDxfFiler::writeObjectId(int code, const WzDbObjectId& id)
{
    const WzResBufPtr p = WzResBuf::newBuffer(code);
    p->setObjectId(id);
    append(p);
}
