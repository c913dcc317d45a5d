/*
 * Keeps an owner's ordered sub-entities in a paged list whose slots hold either database ids or,
 * while the owner has no id itself, counted object pointers; one flag, m_bHoldsIds, says which for
 * the whole list. Insertions pass through prepareSubentity, which settles ownership and yields the
 * slot value, and attachToDatabase later turns held pointers into ids. Drawings before R2004 name
 * just the first and last entity, so these wait as pending links until resolveLinks walks the
 * previous/next chain and fills the slots. Methods that change the order or walk it therefore
 * resolve pending links first, and changes to the slots drop the cached iterator that
 * nextSubentityId steps along.
 */
#include "database/curves/WzEntityContainer.h"

#include <vector>

#include "database/audit/WzAuditInfo.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/entities/WzDbEntity.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
#include "database/layouts/WzDbViewport.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzDbObjectIteratorImpl.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/objects/WzRxOverrule.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

namespace
{
// The scratch mark of a stub while a walk or an audit visits it.
constexpr std::uint32_t kContainerVisitMark = 0x4;

// Clears the marks a walk set, whatever way the walk ends.
class ContainerVisitMarks
{
public:
    ContainerVisitMarks() = default;
    // A copy would clear the shared marks when it died, while the first walk still relied on them.
    ContainerVisitMarks(const ContainerVisitMarks&) = delete;
    ContainerVisitMarks& operator=(const ContainerVisitMarks&) = delete;
    // The marks sit on the stubs themselves, which outlive the walk; one left behind would make
    // the next walk take that stub for a repeat.
    ~ContainerVisitMarks()
    {
        for (WzDbStub* pStub : m_marked) pStub->clearFlags(kContainerVisitMark);
    }
    // False when the stub carries the mark already.
    bool visit(WzDbStub* pStub)
    {
        // A null stub has nothing to mark, so it counts as new however often it turns up.
        if (!pStub) return true;
        if (pStub->isSet(kContainerVisitMark)) return false;
        // Recorded before the flag is set, so that a failing push_back can't leave a mark nobody
        // will clear.
        m_marked.push_back(pStub);
        pStub->setFlags(kContainerVisitMark);
        return true;
    }

private:
    std::vector<WzDbStub*> m_marked;
};

// The cast is unchecked: callers have to know that the object is an entity, which the walks
// establish with hasProtocol first.
WzDbEntityImpl* containerEntityImpl(const WzDbObject* pEntity)
{
    return static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pEntity));
}

// Moves the previous/next pair out of the entity; false when it has none.
bool takeEntityLinks(const WzDbObject* pEntity, WzDbObjectId& previous, WzDbObjectId& next)
{
    WzDbEntityImpl* pImpl = containerEntityImpl(pEntity);
    const auto* pLinks = pImpl->entityLinks();
    if (!pLinks) return false;
    // Both ids are copied out before the pair is dropped, since pLinks points at it. Once taken,
    // the links are gone from the entity and the order lives in the list alone.
    previous = pLinks->first;
    next = pLinks->second;
    pImpl->shareEntityLinks(nullptr);
    return true;
}

// Gives back the reference a pointer slot stands for. It must not be given an id slot, whose value
// is no object address; zero is ignored.
void releaseHeld(std::uintptr_t slot) noexcept
{
    if (WzDbObject* pObject = reinterpret_cast<WzDbObject*>(slot)) pObject->releaseReference();
}
} // namespace

WzEntityContainer::WzEntityContainer(std::uint32_t pageSize) : WzLinkedArray(pageSize) {}

WzEntityContainer::~WzEntityContainer()
{
    // Held references have to go back while the slots still exist; for a list of ids this call
    // does nothing.
    releasePointers();
    m_pCachedIterator.release();
}

// A null result is how the rest of the class recognises an owner outside a database, and so a list
// that holds pointers.
WzDbObjectId WzEntityContainer::containerOwnerId() const
{
    const WzDbObjectImpl* pOwner = ownerImpl();
    return pOwner ? pOwner->m_id : WzDbObjectId();
}

WzDbDatabase* WzEntityContainer::containerDatabase() const
{
    const WzDbObjectImpl* pOwner = ownerImpl();
    return pOwner ? pOwner->m_pDatabase : nullptr;
}

// False without a database or host services, in which case undo records made by writeDwgIds carry
// no list.
bool WzEntityContainer::persistentUndo() const
{
    const WzDbDatabase* pDb = containerDatabase();
    const WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr;
    return pServices && pServices->getPersistentUndoMode();
}

