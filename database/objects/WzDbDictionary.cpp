/*
 * Maps names to object ids, with a search that ignores case. Items lie in the order they were
 * added, and a second list of item indices gives the key order; a removal blanks the item but
 * keeps its place, so the other indices stay valid. Appending may leave the list unsorted until
 * the next search. Adding, replacing, removing and renaming entries write an undo record, or set a
 * flag when nothing records, and applyPartialUndo plays those records back. Erase notifications,
 * closing and audit keep the entries in step with their objects.
 */
#include "database/objects/WzDbDictionary.h"

#include <algorithm>
#include <cstdio>

#include "database/audit/WzAuditInfo.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/audit/WzDbDatabaseAudit.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/undo/WzDbUndoFiler.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbDictionary, WzDbObject, AcDbDictionary)
WZ_DB_DEFINE_CREATOR(AcDbDictionary, &WzDbDictionary::pseudoConstructor)
WZ_DB_DEFINE_MEMBERS(WzDbDictionaryIterator, WzRxIterator, WzDbDictionaryIterator)

namespace
{
bool keyLess(const WzString& a, const WzString& b)
{
    // "Abc" and "ABC" come out as neither less than the other, and that is how the callers
    // recognise equal keys.
    return a.compareNoCase(b) < 0;
}

WzDbDictionaryImpl* dictImpl(const WzDbDictionary* p)
{
    // Takes a const object but gives a changeable record, because a mere lookup may have to sort
    // the index list first.
    return static_cast<WzDbDictionaryImpl*>(WzDbObject::requireReadOpen(p));
}

} // namespace

// --- the container ---------------------------------------------------------------

WzDbDictionaryImpl::WzDbDictionaryImpl()
{
    clearFlags(kUndoBookkeeping1);
}

void WzDbDictionaryImpl::sortIfNeeded()
{
    if (m_bSorted) return;
    const WzDbDictItem* pItems = m_items.data();
    const std::size_t n = m_items.size();
    // Indices past the items would make the comparison read out of bounds.
    for (std::uint32_t index : m_sortedIndex)
        if (index >= n) throw WzError(eInvalidIndex);
    // Only the indices move, so the item pointer stays good throughout. The sort is stable: keys
    // that differ in case alone keep the order they had in the list, which after plain appends is
    // the order of reading.
    std::stable_sort(m_sortedIndex.begin(), m_sortedIndex.end(),
                     [pItems](std::uint32_t a, std::uint32_t b) { return keyLess(pItems[a].key, pItems[b].key); });
    m_bSorted = true;
}

// Binary search for the first position whose key is not less than key. When nothing matches, the
// answer is the place where the key has to be inserted. With A, C, E and a search for D, the
// middle C moves lo to 2, then E moves hi to 2, so the result is 2 with found false.
std::uint32_t WzDbDictionaryImpl::find(const WzString& key, bool& found)
{
    sortIfNeeded();
    std::uint32_t lo = 0, hi = static_cast<std::uint32_t>(m_sortedIndex.size());
    while (lo < hi)
    {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        if (keyLess(item(m_sortedIndex[mid]).key, key))
            lo = mid + 1;
        else
            hi = mid;
    }
    found = lo < m_sortedIndex.size() && !keyLess(key, item(m_sortedIndex[lo]).key);
    return lo;
}

WzDbDictItem& WzDbDictionaryImpl::item(std::uint32_t index)
{
    if (index >= m_items.size()) throw WzError(eInvalidIndex);
    return m_items[index];
}

const WzDbDictItem& WzDbDictionaryImpl::item(std::uint32_t index) const
{
    if (index >= m_items.size()) throw WzError(eInvalidIndex);
    return m_items[index];
}

std::uint32_t WzDbDictionaryImpl::indexAt(std::uint32_t position) const
{
    if (position >= m_sortedIndex.size()) throw WzError(eInvalidIndex);
    return m_sortedIndex[position];
}

// position has to come from a find for the same key with no change in between, since the list is
// still taken as sorted afterwards. A position equal to the list's size appends.
void WzDbDictionaryImpl::insertItem(const WzString& key, const WzDbObjectId& id, std::uint32_t position)
{
    if (position > m_sortedIndex.size()) throw WzError(eInvalidIndex);
    m_items.push_back({key, id});
    m_sortedIndex.insert(m_sortedIndex.begin() + position, static_cast<std::uint32_t>(m_items.size() - 1));
}

// Answers a position in the index list, not an item index, and holes are passed over because the
// list does not contain them. The position is good only until the list is next sorted or changed.
std::uint32_t WzDbDictionaryImpl::findById(const WzDbObjectId& id) const
{
    for (std::uint32_t pos = 0; pos < m_sortedIndex.size(); ++pos)
        if (item(m_sortedIndex[pos]).id == id) return pos;
    return kNoPosition;
}

