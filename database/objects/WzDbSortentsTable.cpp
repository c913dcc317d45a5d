/*
 * Keeps the order in which a block's entities are drawn, and walks it. The table holds the order
 * in two forms: explicit entries, kept both by entity and in buckets by sort handle, and the built
 * list m_drawOrder. refreshDrawOrder builds the list from the block and the entries;
 * captureExplicitEntries goes the other way. While m_bEntriesCaptured is false the list is the
 * source, so a capture must come before the list is dropped. Reordering or renumbering the list
 * raises m_drawOrderGeneration, and a sorted iterator started earlier then ends.
 */
#include "database/objects/WzDbSortentsTable.h"

#include <algorithm>
#include <set>

#include "database/audit/WzAuditInfo.h"
#include "database/entities/WzDbEntity.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "runtime/values/WzDbHandle.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbSortentsTable, WzDbObject, AcDbSortentsTable)
WZ_DB_DEFINE_CREATOR(AcDbSortentsTable, &WzDbSortentsTable::pseudoConstructor)

namespace
{
WzDbSortentsTableImpl* sortentsImplOf(const WzDbObject* pTable)
{
    return static_cast<WzDbSortentsTableImpl*>(WzDbObjectImpl::getImpl(pTable));
}

// A sort handle as the audit shows it: upper-case hexadecimal in parentheses.
WzString sortHandleText(std::uint64_t handle)
{
    return WzString(u"(") + WzDbHandle(handle).toHexString() + u")";
}

// Throws both when the object does not open and when it is no block, so callers use the result
// without a null test.
WzSmartPtr<WzDbBlockTableRecord> openSortedBlock(const WzDbObjectId& id)
{
    const WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForRead, false);
    WzSmartPtr<WzDbBlockTableRecord> pBlock = tryCast<WzDbBlockTableRecord>(pObject.get());
    if (!pBlock) throw WzError_NotThatKindOfClass(pObject->dynamicClass(), WzDbBlockTableRecord::desc());
    return pBlock;
}

// What the sort-entities table's rows file: the table, the number of
// entries a DWG read found before the block, and the entity a DXF 331 named
// for the sort handle after it.
struct SortentsFiling
{
    // Holds the table by reference: what the rows read goes straight into the table, and even a
    // const filing record can have the table capture its entries.
    explicit SortentsFiling(WzDbSortentsTableImpl& table) : impl(table) {}
    WzDbSortentsTableImpl& impl;
    std::int32_t count = 0;
    WzDbObjectId entity;
    const WzDbObjectImpl* filedObject() const noexcept { return &impl; }
};

// Clone filers carry the block alone.
bool carriesEntries(const WzDbDwgFiler* pFiler)
{
    const WzDbFiler::Kind kind = pFiler->kind();
    return kind != WzDbFiler::DeepCloneFiler && kind != WzDbFiler::WblockCloneFiler;
}

// A DWG read starts the table over before the count: a record that ends
// there leaves no entries of those it replaces.
struct SortentsStartOver
{
    static void readDwg(WzDbDwgFiler*, SortentsFiling& r)
    {
        r.impl.clearDrawOrder();
        r.impl.clearExplicitEntries();
    }
};

// The number of entries: a read refuses a count below 0; clone filers carry
// none.
struct SortentsEntryCount
{
    static void after(WzDbDwgFiler*, SortentsFiling& r)
    {
        if (r.count < 0) throw WzError(eObjectImproperlyRead);
    }
    // DXF gives no count.
    static void after(WzDbDxfFiler*, SortentsFiling&) noexcept {}
    static std::int32_t written(WzDbDwgFiler* pFiler, const SortentsFiling& r)
    {
        // The same test guards the entries in writeDwg. The two must agree, or a reader would
        // expect a number of entries other than the one that follows.
        if (!carriesEntries(pFiler)) return 0;
        // After a reorder the order lives in the built list alone, so it is captured before the
        // entries are counted.
        r.impl.captureExplicitEntries();
        return std::int32_t(r.impl.m_entriesByEntity.size());
    }
};

