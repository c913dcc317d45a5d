// Block table records: the entity list and its undo records, block begin and
// end, iteration in stored and draw order, moving entities between blocks,
// the block's data, names, block references and external-reference state.

#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/undo/WzDbUndoFiler.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "database/entities/WzDbEntity.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
#include "database/objectmodel/WzDbObjectIteratorImpl.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbSortentsTable.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbClassTree.h"
#include "database/text/WzDbBlockBegin.h"
#include "database/text/WzDbBlockEnd.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecordImpl.h"
#include "database/xrefs/WzDbXrefResolver.h"
#include "gi/gsinterface/WzGsModel.h"
#include "gi/gsinterface/WzGsNode.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

WZ_DB_DEFINE_MEMBERS(WzDbBlockTableRecord, WzDbSymbolTableRecord, AcDbBlockTableRecord)
WZ_DB_DEFINE_CREATOR(AcDbBlockTableRecord, &WzDbBlockTableRecord::pseudoConstructor)

namespace
{
// rename compares against both names without regard to case, so "*MODEL_SPACE" counts as a space
// name there and is not handled as an anonymous block name. assignName makes the same comparison
// for the model space name.
const WzString kBlockModelSpace(u"*Model_Space");
const WzString kBlockPaperSpace(u"*Paper_Space");

bool isOfRow(const WzRxClass* pClass, WzDbClass::Id row)
{
    // A row without a class descriptor gives false, the same as a null class. Callers that reject
    // an entity on a true answer therefore let it pass when the row's class cannot be looked up.
    const WzRxClass* pRow = wzDbClassDesc(row);
    return pClass && pRow && pClass->isDerivedFrom(pRow);
}

WzDbBlockTableRecordImpl* recordBlockImplOf(const WzDbObject* pRecord)
{
    return static_cast<WzDbBlockTableRecordImpl*>(WzDbObjectImpl::getImpl(pRecord));
}

WzSmartPtr<WzDbBlockTableRecord> openBlockRecord(const WzDbObjectId& id, int mode, bool openErased = false)
{
    // Two failures are kept apart: an id that opens nothing gives a null pointer, while an object
    // of another class throws. Callers can therefore skip a null result and still hear about an id
    // that points at the wrong kind of object.
    const WzDbObjectPtr pObject = id.open(mode, openErased);
    if (!pObject) return WzSmartPtr<WzDbBlockTableRecord>();
    WzSmartPtr<WzDbBlockTableRecord> pRecord = tryCast<WzDbBlockTableRecord>(pObject.get());
    if (!pRecord) throw WzError_NotThatKindOfClass(pObject->dynamicClass(), WzDbBlockTableRecord::desc());
    return pRecord;
}

WzString numberedBlockName(const WzString& stored, std::int64_t number)
{
    // The number goes straight after the stored part with no separator or padding: "*U" and 12
    // give "*U12". assignName relies on this form when it strips the trailing digits to get "*U"
    // back.
    WzString name;
    name.format(u"%ls%lld", stored.chars(), static_cast<long long>(number));
    return name;
}

void requestNewUndoRecord(WzDbDatabase* pDb)
{
    // A null database is accepted, because a record may not belong to one yet. Callers set this
    // bit before requireWriteOpen and undoRecorder, so the request is in place when the undo
    // record is started.
    if (pDb) pDb->impl()->m_stateFlags |= WzDbDatabaseImpl::kRecordAgain;
}
} // namespace

bool isModelSpaceName(const WzString& name, int version)
{
    // The reserved name depends on the file version: a leading "*" from R13 on, a leading "$"
    // before it. The whole name must match, so "*Model_Space1" is not the model space here,
    // whereas normalizeBlockName matches by prefix.
    return name.compareNoCase(WzString(since(version, WzDwgVersion::R13) ? u"*Model_Space" : u"$MODEL_SPACE")) == 0;
}

bool isPaperSpaceName(const WzString& name, int version)
{
    return name.compareNoCase(WzString(since(version, WzDwgVersion::R13) ? u"*Paper_Space" : u"$PAPER_SPACE")) == 0;
}

bool normalizeBlockName(WzString& name, WzString& fullName, int version)
{
    // Splits a name read from a file: fullName keeps it with its number, name is cut down to the
    // part that is stored. The result says whether that split is settled; false tells
    // setNameFromFile to mark the record so that refreshFullName looks at the name again. Names
    // that do not start with "*" come back unchanged with true.
    fullName = name;
    if (name.isEmpty() || name.chars()[0] != u'*') return true;
    WzString upper(name);
    upper.makeUpper();
    for (const char16_t* space : {since(version, WzDwgVersion::R13) ? u"*PAPER_SPACE" : u"$PAPER_SPACE",
                                  since(version, WzDwgVersion::R13) ? u"*MODEL_SPACE" : u"$MODEL_SPACE"})
    {
        const WzString spaceName(space);
        // Just the beginning is compared, on an upper-case copy, so a numbered space name also
        // matches. "*Paper_Space0" leaves "*Paper_Space" in name, with the file's own spelling,
        // while fullName stays "*Paper_Space0".
        if (upper.left(spaceName.getLength()) == spaceName)
        {
            name = name.left(spaceName.getLength());
            return true;
        }
    }
    // A lone "*" has no letter to put a number after, so both strings become "*U". The search for
    // a digit below then finds none.
    if (fullName.getLength() == 1)
    {
        name += u'U';
        fullName += u'U';
    }
    int firstDigit = -1;
    for (int i = 0; i < name.getLength(); ++i)
    {
        if (name.chars()[i] >= u'0' && name.chars()[i] <= u'9')
        {
            firstDigit = i;
            break;
        }
    }
    // Index 2 means one character between the "*" and the number. "*U12" is cut to "*U" and
    // settled. In "*ABC12" the first digit is at index 4 and in "*U" there is none, so both reach
    // the last line, which gives false from R13 on and true for earlier versions.
    if (firstDigit == 2)
    {
        name = name.left(2);
        return true;
    }
    return before(version, WzDwgVersion::R13);
}

// --- attached drawings ----------------------------------------------------------------------

namespace
{
// Every drawing a block record holds, with the number of records holding it.
struct HeldDrawings
{
    // Guards counts, and also the moment in which a holder swaps its m_pDb. The two must change
    // together, or holdHeldAt could find an address whose last holder has already let go.
    std::mutex mutex;
    // An entry exists just while its count is at least 1, since forgetHeldDrawing erases it on
    // reaching zero. Finding the key is therefore enough to know that some record holds the
    // drawing.
    std::unordered_map<const WzDbDatabase*, int> counts;
};

// Never destroyed: records of drawings that outlive static destruction may
// still let theirs go.
HeldDrawings& heldDrawings()
{
    static HeldDrawings* const pHeld = new HeldDrawings;
    return *pHeld;
}

void forgetHeldDrawing(HeldDrawings& held, const WzDbDatabase* pDb)
{
    // The caller must hold held.mutex. With a count of 2 the entry drops to 1 and stays; with a
    // count of 1 it reaches 0 and is erased. An address that is not in the map is ignored.
    const auto it = held.counts.find(pDb);
    if (it != held.counts.end() && --it->second == 0) held.counts.erase(it);
}
} // namespace

WzDbAttachedDrawing::~WzDbAttachedDrawing() { reset(nullptr); }

void WzDbAttachedDrawing::reset(WzDbDatabase* pDb)
{
    // Setting the same drawing again must not touch the counts. This also covers the destructor of
    // an empty holder, where null meets null and the lock is not taken.
    if (pDb == m_pDb.get()) return;
    WzSmartPtr<WzDbDatabase> pOld;
    {
        HeldDrawings& held = heldDrawings();
        const std::lock_guard<std::mutex> lock(held.mutex);
        // The count of the old drawing falls before its pointer is released, and pOld keeps that
        // drawing alive until the lock is gone. Releasing it under the lock could destroy the
        // drawing, and if that destruction ran the reset of another holder, it would wait for the
        // same non-recursive mutex.
        if (m_pDb) forgetHeldDrawing(held, m_pDb.get());
        if (pDb) ++held.counts[pDb];
        pOld = m_pDb;
        m_pDb = WzSmartPtr<WzDbDatabase>(pDb);
    }
    // The old drawing may go now, outside the lock.
    pOld = WzSmartPtr<WzDbDatabase>();
}

bool WzDbAttachedDrawing::holdHeldAt(std::uint64_t address)
{
    WzSmartPtr<WzDbDatabase> pOld;
    {
        // Takes a share in a drawing known just by a numeric address, provided another record
        // holds it at this moment. It returns false and leaves the present drawing in place when
        // the address is not in the table.
        HeldDrawings& held = heldDrawings();
        const std::lock_guard<std::mutex> lock(held.mutex);
        // The address is only looked up, never followed, until it is found.
        const auto it = held.counts.find(reinterpret_cast<const WzDbDatabase*>(static_cast<std::uintptr_t>(address)));
        if (it == held.counts.end()) return false;
        auto* pDb = const_cast<WzDbDatabase*>(it->first);
        // The holder already has this drawing and its share is already counted, so a second
        // increment would leave an entry behind after the last holder has gone.
        if (pDb == m_pDb.get()) return true;
        ++it->second;
        if (m_pDb) forgetHeldDrawing(held, m_pDb.get());
        pOld = m_pDb;
        // Another record holds it, so it is alive while the lock is held.
        m_pDb = WzSmartPtr<WzDbDatabase>(pDb);
    }
    pOld = WzSmartPtr<WzDbDatabase>();
    return true;
}

