#pragma once
// Whether an entity may be drawn by several workers at once: its database is
// in multithreaded regeneration (asked where the entity would fill a cache
// of its record, which the workers then leave alone).

#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"

inline bool wzDbDrawnByWorkers(const WzDbEntityImpl& impl) noexcept
{
    return impl.m_pDatabase && impl.m_pDatabase->impl()->m_multiThreadedMode == WzDbDatabase::kMTRendering;
}

// What workers read of entities of the database while it was in
// multithreaded regeneration goes (the database leaves the mode).
void wzDbDropWorkerMappings(const WzDbDatabase* pDb);