// DXF names the block the table sorts, found when the stored id is not one.
struct SortentsBlock : wzfields::StoredAsRead
{
    static WzDbObjectId written(WzDbDxfFiler*, const SortentsFiling& r) { return r.impl.ownerBlockId(); }
};

struct SortentsEntries
{
    // Entries are recorded as they come: a count beyond the data ends in a
    // read error, never in a reservation.
    static void readDwg(WzDbDwgFiler* pFiler, SortentsFiling& r)
    {
        for (std::int32_t i = 0; i < r.count; ++i)
        {
            // Read in a statement of its own because C++ does not fix the order in which arguments
            // are evaluated; as two arguments of one call, the handle and the id could be read the
            // wrong way round.
            const std::uint64_t sortHandle = pFiler->readHandle();
            r.impl.recordSortHandle(sortHandle, pFiler->readSoftPointerId());
        }
        // The maps now hold the whole record, so a later capture does not record the built list
        // over them.
        r.impl.m_bEntriesCaptured = true;
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const SortentsFiling& r)
    {
        if (!carriesEntries(pFiler)) return;
        const WzDbFiler::Kind kind = pFiler->kind();
        if (kind != WzDbFiler::UndoFiler && kind != WzDbFiler::PageFiler)
        {
            // Here the entries go by entity, so the order inside a bucket is not kept. If entities
            // 0x20 and then 0x10 were moved to sort handle 0x30, these filers get 0x10 first,
            // while undo and page records get 0x20 first.
            for (const auto& entry : r.impl.m_entriesByEntity)
            {
                pFiler->writeHandle(entry.second.m_sortHandle);
                pFiler->writeSoftPointerId(entry.second.m_entity);
            }
            return;
        }
        // Entities under one sort handle are drawn in the order they were
        // moved there: undo and page records keep the buckets' order, then
        // the entries whose entity has left its bucket.
        std::set<std::uint64_t> written;
        for (const auto& bucket : r.impl.m_entriesBySortHandle)
            for (const WzDbObjectId& entity : bucket.second)
            {
                pFiler->writeHandle(bucket.first);
                pFiler->writeSoftPointerId(entity);
                // Remembers the entity for the second loop. An entity in a bucket also has its
                // entry by entity, so the two loops together write as many pairs as the count
                // announced.
                written.insert(WzDbSortentsTableImpl::ownHandle(entity));
            }
        for (const auto& entry : r.impl.m_entriesByEntity)
        {
            if (written.count(entry.first)) continue;
            pFiler->writeHandle(entry.second.m_sortHandle);
            pFiler->writeSoftPointerId(entry.second.m_entity);
        }
    }
    // A sort handle (5) goes with the entity of the 331 before it.
    static bool readDxf(WzDbDxfFiler* pFiler, int code, SortentsFiling& r)
    {
        // The entity stays set after its sort handle, so a second 5 after the same 331 replaces
        // the first one. A 5 before any 331 meets a null entity and is dropped by
        // recordSortHandle.
        if (code == 331)
            r.entity = pFiler->readObjectId();
        else if (code == 5)
            r.impl.recordSortHandle(pFiler->readHandle(), r.entity);
        else
            return false;
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const SortentsFiling& r)
    {
        // DXF writes no count, which is where the DWG path captures, so the capture has to happen
        // here.
        r.impl.captureExplicitEntries();
        for (const auto& entry : r.impl.m_entriesByEntity)
        {
            pFiler->writeObjectId(331, entry.second.m_entity);
            pFiler->writeHandle(5, entry.second.m_sortHandle);
        }
    }
};

// The rows of WzDbSortentsTable.fields.def as one visit.
#define WZ_ROWS SortentsFieldRows
#define WZ_ROWS_TABLE "database/objects/WzDbSortentsTable.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

// --- implementation record -------------------------------------------------------------

std::uint64_t WzDbSortentsTableImpl::ownHandle(const WzDbObjectId& id) noexcept
{
    // 0 stands for "no handle"; drawOrderLess relies on it to recognise a search key that names no
    // entity.
    return id.isNull() ? 0 : id.handleRef().value();
}