// --- implementation record -----------------------------------------------------------------

WzDbBlockTableRecordImpl::WzDbBlockTableRecordImpl() : WzEntityContainer(16) {}

WzDbBlockTableRecordImpl::~WzDbBlockTableRecordImpl() = default;

bool WzDbBlockTableRecordImpl::isValidSubentityClass(const WzRxClass* pClass) const
{
    // The container's own rule comes first; this list then narrows it. Block begin and block end
    // are refused because createBoundary keeps them in slots of their own, outside the entity
    // list.
    if (!WzEntityContainer::isValidSubentityClass(pClass)) return false;
    for (const WzDbClass::Id row : {WzDbClass::AcDbBlockBegin, WzDbClass::AcDbBlockEnd, WzDbClass::AcDbSequenceEnd,
                                    WzDbClass::AcDbVertex, WzDbClass::AcDbFaceRecord, WzDbClass::AcDbAttribute})
    {
        // An attribute definition derives from the attribute row's parent, not from it.
        if (isOfRow(pClass, row)) return false;
    }
    return true;
}

void WzDbBlockTableRecordImpl::onPendingLinksRead(WzDbDwgFiler* pFiler)
{
    // While the record still has a pending first entity id from the file, that id is reported to
    // the filer as a soft ownership reference. A null id reports nothing.
    if (!m_pendingFirstId.isNull()) pFiler->addReference(m_pendingFirstId, WzDb::kSoftOwnershipRef);
}

void WzDbBlockTableRecordImpl::assignName(const WzString& name)
{
    // Sets the full name, the stored part and both number flags together, so they agree whatever
    // name came before. The defaults suit an ordinary name, which is stored as it stands and
    // carries no number.
    m_name = name;
    m_storedName = name;
    m_bNumbered = false;
    m_bNumberPending = false;
    if (name.getLength() < 2 || name.chars()[0] != u'*') return;
    // The plain model space name is left whole and unnumbered, so recomputeName does not append an
    // entry number to it.
    if (name.compareNoCase(kBlockModelSpace) == 0) return;
    int end = name.getLength();
    while (end > 1 && name.chars()[end - 1] >= u'0' && name.chars()[end - 1] <= u'9') --end;
    // The scan stops after the "*" at the latest, so at least that character remains. "*U12" gives
    // a stored part "*U" and no pending number. "*U" is stored whole, and since no digit was
    // removed its number counts as pending until recomputeName or refreshFullName supplies one.
    m_storedName = name.left(end);
    m_bNumbered = true;
    m_bNumberPending = end == name.getLength();
}

void WzDbBlockTableRecordImpl::recomputeName(std::uint32_t entry)
{
    // The entry number replaces whatever number the name had: a block read as "*U12" that sits at
    // entry 7 becomes "*U7". Names without the numbered mark are left alone, so this can be called
    // on any block record.
    if (!m_bNumbered) return;
    m_name = numberedBlockName(m_storedName, entry);
    m_bNumberPending = false;
}

int WzDbBlockTableRecordImpl::firstInvalidCharacter(const WzString& name, bool) const
{
    // The caller's flag is ignored and true is passed on, so a block name is judged by the same
    // rule whichever value the caller gives.
    return WzDbSymbolTableRecordImpl::firstInvalidCharacter(name, true);
}

void WzDbBlockTableRecordImpl::setModified(bool bModified)
{
    WzDbSymbolTableRecordImpl::setModified(bModified);
    // Clearing the modified state clears the mark for changed references with it. Setting the
    // modified state does not set that mark; addBlockReference and updateBlockReference do so
    // themselves.
    if (!bModified) setState(kReferencesChanged, false);
}

bool WzDbBlockTableRecordImpl::isAnnotative() const
{
    // An anonymous representation of a dynamic block answers for its
    // definition, named by the last item (a handle) of its tag; a chain of
    // tags is followed as far as blocks may nest and never round a loop.
    const WzDbBlockTableRecordImpl* pRecord = this;
    // Keeps the record that pRecord points into open while it is examined. It is replaced in the
    // same step as pRecord below; without it the raw pointer could outlive the opened object.
    WzDbObjectPtr pHeld;
    std::vector<const WzDbBlockTableRecordImpl*> seen;
    while ((pRecord->m_flags & kAnonymous) && pRecord->m_pDatabase && seen.size() < std::size_t(kMaxBlockNesting))
    {
        seen.push_back(pRecord);
        const WzResBufPtr pChain = pRecord->getXData(WzString(u"AcDbBlockRepBTag"), false);
        const WzResBufPtr pLast = pChain ? WzResBuf::lastInChain(pChain.get()) : WzResBufPtr();
        // Group code 1005 is a handle in extended data. If the tag is missing or ends in another
        // kind of item, the walk stops and the record reached so far gives the answer, which on
        // the first pass is this one.
        if (!pLast || pLast->typeCode() != 1005) break;
        const WzDbObjectId id = pRecord->m_pDatabase->objectIdForHandle(WzDbHandle(pLast->handleValue()), false);
        WzDbObjectPtr pNext = id.isNull() ? WzDbObjectPtr() : id.open(WzDb::kForRead, false);
        const WzDbBlockTableRecord* pBlock = tryCast<WzDbBlockTableRecord>(pNext.get()).get();
        if (!pBlock) break;
        const auto* pNextImpl = static_cast<const WzDbBlockTableRecordImpl*>(WzDbObjectImpl::getImpl(pBlock));
        // Two blocks whose tags name each other would otherwise be followed back and forth. The
        // walk ends at the last record before the repeat, and that record's flag is used.
        if (std::find(seen.begin(), seen.end(), pNextImpl) != seen.end()) break;
        pHeld = pNext;
        pRecord = pNextImpl;
    }
    return pRecord->hasAnnotativeXDataFlag();
}

void WzDbBlockTableRecordImpl::rename(WzDbObject* pRecord, const WzString& name)
{
    // An unchanged name ends here, before any check or write, so setting a record's own name again
    // is harmless even for a numbered name that the rule below would refuse.
    if (name == m_name) return;
    if (name.isEmpty()) throw WzError(eEmptyRecordName);
    WzDbDatabase* pDb = m_pDatabase;
    // During undo replay the name is put back as recorded: full numbered names are accepted, and
    // the method returns before it opens the block table or changes its index.
    const bool replaying = pDb && (pDb->impl()->m_stateFlags & WzDbDatabaseImpl::kUndoReplaying);
    const bool space = name.compareNoCase(kBlockModelSpace) == 0 || name.compareNoCase(kBlockPaperSpace) == 0;
    if (name.chars()[0] == u'*' && !space)
    {
        // A numbered name is the table's to give, except when undo puts one back.
        if (name.getLength() > 2 && name.chars()[2] != u'|' && !replaying) throw WzError(eInvalidBlockName);
        // A "*" name that gets this far is at most two characters long, has a "|" at index 2, or
        // comes from undo. "*U" is accepted from a caller, "*U12" is refused with
        // eInvalidBlockName. Any other name, the two space names included, clears the anonymous
        // flag.
        setFlag(kAnonymous, true);
    }
    else
        setFlag(kAnonymous, false);
    // A record that is not in a database has no table entry to rename, so assigning the name is
    // the whole job.
    if (m_id.isNull() || !pDb || replaying)
    {
        assignName(name);
        return;
    }
    const WzDbObjectPtr pOwner = pRecord->ownerId().open(WzDb::kForRead);
    WzDbBlockTable* pTable = tryCast<WzDbBlockTable>(pOwner.get()).get();
    if (!pTable)
    {
        assignName(name);
        return;
    }
    const WzDbObjectId modelId = pTable->modelSpaceIdRef(), paperId = pTable->paperSpaceIdRef();
    // The two space blocks live outside the table's entry list, so there is no entry to rename for
    // them and the name is assigned directly.
    if (m_id == modelId || m_id == paperId)
    {
        assignName(name);
        return;
    }
    WzString newFull = name;
    auto* pTableImpl = static_cast<WzDbSymbolTableImpl*>(WzDbObjectImpl::getImpl(pTable));
    const std::int64_t entry = pTableImpl->entryOf(m_id);
    // The number is this block's entry in the table. Renaming the block at entry 17 to "*U" gives
    // "*U17", and that full form is what goes into the table's index. A block without an entry
    // keeps the name as given.
    if (name.chars()[0] == u'*' && !space && entry >= 0) newFull = numberedBlockName(name, entry);
    pOwner->upgradeOpen();
    pTable->requireWriteOpen(true, true);
    WzDbObjectId holder;
    // The index is changed before the record, so a duplicate throws, with the id of the block that
    // has the name, while m_name is still the old one. eKeyNotFound is let through: a table that
    // did not know the old name does not stop the record from taking the new one.
    const WzResult result = pTableImpl->renameEntry(m_name, newFull, m_id, &holder);
    if (result == eDuplicateRecordName) throw WzError_DuplicateRecordName(holder);
    if (result != eOk && result != eKeyNotFound) throw WzError(result);
    // assignName splits newFull again, so "*U17" leaves m_name as "*U17" and m_storedName as "*U".
    assignName(newFull);
}