bool WzDbDictionaryImpl::renameKey(const WzString& oldKey, const WzString& newKey)
{
    bool found = false;
    const std::uint32_t oldPos = find(oldKey, found);
    if (!found) return false;
    const std::uint32_t index = m_sortedIndex[oldPos];
    // The entry leaves the list before the new key is searched. Otherwise a change of case alone,
    // "abc" to "ABC", would find the entry itself and be refused as a clash.
    m_sortedIndex.erase(m_sortedIndex.begin() + oldPos);
    const std::uint32_t newPos = find(newKey, found);
    if (found)
    {
        // On a clash the index goes back to where it was, so a refused rename changes nothing.
        m_sortedIndex.insert(m_sortedIndex.begin() + oldPos, index);
        return false;
    }
    // newPos was found without the entry in the list, so it fits as it is: renaming A to D among
    // A, B, C searches B, C, gets 2 and leaves B, C, D. The item keeps its index, and with it its
    // place in the order of adding.
    m_sortedIndex.insert(m_sortedIndex.begin() + newPos, index);
    item(index).key = newKey;
    return true;
}

void WzDbDictionaryImpl::appendUnchecked(const WzString& key, const WzDbObjectId& id)
{
    m_items.push_back({key, id});
    m_sortedIndex.push_back(static_cast<std::uint32_t>(m_items.size() - 1));
    // A single entry cannot be out of order. From the second on, the next find has to sort, which
    // makes a long run of appends cost one sort instead of one search each.
    if (m_sortedIndex.size() > 1) m_bSorted = false;
}

void WzDbDictionaryImpl::appendHole(const WzString& key)
{
    // Takes up an item index without entering the index list, so the items that follow keep their
    // numbers while lookups pass this one by.
    m_items.push_back({key, WzDbObjectId()});
}

void WzDbDictionaryImpl::clearItems()
{
    m_items.clear();
    m_sortedIndex.clear();
    m_bSorted = true;
}

// --- the object --------------------------------------------------------------------