void WzEntityContainer::setPendingLinks(const WzDbObjectId& first, const WzDbObjectId& last)
{
    m_pendingFirstId = first;
    // Without a first entity there is no chain to walk, so a last id on its own is not kept.
    m_pendingLastId = first.isNull() ? WzDbObjectId() : last;
}

bool WzEntityContainer::isValidSubentityClass(const WzRxClass* pClass) const
{
    return pClass && pClass->isDerivedFrom(WzDbEntity::desc());
}

// Passing the filer on lets the walk find the audit info of its controller, which decides between
// repair and a mere warning.
void WzEntityContainer::onPendingLinksRead(WzDbDwgFiler* pFiler) { resolvePendingLinks(pFiler); }

// --- inserting ---------------------------------------------------------------------------

std::uintptr_t WzEntityContainer::prepareSubentity(WzDbEntity* pEntity)
{
    // Both checks come before anything is changed, so a refused entity keeps its owner and gains
    // no reference.
    if (!pEntity) throw WzError(eNullObjectPointer);
    if (!isValidSubentityClass(pEntity->dynamicClass())) throw WzError(eIllegalEntityType);
    const WzDbObjectId owner = containerOwnerId();
    if (!owner.isNull())
    {
        WzDbObjectId id = pEntity->objectId();
        if (id.isNull())
        {
            WzDbDatabase* pDb = containerDatabase();
            if (!pDb) throw WzError(eNoDatabase);
            // An entity without an id joins the owner's database here and becomes its property in
            // the same call.
            id = pDb->addObject(pEntity, owner);
            return slotOf(id);
        }
        const WzDbObjectId currentOwner = pEntity->ownerId();
        // An unowned entity or a clone in progress may change hands; setOwnerId is called with the
        // entity open for write, hence the upgrade.
        if (currentOwner.isNull() || WzDbObjectImpl::getImpl(pEntity)->isSet(WzDbObjectImpl::kCloneInProgress))
        {
            if (!pEntity->isWriteEnabled()) pEntity->upgradeOpen();
            pEntity->setOwnerId(owner);
        }
        else if (currentOwner != owner)
        {
            // Taking an entity from another owner is refused except while its database is being
            // read, when the owner is set raw. One that already belongs to this owner passes both
            // branches unchanged.
            const WzDbDatabase* pDb = id.database();
            if (!pDb || !pDb->isReadingFile()) throw WzError(eAlreadyInDatabase);
            WzDbObjectImpl::getImpl(pEntity)->setOwnerIdRaw(owner);
        }
        return slotOf(id);
    }
    // The reverse mix is refused too: an owner without an id can't list an entity that has one.
    if (!pEntity->objectId().isNull()) throw WzError(eOwnerNotInDatabase);
    // This reference belongs to the slot and keeps the object alive until releaseHeld or
    // attachToDatabase gives it back.
    pEntity->addReference();
    m_bHoldsIds = false;
    // Cast to WzDbObject before becoming a number, because the slot is turned back into a
    // WzDbObject pointer; going through another base could give a different address.
    return reinterpret_cast<std::uintptr_t>(static_cast<WzDbObject*>(pEntity));
}

std::uintptr_t WzEntityContainer::insertPrepared(Page* pPage, std::uint32_t index, WzDbEntity* pEntity)
{
    const bool resident = !containerOwnerId().isNull();
    // One flag describes all slots, so pointers can't join ids. An empty list may still switch
    // over.
    if (!resident && m_bHoldsIds && length() > 0) throw WzError(eObjectNotInDatabase);
    const std::uintptr_t value = prepareSubentity(pEntity);
    try
    {
        if (pPage)
            insertAt(pPage, index, value);
        else
            append(value);
    }
    catch (...)
    {
        // The slot that would own the new reference never came to be, so it is returned here. An
        // id slot carries no reference.
        if (!resident) releaseHeld(value);
        throw;
    }
    // The cached iterator was started on the list as it was before this insertion; nextSubentityId
    // makes a new one when needed.
    m_pCachedIterator.release();
    return value;
}

WzDbObjectId WzEntityContainer::appendSubentity(WzDbEntity* pEntity)
{
    // Resolving appends the chain, so it has to come first: done later, the old entities would
    // land behind the new one.
    resolvePendingLinks(nullptr);
    const std::uintptr_t value = insertPrepared(nullptr, 0, pEntity);
    // A held object has no id yet, so the caller gets a null id although the insertion succeeded.
    return m_bHoldsIds ? idOfSlot(value) : WzDbObjectId();
}

