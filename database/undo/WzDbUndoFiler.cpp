#include "database/undo/WzDbUndoFiler.h"

#include <cstring>
#include <limits>

#include "database/objectmodel/WzDbErrors.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/registry/WzDbDatabase.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeScale3d.h"
#include "geometry/base/WzGeVector2d.h"
#include "geometry/base/WzGeVector3d.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/text/WzString.h"

WZ_RX_DEFINE_MEMBERS(WzDbUndoFiler, WzDbDwgFiler)

WzSmartPtr<WzDbUndoFiler> WzDbUndoFiler::createObject(WzDbDatabase* pDb)
{
    return WzRxObjectImpl<WzDbUndoFiler>::createObject(pDb);
}

// --- raw storage ---------------------------------------------------------------

void WzDbUndoFiler::put(const void* p, std::size_t n)
{
    if (m_pos + n > m_data.size()) m_data.resize(m_pos + n);
    if (n) std::memcpy(m_data.data() + m_pos, p, n);
    m_pos += n;
    // The partial record being written always carries its length so far.
    if (m_lengthPos != kNoRecord) sealLength();
}

void WzDbUndoFiler::get(void* p, std::size_t n)
{
    // A record read past its end is a fault of the code that wrote it.
    // A replay never reads past its record.
    const std::size_t limit = readLimit();
    if (n > limit || m_pos > limit - n) throw WzError(eUnexpectedEndOfFile);
    if (n) std::memcpy(p, m_data.data() + m_pos, n);
    m_pos += n;
}

void WzDbUndoFiler::seek(std::int64_t offset, int whence)
{
    // The filer holds what was written: a seek past it would make the next
    // write fill the gap, as large as the offset asks.
    std::int64_t base = 0;
    if (whence == 1) base = static_cast<std::int64_t>(m_pos);
    else if (whence == 2) base = static_cast<std::int64_t>(m_data.size());
    else if (whence != 0) throw WzError(eInvalidInput);
    std::int64_t target = 0;
    if (__builtin_add_overflow(base, offset, &target) || target < 0 ||
        target > static_cast<std::int64_t>(m_data.size()))
        throw WzError(eInvalidInput);
    m_pos = static_cast<std::size_t>(target);
}

#define WZ_UNDO_RAW(Type, Name)                         \
    Type WzDbUndoFiler::read##Name()                    \
    {                                                   \
        Type v{};                                       \
        get(&v, sizeof v);                              \
        return v;                                       \
    }                                                   \
    void WzDbUndoFiler::write##Name(Type v) { put(&v, sizeof v); }

WZ_UNDO_RAW(bool, Bool)
WZ_UNDO_RAW(std::int8_t, Int8)
WZ_UNDO_RAW(std::uint8_t, UInt8)
WZ_UNDO_RAW(std::int32_t, Int32)
WZ_UNDO_RAW(std::int64_t, Int64)
WZ_UNDO_RAW(std::uint64_t, Address)
WZ_UNDO_RAW(double, Double)
WZ_UNDO_RAW(std::uint64_t, Handle)
#undef WZ_UNDO_RAW

std::int16_t WzDbUndoFiler::readInt16()
{
    // The replay has read the opcode of the record to check its length; the
    // class's replay asks for it first.
    if (m_hasPendingOpcode)
    {
        m_hasPendingOpcode = false;
        return m_pendingOpcode;
    }
    std::int16_t v = 0;
    get(&v, sizeof v);
    return v;
}

void WzDbUndoFiler::writeInt16(std::int16_t v)
{
    put(&v, sizeof v);
}

void WzDbUndoFiler::readBytes(void* pBuffer, std::uint32_t count)
{
    get(pBuffer, count);
}

void WzDbUndoFiler::writeBytes(const void* pBuffer, std::uint32_t count)
{
    put(pBuffer, count);
}

namespace
{
// A text of this many code units or more has its count as 32 bits after it.
constexpr std::uint16_t kLongTextCount = 0xFFFF;
// Class slots past this bit are the filer's own table of unregistered classes.
constexpr std::int32_t kLocalClassBit = 0x40000000;
} // namespace