// Orders by sort handle, then puts the handle's owner first: under 0x30, entity 0x30 gets the key
// 0x2F and entity 0x20 the key 0x30. Two entities that both moved there compare equal and keep the
// list's order. A null entity is neither before nor after others under its sort handle, so a
// lower_bound with such a key stops at the first entry of that handle.
bool WzDbSortentsTableImpl::drawOrderLess(const DrawOrderEntry& a, const DrawOrderEntry& b) noexcept
{
    if (a.m_sortHandle != b.m_sortHandle) return a.m_sortHandle < b.m_sortHandle;
    const std::uint64_t ownA = ownHandle(a.m_entity), ownB = ownHandle(b.m_entity);
    if (!ownA || !ownB) return false;
    // Under one sort handle the entity that owns it comes first.
    const std::uint64_t keyA = a.m_sortHandle == ownA ? a.m_sortHandle - 1 : a.m_sortHandle;
    const std::uint64_t keyB = b.m_sortHandle == ownB ? b.m_sortHandle - 1 : b.m_sortHandle;
    return keyA < keyB;
}

void WzDbSortentsTableImpl::recordSortHandle(std::uint64_t sortHandle, const WzDbObjectId& entity)
{
    // An entry naming no entity (a sort handle read before any entity, or a
    // null reference) orders nothing and is not kept, so it is never written.
    if (entity.isNull()) return;
    const std::uint64_t own = ownHandle(entity);
    const auto it = m_entriesByEntity.find(own);
    // Leaving the old bucket first keeps an entity in one bucket at most. Recording it again under
    // the same sort handle therefore moves it to the end of that bucket, which makes it the last
    // drawn there.
    if (it != m_entriesByEntity.end()) removeFromBucket(it->second.m_sortHandle, it->second.m_entity);
    m_entriesBySortHandle[sortHandle].push_back(entity);
    m_entriesByEntity[own] = Explicit{entity, sortHandle};
}

// Takes the entity out of its bucket alone; its entry by entity stays. A bucket left empty is
// erased, and a sort handle without a bucket is no error.
void WzDbSortentsTableImpl::removeFromBucket(std::uint64_t sortHandle, const WzDbObjectId& entity)
{
    const auto it = m_entriesBySortHandle.find(sortHandle);
    if (it == m_entriesBySortHandle.end()) return;
    std::vector<WzDbObjectId>& bucket = it->second;
    bucket.erase(std::remove(bucket.begin(), bucket.end(), entity), bucket.end());
    if (bucket.empty()) m_entriesBySortHandle.erase(it);
}

void WzDbSortentsTableImpl::clearExplicitEntries()
{
    m_entriesByEntity.clear();
    m_entriesBySortHandle.clear();
    // With the flag down, the next capture fills the maps again from the built list. This is how a
    // reordered or renumbered list becomes the source of the entries.
    m_bEntriesCaptured = false;
}

// Turns the built list back into explicit entries, once. An entity standing at its own handle
// needs no entry, as sortKey falls back to that handle. Entries are recorded in list order, so
// entities sharing a sort handle enter the bucket in the order they are drawn.
void WzDbSortentsTableImpl::captureExplicitEntries()
{
    if (m_bEntriesCaptured) return;
    for (const DrawOrderEntry& entry : m_drawOrder)
        if (entry.m_sortHandle != ownHandle(entry.m_entity)) recordSortHandle(entry.m_sortHandle, entry.m_entity);
    m_bEntriesCaptured = true;
}

// Looks at the explicit entries and not at the built list, so callers capture first; otherwise an
// entity moved in the list would answer its own handle.
std::uint64_t WzDbSortentsTableImpl::sortKey(const WzDbObjectId& entity)
{
    const auto it = m_entriesByEntity.find(ownHandle(entity));
    return it != m_entriesByEntity.end() ? it->second.m_sortHandle : ownHandle(entity);
}