// --- record -------------------------------------------------------------------------------

WzDbBlockTableRecord::WzDbBlockTableRecord(WzDbBlockTableRecordImpl* pImpl) noexcept : WzDbSymbolTableRecord(pImpl) {}

WzSmartPtr<WzDbBlockTableRecord> WzDbBlockTableRecord::createObject()
{
    return wzCreateObjectWithImpl<WzDbBlockTableRecord, WzDbBlockTableRecordImpl>();
}

WzRxObjectPtr WzDbBlockTableRecord::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WzDbBlockTableRecordImpl* WzDbBlockTableRecord::blockImpl() const noexcept
{
    return static_cast<WzDbBlockTableRecordImpl*>(m_pImpl);
}

void WzDbBlockTableRecord::writeUndoHead(WzDbDwgFiler* pRecorder, std::int16_t opcode) const
{
    // The record is headed with this class's descriptor and not that of the object's actual class.
    // applyPartialUndo compares against the same descriptor to tell these opcodes from those of
    // the base class.
    wzWriteUndoHead(pRecorder, WzDbBlockTableRecord::desc(), opcode);
}

// Its undo and page records carry the entity list and the references whole.
const WzRxClass* WzDbBlockTableRecord::filedStateClass() const
{
    return filedThrough(WzDbSymbolTableRecord::filedStateClass(), WzDbSymbolTableRecord::desc(), desc());
}

// --- entities -----------------------------------------------------------------------------

WzDbObjectId WzDbBlockTableRecord::appendEntity(WzDbEntity* pEntity)
{
    WzDbBlockTableRecordImpl* pImpl = blockImpl();
    WzDbDatabase* pDb = pImpl->m_pDatabase;
    // The attribute flag is read before the append, because undo must restore the value from
    // before. appendEntity itself just sets the flag, so taking the entity out of the list again
    // would not bring the old value back.
    const bool flagBefore = (pImpl->m_flags & WzDbBlockTableRecordImpl::kHasAttributeDefinitions) != 0;
    const WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr;
    const bool undoAfter = pDb && pServices && pServices->getPersistentUndoMode();
    // One block of code serves both orders below. Depending on the host's persistent undo mode,
    // the append is recorded before or after the entity is added, and it is recorded once either
    // way. Without a database or host services it is recorded before.
    auto recordAppend = [&] {
        requireWriteOpen(false, true);
        if (WzDbDwgFiler* pRecorder = undoRecorder())
        {
            writeUndoHead(pRecorder, kAppendUndo);
            pRecorder->writeBool(flagBefore);
        }
    };
    if (!undoAfter) recordAppend();
    const WzDbObjectId id = pImpl->appendSubentity(pEntity);
    if (undoAfter) recordAppend();
    // The last-entity id follows appends to blocks that have a layout. It is left alone while a
    // file is being read, so loading does not move it with each entity.
    if (pDb && !pImpl->m_layoutId.isNull() && !pDb->isReadingFile()) pDb->setLastEntityId(id);
    // Marks any existing draw order as out of date. newSortedEntityIterator or subClose reacts to
    // the mark later, so a run of appends does not rebuild the order each time.
    pImpl->setState(WzDbBlockTableRecordImpl::kEntitiesChanged, true);
    if (!flagBefore && hasProtocol<WzDbAttributeDefinition>(pEntity))
        pImpl->setFlag(WzDbBlockTableRecordImpl::kHasAttributeDefinitions, true);
    return id;
}

bool WzDbBlockTableRecord::hasAttributeDefinitions() const
{
    return (static_cast<WzDbBlockTableRecordImpl*>(requireReadOpen())->m_flags &
            WzDbBlockTableRecordImpl::kHasAttributeDefinitions) != 0;
}

WzDbObjectId WzDbBlockTableRecord::createBoundary(bool begin)
{
    // Makes the block begin or block end object on first need and returns its id. An existing id
    // is returned at once. A record with no database or no id yet gets the null id back, since the
    // new object needs an owner to be added under.
    WzDbBlockTableRecordImpl* pImpl = blockImpl();
    WzDbObjectId& slot = begin ? pImpl->m_blockBeginId : pImpl->m_blockEndId;
    if (!slot.isNull() || !pImpl->m_pDatabase || pImpl->m_id.isNull()) return slot;
    if (!isWriteEnabled()) upgradeOpen();
    // The boundary object is made as a side effect of opening or closing the block, so it is kept
    // out of the undo recording. Each suspend must be matched by a resume, which is why the
    // handler below resumes recording before it passes the error on.
    suspendUndoRecording(true);
    try
    {
        requireWriteOpen(false, true);
        WzRxClass* pClass = wzDbClassDesc(begin ? WzDbClass::AcDbBlockBegin : WzDbClass::AcDbBlockEnd);
        const WzRxObjectPtr pMade = pClass ? pClass->createObject() : WzRxObjectPtr();
        const WzDbObjectPtr pObject = pMade ? tryCast<WzDbObject>(pMade.get()) : WzDbObjectPtr();
        if (!pObject) throw WzError(eNotInitializedYet);
        // The slot is a reference to the member, so this assignment is what stores the new id. If
        // an earlier step throws, the slot stays null and a later call tries again.
        slot = pImpl->m_pDatabase->addObject(pObject.get(), pImpl->m_id);
    }
    catch (...)
    {
        suspendUndoRecording(false);
        throw;
    }
    suspendUndoRecording(false);
    return slot;
}

WzSmartPtr<WzDbBlockBegin> WzDbBlockTableRecord::openBlockBegin(int openMode)
{
    requireReadOpen();
    // A read-opened record is enough for the caller: createBoundary upgrades it to write when the
    // object has to be made. A null result means that the block is not in a database yet.
    const WzDbObjectId id = createBoundary(true);
    if (id.isNull()) return WzSmartPtr<WzDbBlockBegin>();
    const WzDbObjectPtr pObject = id.open(openMode, false);
    return pObject ? checkedCast<WzDbBlockBegin>(pObject.get()) : WzSmartPtr<WzDbBlockBegin>();
}

WzSmartPtr<WzDbBlockEnd> WzDbBlockTableRecord::openBlockEnd(int openMode)
{
    requireReadOpen();
    const WzDbObjectId id = createBoundary(false);
    if (id.isNull()) return WzSmartPtr<WzDbBlockEnd>();
    const WzDbObjectPtr pObject = id.open(openMode, false);
    return pObject ? checkedCast<WzDbBlockEnd>(pObject.get()) : WzSmartPtr<WzDbBlockEnd>();
}

WzDbObjectId WzDbBlockTableRecord::blockBeginId() const
{
    return static_cast<WzDbBlockTableRecordImpl*>(requireReadOpen())->m_blockBeginId;
}

WzDbObjectId WzDbBlockTableRecord::blockEndId() const
{
    return static_cast<WzDbBlockTableRecordImpl*>(requireReadOpen())->m_blockEndId;
}

WzDbObjectIteratorPtr WzDbBlockTableRecord::newIterator(bool atBeginning, bool skipErased) const
{
    return static_cast<WzDbBlockTableRecordImpl*>(requireReadOpen())->newIterator(atBeginning, skipErased);
}

WzDbObjectIteratorPtr WzDbBlockTableRecord::newSortedEntityIterator(bool atBeginning, bool skipErased,
                                                                    bool sorted) const
{
    WzDbBlockTableRecordImpl* pImpl = static_cast<WzDbBlockTableRecordImpl*>(requireReadOpen());
    // A block with an attached drawing shows the model space of that drawing, not its own list,
    // and the request is handed on to that block. The check against this keeps a record that is
    // its own target from calling itself without end; in that case, or when there is no model
    // space, the block's own list is walked.
    if (pImpl->m_pXrefDatabase)
    {
        const WzSmartPtr<WzDbBlockTableRecord> pModel =
            openBlockRecord(pImpl->m_pXrefDatabase->modelSpaceBlockId(), WzDb::kForRead);
        if (!pModel || pModel.get() == this) return pImpl->newIterator(atBeginning, skipErased);
        return pModel->newSortedEntityIterator(atBeginning, skipErased, sorted);
    }
    if (sorted)
    {
        WzSmartPtr<WzDbSortentsTable> pTable = const_cast<WzDbBlockTableRecord*>(this)->sortentsTable(false);
        if (pTable)
        {
            // Entities were added or moved since the order was last built, so the old draw order
            // is dropped before it is walked. Clearing the mark then lets later walks reuse the
            // rebuilt order.
            if (pImpl->stateSet(WzDbBlockTableRecordImpl::kEntitiesChanged))
            {
                auto* pTableImpl = static_cast<WzDbSortentsTableImpl*>(WzDbObjectImpl::getImpl(pTable.get()));
                pTableImpl->discardDrawOrder();
                pImpl->setState(WzDbBlockTableRecordImpl::kEntitiesChanged, false);
            }
            // Reached just when the block has a sort table. Without one, a sorted request falls
            // through to the stored order below.
            return WzDbSortedEntitiesIterator::createObject(pTable.get(), pImpl->m_id, atBeginning, skipErased);
        }
    }
    return pImpl->newIterator(atBeginning, skipErased);
}

