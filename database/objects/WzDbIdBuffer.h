#pragma once
// A database object holding an ordered list of ids. Drawings store the
// per-layer data of layer indexes this way, and older files mark an unloaded
// external reference with an empty one.

#include <cstdint>

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"

class WzDbIdBufferImpl : public WzDbObjectImpl
{
public:
    // The ids in order. While a walk removes ids, [m_gapBegin, m_gapEnd)
    // holds the places removed so far, closed as the walk moves on (each
    // removal costs the same however long the list): ids() gives the list
    // with the gap closed.
    const WzDbObjectIdArray& ids();
    WzDbObjectIdArray m_ids;
    // Carried by DWG filing only.
    std::uint8_t m_dwgByte = 0;
    // The walk whose removals left the gap; null without one.
    void* m_pGapOwner = nullptr;
    std::uint32_t m_gapBegin = 0;
    std::uint32_t m_gapEnd = 0;
    // Moves the ids after the gap down once and tells the walk that left it.
    void closeGap();
};

class WzDbIdBufferIterator;
using WzDbIdBufferIteratorPtr = WzSmartPtr<WzDbIdBufferIterator>;

class WzDbIdBuffer : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbIdBuffer)
    WZ_DB_FILES_OWN_STATE(WzDbObject)

    static WzSmartPtr<WzDbIdBuffer> createObject();
    static WzRxObjectPtr pseudoConstructor();

    WzDbObjectIdArray ids() const;
    void appendId(const WzDbObjectId& id);
    // A walk over the ids from the first; it keeps the buffer alive.
    WzDbIdBufferIteratorPtr newIdIterator() const;

    // Files keep live ids only; in-memory filers keep every id in place.
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbIdBuffer(WzDbIdBufferImpl* pImpl) noexcept;
};

using WzDbIdBufferPtr = WzSmartPtr<WzDbIdBuffer>;

// Walks the ids of one buffer in order. It stays valid while the buffer's
// list changes only through its own removeCurrent.
class WzDbIdBufferIterator : public WzRxObject
{
public:
    virtual void restart() = 0;
    virtual bool done() const = 0;
    virtual void advance() = 0;
    // 28 "Invalid index" past the last id.
    virtual WzDbObjectId currentId() const = 0;
    // Positions on the first id equal to the one given, else at the end;
    // answers done() (false when found).
    virtual bool seekId(const WzDbObjectId& id) = 0;
    // Removes the current id (the buffer must be open for write; undo is
    // recorded); the position then holds the id that followed. 28 past the end.
    virtual void removeCurrent() = 0;
};
