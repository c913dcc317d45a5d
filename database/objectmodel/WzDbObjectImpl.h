#pragma once
// The implementation record of every database object: reference count, id,
// database, open-state flag word, undo counters, extension dictionary,
// reactor lists, extended data and graphics node. The interface object holds
// nothing but a pointer to it.

#include <atomic>
#include <cstdint>
#include <memory>

#include "database/objectmodel/WzDbObject.h"
#include "runtime/values/WzDbObjectId.h"
#include "runtime/objects/WzArray.h"
#include "runtime/objects/WzRxObject.h"

class WzEntityContainer;
class WzAuditInfo;
class WzDbDwgFiler;
class WzDbDxfFiler;
class WzDbObject;
class WzResBuf;
class WzString;
class WzXDataBuffer;
class WzDbIdMapping;
class WzDbDictionary;
class WzDbObjectReactor;
class WzGsCache;
class WzRxDictionary;
class WzDbContextDataSet;

using WzDbObjectReactorArray = WzArray<WzSmartPtr<WzDbObjectReactor>>;

// What few objects carry, kept apart so that a plain object holds one
// pointer for all of it: the paging words, the run-time extension dictionary
// of an object without id and the transient reactors.
struct WzDbObjectRareData
{
    std::uint64_t m_nPagingWord = 0;
    std::uint64_t m_nPagingTally = 0;
    WzSmartPtr<WzRxDictionary> m_pNonResidentExtDict;
    WzDbObjectReactorArray m_transientReactors;
};

class WzDbObjectImpl
{
public:
    // Flag word.
    enum : std::uint32_t
    {
        kProxy = 0x1,
        kCloneInProgress = 0x2,
        // Erased and let go of by its database (no undo kept it): the id is
        // null, and the object still answers that it is erased.
        kDiscardedByErase = 0x4,
        kUndoBookkeeping1 = 0x8,
        kUndoBookkeeping2 = 0x10,
        kStoredFileFlag = 0x20,
        kSaveVersion = 0x40,
        kGraphicsChanged = 0x80,
        kXDataChanged = 0x100,
        kNewlyCreated = 0x200,
        kOpenForNotify = 0x400,
        kNotifying = 0x800,
        kOpenForRead = 0x1000,
        kOpenForUndo = 0x2000,
        kOpenForWrite = 0x4000,
        kErasedWhenOpened = 0x8000,
        kTransactionResident = 0x10000,
        kModified = 0x20000,
        kAppendUndo = 0x40000,

        kOpenStateMask = 0x7FF80,
        kOpenModeMask = kOpenForNotify | kOpenForRead | kOpenForWrite,
        kInitialFlags = 0x25208,
        kDiscardClearMask = 0x5ADF7,
    };

    WzDbObjectImpl();
    WzDbObjectImpl(const WzDbObjectImpl&) = delete;
    WzDbObjectImpl& operator=(const WzDbObjectImpl&) = delete;
    virtual ~WzDbObjectImpl();