// Compares raw slot values from the front, so it serves ids and pointers alike and finds the first
// match. The outputs are left untouched when nothing matches.
bool WzEntityContainer::findSlot(std::uintptr_t value, Page** ppPage, std::uint32_t* pIndex) const
{
    for (Page* pPage = firstPage(); pPage; pPage = pPage->m_pNext)
    {
        for (std::uint32_t i = 0; i < pPage->m_nCount; ++i)
        {
            if (pPage->m_slots[i] != value) continue;
            *ppPage = pPage;
            *pIndex = i;
            return true;
        }
    }
    return false;
}

void WzEntityContainer::locateAfter(std::uintptr_t after, Page** ppPage, std::uint32_t* pIndex)
{
    // 0 is the front; a value not in the list is the end (null page).
    *ppPage = nullptr;
    *pIndex = 0;
    if (!after)
    {
        *ppPage = firstPage();
        // In an empty list the first page is null, which insertPrepared takes as a request to
        // append.
        return;
    }
    Page* pPage = nullptr;
    std::uint32_t index = 0;
    // The index may equal the page's count: after slot 4, the last of five, the result is index 5
    // on the same page, not slot 0 of the next.
    if (!findSlot(after, &pPage, &index)) return;
    *ppPage = pPage;
    *pIndex = index + 1;
}

WzDbObjectId WzEntityContainer::insertSubentityAfter(const WzDbEntity* pAfter, WzDbEntity* pEntity)
{
    WzArray<WzDbEntity*> one;
    one.append(pEntity);
    return insertSubentitiesAfter(pAfter, one);
}

WzDbObjectId WzEntityContainer::insertSubentitiesAfter(const WzDbEntity* pAfter, const WzArray<WzDbEntity*>& entities)
{
    resolvePendingLinks(nullptr);
    const bool resident = !containerOwnerId().isNull();
    if (!resident && m_bHoldsIds && length() > 0) throw WzError(eObjectNotInDatabase);
    // Residents are found by id, held objects by the object itself.
    std::uintptr_t previous = 0;
    if (pAfter)
    {
        const WzDbObjectId afterId = pAfter->objectId();
        // The neighbour must be of the same residence as the owner, or its slot value could not be
        // compared with those in the list.
        if (resident && afterId.isNull()) throw WzError(eObjectNotInDatabase);
        if (!resident && !afterId.isNull()) throw WzError(eOwnerNotInDatabase);
        previous = resident ? slotOf(afterId) : reinterpret_cast<std::uintptr_t>(static_cast<const WzDbObject*>(pAfter));
    }
    // Each entity goes behind the one before it, so inserting B and C after A gives A, B, C. The
    // place is searched anew each time because an insertion can shift slots. When a later entity
    // is refused, the earlier ones stay in the list.
    for (std::uint32_t i = 0; i < entities.length(); ++i)
    {
        Page* pPage = nullptr;
        std::uint32_t index = 0;
        locateAfter(previous, &pPage, &index);
        previous = insertPrepared(pPage, index, entities[i]);
    }
    // The id of the last entity inserted; with an empty array it is that of pAfter, or null
    // without one.
    return resident && previous ? idOfSlot(previous) : WzDbObjectId();
}

// Takes the first matching slot out of the list and leaves the entity itself alone. A list of
// pointers, or an id not in the list, throws.
void WzEntityContainer::removeId(const WzDbObjectId& id)
{
    resolvePendingLinks(nullptr);
    m_pCachedIterator.release();
    Page* pPage = nullptr;
    std::uint32_t index = 0;
    if (!m_bHoldsIds || !findSlot(slotOf(id), &pPage, &index)) throw WzError(eInvalidIndex);
    removeAt(pPage, index);
}

