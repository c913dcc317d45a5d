#include "database/fileio/WzDbXrecDxfFiler.h"

#include "database/objects/WzDbXrecord.h"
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

double WzDbXrecDxfFiler::readAngle() { return current().doubleValue(); }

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

void WzDbXrecDxfFiler::appendGroup(const WzResBufPtr& pGroup)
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

void WzDbXrecDxfFiler::writeAngle(int code, double value, int) { writeDouble(code, value); }

void WzDbXrecDxfFiler::writeHandle(int code, std::uint64_t handle)
{
    const WzResBufPtr p = WzResBuf::newBuffer(code);
    const int kind = dxfValueTypeOfGroupCode(code);
    if (kind == 1 || kind == 2)
        p->setStringValue(WzDbHandle(handle).toHexString());
    else
        p->setHandleValue(handle);
    appendGroup(p);
}

