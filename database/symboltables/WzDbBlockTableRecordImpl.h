#pragma once
// The implementation record of a block table record: the symbol-record part,
// the block's entities (pages of 16 ids), and the block's own data. The
// record name the symbol part keeps (m_name) is the full name, the one the
// block table indexes; m_storedName is the name files store ("*U" of "*U12").

#include <cstdint>

#include "database/curves/WzEntityContainer.h"
#include "database/symboltables/WzDbBlockReferenceList.h"
#include "database/filing/WzDbTrackedFileName.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "geometry/base/WzGePoint3d.h"

class WzDbBlockTableRecord;
class WzDbBlockTableRecordImpl;
class WzGeExtents3d;

// The external drawing a block record holds (one reference). The process
// knows every drawing held this way, so that an in-memory copy of a record,
// which carries the drawing's address, takes it only while it is still held.
class WzDbAttachedDrawing
{
public:
    WzDbAttachedDrawing() = default;
    ~WzDbAttachedDrawing();
    WzDbAttachedDrawing(const WzDbAttachedDrawing&) = delete;
    WzDbAttachedDrawing& operator=(const WzDbAttachedDrawing&) = delete;

    WzDbDatabase* get() const noexcept { return m_pDb.get(); }
    WzDbDatabase* operator->() const noexcept { return m_pDb.get(); }
    explicit operator bool() const noexcept { return m_pDb.get() != nullptr; }
    void reset(WzDbDatabase* pDb);
    // Holds the drawing some record holds at this address; false, holding
    // nothing new, when no record holds one there.
    bool holdHeldAt(std::uint64_t address);

private:
    WzSmartPtr<WzDbDatabase> m_pDb;
};

// Marks a block's extents as being measured for the guard's scope, so that a
// block met again inside its own measure ends that walk. One thread keeps the
// mark in the block's state; while several threads regenerate its drawing
// (or more than one works in the engine) each keeps its own path of blocks,
// so that one thread's measure never stops another's, nor is the shared
// record written.
class WzDbBlockMeasureGuard
{
public:
    explicit WzDbBlockMeasureGuard(WzDbBlockTableRecordImpl* pImpl);
    ~WzDbBlockMeasureGuard();
    WzDbBlockMeasureGuard(const WzDbBlockMeasureGuard&) = delete;
    WzDbBlockMeasureGuard& operator=(const WzDbBlockMeasureGuard&) = delete;

    // Whether the calling thread measures the block now.
    static bool isMeasuring(const WzDbBlockTableRecordImpl* pImpl);

private:
    WzDbBlockTableRecordImpl* m_pImpl;
    bool m_bShared;
};

class WzDbBlockTableRecordImpl : public WzDbSymbolTableRecordImpl, public WzEntityContainer
{
public:
    enum : std::uint8_t
    {
        kAnonymous = 0x01,
        kHasAttributeDefinitions = 0x02,
        kExternalReference = 0x04,
        kOverlay = 0x08,
        kResolved = 0x20,
        kStatusRead = 0x40,
    };
    // Bits of blockState.
    enum : std::uint16_t
    {
        kResolveSuppressed = 0x0001,
        kUnloaded = 0x0002,
        kFileNotFound = 0x0004,
        kNameNotNumbered = 0x0008,
        kReferencesChanged = 0x0010,
        kDrawing = 0x0020,
        kComputingExtents = 0x0040,
        kEntitiesChanged = 0x0100,
    };
    // Blocks nested deeper than this draw nothing and have no extents, so a
    // chain of distinct blocks cannot exhaust the stack.
    static constexpr int kMaxBlockNesting = 64;

    WzDbBlockTableRecordImpl();
    ~WzDbBlockTableRecordImpl() override;

    // --- entity container -------------------------------------------------------------
    WzDbObjectImpl* ownerImpl() const override { return const_cast<WzDbBlockTableRecordImpl*>(this); }
    bool isValidSubentityClass(const WzRxClass* pClass) const override;
    // After the block begin: the first entity, which for an external
    // reference with its drawing attached is that drawing's first entity of
    // model space.
    WzDbObjectId nextSubentityId(const WzDbObjectId& id) override;
    // Older files: the first entity is handed to the loader to read; the
    // chain is walked when the list is first needed.
    void onPendingLinksRead(WzDbDwgFiler* pFiler) override;

