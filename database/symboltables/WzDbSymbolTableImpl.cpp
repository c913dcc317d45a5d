/*
 * Keeps a symbol table's records reachable by entry number and by name. Record ids stay in append
 * order in m_recordIds, while m_sortedIndex holds entry numbers in name order, case ignored, so an
 * insertion or a rename moves index elements and leaves existing entry numbers alone. Code that
 * may upset the name order clears m_bSorted, and findName runs sortIndex before its binary search.
 * Look-ups by name, renames and the duplicate-name audit build on those two, with a small locked
 * cache in front for liveRecordOfName. The iterator walks m_recordIds directly, so it follows
 * entry order and needs no sorted index.
 */
#include "database/symboltables/WzDbSymbolTableImpl.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "database/audit/WzAuditInfo.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/registry/WzDbClassTree.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "platform/WzPlatformText.h"
#include "runtime/errors/WzError.h"

const char16_t* WzDbSymbolTableImpl::tableName() const { return u"SYMBOL_TABLE_RECORD"; }
const char16_t* WzDbBlockTableImpl::tableName() const { return u"BLOCK_RECORD"; }
const char16_t* WzDbDimStyleTableImpl::tableName() const { return u"DIMSTYLE"; }
const char16_t* WzDbLayerTableImpl::tableName() const { return u"LAYER"; }
const char16_t* WzDbLinetypeTableImpl::tableName() const { return u"LTYPE"; }

namespace
{
// A null class on either side answers false, so a class that could not be determined counts as a
// refused record.
bool classIsA(const WzRxClass* pClass, const WzRxClass* pBase)
{
    return pClass && pBase && pClass->isDerivedFrom(pBase);
}

// Entry numbers past this do not fit the 16-bit entry forms.
constexpr std::uint32_t kLast16BitEntry = 32767;

// Files one error against the table itself, for faults that belong to an entry and not to a
// record's contents. The fixed count goes up here, before the caller has repaired anything, so a
// caller must clear the entry under the same fixErrors condition.
void reportOnTable(WzAuditInfo* pAudit, const WzDbObject* pTable, const WzString& value, std::uint32_t defaultMessage)
{
    pAudit->reportError(pTable, value, WzString(messageText(eInvalid)), WzString(messageText(defaultMessage)));
    pAudit->errorsFound(1);
    if (pAudit->fixErrors()) pAudit->errorsFixed(1);
}
} // namespace

// The audit asks this virtually, so the table's kind decides what it holds. Kinds without an
// override, such as WzDbVXTableImpl and WzDbViewTableImpl, accept any symbol table record.
bool WzDbSymbolTableImpl::isValidRecordClass(const WzRxClass* pClass) const
{
    return classIsA(pClass, WzDbSymbolTableRecord::desc());
}
bool WzDbBlockTableImpl::isValidRecordClass(const WzRxClass* pClass) const
{
    return classIsA(pClass, WzDbBlockTableRecord::desc());
}
bool WzDbDimStyleTableImpl::isValidRecordClass(const WzRxClass* pClass) const
{
    return classIsA(pClass, WzDbDimStyleTableRecord::desc());
}
bool WzDbLayerTableImpl::isValidRecordClass(const WzRxClass* pClass) const
{
    return classIsA(pClass, WzDbLayerTableRecord::desc());
}
bool WzDbLinetypeTableImpl::isValidRecordClass(const WzRxClass* pClass) const
{
    return classIsA(pClass, WzDbLinetypeTableRecord::desc());
}

// The audit asks twice: with null for the table as a whole, which can skip the duplicate pass,
// then with a record, which can exempt just that one.
bool WzDbSymbolTableImpl::needsUniqueName(const WzDbSymbolTableRecord*) const { return true; }

WzString symbolRecordNameOf(const WzDbObjectId& id)
{
    return symbolRecordName(id);
}