WzDbObjectId WzDbSortentsTableImpl::ownerBlockId()
{
    // A valid stored id is answered without a test of its class. Otherwise the block is looked for
    // upwards: the table's owner must be a dictionary, and that dictionary's owner the block.
    if (m_block.isValid()) return m_block;
    const WzDbObjectPtr pOwner = ownerId().openOrThrow(WzDb::kForRead, false);
    if (!hasProtocol<WzDbDictionary>(pOwner.get()))
        throw WzError_NotThatKindOfClass(pOwner->dynamicClass(), WzDbDictionary::desc());
    const WzDbObjectPtr pBlock = pOwner->ownerId().open(WzDb::kForRead, false);
    if (pBlock && hasProtocol<WzDbBlockTableRecord>(pBlock.get())) m_block = pBlock->objectId();
    // The id found is kept for the next call. When the dictionary's owner is no block, the stored
    // id is answered as it was, so callers check what they open.
    return m_block;
}

// Builds m_drawOrder when it is empty, in three steps: sort the block's ids by handle, mark those
// with an explicit entry, then merge the unmarked ids with the buckets. A list that has entries is
// left alone, so a change of the order must drop it first.
void WzDbSortentsTableImpl::refreshDrawOrder()
{
    if (!m_drawOrder.empty()) return;
    const WzSmartPtr<WzDbBlockTableRecord> pBlock = openSortedBlock(ownerBlockId());
    // The block's ids in handle order: runs already in order (rising, or
    // falling and then turned round) are merged, so a list in handle order,
    // or in reverse, costs one pass.
    std::vector<WzDbObjectId> ids;
    const WzDbObjectIteratorPtr pIterator = pBlock->newIterator(true, false);
    for (; !pIterator->done(); pIterator->step(true, false)) ids.push_back(pIterator->objectId());
    std::vector<std::size_t> runStarts;
    for (std::size_t i = 0; i < ids.size();)
    {
        // Handles 1, 2, 5, 4, 3 give the runs 1, 2, 5 and 4, 3. The second is turned round to 3,
        // 4, and one merge gives 1 to 5. A run counts as falling only while each handle is
        // strictly smaller, so turning it round never swaps equal handles.
        runStarts.push_back(i);
        std::size_t j = i + 1;
        if (j < ids.size() && ownHandle(ids[j]) < ownHandle(ids[i]))
        {
            while (j < ids.size() && ownHandle(ids[j]) < ownHandle(ids[j - 1])) ++j;
            std::reverse(ids.begin() + std::ptrdiff_t(i), ids.begin() + std::ptrdiff_t(j));
        }
        else
        {
            while (j < ids.size() && ownHandle(ids[j]) >= ownHandle(ids[j - 1])) ++j;
        }
        i = j;
    }
    if (ids.empty()) return;
    auto byHandle = [](const WzDbObjectId& a, const WzDbObjectId& b) { return ownHandle(a) < ownHandle(b); };
    // Each pass merges neighbouring runs in pairs, so five runs become three, then two, then one.
    // A last run without a partner is carried over unchanged.
    while (runStarts.size() > 1)
    {
        std::vector<std::size_t> merged;
        for (std::size_t r = 0; r < runStarts.size(); r += 2)
        {
            merged.push_back(runStarts[r]);
            if (r + 1 >= runStarts.size()) break;
            const std::size_t end = r + 2 < runStarts.size() ? runStarts[r + 2] : ids.size();
            std::inplace_merge(ids.begin() + std::ptrdiff_t(runStarts[r]), ids.begin() + std::ptrdiff_t(runStarts[r + 1]),
                               ids.begin() + std::ptrdiff_t(end), byHandle);
        }
        runStarts.swap(merged);
    }
    // Which block entities have an explicit entry; entries of entities no
    // longer in the block leave their buckets.
    std::vector<bool> hasEntry(ids.size(), false);
    {
        std::size_t i = 0;
        // Both sides go up by handle, so one pass over each is enough; this needs
        // m_entriesByEntity in rising handle order. Only buckets change inside the loop, not the
        // map being walked, so its iterator stays good.
        for (auto it = m_entriesByEntity.begin(); it != m_entriesByEntity.end(); ++it)
        {
            while (i < ids.size() && ownHandle(ids[i]) < it->first) ++i;
            if (i < ids.size() && ownHandle(ids[i]) == it->first)
                hasEntry[i] = true;
            else
                removeFromBucket(it->second.m_sortHandle, it->second.m_entity);
        }
    }
    m_drawOrder.reserve(ids.size());
    std::size_t i = 0;
    auto bucket = m_entriesBySortHandle.begin();
    auto takeBucket = [&] {
        // An id that is no longer valid stays in its bucket but gets no place in the list.
        for (const WzDbObjectId& id : bucket->second)
            if (id.isValid()) m_drawOrder.push_back(DrawOrderEntry{bucket->first, id});
        ++bucket;
    };
    while (i < ids.size() && bucket != m_entriesBySortHandle.end())
    {
        const std::uint64_t g = ownHandle(ids[i]);
        // The equal case puts the owner of a sort handle before the entities moved there, as
        // drawOrderLess expects; the binary searches depend on that. With block entities 10, 20
        // and 30, and 10 moved to sort handle 20, the list becomes 20, 10, 30.
        if (g <= bucket->first)
        {
            if (!hasEntry[i]) m_drawOrder.push_back(DrawOrderEntry{g, ids[i]});
            ++i;
        }
        else
            takeBucket();
    }
    // One side may run out first: the remaining entities stand at their own handles, and the
    // remaining buckets lie behind the last entity.
    for (; i < ids.size(); ++i)
        if (!hasEntry[i]) m_drawOrder.push_back(DrawOrderEntry{ownHandle(ids[i]), ids[i]});
    while (bucket != m_entriesBySortHandle.end()) takeBucket();
}

