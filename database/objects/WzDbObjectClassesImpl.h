#pragma once
// Implementation records of the plain object classes of WzDbObjectClasses.h.

#include <cstdint>
#include <map>

#include "database/objectmodel/WzDbObjectImpl.h"

class WzDbLongTransactionImpl : public WzDbObjectImpl
{
public:
    // Flags of a work-set entry.
    enum : std::uint8_t
    {
        kPrimary = 0x1,
        kRemoved = 0x2,
        kInPlace = 0x4,
        kAddedLater = 0x8,
        kDependentMark = 0x10,
        kSourceInvisible = 0x20,
        kWasNew = 0x40,
    };

    // An entry that counts: not removed and not erased.
    bool isLiveEntry(const WzDbObjectId& id, bool includeRemoved) const;

    // The steps of the manager's check-out, check-in and abort (the
    // transaction open for write).
    // Keeps the reference and moves it to a new locked layer
    // "<layer>-RefEdit<n>" (the first n free); the checked-out sources go
    // invisible. An id that is not valid only clears the previous layer.
    void setLockBlockReference(const WzDbObjectId& id);
    // The reference back on its previous layer; the edit layer erased.
    void restoreLockBlockReference();
    // Erases the entries the edit leaves behind: for check-in every one not
    // removed; for abort every one but removed later additions and additions
    // that existed before they were added.
    void eraseWorkSet(bool forCheckIn);
    // The sources of checked-out members visible again, unless they were
    // invisible before.
    void restoreOriginalsVisibility();
    // No member is left that is neither removed nor erased.
    bool hasNoLiveMember() const;
    // Undo records of the transaction (partial records of its class): the
    // start of a check-in or abort (0, with the id map) and a check-out (2);
    // their replays write 1 and 3 for redo, and the other way round.
    enum : std::int16_t
    {
        kUndoStartOpcode = 0,
        kRedoStartOpcode = 1,
        kUndoCheckOutOpcode = 2,
        kRedoCheckOutOpcode = 3,
    };
    static void recordUndo(WzDbLongTransaction* pTransaction, std::int16_t opcode);

    // Ids of the edited objects and of their working copies.
    std::map<WzDbObjectId, WzDbObjectId> m_idMap;
    // The objects taking part in the edit, each with its flags.
    std::map<WzDbObjectId, std::uint8_t> m_workSet;
    // 0: origin in this database, 1: in an external reference of it, 2:
    // elsewhere.
    std::int32_t m_type = 0;
    WzDbObjectId m_originBlock;
    WzDbObjectId m_destinationBlock;
    WzDbObjectId m_lockBlockReference;
    WzDbObjectId m_previousLayer;
    // Type 1 only: the destination's current layer at the end of check-out.
    WzDbObjectId m_savedCurrentLayer;
};
