#pragma once
// A block table record: the record of the block table that owns entities.
// Model space, each layout's paper space, block definitions, anonymous blocks
// and external references are block records. A record draws by drawing its
// entities (in draw order when it has a draw-order table) and keeps the block
// references that insert it.

#include <cstdint>

#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/symboltables/WzDbSymbolTable.h"

class WzDbBlockTableRecordImpl;
class WzDbBlockBegin;
class WzDbBlockEnd;
class WzDbEntity;
class WzDbSortentsTable;
class WzGeExtents3d;
class WzGePoint3d;
class WzGiWorldDraw;
class WzGiDrawableTraits;

class WzDbBlockTableRecord : public WzDbSymbolTableRecord
{
    WZ_RX_DECLARE_MEMBERS(WzDbBlockTableRecord)

    static WzSmartPtr<WzDbBlockTableRecord> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // Undo opcodes of the record's partial undo records.
    enum UndoOpcode : std::int16_t
    {
        kSetFullNameUndo = 0,
        kAppendUndo = 1,
        kReappendUndo = 2,
        kMoveUndo = 3,
        kMoveBackUndo = 4,
        kEntityListUndo = 5,
        kAddReferenceUndo = 6,
        kReaddReferenceUndo = 7,
        kRemoveReferenceUndo = 8,
        kReremoveReferenceUndo = 9,
    };

    // --- entities ---------------------------------------------------------------------
    // Appends an entity: 25 for classes a block does not own (block begin
    // and end, sequence end, vertices, face records, attributes).
    WzDbObjectId appendEntity(WzDbEntity* pEntity);
    // The block begin and end, made (without undo) when missing and the
    // record is resident; null for a record that is not resident.
    WzSmartPtr<WzDbBlockBegin> openBlockBegin(int openMode = 0);
    WzSmartPtr<WzDbBlockEnd> openBlockEnd(int openMode = 0);
    WzDbObjectId blockBeginId() const;
    WzDbObjectId blockEndId() const;
    // The entities in stored order.
    WzDbObjectIteratorPtr newIterator(bool atBeginning = true, bool skipErased = true) const;
    // In draw order when asked and the record has a draw-order table;
    // otherwise the stored order. An attached external drawing is walked in
    // its model space instead.
    WzDbObjectIteratorPtr newSortedEntityIterator(bool atBeginning = true, bool skipErased = true,
                                                  bool sorted = true) const;
    // The draw-order table under "ACAD_SORTENTS", open for write; made with
    // create. Null when there is none (and create is false).
    WzSmartPtr<WzDbSortentsTable> sortentsTable(bool create);
    // The block's draw order is read again from the table (null: the one
    // under "ACAD_SORTENTS") at its next sorted walk: a table that stood
    // aside while the block changed holds an order that misses entities.
    void refreshSortents(WzDbSortentsTable* pTable = nullptr);
    // Moves entities of other blocks of the database into this one; 0 or the
    // code of the first refusal (nothing moved then).
    WzResult assumeOwnershipOf(const WzDbObjectIdArray& entitiesToMove);
    bool hasAttributeDefinitions() const;

    // --- block data ---------------------------------------------------------------------
    WzDbObjectId getLayoutId() const;
    void setLayoutId(const WzDbObjectId& id);
    bool isLayout() const;
    WzGePoint3d origin() const;
    void setOrigin(const WzGePoint3d& origin);
    WzString comments() const;
    void setComments(const WzString& text);
    std::uint8_t blockScaling() const;
    void setBlockScaling(std::uint8_t scaling);
    bool explodable() const;
    void setExplodable(bool explodable);
    std::int16_t blockInsertUnits() const;
    void setBlockInsertUnits(std::int16_t units);
    std::uint16_t blockState() const;
    WzArray<std::uint8_t> previewIcon() const;
    void setPreviewIcon(const WzArray<std::uint8_t>& data);

