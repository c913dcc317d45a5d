#include "database/objectmodel/WzDbCloneFilers.h"

#include <deque>

#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/errors/WzError.h"

// --- copy filer for clone -------------------------------------------------------------------

WzDbObjectId WzDbDwgCopyFilerForClone::readSoftOwnershipId()
{
    WzDbDwgFilerWithStreamBuf::readSoftOwnershipId();
    return WzDbObjectId();
}

WzDbObjectId WzDbDwgCopyFilerForClone::readHardOwnershipId()
{
    WzDbDwgFilerWithStreamBuf::readHardOwnershipId();
    return WzDbObjectId();
}

// --- deep-clone and wblock-clone filers --------------------------------------------------------

namespace
{
// A queued object to clone, with the clone that queued it (held open until
// its turn) and the mapping it is cloned with.
struct PendingClone
{
    WzDbObjectId m_source;
    // The object whose writing queued it, and that object's clone.
    WzDbObjectId m_queuedBy;
    WzDbObjectPtr m_pQueuedByClone;
    WzDbIdMapping* m_pMapping;
    bool m_bWblock;
};

// The outermost cloneQueued's work list while it runs on this thread.
thread_local std::deque<PendingClone>* t_pPendingClones = nullptr;
} // namespace

WzDbDeepCloneFiler::WzDbDeepCloneFiler(WzDbIdMapping& mapping)
    : WzDbDwgFilerWithStreamBuf(nullptr, mapping.sourceDatabase()), m_mapping(mapping)
{
}

void WzDbDeepCloneFiler::queue(const WzDbObjectId& id)
{
    const WzDbStub* pStub = id.stub();
    if (!pStub || !m_seen.insert(pStub).second) return;
    m_queue.append(id);
}

void WzDbDeepCloneFiler::noteOwned(const WzDbObjectId& id)
{
    if (id.isNull() || id.isErased()) return;
    WzDbIdPair pair;
    pair.m_key = id;
    const bool found = m_mapping.lookup(pair);
    if (found && pair.m_bOwnerXlated) return;
    if (!found)
    {
        pair.m_value = WzDbObjectId();
        pair.m_bCloned = false;
    }
    pair.m_bOwnerXlated = true;
    pair.m_bPrimary = false;
    try
    {
        m_mapping.assign(pair);
    }
    catch (const WzError& e)
    {
        // A mapping that only answers look-ups keeps no marks.
        if (e.code() != eNotApplicable) throw;
    }
}

void WzDbDeepCloneFiler::writeSoftOwnershipId(const WzDbObjectId& id)
{
    noteOwned(id);
    queue(id);
    WzDbDwgFilerWithStreamBuf::writeSoftOwnershipId(id);
}

void WzDbDeepCloneFiler::writeHardOwnershipId(const WzDbObjectId& id)
{
    noteOwned(id);
    queue(id);
    WzDbDwgFilerWithStreamBuf::writeHardOwnershipId(id);
}

void WzDbDeepCloneFiler::addReference(const WzDbObjectId& id, WzDb::ReferenceType type)
{
    if (type != WzDb::kSoftOwnershipRef && type != WzDb::kHardOwnershipRef) return;
    noteOwned(id);
    queue(id);
}

void WzDbWblockCloneFiler::writeHardPointerId(const WzDbObjectId& id)
{
    queue(id);
    WzDbDeepCloneFiler::writeHardPointerId(id);
}

void WzDbWblockCloneFiler::addReference(const WzDbObjectId& id, WzDb::ReferenceType type)
{
    if (type == WzDb::kSoftPointerRef) return;
    if (type != WzDb::kHardPointerRef) noteOwned(id);
    queue(id);
}

