// The recompose list: objects that a save for an older version split into
// round-trip pieces and that the next load puts together again.

#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

// Looks in the stored xrecord, not in m_recomposeIds, so ids added since the last
// writeRecomposeData are not seen. Anything missing on the way gives false. Entries are matched by
// handle value, and buffers of a code other than 330 are passed over.
bool WzDbDatabaseImpl::isInRecomposeList(const WzDbObjectId& id) const
{
    if (id.isNull() || m_namedObjectsDictId.isNull()) return false;
    const WzDbDictionaryPtr pNamed = tryCast<WzDbDictionary>(m_namedObjectsDictId.open(WzDb::kForRead).get());
    if (!pNamed) return false;
    const WzDbObjectId dataId = pNamed->getAt(WzString(u"ACDB_RECOMPOSE_DATA"));
    if (dataId.isNull()) return false;
    // A list of another class (a damaged file) lists nothing.
    const WzDbXrecordPtr pData = tryCast<WzDbXrecord>(dataId.open(WzDb::kForRead).get());
    if (!pData) return false;
    WzResult status = eOk;
    const WzResBufPtr pChain = pData->dataChain(&status);
    const std::uint64_t handle = id.handleRef().value();
    for (const WzResBuf* p = pChain.get(); p; p = p->next().get())
        if (p->typeCode() == 330 && p->handleValue() == handle) return true;
    return false;
}

// The linear scan keeps each id once and in the order of first adding, which is also the order
// writeRecomposeData stores.
void WzDbDatabaseImpl::addToRecomposeList(const WzDbObjectId& id)
{
    if (id.isNull()) return;
    for (const WzDbObjectId& listed : m_recomposeIds)
        if (listed == id) return;
    m_recomposeIds.append(id);
}

void WzDbDatabaseImpl::writeRecomposeData()
{
    if (m_namedObjectsDictId.isNull()) return;
    const WzString key(u"ACDB_RECOMPOSE_DATA");
    const WzDbDictionaryPtr pNamed =
        checkedCast<WzDbDictionary>(m_namedObjectsDictId.openOrThrow(WzDb::kForWrite).get());
    const WzDbObjectId dataId = pNamed->getAt(key);
    WzDbXrecordPtr pData;
    if (!dataId.isNull()) pData = checkedCast<WzDbXrecord>(dataId.openOrThrow(WzDb::kForWrite).get());
    // With nothing to list, a stored record from before must go, or the next load would still find
    // its ids.
    if (m_recomposeIds.isEmpty())
    {
        if (!pData) return;
        pNamed->removeByKey(key);
        pData->erase(true);
        return;
    }
    if (!pData)
    {
        pData = WzDbXrecord::createObject();
        pNamed->setAt(key, pData.get());
    }
    // The chain is one 90 buffer followed by a 330 buffer for each id; two ids give 90, 330, 330.
    // It replaces the record's former data as a whole.
    const WzResBufPtr pHead = WzResBuf::newInt32Buffer(90, 1);
    WzResBuf* pTail = pHead.get();
    for (const WzDbObjectId& id : m_recomposeIds)
    {
        const WzResBufPtr pId = WzResBuf::newBuffer(330);
        pId->setObjectId(id);
        // Moving the tail along appends each id without walking the chain from its head again.
        pTail = pTail->setNextBuffer(pId.get()).get();
    }
    pData->setDataChain(pHead.get());
}