void WzDbSortentsTableImpl::discardDrawOrder()
{
    // Must come before the clearing, or an order that lives only in the list would be lost.
    captureExplicitEntries();
    clearDrawOrder();
}

// Checks the block first, then looks for sort handles used more than once. Without fixing it only
// reports, and a bad block ends the check there, since no draw order can be built from it. With
// fixing, the block is taken from the owner of the table's dictionary, and repeated sort handles
// are renumbered upwards without changing the order of the entities.
void WzDbSortentsTableImpl::audit(WzDbObject* pObject, WzAuditInfo* pAudit)
{
    WzDbObjectImpl::audit(pObject, pAudit);
    if (!pAudit) return;
    const bool fix = pAudit->fixErrors();
    const WzDbObjectPtr pBlock = ownerBlockId().open(WzDb::kForRead, false);
    if (!pBlock || !hasProtocol<WzDbBlockTableRecord>(pBlock.get()))
    {
        pAudit->errorsFound(1);
        pAudit->reportError(pObject, formatMessageArgs(eBlockTableRecord, WzDbObjectId::handleText(m_block).chars()),
                            WzString(messageText(eInvalid)), WzString(messageText(eRepaired)));
        if (!fix) return;
        const WzDbObjectPtr pOwner = ownerId().openOrThrow(WzDb::kForRead, false);
        if (!hasProtocol<WzDbDictionary>(pOwner.get()))
            throw WzError_NotThatKindOfClass(pOwner->dynamicClass(), WzDbDictionary::desc());
        const WzDbObjectPtr pOwnerBlock = pOwner->ownerId().open(WzDb::kForRead, false);
        if (!pOwnerBlock || !hasProtocol<WzDbBlockTableRecord>(pOwnerBlock.get())) return;
        m_block = pOwnerBlock->objectId();
        pAudit->errorsFixed(1);
    }
    refreshDrawOrder();
    if (m_drawOrder.empty()) return;
    std::int32_t duplicateRuns = 0;
    // The handle after one; the largest handle has none and stays, so that
    // renumbering never wraps round to the front of the order.
    auto after = [](std::uint64_t h) { return h == ~std::uint64_t(0) ? h : h + 1; };
    // The lowest sort handle the next entry may have. The handles 5, 5, 6 become 5, 6, 7: the
    // second 5 rises to 6, which raises next to 7 and so pushes the old 6 up. That counts as one
    // duplicate run.
    std::uint64_t next = m_drawOrder.front().m_sortHandle;
    std::size_t i = 0;
    while (i < m_drawOrder.size())
    {
        // The run is measured by the old handles, before its first entry is raised. For 5, 5, 6, 6
        // the second run is still seen as two entries and becomes 7, 8.
        std::size_t end = i + 1;
        while (end < m_drawOrder.size() && m_drawOrder[end].m_sortHandle == m_drawOrder[i].m_sortHandle) ++end;
        if (fix && m_drawOrder[i].m_sortHandle < next)
        {
            m_drawOrder[i].m_sortHandle = next;
            next = after(next);
        }
        if (end - i > 1)
        {
            pAudit->reportError(
                pObject, formatMessageArgs(eStringValue, sortHandleText(m_drawOrder[i + 1].m_sortHandle).chars()),
                WzString(messageText(eDuplicateKeysWereFound)),
                formatMessageArgs(eStringValue, sortHandleText(next).chars()));
            ++duplicateRuns;
            if (fix)
                for (std::size_t k = i + 1; k < end; ++k) m_drawOrder[k].m_sortHandle = after(m_drawOrder[k - 1].m_sortHandle);
        }
        next = after(m_drawOrder[end - 1].m_sortHandle);
        i = end;
    }
    // Without duplicates the handles rise strictly, so no entry was renumbered and the explicit
    // entries still hold.
    if (duplicateRuns == 0) return;
    pAudit->errorsFound(duplicateRuns);
    if (!fix) return;
    pAudit->errorsFixed(duplicateRuns);
    // The renumbered list is now the source of the order; old entries would bring the duplicates
    // back at the next rebuild. Raising the generation ends walks already under way.
    clearExplicitEntries();
    ++m_drawOrderGeneration;
}