void WzEntityContainer::insertAtIndex(std::int32_t n, const WzDbObjectId& id)
{
    resolvePendingLinks(nullptr);
    if (!m_bHoldsIds) throw WzError(eObjectNotInDatabase);
    // The position counts live entities only. With A, an erased X, and B, n = 1 passes A, ignores
    // X and inserts before B. A negative n acts like 0, and one past the live count appends. Only
    // the list changes: the entity's owner is not set here.
    std::int32_t live = 0;
    for (Page* pPage = firstPage(); pPage; pPage = pPage->m_pNext)
    {
        for (std::uint32_t i = 0; i < pPage->m_nCount; ++i)
        {
            const WzDbObjectId slotId = idOfSlot(pPage->m_slots[i]);
            if (slotId.isErased()) continue;
            if (live++ < n) continue;
            // The id already stands at this position, so a second entry is avoided.
            if (slotId == id) return;
            m_pCachedIterator.release();
            insertAt(pPage, i, slotOf(id));
            return;
        }
    }
    m_pCachedIterator.release();
    append(slotOf(id));
}

std::int32_t WzEntityContainer::indexOf(const WzDbObjectId& id)
{
    resolvePendingLinks(nullptr);
    if (!m_bHoldsIds) return -1;
    // Counts as insertAtIndex does. The match is tested before the erased state, so an erased
    // entity is found too and shares its index with the next live one: in A, erased X, B, both X
    // and B give 1.
    std::int32_t live = 0;
    for (Page* pPage = firstPage(); pPage; pPage = pPage->m_pNext)
    {
        for (std::uint32_t i = 0; i < pPage->m_nCount; ++i)
        {
            const WzDbObjectId slotId = idOfSlot(pPage->m_slots[i]);
            if (slotId == id) return live;
            if (!slotId.isErased()) ++live;
        }
    }
    return -1;
}

WzDbObjectId WzEntityContainer::firstSubentityId()
{
    // Answered from the pending link itself, without walking the chain or checking whether that
    // entity is erased.
    if (hasPendingLinks()) return m_pendingFirstId;
    if (!m_bHoldsIds || containerOwnerId().isNull()) return WzDbObjectId();
    for (Page* pPage = firstPage(); pPage; pPage = pPage->m_pNext)
        for (std::uint32_t i = 0; i < pPage->m_nCount; ++i)
            if (!idOfSlot(pPage->m_slots[i]).isErased()) return idOfSlot(pPage->m_slots[i]);
    return WzDbObjectId();
}

// Erased entities are included, in list order; an owner holding pointers gives an empty array.
WzDbObjectIdArray WzEntityContainer::ids()
{
    resolvePendingLinks(nullptr);
    WzDbObjectIdArray result;
    if (!m_bHoldsIds) return result;
    for (Page* pPage = firstPage(); pPage; pPage = pPage->m_pNext)
        for (std::uint32_t i = 0; i < pPage->m_nCount; ++i) result.append(idOfSlot(pPage->m_slots[i]));
    return result;
}

// --- walking -----------------------------------------------------------------------------

WzDbObjectIteratorPtr WzEntityContainer::newIterator(bool atBeginning, bool skipErased)
{
    // Pending links are walked (with their guards) rather than followed by
    // an iterator that would have none.
    resolvePendingLinks(nullptr);
    WzDbObjectIteratorPtr pIterator = m_bHoldsIds ? WzDbObjectIteratorImpl::createObject(this)
                                                  : WzDbNonDBROObjectIteratorImpl::createObject(this);
    pIterator->start(atBeginning, skipErased);
    return pIterator;
}

WzDbObjectId WzEntityContainer::nextSubentityId(const WzDbObjectId& id)
{
    if (id.isNull())
    {
        // Erased entries are not skipped at the start, so the loop below has to move past one in
        // front.
        m_pCachedIterator = newIterator(true, false);
    }
    else
    {
        if (!m_pCachedIterator) m_pCachedIterator = newIterator(true, false);
        // A caller that passes back the id it just received finds the iterator already there, and
        // each call costs one step. Another id makes it search first.
        if (m_pCachedIterator->done() || m_pCachedIterator->objectId() != id) m_pCachedIterator->seekId(id);
        if (!m_pCachedIterator->done()) m_pCachedIterator->step(true, true);
    }
    while (!m_pCachedIterator->done() && m_pCachedIterator->objectId().isErased()) m_pCachedIterator->step(true, false);
    return m_pCachedIterator->done() ? WzDbObjectId() : m_pCachedIterator->objectId();
}

void WzEntityContainer::resolvePendingLinks(WzDbDwgFiler* pFiler)
{
    if (!hasPendingLinks()) return;
    // Without a filer, or a controller with audit info, the walk reports through the host's
    // warning and throws on an object of the wrong class.
    WzDbFilerController* pController = pFiler ? pFiler->controller() : nullptr;
    resolveLinks(pController ? pController->auditInfo() : nullptr);
}