WzDbDictionary::WzDbDictionary(WzDbDictionaryImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbDictionary> WzDbDictionary::createObject()
{
    return wzCreateObjectWithImpl<WzDbDictionary, WzDbDictionaryImpl>();
}

WzRxObjectPtr WzDbDictionary::pseudoConstructor()
{
    return WzRxObjectPtr(createObject());
}

WzDbObjectId WzDbDictionary::getAt(const WzString& key, WzResult* pStatus) const
{
    WzDbDictionaryImpl* pImpl = dictImpl(this);
    bool found = false;
    const std::uint32_t pos = pImpl->find(key, found);
    // The status tells a missing key from an entry that holds a null id, as both return a null id.
    if (pStatus) *pStatus = found ? eOk : eKeyNotFound;
    return found ? pImpl->item(pImpl->m_sortedIndex[pos]).id : WzDbObjectId();
}

bool WzDbDictionary::getAt(const WzString& key, WzDbObjectId& id) const
{
    WzResult status = eOk;
    id = getAt(key, &status);
    return status == eOk;
}

bool WzDbDictionary::has(const WzString& key) const
{
    bool found = false;
    dictImpl(this)->find(key, found);
    return found;
}

WzDbObjectPtr WzDbDictionary::openAt(const WzString& key, int mode) const
{
    WzResult status = eOk;
    const WzDbObjectId id = getAt(key, &status);
    WzDbObjectPtr pObject;
    // A key that is not found and an object that does not open both give a null pointer; getAt
    // tells the two apart.
    if (status != eOk || id.openObject(pObject, mode, false) != eOk) return WzDbObjectPtr();
    return pObject;
}

bool WzDbDictionary::hasObject(const WzDbObjectId& id) const
{
    return dictImpl(this)->findById(id) != WzDbDictionaryImpl::kNoPosition;
}

WzString WzDbDictionary::nameAt(const WzDbObjectId& id) const
{
    // A hole's null id names no entry.
    if (id.isNull()) return WzString();
    // Runs through the items in the order of adding, so if two entries hold the same id the
    // earlier one gives the name.
    for (const WzDbDictItem& item : dictImpl(this)->m_items)
        if (item.id == id) return item.key;
    return WzString();
}

std::uint32_t WzDbDictionary::numEntries() const
{
    // Counts the index list, because the item array also holds the holes.
    return static_cast<std::uint32_t>(dictImpl(this)->m_sortedIndex.size());
}

// A key that starts with an asterisk is replaced as a whole, and the text after the asterisk is
// dropped: with the counter at 4, "*X" becomes "*A5". Other keys come back unchanged. The counter
// moves on even if the caller then does not store the key.
WzString WzDbDictionary::expandAnonymousKey(const WzString& key)
{
    if (key.isEmpty() || key.chars()[0] != u'*') return key;
    WzDbDictionaryImpl* pImpl = static_cast<WzDbDictionaryImpl*>(m_pImpl);
    // The counter wraps instead of overflowing on a crafted value.
    pImpl->m_anonymousCounter = static_cast<std::int32_t>(static_cast<std::uint32_t>(pImpl->m_anonymousCounter) + 1u);
    // The longest text, "*A-2147483648", takes 14 characters with its terminator.
    char text[24];
    std::snprintf(text, sizeof text, "*A%d", static_cast<int>(pImpl->m_anonymousCounter));
    return WzString(text);
}

void WzDbDictionary::writeUndoHead(WzDbDwgFiler* pRecorder, std::int16_t opcode) const
{
    wzWriteUndoHead(pRecorder, WzDbDictionary::desc(), opcode);
}

WzDbObjectId WzDbDictionary::setAt(const WzString& key, WzDbObject* pObject)
{
    if (!pObject) throw WzError(eNullEntityPointer);
    requireWriteOpen(false, false);
    WzDbDictionaryImpl* pImpl = static_cast<WzDbDictionaryImpl*>(m_pImpl);

    WzDbObjectId id = pObject->objectId();
    if (id.isNull())
    {
        WzDbDatabase* pDb = pImpl->m_pDatabase;
        if (!pDb) throw WzError(eObjectNotInDatabase);
        // An object without an id joins the dictionary's database here with the dictionary as
        // owner, so a dictionary outside a database can only take objects that already have an id.
        id = pDb->addObject(pObject, pImpl->m_id);
    }
    else
    {
        pObject->setOwnerId(pImpl->m_id);
    }

    WzString storedKey = expandAnonymousKey(key);
    // An empty key is handled like "*", so the entry gets the next generated name.
    if (storedKey.isEmpty()) storedKey = expandAnonymousKey(WzString(u"*"));

    if (WzDbDatabase* pDb = pImpl->m_pDatabase) pDb->impl()->m_stateFlags |= WzDbDatabaseImpl::kRecordAgain;
    requireWriteOpen(false, true);
    WzDbDwgFiler* pRecorder = undoRecorder();

    bool found = false;
    const std::uint32_t pos = pImpl->find(storedKey, found);
    if (!found)
    {
        if (pRecorder)
        {
            writeUndoHead(pRecorder, kAddUndo);
            // The expanded key is recorded, since undo has to find the entry under the name it was
            // stored with.
            pRecorder->writeString(storedKey);
        }
        else
        {
            // Without a recorder, positions in earlier undo records may no longer fit the list.
            // The flag tells the undo of a removal not to rely on them.
            pImpl->m_dictFlags |= WzDbDictionaryImpl::kChangedWithoutUndo;
        }
        pImpl->insertItem(storedKey, id, pos);
    }
    else
    {
        const std::uint32_t index = pImpl->m_sortedIndex[pos];
        const WzDbObjectId oldId = pImpl->item(index).id;
        // Setting the same id again records nothing and erases nothing. For another id the entry
        // is kept and its spelling stays: an entry "Standard" set through "STANDARD" is still
        // called "Standard".
        if (oldId != id)
        {
            if (pRecorder)
            {
                writeUndoHead(pRecorder, kReplaceUndo);
                pRecorder->writeString(pImpl->item(index).key);
                pRecorder->writeHardPointerId(oldId);
            }
            else
            {
                pImpl->m_dictFlags |= WzDbDictionaryImpl::kChangedWithoutUndo;
            }
            // The new id goes in before the old object is erased, so that onErase, which searches
            // by the erased object's id, does not find this entry.
            pImpl->item(index).id = id;
            WzDbObjectPtr pOld;
            if (oldId.openObject(pOld, WzDb::kForWrite, false) == eOk) pOld->erase(true);
            // The old object's erase notification must not take the entry away.
            pImpl->item(index).id = id;
        }
    }
    // Makes the dictionary a reactor of the object, so that the object's erase can reach onErase.
    // A dictionary that has no id yet cannot be named as one; subClose catches up for it.
    if (!pImpl->m_id.isNull()) pObject->addPersistentReactor(pImpl->m_id);
    return id;
}

// Expects the object to be open for write already. The record is written before the item is
// blanked, in the order applyPartialUndo reads it: key, id, item index, list position, item count.
// Removing B from A, B, C records 1, 1, 3 and leaves the list as 0, 2 with three items, the middle
// one a hole.
void WzDbDictionary::removeEntryAt(std::uint32_t position)
{
    WzDbDictionaryImpl* pImpl = static_cast<WzDbDictionaryImpl*>(m_pImpl);
    const std::uint32_t index = pImpl->indexAt(position);
    WzDbDictItem& item = pImpl->item(index);
    if (WzDbDwgFiler* pRecorder = undoRecorder())
    {
        writeUndoHead(pRecorder, kRemoveUndo);
        pRecorder->writeString(item.key);
        pRecorder->writeHardPointerId(item.id);
        pRecorder->writeInt32(static_cast<std::int32_t>(index));
        pRecorder->writeInt32(static_cast<std::int32_t>(position));
        pRecorder->writeInt32(static_cast<std::int32_t>(pImpl->m_items.size()));
    }
    else
    {
        pImpl->m_dictFlags |= WzDbDictionaryImpl::kChangedWithoutUndo;
    }
    item = WzDbDictItem();
    pImpl->m_sortedIndex.erase(pImpl->m_sortedIndex.begin() + position);
}

WzDbObjectId WzDbDictionary::removeByKey(const WzString& key)
{
    WzDbDictionaryImpl* pImpl = dictImpl(this);
    bool found = false;
    const std::uint32_t pos = pImpl->find(key, found);
    // The search comes before the write-open step, so a missing key leaves the dictionary
    // untouched. The object itself is not erased, only its entry goes.
    if (!found) return WzDbObjectId();
    requireWriteOpen(false, true);
    const WzDbObjectId id = pImpl->item(pImpl->m_sortedIndex[pos]).id;
    removeEntryAt(pos);
    return id;
}

bool WzDbDictionary::removeEntry(const WzString& key, const WzDbObjectId& id)
{
    WzDbDictionaryImpl* pImpl = dictImpl(this);
    bool found = false;
    // Keys equal without regard to case sit together from the first match.
    for (std::uint32_t pos = pImpl->find(key, found); found && pos < pImpl->m_sortedIndex.size(); ++pos)
    {
        const WzDbDictItem& entry = pImpl->item(pImpl->m_sortedIndex[pos]);
        if (keyLess(key, entry.key)) break;
        // Both the id and the exact spelling must match. If a file brought in "Abc" and "ABC",
        // find lands on the first of them and the loop goes on to the one that is meant.
        if (entry.id != id || entry.key != key) continue;
        requireWriteOpen(false, true);
        removeEntryAt(pos);
        return true;
    }
    return false;
}

void WzDbDictionary::removeById(const WzDbObjectId& id)
{
    WzDbDictionaryImpl* pImpl = dictImpl(this);
    const std::uint32_t pos = pImpl->findById(id);
    if (pos == WzDbDictionaryImpl::kNoPosition) return;
    requireWriteOpen(false, true);
    removeEntryAt(pos);
}

bool WzDbDictionary::rename(const WzString& oldKey, const WzString& newKey)
{
    if (newKey.isEmpty()) return false;
    requireWriteOpen(false, true);
    WzDbDictionaryImpl* pImpl = static_cast<WzDbDictionaryImpl*>(m_pImpl);
    const WzString storedKey = expandAnonymousKey(newKey);
    // Undo brings back the key as it was stored, not as the caller spelt it:
    // the spelling decides how some entries are filed.
    bool found = false;
    const std::uint32_t oldPos = pImpl->find(oldKey, found);
    const WzString storedOldKey = found ? pImpl->item(pImpl->m_sortedIndex[oldPos]).key : oldKey;
    // Fails when the old key is missing or the new one belongs to another entry. Nothing has been
    // recorded by then, so there is nothing to undo.
    if (!pImpl->renameKey(oldKey, storedKey)) return false;
    if (WzDbDwgFiler* pRecorder = undoRecorder())
    {
        writeUndoHead(pRecorder, kRenameUndo);
        pRecorder->writeString(storedOldKey);
        pRecorder->writeString(storedKey);
    }
    else
    {
        pImpl->m_dictFlags |= WzDbDictionaryImpl::kChangedWithoutUndo;
    }
    return true;
}

std::int32_t WzDbDictionary::mergeStyle() const
{
    return static_cast<const WzDbDictionaryImpl*>(m_pImpl)->m_mergeStyle;
}

void WzDbDictionary::setMergeStyle(std::int32_t style)
{
    static_cast<WzDbDictionaryImpl*>(m_pImpl)->m_mergeStyle = style;
}

bool WzDbDictionary::isTreatElementsAsHard() const
{
    return dictImpl(this)->isHard();
}

void WzDbDictionary::setTreatElementsAsHard(bool hard)
{
    requireWriteOpen(true, true);
    WzDbDictionaryImpl* pImpl = static_cast<WzDbDictionaryImpl*>(m_pImpl);
    if (hard)
        pImpl->m_dictFlags |= WzDbDictionaryImpl::kTreatAsHard;
    else
        pImpl->m_dictFlags &= std::uint8_t(~WzDbDictionaryImpl::kTreatAsHard);
}

void WzDbDictionary::resetEntries()
{
    dictImpl(this)->clearItems();
}

bool wzDbDictionaryHasId(const WzDbObject* pObject, const WzDbObjectId& id, bool& bHasId)
{
    const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(pObject);
    // bHasId is left as it was when the object is not a dictionary, so the return value has to be
    // looked at first.
    if (!pDict) return false;
    bHasId = pDict->hasObject(id);
    return true;
}

// --- notifications and close ----------------------------------------------------------

void WzDbDictionary::onErase(const WzDbObject* pObject, bool erased)
{
    // During undo the dictionary's own records bring its entries back, so the notification must
    // not remove them as well.
    if (!erased || !pObject || pObject->isUndoing()) return;
    requireNotifyOpen();
    WzDbDictionaryImpl* pImpl = static_cast<WzDbDictionaryImpl*>(m_pImpl);
    const std::uint32_t pos = pImpl->findById(pObject->objectId());
    if (pos == WzDbDictionaryImpl::kNoPosition) return;
    if (isWriteEnabled())
    {
        requireWriteOpen(false, true);
        removeEntryAt(pos);
        return;
    }
    // Opened for notify only: the removal needs a write open to be recorded.
    WzDbObjectPtr pSelf;
    if (pImpl->m_id.openObject(pSelf, WzDb::kForWrite, true) == eOk)
    {
        // Goes through removeById, which searches again and runs the write-open step on the newly
        // opened object, so the removal is recorded.
        static_cast<WzDbDictionary*>(pSelf.get())->removeById(pObject->objectId());
        return;
    }
    // Last resort when the write open fails: the entry is still taken out, so no erased object
    // stays listed, and the flag marks the change as unrecorded.
    pImpl->m_dictFlags |= WzDbDictionaryImpl::kChangedWithoutUndo;
    pImpl->setModified(true);
    pImpl->item(pImpl->m_sortedIndex[pos]) = WzDbDictItem();
    pImpl->m_sortedIndex.erase(pImpl->m_sortedIndex.begin() + pos);
}

void WzDbDictionary::subClose()
{
    WzDbObject::subClose();
    WzDbDictionaryImpl* pImpl = static_cast<WzDbDictionaryImpl*>(m_pImpl);
    // Only a newly made dictionary needs this pass, because its entries may have been set before
    // it had an id to act as their reactor. Undo, cloning and file reading are left out.
    if (!isNewlyCreated() || isUndoing() || isCloneInProgress() || pImpl->m_items.empty()) return;
    if (pImpl->m_pDatabase && pImpl->m_pDatabase->isReadingFile()) return;
    if (pImpl->m_id.isNull()) return;
    std::vector<WzDbObjectId> stale;
    // Works on a copy, so a change to the items while the entries are being opened cannot upset
    // the loop.
    const std::vector<WzDbDictItem> items = pImpl->m_items;
    for (const WzDbDictItem& item : items)
    {
        if (item.id.isErased())
        {
            stale.push_back(item.id);
            continue;
        }
        WzDbObjectPtr pEntry;
        if (item.id.openObject(pEntry, WzDb::kForWrite, false) == eOk) pEntry->addPersistentReactor(pImpl->m_id);
    }
    for (const WzDbObjectId& id : stale)
    {
        const std::uint32_t pos = pImpl->findById(id);
        // An id that no longer has an entry, or never had one in the index list, is passed over.
        if (pos == WzDbDictionaryImpl::kNoPosition) continue;
        requireWriteOpen(false, true);
        removeEntryAt(pos);
    }
}

// --- partial undo ------------------------------------------------------------------------

void WzDbDictionary::applyPartialUndo(WzDbDwgFiler* pFiler, WzRxClass* pClass)
{
    // A record written under another class belongs to the base. The reads below must follow the
    // order in which setAt, removeEntryAt and rename wrote their values.
    if (pClass != WzDbDictionary::desc())
    {
        WzDbObject::applyPartialUndo(pFiler, pClass);
        return;
    }
    WzDbDictionaryImpl* pImpl = static_cast<WzDbDictionaryImpl*>(m_pImpl);
    switch (pFiler->readInt16())
    {
    case kAddUndo:
    {
        const WzString key = pFiler->readString();
        requireReadOpen();
        bool found = false;
        const std::uint32_t pos = pImpl->find(key, found);
        if (!found) return;
        requireWriteOpen(false, true);
        // removeEntryAt writes a removal record of its own, which is what lets the undone step be
        // done again.
        removeEntryAt(pos);
        return;
    }
    case kReplaceUndo:
    {
        const WzString key = pFiler->readString();
        const WzDbObjectId id = pFiler->readHardPointerId();
        // setAt erased the replaced object, so erased ones have to be let in here. The setAt that
        // follows records the opposite replacement and erases the object now in the entry.
        const WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForWrite, true);
        setAt(key, pObject.get());
        return;
    }
    case kRemoveUndo:
    {
        const WzString key = pFiler->readString();
        const WzDbObjectId id = pFiler->readHardPointerId();
        // The three numbers are the item index, the list position and the item count from before
        // the removal; an index not below the count is refused.
        const std::int32_t a = pFiler->readInt32();
        const std::int32_t b = pFiler->readInt32();
        const std::int32_t c = pFiler->readInt32();
        requireWriteOpen(false, true);
        WzDbDwgFiler* pRecorder = undoRecorder();
        if (a < 0 || c < 0 || b < 0 || a >= c) throw WzError(eInvalidIndex);
        const std::uint32_t ua = std::uint32_t(a), ub = std::uint32_t(b), uc = std::uint32_t(c);
        // Putting an entry back counts as an addition, so its opposite is recorded as one.
        auto recordAdd = [&]
        {
            if (!pRecorder) return;
            writeUndoHead(pRecorder, kAddUndo);
            pRecorder->writeString(key);
        };
        if (id.stub() && id.isErased() && id.isLoadPending())
        {
            WzDbObjectPtr pLoaded;
            id.openObject(pLoaded, WzDb::kForRead, true);
            bool found = false;
            // The old place is used again only while it is still blank and the item count is the
            // recorded one. Otherwise the entry goes in by key, taking over an entry of that name
            // or getting a new item.
            if (ua < pImpl->m_items.size() && uc == pImpl->m_items.size() && pImpl->m_items[ua].key.isEmpty())
            {
                const std::uint32_t pos = pImpl->find(key, found);
                pImpl->m_items[ua] = {key, id};
                pImpl->m_sortedIndex.insert(pImpl->m_sortedIndex.begin() + pos, ua);
            }
            else
            {
                const std::uint32_t pos = pImpl->find(key, found);
                if (found)
                    pImpl->item(pImpl->m_sortedIndex[pos]).id = id;
                else
                    pImpl->insertItem(key, id, pos);
            }
            recordAdd();
            return;
        }
        recordAdd();
        // The array is grown to the recorded count if it is shorter, and the index was checked to
        // lie below that count, so the write that follows stays in range.
        if (pImpl->m_items.size() < uc) pImpl->m_items.resize(uc);
        pImpl->m_items[ua] = {key, id};
        const std::uint32_t d = static_cast<std::uint32_t>(pImpl->m_sortedIndex.size());
        const bool tracked = (pImpl->m_dictFlags & WzDbDictionaryImpl::kChangedWithoutUndo) == 0;
        if (tracked && ub <= d)
        {
            // With the recorded 1, 1, 3 and the list at 0, 2, item 1 goes back to position 1 and
            // the list is 0, 1, 2 again, without a sort.
            pImpl->m_sortedIndex.insert(pImpl->m_sortedIndex.begin() + ub, ua);
        }
        else if (tracked && ub > uc)
        {
        }
        else
        {
            // The recorded position cannot be relied on here, so the index goes last and the next
            // find sorts it into place.
            pImpl->m_sortedIndex.push_back(ua);
            pImpl->m_bSorted = false;
        }
        return;
    }
    case kRenameUndo:
    {
        const WzString oldKey = pFiler->readString();
        const WzString newKey = pFiler->readString();
        // The keys are passed the other way round; a rename that succeeds writes its own record
        // for the step back.
        rename(newKey, oldKey);
        return;
    }
    default:
        return;
    }
}

