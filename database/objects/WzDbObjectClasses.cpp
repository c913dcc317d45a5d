/*
 * Files a long transaction's id map and work set, tests whether an id belongs to the work set, and
 * walks that set. Each work-set entry pairs an id with flag bits, and the primary and removed bits
 * decide which entries a walk visits. A walk keeps only the current id and its two filters, no map
 * iterator; each step searches the transaction's map again from that id.
 */
#include "database/objects/WzDbObjectClasses.h"

#include "database/filing/WzDbFiledClass.h"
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

// Counts every entry, the removed and secondary ones included, so it can exceed the number a
// filtered walk visits.
std::uint32_t WzDbLongTransaction::numWorkSetIds() const
{
    return std::uint32_t(static_cast<WzDbLongTransactionImpl*>(requireReadOpen())->m_workSet.size());
}

namespace
{
// A count of the record: the maps grow as entries are read, so a count
// beyond the data ends in a read error.
std::int32_t readEntryCount(WzDbDwgFiler* pFiler)
{
    const std::int32_t count = pFiler->readInt32();
    // Zero is accepted and gives an empty map.
    if (count < 0) throw WzError_DwgObjectImproperlyRead();
    return count;
}
struct LongTransactionWorkSetStep
{
    static void readDwg(WzDbDwgFiler* pFiler, WzDbLongTransactionImpl& r)
    {
        r.m_workSet.clear();
        for (std::int32_t i = readEntryCount(pFiler); i > 0; --i)
        {
            // The id is read in a statement of its own to fix the order. In a single assignment
            // C++ may evaluate the right side first, and the flags would be read ahead of the id.
            const WzDbObjectId id = pFiler->readSoftPointerId();
            // A repeated id overwrites its earlier flags, so the set can end up smaller than the
            // count read.
            r.m_workSet[id] = pFiler->readUInt8();
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const WzDbLongTransactionImpl& r)
    {
        pFiler->writeInt32(std::int32_t(r.m_workSet.size()));
        // The set is an ordered map, so entries are written in the order of their ids, not in the
        // order they were added.
        for (const auto& entry : r.m_workSet)
        {
            pFiler->writeSoftPointerId(entry.first);
            pFiler->writeUInt8(entry.second);
        }
    }
};
struct LongTransactionIdMapStep
{
    static void readDwg(WzDbDwgFiler* pFiler, WzDbLongTransactionImpl& r)
    {
        r.m_idMap.clear();
        for (std::int32_t i = readEntryCount(pFiler); i > 0; --i)
        {
            // Key before value, in two statements for the same reason as in the work set; here a
            // mix-up would swap the two ids of a pair.
            const WzDbObjectId key = pFiler->readSoftPointerId();
            r.m_idMap[key] = pFiler->readSoftPointerId();
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const WzDbLongTransactionImpl& r)
    {
        pFiler->writeInt32(std::int32_t(r.m_idMap.size()));
        for (const auto& entry : r.m_idMap)
        {
            pFiler->writeSoftPointerId(entry.first);
            pFiler->writeSoftPointerId(entry.second);
        }
    }
};
#define WZ_ROWS LongTransactionRows
#define WZ_ROWS_TABLE "database/objects/WzDbLongTransaction.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The transaction's filing (WzDbFiledClass.h): a read that fails leaves
// what it read, as the maps are filled while they are read.
struct LongTransactionFiledClass
{
    using Impl = WzDbLongTransactionImpl;
    using Rows = LongTransactionRows;
    static constexpr bool kLeavesFailedRead = true;
};
} // namespace

WZ_FILED_OBJECT_DWG(WzDbLongTransaction, WzDbObject, LongTransactionFiledClass)

WzDbObjectId WzDbLongTransaction::editBlockId() const
{
    return static_cast<WzDbLongTransactionImpl*>(requireReadOpen())->m_destinationBlock;
}

// With includeRemoved, being in the map is enough, even for a null or erased id. Without it the
// entry must not be flagged removed and its id must be neither null nor erased.
bool WzDbLongTransactionImpl::isLiveEntry(const WzDbObjectId& id, bool includeRemoved) const
{
    const auto it = m_workSet.find(id);
    if (it == m_workSet.end()) return false;
    if (includeRemoved) return true;
    return !(it->second & kRemoved) && !id.isNull() && !id.isErased();
}

// The primary flag is not looked at, so secondary entries count as members too.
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
    // A new walk already stands on its first admitted entry, or is done when there is none.
    start(includeRemoved, includeSecondary);
}

namespace
{
// Null without a transaction, which callers treat as an empty set. It goes straight to the impl,
// so the open check made in workSetIterator is not repeated at each step.
const std::map<WzDbObjectId, std::uint8_t>* workSetOf(const WzDbLongTransaction* pTransaction)
{
    const auto* pImpl = pTransaction ? static_cast<const WzDbLongTransactionImpl*>(
                                           WzDbObjectImpl::getImpl(pTransaction))
                                     : nullptr;
    return pImpl ? &pImpl->m_workSet : nullptr;
}
} // namespace

// An entry is secondary when its primary bit is clear. Both filters have to pass: a primary entry
// that is also removed is skipped unless removed ones were asked for.
bool WzDbLongTransWorkSetIterator::admits(std::uint8_t flags) const noexcept
{
    return ((flags & WzDbLongTransactionImpl::kPrimary) || m_bIncludeSecondary) &&
           (!(flags & WzDbLongTransactionImpl::kRemoved) || m_bIncludeRemoved);
}

// The id is taken by value because step passes m_current, which is cleared below before the search
// uses it.
void WzDbLongTransWorkSetIterator::seek(WzDbObjectId from, bool strictly)
{
    // The walk is marked done first, so each way out without a match leaves it finished with a
    // null id.
    m_bDone = true;
    m_current = WzDbObjectId();
    const auto* pSet = workSetOf(m_pTransaction.get());
    if (!pSet) return;
    // The strict search passes over the given id itself. For ids 10, 20 and 30 with 20 removed and
    // not asked for, a step from 10 lands on 20, skips it and stops at 30. It works even if the
    // entry for 10 has since left the map.
    auto it = strictly ? pSet->upper_bound(from) : pSet->lower_bound(from);
    for (; it != pSet->end(); ++it)
    {
        if (!admits(it->second)) continue;
        m_current = it->first;
        m_bDone = false;
        return;
    }
}

// May be called again at any time to begin anew with other filters.
void WzDbLongTransWorkSetIterator::start(bool includeRemoved, bool includeSecondary)
{
    m_bIncludeRemoved = includeRemoved;
    m_bIncludeSecondary = includeSecondary;
    // The search is not strict, so an entry whose key is the null id is considered too.
    seek(WzDbObjectId(), false);
}

bool WzDbLongTransWorkSetIterator::done() const
{
    return m_bDone;
}

void WzDbLongTransWorkSetIterator::step()
{
    // A finished walk stays finished; searching on from its null id could begin the set again.
    if (!m_bDone) seek(m_current, true);
}

WzDbObjectId WzDbLongTransWorkSetIterator::objectId() const
{
    return m_bDone ? WzDbObjectId() : m_current;
}

// Looked up afresh on each call, so it shows flags changed since the last step. When the walk is
// done or the entry has gone it gives 0, which makes the entry neither removed nor primary.
std::uint8_t WzDbLongTransWorkSetIterator::currentFlags() const
{
    const auto* pSet = workSetOf(m_pTransaction.get());
    if (m_bDone || !pSet) return 0;
    const auto it = pSet->find(m_current);
    return it == pSet->end() ? 0 : it->second;
}

bool WzDbLongTransWorkSetIterator::isErasedEntry() const
{
    // This is the erased state of the object behind the id, not the removed flag. The walk does
    // not filter on it, so callers that want live objects have to ask here.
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