WzSmartPtr<WzDbSortentsTable> WzDbBlockTableRecord::sortentsTable(bool create)
{
    // Finds the sort table through the block's extension dictionary. With create false nothing is
    // made, and a null pointer is returned if the dictionary or the entry is missing. With create
    // true the missing parts are added, which needs the record open for write.
    WzDbBlockTableRecordImpl* pImpl = static_cast<WzDbBlockTableRecordImpl*>(requireReadOpen());
    WzDbObjectId dictId = pImpl->m_extDictId;
    if (dictId.isNull() || dictId.isErased())
    {
        if (!create) return WzSmartPtr<WzDbSortentsTable>();
        if (!isWriteEnabled()) upgradeOpen();
        ensureExtensionDictionary();
        // The id is read again because ensureExtensionDictionary may have just set it; the copy
        // taken above is null or erased at this point.
        dictId = pImpl->m_extDictId;
    }
    const WzDbObjectPtr pDictObject = dictId.open(WzDb::kForRead, false);
    WzSmartPtr<WzDbDictionary> pDict = tryCast<WzDbDictionary>(pDictObject.get());
    if (!pDict) return WzSmartPtr<WzDbSortentsTable>();
    WzSmartPtr<WzDbSortentsTable> pTable;
    const WzDbObjectId entryId = pDict->getAt(WzString(u"ACAD_SORTENTS"));
    if (!entryId.isNull())
    {
        const WzDbObjectPtr pEntry = entryId.open(WzDb::kForWrite, false);
        pTable = tryCast<WzDbSortentsTable>(pEntry.get());
    }
    // An entry of another class counts as missing as well: pTable stays null, and with create true
    // the new table is stored under the same key.
    if (!pTable)
    {
        if (!create) return pTable;
        pDict->upgradeOpen();
        pTable = WzDbSortentsTable::createObject();
        pDict->setAt(WzString(u"ACAD_SORTENTS"), pTable.get());
    }
    // The table is told its block on each call, whether it was found or has just been made, so a
    // table that came with another or no block id is corrected before the caller uses it.
    static_cast<WzDbSortentsTableImpl*>(WzDbObjectImpl::getImpl(pTable.get()))->m_block = pImpl->m_id;
    return pTable;
}

void WzDbBlockTableRecord::refreshSortents(WzDbSortentsTable* pTable)
{
    WzDbBlockTableRecordImpl* pImpl = static_cast<WzDbBlockTableRecordImpl*>(requireReadOpen());
    WzSmartPtr<WzDbSortentsTable> pOwn;
    // Without a table from the caller, the block's own is looked up but not created. A block that
    // has none has no draw order to discard, so the method just returns.
    if (!pTable)
    {
        if (pImpl->m_extDictId.isNull() || pImpl->m_extDictId.isErased()) return;
        pOwn = sortentsTable(false);
        pTable = pOwn.get();
    }
    if (!pTable) return;
    auto* pTableImpl = static_cast<WzDbSortentsTableImpl*>(WzDbObjectImpl::getImpl(pTable));
    pTableImpl->m_block = pImpl->m_id;
    pTableImpl->discardDrawOrder();
}

namespace
{
// The draw order of a block is rebuilt at its next sorted walk.
void refreshBlockDrawOrder(const WzDbObjectId& blockId)
{
    // The block is opened even when it is erased, since an old owner of moved entities may be
    // erased by now. An id that is not a block record is passed over in silence.
    const WzDbObjectPtr pObject = blockId.open(WzDb::kForRead, true);
    WzDbBlockTableRecord* pBlock = tryCast<WzDbBlockTableRecord>(pObject.get()).get();
    if (!pBlock) return;
    WzDbBlockTableRecordImpl* pImpl = recordBlockImplOf(pBlock);
    // While a file is being read the sort table may not be complete yet, and a record without a
    // database or id has no order to refresh.
    if (!pImpl->m_pDatabase || pImpl->m_pDatabase->isReadingFile() || pImpl->m_id.isNull()) return;
    if (pImpl->m_extDictId.isNull() || pImpl->m_extDictId.isErased()) return;
    const WzSmartPtr<WzDbSortentsTable> pTable = pBlock->sortentsTable(false);
    if (!pTable) return;
    auto* pTableImpl = static_cast<WzDbSortentsTableImpl*>(WzDbObjectImpl::getImpl(pTable.get()));
    pTableImpl->discardDrawOrder();
}
} // namespace

WzResult WzDbBlockTableRecord::assumeOwnershipOf(const WzDbObjectIdArray& entitiesToMove)
{
    WzDbBlockTableRecordImpl* pImpl = static_cast<WzDbBlockTableRecordImpl*>(requireReadOpen());
    if (pImpl->m_id.isNull() || !pImpl->m_pDatabase) return eBlockTableRecordNotResident;
    // Starts from the block's present flag and is just ever raised below, so moving entities in
    // cannot clear what the block already knew.
    bool attributeFlag = (pImpl->m_flags & WzDbBlockTableRecordImpl::kHasAttributeDefinitions) != 0;
    WzDbObjectIdArray owners, entities;
    WzArray<std::int32_t> positions;
    // Everything is checked before anything moves.
    std::vector<WzDbObjectPtr> held;
    for (std::uint32_t i = 0; i < entitiesToMove.length(); ++i)
    {
        const WzDbObjectId id = entitiesToMove[i];
        WzDbObjectPtr pObject;
        // Opening for write is part of the check: an entity that cannot be opened stops the call
        // here with an error code, before any block has changed.
        if (id.openObject(pObject, WzDb::kForWrite, false) != eOk || !pObject) return eNotAnEntityInEntitiesToMove;
        WzDbEntity* pEntity = tryCast<WzDbEntity>(pObject.get()).get();
        if (!pEntity) return eNotAnEntityInEntitiesToMove;
        if (!pEntity->isWriteEnabled()) return eNotOpenedForWrite;
        if (!pEntity->database()) return eNoDatabase;
        if (pEntity->database() != pImpl->m_pDatabase) return eWrongDatabase;
        const WzRxClass* pClass = pEntity->dynamicClass();
        // Viewports and the two boundary objects cannot change blocks this way. The class test
        // covers derived classes too.
        if (isOfRow(pClass, WzDbClass::AcDbViewport) || isOfRow(pClass, WzDbClass::AcDbBlockBegin) ||
            isOfRow(pClass, WzDbClass::AcDbBlockEnd))
            return eIllegalEntityType;
        if (hasProtocol<WzDbAttributeDefinition>(pEntity)) attributeFlag = true;
        const WzSmartPtr<WzDbBlockTableRecord> pOwner = tryCast<WzDbBlockTableRecord>(
            pEntity->ownerId().open(WzDb::kForRead, false).get());
        if (!pOwner) return eNotInBlock;
        owners.append(pOwner->objectId());
        entities.append(id);
        // The place in the old block is noted before the first entity moves. Undo needs these
        // original positions: taken one by one during the move, they would shift as earlier
        // entities left the list.
        positions.append(recordBlockImplOf(pOwner.get())->indexOf(id));
        // Holding the pointers keeps the checked entities open until the whole list has passed.
        // They are let go before the move, which opens each entity again by itself.
        held.push_back(pObject);
    }
    held.clear();
    moveEntitiesIntoBlock(owners, entities, positions, attributeFlag, true);
    return eOk;
}