// Reads both names from their records at each call, so a sort through it would open the same
// records over and over. sortIndex compares names fetched beforehand instead.
bool recordNameLess(const WzDbObjectIdArray& recordIds, std::uint32_t a, std::uint32_t b)
{
    if (b >= recordIds.length() || a >= recordIds.length())
        throw WzError_InvalidIndex();
    const WzString nameB = symbolRecordNameOf(recordIds[b]);
    const WzString nameA = symbolRecordNameOf(recordIds[a]);
    return nameA.compareNoCase(nameB) < 0;
}

void WzDbSymbolTableImpl::sortIndex()
{
    if (m_bSorted)
        return;
    // Each record's name is read once: opening records is the cost here.
    const std::uint32_t count = m_recordIds.length();
    // The sort works on a copy, so an exception on the way leaves m_sortedIndex as it was and
    // m_bSorted false.
    std::vector<std::uint32_t> positions(m_sortedIndex.begin(), m_sortedIndex.end());
    for (std::uint32_t p : positions)
    {
        if (p >= count)
            throw WzError_InvalidIndex();
    }
    // Names are stored by entry number, not by index position, so the comparison can use the
    // sorted values as subscripts. Entries that are not in the index are never opened.
    std::vector<WzString> names(count);
    std::vector<bool> fetched(count, false);
    for (std::uint32_t p : positions)
    {
        if (!fetched[p])
        {
            names[p] = symbolRecordNameOf(m_recordIds[p]);
            fetched[p] = true;
        }
    }
    // The names' characters are taken once: the comparison then works on
    // them directly (the same one the names' own comparison makes).
    std::vector<const char16_t*> texts(count, u"");
    // These pointers reach into the strings in names, which must stay alive and unmodified until
    // the sort is over.
    for (std::uint32_t p : positions) texts[p] = names[p].chars();
    // Stable, so records whose names differ only in case, or not at all, keep their relative order
    // from one sort to the next. With names "c", "a", "B" at entries 0, 1, 2, the index 0, 1, 2
    // becomes 1, 2, 0.
    std::stable_sort(positions.begin(), positions.end(), [&](std::uint32_t a, std::uint32_t b) {
        return wz::platform::compareNoCase(texts[a], texts[b]) < 0;
    });
    for (std::size_t i = 0; i < positions.size(); ++i)
        m_sortedIndex[static_cast<WzArray<std::uint32_t>::size_type>(i)] = positions[i];
    m_bSorted = true;
}

// The hash takes the characters as they are, so "Wall" and "WALL" may land in different slots.
std::size_t WzDbSymbolNameCache::slotOf(const WzString& name) noexcept
{
    std::uint32_t hash = 2166136261u;
    const char16_t* p = name.chars();
    for (int i = 0, n = name.getLength(); i < n; ++i) hash = (hash ^ std::uint32_t(p[i])) * 16777619u;
    // The remainder by 32 keeps only the five lowest bits, so the upper half is folded in first to
    // let it influence the slot.
    return (hash ^ hash >> 16) % kSlots;
}

WzDbObjectId WzDbSymbolNameCache::find(const WzString& name, std::uint32_t entries, std::uint32_t indexed)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    if (!m_pSlots) return WzDbObjectId();
    // Two counts are compared because they can change separately: clearEntry shortens the index
    // but leaves the id list at its length.
    if (entries != m_entries || indexed != m_indexed)
    {
        // Records came or went: what was kept may answer for the wrong one.
        m_pSlots.reset();
        return WzDbObjectId();
    }
    const Slot& slot = (*m_pSlots)[slotOf(name)];
    // Different names can share a slot, so the stored name must match before the id is given out.
    return slot.name == name ? slot.id : WzDbObjectId();
}