WzString WzDbUndoFiler::readString()
{
    std::uint32_t n = std::uint16_t(readInt16());
    if (n == kLongTextCount) n = std::uint32_t(readInt32());
    const std::size_t limit = readLimit();
    if (m_pos > limit || n > (limit - m_pos) / sizeof(char16_t)) throw WzError(eUnexpectedEndOfFile);
    std::u16string text(static_cast<std::size_t>(n), u'\0');
    get(text.data(), text.size() * sizeof(char16_t));
    return WzString(text.c_str(), static_cast<std::int32_t>(n));
}

void WzDbUndoFiler::writeString(const WzString& value)
{
    const auto n = static_cast<std::uint32_t>(value.getLength());
    if (n < kLongTextCount)
        writeInt16(static_cast<std::int16_t>(n));
    else
    {
        writeInt16(static_cast<std::int16_t>(kLongTextCount));
        writeInt32(static_cast<std::int32_t>(n));
    }
    put(value.chars(), static_cast<std::size_t>(n) * sizeof(char16_t));
}

std::int32_t WzDbUndoFiler::databaseIndex(WzDbDatabase* pDb)
{
    if (pDb == m_pDb) return 0;
    for (std::size_t i = 0; i < m_otherDatabases.size(); ++i)
        if (m_otherDatabases[i].get() == pDb) return static_cast<std::int32_t>(i + 1);
    m_otherDatabases.emplace_back(pDb);
    return static_cast<std::int32_t>(m_otherDatabases.size());
}

// An id is its database (an index, -1 for the null id) and its handle. Read
// back it is whatever that database's handle map holds for the handle: an
// unknown handle reads as the null id.
WzDbObjectId WzDbUndoFiler::readId()
{
    const std::int32_t index = readInt32();
    if (index == -1) return WzDbObjectId();
    const std::uint64_t handle = readHandle();
    WzDbDatabase* pDb = nullptr;
    if (index == 0)
        pDb = m_pDb;
    else if (index > 0 && static_cast<std::size_t>(index) <= m_otherDatabases.size())
        pDb = m_otherDatabases[static_cast<std::size_t>(index) - 1].get();
    if (!pDb) throw WzError(eUnexpectedEndOfFile);
    return pDb->getObjectId(false, WzDbHandle(handle));
}

void WzDbUndoFiler::writeId(const WzDbObjectId& id)
{
    const WzDbStub* pStub = id.stub();
    WzDbDatabase* pDb = pStub ? pStub->database() : nullptr;
    if (!pDb)
    {
        writeInt32(-1);
        return;
    }
    writeInt32(databaseIndex(pDb));
    writeHandle(pStub->handle().value());
}

void WzDbUndoFiler::writeClass(const WzRxClass* pClass)
{
    if (!pClass) throw WzError(eNotThatKindOfClass);
    if (WzRxDictionary* pDict = rxClassDictionaryPointer())
    {
        const std::uint32_t slot = pDict->indexOf(pClass->className());
        if (slot != WzRxDictionary::kNoIndex && slot < std::uint32_t(kLocalClassBit) &&
            pDict->getAtIndex(slot).get() == pClass)
        {
            writeInt32(static_cast<std::int32_t>(slot));
            return;
        }
    }
    // A class the dictionary does not hold (a proxy's) has a slot of the
    // filer's own; the filer lives no longer than the database it serves.
    auto* pMutable = const_cast<WzRxClass*>(pClass);
    std::size_t local = 0;
    while (local < m_localClasses.size() && m_localClasses[local] != pMutable) ++local;
    if (local == m_localClasses.size()) m_localClasses.push_back(pMutable);
    writeInt32(kLocalClassBit | static_cast<std::int32_t>(local));
}

