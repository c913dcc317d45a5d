// The two viewport lists of a layout: refresh, rebuild from the block or
// from the viewport entity headers of older files, their iterator, and what
// viewports derive from their place in them.

#include <algorithm>
#include <vector>

#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbViewport.h"
#include "database/registry/WzDbClassTree.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbViewportTableRecord.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzCachedCast.h"

namespace
{
// The lists belong to the layout's implementation; readers refresh them on
// a layout open for read (the database is used from one thread).
WzDbLayoutImpl* layoutLists(const WzDbLayout* p)
{
    return static_cast<WzDbLayoutImpl*>(WzDbObject::requireReadOpen(p));
}

// False when the block id is null or belongs to no database, so such a layout is treated as a
// paper layout by the callers and their block lookup then decides the outcome.
bool layoutIsModel(const WzDbLayoutImpl* p)
{
    WzDbDatabase* pDb = p->m_blockRecordId.database();
    return pDb && !p->m_blockRecordId.isNull() && p->m_blockRecordId == pDb->modelSpaceBlockId();
}

// The viewport entities of the block in entity order.
bool blockViewports(const WzDbObjectId& blockId, bool skipErased, std::vector<WzDbViewportPtr>* pViewports,
                    WzDbObjectIdArray* pIds)
{
    // The result tells whether the block could be read, not whether it holds viewports: a block
    // with none gives true and leaves both outputs as they came in. Callers rely on this to keep
    // their old lists when the block is unavailable.
    const WzDbObjectPtr pObject = blockId.open(WzDb::kForRead);
    auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pObject.get());
    if (!pBlock) return false;
    for (WzDbObjectIteratorPtr it = pBlock->newIterator(true, skipErased); !it->done(); it->step(true, skipErased))
    {
        const WzDbObjectId id = it->objectId();
        WzDbObjectPtr pEntity;
        try
        {
            // Opened with the erased flag set, because with skipErased false the iterator also
            // yields erased entities and they must be inspected as well.
            pEntity = id.open(WzDb::kForRead, true);
        }
        catch (const WzError&)
        {
            // One entity that cannot be opened is passed over, so it costs its own place in the
            // result and not the whole list.
            continue;
        }
        auto* pViewport = wzCachedDynamicCast<WzDbViewport>(pEntity.get());
        if (!pViewport) continue;
        if (pIds) pIds->append(id);
        if (pViewports) pViewports->push_back(WzDbViewportPtr(pViewport));
    }
    return true;
}

// Also inserts an id the list does not hold yet, which is why refresh and rebuild test contains()
// first. The id comes by reference and is read again after the removal, so it must not refer to an
// element of the same list.
void moveToFront(WzDbObjectIdArray& list, const WzDbObjectId& id)
{
    const auto at = list.find(id);
    if (at != WzDbObjectIdArray::size_type(-1)) list.removeAt(at);
    list.insertAt(0, id);
}

const WzDbViewportImpl* viewportData(const WzDbViewport* p)
{
    return static_cast<const WzDbViewportImpl*>(WzDbObjectImpl::getImpl(p));
}
} // namespace

// Does nothing while the lists are in step; otherwise both lists are refilled from the block in
// entity order, and only the front place of list B survives. With block order a, b, c and former
// first c, list A becomes a, b, c and list B c, a, b. If the block cannot be opened, the lists
// stay as they were.
WzDbLayoutImpl* WzDbLayout::refreshViewportLists() const
{
    WzDbLayoutImpl* p = layoutLists(this);
    if (p->listsInStep()) return p;
    // A model layout keeps both lists empty; currentViewportId asks the viewport table for it
    // instead.
    if (layoutIsModel(p))
    {
        p->m_listA.setLogicalLength(0);
        p->m_listB.setLogicalLength(0);
        return p;
    }
    WzDbObjectIdArray ids;
    // Erased viewports are collected too, so the lists can hold erased ids and readers that want
    // live entries must skip them.
    if (!blockViewports(p->m_blockRecordId, false, nullptr, &ids)) return p;
    // Has to be taken before list B is overwritten below, since the block itself does not record
    // which viewport was current.
    const WzDbObjectId formerFirst = p->m_listB.isEmpty() ? WzDbObjectId() : p->m_listB[0];
    p->m_listA = ids;
    p->m_listB = ids;
    // A former current viewport no longer in the block stays out: putting it
    // in front would leave the lists out of step for good.
    if (!formerFirst.isNull() && !p->m_listA.isEmpty() && formerFirst != p->m_listB[0] &&
        p->m_listB.contains(formerFirst))
        moveToFront(p->m_listB, formerFirst);
    return p;
}