void WzDbSymbolNameCache::keep(const WzString& name, const WzDbObjectId& id, std::uint32_t entries,
                               std::uint32_t indexed)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    // Starting a fresh array when a count differs keeps all filled slots tied to the one pair of
    // counts stored beside them.
    if (!m_pSlots || entries != m_entries || indexed != m_indexed)
    {
        m_pSlots = std::make_unique<std::array<Slot, kSlots>>();
        m_entries = entries;
        m_indexed = indexed;
    }
    // The slot's former occupant is overwritten without a search for another place; losing it
    // costs one more full look-up.
    Slot& slot = (*m_pSlots)[slotOf(name)];
    slot.name = name;
    slot.id = id;
}

void WzDbSymbolNameCache::clear() noexcept
{
    const std::lock_guard<std::mutex> guard(m_lock);
    m_pSlots.reset();
}

// The counts alone cannot prove a hit, since a rename or an erasure leaves both unchanged; the
// checks on the kept record catch those cases. A name asked for in a different case from the
// record's fails the exact comparison and goes through findName each time.
WzDbObjectId WzDbSymbolTableImpl::liveRecordOfName(const WzString& name)
{
    const WzDbObjectId kept = m_nameCache.find(name, m_recordIds.length(), m_sortedIndex.length());
    // Still live and still of exactly that name: the look-up would find it.
    if (!kept.isNull() && !kept.isErased() && symbolRecordNameOf(kept) == name) return kept;
    std::uint32_t position = 0;
    if (!findName(name, &position, false)) return WzDbObjectId();
    const WzDbObjectId id = m_recordIds[m_sortedIndex[position]];
    // Misses and erased records are not kept, so a name added later is not hidden by an old
    // answer.
    if (!id.isNull() && !id.isErased()) m_nameCache.keep(name, id, m_recordIds.length(), m_sortedIndex.length());
    return id;
}

// findName stops at the first live record of the name, so any records of that name before it are
// erased and the scan can begin there.
bool WzDbSymbolTableImpl::hasOtherLiveRecordOfName(const WzString& name, const WzDbObjectId& except)
{
    std::uint32_t position = 0;
    if (!findName(name, &position, false)) return false;
    // Records of one name lie side by side in the sorted index.
    for (std::uint32_t i = position, count = m_sortedIndex.length(); i < count; ++i)
    {
        const WzDbObjectId id = m_recordIds[m_sortedIndex[i]];
        // The first element needs no comparison, as findName has just matched it; skipping it
        // saves opening that record again.
        if (i > position && symbolRecordNameOf(id).compareNoCase(name) != 0) break;
        if (id != except && !id.isNull() && !id.isErased()) return true;
    }
    return false;
}

WzDbObjectId WzDbSymbolTableImpl::idAt(std::int16_t entry) const
{
    // The sign is tested before the cast, because -1 as an unsigned number would be 4294967295.
    if (entry < 0 || std::uint32_t(entry) >= m_recordIds.length()) throw WzError_InvalidIndex();
    return m_recordIds[std::uint32_t(entry)];
}

WzString WzDbSymbolTableImpl::nameAt(std::int16_t entry) const
{
    // Goes through the virtual idAt, so a derived table's own entry numbers and range check apply
    // here too.
    return symbolRecordNameOf(idAt(entry));
}

std::int16_t WzDbSymbolTableImpl::indexOfId(const WzDbObjectId& id) const
{
    std::uint32_t position = 0;
    if (!findId(id, &position)) return -1;
    const std::uint32_t entry = m_sortedIndex[position];
    // Without this test entry 40000 would be narrowed to -25536 instead of answering -1.
    return entry > kLast16BitEntry ? std::int16_t(-1) : std::int16_t(entry);
}

std::int16_t WzDbSymbolTableImpl::indexOfName(const WzString& name)
{
    std::uint32_t position = 0;
    if (!findName(name, &position, false)) return -1;
    const std::uint32_t entry = m_sortedIndex[position];
    return entry > kLast16BitEntry ? std::int16_t(-1) : std::int16_t(entry);
}