// --- audit ---------------------------------------------------------------------------------

void WzDbDictionaryImpl::audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo)
{
    WzDbObjectImpl::audit(pObject, pAuditInfo);
    const bool fix = pAuditInfo->fixErrors();
    WzDbObjectPtr pReported;
    if (!m_id.isNull()) m_id.openObject(pReported, WzDb::kForRead, true);
    const WzRxObject* pSubject = pReported ? static_cast<const WzRxObject*>(pReported.get()) : pObject;
    std::int32_t n = 0;
    // Takes an item index, not a list position, and so has to search the list for it. The item
    // array keeps its length, which lets the loop over the items go on while holes are made.
    auto makeHole = [this](std::uint32_t index)
    {
        m_items[index] = WzDbDictItem();
        const auto it = std::find(m_sortedIndex.begin(), m_sortedIndex.end(), index);
        if (it != m_sortedIndex.end()) m_sortedIndex.erase(it);
    };

    // A value of 7, say, is reported as outside 0 to 5 and becomes 1 when fixing.
    if (m_mergeStyle < 0 || m_mergeStyle > 5)
    {
        n = 1;
        pAuditInfo->reportError(pSubject, formatMessageArgs(eDuplicateRecordCloningMergeFlag, int(m_mergeStyle)),
                                formatMessageArgs(eNotIntegerRange, 0, 5), formatMessageArgs(eSetToInteger, 1));
        if (fix) m_mergeStyle = 1;
    }

    // A separate set keeps the duplicate marks: the stubs' flag words stay untouched.
    std::vector<WzDbStub*> seen;
    for (std::uint32_t index = 0; index < m_items.size(); ++index)
    {
        const WzDbObjectId id = m_items[index].id;
        if (id.isErased()) continue;
        WzDbStub* pStub = id.stub();
        // seen is kept sorted by stub, so each check is a binary search. The first item that
        // refers to an object stays and later ones are reported: if items 0 and 4 share one, item
        // 4 goes.
        const auto it = std::lower_bound(seen.begin(), seen.end(), pStub);
        if (it == seen.end() || *it != pStub)
        {
            seen.insert(it, pStub);
            continue;
        }
        ++n;
        pAuditInfo->reportError(pSubject,
                                formatMessageArgs(eMultipleEntriesOfReference, WzDbObjectId::handleText(id).chars()),
                                formatMessage(eInvalid), formatMessage(eRemoved));
        if (fix) makeHole(index);
    }

    std::vector<WzDbObjectId> unopenable;
    sortIfNeeded();
    for (std::uint32_t index : m_sortedIndex)
    {
        const WzDbObjectId id = m_items[index].id;
        WzDbObjectPtr pEntry;
        // The ids are gathered first, because makeHole takes indices out of the very list this
        // loop walks.
        if (id.openObject(pEntry, WzDb::kForRead, false) != eOk) unopenable.push_back(id);
    }
    for (const WzDbObjectId& id : unopenable)
    {
        const std::uint32_t pos = findById(id);
        if (pos == kNoPosition) continue;
        ++n;
        WzDbObjectPtr pErased;
        // An erased object can still be opened this way and described; if even that fails, the
        // handle has to do.
        const WzString text = id.openObject(pErased, WzDb::kForRead, true) == eOk ? describeObject(pErased.get())
                                                                                 : WzDbObjectId::handleText(id);
        pAuditInfo->reportError(pSubject, formatMessageArgs(eEntryObject, text.chars()), formatMessage(eInvalid),
                                formatMessage(eRemoved));
        if (fix) makeHole(m_sortedIndex[pos]);
    }

    // Keys a file repeats (the readers append without a check): the entry
    // read first keeps the key, the others are reported and, when fixing,
    // take a generated key, so that each stays found and owned.
    // Erased entries were counted above already.
    sortIfNeeded();
    std::vector<std::uint32_t> live;
    for (const std::uint32_t index : m_sortedIndex)
        if (!m_items[index].id.isErased()) live.push_back(index);
    std::vector<std::uint32_t> repeated;
    for (std::size_t first = 0; first < live.size();)
    {
        // The list is sorted, so equal keys are neighbours. For a, A, b the first run covers
        // positions 0 and 1, and the next one starts at 2.
        std::size_t last = first + 1;
        while (last < live.size() && m_items[live[first]].key.compareNoCase(m_items[live[last]].key) == 0) ++last;
        if (last - first > 1)
        {
            std::vector<std::uint32_t> run(live.begin() + std::ptrdiff_t(first), live.begin() + std::ptrdiff_t(last));
            // Item indices follow the order of reading: a run of items 5 and 2 becomes 2, 5, so
            // item 2 keeps the key and 5 has to change.
            std::sort(run.begin(), run.end());
            repeated.insert(repeated.end(), run.begin() + 1, run.end());
        }
        first = last;
    }
    std::sort(repeated.begin(), repeated.end());
    WzDbHostAppServices* pServices = m_pDatabase ? m_pDatabase->appServices() : nullptr;
    const auto hasKey = [this](const WzString& key)
    {
        bool found = false;
        find(key, found);
        return found;
    };
    for (const std::uint32_t index : repeated)
    {
        WzDbDictItem& entry = m_items[index];
        WzString generated = auditGeneratedNameForId(entry.id, pServices);
        // A file may hold the generated key too; the size bounds the search.
        const WzString base = generated;
        // With n entries at most n keys are taken, while the base name and its suffixes 1 to n
        // make n + 1 candidates, so one of them is free. A taken "X" is tried as "X_1", then
        // "X_2".
        for (std::uint32_t k = 1; k <= m_sortedIndex.size() && hasKey(generated); ++k)
        {
            generated = base;
            generated.format(u"%ls_%u", base.chars(), unsigned(k));
        }
        ++n;
        pAuditInfo->reportError(pSubject, formatMessageArgs(eDuplicateRecordName2, entry.key.chars()),
                                formatMessage(eInvalid), generated);
        if (!fix) continue;
        entry.key = generated;
        // The changed key may no longer fit its position. The next hasKey sorts again and so also
        // sees the name just given, which keeps two entries from getting the same one.
        m_bSorted = false;
    }

    if (n > 0)
    {
        pAuditInfo->errorsFound(n);
        // When fixing, each counted error has been dealt with above, so the same number is
        // reported as fixed.
        if (fix) pAuditInfo->errorsFixed(n);
    }
}