    // --- names --------------------------------------------------------------------------
    // Sets both names: "*U5" is stored as "*U" numbered, "*U" as "*U" with
    // its number pending.
    void assignName(const WzString& name) override;
    // The full name of a numbered block from its entry number.
    void recomputeName(std::uint32_t entry);
    // Block names may be anonymous.
    int firstInvalidCharacter(const WzString& name, bool anonymousAllowed) const override;
    // Renaming with the block rules (anonymous flag, 64 for numbered names).
    void rename(WzDbObject* pRecord, const WzString& name) override;
    bool isAnnotative() const override;
    // DWG stores the stored name ("*U"), DXF the full one.
    WzString nameForDwg() const override;
    // Stored names starting with '*' must be a space name or a two-character prefix.
    void auditName(WzDbObject* pRecord, WzAuditInfo* pAuditInfo) override;

    // --- filing hooks of the symbol record ----------------------------------------------
    void readDwgKindFields(WzDbObject* pRecord, WzDbDwgFiler* pFiler) override;
    void writeDwgKindFields(const WzDbObject* pRecord, WzDbDwgFiler* pFiler) const override;
    void startDxfKindGroups(WzDbObject* pRecord, WzDbDxfFiler* pFiler) override;
    void readDxfKindGroup(WzDbObject* pRecord, WzDbDxfFiler* pFiler, int groupCode) override;
    void writeDxfKindFields(const WzDbObject* pRecord, WzDbDxfFiler* pFiler) const override;
    void audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo) override;
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;
    void setModified(bool bModified) override;
    // Saving for an older version: spaces of R12 DXF dropped, block begin and
    // end made, what the version cannot hold kept in an xrecord and the
    // "ACAD" extended data (17 to 25), dynamic blocks saved anonymous under
    // their true name's extended data (27 and older), an unloaded external
    // reference marked (21 and older), the entities converted.
    void decomposeForSave(WzDbObject* pObject, int format, int version) override;
    // Names of records cloned between drawings: external references keep
    // theirs, overlays change for kinds 1, 4 and 5 only; anonymous names take
    // "|REF" (kind 3, mode 4) or lose what follows their first '|' (kind 5).
    bool mangleName(int mode, int kind, WzString& name, int number, const WzString& prefix) override;
    // A cloned external reference is listed among the nested references of
    // the block the mapping binds or attaches.
    void xrefCloneFixup(WzDbObject* pRecord, const WzDbIdPair& pair, const WzDbIdMapping& mapping) override;

    bool isXref() const noexcept { return (m_flags & (kExternalReference | kOverlay)) != 0; }
    bool stateSet(std::uint16_t bits) const noexcept { return (m_blockState & bits) != 0; }
    void setState(std::uint16_t bits, bool on) noexcept
    {
        m_blockState = std::uint16_t(on ? (m_blockState | bits) : (m_blockState & ~bits));
    }
    void setFlag(std::uint8_t bits, bool on) noexcept
    {
        m_flags = std::uint8_t(on ? (m_flags | bits) : (m_flags & ~bits));
    }

    WzString m_storedName;
    bool m_bNumbered = false;
    bool m_bNumberPending = false;
    std::uint16_t m_blockState = kNameNotNumbered;
    WzDbObjectId m_layoutId;
    WzGePoint3d m_origin;
    WzString m_description;
    WzArray<std::uint8_t> m_previewData;
    WzDbBlockReferenceList m_blockRefIds;
    WzDbObjectId m_blockBeginId;
    WzDbObjectId m_blockEndId;
    WzDbTrackedFileName m_xrefPath{WzString(WzDbTrackedFileName::kXRefFeature)};
    WzDbObjectIdArray m_nestedXrefIds;
    WzDbAttachedDrawing m_pXrefDatabase;
    // Of a block a bind made in the host for a reference of the external
    // drawing (not filed): how many bound drawings name it, and how many
    // references lie between it and one of the host's own.
    std::int32_t m_xrefUserCount = 0;
    std::int32_t m_xrefNestingDepth = 0;
    std::int16_t m_insertUnits = 0;
    std::uint8_t m_blockScaling = 0;
    bool m_bExplodable = true;
};