// The wider result keeps -1 distinct from the whole range of 32-bit entry numbers.
std::int64_t WzDbSymbolTableImpl::entryOf(const WzDbObjectId& id) const
{
    std::uint32_t position = 0;
    if (!findId(id, &position)) return -1;
    return m_sortedIndex[position];
}

// On failure *pPosition is still usable for an insertion that keeps the order. With index names
// "A", "B", "B", "C" and both "B" records erased, a search for "b" answers false with 3, just
// after the run; with getErased it answers true with 1. A live record is preferred in either mode.
bool WzDbSymbolTableImpl::findName(const WzString& name, std::uint32_t* pPosition, bool getErased)
{
    sortIndex();
    const std::uint32_t count = m_sortedIndex.length();
    auto nameOf = [&](std::uint32_t i) { return symbolRecordNameOf(m_recordIds[m_sortedIndex[i]]); };
    // First element whose name does not sort before the name. Each name costs
    // opening its record: the one at `high` is kept, which is the first
    // element's once the search ends inside the table.
    std::uint32_t low = 0, high = count;
    WzString nameAtHigh;
    while (low < high)
    {
        const std::uint32_t mid = low + (high - low) / 2;
        WzString probed = nameOf(mid);
        if (probed.compareNoCase(name) < 0)
            low = mid + 1;
        else
        {
            high = mid;
            nameAtHigh = std::move(probed);
        }
    }
    // When low equals count no probe ever lowered high, so nameAtHigh was never filled; that test
    // has to come first.
    if (low == count || nameAtHigh.compareNoCase(name) != 0)
    {
        *pPosition = low;
        return false;
    }
    // Walks the run of equal names from its first element, whose name is already known to match.
    std::uint32_t i = low;
    for (; i < count && (i == low || nameOf(i).compareNoCase(name) == 0); ++i)
    {
        if (!m_recordIds[m_sortedIndex[i]].isErased())
        {
            *pPosition = i;
            return true;
        }
    }
    if (getErased)
    {
        *pPosition = low;
        return true;
    }
    *pPosition = i;
    return false;
}

// The position must come from a findName on the current index, because m_bSorted is left as it is
// and a wrong place would break later binary searches. A position past the end appends.
std::uint32_t WzDbSymbolTableImpl::insertEntry(const WzDbObjectId& id, std::uint32_t position)
{
    const std::uint32_t entry = m_recordIds.append(id);
    m_sortedIndex.insertAt(std::min(position, m_sortedIndex.length()), entry);
    return entry;
}

// Compares ids only and opens no records, so it works on an unsorted index, at the cost of a
// linear scan. An entry without an index element is not found, even if its id is in m_recordIds.
bool WzDbSymbolTableImpl::findId(const WzDbObjectId& id, std::uint32_t* pPosition) const
{
    if (id.isNull()) return false;
    const std::uint32_t count = m_sortedIndex.length();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const std::uint32_t entry = m_sortedIndex[i];
        if (entry < m_recordIds.length() && m_recordIds[entry] == id)
        {
            *pPosition = i;
            return true;
        }
    }
    return false;
}

