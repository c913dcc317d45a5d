#pragma once
// Plain database objects built as one block of interface and implementation:
// groups and long transactions (their own data comes with their own code).
// createObject is the creation function of each class and pseudoConstructor
// the function its class descriptor creates objects with.

#include "database/objectmodel/WzDbObject.h"
// Multiline styles have a folder of their own; their users include this header.
#include "database/leaders/WzDbMlineStyle.h"

class WzDbGroupImpl;
class WzDbLongTransactionImpl;

// A named group of entity ids.
class WzDbGroup : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbGroup)

    static WzSmartPtr<WzDbGroup> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // Number of entity ids in the group; 61 unless open.
    std::uint32_t numEntityIds() const;

protected:
    explicit WzDbGroup(WzDbGroupImpl* pImpl) noexcept;
};

// The work set of an in-place reference edit.
class WzDbLongTransaction : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbLongTransaction)

    static WzSmartPtr<WzDbLongTransaction> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // Number of ids in the id map and in the work set; 61 unless open.
    std::uint32_t numMappedIds() const;
    std::uint32_t numWorkSetIds() const;

protected:
    explicit WzDbLongTransaction(WzDbLongTransactionImpl* pImpl) noexcept;
};