// --- table ------------------------------------------------------------------------------

WzDbSortentsTable::WzDbSortentsTable(WzDbSortentsTableImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbSortentsTable> WzDbSortentsTable::createObject()
{
    return wzCreateObjectWithImpl<WzDbSortentsTable, WzDbSortentsTableImpl>();
}

WzRxObjectPtr WzDbSortentsTable::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WzDbObjectId WzDbSortentsTable::ownerBlockId() const
{
    requireReadOpen();
    return sortentsImplOf(this)->ownerBlockId();
}

void WzDbSortentsTable::drawOrderOfBlock(WzDbObjectIdArray& ids) const
{
    requireReadOpen();
    // Emptied before the block is opened, so a block that does not open leaves the array empty and
    // not with old ids.
    ids.setLogicalLength(0);
    const WzSmartPtr<WzDbBlockTableRecord> pBlock = openSortedBlock(sortentsImplOf(this)->ownerBlockId());
    const WzDbObjectIteratorPtr pIterator = pBlock->newSortedEntityIterator(true, true, true);
    for (; !pIterator->done(); pIterator->step(true, true)) ids.append(pIterator->objectId());
}

void WzDbSortentsTable::setSortHandle(const WzDbObjectId& entity, std::uint64_t sortHandle)
{
    requireWriteOpen(true, true);
    WzDbSortentsTableImpl* pImpl = sortentsImplOf(this);
    // Captures what the list alone may know, then records the new handle, then drops the list so
    // that the next use rebuilds it. Dropping it first would lose an earlier reorder.
    pImpl->captureExplicitEntries();
    pImpl->recordSortHandle(sortHandle, entity);
    pImpl->clearDrawOrder();
}

void WzDbSortentsTable::sortIdsByDrawOrder(WzDbObjectIdArray& ids) const
{
    requireReadOpen();
    WzDbSortentsTableImpl* pImpl = sortentsImplOf(this);
    pImpl->captureExplicitEntries();
    const std::uint32_t n = ids.length();
    if (n < 2) return;
    std::vector<std::pair<std::uint64_t, WzDbObjectId>> keyed;
    keyed.reserve(n);
    // Each key is looked up once, before sorting. An id without an entry is placed by its own
    // handle, whether or not it is in the block: with entity 10 moved to 25, the ids 10, 20, 30
    // come back as 20, 10, 30.
    for (std::uint32_t i = 0; i < n; ++i) keyed.emplace_back(pImpl->sortKey(ids[i]), ids[i]);
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::uint32_t i = 0; i < n; ++i) ids[i] = keyed[i].second;
}

