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
};