// The element leaves the index before the new name is searched and returns at the place found.
// Renaming "A" to "C" among "A", "B", "D" leaves "B", "D", the search answers 1, and the order
// becomes "B", "C", "D". The entry number does not change.
WzResult WzDbSymbolTableImpl::renameEntry(const WzString& oldName, const WzString& newName, const WzDbObjectId& id,
                                          WzDbObjectId* pHolder)
{
    std::uint32_t first = 0;
    if (!findName(oldName, &first, true)) return eKeyNotFound;
    // findName with erased records answers the first live one, or the first
    // of the name: walk back to the first of the name, then forward.
    while (first > 0 && symbolRecordNameOf(m_recordIds[m_sortedIndex[first - 1]]).compareNoCase(oldName) == 0)
        --first;
    std::uint32_t position = first;
    const std::uint32_t count = m_sortedIndex.length();
    for (;; ++position)
    {
        if (position >= count ||
            symbolRecordNameOf(m_recordIds[m_sortedIndex[position]]).compareNoCase(oldName) != 0)
            return eKeyNotFound;
        // Several records can share the old name, erased ones included, so the id decides which
        // element moves.
        if (m_recordIds[m_sortedIndex[position]] == id) break;
    }
    const std::uint32_t entry = m_sortedIndex[position];
    // Taken out first so that the record cannot collide with itself, as in a rename from "Wall" to
    // "WALL".
    m_sortedIndex.removeAt(position);
    const bool erased = id.isErased();
    std::uint32_t target = 0;
    // An erased record is never refused: it may share its name with a live one.
    if (findName(newName, &target, erased) && !erased)
    {
        if (pHolder) *pHolder = m_recordIds[m_sortedIndex[target]];
        // The refused rename puts the element back exactly where it was, so the index is still in
        // order.
        m_sortedIndex.insertAt(position, entry);
        return eDuplicateRecordName;
    }
    m_sortedIndex.insertAt(std::min(target, m_sortedIndex.length()), entry);
    const WzDbObjectPtr pRecord = id.openOrThrow(WzDb::kForWrite, true);
    // The name must change along with the element's move: until then the index holds this record
    // at a place that does not suit its stored name.
    static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(pRecord.get()))->assignName(newName);
    return eOk;
}

// Exchanges two ids and repairs the index elements that refer to them. With ids a, b, c and index
// 1, 0, 2, moving c gives ids c, b, a and index 1, 2, 0, which still reads b, a, c. An id without
// an index element changes nothing.
void WzDbSymbolTableImpl::moveToFront(const WzDbObjectId& id)
{
    std::uint32_t position = 0;
    if (!findId(id, &position)) return;
    const std::uint32_t entry = m_sortedIndex[position];
    // The element for entry 0 is redirected before this record's own element becomes 0; in the
    // other order the search could find the wrong one.
    for (std::uint32_t i = 0; i < m_sortedIndex.length(); ++i)
    {
        if (m_sortedIndex[i] == 0)
        {
            m_sortedIndex[i] = entry;
            break;
        }
    }
    const WzDbObjectId first = m_recordIds[0];
    m_recordIds[0] = m_recordIds[entry];
    m_recordIds[entry] = first;
    m_sortedIndex[position] = 0;
    m_bSorted = false;
}

// The slot stays in place holding a null id, so the numbers of later entries, and the index
// elements that carry them, remain valid. Removing one element does not disturb the name order, so
// no new sort is needed.
void WzDbSymbolTableImpl::clearEntry(std::uint32_t entry)
{
    if (entry >= m_recordIds.length()) return;
    m_recordIds[entry] = WzDbObjectId();
    for (std::uint32_t i = 0; i < m_sortedIndex.length(); ++i)
    {
        if (m_sortedIndex[i] == entry)
        {
            m_sortedIndex.removeAt(i);
            break;
        }
    }
}

void WzDbSymbolTableImpl::removeEntriesOfDatabase(const WzDbObjectId& tableId, const WzDbDatabase* pOtherDatabase)
{
    const WzDbObjectPtr pTable = tableId.openOrThrow(WzDb::kForWrite);
    // clearEntry never shortens m_recordIds, so clearing during the walk skips nothing.
    for (std::uint32_t entry = 0; entry < m_recordIds.length(); ++entry)
    {
        const WzDbObjectId& id = m_recordIds[entry];
        if (!id.isNull() && id.resolvedDatabase() == pOtherDatabase) clearEntry(entry);
    }
}

// --- audit ---------------------------------------------------------------------------------