// Orders the viewports by the numbers and statuses that were read with them, unlike
// refreshViewportLists, which uses plain entity order. List A is sorted by number, list B by
// status. Erased viewports are left out here.
void WzDbLayout::rebuildViewportLists() const
{
    WzDbLayoutImpl* p = layoutLists(this);
    // Smart pointers are kept instead of ids, so that both sorts can read the numbers and statuses
    // without opening the entities again.
    std::vector<WzDbViewportPtr> viewports;
    viewports.reserve(100);
    if (!blockViewports(p->m_blockRecordId, true, &viewports, nullptr)) return;
    p->m_listA.setLogicalLength(0);
    if (viewports.empty()) return;
    // Numbers 1, 2, ... first, then -1, then 0: unsigned after subtracting 1.
    // Equal keys keep the block's order.
    std::stable_sort(viewports.begin(), viewports.end(), [](const WzDbViewportPtr& a, const WzDbViewportPtr& b) {
        // The cast wraps around: number 1 gives key 0, 2 gives 1, -1 gives 65534 and 0 gives
        // 65535. Viewports numbered 0, 2, -1, 1 therefore end up as 1, 2, -1, 0.
        return std::uint16_t(viewportData(a.get())->m_numberAsRead - 1) <
               std::uint16_t(viewportData(b.get())->m_numberAsRead - 1);
    });
    for (const WzDbViewportPtr& v : viewports) p->m_listA.append(v->objectId());
    // Only a list B of exactly one entry names a viewport to keep in front. It must be read before
    // the list is emptied below.
    const WzDbObjectId kept = p->m_listB.length() == 1 ? p->m_listB[0] : WzDbObjectId();
    std::stable_sort(viewports.begin(), viewports.end(), [](const WzDbViewportPtr& a, const WzDbViewportPtr& b) {
        // The vector is already in number order and the sort is stable, so viewports of equal
        // status stay in list A's order. Read as unsigned, a status of -1 becomes 65535 and goes
        // last.
        return std::uint16_t(viewportData(a.get())->m_statusAsRead) <
               std::uint16_t(viewportData(b.get())->m_statusAsRead);
    });
    p->m_listB.setLogicalLength(0);
    for (const WzDbViewportPtr& v : viewports) p->m_listB.append(v->objectId());
    if (!kept.isNull() && p->m_listB.contains(kept)) moveToFront(p->m_listB, kept);
}

// List A takes the viewports in the order of the header table; list B starts with the current
// header and follows its chain of next headers. With list A a, b, c, current b and a chain from b
// to a, list B starts as b, gains a, and then c, which the chain did not reach. A WzError on the
// way resets both lists and is not passed on.
void WzDbLayout::buildViewportListsFromHeaders() const
{
    WzDbLayoutImpl* p = layoutLists(this);
    WzDbDatabase* pDb = database();
    if (!pDb) return;
    try
    {
        p->m_listA.setLogicalLength(0);
        const WzDbObjectPtr pTableObject = pDb->impl()->m_vxTableId.open(WzDb::kForRead);
        auto* pTable = dynamic_cast<WzDbSymbolTable*>(pTableObject.get());
        if (!pTable) return;
        std::uint32_t count = 0;
        bool first = true;
        for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step())
        {
            // The table's first record is stepped over and never listed.
            if (first)
            {
                first = false;
                continue;
            }
            const WzDbObjectPtr pObject = it->getRecordId().open(WzDb::kForRead);
            auto* pVx = dynamic_cast<WzDbVXTableRecord*>(pObject.get());
            // A header without its viewport names nothing to list.
            if (!pVx || pVx->m_id338.isNull()) continue;
            // Two headers can name the same viewport. It is listed once, but both are counted,
            // because count limits the number of headers in the chain and not the number of
            // viewports.
            if (!p->m_listA.contains(pVx->m_id338)) p->m_listA.append(pVx->m_id338);
            ++count;
        }
        if (count == 0) return;
        const WzDbObjectPtr pCurrentObject = pDb->impl()->m_viewportEntityHeaderId.open(WzDb::kForRead);
        auto* pCurrent = dynamic_cast<WzDbVXTableRecord*>(pCurrentObject.get());
        // Without a usable current header there is no chain to follow, so list B simply repeats
        // list A.
        if (!pCurrent || !p->m_listA.contains(pCurrent->m_id338))
        {
            p->m_listB = p->m_listA;
            return;
        }
        // Holds the viewports not yet placed in list B; each one the chain reaches is removed, and
        // what remains is appended at the end so that no viewport is lost.
        WzDbObjectIdArray rest = p->m_listA;
        p->m_listB.setLogicalLength(0);
        p->m_listB.append(pCurrent->m_id338);
        rest.remove(pCurrent->m_id338);
        WzDbObjectId at = pCurrent->objectId();
        WzDbObjectId next = pCurrent->m_id348;
        std::uint32_t steps = 0;
        // The chain ends at a null link or at a header that links to itself. Longer loops are
        // caught by the step limit: with two headers pointing at each other and a count of 2, the
        // third step throws and the lists are reset.
        while (!next.isNull() && next != at)
        {
            const WzDbObjectPtr pNextObject = next.open(WzDb::kForRead);
            auto* pNext = dynamic_cast<WzDbVXTableRecord*>(pNextObject.get());
            if (!pNext) break;
            // The chain visits each header once at most.
            if (++steps > count) throw WzError(eDwgNeedsRecovery);
            p->m_listB.append(pNext->m_id338);
            rest.remove(pNext->m_id338);
            at = next;
            next = pNext->m_id348;
        }
        for (const WzDbObjectId& id : rest) p->m_listB.append(id);
    }
    catch (const WzError&)
    {
        p->resetLists();
    }
}