void WzEntityContainer::resolveLinks(WzAuditInfo* pAuditInfo)
{
    // The links are copied and cleared before any entity is opened, so that a call back into this
    // list during the walk doesn't start it again.
    const WzDbObjectId first = m_pendingFirstId;
    const WzDbObjectId last = m_pendingLastId;
    m_pendingFirstId = WzDbObjectId();
    m_pendingLastId = WzDbObjectId();
    m_pCachedIterator.release();
    WzDbDatabase* pDb = containerDatabase();
    // A chain longer than the database has ids must loop somewhere.
    const std::uint64_t budget = std::uint64_t(pDb ? pDb->objectIdCount() : 0) + 1;
    ContainerVisitMarks marks;
    // Entities already listed are marked as well, which keeps the chain from adding them a second
    // time.
    for (Page* pPage = firstPage(); pPage; pPage = pPage->m_pNext)
        for (std::uint32_t i = 0; i < pPage->m_nCount; ++i) marks.visit(idOfSlot(pPage->m_slots[i]).stub());

    WzDbObjectId id = first;
    WzDbObjectId reached;
    bool cut = false;
    // The budget backs up the marks: with 5 ids in the database it is 6, so steps 0 to 5 may
    // append and step 6 ends the walk as cut.
    for (std::uint64_t steps = 0; !id.isNull(); ++steps)
    {
        if (steps >= budget || !marks.visit(id.stub()))
        {
            cut = true;
            break;
        }
        // Listed before it is opened, so an entity that can't be opened still keeps its place; the
        // chain ends there because its next link can't be read.
        append(slotOf(id));
        reached = id;
        const WzDbObjectPtr pObject = id.open(WzDb::kForRead, true);
        if (!pObject) break;
        if (!hasProtocol<WzDbEntity>(pObject.get()))
        {
            // Under an audit the walk merely stops at the wrong class, leaving the entry in the
            // list, where auditIds checks classes slot by slot.
            if (pAuditInfo) break;
            throw WzError_NotThatKindOfClass(pObject->dynamicClass(), WzDbEntity::desc());
        }
        WzDbObjectId previous, next;
        if (!takeEntityLinks(pObject.get(), previous, next)) break;
        id = next;
    }
    // The chain is sound when it ended by itself on the declared last entity. With first A, last C
    // and links that end at B, the walk reached B and goes on to the report.
    if (length() == 0 || (!cut && reached == last)) return;

    const WzDbObjectImpl* pOwner = ownerImpl();
    // Without an audit the host is warned and the list keeps just the part the forward walk found.
    if (!pAuditInfo)
    {
        if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr)
            pServices->warning(eInvalidInput, pOwner ? pOwner->m_id.stub() : nullptr);
        return;
    }
    // Counted as found and fixed together, since the backward walk below runs whatever fixErrors
    // says.
    pAuditInfo->errorsFound(1);
    pAuditInfo->errorsFixed(1);
    const WzDbObjectPtr pOwnerObject = pOwner ? pOwner->m_id.open(WzDb::kForRead, true) : WzDbObjectPtr();
    pAuditInfo->reportError(pOwnerObject.get(),
                            formatMessageArgs(eLastEntityDoesNotMatchLastReference,
                                              WzDbObjectId::handleText(last).chars(),
                                              WzDbObjectId::handleText(reached).chars()),
                            WzString(messageText(eInvalid)), WzString(messageText(eRepaired)));
    // The backward walk from the declared last entity fills in the rest:
    // each id goes before those it found so far, after the forward part.
    Page* pInsertPage = nullptr;
    std::uint32_t insertIndex = 0;
    // Suppose the forward walk gave A, B and the last entity is E. E is appended, D goes before E
    // and C before D; the previous link of C is B, which was reached, so the list ends as A, B, C,
    // D, E.
    id = last;
    for (std::uint64_t steps = 0; !id.isNull() && id != reached; ++steps)
    {
        // Also stops at an entity the forward walk has listed, since the marks of both walks are
        // shared.
        if (steps >= budget || !marks.visit(id.stub())) break;
        if (pInsertPage)
            insertAt(pInsertPage, insertIndex, slotOf(id));
        else
            append(slotOf(id));
        // The id just placed is where the next one goes before.
        findSlot(slotOf(id), &pInsertPage, &insertIndex);
        const WzDbObjectPtr pObject = id.open(WzDb::kForRead, true);
        if (!pObject || !hasProtocol<WzDbEntity>(pObject.get())) break;
        WzDbObjectId previous, next;
        if (!takeEntityLinks(pObject.get(), previous, next)) break;
        id = previous;
    }
}