void WzDbSymbolTableImpl::audit(WzDbObject* pObject, WzAuditInfo* pAudit)
{
    WzDbObjectImpl::audit(pObject, pAudit);
    if (!pAudit) return;
    const bool fix = pAudit->fixErrors();
    const std::int32_t errorsBefore = pAudit->errorCount();
    std::unordered_set<const WzDbStub*> seen;
    for (std::uint32_t entry = 0; entry < m_recordIds.length(); ++entry)
    {
        const WzDbObjectId id = m_recordIds[entry];
        if (id.isErased()) continue;
        bool bad = false;
        WzDbObjectPtr pRecordObject;
        // The first entry for a record stands and later ones are the repeats. A repeat is not
        // opened, so the record's own checks run once.
        if (!seen.insert(id.stub()).second)
        {
            reportOnTable(pAudit, pObject,
                          formatMessageArgs(eMultipleEntriesOfReference, WzDbObjectId::handleText(id).chars()),
                          eRemoved);
            bad = true;
        }
        else
        {
            pRecordObject = id.open(WzDb::kForRead);
            // A record of a class this kind refuses loses its entry when fixing, yet still gets
            // the name and dependency checks below if it is a symbol table record.
            if (!pRecordObject || !isValidRecordClass(pRecordObject->dynamicClass()))
            {
                const WzString what =
                    pRecordObject ? describeObject(pRecordObject.get()) : WzDbObjectId::handleText(id);
                reportOnTable(pAudit, pObject, formatMessageArgs(eEntryObject, what.chars()), eRemoved);
                bad = true;
            }
        }
        if (bad && fix) clearEntry(entry);
        if (WzDbSymbolTableRecord* pRecord = tryCast<WzDbSymbolTableRecord>(pRecordObject.get()).get())
        {
            auto* pRecordImpl = static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(pRecord));
            pRecordImpl->auditXrefDependency(pRecord, pAudit);
            pRecordImpl->auditName(pRecord, pAudit);
        }
    }
    // The records' own checks may have changed names, so any error found while fixing makes the
    // order doubtful.
    if (fix && pAudit->errorCount() != errorsBefore) m_bSorted = false;
    if (!needsUniqueName(nullptr)) return;

    // Duplicate names: neighbours of the sorted index compared, case ignored.
    sortIndex();
    WzString previousName;
    std::int64_t previousEntry = -1;
    bool renamed = false;
    for (std::uint32_t i = 0; i < m_sortedIndex.length(); ++i)
    {
        const std::uint32_t entry = m_sortedIndex[i];
        if (entry >= m_recordIds.length()) continue;
        const WzDbObjectPtr pRecordObject = m_recordIds[entry].open(WzDb::kForRead);
        if (!pRecordObject) continue;
        // An entry that is no record was reported by the entry pass: it has no
        // name to compare, and one bad entry does not end the audit.
        WzDbSymbolTableRecord* pRecord = tryCast<WzDbSymbolTableRecord>(pRecordObject.get()).get();
        if (!pRecord || !needsUniqueName(pRecord)) continue;
        auto* pRecordImpl = static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(pRecord));
        const WzString name = pRecordImpl->m_name;
        // Empty names and names beginning with an asterisk may repeat. The -1 in previousEntry
        // keeps the first record from being compared with nothing.
        const bool duplicate = !name.isEmpty() && name.chars()[0] != u'*' && previousEntry >= 0 &&
                               name.compareNoCase(previousName) == 0;
        if (!duplicate)
        {
            previousName = name;
            previousEntry = entry;
            continue;
        }
        // The record with the higher entry number takes the generated name.
        WzDbObjectPtr pPreviousObject;
        WzDbSymbolTableRecord* pVictim = pRecord;
        // The lowest entry keeps the name whatever the index order. For equal names at entries 5,
        // 2, 7, the pair 5 and 2 renames 5, then 2 and 7 renames 7. previousName can stay, since
        // it equals the kept record's name apart from case.
        if (previousEntry > std::int64_t(entry))
        {
            pPreviousObject = m_recordIds[std::uint32_t(previousEntry)].openOrThrow(WzDb::kForRead);
            pVictim = tryCast<WzDbSymbolTableRecord>(pPreviousObject.get()).get();
            if (!pVictim) throw WzError_NotThatKindOfClass(pPreviousObject->dynamicClass(), WzDbSymbolTableRecord::desc());
            previousEntry = entry;
        }
        auto* pVictimImpl = static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(pVictim));
        const WzString newName = pVictimImpl->generatedName();
        pAudit->reportError(pVictim, formatMessageArgs(eDuplicateRecordName2, pVictimImpl->m_name.chars()),
                            WzString(messageText(eInvalid)), newName);
        pAudit->errorsFound(1);
        // Without fixing, the duplicate is still reported and counted, but no record is touched.
        if (!fix) continue;
        pAudit->errorsFixed(1);
        // The walk opened the record for reading only, so write access is obtained just for those
        // that are renamed.
        if (!pVictim->isWriteEnabled()) pVictim->upgradeOpen();
        pVictim->requireWriteOpen(true, true);
        pVictimImpl->assignName(newName);
        renamed = true;
    }
    // Generated names no longer suit their index positions; the next findName sorts again.
    if (renamed) m_bSorted = false;
}