// Puts the given entities, in the given order, into the places they hold together; the others keep
// theirs. For the order A, B, C, D and the ids D, B the places are 1 and 3, and the result is A,
// D, C, B. The sort handles stay with the places and only the entities change.
void WzDbSortentsTable::reorderWithinSlots(const WzDbObjectIdArray& ids)
{
    requireWriteOpen(true, true);
    WzDbSortentsTableImpl* pImpl = sortentsImplOf(this);
    pImpl->refreshDrawOrder();
    if (pImpl->m_drawOrder.empty()) return;
    pImpl->captureExplicitEntries();
    // Every place is found before any is changed. Ids sharing a key take
    // the places that follow under that key, so none is lost or doubled.
    std::vector<std::size_t> places;
    places.reserve(ids.length());
    for (std::uint32_t i = 0; i < ids.length(); ++i)
    {
        const WzDbSortentsTableImpl::DrawOrderEntry key{pImpl->sortKey(ids[i]), WzDbObjectId()};
        auto it = std::lower_bound(pImpl->m_drawOrder.begin(), pImpl->m_drawOrder.end(), key,
                                   WzDbSortentsTableImpl::drawOrderLess);
        // lower_bound answers the first entry not before the key; a greater sort handle there
        // means that the key is not in the list.
        if (it == pImpl->m_drawOrder.end() || it->m_sortHandle > key.m_sortHandle) throw WzError(eKeyNotFound);
        std::size_t place = std::size_t(it - pImpl->m_drawOrder.begin());
        // If places 4 and 5 share a sort handle, two ids with that key take 4 and 5, and a third
        // is refused. An id given twice is refused likewise when its key has a single place.
        while (std::find(places.begin(), places.end(), place) != places.end())
        {
            ++place;
            if (place >= pImpl->m_drawOrder.size() || pImpl->m_drawOrder[place].m_sortHandle != key.m_sortHandle)
                throw WzError(eKeyNotFound);
        }
        places.push_back(place);
    }
    std::sort(places.begin(), places.end());
    for (std::size_t i = 0; i < places.size(); ++i) pImpl->m_drawOrder[places[i]].m_entity = ids[std::uint32_t(i)];
    // From here the changed list is the source, and the entries are captured from it when they are
    // next needed.
    pImpl->clearExplicitEntries();
    ++pImpl->m_drawOrderGeneration;
}

namespace
{
// The draw order table's DWG filing (WzDbFiledClass.h): the rows visit its
// filing record.
struct SortentsFiledClass
{
    using Impl = WzDbSortentsTableImpl;
    using Rows = SortentsFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbSortentsTable";
    static constexpr bool kLeavesFailedRead = true;
    static constexpr bool kDxfReadsToEnd = true;
    static constexpr bool kDxfStopsAtEndOfFile = true;
    // A DXF record's entries are the table's, whatever it held.
    static void finishDxf(Impl& r) { r.m_bEntriesCaptured = true; }
    // Writing starts from a const table, yet it may capture entries or look up the block, so the
    // filing record needs it non-const.
    static SortentsFiling filed(const WzDbSortentsTableImpl* p)
    {
        return SortentsFiling{*const_cast<WzDbSortentsTableImpl*>(p)};
    }
};
} // namespace

WZ_FILED_OBJECT(WzDbSortentsTable, WzDbObject, SortentsFiledClass)

// --- sorted iterator -----------------------------------------------------------------------

WzDbSortedEntitiesIterator::WzDbSortedEntitiesIterator(WzDbSortentsTable* pTable, const WzDbObjectId& blockId,
                                                       bool atBeginning, bool skipErased)
    : m_pTable(pTable), m_bForward(atBeginning), m_bSkipErased(skipErased)
{
    if (!pTable) throw WzError(eNullObjectPointer);
    // Set before start, which builds the draw order from this block; a valid id spares the search
    // through the table's owners.
    table()->m_block = blockId;
    start(atBeginning, skipErased);
}

WzDbObjectIteratorPtr WzDbSortedEntitiesIterator::createObject(WzDbSortentsTable* pTable, const WzDbObjectId& blockId,
                                                               bool atBeginning, bool skipErased)
{
    return WzRxObjectImpl<WzDbSortedEntitiesIterator, WzDbObjectIterator>::createObject(pTable, blockId, atBeginning,
                                                                                      skipErased);
}