void WzDbBlockTableRecord::moveEntitiesIntoBlock(const WzDbObjectIdArray& oldOwners, const WzDbObjectIdArray& entities,
                                                 const WzArray<std::int32_t>& positions, bool attributeFlag,
                                                 bool recordUndo)
{
    WzDbBlockTableRecordImpl* pImpl = blockImpl();
    if (!isWriteEnabled()) upgradeOpen();
    requireWriteOpen(false, true);
    // The undo record goes out before anything changes: the old attribute flag, the count, then
    // old owner, entity and position for each entity. applyPartialUndo reads them back in this
    // order, so both sides must change together. The three arrays run in parallel and must be
    // equally long.
    if (WzDbDwgFiler* pRecorder = recordUndo ? undoRecorder() : nullptr)
    {
        writeUndoHead(pRecorder, kMoveUndo);
        pRecorder->writeBool((pImpl->m_flags & WzDbBlockTableRecordImpl::kHasAttributeDefinitions) != 0);
        pRecorder->writeInt32(std::int32_t(entities.length()));
        for (std::uint32_t i = 0; i < entities.length(); ++i)
        {
            pRecorder->writeHardPointerId(oldOwners[i]);
            pRecorder->writeHardPointerId(entities[i]);
            pRecorder->writeInt32(positions[i]);
        }
    }
    pImpl->setFlag(WzDbBlockTableRecordImpl::kHasAttributeDefinitions, attributeFlag);
    for (std::uint32_t i = 0; i < entities.length(); ++i)
    {
        // The old owner is opened even if erased. An owner id that opens nothing skips its entity,
        // which then keeps its owner and its place.
        if (const WzSmartPtr<WzDbBlockTableRecord> pOld = openBlockRecord(oldOwners[i], WzDb::kForWrite, true))
        {
            if (pOld.get() != this) pOld->requireWriteOpen(true, true);
            const WzDbObjectId entityId = entities[i];
            try
            {
                // An entity that is missing from its old owner's list must not stop the move
                // halfway, so that error is swallowed and the entity is still given its new owner.
                recordBlockImplOf(pOld.get())->removeId(entityId);
            }
            catch (const WzError&)
            {
            }
            const WzDbObjectPtr pEntity = entityId.openOrThrow(WzDb::kForWrite, true);
            pEntity->setOwnerId(pImpl->m_id);
            pImpl->append(WzEntityContainer::slotOf(entityId));
            // The list has just grown, so an iterator cached on the container would no longer
            // match it.
            pImpl->dropCachedIterator();
            // The graphics cache learns that the entity changed blocks.
            WzGsNode* pNode = WzGsNode::ofDrawable(pOld.get());
            // The old block's node is preferred, with the entity's own as fallback. If this block
            // has no node, the addition is reported to the model that was told of the removal, so
            // both halves of the change reach the same cache.
            if (!pNode) pNode = WzGsNode::ofDrawable(pEntity.get());
            WzGsModel* pModel = pNode ? pNode->model() : nullptr;
            if (pModel) pModel->onRemoved(pEntity.get(), pOld.get());
            const WzGsNode* pOwnNode = WzGsNode::ofDrawable(this);
            WzGsModel* pOwnModel = pOwnNode ? pOwnNode->model() : pModel;
            if (pOwnModel) pOwnModel->onAdded(pEntity.get(), this);
        }
    }
    pImpl->setState(WzDbBlockTableRecordImpl::kEntitiesChanged, true);
    // Several entities often come from one block; gathering the owners first refreshes each old
    // block once. This block is left out of that loop and refreshed at the end.
    WzDbObjectIdArray distinct;
    for (std::uint32_t i = 0; i < oldOwners.length(); ++i)
        if (!distinct.contains(oldOwners[i])) distinct.append(oldOwners[i]);
    for (std::uint32_t i = 0; i < distinct.length(); ++i)
        if (distinct[i] != pImpl->m_id) refreshBlockDrawOrder(distinct[i]);
    refreshBlockDrawOrder(pImpl->m_id);
}

void WzDbBlockTableRecord::recordEntityListUndo()
{
    WzDbBlockTableRecordImpl* pImpl = blockImpl();
    // Call this before rearranging the list. It files the whole list as it is now, the count
    // followed by the ids in order, and undo puts back exactly that order.
    requestNewUndoRecord(pImpl->m_pDatabase);
    requireWriteOpen(false, true);
    if (WzDbDwgFiler* pRecorder = undoRecorder())
    {
        const WzDbObjectIdArray ids = pImpl->ids();
        writeUndoHead(pRecorder, kEntityListUndo);
        pRecorder->writeInt32(std::int32_t(ids.length()));
        for (std::uint32_t i = 0; i < ids.length(); ++i) pRecorder->writeHardOwnershipId(ids[i]);
    }
}

// --- block data ---------------------------------------------------------------------------

WzDbObjectId WzDbBlockTableRecord::getLayoutId() const
{
    return static_cast<WzDbBlockTableRecordImpl*>(requireReadOpen())->m_layoutId;
}

void WzDbBlockTableRecord::setLayoutId(const WzDbObjectId& id)
{
    requireWriteOpen(true, true);
    blockImpl()->m_layoutId = id;
}

// A block counts as a layout when it has a layout id; no separate flag is kept, so setLayoutId
// with a null id makes this false.
bool WzDbBlockTableRecord::isLayout() const { return !getLayoutId().isNull(); }

WzGePoint3d WzDbBlockTableRecord::origin() const
{
    return static_cast<WzDbBlockTableRecordImpl*>(requireReadOpen())->m_origin;
}

void WzDbBlockTableRecord::setOrigin(const WzGePoint3d& origin)
{
    requireWriteOpen(true, true);
    blockImpl()->m_origin = origin;
}

WzString WzDbBlockTableRecord::comments() const
{
    return static_cast<WzDbBlockTableRecordImpl*>(requireReadOpen())->m_description;
}

void WzDbBlockTableRecord::setComments(const WzString& text)
{
    requireWriteOpen(true, true);
    blockImpl()->m_description = text;
}

std::uint8_t WzDbBlockTableRecord::blockScaling() const
{
    return static_cast<WzDbBlockTableRecordImpl*>(requireReadOpen())->m_blockScaling;
}

void WzDbBlockTableRecord::setBlockScaling(std::uint8_t scaling)
{
    requireWriteOpen(true, true);
    blockImpl()->m_blockScaling = scaling;
}

bool WzDbBlockTableRecord::explodable() const
{
    return static_cast<WzDbBlockTableRecordImpl*>(requireReadOpen())->m_bExplodable;
}

void WzDbBlockTableRecord::setExplodable(bool explodable)
{
    requireWriteOpen(true, true);
    blockImpl()->m_bExplodable = explodable;
}

std::int16_t WzDbBlockTableRecord::blockInsertUnits() const
{
    return static_cast<WzDbBlockTableRecordImpl*>(requireReadOpen())->m_insertUnits;
}

void WzDbBlockTableRecord::setBlockInsertUnits(std::int16_t units)
{
    requireWriteOpen(true, true);
    blockImpl()->m_insertUnits = units;
}

std::uint16_t WzDbBlockTableRecord::blockState() const
{
    return static_cast<WzDbBlockTableRecordImpl*>(requireReadOpen())->m_blockState;
}

WzArray<std::uint8_t> WzDbBlockTableRecord::previewIcon() const
{
    return static_cast<WzDbBlockTableRecordImpl*>(requireReadOpen())->m_previewData;
}

void WzDbBlockTableRecord::setPreviewIcon(const WzArray<std::uint8_t>& data)
{
    requireWriteOpen(true, true);
    blockImpl()->m_previewData = data;
}

// --- names --------------------------------------------------------------------------------

WzString WzDbBlockTableRecord::storedName() const
{
    // The name without the number the table gave it: a block shown as "*U12" returns "*U". For an
    // ordinary name this is the name itself.
    return static_cast<WzDbBlockTableRecordImpl*>(requireReadOpen())->m_storedName;
}

void WzDbBlockTableRecord::setFullName(const WzString& name)
{
    requireWriteOpen(false, true);
    WzDbBlockTableRecordImpl* pImpl = blockImpl();
    // The old full name is filed, and undo applies it by calling this method again. That call
    // files the name it replaces, so one opcode serves undo and redo. The stored part, the number
    // flags and the table's index are not touched.
    if (WzDbDwgFiler* pRecorder = undoRecorder())
    {
        writeUndoHead(pRecorder, kSetFullNameUndo);
        pRecorder->writeString(pImpl->m_name);
    }
    pImpl->m_name = name;
}

void WzDbBlockTableRecord::setNameFromFile(const WzString& name, int version)
{
    WzDbBlockTableRecordImpl* pImpl = blockImpl();
    WzString stored = name;
    // An empty name is an error unless an audit is running on the load. With an audit the record
    // goes on under the name "," and the rest of the file can still be read.
    if (stored.isEmpty())
    {
        const WzDbDatabase* pDb = pImpl->m_pDatabase;
        const WzDbFilerController* pController = pDb ? pDb->impl()->m_pFilerController : nullptr;
        if (!pController || !pController->auditInfo()) throw WzError(eEmptyRecordName);
        stored = WzString(u",");
    }
    WzString full;
    const bool numbered = normalizeBlockName(stored, full, version);
    // A name whose number could not be split off is marked here, so that refreshFullName can
    // settle it when the block table is at hand.
    pImpl->setState(WzDbBlockTableRecordImpl::kNameNotNumbered, !numbered);
    // The order matters: assignName sets the stored part by its own rule, and the next line
    // replaces it with the result of normalizeBlockName. For "*ABC12" from an R13 file, assignName
    // would store "*ABC", but "*ABC12" is what stays until the name is refreshed.
    pImpl->assignName(full);
    pImpl->m_storedName = stored;
}