// --- iterator ------------------------------------------------------------------------------

void WzDbSymbolTableIteratorImpl::passErased(int direction)
{
    // The position is unsigned, so a step of -1 from entry 0 wraps to 4294967295. That is beyond
    // any length, which ends the loop and makes done() true.
    if (!m_skipErased) return;
    const WzDbObjectIdArray& ids = entries();
    while (m_position < ids.length())
    {
        const WzDbObjectId& id = ids[m_position];
        // The order matters: a stub with this mark is opened before its erased state is asked for,
        // so the answer reflects whatever the opening changed.
        if (WzDbStub* pStub = id.stub(); pStub && pStub->isSet(WzDbStub::kResolverLoad))
            id.open(WzDb::kForRead, true);
        if (!id.isErased()) break;
        m_position += std::uint32_t(direction);
    }
}

void WzDbSymbolTableIteratorImpl::start(bool atBeginning, bool skipErased)
{
    m_skipErased = skipErased;
    if (atBeginning)
    {
        m_position = 0;
        m_direction = 1;
    }
    else
    {
        // For an empty table this wraps to 4294967295, so the walk is done at once.
        m_position = entries().length() - 1;
        m_direction = -1;
    }
    passErased(m_direction);
}

bool WzDbSymbolTableIteratorImpl::done() const { return m_position >= entries().length(); }

WzDbObjectId WzDbSymbolTableIteratorImpl::getRecordId() const
{
    if (done()) throw WzError_InvalidIndex();
    return entries()[m_position];
}

bool WzDbSymbolTableIteratorImpl::move(int direction)
{
    // There are two kinds of outside position: exactly length after running off the end, and a
    // wrapped, larger value after running off the beginning. The tests below tell them apart to
    // decide which end to re-enter from.
    const std::uint32_t length = entries().length();
    if (length > 0 && direction > 0 && m_position > length)
    {
        m_position = 0;
        passErased(1);
    }
    else if (length > 0 && direction < 0 && m_position == length)
    {
        m_position = length - 1;
        passErased(-1);
    }
    if (m_position >= length) return false;
    m_position += std::uint32_t(direction);
    passErased(direction);
    return m_position < length;
}

// Forward is relative to the start: after a start at the end it means -1, and stepping back means
// +1. The skip setting replaces the one given to start and stays for later moves.
void WzDbSymbolTableIteratorImpl::step(bool forward, bool skipErased)
{
    m_skipErased = skipErased;
    move(forward == (m_direction > 0) ? 1 : -1);
}

// Erased entries are found as well, whatever the skip setting, and a failed search leaves the
// position where it was.
bool WzDbSymbolTableIteratorImpl::seek(const WzDbObjectId& id)
{
    const WzDbObjectIdArray& ids = entries();
    for (std::uint32_t i = 0; i < ids.length(); ++i)
    {
        if (ids[i] == id)
        {
            m_position = i;
            return true;
        }
    }
    return false;
}