WzRxClass* WzDbUndoFiler::readClass()
{
    const std::int32_t slot = readInt32();
    WzRxClass* pClass = nullptr;
    if (slot >= kLocalClassBit)
    {
        const auto local = static_cast<std::size_t>(slot - kLocalClassBit);
        if (local < m_localClasses.size()) pClass = m_localClasses[local];
    }
    else if (slot >= 0)
    {
        if (WzRxDictionary* pDict = rxClassDictionaryPointer())
            pClass = dynamic_cast<WzRxClass*>(pDict->getAtIndex(static_cast<std::uint32_t>(slot)).get());
    }
    if (!pClass) throw WzError(eNotThatKindOfClass);
    return pClass;
}

void wzWriteUndoHead(WzDbDwgFiler* pRecorder, const WzRxClass* pClass, std::int16_t opcode)
{
    if (!pRecorder) return;
    if (auto* pUndo = dynamic_cast<WzDbUndoFiler*>(pRecorder))
    {
        pUndo->beginPartialRecord(pClass, opcode);
        return;
    }
    // Another recorder (a test's) takes the class as it is.
    pRecorder->writeAddress(reinterpret_cast<std::uintptr_t>(pClass));
    pRecorder->writeInt16(opcode);
}

WzDbObjectId WzDbUndoFiler::readSoftOwnershipId() { return readId(); }
WzDbObjectId WzDbUndoFiler::readHardOwnershipId() { return readId(); }
WzDbObjectId WzDbUndoFiler::readHardPointerId() { return readId(); }
WzDbObjectId WzDbUndoFiler::readSoftPointerId() { return readId(); }
void WzDbUndoFiler::writeSoftOwnershipId(const WzDbObjectId& id) { writeId(id); }
void WzDbUndoFiler::writeHardOwnershipId(const WzDbObjectId& id) { writeId(id); }
void WzDbUndoFiler::writeSoftPointerId(const WzDbObjectId& id) { writeId(id); }
void WzDbUndoFiler::writeHardPointerId(const WzDbObjectId& id) { writeId(id); }

WzGePoint2d WzDbUndoFiler::readPoint2d()
{
    const double x = readDouble();
    return WzGePoint2d(x, readDouble());
}
WzGePoint3d WzDbUndoFiler::readPoint3d()
{
    const double x = readDouble();
    const double y = readDouble();
    return WzGePoint3d(x, y, readDouble());
}
WzGeVector2d WzDbUndoFiler::readVector2d()
{
    const double x = readDouble();
    return WzGeVector2d(x, readDouble());
}
WzGeVector3d WzDbUndoFiler::readVector3d()
{
    const double x = readDouble();
    const double y = readDouble();
    return WzGeVector3d(x, y, readDouble());
}
WzGeScale3d WzDbUndoFiler::readScale3d()
{
    const double x = readDouble();
    const double y = readDouble();
    return WzGeScale3d(x, y, readDouble());
}
void WzDbUndoFiler::writePoint2d(const WzGePoint2d& v) { writeDouble(v.x); writeDouble(v.y); }
void WzDbUndoFiler::writePoint3d(const WzGePoint3d& v) { writeDouble(v.x); writeDouble(v.y); writeDouble(v.z); }
void WzDbUndoFiler::writeVector2d(const WzGeVector2d& v) { writeDouble(v.x); writeDouble(v.y); }
void WzDbUndoFiler::writeVector3d(const WzGeVector3d& v) { writeDouble(v.x); writeDouble(v.y); writeDouble(v.z); }
void WzDbUndoFiler::writeScale3d(const WzGeScale3d& v) { writeDouble(v.sx); writeDouble(v.sy); writeDouble(v.sz); }

// --- records ---------------------------------------------------------------------

void WzDbUndoFiler::sealRecord()
{
    if (m_lengthPos == kNoRecord) return;
    sealLength();
    m_lengthPos = kNoRecord;
}

void WzDbUndoFiler::sealLength()
{
    const std::size_t dataStart = m_lengthPos + sizeof(std::uint32_t);
    const std::size_t length = m_data.size() - dataStart;
    // Records stay far below 4 GiB: one object's state each.
    if (length > 0xFFFFFFFFu) throw WzError(eOutOfMemory);
    const auto value = static_cast<std::uint32_t>(length);
    std::memcpy(m_data.data() + m_lengthPos, &value, sizeof value);
}

