#pragma once
// Plain database objects built as one block of interface and implementation:
// long transactions (their own data comes with their own code).
// createObject is the creation function of each class and pseudoConstructor
// the function its class descriptor creates objects with.

#include "database/objectmodel/WzDbObject.h"
// Multiline styles have a folder of their own; their users include this header.
#include "database/leaders/WzDbMlineStyle.h"
// Groups have a header of their own; their users include this header.
#include "database/objects/WzDbGroup.h"

class WzDbLongTransactionImpl;
class WzDbLongTransWorkSetIterator;

// The work set of an in-place reference edit.
class WzDbLongTransaction : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbLongTransaction)
    WZ_DB_FILES_OWN_STATE(WzDbObject)

    static WzSmartPtr<WzDbLongTransaction> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // Number of ids in the id map and in the work set; 61 unless open.
    std::uint32_t numMappedIds() const;
    std::uint32_t numWorkSetIds() const;
    // The block the clones were put in.
    WzDbObjectId editBlockId() const;
    // Without includeRemoved, a removed entry or an erased object counts as
    // absent.
    bool isInWorkSet(const WzDbObjectId& id, bool includeRemoved) const;
    // A started walk over the work set in its order: removed entries only
    // with includeRemoved, entries that are no members only with
    // includeSecondary.
    WzSmartPtr<WzDbLongTransWorkSetIterator> workSetIterator(bool includeRemoved, bool includeSecondary) const;
    // Takes an entity into the edit (open for write): an entity of the
    // destination block joins as a later addition with the destination-block
    // objects it references; one of the origin block joins in place. Again:
    // it is no longer removed, nor is anything it owns. 21 null id, 192 empty
    // work set, 40 other database, 88 erased, 89 permanently erased, 108 the
    // lock reference or a reference of the origin block, 101 no entity, 187
    // owned by neither block; nothing changes on a refusal.
    WzResult addToWorkSet(const WzDbObjectId& id);

    // A file keeps the object base's data only; undo and page records also
    // carry the work set, the blocks, the lock reference, the previous
    // layer, the type and the id map.
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    // The transaction's own undo records (check-out, start of check-in or
    // abort) swap with their redo records and carry the id map.
    void applyPartialUndo(WzDbDwgFiler* pFiler, WzRxClass* pClass) override;

protected:
    explicit WzDbLongTransaction(WzDbLongTransactionImpl* pImpl) noexcept;
};

// A walk over a long transaction's work set; the transaction is kept alive.
// A position survives changes of the work set: a step goes to the next id
// after the current one.
class WzDbLongTransWorkSetIterator : public WzRxObject
{
public:
    WzDbLongTransWorkSetIterator(const WzDbLongTransaction* pTransaction, bool includeRemoved,
                                 bool includeSecondary);
    void start(bool includeRemoved, bool includeSecondary);
    bool done() const;
    void step();
    // The null id at the end.
    WzDbObjectId objectId() const;
    bool isErasedEntry() const;
    bool isRemovedEntry() const;
    bool isPrimaryEntry() const;

private:
    std::uint8_t currentFlags() const;
    bool admits(std::uint8_t flags) const noexcept;
    // The first admitted entry at or after the id (after it when strictly).
    void seek(WzDbObjectId from, bool strictly);

    WzSmartPtr<WzDbLongTransaction> m_pTransaction;
    WzDbObjectId m_current;
    bool m_bDone = true;
    bool m_bIncludeRemoved = false;
    bool m_bIncludeSecondary = false;
};