    // --- names ----------------------------------------------------------------------------
    // The stored name ("*U" of "*U12"); getName answers the full name.
    WzString storedName() const;
    // Sets the full name (write-open step, undo opcode 0).
    void setFullName(const WzString& name);
    // A name read from a file of a version: empty 106 (",": recovery),
    // normalized, bit 0x0008 of blockState from the result.
    void setNameFromFile(const WzString& name, int version);
    // Rebuilds the numbered full name; number -1 asks the block table.
    void refreshFullName(const WzDbObjectId& blockTableId, std::int32_t number);

    // --- block references -----------------------------------------------------------------
    // The references inserting the block (null entries for removed ones).
    WzDbObjectIdArray blockReferenceIds() const;
    void setBlockReferenceIds(const WzDbObjectIdArray& ids);
    // Direct references, or also those of every block containing one.
    // forceValidity: 122 without database; the write-open step.
    void getBlockReferenceIds(WzDbObjectIdArray& ids, bool directOnly = true, bool forceValidity = false);
    bool hasBlockReferences() const;
    static bool addBlockReference(WzDbBlockTableRecord* pRecord, const WzDbObjectId& referenceId);
    static void removeBlockReference(WzDbBlockTableRecord* pRecord, const WzDbObjectId& referenceId);
    static void removeBlockReferenceFromRecord(const WzDbObjectId& recordId, const WzDbObjectId& referenceId);
    static bool updateBlockReference(const WzDbObjectId& recordId, const WzDbObjectId& referenceId);

    // --- external references --------------------------------------------------------------
    bool isAnonymous() const;
    bool isFromExternalReference() const;
    bool isFromOverlayReference() const;
    void setOverlaid(bool overlay);
    bool isResolved() const;
    WzString pathName() const;
    // A different path clears the file-not-found state.
    void setPathName(const WzString& path);
    bool isUnloaded() const;
    void setUnloaded(bool unloaded);
    // 0 not an external reference, 1 resolved, 2 unloaded, 3 unreferenced,
    // 4 file not found, 5 unresolved.
    int xrefStatus() const;
    WzDbDatabase* xrefDatabase() const;
    // Attaches (or with null detaches) the external drawing.
    void setXrefDatabase(WzDbDatabase* pDatabase);
    WzDbObjectIdArray nestedXrefIds() const;
    void addNestedXrefId(const WzDbObjectId& id);
    void removeNestedXrefId(const WzDbObjectId& id);
    void clearNestedXrefIds();
    // Asks the resolver for an eligible external reference; 0 otherwise.
    WzResult needsXrefResolve();

    // --- object overrides -------------------------------------------------------------------
    void subClose() override;
    WzResult subErase(bool erasing) override;
    void applyPartialUndo(WzDbDwgFiler* pFiler, WzRxClass* pClass) override;
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override;
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    // The entities' extents, less the origin; 35 when there are none or the
    // block is inside its own computation.
    WzResult getGeomExtents(WzGeExtents3d& extents) const;
    // filterMode: bit 1 passes over frozen layers, bit 2 layers that are off.
    // Within one walk (see WzDbBlockExtentsMemo) a block is measured once.
    WzResult blockExtents(WzGeExtents3d& extents, int filterMode) const;
    // The same, telling also the block's weight: the entities measured, those
    // of a nested block counted once per reference to it (an array's once).
    WzResult blockExtents(WzGeExtents3d& extents, int filterMode, std::uint64_t& weight) const;
    // The same, except that the walk may stop as soon as reached(box,
    // pContext) holds for the extents of the entities measured so far
    // (origin taken off): it must then hold for every box that holds that
    // one. Stopped, the extents are that box and the weight 0. While a
    // WzDbBlockExtentsMemo lives the next such question of the block goes on
    // from where the walk stopped.
    WzResult blockExtentsUntil(WzGeExtents3d& extents, int filterMode, std::uint64_t& weight,
                               bool (*reached)(const WzGeExtents3d&, void*), void* pContext, bool& stopped) const;
    const WzRxClass* filedStateClass() const override;