void WzDbUndoFiler::writeObjectRecord(const WzDbObject* pObject, bool wholeState)
{
    sealRecord();
    m_pos = m_data.size();
    const std::size_t start = m_pos;
    writeInt64(m_lastRecord == kNoRecord ? -1 : static_cast<std::int64_t>(m_lastRecord));
    const WzDbObjectId id = pObject->objectId();
    writeId(id);
    writeBool(wholeState);
    m_lastRecord = start;
    m_headOpen = !wholeState;
    m_headId = id;
    // The whole object: its fields and its extended data.
    if (wholeState) pObject->writeDwg(this);
}

void WzDbUndoFiler::expectPartialRecordOf(const WzDbObject* pObject)
{
    sealRecord();
    m_headOpen = false;
    m_headId = pObject->objectId();
}

void WzDbUndoFiler::beginPartialRecord(const WzRxClass* pClass, std::int16_t opcode)
{
    if (!m_headOpen)
    {
        // Every partial record has a head of its own: a second one of the
        // same object, or one the write-open step announced without a head.
        if (m_headId.isNull()) throw WzError(eNotApplicable);
        sealRecord();
        m_pos = m_data.size();
        const std::size_t start = m_pos;
        writeInt64(m_lastRecord == kNoRecord ? -1 : static_cast<std::int64_t>(m_lastRecord));
        writeId(m_headId);
        writeBool(false);
        m_lastRecord = start;
    }
    m_headOpen = false;
    m_pos = m_data.size();
    writeClass(pClass);
    writeInt16(opcode);
    writeInt32(0);
    m_lengthPos = m_pos - sizeof(std::uint32_t);
}

void WzDbUndoFiler::writeUndoMark(std::int32_t depth)
{
    if (depth == 0)
    {
        // An undo step: the stream holds only the group that starts now. The
        // records of earlier steps go to the controller, from which an undo
        // that finds the stream empty brings back the latest; records of no
        // step are gone. Nothing undone before can be redone any more.
        if (m_nUndoSteps > 0 && m_lastRecord != kNoRecord)
        {
            sealRecord();
            m_previousBlocks.push_back(Block{std::move(m_data), m_lastRecord, m_nMarks, m_nUndoSteps});
        }
        discardAll();
        m_pRedo = nullptr;
    }
    writeObjectRecord(m_pDb, false);
    beginPartialRecord(WzDbDatabase::desc(), 0);
    writeInt32(depth);
    sealRecord();
    m_currentLevel = depth;
    m_groupOpen = true;
    ++m_nMarks;
    if (depth == 0) ++m_nUndoSteps;
}

void WzDbUndoFiler::discardAll()
{
    m_data.clear();
    m_pos = 0;
    m_lastRecord = kNoRecord;
    m_lengthPos = kNoRecord;
    m_headOpen = false;
    m_nMarks = 0;
    m_nUndoSteps = 0;
    m_markerState = 0;
}

bool WzDbUndoFiler::loadPreviousBlock()
{
    if (m_lastRecord != kNoRecord || m_previousBlocks.empty()) return false;
    Block& block = m_previousBlocks.back();
    m_data = std::move(block.data);
    m_lastRecord = block.lastRecord;
    m_nMarks = block.marks;
    m_nUndoSteps = block.undoSteps;
    m_previousBlocks.pop_back();
    m_pos = m_data.size();
    m_lengthPos = kNoRecord;
    m_headOpen = false;
    m_groupOpen = true;
    return true;
}

void WzDbUndoFiler::setLevel(std::int32_t level)
{
    m_currentLevel = level;
    if (level == 0)
    {
        m_groupOpen = false;
        m_markerState = 0;
    }
}

void WzDbUndoFiler::setMarkerState(std::int32_t state)
{
    m_markerState = state;
    if (state == 3) ++m_nMarks;
}

WzDbUndoFiler* WzDbUndoFiler::redoFiler(bool create)
{
    if (!m_pRedo && create) m_pRedo = createObject(m_pDb);
    return m_pRedo.get();
}