WzDbSortentsTableImpl* WzDbSortedEntitiesIterator::table() const noexcept { return sortentsImplOf(m_pTable.get()); }

void WzDbSortedEntitiesIterator::refresh()
{
    table()->refreshDrawOrder();
    // Ties the walk to the list just made ready; a later change of the generation makes isCurrent
    // false.
    m_generation = table()->m_drawOrderGeneration;
}

bool WzDbSortedEntitiesIterator::isCurrent() const noexcept { return m_generation == table()->m_drawOrderGeneration; }

void WzDbSortedEntitiesIterator::start(bool forward, bool skipErased)
{
    WzDbSortentsTableImpl* pImpl = table();
    refresh();
    m_bForward = forward;
    m_bSkipErased = skipErased;
    // Walking backwards over an empty list starts at -1, which done already takes as the end.
    m_position = forward ? 0 : std::int64_t(pImpl->m_drawOrder.size()) - 1;
    passSkipped(forward, skipErased);
}

bool WzDbSortedEntitiesIterator::done() const
{
    // A walk whose draw order was discarded or rebuilt under it ends.
    if (!isCurrent()) return true;
    const std::int64_t size = std::int64_t(table()->m_drawOrder.size());
    return m_position < 0 || m_position >= size;
}

WzDbObjectId WzDbSortedEntitiesIterator::objectId() const
{
    return done() ? WzDbObjectId() : table()->m_drawOrder[std::size_t(m_position)].m_entity;
}

// An object that does not open is answered as null; one that opens but is no entity throws.
WzDbObjectPtr WzDbSortedEntitiesIterator::entity(int openMode, bool openErased)
{
    const WzDbObjectPtr pObject = objectId().open(openMode, openErased);
    if (pObject && !hasProtocol<WzDbEntity>(pObject.get()))
        throw WzError_NotThatKindOfClass(pObject->dynamicClass(), WzDbEntity::desc());
    return pObject;
}

void WzDbSortedEntitiesIterator::step(bool forward, bool skipErased)
{
    // An ended walk stays ended: a step back from beyond the last entry does not return to it. The
    // direction given holds for this step alone, while seeks go on using the one given to start.
    if (done()) return;
    m_position += forward ? 1 : -1;
    passSkipped(forward, skipErased);
}

// Called after each change of position, so that the walk rests on an entry it may show or lies
// outside the list. Null ids are passed over even when erased entities are wanted.
void WzDbSortedEntitiesIterator::passSkipped(bool forward, bool skipErased)
{
    const std::vector<WzDbSortentsTableImpl::DrawOrderEntry>& order = table()->m_drawOrder;
    while (m_position >= 0 && m_position < std::int64_t(order.size()))
    {
        const WzDbObjectId& id = order[std::size_t(m_position)].m_entity;
        if (!id.isNull() && !(skipErased && id.isErased())) return;
        m_position += forward ? 1 : -1;
    }
}

bool WzDbSortedEntitiesIterator::seekObject(const WzDbObject* pObject)
{
    return seekId(pObject ? pObject->objectId() : WzDbObjectId());
}

// Answers true in every case, even when the walk is out of date and does not move, so callers
// learn from done whether there is an entry. A null id goes to the start of the list.
bool WzDbSortedEntitiesIterator::seekId(const WzDbObjectId& id)
{
    WzDbSortentsTableImpl* pImpl = table();
    if (!isCurrent()) return true;
    if (id.isNull())
        m_position = 0;
    else
    {
        pImpl->captureExplicitEntries();
        // The key names no entity, so the search lands on the first entry under the id's sort
        // handle. If no entry has that handle, it lands on the next higher one or at the end.
        const WzDbSortentsTableImpl::DrawOrderEntry key{pImpl->sortKey(id), WzDbObjectId()};
        const auto it = std::lower_bound(pImpl->m_drawOrder.begin(), pImpl->m_drawOrder.end(), key,
                                         WzDbSortentsTableImpl::drawOrderLess);
        m_position = it - pImpl->m_drawOrder.begin();
    }
    passSkipped(m_bForward, m_bSkipErased);
    return true;
}