    // true sets the modified bit; false clears it and the xdata-changed bit.
    virtual void setModified(bool bModified);
    // The list of entities the object owns (a polyline's vertices, a block
    // reference's attributes); null here.
    virtual WzEntityContainer* entityContainer() const { return nullptr; }
    // Whether an object erased without undo may be discarded at once.
    virtual bool isDiscardable() const { return true; }
    // Receives changes of owned objects; nothing here.
    virtual void ownedObjectModified(WzDbObject* pOwned);
    // The object's annotation-scale data holder; null here.
    virtual WzDbContextDataSet* objectContextData() const { return nullptr; }
    // The checks of the object's own data behind WzDbObject::audit. Here the
    // data every object has: an extension dictionary id that names no
    // dictionary (or the named objects dictionary) and persistent reactors
    // that open nothing are reported and, fixing, dropped; then auditXData.
    // Subclasses run this first.
    virtual void audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo);
    // The extended data: groups of applications that no RegApp record names
    // (fixing registers or revives the record), items with a code extended
    // data cannot hold (the group is cut before them), reals and point
    // coordinates of magnitude 1e100 and more (set to 0), handles that name
    // no object (set to 0) and "{" "}" that do not pair (the group goes).
    void auditXData(WzDbObject* pObject, WzAuditInfo* pAuditInfo);

    static WzDbObjectImpl* getImpl(const WzDbObject* pObject) noexcept;

    // The worker of WzDbObject::transferIdentityTo: pOld (this record's
    // object) hands its id to pNew. Without updateOwners the objects either
    // owns keep the owners they name (the loaders' form).
    void handOverTo(WzDbObject* pOld, WzDbObject* pNew, bool keepXData, bool keepExtensionDictionary,
                    bool updateOwners);

    // --- base operations of every record ------------------------------------
    // Makes sure the object has a live extension dictionary: 122 (answered,
    // not thrown) for an object without id; an erased one that still opens is
    // revived empty, otherwise a new one is made. 62 unless the object is
    // open for write; WzError_NotThatKindOfClass when the erased id names
    // another class.
    WzResult createExtensionDictionary(WzDbObject* pObject);
    // The extension dictionary opened for write with its owner set to the
    // object (the repair is reported to the audit, or without one warned to
    // the host); null when there is none or it is no dictionary.
    WzSmartPtr<WzDbDictionary> auditedExtensionDictionary(WzDbObject* pObject, WzAuditInfo* pAuditInfo);
    // Run when the object gets its id: the fields its run-time container
    // holds go, in the container's order, into the "ACAD_FIELD" dictionary
    // of its extension dictionary (both made when missing), and the
    // container goes. Nothing without a container.
    void moveFieldsToDatabase(WzDbObject* pObject);
    // After loading a file of a version code: an extension dictionary id that
    // opens nothing or no dictionary is dropped; otherwise the extension
    // dictionary's own load-time conversion runs (once, by its converted
    // mark; extension dictionaries reached through it are converted one after
    // another, never by recursion, and one that fails is warned to the host).
    // Nothing for version codes up to 16 or while a file is still being read.
    virtual void restoreAfterLoad(WzDbObject* pObject, int format, int version);
    // The save-time step of an object kept in a dictionary, run by the walk
    // over the named-objects dictionary when a drawing is prepared for an
    // older version (format 0 DWG, 1 DXF); the object is open for write and
    // may erase itself or leave its dictionary. Nothing in the base.
    virtual void decomposeEntryForSave(WzDbObject* /*pObject*/, int /*format*/, int /*version*/) {}
    // --- extended data -------------------------------------------------------------
    // The groups as a chain (see WzDbObject::xData); keepLayerHandles gives
    // layer items as handle text.
    WzSmartPtr<WzResBuf> getXData(const WzString& appName, bool keepLayerHandles) const;
    // The items getXData would chain after the 1001 of one application's
    // group, handed to a visitor in order until it answers false, without
    // the chain: false when there is no such group.
    using XDataItemVisitor = bool (*)(const WzResBuf& item, void* pUser);
    bool visitXDataItems(const WzString& appName, bool keepLayerHandles, XDataItemVisitor visit, void* pUser) const;
    // Stores a chain: groups start with 1001 (or with idItems with 5006 holding
    // the RegApp id). The chain is checked whole before anything is stored.
    void setXData(const WzResBuf* pChain, bool keepLayerHandles, std::uint32_t groupLimit, bool idItems);
    // What WzDbObject::xData hands out and WzDbObject::setXData stores (the
    // stored groups here); a class that keeps part of its extended data in
    // fields builds and takes that part in its overrides.
    virtual WzSmartPtr<WzResBuf> xData(const WzString& appName, bool keepLayerHandles) const;
    virtual void setXData(const WzResBuf* pChain, bool keepLayerHandles);
    void readXDataDxf(WzDbObject* pObject, WzDbDxfFiler* pFiler, bool clearFirst);
    void writeXDataDxf(const WzDbObject* pObject, WzDbDxfFiler* pFiler);
    // The DWG extended-data block: per group a 16-bit size, the RegApp id and
    // the data; a zero size ends it.
    void readXDataDwg(WzDbObject* pObject, WzDbDwgFiler* pFiler);
    void writeXDataDwg(WzDbDwgFiler* pFiler);
    WzXDataBuffer* xdataBuffer() const noexcept { return m_pXData; }
    // Whether a DXF write of a file version (by a filer of a kind) carries
    // the object's extended data: when there is some, from version 14 on.
    virtual bool hasXDataFor(int version, int filerKind) const;
    WzXDataBuffer& ensureXData();
    void deleteXData() noexcept;
    // The database the extended data resolves names with.
    WzDbDatabase* xdataDatabase() const noexcept;
    // Whether the xdata of "AcadAnnotative" (else "AcadAnnotativeDecomposition")
    // holds 1 in its fourth item, a 1070.
    bool hasAnnotativeXDataFlag() const;
    // After cloning: RegApp ids of the groups and 1003/1005 handles follow the
    // mapping; a handle naming no object of the source becomes 0, one not
    // mapped stays only within one database.
    void translateXDataIds(const WzDbIdMapping& mapping);

    // --- common data ---------------------------------------------------------------
    // Persistent reactors, then the extension dictionary (and from version code
    // 30 the stored-file flag).
    void writeReactorsAndExtDict(WzDbDwgFiler* pFiler) const;
    void readReactorsAndExtDict(WzDbDwgFiler* pFiler);
    // A DXF group of the object's own data the base does not know; nothing here.
    virtual void readDxfUnknownGroup(WzDbDxfFiler* pFiler, int groupCode);

    // Sets or clears the stub's erased flag (erase and its undo).
    void setErasedFlag(bool bErased) noexcept { setErased(bErased); }

    // Open mode read back: write when 0x4000, else read when 0x1000, else
    // notify when 0x400, else WzDb::kNotOpen.
    // Inline: every open and close asks and sets it.
    int openMode() const noexcept
    {
        const std::uint32_t bits = flags();
        if (bits & kOpenForWrite) return WzDb::kForWrite;
        if (bits & kOpenForRead) return WzDb::kForRead;
        if (bits & kOpenForNotify) return WzDb::kForNotify;
        return WzDb::kNotOpen;
    }
    // Adds the bits of a mode; WzDb::kNotOpen closes: clears the open state,
    // sets both levels to -1 and zeroes the undo suppression counter.
    void setOpenMode(int mode) noexcept
    {
        if (mode == WzDb::kNotOpen)
        {
            clearFlags(kOpenStateMask);
            m_nUndoLevel = -1;
            m_nTransactionLevel = -1;
            m_nUndoSuppression.store(0);
            return;
        }
        setFlags(modeBits(mode));
    }
    static std::uint32_t modeBits(int mode) noexcept
    {
        switch (mode)
        {
        case WzDb::kForRead: return kOpenForRead;
        case WzDb::kForWrite: return kOpenForWrite | kOpenForRead;
        case WzDb::kForNotify: return kOpenForNotify | kOpenForWrite | kOpenForRead;
        default: return 0;
        }
    }

    const WzDbObjectId& ownerId() const noexcept;
    // Stores the owner without the write-open step; 138 without an id.
    void setOwnerIdRaw(const WzDbObjectId& ownerId);
    // Sets or clears the stub's erased flag without the erase steps.
    void setErased(bool bErased) noexcept;

    // The flag word is read without a lock by threads sharing a read-opened
    // object in multi-threaded regeneration while the thread holding the
    // object's lock changes it: every access is atomic, and changes publish
    // what was written before them.
    bool isSet(std::uint32_t bits) const noexcept { return (m_flags.load(std::memory_order_acquire) & bits) != 0; }
    void setFlags(std::uint32_t bits) noexcept { m_flags.fetch_or(bits, std::memory_order_acq_rel); }
    void clearFlags(std::uint32_t bits) noexcept { m_flags.fetch_and(~bits, std::memory_order_acq_rel); }
    std::uint32_t flags() const noexcept { return m_flags.load(std::memory_order_acquire); }
    void assignFlags(std::uint32_t value) noexcept { m_flags.store(value, std::memory_order_release); }

    // Fan-outs to the transient reactors and then the persistent reactors.
    void notifyErase(WzDbObject* pObject, bool bErased);
    // The object was copied to pCopy.
    void notifyCopied(WzDbObject* pObject, const WzDbObject* pCopy);
    void notifyOpenForModify(WzDbObject* pObject);
    void notifyModify(WzDbObject* pObject);
    void notifyModifyGraphics(WzDbObject* pObject);
    void notifyUndoModify(WzDbObject* pObject);
    void notifyModifyXData(WzDbObject* pObject);
    void notifyAppendUndone(WzDbObject* pObject);
    void notifyAppendRedone(WzDbObject* pObject);
    void notifyClose(WzDbObject* pObject, const WzDbObjectId& id);
    void notifySubObjectModified(WzDbObject* pObject, const WzDbObject* pSubObject);
    // Transient reactors only.
    void notifyLeaveMemory(WzDbObject* pObject);

    // --- rarely set data (see WzDbObjectRareData) ---------------------------------
    // The record of an object that has one, else an empty one.
    const WzDbObjectRareData& rareObjectData() const noexcept;
    // The record for a change, made when first needed.
    WzDbObjectRareData& editRareObjectData();
    const WzDbObjectReactorArray& transientReactors() const noexcept
    {
        return rareObjectData().m_transientReactors;
    }
    const WzSmartPtr<WzRxDictionary>& nonResidentExtDict() const noexcept
    {
        return rareObjectData().m_pNonResidentExtDict;
    }
    std::uint64_t pagingWord() const noexcept { return rareObjectData().m_nPagingWord; }
    std::uint64_t pagingTally() const noexcept { return rareObjectData().m_nPagingTally; }
    // Zero words stored into an object without the record make none.
    void setPagingWords(std::uint64_t word, std::uint64_t tally);

    WzDbObjectId m_id;
    WzDbDatabase* m_pDatabase = nullptr;
    std::int32_t m_nUndoLevel = 0;
    std::int32_t m_nTransactionLevel = 0;
    std::atomic<std::int32_t> m_nUndoSuppression{0};
    std::atomic<std::uint32_t> m_flags{kInitialFlags};
    // Extension dictionary: an id while resident, a run-time dictionary before
    // (in the rarely set data).
    WzDbObjectId m_extDictId;
    WzDbObjectIdArray m_persistentReactors;
    WzXDataBuffer* m_pXData = nullptr;
    WzGsCache* m_pGsNode = nullptr;
    // Null for an object that never had rarely set data.
    std::unique_ptr<WzDbObjectRareData> m_pRareObjectData;
    // Last, so that a record's own small members fill the word after it.
    std::atomic<std::int32_t> m_nRefCount{1};
};

// Asked for every object read, audited, walked and drawn: inline, so that
// the asking costs a load instead of a call.
inline WzDbObjectImpl* WzDbObjectImpl::getImpl(const WzDbObject* pObject) noexcept
{
    return pObject ? pObject->m_pImpl : nullptr;
}