void WzDbUndoFiler::noteUnrestored(const WzDbObjectId& id, const WzDbObject* pObject)
{
    if (m_bUnrestored) return;
    m_bUnrestored = true;
    m_unrestoredId = id;
    WzDbObjectPtr pRead;
    if (!pObject && id.openObject(pRead, WzDb::kForRead, true) == eOk) pObject = pRead.get();
    const WzRxClass* pClass = pObject ? pObject->dynamicClass() : nullptr;
    m_unrestoredClass = pClass ? pClass->className() : WzString();
}

namespace
{
// The undoing flag of a replayed object goes on every path; an object the
// replay found undoing (kept open by a transaction) keeps it.
class UndoingFlagScope
{
public:
    explicit UndoingFlagScope(WzDbObjectImpl* pImpl)
        : m_pImpl(pImpl), m_bWasSet(pImpl->isSet(WzDbObjectImpl::kOpenForUndo))
    {
        pImpl->setFlags(WzDbObjectImpl::kOpenForUndo);
    }
    ~UndoingFlagScope()
    {
        if (m_bArmed && !m_bWasSet) m_pImpl->clearFlags(WzDbObjectImpl::kOpenForUndo);
    }
    // The close step clears the flag itself: it sends the undo notifications
    // while the flag is still set.
    void leaveToClose() noexcept { m_bArmed = false; }

private:
    WzDbObjectImpl* m_pImpl;
    bool m_bWasSet;
    bool m_bArmed = true;
};
} // namespace

bool WzDbUndoFiler::replayRecord(std::size_t pos, std::size_t end, std::int32_t depth)
{
    m_pos = pos;
    m_replayEnd = end;
    m_hasPendingOpcode = false;
    readInt64();  // the previous record, already known to the caller
    const WzDbObjectId id = readId();
    const bool wholeState = readBool();

    // A partial head that no caller completed carries nothing to replay.
    if (!wholeState && m_pos == end) return false;

    WzRxClass* pClass = nullptr;
    std::size_t dataEnd = end;
    if (!wholeState)
    {
        // The class, the opcode and the length are checked before the object
        // is touched: a record that does not add up is never replayed.
        pClass = readClass();
        m_pendingOpcode = readInt16();
        const auto length = static_cast<std::uint32_t>(readInt32());
        if (length != end - m_pos) throw WzError(eUnexpectedEndOfFile);
        dataEnd = m_pos + length;
    }

    WzDbObject* pObject = nullptr;
    WzDbObjectPtr pOpened;
    if (id == m_pDb->objectId())
    {
        pObject = m_pDb;
    }
    else
    {
        if (id.isNull()) return false;
        const WzResult opened = id.openObject(pOpened, WzDb::kForWrite, true);
        if (opened != eOk)
        {
            // An object that is gone has nothing left to restore; one that
            // refuses to open keeps its changes, and undoTo says so.
            if (opened != eObjectWasPermanentlyErased) noteUnrestored(id, nullptr);
            return false;
        }
        pObject = pOpened.get();
    }

    if (!wholeState)
    {
        if (pObject == m_pDb && pClass == WzDbDatabase::desc() && m_pendingOpcode == 0)
        {
            // A group start.
            m_hasPendingOpcode = false;
            const std::int32_t markDepth = readInt32();
            if (m_pos != dataEnd) throw WzError(eUnexpectedEndOfFile);
            if (m_nMarks > 0) --m_nMarks;
            if (markDepth == 0 && m_nUndoSteps > 0) --m_nUndoSteps;
            setLevel(markDepth);
            return markDepth == depth;
        }
        m_hasPendingOpcode = true;
        UndoingFlagScope undoing(WzDbObjectImpl::getImpl(pObject));
        pObject->applyPartialUndo(this, pClass);
        // The class's replay read the record to its end, no further (reads
        // past it fail) and no less.
        if (m_hasPendingOpcode || m_pos != dataEnd) throw WzError(eUnexpectedEndOfFile);
        // Closing the object sends the undo notifications (undo modify,
        // append undone or redone) while the flag is still set, and the close
        // step clears it; an object kept open (by a transaction) keeps it
        // until it closes. The database object never closes.
        if (pObject != m_pDb) undoing.leaveToClose();
        pOpened.release();
        return false;
    }

    if (!pObject->filesWholeState())
    {
        // The record holds less than the object's state: reading it back
        // would leave the rest as it is now without a word. The object keeps
        // its changes; undoTo reports it once the walk is done.
        noteUnrestored(id, pObject);
        return false;
    }
    UndoingFlagScope undoing(WzDbObjectImpl::getImpl(pObject));
    // The write-open step of readDwg files the object as it is now to the
    // database's undo filer, which records redo while undo replays: redo
    // reads the change back the same way.
    const WzResult read = pObject->readDwg(this);
    if (read != eOk) throw WzError(read);
    if (m_pos != dataEnd) throw WzError(eUnexpectedEndOfFile);
    if (pObject != m_pDb) undoing.leaveToClose();
    pOpened.release();
    return false;
}