// --- iterator ------------------------------------------------------------------------------

WzDbDictionaryIteratorPtr WzDbDictionary::newIterator(int kind) const
{
    WzDbDictionaryImpl* pImpl = dictImpl(this);
    // The iterator reads the index list directly and does not sort it, so key order has to be in
    // place before it starts. Other kinds walk the items in the order of adding.
    if (kind == 0) pImpl->sortIfNeeded();
    return WzRxObjectImpl<WzDbDictionaryIterator>::createObject(this, kind == 0, true);
}

WzDbDictionaryIterator::WzDbDictionaryIterator(const WzDbDictionary* pDict, bool keyOrder, bool skipErased)
    : m_pDict(const_cast<WzDbDictionary*>(pDict)),
      m_pImpl(static_cast<WzDbDictionaryImpl*>(WzDbObjectImpl::getImpl(pDict))),
      m_bKeyOrder(keyOrder),
      m_bSkipErased(skipErased)
{
    // Moves to the first entry that is not erased, so a new iterator is ready for current or
    // already done.
    skip();
}

std::uint32_t WzDbDictionaryIterator::length() const
{
    // In the order of adding this includes the holes, so it is a bound for the position and not a
    // count of entries.
    return static_cast<std::uint32_t>(m_bKeyOrder ? m_pImpl->m_sortedIndex.size() : m_pImpl->m_items.size());
}

