#pragma once
// The draw order of one block: entities drawn elsewhere than in the order of
// their handles carry a sort handle; with the block's entity list this gives
// the block's full draw order, which the sorted iterator walks.

#include <cstdint>
#include <map>
#include <vector>

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzDbObjectIterator.h"

class WzDbBlockTableRecord;

class WzDbSortentsTableImpl : public WzDbObjectImpl
{
public:
    struct DrawOrderEntry
    {
        std::uint64_t m_sortHandle = 0;
        WzDbObjectId m_entity;
    };
    struct Explicit
    {
        WzDbObjectId m_entity;
        std::uint64_t m_sortHandle = 0;
    };

    // Builds the draw order from the block's entities when it is empty.
    void refreshDrawOrder();
    // The block's entity list changed: the explicit entries are kept and the
    // draw order is rebuilt at its next use. Walks standing in the old order
    // end.
    void discardDrawOrder();
    // Empties the draw order without capturing (reads, reordering).
    void clearDrawOrder() noexcept
    {
        m_drawOrder.clear();
        ++m_drawOrderGeneration;
    }
    // Records the entries of the draw order whose sort handle is not the
    // entity's own handle, once.
    void captureExplicitEntries();
    void recordSortHandle(std::uint64_t sortHandle, const WzDbObjectId& entity);
    void removeFromBucket(std::uint64_t sortHandle, const WzDbObjectId& entity);
    void clearExplicitEntries();
    // The entity's explicit sort handle, else its own handle.
    std::uint64_t sortKey(const WzDbObjectId& entity);
    // The block: the stored id when valid, else the owner of the owning dictionary.
    WzDbObjectId ownerBlockId();
    static bool drawOrderLess(const DrawOrderEntry& a, const DrawOrderEntry& b) noexcept;
    // The block must be a block table record; sort handles repeated in the
    // draw order are reported and, when fixing, renumbered upwards.
    void audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo) override;
    static std::uint64_t ownHandle(const WzDbObjectId& id) noexcept;

    // Explicit entries by the entity's own handle.
    std::map<std::uint64_t, Explicit> m_entriesByEntity;
    std::map<std::uint64_t, std::vector<WzDbObjectId>> m_entriesBySortHandle;
    bool m_bEntriesCaptured = false;
    std::vector<DrawOrderEntry> m_drawOrder;
    WzDbObjectId m_block;
    // Raised whenever the draw order is emptied or rebuilt, so that a walk
    // can tell that its position no longer means anything.
    std::uint64_t m_drawOrderGeneration = 0;
};

class WzDbSortentsTable : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbSortentsTable)
    WZ_DB_FILES_OWN_STATE(WzDbObject)

    static WzSmartPtr<WzDbSortentsTable> createObject();
    static WzRxObjectPtr pseudoConstructor();

    WzDbObjectId ownerBlockId() const;
    // Every live entity of the block in draw order.
    void drawOrderOfBlock(WzDbObjectIdArray& ids) const;
    // Draws the entity under another entity's handle (it then comes right
    // after that entity).
    void setSortHandle(const WzDbObjectId& entity, std::uint64_t sortHandle);
    // Sorts the ids into draw order by their sort keys (not stable: equal
    // keys end in any order).
    void sortIdsByDrawOrder(WzDbObjectIdArray& ids) const;
    // Gives the entities the draw-order places they hold, reassigned in the
    // order of the array; 26 for an id without a place (nothing changes).
    void reorderWithinSlots(const WzDbObjectIdArray& ids);

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbSortentsTable(WzDbSortentsTableImpl* pImpl) noexcept;
};

using WzDbSortentsTablePtr = WzSmartPtr<WzDbSortentsTable>;

// Walks one block's entities in the table's draw order. The table is kept
// alive; its draw order must not be rebuilt while a walk stands in it.
class WzDbSortedEntitiesIterator : public WzDbObjectIterator
{
public:
    WzDbSortedEntitiesIterator(WzDbSortentsTable* pTable, const WzDbObjectId& blockId, bool atBeginning,
                               bool skipErased);
    static WzDbObjectIteratorPtr createObject(WzDbSortentsTable* pTable, const WzDbObjectId& blockId,
                                              bool atBeginning, bool skipErased);

    void start(bool forward = true, bool skipErased = true) override;
    bool done() const override;
    WzDbObjectId objectId() const override;
    WzDbObjectPtr entity(int openMode = WzDb::kForRead, bool openErased = false) override;
    void step(bool forward = true, bool skipErased = true) override;
    bool seekObject(const WzDbObject* pObject) override;
    bool seekId(const WzDbObjectId& id) override;

private:
    WzDbSortentsTableImpl* table() const noexcept;
    void passSkipped(bool forward, bool skipErased);
    // Rebuilds the table's order when needed and notes which order the
    // position belongs to.
    void refresh();
    // Whether the draw order is still the one the position was taken in.
    bool isCurrent() const noexcept;

    WzSmartPtr<WzDbSortentsTable> m_pTable;
    // Position in the draw order; -1 is before the first entry.
    std::int64_t m_position = 0;
    bool m_bForward = true;
    bool m_bSkipErased = true;
    std::uint64_t m_generation = 0;
};
