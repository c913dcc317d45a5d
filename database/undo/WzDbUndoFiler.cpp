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
#include "runtime/errors/WzError.h"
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
}

void WzDbUndoFiler::get(void* p, std::size_t n)
{
    // A record read past its end is a fault of the code that wrote it.
    if (n > m_data.size() || m_pos > m_data.size() - n) throw WzError(eUnexpectedEndOfFile);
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
WZ_UNDO_RAW(std::int16_t, Int16)
WZ_UNDO_RAW(std::int32_t, Int32)
WZ_UNDO_RAW(std::int64_t, Int64)
WZ_UNDO_RAW(std::uint64_t, Address)
WZ_UNDO_RAW(double, Double)
WZ_UNDO_RAW(std::uint64_t, Handle)
#undef WZ_UNDO_RAW

void WzDbUndoFiler::readBytes(void* pBuffer, std::uint32_t count)
{
    get(pBuffer, count);
}

void WzDbUndoFiler::writeBytes(const void* pBuffer, std::uint32_t count)
{
    put(pBuffer, count);
}

WzString WzDbUndoFiler::readString()
{
    const std::int32_t n = readInt32();
    if (n < 0 || static_cast<std::size_t>(n) > (m_data.size() - m_pos) / sizeof(char16_t)) throw WzError(eUnexpectedEndOfFile);
    std::u16string text(static_cast<std::size_t>(n), u'\0');
    get(text.data(), text.size() * sizeof(char16_t));
    return WzString(text.c_str(), n);
}

void WzDbUndoFiler::writeString(const WzString& value)
{
    const std::int32_t n = value.getLength();
    writeInt32(n);
    put(value.chars(), static_cast<std::size_t>(n) * sizeof(char16_t));
}

// Ids are kept as the address of their stub: the stubs outlive the filer.
WzDbObjectId WzDbUndoFiler::readId()
{
    return WzDbObjectId(reinterpret_cast<WzDbStub*>(static_cast<std::uintptr_t>(readAddress())));
}

void WzDbUndoFiler::writeId(const WzDbObjectId& id)
{
    writeAddress(reinterpret_cast<std::uintptr_t>(id.stub()));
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

void WzDbUndoFiler::writeObjectRecord(const WzDbObject* pObject, bool wholeState)
{
    m_pos = m_data.size();
    const std::size_t start = m_pos;
    writeInt64(m_lastRecord == kNoRecord ? -1 : static_cast<std::int64_t>(m_lastRecord));
    writeId(pObject->objectId());
    writeBool(wholeState);
    m_lastRecord = start;
    // The whole object: its fields and its extended data.
    if (wholeState) pObject->writeDwg(this);
}

void WzDbUndoFiler::writeUndoMark(std::int32_t depth)
{
    writeObjectRecord(m_pDb, false);
    writeAddress(reinterpret_cast<std::uintptr_t>(WzDbDatabase::desc()));
    writeInt16(0);
    writeInt32(depth);
    ++m_nMarks;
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

bool WzDbUndoFiler::replayRecord(std::size_t pos, std::int32_t depth)
{
    m_pos = pos;
    readInt64();  // the previous record, already known to the caller
    const WzDbObjectId id = readId();
    const bool wholeState = readBool();

    // A partial head that no caller completed carries nothing to replay.
    if (!wholeState && m_pos == m_data.size()) return false;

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
        auto* pClass = reinterpret_cast<WzRxClass*>(static_cast<std::uintptr_t>(readAddress()));
        if (pObject == m_pDb && pClass == WzDbDatabase::desc())
        {
            const std::size_t opcodePos = m_pos;
            if (readInt16() == 0)
            {
                // An undo mark.
                const std::int32_t markDepth = readInt32();
                if (m_nMarks > 0) --m_nMarks;
                return markDepth == depth;
            }
            m_pos = opcodePos;
        }
        WzDbObjectImpl* pImpl = WzDbObjectImpl::getImpl(pObject);
        const bool wasUndoing = pImpl->isSet(WzDbObjectImpl::kOpenForUndo);
        pImpl->setFlags(WzDbObjectImpl::kOpenForUndo);
        try
        {
            pObject->applyPartialUndo(this, pClass);
        }
        catch (...)
        {
            if (!wasUndoing) pImpl->clearFlags(WzDbObjectImpl::kOpenForUndo);
            throw;
        }
        // Closing the object sends the undo notifications (undo modify,
        // append undone or redone) while the flag is still set, and the close
        // step clears it; an object kept open (by a transaction) keeps it
        // until it closes. The database object never closes.
        pOpened.release();
        if (!wasUndoing && pObject == m_pDb) pImpl->clearFlags(WzDbObjectImpl::kOpenForUndo);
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
    WzDbObjectImpl* pImpl = WzDbObjectImpl::getImpl(pObject);
    pImpl->setFlags(WzDbObjectImpl::kOpenForUndo);
    try
    {
        // The write-open step of readDwg files the object as it is now to the
        // database's undo filer, which records redo while undo replays: redo
        // reads the change back the same way.
        pObject->readDwg(this);
    }
    catch (...)
    {
        pImpl->clearFlags(WzDbObjectImpl::kOpenForUndo);
        throw;
    }
    pOpened.release();
    if (pObject == m_pDb) pImpl->clearFlags(WzDbObjectImpl::kOpenForUndo);
    return false;
}

void WzDbUndoFiler::undoTo(std::int32_t depth)
{
    m_bUnrestored = false;
    m_unrestoredId = WzDbObjectId();
    while (m_lastRecord != kNoRecord)
    {
        const std::size_t pos = m_lastRecord;
        m_pos = pos;
        const std::int64_t previous = readInt64();
        m_lastRecord = previous < 0 ? kNoRecord : static_cast<std::size_t>(previous);
        bool stop = false;
        try
        {
            stop = replayRecord(pos, depth);
        }
        catch (...)
        {
            // The failed record is dropped: it is not replayed a second time.
            m_data.resize(pos);
            m_pos = pos;
            throw;
        }
        m_data.resize(pos);
        m_pos = pos;
        if (stop) break;
    }
    if (m_bUnrestored)
    {
        m_bUnrestored = false;
        throw WzError_StateNotRestored(m_unrestoredId, m_unrestoredClass);
    }
}