// --- residence ---------------------------------------------------------------------------

void WzEntityContainer::attachToDatabase()
{
    const WzDbObjectId owner = containerOwnerId();
    WzDbDatabase* pDb = containerDatabase();
    if (m_bHoldsIds)
    {
        // For a list that holds ids already, the database of the first slot stands for all of
        // them: the same database means nothing to do, another is refused.
        if (length() == 0) return;
        const WzDbObjectId first = idOfSlot(firstPage()->m_slots[0]);
        if (first.database() == pDb) return;
        throw WzError(eIllegalReplacement);
    }
    if (!pDb || owner.isNull()) throw WzError(eOwnerNotInDatabase);
    for (Page* pPage = firstPage(); pPage; pPage = pPage->m_pNext)
    {
        for (std::uint32_t i = 0; i < pPage->m_nCount; ++i)
        {
            WzDbObject* pObject = reinterpret_cast<WzDbObject*>(pPage->m_slots[i]);
            WzDbObjectId id = pObject->objectId();
            // A held object may have received an id since it was added; it then needs only the
            // owner, not a second addObject.
            if (!id.isNull())
                pObject->setOwnerId(owner);
            else
            {
                id = pDb->addObject(pObject, owner);
                WzDbObjectImpl::getImpl(pObject)->clearFlags(WzDbObjectImpl::kNewlyCreated);
            }
            if (pObject->isWriteEnabled()) pObject->downgradeOpen();
            // The slot takes the id first and the reference goes last, because pObject is used up
            // to that point and the slot's reference may be the last one.
            pPage->m_slots[i] = slotOf(id);
            pObject->releaseReference();
        }
    }
    m_bHoldsIds = true;
}

void WzEntityContainer::releasePointers() noexcept
{
    if (m_bHoldsIds) return;
    for (Page* pPage = firstPage(); pPage; pPage = pPage->m_pNext)
        for (std::uint32_t i = 0; i < pPage->m_nCount; ++i) releaseHeld(pPage->m_slots[i]);
    // Cleared right after the releases so that no slot can be released twice. The empty list then
    // returns to holding ids, its state until a pointer is added.
    clear();
    m_bHoldsIds = true;
}

void WzEntityContainer::clearList() noexcept
{
    m_pCachedIterator.release();
    // Pending links go too, or the next use would bring the old chain back into the emptied list.
    m_pendingFirstId = WzDbObjectId();
    m_pendingLastId = WzDbObjectId();
    releasePointers();
    // Needed for a list of ids, which releasePointers leaves as it is.
    clear();
}

void WzEntityContainer::copyFrom(WzEntityContainer& source)
{
    // The source must be a different container, because this one is emptied before the source is
    // read.
    clearList();
    source.resolvePendingLinks(nullptr);
    const WzDbObjectIteratorPtr pIterator = source.newIterator(true, true);
    for (; !pIterator->done(); pIterator->step(true, true))
    {
        const WzDbObjectPtr pObject = pIterator->entity(WzDb::kForRead, false);
        // What this owner does not take (a damaged list may name owners that
        // list each other, whose copies would copy each other without end).
        if (!pObject || !isValidSubentityClass(pObject->dynamicClass())) continue;
        const WzRxObjectPtr pClone = pObject->cloneObject();
        WzSmartPtr<WzDbEntity> pEntity = checkedCast<WzDbEntity>(pClone.get());
        // Appending settles where the clone lives: an owner with an id adds it to its database,
        // one without holds it by reference after the local pointers let go.
        appendSubentity(pEntity.get());
    }
}

// --- filing ------------------------------------------------------------------------------