void WzDbBlockTableRecord::refreshFullName(const WzDbObjectId& blockTableId, std::int32_t number)
{
    WzDbBlockTableRecordImpl* pImpl = blockImpl();
    if (pImpl->m_storedName.isEmpty() || pImpl->m_storedName.chars()[0] != u'*') return;
    // Names left open by setNameFromFile are decided now. If they still cannot be split, they are
    // cut to "*" and one letter: "*ABC12" becomes "*A", and with entry 7 the full name below is
    // "*A7". A stored "*U" is short enough to stay.
    if (pImpl->stateSet(WzDbBlockTableRecordImpl::kNameNotNumbered))
    {
        WzString name = pImpl->m_storedName, full;
        const int version = pImpl->m_pDatabase ? pImpl->m_pDatabase->impl()->m_loadedFileVersion : 33;
        if (!normalizeBlockName(name, full, version) && pImpl->m_storedName.getLength() > 2)
            pImpl->m_storedName = pImpl->m_storedName.left(2);
    }
    // The full name falls back to the stored part first, so the early returns below leave the
    // block without a number instead of with an outdated one.
    pImpl->m_name = pImpl->m_storedName;
    // With a null table id the record's owner is taken as the table. During a load the caller can
    // name the table itself.
    WzDbObjectId tableId = blockTableId.isNull() ? pImpl->ownerId() : blockTableId;
    const WzDbObjectPtr pOwner = tableId.open(WzDb::kForRead, false);
    WzDbBlockTable* pTable = tryCast<WzDbBlockTable>(pOwner.get()).get();
    if (!pTable) return;
    // The two space blocks keep their reserved names; being outside the entry list, they have no
    // number to append.
    if (pImpl->m_id == pTable->modelSpaceIdRef() || pImpl->m_id == pTable->paperSpaceIdRef()) return;
    std::int64_t entry = number;
    // A number of -1 asks for a lookup of the entry in the table. If the lookup gives -1 too, the
    // block is not in the table and the bare stored name stands.
    if (entry == -1) entry = static_cast<WzDbSymbolTableImpl*>(WzDbObjectImpl::getImpl(pTable))->entryOf(pImpl->m_id);
    if (entry == -1) return;
    pImpl->m_name = numberedBlockName(pImpl->m_storedName, entry);
    pImpl->m_bNumbered = true;
    pImpl->m_bNumberPending = false;
}

// --- block references ---------------------------------------------------------------------

WzDbObjectIdArray WzDbBlockTableRecord::blockReferenceIds() const
{
    return static_cast<WzDbBlockTableRecordImpl*>(requireReadOpen())->m_blockRefIds.ids();
}

void WzDbBlockTableRecord::setBlockReferenceIds(const WzDbObjectIdArray& ids)
{
    requireWriteOpen(true, true);
    blockImpl()->m_blockRefIds = ids;
}

bool WzDbBlockTableRecord::addBlockReference(WzDbBlockTableRecord* pRecord, const WzDbObjectId& referenceId)
{
    // Records one more reference to the block. A null record or id is refused with false. Unlike
    // updateBlockReference, it does not look whether the id is already listed, so a second call
    // adds a second entry.
    if (!pRecord || referenceId.isNull()) return false;
    WzDbBlockTableRecordImpl* pImpl = pRecord->blockImpl();
    // A record without an id is not in a database, so there is nothing to undo and the list is
    // changed directly.
    if (!pImpl->m_id.isNull())
    {
        requestNewUndoRecord(pImpl->m_pDatabase);
        pRecord->requireWriteOpen(false, true);
        if (WzDbDwgFiler* pRecorder = pRecord->undoRecorder())
        {
            pRecord->writeUndoHead(pRecorder, kAddReferenceUndo);
            pRecorder->writeSoftPointerId(referenceId);
        }
    }
    pImpl->m_blockRefIds.append(referenceId);
    pImpl->setState(WzDbBlockTableRecordImpl::kReferencesChanged, true);
    return true;
}

void WzDbBlockTableRecord::removeBlockReference(WzDbBlockTableRecord* pRecord, const WzDbObjectId& referenceId)
{
    if (!pRecord || referenceId.isNull()) return;
    WzDbBlockTableRecordImpl* pImpl = pRecord->blockImpl();
    // Finds the first entry with this id. An id that is not listed returns before the record is
    // opened for write or anything is filed.
    std::uint32_t position = 0;
    for (; position < pImpl->m_blockRefIds.length(); ++position)
        if (pImpl->m_blockRefIds[position] == referenceId) break;
    if (position == pImpl->m_blockRefIds.length()) return;
    if (!pImpl->m_id.isNull())
    {
        requestNewUndoRecord(pImpl->m_pDatabase);
        pRecord->requireWriteOpen(false, true);
        if (WzDbDwgFiler* pRecorder = pRecord->undoRecorder())
        {
            pRecord->writeUndoHead(pRecorder, kRemoveReferenceUndo);
            pRecorder->writeSoftPointerId(referenceId);
            // The position is filed with the id so that undo can fill the same slot again.
            pRecorder->writeInt32(std::int32_t(position));
        }
    }
    // The slot is emptied, not removed. The places of the other references stay as they are, and
    // positions in earlier undo records remain valid; readers of the list have to skip null ids.
    pImpl->m_blockRefIds.setAt(position, WzDbObjectId());
}

void WzDbBlockTableRecord::removeBlockReferenceFromRecord(const WzDbObjectId& recordId, const WzDbObjectId& referenceId)
{
    if (const WzSmartPtr<WzDbBlockTableRecord> pRecord = openBlockRecord(recordId, WzDb::kForWrite, true))
        removeBlockReference(pRecord.get(), referenceId);
}

bool WzDbBlockTableRecord::updateBlockReference(const WzDbObjectId& recordId, const WzDbObjectId& referenceId)
{
    // Makes sure that a live block lists the reference, and returns true if it does afterwards. An
    // erased block loses the reference instead and gives false. The id is added just once, and on
    // this path no undo record is written.
    if (recordId.isNull() || referenceId.isNull()) return false;
    if (recordId.isErased())
    {
        removeBlockReferenceFromRecord(recordId, referenceId);
        return false;
    }
    const WzDbObjectPtr pObject = recordId.open(WzDb::kForRead, false);
    WzDbBlockTableRecord* pRecord = tryCast<WzDbBlockTableRecord>(pObject.get()).get();
    if (!pRecord) return false;
    WzDbBlockTableRecordImpl* pImpl = pRecord->blockImpl();
    if (!pImpl->m_blockRefIds.contains(referenceId)) pImpl->m_blockRefIds.append(referenceId);
    pImpl->setState(WzDbBlockTableRecordImpl::kReferencesChanged, true);
    return true;
}

void WzDbBlockTableRecord::getBlockReferenceIds(WzDbObjectIdArray& ids, bool directOnly, bool forceValidity)
{
    WzDbBlockTableRecordImpl* pImpl = blockImpl();
    // With forceValidity the record must be in a database and open for write; otherwise read
    // access is enough. Both checks come before the caller's array is emptied, so a failure leaves
    // that array as it was.
    if (forceValidity)
    {
        if (!pImpl->m_pDatabase) throw WzError(eNoDatabase);
        requireWriteOpen(true, true);
    }
    else
        requireReadOpen();
    ids.setLogicalLength(0);
    // Slots emptied by removeBlockReference hold null ids, and erased references stay in the list
    // so that they can come back. Both are filtered out here.
    auto liveRefs = [](const WzDbObjectIdArray& refs, WzDbObjectIdArray& out) {
        for (std::uint32_t i = 0; i < refs.length(); ++i)
            if (!refs[i].isNull() && !refs[i].isErased()) out.append(refs[i]);
    };
    if (directOnly)
    {
        liveRefs(pImpl->m_blockRefIds.ids(), ids);
        return;
    }
    // The work list grows while it is walked; each block enters it once.
    WzDbObjectIdArray work;
    // The indirect search climbs from block to block. If A is inserted in B by r1, and B in the
    // model space by r2, the work list grows from A to B to the model space, and ids ends up as
    // r1, r2.
    work.append(pImpl->m_id);
    for (std::uint32_t w = 0; w < work.length(); ++w)
    {
        // This record's own list is read straight from memory, as the record is already open here.
        // Other blocks are opened for read, and one that cannot be opened as a block record counts
        // as having no references.
        const WzDbObjectIdArray refs = work[w] == pImpl->m_id ? pImpl->m_blockRefIds.ids() : [&] {
            const WzDbObjectPtr pObject = work[w].open(WzDb::kForRead, false);
            const WzDbBlockTableRecord* pBlock = tryCast<WzDbBlockTableRecord>(pObject.get()).get();
            return pBlock ? pBlock->blockImpl()->m_blockRefIds.ids() : WzDbObjectIdArray();
        }();
        WzDbObjectIdArray live;
        liveRefs(refs, live);
        for (std::uint32_t i = 0; i < live.length(); ++i)
        {
            ids.append(live[i]);
            const WzDbObjectPtr pReference = live[i].open(WzDb::kForRead, false);
            // The reference stays in the result even if it cannot be opened or is not a block
            // reference; it just does not lead any further up.
            if (!pReference || !hasProtocol<WzDbBlockReference>(pReference.get())) continue;
            const WzDbObjectId owner = pReference->ownerId();
            // The owner of a reference is the block it is inserted in. The check against the work
            // list ends the walk when blocks refer to each other in a circle.
            if (!owner.isNull() && !work.contains(owner)) work.append(owner);
        }
    }
}

