/*
 * Runs the life of a database object: how it is opened for change, recorded for undo, erased,
 * announced to its reactors and closed. Open mode, change marks and undo levels are flags and
 * counters in WzDbObjectImpl, while owner and erased state live in the stub behind the object's
 * id. requireWriteOpen sets the modified mark and prepares undo; undoRecorder then yields a filer
 * for a partial record, which applyPartialUndo later reads back. Releasing an open object ends in
 * releaseStep, where downgradeOpen sends the collected marks out as notifications and clears them.
 */
#include "database/annotation/WzDbContextDataSet.h"
#include "database/objectmodel/WzDbObject.h"

#include "database/curves/WzEntityContainer.h"

#include "database/audit/WzAuditInfo.h"
#include "database/objectmodel/WzDbErrors.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzDbObjectReactor.h"
#include "database/objectmodel/WzDbSideRecord.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objectmodel/WzXDataBuffer.h"
#include "database/objectmodel/WzLockPool.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/undo/WzDbUndoFiler.h"
#include "database/undo/WzDbUndoXlateFiler.h"
#include "gi/gsinterface/WzGsNode.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/objects/WzRxOverrule.h"

WZ_DB_DEFINE_MEMBERS(WzDbObject, WzGiDrawable, AcDbObject)

namespace
{
WzString className(const WzDbObject* pObject)
{
    const WzRxClass* pClass = pObject ? pObject->dynamicClass() : nullptr;
    return pClass ? pClass->className() : WzString();
}

// Clears a flag when the scope ends, also when a receiver throws.
class FlagScope
{
public:
    FlagScope(WzDbObjectImpl* pImpl, std::uint32_t bits) : m_pImpl(pImpl), m_bits(bits) { pImpl->setFlags(bits); }
    ~FlagScope() { m_pImpl->clearFlags(m_bits); }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    WzDbObjectImpl* m_pImpl;
    std::uint32_t m_bits;
};
} // namespace

// ------------------------------------------------------------ implementation

WzDbObjectImpl::WzDbObjectImpl() = default;

const WzDbObjectRareData& WzDbObjectImpl::rareObjectData() const noexcept
{
    return wzsiderecord::recordOrEmpty(m_pRareObjectData);
}

WzDbObjectRareData& WzDbObjectImpl::editRareObjectData()
{
    return wzsiderecord::recordForChange(m_pRareObjectData);
}

void WzDbObjectImpl::setPagingWords(std::uint64_t word, std::uint64_t tally)
{
    // Two zeros for an object without a rare record change nothing, so the object is left without
    // one.
    if (!word && !tally && !m_pRareObjectData) return;
    WzDbObjectRareData& rare = editRareObjectData();
    rare.m_nPagingWord = word;
    rare.m_nPagingTally = tally;
}

WzDbObjectImpl::~WzDbObjectImpl()
{
    // The graphics node points back at this drawable, so it is told before the memory goes.
    if (m_pGsNode) m_pGsNode->drawableDestroyed();
    delete m_pXData;
}

void WzDbObjectImpl::setModified(bool bModified)
{
    // Clearing also drops the extended data mark, which would otherwise be announced again at the
    // next close; the graphics mark is left as it is.
    if (bModified)
        setFlags(kModified);
    else
        clearFlags(kModified | kXDataChanged);
}

void WzDbObjectImpl::ownedObjectModified(WzDbObject*) {}

const WzDbObjectId& WzDbObjectImpl::ownerId() const noexcept
{
    // The owner is kept in the stub, not in the object, so an object without an id has no owner.
    return m_id.isNull() ? WzDbObjectId::kNull : m_id.stub()->ownerId();
}

void WzDbObjectImpl::setOwnerIdRaw(const WzDbObjectId& ownerId)
{
    // Writes the stub directly: unlike WzDbObject::setOwnerId it asks for no write open, sets no
    // modified mark and records no undo.
    if (m_id.isNull()) throw WzError(eObjectNotInDatabase);
    m_id.stub()->setOwnerId(ownerId);
}

void WzDbObjectImpl::setErased(bool bErased) noexcept
{
    if (m_id.isNull()) return;
    if (bErased)
        m_id.stub()->setFlags(WzDbStub::kErased);
    else
        m_id.stub()->clearFlags(WzDbStub::kErased);
}

// Every fan-out: transient reactors of a snapshot that are still listed, then
// the persistent reactors of a snapshot other than the object itself, each
// opened for notify; the notifying bit is held throughout.
template <class TransientCall, class PersistentCall>
static void fanOut(WzDbObjectImpl* pImpl, TransientCall&& transient, PersistentCall* pPersistent)
{
    // Nobody to tell (most objects, each told several times as it closes):
    // the bit would be set and cleared with nothing between, so neither is
    // done. Inside another fan-out the bit is left to the usual path.
    if (pImpl->transientReactors().isEmpty() && (!pPersistent || pImpl->m_persistentReactors.isEmpty()) &&
        !pImpl->isSet(WzDbObjectImpl::kNotifying))
        return;
    FlagScope notifying(pImpl, WzDbObjectImpl::kNotifying);
    // The copy holds counted pointers, so a reactor that takes itself off the list during its call
    // lives until the loop is over; one removed by an earlier reactor is passed by.
    const WzDbObjectReactorArray snapshot = pImpl->transientReactors();
    for (const WzSmartPtr<WzDbObjectReactor>& pReactor : snapshot)
        if (pImpl->transientReactors().contains(pReactor)) transient(pReactor.get());
    if (!pPersistent) return;
    // The ids are not checked against the live list again: a persistent reactor removed by an
    // earlier receiver is still told. One that cannot be opened is skipped without an error.
    const WzDbObjectIdArray ids = pImpl->m_persistentReactors;
    for (const WzDbObjectId& id : ids)
    {
        if (id == pImpl->m_id) continue;
        WzDbObjectPtr pReactorObject;
        if (id.openObject(pReactorObject, WzDb::kForNotify, true) != eOk) continue;
        (*pPersistent)(pReactorObject.get());
        WzDbObjectImpl::getImpl(pReactorObject.get())->clearFlags(WzDbObjectImpl::kOpenForNotify);
    }
}

