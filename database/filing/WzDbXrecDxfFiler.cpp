/*
 * Runs DXF group reading and writing over the data of one xrecord. nextGroupCode() moves the
 * iterator on and holds the group in m_pCurrent; the value readers then take their value from
 * current(), so it has to be called first. Writes build a result buffer and end in appendGroup(),
 * which adds it to the xrecord's data.
 */
#include "database/filing/WzDbXrecDxfFiler.h"

#include "database/objects/WzDbXrecord.h"
#include "runtime/errors/WzError.h"

namespace
{
bool holdsIdItself(int code) { return code == -1 || code == -2 || code == 5006; }
} // namespace

WzDbXrecDxfFiler::WzDbXrecDxfFiler(WzDbXrecord* pXrecord, WzDbDatabase* pDb) : m_pXrecord(pXrecord), m_pDb(pDb)
{
    if (!pXrecord) throw WzError(eNullObjectPointer);
    m_pIter = pXrecord->newIterator();
}

WzDbXrecDxfFiler::~WzDbXrecDxfFiler() = default;

int WzDbXrecDxfFiler::fileVersion(int* pMaintenance) const
{
    if (pMaintenance) *pMaintenance = 4;
    return 33;
}

int WzDbXrecDxfFiler::nextGroupCode()
{
    // A pushed back group is handed out again from m_pCurrent; the iterator already stands behind
    // it and must not move twice.
    if (m_bPushedBack)
    {
        m_bPushedBack = false;
        return current().typeCode();
    }
    // Groups appended since the reader started are read too.
    if (WzDbXrecordIteratorImpl* pImpl = m_pIter->impl()) pImpl->syncEnd();
    m_pCurrent = m_pIter->currentItem();
    m_pIter->next();
    return m_pCurrent->typeCode();
}

void WzDbXrecDxfFiler::pushBackGroup()
{
    if (m_bPushedBack || !m_pCurrent) throw WzError(eNotApplicable);
    m_bPushedBack = true;
}

bool WzDbXrecDxfFiler::atEndOfSubclass()
{
    // A pushed back group is still to be read, even when the iterator has passed the last one.
    if (m_bPushedBack) return false;
    if (WzDbXrecordIteratorImpl* pImpl = m_pIter->impl()) pImpl->syncEnd();
    return m_pIter->done();
}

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
    // Only the handle mapping needs the database, so groups that hold an id are read without one.
    if (!m_pDb) throw WzError(eNoDatabase);
    return group.objectId(m_pDb);
}

void WzDbXrecDxfFiler::appendGroup(const WzResBufPtr& pGroup)
{
    WzDbObject::requireWriteOpen(m_pXrecord.get(), true, true);
    const auto* pImpl = static_cast<WzDbXrecordImpl*>(WzDbObjectImpl::getImpl(m_pXrecord.get()));
    // The length tells whether the group went in: an error is thrown only when the data has not
    // grown, otherwise the result is dropped.
    const std::uint32_t before = pImpl->m_data.length();
    const WzResult result = m_pXrecord->appendDataChain(pGroup.get());
    if (result != eOk && pImpl->m_data.length() == before) throw WzError(result);
}

// The precision is dropped and the value goes out as a plain double.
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

