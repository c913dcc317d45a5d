#pragma once
// The graphics cache's link to a drawing database: object ids travel in a
// saved cache as their handles, turned back into ids of the linked database
// when it is loaded, through the database's own protocol extension.

#include <cstdint>
#include <vector>

#include "runtime/values/WzDbObjectId.h"
#include "runtime/objects/WzRxObject.h"

class WzDbDatabase;
class WzDbBaseDatabasePE;

class WzGsFilerDbLinker : public WzRxObject
{
public:
    // The stream's database hash; no supplier exists, so it is empty.
    virtual std::vector<std::uint8_t> databaseHash() const { return {}; }
    // 0 for a null id, or when the database cannot say.
    virtual std::uint64_t handleOf(WzDbObjectId id) const = 0;
    // Null when the handle is not in the linked database.
    virtual WzDbObjectId idOf(std::uint64_t handle) const = 0;
    virtual WzDbDatabase* idDatabase(WzDbObjectId id) const = 0;
    virtual WzDbDatabase* linkedDatabase() const = 0;
};

using WzGsFilerDbLinkerPtr = WzSmartPtr<WzGsFilerDbLinker>;

// Over the database's WzDbBaseDatabasePE, found when the linker is made; a
// database without one gives a linker that names every id by 0 and finds no
// handle.
class WzGsFilerDbLinkerImpl : public WzGsFilerDbLinker
{
public:
    static WzGsFilerDbLinkerPtr create(WzDbDatabase* pDb);

    std::uint64_t handleOf(WzDbObjectId id) const override;
    WzDbObjectId idOf(std::uint64_t handle) const override;
    WzDbDatabase* idDatabase(WzDbObjectId id) const override;
    WzDbDatabase* linkedDatabase() const override { return m_pDb; }

private:
    WzDbDatabase* m_pDb = nullptr;
    WzDbBaseDatabasePE* m_pPE = nullptr;
    WzRxObjectPtr m_peHolder;
};