void WzDbDeepCloneFiler::cloneQueued(const WzDbObjectId& sourceId, WzDbObject* pClone)
{
    std::deque<PendingClone> own;
    std::deque<PendingClone>* pList = t_pPendingClones ? t_pPendingClones : &own;
    const bool wblock = kind() == WblockCloneFiler;
    for (const WzDbObjectId& id : m_queue)
        pList->push_back(PendingClone{id, sourceId, WzDbObjectPtr(pClone), &m_mapping, wblock});
    m_queue.setLogicalLength(0);
    if (pList != &own) return;

    struct Reset
    {
        ~Reset() { t_pPendingClones = nullptr; }
    } reset;
    t_pPendingClones = &own;
    while (!own.empty())
    {
        const PendingClone item = std::move(own.front());
        own.pop_front();
        WzDbObjectPtr pSource;
        if (item.m_source.openObject(pSource, WzDb::kForRead) != eOk || !pSource) continue;
        WzDbObjectPtr pOwner = item.m_pQueuedByClone;
        const WzDbObjectId ownerId = pSource->ownerId();
        if (ownerId != item.m_queuedBy)
        {
            // A pointed-to object (wblock) belongs elsewhere: its owner's
            // clone, when one was made and opens, else none.
            pOwner = nullptr;
            WzDbIdPair ownerPair;
            ownerPair.m_key = ownerId;
            if (!ownerId.isNull() && item.m_pMapping->lookup(ownerPair) && !ownerPair.m_value.isNull())
                ownerPair.m_value.openObject(pOwner, WzDb::kForRead);
        }
        if (item.m_bWblock)
            pSource->wblockClone(*item.m_pMapping, pOwner.get(), false);
        else
            pSource->deepClone(*item.m_pMapping, pOwner.get(), false);
    }
}

// --- translation of the clones' ids ------------------------------------------------------------

WzDbObjectId WzDbXlateFilerImpl::translate(const WzDbObjectId& id) const
{
    if (id.isNull() || !m_pMapping) return id;
    WzDbIdPair pair;
    pair.m_key = id;
    if (m_pMapping->lookup(pair)) return pair.m_value;
    return id.database() == database() ? id : WzDbObjectId();
}

void WzDbXlateFilerImpl::translateObject(WzDbObject* pObject)
{
    WzDbObjectImpl* pImpl = WzDbObjectImpl::getImpl(pObject);
    if (!m_pMapping || (m_bPendingOnly && !pImpl->isSet(WzDbObjectImpl::kCloneInProgress))) return;
    const bool graphicsChanged = pImpl->isSet(WzDbObjectImpl::kGraphicsChanged);
    seek(0, 0);
    setDatabase(m_pMapping->sourceDatabase());
    pObject->writeDwg(this);
    seek(0, 0);
    if (WzDbDatabase* pDest = m_pMapping->destinationDatabase()) setDatabase(pDest);
    const WzResult result = pObject->readDwg(this);
    if (result != eOk) throw WzError(result);
    pImpl->translateXDataIds(*m_pMapping);
    pImpl->clearFlags(WzDbObjectImpl::kCloneInProgress);
    if (graphicsChanged)
        pImpl->setFlags(WzDbObjectImpl::kGraphicsChanged);
    else
        pImpl->clearFlags(WzDbObjectImpl::kGraphicsChanged);
}

void WzDbXlateFilerImpl::translateAll(WzDbIdMappingImpl& mapping)
{
    m_pMapping = &mapping;
    for (const std::unique_ptr<WzDbIdMappingIter> pIter = mapping.newIterator(); !pIter->done(); pIter->next())
    {
        WzDbIdPair pair;
        if (!pIter->entry(pair) || !pair.m_bCloned || pair.m_value.isNull()) continue;
        WzDbObjectPtr pClone;
        if (pair.m_value.openObject(pClone, WzDb::kForWrite) != eOk || !pClone) continue;
        translateObject(pClone.get());
        WzDbObjectPtr pSource;
        if (pair.m_key.openObject(pSource, WzDb::kForNotify, true) != eOk || !pSource) continue;
        WzDbObjectImpl::getImpl(pSource.get())->notifyCopied(pSource.get(), pClone.get());
    }
}