const WzDbDictItem& WzDbDictionaryIterator::current() const
{
    if (m_pos >= length()) throw WzError(eInvalidIndex);
    return m_bKeyOrder ? m_pImpl->item(m_pImpl->m_sortedIndex[m_pos]) : m_pImpl->m_items[m_pos];
}

void WzDbDictionaryIterator::skip()
{
    if (!m_bSkipErased) return;
    while (m_pos < length() && current().id.isErased()) ++m_pos;
}

bool WzDbDictionaryIterator::done() const
{
    return m_pos >= length();
}

bool WzDbDictionaryIterator::next()
{
    // The position can lie past the end after the dictionary has shrunk, say at 5 with 3 left; the
    // walk then starts again from the front before taking its step. A position exactly at the end
    // just answers false.
    if (m_pos > length() && length() != 0)
    {
        m_pos = 0;
        skip();
    }
    if (m_pos >= length()) return false;
    ++m_pos;
    skip();
    return m_pos < length();
}

WzRxObjectPtr WzDbDictionaryIterator::object() const
{
    return WzRxObjectPtr(getObject(WzDb::kForRead));
}

WzString WzDbDictionaryIterator::name() const
{
    return current().key;
}

WzDbObjectPtr WzDbDictionaryIterator::getObject(int mode) const
{
    WzDbObjectPtr pObject;
    // An entry that does not open gives a null pointer and leaves the position alone, but a
    // finished iterator throws in current.
    if (current().id.openObject(pObject, mode, false) != eOk) return WzDbObjectPtr();
    return pObject;
}

WzDbObjectId WzDbDictionaryIterator::objectId() const
{
    return current().id;
}

bool WzDbDictionaryIterator::seek(const WzDbObjectId& id)
{
    for (std::uint32_t pos = 0; pos < length(); ++pos)
    {
        const WzDbDictItem& item = m_bKeyOrder ? m_pImpl->item(m_pImpl->m_sortedIndex[pos]) : m_pImpl->m_items[pos];
        if (item.id == id)
        {
            // The position changes only on a match, so a failed seek leaves the walk where it was.
            // Erased entries are not skipped here.
            m_pos = pos;
            return true;
        }
    }
    return false;
}