std::exception_ptr WzDbUndoFiler::replayChain(std::int32_t depth, bool keepGoing)
{
    std::exception_ptr first;
    m_currentLevel = -1;
    std::size_t end = m_data.size();
    while (m_lastRecord != kNoRecord)
    {
        const std::size_t pos = m_lastRecord;
        m_pos = pos;
        m_replayEnd = kNoRecord;
        const std::int64_t previous = readInt64();
        // A link that does not point backwards ends the chain: nothing is
        // read outside what was written.
        m_lastRecord = (previous < 0 || static_cast<std::uint64_t>(previous) >= pos) ? kNoRecord
                                                                                      : static_cast<std::size_t>(previous);
        bool stop = false;
        try
        {
            stop = replayRecord(pos, end, depth);
        }
        catch (...)
        {
            if (!first) first = std::current_exception();
        }
        m_replayEnd = kNoRecord;
        m_hasPendingOpcode = false;
        // The replayed record is dropped, a failed one too: it is never
        // replayed a second time.
        m_data.resize(pos);
        m_pos = pos;
        end = pos;
        if (stop) break;
        if (first && !keepGoing) break;
    }
    if (m_lastRecord == kNoRecord)
    {
        // Everything was replayed.
        m_groupOpen = false;
        m_data.clear();
        m_pos = 0;
    }
    return first;
}

void WzDbUndoFiler::undoTo(std::int32_t depth)
{
    sealRecord();
    m_headOpen = false;
    m_bUnrestored = false;
    m_unrestoredId = WzDbObjectId();
    const WzSmartPtr<WzDbUndoFiler> hold(this);
    // An undo step that finds the stream empty replays the latest earlier
    // step; a transaction's abort never reaches past its own records.
    if (depth == 0) loadPreviousBlock();
    const std::exception_ptr failure = replayChain(depth, false);
    if (failure)
    {
        // The change is taken back to where the database stands: its current
        // filer (the redo filer while undo runs, this one while a transaction
        // aborts) is replayed to the current depth with recording off.
        WzDbDatabaseImpl* pDbImpl = m_pDb->impl();
        m_pDb->suspendUndoRecording(true);
        try
        {
            WzDbUndoFiler* pCurrent = pDbImpl->m_pUndoFiler.get();
            const std::int32_t current = m_pDb->numActiveTransactions();
            if (pCurrent == this)
                replayChain(depth, true);
            else if (pCurrent)
            {
                const WzSmartPtr<WzDbUndoFiler> holdCurrent(pCurrent);
                pCurrent->sealRecord();
                pCurrent->m_headOpen = false;
                pCurrent->replayChain(current, true);
            }
        }
        catch (...)
        {
            // The roll-back keeps going past failing records; what reaches
            // here is a failure of the walk itself, reported as the first.
        }
        m_pDb->suspendUndoRecording(false);
        m_bUnrestored = false;
        std::rethrow_exception(failure);
    }
    if (m_bUnrestored)
    {
        m_bUnrestored = false;
        throw WzError_StateNotRestored(m_unrestoredId, m_unrestoredClass);
    }
}