void WzDbLayout::resetViewportLists() const { layoutLists(this)->resetLists(); }

// The iterator reads the layout's list directly, so the lists are refreshed before it is made. It
// is started here past leading erased entries and is ready to use.
WzDbObjectIteratorPtr WzDbLayout::viewportsInOrder() const
{
    refreshViewportLists();
    WzDbObjectIteratorPtr it =
        WzRxObjectImpl<WzDbLayoutViewportIterator, WzDbObjectIterator>::createObject(this, false);
    it->start(true, true);
    return it;
}

WzDbObjectIteratorPtr WzDbLayout::viewportsByActivity() const
{
    refreshViewportLists();
    WzDbObjectIteratorPtr it =
        WzRxObjectImpl<WzDbLayoutViewportIterator, WzDbObjectIterator>::createObject(this, true);
    it->start(true, true);
    return it;
}

WzDbObjectIdArray WzDbLayout::viewportIds() const
{
    WzDbObjectIdArray ids;
    for (WzDbObjectIteratorPtr it = viewportsInOrder(); !it->done(); it->step()) ids.append(it->objectId());
    return ids;
}

// Takes the first entry of list A as it stands, without the erased check that the iterators make;
// null when the list is empty.
WzDbObjectId WzDbLayout::overallViewportId() const
{
    const WzDbLayoutImpl* p = refreshViewportLists();
    return p->m_listA.isEmpty() ? WzDbObjectId() : p->m_listA[0];
}

// For the model layout this is the id of the active record in the viewport table, not of a
// viewport entity. For a paper layout it is the first entry of list B that is not erased, or null
// if there is none.
WzDbObjectId WzDbLayout::currentViewportId() const
{
    const WzDbLayoutImpl* p = layoutLists(this);
    if (layoutIsModel(p))
    {
        WzDbDatabase* pDb = p->m_blockRecordId.database();
        const WzDbObjectPtr pTable = pDb->viewportTableId().open(WzDb::kForRead);
        if (auto* pViewports = dynamic_cast<WzDbViewportTable*>(pTable.get())) return pViewports->activeRecordId();
        return WzDbObjectId();
    }
    const WzDbObjectIteratorPtr it = viewportsByActivity();
    return it->done() ? WzDbObjectId() : it->objectId();
}

// Changes list B only; list A keeps its order. The viewport is opened and looked up in list A
// before anything is changed, so an id that is not in this layout throws eInvalidInput with the
// lists' order untouched.
void WzDbLayout::setCurrentViewport(const WzDbObjectId& viewportId)
{
    const WzDbObjectPtr pViewport = viewportId.openOrThrow(WzDb::kForWrite);
    WzDbLayoutImpl* p = refreshViewportLists();
    if (!p->m_listA.contains(viewportId)) throw WzError(eInvalidInput);
    requireWriteOpen();
    moveToFront(p->m_listB, viewportId);
    // The current layout's current viewport gives its space the UCS.
    WzDbDatabase* pDb = database();
    // For a layout that is not the current one the new order is all that is needed; its UCS is
    // left alone.
    if (!pDb || pDb->currentLayoutId() != objectId()) return;
    const WzDbLayoutImpl* q = refreshViewportLists();
    const WzDbViewportPtr pCurrent = checkedCast<WzDbViewport>(pViewport.get());
    // The first entry of list A is the one overallViewportId returns: it applies the paper space
    // UCS, and every other viewport the model space UCS.
    if (!q->m_listA.isEmpty() && q->m_listA[0] == viewportId)
        pCurrent->makePaperUcsCurrent(false);
    else
        pCurrent->makeModelUcsCurrent(false);
}