void WzEntityContainer::readDwgIds(WzDbDwgFiler* pFiler)
{
    const WzDbFiler::Kind kind = pFiler->kind();
    // These files name only the two ends of the list; the order between them comes from the links
    // stored with the entities.
    if (kind == WzDbFiler::FileFiler && before(pFiler->fileVersion(), WzDwgVersion::R2004))
    {
        clearList();
        const WzDbObjectId first = pFiler->readSoftPointerId();
        const WzDbObjectId last = pFiler->readSoftPointerId();
        setPendingLinks(first, last);
        onPendingLinksRead(pFiler);
        return;
    }
    if (kind == WzDbFiler::CopyFiler)
    {
        const std::int32_t count = pFiler->readInt32();
        // The ids are read only to move the filer past them; the list keeps what it had.
        for (std::int32_t i = 0; i < count; ++i) pFiler->readHardOwnershipId();
        return;
    }
    // The order of the tests matters: writeDwgIds writes neither flag nor list when persistent
    // undo is off, so the flag may be read only when it is on. The mode has to be the same at
    // writing and reading.
    if (kind == WzDbFiler::UndoFiler && !(persistentUndo() && pFiler->readBool())) return;
    const std::int32_t count = pFiler->readInt32();
    // Tested before the list is cleared, so a bad count leaves the present entries in place.
    if (count < 0) throw WzError(eObjectImproperlyRead);
    clearList();
    // The list grows as ids are read: a count the data cannot hold ends in a
    // read past the record, never in a reservation.
    for (std::int32_t i = 0; i < count; ++i) append(slotOf(pFiler->readHardOwnershipId()));
}

// Writes the list whatever the persistent undo mode and without the leading flag, so only
// readUndoList can read it back, not readDwgIds.
void WzEntityContainer::writeUndoList(WzDbDwgFiler* pFiler)
{
    const WzDbObjectIdArray all = ids();
    pFiler->writeInt32(std::int32_t(all.length()));
    for (std::uint32_t i = 0; i < all.length(); ++i) pFiler->writeHardOwnershipId(all[i]);
}

void WzEntityContainer::readUndoList(WzDbDwgFiler* pFiler)
{
    const std::int32_t count = pFiler->readInt32();
    if (count < 0) throw WzError(eObjectImproperlyRead);
    clearList();
    for (std::int32_t i = 0; i < count; ++i) append(slotOf(pFiler->readHardOwnershipId()));
}

void WzEntityContainer::writeDwgIds(WzDbDwgFiler* pFiler)
{
    resolvePendingLinks(pFiler);
    const WzDbFiler::Kind kind = pFiler->kind();
    if (kind == WzDbFiler::UndoFiler)
    {
        if (!persistentUndo()) return;
        pFiler->writeBool(true);
        // Undo keeps erased entities as well, so that the list comes back with the same slots in
        // the same order.
        const WzDbObjectIdArray all = ids();
        pFiler->writeInt32(std::int32_t(all.length()));
        for (std::uint32_t i = 0; i < all.length(); ++i) pFiler->writeHardOwnershipId(all[i]);
        return;
    }
    if (!m_bHoldsIds)
    {
        pFiler->writeInt32(0);
        return;
    }
    WzDbObjectIdArray written;
    // Of the filers that get this far, only id translation receives erased entities; the others
    // get the live ones.
    const bool keepErased = kind == WzDbFiler::IdTranslationFiler;
    for (Page* pPage = firstPage(); pPage; pPage = pPage->m_pNext)
    {
        for (std::uint32_t i = 0; i < pPage->m_nCount; ++i)
        {
            const WzDbObjectId id = idOfSlot(pPage->m_slots[i]);
            if (keepErased || !id.isErased()) written.append(id);
        }
    }
    if (kind == WzDbFiler::FileFiler && before(pFiler->fileVersion(), WzDwgVersion::R2004))
    {
        const WzDbObjectId none;
        pFiler->writeSoftPointerId(written.isEmpty() ? none : written[0]);
        pFiler->writeSoftPointerId(written.isEmpty() ? none : written[written.length() - 1]);
        WzDbDatabase* pDb = containerDatabase();
        WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr;
        for (std::uint32_t i = 0; i < written.length(); ++i)
        {
            const WzDbObjectPtr pObject = written[i].open(WzDb::kForRead, false);
            if (pObject && hasProtocol<WzDbEntity>(pObject.get()))
            {
                WzDbEntityImpl* pImpl = containerEntityImpl(pObject.get());
                if (pImpl->entityLinks() && pServices) pServices->warning(eEntityReferencesItself, written[i].stub());
                // For A, B, C the pairs become (null, B), (A, C) and (B, null), the chain
                // resolveLinks follows when reading. Links still present from before are warned
                // about and replaced; an id listed twice meets those of its own first turn.
                pImpl->setEntityLinks(i ? written[i - 1] : none, i + 1 < written.length() ? written[i + 1] : none);
            }
            // The record names only the two ends, so each entity is reported to the filer as owned
            // here.
            pFiler->addReference(written[i], WzDb::kHardOwnershipRef);
        }
        return;
    }
    // Files keep the count and the ids in separate streams; the count goes
    // first so that a single-stream filer reads them back in the same order.
    pFiler->writeInt32(std::int32_t(written.length()));
    for (std::uint32_t i = 0; i < written.length(); ++i) pFiler->writeHardOwnershipId(written[i]);
}