// Defines one notification that passes only the object itself. Modify, for example, becomes
// notifyModify, which calls onModify on the transient reactors first and on the persistent ones
// after them. Notifications with further arguments are written out below.
#define WZ_FAN_OUT(Name, ...)                                                                   \
    void WzDbObjectImpl::notify##Name(WzDbObject* pObject)                                      \
    {                                                                                           \
        auto persistent = [pObject](WzDbObject* pReceiver) { pReceiver->on##Name(pObject); };   \
        fanOut(this, [pObject](WzDbObjectReactor* pReactor) { pReactor->on##Name(pObject); },   \
               &persistent);                                                                    \
    }

WZ_FAN_OUT(OpenForModify)
WZ_FAN_OUT(Modify)
WZ_FAN_OUT(ModifyGraphics)
WZ_FAN_OUT(UndoModify)
WZ_FAN_OUT(ModifyXData)
WZ_FAN_OUT(AppendUndone)
WZ_FAN_OUT(AppendRedone)
#undef WZ_FAN_OUT

void WzDbObjectImpl::notifyErase(WzDbObject* pObject, bool bErased)
{
    auto persistent = [pObject, bErased](WzDbObject* pReceiver) { pReceiver->onErase(pObject, bErased); };
    fanOut(this, [pObject, bErased](WzDbObjectReactor* pReactor) { pReactor->onErase(pObject, bErased); },
           &persistent);
}

void WzDbObjectImpl::notifyCopied(WzDbObject* pObject, const WzDbObject* pCopy)
{
    auto persistent = [pObject, pCopy](WzDbObject* pReceiver) { pReceiver->onCopy(pObject, pCopy); };
    fanOut(this, [pObject, pCopy](WzDbObjectReactor* pReactor) { pReactor->onCopy(pObject, pCopy); }, &persistent);
}

void WzDbObjectImpl::notifySubObjectModified(WzDbObject* pObject, const WzDbObject* pSubObject)
{
    auto persistent = [pObject, pSubObject](WzDbObject* pReceiver) {
        pReceiver->onSubObjectModified(pObject, pSubObject);
    };
    fanOut(
        this, [pObject, pSubObject](WzDbObjectReactor* pReactor) { pReactor->onSubObjectModified(pObject, pSubObject); },
        &persistent);
}

void WzDbObjectImpl::notifyClose(WzDbObject*, const WzDbObjectId& id)
{
    // Receivers get the id alone, not the object. It is captured by reference and must outlive the
    // fan-out; sendCloseNotifications passes its own local copy.
    auto persistent = [&id](WzDbObject* pReceiver) { pReceiver->onClose(id); };
    fanOut(this, [&id](WzDbObjectReactor* pReactor) { pReactor->onClose(id); }, &persistent);
}

void WzDbObjectImpl::notifyLeaveMemory(WzDbObject* pObject)
{
    // The object goes whatever a reactor does: every reactor hears of it, and
    // a failing one is counted and reported instead of stopping the others.
    using None = void (*)(WzDbObject*);
    // Taken before the reactors run, for use in the handler. The null persistent call at the end
    // makes fanOut stop after the transient reactors, so persistent reactors do not hear of an
    // object leaving memory.
    WzDbDatabase* pDb = m_pDatabase;
    fanOut(this,
           [pObject, pDb](WzDbObjectReactor* pReactor)
           {
               try
               {
                   pReactor->onLeaveMemory(pObject);
               }
               catch (...)
               {
                   wzDbReportNotificationFailure(pDb);
               }
           },
           static_cast<None*>(nullptr));
}

// ------------------------------------------------------------------ object

WzDbObject::WzDbObject() : m_pImpl(new WzDbObjectImpl()) {}

// Takes over pImpl: the destructor deletes it, so it must come from new and belong to no other
// object.
WzDbObject::WzDbObject(WzDbObjectImpl* pImpl) noexcept : m_pImpl(pImpl) {}

WzDbObject::~WzDbObject()
{
    delete m_pImpl;
}

void WzDbObject::addReference()
{
    m_pImpl->m_nRefCount.fetch_add(1, std::memory_order_relaxed);
}

std::uint32_t WzDbObject::referenceCount() const
{
    return std::uint32_t(m_pImpl->m_nRefCount.load(std::memory_order_acquire));
}

void WzDbObject::releaseReference()
{
    // The database and its threading mode are read first, because the object may be gone once
    // releaseStep returns. An object without an id is treated as single-threaded.
    WzDbDatabase* pDb = m_pImpl->m_id.isNull() ? nullptr : m_pImpl->m_pDatabase;
    const int mtMode = pDb ? pDb->impl()->m_multiThreadedMode : WzDbDatabase::kSingleThreaded;
    if (mtMode == WzDbDatabase::kMTRendering)
    {
        // While rendering on several threads the count is read and acted on under the stub's lock,
        // so two releases cannot both see a count of 2 and both close. After releaseStep only the
        // guard is used, never the object.
        WzLockPool::Guard guard;
        WzLockPool::lockObject(guard, m_pImpl->m_id.stub(), pDb);
        try
        {
            releaseStep(m_pImpl->m_nRefCount.load());
        }
        catch (...)
        {
            WzLockPool::unlockObject(guard);
            throw;
        }
        WzLockPool::unlockObject(guard);
        return;
    }
    // While loading on several threads a release that leaves other references behind is just a
    // decrement: nothing is closed and no notification goes out. Only a count below 2 goes on to
    // releaseStep.
    if (mtMode == WzDbDatabase::kMTLoading && pDb->isLoadOnDemand() && m_pImpl->m_nRefCount.load() >= 2)
    {
        m_pImpl->m_nRefCount.fetch_sub(1);
        return;
    }
    releaseStep(m_pImpl->m_nRefCount.load());
}

// Decides by the count before this release. 2 with an id and an open object means that only the
// stub keeps it afterwards, so it is closed; 1 means that nobody does, so it is destroyed; any
// other count is simply lowered.
void WzDbObject::releaseStep(std::int32_t countBefore)
{
    WzDbObjectImpl* pImpl = m_pImpl;
    // A reference that is not an open (a class query on a closed object takes
    // one) is only dropped: there is nothing to close.
    if (countBefore == 2 && !pImpl->m_id.isNull() && pImpl->isSet(WzDbObjectImpl::kOpenForRead))
    {
        // The stub holds the other reference: close.
        downgradeOpen();
        // Most closes find it clear: no atomic change for them.
        if (pImpl->isSet(WzDbObjectImpl::kNewlyCreated)) pImpl->clearFlags(WzDbObjectImpl::kNewlyCreated);
        // The close has run foreign code, so the count is read again. If a receiver kept a
        // reference it is now 3 rather than 2, and the object must stay open for that holder.
        const std::int32_t expected = pImpl->m_id.isNull() ? 1 : 2;
        if (pImpl->m_nRefCount.load() == expected) pImpl->setOpenMode(WzDb::kNotOpen);
        pImpl->m_nRefCount.fetch_sub(1);
        return;
    }
    if (countBefore == 1)
    {
        // An object whose stub carries kResolverOther goes without telling its reactors.
        const bool bUnloadResolver =
            !pImpl->m_id.isNull() && pImpl->m_id.stub()->isSet(WzDbStub::kResolverOther);
        if (!bUnloadResolver)
        {
            // Reactors may query the object and take references while they are told. The read mode
            // lets the queries pass, and the extra reference lifts the count from 1 to 2: a
            // reactor's own pointer makes it 3, and dropping that only returns it to 2 instead of
            // destroying the object a second time.
            pImpl->setOpenMode(WzDb::kForRead);
            pImpl->m_nRefCount.fetch_add(1);
            try
            {
                pImpl->notifyLeaveMemory(this);
            }
            catch (...)
            {
                // The object goes all the same; the failure is counted and reported.
                wzDbReportNotificationFailure(pImpl->m_pDatabase);
            }
            pImpl->m_nRefCount.fetch_sub(1);
        }
        pImpl->setOpenMode(WzDb::kNotOpen);
        // Nothing may touch the object or its implementation after this.
        delete this;
        return;
    }
    pImpl->m_nRefCount.fetch_sub(1);
}

bool WzDbObject::isPersistent() const
{
    return !objectId().isNull();
}

WzDbObjectId WzDbObject::id() const
{
    return objectId();
}

void WzDbObject::setGsNode(WzGsCache* pCache)
{
    requireReadOpen()->m_pGsNode = pCache;
}

WzGsCache* WzDbObject::gsNode() const
{
    return requireReadOpen()->m_pGsNode;
}

// --- life ------------------------------------------------------------------

void WzDbObject::setOwnerId(const WzDbObjectId& ownerId)
{
    // The graphics mark is put back as it was once the write step is done, so a change of owner by
    // itself neither announces changed graphics at close nor hides a change made earlier.
    const bool bGraphics = m_pImpl->isSet(WzDbObjectImpl::kGraphicsChanged);
    requireWriteOpen(true, true);
    // requireWriteOpen returns early for an object without an id, so the missing stub has to be
    // caught here.
    if (m_pImpl->m_id.isNull()) throw WzError(eObjectNotInDatabase);
    m_pImpl->m_id.stub()->setOwnerId(ownerId);
    if (bGraphics)
        m_pImpl->setFlags(WzDbObjectImpl::kGraphicsChanged);
    else
        m_pImpl->clearFlags(WzDbObjectImpl::kGraphicsChanged);
}

WzResult WzDbObject::subOpen(int)
{
    return eOk;
}

void WzDbObject::subClose()
{
    // Runs at each close that no overrule takes over, closes of read opens included; the write and
    // change tests keep those from storing anything. It has to come before sendCloseNotifications,
    // which clears the modified and newly created marks tested here.
    WzDbContextDataSet* pSet = m_pImpl->objectContextData();
    // A set that was never read from its storage holds nothing to write;
    // reading a drawing writes nothing back.
    if (!pSet || !pSet->isRead() || !isWriteEnabled() || !(isModified() || isNewlyCreated())) return;
    WzDbDatabase* pDb = database();
    if (!pDb || pDb->impl()->isReadingFile()) return;
    // Closing runs where nothing may be thrown (a pointer's release): a set
    // whose storage cannot be written (an extension dictionary of another
    // class, read from a damaged file) stays in memory, counted and reported.
    try
    {
        pSet->writeToExtensionDictionary(this);
    }
    catch (const WzError&)
    {
        wzDbReportNotificationFailure(pDb);
    }
}

WzResult WzDbObject::subErase(bool)
{
    return eOk;
}

// --- receivers (empty) ---------------------------------------------------------

void WzDbObject::onCopy(const WzDbObject*, const WzDbObject*) {}
void WzDbObject::onErase(const WzDbObject*, bool) {}
void WzDbObject::onSubObjectModified(const WzDbObject*, const WzDbObject*) {}
void WzDbObject::onOpenForModify(const WzDbObject*) {}
void WzDbObject::onModify(const WzDbObject*) {}
void WzDbObject::onUndoModify(const WzDbObject*) {}
void WzDbObject::onModifyXData(const WzDbObject*) {}
void WzDbObject::onAppendUndone(const WzDbObject*) {}
void WzDbObject::onAppendRedone(const WzDbObject*) {}
void WzDbObject::onClose(const WzDbObjectId&) {}
void WzDbObject::onModifyGraphics(const WzDbObject*) {}

// --- queries -----------------------------------------------------------------

namespace
{
// Out of line, so that the open-state checks of every call stay small.
[[noreturn, gnu::noinline, gnu::cold]] void throwNotOpenedForRead()
{
    throw WzError(eNotOpenedForRead);
}
} // namespace

WzDbObjectImpl* WzDbObject::requireReadOpen(const WzDbObject* pObject)
{
    if (!pObject || !pObject->m_pImpl->isSet(WzDbObjectImpl::kOpenForRead)) [[unlikely]]
        throwNotOpenedForRead();
    return pObject->m_pImpl;
}

WzDbObjectImpl* WzDbObject::requireReadOpen() const
{
    if (!m_pImpl->isSet(WzDbObjectImpl::kOpenForRead)) [[unlikely]]
        throwNotOpenedForRead();
    return m_pImpl;
}

void WzDbObject::requireNotifyOpen() const
{
    if (!m_pImpl->isSet(WzDbObjectImpl::kOpenForNotify)) throw WzError(eInvalidOpenState);
}

WzDbObjectId WzDbObject::objectId() const
{
    return requireReadOpen()->m_id;
}

bool WzDbObject::isDatabaseResident() const
{
    return !objectId().isNull();
}

WzDbDatabase* WzDbObject::database() const
{
    return requireReadOpen()->m_pDatabase;
}

WzDbObjectId WzDbObject::ownerId() const
{
    return requireReadOpen()->ownerId();
}

WzDbHandle WzDbObject::handle() const
{
    return requireReadOpen()->m_id.handleRef();
}

bool WzDbObject::isErased() const
{
    const WzDbObjectImpl* pImpl = requireReadOpen();
    // An object cut from its stub by erase has no erased state left to ask for; the flag set there
    // answers instead.
    if (pImpl->m_id.isNull()) return pImpl->isSet(WzDbObjectImpl::kDiscardedByErase);
    return pImpl->m_id.isErased();
}

bool WzDbObject::eraseStatusChanged() const
{
    // Compares the state now with the one noted at open. An object opened alive, erased and
    // revived before its close counts as unchanged.
    const WzDbObjectImpl* pImpl = requireReadOpen();
    const bool erasedNow = !pImpl->m_id.isNull() && pImpl->m_id.isErased();
    return pImpl->isSet(WzDbObjectImpl::kErasedWhenOpened) != erasedNow;
}

bool WzDbObject::isProxy() const noexcept { return m_pImpl->isSet(WzDbObjectImpl::kProxy); }
bool WzDbObject::isCloneInProgress() const noexcept { return m_pImpl->isSet(WzDbObjectImpl::kCloneInProgress); }
bool WzDbObject::isGraphicsChanged() const noexcept { return m_pImpl->isSet(WzDbObjectImpl::kGraphicsChanged); }
bool WzDbObject::isNewlyCreated() const noexcept { return m_pImpl->isSet(WzDbObjectImpl::kNewlyCreated); }
bool WzDbObject::isUndoing() const noexcept { return m_pImpl->isSet(WzDbObjectImpl::kOpenForUndo); }
bool WzDbObject::isWriteEnabled() const noexcept { return m_pImpl->isSet(WzDbObjectImpl::kOpenForWrite); }
bool WzDbObject::isNotifyEnabled() const noexcept { return m_pImpl->isSet(WzDbObjectImpl::kOpenForNotify); }
bool WzDbObject::isReadEnabled() const noexcept { return m_pImpl->isSet(WzDbObjectImpl::kOpenForRead); }
bool WzDbObject::isNotifying() const noexcept { return m_pImpl->isSet(WzDbObjectImpl::kNotifying); }
bool WzDbObject::isModified() const noexcept
{
    return m_pImpl->isSet(WzDbObjectImpl::kModified | WzDbObjectImpl::kGraphicsChanged);
}

// --- filing and undo -----------------------------------------------------------


// Undo and page records go through writeDwg, so the base's common data and
// the extended data travel with them: the base is filed whole.
const WzRxClass* WzDbObject::filedStateClass() const
{
    return desc();
}

bool WzDbObject::filesWholeState() const
{
    const WzRxClass* pClass = dynamicClass();
    // A derived class that inherits filedStateClass unchanged still names the base here and so
    // answers false; it has to name itself once its own filing covers all of its state.
    return pClass && filedStateClass() == pClass;
}

namespace
{
// Starts the base's partial undo records. applyPartialUndo reads the opcode back itself, so
// whatever a writer adds after the head must match, in order and type, the reads in that opcode's
// case.
void writeClassAndOpcode(WzDbDwgFiler* pRecorder, std::int16_t opcode)
{
    wzWriteUndoHead(pRecorder, WzDbObject::desc(), opcode);
}
} // namespace

// The -1 also tells applyPartialUndo that no owner id follows. A record with a real position must
// have the owner's hard pointer id right after it.
void WzDbObject::writeEraseUndo(WzDbDwgFiler* pRecorder, bool erasing) const
{
    if (!pRecorder) return;
    writeClassAndOpcode(pRecorder, erasing ? kEraseUndoOpcode : kUnEraseUndoOpcode);
    // The position in an owning block's entity list; -1: not kept.
    pRecorder->writeInt32(-1);
}

// Here undoAppend says what replaying the record will do: the undo opcode erases the object, the
// redo opcode revives it.
void WzDbObject::writeAppendUndo(WzDbDwgFiler* pRecorder, bool undoAppend) const
{
    if (!pRecorder) return;
    writeClassAndOpcode(pRecorder, undoAppend ? kUndoAppendOpcode : kRedoAppendOpcode);
}

void WzDbObject::writeLevelsUndo(WzDbUndoFiler* pUndoFiler) const
{
    if (!pUndoFiler) return;
    // Must run before requireWriteOpen raises the levels, since the record has to hold the old
    // ones: an object enrolled at depth 1 and touched at depth 2 files transaction level 1.
    pUndoFiler->writeObjectRecord(this, false);
    writeClassAndOpcode(pUndoFiler, kEnrolmentUndoOpcode);
    pUndoFiler->writeInt32(m_pImpl->m_nTransactionLevel);
    pUndoFiler->writeInt32(m_pImpl->m_nUndoLevel);
}

void WzDbObject::writeXlateUndoHead(WzDbDwgFiler* pRecorder)
{
    if (pRecorder) writeClassAndOpcode(pRecorder, kXlateUndoOpcode);
}

void WzDbObject::writeContainerUndoMarker(WzDbDwgFiler* pRecorder)
{
    if (pRecorder) writeClassAndOpcode(pRecorder, kContainerUndoOpcode);
}

void WzDbObject::applyPartialUndo(WzDbDwgFiler* pFiler, WzRxClass* pClass)
{
    // Records headed by another class are refused, so a derived class has to take its own before
    // it hands the rest to the base.
    if (pClass != WzDbObject::desc()) throw WzError(eNotThatKindOfClass);
    const std::int16_t opcode = pFiler->readInt16();
    switch (opcode)
    {
    case kEraseUndoOpcode:
    case kUnEraseUndoOpcode:
    {
        // The position decides whether an owner id follows, so that id has to be read even when it
        // is not used; otherwise the filer would stand in the middle of the record.
        const std::int32_t position = pFiler->readInt32();
        // With a position the object goes back into its owner's entity list
        // there (when the list lost it) and that owner is its owner again.
        const WzDbObjectId owner = position != -1 ? pFiler->readHardPointerId() : WzDbObjectId();
        if (position >= 0 && !owner.isNull()) restoreListPosition(owner, position);
        // A record made by erasing revives, and one made by reviving erases. erase writes the
        // opposite record itself, which is what redo then replays.
        const WzResult result = erase(opcode == kUnEraseUndoOpcode);
        if (result != eOk) throw WzError(result);
        return;
    }
    case kUndoAppendOpcode:
    case kRedoAppendOpcode:
    {
        // Set before erase, which then files an append record instead of an erase record. The
        // close afterwards uses the same flag to tell of an undone or redone append, and clears
        // it.
        m_pImpl->setFlags(WzDbObjectImpl::kAppendUndo);
        const WzResult result = erase(opcode == kUndoAppendOpcode);
        if (result != eOk) throw WzError(result);
        return;
    }
    case kEnrolmentUndoOpcode:
    {
        // Both levels are read before the test below, so the filer stands behind the record
        // whichever way it goes.
        const std::int32_t transactionLevel = pFiler->readInt32();
        const std::int32_t undoLevel = pFiler->readInt32();
        // A user's undo or redo leaves the levels alone; an aborted
        // transaction gives them back.
        WzDbDatabase* pDb = m_pImpl->m_pDatabase;
        if (pDb && (pDb->impl()->m_stateFlags & WzDbDatabaseImpl::kUndoReplaying)) return;
        m_pImpl->m_nTransactionLevel = transactionLevel;
        m_pImpl->m_nUndoLevel = undoLevel;
        m_pImpl->clearFlags(WzDbObjectImpl::kOpenForUndo);
        return;
    }
    case kContainerUndoOpcode:
        // The marker carries no data and nothing is restored: replaying it marks the container as
        // modified and files the same marker for the opposite direction.
        requireWriteOpen(false, true);
        writeContainerUndoMarker(undoRecorder());
        return;
    case kXDataUndoOpcode:
    {
        requireWriteOpen(false, true);
        // The extended data of now, for redo, before the old block is read.
        if (WzDbDwgFiler* pRecorder = undoRecorder())
        {
            writeClassAndOpcode(pRecorder, kXDataUndoOpcode);
            m_pImpl->writeXDataDwg(pRecorder);
        }
        m_pImpl->readXDataDwg(this, pFiler);
        // Makes the close send the extended data notification.
        m_pImpl->setFlags(WzDbObjectImpl::kXDataChanged);
        return;
    }
    case kAddReactorUndoOpcode:
        // Undoing an added reactor removes it, and the case below does the reverse. The method
        // called files its own opposite record, so redo needs nothing more here.
        removePersistentReactor(pFiler->readSoftPointerId());
        return;
    case kRemoveReactorUndoOpcode:
        addPersistentReactor(pFiler->readSoftPointerId());
        return;
    case kTransferIdentityUndoOpcode: replayIdentityTransfer(pFiler); return;
    case kSwapIdUndoOpcode:
    case kSwapIdUndoOpcode + 1:
    case kSwapIdUndoOpcode + 2:
    case kSwapIdUndoOpcode + 3:
    {
        // The two low bits of the distance from the first opcode are the two switches of
        // swapIdWith: a distance of 2 gives false and true, 3 gives true for both.
        const int swapped = opcode - kSwapIdUndoOpcode;
        swapIdWith(pFiler->readSoftPointerId(), (swapped & 1) != 0, (swapped & 2) != 0);
        return;
    }
    case kXlateUndoOpcode: replayIdTranslation(pFiler); return;
    default:
        // Other opcodes are not the base's.
        return;
    }
}

void WzDbObject::restoreListPosition(const WzDbObjectId& ownerId, std::int32_t position)
{
    WzDbObjectPtr pOwner;
    // An owner that cannot be opened, or that keeps no entity list, leaves everything as it is
    // without an error; the caller still goes on to the erase step.
    if (ownerId.openObject(pOwner, WzDb::kForWrite, true) != eOk || !pOwner) return;
    WzEntityContainer* pList = WzDbObjectImpl::getImpl(pOwner.get())->entityContainer();
    if (!pList) return;
    const WzDbObjectId own = objectId();
    // Inserts only when the list has lost the object, so replaying never lists it twice.
    if (pList->indexOf(own) < 0) pList->insertAtIndex(position, own);
    if (ownerId != this->ownerId()) setOwnerId(ownerId);
    // The mark is set directly and not through requireWriteOpen, so the owner announces a change
    // at close without an undo record being written by this step.
    WzDbObjectImpl::getImpl(pOwner.get())->setModified(true);
}

void WzDbObject::replayIdTranslation(WzDbDwgFiler* pFiler)
{
    WzStaticRxObject<WzDbUndoXlateFiler> xlate(database());
    // Pairs up to the null id: each id read back as the first becomes the
    // second.
    for (WzDbObjectId from = pFiler->readSoftPointerId(); !from.isNull(); from = pFiler->readSoftPointerId())
        xlate.addPair(from, pFiler->readSoftPointerId());
    // Forces a record even when this transaction level already has one; requireWriteOpen takes the
    // bit away again.
    if (WzDbDatabase* pDb = database()) pDb->impl()->m_stateFlags |= WzDbDatabaseImpl::kRecordAgain;
    requireWriteOpen(false, true);
    if (WzDbDwgFiler* pRecorder = undoRecorder())
    {
        // Redo translates the other way.
        wzWriteUndoHead(pRecorder, WzDbObject::desc(), kXlateUndoOpcode);
        for (const auto& pair : xlate.pairs())
        {
            pRecorder->writeSoftPointerId(pair.second);
            pRecorder->writeSoftPointerId(pair.first);
        }
        // The null id ends the list, as the reading loop above expects. The whole list is filed
        // before the object's own ids are translated.
        pRecorder->writeSoftPointerId(WzDbObjectId());
    }
    xlate.translateObject(this);
}

// --- change control ------------------------------------------------------------

void WzDbObject::requireWriteOpen(const WzDbObject* pObject, bool autoUndo, bool recordModified)
{
    // There is no object to name, so the error carries a null id and an empty name.
    if (!pObject) throw WzError_WithId(eNotOpenedForWrite, WzDbObjectId(), WzString());
    WzDbObjectImpl* pImpl = pObject->m_pImpl;
    if (!pImpl->isSet(WzDbObjectImpl::kOpenForWrite))
        throw WzError_WithId(eNotOpenedForWrite, pImpl->m_id, className(pObject));
    // An object outside a database passes once it is open for write: it gets no modified mark from
    // here, sends no notification and records no undo.
    if (!pObject->isDatabaseResident()) return;
    WzDbDatabase* pDb = pImpl->m_pDatabase;
    if (!pDb) return;
    WzDbDatabaseImpl* pDbImpl = pDb->impl();
    const std::int32_t depth = pDb->numActiveTransactions();
    if (recordModified)
    {
        // Only the first change since the last close is announced; later calls find the mark set.
        // It is set before the receivers run, so one that calls back into this check does not
        // start the announcement again.
        const bool bWasModified = pImpl->isSet(WzDbObjectImpl::kModified);
        pImpl->setModified(true);
        if (!bWasModified)
        {
            WzDbObject* pMutable = const_cast<WzDbObject*>(pObject);
            pImpl->notifyOpenForModify(pMutable);
            pDb->notifyObjectOpenedForModify(pObject);
        }
    }
    // The write-open step never makes the undo filer; outside transactions
    // nothing is recorded before the first undo mark.
    WzDbUndoFiler* pFiler = pDbImpl->undoFiler(false);
    if (pFiler && depth == 0 && !pFiler->hasUndoMark()) pFiler = nullptr;

    if (recordModified && depth > 0 && pImpl->m_nTransactionLevel < depth)
    {
        // Enrolment: the object stays open until the outermost transaction
        // ends; the record gives back its levels when the transaction aborts.
        WzDbObject* pMutable = const_cast<WzDbObject*>(pObject);
        // With 2 active transactions and an object last enrolled at level 1, the levels are filed
        // as they are and only then raised to 2. The undo filer made here also serves the object's
        // own record below when there was none before.
        pImpl->setFlags(WzDbObjectImpl::kTransactionResident);
        pDbImpl->enrol(pMutable, depth);
        if (WzDbUndoFiler* pEnrolFiler = pDbImpl->undoFiler(true))
        {
            pObject->writeLevelsUndo(pEnrolFiler);
            if (!pFiler) pFiler = pEnrolFiler;
        }
        pImpl->m_nTransactionLevel = depth;
    }

    std::uint32_t& state = pDbImpl->m_stateFlags;
    // Records at most one whole state per transaction level. At depth 2 with undo level 1 a call
    // with autoUndo files the whole object and sets the level to 2; the next call finds 2 < 2
    // false and falls through to the end, which clears the partial bit, so undoRecorder gives no
    // filer and no partial record follows. Without autoUndo the level stays at 1, so the next
    // change is recorded as well.
    if (pFiler && pImpl->m_nUndoSuppression.load() == 0 &&
        ((state & WzDbDatabaseImpl::kRecordAgain) || pImpl->m_nUndoLevel < depth))
    {
        // Only tells the filer that a partial record of this object will come; neither the
        // modified mark nor the undo level is touched.
        if (!recordModified)
        {
            state |= WzDbDatabaseImpl::kPartialUndoRecord;
            pFiler->expectPartialRecordOf(pObject);
            return;
        }
        if (autoUndo)
            state &= ~std::uint32_t(WzDbDatabaseImpl::kPartialUndoRecord);
        else
            state |= WzDbDatabaseImpl::kPartialUndoRecord;
        pFiler->writeObjectRecord(pObject, autoUndo);
        if (autoUndo) pImpl->m_nUndoLevel = depth;
        state &= ~std::uint32_t(WzDbDatabaseImpl::kRecordAgain);
        return;
    }
    state &= ~std::uint32_t(WzDbDatabaseImpl::kPartialUndoRecord | WzDbDatabaseImpl::kRecordAgain);
}

std::int32_t WzDbObject::suspendUndoRecording(bool on)
{
    // Both directions return the count before the call. Two calls with true give 0 and 1, and
    // ending them gives 2 and 1. A further false finds 0, changes nothing and returns 0; the
    // exchange loop keeps the count from falling below zero when threads lower it together.
    std::atomic<std::int32_t>& counter = m_pImpl->m_nUndoSuppression;
    if (on) return counter.fetch_add(1);
    std::int32_t value = counter.load();
    while (value > 0 && !counter.compare_exchange_weak(value, value - 1)) {}
    return value;
}

WzDbDwgFiler* WzDbObject::undoRecorder() const
{
    // Call it right after requireWriteOpen with autoUndo false: that step sets the partial bit
    // tested below. The bit belongs to the database and not to the object, so a write step on
    // another object in between changes the answer. Null means that nothing is to be recorded, and
    // callers test for it.
    if (!m_pImpl->isSet(WzDbObjectImpl::kOpenForWrite)) throw WzError(eNotOpenedForWrite);
    WzDbDatabase* pDb = m_pImpl->m_id.isNull() ? nullptr : m_pImpl->m_pDatabase;
    if (!pDb || m_pImpl->m_nUndoSuppression.load() > 0) return nullptr;
    if (!(pDb->impl()->m_stateFlags & WzDbDatabaseImpl::kPartialUndoRecord)) return nullptr;
    return pDb->impl()->undoFiler(false);
}

WzResult WzDbObject::upgradeOpen()
{
    requireReadOpen();
    if (isWriteEnabled()) return eOk;
    // The temporary pointer does the write open through the id. When it goes, the caller's
    // reference and the stub's remain, so its release only lowers the count and the object stays
    // open for write.
    WzDbObjectPtr pTemp;
    return m_pImpl->m_id.openObject(pTemp, WzDb::kForWrite, true);
}

void WzDbObject::downgradeOpen()
{
    // Closes the object without dropping a reference; releaseStep and the discard in erase call
    // it. An object without an id has nothing to close, and one open only for read gets no further
    // than subClose or its overrule.
    WzDbObjectImpl* pImpl = requireReadOpen();
    if (pImpl->m_id.isNull()) return;
    WzDbDatabase* pDb = pImpl->m_pDatabase;
    if (pDb)
    {
        requireReadOpen(pDb);
        // The database's own record stays open. Stubs of one database are
        // equal only when they are the same; only across databases does the
        // comparison follow redirections.
        const WzDbStub* pDbStub = WzDbObjectImpl::getImpl(pDb)->m_id.stub();
        const WzDbStub* pOwnStub = pImpl->m_id.stub();
        if (pDbStub == pOwnStub) return;
        if (pDbStub && pDbStub->database() != pOwnStub->database() &&
            WzDbObjectImpl::getImpl(pDb)->m_id == pImpl->m_id)
            return;
    }
    // Runs while the change marks are still set, as subClose depends on them; the notifications
    // below clear them. An applicable overrule replaces subClose.
    if (auto* pOverrule = static_cast<WzDbObjectOverrule*>(applicableOverrule(kObjectOverrule)))
        pOverrule->close(this);
    else
        subClose();
    if (!pImpl->isSet(WzDbObjectImpl::kOpenForWrite)) return;
    sendCloseNotifications();
    pImpl->clearFlags(WzDbObjectImpl::kOpenForWrite);
    // The undo filer finishes the object's record here once undo exists.
}

WzResult WzDbObject::erase(bool erasing)
{
    WzDbObjectImpl* pImpl = m_pImpl;
    // Tested before the read check, so an object outside a database gets a result code rather than
    // an exception. Asking for the state the object already has is a success that records and
    // announces nothing.
    if (pImpl->m_id.isNull()) return eNoDatabase;
    requireReadOpen();
    if (pImpl->m_id.isErased() == erasing) return eOk;

    WzResult answer;
    if (auto* pOverrule = static_cast<WzDbObjectOverrule*>(applicableOverrule(kObjectOverrule)))
        answer = pOverrule->erase(this, erasing);
    else
        answer = subErase(erasing);
    if (answer != eOk) return answer;

    // The class or overrule has agreed, and only from here on is anything changed. Partial
    // recording is asked for because the erased state lives in the stub, and a short opcode record
    // is enough to turn it back.
    requireWriteOpen(false, true);
    WzDbDwgFiler* pRecorder = undoRecorder();
    pImpl->setErased(erasing);
    WzDbDatabase* pDb = pImpl->m_pDatabase;
    if (!erasing && pDb) pDb->setLastEntityId(WzDbObjectId());

    if (pRecorder)
    {
        // Erasing an appended object undoes its append (redone by opcode 3);
        // reviving it redoes the append.
        if (pImpl->isSet(WzDbObjectImpl::kAppendUndo))
            writeAppendUndo(pRecorder, !erasing);
        else
            writeEraseUndo(pRecorder, erasing);
    }
    // With no recorder, no undo filer and no transaction holding it, nothing can bring the object
    // back, so a discardable one is cut loose from the database for good.
    if (!pRecorder && erasing && pDb && !pDb->undoFiler(false) &&
        !pImpl->isSet(WzDbObjectImpl::kTransactionResident) && pImpl->isDiscardable())
    {
        // Has to come before the id is cleared: downgradeOpen does nothing for an object without
        // an id, and the erase notification would be lost.
        downgradeOpen();
        pImpl->m_nUndoLevel = 0;
        pImpl->m_nTransactionLevel = 0;
        pImpl->m_nUndoSuppression.store(0);
        pImpl->assignFlags((pImpl->flags() & ~std::uint32_t(WzDbObjectImpl::kDiscardClearMask)) |
                           WzDbObjectImpl::kInitialFlags | WzDbObjectImpl::kDiscardedByErase);
        // Kept aside because the id is cleared next, while the stub still has to be marked. From
        // then on isErased answers from kDiscardedByErase.
        WzDbStub* pStub = pImpl->m_id.stub();
        pImpl->m_id.setNull();
        pImpl->m_extDictId.setNull();
        pStub->markPermanentlyErased();
        pStub->clearFlags(WzDbStub::kAsRead);
    }
    return eOk;
}

bool WzDbObject::markComposedForLoad()
{
    // Answers true once for each stub, so conversion work after loading runs a single time. An
    // object without a stub has nowhere to keep the mark and gets true at every call.
    WzDbStub* pStub = objectId().stub();
    if (!pStub) return true;
    if (pStub->isSet(WzDbStub::kConverted)) return false;
    pStub->setFlags(WzDbStub::kConverted);
    return true;
}

void WzDbObject::composeForLoad(int format, int version)
{
    // Marked first: a conversion that opens other objects may come back here.
    if (!markComposedForLoad()) return;
    WzDbObjectImpl::getImpl(this)->restoreAfterLoad(this, format, version);
}

WzDbObjectPtr WzDbObject::decomposeForSave(int, int version, WzDbObjectId& replacementId, bool& exchangeXData)
{
    // The outputs get their defaults before the class step runs, so one that sets neither leaves a
    // null replacement id and an exchange of extended data. The format is not passed on.
    replacementId = WzDbObjectId();
    exchangeXData = true;
    return subDecomposeForSave(version, replacementId, exchangeXData);
}

WzDbObjectPtr WzDbObject::subDecomposeForSave(int, WzDbObjectId& replacementId, bool&)
{
    replacementId = WzDbObjectId();
    return nullptr;
}

void composeNamedObjectsAfterLoad(WzDbDatabase* pDb)
{
    WzDbDatabaseImpl* pImpl = pDb ? pDb->impl() : nullptr;
    if (!pImpl || pImpl->m_pFilerController) return;
    const WzDbObjectId namedId = pDb->namedObjectsDictionaryId();
    if (namedId.isNull() || namedId.isErased()) return;
    try
    {
        WzDbObjectPtr pNamed;
        if (namedId.openObject(pNamed, WzDb::kForWrite, false) != eOk || !pNamed) return;
        pNamed->composeForLoad(pImpl->m_sourceFileType == 1 ? 1 : 0, pDb->sourceFileVersion());
    }
    catch (const WzError& error)
    {
        // A failed conversion becomes a warning that names the dictionary, so it does not stop the
        // caller; without host services it passes silently. Exceptions other than WzError still go
        // through.
        if (WzDbHostAppServices* pServices = pDb->appServices()) pServices->warning(namedId.stub(), error.code());
    }
}

void WzDbObject::audit(WzAuditInfo* pAuditInfo)
{
    if (!pAuditInfo) throw WzError(eNullObjectPointer);
    if (pAuditInfo->fixErrors())
    {
        requireWriteOpen(true, true);
        // The write step above has already set the modified mark. A count of, say, 4 before and 4
        // after means that nothing was repaired, and the mark is taken back so that the close does
        // not report a change.
        const std::int32_t fixesBefore = pAuditInfo->fixCount();
        m_pImpl->audit(this, pAuditInfo);
        if (pAuditInfo->fixCount() == fixesBefore) m_pImpl->setModified(false);
        return;
    }
    requireReadOpen();
    m_pImpl->audit(this, pAuditInfo);
}

// --- reactors --------------------------------------------------------------------

void WzDbObject::addReactor(WzDbObjectReactor* pReactor) const
{
    // A transient reactor needs only a read open: adding it neither marks the object as modified
    // nor records undo. A null reactor is ignored, and one already listed is not added twice.
    WzDbObjectImpl* pImpl = requireReadOpen();
    if (!pReactor) return;
    const WzSmartPtr<WzDbObjectReactor> p(pReactor);
    if (!pImpl->transientReactors().contains(p)) pImpl->editRareObjectData().m_transientReactors.append(p);
}

void WzDbObject::removeReactor(WzDbObjectReactor* pReactor) const
{
    WzDbObjectImpl* pImpl = requireReadOpen();
    // An object without a rare record has no transient reactors, so none is made just to remove
    // from it.
    if (pImpl->m_pRareObjectData)
        pImpl->m_pRareObjectData->m_transientReactors.remove(WzSmartPtr<WzDbObjectReactor>(pReactor));
}

WzDbObjectReactorArray WzDbObject::reactors() const
{
    return requireReadOpen()->transientReactors();
}

WzDbObjectIdArray WzDbObject::persistentReactors() const
{
    return requireReadOpen()->m_persistentReactors;
}

bool WzDbObject::hasPersistentReactor(const WzDbObjectId& reactorId) const
{
    return requireReadOpen()->m_persistentReactors.contains(reactorId);
}

void WzDbObject::addPersistentReactor(const WzDbObjectId& reactorId)
{
    WzDbObjectImpl* pImpl = requireReadOpen();
    // A reactor already listed returns before the write step, so the object is not marked as
    // modified and nothing is recorded.
    if (pImpl->m_persistentReactors.contains(reactorId)) return;
    // A graphics mark that was clear before the write step is cleared again after it, so a change
    // of reactors alone does not announce changed graphics at close.
    const bool bGraphics = pImpl->isSet(WzDbObjectImpl::kGraphicsChanged);
    requireWriteOpen(false, true);
    pImpl->m_persistentReactors.append(reactorId);
    if (!bGraphics) pImpl->clearFlags(WzDbObjectImpl::kGraphicsChanged);
    if (WzDbDwgFiler* pRecorder = undoRecorder())
    {
        writeClassAndOpcode(pRecorder, kAddReactorUndoOpcode);
        pRecorder->writeSoftPointerId(reactorId);
    }
}

void WzDbObject::removePersistentReactor(const WzDbObjectId& reactorId)
{
    WzDbObjectImpl* pImpl = requireReadOpen();
    if (!pImpl->m_persistentReactors.contains(reactorId)) return;
    const bool bGraphics = pImpl->isSet(WzDbObjectImpl::kGraphicsChanged);
    requireWriteOpen(false, true);
    if (!bGraphics) pImpl->clearFlags(WzDbObjectImpl::kGraphicsChanged);
    pImpl->m_persistentReactors.remove(reactorId);
    if (WzDbDwgFiler* pRecorder = undoRecorder())
    {
        writeClassAndOpcode(pRecorder, kRemoveReactorUndoOpcode);
        // Only the id is filed, not its place: undo goes through addPersistentReactor, which
        // appends it at the end of the list.
        pRecorder->writeSoftPointerId(reactorId);
    }
}

void WzDbObject::notifySubObjectModified(const WzDbObject* pSubObject)
{
    WzDbObjectImpl* pImpl = m_pImpl;
    // A container already marked as modified sends nothing from here; its own close announces the
    // change.
    if (!pSubObject || pImpl->isSet(WzDbObjectImpl::kModified)) return;
    WzEntityContainer* pList = pImpl->entityContainer();
    if (!pList || !pList->isValidSubentityClass(pSubObject->dynamicClass())) return;
    const WzDbHostAppServices* pServices = pImpl->m_pDatabase ? pImpl->m_pDatabase->appServices() : nullptr;
    // With persistent undo on, an erased member makes the container record its whole state, not
    // just a marker.
    if (pServices && pServices->getPersistentUndoMode() && pSubObject->isErased()) requireWriteOpen(true, true);
    // undoRecorder throws for an object not open for write, hence the test first. After the whole
    // record above the partial bit is clear, so no marker is added to it.
    if (isWriteEnabled())
        if (WzDbDwgFiler* pRecorder = undoRecorder()) writeClassAndOpcode(pRecorder, kContainerUndoOpcode);
    pImpl->notifySubObjectModified(this, pSubObject);
}

void WzDbObject::ownedObjectModified(WzDbObject* pOwned)
{
    m_pImpl->ownedObjectModified(pOwned);
}

void WzDbObject::sendCloseNotifications()
{
    WzDbObjectImpl* pImpl = requireReadOpen();
    // Only a modified object or one with changed graphics is announced; a write open that changed
    // nothing closes silently.
    if (pImpl->m_id.isNull() || !pImpl->isSet(WzDbObjectImpl::kModified | WzDbObjectImpl::kGraphicsChanged)) return;
    // Copies taken before foreign code runs; the receivers and the clean-up at the end work with
    // this id.
    const WzDbObjectId id = pImpl->m_id;
    WzDbDatabase* pDb = pImpl->m_pDatabase;
    const bool erasedNow = id.isErased();
    // The open mode is noted and read access switched on, so receivers can query the object. The
    // noted bits are put back at the end, and downgradeOpen takes the write bit away.
    const std::uint32_t notedMode = pImpl->flags() & WzDbObjectImpl::kOpenModeMask;
    pImpl->setFlags(WzDbObjectImpl::kOpenForRead);

    // A new object is announced as opened for modification and as appended before its other news,
    // so the database hears of the object before it hears of a change to it.
    if (pImpl->isSet(WzDbObjectImpl::kNewlyCreated))
    {
        pImpl->notifyOpenForModify(this);
        if (pDb)
        {
            pDb->notifyObjectOpenedForModify(this);
            pDb->notifyObjectAppended(this);
        }
    }
    if (pImpl->isSet(WzDbObjectImpl::kGraphicsChanged)) pImpl->notifyModifyGraphics(this);
    if (pImpl->isSet(WzDbObjectImpl::kOpenForUndo))
    {
        pImpl->notifyUndoModify(this);
        if (pImpl->isSet(WzDbObjectImpl::kAppendUndo))
        {
            // The erased state gives the direction: an undone append leaves the object erased, a
            // redone one leaves it alive.
            if (erasedNow)
            {
                pImpl->notifyAppendUndone(this);
                if (pDb) pDb->notifyObjectAppendUndone(this);
            }
            else
            {
                pImpl->notifyAppendRedone(this);
                if (pDb) pDb->notifyObjectAppendRedone(this);
            }
            pImpl->clearFlags(WzDbObjectImpl::kAppendUndo);
        }
    }
    // True only when the state differs from the one noted at open. The noted bit is brought up to
    // date before the receivers run, so the next close compares with what is announced here.
    const bool bEraseChanged = erasedNow != pImpl->isSet(WzDbObjectImpl::kErasedWhenOpened);
    if (bEraseChanged)
    {
        if (erasedNow)
            pImpl->setFlags(WzDbObjectImpl::kErasedWhenOpened);
        else
            pImpl->clearFlags(WzDbObjectImpl::kErasedWhenOpened);
        pImpl->notifyErase(this, erasedNow);
    }
    if (pImpl->isSet(WzDbObjectImpl::kXDataChanged)) pImpl->notifyModifyXData(this);
    const bool bModified = pImpl->isSet(WzDbObjectImpl::kModified);
    if (bModified)
    {
        pImpl->notifyModify(this);
        id.stub()->setFlags(WzDbStub::kChanged);
    }
    if (pDb)
    {
        // The database hears of an erase or of a modification, not of both: an object changed and
        // then erased in one open is reported to it as erased, though its reactors also got the
        // modify call.
        if (bEraseChanged)
            pDb->notifyObjectErased(this, erasedNow);
        else if (bModified || pImpl->isSet(WzDbObjectImpl::kGraphicsChanged))
            pDb->notifyObjectModified(this);
    }
    // The owner is opened for write so that it can react to its member's change. While an undo is
    // replayed it is left out, and an owner that cannot be opened is passed by.
    if (!pImpl->isSet(WzDbObjectImpl::kOpenForUndo))
    {
        WzDbObjectPtr pOwner;
        if (pImpl->ownerId().openObject(pOwner, WzDb::kForWrite, false) == eOk)
        {
            pOwner->ownedObjectModified(this);
            pOwner.release();
        }
    }
    pImpl->notifyClose(this, id);

    // The marks are cleared only now, because each step above, the close notification included,
    // runs while they still stand.
    pImpl->clearFlags(WzDbObjectImpl::kOpenModeMask);
    pImpl->setFlags(notedMode);
    pImpl->clearFlags(WzDbObjectImpl::kNewlyCreated);
    pImpl->setModified(false);
    pImpl->clearFlags(WzDbObjectImpl::kOpenForUndo);
    id.stub()->clearFlags(WzDbStub::kAsRead);
}

WzRxOverrule* WzDbObject::applicableOverrule(unsigned kind) const
{
    // The common case without overrules ends here, before the class is looked up.
    if (!WzRxOverrule::isOverruling()) return nullptr;
    const WzRxClass* pClass = dynamicClass();
    if (!pClass) return nullptr;
    for (WzRxOverruleNode* pNode = pClass->overrules(kind); pNode; pNode = pNode->m_pNext)
    {
        if (pNode->m_pOverrule && pNode->m_pOverrule->isApplicable(this))
        {
            // The first applicable overrule wins. The rest of the chain is stored in the overrule
            // itself, so it holds only until the next query that picks the same one; callers use
            // the answer at once.
            pNode->m_pOverrule->setNextNode(pNode->m_pNext);
            return pNode->m_pOverrule;
        }
    }
    return nullptr;
}