bool WzDbBlockTableRecord::hasBlockReferences() const
{
    return !static_cast<WzDbBlockTableRecordImpl*>(requireReadOpen())->m_blockRefIds.isEmpty();
}

// --- external references --------------------------------------------------------------------

bool WzDbBlockTableRecord::isAnonymous() const
{
    return (static_cast<WzDbBlockTableRecordImpl*>(requireReadOpen())->m_flags & WzDbBlockTableRecordImpl::kAnonymous) != 0;
}

bool WzDbBlockTableRecord::isFromExternalReference() const
{
    return (static_cast<WzDbBlockTableRecordImpl*>(requireReadOpen())->m_flags &
            WzDbBlockTableRecordImpl::kExternalReference) != 0;
}

bool WzDbBlockTableRecord::isFromOverlayReference() const
{
    return (static_cast<WzDbBlockTableRecordImpl*>(requireReadOpen())->m_flags & WzDbBlockTableRecordImpl::kOverlay) != 0;
}

void WzDbBlockTableRecord::setOverlaid(bool overlay)
{
    requireWriteOpen(true, true);
    blockImpl()->setFlag(WzDbBlockTableRecordImpl::kOverlay, overlay);
}

bool WzDbBlockTableRecord::isResolved() const
{
    return (static_cast<WzDbBlockTableRecordImpl*>(requireReadOpen())->m_flags & WzDbBlockTableRecordImpl::kResolved) != 0;
}

WzString WzDbBlockTableRecord::pathName() const
{
    return static_cast<WzDbBlockTableRecordImpl*>(requireReadOpen())->m_xrefPath.fileName();
}

void WzDbBlockTableRecord::setPathName(const WzString& path)
{
    requireWriteOpen(true, true);
    WzDbBlockTableRecordImpl* pImpl = blockImpl();
    // Setting the same path again returns before the kFileNotFound state is cleared. A really new
    // path clears it, since the old result says nothing about the new file, and needsXrefResolve
    // may then try again.
    if (path == pImpl->m_xrefPath.fileName()) return;
    pImpl->setState(WzDbBlockTableRecordImpl::kFileNotFound, false);
    pImpl->m_xrefPath.setTrackedFileName(path, pImpl->m_pDatabase, true);
}

bool WzDbBlockTableRecord::isUnloaded() const
{
    return static_cast<WzDbBlockTableRecordImpl*>(requireReadOpen())->stateSet(WzDbBlockTableRecordImpl::kUnloaded);
}

void WzDbBlockTableRecord::setUnloaded(bool unloaded)
{
    requireWriteOpen(true, true);
    blockImpl()->setState(WzDbBlockTableRecordImpl::kUnloaded, unloaded);
}

int WzDbBlockTableRecord::xrefStatus() const
{
    const auto* pImpl = static_cast<WzDbBlockTableRecordImpl*>(requireReadOpen());
    using Impl = WzDbBlockTableRecordImpl;
    // The order of the tests decides: unloaded comes before resolved, and resolved before a
    // missing file. A block that is both unloaded and marked resolved gives 2, not 1.
    if (!(pImpl->m_flags & Impl::kExternalReference)) return 0;
    if (pImpl->stateSet(Impl::kUnloaded)) return 2;
    if (pImpl->m_flags & Impl::kResolved) return 1;
    if (pImpl->stateSet(Impl::kFileNotFound)) return 4;
    if (pImpl->m_flags & Impl::kStatusRead) return 5;
    // Reached when no state above explains why the reference is not resolved. One live block
    // reference is enough for 5; with an empty list, or one of just null and erased ids, the
    // result is 3.
    for (std::uint32_t i = 0; i < pImpl->m_blockRefIds.length(); ++i)
        if (!pImpl->m_blockRefIds[i].isNull() && !pImpl->m_blockRefIds[i].isErased()) return 5;
    return 3;
}

WzDbDatabase* WzDbBlockTableRecord::xrefDatabase() const
{
    return static_cast<WzDbBlockTableRecordImpl*>(requireReadOpen())->m_pXrefDatabase.get();
}

void WzDbBlockTableRecord::setXrefDatabase(WzDbDatabase* pDatabase)
{
    WzDbBlockTableRecordImpl* pImpl = static_cast<WzDbBlockTableRecordImpl*>(requireReadOpen());
    if (pDatabase != pImpl->m_pXrefDatabase.get()) pImpl->m_pXrefDatabase.reset(pDatabase);
    // Without a drawing just the resolved flag goes. The origin and insert units taken from the
    // earlier drawing stay in the record.
    if (!pDatabase)
        pImpl->setFlag(WzDbBlockTableRecordImpl::kResolved, false);
    else
    {
        // A host drawing in multi-threaded mode 1 passes that mode on to the attached drawing.
        // Other modes are not passed on.
        if (pImpl->m_pDatabase && pImpl->m_pDatabase->multiThreadedMode() == 1) pDatabase->setMultiThreadedMode(1);
        // The block takes its base point and units from the attached drawing's INSBASE and
        // INSUNITS, replacing what was set on the record before.
        pImpl->m_origin = pDatabase->impl()->m_INSBASE;
        pImpl->m_insertUnits = std::int16_t(pDatabase->impl()->m_INSUNITS);
        pImpl->setFlag(WzDbBlockTableRecordImpl::kResolved, true);
    }
    // Cleared on attach and on detach alike, so a resolve that was held back before does not stay
    // held back after the drawing changes.
    pImpl->setState(WzDbBlockTableRecordImpl::kResolveSuppressed, false);
}

WzDbObjectIdArray WzDbBlockTableRecord::nestedXrefIds() const
{
    return static_cast<WzDbBlockTableRecordImpl*>(requireReadOpen())->m_nestedXrefIds;
}

void WzDbBlockTableRecord::addNestedXrefId(const WzDbObjectId& id)
{
    requireWriteOpen(true, true);
    blockImpl()->m_nestedXrefIds.append(id);
}

void WzDbBlockTableRecord::removeNestedXrefId(const WzDbObjectId& id)
{
    requireWriteOpen(true, true);
    blockImpl()->m_nestedXrefIds.removeFirst(id);
}

void WzDbBlockTableRecord::clearNestedXrefIds()
{
    requireWriteOpen(true, true);
    blockImpl()->m_nestedXrefIds.setLogicalLength(0);
}

WzResult WzDbBlockTableRecord::needsXrefResolve()
{
    using Impl = WzDbBlockTableRecordImpl;
    Impl* pImpl = static_cast<Impl*>(requireReadOpen());
    // eOk does not mean that the drawing is attached. It is also returned for a block that is no
    // external reference and for one whose state holds the resolve back. A caller that needs the
    // drawing has to look at xrefDatabase.
    if (!pImpl->isXref()) return eOk;
    if (pImpl->stateSet(Impl::kUnloaded | Impl::kResolveSuppressed | Impl::kFileNotFound)) return eOk;
    if (pImpl->m_flags & Impl::kResolved) return eOk;
    return wzResolveXrefBlock(this);
}

// --- object overrides -------------------------------------------------------------------------

void WzDbBlockTableRecord::subClose()
{
    WzDbSymbolTableRecord::subClose();
    WzDbBlockTableRecordImpl* pImpl = blockImpl();
    // New records count as changed too, so a block that was made and closed without further edits
    // still gets its begin and end objects.
    const bool changed = pImpl->isSet(WzDbObjectImpl::kModified) || pImpl->isSet(WzDbObjectImpl::kNewlyCreated);
    if (isWriteEnabled() && changed && pImpl->m_pDatabase && !pImpl->m_pDatabase->isReadingFile() &&
        !pImpl->m_id.isNull() && !isErased())
    {
        // Closing runs where nothing may throw: without the two classes
        // (a database module not started) the record stays as it is.
        if (wzDbClassDesc(WzDbClass::AcDbBlockBegin) && wzDbClassDesc(WzDbClass::AcDbBlockEnd))
        {
            createBoundary(true);
            createBoundary(false);
        }
        // The draw order is refreshed once when the block closes, however many entities were added
        // while it was open.
        if (pImpl->stateSet(WzDbBlockTableRecordImpl::kEntitiesChanged)) refreshBlockDrawOrder(pImpl->m_id);
    }
    // Cleared on each close, even when the conditions above were not met, so the mark does not
    // carry over to the next time the record is opened.
    pImpl->setState(WzDbBlockTableRecordImpl::kEntitiesChanged, false);
}

