#include "database/objects/WzDbObjectClasses.h"

#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbHeldStateKinds.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbObjectClassesImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbLongTransaction, WzDbObject, AcDbLongTransaction)
WZ_DB_DEFINE_CREATOR(AcDbLongTransaction, &WzDbLongTransaction::pseudoConstructor)

WzDbLongTransaction::WzDbLongTransaction(WzDbLongTransactionImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbLongTransaction> WzDbLongTransaction::createObject()
{
    return wzCreateObjectWithImpl<WzDbLongTransaction, WzDbLongTransactionImpl>();
}

WzRxObjectPtr WzDbLongTransaction::pseudoConstructor()
{
    return WzRxObjectPtr(createObject());
}

std::uint32_t WzDbLongTransaction::numMappedIds() const
{
    return std::uint32_t(static_cast<WzDbLongTransactionImpl*>(requireReadOpen())->m_idMap.size());
}

std::uint32_t WzDbLongTransaction::numWorkSetIds() const
{
    return std::uint32_t(static_cast<WzDbLongTransactionImpl*>(requireReadOpen())->m_workSet.size());
}

namespace
{
bool holdsTransactionData(const WzDbDwgFiler* pFiler)
{
    return carriesHeldState(pFiler->kind());
}
// A count of the record: the maps grow as entries are read, so a count
// beyond the data ends in a read error.
std::int32_t readEntryCount(WzDbDwgFiler* pFiler)
{
    const std::int32_t count = pFiler->readInt32();
    if (count < 0) throw WzError_DwgObjectImproperlyRead();
    return count;
}
} // namespace

WzResult WzDbLongTransaction::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult base = WzDbObject::readDwgFields(pFiler);
    if (base != eOk || !holdsTransactionData(pFiler)) return base;
    auto* pImpl = static_cast<WzDbLongTransactionImpl*>(WzDbObjectImpl::getImpl(this));
    pImpl->m_workSet.clear();
    for (std::int32_t i = readEntryCount(pFiler); i > 0; --i)
    {
        const WzDbObjectId id = pFiler->readSoftPointerId();
        pImpl->m_workSet[id] = pFiler->readUInt8();
    }
    pImpl->m_originBlock = pFiler->readSoftPointerId();
    pImpl->m_destinationBlock = pFiler->readSoftPointerId();
    pImpl->m_lockBlockReference = pFiler->readSoftPointerId();
    pImpl->m_previousLayer = pFiler->readSoftPointerId();
    pImpl->m_type = pFiler->readInt32();
    pImpl->m_savedCurrentLayer = pFiler->readSoftPointerId();
    pImpl->m_idMap.clear();
    for (std::int32_t i = readEntryCount(pFiler); i > 0; --i)
    {
        const WzDbObjectId key = pFiler->readSoftPointerId();
        pImpl->m_idMap[key] = pFiler->readSoftPointerId();
    }
    return eOk;
}

void WzDbLongTransaction::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    requireReadOpen();
    WzDbObject::writeDwgFields(pFiler);
    if (!holdsTransactionData(pFiler)) return;
    const auto* pImpl = static_cast<const WzDbLongTransactionImpl*>(WzDbObjectImpl::getImpl(this));
    pFiler->writeInt32(std::int32_t(pImpl->m_workSet.size()));
    for (const auto& entry : pImpl->m_workSet)
    {
        pFiler->writeSoftPointerId(entry.first);
        pFiler->writeUInt8(entry.second);
    }
    pFiler->writeSoftPointerId(pImpl->m_originBlock);
    pFiler->writeSoftPointerId(pImpl->m_destinationBlock);
    pFiler->writeSoftPointerId(pImpl->m_lockBlockReference);
    pFiler->writeSoftPointerId(pImpl->m_previousLayer);
    pFiler->writeInt32(pImpl->m_type);
    // An undone check-in or a paged transaction still gives the host its
    // current layer back at the check-in.
    pFiler->writeSoftPointerId(pImpl->m_savedCurrentLayer);
    pFiler->writeInt32(std::int32_t(pImpl->m_idMap.size()));
    for (const auto& entry : pImpl->m_idMap)
    {
        pFiler->writeSoftPointerId(entry.first);
        pFiler->writeSoftPointerId(entry.second);
    }
}