// --- iterator --------------------------------------------------------------------------

WzDbLayoutViewportIterator::WzDbLayoutViewportIterator(const WzDbLayout* pLayout, bool listB)
    : m_pLayout(const_cast<WzDbLayout*>(pLayout)), m_bListB(listB)
{
}

// Returns a reference to the layout's own list, not a copy, so changes to the list while the
// iterator is in use show up in its positions and length.
const WzDbObjectIdArray& WzDbLayoutViewportIterator::list() const
{
    const auto* p = static_cast<const WzDbLayoutImpl*>(WzDbObjectImpl::getImpl(m_pLayout.get()));
    return m_bListB ? p->m_listB : p->m_listA;
}

void WzDbLayoutViewportIterator::start(bool forward, bool skipErased)
{
    const std::int32_t n = std::int32_t(list().length());
    // A backward start on an empty list would give -1; the next line makes it 0, which equals the
    // length and so counts as done.
    m_position = forward ? 0 : n - 1;
    if (n == 0) m_position = 0;
    if (skipErased && !done() && list()[std::uint32_t(m_position)].isErased()) step(forward, true);
}

bool WzDbLayoutViewportIterator::done() const
{
    return m_position < 0 || m_position >= std::int32_t(list().length());
}

// Throws eInvalidIndex once the iterator is done, so callers test done() first.
WzDbObjectId WzDbLayoutViewportIterator::objectId() const
{
    if (done()) throw WzError(eInvalidIndex);
    return list()[std::uint32_t(m_position)];
}

WzDbObjectPtr WzDbLayoutViewportIterator::entity(int openMode, bool openErased)
{
    // Fetched outside the try block, so a finished iterator still throws, while an entry that
    // cannot be opened or is not an entity yields a null pointer.
    const WzDbObjectId id = objectId();
    try
    {
        WzDbObjectPtr pObject = id.open(openMode, openErased);
        if (dynamic_cast<WzDbEntity*>(pObject.get())) return pObject;
    }
    catch (const WzError&)
    {
    }
    return WzDbObjectPtr();
}

// Moves at least one place, then on over erased entries if asked.
void WzDbLayoutViewportIterator::step(bool forward, bool skipErased)
{
    const std::int32_t n = std::int32_t(list().length());
    do
        m_position += forward ? 1 : -1;
    while (skipErased && m_position >= 0 && m_position < n && list()[std::uint32_t(m_position)].isErased());
    // Running off the front is stored as the length. In a list of three, stepping back from 0
    // leaves 3, so a further forward step gives 4 and stays done instead of returning to the first
    // entry.
    if (m_position < 0) m_position = n;
}

bool WzDbLayoutViewportIterator::seekObject(const WzDbObject* pObject)
{
    return pObject && seekId(pObject->objectId());
}

bool WzDbLayoutViewportIterator::seekId(const WzDbObjectId& id)
{
    // An id that is not found leaves the position unchanged. An erased entry can be found as well,
    // since the list is searched as it is.
    const auto at = list().find(id);
    if (at == WzDbObjectIdArray::size_type(-1)) return false;
    m_position = std::int32_t(at);
    return true;
}

// --- viewport side ---------------------------------------------------------------------

int viewportPositionInLayout(const WzDbViewport* pViewport, bool skipErased)
{
    if (!pViewport) return -1;
    const WzDbObjectId id = pViewport->objectId();
    // An erased viewport has no position: this line handles the case where erased entries are
    // counted, and the loop below passes over its entry where they are skipped.
    if (!skipErased && pViewport->isErased()) return -1;
    const WzDbObjectPtr pObject = pViewport->layoutId().open(WzDb::kForRead);
    auto* pLayout = dynamic_cast<WzDbLayout*>(pObject.get());
    if (!pLayout) return -1;
    const WzDbLayoutImpl* p = pLayout->refreshViewportLists();
    int position = 0;
    for (const WzDbObjectId& entry : p->m_listA)
    {
        // Positions start at 1. For a list of an erased entry, a and b, the position of b is 2
        // with skipErased and 3 without.
        if (skipErased && entry.isErased()) continue;
        ++position;
        if (entry == id) return position;
    }
    return -1;
}