    // --- after loading -------------------------------------------------------------------
    // Each entity runs its load-time conversion; one that fails costs only
    // itself (the host is warned).
    void composeEntitiesForLoad(int format, int version);
    // Older files: the block begin belongs to this record, and a name of the
    // block begin starting with '*' names the record.
    void fixBlockBeginAfterLoad(int version);
    // A dynamic block saved anonymous takes back its true name, unless the
    // block table already has a record of that name.
    void restoreDynamicBlockName(const WzDbObjectId& blockTableId);

    // The record handing its id to another block record gives it its
    // block references.
    void subHandOverTo(WzDbObject* pNew) override;
    // The record's copy, then its entities copied (clones of the other's).
    void copyContentsFrom(const WzRxObject* pSource) override;
    // Overlays cloned for an external reference map to one anonymous block
    // of the destination; an external reference whose block table is not
    // cloned maps to the destination's record of its name; otherwise the
    // object clone, which loses the attachment of an external drawing and,
    // with its table cloned, keeps the numbered name.
    WzDbObjectPtr subWblockClone(WzDbIdMapping& mapping, WzDbObject* pOwner, bool isPrimary) override;

    // Replaces the entity list by the one read (undo replay of opcode 5),
    // recording the current list first.
    void recordEntityListUndo();

protected:
    explicit WzDbBlockTableRecord(WzDbBlockTableRecordImpl* pImpl) noexcept;

private:
    WzDbBlockTableRecordImpl* blockImpl() const noexcept;
    void writeUndoHead(WzDbDwgFiler* pRecorder, std::int16_t opcode) const;
    WzDbObjectId createBoundary(bool begin);
    void moveEntitiesIntoBlock(const WzDbObjectIdArray& oldOwners, const WzDbObjectIdArray& entities,
                               const WzArray<std::int32_t>& positions, bool attributeFlag, bool recordUndo);
};

using WzDbBlockTableRecordPtr = WzSmartPtr<WzDbBlockTableRecord>;

// Names of spaces by file version code: above 16 "*Model_Space" and
// "*Paper_Space", up to 16 "$MODEL_SPACE" and "$PAPER_SPACE" (case ignored).
bool isModelSpaceName(const WzString& name, int version);
bool isPaperSpaceName(const WzString& name, int version);
// Splits a block name read from a file into the name kept and the full
// name; false when a numbered form was expected but not found.
bool normalizeBlockName(WzString& name, WzString& fullName, int version);
// After a DWG drawing is read whole: the block table numbers its anonymous
// records and its other paper spaces by their positions ("*D" read becomes
// "*D7"). DXF files carry the numbered names themselves.
void wzNumberBlocksAfterLoad(WzDbDatabase* pDb);
// A save for an older release writes a space block that carries a true name
// as "*U", the true name ("*Model_Space" or "*Paper_Space") in its extended
// data. A file that has no other record of that space (a DXF file names the
// spaces only by their names) gets that record back as the space: renamed,
// no longer anonymous, out of the table's entries and the table's space.
// Answers its id, null when the table has no such record (pTable open for
// write).
class WzDbBlockTable;
WzDbObjectId restoreSpaceSavedAnonymous(WzDbBlockTable* pTable, bool model, int version);
// After a drawing is read whole: dynamic blocks saved anonymous take back
// their true names. A record that cannot costs only itself (the host is warned).
void wzRestoreDynamicBlockNamesAfterLoad(WzDbDatabase* pDb);

// While one lives on a thread, each block's extents (per layer filter) are
// measured there once and then remembered, so that a block inserted by many
// references, level below level, costs once and not once per path. Every
// extents walk holds one for its length; a caller that asks many times while
// the drawing does not change (a conversion drawing one image) may hold one
// across its questions. Nothing may change a block while one lives.
class WzDbBlockExtentsMemo
{
public:
    WzDbBlockExtentsMemo();
    ~WzDbBlockExtentsMemo();
    WzDbBlockExtentsMemo(const WzDbBlockExtentsMemo&) = delete;
    WzDbBlockExtentsMemo& operator=(const WzDbBlockExtentsMemo&) = delete;
};