void WzEntityContainer::writeSubentitiesDxf(WzDbDxfFiler* pFiler)
{
    resolvePendingLinks(nullptr);
    // Entities are written out in full only to a file, and objects still held by pointer are left
    // out.
    if (pFiler->kind() != WzDbFiler::FileFiler || !m_bHoldsIds) return;
    for (Page* pPage = firstPage(); pPage; pPage = pPage->m_pNext)
    {
        for (std::uint32_t i = 0; i < pPage->m_nCount; ++i)
        {
            const WzDbObjectPtr pObject = idOfSlot(pPage->m_slots[i]).open(WzDb::kForRead, false);
            // Only what this owner takes: owners of a damaged file that list
            // each other would write each other without end.
            if (pObject && isValidSubentityClass(pObject->dynamicClass())) pObject->writeDxf(pFiler);
        }
    }
}

// --- audit -------------------------------------------------------------------------------

void WzEntityContainer::auditIds(WzAuditInfo* pAuditInfo, const WzDbObject* pOwner)
{
    // A pending chain is repaired and reported first, so that the checks below see the complete
    // list.
    if (hasPendingLinks()) resolveLinks(pAuditInfo);
    if (!pAuditInfo || !m_bHoldsIds) return;
    const bool fix = pAuditInfo->fixErrors();
    std::int32_t found = 0;
    ContainerVisitMarks marks;
    // Whether a class may be owned does not change during the walk: a block
    // of many entities of few classes asks once per class in a row.
    const WzRxClass* pLastValidClass = nullptr;
    // An entity in memory tells its class without an open and a close that
    // change nothing (all are opened while an overrule may watch opens).
    const bool mayAskInMemory = !WzRxOverrule::isOverruling();
    for (Page* pPage = firstPage(); pPage; pPage = pPage->m_pNext)
    {
        for (std::uint32_t i = 0; i < pPage->m_nCount; ++i)
        {
            const WzDbObjectId id = idOfSlot(pPage->m_slots[i]);
            // Skipped before marking, so an erased entity listed twice is not reported.
            if (id.isErased()) continue;
            WzString value;
            // The first entry of an entity stays and later ones are reported as repeats.
            if (!marks.visit(id.stub()))
                value = formatMessageArgs(eMultipleEntriesOfReference, WzDbObjectId::handleText(id).chars());
            else
            {
                const WzDbObject* pInMemory = mayAskInMemory && id.stub() ? id.stub()->ownObjectInMemory() : nullptr;
                // For such an entity the close has an effect of its own, so the shortcut is given
                // up and it is opened normally.
                if (pInMemory && closeJoinsLayoutLists(pInMemory)) pInMemory = nullptr;
                const WzDbObjectPtr pObject = pInMemory ? WzDbObjectPtr() : id.open(WzDb::kForRead, false);
                const WzDbObject* pEntity = pInMemory ? pInMemory : pObject.get();
                if (!pEntity) continue;
                const WzRxClass* pClass = pEntity->dynamicClass();
                // Only the last valid class is remembered: for valid classes in the order A, A, A,
                // B, A the question is asked three times.
                if (pClass && pClass == pLastValidClass) continue;
                if (isValidSubentityClass(pClass))
                    pLastValidClass = pClass;
                else
                {
                    WzString what;
                    what.format(u"%ls %ls", pClass->className().chars(), WzDbObjectId::handleText(id).chars());
                    value = formatMessageArgs(eInvalidSubentityType, what.chars());
                }
            }
            if (value.isEmpty()) continue;
            ++found;
            pAuditInfo->reportError(pOwner, value, WzString(messageText(eInvalid)), WzString(messageText(eRemoved)));
            if (fix)
            {
                // The slot is emptied rather than removed, so that the page counts and the index
                // of the running loop stay right.
                pPage->m_slots[i] = 0;
                m_pCachedIterator.release();
            }
        }
    }
    if (!found) return;
    pAuditInfo->errorsFound(found);
    if (fix) pAuditInfo->errorsFixed(found);
}