// Gives 0 for a viewport that is off or has no usable layout, otherwise its rank among the
// viewports of list B that are on, starting at 1, and -1 if it is not reached within the MAXACTVP
// limit. With a limit of 2 and a, b, c all on, a gives 1, b gives 2 and c gives -1.
int viewportStatusInLayout(const WzDbViewport* pViewport)
{
    if (!pViewport) return 0;
    const auto* pv = viewportData(pViewport);
    if (pv->hasStatus(WzDbViewportImpl::kOff)) return 0;
    const WzDbObjectPtr pObject = pViewport->layoutId().open(WzDb::kForRead);
    auto* pLayout = dynamic_cast<WzDbLayout*>(pObject.get());
    if (!pLayout) return 0;
    const WzDbLayoutImpl* p = pLayout->refreshViewportLists();
    if (std::none_of(p->m_listA.begin(), p->m_listA.end(), [](const WzDbObjectId& id) { return !id.isErased(); }))
        return 0;
    WzDbDatabase* pDb = pLayout->database();
    const int maxActive = pDb ? pDb->getMAXACTVP() : 64;
    const WzDbObjectId id = pViewport->objectId();
    int counter = 1;
    // The loop walks a copy, so it does not depend on the layout's array staying unchanged while
    // other entities are opened.
    const WzDbObjectIdArray listB = p->m_listB;
    for (const WzDbObjectId& entry : listB)
    {
        if (counter > maxActive) break;
        if (entry.isErased()) continue;
        // Tested before the entry is opened, so the viewport asked about is never opened a second
        // time. Entries that are erased, off or cannot be opened use up no number.
        if (entry == id) return counter;
        WzDbObjectPtr pOther;
        try
        {
            pOther = entry.open(WzDb::kForRead);
        }
        catch (const WzError&)
        {
            continue;
        }
        if (auto* pOtherViewport = dynamic_cast<WzDbViewport*>(pOther.get()))
            if (!viewportData(pOtherViewport)->hasStatus(WzDbViewportImpl::kOff)) ++counter;
    }
    return -1;
}

// First lets the new viewport take over the UCS-follow setting of an existing one, then enters it
// in both lists. The setting is looked up in the lists as they were before the viewport joined.
void addViewportToLayout(const WzDbViewport* pViewport)
{
    if (!pViewport) return;
    const WzDbObjectPtr pObject = pViewport->layoutId().open(WzDb::kForWrite);
    auto* pLayout = dynamic_cast<WzDbLayout*>(pObject.get());
    if (!pLayout) return;
    pLayout->requireWriteOpen();
    auto* p = static_cast<WzDbLayoutImpl*>(WzDbObjectImpl::getImpl(pLayout));
    const WzDbObjectId id = pViewport->objectId();
    if (!p->m_listA.isEmpty() && !p->m_listB.isEmpty())
    {
        // Starts behind the overall viewport when that one leads list B and others follow, so that
        // an ordinary viewport supplies the setting if possible.
        const std::uint32_t from = (p->m_listB[0] == p->m_listA[0] && p->m_listB.length() > 1) ? 1 : 0;
        for (std::uint32_t i = from; i < p->m_listB.length(); ++i)
        {
            if (p->m_listB[i] == id) continue;
            WzDbObjectPtr pOther;
            try
            {
                pOther = p->m_listB[i].open(WzDb::kForRead);
            }
            catch (const WzError&)
            {
                continue;
            }
            auto* pOtherViewport = dynamic_cast<WzDbViewport*>(pOther.get());
            if (!pOtherViewport) continue;
            // The first other viewport that opens decides and ends the search. The flag is only
            // ever switched on here; a viewport without it leaves the new one as it is.
            if (viewportData(pOtherViewport)->hasStatus(WzDbViewportImpl::kUcsFollow))
                const_cast<WzDbViewportImpl*>(viewportData(pViewport))->setStatus(WzDbViewportImpl::kUcsFollow, true);
            break;
        }
    }
    // Lists that are out of step are refilled from the block instead of being extended, so
    // appending to outdated contents is avoided.
    if (!p->listsInStep())
    {
        pLayout->refreshViewportLists();
        return;
    }
    if (p->m_listA.contains(id)) return;
    p->m_listA.append(id);
    if (p->m_listB.isEmpty())
    {
        p->m_listB.append(id);
        return;
    }
    // List B is rebuilt from list A and only its front entry is kept. With A a, b and B b, a,
    // adding c gives A a, b, c and B b, a, c.
    const WzDbObjectId formerFirst = p->m_listB[0];
    p->m_listB = p->m_listA;
    if (formerFirst != p->m_listB[0]) moveToFront(p->m_listB, formerFirst);
}