WzResult WzDbBlockTableRecord::subErase(bool erasing)
{
    // During undo the base class step is left out, while the tracking of the reference's file name
    // below still runs. In normal use a refusal by the base class returns first, and the tracked
    // file name is left as it is.
    if (!isUndoing())
    {
        const WzResult result = WzDbSymbolTableRecord::subErase(erasing);
        if (result != eOk) return result;
    }
    WzDbBlockTableRecordImpl* pImpl = blockImpl();
    pImpl->m_xrefPath.trackFileName(erasing, pImpl->m_pDatabase);
    return eOk;
}

void WzDbBlockTableRecord::applyPartialUndo(WzDbDwgFiler* pFiler, WzRxClass* pClass)
{
    // Records headed by another class belong to the base. For this class, each case must read its
    // values in the order they were written, and files the opposite step as it goes, which is what
    // makes redo work.
    if (pClass != WzDbBlockTableRecord::desc())
    {
        WzDbSymbolTableRecord::applyPartialUndo(pFiler, pClass);
        return;
    }
    WzDbBlockTableRecordImpl* pImpl = blockImpl();
    using Impl = WzDbBlockTableRecordImpl;
    const std::int16_t opcode = pFiler->readInt16();
    switch (opcode)
    {
    case kSetFullNameUndo:
        setFullName(pFiler->readString());
        return;
    case kAppendUndo:
    {
        const bool flag = pFiler->readBool();
        requireWriteOpen(false, true);
        const WzDbObjectIdArray ids = pImpl->ids();
        // An empty list has nothing to take back. Otherwise the entity to remove is the last one,
        // because undo runs backwards and later appends are already gone. Just the list entry is
        // removed here.
        if (ids.isEmpty()) return;
        const WzDbObjectId last = ids[ids.length() - 1];
        pImpl->removeId(last);
        // The database must not go on naming an entity that is no longer in the block as its last
        // one. If the last entity is a different one by now, it is kept.
        if (WzDbDatabase* pDb = pImpl->m_pDatabase)
            if (pDb->lastEntityId() == last) pDb->setLastEntityId(WzDbObjectId());
        pImpl->setState(Impl::kEntitiesChanged, true);
        if (WzDbDwgFiler* pRecorder = undoRecorder())
        {
            writeUndoHead(pRecorder, kReappendUndo);
            pRecorder->writeHardPointerId(last);
        }
        pImpl->setFlag(Impl::kHasAttributeDefinitions, flag);
        return;
    }
    case kReappendUndo:
    {
        const WzDbObjectId id = pFiler->readHardPointerId();
        const WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForWrite, true);
        // Redo goes through the normal append, which files its own kAppendUndo record, so the step
        // can be undone again. The entity is opened even if erased, because undo may have erased
        // it.
        appendEntity(checkedCast<WzDbEntity>(pObject.get()).get());
        return;
    }
    case kMoveUndo:
    case kMoveBackUndo:
    {
        const bool flag = pFiler->readBool();
        const std::int32_t n = pFiler->readInt32();
        // A negative count can come just from a damaged record and is refused before anything is
        // read or changed on the strength of it.
        if (n < 0) throw WzError(eInvalidIndex);
        WzDbObjectIdArray owners, entities;
        WzArray<std::int32_t> positions;
        for (std::int32_t i = 0; i < n; ++i)
        {
            owners.append(pFiler->readHardPointerId());
            entities.append(pFiler->readHardPointerId());
            positions.append(pFiler->readInt32());
        }
        if (opcode == kMoveBackUndo)
        {
            // Redo of a move is the same move again with the filed owners and positions. Passing
            // true files a fresh kMoveUndo for the next undo.
            moveEntitiesIntoBlock(owners, entities, positions, flag, true);
            return;
        }
        // Undo of a move: each entity goes back to its place in its old block.
        if (!isWriteEnabled()) upgradeOpen();
        requireWriteOpen(false, true);
        if (WzDbDwgFiler* pRecorder = undoRecorder())
        {
            writeUndoHead(pRecorder, kMoveBackUndo);
            pRecorder->writeBool(flag);
            pRecorder->writeInt32(n);
            for (std::uint32_t i = 0; i < entities.length(); ++i)
            {
                pRecorder->writeHardPointerId(owners[i]);
                pRecorder->writeHardPointerId(entities[i]);
                pRecorder->writeInt32(positions[i]);
            }
        }
        // Positions were all taken before the move: put back in rising
        // position order, each lands where it was.
        std::vector<std::uint32_t> order(entities.length());
        // Take a list a b c d e f from which f (position 5) and c (position 2) were moved, in that
        // order. The sort gives the order 1, 0: c goes into a b d e at 2, then f at 5. Without the
        // sort, f would have to go in at 5 while the list holds just four entities.
        for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return positions[a] < positions[b]; });
        WzDbObjectIdArray distinct;
        for (const std::uint32_t i : order)
        {
            pImpl->setFlag(Impl::kHasAttributeDefinitions, flag);
            const WzSmartPtr<WzDbBlockTableRecord> pOld = openBlockRecord(owners[i], WzDb::kForWrite, true);
            if (!pOld) continue;
            if (pOld.get() != this) pOld->requireWriteOpen(true, true);
            const WzDbObjectPtr pEntity = entities[i].openOrThrow(WzDb::kForWrite, true);
            pEntity->setOwnerId(owners[i]);
            recordBlockImplOf(pOld.get())->insertAtIndex(positions[i], entities[i]);
            try
            {
                pImpl->removeId(entities[i]);
            }
            catch (const WzError&)
            {
            }
            if (!distinct.contains(owners[i])) distinct.append(owners[i]);
        }
        pImpl->setState(Impl::kEntitiesChanged, true);
        for (std::uint32_t i = 0; i < distinct.length(); ++i)
            if (distinct[i] != pImpl->m_id) refreshBlockDrawOrder(distinct[i]);
        refreshBlockDrawOrder(pImpl->m_id);
        return;
    }
    case kEntityListUndo:
    {
        const std::int32_t n = pFiler->readInt32();
        if (n < 0) throw WzError(eInvalidIndex);
        WzDbObjectIdArray ids;
        for (std::int32_t i = 0; i < n; ++i) ids.append(pFiler->readHardOwnershipId());
        // The present list is filed before it is cleared, under the same opcode, so undo and redo
        // simply swap two complete lists. After clearList there would be nothing left to file.
        recordEntityListUndo();
        pImpl->clearList();
        for (std::uint32_t i = 0; i < ids.length(); ++i) pImpl->append(WzEntityContainer::slotOf(ids[i]));
        return;
    }
    case kAddReferenceUndo:
    {
        // The filed id is read but not used; the entry to drop is the last in the list, and its
        // own id goes into the redo record.
        pFiler->readSoftPointerId();
        if (pImpl->m_blockRefIds.isEmpty()) return;
        const WzDbObjectId id = pImpl->m_blockRefIds[pImpl->m_blockRefIds.length() - 1];
        pImpl->m_blockRefIds.setLogicalLength(pImpl->m_blockRefIds.length() - 1);
        requestNewUndoRecord(pImpl->m_pDatabase);
        requireWriteOpen(false, true);
        if (WzDbDwgFiler* pRecorder = undoRecorder())
        {
            writeUndoHead(pRecorder, kReaddReferenceUndo);
            pRecorder->writeSoftPointerId(id);
        }
        return;
    }
    case kReaddReferenceUndo:
        addBlockReference(this, pFiler->readSoftPointerId());
        return;
    case kRemoveReferenceUndo:
    {
        const WzDbObjectId id = pFiler->readSoftPointerId();
        const std::int32_t position = pFiler->readInt32();
        // The slot is filled again if it still exists and is still empty, so the reference returns
        // to its old place. If the list has changed in the meantime, the reference is added at the
        // end, and addBlockReference files the undo record for that.
        if (position >= 0 && std::uint32_t(position) < pImpl->m_blockRefIds.length() &&
            pImpl->m_blockRefIds[std::uint32_t(position)].isNull())
        {
            requestNewUndoRecord(pImpl->m_pDatabase);
            requireWriteOpen(false, true);
            if (WzDbDwgFiler* pRecorder = undoRecorder())
            {
                writeUndoHead(pRecorder, kReremoveReferenceUndo);
                pRecorder->writeSoftPointerId(id);
            }
            pImpl->m_blockRefIds.setAt(std::uint32_t(position), id);
        }
        else
            addBlockReference(this, id);
        return;
    }
    case kReremoveReferenceUndo:
        removeBlockReference(this, pFiler->readSoftPointerId());
        return;
    // An opcode not known here is ignored and changes nothing in the record.
    default:
        return;
    }
}