WzDbObjectId WzDbLongTransaction::editBlockId() const
{
    return static_cast<WzDbLongTransactionImpl*>(requireReadOpen())->m_destinationBlock;
}

bool WzDbLongTransactionImpl::isLiveEntry(const WzDbObjectId& id, bool includeRemoved) const
{
    const auto it = m_workSet.find(id);
    if (it == m_workSet.end()) return false;
    if (includeRemoved) return true;
    return !(it->second & kRemoved) && !id.isNull() && !id.isErased();
}

bool WzDbLongTransaction::isInWorkSet(const WzDbObjectId& id, bool includeRemoved) const
{
    return static_cast<WzDbLongTransactionImpl*>(requireReadOpen())->isLiveEntry(id, includeRemoved);
}

WzSmartPtr<WzDbLongTransWorkSetIterator> WzDbLongTransaction::workSetIterator(bool includeRemoved,
                                                                              bool includeSecondary) const
{
    requireReadOpen();
    return WzRxObjectImpl<WzDbLongTransWorkSetIterator>::createObject(this, includeRemoved, includeSecondary);
}

// --- work-set walk ---------------------------------------------------------------------------

WzDbLongTransWorkSetIterator::WzDbLongTransWorkSetIterator(const WzDbLongTransaction* pTransaction,
                                                           bool includeRemoved, bool includeSecondary)
    : m_pTransaction(pTransaction)
{
    start(includeRemoved, includeSecondary);
}

namespace
{
const std::map<WzDbObjectId, std::uint8_t>* workSetOf(const WzDbLongTransaction* pTransaction)
{
    const auto* pImpl = pTransaction ? static_cast<const WzDbLongTransactionImpl*>(
                                           WzDbObjectImpl::getImpl(pTransaction))
                                     : nullptr;
    return pImpl ? &pImpl->m_workSet : nullptr;
}
} // namespace

bool WzDbLongTransWorkSetIterator::admits(std::uint8_t flags) const noexcept
{
    return ((flags & WzDbLongTransactionImpl::kPrimary) || m_bIncludeSecondary) &&
           (!(flags & WzDbLongTransactionImpl::kRemoved) || m_bIncludeRemoved);
}

void WzDbLongTransWorkSetIterator::seek(WzDbObjectId from, bool strictly)
{
    m_bDone = true;
    m_current = WzDbObjectId();
    const auto* pSet = workSetOf(m_pTransaction.get());
    if (!pSet) return;
    auto it = strictly ? pSet->upper_bound(from) : pSet->lower_bound(from);
    for (; it != pSet->end(); ++it)
    {
        if (!admits(it->second)) continue;
        m_current = it->first;
        m_bDone = false;
        return;
    }
}

void WzDbLongTransWorkSetIterator::start(bool includeRemoved, bool includeSecondary)
{
    m_bIncludeRemoved = includeRemoved;
    m_bIncludeSecondary = includeSecondary;
    seek(WzDbObjectId(), false);
}

bool WzDbLongTransWorkSetIterator::done() const
{
    return m_bDone;
}

void WzDbLongTransWorkSetIterator::step()
{
    if (!m_bDone) seek(m_current, true);
}

WzDbObjectId WzDbLongTransWorkSetIterator::objectId() const
{
    return m_bDone ? WzDbObjectId() : m_current;
}

std::uint8_t WzDbLongTransWorkSetIterator::currentFlags() const
{
    const auto* pSet = workSetOf(m_pTransaction.get());
    if (m_bDone || !pSet) return 0;
    const auto it = pSet->find(m_current);
    return it == pSet->end() ? 0 : it->second;
}

bool WzDbLongTransWorkSetIterator::isErasedEntry() const
{
    return !m_bDone && m_current.isErased();
}

bool WzDbLongTransWorkSetIterator::isRemovedEntry() const
{
    return (currentFlags() & WzDbLongTransactionImpl::kRemoved) != 0;
}

bool WzDbLongTransWorkSetIterator::isPrimaryEntry() const
{
    return (currentFlags() & WzDbLongTransactionImpl::kPrimary) != 0;
}
